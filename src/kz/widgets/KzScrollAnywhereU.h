#pragma once

// Mouse-wheel turns go to the widget under the mouse cursor, never to the
// focused widget, so any list or view scrolls without first being clicked; while
// a widget holds the mouse grab it gets them. And typing a text into the focused
// widget through synthetic key events.

#include <QObject>
#include <QString>

class TWheelInterceptor : public QObject {
    Q_OBJECT
public:
    // The global interceptor (created on first use, owned by the application object).
    static TWheelInterceptor& Inst();
    // Active: installed as the application's first event filter.
    void Activate();
    void Deactivate();
    bool Active() const { return FActive; }
    ~TWheelInterceptor() override; // removes its filter

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    explicit TWheelInterceptor(QObject* aParent);
    bool FActive = false;
    bool FForwarding = false; // a wheel event the interceptor itself sends passes through
};

void ActivateWheelInterceptor();

// Sends a key press and release for every character of aSendText to the focused
// widget, then Return when aAppendReturn.
void SendTextInput(const QString& aSendText, bool aAppendReturn);
