// The paint buffer holds one viewport of the page; backing patches save and
// restore its pixels in page coordinates.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "painter/mmPaintBuffer.h"

// Checks the paint buffer through its pixels and its reported state, with no painter or map
// involved. Each test builds its own buffer and sets the page size before the viewport, because
// the viewport is cut against the page. Drawing, probing, backing up and flushing then all use
// page coordinates, while the image itself starts at the viewport's top left corner.
class TestPaintBuffer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewportIsCutToPage_data()
    {
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QRect>("viewport");
        QTest::newRow("empty: whole page") << QRect() << QRect(0, 0, 400, 300);
        QTest::newRow("inside") << QRect(50, 40, 100, 80) << QRect(50, 40, 100, 80);
        // Only 400 - 350 = 50 columns and 300 - 250 = 50 rows of the page remain.
        QTest::newRow("beyond the page") << QRect(350, 250, 200, 200) << QRect(350, 250, 50, 50);
    }
    void viewportIsCutToPage()
    {
        QFETCH(QRect, asked);
        QFETCH(QRect, viewport);
        TmmPaintBuffer pb;
        SetPage(pb, 400, 300);
        pb.SetViewport(asked, 96);
        QCOMPARE(pb.Viewport(), viewport);
        QCOMPARE(pb.Image().size(), viewport.size());
        QCOMPARE(pb.Image().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(pb.Image().logicalDpiY(), 96);
    }

    // Moving or resizing the viewport, or changing the page, leaves pixels
    // that no longer show it: the buffer is stale until the next full drawing.
    void staleUntilDrawnAgain()
    {
        TmmPaintBuffer pb;
        SetPage(pb, 400, 300);
        pb.SetViewport(QRect(0, 0, 100, 100), 96);
        QVERIFY(pb.IsStale());
        pb.MarkDrawn(1);
        // Asking for the same rectangle and dpi again must keep the drawn pixels valid.
        pb.SetViewport(QRect(0, 0, 100, 100), 96);
        QVERIFY(!pb.IsStale());
        pb.SetViewport(QRect(10, 0, 100, 100), 96);
        QVERIFY(pb.IsStale());
        pb.MarkDrawn(1);
        // The viewport still fits the wider page, so the page change alone must make the buffer
        // stale.
        SetPage(pb, 500, 300);
        QVERIFY(pb.IsStale());
    }

    // The canvas takes page pixels.
    void canvasDrawsInPagePixels()
    {
        TmmPaintBuffer pb;
        SetPage(pb, 400, 300);
        pb.SetViewport(QRect(100, 50, 100, 100), 96);
        pb.Image().fill(Qt::white);
        {
            // The block ends the update before the pixels are read.
            TmmPaintBufferUpdate update(pb);
            pb.Canvas().fillRect(QRect(120, 60, 1, 1), Qt::red);
        }
        QCOMPARE(RgbAt(pb, 120, 60), qRgb(255, 0, 0));
        // The same pixel in image coordinates: 120 - 100 = 20 and 60 - 50 = 10.
        QCOMPARE(pb.Image().pixel(20, 10), qRgb(255, 0, 0));
    }

    void patchRestoresPixels()
    {
        TmmPaintBuffer pb;
        SetPage(pb, 400, 300);
        pb.SetViewport(QRect(100, 50, 200, 200), 96);
        pb.Image().fill(Qt::white);
        TBakBitmap32 bak;
        QVERIFY(bak.IsEmpty());
        // The part outside the viewport holds no pixels.
        bak.Backup({ 90, 60, 130, 90 }, pb);
        // Left 90 is cut to the viewport's 100, so columns 100 to 130 and rows 60 to 90 remain, 30
        // x 30.
        QCOMPARE(bak.FTopLeft.X, 100);
        QCOMPARE(bak.FBmp.size(), QSize(30, 30));
        {
            TmmPaintBufferUpdate update(pb);
            // Half-transparent blue blends with the white below, over exactly the saved area.
            pb.Canvas().fillRect(QRect(100, 60, 30, 30), QColor(0, 0, 255, 128));
        }
        QVERIFY(RgbAt(pb, 110, 70) != qRgb(255, 255, 255));
        bak.Restore(pb);
        // Probing the whole viewport also catches a patch put back at the wrong place.
        QCOMPARE(PixelsNotOf(pb, QRect(100, 50, 200, 200), qRgb(255, 255, 255)), 0);
        bak.Clear();
        QVERIFY(bak.IsEmpty());
    }

    void flushGivesPagePixelsOfTheViewport()
    {
        TmmPaintBuffer pb;
        SetPage(pb, 400, 300);
        pb.SetViewport(QRect(100, 50, 200, 100), 96);
        QList<QRect> flushed;
        pb.OnFlush = [&](const QRect& r) { flushed << r; };
        pb.Flush();
        pb.Flush(QRect(0, 0, 150, 60));
        // This area misses the viewport, so no third rectangle may arrive.
        pb.Flush(QRect(0, 0, 10, 10));
        QCOMPARE(flushed, (QList<QRect> { QRect(100, 50, 200, 100), QRect(100, 50, 50, 10) }));
    }
};

BRC_TEST_MAIN(TestPaintBuffer)
#include "tst_mmPaintBuffer.moc"
