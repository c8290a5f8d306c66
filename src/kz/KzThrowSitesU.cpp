#include "kz/KzThrowSitesU.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <utility>
#include <vector>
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
constexpr size_t kRemarkedKept = 16;

// One throw: its exception object and type, and the return addresses at
// the throw (the hook's own frames first).
struct TThrowSite {
    const void* Object = nullptr;
    const void* Type = nullptr;
    int Count = 0;
    void* Frames[kThrowFrames];
};

// Never destroyed: threads may throw while the program exits. The record
// is written in the throw itself, so it allocates nothing (a bad_alloc is
// thrown too).
struct TThrowRing {
    std::mutex Lock;
    TThrowSite Sites[kThrowsKept];
    int Next = 0;
    // The remarks of the latest remarked exceptions.
    std::vector<std::pair<const void*, QStringList>> Remarks;
};

TThrowRing& ThrowRing()
{
    static TThrowRing* ring = new TThrowRing;
    return *ring;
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
    void* frames[kThrowFrames];
    const int n = backtrace(frames, kThrowFrames);
    TThrowRing& ring = ThrowRing();
    const std::lock_guard<std::mutex> guard(ring.Lock);
    TThrowSite& site = ring.Sites[ring.Next];
    ring.Next = (ring.Next + 1) % kThrowsKept;
    site.Object = aObject;
    site.Type = aType;
    // The hook's own frames are left out when the stack is shown.
    site.Count = std::min(n, kThrowFrames);
    std::copy(frames, frames + site.Count, site.Frames);
}

// The first backtrace() loads the unwinder, which allocates: done before any
// throw, so that recording one never does.
const bool gThrowSitesReady = [] {
    void* frames[2];
    (void)backtrace(frames, 2);
    (void)RealCxaThrow();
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
    {
        TThrowRing& ring = ThrowRing();
        const std::lock_guard<std::mutex> guard(ring.Lock);
        // The latest throw of that object and type (an address may have
        // served an earlier, freed exception too).
        for (int k = 1; k <= kThrowsKept && count < 0; ++k) {
            const TThrowSite& site = ring.Sites[(ring.Next - k + kThrowsKept) % kThrowsKept];
            if (site.Object != object || site.Type != type)
                continue;
            count = site.Count;
            std::copy(site.Frames, site.Frames + site.Count, frames);
        }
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
        TThrowRing& ring = ThrowRing();
        const std::lock_guard<std::mutex> guard(ring.Lock);
        for (auto& [obj, remarks] : ring.Remarks)
            if (obj == object) {
                remarks << aRemark;
                return;
            }
        if (ring.Remarks.size() >= kRemarkedKept)
            ring.Remarks.erase(ring.Remarks.begin());
        ring.Remarks.emplace_back(object, QStringList { aRemark });
    } catch (...) {
        // A remark that cannot be kept is left out of the report.
    }
}

QStringList KzExceptionRemarks(const std::exception_ptr& aError)
{
    const void* object = ThrownObject(aError);
    if (!object)
        return {};
    TThrowRing& ring = ThrowRing();
    const std::lock_guard<std::mutex> guard(ring.Lock);
    for (auto it = ring.Remarks.rbegin(); it != ring.Remarks.rend(); ++it)
        if (it->first == object)
            return it->second;
    return {};
}
