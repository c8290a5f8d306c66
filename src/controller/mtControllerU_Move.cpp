// TmtAppEdits: where topics sit — dropping dragged topics onto a new parent,
// re-ordering topics among their siblings (both for the map view's move
// tool), moving the selected topic up or down, aligning selected topics,
// resetting the manual offsets and reversing the order of children.
//
// Positions of ordinary topics come from the layout managers (tree order plus
// the extra parent and sibling spacings); floating topics have free
// coordinates. A move records the sides it touched in the map's
// SidesNeedToReArrange; ReArrangeMarkedSides arranges them once at the end.

#include "controller/mtAppEditsU.h"
#include "controller/mtAppTasksU.h"

#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"

#include <vector>

namespace {

constexpr const char* kControllerMoveUnit = "src/controller/mtControllerU_Move";

bool IsLeftOrRight(TmmTopicSide aSide) { return aSide == msLeft || aSide == msRight; }

void MarkSide(TMindMap* aMap, TmmTopicSide aSide)
{
    TmmTopicSides sides = aMap->GetSidesNeedToReArrange();
    sides.Include(aSide);
    aMap->SetSidesNeedToReArrange(sides);
}

// Every visible top-level topic (the central and the floating topics)
// arranges each side recorded in the map's SidesNeedToReArrange (left, right,
// top, bottom); then the record is emptied.
void ReArrangeMarkedSides(TMindMap* aMap)
{
    const TmmTopicSides sides = aMap->GetSidesNeedToReArrange();
    TmmTopicList tops(aMap, false);
    aMap->GetTopLevelTopicList(&tops, voInFilter | voInFolding);
    for (qsizetype i = 0; i < tops.Count(); ++i)
        for (TmmTopicSide side : { msLeft, msRight, msTop, msBottom })
            if (sides.Contains(side))
                tops.Items(i)->ArrangeSubtopicLayout(side, true, true, true);
    aMap->SetSidesNeedToReArrange(TmmTopicSides());
}

// Reverses the order of children throughout a topic's subtree, so that a
// branch moved to the other side keeps its top-to-bottom order on screen.
// Reversing is its own inverse: undo reverses again. Part of the move's
// command group, so undoing the move gives the branch its old order back.
class TReverseBranchOrderCmd final : public TmmTopicCmd {
public:
    using TmmTopicCmd::TmmTopicCmd;
    bool Execute() override
    {
        const bool result = TmmTopicCmd::Execute();
        Reverse();
        return result;
    }
    bool Undo() override
    {
        const bool result = TmmTopicCmd::Undo();
        Reverse();
        return result;
    }

private:
    void Reverse()
    {
        TmmTopic* topic = GetTopic();
        TmmStructureScope scope(topic->GetDoc());
        topic->ReverseChildOrder(true);
        mmReportTopicChanged(topic);
    }
};

// The listed topics whose branch must be reversed when they move to aNewSide:
// those with children that change between the left and the right side.
std::vector<TmmTopic*> BranchesToReverse(const TmmTopicList* aTopics, TmmTopicSide aNewSide)
{
    std::vector<TmmTopic*> result;
    if (!IsLeftOrRight(aNewSide))
        return result;
    for (qsizetype i = 0; i < aTopics->Count(); ++i) {
        TmmTopic* t = aTopics->Items(i);
        if (IsLeftOrRight(t->GetSide()) && t->GetSide() != aNewSide && t->GetFirstChild())
            result.push_back(t);
    }
    return result;
}

// Where topics dropped onto aDest go: the side, and the child after which the
// first of them is put (nullptr: as the first child).
void ChooseDropSideAndAnchor(TmmTopic* aDest, TmmTopicSide& aSide, TmmTopic*& aAnchor)
{
    const bool topLevel = aDest->IsRoot() || aDest->IsFloating();
    aAnchor = nullptr;
    if (!aDest->GetFirstChild()) {
        aSide = topLevel ? msRight : aDest->GetSide();
        return;
    }
    if (!topLevel) {
        aSide = aDest->GetSide();
        aAnchor = aDest->GetLastChildOfSideEx(msRight, false);
        return;
    }
    // The emptier side of the central or a floating topic takes them.
    const int left = aDest->GetChildCount(msLeft, true);
    const int right = aDest->GetChildCount(msRight, true);
    if (left < right) {
        aSide = msLeft;
        aAnchor = left == 0 ? aDest->GetLastChild(true) : aDest->GetFirstChildOfSide(msLeft, false);
    } else {
        aSide = msRight;
        aAnchor = aDest->GetLastChildOfSideEx(msRight, false);
    }
}

// The re-parenting commands: the listed topics go under aDest one after the
// other, the first after aAnchor, each bringing the link style its new parent
// gives; the whole subtrees follow the new parent's style too.
void BuildChangeParentCommands(TMindMap* aMap, TmtCommandGroup* aGroup, const TmmTopicList* aTopics,
    TmmTopic* aDest, TmmTopic* aAnchor, TmmTopicSide aSide)
{
    const TmmChildLayout layout = aDest->GetChildLayout();
    if (layout != mclLeftMap && layout != mclRightMap && layout != mclFullMap)
        throw EAssertionFailed(
            QStringLiteral("ChangeTopicParent currently support mclLeftMap, mclRightMap, mclFullMap only"));
    MarkSide(aMap, aTopics->First()->GetSide());
    TmmTopic* prev = aAnchor;
    for (qsizetype i = 0; i < aTopics->Count(); ++i) {
        TmmTopic* t = aTopics->Items(i);
        aGroup->Add(std::make_unique<TmmChangeParentCmd>(t, aDest, prev, aSide, 0.f, 0.f));
        mmEnsureParentLinkPropertiesCompatibleWithParent(t, aGroup, aDest);
        prev = t;
    }
    for (qsizetype i = 0; i < aTopics->Count(); ++i)
        mmEnsureAllChildParentLinkPropertiesCompatibleWithParent(aTopics->Items(i), aGroup, aDest, true);
    MarkSide(aMap, aSide);
}

} // namespace

// ------------------------------------------------------------------ drag moves

void TmtAppEdits::HandleDragMoveTopic(TMindMap* aMindMap, TmmTopic* aDestTopic, unsigned)
{
    if (!aMindMap || !aDestTopic)
        return;
    auto group = std::make_unique<TmmMoveCommandGroup>(aMindMap);
    TmtUpdateScope scope(aMindMap);
    aMindMap->EnsureNoChildInSelectedGlyphs();
    TmmTopicList list(aMindMap, false);
    for (TmtGlyph* g : *aMindMap->GetSelectedGlyphs())
        if (dynamic_cast<TmmTopic*>(g))
            list.Add(g);

    TmmTopicSide side = msRight;
    TmmTopic* anchor = nullptr;
    ChooseDropSideAndAnchor(aDestTopic, side, anchor);
    if (PrepareForChangeParent_CleanAndSortTopicList(&list, side, aDestTopic)) {
        for (TmmTopic* t : BranchesToReverse(&list, side))
            group->Add(std::make_unique<TReverseBranchOrderCmd>(t));
        BuildChangeParentCommands(aMindMap, group.get(), &list, aDestTopic, anchor, side);
        aMindMap->SetDragOverGlyph(nullptr);
        // Straight to the document: the move group is one undo step and
        // arranges the marked sides again when it is undone.
        aMindMap->ExecuteCommand(std::move(group));
        if (FServices.TaskInfo)
            FServices.TaskInfo->RollUpAllTaskInfoFromSubtasks(aMindMap);
        FApp.Tasks().UpdateAllParentDependentTaskDate(aDestTopic);
        ReArrangeMarkedSides(aMindMap);
    }
    if (!list.IsEmpty())
        aMindMap->SelectGlyphs(&list);
}

bool TmtAppEdits::PrepareForChangeParent_CleanAndSortTopicList(
    TmmTopicList* aTopicList, TmmTopicSide /*aNewSide*/, TmmTopic* aTargetTopic)
{
    if (!aTopicList || !aTargetTopic)
        return false;
    // A topic cannot move under itself, under its own parent again, or under
    // one of its descendants.
    for (qsizetype i = aTopicList->Count() - 1; i >= 0; --i) {
        TmmTopic* t = aTopicList->Items(i);
        if (t == aTargetTopic || t->GetParentTopic() == aTargetTopic || t->IsAncestorOf(aTargetTopic))
            aTopicList->Delete(i);
    }
    if (aTopicList->IsEmpty())
        return false;
    aTopicList->Sort(stLevelFirstThenIdx_Asc);
    // The branches whose side changes are reversed by commands of the move
    // itself (undoable), not here.
    if (!aTargetTopic->HasParent() || aTargetTopic->GetSide() == msRight)
        aTopicList->SortLeftTopicsOrder(false);
    else if (aTargetTopic->GetSide() == msLeft)
        aTopicList->SortRightTopicsOrder(false);
    return true;
}

// ------------------------------------------------------------------ re-ordering among siblings

bool TmtAppEdits::CleanAndSortTopicListForChangePrevSibling(
    TMindMap* aMindMap, TmmTopic* aCurrentParent, TmmTopicList* aList, TmmTopicSide, bool aAscending)
{
    if (!aMindMap || !aList)
        return false;
    TMindMap::EnsureNoChildInList(aList);
    for (qsizetype i = aList->Count() - 1; i >= 0; --i)
        if (aList->Items(i)->GetParentTopic() != aCurrentParent)
            aList->Delete(i);
    aList->Sort(aAscending ? stLevelFirstThenIdx_Asc : stLevelFirstThenIdx_Desc);
    // Branches whose side changes are reversed by ChangeTopicsPrevSibling,
    // inside the undoable group.
    return !aList->IsEmpty();
}

bool TmtAppEdits::ChangeTopicsPrevSibling(TMindMap* aMindMap, TmmTopicList* aTopics,
    TmmTopic* aNewPrevSibling, TmmTopicSide aNewSide, TmtCommandGroup* aCmdGroup)
{
    if (!aMindMap || !aTopics || aTopics->IsEmpty() || !aCmdGroup)
        return false;
    TmtUpdateScope scope(aMindMap);
    MarkSide(aMindMap, aTopics->First()->GetSide());
    // Each command runs at once and joins the group when it succeeded; the
    // caller puts the group on the undo stack.
    auto runInto = [aCmdGroup](std::unique_ptr<TmtCommand> aCmd) {
        if (aCmd->Execute())
            aCmdGroup->Add(std::move(aCmd));
    };
    for (TmmTopic* t : BranchesToReverse(aTopics, aNewSide))
        runInto(std::make_unique<TReverseBranchOrderCmd>(t));
    TmmTopic* prev = aNewPrevSibling;
    for (qsizetype i = 0; i < aTopics->Count(); ++i) {
        TmmTopic* t = aTopics->Items(i);
        mtAssert(t->GetParentTopic() != nullptr, kControllerMoveUnit, __LINE__);
        runInto(std::make_unique<TmmMoveTopicCmd>(
            t, t->GetParentTopic(), prev, aNewSide, t->GetExtraParentSpacing(), 0.f));
        prev = t;
    }
    MarkSide(aMindMap, aNewSide);
    return true;
}

bool TmtAppEdits::MoveUpSelectedTopic()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    IBaseMMView* view = cntr ? cntr->ActiveViewPtr() : nullptr;
    return view && view->MoveUpSelectedTopic();
}

bool TmtAppEdits::MoveDownSelectedTopic()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    IBaseMMView* view = cntr ? cntr->ActiveViewPtr() : nullptr;
    return view && view->MoveDownSelectedTopic();
}

// ------------------------------------------------------------------ alignment

bool TmtAppEdits::CanAlignSelectedFloatingTopicsVertically() const
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* ref = map ? map->LastSelectedTopic() : nullptr;
    if (!ref)
        return false;
    for (TmtGlyph* g : *map->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t != ref && t->IsFloating())
            return true;
    return false;
}

bool TmtAppEdits::CanAlignSelectedSubtopicsVertically() const
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* ref = map ? map->LastSelectedTopic() : nullptr;
    TmmTopic* parent = ref ? ref->GetParentTopic() : nullptr;
    if (!parent)
        return false;
    for (TmtGlyph* g : *map->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetParentTopic() == parent)
            return true;
    return false;
}

bool TmtAppEdits::AlignTopicsVertically()
{
    if (CanAlignSelectedFloatingTopicsVertically())
        return AlignFloatingTopicsVertically();
    if (CanAlignSelectedSubtopicsVertically())
        return AlignSubtopicsVertically();
    return false;
}

bool TmtAppEdits::AlignSubtopicsVertically()
{
    if (!CanAlignSelectedSubtopicsVertically())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* ref = map->LastSelectedTopic();
    TmmTopic* parent = ref->GetParentTopic();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    const std::vector<TmtGlyph*> selected = map->GetSelectedGlyphs()->ToVector();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        auto* t = dynamic_cast<TmmTopic*>(*it);
        if (!t || t->GetParentTopic() != parent) {
            map->UnselectGlyph(*it); // only siblings of the reference line up
            continue;
        }
        if (t->GetExtraParentSpacing() != ref->GetExtraParentSpacing())
            group->Add(std::make_unique<TmmExtraSpacingCmd>(
                t, ref->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    }
    return FApp.ExecuteCommand(std::move(group));
}

bool TmtAppEdits::AlignFloatingTopicsVertically()
{
    if (!CanAlignSelectedFloatingTopicsVertically())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* ref = map->LastSelectedTopic();
    const float left = ref->GetLeft();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    const std::vector<TmtGlyph*> selected = map->GetSelectedGlyphs()->ToVector();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        auto* t = dynamic_cast<TmmTopic*>(*it);
        if (!t || t == ref || !t->IsFloating()) {
            map->UnselectGlyph(*it); // the reference leaves the selection too
            continue;
        }
        if (t->GetLeft() != left)
            group->Add(std::make_unique<TmmTopicPositionCmd>(t, left, t->GetTop()));
    }
    return FApp.ExecuteCommand(std::move(group));
}

// ------------------------------------------------------------------ offsets and order

bool TmtAppEdits::ResetAllTopicPositions()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    for (TmtGlyph* g : *map->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g);
            t && (t->GetExtraParentSpacing() != 0 || t->GetExtraSiblingSpacing() != 0))
            group->Add(std::make_unique<TmmExtraSpacingCmd>(t, 0.f, 0.f));
    const bool ok = FApp.ExecuteCommand(std::move(group));
    if (ok)
        map->AutoResizePageLaterWhenYouCan();
    return ok;
}

bool TmtAppEdits::ReverseChildOrder()
{
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    for (TmtGlyph* g : *map->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetFirstChild() && t->HasParent())
            group->Add(std::make_unique<TmmReverseChildOrder>(t));
    return FApp.ExecuteCommand(std::move(group));
}
