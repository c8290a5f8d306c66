/*
 * Recognises a picture by its content and decodes it only after the size its header declares has
 * passed the caller's limits. The device, byte-array and file entry points all end in ReadWithin,
 * which gets format and size from Header, decodes with that format fixed and measures the result
 * again. Probing steps put the device back where it was, so the check and the decoder start at the
 * same byte. A refusal is a null image, with the reason in aWhy when the caller passes one.
 */
#include "platform/mtPictureReaderU.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Stated apart because sizeof the literal would give 9, counting its closing NUL.
constexpr qint64 kPngSignatureSize = 8;
// A PNG chunk: its length (4 bytes), its type (4), its data, its CRC (4).
constexpr qint64 kPngChunkOverhead = 12;
// The largest length PNG permits, 2^31 - 1. Width and height are held to it too, so both fit an
// int.
constexpr quint32 kPngMaxLength = 0x7FFFFFFFu;

// Puts a device back where it was when this goes.
class TDevicePlace {
public:
    // The position is taken here, so create this before the first seek or read; the device must
    // outlive it.
    explicit TDevicePlace(QIODevice& aDevice)
        : FDevice(aDevice)
        , FPos(aDevice.pos())
    {
    }
    ~TDevicePlace() { FDevice.seek(FPos); }
    TDevicePlace(const TDevicePlace&) = delete;
    TDevicePlace& operator=(const TDevicePlace&) = delete;
    qint64 Start() const { return FPos; }

private:
    QIODevice& FDevice;
    qint64 FPos;
};

// The format the first bytes name: one of the four rich text shows, or
// empty.
QByteArray MagicFormat(const QByteArray& aHead)
{
    if (aHead.startsWith(QByteArrayView(kPngSignature, kPngSignatureSize)))
        return QByteArrayLiteral("png");
    if (aHead.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (aHead.startsWith("GIF87a") || aHead.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    // Two letters prove little; other data starting with them is left for the size query in Header
    // to turn away.
    if (aHead.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return {};
}

// The size a PNG's first chunk (IHDR) gives, once every chunk fits.
QSize PngSize(QIODevice& aDevice)
{
    if (!TmtPictureReader::PngChunksFit(aDevice))
        return {};
    // Signature 8, chunk length 4, type 4, width 4 and height 4 make 24 bytes, peeked so that the
    // position stays put.
    const QByteArray head = aDevice.peek(kPngSignatureSize + 8 + 8);
    if (head.size() < kPngSignatureSize + 16
        || qFromBigEndian<quint32>(head.constData() + kPngSignatureSize) != 13
        || std::memcmp(head.constData() + kPngSignatureSize + 4, "IHDR", 4) != 0)
        return {};
    const quint32 w = qFromBigEndian<quint32>(head.constData() + kPngSignatureSize + 8);
    const quint32 h = qFromBigEndian<quint32>(head.constData() + kPngSignatureSize + 12);
    if (w == 0 || h == 0 || w > kPngMaxLength || h > kPngMaxLength)
        return {};
    return QSize(int(w), int(h));
}

} // namespace

const QList<QByteArray>& TmtPictureReader::RichTextFormats()
{
    // Header compares these names exactly with what MagicFormat returns, so the spellings must
    // agree: "jpeg", not "jpg".
    static const QList<QByteArray> formats { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg"),
        QByteArrayLiteral("gif"), QByteArrayLiteral("bmp") };
    return formats;
}

// Walks from chunk to chunk by the declared lengths, reading only each 8-byte head, so a length
// that points past the end is found before a decoder acts on it. The signature is skipped, not
// checked, and neither are the CRCs.
bool TmtPictureReader::PngChunksFit(QIODevice& aDevice)
{
    if (aDevice.isSequential())
        return false;
    const TDevicePlace place(aDevice);
    const qint64 end = aDevice.size();
    qint64 at = place.Start() + kPngSignatureSize;
    while (at < end) {
        if (end - at < kPngChunkOverhead || !aDevice.seek(at))
            return false;
        char head[8];
        if (aDevice.read(head, 8) != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(head);
        // With 100 bytes left, a length of 88 just fits beside the 12 of overhead and 89 is
        // refused. Comparing in 64 bits keeps the sum from wrapping.
        if (length > kPngMaxLength || qint64(length) > end - at - kPngChunkOverhead)
            return false;
        // Whatever follows the end chunk is ignored.
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return true;
        // From offset 8, an IHDR of 13 data bytes leads to 8 + 12 + 13 = 33.
        at += kPngChunkOverhead + length;
    }
    // Chunks that stop exactly at the end pass even without IEND; a device shorter than the
    // signature starts beyond the end and fails.
    return at == end;
}

TmtPictureHeader TmtPictureReader::Header(QIODevice& aDevice, const QList<QByteArray>& aFormats)
{
    TmtPictureHeader h;
    if (!aDevice.isOpen() || aDevice.isSequential())
        return h;
    const TDevicePlace place(aDevice);
    QByteArray format = MagicFormat(aDevice.peek(16));
    // Qt's wider detection is asked only when the caller lists no formats; with a list, just the
    // four magic formats can get through.
    if (format.isEmpty() && aFormats.isEmpty())
        format = QImageReader::imageFormat(&aDevice);
    if (format.isEmpty() || (!aFormats.isEmpty() && !aFormats.contains(format)))
        return h;
    QSize size;
    if (format == "png") {
        size = PngSize(aDevice);
    } else {
        QImageReader reader(&aDevice, format);
        // Holds Qt to the format checked above; detection by content could pick a decoder the
        // caller's list excludes.
        reader.setDecideFormatFromContent(false);
        size = reader.size();
    }
    // A format whose size cannot be told before decoding is refused as well, since the limits
    // could not be applied to it.
    if (!size.isValid() || size.isEmpty())
        return h;
    h.Format = format;
    h.Size = size;
    return h;
}

TmtPictureHeader TmtPictureReader::Header(const QByteArray& aBytes, const QList<QByteArray>& aFormats)
{
    QByteArray bytes = aBytes; // shallow: the buffer only reads
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return Header(buf, aFormats);
}

QImage TmtPictureReader::Read(
    QIODevice& aDevice, int aMaxSide, qint64 aMaxPixels, const QList<QByteArray>& aFormats, QString* aWhy)
{
    return ReadWithin(aDevice, aMaxSide, aMaxPixels, QSize(), aFormats, aWhy);
}

QImage TmtPictureReader::ReadWithin(QIODevice& aDevice, int aMaxSide, qint64 aMaxPixels, const QSize& aWithin,
    const QList<QByteArray>& aFormats, QString* aWhy)
{
    const auto refuse = [aWhy](const QString& aText) {
        if (aWhy)
            *aWhy = aText;
        return QImage();
    };
    const TmtPictureHeader h = Header(aDevice, aFormats);
    if (!h.IsValid())
        return refuse(QStringLiteral("not a picture that can be read"));
    // Tested before any pixels are allocated, and on the stored size, even if the picture would be
    // scaled down afterwards.
    if (h.Size.width() > aMaxSide || h.Size.height() > aMaxSide || h.Pixels() > aMaxPixels)
        return refuse(
            QStringLiteral("picture too large: %1 x %2 pixels").arg(h.Size.width()).arg(h.Size.height()));
    const TDevicePlace place(aDevice);
    QImageReader reader(&aDevice, h.Format);
    reader.setDecideFormatFromContent(false);
    const bool scaled = aWithin.isValid() && !aWithin.isEmpty();
    if (scaled) {
        // As the picture is meant to be seen (a photo turned by its camera's
        // note), no larger than asked.
        reader.setAutoTransform(true);
        // Only ever shrinks: 4000 x 3000 within 800 x 800 becomes 800 x 600. For 10000 x 2 within
        // 100 x 100 the height would come out as 0, which expandedTo raises to 1.
        if (h.Size.width() > aWithin.width() || h.Size.height() > aWithin.height())
            reader.setScaledSize(h.Size.scaled(aWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refuse(reader.errorString());
    // The header's size was only a claim, so the limits are applied again to what was really
    // decoded.
    if (image.width() > aMaxSide || image.height() > aMaxSide
        || qint64(image.width()) * image.height() > aMaxPixels)
        return refuse(
            QStringLiteral("picture too large: %1 x %2 pixels").arg(image.width()).arg(image.height()));
    return image;
}

QImage TmtPictureReader::Read(const QByteArray& aBytes, int aMaxSide, qint64 aMaxPixels,
    const QList<QByteArray>& aFormats, QString* aWhy)
{
    QByteArray bytes = aBytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return Read(buf, aMaxSide, aMaxPixels, aFormats, aWhy);
}

QImage TmtPictureReader::ReadFile(const QString& aFileName, qint64 aMaxBytes, int aMaxSide, qint64 aMaxPixels,
    const QList<QByteArray>& aFormats, QString* aWhy)
{
    return ReadFileWithin(aFileName, aMaxBytes, aMaxSide, aMaxPixels, QSize(), aFormats, aWhy);
}

QImage TmtPictureReader::ReadFileWithin(const QString& aFileName, qint64 aMaxBytes, int aMaxSide,
    qint64 aMaxPixels, const QSize& aWithin, const QList<QByteArray>& aFormats, QString* aWhy)
{
    const auto refuse = [aWhy](const QString& aText) {
        if (aWhy)
            *aWhy = aText;
        return QImage();
    };
    // Opened without waiting (a pipe put in the file's place never blocks)
    // and read only when it is a regular file.
    const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // Once this succeeds, file owns the descriptor and closes it on every later return; after a
    // failure it must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    // Asks about the open descriptor, not the name, so the file checked is the one read even if
    // the name is replaced meanwhile.
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (st.st_size > aMaxBytes)
        return refuse(QStringLiteral("file too large"));
    return ReadWithin(file, aMaxSide, aMaxPixels, aWithin, aFormats, aWhy);
}

QImage TmtPictureReader::FromMimeData(const QMimeData& aData, int aMaxSide, qint64 aMaxPixels)
{
    bool raw = false;
    for (const QString& type : aData.formats()) {
        if (!type.startsWith(QLatin1String("image/")))
            continue;
        // Set as soon as an image type is offered, even if its bytes are empty or refused, so a
        // picture turned down here cannot come back through the decoded one below.
        raw = true;
        const QByteArray bytes = aData.data(type);
        if (bytes.isEmpty())
            continue;
        const QImage image = Read(bytes, aMaxSide, aMaxPixels);
        if (!image.isNull())
            return image;
    }
    // Without bytes of a picture format, the picture is one this program put
    // there, already decoded.
    if (raw || !aData.hasImage())
        return {};
    // Already decoded, so there is no header to check first and the limits are applied to the
    // image itself.
    const QImage image = qvariant_cast<QImage>(aData.imageData());
    if (image.isNull() || image.width() > aMaxSide || image.height() > aMaxSide
        || qint64(image.width()) * image.height() > aMaxPixels)
        return {};
    return image;
}
