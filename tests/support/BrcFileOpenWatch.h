#pragma once

// Test helper: tells whether this process opened any of some files while the
// object lived, and keeps such an open from hurting the test. A named pipe
// that the process opens for reading (which waits for a writer for ever) is
// let go at once by a writer that opens and closes it; a file the process
// holds open (a device such as /dev/zero, a large file) is swapped under its
// descriptor for an empty file, so that reading it ends at once. Opens by
// other processes are not counted.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace BrcTest {

class TFileOpenWatch {
public:
    // aFiles: absolute paths; aEmptyFile: an empty regular file that stands
    // in for a file found open.
    TFileOpenWatch(const QStringList& aFiles, const QString& aEmptyFile)
    {
        for (const QString& f : aFiles) {
            struct stat st { };
            const QByteArray name = QFile::encodeName(f);
            FFiles.push_back({ name, ::stat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode) });
        }
        FEmpty = ::open(QFile::encodeName(aEmptyFile).constData(), O_RDONLY | O_CLOEXEC);
        FThread = std::thread([this] {
            while (!FStop.load()) {
                Look();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~TFileOpenWatch()
    {
        FStop = true;
        FThread.join();
        if (FEmpty >= 0)
            ::close(FEmpty);
    }
    TFileOpenWatch(const TFileOpenWatch&) = delete;
    TFileOpenWatch& operator=(const TFileOpenWatch&) = delete;

    // The files found opened, by their paths as given.
    QStringList Opened() const
    {
        QStringList out;
        for (const TFile& f : FFiles)
            if (f.Opened.load())
                out << QFile::decodeName(f.Name);
        return out;
    }

private:
    struct TFile {
        TFile(QByteArray aName, bool aPipe)
            : Name(std::move(aName))
            , Pipe(aPipe)
        {
        }
        TFile(TFile&& aOther) noexcept
            : Name(std::move(aOther.Name))
            , Pipe(aOther.Pipe)
        {
        }
        QByteArray Name;
        bool Pipe;
        std::atomic<bool> Opened { false };
    };

    void Look()
    {
        for (TFile& f : FFiles)
            if (f.Pipe) {
                // Succeeds only while a reader has the pipe open (or waits in open).
                const int fd = ::open(f.Name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    f.Opened = true;
                    ::close(fd);
                }
            }
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& entry : fds.entryList(QDir::Files | QDir::System)) {
            char target[4096];
            const QByteArray link = QFile::encodeName(fds.filePath(entry));
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            const QByteArray to(target, int(n));
            for (TFile& f : FFiles)
                if (to == f.Name) {
                    f.Opened = true;
                    bool ok = false;
                    const int fd = entry.toInt(&ok);
                    if (ok && FEmpty >= 0)
                        ::dup2(FEmpty, fd);
                }
        }
    }

    std::vector<TFile> FFiles;
    int FEmpty = -1;
    std::atomic<bool> FStop { false };
    std::thread FThread;
};

// A file in aDir that reading would never end or cost much: "pipe" (a FIFO
// nobody writes), "zero" (/dev/zero) or "large" (a sparse 300 MB file).
// Returns its path, or an empty string when it could not be made.
inline QString MakeCostlyFile(const QDir& aDir, const QString& aKind)
{
    if (aKind == u"pipe") {
        const QString target = aDir.filePath(QStringLiteral("pipe"));
        return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 ? target : QString();
    }
    if (aKind == u"zero")
        return QStringLiteral("/dev/zero");
    const QString target = aDir.filePath(QStringLiteral("large.png"));
    QFile large(target);
    // Sparse: no room taken.
    return large.open(QIODevice::WriteOnly) && large.resize(qint64(300) << 20) ? target : QString();
}

} // namespace BrcTest
