#pragma once

// The PDF exporter: the document of the document exporters, paginated on A4
// and drawn page by page through QPdfWriter at 300 dots per inch; then, with
// libqpdf, a bookmark outline of the headings of levels 2 to 6 (nested by
// level) and link annotations: "#name" links jump to the anchor "name" in
// the document, other addresses open as web addresses.

#include "export/mtDocExportersU.h"

#include <QString>
#include <memory>
#include <utility>

class QTextBlock;
class QTextDocument;

class TPdfExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToFile(const QString& aFileName) override;
    // A few pages at a time under aRun (see TmtPdfDocumentWriter).
    bool WriteFile(TKzProgressRun& aRun, const QString& aFileName) override;
    // The title is the central topic's text.
    void PrepareToWrite() override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".pdf"); }

protected:
    bool ShowsSuperscript() const override { return true; }
};

// Writes a document as a PDF file in steps: the document is laid out block
// by block (noting headings, anchors and links), then drawn page by page;
// the bookmark outline and the links are added to the written file last.
// aDoc is laid out in place (its page size set, wide pictures fitted) and
// must not change while the writer lives. GUI thread (text layout);
// AddOutlineAndLinks touches the file only and may run on any thread.
class TmtPdfDocumentWriter {
public:
    // Messages name aShownName (the file the person chose, when aFileName is
    // a temporary file beside it); aFileName when empty.
    TmtPdfDocumentWriter(QTextDocument& aDoc, const QString& aFileName, const QString& aTitle, bool aOutline,
        const QString& aShownName = QString());
    ~TmtPdfDocumentWriter();
    TmtPdfDocumentWriter(const TmtPdfDocumentWriter&) = delete;
    TmtPdfDocumentWriter& operator=(const TmtPdfDocumentWriter&) = delete;

    // Works for about aBudgetMs milliseconds (at least one block or page);
    // true once every page is drawn and the file written. Raises Exception.
    bool Step(int aBudgetMs);
    // With the outline asked for, the bookmarks; and the links. Raises Exception.
    void AddOutlineAndLinks();
    // Work done and work in all (blocks measured and pages drawn).
    std::pair<qint64, qint64> Progress() const;

private:
    void MeasureBlock(const QTextBlock& aBlock);
    void StartDrawing();
    void DrawPage(int aPage);
    // Ends the drawing and closes the file; raises Exception when a page,
    // the end of the PDF or a write of the file failed.
    void Finish();

    QTextDocument& FDoc;
    QString FFileName;
    QString FShownName;
    QString FTitle;
    bool FOutline;
    struct TState;
    std::unique_ptr<TState> S;
};

// Writes aDoc (not changed: a copy is laid out) as a PDF into aFileName with
// aTitle as the document's title; with aOutline the bookmark outline. Raises
// Exception on a failure.
void MmWriteDocumentPdf(
    const QTextDocument& aDoc, const QString& aFileName, const QString& aTitle, bool aOutline);
