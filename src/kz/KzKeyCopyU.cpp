#include "kz/KzKeyCopyU.h"

#include <QCoreApplication>
#include <QKeyEvent>

bool KzSendKeyCopy(QObject* aReceiver, const QKeyEvent& aKey, QEvent::Type aType)
{
    QKeyEvent copy(aType, aKey.key(), aKey.modifiers(), aKey.nativeScanCode(), aKey.nativeVirtualKey(),
        aKey.nativeModifiers(), aKey.text(), aKey.isAutoRepeat(), aKey.count());
    copy.setAccepted(aKey.isAccepted());
    QCoreApplication::sendEvent(aReceiver, &copy);
    return copy.isAccepted();
}
