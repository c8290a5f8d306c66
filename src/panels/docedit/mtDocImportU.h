#pragma once

// Putting content from outside into a rich-text editor (the topic document
// editor, the notes editor): a file inserted (Insert > File...), dropped or
// pasted, and HTML, Markdown, RTF, text or the document editor's own stored
// form from the clipboard, whichever way it is pasted.
//
// The content is read into a document of its own on a worker, within the
// editor's limits (storage/import); Qt's own HTML and Markdown readers,
// which cannot be stopped, run on a thread of a pool that a Cancel leaves
// behind (the reading ends on its own and what it read is dropped; the
// application waits for it when it ends).
// What was read then goes into the editor on the window's thread in slices
// of whole paragraphs, the window painting and answering between two, as
// one step of the undo. A progress window comes up when the work takes
// longer than a moment and offers Cancel, which is answered at once and
// leaves the editor as it was. The person's input waits meanwhile. Word
// documents are read by the program's Word reader (a .doc first made a
// .docx by LibreOffice, with the network kept out, see
// export/office/KzMsOfficeUtilsU.h).
//
// Pictures that name files on this computer are read only after the person
// agreed (one question per insertion); without that they become links.
// Whatever is refused or cannot be read is told in a message that names the
// file (or the clipboard); nothing is inserted then: a failure while the
// content goes in takes back what went in, as a Cancel does.
//
// What one paragraph costs Qt to lay out is paid at once on the window's
// thread: a single paragraph cannot be laid out in parts. So a paragraph
// takes at most the limits' MaxParagraphCharacters from the person: a
// paragraph of the content longer than that is refused; where the content's
// first and last paragraphs join the paragraph they go into, what would go
// beyond is left out, with a notice (MtDocTellParagraphLimit). The keys and
// an input method are held to the same, a Delete or a Backspace that would
// join two paragraphs beyond it too (MtDocTypedKeyFits, MtDocInputMethod).

#include "storage/import/mmRichImportU.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class ImmDocStyleSheet;
class QInputMethodEvent;
class QKeyEvent;
class QTextDocument;
class QTextEdit;
class TKzProgress;

struct TmtDocImportSource {
    // A file, read by its kind (Word by its extension, the rest as
    // TmmRichImport::KindOf tells); empty for content from the clipboard.
    QString FileName;
    // Content from the clipboard: its kind and bytes, or its HTML or text as text.
    TmmRichKind Kind = TmmRichKind::Text;
    QByteArray Bytes;
    QString Text;

    static TmtDocImportSource File(const QString& aFileName);
    static TmtDocImportSource Clipboard(TmmRichKind aKind, const QByteArray& aBytes);
    static TmtDocImportSource ClipboardHtml(const QString& aHtml);
    static TmtDocImportSource ClipboardText(const QString& aText);
};

// Where the content goes and what it may bring.
struct TmtDocImportTarget {
    // The content takes the place of this editor's selection.
    QTextEdit* Edit = nullptr;
    // The style sheet the stored form refers to (its styles are copied
    // before the reading starts: the worker never reads the sheet itself).
    const ImmDocStyleSheet* Sheet = nullptr;
    TmmRichImportLimits Limits;
    // Runs on the worker on what was read, before it goes in.
    std::function<void(QTextDocument&)> Prepare;
};

// The pace of an insertion. The program keeps the defaults; tests make the
// slices small (so that a short text takes several) or hold the work.
struct TmtDocImportTuning {
    // The pieces the content goes in by: about this many characters (a
    // paragraph, a table or a list is never cut). A slice takes pieces
    // until it has run SliceMs (at least one piece; 0: one piece each).
    int SliceCharacters = 2000;
    int SliceMs = 20;
    // The progress window comes up when the work takes longer than this.
    int ShowProgressAfterMs = 400;
    // Called on the worker before the content is read, and once it is read,
    // before it goes in.
    std::function<void(TKzProgress&)> BeforeReading;
    std::function<void(TKzProgress&)> AfterReading;
    // Called on the window's thread after each slice that went in.
    std::function<void(TKzProgress&)> AfterSlice;
    // The limits of the document editor.
    TmmRichImportLimits Limits;
};
TmtDocImportTuning& MtDocImportTuning();

// The limits of the document editor.
TmmRichImportLimits MtDocImportLimits();

// The pieces aDoc goes into an editor by: ranges [first, second) of about
// aChars characters that end before a paragraph of the top level, never
// inside a table or a list (a list cut in two would go in as two lists,
// numbered each from the start).
QList<QPair<int, int>> MtDocPieces(const QTextDocument& aDoc, int aChars);

// Reads aSource and puts it in place of aTarget.Edit's selection (see
// above). True when the content went in; false when it was refused or could
// not be read (the person has been told), or was cancelled.
bool MtImportIntoEditor(const TmtDocImportSource& aSource, const TmtDocImportTarget& aTarget);

// Says in a notice that a paragraph takes at most the editors' limit and
// what would have gone beyond was not taken.
void MtDocTellParagraphLimit();

// Whether aKey may type into aEdit: false when the text it types would make
// the caret's paragraph longer than the editors take (a paragraph longer
// already may stay as long), or when it is a Delete or a Backspace that
// would join two paragraphs into one that long. The first refusal after a key that was taken
// says so (aTold keeps that, one for each editor).
bool MtDocTypedKeyFits(const QTextEdit* aEdit, const QKeyEvent* aKey, bool& aTold);

// Of what an input method commits into aEdit, what keeps the paragraph
// within the limit goes to aPass (the editor's own handling), told as above.
void MtDocInputMethod(const QTextEdit* aEdit, QInputMethodEvent* aEvent, bool& aTold,
    const std::function<void(QInputMethodEvent*)>& aPass);
