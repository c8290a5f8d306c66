#pragma once

// The document exporters: the map as a linear document, one heading per
// topic in the export order, each followed by the topic's own document (when
// it holds anything) and its notes, optionally preceded by a picture of the
// whole map. A topic document that cannot be read is left out and counted in
// the finish report; the export goes on. The document
// is built as a QTextDocument and written as DOCX, RTF, plain text, Markdown
// or HTML; the PDF exporter draws the same document.
//
// Headings: a topic of level n (the central topic 1, main topics 2, ...) gets
// a paragraph of heading level n (1 to 9; deeper topics level 9) in the look
// of the map's own document styles ("heading n" templates), so an export
// looks like the topic documents; a level whose styles have no heading
// template gets no heading line, the topic's document and notes are still
// exported. A document that opens with the topic's own heading, or with the
// text the topic is named after, does not say it twice (TmtDocOpening).

#include "export/mtBaseExporterU.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <array>
#include <functional>
#include <memory>

class QTextDocument;
class TmtExportNotes;
class TmtMapImageRender;

// The heading formats of one map's document styles, levels 1 to 9.
struct TmtDocHeadingFormat {
    bool Present = false; // the styles have a heading template of this level
    QTextBlockFormat Block;
    QTextCharFormat Char;
};
using TmtDocHeadingFormats = std::array<TmtDocHeadingFormat, 9>;

// What the document exporters take from the rich-text editing layer, which
// owns the document style sheet: the heading formats made from a map's style
// lines (TMindMap::DocStyles), and the shrinking of pictures wider than a
// page's text (TmtAppServices::DocExport). Without it headings get a plain
// bold look of fixed sizes and pictures keep their size.
class ImtDocExportServices {
public:
    virtual ~ImtDocExportServices() = default;
    virtual TmtDocHeadingFormats HeadingFormats(const QStringList& aDocStyles) = 0;
    virtual void FitPicturesToPageWidth(QTextDocument* aDoc) = 0;
};

class TBaseTextDocExporter : public TBaseExporter {
public:
    explicit TBaseTextDocExporter(TMindMap* aMindMap);
    ~TBaseTextDocExporter() override;

    void ExportTopic(TmmTopic* aTopic, int aIndex, int aCount) override;
    // The endnotes of the topic documents; links that would run a script dropped.
    void FinishDocument() override;
    // The title (FTitle: the default file name).
    void PrepareToWrite() override;
    void InsertMapPicture() override;
    // The map drawn a band at a time (TmtMapImageRender).
    bool InsertMapPictureStep(int aBudgetMs) override;
    bool PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics, const QString& aFileName,
        bool aIncludeSubtopics, TBaseExportOptions* aOptions) override;
    // The built document (for the writers and tests).
    QTextDocument* Document() const { return FDoc.get(); }

    // The name under which the map picture is a resource of the document.
    static QString MapImageName();
    // The width and height available for text on an A4 page with 1-inch
    // margins, in document pixels (96 per inch), the height less a little for
    // the paragraph around it: the map picture is scaled to fit them.
    static constexpr double TextWidthPx = 6.27 * 96;
    static constexpr double TextHeightPx = 9.5 * 96;
    // The resolution the map picture is drawn at for that width (pixels per inch).
    static constexpr int MapPictureDpi = 300;

protected:
    // Whether the writer keeps the notes and fields of topic documents as
    // such (the Word export); the others get them as text (mtDocExportPartU.h).
    virtual bool KeepsDocObjects() const { return false; }
    // Whether the writer shows superscript (note marks "1" rather than "[1]").
    virtual bool ShowsSuperscript() const { return false; }

    // Reads a stored topic document into aPart with its pictures renamed
    // apart from every other document's and added to FDoc; false (counted)
    // when it cannot be read.
    bool ReadTopicDocument(const QByteArray& aContent, QTextDocument& aPart);

    std::unique_ptr<QTextDocument> FDoc;
    std::unique_ptr<TmtExportNotes> FNotes;
    std::unique_ptr<TmtMapImageRender> FPictureRender; // while the picture is drawn
    // The document's title, taken from the map by PrepareToWrite.
    QString FTitle;
    TmtDocHeadingFormats FHeadings;
    int FUnreadableDocs = 0;
    int FDocsRead = 0;
};

class TDocxExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToFile(const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".docx"); }

protected:
    bool KeepsDocObjects() const override { return true; }
};

// UTF-16 (little-endian, with byte-order mark) text, lines wrapped at 100 characters.
class TPlainTextExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToStream(QIODevice& aStream, const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".txt"); }
    static QString WrapText(const QString& aText, int aLineWidth);
};

class TRtfExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToStream(QIODevice& aStream, const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".rtf"); }
};

// UTF-8 Markdown as a CommonMark reader reads it (see mtMarkdownWriterU.h);
// its pictures are written as PNG files "<name>_<n>.png" into the folder
// "Images" beside the file and linked from there, each whole; they take
// their places together with the file, so a failed export leaves no picture
// of its own and those of an earlier export as they were.
class TMarkdownExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToStream(QIODevice& aStream, const QString& aFileName) override;
    bool ExportToFile(const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".md"); }

private:
    // The Markdown of the document, its pictures staged in aPictures to go
    // beside aFileName.
    QByteArray BuildMarkdown(const QString& aFileName, TmtExportCompanions& aPictures);
};

// UTF-8 HTML titled with the default file name; pictures embedded as data addresses.
class TSimpleHtmlExporter : public TBaseTextDocExporter {
public:
    using TBaseTextDocExporter::TBaseTextDocExporter;
    bool ExportToStream(QIODevice& aStream, const QString& aFileName) override;
    QString GetFileTypeDesc() const override;
    QString GetTargetFileExt() const override { return QStringLiteral(".html"); }

protected:
    bool ShowsSuperscript() const override { return true; }
};
