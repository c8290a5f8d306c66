#pragma once

// A limit on the size of the files the test process writes, for writing
// into a disk that is full; and the rights of an ordinary user for writing
// into a folder without write permission.

#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, no file of this process grows beyond aBytes: a write
// beyond fails as on a full disk (the signal of such a write is ignored).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t aBytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = aBytes;
        FSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    bool IsSet() const { return FSet; }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld {};
    void (*FOldHandler)(int) = nullptr;
    bool FSet = false;
};

// While it lives, this thread reaches files as an ordinary user does: for
// the superuser (tests run so in containers), who may write into any
// folder, the thread's file-system identity becomes "nobody", which takes
// the right to pass over permissions away from it; for anyone else nothing
// changes. Other threads keep their rights.
class TOrdinaryWriter {
public:
    TOrdinaryWriter()
    {
        if (::geteuid() != 0)
            return;
        FOld = int(::syscall(SYS_setfsuid, kNobody));
        FSet = int(::syscall(SYS_setfsuid, -1)) == kNobody;
    }
    ~TOrdinaryWriter()
    {
        if (FOld >= 0)
            ::syscall(SYS_setfsuid, FOld);
    }
    // The thread is an ordinary user's now.
    bool IsSet() const { return FSet || ::geteuid() != 0; }
    TOrdinaryWriter(const TOrdinaryWriter&) = delete;
    TOrdinaryWriter& operator=(const TOrdinaryWriter&) = delete;

private:
    static constexpr int kNobody = 65534;
    int FOld = -1;
    bool FSet = false;
};
