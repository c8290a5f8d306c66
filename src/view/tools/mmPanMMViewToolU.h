#pragma once

// TmmPanMMViewTool: drags the visible part of the map with the mouse. The
// select tool starts it for a right-button drag on empty canvas and for a left
// button held still on empty canvas; the controller can start it as a mode.
//
// While a button is held the tool scrolls the view so that the map point that
// was grabbed stays under the cursor (until a scroll range ends). A tool made
// with ReturnToSelectToolOnRelease hands back to a new select tool when the
// button is released; otherwise it stays until Esc.

#include "view/tools/mtDrawingToolU.h"

class TmmPanMMViewTool : public TmtDrawingTool {
public:
    explicit TmmPanMMViewTool(bool aReturnToSelectToolOnRelease = false);

    bool ReturnToSelectToolOnRelease() const { return FReturnToSelectToolOnRelease; }
    void SetReturnToSelectToolOnRelease(bool aValue) { FReturnToSelectToolOnRelease = aValue; }

    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // The last mouse position used for panning; -1 = not set.
    int FLastX = -1;
    int FLastY = -1;
    bool FReturnToSelectToolOnRelease = false;
};
