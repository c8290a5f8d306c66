/*
 * Keeps an attached file's bytes in memory and moves them to and from disk and streams. The lock
 * probe runs both in the check made before attaching and again in the load, so a file that gets
 * locked in between is still refused. Loading replaces only the bytes; the name and date are set
 * separately. The open state, that is the watcher and the temporary-file fields, is kept apart
 * from the content: copying, loading and saving leave it alone.
 */
#include "model/topic/mmAttachmentU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzFileUtils.h"
#include "kz/mtUiServices.h"
#include "model/services/mmPartsHooksU.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool MmIsFileLocked(const QString& aFileName)
{
    const QFileInfo fi(aFileName);
    if (!fi.exists())
        return false;
    const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
    // O_NONBLOCK: a FIFO without a writer must not hang the test.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Any failure to open counts as locked, so a file the user may only read is reported too, and
    // so is a folder, which cannot be opened for writing.
    if (fd < 0)
        return true;
    bool locked = false;
    // LOCK_NB makes the attempt return at once. EWOULDBLOCK means a conflicting lock is held
    // elsewhere; other errors, such as a file system without flock support, leave the answer
    // false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

TmmAttachment::TmmAttachment() = default;

TmmAttachment::~TmmAttachment() = default;

void TmmAttachment::Assign(const TmmAttachment& aSource)
{
    if (&aSource == this)
        return;
    SetDateModified(aSource.DateModified());
    SetFileName(aSource.FileName());
    FData = aSource.FData;
}

bool TmmAttachment::LoadFromFile(const QString& aFileName)
{
    TmmBusyScope busy;
    if (MmIsFileLocked(aFileName) || !QFileInfo(aFileName).isFile())
        return false;
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Read into a local first: readAll reports a failure only through error(), and a partial read
    // must not replace the bytes already held.
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    FData = std::move(bytes);
    return true;
}

void TmmAttachment::LoadFromStream(QIODevice& aStream) { FData = aStream.readAll(); }

bool TmmAttachment::SaveToFile(const QString& aFileName) const
{
    try {
        return RetrySaveMemoryStreamToFile(FData, aFileName);
    } catch (const Exception&) {
        return false;
    }
}

// A short write, or -1 on an error, differs from the size and gives false.
bool TmmAttachment::SaveToStream(QIODevice& aStream) const { return aStream.write(FData) == FData.size(); }

QString TmmAttachment::GetFileExt() const
{
    const qsizetype dot = FFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // A dot inside a folder name does not count: in "dir.d/readme" the last dot is at 3 and the
    // slash at 5, so the result is empty.
    const qsizetype delim
        = std::max(FFileName.lastIndexOf(QLatin1Char('/')), FFileName.lastIndexOf(QLatin1Char('\\')));
    return delim > dot ? QString() : FFileName.mid(dot);
}

QString TmmAttachment::GetFileNameNoExt() const
{
    // Only the last extension goes: "a.tar.gz" has 8 characters, ".gz" takes 3, and "a.tar"
    // remains.
    return FFileName.left(FFileName.size() - GetFileExt().size());
}

void TmmAttachment::ResetStatusFields()
{
    if (FOpenProcess) {
        // The watcher must be told to stop while it still exists; reset then frees it.
        FOpenProcess->StopWaiting();
        FOpenProcess.reset();
    }
    FTempFileName.clear();
    FTempFileDateTime = 0;
}

bool TmmAttachment::CheckCanLoadFile(
    const QString& aFileName, bool aShowMsg, bool aMustConfirmAttachLargeFile)
{
    const QFileInfo fi(aFileName);
    if (aFileName.isEmpty() || !fi.exists()) {
        if (aShowMsg)
            UiService().ShowNotification(
                GetLangStrFmt(QStringLiteral("lngFileXDoesNotExist"), { aFileName }), ntError, 5000);
        return false;
    }
    // Folders, devices and pipes cannot be attached: their "content" is not a file's.
    if (!fi.isFile() || MmIsFileLocked(aFileName))
        return false;
    if (aMustConfirmAttachLargeFile) {
        // The size in MB is rounded to single precision before the comparison, so a
        // file up to 2 bytes above 50 MB still counts as 50 MB.
        const float mb = float(double(fi.size()) / 1048576.0);
        if (mb > float(LargeFileMB)) {
            const QString msg = GetLangStrFmt(QStringLiteral("sAttachLargeFile"), { aFileName, LargeFileMB });
            return UiService().MessageBox(msg, PartsAppTitle(), MB_OKCANCEL | MB_ICONWARNING) == mrOk;
        }
    }
    return true;
}
