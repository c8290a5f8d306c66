#include "kz/KzThrowSitesU.h"

#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <utility>

// The C++ library's demangler. Its header also declares __cxa_throw with
// types of its own, which clang holds against this file's definition of it,
// so the one function needed is declared here.
extern "C" char* __cxa_demangle(const char* aMangled, char* aBuffer, size_t* aLength, int* aStatus);

#if defined(__SANITIZE_ADDRESS__)
#define KZ_THROW_SITES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_THROW_SITES_ASAN 1
#endif
#endif
#if defined(KZ_THROW_SITES_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr int kThrowFrames = 48;
constexpr int kThrowsKept = 32;
constexpr int kRemarkedKept = 16;

// One throw: its exception object and type, and the return addresses at
// the throw (the hook's own frames first). Ticket orders the throws (0: the
// place was never written).
//
// A throw may come at any moment: when memory has run out, inside code that
// holds a lock, while another throw on the same thread is being recorded.
// So recording one allocates nothing and never waits: the places are
// static storage, ready before the first line of the program runs; a
// thread claims a place by a flag and, when another thread holds that
// place, leaves its throw unrecorded rather than wait.
struct TThrowSite {
    std::atomic<bool> Busy { false };
    std::uint64_t Ticket = 0;
    const void* Object = nullptr;
    const void* Type = nullptr;
    int Count = 0;
    void* Frames[kThrowFrames] {};

    bool TryHold() { return !Busy.exchange(true, std::memory_order_acquire); }
    void Release() { Busy.store(false, std::memory_order_release); }
};

TThrowSite gThrowSites[kThrowsKept];
std::atomic<std::uint64_t> gThrowTickets { 0 };
// Set while this thread records a throw: a throw made meanwhile (by what
// recording calls) passes through unrecorded.
thread_local bool tRecording = false;

// The remarks of the latest remarked exceptions. Only code that catches
// takes this lock, never the throw hook: an allocation that fails under it
// throws, passes the hook and ends in the catch of the remark's writer,
// which lets the lock go. Never destroyed: threads may report while the
// program exits.
struct TRemarked {
    const void* Object = nullptr;
    QStringList Remarks;
};
struct TRemarkStore {
    std::mutex Lock;
    TRemarked Entries[kRemarkedKept];
    int Next = 0;
};

TRemarkStore& RemarkStore()
{
    static TRemarkStore* store = new TRemarkStore;
    return *store;
}

// The object of aError (the C++ library's exception_ptr holds a pointer to
// the thrown object, the same one the throw is handed).
const void* ThrownObject(const std::exception_ptr& aError)
{
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const void* object = nullptr;
    std::memcpy(static_cast<void*>(&object), static_cast<const void*>(&aError), sizeof object);
    return object;
}

// The compiler's own declaration takes the type as void* (the C++ library's
// header, not included here, as std::type_info*): the same function.
using TCxaThrow = void (*)(void*, void*, void (*)(void*));

TCxaThrow RealCxaThrow()
{
    static const TCxaThrow real = reinterpret_cast<TCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

void RecordThrow(void* aObject, void* aType)
{
    if (tRecording)
        return;
    tRecording = true;
    void* frames[kThrowFrames];
    const int n = backtrace(frames, kThrowFrames);
    const std::uint64_t ticket = gThrowTickets.fetch_add(1, std::memory_order_relaxed) + 1;
    TThrowSite& site = gThrowSites[ticket % kThrowsKept];
    if (site.TryHold()) {
        site.Ticket = ticket;
        site.Object = aObject;
        site.Type = aType;
        // The hook's own frames are left out when the stack is shown.
        site.Count = std::clamp(n, 0, kThrowFrames);
        std::copy(frames, frames + site.Count, site.Frames);
        site.Release();
    }
    tRecording = false;
}

// The first backtrace() loads the unwinder, which allocates, and finding
// the C++ library's throw may allocate too: both done before any throw, so
// that recording one never does. The remarks' store is made here as well.
const bool gThrowSitesReady = [] {
    void* frames[2];
    (void)backtrace(frames, 2);
    (void)RealCxaThrow();
    (void)RemarkStore();
    return true;
}();

} // namespace

// Every throw passes here (the program's own definition takes the place of
// the C++ library's, which it then calls).
extern "C" [[noreturn]] void __cxa_throw(void* aObject, void* aType, void (*aDestroy)(void*))
{
    RecordThrow(aObject, aType);
#if defined(KZ_THROW_SITES_ASAN)
    // As the address sanitizer's own stand-in does (a sanitizer linked into
    // the program may leave its stand-in out for this one).
    __asan_handle_no_return();
#endif
    const TCxaThrow real = RealCxaThrow();
    if (!real)
        std::abort();
    real(aObject, aType, aDestroy);
    std::abort(); // the real one never returns
}

QString KzThrowSiteCallStack(const std::exception_ptr& aError)
{
    const void* object = ThrownObject(aError);
    if (!object)
        return QString();
    const void* type = aError.__cxa_exception_type();
    void* frames[kThrowFrames];
    int count = -1;
    std::uint64_t latest = 0;
    // The latest throw of that object and type (an address may have served
    // an earlier, freed exception too). A place being written just then is
    // passed by: it holds a newer throw.
    for (TThrowSite& site : gThrowSites) {
        if (!site.TryHold())
            continue;
        if (site.Ticket > latest && site.Object == object && site.Type == type) {
            latest = site.Ticket;
            count = site.Count;
            std::copy(site.Frames, site.Frames + site.Count, frames);
        }
        site.Release();
    }
    if (count <= 0)
        return QString();
    const int first = KzFramesAfter(frames, count, reinterpret_cast<const void*>(&__cxa_throw));
    return first < count ? KzFormatCallStack(frames + first, count - first) : QString();
}

void KzAddExceptionRemark(const std::exception_ptr& aError, const QString& aRemark)
{
    const void* object = ThrownObject(aError);
    if (!object || aRemark.isEmpty())
        return;
    try {
        TRemarkStore& store = RemarkStore();
        const std::lock_guard<std::mutex> guard(store.Lock);
        for (TRemarked& entry : store.Entries)
            if (entry.Object == object) {
                entry.Remarks << aRemark;
                return;
            }
        // The oldest remarked exception gives its place.
        TRemarked& entry = store.Entries[store.Next];
        QStringList remarks { aRemark };
        store.Next = (store.Next + 1) % kRemarkedKept;
        entry.Object = object;
        entry.Remarks = std::move(remarks);
    } catch (...) {
        // A remark that cannot be kept is left out of the report.
    }
}

QStringList KzExceptionRemarks(const std::exception_ptr& aError)
{
    const void* object = ThrownObject(aError);
    if (!object)
        return {};
    TRemarkStore& store = RemarkStore();
    const std::lock_guard<std::mutex> guard(store.Lock);
    for (const TRemarked& entry : store.Entries)
        if (entry.Object == object)
            return entry.Remarks;
    return {};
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
            char* demangled = __cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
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
