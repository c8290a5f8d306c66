#pragma once

// TmtDrawingTool: the base of the interaction tools of the map canvas. Every
// mouse and key event of the canvas goes to exactly one tool, the view's
// current tool. A tool is a small state machine: each handler interprets the
// event against the map and returns the next tool (the view installs it) or
// nullptr to stay. The base records where and on what each mouse button went
// down and up, finds what the mouse hovers over and tells the map.
//
// Units: X and Y are page pixels of the canvas (the page at the view's zoom);
// the *PointF fields are inches of the map. aZoom is the view's zoom rate
// (1.0 = 100 %).
//
// Ownership: a tool owns nothing of the map; it names glyphs that the map owns
// and forgets them only when a new tool takes its place. The view owns its
// current tool (ImtToolHost::SwitchTool).
//
// Hand-over: a tool that the view installs with AssignPreviousToolStatus takes
// the mouse state of the tool it replaces (AssignData), so "the left press" of
// a new tool is the press that started the interaction in the old one.

#include "common/MyUtilsTypes.h"
#include "kz/KzKeysU.h"
#include "model/types/mmIconU.h"

#include <QCursor>
#include <QString>
#include <cstdint>
#include <memory>

class QObject;
class TmtDrawingDoc;
class TmtDrawingTool;
class TMindMap;
class TmmTopic;
class TmtGlyph;

enum TmtMouseButton : int { tmbLeft, tmbRight, tmbMiddle };

// What a tool needs of the view that hosts it: hand-over to another tool,
// scrolling, bringing things into view and the canvas cursor. The map view
// implements it; tests may use a fake.
class ImtToolHost {
public:
    virtual ~ImtToolHost() = default;
    // Makes aNewTool the current tool (the host takes it over and frees the
    // previous one); see TmtDrawingTool.
    virtual void SwitchTool(std::unique_ptr<TmtDrawingTool> aNewTool, bool AssignPreviousToolStatus) = 0;
    // Moves the scroll position by the steps (pixels; negative: towards the origin).
    virtual void Scroll(int XStep, int YStep) = 0;
    virtual void EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick) = 0;
    virtual void EnsureTopicAndChildVisible(TmmTopic* aTopic) = 0;
    // Starts in-place editing of the selected topic's caption.
    virtual void EditSelectedTopicCaption(
        const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick)
        = 0;
    // The cursor of the canvas.
    virtual void SetCanvasCursor(const QCursor& aCursor) = 0;
    // Toggles the container's document editor (aFocusMap: the map keeps the focus).
    virtual void ToggleDocEditor(bool aFocusMap) = 0;
    // The mouse cursor's position in canvas pixels.
    virtual TPoint CanvasCursorPos() const = 0;
};

// Construction: a concrete tool sets itself up in its constructor (the
// counterpart of the original Create + Init); the base starts with detection
// on, no button down and the last mouse position at (0, 0).
class TmtDrawingTool {
public:
    TmtDrawingTool();
    virtual ~TmtDrawingTool();
    TmtDrawingTool(const TmtDrawingTool&) = delete;
    TmtDrawingTool& operator=(const TmtDrawingTool&) = delete;

    // The view that hosts the tool (set by the view when it installs the tool;
    // nullptr for a tool that is not installed, such as a temporary one).
    ImtToolHost* Host() const { return FHost; }
    void SetHost(ImtToolHost* aHost) { FHost = aHost; }

    // ---- Handlers: each returns the next tool, or nullptr to stay ----------
    virtual std::unique_ptr<TmtDrawingTool> HandleDblClick(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender);
    virtual std::unique_ptr<TmtDrawingTool> HandleKeyDown(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled);
    virtual std::unique_ptr<TmtDrawingTool> HandleKeyUp(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift);
    virtual std::unique_ptr<TmtDrawingTool> HandleMouseDown(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y);
    virtual std::unique_ptr<TmtDrawingTool> HandleMouseMove(
        TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y);
    virtual std::unique_ptr<TmtDrawingTool> HandleMouseUp(TmtDrawingDoc* aDoc, float aZoom, QObject* Sender,
        TmtMouseButton Button, TShiftState Shift, int X, int Y);

    // Copies the mouse state of aTool (nothing when nullptr): the press and
    // release counters, the eight press and release points, the pressed and
    // released glyphs of both buttons, the hovered glyph and area, the
    // detection flag, the last mouse position and the last mouse-move tick.
    // Not copied: the was-selected flags, LeftButtonWasDown, the four area
    // fields and the double-click fields.
    void AssignData(const TmtDrawingTool* aTool);
    // Forgets the left press (both counters 0, no button down, no pressed
    // glyph), here and in the document: a click elsewhere (a floating button)
    // must not count as the second click on the topic pressed before.
    void ResetLeftBtnState(TmtDrawingDoc* aDoc);

    // ---- Hit tests -------------------------------------------------------
    // The glyph at a map point (inches); an exception of the map's lookup counts as none.
    static TmtGlyph* GlyphAtMapPoint(TmtDrawingDoc* aDoc, const TFloatPoint& aPt);
    // The glyph / topic at a pixel point of the canvas.
    static TmtGlyph* GetGlyphAtPt(TmtDrawingDoc* aDoc, int X, int Y, float aZoom);
    static TmmTopic* GetTopicAtPt(TmtDrawingDoc* aDoc, int X, int Y, float aZoom);
    TmmTopic* GetLeftBtnDownTopic() const;
    TmmTopic* GetLeftBtnUpTopic() const;
    TmmTopic* GetRightBtnDownTopic() const;
    TmmTopic* GetRightBtnUpTopic() const;
    // The square of side aWidth inches centred on the press point.
    TFloatRect GetLeftBtnDownRectF(float aWidth) const;
    TFloatRect GetRightBtnDownRectF(float aWidth) const;
    // The offset (inches) from the left press to the pixel point.
    TFloatPoint GetOffsetFromLeftBtnDown(int X, int Y, float aZoom) const;
    // More than the drag tolerance away from the left press on either axis.
    bool CanStartDrag(int X, int Y) const;

    // ---- Published state ---------------------------------------------------
    bool DetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove() const
    {
        return FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove;
    }
    void SetDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove(bool aValue)
    {
        FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove = aValue;
    }
    TmtGlyph* MouseOverGlyph() const { return FMouseOverGlyph; }
    void SetMouseOverGlyph(TmtGlyph* aValue) { FMouseOverGlyph = aValue; }
    TmmTopicArea MouseOverTopicArea() const { return FMouseOverTopicArea; }
    void SetMouseOverTopicArea(TmmTopicArea aValue) { FMouseOverTopicArea = aValue; }
    // MouseOverGlyph when it is a topic.
    TmmTopic* MouseOverTopic() const;

    int LeftBtnDownTimes() const { return FLeftBtnDownTimes; }
    int LeftBtnUpTimes() const { return FLeftBtnUpTimes; }
    void SetLeftBtnUpTimes(int aValue) { FLeftBtnUpTimes = aValue; }
    TmtGlyph* LeftBtnDownGlyph() const { return FLeftBtnDownGlyph; }
    TmtGlyph* LeftBtnUpGlyph() const { return FLeftBtnUpGlyph; }
    TmtGlyph* RightBtnDownGlyph() const { return FRightBtnDownGlyph; }
    TmtGlyph* RightBtnUpGlyph() const { return FRightBtnUpGlyph; }
    bool LeftButtonWasDown() const { return FLeftButtonWasDown; }
    bool GlyphWasSelectedWhenLeftBtnDown() const { return FGlyphWasSelectedWhenLeftBtnDown; }
    bool GlyphWasSelectedWhenRightBtnDown() const { return FGlyphWasSelectedWhenRightBtnDown; }
    const TPoint& LeftBtnDownPoint() const { return FLeftBtnDownPoint; }
    const TPoint& RightBtnDownPoint() const { return FRightBtnDownPoint; }
    const TFloatPoint& LeftBtnDownPointF() const { return FLeftBtnDownPointF; }
    const TFloatPoint& LeftBtnUpPointF() const { return FLeftBtnUpPointF; }
    const TFloatPoint& RightBtnDownPointF() const { return FRightBtnDownPointF; }
    const TFloatPoint& RightBtnUpPointF() const { return FRightBtnUpPointF; }
    TmmTopicArea LeftBtnUpArea() const { return FLeftBtnUpArea; }
    TmmTopicArea RightBtnUpArea() const { return FRightBtnUpArea; }
    TmmTopicArea RightBtnDownArea() const { return FRightBtnDownArea; }
    TmmTopicArea DblClickArea() const { return FDblClickArea; }
    TmtGlyph* DblClickGlyph() const { return FDblClickGlyph; }
    // Milliseconds of a monotonic clock at the last mouse move; the view's
    // idle timer measures how long the mouse has rested from it.
    uint32_t LastMouseMoveTickCnt() const { return FLastMouseMoveTickCnt; }
    void SetLastMouseMoveTickCnt(uint32_t aValue) { FLastMouseMoveTickCnt = aValue; }

    // The clock behind LastMouseMoveTickCnt (milliseconds, wrapping at 2^32).
    static uint32_t TickCount();

protected:
    // Finds the glyph and topic part under the point and tells the map, inside
    // one update of the map so that observers hear of it once.
    void DetectMouseOverTopicAndArea(TmtDrawingDoc* aDoc, int X, int Y, float aZoom);
    // The document as a mind map (nullptr for a plain drawing document).
    static TMindMap* MapOf(TmtDrawingDoc* aDoc);
    // The point in inches of a pixel point of the canvas.
    static TFloatPoint ToMapPoint(int X, int Y, float aZoom);
    // Sets the canvas cursor through the host (nothing without one).
    void SetCursor(const QCursor& aCursor);

    bool FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove = true;
    TPoint FLastMousePos;
    TmmTopicArea FMouseOverTopicArea = tapNone;
    TmtGlyph* FMouseOverGlyph = nullptr;
    int FLeftBtnDownTimes = 0;
    int FLeftBtnUpTimes = 0;
    TFloatPoint FLeftBtnDownPointF;
    TFloatPoint FLeftBtnUpPointF;
    TFloatPoint FRightBtnDownPointF;
    TFloatPoint FRightBtnUpPointF;
    TPoint FLeftBtnDownPoint;
    TPoint FLeftBtnUpPoint;
    TPoint FRightBtnDownPoint;
    TPoint FRightBtnUpPoint;
    TmtGlyph* FLeftBtnDownGlyph = nullptr;
    bool FGlyphWasSelectedWhenLeftBtnDown = false;
    TmtGlyph* FRightBtnDownGlyph = nullptr;
    bool FGlyphWasSelectedWhenRightBtnDown = false;
    TmtGlyph* FRightBtnUpGlyph = nullptr;
    TmtGlyph* FLeftBtnUpGlyph = nullptr;
    bool FLeftButtonWasDown = false;
    uint32_t FLastMouseMoveTickCnt = 0;
    TmmTopicArea FRightBtnUpArea = tapNone;
    TmmTopicArea FLeftBtnUpArea = tapNone;
    TmmTopicArea FRightBtnDownArea = tapNone;
    TmmTopicArea FDblClickArea = tapNone;
    TmtGlyph* FDblClickGlyph = nullptr;
    TPoint FDblClickPoint;
    TFloatPoint FDblClickPointF;

private:
    ImtToolHost* FHost = nullptr;
};
