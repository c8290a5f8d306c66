// The icon groups sidebar, the icon drop-down list and the icon group editors
// on the real shell: the sidebar docked in the main window (shown with
// Ctrl+Shift+I), a map file written once by the test and opened like a
// person opens it, keys and clicks on the real widgets.
//
// The map "Plan" has the sub-topics Alpha and Beta (red flag), Gamma (green
// flag) and Delta (no icon); its miscellaneous group holds only Flag, Star,
// Stop and Best.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "controller/mtAppIconsU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "kz/widgets/NotificationWindows.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "panels/icongroups/IconDropdownListForm.h"
#include "panels/icongroups/IconGroupsEditorForm.h"
#include "panels/icongroups/IconGroupsSidebarForm.h"
#include "view/base/AppSkinsU.h"

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <memory>

using ShellTest::Caption;
using ShellTest::TShellHost;

namespace {

// Gives the full path of a screenshot in an "artifacts" folder beside the test program. The folder
// is made first because QPixmap::save() does not create missing folders: it would return false and
// fail the QVERIFY around it.
QString IgpShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

// Gives the text of the latest notice, or an empty string when there has been none, so a
// contains() check on it then fails as an ordinary test failure instead of following a null
// pointer.
QString IgpLastAlert(const TShellHost& h)
{
    const TKzNotificationWindow* alert = h.Shell.GlobalData()->LastAlert();
    return alert ? alert->MsgLabel()->text() : QString();
}

// Looks through the direct children of the root topic and returns the first one with exactly this
// caption, or null. Topics further down the tree are not searched.
TmmTopic* IgpTopic(TMindMap* aMap, const QString& aCaption)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (Caption(t) == aCaption)
            return t;
    return nullptr;
}

// An empty result means that the topic exists but has no flag. A missing topic gives the marker
// "<no topic>" instead, so that a misspelt caption cannot pass a check that expects no flag, as
// the ones for Delta do.
QString IgpFlagOf(TMindMap* aMap, const QString& aCaption)
{
    const TmmTopic* t = IgpTopic(aMap, aCaption);
    if (!t)
        return QStringLiteral("<no topic>");
    return t->GetIcons() ? t->GetIcons()->FindIconNameByIconGroupType(igtFlag) : QString();
}

// Replaces the map's selection with the named topics. The inner braces end the update scope before
// Idle() is called, so that a test reads the sidebar after the whole selection change and not
// halfway through it.
void IgpSelect(TShellHost& h, const QStringList& aCaptions)
{
    TMindMap* map = h.Map();
    {
        TmtUpdateScope scope(map);
        bool first = true;
        for (const QString& c : aCaptions) {
            TmmTopic* t = IgpTopic(map, c);
            // The first topic replaces the old selection and the later ones join it: for Alpha and
            // Beta, Alpha goes through SelectSingleGlyph and Beta through SelectOneMoreGlyph.
            if (first)
                map->SelectSingleGlyph(t);
            else
                map->SelectOneMoreGlyph(t);
            first = false;
        }
    }
    TShellHost::Idle();
}

// The tests read this count before and after an action and compare the difference, so steps
// already on the map do not matter. The cast gives both sides of QCOMPARE the same type.
int IgpUndoSteps(TMindMap* aMap) { return int(aMap->GetExecutedCommands()->Count()); }

// Answers the next modal dialog (the group editors) with aAnswer once it is
// up; the dialog is found as the active modal widget.
template <class F> void IgpWhenModal(F aAnswer)
{
    // Set this up before the call that opens the dialog: a modal dialog keeps that call from
    // returning until it is closed, so an answer arranged afterwards would come too late.
    BrcTest::WhenFoundWithin<TfrmIconGroupsEditor>(
        250, 20,
        [] {
            // Stays null while no visible editor exists. The visibility check passes over an
            // editor window that exists but is hidden.
            TfrmIconGroupsEditor* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TfrmIconGroupsEditor*>(w); d && d->isVisible())
                    dlg = d;
            return dlg;
        },
        [aAnswer](TfrmIconGroupsEditor* dlg) {
            // A dialog that a failed check left open does not hold the test up.
            QPointer<TfrmIconGroupsEditor> guard(dlg);
            // Armed before the answer runs, because a failed check in the answer leaves it early,
            // before its click on OK or Cancel. The QPointer turns null when the dialog is
            // destroyed, so a timer that fires after a normal close does nothing to a deleted
            // dialog.
            QTimer::singleShot(5000, [guard] {
                if (guard)
                    guard->CancelClicked();
            });
            aAnswer(dlg);
        });
}

} // namespace

// Each test makes its own TShellHost and loads the map file anew through Open(), so unsaved
// changes of one test do not reach the next. The drop-down list is the exception: one instance is
// kept until cleanupTestCase(), so a test should leave it closed.
class TestIconGroupPanels : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // The one path that initTestCase() saves to and Open() loads from. The file goes away with
    // FDir when the test object is destroyed.
    QString Fixture() const { return FDir.filePath(QStringLiteral("icons.vbrk")); }

    // Opens the fixture and shows the sidebar with Ctrl+Shift+I.
    TfrmIconGroupsSidebar* Open(TShellHost& h)
    {
        // A null result stands for two failures: the map did not load, or the shortcut did not
        // bring up the sidebar. The tests check the result with QVERIFY before they use the
        // sidebar.
        if (!AppDocs().LoadDocFromFile(Fixture(), false, false))
            return nullptr;
        TShellHost::Idle();
        if (h.Canvas())
            h.Canvas()->setFocus();
        // Alpha stays selected on return, so a test that selects nothing else starts with the flag
        // "Red" in the sidebar and with empty boxes for the kinds Alpha has no icon of.
        IgpSelect(h, { QStringLiteral("Alpha") });
        h.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        TfrmIconGroupsSidebar* bar = TfrmIconGroupsSidebar::GetInst();
        return bar->isVisible() ? bar : nullptr;
    }

    // Can be null when the list has not been made yet, which is why several tests check the
    // pointer before asking whether it is visible.
    TfrmIconDropdownList* List() const { return TfrmIconDropdownList::Existing(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the shell host is built, so that the shell finds a home map path in the
        // temporary folder from its start and not whatever path the settings held.
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        // The fixture: written once through the program, like a saved map.
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"),
            { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                QStringLiteral("Delta") });
        QVERIFY(map);
        TmmIconGroup* misc = map->GetIconGroups()->FindByGroupType(igtMisc1);
        QVERIFY(misc);
        // The group's own icons make way for four known names. Their order matters:
        // resetThenCancelIsOneUndoStep() reads the first four names back in this order.
        misc->Icons().Clear();
        const char* names[] = { "Flag", "Star", "Stop", "Best" };
        for (int i = 0; i < 4; ++i)
            misc->Icons().Add(new TmmIconItem(i, 0xF0513 + i, 0x2050C0, QString::fromLatin1(names[i])));
        // The flags "Red Flag" and "Green Flag" are called "Red" and "Green" in this map.
        TmmIconGroup* flags = map->GetIconGroups()->FindByGroupType(igtFlag);
        // The renaming has to come before the SetIconForTopic calls below, which ask for the flags
        // by their new names. It also gives the reset test customised flags to rename, and it
        // needs a new map's flag group to contain "Red Flag" and "Green Flag".
        flags->Icons().FindByIconName(QStringLiteral("Red Flag"), true)->SetIconName(QStringLiteral("Red"));
        flags->Icons()
            .FindByIconName(QStringLiteral("Green Flag"), true)
            ->SetIconName(QStringLiteral("Green"));
        TmtApp& app = TmtApp::Instance();
        QVERIFY(app.Icons().SetIconForTopic(
            IgpTopic(map, QStringLiteral("Alpha")), igtFlag, QStringLiteral("Red")));
        QVERIFY(app.Icons().SetIconForTopic(
            IgpTopic(map, QStringLiteral("Beta")), igtFlag, QStringLiteral("Red")));
        QVERIFY(app.Icons().SetIconForTopic(
            IgpTopic(map, QStringLiteral("Gamma")), igtFlag, QStringLiteral("Green")));
        // Saved last, so that the file holds the trimmed group, the renamed flags and the topics'
        // icons. If this or an earlier check fails, Qt Test does not run the test functions, which
        // could not load the file anyway.
        QVERIFY(app.Docs().SaveToFile(map, Fixture(), false));
    }

    // The list is shared by the tests and belongs to no single shell host, so it is freed once,
    // after the last test.
    void cleanupTestCase() { TfrmIconDropdownList::FreeInstance(); }

    // A box shows a name when the selected topics share that icon. Alpha and Beta are both "Red",
    // so the box says "Red"; Alpha and Gamma are "Red" and "Green", so it is empty; Alpha and
    // Delta are "Red" and nothing, so it is empty too.
    void sidebarShowsTheSharedIconOfTheSelection()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        QVERIFY(h.Main->Docks()->Sidebar(QStringLiteral("pnlIconGroups"))->isVisible());
        QCOMPARE(bar->IconGroupFrames().size(), 9);
        TfraIconGroup* flag = bar->FrameOf(igtFlag);
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Red"));
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Flag"));
        QCOMPARE(bar->FrameOf(igtStar)->edtIcon()->text(), QString());

        IgpSelect(h, { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Red"));
        IgpSelect(h, { QStringLiteral("Alpha"), QStringLiteral("Gamma") });
        QCOMPARE(flag->edtIcon()->text(), QString());
        IgpSelect(h, { QStringLiteral("Alpha"), QStringLiteral("Delta") });
        QCOMPARE(flag->edtIcon()->text(), QString());
        IgpSelect(h, { QStringLiteral("Gamma") });
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Green"));
        // Nothing selected: every box empties, the captions stay.
        {
            TmtUpdateScope scope(h.Map());
            h.Map()->ClearSelection();
        }
        // The update scope has to be closed by now; the frame pointer taken earlier stays in use,
        // so the same frame is seen to follow each change.
        TShellHost::Idle();
        QCOMPARE(flag->edtIcon()->text(), QString());
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Flag"));

        // Selects Alpha again so that the two pictures show a filled flag box and not the empty
        // sidebar.
        IgpSelect(h, { QStringLiteral("Alpha") });
        QVERIFY(bar->grab().save(IgpShot(QStringLiteral("icon_groups_sidebar.png"))));
        QVERIFY(h.Main->grab().save(IgpShot(QStringLiteral("icon_groups_sidebar_docked.png"))));
    }

    // View > User Interface Theme > Dark, then Light: the drop-down boxes
    // are drawn light again at once (no restart).
    void iconBoxesFollowTheTheme()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        // The skin belongs to the whole application, not to this shell host. The guard sets it
        // back to light even when a failed check leaves the function early; otherwise the later
        // tests would run in the dark theme.
        const auto restore = qScopeGuard([] { TAppSkinManager::Inst().SetSkin(LightSkinName()); });
        TmtIconBox* box = bar->FrameOf(igtStar)->edtIcon();
        // The lightness of the box's commonest colour inside its border (its background).
        const auto inside = [box] {
            // Measures what the box really paints, not what its palette claims: grab() renders the
            // widget and the colours are counted pixel by pixel, leaving out a margin of 4 pixels
            // on each side for the border.
            const QImage image = box->grab().toImage();
            QHash<QRgb, int> counts;
            for (int y = 4; y < image.height() - 4; ++y)
                for (int x = 4; x < image.width() - 4; ++x)
                    ++counts[image.pixel(x, y)];
            // Starting from 0 works because value() gives 0 for a colour that was not counted, so
            // the first real colour takes over. With 900 white pixels and 60 dark ones from the
            // text, white wins in whichever order the hash lists them.
            QRgb common = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(common))
                    common = it.key();
            return QColor(common).lightness();
        };
        // Lightness runs from 0 to 255. The wide gap between the limits 200 and 80 lets the exact
        // skin colours change without breaking the test, and the message prints the measured
        // value.
        QVERIFY2(inside() > 200, qPrintable(QString::number(inside())));
        TAppSkinManager::Inst().SetSkin(DarkSkinName());
        TShellHost::Idle();
        QVERIFY2(inside() < 80, qPrintable(QString::number(inside())));
        TAppSkinManager::Inst().SetSkin(LightSkinName());
        TShellHost::Idle();
        QVERIFY2(inside() > 200, qPrintable(QString::number(inside())));
        QVERIFY(bar->grab().save(IgpShot(QStringLiteral("icon_groups_light_after_dark.png"))));
    }

    void cyclingWrapsFromLastToFirstAsOneStepEach()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        // Despite its name, this variable holds the task frame in this test, not the miscellaneous
        // one.
        TfraIconGroup* misc = bar->FrameOf(igtTask);
        IgpSelect(h, { QStringLiteral("Alpha"), QStringLiteral("Delta") });
        const int before = IgpUndoSteps(h.Map());
        // Neither topic has a task icon at first, so the first click gives "To Do". The third
        // reaches "Done", and the fourth has to wrap round to "To Do" and not run out or empty the
        // box.
        const QStringList expected = { QStringLiteral("To Do"), QStringLiteral("Doing"),
            QStringLiteral("Done"), QStringLiteral("To Do") };
        for (const QString& name : expected) {
            misc->edtIcon()->LeftButton()->trigger();
            TShellHost::Idle();
            QCOMPARE(misc->edtIcon()->text(), name);
            // Both topics are read as well as the box, because the icon has to be set on the whole
            // selection and not just on its first topic.
            for (const char* c : { "Alpha", "Delta" }) {
                const TmmTopic* t = IgpTopic(h.Map(), QString::fromLatin1(c));
                QCOMPARE(t->GetIcons()->FindIconNameByIconGroupType(igtTask), name);
            }
        }
        // Each click changes two topics but counts as one step: starting from 0 steps, four clicks
        // give 4 and not 8.
        QCOMPARE(IgpUndoSteps(h.Map()), before + 4);
        // Backspace in the box removes the kind's icon from both topics.
        misc->edtIcon()->setFocus();
        QTest::keyClick(misc->edtIcon(), Qt::Key_Backspace);
        TShellHost::Idle();
        QCOMPARE(misc->edtIcon()->text(), QString());
        // An empty box alone would not prove the removal, since a box also empties when the topics
        // differ. Therefore the topic's own icon is read too.
        QCOMPARE(IgpTopic(h.Map(), QStringLiteral("Alpha"))->GetIcons()->FindIconNameByIconGroupType(igtTask),
            QString());
    }

    void withoutSelectionTheFrameSaysSo()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        {
            TmtUpdateScope scope(h.Map());
            h.Map()->ClearSelection();
        }
        TShellHost::Idle();
        const int before = IgpUndoSteps(h.Map());
        // The same button that cycles the icons in the test above. With a map open but nothing
        // selected it has to answer with a notice and leave the count of undo steps as it was.
        bar->FrameOf(igtStar)->edtIcon()->LeftButton()->trigger();
        TShellHost::Idle();
        QVERIFY2(IgpLastAlert(h).contains(QStringLiteral("Please select one or more topics first")),
            qPrintable(IgpLastAlert(h)));
        QCOMPARE(IgpUndoSteps(h.Map()), before);
    }

    // Each key typed into the box of a group without icons says that it
    // takes none: in one notice, whose time starts anew, not a window per
    // key (a long line typed there stacked hundreds of them and held the
    // program's window for a minute).
    void typingIntoAGroupWithoutIconsShowsOneNotice()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        {
            TmtUpdateScope scope(h.Map());
            // The icons are removed directly on the group and not through a command, so the change
            // has to be announced with AddChangedType() for the sidebar to learn of it when the
            // scope ends.
            h.Map()->GetIconGroups()->FindByGroupType(igtPin)->Icons().Clear();
            h.Map()->AddChangedType(ustMindMapIconGroupPropsChanged, false);
        }
        TShellHost::Idle();
        QLineEdit* box = bar->FrameOf(igtPin)->edtIcon();
        box->setFocus();
        // The text has 20 characters and is repeated 20 times, which makes 400 key presses, all of
        // which have to end in the single window counted below.
        QTest::keyClicks(box, QStringLiteral("www.example.invalid ").repeated(20));
        TShellHost::Idle();
        QCOMPARE(TNotificationWindowHelper::Inst().WindowStack().Windows().size(), 1);
        QVERIFY2(IgpLastAlert(h).contains(QStringLiteral("Please open a mind map first")),
            qPrintable(IgpLastAlert(h)));
        // The list may not exist at all when this test runs alone, and that is as good as a closed
        // list: typing into the box of an empty group must not drop it down.
        QVERIFY(List() == nullptr || !List()->IsDroppedDown());
    }

    void typingFiltersTheDropDown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("visible");
        // The match ignores case and may lie anywhere in the name: "ST" finds Star and Stop at the
        // start and Best at the end, but not Flag. Text of spaces alone counts as no filter, so
        // all four names stay. The expected names stand in list order, because QCOMPARE compares
        // the order too.
        QTest::newRow("ST") << QStringLiteral(
            "ST") << QStringList { QStringLiteral("Star"), QStringLiteral("Stop"), QStringLiteral("Best") };
        QTest::newRow("lowercase fl") << QStringLiteral("fl") << QStringList { QStringLiteral("Flag") };
        QTest::newRow("spaces only") << QStringLiteral("   ")
                                     << QStringList { QStringLiteral("Flag"), QStringLiteral("Star"),
                                            QStringLiteral("Stop"), QStringLiteral("Best") };
        QTest::newRow("no match") << QStringLiteral("zz") << QStringList {};
    }

    void typingFiltersTheDropDown()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, visible);
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        // A group of four icons, listed for the miscellaneous frame.
        TmmIconGroup four(igtMisc1, QStringLiteral("Misc"));
        // The group is a local object apart from the map's own groups, so the names to filter do
        // not depend on what the opened map holds.
        const char* names[] = { "Flag", "Star", "Stop", "Best" };
        for (int i = 0; i < 4; ++i)
            four.Icons().Add(new TmmIconItem(i, 0xF0513 + i, 0x2050C0, QString::fromLatin1(names[i])));
        // Prepares the images before the group's image list is handed to the drop-down list below.
        four.EnsureImageListItemsAreCreated(22, false, true);
        TfraIconGroup* misc = bar->FrameOf(igtMisc1);
        TfrmIconDropdownList::GetInst()->DropDowIconListView(
            misc, &four, &four.SmallImageList(), misc->edtIcon(), QString(), -1, -1, true, true, 0, false);
        TShellHost::Idle();
        QVERIFY(List() && List()->isVisible());
        QTest::keyClicks(List()->edtSearch(), typed);
        TShellHost::Idle();
        QCOMPARE(List()->VisibleIconNames(), visible);
        // The label has to show exactly when no name is left. This is asked while the list is
        // open, because isVisible() is false for each child of a hidden window.
        QCOMPARE(List()->lblNoMatches()->isVisible(), visible.isEmpty());
        // One picture is enough; the other data rows would overwrite the same file.
        if (QTest::currentDataTag() == QByteArray("ST"))
            QVERIFY(List()->grab().save(IgpShot(QStringLiteral("icon_dropdown_list.png"))));
        // Closes the list while the local group it shows still exists. The list itself lives on
        // after this function, the group does not.
        QTest::keyClick(List()->edtSearch(), Qt::Key_Escape);
        TShellHost::Idle();
        QVERIFY(!List()->isVisible());
    }

    void choosingFromTheListSetsTheIconOnTheSelection()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        // Gamma is green and Delta has no flag, so the two share none and the box starts empty.
        IgpSelect(h, { QStringLiteral("Gamma"), QStringLiteral("Delta") });
        TfraIconGroup* flag = bar->FrameOf(igtFlag);
        flag->edtIcon()->setFocus();
        QTest::keyClick(flag->edtIcon(), Qt::Key_Down);
        TShellHost::Idle();
        QVERIFY(List() && List()->isVisible());
        // No shared flag: no remove buttons.
        QVERIFY(!List()->pnlRemoveIcon()->isVisible());
        QTest::keyClicks(List()->edtSearch(), QStringLiteral("red"));
        TShellHost::Idle();
        QTest::keyClick(List()->edtSearch(), Qt::Key_Down); // to the list, the top row selected
        TShellHost::Idle();
        QVERIFY(List()->treeList()->hasFocus());
        // Counted after the list was opened and filtered but before Return, so the difference
        // below belongs to the choice alone.
        const int before = IgpUndoSteps(h.Map());
        QTest::keyClick(List()->treeList(), Qt::Key_Return);
        TShellHost::Idle();
        QVERIFY(!List()->isVisible());
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QStringLiteral("Red"));
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Delta")), QStringLiteral("Red"));
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Red"));
        // Two topics got the flag, one of them in place of its green one, yet a single Undo has to
        // be enough for both.
        QCOMPARE(IgpUndoSteps(h.Map()), before + 1);
        // The search box is emptied after a choice.
        QCOMPARE(List()->edtSearch()->text(), QString());

        // Reopened on a frame that shows an icon: remove buttons, "&Remove" empties it.
        QTest::mouseDClick(flag->edtIcon(), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(List()->isVisible());
        QVERIFY(List()->pnlRemoveIcon()->isVisible());
        List()->lblRemoveIcon()->click();
        TShellHost::Idle();
        // Gamma ends without a flag and does not get its green one back: the button removes the
        // icon that is there now and is not an undo of the choice before.
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QString());
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Delta")), QString());
        QCOMPARE(flag->edtIcon()->text(), QString());
    }

    // An icon picked in the panel is one undoable step: Edit > Undo chosen
    // from the menu takes it back (Gamma's green flag again) while the panel
    // still has the keys, and Edit > Redo puts it on again; the panel keeps
    // the keys.
    void pickedIconIsTakenBackByEditUndo()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        IgpSelect(h, { QStringLiteral("Gamma") });
        TfraIconGroup* flag = bar->FrameOf(igtFlag);
        flag->edtIcon()->setFocus();
        QTest::keyClick(flag->edtIcon(), Qt::Key_Down);
        TShellHost::Idle();
        QVERIFY(List() && List()->isVisible());
        QTest::keyClicks(List()->edtSearch(), QStringLiteral("red"));
        TShellHost::Idle();
        QTest::keyClick(List()->edtSearch(), Qt::Key_Down);
        TShellHost::Idle();
        QTest::keyClick(List()->treeList(), Qt::Key_Return);
        TShellHost::Idle();
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QStringLiteral("Red"));
        // The focus may come back to the box some time after the list has closed, so this check is
        // repeated until it holds or times out.
        QTRY_VERIFY(flag->edtIcon()->hasFocus());
        QMenu* edit = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
        QVERIFY(edit);
        // Chooses a menu item without opening the menu, so that the keyboard focus stays in the
        // panel. The aboutToShow signal is sent by hand, as Qt sends it when a menu opens, before
        // the item's enabled state is checked. A failed check leaves just this lambda; the test
        // function goes on but is reported as failed.
        const auto choose = [&](const char* aName) {
            QAction* item = h.Act(aName);
            QVERIFY(edit->actions().contains(item));
            Q_EMIT edit->aboutToShow();
            TShellHost::Idle();
            QVERIFY(item->isEnabled());
            item->trigger();
            TShellHost::Idle();
        };
        choose("actEditUndo");
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QStringLiteral("Green"));
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Green"));
        choose("actEditRedo");
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QStringLiteral("Red"));
        choose("actEditUndo");
        QCOMPARE(IgpFlagOf(h.Map(), QStringLiteral("Gamma")), QStringLiteral("Green"));
        // The last of three menu choices must still leave the keys with the box, not move them to
        // the canvas whose topic changed.
        QVERIFY(flag->edtIcon()->hasFocus());
    }

    void enterWithoutSelectionClosesWithoutChange()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        TfraIconGroup* star = bar->FrameOf(igtStar);
        QTest::mouseClick(star->edtIcon(), Qt::RightButton);
        TShellHost::Idle();
        QVERIFY(List() && List()->isVisible());
        const int before = IgpUndoSteps(h.Map());
        List()->treeList()->setFocus();
        // QItemSelectionModel::clear() drops the current row as well as the selection, so Return
        // finds no row to take. With clearSelection() a current row would remain.
        List()->treeList()->selectionModel()->clear();
        QTest::keyClick(List()->treeList(), Qt::Key_Return);
        TShellHost::Idle();
        QVERIFY(!List()->isVisible());
        QCOMPARE(IgpUndoSteps(h.Map()), before);
        QCOMPARE(star->edtIcon()->text(), QString());
    }

    void upOnTheFirstRowReturnsToTheSearchBox()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        // Opens the list by a direct call, as the keys and clicks that open it have tests of their
        // own. The search box has the focus first, Down moves it to row 0 of the list, and Up from
        // row 0 moves it back.
        bar->FrameOf(igtMisc1)->OpenDropDown();
        TShellHost::Idle();
        QVERIFY(List()->edtSearch()->hasFocus());
        QTest::keyClick(List()->edtSearch(), Qt::Key_Down);
        TShellHost::Idle();
        QCOMPARE(List()->treeList()->currentIndex().row(), 0);
        QTest::keyClick(List()->treeList(), Qt::Key_Up);
        TShellHost::Idle();
        QVERIFY(List()->edtSearch()->hasFocus());
        // The list is shared between the tests, so it is closed here and not left open for the
        // next one.
        QTest::keyClick(List()->edtSearch(), Qt::Key_Escape);
        TShellHost::Idle();
    }

    void anEmptyGroupListsNothing()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        TmmIconGroup empty(igtPin, QStringLiteral("Pin"));
        TfraIconGroup* pin = bar->FrameOf(igtPin);
        // Hands over a group with no icons at all. The list must still drop down, name the count 0
        // in its search box and show the no-matches label although nothing was typed.
        TfrmIconDropdownList::GetInst()->DropDowIconListView(
            pin, &empty, &empty.SmallImageList(), pin->edtIcon(), QString(), -1, -1, true, true, 0, false);
        TShellHost::Idle();
        QCOMPARE(List()->edtSearch()->placeholderText(), QStringLiteral("Search 0 icons..."));
        QVERIFY(List()->lblNoMatches()->isVisible());
        // The list must be closed before the local group goes out of scope at the end of this
        // function.
        List()->CloseDropDown(false);
        TShellHost::Idle();
    }

    // The drop-down list outlives the maps whose groups it lists: after the
    // map it last showed has closed, it drops down for the next map's group
    // (under AddressSanitizer a hold on the closed map's group shows here).
    void listDropsDownAgainAfterItsMapClosed()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        bar->FrameOf(igtMisc1)->OpenDropDown();
        TShellHost::Idle();
        QVERIFY(List()->isVisible());
        QTest::keyClick(List()->edtSearch(), Qt::Key_Escape);
        TShellHost::Idle();
        QVERIFY(!List()->isVisible());
        // The map was not changed, so no answer to a question about saving is prepared, unlike in
        // the Close All test below.
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileClose")));
        TShellHost::Idle();
        QVERIFY(!h.Map());
        bar = Open(h);
        QVERIFY(bar);
        bar->FrameOf(igtMisc1)->OpenDropDown();
        TShellHost::Idle();
        QVERIFY(List()->isVisible());
        // The rows are the reopened map's own group.
        const int icons = int(h.Map()->GetIconGroups()->FindByGroupType(igtMisc1)->Icons().Count());
        // The expected count is read from the reopened map. Both the search hint and the number of
        // rows are compared with it, so neither can be left over from the closed map.
        QCOMPARE(List()->edtSearch()->placeholderText(), QStringLiteral("Search %1 icons...").arg(icons));
        QCOMPARE(List()->treeList()->model()->rowCount(), icons);
        QTest::keyClick(List()->edtSearch(), Qt::Key_Escape);
        TShellHost::Idle();
    }

    void renamingAnIconFollowsOnTopicsAsOneUndoStep()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        TMindMap* map = h.Map();
        // Confirms the starting point: the freshly loaded map is unchanged, so the dirty state
        // seen later comes from the editor.
        QVERIFY(!map->GetIsDirty());
        const int before = IgpUndoSteps(map);
        TfraIconGroup* flag = bar->FrameOf(igtFlag);
        IgpWhenModal([](TfrmIconGroupsEditor* aDlg) {
            TfrmIconGroupEditor* ed = aDlg->ActiveEditor();
            QCOMPARE(ed->IconGroup()->GroupType(), igtFlag); // opened on the flag tab
            // Rename "Red" in its row, and the group name with spaces around it.
            auto* model = qobject_cast<QStandardItemModel*>(ed->treeList()->model());
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->item(r)->text() == QStringLiteral("Red")) {
                    // Editing in place makes a line edit as a child of the tree. It is looked up
                    // once pending events have run, its text is selected so that typing replaces
                    // "Red" and does not add to it, and Return commits the new name.
                    const QModelIndex idx = model->index(r, 0);
                    ed->treeList()->edit(idx);
                    TShellHost::Idle();
                    auto* editor = ed->treeList()->findChild<QLineEdit*>();
                    editor->selectAll();
                    QTest::keyClicks(editor, QStringLiteral("Urgent"));
                    QTest::keyClick(editor, Qt::Key_Return);
                    TShellHost::Idle();
                    break;
                }
            ed->edtGroupName()->clear();
            // The spaces are typed on purpose: the name has to be stored as "Review", which the
            // checks after the dialog compare exactly.
            QTest::keyClicks(ed->edtGroupName(), QStringLiteral("  Review  "));
            QVERIFY(aDlg->grab().save(IgpShot(QStringLiteral("icon_groups_editor.png"))));
            aDlg->btnOK()->click();
        });
        // "&Configure" in the flag frame's drop-down.
        flag->OpenDropDown();
        TShellHost::Idle();
        // This click returns after the dialog has been answered and closed, so the checks below
        // already see the result.
        List()->btnConfigureIcons()->click();
        TShellHost::Idle();

        // Renaming an icon in its group has to reach the topics that carry it: Alpha and Beta had
        // "Red" and now say "Urgent", while Gamma with "Green" and Delta with no flag stay as they
        // were.
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Alpha")), QStringLiteral("Urgent"));
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Beta")), QStringLiteral("Urgent"));
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Gamma")), QStringLiteral("Green"));
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Delta")), QString());
        QCOMPARE(map->GetIconGroups()->FindByGroupType(igtFlag)->GroupName(), QStringLiteral("Review"));
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Review"));
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Urgent"));
        QVERIFY(map->GetIsDirty());
        // One step holds the renamed icon, its change on two topics and the new group name, not a
        // step for each.
        QCOMPARE(IgpUndoSteps(map), before + 1);
        QVERIFY(
            IgpLastAlert(h).contains(QStringLiteral("Changes will be saved to disk when you save the map!")));

        // One Ctrl+Z takes back the group name and every renamed icon.
        h.Main->activateWindow();
        // The dialog had the keyboard, so the main window has to be active again and the canvas
        // focused before Ctrl+Z is sent; otherwise the key could miss the map.
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Alpha")), QStringLiteral("Red"));
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Beta")), QStringLiteral("Red"));
        QCOMPARE(IgpFlagOf(map, QStringLiteral("Gamma")), QStringLiteral("Green"));
        QCOMPARE(map->GetIconGroups()->FindByGroupType(igtFlag)->GroupName(), QStringLiteral("Flag"));
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Flag"));
        QCOMPARE(flag->edtIcon()->text(), QStringLiteral("Red"));
    }

    // File > Close All: with no map left, each frame shows its kind's own
    // caption, not the name the last map gave its group.
    void closeAllLeavesNoGroupNameOfTheClosedMap()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets") });
        QVERIFY(map);
        {
            // The map calls its flags "Urgency" (as the group editors rename them).
            TmtUpdateScope scope(map);
            // Sets the name directly, without the editor dialog, and announces it with
            // AddChangedType() so that the frame takes it over.
            map->GetIconGroups()->FindByGroupType(igtFlag)->SetGroupName(QStringLiteral("Urgency"));
            map->AddChangedType(ustMindMapIconGroupPropsChanged, false);
        }
        // Repeats the steps of Open() by hand, because that function would load the saved fixture
        // and not use this new map.
        IgpSelect(h, { QStringLiteral("Tickets") });
        h.Canvas()->setFocus();
        h.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        TfrmIconGroupsSidebar* bar = TfrmIconGroupsSidebar::GetInst();
        QVERIFY(bar->isVisible());
        TfraIconGroup* flag = bar->FrameOf(igtFlag);
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Urgency"));
        h.Ui.MessageAnswers = { mrNo }; // the new map is not saved
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileCloseAll")));
        TShellHost::Idle();
        QVERIFY(!h.Map());
        // The renamed flag group and the task group, which this map never renamed, must both end
        // on the captions of their kinds.
        QCOMPARE(flag->IconGroupName(), QStringLiteral("Flag"));
        QCOMPARE(bar->FrameOf(igtTask)->IconGroupName(), QStringLiteral("Task"));
        QVERIFY(bar->grab().save(IgpShot(QStringLiteral("icon_groups_after_close_all.png"))));
    }

    void okWithoutChangeModifiesNothing()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        TMindMap* map = h.Map();
        const int before = IgpUndoSteps(map);
        IgpWhenModal([](TfrmIconGroupsEditor* aDlg) { aDlg->btnOK()->click(); });
        // Calls the configuration directly, without the drop-down list. It returns once the answer
        // set up above has clicked OK.
        bar->FrameOf(igtStar)->ConfigureIconGroup(map->GetIconGroups()->FindByGroupType(igtStar));
        TShellHost::Idle();
        // OK without an edit has to leave no trace but this notice: the map is not dirty and no
        // step is added, so Undo still takes back whatever came before.
        QVERIFY(IgpLastAlert(h).contains(QStringLiteral("You modified nothing")));
        QVERIFY(!map->GetIsDirty());
        QCOMPARE(IgpUndoSteps(map), before);
    }

    void resetThenCancelIsOneUndoStep()
    {
        TShellHost h;
        TfrmIconGroupsSidebar* bar = Open(h);
        QVERIFY(bar);
        TMindMap* map = h.Map();
        const int before = IgpUndoSteps(map);
        // Two answers are queued before the dialog opens, since the questions come while it is
        // running. The check on the number of messages below confirms that both were asked.
        h.Ui.MessageAnswers << mrOk << mrOk;
        IgpWhenModal([](TfrmIconGroupsEditor* aDlg) {
            // The reset takes effect at once, before the dialog is closed. Cancel therefore does
            // not take it back; that is left to Undo.
            aDlg->btnResetIconNames()->click();
            QVERIFY(aDlg->ResetDone());
            aDlg->btnCancel()->click();
        });
        bar->FrameOf(igtFlag)->ConfigureIconGroup(map->GetIconGroups()->FindByGroupType(igtFlag));
        TShellHost::Idle();
        QCOMPARE(h.Ui.Messages.size(), 2);
        // The reset renamed the customised miscellaneous icons and the red and
        // green flags: one step, which one Ctrl+Z takes back.
        QCOMPARE(IgpUndoSteps(map), before + 1);
        QVERIFY(map->GetIsDirty());
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QStringList misc;
        for (const TmmIconItem* it : map->GetIconGroups()->FindByGroupType(igtMisc1)->Icons())
            misc << it->IconName();
        // Compares the first four names in their order with those that initTestCase() saved, so
        // the undo must bring the customised names back and not the default ones.
        QCOMPARE(misc.mid(0, 4),
            (QStringList { QStringLiteral("Flag"), QStringLiteral("Star"), QStringLiteral("Stop"),
                QStringLiteral("Best") }));
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in a .cpp file;
// without it the class's meta-object code would be missing when the test is linked.
BRC_TEST_MAIN_WIDGETS(TestIconGroupPanels)
#include "tst_IconGroupPanels.moc"
