// Zoom steps of the map view (the wheel, the zoom keys): the next frame shows
// the last exact picture scaled, the exact picture follows when the steps
// pause or before any other input is handled.

#include "ViewTestHost.h"

#include "model/types/mtColorU.h"
#include "painter/mmPainterU.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>

using ViewTest::THost;

namespace {

std::unique_ptr<THost> MakeZoomHost() { return THost::Create(ViewTest::BuildMap(6, 6, 4), QSize(640, 480)); }

size_t FullRedraws(const THost& aHost) { return aHost.View->Painter().FullRedraws(); }

// Pixels of two images differing by more than 16 in a channel.
int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16
                || std::abs(qBlue(p) - qBlue(q)) > 16;
        }
    return differing;
}

QString BuildFile(const QString& aName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(aName);
}

} // namespace

class TestMtMapViewZoom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepShowsTheScaledPictureThenTheExactOne();
    void clickRightAfterAStepHitsTheTopicAtTheNewZoom();
    void burstOfStepsDrawsOnce();
    void otherInputFinishesTheStep_data();
    void otherInputFinishesTheStep();
};

// The frame after a step is the old picture scaled (no redraw); once the steps
// pause, the viewport shows what a view opened at the new zoom shows.
void TestMtMapViewZoom::stepShowsTheScaledPictureThenTheExactOne()
{
    auto host = MakeZoomHost();
    host->Viewport()->repaint();
    const size_t redraws = FullRedraws(*host);
    host->View->ZoomIn(0.5f);
    QCOMPARE(qRound(host->View->ZoomRate() * 100), 150); // exact at once
    QVERIFY(host->View->ZoomPreviewShown());
    host->Viewport()->repaint();
    QCOMPARE(FullRedraws(*host), redraws);
    // The scaled picture puts the root where the new zoom has it.
    const QPoint root = host->ViewportPointOf(host->Map->GetRootTopic());
    QVERIFY(host->Viewport()->rect().contains(root));
    const QColor bg = Color32ToQColor(host->Map->GetBgColor());
    QVERIFY(host->PixelAt(root) != bg);
    QVERIFY(host->Window->grab().save(BuildFile(QStringLiteral("zoom_step_preview.png"))));

    QTRY_VERIFY_WITH_TIMEOUT(!host->View->ZoomPreviewShown(), 2000);
    QCOMPARE(FullRedraws(*host), redraws + 1);
    const QImage shown = host->Viewport()->grab().toImage();
    const QPoint scroll(
        host->Canvas()->horizontalScrollBar()->value(), host->Canvas()->verticalScrollBar()->value());

    auto fresh = MakeZoomHost();
    fresh->View->SetZoomRate(1.5f);
    fresh->Canvas()->horizontalScrollBar()->setValue(scroll.x());
    fresh->Canvas()->verticalScrollBar()->setValue(scroll.y());
    QVERIFY(!fresh->View->ZoomPreviewShown());
    const QImage expected = fresh->Viewport()->grab().toImage();
    QCOMPARE(shown.size(), expected.size());
    const int differing = DifferingPixels(shown, expected);
    if (differing) {
        shown.save(BuildFile(QStringLiteral("zoom_step_exact.png")));
        expected.save(BuildFile(QStringLiteral("zoom_fresh.png")));
    }
    QCOMPARE(differing, 0);
}

void TestMtMapViewZoom::clickRightAfterAStepHitsTheTopicAtTheNewZoom()
{
    auto host = MakeZoomHost();
    host->Viewport()->repaint();
    const float oldZoom = host->View->ZoomRate();
    host->View->ZoomIn(0.3f);
    QVERIFY(host->View->ZoomPreviewShown());
    host->Viewport()->repaint();
    // A main topic in view at the new zoom that the step moved: at its old
    // place the click would miss it.
    const QRect inner = host->Viewport()->rect().adjusted(20, 20, -20, -20);
    TmmTopic* target = nullptr;
    QPoint at;
    for (TmmTopic* t = host->Map->GetRootTopic()->GetFirstChild(); t && !target; t = t->GetNextSibling()) {
        const QPoint p = host->ViewportPointOf(t);
        const TFloatPoint c = t->GetCenterPoint();
        const QPoint old = host->Canvas()->PageToViewport(
            QPoint(TmtHelperGeo::CanvasXToScreen(c.X, oldZoom), TmtHelperGeo::CanvasYToScreen(c.Y, oldZoom)));
        if (inner.contains(p) && (p - old).manhattanLength() > 30) {
            target = t;
            at = p;
        }
    }
    QVERIFY(target);
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!host->View->ZoomPreviewShown());
    QCOMPARE(host->Map->LastSelectedTopic(), target);
}

void TestMtMapViewZoom::burstOfStepsDrawsOnce()
{
    auto host = MakeZoomHost();
    host->Viewport()->repaint();
    const size_t redraws = FullRedraws(*host);
    for (int i = 0; i < 5; ++i) {
        host->View->ZoomIn(0.1f);
        host->Viewport()->repaint();
        QTest::qWait(TfrmMMView::ZoomRedrawDelayMs / 4);
        QVERIFY(host->View->ZoomPreviewShown());
    }
    QCOMPARE(FullRedraws(*host), redraws);
    QTRY_VERIFY_WITH_TIMEOUT(!host->View->ZoomPreviewShown(), 2000);
    QCOMPARE(FullRedraws(*host), redraws + 1);
    QCOMPARE(qRound(host->View->ZoomRate() * 100), 150);
    QTest::qWait(TfrmMMView::ZoomRedrawDelayMs * 2);
    QCOMPARE(FullRedraws(*host), redraws + 1);
}

void TestMtMapViewZoom::otherInputFinishesTheStep_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("finished");
    QTest::newRow("scroll") << QStringLiteral("scroll") << true;
    QTest::newRow("arrow key") << QStringLiteral("right") << true;
    QTest::newRow("wheel scroll") << QStringLiteral("wheel") << true;
    QTest::newRow("zoom key, another step") << QStringLiteral("ctrl+plus") << false;
}

// Input other than a zoom step first draws the exact picture, so that what it
// works on (a scroll's kept pixels, a tool's feedback) is exact.
void TestMtMapViewZoom::otherInputFinishesTheStep()
{
    QFETCH(QString, input);
    QFETCH(bool, finished);
    auto host = MakeZoomHost();
    host->Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host->Window));
    host->Canvas()->setFocus();
    QTRY_VERIFY(host->Canvas()->hasFocus());
    QApplication::processEvents();
    host->View->ZoomIn(0.5f);
    QVERIFY(host->View->ZoomPreviewShown());
    const size_t redraws = FullRedraws(*host);
    if (input == QLatin1String("scroll")) {
        QScrollBar* v = host->Canvas()->verticalScrollBar();
        QVERIFY(v->maximum() > 40);
        v->setValue(v->value() > 40 ? v->value() - 40 : v->value() + 40);
    } else if (input == QLatin1String("right")) {
        QTest::keyClick(host->Canvas(), Qt::Key_Right);
    } else if (input == QLatin1String("wheel")) {
        const QPoint pos = host->Viewport()->rect().center();
        QWheelEvent wheel(pos, host->Viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host->Viewport(), &wheel);
    } else {
        // Ctrl is pressed first, as a user holds it before the zoom key.
        QTest::keyClick(host->Canvas(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(qRound(host->View->ZoomRate() * 100), 160);
    }
    QCOMPARE(!host->View->ZoomPreviewShown(), finished);
    QCOMPARE(FullRedraws(*host) > redraws, finished);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewZoom)
#include "tst_mtMapViewZoom.moc"
