#include "shell/support/mtGuardedApplicationU.h"

#include "kz/KzExceptionReportU.h"
#include "platform/mtExceptions.h"

#include <QMetaEnum>

TmtGuardedApplication::TmtGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TmtGuardedApplication::notify(QObject* aReceiver, QEvent* aEvent)
{
    // Read before the delivery: a handler may delete its receiver before it throws.
    const QMetaObject* receiver = aReceiver ? aReceiver->metaObject() : nullptr;
    const QEvent::Type type = aEvent ? aEvent->type() : QEvent::None;
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (const EAbort&) {
        // The silent exception: it ends what the event started, nothing more.
        return false;
    } catch (...) {
        KzReportCurrentException(DeliveryContext(receiver, type));
        return false;
    }
}

QString TmtGuardedApplication::DeliveryContext(const QMetaObject* aReceiver, QEvent::Type aType)
{
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(int(aType));
    return QStringLiteral("%1 event of %2")
        .arg(type ? QString::fromLatin1(type) : QString::number(int(aType)),
            aReceiver ? QString::fromLatin1(aReceiver->className()) : QStringLiteral("nothing"));
}
