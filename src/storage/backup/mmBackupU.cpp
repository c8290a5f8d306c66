/*
 * Appends a copy of a map file to a zip archive by feeding libzip through a callback source. The
 * manager reads the map, takes a process mutex and then a lock file, opens the old archive, and
 * lets MmWriteFileAtomically supply a descriptor for the new one. TArchiveSource joins the two:
 * libzip reads old entries through one descriptor and writes the complete result through the other
 * when zip_close runs. Failures end up as a code and text in the request, which the background
 * runner hands back through the application's event queue.
 */
#include "storage/backup/mmBackupU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"
#include "storage/mmZipArchiveU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>

namespace {
// Serialises backups of this process; the lock file serialises programs.
QMutex& BackupMutex()
{
    static QMutex m;
    return m;
}

// How long a backup waits for another one into the same archive.
constexpr int LockWaitMs = 120000;

// The text belongs to the error object, so it is copied into a QString that outlives
// zip_error_fini or zip_discard.
QString BackupZipErrorText(zip_error_t* aError) { return QString::fromUtf8(zip_error_strerror(aError)); }

// aName, or it with "-2", "-3"... before its extension when the archive has it.
QString FreeEntryName(zip_t* aZa, const QString& aName)
{
    if (zip_name_locate(aZa, aName.toUtf8().constData(), 0) < 0)
        return aName;
    // With "a.vbrk" taken, the stem is "a" and the extension ".vbrk", so "a-2.vbrk" is tried next.
    // A dot in first place does not start an extension: ".vbrk" becomes ".vbrk-2".
    const qsizetype dot = aName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? aName.left(dot) : aName;
    const QString ext = dot > 0 ? aName.mid(dot) : QString();
    for (int i = 2;; ++i) {
        const QString n = stem + u'-' + QString::number(i) + ext;
        if (zip_name_locate(aZa, n.toUtf8().constData(), 0) < 0)
            return n;
    }
}

// Adds aData as aName (deflated at level 9) with aComment; the index or -1.
zip_int64_t AddEntry(zip_t* aZa, const QString& aName, const QByteArray& aData, const QString& aComment)
{
    // The last argument 0 leaves the bytes with the caller: libzip reads them only in zip_close,
    // so aData must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(aZa, aData.constData(), zip_uint64_t(aData.size()), 0);
    if (!src)
        return -1;
    const zip_int64_t idx = zip_file_add(aZa, aName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        return -1;
    }
    // A failure from here on leaves the entry in the open archive, so the caller has to discard
    // the archive rather than close it.
    if (zip_set_file_compression(aZa, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) != 0)
        return -1;
    if (!aComment.isEmpty()) {
        const QByteArray c = aComment.toUtf8();
        // The zip format stores the comment length in 16 bits, and the limit counts UTF-8 bytes:
        // 40000 two-byte characters make 80000 bytes and are refused. The error is set by hand so
        // that the caller finds a reason.
        if (c.size() > 0xFFFF) {
            zip_error_set(zip_get_error(aZa), ZIP_ER_INVAL, 0);
            return -1;
        }
        if (zip_file_set_comment(
                aZa, zip_uint64_t(idx), c.constData(), zip_uint16_t(c.size()), ZIP_FL_ENC_UTF_8)
            != 0)
            return -1;
    }
    return idx;
}

// The archive of one backup as libzip sees it: read from the archive as it
// was (aOldFd, aOldSize bytes; none for a new archive), written whole into
// the new file (aNewFd) that MmWriteFileAtomically renames over it.
class TArchiveSource {
public:
    // aOldFd is borrowed and must stay open while libzip reads; aNewFd is owned from here on and
    // closed on commit or by the destructor.
    TArchiveSource(int aOldFd, qint64 aOldSize, int aNewFd)
        : FOldFd(aOldFd)
        , FOldSize(aOldSize)
        , FNewFd(aNewFd)
    {
        zip_error_init(&FError);
    }
    ~TArchiveSource()
    {
        if (FNewFd >= 0)
            ::close(FNewFd);
        zip_error_fini(&FError);
    }
    TArchiveSource(const TArchiveSource&) = delete;
    TArchiveSource& operator=(const TArchiveSource&) = delete;

    zip_error_t* Error() { return &FError; }

    static zip_int64_t Callback(void* aUser, void* aData, zip_uint64_t aLen, zip_source_cmd_t aCmd)
    {
        return static_cast<TArchiveSource*>(aUser)->Handle(aData, aLen, aCmd);
    }

private:
    zip_int64_t Fail(int aZipCode, int aErrno)
    {
        zip_error_set(&FError, aZipCode, aErrno);
        return -1;
    }

    zip_int64_t Handle(void* aData, zip_uint64_t aLen, zip_source_cmd_t aCmd)
    {
        switch (aCmd) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_OPEN:
            FPos = 0;
            return 0;
        case ZIP_SOURCE_CLOSE:
        // Nothing is released here, because the unique_ptr in BackupMindMap owns this object and
        // outlives the zip handle.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_READ: {
            // Clipped to the old archive's size: at position 900 of 1000 a request for 4096 bytes
            // reads 100, and the next returns 0 as end of file. A new archive has size 0, so its
            // descriptor is never read.
            const qint64 n = std::min<qint64>(qint64(aLen), FOldSize - FPos);
            if (n <= 0)
                return 0;
            const ssize_t got = ::pread(FOldFd, aData, size_t(n), off_t(FPos));
            if (got < 0)
                return Fail(ZIP_ER_READ, errno);
            FPos += got;
            return zip_int64_t(got);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t off = zip_source_seek_compute_offset(
                zip_uint64_t(FPos), zip_uint64_t(FOldSize), aData, aLen, &FError);
            if (off < 0)
                return -1;
            FPos = off;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return FPos;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, aData, aLen, &FError);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = zip_uint64_t(FOldSize);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, aData, aLen);
        case ZIP_SOURCE_BEGIN_WRITE:
            FWritePos = FWriteEnd = 0;
            return 0;
        case ZIP_SOURCE_WRITE: {
            const char* p = static_cast<const char*>(aData);
            zip_uint64_t left = aLen;
            // pwrite may take fewer bytes than asked, so the loop goes on until all are written. A
            // result of 0 sets no errno and is reported as a full disk.
            while (left > 0) {
                const ssize_t n = ::pwrite(FNewFd, p, size_t(left), off_t(FWritePos));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return Fail(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
                p += n;
                left -= zip_uint64_t(n);
                FWritePos += n;
            }
            // The end is the highest offset written, since libzip may seek back: after 500 bytes,
            // a seek to 100 and a write of 50, the position is 150 and the end stays 500.
            FWriteEnd = std::max(FWriteEnd, FWritePos);
            return zip_int64_t(aLen);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t off = zip_source_seek_compute_offset(
                zip_uint64_t(FWritePos), zip_uint64_t(FWriteEnd), aData, aLen, &FError);
            if (off < 0)
                return -1;
            FWritePos = off;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return FWritePos;
        case ZIP_SOURCE_COMMIT_WRITE: {
            // The data has to reach the disk before MmWriteFileAtomically renames the file;
            // otherwise a crash could leave the archive's name on incomplete content.
            if (::fsync(FNewFd) != 0)
                return Fail(ZIP_ER_WRITE, errno);
            // The member is cleared before the close, so that the destructor does not close the
            // same number again, even when close reports an error.
            const int fd = std::exchange(FNewFd, -1);
            if (::close(fd) != 0)
                return Fail(ZIP_ER_CLOSE, errno);
            return 0;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            return 0; // the unfinished file goes with the failed write
        default:
            return Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    int FOldFd;
    qint64 FOldSize;
    int FNewFd;
    qint64 FPos = 0;
    qint64 FWritePos = 0;
    qint64 FWriteEnd = 0;
    zip_error_t FError;
};

// A failed step of the backup: libzip's code and the text.
struct TBackupFailure {
    int Code;
    QString Message;
};

}

TBackupMgrBase::TBackupMgrBase(const QString& aTargetFile)
    : FTargetFile(aTargetFile)
{
}

bool TBackupMgrBase::BackupMindMap(TBackupParams* aBakParams)
{
    FParams = aBakParams;
    return false;
}

TZipBackupMgr::TZipBackupMgr(const QString& aTargetFile)
    : TBackupMgrBase(aTargetFile)
{
}

QString TZipBackupMgr::GenerateTimeStampedFileName(TDateTime aTime)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd_hhnnss"), aTime);
}

QString TZipBackupMgr::ReadmeEntryName() { return QStringLiteral("_Readme.txt"); }

QString TZipBackupMgr::ReadmeText(const QString& aMindMapFile)
{
    return GetLangStr(QStringLiteral("lngBackupZipReadMeFileContent"))
        .replace(QLatin1String("%s"), aMindMapFile);
}

QString TZipBackupMgr::DefaultTargetFor(const QString& aMindMapFile)
{
    if (aMindMapFile.isEmpty())
        return QStringLiteral("-backup.zip");
    const QFileInfo fi(aMindMapFile);
    const QString suffix = fi.suffix();
    // Only the last extension goes, with its dot: "/maps/plan.vbrk" loses 5 characters and gives
    // "/maps/plan-backup.zip", while a name without one is just extended.
    QString base = aMindMapFile;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral("-backup.zip");
}

bool TZipBackupMgr::BackupMindMap(TBackupParams* aBakParams)
{
    TBackupMgrBase::BackupMindMap(aBakParams);
    TBackupParams& p = *aBakParams;
    p.ErrorCode = 0;
    p.ErrorMsg.clear();
    FLastZipMessage.clear();
    auto fail = [&](int aCode, const QString& aMsg) {
        p.ErrorCode = aCode;
        p.ErrorMsg = aMsg;
        FLastZipMessage = aMsg;
        return false;
    };

    // Read the map file first: a map that cannot be read changes nothing.
    int err = 0;
    bool notRegular = false;
    const QByteArray mapBytes = MmReadRegularFile(p.MindMapFile, err, notRegular);
    if (notRegular || err != 0)
        return fail(-1,
            QStringLiteral("Cannot open file \"%1\". %2")
                .arg(p.MindMapFile,
                    notRegular ? QStringLiteral("Not a regular file")
                               : QString::fromLocal8Bit(std::strerror(err))));

    // One mutex serves all archives, so backups to different targets also wait for each other, and
    // this wait has no time limit. Declared before the file lock, it is released after it.
    QMutexLocker processLock(&BackupMutex());
    QLockFile fileLock(FTargetFile + QStringLiteral(".lock"));
    // With 0 a lock file is never taken as stale by its age, so a backup that takes long keeps its
    // lock.
    fileLock.setStaleLockTime(0);
    if (!fileLock.tryLock(LockWaitMs))
        return fail(ZIP_ER_OPEN,
            fileLock.error() == QLockFile::LockFailedError
                ? QStringLiteral("The archive \"%1\" is locked by another backup").arg(FTargetFile)
                : QStringLiteral("Cannot create the lock file of \"%1\"").arg(FTargetFile));

    // A backup archive is written as maps are saved, never through a link at
    // its name: the name may come from the map file (the archive of its last
    // backup) or be made beside it.
    const QByteArray path = QFile::encodeName(FTargetFile);
    // O_NONBLOCK keeps the open from hanging on a FIFO until a writer appears; the fstat below
    // then rejects it. O_NOFOLLOW answers a symbolic link with ELOOP, which passes here and is
    // left to the Refuse policy of the write.
    const int oldFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (oldFd < 0 && errno != ENOENT && errno != ELOOP)
        return fail(ZIP_ER_OPEN,
            QStringLiteral("Cannot open the archive \"%1\": %2")
                .arg(FTargetFile, QString::fromLocal8Bit(std::strerror(errno))));
    struct TCloser {
        int Fd;
        ~TCloser()
        {
            if (Fd >= 0)
                ::close(Fd);
        }
    } closer { oldFd };
    struct stat st { };
    if (oldFd >= 0 && (::fstat(oldFd, &st) != 0 || !S_ISREG(st.st_mode)))
        return fail(ZIP_ER_OPEN, QStringLiteral("The archive \"%1\" is not a regular file").arg(FTargetFile));
    // A 0-byte file at the target counts as no archive.
    const qint64 oldSize = oldFd >= 0 ? qint64(st.st_size) : 0;
    const bool isNew = oldSize == 0;

    try {
        MmWriteFileAtomically(FTargetFile, QStringLiteral("backup archive"), QLatin1String(".~tmpzip"),
            [&](int aFd, const QString&) {
                auto* source = new TArchiveSource(oldFd, oldSize, aFd);
                // Every path below closes, discards or frees libzip's handles before this owner
                // goes out of scope, because libzip still calls the source while doing so.
                std::unique_ptr<TArchiveSource> owned(source);
                zip_error_t openError;
                zip_error_init(&openError);
                zip_source_t* zs = zip_source_function_create(&TArchiveSource::Callback, source, &openError);
                zip_t* za = zs ? zip_open_from_source(zs, isNew ? ZIP_CREATE | ZIP_TRUNCATE : 0, &openError)
                               : nullptr;
                if (!za) {
                    if (zs)
                        zip_source_free(zs);
                    const TBackupFailure f { zip_error_code_zip(&openError), BackupZipErrorText(&openError) };
                    zip_error_fini(&openError);
                    throw f;
                }
                zip_error_fini(&openError);
                const auto failZip = [&]() {
                    // The source's own error comes first, since it carries the errno of the failed
                    // read or write. A code of 0 becomes ZIP_ER_INTERNAL because 0 means success
                    // in the request. The text is copied before zip_discard frees it.
                    zip_error_t* e = zip_error_code_zip(source->Error()) != ZIP_ER_OK ? source->Error()
                                                                                      : zip_get_error(za);
                    const int code = zip_error_code_zip(e);
                    const TBackupFailure f { code != 0 ? code : ZIP_ER_INTERNAL, BackupZipErrorText(e) };
                    zip_discard(za);
                    throw f;
                };
                const QByteArray readme = ReadmeText(p.MindMapFile).toUtf8();
                if (isNew && AddEntry(za, ReadmeEntryName(), readme, QString()) < 0)
                    failZip();
                p.WrittenEntryName = FreeEntryName(za, p.FileNameInZip);
                if (AddEntry(za, p.WrittenEntryName, mapBytes, p.Remarks) < 0)
                    failZip();
                // Up to here changes were only queued; zip_close writes the archive and commits
                // it. When it fails the handle stays open, so failZip still has to discard it.
                if (zip_close(za) != 0)
                    failZip();
            },
            {}, { TmtLinkPolicy::Refuse, false });
    } catch (const TBackupFailure& f) {
        return fail(f.Code, f.Message);
    } catch (const Exception& e) {
        return fail(ZIP_ER_WRITE, e.Message());
    }
    return true;
}

void RunBackupInBackground(
    std::unique_ptr<TBackupParams> aParams, std::function<void(const TBackupParams&, bool)> aDone)
{
    // A raw pointer keeps the closures copyable, as std::function needs; ownership passes by hand
    // to the delete below or to the unique_ptr in the queued call.
    TBackupParams* params = aParams.release();
    QThreadPool::globalInstance()->start([params, aDone = std::move(aDone)]() {
        bool ok = false;
        try {
            TZipBackupMgr mgr(params->BackupTarget);
            ok = mgr.BackupMindMap(params);
        } catch (const std::exception& e) {
            // A code already set is kept; -1 replaces only 0, so that a failed request does not
            // carry the success code.
            params->ErrorCode = params->ErrorCode != 0 ? params->ErrorCode : -1;
            params->ErrorMsg = QString::fromUtf8(e.what());
        } catch (...) {
            params->ErrorCode = -1;
        }
        QObject* app = QCoreApplication::instance();
        if (!app) {
            delete params;
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [params, aDone, ok]() {
                // The request is freed when this call ends, also when aDone throws, so aDone must
                // not keep a reference to it.
                std::unique_ptr<TBackupParams> owned(params);
                try {
                    if (aDone)
                        aDone(*owned, ok);
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    });
}
