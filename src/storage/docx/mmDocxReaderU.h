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
// tables with their merged cells, nested to a bounded depth; footnotes and
// endnotes (their marks, with their text); bookmarks whose names a person
// can give (a letter first, then letters, digits and "_", at most 40: Word's
// hidden ones, "_GoBack" or "_Toc...", are left out); the fields PAGE,
// NUMPAGES, SECTIONPAGES and SEQ (a counter, unless hidden or repeated) with
// their number format. Content controls, smart tags, inserted revisions and
// the results of other fields are read as text; deleted revisions, field
// codes, hidden text, text boxes, comments, headers, footers and embedded
// objects are left out. Macros and other parts of the archive are never
// looked at.
//
// A document is hostile until read: the archive goes through the zip layer's
// limits, the XML through the map reader's parser (no document type
// declaration, so no entity can expand), and the sizes and counts below are
// capped. A file that is not a readable Word document raises EmmDocxError with
// a sentence for the user; nothing is kept of it then. Notes whose part is
// missing or damaged, and marks of notes the file does not hold, are left
// out of a document that is read all the same, with a notice
// (TmmDocxDocument::Notices) that its callers show.

#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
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

// One run of text with one format, one picture, one note's mark or one field.
struct TmmDocxRun {
    // Tabs are '\t', line breaks QChar::LineSeparator; empty for a picture,
    // a note or a field.
    QString Text;
    // The resolved format; a hyperlink is an anchor with its address, the
    // bookmarks that start at the run are its anchor names.
    QTextCharFormat Format;
    // Index into TmmDocxDocument::Pictures; -1 for anything else.
    int Picture = -1;
    // The picture's displayed size in pixels at 96 per inch (0: its own size).
    double PictureWidth = 0;
    double PictureHeight = 0;
    // Index into TmmDocxDocument::Notes; -1 for anything else.
    int Note = -1;
    // A field's kind (TmmDocFieldKind of storage/docxml); -1 for anything
    // else. A counter's name and the number format ("1", "a", "A", "i", "I";
    // empty: digits).
    int Field = -1;
    QString FieldName;
    QString FieldFormat;

    bool IsText() const { return Picture < 0 && Note < 0 && Field < 0; }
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

    // The text of the paragraph (of every cell, for a table); pictures, notes
    // and fields add nothing.
    QString Text() const;
    // No text beyond blanks and control characters, and no picture, note or field.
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

// A footnote or endnote: its kind (TmmDocNoteKind of storage/docxml) and its text.
struct TmmDocxNote {
    int Kind = 0;
    QList<TmmDocxBlock> Blocks;
};

struct TmmDocxDocument {
    // The body in reading order: Word's paragraphs, each table one block.
    QList<TmmDocxBlock> Blocks;
    QList<TmmDocxPicture> Pictures;
    // The notes the body refers to, in the order of their first mark.
    QList<TmmDocxNote> Notes;
    // Sentences for the person, each naming the file: what of a document
    // that was read all the same had to be left out (notes whose part is
    // missing or damaged, marks of notes the file does not hold).
    QStringList Notices;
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

// The limits of one reading, for a reader that can hold less than the
// reader's own upper limits (an editor the document goes into whole). A
// document beyond any of them is refused with a sentence that names it.
struct TmmDocxReadLimits {
    qint64 MaxFileSize = TmmDocxLimits::MaxFileSize;
    qint64 MaxXmlPartSize = TmmDocxLimits::MaxXmlPartSize;
    // Paragraphs, those of table cells and notes included.
    int MaxBlocks = TmmDocxLimits::MaxBlocks;
    // Characters of text, paragraph ends included; 0: no limit beyond MaxRuns.
    qint64 MaxCharacters = 0;
    // Characters of one paragraph; 0: no limit of its own.
    qint64 MaxParagraphCharacters = 0;
    qint64 MaxPictureBytes = TmmDocxLimits::MaxPictureBytes;
    // Pixels of all pictures together, as their headers give them; 0: each
    // picture is only held to the stored form's own limits.
    qint64 MaxPicturePixels = 0;
};

class TmmDocxReader {
public:
    // Reads the Word document in aFileName. Raises EmmDocxFileError when the
    // file cannot be read, EmmDocxError when it is no readable document or
    // lies beyond aLimits. aDisplayName names it in messages (default: its
    // file name), for a document converted from another file. A reading on
    // the worker of a progress window stops (EKzCancelled) when the person
    // cancels it.
    static TmmDocxDocument ReadFile(const QString& aFileName, const QString& aDisplayName = QString(),
        const TmmDocxReadLimits& aLimits = TmmDocxReadLimits());
    // The same for a document held in memory; aDisplayName names it in messages.
    static TmmDocxDocument ReadBytes(const QByteArray& aBytes, const QString& aDisplayName,
        const TmmDocxReadLimits& aLimits = TmmDocxReadLimits());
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
// a picture that does not decode is left out), notes and fields as the
// stored form's objects (a note's text in stored form) and bookmarks as
// anchor names. Pictures become resources of the cursor's document named
// "docx:<n>".
void MmDocxInsertBlocks(const TmmDocxDocument& aDoc, int aFirst, int aLast, QTextCursor& aCursor);
