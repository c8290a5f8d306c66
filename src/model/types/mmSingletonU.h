#pragma once

// The single-instance scheme of the layout and style managers: one class-level
// reference reached through an access routine with a request code. 0 reads the
// reference, 1 creates the instance when there is none, 2 forgets it (without
// freeing); any other code raises "Illegal request %d in AccessInstance".

#include "platform/mtExceptions.h"

#include <QString>

template <class T, class TFactory> T* mmAccessInstance(T*& aRef, int aRequest, TFactory aCreate)
{
    switch (aRequest) {
    case 0:
        break;
    case 1:
        if (!aRef)
            aRef = aCreate();
        break;
    case 2:
        aRef = nullptr;
        break;
    default:
        throw Exception(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
    }
    return aRef;
}
