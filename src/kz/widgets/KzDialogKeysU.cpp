#include "kz/widgets/KzDialogKeysU.h"

#include "kz/KzKeyCopyU.h"
#include "kz/KzWindowKeysU.h"
#include "kz/widgets/KzKeysBackU.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// Whether aWindow takes the keys when it shows.
bool TakesKeys(const QWidget* aWindow)
{
    const Qt::WindowType type = aWindow->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && !aWindow->testAttribute(Qt::WA_ShowWithoutActivating)
        && !aWindow->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool CanTakeKeys(const QWidget* aWidget) { return aWidget && aWidget->isVisible() && aWidget->isEnabled(); }

// The window with the keys and its focused control.
struct TKzKeysPlace {
    QPointer<QWidget> Window;
    QPointer<QWidget> Control;
};

// A dialog closed, and where the keys went (or stayed).
struct TKzClosedDialog {
    QPointer<QWidget> Dialog;
    TKzKeysPlace Before; // where the keys were as it showed
    quintptr DialogId = 0; // its X window (0: none)
    quintptr BackId = 0; // the X window given the keys (0: none)
};

class TKzDialogKeys : public QObject, public QAbstractNativeEventFilter {
public:
    static TKzDialogKeys& Instance()
    {
        static TKzDialogKeys* inst = new TKzDialogKeys(qApp);
        return *inst;
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        switch (aEvent->type()) {
        case QEvent::Show:
            if (!aEvent->spontaneous() && aWatched->isWidgetType()
                && KzDialogGivesKeysBack(static_cast<QWidget*>(aWatched))) {
                auto* dialog = static_cast<QWidget*>(aWatched);
                // A dialog has the keys now: what the closed ones got is over.
                FClosed.clear();
                FMarks.insert(dialog, MarkUnder(dialog));
            }
            return false;
        case QEvent::Hide:
            if (!aEvent->spontaneous())
                if (const auto it = FMarks.constFind(aWatched); it != FMarks.constEnd()) {
                    const TMark mark = *it;
                    FMarks.erase(it);
                    auto* dialog = static_cast<QWidget*>(aWatched);
                    if (KzHadKeys(dialog))
                        GiveBack(dialog, mark);
                    else
                        // Its activation may still be on its way.
                        FClosed.append({ dialog, mark });
                }
            return false;
        case QEvent::FocusIn:
            if (!FClosed.isEmpty() && aWatched->isWindowType())
                if (const TKzClosedDialog* closed = ClosedWith(static_cast<QWindow*>(aWatched)))
                    UndoLateActivation(*closed);
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        if (FClosed.isEmpty() || !aWatched->isWidgetType() || KzHandingOnKey())
            return false;
        // A key the window system sent to a dialog before it closed.
        const QWidget* window = static_cast<QWidget*>(aWatched)->window();
        if (window->isVisible() || !IsClosed(window))
            return false;
        auto* key = static_cast<QKeyEvent*>(aEvent);
        // A key not accepted climbs the closed dialog's controls to its
        // window, each time through this filter: it goes on once.
        if (FLast.Is(key))
            return true;
        QWidget* to = KeysNow();
        if (!to)
            return false;
        FLast = TKeySeen(key);
        key->setAccepted(KzSendKeyCopy(to, *key, key->type()));
        return true;
    }

    bool nativeEventFilter(const QByteArray& aType, void* aMessage, qintptr*) override
    {
        if (FClosed.isEmpty() || aType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(aMessage);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Press and release events share one layout.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        for (const TKzClosedDialog& closed : FClosed)
            if (closed.DialogId && key->event == closed.DialogId && closed.BackId
                && !(closed.Dialog && closed.Dialog->isVisible())) {
                // Qt reads it as the key of the window given the keys (whose
                // key goes, in Qt, to the window Qt has the keys in).
                key->event = xcb_window_t(closed.BackId);
                key->child = XCB_NONE;
                break;
            }
        return false;
    }

private:
    explicit TKzDialogKeys(QObject* aParent)
        : QObject(aParent)
    {
        qApp->installEventFilter(this);
    }

    // The window with the keys as the dialog shows, and its focused control.
    // A window that never takes the keys (a notification that some platforms
    // activate anyway) does not count: then the dialog's parent's window.
    using TMark = TKzKeysPlace;
    static TMark MarkUnder(const QWidget* aDialog)
    {
        QWidget* window = QApplication::activeWindow();
        if (!window || !TakesKeys(window))
            window = aDialog->parentWidget() ? aDialog->parentWidget()->window() : nullptr;
        return { window, window ? window->focusWidget() : nullptr };
    }

    void GiveBack(QWidget* aDialog, const TMark& aMark)
    {
        QWidget* window = aMark.Window;
        if (!CanTakeKeys(window) || window == aDialog || !window->windowHandle())
            return;
        QWidget* control = aMark.Control;
        if (!CanTakeKeys(control) || control->window() != window)
            control = window->focusWidget();
        // The control is the window's focus, so that the activation gives it
        // the keys; the window Qt's active one and the X server's keyboard
        // there, now. The window manager is not asked: its answer would come
        // later and could take back what the program did after the dialog.
        if (CanTakeKeys(control) && control != window)
            control->setFocus(Qt::ActiveWindowFocusReason);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
        KzSetXInputFocus(window->windowHandle());
        // Installed anew, so that it sees the closed dialog's keys before the
        // filters installed since the start (the main window's key dispatch).
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
        // The dialog's X window, while it still has one (keys the server sent
        // there arrive after it hid, some after it went).
        const QWindow* handle = aDialog->windowHandle();
        FClosed.removeIf([aDialog](const TKzClosedDialog& aClosed) { return aClosed.Dialog == aDialog; });
        FClosed.append({ aDialog, aMark, handle && handle->handle() ? quintptr(handle->winId()) : 0,
            quintptr(window->windowHandle()->winId()) });
        if (!FNative && QGuiApplication::platformName() == QLatin1String("xcb")) {
            qApp->installNativeEventFilter(this);
            FNative = true;
        }
    }

    // The closed dialog whose window aWindow is, while it is hidden.
    const TKzClosedDialog* ClosedWith(const QWindow* aWindow) const
    {
        for (const TKzClosedDialog& closed : FClosed)
            if (closed.Dialog && !closed.Dialog->isVisible() && closed.Dialog->windowHandle() == aWindow)
                return &closed;
        return nullptr;
    }

    // The window system activated a dialog that has closed (the activation
    // asked for as it showed came after its close: a quick Esc, a slow
    // window manager). Qt's focus window is the hidden dialog's now, and its
    // active window would follow: the keys would be nowhere. They stay, or
    // go back, where they were just before (Qt's active window is still that
    // one), else where they were as the dialog showed.
    void UndoLateActivation(const TKzClosedDialog& aClosed)
    {
        QWidget* dialog = aClosed.Dialog;
        TMark back { QApplication::activeWindow(), nullptr };
        if (!CanTakeKeys(back.Window) || back.Window == dialog || IsClosed(back.Window))
            back = aClosed.Before;
        QWidget* window = back.Window;
        if (!CanTakeKeys(window) || window == dialog || !window->windowHandle())
            return;
        if (!back.Control)
            back.Control = window->focusWidget();
        // Within the activation's own handling: Qt takes its active window
        // from the focus window once this returns, so that is set first.
        KzSetQtFocusWindow(window->windowHandle());
        GiveBack(dialog, back);
    }

    bool IsClosed(const QWidget* aWindow) const
    {
        for (const TKzClosedDialog& closed : FClosed)
            if (closed.Dialog == aWindow)
                return true;
        return false;
    }

    // Where a key of a closed dialog goes: the control that has the keys now
    // (the give-back's, or the one the program focused after the dialog).
    static QWidget* KeysNow()
    {
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->isVisible())
            return focus;
        if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
            return active;
        return nullptr;
    }

    // The key event last handed on (its stages share the key and time).
    struct TKeySeen {
        TKeySeen() = default;
        explicit TKeySeen(const QKeyEvent* aKey)
            : Event(aKey)
            , Type(aKey->type())
            , Key(aKey->key())
            , Time(aKey->timestamp())
        {
        }
        bool Is(const QKeyEvent* aKey) const
        {
            return aKey == Event && aKey->type() == Type && aKey->key() == Key && aKey->timestamp() == Time;
        }
        const QKeyEvent* Event = nullptr;
        QEvent::Type Type = QEvent::None;
        int Key = 0;
        quint64 Time = 0;
    };

    QHash<QObject*, TMark> FMarks;
    TKeySeen FLast;
    QList<TKzClosedDialog> FClosed;
    bool FNative = false;
};

void StartDialogKeys()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TKzDialogKeys::Instance();
}
Q_COREAPP_STARTUP_FUNCTION(StartDialogKeys)

} // namespace

void KzStartDialogKeys() { StartDialogKeys(); }

bool KzDialogGivesKeysBack(const QWidget* aWindow)
{
    const auto* dialog = qobject_cast<const QDialog*>(aWindow);
    if (!dialog || !dialog->isWindow())
        return false;
    // Message boxes and progress windows give the keys back on their own.
    if (qobject_cast<const QMessageBox*>(dialog) || qobject_cast<const QProgressDialog*>(dialog)
        || dialog->inherits("TKzProgressWindow") || dialog->inherits("TfrmWait"))
        return false;
    return TakesKeys(dialog);
}
