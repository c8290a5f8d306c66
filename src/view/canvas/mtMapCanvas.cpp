/*
 * Passes the scroll box's events to the view and converts between viewport and page pixels. Nearly
 * all handlers only hand their event to a Canvas method of FView inside Guarded, so an exception
 * ends in a report and not in Qt's event loop. The ranges are kept as they were set; UpdateBars
 * derives the bars' limits from them whenever the ranges or the viewport size change. The page's
 * rectangle is not computed here: the conversions use the one last set, together with the bars'
 * current values.
 */
#include "view/canvas/mtMapCanvas.h"

#include "kz/KzExceptionReportU.h"
#include "view/canvas/MMViewForm.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Runs a handler of the view; nothing it throws passes into the event loop.
template <class F> void Guarded(const char* aContext, F&& aHandler)
{
    // After an exception the caller simply goes on, so a result the handler was to store keeps the
    // value it had before.
    try {
        aHandler();
    } catch (...) {
        KzReportCurrentException(QString::fromLatin1(aContext));
    }
}

} // namespace

TmtMapCanvas::TmtMapCanvas(TfrmMMView* aView, QWidget* aParent)
    : QAbstractScrollArea(aParent)
    , FView(aView)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Text from an input method starts a caption edit (see the view).
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Files, links and text dragged in from other programs.
    viewport()->setAcceptDrops(true);
    // Without tracking, moves would arrive only while a button is down.
    viewport()->setMouseTracking(true);
    // Qt does not erase the viewport before a paint, so CanvasPaint has to fill every pixel it is
    // asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TmtMapCanvas::SetRanges(int aRangeX, int aRangeY)
{
    FRangeX = std::max(0, aRangeX);
    FRangeY = std::max(0, aRangeY);
    UpdateBars();
}

void TmtMapCanvas::UpdateBars()
{
    // With a range of 1000 and a client width of 300 the maximum is 700 and a page step 300. A
    // range that fits gives maximum 0. Lowering a maximum also pulls the bar's value down to it.
    const QSize client = viewport()->size();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, FRangeX - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, FRangeY - client.height()));
}

// Goes by the range and not by the widget's state, so the answer holds before the canvas is shown.
bool TmtMapCanvas::IsHorzBarVisible() const { return horizontalScrollBar()->maximum() > 0; }

bool TmtMapCanvas::IsVertBarVisible() const { return verticalScrollBar()->maximum() > 0; }

QPoint TmtMapCanvas::ViewportToPage(const QPoint& aViewportPos) const
{
    // Example: viewport (10, 20), scroll (100, 50) and a page placed at (30, 30) give page pixel
    // (80, 40).
    return aViewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())
        - FPaintBox.topLeft();
}

QPoint TmtMapCanvas::PageToViewport(const QPoint& aPagePos) const
{
    return aPagePos + FPaintBox.topLeft()
        - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect TmtMapCanvas::VisiblePageRect(const QSize& aPageSize) const
{
    // A view 400 wide that starts at page x 300 of a page 500 wide gives columns 300 to 499. The
    // result is empty when no part of the page is in view.
    const QRect inView(ViewportToPage(QPoint(0, 0)), viewport()->size());
    return inView.intersected(QRect(QPoint(0, 0), aPageSize));
}

int TmtMapCanvas::ScrollPosition(TmtScrollBarKind aBar) const
{
    return aBar == TmtScrollBarKind::sbkHorizontal ? horizontalScrollBar()->value()
                                                   : verticalScrollBar()->value();
}

void TmtMapCanvas::SetScrollPosition(TmtScrollBarKind aBar, int aPosition)
{
    QScrollBar* bar = aBar == TmtScrollBarKind::sbkHorizontal ? horizontalScrollBar() : verticalScrollBar();
    // The end is range minus client size: with range 1000 and client 300, position 900 becomes
    // 700.
    bar->setValue(std::clamp(aPosition, bar->minimum(), bar->maximum()));
}

int TmtMapCanvas::ScrollRange(TmtScrollBarKind aBar) const
{
    return aBar == TmtScrollBarKind::sbkHorizontal ? FRangeX : FRangeY;
}

int TmtMapCanvas::ClientSize(TmtScrollBarKind aBar) const
{
    return aBar == TmtScrollBarKind::sbkHorizontal ? viewport()->width() : viewport()->height();
}

// ------------------------------------------------------------------ events

bool TmtMapCanvas::event(QEvent* aEvent)
{
    // Tab and Shift+Tab belong to the tools (they move the selection or
    // insert a topic), not to the focus chain.
    if (aEvent->type() == QEvent::KeyPress) {
        // Caught here because QWidget::event would use Tab to move the focus before keyPressEvent
        // sees it.
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(aEvent);
}

bool TmtMapCanvas::viewportEvent(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Leave)
        Guarded("TfrmMMView.MouseLeave", [this] { FView->CanvasLeave(); });
    return QAbstractScrollArea::viewportEvent(aEvent);
}

void TmtMapCanvas::paintEvent(QPaintEvent* aEvent)
{
    Guarded("TfrmMMView.Paint", [this, aEvent] { FView->CanvasPaint(aEvent); });
}

void TmtMapCanvas::mousePressEvent(QMouseEvent* aEvent)
{
    // The focus moves first, so an editor that had it has lost it before the view handles the
    // press.
    setFocus(Qt::MouseFocusReason);
    Guarded("TfrmMMView.MouseDown", [this, aEvent] { FView->CanvasMouseDown(aEvent); });
}

void TmtMapCanvas::mouseMoveEvent(QMouseEvent* aEvent)
{
    Guarded("TfrmMMView.MouseMove", [this, aEvent] { FView->CanvasMouseMove(aEvent); });
}

void TmtMapCanvas::mouseReleaseEvent(QMouseEvent* aEvent)
{
    Guarded("TfrmMMView.MouseUp", [this, aEvent] { FView->CanvasMouseUp(aEvent); });
}

void TmtMapCanvas::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    Guarded("TfrmMMView.DblClick", [this, aEvent] { FView->CanvasDblClick(aEvent); });
}

void TmtMapCanvas::keyPressEvent(QKeyEvent* aEvent)
{
    // Stays false when the view throws; the key is then ignored and goes on to the parent.
    bool handled = false;
    Guarded("TfrmMMView.KeyDown", [this, aEvent, &handled] { handled = FView->CanvasKeyDown(aEvent); });
    if (handled)
        aEvent->accept();
    else
        aEvent->ignore();
}

void TmtMapCanvas::keyReleaseEvent(QKeyEvent* aEvent)
{
    Guarded("TfrmMMView.KeyUp", [this, aEvent] { FView->CanvasKeyUp(aEvent); });
    aEvent->ignore();
}

void TmtMapCanvas::wheelEvent(QWheelEvent* aEvent)
{
    Guarded("TfrmMMView.MouseWheel", [this, aEvent] { FView->CanvasWheel(aEvent); });
    // Accepted whatever the view did, so that no parent scrolls on the same turn of the wheel.
    aEvent->accept();
}

void TmtMapCanvas::dragEnterEvent(QDragEnterEvent* aEvent)
{
    Guarded("TfrmMMView.DragEnter", [this, aEvent] { FView->CanvasDragEnter(aEvent); });
}

void TmtMapCanvas::dragMoveEvent(QDragMoveEvent* aEvent)
{
    Guarded("TfrmMMView.DragOver", [this, aEvent] { FView->CanvasDragMove(aEvent); });
}

void TmtMapCanvas::dragLeaveEvent(QDragLeaveEvent* aEvent)
{
    Guarded("TfrmMMView.DragLeave", [this, aEvent] { FView->CanvasDragLeave(aEvent); });
}

void TmtMapCanvas::dropEvent(QDropEvent* aEvent)
{
    Guarded("TfrmMMView.Drop", [this, aEvent] { FView->CanvasDrop(aEvent); });
}

void TmtMapCanvas::inputMethodEvent(QInputMethodEvent* aEvent)
{
    Guarded("TfrmMMView.InputMethod", [this, aEvent] { FView->CanvasInputMethod(aEvent); });
}

void TmtMapCanvas::resizeEvent(QResizeEvent* aEvent)
{
    QAbstractScrollArea::resizeEvent(aEvent);
    // The limits must fit the new size before the view reads them in CanvasResized.
    UpdateBars();
    Guarded("TfrmMMView.Resize", [this] { FView->CanvasResized(); });
}

void TmtMapCanvas::scrollContentsBy(int, int)
{
    // The base class is not called, so repainting after a scroll is left to the view. The bars
    // already hold their new values.
    Guarded("TfrmMMView.Scroll", [this] { FView->CanvasScrolled(); });
}
