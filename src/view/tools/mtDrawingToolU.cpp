/*
 * Turns raw mouse events into the press, release, hover and double-click records that concrete
 * drawing tools build on. Pixel coordinates are converted to map inches, the glyph there is looked
 * up, and the result is stored in the tool and passed to the document; when that document is a
 * mind map, topic areas and icon indexes go to it as well. Press and release counters depend on
 * the glyph remembered from the previous event, so each handler compares before it overwrites. The
 * mouse and key handlers here return nullptr, which leaves any change of tool to overrides.
 */
#include "view/tools/mtDrawingToolU.h"

#include "common/MyUtilsGeo.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"

#include <QElapsedTimer>

namespace {

// A null glyph casts to null, so hit-test results can be passed in unchecked. For a non-null
// pointer the cast reads the object, so the glyph must still be alive.
TmmTopic* TopicOfGlyph(TmtGlyph* aGlyph) { return dynamic_cast<TmmTopic*>(aGlyph); }

} // namespace

TmtDrawingTool::TmtDrawingTool() = default;

TmtDrawingTool::~TmtDrawingTool() = default;

uint32_t TmtDrawingTool::TickCount()
{
    // One clock serves all tools, which keeps a tick copied by AssignData comparable with ticks
    // the new tool takes itself. It starts on the first call.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Subtract ticks as uint32_t so that the wrap does no harm: from 4294967290 to 10 the
    // difference is 16 ms.
    return uint32_t(clock.elapsed());
}

TMindMap* TmtDrawingTool::MapOf(TmtDrawingDoc* aDoc) { return dynamic_cast<TMindMap*>(aDoc); }

TFloatPoint TmtDrawingTool::ToMapPoint(int X, int Y, float aZoom)
{
    return TmtHelperGeo::ScreenToInch(aZoom, X, Y);
}

void TmtDrawingTool::SetCursor(const QCursor& aCursor)
{
    if (FHost)
        FHost->SetCanvasCursor(aCursor);
}

// ------------------------------------------------------------------ hit tests

TmtGlyph* TmtDrawingTool::GlyphAtMapPoint(TmtDrawingDoc* aDoc, const TFloatPoint& aPt)
{
    if (!aDoc)
        return nullptr;
    try {
        TmtGlyph* g = aDoc->GetGlyphAtPt(aPt.X, aPt.Y);
        // The copy a control-point drag moves is no glyph of the map's to
        // hit: it is freed when the drag ends, while the tool still holds it.
        if (const TMindMap* map = MapOf(aDoc); map && g && g == map->DraggingCtrlPointExtraLink())
            return nullptr;
        return g;
    } catch (...) {
        // A lookup that fails (a glyph in the middle of a change) finds nothing here.
        return nullptr;
    }
}

TmtGlyph* TmtDrawingTool::GetGlyphAtPt(TmtDrawingDoc* aDoc, int X, int Y, float aZoom)
{
    return GlyphAtMapPoint(aDoc, ToMapPoint(X, Y, aZoom));
}

TmmTopic* TmtDrawingTool::GetTopicAtPt(TmtDrawingDoc* aDoc, int X, int Y, float aZoom)
{
    return TopicOfGlyph(GetGlyphAtPt(aDoc, X, Y, aZoom));
}

TmmTopic* TmtDrawingTool::GetLeftBtnDownTopic() const { return TopicOfGlyph(FLeftBtnDownGlyph); }
TmmTopic* TmtDrawingTool::GetLeftBtnUpTopic() const { return TopicOfGlyph(FLeftBtnUpGlyph); }
TmmTopic* TmtDrawingTool::GetRightBtnDownTopic() const { return TopicOfGlyph(FRightBtnDownGlyph); }
TmmTopic* TmtDrawingTool::GetRightBtnUpTopic() const { return TopicOfGlyph(FRightBtnUpGlyph); }
TmmTopic* TmtDrawingTool::MouseOverTopic() const { return TopicOfGlyph(FMouseOverGlyph); }

TFloatRect TmtDrawingTool::GetLeftBtnDownRectF(float aWidth) const
{
    return TmtHelperGeo::CalcRectF(FLeftBtnDownPointF, aWidth, aWidth);
}

TFloatRect TmtDrawingTool::GetRightBtnDownRectF(float aWidth) const
{
    return TmtHelperGeo::CalcRectF(FRightBtnDownPointF, aWidth, aWidth);
}

TFloatPoint TmtDrawingTool::GetOffsetFromLeftBtnDown(int X, int Y, float aZoom) const
{
    const TFloatPoint p = ToMapPoint(X, Y, aZoom);
    // Signed on both axes: with the press at (2.0, 1.0) and the pointer now at (2.5, 0.75), the
    // result is (0.5, -0.25).
    return { p.X - FLeftBtnDownPointF.X, p.Y - FLeftBtnDownPointF.Y };
}

bool TmtDrawingTool::CanStartDrag(int X, int Y) const
{
    // Compares pixel points and passes no zoom, unlike GetOffsetFromLeftBtnDown, which works in
    // inches.
    return GetAppSetting().CanStartDrag(FLeftBtnDownPoint, TPoint { X, Y });
}

// ------------------------------------------------------------------ hand-over

void TmtDrawingTool::AssignData(const TmtDrawingTool* aTool)
{
    if (!aTool)
        return;
    // The counters travel together with the glyphs they refer to. If the old tool counted one
    // press on a glyph, the next press on it in the new tool gives 2; without the glyph it would
    // start again at 1.
    FLeftBtnDownTimes = aTool->FLeftBtnDownTimes;
    FLeftBtnUpTimes = aTool->FLeftBtnUpTimes;
    FLeftBtnDownPointF = aTool->FLeftBtnDownPointF;
    FLeftBtnUpPointF = aTool->FLeftBtnUpPointF;
    FRightBtnDownPointF = aTool->FRightBtnDownPointF;
    FRightBtnUpPointF = aTool->FRightBtnUpPointF;
    FLeftBtnDownPoint = aTool->FLeftBtnDownPoint;
    FLeftBtnUpPoint = aTool->FLeftBtnUpPoint;
    FRightBtnDownPoint = aTool->FRightBtnDownPoint;
    FRightBtnUpPoint = aTool->FRightBtnUpPoint;
    // Only the pointers are copied; the map still owns the glyphs.
    FLeftBtnDownGlyph = aTool->FLeftBtnDownGlyph;
    FRightBtnDownGlyph = aTool->FRightBtnDownGlyph;
    FRightBtnUpGlyph = aTool->FRightBtnUpGlyph;
    FLeftBtnUpGlyph = aTool->FLeftBtnUpGlyph;
    FMouseOverGlyph = aTool->FMouseOverGlyph;
    FMouseOverTopicArea = aTool->FMouseOverTopicArea;
    FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove
        = aTool->FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove;
    FLastMousePos = aTool->FLastMousePos;
    FLastMouseMoveTickCnt = aTool->FLastMouseMoveTickCnt;
}

void TmtDrawingTool::ResetLeftBtnState(TmtDrawingDoc* aDoc)
{
    FLeftBtnDownTimes = 0;
    // The last released glyph is kept, but with the counter at 0 the next release on it still
    // counts as 0 + 1 = 1.
    FLeftBtnUpTimes = 0;
    FLeftButtonWasDown = false;
    // With no remembered glyph, the next press on any glyph fails the comparison in
    // HandleMouseDown and counts as 1.
    FLeftBtnDownGlyph = nullptr;
    if (aDoc)
        aDoc->SetLeftBtnDownGlyph(nullptr);
}

// ------------------------------------------------------------------ handlers

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject*, TmtMouseButton Button, TShiftState, int X, int Y)
{
    FLeftButtonWasDown = true;
    if (!aDoc)
        return nullptr;
    TMindMap* map = MapOf(aDoc);
    if (Button == tmbLeft) {
        // Cleared before the hit test, so a press on empty canvas or on a glyph that is no topic
        // leaves no area from an earlier press.
        if (map)
            map->FMouseDownArea = tapNone;
        FLeftBtnDownPoint = { X, Y };
        FLeftBtnDownPointF = ToMapPoint(X, Y, aZoom);
        TmtGlyph* g = GlyphAtMapPoint(aDoc, FLeftBtnDownPointF);
        if (g) {
            // Counts successive presses on the same glyph, with no time limit. Pressing A, A, B
            // gives 1, 2, 1; a press on empty canvas gives 0, and A then starts at 1 again. This
            // must run before FLeftBtnDownGlyph is overwritten below.
            FLeftBtnDownTimes = g == FLeftBtnDownGlyph ? FLeftBtnDownTimes + 1 : 1;
            FGlyphWasSelectedWhenLeftBtnDown = g->GetIsSelected();
            if (TmmTopic* t = TopicOfGlyph(g); t && map)
                map->FMouseDownArea = t->GetAreaPartAtPt(FLeftBtnDownPointF);
        } else {
            FLeftBtnDownTimes = 0;
            FGlyphWasSelectedWhenLeftBtnDown = false;
        }
        FLeftBtnDownGlyph = g;
        aDoc->SetLeftBtnDownGlyph(g);
    } else if (Button == tmbRight) {
        FRightBtnDownArea = tapNone;
        FRightBtnDownPoint = { X, Y };
        FRightBtnDownPointF = ToMapPoint(X, Y, aZoom);
        TmtGlyph* g = GlyphAtMapPoint(aDoc, FRightBtnDownPointF);
        FRightBtnDownGlyph = g;
        aDoc->SetRightBtnDownGlyph(g);
        // The null check comes first, so a right press on empty canvas records false.
        FGlyphWasSelectedWhenRightBtnDown = g && g->GetIsSelected();
        if (TmmTopic* t = TopicOfGlyph(g))
            FRightBtnDownArea = t->GetAreaPartAtPt(FRightBtnDownPointF);
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject*, TShiftState, int X, int Y)
{
    // Recorded even when there is no document or detection is off, so every move handled here
    // counts as mouse activity.
    FLastMouseMoveTickCnt = TickCount();
    if (FDetectMouseOverGlyph_And_IndicatorIcon_WhenMouseMove && aDoc)
        DetectMouseOverTopicAndArea(aDoc, X, Y, aZoom);
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject*, TmtMouseButton Button, TShiftState, int X, int Y)
{
    FLeftButtonWasDown = false;
    if (!aDoc)
        return nullptr;
    TMindMap* map = MapOf(aDoc);
    if (Button == tmbRight) {
        FRightBtnUpPoint = { X, Y };
        FRightBtnUpPointF = ToMapPoint(X, Y, aZoom);
        TmtGlyph* g = GlyphAtMapPoint(aDoc, FRightBtnUpPointF);
        FRightBtnUpGlyph = g;
        FRightBtnUpArea = tapNone;
        if (map)
            map->SetRightBtnUpIconIdx(-1);
        if (TmmTopic* t = TopicOfGlyph(g)) {
            FRightBtnUpArea = t->GetAreaPartAtPt(FRightBtnUpPointF);
            if (map)
                map->SetRightBtnUpIconIdx(t->GetIconIdxAtPt(FRightBtnUpPointF));
        }
        // Passed on last, when the area and icon index already belong to this release. A null
        // glyph is passed too, replacing the one from the previous release.
        aDoc->SetRightBtnUpGlyph(g);
    } else if (Button == tmbLeft) {
        FLeftBtnUpArea = tapNone;
        FLeftBtnUpPoint = { X, Y };
        if (map)
            map->SetLeftBtnUpIconIdx(-1);
        FLeftBtnUpPointF = ToMapPoint(X, Y, aZoom);
        TmtGlyph* g = GlyphAtMapPoint(aDoc, FLeftBtnUpPointF);
        if (g) {
            // Follows the same rule as the press counter but looks at the release glyph alone:
            // pressing on A and releasing on B counts towards B, wherever the press was.
            FLeftBtnUpTimes = g == FLeftBtnUpGlyph ? FLeftBtnUpTimes + 1 : 1;
            if (TmmTopic* t = TopicOfGlyph(g)) {
                FLeftBtnUpArea = t->GetAreaPartAtPt(FLeftBtnUpPointF);
                if (map)
                    map->SetLeftBtnUpIconIdx(t->GetIconIdxAtPt(FLeftBtnUpPointF));
            }
        } else {
            FLeftBtnUpTimes = 0;
        }
        FLeftBtnUpGlyph = g;
        aDoc->SetLeftBtnUpGlyph(g);
    }
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleDblClick(TmtDrawingDoc* aDoc, float aZoom, QObject*)
{
    FDblClickArea = tapNone;
    if (!aDoc)
        return nullptr;
    // The event brings no coordinates, so the host is asked for the cursor. Without a host, the
    // position last stored by hover detection is used.
    const TPoint p = FHost ? FHost->CanvasCursorPos() : FLastMousePos;
    FDblClickPoint = p;
    FDblClickPointF = ToMapPoint(p.X, p.Y, aZoom);
    FDblClickGlyph = GlyphAtMapPoint(aDoc, FDblClickPointF);
    if (TmmTopic* t = TopicOfGlyph(FDblClickGlyph))
        FDblClickArea = t->GetAreaPartAtPt(FDblClickPointF);
    aDoc->SetDblClickedGlyph(FDblClickGlyph);
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleKeyDown(
    TmtDrawingDoc*, float, QObject*, uint16_t&, TShiftState, bool& aHandled)
{
    // Overwrites whatever the caller passed in, so a key counts as unhandled unless an override
    // sets the flag.
    aHandled = false;
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmtDrawingTool::HandleKeyUp(
    TmtDrawingDoc*, float, QObject*, uint16_t&, TShiftState)
{
    return nullptr;
}

// ------------------------------------------------------------------ hover

void TmtDrawingTool::DetectMouseOverTopicAndArea(TmtDrawingDoc* aDoc, int X, int Y, float aZoom)
{
    // Needs a non-null document, which HandleMouseMove checks before calling.
    const TFloatPoint pt = ToMapPoint(X, Y, aZoom);
    FLastMousePos = { X, Y };
    FMouseOverGlyph = GlyphAtMapPoint(aDoc, pt);
    TMindMap* map = MapOf(aDoc);
    // Must be opened before the first setter call and stay alive until the function ends, so that
    // the icon index, glyph and area changes fall within one update.
    TmtUpdateScope scope(aDoc);
    if (TmmTopic* t = TopicOfGlyph(FMouseOverGlyph)) {
        FMouseOverTopicArea = t->GetAreaPartAtPt(pt);
        if (map)
            map->SetMouseOverIconIdxOfSelectedTopic(t->GetIconIdxAtCurrMousePos());
    } else {
        FMouseOverTopicArea = tapNone;
    }
    aDoc->SetGlyphAtCurrMousePos(FMouseOverGlyph);
    if (map)
        map->SetMouseOverTopicArea(FMouseOverTopicArea);
}
