/*
 * Reads Word documents through the program's own .docx reader, with LibreOffice turning other
 * formats into .docx first, and holds small lookups on Word versions, extensions, styles and lock
 * files. Opening goes through ReadOnce, which OpenDocAsInterface runs under the retry helper.
 * Conversion picks its export filter from the target's extension; plain text extraction is such a
 * conversion to a temporary .txt that is then read back. No state is kept between calls, and
 * temporary folders last only as long as the function that made them.
 */
#include "export/office/KzMsWordUtils.h"

#include "common/MyUtilsFiles.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCursor>

namespace {

TmmDocxDocument ReadOnce(const QString& aPath)
{
    // A missing file is reported as EmmDocxFileError, the type that OpenDocAsInterface asks to
    // have retried, so a file that turns up between two attempts can still be opened.
    if (!QFileInfo(aPath).isFile())
        throw EmmDocxFileError(QStringLiteral("File does NOT exist: ") + aPath);
    const QString ext = QFileInfo(aPath).suffix().toLower();
    if (ext == u"docx" || ext == u"docm")
        return TmmDocxReader::ReadFile(aPath);
    // The folder goes away with this object, so the converted copy must be read before the
    // function returns.
    QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brcdoc-XXXXXX"));
    const QString docx = work.filePath(QStringLiteral("converted.docx"));
    TKzMsOfficeUtils::ConvertWithOffice(
        aPath, docx, QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("libreoffice-writer-nogui"));
    TmmDocxDocument doc = TmmDocxReader::ReadFile(docx, QFileInfo(aPath).fileName());
    return doc;
}

} // namespace

void TKzMsWordUtils::OpenDocAsInterface(
    const QString& aPath, std::unique_ptr<TmmDocxDocument>& aDoc, int aPauseMs, int aAttempts)
{
    // Emptied first, so that after a failure the caller holds no document rather than the one from
    // an earlier call; the pointer is set only once ReadOnce has succeeded.
    aDoc.reset();
    TKzRetryExec::RetryExec([&] { aDoc = std::make_unique<TmmDocxDocument>(ReadOnce(aPath)); },
        [](std::exception& aError, int, bool&, bool& aRetry) {
            // A file that could not be read at the moment (busy, being
            // written) is worth another attempt; a damaged document is not.
            aRetry = dynamic_cast<EmmDocxFileError*>(&aError) != nullptr;
        },
        std::max(1, aAttempts), std::max(0, aPauseMs), QStringLiteral("; "));
}

int TKzMsWordUtils::GetOutmostOutlineLevel(const TmmDocxDocument& aDoc)
{
    int level = 10;
    for (const TmmDocxBlock& b : aDoc.Blocks)
        level = std::min(level, b.OutlineLevel);
    return level;
}

void TKzMsWordUtils::SkipBlankParagraphs(const TmmDocxDocument& aDoc, int& aIndex)
{
    // An index below 1 is left as it is. With three blocks of which the first two are blank, 1
    // becomes 3; if all three are blank it ends at 4, one past the last.
    while (aIndex >= 1 && aIndex <= aDoc.Blocks.size() && aDoc.Blocks[aIndex - 1].IsBlank())
        ++aIndex;
}

void TKzMsWordUtils::MoveToDocEnd(QTextCursor& aRange) { aRange.movePosition(QTextCursor::End); }

// ---- versions, names and files

int TKzMsWordUtils::ParseWordVerNumber(const QString& aText)
{
    bool ok = false;
    // The fixed locale makes the point the decimal sign whatever the user's settings are. The
    // fraction is cut off below, so "16.0" gives 16.
    const double v = QLocale(QLocale::English, QLocale::UnitedStates).toDouble(aText.trimmed(), &ok);
    return ok ? int(v) : -1;
}

QString TKzMsWordUtils::VersionNumToVersionName(int aVer)
{
    switch (aVer) {
    case 9:
        return QStringLiteral("Word 2000");
    case 10:
        return QStringLiteral("Word 2002");
    case 11:
        return QStringLiteral("Word 2003");
    case 12:
        return QStringLiteral("Word 2007");
    case 14:
        return QStringLiteral("Word 2010");
    case 15:
        return QStringLiteral("Word 2013");
    case 16:
        return QStringLiteral("Word 2016");
    default:
        return QStringLiteral("Word 2019 or Above (%1)").arg(aVer);
    }
}

QString TKzMsWordUtils::GetWordDocDefaultExt(int aVer, bool aWithDot)
{
    return (aWithDot ? QStringLiteral(".") : QString()) + (aVer >= 12 ? u"docx" : u"doc");
}

QString TKzMsWordUtils::GetWordTemplateFileDefaultExt(int aVer, bool aWithDot)
{
    return (aWithDot ? QStringLiteral(".") : QString()) + (aVer >= 12 ? u"dotx" : u"dot");
}

int TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(const QString& aExt)
{
    // The dot is part of the comparison: "docx" without it gives -1.
    const QString ext = aExt.toLower();
    if (ext == u".docx")
        return 12;
    if (ext == u".doc")
        return 0;
    if (ext == u".rtf")
        return 6;
    if (ext == u".txt")
        return 7;
    return -1;
}

QString TKzMsWordUtils::GetHeadingStyleNameByLevel(int aLevel)
{
    return aLevel <= 9 ? QStringLiteral("Heading %1").arg(aLevel) : QStringLiteral("Normal");
}

int TKzMsWordUtils::GetHeadingStyleByLevel(int aLevel)
{
    // Level 1 gives -1 - 1 = -2 and level 9 gives -10; -1 is Word's number for the Normal style.
    return aLevel >= 1 && aLevel <= 9 ? -1 - aLevel : -1;
}

QString TKzMsWordUtils::GetOutlineLevelName(int aLevel)
{
    if (aLevel == 10)
        return KzLangStr(QStringLiteral("lngOutlineBodyText"), QStringLiteral("Body Text"));
    return KzLangStr(QStringLiteral("lngHeading"), QStringLiteral("Heading")) + u' '
        + QString::number(aLevel);
}

QStringList TKzMsWordUtils::GetPossibleOwnerFilePaths(const QString& aDocPath)
{
    const QFileInfo fi(aDocPath);
    const QString name = fi.fileName();
    const QDir dir = fi.absoluteDir();
    // For "report.docx" these are "~$port.docx", "~$eport.docx" and "~$report.docx"; HasOwnerFile
    // tries them in this order.
    return { dir.filePath(QStringLiteral("~$") + name.mid(2)),
        dir.filePath(QStringLiteral("~$") + name.mid(1)), dir.filePath(QStringLiteral("~$") + name) };
}

bool TKzMsWordUtils::HasOwnerFile(const QString& aDocPath, QString& aOwnerFile)
{
    for (const QString& candidate : GetPossibleOwnerFilePaths(aDocPath))
        if (QFileInfo(candidate).isFile()) {
            aOwnerFile = candidate;
            return true;
        }
    aOwnerFile.clear();
    return false;
}

namespace {

// LibreOffice's converter filter for a target extension; empty when none.
QString WordConvertFilter(const QString& aTarget)
{
    // In each result the part before the colon is the extension LibreOffice writes, the part after
    // it the name of its export filter.
    const QString ext = QFileInfo(aTarget).suffix().toLower();
    if (ext == u"docx")
        return QStringLiteral("docx:MS Word 2007 XML");
    if (ext == u"doc")
        return QStringLiteral("doc:MS Word 97");
    if (ext == u"rtf")
        return QStringLiteral("rtf:Rich Text Format");
    if (ext == u"odt")
        return QStringLiteral("odt:writer8");
    if (ext == u"txt")
        return QStringLiteral("txt:Text (encoded):UTF8");
    if (ext == u"pdf")
        return QStringLiteral("pdf:writer_pdf_Export");
    if (ext == u"html" || ext == u"htm")
        return QStringLiteral("html:HTML (StarWriter)");
    return QString();
}

} // namespace

bool TKzMsWordUtils::ConvertFile(const QString& aSource, const QString& aTarget)
{
    if (!QFileInfo(aSource).isFile())
        throw EKzOfficeError(QStringLiteral("File does NOT exist: ") + aSource, 0);
    // Settled before LibreOffice is started, so an unsupported target costs no conversion.
    const QString filter = WordConvertFilter(aTarget);
    if (filter.isEmpty())
        throw EKzOfficeError(QStringLiteral("No document format for the file extension \"%1\"")
                                 .arg(QFileInfo(aTarget).suffix()),
            0);
    try {
        TKzMsOfficeUtils::ConvertWithOffice(
            aSource, aTarget, filter, QStringLiteral("libreoffice-writer-nogui"));
    } catch (const EKzOfficeError& e) {
        throw EKzOfficeError(
            e.Message() + QStringLiteral("; File extension in context:") + QFileInfo(aSource).suffix(),
            e.ErrorCode(), e.Source());
    }
    return QFileInfo(aTarget).isFile();
}

QString TKzMsWordUtils::ExtractPlainTextFromWordFile(const QString& aFile)
{
    // Checked here although ConvertFile checks too: its error would pass through the catch below
    // and get the extension added to the message.
    if (!QFileInfo(aFile).isFile())
        throw EKzOfficeError(QStringLiteral("File does NOT exist: ") + aFile, 0);
    QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brctxt-XXXXXX"));
    const QString text = work.filePath(QStringLiteral("text.txt"));
    try {
        // The .txt target selects the UTF-8 text filter, which the decoding below relies on. The
        // result is not needed: without an output file the open below fails.
        ConvertFile(aFile, text);
    } catch (const EKzOfficeError& e) {
        throw EKzOfficeError(e.Message() + QStringLiteral(": File Extension:") + QFileInfo(aFile).suffix(),
            e.ErrorCode(), e.Source());
    }
    QFile f(text);
    if (!f.open(QIODevice::ReadOnly))
        throw EKzOfficeError(QStringLiteral("The text of %1 could not be read: File Extension:%2")
                                 .arg(aFile, QFileInfo(aFile).suffix()),
            0);
    QString result = QString::fromUtf8(f.readAll());
    // A byte order mark is no part of the text and would stay as an invisible first character.
    if (result.startsWith(QChar(0xFEFF)))
        result.remove(0, 1);
    return result;
}
