#pragma once

// TmtOutlineModel: the topic tree of a map as a Qt item model for the
// outline. Rows below the invisible root are the children of the central
// topic; each index carries its topic (internal pointer, not owned).
//
// Children come in the order the outline shows them: the sibling chain,
// reversed below a left-side topic (left branches run bottom-up on the
// canvas). The model answers from the topic tree; the only state it keeps is
// a per-parent cache of that order (built when a parent is first asked for,
// so collapsed branches cost nothing) and every row's number within it.
// Reset() drops the cache; the view calls it after every structural change
// of the map, before any topic that left the tree could be asked for.
//
// GUI thread only.

#include <QAbstractItemModel>
#include <QHash>
#include <QModelIndex>
#include <QStringList>
#include <vector>

class TmmTopic;

class TmtOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Custom role: the row's topic as a pointer.
    static constexpr int TopicRole = Qt::UserRole + 1;
    // The marker format of rows dragged within one outline.
    static QString RowsMimeType();

    explicit TmtOutlineModel(QObject* aParent = nullptr);

    // The central topic whose children are the top-level rows (nullptr: no rows).
    void SetRootTopic(TmmTopic* aRoot);
    TmmTopic* RootTopic() const { return FRootTopic; }
    // Forgets every cached row (a model reset).
    void Reset();

    static TmmTopic* TopicOf(const QModelIndex& aIndex)
    {
        return static_cast<TmmTopic*>(aIndex.internalPointer());
    }
    // The index of aTopic's row; invalid for the central topic, a floating
    // topic or a topic outside the root's tree.
    QModelIndex IndexOf(TmmTopic* aTopic) const;
    // The topic's text with line breaks replaced by single spaces.
    static QString PlainTitle(const TmmTopic* aTopic);
    // The topic's text as it is edited: its lines joined by "\n".
    static QString EditText(const TmmTopic* aTopic);

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& aIndexes) const override;
    // Drops are carried out by the view (they run controller commands).
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override
    {
        return false;
    }

private:
    TmmTopic* ParentTopicOf(const QModelIndex& aParent) const;
    // The children of aParent in display order (built once per reset).
    const std::vector<TmmTopic*>& ChildrenOf(TmmTopic* aParent) const;
    int RowOf(TmmTopic* aTopic) const;

    TmmTopic* FRootTopic = nullptr;
    mutable QHash<const TmmTopic*, std::vector<TmmTopic*>> FChildren;
    mutable QHash<const TmmTopic*, int> FRows;
};
