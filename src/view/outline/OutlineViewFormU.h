#pragma once

// TfrmOutlineView: a map shown as an indented tree, one row per topic below
// the central topic, each row painted with the topic's tags, icons, formatted
// title, word count and indicator icons (TmtOutlineDelegate). It is the
// second kind of view of a map; the view container creates it on first use.
//
// The rows come from TmtOutlineModel, which answers from the topic tree: no
// widget per row, no walk of the map per paint. The tree is rebuilt (a model
// reset) when topics are inserted, removed or folded or the map is modified
// as a whole; other visual changes only repaint.
//
// Selection runs both ways: a change of the tree's selection reaches the
// map 50 ms later (TMindMap::UpdateTopicSelection); a change of the map's
// selection is copied into the tree at once. Edits of a caption, moves up
// and down and drops of rows run controller commands, each one undo step.
//
// GUI thread only. The map is not owned (the container outlives the view).

#include "view/base/BaseMMViewForm.h"

#include <QPointer>
#include <QTreeView>

class QMenu;
class QMimeData;
class QTimer;
class TmtOutlineDelegate;
class TmtOutlineModel;
class TfrmOutlineView;

// The tree of the outline: hands keys, mouse buttons and drops to the view.
class TmtOutlineTree : public QTreeView {
    Q_OBJECT
public:
    TmtOutlineTree(TfrmOutlineView* aView, QWidget* aParent);
    // The text shown while there are no rows.
    QString EmptyListMessage;
    // Ctrl+A: Select All of the map (TfrmOutlineView::SelectAllTopics), not
    // the tree's own, which knows only the rows laid out below open rows.
    void selectAll() override;

protected:
    // A selection of many ranges (a whole map) repaints the viewport: the
    // tree would look each range's rows up among all laid-out rows.
    QRegion visualRegionForSelection(const QItemSelection& aSelection) const override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void startDrag(Qt::DropActions aSupportedActions) override;

private:
    TfrmOutlineView* FView;
};

class TfrmOutlineView : public TfrmBaseMMView {
    Q_OBJECT
public:
    // Where rows were dropped relative to the target row.
    enum TOutlineDropMode { odmOnNode, odmAbove, odmBelow };

    TfrmOutlineView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmOutlineView() override;

    TmtOutlineTree* treeList() const { return FTree; }
    TmtOutlineModel* Model() const { return FModel; }
    TmtOutlineDelegate* Delegate() const { return FDelegate; }
    QMenu* pmOutline();

    // ---- view operations ----------------------------------------------------
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    void OnViewActivated() override;
    // The outline's rows take the keys (the form itself takes none).
    void SetFocus() override;
    TMapViewKind GetViewType() const override { return mvkOutline; }
    bool AllTopicsGrowInOneDirectionOnly() const override { return true; }
    // Children are shown bottom-up only from level 3 on, on the left side.
    bool ShouldTopicsDisplayInReversedOrder(int aTopicLevel, TmmTopicSide aSide) const override;
    TmmTopic* GetAboveTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const override;
    void EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick) override;
    void EnsureTopicAndChildVisible(TmmTopic* aTopic) override;
    // Screen rectangle of the last selected topic's row; EmptyRect without one.
    TRect GetSelectedTopicScreenRect() override;
    // A character key (no modifier or Shift alone) starts editing the focused
    // row with that character; True when the key was taken.
    bool HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift) override;
    using TfrmBaseMMView::EditSelectedTopicCaption;
    void EditSelectedTopicCaption(
        const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick) override;
    bool MoveUpSelectedTopic() override;
    bool MoveDownSelectedTopic() override;

    // ---- outline operations -------------------------------------------------
    // Horizontal position of the title within aTopic's row document, pixels.
    int GetTopicTextShiftDistance(TmmTopic* aTopic) const;
    // True while a row is edited.
    bool IsEditing() const;
    // The rows of the map's selection dropped on aTarget's row (see the
    // .cpp for the rules); aCopy: Ctrl was held. True when something ran.
    bool DropSelectedTopics(TmmTopic* aTarget, TOutlineDropMode aMode, bool aCopy);
    // Notes dragged from the inbox: beside a row they become sub-topics of
    // its parent there; on a row the user chooses how they are used. Without
    // aCopy the inbox gives them up. True when they were used.
    bool DropInboxNotes(TmmTopic* aTarget, TOutlineDropMode aMode, bool aCopy, const QMimeData* aData);
    // Rebuilds the rows from the map (keeps the scroll offset).
    void BuildTree();
    // Hides rows whose topic and descendants all fail the map's filter and
    // expands rows that keep visible children.
    void ApplyFilter();
    // Sends a pending change of the tree's selection to the map now.
    void FlushTreeSelection();
    // Every topic the map shows is selected, as Select All does on the
    // canvas (the central and floating topics too, none that folding or the
    // filter hides); the map notifies once and the tree copies its selection.
    void SelectAllTopics();

    // The topic of the row at aViewportPos; nullptr for none.
    TmmTopic* TopicAt(const QPoint& aViewportPos) const;
    // What lies at aViewportPos in its row (see TmtOutlineRow::HitTest).
    TmmTopicArea HitTestRow(const QPoint& aViewportPos, QString& aIconPath, int& aIconIndex) const;
    void HandleMouseRelease(Qt::MouseButton aButton, const QPoint& aViewportPos);
    // The mouse moved to aViewportPos: an icon under it fades and shows the
    // pointing hand; elsewhere the cursor is the tree's own.
    void HoverAt(const QPoint& aViewportPos);

protected:
    void showEvent(QShowEvent* aEvent) override;
    // A selection made just before the view is left still reaches the map.
    void hideEvent(QHideEvent* aEvent) override;

private:
    void CopyMapSelectionToTree();
    void SendTreeSelectionToMap();
    void ExpandByTopicState(const QModelIndex& aIndex);
    bool FilterWalk(const QModelIndex& aParent);
    void StoreEditedText(TmmTopic* aTopic, const QString& aText);
    bool MoveSelected(bool aUp);
    QImage IconImage(const QString& aPath) const;

    TmmTopic* FRootTopic = nullptr;
    TmtOutlineTree* FTree;
    TmtOutlineModel* FModel;
    TmtOutlineDelegate* FDelegate;
    QTimer* FSelectionTimer;
    QMenu* FPmOutline = nullptr;
    // True while the view itself changes the tree (no echo to the map).
    int FSyncing = 0;
    bool FShownOnce = false;
};
