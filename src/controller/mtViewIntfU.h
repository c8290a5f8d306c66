#pragma once

// What the controller needs of the map views and of the widgets that live in a
// map tab: the view container of a tab, the views it holds (the mind-map view,
// the outline, the Gantt and calendar views), the in-place caption editor and
// the topic-document editor. The view and panel layers implement these plain
// interfaces; the controller never includes a widget header, and tests use
// fakes.
//
// Common rules:
// - GUI thread only.
// - Nothing here is owned by the controller. A container belongs to its tab of
//   the main window (IAppMainForm, mtShellIntfU.h) and owns its views, its
//   document editor and its document; every pointer handed out stays valid
//   until the container is removed from its tab or, for a view, until the
//   container closes it.
// - Model changes made by an implementation run inside the model's update
//   brackets like any other change, so observers hear of them once.

#include "kz/KzTypes.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mtUpdateStatus.h"

#include <QImage>
#include <QString>

class TMindMap;
class TmmPaintBuffer;
class TmmTopic;
class IMMView;

// An edit control that the controller reaches through a view or a panel: the
// in-place caption editor of the mind-map view, the notes editor. Positions
// count characters from 0.
class ImtEditControl {
public:
    virtual ~ImtEditControl() = default;
    virtual QString GetText() const = 0;
    virtual int GetSelStart() const = 0;
    virtual int GetSelLength() const = 0;
    // Puts the caret at aStart and selects aLength characters (0: nothing).
    virtual void SetSelection(int aStart, int aLength) = 0;
    virtual void SelectAll() = 0;
    // Replaces the selected characters with aText; the caret follows it.
    virtual void ReplaceSelection(const QString& aText) = 0;
};

// The drawing tools of the mind-map view that the controller switches to. The
// view creates and owns the tool objects; vtkOther stands for any tool the
// controller does not name (pan, drag, resize...).
enum TmtViewToolKind : int {
    vtkSelect, // the topic select tool
    vtkInsertFloatTopic, // inserts a floating topic where the user clicks
    vtkInsertFloatText, // inserts floating text where the user clicks
    vtkAddExtraLink, // draws a relationship line of a given TmmExtraLinkType
    vtkTopicImgEdit, // resizes the selected topic's picture
    vtkOther
};

// Any view of a container (mind-map view, outline, Gantt, calendar).
class IBaseMMView {
public:
    virtual ~IBaseMMView() = default;
    // Moves the selected topic before its previous sibling / after its next
    // sibling as one undoable step; False when it cannot move.
    virtual bool MoveUpSelectedTopic() = 0;
    virtual bool MoveDownSelectedTopic() = 0;
    // Starts editing the selected topic's caption in place (views without
    // in-place editing edit it their own way).
    virtual void EditSelectedTopicCaption() = 0;
    // Scrolls so that aTopic and its visible children are in view.
    virtual void EnsureTopicAndChildVisible(TmmTopic* aTopic) = 0;
    // This view as the mind-map view; nullptr for every other kind of view.
    virtual IMMView* AsMindMapView() = 0;
};

// The mind-map view: the canvas that draws the map and hosts the drawing
// tools and the in-place caption editor.
class IMMView : public IBaseMMView {
public:
    // Redraws the whole visible map for the change kinds aStatus (aFlush: copy
    // to the screen at once; DrawMapOnly: no overlays; UseWhiteBgColor: white
    // instead of the map's background). True when something was drawn.
    virtual bool FullDrawMindMap(
        const TUpdateStatusTypes& aStatus, bool aFlush, bool DrawMapOnly, bool UseWhiteBgColor)
        = 0;
    // Removes temporary overlays (hover, drag marks) from the back buffer.
    virtual void ClearTempStatus(bool aRepaint) = 0;
    // The back buffer the view draws into (what the exporters and the
    // clipboard manager take the drawn picture from).
    virtual TmmPaintBuffer& PaintBuffer() = 0;
    // Zoom rate: 1.0 = 100 %.
    virtual float GetZoomRate() const = 0;
    virtual void SetZoomRate(float aRate) = 0;
    // Switch into and out of rendering for an export or a printout; while on,
    // the view draws the whole page and does not update the screen.
    virtual void SetDrawingForExternal(bool aOn) = 0;
    virtual void DisableVindowUpdate(bool aOn) = 0;
    // A picture of the whole drawn map (ARGB32; null when nothing is drawn).
    virtual QImage GetMindMapBitmap() = 0;
    // Scrolls the last selected topic into view (aCenter: to the middle).
    virtual void EnsureLastSelectedTopicVisible(bool aCenter) = 0;

    // ---- In-place caption editor ----
    // True while the caption editor is shown.
    virtual bool GetIsEditingText() const = 0;
    // Closes the editor; with aSave a changed text is applied to the topic
    // (one undoable command). Nothing when the editor is not shown.
    virtual void EndEditTopicCaption(bool aSave) = 0;
    // The editor's control while it is shown, else nullptr.
    virtual ImtEditControl* TopicCaptionEditor() = 0;
    // The editor is shown and its control can undo / redo.
    virtual bool TopicCaptionEditorCanUndo() const = 0;
    virtual bool TopicCaptionEditorCanRedo() const = 0;
    // Act in the editor; return what the matching Can... query answered
    // before the call. The model is not touched.
    virtual bool TopicCaptionEditorUndo() = 0;
    virtual bool TopicCaptionEditorRedo() = 0;
    // The editor is shown and has selected text.
    virtual bool TopicCaptionEditorCanCopy() const = 0;
    virtual void TopicCaptionEditorCopy() = 0;
    // True when they acted.
    virtual bool TopicCaptionEditorCut() = 0;
    virtual bool TopicCaptionEditorCanPaste() const = 0;
    virtual bool TopicCaptionEditorPaste() = 0;

    // ---- Pointing ----
    // The topic whose folding button was last right-clicked, or nullptr.
    virtual TmmTopic* GetTopicWhichFoldingBtnIsClickedByRightBtn() const = 0;
    // A balloon hint with aHint pointing at the selected topic for aDurationMs.
    virtual void PointSelectedTopicWithHint(const QString& aHint, int aDurationMs) = 0;

    // ---- Drawing tools ----
    virtual TmtViewToolKind CurrentToolKind() const = 0;
    // Makes a new tool of aKind the current tool (the view frees the previous
    // one). aLinkType is the relationship kind for vtkAddExtraLink and ignored
    // otherwise. With AssignPreviousToolStatus the new tool takes over the
    // previous tool's mouse state.
    virtual void SwitchTool(TmtViewToolKind aKind, TmmExtraLinkType aLinkType, bool AssignPreviousToolStatus)
        = 0;
    // Sets the current tool's count of left-button releases to 0 (so that a
    // click right after a paste is not taken for a double click).
    virtual void ResetCurrentToolLeftBtnUpTimes() = 0;
};

// The topic-document editor of a container (one tab per open document).
class IDocEditor {
public:
    virtual ~IDocEditor() = default;
    // Appends aText to the document of the selected topic and writes the
    // document into the topic (not undoable).
    virtual void AppendStringToEditor(const QString& aText) = 0;
    // True while the editor holds edits its topic lacks because writing them
    // into the topic failed (the person was told): the map lacks them too.
    virtual bool HasUnstoredEdits() const { return false; }
};

// The Gantt view (a calendar view with task links). No command of the user
// interface creates one; the controller forwards task-date changes to it when
// a container has one.
class IGanttView {
public:
    virtual ~IGanttView() = default;
    // Moves aTask's scheduler event to the topic's dates when they differ;
    // aPost stores the event at once.
    virtual void UpdateSuccessorTaskDate(TmmTopic* aTask, bool aPost) = 0;
    // Set the finish (start) of aTopic's event to aDate (TDateTime days),
    // rebuilding the scheduler data first when aRebuild.
    virtual void ModifyEventDueDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) = 0;
    virtual void ModifyEventStartDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) = 0;
};

// The view container of one map tab. It holds one document and that map's
// views; the main window creates and destroys it (IAppMainForm), and
// destroying it frees the document. The container, its views and its
// document-editor tabs register themselves as observers of the document and
// unregister before it is freed.
class IMMViewCntr {
public:
    virtual ~IMMViewCntr() = default;
    // The map shown in this tab (never nullptr while the container lives).
    virtual TMindMap* MindMapPtr() const = 0;
    // The active view, nullptr when none.
    virtual IBaseMMView* ActiveViewPtr() const = 0;
    // The mind-map view, nullptr before it is created.
    virtual IMMView* MindMapView() const = 0;
    virtual void EnsureMindMapViewIsCreated() = 0;
    // The Gantt view, nullptr until one is created.
    virtual IGanttView* GanttView() const = 0;

    // Which view is the active one. The scheduler answer covers the Gantt and
    // calendar views.
    virtual bool IsMindMapViewActive() const = 0;
    virtual bool IsSchedulerViewActive() const = 0;
    virtual bool IsGanttViewActive() const = 0;
    virtual bool IsCalendarViewActive() const = 0;
    // Make that view active (creating it when needed); False when it cannot.
    virtual bool SwitchToMindMapView() = 0;
    virtual bool SwitchToOutlineView() = 0;
    virtual bool SwitchToGanttView() = 0;
    virtual bool SwitchToCalendarView() = 0;
    // Gives the keyboard focus to the active view.
    virtual void FocusActiveView() = 0;
    // Scrolls the last selected topic into view in whichever view is active.
    virtual void EnsureLastSelectedTopicVisibleInCurrentView() = 0;

    // The in-place search bar: switches it on or off; finds the next match.
    virtual void ToggleInplaceSearchMode(bool aOn) = 0;
    virtual void SearchMapFindNext() = 0;

    // The topic-document editor: creates its tabs when missing; shows it
    // (aFocus: and focuses it); the editor of the active tab, nullptr when none.
    virtual void EnsureDocEditorTabsCreated() = 0;
    virtual void ShowDocEditor(bool aFocus) = 0;
    virtual IDocEditor* GetActiveDocEditor() = 0;

    // Closes the container's views (and document-editor tabs), keeping the
    // document; the main window then removes the tab (IAppMainForm::RemoveMapTab).
    virtual void CloseViews() = 0;
};
