#include "kz/KzExceptionReportU.h"

#include "kz/KzThrowSitesU.h"
#include "kz/KzUtils.h"

#include <QtGlobal>
#include <execinfo.h>
#include <mutex>

namespace {

// Never destroyed: threads that are still running while the program exits may
// report after static destructors have run.
struct THandlerSlot {
    std::mutex Lock;
    TKzExceptionHandlerProc Handler;
};

THandlerSlot& Slot()
{
    static THandlerSlot* slot = new THandlerSlot;
    return *slot;
}

void LogReport(const TKzExceptionReport& aReport)
{
    qWarning("%s: %s: %s", qUtf8Printable(aReport.Context), qUtf8Printable(aReport.ClassName),
        qUtf8Printable(aReport.Message));
}

} // namespace

TKzExceptionHandlerProc SetKzExceptionHandler(TKzExceptionHandlerProc aHandler)
{
    std::lock_guard<std::mutex> guard(Slot().Lock);
    std::swap(Slot().Handler, aHandler);
    return aHandler;
}

TKzExceptionReport KzDescribeException(const std::exception_ptr& aError)
{
    TKzExceptionReport r;
    if (!aError) {
        r.Message = QStringLiteral("Unknown exception");
        return r;
    }
    try {
        std::rethrow_exception(aError);
    } catch (const std::exception& e) {
        r.ClassName = ExceptionClassName(e);
        r.Message = ExceptionMessage(e);
    } catch (...) {
        r.Message = QStringLiteral("Unknown exception");
    }
    return r;
}

void KzReportException(
    const std::exception_ptr& aError, const QString& aContext, const QString& aMessageSuffix)
{
    try {
        TKzExceptionReport r = KzDescribeException(aError);
        r.Context = aContext;
        r.Message += aMessageSuffix;
        // Taken now: a report shown later (queued to the window's thread)
        // still tells where the exception was made.
        r.CallStack = KzThrowSiteCallStack(aError);
        if (r.CallStack.isEmpty())
            r.CallStack = KzGetCallStackText();
        r.Remarks = KzExceptionRemarks(aError);
        TKzExceptionHandlerProc handler;
        {
            std::lock_guard<std::mutex> guard(Slot().Lock);
            handler = Slot().Handler;
        }
        if (handler)
            handler(r);
        else
            LogReport(r);
    } catch (...) {
        // A failing reporter must not turn a reported error into a crash.
    }
}

void KzReportCurrentException(const QString& aContext, const QString& aMessageSuffix)
{
    KzReportException(std::current_exception(), aContext, aMessageSuffix);
}

QString KzGetCallStackText()
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    const int first = KzFramesAfter(frames, n, reinterpret_cast<const void*>(&KzGetCallStackText));
    return first < n ? KzFormatCallStack(frames + first, n - first) : QString();
}
