/*
 * Tests for decoding an icon into a 32-bit QImage, from bytes, a file or a stream. Qt Test pairs
 * each _data slot with the slot of the same name: reads_data builds icon files in memory and reads
 * probes the decoded pixels, while refuses_data damages such files and refuses expects
 * EIconFormatError with an exact message. The last two slots stand alone and cover files and
 * streams, and memory use. Byte offsets in the damaged files rely on the icon layout: a 6-byte
 * header, then 16 bytes of directory per entry, then the picture blocks.
 */
#include "BrcIcoBuilder.h"
#include "BrcLyingPicture.h"
#include "BrcTest.h"
#include "common/Icon32Lib.h"

#include <QBuffer>
#include <QTemporaryDir>

using BrcIco::Solid;
using BrcIco::TEntry;

namespace {

// Alpha is the top byte, as in QRgb, so a probe's text reads like the constant: Blue is
// "FF0000FF".
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Green = 0xFF00FF00u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t Yellow = 0xFFFFFF00u;

// Each size has its own colour, so a probe tells which entry was picked, not just how large it
// was.
QByteArray Three() { return BrcIco::File({ Solid(16, Red), Solid(32, Green), Solid(48, Blue) }); }

// Sets the 32-bit value at aPos of aBytes (little-endian).
QByteArray Patched32(QByteArray aBytes, int aPos, uint32_t aValue)
{
    // Lowest byte first: 0x10000 is written as 00 00 01 00. The array came in by value, so the
    // caller's file stays intact and can be damaged again in another row.
    for (int i = 0; i < 4; ++i)
        aBytes[aPos + i] = char((aValue >> (8 * i)) & 0xFF);
    return aBytes;
}

} // namespace

class TestIcon32Lib : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void readsFilesWhole();
    void aPngThatLiesAboutItsSizeIsRefusedWithinMemory();
};

// Columns: the file, the preferred size and minimum depth, the transparent
// colour, the size of the picture and "x,y=AARRGGBB" probes (y = 0 is the top).
void TestIcon32Lib::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("minDepth");
    // The column is unsigned, so rows must pass 0u: Qt Test checks the type of each streamed value
    // against its column.
    QTest::addColumn<uint>("transparent");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("probes");

    QTest::newRow("16, 32, 48 with 32 preferred: the 32 px entry")
        << Three() << 32 << 0 << 0u << QSize(32, 32) << QStringLiteral("5,5=FF00FF00");
    // Both are 8 away from 40. The tie goes to the entry that comes first in the file.
    QTest::newRow("40 preferred: 32 wins over the equally distant 48")
        << Three() << 40 << 0 << 0u << QSize(32, 32) << QStringLiteral("5,5=FF00FF00");
    QTest::newRow("no preference: the first entry")
        << Three() << 0 << 0 << 0u << QSize(16, 16) << QStringLiteral("0,0=FFFF0000");
    // The distances are 48, 32 and 16. Probing 47,47, the last pixel, also shows that the picture
    // is filled to its far corner.
    QTest::newRow("64 preferred: the closest, 48")
        << Three() << 64 << 0 << 0u << QSize(48, 48) << QStringLiteral("47,47=FF0000FF");
    QTest::newRow("a second 32 px entry later is not used")
        << BrcIco::File({ Solid(16, Red), Solid(32, Green), Solid(32, Yellow) }) << 32 << 0 << 0u
        << QSize(32, 32) << QStringLiteral("1,1=FF00FF00");
    {
        // Without a preferred size every entry is as far as the first; a
        // minimum depth passes over the shallow ones until a deep one comes.
        TEntry four = Solid(16, 1, 4);
        // Index 1 is green, so taking this shallow first entry would show up as FF00FF00 in place
        // of blue.
        four.Palette = { 0x000000, 0x00FF00 };
        TEntry eight = Solid(16, 1, 8);
        QTest::newRow("minimum depth 32 without a preferred size: the first 32-bit entry")
            << BrcIco::File({ four, eight, Solid(16, Blue) }) << 0 << 32 << 0u << QSize(16, 16)
            << QStringLiteral("3,3=FF0000FF");
    }
    {
        TEntry corner = Solid(16, Blue);
        // The file holds 00FFFFFF in the corner but the probe wants 00000000: colour bytes under
        // zero alpha are not kept. The probe at 0,15 would catch rows read upside down, as the
        // transparent pixel would then land there.
        corner.Pixel = [](int x, int y) { return x == 0 && y == 0 ? 0x00FFFFFFu : Blue; };
        QTest::newRow("32-bit: a transparent corner stays transparent")
            << BrcIco::File({ corner }) << 16 << 0 << 0u << QSize(16, 16)
            << QStringLiteral("0,0=00000000 1,0=FF0000FF 0,15=FF0000FF 15,15=FF0000FF");
        TEntry half = Solid(16, Blue);
        // The image must not be premultiplied: that would turn 80FF0000 into 80800000.
        half.Pixel = [](int x, int) { return x == 3 ? 0x80FF0000u : Blue; };
        QTest::newRow("32-bit: partial alpha is kept")
            << BrcIco::File({ half }) << 16 << 0 << 0u << QSize(16, 16) << QStringLiteral("3,7=80FF0000");
    }
    {
        TEntry e;
        e.Width = e.Height = 8;
        e.Bits = 4;
        e.Palette = { 0x000000, 0xFF0000, 0x0000FF };
        // The colour changes between x = 3 and x = 4, which is also a byte boundary at two pixels
        // per byte.
        e.Pixel = [](int x, int) { return x < 4 ? 1u : 2u; };
        // Only the top right pixel is masked. It must come back as the caller's colour 11223344,
        // alpha byte included, while 7,1 just below keeps its palette blue.
        e.Masked = [](int x, int y) { return x == 7 && y == 0; };
        QTest::newRow("4-bit: palette, two pixels per byte, the AND mask gives the transparent colour")
            << BrcIco::File({ e }) << 8 << 0 << 0x11223344u << QSize(8, 8)
            << QStringLiteral("0,0=FFFF0000 3,5=FFFF0000 4,5=FF0000FF 7,0=11223344 7,1=FF0000FF");
    }
    {
        TEntry e;
        e.Width = e.Height = 8;
        e.Bits = 8;
        // Index 2 is blue here, yet both pixels that use it are expected as 00000000, so the
        // transparent index wins over the palette. The neighbours 1,7 and 4,0 have index 1 and
        // stay green.
        e.Palette = { 0x000000, 0x00FF00, 0x0000FF };
        // The bottom-left pixel has index 2: every index-2 pixel is transparent.
        e.Pixel = [](int x, int y) { return (y == 7 && x == 0) || (y == 0 && x == 5) ? 2u : 1u; };
        QTest::newRow("8-bit: the bottom-left pixel's index is transparent")
            << BrcIco::File({ e }) << 8 << 0 << 0u << QSize(8, 8)
            << QStringLiteral("0,7=00000000 5,0=00000000 1,7=FF00FF00 4,0=FF00FF00");
    }
    {
        TEntry e = Solid(8, 0x7C00, 16); // red only, 5 bits
        // 0x7C00 has all five red bits set and gives FF. Blue 16 becomes 0x84 (16 * 255 / 31 is
        // about 132), where a bare shift by three would give 0x80. The top bit is clear in both
        // values, and the pixels are still opaque.
        e.Pixel = [](int x, int) { return x == 0 ? 0x7C00u : 0x0010u; }; // 16 of 31 blue
        QTest::newRow("16-bit: five bits per channel widened to eight") << BrcIco::File(
            { e }) << 8 << 0 << 0u << QSize(8, 8) << QStringLiteral("0,4=FFFF0000 1,4=FF000084");
    }
    {
        // Three different channel values: swapped red and blue would read FF563412.
        TEntry e = Solid(8, 0xFF123456u, 24);
        QTest::newRow("24-bit: blue, green, red, opaque")
            << BrcIco::File({ e }) << 8 << 0 << 0u << QSize(8, 8) << QStringLiteral("2,6=FF123456");
    }
    {
        TEntry e = Solid(8, 1u, 1);
        QTest::newRow("1-bit: stays transparent") << BrcIco::File({ e }) << 8 << 0 << 0u << QSize(8, 8)
                                                  << QStringLiteral("0,0=00000000 4,4=00000000");
    }
    {
        TEntry e = Solid(16, Blue);
        e.DirBitCount = 0; // the depth comes from the bitmap header
        QTest::newRow("bit count 0 in the directory: the bitmap header's")
            << BrcIco::File({ e }) << 16 << 0 << 0u << QSize(16, 16) << QStringLiteral("8,8=FF0000FF");
    }
    {
        TEntry e = Solid(20, Green);
        e.Png = true;
        // The clear pixel sits in the top right corner, so the opaque probe at 19,19 also rules
        // out a vertical flip.
        e.Pixel = [](int x, int y) { return x == 19 && y == 0 ? 0x00000000u : Green; };
        QTest::newRow("a PNG entry decodes") << BrcIco::File({ e }) << 20 << 0 << 0u << QSize(20, 20)
                                             << QStringLiteral("0,0=FF00FF00 19,0=00000000 19,19=FF00FF00");
    }
    {
        // The directory has one byte each for width and height, so 256 does not fit and is stored
        // as 0.
        TEntry big = Solid(256, Red);
        QTest::newRow("width and height 0 mean 256") << BrcIco::File({ big }) << 256 << 0 << 0u
                                                     << QSize(256, 256) << QStringLiteral("255,255=FFFF0000");
    }
}

void TestIcon32Lib::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(int, preferred);
    QFETCH(int, minDepth);
    QFETCH(uint, transparent);
    QFETCH(QSize, size);
    QFETCH(QString, probes);

    // The arguments are not in column order: the transparent colour comes before the preferred
    // size. All three are integers, so a swap would compile.
    const QImage img = LoadIcon32FromBytes(file, transparent, preferred, minDepth);
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    // QCOMPARE leaves the slot on failure, so the size is settled before pixel() is asked for
    // coordinates that depend on it.
    QCOMPARE(img.size(), size);
    for (const QString& probe : probes.split(u' ')) {
        const QStringList parts = probe.split(u'=');
        const QStringList xy = parts[0].split(u',');
        const QRgb got = img.pixel(xy[0].toInt(), xy[1].toInt());
        // QString::number drops leading zeros and writes lower case, so a transparent 0 is padded
        // to "00000000" and the text raised to match the probe.
        QCOMPARE(QString::number(got, 16).rightJustified(8, u'0').toUpper(), parts[1]);
    }
}

void TestIcon32Lib::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("Invalid icon file format");
    // With one entry, the directory ends at 22 and the block starts there. The offsets patched
    // below count on that.
    const QByteArray good = BrcIco::File({ Solid(16, Red) });
    // The one row with a message of its own: a well-formed header of another type is told apart
    // from damage.
    QTest::newRow("type word 2 (a cursor)")
        << BrcIco::File({ Solid(16, Red) }, 2) << QStringLiteral("This file is not an icon file");
    QByteArray reserved = good;
    reserved[0] = 1;
    QTest::newRow("reserved word not 0") << reserved << invalid;
    // Reserved word 0, type 1, count 0: the header is complete and only the count is wrong.
    QTest::newRow("no entries") << QByteArray::fromHex("000001000000") << invalid;
    QTest::newRow("empty file") << QByteArray() << invalid;
    QTest::newRow("header cut short") << QByteArray::fromHex("00000100") << invalid;
    // Leaves 16 of the 22 bytes that header and directory need.
    QTest::newRow("directory cut short") << good.left(6 + 10) << invalid;
    QTest::newRow("truncated pixels") << good.left(good.size() - 20) << invalid;
    // Directory entry 0: size at 6 + 8, offset at 6 + 12.
    QTest::newRow("offset past the end") << Patched32(good, 6 + 12, 0x7FFFFFF0u) << invalid;
    // The block starts at 22, so a size equal to the whole file's ends 22 bytes past it.
    QTest::newRow("size past the end") << Patched32(good, 6 + 8, uint32_t(good.size())) << invalid;
    // Offset 6 plus the size still ends within the file, so only the overlap with the directory
    // can get this refused.
    QTest::newRow("offset inside the directory") << Patched32(good, 6 + 12, 6) << invalid;
    QTest::newRow("size 0") << Patched32(good, 6 + 8, 0) << invalid;
    // The field patched is the second entry's offset. refuses() prefers 16 px, which the intact
    // first entry satisfies, so all entries must be checked and not just the chosen one. The
    // offset is so near 2^32 that adding the size in 32 bits would wrap round to a small number.
    QTest::newRow("a later entry past the end")
        << Patched32(BrcIco::File({ Solid(16, Red), Solid(32, Red) }), 6 + 16 + 12, 0xFFFFFFF0u) << invalid;
    // The block claims a bitmap header larger than the block.
    QTest::newRow("bitmap header larger than its block") << Patched32(good, 22, 0x10000) << invalid;
    {
        // The directory says 48 px, the block holds 16 px of pixels.
        QByteArray lying = good;
        // Bytes 6 and 7 are the first entry's width and height.
        lying[6] = char(48);
        lying[7] = char(48);
        QTest::newRow("directory size larger than the pixels") << lying << invalid;
    }
    {
        TEntry png = Solid(16, Red);
        png.Png = true;
        QByteArray broken = BrcIco::File({ png });
        broken.chop(20); // the file shrinks and the block with it
        // The directory size is made to match what is left after the 22 bytes before the block.
        // The bounds then hold, and the refusal has to come from decoding the PNG itself.
        broken = Patched32(broken, 6 + 8, uint32_t(broken.size() - 22));
        QTest::newRow("a broken PNG entry") << broken << invalid;
    }
}

void TestIcon32Lib::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    try {
        // Reaching the next line means the damaged file was accepted, and QFAIL reports the size
        // of what was read.
        const QImage img = LoadIcon32FromBytes(file, 0, 16, 0);
        QFAIL(qPrintable(QStringLiteral("read a %1 x %2 picture").arg(img.width()).arg(img.height())));
    } catch (const EIconFormatError& e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestIcon32Lib::readsFilesWhole()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("star.ico"));
    {
        // The inner scope closes the file, which flushes it, before it is loaded by name.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Three());
    }
    // The 48 px entry is the last of the three, so the end of the file is needed too.
    QCOMPARE(LoadIcon32FromFile(name, 0, 48, 0).size(), QSize(48, 48));

    // A stream is read from its position on.
    QByteArray prefixed = "junk" + Three();
    QBuffer buf(&prefixed);
    QVERIFY(buf.open(QIODevice::ReadOnly));
    // Skips "junk". The offsets in the directory must then count from the icon's first byte, not
    // from the start of the stream.
    buf.seek(4);
    QCOMPARE(LoadIcon32FromStream(buf, 0, 16, 0).size(), QSize(16, 16));

    QVERIFY_THROWS_EXCEPTION(
        EIconFormatError, LoadIcon32FromFile(dir.filePath(QStringLiteral("none.ico")), 0, 16, 0));
    // The file was closed after the failure: it can be removed and rewritten.
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Type word 2 with one entry. The length is given because the literal contains zero bytes.
        f.write("\0\0\2\0\1\0", 6);
    }
    QVERIFY_THROWS_EXCEPTION(EIconFormatError, LoadIcon32FromFile(name, 0, 16, 0));
    QVERIFY(QFile::remove(name));
}

// A PNG entry whose text chunk claims 1.8 GB in a file of a few hundred
// bytes: refused as damaged, before the decoder allocates what it claims.
void TestIcon32Lib::aPngThatLiesAboutItsSizeIsRefusedWithinMemory()
{
    TEntry lying;
    lying.Width = 1;
    lying.Height = 1;
    lying.Png = true;
    lying.Raw = BrcLying::Png();
    const QByteArray file = BrcIco::File({ lying });
    // Taken after the file is built, so that building it does not count as growth.
    const long before = BrcLying::PeakMiB();
    try {
        const QImage img = LoadIcon32FromBytes(file, 0, 16, 0);
        QFAIL(qPrintable(QStringLiteral("read a %1 x %2 picture").arg(img.width()).arg(img.height())));
    } catch (const EIconFormatError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Invalid icon file format"));
    }
    // Runs after the catch block as well. The limit of 64 MiB is far below the size claimed, so
    // allocating that much would be noticed.
    QVERIFY2(BrcLying::PeakMiB() - before < 64,
        qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(BrcLying::PeakMiB() - before)));
}

BRC_TEST_MAIN(TestIcon32Lib)
#include "tst_Icon32Lib.moc"
