// A preload library for end-to-end tests: it watches a program for name
// lookups and connections that would leave the machine, writes each one into
// the file named by BRC_NETWATCH_LOG, and refuses it, so nothing leaves even
// when the program tries. Loopback addresses, "localhost", numeric addresses
// of the loopback range and local (Unix) sockets pass untouched.
//
// Use: LD_PRELOAD=libbrc_netwatch.so BRC_NETWATCH_LOG=file program ...
// Lines: "lookup <name>" or "connect <address>" / "sendto <address>".

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Appends one line to the log, opening and closing the file on each call, so no descriptor is kept
// between calls. If the variable is unset or empty, or the file can't be opened, the line is
// dropped, but the callers still refuse the request.
void Note(const std::string& aLine)
{
    const char* path = std::getenv("BRC_NETWATCH_LOG");
    if (!path || !*path)
        return;
    // O_APPEND puts each write at the current end of the file, so several processes can share one
    // log.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Text and newline go out in a single write, so lines from different writers don't get mixed
    // halfway.
    const std::string line = aLine + '\n';
    const ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}

bool LoopbackName(const char* aNode)
{
    if (!aNode)
        return true; // a passive or loopback address asked for by service only
    const std::string n(aNode);
    // ".localhost" has 10 characters, so the size test asks for at least one character before it:
    // "a.localhost" passes.
    if (n == "localhost" || n == "localhost." || n == "ip6-localhost" || n == "ip6-loopback"
        || (n.size() > 10 && n.compare(n.size() - 10, 10, ".localhost") == 0))
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, aNode, &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127 || v4.s_addr == htonl(INADDR_ANY);
    in6_addr v6 {};
    if (inet_pton(AF_INET6, aNode, &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6);
    return false;
}

// Empty when aAddr stays on the machine; otherwise its printed form.
std::string OutsideAddress(const sockaddr* aAddr, socklen_t aLen)
{
    // A send on a connected socket may carry no address; its destination was already judged in
    // connect.
    if (!aAddr || aLen < socklen_t(sizeof(sa_family_t)))
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (aAddr->sa_family == AF_INET && aLen >= socklen_t(sizeof(sockaddr_in))) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(aAddr);
        if ((ntohl(a->sin_addr.s_addr) >> 24) == 127)
            return {};
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return std::string(text) + ':' + std::to_string(ntohs(a->sin_port));
    }
    if (aAddr->sa_family == AF_INET6 && aLen >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(aAddr);
        if (IN6_IS_ADDR_LOOPBACK(&a->sin6_addr))
            return {};
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) && a->sin6_addr.s6_addr[12] == 127)
            return {};
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        // The brackets keep the port apart from the colons of the address, as in "[address]:443".
        return '[' + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port));
    }
    // Other families, such as Unix sockets, and addresses too short for their family count as
    // local and go on to the real function.
    return {};
}

// RTLD_NEXT searches the libraries after this one; a plain search could find the wrapper itself
// and recurse without end. F must match the real signature, as the cast checks nothing.
template <class F> F Next(const char* aName) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, aName)); }

} // namespace

extern "C" {

int getaddrinfo(const char* aNode, const char* aService, const addrinfo* aHints, addrinfo** aRes)
{
    if (!LoopbackName(aNode)) {
        // aNode can't be null here, because LoopbackName accepts null.
        Note(std::string("lookup ") + aNode);
        return EAI_FAIL;
    }
    // Looked up once, on the first call let through, and then kept, even if the result is null.
    static auto real = Next<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
    return real ? real(aNode, aService, aHints, aRes) : EAI_FAIL;
}

hostent* gethostbyname(const char* aName)
{
    if (!LoopbackName(aName)) {
        Note(std::string("lookup ") + aName);
        h_errno = NO_RECOVERY;
        return nullptr;
    }
    static auto real = Next<hostent* (*)(const char*)>("gethostbyname");
    return real ? real(aName) : nullptr;
}

hostent* gethostbyname2(const char* aName, int aFamily)
{
    if (!LoopbackName(aName)) {
        Note(std::string("lookup ") + aName);
        h_errno = NO_RECOVERY;
        return nullptr;
    }
    static auto real = Next<hostent* (*)(const char*, int)>("gethostbyname2");
    return real ? real(aName, aFamily) : nullptr;
}

int res_query(const char* aName, int aClass, int aType, unsigned char* aAnswer, int aLen)
{
    // Unlike the other lookups, this one has no exemption for local names: each query is recorded
    // and refused, and no real function is called.
    Note(std::string("lookup ") + (aName ? aName : ""));
    (void)aClass, (void)aType, (void)aAnswer, (void)aLen;
    h_errno = NO_RECOVERY;
    return -1;
}

int res_search(const char* aName, int aClass, int aType, unsigned char* aAnswer, int aLen)
{
    return res_query(aName, aClass, aType, aAnswer, aLen);
}

int connect(int aFd, const sockaddr* aAddr, socklen_t aLen)
{
    const std::string outside = OutsideAddress(aAddr, aLen);
    if (!outside.empty()) {
        Note("connect " + outside);
        // Set after Note, whose own file calls may change errno.
        errno = ENETUNREACH;
        return -1;
    }
    static auto real = Next<int (*)(int, const sockaddr*, socklen_t)>("connect");
    return real ? real(aFd, aAddr, aLen) : (errno = ENOSYS, -1);
}

ssize_t sendto(int aFd, const void* aBuf, size_t aLen, int aFlags, const sockaddr* aAddr, socklen_t aAddrLen)
{
    const std::string outside = OutsideAddress(aAddr, aAddrLen);
    if (!outside.empty()) {
        Note("sendto " + outside);
        errno = ENETUNREACH;
        return -1;
    }
    static auto real = Next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    return real ? real(aFd, aBuf, aLen, aFlags, aAddr, aAddrLen) : (errno = ENOSYS, -1);
}

ssize_t sendmsg(int aFd, const msghdr* aMsg, int aFlags)
{
    const std::string outside = aMsg
        ? OutsideAddress(static_cast<const sockaddr*>(aMsg->msg_name), aMsg->msg_namelen)
        : std::string();
    if (!outside.empty()) {
        // Recorded under "sendto" as well, so a log reader needs only one word for both kinds of
        // send.
        Note("sendto " + outside);
        errno = ENETUNREACH;
        return -1;
    }
    static auto real = Next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    return real ? real(aFd, aMsg, aFlags) : (errno = ENOSYS, -1);
}

} // extern "C"
