/*
 * Turns a mind map into a raster picture in two steps: the area to show is worked out in inches of
 * the map, then drawn into an RGB32 image at a given number of pixels per inch. MmRenderMapPicture
 * chains both and picks the resolution; the saving function encodes its result as a temporary PNG.
 * The area has to come first, since finding it may move the map's content on its page. Failures
 * travel as exceptions, except out of the saving function, which turns them into an empty name and
 * a message.
 */
#include "export/print/mtMapPictureU.h"

#include "common/MyUtilsFiles.h"
#include "export/mtCheckedFileU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace {
constexpr double BorderInch = 0.2;
}

QRectF MmMapPictureArea(TMindMap* aMap, bool aIgnoreBlankMargin)
{
    // The whole page is drawn: the content goes to its middle first.
    if (!aIgnoreBlankMargin && aMap->GetPageWidth() > 0 && aMap->GetPageHeight() > 0)
        aMap->CenterMapContent();
    // The visible topics with a border, joined by the whole page unless blank
    // margins are left out. Topics may lie left of or above the page's origin
    // (a map made elsewhere): they are drawn too.
    const auto topics = aMap->GetTopicList(voInFilter | voInFolding, false, true, true, false, false, false);
    // Until the first topic has set the edges, their zeros must not count: topics from 3 to 5
    // inches give a left edge of 3, not 0.
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (qsizetype i = 0; i < topics->Count(); ++i) {
        const TFloatRect r = topics->Items(i)->GetRectF();
        left = any ? std::min<double>(left, r.Left) : r.Left;
        top = any ? std::min<double>(top, r.Top) : r.Top;
        right = any ? std::max<double>(right, r.Right) : r.Right;
        bottom = any ? std::max<double>(bottom, r.Bottom) : r.Bottom;
        any = true;
    }
    if (any) {
        left -= BorderInch;
        top -= BorderInch;
        right += BorderInch;
        bottom += BorderInch;
    }
    const double pageW = aMap->GetPageWidth(), pageH = aMap->GetPageHeight();
    if (!aIgnoreBlankMargin && pageW > 0 && pageH > 0) {
        // The page only ever widens the area: on a page 10 inches wide, bordered topics from -1 to
        // 6 give -1 to 10.
        left = any ? std::min(left, 0.0) : 0;
        top = any ? std::min(top, 0.0) : 0;
        right = any ? std::max(right, pageW) : pageW;
        bottom = any ? std::max(bottom, pageH) : pageH;
    } else if (!any)
        throw Exception(QStringLiteral("The map has nothing to draw"));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

TmtMapAreaPicture MmDrawMapAreaPart(
    TMindMap* aMap, const QRectF& aAreaInch, double aPxPerInch, bool aWhiteBg, TMMPainter& aPainter)
{
    // The painter draws at a zoom of the screen's resolution.
    const int sx = TmtScreenDpi::PixPerInchX(), sy = TmtScreenDpi::PixPerInchY();
    // The painter takes a float zoom, so px and py are computed back from the rounded value;
    // derived from aPxPerInch they could drift from what is drawn.
    const float z = float(aPxPerInch / sx);
    const double px = sx * double(z), py = sy * double(z);
    // Edges round outwards to whole pixels. At 100 pixels per inch, 0.255 to 1.013 inches becomes
    // pixels 25 to 102: the image is 77 wide, and Source starts at 0.5 with a width of 75.8.
    const int l = int(std::floor(aAreaInch.left() * px)), t = int(std::floor(aAreaInch.top() * py));
    const int r = int(std::ceil(aAreaInch.right() * px)), b = int(std::ceil(aAreaInch.bottom() * py));
    if (r - l <= 0 || b - t <= 0 || r - l > MapPictureMaxSide || b - t > MapPictureMaxSide)
        throw Exception(
            QStringLiteral("The picture of %1 x %2 pixels cannot be drawn").arg(r - l).arg(b - t));
    TmtMapAreaPicture out;
    out.Image = QImage(r - l, b - t, QImage::Format_RGB32);
    if (out.Image.isNull())
        throw Exception(QStringLiteral("The picture could not be drawn"));
    out.Source = QRectF(
        aAreaInch.left() * px - l, aAreaInch.top() * py - t, aAreaInch.width() * px, aAreaInch.height() * py);
    // A new QImage has uninitialised pixels, which would show wherever the painter draws nothing.
    out.Image.fill(Qt::white);
    QPainter canvas(&out.Image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    // Drawing uses the whole map's pixel coordinates; this brings the part's corner to the image's
    // origin.
    canvas.translate(-l, -t);
    aPainter.DrawMapOnDevice(canvas, aMap, z, QRect(l, t, r - l, b - t), aWhiteBg);
    return out;
}

QImage MmDrawMapArea(TMindMap* aMap, const QRectF& aAreaInch, double aPxPerInch, bool aWhiteBg)
{
    TMMPainter painter;
    return MmDrawMapAreaPart(aMap, aAreaInch, aPxPerInch, aWhiteBg, painter).Image;
}

TmtMapPicture MmRenderMapPicture(
    TMindMap* aMap, int aDpi, bool aWhiteBg, bool aIgnoreBlankMargin, int aShrinkToSide)
{
    const QRectF area = MmMapPictureArea(aMap, aIgnoreBlankMargin);
    const int sx = TmtScreenDpi::PixPerInchX();
    double ppi = std::max(aDpi, sx);
    // A picture for a page (the cover) needs no more pixels than the page can show.
    const double largest
        = std::max(area.width(), area.height() * TmtScreenDpi::PixPerInchY() / double(sx)) * ppi;
    // For example, 50 inches at 300 make 15000 pixels; a limit of 6000 lowers ppi to 120. This may
    // go below the screen's resolution.
    if (aShrinkToSide > 0 && largest > aShrinkToSide)
        ppi = ppi * aShrinkToSide / largest;
    TmtMapPicture out;
    out.Image = MmDrawMapArea(aMap, area, ppi, aWhiteBg);
    // Repeats the float rounding used for drawing, so the inches match the image's whole pixels.
    const float z = float(ppi / sx);
    out.WidthInch = out.Image.width() / (sx * double(z));
    out.HeightInch = out.Image.height() / (TmtScreenDpi::PixPerInchY() * double(z));
    return out;
}

QString MmSaveMapPictureWithoutBlankMargin(
    TMindMap* aMap, double& aWidthInch, double& aHeightInch, QString* aError)
{
    // Declared outside the try so that the handler can delete a partly written file; it stays
    // empty while drawing and encoding can still fail.
    QString file;
    try {
        const TmtMapPicture pic
            = MmRenderMapPicture(aMap, TmtScreenDpi::PixPerInchX(), false, true, CoverPictureMaxSide);
        // Made in memory and written whole: the PNG writer does not tell a
        // write that failed (the file does), and leaks its rows then.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(pic.Image))
            throw Exception(writer.errorString());
        file = TmtHelperFiles::GetTempFileName(QStringLiteral(".png"));
        TmtCheckedFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(out.errorString());
        out.write(png);
        const QString failure = out.Finish();
        if (!failure.isEmpty())
            throw Exception(failure);
        // Set only after the file is complete; on failure the caller's values stay untouched.
        aWidthInch = pic.WidthInch;
        aHeightInch = pic.HeightInch;
        return file;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the file object here, so it no longer holds the file
        // being removed.
        if (!file.isEmpty())
            QFile::remove(file);
        if (aError)
            *aError = QString::fromUtf8(e.what());
        return QString();
    }
}
