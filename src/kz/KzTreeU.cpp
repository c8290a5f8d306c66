/*
 * Keeps a tree through two links that must agree: a node's FParent pointer and the children list
 * that holds the node. Paths, levels and ancestry follow FParent upwards, counts and searches go
 * down through FChildren, and sibling steps use both, looking the node up in its parent's list.
 * FParent is set either before a node enters a list or by the list's Notify as it arrives, and
 * Notify keeps a parent already set. Recursive work tests HasChildren before GetChildren, so that
 * leaves are not given empty lists just by being read.
 */
#include "kz/KzTreeU.h"

#include "kz/KzHtmlUtils.h"

#include <algorithm>

namespace {

// Ordinal comparison with only the ASCII letters folded.
bool SamePathText(const QString& a, const QString& b)
{
    // Equal sizes are also what makes b[i] valid in the loop below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        ushort x = a[i].unicode();
        ushort y = b[i].unicode();
        // 'a' is 97 and 'A' is 65, hence the 32. A letter such as 'é' lies outside the range and
        // matches only itself.
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ================================================================== TKzTreeNode

TKzTreeNode::TKzTreeNode(std::shared_ptr<void> aDataProvider, QObject* aDataObj, bool aOwnsDataObj)
    : DataProvider(std::move(aDataProvider))
    , FDataObj(aDataObj)
    , FOwnsDataObj(aOwnsDataObj)
{
}

TKzTreeNode::~TKzTreeNode()
{
    // The data object goes first, while this node still holds its share of DataProvider; the
    // subtree goes last. A child's destructor therefore runs when its parent's data object, if
    // owned, is already freed.
    if (FOwnsDataObj)
        delete FDataObj;
    DataProvider.reset();
    delete FChildren;
}

QString TKzTreeNode::PathDelimiter() const
{
    return FPathDelimiter.isEmpty() ? QStringLiteral("\\") : FPathDelimiter;
}

TKzTreeNodeList* TKzTreeNode::GetChildren()
{
    if (!FChildren)
        FChildren = new TKzTreeNodeList(true, this);
    return FChildren;
}

void TKzTreeNode::SetChildren(TKzTreeNodeList* aList)
{
    // Without this test, handing back the current list would free it and then keep the dangling
    // pointer.
    if (aList == FChildren)
        return;
    delete FChildren;
    // Only the pointer is taken: the Parent of the list and of its nodes stays as the caller set
    // it.
    FChildren = aList;
}

QString TKzTreeNode::GetFullPath() const { return CalcFullPathFromTopParent(); }

QString TKzTreeNode::CalcFullPathFromTopParent() const
{
    if (!FParent)
        return QString();
    QString path = GetCaptionForConstructingPath();
    // This node's delimiter joins the whole path; those of its ancestors are not asked.
    const QString delim = PathDelimiter();
    // Builds the path from the bottom up. For B under A under the top node R: "B", then "A\B",
    // then R's own full path is empty, so its caption is used and the result is "R\A\B".
    for (const TKzTreeNode* a = FParent; a; a = a->FParent) {
        QString text;
        if (!a->FParent) {
            text = a->GetFullPath(); // a subclass may root the path (in a folder, say)
            if (text.isEmpty())
                text = a->GetCaptionForConstructingPath();
        } else {
            text = a->GetCaptionForConstructingPath();
        }
        // A caption that already ends with the delimiter, such as "C:\", does not get a second
        // one.
        if (!text.endsWith(delim))
            text += delim;
        path = text + path;
    }
    return path;
}

QString TKzTreeNode::GetCellText(int) const { return Caption; }

QString TKzTreeNode::GetCellHtml(const QString& aHighlightText, int) const
{
    QString text = Caption;
    // An empty search text must not enter the loop: it would be found at every position without
    // moving from, and the loop would never end.
    if (!aHighlightText.isEmpty()) {
        const QString red = TKzHtmlUtils::WrapAsRedSpan(aHighlightText, QString());
        QString out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(aHighlightText, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            out += text.mid(from, at - from) + red;
            // The search goes on past the match, so matches never overlap. "an" in "Banana" is
            // found at 1 and 3, and the closing "a" is appended after the loop.
            from = at + aHighlightText.size();
        }
        text = out + text.mid(from);
    }
    return QStringLiteral("<p>") + text + QStringLiteral("</p>");
}

int TKzTreeNode::GetImageIndex(int& aOverlayIndex) const
{
    aOverlayIndex = 0;
    return -1;
}

int TKzTreeNode::GetChildrenCount(bool aRecursive) const
{
    if (!FChildren)
        return 0;
    // Counts descendants, not the node itself: with children A and D, and two leaves under A, the
    // recursive count is 2 + 2 = 4.
    int n = FChildren->Count();
    if (aRecursive)
        for (TKzTreeNode* c : *FChildren)
            n += c->GetChildrenCount(true);
    return n;
}

void TKzTreeNode::CopyValuesFrom(const TKzTreeNode& aSrc, bool aCopyObjRefs)
{
    Caption = aSrc.Caption;
    DataProvider = aSrc.DataProvider;
    // The shared nodes still have aSrc as their Parent, so their paths and sibling steps keep
    // going through aSrc.
    if (aCopyObjRefs)
        FChildren = aSrc.FChildren;
}

TKzTreeNode* TKzTreeNode::FindByPath(const QString& aPath, bool aRecursive)
{
    if (aPath.isEmpty())
        return nullptr;
    // A top node's path is empty unless a subclass roots it, so a plain top node never matches
    // here and only its descendants can be found.
    if (SamePathText(GetFullPath(), aPath))
        return this;
    return FChildren ? FChildren->FindByPath(aPath, aRecursive) : nullptr;
}

bool TKzTreeNode::MoveTo(TKzTreeNode* aNewParent)
{
    // Checked before anything changes, so a refused move leaves the tree as it was. Accepting a
    // descendant would close a loop of parents, and the upward walks would never end.
    if (!aNewParent || aNewParent == this || IsParentOrAncestorOf(aNewParent))
        throw Exception(QStringLiteral("A node cannot move under itself or nothing."));
    if (aNewParent == FParent)
        return false;
    // The old list has to let go of the node first, or two owning lists would hold it.
    if (FParent && FParent->FChildren)
        FParent->FChildren->Extract(this);
    // Set before Add, because Notify fills in a parent only where there is none and would leave
    // the old one.
    FParent = aNewParent;
    aNewParent->GetChildren()->Add(this);
    return true;
}

void TKzTreeNode::FreeChildren()
{
    delete FChildren;
    // The cleared pointer lets GetChildren make a new list later and keeps the destructor from
    // freeing the old one again.
    FChildren = nullptr;
}

bool TKzTreeNode::Contains(const TKzTreeNode* aNode, bool aRecursive)
{
    // Nodes are compared by address. Asking this of a leaf creates its empty children list.
    TKzTreeNodeList* kids = GetChildren();
    if (kids->Contains(aNode))
        return true;
    if (aRecursive)
        for (TKzTreeNode* c : *kids)
            if (c->HasChildren() && c->Contains(aNode, true))
                return true;
    return false;
}

bool TKzTreeNode::IncreasePosition(int aIncrement)
{
    if (!FParent || !FParent->FChildren)
        return false;
    TKzTreeNodeList* list = FParent->FChildren;
    const int cur = list->IndexOf(this);
    int target = cur + aIncrement;
    // Brings target into the list's range: the middle one of three siblings moved by 5 goes from 1
    // to 2, not 6.
    list->EnsureIndexInRange(target);
    if (target == cur)
        return false;
    list->Move(cur, target);
    return true;
}

int TKzTreeNode::GetIndex() const
{
    // The -1 stands for a top node as well, so a sibling step that gets an index of 0 or more may
    // use FParent and its list unchecked.
    return FParent && FParent->FChildren ? FParent->FChildren->IndexOf(this) : -1;
}

TKzTreeNode* TKzTreeNode::GetFirstChild() const { return FChildren ? FChildren->FirstNode() : nullptr; }

TKzTreeNode* TKzTreeNode::GetLastChild() const { return FChildren ? FChildren->LastNode() : nullptr; }

TKzTreeNode* TKzTreeNode::GetNextSibing() const
{
    const int i = GetIndex();
    if (i < 0 || i + 1 >= FParent->FChildren->Count())
        return nullptr;
    return FParent->FChildren->Items(i + 1);
}

TKzTreeNode* TKzTreeNode::GetPrevSibing() const
{
    const int i = GetIndex();
    return i > 0 ? FParent->FChildren->Items(i - 1) : nullptr;
}

TKzTreeNode* TKzTreeNode::GetNextSibingOfAnyParent() const
{
    // Climbs until some ancestor has a sibling after it. From the last leaf under A, with D
    // following A, the answer is D; on the tree's last branch it is nullptr.
    for (const TKzTreeNode* a = FParent; a; a = a->FParent)
        if (TKzTreeNode* n = a->GetNextSibing())
            return n;
    return nullptr;
}

TKzTreeNode* TKzTreeNode::GetNextVertically() const
{
    if (TKzTreeNode* c = GetFirstChild())
        return c;
    if (TKzTreeNode* n = GetNextSibing())
        return n;
    return GetNextSibingOfAnyParent();
}

TKzTreeNode* TKzTreeNode::GetBottomMostChild() const
{
    TKzTreeNode* n = GetLastChild();
    while (n && n->GetLastChild())
        n = n->GetLastChild();
    return n;
}

TKzTreeNode* TKzTreeNode::GetPrevVertically(bool aOnlyVisibleNodes) const
{
    TKzTreeNode* prev = GetPrevSibing();
    // A first child is preceded by its parent; a top node has neither, which gives nullptr.
    if (!prev)
        return FParent;
    if (prev->GetExpanded() || !aOnlyVisibleNodes)
        if (TKzTreeNode* b = prev->GetBottomMostChild())
            return b;
    return prev;
}

TKzTreeNode* TKzTreeNode::GetNodeToSelectIfSelfIsDeleted(bool aOnlyVisibleNodes) const
{
    TKzTreeNode* n = GetPrevVertically(aOnlyVisibleNodes);
    return n ? n : GetNextVertically();
}

QString TKzTreeNode::AppendPathDelimIfNotExists(const QString& S) const
{
    const QString d = PathDelimiter();
    return S.endsWith(d) ? S : S + d;
}

int TKzTreeNode::GetLevel() const
{
    // Starting at -1 makes a child of the top node level 0 and a grandchild level 1.
    int level = -1;
    for (const TKzTreeNode* a = FParent; a; a = a->FParent)
        ++level;
    return level;
}

bool TKzTreeNode::IterateTree_PostOrder(const TTreeNodeVisitProc& aProc, bool aIncludeSelf)
{
    if (FChildren)
        for (int i = 0; i < FChildren->Count(); ++i) {
            TKzTreeNode* c = FChildren->Items(i);
            // The child is left out of its own walk because this loop visits it next; including it
            // would visit it twice. For R with A (B, C) and D the order is B, C, A, D, then R if
            // asked for.
            if (c->HasChildren() && !c->IterateTree_PostOrder(aProc, false))
                return false;
            // The visitor must not take the node out of this list: i moves on regardless and would
            // skip the next sibling.
            if (!aProc(c))
                return false;
        }
    if (aIncludeSelf)
        aProc(this);
    return true;
}

bool TKzTreeNode::IterateTree(const TTreeNodeVisitProc& aProc, TNodeVisitOrder aOrder, bool aIncludeSelf)
{
    if (aOrder == nvoPostOrder)
        return IterateTree_PostOrder(aProc, aIncludeSelf);
    return true;
}

bool TKzTreeNode::IsParentOrAncestorOf(const TKzTreeNode* aPossibleChild) const
{
    // Starts at the parent, so a node does not count as its own ancestor; nullptr gives False.
    for (const TKzTreeNode* a = aPossibleChild ? aPossibleChild->FParent : nullptr; a; a = a->FParent)
        if (a == this)
            return true;
    return false;
}

// ================================================================== TKzTreeNodeList

TKzTreeNodeList::TKzTreeNodeList(bool aOwnsObjects, TKzTreeNode* aParent)
    : TKzObjectList<TKzTreeNode>(aOwnsObjects)
    , FParent(aParent)
{
}

TKzTreeNodeList::~TKzTreeNodeList() = default;

void TKzTreeNodeList::Notify(TKzTreeNode* aObj, TKzListNotification aAction)
{
    // A list without a parent, used merely to collect nodes, leaves their Parent alone.
    // NeverSetParent blocks only this automatic setting, not a direct SetParent.
    if (aAction == lnAdded && FParent && !aObj->NeverSetParent && !aObj->Parent())
        aObj->SetParent(FParent);
    TKzObjectList<TKzTreeNode>::Notify(aObj, aAction);
}

void TKzTreeNodeList::SortItems(
    const std::function<bool(const TKzTreeNode*, const TKzTreeNode*)>& aLess, bool aRecursive)
{
    Sort(aLess);
    if (aRecursive)
        for (TKzTreeNode* n : *this)
            if (n->HasChildren())
                n->GetChildren()->SortItems(aLess, true);
}

QString TKzTreeNodeList::GetAllCaptionsAsCsv(const QString& aDelimiter) const
{
    QString out;
    for (TKzTreeNode* n : *this) {
        if (!out.isEmpty())
            out += aDelimiter;
        out += n->GetCaptionForConstructingPath();
    }
    return out;
}

TKzTreeNode* TKzTreeNodeList::FindByPath(const QString& aPath, bool aRecursive) const
{
    if (aPath.isEmpty())
        return nullptr;
    for (TKzTreeNode* n : *this) {
        // A node is tested before its subtree, so when paths are equal the first in display order
        // wins. Paths are rebuilt for each node tested.
        if (SamePathText(n->GetFullPath(), aPath))
            return n;
        if (aRecursive && n->HasChildren())
            if (TKzTreeNode* f = n->GetChildren()->FindByPath(aPath, true))
                return f;
    }
    return nullptr;
}

void TKzTreeNodeList::AddFromNodeList(const TKzTreeNodeList& aSrcList, bool aRecursive)
{
    for (TKzTreeNode* n : aSrcList) {
        // Flattens in display order: A with child B, then D, gives A, B, D. The source must not be
        // this list, which grows while the source is being read.
        Add(n);
        if (aRecursive && n->HasChildren())
            AddFromNodeList(*n->GetChildren(), true);
    }
}

void TKzTreeNodeList::InsertNode(TKzTreeNode* aAnchor, TNodeInsertMode aInsertMode, TKzTreeNode* aNode)
{
    TKzTreeNode* parent = nullptr;
    int idx = -1;
    // The node goes into the list of the anchor's parent, not necessarily into this one. With the
    // anchor at index 2, above inserts at 2 and pushes the anchor to 3, while below inserts at 3.
    // Any other mode takes the anchor itself as the parent and appends.
    if (aInsertMode == nimInsertAbove || aInsertMode == nimInsertBelow) {
        parent = aAnchor ? aAnchor->Parent() : nullptr;
        if (parent)
            idx = aAnchor->GetIndex() + (aInsertMode == nimInsertBelow ? 1 : 0);
    } else {
        parent = aAnchor;
    }
    // Reached for a nullptr anchor, and for above or below a top node, which has no parent list to
    // go into.
    if (!parent)
        throw Exception(QStringLiteral("parentFso is nil in TKzTreeNodeList.InsertNode!"));
    aNode->SetParent(parent);
    TKzTreeNodeList* list = parent->GetChildren();
    if (idx < 0)
        list->Add(aNode);
    else
        list->Insert(idx, aNode);
}

void TKzTreeNodeList::InsertNodeByIndex(int aIdx, TKzTreeNode* aNode)
{
    // Replaces whatever parent the node had, unlike Notify; in a list without a parent the node
    // becomes a top node.
    aNode->SetParent(FParent);
    Insert(aIdx, aNode);
}

QString TKzTreeNodeList::GetAllFullPaths(bool aRecursive, const QString& aDelimiter, int aMinLen) const
{
    QString out;
    for (TKzTreeNode* n : *this) {
        const QString path = n->GetFullPath();
        // A path shorter than aMinLen is left out, but the node's children are still looked at,
        // since theirs may be long enough. With 0 every path is taken.
        if (aMinLen == 0 || path.size() >= aMinLen) {
            if (!out.isEmpty())
                out += aDelimiter;
            out += path;
        }
        if (aRecursive && n->HasChildren()) {
            const QString sub = n->GetChildren()->GetAllFullPaths(true, aDelimiter, aMinLen);
            if (!sub.isEmpty())
                out += aDelimiter + sub;
        }
    }
    return out;
}

bool TKzTreeNodeList::IterateItems(const TTreeNodeVisitProc& aProc) const
{
    // Visits this list's own nodes only, without going into their children.
    for (TKzTreeNode* n : *this)
        if (!aProc(n))
            return false;
    return true;
}

void TKzTreeNodeList::RemoveChildNodesOfOtherNodes()
{
    if (Count() < 2)
        return;
    for (int i = 0; i < Count(); ++i)
        for (int j = Count() - 1; j >= 0; --j)
            if (j < Count() && i < Count() && Items(i)->IsParentOrAncestorOf(Items(j))) {
                Delete(j);
                // Removing an entry before i shifts the ancestor down by one, so i follows it. In
                // the list B, A with A the parent of B, i is 1 when B at 0 is removed; A is then
                // at 0, and so is i.
                if (j < i)
                    --i;
            }
}
