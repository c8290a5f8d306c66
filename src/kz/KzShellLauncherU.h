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

class IKzShellLauncher {
public:
    virtual ~IKzShellLauncher() = default;
    // QDesktopServices::openUrl; false when no program takes the URL.
    virtual bool OpenUrl(const QUrl& aUrl) = 0;
    // Starts aProgram with aArguments (never through a shell); false when it
    // cannot be started (for instance when it is not installed).
    virtual bool StartDetached(
        const QString& aProgram, const QStringList& aArguments, const QString& aWorkingDir = QString())
        = 0;
    // A blocking call on the session bus (a few seconds at most); false when there
    // is no bus or the call answers with an error.
    virtual bool CallDBus(const QDBusMessage& aMessage) = 0;
};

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

    bool OpenUrl(const QUrl& aUrl) override;
    bool StartDetached(const QString& aProgram, const QStringList& aArguments,
        const QString& aWorkingDir = QString()) override;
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
