#pragma once

// TKzTreeNode: a general tree of named nodes. A node has a caption, a parent,
// a lazily created children list (TKzTreeNodeList) that owns its nodes, an
// attached data object (freed with the node when the node owns it) and a
// full path made of the captions from the top ("R\A\B" with the default
// delimiter; a top node's own path is empty). Nodes are found by path (ASCII
// letters without regard to case), moved, reordered, walked in display order
// (next / previous "vertically", as a tree view shows them) and visited
// post-order.
//
// Ownership: a node owns its children list, the list owns its nodes, so
// freeing a node frees its subtree. A node held in a children list belongs to
// that list; detach it with TKzTreeNodeList::Extract before freeing it alone.
//
// Plain objects; one thread at a time.

#include "kz/KzObjectList.h"
#include "kz/KzTypes.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TKzTreeNode;
class TKzTreeNodeList;

// False stops a walk.
using TTreeNodeVisitProc = std::function<bool(TKzTreeNode* aNode)>;
enum TNodeInsertMode : int { nimUndefined, nimInsertAbove, nimInsertBelow, nimInsertAsLastChild };

// What a tree-list row asks of its data object.
class IVirtualTreeNodeDataObject {
public:
    virtual ~IVirtualTreeNodeDataObject() = default;
    virtual QString GetCellText(int aColumn) const = 0;
    virtual QString GetCellHtml(const QString& aHighlightText, int aColumn) const = 0;
    virtual int GetImageIndex(int& aOverlayIndex) const = 0;
    virtual QString GetHintText(int aColumn) const = 0;
    virtual QString GetNodePath(int aColumn) const = 0;
};

class TKzTreeNode : public IVirtualTreeNodeDataObject {
public:
    // aDataObj is freed with the node when aOwnsDataObj.
    explicit TKzTreeNode(std::shared_ptr<void> aDataProvider = nullptr, QObject* aDataObj = nullptr,
        bool aOwnsDataObj = false);
    ~TKzTreeNode() override;
    TKzTreeNode(const TKzTreeNode&) = delete;
    TKzTreeNode& operator=(const TKzTreeNode&) = delete;

    // ---- properties --------------------------------------------------------
    bool NeverSetParent = false;
    QString Caption;
    QObject* DataObj() const { return FDataObj; }
    std::shared_ptr<void> DataProvider;
    // An empty delimiter reads as "\".
    QString PathDelimiter() const;
    void SetPathDelimiter(const QString& aValue) { FPathDelimiter = aValue; }
    virtual bool GetExpanded() const { return FExpanded; }
    virtual void SetExpanded(bool aValue) { FExpanded = aValue; }
    TKzTreeNode* Parent() const { return FParent; }
    void SetParent(TKzTreeNode* aParent) { FParent = aParent; }
    // Created on first use (owning, with this node as its parent).
    virtual TKzTreeNodeList* GetChildren();
    bool HasChildrenList() const { return FChildren != nullptr; }
    // Takes aList over; the previous list (and its subtree) is freed.
    void SetChildren(TKzTreeNodeList* aList);
    // Computed on each read.
    virtual QString GetFullPath() const;

    // ---- IVirtualTreeNodeDataObject ------------------------------------------
    QString GetCellText(int aColumn) const override;
    // The caption with every occurrence of aHighlightText (any case) in a red
    // span carrying the search text's own case, inside <p>..</p>; not escaped.
    QString GetCellHtml(const QString& aHighlightText, int aColumn) const override;
    int GetImageIndex(int& aOverlayIndex) const override;
    QString GetHintText(int aColumn) const override { return GetCellText(aColumn); }
    QString GetNodePath(int) const override { return GetFullPath(); }

    // ---- operations ----------------------------------------------------------
    int GetChildrenCount(bool aRecursive) const;
    bool HasChildren() const { return GetChildrenCount(false) > 0; }
    // Copies Caption and DataProvider; with aCopyObjRefs this node also
    // refers to aSrc's children list (its own list is not freed). The list
    // must be freed once: one of the two calls ReleaseChildrenList first.
    void CopyValuesFrom(const TKzTreeNode& aSrc, bool aCopyObjRefs);
    // Forgets the children list without freeing it.
    void ReleaseChildrenList() { FChildren = nullptr; }
    virtual TKzTreeNode* FindByPath(const QString& aPath, bool aRecursive);
    QString CalcFullPathFromTopParent() const;
    bool IsTopParent() const { return FParent == nullptr; }
    // Moves the node under aNewParent (appended). aNewParent must not be
    // nullptr, the node or one of its descendants (raises Exception).
    virtual bool MoveTo(TKzTreeNode* aNewParent);
    void FreeChildren();
    bool Contains(const TKzTreeNode* aNode, bool aRecursive);
    // Moves the node by aIncrement among its siblings (clamped); False when
    // the index stays or for a top node.
    bool IncreasePosition(int aIncrement);
    int GetIndex() const;
    TKzTreeNode* GetFirstChild() const;
    TKzTreeNode* GetLastChild() const;
    TKzTreeNode* GetNextSibing() const;
    TKzTreeNode* GetPrevSibing() const;
    TKzTreeNode* GetNextSibingOfAnyParent() const;
    // Pre-order successor, ignoring Expanded.
    TKzTreeNode* GetNextVertically() const;
    TKzTreeNode* GetBottomMostChild() const;
    TKzTreeNode* GetPrevVertically(bool aOnlyVisibleNodes) const;
    TKzTreeNode* GetNodeToSelectIfSelfIsDeleted(bool aOnlyVisibleNodes) const;
    QString AppendPathDelimIfNotExists(const QString& S) const;
    // -1 for a top node.
    int GetLevel() const;
    // Children first, each after its own subtree; a False answer stops the
    // whole walk (False). aIncludeSelf: the node last (its answer ignored).
    bool IterateTree_PostOrder(const TTreeNodeVisitProc& aProc, bool aIncludeSelf);
    // Only post-order visits; the other orders visit nothing.
    bool IterateTree(const TTreeNodeVisitProc& aProc, TNodeVisitOrder aOrder, bool aIncludeSelf);
    virtual bool CanInsertChild(QString& aErrMsg) const
    {
        aErrMsg.clear();
        return true;
    }
    bool IsParentOrAncestorOf(const TKzTreeNode* aPossibleChild) const;
    virtual QString GetCaptionForConstructingPath() const { return Caption; }

private:
    TKzTreeNode* FParent = nullptr;
    TKzTreeNodeList* FChildren = nullptr;
    QObject* FDataObj;
    bool FOwnsDataObj;
    bool FExpanded = false;
    QString FPathDelimiter = QStringLiteral("\\");
};

class TKzTreeNodeList : public TKzObjectList<TKzTreeNode> {
public:
    TKzTreeNodeList(bool aOwnsObjects, TKzTreeNode* aParent);
    ~TKzTreeNodeList() override;

    TKzTreeNode* Parent() const { return FParent; }
    void SetParent(TKzTreeNode* aParent) { FParent = aParent; }
    // nullptr for an empty list.
    TKzTreeNode* FirstNode() const { return IsEmpty() ? nullptr : Items(0); }
    TKzTreeNode* LastNode() const { return IsEmpty() ? nullptr : Items(Count() - 1); }

    void SortItems(const std::function<bool(const TKzTreeNode*, const TKzTreeNode*)>& aLess, bool aRecursive);
    QString GetAllCaptionsAsCsv(const QString& aDelimiter) const;
    TKzTreeNode* FindByPath(const QString& aPath, bool aRecursive) const;
    // Appends the source's nodes themselves (for lists that do not own them).
    void AddFromNodeList(const TKzTreeNodeList& aSrcList, bool aRecursive);
    // Above / below aAnchor in its parent, or as its last child. Raises
    // Exception when the target parent is nullptr.
    virtual void InsertNode(TKzTreeNode* aAnchor, TNodeInsertMode aInsertMode, TKzTreeNode* aNode);
    virtual void InsertNodeByIndex(int aIdx, TKzTreeNode* aNode);
    QString GetAllFullPaths(bool aRecursive, const QString& aDelimiter, int aMinLen) const;
    bool IterateItems(const TTreeNodeVisitProc& aProc) const;
    // Keeps only the nodes none of whose ancestors is in the list.
    void RemoveChildNodesOfOtherNodes();

protected:
    void Notify(TKzTreeNode* aObj, TKzListNotification aAction) override;

private:
    TKzTreeNode* FParent;
};
