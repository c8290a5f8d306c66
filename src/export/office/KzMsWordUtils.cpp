#include "export/office/KzMsWordUtils.h"

#include "common/MyUtilsFiles.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/KzUtils.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>

namespace {

TmmDocxDocument ReadOnce(const QString& aPath)
{
    if (!QFileInfo(aPath).isFile())
        throw EmmDocxFileError(QStringLiteral("File does NOT exist: ") + aPath);
    const QString ext = QFileInfo(aPath).suffix().toLower();
    if (ext == u"docx" || ext == u"docm")
        return TmmDocxReader::ReadFile(aPath);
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
    while (aIndex >= 1 && aIndex <= aDoc.Blocks.size() && aDoc.Blocks[aIndex - 1].IsBlank())
        ++aIndex;
}

void TKzMsWordUtils::MoveToDocEnd(QTextCursor& aRange) { aRange.movePosition(QTextCursor::End); }
