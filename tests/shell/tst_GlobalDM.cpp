// The global data module: alerts, hot keys without an X11 display, the
// recent lists, the spelling entry point and the icon colours.

#include "BrcTest.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "model/settings/AppSettingU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "shell/globals/mtMruListU.h"
#include "view/base/mtCursorsU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

// Exercises the shell's global data module and the helpers beside it: hot keys, recent lists,
// cursors and day names. Tests that need the module build their own TdmGlobal on the stack, so
// LastAlert starts out null in them. FUi stands in as the UI service around each test and records
// messages, which cleanup empties again. Settings, notification windows and date formats are
// shared beyond a single test, so whoever changes them has to put them back. The functions ending
// in _data supply rows to the test of the same name.
class TestGlobalDM : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetUiService(&FUi); }
    void cleanup()
    {
        // The service is a pointer to a member of this object, so it is taken out of use before
        // the recorded messages are dropped.
        SetUiService(nullptr);
        FUi.Messages.clear();
        TNotificationWindowHelper::Inst().CloseAllWindows(false);
    }
    void alertHeadersAndDurations_data();
    void alertHeadersAndDurations();
    void zeroHotKeyRegistersNothing();
    void hotKeyRefusedWithoutX11();
    void hotKeyTexts_data();
    void hotKeyTexts();
    void recentListsKeepTwentyNewestFirst();
    void missingDictionarySaysSo();
    void cursorsAreDistinct();
    void iconColours_data();
    void iconColours();
    void shortDayNamesFollowLocale_data();
    void shortDayNamesFollowLocale();

private:
    TmtScriptedUiService FUi;
};

// An empty header asks the module to supply its own by kind of alert, while a given one is shown
// as it stands.
void TestGlobalDM::alertHeadersAndDurations_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shownHeader");
    QTest::newRow("info, default header") << false << QString() << 2 << QStringLiteral("Information");
    QTest::newRow("error, default header") << true << QString() << 4 << QStringLiteral("Error");
    QTest::newRow("own header") << false << QStringLiteral("Saved") << 3 << QStringLiteral("Saved");
}

void TestGlobalDM::alertHeadersAndDurations()
{
    QFETCH(bool, error);
    QFETCH(QString, header);
    QFETCH(int, seconds);
    QFETCH(QString, shownHeader);
    TdmGlobal dm;
    if (error)
        dm.ShowErr(QStringLiteral("Message"), header, seconds);
    else
        dm.ShowInfo(QStringLiteral("Message"), header, seconds);
    // QVERIFY leaves the test when no alert came up, so the pointer is not dereferenced below.
    TKzNotificationWindow* w = dm.LastAlert();
    QVERIFY(w);
    // Header and message share one label, split by a line break: the second row reads "Error",
    // then "Message".
    QCOMPARE(w->MsgLabel()->text(), shownHeader + QStringLiteral("\nMessage"));
    // Callers give seconds and the window keeps milliseconds, so 4 becomes 4000.
    QCOMPARE(w->CloseTimeout(), seconds * 1000);
    QCOMPARE(w->MsgLabel()->palette().color(QPalette::Window),
        TKzNotificationWindow::ColorOf(error ? ntError : ntInfo));
}

// Zero means no key is set: the answer is false as for a refused key, but without an alert.
void TestGlobalDM::zeroHotKeyRegistersNothing()
{
    TdmGlobal dm;
    QVERIFY(!dm.RegisterTrayIconHotKey(0));
    QVERIFY(!dm.RegisterInboxNoteCaptureHotKey(0));
    QCOMPARE(dm.LastAlert(), nullptr);
}

void TestGlobalDM::hotKeyRefusedWithoutX11()
{
    // The offscreen platform has no X11 display: every grab is refused.
    QVERIFY(!TmtHotKeyManager::IsAvailable());
    TdmGlobal dm;
    // The texts expected below are those of the default keys, so this test relies on the settings
    // still holding their defaults.
    const uint32_t capture = GetAppSetting().InboxNoteCaptureHotKey;
    QVERIFY(!dm.RegisterInboxNoteCaptureHotKey(capture));
    QVERIFY(dm.LastAlert());
    QVERIFY(dm.LastAlert()->MsgLabel()->text().contains(
        QStringLiteral("Failed registering hot key Ctrl+Alt+Shift+I for note capturing")));
    QCOMPARE(dm.LastAlert()->CloseTimeout(), 4000);
    // This second refusal raises its own alert, and LastAlert then gives the tray text instead of
    // the capture one.
    QVERIFY(!dm.RegisterTrayIconHotKey(GetAppSetting().TrayIconHotKey));
    QVERIFY(
        dm.LastAlert()->MsgLabel()->text().contains(QStringLiteral("Failed registering hot key Win+F12")));
    QVERIFY(dm.TrayIconHint().isEmpty());
}

void TestGlobalDM::hotKeyTexts_data()
{
    QTest::addColumn<uint>("hotKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<uint>("mask");
    QTest::newRow("tray default") << 65659u << QStringLiteral("Win+F12") << 0xFFC9u << 64u;
    // The keysym of a letter is its lower-case form, although the virtual key is the capital. The
    // casts matter because a row's values must have exactly the column's type.
    QTest::newRow("capture default") << 57417u << QStringLiteral("Ctrl+Alt+Shift+I") << uint('i')
                                     << (1u | 4u | 8u);
    QTest::newRow("Ctrl+5") << (0x4000u | '5') << QStringLiteral("Ctrl+5") << uint('5') << 4u;
}

void TestGlobalDM::hotKeyTexts()
{
    QFETCH(uint, hotKey);
    QFETCH(QString, text);
    QFETCH(uint, keysym);
    QFETCH(uint, mask);
    QCOMPARE(TmtHotKeyManager::HotKeyToText(hotKey), text);
    // Masking strips the modifiers: 0x4035 for Ctrl+5 leaves 0x35, the character 5.
    QCOMPARE(TmtHotKeyManager::VirtualKeyToKeysym(int(hotKey & 0xFF)), keysym);
    QCOMPARE(uint(TmtHotKeyManager::ModifierMask(hotKey)), mask);
}

void TestGlobalDM::recentListsKeepTwentyNewestFirst()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MruAttach.ini"));
    TmtMruList list;
    // Five more than the list holds: f1 to f5 drop out, leaving f25 down to f6.
    for (int i = 1; i <= 25; ++i)
        list.Add(QStringLiteral("/tmp/f%1.txt").arg(i));
    // f10 is still in the list, so adding it again must move it to the front without a second
    // entry or a lost neighbour.
    list.Add(QStringLiteral("/tmp/f10.txt"));
    QCOMPARE(list.Items().size(), 20);
    QCOMPARE(list.Items().first(), QStringLiteral("/tmp/f10.txt"));
    QCOMPARE(list.Items().count(QStringLiteral("/tmp/f10.txt")), 1);
    QVERIFY(list.SaveToFile(file));
    TmtMruList read;
    read.LoadFromFile(file);
    // The comparison covers order as well as content, so the file has to keep newest first.
    QCOMPARE(read.Items(), list.Items());
}

void TestGlobalDM::missingDictionarySaysSo()
{
    // The settings object is shared, so the old name is kept and written back at the end.
    const QString saved = GetAppSetting().HunSpellCheckDict;
    GetAppSetting().HunSpellCheckDict = QStringLiteral("zz_MISSING");
    TdmGlobal dm;
    // en_US stands in for a missing dictionary, as at start-up.
    QCOMPARE(dm.SpellChecker().DictName(), QStringLiteral("en_US"));
    QCOMPARE(dm.CheckSpellCount(nullptr, true), 0);
    QCOMPARE(FUi.Messages.size(), 1);
    QVERIFY(FUi.Messages.first().Text.startsWith(QStringLiteral("Selected dictionary (")));
    GetAppSetting().HunSpellCheckDict = saved;
}

void TestGlobalDM::cursorsAreDistinct()
{
    // Load comes before Get, which is then asked for each cursor by id.
    TmtCursors::Load();
    QCOMPARE(TmtCursors::Get(crPan).shape(), Qt::ClosedHandCursor);
    for (int id : { crDragAdd, crInsertRelation, crDragLinePoint, crInsertFloatTopic, crInsertFloatText }) {
        const QCursor c = TmtCursors::Get(id);
        // BitmapCursor is the shape Qt reports for a cursor made from a picture; crPan above uses
        // a system shape instead.
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        QVERIFY(!c.pixmap().isNull());
    }
    // An id with no cursor of its own yields the plain arrow.
    QCOMPARE(TmtCursors::Get(99).shape(), Qt::ArrowCursor);
}

// Each colour has equal red, green and blue parts, so the byte order of TColor does not affect the
// comparison.
void TestGlobalDM::iconColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<uint>("normal");
    QTest::addColumn<uint>("grey");
    QTest::newRow("dark") << true << 0xFFFFFFu << 0xC0C0C0u;
    QTest::newRow("light") << false << 0x000000u << 0x808080u;
}

void TestGlobalDM::iconColours()
{
    QFETCH(bool, dark);
    QFETCH(uint, normal);
    QFETCH(uint, grey);
    TColor n = 0;
    TColor g = 0;
    TdmGlobal::GetIconColors(dark, n, g);
    QCOMPARE(uint(n), normal);
    QCOMPARE(uint(g), grey);
}

// An empty short name marks a language whose names are left alone; the test fills in the system's
// name for it.
void TestGlobalDM::shortDayNamesFollowLocale_data()
{
    QTest::addColumn<int>("langId");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("shortName");
    // 13 December 2026 is a Sunday, 19 December a Saturday.
    QTest::newRow("Taiwan, Sunday") << 1028 << 13 << QStringLiteral("日");
    QTest::newRow("Taiwan, Wednesday") << 1028 << 16 << QStringLiteral("三");
    QTest::newRow("Hong Kong, Saturday") << 3076 << 19 << QStringLiteral("六");
    QTest::newRow("mainland, Sunday") << 2052 << 13 << QString();
    QTest::newRow("US English, Saturday") << 1033 << 19 << QString();
}

void TestGlobalDM::shortDayNamesFollowLocale()
{
    QFETCH(int, langId);
    QFETCH(int, day);
    QFETCH(QString, shortName);
    const QLocale sys = QLocale::system();
    // 16 gives 3, Wednesday, and 19 gives 6, Saturday. 13 would give 0, which Qt does not use for
    // a day, hence the special case.
    const int qtDay = day == 13 ? 7 : day - 13; // Qt counts Monday 1 ... Sunday 7
    // Other locales keep the names the system gives.
    if (shortName.isEmpty())
        shortName = sys.dayName(qtDay, QLocale::ShortFormat);
    // This changes the format settings that KzThreadFormatSettings returns, so it must run before
    // the dates are formatted.
    TdmGlobal::ApplyLocaleDayNames(langId);
    const TDateTime date = EncodeDate(2026, 12, day);
    QCOMPARE(FormatDateTime(QStringLiteral("ddd"), date, KzThreadFormatSettings()), shortName);
    // The long names stay the locale's.
    QCOMPARE(FormatDateTime(QStringLiteral("dddd"), date, KzThreadFormatSettings()),
        sys.dayName(qtDay, QLocale::LongFormat));
    // 1033 keeps the system's names, as the last row shows, so applying it undoes a Chinese row
    // for whatever runs next.
    TdmGlobal::ApplyLocaleDayNames(1033);
}

BRC_TEST_MAIN_WIDGETS(TestGlobalDM)
#include "tst_GlobalDM.moc"
