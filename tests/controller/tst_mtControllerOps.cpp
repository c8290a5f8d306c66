// The controller's icon, picture and tag operations, numbering of
// sub-topics, task data and the view, zoom, folding and navigation
// operations, against fakes of the views, the shell and the panels.

#include "BrcTest.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "mtControllerOpsFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

// The scope object lives until the function returns, so clearing and selecting happen inside one
// update. Topics are added in the order given, and an empty list just clears the selection.
void SelectGlyphs(TMindMap* aMap, std::initializer_list<TmmTopic*> aTopics)
{
    TmtUpdateScope scope(aMap);
    aMap->ClearSelection();
    for (TmmTopic* t : aTopics)
        aMap->SelectOneMoreGlyph(t);
}

// This counts executed commands, so an undo lowers it again. Tests read it after their setup,
// since the helpers that build topics and icons may add steps of their own.
qsizetype StepCount(const TMindMap* aMap) { return aMap->GetExecutedCommands()->Count(); }

// The icon goes in through a command, so each call can be undone and counts as a step. The command
// takes over the icon, and position -1 puts it behind those already there.
void AddIcon(TmmTopic* aTopic, TmmUserIconGroupType aType, const char* aGroup, const char* aName)
{
    auto icon = std::make_unique<TmmIcon>(aType);
    icon->SetGroupName(QString::fromLatin1(aGroup));
    icon->SetIconName(QString::fromLatin1(aName));
    aTopic->GetDoc()->ExecuteCommand(std::make_unique<TmmAddLegacyIconCmd>(aTopic, std::move(icon), -1));
}

// Names come in the topic's own icon order, so a comparison with a list checks the order as well
// as the content.
QStringList IconNames(const TmmTopic* aTopic)
{
    QStringList names;
    for (int i = 0; i < aTopic->GetIconCount(); ++i)
        names << aTopic->GetIcons()->Items(i)->IconName();
    return names;
}

bool HasTag(const TmmTopic* aTopic, const QString& aTag)
{
    // The tag list is tested first because a topic may have none at all, and a missing list counts
    // as not having the tag.
    return aTopic->GetTags() && aTopic->GetTags()->ContainsTag(aTag);
}

} // namespace

class TestControllerOps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { TmtApp::InstallModelHooks(); }

    // ---- icons ----

    void iconIsAddedOnceToTopicsThatLackIt()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        AddIcon(a, igtLegacy, "Mine", "star");
        SelectGlyphs(map, { a, b });
        shell.View().Editing = true;
        // Taken after AddIcon, whose command is itself a step, so that only the operation under
        // test is measured.
        const qsizetype undo = StepCount(map);
        TmmIcon icon(igtLegacy);
        icon.SetGroupName(QStringLiteral("Mine"));
        icon.SetIconName(QStringLiteral("star"));
        QVERIFY(App().Icons().AddLegacyIconToSelectedTopics(&icon, false, -1));
        QCOMPARE(shell.View().EndEditCalls, 1); // the caption editor closed, keeping its text
        // The topic that carried the star already keeps exactly one. Only b gets a new icon.
        QCOMPARE(IconNames(a), QStringList { QStringLiteral("star") });
        QCOMPARE(IconNames(b), QStringList { QStringLiteral("star") });
        // The icon passed in lives on this function's stack, so the topic must hold an object of
        // its own. Storing the pointer would leave it dangling when the test returns.
        QVERIFY(b->GetIcons()->Items(0) != &icon);
        QCOMPARE(StepCount(map), undo + 1);
        QVERIFY(App().Undo());
        // Undo takes the star away from b only. The one on a came from an earlier command and must
        // survive.
        QCOMPARE(a->GetIconCount(), 1);
        QCOMPARE(b->GetIconCount(), 0);
    }

    void clearingIconsKeepsTopicPropertyIcons()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        // Two icons stand for topic properties, the task status and the resource, and two are
        // ordinary, the flag and the star. Only the ordinary ones may go, and the remaining two
        // must keep their order.
        AddIcon(a, igtTask, TaskStatusIconGroupName, "2");
        AddIcon(a, igtFlag, "Flags", "Red");
        AddIcon(a, igtLegacy, ResourceIconGroupName, ResourceIconName);
        AddIcon(a, igtLegacy, "Mine", "star");
        SelectGlyphs(map, { a });
        QVERIFY(App().Icons().ClearIconsOfSelectedTopics());
        QCOMPARE(IconNames(a), (QStringList { QStringLiteral("2"), QString::fromLatin1(ResourceIconName) }));
        QVERIFY(App().Undo());
        QCOMPARE(a->GetIconCount(), 4);
    }

    void deletingTheSelectedIconKeepsAValidSelection_data()
    {
        QTest::addColumn<int>("icons");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("selectedAfter");
        // Deleting index 2 of three leaves indexes 0 and 1, so the selection steps back to 1.
        // Deleting index 0 keeps 0, which is now the former second icon. With nothing left the
        // index becomes -1.
        QTest::newRow("last of three") << 3 << 2 << 1;
        QTest::newRow("first of three") << 3 << 0 << 0;
        QTest::newRow("the only one") << 1 << 0 << -1;
    }
    void deletingTheSelectedIconKeepsAValidSelection()
    {
        QFETCH(int, icons);
        QFETCH(int, selected);
        QFETCH(int, selectedAfter);
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        // Each icon is named after its index, so the check further down can tell by name that the
        // right one has gone. The temporary byte array lives until the call returns, which keeps
        // its data pointer valid.
        for (int i = 0; i < icons; ++i)
            AddIcon(a, igtLegacy, "Mine", QByteArray::number(i).constData());
        SelectGlyphs(map, { a });
        // The index belongs to the selected topic, so the topic has to be selected first.
        map->SetSelectedIconIdxOfSelectedTopic(selected);
        QVERIFY(App().Icons().DeleteSelectedIconOfSelectedTopic());
        QCOMPARE(a->GetIconCount(), icons - 1);
        QVERIFY(!IconNames(a).contains(QString::number(selected)));
        QCOMPARE(map->GetSelectedIconIdxOfSelectedTopic(), selectedAfter);
    }

    void circulatingTheLastFlagGivesTheFirst()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        const TmmIconGroup* flags = map->GetIconGroups()->FindByGroupType(igtFlag);
        // At least two flags are needed. With a single one, first and last would be the same and
        // the wrap-around could not be seen.
        QVERIFY(flags && flags->Icons().Count() > 1);
        const QString first = flags->Icons().Items(0)->IconName();
        const QString last = flags->Icons().Items(flags->Icons().Count() - 1)->IconName();
        QVERIFY(App().Icons().SetIconForTopic(a, igtFlag, last));
        QCOMPARE(a->GetIconNameByIconGroupType(igtFlag), last);
        // There is no icon after the last, so the step wraps round to the first. The call is
        // handed the icon that the topic holds at this moment.
        QVERIFY(App().Icons().CirculateToNextIcon(a, a->GetIcons()->FindIcon(igtFlag)));
        QCOMPARE(a->GetIconNameByIconGroupType(igtFlag), first);
        // The name a topic carries already: nothing is executed.
        const qsizetype undo = StepCount(map);
        // The result is still true although no command runs, so true means that the topic has the
        // icon, not that something changed.
        QVERIFY(App().Icons().SetIconForTopic(a, igtFlag, first));
        QCOMPARE(StepCount(map), undo);
        // A name the group does not know changes nothing.
        TmmIcon stranger(igtFlag);
        stranger.SetIconName(QStringLiteral("no such flag"));
        QVERIFY(!App().Icons().CirculateToNextIcon(a, &stranger));
    }

    // ---- pictures ----

    void onePictureForThreeTopicsGivesThreeIndependentPictures()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        TmmTopic* c = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("c"));
        QTemporaryDir dir;
        // The picture is written to and read back from a temporary folder, which QTemporaryDir
        // deletes when it goes out of scope.
        QImage pixels(8, 6, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        const QString png = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(pixels.save(png));
        TmmTopicImage image;
        QVERIFY(image.LoadFromFile(png));
        SelectGlyphs(map, { a, b, c });
        const qsizetype undo = StepCount(map);
        QVERIFY(App().Icons().AddImageToTopic(&image));
        // Three topics receive a picture, but the user gets one step to undo.
        QCOMPARE(StepCount(map), undo + 1);
        QVERIFY(a->HasImage() && b->HasImage() && c->HasImage());
        // The pointers are compared, not the pixels: topics sharing one object, or holding the
        // local one, would be left with a bad pointer once an owner is destroyed.
        QVERIFY(a->GetImage() != b->GetImage() && b->GetImage() != c->GetImage() && a->GetImage() != &image);
        SelectGlyphs(map, { b });
        // Clearing the picture of b must leave the other two in place, which works only because
        // each has its own.
        QVERIFY(App().Icons().ClearImage());
        QVERIFY(a->HasImage() && !b->HasImage() && c->HasImage());
    }

    // ---- tags ----

    void tagsChangeOnlyTopicsThatNeedIt()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        TmmTopic* c = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("c"));
        // Topic a gets the tag beforehand through its own command, so the operation that follows
        // has only b and c to change.
        map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(a, QStringLiteral("x")));
        SelectGlyphs(map, { a, b, c });
        const qsizetype undo = StepCount(map);
        QVERIFY(App().Icons().AddTagToSelectedTopics(QStringLiteral("x")));
        QVERIFY(HasTag(b, QStringLiteral("x")) && HasTag(c, QStringLiteral("x")));
        QCOMPARE(StepCount(map), undo + 1);
        QVERIFY(App().Undo());
        // Only the topics that lacked the tag had a command.
        QVERIFY(HasTag(a, QStringLiteral("x")));
        QVERIFY(!HasTag(b, QStringLiteral("x")) && !HasTag(c, QStringLiteral("x")));
        // None of the selected topics has this tag, so the call returns false and adds no step.
        // The count is back at its starting value because the previous operation was undone.
        QVERIFY(!App().Icons().RemoveTagFromSelectedTopics(QStringLiteral("y")));
        QCOMPARE(StepCount(map), undo);
        // The tags are set on all selected topics at once. Topic c lost x with the undo, so it
        // ends up with exactly p and q, in the order given.
        QVERIFY(App().Icons().SetTopicTags({ QStringLiteral("p"), QStringLiteral("q") }));
        QCOMPARE(c->GetTags()->ToStringList(), (QStringList { QStringLiteral("p"), QStringLiteral("q") }));
        // The map keeps its own tag statistics, and a tag set through the controller has to turn
        // up there too. An index of 0 or more means it was found.
        QCOMPARE(map->GetTagStatistics()->IndexOf(QStringLiteral("p")) >= 0, true);
    }

    // ---- numbering ----

    void numberingFormatRenumbersThreeLevelsInOneStep()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* a1 = AddSubTopic(map, a, QStringLiteral("a1"));
        TmmTopic* a2 = AddSubTopic(map, a, QStringLiteral("a2"));
        TmmTopic* a1x = AddSubTopic(map, a1, QStringLiteral("a1x"));
        TmmTopic* a1x1 = AddSubTopic(map, a1x, QStringLiteral("a1x1"));
        {
            TmtUpdateScope scope(map);
            a1->SetIsExpanded(false); // a folded branch is renumbered too
        }
        SelectGlyphs(map, { a });
        // Nothing is numbered yet, so clearing returns false. The same call at the end shows the
        // same answer after a real clearing.
        QVERIFY(!App().Tasks().ClearChildNumbering());
        const qsizetype undo = StepCount(map);
        // The format is one string whose three lines are parted by a carriage return and line
        // feed. The tree goes three levels below a, so each line has topics to act on.
        QVERIFY(App().Tasks().SetChildNumberingFormat(QStringLiteral("1;1;;.\r\n2;1;;.\r\n3;1;;.")));
        QCOMPARE(StepCount(map), undo + 1);
        // The strings are trimmed because only the number and its full stop matter here: the first
        // child reads 1. and the second 2. in the same format.
        QCOMPARE(a1->Numbering().GetNumberingString().trimmed(), QStringLiteral("1."));
        QCOMPARE(a2->Numbering().GetNumberingString().trimmed(), QStringLiteral("2."));
        QVERIFY(!a1x->Numbering().GetNumberingString().isEmpty());
        QVERIFY(!a1x1->Numbering().GetNumberingString().isEmpty());
        QVERIFY(App().Undo());
        // The loop covers all levels, and the message names the topic by its text, since a plain
        // failure would not tell which one kept its number.
        for (TmmTopic* t : { a1, a2, a1x, a1x1 })
            QVERIFY2(t->Numbering().GetNumberingString().isEmpty(), qPrintable(t->GetText().join(QString())));
        QVERIFY(App().Redo());
        QVERIFY(App().Tasks().ClearChildNumbering());
        for (TmmTopic* t : { a1, a2, a1x, a1x1 })
            QVERIFY(t->Numbering().GetNumberingString().isEmpty());
        QVERIFY(!App().Tasks().ClearChildNumbering());
    }

    // ---- task data ----

    void taskOperations()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        // Only the end of the path is compared, because the folder in front depends on where the
        // program runs. A status without a picture gives an empty name, as 7 does.
        QVERIFY(TmtAppTasks::GetTaskStatusIcoFileName(1).endsWith(
            QStringLiteral("/SysIcons/TaskStatus_Planning.ico")));
        QVERIFY(TmtAppTasks::GetTaskStatusIcoFileName(7).isEmpty());

        // The hidden properties are saved first, so that hiding and showing the relation again can
        // be checked to restore the whole set and not just this one property.
        const TmmTopicProps props = map->GetHiddenTopicProps();
        App().Tasks().ShowTaskRelationInActiveMap(false);
        QVERIFY(!map->IsTaskRelationVisible());
        App().Tasks().ShowTaskRelationInActiveMap(true);
        QVERIFY(map->GetHiddenTopicProps() == props);

        // Without a Gantt view nothing happens, not even a notification.
        const int passes = shell.Sidebars.Bars[skNotes].Passes;
        App().Tasks().UpdateAllParentDependentTaskDate(a);
        App().Tasks().UpdateSuccessorTaskDate(a);
        QCOMPARE(shell.Sidebars.Bars[skNotes].Passes, passes);

        // The view now exists but is not active, so the first scheduler call is passed on with its
        // flag set. Once the view is made active, the next call carries the flag unset.
        shell.Cntr().Gantt = std::make_unique<TFakeGantt>();
        App().Tasks().ModifyTaskDueDateByScheduler(a, 45000);
        shell.Cntr().GanttActive = true;
        App().Tasks().ModifyTaskStartDateByScheduler(a, 44000);
        App().Tasks().UpdateSuccessorTaskDate(a);
        const auto& calls = shell.Cntr().Gantt->Calls;
        // Exactly three calls arrive. The two made before the view existed were dropped and are
        // not caught up on later.
        QCOMPARE(int(calls.size()), 3);
        QCOMPARE(calls[0].Kind, QStringLiteral("due"));
        QVERIFY(calls[0].Flag); // rebuilt while the Gantt view is not the active one
        QCOMPARE(calls[0].Date, 45000.0);
        QCOMPARE(calls[1].Kind, QStringLiteral("start"));
        QVERIFY(!calls[1].Flag);
        QCOMPARE(calls[2].Kind, QStringLiteral("successor"));
        QVERIFY(!App().Tasks().SendEmailToSelectedResource());
    }

    // ---- views, zoom, folding, navigation ----

    void zoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("rate");
        QTest::newRow("percent sign") << QStringLiteral("150%") << 1.5f;
        QTest::newRow("number") << QStringLiteral("150") << 1.5f;
        QTest::newRow("blanks") << QStringLiteral(" 75 %\t") << 0.75f;
        // Text without a number and a rate of zero both fall back to 1.0, so the view never gets a
        // zoom of zero from here.
        QTest::newRow("unreadable") << QStringLiteral("big") << 1.0f;
        QTest::newRow("zero") << QStringLiteral("0%") << 1.0f;
    }
    void zoom()
    {
        QFETCH(QString, text);
        QFETCH(float, rate);
        TOpsShell shell;
        shell.NewMap();
        // The view starts at 2, a rate that no row expects, so even the rows ending at 1.0 prove
        // that a value was really set.
        shell.View().Zoom = 2;
        App().Views().SetActiveViewZoom(text);
        QCOMPARE(shell.View().Zoom, rate);
        // The same rate again changes nothing and shows no busy state.
        const size_t busy = shell.Main.BusyIndicator.size();
        App().Views().SetActiveViewZoom(text);
        QCOMPARE(shell.Main.BusyIndicator.size(), busy);
    }

    void goingToTheRoot()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* a = AddSubTopic(map, root, QStringLiteral("a"));
        SelectGlyphs(map, { root });
        const int scrolls = shell.Cntr().EnsureVisible;
        // The root is already the only selected topic, so the result is false, yet the view still
        // scrolls to it once. Callers must not read false as nothing having happened.
        QVERIFY(!App().Views().GotoRootTopic());
        QCOMPARE(shell.Cntr().EnsureVisible, scrolls + 1);
        // Now the root is selected together with a. The call has to reduce the selection to the
        // root alone, and that change makes it return true.
        SelectGlyphs(map, { a, root });
        QVERIFY(App().Views().GotoRootTopic());
        QCOMPARE(map->GetSelectedTopicCount(), 1);
        QCOMPARE(map->LastSelectedTopic(), root);
    }

    void goingToTheLastInsertedTopicUnfoldsItsAncestors()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* a1 = AddSubTopic(map, a, QStringLiteral("a1"));
        TmmTopic* a1x = AddSubTopic(map, a1, QStringLiteral("a1x"));
        {
            TmtUpdateScope scope(map);
            a1->SetIsExpanded(false);
            a->SetIsExpanded(false);
            // With a selected, finding a1x cannot come from the selection. It is the target
            // because it was the last topic added.
            map->SelectSingleGlyph(a);
        }
        QVERIFY(!a1x->GetIsVisible());
        QVERIFY(App().Views().GotoLastInsertedTopic());
        // Both folded ancestors must open: unfolding only a would show a1 but leave a1x hidden
        // beneath it.
        QVERIFY(a->GetIsExpanded() && a1->GetIsExpanded());
        QVERIFY(a1x->GetIsVisible());
        QCOMPARE(map->LastSelectedTopic(), a1x);
        QCOMPARE(map->GetSelectedTopicCount(), 1);
    }

    void folding()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* a1 = AddSubTopic(map, a, QStringLiteral("a1"));
        AddSubTopic(map, a1, QStringLiteral("a1x"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        AddSubTopic(map, b, QStringLiteral("b1"));
        {
            TmtUpdateScope scope(map);
            // Both levels start folded, and a1 has a child of its own, so the test can tell
            // unfolding one level from unfolding the whole branch.
            a1->SetIsExpanded(false);
            a->SetIsExpanded(false);
        }
        // One level unfolded below the topic, the level below folded.
        SelectGlyphs(map, { a });
        QVERIFY(App().Views().ExpandSelectedTopic(1));
        QVERIFY(a->GetIsExpanded());
        QVERIFY(!a1->GetIsExpanded());
        QVERIFY(a1->GetIsVisible());
        // Toggling a folded and an unfolded topic flips both.
        SelectGlyphs(map, { a1, b });
        // Each topic flips from its own state: a1 was folded and opens, b was open and folds. They
        // are not all set to one common state.
        QVERIFY(App().Views().ToggleExpanding());
        QVERIFY(a1->GetIsExpanded());
        QVERIFY(!b->GetIsExpanded());
        SelectGlyphs(map, {});
        QVERIFY(!App().Views().ToggleExpanding());
    }

    void selectionSearchAndForwarders()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        AddSubTopic(map, a, QStringLiteral("a1"));
        shell.Cntr().MindMapViewActive = false; // the outline view is active
        App().Views().SelectAll();
        // The three are the root, a and a1, so selecting everything includes the central topic and
        // works while the outline view is active.
        QCOMPARE(map->GetSelectedTopicCount(), 3);
        App().Views().ResetMouseOverTopicAndSelectedTopics();
        QCOMPARE(map->GetSelectedTopicCount(), 0);

        App().Views().SearchMap();
        App().Views().SearchMapFindNext();
        App().Views().FocusWorkingMap();
        // These operations are only passed on to the active view's container, so the fake counts
        // the calls and each must arrive once.
        QCOMPARE(shell.Cntr().SearchOn, 1);
        QCOMPARE(shell.Cntr().FindNext, 1);
        QCOMPARE(shell.Cntr().Focus, 1);
        QVERIFY(App().Views().SwitchToMindMapView());
        QVERIFY(shell.Cntr().MindMapViewActive);
        // This shell was never given a Gantt view, so there is nothing to switch to and the result
        // is false.
        QVERIFY(!App().Views().SwitchToGanttView());

        // The result is false although the text does reach the main window, so the two are checked
        // separately.
        QVERIFY(!App().Views().InsertStringIntoActiveEditor(QStringLiteral("text")));
        QCOMPARE(shell.Main.InsertedIntoEditor, QStringList { QStringLiteral("text") });

        QVERIFY(!TmtAppPaths::HasDesktopSaved());
        QFile desktop(TmtAppPaths::GetDesktopIniFile());
        // Opening a file for writing does not create missing folders, so the path has to be made
        // first.
        QVERIFY(QDir().mkpath(QFileInfo(desktop).absolutePath()));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.close();
        // An empty file is enough, as nothing was written to it: its presence counts, not its
        // content.
        QVERIFY(TmtAppPaths::HasDesktopSaved());
        // The file is removed again because the check above expects none, and a leftover would
        // make the next run fail there.
        desktop.remove();
    }

    void withoutAMapNothingHappens()
    {
        // The shell is built without a map, so every call has to notice that itself. The last two
        // return nothing, and for them the test is simply that they come back.
        TOpsShell shell;
        QVERIFY(!App().Icons().AddTagToSelectedTopics(QStringLiteral("x")));
        QVERIFY(!App().Tasks().SetChildNumberingFormat(QStringLiteral("1;1;;.")));
        QVERIFY(!App().Views().GotoRootTopic());
        QVERIFY(!App().Views().GotoLastInsertedTopic());
        QVERIFY(!App().Icons().ClearIconsOfSelectedTopics());
        App().Views().SetActiveViewZoom(QStringLiteral("150"));
        App().Tasks().ShowTaskRelationInActiveMap(false);
    }
};

BRC_TEST_MAIN(TestControllerOps)
#include "tst_mtControllerOps.moc"
