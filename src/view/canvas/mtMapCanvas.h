#pragma once

// TmtMapCanvas: the scroll box of the map view. Its content is the page of the
// map at the view's zoom, placed at PaintBoxRect (content pixels; at (0, 0)
// when the page is larger than the view, centred with a margin otherwise),
// inside a scrollable range that may be larger than the page. The viewport
// shows the part of the painter's back buffer in view, the page's drop shadow
// and the workspace colour around the page; it draws nothing of the map
// itself. Mouse, key, wheel and paint events of the viewport go to the view.
//
// Coordinates: content = viewport + scroll position; page = content -
// PaintBoxRect().topLeft().

#include "common/MyUtilsScrollBox.h"

#include <QAbstractScrollArea>
#include <QRect>

class TfrmMMView;

class TmtMapCanvas : public QAbstractScrollArea, public ImtScrollBox {
    Q_OBJECT
public:
    TmtMapCanvas(TfrmMMView* aView, QWidget* aParent);

    // The page inside the content (pixels) and the scrollable range.
    const QRect& PaintBoxRect() const { return FPaintBox; }
    void SetPaintBoxRect(const QRect& aRect) { FPaintBox = aRect; }
    int RangeX() const { return FRangeX; }
    int RangeY() const { return FRangeY; }
    // Sets the ranges; the bars' maximum is range - client size (never below 0).
    void SetRanges(int aRangeX, int aRangeY);
    // The drop shadows of a page smaller than the view (content pixels; empty: none).
    QRect RightShadow;
    QRect BottomShadow;
    bool ShadowsVisible = false;

    // The page pixel under a viewport pixel and back.
    QPoint ViewportToPage(const QPoint& aViewportPos) const;
    QPoint PageToViewport(const QPoint& aPagePos) const;
    // The part of the page in view (page pixels, cut to the page size aPageSize).
    QRect VisiblePageRect(const QSize& aPageSize) const;

    bool IsHorzBarVisible() const;
    bool IsVertBarVisible() const;

    // ImtScrollBox.
    int ScrollPosition(TmtScrollBarKind aBar) const override;
    void SetScrollPosition(TmtScrollBarKind aBar, int aPosition) override;
    int ScrollRange(TmtScrollBarKind aBar) const override;
    int ScrollMargin(TmtScrollBarKind) const override { return 0; }
    int ClientSize(TmtScrollBarKind aBar) const override;
    // The client size with no scroll bar shown, whether or not one shows.
    QSize FullClientSize() const { return maximumViewportSize(); }

protected:
    bool event(QEvent* aEvent) override;
    bool viewportEvent(QEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBars();

    TfrmMMView* FView;
    QRect FPaintBox;
    int FRangeX = 0;
    int FRangeY = 0;
};
