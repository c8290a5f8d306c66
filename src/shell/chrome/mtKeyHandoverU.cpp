#include "shell/chrome/mtKeyHandoverU.h"

#include "kz/KzKeyCopyU.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

TmtKeyHandover::TmtKeyHandover(QWidget* aFrom, QObject* aParent)
    : QObject(aParent)
    , FFrom(aFrom)
{
}

TmtKeyHandover::~TmtKeyHandover() { Stop(); }

void TmtKeyHandover::Start(QWidget* aWindow, QWidget* aTo)
{
    Stop();
    if (!aWindow || !aTo || !aWindow->isVisible() || aWindow->isActiveWindow())
        return;
    FWindow = aWindow;
    FTo = aTo;
    // Installed now, so that it sees the keys before the filters the main
    // window installed earlier (the map's own key handling among them).
    qApp->installEventFilter(this);
    FInstalled = true;
}

void TmtKeyHandover::Stop()
{
    FWindow = nullptr;
    FTo = nullptr;
    if (FInstalled && qApp) {
        qApp->removeEventFilter(this);
        FInstalled = false;
    }
}

bool TmtKeyHandover::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    const QEvent::Type type = aEvent->type();
    if (!FWindow || !FTo || FWindow->isHidden()) {
        Stop();
        return false;
    }
    switch (type) {
    case QEvent::WindowActivate:
        if (aWatched == FWindow)
            Stop();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        Stop();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    if (!aWatched->isWidgetType() || static_cast<QWidget*>(aWatched)->window() != FFrom || KzHandingOnKey())
        return false;
    auto* key = static_cast<QKeyEvent*>(aEvent);
    // The control that has the keys of the new window by now (the person may
    // have moved on with Tab).
    QWidget* to = FWindow->focusWidget() ? FWindow->focusWidget() : FTo.data();
    if (type == QEvent::ShortcutOverride) {
        // No shortcut of the main window runs: the key press follows and is
        // handed on like the others.
        key->accept();
        return true;
    }
    ++FForwarded;
    KzSendKeyCopy(to, *key, type);
    return true;
}

// ------------------------------------------------------------------ TmtKeysBackWatch

TmtKeysBackWatch::TmtKeysBackWatch(QWidget* aMain, QObject* aParent)
    : QObject(aParent)
    , FMain(aMain)
{
    for (QTimer* t : { &FFirst, &FSecond }) {
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, [this] { Check(); });
    }
    FFirst.setInterval(CheckAfterMs);
    FSecond.setInterval(RecheckAfterMs);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Schedule(); });
    qApp->installEventFilter(this);
}

void TmtKeysBackWatch::Schedule()
{
    FFirst.start();
    FSecond.start();
}

bool TmtKeysBackWatch::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Hide && aWatched != FMain && aWatched->isWidgetType()
        && static_cast<QWidget*>(aWatched)->isWindow())
        Schedule();
    return false;
}

namespace {
xcb_connection_t* XConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

bool TmtKeysBackWatch::Check()
{
    // Qt's idea of the window with the keys: the main window, or another one
    // that shows, is as it should be.
    const QWindow* keys = QGuiApplication::focusWindow();
    QWindow* main = FMain->windowHandle();
    if (!main || keys == main || (keys && keys->isVisible()) || !FMain->isVisible() || FMain->isMinimized()
        || QApplication::activeModalWidget() || QApplication::activePopupWidget() || !HasInputFocus(FMain))
        return false;
    // The window system gave the keyboard to the main window and Qt missed it:
    // the keyboard leaves and comes back, so that the window system says so
    // again (Qt follows only the window system's reports).
    xcb_connection_t* conn = XConnection();
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, xcb_window_t(main->winId()), XCB_CURRENT_TIME);
    xcb_flush(conn);
    ++FRestored;
    return true;
}

bool TmtKeysBackWatch::HasInputFocus(const QWidget* aWindow)
{
    xcb_connection_t* conn = XConnection();
    const QWindow* window = aWindow ? aWindow->windowHandle() : nullptr;
    if (!conn || !window)
        return false;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr), &std::free);
    return reply && reply->focus == xcb_window_t(window->winId());
}
