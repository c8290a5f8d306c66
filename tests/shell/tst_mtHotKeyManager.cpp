// System-wide hot keys on a real X11 display: a private Xvfb server, and a
// child process of this test on the xcb platform that grabs keys while a
// second, raw X connection plays "another program".

#include "BrcTest.h"

#include "model/settings/AppSettingU.h"
#include "shell/globals/mtHotKeyManagerU.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

constexpr uint32_t CaptureKey = 57417; // Ctrl+Alt+Shift+I
constexpr uint16_t LockVariants[4] = { 0, 2, 16, 18 }; // plain, CapsLock, NumLock, both

// "Another program": grabs or probes one key on the root window.
struct TRawX {
    xcb_connection_t* Conn = xcb_connect(nullptr, nullptr);
    xcb_window_t Root = 0;
    TRawX()
    {
        if (Conn && !xcb_connection_has_error(Conn))
            Root = xcb_setup_roots_iterator(xcb_get_setup(Conn)).data->root;
    }
    ~TRawX()
    {
        if (Conn)
            xcb_disconnect(Conn);
    }
    uint8_t KeyCode(uint32_t aKeysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(Conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            Conn, xcb_get_keyboard_mapping(Conn, setup->min_keycode, uint8_t(count)), nullptr);
        uint8_t found = 0;
        if (reply) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int k = 0; k < count && !found; ++k)
                for (int i = 0; i < reply->keysyms_per_keycode; ++i)
                    if (syms[k * reply->keysyms_per_keycode + i] == aKeysym)
                        found = uint8_t(setup->min_keycode + k);
            std::free(reply);
        }
        return found;
    }
    bool Grab(uint8_t aCode, uint16_t aMods)
    {
        xcb_generic_error_t* err = xcb_request_check(Conn,
            xcb_grab_key_checked(Conn, 1, Root, aMods, aCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(err);
        return err == nullptr;
    }
    // Waits for the server's answer: the program's grab on its own
    // connection may come right after, and must find the key free.
    void Ungrab(uint8_t aCode, uint16_t aMods)
    {
        std::free(xcb_request_check(Conn, xcb_ungrab_key_checked(Conn, aCode, Root, aMods)));
    }
};

#define CHILD_CHECK(cond)                                                                                    \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::printf("failed: %s (line %d)\n", #cond, __LINE__);                                          \
            return 1;                                                                                        \
        }                                                                                                    \
    } while (0)

int RunGrabChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    CHILD_CHECK(TmtHotKeyManager::IsAvailable());
    TRawX other;
    CHILD_CHECK(other.Root != 0);
    const uint8_t code = other.KeyCode('i');
    CHILD_CHECK(code != 0);
    const uint16_t mods = TmtHotKeyManager::ModifierMask(CaptureKey);

    // Taken by another program (only its NumLock variant): refused, and
    // nothing of it stays grabbed.
    CHILD_CHECK(other.Grab(code, uint16_t(mods | 16)));
    TmtHotKeyManager mgr;
    CHILD_CHECK(!mgr.AddHotKey(CaptureKey));
    CHILD_CHECK(!mgr.HasHotKey(CaptureKey));
    other.Ungrab(code, uint16_t(mods | 16));
    for (uint16_t lock : LockVariants) {
        CHILD_CHECK(other.Grab(code, uint16_t(mods | lock)));
        other.Ungrab(code, uint16_t(mods | lock));
    }

    // Free: grabbed with every lock variant.
    CHILD_CHECK(mgr.AddHotKey(CaptureKey));
    for (uint16_t lock : LockVariants)
        CHILD_CHECK(!other.Grab(code, uint16_t(mods | lock)));

    // A press with NumLock and CapsLock on still counts; another key does not.
    uint32_t pressed = 0;
    QObject::connect(&mgr, &TmtHotKeyManager::HotKeyPressed, [&pressed](uint32_t aKey) { pressed = aKey; });
    xcb_key_press_event_t ev {};
    ev.response_type = XCB_KEY_PRESS;
    ev.detail = code;
    ev.state = uint16_t(mods | 2 | 16);
    CHILD_CHECK(mgr.nativeEventFilter("xcb_generic_event_t", &ev, nullptr));
    CHILD_CHECK(pressed == CaptureKey);
    pressed = 0;
    ev.state = uint16_t(mods & ~1); // without Shift
    CHILD_CHECK(!mgr.nativeEventFilter("xcb_generic_event_t", &ev, nullptr));
    CHILD_CHECK(pressed == 0);

    // Released: free for others again.
    mgr.RemoveHotKey(CaptureKey);
    CHILD_CHECK(other.Grab(code, mods));
    std::printf("grab child ok\n");
    return 0;
}

int EarlyMain(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--grab-child") == 0)
        return RunGrabChild(argc, argv);
    return -1;
}

} // namespace

class TestHotKeyManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grabsOnX11();
};

void TestHotKeyManager::grabsOnX11()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    // The server picks a free display number itself and writes it once it
    // listens there (-displayfd), so the child talks to this server only,
    // whatever other X servers the machine runs or starts meanwhile.
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
    QVERIFY(server.waitForStarted(10000));
    QByteArray number;
    QDeadlineTimer until(30000);
    while (!number.endsWith('\n') && !until.hasExpired() && server.state() == QProcess::Running) {
        if (server.waitForReadyRead(int(std::max<qint64>(1, until.remainingTime()))))
            number += server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int display = number.trimmed().toInt(&isNumber);
    QVERIFY2(isNumber, QByteArray("Xvfb named no display: \"" + number + "\"").constData());

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(), BrcTest::SelfArguments() << QStringLiteral("--grab-child"));
    const bool finished = child.waitForFinished(60000);
    const QByteArray out = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    QVERIFY2(finished, out.constData());
    QVERIFY2(child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("grab child ok"), out.constData());
}

BRC_TEST_MAIN_EARLY(TestHotKeyManager, EarlyMain)
#include "tst_mtHotKeyManager.moc"
