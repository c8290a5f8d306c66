#pragma once

// The relationship-line tools of the canvas.
//
// TmmAddExtraLinkTool: draws a new relationship line on the canvas. The first
// click on a topic chooses the source; the loose end then follows the mouse
// (snapping to the centre of a topic that can take the line); a click on a
// topic that can be the target asks for the caption and creates the line as
// one undoable step (a cancelled caption box creates it with an empty
// caption). A click on empty canvas or Esc cancels without creating anything.
// The line's drawing state lives in the map (the adding-line fields), from
// which the painter draws the feedback.
//
// TmmEditExtraLinkTool: active while a line is selected. A press grabs one of
// its ends or (Bezier lines) control points within a square of
// GrabSquareInches around the press; dragging a grabbed end hands over to
// TmmEditExtraLinkEndPointsTool, dragging a control point to
// TmmEditExtraLinkCtrlPointsTool. A press beside the line leaves line mode.
// Enter or a double click edits the caption.
//
// TmmEditExtraLinkEndPointsTool: the loose end follows the mouse; released
// on a topic that can take it, the end moves there (one undoable step);
// released on a topic that cannot, the end stays loose until the next click;
// released on empty canvas or Esc, nothing changes.
//
// TmmEditExtraLinkCtrlPointsTool: the map's dragging copy of the line shows
// the control point where the mouse takes it; the release applies it to the
// line (one undoable step). A point inside the end's own topic is refused,
// in the preview and at the release alike. Esc drops the copy.

#include "model/types/mmBasicTypes.h"
#include "view/tools/mtDrawingToolU.h"

class TMindMap;

class TmmAddExtraLinkTool : public TmtDrawingTool {
public:
    // Starting the tool clears the active map's hover topic and selection:
    // the first topic clicked becomes the line's source.
    explicit TmmAddExtraLinkTool(TmmExtraLinkType aLinkType);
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

class TmmExtraLink;

// The grabbed part of the selected line.
enum TmmExtraLinkPart : int {
    elpNone = 0,
    elpLine = 1,
    elpSourceEnd = 2,
    elpSourceCtrlPoint = 3,
    elpTargetEnd = 4,
    elpTargetCtrlPoint = 5,
};

class TmmEditExtraLinkTool : public TmtDrawingTool {
public:
    // The side of the square around the mouse in which a point is grabbed, inches.
    static constexpr float GrabSquareInches = 0.10416f;

    std::unique_ptr<TmtDrawingTool> HandleDblClick(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender) override;
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;

    TmmExtraLinkPart GrabbedPart() const { return FPart; }
    // The end or control point of aLink within the grab square around aPt
    // (inches), tested source end, source control point, target end, target
    // control point (control points of Bezier lines only); elpNone when none.
    static TmmExtraLinkPart PointPartAt(const TmmExtraLink* aLink, const TFloatPoint& aPt);

private:
    TmmExtraLinkPart FPart = elpNone;
};

class TmmEditExtraLinkEndPointsTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TmmEditExtraLinkCtrlPointsTool : public TmtDrawingTool {
public:
    // aSource: the source control point is dragged, else the target one.
    explicit TmmEditExtraLinkCtrlPointsTool(bool aSource)
        : FIsSourceCtrlPoint(aSource)
    {
    }
    bool IsSourceCtrlPoint() const { return FIsSourceCtrlPoint; }

    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // Where the mouse at (X, Y) puts the grabbed control point (inches);
    // EmptyFloatPoint at the press point or inside the end's own topic.
    TFloatPoint NewCtrlPoint(TMindMap* aMap, int X, int Y, float aZoom) const;

    bool FIsSourceCtrlPoint;
};
