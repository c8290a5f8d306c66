#pragma once

// The stored form of a topic document: UTF-8 XML with the root element
// "rvxml", held in a topic's DocContent and in the map file ("Docs/<id>.xml").
// Reader and writer map it to and from a QTextDocument; the document editor,
// the map file and the exporters share this one codec.
//
// Grammar (version 1; elements are written without line breaks between them):
//
//   <rvxml version="1">  block* </rvxml>
//   block  := <p  PARA>  run* </p>
//           | <list id="N" style="S" indent="N" [prefix="" suffix=""]/>
//                         a list definition; written before the first
//                         paragraph that refers to it with list="N"
//           | <table rows="R" cols="C" TABLE> <cell r="" c="" [rs="" cs=""]
//                         [bg=""] [va=""]> block* </cell>* </table>
//   run    := <t CHAR>text</t>
//           | <img CHAR name="K" [iw="" ih=""] [pos="l|r"]>base64 PNG</img>
//                         the picture's bytes follow only at the first use of
//                         name K in the document; later uses carry the name only;
//                         pos: the picture floats at the left or right
//           | <note kind="f|e" CHAR> block* </note>
//                         a footnote or endnote: its mark here, its text inside
//           | <field kind="page|pages|seq" [name="counter"] [fmt="1|a|A|i|I"] CHAR/>
//                         the page number, the page count, or the next number
//                         of a named counter ("Figure"); drawn with its value
//
//   PARA   := [ps="N" psn="name"] [align="l|r|c|j|d"] [heading="1..6"]
//             [indent="N"] [lm rm tm bm ti="px"] [lh="px|%" lht="type"]
//             [bg="#AARRGGBB"] [pb="policy"] [hr="1"] [list="N"] [wrap="0"]
//             [clear="l|r|b"] [bd="px" bdc="#AARRGGBB" bds="style" bdp="px"
//             bdsides="ltrb"]
//                         hr: the paragraph is a horizontal line; d: distributed
//                         (justified to both edges, its last line too); wrap="0":
//                         the lines do not wrap; clear: the paragraph starts below
//                         pictures floating at that side; bd...: a border of that
//                         width, colour, pen style and distance on those sides
//   CHAR   := [s="N" sn="name"] [font="family"] [size="pt"] [w="weight"]
//             [i="1"] [u="style"] [so="1"] [ov="1"] [caps="N"] [va="sub|super"]
//             [fg="#AARRGGBB"] [bg="#AARRGGBB"] [href="target"] [bm="name ..."]
//                         bm: the bookmarks that start at this text
//   TABLE  := [border="px"] [pad="px"] [sp="px"] [width="px|N%"]
//             [colw="w,w,..."] [bg=""] [align="l|r|c"] [bdc="#AARRGGBB"]
//             [collapse="1"]
//   CELL   := [bg=""] [va=""] [rot="90|180|270"] [vf="1"] [rl="1"]
//             [bl bt br bb="px"]
//                         rot: the cell's text turned by that angle; vf: its
//                         characters stacked upright; rl: its lines in reverse
//                         order; bl..bb: the cell's own borders (0: none)
//
//   The first child of the root may be <background [color="#AARRGGBB"]
//   [style="tile|center|stretch"]>[base64 PNG]</background>: the page's colour
//   and picture.
//
// Lengths are pixels at 96 per inch, font sizes points. "s" and "ps" are the
// numbers of the text and paragraph style of the map-wide style sheet that a
// run or paragraph was made from ("sn" and "psn" their names, written for
// readers and not used when reading); they travel in the document's formats as
// the properties kTextStyleNoProperty and kParaStyleNoProperty. The explicit
// attributes after them are the formats themselves, so a document reads back
// the same with or without a sheet; a sheet given to the reader supplies the
// base format of each style number first.
//
// Reading is defensive: the input is hostile until read. Nesting, table sizes,
// picture sizes and the number of pictures are bounded; picture names in the
// input never reach a file or URL lookup (the reader renames every picture to
// "docxml:<n>"); a failure gives a sentence for the user and leaves the
// document holding what was read so far.

#include "platform/rtf/mtRtfWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <memory>

class QTextDocument;

// The map-wide style sheet as the codec sees it: the formats and names of text
// and paragraph styles by number. Implemented by the document editor's sheet.
class ImmDocStyleSheet {
public:
    virtual ~ImmDocStyleSheet() = default;
    // False when the sheet has no style of that number.
    virtual bool TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const = 0;
    virtual bool ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const = 0;
};

enum TmmDocNoteKind : int { dnkFootnote = 0, dnkEndnote = 1 };
enum TmmDocFieldKind : int { dfkPageNumber = 0, dfkPageCount = 1, dfkSequence = 2 };
enum TmmDocClear : int { dclNone = 0, dclLeft = 1, dclRight = 2, dclBoth = 3 };
enum TmmDocSides : int { dsLeft = 1, dsTop = 2, dsRight = 4, dsBottom = 8, dsAll = 15 };
enum TmmDocBackgroundStyle : int { dbsTile = 0, dbsCenter = 1, dbsStretch = 2 };

struct TmmDocXmlReadResult {
    bool Ok = false;
    // A sentence for the user when !Ok.
    QString Error;
};

class TmmDocXml {
public:
    // Format properties carrying the style numbers (absent: style 0).
    static constexpr int kTextStyleNoProperty = QTextFormat::UserProperty + 0x5201;
    static constexpr int kParaStyleNoProperty = QTextFormat::UserProperty + 0x5202;

    // Inline objects that Qt's layout does not know: each is one U+FFFC
    // character whose format's ObjectType names it. The document editor draws
    // them (their numbers, their values); other readers see the character.
    static constexpr int kNoteObject = QTextFormat::UserObject + 0x521;
    static constexpr int kFieldObject = QTextFormat::UserObject + 0x522;
    // A note: its kind (TmmDocNoteKind) and its text, a whole document in
    // stored form (QByteArray).
    static constexpr int kNoteKindProperty = QTextFormat::UserProperty + 0x5210;
    static constexpr int kNoteBodyProperty = QTextFormat::UserProperty + 0x5211;
    // A field: its kind (TmmDocFieldKind), the counter's name and its number
    // format ("1", "a", "A", "i", "I").
    static constexpr int kFieldKindProperty = QTextFormat::UserProperty + 0x5220;
    static constexpr int kFieldNameProperty = QTextFormat::UserProperty + 0x5221;
    static constexpr int kFieldFormatProperty = QTextFormat::UserProperty + 0x5222;
    // Paragraph properties Qt's layout does not have (kept, drawn by the editor
    // where it can): distributed alignment (bool; the block is justified as
    // well), text flow (TmmDocClear), and a border: width in pixels (0 or
    // absent: none), colour (QColor), Qt::PenStyle, distance from the text in
    // pixels, sides (TmmDocSides bits).
    static constexpr int kDistributeProperty = TmtRtfWriter::kDistributeProperty;
    static constexpr int kClearProperty = QTextFormat::UserProperty + 0x5231;
    static constexpr int kBorderWidthProperty = QTextFormat::UserProperty + 0x5232;
    static constexpr int kBorderColorProperty = QTextFormat::UserProperty + 0x5233;
    static constexpr int kBorderStyleProperty = QTextFormat::UserProperty + 0x5234;
    static constexpr int kBorderPaddingProperty = QTextFormat::UserProperty + 0x5235;
    static constexpr int kBorderSidesProperty = QTextFormat::UserProperty + 0x5236;
    // Table cell properties: text rotation in degrees (0, 90, 180, 270),
    // characters stacked upright (bool), lines in reverse order (bool).
    static constexpr int kCellRotationProperty = QTextFormat::UserProperty + 0x5240;
    static constexpr int kCellVerticalProperty = QTextFormat::UserProperty + 0x5241;
    static constexpr int kCellReverseProperty = QTextFormat::UserProperty + 0x5242;
    // The page background on the root frame's format: the picture (QImage)
    // and how it is laid (TmmDocBackgroundStyle); its colour is the frame's
    // background brush.
    static constexpr int kBackgroundPictureProperty = QTextFormat::UserProperty + 0x5250;
    static constexpr int kBackgroundStyleProperty = QTextFormat::UserProperty + 0x5251;

    // Upper limits on hostile input.
    static constexpr int kMaxTableDepth = 8;
    static constexpr int kMaxTableRows = 4096;
    static constexpr int kMaxTableColumns = 64;
    static constexpr int kMaxTableCells = 32768;
    static constexpr int kMaxPictureSide = 16384;
    static constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;
    static constexpr int kMaxPictures = 4096;
    static constexpr int kMaxLists = 65536;
    static constexpr int kMaxNotes = 4096;
    static constexpr int kMaxFields = 65536;

    // The document in stored form. Pictures are embedded as PNG; picture
    // resources the document cannot supply are left out (their place stays
    // as a name without data, which reads back as an empty picture).
    static QByteArray Write(const QTextDocument* aDoc, const ImmDocStyleSheet* aSheet = nullptr);
    // Takes out of the text of aDoc, as one edit, the characters the stored
    // form cannot hold and Write would leave out (control characters but TAB,
    // U+FFFE, U+FFFF, unpaired surrogates, object characters without an
    // object); returns how many. A caller that tells the person of them runs
    // this before Write, so that the document shows what is stored.
    static int RemoveUnstorable(QTextDocument* aDoc);
    // Whether aDoc holds such characters; reads it only (a worker may ask of
    // a copy it is given).
    static bool HasUnstorable(const QTextDocument* aDoc);
    // Replaces the document's content with the stored form, as one edit
    // after emptying it (the document's watchers and layout hear of it once).
    static TmmDocXmlReadResult Read(
        const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet = nullptr);
    // True when the bytes look like the stored form (an XML document whose
    // root element is "rvxml"); a quick check that reads only the start.
    static bool LooksLikeDocXml(const QByteArray& aData);

    // ---- inline objects
    static bool IsNote(const QTextFormat& aFormat);
    static bool IsField(const QTextFormat& aFormat);
    // The format of a new note or field (aBase gives its text look).
    static QTextCharFormat NoteFormat(
        TmmDocNoteKind aKind, const QByteArray& aBody, const QTextCharFormat& aBase = QTextCharFormat());
    static QTextCharFormat FieldFormat(TmmDocFieldKind aKind, const QString& aName = QString(),
        const QString& aNumberFormat = QString(), const QTextCharFormat& aBase = QTextCharFormat());
    // The text of a note (the plain text of its body).
    static QString NotePlainText(const QTextFormat& aFormat);
    // aNumber (from 1) in a number format: "1" 1 2 3, "a" a b c, "A", "i" i ii
    // iii, "I"; unknown formats count in digits.
    static QString FormatNumber(int aNumber, const QString& aNumberFormat);
};

// A reading of the stored form in steps, for a caller that shows a long
// document while it comes in (the document editor, on the window's thread):
// the constructor empties aDoc; each ReadOn adds blocks of the top level as
// one edit of aDoc (its watchers and its layout hear of them once), until
// about aCharacters more characters are in (at least one block; 0: all).
// A table or a paragraph is never cut. The document that results is the
// one Read makes. aDoc must not change otherwise between the steps; the
// reader holds aXml's bytes (a shallow copy) and aSheet until destroyed.
class TmmDocXmlReader {
public:
    TmmDocXmlReader(const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet = nullptr);
    ~TmmDocXmlReader();
    TmmDocXmlReader(const TmmDocXmlReader&) = delete;
    TmmDocXmlReader& operator=(const TmmDocXmlReader&) = delete;
    // For display only: a paragraph of over aMaxCharacters characters or
    // aMaxRuns runs goes in as several blocks of at most that many each (its
    // paragraph format without list or page break after the first), so that
    // Qt never lays out a long one at once; a step may then end inside such a
    // paragraph. The document is no longer the one stored: CutParagraphs()
    // tells whether one was cut. Before the first ReadOn; 0: no limit.
    void SetDisplayPieces(int aMaxCharacters, int aMaxRuns);
    bool CutParagraphs() const;
    // True when the reading is over (done, or failed: see Result).
    bool ReadOn(int aCharacters);
    bool Done() const { return FDone; }
    const TmmDocXmlReadResult& Result() const { return FResult; }

private:
    struct TPriv;
    std::unique_ptr<TPriv> FPriv;
    QTextDocument* FDoc;
    TmmDocXmlReadResult FResult;
    bool FDone = false;
};

// What the editor and the writers know about the objects of a document:
// the number each note and counter field shows and the page of each field,
// counted in document order (table cells included). Pages are what the
// document's page breaks make of it (a page break before a paragraph starts
// a new page; in a table, with the paragraph's row); a reader that lays out
// pages of its own counts its own.
class TmmDocObjectNumbers {
public:
    explicit TmmDocObjectNumbers(const QTextDocument* aDoc);
    // The number of the note or field at aPosition (0 when there is none).
    int NumberAt(int aPosition) const;
    // The page of aPosition (from 1) and the document's page count.
    int PageAt(int aPosition) const;
    int PageCount() const { return int(FPageStarts.size()) + 1; }
    // The text a field at aPosition shows.
    QString FieldText(int aPosition, const QTextFormat& aFormat) const;

private:
    QHash<int, int> FNumbers;
    QList<int> FPageStarts; // positions where a new page begins, ascending
};
