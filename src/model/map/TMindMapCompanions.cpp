// The mind-map document: its current filter, the opening of attachments in
// other programs, and the copy of a relationship line being dragged.

#include "model/map/TMindMap.h"

#include "model/filter/mmMapFilterU.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"

#include <functional>

namespace {

// The first topic (glyph-list order) with an attachment for which aMatch
// holds; AttachmentIdx its index there, -1 when none.
TmmTopic* FindAttachmentWhere(
    const TMindMap* aMap, int& AttachmentIdx, const std::function<bool(const TmmAttachment*)>& aMatch)
{
    // Written before the walk starts, so a caller's old index cannot survive an unsuccessful
    // search.
    AttachmentIdx = -1;
    // Asked at every close: a whole-map walk, half of it parent links.
    for (TmtGlyph* g : *aMap->GetGlyphList()) {
        // Glyphs that are not topics give null here and are skipped, and the attach list is
        // fetched only from topics that report having one.
        TmmTopic* t = GlyphAsTopic(g);
        if (!t || !t->Attachments().HasAttachList())
            continue;
        const TmmAttachList* list = t->Attachments().GetAttachList();
        for (int i = 0; i < list->Count(); ++i)
            if (aMatch(list->Items(i))) {
                // The index counts within this topic only. If its second attachment is the first
                // match in the whole map, the caller gets this topic and 1, and no later topic is
                // looked at.
                AttachmentIdx = i;
                return t;
            }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- filter

void TMindMap::SetCurrMapFilter(std::unique_ptr<TMapFilter> aFilter) { FCurrMapFilter = std::move(aFilter); }

bool TMindMap::ApplyFilter(const TMapFilterMatchRun* aPrepared)
{
    // The scope holds one update open for the whole filter run. BeforeNotifyObservers does nothing
    // while an update is open, so the page is not resized halfway through.
    TmtUpdateScope scope(this);
    return FCurrMapFilter ? FCurrMapFilter->FilterMap(this, aPrepared) : false;
}

// A filter object that is set but has no condition does not count as filtering.
bool TMindMap::IsFiltered() const { return FCurrMapFilter && FCurrMapFilter->HasCondition(); }

// ---------------------------------------------------------------- attachments

void TMindMap::SetAttachOpenHandler(std::unique_ptr<ImmAttachOpenHandler> aHandler)
{
    // The map takes ownership and the previous handler is destroyed. Passing null leaves the map
    // without a handler, and OpenAttachment then returns false.
    FAttachOpenHandler = std::move(aHandler);
}

bool TMindMap::OpenAttachment(TmmAttachment* aAttach, bool MustFindAssociatedExe)
{
    return FAttachOpenHandler && aAttach
        && FAttachOpenHandler->OpenAttachment(aAttach, MustFindAssociatedExe);
}

TmmTopic* TMindMap::FindAttachment(const ImmAttachmentProcess* aOpenProcess, int& AttachmentIdx) const
{
    // A null process is turned away here because it would otherwise equal the OpenProcess of an
    // attachment that has none, and so report a false match.
    if (!aOpenProcess) {
        AttachmentIdx = -1;
        return nullptr;
    }
    return FindAttachmentWhere(this, AttachmentIdx,
        [aOpenProcess](const TmmAttachment* a) { return a->OpenProcess() == aOpenProcess; });
}

TmmTopic* TMindMap::FindAttachment(const QString& aTempFileName, int& AttachmentIdx) const
{
    // Same guard as for a null process: an empty name would match the first attachment without a
    // temporary file name.
    if (aTempFileName.isEmpty()) {
        AttachmentIdx = -1;
        return nullptr;
    }
    return FindAttachmentWhere(this, AttachmentIdx,
        [&aTempFileName](const TmmAttachment* a) { return a->TempFileName() == aTempFileName; });
}

TmmTopic* TMindMap::FindAttachment(const TmmAttachment* aAttach, int& AttachmentIdx) const
{
    // Compares addresses only; aAttach itself is not dereferenced.
    return FindAttachmentWhere(
        this, AttachmentIdx, [aAttach](const TmmAttachment* a) { return a == aAttach; });
}

bool TMindMap::IsAnyAttachmentOpened() const
{
    // The index is required by the helper but not used here. The walk ends at the first opened
    // attachment.
    int idx = -1;
    return FindAttachmentWhere(this, idx, [](const TmmAttachment* a) { return a->IsOpened(); }) != nullptr;
}

// ---------------------------------------------------------------- dragged line copy

TmmExtraLinkStandalone* TMindMap::GetDraggingCtrlPointExtraLink()
{
    // Created on the first request and handed out again until it is freed or forgotten, so one
    // drag keeps working on the same copy.
    if (!FDraggingCtrlPointExtraLink)
        FDraggingCtrlPointExtraLink = new TmmExtraLinkStandalone(this); // the glyph list owns it
    return FDraggingCtrlPointExtraLink;
}

void TMindMap::FreeDraggingCtrlPointExtraLink()
{
    // The local pointer keeps the copy reachable while the member is cleared. Notifications are
    // switched off first and the member is nulled before Remove, so a
    // ForgetDraggingCtrlPointExtraLink call during removal finds nothing left to match.
    if (TmmExtraLinkStandalone* link = FDraggingCtrlPointExtraLink) {
        link->SetEnableChangeNotify(false);
        FDraggingCtrlPointExtraLink = nullptr;
        link->Remove(false);
    }
    // Announced even when there was no copy to remove.
    AddChangedType(ustDraggingExtraLinkChanged, true);
}

void TMindMap::ForgetDraggingCtrlPointExtraLink(const TmmExtraLinkStandalone* aLink)
{
    // Only the current copy is forgotten; a call for some other line leaves the member alone.
    // Nothing is removed or announced here.
    if (FDraggingCtrlPointExtraLink == aLink)
        FDraggingCtrlPointExtraLink = nullptr;
}
