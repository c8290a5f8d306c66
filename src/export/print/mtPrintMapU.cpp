#include "export/print/mtPrintMapU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/print/mtMapPictureU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/mtUiServices.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/mtExceptions.h"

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

TmtMapPrintPage MmMapPrintPage(double aWidthInch, double aHeightInch)
{
    TmtMapPrintPage p;
    p.Landscape = aWidthInch > aHeightInch;
    p.WidthMm = aWidthInch * 25.4 + 2 * TmtMapPrintPage::MarginMm;
    p.HeightMm = aHeightInch * 25.4 + 2 * TmtMapPrintPage::MarginMm;
    return p;
}

bool TmtPrintMM::HasPrinter()
{
    if (FHasPrinterOverride >= 0)
        return FHasPrinterOverride != 0;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

int TmtPrintMM::PrintTo(QPrinter* aPrinter, const QImage& aImage, const QString& aCaption,
    TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch)
{
    aPrinter->setDocName(aCaption);
    const QMarginsF margins(TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm,
        TmtMapPrintPage::MarginMm);
    if (aPrintMode == pmScale) {
        const TmtMapPrintPage page = MmMapPrintPage(aWidthInch, aHeightInch);
        // Page sizes are defined upright; the orientation turns the sheet.
        const QSizeF upright(std::min(page.WidthMm, page.HeightMm), std::max(page.WidthMm, page.HeightMm));
        aPrinter->setPageLayout(
            QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                QPageLayout::Millimeter));
    } else {
        aPrinter->setPageMargins(margins, QPageLayout::Millimeter);
        aPrinter->setPageOrientation(
            aWidthInch > aHeightInch ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    QPainter painter;
    if (!painter.begin(aPrinter))
        throw Exception(QStringLiteral("The printer could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = aPrinter->pageLayout().paintRectPixels(aPrinter->resolution());
    const QRectF paint(0, 0, area.width(), area.height());
    int sheets = 1;
    if (aPrintMode == pmScale) {
        const QSizeF s = QSizeF(aImage.size()).scaled(paint.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(paint.left() + (paint.width() - s.width()) / 2,
                              paint.top() + (paint.height() - s.height()) / 2, s.width(), s.height()),
            aImage);
    } else {
        // The picture at its own size, cut into sheets row by row.
        const double dpi = aPrinter->resolution();
        const QSizeF full(aWidthInch * dpi, aHeightInch * dpi);
        const int cols = std::max(1, int(std::ceil(full.width() / paint.width() - 1e-9)));
        const int rows = std::max(1, int(std::ceil(full.height() / paint.height() - 1e-9)));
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
    QString pdf = aPdfFile;
    if (!aPreview && pdf.isEmpty() && !HasPrinter()) {
        pdf = AskPdfInsteadOfPrinter(caption,
            aMap->GetFileName().isEmpty() ? QString() : QFileInfo(aMap->GetFileName()).absolutePath());
        if (pdf.isEmpty())
            return false;
    }
    QString file;
    TmtMapPicture pic;
    try {
        pic = MmRenderMapPicture(aMap, aDpi, aForceWhiteBg, aIgnoreBlankMargin);
        file = TmtHelperFiles::GetTempFileName(QStringLiteral(".png"));
        if (!pic.Image.save(file, "PNG"))
            throw Exception(QStringLiteral("Cannot write the picture"));
    } catch (const std::exception&) {
        if (!file.isEmpty())
            QFile::remove(file);
        UiService().MessageBox(
            GetLangStr(QStringLiteral("NotEnoughMem4Print")), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    const bool ok
        = TmtPrintMM().PrintMMBmp(file, caption, aPreview, aPrintMode, pic.HeightInch, pic.WidthInch, pdf);
    QFile::remove(file);
    return ok;
}
