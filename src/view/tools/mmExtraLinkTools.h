#pragma once

// TmmAddExtraLinkTool: draws a new relationship line on the canvas. The first
// click on a topic chooses the source; the loose end then follows the mouse
// (snapping to the centre of a topic that can take the line); a click on a
// topic that can be the target asks for the caption and creates the line as
// one undoable step (a cancelled caption box creates it with an empty
// caption). A click on empty canvas or Esc cancels without creating anything.
// The line's drawing state lives in the map (the adding-line fields), from
// which the painter draws the feedback.

#include "model/mmBasicTypes.h"
#include "view/tools/mtDrawingToolU.h"

class TMindMap;

class TmmAddExtraLinkTool : public TmtDrawingTool {
public:
    explicit TmmAddExtraLinkTool(TmmExtraLinkType aLinkType)
        : FLinkType(aLinkType)
    {
    }
    TmmExtraLinkType LinkType() const { return FLinkType; }

    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;

    // Empties the adding state of the map (source, candidate, loose end).
    static void ResetAddingState(TMindMap* aMap);

private:
    TmmExtraLinkType FLinkType;
};
