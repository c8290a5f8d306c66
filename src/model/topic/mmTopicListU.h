#pragma once

// Typed glyph lists of the map: TmmTopicList (topics, callout notes included)
// with the deep copy that paste and the clipboard use, queries by level and
// parent, sorting by level and sibling index, side-aware ordering and checks of
// tags and icons over a group of topics. The relationship-line list itself is
// TmmExtraLinkList (TmmExtraLink.h); its group query lives here.
//
// Most topic lists are non-owning snapshots returned by the map's queries; the
// operations that fill a caller's list require that list not to own its items.

#include "model/glyphs/TmmExtraLink.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtCommonTypesU.h"

#include <memory>

enum TTopicListSortType : int {
    stLevelFirstThenIdx_Asc,
    stLevelFirstThenIdx_Desc,
    stLevelFirstThenIdx_Asc_TagAware,
    stLevelFirstThenIdx_Desc_TagAware
};

class TmmTopicList : public TmtGlyphList {
public:
    using TmtGlyphList::TmtGlyphList;
    std::unique_ptr<TmtGlyphList> Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const override;

    TmmTopic* Items(qsizetype aIndex) const { return static_cast<TmmTopic*>(TmtGlyphList::Items(aIndex)); }
    TmmTopic* First() const { return static_cast<TmmTopic*>(TmtGlyphList::First()); }
    TmmTopic* Last() const { return static_cast<TmmTopic*>(TmtGlyphList::Last()); }

    // Copies the topics of aSrcGlyphList (each must be a topic) into this list,
    // which must be empty; the copies are new topics of this list's document.
    // With IncludeChild a source topic whose ancestor is also listed is left out
    // (its copy comes with the ancestor's subtree) and every descendant of a
    // listed topic, hidden ones included, is copied too. The copies are then
    // linked into the same forest as their sources: a copy whose source parent
    // was copied hangs under that parent's copy, in the source's sibling order;
    // the others are roots of the forest (a parent link without target).
    // Temporary keys: each copy's TagString is its source's object id, and its
    // parent link's TagString the source parent's object id. The source list is
    // not changed.
    void DeepCopy(const TmtGlyphList* aSrcGlyphList, bool IncludeChild) override;

    using TmtGlyphList::GetRect;
    // Union of the topics' rectangles, each grown by its extra parent spacing
    // away from its parent and by its extra sibling spacing towards its previous
    // sibling when asked; hidden topics count only with includeHidden. All zero
    // for no topic.
    TFloatRect GetRect(
        bool includeExtraParentSpacing, bool includeExtraSiblingSpacing, bool includeHidden) const;

    // The following fill aTopicList, which must not own its items (assertion).
    // Appends every topic whose level is aLevel.
    void GetListbyLevel(TmtGlyphList* aTopicList, int aLevel) const;
    // aTopicList must also be empty. Every topic whose parent has that object id.
    void GetListByParentObjId(TmtGlyphList* aTopicList, const QString& aParentGlyphId) const;
    // aTopicList must also be empty. Every topic whose parent link's TagString is aTagOfParentLink.
    void GetListByParentLinkTag(TmtGlyphList* aTopicList, const QString& aTagOfParentLink) const;
    // Clears aTopicList, then appends every topic without a parent link or whose
    // parent link has no target.
    void GetTopLevelTopicList(TmtGlyphList* aTopicList) const;
    // Clears aTopicList, then appends each topic's top-level ancestor (the topic
    // itself when it has no parent) once. True when the result is not empty.
    bool GetUniqueTopLevelParents(TmtGlyphList* aTopicList) const;

    // Largest level; -1 for an empty list.
    int GetMaxLevel() const;
    // Smallest level; the largest int for an empty list.
    int GetMinLevel() const;

    // Chains the items as siblings in list order (all must have one level,
    // assertion). False for an empty list.
    bool LinkItemsAsSibling();
    // Every topic on msLeft or msRight whose side differs from aNewSide (also
    // msLeft or msRight) reverses its children, recursively, so a branch moved
    // to the other side keeps its top-to-bottom order on screen.
    void ReverseEachTopicChildOrderIfSideIsChanged(TmmTopicSide aNewSide);
    // Stable sort by Level x 10000 + Idx (the _TagAware kinds: Level x 10000 x
    // Tag + Idx), ascending or descending; equal keys keep their order. An
    // unknown kind leaves the list alone.
    void Sort(TTopicListSortType aSortType);
    // The left-side topics, sorted (ascending or descending), move to the end.
    void SortLeftTopicsOrder(bool IsAsc);
    // The right-side topics, sorted, move to the front.
    void SortRightTopicsOrder(bool IsAsc);

    // Some topic is a task (no topic is one in this program).
    bool ContainsTask() const;
    // The texts, line breaks replaced by one blank, joined by aDelimiter.
    QString GetAllTopicTextAsString(const QString& aDelimiter) const;
    // The name of the icon of that group kind when every topic has the same
    // one (a topic without such an icon counts as the empty name); empty for an
    // empty list.
    QString GetIconNameIfSameInAllTopics(TmmUserIconGroupType AIconGroupType) const;
    // Every topic carries aTag (True for an empty list).
    bool AllTopicsContainTag(const QString& aTag) const;
    bool AnyTopicContainTag(const QString& aTag) const;

protected:
    // Replaces the items by aItems, same objects, no ownership change.
    void ReplaceItems(const std::vector<TmmTopic*>& aItems);
};

// Some line of aList has both its end topics selected.
bool IsAnySourceGlyphAndTargetGlyphSelected(const TmmExtraLinkList& aList);

// aTopic's rectangle grown by its extra parent spacing away from its parent
// and by its extra sibling spacing towards its previous sibling, as asked.
TFloatRect TopicRectWithSpacing(
    const TmmTopic* aTopic, bool includeExtraParentSpacing, bool includeExtraSiblingSpacing);
