#pragma once

// What the document editor puts on the clipboard for a copy or a cut: the
// selection in the editor's stored form (its own paste, which keeps notes,
// fields and bookmarks), HTML, Markdown, OpenDocument text and plain text.
//
// TmtDocClipData makes these forms on a worker from a copy of the document
// it takes over (with the range of it that was selected), plain text first,
// and hands each out once it is made. A request never waits for the worker:
// another program asks through the X server, on the window's thread, and is
// answered at once from what is made (a form not made yet: HTML of the plain
// text, or nothing). The program's own paste takes its stored form with
// DocXmlForPaste, which waits for it with the window answering and holds the
// forms on its own meanwhile: Qt frees the clipboard's data object whenever
// another program takes the clipboard. The copy of a long document is taken
// in slices beforehand (TmtDocSnapshot, see DocEditorFormU_Clipboard).
//
// TmtDocSelectionData is what Qt puts into the X primary selection when
// text is selected, and what a drag carries: nothing is made until a
// program asks for a form, and then from the editor's selection as it is
// at that moment (an empty form once the editor or its document is gone).
//
// GUI thread only, but for what the worker does with its own copy.

#include <QMimeData>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QTextCursor;
class QTextDocument;
class QTextEdit;
class ImmDocStyleSheet;
class TmmSealedTextDocument;
class TmtDocStyleSheet;

class TmtDocClipData : public QMimeData {
    Q_OBJECT
public:
    // The stored form's MIME type (the editor's own paste).
    static QString DocXmlMimeType();

    // Takes over aCopy (a document of the window's thread, with its own
    // pictures, read only by the worker from now on) and makes the forms of
    // its positions aFrom..aTo (-1, -1: all of it) with aSheet (copied now;
    // null: none).
    TmtDocClipData(
        std::unique_ptr<TmmSealedTextDocument> aCopy, int aFrom, int aTo, const TmtDocStyleSheet* aSheet);
    ~TmtDocClipData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& aMimeType) const override;
    // True once every form is made.
    bool IsReady() const;
    // True once the plain text is made (a program asks for it at once to
    // tell whether anything can be pasted).
    bool HasPlainText() const;
    // The stored form of aSource when it is the program's own copy, made
    // first if need be, the window answering and the person's input held
    // back meanwhile (empty: it could not be made); nullopt for anything
    // else. aSource is not touched once the wait begins (it may be freed
    // meanwhile): the forms are held on their own until the form is made.
    static std::optional<QByteArray> DocXmlForPaste(const QMimeData* aSource);
    // Returns once every form of aSource is made when it is the program's
    // own copy (at once otherwise), the window answering and the person's
    // input held back; false when aGuard died meanwhile. aSource may be
    // freed meanwhile: read the clipboard again afterwards.
    static bool WaitForForms(const QMimeData* aSource, const QObject* aGuard);
    // Called on the worker before it makes the forms (tests hold it).
    static std::function<void()>& OnMaking();
    // Called on the worker once the plain text is made, before the other
    // forms (tests hold it).
    static std::function<void()>& OnPlainTextMade();
    // aSelection (a range, or cells of a table) into aPart, a document of
    // the calling thread, with its pictures.
    static void CopySelection(const QTextCursor& aSelection, QTextDocument& aPart);

protected:
    QVariant retrieveData(const QString& aMimeType, QMetaType aType) const override;

private:
    struct TForms;
    std::shared_ptr<TForms> FForms;
};

// The formats on the clipboard now, asked once (the clipboard's data object
// is Qt's and may be freed by the next question to the X server).
QStringList MtClipboardFormats();
// True when the document editor pastes something of data with aFormats.
bool MtDocCanPaste(const QStringList& aFormats);
// True when aData holds a picture: decoded (this program's own) or as the
// bytes of a picture format (another program's).
bool MtClipboardHasPicture(const QMimeData& aData);
// Tells the person that the program holding the clipboard did not hand over
// its content, so that nothing was pasted.
void MtDocClipboardDidNotAnswer();
// A paste into aEdit (the keys, a menu's Paste): the clipboard is read once,
// another program's within the bound and as a copy (KzClipboardForPaste:
// text, pictures, rich text, files), and what it holds goes to aInsert (the
// editor's insertFromMimeData). Nothing is read into a read-only editor.
// False when nothing went to aInsert; when the program holding the
// clipboard did not answer, the person has been told.
bool MtDocPasteClipboard(QTextEdit* aEdit, const std::function<void(const QMimeData*)>& aInsert);

class TmtDocSelectionData : public QMimeData {
    Q_OBJECT
public:
    // aSheet: the editor's style sheet (not owned, lives as long as the editor).
    TmtDocSelectionData(QTextEdit* aEdit, const ImmDocStyleSheet* aSheet);

    QStringList formats() const override;
    bool hasFormat(const QString& aMimeType) const override;

protected:
    QVariant retrieveData(const QString& aMimeType, QMetaType aType) const override;

private:
    QPointer<QTextEdit> FEdit;
    const ImmDocStyleSheet* FSheet;
};
