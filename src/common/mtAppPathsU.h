#pragma once

// TmtAppPaths: where the program's files live and the product texts. Nothing
// here needs the controller or a window; every function is static.

#include <QString>

// The map file extension, lower case with its dot.
inline constexpr const char* MindMapFileExt = ".vbrk";

class TmtAppPaths {
public:
    TmtAppPaths() = delete;

    // Paths use "/" and, where asked, end in "/". Folders marked "created" are
    // made (with their parents) before the name is returned; the others are
    // only named. Nothing is ever written next to the executable: the
    // per-user folders are the user's XDG folders.
    //
    // The folder of the executable.
    static QString GetAppFolder(bool includePathDelim);
    // The folder of the program's installed, read-only data:
    // <prefix>/share/brindlecove/ beside the executable's bin folder when it
    // exists, else the executable's folder (a build tree). Always with "/".
    static QString GetProgramDataFolder();
    // The program's shared data folder (per user): the XDG data folder of the
    // program, always with a trailing "/"; created.
    static QString GetCommonAppDataFolder(bool aIncludePathDelim = true);
    // The per-user data folder (settings, recent lists, window states); created.
    static QString GetUserAppDataFolder(bool includePathDelim);
    // The user's documents folder (not created).
    static QString GetUserDocFolder(bool includePathDelim);
    // <user data folder>/Temp (not created).
    static QString GetAppTempFolder(bool aIncludePathDelim);
    static QString GetSettingFileName();
    static QString GetMruListFileName();
    static QString GetDesktopIniFile();
    static QString GetHyperLinksMruFilePath();
    static QString GetProjectMruListFileName();
    static QString GetWindowStatesFileName();
    static QString GetInboxDbFileName();
    // <program data>lang (installed with the program; not created).
    static QString GetLangFolder();
    static QString GetChmHelpFileName();
    static QString GetReadMeFileName();
    static QString GetLegacyIconsFolder();
    static QString GetImagesFolder();
    static QString GetTemplateFolder();
    static QString GetFlashDemoFolder();
    static QString GetHunspellDictionaryFileFolder();
    // <common>GTD_Context.txt, written with its five default contexts when missing.
    static QString GetContextListFileName();
    static QString GetProgramUpdaterFolder();
    static QString GetProgramUpdateExeName();
    static QString GetProgramUpdaterIniFileName();
    // The downloader folders (created) and their program and settings files.
    static QString GetDictDownloaderFolder();
    static QString GetDictDownloaderExeName();
    static QString GetDictDownloaderIniFileName();
    static QString GetExtraImagesDownloaderFolder();
    static QString GetExtraImagesDownloaderExeName();
    static QString GetExtraImagesDownloaderIniFileName();
    // <documents>/Homemap.vbrk; the program's template is copied there when
    // the file is missing (best effort).
    static QString GetDefaultHomemapFileName();
    // When aFileName is that default home map and missing (a fresh profile
    // without a documents folder, or a home map removed): the documents
    // folder is made and the template copied there. True when aFileName is a
    // file afterwards.
    static bool RestoreDefaultHomemap(const QString& aFileName);
    // The report engine's language file in the language folder.
    static QString GetFastReportLangFile();
    // The localized category-names file of the image folder, or "".
    static QString GetImagesFolderNamesFileName();
    // "{userdocs}", "{userappdata}" and "{app}" (case-insensitive) replaced by
    // the documents folder, the common data folder (with its "/") and the
    // program folder.
    static QString ExtractPathMacro(const QString& aPath);
    // A Windows drive path ("X:\..." or "X:/...") to a file that does not
    // exist is looked for under every root the system lists; the first that
    // exists replaces aFileName. False, aFileName unchanged, otherwise.
    static bool GetNewFileNameIfDriveLetterChanged(QString& aFileName);
    // The interface language: the language id the shell set with the
    // translation it loaded (SetUILanguageId; 1033 for the built-in English).
    static int GetUILanguageId();
    static void SetUILanguageId(int aLangId);
    static bool IsUILanguageBuiltin();
    static QString GetUpdaterLangFileName(bool withExtension);
    static QString GetSpellDictUpdateInfoUrl();
    // Product texts.
    static QString AppTitle();
    static QString GetWebsite();
    static QString GetSupportEmail();
    static QString GetNewsletterSubscriptionUrl();
    static QString GetCopyrightDesc();
    static QString GetResellerDesc();
    static QString GetResellerWebsite();
    static QString GetResellerWebsiteRedirect();
    static QString GetChinaGovCertificateInfo();
    static QString GetResourceIcoFileName();
    // True when the window layout file exists.
    static bool HasDesktopSaved();
};
