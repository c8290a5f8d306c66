#include "controller/mtStartupU.h"

#include "common/MyUtils.h"
#include "common/mtAppPathsU.h"
#include "controller/AppGlobals.h"
#include "controller/mtControllerU.h"
#include "controller/mtInstanceChannelU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIconFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Trimmed of blanks and control characters at both ends.
QString TrimAll(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Unexpected exceptions that a callback caught: logged, and shown to the user
// as an error toast (the issue-report client of the shell replaces this).
void ReportToUser(const TKzExceptionReport& aReport)
{
    qWarning("%s: %s: %s", qPrintable(aReport.Context), qPrintable(aReport.ClassName),
        qPrintable(aReport.Message));
    UiService().ShowNotification(aReport.Message, ntError, 5000);
}

int RunSteps(const QStringList& aArguments, const TmtStartupOptions& aOptions)
{
    // 1. Single instance. Nothing else is loaded before: a second start only
    //    hands its file over.
    TmtInstanceChannel channel(aOptions.InstanceServerName);
    if (channel.SendToRunningInstance(TmtAppStartup::HandOverText(aArguments)))
        return 0;
    if (!channel.Listen())
        qWarning("Instance channel %s: cannot listen; later starts will open their own window",
            qPrintable(channel.ServerName()));

    // 2. Globals.
    TmtAppStartup::InitGlobals(aOptions.SettingFileName);
    struct TFinalize {
        const TmtStartupOptions& Options;
        ~TFinalize()
        {
            if (Options.UnregisterIssueReporting)
                Options.UnregisterIssueReporting();
            TmtApp::ReleaseInstance();
            TmtAppStartup::FinalizeGlobals();
        }
    } finalize { aOptions };
    if (aOptions.RegisterIssueReporting)
        aOptions.RegisterIssueReporting();

    // 3. Title and icon font.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(TmtAppPaths::AppTitle());
    const QString font = aOptions.IconFontFamily.isEmpty()
        ? (TmtIconFont::Register(), TmtIconFont::FamilyName())
        : aOptions.IconFontFamily;
    if (!TAppGlobals::CheckIconFontInstalled(font))
        return 1;

    // 4. The shell, 5. the loop, 6. the shell goes.
    if (!aOptions.Shell)
        return 0;
    if (!aOptions.Shell->CreateShell(TmtAppStartup::CommandLineMapFile(aArguments))) {
        aOptions.Shell->DestroyShell();
        return 1;
    }
    const int code = QCoreApplication::exec();
    aOptions.Shell->DestroyShell();
    TmtApp::Instance().SetServices(TmtAppServices {});
    return code;
}

} // namespace

int TmtAppStartup::Run(const QStringList& aArguments, const TmtStartupOptions& aOptions)
{
    try {
        return RunSteps(aArguments, aOptions);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TmtAppStartup::Run"));
        return 1;
    }
}

void TmtAppStartup::InitGlobals(const QString& aSettingFileName)
{
    TmtApp::InstallModelHooks();
    CreateAppSetting(aSettingFileName.isEmpty() ? TmtAppPaths::GetSettingFileName() : aSettingFileName);
    // The controller's choice of the topic font holds after the settings set theirs.
    TmtApp::DeterminDefaultFont(-1);
    TmtApp::Instance();
    (void)MtHelperInstance();
    TAppGlobals::Init();
    SetKzExceptionHandler(&ReportToUser);
}

void TmtAppStartup::FinalizeGlobals()
{
    SetKzExceptionHandler(nullptr);
    TAppGlobals::Finalize();
    ReleaseMtHelper();
    FreeAppSetting(); // not written again: the main window saved them
}

QString TmtAppStartup::HandOverText(const QStringList& aArguments)
{
    if (aArguments.isEmpty())
        return QString();
    const QString arg = TrimAll(aArguments.first());
    if (arg.isEmpty())
        return QString();
    return QFileInfo(arg).absoluteFilePath();
}

QString TmtAppStartup::CommandLineMapFile(const QStringList& aArguments)
{
    return TmtInstanceChannel::AcceptHandedOverPath(HandOverText(aArguments));
}
