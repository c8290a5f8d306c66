// TmmTopicSelectTool: the key table, keyboard navigation and the Alt moves.

#include "view/tools/mmTopicSelectTool.h"

#include "common/mtAppServicesU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "view/base/mtViewHooksU.h"
#include "view/base/mtViewKeysU.h"

namespace {

// How far Alt and an arrow key move a floating topic, inches.
constexpr float FloatingTopicStep = 0.08f;

TmmTopic* CurrentKeyTopic(TmtDrawingDoc* aDoc)
{
    return aDoc ? dynamic_cast<TmmTopic*>(aDoc->GetLastSelectedGlyph()) : nullptr;
}

// Requires a non-null aDoc. False when aGlyph is one of several selected, so callers still reduce
// the selection to it.
bool IsOnlySelected(TmtDrawingDoc* aDoc, TmtGlyph* aGlyph)
{
    TmtGlyphSelection* sel = aDoc->GetSelectedGlyphs();
    return sel->Count() == 1 && sel->First() == aGlyph;
}

// A null topic leaves the selection untouched, so callers can pass the result of a search without
// testing it.
void Select(TmtDrawingDoc* aDoc, TmmTopic* aTopic)
{
    if (aTopic)
        aDoc->SelectSingleGlyph(aTopic);
}

void ExpandWhenFolded(TmmTopic* aTopic)
{
    if (!aTopic->GetIsExpanded())
        aTopic->SetIsExpanded(true);
}

} // namespace

// Each pair of shift state and key occurs once, so row order does not matter. Tab shares its
// handlers with the arrow keys, which is why those handlers look at Key again. No row contains
// ssCtrl, so Ctrl combinations stay unhandled.
void TmmTopicSelectTool::BuildKeyTable()
{
    using T = TmmTopicSelectTool;
    FKeyHandlers = {
        { 0, VK_LEFT, &T::GoLeft },
        { ssShift, VK_TAB, &T::GoLeft },
        { 0, VK_RIGHT, &T::GoRight },
        { 0, VK_TAB, &T::GoRight },
        { 0, VK_UP, &T::GoUp },
        { 0, VK_DOWN, &T::GoDown },
        { 0, VK_HOME, &T::FirstSibling },
        { 0, VK_END, &T::LastSibling },
        { ssShift, VK_LEFT, &T::ExtendLeft },
        { ssShift, VK_RIGHT, &T::ExtendRight },
        { ssShift, VK_UP, &T::ExtendUp },
        { ssShift, VK_DOWN, &T::ExtendDown },
        { ssShift, VK_END, &T::ExtendToLastSibling },
        { ssShift, VK_HOME, &T::ExtendToFirstSibling },
        { 0, VK_SPACE, &T::InsertTopicAfter },
        { ssAlt, VK_UP, &T::HandleAltUp },
        { ssAlt, VK_DOWN, &T::HandleAltDown },
        { ssAlt, VK_LEFT, &T::HandleAltLeft },
        { ssAlt, VK_RIGHT, &T::HandleAltRight },
    };
}

std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (!MapOf(aDoc))
        return nullptr;
    TmtUpdateScope scope(aDoc);
    // Reset after the base call, so only the table or the level keys below can report the key as
    // handled.
    aHandled = false;
    // Drops the mouse-button bits; rows are compared for equality, and a held button would
    // otherwise make every row fail.
    const TShiftState keys = Shift & (ssShift | ssAlt | ssCtrl);
    // The digit itself is the level: '7' - '0' gives 7.
    if (keys == (ssShift | ssAlt) && Key >= '4' && Key <= '9') {
        aHandled = ExpandSelectedToLevel(aDoc, Key - '0');
        return nullptr;
    }
    for (const TmtKeyHandler& row : FKeyHandlers) {
        // A handler may set Key to 0, so the loop stops at the first one that succeeds. One that
        // returns false leaves aHandled false.
        if (row.Shift == keys && row.Key == Key && (this->*row.Handler)(aDoc, Key, keys)) {
            aHandled = true;
            break;
        }
    }
    return nullptr;
}

bool TmmTopicSelectTool::ExpandSelectedToLevel(TmtDrawingDoc* aDoc, int aLevel)
{
    TMindMap* map = MapOf(aDoc);
    TmmAutoArrangeOff off(map);
    // Must come before the list is fetched, as it may change which glyphs are selected.
    map->EnsureNoChildInSelectedGlyphs();
    // The caller owns the list, so unique_ptr frees it on return; the topics in it are not owned
    // here.
    const std::unique_ptr<TmmTopicList> topics = map->GetSelectedTopics();
    for (TmtGlyph* g : *topics) {
        auto* t = static_cast<TmmTopic*>(g);
        t->ExpandChild(aLevel);
        // Automatic arranging is off in this scope, so the layout of the topic's side is arranged
        // explicitly. This runs per selected topic, so two topics of the same branch arrange it
        // twice.
        if (TmmTopic* top = t->GetTopLevelAncestor(true))
            top->ArrangeSubtopicLayout(t->GetSide(), true, true, true);
    }
    return true;
}

// ------------------------------------------------------------------ navigation

bool TmmTopicSelectTool::GoLeft(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState)
{
    // Tries, in order: the parent for a right-side topic, the nearest left child, a new subtopic
    // for Tab, the nearest topic to the left. With no current topic it goes to the root but
    // returns false, so Tab is not swallowed then.
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t) {
        AppViews().GotoRootTopic();
        return false;
    }
    TmtUpdateScope scope(aDoc);
    if (t->GetSide() == msRight && t->HasParent()) {
        Select(aDoc, t->GetParentTopic());
    } else if (t->GetFirstChildOfSide(msLeft, false)) {
        // Unfolded before the search, so that the selection does not land on a child hidden in a
        // folded branch.
        ExpandWhenFolded(t);
        // The branch test asks only whether a left child exists; which child is selected is
        // decided by vertical nearness.
        Select(aDoc, GetNearestChildOfY(t, msLeft));
    } else if (Key == VK_TAB && t->HasParent()) {
        // Shift+Tab arrives here too, with the same key code, so on a left-side topic without
        // children it inserts a subtopic just as Tab does on the right.
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, true);
    } else {
        Select(aDoc, t->GetNearestTopic(dirLeft));
    }
    if (Key == VK_TAB)
        Key = 0; // swallowed: no focus move
    return true;
}

// Mirror of GoLeft: a left-side topic goes to its parent, others go to the nearest right child,
// and Tab on a topic with a parent but no right child inserts a subtopic. Repeated Tab thus walks
// outwards along a right-side branch and then extends it.
bool TmmTopicSelectTool::GoRight(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t) {
        AppViews().GotoRootTopic();
        return false;
    }
    TmtUpdateScope scope(aDoc);
    if (t->GetSide() == msLeft && t->HasParent()) {
        Select(aDoc, t->GetParentTopic());
    } else if (t->GetFirstChildOfSide(msRight, false)) {
        ExpandWhenFolded(t);
        Select(aDoc, GetNearestChildOfY(t, msRight));
    } else if (Key == VK_TAB && t->HasParent()) {
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, true);
    } else {
        Select(aDoc, t->GetNearestTopic(dirRight));
    }
    if (Key == VK_TAB)
        Key = 0;
    return true;
}

// Floating topics skip the same-level search and go straight to the nearest topic above. For
// others that is the fallback at the end of their level. May return null.
TmmTopic* TmmTopicSelectTool::NeighbourUp(TmmTopic* aTopic)
{
    if (aTopic->IsFloating())
        return aTopic->GetNearestTopic(dirUp);
    // The left side is laid out bottom to top, so "up" is the next one there.
    TmmTopic* n = aTopic->GetSide() == msLeft ? aTopic->FindNextTopicOfSameLevel(false, false)
                                              : aTopic->FindPrevTopicOfSameLevel(false, false);
    return n ? n : aTopic->GetNearestTopic(dirUp);
}

TmmTopic* TmmTopicSelectTool::NeighbourDown(TmmTopic* aTopic)
{
    if (aTopic->IsFloating())
        return aTopic->GetNearestTopic(dirDown);
    // Mirror of NeighbourUp. With left-side siblings A, B, C in list order, C is drawn on top, so
    // "down" from B is A, the previous one.
    TmmTopic* n = aTopic->GetSide() == msLeft ? aTopic->FindPrevTopicOfSameLevel(false, false)
                                              : aTopic->FindNextTopicOfSameLevel(false, false);
    return n ? n : aTopic->GetNearestTopic(dirDown);
}

bool TmmTopicSelectTool::GoUp(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t) {
        AppViews().GotoRootTopic();
        return false;
    }
    TmtUpdateScope scope(aDoc);
    TmmTopic* n = NeighbourUp(t);
    Select(aDoc, n);
    // Without a neighbour the selection stays and the key is reported as unhandled; ExtendUp, in
    // contrast, reports it as handled.
    return n != nullptr;
}

bool TmmTopicSelectTool::GoDown(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t) {
        AppViews().GotoRootTopic();
        return false;
    }
    TmtUpdateScope scope(aDoc);
    // Same contract as GoUp: a null neighbour changes nothing and gives false.
    TmmTopic* n = NeighbourDown(t);
    Select(aDoc, n);
    return n != nullptr;
}

bool TmmTopicSelectTool::FirstSibling(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    // Home counts as handled even when there is nothing to do. The root and floating topics leave
    // here, before the parent is used.
    if (!t || t->IsRoot() || t->IsFloating())
        return true;
    TmmTopic* parent = t->GetParentTopic();
    // Home means the topmost sibling on the topic's own side. The left side runs bottom to top, so
    // its topmost is the last child in list order.
    TmmTopic* n = t->GetSide() == msLeft ? parent->GetLastChildOfSideEx(msLeft, false)
                                         : parent->GetFirstChildOfSide(t->GetSide(), false);
    // Skipped only when n is already the sole selection; if n is one of several, they are reduced
    // to it.
    if (n && !IsOnlySelected(aDoc, n))
        Select(aDoc, n);
    return true;
}

bool TmmTopicSelectTool::LastSibling(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t || t->IsRoot() || t->IsFloating())
        return true;
    TmmTopic* parent = t->GetParentTopic();
    // The bottom sibling: the first in list order on the left side, the last on the right.
    TmmTopic* n = t->GetSide() == msLeft ? parent->GetFirstChildOfSide(msLeft, false)
                                         : parent->GetLastChildOfSideEx(t->GetSide(), false);
    if (n && !IsOnlySelected(aDoc, n))
        Select(aDoc, n);
    return true;
}

// ------------------------------------------------------------------ extending the selection

void TmmTopicSelectTool::ExtendTo(TmtDrawingDoc* aDoc, TmmTopic* aCurrent, TmmTopic* aNeighbour)
{
    // Makes the Shift+arrow keys both grow and shrink a selection. With A and B selected and B
    // current, a step towards A finds A selected already, so B is removed.
    if (!aNeighbour)
        return;
    if (!aNeighbour->GetIsSelected())
        aDoc->SelectOneMoreGlyph(aNeighbour);
    else if (aCurrent->GetIsSelected())
        aDoc->UnselectGlyph(aCurrent);
}

bool TmmTopicSelectTool::ExtendLeft(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t)
        return false;
    // Moving left leads outwards for the root, floating and left-side topics, and inwards to the
    // parent for right-side ones. Unlike GoLeft, this does not unfold a folded topic.
    TmmTopic* n = (t->IsRoot() || t->IsFloating() || t->GetSide() == msLeft) ? GetNearestChildOfY(t, msLeft)
                                                                             : t->GetParentTopic();
    ExtendTo(aDoc, t, n);
    return true;
}

bool TmmTopicSelectTool::ExtendRight(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t)
        return false;
    // Mirror of ExtendLeft: outwards to a child for the root, floating and right-side topics, to
    // the parent for left-side ones.
    TmmTopic* n = (t->IsRoot() || t->IsFloating() || t->GetSide() == msRight) ? GetNearestChildOfY(t, msRight)
                                                                              : t->GetParentTopic();
    ExtendTo(aDoc, t, n);
    return true;
}

bool TmmTopicSelectTool::ExtendUp(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t)
        return false;
    // Uses the same neighbour as GoUp, so extending follows the path of plain navigation. A null
    // neighbour is ignored by ExtendTo.
    ExtendTo(aDoc, t, NeighbourUp(t));
    return true;
}

bool TmmTopicSelectTool::ExtendDown(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t)
        return false;
    ExtendTo(aDoc, t, NeighbourDown(t));
    return true;
}

bool TmmTopicSelectTool::ExtendToLastSibling(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TMindMap* map = MapOf(aDoc);
    TmmTopic* t = CurrentKeyTopic(aDoc);
    // The topic is tested first; map is not null here because HandleKeyDown leaves early without
    // one. The root selected alone has no siblings to extend to.
    if (!t || (map->IsRootTopicSelected() && aDoc->GetSelectedGlyphs()->Count() == 1))
        return false;
    const TmmTopicSide side = t->GetSide();
    // Walks down the screen, which is backwards through the list on the left side. It stops at the
    // first sibling of the other side: from R1 in the list R1, R2, L1 it adds R2 and ends at L1.
    // The current topic's own selection is not touched.
    for (TmmTopic* s = side == msLeft ? t->GetPrevSibling() : t->GetNextSibling(); s && s->GetSide() == side;
         s = side == msLeft ? s->GetPrevSibling() : s->GetNextSibling())
        aDoc->SelectOneMoreGlyph(s);
    return true;
}

bool TmmTopicSelectTool::ExtendToFirstSibling(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TMindMap* map = MapOf(aDoc);
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t || (map->IsRootTopicSelected() && aDoc->GetSelectedGlyphs()->Count() == 1))
        return false;
    const TmmTopicSide side = t->GetSide();
    // The opposite walk, up the screen: forwards through the list on the left side, backwards on
    // the right, with the same stop at a change of side.
    for (TmmTopic* s = side == msLeft ? t->GetNextSibling() : t->GetPrevSibling(); s && s->GetSide() == side;
         s = side == msLeft ? s->GetNextSibling() : s->GetPrevSibling())
        aDoc->SelectOneMoreGlyph(s);
    return true;
}

bool TmmTopicSelectTool::InsertTopicAfter(TmtDrawingDoc*, uint16_t&, TShiftState)
{
    // Space runs the view's named action instead of inserting directly. Without a view, or when
    // the action reports false, the key stays unhandled.
    ImtViewServices* view = AppServices().View;
    return view && view->ExecuteAction(QStringLiteral("actInsertTopicAfter"));
}

// ------------------------------------------------------------------ Alt moves

bool TmmTopicSelectTool::HandleAltUp(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    // Key and shift state are ignored, so the result depends only on the current topic and the
    // method can be called without a real key press.
    TmmTopic* t = CurrentKeyTopic(aDoc);
    if (!t)
        return false;
    TmtUpdateScope scope(aDoc);
    if (t->IsFloating()) {
        // The command takes an absolute position, not an offset: a top of 1.00 becomes 0.92 while
        // the left edge stays.
        TmtApp::Instance().ExecuteCommand(
            std::make_unique<TmmTopicPositionCmd>(t, t->GetLeft(), t->GetTop() - FloatingTopicStep));
        if (Host())
            Host()->EnsureLastSelectedTopicVisible(true);
    } else if (t->GetSide() == msRight && t->HasParent()) {
        // The move command takes the sibling to stand after, or null for the first place. Going up
        // one place therefore means standing after the sibling two places before. Both extra
        // spacings are passed on unchanged, so re-ordering keeps them.
        TmmTopic* prev = t->GetPrevSibling();
        TmtApp::Instance().ExecuteCommand(
            std::make_unique<TmmMoveTopicCmd>(t, t->GetParentTopic(), prev ? prev->GetPrevSibling() : nullptr,
                t->GetSide(), t->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    } else if (t->GetSide() == msLeft && t->HasParent()) {
        // On the left side a later place in the list is higher on the screen, so moving up means
        // standing after the next sibling. The test of its side keeps the topic among the
        // left-side ones; the topmost one stays put.
        TmmTopic* next = t->GetNextSibling();
        if (next && next->GetSide() == msLeft)
            TmtApp::Instance().ExecuteCommand(std::make_unique<TmmMoveTopicCmd>(t, t->GetParentTopic(), next,
                t->GetSide(), t->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    }
    return true;
}

bool TmmTopicSelectTool::HandleAltDown(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    // The root is refused here, so the branches below handle topics with a parent and floating
    // ones.
    if (!t || t->IsRoot())
        return false;
    TmtUpdateScope scope(aDoc);
    if (t->IsFloating()) {
        TmtApp::Instance().ExecuteCommand(
            std::make_unique<TmmTopicPositionCmd>(t, t->GetLeft(), t->GetTop() + FloatingTopicStep));
        if (Host())
            Host()->EnsureLastSelectedTopicVisible(true);
    } else if (t->GetSide() == msRight) {
        // With right-side siblings A, B, C, moving A down places it after B, giving B, A, C. When
        // the next sibling is missing or on the left, no command is issued, but the key still
        // counts as handled.
        TmmTopic* next = t->GetNextSibling();
        if (next && next->GetSide() == msRight)
            TmtApp::Instance().ExecuteCommand(std::make_unique<TmmMoveTopicCmd>(t, t->GetParentTopic(), next,
                t->GetSide(), t->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    } else if (t->GetSide() == msLeft) {
        // Down on the left side is one place earlier in the list. For A, B, C with C current, the
        // previous sibling is B and the one before it A, so C is placed after A: the list becomes
        // A, C, B and C is drawn below B.
        TmmTopic* prev = t->GetPrevSibling();
        if (prev && prev->GetSide() == msLeft)
            TmtApp::Instance().ExecuteCommand(
                std::make_unique<TmmMoveTopicCmd>(t, t->GetParentTopic(), prev->GetPrevSibling(),
                    t->GetSide(), t->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    }
    return true;
}

bool TmmTopicSelectTool::HandleAltLeft(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    // Sideways moves exist only for floating topics. For others false is returned, so Alt+Left
    // remains unhandled.
    if (!t || !t->IsFloating())
        return false;
    TmtUpdateScope scope(aDoc);
    TmtApp::Instance().ExecuteCommand(
        std::make_unique<TmmTopicPositionCmd>(t, t->GetLeft() - FloatingTopicStep, t->GetTop()));
    // Runs after the command, so the view follows the topic to its new position.
    if (Host())
        Host()->EnsureLastSelectedTopicVisible(true);
    return true;
}

bool TmmTopicSelectTool::HandleAltRight(TmtDrawingDoc* aDoc, uint16_t&, TShiftState)
{
    TmmTopic* t = CurrentKeyTopic(aDoc);
    // Same restriction as HandleAltLeft; the step is added to the left edge and the top is kept.
    if (!t || !t->IsFloating())
        return false;
    TmtUpdateScope scope(aDoc);
    TmtApp::Instance().ExecuteCommand(
        std::make_unique<TmmTopicPositionCmd>(t, t->GetLeft() + FloatingTopicStep, t->GetTop()));
    if (Host())
        Host()->EnsureLastSelectedTopicVisible(true);
    return true;
}
