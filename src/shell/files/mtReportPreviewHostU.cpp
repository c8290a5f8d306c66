/*
 * Shows pages drawn by a paint callback in a modal Qt print preview, through one host object for
 * the whole program.
 */
#include "shell/files/mtReportPreviewHostU.h"

#include "export/report/mtExportWithReportU.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
class TmtPrintPreviewWindow : public ImtReportPreviewHost {
public:
    void Preview(const QString& aTitle, const std::function<void(QPrinter*)>& aPaint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(aTitle);
        QPrintPreviewDialog dlg(&printer, QApplication::activeWindow());
        dlg.setWindowTitle(aTitle);
        // Qt may ask for the pages repeatedly; capturing aPaint by reference holds because exec()
        // ends before Preview returns.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
            [&aPaint](QPrinter* aPrinter) { aPaint(aPrinter); });
        dlg.exec();
    }
};
} // namespace

ImtReportPreviewHost* ReportPreviewHost()
{
    static TmtPrintPreviewWindow host;
    return &host;
}
