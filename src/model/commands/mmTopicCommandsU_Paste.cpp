// Topic commands: pasting a list of copied topics under a parent.

#include "common/mtAppServicesU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"

#include <optional>
#include <utility>

namespace {
constexpr const char* kTopicCommandsPasteUnit = "src/model/mmTopicCommands";

bool IsLeftOrRight(TmmTopicSide aSide) { return aSide == msLeft || aSide == msRight; }

bool IsTopLevelParent(const TmmTopic* aParent) { return aParent->IsRoot() || aParent->IsFloating(); }

// The frame colour of aTop given to every descendant, as frame and link colour.
void SpreadFrameColor(TmmTopic* aTop)
{
    const TColor32 color = aTop->GetFrameColor();
    std::vector<TmmTopic*> pending;
    for (TmmTopic* c = aTop->GetFirstChild(); c; c = c->GetNextSibling())
        pending.push_back(c);
    for (size_t i = 0; i < pending.size(); ++i) {
        TmmTopic* t = pending[i];
        t->SetFrameColor(color);
        if (TmmParentLink* link = t->GetParentLink())
            link->SetColor(color);
        for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            pending.push_back(c);
    }
}
}

// Prepares the paste without touching the parent: it notes the sides, takes the topics out of the
// document, picks the top-level ones and chains them. Execute relies on this order and this chain.
TmmPasteTopicListCmd::TmmPasteTopicListCmd(
    TmmTopic* aParent, std::unique_ptr<TmmTopicList> aTopicList, bool AutoBranchColoring)
    : TmmTopicCmd(aParent)
    , FParent(aParent)
    , FTopicList(std::move(aTopicList))
    , FAutoBranchColoring(AutoBranchColoring)
{
    mtAssert(aParent && aParent->GetDoc(), kTopicCommandsPasteUnit, __LINE__);
    // The topics pass to the document when the paste runs, so a list that owned them would free
    // them a second time.
    mtAssert(FTopicList && !FTopicList->OwnsObjects(), kTopicCommandsPasteUnit, __LINE__);
    // Asked once and kept, so a clipboard that changes between building and running the command
    // does not alter how the paste is treated.
    ImmTopicCommandServices* services = AppServices().TopicCommands;
    FContent = services ? services->PastedContent() : pcTopics;

    // The sides are remembered in the tags, for undo. The topics and their
    // parent links are parked with the document until the paste runs, so a
    // paste dropped unrun leaves no floating topic to be drawn or saved.
    TmtDrawingDoc* doc = aParent->GetDoc();
    for (qsizetype i = 0; i < FTopicList->Count(); ++i) {
        TmmTopic* t = FTopicList->Items(i);
        t->SetTag(static_cast<int>(t->GetSide()));
        if (doc->Contains(t))
            doc->ExtractGlyph(t);
        if (TmmParentLink* link = t->GetParentLink(); link && doc->Contains(link))
            doc->ExtractGlyph(link);
    }
    FTopicList->Sort(stLevelFirstThenIdx_Asc);

    FTopLevelTopics = std::make_unique<TmmTopicList>(aParent->GetDoc(), false);
    FTopicList->GetTopLevelTopicList(FTopLevelTopics.get());
    mtAssert(FTopLevelTopics->Count() > 0, kTopicCommandsPasteUnit, __LINE__);

    // For text, the order is turned round when the parent lies on the left: lines A, B, C are
    // chained as C, B, A. Execute likewise reverses the children of text topics that go left.
    const bool parentOnLeft = aParent->HasParent() && aParent->GetSide() == msLeft;
    if (FContent == pcTopics) {
        if (!aParent->HasParent() || aParent->GetSide() == msRight)
            FTopLevelTopics->SortLeftTopicsOrder(false);
        else if (aParent->GetSide() == msLeft)
            FTopLevelTopics->SortRightTopicsOrder(false);
    } else if (FContent == pcText && parentOnLeft) {
        FTopLevelTopics->ReverseOrder();
    }

    // Old sibling links are overwritten at both ends too: the first topic gets no previous sibling
    // and the last no next one, so a single topic ends up with neither.
    const qsizetype n = FTopLevelTopics->Count();
    for (qsizetype i = 0; i < n; ++i) {
        TmmTopic* t = FTopLevelTopics->Items(i);
        t->SetPrevSibling(i > 0 ? FTopLevelTopics->Items(i - 1) : nullptr);
        t->SetNextSibling(i + 1 < n ? FTopLevelTopics->Items(i + 1) : nullptr);
    }
}

TmmPasteTopicListCmd::~TmmPasteTopicListCmd() = default;

// Works in a fixed order: insert and choose sides, rebuild indexes, settle links and colours,
// number, measure, select, arrange. Each step reads what the ones before it left, so moving one
// changes the result.
bool TmmPasteTopicListCmd::Execute()
{
    TmmTopicCmd::Execute();
    mtAssert(FParent && FTopLevelTopics->Count() > 0, kTopicCommandsPasteUnit, __LINE__);
    TmtDrawingDoc* doc = FParent->GetDoc();
    TMindMap* map = dynamic_cast<TMindMap*>(doc);
    TmmStructureScope scope(doc);

    FParent->EnsureAllParentIsExpanded();
    if (!FParent->GetIsExpanded())
        FParent->SetIsExpanded(true);

    const bool topParent = IsTopLevelParent(FParent);
    // Counted before anything is inserted, since the loop itself changes both counts.
    const int L = FParent->GetChildCount(msLeft, true);
    const int R = FParent->GetChildCount(msRight, true);
    const int n = static_cast<int>(FTopLevelTopics->Count());
    // The number of topics for the right side, with the odd one going right. With L=1, R=2 and n=4
    // it is 8/2-2=2, giving 4 right and 3 left. With L=0, R=5 and n=2 it is -1, so all go left; a
    // value above n sends all right. It decides sides only under the root or a floating topic.
    const int p = (L + R + n + 1) / 2 - R;

    TmmTopic* prev = nullptr;
    // The whole branch is renumbered below, once.
    std::optional<TmmHoldChildRenumbering> hold(std::in_place);
    for (int i = 0; i < n; ++i) {
        TmmTopic* t = FTopLevelTopics->Items(i);
        const TmmTopicSide s = topParent ? (i < p ? msRight : msLeft) : FParent->GetSide();
        // Copied topics already have an order that suits their old side, so their children are
        // reversed only when they cross between left and right. This must be checked before
        // SetSide overwrites the old side.
        if (FContent == pcTopics) {
            if (IsLeftOrRight(t->GetSide()) && IsLeftOrRight(s) && t->GetSide() != s)
                t->ReverseChildOrder(true);
        } else if (s == msLeft) {
            t->ReverseChildOrder(true);
        }
        t->SetSide(s);

        // Only the first topic needs a starting point among the existing children; each later one
        // follows the topic inserted just before it, which keeps the prepared order.
        if (i == 0)
            prev = p <= 0 ? FParent->GetLastChild(true) : FParent->GetLastChildOfSideEx(msRight, false);
        FParent->InsertSubTopicAfter(t, prev);
        prev = t;
        // Under the root or a floating topic, each pasted topic gets the look of a new branch only
        // if automatic colouring is on, and otherwise keeps its own. Deeper down it always takes
        // the parent's frame colour.
        if (topParent) {
            if (FAutoBranchColoring && map && map->GetStyleMgr())
                map->GetStyleMgr()->InitPropertiesForNewTopic(
                    map, t, FParent->GetTopicTypeOfNextLevel(), false, false);
        } else {
            t->SetFrameColor(FParent->GetFrameColor());
            if (TmmParentLink* link = t->GetParentLink())
                link->SetColor(FParent->GetFrameColor());
        }
    }

    // Insertion and reversal have changed the chains, so the stored child indexes are rebuilt from
    // them, for the parent first and then for each pasted topic.
    FParent->SetChildIdxBaseOnSiblingChain();
    for (qsizetype i = 0; i < FTopicList->Count(); ++i)
        FTopicList->Items(i)->SetChildIdxBaseOnSiblingChain();
    for (qsizetype i = 0; i < FTopicList->Count(); ++i) {
        TmmTopic* t = FTopicList->Items(i);
        mmEnsureParentLinkPropertiesCompatibleWithParent(
            t, nullptr, t->GetParentTopic() ? t->GetParentTopic() : FParent);
    }
    // Runs after the top-level topics have their final frame colour, which their descendants now
    // take over.
    for (qsizetype i = 0; i < FTopLevelTopics->Count(); ++i)
        SpreadFrameColor(FTopLevelTopics->Items(i));

    for (qsizetype i = 0; i < FTopicList->Count(); ++i) {
        TmmTopic* t = FTopicList->Items(i);
        if (FContent != pcTopics)
            t->SetTransparentBgColorByFrameColor(40);
        if (TmmParentLink* link = t->GetParentLink(); link && t->IsSubTopic()) {
            // Tapered links are turned into plain curves on sub-topics only; other topics keep
            // their link type.
            const TmmParentLinkType type = link->GetmmParentLinkType();
            if (type == mslStraightTapered || type == mslCurveTapered || type == mslAngledTapered)
                link->SetmmParentLinkType(mslCurve);
        }
    }

    // The hold must end before numbering is forced on the branch, or that one renumbering would be
    // held back as well.
    hold.reset();
    FParent->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
    // Measured once text, style and numbers are settled, and before the arrangement that places
    // topics by their size.
    for (qsizetype i = 0; i < FTopicList->Count(); ++i)
        FTopicList->Items(i)->CalcMarginAndSize();

    doc->ClearSelection();
    for (qsizetype i = 0; i < FTopicList->Count(); ++i)
        doc->SelectOneMoreGlyph(FTopicList->Items(i));
    if (ImmTopicCommandServices* services = AppServices().TopicCommands)
        services->ResetToolLeftBtnUpTimes();

    mmArrangeBranchOf(FParent, FParent->GetSide());
    return true;
}

bool TmmPasteTopicListCmd::Undo()
{
    TmmTopicCmd::Undo();
    mtAssert(FParent && FTopLevelTopics->Count() > 0, kTopicCommandsPasteUnit, __LINE__);
    TmtDrawingDoc* doc = FParent->GetDoc();
    TmmStructureScope scope(doc);

    FParent->EnsureAllParentIsExpanded();
    // Only the top-level topics leave the parent's chain; their descendants
    // go with them. Every pasted topic leaves the glyph list.
    {
        const TmmHoldChildRenumbering hold; // renumbered below, once
        for (qsizetype i = 0; i < FTopLevelTopics->Count(); ++i) {
            TmmTopic* t = FTopLevelTopics->Items(i);
            t->Remove(true, true, true);
            // Without a link target the topic no longer points at the parent it was pasted under.
            if (TmmParentLink* link = t->GetParentLink())
                link->SetTargetGlyph(nullptr);
        }
    }
    FParent->Numbering().UpdateSelfAndChildNumberingString(true);
    if (FParent->CanSelect())
        doc->SelectSingleGlyph(FParent, false);
    mmArrangeBranchOf(FParent, FParent->GetSide());
    // Sides come back from the tags written at construction, after the parent's branch is
    // arranged. Descendants are included, since Execute may have changed their sides along with
    // their top-level topic's.
    for (qsizetype i = 0; i < FTopicList->Count(); ++i)
        FTopicList->Items(i)->SetSide(static_cast<TmmTopicSide>(FTopicList->Items(i)->GetTag() & 0xFF));
    return true;
}
