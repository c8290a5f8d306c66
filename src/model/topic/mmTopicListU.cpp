// Topic lists: deep copy with relinking, queries, sorting and group checks.

#include "model/topic/mmTopicListU.h"

#include "model/glyphs/TmmParentLink.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {
constexpr const char* kTopicListUnit = "src/model/MindMapU";

TmmTopic* AsTopic(TmtGlyph* g) { return dynamic_cast<TmmTopic*>(g); }

void AssertOutputList(const TmtGlyphList* aList, bool aMustBeEmpty)
{
    mtAssert(aList != nullptr && !aList->OwnsObjects(), kTopicListUnit, __LINE__);
    if (aMustBeEmpty)
        mtAssert(aList->IsEmpty(), kTopicListUnit, __LINE__);
}

bool IsEmptyRect(const TFloatRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The sort key: 64 bits, since level x 10000 x tag overflows 32.
int64_t SortKey(const TmmTopic* t, bool aTagAware)
{
    const int64_t level = t->GetLevel();
    return aTagAware ? level * 10000 * int64_t(t->GetTag()) + t->GetIdx() : level * 10000 + t->GetIdx();
}

void StableSortTopics(std::vector<TmmTopic*>& aItems, bool aAsc, bool aTagAware)
{
    std::stable_sort(aItems.begin(), aItems.end(), [&](const TmmTopic* a, const TmmTopic* b) {
        const int64_t ka = SortKey(a, aTagAware);
        const int64_t kb = SortKey(b, aTagAware);
        return aAsc ? ka < kb : ka > kb;
    });
}

// Source topics whose ancestor is also a source topic are left out.
std::vector<TmmTopic*> WithoutDescendants(const std::vector<TmmTopic*>& aTopics)
{
    QSet<const TmmTopic*> members;
    members.reserve(qsizetype(aTopics.size()));
    for (const TmmTopic* t : aTopics)
        members.insert(t);
    std::vector<TmmTopic*> kept;
    kept.reserve(aTopics.size());
    for (TmmTopic* t : aTopics) {
        bool underListed = false;
        for (const TmmTopic* p = t->GetParentTopic(); p && !underListed; p = p->GetParentTopic())
            underListed = members.contains(p);
        if (!underListed)
            kept.push_back(t);
    }
    return kept;
}
} // namespace

TFloatRect TopicRectWithSpacing(
    const TmmTopic* aTopic, bool includeExtraParentSpacing, bool includeExtraSiblingSpacing)
{
    TFloatRect r = aTopic->GetRectF();
    const TmmTopicSide side = aTopic->GetSide();
    if (includeExtraParentSpacing) {
        const float s = aTopic->GetExtraParentSpacing();
        switch (side) {
        case msLeft:
            r.Right += s;
            break;
        case msRight:
            r.Left -= s;
            break;
        case msTop:
            r.Bottom += s;
            break;
        case msBottom:
            r.Top -= s;
            break;
        default:
            break;
        }
    }
    if (includeExtraSiblingSpacing) {
        const float s = aTopic->GetExtraSiblingSpacing();
        if (side == msLeft || side == msRight)
            r.Top -= s;
        else if (side == msTop || side == msBottom)
            r.Left -= s;
    }
    return r;
}

std::unique_ptr<TmtGlyphList> TmmTopicList::Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const
{
    return std::make_unique<TmmTopicList>(aDoc, OwnsObjects);
}

void TmmTopicList::ReplaceItems(const std::vector<TmmTopic*>& aItems)
{
    FItems.Clear();
    for (TmmTopic* t : aItems)
        FItems.Append(t);
}

// ---------------------------------------------------------------- deep copy

void TmmTopicList::DeepCopy(const TmtGlyphList* aSrcGlyphList, bool IncludeChild)
{
    if (!IsEmpty())
        throw EAssertionFailed(QStringLiteral("TmmTopicList must be empty before performing Deep Copy."));
    if (!aSrcGlyphList)
        return;

    std::vector<TmmTopic*> sources;
    sources.reserve(size_t(aSrcGlyphList->Count()));
    for (TmtGlyph* g : *aSrcGlyphList) {
        TmmTopic* t = AsTopic(g);
        mtAssert(t != nullptr, kTopicListUnit, __LINE__);
        if (t)
            sources.push_back(t);
    }
    if (IncludeChild)
        sources = WithoutDescendants(sources);

    QSet<const TmmTopic*> listed;
    listed.reserve(qsizetype(sources.size()));
    for (const TmmTopic* t : sources)
        listed.insert(t);

    auto copyOne = [&](TmmTopic* aSource, bool aCutFromUnlistedParent) {
        auto* copy = new TmmTopic(FDoc);
        copy->Assign(aSource);
        copy->SetTagString(aSource->GetObjId());
        if (TmmTopic* parent = aSource->GetParentTopic()) {
            mtAssert(copy->GetParentLink() != nullptr, kTopicListUnit, __LINE__);
            copy->GetParentLink()->SetTagString(parent->GetObjId());
            if (aCutFromUnlistedParent && !listed.contains(parent))
                copy->GetParentLink()->SetTargetGlyph(nullptr);
        }
        Add(copy);
    };

    for (TmmTopic* t : sources)
        copyOne(t, true);
    if (IncludeChild) {
        for (TmmTopic* t : sources) {
            TmmTopicList below(nullptr, false);
            t->GetAllChild(&below, -1, true);
            for (TmtGlyph* g : below) {
                auto* d = static_cast<TmmTopic*>(g);
                if (!listed.contains(d)) {
                    listed.insert(d);
                    copyOne(d, false);
                }
            }
        }
    }

    // Relinking through one hash pass: the copies grouped by their parent
    // link's key, then each copy takes its group as children.
    const std::vector<TmmTopic*> copies = [&] {
        std::vector<TmmTopic*> v;
        v.reserve(size_t(Count()));
        for (TmtGlyph* g : *this)
            v.push_back(static_cast<TmmTopic*>(g));
        return v;
    }();
    QHash<QString, std::vector<TmmTopic*>> byParentKey;
    byParentKey.reserve(qsizetype(copies.size()));
    for (TmmTopic* c : copies)
        if (c->GetParentLink() && !c->GetParentLink()->GetTagString().isEmpty())
            byParentKey[c->GetParentLink()->GetTagString()].push_back(c);

    for (TmmTopic* x : copies) {
        mtAssert(!x->GetTagString().isEmpty(), kTopicListUnit, __LINE__);
        auto it = byParentKey.find(x->GetTagString());
        if (it == byParentKey.end() || it->empty())
            continue;
        std::vector<TmmTopic*>& children = *it;
        StableSortTopics(children, true, false);
        mtAssert(x->GetFirstChild() == nullptr, kTopicListUnit, __LINE__);
        mtAssert(!children.front()->HasParent(), kTopicListUnit, __LINE__);
        x->SetFirstChild(children.front());
        for (size_t j = 0; j < children.size(); ++j) {
            TmmTopic* c = children[j];
            TmmParentLink* link = c->GetParentLink();
            mtAssert(link != nullptr, kTopicListUnit, __LINE__);
            mtAssert(
                link->GetTargetGlyph() == nullptr && link->GetSourceGlyph() == c, kTopicListUnit, __LINE__);
            link->SetTargetGlyph(x);
            c->SetPrevSibling(j > 0 ? children[j - 1] : nullptr);
            c->SetNextSibling(j + 1 < children.size() ? children[j + 1] : nullptr);
        }
    }
}

// ---------------------------------------------------------------- queries

TFloatRect TmmTopicList::GetRect(
    bool includeExtraParentSpacing, bool includeExtraSiblingSpacing, bool includeHidden) const
{
    TFloatRect result;
    bool first = true;
    for (TmtGlyph* g : FItems) {
        auto* t = static_cast<TmmTopic*>(g);
        if (!includeHidden && !t->GetIsVisible())
            continue;
        const TFloatRect r = TopicRectWithSpacing(t, includeExtraParentSpacing, includeExtraSiblingSpacing);
        if (first) {
            if (IsEmptyRect(r))
                continue;
            result = r;
            first = false;
            continue;
        }
        result.Left = std::min(result.Left, r.Left);
        result.Top = std::min(result.Top, r.Top);
        result.Right = std::max(result.Right, r.Right);
        result.Bottom = std::max(result.Bottom, r.Bottom);
    }
    return result;
}

void TmmTopicList::GetListbyLevel(TmtGlyphList* aTopicList, int aLevel) const
{
    AssertOutputList(aTopicList, false);
    for (TmtGlyph* g : FItems)
        if (static_cast<TmmTopic*>(g)->GetLevel() == aLevel)
            aTopicList->Add(g);
}

void TmmTopicList::GetListByParentObjId(TmtGlyphList* aTopicList, const QString& aParentGlyphId) const
{
    AssertOutputList(aTopicList, true);
    for (TmtGlyph* g : FItems) {
        const TmmTopic* parent = static_cast<TmmTopic*>(g)->GetParentTopic();
        if (parent && parent->GetObjId() == aParentGlyphId)
            aTopicList->Add(g);
    }
}

void TmmTopicList::GetListByParentLinkTag(TmtGlyphList* aTopicList, const QString& aTagOfParentLink) const
{
    AssertOutputList(aTopicList, true);
    for (TmtGlyph* g : FItems) {
        const TmmParentLink* link = static_cast<TmmTopic*>(g)->GetParentLink();
        if (link && link->GetTagString() == aTagOfParentLink)
            aTopicList->Add(g);
    }
}

void TmmTopicList::GetTopLevelTopicList(TmtGlyphList* aTopicList) const
{
    AssertOutputList(aTopicList, false);
    aTopicList->Clear();
    for (TmtGlyph* g : FItems) {
        const TmmParentLink* link = static_cast<TmmTopic*>(g)->GetParentLink();
        if (!link || !link->GetTargetGlyph())
            aTopicList->Add(g);
    }
}

bool TmmTopicList::GetUniqueTopLevelParents(TmtGlyphList* aTopicList) const
{
    AssertOutputList(aTopicList, false);
    aTopicList->Clear();
    for (TmtGlyph* g : FItems) {
        TmmTopic* top = static_cast<TmmTopic*>(g)->GetTopLevelAncestor(true);
        if (top && !aTopicList->Contains(top))
            aTopicList->Add(top);
    }
    return !aTopicList->IsEmpty();
}

int TmmTopicList::GetMaxLevel() const
{
    int result = -1;
    for (TmtGlyph* g : FItems)
        result = std::max(result, static_cast<TmmTopic*>(g)->GetLevel());
    return result;
}

int TmmTopicList::GetMinLevel() const
{
    int result = INT_MAX;
    for (TmtGlyph* g : FItems)
        result = std::min(result, static_cast<TmmTopic*>(g)->GetLevel());
    return result;
}

// ---------------------------------------------------------------- ordering

bool TmmTopicList::LinkItemsAsSibling()
{
    if (IsEmpty())
        return false;
    const std::vector<TmtGlyph*> items = ToVector();
    const int level = static_cast<TmmTopic*>(items.front())->GetLevel();
    for (TmtGlyph* g : items)
        mtAssert(static_cast<TmmTopic*>(g)->GetLevel() == level, kTopicListUnit, __LINE__);
    for (size_t i = 0; i < items.size(); ++i) {
        auto* t = static_cast<TmmTopic*>(items[i]);
        t->SetPrevSibling(i > 0 ? static_cast<TmmTopic*>(items[i - 1]) : nullptr);
        t->SetNextSibling(i + 1 < items.size() ? static_cast<TmmTopic*>(items[i + 1]) : nullptr);
    }
    return true;
}

void TmmTopicList::ReverseEachTopicChildOrderIfSideIsChanged(TmmTopicSide aNewSide)
{
    if (aNewSide != msLeft && aNewSide != msRight)
        return;
    for (TmtGlyph* g : ToVector()) {
        auto* t = static_cast<TmmTopic*>(g);
        const TmmTopicSide side = t->GetSide();
        if (side != aNewSide && (side == msLeft || side == msRight))
            t->ReverseChildOrder(true);
    }
}

void TmmTopicList::Sort(TTopicListSortType aSortType)
{
    bool asc = true;
    bool tagAware = false;
    switch (aSortType) {
    case stLevelFirstThenIdx_Asc:
        break;
    case stLevelFirstThenIdx_Desc:
        asc = false;
        break;
    case stLevelFirstThenIdx_Asc_TagAware:
        tagAware = true;
        break;
    case stLevelFirstThenIdx_Desc_TagAware:
        asc = false;
        tagAware = true;
        break;
    default:
        return;
    }
    std::vector<TmmTopic*> items;
    items.reserve(size_t(Count()));
    for (TmtGlyph* g : FItems)
        items.push_back(static_cast<TmmTopic*>(g));
    StableSortTopics(items, asc, tagAware);
    ReplaceItems(items);
}

void TmmTopicList::SortLeftTopicsOrder(bool IsAsc)
{
    std::vector<TmmTopic*> others;
    std::vector<TmmTopic*> left;
    for (TmtGlyph* g : FItems) {
        auto* t = static_cast<TmmTopic*>(g);
        (t->GetSide() == msLeft ? left : others).push_back(t);
    }
    StableSortTopics(left, IsAsc, false);
    others.insert(others.end(), left.begin(), left.end());
    ReplaceItems(others);
}

void TmmTopicList::SortRightTopicsOrder(bool IsAsc)
{
    std::vector<TmmTopic*> right;
    std::vector<TmmTopic*> others;
    for (TmtGlyph* g : FItems) {
        auto* t = static_cast<TmmTopic*>(g);
        (t->GetSide() == msRight ? right : others).push_back(t);
    }
    StableSortTopics(right, IsAsc, false);
    right.insert(right.end(), others.begin(), others.end());
    ReplaceItems(right);
}

// ---------------------------------------------------------------- group checks

bool TmmTopicList::ContainsTask() const
{
    // No topic is a task in this program (task data is kept, never a task role).
    return false;
}

QString TmmTopicList::GetAllTopicTextAsString(const QString& aDelimiter) const
{
    QStringList texts;
    texts.reserve(Count());
    for (TmtGlyph* g : FItems)
        texts << static_cast<TmmTopic*>(g)->GetText().join(u' '); // no blank after the last line
    return texts.join(aDelimiter);
}

QString TmmTopicList::GetIconNameIfSameInAllTopics(TmmUserIconGroupType AIconGroupType) const
{
    auto nameOf = [&](const TmmTopic* t) {
        return t->GetIcons() ? t->GetIcons()->FindIconNameByIconGroupType(AIconGroupType) : QString();
    };
    if (IsEmpty())
        return {};
    const QString result = nameOf(First());
    for (TmtGlyph* g : FItems)
        if (nameOf(static_cast<TmmTopic*>(g)) != result)
            return {};
    return result;
}

bool TmmTopicList::AllTopicsContainTag(const QString& aTag) const
{
    for (TmtGlyph* g : FItems) {
        const THashedTagList* tags = static_cast<TmmTopic*>(g)->GetTags();
        if (!tags || !tags->ContainsTag(aTag))
            return false;
    }
    return true;
}

bool TmmTopicList::AnyTopicContainTag(const QString& aTag) const
{
    for (TmtGlyph* g : FItems) {
        const THashedTagList* tags = static_cast<TmmTopic*>(g)->GetTags();
        if (tags && tags->ContainsTag(aTag))
            return true;
    }
    return false;
}

bool IsAnySourceGlyphAndTargetGlyphSelected(const TmmExtraLinkList& aList)
{
    for (qsizetype i = 0; i < aList.Count(); ++i)
        if (aList.Items(i)->IsSourceGlyphAndTargetGlyphSelected())
            return true;
    return false;
}
