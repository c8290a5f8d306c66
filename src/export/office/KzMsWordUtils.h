#pragma once

// The Word document routines the program uses, over its own reader of Word
// documents (storage/docx): opening a document, its outermost outline level,
// skipping blank paragraphs and moving a range to the end of a document.
// Paragraph indexes count from 1, as Word's do.

#include "storage/docx/mmDocxReaderU.h"

#include <QString>
#include <QStringList>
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

    // ---- versions, names and files (no word processor needed) ----

    // Word's version text ("16.0") as a whole number, read with the English
    // (United States) number format; -1 when the text is not a number.
    static int ParseWordVerNumber(const QString& aText);
    static bool IsWord2000(int aVer) { return aVer == 9; }
    static bool IsWord2002(int aVer) { return aVer == 10; }
    static bool IsWord2003(int aVer) { return aVer == 11; }
    static bool IsWord2007(int aVer) { return aVer == 12; }
    static bool IsWord2000OrAbove(int aVer) { return aVer >= 9; }
    static bool IsWord2002XPOrAbove(int aVer) { return aVer >= 10; }
    static bool IsWord2003OrAbove(int aVer) { return aVer >= 11; }
    static bool IsWord2007OrAbove(int aVer) { return aVer >= 12; }
    static bool IsGreaterThanWord2010(int aVer) { return aVer > 14; }
    static bool IsGreaterThanWord2013(int aVer) { return aVer > 15; }
    // "Word 2000" (9) ... "Word 2016" (16); any other number "Word 2019 or Above (<n>)".
    static QString VersionNumToVersionName(int aVer);
    // Versions above 10 and up to 14 have the "show all windows in the task bar" option.
    static bool IsWordVersionSupport_ShowAllWinInTaskBar_Option(int aVer) { return aVer > 10 && aVer <= 14; }

    // "docx" from version 12 on, "doc" before (with a leading dot when asked).
    static QString GetWordDocDefaultExt(int aVer, bool aWithDot);
    static QString GetWordTemplateFileDefaultExt(int aVer, bool aWithDot);
    // Word's save format of a file extension: ".docx" 12, ".doc" 0, ".rtf" 6,
    // ".txt" 7 (any case); -1 for any other.
    static int GetWordAPISaveAsFormat_ByFileExt(const QString& aExt);

    // "Heading <n>" for levels up to 9, "Normal" above.
    static QString GetHeadingStyleNameByLevel(int aLevel);
    // Word's built-in style numbers: -2 to -10 for heading levels 1 to 9, -1 otherwise.
    static int GetHeadingStyleByLevel(int aLevel);
    // "Body Text" for level 10, else "Heading <n>" (texts of the language file).
    static QString GetOutlineLevelName(int aLevel);

    // The lock ("owner") files a word processor may leave beside aDocPath:
    // "~$" and the name without its first two characters, without its first
    // character, and the whole name, in that folder.
    static QStringList GetPossibleOwnerFilePaths(const QString& aDocPath);
    // True, with the first of them that exists in aOwnerFile.
    static bool HasOwnerFile(const QString& aDocPath, QString& aOwnerFile);

    // Converts aSource into aTarget with LibreOffice (headless, its own
    // profile; macros do not run), in the format that aTarget's extension
    // names (.docx, .doc, .rtf, .odt, .txt, .pdf, .html). Raises
    // EKzOfficeError with "File does NOT exist: " and the name for a missing
    // source, for an extension without a format, and when the conversion fails
    // (the message then ends with "; File extension in context:" and the
    // source's extension). True when the target exists afterwards.
    static bool ConvertFile(const QString& aSource, const QString& aTarget);
    // The document's text (UTF-8 through LibreOffice's text export). Raises
    // EKzOfficeError with "File does NOT exist: " for a missing file and with
    // ": File Extension:" and the file's extension when it cannot be read.
    static QString ExtractPlainTextFromWordFile(const QString& aFile);
};
