// Filled outlines that reach far past the device, or past the painter's clip,
// are cut to what can show before they are rasterised; what lands on the
// device must not change (strokes are drawn as they are).

#include "BrcTest.h"

#include "painter/mmPaintPrimitives.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QTransform>

namespace {

QImage Canvas()
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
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
        auto begin = [&](QPainter& p) {
            if (!clip.isNull())
                p.setClipRect(clip);
            p.setTransform(transform);
            p.setRenderHint(QPainter::Antialiasing, true);
        };
        QImage expected = Canvas();
        {
            QPainter p(&expected);
            begin(p);
            QPainterPath winding = path;
            winding.setFillRule(Qt::WindingFill);
            p.fillPath(winding, QBrush(color));
        }
        QImage actual = Canvas();
        {
            QPainter p(&actual);
            begin(p);
            FillOutline(p, path, QBrush(color));
        }
        QVERIFY(expected != Canvas()); // the row does reach the device
        // Cutting may shift an anti-aliased edge pixel slightly, never more.
        QVERIFY2(LargestChannelDifference(expected, actual) <= 40,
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
