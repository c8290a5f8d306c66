// What a careless or hostile program of the same user can do to the running
// program's single-instance channel: keep many connections open without
// sending anything, and hand over many files it cannot open.
//
//   brc_e2e_flood <socket> <idle connections> <hand-overs> <file>...
//
// Hands over the files (one connection each, cycling through the files, each
// waiting up to 10 seconds for the answer "1"), then opens the idle
// connections and hands over ten more while they are open, then closes them.
// Prints "answered <n> of <m>, idle <k> of <j>" and ends with 0 when every
// hand-over was answered.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

int Connect(const char* aPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, aPath, sizeof(addr.sun_path) - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0)
            return fd;
        if (errno != EAGAIN && errno != EINTR)
            break;
        ::usleep(10000); // the listen queue is full: wait a little
    }
    ::close(fd);
    return -1;
}

// Sends aText and a line break; true when the answer "1" came within 10 s.
bool HandOver(const char* aPath, const std::string& aText)
{
    const int fd = Connect(aPath);
    if (fd < 0)
        return false;
    const std::string line = aText + "\n";
    bool ok = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    char answer[2] = {};
    size_t got = 0;
    while (ok && got < 2) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 10000) <= 0) {
            ok = false;
            break;
        }
        const ssize_t n = ::recv(fd, answer + got, 2 - got, 0);
        if (n <= 0)
            ok = false;
        else
            got += size_t(n);
    }
    ::close(fd);
    return ok && answer[0] == '1' && answer[1] == '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: brc_e2e_flood <socket> <idle> <hand-overs> <file>...\n");
        return 2;
    }
    rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    const char* path = argv[1];
    const int idle = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    int answered = 0;
    const auto handOver = [&](int aCount) {
        for (int i = 0; i < aCount; ++i)
            if (HandOver(path, argv[4 + i % (argc - 4)]))
                ++answered;
    };
    handOver(count);
    std::vector<int> open;
    for (int i = 0; i < idle; ++i)
        if (const int fd = Connect(path); fd >= 0)
            open.push_back(fd);
    handOver(10);
    for (int fd : open)
        ::close(fd);
    std::printf("answered %d of %d, idle %zu of %d\n", answered, count + 10, open.size(), idle);
    return answered == count + 10 ? 0 : 1;
}
