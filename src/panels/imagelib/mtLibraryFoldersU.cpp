#include "panels/imagelib/mtLibraryFoldersU.h"

#include "controller/mtControllerU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// aFolder in the per-user data folder, made by aMake; filled from the
// installed library of the same name when it was not there before.
QString Seeded(const QString& aName, QString (*aMake)())
{
    const QString wanted = TmtApp::GetCommonAppDataFolder() + aName;
    const bool existed = QFileInfo::exists(wanted);
    const QString folder = aMake();
    if (!existed)
        TmtLibraryFolders::CopyLibrary(TmtApp::GetProgramDataFolder() + aName, folder);
    return folder;
}

} // namespace

QString TmtLibraryFolders::ImagesFolder()
{
    return Seeded(QStringLiteral("Images"), &TmtApp::GetImagesFolder);
}

QString TmtLibraryFolders::LegacyIconsFolder()
{
    return Seeded(QStringLiteral("Icons"), &TmtApp::GetLegacyIconsFolder);
}

bool TmtLibraryFolders::CopyLibrary(const QString& aSource, const QString& aTarget)
{
    const QDir source(aSource);
    if (!source.exists())
        return true;
    if (!QDir().mkpath(aTarget))
        return false;
    bool ok = true;
    const QFileInfoList entries
        = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink())
            continue;
        const QString target = aTarget + QLatin1Char('/') + e.fileName();
        if (e.isDir())
            ok = CopyLibrary(e.filePath(), target) && ok;
        else if (!QFileInfo::exists(target))
            ok = QFile::copy(e.filePath(), target) && ok;
    }
    return ok;
}
