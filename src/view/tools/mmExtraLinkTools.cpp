/*
 * Mouse and keyboard tools that add a relationship line between two topics and reshape an existing
 * one. A handler returns the tool that takes over, or null to stay. Adding takes two presses,
 * source then target, and passes to the edit tool, which notes the part pressed and starts an end
 * point or control point drag; both drags come back to it. The tools share their state through the
 * map: the adding source, the topic under the mouse, the floating end and the preview copy of a
 * line. Whoever ends an operation has to clear that state, and lasting changes go through
 * commands.
 */
#include "view/tools/mmExtraLinkTools.h"

#include "controller/mtAppFormatU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "view/base/mtCursorsU.h"
#include "view/tools/mmTopicSelectTool.h"

namespace {

constexpr const char* ExtraLinkToolsUnitName = "src/view/tools/mmExtraLinkTools";

// Runs a command of a line tool and keeps it for undo; a command that does
// not run or cannot be undone is freed. True when it ran.
bool ExecuteAndKeep(TMindMap* aMap, std::unique_ptr<TmtCommand> aCmd)
{
    if (!aCmd->Execute())
        return false;
    // The push moves the command into the executed list and leaves aCmd empty, so whatever is
    // needed from it has to be asked before.
    if (aCmd->CanUndo()) {
        if (aCmd->ClearRedoBufferAfterExecute())
            aMap->GetReversedCommands()->Clear();
        aMap->GetExecutedCommands()->Push(std::move(aCmd));
    }
    return true;
}

bool InSquare(const TFloatRect& r, const TFloatPoint& p)
{
    // The edges count as inside. A point that is not set is recognised by its X alone.
    return !IsEmptyFloat(p.X) && p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

TFloatRect SquareAround(const TFloatPoint& p, float aSide)
{
    // aSide is the full width: side 0.5 around (2, 2) spans 1.75 to 2.25 in both directions.
    return { p.X - aSide / 2, p.Y - aSide / 2, p.X + aSide / 2, p.Y + aSide / 2 };
}

// The loose end of a line being added or re-attached follows the mouse,
// snapping to the centre of a topic that can take it (aCanTake).
template <class TCanTake, class TSetCursor>
void TrackLooseEnd(
    TMindMap* aMap, TmmTopic* aUnder, const TFloatPoint& aMousePt, TCanTake aCanTake, TSetCursor aSetCursor)
{
    TmtUpdateScope scope(aMap);
    if (aUnder) {
        if (aCanTake(aUnder)) {
            aMap->SetAddingExtraLink_MouseOverTopic(aUnder);
            aSetCursor(TmtCursors::Get(crInsertRelation));
        } else {
            aSetCursor(QCursor(Qt::ForbiddenCursor));
        }
        // Until a source is chosen there is no line to draw, so just the hover topic and cursor
        // change. The hover topic is set before this test because the snap point is read back from
        // the map.
        if (aMap->GetAddingExtraLink_SourceTopic())
            aMap->SetAddingExtraLink_FloatingEndPoint(aMap->IsReadyToAddExtraLink()
                    ? aMap->GetAddingExtraLink_MouseOverTopic()->GetCenterPoint()
                    : aMousePt);
    } else {
        if (aMap->GetAddingExtraLink_SourceTopic())
            aMap->SetAddingExtraLink_FloatingEndPoint(aMousePt);
        aMap->SetAddingExtraLink_MouseOverTopic(nullptr);
        aSetCursor(TmtCursors::Get(crInsertRelation));
    }
}

} // namespace

TmmAddExtraLinkTool::TmmAddExtraLinkTool(TmmExtraLinkType aLinkType)
    : FLinkType(aLinkType)
{
    // Creating the tool already clears the hover and the selection, so it should be constructed
    // only when it is about to take over.
    AppViews().ResetMouseOverTopicAndSelectedTopics();
}

// Also used by the edit and end point tools, because re-attaching an end borrows the same three
// map fields. Leaving one of them set would carry a half-made line into the next operation.
void TmmAddExtraLinkTool::ResetAddingState(TMindMap* aMap)
{
    TmtUpdateScope scope(aMap);
    aMap->SetAddingExtraLink_SourceTopic(nullptr);
    aMap->SetAddingExtraLink_MouseOverTopic(nullptr);
    aMap->SetAddingExtraLink_FloatingEndPoint(EmptyFloatPoint);
}

std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE)
        return nullptr;
    // Escape may arrive without a map; the switch back to the select tool happens all the same.
    if (TMindMap* map = MapOf(aDoc))
        ResetAddingState(map);
    SetCursor(QCursor(Qt::ArrowCursor));
    aHandled = true;
    return std::make_unique<TmmTopicSelectTool>();
}

std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TrackLooseEnd(
        map, GetTopicAtPt(aDoc, X, Y, aZoom), ToMapPoint(X, Y, aZoom),
        [map](TmmTopic* t) { return map->CanBe_AddingExtraLink_SourceTopic(t); },
        [this](const QCursor& c) { SetCursor(c); });
    return nullptr;
}

// The same handler serves both presses, and the source stored in the map tells them apart: without
// one, the pressed topic becomes the source; with one, it is tried as the target. Empty canvas
// ends the operation at either stage.
std::unique_ptr<TmtDrawingTool> TmmAddExtraLinkTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    auto* topic = dynamic_cast<TmmTopic*>(FLeftBtnDownGlyph);
    TmmTopic* source = map->GetAddingExtraLink_SourceTopic();
    if (!topic) {
        // Empty canvas: the new line is cancelled.
        ResetAddingState(map);
        SetCursor(QCursor(Qt::ArrowCursor));
        return std::make_unique<TmmTopicSelectTool>();
    }
    if (!source) {
        TmtUpdateScope scope(map);
        // The floating end is emptied so that the new line does not start out pointing to an old
        // position; the next mouse move sets it.
        map->SetAddingExtraLink_FloatingEndPoint(EmptyFloatPoint);
        map->SetAddingExtraLink_SourceTopic(topic);
        map->SetAddingExtraLink_MouseOverTopic(nullptr);
        return nullptr;
    }
    if (!map->CanBe_AddingExtraLink_TargetTopic(topic))
        return nullptr; // the tool waits for a topic that can take the line
    // The caption box; a cancelled box still creates the line, without caption.
    QString caption;
    TmmTaskDependType depend = tdtNone;
    // Without a dialog service the question is skipped and the line is created with an empty
    // caption.
    if (IAppDialogs* dialogs = TmtApp::Instance().Services().Dialogs)
        if (!dialogs->InputExtraLinkCaption(source, topic, depend, caption))
            caption.clear();
    depend = tdtNone;
    // The source was read into a local at the top, so clearing the map's adding state does not
    // lose it. The loose end is gone before the real line is created.
    ResetAddingState(map);
    {
        TmtUpdateScope scope(map);
        const bool dependency = depend != tdtNone;
        if (ExecuteAndKeep(
                map, std::make_unique<TmmAddExtraLinkCmd>(source, topic, caption, depend, FLinkType))
            && dependency)
            AppTasks().UpdateSuccessorTaskDate(topic);
    }
    SetCursor(QCursor(Qt::ArrowCursor));
    // The edit tool works on the line selected in the map; if there is none, its next mouse move
    // passes on to the select tool.
    return std::make_unique<TmmEditExtraLinkTool>();
}

// ================================================================== edit tool

TmmExtraLinkPart TmmEditExtraLinkTool::PointPartAt(const TmmExtraLink* aLink, const TFloatPoint& aPt)
{
    // The grab square is centred on the mouse and the points of the line are tested against it.
    // Where several fall inside, the order decides: source end, source control point, target end,
    // target control point.
    const TFloatRect r = SquareAround(aPt, GrabSquareInches);
    if (InSquare(r, aLink->GetSourcePoint()))
        return elpSourceEnd;
    if (aLink->HasControlPoints() && InSquare(r, aLink->GetSourceCtrlPoint()))
        return elpSourceCtrlPoint;
    if (InSquare(r, aLink->GetTargetPoint()))
        return elpTargetEnd;
    if (aLink->HasControlPoints() && InSquare(r, aLink->GetTargetCtrlPoint()))
        return elpTargetCtrlPoint;
    return elpNone;
}

// A press has three outcomes: on a point of the selected line it prepares a drag, on the body of a
// line it selects that line, and elsewhere it leaves line editing and is replayed to the select
// tool.
std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map || (Button != tmbLeft && Button != tmbRight))
        return nullptr;
    // The line may have gone (deleted by a key) without a mouse move since:
    // then the press is the select tool's.
    TmmExtraLink* link = map->GetSelectedExtraLink();
    TmtGlyph* pressed = Button == tmbLeft ? FLeftBtnDownGlyph : FRightBtnDownGlyph;
    const TFloatPoint& pt = Button == tmbLeft ? FLeftBtnDownPointF : FRightBtnDownPointF;
    TmmExtraLinkPart part = link ? PointPartAt(link, pt) : elpNone;
    auto* pressedLink = dynamic_cast<TmmExtraLink*>(pressed);
    // The points were tested first, so a press near an end still grabs the end although it also
    // hits the line. The pressed line may be another than the selected one.
    if (part == elpNone && pressedLink && link)
        part = elpLine;
    // Dragging is done with the left button, so a right press must not overwrite the part it works
    // on.
    if (Button == tmbLeft)
        FPart = part;
    if (part != elpNone) {
        // Pressing another line moves the selection to it and stays in this tool.
        if (part == elpLine && pressedLink != link) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(pressedLink);
        }
        return nullptr;
    }
    // A press beside the line leaves line mode; the press counts for the select tool.
    TmmAddExtraLinkTool::ResetAddingState(map);
    {
        TmtUpdateScope scope(map);
        map->ClearSelectedExtraLink();
    }
    SetCursor(QCursor(Qt::ArrowCursor));
    auto sel = std::make_unique<TmmTopicSelectTool>();
    // The select tool gets the recorded mouse state before it sees the press, as if it had been
    // active all along. If it names a successor at once, the state is passed on again, because sel
    // is destroyed on return.
    sel->AssignData(this);
    if (auto next = sel->HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y)) {
        next->AssignData(sel.get());
        return next;
    }
    return sel;
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TmmExtraLink* link = map->GetSelectedExtraLink();
    if (!link)
        return std::make_unique<TmmTopicSelectTool>(); // the view hands the mouse state over
    // Without the left button nothing is dragged; the cursor merely shows whether a point could be
    // grabbed here.
    if (!(Shift & ssLeft)) {
        const bool onPoint = PointPartAt(link, ToMapPoint(X, Y, aZoom)) != elpNone;
        SetCursor(onPoint ? TmtCursors::Get(crDragLinePoint) : QCursor(Qt::ArrowCursor));
        return nullptr;
    }
    if (!CanStartDrag(X, Y))
        return nullptr;
    // FPart comes from the press, not from the present mouse position, which may already have left
    // the grab square.
    switch (FPart) {
    case elpSourceEnd:
    case elpTargetEnd: {
        // The end that stays is the adding source; the loose end follows the mouse.
        TmtUpdateScope scope(map);
        // Dragging the source end makes the target topic the fixed one, and the other way round.
        // The end point tool later works out from this topic which end is moving.
        map->SetAddingExtraLink_SourceTopic(
            FPart == elpSourceEnd ? link->GetTargetTopic() : link->GetSourceTopic());
        return std::make_unique<TmmEditExtraLinkEndPointsTool>();
    }
    case elpSourceCtrlPoint:
    case elpTargetCtrlPoint: {
        TmtUpdateScope scope(map);
        // The drag works on a copy held by the map, so the real line keeps its shape until the
        // release and Escape has nothing to restore.
        TmmExtraLinkStandalone* copy = map->GetDraggingCtrlPointExtraLink();
        // Notices are off while the copy takes over the line's values, then a single Changed
        // reports the finished state rather than each intermediate one.
        copy->SetEnableChangeNotify(false);
        copy->Assign(link);
        copy->SetEnableChangeNotify(true);
        copy->Changed(true);
        return std::make_unique<TmmEditExtraLinkCtrlPointsTool>(FPart == elpSourceCtrlPoint);
    }
    default:
        // A drag that began on the body of the line, or on no part, does nothing.
        return nullptr;
    }
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_RETURN)
        return nullptr; // Delete and the rest reach the command table
    AppFormat().EditExtraLinkCaption();
    aHandled = true;
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkTool::HandleDblClick(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender)
{
    TmtDrawingTool::HandleDblClick(aDoc, aZoom, Sender);
    // A double-click on something other than a line is ignored here.
    if (dynamic_cast<TmmExtraLink*>(FDblClickGlyph))
        AppFormat().EditExtraLinkCaption();
    return nullptr;
}

// ================================================================== end points

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkEndPointsTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    // Shares the tracking of the add tool but asks whether the topic can be a target, since the
    // topic at the fixed end is stored as the adding source, whichever end is being moved.
    TrackLooseEnd(
        map, GetTopicAtPt(aDoc, X, Y, aZoom), ToMapPoint(X, Y, aZoom),
        [map](TmmTopic* t) { return map->CanBe_AddingExtraLink_TargetTopic(t); },
        [this](const QCursor& c) { SetCursor(c); });
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkEndPointsTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TmmTopic* fixed = map->GetAddingExtraLink_SourceTopic();
    // The edit tool must have stored the fixed topic before this tool starts; without it the
    // moving end cannot be determined.
    mtAssert(fixed != nullptr, ExtraLinkToolsUnitName, __LINE__);
    TmmExtraLink* link = map->GetSelectedExtraLink();
    TmmTopic* topic = GetTopicAtPt(aDoc, X, Y, aZoom);
    // A release on empty canvas gives up the move. No command has run, so the line keeps both its
    // topics.
    if (!topic || !link) {
        TmmAddExtraLinkTool::ResetAddingState(map);
        SetCursor(QCursor(Qt::ArrowCursor));
        return std::make_unique<TmmEditExtraLinkTool>();
    }
    // The adding state is left in place here, unlike on the other ways out, because the tool goes
    // on tracking with the button up.
    if (!map->CanBe_AddingExtraLink_TargetTopic(topic))
        return nullptr; // the loose end follows the mouse until the next click
    // For a line from "Plan" to "Budget" with its source dragged, the fixed topic is "Budget", the
    // target and not the source, so this is true. If both ends are the same topic it is false, and
    // the target is moved.
    const bool movingSource = fixed == link->GetTargetTopic() && fixed != link->GetSourceTopic();
    TmmAddExtraLinkTool::ResetAddingState(map);
    {
        TmtUpdateScope scope(map);
        std::unique_ptr<TmtCommand> cmd;
        if (movingSource)
            cmd = std::make_unique<TmmChangeSourceGlyphCmd>(link, topic);
        else
            cmd = std::make_unique<TmmChangeTargetGlyphCmd>(link, topic);
        // The target is asked from the line after the command, because the topic under the mouse
        // is the new source when the source end was moved.
        if (ExecuteAndKeep(map, std::move(cmd)) && link->IsTaskDependency())
            AppTasks().UpdateSuccessorTaskDate(link->GetTargetTopic());
    }
    SetCursor(QCursor(Qt::ArrowCursor));
    return std::make_unique<TmmEditExtraLinkTool>();
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkEndPointsTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE)
        return nullptr;
    // Dropping the adding state is enough to cancel, since the line itself changes only on
    // release.
    if (TMindMap* map = MapOf(aDoc))
        TmmAddExtraLinkTool::ResetAddingState(map);
    SetCursor(QCursor(Qt::ArrowCursor));
    aHandled = true;
    return std::make_unique<TmmEditExtraLinkTool>();
}

// ================================================================== control points

TFloatPoint TmmEditExtraLinkCtrlPointsTool::NewCtrlPoint(TMindMap* aMap, int X, int Y, float aZoom) const
{
    // Works out where the dragged control point would go, for both the preview and the final
    // command. An empty point means there is nothing to apply: no selected line, the mouse on the
    // very pixel of the press, or a position inside the topic at that end.
    TmmExtraLink* link = aMap->GetSelectedExtraLink();
    TmmExtraLinkStandalone* copy = aMap->GetDraggingCtrlPointExtraLink();
    if (!link || (X == FLeftBtnDownPoint.X && Y == FLeftBtnDownPoint.Y))
        return EmptyFloatPoint;
    const TFloatPoint d = GetOffsetFromLeftBtnDown(X, Y, aZoom);
    // The offset counts from the press, so it is added to the point of the unchanged line. Added
    // to the copy it would pile up: from 3.0, offsets of 0.5 and then 0.75 must give 3.5 and 3.75,
    // not 4.25.
    TFloatPoint p = FIsSourceCtrlPoint ? link->GetSourceCtrlPoint() : link->GetTargetCtrlPoint();
    p.X += d.X;
    p.Y += d.Y;
    // Each control point is checked against the topic at its own end; lying inside the other topic
    // is allowed.
    const TmmTopic* own = FIsSourceCtrlPoint ? copy->GetSourceTopic() : copy->GetTargetTopic();
    if (own && own->IsPtInRect(p))
        return EmptyFloatPoint;
    return p;
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkCtrlPointsTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TmmExtraLinkStandalone* copy = map->GetDraggingCtrlPointExtraLink();
    // The edit tool must have filled the copy from a line before this tool starts.
    mtAssert(copy->GetSourceTopic() && copy->GetTargetTopic(), ExtraLinkToolsUnitName, __LINE__);
    const TFloatPoint p = NewCtrlPoint(map, X, Y, aZoom);
    // A refused position leaves the preview at the last one accepted.
    if (IsEmptyFloat(p.X))
        return nullptr;
    TmtUpdateScope scope(map);
    // The control point is set first because the end point is then calculated from it.
    if (FIsSourceCtrlPoint) {
        copy->SetSourceCtrlPoint(p);
        copy->CalcSourcePoint_BaseOnCtrlPoint();
    } else {
        copy->SetTargetCtrlPoint(p);
        copy->CalcTargetPoint_BaseOnCtrlPoint();
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkCtrlPointsTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return std::make_unique<TmmEditExtraLinkTool>();
    // Calculated anew from the release position rather than taken from the preview. Releasing
    // inside the own topic therefore changes nothing, even if the preview still shows an earlier
    // position.
    const TFloatPoint p = NewCtrlPoint(map, X, Y, aZoom);
    TmtUpdateScope scope(map);
    if (TmmExtraLink* link = map->GetSelectedExtraLink(); link && !IsEmptyFloat(p.X)) {
        // The command gets the real line and the new point, so the change can be kept for undo;
        // the copy served for display.
        if (FIsSourceCtrlPoint)
            ExecuteAndKeep(map, std::make_unique<TmmExtraLinkSourceEndPointsCmd>(link, p));
        else
            ExecuteAndKeep(map, std::make_unique<TmmExtraLinkTargetEndPointsCmd>(link, p));
    }
    // The preview goes also when the release applied nothing.
    map->FreeDraggingCtrlPointExtraLink();
    return std::make_unique<TmmEditExtraLinkTool>();
}

std::unique_ptr<TmtDrawingTool> TmmEditExtraLinkCtrlPointsTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE)
        return nullptr;
    SetCursor(QCursor(Qt::ArrowCursor));
    // Cancelling just discards the copy, as the real line was not touched during the drag.
    if (TMindMap* map = MapOf(aDoc)) {
        TmtUpdateScope scope(map);
        map->FreeDraggingCtrlPointExtraLink();
    }
    aHandled = true;
    return std::make_unique<TmmEditExtraLinkTool>();
}
