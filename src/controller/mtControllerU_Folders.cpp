// TmtApp: program folders, per-user files, path macros, the interface
// language queries and the product texts.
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

#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include "common/mtChipersU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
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

const char* const kControllerFoldersUnit = "src/controller/mtControllerU_Folders";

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

QString TmtApp::GetAppFolder(bool includePathDelim) { return WithDelim(ExeFolder(), includePathDelim); }

QString TmtApp::GetProgramDataFolder()
{
    const QString installed = QDir::cleanPath(ExeFolder() + QStringLiteral("/../share/brindlecove"));
    if (QFileInfo(installed).isDir())
        return installed + QLatin1Char('/');
    return WithDelim(ExeFolder(), true);
}

QString TmtApp::GetUserAppDataFolder(bool includePathDelim)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return WithDelim(Forced(base + QStringLiteral("/Brindlecove")), includePathDelim);
}

QString TmtApp::GetCommonAppDataFolder(bool) { return GetUserAppDataFolder(true); }

QString TmtApp::GetUserDocFolder(bool includePathDelim)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return WithDelim(docs, includePathDelim);
}

QString TmtApp::GetAppTempFolder(bool aIncludePathDelim)
{
    return WithDelim(GetUserAppDataFolder(true) + QStringLiteral("Temp"), aIncludePathDelim);
}

// ------------------------------------------------------------------ per-user files

QString TmtApp::GetSettingFileName() { return GetUserAppDataFolder(true) + QStringLiteral("settings.ini"); }
QString TmtApp::GetMruListFileName() { return GetUserAppDataFolder(true) + QStringLiteral("MRUList.ini"); }
QString TmtApp::GetDesktopIniFile() { return GetUserAppDataFolder(true) + QStringLiteral("desktop.ini"); }
QString TmtApp::GetHyperLinksMruFilePath()
{
    return GetUserAppDataFolder(true) + QStringLiteral("MruLinks.ini");
}
QString TmtApp::GetProjectMruListFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("RecentProjects.ini");
}
QString TmtApp::GetWindowStatesFileName()
{
    return GetUserAppDataFolder(true) + QStringLiteral("WindowStates.ini");
}
QString TmtApp::GetInboxDbFileName() { return GetUserAppDataFolder(true) + QStringLiteral("Inbox.db"); }

// ------------------------------------------------------------------ program data (read-only)

QString TmtApp::GetLangFolder() { return GetProgramDataFolder() + QStringLiteral("lang"); }
QString TmtApp::GetChmHelpFileName()
{
    // The manual is a web page, opened in the browser.
    return GetProgramDataFolder() + QStringLiteral("BrindlecoveManual.html");
}
QString TmtApp::GetReadMeFileName()
{
    return GetProgramDataFolder() + QStringLiteral("ReadMe - Vantlebrookery Overview.pdf");
}
QString TmtApp::GetSamplesFolder(bool includePathDelim)
{
    const QString name
        = IsSimplifiedChineseUI() ? QStringLiteral("Samples_Chinese") : QStringLiteral("Samples");
    return WithDelim(GetProgramDataFolder() + name, includePathDelim);
}
QString TmtApp::GetFlashDemoFolder() { return GetProgramDataFolder() + QStringLiteral("VideoTutorials"); }
QString TmtApp::GetHunspellDictionaryFileFolder()
{
    return GetProgramDataFolder() + QStringLiteral("HunspellDict");
}

// ------------------------------------------------------------------ shared data (per user, written)

QString TmtApp::GetLegacyIconsFolder() { return Forced(GetCommonAppDataFolder() + QStringLiteral("Icons")); }
QString TmtApp::GetImagesFolder() { return Forced(GetCommonAppDataFolder() + QStringLiteral("Images")); }
QString TmtApp::GetTemplateFolder() { return Forced(GetCommonAppDataFolder() + QStringLiteral("Templates")); }

QString TmtApp::GetContextListFileName()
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

QString TmtApp::GetProgramUpdaterFolder() { return GetCommonAppDataFolder() + QStringLiteral("updater"); }
QString TmtApp::GetProgramUpdateExeName()
{
    return GetProgramUpdaterFolder() + QStringLiteral("/updater.exe");
}
QString TmtApp::GetProgramUpdaterIniFileName()
{
    return GetProgramUpdaterFolder() + QStringLiteral("/settings.ini");
}
QString TmtApp::GetDictDownloaderFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("DictDownload"));
}
QString TmtApp::GetDictDownloaderExeName()
{
    return GetDictDownloaderFolder() + QStringLiteral("/updater.exe");
}
QString TmtApp::GetDictDownloaderIniFileName()
{
    return GetDictDownloaderFolder() + QStringLiteral("/localsettings.ini");
}
QString TmtApp::GetExtraImagesDownloaderFolder()
{
    return Forced(GetCommonAppDataFolder() + QStringLiteral("ImagesDownload"));
}
QString TmtApp::GetExtraImagesDownloaderExeName()
{
    return GetExtraImagesDownloaderFolder() + QStringLiteral("/updater.exe");
}
QString TmtApp::GetExtraImagesDownloaderIniFileName()
{
    return GetExtraImagesDownloaderFolder() + QStringLiteral("/localsettings.ini");
}

QString TmtApp::GetDefaultHomemapFileName()
{
    const QString result = GetUserDocFolder(true) + QStringLiteral("Homemap.vbrk");
    if (!QFileInfo::exists(result)) {
        const QString tmpl = GetProgramDataFolder() + QStringLiteral("Homemap.vbrk");
        if (QFileInfo(tmpl).isFile())
            QFile::copy(tmpl, result); // best effort; never overwrites
    }
    return result;
}

QString TmtApp::GetFastReportLangFile()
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

QString TmtApp::GetImagesFolderNamesFileName()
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

QString TmtApp::ExtractPathMacro(const QString& aPath)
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

bool TmtApp::GetNewFileNameIfDriveLetterChanged(QString& aFileName)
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

int TmtApp::GetUILanguageId() { return gUILangId; }
void TmtApp::SetUILanguageId(int aLangId) { gUILangId = aLangId; }
bool TmtApp::IsUILanguageBuiltin() { return gUILangId == 1033; }

bool TmtApp::IsSimplifiedChineseUI()
{
    if (IsUILanguageBuiltin())
        return false;
    const int lcid = mtctl::UserLocaleLcid();
    return lcid == 4 || lcid == 2052 || lcid == 4100;
}

bool TmtApp::IsTraditionalChineseUI()
{
    if (IsUILanguageBuiltin())
        return false;
    const int lcid = mtctl::UserLocaleLcid();
    return lcid == 1028 || lcid == 3076;
}

bool TmtApp::IsChineseUI() { return IsSimplifiedChineseUI() || IsTraditionalChineseUI(); }

QString TmtApp::GetUpdaterLangFileName(bool withExtension)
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

QString TmtApp::GetSpellDictUpdateInfoUrl()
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
QString TmtApp::AppTitle() { return Deciphered("D9CAL5OXk7yZ5jA="); }
QString TmtApp::GetWebsite() { return Deciphered("JXg9plxPSiq1JSkP+d+KmK9a9bYpZtMcPkW4ePpAZA=="); }
QString TmtApp::GetSupportEmail() { return Deciphered("PqN5fyVQ5f+l+DF0s65QioP7KFbgY/3fKebs7EG45A=="); }
QString TmtApp::GetNewsletterSubscriptionUrl()
{
    return Deciphered("JXg9plxPSiq1JSkP+d+KmK9a9bYpZtMcPkW4ePpAZD2BKQtzlX/loB1j");
}

QString TmtApp::GetCopyrightDesc()
{
    const QString line
        = Deciphered("Ds5tC7m+49eHCFOhk52ZB26M1ibYN5yk78Z9CN06ufzxIz69wQXLiU4xdQYY4BC4s6K8mKOnhCwrvQ==");
    // A clock set before the first release year shows that year.
    const int year = std::max(QDate::currentDate().year(), 2022);
    return QString(line).replace(QStringLiteral("{{thisYear}}"), QString::number(year));
}

QString TmtApp::GetChinaGovCertificateInfo()
{
    // One line for a simplified-Chinese system, one for the others; this
    // edition has no certification, so both say so.
    return Deciphered("AxRpTScVecArIQmHmQ4qcKGlf27aqNTSDfGJvErufrj8Clkgt7yeRiiK8vs=");
}

QString TmtApp::GetResellerDesc() { return QString(); }
QString TmtApp::GetResellerWebsite() { return GetWebsite(); }
QString TmtApp::GetResellerWebsiteRedirect() { return GetWebsite(); }
QString TmtApp::GetResourceIcoFileName() { return QString(); }

bool TmtApp::HasDesktopSaved() { return QFileInfo::exists(GetDesktopIniFile()); }
