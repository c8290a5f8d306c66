#pragma once

// The program's application object. An exception that leaves an event
// handler (a key, a click, a paint, a timer of Qt's own) would otherwise
// travel into Qt, which does not carry exceptions through its event loop and
// ends the program, every unsaved map lost. Here it stops at the delivery of
// that event: it goes to the issue-report hook (KzReportCurrentException),
// whose window opens once the event is done, where the person may ignore
// the error and go on or end the program. The event counts as not handled.
// EAbort, the silent exception, ends what the event started without a word.

#include <QApplication>
#include <QEvent>

class TmtGuardedApplication : public QApplication {
    Q_OBJECT
public:
    TmtGuardedApplication(int& argc, char** argv);

    bool notify(QObject* aReceiver, QEvent* aEvent) override;

    // Where an exception stopped: "<event type> event of <receiver class>".
    static QString DeliveryContext(const QMetaObject* aReceiver, QEvent::Type aType);
};
