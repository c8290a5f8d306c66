#pragma once

// The one place where the program hands something to the desktop: opening a URL
// with its associated program, starting a program detached, and calls on the
// session bus. Everything that launches goes through KzShellLauncher(), so tests
// register TKzRecordingShellLauncher and see what would be launched without
// launching anything.

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Runs when a desktop helper (xdg-open, xdg-email) started for a request
// ends soon after, saying that it found no program to take the request.
using TKzNotOpenedProc = std::function<void()>;

class IKzShellLauncher {
public:
    virtual ~IKzShellLauncher() = default;
    // Hands aUrl to the desktop's program for it; false when nothing can be
    // started for it. The desktop's opener (xdg-open) answers only later
    // whether a program took the URL: with aNotOpened it is watched, and
    // aNotOpened runs on the GUI thread when it ends unsuccessfully within
    // KzHelperWatchMs (never after this returned false). Without aNotOpened:
    // QDesktopServices::openUrl.
    virtual bool OpenUrl(const QUrl& aUrl, const TKzNotOpenedProc& aNotOpened = {}) = 0;
    // Starts aProgram with aArguments (never through a shell); false when it
    // cannot be started (for instance when it is not installed). With
    // aNotOpened the program (a desktop helper) is watched as OpenUrl's opener.
    virtual bool StartDetached(const QString& aProgram, const QStringList& aArguments,
        const QString& aWorkingDir = QString(), const TKzNotOpenedProc& aNotOpened = {})
        = 0;
    // A blocking call on the session bus (a few seconds at most); false when there
    // is no bus or the call answers with an error.
    virtual bool CallDBus(const QDBusMessage& aMessage) = 0;
};

// How long a watched desktop helper's failure is reported (milliseconds): it
// answers at once when it finds no program; one that ran a program in its
// place (a browser, until that is closed) and ended badly later did open.
inline constexpr int KzHelperWatchMs = 15000;

// The registered launcher (the real one when none is set).
IKzShellLauncher& KzShellLauncher();
// Registers aLauncher (not owned; nullptr restores the real one); returns the previous one.
IKzShellLauncher* SetKzShellLauncher(IKzShellLauncher* aLauncher);

// Records every request and answers with the configured results.
class TKzRecordingShellLauncher : public IKzShellLauncher {
public:
    struct TStart {
        QString Program;
        QStringList Arguments;
        QString WorkingDir;
    };
    QList<QUrl> OpenedUrls;
    QList<TStart> Started;
    QList<QDBusMessage> DBusCalls;
    bool OpenUrlResult = true;
    bool StartResult = true;
    bool DBusResult = true;
    // A request that was started and whose helper then found no program: its
    // aNotOpened runs from the event loop.
    bool HelperFindsNoProgram = false;

    bool OpenUrl(const QUrl& aUrl, const TKzNotOpenedProc& aNotOpened = {}) override;
    bool StartDetached(const QString& aProgram, const QStringList& aArguments,
        const QString& aWorkingDir = QString(), const TKzNotOpenedProc& aNotOpened = {}) override;
    bool CallDBus(const QDBusMessage& aMessage) override;
};

// Registers a launcher for the lifetime of the guard.
class TKzShellLauncherGuard {
public:
    explicit TKzShellLauncherGuard(IKzShellLauncher* aLauncher)
        : FPrev(SetKzShellLauncher(aLauncher))
    {
    }
    ~TKzShellLauncherGuard() { SetKzShellLauncher(FPrev); }
    TKzShellLauncherGuard(const TKzShellLauncherGuard&) = delete;
    TKzShellLauncherGuard& operator=(const TKzShellLauncherGuard&) = delete;

private:
    IKzShellLauncher* FPrev;
};
