#pragma once

// Files, shell, mail and Outlook routines of the application-wide utility object
// (see MyUtils.h): file operations and facts and the file dialogs
// (MyUtilsFiles.cpp); shell, associations, icons, clipboard file lists, mail,
// Outlook and MD5 (MyUtilsFilesShell.cpp). GUI thread only.
//
// Paths are the operating system's (converted from the Windows text form kept in
// documents before they get here). Everything that launches another program goes
// through the launcher of kz/KzShellLauncherU.h, with argument lists only.

#include "kz/KzSysUtils.h"
#include "kz/KzTypes.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;
class QMimeData;

class TmtHelperFiles {
public:
    // Installs the question that ShellOpen asks before it runs a program or script
    // (a Yes/No box of the UI service); the destructor restores the previous one.
    TmtHelperFiles();
    virtual ~TmtHelperFiles();
    TmtHelperFiles(const TmtHelperFiles&) = delete;
    TmtHelperFiles& operator=(const TmtHelperFiles&) = delete;

    // --- Files and paths ---------------------------------------------------------
    // Copies without overwriting: false when the target exists or the copy fails.
    static bool CopyFile(const QString& srcFileName, const QString& destFileName);
    // Moves the file; false when the target exists or the move fails.
    static bool RenameFile(const QString& OldName, const QString& NewName);
    // True when the file is deleted now. When that fails and aDelAtShutDownIfFailed
    // is set, it is registered for deletion when the program ends. Failures are
    // reported by the result only, so aNoError changes nothing.
    static bool DeleteFile(const QString& FileName, bool aNoError, bool aDelAtShutDownIfFailed);
    // The temporary folder, resolved, with a trailing "/".
    static QString GetTempDir();
    // The resolved form of an existing path (links and "..", kept trailing "/");
    // "ERROR" when the path does not exist.
    static QString GetLongPathName(const QString& Path);
    // GetTempDir + a new 32-digit GUID + aFileExt (the caller includes the dot).
    static QString GetTempFileName(const QString& aFileExt);
    // Linux has no short names: FileName unchanged / its name part.
    static QString MtGetShortPathName(const QString& FileName);
    static QString GetShortFileName(const QString& FileName);
    // The text after the last "\" or "/" (one trailing delimiter is ignored, so a
    // folder path gives the folder's name); the whole text without delimiters.
    static QString GetPathLeaf(const QString& aPath);
    // Trimmed; \ / * ? < > : | " and every CR LF pair replaced by
    // InvalidCharReplacer; trimmed again with aTrim; cut to 260 characters and then
    // to 255 UTF-8 bytes (never inside a character), the Linux limit of a name.
    static QString GetValidFileName(const QString& aFileName, const QString& InvalidCharReplacer, bool aTrim);
    // False for a blank name or one containing \ / * ? < > : | "
    static bool IsValidFileName(const QString& aFileName);
    // A path on this machine: a Linux absolute path (not "//host") or a Windows
    // drive path "X:..." as kept in documents; network paths and URLs are not.
    static bool IsLocalFilePath(const QString& aFileName);

    // Opens an existing file. Mode: bits 0-1 access (0 read, 1 write, 2 read-write),
    // bits 4-6 sharing (0x00 compatible, 0x10 exclusive, 0x20 deny write, 0x30 deny
    // read, 0x40 deny none). Sharing is enforced with advisory locks (flock plus a
    // test for record locks), which other programs honour only when they lock too.
    // Returns a file descriptor, or -1 (also for access 3 or a mode above 0x4F).
    static int FileOpenW(const QString& FileName, unsigned Mode);
    static void FileClose(int aHandle);
    // FileOpenW with read-write access, exclusive (0x12); -1 when that fails.
    static int LockFile(const QString& aFileName);
    // False for a missing file; otherwise whether LockFile fails.
    static bool IsFileLocked(const QString& aFileName);
    // Local time of the last write; 0 for a missing file.
    static TDateTime GetFileModifedTime(const QString& aFileName);
    // Some name's extension (with its dot) equals aFileExt, ignoring case.
    static bool FileNameListContainsType(const QStringList& aFileNameList, const QString& aFileExt);
    // Appends the names of the sub-folders that match aFolder, a folder followed by
    // a wildcard pattern ("/maps/*"), without "." and "..".
    static void WideBuildFolderList(const QString& aFolder, QStringList& aList);
    // Root paths of the mounted, ready volumes.
    static QStringList GetDriveList();
    // The program's arguments after the program path, joined by blanks (an
    // argument with blanks in double quotes).
    static QString GetCmdLineAllParams();
    // The version of this program when filename is its file; empty for any other
    // file (Linux executables carry no version resource).
    static QString GetVersion(const QString& filename);

    // --- File dialogs (through the UI service) -------------------------------------
    // aFilter in the "Description|*.a;*.b|..." form; AllowAllFiles adds
    // "All Files (*.*)|*.*". The chosen name, or empty when cancelled.
    static QString GetSaveAsFileName(const QString& aFilter, const QString& aDefaultFile, bool AllowAllFiles);
    static QString GetOpenDialogFileName(const QString& aFilter, bool AllowAllFiles);
    // "Text (*.txt)|*.txt;*.text|All Files (*.*)|*.*" as Qt's
    // "Text (*.txt *.text);;All Files (*)".
    static QString DialogFilterToQt(const QString& aFilter);

    // --- Shell -----------------------------------------------------------------------
    // ShellOpen (kz/KzSysUtils.h) with the same flags; its result. aNotOpened
    // runs later when the desktop's opener finds no program for aUrl.
    static int ShellOpenUrl(const QString& aUrl, bool aScreenBusy, bool aRaiseExceptionIfFailed,
        const std::function<void()>& aNotOpened = {});
    // A web page in the browser, with the busy cursor meanwhile; when no
    // program opens it (no browser installed), the error box
    // "s_WebPageNotOpened" names the page.
    static void OpenWebPage(const QString& aUrl);
    // Shows the file selected in the file manager; when nothing can show it,
    // the error box "s_FileNotShownInFileManager" names the file and its folder.
    static void SelectFileInExplorer(const QString& aFilePath, bool aShowHourglass = false);
    // Runs aProgram with aArguments (no shell) in startupDir, waits for its end and
    // returns its exit code; 0xFFFFFFFF when it cannot start or crashes.
    static quint32 WinExec32AndWait(
        const QString& aProgram, const QStringList& aArguments, const QString& startupDir);
    // Full path of the program the desktop's default-application lists
    // (mimeapps.list) name for the document's type; empty when none.
    // aInTerminal (when given) tells whether that program's desktop entry
    // asks to run in a terminal ("Terminal=true").
    static QString GetAssociatedExeName(const QString& aFullDocName, bool* aInTerminal = nullptr);
    // A terminal emulator of this system (the x-terminal-emulator alternative
    // first) and the arguments that run aProgram with aArguments in it, never
    // as one command line; false when none is found.
    static bool FindTerminalLaunch(const QString& aProgram, const QStringList& aArguments, QString& aTerminal,
        QStringList& aTerminalArguments);
    // Registers aFileExt with the desktop as FileType, opened by ExecName
    // (KzSetFileExtAssociation); nothing happens when FileExt or ExecName is empty.
    static bool SetFileExtAssociation(const QString& FileExt, const QString& Filetype,
        const QString& FileDescription, const QString& MIMEType, const QString& ExecName);
    // The template file aNewTemplateName offered in the file manager's "New"
    // menu (KzSetFileExtNewTemplate).
    static bool SetFileExtNewTemplate(const QString& aFileExt, const QString& aNewTemplateName);

    // Index in this object's system image list of the icon for files with
    // aFileExt (".txt"); -1 when the type is unknown. Found indices are cached by
    // the lower-cased extension; a miss is asked again next time.
    int GetSystemImageIdxByExt(const QString& aFileExt);
    // The index for an existing file or folder; -1 when it does not exist.
    int GetSystemImageIdx(const QString& aFileName);
    // The icon at aIndex (a null icon for an invalid index or a missing theme icon).
    QIcon GetSystemImage(int aIndex) const;
    // Gives each menu item the icon of its file (the item's data() is the file name).
    void SetShellIconsForMruMenuItems(const QList<QAction*>& aMruMenuItems);

    // --- Clipboard file lists ("text/uri-list") -------------------------------------
    // False for a null or empty list, or without a GUI application.
    static bool CopyFilenamesToClipboard(const QStringList* Filenames);

    // --- Mail (xdg-email) ----------------------------------------------------------
    // A new message with the file attached and its name as subject. Without a mail
    // program the box "s_NoMapiMailClient" is shown and the result is false (the
    // box shows later, the result true, when xdg-email starts but finds none).
    static bool EmailFileWithMAPI(const QString& AttachFileName);
    // A new message to aTarget; the same box when no mail program starts.
    static void EmailWithMAPI(const QString& aTarget, const QString& aSubject, const QString& aMsgBody);
    // A new message in the default mail program; aTarget, when not empty, must be
    // an e-mail address (EAssertionFailed otherwise). Raises Exception when
    // nothing can take the message.
    static void EmailWithDefaultMailClient(
        const QString& aTarget, const QString& aSubject, const QString& aMsgBody);
    // "mailto:" + address + "?subject=...&body=..." with every value
    // percent-encoded, so "&", "#" and line breaks cannot add fields.
    static QUrl BuildMailtoUrl(const QString& aTarget, const QString& aSubject, const QString& aMsgBody);

    // --- Outlook: Outlook does not run on Linux; every routine answers false --------
    static bool GetOutlookSelectedItemProp(QString& aEntryId, QString& aCaption);
    static bool GetOutlookCurrentFolderProp(QString& aEntryId, QString& aCaption);
    static bool GetOutlookSelectedItemsEntryIdAndCaption(QStringList& aList);
    static bool GetOutlookSelectedContactProps(QString& aName, QString& aEmail);
    // Some format the dropped data offers is exactly aFmtName.
    static bool DataObjHasFormat(const QMimeData* aDropMasterTextTarget, const QString& aFmtName);
    static bool GetDroppedOutlookItemsEntryIdAndCaption(const QMimeData* aDm, QStringList& aList);
    static bool GetDroppedOutlookItemsEntryIdAndCaption(
        const QMimeData* aDm, QStringList& aEntryIdList, QStringList& aCaptionList);

    // MD5 of the bytes as 32 upper-case hexadecimal digits.
    static QByteArray MD_5_Hash(const QByteArray& aStr);

protected:
    // The MIME type of files with aFileExt, as the system's type database names
    // it; empty when the extension is unknown.
    virtual QString QuerySystemFileType(const QString& aFileExt) const;

private:
    int ImageIndexOfType(const QString& aMimeType);

    // The system image list: one entry per MIME type, its icon from the icon theme.
    QHash<QString, int> FFileExtSysImageIndexList; // lower-cased extension -> index
    QStringList FSysImageTypes; // index -> MIME type name
    TKzConfirmRunProc FPrevConfirm;
};
