/*
 * Collects, compares, moves, selects and sorts the nodes of Qt item views, and feeds flat lists
 * from wrapper objects. A node list's add and lookup methods reduce an index to column 0, so two
 * cells of one row count as the same node. Relation tests climb the parent links, and the list's
 * pruning relies on them; collecting goes down through the model. Moving and sorting take items
 * out and put them back, holding item pointers meanwhile, because indexes to removed rows do not
 * survive.
 */
#include "kz/widgets/KzVirtualTreeUtils.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRect>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

int TKzVirtualTreeUtils::CompareNodesAsText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Walks the names with separate positions, since digit runs of different lengths can have the same
// value: "a007" and "a7" reach their ends together and give 0.
int TKzVirtualTreeUtils::CompareNodesAsFileName(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Compare the digit runs by value: skip leading zeros, then length, then digits.
            qsizetype ei = i;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            qsizetype ej = j;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // The last digit of a run stays even if it is 0, so "000" is compared as "0" and not
            // as an empty run.
            qsizetype si = i;
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            qsizetype sj = j;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            // Without leading zeros the longer run is the larger number, and only runs of equal
            // length need their digits compared. For "file2" and "file10" the lengths are 1 and 2,
            // which gives -1. Nothing is converted to an integer, so long runs cannot overflow.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QColor TKzVirtualTreeUtils::RowColorByRules(
    const TKzTreeRowColorConditionList& aRules, const QStringList& aCellTexts)
{
    QColor color;
    // A rule for a column the row does not have is skipped, as at() needs an index in range. The
    // loop runs on after a match, which lets a later rule override an earlier one.
    for (const TKzTreeRowColorCondition& r : aRules)
        if (r.ConditionColumn >= 0 && r.ConditionColumn < aCellTexts.size()
            && aCellTexts.at(r.ConditionColumn) == r.ConditionValue)
            color = r.BgColor;
    return color;
}

void TKzVirtualTreeUtils::DrawTreeNodeFullBackground(
    QPainter& aTargetCanvas, const QRect& aItemRect, const QColor& aBackColor)
{
    aTargetCanvas.save();
    aTargetCanvas.fillRect(aItemRect, aBackColor);
    aTargetCanvas.restore();
}

// First resolves the indexes to item pointers, then moves the items one at a time; the pointers
// stay usable while rows shift. A sibling mode without a target gives false, whereas the child
// modes then use the top level.
bool TKzPVirtualNodeList::MoveNodes(QAbstractItemView* aTree, const QModelIndex& aTarget,
    TVTNodeAttachMode aMode, bool aEnsureInView, bool aChildrenOnly)
{
    auto* tw = qobject_cast<QTreeWidget*>(aTree);
    if (!tw || aMode == amNoWhere)
        return false;
    QTreeWidgetItem* const root = tw->invisibleRootItem();
    QTreeWidgetItem* target = aTarget.isValid() ? tw->itemFromIndex(aTarget.siblingAtColumn(0)) : nullptr;
    if (!target && (aMode == amInsertBefore || aMode == amInsertAfter))
        return false;
    QList<QTreeWidgetItem*> entries;
    for (const QPersistentModelIndex& i : std::as_const(*this))
        if (QTreeWidgetItem* item = i.isValid() ? tw->itemFromIndex(i.sibling(i.row(), 0)) : nullptr)
            entries << item;
    QList<QTreeWidgetItem*> moving;
    if (aChildrenOnly) {
        // The children are collected before the first move, since taking one out would shift the
        // rows counted here.
        for (QTreeWidgetItem* e : std::as_const(entries))
            for (int c = 0; c < e->childCount(); ++c)
                moving << e->child(c);
    } else
        moving = entries;
    // A node that is the target or one of its ancestors stays where it is.
    const auto holdsTarget = [](const QTreeWidgetItem* aNode, const QTreeWidgetItem* aDropOn) {
        // The climb starts at the target itself, so the target counts as its own holder. Without
        // this test a node could be put under its own descendant, cutting the branch off from the
        // tree.
        for (const QTreeWidgetItem* t = aDropOn; t; t = t->parent())
            if (t == aNode)
                return true;
        return false;
    };
    const bool updates = tw->updatesEnabled();
    tw->setUpdatesEnabled(false);
    QTreeWidgetItem* first = nullptr;
    for (QTreeWidgetItem* n : std::as_const(moving)) {
        if (holdsTarget(n, target))
            continue;
        QTreeWidgetItem* from = n->parent() ? n->parent() : root;
        from->takeChild(from->indexOfChild(n));
        if (aMode == amInsertBefore || aMode == amInsertAfter) {
            // The position is looked up after the node was taken out, because removing an earlier
            // sibling moves the target up. Moving A after C in A, B, C, D: C is then at 1, A goes
            // in at 2, and the result is B, C, A, D.
            QTreeWidgetItem* p = target->parent() ? target->parent() : root;
            const int at = p->indexOfChild(target);
            p->insertChild(aMode == amInsertAfter ? at + 1 : at, n);
            if (aMode == amInsertAfter)
                target = n;
        } else {
            QTreeWidgetItem* p = target ? target : root;
            if (aMode == amAddChildFirst)
                p->insertChild(0, n);
            else
                p->addChild(n);
        }
        if (!first)
            first = n;
    }
    tw->setUpdatesEnabled(updates);
    if (!aChildrenOnly) {
        // Taking items out invalidated their persistent indexes, so the list is filled again from
        // the item pointers. Entries that were not moved are included too.
        clear();
        for (QTreeWidgetItem* e : std::as_const(entries))
            append(QPersistentModelIndex(tw->indexFromItem(e)));
    }
    if (aEnsureInView && first)
        tw->scrollToItem(first, QAbstractItemView::PositionAtCenter);
    return true;
}

int TKzVirtualTreeUtils::GetInsertIndex(int aSiblingIndex, TVTNodeAttachMode aNodeAttachMode)
{
    return aNodeAttachMode == amInsertAfter ? aSiblingIndex + 1 : aSiblingIndex;
}

bool TKzVirtualTreeUtils::WordArrayContains(const std::vector<uint16_t>& aValues, uint16_t aKey)
{
    return std::find(aValues.begin(), aValues.end(), aKey) != aValues.end();
}

// ================================================================== node lists

int TKzPVirtualNodeList::AddIfNotDuplicated(const QModelIndex& aNode)
{
    // Lookup and storage both use column 0: once a cell in column 3 of a row was added, the cell
    // in column 1 of that row is refused with -1. The lookup is a linear search, so adding gets
    // slower as the list grows.
    if (!aNode.isValid() || ContainsNode(aNode))
        return -1;
    append(QPersistentModelIndex(aNode.siblingAtColumn(0)));
    return int(size() - 1);
}

void TKzPVirtualNodeList::AddNodes(const TKzPVirtualNodeList& aNodeList)
{
    for (const QPersistentModelIndex& n : aNodeList)
        AddIfNotDuplicated(n);
}

bool TKzPVirtualNodeList::ContainsNode(const QModelIndex& aNode) const
{
    return aNode.isValid() && contains(QPersistentModelIndex(aNode.siblingAtColumn(0)));
}

QPersistentModelIndex TKzPVirtualNodeList::Extract(const QModelIndex& aNode)
{
    const qsizetype i = aNode.isValid() ? indexOf(QPersistentModelIndex(aNode.siblingAtColumn(0))) : -1;
    return i < 0 ? QPersistentModelIndex() : takeAt(i);
}

void TKzPVirtualNodeList::ExcludeAllChildNodes(const QModelIndex& aTreeRootNode)
{
    // The test needs the full list while removeIf is rearranging this one. With A, its child B and
    // B's child C listed, B and C both go, each because an ancestor is in the copy.
    const TKzPVirtualNodeList all = *this;
    removeIf([&](const QPersistentModelIndex& aNode) {
        return TKzVirtualTreeUtils::IsChildNodeOfAny(aTreeRootNode, aNode, all);
    });
}

int TKzPVirtualNodeList::RemoveNodesIfParentIsNot(const QModelIndex& aParent)
{
    if (!aParent.isValid())
        return 0;
    // Only direct parents are compared, so a grandchild of aParent goes as well, and so does a
    // top-level node, whose parent is the invalid index.
    const QModelIndex parent = aParent.siblingAtColumn(0);
    return int(removeIf([&](const QPersistentModelIndex& aNode) { return aNode.parent() != parent; }));
}

QModelIndex TKzPVirtualNodeList::GetTopMostNode() const
{
    // Row numbers start from 0 under each parent, so the result reflects the position in the tree
    // only when the entries are siblings.
    QModelIndex best;
    for (const QPersistentModelIndex& n : *this)
        if (!best.isValid() || n.row() < best.row())
            best = n;
    return best;
}

QModelIndex TKzPVirtualNodeList::GetBottomMostNode() const
{
    QModelIndex best;
    for (const QPersistentModelIndex& n : *this)
        if (!best.isValid() || n.row() > best.row())
            best = n;
    return best;
}

void TKzPVirtualNodeList::SortByIndex(bool aAsc)
{
    // Entries with equal rows, such as those under different parents, keep their order in both
    // directions.
    std::stable_sort(begin(), end(), [aAsc](const QPersistentModelIndex& a, const QPersistentModelIndex& b) {
        return aAsc ? a.row() < b.row() : a.row() > b.row();
    });
}

// ================================================================== tree set-up

void TKzVirtualTreeUtils::EnableTriangleToggleButton(QTreeView* aTreeV)
{
    if (aTreeV)
        aTreeV->setRootIsDecorated(true);
}

void TKzVirtualTreeUtils::EnableHeaderClickSorting(QTreeView* aTreeV)
{
    if (!aTreeV)
        return;
    // This comes first because setSortingEnabled sorts at once by the header's current column.
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(aTreeV->model()))
        proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    aTreeV->header()->setSectionsClickable(true);
    aTreeV->header()->setSortIndicatorShown(true);
    aTreeV->setSortingEnabled(true);
}

// ================================================================== visiting

void TKzVirtualTreeUtils::VisitChildNodes(const QAbstractItemModel* aModel, const QModelIndex& aParent,
    TNodeVisitOrder aOrder, const TNodeVisitProc& aProc)
{
    if (aOrder == nvoPostOrder)
        VisitChildNodes_PostOrder(aModel, aParent, aProc);
}

bool TKzVirtualTreeUtils::VisitChildNodes_PostOrder(
    const QAbstractItemModel* aModel, const QModelIndex& aParent, const TNodeVisitProc& aProc)
{
    if (!aModel || !aProc)
        return false;
    // Each node once, after its children; a stop ends every level.
    const std::function<bool(const QModelIndex&)> below = [&](const QModelIndex& aNode) {
        // For A with children B and C, where B has the child D, the order of calls is D, B, C and,
        // after this loop, A.
        for (int r = 0; r < aModel->rowCount(aNode); ++r) {
            const QModelIndex child = aModel->index(r, 0, aNode);
            if (!below(child) || !aProc(aModel, child))
                return false;
        }
        return true;
    };
    if (!below(aParent.siblingAtColumn(0)))
        return false;
    return !aParent.isValid() || aProc(aModel, aParent.siblingAtColumn(0));
}

void TKzVirtualTreeUtils::AddChildNodesToList(const QAbstractItemModel* aTree, const QModelIndex& aParentNode,
    TKzPVirtualNodeList& aDestNodeList, bool aRecursive)
{
    if (!aTree)
        return;
    const QModelIndex parent = aParentNode.siblingAtColumn(0);
    for (int r = 0; r < aTree->rowCount(parent); ++r) {
        const QModelIndex child = aTree->index(r, 0, parent);
        aDestNodeList.AddIfNotDuplicated(child);
        // The descent does not depend on whether the child was added, so descendants of a node
        // listed earlier are still collected.
        if (aRecursive)
            AddChildNodesToList(aTree, child, aDestNodeList, true);
    }
}

void TKzVirtualTreeUtils::AddChildNodesOfMultiParentToList(const QAbstractItemModel* aTree,
    const TKzPVirtualNodeList& aParentNodes, TKzPVirtualNodeList& aDestNodeList, bool aRecursive)
{
    for (const QPersistentModelIndex& p : aParentNodes)
        AddChildNodesToList(aTree, p, aDestNodeList, aRecursive);
}

int TKzVirtualTreeUtils::GetAllSelectedNodes(
    const QAbstractItemView* aTree, TKzPVirtualNodeList& aNodeList, bool aIncludeChildNodesIfParentIsSelected)
{
    if (!aTree || !aTree->selectionModel())
        return int(aNodeList.size());
    for (const QModelIndex& n : aTree->selectionModel()->selectedRows(0)) {
        // A node already listed is not expanded. If A and its child B are both selected and A
        // comes first, B is added as A's descendant and refused at its own turn, which avoids a
        // second walk.
        if (aNodeList.AddIfNotDuplicated(n) >= 0 && aIncludeChildNodesIfParentIsSelected)
            AddChildNodesToList(aTree->model(), n, aNodeList, true);
    }
    return int(aNodeList.size());
}

// ================================================================== relations

bool TKzVirtualTreeUtils::IsParentNodeOf(
    const QModelIndex& aTreeRootNode, const QModelIndex& aPossibleParent, const QModelIndex& aPossibleChild)
{
    if (!aPossibleParent.isValid() || !aPossibleChild.isValid())
        return false;
    const QModelIndex parent = aPossibleParent.siblingAtColumn(0);
    const QModelIndex root = aTreeRootNode.siblingAtColumn(0);
    // The climb starts at the child's parent, so no node is its own parent, and it stops before
    // testing the root. On the path A/B/C with A as root, B is a parent of C but A is not. An
    // invalid root lets the climb reach the top level.
    for (QModelIndex p = aPossibleChild.siblingAtColumn(0).parent(); p.isValid() && p != root; p = p.parent())
        if (p == parent)
            return true;
    return false;
}

bool TKzVirtualTreeUtils::IsChildNodeOfAny(const QModelIndex& aTreeRootNode,
    const QModelIndex& aPossibleChild, const TKzPVirtualNodeList& aPossibleParents)
{
    return std::any_of(aPossibleParents.cbegin(), aPossibleParents.cend(),
        [&](const QPersistentModelIndex& p) { return IsParentNodeOf(aTreeRootNode, p, aPossibleChild); });
}

bool TKzVirtualTreeUtils::IsParentNodeOfAny(const QModelIndex& aTreeRootNode,
    const QModelIndex& aPossibleParent, const TKzPVirtualNodeList& aPossibleChildren)
{
    return std::any_of(aPossibleChildren.cbegin(), aPossibleChildren.cend(),
        [&](const QPersistentModelIndex& c) { return IsParentNodeOf(aTreeRootNode, aPossibleParent, c); });
}

// ================================================================== selection and order

void TKzVirtualTreeUtils::SelectNodes(QAbstractItemView* aTree, const TKzPVirtualNodeList& aNodes)
{
    if (!aTree || !aTree->selectionModel())
        return;
    // Collecting first allows a single select call that replaces the old selection in one step. An
    // empty list just clears the selection.
    QItemSelection sel;
    for (const QPersistentModelIndex& n : aNodes)
        if (n.isValid())
            sel.select(n, n);
    aTree->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TKzVirtualTreeUtils::SelectAllChildNodes(
    QAbstractItemView* aTree, const QModelIndex& aParentNode, int aStartIdx, bool aClearSelectionFirst)
{
    if (!aTree || !aTree->model() || !aTree->selectionModel())
        return 0;
    const QModelIndex parent = aParentNode.siblingAtColumn(0);
    const int count = aTree->model()->rowCount(parent);
    // Returning here leaves the selection alone even when clearing was asked for; the exit for a
    // start row past the end comes after the clearing.
    if (count == 0)
        return 0;
    if (aClearSelectionFirst)
        aTree->selectionModel()->clearSelection();
    const int first = aStartIdx < 0 ? 0 : aStartIdx;
    if (first >= count)
        return 0;
    // Both ends are included: with 5 children and aStartIdx 2 the range spans rows 2 to 4, and 5 -
    // 2 = 3 is returned.
    const QItemSelection sel(
        aTree->model()->index(first, 0, parent), aTree->model()->index(count - 1, 0, parent));
    aTree->selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return count - first;
}

// Has to be called before the deletion, as it reads the rows still present. The result is a plain
// index, so the caller must make it persistent before removing the row.
QModelIndex TKzVirtualTreeUtils::GetNextSelectedAfterDeletingCurrentlySelected(
    const QAbstractItemView* aTreeview)
{
    if (!aTreeview || !aTreeview->model() || !aTreeview->selectionModel())
        return {};
    const QModelIndexList sel = aTreeview->selectionModel()->selectedRows(0);
    if (sel.size() > 1)
        return {};
    if (sel.isEmpty())
        return aTreeview->model()->index(0, 0);
    const QModelIndex n = sel.first();
    const QModelIndex parent = n.parent();
    // With three siblings, row 0 gives row 1, while the last row, 2, falls back to row 1. An only
    // child gives its parent, which is invalid at the top level.
    if (n.row() + 1 < aTreeview->model()->rowCount(parent))
        return n.sibling(n.row() + 1, 0);
    if (n.row() > 0)
        return n.sibling(n.row() - 1, 0);
    return parent;
}

namespace {

// Sorts aItems (rows of one parent) by their text in aCol without case.
template <class TRow, class TText> void VtuSortRows(QList<TRow>& aItems, Qt::SortOrder aDir, TText aText)
{
    // Descending order tests c > 0 instead of reversing the result, so rows with equal text keep
    // their order both ways.
    std::stable_sort(aItems.begin(), aItems.end(), [&](const TRow& a, const TRow& b) {
        const int c = TKzVirtualTreeUtils::CompareNodesAsText(aText(a), aText(b));
        return aDir == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

void VtuSortTreeWidgetItem(QTreeWidgetItem* aParent, int aCol, bool aRecursive, Qt::SortOrder aDir)
{
    QList<QTreeWidgetItem*> kids = aParent->takeChildren();
    VtuSortRows(kids, aDir, [aCol](QTreeWidgetItem* i) { return i->text(aCol); });
    aParent->addChildren(kids);
    if (aRecursive)
        for (QTreeWidgetItem* k : kids)
            if (k->childCount() > 0)
                VtuSortTreeWidgetItem(k, aCol, true, aDir);
}

void VtuSortStandardItem(QStandardItem* aParent, int aCol, bool aRecursive, Qt::SortOrder aDir)
{
    // takeRow hands the items over to this function, which must give each row back through
    // appendRow. Whole rows are sorted, so the cells of a row stay together.
    QList<QList<QStandardItem*>> rows;
    while (aParent->rowCount() > 0)
        rows.append(aParent->takeRow(0));
    VtuSortRows(rows, aDir, [aCol](const QList<QStandardItem*>& r) {
        return aCol < r.size() && r[aCol] ? r[aCol]->text() : QString();
    });
    for (const QList<QStandardItem*>& r : rows)
        aParent->appendRow(r);
    if (aRecursive)
        for (const QList<QStandardItem*>& r : rows)
            if (!r.isEmpty() && r[0] && r[0]->rowCount() > 0)
                VtuSortStandardItem(r[0], aCol, true, aDir);
}

} // namespace

bool TKzVirtualTreeUtils::SortNode(QAbstractItemView* aTree, const QModelIndex& aParentNode, int aColIdx,
    bool aRecursive, Qt::SortOrder aSortDir)
{
    if (auto* tw = qobject_cast<QTreeWidget*>(aTree)) {
        QTreeWidgetItem* parent = aParentNode.isValid() ? tw->itemFromIndex(aParentNode.siblingAtColumn(0))
                                                        : tw->invisibleRootItem();
        if (!parent)
            return false;
        // Taking the rows out loses the current row and the selection: put them back.
        const QList<QTreeWidgetItem*> selected = tw->selectedItems();
        QTreeWidgetItem* current = tw->currentItem();
        // The tree's own signals are held back until the return, so its listeners do not see the
        // selection vanish and come back.
        const QSignalBlocker block(tw);
        VtuSortTreeWidgetItem(parent, aColIdx, aRecursive, aSortDir);
        // NoUpdate moves the current item without touching the selection, which is then restored
        // from the item pointers.
        if (current)
            tw->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* s : selected)
            s->setSelected(true);
        return true;
    }
    if (auto* sm = qobject_cast<QStandardItemModel*>(aTree ? aTree->model() : nullptr)) {
        QStandardItem* parent = aParentNode.isValid() ? sm->itemFromIndex(aParentNode.siblingAtColumn(0))
                                                      : sm->invisibleRootItem();
        if (!parent)
            return false;
        VtuSortStandardItem(parent, aColIdx, aRecursive, aSortDir);
        return true;
    }
    return false;
}

// ================================================================== node data wrappers

QString TNodeDataWrapper::GetCellText(int /*aColumn*/) const { return {}; }

QIcon TNodeDataWrapper::GetImage(int /*aColumn*/) const { return {}; }

// Copies the list but not the wrappers: later changes to the caller's list do not reach the model,
// while wrappers it does not own must outlive their use here.
TNodeDataWrapperModel::TNodeDataWrapperModel(
    const TNodeDataWrapperList& aList, bool aOwnsNodeData, int aColumnCount, QObject* aParent)
    : QAbstractTableModel(aParent)
    , FNodeDataList(aList)
    , FOwnsNodeData(aOwnsNodeData)
    , FColumnCount(std::max(1, aColumnCount))
{
    // FChecks must stay as long as FNodeDataList, because data and setData index it with a row
    // checked only against the wrapper list.
    FChecks.fill(Qt::Unchecked, aList.size());
}

// In an owning list a deletable wrapper may appear only once, or it would be deleted twice; null
// entries are passed over.
TNodeDataWrapperModel::~TNodeDataWrapperModel()
{
    if (FOwnsNodeData)
        for (TNodeDataWrapper* w : FNodeDataList)
            if (w && w->FreeNodeByTreeView())
                delete w;
}

// Parenting to the view ties the life of the model, and of the wrappers it owns, to the view.
// setModel does not delete a model set before.
TNodeDataWrapperModel* TNodeDataWrapperModel::Install(
    QAbstractItemView* aTreeView, const TNodeDataWrapperList& aList, bool aOwnsNodeData)
{
    auto* m = new TNodeDataWrapperModel(aList, aOwnsNodeData, 1, aTreeView);
    aTreeView->setModel(m);
    return m;
}

int TNodeDataWrapperModel::rowCount(const QModelIndex& aParent) const
{
    // Rows have no children; any other count for a valid parent would make a tree view show the
    // list again below each row.
    return aParent.isValid() ? 0 : int(FNodeDataList.size());
}

int TNodeDataWrapperModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : FColumnCount;
}

QVariant TNodeDataWrapperModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TNodeDataWrapper* w = Wrapper(aIndex.row());
    if (!w || aIndex.parent().isValid())
        return {};
    switch (aRole) {
    case Qt::DisplayRole:
        return w->GetCellText(aIndex.column());
    case Qt::DecorationRole: {
        const QIcon icon = w->GetImage(aIndex.column());
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::CheckStateRole:
        return aIndex.column() == 0 && w->CheckboxVisible() ? QVariant(int(FChecks[aIndex.row()]))
                                                            : QVariant();
    default:
        return {};
    }
}

bool TNodeDataWrapperModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    // The conditions match those in data and flags. The three must change together, or a box could
    // be drawn that cannot be toggled.
    const TNodeDataWrapper* w = Wrapper(aIndex.row());
    if (!w || aRole != Qt::CheckStateRole || aIndex.column() != 0 || !w->CheckboxVisible())
        return false;
    // Stored before the signal, because views read the state back through data when it arrives.
    FChecks[aIndex.row()] = Qt::CheckState(aValue.toInt());
    Q_EMIT dataChanged(aIndex, aIndex, { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags TNodeDataWrapperModel::flags(const QModelIndex& aIndex) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(aIndex);
    if (const TNodeDataWrapper* w = Wrapper(aIndex.row()); w && w->CheckboxVisible() && aIndex.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
