#pragma once

// TmmTopicMoveDragTool: drags the selected topics with the left button. While
// the mouse moves it only records the drag in the map (offset, the glyph under
// the mouse, the insertion point among siblings), from which the painter draws
// the dragged rectangles and the drop feedback. The release decides: a drop on
// another topic re-parents the selection there (Ctrl held at the release:
// copies it there); a drop elsewhere re-orders it among its siblings or shifts
// it by changing its spacing (or position, for floating topics and the central
// topic). Every outcome is one undoable step; Esc cancels and changes nothing.
// Either way the select tool takes over again.
//
// "The dragged topic" is the glyph the left button went down on.

#include "view/tools/mtDrawingToolU.h"

class TMindMap;

class TmmTopicMoveDragTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleKeyUp(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // Re-orders or shifts the selection for a release at aReleasePt (inches)
    // after a drag of (dx, dy) inches: one undoable command group, or nothing.
    void MoveWithinMap(TMindMap* aMap, const TFloatPoint& aReleasePt, float dx, float dy);
    // Ctrl+drop on a topic: the selection is copied under aTarget.
    void CopyTo(TMindMap* aMap, TmmTopic* aTarget);
};
