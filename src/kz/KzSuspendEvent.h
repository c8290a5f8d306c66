#pragma once

// Switches off an object's change notifications for as long as it lives, so a
// property can be set from code without running the handlers meant for the
// user's edits. Typical use:
//     auto g = GC(new TKzSuspendEvent(edit, QStringLiteral("textChanged")));
//     edit->setProperty("text", value);
// The handlers come back when the guard goes, also on an exception.

#include <QObject>
#include <QPointer>
#include <QString>

class TKzSuspendEvent {
public:
    // aEventName names a signal of aObject's class; the object's signals are
    // blocked (Qt blocks an object's signals together, so the signals emitted by
    // the same change stay silent too). Raises EPropertyError when the class has
    // no signal of that name.
    TKzSuspendEvent(QObject* aObject, const QString& aEventName);
    // Restores the blocking state found at construction, so nested suspensions
    // unwind in reverse order and the outermost one re-enables the signals.
    ~TKzSuspendEvent();

    TKzSuspendEvent(const TKzSuspendEvent&) = delete;
    TKzSuspendEvent& operator=(const TKzSuspendEvent&) = delete;

    const QString& Event() const { return fEvent; }

private:
    QPointer<QObject> fObject; // cleared when the object goes first
    QString fEvent;
    bool fWasBlocked = false;
};
