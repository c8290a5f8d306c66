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

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <gif_lib.h>

namespace {

// Pictures stay below what QImage and the raster painter handle: each side
// below 32768 pixels and at most 512 MB of 32-bit pixels.
constexpr double kMaxSide = 32767;
constexpr double kMaxPixels = 128.0 * 1024 * 1024;

// The content rectangle in page pixels at zoom z: all glyphs, widened by the
// folding button's size (at the screen's resolution) on every side.
QRect ContentRect(TMindMap* aMap, float z)
{
    const TFloatRect r = aMap->GetAllGlyphRect();
    const int dpiX = TmtHelperGeo::PixPerInchX();
    const int dpiY = TmtScreenDpi::PixPerInchY();
    const auto tx = [&](float v) { return int(std::trunc(double(float(v * float(dpiX) * z)))); };
    const auto ty = [&](float v) { return int(std::trunc(double(float(v * float(dpiY) * z)))); };
    const int margin = int(std::trunc(double(float(GetAppSetting().TopicFoldingRectSize * float(dpiX)))));
    return QRect(QPoint(tx(r.Left), ty(r.Top)), QPoint(tx(r.Right), ty(r.Bottom)))
        .adjusted(-margin, -margin, margin, margin);
}

} // namespace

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
