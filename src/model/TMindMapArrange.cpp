// Arranging the mind map: re-arranging branches, centring the content,
// re-measuring, showing task information, and the arrangements kept while an
// update bracket is open.
//
// Kept arrangements: a layout manager asked to arrange a topic while a bracket
// is open records the request (one per topic, the X and Y wishes merged). When
// the outermost bracket closes, the requests run once, parents first; a
// request is dropped when an ancestor's full arrangement reaches it anyway.
// So re-measuring every topic, or removing a branch topic by topic, arranges
// each branch once instead of once per topic. Map operations that read
// positions (hit tests, centring, nearest topic, page size) run the kept
// arrangements first.

#include "model/TMindMap.h"

#include "model/mmGlyphKind.h"
#include "model/mmLayoutManagerU.h"
#include "model/mmSpatialIndex.h"
#include "model/mtShapeU.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
bool PositionOrSizeSet(const TmmTopic* t) { return t && !t->IsPositionOrSizeEmpty(); }

// The sides a manager arranges.
bool Handles(const TmmLayoutMgr* aMgr, TmmTopicSide aSide)
{
    if (aMgr == TmmFullMapLayoutMgr::AccessInstance(0))
        return aSide == msLeft || aSide == msRight;
    if (aMgr == TmmRightMapLayoutMgr::AccessInstance(0))
        return aSide == msRight;
    if (aMgr == TmmLeftMapLayoutMgr::AccessInstance(0))
        return aSide == msLeft;
    return false;
}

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

bool TMindMap::IsArrangementSubsumed(const TPendingArrangement& aReq,
    const QHash<const TmmTopic*, qsizetype>& aIndex, const std::vector<TPendingArrangement>& aAll,
    const std::vector<bool>& aRunnable) const
{
    // An ancestor's full arrangement reaches this topic when every step down
    // the path is visible, on a side the step's manager arranges, placed and
    // managed (so its own arrangement runs with the manager it has now).
    const TmmTopic* n = aReq.Topic;
    if (aReq.Mgr != n->GetChildLayoutMgr())
        return false;
    for (const TmmTopic* p = n->GetParentTopic(); p; n = p, p = p->GetParentTopic()) {
        const auto it = aIndex.constFind(p);
        const bool pending = it != aIndex.cend();
        const TmmLayoutMgr* mgr = pending ? aAll[size_t(*it)].Mgr : p->GetChildLayoutMgr();
        if (!n->GetIsVisible() || !mgr || !Handles(mgr, n->GetSide()) || !PositionOrSizeSet(n)
            || !n->GetChildLayoutMgr())
            return false;
        if (pending) {
            const TPendingArrangement& up = aAll[size_t(*it)];
            if (up.X && up.Y && aRunnable[size_t(*it)] && up.Mgr == p->GetChildLayoutMgr())
                return true;
        }
    }
    return false;
}

void TMindMap::FlushArrangements()
{
    if (FFlushingArrangements)
        return;
    TFlushGuard guard(FFlushingArrangements);
    while (!FPendingArrangements.empty()) {
        const std::vector<TPendingArrangement> reqs = std::move(FPendingArrangements);
        const QHash<const TmmTopic*, qsizetype> index = std::move(FPendingArrangementIndex);
        FPendingArrangements.clear();
        FPendingArrangementIndex.clear();

        // A topic freed or taken out of the document since is left alone (its
        // pointer is not followed).
        const TmtGlyphList* glyphs = GetGlyphList();
        std::vector<bool> runnable(reqs.size());
        for (size_t i = 0; i < reqs.size(); ++i) {
            const TmmTopic* t = reqs[i].Topic;
            if (!glyphs->Contains(t))
                continue;
            const TmmTopic* parent = t->GetParentTopic();
            runnable[i] = PositionOrSizeSet(t) && (!parent || PositionOrSizeSet(parent));
        }
        std::vector<size_t> order;
        for (size_t i = 0; i < reqs.size(); ++i)
            if (runnable[i])
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return reqs[a].Topic->GetLevel() < reqs[b].Topic->GetLevel(); });
        for (size_t i : order) {
            const TPendingArrangement& r = reqs[i];
            if (!glyphs->Contains(r.Topic) || IsArrangementSubsumed(r, index, reqs, runnable))
                continue;
            r.Mgr->ArrangeSubtopicLayout(r.Topic->GetSide(), r.Topic, r.X, r.Y);
        }
    }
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
    const TFloatRect r = GetGlyphList()->GetRect(true);
    const float dx = (GetPageWidth() - (r.Right - r.Left)) / 2 - r.Left;
    const float dy = (GetPageHeight() - (r.Bottom - r.Top)) / 2 - r.Top;
    // Already centred up to float rounding (far below a pixel): nothing moves
    // and nothing is reported.
    constexpr float kCentredTolerance = 1e-4f;
    if (std::fabs(dx) < kCentredTolerance && std::fabs(dy) < kCentredTolerance)
        return;
    TmtUpdateScope scope(this);
    {
        TmmAutoArrangeOff off(this);
        struct TPageCheckOff {
            TmtDrawingDoc* Doc;
            ~TPageCheckOff() { Doc->SetEnableCheckNeedRecalcPageSize(true); }
        } pageCheck { this };
        SetEnableCheckNeedRecalcPageSize(false);
        for (TmtGlyph* g : GetGlyphList()->ToVector()) {
            TmmTopic* t = GlyphAsTopic(g);
            if (!t || !t->GetIsVisible())
                continue;
            t->SetLeft(t->GetLeft() + dx);
            t->SetTop(t->GetTop() + dy);
        }
    }
    TUpdateStatusTypes& pending = GetChangedTypes();
    pending.Exclude(ustNeedRecalcPageSize);
}
