// Spatial index of a map's shapes and relationship lines.

#include "model/map/mmSpatialIndex.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"

#include <algorithm>
#include <cmath>

namespace {
// Overlay cell edge, inches: a topic spans one or two cells.
constexpr float kCellSize = 1.0f;
// A glyph over more cells than this is kept in a list checked by every query.
constexpr int64_t kMaxCellsPerGlyph = 1024;
// Rectangles beyond this many inches from the origin are kept in that list
// too, so a stray coordinate cannot blow up the packed grid.
constexpr float kGridReach = 1.0e7f;

// Rounds down, so -0.3 falls in cell -1, not 0. The negated test also catches NaN, which goes to
// the lowest cell; both limits keep the conversion to int32_t defined.
int32_t CellOf(float v)
{
    const float c = std::floor(v / kCellSize);
    if (!(c > -1.0e9f))
        return -1000000000;
    if (c > 1.0e9f)
        return 1000000000;
    return int32_t(c);
}

// Written as a negation so that a NaN edge counts as empty, as does a zero width or height.
bool IsEmptyIndexRect(const TFloatRect& r) { return !(r.Right > r.Left && r.Bottom > r.Top); }

bool WithinReach(const TFloatRect& r)
{
    return r.Left > -kGridReach && r.Right < kGridReach && r.Top > -kGridReach && r.Bottom < kGridReach;
}

// Cell of v in a grid of aCell-inch cells starting at cell aOrigin, clamped to [0, aCount - 1].
int32_t BaseCell(float v, float aCell, int32_t aOrigin, int32_t aCount)
{
    // Computed in double, then clamped. With 2-inch cells starting at cell 1, v = 7.5 gives
    // floor(3.75) - 1 = 2. NaN fails the first test below and lands in cell 0.
    const double c = std::floor(double(v) / double(aCell)) - double(aOrigin);
    if (!(c > 0))
        return 0;
    if (c >= double(aCount - 1))
        return aCount - 1;
    return int32_t(c);
}
} // namespace

// FMap stays null for a plain drawing document; Sync then has no position stamp or origin to
// compare and relies on MarkDirty and the glyph count.
TmmGlyphIndex::TmmGlyphIndex(const TmtDrawingDoc* aDoc)
    : FDoc(aDoc)
    , FMap(dynamic_cast<const TmmMindMapBase*>(aDoc))
{
}

// ---------------------------------------------------------------- rectangles and subtree boxes

namespace {
// Room around a topic's rectangle for its folding button (either edge) and
// the task information hanging below it; aRect relative or on the page.
TFloatRect InflateTopicRect(TFloatRect r, const TmmTopic* aTopic)
{
    // A negative setting is taken as zero, so the rectangle never shrinks.
    const float b = std::max(GetAppSetting().TopicFoldingRectSize, 0.0f);
    r.Left -= b;
    // Left has already moved, so Left + b is the topic's own left edge. For a topic from 0 to 1
    // with b = 0.2 and task information 1.5 wide, Left is -0.2 and Right is max(1, 1.5) + 0.2 =
    // 1.7.
    r.Right = std::max(r.Right, r.Left + b + aTopic->Task().GetTaskInfoWidth()) + b;
    r.Top -= b;
    r.Bottom += b + aTopic->Task().GetTaskInfoHeight() + 0.1f;
    return r;
}

// While aAny is false, a is ignored and b returned, so an unset box never pulls the result towards
// the origin. The call then sets aAny, which matters to callers that join several boxes.
TFloatRect Union(const TFloatRect& a, const TFloatRect& b, bool& aAny)
{
    if (!aAny) {
        aAny = true;
        return b;
    }
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}

TFloatRect OffsetRect(const TFloatRect& r, float dx, float dy)
{
    return { r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy };
}

// Subtree boxes are sums of relative positions; a topic's own rectangle on
// the page is computed from its page position. The pruning boxes are grown
// by this much so that rounding never drops a topic that touches a query.
constexpr float kBoxSlack = 1.0e-3f;

// Edges that merely touch count as meeting, so a query of zero size, a point, can still find a
// glyph.
bool Meets(const TFloatRect& a, const TFloatRect& b)
{
    return a.Right >= b.Left && a.Left <= b.Right && a.Bottom >= b.Top && a.Top <= b.Bottom;
}

bool MeetsWithSlack(const TFloatRect& aBox, float dx, float dy, const TFloatRect& aQuery)
{
    const TFloatRect r { aBox.Left + dx - kBoxSlack, aBox.Top + dy - kBoxSlack, aBox.Right + dx + kBoxSlack,
        aBox.Bottom + dy + kBoxSlack };
    return Meets(r, aQuery);
}

bool Visible(const TmmTopic* t) { return t->GetIsVisible(); }
} // namespace

// The rectangle a glyph is found by: topics get the room of their button and task information,
// other glyphs keep their own. An empty rectangle is not inflated, otherwise it would pass for a
// real one.
TFloatRect TmmGlyphIndex::IndexedRect(const TmtGlyph* aGlyph)
{
    const TFloatRect r = aGlyph->GetRectF();
    if (IsEmptyIndexRect(r))
        return TFloatRect();
    if (const auto* topic = dynamic_cast<const TmmTopic*>(aGlyph))
        return InflateTopicRect(r, topic);
    return r;
}

// Refreshes the stale boxes of aTopic and of the topics placed relative to it. A clean box ends
// the descent, so whoever marks a topic stale must also mark the topics it is anchored under; a
// stale box below a clean one would not be reached.
void TmmGlyphIndex::EnsureBoxes(TmmTopic* aTopic)
{
    if (!aTopic->FBoxDirty)
        return;
    // Children before parents, only through stale boxes; iterative (a map may
    // be 10,000 levels deep).
    std::vector<std::pair<TmmTopic*, bool>> stack { { aTopic, false } };
    // An entry is seen twice: first it pushes its stale children, and once they are done it is on
    // top again and is computed. For a stale chain A, B, C the stack grows to A, B, C and the
    // boxes are made in the order C, B, A.
    while (!stack.empty()) {
        auto& [t, expanded] = stack.back();
        if (!expanded) {
            expanded = true;
            // A copy, because t refers into the stack and emplace_back may move the stack's
            // storage.
            TmmTopic* parent = t;
            const size_t mark = stack.size();
            for (TmmTopic* c = parent->FFirstChild; c; c = c->FNextSibling)
                if (c->FPosAnchor == parent && c->FBoxDirty)
                    stack.emplace_back(c, false);
            if (stack.size() > mark)
                continue;
        }
        // Copied before pop_back destroys the entry that t refers to.
        TmmTopic* topic = t;
        stack.pop_back();
        TmmTopic::TSubtreeBoxes boxes;
        const float w = topic->GetWidth();
        const float h = topic->GetHeight();
        // A hidden, unplaced or unsized topic adds no rectangle of its own; Any then stays false
        // unless a descendant supplies one.
        if (Visible(topic) && topic->IsPlaced() && !IsEmptyFloat(w) && !IsEmptyFloat(h)) {
            // The rectangle relative to the topic's own place, as GetRectF
            // makes it (a zero size becomes 0.02 inch).
            const TFloatRect plain { 0, 0, w == 0 ? 0.02f : w, h == 0 ? 0.02f : h };
            // The three boxes serve different callers: Plain feeds VisibleRect, Index the queries,
            // and Page the content extents, which include the width of the task information but
            // not the button room.
            boxes.Plain = plain;
            boxes.Index = InflateTopicRect(plain, topic);
            boxes.Page = { 0, 0, std::max(w, topic->Task().GetTaskInfoWidth()), h };
            boxes.Any = true;
        }
        // Children store offsets from this topic, so without a place of its own their boxes could
        // not be put anywhere.
        if (topic->IsPlaced()) {
            // A hidden topic's visible descendants count too (a filter may
            // leave them shown).
            for (const TmmTopic* c = topic->FFirstChild; c; c = c->FNextSibling) {
                // The child's box is current here: it was either clean already or computed earlier
                // in this loop. Children with another anchor belong to a different box.
                if (c->FPosAnchor != topic || !c->FBoxes.Any || !c->IsPlaced())
                    continue;
                const float dx = c->FLeft;
                const float dy = c->FTop;
                // Union sets the flag, so it is reset before each of the three joins. With one
                // shared flag, a hidden parent whose only visible child lies at (3, 1) would have
                // the second and third boxes joined with a zero rectangle and stretched to its own
                // corner.
                bool any = boxes.Any;
                boxes.Index = Union(boxes.Index, OffsetRect(c->FBoxes.Index, dx, dy), any);
                any = boxes.Any;
                boxes.Plain = Union(boxes.Plain, OffsetRect(c->FBoxes.Plain, dx, dy), any);
                any = boxes.Any;
                boxes.Page = Union(boxes.Page, OffsetRect(c->FBoxes.Page, dx, dy), any);
                boxes.Any = true;
            }
        }
        topic->FBoxes = boxes;
        topic->FBoxDirty = false;
    }
}

// Returns false and leaves aBox alone when the subtree shows nothing. Boxes are relative, so
// moving the whole branch needs only one addition here and no new walk.
bool TmmGlyphIndex::SubtreePageBox(TmmTopic* aTopic, TFloatRect& aBox)
{
    EnsureBoxes(aTopic);
    if (!aTopic->FBoxes.Any)
        return false;
    float left = 0;
    float top = 0;
    aTopic->PagePosition(left, top);
    aBox = OffsetRect(aTopic->FBoxes.Page, left, top);
    return true;
}

// Visits the topics under aRoot whose subtree box meets aRect; a box that misses it cuts off the
// whole branch. The visitor also gets hidden topics, and topics met only through a descendant or
// the slack, so it must do its own exact test. Siblings come last to first, so the order of visits
// means nothing.
template <class TVisit>
void TmmGlyphIndex::WalkMeetingBoxes(TmmTopic* aRoot, const TFloatRect& aRect, TVisit&& aVisit)
{
    EnsureBoxes(aRoot);
    if (!aRoot->FBoxes.Any)
        return;
    struct TItem {
        TmmTopic* Topic;
        float Left;
        float Top;
    };
    std::vector<TItem> stack;
    float left = 0;
    float top = 0;
    // The page position is asked for once, at the root; below it the offsets are summed on the
    // stack. A root at (10, 5) with a child at offset (2, -1) gives the child (12, 4).
    aRoot->PagePosition(left, top);
    stack.push_back({ aRoot, left, top });
    while (!stack.empty()) {
        const TItem item = stack.back();
        stack.pop_back();
        TmmTopic* t = item.Topic;
        if (!MeetsWithSlack(t->FBoxes.Index, item.Left, item.Top, aRect))
            continue;
        aVisit(t);
        for (TmmTopic* c = t->FFirstChild; c; c = c->FNextSibling)
            if (c->FPosAnchor == t && c->FBoxes.Any && c->IsPlaced())
                stack.push_back({ c, item.Left + c->FLeft, item.Top + c->FTop });
    }
}

// Appends to aResult without clearing it, since Query collects several roots into one list.
void TmmGlyphIndex::QueryTree(TmmTopic* aRoot, const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult)
{
    WalkMeetingBoxes(aRoot, aRect, [&](TmmTopic* t) {
        // The topic itself exactly as IndexedRect has it.
        if (Visible(t) && Meets(IndexedRect(t), aRect))
            aResult.push_back(t);
    });
}

void TmmGlyphIndex::QueryTreeLinks(
    TmmTopic* aRoot, const TFloatRect& aRect, std::vector<TmmParentLink*>& aResult)
{
    // Every link from a topic to a child lies within the topic's subtree box.
    WalkMeetingBoxes(aRoot, aRect, [&](TmmTopic* t) {
        if (!Visible(t))
            return;
        const TFloatRect parentRect = t->GetRectF();
        for (TmmTopic* c = t->FFirstChild; c; c = c->FNextSibling) {
            if (c->FPosAnchor != t || !c->IsPlaced())
                continue;
            // A link is drawn between two visible topics.
            if (TmmParentLink* link = Visible(c) ? c->GetParentLink() : nullptr) {
                const TFloatRect a = c->GetRectF();
                // The test uses the box around both topics, so a link is found even when neither
                // end is touched: with the parent from 0 to 1 and the child from 4 to 5, a query
                // from 2 to 3 still meets it.
                const TFloatRect box { std::min(a.Left, parentRect.Left), std::min(a.Top, parentRect.Top),
                    std::max(a.Right, parentRect.Right), std::max(a.Bottom, parentRect.Bottom) };
                if (Meets(box, aRect))
                    aResult.push_back(link);
            }
        }
    });
}

// The number kept in the glyph may be left over from before an Invalidate, so it counts only if
// that slot names the same glyph; otherwise the answer is -1.
int32_t TmmGlyphIndex::SlotOf(const TmtGlyph* aGlyph) const
{
    const int32_t s = aGlyph->FIndexSlot;
    if (s >= 0 && size_t(s) < FSlots.size() && FSlots[size_t(s)].Glyph == aGlyph)
        return s;
    return -1;
}

// Reuses the number freed last before growing FSlots. Growing may move the array, so a TSlot
// reference must not be held across this call.
int32_t TmmGlyphIndex::NewSlot(TmtGlyph* aGlyph)
{
    int32_t s;
    if (!FFree.empty()) {
        s = FFree.back();
        FFree.pop_back();
    } else {
        s = int32_t(FSlots.size());
        FSlots.emplace_back();
    }
    // A reused slot must not carry over the kind, place or flags of its former glyph.
    FSlots[size_t(s)] = TSlot();
    FSlots[size_t(s)].Glyph = aGlyph;
    aGlyph->FIndexSlot = s;
    return s;
}

// Only notes the change; the work waits for Sync. Before the first build there is nothing to note,
// because FullBuild describes every glyph. The glyph must be alive here, as its slot number is
// read.
void TmmGlyphIndex::MarkDirty(const TmtGlyph* aGlyph)
{
    if (!FBuilt || !aGlyph)
        return;
    int32_t s = SlotOf(aGlyph);
    if (s < 0)
        s = NewSlot(const_cast<TmtGlyph*>(aGlyph));
    TSlot& slot = FSlots[size_t(s)];
    // The flag keeps a slot from entering FDirty twice, however often its glyph changes between
    // two syncs.
    if (!slot.Dirty) {
        slot.Dirty = true;
        FDirty.push_back(s);
    }
}

// Forgets everything, so the next Sync rebuilds. Slot numbers stored in the glyphs are left as
// they are; SlotOf recognizes them as outdated.
void TmmGlyphIndex::Invalidate()
{
    FBuilt = false;
    FSlots.clear();
    FFree.clear();
    FLive = 0;
    FDirty.clear();
    FFollowers.clear();
    ClearGrid();
    FVisibleBoxValid = false;
}

// Adds or removes a slot in constant time; removal moves the last follower into the gap. Taking 7
// out of {4, 7, 9} gives {4, 9}, with 9 now recorded at position 1.
void TmmGlyphIndex::SetFollower(int32_t aSlot, bool aFollows)
{
    TSlot& slot = FSlots[size_t(aSlot)];
    if (aFollows == (slot.FollowerPos >= 0))
        return;
    if (aFollows) {
        slot.FollowerPos = int32_t(FFollowers.size());
        FFollowers.push_back(aSlot);
        return;
    }
    const int32_t last = FFollowers.back();
    FFollowers[size_t(slot.FollowerPos)] = last;
    FSlots[size_t(last)].FollowerPos = slot.FollowerPos;
    FFollowers.pop_back();
    // Must come last: when the slot is itself the last follower, the lines above write its old
    // position back.
    slot.FollowerPos = -1;
}

// Empties both layers and the big list but leaves each slot's Where untouched, so a caller that
// keeps the slots must reset it, as PackBase does.
void TmmGlyphIndex::ClearGrid()
{
    FBaseW = FBaseH = 0;
    FBaseStart.clear();
    FBaseItems.clear();
    FCells.clear();
    FOverlayCount = 0;
    FBig.clear();
}

// Brings the slots in line with the document. The queries and VisibleRect are const and read what
// the last Sync left, so it has to run before them. The steps build on each other: followers are
// marked first, then the dirty slots are described, and then the counts are compared.
void TmmGlyphIndex::Sync()
{
    if (!FBuilt) {
        FullBuild();
        return;
    }
    const TmtGlyphList* list = FDoc->GetGlyphList();
    // Relationship lines follow their topics, the roots the origin: when any
    // position moved, the counted entries are described again (they are
    // few: the roots, the lines and the other shapes).
    if (FMap
        && (FMap->GetPositionStamp() != FSyncedStamp || FMap->GetOriginX() != FSyncedOriginX
            || FMap->GetOriginY() != FSyncedOriginY)) {
        // Followers are only marked here and described below, because Upsert and Erase change
        // FFollowers and would disturb this loop.
        for (const int32_t f : FFollowers) {
            TSlot& slot = FSlots[size_t(f)];
            if (!slot.Dirty) {
                slot.Dirty = true;
                FDirty.push_back(f);
            }
        }
    }
    if (FMap) {
        FSyncedStamp = FMap->GetPositionStamp();
        FSyncedOriginX = FMap->GetOriginX();
        FSyncedOriginY = FMap->GetOriginY();
    }
    if (!FDirty.empty()) {
        // Many changes at once (a re-arrangement, centring): describe them
        // and pack the base again instead of filing each into the overlay.
        const bool bulk = qsizetype(FDirty.size()) > FLive / 4 + 64;
        // With 1,000 live entries the limit is 314, so 315 dirty ones are handled in bulk. The
        // decision is made before the loop, as Erase and Upsert change FLive.
        for (const int32_t s : FDirty) {
            TSlot& slot = FSlots[size_t(s)];
            slot.Dirty = false;
            if (!slot.Glyph)
                continue;
            // Contains comes first because the pointer may name a freed glyph, which must not be
            // read. The second test drops a slot whose glyph has since been given another one.
            if (list->Contains(slot.Glyph) && slot.Glyph->FIndexSlot == s)
                Upsert(s, !bulk);
            else
                Erase(s);
        }
        FDirty.clear();
        if (bulk)
            PackBase();
    }
    // A different count means that glyphs came or went without being marked. Purge settles
    // removals: 101 entries against a list of 100 become equal once the dead one is erased. If the
    // counts still differ, the list holds glyphs the index has never seen, and only a rebuild
    // finds them.
    if (FLive != list->Count()) {
        Purge();
        if (FLive != list->Count()) {
            FullBuild();
            return;
        }
    }
    // Folds the overlay into the packed grid once it outgrows a quarter of the entries plus 64, so
    // that single edits stay cheap and packing is rare.
    if (FOverlayCount > FLive / 4 + 64)
        PackBase();
}

void TmmGlyphIndex::FullBuild()
{
    Invalidate();
    // Set after Invalidate, which clears it.
    FBuilt = true;
    const TmtGlyphList* list = FDoc->GetGlyphList();
    // Room for the glyphs a person adds afterwards: the first insertion into
    // a large map does not copy every entry to a larger array.
    FSlots.reserve(size_t(list->Count()) + size_t(list->Count()) / 8 + 64);
    // Entries skip the overlay, as PackBase files them all at once.
    for (TmtGlyph* g : *list)
        Upsert(NewSlot(g), false);
    PackBase();
    if (FMap) {
        FSyncedStamp = FMap->GetPositionStamp();
        FSyncedOriginX = FMap->GetOriginX();
        FSyncedOriginY = FMap->GetOriginY();
    }
}

// Checks every slot against the glyph list and frees those whose glyph is gone or has moved to
// another slot. It costs a pass over all slots, so Sync runs it only when the counts disagree.
void TmmGlyphIndex::Purge()
{
    const TmtGlyphList* list = FDoc->GetGlyphList();
    for (size_t s = 0; s < FSlots.size(); ++s) {
        const TSlot& slot = FSlots[s];
        if (!slot.Glyph)
            continue;
        // The glyph is dereferenced only while the list holds it (alive).
        if (!list->Contains(slot.Glyph) || slot.Glyph->FIndexSlot != int32_t(s))
            Erase(int32_t(s));
    }
}

// Rewrites the slot from the glyph's present state, so the glyph must be alive. A topic placed
// relative to another gets no rectangle; a placed topic without an anchor becomes a root and
// stands for its whole subtree; everything else counted stands for itself.
void TmmGlyphIndex::Describe(TSlot& aSlot) const
{
    const TmtGlyph* g = aSlot.Glyph;
    const std::type_info* type = &typeid(*g);
    // The casts are repeated only when the type differs from the one remembered, which makes
    // describing the same glyph again cheap.
    if (aSlot.Type != type) {
        aSlot.Type = type;
        if (dynamic_cast<const TmmTopic*>(g))
            aSlot.Kind = kKindTopic;
        else if (dynamic_cast<const TmtShape*>(g) || dynamic_cast<const TmmExtraLink*>(g))
            aSlot.Kind = kKindCounted;
        else
            aSlot.Kind = kKindNotCounted;
    }
    aSlot.Visible = false;
    aSlot.Root = false;
    aSlot.HasX = aSlot.HasY = aSlot.HasRect = false;
    aSlot.Rect = TFloatRect();
    aSlot.Plain = TFloatRect();
    // Relies on the order of the kinds: kKindNotCounted has to be below kKindTopic and
    // kKindCounted above it.
    if (aSlot.Kind < kKindTopic)
        return;
    if (aSlot.Kind == kKindTopic) {
        auto* topic = const_cast<TmmTopic*>(static_cast<const TmmTopic*>(g));
        // Reached through the topic it is placed relative to.
        if (topic->FPosAnchor)
            return;
        if (topic->IsPlaced()) {
            // Set before the box is examined, so a root that shows nothing is still known as a
            // root; without HasRect the queries pass it by.
            aSlot.Root = true;
            EnsureBoxes(topic);
            if (!topic->FBoxes.Any)
                return;
            float left = 0;
            float top = 0;
            topic->PagePosition(left, top);
            aSlot.Visible = true;
            const TFloatRect page = OffsetRect(topic->FBoxes.Page, left, top);
            aSlot.HasX = aSlot.HasY = true;
            aSlot.L = page.Left;
            aSlot.R = page.Right;
            aSlot.T = page.Top;
            aSlot.B = page.Bottom;
            aSlot.Plain = OffsetRect(topic->FBoxes.Plain, left, top);
            aSlot.Rect = OffsetRect(topic->FBoxes.Index, left, top);
            // The same slack as in the walk, so that Query's first test does not reject a root
            // whose outermost descendant just touches the query.
            aSlot.Rect = { aSlot.Rect.Left - kBoxSlack, aSlot.Rect.Top - kBoxSlack,
                aSlot.Rect.Right + kBoxSlack, aSlot.Rect.Bottom + kBoxSlack };
            aSlot.HasRect = true;
            return;
        }
        // A topic with half a position counts by itself.
        if (!topic->GetIsVisible())
            return;
    }
    // Non-null only for a topic that got past the root branch.
    const TmmTopic* topic = aSlot.Kind == kKindTopic ? static_cast<const TmmTopic*>(g) : nullptr;
    aSlot.Visible = g->GetIsVisible();
    const float left = g->GetLeft();
    const float top = g->GetTop();
    const float width = g->GetWidth();
    const float height = g->GetHeight();
    // The axes are handled apart: a glyph with a left edge but no top still counts for the width
    // of the content.
    if (!IsEmptyFloat(left) && !IsEmptyFloat(width)) {
        aSlot.HasX = true;
        aSlot.L = left;
        // Task information may be wider than its topic: left 3, width 1.2 and information 2.0 wide
        // give R = 5.0.
        aSlot.R = left + (topic ? std::max(width, topic->Task().GetTaskInfoWidth()) : width);
    }
    if (!IsEmptyFloat(top) && !IsEmptyFloat(height)) {
        aSlot.HasY = true;
        aSlot.T = top;
        aSlot.B = top + height;
    }
    const TFloatRect r = IndexedRect(g);
    if (IsEmptyIndexRect(r))
        return;
    aSlot.Plain = g->GetRectF();
    aSlot.Rect = r;
    aSlot.HasRect = true;
}

// Takes the slot out of its layer while it still holds its old extents and cells. It must
// therefore run before Describe, or LeaveBox would compare the new extents and the overlay entries
// would not be found.
void TmmGlyphIndex::Detach(int32_t aSlot)
{
    TSlot& slot = FSlots[size_t(aSlot)];
    LeaveBox(slot);
    switch (slot.Where) {
    case kInOverlay:
        RemoveFromOverlay(aSlot);
        break;
    case kInBig: {
        auto it = std::find(FBig.begin(), FBig.end(), aSlot);
        if (it != FBig.end()) {
            *it = FBig.back();
            FBig.pop_back();
        }
        break;
    }
    default:
        break; // base copies are skipped once the slot is no longer kInBase
    }
    // Only PackBase sets kInBase, so a copy left in the base stays ignored even when the slot
    // number is reused.
    slot.Where = kNowhere;
}

// Describes a slot afresh and files it again. With aIntoOverlay false the slot is in no layer
// afterwards, and the caller must run PackBase before the next query.
void TmmGlyphIndex::Upsert(int32_t aSlot, bool aIntoOverlay)
{
    TSlot& slot = FSlots[size_t(aSlot)];
    if (slot.Present) {
        Detach(aSlot);
    } else {
        // Glyphs of kinds that are not counted also raise FLive, since Sync compares it with the
        // size of the whole glyph list.
        slot.Present = true;
        ++FLive;
    }
    Describe(slot);
    SetFollower(aSlot, Counted(slot) && (slot.Root || slot.Kind == kKindCounted));
    if (!Counted(slot))
        return;
    TakeIntoBox(slot);
    if (slot.HasRect && aIntoOverlay)
        AddToOverlay(aSlot);
}

// Frees the slot without reading its glyph, which may be gone already. SetFollower needs
// FollowerPos, so it comes before the slot is reset.
void TmmGlyphIndex::Erase(int32_t aSlot)
{
    TSlot& slot = FSlots[size_t(aSlot)];
    if (slot.Present) {
        Detach(aSlot);
        --FLive;
    }
    SetFollower(aSlot, false);
    slot = TSlot();
    FFree.push_back(aSlot);
}

void TmmGlyphIndex::AddToOverlay(int32_t aSlot)
{
    TSlot& slot = FSlots[size_t(aSlot)];
    const TFloatRect& r = slot.Rect;
    // The cell range is kept in the slot so that RemoveFromOverlay visits exactly the cells filled
    // here. A rectangle from 0.2 to 2.4 across and -0.5 to 0.3 down covers columns 0 to 2 and rows
    // -1 to 0, six cells.
    slot.CX0 = CellOf(r.Left);
    slot.CY0 = CellOf(r.Top);
    slot.CX1 = CellOf(r.Right);
    slot.CY1 = CellOf(r.Bottom);
    // Counted in 64 bits, as the clamped cells can lie two billion apart. A span of 32 by 32 cells
    // is just accepted; 33 by 32 goes to the big list.
    const int64_t cells = (int64_t(slot.CX1) - slot.CX0 + 1) * (int64_t(slot.CY1) - slot.CY0 + 1);
    if (cells > kMaxCellsPerGlyph) {
        slot.Where = kInBig;
        FBig.push_back(aSlot);
        return;
    }
    slot.Where = kInOverlay;
    ++FOverlayCount;
    for (int32_t x = slot.CX0; x <= slot.CX1; ++x)
        for (int32_t y = slot.CY0; y <= slot.CY1; ++y)
            FCells[CellKey(x, y)].push_back(aSlot);
}

void TmmGlyphIndex::RemoveFromOverlay(int32_t aSlot)
{
    const TSlot& slot = FSlots[size_t(aSlot)];
    --FOverlayCount;
    for (int32_t x = slot.CX0; x <= slot.CX1; ++x)
        for (int32_t y = slot.CY0; y <= slot.CY1; ++y) {
            auto cell = FCells.find(CellKey(x, y));
            if (cell == FCells.end())
                continue;
            std::vector<int32_t>& v = *cell;
            auto it = std::find(v.begin(), v.end(), aSlot);
            if (it != v.end()) {
                *it = v.back();
                v.pop_back();
            }
            // Empty cells are removed, so the size of FCells is the number of occupied cells,
            // which Query uses to choose its loop.
            if (v.empty())
                FCells.erase(cell);
        }
}

// Files every described rectangle into one packed grid and empties the overlay. The slots of cell
// c are FBaseItems from FBaseStart[c] up to, but not including, FBaseStart[c + 1]. The first pass
// finds the extent, the second counts the entries per cell, and the third writes them.
void TmmGlyphIndex::PackBase()
{
    ClearGrid();

    // Extent of the rectangles to pack; far-flung and huge ones go to the big list.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    int64_t n = 0;
    for (size_t s = 0; s < FSlots.size(); ++s) {
        TSlot& slot = FSlots[s];
        slot.Where = kNowhere;
        if (!Counted(slot) || !slot.HasRect)
            continue;
        const TFloatRect& r = slot.Rect;
        const int64_t cells = (int64_t(CellOf(r.Right)) - CellOf(r.Left) + 1)
            * (int64_t(CellOf(r.Bottom)) - CellOf(r.Top) + 1);
        if (!WithinReach(r) || cells > kMaxCellsPerGlyph) {
            slot.Where = kInBig;
            FBig.push_back(int32_t(s));
            continue;
        }
        // The first rectangle sets the extent; starting from zero would stretch the grid to the
        // page origin.
        if (n == 0) {
            minX = r.Left;
            maxX = r.Right;
            minY = r.Top;
            maxY = r.Bottom;
        } else {
            minX = std::min(minX, r.Left);
            maxX = std::max(maxX, r.Right);
            minY = std::min(minY, r.Top);
            maxY = std::max(maxY, r.Bottom);
        }
        ++n;
    }
    if (n == 0)
        return;

    // Cells of 1 inch, doubled while the grid would hold more than about
    // four cells per entry (a sparse map of far-apart floating topics).
    float cell = kCellSize;
    int64_t x0 = 0, y0 = 0, w = 0, h = 0;
    // For 1,000 entries the limit is 69,536 cells: 600 by 200 one-inch cells are too many, while
    // about 300 by 100 two-inch cells fit. The loop ends because WithinReach bounds the extent,
    // which also keeps w * h within 64 bits.
    for (;;) {
        x0 = int64_t(std::floor(double(minX) / cell));
        y0 = int64_t(std::floor(double(minY) / cell));
        w = int64_t(std::floor(double(maxX) / cell)) - x0 + 1;
        h = int64_t(std::floor(double(maxY) / cell)) - y0 + 1;
        if (w * h <= 4 * n + 65536)
            break;
        cell *= 2;
    }
    FBaseCell = cell;
    FBaseX0 = int32_t(x0);
    FBaseY0 = int32_t(y0);
    FBaseW = int32_t(w);
    FBaseH = int32_t(h);

    // Count, then fill (a counting sort of entries into cells).
    FBaseStart.assign(size_t(w * h + 1), 0);
    // Counting and filling share this function, because both must arrive at the same cells for an
    // entry or the fill would overrun a neighbour's part.
    auto range = [&](const TFloatRect& r, int32_t& cx0, int32_t& cy0, int32_t& cx1, int32_t& cy1) {
        cx0 = BaseCell(r.Left, cell, FBaseX0, FBaseW);
        cx1 = BaseCell(r.Right, cell, FBaseX0, FBaseW);
        cy0 = BaseCell(r.Top, cell, FBaseY0, FBaseH);
        cy1 = BaseCell(r.Bottom, cell, FBaseY0, FBaseH);
    };
    for (size_t s = 0; s < FSlots.size(); ++s) {
        TSlot& slot = FSlots[s];
        if (!Counted(slot) || !slot.HasRect || slot.Where == kInBig)
            continue;
        int32_t cx0, cy0, cx1, cy1;
        range(slot.Rect, cx0, cy0, cx1, cy1);
        if ((int64_t(cx1) - cx0 + 1) * (int64_t(cy1) - cy0 + 1) > kMaxCellsPerGlyph) {
            slot.Where = kInBig;
            FBig.push_back(int32_t(s));
            continue;
        }
        slot.Where = kInBase;
        for (int32_t y = cy0; y <= cy1; ++y)
            for (int32_t x = cx0; x <= cx1; ++x)
                ++FBaseStart[size_t(y) * size_t(w) + size_t(x) + 1];
    }
    // Counts were stored one place further on, so summing turns them into starts. Counts 2, 0, 3
    // are held as 0, 2, 0, 3 and become 0, 2, 2, 5: the third cell owns items 2 to 4, and the last
    // value is the total.
    for (size_t c = 1; c < FBaseStart.size(); ++c)
        FBaseStart[c] += FBaseStart[c - 1];
    FBaseItems.resize(FBaseStart.back());
    // A moving write position for each cell, kept apart so that FBaseStart still holds the starts
    // afterwards.
    std::vector<uint32_t> cursor(FBaseStart.begin(), FBaseStart.end() - 1);
    for (size_t s = 0; s < FSlots.size(); ++s) {
        const TSlot& slot = FSlots[s];
        if (slot.Where != kInBase)
            continue;
        int32_t cx0, cy0, cx1, cy1;
        range(slot.Rect, cx0, cy0, cx1, cy1);
        for (int32_t y = cy0; y <= cy1; ++y)
            for (int32_t x = cx0; x <= cx1; ++x)
                FBaseItems[cursor[size_t(y) * size_t(w) + size_t(x)]++] = int32_t(s);
    }
}

// Gathers candidate slots from the base, the overlay and the big list, then tests each rectangle
// exactly. The result replaces the contents of aResult and follows slot numbers and tree walks,
// not drawing order.
void TmmGlyphIndex::Query(const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult) const
{
    aResult.clear();
    std::vector<int32_t> cells; // candidate slots
    // Base layer: only entries still filed there.
    if (FBaseW > 0 && aRect.Right >= aRect.Left && aRect.Bottom >= aRect.Top) {
        // BaseCell clamps, so a query beyond the grid would scan the border cells for nothing;
        // this test spares that.
        const double bx0 = double(FBaseX0) * FBaseCell;
        const double by0 = double(FBaseY0) * FBaseCell;
        const bool outside = double(aRect.Right) < bx0 || double(aRect.Bottom) < by0
            || double(aRect.Left) >= bx0 + double(FBaseW) * FBaseCell
            || double(aRect.Top) >= by0 + double(FBaseH) * FBaseCell;
        if (!outside) {
            const int32_t x0 = BaseCell(aRect.Left, FBaseCell, FBaseX0, FBaseW);
            const int32_t x1 = BaseCell(aRect.Right, FBaseCell, FBaseX0, FBaseW);
            const int32_t y0 = BaseCell(aRect.Top, FBaseCell, FBaseY0, FBaseH);
            const int32_t y1 = BaseCell(aRect.Bottom, FBaseCell, FBaseY0, FBaseH);
            for (int32_t y = y0; y <= y1; ++y) {
                const size_t row = size_t(y) * size_t(FBaseW);
                // Neighbouring cells of a row are adjacent in FBaseItems, so one run covers them
                // all: in a grid 10 wide, row 2 and columns 3 to 5 run from FBaseStart[23] up to
                // FBaseStart[26].
                for (uint32_t i = FBaseStart[row + size_t(x0)]; i < FBaseStart[row + size_t(x1) + 1]; ++i) {
                    const TSlot& slot = FSlots[size_t(FBaseItems[i])];
                    if (slot.Where == kInBase)
                        cells.push_back(FBaseItems[i]);
                }
            }
        }
    }
    // Overlay layer.
    if (!FCells.isEmpty()) {
        const int32_t x0 = CellOf(aRect.Left);
        const int32_t y0 = CellOf(aRect.Top);
        const int32_t x1 = CellOf(aRect.Right);
        const int32_t y1 = CellOf(aRect.Bottom);
        const int64_t wanted = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1);
        // Takes the shorter loop: a view of 40 by 30 cells asks for 1,200 lookups, so with only 50
        // occupied cells those are walked instead.
        if (wanted > int64_t(FCells.size())) {
            for (auto it = FCells.cbegin(); it != FCells.cend(); ++it) {
                // The column is in the upper half of the key and the row in the lower; going
                // through uint32_t brings negative cells back with their sign.
                const int32_t cx = int32_t(uint32_t(it.key() >> 32));
                const int32_t cy = int32_t(uint32_t(it.key()));
                if (cx < x0 || cx > x1 || cy < y0 || cy > y1)
                    continue;
                cells.insert(cells.end(), it->begin(), it->end());
            }
        } else {
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t y = y0; y <= y1; ++y) {
                    const auto it = FCells.constFind(CellKey(x, y));
                    if (it != FCells.cend())
                        cells.insert(cells.end(), it->begin(), it->end());
                }
        }
    }
    cells.insert(cells.end(), FBig.begin(), FBig.end());
    // A glyph is filed in every cell it covers and may turn up many times; sorting lets unique
    // leave one of each and frees the result from hash order.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    // Roots stand for their visible subtrees, the rest counts when its own
    // rectangle touches the query. A root is descended only while the glyph
    // list holds it (an entry not yet synced may name a freed glyph).
    const TmtGlyphList* list = FDoc->GetGlyphList();
    for (const int32_t s : cells) {
        const TSlot& slot = FSlots[size_t(s)];
        if (!slot.HasRect || !Meets(slot.Rect, aRect))
            continue;
        if (!slot.Root)
            aResult.push_back(slot.Glyph);
        else if (list->Contains(slot.Glyph))
            QueryTree(static_cast<TmmTopic*>(slot.Glyph), aRect, aResult);
    }
}

// Goes through the followers rather than the grid, since the counted roots are among them and a
// root's rectangle encloses the links of its tree.
void TmmGlyphIndex::QueryParentLinks(const TFloatRect& aRect, std::vector<TmmParentLink*>& aResult) const
{
    aResult.clear();
    std::vector<TmtGlyph*> roots;
    const TmtGlyphList* list = FDoc->GetGlyphList();
    for (const int32_t f : FFollowers) {
        const TSlot& slot = FSlots[size_t(f)];
        if (slot.Root && slot.HasRect && Meets(slot.Rect, aRect) && list->Contains(slot.Glyph))
            roots.push_back(slot.Glyph);
    }
    for (TmtGlyph* g : roots)
        QueryTreeLinks(static_cast<TmmTopic*>(g), aRect, aResult);
}

// Joins the plain rectangles, without the room for buttons and task information; a default
// rectangle is returned when nothing is visible.
TFloatRect TmmGlyphIndex::VisibleRect() const
{
    TFloatRect r;
    bool any = false;
    for (const int32_t f : FFollowers) {
        const TSlot& slot = FSlots[size_t(f)];
        if (Counted(slot) && slot.Visible && !IsEmptyIndexRect(slot.Plain))
            r = Union(r, slot.Plain, any);
    }
    return r;
}

// ---------------------------------------------------------------- page extents

void TmmGlyphIndex::TakeIntoBox(const TSlot& aSlot)
{
    // An invalid box is left alone, as RecomputeBox will start it anew. A valid one only has to
    // grow when an entry arrives.
    if (!FVisibleBoxValid || !Counted(aSlot) || !aSlot.Visible)
        return;
    TBox& b = FVisibleBox;
    if (aSlot.HasX) {
        b.MinLeft = b.HasX ? std::min(b.MinLeft, aSlot.L) : aSlot.L;
        b.MaxRight = b.HasX ? std::max(b.MaxRight, aSlot.R) : aSlot.R;
        b.HasX = true;
    }
    if (aSlot.HasY) {
        b.MinTop = b.HasY ? std::min(b.MinTop, aSlot.T) : aSlot.T;
        b.MaxBottom = b.HasY ? std::max(b.MaxBottom, aSlot.B) : aSlot.B;
        b.HasY = true;
    }
}

void TmmGlyphIndex::LeaveBox(const TSlot& aSlot)
{
    if (!FVisibleBoxValid || !Counted(aSlot) || !aSlot.Visible)
        return;
    const TBox& b = FVisibleBox;
    // An entry strictly inside can go without changing the box. In a box from 0 to 10, one from 2
    // to 5 leaves it valid, but one from 2 to 10 may have been the only one at the right edge, so
    // the box must be computed again.
    const bool onEdgeX = aSlot.HasX && (!(aSlot.L > b.MinLeft) || !(aSlot.R < b.MaxRight));
    const bool onEdgeY = aSlot.HasY && (!(aSlot.T > b.MinTop) || !(aSlot.B < b.MaxBottom));
    if (onEdgeX || onEdgeY)
        FVisibleBoxValid = false;
}

void TmmGlyphIndex::RecomputeBox()
{
    FVisibleBox = TBox();
    // Set before the loop, because TakeIntoBox ignores entries while the box is invalid.
    FVisibleBoxValid = true;
    for (const int32_t f : FFollowers)
        TakeIntoBox(FSlots[size_t(f)]);
}

// The visible extents come from the kept box and are as fresh as the last Sync. With hidden glyphs
// included, the whole glyph list is walked on each call.
TmmGlyphIndex::TBox TmmGlyphIndex::ContentBox(bool aVisibleOnly)
{
    if (aVisibleOnly) {
        if (!FVisibleBoxValid)
            RecomputeBox();
        return FVisibleBox;
    }
    // Hidden topics are not indexed: their extents come from the glyphs.
    TBox box;
    auto take = [&box](float l, float r, bool hasX, float t, float b, bool hasY) {
        if (hasX) {
            box.MinLeft = box.HasX ? std::min(box.MinLeft, l) : l;
            box.MaxRight = box.HasX ? std::max(box.MaxRight, r) : r;
            box.HasX = true;
        }
        if (hasY) {
            box.MinTop = box.HasY ? std::min(box.MinTop, t) : t;
            box.MaxBottom = box.HasY ? std::max(box.MaxBottom, b) : b;
            box.HasY = true;
        }
    };
    for (TmtGlyph* g : *FDoc->GetGlyphList()) {
        const auto* topic = dynamic_cast<const TmmTopic*>(g);
        // The same kinds that Describe counts, so parent links and other glyphs do not widen the
        // content.
        if (!topic && !dynamic_cast<const TmtShape*>(g) && !dynamic_cast<const TmmExtraLink*>(g))
            continue;
        const float left = g->GetLeft();
        const float top = g->GetTop();
        const float width = g->GetWidth();
        const float height = g->GetHeight();
        const bool hasX = !IsEmptyFloat(left) && !IsEmptyFloat(width);
        const bool hasY = !IsEmptyFloat(top) && !IsEmptyFloat(height);
        take(left, left + (topic ? std::max(width, topic->Task().GetTaskInfoWidth()) : width), hasX, top,
            top + height, hasY);
    }
    return box;
}
