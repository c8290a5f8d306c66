/*
 * Tests for the shared helper object: turning key codes into characters, making one colour of an
 * image transparent and copying pictures into images. Each test reaches the helper through
 * mtHelper. Qt Test calls cleanupTestCase after the last test, and the helper is released there.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"

class TestMyUtilsCtrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void virtualKeyToChar_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("shift");
        QTest::addColumn<QChar>("ch");
        QTest::newRow("2") << 50 << 0u << QChar(u'2');
        QTest::newRow("shift 2") << 50 << unsigned(ssShift) << QChar(u'@');
        // Shift gives the symbol only on its own; with Ctrl held too, the plain digit comes back.
        QTest::newRow("shift ctrl 2") << 50 << unsigned(ssShift | ssCtrl) << QChar(u'2');
        QTest::newRow("shift 0") << 48 << unsigned(ssShift) << QChar(u')');
        QTest::newRow("shift 9") << 57 << unsigned(ssShift) << QChar(u'(');
        // The numeric pad ignores Shift, unlike the digit row above.
        QTest::newRow("numpad 7 shifted") << 103 << unsigned(ssShift) << QChar(u'7');
        QTest::newRow("numpad divide") << 111 << 0u << QChar(u'/');
        QTest::newRow("semicolon") << 186 << 0u << QChar(u';');
        QTest::newRow("colon") << 186 << unsigned(ssShift) << QChar(u':');
        QTest::newRow("backslash") << 220 << 0u << QChar(u'\\');
        QTest::newRow("bar") << 220 << unsigned(ssShift) << QChar(u'|');
        QTest::newRow("quote") << 222 << unsigned(ssShift) << QChar(u'"');
        QTest::newRow("tilde") << 192 << unsigned(ssShift) << QChar(u'~');
        // QChar(0) means "no character". Letters are not translated here.
        QTest::newRow("letter A") << 65 << 0u << QChar(0);
        QTest::newRow("numpad separator") << 108 << 0u << QChar(0);
    }
    void virtualKeyToChar()
    {
        QFETCH(int, key);
        QFETCH(unsigned, shift);
        QFETCH(QChar, ch);
        QCOMPARE(mtHelper->VirtualKeyToChar(key, shift), ch);
    }

    void transparentColor()
    {
        QImage img(2, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, qRgba(10, 20, 30, 255));
        // One step off in blue, so the match has to be exact.
        img.setPixel(1, 0, qRgba(10, 20, 31, 255));
        mtHelper->SetTransparentColor(img, qRgb(10, 20, 30));
        QCOMPARE(img.pixel(0, 0), qRgba(10, 20, 30, 0)); // colour bytes stay
        QCOMPARE(img.pixel(1, 0), qRgba(10, 20, 31, 255));
        // A single pixel of exactly the key colour stays opaque: an image of this size is left
        // alone.
        QImage one(1, 1, QImage::Format_ARGB32);
        one.setPixel(0, 0, qRgba(10, 20, 30, 255));
        mtHelper->SetTransparentColor(one, qRgb(10, 20, 30));
        QCOMPARE(one.pixel(0, 0), qRgba(10, 20, 30, 255));
    }

    void pictures()
    {
        QImage src(3, 2, QImage::Format_ARGB32);
        // The low alpha shows that the copy keeps transparency, as QImage's comparison includes it
        // for this format.
        src.fill(qRgba(1, 2, 3, 4));
        QImage copy;
        QVERIFY(mtHelper->Bmp32ToBmp(src, copy));
        QCOMPARE(copy, src);
        QImage dest(5, 5, QImage::Format_ARGB32);
        dest.fill(Qt::white);
        mtHelper->PictureToBitmap32(QImage(), dest); // empty picture: unchanged
        QCOMPARE(dest.size(), QSize(5, 5));
        QPicture pic;
        {
            // The inner scope ends the painter, which completes the recording before the picture
            // is played back.
            QPainter p(&pic);
            p.fillRect(QRect(0, 0, 2, 2), Qt::red);
        }
        mtHelper->PictureToBitmap32(pic, dest);
        // The picture is drawn over what is there: its 2 x 2 square turns red and the far corner
        // stays white.
        QCOMPARE(dest.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(dest.pixelColor(4, 4), QColor(Qt::white));
    }

    void cleanupTestCase() { ReleaseMtHelper(); }
};

BRC_TEST_MAIN(TestMyUtilsCtrl)
#include "tst_MyUtilsCtrl.moc"
