#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>
#include <functional>

class QTextCursor;
class QTextDocument;

// Outcome of reading RTF into a document.
struct TmtRtfReadResult {
    // False when the input is not RTF at all (see IsRtfText); the document is then empty.
    bool Ok = false;
    // True when the stream was damaged (cut short, unbalanced braces, nesting
    // deeper than the reader follows, pictures too large to keep); the document
    // holds what could be read.
    bool Damaged = false;
    // For the user, else empty: a sentence when !Ok; when Damaged, what is
    // wrong as a clause that follows the content's name ("it ends early, ...").
    QString Error;
    // True when pictures past the pixel budget given to Read were left out
    // (they stand as placeholders).
    bool PicturesOverLimit = false;
};

// Reads RTF (as written by word processors and the Windows rich-edit control)
// into a QTextDocument: text in the document's code pages and Unicode,
// character and paragraph formats, tabs, lists, simple tables, HYPERLINK fields
// and PNG/JPEG pictures. Picture kinds it cannot show (metafiles, device
// bitmaps) become a grey placeholder picture of the same size.
//
// Lengths in the document are pixels at 96 per inch (RTF's twips / 15), font
// sizes are points. Pictures are added to the document as image resources
// named "rtfimage:<sha1 of the bytes>", so a name stays unique across documents.
//
// Hostile input is bounded: group nesting, numeric parameters, table columns,
// tab stops and picture sizes are capped; the work is linear in the input size
// (a list of more than 500 items goes on in a new QTextList that keeps its
// start number, because Qt's bookkeeping of one list grows with its square).
class TmtRtfReader {
public:
    // Replaces the document's content with the RTF. The document's default text
    // option gets the stream's default tab width.
    static TmtRtfReadResult Read(const QByteArray& rtf, QTextDocument* doc);
    // The same, decoding no more than aMaxPicturePixels pixels of pictures in all.
    static TmtRtfReadResult Read(const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels);
    // The same for RTF held in a string (the rich-edit text properties accept
    // RTF): characters above 0x7F written literally are taken as themselves,
    // while \'hh escapes still follow the stream's code pages.
    static TmtRtfReadResult ReadString(const QString& rtf, QTextDocument* doc);

    // Puts the RTF in place of the cursor's selection (at the cursor when
    // nothing is selected) as one edit of the cursor's document, pictures
    // included; the document's own defaults stay. For pasting and for rich
    // text handed to an editor.
    static TmtRtfReadResult Insert(const QByteArray& rtf, QTextCursor& cursor);
    static TmtRtfReadResult InsertString(const QString& rtf, QTextCursor& cursor);

    // The same, with the footnotes and endnotes of the stream kept as note
    // objects when aNotes (else they are left out): each note's mark is one
    // U+FFFC character whose format has the object type kNoteObject, the
    // note's kind in kNoteKindProperty (0 footnote, 1 endnote) and its text
    // in kNoteTextProperty (a QTextDocumentFragment; its pictures are
    // resources of doc).
    // aPoll is called now and then while the stream is read: what it raises
    // ends the reading (a person's Cancel). A picture past the budget ends the
    // reading too (the result says so).
    static TmtRtfReadResult Read(const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels,
        bool aNotes, const std::function<void()>& aPoll = {});
    static constexpr int kNoteObject = QTextFormat::UserObject + 0x531;
    static constexpr int kNoteKindProperty = QTextFormat::UserProperty + 0x5310;
    static constexpr int kNoteTextProperty = QTextFormat::UserProperty + 0x5311;

    // Content kept by the program (the notes of a map): as Read with a
    // budget, but a picture past the budget stands as a placeholder and the
    // reading goes on (PicturesOverLimit then says so); notes are left out.
    static TmtRtfReadResult ReadStored(const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels,
        const std::function<void()>& aPoll = {});

    // Pictures are not decoded, only marked: the text and structure are those
    // Read gives. Used where only the plain text is wanted.
    static TmtRtfReadResult ReadWithoutPictures(const QByteArray& rtf, QTextDocument* doc);

    // Upper limits on hostile input.
    static constexpr int kMaxGroupDepth = 256;
    static constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 16384;
    static constexpr int kMaxTableColumns = 64;
    static constexpr int kMaxTabStops = 64;
};
