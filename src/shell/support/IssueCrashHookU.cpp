/*
 * Records a dying process in one plain-text report and, at a later start, reads that text back
 * into fields. Installation copies the path and product into fixed buffers, because a signal
 * handler must not allocate, and remembers the handlers it replaces. The signal, terminate and Qt
 * message hooks report through WriteReport, where gWritten lets the first caller through, and then
 * pass control to the handler saved before them. TakePendingCrashReport depends on the exact line
 * prefixes that WriteReport emits, so the two must change together.
 */
#include "shell/support/IssueCrashHookU.h"

#include "kz/KzUtils.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
constexpr int MaxFrames = 64;
// Has to hold the frames of OnFatalSignal and WriteReport, including the array of 64 frame
// pointers (512 bytes on a 64-bit system).
constexpr size_t AltStackSize = 64 * 1024;

// Everything the hooks touch is prepared at installation.
char gPath[4096];
char gProduct[512];
std::atomic<bool> gInstalled { false };
std::atomic<bool> gWritten { false };
// Indexed by signal number, so a handler finds the action it replaced without a search.
struct sigaction gPrevious[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;
QtMessageHandler gPreviousMessageHandler = nullptr;
char* gAltStack = nullptr;
stack_t gPreviousAltStack;

// Cuts aSrc to aSize - 1 bytes and always terminates the copy; a null aSrc gives an empty string.
// aSize must be at least 1.
void CopyText(char* aDest, size_t aSize, const char* aSrc)
{
    size_t i = 0;
    for (; aSrc && aSrc[i] && i + 1 < aSize; ++i)
        aDest[i] = aSrc[i];
    aDest[i] = 0;
}

void WriteAll(int aFd, const char* aText, size_t aLen)
{
    // write may take only part of the text, so the loop goes on from where it stopped. An error or
    // a zero count drops the rest instead of looping forever.
    while (aLen > 0) {
        const ssize_t n = ::write(aFd, aText, aLen);
        if (n <= 0)
            return;
        aText += n;
        aLen -= size_t(n);
    }
}

void WriteStr(int aFd, const char* aText) { WriteAll(aFd, aText, std::strlen(aText)); }

// aValue in base 10 or 16 into aBuf (async-signal-safe).
const char* FormatNumber(char* aBuf, size_t aSize, unsigned long long aValue, unsigned aBase)
{
    // Digits are filled in from the end of the buffer, so the result starts somewhere inside aBuf
    // and lives only as long as it. With 255 in base 16, 'f' is stored twice and "ff" is returned.
    char* p = aBuf + aSize - 1;
    *p = 0;
    // The body runs once before the test, so that zero yields "0" and not an empty string.
    do {
        const unsigned d = unsigned(aValue % aBase);
        *--p = char(d < 10 ? '0' + d : 'a' + d - 10);
        aValue /= aBase;
    } while (aValue && p > aBuf);
    return p;
}

void WriteReport(const char* aClass, const char* aMessage, const char* aAddress)
{
    // The exchange is atomic, so of two threads crashing together just one writes, and a hook
    // reached later in the same crash returns here.
    if (gWritten.exchange(true))
        return;
    const int fd = ::open(gPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char num[32];
    WriteStr(fd, "Exception class: ");
    WriteStr(fd, aClass);
    WriteStr(fd, "\nException message: ");
    WriteStr(fd, aMessage);
    if (aAddress)
        WriteStr(fd, aAddress);
    WriteStr(fd, "\nProduct: ");
    WriteStr(fd, gProduct);
    WriteStr(fd, "\nCrash time (Unix): ");
    WriteStr(fd, FormatNumber(num, sizeof num, (unsigned long long)::time(nullptr), 10));
    WriteStr(fd, "\nCall stack:\n");
    void* frames[MaxFrames];
    const int n = ::backtrace(frames, MaxFrames);
    ::backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
}

const char* SignalName(int aSig)
{
    switch (aSig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "signal";
}

const char* SignalText(int aSig)
{
    switch (aSig) {
    case SIGSEGV:
        return "Access violation (segmentation fault, signal 11)";
    case SIGBUS:
        return "Bus error (signal 7)";
    case SIGFPE:
        return "Arithmetic error (signal 8)";
    case SIGILL:
        return "Illegal instruction (signal 4)";
    case SIGABRT:
        return "The program aborted (signal 6)";
    }
    return "Fatal signal";
}

void OnFatalSignal(int aSig, siginfo_t* aInfo, void*)
{
    char addr[64] = { 0 };
    // An abort is not caused by a memory access, so si_addr means nothing for it and the message
    // stays without an address.
    if (aInfo && aSig != SIGABRT) {
        char num[32];
        std::strcpy(addr, " at address 0x");
        std::strcat(addr, FormatNumber(num, sizeof num, (unsigned long long)(uintptr_t)aInfo->si_addr, 16));
    }
    WriteReport(SignalName(aSig), SignalText(aSig), addr[0] ? addr : nullptr);
    // Hand the signal on: the previous action comes back, and the signal, which
    // stays blocked while this handler runs, is delivered to it on return (a
    // fault that the instruction raises again reaches it as well).
    ::sigaction(aSig, &gPrevious[aSig], nullptr);
    ::raise(aSig);
}

void OnTerminate()
{
    // Not a signal handler: describing the exception may allocate. Writing the
    // file stays async-signal-safe all the same.
    static char cls[256];
    static char msg[2048];
    // These defaults remain when current_exception returns null, that is, when terminate was
    // called directly.
    CopyText(cls, sizeof cls, "std::terminate");
    CopyText(msg, sizeof msg, "std::terminate was called without an active exception");
    // Rethrowing is how the type of the active exception is found out: the catch clauses below
    // then sort it.
    try {
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception& e) {
        CopyText(cls, sizeof cls, ExceptionClassName(e).toUtf8().constData());
        CopyText(msg, sizeof msg,
            (QStringLiteral("Uncaught exception: ") + ExceptionMessage(e)).toUtf8().constData());
    } catch (...) {
        CopyText(cls, sizeof cls, "unknown");
        CopyText(msg, sizeof msg, "Uncaught exception that is not a std::exception");
    }
    // Written before the previous handler is called, since a terminate handler is not expected to
    // return. The SIGABRT that normally follows finds gWritten set and leaves this report in
    // place.
    WriteReport(cls, msg, nullptr);
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

void OnQtMessage(QtMsgType aType, const QMessageLogContext& aContext, const QString& aMsg)
{
    // Qt aborts after a fatal message, so the text is saved now; the SIGABRT hook would know only
    // the signal. Other message types just pass through.
    if (aType == QtFatalMsg) {
        static char msg[2048];
        CopyText(msg, sizeof msg, aMsg.toUtf8().constData());
        WriteReport("qFatal", msg, nullptr);
    }
    if (gPreviousMessageHandler)
        gPreviousMessageHandler(aType, aContext, aMsg);
    else
        qt_message_output(aType, aContext, aMsg);
}

// The frames of a stack text without their addresses, which change from run
// to run.
QString StableFrames(const QStringList& aFrames)
{
    QStringList out;
    for (const QString& f : aFrames) {
        // "./app(main+0x1a) [0x4011]" becomes "./app(main+0x1a)". A line without " [" gives -1 and
        // is kept whole.
        const qsizetype cut = f.indexOf(QLatin1String(" ["));
        out << (cut > 0 ? f.left(cut) : f);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

void InstallFatalCrashHook(const QString& aReportFile, const QString& aProduct)
{
    // Path and product are copied before the gInstalled test, which is how a repeated call changes
    // them without hooking twice. A second pass through the code below would save our own handlers
    // as the previous ones, and they would then call themselves.
    CopyText(gPath, sizeof gPath, QFile::encodeName(aReportFile).constData());
    CopyText(gProduct, sizeof gProduct, aProduct.toUtf8().constData());
    // Arms the report again, so a new installation can record a crash even after an earlier one
    // was written.
    gWritten = false;
    if (gInstalled.exchange(true))
        return;
    // backtrace loads its unwinder on first use, which may allocate: do it now,
    // outside any signal handler.
    void* warm[2];
    (void)::backtrace(warm, 2);

    // An alternate signal stack belongs to the calling thread, so install and uninstall have to
    // run on the same one.
    gAltStack = new char[AltStackSize];
    stack_t ss {};
    ss.ss_sp = gAltStack;
    ss.ss_size = AltStackSize;
    ::sigaltstack(&ss, &gPreviousAltStack);

    struct sigaction sa { };
    sa.sa_sigaction = &OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : FatalSignals)
        ::sigaction(sig, &sa, &gPrevious[sig]);
    gPreviousTerminate = std::set_terminate(&OnTerminate);
    gPreviousMessageHandler = qInstallMessageHandler(&OnQtMessage);
}

void UninstallFatalCrashHook()
{
    // Without a matching installation there are no saved handlers to put back, so the call does
    // nothing.
    if (!gInstalled.exchange(false))
        return;
    for (int sig : FatalSignals)
        ::sigaction(sig, &gPrevious[sig], nullptr);
    std::set_terminate(gPreviousTerminate);
    qInstallMessageHandler(gPreviousMessageHandler);
    ::sigaltstack(&gPreviousAltStack, nullptr);
    // Freed only after the signal actions and the old alternate stack are back; otherwise a signal
    // could run on released memory.
    delete[] gAltStack;
    gAltStack = nullptr;
}

bool FatalCrashHookInstalled() { return gInstalled.load(); }

bool TakePendingCrashReport(const QString& aReportFile, TPendingCrashReport& aReport)
{
    QFile f(aReportFile);
    if (!f.exists())
        return false;
    QString text;
    if (f.open(QIODevice::ReadOnly)) {
        // Reads at most 1 MiB, however large the file is.
        text = QString::fromUtf8(f.read(1024 * 1024));
        f.close();
    }
    // Removed even when unreadable: a report is offered once, never at every start.
    QFile::remove(aReportFile);
    // Covers a file that could not be opened as well as a blank one; aReport is still untouched at
    // this point.
    if (text.trimmed().isEmpty())
        return false;
    aReport = TPendingCrashReport {};
    aReport.RawText = text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList frames;
    // Once the "Call stack:" line is met, every later non-blank line counts as a frame, even if it
    // looks like one of the headers.
    bool inStack = false;
    for (const QString& line : lines) {
        if (inStack) {
            if (!line.trimmed().isEmpty())
                frames << line.trimmed();
        } else if (line.startsWith(QLatin1String("Exception class: ")))
            aReport.ClassName = line.mid(17).trimmed();
        else if (line.startsWith(QLatin1String("Exception message: ")))
            aReport.Message = line.mid(19).trimmed();
        else if (line.startsWith(QLatin1String("Crash time (Unix): "))) {
            bool ok = false;
            const qint64 secs = line.mid(19).trimmed().toLongLong(&ok);
            // A number that does not parse leaves CrashTime invalid.
            if (ok)
                aReport.CrashTime = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        } else if (line.startsWith(QLatin1String("Call stack:")))
            inStack = true;
    }
    aReport.CallStack = StableFrames(frames);
    return true;
}
