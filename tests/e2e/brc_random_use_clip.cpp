// The clipboard of a random-use run, on the run's own X display:
//   brc_random_use_clip empty
//     leaves the clipboard without an owner (whoever held it loses it) and
//     ends; a program that asks for its contents then gets none at once;
//   brc_random_use_clip text TEXT
//   brc_random_use_clip textfile FILE
//     (the UTF-8 text of FILE: longer than a command line takes)
//   brc_random_use_clip html HTML
//   brc_random_use_clip image WIDTHxHEIGHT
//     (a picture of two colours, made here)
//   brc_random_use_clip files FILE...
//     (a file list of local files, as a file manager copies them)
//     puts that on the clipboard and stays its owner until another program
//     takes the clipboard; it runs until it is ended. It prints "ready" once
//     the clipboard holds it.
//   brc_random_use_clip silent [primary]
//     takes the clipboard (with "primary" the selection, which the middle
//     mouse button pastes) and never answers a request for its content (a
//     program that hangs while it holds the clipboard);
//   brc_random_use_clip slow MS TEXT [TYPE DATA]
//     takes the clipboard and answers each request for it after MS
//     milliseconds, with TEXT as plain text (and DATA as the MIME type TYPE,
//     "text/html" for one); it says on its standard error what it handed
//     over each time ("answered TARGETS", "answered text/html", ...);
//     both run until they are ended and print "ready" once they own the
//     clipboard.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Any client may give a selection no owner (the X protocol's SetSelectionOwner with None).
int LeaveWithoutOwner()
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn))
        return 2;
    const char* name = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) {
        xcb_disconnect(conn);
        return 2;
    }
    xcb_set_selection_owner(conn, XCB_NONE, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    // A round trip: the server has done it before this program ends.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    xcb_disconnect(conn);
    std::printf("ready\n");
    return 0;
}

xcb_atom_t Intern(xcb_connection_t* aConn, const char* aName)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        aConn, xcb_intern_atom(aConn, 0, uint16_t(std::strlen(aName)), aName), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Owns the clipboard on a bare X connection. aDelayMs < 0: never answers;
// else each request is answered after aDelayMs with aText (TARGETS, UTF8_STRING
// and STRING, and aOther as the MIME type aOtherType when given; any other
// target is refused).
int OwnWithoutQt(int aDelayMs, const QByteArray& aText, const char* aOtherType = nullptr,
    const QByteArray& aOther = QByteArray(), const char* aSelection = "CLIPBOARD")
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const xcb_window_t win = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = Intern(conn, aSelection);
    const xcb_atom_t targets = Intern(conn, "TARGETS");
    const xcb_atom_t utf8 = Intern(conn, "UTF8_STRING");
    const xcb_atom_t other = aOtherType ? Intern(conn, aOtherType) : xcb_atom_t(XCB_ATOM_NONE);
    xcb_set_selection_owner(conn, win, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, clipboard), nullptr);
    const bool owns = owner && owner->owner == win;
    std::free(owner);
    if (!owns)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    // What fits into one request (the rest of a longer text is left out).
    const qsizetype most = qsizetype(xcb_get_maximum_request_length(conn)) * 4 - 64;
    const QByteArray text = aText.left(most);
    const QByteArray otherData = aOther.left(most);
    while (xcb_generic_event_t* e = xcb_wait_for_event(conn)) {
        if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST && aDelayMs >= 0) {
            const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
            ::usleep(useconds_t(aDelayMs) * 1000);
            xcb_atom_t property = req->property == XCB_NONE ? req->target : req->property;
            if (req->target == targets) {
                const xcb_atom_t offered[] = { targets, utf8, XCB_ATOM_STRING, other };
                xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32,
                    other == XCB_ATOM_NONE ? 3 : 4, offered);
            } else if (other != XCB_ATOM_NONE && req->target == other) {
                xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                    uint32_t(otherData.size()), otherData.constData());
            } else if (req->target == utf8 || req->target == XCB_ATOM_STRING) {
                xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                    uint32_t(text.size()), text.constData());
            } else {
                property = XCB_NONE;
            }
            xcb_selection_notify_event_t note {};
            note.response_type = XCB_SELECTION_NOTIFY;
            note.time = req->time;
            note.requestor = req->requestor;
            note.selection = req->selection;
            note.target = req->target;
            note.property = property;
            xcb_send_event(
                conn, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&note));
            xcb_flush(conn);
            // What was handed over, for a script that waits for a paste's end.
            const char* what = property == XCB_NONE ? "nothing"
                : req->target == targets            ? "TARGETS"
                : req->target == utf8               ? "UTF8_STRING"
                : req->target == XCB_ATOM_STRING    ? "STRING"
                                                    : aOtherType;
            std::fprintf(stderr, "answered %s\n", what);
            std::fflush(stderr);
        }
        std::free(e);
    }
    xcb_disconnect(conn);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0)
        return LeaveWithoutOwner();
    if (argc == 2 && std::strcmp(argv[1], "silent") == 0)
        return OwnWithoutQt(-1, QByteArray());
    if (argc == 3 && std::strcmp(argv[1], "silent") == 0 && std::strcmp(argv[2], "primary") == 0)
        return OwnWithoutQt(-1, QByteArray(), nullptr, QByteArray(), "PRIMARY");
    if (argc == 4 && std::strcmp(argv[1], "slow") == 0)
        return OwnWithoutQt(std::max(0, std::atoi(argv[2])), QByteArray(argv[3]));
    if (argc == 6 && std::strcmp(argv[1], "slow") == 0)
        return OwnWithoutQt(
            std::max(0, std::atoi(argv[2])), QByteArray(argv[3]), argv[4], QByteArray(argv[5]));
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
            "usage: brc_random_use_clip empty | text TEXT | textfile FILE | html HTML | image WxH | "
            "files FILE... | silent [primary] | slow MS TEXT [TYPE DATA]\n");
        return 2;
    }
    const QString kind = args.at(0);
    auto* data = new QMimeData;
    if (kind == QLatin1String("text") && args.size() == 2) {
        data->setText(args.at(1));
    } else if (kind == QLatin1String("textfile") && args.size() == 2) {
        QFile f(args.at(1));
        if (!f.open(QIODevice::ReadOnly)) {
            delete data;
            return 2;
        }
        data->setText(QString::fromUtf8(f.readAll()));
    } else if (kind == QLatin1String("html") && args.size() == 2) {
        data->setHtml(args.at(1));
        data->setText(args.at(1));
    } else if (kind == QLatin1String("image") && args.size() == 2) {
        const QStringList size = args.at(1).split(QLatin1Char('x'));
        const int w = size.value(0).toInt();
        const int h = size.value(1).toInt();
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
            delete data;
            return 2;
        }
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0xC0));
        QPainter p(&picture);
        p.fillRect(QRect(0, 0, w / 2, h / 2), QColor(0xF0, 0xA0, 0x20));
        p.end();
        data->setImageData(picture);
    } else if (kind == QLatin1String("files") && args.size() >= 2) {
        QList<QUrl> urls;
        for (const QString& f : args.mid(1))
            urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
    } else {
        delete data;
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    std::printf("ready\n");
    std::fflush(stdout);
    // Runs until it is ended: once another program took the clipboard it
    // still answers (with a refusal) what was asked of it before.
    return app.exec();
}
