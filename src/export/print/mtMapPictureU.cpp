#include "export/print/mtMapPictureU.h"

#include "common/MyUtilsFiles.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmTopicListU.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double BorderInch = 0.2;
}

TmtMapPicture MmRenderMapPicture(
    TMindMap* aMap, int aDpi, bool aWhiteBg, bool aIgnoreBlankMargin, int aShrinkToSide)
{
    TmtMapPicture out;
    // The whole page is drawn: the content goes to its middle first.
    if (!aIgnoreBlankMargin && aMap->GetPageWidth() > 0 && aMap->GetPageHeight() > 0)
        aMap->CenterMapContent();
    const int sx = TmtScreenDpi::PixPerInchX(), sy = TmtScreenDpi::PixPerInchY();
    float z = float(std::max(aDpi, sx)) / float(sx);
    // The area in inches: the visible topics with a border, joined by the
    // whole page unless blank margins are left out. Topics may lie left of or
    // above the page's origin (a map made elsewhere): they are drawn too.
    const auto topics = aMap->GetTopicList(voInFilter | voInFolding, false, true, true, false, false, false);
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
        left = any ? std::min(left, 0.0) : 0;
        top = any ? std::min(top, 0.0) : 0;
        right = any ? std::max(right, pageW) : pageW;
        bottom = any ? std::max(bottom, pageH) : pageH;
    } else if (!any)
        throw Exception(QStringLiteral("The map has nothing to draw"));

    // A picture for a page (the cover) needs no more pixels than the page can show.
    const double largest = std::max((right - left) * sx * double(z), (bottom - top) * sy * double(z));
    if (aShrinkToSide > 0 && largest > aShrinkToSide)
        z = float(double(z) * aShrinkToSide / largest);
    const double px = sx * double(z), py = sy * double(z);
    const int l = int(std::floor(left * px)), t = int(std::floor(top * py));
    const int r = int(std::ceil(right * px)), b = int(std::ceil(bottom * py));
    if (r - l <= 0 || b - t <= 0 || r - l > MapPictureMaxSide || b - t > MapPictureMaxSide)
        throw Exception(
            QStringLiteral("The picture of %1 x %2 pixels cannot be drawn").arg(r - l).arg(b - t));

    out.Image = QImage(r - l, b - t, QImage::Format_RGB32);
    if (out.Image.isNull())
        throw Exception(QStringLiteral("The picture could not be drawn"));
    out.Image.fill(Qt::white);
    {
        QPainter canvas(&out.Image);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        canvas.translate(-l, -t);
        TMMPainter painter;
        painter.DrawMapOnDevice(canvas, aMap, z, QRect(l, t, r - l, b - t), aWhiteBg);
    }
    out.WidthInch = out.Image.width() / px;
    out.HeightInch = out.Image.height() / py;
    return out;
}

QString MmSaveMapPictureWithoutBlankMargin(TMindMap* aMap, double& aWidthInch, double& aHeightInch)
{
    try {
        const TmtMapPicture pic
            = MmRenderMapPicture(aMap, TmtScreenDpi::PixPerInchX(), false, true, CoverPictureMaxSide);
        const QString file = TmtHelperFiles::GetTempFileName(QStringLiteral(".png"));
        if (!pic.Image.save(file, "PNG")) {
            QFile::remove(file);
            return QString();
        }
        aWidthInch = pic.WidthInch;
        aHeightInch = pic.HeightInch;
        return file;
    } catch (const std::exception&) {
        return QString();
    }
}
