#pragma once

// TmmTopicSelectTool: the default tool of the map canvas. It selects topics and
// relationship lines with the mouse, draws the rubber band, moves the selection
// with the keyboard, moves and re-orders topics with Alt and the arrow keys,
// folds and unfolds branches, and hands over to the drag, resize, picture,
// icon, relationship-line and pan tools. Every other tool returns to a new
// select tool when its interaction ends.
//
// "The current topic" below is the last selected glyph of the map, as a topic.
//
// Holding the left button still on empty canvas for HoldToPanMs switches to
// the pan tool (through the host); any mouse move or release first cancels it.
//
// Implemented by concern:
//   mmTopicSelectTool.cpp      construction, mouse handlers, hold to pan
//   mmTopicSelectToolKeys.cpp  the key table, navigation and Alt moves

#include "model/types/mmBasicTypes.h"
#include "view/tools/mtDrawingToolU.h"

#include <memory>
#include <vector>

class QTimer;
class TmmTopic;

class TmmTopicSelectTool : public TmtDrawingTool {
public:
    TmmTopicSelectTool();
    ~TmmTopicSelectTool() override;

    static constexpr int HoldToPanMs = 600;

    std::unique_ptr<TmtDrawingTool> HandleDblClick(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender) override;
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

    // Alt moves of the current topic of aDoc (each one undoable command
    // through the controller); True when handled. The view's "move up / down"
    // operations run HandleAltUp / HandleAltDown on a temporary tool.
    bool HandleAltUp(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool HandleAltDown(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool HandleAltLeft(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool HandleAltRight(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);

    static TmmTopic* GetNearestChildOfY(TmmTopic* aTopic, TmmTopicSide aSide);

    // One row of the key table: the exact shift state, the virtual-key code and
    // the handler (key in-out, shift state; True when handled).
    using TKeyHandler = bool (TmmTopicSelectTool::*)(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    struct TmtKeyHandler {
        TShiftState Shift;
        uint16_t Key;
        TKeyHandler Handler;
    };
    const std::vector<TmtKeyHandler>& KeyHandlers() const { return FKeyHandlers; }

    // The hold-to-pan timer is armed (for tests and the view).
    bool IsHoldTimerArmed() const;
    bool AllowDetectDragTopic() const { return FAllowDetectDragTopic; }

private:
    void BuildKeyTable();
    void ArmHoldTimer();
    void DisarmHoldTimer();
    void HoldTimerFired();

    // Key handlers.
    bool GoLeft(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool GoRight(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool GoUp(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool GoDown(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool FirstSibling(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool LastSibling(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendLeft(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendRight(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendUp(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendDown(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendToLastSibling(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool ExtendToFirstSibling(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);
    bool InsertTopicAfter(TmtDrawingDoc* aDoc, uint16_t& Key, TShiftState Shift);

    // Shift+Alt with a digit 4 to 9: every selected branch expands that many levels.
    bool ExpandSelectedToLevel(TmtDrawingDoc* aDoc, int aLevel);
    // The neighbour upwards / downwards among topics of the same level
    // (visual order), else the nearest topic in that direction.
    static TmmTopic* NeighbourUp(TmmTopic* aTopic);
    static TmmTopic* NeighbourDown(TmmTopic* aTopic);
    // Adds aNeighbour to the selection unless it is selected already; then the
    // current topic leaves the selection instead.
    static void ExtendTo(TmtDrawingDoc* aDoc, TmmTopic* aCurrent, TmmTopic* aNeighbour);
    // The picture and icon hand-over after a click on the single selected
    // topic; aReplayed gets the release replayed into the new tool.
    std::unique_ptr<TmtDrawingTool> PictureOrIconTool(TmtDrawingDoc* aDoc, TmmTopic* aCurrent,
        TmmTopicArea aArea, const TFloatPoint& aPressPoint, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y);
    void UpdateHover(TMindMap* aMap, int X, int Y, float aZoom);

    std::vector<TmtKeyHandler> FKeyHandlers;
    std::unique_ptr<QTimer> FLeftBtnDownTimer;
    bool FAllowDetectDragTopic = false;
};
