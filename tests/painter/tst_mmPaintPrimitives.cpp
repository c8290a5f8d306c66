// Filled outlines that reach far past the device, or past the painter's clip,
// are cut to what can show before they are rasterised; what lands on the
// device must not change (strokes are drawn as they are). Tall outlines are
// filled in bands of rows, which must not change the picture either.

#include "BrcTest.h"

#include "painter/mmPaintPrimitives.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRect>
#include <QTransform>

namespace {

QImage Canvas(int aHeight = 120)
{
    QImage image(200, aHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

int LargestChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

// aPath filled on a canvas of aHeight rows through a painter with aTransform
// and (when not null) the clip aClip: by QPainter itself with the winding
// rule (aReference) or by FillOutline.
QImage PrimFilledCanvas(const QTransform& aTransform, const QPainterPath& aPath, const QRect& aClip,
    const QColor& aColor, int aHeight, bool aReference)
{
    QImage image = Canvas(aHeight);
    QPainter p(&image);
    if (!aClip.isNull())
        p.setClipRect(aClip);
    p.setTransform(aTransform);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (aReference) {
        QPainterPath winding = aPath;
        winding.setFillRule(Qt::WindingFill);
        p.fillPath(winding, QBrush(aColor));
    } else {
        FillOutline(p, aPath, QBrush(aColor));
    }
    return image;
}

} // namespace

class TestPaintPrimitives : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longOutlineDrawsTheSameWhenCut_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QRect>("clip"); // device pixels; null: none
        QPainterPath taper; // a tapered link from far outside, ending on the device
        taper.moveTo(-50000, -30000);
        taper.lineTo(150, 70);
        taper.lineTo(140, 80);
        taper.lineTo(-50000, -29982);
        taper.closeSubpath();
        QPainterPath curve; // a curved band crossing the device
        curve.moveTo(-20000, 60);
        curve.cubicTo(-5000, -4000, 5000, 4000, 20000, 60);
        curve.lineTo(20000, 75);
        curve.cubicTo(5000, 4015, -5000, -3985, -20000, 75);
        curve.closeSubpath();
        QPainterPath inside; // fits the device: drawn as it is
        inside.addEllipse(QRectF(20, 20, 80, 60));
        const QRect strip(0, 40, 200, 40); // a strip uncovered by a scroll
        QTest::newRow("taper") << QTransform() << taper << QRect();
        QTest::newRow("taper zoomed and scrolled")
            << QTransform::fromTranslate(-30, -20).scale(2, 2) << taper << QRect();
        QTest::newRow("curve") << QTransform() << curve << QRect();
        QTest::newRow("inside") << QTransform() << inside << QRect();
        QTest::newRow("taper through a strip") << QTransform() << taper << strip;
        QTest::newRow("curve through a strip, scrolled")
            << QTransform::fromTranslate(-10, 15) << curve << strip;
    }
    void longOutlineDrawsTheSameWhenCut()
    {
        QFETCH(QTransform, transform);
        QFETCH(QPainterPath, path);
        QFETCH(QRect, clip);
        const QColor color(30, 90, 200);
        const QImage expected = PrimFilledCanvas(transform, path, clip, color, 120, true);
        const QImage actual = PrimFilledCanvas(transform, path, clip, color, 120, false);
        QVERIFY(expected != Canvas()); // the row does reach the device
        // Cutting may shift an anti-aliased edge pixel slightly, never more.
        QVERIFY2(LargestChannelDifference(expected, actual) <= 40,
            qPrintable(QString::number(LargestChannelDifference(expected, actual))));
    }

    // Outlines that fit the device but run over most of its height, as long
    // links and their shadows do in a zoomed-out view.
    void tallOutlineDrawsTheSameInBands_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QRect>("clip"); // device pixels; null: none
        QPainterPath wedge; // a straight taper, 18 pixels wide at the top
        wedge.moveTo(91, 3.5);
        wedge.lineTo(109, 3.5);
        wedge.lineTo(101.3, 590.2);
        wedge.lineTo(99.7, 590.2);
        wedge.closeSubpath();
        QPainterPath curveShadow; // a curved link's shadow: the stroke of a curve
        {
            QPainterPath link(QPointF(20, 10));
            link.quadTo(QPointF(30, 500), QPointF(190, 590));
            QPainterPathStroker stroker;
            stroker.setWidth(1);
            stroker.setCapStyle(Qt::FlatCap);
            stroker.setJoinStyle(Qt::MiterJoin);
            curveShadow = stroker.createStroke(link).translated(4, 4);
        }
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(10.5, 5.25, 170.2, 580.7));
        QPainterPath ring = ellipse; // two subpaths, wound the same way
        ring.addEllipse(QRectF(40, 60, 100, 400));
        const double pageTop = 762611; // far down a tall page, scrolled to
        QTest::newRow("wedge") << QTransform() << wedge << QRect();
        QTest::newRow("wedge far down the page")
            << QTransform::fromTranslate(-3, -pageTop) << wedge.translated(3, pageTop) << QRect();
        QTest::newRow("curve shadow") << QTransform() << curveShadow << QRect();
        QTest::newRow("curve shadow far down the page")
            << QTransform::fromTranslate(0, -pageTop) << curveShadow.translated(0, pageTop) << QRect();
        QTest::newRow("ellipse") << QTransform() << ellipse << QRect();
        QTest::newRow("two ellipses") << QTransform() << ring << QRect();
        QTest::newRow("wedge through a strip") << QTransform() << wedge << QRect(0, 150, 200, 250);
        QTest::newRow("wedge zoomed") << QTransform::fromScale(1.0, 0.9) << wedge << QRect();
    }
    void tallOutlineDrawsTheSameInBands()
    {
        QFETCH(QTransform, transform);
        QFETCH(QPainterPath, path);
        QFETCH(QRect, clip);
        const QColor color(176, 176, 176);
        const QImage expected = PrimFilledCanvas(transform, path, clip, color, 600, true);
        const QImage actual = PrimFilledCanvas(transform, path, clip, color, 600, false);
        QVERIFY(expected != Canvas(600));
        // No seam between bands: at most the last step of an edge pixel.
        QVERIFY2(LargestChannelDifference(expected, actual) <= 1,
            qPrintable(QString::number(LargestChannelDifference(expected, actual))));
    }

    void outlineWhollyOffTheDeviceDrawsNothing()
    {
        QPainterPath far;
        far.addRect(QRectF(-90000, -90000, 50000, 400));
        QImage image = Canvas();
        {
            QPainter p(&image);
            FillOutline(p, far, QBrush(Qt::black));
        }
        QCOMPARE(image, Canvas());
    }
};

BRC_TEST_MAIN(TestPaintPrimitives)
#include "tst_mmPaintPrimitives.moc"
