// Another program at the X clipboard, for the end-to-end scripts:
//   brc_e2e_clipask --ask TYPE
//     prints "ready" once connected, then for each line read from its input
//     asks the clipboard's owner for its formats until TYPE is among them
//     (for up to two minutes), then for its plain text, then for TYPE, and
//     prints "<formats ms> <text ms> <text bytes> <TYPE ms> <TYPE bytes>":
//     how long each answer took on this side (the formats tell how soon the
//     owner's window answers at all, the text how long its content takes to
//     come over); "-1 -1 0 -1 0" when TYPE was never offered. Ends at the end
//     of its input.
//   brc_e2e_clipask --take COUNT MS
//     takes the clipboard COUNT times, MS milliseconds apart (a text
//     "taken N" each time), as clipboard managers and password managers do
//     after every copy; prints "took N" each time and ends after the last.

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool ask = argc == 3 && std::strcmp(argv[1], "--ask") == 0;
    const bool take = argc == 4 && std::strcmp(argv[1], "--take") == 0;
    if (!ask && !take) {
        std::fprintf(stderr, "usage: brc_e2e_clipask --ask TYPE | --take COUNT MS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QClipboard* clip = QGuiApplication::clipboard();
    if (take) {
        const int count = std::atoi(argv[2]);
        int taken = 0;
        QTimer timer;
        timer.setInterval(std::atoi(argv[3]));
        const auto takeOnce = [&] {
            ++taken;
            clip->setText(QStringLiteral("taken %1").arg(taken), QClipboard::Clipboard);
            std::printf("took %d\n", taken);
            std::fflush(stdout);
            if (taken >= count)
                app.quit();
        };
        QObject::connect(&timer, &QTimer::timeout, &app, takeOnce);
        takeOnce();
        timer.start();
        return taken >= count ? 0 : app.exec();
    }
    const QString type = QString::fromLocal8Bit(argv[2]);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer asking;
    // Asks until the owner offers TYPE (a copy is put on the clipboard
    // once it is taken), for at most two minutes; then asks for TYPE.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        QElapsedTimer clock;
        clock.start();
        const QMimeData* data = clip->mimeData(QClipboard::Clipboard);
        const bool offered = data && data->formats().contains(type);
        const qint64 formatsMs = clock.elapsed();
        if (!offered) {
            if (asking.elapsed() > 120000) {
                std::printf("-1 -1 0 -1 0\n");
                std::fflush(stdout);
                poll.stop();
            }
            return;
        }
        poll.stop();
        clock.restart();
        data = clip->mimeData(QClipboard::Clipboard);
        const QByteArray plain = data ? data->data(QStringLiteral("text/plain")) : QByteArray();
        const qint64 plainMs = clock.elapsed();
        clock.restart();
        data = clip->mimeData(QClipboard::Clipboard);
        const QByteArray bytes = data ? data->data(type) : QByteArray();
        std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(formatsMs),
            static_cast<long long>(plainMs), static_cast<long long>(plain.size()),
            static_cast<long long>(clock.elapsed()), static_cast<long long>(bytes.size()));
        std::fflush(stdout);
    });
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            app.quit();
            return;
        }
        asking.start();
        poll.start();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
