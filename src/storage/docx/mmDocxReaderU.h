#pragma once

// Reader of Word documents (.docx: WordprocessingML in a zip archive, the
// transitional and the strict namespaces) into a list of blocks that the
// program can split and turn into rich text.
//
// What is read: the body's paragraphs with their outline level (a paragraph's
// own "w:outlineLvl", else its style's, else the built-in "heading N" style
// names), alignment, indents and list membership; the runs with their
// formatting (document defaults, paragraph style, character style and the
// run's own properties, in that order), tabs and line breaks, hyperlinks
// (addresses only: nothing is ever fetched or opened) and pictures (PNG,
// JPEG, GIF and BMP parts of the archive; a linked picture is not fetched,
// it becomes a link to its address named after its file);
// tables with their merged cells, nested to a bounded depth. Content controls,
// smart tags, inserted revisions and field results are read as text; deleted
// revisions, field codes, hidden text, text boxes, footnotes, comments,
// headers, footers and embedded objects are left out. Macros and other parts
// of the archive are never looked at.
//
// A document is hostile until read: the archive goes through the zip layer's
// limits, the XML through the map reader's parser (no document type
// declaration, so no entity can expand), and the sizes and counts below are
// capped. A file that is not a readable Word document raises EmmDocxError with
// a sentence for the user; nothing is kept of it then.

#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextListFormat>
#include <memory>

class EmmDocxError : public Exception {
public:
    using Exception::Exception;
};
// The file itself could not be read (missing, busy, not a regular file), as
// opposed to a document that is damaged.
class EmmDocxFileError : public EmmDocxError {
public:
    using EmmDocxError::EmmDocxError;
};

struct TmmDocxTable;

// One run of text with one format, or one picture.
struct TmmDocxRun {
    // Tabs are '\t', line breaks QChar::LineSeparator; empty for a picture.
    QString Text;
    // The resolved format; a hyperlink is an anchor with its address.
    QTextCharFormat Format;
    // Index into TmmDocxDocument::Pictures; -1 for text.
    int Picture = -1;
    // The picture's displayed size in pixels at 96 per inch (0: its own size).
    double PictureWidth = 0;
    double PictureHeight = 0;
};

// A paragraph, or a table (Table set) standing where it stands in the body.
struct TmmDocxBlock {
    // Word's outline levels: 1 to 9 for headings, 10 for body text. A table is body text.
    int OutlineLevel = 10;
    // Alignment, indents (pixels), heading level (1 to 6 for outline levels 1 to 9).
    QTextBlockFormat Format;
    QList<TmmDocxRun> Runs;
    // List membership: the list's number in the document (0: none), its level
    // from 0 and its numbering style.
    int ListId = 0;
    int ListLevel = 0;
    QTextListFormat::Style ListStyle = QTextListFormat::ListDisc;
    std::shared_ptr<const TmmDocxTable> Table;

    // The text of the paragraph (of every cell, for a table).
    QString Text() const;
    // No text beyond blanks and control characters, and no picture.
    bool IsBlank() const;
};

struct TmmDocxCell {
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    QList<TmmDocxBlock> Blocks;
};

struct TmmDocxTable {
    int Rows = 0;
    int Columns = 0;
    QList<TmmDocxCell> Cells;
};

// A picture of the archive, still encoded; decoded when a piece of the
// document is turned into rich text.
struct TmmDocxPicture {
    QByteArray Data;
    QSize Size; // pixels, read from the picture's header
};

struct TmmDocxDocument {
    // The body in reading order: Word's paragraphs, each table one block.
    QList<TmmDocxBlock> Blocks;
    QList<TmmDocxPicture> Pictures;
};

// Upper limits on what a document may make the reader hold.
struct TmmDocxLimits {
    static constexpr qint64 MaxFileSize = 512LL * 1024 * 1024;
    static constexpr qint64 MaxXmlPartSize = 256LL * 1024 * 1024;
    static constexpr int MaxBlocks = 1000000;
    static constexpr int MaxRuns = 10000000;
    static constexpr int MaxNesting = 256; // elements inside each other
    static constexpr int MaxStyles = 20000;
    static constexpr qint64 MaxPictureBytes = 1LL << 30; // all pictures together, encoded
};

class TmmDocxReader {
public:
    // Reads the Word document in aFileName. Raises EmmDocxFileError when the
    // file cannot be read, EmmDocxError when it is no readable document.
    // aDisplayName names it in messages (default: its file name), for a
    // document converted from another file.
    static TmmDocxDocument ReadFile(const QString& aFileName, const QString& aDisplayName = QString());
    // The same for a document held in memory; aDisplayName names it in messages.
    static TmmDocxDocument ReadBytes(const QByteArray& aBytes, const QString& aDisplayName);
};

// The sentence that refuses part aPart of Word file aFileName, which
// declares aDeclaredSize bytes, more than the reader reads.
QString MmDocxPartTooLargeText(const QString& aFileName, const QString& aPart, qint64 aDeclaredSize);

// An upper bound of the paragraphs of a document part, counted without
// parsing it (start tags named "p" in any namespace).
qint64 MmDocxCountParagraphTags(const QByteArray& aXml);

class QTextCursor;

// Appends blocks aFirst to aLast (0-based, inclusive) of aDoc at aCursor:
// paragraphs with their formats, lists, tables and pictures (decoded here;
// a picture that does not decode is left out). Pictures become resources of
// the cursor's document named "docx:<n>".
void MmDocxInsertBlocks(const TmmDocxDocument& aDoc, int aFirst, int aLast, QTextCursor& aCursor);
