#include "export/print/mtMapPictureU.h"

#include "common/MyUtilsFiles.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmTopicListU.h"
#include "painter/mmPaintBuffer.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {
constexpr double BorderInch = 0.2;
}

TmtMapPicture MmRenderMapPicture(TMindMap* aMap, int aDpi, bool aWhiteBg, bool aIgnoreBlankMargin)
{
    TmtMapPicture out;
    const int sx = TmtScreenDpi::PixPerInchX(), sy = TmtScreenDpi::PixPerInchY();
    const float z = float(std::max(aDpi, sx)) / float(sx);
    // The area in inches: the page, or the visible topics with a border.
    double left = 0, top = 0, right = aMap->GetPageWidth(), bottom = aMap->GetPageHeight();
    const auto topics = aMap->GetTopicList(voInFilter | voInFolding, false, true, true, false, false, false);
    if (aIgnoreBlankMargin || right <= 0 || bottom <= 0) {
        bool any = false;
        for (qsizetype i = 0; i < topics->Count(); ++i) {
            const TFloatRect r = topics->Items(i)->GetRectF();
            left = any ? std::min<double>(left, r.Left) : r.Left;
            top = any ? std::min<double>(top, r.Top) : r.Top;
            right = any ? std::max<double>(right, r.Right) : r.Right;
            bottom = any ? std::max<double>(bottom, r.Bottom) : r.Bottom;
            any = true;
        }
        if (!any)
            throw Exception(QStringLiteral("The map has nothing to draw"));
        left = std::max(0.0, left - BorderInch);
        top = std::max(0.0, top - BorderInch);
        right += BorderInch;
        bottom += BorderInch;
    }
    const double px = sx * double(z), py = sy * double(z);
    const int l = int(std::floor(left * px)), t = int(std::floor(top * py));
    const int r = int(std::ceil(right * px)), b = int(std::ceil(bottom * py));
    if (r - l <= 0 || b - t <= 0 || r - l > MapPictureMaxSide || b - t > MapPictureMaxSide)
        throw Exception(
            QStringLiteral("The picture of %1 x %2 pixels cannot be drawn").arg(r - l).arg(b - t));

    TmmPaintBuffer pb;
    pb.SetPageSize(QSize(r, b));
    TMMPainter painter;
    TUpdateStatusTypes status = TMMPainter::FullRedrawKinds();
    TRect clip;
    clip.Left = l;
    clip.Top = t;
    clip.Right = r;
    clip.Bottom = b;
    painter.DrawMindMap(status, aMap, pb, z, clip, false, true, aWhiteBg);
    out.Image = pb.Image().copy();
    if (out.Image.isNull())
        throw Exception(QStringLiteral("The picture could not be drawn"));
    out.WidthInch = out.Image.width() / px;
    out.HeightInch = out.Image.height() / py;
    return out;
}

QString MmSaveMapPictureWithoutBlankMargin(TMindMap* aMap, double& aWidthInch, double& aHeightInch)
{
    try {
        const TmtMapPicture pic = MmRenderMapPicture(aMap, TmtScreenDpi::PixPerInchX(), false, true);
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
