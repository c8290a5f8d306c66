#include "export/print/mtPrintMapU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtCheckedFileU.h"
#include "export/mtImageExportersU.h"
#include "export/mtNewExportMgrU.h"
#include "export/print/mtMapPictureU.h"
#include "export/print/mtPrintJobU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/mtPictureReaderU.h"
#include "platform/mtScreenDpi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <limits>

namespace {

// Milliseconds of drawing between two turns of the window's event loop.
constexpr int kPrintSliceMs = 10;

// aPrinter set up for a picture of aWidthInch x aHeightInch (see
// TmtMapPrintJob::SetUpSheet) and named aCaption.
QRectF SetUpSheet(QPagedPaintDevice* aPrinter, const QString& aCaption, double aWidthInch, double aHeightInch)
{
    TmtMapPrintJob::SetCaption(aPrinter, aCaption);
    return TmtMapPrintJob::SetUpSheet(aPrinter, aWidthInch, aHeightInch);
}

// A print into a PDF file that could not be written: the sentence naming
// aPdfFile, with what went wrong first (the file's own failure, else aWhy).
Exception PdfWriteFailure(const QString& aPdfFile, const QString& aFileFailure, const QString& aWhy)
{
    return Exception(
        QStringLiteral("Cannot write the file %1: %2")
            .arg(QDir::toNativeSeparators(aPdfFile), aFileFailure.isEmpty() ? aWhy : aFileFailure));
}

} // namespace

bool TmtPrintMM::HasPrinter()
{
    if (FHasPrinterOverride >= 0)
        return FHasPrinterOverride != 0;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

int TmtPrintMM::PrintTo(QPagedPaintDevice* aPrinter, const QImage& aImage, const QString& aCaption,
    TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch)
{
    const QRectF paint = SetUpSheet(aPrinter, aCaption, aWidthInch, aHeightInch);
    QPainter painter;
    if (!painter.begin(aPrinter))
        throw Exception(QStringLiteral("The printer could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double dpi = TmtMapPrintJob::Resolution(aPrinter);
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
        const QSize grid = TmtMapPrintJob::GridFor(full, paint.size());
        const int cols = grid.width(), rows = grid.height();
        const double sx = aImage.width() / full.width(), sy = aImage.height() / full.height();
        sheets = cols * rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (r > 0 || c > 0)
                    TmtMapPrintJob::NewSheet(aPrinter, r * cols + c + 1);
                const QRectF part(c * paint.width(), r * paint.height(),
                    std::min(paint.width(), full.width() - c * paint.width()),
                    std::min(paint.height(), full.height() - r * paint.height()));
                painter.drawImage(QRectF(QPointF(0, 0), part.size()), aImage,
                    QRectF(part.left() * sx, part.top() * sy, part.width() * sx, part.height() * sy));
            }
    }
    TmtMapPrintJob::EndPrint(painter);
    return sheets;
}

int TmtPrintMM::PrintMapTo(QPagedPaintDevice* aPrinter, TMindMap* aMap, const QRectF& aAreaInch,
    const QString& aCaption, TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg, TKzProgressRun* aRun)
{
    TmtMapPrintJob job(aPrinter, aMap, aAreaInch, aCaption, aPrintMode, aDpi, aWhiteBg);
    if (!aRun) {
        while (!job.Step(std::numeric_limits<int>::max()))
            ;
        return job.Sheets();
    }
    aRun->Progress().SetRange(job.Bands());
    aRun->InSlices([&](TKzProgress& aProgress) {
        const bool done = job.Step(kPrintSliceMs);
        aProgress.SetText(
            GetLangStrFmt(QStringLiteral("lngPrintingSheetXOfY"), { job.Sheet(), job.Sheets() }));
        aProgress.SetPosition(job.BandsDone());
        return done;
    });
    return job.Sheets();
}

TmtPrintMode TmtPrintMM::ConfirmScaleToPaper(const QRectF& aAreaInch, bool aToPdf)
{
    QPrinter printer(QPrinter::HighResolution);
    if (aToPdf)
        printer.setOutputFormat(QPrinter::PdfFormat);
    const double scale = TmtMapPrintJob::ScaleOnPaper(&printer, aAreaInch);
    if (scale >= MmReadablePictureScale)
        return pmScale;
    const QSize grid = TmtMapPrintJob::SplitGrid(&printer, aAreaInch);
    const int sheets = grid.width() * grid.height();
    switch (UiService().MessageBox(
        GetLangStrFmt(QStringLiteral("lngPrintScaleUnreadable"), { MmScaleShareText(scale), sheets, sheets }),
        QString(), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case mrYes:
        return pmSplit;
    case mrNo:
        return pmScale;
    default:
        return pmNone;
    }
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
    QString file
        = UiService().GetSaveFileNameNoOverwritePrompt(GetLangStr(QStringLiteral("lngPrintToPdfTitle")),
            QDir(folder).filePath(name + QStringLiteral(".pdf")),
            GetLangStr(QStringLiteral("lngPdfFileDesc")) + QStringLiteral(" (*.pdf)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    // Asked once, about the file that is written.
    if (!file.isEmpty() && !MmMayExportTo(file))
        return QString();
    return file;
}

void TmtPrintMM::PrintOn(
    const QString& aPdfFile, const std::function<void(QPagedPaintDevice*)>& aPrint, TKzProgressRun* aRun)
{
    if (aPdfFile.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        aPrint(&printer);
        return;
    }
    // The paper a PDF printer of this system would take.
    QPageLayout paper;
    {
        QPrinter pdfPrinter(QPrinter::HighResolution);
        pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
        paper = pdfPrinter.pageLayout();
    }
    MmWriteFileAtomically(aPdfFile, [&](const QString& aTmp) {
        // The PDF writer goes on silently after a write that failed: the
        // file notes it, and nothing cut short replaces the old file.
        TmtCheckedFile file(aTmp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw PdfWriteFailure(aPdfFile, file.errorString(), QString());
        try {
            QPdfWriter writer(&file);
            writer.setResolution(1200);
            writer.setPageLayout(paper);
            writer.setCreator(QCoreApplication::applicationName());
            aPrint(&writer);
        } catch (const EKzCancelled&) {
            throw;
        } catch (const std::exception& e) {
            // What the file says went wrong comes first: the page that could
            // not be started only followed from it.
            throw PdfWriteFailure(aPdfFile, file.Finish(), QString::fromUtf8(e.what()));
        }
        const QString failure = file.Finish();
        if (!failure.isEmpty())
            throw PdfWriteFailure(aPdfFile, failure, QString());
        if (aRun)
            MmSyncFileOnWorker(*aRun, aTmp);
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
    const auto readPicture = [&]() {
        // Decoded only once its header holds (a PNG chunk that claims more
        // than the file has would make the decoder allocate what it claims).
        QFile file(aImageFile);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(
                GetLangStrFmt(QStringLiteral("lngPrintPictureUnreadable"), { file.errorString() }));
        const TmtPictureHeader h = TmtPictureReader::Header(file, {});
        if (!h.IsValid())
            throw Exception(GetLangStrFmt(QStringLiteral("lngPrintPictureUnreadable"),
                { QStringLiteral("not a picture that can be read") }));
        QImageReader reader(&file, h.Format);
        reader.setAllocationLimit(2048);
        const QImage image = reader.read();
        if (image.isNull())
            throw Exception(
                GetLangStrFmt(QStringLiteral("lngPrintPictureUnreadable"), { reader.errorString() }));
        return image;
    };
    try {
        if (aPreview) {
            const QImage image = readPicture();
            // The split form has no preview: the dialog disables it.
            TmtReportExporter::PreviewHostCall(aCaption, [=](QPrinter* aPrinter) {
                try {
                    PrintTo(aPrinter, image, aCaption, pmScale, aHeightInch, aWidthInch);
                } catch (const std::exception&) {
                }
            });
            return true;
        }
        PrintOn(pdf, [&](QPagedPaintDevice* aPrinter) {
            PrintTo(aPrinter, readPicture(), aCaption, aPrintMode, aHeightInch, aWidthInch);
        });
    } catch (const std::exception& e) {
        // A printer out of resources, or a PDF file that could not be
        // written (the message names it and says why).
        UiService().MessageBox(
            pdf.isEmpty() ? GetLangStr(QStringLiteral("NotEnoughMem4Print")) : QString::fromUtf8(e.what()),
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
    TmtPrintMode mode = aPrintMode;
    if (!aPreview && mode == pmScale) {
        // A map shrunk to a sheet until it cannot be read wastes the paper:
        // the person chooses.
        mode = ConfirmScaleToPaper(area, !pdf.isEmpty());
        if (mode == pmNone)
            return false;
    }
    try {
        if (aPreview) {
            // The split form has no preview: the dialog disables it.
            TmtReportExporter::PreviewHostCall(caption, [=](QPrinter* aPrinter) {
                try {
                    PrintMapTo(aPrinter, aMap, area, caption, pmScale, aDpi, aForceWhiteBg);
                } catch (const std::exception&) {
                }
            });
            return true;
        }
        // Sheet by sheet, a band at a time, while the window answers; the
        // person may stop it (nothing is printed or written then).
        TKzProgressRun run(GetLangStrFmt(QStringLiteral("lngPrintingTitle"), { caption }));
        PrintOn(
            pdf,
            [&](QPagedPaintDevice* aPrinter) {
                PrintMapTo(aPrinter, aMap, area, caption, mode, aDpi, aForceWhiteBg, &run);
            },
            &run);
    } catch (const EKzCancelled&) {
        return false;
    } catch (const std::exception& e) {
        UiService().MessageBox(
            pdf.isEmpty() ? GetLangStr(QStringLiteral("NotEnoughMem4Print")) : QString::fromUtf8(e.what()),
            QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!pdf.isEmpty())
        ExportUi().ShowFinishExportDlg(pdf, {});
    return true;
}
