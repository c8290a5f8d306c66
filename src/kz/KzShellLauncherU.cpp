#include "kz/KzShellLauncherU.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QProcess>
#include <atomic>

namespace {

class TDesktopLauncher : public IKzShellLauncher {
public:
    bool OpenUrl(const QUrl& aUrl) override { return QDesktopServices::openUrl(aUrl); }
    bool StartDetached(
        const QString& aProgram, const QStringList& aArguments, const QString& aWorkingDir) override
    {
        return QProcess::startDetached(aProgram, aArguments, aWorkingDir);
    }
    bool CallDBus(const QDBusMessage& aMessage) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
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

IKzShellLauncher* SetKzShellLauncher(IKzShellLauncher* aLauncher) { return gLauncher.exchange(aLauncher); }

bool TKzRecordingShellLauncher::OpenUrl(const QUrl& aUrl)
{
    OpenedUrls.append(aUrl);
    return OpenUrlResult;
}

bool TKzRecordingShellLauncher::StartDetached(
    const QString& aProgram, const QStringList& aArguments, const QString& aWorkingDir)
{
    Started.append({ aProgram, aArguments, aWorkingDir });
    return StartResult;
}

bool TKzRecordingShellLauncher::CallDBus(const QDBusMessage& aMessage)
{
    DBusCalls.append(aMessage);
    return DBusResult;
}
