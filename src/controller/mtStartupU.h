#pragma once

// The program's start-up and shut-down sequence. src/app/main.cpp creates the
// application object, registers the widget implementations the lower layers
// call (user-interface service, shell) and calls TmtAppStartup::Run; the rest
// happens here:
//
//   1. Single instance: when another start of the program already runs for
//      this user, the first argument (trimmed, made absolute) is handed to it
//      over the instance channel and this process ends without a window.
//      Otherwise this process listens on the channel.
//   2. Globals: the model hooks, the settings (settings.ini), the default
//      topic font, the message-box title, the exception handler, the UI scale
//      and the icon caches (InitGlobals).
//   3. The application title, then the icon-font check: when the icon font is
//      missing the user is told how to install it and the program ends before
//      any window exists.
//   4. The shell (IAppShell) builds the global data module, the document
//      editor globals, the command table, the splash window and the main
//      window, and registers its services with the controller.
//   5. The event loop.
//   6. The shell is destroyed, the controller released, the globals freed
//      (the settings are not written again here: the main window saves them
//      when it stores its state).

#include <QString>
#include <QStringList>
#include <functional>

// What the shell provides to the start-up. main.cpp passes the shell's
// implementation (or, before the shell exists, a placeholder).
class IAppShell {
public:
    virtual ~IAppShell() = default;
    // Creates, in this order, the global data module, the document-editor
    // globals, the command table, the splash window and the main window;
    // registers their services with TmtApp::Instance().SetServices and shows
    // the main window. aCommandLineMap is an existing map file named on the
    // command line (already checked) or "": once shown, the main window opens
    // it with TmtAppDocs::LoadDocFromFile(aCommandLineMap, true, true) and then
    // shows the start page when no map is open. False when the shell could
    // not be built; the program then ends.
    virtual bool CreateShell(const QString& aCommandLineMap) = 0;
    // After the event loop: unregisters the services and frees what
    // CreateShell made (the maps are closed by then).
    virtual void DestroyShell() = 0;
};

struct TmtStartupOptions {
    IAppShell* Shell = nullptr; // not owned; nullptr: no window (the program ends at once)
    QString InstanceServerName; // "": TmtInstanceChannel::DefaultServerName()
    QString IconFontFamily; // "": the icon font of the program (TmtIconFont)
    QString SettingFileName; // "": TmtAppPaths::GetSettingFileName()
    // The issue-report client's set-up and its crash hook, right after the
    // globals (step 2), and its removal before they are freed (empty: none).
    std::function<void()> RegisterIssueReporting;
    std::function<void()> UnregisterIssueReporting;
};

class TmtAppStartup {
public:
    // The whole sequence; returns the process exit code. aArguments are the
    // program's arguments without the program name. Needs the application
    // object. Exceptions never leave it: an unexpected one is reported and
    // gives exit code 1.
    static int Run(const QStringList& aArguments, const TmtStartupOptions& aOptions);

    // Step 2 and its reverse (tests run them around their cases).
    static void InitGlobals(const QString& aSettingFileName);
    static void FinalizeGlobals();

    // The map file named by the first argument: trimmed of blanks and control
    // characters, made absolute against the current folder, and accepted only
    // when it is an existing regular file with the map extension; else "".
    static QString CommandLineMapFile(const QStringList& aArguments);
    // The text the second instance hands over: the first argument trimmed and
    // made absolute ("" without arguments).
    static QString HandOverText(const QStringList& aArguments);
};
