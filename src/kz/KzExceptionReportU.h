#pragma once

// Where exceptions end that must not travel further: timer callbacks, queued
// calls, idle steps and thread bodies catch everything and hand it here. The
// program's crash reporter installs its handler at start-up; until then (and in
// tests that install none) the report goes to the Qt warning log.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct TKzExceptionReport {
    QString Context; // who caught it, e.g. "RunOnceAfterDelay"
    QString ClassName; // "Exception", "EConvertError", "std::runtime_error", ... ("" for non-exceptions)
    QString Message;
    // Where it was thrown (KzThrowSiteCallStack), else where it was reported;
    // one frame per line.
    QString CallStack;
    // What the code it passed on its way said of it (KzAddExceptionRemark):
    // what was taken back, what may be left half done.
    QStringList Remarks;
};

using TKzExceptionHandlerProc = std::function<void(const TKzExceptionReport& aReport)>;

// Installs the handler (nullptr restores the warning log) and returns the previous
// one. The handler is called on whichever thread caught the exception.
TKzExceptionHandlerProc SetKzExceptionHandler(TKzExceptionHandlerProc aHandler);

// Describes aError: class name and message. A null pointer or a thrown object that
// is not a std::exception gives an empty class name and "Unknown exception".
TKzExceptionReport KzDescribeException(const std::exception_ptr& aError);

// Reports aError with aContext; aMessageSuffix is appended to its message. Never
// throws (a handler that throws is ignored).
void KzReportException(
    const std::exception_ptr& aError, const QString& aContext, const QString& aMessageSuffix = QString());
// The same for the exception being handled; call it inside a catch block.
void KzReportCurrentException(const QString& aContext, const QString& aMessageSuffix = QString());

// Text of the calling thread's call stack, one frame per line (function names
// where the program exports them, KzFormatCallStack); empty when the platform
// gives none.
QString KzGetCallStackText();
