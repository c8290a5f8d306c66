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

class QPainter;

// Draws aText with the tag markup into aRect (wrapping at its right edge;
// centred vertically when aCentreVertically); returns the x after the last
// character drawn. The painter's font, pen and brush are restored.
int DrawTagMarkupText(const QRect& aRect, QPainter& aCanvas, const QString& aText, bool aCentreVertically);

class TKzStringTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKzStringTree(QWidget* aParent = nullptr);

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
    void SetDefaultNodeHeight(int aHeight);
    // Opens the text viewer with the cell's text.
    virtual void ShowCellPopupEditor(QTreeWidgetItem* aNode, int aColumn);

protected:
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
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
};
