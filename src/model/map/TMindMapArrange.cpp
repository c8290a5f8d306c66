// Arranging the mind map: re-arranging branches, centring the content,
// re-measuring, showing task information, and the arrangements kept while an
// update bracket is open.
//
// Kept arrangements: a layout manager asked to arrange a topic while a bracket
// is open records the request (one per topic, the X and Y wishes merged). When
// the outermost bracket closes, the requests run once, deepest topics first;
// each lays out only what changed below its topic since the last arrangement,
// so one reaching a branch another already settled costs next to nothing.
// Map operations that read positions (hit tests, centring, nearest topic,
// page size) run the kept arrangements first.

#include "model/map/TMindMap.h"

#include "model/glyphs/mmGlyphKind.h"
#include "model/glyphs/mtShapeU.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/map/mmSpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace {
class TFlushGuard {
public:
    explicit TFlushGuard(bool& aFlag)
        : FFlag(aFlag)
    {
        FFlag = true;
    }
    ~TFlushGuard() { FFlag = false; }
    TFlushGuard(const TFlushGuard&) = delete;
    TFlushGuard& operator=(const TFlushGuard&) = delete;

private:
    bool& FFlag;
};
} // namespace

// ---------------------------------------------------------------- kept arrangements

void TMindMap::EndUpdate()
{
    if (GetUpdateCount() == 1 && !FPendingArrangements.empty() && !FFlushingArrangements) {
        try {
            FlushArrangements();
        } catch (...) {
            TmmMindMapBase::EndUpdate();
            throw;
        }
    }
    TmmMindMapBase::EndUpdate();
}

bool TMindMap::DeferArrangement(TmmLayoutMgr* aMgr, TmmTopic* aTopic, bool arrangeX, bool arrangeY)
{
    if (GetUpdateCount() == 0 || FFlushingArrangements || IsLoading() || !aMgr || !aTopic)
        return false;
    const auto it = FPendingArrangementIndex.constFind(aTopic);
    if (it != FPendingArrangementIndex.cend()) {
        TPendingArrangement& r = FPendingArrangements[size_t(*it)];
        r.Mgr = aMgr;
        r.X = r.X || arrangeX;
        r.Y = r.Y || arrangeY;
        return true;
    }
    FPendingArrangementIndex.insert(aTopic, qsizetype(FPendingArrangements.size()));
    FPendingArrangements.push_back({ aTopic, aMgr, arrangeX, arrangeY });
    return true;
}

void TMindMap::FlushArrangements()
{
    if (FFlushingArrangements)
        return;
    TFlushGuard guard(FFlushingArrangements);
    while (!FPendingArrangements.empty()) {
        const std::vector<TPendingArrangement> reqs = std::move(FPendingArrangements);
        FPendingArrangements.clear();
        FPendingArrangementIndex.clear();
        // A topic freed or taken out of the document since is left alone (its
        // pointer is not followed).
        const TmtGlyphList* glyphs = GetGlyphList();
        std::vector<const TPendingArrangement*> order;
        for (const TPendingArrangement& r : reqs)
            if (glyphs->Contains(r.Topic))
                order.push_back(&r);
        // Deepest first: a branch settled below leaves its ancestors' requests
        // only the topics above it.
        std::stable_sort(
            order.begin(), order.end(), [](const TPendingArrangement* a, const TPendingArrangement* b) {
                return a->Topic->GetLevel() > b->Topic->GetLevel();
            });
        for (const TPendingArrangement* r : order)
            if (glyphs->Contains(r->Topic))
                r->Mgr->ArrangeSubtopicLayout(r->Topic->GetSide(), r->Topic, r->X, r->Y);
    }
}

uint32_t TMindMap::LayoutGeneration()
{
    const TLayoutInputs now { FMainTopicStdSiblingSpacing, FSubTopicStdSiblingSpacing,
        FMainTopicMinSiblingSpacing, FSubTopicMinSiblingSpacing, FMainTopicStdParentSpacing,
        FSubTopicStdParentSpacing, IsTaskInfoVisible(), FRootTopic };
    if (!(now == FLayoutInputs)) {
        FLayoutInputs = now;
        // 0 stands for "never laid out" in the topics.
        if (++FLayoutGeneration == 0)
            ++FLayoutGeneration;
    }
    return FLayoutGeneration;
}

void TMindMap::BranchMoved(TmmTopic* aTopic)
{
    if (!GetEnableCheckNeedRecalcPageSize() || !aTopic)
        return;
    TFloatRect box;
    if (!TmmGlyphIndex::SubtreePageBox(aTopic, box))
        return;
    if (box.Left < 0 || box.Top < 0 || box.Right > GetPageWidth() || box.Bottom > GetPageHeight())
        AddChangedType(ustNeedRecalcPageSize, false);
}

// ---------------------------------------------------------------- re-arranging

bool TMindMap::ReArrangeTopLevelTopics()
{
    TmtUpdateScope scope(this);
    TmmTopicList top(nullptr, false);
    GetTopLevelTopicList(&top, voInFilter | voInFolding);
    for (TmtGlyph* g : top.ToVector()) {
        auto* t = static_cast<TmmTopic*>(g);
        t->ArrangeSubtopicLayout(t->GetSide(), true, true, true);
    }
    return false;
}

void TMindMap::ReArrangeTopLevelTopicsFully()
{
    TmtUpdateScope scope(this);
    TmmTopicList top(nullptr, false);
    GetTopLevelTopicList(&top, voInFilter | voInFolding);
    for (TmtGlyph* g : top.ToVector())
        static_cast<TmmTopic*>(g)->InvalidateLayout();
    ReArrangeTopLevelTopics();
}

void TMindMap::ReArrangeSelectedTopics()
{
    const auto selected = GetSelectedTopics();
    if (selected->IsEmpty())
        return;
    TmmTopicList top(nullptr, false);
    selected->GetUniqueTopLevelParents(&top);
    TmtUpdateScope scope(this);
    for (TmtGlyph* g : top.ToVector()) {
        auto* t = static_cast<TmmTopic*>(g);
        t->ArrangeSubtopicLayout(t->GetSide(), true, true, true);
    }
}

void TMindMap::ReCalcAllTopicSize(bool ReCalcContentSize, bool ReCalcTextSize)
{
    TmtUpdateScope scope(this);
    for (TmtGlyph* g : GetGlyphList()->ToVector())
        if (auto* shape = dynamic_cast<TmtShape*>(g))
            shape->CalcSize(ReCalcContentSize, ReCalcTextSize);
}

void TMindMap::ShowAllHiddenTopics()
{
    TmtUpdateScope scope(this);
    for (TmtGlyph* g : GetGlyphList()->ToVector())
        if (TmmTopic* t = GlyphAsTopic(g); t && !t->GetIsExpanded())
            t->SetIsExpanded(true);
}

void TMindMap::ShowTaskInfo(bool aShow)
{
    if (aShow == IsTaskInfoVisible())
        return;
    TmtUpdateScope scope(this);
    TmmTopicProps props = FHiddenTopicProps;
    if (aShow)
        props.Exclude(tpTaskInfo);
    else
        props.Include(tpTaskInfo);
    SetHiddenTopicProps(props);
    // Only tasks carry task information and would re-measure it here; no
    // topic is a task in this program.
    ReArrangeTopLevelTopics();
    if (aShow)
        AutoResizePageLaterWhenYouCan();
}

// ---------------------------------------------------------------- centring

void TMindMap::CenterMapContent()
{
    FlushArrangements();
    const TFloatRect r = Index().VisibleRect();
    const float dx = (GetPageWidth() - (r.Right - r.Left)) / 2 - r.Left;
    const float dy = (GetPageHeight() - (r.Bottom - r.Top)) / 2 - r.Top;
    // Already centred up to float rounding (far below a pixel): nothing moves
    // and nothing is reported.
    constexpr float kCentredTolerance = 1e-4f;
    if (std::fabs(dx) < kCentredTolerance && std::fabs(dy) < kCentredTolerance)
        return;
    TmtUpdateScope scope(this);
    // One offset moves every topic; the glyphs that moved are not listed.
    MoveOrigin(dx, dy);
    AddChangedType(ustGlyphVisualPropModified, false);
    Changed();
    TUpdateStatusTypes& pending = GetChangedTypes();
    pending.Exclude(ustNeedRecalcPageSize);
}
