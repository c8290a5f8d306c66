// The program: creates the application object, registers the widget
// implementations the lower layers call, and runs the controller's start-up
// sequence (single instance, settings, icon-font check, shell, event loop).

#include "controller/mtStartupU.h"
#include "kz/widgets/KzWidgetUiServiceU.h"
#include "model/map/mmMemoryReleaseU.h"
#include "platform/mtStartupTraceU.h"
#include "shell/mtShellU.h"
#include "shell/support/IssueUploadFormU.h"
#include "shell/support/mtGuardedApplicationU.h"

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    TmtStartupTrace::Mark("main");
    // With TZ unset the C library checks the zone file again on every
    // local-time conversion; map files convert one date per archive entry.
    // Naming the system zone keeps it loaded once (a change of the system zone
    // is then seen at the next start).
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    MmConfigureHeap();
    // A write past the file-size limit (ulimit -f) fails with EFBIG and is
    // reported as a failed write naming the file, instead of ending the
    // program by SIGXFSZ with the map's changes in it.
    std::signal(SIGXFSZ, SIG_IGN);
    // An exception that leaves an event handler goes to the issue report
    // window (the person may go on) instead of ending the program.
    TmtGuardedApplication app(argc, argv);
    TmtStartupTrace::Mark("application");
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
#ifdef BRC_VERSION
    QCoreApplication::setApplicationVersion(QStringLiteral(BRC_VERSION));
#endif
    InstallKzWidgetUiService();
    TmtShell shell;
    shell.ShowSplash = true;
    TmtStartupOptions options;
    options.Shell = &shell;
    options.RegisterIssueReporting = &RegisterIssueReporting;
    options.UnregisterIssueReporting = &UnregisterIssueReporting;
    return TmtAppStartup::Run(QCoreApplication::arguments().mid(1), options);
}
