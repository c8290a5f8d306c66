// File facts, deletion (now, to the trash, at program end), waiting for
// exclusive access, and loading and saving whole files.

#include "kz/KzFileUtils.h"

#include "kz/KzUtils.h"
#include "platform/mtAtomicFileU.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Files to delete when the program ends; the destructor runs at static
// destruction, after main returns.
struct TShutdownFiles {
    QMutex Lock;
    // A set keeps a name registered twice only once, so its deletion is tried once.
    std::set<QString> Files; // guarded by Lock
    ~TShutdownFiles() { DeleteAll(); }
    void DeleteAll()
    {
        QMutexLocker lock(&Lock);
        // unlink removes a symbolic link itself and fails on a folder. A relative name is resolved
        // against the current folder at this moment, not at the time it was registered.
        for (const QString& f : Files)
            ::unlink(QFile::encodeName(f).constData()); // errors ignored
        // Emptying the list keeps a second run, such as the destructor after an explicit call,
        // from deleting a new file that has since taken one of these names.
        Files.clear();
    }
};

TShutdownFiles& ShutdownFiles()
{
    // Built on the first call, which C++ guards against concurrent callers. Its destructor is
    // registered at that point too, so a program that never gets here has nothing to delete at
    // exit.
    static TShutdownFiles list;
    return list;
}

// The whole part counts days from kEpoch and the fraction is the time of day. An invalid date and
// time gives 0.
TDateTime ToTDateTime(const QDateTime& aLocal)
{
    static const QDate kEpoch(1899, 12, 30);
    const double days = double(kEpoch.daysTo(aLocal.date()));
    const double frac = double(aLocal.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before the epoch only the day count is negative, and the time is still added to its
    // magnitude: 06:00 on the day before the epoch is -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

// "a.b.c" -> "a.b.c.0"; empty when the text is not 1 to 4 numbers of 16 bits.
QString FourPartVersion(const QString& aVersion)
{
    const QStringList parts = aVersion.trimmed().split(u'.');
    if (aVersion.trimmed().isEmpty() || parts.size() > 4)
        return {};
    int v[4] = { 0, 0, 0, 0 };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > 0xFFFF)
            return {};
    }
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// True when /proc/locks lists any lock (flock, POSIX, OFD or lease, read or
// write) on the file with this device and inode. Reading the table instead of
// probing with our own descriptor matters: closing any descriptor of a file
// drops every POSIX lock this process holds on it (SQLite's, for example).
bool HasFileLock(const struct stat& st)
{
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return false; // cannot tell: treat as free
    // Builds the key in the table's own form: device numbers in hex with at least two digits,
    // inode in decimal. Major 8, minor 1 and inode 5678 give "08:01:5678".
    const QByteArray want = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(st.st_ino));
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF" (blocked waiters add "->")
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only the device field has two colons; the leading "1:" has one. A blocked waiter's line
        // carries the same field and so counts as a lock as well.
        for (const QByteArray& field : fields)
            if (field.count(':') == 2 && field.compare(want, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

[[noreturn]] void RaiseSaveError(bool aCreate, const QString& aFileName, const QString& aReason)
{
    if (aCreate)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(aFileName, aReason));
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(aFileName, aReason));
}

void SaveBytesAtomically(const QByteArray& aBytes, const QString& aFileName)
{
    const QString folder = QFileInfo(aFileName).absolutePath();
    // The temporary file is created beside the target, which needs write and search permission on
    // the folder. Testing this first lets a folder problem surface as EFCreateError with the
    // system's reason, while failures of the write itself become EWriteError below.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        RaiseSaveError(true, aFileName, QString::fromLocal8Bit(std::strerror(errno)));
    try {
        // The caller names the file: a link of the person's leads to the file replaced.
        MmWriteBytesAtomically(aFileName, QStringLiteral("file"), aBytes, TmtLinkPolicy::Follow);
    } catch (const Exception& e) {
        RaiseSaveError(false, aFileName, e.Message());
    }
}

} // namespace

bool PathExists(const QString& aPath)
{
    if (aPath.isEmpty())
        return false;
    const QFileInfo fi(aPath);
    return fi.exists() || fi.isSymLink(); // a dangling link still takes the name
}

// A dangling link counts as a file here, because PathExists accepts it and isDir is false for it.
bool IsExistingFile(const QString& aPath) { return PathExists(aPath) && !QFileInfo(aPath).isDir(); }

// isDir follows links, so a link to a folder counts as a folder.
bool IsExistingFolder(const QString& aPath) { return !aPath.isEmpty() && QFileInfo(aPath).isDir(); }

bool IsFileHidden(const QString& aPath)
{
    return PathExists(aPath) && QFileInfo(aPath).fileName().startsWith(u'.');
}

qint64 GetFileSizeByName(const QString& aFileName)
{
    // exists() follows links, so a dangling link gives -1 although PathExists reports it as
    // present.
    const QFileInfo fi(aFileName);
    return fi.exists() ? fi.size() : -1;
}

QString GetProgramFileName()
{
    // Qt knows the program's path only once the application object exists; before that the
    // kernel's link to the running executable is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetFileVersionStr(const QString& aFileName)
{
    const QString program = GetProgramFileName();
    // Canonical paths are compared, so a relative path or a link that leads to the program also
    // counts as the program itself.
    const bool own = aFileName.isEmpty()
        || QFileInfo(aFileName).canonicalFilePath() == QFileInfo(program).canonicalFilePath();
    const QString name = aFileName.isEmpty() ? program : aFileName;
    if (own) {
        const QString v = FourPartVersion(QCoreApplication::applicationVersion());
        if (!v.isEmpty())
            return v;
    }
    throw Exception(QStringLiteral("The file \"%1\" has no version information").arg(name));
}

namespace {
// The file's local modification time; a time in the future becomes now minus 60 s.
QDateTime ModifiedTime(const QString& aFileName, bool aNotLaterThanNow)
{
    QDateTime t = QFileInfo(aFileName).lastModified();
    // One reading of the clock serves both the comparison and the replacement, so the two cannot
    // disagree.
    const QDateTime now = QDateTime::currentDateTime();
    if (aNotLaterThanNow && t > now)
        t = now.addSecs(-60);
    return t;
}
}

QString GetAppVersionStr(bool aWithFileTime)
{
    // Raises Exception when the application version is not set or not usable, since
    // GetFileVersionStr does.
    QString r = QStringLiteral(" v") + GetFileVersionStr();
    if (aWithFileTime)
        r += QStringLiteral(" - ")
            + ModifiedTime(GetProgramFileName(), true).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return r;
}

TDateTime GetFileModifiedTimeEx(const QString& aFileName, bool aNotLaterThanNow)
{
    if (!PathExists(aFileName))
        return 0;
    return ToTDateTime(ModifiedTime(aFileName, aNotLaterThanNow));
}

void AddFileToDeleteAtShutdown(const QString& aFileName)
{
    TShutdownFiles& list = ShutdownFiles();
    QMutexLocker lock(&list.Lock);
    list.Files.insert(aFileName);
}

void DeleteFilesRegisteredForShutdown() { ShutdownFiles().DeleteAll(); }

bool TryDeleteFile(const QString& aFileName, bool)
{
    const QFileInfo fi(aFileName);
    // isDir follows links, so the second test is needed to let a link to a folder through; remove
    // then deletes the link alone.
    if (fi.isDir() && !fi.isSymLink())
        return false;
    return QFile::remove(aFileName);
}

int DeleteFilesInList(const QStringList& aList, bool aSuppressErrors)
{
    int n = 0;
    // A failure does not stop the loop. A name listed twice is counted once, because the file is
    // already gone the second time.
    for (const QString& f : aList)
        if (TryDeleteFile(f, aSuppressErrors))
            ++n;
    return n;
}

bool ShellDeleteFile(const QString& aPath, bool aToRecycleBin, bool, QString* aErrorText)
{
    // Stores the reason and yields false, so each failing branch is a single return. On success
    // aErrorText keeps whatever it held before.
    auto fail = [&](const QString& reason) {
        if (aErrorText)
            *aErrorText = reason;
        return false;
    };
    const QFileInfo fi(aPath);
    if (!PathExists(aPath))
        return fail(QStringLiteral("\"%1\" does not exist").arg(aPath));
    if (aToRecycleBin) {
        // A failed move to the trash ends here and never falls through to the permanent deletion
        // below.
        if (!QFile::moveToTrash(aPath))
            return fail(QStringLiteral("Cannot move \"%1\" to the trash").arg(aPath));
        return true;
    }
    if (fi.isDir() && !fi.isSymLink()) {
        // Deletion goes on past entries that cannot be removed, so after a failure the folder may
        // already be partly emptied.
        if (!QDir(aPath).removeRecursively())
            return fail(QStringLiteral("Cannot delete the folder \"%1\"").arg(aPath));
        return true;
    }
    QFile f(aPath);
    if (!f.remove())
        return fail(f.errorString());
    return true;
}

void ForceDirectoriesOrRaise(const QString& aFolder)
{
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    if (aFolder.isEmpty() || !QDir().mkpath(aFolder))
        throw Exception(QStringLiteral("Unable to create directory :") + aFolder);
}

bool WaitForFileAccess(const QString& aFileName, int aTimeoutMs, int aSleepMs)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray name = QFile::encodeName(aFileName);
    for (;;) {
        // The limit is tested before each probe. With a timeout of 250 and a sleep of 100, probes
        // run at about 0, 100 and 200 ms and the result is false at about 300. A negative timeout
        // returns false without probing.
        if (aTimeoutMs != 0 && timer.elapsed() >= aTimeoutMs)
            return false;
        struct stat st { };
        // The path must lead to a readable regular file. A folder never qualifies, so with a
        // timeout of 0 the loop would go on for as long as the path names one.
        if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.constData(), R_OK) == 0
            && !HasFileLock(st))
            return true;
        // At least 1 ms, so a zero or negative aSleepMs neither spins the processor nor turns into
        // a huge unsigned wait.
        QThread::msleep(ulong(qMax(aSleepMs, 1)));
    }
}

bool WaitForExistingFileAccess(const QString& aFileName, int aTimeoutMs, int aSleepMs)
{
    // Checked once, at the start; a file that disappears later is waited for like any other.
    if (!IsExistingFile(aFileName))
        return false;
    return WaitForFileAccess(aFileName, aTimeoutMs, aSleepMs);
}

void LoadMemoryStreamFromFile(QByteArray& aStream, const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFCreateError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll returns only bytes and has no failure result, so a read that broke off midway shows
    // up in error() alone.
    if (f.error() != QFileDevice::NoError)
        throw EFCreateError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, f.errorString()));
    // Assigned only after a complete read, so aStream keeps its old content when an exception is
    // raised.
    aStream = std::move(bytes);
}

bool RetrySaveMemoryStreamToFile(
    const QByteArray& aMemStream, const QString& aFileName, int aTotalRetry, int aSleepMs)
{
    bool exists = false;
    TKzRetryExec::RetryExec(
        [&] {
            // Raises on failure, so exists is set only by a try whose save went through.
            SaveBytesAtomically(aMemStream, aFileName);
            exists = PathExists(aFileName);
        },
        {}, aTotalRetry, aSleepMs, QStringLiteral("; "));
    return exists;
}
