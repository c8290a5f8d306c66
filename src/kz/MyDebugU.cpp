/*
 * Keeps one shared checker, created on first use, behind a static pointer that only AccessInstance
 * touches.
 */
#include "kz/MyDebugU.h"

#include "platform/mtExceptions.h"

TMindMapChecker* TMindMapChecker::AccessInstance(int aRequest)
{
    static TMindMapChecker* sInstance = nullptr;
    switch (aRequest) {
    case 0:
        break;
    case 1:
        if (!sInstance)
            sInstance = new TMindMapChecker();
        break;
    case 2:
        // Only forgets the pointer; the destructor asks for this while deletion is already under
        // way.
        sInstance = nullptr;
        break;
    default:
        throw Exception(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
    }
    return sInstance;
}

TMindMapChecker* TMindMapChecker::Instance() { return AccessInstance(1); }

// Request 0 never creates, so with no instance this deletes null, a no-op.
void TMindMapChecker::ReleaseInstance() { delete AccessInstance(0); }

TMindMapChecker::~TMindMapChecker()
{
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

void TMindMapChecker::CheckMindMap(TMindMap*) { }
