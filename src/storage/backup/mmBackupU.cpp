#include "storage/backup/mmBackupU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"
#include "storage/mmZipArchiveU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <cerrno>
#include <cstring>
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

QString BackupZipErrorText(zip_error_t* aError) { return QString::fromUtf8(zip_error_strerror(aError)); }

// aName, or it with "-2", "-3"... before its extension when the archive has it.
QString FreeEntryName(zip_t* aZa, const QString& aName)
{
    if (zip_name_locate(aZa, aName.toUtf8().constData(), 0) < 0)
        return aName;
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
    zip_source_t* src = zip_source_buffer(aZa, aData.constData(), zip_uint64_t(aData.size()), 0);
    if (!src)
        return -1;
    const zip_int64_t idx = zip_file_add(aZa, aName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        return -1;
    }
    if (zip_set_file_compression(aZa, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) != 0)
        return -1;
    if (!aComment.isEmpty()) {
        const QByteArray c = aComment.toUtf8();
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

    QMutexLocker processLock(&BackupMutex());
    QLockFile fileLock(FTargetFile + QStringLiteral(".lock"));
    fileLock.setStaleLockTime(0);
    if (!fileLock.tryLock(LockWaitMs))
        return fail(ZIP_ER_OPEN,
            fileLock.error() == QLockFile::LockFailedError
                ? QStringLiteral("The archive \"%1\" is locked by another backup").arg(FTargetFile)
                : QStringLiteral("Cannot create the lock file of \"%1\"").arg(FTargetFile));

    const QByteArray path = QFile::encodeName(FTargetFile);
    QFileInfo target(FTargetFile);
    if (target.exists() && target.isFile() && target.size() == 0 && !QFile::remove(FTargetFile))
        return fail(ZIP_ER_REMOVE, QStringLiteral("Cannot replace the empty file \"%1\"").arg(FTargetFile));
    target.refresh();
    const bool isNew = !target.exists();

    int openErr = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE, &openErr);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, openErr);
        const QString msg = BackupZipErrorText(&e);
        zip_error_fini(&e);
        return fail(openErr, msg);
    }
    auto failZip = [&]() {
        zip_error_t* e = zip_get_error(za);
        const int code = zip_error_code_zip(e);
        const QString msg = BackupZipErrorText(e);
        zip_discard(za);
        return fail(code != 0 ? code : ZIP_ER_INTERNAL, msg);
    };

    const QByteArray readme = ReadmeText(p.MindMapFile).toUtf8();
    if (isNew && AddEntry(za, ReadmeEntryName(), readme, QString()) < 0)
        return failZip();
    p.WrittenEntryName = FreeEntryName(za, p.FileNameInZip);
    if (AddEntry(za, p.WrittenEntryName, mapBytes, p.Remarks) < 0)
        return failZip();
    // libzip writes the new archive into a temporary file beside the target
    // and renames it over the target only when it is complete.
    if (zip_close(za) != 0)
        return failZip();
    return true;
}

void RunBackupInBackground(
    std::unique_ptr<TBackupParams> aParams, std::function<void(const TBackupParams&, bool)> aDone)
{
    TBackupParams* params = aParams.release();
    QThreadPool::globalInstance()->start([params, aDone = std::move(aDone)]() {
        bool ok = false;
        try {
            TZipBackupMgr mgr(params->BackupTarget);
            ok = mgr.BackupMindMap(params);
        } catch (const std::exception& e) {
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
