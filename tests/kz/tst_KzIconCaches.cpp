/*
 * Tests the two icon caches together with picture helpers for straight alpha, format registration
 * and rectangle shadows. Both caches must build the same text key from code, colour, size and
 * font, and the cache tests rest on it: an equal request has to return the same pointer, while a
 * request that differs in colour or size gets its own entry. The last argument of the getters
 * decides whether a miss draws the glyph or just reports nothing. The tests read the returned
 * images but never delete them.
 */
#include "BrcTest.h"
#include "kz/KzGr32AndIconFontsImageListUtilsU.h"
#include "kz/KzIconFontsImageListUtilsU.h"
#include "kz/KzImageUtilsU.h"
#include "platform/mtExceptions.h"

#include <QPainter>

class TestKzIconCaches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<int>("code");
        // The column is unsigned because colours such as 0xFF000008 do not fit in an int.
        QTest::addColumn<quint32>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("key");
        // The key is font, code in five hex digits, colour in eight and size in three, so size 24
        // becomes 018. An empty font name is replaced by the default font, which makes this key
        // equal to that of the next row.
        QTest::newRow("example") << 0xF0415 << 0x000000FFu << 24 << QString()
                                 << QStringLiteral("Material Design Icons Desktop_F0415_000000FF_018");
        QTest::newRow("explicit default font")
            << 0xF0415 << 0x000000FFu << 24 << QStringLiteral("Material Design Icons Desktop")
            << QStringLiteral("Material Design Icons Desktop_F0415_000000FF_018");
        // 0xE001 has four hex digits and gets a leading zero; size 16 becomes 010.
        QTest::newRow("short code padded")
            << 0xE001 << 0u << 16 << QStringLiteral("Icons") << QStringLiteral("Icons_0E001_00000000_010");
        // Three digits are a minimum for the size, not a limit: 4096 is hex 1000 and must not be
        // cut.
        QTest::newRow("large size") << 0xF0415 << 0u << 4096 << QStringLiteral("Icons")
                                    << QStringLiteral("Icons_F0415_00000000_1000");
        QTest::newRow("system colour") << 0xF0415 << 0xFF000008u << 24 << QStringLiteral("Icons")
                                       << QStringLiteral("Icons_F0415_FF000008_018");
    }
    void keys()
    {
        QFETCH(int, code);
        QFETCH(quint32, color);
        QFETCH(int, size);
        QFETCH(QString, font);
        QFETCH(QString, key);
        TIconPngImageCache png;
        TIconBitmap32Cache bmp(QStringLiteral("TLinearResampler"));
        QCOMPARE(png.GenerateIconCacheKey(code, TColor(color), size, font), key);
        QCOMPARE(bmp.GenerateIconCacheKey(code, TColor(color), size, font), key);
    }

    void sameRequestSameObject()
    {
        TIconPngImageCache cache;
        QVERIFY(!cache.GetPngImage(0xF0415, 0xFF, 24, QString(), false)); // missing, not created
        QVERIFY(cache.GetPngImageAsBytes(0xF0415, 0xFF, 24, QString(), false).isEmpty());
        QImage* a = cache.GetPngImage(0xF0415, 0xFF, 24, QString(), true);
        QVERIFY(a);
        QCOMPARE(a->size(), QSize(24, 24));
        QCOMPARE(a->format(), QImage::Format_ARGB32);
        // Naming the default font gives the same key as leaving it empty, so this has to be a hit.
        QCOMPARE(
            cache.GetPngImage(0xF0415, 0xFF, 24, QStringLiteral("Material Design Icons Desktop"), true), a);
        QVERIFY(cache.GetPngImage(0xF0415, 0xFF00, 24, QString(), true) != a); // other colour
        QVERIFY(cache.GetPngImage(0xF0415, 0xFF, 32, QString(), true) != a); // other size
        // Three keys were created: colour FF at 24, FF00 at 24 and FF at 32. The request with the
        // explicit font name adds none.
        QCOMPARE(cache.Count(), 3);
        // The glyph is drawn in red (TColor $000000FF) with full colour at its soft edges.
        bool anyOpaque = false;
        for (int y = 0; y < a->height(); ++y)
            for (int x = 0; x < a->width(); ++x) {
                // The format is ARGB32, so this is the straight colour. Had the edges been left
                // premultiplied, a red pixel of alpha 128 would read about 128 here and fail the
                // limit of 250.
                const QRgb p = a->pixel(x, y);
                if (qAlpha(p) > 0) {
                    QVERIFY2(qRed(p) >= 250 && qGreen(p) <= 3 && qBlue(p) <= 3, "colour kept under alpha");
                    anyOpaque = anyOpaque || qAlpha(p) == 255;
                }
            }
        // Without this check a fully transparent image would pass, as the loop would have compared
        // nothing.
        QVERIFY(anyOpaque);
        // Creation is off, so the bytes must come from the image that is already cached.
        const QByteArray bytes = cache.GetPngImageAsBytes(0xF0415, 0xFF, 24, QString(), false);
        QVERIFY(bytes.startsWith("\x89PNG"));
        cache.ClearCache();
        QCOMPARE(cache.Count(), 0);
    }

    void bitmap32Cache()
    {
        TIconBitmap32Cache cache(QStringLiteral("TLinearResampler"));
        QImage* a = cache.GetBitmap32(0xF0415, 0xFF, 24, QString(), true);
        QVERIFY(a);
        QCOMPARE(cache.GetBitmap32(0xF0415, 0xFF, 24, QString(), true), a);
        // The resampler name given to the constructor travels with the image as a text entry.
        QCOMPARE(a->text(QStringLiteral("Resampler")), QStringLiteral("TLinearResampler"));
        QVERIFY(!cache.GetBitmap32(0xF0001, 0xFF, 24, QString(), false));
        QVERIFY_THROWS_EXCEPTION(Exception, cache.GetBitmap32(0xF0415, 0xFF, 0, QString(), true));
        QCOMPARE(cache.Count(), 1); // the failed glyph was not added
    }

    void unpremultiply_data()
    {
        QTest::addColumn<QRgb>("premultiplied");
        QTest::addColumn<QRgb>("straight");
        QTest::newRow("half even") << qRgba(0, 0, 64, 128) << qRgba(0, 0, 128, 128); // 127.5 -> 128
        QTest::newRow("opaque") << qRgba(10, 20, 30, 255) << qRgba(10, 20, 30, 255);
        // Alpha 0 needs its own case, since dividing by it is impossible; the result stays all
        // zero.
        QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0);
        // Each channel is multiplied by 255 and divided by alpha: 32 gives 127.5 and becomes 128,
        // 16 gives 63.75 and becomes 64.
        QTest::newRow("quarter") << qRgba(32, 16, 63, 64) << qRgba(128, 64, 251, 64); // 251.02 -> 251
    }
    void unpremultiply()
    {
        QFETCH(QRgb, premultiplied);
        QFETCH(QRgb, straight);
        QImage src(2, 1, QImage::Format_ARGB32_Premultiplied);
        // For this format setPixel stores the value unchanged, so the premultiplied numbers reach
        // the conversion as written.
        src.setPixel(0, 0, premultiplied);
        src.setPixel(1, 0, premultiplied);
        const QImage out = BitmapToPngWithAlpha(src);
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        QCOMPARE(out.pixel(0, 0), straight);
    }

    void pictureFormats()
    {
        // The registry outlives a single call and may already hold formats, so the test compares
        // against this starting count.
        const int before = RegisteredPictureFormatCount();
        RegisterPictureFormat(QStringLiteral(".svg"), QStringLiteral("TSvgGraphic"), QStringLiteral("SVG"));
        QCOMPARE(FindRegisteredGraphicClass(QStringLiteral("SVG")), QStringLiteral("TSvgGraphic"));
        RegisterPictureFormat(QStringLiteral("svg"), QStringLiteral("TSvgGraphic"), QStringLiteral("SVG"));
        QCOMPARE(RegisteredPictureFormatCount(), before + 1); // same class: nothing changes
        // A different class for a known extension takes over in the lookup, which ignores case and
        // a leading dot.
        RegisterPictureFormat(QStringLiteral("svg"), QStringLiteral("TOtherSvg"), QStringLiteral("SVG"));
        QCOMPARE(FindRegisteredGraphicClass(QStringLiteral(".Svg")), QStringLiteral("TOtherSvg"));
        QCOMPARE(FindRegisteredGraphicClass(QStringLiteral("xyz")), QString());
    }

    void rectShadow()
    {
        QImage img(20, 20, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::green);
        DrawRectShadow(QRect(2, 2, 10, 10), p); // right and bottom edges at 12
        // The shadow is drawn with other colours, so the function has to put the caller's pen
        // back.
        QCOMPARE(p.pen().color(), QColor(Qt::green));
        p.end();
        // Three lines follow the edge at 12 and get lighter outwards, at 13, 14 and 15. Coordinate
        // 8 keeps the samples away from the corners.
        QCOMPARE(img.pixelColor(8, 13), QColor(0x85, 0x83, 0x81)); // darkest next to the rectangle
        QCOMPARE(img.pixelColor(8, 14), QColor(0xA0, 0x9E, 0x9B));
        QCOMPARE(img.pixelColor(8, 15), QColor(0xC7, 0xC3, 0xC0));
        QCOMPARE(img.pixelColor(13, 8), QColor(0x85, 0x83, 0x81));
        QCOMPARE(img.pixelColor(8, 8), QColor(Qt::white));
    }
};

BRC_TEST_MAIN(TestKzIconCaches)
#include "tst_KzIconCaches.moc"
