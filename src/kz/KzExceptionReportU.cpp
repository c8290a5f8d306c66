#include "kz/KzExceptionReportU.h"

#include "kz/KzUtils.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdlib>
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
    if (n <= 1)
        return QString();
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols)
        return QString();
    QStringList lines;
    for (int i = 1; i < n; ++i) // frame 0 is this function
        lines << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}
