// Queries of the mind map: topic and link lists, hit tests at a point or in a
// rectangle, the nearest topic in a direction, clicked icons.
//
// Hit tests ask the spatial index for the few glyphs near the point and test
// only those, in glyph-list order; a relationship line's path is widened only
// for lines whose bounding box is near the point.

#include "model/glyphs/mmGlyphKind.h"
#include "model/map/TMindMap.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmSpatialIndex.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopicNotes.h"
#include "model/types/mmIconU.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kMindMapQueryUnit = "src/model/MindMapU";

// Grows a point by dx and dy on each side, so the result is twice as wide and high as those
// values. With the defaults it is a rectangle of no size, lying exactly on the point.
TFloatRect PointRect(float X, float Y, float dx = 0, float dy = 0)
{
    return { X - dx, Y - dy, X + dx, Y + dy };
}

// How far from its line's box a caption reaches, inches.
constexpr float kCaptionReachInches = 2.0f;

// A relationship line (or its caption) passes near a point only when its
// bounding box grown by aSlack (inches) holds the point.
bool LineBoxNear(const TmmExtraLink* aLine, const TFloatPoint& aPt, float slack)
{
    // The edges count as inside. With a slack of 0.0625, a box whose right edge is at 3.0 still
    // accepts a point at X = 3.05 but rejects one at 3.1.
    const TFloatRect r = aLine->GetRectF();
    return aPt.X >= r.Left - slack && aPt.X <= r.Right + slack && aPt.Y >= r.Top - slack
        && aPt.Y <= r.Bottom + slack;
}
} // namespace

// The options are bit flags and each flag that is set must be satisfied; 0 lets every topic
// through. The topic is dereferenced without a check once a flag is set, so callers test for null
// first.
bool TMindMap::PassesVisibleOptions(const TmmTopic* aTopic, TmmVisibleOptions aVisibleOptions)
{
    if ((aVisibleOptions & voInFolding) && !aTopic->GetVisibleInFolding())
        return false;
    if ((aVisibleOptions & voInFilter) && !aTopic->GetVisibleInFilter())
        return false;
    return true;
}

// ---------------------------------------------------------------- spatial queries

std::vector<TmtGlyph*> TMindMap::GetGlyphsIntersectingRect(const TFloatRect& aRect) const
{
    // The hit tests below return the first match they meet, so the order of this result decides
    // which of several overlapping glyphs wins. The index supplies the candidates, and the steps
    // after it drop stale ones and restore glyph-list order.
    std::vector<TmtGlyph*> result;
    const TmmGlyphIndex& index = Index();
    index.Query(aRect, result);
    const TmtGlyphList* list = GetGlyphList();
    // Candidates the glyph list no longer holds are stale entries.
    result.erase(
        std::remove_if(result.begin(), result.end(), [&](TmtGlyph* g) { return !list->Contains(g); }),
        result.end());
    // Each position is looked up once and stored beside its glyph, so the sort compares plain
    // numbers instead of searching the list at every comparison. Positions 7, 2 and 5 come out as
    // 2, 5 and 7.
    std::vector<std::pair<qsizetype, TmtGlyph*>> ordered;
    ordered.reserve(result.size());
    for (TmtGlyph* g : result)
        ordered.emplace_back(list->IndexOf(g), g);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    result.clear();
    for (const auto& [pos, g] : ordered) {
        Q_UNUSED(pos);
        result.push_back(g);
    }
    return result;
}

std::vector<TmmParentLink*> TMindMap::GetParentLinksIntersectingRect(const TFloatRect& aRect) const
{
    // Links are ordered by the glyph-list position of their source topic, not by their own. The
    // Contains test comes before a link is asked for its source topic, so an entry the list no
    // longer holds is not dereferenced.
    std::vector<TmmParentLink*> links;
    Index().QueryParentLinks(aRect, links);
    const TmtGlyphList* list = GetGlyphList();
    std::vector<std::pair<qsizetype, TmmParentLink*>> ordered;
    ordered.reserve(links.size());
    for (TmmParentLink* link : links)
        if (list->Contains(link))
            ordered.emplace_back(list->IndexOf(link->GetSourceTopic()), link);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    links.clear();
    for (const auto& [pos, link] : ordered) {
        Q_UNUSED(pos);
        links.push_back(link);
    }
    return links;
}

TmmExtraLink* TMindMap::GetExtraLinkAtPt(const TFloatPoint& aPointF) const
{
    // While task relations are hidden, no line can be hit, whatever its own visibility.
    if (!IsTaskRelationVisible())
        return nullptr;
    // Six pixels turned into inches: at 96 DPI the slack is 6 / 96 = 0.0625. The lower bound of 1
    // prevents a division by zero.
    const float slack = 6.0f / float(std::max(1, GetDpiX()));
    for (TmtGlyph* g : GetGlyphsIntersectingRect(PointRect(aPointF.X, aPointF.Y, slack, slack))) {
        auto* line = dynamic_cast<TmmExtraLink*>(g);
        // The cheap tests come first. IsPtInLine, which needs the widened path, is asked only for
        // a visible line whose box is close enough.
        if (line && line->GetIsVisible() && LineBoxNear(line, aPointF, slack) && line->IsPtInLine(aPointF))
            return line;
    }
    // A caption stands beside its line, up to half its width away from it.
    const float reach = kCaptionReachInches;
    // A second, wider search that runs only after no line itself was hit, so a point on one line
    // and on another line's caption yields the line under the point.
    for (TmtGlyph* g : GetGlyphsIntersectingRect(PointRect(aPointF.X, aPointF.Y, reach, reach))) {
        auto* line = dynamic_cast<TmmExtraLink*>(g);
        if (line && line->GetIsVisible() && !line->GetCaption().isEmpty() && LineBoxNear(line, aPointF, reach)
            && line->IsPtInCaption(aPointF))
            return line;
    }
    return nullptr;
}

TmtGlyph* TMindMap::GetGlyphAtPt(float x, float y) const
{
    const TFloatPoint pt { x, y };
    // Lines are tried before topics, so a relationship line crossing a topic takes the hit.
    if (TmmExtraLink* line = GetExtraLinkAtPt(pt))
        return line;
    // Read once for the whole loop. The task information rectangle can only be hit while that
    // information is shown.
    const bool taskInfo = IsTaskInfoVisible();
    for (TmtGlyph* g : GetGlyphsIntersectingRect(PointRect(x, y))) {
        TmmTopic* t = GlyphAsTopic(g);
        if (!t || !t->GetIsVisible())
            continue;
        // The folding and task information rectangles count as part of the topic, besides its own
        // rectangle.
        if (mtHelper->PtInRect(t->GetRectF(), pt) || mtHelper->PtInRect(t->GetFoldingRectF(), pt)
            || (taskInfo && mtHelper->PtInRect(t->GetTaskInfoRectF(), pt)))
            return t;
    }
    return nullptr;
}

TmmTopic* TMindMap::IsPointNearAnyTopic(float X, float Y) const
{
    // The button size is in pixels, and the division by the DPI gives inches for each axis. The
    // search reaches two button sizes from the point: a size of 24 at 96 DPI gives 2 * 24 / 96 =
    // 0.5 inch. This only picks candidates; GetMouseNearRectF decides, so a topic whose near
    // rectangle extends further than this reach could be missed.
    const float b = float(GetAppSetting().SmallFloatingButtonsSize());
    const float a = 2 * b / float(std::max(1, GetDpiX()));
    const float c = 2 * b / float(std::max(1, GetDpiY()));
    const TFloatPoint pt { X, Y };
    for (TmtGlyph* g : GetGlyphsIntersectingRect(PointRect(X, Y, a, c))) {
        TmmTopic* t = GlyphAsTopic(g);
        if (t && t->GetIsVisible() && mtHelper->PtInRect(t->GetMouseNearRectF(true), pt))
            return t;
    }
    return nullptr;
}

TmmTopic* TMindMap::IsPointInAnyTopicFoldingRect(float X, float Y) const
{
    const TFloatPoint pt { X, Y };
    for (TmtGlyph* g : GetGlyphsIntersectingRect(PointRect(X, Y))) {
        TmmTopic* t = GlyphAsTopic(g);
        // Only a topic with children can be hit by its folding rectangle, so the test for children
        // comes before the geometry.
        if (t && t->GetIsVisible() && t->HasChild(false) && mtHelper->PtInRect(t->GetFoldingRectF(), pt))
            return t;
    }
    return nullptr;
}

TmmTopic* TMindMap::GetTopicIntersectWithRect(const TFloatRect& aRect) const
{
    for (TmtGlyph* g : GetGlyphsIntersectingRect(aRect)) {
        TmmTopic* t = GlyphAsTopic(g);
        // Tested against the frame rectangle, whereas SelectGlyphsInRect uses the topic's plain
        // rectangle.
        if (t && t->GetIsVisible() && mtHelper->IntersectRectF(t->GetFrameRectF(), aRect))
            return t;
    }
    return nullptr;
}

// ---------------------------------------------------------------- clicked icons

namespace {
TmmIcon* IconAt(const TmmTopic* aTopic, int aIdx)
{
    // The topic and the icon index are stored separately, so the index is checked against the
    // topic's present icon list on each call. With three icons, 0 to 2 are valid, while -1 and 3
    // give null.
    if (!aTopic || !aTopic->GetIcons() || aIdx < 0 || aIdx >= aTopic->GetIcons()->Count())
        return nullptr;
    return aTopic->GetIcons()->Items(aIdx);
}
}

// The icon is looked up anew on each call and is null when no topic was clicked or the click hit
// no icon, which is why the tests below check it first.
TmmIcon* TMindMap::GetRightClickedIcon() const { return IconAt(RightBtnUpTopic(), FRightBtnUpIconIdx); }
TmmIcon* TMindMap::GetLeftClickedIcon() const { return IconAt(LeftBtnUpTopic(), FLeftBtnUpIconIdx); }

bool TMindMap::RightClickedIconIsTaskStatusIcon() const
{
    const TmmIcon* icon = GetRightClickedIcon();
    return icon && icon->IsTaskStatusIcon();
}

bool TMindMap::LeftClickedIconIsTaskStatusIcon() const
{
    const TmmIcon* icon = GetLeftClickedIcon();
    return icon && icon->IsTaskStatusIcon();
}

bool TMindMap::RightClickedIconIsResourceIcon() const
{
    const TmmIcon* icon = GetRightClickedIcon();
    return icon && icon->IsResourceIcon();
}

bool TMindMap::SelectedIconIsTaskStatusIcon() const
{
    // Combines the last selected topic with the stored icon index. LastSelectedTopic gives null
    // when the last selected glyph is a line, and the answer is then false.
    const TmmIcon* icon = IconAt(LastSelectedTopic(), FSelectedIconIdxOfSelectedTopic);
    return icon && icon->IsTaskStatusIcon();
}

// ---------------------------------------------------------------- drawing a relationship line

bool TMindMap::CanBe_AddingExtraLink_SourceTopic(const TmmTopic* aTopic) const
{
    // The question is put to the map that holds the topic, not to this object. A null topic, or
    // one in a document of another kind, gives a null map and is refused.
    const auto* map = aTopic ? dynamic_cast<const TMindMap*>(aTopic->GetMindMap()) : nullptr;
    if (!map || aTopic == map->GetAddingExtraLink_SourceTopic())
        return false;
    const TmmTopic* source = map->GetAddingExtraLink_SourceTopic();
    // With no source chosen yet, any other topic will do. Once there is one, a topic already
    // connected with it is refused.
    return !source || !source->HasExtraLinkConnectedWith(aTopic);
}

bool TMindMap::CanBe_AddingExtraLink_TargetTopic(const TmmTopic* aTopic) const
{
    // Unlike the source test, this one uses this map's own source topic. A line cannot end at the
    // topic it starts from, nor join two topics that are already connected.
    if (!aTopic || aTopic == FAddingExtraLink_SourceTopic)
        return false;
    return !FAddingExtraLink_SourceTopic || !FAddingExtraLink_SourceTopic->HasExtraLinkConnectedWith(aTopic);
}

bool TMindMap::IsReadyToAddExtraLink() const
{
    return FAddingExtraLink_SourceTopic && FAddingExtraLink_MouseOverTopic;
}

// ---------------------------------------------------------------- lists

std::unique_ptr<TmmTopicList> TMindMap::GetTopicList(TmmVisibleOptions aVisibleOptions, bool aInBuzanMMOrder,
    bool IncludeRootTopic, bool IncludeFloatingTopics, bool /*ResourcesOnly*/, bool MustComeWithParent,
    bool TasksOnly) const
{
    auto list = std::make_unique<TmmTopicList>(const_cast<TMindMap*>(this), false);
    // Holds the conditions for a single topic, shared by both orders below. The conditions are
    // combined, so one failure is enough to keep a topic out.
    auto passes = [&](const TmmTopic* t) {
        if (!PassesVisibleOptions(t, aVisibleOptions))
            return false;
        if (!IncludeRootTopic && t == FRootTopic)
            return false;
        if (!IncludeFloatingTopics && t->IsFloating())
            return false;
        return !TasksOnly || t->Task().IsTask();
    };
    // The plain order walks the glyph list and tests each topic on its own. MustComeWithParent
    // plays no part here.
    if (!aInBuzanMMOrder) {
        for (TmtGlyph* g : *GetGlyphList())
            if (const TmmTopic* t = GlyphAsTopic(g); t && passes(t))
                list->Add(g);
        return list;
    }
    // The top-level topics are gathered with no visibility options because passes() applies them
    // below. A topic rejected already at this point could not have its branch listed without it.
    TmmTopicList top(nullptr, false);
    GetTopLevelTopicList(&top, 0);
    for (TmtGlyph* g : top.ToVector()) {
        auto* t = static_cast<TmmTopic*>(g);
        if (passes(t)) {
            list->Add(t);
            // The children are added straight after their top-level topic, which keeps each branch
            // together in the result.
            GetChildTopicsInBuzanOrder(t, list.get(), 0);
        } else if (!MustComeWithParent) {
            // The top-level topic is left out but its branch is kept. With IncludeRootTopic and
            // MustComeWithParent both false, the root's branches are listed without the root.
            GetChildTopicsInBuzanOrder(t, list.get(), 0);
        }
    }
    return list;
}

std::unique_ptr<TmmTopicList> TMindMap::GetTasksList() const
{
    return GetTopicList(0, true, true, true, false, false, true);
}

std::unique_ptr<TmtGlyphList> TMindMap::GetParentLinkList() const
{
    auto list = std::make_unique<TmtGlyphList>(const_cast<TMindMap*>(this), false);
    for (TmtGlyph* g : *GetGlyphList())
        if (dynamic_cast<TmmParentLink*>(g))
            list->Add(g);
    return list;
}

std::unique_ptr<TmtGlyphList> TMindMap::GetVisibleParentLinkList() const
{
    auto list = std::make_unique<TmtGlyphList>(const_cast<TMindMap*>(this), false);
    // Starts from the shown topics instead of the links, so a link is listed when its topic passes
    // both folding and filter. The link's own visibility is not asked.
    const auto topics = GetTopicList(voInFilter | voInFolding, false, true, true, false, true, false);
    for (TmtGlyph* g : *topics) {
        const auto* t = static_cast<const TmmTopic*>(g);
        // The root and floating topics are excluded here, and a topic without a link adds nothing.
        if (t != FRootTopic && !t->IsFloating() && t->GetParentLink())
            list->Add(t->GetParentLink());
    }
    return list;
}

std::unique_ptr<TmmExtraLinkList> TMindMap::GetExtraLinkList(bool aVisibleOnly) const
{
    auto list = std::make_unique<TmmExtraLinkList>(const_cast<TMindMap*>(this), false);
    // Visibility is only tested when asked for; otherwise hidden lines are listed too.
    for (TmtGlyph* g : *GetGlyphList())
        if (dynamic_cast<TmmExtraLink*>(g) && (!aVisibleOnly || g->GetIsVisible()))
            list->Add(g);
    return list;
}

std::unique_ptr<TmtGlyphList> TMindMap::GetVisibleExtraLinkList() const
{
    auto list = std::make_unique<TmtGlyphList>(const_cast<TMindMap*>(this), false);
    for (TmtGlyph* g : *GetGlyphList())
        if (dynamic_cast<TmmExtraLink*>(g) && g->GetIsVisible())
            list->Add(g);
    return list;
}

std::unique_ptr<TmtGlyphList> TMindMap::GetNotesList() const
{
    auto list = std::make_unique<TmtGlyphList>(const_cast<TMindMap*>(this), false);
    for (TmtGlyph* g : *GetGlyphList())
        if (dynamic_cast<TmmTopicNotes*>(g))
            list->Add(g);
    return list;
}

void TMindMap::GetTopLevelTopicList(TmtGlyphList* aList, TmmVisibleOptions aVisibleOptions) const
{
    if (!aList)
        return;
    // The root goes in first and without the options test, wherever it stands in the glyph list.
    // Floating topics follow in glyph-list order and must pass the options.
    if (FRootTopic)
        aList->Add(FRootTopic);
    for (TmtGlyph* g : *GetGlyphList())
        if (TmmTopic* t = GlyphAsTopic(g); t && t->IsFloating() && PassesVisibleOptions(t, aVisibleOptions))
            aList->Add(t);
}

void TMindMap::GetListbyLevel(TmtGlyphList* aTopicList, int aLevel) const
{
    // The caller's list must exist and must not own its items, because the topics added here still
    // belong to the map and would otherwise be deleted along with the list.
    mtAssert(aTopicList != nullptr && !aTopicList->OwnsObjects(), kMindMapQueryUnit, __LINE__);
    for (TmtGlyph* g : *GetGlyphList())
        if (const TmmTopic* t = GlyphAsTopic(g); t && t->GetLevel() == aLevel)
            aTopicList->Add(g);
}

bool TMindMap::HasInvisibleTopic() const
{
    for (TmtGlyph* g : *GetGlyphList())
        if (const TmmTopic* t = GlyphAsTopic(g); t && !t->GetIsVisible())
            return true;
    return false;
}

// ---------------------------------------------------------------- nearest topic

TmmTopic* TMindMap::GetNearestTopic(TmmTopic* aSrcTopic, TmmDirection aDirection) const
{
    if (!aSrcTopic)
        return nullptr;
    // Pending layout is settled first, since the search below compares the positions and edges of
    // topics.
    SettleLayout();
    // Only topics shown under both folding and filter are candidates, including the root and
    // floating ones.
    const auto topics = GetTopicList(voInFilter | voInFolding, false, true, true, false, true, false);
    const float sx = aSrcTopic->GetMidX();
    const float sy = aSrcTopic->GetMidY();
    TmmTopic* best = nullptr;
    float bestDist = 0;
    for (TmtGlyph* g : *topics) {
        auto* c = static_cast<TmmTopic*>(g);
        if (c == aSrcTopic)
            continue;
        // Stays false for a direction the switch does not handle, so no topic qualifies and the
        // result is null.
        bool beyond = false;
        // A candidate must reach strictly further than the source on the edge facing the
        // direction. Two topics with the same left edge are therefore not to the left of each
        // other.
        switch (aDirection) {
        case dirLeft:
            beyond = c->GetLeft() < aSrcTopic->GetLeft();
            break;
        case dirRight:
            beyond = c->GetRight() > aSrcTopic->GetRight();
            break;
        case dirUp:
            beyond = c->GetTop() < aSrcTopic->GetTop();
            break;
        case dirDown:
            beyond = c->GetBottom() > aSrcTopic->GetBottom();
            break;
        }
        if (!beyond)
            continue;
        // The edge decides whether a topic qualifies, but the distance runs between the centres.
        // From a centre at (2, 2), one at (5, 6) is sqrt(9 + 16) = 5 away.
        const float dx = c->GetMidX() - sx;
        const float dy = c->GetMidY() - sy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // On equal distances the later topic in glyph-list order wins, because the comparison
        // accepts equality. The test for a null best lets the first candidate in before bestDist
        // means anything.
        if (!best || dist <= bestDist) {
            best = c;
            bestDist = dist;
        }
    }
    return best;
}
