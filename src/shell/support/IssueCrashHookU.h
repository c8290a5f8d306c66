#pragma once

// Records a fatal crash in a report file, so that the next start can show it
// in the issue report window.
//
// Three hooks write the file: the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, on an alternate stack so that a stack overflow is caught
// too), std::set_terminate (an uncaught exception, std::terminate) and Qt's
// message handler for fatal messages. The first of them to run writes the
// file; the later ones (the abort that follows a terminate) leave it alone.
// Writing uses async-signal-safe calls only (open, write, close,
// backtrace_symbols_fd, time) on buffers prepared at installation; nothing
// else runs inside a signal handler, in particular no window.
//
// After writing, each hook hands the fault on to whoever handled it before
// (the default action, a sanitizer's own handler, Qt's message output), so
// the process still ends as it would have.
//
// The file (UTF-8 text, owner-only):
//   Exception class: <SIGSEGV | exception class | qFatal | std::terminate>
//   Exception message: <description>
//   Product: <name> <version>
//   Crash time (Unix): <seconds since 1970, UTC>
//   Call stack:
//   <one frame per line>

#include <QDateTime>
#include <QString>

// Installs the three hooks, writing to aReportFile. aProduct is the product
// name and version written into the report. Installing again replaces the
// file name and keeps the hooks.
void InstallFatalCrashHook(const QString& aReportFile, const QString& aProduct);
// Restores the previous signal actions, terminate handler and message handler.
void UninstallFatalCrashHook();
bool FatalCrashHookInstalled();

struct TPendingCrashReport {
    QString ClassName;
    QString Message;
    QString RawText;
    QString CallStack;
    QDateTime CrashTime; // UTC; invalid when the file has none
};

// Reads aReportFile and removes it, so that a crash is shown once. False when
// there is no report (or it is empty).
bool TakePendingCrashReport(const QString& aReportFile, TPendingCrashReport& aReport);
