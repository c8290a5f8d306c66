/*
 * Keeps a picture as ARGB32 pixels and moves it between files, byte buffers, Qt images and other
 * bitmaps. Saving builds a complete bitmap file in memory and then writes it. Loading a stream
 * reads it into bytes, which are either decoded here as a 32-bit bitmap or passed to Qt's readers,
 * and the held image is replaced only after decoding succeeds. Drawing works on a scaled copy of
 * the source and combines it pixel by pixel with the target. Because QImage shares its data
 * between copies, rows to be changed come from scanLine, which detaches first, and rows only read
 * come from constScanLine.
 */
#include "model/types/mtBitmap32U.h"

#include "kz/KzFileUtils.h"
#include "platform/mtPictureReaderU.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

// Both sides are bounded before they are multiplied, and in 64 bits, so the product cannot
// overflow. 16384 x 4096 is exactly the pixel limit and passes; 16384 x 4097 does not.
bool SizeAllowed(qint64 aWidth, qint64 aHeight)
{
    return aWidth > 0 && aHeight > 0 && aWidth <= TmtBitmap32::MaxSide && aHeight <= TmtBitmap32::MaxSide
        && aWidth * aHeight <= TmtBitmap32::MaxPixels;
}

inline uint8_t Ch(TColor32 c, int shift) { return uint8_t(c >> shift); }

// Graphics32-style blend: F over B by F's alpha scaled by aMaster; the result is
// opaque where anything shows through.
TColor32 BlendPixel(TColor32 F, TColor32 B, uint32_t aMaster)
{
    // The added 127 rounds the division by 255. A pixel alpha of 128 with a master alpha of 128
    // gives 16511 / 255 = 64, and a channel of 200 over 100 then becomes 32027 / 255 = 125.
    const uint32_t a = (Ch(F, 24) * aMaster + 127) / 255;
    if (a == 0)
        return B;
    if (a == 255)
        return F;
    auto mix = [a](uint8_t f, uint8_t b) { return uint32_t((f * a + b * (255 - a) + 127) / 255); };
    return 0xFF000000u | (mix(Ch(F, 16), Ch(B, 16)) << 16) | (mix(Ch(F, 8), Ch(B, 8)) << 8)
        | mix(Ch(F, 0), Ch(B, 0));
}

// Porter-Duff "over" on non-premultiplied pixels.
TColor32 MergePixel(TColor32 F, TColor32 B, uint32_t aMaster)
{
    const uint32_t fa = (Ch(F, 24) * aMaster + 127) / 255;
    if (fa == 0)
        return B;
    if (fa == 255)
        return F;
    // Over an opaque background bw is 255 - fa and oa is 255, so the result equals BlendPixel's.
    // With fa and ba both 128, bw is 63 and oa 191, and a channel of 200 over 100 becomes 31995 /
    // 191 = 167. The division by oa cannot hit zero because fa is at least 1 here.
    const uint32_t ba = Ch(B, 24);
    const uint32_t bw = ba * (255 - fa) / 255; // weight of the background
    const uint32_t oa = fa + bw;
    auto mix = [&](uint8_t f, uint8_t b) { return uint32_t((f * fa + b * bw + oa / 2) / oa); };
    return (oa << 24) | (mix(Ch(F, 16), Ch(B, 16)) << 16) | (mix(Ch(F, 8), Ch(B, 8)) << 8)
        | mix(Ch(F, 0), Ch(B, 0));
}

QImage ReadWithLimits(QImageReader& aReader, QString* aError)
{
    // A PNG whose chunks claim more bytes than there are would make the
    // decoder allocate what they claim before it reads them.
    if (QIODevice* d = aReader.device();
        d && d->peek(8).startsWith("\x89PNG\r\n\x1a\n") && !TmtPictureReader::PngChunksFit(*d)) {
        if (aError)
            *aError = QStringLiteral("Picture damaged");
        return {};
    }
    // The size comes from the picture's header, so an oversized picture is refused before its
    // pixels are decoded. Some formats cannot tell their size in advance; those pass here and are
    // checked again after the read.
    const QSize sz = aReader.size();
    if (sz.isValid() && !SizeAllowed(sz.width(), sz.height())) {
        if (aError)
            *aError = QStringLiteral("Picture too large: %1 x %2 pixels").arg(sz.width()).arg(sz.height());
        return {};
    }
    // Orientation metadata is not applied, so the pixels keep the order in which they are stored.
    aReader.setAutoTransform(false);
    QImage img;
    if (!aReader.read(&img)) {
        if (aError)
            *aError = aReader.errorString();
        return {};
    }
    if (!SizeAllowed(img.width(), img.height())) {
        if (aError)
            *aError = QStringLiteral("Picture too large: %1 x %2 pixels").arg(img.width()).arg(img.height());
        return {};
    }
    return img;
}

} // namespace

// A zero side asks for an empty bitmap and counts as success, while 20000 x 10 returns false; in
// both cases the old pixels are dropped.
bool TmtBitmap32::SetSize(int aWidth, int aHeight)
{
    if (!SizeAllowed(aWidth, aHeight)) {
        FImage = QImage();
        return aWidth == 0 || aHeight == 0;
    }
    if (FImage.width() == aWidth && FImage.height() == aHeight)
        return true;
    FImage = QImage(aWidth, aHeight, QImage::Format_ARGB32);
    if (FImage.isNull())
        return false;
    // A new QImage has uninitialised pixels, so it must be filled before anyone reads it.
    FImage.fill(0u);
    return true;
}

void TmtBitmap32::Clear(TColor32 aColor)
{
    if (!FImage.isNull())
        FImage.fill(aColor);
}

// An empty bitmap has width and height 0, so every coordinate is outside it and the null image is
// never touched.
TColor32 TmtBitmap32::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    return reinterpret_cast<const TColor32*>(FImage.constScanLine(y))[x];
}

void TmtBitmap32::SetPixel(int x, int y, TColor32 aColor)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    reinterpret_cast<TColor32*>(FImage.scanLine(y))[x] = aColor;
}

// A null or oversized image empties the bitmap instead of keeping the old pixels. The draw
// settings are not changed.
void TmtBitmap32::SetImage(const QImage& aImage)
{
    if (aImage.isNull() || !SizeAllowed(aImage.width(), aImage.height())) {
        FImage = QImage();
        return;
    }
    FImage
        = aImage.format() == QImage::Format_ARGB32 ? aImage : aImage.convertToFormat(QImage::Format_ARGB32);
}

// The pixels are shared until one of the two bitmaps is written to, so assigning a large picture
// is cheap.
void TmtBitmap32::Assign(const TmtBitmap32& aSource)
{
    if (&aSource == this)
        return;
    FImage = aSource.FImage;
    FMasterAlpha = aSource.FMasterAlpha;
    FDrawMode = aSource.FDrawMode;
    FCombineMode = aSource.FCombineMode;
    FResampler = aSource.FResampler;
}

void TmtBitmap32::DrawTo(TmtBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const
{
    if (Empty() || aDst.Empty() || aDstRect.isEmpty())
        return;
    // The source rectangle is clipped to the picture, but the target rectangle is not reduced to
    // match: whatever remains is scaled to fill all of aDstRect.
    const QRect src = aSrcRect.intersected(FImage.rect());
    if (src.isEmpty())
        return;
    // The copy has its own pixels, so changing the target's rows cannot disturb the source being
    // read.
    QImage part = FImage.copy(src);
    if (part.size() != aDstRect.size()) {
        // Any resampler name other than the nearest one selects smooth scaling.
        const bool smooth = FResampler != QLatin1String(NearestResamplerClass);
        // Scale premultiplied so transparent pixels do not bleed their colour into the edges.
        part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                   .scaled(aDstRect.size(), Qt::IgnoreAspectRatio,
                       smooth ? Qt::SmoothTransformation : Qt::FastTransformation)
                   .convertToFormat(QImage::Format_ARGB32);
    }
    // Only the part of aDstRect inside the target is visited, while the scaled copy is indexed
    // from the rectangle's own corner. With a top of -10 the loop starts at target row 0 and reads
    // row 10 of the copy.
    const QRect clip = aDstRect.intersected(aDst.FImage.rect());
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        auto* d = reinterpret_cast<TColor32*>(aDst.FImage.scanLine(y));
        const auto* s = reinterpret_cast<const TColor32*>(part.constScanLine(y - aDstRect.top()));
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const TColor32 f = s[x - aDstRect.left()];
            switch (FDrawMode) {
            // Copying takes the source alpha as it is and ignores the master alpha.
            case dmOpaque:
                d[x] = f;
                break;
            default:
                d[x] = FCombineMode == cmMerge ? MergePixel(f, d[x], FMasterAlpha)
                                               : BlendPixel(f, d[x], FMasterAlpha);
                break;
            }
        }
    }
}

void TmtBitmap32::SetTransparentColor(TColor32 aColor)
{
    if (qint64(Width()) * Height() < 2)
        return;
    // Alpha is left out of the comparison, and writing back the bare colour clears it: 0xFFFF00FF
    // matched by 0x00FF00FF becomes 0x00FF00FF.
    const TColor32 rgb = aColor & 0x00FFFFFFu;
    for (int y = 0; y < Height(); ++y) {
        auto* p = reinterpret_cast<TColor32*>(FImage.scanLine(y));
        for (int x = 0; x < Width(); ++x)
            if ((p[x] & 0x00FFFFFFu) == rgb)
                p[x] = rgb;
    }
}

QByteArray TmtBitmap32::ToBmpBytes(bool aTopDown) const
{
    if (Empty())
        return {};
    const qint64 pixelBytes = qint64(Width()) * Height() * 4;
    // Zero filling covers the header fields that are not set below. At the pixel limit the file is
    // 268435510 bytes, which still fits the 32-bit size fields.
    QByteArray out(FileHeaderSize + InfoHeaderSize + pixelBytes, '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(out.size()), p + 2);
    qToLittleEndian<quint32>(FileHeaderSize + InfoHeaderSize, p + 10);
    uchar* h = p + FileHeaderSize;
    qToLittleEndian<quint32>(InfoHeaderSize, h);
    qToLittleEndian<qint32>(Width(), h + 4);
    // A negative height marks rows stored top-down.
    qToLittleEndian<qint32>(aTopDown ? -Height() : Height(), h + 8);
    qToLittleEndian<quint16>(1, h + 12); // planes
    qToLittleEndian<quint16>(32, h + 14); // bits per pixel
    qToLittleEndian<quint32>(0, h + 16); // BI_RGB
    qToLittleEndian<quint32>(quint32(pixelBytes), h + 20);
    uchar* px = h + InfoHeaderSize;
    for (int row = 0; row < Height(); ++row) {
        const int y = aTopDown ? row : Height() - 1 - row;
        const auto* s = reinterpret_cast<const TColor32*>(FImage.constScanLine(y));
        for (int x = 0; x < Width(); ++x, px += 4)
            qToLittleEndian<quint32>(s[x], px);
    }
    return out;
}

bool TmtBitmap32::SaveToStream(QIODevice& aStream, bool aTopDown) const
{
    const QByteArray bytes = ToBmpBytes(aTopDown);
    return !bytes.isEmpty() && aStream.write(bytes) == bytes.size();
}

bool TmtBitmap32::LoadFromBytes(const QByteArray& aBytes)
{
    const auto* p = reinterpret_cast<const uchar*>(aBytes.constData());
    // 32-bit uncompressed (or bit-field) bitmaps are read directly so their alpha
    // channel survives; everything else goes through Qt's readers.
    if (aBytes.size() >= FileHeaderSize + InfoHeaderSize && p[0] == 'B' && p[1] == 'M') {
        const quint32 offBits = qFromLittleEndian<quint32>(p + 10);
        const uchar* h = p + FileHeaderSize;
        const quint32 hdrSize = qFromLittleEndian<quint32>(h);
        const qint32 w = qFromLittleEndian<qint32>(h + 4);
        const qint32 hRaw = qFromLittleEndian<qint32>(h + 8);
        const quint16 bpp = qFromLittleEndian<quint16>(h + 14);
        const quint32 compression = qFromLittleEndian<quint32>(h + 16);
        if (hdrSize >= InfoHeaderSize && bpp == 32 && (compression == 0 || compression == 3)) {
            // Widened before negation, since the lowest 32-bit value has no positive counterpart.
            // A negative width is refused by the size check.
            const qint64 hAbs = hRaw < 0 ? -qint64(hRaw) : qint64(hRaw);
            if (!SizeAllowed(w, hAbs))
                return false;
            const qint64 need = qint64(w) * hAbs * 4;
            // The pixels must start after both headers and lie wholly within the data: 2 x 3
            // pixels at offset 54 need at least 78 bytes. A failure here is final and does not
            // fall back to Qt's readers.
            if (offBits < quint32(FileHeaderSize + InfoHeaderSize) || qint64(offBits) + need > aBytes.size())
                return false;
            QImage img(w, int(hAbs), QImage::Format_ARGB32);
            if (img.isNull())
                return false;
            const uchar* px = p + offBits;
            for (int row = 0; row < hAbs; ++row) {
                const int y = hRaw < 0 ? row : int(hAbs) - 1 - row;
                auto* d = reinterpret_cast<TColor32*>(img.scanLine(y));
                for (int x = 0; x < w; ++x, px += 4)
                    d[x] = qFromLittleEndian<quint32>(px);
            }
            FImage = img;
            return true;
        }
    }
    const QImage img = ReadPictureBytes(aBytes);
    if (img.isNull())
        return false;
    FImage = img.convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool TmtBitmap32::LoadFromStream(QIODevice& aStream) { return LoadFromBytes(aStream.readAll()); }

bool TmtBitmap32::SaveToFile(const QString& aFileName) const
{
    const QByteArray bytes = ToBmpBytes(true);
    if (bytes.isEmpty())
        return false;
    // Callers get one kind of failure, a false result, even when the write raises an Exception.
    try {
        return RetrySaveMemoryStreamToFile(bytes, aFileName);
    } catch (const Exception&) {
        return false;
    }
}

QImage TmtBitmap32::ReadPictureFile(const QString& aFileName, QString* aError)
{
    // Opened without waiting (a pipe put in the file's place never blocks)
    // and read only when it is a regular file (a device is never read).
    const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (aError)
            *aError = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    QFile file;
    // QFile owns the descriptor only after a successful open, so it is closed by hand on failure;
    // afterwards every return closes it through the QFile.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (aError)
            *aError = file.errorString();
        return {};
    }
    struct stat st { };
    // Checking the open descriptor rather than the name guarantees that the file tested is the one
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (aError)
            *aError = QStringLiteral("Not a regular file");
        return {};
    }
    QImageReader reader(&file);
    return ReadWithLimits(reader, aError);
}

QImage TmtBitmap32::ReadPictureBytes(const QByteArray& aBytes, QString* aError)
{
    // QBuffer needs a modifiable array, and this copy shares its bytes with aBytes. It must
    // outlive the buffer and the reader.
    QByteArray copy = aBytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    return ReadWithLimits(reader, aError);
}
