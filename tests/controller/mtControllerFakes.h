#pragma once

// Fakes of what the controller needs from the views, the shell and the panels,
// so controller tests run headless: a main window whose tabs hold fake view
// containers (each owning its map, as the real one does), a mind-map view with
// a scripted caption editor, sidebars that record their notifications, a save
// action and dialogs that answer from queues. TFakeShell bundles them and
// registers them with the controller for the lifetime of a test.

#include "../support/BrcFakeMainForm.h"
#include "controller/mtAppDocsU.h"

#include "controller/mtControllerU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/map/TMindMap.h"
#include "painter/mmPaintBuffer.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TFakeMMView : public IMMView {
public:
    // Caption editor state the test scripts.
    bool Editing = false;
    bool EditorCanUndo = false;
    bool EditorCanRedo = false;
    int EditorUndoCalls = 0;
    int EditorRedoCalls = 0;
    int EndEditCalls = 0;
    // The caption editor's clipboard: what it can do and what it was asked.
    bool EditorCanCopy = false;
    bool EditorCanPaste = false;
    int EditorCopyCalls = 0;
    int EditorCutCalls = 0;
    int EditorPasteCalls = 0;
    int FullDraws = 0;
    int TempStatusClears = 0;
    QStringList Hints;
    std::vector<int> HintDurations;
    TmtViewToolKind Tool = vtkSelect;
    int LeftBtnUpResets = 0;
    TmmPaintBuffer Buffer;
    float Zoom = 1;

    bool MoveUpSelectedTopic() override { return false; }
    bool MoveDownSelectedTopic() override { return false; }
    void EditSelectedTopicCaption() override { Editing = true; }
    void EnsureTopicAndChildVisible(TmmTopic*) override { }
    IMMView* AsMindMapView() override { return this; }
    bool FullDrawMindMap(const TUpdateStatusTypes&, bool, bool, bool) override
    {
        ++FullDraws;
        return true;
    }
    void ClearTempStatus(bool) override { ++TempStatusClears; }
    TmmPaintBuffer& PaintBuffer() override { return Buffer; }
    float GetZoomRate() const override { return Zoom; }
    void SetZoomRate(float aRate) override { Zoom = aRate; }
    void SetDrawingForExternal(bool) override { }
    void DisableVindowUpdate(bool) override { }
    QImage GetMindMapBitmap() override { return QImage(); }
    void EnsureLastSelectedTopicVisible(bool) override { }
    bool GetIsEditingText() const override { return Editing; }
    void EndEditTopicCaption(bool) override
    {
        ++EndEditCalls;
        Editing = false;
    }
    ImtEditControl* TopicCaptionEditor() override { return nullptr; }
    bool TopicCaptionEditorCanUndo() const override { return Editing && EditorCanUndo; }
    bool TopicCaptionEditorCanRedo() const override { return Editing && EditorCanRedo; }
    bool TopicCaptionEditorUndo() override
    {
        ++EditorUndoCalls;
        return TopicCaptionEditorCanUndo();
    }
    bool TopicCaptionEditorRedo() override
    {
        ++EditorRedoCalls;
        return TopicCaptionEditorCanRedo();
    }
    bool TopicCaptionEditorCanCopy() const override { return Editing && EditorCanCopy; }
    void TopicCaptionEditorCopy() override { ++EditorCopyCalls; }
    bool TopicCaptionEditorCut() override
    {
        ++EditorCutCalls;
        return TopicCaptionEditorCanCopy();
    }
    bool TopicCaptionEditorCanPaste() const override { return Editing && EditorCanPaste; }
    bool TopicCaptionEditorPaste() override
    {
        ++EditorPasteCalls;
        return TopicCaptionEditorCanPaste();
    }
    TmmTopic* GetTopicWhichFoldingBtnIsClickedByRightBtn() const override { return nullptr; }
    void PointSelectedTopicWithHint(const QString& aHint, int aDurationMs) override
    {
        Hints << aHint;
        HintDurations.push_back(aDurationMs);
    }
    TmtViewToolKind CurrentToolKind() const override { return Tool; }
    void SwitchTool(TmtViewToolKind aKind, TmmExtraLinkType, bool) override { Tool = aKind; }
    void ResetCurrentToolLeftBtnUpTimes() override { ++LeftBtnUpResets; }
};

class TFakeViewCntr : public IMMViewCntr {
public:
    explicit TFakeViewCntr(std::unique_ptr<TMindMap> aMap)
        : Map(std::move(aMap))
    {
    }
    std::unique_ptr<TMindMap> Map;
    TFakeMMView View;
    bool MindMapViewActive = true;
    int CloseViewsCalls = 0;

    TMindMap* MindMapPtr() const override { return Map.get(); }
    IBaseMMView* ActiveViewPtr() const override { return const_cast<TFakeMMView*>(&View); }
    IMMView* MindMapView() const override { return const_cast<TFakeMMView*>(&View); }
    void EnsureMindMapViewIsCreated() override { }
    IGanttView* GanttView() const override { return nullptr; }
    bool IsMindMapViewActive() const override { return MindMapViewActive; }
    bool IsSchedulerViewActive() const override { return false; }
    bool IsGanttViewActive() const override { return false; }
    bool IsCalendarViewActive() const override { return false; }
    bool SwitchToMindMapView() override { return MindMapViewActive = true; }
    bool SwitchToOutlineView() override
    {
        MindMapViewActive = false;
        return true;
    }
    bool SwitchToGanttView() override { return false; }
    bool SwitchToCalendarView() override { return false; }
    void FocusActiveView() override { }
    void EnsureLastSelectedTopicVisibleInCurrentView() override { }
    void ToggleInplaceSearchMode(bool) override { }
    void SearchMapFindNext() override { }
    void EnsureDocEditorTabsCreated() override { }
    void ShowDocEditor(bool) override { }
    IDocEditor* GetActiveDocEditor() override { return nullptr; }
    void CloseViews() override { ++CloseViewsCalls; }
};

// The shared fake main window whose tabs are TFakeViewCntr containers.
class TFakeMainForm : public BrcTest::TFakeMainForm {
public:
    TFakeViewCntr* Cntr(int i) const { return static_cast<TFakeViewCntr*>(Tabs.at(size_t(i)).get()); }

    // The container of a new tab; fakes with a richer container override it.
    virtual std::unique_ptr<TFakeViewCntr> MakeCntr(std::unique_ptr<TMindMap> aDoc)
    {
        return std::make_unique<TFakeViewCntr>(std::move(aDoc));
    }
    std::unique_ptr<IMMViewCntr> NewTab(TMindMap* aDoc) override
    {
        return MakeCntr(std::unique_ptr<TMindMap>(aDoc));
    }
};

// Records the notifications of one sidebar kind: every call, and the
// notification passes apart (the before-selection announcements, which come
// at once and without a glyph list, are no passes).
class TFakeSidebar : public IMindMapViewObserver {
public:
    std::vector<TUpdateStatusTypes> Calls;
    // The map of every call.
    std::vector<const TmtDrawingDoc*> Docs;
    int Passes = 0;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* aGlyphs, TmtDrawingDoc* aDoc) override
    {
        Calls.push_back(aStatus);
        Docs.push_back(aDoc);
        if (aGlyphs)
            ++Passes;
    }
};

class TFakeSidebars : public IAppSidebars {
public:
    TFakeSidebar Bars[SidebarKindCount];
    IMindMapViewObserver* GetSidebarObserver(TmtSidebarKind aKind) override { return &Bars[aKind]; }
    INotesSidebar* NotesSidebar() override { return nullptr; }
};

class TFakeActions : public IAppActions {
public:
    // The file name the "save dialog" answers for a map without one; "" = cancel.
    QString SaveAsAnswer;
    int Calls = 0;
    bool ExecuteSaveAction(TMindMap* aMap) override
    {
        ++Calls;
        if (aMap->GetFileName().isEmpty()) {
            if (SaveAsAnswer.isEmpty())
                return false;
            return AppDocs().SaveToFile(aMap, SaveAsAnswer, true);
        }
        return AppDocs().SaveToFile(aMap, QString(), true);
    }
};

class TFakeDialogs : public IAppDialogs {
public:
    QString MultiTopicsText;
    bool HomemapOk = false;
    bool ShowHompmapSetting() override { return HomemapOk; }
    bool ShowAddAttachDlg(const QString&, TmtAddAttachResult&) override { return false; }
    bool ShowMapBgDlg(TMindMap*, bool, int, TmtMapBgResult&) override { return false; }
    bool EditTopicImage(TmmTopic*) override { return false; }
    bool ShowPrintMMOptionsDlg() override { return false; }
    TInsertPosition ShowSelectNodeInsertPositionDlg(TmmTopic*, TInsertPosition) override { return ipNone; }
    QString InputMultiTopicsText() override { return MultiTopicsText; }
    bool InputExtraLinkCaption(TmmTopic*, TmmTopic*, TmmTaskDependType&, QString&) override { return false; }
    bool EditHyperlink(TmmTopic*, TmmHyperLink&, bool) override { return false; }
};

class TFakeGlobalData : public IAppGlobalData {
public:
    QStringList Infos;
    QStringList Errors;
    void ShowInfo(const QString& aMsg, const QString&, int) override { Infos << aMsg; }
    void ShowErr(const QString& aMsg, const QString&, int) override { Errors << aMsg; }
    bool CheckSpell(ImtEditControl*, bool) override { return false; }
    bool GetSpellCheckStopped() const override { return false; }
    void ResetSpellCheckStopped() override { }
};

class TFakeTaskInfo : public IAppTaskInfo {
public:
    int RollUps = 0;
    void RollUpAllTaskInfoFromSubtasks(TMindMap*) override { ++RollUps; }
};

// All fakes, registered with the controller while the object lives. The main
// window, sidebars and dialogs may be richer fakes derived from the ones above.
template <class TMainT, class TSidebarsT, class TDialogsT> class TFakeShellOf {
public:
    TMainT Main;
    TSidebarsT Sidebars;
    TFakeActions Actions;
    TDialogsT Dialogs;
    TFakeGlobalData Global;
    TFakeTaskInfo TaskInfo;

    TFakeShellOf()
    {
        TmtAppServices s;
        s.MainForm = &Main;
        s.Actions = &Actions;
        s.Dialogs = &Dialogs;
        s.GlobalData = &Global;
        s.Sidebars = &Sidebars;
        s.TaskInfo = &TaskInfo;
        TmtApp::Instance().SetServices(s);
    }
    ~TFakeShellOf()
    {
        // The tabs (and their maps) go before the controller forgets the shell.
        Main.Tabs.clear();
        TmtApp::Instance().SetServices(TmtAppServices {});
    }
    TFakeShellOf(const TFakeShellOf&) = delete;
    TFakeShellOf& operator=(const TFakeShellOf&) = delete;

    // A new map with its central topic in a new active tab; the map.
    TMindMap* NewMap()
    {
        AppDocs().AddNewBlankDoc(true, QString(), true);
        return Main.Cntr(Main.Active)->Map.get();
    }
    TFakeMMView& View() { return Main.Cntr(Main.Active)->View; }
};

using TFakeShell = TFakeShellOf<TFakeMainForm, TFakeSidebars, TFakeDialogs>;
