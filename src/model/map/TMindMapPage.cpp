// Page size of the mind map, reading order, task dependencies and tag
// statistics.
//
// The page follows the content: when the outermost bracket closes with
// ustNeedRecalcPageSize pending, the page grows or shrinks (never below A4)
// and the content is re-centred when it changed size or something lies
// outside it. Glyphs joining the map raise that check when the content lies
// outside the page (a branch put back where it was has not moved). The
// content box comes from the spatial index, which keeps it current from the
// glyphs that changed, so a keystroke that grows one topic does not rescan
// the whole map.

#include "model/glyphs/mmGlyphKind.h"
#include "model/map/TMindMap.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/mmSpatialIndex.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <QHash>
#include <algorithm>

namespace {
constexpr const char* kMindMapPageUnit = "src/model/MindMapU";

// Paper code 9 (A4) in inches, portrait.
void A4Inches(float& aWidth, float& aHeight)
{
    aWidth = 0;
    aHeight = 0;
    mtHelper->GetPaperSizeInInches(9, aWidth, aHeight);
}
} // namespace

// ---------------------------------------------------------------- page

void TMindMap::BeforeNotifyObservers()
{
    if (GetUpdateCount() != 0 || FHandlingPageSize)
        return;
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard { FHandlingPageSize };
    FHandlingPageSize = true;
    TUpdateStatusTypes& pending = GetChangedTypes();
    // Glyphs that joined the map (an undone delete, a redone insert) come
    // back where they were: no branch moved, yet the page may have shrunk
    // while they were out. The page is checked against the content then.
    if (!pending.Contains(ustNeedRecalcPageSize) && pending.Contains(ustGlyphInserted)
        && GetEnableCheckNeedRecalcPageSize() && IsContentOutOfPage())
        pending.Include(ustNeedRecalcPageSize);
    if (pending.Contains(ustNeedRecalcPageSize))
        HandlePageResizing();
}

void TMindMap::CalcNewPageSize(float aExtraFrameWidth, float& aNewWidth, float& aNewHeight,
    bool& GlyphOutOfPage, bool AcceptSmaller, bool VisibleGlyphOnly)
{
    FlushArrangements();
    const float e = aExtraFrameWidth;
    aNewWidth = GetPageWidth();
    aNewHeight = GetPageHeight();
    float minX = 0;
    float maxX = 0;
    float minY = 0;
    float maxY = 0;
    const TmmGlyphIndex::TBox box = Index().ContentBox(VisibleGlyphOnly);
    if (box.HasX) {
        minX = std::min(minX, box.MinLeft - e);
        maxX = std::max(maxX, box.MaxRight + e);
    }
    if (box.HasY) {
        minY = std::min(minY, box.MinTop - e);
        maxY = std::max(maxY, box.MaxBottom + e);
    }
    GlyphOutOfPage = minX < -e || minY < -e || maxX > GetPageWidth() || maxY > GetPageHeight();

    TmmAppSetting& settings = GetAppSetting();
    const float w = maxX - minX;
    if (w > GetPageWidth() || AcceptSmaller) {
        aNewWidth = w;
        if (settings.ShowSmallFloatingButtons)
            aNewWidth = aNewWidth + float(settings.SmallFloatingButtonsSize()) / float(GetDpiX()) * 2;
    }
    const float h = maxY - minY;
    if (h > GetPageHeight() || AcceptSmaller) {
        aNewHeight = h;
        if (settings.ShowSmallFloatingButtons)
            aNewHeight = aNewHeight + float(settings.SmallFloatingButtonsSize()) / float(GetDpiY()) * 2;
    }

    float a4w = 0;
    float a4h = 0;
    A4Inches(a4w, a4h);
    if (GetOrientation() == poPortrait) {
        aNewWidth = std::max(aNewWidth, a4w);
        aNewHeight = std::max(aNewHeight, a4h);
    } else {
        aNewWidth = std::max(aNewWidth, a4h);
        aNewHeight = std::max(aNewHeight, a4w);
    }
}

bool TMindMap::IsContentOutOfPage()
{
    float w = 0;
    float h = 0;
    bool outOfPage = false;
    CalcNewPageSize(5 * SelectionFrameWidth(), w, h, outOfPage, false, true);
    return outOfPage;
}

bool TMindMap::HandlePageResizing()
{
    const float e = 5 * SelectionFrameWidth();
    float w = 0;
    float h = 0;
    bool outOfPage = false;
    CalcNewPageSize(e, w, h, outOfPage, true, true);
    if (w != GetPageWidth() || h != GetPageHeight()) {
        // Re-centred also when the page shrank: the content would otherwise
        // stay where the larger page had it, partly outside the new one.
        SetNewPageSize(w, h, true);
        return true;
    }
    if (outOfPage) {
        TmtUpdateScope scope(this);
        CenterMapContent();
        return true;
    }
    return false;
}

void TMindMap::SetNewPageSize(float aNewWidth, float aNewHeight, bool bCenterConcent)
{
    if (aNewWidth == GetPageWidth() && aNewHeight == GetPageHeight())
        return;
    TmtUpdateScope scope(this);
    SetPageWidth(aNewWidth);
    SetPageHeight(aNewHeight);
    if (bCenterConcent)
        CenterMapContent();
}

// ---------------------------------------------------------------- reading order

void TMindMap::GetChildTopicsInBuzanOrder(
    const TmmTopic* aParent, TmtGlyphList* aTopicList, TmmVisibleOptions aVisibleOptions) const
{
    if (!aParent || !aTopicList)
        return;
    if (aParent == FRootTopic || aParent->IsFloating()) {
        for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (!PassesVisibleOptions(c, aVisibleOptions))
                continue;
            aTopicList->Add(c);
            GetChildTopicsInBuzanOrder(c, aTopicList, 0);
        }
        return;
    }
    if (aParent->GetLevel() != 2)
        return;
    const TmmTopicSide side = aParent->GetSide();
    if (side != msLeft && side != msRight)
        throw EAssertionFailed(QStringLiteral("TO DO: other sides are not supported yet"));
    const bool lastFirst = side == msLeft;
    // Depth first, pre-order; on the left side every topic's children from the last.
    std::vector<TmmTopic*> stack;
    auto pushChildren = [&](const TmmTopic* p) {
        const size_t mark = stack.size();
        for (TmmTopic* c = p->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
        if (!lastFirst)
            std::reverse(stack.begin() + qsizetype(mark), stack.end());
    };
    pushChildren(aParent);
    while (!stack.empty()) {
        TmmTopic* t = stack.back();
        stack.pop_back();
        if (!PassesVisibleOptions(t, aVisibleOptions))
            continue;
        aTopicList->Add(t);
        pushChildren(t);
    }
}

bool TMindMap::HasTaskDependency() const
{
    for (TmtGlyph* g : *GetGlyphList())
        if (const auto* line = dynamic_cast<const TmmExtraLink*>(g); line && line->IsTaskDependency())
            return true;
    return false;
}

// ---------------------------------------------------------------- tags

void TMindMap::UpdateTagStatistics()
{
    THashedTagList& stats = *FTagStatistics;
    // Filled unsorted (hashed look-ups, counts in Data), then sorted once.
    stats.Clear();
    stats.SetSorted(false);
    for (TmtGlyph* g : *GetGlyphList()) {
        const TmmTopic* t = GlyphAsTopic(g);
        const THashedTagList* tags = t ? t->GetTags() : nullptr;
        if (!tags)
            continue;
        for (int i = 0; i < tags->Count(); ++i) {
            const QString& tag = tags->Get(i);
            const int idx = stats.IndexOf(tag);
            if (idx < 0)
                stats.Add(tag, 1);
            else
                stats.SetData(idx, stats.Data(idx) + 1);
        }
    }
    stats.SetSorted(true);
}

float TMindMap::GetTagHeight()
{
    if (FTagHeight == 0)
        CalcTagHeight();
    return FTagHeight;
}

void TMindMap::CalcTagHeight()
{
    const int px = mtHelper->GetTextHeight(QStringLiteral("Wg"), FTagsFont->ToQFont());
    FTagHeight = float(px + 2) / float(GetDpiY());
}
