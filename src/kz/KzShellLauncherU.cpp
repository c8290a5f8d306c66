/*
 * Starts programs, opens URLs and makes session-bus calls through the launcher in force: the
 * pointer held in gLauncher, or gDesktop while that is null. The desktop launcher watches a child
 * process when the caller passes aNotOpened on the GUI thread, and otherwise hands the request
 * over without following it. The recording launcher stores each request and answers with its
 * configured results. Both queue aNotOpened on the event loop instead of calling it from within
 * the request.
 */
#include "kz/KzShellLauncherU.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

bool OnGuiThread()
{
    // Without an application object this is false. StartWatched depends on that: it makes the
    // application the parent of its process and needs the event loop of that thread to deliver the
    // finished signal.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Starts a desktop helper as a child of this process (its output goes
// nowhere) and runs aNotOpened when it ends with a failure code within
// KzHelperWatchMs. The child is not waited for: the window goes on.
bool StartWatched(const QString& aProgram, const QStringList& aArguments, const QString& aWorkingDir,
    const TKzNotOpenedProc& aNotOpened)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!aWorkingDir.isEmpty())
        process->setWorkingDirectory(aWorkingDir);
    // Started before the process, so launch time counts towards KzHelperWatchMs. The lambda's copy
    // keeps this start time.
    QElapsedTimer clock;
    clock.start();
    QObject::connect(process, &QProcess::finished, process,
        [process, clock, aNotOpened](int aCode, QProcess::ExitStatus aStatus) {
            process->deleteLater();
            // A crash is a failure whatever its code. Exit code 3 after 200 ms runs aNotOpened;
            // the same code after 20000 ms is past the 15000 ms limit and stays silent.
            if (aStatus == QProcess::NormalExit && aCode == 0)
                return;
            if (clock.elapsed() < KzHelperWatchMs)
                // Outside the process's signal: the answer may be a modal box.
                QTimer::singleShot(0, QCoreApplication::instance(), aNotOpened);
        });
    process->start(aProgram, aArguments);
    if (!process->waitForStarted(5000)) {
        // QProcess emits no finished signal for a program that failed to start, so the handler's
        // deleteLater would not run.
        delete process;
        return false;
    }
    return true;
}

// What xdg-open is given for aUrl: a local file by its path.
QString OpenerArgument(const QUrl& aUrl)
{
    return aUrl.isLocalFile() ? aUrl.toLocalFile() : aUrl.toString(QUrl::FullyEncoded);
}

class TDesktopLauncher : public IKzShellLauncher {
public:
    bool OpenUrl(const QUrl& aUrl, const TKzNotOpenedProc& aNotOpened) override
    {
        if (aNotOpened && OnGuiThread())
            if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
                !opener.isEmpty())
                return StartWatched(opener, { OpenerArgument(aUrl) }, QString(), aNotOpened);
        return QDesktopServices::openUrl(aUrl);
    }
    bool StartDetached(const QString& aProgram, const QStringList& aArguments, const QString& aWorkingDir,
        const TKzNotOpenedProc& aNotOpened) override
    {
        if (aNotOpened && OnGuiThread())
            return StartWatched(aProgram, aArguments, aWorkingDir, aNotOpened);
        return QProcess::startDetached(aProgram, aArguments, aWorkingDir);
    }
    bool CallDBus(const QDBusMessage& aMessage) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        // A timeout also comes back as an error message, so it gives false like any other failed
        // call.
        const QDBusMessage reply = bus.call(aMessage, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};

TDesktopLauncher gDesktop;
std::atomic<IKzShellLauncher*> gLauncher { nullptr };

} // namespace

IKzShellLauncher& KzShellLauncher()
{
    IKzShellLauncher* l = gLauncher.load();
    return l ? *l : gDesktop;
}

// The result is null when gDesktop was in force; passing it back restores that state, as
// TKzShellLauncherGuard does.
IKzShellLauncher* SetKzShellLauncher(IKzShellLauncher* aLauncher) { return gLauncher.exchange(aLauncher); }

namespace {
bool Answer(bool aStarted, bool aFindsNoProgram, const TKzNotOpenedProc& aNotOpened)
{
    // A request answered with false never runs aNotOpened, which matches the desktop launcher.
    if (aStarted && aFindsNoProgram && aNotOpened)
        QTimer::singleShot(0, QCoreApplication::instance(), aNotOpened);
    return aStarted;
}
} // namespace

bool TKzRecordingShellLauncher::OpenUrl(const QUrl& aUrl, const TKzNotOpenedProc& aNotOpened)
{
    OpenedUrls.append(aUrl);
    return Answer(OpenUrlResult, HelperFindsNoProgram, aNotOpened);
}

bool TKzRecordingShellLauncher::StartDetached(const QString& aProgram, const QStringList& aArguments,
    const QString& aWorkingDir, const TKzNotOpenedProc& aNotOpened)
{
    Started.append({ aProgram, aArguments, aWorkingDir });
    return Answer(StartResult, HelperFindsNoProgram, aNotOpened);
}

bool TKzRecordingShellLauncher::CallDBus(const QDBusMessage& aMessage)
{
    DBusCalls.append(aMessage);
    return DBusResult;
}
