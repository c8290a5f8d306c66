#pragma once

// A limit on the size of the files the test process writes, for writing
// into a disk that is full.

#include <csignal>
#include <sys/resource.h>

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
