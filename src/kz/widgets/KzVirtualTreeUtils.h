#pragma once

// Routines for the program's tree and list controls: comparing cells as
// text or as file names, row-colour rules, filling a row's background,
// insert positions and a few list helpers.
// GUI thread only (painting); the comparisons are pure.

#include "kz/KzTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QPainter;
class QRect;
class QTreeView;

// A row whose text in ConditionColumn equals ConditionValue exactly gets BgColor.
struct TKzTreeRowColorCondition {
    int ConditionColumn = 0;
    QString ConditionValue;
    QColor BgColor;
};
using TKzTreeRowColorConditionList = QList<TKzTreeRowColorCondition>;

// Called per node (the model and the node's index); false stops the visit.
using TNodeVisitProc = std::function<bool(const QAbstractItemModel* aModel, const QModelIndex& aNode)>;

// Where a node is attached relative to a sibling.
enum TVTNodeAttachMode : int { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

// A list of nodes (rows of an item model, by their first column), each once.
class TKzPVirtualNodeList : public QList<QPersistentModelIndex> {
public:
    // -1 for an invalid node or one listed already; else its new position.
    int AddIfNotDuplicated(const QModelIndex& aNode);
    void AddNodes(const TKzPVirtualNodeList& aNodeList);
    bool ContainsNode(const QModelIndex& aNode) const;
    bool IsEmpty() const { return size() < 1; }
    // Takes aNode out of the list; the node taken (invalid when not listed).
    QPersistentModelIndex Extract(const QModelIndex& aNode);
    // Keeps only the topmost node of each branch: an entry that has another
    // entry among its ancestors (below aTreeRootNode) goes.
    void ExcludeAllChildNodes(const QModelIndex& aTreeRootNode = QModelIndex());
    // 0 for an invalid aParent; else removes every entry whose parent is not
    // aParent and returns how many went.
    int RemoveNodesIfParentIsNot(const QModelIndex& aParent);
    // The entry with the smallest / largest row (the first such wins a tie);
    // invalid for an empty list.
    QModelIndex GetTopMostNode() const;
    QModelIndex GetBottomMostNode() const;
    void SortByIndex(bool aAsc);
    // Moves each entry, in list order, to aTarget with aMode: with
    // amInsertAfter each moved node becomes the target of the next, so the
    // group keeps its order. With aChildrenOnly an entry's children move
    // instead of the entry. A node is never moved into itself or below
    // itself. With aEnsureInView the first moved node is scrolled into view,
    // centred. The entries then name the moved nodes at their new places.
    // QTreeWidget trees only: false for other views or amNoWhere.
    bool MoveNodes(QAbstractItemView* aTree, const QModelIndex& aTarget, TVTNodeAttachMode aMode,
        bool aEnsureInView, bool aChildrenOnly = false);
};

class TKzVirtualTreeUtils {
public:
    // Case-insensitive comparison of two cell texts (<0, 0, >0).
    static int CompareNodesAsText(const QString& a, const QString& b);
    // File-name order: runs of digits compared by value, letters without case
    // ("file2" before "file10").
    static int CompareNodesAsFileName(const QString& a, const QString& b);
    // The colour the rules give a row with these cell texts; invalid when no
    // rule matches (several matches: the last one wins).
    static QColor RowColorByRules(const TKzTreeRowColorConditionList& aRules, const QStringList& aCellTexts);
    // Fills aItemRect with aBackColor; the painter's pen and brush stay as they were.
    static void DrawTreeNodeFullBackground(
        QPainter& aTargetCanvas, const QRect& aItemRect, const QColor& aBackColor);
    // The sibling's index + 1 for amInsertAfter, else the sibling's index.
    static int GetInsertIndex(int aSiblingIndex, TVTNodeAttachMode aNodeAttachMode);
    static bool WordArrayContains(const std::vector<uint16_t>& aValues, uint16_t aKey);

    // ---- set-up of trees
    // Expand buttons drawn as the style's triangles (branch indicators on).
    static void EnableTriangleToggleButton(QTreeView* aTreeV);
    // A click on a column header sorts by that column (texts without case),
    // with the sort mark shown.
    static void EnableHeaderClickSorting(QTreeView* aTreeV);

    // ---- visiting and collecting (aParent invalid: the top-level nodes)
    // Only nvoPostOrder visits; the other orders do nothing.
    static void VisitChildNodes(const QAbstractItemModel* aModel, const QModelIndex& aParent,
        TNodeVisitOrder aOrder, const TNodeVisitProc& aProc);
    // Every node below aParent once, each after its own children, then aParent
    // itself (when valid); a false result stops the whole visit and gives false.
    static bool VisitChildNodes_PostOrder(
        const QAbstractItemModel* aModel, const QModelIndex& aParent, const TNodeVisitProc& aProc);
    // Appends the children of aParentNode (with aRecursive every descendant,
    // parent before its children) not listed yet.
    static void AddChildNodesToList(const QAbstractItemModel* aTree, const QModelIndex& aParentNode,
        TKzPVirtualNodeList& aDestNodeList, bool aRecursive);
    static void AddChildNodesOfMultiParentToList(const QAbstractItemModel* aTree,
        const TKzPVirtualNodeList& aParentNodes, TKzPVirtualNodeList& aDestNodeList, bool aRecursive);
    // Appends each selected node not listed yet (with the flag followed by all
    // its descendants); the list's count.
    static int GetAllSelectedNodes(const QAbstractItemView* aTree, TKzPVirtualNodeList& aNodeList,
        bool aIncludeChildNodesIfParentIsSelected);

    // ---- relations (the walk up stops at aTreeRootNode)
    static bool IsParentNodeOf(const QModelIndex& aTreeRootNode, const QModelIndex& aPossibleParent,
        const QModelIndex& aPossibleChild);
    static bool IsChildNodeOfAny(const QModelIndex& aTreeRootNode, const QModelIndex& aPossibleChild,
        const TKzPVirtualNodeList& aPossibleParents);
    static bool IsParentNodeOfAny(const QModelIndex& aTreeRootNode, const QModelIndex& aPossibleParent,
        const TKzPVirtualNodeList& aPossibleChildren);

    // ---- selection and order
    // Clears the selection, then selects each listed node.
    static void SelectNodes(QAbstractItemView* aTree, const TKzPVirtualNodeList& aNodes);
    // 0 without children; else (optionally clearing first) selects every child
    // whose row is at least aStartIdx (all for a negative value); how many.
    static int SelectAllChildNodes(
        QAbstractItemView* aTree, const QModelIndex& aParentNode, int aStartIdx, bool aClearSelectionFirst);
    // Invalid when several nodes are selected; the first node when none is;
    // else the selected node's next sibling, else its previous one, else its parent.
    static QModelIndex GetNextSelectedAfterDeletingCurrentlySelected(const QAbstractItemView* aTreeview);
    // Sorts the children of aParentNode (invalid: the top-level nodes) by the
    // column's text without case, and with aRecursive every child's children
    // in turn. Works on QTreeWidget and QStandardItemModel trees; false for
    // other models.
    static bool SortNode(QAbstractItemView* aTree, const QModelIndex& aParentNode, int aColIdx,
        bool aRecursive, Qt::SortOrder aSortDir);
};

// The data of one row of a list fed from objects: what the row shows.
// Subclasses override what they show; the base shows nothing.
class TNodeDataWrapper {
public:
    explicit TNodeDataWrapper(void* aRealData = nullptr)
        : FRealData(aRealData)
    {
    }
    virtual ~TNodeDataWrapper() = default;
    void* RealData() const { return FRealData; }
    void SetRealData(void* aValue)
    {
        if (aValue != FRealData)
            FRealData = aValue;
    }
    virtual QString GetCellText(int aColumn) const;
    // The row's picture in aColumn; a null icon: none.
    virtual QIcon GetImage(int aColumn) const;
    // The list model deletes the wrapper with its row.
    virtual bool FreeNodeByTreeView() const { return true; }
    virtual bool CheckboxVisible() const { return false; }

private:
    void* FRealData;
};

using TNodeDataWrapperList = QList<TNodeDataWrapper*>;

// A flat list model over wrappers: row i shows wrapper i (text, picture and,
// when the wrapper asks, a check box). With aOwnsNodeData the model deletes
// every wrapper whose FreeNodeByTreeView is true when it goes.
class TNodeDataWrapperModel : public QAbstractTableModel {
public:
    TNodeDataWrapperModel(const TNodeDataWrapperList& aList, bool aOwnsNodeData, int aColumnCount = 1,
        QObject* aParent = nullptr);
    ~TNodeDataWrapperModel() override;
    // Sets a model over aList on aTreeView (the view does not own it; the model
    // is a child of the view).
    static TNodeDataWrapperModel* Install(
        QAbstractItemView* aTreeView, const TNodeDataWrapperList& aList, bool aOwnsNodeData);
    const TNodeDataWrapperList& NodeDataList() const { return FNodeDataList; }
    TNodeDataWrapper* Wrapper(int aRow) const
    {
        return aRow >= 0 && aRow < FNodeDataList.size() ? FNodeDataList[aRow] : nullptr;
    }

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

private:
    TNodeDataWrapperList FNodeDataList;
    QList<Qt::CheckState> FChecks;
    bool FOwnsNodeData;
    int FColumnCount;
};
