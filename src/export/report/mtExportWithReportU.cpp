/*
 * Turns one report request into a preview, a print or a saved file, and shows the user what went
 * wrong. ExportOrPreviewMindMap is the entry for the user action: preview and print end in
 * PrintTo, which paints onto whatever device it is given, while the file types go through a save
 * dialog to ExportToFile. Both build the report data afresh from the parameters and then hand it
 * to the renderer or to the writer of the format. An Excel file takes a detour: a spreadsheet in a
 * temporary folder, then ConvertToXls. The lower methods raise Exception, and
 * ExportOrPreviewMindMap turns that into a message and false. The finish handler is the one piece
 * of state kept between calls.
 */
#include "export/report/mtExportWithReportU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "export/mtBaseExporterU.h"
#include "export/mtCheckedFileU.h"
#include "export/mtNewExportMgrU.h"
#include "export/print/mtPrintJobU.h"
#include "export/print/mtPrintMapU.h"
#include "export/report/mtReportFilesU.h"
#include "export/report/mtReportPagesU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// One handler for the whole process, created on first use and empty until SetFinishedHandler fills
// it. Calling an empty std::function throws, so test it before the call.
std::function<void(const QString&)>& FinishedHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}

// Puts aArg in place of each "%s" of the language string. The inserted text is not searched again,
// so a file name or an error text that itself holds "%s" or "%1" comes through unchanged.
QString LangFmt(const char* aKey, const QString& aArg)
{
    return GetLangStr(QLatin1String(aKey)).replace(QLatin1String("%s"), aArg);
}

// The whole file at once; aLinks: whether the name is the person's own
// choice (a link of theirs is followed) or one the report makes beside it.
void SaveBytes(
    const QString& aFileName, const QByteArray& aBytes, TmtLinkPolicy aLinks = TmtLinkPolicy::Follow)
{
    MmWriteBytesAtomically(aFileName, QStringLiteral("report"), aBytes, aLinks);
}

// Raises, saying why, when the map picture of the cover page was wanted
// but could not be made.
void CheckCover(const TMMExportParams& aParams)
{
    if (!aParams.BitmapError.isEmpty())
        throw Exception(GetLangStrFmt(QStringLiteral("lngReportCoverFailed"), { aParams.BitmapError }));
}

// The ODS at aOds converted by LibreOffice into aXls.
void ConvertToXls(const QString& aOds, const QString& aXls)
{
    // Looked up before any folder or process is made, so a machine without the program gets its
    // own message at once.
    const QString office = TmtReportExporter::FindOffice();
    if (office.isEmpty())
        throw Exception(GetLangStr(QStringLiteral("s_ReportNeedsLibreOffice")));
    // Holds both the throw-away profile and the converted file, and is deleted with its content
    // when this function returns or throws. The result must therefore be read and saved before the
    // end.
    QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brcxls-XXXXXX"));
    if (!work.isValid())
        throw Exception(LangFmt("s_ReportConvertFailed", work.errorString()));
    QProcess p;
    // With no input to wait for, the program cannot hang on a question at the console.
    p.setStandardInputFile(QProcess::nullDevice());
    // Both output streams arrive in one, so the readAll of the failure message below also holds
    // what was written to the error stream.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its own profile: a running LibreOffice of the user neither blocks nor takes the job.
    p.start(office,
        { QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
            QStringLiteral("--outdir"), work.path(), aOds });
    // Waits up to 180000 ms, which is three minutes, and blocks the calling thread meanwhile.
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Gives the killed process up to five seconds to end, since its profile lies in the folder
        // that is removed when the exception leaves this function.
        p.waitForFinished(5000);
        throw Exception(LangFmt("s_ReportConvertFailed", QStringLiteral("timeout")));
    }
    // The converter picks the output name itself: the base name of the input with the new
    // extension, so "plan.v2.ods" gives "plan.v2.xls". completeBaseName cuts just the last
    // extension, which keeps the ".v2".
    const QString produced = work.filePath(QFileInfo(aOds).completeBaseName() + QStringLiteral(".xls"));
    // A zero exit code alone does not count as success; the converted file must exist too.
    // Otherwise the program's own output becomes the reason in the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo(produced).isFile())
        throw Exception(LangFmt("s_ReportConvertFailed", QString::fromLocal8Bit(p.readAll()).trimmed()));
    QFile in(produced);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(LangFmt("s_ReportConvertFailed", in.errorString()));
    SaveBytes(aXls, in.readAll());
}
}

// True means that the host was called, not that something was painted: the result of aPaint does
// not come back here.
bool TmtReportExporter::PreviewHostCall(const QString& aTitle, const std::function<void(QPrinter*)>& aPaint)
{
    ImtReportPreviewHost* host = AppServices().ReportPreview;
    if (!host) {
        UiService().MessageBox(
            GetLangStr(QStringLiteral("s_ReportNoPreview")), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    host->Preview(aTitle, aPaint);
    return true;
}

void TmtReportExporter::SetFinishedHandler(std::function<void(const QString&)> aHandler)
{
    FinishedHandler() = std::move(aHandler);
}

QString TmtReportExporter::FindOffice()
{
    // The first name found on the PATH wins, so "soffice" is preferred when both exist.
    for (const char* name : { "soffice", "libreoffice" }) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty())
            return p;
    }
    return QString();
}

void TmtReportExporter::ExportToFile(const TMMExportParams& aParams, const QString& aFileName)
{
    TMMExportParams params = aParams;
    params.ExportType = aParams.ExportType;
    // Plain text has no pictures; every other file shows the cover.
    if (aParams.ExportType != etTxt && !aParams.BitmapError.isEmpty())
        throw Exception(
            QStringLiteral("Cannot write the file %1: %2")
                .arg(QDir::toNativeSeparators(aFileName),
                    GetLangStrFmt(QStringLiteral("lngReportCoverFailed"), { aParams.BitmapError })));
    // Built once, before any target or temporary file is opened, so a failure here leaves an
    // existing file alone.
    const TmtReportData data = MmBuildReportData(params);
    switch (aParams.ExportType) {
    case etPdf:
        // The lambda writes to the temporary name, while its messages name aFileName, the file the
        // user knows. An exception leaves the lambda before it can report success with true.
        MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
            // QPdfWriter does not tell a write that failed: the file does.
            TmtCheckedFile file(aTmp);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(aFileName, file.errorString()));
            // Declared outside the inner block because the count is checked after the PDF writer
            // is gone.
            int pages = 0;
            {
                // This block ends the life of the renderer and the writer before file.Finish is
                // called. The writer holds a pointer to the file, so it must not outlive it, and
                // its last bytes have to be out before the file is judged.
                QPdfWriter pdf(&file);
                pdf.setResolution(300);
                pdf.setPageSize(QPageSize(QPageSize::A4));
                pdf.setTitle(data.ReportName);
                pdf.setCreator(QStringLiteral("Brindlecove PDF export"));
                TmtReportRenderer renderer(data);
                pages = renderer.Render(&pdf);
            }
            // Two separate failures are checked: no page was rendered, or a write to the file
            // failed. Just the second has a reason to add, so the first gives the message without
            // the colon part.
            const QString failure = file.Finish();
            if (pages == 0 || !failure.isEmpty())
                throw Exception(
                    QStringLiteral("Cannot write \"%1\"%2")
                        .arg(aFileName, failure.isEmpty() ? QString() : QStringLiteral(": ") + failure));
            return true;
        });
        break;
    case etHtml: {
        QList<QPair<QString, QByteArray>> pictures;
        // The stem links the pictures to the page: for "plan.html" it is "plan", and the pictures
        // become "plan_1.png", "plan_2.png" and so on in the same folder.
        const QString stem = QFileInfo(aFileName).completeBaseName();
        const QByteArray html = MmReportHtml(data, stem, pictures);
        const QDir dir = QFileInfo(aFileName).absoluteDir();
        // The pictures take their places with the page, each whole: a page
        // that cannot be written leaves those of an earlier one as they were.
        TmtExportCompanions companions(aFileName);
        for (const auto& pic : std::as_const(pictures))
            companions.Add(dir.filePath(pic.first), pic.second);
        MmWriteFileAtomically(
            aFileName,
            [&](const QString& aTmp) {
                MmWriteExportBytes(aTmp, html, aFileName);
                return true;
            },
            [&] { companions.PutInPlace(); });
        break;
    }
    case etTxt:
        SaveBytes(aFileName, MmReportText(data));
        break;
    case etOdt:
    case etOds:
    case etXls:
        // Exceptions of our own type pass unchanged, and other standard exceptions from the
        // writers are turned into Exception, so the caller gets a message in one form.
        try {
            if (aParams.ExportType == etOdt)
                MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
                    MmWriteReportOdt(data, aTmp);
                    return true;
                });
            else if (aParams.ExportType == etOds)
                MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
                    MmWriteReportOds(data, aTmp);
                    return true;
                });
            else {
                // The intermediate spreadsheet is written straight into this folder, without a
                // temporary name, because nobody else uses it. The folder has to live until
                // ConvertToXls has returned.
                QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brcods-XXXXXX"));
                const QString ods
                    = work.filePath(QFileInfo(aFileName).completeBaseName() + QStringLiteral(".ods"));
                // The file carries the target's base name, from which ConvertToXls derives the
                // name of the converted file.
                MmWriteReportOds(data, ods);
                ConvertToXls(ods, aFileName);
            }
        } catch (const Exception&) {
            throw;
        } catch (const std::exception& e) {
            throw Exception(QString::fromUtf8(e.what()));
        }
        break;
    // etPreview and etPrint have no file form and end here as well.
    default:
        throw Exception(QStringLiteral("unexpected TMMExportType"));
    }
}

// Shared by the preview, the real printer and the print into a PDF file. Page size and caption are
// set before Render starts painting, and a page count of 0 is taken as a device that did not
// start.
void TmtReportExporter::PrintTo(const TMMExportParams& aParams, QPagedPaintDevice* aPrinter)
{
    const TmtReportData data = MmBuildReportData(aParams);
    aPrinter->setPageSize(QPageSize(QPageSize::A4));
    TmtMapPrintJob::SetCaption(aPrinter, data.ReportName);
    TmtReportRenderer renderer(data);
    if (renderer.Render(aPrinter) == 0)
        throw Exception(QStringLiteral("The printer could not be started"));
}

bool TmtReportExporter::ExportOrPreviewMindMap(const TMMExportParams& aParams)
{
    try {
        // Print without a printer is let through here: the person is offered a PDF file first, and
        // the missing cover is then raised by CheckCover inside the print.
        if (!aParams.BitmapError.isEmpty()
            && (aParams.ExportType == etPreview
                || (aParams.ExportType == etPrint && TmtPrintMM::HasPrinter()))) {
            // Nothing is printed or shown without its first page.
            UiService().MessageBox(GetLangStrFmt(QStringLiteral("lngReportNoCover"), { aParams.BitmapError }),
                QString(), MB_OK | MB_ICONERROR);
            return false;
        }
        if (aParams.ExportType == etPreview) {
            // The lambda keeps its own copy of aParams, so a paint does not depend on the caller's
            // object, and each paint builds the report again.
            return PreviewHostCall(
                MmBuildReportData(aParams).ReportName, [this, aParams](QPrinter* aPrinter) {
                    try {
                        PrintTo(aParams, aPrinter);
                    } catch (const std::exception&) {
                    }
                });
        }
        if (aParams.ExportType == etPrint) {
            // Stays empty for the default printer, which is also how PrintOn tells the two cases
            // apart.
            QString pdf;
            if (!TmtPrintMM::HasPrinter()) {
                pdf = TmtPrintMM::AskPdfInsteadOfPrinter(aParams.MindMap
                        ? MmTopicTextOneLine(aParams.MindMap->GetRootTopic(), QStringLiteral(" "))
                        : QString(),
                    aParams.MindMap && !aParams.MindMap->GetFileName().isEmpty()
                        ? QFileInfo(aParams.MindMap->GetFileName()).absolutePath()
                        : QString());
                if (pdf.isEmpty())
                    return false;
            }
            TmtPrintMM::PrintOn(pdf, [&](QPagedPaintDevice* aPrinter) {
                // Raised inside the callback, so PrintOn handles it like any failed print and an
                // existing PDF file of that name stays as it was.
                CheckCover(aParams);
                PrintTo(aParams, aPrinter);
            });
            if (!pdf.isEmpty())
                ExportUi().ShowFinishExportDlg(pdf, {});
            return true;
        }
        // The extension serves here just to recognise a type that has no file form, before the
        // user is asked for a name.
        const QString ext = MmReportFileExt(aParams.ExportType);
        if (ext.isEmpty())
            throw Exception(QStringLiteral("unexpected TMMExportType"));
        const QString root = aParams.MindMap && aParams.MindMap->GetRootTopic()
            ? aParams.MindMap->GetRootTopic()->GetText().join(QLatin1String("\r\n"))
            : QString();
        QString dir = aParams.MindMap ? QFileInfo(aParams.MindMap->GetFileName()).absolutePath() : QString();
        const QString file = UiService().GetSaveFileName(QString(),
            QDir(dir).filePath(MmReportProposedName(root, aParams.ExportType)),
            MmReportFileFilter(aParams.ExportType));
        if (file.isEmpty())
            return false;
        // A new name has nothing to be locked, so just an existing file is tested, and the user
        // hears of it before the report is made.
        if (QFileInfo::exists(file) && TmtHelperFiles::IsFileLocked(file)) {
            UiService().MessageBox(
                LangFmt("s_ActionsForm_FileIsLocked", file), QString(), MB_OK | MB_ICONERROR);
            return false;
        }
        ExportToFile(aParams, file);
        if (QFileInfo::exists(file)) {
            // The handler takes the place of the finish dialog; the two are never shown together.
            if (FinishedHandler())
                FinishedHandler()(file);
            else
                ExportUi().ShowFinishExportDlg(file, {});
        }
        return true;
    } catch (const Exception& e) {
        // Every failure raised above, from building the data to writing the file, ends in one of
        // these two handlers and then in the false below.
        UiService().MessageBox(e.Message(), QString(), MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
    }
    return false;
}
