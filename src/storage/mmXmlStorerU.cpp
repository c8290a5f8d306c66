// The map storer: saving through a verified temporary file, loading, cloning
// and the zip error report.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "kz/KzFileUtils.h"
#include "kz/KzUtils.h"
#include "model/TMindMap.h"
#include "model/mmAttachmentU.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlReaderU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

const QLatin1String TempExt(".~tempvbrk");
const QLatin1String CloneExt(".~vbrk");

QByteArray PasswordBytes(const QString& aPassword) { return aPassword.toUtf8(); }

// The file a save replaces: the target of a symbolic link, else the name itself.
QString ResolveTarget(const QString& aFileName)
{
    const QFileInfo fi(aFileName);
    if (fi.isSymLink()) {
        const QString target = fi.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return aFileName;
}

void SyncFolderOf(const QString& aFileName)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(aFileName).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Runs the load steps that configure a map for reading, and undoes them after
// a successful read. After a failure the map is not notified: nobody observes
// it and it is about to be freed.
class TLoadingScope {
public:
    explicit TLoadingScope(TMindMap* aMap)
        : FMap(aMap)
    {
        FMap->SetEnableAutoArrangeLayout(false);
        FMap->SetEnableCheckNeedRecalcPageSize(false);
        FMap->SetStatus(dsLoading);
        FMap->BeginUpdate();
    }
    void Done()
    {
        FMap->EndUpdate();
        FMap->SetEnableAutoArrangeLayout(true);
        FMap->SetEnableCheckNeedRecalcPageSize(true);
        FMap->SetStatus(dsUnmodified);
    }

private:
    TMindMap* FMap;
};

} // namespace

QString MmTempFileNameFor(const QString& aFileName)
{
    // The extension replaced, as ChangeFileExt does: the last dot of the name part.
    const qsizetype slash = std::max(aFileName.lastIndexOf(u'/'), aFileName.lastIndexOf(u'\\'));
    const qsizetype dot = aFileName.lastIndexOf(u'.');
    QString name = dot > slash && dot > slash + 1 ? aFileName.left(dot) + TempExt : aFileName + TempExt;
    // A map saved under the temporary name itself gets a temporary file of its own.
    if (name == aFileName)
        name += TempExt;
    return name;
}

// ---- Base ---------------------------------------------------------------------------------

std::unique_ptr<TMindMap> TmmBaseStorer::LoadFromFile(const QString&, const QString&) { return nullptr; }

bool TmmBaseStorer::SaveToFile(TMindMap*, const QString&, int) { return true; }

// ---- Storer -------------------------------------------------------------------------------

TmmXmlStorer::TmmXmlStorer() = default;
TmmXmlStorer::~TmmXmlStorer() = default;

void TmmXmlStorer::RaiseZipError(const TmmZipBase& aZip, const QString& aMainError)
{
    QString msg = aMainError;
    if (!aZip.LastZipMessage().isEmpty()) {
        if (!msg.isEmpty())
            msg += u' ';
        msg += QStringLiteral("(%1)").arg(aZip.LastZipMessage());
    }
    const int full = aZip.FullErrorCode();
    msg += QStringLiteral("Error Code: %1, Full Error Code: %2, DLL Seq No: %3")
               .arg(aZip.ErrorCode())
               .arg(full)
               .arg(full & 0xFF00);
    throw Exception(msg);
}

bool TmmXmlStorer::SaveToFile(TMindMap* aMindMap, const QString& aFileName, int /*aRetryTimes*/)
{
    mtAssert(aMindMap != nullptr, "src/Storage/mmXmlStorerU", __LINE__);
    return SaveThroughTempFile(aMindMap, aFileName);
}

void TmmXmlStorer::WriteMapFile(TMindMap* aMindMap, const QString& aFileName, int aCompressionLevel)
{
    TmmZipWriter zip;
    zip.SetCompressionLevel(aCompressionLevel);
    zip.SetPassword(PasswordBytes(aMindMap->GetPW()));
    try {
        WriteToZip(aMindMap, zip);
        zip.Commit(aFileName);
    } catch (const EmmZipError&) {
        RaiseZipError(zip, QString());
    }
}

bool TmmXmlStorer::SaveThroughTempFile(TMindMap* aMindMap, const QString& aFileName)
{
    const QString target = ResolveTarget(aFileName);
    const QString temp = MmTempFileNameFor(target);
    WriteMapFile(aMindMap, temp);

    // The new file keeps the permission bits of the one it replaces.
    struct stat old { };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        ::chmod(QFile::encodeName(temp).constData(), old.st_mode & 07777);

    // On a failure from here on the temporary file stays: it holds the map.
    try {
        VerifyTempFile(temp, aMindMap->GetPW());
    } catch (const EmmXmlError&) {
        throw Exception(GetLangStr(QStringLiteral("sInvalidXMLChar")));
    }

    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        throw Exception(QStringLiteral("Failed renaming temporary file %1 as %2").arg(temp, target));
    SyncFolderOf(target);
    return true;
}

void TmmXmlStorer::VerifyTempFile(const QString& aTempFileName, const QString& aPassword)
{
    TMindMap map(true, false);
    map.SetStatus(dsLoading);
    map.SetEnableAutoArrangeLayout(false);
    map.SetEnableCheckNeedRecalcPageSize(false);
    const bool alerts = FShowAlerts;
    FShowAlerts = false;
    try {
        ReadMapFile(&map, aTempFileName, aPassword, true);
    } catch (...) {
        FShowAlerts = alerts;
        throw;
    }
    FShowAlerts = alerts;
}

std::unique_ptr<TMindMap> TmmXmlStorer::LoadFromFile(const QString& aFileName, const QString& aPassword)
{
    const bool locked = MmIsFileLocked(aFileName);
    TmmZipReader zip;
    const QString failed
        = QStringLiteral("Failed extracting %1 from %2").arg(QStringLiteral("mindmap.xml"), aFileName);
    try {
        zip.OpenFile(aFileName);
    } catch (const EmmZipError& e) {
        if (e.ZipCode() == ZIP_ER_INCONS)
            MmRaiseCorrupted();
        RaiseZipError(zip, failed);
    }
    if (!aPassword.isEmpty()) {
        zip.SetPassword(PasswordBytes(aPassword));
        if (!zip.TestAll()) {
            UiService().MessageBox(QStringLiteral("Wrong password!"), QString(), MB_OK | MB_ICONERROR);
            return nullptr;
        }
    }
    auto map = std::make_unique<TMindMap>(true, false);
    TLoadingScope scope(map.get());
    ReadZip(map.get(), zip, false);
    map->SetFileName(aFileName);
    map->SetIsOriginalFileReadonly(locked);
    scope.Done();
    return map;
}

void TmmXmlStorer::ReadMapFile(
    TMindMap* aMindMap, const QString& aFileName, const QString& aPassword, bool aSkipLayout)
{
    TmmZipReader zip;
    try {
        zip.OpenFile(aFileName);
    } catch (const EmmZipError& e) {
        if (e.ZipCode() == ZIP_ER_INCONS)
            MmRaiseCorrupted();
        RaiseZipError(zip,
            QStringLiteral("Failed extracting %1 from %2").arg(QStringLiteral("mindmap.xml"), aFileName));
    }
    zip.SetPassword(PasswordBytes(aPassword));
    ReadZip(aMindMap, zip, aSkipLayout);
}

void TmmXmlStorer::ReadMapBytes(TMindMap* aMindMap, const QByteArray& aArchive, const QString& aDisplayName,
    const QString& aPassword, bool aSkipLayout)
{
    TmmZipReader zip;
    try {
        zip.OpenBytes(aArchive, aDisplayName);
    } catch (const EmmZipError& e) {
        if (e.ZipCode() == ZIP_ER_INCONS)
            MmRaiseCorrupted();
        RaiseZipError(zip,
            QStringLiteral("Failed extracting %1 from %2").arg(QStringLiteral("mindmap.xml"), aDisplayName));
    }
    zip.SetPassword(PasswordBytes(aPassword));
    ReadZip(aMindMap, zip, aSkipLayout);
}

bool TmmXmlStorer::CloneMindMap(TMindMap* aSrcMindMap, TMindMap* aTargetMindMap)
{
    mtAssert(aSrcMindMap != nullptr && aTargetMindMap != nullptr, "src/Storage/mmXmlStorerU", __LINE__);
    const QString temp = GetTempFolder(true) + GenGUID() + CloneExt;
    struct TRemove {
        QString Name;
        ~TRemove() { QFile::remove(Name); }
    } remove { temp };
    WriteMapFile(aSrcMindMap, temp, 0);
    // The target receives the file's icon groups, not a second set of its own.
    aTargetMindMap->GetIconGroups()->Clear();
    TLoadingScope scope(aTargetMindMap);
    ReadMapFile(aTargetMindMap, temp, aSrcMindMap->GetPW(), false);
    scope.Done();
    return true;
}

#endif
