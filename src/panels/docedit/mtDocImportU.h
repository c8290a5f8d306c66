#pragma once

// Reading what is put into the topic document editor from outside: a file
// inserted (Insert > File...), dropped or pasted, and HTML, Markdown, RTF or
// the editor's own stored form from the clipboard. The content is read into
// a document of its own on a worker thread, within the editor's limits
// (storage/import), under a progress window that comes up when the reading
// takes longer than a moment and offers Cancel; the window's thread goes on
// painting meanwhile and the person's input waits. Word documents are read
// by the program's Word reader (a .doc first made a .docx by LibreOffice,
// with the network kept out, see export/office/KzMsOfficeUtilsU.h).
//
// Pictures that name files on this computer are read only after the person
// agreed (one question per insertion); without that they become links.
// Whatever is refused or cannot be read is told in a message that names the
// file; nothing is inserted then.

#include "storage/import/mmRichImportU.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ImmDocStyleSheet;
class QTextCursor;
class QTextDocument;

struct TmtDocImportSource {
    // A file, read by its kind (Word by its extension, the rest as
    // TmmRichImport::KindOf tells); empty for content from the clipboard.
    QString FileName;
    // Content from the clipboard: its kind and bytes, or its HTML as text.
    TmmRichKind Kind = TmmRichKind::Text;
    QByteArray Bytes;
    QString Html;

    static TmtDocImportSource File(const QString& aFileName);
    static TmtDocImportSource Clipboard(TmmRichKind aKind, const QByteArray& aBytes);
    static TmtDocImportSource ClipboardHtml(const QString& aHtml);
};

// What was read, and how it goes into the editor.
struct TmtDocImported {
    // Null when the person cancelled or the content was refused (the person
    // has been told).
    std::unique_ptr<QTextDocument> Doc;
    // A whole document (a Word file, a topic document in stored form): it
    // takes the selection's place as paragraphs of its own.
    bool OwnParagraphs = false;
    // Plain text: it goes in with the caret's format.
    bool PlainText = false;
};

// The limits of the document editor.
TmmRichImportLimits MtDocImportLimits();

// Reads aSource (see above) for the GUI thread, which it is called on. The
// document comes back living on that thread with every picture resolved.
// aSheet: the style sheet the stored form refers to.
TmtDocImported MtReadDocImport(
    const TmtDocImportSource& aSource, const ImmDocStyleSheet* aSheet, const TmmRichImportLimits& aLimits);

// Inserts the whole of aPart at aCursor, its pictures carried over under
// names of the cursor's document's own. aOwnParagraphs: as paragraphs of
// their own (the first keeps its own paragraph format); else at the caret,
// in place of the selection.
void MtInsertImportedDocument(QTextCursor& aCursor, QTextDocument& aPart, bool aOwnParagraphs);
