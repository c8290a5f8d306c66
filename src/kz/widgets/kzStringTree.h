#pragma once

// TKzStringTree: the program's tree-and-list control, a QTreeWidget with
//   - a hot row (the row under the mouse) with its own background and a
//     change notice (OnHotNodeChanged: old row, new row; once per change);
//   - row background rules (TKzTreeRowColorConditionList);
//   - a simple tag markup inside cell texts when EnableHtmlTags is on
//     (DrawTagMarkupText: <b> <i> <u> <s> <br> <font size=..> <font family=..>
//     <font color=..> <colour=..> and their closing tags);
//   - a double click that shows the cell's full text in the text viewer;
//   - the button and hit of the last mouse press;
//   - searches by data object (Qt::UserRole of column 0 holding a QObject*)
//     or by cell text, and selection shortcuts.
// GUI thread only.

#include "kz/widgets/KzVirtualTreeUtils.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <limits>

class QPainter;

// Draws aText with the tag markup into aRect (wrapping at its right edge;
// centred vertically when aCentreVertically); returns the x after the last
// character drawn. The painter's font, pen and brush are restored.
int DrawTagMarkupText(const QRect& aRect, QPainter& aCanvas, const QString& aText, bool aCentreVertically);

class TKzStringTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKzStringTree(QWidget* aParent = nullptr);
    // The tree widget frees its rows after this class is gone: the row notices
    // are cut first.
    ~TKzStringTree() override;

    TKzTreeRowColorConditionList& RowBackgroundConditionList() { return FRowBackgroundConditionList; }
    bool EnableHtmlTags = false;
    bool DblClickToShowPopupEditor = false;
    bool KeepHotNodeWhenLostFocus = false;
    bool AutoInvalidateChangedHotNodes = true;
    // Invalid: no hot background.
    QColor HotRowBackgroundColor;
    void EnableHotNodeBackgroundColor(const QColor& aBackColor);
    QTreeWidgetItem* HotNode() const { return FHotNode; }
    std::function<void(QTreeWidgetItem* aOldNode, QTreeWidgetItem* aNewNode)> OnHotNodeChanged;

    Qt::MouseButton LastMouseDownButton() const { return FLastMouseDownButton; }
    QTreeWidgetItem* LastMouseDownNode() const { return FLastMouseDownNode; }
    int LastMouseDownColumn() const { return FLastMouseDownColumn; }

    // ---- searches (first match in tree order; nullptr when none) ----
    static QObject* DataOf(const QTreeWidgetItem* aNode);
    static void SetData(QTreeWidgetItem* aNode, QObject* aObj);
    QTreeWidgetItem* GetTreeNodeByData(const QObject* aObj) const;
    QTreeWidgetItem* GetTreeNodeByCellText(const QString& aCellText, int aColumn) const;
    bool SelectNodeByData(const QObject* aObj, bool aCenter);
    bool SelectByCellText(const QString& aCellText, int aColumn, bool aCenter);
    bool DeleteNodeByData(const QObject* aObj);
    // Clears the selection, scrolls aNode into view, selects and focuses it.
    void ScrollIntoViewAndSelectNode(QTreeWidgetItem* aNode, bool aCenter);
    // Without a selection: the first (last) visible top-level row.
    bool SelectNextNode();
    bool SelectPrevNode();
    // The next row in tree order after the current one, else the one before;
    // the first row when nothing is current.
    QTreeWidgetItem* GetNodeToSelectIfCurrentItemIsDeleted() const;
    // Font size and row height grow by aIncrementPercent (halves to even).
    void ZoomIn(int aIncrementPercent);
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    // Row images drawn this many pixels below the cell's top instead of
    // centred; INT_MAX (the default) leaves them centred.
    int ImageTopSpacing() const { return FImageTopSpacing; }
    void SetImageTopSpacing(int aSpacing);
    void SetDefaultNodeHeight(int aHeight);
    // Opens the text viewer with the cell's text.
    virtual void ShowCellPopupEditor(QTreeWidgetItem* aNode, int aColumn);

    // ---- searches by a property of the data object, by index ----
    // The first row whose data object's property aPropName, read as a 64-bit
    // integer, equals aPropValue; rows without data are passed over.
    QTreeWidgetItem* GetTreeNodeByInt64PropValue(const char* aPropName, qint64 aPropValue) const;
    bool SelectNodeByInt64PropValue(const char* aPropName, qint64 aPropValue, bool aCenter);
    // The child of aParent (nullptr: a top-level row) at aIdx; nullptr when none.
    QTreeWidgetItem* GetNodeByIndex(QTreeWidgetItem* aParent, int aIdx) const;
    bool SelectNodeByIndex(int aNodeIndex, QTreeWidgetItem* aParentNode, bool aCenter);
    // The first / last visible row.
    bool SelectTopmostNode();
    bool SelectBottommostNode();

    // ---- selection and focus ----
    // False for nullptr or the current row; otherwise (change notices held back
    // when asked) the row alone becomes selected and current.
    bool SetSelectedFocusedNode(QTreeWidgetItem* aNode, bool aDisableOnChangeEvent);
    // When aNode is not selected, or other rows are too: it alone becomes selected.
    void SelectOnlyOneNodeIfNotSelected(QTreeWidgetItem* aNode, bool aScrollIntoView);
    // Selects the hot row (true); without one clears the selection (false).
    bool SelectHotNode(bool aClearFirst);
    void SelectAllChild(QTreeWidgetItem* aParentNode, bool aClearFirst, bool aRecursive);
    void DeSelectNode(QTreeWidgetItem* aNode, bool aRecursiveDeselectChild);
    // The current row when selected, else nullptr.
    QTreeWidgetItem* GetFocusedSelectedNode() const;
    // The current row, else the first selected one.
    QTreeWidgetItem* GetFocusedOrSelectedNode() const;
    // The row selected last.
    QTreeWidgetItem* GetLastSelectedEx() const;
    QObject* GetSingleSelectedNodeDataAsObject() const;
    // The next row in tree order after aAnchorNode's branch, else the row
    // before it; the first row for nullptr.
    QTreeWidgetItem* GetNextOrPrevNode(QTreeWidgetItem* aAnchorNode) const;
    // Without a current row the first selected row becomes current.
    void EnsureFocusedNodeIsSet();
    void EnsureSelectedNodeInView(bool aScrollNodeToVertCenter);
    // Appends the top-level rows (only selected ones when asked) to aNodeList.
    void GetTopLevelNodes(QList<QTreeWidgetItem*>& aNodeList, bool aSelectedOnly) const;
    // Each selected row in tree order: its column texts joined by aSeparator,
    // then aLineFeed (after the last row too).
    QString GetSelectedNodesAsText(const QString& aSeparator, const QString& aLineFeed) const;
    // The text of the current selected row in aColNum; "" without one.
    QString GetSelectedColumnText(int aColNum) const;

    // ---- visiting, expansion, columns ----
    // aVisitProc for every child of aParent (nullptr: the top-level rows), and
    // with aRecursive right after a row its own children (parent first).
    void VisitChildNodes(QTreeWidgetItem* aParent,
        const std::function<void(TKzStringTree*, QTreeWidgetItem*)>& aVisitProc, bool aRecursive);
    // Expands the children of aParent (nullptr: the top-level rows), and all
    // descendants with aRecursive.
    void ExpandChildNodes(QTreeWidgetItem* aParent, bool aRecursive);
    // -1: every descendant of aParent expanded; otherwise aUptoLevel levels of
    // rows below aParent (below the top-level rows for nullptr) become visible
    // and deeper rows are folded.
    void ExpandChildNodes(QTreeWidgetItem* aParent, int aUptoLevel);
    // False for nullptr; true when every ancestor is expanded.
    bool AllParentAreExpanded(QTreeWidgetItem* aNode) const;
    static bool IsTopLevel(const QTreeWidgetItem* aNode) { return aNode && !aNode->parent(); }
    // aNode is a row of this tree.
    bool ContainsNode(QTreeWidgetItem* aNode) const;
    void RealClearAllTreeNodes() { clear(); }
    void InvalidateAllNodes() { viewport()->update(); }
    void UpdateAllNodeHeights(int aHeight) { SetDefaultNodeHeight(aHeight); }
    void ShowHideColumn(int aCol, bool aShow);
    void ShowColumnsToTheRight(int aCol, bool aShow);
    void HideTreeviewHeader() { setHeaderHidden(true); }
    void ShowTreeviewHeader() { setHeaderHidden(false); }
    void DisableToggleAnimation() { setAnimated(false); }
    void EnableToggleAnimation() { setAnimated(true); }
    // Holds back the selection and current-row notices until enabled again.
    void DisableOnChangeEventHandler();
    void EnableOnChangeEventHandler();
    void StartEditFocusedNode(int aColumn);
    bool IsEditingCellOrAboutToEditCell() const { return state() == QAbstractItemView::EditingState; }
    // The lower-left corner of the cell (viewport or screen coordinates).
    QPoint GetCellRectLowerLeft(QTreeWidgetItem* aNode, int aColumn, bool aToScreen) const;
    QPoint GetFocusedCellRectLowerLeft(bool aToScreen) const;
    bool IsTreeUnderMouseCursor() const;
    bool IsAnyMouseButtonDown() const { return FMouseButtonsDown != Qt::NoButton; }

    // ---- the last mouse press ----
    // Where the last press hit its row: the check box, the expand button, the
    // cell's text, its icon, or the blank rest of the cell.
    bool LastMouseDownWasOnCheckbox() const { return FLastMouseDownHit == hpCheckbox; }
    bool LastMouseDownWasOnExpandButton() const { return FLastMouseDownHit == hpExpandButton; }
    bool LastMouseDownWasOnCellText() const { return FLastMouseDownHit == hpText; }
    bool LastMouseDownWasOnIcon() const { return FLastMouseDownHit == hpIcon; }
    bool LastMouseDownWasOnCellBlankArea() const { return FLastMouseDownHit == hpBlank; }

protected:
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void drawRow(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

private:
    void SetHotNode(QTreeWidgetItem* aNode);
    QTreeWidgetItem* NextInTreeOrder(QTreeWidgetItem* aNode) const;

    TKzTreeRowColorConditionList FRowBackgroundConditionList;
    QTreeWidgetItem* FHotNode = nullptr;
    QPoint FLastMousePoint { -1, -1 };
    Qt::MouseButton FLastMouseDownButton = Qt::LeftButton;
    QTreeWidgetItem* FLastMouseDownNode = nullptr;
    int FLastMouseDownColumn = -1;
    int FDefaultNodeHeight = 20;
    int FImageTopSpacing = std::numeric_limits<int>::max();
    enum THitPart { hpNone, hpCheckbox, hpExpandButton, hpIcon, hpText, hpBlank };
    THitPart HitPartAt(const QPoint& aPos) const;
    THitPart FLastMouseDownHit = hpNone;
    Qt::MouseButtons FMouseButtonsDown = Qt::NoButton;
    bool FOldSignalsBlocked = false;
    QList<QTreeWidgetItem*> FSelectionOrder;
};
