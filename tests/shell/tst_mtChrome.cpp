// The main window's chrome on the real window: the menus' own shortcut walk
// (one key in two menus, invisible items, the formatting toolbar as fallback,
// keys held back from the document editor), unique access keys, the zoom box
// and the Zoom menu, recent maps, dock sides, named layouts across a restart,
// full screen and the tray fallback.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "kz/widgets/NotificationWindows.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIniFileU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/chrome/mtRecentMapsU.h"
#include "shell/chrome/mtShortcutDispatchU.h"
#include "shell/options/mtToolbarCustomizeU.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

using namespace ShellTest;

namespace {

// A placeholder sidebar with a visible colour.
QWidget* Placeholder(const QString& aText)
{
    // The label is returned without a parent, so it belongs to whoever docks it.
    auto* label = new QLabel(aText);
    label->setAlignment(Qt::AlignCenter);
    // A child widget does not paint its own Window colour by default; without this the palette set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(220, 235, 250));
    label->setPalette(pal);
    return label;
}

// An action that counts its runs and logs its name.
QAction* Counter(QObject* aParent, const QString& aName, const QKeySequence& aKey, QStringList* aLog)
{
    // The action belongs to aParent, which is also the context of the connection. aLog is kept as
    // a bare pointer, so the action must not run once that list is gone.
    auto* a = new QAction(aName, aParent);
    a->setObjectName(aName);
    a->setShortcut(aKey);
    QObject::connect(a, &QAction::triggered, aParent, [aLog, aName] { *aLog << aName; });
    return a;
}

// Every access key (the letter after a single "&") of aMenu's visible items.
void CheckAccessKeys(QMenu* aMenu, QStringList& aClashes)
{
    // The table is made anew at each call, so a letter used in a menu and again in its submenu is
    // no clash; two items of one menu are. Clashes are appended to aClashes, which lets one list
    // collect the results of many menus.
    QHash<QChar, QString> seen;
    for (QAction* a : aMenu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString text = a->text();
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            // A doubled "&" is a literal ampersand. Both characters are stepped over, or the
            // second one would be taken for the mark of an access key: in "Q&&A &Now" the pair at
            // 1 and 2 is skipped and the key found is "n".
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // Lower case on both sides, as Alt+F does not tell "&File" from "&find".
            const QChar key = text[i + 1].toLower();
            if (seen.contains(key))
                aClashes << QStringLiteral("%1: \"%2\" and \"%3\"").arg(aMenu->objectName(), seen[key], text);
            // The later text replaces the earlier one, so a third item with the same letter is
            // reported against the second.
            seen.insert(key, text);
            break;
        }
        // Reached for visible items alone: the submenu of a hidden item is not walked.
        if (a->menu())
            CheckAccessKeys(a->menu(), aClashes);
    }
}

// The folder is made on the way, since saving an image does not create missing folders.
QString ArtifactPath(const QString& aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

} // namespace

// Tests that need a window build their own TShellHost and drop it at the end. What outlives a test
// is FDir, the application settings and the desktop ini file, so a test that depends on one of
// these sets or clears it first.
class TestChrome : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // A path in the temporary folder, which goes with its files when the test object is destroyed.
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. Layouts and recent maps left by an earlier
    // run are removed before a window can read them, and the home map is looked for in the
    // temporary folder.
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk"));
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
        QFile::remove(TmtAppPaths::GetMruListFileName());
    }
    // Runs once after the last test, when the windows, all local to their tests, are gone.
    void cleanupTestCase()
    {
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
        QFile::remove(TmtAppPaths::GetMruListFileName());
        TKzHintModule::FreeInst();
    }

    // ---- shortcut walk -------------------------------------------------------------

    // Each menu runs its first item with the key, when that item is visible
    // and enabled; the walk goes on through every menu, so a key two menus
    // share runs both, in menu order. The formatting toolbar only when no
    // menu item ran. (Commands of the table answer their keys even when
    // hidden, see ctrlWClosesTheActiveMap; a plain action that is hidden is
    // also disabled.)
    void eachMenuRunsItsFirstMatch()
    {
        TShellHost h;
        QStringList log;
        // The key has to be free in the built-in menus: an item already there with the same key
        // would stand before edit1 and be the Edit menu's first match.
        const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_F9);
        QMenu* edit = h.Main->Menus()->Menu(QStringLiteral("menuEdit"));
        QMenu* topic = h.Main->Menus()->Menu(QStringLiteral("menuTopic"));
        QVERIFY(edit && topic);
        QAction* hidden = Counter(h.Main, QStringLiteral("hiddenEdit"), key, &log);
        hidden->setVisible(false);
        // Put before the menu's first item, so that the walk meets it ahead of edit1 and edit2.
        edit->insertAction(edit->actions().first(), hidden);
        QAction* edit1 = Counter(h.Main, QStringLiteral("edit1"), key, &log);
        edit->addAction(edit1);
        // edit2 keeps the key and stays enabled throughout, yet no expected log names it: a menu
        // is done once its first match is found, whether or not that match could run.
        edit->addAction(Counter(h.Main, QStringLiteral("edit2"), key, &log));
        // The Topic menu's match lies one level down, so the walk has to enter submenus to find
        // it.
        QMenu* sub = topic->addMenu(QStringLiteral("Sub"));
        QAction* topicSub = Counter(h.Main, QStringLiteral("topicSub"), key, &log);
        sub->addAction(topicSub);
        h.Main->Menus()->ToolbarFormatting()->addAction(
            Counter(h.Main, QStringLiteral("formatBar"), key, &log));

        // The Edit menu's first match cannot run: the Edit menu runs nothing
        // (not the items after it), the Topic menu its item.
        h.Key(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, QStringList { QStringLiteral("topicSub") });

        // edit1 first in the Edit menu: it runs, not edit2; then the Topic
        // menu's item.
        log.clear();
        // Without its key the hidden item no longer matches, and edit1 becomes the first match.
        hidden->setShortcut(QKeySequence());
        h.Key(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, (QStringList { QStringLiteral("edit1"), QStringLiteral("topicSub") }));

        log.clear();
        // A disabled first match holds back its menu just as the hidden one did: edit2 does not
        // step in.
        edit1->setEnabled(false);
        h.Key(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, QStringList { QStringLiteral("topicSub") });

        log.clear();
        // Now neither menu has a first match that can run, which is the one case here that lets
        // the toolbar's action have the key.
        topicSub->setEnabled(false);
        h.Key(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, QStringList { QStringLiteral("formatBar") });
    }

    void ctrlYIsBoundInTwoMenus()
    {
        // The lookup is asked menu by menu instead of pressing the key, so neither command runs
        // and no map has to be open.
        TShellHost h;
        // Both items of Ctrl+Y are in the menus, in this order.
        QAction* redo = h.Act("actEditRedo");
        QAction* doc = h.Act("actDocEditor");
        QCOMPARE(TmtShortcutWalk::FindItem(h.Main->Menus()->Menu(QStringLiteral("menuEdit"))->menuAction(),
                     QKeySequence(Qt::CTRL | Qt::Key_Y)),
            redo);
        QCOMPARE(TmtShortcutWalk::FindItem(h.Main->Menus()->Menu(QStringLiteral("menuTopic"))->menuAction(),
                     QKeySequence(Qt::CTRL | Qt::Key_Y)),
            doc);
    }

    // A control in the document editor's place keeps the keys it takes
    // itself (a line edit's Ctrl+Z and Delete); a key it leaves unused goes
    // on to the menus, as from the map.
    void documentEditorKeepsItsOwnKeys()
    {
        TShellHost h;
        // The map's container holds the panel looked up below, so a map must be open first.
        QVERIFY(h.NewMap());
        QStringList log;
        const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_F8);
        h.Main->Menus()
            ->Menu(QStringLiteral("menuEdit"))
            ->addAction(Counter(h.Main, QStringLiteral("e"), key, &log));
        h.Main->Menus()
            ->Menu(QStringLiteral("menuEdit"))
            ->addAction(Counter(h.Main, QStringLiteral("undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &log));
        // A control in the container's document-editor place has the focus.
        QWidget* pnlDoc = h.Cntr()->findChild<QWidget*>(QStringLiteral("pnlDoc"));
        QVERIFY(pnlDoc);
        // A widget inside a hidden parent cannot take the focus, so the panel is shown before the
        // line edit asks for it.
        pnlDoc->show();
        auto* editor = new QLineEdit(pnlDoc);
        editor->show();
        editor->setFocus();
        TShellHost::Idle();
        QVERIFY(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral("ab"));
        h.Key(Qt::Key_Z, Qt::ControlModifier); // the line edit's own undo, not the menu's
        // How much one undo takes back is up to QLineEdit, so the check asks just that the text
        // has changed.
        QVERIFY(editor->text() != QStringLiteral("ab"));
        QVERIFY(log.isEmpty());
        h.Key(Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, QStringList { QStringLiteral("e") });
        // The menu command ran without taking the focus from the editor.
        QVERIFY(editor->hasFocus());
        // From the map too.
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log, (QStringList { QStringLiteral("e"), QStringLiteral("e") }));
    }

    void editorInTheTabAreaKeepsItsEditingKeys()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        QVERIFY(map);
        const int topics = map->GetGlyphList()->Count();
        // The delete command must be able to run, or the unchanged topic count below would prove
        // nothing about where the key went.
        QVERIFY(h.Act("actEditDeleteSelected")->isEnabled());
        // An editor inside the map's tab (as the caption editor is) uses Delete itself.
        auto* editor = new QLineEdit(QStringLiteral("abc"), h.Cntr());
        editor->show();
        editor->setFocus();
        // Delete removes the character after the cursor. A new line edit has its cursor behind the
        // text, where the key would find nothing to remove; from position 0 "abc" becomes "bc".
        editor->setCursorPosition(0);
        TShellHost::Idle();
        h.Key(Qt::Key_Delete);
        QCOMPARE(editor->text(), QStringLiteral("bc"));
        QCOMPARE(map->GetGlyphList()->Count(), topics);
        delete editor;
    }

    void accessKeysAreUniquePerMenu()
    {
        TShellHost h;
        QStringList clashes;
        for (QAction* top : h.Main->menuBar()->actions())
            if (top->menu())
                CheckAccessKeys(top->menu(), clashes);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        // The top level as well.
        auto* bar = new QMenu;
        // A throwaway menu holding the menu bar's actions lets the same check run over the
        // top-level titles. addActions does not take ownership, so the actions survive its
        // deletion. The menu has no object name, so a clash at this level is printed with nothing
        // before the colon.
        bar->addActions(h.Main->menuBar()->actions());
        clashes.clear();
        CheckAccessKeys(bar, clashes);
        // Deleted before the check, because QVERIFY2 returns from the function when it fails.
        delete bar;
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // ---- zoom ----------------------------------------------------------------------

    void zoomBoxText_data()
    {
        // Accepted text comes back as a whole number with one percent sign, from 10% to 500%, both
        // ends included. A row with a default QString as its second column expects the text to be
        // refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("valid");
        QTest::newRow("250") << QStringLiteral("250") << QStringLiteral("250%");
        QTest::newRow("75%") << QStringLiteral("75%") << QStringLiteral("75%");
        QTest::newRow("lowest") << QStringLiteral("10") << QStringLiteral("10%");
        QTest::newRow("highest") << QStringLiteral("500%") << QStringLiteral("500%");
        QTest::newRow("too small") << QStringLiteral("5") << QString();
        QTest::newRow("too large") << QStringLiteral("600") << QString();
        QTest::newRow("letter") << QStringLiteral("2a0") << QString();
        QTest::newRow("percent only") << QStringLiteral("%") << QString();
        // Dropping both percent signs would leave 50, which is in range; the row makes sure that a
        // sign in the middle is refused.
        QTest::newRow("two percents") << QStringLiteral("5%0%") << QString();
        QTest::newRow("decimal") << QStringLiteral("75.5") << QString();
    }

    void zoomBoxText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, valid);
        // QString treats null and empty as equal, so a refusal may return either.
        QCOMPARE(TmtMainMenus::ValidZoomText(typed), valid);
    }

    void zoomBoxAndMenuSetTheZoom()
    {
        TShellHost h;
        QVERIFY(h.NewMap());
        TmtMainMenus* menus = h.Main->Menus();
        QAction* z300 = h.Act("miZoom300");
        QVERIFY(z300);
        QVERIFY(menus->ZoomMenu()->actions().contains(z300));
        z300->trigger();
        // The rate is the percentage divided by 100: 300% is 3.0, and the 250 typed below is 2.5.
        QCOMPARE(h.View()->GetZoomRate(), 3.0f);
        QCOMPARE(menus->ZoomMenu()->title(), QStringLiteral("300%"));

        // Typed into the box: valid text applies, refused text changes nothing.
        QVERIFY(menus->ApplyZoomText(QStringLiteral("250")));
        QCOMPARE(h.View()->GetZoomRate(), 2.5f);
        QVERIFY(!menus->ApplyZoomText(QStringLiteral("600")));
        // Still the rate set by the accepted text: 600 is above the highest value and must not be
        // cut down to 500 either.
        QCOMPARE(h.View()->GetZoomRate(), 2.5f);
    }

    void exportMenuWritesAPicture()
    {
        TShellHost h;
        QMenu* exportMenu = h.Main->Menus()->Menu(QStringLiteral("menuExport"));
        QAction* png = h.Act("miExportPng");
        QVERIFY(exportMenu->actions().contains(png));
        QVERIFY(h.NewMapWith(QStringLiteral("Picture"), { QStringLiteral("Leaf") }));
        const QString file = Path(QStringLiteral("picture"));
        // The answer is queued before the trigger, as the export asks for its file name while
        // trigger() is still running. The name has no suffix; the export adds ".png", which is why
        // the picture is read back under the longer name.
        h.Ui.FileAnswers << file;
        TModalAnswerer modals; // the finish dialog
        png->trigger();
        // A QImage is null both when the file is missing and when it cannot be decoded, so one
        // check covers the two.
        QImage written(file + QStringLiteral(".png"));
        QVERIFY(!written.isNull());
        QVERIFY(written.width() > 20);
    }

    // ---- recent maps -------------------------------------------------------------------

    void recentMapsKeepTwentyNewestFirst()
    {
        const QString ini = Path(QStringLiteral("mru1.ini"));
        TmtRecentMaps mru(ini);
        QMenu menu;
        mru.SetMenus({ &menu });
        // With 22 maps added and room for 20, map1 and map2 fall off the end: map22 is first and
        // map3 last. None of these files exists on disk; adding a path does not depend on it.
        for (int i = 1; i <= 22; ++i)
            mru.Add(Path(QStringLiteral("map%1.vbrk").arg(i)));
        QCOMPARE(mru.Items().size(), 20);
        QCOMPARE(mru.Items().first(), Path(QStringLiteral("map22.vbrk")));
        QCOMPARE(mru.Items().last(), Path(QStringLiteral("map3.vbrk")));
        // The same file by another spelling moves to the top once.
        mru.Add(FDir.path() + QStringLiteral("/sub/../map10.vbrk"));
        // The folder "sub" does not exist, so the path has to be tidied as text:
        // "sub/../map10.vbrk" becomes "map10.vbrk". That map was in the list already, so it moves
        // and the count stays 20.
        QCOMPARE(mru.Items().size(), 20);
        QCOMPARE(mru.Items().first(), Path(QStringLiteral("map10.vbrk")));
        QCOMPARE(mru.Items().count(Path(QStringLiteral("map10.vbrk"))), 1);
        QCOMPARE(menu.actions().size(), 20);
        QCOMPARE(menu.actions().first()->data().toString(), Path(QStringLiteral("map10.vbrk")));

        // Numbering in the file starts at MRU1 with the newest map; reading it back with a second
        // object must give the same order.
        QVERIFY(mru.SaveMruList());
        const TmtIniFile file(ini);
        QCOMPARE(file.ReadString(QStringLiteral("MRUList"), QStringLiteral("MRU1"), QString()),
            Path(QStringLiteral("map10.vbrk")));
        TmtRecentMaps again(ini);
        again.LoadMruList(true);
        QCOMPARE(again.Items(), mru.Items());
    }

    // Two running instances each open a map and close later: the recent list
    // holds both maps, the one closed last on top.
    void twoInstancesKeepEachOthersRecentMaps()
    {
        const QString ini = Path(QStringLiteral("mru-shared.ini"));
        {
            TmtRecentMaps earlier(ini);
            earlier.Add(Path(QStringLiteral("old2.vbrk")));
            earlier.Add(Path(QStringLiteral("old1.vbrk")));
            QVERIFY(earlier.SaveMruList());
        }
        TmtRecentMaps first(ini);
        TmtRecentMaps second(ini);
        // Both lists are read before either is saved, so each instance holds old1, old2 and knows
        // nothing of what the other opens.
        first.LoadMruList(true);
        second.LoadMruList(true);
        first.Add(Path(QStringLiteral("a.vbrk")));
        second.Add(Path(QStringLiteral("b.vbrk")));
        second.Add(Path(QStringLiteral("old2.vbrk"))); // opened again: to the top
        QVERIFY(first.SaveMruList());
        // The second save has to merge, not overwrite. Its own list is old2, b, old1, while the
        // file by now holds a, old1, old2. The maps this instance opened come first (old2, b),
        // then the one new in the file (a), then old1, which neither opened.
        QVERIFY(second.SaveMruList());
        TmtRecentMaps back(ini);
        back.LoadMruList(true);
        QCOMPARE(back.Items(),
            (QStringList { Path(QStringLiteral("old2.vbrk")), Path(QStringLiteral("b.vbrk")),
                Path(QStringLiteral("a.vbrk")), Path(QStringLiteral("old1.vbrk")) }));
    }

    void missingRecentMapIsReportedAndRemoved()
    {
        TShellHost h;
        TmtRecentMaps mru(Path(QStringLiteral("mru2.ini")));
        const QString gone = Path(QStringLiteral("gone.vbrk"));
        mru.Add(gone);
        // Queued before the call, which reports the missing file and waits for the answer.
        h.Ui.MessageAnswers << mrOk;
        QVERIFY(!mru.SimulateUserOpenAFile(gone, true));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(gone));
        // The entry goes together with the report, and no tab was opened for the map.
        QVERIFY(mru.Items().isEmpty());
        QCOMPARE(h.Main->GetTabCount(), 0);
    }

    // ---- docks and layouts ----------------------------------------------------------------

    void hidingASideRemembersItsWidth()
    {
        TShellHost h;
        TmtDockAreas* docks = h.Main->Docks();
        QDockWidget* left = h.Main->AddSidebar(QStringLiteral("pnlTest"), QStringLiteral("Test"),
            Placeholder(QStringLiteral("left")), Qt::LeftDockWidgetArea);
        TShellHost::Idle();
        h.Main->resizeDocks({ left }, { 260 }, Qt::Horizontal);
        TShellHost::Idle();
        // The layout may not grant exactly the 260 asked for, so the width really reached is what
        // later checks compare with.
        const int width = left->width();
        QVERIFY(width > 200);
        QVERIFY(h.Main->ToggleDockedSidebars(true));
        TShellHost::Idle();
        QVERIFY(left->isHidden());
        // The width is stored while the side is hidden; the second toggle uses it to bring the
        // sidebar back, give or take 2 pixels.
        QCOMPARE(docks->RestorePos(true), width);
        QVERIFY(h.Main->ToggleDockedSidebars(true));
        TShellHost::Idle();
        QVERIFY(!left->isHidden());
        QVERIFY(qAbs(left->width() - width) <= 2);
        // With the right side's sidebars closed, nothing is docked there: an
        // alert, nothing else.
        for (QDockWidget* d : h.Main->findChildren<QDockWidget*>())
            if (h.Main->dockWidgetArea(d) == Qt::RightDockWidgetArea)
                d->close();
        TShellHost::Idle();
        QVERIFY(!h.Main->ToggleDockedSidebars(false));
        QVERIFY(TNotificationWindowHelper::HasInst());
        QCOMPARE(TNotificationWindowHelper::Inst().WindowStack().Windows().size(), 1);
    }

    void namedLayoutComesBackAfterRestart()
    {
        const QString ini = TmtAppPaths::GetDesktopIniFile();
        // LayoutNames is compared with an exact list below, so no older layout may be left in the
        // file.
        QFile::remove(ini);
        int savedWidth = 0;
        {
            // This scope ends the first window before the second is built, as a restart would.
            TShellHost h;
            QDockWidget* left = h.Main->AddSidebar(QStringLiteral("pnlA"), QStringLiteral("A"),
                Placeholder(QStringLiteral("A")), Qt::LeftDockWidgetArea);
            QDockWidget* right = h.Main->AddSidebar(QStringLiteral("pnlB"), QStringLiteral("B"),
                Placeholder(QStringLiteral("B")), Qt::RightDockWidgetArea);
            TShellHost::Idle();
            h.Main->resizeDocks({ left }, { 300 }, Qt::Horizontal);
            h.Main->pcTabs()->setTabPosition(QTabWidget::South);
            TShellHost::Idle();
            savedWidth = left->width();
            QVERIFY(h.Main->Docks()->SaveLayout(QStringLiteral("Writing")));
            QVERIFY(h.Main->Docks()->SaveLayout(TmtDockAreas::LastLayoutName));
            // The layout saved under LastLayoutName is kept in the same file but is not offered
            // among the named ones.
            QCOMPARE(h.Main->Docks()->LayoutNames(), QStringList { QStringLiteral("Writing") });
            QMenu* desktop = h.Main->Menus()->DesktopMenu();
            QCOMPARE(desktop->actions().first()->data().toString(), QStringLiteral("Writing"));

            // Changed, then chosen again.
            right->hide();
            h.Main->resizeDocks({ left }, { 120 }, Qt::Horizontal);
            h.Main->pcTabs()->setTabPosition(QTabWidget::North);
            TShellHost::Idle();
            // Choosing the name applies the layout at once, undoing the three changes made just
            // above.
            h.Main->SetCurrentDesktopName(QStringLiteral("Writing"));
            TShellHost::Idle();
            QVERIFY(!right->isHidden());
            QCOMPARE(h.Main->pcTabs()->tabPosition(), QTabWidget::South);
            QVERIFY(qAbs(left->width() - savedWidth) <= 2);
        }
        // A new window (a restart) with the same sidebars.
        TShellHost h;
        QDockWidget* left = h.Main->AddSidebar(QStringLiteral("pnlA"), QStringLiteral("A"),
            Placeholder(QStringLiteral("A")), Qt::LeftDockWidgetArea);
        // Added on the left this time, though the layout was saved with it on the right: loading
        // has to move it, not just leave it where it is.
        QDockWidget* right = h.Main->AddSidebar(QStringLiteral("pnlB"), QStringLiteral("B"),
            Placeholder(QStringLiteral("B")), Qt::LeftDockWidgetArea);
        TShellHost::Idle();
        QVERIFY(h.Main->Docks()->LoadLayout(QStringLiteral("Writing")));
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(right), Qt::RightDockWidgetArea);
        QCOMPARE(h.Main->pcTabs()->tabPosition(), QTabWidget::South);
        QVERIFY(qAbs(left->width() - savedWidth) <= 2);
        QVERIFY(h.Main->Docks()->DeleteLayout(QStringLiteral("Writing")));
        QVERIFY(h.Main->Docks()->LayoutNames().isEmpty());
    }

    void damagedLayoutIsIgnored()
    {
        const QString ini = TmtAppPaths::GetDesktopIniFile();
        {
            TmtIniFile file(ini);
            file.WriteString(
                QStringLiteral("Broken"), QStringLiteral("MainWindowState"), QStringLiteral("AAAAbroken=="));
            // A tab position is stored beside the damaged window state. The tabs must still be at
            // the top afterwards, which shows that a layout is refused as a whole and not applied
            // in part.
            file.WriteString(QStringLiteral("Broken"), QStringLiteral("TabPos"), QStringLiteral("1"));
            // Checked, because with nothing written the test would merely repeat the case of the
            // missing layout.
            QVERIFY(file.TryUpdateFile());
        }
        TShellHost h;
        QDockWidget* left = h.Main->AddSidebar(QStringLiteral("pnlA"), QStringLiteral("A"),
            Placeholder(QStringLiteral("A")), Qt::LeftDockWidgetArea);
        TShellHost::Idle();
        QVERIFY(!h.Main->Docks()->LoadLayout(QStringLiteral("Broken")));
        QVERIFY(!h.Main->Docks()->LoadLayout(QStringLiteral("Missing")));
        QVERIFY(!left->isHidden());
        QCOMPARE(h.Main->pcTabs()->tabPosition(), QTabWidget::North);
        for (QToolBar* bar : h.Main->Menus()->Toolbars())
            QVERIFY(!bar->isHidden());
        QFile::remove(ini);
    }

    // ---- full screen and tray -----------------------------------------------------------

    void fullScreenAndBackKeepsTheGeometry()
    {
        // Cleared here as well, since a test that fails returns before its own clean-up at the
        // end.
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
        // The hint is shown three times in all. Starting from 2, the first switch to full screen
        // brings the count to 3, and the later one must leave it there.
        GetAppSetting().FullScreenHotKeyHintShowCount = 2;
        TShellHost h;
        h.Main->AddSidebar(QStringLiteral("pnlA"), QStringLiteral("A"), Placeholder(QStringLiteral("A")),
            Qt::LeftDockWidgetArea);
        TShellHost::Idle();
        const QRect before = h.Main->geometry();
        h.Main->SetFullScreen(true);
        TShellHost::Idle();
        QVERIFY(h.Main->FullScreen());
        QVERIFY(h.Main->isFullScreen());
        for (QToolBar* bar : h.Main->Menus()->Toolbars())
            QVERIFY(bar->isHidden());
        QVERIFY(h.Main->Docks()->SideCollapsed(true));
        QCOMPARE(GetAppSetting().FullScreenHotKeyHintShowCount, 3);
        h.Main->SetFullScreen(true); // again: nothing changes
        h.Main->SetFullScreen(false);
        TShellHost::Idle();
        QVERIFY(!h.Main->isFullScreen());
        // Just the size is compared; where the window stands on the screen is not checked.
        QCOMPARE(h.Main->geometry().size(), before.size());
        for (QToolBar* bar : h.Main->Menus()->Toolbars())
            QVERIFY(!bar->isHidden());
        QVERIFY(!h.Main->Docks()->SideCollapsed(true));
        // The hint showed its third and last time.
        h.Main->SetFullScreen(true);
        h.Main->SetFullScreen(false);
        QCOMPARE(GetAppSetting().FullScreenHotKeyHintShowCount, 3);
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
    }

    void trayFallsBackToMinimising()
    {
        TShellHost h;
        // With a tray present the window would go there and the fallback would not be reached.
        if (h.Main->Docks()->TrayAvailable())
            QSKIP("this desktop has a tray");
        h.Main->MinimizeToTray();
        TShellHost::Idle();
        QVERIFY(!h.Main->Docks()->InTray());
        QVERIFY(h.Main->isMinimized() || h.Main->windowState().testFlag(Qt::WindowMinimized));
        h.Main->RestoreMainForm();
        TShellHost::Idle();
        QVERIFY(!h.Main->isMinimized());
        QCOMPARE(TmtDockAreas::TrayMessageMs, 5000);
    }

    void customiserHidesAndShowsToolbarItems()
    {
        TShellHost h;
        QToolBar* bar = h.Main->Menus()->ToolbarStandard();
        QAction* save = h.Act("actFileSave");
        const int place = int(bar->actions().indexOf(save));
        // Above 0 means the action is in the toolbar and not its first item, so putting it back at
        // the front later would be noticed.
        QVERIFY(place > 0);
        TfrmCustomizeToolbars dlg(h.Main->Menus()->Toolbars(), h.Main);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTreeWidgetItem* standard = dlg.tvItems()->topLevelItem(0);
        QTreeWidgetItem* saveItem = nullptr;
        for (int i = 0; i < standard->childCount(); ++i)
            if (standard->child(i)->text(0) == QStringLiteral("Save"))
                saveItem = standard->child(i);
        QVERIFY(saveItem);
        // The check box acts on the live toolbar at once, with no button to confirm. The action
        // itself stays, so the File menu still offers it.
        saveItem->setCheckState(0, Qt::Unchecked);
        QVERIFY(!bar->actions().contains(save));
        QVERIFY(h.Main->Menus()->Menu(QStringLiteral("menuFile"))->actions().contains(save));
        saveItem->setCheckState(0, Qt::Checked);
        // Checked again, the action returns to its old position instead of being appended.
        QCOMPARE(int(bar->actions().indexOf(save)), place);
        // The top-level row stands for the whole toolbar: unchecking it hides the bar.
        standard->setCheckState(0, Qt::Unchecked);
        QVERIFY(bar->isHidden());
        dlg.grab().save(ArtifactPath(QStringLiteral("customize_toolbars.png")));
        standard->setCheckState(0, Qt::Checked);
    }

    // ---- a look at the window ---------------------------------------------------------------

    void screenshotWithMenusAndDockedPanel()
    {
        TShellHost h;
        h.Main->resize(1100, 700);
        h.Main->AddSidebar(QStringLiteral("pnlNotes"), QStringLiteral("Notes"),
            Placeholder(QStringLiteral("Docked sidebar area")), Qt::RightDockWidgetArea);
        QVERIFY(h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("One"), QStringLiteral("Two") }));
        TShellHost::Idle();
        QVERIFY(h.Main->Menus()->ToolbarFormatting()->isVisible());
        // The picture is there to be looked at; the test checks that it could be written, not what
        // it shows.
        QVERIFY(h.Main->grab().save(ArtifactPath(QStringLiteral("main_window_chrome.png"))));
    }
};

// TestChrome has Q_OBJECT and is defined in a .cpp file, so its moc file must be included after
// the class, as below.
BRC_TEST_MAIN_WIDGETS(TestChrome)
#include "tst_mtChrome.moc"
