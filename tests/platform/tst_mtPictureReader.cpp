// Pictures read within a memory bound: what is taken, what is refused, and
// that nothing refused makes a decoder allocate for what it claims.

#include "BrcTest.h"
#include "platform/mtPictureReaderU.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The most resident memory the process has had, in MiB.
long PictureTestPeakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

QByteArray Encoded(const QImage& aImage, const char* aFormat)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    aImage.save(&buf, aFormat);
    return bytes;
}

// A red picture of 80 x 50 pixels.
QImage Red()
{
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    return image;
}

// A PNG chunk whose length field says aClaimed bytes while aData follow
// (its check sum is left zero: a decoder allocates before it checks).
QByteArray Chunk(const char* aType, const QByteArray& aData, quint32 aClaimed)
{
    QByteArray c(4, '\0');
    qToBigEndian<quint32>(aClaimed, c.data());
    return c + QByteArray(aType, 4) + aData + QByteArray(4, '\0');
}

// aPng with aChunk put in before the chunk at aBefore ("IDAT", "IEND").
QByteArray WithChunk(const QByteArray& aPng, const QByteArray& aChunk, const char* aBefore)
{
    QByteArray png = aPng;
    const qsizetype at = png.indexOf(aBefore) - 4;
    png.insert(at, aChunk);
    return png;
}

// The classic GIF of one transparent pixel.
QByteArray OnePixelGif()
{
    return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
}

} // namespace

class TestPictureReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each picture as the bytes a map, a document or a pasted file may hold;
    // the format and size it is taken for (an empty format: refused), and
    // whether it is decoded within a side of 16,384 and 64 million pixels.
    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("anyFormat");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decoded");
        const QByteArray png = Encoded(Red(), "PNG");
        const quint32 lie = 1811939365u;
        QTest::newRow("png") << png << false << QByteArray("png") << QSize(80, 50) << true;
        QTest::newRow("png whose text claims 1.8 GB before its pixels")
            << WithChunk(png, Chunk("tEXt", "Comment\0hello", lie), "IDAT") << false << QByteArray()
            << QSize() << false;
        QTest::newRow("png whose text claims 1.8 GB after its pixels")
            << WithChunk(png, Chunk("tEXt", "Comment\0hello", lie), "IEND") << false << QByteArray()
            << QSize() << false;
        QTest::newRow("png whose text claims 1.8 GB, any format taken")
            << WithChunk(png, Chunk("tEXt", "Comment\0hello", lie), "IDAT") << true << QByteArray() << QSize()
            << false;
        QTest::newRow("png cut short in its pixels")
            << png.left(png.indexOf("IEND") - 10) << false << QByteArray() << QSize() << false;
        QTest::newRow("png with a chunk length past 2^31")
            << WithChunk(png, Chunk("zzZz", QByteArray(16, 'x'), 0x80000010u), "IEND") << false
            << QByteArray() << QSize() << false;
        QByteArray huge = png;
        qToBigEndian<quint32>(40000, huge.data() + 16);
        qToBigEndian<quint32>(40000, huge.data() + 20);
        QTest::newRow("png claiming 40,000 x 40,000 pixels")
            << huge << false << QByteArray("png") << QSize(40000, 40000) << false;
        QTest::newRow("jpeg") << Encoded(Red(), "JPG") << false << QByteArray("jpeg") << QSize(80, 50)
                              << true;
        QTest::newRow("bmp") << Encoded(Red(), "BMP") << false << QByteArray("bmp") << QSize(80, 50) << true;
        QTest::newRow("gif") << OnePixelGif() << false << QByteArray("gif") << QSize(1, 1) << true;
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"/>";
        QTest::newRow("svg in rich text") << svg << false << QByteArray() << QSize() << false;
        QTest::newRow("svg, any format taken") << svg << true << QByteArray("svg") << QSize(30, 20) << true;
        QTest::newRow("text") << QByteArray("not a picture") << true << QByteArray() << QSize() << false;
        QTest::newRow("nothing") << QByteArray() << false << QByteArray() << QSize() << false;
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, anyFormat);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, decoded);
        const QList<QByteArray> formats
            = anyFormat ? QList<QByteArray>() : TmtPictureReader::RichTextFormats();
        const long before = PictureTestPeakMiB();
        const TmtPictureHeader h = TmtPictureReader::Header(bytes, formats);
        QCOMPARE(h.Format, format);
        if (!format.isEmpty())
            QCOMPARE(h.Size, size);
        QString why;
        const QImage image = TmtPictureReader::Read(bytes, 16384, 64LL * 1024 * 1024, formats, &why);
        QCOMPARE(!image.isNull(), decoded);
        if (decoded) {
            QCOMPARE(image.size(), size);
            if (size == QSize(80, 50))
                QVERIFY(qAbs(image.pixelColor(40, 25).red() - 255) < 8);
        } else {
            QVERIFY(!why.isEmpty());
        }
        // Nothing refused made a decoder allocate for what it claims.
        QVERIFY2(PictureTestPeakMiB() - before < 64,
            qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(PictureTestPeakMiB() - before)));
    }

    // The clipboard's picture bytes go through the same checks; a picture
    // the program put there itself is taken as it is.
    void fromMimeData()
    {
        const QByteArray png = Encoded(Red(), "PNG");
        const long before = PictureTestPeakMiB();
        QMimeData lying;
        lying.setData(QStringLiteral("image/png"), WithChunk(png, Chunk("tEXt", "x", 1811939365u), "IDAT"));
        QVERIFY(TmtPictureReader::FromMimeData(lying, 16384, 1 << 26).isNull());
        QVERIFY(PictureTestPeakMiB() - before < 64);

        QMimeData raw;
        raw.setData(QStringLiteral("image/png"), png);
        QCOMPARE(TmtPictureReader::FromMimeData(raw, 16384, 1 << 26).size(), QSize(80, 50));
        // Over the caller's pixels.
        QVERIFY(TmtPictureReader::FromMimeData(raw, 16384, 80 * 50 - 1).isNull());

        QMimeData own;
        own.setImageData(Red());
        QCOMPARE(TmtPictureReader::FromMimeData(own, 16384, 1 << 26).size(), QSize(80, 50));
        QVERIFY(TmtPictureReader::FromMimeData(own, 79, 1 << 26).isNull());
    }

    // Only a regular file within its size is read: a pipe in the file's
    // place is refused at once, without waiting for a writer.
    void readFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("red.png"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Encoded(Red(), "PNG"));
        }
        QCOMPARE(TmtPictureReader::ReadFile(file, 1 << 20, 16384, 1 << 26).size(), QSize(80, 50));
        QString why;
        QVERIFY(
            TmtPictureReader::ReadFile(file, 10, 16384, 1 << 26, TmtPictureReader::RichTextFormats(), &why)
                .isNull());
        QCOMPARE(why, QStringLiteral("file too large"));
        const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(TmtPictureReader::ReadFile(
            pipe, 1 << 20, 16384, 1 << 26, TmtPictureReader::RichTextFormats(), &why)
                    .isNull());
        QCOMPARE(why, QStringLiteral("not a regular file"));
    }
};

BRC_TEST_MAIN(TestPictureReader)
#include "tst_mtPictureReader.moc"
