// Small looks at the X display for the end-to-end scripts, each a bounded wait
// for a condition instead of a fixed sleep:
//   brc_e2e_x --sync WINDOW [seconds]
//     waits until the program owning the X window WINDOW (a Qt window) has
//     handled every event the server queued for it before this call: it asks
//     the window twice in a row for the window manager's ping (_NET_WM_PING)
//     and waits for each answer. The program answers while it reads its
//     events, in order; the second answer comes after the program delivered
//     what it read with the first. Exit code 1 when no answer came in time,
//     3 when the window is not there (or went while waited for).
//   brc_e2e_x --serve
//     the same wait again and again on one connection, for a caller that
//     asks often: reads lines "sync WINDOW SECONDS" from its input and
//     answers each with a line holding the exit code --sync would have
//     given (0, 1 or 3); ends at the end of its input.
//   brc_e2e_x --wm [seconds]
//     waits until a window manager runs on the display (the root window
//     names its check window, _NET_SUPPORTING_WM_CHECK). Exit code 1 when
//     none did in time.
//   brc_e2e_x --keyboard-held
//     exit code 0 when another X client holds the keyboard (an active grab:
//     a window manager's menu, its window cycling or a move it runs; a
//     program's pop-up), 1 when the keyboard is free. Asked by a grab of
//     its own, given back at once.
//   brc_e2e_x --pressed
//     prints the X server's state of the modifier keys and mouse buttons
//     held down (the key-button mask: Shift 0x1, Control 0x4, Alt 0x8,
//     Super 0x40, buttons 1 to 5 from 0x100 on), as a decimal number.
//   brc_e2e_x --watch RRGGBB TOLERANCE X Y W H MINWIDTH MINBOTTOM SECONDS [file.png]
//     looks again and again at the screen's region X,Y,W,H only, until the
//     pixels of that colour (within TOLERANCE, the sum of the channels'
//     differences) span at least MINWIDTH pixels and reach down to the
//     screen's row MINBOTTOM; prints "left top right bottom" (screen rows and
//     columns) of the last look's pixels of that colour ("none" when there
//     were none), saves the region of that look as file.png when given, and
//     exits 0 when the colour showed so, 1 when it did not within SECONDS.
//     Once it shows so, the look goes on while what shows still moves (up
//     to two seconds), so that the picture is of a notice that slid in.

#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace {

struct TFree {
    void operator()(void* aPtr) const { std::free(aPtr); }
};
template <class T> using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t* aConn, const char* aName)
{
    TReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        aConn, xcb_intern_atom(aConn, 0, uint16_t(std::strlen(aName)), aName), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// aTokenBase: the time stamps of this call's two pings are aTokenBase + 1 and + 2.
int Sync(xcb_connection_t* aConn, xcb_window_t aRoot, xcb_window_t aWindow, int aSeconds,
    uint32_t aTokenBase = 0x42524300u)
{
    const xcb_atom_t protocols = Atom(aConn, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(aConn, "_NET_WM_PING");
    // The answer is sent to the root window, to those who listen to its
    // structure (or redirect its substructure: the window manager).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(aConn, aRoot, XCB_CW_EVENT_MASK, &mask);
    QElapsedTimer clock;
    clock.start();
    for (uint32_t token = 1; token <= 2; ++token) {
        xcb_client_message_event_t msg {};
        msg.response_type = XCB_CLIENT_MESSAGE;
        msg.format = 32;
        msg.window = aWindow;
        msg.type = protocols;
        msg.data.data32[0] = ping;
        msg.data.data32[1] = aTokenBase + token; // the time stamp field: a token of this call
        msg.data.data32[2] = aWindow;
        TReply<xcb_generic_error_t> gone(xcb_request_check(aConn,
            xcb_send_event_checked(
                aConn, 0, aWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg))));
        if (gone)
            return 3;
        bool answered = false;
        QElapsedTimer sinceLook;
        sinceLook.start();
        while (!answered) {
            if (clock.elapsed() > qint64(aSeconds) * 1000)
                return 1;
            if (sinceLook.elapsed() > 200) {
                // A window that went (its program ended) never answers.
                TReply<xcb_get_window_attributes_reply_t> there(xcb_get_window_attributes_reply(
                    aConn, xcb_get_window_attributes(aConn, aWindow), nullptr));
                if (!there)
                    return 3;
                sinceLook.restart();
            }
            TReply<xcb_generic_event_t> ev(xcb_poll_for_event(aConn));
            if (!ev) {
                if (xcb_connection_has_error(aConn))
                    return 2;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev.get());
            answered = m->type == protocols && m->data.data32[0] == ping
                && m->data.data32[1] == aTokenBase + token && m->data.data32[2] == aWindow;
        }
    }
    return 0;
}

int WaitForWm(xcb_connection_t* aConn, xcb_window_t aRoot, int aSeconds)
{
    const xcb_atom_t check = Atom(aConn, "_NET_SUPPORTING_WM_CHECK");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        TReply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            aConn, xcb_get_property(aConn, 0, aRoot, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (p && xcb_get_property_value_length(p.get()) >= 4)
            return 0;
        if (clock.elapsed() > qint64(aSeconds) * 1000 || xcb_connection_has_error(aConn))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int KeyboardHeld(xcb_connection_t* aConn, xcb_window_t aRoot)
{
    TReply<xcb_grab_keyboard_reply_t> g(xcb_grab_keyboard_reply(aConn,
        xcb_grab_keyboard(aConn, 0, aRoot, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!g)
        return 2;
    if (g->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(aConn, XCB_CURRENT_TIME);
        xcb_flush(aConn);
        return 1;
    }
    return g->status == XCB_GRAB_STATUS_ALREADY_GRABBED || g->status == XCB_GRAB_STATUS_FROZEN ? 0 : 2;
}

int Pressed(xcb_connection_t* aConn, xcb_window_t aRoot)
{
    TReply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(aConn, xcb_query_pointer(aConn, aRoot), nullptr));
    if (!p)
        return 2;
    std::printf("%u\n", unsigned(p->mask));
    return 0;
}

int Watch(xcb_connection_t* aConn, xcb_window_t aRoot, const char* const* aArgs, int aCount)
{
    bool ok = false;
    const uint rgb = QString::fromLatin1(aArgs[0]).toUInt(&ok, 16);
    if (!ok)
        return 2;
    const int tolerance = std::atoi(aArgs[1]);
    const int x0 = std::atoi(aArgs[2]), y0 = std::atoi(aArgs[3]);
    const int w = std::atoi(aArgs[4]), h = std::atoi(aArgs[5]);
    const int minWidth = std::atoi(aArgs[6]), minBottom = std::atoi(aArgs[7]);
    const int seconds = std::atoi(aArgs[8]);
    const char* png = aCount > 9 ? aArgs[9] : nullptr;
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    struct TLook {
        QImage Shot;
        int L = 0, T = 0, R = -1, B = -1; // the colour's bounds in the region; R < 0: none
        bool Meets = false;
        bool operator==(const TLook& aOther) const
        {
            return L == aOther.L && T == aOther.T && R == aOther.R && B == aOther.B;
        }
    };
    const auto look = [&](TLook& aLook) {
        TReply<xcb_get_image_reply_t> img(xcb_get_image_reply(aConn,
            xcb_get_image(aConn, XCB_IMAGE_FORMAT_Z_PIXMAP, aRoot, int16_t(x0), int16_t(y0), uint16_t(w),
                uint16_t(h), ~0u),
            nullptr));
        // A server of depth 24 at 32 bits a pixel (Xvfb's), in its byte order.
        if (!img || img->depth != 24 || xcb_get_image_data_length(img.get()) < w * h * 4)
            return false;
        aLook = TLook();
        aLook.Shot = QImage(xcb_get_image_data(img.get()), w, h, w * 4, QImage::Format_RGB32).copy();
        aLook.L = w, aLook.T = h;
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(aLook.Shot.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (std::abs(qRed(line[x]) - r) + std::abs(qGreen(line[x]) - g) + std::abs(qBlue(line[x]) - b)
                    <= tolerance) {
                    aLook.L = std::min(aLook.L, x), aLook.T = std::min(aLook.T, y);
                    aLook.R = std::max(aLook.R, x), aLook.B = std::max(aLook.B, y);
                }
        }
        aLook.Meets = aLook.R >= 0 && aLook.R - aLook.L >= minWidth && y0 + aLook.B >= minBottom;
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    TLook last;
    for (;;) {
        if (!look(last))
            return 2;
        if (last.Meets || clock.elapsed() > qint64(seconds) * 1000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What slides in is kept once it stands still (two looks alike), or as
    // last seen before it began to go, within two seconds.
    QElapsedTimer settling;
    settling.start();
    while (last.Meets && settling.elapsed() < 2000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TLook next;
        if (!look(next) || !next.Meets || next == last)
            break;
        last = next;
    }
    const int l = last.L, t = last.T, rt = last.R, bt = last.B;
    const QImage& shot = last.Shot;
    if (png)
        shot.save(QString::fromLocal8Bit(png));
    if (rt < 0) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%d %d %d %d\n", x0 + l, y0 + t, x0 + rt, y0 + bt);
    return last.Meets ? 0 : 1;
}

// Answers "sync WINDOW SECONDS" lines until the input ends; each call has
// tokens of its own, so that a late answer to an earlier one is not taken.
int Serve(xcb_connection_t* aConn, xcb_window_t aRoot)
{
    char line[256];
    uint32_t base = 0x42530000u;
    while (std::fgets(line, sizeof line, stdin)) {
        char word[16] = {};
        unsigned long window = 0;
        int seconds = 30;
        int rc = 2;
        if (std::sscanf(line, "%15s %lu %d", word, &window, &seconds) >= 2
            && std::strcmp(word, "sync") == 0) {
            base += 4;
            rc = Sync(aConn, aRoot, xcb_window_t(window), seconds, base);
        }
        std::printf("%d\n", rc);
        std::fflush(stdout);
        if (xcb_connection_has_error(aConn))
            return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool sync = argc >= 3 && std::strcmp(argv[1], "--sync") == 0;
    const bool serve = argc >= 2 && std::strcmp(argv[1], "--serve") == 0;
    const bool watch = argc >= 11 && std::strcmp(argv[1], "--watch") == 0;
    const bool wm = argc >= 2 && std::strcmp(argv[1], "--wm") == 0;
    const bool held = argc == 2 && std::strcmp(argv[1], "--keyboard-held") == 0;
    const bool pressed = argc == 2 && std::strcmp(argv[1], "--pressed") == 0;
    if (!sync && !watch && !wm && !serve && !held && !pressed) {
        std::fprintf(stderr,
            "usage: brc_e2e_x --sync WINDOW [seconds] | --serve | --wm [seconds] | --keyboard-held | "
            "--pressed\n"
            "       | --watch RRGGBB TOLERANCE X Y W H MINWIDTH MINBOTTOM SECONDS [file.png]\n");
        return 2;
    }
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "brc_e2e_x: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    int rc = 2;
    if (sync)
        rc = Sync(
            conn, root, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), argc > 3 ? std::atoi(argv[3]) : 30);
    else if (serve)
        rc = Serve(conn, root);
    else if (wm)
        rc = WaitForWm(conn, root, argc > 2 ? std::atoi(argv[2]) : 30);
    else if (held)
        rc = KeyboardHeld(conn, root);
    else if (pressed)
        rc = Pressed(conn, root);
    else
        rc = Watch(conn, root, argv + 2, argc - 2);
    xcb_disconnect(conn);
    return rc;
}
