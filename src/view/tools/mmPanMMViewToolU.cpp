/*
 * Scrolls the view while a mouse button is held, so that the point grabbed by the press stays
 * under the cursor. The base handler runs first in each method because the press points read here
 * are its fields; a move then turns the distance from the press into a scroll step. Esc, or a
 * release when the flag is set, ends the mode by returning a new select tool, while a null result
 * keeps this tool active.
 */
#include "view/tools/mmPanMMViewToolU.h"

#include "platform/mtExceptions.h"
#include "view/base/mtCursorsU.h"
#include "view/base/mtViewKeysU.h"
#include "view/tools/mmTopicSelectTool.h"

TmmPanMMViewTool::TmmPanMMViewTool(bool aReturnToSelectToolOnRelease)
    : FReturnToSelectToolOnRelease(aReturnToSelectToolOnRelease)
{
}

std::unique_ptr<TmtDrawingTool> TmmPanMMViewTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    // Forget the anchor of the previous drag, so that the first move measures from the new press
    // point.
    FLastX = -1;
    FLastY = -1;
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmPanMMViewTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    mtAssert(Host() != nullptr, "src/view/tools/mmPanMMViewToolU", __LINE__);
    SetCursor(TmtCursors::Get(crPan));
    TPoint ref;
    if (Shift & ssLeft)
        ref = FLeftBtnDownPoint;
    else if (Shift & ssRight)
        ref = FRightBtnDownPoint;
    else
        return nullptr;
    // X and Y are page pixels: the page moves with the scroll position, so the
    // grabbed point comes back under the cursor after each step.
    const int dx = X - (FLastX == -1 ? ref.X : FLastX);
    const int dy = Y - (FLastY == -1 ? ref.Y : FLastY);
    // This stores the anchor, not the mouse position: pressed at 100 and moved to 130, dx is 30,
    // the view scrolls by -30 and FLastX stays 100.
    FLastX = X - dx;
    FLastY = Y - dy;
    Host()->Scroll(-dx, -dy);
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmPanMMViewTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    if (FReturnToSelectToolOnRelease)
        return std::make_unique<TmmTopicSelectTool>();
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmPanMMViewTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key == VK_ESCAPE) {
        aHandled = true;
        return std::make_unique<TmmTopicSelectTool>();
    }
    return nullptr;
}
