// Topic commands: moving a topic among siblings, re-parenting it, and the
// group a drag move collects its commands in.

#include "model/commands/mmTopicCommandsU.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kTopicCommandsMoveUnit = "src/model/mmTopicCommands";

// Adds one side to the map's set of sides awaiting arrangement. The set is changed in a local
// copy, so only the write-back makes it count. Sides pile up across commands until
// TmmMoveCommandGroup::Undo empties the set. A null map, as in a plain drawing document, is
// skipped.
void NeedReArrange(TMindMap* aMap, TmmTopicSide aSide)
{
    if (!aMap)
        return;
    TmmTopicSides sides = aMap->GetSidesNeedToReArrange();
    sides.Include(aSide);
    aMap->SetSidesNeedToReArrange(sides);
}

// A floating topic has no parent, so callers may pass nullptr for the old or new parent, and
// nothing happens.
void UpdateNumbering(TmmTopic* aParent)
{
    if (aParent)
        aParent->Numbering().UpdateSelfAndChildNumberingString(true);
}
}

// ---------------------------------------------------------------- TmmMoveTopicCmd

TmmMoveTopicCmd::TmmMoveTopicCmd(TmmTopic* aTopic, TmmTopic* aNewParent, TmmTopic* aNewPrevSibling,
    TmmTopicSide aNewSide, float aNewExtraParentSpacing, float aNewExtraSiblingSpacing)
    : TmmTopicCmd(aTopic)
    , FNewParent(aNewParent)
    , FNewPrevSibling(aNewPrevSibling)
    , FNewSide(aNewSide)
    , FNewExtraParentSpacing(aNewExtraParentSpacing)
    , FNewExtraSiblingSpacing(aNewExtraSiblingSpacing)
{
}

// Records the topic's old place, takes it out, inserts it after the new previous sibling and
// arranges the map at once, unlike TmmChangeParentCmd. A new parent is required here; making a
// topic floating is the work of TmmChangeParentCmd.
bool TmmMoveTopicCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    mtAssert(topic && FNewParent, kTopicCommandsMoveUnit, __LINE__);
    TMindMap* map = GetMindMap();
    TmtDrawingDoc* doc = topic->GetDoc();
    TmtUpdateScope scope(doc);

    // Everything Undo needs must be read before Remove cuts the topic from its parent and
    // siblings. A null parent marks a floating topic; a null previous sibling means it came first.
    FOldParent = topic->GetParentTopic();
    FOldPrevSibling = topic->GetPrevSibling();
    FOldSide = topic->GetSide();
    FOldExtraParentSpacing = topic->GetExtraParentSpacing();
    FOldExtraSiblingSpacing = topic->GetExtraSiblingSpacing();
    FOldLeft = topic->GetLeft();
    FOldTop = topic->GetTop();

    topic->Remove(true, false, true);
    FNewParent->InsertSubTopicAfter(topic, FNewPrevSibling);
    topic->SetExtraParentSpacing(FNewExtraParentSpacing);
    topic->SetExtraSiblingSpacing(FNewExtraSiblingSpacing);
    topic->SetSide(FNewSide);
    doc->SelectSingleGlyph(topic, false);
    // The side left is the caller's to record (it knows whether it changed).
    NeedReArrange(map, topic->GetSide());
    if (map)
        map->ReArrangeTopLevelTopics();
    // Both parents are renumbered, because the topic's leaving shifts the numbers of the siblings
    // it left just as its arrival shifts the new ones.
    UpdateNumbering(FNewParent);
    UpdateNumbering(FOldParent);
    return true;
}

bool TmmMoveTopicCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kTopicCommandsMoveUnit, __LINE__);
    TMindMap* map = GetMindMap();
    TmtDrawingDoc* doc = topic->GetDoc();
    TmtUpdateScope scope(doc);

    // Undo records two sides: the one the topic leaves now and, further down, the one it returns
    // to. For a topic moved from left to right, that is right here and left after SetSide.
    NeedReArrange(map, topic->GetSide());
    topic->Remove(true, false, true);
    if (FOldParent) {
        FOldParent->InsertSubTopicAfter(topic, FOldPrevSibling);
    } else {
        // It was a floating topic: floating again where it stood.
        if (TmmParentLink* link = topic->GetParentLink())
            link->SetTargetGlyph(nullptr);
        // With its link target cleared, the topic no longer has a parent; level 1 and the saved
        // position make it a top-level topic before it goes back into the document.
        topic->SetLevel(1);
        topic->SetLeft(FOldLeft);
        topic->SetTop(FOldTop);
        doc->AddGlyph(topic);
    }
    topic->SetExtraParentSpacing(FOldExtraParentSpacing);
    topic->SetExtraSiblingSpacing(FOldExtraSiblingSpacing);
    topic->SetSide(FOldSide);
    UpdateNumbering(FNewParent);
    UpdateNumbering(FOldParent);
    doc->SelectSingleGlyph(topic, false);
    NeedReArrange(map, topic->GetSide());
    if (map)
        map->ReArrangeTopLevelTopics();
    return true;
}

// ---------------------------------------------------------------- TmmChangeParentCmd

TmmChangeParentCmd::TmmChangeParentCmd(TmmTopic* aTopic, TmmTopic* aNewParent, TmmTopic* aNewPrevSibling,
    TmmTopicSide aNewSide, float X, float Y)
    : TmmTopicCmd(aTopic)
    , FNewParent(aNewParent)
    , FNewPrevSibling(aNewPrevSibling)
    , FNewSide(aNewSide)
    , FX(X)
    , FY(Y)
{
}

// Shared by Execute, with the drop point, and Undo, with the saved position. Remove comes first,
// while the link still leads to the parent whose chain the topic must leave; only then is the link
// target cleared. The topic's side is left as it was.
void TmmChangeParentCmd::MakeFloating(float aLeft, float aTop)
{
    TmmTopic* topic = GetTopic();
    topic->Remove(true, false, false);
    if (TmmParentLink* link = topic->GetParentLink())
        link->SetTargetGlyph(nullptr);
    topic->SetLeft(aLeft);
    topic->SetTop(aTop);
    topic->SetLevel(1);
    topic->SetIdx(0);
    topic->GetDoc()->AddGlyph(topic);
}

// Moves the topic without arranging. The side is recorded before and after the change, so a topic
// dragged from left to right leaves both msLeft and msRight in the map's set, and the later
// arrangement closes the gap as well as making room.
bool TmmChangeParentCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kTopicCommandsMoveUnit, __LINE__);
    TMindMap* map = GetMindMap();
    TmtUpdateScope scope(topic->GetDoc());

    NeedReArrange(map, topic->GetSide());
    FOldLeft = topic->GetLeft();
    FOldTop = topic->GetTop();
    // Remembered in both cases, so that undoing a move to "no parent" brings
    // the topic back under the parent it left.
    FOldParent = topic->GetParentTopic();
    FOldPrevSibling = topic->GetPrevSibling();
    FOldSide = topic->GetSide();
    if (FNewParent) {
        // Collapsed ancestors are opened first, so the topic does not vanish into a folded branch.
        FNewParent->EnsureAllParentIsExpanded();
        topic->Remove(true, false, false);
        FNewParent->InsertSubTopicAfter(topic, FNewPrevSibling);
        topic->SetSide(FNewSide);
    } else {
        MakeFloating(FX, FY);
    }
    UpdateNumbering(FNewParent);
    UpdateNumbering(FOldParent);
    NeedReArrange(map, topic->GetSide());
    return true;
}

// The old parent decides the way back, whatever Execute did: with one, the topic returns to its
// chain; without one, it floats again at its saved position. Sides are only recorded here too; the
// group arranges afterwards.
bool TmmChangeParentCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kTopicCommandsMoveUnit, __LINE__);
    TMindMap* map = GetMindMap();
    TmtUpdateScope scope(topic->GetDoc());

    NeedReArrange(map, topic->GetSide());
    if (FOldParent) {
        FOldParent->EnsureAllParentIsExpanded();
        topic->Remove(true, false, false);
        FOldParent->InsertSubTopicAfter(topic, FOldPrevSibling);
        topic->SetSide(FOldSide);
    } else {
        MakeFloating(FOldLeft, FOldTop);
    }
    UpdateNumbering(FNewParent);
    UpdateNumbering(FOldParent);
    NeedReArrange(map, topic->GetSide());
    return true;
}

// ---------------------------------------------------------------- TmmMoveCommandGroup

TmmMoveCommandGroup::TmmMoveCommandGroup(TMindMap* aMindMap)
    : FMindMap(aMindMap)
{
    // Undo uses the map without checking it, so a null map is stopped here.
    mtAssert(aMindMap != nullptr, kTopicCommandsMoveUnit, __LINE__);
}

// The outer bracket spans the members' undos and the arrangement, so observers are told once,
// after the layout is final.
bool TmmMoveCommandGroup::Undo()
{
    TmtUpdateScope scope(FMindMap);
    TmtCommandGroup::Undo();
    // Read after the members' undos, because each of them may add sides to the set.
    const TmmTopicSides sides = FMindMap->GetSidesNeedToReArrange();
    TmmTopicList tops(FMindMap, false);
    FMindMap->GetTopLevelTopicList(&tops, voInFilter | voInFolding);
    // Three top-level topics with left and right recorded give six layout calls, however many
    // topics were dragged.
    for (qsizetype i = 0; i < tops.Count(); ++i)
        for (TmmTopicSide side : { msLeft, msRight, msTop, msBottom })
            if (sides.Contains(side))
                tops.Items(i)->ArrangeSubtopicLayout(side, true, true, true);
    // Emptied so that the next drag does not arrange sides left over from this one.
    FMindMap->SetSidesNeedToReArrange(TmmTopicSides());
    return true;
}
