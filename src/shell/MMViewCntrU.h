#pragma once

// TfrmMMViewCntr: the page of one map tab of the main window. It owns the map
// for as long as the tab exists, creates the map's views on demand (the
// mind-map view, the outline, the Gantt and the calendar view) on the
// pages of a stacked body, keeps track of the active view, reserves the
// document-editor pane to the right of the views behind a splitter, hosts the
// find bar above them, and keeps the tab's caption and filter mark in step
// with the map (it observes the map).
//
// Destruction order: the views and the find bar go first (they unregister from
// the map), then the container unregisters itself, then the map is freed.
//
// GUI thread only.

#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/map/mtDrawingDocU.h"
#include "shell/SearchMapForm.h"
#include "view/base/BaseForm.h"

#include <QPointer>
#include <functional>
#include <memory>

class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class TMindMap;
class TdmEditorMapScopeObjects;
class TfrmBaseMMView;
class TfrmCalendarView;
class TfrmDocEditorTabs;
class TfrmGanttView;
class TfrmMMView;
class TfrmOutlineView;

class TfrmMMViewCntr : public TfrmBase, public IMMViewCntr, public IMindMapViewObserver {
    Q_OBJECT
public:
    // Takes over aMindMap (never nullptr) and opens the view the map was last
    // shown in (the mind-map view while no other view exists). When that
    // fails (memory runs out while the views or the document are made), what
    // was made goes again, the map unregistered from it, before the failure
    // is raised (the map then goes too).
    TfrmMMViewCntr(QWidget* aParent, std::unique_ptr<TMindMap> aMindMap, IAppMainForm* aAppMainForm);
    // The same, aMindMap getting the map back when construction fails.
    struct TGiveBackOnFailure { };
    TfrmMMViewCntr(QWidget* aParent, std::unique_ptr<TMindMap>& aMindMap, IAppMainForm* aAppMainForm,
        TGiveBackOnFailure);
    ~TfrmMMViewCntr() override;

    // Called at the end of every construction, views and document shown
    // (tests make construction fail there, as memory running out would).
    static std::function<void()>& ConstructionProbe();

    // Called after every change notification of the map that the tab caption
    // or the command states may follow (the main window updates its actions).
    std::function<void()> OnMapNotified;
    // The caption the tab shows; the main window keeps it in step.
    const QString& TabCaption() const { return FTabCaption; }
    void SetTabCaption(const QString& aCaption) { FTabCaption = aCaption; }
    // True while the tab shows the filter mark.
    bool FilterMarkShown() const { return FFilterMark; }

    // ---- IMMViewCntr ----------------------------------------------------------
    TMindMap* MindMapPtr() const override { return FMindMap.get(); }
    IBaseMMView* ActiveViewPtr() const override;
    IMMView* MindMapView() const override;
    void EnsureMindMapViewIsCreated() override;
    IGanttView* GanttView() const override;
    bool IsMindMapViewActive() const override;
    bool IsSchedulerViewActive() const override { return IsGanttViewActive() || IsCalendarViewActive(); }
    bool IsGanttViewActive() const override;
    bool IsCalendarViewActive() const override;
    bool SwitchToMindMapView() override;
    // Shows the outline (created on first use); the map remembers it as its last view.
    bool SwitchToOutlineView() override;
    // Show the task views (created on first use); the map's last view stays
    // as it was and the focus where it is.
    bool SwitchToGanttView() override;
    bool SwitchToCalendarView() override;
    void FocusActiveView() override;
    void EnsureLastSelectedTopicVisibleInCurrentView() override;
    // On: focuses the open find bar, else creates and opens one. Off: forgets
    // the bar (it frees itself when it closes).
    void ToggleInplaceSearchMode(bool aOn) override;
    // Opens the find bar when it is not shown, else finds the next match.
    void SearchMapFindNext() override;
    // The document editor pane right of the views: created on first need and
    // then following the selection (TfrmDocEditorTabs).
    void EnsureDocEditorTabsCreated() override;
    void ShowDocEditor(bool aFocusEditor) override;
    IDocEditor* GetActiveDocEditor() override;
    void CloseViews() override;

    // ---- More of the container ------------------------------------------------
    TfrmMMView* GetMindMapView() const { return FMindMapView; }
    TfrmOutlineView* GetOutlineView() const { return FOutlineView; }
    TfrmGanttView* GetGanttView() const { return FGanttView; }
    TfrmCalendarView* GetCalendarView() const { return FCalendarView; }
    bool IsOutlineViewActive() const;
    TfrmBaseMMView* GetActiveView() const { return FActiveView; }
    TfrmSearchMap* SearchMapForm() const { return FSearchMapForm; }
    bool IsSearchingMap() const;
    // The active view's rectangle of the selected topic; EmptyRect without a view.
    TRect GetSelectedTopicScreenRect() const;
    void HideDocEditor(bool aFocusMap);
    void ToggleDocEditor(bool aFocusMap);
    bool IsDocEditorVisible() const;
    bool IsDocEditorFocused() const;
    TfrmDocEditorTabs* DocEditorTabs() const { return FDocEditorTabs; }
    TdmEditorMapScopeObjects* EditorMapScopeObjects() const { return FMapScopeObjects.get(); }

    // ---- IMindMapViewObserver ---------------------------------------------------
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

private:
    // Stores a caption edit on the map before another view takes its place.
    void EndCaptionEditOfLeftView();
    // Frees the views, the find bar and the document editor and unregisters
    // the container from the map (the map stays).
    void Teardown();
    // The construction proper (see the constructor).
    void Construct();
    // Grows or re-centres the page of a map whose topics lie outside it.
    void FitPageToLoadedContent();
    void EnsureOutlineViewIsCreated();
    void CloseOutlineView();
    void CloseTaskViews();
    void UpdateTabCaption();
    void UpdateFilterMark();
    void SplitDocEditorMoved();
    // Beside the document editor the active view type gets its stored width
    // back when that is wider than StoredViewWidthMin pixels.
    void RestoreStoredViewWidth();
    static constexpr int StoredViewWidthMin = 120;

    std::unique_ptr<TMindMap> FMindMap;
    IAppMainForm* FAppMainForm;
    QVBoxLayout* FLayout;
    QSplitter* FSplitDocEditor;
    QStackedWidget* FPcBody;
    QWidget* FTabMap;
    QWidget* FPnlDoc;
    // The map's document style sheet (owned) and the editor tabs (a child,
    // unregistered and freed before the map).
    std::unique_ptr<TdmEditorMapScopeObjects> FMapScopeObjects;
    TfrmDocEditorTabs* FDocEditorTabs = nullptr;
    TfrmMMView* FMindMapView = nullptr;
    TfrmOutlineView* FOutlineView = nullptr;
    QWidget* FTabOutline = nullptr;
    TfrmGanttView* FGanttView = nullptr;
    QWidget* FTabGantt = nullptr;
    TfrmCalendarView* FCalendarView = nullptr;
    QWidget* FTabCalendar = nullptr;
    TfrmBaseMMView* FActiveView = nullptr;
    QPointer<TfrmSearchMap> FSearchMapForm;
    QString FTabCaption;
    bool FFilterMark = false;
    bool FRegistered = false;
};
