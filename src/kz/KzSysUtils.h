#pragma once

// Facts about the machine and the program, clipboard text with retries, and the
// two shell calls: show a file in the file manager and open a file or URL with
// its associated program. The clipboard and shell routines belong on the GUI
// thread.

#include "kz/KzTypes.h"
#include "kz/KzUtils.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

// When the program file was written (its link time), as days since 1899-12-30:
// UTC, or local wall-clock time with aToLocal.
TDateTime GetExeLinkTime(bool aToLocal);
// Unix seconds as a UTC date-time value (0 gives 25569.0).
TDateTime UnixSecondsToDateTime(qint64 aSeconds);

QString GetComputerNameStr();
// The user the program runs as.
QString GetUserNameStr();
// True on the thread that runs the application object's event loop.
bool IsMainThread();
// Where the program aExeName is installed: its full path found on the search
// path (PATH); empty when the name is empty or no such program exists.
QString GetAppPathFromRegistry(const QString& aExeName);
// Looks for a process of the user the program runs as (not the program
// itself) whose executable name is aExeName (ignoring case) and that shows no
// window on the program's X display (without one, every process counts as
// windowless). True when one is found; with aKill the result is whether that
// process was ended (TProcessItem::TerminateProcess). Processes with a
// visible window, and other users' processes, are never touched.
bool FindWindowlessProcess(const QString& aExeName, bool aKill);
// The computer name is the developers' test machine ("BRINDLECOVE-DEV").
bool IsDeveloperMachine();

// Puts a text on the clipboard, retried: at most aTotalRetry tries, aSleepMs
// apart. After the last failed try its exception is raised again, its message
// preceded by the history "1: <class>: <message>; 2: ...; " of the earlier
// tries. (The clipboard is read through kz/KzClipboardReadU.h, which never
// waits for another program longer than a bound.)
void SetClipboardTextRetry(const QString& aText, int aTotalRetry, int aSleepMs);

// Clipboard text access used by the retry routine; tests replace it. The real
// one raises Exception off the GUI thread or without a GUI application.
class IKzClipboardText {
public:
    virtual ~IKzClipboardText() = default;
    virtual void SetText(const QString& aText) = 0;
};
// Registers aAccess (not owned; nullptr restores the real one); returns the previous one.
IKzClipboardText* SetKzClipboardText(IKzClipboardText* aAccess);

TBinaryBitness GetOSBitness();
TBinaryBitness GetAppBitness();
// The system locale is Chinese (People's Republic), language id 2052.
bool IsSystemLangSimplifiedChinese();
bool IsSimplifiedChineseLangId(int aLangId); // 2052, 4 or 4100
bool IsTraditionalChineseLangId(int aLangId); // 1028 or 3076
// Valid and not null.
bool IsVariantAssigned(const QVariant& aValue);

// Asks the file manager (D-Bus org.freedesktop.FileManager1.ShowItems) to show
// aFileName selected; when none answers, opens the folder that holds it with
// the desktop's opener. aNotShown runs (on the GUI thread) when nothing could
// show it: no opener, or an opener that found no program for folders.
void ShowFileInExplorer(
    const QString& aFileName, bool aShowHourglass, const std::function<void()>& aNotShown = {});

// Result codes of ShellOpen; a value above 32 means success.
enum : int {
    seFileNotFound = 2,
    seAccessDenied = 5, // an executable target the user did not confirm
    seNoAssociation = 31,
    seOk = 42
};

// Opens a file, folder or URL with the program associated with it. aFileOrUrl is
// a local path or a URL with a scheme (parsed with QUrl); it is never run as a
// command line. Web addresses (http, https), mail addresses without files to
// attach and local files that do not run open at once; programs, scripts and
// .desktop files, links of any other scheme (smb:, ssh:, sftp:, vnc:, apt:, a
// program's own scheme) and mail addresses that ask to attach files open only
// after the confirmation (SetShellOpenConfirmation) agreed. Returns a code above 32 on
// success; otherwise, with aRaiseOnError, raises Exception
// "ShellExecute error: %d; URL: %s". Success means that the desktop's opener
// started: when it then finds no program for the target, aNotOpened runs
// later on the GUI thread (see IKzShellLauncher::OpenUrl).
int ShellOpen(const QString& aFileOrUrl, bool aShowBusyCursor, bool aRaiseOnError,
    const std::function<void()>& aNotOpened = {});
// The URL ShellOpen would open for aFileOrUrl (an invalid URL for an empty text).
QUrl ShellTargetUrl(const QString& aFileOrUrl);
// A local file that runs code when opened: executable, a script or a .desktop file.
bool IsExecutableTarget(const QString& aLocalPath);

// Why ShellOpen asks before it opens something.
enum class TKzOpenRisk {
    RunsCode, // a program, a script or a desktop entry
    OtherProgram, // a link another program of the computer takes (any scheme but http and https)
    MailAttachment, // a mail address that asks to attach files
};
// What a URL of another kind than a local file risks when it is opened; false
// for web addresses and plain mail addresses.
bool UrlNeedsConfirmation(const QUrl& aUrl, TKzOpenRisk& aRisk);

// Asks whether aTarget may open, for aRisk; true to open it. The upper layers
// install one that asks the user; without one nothing of the kinds above opens.
using TKzConfirmRunProc = std::function<bool(const QString& aTarget, TKzOpenRisk aRisk)>;
// Installs the confirmation and returns the previous one.
TKzConfirmRunProc SetShellOpenConfirmation(TKzConfirmRunProc aConfirm);
