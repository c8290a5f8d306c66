/*
 * Gives tools built on TmmReturningTool their way back: after the base handling, Escape or a mouse
 * release returns a new select tool as the successor, while other keys return null and keep the
 * current tool.
 */
#include "view/tools/mmEditingToolsU.h"

#include "view/tools/mmTopicSelectTool.h"

std::unique_ptr<TmtDrawingTool> TmmReturningTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (Key != VK_ESCAPE)
        return nullptr;
    aHandled = true;
    return std::make_unique<TmmTopicSelectTool>();
}

std::unique_ptr<TmtDrawingTool> TmmReturningTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    return std::make_unique<TmmTopicSelectTool>();
}
