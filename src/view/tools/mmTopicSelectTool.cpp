// TmmTopicSelectTool: construction, mouse handlers and hold to pan.

#include "view/tools/mmTopicSelectTool.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "kz/KzExceptionReportU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "view/tools/mmEditingToolsU.h"
#include "view/tools/mmPanMMViewToolU.h"

#include <QTimer>

namespace {

// Gives null both for a null glyph and for one that is not a topic, so callers need a single test.
TmmTopic* AsTopic(TmtGlyph* aGlyph) { return dynamic_cast<TmmTopic*>(aGlyph); }

TmmTopic* CurrentTopic(TmtDrawingDoc* aDoc)
{
    return aDoc ? dynamic_cast<TmmTopic*>(aDoc->GetLastSelectedGlyph()) : nullptr;
}

// The four edges of a topic's frame. HandleMouseMove tests the right edge before calling this,
// because that edge resizes and gets its own cursor.
bool IsFrameArea(TmmTopicArea aArea)
{
    return aArea == tapFrameLeft || aArea == tapFrameTop || aArea == tapFrameRight || aArea == tapFrameBottom;
}

} // namespace

TmmTopicSelectTool::TmmTopicSelectTool()
    : FLeftBtnDownTimer(std::make_unique<QTimer>())
{
    FAllowDetectDragTopic = false;
    BuildKeyTable();
    FLeftBtnDownTimer->setSingleShot(true);
    FLeftBtnDownTimer->setInterval(HoldToPanMs);
    // The lambda captures this, and the timer is both sender and context object. The tool owns the
    // timer, so the connection ends with the tool and cannot call into a destroyed one.
    QObject::connect(FLeftBtnDownTimer.get(), &QTimer::timeout, FLeftBtnDownTimer.get(), [this] {
        // Qt's event loop calls this lambda, and an exception must not travel through it; it is
        // reported here instead.
        try {
            HoldTimerFired();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TmmTopicSelectTool.HoldTimer"));
        }
    });
}

// Defined here because the header only forward-declares QTimer, and unique_ptr needs the complete
// type to delete it.
TmmTopicSelectTool::~TmmTopicSelectTool() = default;

TmmTopic* TmmTopicSelectTool::GetNearestChildOfY(TmmTopic* aTopic, TmmTopicSide aSide)
{
    return aTopic ? aTopic->GetNearestChildOfY(aSide) : nullptr;
}

// ------------------------------------------------------------------ hold to pan

bool TmmTopicSelectTool::IsHoldTimerArmed() const { return FLeftBtnDownTimer->isActive(); }

void TmmTopicSelectTool::ArmHoldTimer() { FLeftBtnDownTimer->start(); }

void TmmTopicSelectTool::DisarmHoldTimer() { FLeftBtnDownTimer->stop(); }

// A timer callback has no caller to return the next tool to, as the mouse handlers do, so the pan
// tool is passed to the host. Without a host nothing is switched.
void TmmTopicSelectTool::HoldTimerFired()
{
    DisarmHoldTimer();
    if (ImtToolHost* host = Host())
        host->SwitchTool(std::make_unique<TmmPanMMViewTool>(true), true);
}

// ------------------------------------------------------------------ mouse

std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The press fields read below belong to the base class, so its handler runs first.
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    std::unique_ptr<TmtDrawingTool> next;
    TmtUpdateScope scope(map);
    if (Button == tmbLeft) {
        TmtGlyph* g = FLeftBtnDownGlyph;
        if (auto* link = dynamic_cast<TmmExtraLink*>(g)) {
            map->SelectSingleGlyph(link);
            next = std::make_unique<TmmEditExtraLinkTool>();
        } else if (TmmTopic* t = AsTopic(g)) {
            // A press on an unselected topic selects it at once, alone or, with Ctrl, in addition
            // to the others. Other modifiers leave the selection as it is, yet the press may still
            // start a drag.
            if (!t->GetIsSelected()) {
                if (Shift == ssLeft)
                    map->SelectSingleGlyph(t);
                else if (Shift == (ssLeft | ssCtrl))
                    map->SelectOneMoreGlyph(t);
                FAllowDetectDragTopic = true;
            } else {
                // On a selected topic the selection is left alone, so that a drag can take all
                // selected topics along. While the topic of the last left release is having its
                // text edited, a drag is allowed only for a press on that same topic outside its
                // text; otherwise the flag keeps its value, leaving the mouse to the text.
                TmmTopic* released = AsTopic(FLeftBtnUpGlyph);
                if (!(released && released->GetIsEditingText())) {
                    FAllowDetectDragTopic = true;
                } else if (released == t && map->FMouseDownArea != tapText) {
                    map->SelectSingleGlyph(t);
                    FAllowDetectDragTopic = true;
                }
            }
        } else {
            // Ctrl keeps the selection, so a rubber band can start without losing it. Only a plain
            // left press arms the hold timer.
            if (!(Shift & ssCtrl))
                map->ClearSelection();
            if (Shift == ssLeft)
                ArmHoldTimer();
            FAllowDetectDragTopic = false;
        }
    } else if (Button == tmbRight) {
        TmtGlyph* g = FRightBtnDownGlyph;
        // A right press on empty canvas resets the counts of left presses and releases.
        if (!g) {
            FLeftBtnDownTimes = 0;
            FLeftBtnUpTimes = 0;
        } else if (auto* link = dynamic_cast<TmmExtraLink*>(g)) {
            map->SelectSingleGlyph(link);
            next = std::make_unique<TmmEditExtraLinkTool>();
        } else if (TmmTopic* t = AsTopic(g); t && !t->GetIsSelected()) {
            // Reached only for an unselected topic; a right press on one of several selected
            // topics keeps them all selected.
            map->SelectSingleGlyph(t);
        }
    }
    return next;
}

std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    // Done before the map is checked, so a move cancels hold to pan in every case.
    DisarmHoldTimer();
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    if (FMouseOverTopicArea == tapFrameRight)
        SetCursor(QCursor(Qt::SplitHCursor));
    else if (IsFrameArea(map->GetMouseOverTopicArea()))
        SetCursor(QCursor(Qt::SizeAllCursor));
    else
        SetCursor(QCursor(Qt::ArrowCursor));

    TmtUpdateScope scope(map);
    const bool leftHeld = Shift & ssLeft;
    // Tested before the topic drag: a press on the right edge of a selected topic can also set
    // FAllowDetectDragTopic, and the drag below would then win over the resize.
    if (leftHeld && map->FMouseDownArea == tapFrameRight && map->IsSingleTopicSelected()
        && CanStartDrag(X, Y))
        return std::make_unique<TmmTopicResizeTextTool>();
    if (leftHeld && FAllowDetectDragTopic && CanStartDrag(X, Y)) {
        // Cleared on hand-over, so this press cannot start a second drag from this tool.
        FAllowDetectDragTopic = false;
        return std::make_unique<TmmTopicMoveDragTool>();
    }
    // A null press glyph alone could also mean that no press was seen, hence the test of
    // FLeftButtonWasDown. The corners are sorted so that the band may be drawn in any direction: a
    // press at (3, 2) and a move to (1, 4) give left 1, top 2, right 3, bottom 4.
    if (leftHeld && !FLeftBtnDownGlyph && FLeftButtonWasDown) {
        const TFloatPoint p = ToMapPoint(X, Y, aZoom);
        const TFloatPoint d = FLeftBtnDownPointF;
        map->SetSelectionRect(
            { std::min(d.X, p.X), std::min(d.Y, p.Y), std::max(d.X, p.X), std::max(d.Y, p.Y) });
        return nullptr;
    }
    // Hover state is not updated while a button is held. A right drag that began on empty canvas
    // becomes a pan once it has gone far enough from the right press point.
    if (Shift & (ssLeft | ssRight | ssMiddle)) {
        if ((Shift & ssRight) && !FRightBtnDownGlyph
            && GetAppSetting().CanStartDrag(FRightBtnDownPoint, TPoint { X, Y }))
            return std::make_unique<TmmPanMMViewTool>(true);
        return nullptr;
    }
    UpdateHover(map, X, Y, aZoom);
    return nullptr;
}

// Updates three things in turn: picture and icon hover of a single selected topic, the glyph under
// the mouse, and the topic near it. Passing over a selected topic or a glyph that is not a topic
// leaves the mouse-over glyph unchanged; only empty canvas clears it.
void TmmTopicSelectTool::UpdateHover(TMindMap* aMap, int X, int Y, float aZoom)
{
    const TFloatPoint pt = ToMapPoint(X, Y, aZoom);
    TmtGlyphSelection* sel = aMap->GetSelectedGlyphs();
    if (sel->ContainsObjectOfType<TmmTopic>()) {
        // Stays null when several glyphs are selected, which switches off both picture and icon
        // hover.
        TmmTopic* single = sel->Count() == 1 ? AsTopic(sel->First()) : nullptr;
        aMap->SetIsMouseOverTopicImage(
            single && single->HasImage() && !single->GetIsImageSelected() && FMouseOverTopicArea == tapImage);
        // A selected icon suppresses icon hover; -1 stands for no icon.
        const bool iconHover
            = single && single->GetIconCount() > 0 && aMap->GetSelectedIconIdxOfSelectedTopic() < 0;
        aMap->SetMouseOverIconIdxOfSelectedTopic(iconHover ? single->GetIconIdxAtPt(pt) : -1);
    }
    TmtGlyph* g = FMouseOverGlyph;
    TmmTopic* t = AsTopic(g);
    if (!g)
        aMap->SetMouseOverGlyph(nullptr);
    else if (t && t != aMap->GetMouseOverGlyph() && !t->GetIsSelected())
        aMap->SetMouseOverGlyph(t);

    // A topic directly under the mouse is also the near topic, so the distance search is skipped.
    if (t && aMap->GetMouseOverTopic()) {
        aMap->SetMouseNearTopic(t);
        return;
    }
    TmmTopic* near = aMap->GetMouseNearTopic();
    if (near && near->GetIsVisible()) {
        // The current topic near the mouse stays while the point is within 2
        // pixels of its rectangle, so its floating buttons do not flicker.
        const TFloatRect r = near->GetRectF();
        // Two pixels expressed in inches, the unit of the rectangle: at 96 pixels per inch about
        // 0.021.
        const float dx = 2.0f / float(TmtHelperGeo::PixPerInchX());
        const float dy = 2.0f / float(near->GetDpiY());
        if (pt.X >= r.Left - dx && pt.X <= r.Right + dx && pt.Y >= r.Top - dy && pt.Y <= r.Bottom + dy)
            return;
    }
    TmmTopic* found = aMap->IsPointNearAnyTopic(pt.X, pt.Y);
    if (found != near)
        aMap->SetMouseNearTopic(found);
}

// Expects a map and a non-null aCurrent, which both callers check. aArea is where the button was
// released, while the icon is looked up at aPressPoint. Returns null when neither a picture nor an
// icon was hit.
std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::PictureOrIconTool(TmtDrawingDoc* aDoc, TmmTopic* aCurrent,
    TmmTopicArea aArea, const TFloatPoint& aPressPoint, float aZoom, QObject* Sender, TmtMouseButton Button,
    TShiftState Shift, int X, int Y)
{
    TMindMap* map = MapOf(aDoc);
    std::unique_ptr<TmtDrawingTool> next;
    const bool onPicture = aArea == tapImage && aCurrent->HasImage();
    // Works both ways: a click beside the picture also deselects it.
    if (aCurrent->GetIsImageSelected() != onPicture)
        aCurrent->SetIsImageSelected(onPicture);
    if (onPicture) {
        next = std::make_unique<TmmTopicImgEditTool>();
        // The new tool never received the press, so it takes over this tool's data before the
        // release is replayed into it.
        next->AssignData(this);
        next->HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    }
    const int iconIdx = aCurrent->GetIconIdxAtPt(aPressPoint);
    // Stored also when negative, so a click beside the icons drops the icon selection.
    map->SetSelectedIconIdxOfSelectedTopic(iconIdx);
    if (iconIdx >= 0) {
        // The icon tool takes the place of a picture tool made by this release.
        next = std::make_unique<TmmTopicIconEditTool>();
        next->AssignData(this);
        next->HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    }
    return next;
}

std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    DisarmHoldTimer();
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    std::unique_ptr<TmtDrawingTool> next;
    // Kept outside the inner block because the host is asked to show the branch only after the
    // update scope there has closed.
    TmmTopic* expandedTopic = nullptr;
    if (Button == tmbLeft) {
        FAllowDetectDragTopic = false;
        {
            TmtUpdateScope scope(map);
            TmmTopic* current = CurrentTopic(map);
            // Includes the mouse buttons, so a release while another button is held does not count
            // as a plain click.
            const TShiftState keys = Shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle);
            if (TmmTopic* t = AsTopic(FLeftBtnUpGlyph)) {
                if (keys == ssCtrl) {
                    // An unselected topic was already added by the Ctrl press. Without the second
                    // test the release of that same click would remove it again.
                    if (t->GetIsSelected() && FGlyphWasSelectedWhenLeftBtnDown)
                        map->UnselectGlyph(t);
                } else if (keys != 0) {
                    // Any other held key or button: the release changes nothing.
                } else if (FLeftBtnUpArea == tapFoldBtn) {
                    t->SetIsExpanded(!t->GetIsExpanded());
                    if (t->GetIsExpanded())
                        expandedTopic = t;
                } else if (current && map->GetSelectedGlyphs()->Count() == 1
                    && FGlyphWasSelectedWhenLeftBtnDown) {
                    // Requires that the topic was selected before the press: the first click only
                    // selects it, a further click reaches its picture or icons.
                    next = PictureOrIconTool(
                        map, current, FLeftBtnUpArea, FLeftBtnDownPointF, aZoom, Sender, Button, Shift, X, Y);
                } else if (map->GetSelectedGlyphs()->Count() > 1 && FGlyphWasSelectedWhenLeftBtnDown) {
                    // Reducing several topics to the clicked one waits for the release, since at
                    // the press it could still have become a drag of them all.
                    map->SelectSingleGlyph(t);
                }
            } else if (!FLeftBtnUpGlyph && !map->IsSelectionRectEmpty()) {
                // Only a band that really selected a relationship line hands
                // over (the map answers True also when it selected none).
                if (map->SelectExtraLinkBySelectionRect() && map->GetSelectedExtraLink())
                    next = std::make_unique<TmmEditExtraLinkTool>();
            }
            // The band is removed after any left release, including one that selected nothing or
            // ended over a glyph.
            if (!map->IsSelectionRectEmpty())
                map->SetSelectionRect(TFloatRect {});
        }
        if (expandedTopic && Host())
            Host()->EnsureTopicAndChildVisible(expandedTopic);
    } else if (Button == tmbRight) {
        TmtUpdateScope scope(map);
        TmmTopic* current = CurrentTopic(map);
        TmmTopic* t = AsTopic(FRightBtnUpGlyph);
        const TShiftState keys = Shift & (ssShift | ssAlt | ssCtrl);
        // Follows the same rule as the left button: a single selected topic that was selected
        // before the press, and no modifier keys.
        if (t && keys == 0 && current && map->GetSelectedGlyphs()->Count() == 1
            && FGlyphWasSelectedWhenRightBtnDown)
            next = PictureOrIconTool(
                map, current, FRightBtnUpArea, FRightBtnDownPointF, aZoom, Sender, Button, Shift, X, Y);
    }
    return next;
}

std::unique_ptr<TmtDrawingTool> TmmTopicSelectTool::HandleDblClick(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender)
{
    TmtDrawingTool::HandleDblClick(aDoc, aZoom, Sender);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    // The folding test keeps a double click on a fold button from creating a topic where no glyph
    // was hit. The press point decides whether the place is empty, the release point where the new
    // topic goes.
    if (!FLeftBtnDownGlyph && !map->IsPointInAnyTopicFoldingRect(FLeftBtnDownPointF)) {
        AppEdits().InsertNewFloatingTopic(FLeftBtnUpPointF.X, FLeftBtnUpPointF.Y, QString());
        return nullptr;
    }
    TmmTopic* t = AsTopic(FLeftBtnUpGlyph);
    if (t && t->GetIsSelected() && map->GetSelectedGlyphs()->Count() == 1) {
        // A topic already in text editing is left alone, so a double click inside the editor does
        // not restart it.
        if (FLeftBtnUpArea == tapText && !t->GetIsEditingText()) {
            if (Host())
                Host()->EditSelectedTopicCaption(QString(), false, true);
        } else if (FLeftBtnUpArea == tapCountInfo) {
            if (Host())
                Host()->ToggleDocEditor(true);
        }
    }
    return nullptr;
}
