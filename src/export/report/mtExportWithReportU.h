#pragma once

// Runs the topic-list report for one request: preview, print, or export into
// a file of the request's type (see mtReportU.h).
//
// Files are never written in place: the report is made in a temporary file
// beside the target and renamed over it when complete, so a failure leaves
// an existing file untouched. Excel files are made by LibreOffice, run
// headless with its own throw-away profile, converting the report's
// OpenDocument spreadsheet; without LibreOffice the export fails with a
// message saying so.
//
// GUI thread only (the preview and the print dialogs are the shell's).

#include "export/report/mtReportU.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

// Shows a print preview that calls aPaint to draw onto the printer it is
// given; the shell's is a window (TmtAppServices::ReportPreview). Without one,
// a preview shows an error.
class ImtReportPreviewHost {
public:
    virtual ~ImtReportPreviewHost() = default;
    virtual void Preview(const QString& aTitle, const std::function<void(QPrinter*)>& aPaint) = 0;
};

class TmtReportExporter {
public:
    // Runs the preview host; without one shows the no-preview error and returns false.
    static bool PreviewHostCall(const QString& aTitle, const std::function<void(QPrinter*)>& aPaint);
    // Called with the written file after every export into a file; when not
    // set, the export framework's finish dialog is shown.
    static void SetFinishedHandler(std::function<void(const QString&)> aHandler);

    // The whole user action: asks for the target file (save dialog through the
    // UI service; proposed name from the root text) for the file types, checks
    // that it is not locked, writes it and hands it to the finish handler;
    // previews or prints (on the default printer) for etPreview / etPrint.
    // A cover picture that could not be made (aParams.BitmapError) makes
    // nothing: a report without its first page is not the one asked for.
    // Errors are shown to the user; false when nothing was made.
    bool ExportOrPreviewMindMap(const TMMExportParams& aParams);

    // Writes the report of aParams (type etPdf to etTxt) into aFileName.
    // Raises Exception with the message for the user on failure.
    void ExportToFile(const TMMExportParams& aParams, const QString& aFileName);
    // Prints the report on aPrinter (a printer, or a PDF writer for a print
    // into a file; A4). Raises on failure.
    void PrintTo(const TMMExportParams& aParams, QPagedPaintDevice* aPrinter);

    // The LibreOffice program on the PATH ("soffice" or "libreoffice"); empty
    // when none.
    static QString FindOffice();
};
