// Saved window layouts that are damaged: the check before restoreState on the
// real window (floating tool bars and panels fit on the screens), and a start of the real shell with each
// damaged desktop.ini of tests/data/layout (the start goes on with the default layout, says so, and keeps the
// file as it was beside it).

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIniFileU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtWindowStateCheckU.h"
#include "shell/globals/GlobalDM.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>

using namespace ShellTest;

namespace {

QByteArray LayoutFileBytes(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The copies of desktop.ini set aside so far.
QStringList KeptCopies()
{
    const QFileInfo ini(TmtAppPaths::GetDesktopIniFile());
    return ini.absoluteDir().entryList({ QStringLiteral("desktop-damaged*.ini") }, QDir::Files, QDir::Name);
}

void RemoveLayoutFiles()
{
    const QFileInfo ini(TmtAppPaths::GetDesktopIniFile());
    QFile::remove(ini.absoluteFilePath());
    for (const QString& kept : KeptCopies())
        QFile::remove(ini.absoluteDir().filePath(kept));
}

// The state the real window saves with its first-start layout.
QByteArray SavedState(TShellHost& h)
{
    RemoveLayoutFiles();
    if (!h.Main->Docks()->SaveLayout(QStringLiteral("Probe")))
        return QByteArray();
    const TmtIniFile ini(TmtAppPaths::GetDesktopIniFile());
    return QByteArray::fromBase64(
        ini.ReadString(QStringLiteral("Probe"), QStringLiteral("MainWindowState"), {}).toLatin1());
}

// Every panel and tool bar of the window is a child of it (none lost) and
// the window still lays itself out.
void CheckWindowWhole(TShellHost& h, int aDocks, int aToolBars)
{
    TShellHost::Idle();
    QCOMPARE(h.Main->findChildren<QDockWidget*>().size(), aDocks);
    QCOMPARE(h.Main->findChildren<QToolBar*>().size(), aToolBars);
    h.Main->resize(h.Main->size() + QSize(1, 1));
    TShellHost::Idle();
}

} // namespace

class TestWindowStateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RemoveLayoutFiles();
        // Saved layouts of this version are loaded at start.
        GetAppSetting().SavedUILayoutVersion = TmmAppSetting::CurrentUILayoutVersion;
    }
    void cleanupTestCase() { RemoveLayoutFiles(); }

    // What the window saves passes, in every arrangement the person can make.
    void savedLayoutsPass()
    {
        TShellHost h;
        QByteArray state = SavedState(h);
        QVERIFY(!state.isEmpty());
        QString why;
        QCOMPARE(
            MtCheckMainWindowState(state, TmtDockAreas::StateVersion, &why), TmtWindowStateVerdict::Sound);
        // Panels floating, tabbed together and a tool bar moved.
        QList<QDockWidget*> docks = h.Main->findChildren<QDockWidget*>();
        QVERIFY(docks.size() >= 3);
        docks[0]->show();
        docks[0]->setFloating(true);
        docks[1]->show();
        docks[2]->show();
        h.Main->tabifyDockWidget(docks[1], docks[2]);
        if (QToolBar* bar = h.Main->findChild<QToolBar*>())
            h.Main->addToolBar(Qt::LeftToolBarArea, bar);
        TShellHost::Idle();
        state = h.Main->saveState(TmtDockAreas::StateVersion);
        QCOMPARE(
            MtCheckMainWindowState(state, TmtDockAreas::StateVersion, &why), TmtWindowStateVerdict::Sound);
        QCOMPARE(MtCheckMainWindowState(
                     h.Main->saveState(TmtDockAreas::StateVersion + 1), TmtDockAreas::StateVersion),
            TmtWindowStateVerdict::OtherVersion);
        RemoveLayoutFiles();
    }

    // A floating tool bar or panel is a window of its own: the layout passes
    // while it fits on the screens and is refused, saying how large it is,
    // when it does not (the window's own pop-up panels are smaller).
    void floatingWindowsFitOnTheScreens_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QSize>("screens");
        QTest::addColumn<QString>("why"); // empty: sound
        QTest::newRow("tool bar on the screens") << "tool bar" << QSize(1000, 600) << QString();
        QTest::newRow("tool bar wider than the screens")
            << "tool bar" << QSize(999, 1000) << "a floating tool bar of 1000 x 600 pixels";
        QTest::newRow("tool bar higher than the screens")
            << "tool bar" << QSize(1600, 599) << "a floating tool bar of 1000 x 600 pixels";
        QTest::newRow("panel on the screens") << "panel" << QSize(1000, 600) << QString();
        QTest::newRow("panel wider than the screens")
            << "panel" << QSize(999, 1000) << "a floating panel of 1000 x 600 pixels";
        QTest::newRow("panel higher than the screens")
            << "panel" << QSize(1600, 599) << "a floating panel of 1000 x 600 pixels";
    }
    void floatingWindowsFitOnTheScreens()
    {
        QFETCH(QString, what);
        QFETCH(QSize, screens);
        QFETCH(QString, why);
        TShellHost h;
        const QRect place(10, 10, 1000, 600);
        if (what == QLatin1String("tool bar")) {
            QToolBar* bar = h.Main->findChild<QToolBar*>(QStringLiteral("ToolbarFormatting"));
            QVERIFY(bar);
            bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            bar->setGeometry(place);
            bar->show();
        } else {
            QDockWidget* dock = h.Main->Docks()->Sidebar(QStringLiteral("pnlFilter"));
            QVERIFY(dock);
            dock->show();
            dock->setFloating(true);
            dock->setGeometry(place);
        }
        TShellHost::Idle();
        const QByteArray state = h.Main->saveState(TmtDockAreas::StateVersion);
        QString seen;
        const TmtWindowStateVerdict verdict
            = MtCheckMainWindowState(state, TmtDockAreas::StateVersion, &seen, screens);
        QCOMPARE(seen, why);
        QCOMPARE(verdict, why.isEmpty() ? TmtWindowStateVerdict::Sound : TmtWindowStateVerdict::Damaged);
    }

    // Layouts written out by hand, byte by byte: the version marker, version
    // 25 and a floating group of panels (0xf9) cut short after a corner at
    // the bottom of 32 bits. The check refuses them and names that corner.
    void extremeCornersRefused_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("why");
        QTest::newRow("13 bytes, cut after the left edge") << QByteArray::fromHex(
            "000000ff 00000019 f9 80000000") << QStringLiteral("a floating group of panels of -2147483648");
        QTest::newRow("17 bytes, cut after the top edge")
            << QByteArray::fromHex("000000ff 00000019 f9 00000000 80000000")
            << QStringLiteral("a floating group of panels of -2147483648");
    }
    void extremeCornersRefused()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, why);
        QString seen;
        QCOMPARE(MtCheckMainWindowState(state, TmtDockAreas::StateVersion, &seen, QSize(1920, 1080)),
            TmtWindowStateVerdict::Damaged);
        QCOMPARE(seen, why);
    }

    // Every truncation and many changed bytes of a real state: the check
    // refuses the variant, or restoreState takes it without harm to the
    // window (a cut that happens to end between two parts is a shorter but
    // sound layout; a changed size is a different layout). The window
    // restores an even sample of the variants the check lets through.
    void damagedVariantsAreHarmless()
    {
        TShellHost h;
        const QByteArray state = SavedState(h);
        QVERIFY(state.size() > 100);
        const int docks = int(h.Main->findChildren<QDockWidget*>().size());
        const int bars = int(h.Main->findChildren<QToolBar*>().size());
        QList<QByteArray> passed;
        int variants = 0;
        const auto check = [&](const QByteArray& aVariant) {
            ++variants;
            if (MtCheckMainWindowState(aVariant, TmtDockAreas::StateVersion)
                != TmtWindowStateVerdict::Damaged)
                passed << aVariant;
        };
        for (qsizetype n = 0; n < state.size(); ++n)
            check(state.left(n));
        for (qsizetype i = 8; i < state.size(); ++i)
            for (const char value : { '\x00', '\x01', '\x07', '\x7f', '\x80', '\xff' }) {
                QByteArray v = state;
                v[i] = value;
                if (v != state)
                    check(v);
            }
        qInfo("%d of %d variants pass the check", int(passed.size()), variants);
        constexpr int Sample = 60;
        for (qsizetype i = 0; i < passed.size(); i += std::max<qsizetype>(1, passed.size() / Sample)) {
            h.Main->restoreState(passed[i], TmtDockAreas::StateVersion);
            CheckWindowWhole(h, docks, bars);
        }
        RemoveLayoutFiles();
    }

    // The real shell starts with each damaged desktop.ini: the default
    // layout, one alert naming the file, the file as it was kept beside it
    // and the damaged layout gone from desktop.ini.
    void startWithDamagedLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        const QDir dir(BrcTest::DataPath(QStringLiteral("layout")));
        for (const QString& name :
            dir.entryList({ QStringLiteral("damaged-*.ini") }, QDir::Files, QDir::Name)) {
            const TmtIniFile ini(dir.filePath(name));
            QTest::newRow(qPrintable(name))
                << dir.filePath(name) << ini.ReadString(QStringLiteral("Test"), QStringLiteral("Why"), {});
        }
    }
    void startWithDamagedLayout()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        RemoveLayoutFiles();
        const QByteArray original = LayoutFileBytes(file);
        // The check refuses it, for the reason the notice gives, before a
        // start could meet it.
        QString refused;
        QCOMPARE(MtCheckMainWindowState(QByteArray::fromBase64(TmtIniFile(file)
                                                                   .ReadString(QStringLiteral("LastLayout"),
                                                                       QStringLiteral("MainWindowState"), {})
                                                                   .toLatin1()),
                     TmtDockAreas::StateVersion, &refused),
            TmtWindowStateVerdict::Damaged);
        QCOMPARE(refused, why);
        const QString ini = TmtAppPaths::GetDesktopIniFile();
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QVERIFY(QFile::copy(file, ini));
        {
            TShellHost h; // shows the window: the start layout is loaded
            TShellHost::Idle();
            QVERIFY(h.Main->isVisible());
            // The default layout: the designed panels on the right.
            QDockWidget* icons = h.Main->Docks()->Sidebar(QStringLiteral("pnlIconGroups"));
            QVERIFY(icons && !icons->isHidden() && !icons->isFloating());
            QCOMPARE(h.Main->dockWidgetArea(icons), Qt::RightDockWidgetArea);
            TKzNotificationWindow* alert = h.Shell.GlobalData()->LastAlert();
            QVERIFY(alert);
            const QString text = alert->MsgLabel()->text();
            QVERIFY2(text.contains(why), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("kept as desktop-damaged.ini")), qPrintable(text));
        }
        QCOMPARE(KeptCopies(), QStringList { QStringLiteral("desktop-damaged.ini") });
        QCOMPARE(
            LayoutFileBytes(QFileInfo(ini).absoluteDir().filePath(QStringLiteral("desktop-damaged.ini"))),
            original);
        // The next start does not meet the damaged layout again.
        const TmtIniFile after(ini);
        if (after.ValueExists(QStringLiteral("LastLayout"), QStringLiteral("MainWindowState")))
            QVERIFY(
                MtCheckMainWindowState(
                    QByteArray::fromBase64(
                        after.ReadString(QStringLiteral("LastLayout"), QStringLiteral("MainWindowState"), {})
                            .toLatin1()),
                    TmtDockAreas::StateVersion)
                != TmtWindowStateVerdict::Damaged);
        RemoveLayoutFiles();
    }
};

BRC_TEST_MAIN_WIDGETS(TestWindowStateCheck)
#include "tst_mtWindowStateCheck.moc"
