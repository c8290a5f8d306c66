// TfrmActions: the Edit, View, Navigate, Insert, Topic, Format, Tool,
// Exporter, help and picture-alignment lists with their handlers.

#include "shell/ActionsForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtCbMgrU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mtCommandU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"
#include "shell/MMViewCntrU.h"
#include "shell/mtShellDialogsU.h"
#include "view/base/BaseMMViewForm.h"
#include "view/canvas/MMViewForm.h"

#include <QAction>
#include <QFileInfo>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

using A = TfrmActions;

// The mouse-near topic of the active map (the topic under or beside the mouse).
TmmTopic* MouseNearTopic()
{
    // With no active map the result is null, so the callers below test it before they ask the
    // topic anything.
    TMindMap* map = App().ActiveMindMap();
    return map ? map->GetMouseNearTopic() : nullptr;
}

// Whether the active view shows the topics of aTopic's level and side bottom-up.
bool ActiveViewReversesOrder(const TmmTopic* aTopic)
{
    // A dynamic_cast of a null pointer gives null, so a missing container, another kind of
    // container and a missing view all end in false. aTopic is read without a test as soon as
    // there is a view, so callers must pass a real topic.
    auto* cntr = dynamic_cast<TfrmMMViewCntr*>(App().ActiveViewCntr());
    TfrmBaseMMView* view = cntr ? cntr->GetActiveView() : nullptr;
    return view && view->ShouldTopicsDisplayInReversedOrder(aTopic->GetLevel(), aTopic->GetSide());
}

// Every selected topic has aStyle (True when none is selected).
bool AllHave(TFontStyle aStyle) { return App().Format().AllSelectedShapesHaveFontStyle(aStyle); }

// Switches the style on as long as one selected topic lacks it, and off when all have it. With one
// bold and one plain topic the first call makes both bold and the second makes both plain. A mixed
// selection therefore becomes uniform instead of each topic being flipped.
void ToggleStyle(TFontStyle aStyle) { App().Format().SetShapeIncludeFontStyle(aStyle, !AllHave(aStyle)); }

} // namespace

// Each Add call describes one action, and the chained calls give its icon, its places in menus and
// bars, its enabled and checked conditions and its handler. The lambdas run long after this method
// has returned, so they look up the active map and view afresh at each call and must not hold
// references to locals.
void TfrmActions::AddEditLists()
{
    using L = TmtActionList;
    using M = TmtMenu;
    // Besides a topic, a selected relation can have its caption edited too. An editor that is
    // already open disables the command.
    Add(L::Edit, QStringLiteral("actEditText"), QStringLiteral("Edit Caption (Double Click)"),
        { QKeySequence(Qt::Key_F2) })
        .Icon(0xF0CB6 /* pencil-outline */)
        .In(M::Edit, 410)
        .En([] { return A::HasCntr() && !A::Editing() && (A::OneTopic() || A::Relation()); })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Format().EditTopicCaption();
        });
    Add(L::Edit, QStringLiteral("actEditUndo"), QStringLiteral("&Undo"),
        { QKeySequence(Qt::CTRL | Qt::Key_Z) })
        .Icon(0xF054C /* undo */)
        .In(M::Edit, 10)
        .In(M::StandardBar, 50)
        .En([] {
            // While a caption is being edited in the map view, the editor's own undo state
            // decides, and the map's command list is not looked at. With five executed commands in
            // the map but nothing typed that can be undone, Undo is therefore disabled until
            // editing ends.
            if (A::MapView() && A::Editing())
                return App().ActiveMindMapView()->TopicCaptionEditorCanUndo();
            TMindMap* map = App().ActiveMindMap();
            return map && !map->GetExecutedCommands()->IsEmpty();
        })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Undo();
        });
    // Redo has two shortcuts, Ctrl+Y and Ctrl+Shift+Z, and both start the same handler.
    Add(L::Edit, QStringLiteral("actEditRedo"), QStringLiteral("&Redo"),
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) })
        .Icon(0xF044E /* redo */)
        .In(M::Edit, 20)
        .In(M::StandardBar, 55)
        .En([] {
            // Same split as for Undo: the open editor answers first, and otherwise the list of
            // reversed commands must hold something.
            if (A::MapView() && A::Editing())
                return App().ActiveMindMapView()->TopicCaptionEditorCanRedo();
            TMindMap* map = App().ActiveMindMap();
            return map && !map->GetReversedCommands()->IsEmpty();
        })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Redo();
        });
    // True when the central topic is anywhere in the selection, alone or among others. Cut and
    // Delete below copy this lambda into their own conditions, so it stays usable after this
    // method has returned. It captures nothing and reads the selection at the time of the call.
    const auto rootSelected = [] {
        TMindMap* map = App().ActiveMindMap();
        return map && map->GetRootTopic() && map->GetSelectedGlyphs()->Contains(map->GetRootTopic());
    };
    // Without a map view there is no caption editor to ask, so the answer is false.
    const auto editorCanCopy = [] {
        IMMView* v = App().ActiveMindMapView();
        return v && v->TopicCaptionEditorCanCopy();
    };
    Add(L::Edit, QStringLiteral("actEditCut"), QStringLiteral("Cu&t"), { QKeySequence(Qt::CTRL | Qt::Key_X) })
        .Icon(0xF0190 /* content-cut */)
        .In(M::Edit, 110)
        .In(M::StandardBar, 35)
        .En([=] {
            // Cut has two separate cases. Outside the editor topics must be selected and the
            // central topic must not be among them; inside it the editor must have something to
            // copy. Central topic plus one subtopic disables Cut, although Delete accepts that
            // same selection.
            return (A::Topics() && !rootSelected() && !A::Editing())
                || (A::MapView() && A::OneTopicOnView() && A::Editing() && editorCanCopy());
        })
        .Ex([] { App().Clipboard().Cut(); });
    Add(L::Edit, QStringLiteral("actEditCopy"), QStringLiteral("&Copy"),
        { QKeySequence(Qt::CTRL | Qt::Key_C) })
        .Icon(0xF018F /* content-copy */)
        .In(M::Edit, 120)
        .In(M::StandardBar, 40)
        .En([=] {
            // Copy has no test for the central topic, since copying removes nothing. The third
            // case covers a selected image inside the last selected topic.
            const TmmTopic* last = App().GetLastSelectedTopic();
            return (A::Topics() && !A::Editing()) || (A::Editing() && editorCanCopy())
                || (last && last->HasImage() && last->GetIsImageSelected());
        })
        .Ex([] { App().Clipboard().Copy(); });
    // Text counts as present when the clipboard has it in either the wide or the ANSI form. Paste
    // and three of the special pastes share this test.
    const auto text
        = [] { return TmtCbMgr::Instance().HasWideString() || TmtCbMgr::Instance().HasAnsiString(); };
    Add(L::Edit, QStringLiteral("actEditPaste"), QStringLiteral("&Paste"),
        { QKeySequence(Qt::CTRL | Qt::Key_V) })
        .Icon(0xF0192 /* content-paste */)
        .In(M::Edit, 130)
        .In(M::StandardBar, 45)
        .En([=] {
            const TmtCbMgr& cb = TmtCbMgr::Instance();
            IMMView* v = App().ActiveMindMapView();
            // Paste needs a single topic and a known clipboard content: topics, text or a bitmap.
            // During editing the editor must agree as well, and a missing view then counts as a
            // refusal.
            return A::OneTopic() && (cb.HasTopics() || text() || cb.HasBitmap())
                && (!A::Editing() || (v && v->TopicCaptionEditorCanPaste()));
        })
        .Ex([] { App().Clipboard().Paste(); });
    // The special pastes act on the topic itself, so each of them requires that no caption is
    // being edited. Plain Paste has no such limit.
    Add(L::Edit, QStringLiteral("actEditPasteAsText"), QStringLiteral("Paste as &Caption"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V) })
        .Icon(0xF0A38 /* clipboard-text-outline */)
        .In(M::PasteSpecial, 10)
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsText(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsImage"), QStringLiteral("Paste as &Image"))
        .Icon(0xF1B46 /* image-plus-outline */)
        .In(M::PasteSpecial, 30)
        .En([] { return A::OneTopic() && !A::Editing() && TmtCbMgr::Instance().HasBitmap(); })
        .Ex([] { App().Clipboard().PasteAsImage(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsHyperlink"), QStringLiteral("Paste as &Hyperlink"))
        .Icon(0xF0CFA /* clipboard-arrow-right-outline */)
        .In(M::PasteSpecial, 40)
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsHyperlink(); });
    // The clipboard manager never reports a file, so this stays disabled.
    Add(L::Edit, QStringLiteral("actEditPasteAsAttach"), QStringLiteral("Paste as &Attachment"))
        .Icon(0xF1AC9 /* paperclip-plus */)
        .In(M::PasteSpecial, 50)
        .En([] { return A::OneTopic() && !A::Editing() && TmtCbMgr::Instance().HasFile(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsNotes"), QStringLiteral("Paste as &Notes"))
        .Icon(0xF039D /* note-plus-outline */)
        .In(M::PasteSpecial, 20)
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsNotes(); });
    Add(L::Edit, QStringLiteral("actEditSelectAll"), QStringLiteral("&Select All"),
        { QKeySequence(Qt::CTRL | Qt::Key_A) })
        .Icon(0xF0486 /* select-all */)
        .In(M::Edit, 420)
        .En(A::MapView)
        .Ex([] { App().Views().SelectAll(); });
    Add(L::Edit, QStringLiteral("actEditFilter"), QStringLiteral("Quick &Filter"),
        { QKeySequence(Qt::CTRL | Qt::Key_K) }, QStringLiteral("Quick Topic Filter"))
        .Icon(0xF0233 /* filter-outline */)
        .In(M::Edit, 430)
        .In(M::ToolsBar, 15)
        .En(A::HasCntr)
        .Ex([this] {
            // The host callbacks are optional. The handlers in these lists test a callback before
            // calling it, so a command whose callback is not set does nothing instead of calling
            // an empty function.
            if (FHost.ShowFilterSidebar)
                FHost.ShowFilterSidebar();
        });
    Add(L::Edit, QStringLiteral("actEditFind"), QStringLiteral("&Find"),
        { QKeySequence(Qt::CTRL | Qt::Key_F) }, QStringLiteral("Find in mind map"))
        .Icon(0xF0349 /* magnify */)
        .In(M::Edit, 510)
        .In(M::ToolsBar, 10)
        .En(A::HasCntr)
        .Ex([] { App().Views().SearchMap(); });
    Add(L::Edit, QStringLiteral("actEditFindNext"), QStringLiteral("Find &Next"),
        { QKeySequence(Qt::Key_F3) })
        .Icon(0xF13B8 /* text-search */)
        .In(M::Edit, 520)
        .En(A::HasCntr)
        .Ex([] { App().Views().SearchMapFindNext(); });
    // Both Delete and Backspace start this command. It covers parts of a topic, whole topics and
    // relations, and its condition below is put together from those three cases.
    Add(L::Edit, QStringLiteral("actEditDeleteSelected"), QStringLiteral("&Delete Selected"),
        { QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) })
        .Icon(0xF09E7 /* delete-outline */)
        .In(M::Edit, 310)
        .In(M::StandardBar, 30)
        .En([=] {
            // A selected image or icon inside a single topic can be deleted on its own. This case
            // has no test for the central topic, so an image can be removed from it although the
            // topic itself has to stay.
            const TmmTopic* last = App().GetLastSelectedTopic();
            const bool partSelected = A::OneTopicOnView() && last
                && ((last->HasImage() && last->GetIsImageSelected()) || last->GetSelectedIcon());
            // The central topic stays when it is selected with others.
            const TMindMap* map = App().ActiveMindMap();
            // With the central topic alone the count is 1 and this is false. With the central
            // topic and one more glyph the count is 2 and the command is enabled for the sake of
            // the other one. Without the central topic in the selection the count does not matter.
            const bool othersThanRoot
                = A::Topics() && (!rootSelected() || (map && map->GetSelectedGlyphs()->Count() > 1));
            return partSelected || othersThanRoot || A::Relation();
        })
        .Ex([] { App().Edits().DeleteSelected(); });

    // View list.
    Add(L::View, QStringLiteral("actViewZoomIn"), QStringLiteral("Zoom In(Ctrl + +)"))
        .Icon(0xF06ED /* magnify-plus-outline */)
        .In(M::FormattingBar, 10)
        .En([] { return A::MapView() && !A::Editing(); })
        .Ex([this] {
            // A step is a fixed 0.1 of the rate and not a share of the current zoom: 0.5 goes to
            // 0.6 and 1.0 goes to 1.1. Zoom Out subtracts the same amount, so the two commands
            // undo each other.
            if (IMMView* v = App().ActiveMindMapView())
                v->SetZoomRate(v->GetZoomRate() + 0.1f);
            // Runs after the rate has been set, so that the texts are refreshed from the new value
            // and not from the old one.
            if (FHost.UpdateZoomTexts)
                FHost.UpdateZoomTexts();
        });
    Add(L::View, QStringLiteral("actViewZoomOut"), QStringLiteral("Zoom Out(Ctrl + -)"))
        .Icon(0xF06EC /* magnify-minus-outline */)
        .In(M::FormattingBar, 30)
        .En([] { return A::MapView() && !A::Editing(); })
        .Ex([this] {
            if (IMMView* v = App().ActiveMindMapView())
                v->SetZoomRate(v->GetZoomRate() - 0.1f);
            // The same order as in Zoom In: first the new rate, then the texts that show it.
            if (FHost.UpdateZoomTexts)
                FHost.UpdateZoomTexts();
        });
    Add(L::View, QStringLiteral("actBrowseBack"), QStringLiteral("Browse Back"))
        .Icon(0xF004D /* arrow-left */)
        .Hide();
    Add(L::View, QStringLiteral("actBrowseForward"), QStringLiteral("Browse Forward"))
        .Icon(0xF0054 /* arrow-right */)
        .Hide();
    Add(L::View, QStringLiteral("actViewSaveDesktop"), QStringLiteral("&Save..."))
        .Icon(0xF1948 /* view-dashboard-edit-outline */)
        .Ex([this] {
            if (FHost.SaveLayout)
                FHost.SaveLayout();
        });
    Add(L::View, QStringLiteral("actViewDeleteDesktop"), QStringLiteral("&Delete..."))
        .Icon(0xF0C62 /* delete-sweep-outline */)
        .Ex([this] {
            if (FHost.DeleteLayout)
                FHost.DeleteLayout();
        });
    // The left and right commands share one host callback. The argument tells the side: true for
    // the left sidebars here, false for the right ones below.
    Add(L::View, QStringLiteral("actViewToggleLeftSidebars"), QStringLiteral("Toggle &Left Sidebars"),
        { QKeySequence(Qt::Key_F12) })
        .Icon(0xF10AA /* dock-left */)
        .In(M::View, 110)
        .Ex([this] {
            if (FHost.ToggleSidebars)
                FHost.ToggleSidebars(true);
        });
    Add(L::View, QStringLiteral("actViewToggleRightSidebars"), QStringLiteral("Toggle &Right Sidebars"),
        { QKeySequence(Qt::SHIFT | Qt::Key_F12) })
        .Icon(0xF10AB /* dock-right */)
        .In(M::View, 120)
        .Ex([this] {
            if (FHost.ToggleSidebars)
                FHost.ToggleSidebars(false);
        });
    // The check mark is read from the host each time and not stored here, so it also follows a
    // change of the window made by other means. Without the callback the action counts as
    // unchecked.
    Add(L::View, QStringLiteral("actViewToggleFullScreen"), QStringLiteral("Toggle &Full Screen"),
        { QKeySequence(Qt::Key_F11) })
        .Icon(0xF0293 /* fullscreen */)
        .In(M::View, 130)
        .Chk([this] { return FHost.IsFullScreen && FHost.IsFullScreen(); })
        .Ex([this] {
            if (FHost.ToggleFullScreen)
                FHost.ToggleFullScreen();
        });
    Add(L::View, QStringLiteral("actViewShowPanBtn"), QStringLiteral("Show &Pan Button"))
        .Icon(0xF0BB4 /* pan */)
        .In(M::View, 250)
        .Hide()
        .Ex([] { GetAppSetting().ShowPanButton = !GetAppSetting().ShowPanButton; });
    Add(L::View, QStringLiteral("actViewSetFloatingAddRemoveBtnsSize"),
        QStringLiteral("S&et Floating Add/Remove Buttons Size..."))
        .Icon(0xF0A68 /* resize */);
    Add(L::View, QStringLiteral("actViewShowFloatingAddRemoveBtns"),
        QStringLiteral("Show &Floating Add/Remove Buttons"))
        .Icon(0xF0993 /* plus-minus-box */)
        .In(M::View, 240)
        .En([] {
            // The buttons belong to the mind map view, so the command is disabled while the
            // container shows another view or when there is no container.
            IMMViewCntr* c = App().ActiveViewCntr();
            return c && c->IsMindMapViewActive();
        })
        .Chk([] { return GetAppSetting().ShowSmallFloatingButtons; })
        .Ex([] {
            // The setting is flipped before the view is refreshed, so that the refresh already
            // works with the new value. The other way round, the buttons on screen would lag one
            // click behind the check mark.
            GetAppSetting().ShowSmallFloatingButtons = !GetAppSetting().ShowSmallFloatingButtons;
            // Buttons shown now go at once (or come for the topic under the mouse).
            auto* c = dynamic_cast<TfrmMMViewCntr*>(App().ActiveViewCntr());
            // If the container is of another class or has no mind map view, the setting has still
            // been changed and just the immediate refresh is left out.
            if (TfrmMMView* v = c ? c->GetMindMapView() : nullptr)
                v->UpdateFloatingButtons(TfrmMMView::TFloatingBtnsRefresh::Normal);
        });
    Add(L::View, QStringLiteral("actViewHomemap"), QStringLiteral("&Homemap"),
        { QKeySequence(Qt::ALT | Qt::Key_Home) })
        .Icon(0xF06A1 /* home-outline */)
        .In(M::View, 230)
        .Ex([] { App().Docs().ShowHomemap(false); });
    Add(L::View, QStringLiteral("actViewWelcomePage"), QStringLiteral("&Start Page"))
        .Icon(0xF0A1D /* view-dashboard-outline */)
        .In(M::View, 220)
        .In(M::ToolsBar, 5)
        .En([] { return true; })
        .Ex([this] {
            if (FHost.ShowHideWelcomePage)
                FHost.ShowHideWelcomePage(true, false);
        });
    Add(L::View, QStringLiteral("actViewShowTaskRelationInMap"), QStringLiteral("Show Task &Relation In Map"))
        .Icon(0xF0D3D /* transit-connection-variant */)
        .In(M::View, 340)
        .Hide();
    Add(L::View, QStringLiteral("actViewShowTaskInfoInMap"), QStringLiteral("Show Task Info In Map"))
        .Icon(0xF0C44 /* calendar-check-outline */)
        .In(M::View, 330)
        .En([] { return true; })
        .Ex([] {});
    Add(L::View, QStringLiteral("actShowProjectFolder"), QStringLiteral("&Project Folder"))
        .Icon(0xF0255 /* folder-multiple-outline */)
        .In(M::View, 210)
        .Ex([this] {
            if (FHost.ShowProjectFolder)
                FHost.ShowProjectFolder();
        });

    // Navigate list.
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel1"), QStringLiteral("Expand &1 Level"))
        .Icon(0xF03A6 /* numeric-1-box-outline */)
        .Ex([] { App().Views().ExpandMouseNearTopic(1); });
    // These folding commands work on the topic near the mouse. The actNavShow commands further
    // down offer the same levels for the selected topic, so a change to the levels belongs in both
    // groups.
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel2"), QStringLiteral("Expand &2 Levels"))
        .Icon(0xF03A9 /* numeric-2-box-outline */)
        .Ex([] { App().Views().ExpandMouseNearTopic(2); });
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel3"), QStringLiteral("Expand &3 Levels"))
        .Icon(0xF03AC /* numeric-3-box-outline */)
        .Ex([] { App().Views().ExpandMouseNearTopic(3); });
    // The value -1 stands for all levels, here and in the table for the selected topic below.
    Add(L::Navigate, QStringLiteral("actFoldingShowAllLevel"), QStringLiteral("Expand &All Levels"))
        .Icon(0xF004C /* arrow-expand-all */)
        .Ex([] { App().Views().ExpandMouseNearTopic(-1); });
    // Goes through the method of this class, because the topic may be one whose folding button was
    // right-clicked without being selected. The variant for the selected topic below calls the
    // views controller directly.
    Add(L::Navigate, QStringLiteral("actFoldingToggle"), QStringLiteral("&Toggle Expanding"))
        .Icon(0xF054F /* unfold-more-horizontal */)
        .Ex([this] { ToggleExpandingOfTopic(); });
    Add(L::Navigate, QStringLiteral("actNavGotoCentralTopic"), QStringLiteral("Goto Central Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_Home) })
        .Icon(0xF04FE /* target */)
        .In(M::Navigate, 110)
        .En(A::MapView)
        .Ex([] { App().Views().GotoRootTopic(); });
    Add(L::Navigate, QStringLiteral("actNavGotoLastTopic"), QStringLiteral("Goto &Last Inserted Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_End) })
        .Icon(0xF02DA /* history */)
        .In(M::Navigate, 120)
        .En(A::MapView)
        .Ex([] { App().Views().GotoLastInsertedTopic(); });
    // Four parallel tables describe the level commands, and row i of each belongs to the same
    // action. A new command needs a row in all four and a higher bound in the loop.
    const std::pair<int, const char*> levels[] = { { 1, "Expand &1 Level" }, { 2, "Expand &2 Levels" },
        { 3, "Expand &3 Levels" }, { -1, "Expand &All Levels" } };
    const char* const levelNames[] = { "actNavShowLevel1BaseOnSelected", "actNavShowLevel2BaseOnSelected",
        "actNavShowLevel3BaseOnSelected", "actNavShowAllLevelBaseOnSelected" };
    const Qt::Key levelKeys[] = { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_A };
    const int levelGlyphs[] = { 0xF03A6 /* numeric-1-box-outline */, 0xF03A9 /* numeric-2-box-outline */,
        0xF03AC /* numeric-3-box-outline */, 0xF004C /* arrow-expand-all */ };
    // For i = 2 this gives level 3, Shift+Alt+3 and position 30; for i = 3 it gives level -1,
    // Shift+Alt+A and position 40. Toggle Expanding follows with position 50.
    for (int i = 0; i < 4; ++i) {
        // Copied into a local because the handler captures it by value. The tables are gone by the
        // time the handler runs.
        const int level = levels[i].first;
        Add(L::Navigate, QString::fromLatin1(levelNames[i]), QString::fromLatin1(levels[i].second),
            { QKeySequence(Qt::SHIFT | Qt::ALT | levelKeys[i]) })
            .Icon(levelGlyphs[i])
            .In(M::Navigate, 10 * (i + 1))
            .En(A::OneTopic)
            .Ex([level] { App().Views().ExpandSelectedTopic(level); });
    }
    Add(L::Navigate, QStringLiteral("actNavToggleExpandingBaseOnSelected"),
        QStringLiteral("&Toggle Expanding"), { QKeySequence(Qt::CTRL | Qt::Key_D) })
        .Icon(0xF054F /* unfold-more-horizontal */)
        .In(M::Navigate, 50)
        .En(A::OneTopic)
        .Ex([] { App().Views().ToggleExpanding(); });
    Add(L::Navigate, QStringLiteral("actNavFocusMap"), QStringLiteral("&Focus Working Area"),
        { QKeySequence(Qt::CTRL | Qt::Key_F12) })
        .Icon(0xF02F1 /* image-filter-center-focus */)
        .In(M::Navigate, 130)
        .En(A::HasCntr)
        .Ex([] { App().Views().FocusWorkingMap(); });
}

void TfrmActions::ToggleExpandingOfTopic()
{
    // A selected topic takes precedence. The topic whose folding button was right-clicked is used
    // just when nothing is selected, and without either one the command does nothing.
    TmmTopic* topic = App().GetLastSelectedTopic();
    if (!topic)
        topic = App().GetTopicWhichFoldingBtnIsClickedByRightBtn();
    if (!topic)
        return;
    // The scope lives until the method returns and so encloses the change of the expanded state.
    // It is opened on the topic's own document, which need not be looked up through the active
    // map.
    TmtUpdateScope scope(topic->GetDoc());
    topic->SetIsExpanded(!topic->GetIsExpanded());
}

// Simple commands go straight to a controller or to a host callback. Inserts that depend on the
// selection, the side or the mouse go to methods of this class, which is why those handlers
// capture this. The local predicates are copied into the lambdas, so they remain valid after the
// method ends.
void TfrmActions::AddInsertTopicFormatLists()
{
    using L = TmtActionList;
    using M = TmtMenu;
    // Having a map is enough here, although the hint asks for a topic: InsertSubTopic selects the
    // central topic by itself when nothing is selected.
    Add(L::Insert, QStringLiteral("actInsertSubTopic"), QStringLiteral("Insert &Subtopic"),
        { QKeySequence(Qt::Key_Insert) }, QStringLiteral("Insert a Subtopic (select a topic first)"))
        .Icon(0xF060D /* subdirectory-arrow-right */)
        .In(M::Insert, 10)
        .In(M::ToolsBar, 30)
        .En(A::HasMap)
        .Ex([this] { InsertSubTopic(); });
    // The floating buttons' menu: one sub-topic item for a normal topic, the
    // right and left items for the central topic or a floating topic.
    const auto nearNormal = [] {
        const TmmTopic* t = MouseNearTopic();
        return t && !t->IsRoot() && !t->IsFloating();
    };
    const auto nearRootOrFloating = [] {
        const TmmTopic* t = MouseNearTopic();
        return t && (t->IsRoot() || t->IsFloating());
    };
    // No side is given, because the new topic goes under a normal topic, which already has one.
    // The pair below must name the side, since a central or floating topic can have subtopics on
    // both.
    Add(L::Insert, QStringLiteral("actInsertSubtopicForMouseNearTopic"), QStringLiteral("Insert &Subtopic"))
        .Icon(0xF060D /* subdirectory-arrow-right */)
        .Hide()
        .Show(nearNormal)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msUnspecified, true); });
    Add(L::Insert, QStringLiteral("actInsertRightSubtopicForMouseNearTopic"),
        QStringLiteral("Insert &Subtopic"))
        .Icon(0xF060D /* subdirectory-arrow-right */)
        .Hide()
        .Show(nearRootOrFloating)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msRight, false); });
    // Differs from the item before it in the side and in the direction of the arrow. The captions
    // are the same, so the icon is what tells the two apart for the user.
    Add(L::Insert, QStringLiteral("actInsertLeftSubtopicForMouseNearTopic"),
        QStringLiteral("Insert &Subtopic"))
        .Icon(0xF060C /* subdirectory-arrow-left */)
        .Hide()
        .Show(nearRootOrFloating)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msLeft, false); });
    Add(L::Insert, QStringLiteral("actInsertMultiSubTopics"), QStringLiteral("&Quick Insert Multiple Topics"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B) },
        QStringLiteral("Also can be used to convert linear text to topics"))
        .Icon(0xF0412 /* playlist-plus */)
        .In(M::Insert, 140)
        .En(A::OneTopicOnView)
        .Ex([] {
            // The handler tests more than the enabled condition does: the map view must be active,
            // no caption may be open for editing, and topics must be selected. Otherwise it does
            // nothing.
            if (A::MapView() && !A::Editing() && A::Topics())
                App().Edits().InsertMultiSubtopicsFromWindow();
        });
    // Qt has separate codes for the main Return key and the Enter key of the numeric keypad, so
    // both are listed. The next action does the same without Shift.
    Add(L::Insert, QStringLiteral("actInsertTopicBefore"), QStringLiteral("Insert &Topic Before Current"),
        { QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter) },
        QStringLiteral("Insert a sibling topic before current selected topic"))
        .Icon(0xF04F4 /* table-row-plus-before */)
        .In(M::Insert, 120)
        .En(A::Topics)
        .Ex([this] { InsertTopicBefore(); });
    Add(L::Insert, QStringLiteral("actInsertTopicAfter"), QStringLiteral("Insert Topic &After Current"),
        { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) },
        QStringLiteral("Insert a sibling topic after current selected topic"))
        .Icon(0xF04F3 /* table-row-plus-after */)
        .In(M::Insert, 130)
        .In(M::ToolsBar, 35)
        .En(A::Topics)
        .Ex([this] { InsertTopicAfter(); });
    Add(L::Insert, QStringLiteral("actInsertParentTopic"), QStringLiteral("Insert &Parent Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_Insert) })
        .Icon(0xF160E /* family-tree */)
        .In(M::Insert, 110)
        .En(A::Topics)
        .Ex([] { App().Edits().InsertParentTopic(); });
    // True just for an open map with an empty selection. It counts glyphs and not topics, so any
    // selected glyph disables the two inserts that use it. Without a map it is false, not true.
    const auto nothingSelected = [] {
        TMindMap* map = App().ActiveMindMap();
        return map && map->GetSelectedGlyphs()->Count() == 0;
    };
    // The canvas menu's inserts at the point of the right click.
    Add(L::Insert, QStringLiteral("actInsertFloatingText"), QStringLiteral("Insert Floating T&ext"))
        .Icon(0xF0284 /* format-text */)
        .En(nothingSelected)
        .Ex([this] { InsertAtMouse(true); });
    // Unlike actInsertFloatingText, which inserts at once at the mouse point, this one starts an
    // insert mode in the views controller. The two floating topic commands below are divided in
    // the same way.
    Add(L::Insert, QStringLiteral("actInsert_StartInsertFloatingText"),
        QStringLiteral("Insert Floating T&ext"), {}, QStringLiteral("Insert a floating text"))
        .Icon(0xF0284 /* format-text */)
        .In(M::Insert, 40)
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertFloatingText(); });
    Add(L::Insert, QStringLiteral("actInsert_StartInsertFloatTopic"),
        QStringLiteral("Insert &Floating Topic"), {}, QStringLiteral("Insert a floating topic"))
        .Icon(0xF065F /* shape-rectangle-plus */)
        .In(M::Insert, 30)
        .In(M::ToolsBar, 40)
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertFloatingTopic(); });
    // Uses the same method as the floating text; the argument false asks for a topic and true for
    // a text.
    Add(L::Insert, QStringLiteral("actInsertFloatTopic"), QStringLiteral("Insert &Floating Topic"))
        .Icon(0xF065F /* shape-rectangle-plus */)
        .En(nothingSelected)
        .Ex([this] { InsertAtMouse(false); });
    Add(L::Insert, QStringLiteral("actInsertAnnotation"), QStringLiteral("Insert A&nnotation"))
        .Icon(0xF0189 /* comment-text-outline */)
        .In(M::Insert, 210)
        .Hide();
    // The straight and the curved relation differ just in the link type they pass on. The curved
    // one has the lower numbers in both menus, 220 and 10 against 230 and 20, although it is added
    // second.
    Add(L::Insert, QStringLiteral("actInsertRelationStraight"), QStringLiteral("&Straight Relation"), {},
        QStringLiteral("Insert a topic relation - straight"))
        .Icon(0xF055E /* vector-line */)
        .In(M::Insert, 230)
        .In(M::RelationDrop, 20)
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertExtraLink(eltStraight); });
    Add(L::Insert, QStringLiteral("actInsertRelation"), QStringLiteral("&Curved Relation"), {},
        QStringLiteral("Insert a topic relation - Bezier curve"))
        .Icon(0xF0559 /* vector-curve */)
        .In(M::Insert, 220)
        .In(M::RelationDrop, 10)
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertExtraLink(eltBezier); });
    Add(L::Insert, QStringLiteral("actInsertBoundary"), QStringLiteral("Insert &Boundary"))
        .Icon(0xF0F82 /* select-group */)
        .In(M::Insert, 240)
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertLinkedMap"), QStringLiteral("Create &Linked Map From Here..."),
        {}, QStringLiteral("Create a new mind map and link to it from current topic"))
        .Icon(0xF1178 /* file-link-outline */)
        .In(M::Insert, 320)
        .En(A::OneTopicOnView)
        .Ex([this] { InsertLinkedMap(); });
    Add(L::Insert, QStringLiteral("actInsertSaveSubtopicsAsLinkMap"),
        QStringLiteral("Save Subtopics as Linked Map"))
        .Icon(0xF102E /* file-export-outline */)
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertSubtopicsFromLinkedMap"),
        QStringLiteral("Create Subtopics From Linked Map"))
        .Icon(0xF0645 /* file-tree */);
    // Task actions: no topic is a task in this program, so they stay hidden and disabled.
    Add(L::Insert, QStringLiteral("actInsertTask"), QStringLiteral("Insert &Task"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T) })
        .Icon(0xF00F3 /* calendar-plus */)
        .In(M::Insert, 20)
        .Hide()
        .En([] { return false; });
    for (const char* name : { "actInsertTaskForMouseNearTopic", "actInsertRightTaskForMouseNearTopic",
             "actInsertLeftTaskForMouseNearTopic" })
        Add(L::Insert, QString::fromLatin1(name), QStringLiteral("Insert &Task"))
            .Icon(0xF00F3 /* calendar-plus */)
            .Hide()
            .En([] { return false; });
    Add(L::Insert, QStringLiteral("actInsertResource"), QStringLiteral("Insert &Resource"),
        { QKeySequence(Qt::CTRL | Qt::Key_R) })
        .Icon(0xF0801 /* account-plus-outline */)
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertResourceForMouseNearTopic"), QStringLiteral("Insert &Resource"))
        .Icon(0xF0801 /* account-plus-outline */)
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertLeftResourceForMouseNearTopic"),
        QStringLiteral("Insert &Resource"))
        .Icon(0xF0801 /* account-plus-outline */)
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertRightResourceForMouseNearTopic"),
        QStringLiteral("Insert &Resource"))
        .Icon(0xF0801 /* account-plus-outline */)
        .Hide();

    // Topic list.
    Add(L::Topic, QStringLiteral("actTopicIconGroups"), QStringLiteral("Icons"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I) }, QStringLiteral("Attach icons to topic(s)"))
        .Icon(0xF01F2 /* emoticon-outline */)
        .In(M::Topic, 20)
        .In(M::ToolsBar, 70)
        .En(A::Topics)
        .Ex([this] {
            if (FHost.ShowIconGroups)
                FHost.ShowIconGroups(true);
        });
    Add(L::Topic, QStringLiteral("actTopicClearIcons"), QStringLiteral("Clear Icons"))
        .Icon(0xF1CB7 /* emoticon-remove-outline */)
        .En(A::TopicsOnView)
        .Ex([] { App().Icons().ClearIconsOfSelectedTopics(); });
    Add(L::Topic, QStringLiteral("actTopicDeleteSelectedIcon"), QStringLiteral("Remove Legacy Icon"))
        .Icon(0xF015A /* close-circle-outline */)
        .En(A::Topics)
        .Ex([] {
            // The three calls are tried in order and the chain stops at the first that returns
            // true: the selected icon, then the one clicked with the right button, then the one
            // clicked with the left. Thus a single command does not go on to a second icon once
            // one has been deleted.
            if (!App().Icons().DeleteSelectedIconOfSelectedTopic()
                && !App().Icons().DeleteRightBtnClickedIcon())
                App().Icons().DeleteLeftBtnClickedIcon();
        });
    Add(L::Topic, QStringLiteral("actTopicNotes"), QStringLiteral("Text No&tes"),
        { QKeySequence(Qt::CTRL | Qt::Key_T) }, QStringLiteral("Show/edit text notes for selected topic"))
        .Icon(0xF11D7 /* note-text-outline */)
        .In(M::Topic, 30)
        .In(M::ToolsBar, 75)
        .En(A::Topics)
        .Ex([this] {
            if (FHost.ShowNotes)
                FHost.ShowNotes(true);
        });
    Add(L::Topic, QStringLiteral("actTopicClearNotes"), QStringLiteral("&Clear Notes"))
        .Icon(0xF1652 /* note-remove-outline */)
        .In(M::Topic, 35)
        .En(A::Topics)
        .Ex([] { App().Links().ClearTopicNotes(); });
    Add(L::Topic, QStringLiteral("actTopicImgFromLib"), QStringLiteral("Toggle &Image Library"),
        { QKeySequence(Qt::CTRL | Qt::Key_M) },
        QStringLiteral("Show images that you can attach to selected topic(s)"))
        .Icon(0xF02EF /* image-multiple-outline */)
        .In(M::TopicImage, 10)
        .In(M::ImageDrop, 10)
        .En([] {
            // The library can be opened without a selected topic; an active mind map view is
            // enough. Image From File, by contrast, needs one topic to put the image on.
            IMMViewCntr* c = App().ActiveViewCntr();
            return c && c->IsMindMapViewActive();
        })
        .Ex([this] {
            if (FHost.ShowImageLib)
                FHost.ShowImageLib(true);
        });
    Add(L::Topic, QStringLiteral("actTopicImgFromFile"), QStringLiteral("Image From &File"))
        .Icon(0xF0EB0 /* file-image-outline */)
        .In(M::Insert, 310)
        .In(M::TopicImage, 20)
        .In(M::ImageDrop, 20)
        .En(A::OneTopicOnView)
        .Ex([this] { TopicImageFromFile(); });
    Add(L::Topic, QStringLiteral("actTopicClearImage"), QStringLiteral("&Clear Image"))
        .Icon(0xF11D1 /* image-off-outline */)
        .In(M::TopicImage, 110)
        .In(M::ImageDrop, 40)
        .En(A::TopicsOnView)
        .Ex([] { App().Icons().ClearImage(); });
    Add(L::Topic, QStringLiteral("actTopicResetImgSize"), QStringLiteral("&Reset image size"))
        .Icon(0xF0C8D /* image-size-select-actual */)
        .In(M::TopicImage, 40)
        .En(A::TopicsOnView)
        .Ex([] { App().Format().ResetTopicImageSize(true); });
    Add(L::Topic, QStringLiteral("actTopicDrawImage"), QStringLiteral("&Draw Image  (Double Click Image)"))
        .Icon(0xF0F49 /* draw */)
        .In(M::TopicImage, 30)
        .In(M::ImageDrop, 30)
        .En(A::OneTopicOnView)
        .Ex([] { App().Icons().DrawTopicImage(); });
    Add(L::Topic, QStringLiteral("actTopicAttachment"), QStringLiteral("&Add Attachment"),
        { QKeySequence(Qt::CTRL | Qt::Key_J) }, QStringLiteral("Attach an attachment to selected topic"))
        .Icon(0xF03E2 /* paperclip */)
        .In(M::Topic, 55)
        .In(M::ToolsBar, 85)
        .En(A::Topics)
        .Ex([this] {
            TmmTopic* t = App().GetLastSelectedTopic();
            // The order of the three tests matters. The dialog opens only for an existing topic,
            // and the panel is shown only if the dialog returns true. The callback is tested last,
            // so an attachment can still be added when the host has no panel.
            if (t && App().Links().ShowAddAttachDlg(t) && FHost.ShowAttachPanel)
                FHost.ShowAttachPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicShowAttachments"), QStringLiteral("Sho&w Attachments"))
        .Icon(0xF0066 /* attachment */)
        .In(M::Topic, 60)
        .En([] {
            // With several topics selected, the last selected one alone decides whether the
            // command is enabled. Attachments on the other topics do not count.
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::Topics() && t && t->Attachments().HasAttachments();
        })
        .Ex([this] {
            if (FHost.ShowAttachPanel)
                FHost.ShowAttachPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicHyperlink"), QStringLiteral("Add &Hyperlink..."),
        { QKeySequence(Qt::CTRL | Qt::Key_H) }, QStringLiteral("Attach a hyperlink to selected topic"))
        .Icon(0xF0C94 /* link-plus */)
        .In(M::Topic, 40)
        .In(M::ToolsBar, 80)
        .En(A::OneTopic)
        .Ex([this] {
            TmmTopic* t = App().GetLastSelectedTopic();
            // Same order as for the attachment: topic, dialog, callback. A cancelled dialog leaves
            // the panels as they are.
            if (t && App().Links().ShowAddHyperlinkDlg(t) && FHost.ShowHyperlinksPanel)
                FHost.ShowHyperlinksPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicOpenDefaultLink"), QStringLiteral("Open &Default Hyperlink"))
        .Icon(0xF03CC /* open-in-new */)
        .In(M::Topic, 50)
        .En([] {
            // Opening the link and showing the list both need a hyperlink on the last selected
            // topic. They differ in the test of the selection: this one uses OneTopicOnView, the
            // list below uses OneTopic.
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::OneTopicOnView() && t && t->HasHyperlinks();
        })
        .Ex([] { App().Links().OpenDefaultHyperlink(); });
    Add(L::Topic, QStringLiteral("actTopicShowHyperlinks"), QStringLiteral("&Show Hyperlinks"))
        .Icon(0xF0339 /* link-variant */)
        .In(M::Topic, 45)
        .En([] {
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::OneTopic() && t && t->HasHyperlinks();
        })
        .Ex([this] {
            if (FHost.ShowHyperlinksPanel)
                FHost.ShowHyperlinksPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicTaskInfo"), QStringLiteral("Edit T&ask Info"),
        { QKeySequence(Qt::Key_F9) }, QStringLiteral("Show/edit task info for selected topic"))
        .Icon(0xF08A7 /* calendar-edit */)
        .En(A::MapView)
        .Ex([] { App().Views().ShowTaskInfoSidebar(true, false); });
    Add(L::Topic, QStringLiteral("actTopicResource"), QStringLiteral("Edit &Resource Info"),
        { QKeySequence(Qt::Key_F8) })
        .Icon(0xF0FFB /* account-edit-outline */)
        .Hide();
    Add(L::Topic, QStringLiteral("actTopicOthers"), QStringLiteral("&Others..."))
        .Icon(0xF01D8 /* dots-horizontal */)
        .In(M::Topic, 65)
        .Hide();
    Add(L::Topic, QStringLiteral("actTopicEmailRes"), QStringLiteral("Send &Email to Resource"))
        .Icon(0xF1870 /* email-fast-outline */)
        .Hide()
        .Ex([] { App().Tasks().SendEmailToSelectedResource(); });

    // Format list.
    Add(L::Format, QStringLiteral("actFormatNumbering"), QStringLiteral("&Numbering"))
        .Icon(0xF027B /* format-list-numbered */)
        .In(M::Format, 110)
        .En(A::TopicsOnView)
        .Ex([] {
            // The numbering dialog is not part of the general dialog service, so the service is
            // cast to the shell's own class. If another implementation or none is set, the cast
            // gives null and the command ends without a change.
            auto* dialogs = dynamic_cast<TmtShellDialogs*>(App().Services().Dialogs);
            QString format;
            bool remove = false;
            // The dialog returns its answers through format and remove. If it returns false, both
            // are ignored and the numbering stays as it is.
            if (!dialogs || !dialogs->ShowNumberingDlg(format, remove))
                return;
            // Removal wins over the format: when remove is set, whatever stands in format is not
            // used.
            if (remove)
                App().Tasks().ClearChildNumbering();
            else
                App().Tasks().SetChildNumberingFormat(format);
        });
    Add(L::Format, QStringLiteral("actTextLeftAlign"), QStringLiteral("Align Left"))
        .Icon(0xF0262 /* format-align-left */);
    Add(L::Format, QStringLiteral("actTextCenterAlign"), QStringLiteral("Align Center"))
        .Icon(0xF0260 /* format-align-center */);
    Add(L::Format, QStringLiteral("actTextRightAlign"), QStringLiteral("Align Right"))
        .Icon(0xF0263 /* format-align-right */);
    // The colour of the formatting toolbar's palette on the selection.
    Add(L::Format, QStringLiteral("actFormatFillColor"), QStringLiteral("Fill Color"))
        .Icon(0xF0266 /* format-color-fill */)
        .En(A::TopicsOnView)
        .Ex([this] { ApplyPaletteColor(TmtPalette::Fill); });
    // Line and font colours apply to a relation as well as to topics, so their conditions are
    // wider than that of the fill colour, which a relation does not take here.
    Add(L::Format, QStringLiteral("actFormatLineColor"), QStringLiteral("Line Color"))
        .Icon(0xF00C9 /* border-color */)
        .En([] { return A::TopicsOnView() || A::Relation(); })
        .Ex([this] { ApplyPaletteColor(TmtPalette::Line); });
    Add(L::Format, QStringLiteral("actFormatFontColor"), QStringLiteral("Font Color"))
        .Icon(0xF069E /* format-color-text */)
        .En([] { return A::TopicsOnView() || A::Relation(); })
        .Ex([this] { ApplyPaletteColor(TmtPalette::Font); });
    Add(L::Format, QStringLiteral("actFormatPainter"), QStringLiteral("Format Painter"))
        .Icon(0xF027C /* format-paint */);
    // Bold stands apart from the three styles below because it also works on a selected relation.
    // That is why it has its own handler, FormatBold, in place of ToggleStyle.
    Add(L::Format, QStringLiteral("actFormatBold"), QStringLiteral("Bold"),
        { QKeySequence(Qt::CTRL | Qt::Key_B) }, QStringLiteral("Bold fonts for selected topic(s)"))
        .Icon(0xF0264 /* format-bold */)
        .In(M::FormattingBar, 230)
        .En([] { return A::Topics() || A::Relation(); })
        .Chk([] {
            // The relation's font is asked only when no topics are selected. In all other cases
            // the selected topics decide, and the action is checked when each of them is bold.
            TMindMap* map = App().ActiveMindMap();
            // The style is a set of flags in one number, so bold is tested by its bit. A font that
            // is bold and italic counts as bold here.
            if (!A::Topics() && map && map->GetSelectedExtraLink())
                return (map->GetSelectedExtraLink()->GetFont()->GetStyle() & fsBold) != 0;
            return AllHave(fsBold);
        })
        .Ex([this] { FormatBold(); });
    // The styles, captions, keys and icons are parallel tables again: row i in each describes the
    // same action, and the loop bound of 3 must match their length.
    const std::pair<const char*, TFontStyle> styles[] = { { "actFormatItalic", fsItalic },
        { "actFormatUnderline", fsUnderline }, { "actFormatStrike", fsStrikeOut } };
    const char* const styleCaptions[] = { "Italic", "Underline", "Strike Out" };
    const QKeySequence styleKeys[]
        = { QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence() };
    const int styleGlyphs[] = { 0xF0277 /* format-italic */, 0xF0287 /* format-underline */,
        0xF0281 /* format-strikethrough-variant */ };
    for (int i = 0; i < 3; ++i) {
        // Each pass has its own copy of the style, which the two lambdas capture by value. They
        // can therefore be called after the tables have gone.
        const TFontStyle style = styles[i].second;
        QList<QKeySequence> keys;
        // Strike Out has no shortcut; its entry in the table is an empty key sequence. It is left
        // out here, so the action gets an empty list and not a list holding an empty shortcut.
        if (!styleKeys[i].isEmpty())
            keys << styleKeys[i];
        // The positions come out as 240, 250 and 260, right after Bold with 230. The check mark
        // and the toggle both rest on AllHave, so a checked action is one whose next click removes
        // the style.
        Add(L::Format, QString::fromLatin1(styles[i].first), QString::fromLatin1(styleCaptions[i]), keys)
            .Icon(styleGlyphs[i])
            .In(M::FormattingBar, 240 + 10 * i)
            .En(A::Topics)
            .Chk([style] { return AllHave(style); })
            .Ex([style] { ToggleStyle(style); });
    }
    Add(L::Format, QStringLiteral("actFormatMapProperties"), QStringLiteral("Canvas &Properties"))
        .Icon(0xF0E0C /* palette-outline */)
        .In(M::Format, 10)
        .En(A::MapView)
        .Ex([] { App().Format().ShowMapPropDlg(false); });
    Add(L::Format, QStringLiteral("actFormatAlignVertically"), QStringLiteral("Align &Vertically"), {},
        QStringLiteral("Align selected topics vertically base on the last selected one"))
        .Icon(0xF11C6 /* align-vertical-center */)
        .In(M::Format, 120)
        .En([] {
            // One command serves two kinds of selection, floating topics and subtopics, and it is
            // enough that one of the two can be aligned. Both questions are put to the edits
            // controller only when the test for selected topics has passed.
            return A::TopicsOnView()
                && (App().Edits().CanAlignSelectedFloatingTopicsVertically()
                    || App().Edits().CanAlignSelectedSubtopicsVertically());
        })
        .Ex([] { App().Edits().AlignTopicsVertically(); });
    Add(L::Format, QStringLiteral("actFormatCenterMap"), QStringLiteral("&Center Map In Canvas"))
        .Icon(0xF01A3 /* crosshairs */)
        .In(M::Format, 30)
        .En(A::MapView)
        .Ex([this] { CenterMap(); });
    Add(L::Format, QStringLiteral("actFormatResetTopicsPositions"),
        QStringLiteral("&Reset All Topic Positions"))
        .Icon(0xF099B /* restore */)
        .In(M::Format, 40)
        .En(A::MapView)
        .Ex([] { App().Edits().ResetAllTopicPositions(); });
    Add(L::Format, QStringLiteral("actFormatArrowStyles"), QStringLiteral("Arrow Styles"))
        .Icon(0xF0443 /* ray-start-arrow */)
        .En(A::Relation);
    Add(L::Format, QStringLiteral("actFormatReversChildOrder"), QStringLiteral("Reverse Subtopic &Order"))
        .Icon(0xF04E2 /* swap-vertical */)
        .In(M::Format, 50)
        .En([] {
            // The last selected topic must have a parent, so a topic at the top of its tree
            // disables the command. With several topics selected, the others are not tested.
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::TopicsOnView() && t && t->HasParent();
        })
        .Ex([] { App().Edits().ReverseChildOrder(); });
    Add(L::Format, QStringLiteral("actFormatShowHintForTopicFormatToolbar"), QStringLiteral("Topic Formats"))
        .Icon(0xF06D6 /* format-font */)
        .In(M::Format, 20)
        .Ex([this] {
            if (FHost.ShowTopicFormatToolbarHint)
                FHost.ShowTopicFormatToolbarHint();
        });
}

void TfrmActions::InsertSubTopic()
{
    TMindMap* map = App().ActiveMindMap();
    // Leaves before anything is selected or changed if there is no map or a caption is being
    // edited, because the insert would otherwise start beneath an open editor.
    if (!map || A::Editing())
        return;
    bool asTask = false;
    {
        // The inner block closes the update scope before the insert starts, so the scope covers
        // just the change of the selection. asTask is declared outside because it is needed after
        // the block.
        TmtUpdateScope scope(map);
        // With an empty selection the central topic becomes the parent. Any selected glyph
        // prevents this, even if it is not a topic, and the insert then works with the selection
        // as it is.
        if (map->GetSelectedGlyphs()->Count() == 0 && map->GetRootTopic())
            map->SelectSingleGlyph(map->GetRootTopic());
        // Read after the step above, since that step may just have selected the central topic.
        const TmmTopic* last = App().GetLastSelectedTopic();
        // A subtopic of a task is to become a task too, but not one directly below the central
        // topic or a floating topic. As noted with the task actions, no topic is a task in this
        // program, so the result is false.
        asTask = last && !last->IsRoot() && !last->IsFloating() && last->Task().IsTask();
    }
    App().Edits().InsertSubTopicBaseOnSelected(asTask, msUnspecified, true);
}

// "Before" means above on the screen, not earlier in the list of children. All three conditions
// must hold: a map, no open editor and a last selected topic.
void TfrmActions::InsertTopicBefore()
{
    TMindMap* map = App().ActiveMindMap();
    TmmTopic* last = App().GetLastSelectedTopic();
    if (!map || A::Editing() || !last)
        return;
    // Where the view draws siblings bottom-up, the place above a topic is the one after it in the
    // list. Take children A, B shown as B, A from top to bottom: inserting X above A means next
    // after A, giving the list A, X, B, which is shown as B, X, A.
    if (ActiveViewReversesOrder(last))
        App().Edits().InsertNextSiblingTopicBaseOnSelected(last->GetSide(), false);
    else
        App().Edits().InsertPrevSiblingTopicBaseOnSelected(last->GetSide());
}

// Mirrors InsertTopicBefore but has two extra cases, for topics without siblings and for a crowded
// right side. An open caption editor does not stop it as long as there is a last selected topic.
void TfrmActions::InsertTopicAfter()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    TmmTopic* last = App().GetLastSelectedTopic();
    if (A::Editing() && !last)
        return;
    if (!last)
        return;
    // The central topic and floating topics have no siblings, so Return gives them a subtopic
    // instead. The action is run by its name, so this takes the same way as the menu command and
    // not a copy of its code.
    if (last->IsRoot() || last->IsFloating()) {
        ExecuteAction(QStringLiteral("actInsertSubTopic"));
        return;
    }
    TmmTopic* parent = last->GetParentTopic();
    // Starts the left side once the right side of the central topic has filled up. With four
    // topics on the right and none on the left, a sibling of a right one goes to the left. With
    // three on the right it stays there, and as soon as the left side has a topic the rule no
    // longer applies. Deeper topics are not affected, because their parent is not the central
    // topic.
    if (parent && parent->IsRoot() && last->GetSide() == msRight && parent->GetChildCount(msRight, true) >= 4
        && parent->GetChildCount(msLeft, true) == 0) {
        App().Edits().InsertNextSiblingTopicBaseOnSelected(msLeft, false);
        return;
    }
    // The reverse of the choice in InsertTopicBefore: where siblings are drawn bottom-up, the
    // place below a topic is the one before it in the list. The two methods must be changed
    // together, or both commands would insert on the same side of the topic.
    if (ActiveViewReversesOrder(last))
        App().Edits().InsertPrevSiblingTopicBaseOnSelected(last->GetSide());
    else
        App().Edits().InsertNextSiblingTopicBaseOnSelected(last->GetSide(), false);
}
