#include "export/mtImageExportersU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmParallelU.h"
#include "storage/mmZipDeflateU.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <gif_lib.h>
#include <limits>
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

QString MmScaleShareText(double aScale)
{
    const double percent = aScale * 100;
    constexpr double kSmallest = 0.001;
    if (!(percent >= kSmallest))
        return GetLangStrFmt(QStringLiteral("lngShareBelow"), { QStringLiteral("0.001%") });
    if (percent >= 10)
        return QString::number(std::floor(percent + 1e-9), 'f', 0) + QLatin1Char('%');
    // Two figures: 4.3, 0.87, 0.0012.
    const int decimals = 1 - int(std::floor(std::log10(percent) + 1e-9));
    const double unit = std::pow(10.0, decimals);
    QString text = QString::number(std::floor(percent * unit + 1e-6) / unit, 'f', decimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1Char('%');
}

double MmMapImageScale(TMindMap* aMindMap, float aZoom)
{
    if (!aMindMap || !aMindMap->GetRootTopic() || aZoom <= 0)
        return 1;
    const QRect rect = ContentRect(aMindMap, aZoom);
    if (rect.isEmpty())
        return 1;
    const double area = double(rect.width()) * double(rect.height());
    const double scale
        = std::min({ 1.0, kMaxSide / rect.width(), kMaxSide / rect.height(), std::sqrt(kMaxPixels / area) });
    // A little below the limit, so that truncation cannot push it over.
    return scale < 1 ? scale * 0.995 : 1.0;
}

TmtMapImageRender::TmtMapImageRender(TMindMap* aMindMap, float aZoom, bool aWhiteBg)
    : FMap(aMindMap)
    , FWhiteBg(aWhiteBg)
{
    if (!aMindMap || !aMindMap->GetRootTopic() || aZoom <= 0)
        return;
    FZoom = aZoom;
    FRect = ContentRect(aMindMap, FZoom);
    if (FRect.isEmpty())
        return;
    const double scale = MmMapImageScale(aMindMap, aZoom);
    if (scale < 1) {
        FZoom = float(double(aZoom) * scale);
        FRect = ContentRect(aMindMap, FZoom);
        FAppliedScale = scale;
    }
    FImage = QImage(FRect.size(), QImage::Format_RGB32);
    if (FImage.isNull())
        throw Exception(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                            .arg(FRect.width())
                            .arg(FRect.height()));
    FImage.fill(Qt::white);
    const int dpm = int(std::lround(TmtScreenDpi::PixPerInchY() / 0.0254));
    FImage.setDotsPerMeterX(dpm);
    FImage.setDotsPerMeterY(dpm);
    FPainter = std::make_unique<TMMPainter>();
    // Bands of about a quarter of a million pixels: a few milliseconds each.
    FBandRows = std::max(1, int((256 * 1024) / std::max(1, FRect.width())));
}

TmtMapImageRender::~TmtMapImageRender() = default;

std::unique_ptr<TmtMapImageRender> TmtMapImageRender::ToFit(TMindMap* aMindMap, const QSize& aBox)
{
    float z = 0;
    if (aMindMap && aMindMap->GetRootTopic() && !aBox.isEmpty()) {
        const QRect full = ContentRect(aMindMap, 1);
        if (!full.isEmpty()) {
            // The folding margin does not scale with the zoom: only the
            // glyphs' part shrinks (one pixel less: both edges are truncated
            // on their own).
            const int margin = 2 * FoldingMargin();
            const double w = std::max(1, full.width() - margin);
            const double h = std::max(1, full.height() - margin);
            z = float(std::clamp(
                std::min((aBox.width() - margin - 1) / w, (aBox.height() - margin - 1) / h), 0.001, 1.0));
        }
    }
    return std::make_unique<TmtMapImageRender>(aMindMap, z, false);
}

bool TmtMapImageRender::Step(int aBudgetMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!FImage.isNull() && FNextRow < FRect.height()) {
        const QRect band(FRect.left(), FRect.top() + FNextRow, FRect.width(),
            std::min(FBandRows, FRect.height() - FNextRow));
        QPainter canvas(&FImage);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        canvas.translate(-FRect.left(), -FRect.top());
        FPainter->DrawMapOnDevice(canvas, FMap, FZoom, band, FWhiteBg);
        FNextRow += band.height();
        if (clock.elapsed() >= aBudgetMs)
            break;
    }
    return FImage.isNull() || FNextRow >= FRect.height();
}

QImage MmRenderMapImage(TMindMap* aMindMap, float aZoom, bool aWhiteBg, double* aAppliedScale)
{
    TmtMapImageRender render(aMindMap, aZoom, aWhiteBg);
    while (!render.Step(std::numeric_limits<int>::max()))
        ;
    if (aAppliedScale)
        *aAppliedScale = render.AppliedScale();
    return render.Image();
}

namespace {

// A box of colours for the median cut: the histogram cells it holds.
struct TColourBox {
    std::vector<uint32_t> Cells; // 5-bit-per-channel cell numbers
    int64_t Count = 0;
};

int CellChannel(uint32_t aCell, int aChannel) { return int((aCell >> (10 - 5 * aChannel)) & 31); }

// The picture reduced to at most 256 colours for a GIF.
// - With 256 colours or fewer the palette holds them exactly.
// - Otherwise the colours that cover large areas (background, fills, text,
//   lines) get exact palette entries, and a median cut over the rest gives
//   the remaining entries. Pixels of an exact entry stay that colour;
//   every other pixel is dithered (Floyd-Steinberg), so gradients keep
//   their average colour instead of falling into bands of a wrong hue.
QImage QuantizeForGif(const QImage& aImage)
{
    const QImage src = aImage.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    if (w <= 0 || h <= 0)
        return {};
    // The colours, counted on a sample of at most about 4 million pixels.
    const int64_t pixels = int64_t(w) * h;
    const int step = int(std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(double(pixels) / 4.0e6)))));
    QHash<QRgb, int64_t> exact;
    std::vector<int64_t> cells(32768, 0);
    int64_t samples = 0;
    for (int y = 0; y < h; y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; x += step) {
            const QRgb c = line[x] | 0xFF000000u;
            ++exact[c];
            ++samples;
        }
    }
    QList<QRgb> palette;
    if (exact.size() <= 256 && step == 1) {
        palette = exact.keys();
    } else {
        // Colours covering large areas keep their exact value.
        QList<QPair<int64_t, QRgb>> byCount;
        byCount.reserve(exact.size());
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            byCount.append({ it.value(), it.key() });
        std::sort(
            byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const int64_t large = std::max<int64_t>(16, samples / 500);
        QSet<QRgb> reserved;
        for (const auto& [count, colour] : byCount) {
            if (count < large || palette.size() >= 64)
                break;
            palette.append(colour);
            reserved.insert(colour);
        }
        for (const auto& [count, colour] : byCount)
            if (!reserved.contains(colour))
                cells[size_t(
                    ((qRed(colour) >> 3) << 10) | ((qGreen(colour) >> 3) << 5) | (qBlue(colour) >> 3))]
                    += count;
        // Median cut: split the box with the most pixels along its widest
        // channel at the pixel median, until the palette is full.
        std::vector<TColourBox> boxes(1);
        for (uint32_t c = 0; c < 32768; ++c)
            if (cells[c] > 0) {
                boxes[0].Cells.push_back(c);
                boxes[0].Count += cells[c];
            }
        if (boxes[0].Cells.empty())
            boxes.clear();
        while (!boxes.empty() && qsizetype(boxes.size()) + palette.size() < 256) {
            size_t pick = boxes.size();
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].Cells.size() > 1 && (pick == boxes.size() || boxes[i].Count > boxes[pick].Count))
                    pick = i;
            if (pick == boxes.size())
                break;
            TColourBox& box = boxes[pick];
            int lo[3] = { 31, 31, 31 }, hi[3] = { 0, 0, 0 };
            for (uint32_t c : box.Cells)
                for (int ch = 0; ch < 3; ++ch) {
                    lo[ch] = std::min(lo[ch], CellChannel(c, ch));
                    hi[ch] = std::max(hi[ch], CellChannel(c, ch));
                }
            int axis = 0;
            for (int ch = 1; ch < 3; ++ch)
                if (hi[ch] - lo[ch] > hi[axis] - lo[axis])
                    axis = ch;
            std::sort(box.Cells.begin(), box.Cells.end(),
                [&](uint32_t a, uint32_t b) { return CellChannel(a, axis) < CellChannel(b, axis); });
            int64_t half = 0;
            size_t cut = 0;
            while (cut + 1 < box.Cells.size() && half + cells[box.Cells[cut]] <= box.Count / 2)
                half += cells[box.Cells[cut++]];
            cut = std::max<size_t>(cut, 1);
            TColourBox upper;
            upper.Cells.assign(box.Cells.begin() + qsizetype(cut), box.Cells.end());
            box.Cells.resize(cut);
            box.Count = 0;
            for (uint32_t c : box.Cells)
                box.Count += cells[c];
            for (uint32_t c : upper.Cells)
                upper.Count += cells[c];
            boxes.push_back(std::move(upper));
        }
        // Each box's colour: the mean of its pixels' cell centres.
        for (const TColourBox& box : boxes) {
            double sum[3] = { 0, 0, 0 };
            for (uint32_t c : box.Cells)
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += double(cells[c]) * (CellChannel(c, ch) * 8 + 4);
            const auto mean
                = [&](int ch) { return std::clamp(int(std::lround(sum[ch] / double(box.Count))), 0, 255); };
            palette.append(qRgb(mean(0), mean(1), mean(2)));
        }
    }

    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull())
        return {};
    out.setColorTable(palette);
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    QHash<QRgb, int> index;
    for (int i = 0; i < palette.size(); ++i)
        index.insert(palette[i] | 0xFF000000u, i);
    // The nearest entry of a colour, cached per 6-bit cell.
    std::vector<int16_t> nearest(size_t(1) << 18, -1);
    const auto nearestOf = [&](int r, int g, int b) {
        const size_t key = (size_t(r >> 2) << 12) | (size_t(g >> 2) << 6) | size_t(b >> 2);
        if (nearest[key] < 0) {
            const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
            int best = 0;
            int bestD = std::numeric_limits<int>::max();
            for (int i = 0; i < palette.size(); ++i) {
                const int dr = qRed(palette[i]) - cr, dg = qGreen(palette[i]) - cg,
                          db = qBlue(palette[i]) - cb;
                const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            nearest[key] = int16_t(best);
        }
        return int(nearest[key]);
    };
    // Error diffusion over two rows of accumulated errors (per channel, x 16).
    std::vector<int> errThis(size_t(w + 2) * 3, 0), errNext(size_t(w + 2) * 3, 0);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* dst = out.scanLine(y);
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            const auto exactIt = index.constFind(c);
            int* e = &errThis[size_t(x + 1) * 3];
            if (exactIt != index.constEnd()) {
                // A colour of the palette stays as it is and takes no error.
                dst[x] = uchar(exactIt.value());
                continue;
            }
            const int v[3] = { std::clamp(qRed(c) + e[0] / 16, 0, 255),
                std::clamp(qGreen(c) + e[1] / 16, 0, 255), std::clamp(qBlue(c) + e[2] / 16, 0, 255) };
            const int i = nearestOf(v[0], v[1], v[2]);
            dst[x] = uchar(i);
            const int got[3] = { qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]) };
            for (int ch = 0; ch < 3; ++ch) {
                const int err = v[ch] - got[ch];
                errThis[size_t(x + 2) * 3 + size_t(ch)] += err * 7;
                errNext[size_t(x) * 3 + size_t(ch)] += err * 3;
                errNext[size_t(x + 1) * 3 + size_t(ch)] += err * 5;
                errNext[size_t(x + 2) * 3 + size_t(ch)] += err;
            }
        }
        std::swap(errThis, errNext);
    }
    return out;
}

} // namespace

bool MmWriteGif(const QImage& aImage, const QString& aFileName, QString* aError)
{
    const QImage idx = QuantizeForGif(aImage);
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
    const QString problem = MmExportTargetProblem(aFileName);
    if (problem.isEmpty())
        return true;
    UiService().MessageBox(problem, QString(), MB_OK | MB_ICONERROR);
    return false;
}

bool TmmExporterBase::ExportToFile(TMindMap*, float, const QString&) { return false; }

bool TmmExporterBase::ConfirmExport(TMindMap*, float) { return true; }

bool TmmImageExporterBase::ConfirmExport(TMindMap* aMindMap, float aZoom)
{
    // A picture shrunk this far is only a shape: the person decides.
    const double scale = MmMapImageScale(aMindMap, aZoom);
    if (scale >= MmReadablePictureScale)
        return true;
    return UiService().MessageBox(
               GetLangStrFmt(QStringLiteral("lngExportPictureUnreadable"), { MmScaleShareText(scale) }),
               QString(), MB_OKCANCEL | MB_ICONWARNING)
        == mrOk;
}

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
        FRemarks << GetLangStrFmt(QStringLiteral("lngExportPictureShrunk"), { MmScaleShareText(scale) });
    QString error;
    if (!WriteImage(image, fileName, &error))
        throw Exception(
            QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), error));
    FLastSize = image.size();
    return true;
}

QImage MmRenderMapImageToFit(TMindMap* aMindMap, const QSize& aBox)
{
    const auto render = TmtMapImageRender::ToFit(aMindMap, aBox);
    while (!render->Step(std::numeric_limits<int>::max()))
        ;
    return render->Image();
}

bool TmmImageExporterBase::WriteImage(const QImage& aImage, const QString& aFileName, QString* aError) const
{
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        if (WriterFormat() == "gif")
            return MmWriteGif(aImage, aTmp, aError);
        // The picture is made in memory and then written whole: the picture
        // writers do not tell a write that failed ("Unknown error"), and
        // Qt's PNG writer leaks its rows when its file fails.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, WriterFormat());
        if (WriterFormat() == "jpeg")
            w.setQuality(90);
        if (!w.write(aImage)) {
            if (aError)
                *aError = w.errorString();
            return false;
        }
        MmWriteExportBytes(aTmp, bytes, aFileName);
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
