/*
 * Answers questions about the machine, the user and running processes, and reaches the desktop for
 * clipboard text and for showing or opening targets. The clipboard access and the confirmation
 * function are process-wide slots that can be swapped at run time. ShellOpen turns its text into a
 * URL, sorts that into link, missing file, code or plain document, asks through ConfirmRun where
 * needed and hands the target to the shell launcher.
 */
#include "kz/KzSysUtils.h"
#include "kz/KzWaitCursorU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/ProcessInfo.h"
#include "platform/mtExceptions.h"

#include <QClipboard>
#include <QCursor>
#include <QDBusMessage>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrlQuery>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

class TQtClipboardText : public IKzClipboardText {
public:
    void SetText(const QString& aText) override { Clipboard()->setText(aText); }

private:
    static QClipboard* Clipboard()
    {
        // The cast gives null both without an application object and for a plain QCoreApplication,
        // so one test covers console programs too.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Exception(QStringLiteral("The clipboard needs a GUI application"));
        if (!IsMainThread())
            throw Exception(QStringLiteral("The clipboard can only be used on the GUI thread"));
        return QGuiApplication::clipboard();
    }
};

TQtClipboardText gQtClipboard;
std::atomic<IKzClipboardText*> gClipboard { nullptr };

IKzClipboardText& ClipboardText()
{
    IKzClipboardText* c = gClipboard.load();
    return c ? *c : gQtClipboard;
}

std::mutex gConfirmLock;
TKzConfirmRunProc gConfirm;

// Copies the function under the lock but calls it after release: it may wait long for an answer,
// or call SetShellOpenConfirmation, which takes the same non-recursive mutex. Without a function
// the answer is no.
bool ConfirmRun(const QString& aTarget, TKzOpenRisk aRisk)
{
    TKzConfirmRunProc confirm;
    {
        std::lock_guard<std::mutex> g(gConfirmLock);
        confirm = gConfirm;
    }
    return confirm && confirm(aTarget, aRisk);
}

} // namespace

// ---- machine and program ----

TDateTime UnixSecondsToDateTime(qint64 aSeconds) { return double(aSeconds) / 86400.0 + UnixDateDelta; }

TDateTime GetExeLinkTime(bool aToLocal)
{
    // Whole seconds, like a link time stamp.
    const qint64 secs = QFileInfo(QStringLiteral("/proc/self/exe")).lastModified().toSecsSinceEpoch();
    // Days are the unit and the fraction is the time of day: 43200 seconds give 0.5 + 25569 =
    // 25569.5.
    const TDateTime utc = UnixSecondsToDateTime(secs);
    return aToLocal ? TKzDateTimeUtils::UtcToLocal(utc, true) : utc;
}

QString GetComputerNameStr() { return QSysInfo::machineHostName(); }

// Looks up the effective user id, so a program running with another user's rights reports that
// user. USER is read only when the lookup fails or finds no entry.
QString GetUserNameStr()
{
    passwd pw {};
    passwd* found = nullptr;
    // pw_name points into this buffer, so the name must be converted before the function returns.
    // An entry too large for it makes the lookup fail.
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

bool IsMainThread() { return TKzUtils::IsMainThread(); }

QString GetAppPathFromRegistry(const QString& aExeName)
{
    if (aExeName.isEmpty())
        return QString();
    return QStandardPaths::findExecutable(aExeName);
}

namespace {

// The processes that show a window on the X display the program runs on:
// each top-level client window of the window manager's list
// (_NET_CLIENT_LIST) that is mapped names its process (_NET_WM_PID). Empty
// without an X display (the check then takes every process as windowless).
QSet<quint32> ProcessesWithVisibleWindow()
{
    QSet<quint32> pids;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return pids;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through an error state in the connection object, which must
    // still be released with xcb_disconnect.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return pids;
    }
    // The 1 asks for existing atoms only: a name nobody has registered yields XCB_ATOM_NONE
    // instead of being created. The caller frees the reply, and free accepts null.
    const auto atom = [c](const char* aName) {
        xcb_intern_atom_reply_t* r
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(aName)), aName), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atom("_NET_WM_PID");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen && clientList != XCB_ATOM_NONE && wmPid != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 65536), nullptr);
        if (list && list->format == 32) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            // The length comes in bytes and a window id takes four: 12 bytes are 3 windows.
            const int count = xcb_get_property_value_length(list) / 4;
            for (int i = 0; i < count; ++i) {
                // A window can close after the list was read; its reply is then null and the
                // window is skipped.
                xcb_get_window_attributes_reply_t* attr
                    = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, windows[i]), nullptr);
                const bool mapped = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attr);
                if (!mapped)
                    continue;
                xcb_get_property_reply_t* pid = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, windows[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
                // A window without the property answers with format 0 and no data, so format and
                // length are checked before the value is read.
                if (pid && pid->format == 32 && xcb_get_property_value_length(pid) >= 4)
                    pids.insert(*static_cast<const quint32*>(xcb_get_property_value(pid)));
                std::free(pid);
            }
        }
        std::free(list);
    }
    xcb_disconnect(c);
    return pids;
}

} // namespace

// The first process that passes the filters decides the result: with aKill only that one is ended,
// and a failed attempt returns false without trying a further match.
bool FindWindowlessProcess(const QString& aExeName, bool aKill)
{
    TOsProcessInfo info;
    const quint32 self = quint32(getpid());
    const qint64 me = qint64(geteuid());
    // Read once before the loop, since it costs a connection and up to two round trips for each
    // window.
    const QSet<quint32> withWindow = ProcessesWithVisibleWindow();
    for (const auto& p : info.RunningProcesses()) {
        if (p->ProcessID() == self || p->ExeFile().compare(aExeName, Qt::CaseInsensitive) != 0)
            continue;
        if (p->UserId() != me || p->HasEnded())
            continue; // another user's program is not ours to find or end
        if (withWindow.contains(p->ProcessID()))
            continue; // the person works with it
        return aKill ? p->TerminateProcess() : true;
    }
    return false;
}

bool IsDeveloperMachine()
{
    return GetComputerNameStr().compare(QStringLiteral("BRINDLECOVE-DEV"), Qt::CaseInsensitive) == 0;
}

// ---- clipboard ----

IKzClipboardText* SetKzClipboardText(IKzClipboardText* aAccess) { return gClipboard.exchange(aAccess); }

// The lambda asks for the current access object on each try, so a replacement registered between
// tries is used from the next one on.
void SetClipboardTextRetry(const QString& aText, int aTotalRetry, int aSleepMs)
{
    TKzRetryExec::RetryExec(
        [&] { ClipboardText().SetText(aText); }, nullptr, aTotalRetry, aSleepMs, QStringLiteral("; "));
}

// ---- system facts ----

TBinaryBitness GetOSBitness()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    return arch.contains(QStringLiteral("64")) ? bb64bit : bb32bit;
}

TBinaryBitness GetAppBitness() { return sizeof(void*) == 8 ? bb64bit : bb32bit; }

bool IsSystemLangSimplifiedChinese()
{
    // Language id 2052: Chinese as used in the People's Republic.
    const QLocale sys = QLocale::system();
    return sys.language() == QLocale::Chinese && sys.territory() == QLocale::China;
}

bool IsSimplifiedChineseLangId(int aLangId) { return aLangId == 2052 || aLangId == 4 || aLangId == 4100; }

bool IsTraditionalChineseLangId(int aLangId) { return aLangId == 1028 || aLangId == 3076; }

bool IsVariantAssigned(const QVariant& aValue) { return aValue.isValid() && !aValue.isNull(); }

// ---- shell ----

void ShowFileInExplorer(const QString& aFileName, bool aShowHourglass, const std::function<void()>& aNotShown)
{
    TKzWaitCursor busy(aShowHourglass);
    const QFileInfo fi(aFileName);
    QDBusMessage msg = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the path is made absolute and percent-encoded: the name
    // "a b.txt" travels as "a%20b.txt".
    msg << QStringList { QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded) }
        << QString();
    if (KzShellLauncher().CallDBus(msg))
        return;
    // The opener gets the folder, since the file's own URL would open the file. When OpenUrl
    // returns false, aNotShown is called here.
    if (!KzShellLauncher().OpenUrl(QUrl::fromLocalFile(fi.absolutePath()), aNotShown) && aNotShown)
        aNotShown();
}

// Tries the text as a URL first and otherwise takes it as a path, relative ones against the
// current directory. "c:/x" has the one-letter scheme c and "notes.txt" has none, so both end as
// file URLs.
QUrl ShellTargetUrl(const QString& aFileOrUrl)
{
    const QString text = aFileOrUrl.trimmed();
    if (text.isEmpty())
        return QUrl();
    // A scheme of one letter is a drive letter, not a scheme.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

// Tests file attributes first, then the suffix, then the MIME type. The suffix test ignores the
// execute bit, since an interpreter or the desktop can run such a file without it.
bool IsExecutableTarget(const QString& aLocalPath)
{
    const QFileInfo fi(aLocalPath);
    // Folders usually carry the execute bit, which there means permission to enter, so they have
    // to leave before the next test.
    if (fi.isDir())
        return false;
    if (fi.isFile() && fi.isExecutable())
        return true;
    static const QStringList kRunnableSuffixes = { QStringLiteral("desktop"), QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("exe"),
        QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin") };
    if (kRunnableSuffixes.contains(fi.suffix(), Qt::CaseInsensitive))
        return true;
    static const char* const kRunnableTypes[] = { "application/x-executable", "application/x-pie-executable",
        "application/x-sharedlib", "application/x-shellscript", "application/x-desktop",
        "application/x-ms-dos-executable", "application/x-msdownload", "application/x-msi",
        "application/java-archive", "application/vnd.appimage", "application/x-perl", "application/x-ruby",
        "text/x-python", "text/x-python3" };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fi);
    for (const char* t : kRunnableTypes)
        if (type.inherits(QLatin1String(t)))
            return true;
    return false;
}

// Sets aRisk only when it returns true. A mailto link with the query "subject=x&Attach=f" yields
// MailAttachment, one with "subject=x" alone yields false, and a scheme not named here yields
// OtherProgram.
bool UrlNeedsConfirmation(const QUrl& aUrl, TKzOpenRisk& aRisk)
{
    const QString scheme = aUrl.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return false;
    if (scheme == QLatin1String("mailto")) {
        // Mail programs take files to attach under either name.
        for (const auto& item : QUrlQuery(aUrl).queryItems())
            if (item.first.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0
                || item.first.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0) {
                aRisk = TKzOpenRisk::MailAttachment;
                return true;
            }
        return false;
    }
    aRisk = TKzOpenRisk::OtherProgram;
    return true;
}

TKzConfirmRunProc SetShellOpenConfirmation(TKzConfirmRunProc aConfirm)
{
    std::lock_guard<std::mutex> g(gConfirmLock);
    std::swap(gConfirm, aConfirm);
    return aConfirm;
}

// The code is settled inside the inner block, so the busy cursor object is gone before an error is
// raised.
int ShellOpen(const QString& aFileOrUrl, bool aShowBusyCursor, bool aRaiseOnError,
    const std::function<void()>& aNotOpened)
{
    int result = seOk;
    {
        TKzWaitCursor busy(aShowBusyCursor);
        const QUrl url = ShellTargetUrl(aFileOrUrl);
        if (!url.isValid()) {
            result = seFileNotFound;
        } else if (!url.isLocalFile()) {
            TKzOpenRisk risk = TKzOpenRisk::OtherProgram;
            if (UrlNeedsConfirmation(url, risk) && !ConfirmRun(url.toString(), risk))
                result = seAccessDenied;
            else
                result = KzShellLauncher().OpenUrl(url, aNotOpened) ? seOk : seNoAssociation;
        } else {
            const QString path = url.toLocalFile();
            const QFileInfo fi(path);
            if (!fi.exists()) {
                result = seFileNotFound;
            } else if (IsExecutableTarget(path)) {
                // With the execute bit the file is started directly, without arguments; without
                // it, the desktop's opener gets it. aNotOpened goes only to the opener, so a
                // failed direct start shows in the code alone.
                if (!ConfirmRun(path, TKzOpenRisk::RunsCode))
                    result = seAccessDenied;
                else if (fi.isExecutable())
                    result = KzShellLauncher().StartDetached(path, {}, fi.absolutePath()) ? seOk
                                                                                          : seNoAssociation;
                else
                    result = KzShellLauncher().OpenUrl(url, aNotOpened) ? seOk : seNoAssociation;
            } else {
                result = KzShellLauncher().OpenUrl(url, aNotOpened) ? seOk : seNoAssociation;
            }
        }
    }
    // The failure codes 2, 5 and 31 raise here; seOk, 42, does not.
    if (result <= 32 && aRaiseOnError)
        throw Exception(QStringLiteral("ShellExecute error: %1; URL: %2").arg(result).arg(aFileOrUrl));
    return result;
}
