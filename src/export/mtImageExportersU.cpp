#include "export/mtImageExportersU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "kz/mtUiServices.h"
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmParallelU.h"
#include "storage/mmZipDeflateU.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <gif_lib.h>
#include <vector>
#include <zlib.h>

namespace {

// Pictures stay below what QImage and the raster painter handle: each side
// below 32768 pixels and at most 512 MB of 32-bit pixels.
constexpr double kMaxSide = 32767;
constexpr double kMaxPixels = 128.0 * 1024 * 1024;

// The content rectangle in page pixels at zoom z: all glyphs, widened by the
// folding button's size (at the screen's resolution) on every side.
// The margin around the content: the folding button's size at the screen's resolution.
int FoldingMargin()
{
    return int(
        std::trunc(double(float(GetAppSetting().TopicFoldingRectSize * float(TmtHelperGeo::PixPerInchX())))));
}

QRect ContentRect(TMindMap* aMap, float z)
{
    const TFloatRect r = aMap->GetAllGlyphRect();
    const int dpiX = TmtHelperGeo::PixPerInchX();
    const int dpiY = TmtScreenDpi::PixPerInchY();
    const auto tx = [&](float v) { return int(std::trunc(double(float(v * float(dpiX) * z)))); };
    const auto ty = [&](float v) { return int(std::trunc(double(float(v * float(dpiY) * z)))); };
    const int margin = FoldingMargin();
    return QRect(QPoint(tx(r.Left), ty(r.Top)), QPoint(tx(r.Right), ty(r.Bottom)))
        .adjusted(-margin, -margin, margin, margin);
}

void AppendBe32(QByteArray& aOut, uint32_t aValue)
{
    const char b[4] = { char(aValue >> 24), char(aValue >> 16), char(aValue >> 8), char(aValue) };
    aOut.append(b, 4);
}

// One PNG chunk: length, type, data, CRC of type and data.
void AppendChunk(QByteArray& aOut, const char* aType, const char* aData, qsizetype aLength)
{
    AppendBe32(aOut, uint32_t(aLength));
    const qsizetype at = aOut.size();
    aOut.append(aType, 4);
    aOut.append(aData, aLength);
    AppendBe32(aOut, MmCrc32(aOut.constData() + at, aLength + 4));
}

// Raw deflate of [aData, aData + aLength) at aLevel, ended by a sync flush
// (or, for the last band, the final block), so that the bands of a picture
// join into one stream.
QByteArray DeflateBand(const QByteArray& aData, int aLevel, bool aLast)
{
    z_stream z {};
    if (deflateInit2(&z, aLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception(QStringLiteral("Zlib error"));
    QByteArray out(qsizetype(deflateBound(&z, uLong(aData.size())) + 64), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
    z.avail_in = uInt(aData.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, aLast ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = z.avail_in == 0 && (aLast ? rc == Z_STREAM_END : rc == Z_OK);
    out.resize(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    if (!done)
        throw Exception(QStringLiteral("Zlib error"));
    return out;
}

} // namespace

QByteArray MmEncodePng(const QImage& aImage)
{
    if (aImage.isNull())
        return {};
    const bool alpha = aImage.hasAlphaChannel();
    const QImage src = aImage.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const int bpp = alpha ? 4 : 3;
    const int64_t rowBytes = 1 + int64_t(w) * bpp; // the filter byte, then the pixels
    // Bands of about 1 MiB of rows, each filtered and deflated on its own.
    const int rowsPerBand = int(std::clamp<int64_t>((int64_t(1) << 20) / rowBytes, 1, h));
    const int64_t bands = (h + rowsPerBand - 1) / rowsPerBand;
    std::vector<QByteArray> packed(static_cast<size_t>(bands));
    std::vector<uLong> adlers(static_cast<size_t>(bands));
    std::vector<int64_t> lengths(static_cast<size_t>(bands));
    MmParallelFor(bands, [&](int64_t b) {
        const int y0 = int(b * rowsPerBand);
        const int y1 = std::min(h, y0 + rowsPerBand);
        QByteArray raw(qsizetype(rowBytes * (y1 - y0)), Qt::Uninitialized);
        auto* p = reinterpret_cast<uint8_t*>(raw.data());
        for (int y = y0; y < y1; ++y) {
            // Filter "Sub": each byte less the same byte of the pixel before;
            // the runs of one colour of a map picture become runs of zeros.
            *p++ = 1;
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uint8_t prev[4] = { 0, 0, 0, 0 };
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                const uint8_t px[4]
                    = { uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), uint8_t(qAlpha(c)) };
                for (int k = 0; k < bpp; ++k) {
                    *p++ = uint8_t(px[k] - prev[k]);
                    prev[k] = px[k];
                }
            }
        }
        adlers[size_t(b)] = adler32(
            adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
        lengths[size_t(b)] = raw.size();
        packed[size_t(b)] = DeflateBand(raw, 1, b == bands - 1);
    });

    uLong adler = adlers[0];
    qsizetype packedSize = 0;
    for (size_t b = 0; b < packed.size(); ++b) {
        if (b > 0)
            adler = adler32_combine(adler, adlers[b], z_off_t(lengths[b]));
        packedSize += packed[b].size();
    }
    // The zlib stream: header (deflate, 32 KiB window, fastest), bands, Adler-32.
    QByteArray stream;
    stream.reserve(packedSize + 6);
    stream.append("\x78\x01", 2);
    for (QByteArray& band : packed) {
        stream.append(band);
        band = QByteArray();
    }
    AppendBe32(stream, uint32_t(adler));

    QByteArray png;
    png.reserve(stream.size() + stream.size() / (1 << 24) * 12 + 128);
    png.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    AppendBe32(ihdr, uint32_t(w));
    AppendBe32(ihdr, uint32_t(h));
    ihdr.append(char(8)); // bits per sample
    ihdr.append(char(alpha ? 6 : 2)); // RGBA or RGB
    ihdr.append(3, char(0)); // deflate, adaptive filtering, no interlace
    AppendChunk(png, "IHDR", ihdr.constData(), ihdr.size());
    if (src.dotsPerMeterX() > 0 && src.dotsPerMeterY() > 0) {
        QByteArray phys;
        AppendBe32(phys, uint32_t(src.dotsPerMeterX()));
        AppendBe32(phys, uint32_t(src.dotsPerMeterY()));
        phys.append(char(1)); // per metre
        AppendChunk(png, "pHYs", phys.constData(), phys.size());
    }
    // Image data in chunks of at most 16 MiB (readers hold a chunk whole).
    constexpr qsizetype kIdatMax = qsizetype(1) << 24;
    for (qsizetype at = 0; at < stream.size(); at += kIdatMax)
        AppendChunk(png, "IDAT", stream.constData() + at, std::min(kIdatMax, stream.size() - at));
    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

QImage MmRenderMapImage(TMindMap* aMindMap, float aZoom, bool aWhiteBg, double* aAppliedScale)
{
    if (aAppliedScale)
        *aAppliedScale = 1;
    if (!aMindMap || !aMindMap->GetRootTopic() || aZoom <= 0)
        return {};
    float z = aZoom;
    QRect rect = ContentRect(aMindMap, z);
    if (rect.isEmpty())
        return {};
    const double area = double(rect.width()) * double(rect.height());
    double scale
        = std::min({ 1.0, kMaxSide / rect.width(), kMaxSide / rect.height(), std::sqrt(kMaxPixels / area) });
    if (scale < 1) {
        // A little below the limit, so that truncation cannot push it over.
        scale *= 0.995;
        z = float(double(aZoom) * scale);
        rect = ContentRect(aMindMap, z);
        if (aAppliedScale)
            *aAppliedScale = scale;
    }
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        throw Exception(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                            .arg(rect.width())
                            .arg(rect.height()));
    image.fill(Qt::white);
    const int dpm = int(std::lround(TmtScreenDpi::PixPerInchY() / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    {
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        canvas.translate(-rect.left(), -rect.top());
        TMMPainter painter;
        painter.DrawMapOnDevice(canvas, aMindMap, z, rect, aWhiteBg);
    }
    return image;
}

bool MmWriteGif(const QImage& aImage, const QString& aFileName, QString* aError)
{
    // Qt's palette conversion (up to 256 colours, ordered dither off for
    // crisp lines and text).
    const QImage idx = aImage.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (idx.isNull()) {
        if (aError)
            *aError = QStringLiteral("Cannot reduce the picture to 256 colours");
        return false;
    }
    QList<QRgb> table = idx.colorTable();
    int bits = 1;
    while ((1 << bits) < table.size())
        ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits);
    for (qsizetype i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType { GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
            GifByteType(qBlue(table[i])) };
    int err = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(aFileName).constData(), false, &err);
    if (!gif) {
        if (aError)
            *aError = QString::fromUtf8(GifErrorString(err));
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, idx.width(), idx.height(), bits, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, idx.width(), idx.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < idx.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType*>(idx.constScanLine(y)), idx.width()) == GIF_OK;
    if (!ok && aError)
        *aError = QString::fromUtf8(GifErrorString(gif->Error));
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        ok = false;
        if (aError)
            *aError = QString::fromUtf8(GifErrorString(err));
    }
    return ok;
}

// ---------------------------------------------------------------- TmmExporterBase

QString TmmExporterBase::GetSaveDlgFilter() const
{
    return GetExportFileDesc() + QStringLiteral(" (*") + GetExportFileExt() + u')';
}

QString TmmExporterBase::ForceExt(const QString& aFileName) const
{
    const QFileInfo fi(aFileName);
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    const QString dir = fi.path();
    return (dir == QStringLiteral(".") && !aFileName.startsWith(QStringLiteral("./")) ? QString()
                                                                                      : dir + u'/')
        + base + GetExportFileExt();
}

bool TmmExporterBase::CheckNotLocked(const QString& aFileName)
{
    if (!TmtHelperFiles::IsFileLocked(aFileName))
        return true;
    UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_ActionsForm_FileIsLocked"), { aFileName }),
        QString(), MB_OK | MB_ICONERROR);
    return false;
}

bool TmmExporterBase::ExportToFile(TMindMap*, float, const QString&) { return false; }

// ---------------------------------------------------------------- pictures

bool TmmImageExporterBase::ExportToFile(TMindMap* aMindMap, float aZoom, const QString& aFileName)
{
    FRemarks.clear();
    FLastSize = {};
    if (aFileName.isEmpty() || !aMindMap)
        return false;
    const QString fileName = ForceExt(aFileName);
    if (!CheckNotLocked(fileName))
        return false;
    double scale = 1;
    const QImage image = MmRenderMapImage(aMindMap, aZoom, false, &scale);
    if (image.isNull())
        return false;
    if (scale < 1)
        FRemarks << GetLangStrFmt(QStringLiteral("lngExportPictureShrunk"), { int(scale * 100) });
    QString error;
    if (!WriteImage(image, fileName, &error))
        throw Exception(GetLangStrFmt(QStringLiteral("lngExportFailed"), { error }));
    FLastSize = image.size();
    return true;
}

QImage MmRenderMapImageToFit(TMindMap* aMindMap, const QSize& aBox)
{
    if (!aMindMap || !aMindMap->GetRootTopic() || aBox.isEmpty())
        return {};
    const QRect full = ContentRect(aMindMap, 1);
    if (full.isEmpty())
        return {};
    // The folding margin does not scale with the zoom: only the glyphs' part
    // shrinks (one pixel less: both edges are truncated on their own).
    const int margin = 2 * FoldingMargin();
    const double w = std::max(1, full.width() - margin);
    const double h = std::max(1, full.height() - margin);
    const double z
        = std::clamp(std::min((aBox.width() - margin - 1) / w, (aBox.height() - margin - 1) / h), 0.001, 1.0);
    return MmRenderMapImage(aMindMap, float(z), false);
}

bool TmmImageExporterBase::WriteImage(const QImage& aImage, const QString& aFileName, QString* aError) const
{
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        if (WriterFormat() == "gif")
            return MmWriteGif(aImage, aTmp, aError);
        QImageWriter w(aTmp, WriterFormat());
        if (WriterFormat() == "jpeg")
            w.setQuality(90);
        if (!w.write(aImage)) {
            if (aError)
                *aError = w.errorString();
            return false;
        }
        return true;
    });
}

bool TmmGifExporter::WriteImage(const QImage& aImage, const QString& aFileName, QString* aError) const
{
    return TmmImageExporterBase::WriteImage(aImage, aFileName, aError);
}

QString TmmBmpExporter::GetExportFileDesc() const { return GetLangStr(QStringLiteral("lngBmpFileDesc")); }
QString TmmGifExporter::GetExportFileDesc() const { return GetLangStr(QStringLiteral("lngGifFileDesc")); }
QString TmmJpgExporter::GetExportFileDesc() const { return GetLangStr(QStringLiteral("lngJpgFileDesc")); }
QString TmmPngExporter::GetExportFileDesc() const { return GetLangStr(QStringLiteral("lngPngFileDesc")); }
