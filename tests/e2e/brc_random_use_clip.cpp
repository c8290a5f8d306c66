// The clipboard of a random-use run, on the run's own X display:
//   brc_random_use_clip empty
//     leaves the clipboard without an owner (whoever held it loses it) and
//     ends; a program that asks for its contents then gets none at once;
//   brc_random_use_clip text TEXT
//   brc_random_use_clip html HTML
//   brc_random_use_clip image WIDTHxHEIGHT
//     (a picture of two colours, made here)
//   brc_random_use_clip files FILE...
//     (a file list of local files, as a file manager copies them)
//     puts that on the clipboard and stays its owner until another program
//     takes the clipboard; it runs until it is ended. It prints "ready" once
//     the clipboard holds it.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0)
        return LeaveWithoutOwner();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(
            stderr, "usage: brc_random_use_clip empty | text TEXT | html HTML | image WxH | files FILE...\n");
        return 2;
    }
    const QString kind = args.at(0);
    auto* data = new QMimeData;
    if (kind == QLatin1String("text") && args.size() == 2) {
        data->setText(args.at(1));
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
