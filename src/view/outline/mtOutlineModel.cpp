/*
 * Answers the item view's questions by walking the topic tree on demand instead of copying it.
 * Each index holds a topic pointer, so going from an index to its parent or children starts at
 * that topic, while the root topic stands for the invalid index. Row numbers come from two caches
 * filled together, one parent at a time: the ordered children and each child's position. Both hold
 * bare pointers, so they must be dropped whenever the tree's structure changes.
 */
#include "view/outline/mtOutlineModel.h"

#include "controller/mtPanelIntfU.h"
#include "model/topic/TmmTopic.h"

#include <QMimeData>
#include <algorithm>

QString TmtOutlineModel::RowsMimeType() { return QStringLiteral("application/x-brindlecove-outline-rows"); }

TmtOutlineModel::TmtOutlineModel(QObject* aParent)
    : QAbstractItemModel(aParent)
{
}

void TmtOutlineModel::SetRootTopic(TmmTopic* aRoot)
{
    // Both caches change between the begin and end calls, because views give up their indexes on a
    // reset and may ask for rows again as soon as it ends.
    beginResetModel();
    FRootTopic = aRoot;
    FChildren.clear();
    FRows.clear();
    endResetModel();
}

void TmtOutlineModel::Reset()
{
    beginResetModel();
    FChildren.clear();
    FRows.clear();
    endResetModel();
}

QString TmtOutlineModel::PlainTitle(const TmmTopic* aTopic)
{
    return aTopic ? aTopic->GetText().join(QLatin1Char(' ')) : QString();
}

QString TmtOutlineModel::EditText(const TmmTopic* aTopic)
{
    return aTopic ? aTopic->GetText().join(QLatin1Char('\n')) : QString();
}

// Fills both caches for aParent on the first request. The reference points into the hash, and a
// later insert may move the entries, so index() and rowCount() use it at once and don't keep it.
const std::vector<TmmTopic*>& TmtOutlineModel::ChildrenOf(TmmTopic* aParent) const
{
    auto it = FChildren.find(aParent);
    if (it != FChildren.end())
        return it.value();
    std::vector<TmmTopic*> kids;
    for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
        kids.push_back(c);
    // Below a left-side topic the chain is shown from its end (as
    // TmmTopic::GetChildByIndexAccordingToSide counts).
    if (!aParent->IsRoot() && !aParent->IsFloating() && aParent->GetSide() == msLeft)
        std::reverse(kids.begin(), kids.end());
    // Numbers follow the display order: a chain A, B, C below a left-side topic is stored as C 0,
    // B 1, A 2.
    for (size_t i = 0; i < kids.size(); ++i)
        FRows.insert(kids[i], int(i));
    return FChildren.insert(aParent, std::move(kids)).value();
}

// Builds the parent's whole list when the number is not cached yet. Gives -1 for a topic without a
// parent or one that its parent's sibling chain doesn't contain.
int TmtOutlineModel::RowOf(TmmTopic* aTopic) const
{
    auto it = FRows.constFind(aTopic);
    if (it != FRows.constEnd())
        return it.value();
    TmmTopic* parent = aTopic->GetParentTopic();
    if (!parent)
        return -1;
    ChildrenOf(parent);
    return FRows.value(aTopic, -1);
}

TmmTopic* TmtOutlineModel::ParentTopicOf(const QModelIndex& aParent) const
{
    return aParent.isValid() ? TopicOf(aParent) : FRootTopic;
}

QModelIndex TmtOutlineModel::index(int aRow, int aColumn, const QModelIndex& aParent) const
{
    TmmTopic* parent = ParentTopicOf(aParent);
    if (!parent || aColumn != 0 || aRow < 0)
        return {};
    const auto& kids = ChildrenOf(parent);
    if (size_t(aRow) >= kids.size())
        return {};
    return createIndex(aRow, 0, kids[size_t(aRow)]);
}

QModelIndex TmtOutlineModel::parent(const QModelIndex& aChild) const
{
    if (!aChild.isValid())
        return {};
    TmmTopic* parent = TopicOf(aChild)->GetParentTopic();
    // The root has no row of its own, so its children report an invalid parent, which is how Qt
    // marks top-level rows.
    if (!parent || parent == FRootTopic)
        return {};
    const int row = RowOf(parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, parent);
}

QModelIndex TmtOutlineModel::IndexOf(TmmTopic* aTopic) const
{
    if (!aTopic || aTopic == FRootTopic || !FRootTopic)
        return {};
    // Only topics of the root's tree have rows.
    TmmTopic* top = aTopic;
    while (top->GetParentTopic() && top->GetParentTopic() != FRootTopic)
        top = top->GetParentTopic();
    // Without this test RowOf would number a topic of a foreign tree just as well, and the index
    // would lead nowhere in this model.
    if (top->GetParentTopic() != FRootTopic)
        return {};
    const int row = RowOf(aTopic);
    return row < 0 ? QModelIndex() : createIndex(row, 0, aTopic);
}

int TmtOutlineModel::rowCount(const QModelIndex& aParent) const
{
    // By Qt's convention children hang below column 0.
    if (aParent.column() > 0)
        return 0;
    TmmTopic* parent = ParentTopicOf(aParent);
    return parent ? int(ChildrenOf(parent).size()) : 0;
}

int TmtOutlineModel::columnCount(const QModelIndex&) const { return 1; }

bool TmtOutlineModel::hasChildren(const QModelIndex& aParent) const
{
    TmmTopic* parent = ParentTopicOf(aParent);
    // Looks at the tree directly, so drawing an expand arrow doesn't build the list of a collapsed
    // branch.
    return parent && parent->GetFirstChild() != nullptr;
}

QVariant TmtOutlineModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!aIndex.isValid())
        return {};
    TmmTopic* t = TopicOf(aIndex);
    switch (aRole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return PlainTitle(t);
    case TopicRole:
        return QVariant::fromValue(static_cast<void*>(t));
    default:
        return {};
    }
}

QVariant TmtOutlineModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aSection == 0 && aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole)
        return QStringLiteral("Name");
    return {};
}

Qt::ItemFlags TmtOutlineModel::flags(const QModelIndex& aIndex) const
{
    // The invalid index stands for the empty area of the view, so a drag is accepted there too.
    if (!aIndex.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}

Qt::DropActions TmtOutlineModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

Qt::DropActions TmtOutlineModel::supportedDragActions() const { return Qt::MoveAction; }

// Rows of the outline itself and notes dragged from the inbox.
QStringList TmtOutlineModel::mimeTypes() const
{
    return { RowsMimeType(), QString::fromLatin1(InboxNotesMimeType) };
}

QMimeData* TmtOutlineModel::mimeData(const QModelIndexList& aIndexes) const
{
    if (aIndexes.isEmpty())
        return nullptr;
    // The rows themselves are the map's selection; the data only marks the
    // drag as coming from an outline, and from which one.
    auto* data = new QMimeData;
    // The payload is this model's address as decimal text, which has a meaning only within the
    // running process.
    data->setData(RowsMimeType(), QByteArray::number(quintptr(this)));
    return data;
}
