/*
 * Turns mouse and key events into changes of the selected topic's picture or icon, or into a new
 * floating item. Each handler calls the base class first, since the press and release fields read
 * afterwards are filled there, then works on the map's last selected topic. Map changes sit inside
 * a TmtUpdateScope, and lasting changes to pictures and floating items go through the controller.
 * A handler returns null to keep its tool, or the tool that takes over. When the picture or icon
 * mode ends, its selection marks are cleared first and the event is then replayed on a new select
 * tool.
 */
#include "view/tools/mmTopicEditTools.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppViewsU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"
#include "view/base/mtCursorsU.h"
#include "view/base/mtViewKeysU.h"
#include "view/tools/mmTopicSelectTool.h"

#include <cmath>

namespace {

constexpr const char* TopicEditToolsUnitName = "src/view/tools/mmTopicEditTools";
constexpr uint16_t VkApps = 93; // the context-menu key
constexpr int PictureKeyStep = 3; // pixels

// Drops the mouse-button bits, so callers can compare the result with 0 or with exactly one
// modifier.
TShiftState Modifiers(TShiftState aShift) { return aShift & (ssShift | ssAlt | ssCtrl); }

// A select tool that takes over aFrom's mouse state and gets the press
// replayed; when the replay hands over again, that tool is the one returned.
std::unique_ptr<TmtDrawingTool> SelectToolWithPress(const TmtDrawingTool* aFrom, TmtDrawingDoc* aDoc,
    float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto sel = std::make_unique<TmmTopicSelectTool>();
    // The mouse state has to be copied before the replay, so that the select tool starts from what
    // this tool knew about earlier presses.
    sel->AssignData(aFrom);
    if (auto next = sel->HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y)) {
        // The state is taken from sel rather than from aFrom, because sel has seen the replayed
        // press. The copy must happen here, as sel is destroyed on return.
        next->AssignData(sel.get());
        return next;
    }
    return sel;
}

std::unique_ptr<TmtDrawingTool> SelectToolWithKey(const TmtDrawingTool* aFrom, TmtDrawingDoc* aDoc,
    float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    auto sel = std::make_unique<TmmTopicSelectTool>();
    sel->AssignData(aFrom);
    // The select tool's answer stays in this local flag. Both callers have set their own aHandled
    // to true before they come here, so the key counts as handled whatever the replay reports.
    bool handled = false;
    if (auto next = sel->HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, handled)) {
        next->AssignData(sel.get());
        return next;
    }
    return sel;
}

// The picture rectangle of aTopic in pixels at 100 % (the unit of the
// picture's stored size, whatever the view's zoom).
TRect PictureRectPx(const TmmTopic* aTopic)
{
    // The zoom is fixed at 1, so a keyboard step changes the stored size by the same amount at
    // each view zoom.
    return aTopic->GetImageRect(TmtHelperGeo::PixPerInchX(), TmtScreenDpi::PixPerInchY(), 1.0f);
}

QCursor CursorForPart(TmtRectPartType aPart)
{
    // Opposite corners share a diagonal cursor, as they are dragged along the same line. A point
    // on no border or corner gets the plain arrow.
    switch (aPart) {
    case rpLeftBorder:
    case rpRightBorder:
        return QCursor(Qt::SizeHorCursor);
    case rpTopBorder:
    case rpBottomBorder:
        return QCursor(Qt::SizeVerCursor);
    case rpUpperLeft:
    case rpLowerRight:
        return QCursor(Qt::SizeFDiagCursor);
    case rpUpperRight:
    case rpLowerLeft:
        return QCursor(Qt::SizeBDiagCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

// ================================================================== picture

TFloatRect TmmTopicImgEditTool::ResizedRect(
    TFloatRect r, TmtRectPartType aPart, float dx, float dy, float aMinW, float aMinH)
{
    // A corner sets one horizontal and one vertical flag, so dragging it moves two edges, while a
    // border moves one. With rpNone no flag is set and the rectangle comes back unchanged.
    const bool left = aPart == rpLeftBorder || aPart == rpUpperLeft || aPart == rpLowerLeft;
    const bool right = aPart == rpRightBorder || aPart == rpUpperRight || aPart == rpLowerRight;
    const bool top = aPart == rpTopBorder || aPart == rpUpperLeft || aPart == rpUpperRight;
    const bool bottom = aPart == rpBottomBorder || aPart == rpLowerLeft || aPart == rpLowerRight;
    if (left) {
        // The distance counts in both directions. With Left 1, Right 3 and a minimum of 0.5, dx
        // 1.8 would leave 0.2, so dx becomes 1.5 and Left stops at 2.5. With dx 3 the distance is
        // 1, so Left goes to 4 and the rectangle is turned around.
        if (std::fabs(r.Right - (r.Left + dx)) < aMinW)
            dx = r.Right - aMinW - r.Left;
        r.Left += dx;
    } else if (right) {
        // The signed width is tested here, so the right edge stops at Left + aMinW however far it
        // is dragged left. With Left 1, Right 3, a minimum of 0.5 and dx -3, dx becomes -1.5 and
        // Right ends at 1.5.
        if (r.Right + dx - r.Left < aMinW)
            dx = r.Left + aMinW - r.Right;
        r.Right += dx;
    }
    if (top) {
        // The vertical edges follow the same two rules: the top edge may pass the bottom one, the
        // bottom edge stops aMinH below the top.
        if (std::fabs(r.Bottom - (r.Top + dy)) < aMinH)
            dy = r.Bottom - aMinH - r.Top;
        r.Top += dy;
    } else if (bottom) {
        if (r.Bottom + dy - r.Top < aMinH)
            dy = aMinH + r.Top - r.Bottom;
        r.Bottom += dy;
    }
    return r;
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::LeavePictureMode(TMindMap* aMap, TmmTopic* aTopic,
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    {
        // The block ends the update before the press is replayed, so the select tool starts on a
        // map whose picture marks are already cleared. The topic may be null when nothing is
        // selected; the hover mark is cleared even then.
        TmtUpdateScope scope(aMap);
        if (aTopic)
            aTopic->SetIsImageSelected(false);
        aMap->SetIsMouseOverTopicImage(false);
    }
    return SelectToolWithPress(this, aDoc, aZoom, Sender, Button, Shift, X, Y);
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    TmmTopic* topic = map->LastSelectedTopic();
    bool stay = false;
    if (Button == tmbLeft) {
        // The part under the press is remembered for the whole drag; later moves resize by it even
        // when the mouse is no longer over that border. A press inside the picture gives no part
        // but still keeps the mode, and moves then resize nothing.
        FResizingType = topic ? topic->GetTopicImgRectPartType(FLeftBtnDownPointF) : rpNone;
        stay = topic && FLeftBtnDownGlyph == topic
            && (FResizingType != rpNone || map->FMouseDownArea == tapImage);
    } else if (Button == tmbRight) {
        // The part is kept in a local here, since a right press only decides whether the mode
        // stays and starts no resizing.
        const TmtRectPartType part = topic ? topic->GetTopicImgRectPartType(FRightBtnDownPointF) : rpNone;
        stay = topic && FRightBtnDownGlyph == topic && (part != rpNone || FRightBtnDownArea == tapImage);
    } else {
        return nullptr;
    }
    if (stay)
        return nullptr;
    // The press cleared the bookkeeping of a drag of this tool's own.
    FResizingType = rpNone;
    return LeavePictureMode(map, topic, aDoc, aZoom, Sender, Button, Shift, X, Y);
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    // A move reported at the press point itself is ignored, so a plain click creates no preview
    // rectangle.
    if (!topic || (X == FLeftBtnDownPoint.X && Y == FLeftBtnDownPoint.Y))
        return nullptr;
    SetCursor(CursorForPart(topic->GetTopicImgRectPartType(ToMapPoint(X, Y, aZoom))));
    // The comparison is exact: with a modifier or a second button held, the preview stays as the
    // last plain left drag left it.
    if (Shift != ssLeft || FResizingType == rpNone)
        return nullptr;
    // The offset runs from the press and is applied to the topic's own picture rectangle, not to
    // the last preview. Steps therefore do not add up, and moving back towards the press restores
    // the size.
    const TFloatPoint d = GetOffsetFromLeftBtnDown(X, Y, aZoom);
    const int minPx = GetAppSetting().MinTopicImgSize;
    // The setting is in pixels but the rectangle is in inches: at 96 pixels per inch a minimum of
    // 24 becomes 0.25.
    const float minW = float(minPx) / float(TmtHelperGeo::PixPerInchX());
    const float minH = float(minPx) / float(TmtScreenDpi::PixPerInchY());
    TmtUpdateScope scope(map);
    topic->SetTopicImgResizingRectF(ResizedRect(topic->GetImageRectF(), FResizingType, d.X, d.Y, minW, minH));
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!topic)
        return nullptr;
    // Ends the drag, so that later moves no longer build a preview.
    FResizingType = rpNone;
    const TFloatRect r = topic->GetTopicImgResizingRectF();
    const TFloatRect img = topic->GetImageRectF();
    // A click without a drag leaves the preview rectangle at zero. That fails the width and height
    // test below, so no size is applied and no undo step arises from it.
    const bool differs
        = r.Left != img.Left || r.Top != img.Top || r.Right != img.Right || r.Bottom != img.Bottom;
    TmtUpdateScope scope(map);
    if (r.Right > r.Left && r.Bottom > r.Top && differs) {
        // The size is stored in pixels at 100 %: the rectangle the user sees at
        // another zoom stands for the same picture at that zoom.
        const TRect px
            = topic->GetTopicImgResizingRect(1.0f, TmtHelperGeo::PixPerInchX(), TmtScreenDpi::PixPerInchY());
        // Only width and height are passed on. Dragging the left or top edge therefore changes the
        // size and not a stored position.
        AppFormat().SetTopicImageSize(px.Right - px.Left, px.Bottom - px.Top);
    }
    // A rectangle turned around (or unchanged) applies nothing; the preview goes.
    if (r.Left != 0 || r.Top != 0 || r.Right != 0 || r.Bottom != 0)
        topic->SetTopicImgResizingRectF(TFloatRect {});
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    TMindMap* map = MapOf(aDoc);
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!map)
        return nullptr;
    const TShiftState mods = Modifiers(Shift);
    // Set in advance for all the branches that use the key; only the branch for unused modifier
    // combinations takes it back.
    aHandled = true;
    if (mods == ssShift && topic && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN)) {
        // The step starts from the current size, so repeated keys add up: a picture 100 pixels
        // wide becomes 97 after Shift+Left and 100 again after Shift+Right.
        const TRect r = PictureRectPx(topic);
        int w = r.Right - r.Left;
        int h = r.Bottom - r.Top;
        if (Key == VK_RIGHT || Key == VK_LEFT)
            w += Key == VK_RIGHT ? PictureKeyStep : -PictureKeyStep;
        else
            h += Key == VK_DOWN ? PictureKeyStep : -PictureKeyStep;
        TmtUpdateScope scope(map);
        AppFormat().SetTopicImageSize(w, h);
        return nullptr;
    }
    // Delete counts only without modifiers; Shift+Delete falls through to the branch that reports
    // the key as not handled.
    if (mods == 0 && Key == VK_DELETE) {
        TmtUpdateScope scope(map);
        AppIcons().ClearImage();
        return nullptr;
    }
    if (mods != 0) {
        aHandled = false;
        return nullptr;
    }
    // Any other plain key leaves picture mode and counts for the select tool.
    {
        TmtUpdateScope scope(map);
        if (topic)
            topic->SetIsImageSelected(false);
        map->SetIsMouseOverTopicImage(false);
    }
    return SelectToolWithKey(this, aDoc, aZoom, Sender, Key, Shift);
}

std::unique_ptr<TmtDrawingTool> TmmTopicImgEditTool::HandleDblClick(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender)
{
    TmtDrawingTool::HandleDblClick(aDoc, aZoom, Sender);
    if (TMindMap* map = MapOf(aDoc)) {
        TmtUpdateScope scope(map);
        AppIcons().DrawTopicImage();
    }
    return nullptr;
}

// ================================================================== icons

std::unique_ptr<TmtDrawingTool> TmmTopicIconEditTool::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    TMindMap* map = MapOf(aDoc);
    if (!map)
        return nullptr;
    const TShiftState mods = Modifiers(Shift);
    TmtUpdateScope scope(map);
    aHandled = true;
    TmmTopic* topic = map->LastSelectedTopic();
    // An index of -1 stands for no selected icon, as the code that leaves this mode sets it.
    const int idx = map->GetSelectedIconIdxOfSelectedTopic();
    if (mods == 0 && Key == VK_RIGHT) {
        // The selection stops at the last icon instead of wrapping: with three icons, index 2
        // stays. From -1, Right selects the first icon, provided there is one.
        if (topic && idx < topic->GetIconCount() - 1)
            map->SetSelectedIconIdxOfSelectedTopic(idx + 1);
        return nullptr;
    }
    if (mods == 0 && Key == VK_LEFT) {
        if (idx > 0)
            map->SetSelectedIconIdxOfSelectedTopic(idx - 1);
        return nullptr;
    }
    // Tested before the modifiers, so the menu key keeps the icon selected and counts as handled
    // even when a modifier is held.
    if (Key == VkApps)
        return nullptr; // the platform opens the context menu
    if (mods != 0) {
        aHandled = false;
        return nullptr;
    }
    // Both marks go before the replay, so the select tool does not meet a topic with an icon still
    // selected. The update scope opened above stays open until the replay is done.
    map->SetSelectedIconIdxOfSelectedTopic(-1);
    map->SetMouseOverIconIdxOfSelectedTopic(-1);
    return SelectToolWithKey(this, aDoc, aZoom, Sender, Key, Shift);
}

std::unique_ptr<TmtDrawingTool> TmmTopicIconEditTool::HandleMouseDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseDown(aDoc, aZoom, Sender, Button, Shift, X, Y);
    TMindMap* map = MapOf(aDoc);
    if (!map || (Button != tmbLeft && Button != tmbRight))
        return nullptr;
    TmmTopic* topic = map->LastSelectedTopic();
    // The two buttons have separate press records, so the glyph and the point must be taken from
    // the same button.
    TmtGlyph* pressed = Button == tmbLeft ? FLeftBtnDownGlyph : FRightBtnDownGlyph;
    const TFloatPoint& pt = Button == tmbLeft ? FLeftBtnDownPointF : FRightBtnDownPointF;
    {
        TmtUpdateScope scope(map);
        // The point is tested against icons only when the press hit the selected topic itself.
        // Otherwise -1 sends the press on to the select tool, which also covers a null topic.
        const int idx = topic && pressed == topic ? topic->GetIconIdxAtPt(pt) : -1;
        if (idx >= 0) {
            if (idx != map->GetSelectedIconIdxOfSelectedTopic())
                map->SetSelectedIconIdxOfSelectedTopic(idx);
            return nullptr;
        }
        map->SetSelectedIconIdxOfSelectedTopic(-1);
        map->SetMouseOverIconIdxOfSelectedTopic(-1);
    }
    return SelectToolWithPress(this, aDoc, aZoom, Sender, Button, Shift, X, Y);
}

std::unique_ptr<TmtDrawingTool> TmmTopicIconEditTool::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    // Hovering is tracked only while no button is down, so a drag does not change the highlighted
    // icon.
    if (Shift & (ssLeft | ssRight | ssMiddle))
        return nullptr;
    mtAssert(aDoc != nullptr, TopicEditToolsUnitName, __LINE__);
    TMindMap* map = MapOf(aDoc);
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!topic)
        return nullptr;
    TmtUpdateScope scope(map);
    map->SetMouseOverIconIdxOfSelectedTopic(topic->GetIconIdxAtPt(ToMapPoint(X, Y, aZoom)));
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmTopicIconEditTool::HandleDblClick(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender)
{
    TmtDrawingTool::HandleDblClick(aDoc, aZoom, Sender);
    if (TMindMap* map = MapOf(aDoc))
        TmtUpdateScope scope(map); // observers hear of the double-clicked glyph
    return nullptr;
}

// ================================================================== floating topics

TmmInsertFloatToolBase::TmmInsertFloatToolBase() { AppViews().ResetMouseOverTopicAndSelectedTopics(); }

std::unique_ptr<TmtDrawingTool> TmmInsertFloatToolBase::HandleKeyDown(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, uint16_t& Key, TShiftState Shift, bool& aHandled)
{
    TmtDrawingTool::HandleKeyDown(aDoc, aZoom, Sender, Key, Shift, aHandled);
    if (!aDoc)
        return nullptr;
    // The cursor was set by the moves of this tool and would otherwise remain after the cancel.
    // Without a document the tool stays active and the key is not marked as handled.
    SetCursor(QCursor(Qt::ArrowCursor));
    aHandled = true;
    return std::make_unique<TmmTopicSelectTool>();
}

std::unique_ptr<TmtDrawingTool> TmmInsertFloatToolBase::HandleMouseMove(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseMove(aDoc, aZoom, Sender, Shift, X, Y);
    // The derived class supplies the cursor. It is set on moves and not in the constructor, where
    // a call to the virtual CursorId would not reach the derived class.
    SetCursor(TmtCursors::Get(CursorId()));
    return nullptr;
}

std::unique_ptr<TmtDrawingTool> TmmInsertFloatToolBase::HandleMouseUp(
    TmtDrawingDoc* aDoc, float aZoom, QObject* Sender, TmtMouseButton Button, TShiftState Shift, int X, int Y)
{
    TmtDrawingTool::HandleMouseUp(aDoc, aZoom, Sender, Button, Shift, X, Y);
    // Any button places the item; the left-release point is taken for it.
    const TFloatPoint p = Button == tmbLeft ? FLeftBtnUpPointF : ToMapPoint(X, Y, aZoom);
    SetCursor(QCursor(Qt::ArrowCursor));
    // Without a document nothing is inserted, but the mode still ends: one release uses up the
    // tool.
    if (aDoc)
        InsertAt(p.X, p.Y);
    return std::make_unique<TmmTopicSelectTool>();
}

int TmmInsertFloatTopicTool::CursorId() const { return crInsertFloatTopic; }

void TmmInsertFloatTopicTool::InsertAt(float X, float Y)
{
    AppEdits().InsertNewFloatingTopic(X, Y, QString());
}

int TmmInsertFloatText::CursorId() const { return crInsertFloatText; }

void TmmInsertFloatText::InsertAt(float X, float Y) { AppEdits().InsertNewFloatingText(X, Y); }
