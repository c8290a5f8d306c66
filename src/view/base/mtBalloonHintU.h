#pragma once

// Balloon hints pointing at a control: a small bubble with a text that stays
// for the time the caller gives and is cancelled by a click on it.

#include <QPointer>
#include <QString>

class QWidget;
class TKzBalloonHint;

// Where the bubble sits relative to the control's point.
enum TmtBalloonPosition : int { bpAuto, bpLeftDown, bpRightDown, bpLeftUp, bpRightUp };

class TmtBalloonHints {
public:
    TmtBalloonHints() = delete;
    // The default position used by bpAuto.
    static TmtBalloonPosition DefaultPosition();
    static void SetDefaultPosition(TmtBalloonPosition aValue);
    // Shows aText at aControl for aVisibleMs (the hint points at the middle
    // of the control's bottom edge, or its top edge for the "up" positions).
    // Returns the bubble (it frees itself after hiding).
    static TKzBalloonHint* Show(
        QWidget* aControl, const QString& aText, TmtBalloonPosition aPosition, int aVisibleMs);
};
