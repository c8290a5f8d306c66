/*
 * Adds text or a whole file to a zip being written, turning the writer's zip exceptions into an
 * error code and a false result.
 */
#include "storage/mmZipHelpersU.h"

#include "kz/KzFileUtils.h"

#include <cstring>

bool ZipHasEntry(const TmmZipReader& aZip, QStringView aName) { return aZip.HasEntry(aName); }

bool ZipHasEntry(const TmmZipWriter& aZip, QStringView aName) { return aZip.HasEntry(aName); }

namespace {
// Catches only EmmZipError; any other exception passes through to the caller.
bool Queue(TmmZipWriter& aZip, int& aErrorCode, const QString& aEntryName, uint32_t aFileAttr,
    TDateTime aFileDate, const QByteArray& aData)
{
    try {
        aZip.AddEntry(aEntryName, aData, aFileAttr, aFileDate);
        aErrorCode = 0;
    } catch (const EmmZipError& e) {
        aErrorCode = e.ZipCode();
    }
    return aErrorCode == 0;
}
}

bool AddStringToZip(TmmZipWriter& aZip, int& aErrorCode, const QString& aEntryName, uint32_t aFileAttr,
    TDateTime aFileDate, const QString& aText)
{
    return Queue(aZip, aErrorCode, aEntryName, aFileAttr, aFileDate, aText.toUtf8());
}

bool AddFileToZip(TmmZipWriter& aZip, int& aErrorCode, const QString& aEntryName, uint32_t aFileAttr,
    TDateTime aFileDate, const QString& aSourceFile)
{
    // A source that can't be read throws and leaves aErrorCode untouched, while a zip failure
    // returns false with the code set.
    bool notRegular = false;
    int err = 0;
    const QByteArray data = MmReadRegularFile(aSourceFile, err, notRegular);
    // Both values go into one arg call, so a "%2" inside the file name is not replaced by the
    // reason.
    if (notRegular || err != 0)
        throw EFCreateError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(aSourceFile,
                                    notRegular ? QStringLiteral("Not a regular file")
                                               : QString::fromLocal8Bit(std::strerror(err))));
    return Queue(aZip, aErrorCode, aEntryName, aFileAttr, aFileDate, data);
}
