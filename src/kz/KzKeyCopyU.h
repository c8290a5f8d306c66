#pragma once

// A key event handed on to another receiver as the same key (a key the
// window system sent to a window that does not take it any more).

#include <QEvent>

class QKeyEvent;
class QObject;

// Sends aReceiver a copy of aKey (its key, modifiers, native codes, text,
// repeat and count) as an event of aType (a key press, release or shortcut
// override), accepted as aKey is; True when the receiver accepted it.
// A copy is handed on once: while it is sent, KzHandingOnKey() is true, and
// the filters that hand keys on let it reach its receiver (two of them
// handing one key to each other's windows would never end).
bool KzSendKeyCopy(QObject* aReceiver, const QKeyEvent& aKey, QEvent::Type aType);

// True while KzSendKeyCopy sends a copy (on this thread).
bool KzHandingOnKey();
