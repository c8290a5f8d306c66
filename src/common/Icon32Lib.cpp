/*
 * Turns the bytes of an icon file into one 32-bit picture. The stream and file loaders reduce
 * their source to a byte array and hand it to LoadIcon32FromBytes, which validates the whole
 * directory first, then walks the entries in file order, weighing width and depth and decoding
 * each one that beats the current choice. Decoding relies on the ranges the directory pass
 * checked, so that pass must come first. A failure at any step throws and discards a picture
 * decoded earlier.
 */
#include "common/Icon32Lib.h"

#include "platform/mtPictureReaderU.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 HeaderSize = 6;
constexpr qint64 DirEntrySize = 16;
constexpr qint64 BitmapHeaderSize = 40; // BITMAPINFOHEADER

// Size and Offset are 64-bit although the file stores 32-bit values, so their sum in the range
// check cannot wrap round.
struct TDirEntry {
    int Width = 0; // pixels; a stored 0 means 256
    int Height = 0;
    int ColorCount = 0;
    int BitCount = 0;
    qint64 Size = 0;
    qint64 Offset = 0;
};

[[noreturn]] void Invalid() { throw EIconFormatError(Icon32Lib::InvalidIconFormatMsg()); }

// Little-endian reads; callers check the range first.
uint16_t U16(const uchar* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24 as
// an int would reach the sign bit.
uint32_t U32(const uchar* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Stored colours run blue, green, red. The fourth byte of a palette entry is not read, so palette
// colours come out opaque whatever it holds.
QRgb Opaque(const uchar* aBgr) { return qRgba(aBgr[2], aBgr[1], aBgr[0], 255); }

// Bytes per stored row of aWidth pixels of aBits each, padded to 4 bytes.
qint64 Stride(int aWidth, int aBits) { return ((qint64(aWidth) * aBits + 31) / 32) * 4; }

// Keeps a pointer into the caller's bytes and a reference to the array, not a copy, so the array
// must outlive the decoder and stay unchanged.
class TIconDecoder {
public:
    TIconDecoder(const QByteArray& aBytes, uint32_t aTransparent)
        : FData(reinterpret_cast<const uchar*>(aBytes.constData()))
        , FSize(aBytes.size())
        , FBytes(aBytes)
        , FTransparent(aTransparent)
    {
    }

    std::vector<TDirEntry> ReadDirectory() const
    {
        if (FSize < HeaderSize)
            Invalid();
        if (U16(FData) != 0)
            Invalid();
        // The second word is the resource type, 1 for icons. Another value gets its own message,
        // so the user can tell a different kind of file from a broken icon.
        if (U16(FData + 2) != 1)
            throw EIconFormatError(Icon32Lib::NotAnIconFileMsg());
        const int count = U16(FData + 4);
        // The directory must fit before it is read: two entries need 6 + 16 * 2 = 38 bytes.
        if (count == 0 || HeaderSize + DirEntrySize * count > FSize)
            Invalid();
        std::vector<TDirEntry> entries(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const uchar* p = FData + HeaderSize + DirEntrySize * i;
            TDirEntry& e = entries[size_t(i)];
            e.Width = p[0] ? p[0] : 256;
            e.Height = p[1] ? p[1] : 256;
            e.ColorCount = p[2];
            e.BitCount = U16(p + 6);
            e.Size = U32(p + 8);
            e.Offset = U32(p + 12);
            // Every block must lie inside the file, after the directory.
            if (e.Size == 0 || e.Offset < HeaderSize + DirEntrySize * count || e.Offset + e.Size > FSize)
                Invalid();
        }
        return entries;
    }

    bool IsPng(const TDirEntry& e) const
    {
        static const uchar sig[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
        return e.Size >= 8 && std::equal(sig, sig + 8, FData + e.Offset);
    }

    // Sources are tried in order: the directory's bit count, the PNG signature, the bitmap
    // header's bit count (at offset 14), and last the directory's colour count. A bitmap too short
    // for its header throws here, even if the entry would not have been chosen.
    int Depth(const TDirEntry& e) const
    {
        if (e.BitCount != 0)
            return e.BitCount;
        if (IsPng(e))
            return 32;
        if (e.Size < BitmapHeaderSize)
            Invalid();
        const int headerBits = U16(FData + e.Offset + 14);
        if (headerBits != 0)
            return headerBits;
        switch (e.ColorCount) {
        case 0:
            return 32;
        case 1:
            return 1;
        case 16:
            return 4;
        default:
            return 8;
        }
    }

    QImage Decode(const TDirEntry& e, int aDepth) const
    {
        if (IsPng(e))
            return DecodePng(e);
        if (e.Size < BitmapHeaderSize)
            Invalid();
        const uchar* block = FData + e.Offset;
        const qint64 headerSize = U32(block);
        // The stored header size may exceed 40, and the palette is located by it. Bounding it by
        // the entry keeps the later offsets meaningful.
        if (headerSize < BitmapHeaderSize || headerSize > e.Size)
            Invalid();
        // The size comes from the directory; the bitmap header's own width and height are not
        // consulted.
        const int w = e.Width;
        const int h = e.Height;
        QImage img(w, h, QImage::Format_ARGB32);
        if (img.isNull())
            Invalid();
        // A new QImage has undefined pixels, and depths that are not drawn return this fill as
        // their result.
        img.fill(Qt::transparent);

        // Palettes are taken at full length, 16 or 256 entries of 4 bytes, so every index a 4- or
        // 8-bit pixel can hold lies inside.
        qint64 paletteSize = 0;
        if (aDepth == 4)
            paletteSize = 16 * 4;
        else if (aDepth == 8)
            paletteSize = 256 * 4;
        const bool drawn = aDepth == 4 || aDepth == 8 || aDepth == 16 || aDepth == 24 || aDepth == 32;
        if (!drawn)
            return img; // 1 bit (and depths no icon uses): nothing is drawn
        const qint64 pixelsAt = headerSize + paletteSize;
        const qint64 stride = Stride(w, aDepth);
        qint64 needed = pixelsAt + stride * h;
        const qint64 maskStride = Stride(w, 1);
        if (aDepth == 4)
            needed += maskStride * h;
        // This one check covers every read in the loop below. For a 32 x 32 picture of 4 bits with
        // a 40-byte header: 40 + 64 for the palette, 16 * 32 for the pixels and 4 * 32 for the
        // mask make 744 bytes.
        if (needed > e.Size)
            Invalid();
        const uchar* palette = block + headerSize;
        const uchar* pixels = block + pixelsAt;
        // Only 4-bit pictures have the mask counted in the size check, so no other depth may read
        // through this pointer.
        const uchar* mask = pixels + stride * h;
        const int firstIndex = pixels[0]; // the bottom-left pixel of an 8-bit picture

        for (int row = 0; row < h; ++row) {
            // Rows are stored bottom-up.
            const uchar* src = pixels + stride * row;
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(h - 1 - row));
            for (int x = 0; x < w; ++x) {
                switch (aDepth) {
                case 4: {
                    // The high half of a byte is the left pixel: 0x3A gives index 3, then index
                    // 10.
                    const int idx = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
                    const uchar* m = mask + maskStride * row;
                    // Mask bits run from the highest down: pixel 10 is bit 5 of byte 1.
                    const bool masked = (m[x / 8] >> (7 - (x % 8))) & 1;
                    dst[x] = masked ? FTransparent : Opaque(palette + idx * 4);
                    break;
                }
                case 8: {
                    const int idx = src[x];
                    // Indexes are compared, not colours, so another index with the same colour
                    // stays opaque.
                    dst[x] = idx == firstIndex ? FTransparent : Opaque(palette + idx * 4);
                    break;
                }
                case 16: {
                    const uint16_t v = U16(src + x * 2);
                    // Stretches 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes
                    // 255 (a plain shift would stop at 248) and 16 becomes 132. The pixel's top
                    // bit is ignored.
                    const auto widen = [](int c) { return (c << 3) | (c >> 2); };
                    dst[x] = qRgba(widen((v >> 10) & 0x1F), widen((v >> 5) & 0x1F), widen(v & 0x1F), 255);
                    break;
                }
                case 24:
                    dst[x] = Opaque(src + x * 3);
                    break;
                case 32: {
                    const uchar* p = src + x * 4;
                    dst[x] = p[3] == 0 ? FTransparent : qRgba(p[2], p[1], p[0], p[3]);
                    break;
                }
                }
            }
        }
        return img;
    }

private:
    QImage DecodePng(const TDirEntry& e) const
    {
        // By the bounded reader: a chunk that claims more bytes than the
        // entry has would make the decoder allocate what it claims.
        QByteArray block = QByteArray::fromRawData(FBytes.constData() + e.Offset, qsizetype(e.Size));
        QImage img = TmtPictureReader::Read(block, Icon32Lib::MaxPngSide,
            qint64(Icon32Lib::MaxPngSide) * Icon32Lib::MaxPngSide, { QByteArrayLiteral("png") });
        if (img.isNull())
            Invalid();
        // The loop reads rows as QRgb, which needs this exact format with alpha not premultiplied.
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(line[x]) == 0)
                    line[x] = FTransparent;
        }
        return img;
    }

    const uchar* FData;
    qint64 FSize;
    const QByteArray& FBytes;
    QRgb FTransparent;
};

} // namespace

QString Icon32Lib::InvalidIconFormatMsg() { return QStringLiteral("Invalid icon file format"); }
QString Icon32Lib::NotAnIconFileMsg() { return QStringLiteral("This file is not an icon file"); }

QImage LoadIcon32FromBytes(
    const QByteArray& aBytes, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth)
{
    const TIconDecoder decoder(aBytes, aTransparentColor);
    const std::vector<TDirEntry> entries = decoder.ReadDirectory();
    QImage result;
    // The starting value is never compared, because the first entry skips the tests.
    int bestDistance = 999999;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TDirEntry& e = entries[i];
        const int depth = decoder.Depth(e);
        const int distance = std::abs(aPreferredSize - e.Width);
        if (i > 0) {
            const bool wrongSize = aPreferredSize > 0 && e.Width != aPreferredSize;
            const bool tooShallow = aMinBitDepth > 0 && depth < aMinBitDepth;
            // Asked for width 32 among 16, 32 and 48: 16 is decoded first at distance 16, 32
            // replaces it at distance 0, and 48 is skipped here as no closer and of the wrong
            // width.
            if (distance >= bestDistance && (wrongSize || tooShallow))
                continue;
            if ((aPreferredSize <= 0 && aMinBitDepth <= 0) || bestDistance == 0)
                break;
        }
        result = decoder.Decode(e, depth);
        bestDistance = distance;
    }
    // The directory holds at least one entry and the first is always decoded, so a picture was set
    // by now.
    return result;
}

QImage LoadIcon32FromStream(
    QIODevice& aStream, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth)
{
    // A sequential device cannot tell its length in advance; -1 lets it pass to the check after
    // the read.
    const qint64 left = aStream.isSequential() ? -1 : aStream.size() - aStream.pos();
    if (left > Icon32Lib::MaxIconFileSize)
        throw EIconFormatError(Icon32Lib::InvalidIconFormatMsg());
    // Asking for one byte beyond the limit tells a source of exactly the limit from a longer one.
    const QByteArray bytes = aStream.read(Icon32Lib::MaxIconFileSize + 1);
    if (bytes.size() > Icon32Lib::MaxIconFileSize)
        throw EIconFormatError(Icon32Lib::InvalidIconFormatMsg());
    return LoadIcon32FromBytes(bytes, aTransparentColor, aPreferredSize, aMinBitDepth);
}

QImage LoadIcon32FromFile(
    const QString& aFileName, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EIconFormatError(file.errorString());
    // QFile closes itself when the exception unwinds.
    return LoadIcon32FromStream(file, aTransparentColor, aPreferredSize, aMinBitDepth);
}
