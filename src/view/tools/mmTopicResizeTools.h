#pragma once

// TmmTopicResizeTextTool: drags the right edge of the selected topic to set
// the width at which its text wraps. While the mouse moves the width being
// dragged is kept in the map (TempCustomTextWidth, drawn by the painter as a
// preview), never narrower than the longest word and never wider than the
// text on one line; the release sets it through the controller as one
// undoable step, Esc drops it. Either way the select tool takes over again.

#include "view/tools/mtDrawingToolU.h"

class TmmTopic;

class TmmTopicResizeTextTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

    // The width (inches) a drag of aDx inches gives aTopic's text.
    static float ClampedTextWidth(const TmmTopic* aTopic, float aDx);
};
