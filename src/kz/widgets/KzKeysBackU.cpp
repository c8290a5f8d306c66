#include "kz/widgets/KzKeysBackU.h"

#include "kz/KzKeyCopyU.h"
#include "kz/KzWindowKeysU.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace {

bool Usable(const QWidget* aWidget) { return aWidget && aWidget->isVisible() && aWidget->isEnabled(); }

// Windows that never take the keys from another: they end nothing when they show.
bool Passive(const QWidget* aWindow)
{
    const Qt::WindowType type = aWindow->windowType();
    return type == Qt::ToolTip || type == Qt::SplashScreen
        || aWindow->testAttribute(Qt::WA_ShowWithoutActivating)
        || aWindow->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// Follows the keys for a short while after a give-back (see the header).
class TKzKeysBackGuard : public QObject {
public:
    static TKzKeysBackGuard& Instance()
    {
        static TKzKeysBackGuard* inst = new TKzKeysBackGuard(qApp);
        return *inst;
    }

    void Start(QWidget* aWindow, QWidget* aControl, QWidget* aClosing)
    {
        Stop();
        FWindow = aWindow;
        FControl = aControl;
        FClosing = aClosing;
        FRetaken = 0;
        Activate();
        // Installed now, so that it sees the keys before the filters installed
        // earlier (the main window's key dispatch among them).
        qApp->installEventFilter(this);
        FInstalled = true;
        FEnd.start(KzKeysBackGuardMs);
    }

    void Stop()
    {
        FEnd.stop();
        FWindow = nullptr;
        FControl = nullptr;
        FClosing = nullptr;
        if (FInstalled && qApp) {
            qApp->removeEventFilter(this);
            FInstalled = false;
        }
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (!FWindow || !FWindow->isVisible()) {
            Stop();
            return false;
        }
        switch (aEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            // The person chooses where the keys go.
            Stop();
            return false;
        case QEvent::FocusIn:
            // The program or the person moved the keys on (its own focus
            // change, a Tab, a click): they go where that put them.
            if (static_cast<QFocusEvent*>(aEvent)->reason() != Qt::ActiveWindowFocusReason)
                Stop();
            return false;
        case QEvent::Show:
            if (aWatched != FWindow && aWatched->isWidgetType() && static_cast<QWidget*>(aWatched)->isWindow()
                && !Passive(static_cast<QWidget*>(aWatched)))
                Stop();
            return false;
        case QEvent::WindowActivate:
            // The window manager's own choice after the close: taken back.
            if (aWatched != FWindow && aWatched->isWidgetType() && Stray(static_cast<QWidget*>(aWatched))
                && FRetaken < 3) {
                ++FRetaken;
                QTimer::singleShot(0, this, [this] {
                    if (FWindow)
                        Activate();
                });
            }
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        if (!aWatched->isWidgetType() || KzHandingOnKey())
            return false;
        QWidget* window = static_cast<QWidget*>(aWatched)->window();
        if (window == FWindow || !Stray(window))
            return false;
        QWidget* to = Control();
        auto* key = static_cast<QKeyEvent*>(aEvent);
        key->setAccepted(KzSendKeyCopy(to, *key, key->type()));
        return true;
    }

private:
    explicit TKzKeysBackGuard(QObject* aParent)
        : QObject(aParent)
    {
        FEnd.setSingleShot(true);
        connect(&FEnd, &QTimer::timeout, this, [this] { Stop(); });
    }

    // The control to have the keys: the one focused in the window by now
    // (the person may have moved on), else the noted one, else the window.
    QWidget* Control() const
    {
        if (QWidget* f = FWindow->focusWidget(); f && f->isVisible())
            return f;
        if (FControl && FControl->window() == FWindow && FControl->isVisible())
            return FControl.data();
        return FWindow.data();
    }

    // A window whose keys go on to the window given back: the closed one
    // (or any hidden one: the window system's keys still name it), or
    // another of the program's windows that got the activation by itself,
    // while no modal or popup window shows.
    bool Stray(const QWidget* aWindow) const
    {
        if (!aWindow->isVisible() || aWindow == FClosing)
            return true;
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
            && aWindow->windowType() != Qt::Popup && !aWindow->isModal();
    }

    void Activate()
    {
        QWidget* control = Control();
        if (control != FWindow)
            control->setFocus(Qt::ActiveWindowFocusReason);
        // Qt's active window at once: the next key's dispatch finds the
        // control focused.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(FWindow);
        QT_WARNING_POP
        FWindow->activateWindow();
        // The window system's keyboard on the window now, in the server's
        // order: the keys typed from here on go there, whatever the window
        // manager does later.
        KzSetXInputFocus(FWindow->windowHandle());
    }

    QPointer<QWidget> FWindow;
    QPointer<QWidget> FControl;
    QPointer<QWidget> FClosing;
    QTimer FEnd;
    bool FInstalled = false;
    int FRetaken = 0;
};

} // namespace

TKzKeysBackMark::TKzKeysBackMark(QWidget* aFallback)
{
    QWidget* window = QApplication::activeWindow();
    if (!window && aFallback)
        window = aFallback->window();
    FWindow = window;
    if (window)
        FControl = window->focusWidget();
}

bool KzHadKeys(const QWidget* aClosing)
{
    const QWidget* active = QApplication::activeWindow();
    if (aClosing && active == aClosing)
        return true;
    if (const QWindow* handle = aClosing ? aClosing->windowHandle() : nullptr;
        handle && QGuiApplication::focusWindow() == handle)
        return true;
    // With the program in front, no window of it active (or a hidden one):
    // the activation was on its way to the closing window.
    return QGuiApplication::applicationState() == Qt::ApplicationActive && (!active || !active->isVisible());
}

bool KzGiveKeysBackTo(QWidget* aControl, QWidget* aClosing)
{
    QWidget* window = aControl ? aControl->window() : nullptr;
    if (!Usable(window) || !Usable(aControl) || window == aClosing || !qobject_cast<QApplication*>(qApp))
        return false;
    TKzKeysBackGuard::Instance().Start(window, aControl, aClosing);
    return true;
}

bool KzGiveKeysBack(const TKzKeysBackMark& aMark, QWidget* aClosing)
{
    QWidget* window = aMark.Window();
    if (!Usable(window))
        return false;
    QWidget* control = aMark.Control();
    if (!Usable(control) || control->window() != window)
        control = window->focusWidget();
    return KzGiveKeysBackTo(Usable(control) ? control : window, aClosing);
}
