#include "kz/KzExceptionReportU.h"

#include "kz/KzThrowSitesU.h"
#include "kz/KzUtils.h"

#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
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

int KzFramesAfter(void* const* aFrames, int aCount, const void* aFunction)
{
    constexpr int Searched = 4;
    for (int i = 0; i < std::min(aCount, Searched); ++i) {
        Dl_info info {};
        const auto address = reinterpret_cast<quintptr>(aFrames[i]);
        if (address > 0 && dladdr(reinterpret_cast<void*>(address - 1), &info) && info.dli_saddr == aFunction)
            return i + 1;
    }
    return 0;
}

QString KzFormatCallStack(void* const* aFrames, int aCount)
{
    QStringList lines;
    for (int i = 0; i < aCount; ++i) {
        // A return address may lie past the end of its function (a call that
        // never returns, such as a throw, is often its last instruction):
        // the call itself is looked up.
        const auto address = reinterpret_cast<quintptr>(aFrames[i]);
        const quintptr call = address > 0 ? address - 1 : address;
        Dl_info info {};
        if (!dladdr(reinterpret_cast<void*>(call), &info)) {
            lines << QStringLiteral("0x%1").arg(address, 0, 16);
            continue;
        }
        const QString module
            = info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QString();
        if (info.dli_sname && info.dli_saddr) {
            int status = -1;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            const QString name
                = QString::fromLocal8Bit(status == 0 && demangled ? demangled : info.dli_sname);
            std::free(demangled);
            lines << QStringLiteral("%1 + 0x%2 (%3)")
                         .arg(name)
                         .arg(address - reinterpret_cast<quintptr>(info.dli_saddr), 0, 16)
                         .arg(module);
        } else {
            lines << QStringLiteral("%1 + 0x%2")
                         .arg(module)
                         .arg(address - reinterpret_cast<quintptr>(info.dli_fbase), 0, 16);
        }
    }
    return lines.join(QLatin1Char('\n'));
}
