#pragma once

// TfrmMMView: the view that shows one mind map as a drawing and lets the user
// work on it with mouse and keyboard. It owns a scroll box (TmtMapCanvas)
// whose content is the map's page at the current zoom, a painter (TMMPainter)
// that draws the part of the page in view into a viewport-sized back buffer,
// and exactly one current interaction tool (TmtDrawingTool) to which every
// mouse and key event of the canvas is handed.
//
// Drawing: a change notification redraws with its exact change set, so the
// painter repaints only the overlays it names unless the picture changed;
// scrolling and zooming move the back buffer's viewport and the painter
// redraws just that viewport (it visits only the glyphs that touch it), so no
// frame walks every topic of a large map.
//
// The view registers itself and its painter as observers of the map when it
// is created (the painter first, so its caches follow a change before the view
// draws) and unregisters both when it is destroyed. It never frees the map.
//
// The view is an IBaseMMView twice over (through its base and through
// IMMView); where one is needed, hand out the IMMView face
// (static_cast<IMMView*>(view)), whose overriders are the same.
//
// Notifications are acted on only while the controller reports a mind-map
// view as the active view; the view catches up when it is activated again
// (OnViewActivated draws the whole map).
//
// Implemented by concern:
//   MMViewForm.cpp      construction, IMMView, change notifications, idle timer
//   MMViewGeometry.cpp  page layout, zoom, scrolling and keeping things in view
//   MMViewInput.cpp     mouse and key dispatch to the tools, tool switching

#include "controller/mtViewIntfU.h"
#include "painter/mmPaintBuffer.h"
#include "view/base/BaseMMViewForm.h"
#include "view/tools/mtDrawingToolU.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

class QMenu;
class QPushButton;
class QToolButton;
class QWheelEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;
class QInputMethodEvent;
class TmtCaptionEditor;
class TmtShape;
class QTimer;
class TMMPainter;
class TmtMapCanvas;
class TStNavigator;

class TfrmMMView : public TfrmBaseMMView, public IMMView, public ImtToolHost {
    Q_OBJECT
    friend class TmtMapCanvas;
    friend class TmtCaptionEditor;

public:
    // aMindMap must not be nullptr ("Assertion failure"). The view starts at
    // zoom 1.0 with a select tool.
    TfrmMMView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmMMView() override;

    // The gap between the scroll box edge and a page smaller than the view, pixels.
    static constexpr int CanvasMargin = 3;
    // The mouse-idle timer's period, ms.
    static constexpr int MouseIdleIntervalMs = 20;

    // ---- Parts of the form --------------------------------------------------
    TmtMapCanvas* sbClient() const { return FScrollBox; }
    TStNavigator* btnNav() const { return FBtnNav; }
    QWidget* btnPan() const { return FBtnPan; }
    QPushButton* btnClearFilter() const { return FBtnClearFilter; }
    QTimer* timerMouseIdleTime() const { return FTimerMouseIdleTime; }
    TMMPainter& Painter() const { return *FPainter; }
    TmtDrawingTool* CurrentTool() const { return FCurrentTool.get(); }

    // ---- Zoom and page ---------------------------------------------------------
    float ZoomRate() const { return FZoomRate; }
    // Normalises and applies a new zoom (see MMViewGeometry.cpp); an equal rate
    // after normalising changes nothing and sends no notice.
    void SetZoomRate(float x) override;
    float GetZoomRate() const override { return FZoomRate; }
    // A zoom step by aRate (the wheel, the zoom keys). The canvas shows the
    // picture of the zoom it had, scaled about the page, at once; the exact
    // picture is drawn when the steps pause for ZoomRedrawDelayMs, or before
    // anything else (a scroll, a click, a key, a change of the map, a use of
    // the back buffer) happens. Zoom, page, scroll bars and notices are
    // exact at once: only the pixels on screen wait.
    void ZoomIn(float aRate);
    static constexpr int ZoomRedrawDelayMs = 100;
    // True while the canvas shows the scaled picture of an earlier zoom.
    bool ZoomPreviewShown() const { return !FZoomPreview.isNull(); }
    // Draws the picture at the current zoom now when a scaled one is shown.
    void FinishZoomPreview();
    QTimer* timerZoomRedraw() const { return FTimerZoomRedraw; }
    // The largest zoom at which the page stays within 5000 pixels on both axes
    // (SetZoomRate never cuts a rate above 1.0 below 1.0).
    float MaxZoomRate() const;
    // Page width and height in pixels at the current zoom.
    QSize PageSizePx() const;
    // Re-lays the page for the current zoom, scaling the scroll positions
    // from aOldZoom (see MMViewGeometry.cpp).
    void LayoutPage(float aOldZoom);
    // Inches to pixels at the current zoom (both with the horizontal resolution).
    int ConvertFloatX(float x) const;
    int ConvertFloatY(float y) const;

    // ---- Drawing ------------------------------------------------------------
    // Draws the part of the page in view for the change set aStatus; True.
    bool FullDrawMindMap(
        const TUpdateStatusTypes& aStatus, bool aFlush, bool DrawMapOnly, bool UseWhiteBgColor) override;
    void ClearTempStatus(bool aClearBuffer) override;
    // The back buffer, holding the picture at the current zoom.
    TmmPaintBuffer& PaintBuffer() override
    {
        FinishZoomPreview();
        return FBuffer;
    }
    QImage GetMindMapBitmap() override;
    // The canvas background as a Windows colour: the buffer's first pixel, or
    // the map's background when nothing is drawn.
    TColor GetCanvasBgWinColor() const;
    bool DrawingForExternal() const { return FDrawingForExternal; }
    void SetDrawingForExternal(bool aOn) override;
    // Locks (True) or unlocks screen updates of the scroll box.
    void DisableVindowUpdate(bool aOn) override;

    // ---- Keeping things in view ----------------------------------------------
    void EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick) override;
    void EnsureTopicAndChildVisible(TmmTopic* aTopic) override;
    void EnsureSelectionRectVisible();
    void EnsureMouseOverTopicVisible();
    void Ensure_AddingExtraLinkFloatingPoint_Visible();
    void CenterMapInScrollBox();
    // Brings the last selected topic well inside the view: when it is out of
    // view or within a fifth of the view's size from an edge, it is centred
    // on that axis (a found topic is shown where the eye looks for it).
    void ShowLastSelectedTopicWellInside();
    // Centres aTopic with its visible descendants in the view (a filtered map
    // is shown in the middle, not wherever the scroll position left it).
    void CenterTopicAndChildInView(TmmTopic* aTopic);
    // Notes the client size and scroll positions (see FLastClientSize).
    void RememberViewPlace();
    void Scroll(int XStep, int YStep) override;
    // The screen rectangle of the last selected topic; EmptyRect without one.
    TRect GetSelectedTopicScreenRect() override;

    // ---- View base ------------------------------------------------------------
    void OnViewActivated() override;
    void SetFocus() override;
    bool IsCanvasFocused() const;
    bool OneOrMoreTopicsSelectedOnMindMapView() const;
    TMapViewKind GetViewType() const override { return mvkMindMap; }
    bool AllTopicsGrowInOneDirectionOnly() const override { return false; }
    bool MoveUpSelectedTopic() override;
    bool MoveDownSelectedTopic() override;
    bool HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift) override;
    void EditSelectedTopicCaption() override { TfrmBaseMMView::EditSelectedTopicCaption(); }
    void EditSelectedTopicCaption(
        const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick) override;
    IMMView* AsMindMapView() override { return this; }
    QString GetSelectedIconName() override;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // ---- Tools ------------------------------------------------------------------
    // The only way the current tool changes: aNewTool must be non-null and
    // differ from the current tool ("Assertion failure"); with
    // AssignPreviousToolStatus it takes the current tool's mouse state first.
    void SwitchTool(std::unique_ptr<TmtDrawingTool> aNewTool, bool AssignPreviousToolStatus) override;
    TmtViewToolKind CurrentToolKind() const override;
    void SwitchTool(
        TmtViewToolKind aKind, TmmExtraLinkType aLinkType, bool AssignPreviousToolStatus) override;
    void ResetCurrentToolLeftBtnUpTimes() override;
    void SetCanvasCursor(const QCursor& aCursor) override;
    void ToggleDocEditor(bool aFocusMap) override;
    TPoint CanvasCursorPos() const override;

    // A key pressed while the canvas has the focus, as the main window offers
    // it before its shortcuts (or as the canvas gets it): HandleKeyDown with
    // the key's virtual-key code and the text it types (a letter of any
    // layout starts a caption edit with it). True when the view took it.
    bool HandleKeyEvent(QKeyEvent* aEvent);

    // ---- Caption editor (MMViewEdit.cpp) ------------------------------------------
    // The in-place editor of the topic caption (a child of the canvas viewport,
    // hidden while no caption is edited) and the topic being edited.
    TmtCaptionEditor* CaptionEditor() const { return FCaptionEditor; }
    TmtShape* EditingShape() const { return FEditingShape; }
    bool GetIsEditingText() const override;
    // Closes the editor; with aSave a changed text becomes the caption through
    // the controller (one undoable step).
    void EndEditTopicCaption(bool aSave) override;
    ImtEditControl* TopicCaptionEditor() override;
    bool TopicCaptionEditorCanUndo() const override;
    bool TopicCaptionEditorCanRedo() const override;
    bool TopicCaptionEditorUndo() override;
    bool TopicCaptionEditorRedo() override;
    bool TopicCaptionEditorCanCopy() const override;
    void TopicCaptionEditorCopy() override;
    bool TopicCaptionEditorCut() override;
    bool TopicCaptionEditorCanPaste() const override;
    bool TopicCaptionEditorPaste() override;
    bool TopicCaptionEditorSelectAll();

    // ---- Context menus (MMViewMenus.cpp) -------------------------------------------
    // The popup menu of that name ("pmPaintBox", "pmExtraLink", "pmTopicImage",
    // "pmNotes", "pmLinks", "pmAttach", "pmTaskInfo", "pmFoldingBtn"), created
    // on first use and filled with the command table's actions when it opens.
    QMenu* ContextMenu(const QString& aName);
    // The menu a right release opens now (empty: none).
    QString ContextMenuNameForRightRelease() const;
    void OpenContextMenu(const QPoint& aGlobalPos);

    // ---- Drags from outside (MMViewDragDrop.cpp) ------------------------------
    // True between a drag entering the canvas and its leave or drop.
    bool ExternalDragOver() const;

    // ---- Pointing ---------------------------------------------------------------
    TmmTopic* GetTopicWhichFoldingBtnIsClickedByRightBtn() const override;
    void PointSelectedTopicWithHint(const QString& aHint, int aDurationMs) override;

    // ---- Mouse-idle work ----------------------------------------------------------
    // One tick of the mouse-idle timer (see MMViewForm.cpp).
    void MouseIdleTick();
    bool IdleWorkPending() const { return FIdleWorkPending; }
    bool BringMouseOverTopicIntoViewPending() const { return FBringMouseOverTopicIntoView; }
    // The hint of the canvas shown when the mouse rests.
    const QString& PaintBoxHint() const { return FPaintBoxHint; }
    void SetPaintBoxHint(const QString& aHint) { FPaintBoxHint = aHint; }

    // Places the pan button and the pan pad in their corners.
    void PlaceCornerControls();

    // ---- Floating add and delete buttons (MMViewFloatingButtons.cpp) -----------
    // Created on first refresh (nullptr before); children of the canvas viewport.
    QToolButton* btnAddSubTopic() const { return FBtnAddSubTopic; }
    QToolButton* btnAddSubTopicLeft() const { return FBtnAddSubTopicLeft; }
    QToolButton* btnDelTopic() const { return FBtnDelTopic; }
    enum class TFloatingBtnsRefresh { Normal, HideAll, AfterCaptionEdit };
    void UpdateFloatingButtons(TFloatingBtnsRefresh aMode);

protected:
    // Hooks of the mouse-idle work and of the floating buttons.
    virtual void RefreshFloatingButtons();
    virtual void ShowHoverHint();
    void showEvent(QShowEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    // Another interface language: "Clear Filter" in its words.
    void changeEvent(QEvent* aEvent) override;

private:
    // Called by the canvas.
    void CanvasPaint(QPaintEvent* aEvent);
    void CanvasMouseDown(QMouseEvent* aEvent);
    void CanvasMouseMove(QMouseEvent* aEvent);
    void CanvasMouseUp(QMouseEvent* aEvent);
    void CanvasDblClick(QMouseEvent* aEvent);
    bool CanvasKeyDown(QKeyEvent* aEvent);
    void CanvasKeyUp(QKeyEvent* aEvent);
    void CanvasResized();
    void CanvasLeave();
    void CanvasScrolled();
    // After a left press: the sidebar of the pressed indicator (notes, links,
    // attachments) or the document editor (count information).
    void IndicatorClick();
    // After a left release on a topic's icon of a cycling group: the next
    // icon of the group, and its hint at once.
    void IconClick();
    // Works out the canvas hint from the part of the topic under the mouse.
    void UpdatePaintBoxHint();
    // Editing input (MMViewEdit.cpp).
    void CanvasWheel(QWheelEvent* aEvent);
    void CanvasInputMethod(QInputMethodEvent* aEvent);
    // A key typed into the caption editor; True when the view took it.
    bool CaptionEditorKeyDown(QKeyEvent* aEvent);
    // Opens the caption editor on the selected shape: with its caption
    // (refused, with a notice, when the caption is longer than the editor
    // takes) when aWithCaption is set, else with aChar typed.
    void OpenCaptionEditor(
        const QString& aChar, bool aWithCaption, bool aSimulateLeftClick, bool aSimulateDblClick);
    // The caption editor's text changed (or it opened): sizes it, and turns
    // its word wrap on where the canvas will wrap the caption.
    void CaptionEditorResizeRequest();
    // For aTopic without a width of its own, the width (pixels at the view's
    // zoom) at which the canvas will wrap aText once it is stored as its
    // caption, 0 when it will not wrap it; -1 for a topic of a width of its
    // own (or when captions are not wrapped automatically).
    int AutoWrapWidth(TmmTopic* aTopic, const QString& aText) const;
    // The width (pixels at the view's zoom) at which the canvas wraps a
    // caption aInches wide whose text starts at aTextLeft (inches).
    int CanvasTextWrapWidth(float aTextLeft, float aInches) const;
    // Drags from outside (MMViewDragDrop.cpp).
    void CanvasDragEnter(QDragEnterEvent* aEvent);
    void CanvasDragMove(QDragMoveEvent* aEvent);
    void CanvasDragLeave(QDragLeaveEvent* aEvent);
    void CanvasDrop(QDropEvent* aEvent);
    // The drop target in the map (a topic, else the point) for a viewport point.
    void UpdateExternalDragTarget(const QPoint& aViewportPos);
    void ClearExternalDrag();
    void ApplyDrop(TMindMap* aMap, const QStringList& aCaptions, const QStringList& aProps,
        TmmTopicProp aAttachAs, bool aIsFiles, Qt::KeyboardModifiers aMods);
    // Inbox notes dropped on a topic (the user chooses how they are used) or
    // on the canvas (floating topics); True when they were used.
    // After a drag from another part of this program (an inbox card, a
    // project folder row) the map it was dropped on has the keys, so typing
    // and the arrow keys go on there; a drop from another program leaves the
    // keys where the person works.
    void TakeKeysAfterDrop();
    bool DropInboxNotes(TMindMap* aMap, const QStringList& aTexts);

    // Installs a tool a handler returned (nothing for nullptr).
    void TakeNextTool(std::unique_ptr<TmtDrawingTool> aNext);
    // Scrolls a page-pixel rectangle into view, detaching the mouse-move
    // handling meanwhile.
    void EnsurePageRectVisible(TRect aRect, bool aVertical, bool aHorizontal);
    // Inflates by the floating buttons' size and gap when they are shown.
    void WidenForFloatingButtons(TRect& aRect) const;
    // Normalises and applies a zoom; with aStep as a zoom step (see ZoomIn).
    void ApplyZoomRate(float x, bool aStep);
    // Keeps the back buffer's picture for a zoom step; False when it does not
    // show the view at the current zoom (nothing to scale then).
    bool StartZoomPreview();
    // Forgets the scaled picture without drawing (a drawing follows).
    void DropZoomPreview();
    // The clip rectangle of a drawing: the part of the page in view (the
    // whole page while drawing for an export).
    TRect ClipRect() const;
    void UpdateClearFilterButton();

    TmtMapCanvas* FScrollBox;
    TStNavigator* FBtnNav;
    QWidget* FBtnPan;
    QPushButton* FBtnClearFilter;
    QTimer* FTimerMouseIdleTime;
    QTimer* FTimerZoomRedraw;

    float FZoomRate = 1.0f;
    std::unique_ptr<TmtDrawingTool> FCurrentTool;
    // Tools replaced while one of their own callbacks ran (a timer): freed on
    // the next turn of the event loop.
    std::vector<std::unique_ptr<TmtDrawingTool>> FRetiredTools;
    bool FIgnoreNextMouseUp = false;
    std::unique_ptr<TMMPainter> FPainter;
    TmmPaintBuffer FBuffer;
    // After a zoom step: the back buffer's picture at zoom FZoomPreviewZoom
    // whose top-left pixel is FZoomPreviewOrigin of the page at that zoom
    // (null when the canvas shows the buffer).
    QImage FZoomPreview;
    float FZoomPreviewZoom = 1.0f;
    QPoint FZoomPreviewOrigin;
    bool FApplyingZoom = false;
    bool FIdleWorkPending = false;
    bool FHoverHintShown = false;
    bool FDrawingForExternal = false;
    bool FBringMouseOverTopicIntoView = false;
    bool FMouseMoveDetached = false;
    bool FFirstShown = false;
    // The client size and scroll positions the view had before its last
    // resize: a resize keeps the page point that was in the middle in the
    // middle.
    QSize FLastClientSize;
    QPoint FLastScrollPos;
    int FUpdateLocks = 0;
    QString FPaintBoxHint;
    // Caption editing (MMViewEdit.cpp).
    TmtCaptionEditor* FCaptionEditor = nullptr;
    TmtShape* FEditingShape = nullptr;
    bool FLineBreakTyped = false;
    bool FEndingEdit = false;
    // The text of the key event being handled (empty when the key came from
    // elsewhere than the canvas).
    QString FKeyText;
    bool FExternalDragOver = false;
    QToolButton* FBtnAddSubTopic = nullptr;
    QToolButton* FBtnAddSubTopicLeft = nullptr;
    QToolButton* FBtnDelTopic = nullptr;
};
