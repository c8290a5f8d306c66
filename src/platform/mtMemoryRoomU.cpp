/*
 * Works out how many bytes the process may still allocate by setting its soft address-space and
 * data limits against the usage the kernel reports in /proc/self/statm, and turns too little room
 * into std::bad_alloc.
 */
#include "platform/mtMemoryRoomU.h"

#include <cstdio>
#include <limits>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The limit of aResource in bytes; -1 when there is none.
qint64 MemoryLimit(int aResource)
{
    rlimit r {};
    if (::getrlimit(aResource, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(std::min<rlim_t>(r.rlim_cur, rlim_t(std::numeric_limits<qint64>::max())));
}

} // namespace

qint64 MtMemoryRoom()
{
    const qint64 addressLimit = MemoryLimit(RLIMIT_AS);
    const qint64 dataLimit = MemoryLimit(RLIMIT_DATA);
    qint64 room = std::numeric_limits<qint64>::max();
    if (addressLimit < 0 && dataLimit < 0)
        return room;
    // What the process has mapped and what counts as its data, in pages.
    unsigned long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return room;
    const int read
        = std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &size, &resident, &shared, &text, &lib, &data);
    std::fclose(statm);
    // Usage that cannot be read counts as unlimited room, so callers are not stopped for want of a
    // figure.
    if (read != 6)
        return room;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // The tighter limit wins. The result can be negative: 100 MiB allowed with 120 MiB mapped
    // gives -20 MiB.
    if (addressLimit >= 0)
        room = std::min(room, addressLimit - qint64(size) * page);
    if (dataLimit >= 0)
        room = std::min(room, dataLimit - qint64(data) * page);
    return room;
}

void MtEnsureMemoryRoom(qint64 aBytes)
{
    if (MtMemoryRoom() < aBytes)
        throw std::bad_alloc();
}
