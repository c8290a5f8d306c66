#pragma once

// The tools that edit one part of the selected topic or place a new floating
// topic (the select tool and the controller hand over to them):
// - TmmTopicImgEditTool: the topic's picture is selected; its borders and
//   corners are dragged to resize it (the map keeps the rectangle being
//   dragged, TopicImgResizingRect, which the painter draws), Shift+arrows
//   resize it by 3 pixels, Delete removes it, a double click opens the
//   picture editor. Each change is one undoable step through the controller.
// - TmmTopicIconEditTool: one icon of the topic is selected; Left and Right
//   move the selection, a click selects the icon under the mouse.
// - TmmInsertFloatTopicTool / TmmInsertFloatText: the next button release
//   places a floating topic / floating text there; any key cancels.
// A click or a plain key beside what the tool edits leaves the mode: the
// select tool takes over with this tool's mouse state and gets the press or
// key replayed, so the click still selects what it hit.

#include "view/tools/mtDrawingToolU.h"

class TmmTopic;

class TmmTopicImgEditTool : public TmtDrawingTool {
public:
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

    TmtRectPartType ResizingType() const { return FResizingType; }

    // The picture rectangle aRect (inches) with aPart dragged by (dx, dy)
    // inches; an edge stops aMinW / aMinH inches short of the opposite edge
    // when dragged towards it. Dragged past the opposite edge by more than
    // the minimum, the rectangle turns around (Right < Left or Bottom < Top).
    static TFloatRect ResizedRect(
        TFloatRect aRect, TmtRectPartType aPart, float dx, float dy, float aMinW, float aMinH);

private:
    // Clears the picture selection and hands over to a select tool that
    // gets the press replayed.
    std::unique_ptr<TmtDrawingTool> LeavePictureMode(TMindMap* aMap, TmmTopic* aTopic, TmtDrawingDoc* aDoc,
        float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y);

    TmtRectPartType FResizingType = rpNone;
};

class TmmTopicIconEditTool : public TmtDrawingTool {
public:
    std::unique_ptr<TmtDrawingTool> HandleDblClick(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender) override;
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
};

// The common part of the two floating-topic tools; InsertAt places the item.
class TmmInsertFloatToolBase : public TmtDrawingTool {
public:
    // Clears the hovered topic and the selection of the active map.
    TmmInsertFloatToolBase();
    std::unique_ptr<TmtDrawingTool> HandleKeyDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        uint16_t& Key, TShiftState Shift, bool& aHandled) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y) override;
    std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    virtual int CursorId() const = 0;
    // Inserts at the point (inches) as one undoable step.
    virtual void InsertAt(float X, float Y) = 0;
};

class TmmInsertFloatTopicTool : public TmmInsertFloatToolBase {
protected:
    int CursorId() const override;
    void InsertAt(float X, float Y) override;
};

class TmmInsertFloatText : public TmmInsertFloatToolBase {
protected:
    int CursorId() const override;
    void InsertAt(float X, float Y) override;
};
