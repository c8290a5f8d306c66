#pragma once

// The Word document routines the program uses, over its own reader of Word
// documents (storage/docx): opening a document, its outermost outline level,
// skipping blank paragraphs and moving a range to the end of a document.
// Paragraph indexes count from 1, as Word's do.

#include "storage/docx/mmDocxReaderU.h"

#include <QString>
#include <memory>

class QTextCursor;

class TKzMsWordUtils {
public:
    TKzMsWordUtils() = delete;

    // Opens the document aPath into aDoc (read only; nothing in it runs): a
    // .docx is read by the program itself; any other file (.doc, .rtf, .odt)
    // is first turned into a .docx by LibreOffice in a temporary folder that
    // is removed afterwards (without LibreOffice: the error naming its
    // package). A file that cannot be read is tried up to aAttempts times,
    // aPauseMs apart; the collected messages are raised after the last
    // attempt. A damaged document is not tried again. Raises EmmDocxError or
    // EKzOfficeError.
    static void OpenDocAsInterface(
        const QString& aPath, std::unique_ptr<TmmDocxDocument>& aDoc, int aPauseMs, int aAttempts);

    // The smallest outline level of all paragraphs, starting from 10 (10 when
    // the document has no heading).
    static int GetOutmostOutlineLevel(const TmmDocxDocument& aDoc);

    // Advances aIndex (from 1) past every paragraph whose text, trimmed of
    // blanks and control characters, is empty and that holds no picture;
    // stops at the first other paragraph or when aIndex passes the count.
    static void SkipBlankParagraphs(const TmmDocxDocument& aDoc, int& aIndex);

    // Collapses aRange to the end of its document.
    static void MoveToDocEnd(QTextCursor& aRange);
};
