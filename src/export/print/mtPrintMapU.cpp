#include "export/print/mtPrintMapU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/print/mtMapPictureU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace {

// Sets up aPrinter for a picture of aWidthInch x aHeightInch on its own paper:
// landscape when the picture is wider than high, 10 mm margins. The printable
// area in device pixels, from its top left.
QRectF SetUpSheet(QPrinter* aPrinter, const QString& aCaption, double aWidthInch, double aHeightInch)
{
    aPrinter->setDocName(aCaption);
    const QMarginsF margins(TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm,
        TmtMapPrintPage::MarginMm);
    aPrinter->setPageMargins(margins, QPageLayout::Millimeter);
    aPrinter->setPageOrientation(aWidthInch > aHeightInch ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF area = aPrinter->pageLayout().paintRectPixels(aPrinter->resolution());
    return QRectF(0, 0, area.width(), area.height());
}

// How many sheets of aPaint a picture of aFull takes, across and down.
QSize SheetGrid(const QSizeF& aFull, const QSizeF& aPaint)
{
    return QSize(std::max(1, int(std::ceil(aFull.width() / aPaint.width() - 1e-9))),
        std::max(1, int(std::ceil(aFull.height() / aPaint.height() - 1e-9))));
}

} // namespace

bool TmtPrintMM::HasPrinter()
{
    if (FHasPrinterOverride >= 0)
        return FHasPrinterOverride != 0;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

int TmtPrintMM::PrintTo(QPrinter* aPrinter, const QImage& aImage, const QString& aCaption,
    TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch)
{
    const QRectF paint = SetUpSheet(aPrinter, aCaption, aWidthInch, aHeightInch);
    QPainter painter;
    if (!painter.begin(aPrinter))
        throw Exception(QStringLiteral("The printer could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double dpi = aPrinter->resolution();
    const QSizeF full(aWidthInch * dpi, aHeightInch * dpi);
    int sheets = 1;
    if (aPrintMode == pmScale) {
        // Down to the paper when larger, at its own size when it fits; centred.
        const QSizeF s = full.width() <= paint.width() && full.height() <= paint.height()
            ? full
            : full.scaled(paint.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(paint.left() + (paint.width() - s.width()) / 2,
                              paint.top() + (paint.height() - s.height()) / 2, s.width(), s.height()),
            aImage);
    } else {
        // The picture at its own size, cut into sheets row by row.
        const QSize grid = SheetGrid(full, paint.size());
        const int cols = grid.width(), rows = grid.height();
        const double sx = aImage.width() / full.width(), sy = aImage.height() / full.height();
        sheets = cols * rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (r > 0 || c > 0)
                    aPrinter->newPage();
                const QRectF part(c * paint.width(), r * paint.height(),
                    std::min(paint.width(), full.width() - c * paint.width()),
                    std::min(paint.height(), full.height() - r * paint.height()));
                painter.drawImage(QRectF(QPointF(0, 0), part.size()), aImage,
                    QRectF(part.left() * sx, part.top() * sy, part.width() * sx, part.height() * sy));
            }
    }
    painter.end();
    return sheets;
}

int TmtPrintMM::PrintMapTo(QPrinter* aPrinter, TMindMap* aMap, const QRectF& aAreaInch,
    const QString& aCaption, TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg)
{
    const QRectF paint = SetUpSheet(aPrinter, aCaption, aAreaInch.width(), aAreaInch.height());
    QPainter painter;
    if (!painter.begin(aPrinter))
        throw Exception(QStringLiteral("The printer could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double device = aPrinter->resolution();
    const QSizeF paintInch(paint.width() / device, paint.height() / device);
    const double dpi = std::max(aDpi, TmtScreenDpi::PixPerInchX());
    if (aPrintMode == pmScale) {
        // Scaled down to the paper when larger: drawn with the resolution's
        // pixels per inch of paper, so a map of any size costs one sheet's picture.
        const double scale = std::min(
            { 1.0, paintInch.width() / aAreaInch.width(), paintInch.height() / aAreaInch.height() });
        const QImage image = MmDrawMapArea(aMap, aAreaInch, dpi * scale, aWhiteBg);
        const QSizeF s(aAreaInch.width() * scale * device, aAreaInch.height() * scale * device);
        painter.drawImage(QRectF(paint.left() + (paint.width() - s.width()) / 2,
                              paint.top() + (paint.height() - s.height()) / 2, s.width(), s.height()),
            image);
        return 1;
    }
    // At its own size, a sheet at a time, row by row: each sheet's part of the map drawn for it.
    const QSize grid = SheetGrid(aAreaInch.size(), paintInch);
    for (int r = 0; r < grid.height(); ++r)
        for (int c = 0; c < grid.width(); ++c) {
            if (r > 0 || c > 0)
                aPrinter->newPage();
            const QRectF part(aAreaInch.left() + c * paintInch.width(),
                aAreaInch.top() + r * paintInch.height(),
                std::min(paintInch.width(), aAreaInch.width() - c * paintInch.width()),
                std::min(paintInch.height(), aAreaInch.height() - r * paintInch.height()));
            const QImage image = MmDrawMapArea(aMap, part, dpi, aWhiteBg);
            painter.drawImage(QRectF(0, 0, part.width() * device, part.height() * device), image);
        }
    return grid.width() * grid.height();
}

QString TmtPrintMM::AskPdfInsteadOfPrinter(const QString& aDocName, const QString& aFolder)
{
    const QString text = GetLangStr(QStringLiteral("s_ActionsForm_NoPrinters")) + QStringLiteral("\n\n")
        + GetLangStr(QStringLiteral("lngPrintToPdfInstead"));
    if (UiService().MessageBox(text, QString(), MB_YESNO | MB_ICONQUESTION) != mrYes)
        return QString();
    QString name
        = TmtHelperFiles::GetValidFileName(aDocName.simplified(), QStringLiteral(" "), true).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Map");
    const QString folder = aFolder.isEmpty() ? QDir::homePath() : aFolder;
    QString file = UiService().GetSaveFileName(GetLangStr(QStringLiteral("lngPrintToPdfTitle")),
        QDir(folder).filePath(name + QStringLiteral(".pdf")),
        GetLangStr(QStringLiteral("lngPdfFileDesc")) + QStringLiteral(" (*.pdf)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    return file;
}

void TmtPrintMM::PrintOn(const QString& aPdfFile, const std::function<void(QPrinter*)>& aPrint)
{
    if (aPdfFile.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        aPrint(&printer);
        return;
    }
    MmWriteFileAtomically(aPdfFile, [&](const QString& aTmp) {
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(aTmp);
            aPrint(&printer);
        }
        if (QFileInfo(aTmp).size() <= 0)
            throw Exception(QStringLiteral("Cannot write the file %1").arg(aPdfFile));
        return true;
    });
}

bool TmtPrintMM::PrintMMBmp(const QString& aImageFile, const QString& aCaption, bool aPreview,
    TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch, const QString& aPdfFile)
{
    QString pdf = aPdfFile;
    if (!aPreview && pdf.isEmpty() && !HasPrinter()) {
        pdf = AskPdfInsteadOfPrinter(aCaption, QString());
        if (pdf.isEmpty())
            return false;
    }
    try {
        QImageReader reader(aImageFile);
        reader.setAllocationLimit(2048);
        const QImage image = reader.read();
        if (image.isNull())
            throw Exception(reader.errorString());
        if (aPreview) {
            // The split form has no preview: the dialog disables it.
            TmtReportExporter::PreviewHostCall(aCaption, [=](QPrinter* aPrinter) {
                try {
                    PrintTo(aPrinter, image, aCaption, pmScale, aHeightInch, aWidthInch);
                } catch (const std::exception&) {
                }
            });
            return true;
        }
        PrintOn(pdf, [&](QPrinter* aPrinter) {
            PrintTo(aPrinter, image, aCaption, aPrintMode, aHeightInch, aWidthInch);
        });
    } catch (const std::exception& e) {
        // A printer out of resources, or a PDF file that cannot be written.
        UiService().MessageBox(pdf.isEmpty()
                ? GetLangStr(QStringLiteral("NotEnoughMem4Print"))
                : GetLangStrFmt(QStringLiteral("lngExportFailed"), { QString::fromUtf8(e.what()) }),
            QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!pdf.isEmpty())
        ExportUi().ShowFinishExportDlg(pdf, {});
    return true;
}

bool TmtPrintMM::PrintMindMap(TMindMap* aMap, TmtPrintMode aPrintMode, int aDpi, bool aPreview,
    bool aIgnoreBlankMargin, bool aForceWhiteBg, const QString& aPdfFile)
{
    if (!aMap)
        return false;
    const QString caption = aMap->GetRootTopic()
        ? aMap->GetRootTopic()->GetTextNoLineBreak(QStringLiteral(" "), false).trimmed()
        : QString();
    // What is drawn is settled before anything is asked.
    QRectF area;
    try {
        area = MmMapPictureArea(aMap, aIgnoreBlankMargin);
    } catch (const std::exception&) {
        UiService().MessageBox(
            GetLangStr(QStringLiteral("NotEnoughMem4Print")), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    QString pdf = aPdfFile;
    if (!aPreview && pdf.isEmpty() && !HasPrinter()) {
        pdf = AskPdfInsteadOfPrinter(caption,
            aMap->GetFileName().isEmpty() ? QString() : QFileInfo(aMap->GetFileName()).absolutePath());
        if (pdf.isEmpty())
            return false;
    }
    const auto print = [=](QPrinter* aPrinter, TmtPrintMode aMode) {
        PrintMapTo(aPrinter, aMap, area, caption, aMode, aDpi, aForceWhiteBg);
    };
    try {
        if (aPreview) {
            // The split form has no preview: the dialog disables it.
            TmtReportExporter::PreviewHostCall(caption, [=](QPrinter* aPrinter) {
                try {
                    print(aPrinter, pmScale);
                } catch (const std::exception&) {
                }
            });
            return true;
        }
        PrintOn(pdf, [&](QPrinter* aPrinter) { print(aPrinter, aPrintMode); });
    } catch (const std::exception& e) {
        UiService().MessageBox(pdf.isEmpty()
                ? GetLangStr(QStringLiteral("NotEnoughMem4Print"))
                : GetLangStrFmt(QStringLiteral("lngExportFailed"), { QString::fromUtf8(e.what()) }),
            QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!pdf.isEmpty())
        ExportUi().ShowFinishExportDlg(pdf, {});
    return true;
}
