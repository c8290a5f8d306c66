// Topic fields, construction, destruction, copying and property setters.

#include "model/topic/TmmTopic.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mmSlotPoolU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopicNotes.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmOleObjectU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <utility>

namespace {
// Names the unit in the mtAssert calls below, next to the line number.
constexpr const char* kTopicUnit = "src/model/TmmTopic";
}

// Adds up the bare widths with no gap between tags; an empty list gives 0.
float TTagSizeList::GetTotalWidth() const
{
    float w = 0;
    for (const TSizeF& s : *this)
        w += s.cx;
    return w;
}

// ---------------------------------------------------------------- life cycle

TmmTopic::TmmTopic(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId, TmtGlyphStatus aGlyphStatus)
    : TmtShape(aDoc, aNotifyChange, aGenObjId, aGlyphStatus)
{
    // The glyph's constructor reached only the base SetDoc.
    FMindMap = dynamic_cast<TmmMindMapBase*>(aDoc);
    // The visibility flags are written directly because SetIsVisible raises on every call.
    FIsVisible = true;
    FVisibleInFilter = true;
    FVisibleInFolding = true;
    FIsExpanded = true;
    SetZOrder(2);
    FTags = std::make_unique<THashedTagList>(false, dupIgnore);
    SetTextImgAlign(tiaTextLeft);
    SetFrameType(sftRoundedRect);
    SetChildLinkType(mslCurve);
    SetChildLayout(mclFullMap);
    FIndicatorIcons = std::make_unique<TmmIconList>(true, this);
    // The task, numbering and document parts start from their own defaults.
    FTask.FSchedulerPropsLastModified = Now();
    // Read once, so that the creation, document and notes stamps of a new topic are identical.
    const TDateTime nowUtc = TKzDateTimeUtils::NowUtc();
    FCreatedDateUtc = nowUtc;
    FDocument.FDocEditedDateUtc = nowUtc;
    FExtraNotesEditedDateUtc = nowUtc;
}

namespace {
TmmSlotPool& TopicPool()
{
    // Never destroyed: a topic freed late in the program's exit still has a
    // pool to go back to.
    static TmmSlotPool* pool = new TmmSlotPool(sizeof(TmmTopic));
    return *pool;
}
}

// One pool serves the topics of all documents, so the count is for the whole program and not for
// one map.
std::size_t MmLiveTopicCount() { return TopicPool().LiveCount(); }

// The requested size is passed on because a derived class inherits this operator and may need more
// than sizeof(TmmTopic).
void* TmmTopic::operator new(std::size_t aSize) { return TopicPool().Allocate(aSize); }

// The pool gets the size back together with the pointer, matching what Allocate was given.
void TmmTopic::operator delete(void* aPtr, std::size_t aSize) noexcept { TopicPool().Release(aPtr, aSize); }

// Undoes the topic's ties to others first, then frees its own parts. The numbering step runs even
// when the whole document goes; the unhooking from neighbours and links does not.
TmmTopic::~TmmTopic()
{
    // The numbering fields are emptied before NumberingStateChanged, so that it sees a topic
    // without numbering.
    if (FNumbering.FNumberingCounted) {
        FNumbering.FChildNumberingFormat.clear();
        FNumbering.FChildNumberingType = nsNone;
        FNumbering.FNumberingString.clear();
        FNumbering.NumberingStateChanged();
    }
    // When the whole document goes, the neighbours and links may be freed
    // already and nobody reads them again: nothing to unhook.
    if (!IsDocDestroying()) {
        // What is placed relative to this topic keeps its page position; the
        // parent lays out its children again without this one.
        DetachDependents();
        // The parent is found through the parent link, so marking its layout and leaving its chain
        // must come before the loop below makes the links let go.
        MarkParentLayout();
        MarkPlacementBoxDirty();
        // Leave the sibling chain, so no neighbour or parent keeps a pointer here.
        UnlinkFromChain(GetParentTopic());
        // Every link that names this topic lets go (parent links of the children
        // and of this topic, relationship lines, callout pointers).
        while (!FLinkEnds.empty()) {
            // The entry is taken off the list before the link is told, so the link never finds
            // itself still registered here. Reading the last entry afresh on each turn also keeps
            // the loop valid if TopicDestroyed removes further entries.
            TmmTopicLink* link = FLinkEnds.back();
            FLinkEnds.pop_back();
            link->TopicDestroyed(this);
        }
    }
    // Only the pointer is dropped; the link object is not deleted here.
    FParentLink = nullptr;
    // Freed explicitly, in this order, while the topic's other members still exist. Left to the
    // language, they would go in reverse order of declaration, after this body has ended.
    FTagSizeList.clear();
    FTags.reset();
    FDocument.FDocContent.reset();
    FIndicatorIcons.reset();
    FAttachments.FAttachList.reset();
    FExtraLinks.reset();
    FHyperlinkList.reset();
    FIcons.reset();
    FImage.reset();
    FNotesList.reset();
    FTextMarkers.reset();
    FExtraNotes.reset();
    FIndicatorIconHyperlink.reset();
    FIndicatorIconAttach.reset();
    FOleObject.reset();
}

// ---------------------------------------------------------------- copying

void TmmTopic::Assign(const TmtGlyph* Source)
{
    // Copying a topic onto itself must stop here, because the lists below are cleared before they
    // are filled from the source.
    if (!Source || Source == this)
        return;
    const auto* src = dynamic_cast<const TmmTopic*>(Source);
    // A source of another glyph type is refused before anything in this topic has changed.
    mtAssert(src != nullptr, kTopicUnit, __LINE__);
    TmtShape::Assign(Source);

    // Most values are written straight to the fields, bypassing the setters and their layout marks
    // and change reports. Optional parts are copied only when the source has them; a part that
    // only this topic has stays in place.
    FTextImgAlign = src->FTextImgAlign;
    FChildLayoutMgr = src->FChildLayoutMgr;

    // A styled parent link of our own. A new one points nowhere: the copy is
    // floating until inserted. One the topic already has keeps its target, so
    // a topic in a tree is not cut from its parent while still in its chain.
    if (src->FParentLink) {
        const bool hadLink = FParentLink != nullptr;
        if (!hadLink)
            SetParentLink(new TmmParentLink(FDoc, true, true));
        // Read before the link's own Assign, after which both ends are set again explicitly. For a
        // link created just above it is null.
        TmtGlyph* keptTarget = hadLink ? FParentLink->GetTargetGlyph() : nullptr;
        FParentLink->Assign(src->FParentLink);
        FParentLink->SetSourceGlyph(this);
        FParentLink->SetTargetGlyph(keptTarget);
    }

    if (src->FImage) {
        if (!FImage)
            FImage = std::make_unique<TmmTopicImage>();
        FImage->Assign(*src->FImage);
    }
    if (src->FIndicatorIconHyperlink) {
        if (!FIndicatorIconHyperlink)
            FIndicatorIconHyperlink = std::make_unique<TmmIcon>(igtLegacy);
        FIndicatorIconHyperlink->Assign(*src->FIndicatorIconHyperlink);
    }
    if (src->FIndicatorIconAttach) {
        if (!FIndicatorIconAttach)
            FIndicatorIconAttach = std::make_unique<TmmIcon>(igtLegacy);
        FIndicatorIconAttach->Assign(*src->FIndicatorIconAttach);
    }

    if (src->FIcons) {
        if (FIcons)
            FIcons->Clear();
        else
            FIcons = std::make_unique<TmmIconList>(true, this);
        for (int i = 0; i < src->FIcons->Count(); ++i) {
            const TmmIcon* s = src->FIcons->Items(i);
            // Each icon is a separate copy, so later edits do not reach the source. The unique_ptr
            // frees it if Assign raises; release hands it over only once it is complete.
            auto icon = std::make_unique<TmmIcon>(s->UserIconGroupType());
            icon->Assign(*s);
            FIcons->Add(icon.release());
        }
    }

    SetIconsWidth(src->FIconsWidth);
    SetIndicatorIconsWidth(src->FIndicatorIconsWidth);

    FTask.AssignTaskData(src->FTask);

    // The notes text travels only with a notes stream.
    if (src->FExtraNotes) {
        if (FExtraNotes)
            *FExtraNotes = *src->FExtraNotes;
        else
            FExtraNotes = std::make_unique<QByteArray>(*src->FExtraNotes);
        SetExtraNotesText(src->FExtraNotesText);
    }

    if (src->FTextMarkers) {
        if (FTextMarkers)
            *FTextMarkers = *src->FTextMarkers;
        else
            FTextMarkers = std::make_unique<QStringList>(*src->FTextMarkers);
    }
    FIsExpanded = src->FIsExpanded;

    // Callout notes: copies attached to this topic.
    if (src->FNotesList) {
        if (FNotesList)
            FNotesList->Clear();
        else
            FNotesList = std::make_unique<TmmTopicNotesList>(false);
        for (int i = 0; i < src->FNotesList->Count(); ++i) {
            auto* note = new TmmTopicNotes(FDoc, true, true);
            note->Assign(src->FNotesList->Items(i));
            // A note without a target link is still added to the list; there is just no pointer to
            // redirect.
            if (note->GetTargetTopicLink())
                note->GetTargetTopicLink()->SetTargetGlyph(this);
            FNotesList->Add(note);
        }
    }

    FFrameType = src->FFrameType;
    FIconAlign = src->FIconAlign;

    if (src->FHyperlinkList) {
        if (FHyperlinkList)
            FHyperlinkList->Clear();
        else
            FHyperlinkList = std::make_unique<TmmHyperlinkList>(true);
        for (int i = 0; i < src->FHyperlinkList->Count(); ++i) {
            auto link = std::make_unique<TmmHyperLink>();
            link->Assign(*src->FHyperlinkList->Items(i));
            FHyperlinkList->Add(link.release());
        }
    }
    if (TmmAttachList* from = src->FAttachments.FAttachList.get()) {
        std::unique_ptr<TmmAttachList>& list = FAttachments.FAttachList;
        if (list)
            list->Clear();
        else
            list = std::make_unique<TmmAttachList>(true);
        for (int i = 0; i < from->Count(); ++i) {
            auto a = std::make_unique<TmmAttachment>();
            a->Assign(*from->Items(i));
            list->Add(a.release());
        }
    }

    // Index, level and side are taken over as plain values: the limits in SetIdx and SetLevel are
    // not checked again, and the topics below this one are not walked.
    FIdx = src->FIdx;
    FLevel = src->FLevel;
    FSide = src->FSide;
    FChildLinkType = src->FChildLinkType;
    FChildLayout = src->FChildLayout;
    FExtraParentSpacing = src->FExtraParentSpacing;
    FExtraSiblingSpacing = src->FExtraSiblingSpacing;

    if (src->FOleObject) {
        if (!FOleObject)
            FOleObject = std::make_unique<TmmOleObject>();
        FOleObject->Assign(src->FOleObject.get());
    }

    FExtraNotesEditedDateUtc = src->FExtraNotesEditedDateUtc;
    // The copy counts as newly created, so it gets the current time, while the edit date of the
    // notes just above is kept from the source.
    FCreatedDateUtc = TKzDateTimeUtils::NowUtc();
    FCountInfoSize = src->FCountInfoSize;
    FDocument.AssignDocument(src->FDocument);

    // Needs no null test, unlike the optional parts: the constructor creates the tag list of every
    // topic.
    FTags->Assign(*src->FTags);

    // Comes last, when the copied parts are in place.
    UpdateIndicatorIcons(true);
}

// ---------------------------------------------------------------- overrides

void TmmTopic::SetDoc(TmtDrawingDoc* aDoc)
{
    TmmMindMapBase* map = dynamic_cast<TmmMindMapBase*>(aDoc);
    // Map coordinates are relative to the map's origin: moving to another map
    // keeps the page position.
    const bool convert = map != FMindMap && !FPosAnchor;
    float left = 0;
    float top = 0;
    if (convert)
        PagePosition(left, top);
    TmtShape::SetDoc(aDoc);
    FMindMap = map;
    FAbsStamp = 0;
    if (convert) {
        // Without a map the origin counts as 0, so the fields then hold the page position itself.
        // For example, a topic at 10 in a map with origin 5 is at page position 15; in a map with
        // origin 3 it is stored as 12.
        const float ox = map ? map->GetOriginX() : 0.0f;
        const float oy = map ? map->GetOriginY() : 0.0f;
        // An empty coordinate is a marker and not a position. Shifting it by the origin would turn
        // it into an ordinary number, so it is kept as it is, separately for each axis.
        FLeft = IsEmptyFloat(left) ? left : left - ox;
        FTop = IsEmptyFloat(top) ? top : top - oy;
    }
}

// Visibility follows from the filter and folding flags, so it cannot be set on its own; every call
// raises.
void TmmTopic::SetIsVisible(bool /*aValue*/)
{
    throw EAssertionFailed(QStringLiteral("Set VisibleInFilter or VisibleInFolding instead"));
}

bool TmmTopic::CanMove() const { return !IsRoot(); }

// The line to the parent takes the colour of the topic's frame, so both are changed together.
void TmmTopic::SetFrameColor(TColor32 aValue)
{
    if (aValue == GetFrameColor())
        return;
    TmtShape::SetFrameColor(aValue);
    // A floating topic can hold a parent link without a target, as Assign leaves it, so testing
    // the link alone would not be enough.
    if (IsFloating() || IsRoot())
        return;
    if (FParentLink && FParentLink->GetColor() != GetFrameColor())
        FParentLink->SetColor(GetFrameColor());
}

void TmmTopic::SetShapeText(const QString& aText)
{
    // An equal text returns before the time stamp below, so that only a real edit marks the
    // scheduler data as modified.
    if (StringsText(FText) == aText)
        return;
    TmtShape::SetShapeText(aText);
    FTask.FSchedulerPropsLastModified = Now();
}

// ---------------------------------------------------------------- identity

bool TmmTopic::IsRoot() const { return FMindMap && FMindMap->GetRootTopic() == this; }

// Outside a map IsRoot is false, so a topic without a parent counts as floating there.
bool TmmTopic::IsFloating() const { return !HasParent() && !IsRoot(); }

// Compares the text with the default captions as GetLangStr gives them at the time of the call.
// The match is exact: one added space already makes the caption an edited one.
bool TmmTopic::IsCaptionEdited() const
{
    // The text as one string: lines joined by CR LF, no trailing break.
    QString text = StringsText(FText);
    // Only one trailing break is removed; a text ending in two keeps one and so differs from a
    // caption without a break.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    static const char* const kDefaultCaptionKeys[]
        = { "s_MindMapU_CentralTopic", "s_MindMapU_MainTopic", "s_MindMapU_SubTopic",
              "s_FloatingTopicCaption", "s_FloatingText", "sResource", "sTask", "sProDefPrjName" };
    for (const char* key : kDefaultCaptionKeys)
        if (text == GetLangStr(QString::fromLatin1(key)))
            return false;
    return true;
}

QString TmmTopic::GetMindMapFilePath() const { return FMindMap ? FMindMap->GetFileName() : QString(); }

bool TmmTopic::HasIcon() const { return FIcons && FIcons->Count() > 0; }

// ---------------------------------------------------------------- setters

void TmmTopic::SetTextImgAlign(TTextImgAlign aValue)
{
    if (aValue == FTextImgAlign)
        return;
    FTextImgAlign = aValue;
    // Without an image the alignment has no effect on the size, so the value is stored without a
    // recalculation or a change report.
    if (FImage) {
        // During loading the size is left alone, as in the other setters that test IsLoading.
        if (!IsLoading())
            CalcMarginAndSize();
        Changed(true);
    }
}

void TmmTopic::SetChildLayoutMgr(TmmLayoutMgr* aValue)
{
    if (aValue == FChildLayoutMgr)
        return;
    FChildLayoutMgr = aValue;
    InvalidateLayout();
    Changed(true);
}

// Swaps the link and moves the layout marks from the old parent to the new one. The previous link
// is not deleted.
void TmmTopic::SetParentLink(TmmParentLink* aValue)
{
    if (aValue == FParentLink)
        return;
    // This and the first MarkParentLayout must run before the assignment, while GetParentTopic
    // still finds the old parent. The second mark, after Reanchor, reaches the new one.
    ForgetLastChild(GetParentTopic(), this);
    MarkParentLayout();
    FParentLink = aValue;
    Reanchor();
    MarkParentLayout();
}

void TmmTopic::SetExtraLinks(std::unique_ptr<TmmExtraLinkList> aValue)
{
    // Two unique pointers cannot hold the same object, so this is true only when both are null.
    if (aValue == FExtraLinks)
        return;
    FExtraLinks = std::move(aValue);
    Changed(true);
}

void TmmTopic::SetImage(std::unique_ptr<TmmTopicImage> aValue)
{
    if (aValue == FImage)
        return;
    FImage = std::move(aValue);
    // The selection cannot outlive the image. The flag is cleared directly, so the document gets
    // no separate selection event.
    if (!FImage)
        FIsImageSelected = false;
    if (!IsLoading())
        CalcMarginAndSize();
    Changed(true);
}

// Takes ownership and frees the previous list. Nothing is measured or reported here, in contrast
// to SetImage.
void TmmTopic::SetIcons(std::unique_ptr<TmmIconList> aValue) { FIcons = std::move(aValue); }

void TmmTopic::SetNotesList(std::unique_ptr<TmmTopicNotesList> aValue) { FNotesList = std::move(aValue); }

void TmmTopic::SetFrameType(TmmShapeFrameType aValue)
{
    if (aValue == FFrameType)
        return;
    FFrameType = aValue;
    if (!IsLoading())
        CalcMarginAndSize();
}

void TmmTopic::SetHyperlinkList(std::unique_ptr<TmmHyperlinkList> aValue)
{
    FHyperlinkList = std::move(aValue);
}

void TmmTopic::SetIdx(int aValue)
{
    // Tested before the assignment, so a refused index leaves the old one. MaxTopicIdx itself is
    // still allowed.
    if (aValue > MaxTopicIdx)
        throw Exception(
            QStringLiteral("Number of subtopics of a topic cannot greater than %1").arg(MaxTopicIdx));
    FIdx = aValue;
}

// Sets this topic's level and brings the subtree in line, each child one deeper than its parent.
// With this topic at 3, its children become 4 and their children 5.
void TmmTopic::SetLevel(int aValue)
{
    if (aValue > MaxTopicLevel)
        throw Exception(
            QStringLiteral("Number of levels of a mind map cannot greater than %1").arg(MaxTopicLevel));
    if (aValue == FLevel)
        return;
    FLevel = aValue;
    // The spacings of the subtree follow the level.
    InvalidateLayout();
    // Down the subtree without recursion (a chain of 10,000 levels is allowed),
    // in chain order: a child whose level is already right keeps its subtree.
    std::vector<std::pair<TmmTopic*, int>> stack;
    // Puts the children of a topic on the stack, each with the level it should have. They are
    // pushed in chain order and that part is then reversed, so for children A, B, C the next one
    // popped is A.
    auto pushChildren = [&stack](const TmmTopic* t) {
        // Remembers where the new entries begin, so that the reversal leaves the waiting ones
        // below untouched.
        const size_t mark = stack.size();
        for (TmmTopic* c = t->FFirstChild; c; c = c->FNextSibling)
            stack.emplace_back(c, t->FLevel + 1);
        std::reverse(stack.begin() + qsizetype(mark), stack.end());
    };
    pushChildren(this);
    while (!stack.empty()) {
        // Copied by value: a reference into the vector would dangle after pop_back, and
        // pushChildren may move its storage.
        const auto [c, want] = stack.back();
        stack.pop_back();
        if (want > MaxTopicLevel)
            throw Exception(
                QStringLiteral("Number of levels of a mind map cannot greater than %1").arg(MaxTopicLevel));
        // Stops the descent at this child, so an unchanged branch costs a single comparison.
        if (c->FLevel == want)
            continue;
        c->FLevel = want;
        pushChildren(c);
    }
}

void TmmTopic::SetSide(TmmTopicSide aValue)
{
    if (aValue == FSide)
        return;
    FSide = aValue;
    // The parent places it on the other side; its subtree stacks the other way.
    InvalidateLayout();
    // Both sides are marked because the topic leaves a gap on one and needs room on the other.
    if (TmmTopic* parent = GetParentTopic())
        parent->MarkLayout(kLayRelayRight | kLayRelayLeft | kLayRecalc);
    // During loading the subtree keeps the sides it has; only this topic's value changes.
    if (IsLoading())
        return;
    // An explicit stack again, so that a deep chain of topics cannot exhaust the call stack. The
    // order of visits does not matter here, hence no reversal as in SetLevel.
    std::vector<TmmTopic*> stack;
    for (TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        stack.push_back(c);
    while (!stack.empty()) {
        TmmTopic* c = stack.back();
        stack.pop_back();
        // A topic already on this side, or one still loading, is passed over together with
        // everything below it.
        if (c->FSide == aValue || c->IsLoading())
            continue;
        c->FSide = aValue;
        for (TmmTopic* g = c->FFirstChild; g; g = g->FNextSibling)
            stack.push_back(g);
    }
}

void TmmTopic::SetChildLinkType(TmmParentLinkType aValue)
{
    if (aValue != FChildLinkType) {
        FChildLinkType = aValue;
        Changed(true);
    }
    // Runs even when the value is unchanged, so that setting the same type again still passes it
    // on to the children.
    PropagateChildLinkType();
}

void TmmTopic::SetChildLayout(TmmChildLayout aValue)
{
    if (aValue == FChildLayout)
        return;
    // Only the map layouts have a manager.
    mtAssert(aValue == mclLeftMap || aValue == mclRightMap || aValue == mclFullMap, kTopicUnit, __LINE__);
    FChildLayout = aValue;
    SetChildLayoutMgr(mmLayoutMgrForChildLayout(aValue));
    // SetChildLayoutMgr reports a change only when the manager differs. This call also covers a
    // new layout that is served by the same manager.
    Changed(true);
}

void TmmTopic::SetExtraParentSpacing(float aValue)
{
    if (aValue == FExtraParentSpacing)
        return;
    FExtraParentSpacing = aValue;
    // The spacing affects where the parent places this topic, so the parent's layout is marked and
    // not the topic's own.
    MarkParentLayout();
    Changed(true);
}

void TmmTopic::SetExtraSiblingSpacing(float aValue)
{
    if (aValue == FExtraSiblingSpacing)
        return;
    FExtraSiblingSpacing = aValue;
    MarkParentLayout();
    Changed(true);
}

void TmmTopic::SetIsImageSelected(bool aValue)
{
    if (aValue == FIsImageSelected)
        return;
    FIsImageSelected = aValue;
    // Selecting the image alters no content or size, so the document gets this specific change
    // type in place of the general Changed. Without a document the flag is only stored.
    if (FDoc)
        FDoc->AddChangedType(ustEditTopicImgStatusChanged, true);
}

void TmmTopic::SetIndicatorIconHyperlink(std::unique_ptr<TmmIcon> aValue)
{
    FIndicatorIconHyperlink = std::move(aValue);
}

void TmmTopic::SetIndicatorIconAttach(std::unique_ptr<TmmIcon> aValue)
{
    FIndicatorIconAttach = std::move(aValue);
}

void TmmTopic::SetNestedMindMap(TmmMindMapBase* aValue)
{
    if (aValue == FNestedMindMap)
        return;
    // A plain pointer is stored; the previous map is not freed here.
    FNestedMindMap = aValue;
    if (!IsLoading())
        UpdateIndicatorIcons(true);
    Changed(true);
}

void TmmTopic::SetOleObject(std::unique_ptr<TmmOleObject> aValue) { FOleObject = std::move(aValue); }

void TmmTopic::SetTopicImgResizingRectF(const TFloatRect& aValue)
{
    if (mtHelper->IsRectEqual(aValue, FTopicImgResizingRect))
        return;
    // Only the rectangle is stored and reported. The topic's size and layout stay untouched while
    // it changes.
    FTopicImgResizingRect = aValue;
    if (FDoc)
        FDoc->AddChangedType(ustTopicImgResizingRectChanged, true);
}
