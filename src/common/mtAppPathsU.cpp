// TmtAppPaths: program folders, per-user files, path macros, the interface
// language and the product texts.
//
// Where things live on this system:
// - the program folder (GetAppFolder) is where the executable lies; nothing is
//   ever written there;
// - what the program ships read-only (language files, help, read-me, samples,
//   tutorial videos, spelling dictionaries, the home-map template) lies in the
//   program data folder, <prefix>/share/brindlecove/ beside the bin folder
//   (GetProgramDataFolder);
// - everything the program writes lies in the user's XDG data folder
//   ($XDG_DATA_HOME/Brindlecove, usually ~/.local/share/Brindlecove): the
//   per-user files (settings, recent lists, window states, the inbox) and the
//   shared data folder (GetCommonAppDataFolder: legacy icons, the image
//   library, templates, the context list, the updater folders).
// Paths use "/"; a name asked "with delimiter" ends in "/".

#include "common/mtAppPathsU.h"

#include "common/mtChipersU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const char* const kControllerFoldersUnit = "src/common/mtAppPathsU";

int gUILangId = 1033; // the built-in English

QString WithDelim(const QString& aFolder, bool aWith)
{
    QString f = aFolder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    if (f.endsWith(QLatin1Char('/'))) // the root folder
        return f;
    return aWith ? f + QLatin1Char('/') : f;
}

// aFolder with its parents, made when missing (failures are not reported here;
// the file operations that follow fail in their own place).
QString Forced(const QString& aFolder)
{
    QDir().mkpath(aFolder);
    return aFolder;
}

QString ExeFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString Deciphered(const char* aCipherText)
{
    return TmtChiper::DecryptUIString(QString::fromLatin1(aCipherText));
}

} // namespace

// ------------------------------------------------------------------ base folders

QString TmtAppPaths::GetAppFolder(bool includePathDelim) { return WithDelim(ExeFolder(), includePathDelim); }

QString TmtAppPaths::GetProgramDataFolder()
{
    const QString installed = QDir::cleanPath(ExeFolder() + QStringLiteral("/../share/brindlecove"));
    if (QFileInfo(installed).isDir())
        return installed + QLatin1Char('/');
    return WithDelim(ExeFolder(), true);
}

QString TmtAppPaths::GetUserAppDataFolder(bool includePathDelim)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return WithDelim(Forced(base + QStringLiteral("/Brindlecove")), includePathDelim);
}

QString TmtAppPaths::GetCommonAppDataFolder(bool) { return GetUserAppDataFolder(true); }

QString TmtAppPaths::GetUserDocFolder(bool includePathDelim)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return WithDelim(docs, includePathDelim);
}

QString TmtAppPaths::GetAppTempFolder(bool aIncludePathDelim)
{
    return WithDelim(GetUserAppDataFolder(true) + QStringLiteral("Temp"), aIncludePathDelim);
}

// ------------------------------------------------------------------ per-user files

QString TmtAppPaths::GetSettingFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("settings.ini");
}
QString TmtAppPaths::GetMruListFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("MRUList.ini");
}
QString TmtAppPaths::GetDesktopIniFile()
{
    return GetUserAppDataFolder(true) + QStringLiteral("desktop.ini");
}
QString TmtAppPaths::GetHyperLinksMruFilePath()
{
    return GetUserAppDataFolder(true) + QStringLiteral("MruLinks.ini");
}
QString TmtAppPaths::GetProjectMruListFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("RecentProjects.ini");
}
QString TmtAppPaths::GetWindowStatesFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("WindowStates.ini");
}
QString TmtAppPaths::GetInboxDbFileName() { return GetUserAppDataFolder(true) + QStringLiteral("Inbox.db"); }

// ------------------------------------------------------------------ program data (read-only)

QString TmtAppPaths::GetLangFolder() { return GetProgramDataFolder() + QStringLiteral("lang"); }
QString TmtAppPaths::GetChmHelpFileName()
{
    // The manual is a web page, opened in the browser.
    return GetProgramDataFolder() + QStringLiteral("BrindlecoveManual.html");
}
QString TmtAppPaths::GetReadMeFileName()
{
    return GetProgramDataFolder() + QStringLiteral("ReadMe - Vantlebrookery Overview.pdf");
}
QString TmtAppPaths::GetFlashDemoFolder()
{
    return GetProgramDataFolder() + QStringLiteral("VideoTutorials");
}
QString TmtAppPaths::GetHunspellDictionaryFileFolder()
{
    return GetProgramDataFolder() + QStringLiteral("HunspellDict");
}

// ------------------------------------------------------------------ shared data (per user, written)

QString TmtAppPaths::GetLegacyIconsFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("Icons"));
}
QString TmtAppPaths::GetImagesFolder() { return Forced(GetCommonAppDataFolder() + QStringLiteral("Images")); }
QString TmtAppPaths::GetTemplateFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("Templates"));
}

QString TmtAppPaths::GetContextListFileName()
{
    const QString name = GetCommonAppDataFolder() + QStringLiteral("GTD_Context.txt");
    if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) {
        // Best effort: a file that cannot be written stays missing.
        try {
            MmWriteBytesAtomically(name, QStringLiteral("context list"),
                "@Office\n@Errand\n@Home\n@Phone\n@Email\n", TmtLinkPolicy::Refuse);
        } catch (const Exception&) {
        }
    }
    return name;
}

QString TmtAppPaths::GetProgramUpdaterFolder()
{
    return GetCommonAppDataFolder() + QStringLiteral("updater");
}
QString TmtAppPaths::GetProgramUpdateExeName()
{
    return GetProgramUpdaterFolder() + QStringLiteral("/updater.exe");
}
QString TmtAppPaths::GetProgramUpdaterIniFileName()
{
    return GetProgramUpdaterFolder() + QStringLiteral("/settings.ini");
}
QString TmtAppPaths::GetDictDownloaderFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("DictDownload"));
}
QString TmtAppPaths::GetDictDownloaderExeName()
{
    return GetDictDownloaderFolder() + QStringLiteral("/updater.exe");
}
QString TmtAppPaths::GetDictDownloaderIniFileName()
{
    return GetDictDownloaderFolder() + QStringLiteral("/localsettings.ini");
}
QString TmtAppPaths::GetExtraImagesDownloaderFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("ImagesDownload"));
}
QString TmtAppPaths::GetExtraImagesDownloaderExeName()
{
    return GetExtraImagesDownloaderFolder() + QStringLiteral("/updater.exe");
}
QString TmtAppPaths::GetExtraImagesDownloaderIniFileName()
{
    return GetExtraImagesDownloaderFolder() + QStringLiteral("/localsettings.ini");
}

namespace {

// The program's home-map template copied to aFileName when that is missing
// (best effort; never overwrites). The copy is the person's to change, also
// when the template was installed read-only.
void CopyHomemapTemplate(const QString& aFileName)
{
    if (QFileInfo::exists(aFileName) || QFileInfo(aFileName).isSymLink())
        return;
    const QString tmpl = TmtAppPaths::GetProgramDataFolder() + QStringLiteral("Homemap.vbrk");
    if (QFileInfo(tmpl).isFile() && QFile::copy(tmpl, aFileName))
        QFile::setPermissions(aFileName,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther);
}

} // namespace

QString TmtAppPaths::GetDefaultHomemapFileName()
{
    const QString result = GetUserDocFolder(true) + QStringLiteral("Homemap.vbrk");
    CopyHomemapTemplate(result);
    return result;
}

bool TmtAppPaths::RestoreDefaultHomemap(const QString& aFileName)
{
    const QString home = GetUserDocFolder(true) + QStringLiteral("Homemap.vbrk");
    if (QDir::cleanPath(aFileName) == QDir::cleanPath(home) && !QFileInfo::exists(home)) {
        QDir().mkpath(GetUserDocFolder(false));
        CopyHomemapTemplate(home);
    }
    return QFileInfo(aFileName).isFile();
}

QString TmtAppPaths::GetFastReportLangFile()
{
    QString name;
    switch (gUILangId) {
    case 2052:
        name = QStringLiteral("Chinese.frc");
        break;
    case 1028:
        name = QStringLiteral("TraditionalChinese.frc");
        break;
    case 1031:
        name = QStringLiteral("German.frc");
        break;
    case 1025:
        name = QStringLiteral("Arabic.frc");
        break;
    default:
        name = QStringLiteral("English.frc");
    }
    return GetLangFolder() + QLatin1Char('/') + name;
}

QString TmtAppPaths::GetImagesFolderNamesFileName()
{
    QString name;
    switch (gUILangId) {
    case 2052:
    case 4:
    case 4100:
        name = QStringLiteral("img_foldernames_cn.ini");
        break;
    case 1028:
    case 3076:
        name = QStringLiteral("img_foldernames_tradichi.ini");
        break;
    case 1031:
        name = QStringLiteral("img_foldernames_de.ini");
        break;
    default:
        return QString();
    }
    const QString result = GetImagesFolder() + QLatin1Char('/') + name;
    mtAssert(QFileInfo::exists(result), kControllerFoldersUnit, __LINE__);
    return result;
}

// ------------------------------------------------------------------ macros and moved drives

QString TmtAppPaths::ExtractPathMacro(const QString& aPath)
{
    QString s = aPath;
    if (s.contains(QLatin1String("{userdocs}"), Qt::CaseInsensitive))
        s.replace(QLatin1String("{userdocs}"), GetUserDocFolder(false), Qt::CaseInsensitive);
    if (s.contains(QLatin1String("{userappdata}"), Qt::CaseInsensitive))
        s.replace(QLatin1String("{userappdata}"), GetCommonAppDataFolder(), Qt::CaseInsensitive);
    if (s.contains(QLatin1String("{app}"), Qt::CaseInsensitive))
        s.replace(QLatin1String("{app}"), GetAppFolder(false), Qt::CaseInsensitive);
    return s;
}

bool TmtAppPaths::GetNewFileNameIfDriveLetterChanged(QString& aFileName)
{
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!drivePath.match(aFileName).hasMatch() || QFileInfo::exists(aFileName))
        return false;
    QString rest = aFileName.mid(3);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QFileInfo& root : QDir::drives()) {
        const QString candidate = WithDelim(root.absoluteFilePath(), true) + rest;
        if (QFileInfo::exists(candidate)) {
            aFileName = candidate;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ interface language

int TmtAppPaths::GetUILanguageId() { return gUILangId; }
void TmtAppPaths::SetUILanguageId(int aLangId) { gUILangId = aLangId; }
bool TmtAppPaths::IsUILanguageBuiltin() { return gUILangId == 1033; }

QString TmtAppPaths::GetUpdaterLangFileName(bool withExtension)
{
    QString name;
    switch (gUILangId) {
    case 2052:
    case 4:
    case 4100:
        name = QStringLiteral("Updater_Chinese_Simplified");
        break;
    case 1028:
    case 3076:
        name = QStringLiteral("Updater_Chinese_Traditional");
        break;
    case 1031:
        name = QStringLiteral("Updater_German");
        break;
    default:
        name = QStringLiteral("english");
    }
    return withExtension ? name + QStringLiteral(".xml") : name;
}

QString TmtAppPaths::GetSpellDictUpdateInfoUrl()
{
    QString file;
    switch (gUILangId) {
    case 2052:
    case 4:
    case 4100:
        file = QStringLiteral("updateinfo_cn.xml");
        break;
    case 1028:
    case 3076:
        file = QStringLiteral("updateinfo_tw.xml");
        break;
    case 1031:
        file = QStringLiteral("updateinfo_de.xml");
        break;
    default:
        file = QStringLiteral("updateinfo.xml");
    }
    return GetWebsite() + QStringLiteral("/download/spelldict/") + file;
}

// ------------------------------------------------------------------ product texts

// Stored enciphered with the user-interface string key (common/mtChipersU.h).
QString TmtAppPaths::AppTitle() { return Deciphered("D9CAL5OXk7yZ5jA="); }
QString TmtAppPaths::GetWebsite() { return Deciphered("JXg9plxPSiq1JSkP+d+KmK9a9bYpZtMcPkW4ePpAZA=="); }
QString TmtAppPaths::GetSupportEmail() { return Deciphered("PqN5fyVQ5f+l+DF0s65QioP7KFbgY/3fKebs7EG45A=="); }
QString TmtAppPaths::GetNewsletterSubscriptionUrl()
{
    return Deciphered("JXg9plxPSiq1JSkP+d+KmK9a9bYpZtMcPkW4ePpAZD2BKQtzlX/loB1j");
}

QString TmtAppPaths::GetCopyrightDesc()
{
    const QString line
        = Deciphered("Ds5tC7m+49eHCFOhk52ZB26M1ibYN5yk78Z9CN06ufzxIz69wQXLiU4xdQYY4BC4s6K8mKOnhCwrvQ==");
    // A clock set before the first release year shows that year.
    const int year = std::max(QDate::currentDate().year(), 2022);
    return QString(line).replace(QStringLiteral("{{thisYear}}"), QString::number(year));
}

QString TmtAppPaths::GetChinaGovCertificateInfo()
{
    // One line for a simplified-Chinese system, one for the others; this
    // edition has no certification, so both say so.
    return Deciphered("AxRpTScVecArIQmHmQ4qcKGlf27aqNTSDfGJvErufrj8Clkgt7yeRiiK8vs=");
}

QString TmtAppPaths::GetResellerDesc() { return QString(); }
QString TmtAppPaths::GetResellerWebsite() { return GetWebsite(); }
QString TmtAppPaths::GetResellerWebsiteRedirect() { return GetWebsite(); }
QString TmtAppPaths::GetResourceIcoFileName() { return QString(); }

bool TmtAppPaths::HasDesktopSaved() { return QFileInfo::exists(GetDesktopIniFile()); }
