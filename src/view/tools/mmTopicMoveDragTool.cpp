/*
 * Drags the selected topics and, on release, reorders, shifts, moves or copies them. During the
 * drag only the map's drag fields change: the pixel shift, the topic under the mouse, and the
 * sibling or side the topics would go to. The release reads those fields, chooses between a move
 * within the map and a drop on another topic, then clears them and returns a select tool. The
 * topic grabbed by the press, kept in the base class, must survive until then, since its parent
 * and side decide what a reordering means.
 */
#include "view/tools/mmTopicMoveDragTool.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"
#include "view/base/mtCursorsU.h"
#include "view/tools/mmTopicSelectTool.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* TopicMoveDragToolUnitName = "src/view/tools/mmTopicMoveDragTool";

QCursor DragCursor(TShiftState aShift)
{
    return (aShift & ssCtrl) ? TmtCursors::Get(crDragAdd) : QCursor(Qt::DragMoveCursor);
}

// Pixels to inches at the zoom (0 counts as 1).
float PxToInchX(int aPx, float aZoom)
{
    // Example: 192 pixels at 96 pixels per inch and zoom 2 are 1 inch.
    return float(aPx) / float(TmtHelperGeo::PixPerInchX()) / (aZoom != 0 ? aZoom : 1.0f);
}

float PxToInchY(int aPx, float aZoom)
{
    return float(aPx) / float(TmtScreenDpi::PixPerInchY()) / (aZoom != 0 ? aZoom : 1.0f);
}

// Clears the drag state the painter draws from.
void ClearDragState(TMindMap* aMap)
{
    TmtUpdateScope scope(aMap);
    aMap->SetDragOverGlyph(nullptr);
    aMap->SetMouseNearPrevSibling(nullptr);
    aMap->SetDragXShift(0);
    aMap->SetDragYShift(0);
}

// Keeps an executed command in the group; a command that did not run is dropped.
void RunInto(TmtCommandGroup& aGroup, std::unique_ptr<TmtCommand> aCmd)
{
    // Execution comes first, so the group holds only changes that took place and an undo has
    // nothing else to reverse.
    if (aCmd->Execute())
        aGroup.Add(std::move(aCmd));
}

} // namespace

std::unique_ptr<TmtDrawingTool> TmmTopicMoveDragTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key == VK_ESCAPE) {
        // The topics themselves are untouched until the release, so clearing the drag fields is
        // enough to cancel.
        if (TMindMap* map = MapOf(aDoc))
            ClearDragState(map);
        SetCursor(QCursor(Qt::ArrowCursor));
        aHandled = true;
        return std::make_unique<TmmTopicSelectTool>();
    }
    if (Key == VK_CONTROL) {
        // Pressing Ctrl sends no mouse move, so the copy cursor is set here at once; HandleKeyUp
        // restores the move cursor in the same way.
        SetCursor(TmtCursors::Get(crDragAdd));
        aHandled = true;
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicMoveDragTool::HandleKeyUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    TmtDrawingTool::HandleKeyUp(aDoc, aZoom, Sender, Key, Shift);
    if (Key == VK_CONTROL)
        SetCursor(QCursor(Qt::DragMoveCursor));
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicMoveDragTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    SetCursor(DragCursor(Shift));
    TMindMap* map = MapOf(aDoc);
    if (!map || (X == FLeftBtnDownPoint.X && Y == FLeftBtnDownPoint.Y))
        return nullptr;
    TmtUpdateScope scope(map);
    // The shift is kept in pixels, measured from the press and not from the last move.
    // HandleMouseUp converts it to inches.
    map->SetDragXShift(X - FLeftBtnDownPoint.X);
    map->SetDragYShift(Y - FLeftBtnDownPoint.Y);
    TmtGlyph* over = GetGlyphAtPt(aDoc, X, Y, aZoom);
    if (!over) {
        map->SetDragOverGlyph(nullptr);
        auto* dragged = dynamic_cast<TmmTopic*>(FLeftBtnDownGlyph);
        mtAssert(dragged != nullptr, TopicMoveDragToolUnitName, __LINE__);
        TmmTopic* prev = nullptr;
        TmmTopicSide side = dragged->GetSide();
        // Only prev and side are used here, as feedback. The release asks again with its own point
        // and acts on the result.
        dragged->Should_PrevSibling_or_Side_Change(PxToInchX(X, aZoom), PxToInchY(Y, aZoom), prev, side);
        map->SetMouseNearPrevSibling(prev);
        map->SetDragOverNewSide(side);
    } else if (auto* topic = dynamic_cast<TmmTopic*>(over)) {
        // A drop target and a place between siblings exclude each other, so setting one clears the
        // other.
        map->SetDragOverGlyph(topic);
        map->SetMouseNearPrevSibling(nullptr);
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicMoveDragTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return std::make_unique<TmmTopicSelectTool>();
    // The shift must be read before ClearDragState sets it to zero.
    const float dx = PxToInchX(map->GetDragXShift(), aZoom);
    const float dy = PxToInchY(map->GetDragYShift(), aZoom);
    const TFloatPoint release { PxToInchX(X, aZoom), PxToInchY(Y, aZoom) };
    {
        TmtUpdateScope scope(map);
        TmmAutoArrangeOff noLayout(map);
        try {
            TmmTopic* over = map->GetDragOverTopic();
            // A release on empty canvas, on a selected topic or inside a selected branch counts as
            // a shift of the selection, because such a topic cannot take the selection as its
            // children.
            if (!FLeftBtnUpGlyph
                || (over && (map->IsTopicSelected(over) || over->IsParentInSelectedGlyphs()))) {
                MoveWithinMap(map, release, dx, dy);
            } else if (over && !over->IsParentOf(map->GetSelectedGlyphs())) {
                // Never under its own descendant: a selected ancestor was ruled out above.
                if ((Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl)
                    CopyTo(map, over);
                else
                    AppEdits().HandleDragMoveTopic(map, over, unsigned(Shift));
                FLeftBtnUpTimes = 0;
            }
        } catch (...) {
            // The drag fields are cleared on failure too, or the painter would go on showing a
            // drag that has ended.
            ClearDragState(map);
            throw;
        }
        ClearDragState(map);
    }
    SetCursor(QCursor(Qt::ArrowCursor));
    return std::make_unique<TmmTopicSelectTool>();
}

void TmmTopicMoveDragTool::MoveWithinMap(TMindMap* aMap, const TFloatPoint& aReleasePt, float dx, float dy)
{
    auto* dragged = dynamic_cast<TmmTopic*>(FLeftBtnDownGlyph);
    if (!dragged)
        return;
    std::unique_ptr<TmmTopicList> list = aMap->GetSelectedTopics();
    auto group = std::make_unique<TmmMoveCommandGroup>(aMap);
    TmtUpdateScope scope(aMap);
    // The check is off while many topics change and must come back on along both ways out, which
    // is why the catch block below repeats the call before it rethrows.
    aMap->SetEnableCheckNeedRecalcPageSize(false);
    TmmTopicSides sides;
    try {
        TmmTopic* prev = nullptr;
        TmmTopicSide side = dragged->GetSide();
        // A topic without a parent has no siblings to be sorted among, so dragging one goes
        // straight to the else branch.
        if (dragged->HasParent()
            && dragged->Should_PrevSibling_or_Side_Change(aReleasePt.X, aReleasePt.Y, prev, side)) {
            TmtApp& app = TmtApp::Instance();
            // When this returns false the group stays empty and no undo step is recorded.
            if (app.Edits().CleanAndSortTopicListForChangePrevSibling(
                    aMap, dragged->GetParentTopic(), list.get(), side, side == dragged->GetSide()))
                app.Edits().ChangeTopicsPrevSibling(aMap, list.get(), prev, side, group.get());
        } else {
            for (qsizetype i = 0; i < list->Count(); ++i) {
                TmmTopic* t = list->Items(i);
                // A topic below a selected one moves along with its ancestor; shifting it as well
                // would move it twice. Topics without a parent are handled by the second loop.
                if (!t->HasParent() || t->IsParentInSelectedGlyphs())
                    continue;
                const TmmTopicSide s = t->GetSide();
                if (s != msRight && s != msLeft)
                    continue;
                // Left of the parent a drag to the left grows the distance.
                const float sx = s == msRight ? dx : -dx;
                // On the left side, dx -0.5 raises a spacing of 0.2 to 0.7. Dragging 0.5 to the
                // right would give -0.3, so the minimum spacing is used if that is larger.
                const float parentSpacing
                    = std::max(t->GetExtraParentSpacing() + sx, t->GetMinParentSpacing());
                // When the previous sibling is selected too, its own change already carries this
                // topic along, and adding dy again would double the shift.
                const float siblingSpacing = t->IsPrevSiblingInSelectedGlyphs(true)
                    ? t->GetExtraSiblingSpacing()
                    : t->GetExtraSiblingSpacing() + dy;
                RunInto(*group, std::make_unique<TmmExtraSpacingCmd>(t, parentSpacing, siblingSpacing));
                // The next sibling stays where it was.
                TmmTopic* next = t->GetNextSiblingEx(true);
                // What one gap gains the next one loses: with dy 0.3, spacings of 0.1 and 0.5
                // become 0.4 and 0.2. A selected next sibling is left out because it is meant to
                // move along.
                if (next && !aMap->IsTopicSelected(next) && next->GetSide() == s)
                    RunInto(*group,
                        std::make_unique<TmmExtraSpacingCmd>(
                            next, next->GetExtraParentSpacing(), next->GetExtraSiblingSpacing() - dy));
                sides.Include(s);
            }
            for (qsizetype i = 0; i < list->Count(); ++i) {
                TmmTopic* t = list->Items(i);
                if (t->HasParent())
                    continue;
                // These topics have a position of their own, so the shift is added to it directly.
                RunInto(
                    *group, std::make_unique<TmmTopicPositionCmd>(t, t->GetLeft() + dx, t->GetTop() + dy));
            }
        }
        // The whole drag becomes one undo step. The redo list is cleared only when there is such a
        // step, so a drag that changed nothing keeps it.
        if (!group->IsEmpty() && group->CanUndo()) {
            aMap->GetReversedCommands()->Clear();
            aMap->GetExecutedCommands()->Push(std::move(group));
        }
        // Only the spacing branch fills sides, so after a reordering nothing is laid out here.
        if (TmmTopic* top = dragged->GetTopLevelAncestor(true))
            for (TmmTopicSide s : { msLeft, msRight, msTop, msBottom })
                if (sides.Contains(s))
                    top->ArrangeSubtopicLayout(s, true, true, true);
    } catch (...) {
        aMap->SetEnableCheckNeedRecalcPageSize(true);
        throw;
    }
    aMap->SetEnableCheckNeedRecalcPageSize(true);
    aMap->AutoResizePageLaterWhenYouCan();
}

void TmmTopicMoveDragTool::CopyTo(TMindMap* aMap, TmmTopic* aTarget)
{
    TmtApp& app = TmtApp::Instance();
    // The clipboard calls below take no map argument, so the active map has to be the one the drag
    // took place in.
    mtAssert(app.ActiveMindMap() == aMap, TopicMoveDragToolUnitName, __LINE__);
    TmtUpdateScope scope(aMap);
    // The copy must come before the selection changes: it takes the dragged topics, while the
    // paste needs the target as the selected topic.
    app.Clipboard().CopySelectedTopics(true, true, false, true);
    aMap->SelectSingleGlyph(aTarget);
    app.Clipboard().PasteAsTopic();
}
