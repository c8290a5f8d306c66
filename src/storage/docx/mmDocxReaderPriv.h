#pragma once

// The Word reader's own parts, shared by its units: the property readers
// and the reading of the archive, styles and numbering (mmDocxReaderU.cpp),
// and the reading of the body (mmDocxReaderBody.cpp).

#include "storage/docx/mmDocxReaderU.h"

#include "storage/docx/mmDocxXmlU.h"
#include "storage/mmZipArchiveU.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextFormat>
#include <QTextListFormat>
#include <optional>
#include <vector>

namespace MmDocxRead {

using namespace MmDocxXml;

// A size for a sentence: "2.0 GiB", "256 MiB".
QString SizeText(qint64 aBytes);

QString FileTooLargeText(const QString& aName, qint64 aSize, qint64 aLimit);

QString PartTooLargeText(const QString& aFileName, const QString& aPart, qint64 aDeclaredSize, qint64 aLimit);

// A whole number for a sentence, in the person's own digit grouping.
QString CountText(qint64 aCount);

// The bookmark names a person can give (and the editor takes): a letter
// first, then letters, digits and "_". Word's hidden ones start with "_".
bool IsPersonsBookmarkName(const QString& aName);

// A field the stored form has an object of its own for: PAGE, NUMPAGES,
// SECTIONPAGES, SEQ <name> (not hidden, not repeating the last number), with
// the number format of a "\* ..." switch. False for any other field, whose
// result is kept as text.
bool ParseObjectField(const QString& aInstr, int& aKind, QString& aName, QString& aFormat);

// Twentieths of a point to pixels at 96 per inch.
double TwipsToPx(double aTwips);

// A relationship of a part: its type (the last segment of the type name, so
// that both namespace forms compare alike) and its target part in the archive.
struct TRel {
    QString Type;
    QString Target;
    bool External = false;
};

// The part aTarget names relative to the folder of aSource ("word/document.xml").
QString ResolvePart(const QString& aSource, const QString& aTarget);

// Paragraph properties, each as far as it is set.
struct TParaProps {
    std::optional<int> OutlineLevel; // 1..10
    std::optional<Qt::Alignment> Align;
    std::optional<double> Left, Right, FirstLine; // pixels
    std::optional<int> NumId, Ilvl;
    std::optional<bool> PageBreakBefore;

    void MergeFrom(const TParaProps& o)
    {
        if (o.PageBreakBefore)
            PageBreakBefore = o.PageBreakBefore;
        if (o.OutlineLevel)
            OutlineLevel = o.OutlineLevel;
        if (o.Align)
            Align = o.Align;
        if (o.Left)
            Left = o.Left;
        if (o.Right)
            Right = o.Right;
        if (o.FirstLine)
            FirstLine = o.FirstLine;
        if (o.NumId)
            NumId = o.NumId;
        if (o.Ilvl)
            Ilvl = o.Ilvl;
    }
};

// Hidden text is marked with this property while runs are read.
constexpr int kHiddenProperty = QTextFormat::UserProperty + 0x5301;

struct TStyle {
    QString Id;
    QString Name;
    QString BasedOn;
    bool Paragraph = true; // else a character (or table, numbering) style
    bool IsDefault = false;
    TParaProps Para;
    QTextCharFormat Char;
};

struct TResolved {
    TParaProps Para;
    QTextCharFormat Char;
};

int ToInt(const QString& aText, int aDefault);

QColor HighlightColor(const QString& aName);

// "RRGGBB" (not "auto") as a colour; invalid otherwise.
QColor HexColor(const QString& aHex);

// Reads the children of a w:rPr element into aFormat.
void ReadRunProps(TReader& x, QTextCharFormat& aFormat, QString* aCharStyle);

// Reads the children of a w:pPr element into aProps.
void ReadParaProps(TReader& x, TParaProps& aProps, QString* aParaStyle);

QTextListFormat::Style ListStyleOf(const QString& aNumFmt, bool& aIsList);

class TDocxReader {
public:
    TDocxReader(const QByteArray& aBytes, const QString& aDisplayName, const TmmDocxReadLimits& aLimits);

    TmmDocxDocument Read();

private:
    static QString LangText(const char* aKey) { return GetLangStr(QString::fromLatin1(aKey)); }

    [[noreturn]] void Fail(const QString& aWhy) const;

    QByteArray Part(const QString& aName, bool aRequired);

    // The relationships of part aSource ("" for the package's own).
    QHash<QString, TRel> ReadRels(const QString& aSource);

    // Runs aBody on the root element of aXml; XML errors become EmmDocxError.
    template <class F> void Parse(const QByteArray& aXml, F aBody)
    {
        try {
            TReader x(aXml);
            if (x.Next() != TmmXmlReader::tkStartElement)
                return;
            aBody(x);
        } catch (const EmmDocxError&) {
            throw;
        } catch (const EAbort&) {
            throw; // cancelled by the person: no damage to tell of
        } catch (const std::bad_alloc&) {
            throw; // memory ran out: not a fault of the file
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
    }

    // ---------------------------------------------------------------- styles

    void ReadStyles(const QString& aPart);

    void ReadStyle(TReader& x);

    // The style with its ancestors' properties below its own.
    const TResolved& Resolved(const QString& aId, int aGuard = 0);

    // ---------------------------------------------------------------- numbering

    void ReadNumbering(const QString& aPart);

    // ---------------------------------------------------------------- body

    void ReadDocument(const QString& aPart);

    QString TooManyParagraphsText() const;

    // ---------------------------------------------------------------- notes

    // The footnotes or endnotes part: each note's paragraphs by its id (the
    // separators Word keeps there are left out). A part that is missing or
    // cannot be read leaves the notes of its kind out, with a notice.
    void ReadNotes(const QString& aPart, int aKind);

    // The notes of kind aKind are left out: part aPart could not be read for aWhy.
    void NotesLeftOut(const QString& aPart, int aKind, const QString& aWhy);

    // The mark of note aId of kind aKind at the end of aBlock.
    void NoteMark(TmmDocxBlock& aBlock, int aKind, const QString& aId, const QTextCharFormat& aFormat);

    // ---------------------------------------------------------------- fields

    // A field of Word's: its code while it is read, then its result.
    struct TOpenField {
        QString Code;
        bool InResult = false;
        // The field is one the stored form has an object for: its result is left out.
        bool Object = false;
    };

    // True while text read now is a field's code or the result of a field
    // that stands as an object.
    bool InFieldCode() const;

    // Adds the object of field aCode to aBlock when it is one; false otherwise.
    bool FieldObject(TmmDocxBlock& aBlock, const QString& aCode, const QTextCharFormat& aFormat);

    // A w:fldChar: a field begins, its code ends, or it ends.
    void FieldChar(TmmDocxBlock& aBlock, const QString& aType, const QTextCharFormat& aFormat);

    // ---------------------------------------------------------------- bookmarks

    void BookmarkStart(const QString& aName);

    // The bookmarks that start here go on aFormat.
    void TakeBookmarks(QTextCharFormat& aFormat);

    void AddBlock(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock);

    // The block-level children of the current element (body, cell, content control).
    void ReadBlocks(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth);

    // One block-level element: a paragraph, a table or a container of
    // blocks; false for anything else (section properties, bookmarks).
    bool ReadBlock(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth);

    // Markup compatibility: the first choice is read, the others and the fallback skipped.
    template <class F> void ReadFirstChoice(TReader& x, F aRead)
    {
        bool taken = false;
        x.ForEachChild([&] {
            if (taken || !x.Is(nsMC, "Choice"))
                return false;
            taken = true;
            aRead();
            return true;
        });
    }

    void ReadParagraph(TReader& x, TmmDocxBlock& aBlock);

    void ApplyParaProps(const TParaProps& p, TmmDocxBlock& aBlock);

    // One inline child of a paragraph (or of an inline container) with the
    // hyperlink address aHref around it; false for one that is left out
    // (deleted text, bookmarks, comments, equations, properties of containers).
    bool ReadInline(TReader& x, TmmDocxBlock& aBlock, const QString& aHref);

    void ReadInlineChildren(TReader& x, TmmDocxBlock& aBlock, const QString& aHref);

    void AppendText(TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, const QString& aText);

    // Counts aCount more characters of the document and of the paragraph
    // being read (text, and the one character each picture, note mark and
    // field stands as; each paragraph after the first adds its end, as the
    // editor counts them); raises once they pass a limit, before anything
    // more is read.
    void CountCharacters(qint64 aCount);
    // The characters left within the limits; -1: no limit.
    qsizetype CharactersLeft() const;

    // The text of the element x stands on (w:t, w:instrText), its child
    // elements left out, read no further than the characters left within the
    // limit (aMax < 0: the reading's limit). aKeep false: read past unkept.
    QString RunElementText(TReader& x, bool aKeep, qsizetype aMax = -1);

    // A page break in the paragraph being read: a mark in its runs, where
    // the paragraph is split once it has been read (SplitAtPageBreaks).
    void PageBreakMark(TmmDocxBlock& aBlock);

    // Adds aBlock to aOut as the paragraphs its page breaks make: the part
    // after each break starts a new page (it is a paragraph of its own, in
    // the same format); a break after its text starts the page of the next
    // paragraph read.
    void AddParagraph(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock);
    // A heading stays one paragraph (one topic of the outline import) with
    // its page breaks: a break before its text starts its page; one inside
    // it becomes a line break and, like one after its text, starts the page
    // of the next paragraph read (the body under it).
    void AddHeadingWithBreaks(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock);

    // A page break still waiting for its paragraph where none follows (a
    // table, the document's end): an empty body-text paragraph that starts
    // the page.
    void AddPendingPageBreak(QList<TmmDocxBlock>& aOut);

    void ReadRun(TReader& x, TmmDocxBlock& aBlock, const QString& aHref);

    // One child of a run; false for one that is left out or holds nothing more.
    bool ReadRunContent(TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, bool aHidden);

    // A picture of a w:drawing (DrawingML) or w:pict (VML): the first picture
    // reference inside, with the displayed size; text boxes and shapes are left out.
    void ReadPicture(TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat);

    // A picture that the document links to instead of holding it: it is not
    // fetched, its address is kept as a link named after the file.
    void LinkedPicture(const QString& aRelId, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat);

    // "width:120pt;height:3in" of a VML shape, in pixels.
    static void VmlSize(const QString& aStyle, double& aW, double& aH);

    // The index of the picture that relationship aRelId names, read on first
    // use; -1 for a linked picture, a missing part or one that is not a
    // picture the program shows.
    int Picture(const QString& aRelId);

    // ---------------------------------------------------------------- tables

    struct TOpenCell {
        qsizetype Index; // into the table's cells
        int Column;
        int Span;
    };

    void ReadTable(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth);

    void ReadRow(TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aDepth);

    void ReadCell(
        TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aRow, int& aColumn, int aDepth);

    void ReadTableFlat(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth);

    QString FName;
    TmmDocxReadLimits FLimits;
    TmmZipReader FZip;
    QHash<QString, TRel> FDocRels;
    QHash<QString, TStyle> FStyles;
    QHash<QString, TResolved> FResolved;
    QString FDefaultParaStyle;
    TParaProps FDefaultPara;
    QTextCharFormat FDefaultChar;
    QHash<int, QList<QString>> FAbstract; // abstract numbering -> number format per level
    QHash<int, int> FNums; // numbering -> abstract numbering
    QTextCharFormat FParaChar; // the current paragraph's run format before the run's own
    QHash<QString, int> FPictureIndex;
    qint64 FPictureBytes = 0;
    qint64 FPicturePixels = 0;
    int FBlockCount = 0;
    int FRunCount = 0;
    qint64 FCharCount = 0;
    qint64 FParagraphChars = 0; // of the paragraph being read
    bool FParagraphRead = false; // a paragraph was read before
    // A page break ended the last paragraph read: the next one starts a page.
    bool FPageBreakNext = false;
    // Notes by kind (TmmDocNoteKind) and id: their paragraphs, and the
    // number (index + 1) each has in the output once the body refers to it.
    QHash<QString, QList<TmmDocxBlock>> FNoteTexts[2];
    QHash<QString, int> FNoteIndex[2];
    // The notes of a kind whose part could not be read, and the marks of
    // each kind that refer to a note the file does not hold.
    bool FNotesLeftOut[2] = { false, false };
    int FDanglingMarks[2] = { 0, 0 };
    bool FInNote = false;
    std::vector<TOpenField> FFields;
    int FFieldsNotFollowed = 0;
    QSet<QString> FBookmarkNames;
    QStringList FPendingBookmarks;
    TmmDocxDocument FOut;
};

} // namespace MmDocxRead
