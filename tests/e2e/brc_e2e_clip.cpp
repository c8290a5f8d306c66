// Puts a text on the X clipboard for the end-to-end scripts, as another
// program's copy does:
//   brc_e2e_clip --line COUNT
//     owns the clipboard with one line of COUNT characters (words of letters
//     and blanks, no line break);
//   brc_e2e_clip --file FILE
//     owns it with the UTF-8 text of FILE.
// Prints "ready" once it owns the clipboard, then serves the text to whoever
// asks until it is ended (a signal) or another program takes the clipboard.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const bool line = argc == 3 && std::strcmp(argv[1], "--line") == 0;
    const bool file = argc == 3 && std::strcmp(argv[1], "--file") == 0;
    if (!line && !file) {
        std::fprintf(stderr, "usage: brc_e2e_clip --line COUNT | --file FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QString text;
    if (line) {
        const int count = std::atoi(argv[2]);
        static const QString word = QStringLiteral("lorem ipsum dolor sit amet ");
        text.reserve(count);
        while (text.size() < count)
            text += word;
        text.truncate(count);
    } else {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "brc_e2e_clip: cannot read %s\n", argv[2]);
            return 2;
        }
        text = QString::fromUtf8(f.readAll());
    }
    QClipboard* clip = QGuiApplication::clipboard();
    clip->setText(text, QClipboard::Clipboard);
    if (clip->text(QClipboard::Clipboard) != text) {
        std::fprintf(stderr, "brc_e2e_clip: the clipboard did not take the text\n");
        return 1;
    }
    // Ends when another program takes the clipboard.
    QObject::connect(clip, &QClipboard::changed, &app, [&](QClipboard::Mode aMode) {
        if (aMode == QClipboard::Clipboard && !clip->ownsClipboard())
            app.quit();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
