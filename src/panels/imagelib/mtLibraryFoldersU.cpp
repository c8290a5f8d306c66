#include "panels/imagelib/mtLibraryFoldersU.h"

#include "common/mtAppPathsU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The library folder made by aMake, filled from the installed library of the
// same name unless it bears the mark of an earlier filling.
QString Seeded(const QString& aName, QString (*aMake)())
{
    const QString folder = aMake();
    const QString mark = folder + QStringLiteral("/.installed-library");
    const QString installed = TmtAppPaths::GetProgramDataFolder() + aName;
    if (!QFileInfo::exists(mark) && QFileInfo(installed).isDir()
        && TmtLibraryFolders::CopyLibrary(installed, folder)) {
        try {
            MmWriteBytesAtomically(mark, QStringLiteral("library mark"),
                "The library installed with the program was copied here.\n", TmtLinkPolicy::Refuse);
        } catch (const Exception&) {
            // Without the mark the next start copies what is missing again.
        }
    }
    return folder;
}

} // namespace

QString TmtLibraryFolders::ImagesFolder()
{
    return Seeded(QStringLiteral("Images"), &TmtAppPaths::GetImagesFolder);
}

QString TmtLibraryFolders::LegacyIconsFolder()
{
    return Seeded(QStringLiteral("Icons"), &TmtAppPaths::GetLegacyIconsFolder);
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

bool TmtLibraryFolders::IsInside(const QString& aRoot, const QString& aPath)
{
    const QString root = QFileInfo(aRoot).canonicalFilePath();
    const QString path = QFileInfo(aPath).canonicalFilePath();
    return !root.isEmpty() && !path.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}
