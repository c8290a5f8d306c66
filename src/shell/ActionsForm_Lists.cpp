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
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmTopic.h"
#include "model/mtCommandU.h"
#include "model/mtFont.h"
#include "shell/MMViewCntrU.h"
#include "shell/mtShellDialogsU.h"
#include "view/base/BaseMMViewForm.h"

#include <QAction>
#include <QFileInfo>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

using A = TfrmActions;

// The mouse-near topic of the active map (the topic under or beside the mouse).
TmmTopic* MouseNearTopic()
{
    TMindMap* map = App().ActiveMindMap();
    return map ? map->GetMouseNearTopic() : nullptr;
}

// Whether the active view shows the topics of aTopic's level and side bottom-up.
bool ActiveViewReversesOrder(const TmmTopic* aTopic)
{
    auto* cntr = dynamic_cast<TfrmMMViewCntr*>(App().ActiveViewCntr());
    TfrmBaseMMView* view = cntr ? cntr->GetActiveView() : nullptr;
    return view && view->ShouldTopicsDisplayInReversedOrder(aTopic->GetLevel(), aTopic->GetSide());
}

// Every selected topic has aStyle (True when none is selected).
bool AllHave(TFontStyle aStyle) { return App().Format().AllSelectedShapesHaveFontStyle(aStyle); }

void ToggleStyle(TFontStyle aStyle) { App().Format().SetShapeIncludeFontStyle(aStyle, !AllHave(aStyle)); }

} // namespace

void TfrmActions::AddEditLists()
{
    using L = TmtActionList;
    Add(L::Edit, QStringLiteral("actEditText"), QStringLiteral("Edit Caption (Double Click)"),
        { QKeySequence(Qt::Key_F2) })
        .En([] { return A::HasCntr() && !A::Editing() && (A::OneTopic() || A::Relation()); })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Format().EditTopicCaption();
        });
    Add(L::Edit, QStringLiteral("actEditUndo"), QStringLiteral("&Undo"),
        { QKeySequence(Qt::CTRL | Qt::Key_Z) })
        .En([] {
            if (A::MapView() && A::Editing())
                return App().ActiveMindMapView()->TopicCaptionEditorCanUndo();
            TMindMap* map = App().ActiveMindMap();
            return map && !map->GetExecutedCommands()->IsEmpty();
        })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Undo();
        });
    Add(L::Edit, QStringLiteral("actEditRedo"), QStringLiteral("&Redo"),
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) })
        .En([] {
            if (A::MapView() && A::Editing())
                return App().ActiveMindMapView()->TopicCaptionEditorCanRedo();
            TMindMap* map = App().ActiveMindMap();
            return map && !map->GetReversedCommands()->IsEmpty();
        })
        .Ex([] {
            if (App().ActiveMindMap())
                App().Redo();
        });
    const auto rootSelected = [] {
        TMindMap* map = App().ActiveMindMap();
        return map && map->GetRootTopic() && map->GetSelectedGlyphs()->Contains(map->GetRootTopic());
    };
    const auto editorCanCopy = [] {
        IMMView* v = App().ActiveMindMapView();
        return v && v->TopicCaptionEditorCanCopy();
    };
    Add(L::Edit, QStringLiteral("actEditCut"), QStringLiteral("Cu&t"), { QKeySequence(Qt::CTRL | Qt::Key_X) })
        .En([=] {
            return (A::Topics() && !rootSelected() && !A::Editing())
                || (A::MapView() && A::OneTopicOnView() && A::Editing() && editorCanCopy());
        })
        .Ex([] { App().Clipboard().Cut(); });
    Add(L::Edit, QStringLiteral("actEditCopy"), QStringLiteral("&Copy"),
        { QKeySequence(Qt::CTRL | Qt::Key_C) })
        .En([=] {
            const TmmTopic* last = App().GetLastSelectedTopic();
            return (A::Topics() && !A::Editing()) || (A::Editing() && editorCanCopy())
                || (last && last->HasImage() && last->GetIsImageSelected());
        })
        .Ex([] { App().Clipboard().Copy(); });
    const auto text
        = [] { return TmtCbMgr::Instance().HasWideString() || TmtCbMgr::Instance().HasAnsiString(); };
    Add(L::Edit, QStringLiteral("actEditPaste"), QStringLiteral("&Paste"),
        { QKeySequence(Qt::CTRL | Qt::Key_V) })
        .En([=] {
            const TmtCbMgr& cb = TmtCbMgr::Instance();
            IMMView* v = App().ActiveMindMapView();
            return A::OneTopic() && (cb.HasTopics() || text() || cb.HasBitmap())
                && (!A::Editing() || (v && v->TopicCaptionEditorCanPaste()));
        })
        .Ex([] { App().Clipboard().Paste(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsText"), QStringLiteral("Paste as &Caption"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V) })
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsText(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsImage"), QStringLiteral("Paste as &Image"))
        .En([] { return A::OneTopic() && !A::Editing() && TmtCbMgr::Instance().HasBitmap(); })
        .Ex([] { App().Clipboard().PasteAsImage(); });
    Add(L::Edit, QStringLiteral("actEditPasteAsHyperlink"), QStringLiteral("Paste as &Hyperlink"))
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsHyperlink(); });
    // The clipboard manager never reports a file, so this stays disabled.
    Add(L::Edit, QStringLiteral("actEditPasteAsAttach"), QStringLiteral("Paste as &Attachment")).En([] {
        return A::OneTopic() && !A::Editing() && TmtCbMgr::Instance().HasFile();
    });
    Add(L::Edit, QStringLiteral("actEditPasteAsNotes"), QStringLiteral("Paste as &Notes"))
        .En([=] { return A::OneTopic() && !A::Editing() && text(); })
        .Ex([] { App().Clipboard().PasteAsNotes(); });
    Add(L::Edit, QStringLiteral("actEditSelectAll"), QStringLiteral("&Select All"),
        { QKeySequence(Qt::CTRL | Qt::Key_A) })
        .En(A::MapView)
        .Ex([] { App().Views().SelectAll(); });
    Add(L::Edit, QStringLiteral("actEditFilter"), QStringLiteral("Quick &Filter"),
        { QKeySequence(Qt::CTRL | Qt::Key_K) }, QStringLiteral("Quick Topic Filter"))
        .En(A::HasCntr)
        .Ex([this] {
            if (FHost.ShowFilterSidebar)
                FHost.ShowFilterSidebar();
        });
    Add(L::Edit, QStringLiteral("actEditFind"), QStringLiteral("&Find"),
        { QKeySequence(Qt::CTRL | Qt::Key_F) }, QStringLiteral("Find in mind map"))
        .En(A::HasCntr)
        .Ex([] { App().Views().SearchMap(); });
    Add(L::Edit, QStringLiteral("actEditFindNext"), QStringLiteral("Find &Next"),
        { QKeySequence(Qt::Key_F3) })
        .En(A::HasCntr)
        .Ex([] { App().Views().SearchMapFindNext(); });
    Add(L::Edit, QStringLiteral("actEditDeleteSelected"), QStringLiteral("&Delete Selected"),
        { QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) })
        .En([=] {
            const TmmTopic* last = App().GetLastSelectedTopic();
            const bool partSelected = A::OneTopicOnView() && last
                && ((last->HasImage() && last->GetIsImageSelected()) || last->GetSelectedIcon());
            // The central topic stays when it is selected with others.
            const TMindMap* map = App().ActiveMindMap();
            const bool othersThanRoot
                = A::Topics() && (!rootSelected() || (map && map->GetSelectedGlyphs()->Count() > 1));
            return partSelected || othersThanRoot || A::Relation();
        })
        .Ex([] { App().Edits().DeleteSelected(); });

    // View list.
    Add(L::View, QStringLiteral("actViewZoomIn"), QStringLiteral("Zoom In(Ctrl + +)"))
        .En([] { return A::MapView() && !A::Editing(); })
        .Ex([this] {
            if (IMMView* v = App().ActiveMindMapView())
                v->SetZoomRate(v->GetZoomRate() + 0.1f);
            if (FHost.UpdateZoomTexts)
                FHost.UpdateZoomTexts();
        });
    Add(L::View, QStringLiteral("actViewZoomOut"), QStringLiteral("Zoom Out(Ctrl + -)"))
        .En([] { return A::MapView() && !A::Editing(); })
        .Ex([this] {
            if (IMMView* v = App().ActiveMindMapView())
                v->SetZoomRate(v->GetZoomRate() - 0.1f);
            if (FHost.UpdateZoomTexts)
                FHost.UpdateZoomTexts();
        });
    Add(L::View, QStringLiteral("actBrowseBack"), QStringLiteral("Browse Back")).Hide();
    Add(L::View, QStringLiteral("actBrowseForward"), QStringLiteral("Browse Forward")).Hide();
    Add(L::View, QStringLiteral("actViewSaveDesktop"), QStringLiteral("&Save...")).Ex([this] {
        if (FHost.SaveLayout)
            FHost.SaveLayout();
    });
    Add(L::View, QStringLiteral("actViewDeleteDesktop"), QStringLiteral("&Delete...")).Ex([this] {
        if (FHost.DeleteLayout)
            FHost.DeleteLayout();
    });
    Add(L::View, QStringLiteral("actViewToggleLeftSidebars"), QStringLiteral("Toggle &Left Sidebars"),
        { QKeySequence(Qt::Key_F12) })
        .Ex([this] {
            if (FHost.ToggleSidebars)
                FHost.ToggleSidebars(true);
        });
    Add(L::View, QStringLiteral("actViewToggleRightSidebars"), QStringLiteral("Toggle &Right Sidebars"),
        { QKeySequence(Qt::SHIFT | Qt::Key_F12) })
        .Ex([this] {
            if (FHost.ToggleSidebars)
                FHost.ToggleSidebars(false);
        });
    Add(L::View, QStringLiteral("actViewToggleFullScreen"), QStringLiteral("Toggle &Full Screen"),
        { QKeySequence(Qt::Key_F11) })
        .Chk([this] { return FHost.IsFullScreen && FHost.IsFullScreen(); })
        .Ex([this] {
            if (FHost.ToggleFullScreen)
                FHost.ToggleFullScreen();
        });
    Add(L::View, QStringLiteral("actViewShowPanBtn"), QStringLiteral("Show &Pan Button")).Hide().Ex([] {
        GetAppSetting().ShowPanButton = !GetAppSetting().ShowPanButton;
    });
    Add(L::View, QStringLiteral("actViewSetFloatingAddRemoveBtnsSize"),
        QStringLiteral("S&et Floating Add/Remove Buttons Size..."));
    Add(L::View, QStringLiteral("actViewShowFloatingAddRemoveBtns"),
        QStringLiteral("Show &Floating Add/Remove Buttons"))
        .En([] {
            IMMViewCntr* c = App().ActiveViewCntr();
            return c && c->IsMindMapViewActive();
        })
        .Chk([] { return GetAppSetting().ShowSmallFloatingButtons; })
        .Ex([] { GetAppSetting().ShowSmallFloatingButtons = !GetAppSetting().ShowSmallFloatingButtons; });
    Add(L::View, QStringLiteral("actViewHomemap"), QStringLiteral("&Homemap"),
        { QKeySequence(Qt::ALT | Qt::Key_Home) })
        .Ex([] { App().Docs().ShowHomemap(false); });
    Add(L::View, QStringLiteral("actViewWelcomePage"), QStringLiteral("&Start Page"))
        .En([] { return true; })
        .Ex([this] {
            if (FHost.ShowHideWelcomePage)
                FHost.ShowHideWelcomePage(true, false);
        });
    Add(L::View, QStringLiteral("actViewShowTaskRelationInMap"), QStringLiteral("Show Task &Relation In Map"))
        .Hide();
    Add(L::View, QStringLiteral("actViewShowTaskInfoInMap"), QStringLiteral("Show Task Info In Map"))
        .En([] { return true; })
        .Ex([] {});
    Add(L::View, QStringLiteral("actShowProjectFolder"), QStringLiteral("&Project Folder")).Ex([this] {
        if (FHost.ShowProjectFolder)
            FHost.ShowProjectFolder();
    });

    // Navigate list.
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel1"), QStringLiteral("Expand &1 Level")).Ex([] {
        App().Views().ExpandMouseNearTopic(1);
    });
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel2"), QStringLiteral("Expand &2 Levels")).Ex([] {
        App().Views().ExpandMouseNearTopic(2);
    });
    Add(L::Navigate, QStringLiteral("actFoldingShowLevel3"), QStringLiteral("Expand &3 Levels")).Ex([] {
        App().Views().ExpandMouseNearTopic(3);
    });
    Add(L::Navigate, QStringLiteral("actFoldingShowAllLevel"), QStringLiteral("Expand &All Levels")).Ex([] {
        App().Views().ExpandMouseNearTopic(-1);
    });
    Add(L::Navigate, QStringLiteral("actFoldingToggle"), QStringLiteral("&Toggle Expanding")).Ex([this] {
        ToggleExpandingOfTopic();
    });
    Add(L::Navigate, QStringLiteral("actNavGotoCentralTopic"), QStringLiteral("Goto Central Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_Home) })
        .En(A::MapView)
        .Ex([] { App().Views().GotoRootTopic(); });
    Add(L::Navigate, QStringLiteral("actNavGotoLastTopic"), QStringLiteral("Goto &Last Inserted Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_End) })
        .En(A::MapView)
        .Ex([] { App().Views().GotoLastInsertedTopic(); });
    const std::pair<int, const char*> levels[] = { { 1, "Expand &1 Level" }, { 2, "Expand &2 Levels" },
        { 3, "Expand &3 Levels" }, { -1, "Expand &All Levels" } };
    const char* const levelNames[] = { "actNavShowLevel1BaseOnSelected", "actNavShowLevel2BaseOnSelected",
        "actNavShowLevel3BaseOnSelected", "actNavShowAllLevelBaseOnSelected" };
    const Qt::Key levelKeys[] = { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_A };
    for (int i = 0; i < 4; ++i) {
        const int level = levels[i].first;
        Add(L::Navigate, QString::fromLatin1(levelNames[i]), QString::fromLatin1(levels[i].second),
            { QKeySequence(Qt::SHIFT | Qt::ALT | levelKeys[i]) })
            .En(A::OneTopic)
            .Ex([level] { App().Views().ExpandSelectedTopic(level); });
    }
    Add(L::Navigate, QStringLiteral("actNavToggleExpandingBaseOnSelected"),
        QStringLiteral("&Toggle Expanding"), { QKeySequence(Qt::CTRL | Qt::Key_D) })
        .En(A::OneTopic)
        .Ex([] { App().Views().ToggleExpanding(); });
    Add(L::Navigate, QStringLiteral("actNavFocusMap"), QStringLiteral("&Focus Working Area"),
        { QKeySequence(Qt::CTRL | Qt::Key_F12) })
        .En(A::HasCntr)
        .Ex([] { App().Views().FocusWorkingMap(); });
}

void TfrmActions::ToggleExpandingOfTopic()
{
    TmmTopic* topic = App().GetLastSelectedTopic();
    if (!topic)
        topic = App().GetTopicWhichFoldingBtnIsClickedByRightBtn();
    if (!topic)
        return;
    topic->BeginUpdate();
    topic->SetIsExpanded(!topic->GetIsExpanded());
    topic->EndUpdate();
}

void TfrmActions::AddInsertTopicFormatLists()
{
    using L = TmtActionList;
    Add(L::Insert, QStringLiteral("actInsertSubTopic"), QStringLiteral("Insert &Subtopic"),
        { QKeySequence(Qt::Key_Insert) }, QStringLiteral("Insert a Subtopic (select a topic first)"))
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
    Add(L::Insert, QStringLiteral("actInsertSubtopicForMouseNearTopic"), QStringLiteral("Insert &Subtopic"))
        .Hide()
        .Show(nearNormal)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msUnspecified, true); });
    Add(L::Insert, QStringLiteral("actInsertRightSubtopicForMouseNearTopic"),
        QStringLiteral("Insert &Subtopic"))
        .Hide()
        .Show(nearRootOrFloating)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msRight, false); });
    Add(L::Insert, QStringLiteral("actInsertLeftSubtopicForMouseNearTopic"),
        QStringLiteral("Insert &Subtopic"))
        .Hide()
        .Show(nearRootOrFloating)
        .En(A::HasMap)
        .Ex([this] { InsertForMouseNearTopic(msLeft, false); });
    Add(L::Insert, QStringLiteral("actInsertMultiSubTopics"), QStringLiteral("&Quick Insert Multiple Topics"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B) },
        QStringLiteral("Also can be used to convert linear text to topics"))
        .En(A::OneTopicOnView)
        .Ex([] {
            if (A::MapView() && !A::Editing() && A::Topics())
                App().Edits().InsertMultiSubtopicsFromWindow();
        });
    Add(L::Insert, QStringLiteral("actInsertTopicBefore"), QStringLiteral("Insert &Topic Before Current"),
        { QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter) },
        QStringLiteral("Insert a sibling topic before current selected topic"))
        .En(A::Topics)
        .Ex([this] { InsertTopicBefore(); });
    Add(L::Insert, QStringLiteral("actInsertTopicAfter"), QStringLiteral("Insert Topic &After Current"),
        { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) },
        QStringLiteral("Insert a sibling topic after current selected topic"))
        .En(A::Topics)
        .Ex([this] { InsertTopicAfter(); });
    Add(L::Insert, QStringLiteral("actInsertParentTopic"), QStringLiteral("Insert &Parent Topic"),
        { QKeySequence(Qt::CTRL | Qt::Key_Insert) })
        .En(A::Topics)
        .Ex([] { App().Edits().InsertParentTopic(); });
    const auto nothingSelected = [] {
        TMindMap* map = App().ActiveMindMap();
        return map && map->GetSelectedGlyphs()->Count() == 0;
    };
    // The canvas menu's inserts at the point of the right click.
    Add(L::Insert, QStringLiteral("actInsertFloatingText"), QStringLiteral("Insert Floating T&ext"))
        .En(nothingSelected)
        .Ex([this] { InsertAtMouse(true); });
    Add(L::Insert, QStringLiteral("actInsert_StartInsertFloatingText"),
        QStringLiteral("Insert Floating T&ext"), {}, QStringLiteral("Insert a floating text"))
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertFloatingText(); });
    Add(L::Insert, QStringLiteral("actInsert_StartInsertFloatTopic"),
        QStringLiteral("Insert &Floating Topic"), {}, QStringLiteral("Insert a floating topic"))
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertFloatingTopic(); });
    Add(L::Insert, QStringLiteral("actInsertFloatTopic"), QStringLiteral("Insert &Floating Topic"))
        .En(nothingSelected)
        .Ex([this] { InsertAtMouse(false); });
    Add(L::Insert, QStringLiteral("actInsertAnnotation"), QStringLiteral("Insert A&nnotation")).Hide();
    Add(L::Insert, QStringLiteral("actInsertRelationStraight"), QStringLiteral("&Straight Relation"), {},
        QStringLiteral("Insert a topic relation - straight"))
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertExtraLink(eltStraight); });
    Add(L::Insert, QStringLiteral("actInsertRelation"), QStringLiteral("&Curved Relation"), {},
        QStringLiteral("Insert a topic relation - Bezier curve"))
        .En(A::MapView)
        .Ex([] { App().Views().StartInsertExtraLink(eltBezier); });
    Add(L::Insert, QStringLiteral("actInsertBoundary"), QStringLiteral("Insert &Boundary")).Hide();
    Add(L::Insert, QStringLiteral("actInsertLinkedMap"), QStringLiteral("Create &Linked Map From Here..."),
        {}, QStringLiteral("Create a new mind map and link to it from current topic"))
        .En(A::OneTopicOnView)
        .Ex([this] { InsertLinkedMap(); });
    Add(L::Insert, QStringLiteral("actInsertSaveSubtopicsAsLinkMap"),
        QStringLiteral("Save Subtopics as Linked Map"))
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertSubtopicsFromLinkedMap"),
        QStringLiteral("Create Subtopics From Linked Map"));
    // Task actions: no topic is a task in this program, so they stay hidden and disabled.
    Add(L::Insert, QStringLiteral("actInsertTask"), QStringLiteral("Insert &Task"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T) })
        .Hide()
        .En([] { return false; });
    for (const char* name : { "actInsertTaskForMouseNearTopic", "actInsertRightTaskForMouseNearTopic",
             "actInsertLeftTaskForMouseNearTopic" })
        Add(L::Insert, QString::fromLatin1(name), QStringLiteral("Insert &Task")).Hide().En([] {
            return false;
        });
    Add(L::Insert, QStringLiteral("actInsertResource"), QStringLiteral("Insert &Resource"),
        { QKeySequence(Qt::CTRL | Qt::Key_R) })
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertResourceForMouseNearTopic"), QStringLiteral("Insert &Resource"))
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertLeftResourceForMouseNearTopic"),
        QStringLiteral("Insert &Resource"))
        .Hide();
    Add(L::Insert, QStringLiteral("actInsertRightResourceForMouseNearTopic"),
        QStringLiteral("Insert &Resource"))
        .Hide();

    // Topic list.
    Add(L::Topic, QStringLiteral("actTopicIconGroups"), QStringLiteral("Icons"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I) }, QStringLiteral("Attach icons to topic(s)"))
        .En(A::Topics)
        .Ex([this] {
            if (FHost.ShowIconGroups)
                FHost.ShowIconGroups(true);
        });
    Add(L::Topic, QStringLiteral("actTopicClearIcons"), QStringLiteral("Clear Icons"))
        .En(A::TopicsOnView)
        .Ex([] { App().Icons().ClearIconsOfSelectedTopics(); });
    Add(L::Topic, QStringLiteral("actTopicDeleteSelectedIcon"), QStringLiteral("Remove Legacy Icon"))
        .En(A::Topics)
        .Ex([] {
            if (!App().Icons().DeleteSelectedIconOfSelectedTopic()
                && !App().Icons().DeleteRightBtnClickedIcon())
                App().Icons().DeleteLeftBtnClickedIcon();
        });
    Add(L::Topic, QStringLiteral("actTopicNotes"), QStringLiteral("Text No&tes"),
        { QKeySequence(Qt::CTRL | Qt::Key_T) }, QStringLiteral("Show/edit text notes for selected topic"))
        .En(A::Topics)
        .Ex([this] {
            if (FHost.ShowNotes)
                FHost.ShowNotes(true);
        });
    Add(L::Topic, QStringLiteral("actTopicClearNotes"), QStringLiteral("&Clear Notes")).En(A::Topics).Ex([] {
        App().Links().ClearTopicNotes();
    });
    Add(L::Topic, QStringLiteral("actTopicImgFromLib"), QStringLiteral("Toggle &Image Library"),
        { QKeySequence(Qt::CTRL | Qt::Key_M) },
        QStringLiteral("Show images that you can attach to selected topic(s)"))
        .En([] {
            IMMViewCntr* c = App().ActiveViewCntr();
            return c && c->IsMindMapViewActive();
        })
        .Ex([this] {
            if (FHost.ShowImageLib)
                FHost.ShowImageLib(true);
        });
    Add(L::Topic, QStringLiteral("actTopicImgFromFile"), QStringLiteral("Image From &File"))
        .En(A::OneTopicOnView)
        .Ex([this] { TopicImageFromFile(); });
    Add(L::Topic, QStringLiteral("actTopicClearImage"), QStringLiteral("&Clear Image"))
        .En(A::TopicsOnView)
        .Ex([] { App().Icons().ClearImage(); });
    Add(L::Topic, QStringLiteral("actTopicResetImgSize"), QStringLiteral("&Reset image size"))
        .En(A::TopicsOnView)
        .Ex([] { App().Format().ResetTopicImageSize(true); });
    Add(L::Topic, QStringLiteral("actTopicDrawImage"), QStringLiteral("&Draw Image  (Double Click Image)"))
        .En(A::OneTopicOnView)
        .Ex([] { App().Icons().DrawTopicImage(); });
    Add(L::Topic, QStringLiteral("actTopicAttachment"), QStringLiteral("&Add Attachment"),
        { QKeySequence(Qt::CTRL | Qt::Key_J) }, QStringLiteral("Attach an attachment to selected topic"))
        .En(A::Topics)
        .Ex([this] {
            TmmTopic* t = App().GetLastSelectedTopic();
            if (t && App().Links().ShowAddAttachDlg(t) && FHost.ShowAttachPanel)
                FHost.ShowAttachPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicShowAttachments"), QStringLiteral("Sho&w Attachments"))
        .En([] {
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::Topics() && t && t->HasAttachments();
        })
        .Ex([this] {
            if (FHost.ShowAttachPanel)
                FHost.ShowAttachPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicHyperlink"), QStringLiteral("Add &Hyperlink..."),
        { QKeySequence(Qt::CTRL | Qt::Key_H) }, QStringLiteral("Attach a hyperlink to selected topic"))
        .En(A::OneTopic)
        .Ex([this] {
            TmmTopic* t = App().GetLastSelectedTopic();
            if (t && App().Links().ShowAddHyperlinkDlg(t) && FHost.ShowHyperlinksPanel)
                FHost.ShowHyperlinksPanel();
        });
    Add(L::Topic, QStringLiteral("actTopicOpenDefaultLink"), QStringLiteral("Open &Default Hyperlink"))
        .En([] {
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::OneTopicOnView() && t && t->HasHyperlinks();
        })
        .Ex([] { App().Links().OpenDefaultHyperlink(); });
    Add(L::Topic, QStringLiteral("actTopicShowHyperlinks"), QStringLiteral("&Show Hyperlinks"))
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
        .En(A::MapView)
        .Ex([] { App().Views().ShowTaskInfoSidebar(true, false); });
    Add(L::Topic, QStringLiteral("actTopicResource"), QStringLiteral("Edit &Resource Info"),
        { QKeySequence(Qt::Key_F8) })
        .Hide();
    Add(L::Topic, QStringLiteral("actTopicOthers"), QStringLiteral("&Others...")).Hide();
    Add(L::Topic, QStringLiteral("actTopicEmailRes"), QStringLiteral("Send &Email to Resource"))
        .Hide()
        .Ex([] { App().Tasks().SendEmailToSelectedResource(); });

    // Format list.
    Add(L::Format, QStringLiteral("actFormatNumbering"), QStringLiteral("&Numbering"))
        .En(A::TopicsOnView)
        .Ex([] {
            auto* dialogs = dynamic_cast<TmtShellDialogs*>(App().Services().Dialogs);
            QString format;
            bool remove = false;
            if (!dialogs || !dialogs->ShowNumberingDlg(format, remove))
                return;
            if (remove)
                App().Tasks().ClearChildNumbering();
            else
                App().Tasks().SetChildNumberingFormat(format);
        });
    Add(L::Format, QStringLiteral("actTextLeftAlign"), QStringLiteral("Align Left"));
    Add(L::Format, QStringLiteral("actTextCenterAlign"), QStringLiteral("Align Center"));
    Add(L::Format, QStringLiteral("actTextRightAlign"), QStringLiteral("Align Right"));
    // The colour of the formatting toolbar's palette on the selection.
    Add(L::Format, QStringLiteral("actFormatFillColor"), QStringLiteral("Fill Color"))
        .En(A::TopicsOnView)
        .Ex([this] { ApplyPaletteColor(TmtPalette::Fill); });
    Add(L::Format, QStringLiteral("actFormatLineColor"), QStringLiteral("Line Color"))
        .En([] { return A::TopicsOnView() || A::Relation(); })
        .Ex([this] { ApplyPaletteColor(TmtPalette::Line); });
    Add(L::Format, QStringLiteral("actFormatFontColor"), QStringLiteral("Font Color"))
        .En([] { return A::TopicsOnView() || A::Relation(); })
        .Ex([this] { ApplyPaletteColor(TmtPalette::Font); });
    Add(L::Format, QStringLiteral("actFormatPainter"), QStringLiteral("Format Painter"));
    Add(L::Format, QStringLiteral("actFormatBold"), QStringLiteral("Bold"),
        { QKeySequence(Qt::CTRL | Qt::Key_B) }, QStringLiteral("Bold fonts for selected topic(s)"))
        .En([] { return A::Topics() || A::Relation(); })
        .Chk([] {
            TMindMap* map = App().ActiveMindMap();
            if (!A::Topics() && map && map->GetSelectedExtraLink())
                return (map->GetSelectedExtraLink()->GetFont()->GetStyle() & fsBold) != 0;
            return AllHave(fsBold);
        })
        .Ex([this] { FormatBold(); });
    const std::pair<const char*, TFontStyle> styles[] = { { "actFormatItalic", fsItalic },
        { "actFormatUnderline", fsUnderline }, { "actFormatStrike", fsStrikeOut } };
    const char* const styleCaptions[] = { "Italic", "Underline", "Strike Out" };
    const QKeySequence styleKeys[]
        = { QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence() };
    for (int i = 0; i < 3; ++i) {
        const TFontStyle style = styles[i].second;
        QList<QKeySequence> keys;
        if (!styleKeys[i].isEmpty())
            keys << styleKeys[i];
        Add(L::Format, QString::fromLatin1(styles[i].first), QString::fromLatin1(styleCaptions[i]), keys)
            .En(A::Topics)
            .Chk([style] { return AllHave(style); })
            .Ex([style] { ToggleStyle(style); });
    }
    Add(L::Format, QStringLiteral("actFormatMapProperties"), QStringLiteral("Canvas &Properties"))
        .En(A::MapView)
        .Ex([] { App().Format().ShowMapPropDlg(false); });
    Add(L::Format, QStringLiteral("actFormatAlignVertically"), QStringLiteral("Align &Vertically"), {},
        QStringLiteral("Align selected topics vertically base on the last selected one"))
        .En([] {
            return A::TopicsOnView()
                && (App().Edits().CanAlignSelectedFloatingTopicsVertically()
                    || App().Edits().CanAlignSelectedSubtopicsVertically());
        })
        .Ex([] { App().Edits().AlignTopicsVertically(); });
    Add(L::Format, QStringLiteral("actFormatCenterMap"), QStringLiteral("&Center Map In Canvas"))
        .En(A::MapView)
        .Ex([this] { CenterMap(); });
    Add(L::Format, QStringLiteral("actFormatResetTopicsPositions"),
        QStringLiteral("&Reset All Topic Positions"))
        .En(A::MapView)
        .Ex([] { App().Edits().ResetAllTopicPositions(); });
    Add(L::Format, QStringLiteral("actFormatArrowStyles"), QStringLiteral("Arrow Styles")).En(A::Relation);
    Add(L::Format, QStringLiteral("actFormatReversChildOrder"), QStringLiteral("Reverse Subtopic &Order"))
        .En([] {
            const TmmTopic* t = App().GetLastSelectedTopic();
            return A::TopicsOnView() && t && t->HasParent();
        })
        .Ex([] { App().Edits().ReverseChildOrder(); });
    Add(L::Format, QStringLiteral("actFormatShowHintForTopicFormatToolbar"), QStringLiteral("Topic Formats"))
        .Ex([this] {
            if (FHost.ShowTopicFormatToolbarHint)
                FHost.ShowTopicFormatToolbarHint();
        });
}

void TfrmActions::InsertSubTopic()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map || A::Editing())
        return;
    bool asTask = false;
    {
        TmtUpdateScope scope(map);
        if (map->GetSelectedGlyphs()->Count() == 0 && map->GetRootTopic())
            map->SelectSingleGlyph(map->GetRootTopic());
        const TmmTopic* last = App().GetLastSelectedTopic();
        asTask = last && !last->IsRoot() && !last->IsFloating() && last->IsTask();
    }
    App().Edits().InsertSubTopicBaseOnSelected(asTask, msUnspecified, true);
}

void TfrmActions::InsertTopicBefore()
{
    TMindMap* map = App().ActiveMindMap();
    TmmTopic* last = App().GetLastSelectedTopic();
    if (!map || A::Editing() || !last)
        return;
    if (ActiveViewReversesOrder(last))
        App().Edits().InsertNextSiblingTopicBaseOnSelected(last->GetSide(), false);
    else
        App().Edits().InsertPrevSiblingTopicBaseOnSelected(last->GetSide());
}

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
    if (last->IsRoot() || last->IsFloating()) {
        ExecuteAction(QStringLiteral("actInsertSubTopic"));
        return;
    }
    TmmTopic* parent = last->GetParentTopic();
    if (parent && parent->IsRoot() && last->GetSide() == msRight && parent->GetChildCount(msRight, true) >= 4
        && parent->GetChildCount(msLeft, true) == 0) {
        App().Edits().InsertNextSiblingTopicBaseOnSelected(msLeft, false);
        return;
    }
    if (ActiveViewReversesOrder(last))
        App().Edits().InsertPrevSiblingTopicBaseOnSelected(last->GetSide());
    else
        App().Edits().InsertNextSiblingTopicBaseOnSelected(last->GetSide(), false);
}
