#pragma once

// Content put into a rich-text editor from outside: a file inserted or
// dropped (text, HTML, Markdown, RTF, a topic document in stored form) or
// HTML and RTF from the clipboard. It is read into a document of its own
// first, on any thread (a worker under a progress window, see
// kz/KzProgressU.h), within the limits of the editor it goes into, and then
// handed to the editor whole.
//
// Nothing is read from a place the person did not name. The document the
// content is read into, and the document of an editor that shows such
// content (MmSealEditorDocument), loads no picture or style sheet by a name
// the content gives. Pictures that travel inside the content (data: addresses) are
// decoded; pictures in files on this computer are read only when the caller
// says so (having asked the person), from regular files only, never from a
// device or a pipe; every other picture (a web address, a file not read)
// becomes a link to its address, named after its file. Nothing is fetched.
//
// Content beyond a limit is refused whole, with a sentence that names the
// file (or the clipboard) and the limit: EmmRichImportError.

#include "platform/mtExceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>
#include <QVariant>
#include <memory>

class ImmDocStyleSheet;

// What one insertion may bring into an editor.
struct TmmRichImportLimits {
    // A file of any kind (RTF, the stored form) and a Word document.
    qint64 MaxFileBytes = 64LL * 1024 * 1024;
    // Text, HTML and Markdown, whose reading costs much more per byte.
    qint64 MaxMarkupBytes = 8LL * 1024 * 1024;
    // Paragraphs, table cells' and notes' paragraphs included.
    int MaxParagraphs = 20000;
    qint64 MaxCharacters = 2000000;
    // One paragraph: its characters and the pieces of one format it is made
    // of (runs). Qt lays out a paragraph whole, on the window's thread, when
    // it goes in and on every change in it; its cost grows faster than the
    // characters where no blank lets a line break, and with the runs. These
    // keep one paragraph within about 100 ms.
    qint64 MaxParagraphCharacters = 40000;
    int MaxParagraphRuns = 2000;
    // Pixels of all pictures together (each held at four bytes).
    qint64 MaxPicturePixels = 32LL * 1000 * 1000;
    // What the editor shows besides text: footnotes and endnotes (else RTF's
    // are left out).
    bool KeepNotes = true;
};

// Content refused: a sentence for the person.
class EmmRichImportError : public Exception {
public:
    using Exception::Exception;
};

enum class TmmRichKind { Text, Html, Markdown, Rtf, DocXml };

// A document that never loads a resource it does not hold: a lookup of a
// missing picture or style sheet gives nothing (Qt's own document would read
// a file or decode an address by the name the content gives).
class TmmSealedTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int aType, const QUrl& aName) override;
};

// Gives the editor aEdit (a QTextEdit, its constructor's first step) a
// TmmSealedTextDocument of its own in place of the one it made, with that
// one's default font and paint device. Returns the new document.
template <class TEditor> QTextDocument* MmSealEditorDocument(TEditor* aEdit)
{
    auto* doc = new TmmSealedTextDocument(aEdit);
    doc->setDefaultFont(aEdit->document()->defaultFont());
    aEdit->setDocument(doc);
    doc->documentLayout()->setPaintDevice(aEdit->viewport());
    return doc;
}

class TmmRichImport {
public:
    TmmRichImport() = delete;

    // The kind of a file by its extension ("rtf"; "htm", "html"; "md",
    // "markdown"), a topic document in stored form by its content, else text.
    static TmmRichKind KindOf(const QString& aFileName, const QByteArray& aBytes);

    // The bytes of a regular file (a device, pipe or folder is refused
    // unopened) of at most aMaxBytes. Raises EmmRichImportError.
    static QByteArray ReadFile(const QString& aFileName, qint64 aMaxBytes);

    // Reads aBytes of kind aKind into a new document (a TmmSealedTextDocument
    // owned by the caller, living on the calling thread). aName: the file's
    // name for messages, empty for the clipboard; aSheet: the style sheet a
    // stored-form document refers to. Pictures are not resolved yet (see
    // ResolvePictures). Raises EmmRichImportError.
    static std::unique_ptr<QTextDocument> Read(const QByteArray& aBytes, TmmRichKind aKind,
        const QString& aName, const TmmRichImportLimits& aLimits, const ImmDocStyleSheet* aSheet = nullptr);
    // HTML already decoded (the clipboard's).
    static std::unique_ptr<QTextDocument> ReadHtml(
        const QString& aHtml, const QString& aName, const TmmRichImportLimits& aLimits);
    // Plain text already decoded (the clipboard's), taken as it is: no
    // round trip through bytes that would change a character.
    static std::unique_ptr<QTextDocument> ReadText(
        const QString& aText, const QString& aName, const TmmRichImportLimits& aLimits);

    // Raises EmmRichImportError, naming aName (empty: the clipboard), when
    // aText (a file's content decoded as text, HTML or Markdown) is no text:
    // it holds a NUL character, or more than one character in ten that text
    // does not hold (control characters other than tabs and line ends,
    // bytes that were no character of its encoding), as a picture or a
    // program does.
    static void CheckIsText(QStringView aText, const QString& aName);

    // The characters of a text, HTML or Markdown file aName (empty: the
    // clipboard's bytes), exactly (see mmTextDecodeU.h), checked with
    // CheckIsText. Raises EmmRichImportError naming aName when they cannot
    // be; when its encoding was a guess, the person is told which (a
    // notification naming aName).
    static QString DecodeFile(const QByteArray& aBytes, TmmRichKind aKind, const QString& aName);

    // Markup (HTML, Markdown) in three steps, for a caller that runs Qt's
    // reader where it can leave it behind: the text (DecodeFile); the checks
    // before reading (raise EmmRichImportError); the reading, which is Qt's
    // alone and touches nothing of the program's (the result is then checked
    // with CheckLimits).
    static void CheckMarkup(
        const QString& aText, TmmRichKind aKind, const QString& aName, const TmmRichImportLimits& aLimits);
    static std::unique_ptr<QTextDocument> ParseMarkup(const QString& aText, TmmRichKind aKind);

    // Every picture character of aDoc (table cells included), in document order.
    struct TPicturePlace {
        int Position;
        QTextImageFormat Format;
    };
    static QList<TPicturePlace> PicturePlaces(const QTextDocument& aDoc);

    // The regular files on this computer that aDoc's unresolved pictures
    // name, each once, in document order; a relative name counts from aBaseFolder (the
    // folder of the file the content came from; empty: relative names name none).
    static QStringList LocalPictures(const QTextDocument& aDoc, const QString& aBaseFolder);

    // Gives every picture of aDoc that it holds no pixels for its pixels, or
    // makes it a link: data: pictures are decoded, local files read when
    // aReadLocal, everything else becomes a link named after its file. Then
    // checks aDoc against aLimits (CheckLimits). Raises EmmRichImportError.
    static void ResolvePictures(QTextDocument& aDoc, const QString& aBaseFolder, bool aReadLocal,
        const QString& aName, const TmmRichImportLimits& aLimits);

    // Raises EmmRichImportError when aDoc holds more paragraphs, characters
    // (in all or in one paragraph), runs in one paragraph or picture pixels
    // than aLimits allow.
    static void CheckLimits(
        const QTextDocument& aDoc, const QString& aName, const TmmRichImportLimits& aLimits);

    // Why the HTML page aHtml, a file's, was cut short (for a sentence:
    // it ends inside a tag or a comment, or before the end of the page it
    // opens); empty when it was not.
    static QString HtmlCutShort(QStringView aHtml);
    // Tells the person that not all of content aName (empty: the
    // clipboard's) could be read, for aWhat (a notification).
    static void TellDamaged(const QString& aName, const QString& aWhat);

    // The sentence refusing content aName (empty: the clipboard) for aReason.
    static QString RefusalText(const QString& aName, const QString& aReason);
};
