/*
 * Copies the embedded object's file name and data; a null source or the object itself changes
 * nothing.
 */
#include "model/topic/mmOleObjectU.h"

void TmmOleObject::Assign(const TmmOleObject* Source)
{
    if (!Source || Source == this)
        return;
    FOriginalFileName = Source->FOriginalFileName;
    FDataStream = Source->FDataStream;
}

void TmmOleObject::SetOriginalFileName(const QString& aValue)
{
    if (aValue != FOriginalFileName)
        FOriginalFileName = aValue;
}
