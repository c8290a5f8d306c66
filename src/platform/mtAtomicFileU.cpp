#include "platform/mtAtomicFileU.h"

#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString ErrnoText(int aErrno) { return QString::fromLocal8Bit(std::strerror(aErrno)); }

void SyncFolderOf(const QString& aFileName)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(aFileName).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The name of aTarget without its extension (the last dot of the name), cut
// so that a temporary name made of it fits the file system's 255 bytes.
QString TempStem(const QString& aTarget, QLatin1String aExt)
{
    QString stem = QFileInfo(aTarget).fileName();
    if (const qsizetype dot = stem.lastIndexOf(u'.'); dot > 0)
        stem.truncate(dot);
    const qsizetype room = 255 - 1 - 8 - aExt.size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room)
        stem.chop(1);
    return stem;
}

constexpr int TempRandomChars = 8;

QString RandomTempName(const QString& aFolder, const QString& aStem, QLatin1String aExt)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = aStem + u'.';
    for (int i = 0; i < TempRandomChars; ++i)
        name += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
    return aFolder + u'/' + name + aExt;
}

// "the map file", "the settings file".
QString KindFile(const QString& aKind)
{
    return aKind.endsWith(QLatin1String(" file")) ? aKind : aKind + QStringLiteral(" file");
}

QString ProcFdPath(int aFd) { return QStringLiteral("/proc/self/fd/%1").arg(aFd); }

// The temporary file of one write, beside aTarget. Where the file system can,
// it is made without a name (O_TMPFILE) and gets one ("<stem>.<8 random
// characters><aExt>") only when Publish is called, once it is whole; elsewhere
// it is made under such a name at once, exclusively. Either way it is locked
// (flock) for as long as this object lives, so that the clean-up of stale
// temporaries knows that a live process holds it. Removed when the scope ends
// unless Keep() was called; closes a descriptor that was not handed on.
class TTempFile {
public:
    TTempFile(const QString& aTarget, const QString& aKind, const QString& aFileName, QLatin1String aExt,
        bool aNamed)
        : FFolder(QFileInfo(aTarget).absolutePath())
        , FStem(TempStem(aTarget, aExt))
        , FExt(aExt)
    {
        if (!aNamed)
            FFd = ::open(QFile::encodeName(FFolder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd >= 0) {
            FLockFd = ::open(QFile::encodeName(ProcFdPath(FFd)).constData(), O_RDONLY | O_CLOEXEC);
            if (FLockFd >= 0) {
                ::flock(FLockFd, LOCK_EX | LOCK_NB);
                FName = ProcFdPath(FLockFd);
                return;
            }
            ::close(FFd); // no /proc: a named file serves
            FFd = -1;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            FName = RandomTempName(FFolder, FStem, FExt);
            const QByteArray native = QFile::encodeName(FName);
            FFd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FFd >= 0) {
                FNamed = true;
                FLockFd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
                if (FLockFd >= 0)
                    ::flock(FLockFd, LOCK_EX | LOCK_NB);
                return;
            }
            if (errno != EEXIST)
                break;
        }
        const int e = errno;
        FName.clear();
        throw FolderFailure(aKind, aFileName, e);
    }
    ~TTempFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        if (!FKeep && FNamed)
            ::unlink(QFile::encodeName(FName).constData());
        Unlock();
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // The file's name: while it has none in the folder, a name in /proc that
    // opens it again.
    const QString& Name() const { return FName; }
    int Fd() const { return FFd; }
    // The descriptor now belongs to someone else.
    int TakeFd() { return std::exchange(FFd, -1); }
    // Gives a file made without a name its name in the folder.
    void Publish(const QString& aKind, const QString& aFileName)
    {
        if (FNamed)
            return;
        const QByteArray from = QFile::encodeName(FName);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = RandomTempName(FFolder, FStem, FExt);
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                    AT_SYMLINK_FOLLOW)
                == 0) {
                FName = name;
                FNamed = true;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        throw FolderFailure(aKind, aFileName, errno);
    }
    void Keep() { FKeep = true; }
    void Unlock()
    {
        if (FLockFd >= 0)
            ::close(FLockFd);
        FLockFd = -1;
    }

private:
    EmtFileWriteError FolderFailure(const QString& aKind, const QString& aFileName, int aErrno) const
    {
        // A folder that is there but makes no file (/proc) says "No such file
        // or directory": said plainly instead.
        const QString reason = aErrno == ENOENT && QFileInfo(FFolder).isDir()
            ? QStringLiteral("the folder %1 cannot be written to: it takes no new files").arg(FFolder)
            : QStringLiteral("the folder %1 cannot be written to (%2)").arg(FFolder, ErrnoText(aErrno));
        return EmtFileWriteError(
            QStringLiteral("Failed saving the %1 %2: %3").arg(KindFile(aKind), aFileName, reason), reason);
    }
    QString FFolder;
    QString FStem;
    QLatin1String FExt;
    QString FName;
    int FFd = -1;
    int FLockFd = -1;
    bool FNamed = false; // the file has a name in the folder
    bool FKeep = false;
};

QString LinkText(const QString& aFileName)
{
    const QString text = QFile::symLinkTarget(aFileName);
    return text.isEmpty() ? QFile::decodeName(QFile::encodeName(aFileName)) : text;
}

} // namespace

QString MmResolveSaveTarget(const QString& aFileName)
{
    QString path = aFileName;
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray native = QFile::encodeName(path);
        struct stat st { };
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(native.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size())
            return path; // changed meanwhile: the save goes to the name as given
        link.truncate(qsizetype(n));
        const QString next = QFile::decodeName(link);
        path = QDir::isAbsolutePath(next) ? next : QFileInfo(path).absolutePath() + u'/' + next;
    }
    throw Exception(
        QStringLiteral("Failed saving the map file %1: too many levels of symbolic links").arg(aFileName));
}

void MmRefuseLink(const QString& aFileName, const QString& aKind)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(aFileName).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return;
    throw Exception(QStringLiteral("Cannot save the %1 %2: it is a symbolic link to %3, which this program "
                                   "did not make. Nothing was written, and the file it leads to is as it "
                                   "was. Remove the link, or put the file itself in its place.")
                        .arg(aKind, QDir::toNativeSeparators(aFileName), LinkText(aFileName)));
}

void MmWriteFileAtomically(const QString& aFileName, const QString& aKind, QLatin1String aTempExt,
    const std::function<void(int aFd, const QString& aTempName)>& aWrite,
    const std::function<void(const QString& aTempName, const QString& aTarget)>& aBeforeReplace,
    TmtWriteOptions aOptions)
{
    // Nothing is written for a target that no file can replace.
    QString target = aFileName;
    if (aOptions.Links == TmtLinkPolicy::Follow)
        target = MmResolveSaveTarget(aFileName);
    else
        MmRefuseLink(aFileName, aKind);
    if (QFile::encodeName(QFileInfo(target).fileName()).size() > 255)
        throw Exception(QStringLiteral("Cannot save the %1 as %2: the file name is longer than the 255 bytes "
                                       "a file name may have")
                            .arg(aKind, aFileName));
    struct stat old { };
    const bool replacing = ::lstat(QFile::encodeName(target).constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        throw Exception(QStringLiteral("Cannot save the %1 as %2: it is a folder").arg(aKind, aFileName));
    if (replacing && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        throw Exception(
            QStringLiteral("Cannot save the %1 as %2: it is not a regular file").arg(aKind, aFileName));
    if (replacing && S_ISLNK(old.st_mode)) // a link made meanwhile: the rename replaces the link itself
        old.st_mode = S_IFREG | 0644;

    TTempFile temp(target, aKind, aFileName, aTempExt, aOptions.NamedWhileWritten);
    // The new file keeps the permission bits of the one it replaces.
    if (replacing)
        ::fchmod(temp.Fd(), old.st_mode & 07777);
    aWrite(temp.TakeFd(), temp.Name());
    temp.Publish(aKind, aFileName);
    if (aBeforeReplace)
        aBeforeReplace(temp.Name(), target);
    // This write's own file; no other write uses that name. rename never
    // follows a link at the target's name: it replaces the name itself.
    if (::rename(QFile::encodeName(temp.Name()).constData(), QFile::encodeName(target).constData()) != 0) {
        const int e = errno;
        temp.Keep(); // the written copy stays for the user
        throw EmtFileWriteError(QStringLiteral("Failed renaming temporary file %1 as %2: %3")
                                    .arg(temp.Name(), target, ErrnoText(e)),
            QStringLiteral("the written copy %1 could not take its name (%2)")
                .arg(temp.Name(), ErrnoText(e)));
    }
    temp.Keep();
    temp.Unlock();
    SyncFolderOf(target);
}

void MmWriteBytesAtomically(
    const QString& aFileName, const QString& aKind, const QByteArray& aBytes, TmtLinkPolicy aLinks)
{
    MmWriteFileAtomically(aFileName, aKind, MmFileTempExt,
        [&](int aFd, const QString&) {
            const char* p = aBytes.constData();
            qsizetype left = aBytes.size();
            int error = 0;
            while (left > 0) {
                const ssize_t n = ::write(aFd, p, size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = n < 0 ? errno : ENOSPC;
                    break;
                }
                p += n;
                left -= n;
            }
            if (error == 0 && ::fsync(aFd) != 0)
                error = errno;
            if (::close(aFd) != 0 && error == 0)
                error = errno;
            if (error != 0)
                throw EmtFileWriteError(
                    QStringLiteral("Cannot save the %1 %2: %3")
                        .arg(aKind, QDir::toNativeSeparators(aFileName), ErrnoText(error)),
                    ErrnoText(error));
        },
        {}, { aLinks, false });
}

int MmRemoveStaleTemporaries(const QString& aFileName, QLatin1String aTempExt)
{
    QString target;
    try {
        target = MmResolveSaveTarget(aFileName);
    } catch (const Exception&) {
        return 0;
    }
    const QFileInfo fi(target);
    const QString stem = TempStem(target, aTempExt);
    if (stem.isEmpty())
        return 0;
    const QDir folder(fi.absolutePath());
    const QStringList names = folder.entryList({ QString(stem)
                                                       .replace(u'[', QStringLiteral("[[]"))
                                                       .replace(u'*', QStringLiteral("[*]"))
                                                       .replace(u'?', QStringLiteral("[?]"))
                                                   + QStringLiteral(".*") + aTempExt },
        QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    const time_t now = ::time(nullptr);
    for (const QString& name : names) {
        // Exactly the names a save of this file makes (the filter ignores case).
        if (!name.startsWith(stem + u'.') || !name.endsWith(aTempExt))
            continue;
        const QStringView random
            = QStringView(name).mid(stem.size() + 1, name.size() - stem.size() - 1 - aTempExt.size());
        if (random.size() != TempRandomChars || !std::all_of(random.begin(), random.end(), [](QChar c) {
                return c.isDigit() || (c >= u'a' && c <= u'z');
            }))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st { };
        // A live save holds its file locked; one just made (still empty) may
        // not be locked yet.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
            && !(st.st_size == 0 && now - st.st_mtime < 10) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(path.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}
