// The start page on the real shell: it shows while no map is open and comes
// back when the last map closes; recent maps, sample maps and tutorial videos
// open from their rows (a recent map that is gone is reported with its path
// and stays listed); the tutorial rows keep their own video even when an
// earlier video is missing, and the playlist is never written; dropped map
// files open while other files are named in a message; Esc hides the page
// while a map is open.

#include "BrcShellHost.h"

#include "BrcModalWatch.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppLangU.h"
#include "kz/KzLanguageManagerU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/map/mtDrawingDocU.h"
#include "shell/chrome/mtRecentMapsU.h"
#include "shell/mtLanguageU.h"
#include "shell/start/DemoPlayerU.h"
#include "shell/start/WelcomeForm.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ShellTest;

// Each test builds its own TShellHost, drives the page with mouse, key or drop events and command
// triggers, and reads the outcome from the tab count, the map's captions, the recorded messages
// and the recorded links. The map files share one temporary directory for the whole run, so every
// test uses file names of its own. The samples and tutorial folders lie outside that directory;
// the tests that create them first check that they are absent, and remove them through scope
// guards, which also run when a failed check returns early.
class TestWelcomePage : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // A map file aName.vbrk whose central topic reads aRoot.
    QString MapFile(const QString& aName, const QString& aRoot)
    {
        // The inner block ends the update scope before the map is saved, so the storer meets a map
        // whose edit is complete. The map itself is freed on return; the tests work only with the
        // path.
        auto map = std::make_unique<TMindMap>(true, true);
        {
            TmtUpdateScope scope(map.get());
            map->AddRootTopic()->SetShapeText(aRoot);
        }
        const QString path = FDir.filePath(aName + QStringLiteral(".vbrk"));
        TmmXmlStorer().SaveToFile(map.get(), path, 1);
        return path;
    }

    static TfrmWelcome* Page(TShellHost& h)
    {
        // Null when the main window has no panel. Tests that use the result without a check of
        // their own depend on the panel having been created with the shell.
        return h.Main->WelcomePanel() ? h.Main->WelcomePanel()->Page() : nullptr;
    }
    static bool PageShown(TShellHost& h)
    {
        // isVisible() is also false while a parent window is hidden, so this answers whether the
        // page is really on show, not just whether it was asked to be.
        return h.Main->WelcomePanel() && h.Main->WelcomePanel()->isVisible();
    }
    static QStringList Rows(const QListWidget* aList)
    {
        // Texts in row order, so one comparison with a list checks the number of rows, their names
        // and their sequence together.
        QStringList rows;
        for (int i = 0; i < aList->count(); ++i)
            rows << aList->item(i)->text();
        return rows;
    }
    static void ClickRow(QListWidget* aList, int aRow)
    {
        // visualItemRect() is in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget, whose frame would shift it. The row must be scrolled into view,
        // or its centre lies outside the viewport.
        const QRect r = aList->visualItemRect(aList->item(aRow));
        QTest::mouseClick(aList->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        TShellHost::Idle();
    }
    static QString RootText(TShellHost& h) { return Caption(h.Map() ? h.Map()->GetRootTopic() : nullptr); }

    // The balloon hints showing (one click on each takes it away).
    static QStringList TakeHints()
    {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TKzBalloonHint*>(w); b && b->isVisible()) {
                // The text is read before the click, because the click takes the hint away and may
                // end the object's life.
                texts << b->Text();
                QTest::mouseClick(b, Qt::LeftButton);
            }
        // Deferred deletions are not carried out by an ordinary pass over the posted events;
        // naming the event type forces them. A hint that closes through deleteLater() is thus gone
        // before the next call looks over the top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texts;
    }

    // A tutorial folder beside the test program (where the program looks),
    // removed again by the returned guard.
    static QString TutorialFolder() { return TmtAppPaths::GetFlashDemoFolder(); }
    static void WriteFile(const QString& aPath, const QByteArray& aData)
    {
        // WriteOnly empties a file that is already there. A failed QVERIFY leaves only this
        // helper: the test is marked as failed, but its caller goes on. The data is flushed when
        // the QFile goes out of scope.
        QFile f(aPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(aData);
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so they need not ask again
    // whether the directory exists.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // The product name is followed by its Chinese name in full-width brackets
    // when the interface is Chinese (the translation that ships with the
    // program), and by nothing in English.
    void productNameShowsTheChineseNameInChinese()
    {
        // Declared before the host, so it runs after the host is destroyed, also when a check
        // fails halfway. The translation and the language id belong to the whole process; left in
        // Chinese, they would break the English texts that later tests expect.
        const auto english = qScopeGuard([] {
            TKzLanguageManager::Instance().ClearTranslation();
            TmtAppPaths::SetUILanguageId(TmtLanguages::DefaultLangId);
        });
        TShellHost h;
        QVERIFY(PageShown(h));
        // The two labels are looked up once and read again after each switch, so the language
        // change must give the existing labels new text; a page built anew would leave these
        // pointers dangling.
        auto* name = Page(h)->findChild<QLabel*>(QStringLiteral("lblProductName"));
        auto* slogan = Page(h)->findChild<QLabel*>(QStringLiteral("lblSlogan"));
        QVERIFY(name && slogan);
        QVERIFY(name->text().contains(QStringLiteral("Brind<span style=\"color:#99ccff\">lecove</span>")));
        QVERIFY(!name->text().contains(QStringLiteral("（")));
        QVERIFY(slogan->text().contains(QStringLiteral("Map your thoughts, plan your work")));

        h.Shell.Languages()->ScanLanguageFiles(QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang"));
        // Checked apart from the captions, so a translation that was not found is told from one
        // that was loaded but not applied.
        QVERIFY(h.Shell.Languages()->IsLoaded(TmtLanguages::SimplifiedChineseLangId));
        h.Shell.ChooseLanguage(TmtLanguages::SimplifiedChineseLangId);
        TShellHost::Idle();
        QVERIFY2(name->text().contains(QStringLiteral("（布林湾思维导图）")), qPrintable(name->text()));
        QVERIFY(slogan->text().contains(QStringLiteral("整理思路，规划工作")));
        h.Main->resize(1280, 800);
        TShellHost::Idle();
        QVERIFY(Page(h)->grab().save(BrcTest::ShotPath(QStringLiteral("start_page_chinese.png"))));

        // The way back is tested too: the bracketed name has to disappear again, which a suffix
        // that is merely appended on each switch would not do.
        h.Shell.ChooseLanguage(TmtLanguages::DefaultLangId);
        TShellHost::Idle();
        QVERIFY(!name->text().contains(QStringLiteral("（")));
        QVERIFY(slogan->text().contains(QStringLiteral("Map your thoughts, plan your work")));
    }

    void shownWithoutMapsAndAfterTheLastMapCloses()
    {
        TShellHost h;
        QVERIFY(PageShown(h));
        QVERIFY(Page(h)->pcHelp()->currentWidget() == Page(h)->grdSamples());
        // The panel covers the tab area, inset on every side.
        const QRect panel = h.Main->WelcomePanel()->geometry();
        const QSize tabs = h.Main->pcTabs()->size();
        QVERIFY(panel.left() > 0 && panel.top() > 0);
        // QRect::right() is left + width - 1. In a tab area 1000 pixels wide the last column is
        // 999, so the panel has to end at 998 or earlier, which leaves at least one free pixel;
        // the bottom edge is checked the same way.
        QVERIFY(panel.right() < tabs.width() - 1 && panel.bottom() < tabs.height() - 1);
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("start_page.png")));

        h.NewMap();
        QVERIFY(!PageShown(h));
        QVERIFY(AppDocs().CloseActiveViewDocument());
        h.Idle();
        QVERIFY(PageShown(h));
    }

    void viewCommandShowsThePageAndEscHidesItWhileAMapIsOpen()
    {
        TShellHost h;
        h.NewMap();
        QVERIFY(!PageShown(h));
        QVERIFY(h.Act("actViewWelcomePage")->isEnabled());
        h.Act("actViewWelcomePage")->trigger();
        h.Idle();
        QVERIFY(PageShown(h));
        // The key goes to the recent maps list and not to the page itself, so Esc has to work
        // while a child of the page would be handling the keys.
        QTest::keyClick(Page(h)->grdMru(), Qt::Key_Escape);
        h.Idle();
        QVERIFY(!PageShown(h));
        // With no map the page stays.
        QVERIFY(AppDocs().CloseActiveViewDocument());
        h.Idle();
        QTest::keyClick(Page(h)->grdMru(), Qt::Key_Escape);
        h.Idle();
        QVERIFY(PageShown(h));
    }

    void recentMapOpensAndAMissingOneIsReportedAndKept()
    {
        TShellHost h;
        const QString plans = MapFile(QStringLiteral("Plans"), QStringLiteral("Plans root"));
        const QString gone = MapFile(QStringLiteral("Gone"), QStringLiteral("Gone root"));
        h.Main->RecentMaps()->Add(plans);
        // Added last, so it stands in row 0 above Plans. The file is deleted only after it joined
        // the list, which gives an entry whose target has vanished.
        h.Main->RecentMaps()->Add(gone);
        QVERIFY(QFile::remove(gone));
        h.Act("actViewWelcomePage")->trigger();
        h.Idle();
        QListWidget* mru = Page(h)->grdMru();
        QCOMPARE(Rows(mru), QStringList({ QStringLiteral("Gone"), QStringLiteral("Plans") }));
        // The row shows the bare name, so the tool tip is where the full path can be read.
        QCOMPARE(mru->item(0)->toolTip(), gone);

        ClickRow(mru, 0);
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral(
                "File\r\n%1\r\n does not exist, it might has been deleted or moved to another folder!")
                .arg(gone));
        QCOMPARE(Rows(mru), QStringList({ QStringLiteral("Gone"), QStringLiteral("Plans") }));
        QCOMPARE(h.Main->GetTabCount(), 0);

        // Its popup menu takes it off the list (the file stays as it is).
        QMenu* menu = Page(h)->MruPopupMenu(0);
        QAction* remove = menu->findChild<QAction*>(QStringLiteral("miRemoveFromList"));
        QVERIFY(remove);
        // The action is triggered directly and the menu is never popped up, so no menu event loop
        // has to be ended by the test.
        remove->trigger();
        QCOMPARE(Rows(mru), QStringList({ QStringLiteral("Plans") }));
        // The widget's rows and the stored list are compared separately, as a row removed only on
        // screen would return at the next refresh.
        QCOMPARE(h.Main->RecentMaps()->Items(), QStringList({ plans }));

        // Row 0 is now Plans, since the entry above it has just been removed.
        ClickRow(mru, 0);
        QCOMPARE(h.Main->GetTabCount(), 1);
        QCOMPARE(RootText(h), QStringLiteral("Plans root"));
        QVERIFY(!PageShown(h));
    }

    void sampleMapsAreListedAndOpenWithoutJoiningTheRecentList()
    {
        // The sample maps the build wrote beside the program, put where this
        // test program looks for them.
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/Samples");
        const QString here = TmtAppLang::GetSamplesFolder(false);
        // The guard below deletes this folder with all its contents, so the test goes on only if
        // the folder was not there before. It also means that every QFile::copy, which refuses to
        // overwrite, has a free target.
        QVERIFY(!QFileInfo::exists(here));
        QVERIFY(QDir().mkpath(here));
        const auto cleanup = qScopeGuard([here] { QDir(here).removeRecursively(); });
        // entryList() gives bare file names, so both paths are put together again. A missing
        // source folder gives an empty list and no failure here; the comparison of the rows then
        // fails instead. The host is created after the copies, so the samples are on disk before
        // the page exists.
        for (const QString& f : QDir(built).entryList(QDir::Files))
            QVERIFY(QFile::copy(built + QLatin1Char('/') + f, here + QLatin1Char('/') + f));
        TShellHost h;
        QListWidget* samples = Page(h)->grdSamples();
        QCOMPARE(Rows(samples),
            QStringList({ QStringLiteral("Project Plan"), QStringLiteral("Reading Notes"),
                QStringLiteral("Weekly Meeting") }));
        ClickRow(samples, 0);
        QCOMPARE(h.Main->GetTabCount(), 1);
        QCOMPARE(RootText(h), QStringLiteral("Website Relaunch"));
        // In the file's order: left of the central topic the order runs from the bottom up.
        QCOMPARE(Tree(h.Map()->GetRootTopic()),
            QStringLiteral(
                "Website Relaunch(Goals(More visitors from search,Faster pages,A clear way to contact us),"
                "Team(Design: Ana,Content: Ben,Development: Chris),"
                "Phases(5. Launch,4. Test,3. Build,2. Design,1. Research),"
                "Risks(Old links break,Budget,Content late))"));
        QVERIFY(!h.Main->RecentMaps()->Items().contains(here + QStringLiteral("/Project Plan.vbrk")));
    }

    void tutorialRowsPlayTheirOwnVideoAndThePlaylistStays()
    {
        const QString folder = TutorialFolder();
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QDir().mkpath(folder));
        const auto cleanup = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
        // Five entries, of which three may become rows: missing.mp4 is never written, and
        // outside.mp4 is written but lies above the folder. Row numbers and playlist positions
        // therefore differ: row 2 is the fifth entry, export.mp4, while counting straight through
        // the playlist would give topics.mp4.
        const QByteArray playlist = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<playlist>\n"
                                    "<swf src=\"intro.mp4\" name=\"Introduction\"/>\n"
                                    "<swf src=\"missing.mp4\" name=\"Missing one\"/>\n"
                                    "<swf src=\"topics.mp4\" name=\"Adding topics\"/>\n"
                                    "<swf src=\"../outside.mp4\" name=\"Outside\"/>\n"
                                    "<swf src=\"export.mp4\" name=\"Exporting\"/>\n"
                                    "</playlist>\n";
        WriteFile(folder + QStringLiteral("/captivate_playlist_original.xml"), playlist);
        for (const char* v : { "intro.mp4", "topics.mp4", "export.mp4" })
            WriteFile(folder + QLatin1Char('/') + QLatin1String(v), "video");
        // This file really exists, so the absence of its row shows that its place outside the
        // folder matters and not a missing file. The recursive removal of the folder does not
        // reach it, hence a guard of its own.
        WriteFile(QFileInfo(folder).dir().filePath(QStringLiteral("outside.mp4")), "video");
        const auto cleanupOutside = qScopeGuard(
            [folder] { QFile::remove(QFileInfo(folder).dir().filePath(QStringLiteral("outside.mp4"))); });

        // The launcher is declared first and the host last, so on the way out the host goes first,
        // then the guard, and the launcher outlives both.
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        h.Act("actHelpTutorial")->trigger();
        h.Idle();
        QVERIFY(PageShown(h));
        TfrmWelcome* page = Page(h);
        QVERIFY(page->pcHelp()->currentWidget() == page->grdTutorials());
        QCOMPARE(Rows(page->grdTutorials()),
            QStringList({ QStringLiteral("Introduction"), QStringLiteral("Adding topics"),
                QStringLiteral("Exporting") }));
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("start_page_tutorials.png")));
        // The hint points at the videos.
        QCOMPARE(TakeHints(), QStringList({ QStringLiteral("Click any of these tutorial videos.") }));

        ClickRow(page->grdTutorials(), 2);
        // canonicalFilePath() resolves symbolic links and gives an empty string for a file that
        // does not exist, so the expected address has to be worked out while the folder is still
        // in place.
        QCOMPARE(launcher.OpenedUrls.size(), 1);
        QCOMPARE(launcher.OpenedUrls.first(),
            QUrl::fromLocalFile(QFileInfo(folder + QStringLiteral("/export.mp4")).canonicalFilePath()));
        ClickRow(page->grdTutorials(), 1);
        QCOMPARE(launcher.OpenedUrls.last(),
            QUrl::fromLocalFile(QFileInfo(folder + QStringLiteral("/topics.mp4")).canonicalFilePath()));
        QFile pl(folder + QStringLiteral("/captivate_playlist_original.xml"));
        QVERIFY(pl.open(QIODevice::ReadOnly));
        QCOMPARE(pl.readAll(), playlist);
        // The three videos and the playlist make four; any further file, such as a rewritten copy
        // of the playlist, would be counted here.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    void withoutTutorialsOneRowLeadsToTheTutorialTab()
    {
        QVERIFY(!QFileInfo::exists(TutorialFolder()));
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        TfrmWelcome* page = Page(h);
        QCOMPARE(Rows(page->grdTutorials()), QStringList({ QStringLiteral("View online tutorials") }));
        // The tab is brought to the front first, so that the click falls on a row that is on show.
        page->pcHelp()->setCurrentWidget(page->grdTutorials());
        ClickRow(page->grdTutorials(), 0);
        // The row opens no link: the page stays, the tab stays, and the same hint appears as for
        // the Help command.
        QVERIFY(launcher.OpenedUrls.isEmpty());
        QVERIFY(PageShown(h));
        QVERIFY(page->pcHelp()->currentWidget() == page->grdTutorials());
        QCOMPARE(TakeHints(), QStringList({ QStringLiteral("Click any of these tutorial videos.") }));
    }

    void droppedMapsOpenAndOtherFilesAreNamed()
    {
        TShellHost h;
        const QString map = MapFile(QStringLiteral("Dropped"), QStringLiteral("Dropped root"));
        const QString text = FDir.filePath(QStringLiteral("notes.txt"));
        WriteFile(text, "just text");
        TfrmWelcome* page = Page(h);

        QMimeData data;
        // The text file comes first on purpose: refusing it must not keep the map behind it from
        // being opened.
        data.setUrls({ QUrl::fromLocalFile(text), QUrl::fromLocalFile(map) });
        const QPoint at = page->rect().center();
        // Both events are sent by hand and hold only a pointer to the data, which therefore has to
        // live until the drop has been handled. The enter event must be accepted, because in a
        // real drag Qt delivers no drop without that.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &drop);
        // Polled and not compared once, so the map may also open from the event loop after the
        // drop event has returned.
        QTRY_COMPARE(h.Main->GetTabCount(), 1);
        QCOMPARE(RootText(h), QStringLiteral("Dropped root"));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("These files are not maps (*.vbrk), so they were not opened:\r\n%1").arg(text));
        // The dropped map joins the recent list at the top. value(0) gives an empty string for an
        // empty list, so the check fails without an out-of-range access.
        QCOMPARE(h.Main->RecentMaps()->Items().value(0), map);
    }

    // A double click on a recent map: the first click opens it, the second
    // (within the double-click interval, by the events' times) lands where
    // the page was, on the new map's canvas, and does nothing there. A
    // double click on the canvas later adds a floating topic as usual.
    void doubleClickOnARowOpensTheMapUnmodified()
    {
        TShellHost h;
        const QString trip = MapFile(QStringLiteral("Trip"), QStringLiteral("Trip root"));
        h.Main->RecentMaps()->Add(trip);
        h.Act("actViewWelcomePage")->trigger();
        h.Idle();
        QListWidget* mru = Page(h)->grdMru();
        QCOMPARE(Rows(mru).value(0), QStringLiteral("Trip")); // the newest on top
        const QPoint row = mru->visualItemRect(mru->item(0)).center();
        // Delivers one event straight to a widget with a time of the test's choosing. This
        // bypasses Qt's own recognition of double clicks, so the double-click event has to be sent
        // explicitly. On a release no button is held any more, hence NoButton there.
        const auto send = [](QWidget* aTo, QEvent::Type aType, const QPoint& aAt, ulong aTime) {
            QMouseEvent e(aType, aAt, aTo->mapToGlobal(aAt), Qt::LeftButton,
                aType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            e.setTimestamp(aTime);
            QApplication::sendEvent(aTo, &e);
        };
        const ulong t0 = 500000;
        send(mru->viewport(), QEvent::MouseButtonPress, row, t0);
        send(mru->viewport(), QEvent::MouseButtonRelease, row, t0 + 60);
        h.Idle();
        QCOMPARE(h.Main->GetTabCount(), 1);
        QVERIFY(!PageShown(h));
        QWidget* canvas = h.View()->sbClient()->viewport();
        // Half the width across and 20 pixels above the lower edge, a spot meant to lie clear of
        // the single central topic.
        const QPoint empty(canvas->width() / 2, canvas->height() - 20);
        // 500140, which is 140 ms after the first press and 80 ms after its release, so well
        // inside a usual double-click interval of 400 ms. The press and the double-click event
        // stand for one physical press and share this time.
        const ulong t1 = t0 + 140;
        send(canvas, QEvent::MouseButtonPress, empty, t1);
        send(canvas, QEvent::MouseButtonDblClick, empty, t1);
        send(canvas, QEvent::MouseButtonRelease, empty, t1 + 60);
        h.Idle();
        // The tree, the dirty flag and the title are checked one by one: no topic was added,
        // nothing counts as changed, and the title carries no mark of a change.
        QCOMPARE(Tree(h.Map()->GetRootTopic()), QStringLiteral("Trip root"));
        QVERIFY(!h.Map()->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[Trip] - %1").arg(TmtAppPaths::AppTitle()));

        // Later, a double click on the canvas is the canvas's.
        const ulong t2 = t1 + 10000;
        // Ten seconds on, both presses fall on the canvas 120 ms apart, and now the map has to
        // become dirty. This shows that only the click that began on the page is ignored.
        send(canvas, QEvent::MouseButtonPress, empty, t2);
        send(canvas, QEvent::MouseButtonRelease, empty, t2 + 40);
        send(canvas, QEvent::MouseButtonPress, empty, t2 + 120);
        send(canvas, QEvent::MouseButtonDblClick, empty, t2 + 120);
        send(canvas, QEvent::MouseButtonRelease, empty, t2 + 160);
        h.Idle();
        QVERIFY(h.Map()->GetIsDirty());
    }

    // Another interface language renames the headings, the tabs and the
    // panel's caption (the Simplified Chinese translation that ships).
    void languageSwitchRenamesTheHeadings()
    {
        const auto english = qScopeGuard([] {
            TKzLanguageManager::Instance().ClearTranslation();
            TmtAppPaths::SetUILanguageId(TmtLanguages::DefaultLangId);
        });
        TShellHost h;
        QVERIFY(PageShown(h));
        TfrmWelcome* page = Page(h);
        // Looks the widgets up afresh at each call, so the same list can be taken before and after
        // a switch. Tab 0 is the samples and tab 1 the tutorial videos.
        const auto texts = [&] {
            return QStringList { page->findChild<QLabel*>(QStringLiteral("lblRecentMaps"))->text(),
                page->pcHelp()->tabText(0), page->pcHelp()->tabText(1),
                page->findChild<QLabel*>(QStringLiteral("lblNewMap"))->text(),
                h.Main->WelcomePanel()->findChild<QLabel*>(QStringLiteral("lblWelcomeCaption"))->text() };
        };
        QCOMPARE(texts(),
            QStringList(
                { QStringLiteral("Recent Maps"), QStringLiteral("Samples"), QStringLiteral("Tutorial Videos"),
                    QStringLiteral("New Map"), QStringLiteral("Start Page") }));
        h.Shell.Languages()->ScanLanguageFiles(QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang"));
        h.Shell.ChooseLanguage(TmtLanguages::SimplifiedChineseLangId);
        TShellHost::Idle();
        QCOMPARE(texts(),
            QStringList({ QStringLiteral("最近的导图"), QStringLiteral("示例"), QStringLiteral("视频教程"),
                QStringLiteral("新建导图"), QStringLiteral("起始页") }));
        h.Shell.ChooseLanguage(TmtLanguages::DefaultLangId);
        TShellHost::Idle();
        QCOMPARE(texts().first(), QStringLiteral("Recent Maps"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestWelcomePage)
#include "tst_WelcomePage.moc"
