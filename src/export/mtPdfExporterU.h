#pragma once

// The PDF exporter: the document of the document exporters, paginated on A4
// and drawn page by page through QPdfWriter at 300 dots per inch; then, with
// libqpdf, a bookmark outline of the headings of levels 2 to 6 (nested by
// level) and link annotations: "#name" links jump to the anchor "name" in
// the document, other addresses open as web addresses.

#include "export/mtDocExportersU.h"

#include <QString>

class QTextDocument;

class TPdfExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToFile(const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".pdf"); }
};

// Writes aDoc (not changed: a copy is laid out) as a PDF into aFileName with
// aTitle as the document's title; with aOutline the bookmark outline. Raises
// Exception on a failure.
void MmWriteDocumentPdf(
    const QTextDocument& aDoc, const QString& aFileName, const QString& aTitle, bool aOutline);
