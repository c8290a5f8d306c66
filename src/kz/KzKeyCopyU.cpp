/*
 * Rebuilds a key event and sends it synchronously, counting the sends in progress per thread so
 * that filters called inside sendEvent can ask KzHandingOnKey.
 */
#include "kz/KzKeyCopyU.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
thread_local int gHandingOn = 0;
} // namespace

bool KzHandingOnKey() { return gHandingOn > 0; }

bool KzSendKeyCopy(QObject* aReceiver, const QKeyEvent& aKey, QEvent::Type aType)
{
    QKeyEvent copy(aType, aKey.key(), aKey.modifiers(), aKey.nativeScanCode(), aKey.nativeVirtualKey(),
        aKey.nativeModifiers(), aKey.text(), aKey.isAutoRepeat(), aKey.count());
    copy.setAccepted(aKey.isAccepted());
    // A counter rather than a flag, so the end of a nested send leaves the outer one marked.
    ++gHandingOn;
    QCoreApplication::sendEvent(aReceiver, &copy);
    --gHandingOn;
    return copy.isAccepted();
}
