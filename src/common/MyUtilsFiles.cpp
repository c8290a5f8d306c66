/*
 * Handles file operations, path and name rules, advisory file locks and file dialogs. The locking
 * methods all go through FileOpenW, so its sharing rules decide what LockFile and IsFileLocked
 * report. Temporary names are built in a chain: the folder is resolved by GetLongPathName, then a
 * GUID and the extension are appended. Both dialogs extend the filter in its "|" form first and
 * convert it to Qt's form last. The constructor and destructor swap the process-wide question
 * asked before a risky open, so objects whose lifetimes overlap must be destroyed in reverse order
 * of creation.
 */
#include "common/MyUtilsFiles.h"

#include "common/MyUtilsLang.h"
#include "kz/KzFileUtils.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStorageInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kInvalidNameChars = QStringLiteral("\\/*?<>:|\"");

// aText cut to at most aMaxBytes UTF-8 bytes, never inside a character.
QString CutToUtf8Bytes(const QString& aText, int aMaxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < aText.size()) {
        // A surrogate pair is measured as one character of four bytes and skipped as two QChars,
        // so the cut cannot separate its halves. With a limit of 5, "aé€" counts 1, then 3, then
        // 6, and is cut to "aé".
        const char32_t cp = aText.at(i).isHighSurrogate() && i + 1 < aText.size()
            ? QChar::surrogateToUcs4(aText.at(i), aText.at(i + 1))
            : char32_t(aText.at(i).unicode());
        const int len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (bytes + len > aMaxBytes)
            break;
        bytes += len;
        i += cp >= 0x10000 ? 2 : 1;
    }
    return aText.left(i);
}

// Fails when another open file description holds a record lock that conflicts
// with aType (F_RDLCK: a write lock; F_WRLCK: any lock) on the whole file.
bool RecordLockFree(int aFd, short aType)
{
    // A start and length of 0 cover the whole file, however far it grows. F_OFD_GETLK requires
    // l_pid to be 0 and fails otherwise.
    struct flock fl { };
    fl.l_type = aType;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_pid = 0;
    if (fcntl(aFd, F_OFD_GETLK, &fl) != 0)
        return true; // cannot tell: the flock test decides
    // The call only asks and places no lock. The kernel sets l_type to F_UNLCK when the lock could
    // be placed, and otherwise overwrites fl with the conflicting lock.
    return fl.l_type == F_UNLCK;
}

} // namespace

TmtHelperFiles::TmtHelperFiles()
{
    // The handler captures nothing, so it does not depend on this object's members.
    FPrevConfirm = SetShellOpenConfirmation([](const QString& aTarget, TKzOpenRisk aRisk) {
        const QString caption = QGuiApplication::applicationDisplayName();
        const QString key = aRisk == TKzOpenRisk::RunsCode ? QStringLiteral("s_ConfirmRunProgram")
            : aRisk == TKzOpenRisk::MailAttachment         ? QStringLiteral("s_ConfirmMailAttachment")
                                                           : QStringLiteral("s_ConfirmOpenLink");
        // Anything but an explicit Yes, such as closing the box, refuses the open.
        return UiService().MessageBox(GetLangStrFmt(key, { aTarget }), caption, MB_YESNO | MB_ICONWARNING)
            == mrYes;
    });
}

TmtHelperFiles::~TmtHelperFiles() { SetShellOpenConfirmation(FPrevConfirm); }

// ---- files and paths ----

bool TmtHelperFiles::CopyFile(const QString& srcFileName, const QString& destFileName)
{
    return !QFileInfo::exists(destFileName) && QFile::copy(srcFileName, destFileName);
}

bool TmtHelperFiles::RenameFile(const QString& OldName, const QString& NewName)
{
    return QFile::rename(OldName, NewName);
}

bool TmtHelperFiles::DeleteFile(const QString& FileName, bool aNoError, bool aDelAtShutDownIfFailed)
{
    const bool deleted = TryDeleteFile(FileName, aNoError);
    if (!deleted && aDelAtShutDownIfFailed)
        AddFileToDeleteAtShutdown(FileName);
    // Registration for a later deletion does not turn the result into true; false still means that
    // the file was not deleted now.
    return deleted;
}

QString TmtHelperFiles::GetTempDir() { return GetLongPathName(GetTempFolder(true)); }

QString TmtHelperFiles::GetLongPathName(const QString& Path)
{
    const QString resolved = QFileInfo(Path).canonicalFilePath();
    if (Path.isEmpty() || resolved.isEmpty())
        return QStringLiteral("ERROR");
    // canonicalFilePath drops a trailing "/", so it is put back; the root already ends in one.
    // GetTempFileName joins folder and name without a separator and relies on this.
    return (Path.endsWith(u'/') && !resolved.endsWith(u'/')) ? resolved + u'/' : resolved;
}

QString TmtHelperFiles::GetTempFileName(const QString& aFileExt)
{
    return GetTempDir() + GenGUID() + aFileExt;
}

QString TmtHelperFiles::MtGetShortPathName(const QString& FileName) { return FileName; }

QString TmtHelperFiles::GetShortFileName(const QString& FileName)
{
    return QFileInfo(MtGetShortPathName(FileName)).fileName();
}

QString TmtHelperFiles::GetPathLeaf(const QString& aPath)
{
    QString path = aPath;
    // "/maps/old/" becomes "/maps/old" and gives "old". Both delimiters count, since document
    // paths may be in Windows form.
    if (path.endsWith(u'\\') || path.endsWith(u'/'))
        path.chop(1);
    const qsizetype pos = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return pos < 0 ? path : path.mid(pos + 1);
}

QString TmtHelperFiles::GetValidFileName(
    const QString& aFileName, const QString& InvalidCharReplacer, bool aTrim)
{
    QString result = aFileName.trimmed();
    if (!result.isEmpty()) {
        // The pair is replaced before the single characters, so "a\r\nb" with "_" gives "a_b" with
        // one replacer.
        result.replace(QStringLiteral("\r\n"), InvalidCharReplacer);
        QString replaced;
        replaced.reserve(result.size());
        // The result is built in a second string, so the text of InvalidCharReplacer is never
        // itself searched for characters to replace.
        for (const QChar c : std::as_const(result)) {
            if (kInvalidNameChars.contains(c))
                replaced += InvalidCharReplacer;
            else
                replaced += c;
        }
        result = replaced;
    }
    if (aTrim)
        result = result.trimmed();
    // Both limits are needed because characters differ in size: 200 characters of three bytes pass
    // the first, then the second keeps 85 of them, exactly 255 bytes.
    return CutToUtf8Bytes(result.left(260), 255);
}

bool TmtHelperFiles::IsValidFileName(const QString& aFileName)
{
    const QString name = aFileName.trimmed();
    if (name.isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return kInvalidNameChars.contains(c); });
}

bool TmtHelperFiles::IsLocalFilePath(const QString& aFileName)
{
    // isLetter also accepts letters beyond ASCII, hence the extra test: "C:" counts as a drive,
    // "é:" does not.
    if (aFileName.size() >= 2 && aFileName.at(1) == u':' && aFileName.at(0).unicode() < 128
        && aFileName.at(0).isLetter())
        return true;
    return aFileName.startsWith(u'/') && !aFileName.startsWith(QStringLiteral("//"));
}

int TmtHelperFiles::FileOpenW(const QString& FileName, unsigned Mode)
{
    // Mode 0x12, for example, splits into access 2 (read-write) and sharing 0x10 (exclusive).
    const unsigned access = Mode & 0x03;
    const unsigned share = Mode & 0xF0;
    if (access == 3 || Mode > 0x4F)
        return -1;
    // O_NONBLOCK: opening a FIFO without a writer must not hang; regular files ignore it.
    const int flags = (access == 0          ? O_RDONLY
                              : access == 1 ? O_WRONLY
                                            : O_RDWR)
        | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(QFile::encodeName(FileName).constData(), flags);
    if (fd < 0)
        return -1;
    bool ok = true;
    // LOCK_NB makes a conflict fail at once instead of waiting. The flock lock belongs to this
    // open descriptor and lasts until it is closed, so the caller must keep the descriptor for as
    // long as the protection is needed; a second open in the same process conflicts too. Sharing
    // 0x00 and 0x40 skip both branches and take no lock.
    if (share == 0x10 || share == 0x30) // exclusive, deny read: nobody else may hold any lock
        ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && RecordLockFree(fd, F_WRLCK);
    else if (share == 0x20) // deny write: others may read
        ok = ::flock(fd, LOCK_SH | LOCK_NB) == 0 && RecordLockFree(fd, F_RDLCK);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void TmtHelperFiles::FileClose(int aHandle)
{
    if (aHandle >= 0)
        ::close(aHandle);
}

int TmtHelperFiles::LockFile(const QString& aFileName) { return FileOpenW(aFileName, 0x12); }

bool TmtHelperFiles::IsFileLocked(const QString& aFileName)
{
    if (!QFileInfo(aFileName).isFile())
        return false;
    // The test takes the exclusive lock itself for a moment, and the answer holds only for that
    // moment. A file that cannot be opened for both reading and writing also counts as locked.
    // FileClose ignores the -1 of a failed attempt.
    const int fd = LockFile(aFileName);
    FileClose(fd);
    return fd < 0;
}

TDateTime TmtHelperFiles::GetFileModifedTime(const QString& aFileName)
{
    return GetFileModifiedTimeEx(aFileName, false);
}

bool TmtHelperFiles::FileNameListContainsType(const QStringList& aFileNameList, const QString& aFileExt)
{
    for (const QString& name : aFileNameList) {
        const QString suffix = QFileInfo(name).suffix();
        // Only the part after the last dot counts: "plan.tar.gz" matches ".gz" but not ".tar.gz".
        // A name without an extension never matches, even when aFileExt is empty.
        if (!suffix.isEmpty() && QString(u'.' + suffix).compare(aFileExt, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TmtHelperFiles::WideBuildFolderList(const QString& aFolder, QStringList& aList)
{
    // "/maps/a*" splits into "/maps/" and "a*"; "/maps/" alone lists every sub-folder, and a bare
    // pattern searches the current folder.
    const qsizetype pos = std::max(aFolder.lastIndexOf(u'/'), aFolder.lastIndexOf(u'\\'));
    const QString dir = pos < 0 ? QStringLiteral(".") : aFolder.left(pos + 1);
    const QString pattern = pos < 0 ? aFolder : aFolder.mid(pos + 1);
    aList += QDir(dir).entryList({ pattern.isEmpty() ? QStringLiteral("*") : pattern },
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

QStringList TmtHelperFiles::GetDriveList()
{
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            roots << v.rootPath();
    return roots;
}

QString TmtHelperFiles::GetCmdLineAllParams()
{
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QList<QByteArray> args = f.readAll().split('\0');
    // Only one empty entry is dropped, so a genuinely empty last argument survives and appears as
    // a pair of quotes.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast(); // the list ends with a NUL
    QStringList parts;
    // Entry 0 is the program itself and is skipped.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString a = QString::fromLocal8Bit(args[i]);
        parts << (a.isEmpty() || a.contains(QRegularExpression(QStringLiteral("\\s"))) ? u'"' + a + u'"' : a);
    }
    return parts.join(u' ').trimmed();
}

QString TmtHelperFiles::GetVersion(const QString& filename)
{
    if (filename.isEmpty())
        return QString();
    try {
        return GetFileVersionStr(filename);
    } catch (const Exception&) {
        return QString(); // not this program, or no version set
    }
}

// ---- dialogs ----

QString TmtHelperFiles::DialogFilterToQt(const QString& aFilter)
{
    const QStringList parts = aFilter.split(u'|');
    QStringList filters;
    // Parts are read in pairs, so a last description without masks is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A description that names its masks already, "Text (*.txt)", keeps only the text.
        static const QRegularExpression kTrailingMasks(QStringLiteral("\\s*\\([^()]*\\)$"));
        // The masks are appended again below; without this removal they would appear twice.
        description.remove(kTrailingMasks);
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // As a wildcard "*.*" would demand a dot in the name, so "*" is used to match names
        // without an extension as well.
        for (QString& m : masks)
            m = m.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : m.trimmed();
        filters << description + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {
// The added pair goes last, so the caller's first filter stays first in the dialog.
QString WithAllFiles(const QString& aFilter, bool aAllowAllFiles)
{
    if (!aAllowAllFiles)
        return aFilter;
    const QString all = KzLangStr(QStringLiteral("lngAllFiles"), QStringLiteral("All Files"))
        + QStringLiteral(" (*.*)|*.*");
    return aFilter.isEmpty() ? all : aFilter + u'|' + all;
}
} // namespace

QString TmtHelperFiles::GetSaveAsFileName(
    const QString& aFilter, const QString& aDefaultFile, bool AllowAllFiles)
{
    return UiService().GetSaveFileName(
        QString(), aDefaultFile, DialogFilterToQt(WithAllFiles(aFilter, AllowAllFiles)));
}

QString TmtHelperFiles::GetOpenDialogFileName(const QString& aFilter, bool AllowAllFiles)
{
    return UiService().GetOpenFileName(
        QString(), QString(), DialogFilterToQt(WithAllFiles(aFilter, AllowAllFiles)));
}
