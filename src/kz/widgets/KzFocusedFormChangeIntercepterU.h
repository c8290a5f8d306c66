#pragma once

// Tells forms when the keyboard focus enters or leaves them, also forms docked
// inside other windows (sidebars), which never become the active window.
// A "form" of a focused widget is its nearest ancestor (itself included) that
// implements IFocusedFormChangeEventReceiver, else its window.

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

class IFocusedFormChangeEventReceiver {
public:
    virtual ~IFocusedFormChangeEventReceiver() = default;
    virtual void FocusLeftForm() = 0;
    virtual void FocusEnteredForm() = 0;
};

class TKzFocusedFormChangeIntercepter : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use; freed by FreeInst or with the
    // application object.
    static TKzFocusedFormChangeIntercepter& GetInst();
    static void FreeInst();

    // Starts listening to focus changes (a second call does nothing).
    void InstallIntercepter();
    // Stops listening; the handler is no longer reachable from the application.
    void UninstallIntercepter();
    bool Installed() const { return FInstalled; }
    // The form that last held the focus (nullptr when none).
    QWidget* LastForm() const { return FLastForm; }

    // Runs on each focus change: tells the form left and the form entered;
    // moving between controls of one form calls nothing.
    void ActiveControlChanged();

    ~TKzFocusedFormChangeIntercepter() override; // removes its handler

private:
    TKzFocusedFormChangeIntercepter() = default;
    static QWidget* FormOf(QWidget* aControl);
    bool FInstalled = false;
    QPointer<QWidget> FLastForm;
    QMetaObject::Connection FConnection;
};
