/*
 * Checks that MmInflate restores raw deflate data however the stream was cut up, and that it
 * throws when the stream, its checksum or its declared size is off. Generated text is packed
 * either by the storage writers or by the zlib helpers below, which build layouts with other flush
 * points and piece sizes. Each test has a _data method that fills a table of rows, and Qt Test
 * runs the test once per row. The expected size and CRC are taken from the unpacked bytes, so they
 * don't depend on the packer.
 */
#include "BrcTest.h"

#include "platform/mtExceptions.h"
#include "storage/mmZipDeflateU.h"

#include <vector>
#include <zlib.h>

namespace {

constexpr qsizetype MiB = 1 << 20;

// Repeats a markup row whose number runs from 0 to 976 and starts again, so the result compresses
// well and is the same on every run. A row is at most 39 bytes, so the last one overshoots aSize
// by less than the 64 spare bytes reserved, and the final resize cuts it to exactly aSize, often
// in mid-row.
QByteArray Text(qsizetype aSize)
{
    QByteArray b;
    b.reserve(aSize + 64);
    int i = 0;
    while (b.size() < aSize)
        b += "<Topic Text=\"topic " + QByteArray::number(i++ % 977) + "\" Width=\"1.5\"/>\r\n";
    b.resize(aSize);
    return b;
}

// One raw deflate stream of aData with a sync flush after each offset in aFlushes.
QByteArray DeflateWithFlushes(const QByteArray& aData, const std::vector<qsizetype>& aFlushes)
{
    z_stream s {};
    // Negative window bits select raw deflate, with no zlib header or trailer.
    deflateInit2(&s, 2, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound reckons with a single finishing call, so each segment gets 1024 bytes more for
    // what its flush adds.
    QByteArray out(
        qsizetype(deflateBound(&s, uLong(aData.size()))) + 1024 * qsizetype(aFlushes.size() + 1), 0);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    qsizetype pos = 0;
    std::vector<qsizetype> ends = aFlushes;
    ends.push_back(aData.size());
    // The same z_stream serves all segments, so a later one may refer back to data before a flush
    // and can't be inflated on its own.
    for (size_t k = 0; k < ends.size(); ++k) {
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData() + pos));
        s.avail_in = uInt(ends[k] - pos);
        deflate(&s, k + 1 == ends.size() ? Z_FINISH : Z_SYNC_FLUSH);
        pos = ends[k];
    }
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Independent pieces of aPiece bytes, joined as the chunked writer joins them.
QByteArray DeflatePieces(const QByteArray& aData, qsizetype aPiece)
{
    QByteArray out;
    for (qsizetype pos = 0; pos < aData.size(); pos += aPiece) {
        const QByteArray part = aData.mid(pos, aPiece);
        // With 5 MiB + 12345 bytes and half-MiB pieces, the eleventh piece starts at 5 MiB, holds
        // 12345 bytes and is the last.
        const bool last = pos + aPiece >= aData.size();
        z_stream s {};
        deflateInit2(&s, 2, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray buf(qsizetype(deflateBound(&s, uLong(part.size()))) + 64, 0);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.constData()));
        s.avail_in = uInt(part.size());
        s.next_out = reinterpret_cast<Bytef*>(buf.data());
        s.avail_out = uInt(buf.size());
        // A sync flush ends on a byte boundary without marking a final block, so the pieces can
        // simply be appended. Only the last may finish, or a decoder would stop early.
        deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
        buf.resize(qsizetype(s.total_out));
        deflateEnd(&s);
        out += buf;
    }
    return out;
}

// Independent pieces that end at aEnds, at aLevel, joined as the chunked writer joins them.
QByteArray DeflatePiecesAt(const QByteArray& aData, const std::vector<qsizetype>& aEnds, int aLevel)
{
    QByteArray out;
    qsizetype pos = 0;
    for (size_t k = 0; k < aEnds.size(); ++k) {
        // Offsets must ascend and end with aData.size(), as bytes past the last one are not
        // packed.
        out += MmDeflateChunk(aData.constData() + pos, aEnds[k] - pos, aLevel, k + 1 == aEnds.size());
        pos = aEnds[k];
    }
    return out;
}

uint32_t Crc(const QByteArray& aData) { return MmCrc32(aData.constData(), aData.size()); }

} // namespace

class TestZipDeflate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever shape the deflate stream has, inflating gives the original bytes.
    void inflateAnyShape_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("packed");
        const QByteArray text = Text(5 * MiB + 12345);
        QTest::newRow("own writer, in chunks") << text << MmDeflate(text, 2, true).Data;
        QTest::newRow("own writer, one piece") << text << MmDeflate(text, 2, false).Data;
        QTest::newRow("own writer, from pieces")
            << text
            << MmDeflatePieces(
                   { text.left(100), text.mid(100, 3 * MiB), QByteArray(), text.mid(100 + 3 * MiB) }, 2)
                   .Data;
        QTest::newRow("one stream, flushed at the chunk bounds")
            << text << DeflateWithFlushes(text, { MiB, 2 * MiB, 3 * MiB, 4 * MiB, 5 * MiB });
        QTest::newRow("one stream, flushed elsewhere")
            << text << DeflateWithFlushes(text, { 1000, MiB + 7, 2 * MiB, 3 * MiB - 1, 5 * MiB + 10 });
        QTest::newRow("independent pieces of another size") << text << DeflatePieces(text, MiB / 2);
        QTest::newRow("independent pieces of varying size")
            << text << DeflatePiecesAt(text, { 100, 100 + MiB + 333, 2 * MiB, 4 * MiB + 5, text.size() }, 2);
        // Stored blocks carry the bytes of the chunk marker as data: a chunk
        // must not be taken to start there.
        QByteArray marked = text;
        // Four bytes replace four, so the size stays fixed. The explicit length is needed because
        // the literal begins with zero bytes.
        for (qsizetype i = 500; i + 4 < marked.size(); i += 20000)
            marked.replace(i, 4, QByteArray("\0\0\xFF\xFF", 4));
        // Level 0 stores the data uncompressed, so the marker bytes appear verbatim in the packed
        // stream.
        QTest::newRow("marker bytes inside stored pieces")
            << marked << DeflatePiecesAt(marked, { MiB / 3, 2 * MiB, 3 * MiB + 1, marked.size() }, 0);
        QTest::newRow("marker bytes inside compressed pieces")
            << marked << DeflatePiecesAt(marked, { MiB + 1, 3 * MiB, marked.size() }, 2);
        const QByteArray exact = Text(3 * MiB);
        QTest::newRow("whole chunks only") << exact << MmDeflate(exact, 2, true).Data;
        QTest::newRow("own writer, pieces below one chunk")
            << exact.left(5000) << MmDeflatePieces({ exact.left(10), exact.mid(10, 4990) }, 2).Data;
        const QByteArray small = Text(1000);
        QTest::newRow("below one chunk") << small << MmDeflate(small, 2, true).Data;
    }
    void inflateAnyShape()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, packed);
        QCOMPARE(MmInflate(packed.constData(), packed.size(), data.size(), Crc(data)), data);
    }

    // A damaged chunked stream is refused, never returned.
    void damagedChunksFail_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("flipped byte in a middle chunk") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("wrong crc") << 2;
        QTest::newRow("size declared one byte short") << 3;
        QTest::newRow("size declared one byte long") << 4;
    }
    void damagedChunksFail()
    {
        QFETCH(int, damage);
        const QByteArray text = Text(4 * MiB + 100);
        QByteArray packed = MmDeflate(text, 2, true).Data;
        uint32_t crc = Crc(text);
        qsizetype size = text.size();
        switch (damage) {
        case 0:
            packed[packed.size() / 2] = char(packed[packed.size() / 2] ^ 0x10);
            break;
        case 1:
            packed.chop(packed.size() / 3);
            break;
        case 2:
            // The stream itself stays intact here, so only the checksum comparison can reject it.
            crc ^= 1;
            break;
        case 3:
            // The CRC still covers the full text, so size and checksum disagree.
            --size;
            break;
        case 4:
            ++size;
            break;
        }
        QVERIFY_THROWS_EXCEPTION(Exception, MmInflate(packed.constData(), packed.size(), size, crc));
    }
};

BRC_TEST_MAIN(TestZipDeflate)
#include "tst_mmZipDeflate.moc"
