#pragma once

// The program's toast: one coloured message label (blue information, green
// success, red error, orange warning) in white text. A click on the text or
// Esc closes it.

#include "kz/KzTypes.h"
#include "kz/widgets/NotificationWindows.h"

class QLabel;

class TKzNotificationWindow : public TNotificationWindow {
    Q_OBJECT
public:
    // Without owner; the caption is the main window's when there is one.
    // aCloseTimeout arms the close timer when it is not 0.
    TKzNotificationWindow(const QString& aMsg, TNotificationType aType, int aCloseTimeout);

    QLabel* MsgLabel() const { return FMsgLabel; }
    QString Message() const;
    TNotificationType Type() const { return FType; }
    // The label colour of a notification kind.
    static QColor ColorOf(TNotificationType aType);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QLabel* FMsgLabel;
    TNotificationType FType;
};
