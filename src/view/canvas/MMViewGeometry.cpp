// TfrmMMView: page layout, zoom, scrolling and keeping things in view.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsGeo.h"
#include "common/mtAppServicesU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/StNavigator.h"
#include "view/canvas/mtMapCanvas.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr const char* UnitName = "src/view/canvas/MMViewForm";

// The largest page side in pixels that zooming in may reach.
constexpr double MaxPagePixels = 5000.0;
constexpr float MinZoomRate = 0.1f;

// Releases a lock of the scroll box's screen updates at the end of a scope
// (also when an exception passes), unless the view draws for an export.
class TUpdateLock {
public:
    explicit TUpdateLock(TfrmMMView* aView)
        : FView(aView)
    {
        FView->DisableVindowUpdate(true);
    }
    ~TUpdateLock()
    {
        if (!FView->DrawingForExternal())
            FView->DisableVindowUpdate(false);
    }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

private:
    TfrmMMView* FView;
};

TRect Inflated(const TRect& r, int dx, int dy)
{
    return { r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy };
}

bool IsEmptyTRect(const TRect& r)
{
    return (r.Left == EmptyRect.Left && r.Top == EmptyRect.Top && r.Right == EmptyRect.Right
               && r.Bottom == EmptyRect.Bottom)
        || (r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0);
}

} // namespace

// ------------------------------------------------------------------ page and zoom

int TfrmMMView::ConvertFloatX(float x) const { return TmtHelperGeo::ConvertFloatX(x, FZoomRate); }

int TfrmMMView::ConvertFloatY(float y) const { return TmtHelperGeo::ConvertFloatX(y, FZoomRate); }

QSize TfrmMMView::PageSizePx() const
{
    const TMindMap* map = CurrMindMap();
    const double dpi = TmtHelperGeo::PixPerInchX();
    const int w = int(std::nearbyint(dpi * map->GetPageWidth() * FZoomRate));
    const int h = int(std::nearbyint(dpi * map->GetPageHeight() * FZoomRate));
    return { w, h };
}

float TfrmMMView::MaxZoomRate() const
{
    const TMindMap* map = CurrMindMap();
    const double byHeight = MaxPagePixels / TmtScreenDpi::PixPerInchY() / map->GetPageHeight();
    const double byWidth = MaxPagePixels / TmtHelperGeo::PixPerInchX() / map->GetPageWidth();
    return float(std::min(byHeight, byWidth));
}

void TfrmMMView::SetZoomRate(float x) { ApplyZoomRate(x, false); }

void TfrmMMView::ZoomIn(float aRate) { ApplyZoomRate(FZoomRate + aRate, true); }

void TfrmMMView::ApplyZoomRate(float x, bool aStep)
{
    // Zooming in past 100 % stops where the page would exceed the pixel cap;
    // a page already past the cap at 100 % stays at 100 % (cutting to the cap
    // there would turn a zoom-in into a zoom-out).
    if (x > 1.0f) {
        const float cap = std::max(MaxZoomRate(), 1.0f);
        if (x > cap)
            x = cap;
    }
    if (x < MinZoomRate)
        x = MinZoomRate;
    if (x == FZoomRate)
        return;
    // A full redraw of a large map takes longer than a frame, so a zoom step
    // shows the picture it has, scaled, and draws when the steps pause.
    const bool preview = aStep && StartZoomPreview();
    const float old = FZoomRate;
    FZoomRate = x;
    CurrMindMap()->SetZoomRate(x);
    {
        // The scroll bars move with the page: not a scroll of the user's.
        const bool applying = FApplyingZoom;
        FApplyingZoom = true;
        struct TRestore {
            bool& Flag;
            bool Value;
            ~TRestore() { Flag = Value; }
        } restore { FApplyingZoom, applying };
        LayoutPage(old);
    }
    PlaceCornerControls();
    if (preview) {
        FTimerZoomRedraw->start(); // restarted by each step of a burst
        FScrollBox->viewport()->update();
    } else {
        FullDrawMindMap({ ustDocModified }, true, false, false);
    }
    RefreshFloatingButtons();
    if (ImtViewServices* view = AppServices().View)
        view->ViewZoomRateChanged(this);
}

bool TfrmMMView::StartZoomPreview()
{
    if (!FZoomPreview.isNull())
        return true; // a burst: the first picture stays, scaled further
    if (FDrawingForExternal || FUpdateLocks > 0 || !isVisible() || FBuffer.IsEmpty() || FBuffer.IsStale()
        || FBuffer.DrawnZoom() != FZoomRate)
        return false;
    // Shares the pixels; DropZoomPreview lets go of them before the buffer
    // is drawn again, so they are never copied.
    FZoomPreview = FBuffer.Image();
    FZoomPreviewZoom = FZoomRate;
    FZoomPreviewOrigin = FBuffer.Viewport().topLeft();
    return true;
}

void TfrmMMView::DropZoomPreview()
{
    if (FZoomPreview.isNull())
        return;
    FZoomPreview = QImage();
    FTimerZoomRedraw->stop();
    FScrollBox->viewport()->update();
}

void TfrmMMView::FinishZoomPreview()
{
    if (FZoomPreview.isNull())
        return;
    // The buffer no longer fits the page: this is a full redraw.
    FullDrawMindMap({ ustDocModified }, true, false, false);
    DropZoomPreview(); // when nothing of the page is in view
}

void TfrmMMView::LayoutPage(float aOldZoom)
{
    (void)aOldZoom; // the relative positions are kept; see below
    TmtMapCanvas* sb = FScrollBox;
    const QSize page = PageSizePx();
    const int W = page.width();
    const int H = page.height();
    const int clientW = sb->viewport()->width();
    const int clientH = sb->viewport()->height();
    auto relative = [sb](TmtScrollBarKind aBar) {
        const int pos = sb->ScrollPosition(aBar);
        const int travel = sb->ScrollRange(aBar) - sb->ClientSize(aBar);
        return pos != 0 && travel > 0 ? double(pos) / travel : 0.0;
    };
    const double v = relative(TmtScrollBarKind::sbkVertical);
    const double h = relative(TmtScrollBarKind::sbkHorizontal);

    TUpdateLock lock(this);
    sb->SetScrollPosition(TmtScrollBarKind::sbkHorizontal, 0);
    sb->SetScrollPosition(TmtScrollBarKind::sbkVertical, 0);
    const int m = CanvasMargin;
    // Whether the page is smaller than the view is judged without the scroll
    // bars: the ranges (and so the bars) are then the same whichever bars
    // show. Judged on the client left beside the bars, a page a bar's width
    // narrower than the view took the larger ranges without bars, which show
    // them, and the page's own with them, which hide them again, the bars
    // shown and hidden over and over and the window no longer answering.
    const QSize full = sb->FullClientSize();
    if (W < full.width() || H < full.height()) {
        const int left = W < clientW ? (clientW - W) / 2 : m;
        const int top = H < clientH ? (clientH - H) / 2 : m;
        sb->SetPaintBoxRect(QRect(left, top, W, H));
        sb->SetRanges(W + 3 * m, H + 3 * m + 100);
        sb->RightShadow = QRect(W + left, top + m, m, H);
        sb->BottomShadow = QRect(left + m, H + top, W, m);
        sb->ShadowsVisible = true;
    } else {
        sb->SetPaintBoxRect(QRect(0, 0, W, H));
        sb->SetRanges(W, H);
        sb->ShadowsVisible = false;
    }
    FBuffer.SetPageSize(page);
    // Zooming keeps the relative scroll position on each axis.
    if (sb->IsVertBarVisible() && v != 0)
        sb->SetScrollPosition(TmtScrollBarKind::sbkVertical,
            int(std::trunc((sb->ScrollRange(TmtScrollBarKind::sbkVertical)
                               - sb->ClientSize(TmtScrollBarKind::sbkVertical))
                * v)));
    if (sb->IsHorzBarVisible() && h != 0)
        sb->SetScrollPosition(TmtScrollBarKind::sbkHorizontal,
            int(std::trunc((sb->ScrollRange(TmtScrollBarKind::sbkHorizontal)
                               - sb->ClientSize(TmtScrollBarKind::sbkHorizontal))
                * h)));
    sb->viewport()->update();
}

void TfrmMMView::PlaceCornerControls()
{
    if (!isVisible())
        return;
    const int vbar = FScrollBox->IsVertBarVisible() ? FScrollBox->verticalScrollBar()->width() : 0;
    const int hbar = FScrollBox->IsHorzBarVisible() ? FScrollBox->horizontalScrollBar()->height() : 0;
    if (FBtnPan->isVisible()) {
        FBtnPan->move(width() - FBtnPan->width() - 2 - vbar, height() - FBtnPan->height() - 2 - hbar);
        FBtnPan->raise();
    }
    if (FBtnNav->isVisible()) {
        FBtnNav->move(width() - FBtnNav->width() - 2 - vbar, 2);
        FBtnNav->raise();
    }
}

// ------------------------------------------------------------------ scrolling

void TfrmMMView::Scroll(int XStep, int YStep)
{
    FScrollBox->SetScrollPosition(
        TmtScrollBarKind::sbkHorizontal, FScrollBox->ScrollPosition(TmtScrollBarKind::sbkHorizontal) + XStep);
    FScrollBox->SetScrollPosition(
        TmtScrollBarKind::sbkVertical, FScrollBox->ScrollPosition(TmtScrollBarKind::sbkVertical) + YStep);
}

void TfrmMMView::CenterMapInScrollBox()
{
    mtAssert(FScrollBox->RangeY() > 0, UnitName, __LINE__);
    for (TmtScrollBarKind bar : { TmtScrollBarKind::sbkHorizontal, TmtScrollBarKind::sbkVertical })
        FScrollBox->SetScrollPosition(bar, (FScrollBox->ScrollRange(bar) - FScrollBox->ClientSize(bar)) / 2);
}

void TfrmMMView::EnsurePageRectVisible(TRect aRect, bool aVertical, bool aHorizontal)
{
    // The helpers work in content pixels of the scroll box.
    const QPoint o = FScrollBox->PaintBoxRect().topLeft();
    aRect = { aRect.Left + o.x(), aRect.Top + o.y(), aRect.Right + o.x(), aRect.Bottom + o.y() };
    FMouseMoveDetached = true;
    try {
        TmtHelperGeo::EnsureRectVisible(aRect, *FScrollBox, aHorizontal, aVertical);
    } catch (...) {
        FMouseMoveDetached = false;
        throw;
    }
    FMouseMoveDetached = false;
}

void TfrmMMView::WidenForFloatingButtons(TRect& aRect) const
{
    TmmAppSetting& s = GetAppSetting();
    if (!s.ShowSmallFloatingButtons)
        return;
    const int d = s.SmallFloatingButtonsSize() + ScaleControlSize(4);
    aRect = Inflated(aRect, d, d);
}

void TfrmMMView::EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick)
{
    mtAssert(FCurrentTool != nullptr, UnitName, __LINE__);
    TMindMap* map = CurrMindMap();
    if (aIgnoreLeftClick && IsCanvasFocused() && (QGuiApplication::mouseButtons() & Qt::LeftButton)
        && dynamic_cast<TmmTopicSelectTool*>(FCurrentTool.get()) && map->IsSelectionRectEmpty())
        return;
    TmtGlyph* g = map->GetLastSelectedGlyph();
    if (!g)
        return;
    TRect r = g->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    mtAssert(!IsEmptyTRect(r), UnitName, __LINE__);
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    WidenForFloatingButtons(r);
    EnsurePageRectVisible(r, true, true);
}

void TfrmMMView::EnsureTopicAndChildVisible(TmmTopic* aTopic)
{
    TfrmBaseMMView::EnsureTopicAndChildVisible(aTopic);
    mtAssert(FCurrentTool != nullptr, UnitName, __LINE__);
    if (!aTopic)
        return;
    TmmTopicList list(CurrMindMap(), false);
    list.Add(aTopic);
    aTopic->GetAllChild(&list, -1, false);
    const int dpi = TmtHelperGeo::PixPerInchX();
    TRect r = list.GetRect(dpi, TmtScreenDpi::PixPerInchY(), true);
    mtAssert(!IsEmptyTRect(r), UnitName, __LINE__);
    const float fold = GetAppSetting().TopicFoldingRectSize;
    r.Left -= int(std::trunc(dpi * fold));
    r.Right += int(std::trunc(TmtScreenDpi::PixPerInchY() * fold));
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    WidenForFloatingButtons(r);
    const QPoint o = FScrollBox->PaintBoxRect().topLeft();
    const TRect content { r.Left + o.x(), r.Top + o.y(), r.Right + o.x(), r.Bottom + o.y() };
    TUpdateLock lock(this);
    if (r.Width() > FScrollBox->ClientSize(TmtScrollBarKind::sbkHorizontal))
        TmtHelperGeo::CenterRect(content, *FScrollBox, true, false);
    else
        EnsurePageRectVisible(r, false, true);
    if (r.Height() > FScrollBox->ClientSize(TmtScrollBarKind::sbkVertical))
        TmtHelperGeo::CenterRect(content, *FScrollBox, false, true);
    else
        EnsurePageRectVisible(r, true, false);
}

void TfrmMMView::RememberViewPlace()
{
    FLastClientSize = QSize(FScrollBox->ClientSize(TmtScrollBarKind::sbkHorizontal),
        FScrollBox->ClientSize(TmtScrollBarKind::sbkVertical));
    FLastScrollPos = QPoint(FScrollBox->ScrollPosition(TmtScrollBarKind::sbkHorizontal),
        FScrollBox->ScrollPosition(TmtScrollBarKind::sbkVertical));
}

void TfrmMMView::ShowLastSelectedTopicWellInside()
{
    TMindMap* map = CurrMindMap();
    TmtGlyph* g = map ? map->GetLastSelectedGlyph() : nullptr;
    if (!g)
        return;
    TRect r = g->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    if (IsEmptyTRect(r))
        return;
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    const QPoint o = FScrollBox->PaintBoxRect().topLeft();
    auto place = [this](TmtScrollBarKind aBar, int aLow, int aHigh) {
        const int pos = FScrollBox->ScrollPosition(aBar);
        const int client = FScrollBox->ClientSize(aBar);
        const int margin = client / 5;
        if (aLow >= pos + margin && aHigh <= pos + client - margin)
            return; // well inside already: the view stays
        FScrollBox->SetScrollPosition(aBar, (aLow + aHigh) / 2 - client / 2);
    };
    TUpdateLock lock(this);
    place(TmtScrollBarKind::sbkHorizontal, r.Left + o.x(), r.Right + o.x());
    place(TmtScrollBarKind::sbkVertical, r.Top + o.y(), r.Bottom + o.y());
}

void TfrmMMView::CenterTopicAndChildInView(TmmTopic* aTopic)
{
    if (!aTopic || !FCurrentTool)
        return;
    TmmTopicList list(CurrMindMap(), false);
    list.Add(aTopic);
    aTopic->GetAllChild(&list, -1, false);
    const int dpi = TmtHelperGeo::PixPerInchX();
    TRect r = list.GetRect(dpi, TmtScreenDpi::PixPerInchY(), true);
    if (IsEmptyTRect(r))
        return;
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    const QPoint o = FScrollBox->PaintBoxRect().topLeft();
    TUpdateLock lock(this);
    for (TmtScrollBarKind bar : { TmtScrollBarKind::sbkHorizontal, TmtScrollBarKind::sbkVertical }) {
        const bool h = bar == TmtScrollBarKind::sbkHorizontal;
        const int middle = h ? (r.Left + r.Right) / 2 + o.x() : (r.Top + r.Bottom) / 2 + o.y();
        FScrollBox->SetScrollPosition(bar, middle - FScrollBox->ClientSize(bar) / 2);
    }
}

void TfrmMMView::EnsureSelectionRectVisible()
{
    const TFloatRect& s = CurrMindMap()->GetSelectionRect();
    if (!(s.Right > s.Left && s.Bottom > s.Top))
        return;
    TRect r = TmtHelperGeo::FloatRectToRect(s, TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    WidenForFloatingButtons(r);
    EnsurePageRectVisible(r, true, true);
}

void TfrmMMView::EnsureMouseOverTopicVisible()
{
    mtAssert(FCurrentTool != nullptr, UnitName, __LINE__);
    auto* t = dynamic_cast<TmmTopic*>(CurrMindMap()->GetGlyphAtCurrMousePos());
    if (!t)
        return;
    TRect r = t->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    mtAssert(!IsEmptyTRect(r), UnitName, __LINE__);
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    WidenForFloatingButtons(r);
    EnsurePageRectVisible(r, true, true);
}

void TfrmMMView::Ensure_AddingExtraLinkFloatingPoint_Visible()
{
    const TFloatPoint& p = CurrMindMap()->GetAddingExtraLink_FloatingEndPoint();
    if (TmtHelperGeo::IsEmptyPoint(p))
        return;
    const TPoint px = TmtHelperGeo::FloatPointToPoint(p, FZoomRate);
    const int d = 2 * FScrollBox->horizontalScrollBar()->sizeHint().height();
    EnsurePageRectVisible({ px.X - d, px.Y - d, px.X + d, px.Y + d }, true, true);
}

TRect TfrmMMView::GetSelectedTopicScreenRect()
{
    auto* t = CurrMindMap()->LastSelectedTopic();
    if (!t)
        return EmptyRect;
    TRect r = t->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    const QPoint tl = FScrollBox->viewport()->mapToGlobal(FScrollBox->PageToViewport(QPoint(r.Left, r.Top)));
    return { tl.x(), tl.y(), tl.x() + r.Width(), tl.y() + r.Height() };
}
