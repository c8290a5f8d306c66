// The map view's canvas: zoom and page layout, redrawing on change
// notifications, the mouse-idle work, the pan pad, and what the canvas shows.

#include "ViewTestHost.h"

#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/StNavigator.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

using ViewTest::THost;

namespace {

// A view that counts its drawings and its mouse-idle work.
class TWatchedView : public TfrmMMView {
public:
    using TfrmMMView::TfrmMMView;
    int Draws = 0;
    int FloatingRefreshes = 0;
    int HoverHints = 0;
    bool FullDrawMindMap(
        const TUpdateStatusTypes& aStatus, bool aFlush, bool DrawMapOnly, bool UseWhite) override
    {
        ++Draws;
        return TfrmMMView::FullDrawMindMap(aStatus, aFlush, DrawMapOnly, UseWhite);
    }

protected:
    void RefreshFloatingButtons() override { ++FloatingRefreshes; }
    void ShowHoverHint() override { ++HoverHints; }
};

// Counts the timer events of the objects it filters.
class TPadTimerCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Timer)
            ++Count;
        return false;
    }
};

TWatchedView* Watched(THost& aHost) { return static_cast<TWatchedView*>(aHost.View); }

// A map whose page is exactly aWidth x aHeight inches (no topic outside it).
std::unique_ptr<TMindMap> MapWithPage(float aWidth, float aHeight)
{
    auto map = ViewTest::BuildMap(2, 2, 1);
    map->SetEnableCheckNeedRecalcPageSize(false);
    map->SetPageWidth(aWidth);
    map->SetPageHeight(aHeight);
    map->CenterMapContent();
    return map;
}

bool IsBlack(const QColor& c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; }

} // namespace

class TestMMViewCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void zoomIsNormalised_data();
    void zoomIsNormalised();
    void sameZoomSendsNoNotice();
    void smallPageIsCentredWithShadows();
    void zoomKeepsTheScrollProportion();
    void nonVisualChangeDrawsNothingButRestartsIdleTimer();
    void idleThresholds_data();
    void idleThresholds();
    void idleTimerStopsOnceItsWorkIsDone();
    void notificationsWhileAnotherViewIsActiveAreIgnored();
    void scrollingRedrawsOnlyTheViewport();
    void scrolledViewMatchesAFreshView_data();
    void scrolledViewMatchesAFreshView();
    void panPadRepeatsWhileHeld();
    void panPadKeepsSizeForSmallValues();
    void nilMapIsRefused();
    void screenshotOfGeneratedMap();
    void mapOpensCentred_data();
    void mapOpensCentred();
};

void TestMMViewCanvas::zoomIsNormalised_data()
{
    QTest::addColumn<float>("pageWidth");
    QTest::addColumn<float>("asked");
    QTest::addColumn<float>("expected");
    // At 96 px/in a 20 x 10 in page caps zooming in at 5000 / 96 / 20.
    QTest::newRow("capped by the width") << 20.0f << 3.0f << float(5000.0 / 96 / 20);
    QTest::newRow("below the cap") << 20.0f << 2.0f << 2.0f;
    // A page past the cap at 100 %: zooming in stops at 100 %, never zooms out.
    QTest::newRow("wide page stays at one") << 60.0f << 1.5f << 1.0f;
    QTest::newRow("no cap at or below one") << 60.0f << 0.9f << 0.9f;
    QTest::newRow("at least 0.1") << 20.0f << 0.05f << 0.1f;
}

void TestMMViewCanvas::zoomIsNormalised()
{
    QFETCH(float, pageWidth);
    QFETCH(float, asked);
    QFETCH(float, expected);
    auto host = THost::Create(MapWithPage(pageWidth, 10));
    host->View->SetZoomRate(asked);
    QCOMPARE(host->View->ZoomRate(), expected);
    QCOMPARE(host->Map->GetZoomRate(), expected);
}

void TestMMViewCanvas::sameZoomSendsNoNotice()
{
    auto host = THost::Create(MapWithPage(20, 10));
    struct TZoomNotices : ViewTest::TViewServicesStub {
        int Count = 0;
        void ViewZoomRateChanged(TfrmBaseMMView*) override { ++Count; }
    } notices;
    host->View->SetZoomRate(3.0f);
    QCOMPARE(notices.Count, 1);
    host->View->SetZoomRate(3.0f); // normalises to the same cap
    host->View->SetZoomRate(host->View->ZoomRate());
    QCOMPARE(notices.Count, 1);
}

void TestMMViewCanvas::smallPageIsCentredWithShadows()
{
    auto host = THost::Create(MapWithPage(20, 10), QSize(800, 600));
    host->View->SetZoomRate(0.25f); // 480 x 240 pixels
    QApplication::processEvents();
    TmtMapCanvas* sb = host->Canvas();
    const QSize client = host->Viewport()->size();
    QCOMPARE(sb->PaintBoxRect(), QRect((client.width() - 480) / 2, (client.height() - 240) / 2, 480, 240));
    QCOMPARE(sb->RangeX(), 480 + 9);
    QCOMPARE(sb->RangeY(), 240 + 109);
    const QRect page = sb->PaintBoxRect();
    const QPoint scroll(sb->ScrollPosition(TmtScrollBarKind::sbkHorizontal),
        sb->ScrollPosition(TmtScrollBarKind::sbkVertical));
    auto vp = [&](int x, int y) { return QPoint(x, y) - scroll; };
    // The shadow: 3 pixels right of the page (from 3 pixels below its top) and below it.
    QVERIFY(IsBlack(host->PixelAt(vp(page.right() + 2, page.top() + 100))));
    QVERIFY(IsBlack(host->PixelAt(vp(page.left() + 100, page.bottom() + 2))));
    QVERIFY(!IsBlack(host->PixelAt(vp(page.right() + 2, page.top() + 1))));
    // The page shows the map's background; outside the page the workspace colour.
    const QColor bg = Color32ToQColor(host->Map->GetBgColor());
    QCOMPARE(host->PixelAt(vp(page.left() + 2, page.top() + 2)).rgb(), bg.rgb());
    QCOMPARE(host->PixelAt(vp(page.left() - 10, page.top() + 10)).rgb(),
        host->View->palette().color(QPalette::Dark).rgb());
}

void TestMMViewCanvas::zoomKeepsTheScrollProportion()
{
    auto host = THost::Create(MapWithPage(20, 10), QSize(800, 600));
    QScrollBar* bar = host->Canvas()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const double before = double(bar->value()) / bar->maximum();
    host->View->SetZoomRate(2.0f);
    QApplication::processEvents();
    QVERIFY(bar->maximum() > 0);
    const double after = double(bar->value()) / bar->maximum();
    QVERIFY2(qAbs(after - before) < 0.01, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void TestMMViewCanvas::nonVisualChangeDrawsNothingButRestartsIdleTimer()
{
    auto host = THost::Create<TWatchedView>(ViewTest::BuildMap(2, 2, 1));
    TWatchedView* view = Watched(*host);
    view->timerMouseIdleTime()->stop();
    view->MouseIdleTick(); // clears pending work
    view->Draws = 0;
    host->Map->AddChangedType(ustGlyphNonVisualPropModified, true);
    QCOMPARE(view->Draws, 0);
    QVERIFY(view->timerMouseIdleTime()->isActive());
    QVERIFY(view->IdleWorkPending());
    // A visual change draws, with its change set.
    host->Map->AddChangedType(ustGlyphVisualPropModified, true);
    QCOMPARE(view->Draws, 1);
}

void TestMMViewCanvas::idleThresholds_data()
{
    QTest::addColumn<int>("restMs");
    QTest::addColumn<int>("floating");
    QTest::addColumn<int>("hints");
    QTest::addColumn<bool>("broughtIntoView");
    QTest::newRow("moving") << 5 << 0 << 0 << false;
    QTest::newRow("20 ms") << 25 << 1 << 0 << false;
    QTest::newRow("150 ms") << 150 << 1 << 0 << false;
    QTest::newRow("200 ms") << 250 << 1 << 0 << true;
    QTest::newRow("700 ms") << 750 << 1 << 1 << true;
}

void TestMMViewCanvas::idleThresholds()
{
    QFETCH(int, restMs);
    QFETCH(int, floating);
    QFETCH(int, hints);
    QFETCH(bool, broughtIntoView);
    auto host = THost::Create<TWatchedView>(ViewTest::BuildMap(2, 2, 1));
    TWatchedView* view = Watched(*host);
    // A rest that started at the first tick; the hover flag of the last change is set.
    view->CurrentTool()->SetLastMouseMoveTickCnt(TmtDrawingTool::TickCount());
    view->MouseIdleTick();
    view->FloatingRefreshes = 0;
    view->HoverHints = 0;
    host->Map->AddChangedType(ustMouseOverTopicChanged, true);
    view->timerMouseIdleTime()->stop();
    QVERIFY(view->BringMouseOverTopicIntoViewPending());
    view->CurrentTool()->SetLastMouseMoveTickCnt(TmtDrawingTool::TickCount() - uint32_t(restMs));
    view->MouseIdleTick();
    QCOMPARE(view->FloatingRefreshes, floating);
    QCOMPARE(view->HoverHints, hints);
    QCOMPARE(!view->BringMouseOverTopicIntoViewPending(), broughtIntoView);
    // The hint shows once per hover change.
    view->MouseIdleTick();
    QCOMPARE(view->HoverHints, hints);
}

void TestMMViewCanvas::idleTimerStopsOnceItsWorkIsDone()
{
    auto host = THost::Create<TWatchedView>(ViewTest::BuildMap(2, 2, 1));
    TWatchedView* view = Watched(*host);
    host->Map->AddChangedType(ustMouseOverTopicChanged, true);
    QVERIFY(view->timerMouseIdleTime()->isActive());
    // The mouse rests: the floating buttons, the bringing into view and the
    // hint are done, and the timer stops.
    view->CurrentTool()->SetLastMouseMoveTickCnt(TmtDrawingTool::TickCount() - 800);
    view->MouseIdleTick();
    QCOMPARE(view->HoverHints, 1);
    QVERIFY(!view->timerMouseIdleTime()->isActive());
    // The next mouse move over the canvas starts it again.
    QTest::mouseMove(host->Viewport(), QPoint(30, 30));
    QVERIFY(view->timerMouseIdleTime()->isActive());
}

void TestMMViewCanvas::notificationsWhileAnotherViewIsActiveAreIgnored()
{
    auto host = THost::Create<TWatchedView>(ViewTest::BuildMap(2, 2, 1));
    TWatchedView* view = Watched(*host);
    host->MindMapViewActive = false;
    view->Draws = 0;
    host->Map->AddChangedType(ustGlyphVisualPropModified, true);
    QCOMPARE(view->Draws, 0);
    host->MindMapViewActive = true;
    view->OnViewActivated();
    QCOMPARE(view->Draws, 1);
}

void TestMMViewCanvas::scrollingRedrawsOnlyTheViewport()
{
    auto host = THost::Create(ViewTest::BuildMap(6, 6, 4), QSize(640, 480));
    host->View->SetZoomRate(2.0f);
    QApplication::processEvents();
    const QSize client = host->Viewport()->size();
    QScrollBar* h = host->Canvas()->horizontalScrollBar();
    QVERIFY(h->maximum() > 100);
    h->setValue(h->maximum() / 2);
    host->Viewport()->repaint();
    const TmmPaintBuffer& buffer = host->View->PaintBuffer();
    QCOMPARE(buffer.Image().size(), client);
    QCOMPARE(buffer.Viewport().topLeft(), host->Canvas()->ViewportToPage(QPoint(0, 0)));
    const QRect before = buffer.Viewport();
    h->setValue(h->value() + 40);
    host->Viewport()->repaint();
    QCOMPARE(buffer.Viewport(), before.translated(40, 0));
    QVERIFY(!buffer.IsStale());
}

void TestMMViewCanvas::scrolledViewMatchesAFreshView_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("down") << 0 << 40;
    QTest::newRow("left") << -40 << 0;
    QTest::newRow("both") << 30 << -20;
}

// What the viewport shows after a scroll (old pixels shifted, the rest
// drawn) is what a view opened at that position shows, with the selection and
// the hover frame. The main topics' links run far out of view; such paths are
// cut to the buffer before drawing, and the kept pixels come from the cut at
// the old position, so their anti-aliasing may differ by a few levels.
void TestMMViewCanvas::scrolledViewMatchesAFreshView()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    auto prepare = [](THost& aHost) {
        aHost.View->SetZoomRate(2.0f);
        TMindMap& map = *aHost.Map;
        TmtUpdateScope scope(&map);
        map.SelectSingleGlyph(ViewTest::FindTopic(map, QStringLiteral("R3")));
        map.SetMouseOverGlyph(ViewTest::FindTopic(map, QStringLiteral("R3.2")));
    };
    auto moveTo = [](THost& aHost, int x, int y) {
        aHost.Canvas()->horizontalScrollBar()->setValue(x);
        aHost.Canvas()->verticalScrollBar()->setValue(y);
        aHost.Viewport()->repaint();
    };
    auto scrolled = THost::Create(ViewTest::BuildMap(6, 6, 4), QSize(640, 480));
    prepare(*scrolled);
    // Start with R3 in the middle of the view.
    const QPoint r3 = scrolled->Canvas()->ViewportToPage(
        scrolled->ViewportPointOf(ViewTest::FindTopic(*scrolled->Map, QStringLiteral("R3"))));
    const QPoint start = r3 + scrolled->Canvas()->PaintBoxRect().topLeft()
        - QPoint(scrolled->Viewport()->width() / 2, scrolled->Viewport()->height() / 2);
    moveTo(*scrolled, start.x(), start.y());
    const QPoint before(
        scrolled->Canvas()->horizontalScrollBar()->value(), scrolled->Canvas()->verticalScrollBar()->value());
    moveTo(*scrolled, before.x() + dx, before.y() + dy);
    const QPoint after(
        scrolled->Canvas()->horizontalScrollBar()->value(), scrolled->Canvas()->verticalScrollBar()->value());
    QCOMPARE(after, before + QPoint(dx, dy)); // there was room to scroll
    const QImage shown = scrolled->Viewport()->grab().toImage();

    auto fresh = THost::Create(ViewTest::BuildMap(6, 6, 4), QSize(640, 480));
    prepare(*fresh);
    moveTo(*fresh, after.x(), after.y());
    const QImage expected = fresh->Viewport()->grab().toImage();
    QCOMPARE(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const QRgb q = expected.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16
                || std::abs(qBlue(p) - qBlue(q)) > 16;
        }
    if (differing) {
        const QDir dir(QCoreApplication::applicationDirPath());
        shown.save(dir.filePath(QStringLiteral("scrolled_view.png")));
        expected.save(dir.filePath(QStringLiteral("fresh_view.png")));
    }
    QCOMPARE(differing, 0);
}

void TestMMViewCanvas::panPadRepeatsWhileHeld()
{
    auto host = THost::Create(MapWithPage(40, 30), QSize(640, 480));
    TStNavigator* pad = host->View->btnNav();
    pad->show();
    host->View->PlaceCornerControls();
    QScrollBar* h = host->Canvas()->horizontalScrollBar();
    h->setValue(h->maximum() / 2);
    const int start = h->value();
    QToolButton* left = pad->Button(1); // "NAV_LEFT"
    QTest::mousePress(left, Qt::LeftButton);
    QCOMPARE(pad->ActiveButton(), 1);
    const int afterPress = h->value();
    QVERIFY(afterPress < start); // one step at once
    // Held, the step repeats: four steps and more come however busy the machine is.
    QTRY_VERIFY2(
        start - h->value() >= 4 * (start - afterPress), qPrintable(QString::number(start - h->value())));
    QTest::mouseRelease(left, Qt::LeftButton);
    QCOMPARE(pad->ActiveButton(), 0);
    const int released = h->value();
    // Nothing repeats, and no timer of the pad runs, once it is released.
    TPadTimerCounter timers;
    for (QObject* o : pad->findChildren<QObject*>())
        o->installEventFilter(&timers);
    QTest::qWait(60);
    QCOMPARE(h->value(), released);
    QCOMPARE(timers.Count, 0);
    // The centre button centres the map.
    QTest::mouseClick(pad->Button(5), Qt::LeftButton);
    QCOMPARE(h->value(), (host->Canvas()->RangeX() - host->Viewport()->width()) / 2);
}

void TestMMViewCanvas::panPadKeepsSizeForSmallValues()
{
    TStNavigator pad;
    pad.SetSize(60);
    QCOMPARE(pad.Size(), 60);
    pad.SetSize(8);
    QCOMPARE(pad.Size(), 60);
    QCOMPARE(pad.size(), QSize(60, 60));
    // Each button is a third of the inside.
    const int b = (60 - 2 * pad.frameWidth()) / 3;
    QCOMPARE(pad.Button(5)->geometry(), QRect(pad.frameWidth() + b, pad.frameWidth() + b, b, b));
}

void TestMMViewCanvas::nilMapIsRefused()
{
    QWidget parent;
    try {
        TfrmMMView view(&parent, nullptr, nullptr);
        QFAIL("a view without a map was made");
    } catch (const EAssertionFailed& e) {
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Assertion failure")));
    }
}

void TestMMViewCanvas::screenshotOfGeneratedMap()
{
    auto host = THost::Create(ViewTest::BuildMap(5, 4, 4), QSize(1200, 800));
    host->View->EnsureTopicAndChildVisible(host->Map->GetRootTopic());
    TmmTopic* r2 = ViewTest::FindTopic(*host->Map, QStringLiteral("R2"));
    QVERIFY(r2);
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->SelectSingleGlyph(r2);
    }
    host->Viewport()->repaint();
    // The root's centre shows its fill, not the page background.
    const QColor bg = Color32ToQColor(host->Map->GetBgColor());
    const QPoint rootPx = host->ViewportPointOf(host->Map->GetRootTopic());
    QVERIFY(host->Viewport()->rect().contains(rootPx));
    QVERIFY(host->PixelAt(rootPx) != bg);
    const QString file
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("view_map.png"));
    QVERIFY(host->Window->grab().save(file));
}

void TestMMViewCanvas::mapOpensCentred_data()
{
    QTest::addColumn<QSize>("window");
    // The map's A4 page (1123 x 794 pixels) a little larger than the view,
    // and smaller than it.
    QTest::newRow("page larger than the view") << QSize(900, 650);
    QTest::newRow("page smaller than the view") << QSize(1600, 1100);
}

// A newly shown view shows the middle of its page, where the map's content is
// centred: the page's centre is at the viewport's centre.
void TestMMViewCanvas::mapOpensCentred()
{
    QFETCH(QSize, window);
    auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), window);
    const QSize page = host->View->PageSizePx();
    const QPoint centre = host->Canvas()->PageToViewport(QPoint(page.width() / 2, page.height() / 2));
    const QSize client = host->Viewport()->size();
    QVERIFY2(
        std::abs(centre.x() - client.width() / 2) <= 1 && std::abs(centre.y() - client.height() / 2) <= 1,
        qPrintable(QStringLiteral("page centre at %1,%2 in a %3 x %4 viewport")
                       .arg(centre.x())
                       .arg(centre.y())
                       .arg(client.width())
                       .arg(client.height())));
    const QDir dir(QCoreApplication::applicationDirPath());
    QVERIFY(host->Window->grab().save(
        dir.filePath(QStringLiteral("opened_%1x%2.png").arg(window.width()).arg(window.height()))));
}

BRC_TEST_MAIN_WIDGETS(TestMMViewCanvas)
#include "tst_mmViewCanvas.moc"
