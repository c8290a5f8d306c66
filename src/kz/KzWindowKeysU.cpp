/*
 * Moves the keyboard to a window on three levels: Qt's own state, the X server, then the window
 * manager. KzTakeKeyboard runs them in that order; the first two can also be used alone.
 */
#include "kz/KzWindowKeysU.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* XConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void KzSetXInputFocus(QWindow* aWindow)
{
    xcb_connection_t* conn = XConnection();
    // handle() is tested before winId(), which would otherwise create a native window.
    if (!conn || !aWindow || !aWindow->isVisible() || !aWindow->handle())
        return;
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, xcb_window_t(aWindow->winId()), XCB_CURRENT_TIME);
    // xcb buffers requests, so without the flush the focus change could stay unsent.
    xcb_flush(conn);
}

void KzSetQtFocusWindow(QWindow* aWindow)
{
    if (!qGuiApp || !aWindow || !aWindow->isVisible() || QGuiApplication::focusWindow() == aWindow)
        return;
    // As the window system's own focus change comes in: the next key's
    // dispatch finds the window active.
    QWindowSystemInterfacePrivate::ActivatedWindowEvent activated(aWindow, Qt::ActiveWindowFocusReason);
    // Processed directly, not queued, so the event may live on the stack.
    QGuiApplicationPrivate::processWindowSystemEvent(&activated);
}

void KzTakeKeyboard(QWindow* aWindow)
{
    if (!qGuiApp || !aWindow || !aWindow->isVisible())
        return;
    KzSetQtFocusWindow(aWindow);
    KzSetXInputFocus(aWindow);
    aWindow->requestActivate();
}
