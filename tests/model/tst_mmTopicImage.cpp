/*
 * Checks how a topic picture is loaded, limited in display size, copied and saved. Slots prepare
 * an input first (a picture file, a byte buffer or a bitmap sized in memory), hand it to a
 * TmmTopicImage and compare pixel size, display size and single pixels. The temporary folder is
 * shared by the slots and lives as long as the test object, so the file names used in it have to
 * differ.
 */
#include "BrcTest.h"

#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicImageU.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class TestTopicImage : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // An empty result means the picture could not be written, so callers check it before loading.
    // The format is passed explicitly and does not depend on the suffix of the name.
    QString Write(const QImage& aImg, const char* aName, const char* aFormat)
    {
        const QString path = FDir.filePath(QString::fromLatin1(aName));
        QImageWriter w(path, aFormat);
        w.setQuality(100);
        return w.write(aImg) ? path : QString();
    }

private Q_SLOTS:
    void pngKeepsAlphaAndLimitsDisplay()
    {
        QImage img(400, 200, QImage::Format_ARGB32);
        img.fill(qRgba(255, 255, 255, 255));
        img.setPixel(10, 10, qRgba(0, 0, 255, 100));
        const QString path = Write(img, "wide.png", "png");
        QVERIFY(!path.isEmpty());
        TmmTopicImage pic;
        QVERIFY(pic.LoadFromFile(path));
        QCOMPARE(pic.ActualWidth(), 400);
        QCOMPARE(pic.ActualHeight(), 200);
        // The longer side is cut to 80 and the other follows the ratio: 400 / 80 = 5, and 200 / 5
        // = 40. The pixel size above stays as it was in the file.
        QCOMPARE(pic.Width(), 80);
        QCOMPARE(pic.Height(), 40);
        // Alpha 100 is 0x64 and blue 255 is 0xFF, which gives 0x640000FF in ARGB order.
        QCOMPARE(pic.Bitmap()->Pixel(10, 10), TColor32(0x640000FF));
        QCOMPARE(pic.Bitmap()->Pixel(0, 0), TColor32(0xFFFFFFFF)); // white stays opaque in a PNG
    }

    void jpegWhiteBecomesTransparent()
    {
        QImage img(60, 30, QImage::Format_RGB32);
        img.fill(Qt::white);
        // Black starts at column 32, a multiple of the 8 and 16 pixel blocks JPEG works in, so
        // compression does not smear the edge into the white area sampled at (2, 2).
        for (int y = 0; y < 30; ++y)
            for (int x = 32; x < 60; ++x)
                img.setPixel(x, y, qRgb(0, 0, 0));
        const QString path = Write(img, "small.jpg", "jpeg");
        QVERIFY(!path.isEmpty());
        TmmTopicImage pic;
        QVERIFY(pic.LoadFromFile(path));
        QCOMPARE(pic.Width(), 60);
        QCOMPARE(pic.Height(), 30);
        QCOMPARE(pic.Bitmap()->Pixel(2, 2) >> 24, 0u);
        // Making white transparent clears just the alpha byte; the colour bytes remain 0xFFFFFF.
        QCOMPARE(pic.Bitmap()->Pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(pic.Bitmap()->Pixel(50, 15) >> 24, 255u);
    }

    // A picture file chosen for a topic that is a named pipe nobody writes
    // to or a device is refused without being read (the window never waits
    // on it); the picture the topic had stays.
    void pipeOrDeviceIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << u"pipe"_qs;
        QTest::newRow("/dev/zero") << u"zero"_qs;
    }
    void pipeOrDeviceIsNotRead()
    {
        QFETCH(QString, kind);
        QString path = QStringLiteral("/dev/zero");
        if (kind == u"pipe") {
            path = FDir.filePath(QStringLiteral("pipe.png"));
            // mkfifo fails when the name already exists, so a leftover from an earlier run of this
            // slot in the same folder has to go first.
            QFile::remove(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        TmmTopicImage pic;
        pic.Bitmap()->SetSize(3, 3);
        // The load runs on its own thread so that a blocking read cannot hang the test. The lambda
        // holds references to pic and path; both are declared before the future, whose destructor
        // waits for the thread, so they outlive the read.
        auto read = std::async(std::launch::async, [&pic, &path] { return pic.LoadFromFile(path); });
        const bool answered = QTest::qWaitFor(
            [&read] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
        // This has to come before QVERIFY2, which leaves the slot on failure: the destructor of
        // the future would then wait for a reader that is still blocked. With O_NONBLOCK the open
        // fails at once if nobody reads, hence the test of fd.
        if (!answered) {
            // Lets the reader that waits for a writer go, so that the test ends.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QVERIFY2(answered, "reading the picture waited for a writer of the pipe");
        QVERIFY(!read.get());
        QCOMPARE(pic.ActualWidth(), 3);
    }

    void unreadableFileKeepsPicture()
    {
        const QString path = FDir.filePath(QStringLiteral("broken.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
        f.close();
        TmmTopicImage pic;
        // The 3 x 3 bitmap marks the old picture; a width of 3 after both failed loads, one of
        // wrong content and one of a missing file, shows it was kept.
        pic.Bitmap()->SetSize(3, 3);
        QVERIFY(!pic.LoadFromFile(path));
        QVERIFY(!pic.LoadFromFile(FDir.filePath(QStringLiteral("missing.jpg"))));
        QCOMPARE(pic.ActualWidth(), 3);
    }

    void oversizedBitmapRefused()
    {
        // A bitmap header claiming 100000 x 100000 pixels with no pixel data.
        QByteArray bmp(54, '\0');
        uchar* p = reinterpret_cast<uchar*>(bmp.data());
        p[0] = 'B';
        p[1] = 'M';
        // Pixel data would start after the 14-byte file header and the 40-byte info header, 14 +
        // 40 = 54, which is also where the buffer ends.
        qToLittleEndian<quint32>(54, p + 10);
        qToLittleEndian<quint32>(40, p + 14);
        qToLittleEndian<qint32>(100000, p + 18);
        qToLittleEndian<qint32>(100000, p + 22);
        qToLittleEndian<quint16>(1, p + 26);
        qToLittleEndian<quint16>(32, p + 28);
        QBuffer buf(&bmp);
        buf.open(QIODevice::ReadOnly);
        TmmTopicImage pic;
        QVERIFY(!pic.LoadFromStream(buf));
        QVERIFY(pic.Bitmap()->Empty());
    }

    void limitedDisplaySize_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("ew");
        QTest::addColumn<int>("eh");
        QTest::newRow("fits") << 80 << 20 << 80 << 20;
        // Scaling 81 x 1 to a width of 80 gives a height of 80 / 81, which is cut to 0 and not
        // raised to 1.
        QTest::newRow("truncated") << 81 << 1 << 80 << 0;
        QTest::newRow("tall") << 50 << 400 << 10 << 80;
    }
    void limitedDisplaySize()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, ew);
        QFETCH(int, eh);
        const TSize s = TmmTopicImage::GetLimitedDisplaySize(w, h);
        QCOMPARE(s.cx, ew);
        QCOMPARE(s.cy, eh);
    }

    void assignTakesPixelSizeForZeroDisplay()
    {
        TmmTopicImage src;
        src.Bitmap()->SetSize(30, 20);
        // A zero display width is replaced by the pixel width 30 in the copy, while the height of
        // 10 is set and so wins over the pixel height 20.
        src.SetWidth(0);
        src.SetHeight(10);
        TmmTopicImage dst;
        dst.Assign(src);
        QCOMPARE(dst.Width(), 30);
        QCOMPARE(dst.Height(), 10);
    }

    void streamRoundTripResetsDisplaySize()
    {
        TmmTopicImage src;
        src.Bitmap()->SetSize(5, 4);
        // Four different bytes reveal swapped channels, and a pixel in the top row reveals a
        // vertical flip, since it would end up in row 3.
        src.Bitmap()->SetPixel(1, 0, 0x80112233);
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        QVERIFY(src.SaveToStream(buf));
        const QByteArray bytes = buf.data();
        // Windows bitmap, 32 bits per pixel, rows bottom-up (positive height).
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), 4);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(32));
        // Saving leaves the position at the end of the buffer, so loading from there would find no
        // data.
        buf.seek(0);
        TmmTopicImage dst;
        // The 99 x 99 display size is a marker that loading must overwrite with the pixel size 5 x
        // 4.
        dst.SetWidth(99);
        dst.SetHeight(99);
        QVERIFY(dst.LoadFromStream(buf));
        QCOMPARE(dst.Width(), 5);
        QCOMPARE(dst.Height(), 4);
        QCOMPARE(dst.Bitmap()->Pixel(1, 0), TColor32(0x80112233));

        // The file form is written top-down (negative height) and reads back the same.
        const QString file = FDir.filePath(QStringLiteral("saved.bmp"));
        QVERIFY(src.SaveToFile(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        QCOMPARE(qFromLittleEndian<qint32>(saved.constData() + 22), -4);
        TmtBitmap32 back;
        QVERIFY(back.LoadFromBytes(saved));
        QCOMPARE(back.Pixel(1, 0), TColor32(0x80112233));
    }

    void setBitmapTakesOver()
    {
        TmmTopicImage pic;
        auto bmp = std::make_unique<TmtBitmap32>();
        bmp->SetSize(7, 6);
        // The address is noted before the move empties bmp; finding it again in pic proves that
        // the bitmap itself was taken over, not copied.
        TmtBitmap32* raw = bmp.get();
        pic.SetBitmap(std::move(bmp));
        QCOMPARE(pic.Bitmap(), raw);
        QCOMPARE(pic.Width(), 7);
        QCOMPARE(pic.Height(), 6);
        QCOMPARE(int(pic.DrawMode()), int(dmOpaque));
        TmmTopicImage fresh;
        QCOMPARE(int(fresh.DrawMode()), int(dmBlend));
        QCOMPARE(fresh.Bitmap()->ResamplerClassName(), QStringLiteral("TLinearResampler"));
    }
};

BRC_TEST_MAIN(TestTopicImage)
#include "tst_mmTopicImage.moc"
