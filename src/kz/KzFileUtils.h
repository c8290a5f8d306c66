#pragma once

// File names, paths, file facts, deletion and retried saving.
//
// Paths stored in documents keep their Windows text form: a relative path is
// written ".\docs\a.txt" or "..\x\a.txt" whatever system made it. The path
// routines here read both "\" and "/" as delimiters and accept Linux absolute
// paths ("/home/me/maps") as well as Windows ones ("C:\Maps", "\\server\share");
// an absolute path they return uses the delimiter of its root ("/" for a Linux
// path), so it can go straight to the operating system.
//
// Ordinary failures come back as false, -1, 0 or an empty text; the routines
// raise only where noted. Everything here may run on any thread.

#include "kz/KzTypes.h"
#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file that could not be created or opened ("Cannot create file "<name>". <reason>").
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};
// A file that could not be written completely.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// aPath relative to aBaseFolder, in Windows text form (".\docs\a.txt",
// "..\a.txt", "." for the folder itself). aBaseFolder may end with a delimiter;
// when aBaseIsFolder is false it names a file and its folder is the base.
// aPath unchanged when no relative path exists (another drive or root, or
// either path relative). Names compare case-sensitively under a Linux root and
// case-insensitively under a drive or network root. aPathIsFile is kept for
// callers; the text alone decides.
QString GetRelativePath(
    const QString& aPath, const QString& aBaseFolder, bool aPathIsFile = true, bool aBaseIsFolder = true);
// aBaseFolder followed by aRelPath with "." and ".." resolved (never above the
// root); an absolute aRelPath is only canonicalised.
QString GetAbsolutePath(const QString& aRelPath, const QString& aBaseFolder);

QString RemoveFileExt(const QString& aFile);
QString ExtractFileNameOnlyNoExt(const QString& aFile);
// The folder of aFile (with its delimiter) followed by aOtherName.
QString GetSiblingFilePath(const QString& aFile, const QString& aOtherName);

bool PathExists(const QString& aPath);
bool IsExistingFile(const QString& aPath);
bool IsExistingFolder(const QString& aPath);
bool ContainsDriveSpec(const QString& aPath); // contains ":\"
// False for "/...", "\..." and "X:..."; true otherwise (".\docs\a.txt", "a.txt").
bool IsRelativeFilePath(const QString& aPath);
// On Linux a hidden file is one whose name starts with "."; false when missing.
bool IsFileHidden(const QString& aPath);
// Bytes; -1 when the path does not exist.
qint64 GetFileSizeByName(const QString& aFileName);

// "%d.%d.%d.%d". Linux executables carry no version resource: the program's own
// version (empty aFileName) is the application version set at start-up; any
// other file, or a program without a version, raises Exception.
QString GetFileVersionStr(const QString& aFileName = QString());
QString GetProgramFileName();
// " v" + the program's version; with aWithFileTime also " - " and the program
// file's modification time as "yyyymmdd-hhmmss".
QString GetAppVersionStr(bool aWithFileTime);
// Local modification time; 0 for a missing path. With aNotLaterThanNow, a time
// in the future becomes now minus 60 seconds.
TDateTime GetFileModifiedTimeEx(const QString& aFileName, bool aNotLaterThanNow);

// False for characters below 32 and for \ / * ? < > : | "
bool IsValidFileNameChar(QChar c);
// aFileName with blanks (code 32 or below) removed at both ends; every invalid
// character replaced by aReplacement (dropped when it is empty; a replacement is
// not repeated right after itself unless aAllowRepeatedReplacement); cut once it
// is longer than 260 characters and then at 255 UTF-8 bytes (the Linux limit,
// never inside a character); trimmed again with aTrimResult. A result of "." or
// "..", which would name a folder, becomes the empty text.
QString MakeValidFileName(const QString& aFileName, const QString& aReplacement = QString(),
    bool aTrimResult = true, bool aAllowRepeatedReplacement = false);
// When something exists at aFileName, replaces it by the first free name of the
// form <name>02<ext>, <name>03<ext> ... <name>100<ext> ... and returns true;
// false (unchanged) when nothing exists there.
bool MakeUniqueFileName(QString& aFileName);
void MakeUniqueFileNameInPlace(QString& aFileName);
QString GetUniqueFileName(const QString& aFileName);
// "TEMP_" + the current time "yyyymmddhhnn" (+ "_" + a new GUID without braces),
// made unique against the current folder. Only a name: a file created from it
// in a shared folder must be opened exclusively (QTemporaryFile does that).
QString GenerateTempName(bool aWithGuid);
// The system's temporary folder (TMPDIR, else /tmp), with a trailing "/" when asked.
QString GetTempFolder(bool aWithDelimiter);

// "<description>|*<.ext>", with aAddAllFiles also "|All Files (*.*)|*.*" (the
// language text "lngAllFiles"); empty when aExt is blank.
QString BuildFileDialogFilter(const QString& aDescription, const QString& aExt, bool aAddAllFiles);
// Exact match, ignoring ASCII case, with .png .jpg .jpeg .svg .gif .webp .bgp .bmp .ico
bool IsSupportedImageExt(const QString& aExt);
// aName itself when it starts with ".", else its extension.
bool IsImageFile(const QString& aName);
// The first entry of aList that IsImageFile accepts; false and empty when none.
bool FindFirstImageFile(const QStringList& aList, QString& aFileName);

// Registers a file to delete when the program ends (each name once; names
// compare case-sensitively, as Linux file names do). Any thread.
void AddFileToDeleteAtShutdown(const QString& aFileName);
// Deletes every registered file now, ignoring errors, and empties the list. Runs
// by itself when the program ends; an orderly shutdown may call it earlier.
void DeleteFilesRegisteredForShutdown();
// The system's delete of one file (not a folder). Linux reports failures through
// the result only, so aSuppressErrors changes nothing.
bool TryDeleteFile(const QString& aFileName, bool aSuppressErrors = true);
// TryDeleteFile for each name in order; the number deleted.
int DeleteFilesInList(const QStringList& aList, bool aSuppressErrors = true);
// Deletes a file or a whole folder without asking: to the desktop's trash with
// aToRecycleBin, else for good. A symbolic link is removed itself, never what it
// points to. aSilent is kept for callers (nothing is shown either way). The
// reason of a failure goes to aErrorText when given.
bool ShellDeleteFile(
    const QString& aPath, bool aToRecycleBin, bool aSilent = true, QString* aErrorText = nullptr);
// Creates the folder with its parents; raises Exception "<reason> :<folder>".
void ForceDirectoriesOrRaise(const QString& aFolder);

// Waits until no other open file description holds a lock (flock or POSIX
// record lock) on the file, the Linux form of "nobody has it open
// exclusively". False after aTimeoutMs milliseconds (0 waits without limit);
// polls every aSleepMs. A file that does not exist is waited for.
bool WaitForFileAccess(const QString& aFileName, int aTimeoutMs, int aSleepMs);
// The same, but false at once for a file that does not exist.
bool WaitForExistingFileAccess(const QString& aFileName, int aTimeoutMs, int aSleepMs);

// Replaces aStream by the whole file; raises EFCreateError when it cannot be read.
void LoadMemoryStreamFromFile(QByteArray& aStream, const QString& aFileName);
// Saves aMemStream to aFileName atomically (MmWriteBytesAtomically: a temporary
// file beside the target, renamed over it when complete, so a failed try leaves
// the old file intact; links followed), up to aTotalRetry tries aSleepMs apart. True when the file exists
// afterwards. When every try fails, the last failure (EFCreateError or
// EWriteError) is raised with the earlier distinct failures before its message
// ("1: EWriteError: ...; 2: ...; ").
bool RetrySaveMemoryStreamToFile(
    const QByteArray& aMemStream, const QString& aFileName, int aTotalRetry = 10, int aSleepMs = 100);
