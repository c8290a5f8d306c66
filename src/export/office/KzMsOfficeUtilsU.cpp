#include "export/office/KzMsOfficeUtilsU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "kz/KzProgressU.h"
#include "storage/mmZipArchiveU.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
// LibreOffice's first start builds its profile, which takes a while on a slow machine.
constexpr int kConvertTimeoutMs = 180000;

std::atomic<bool> gNetworkNamespace { true };

// The profile LibreOffice runs with: one per run of the program, made by the
// first conversion (the slow part of a start) and removed at exit.
QString OfficeProfileDir()
{
    static QTemporaryDir profile(TmtHelperFiles::GetTempDir() + QStringLiteral("brcoffice-profile-XXXXXX"));
    return profile.path();
}

// The profile's settings that keep the network out: every web and FTP
// request goes to a proxy on the discard port of this machine, where nothing
// answers, and no address is exempt. LibreOffice keeps these settings in the
// file it rewrites at exit; they are written again whenever they are missing.
void KeepNetworkOutOfProfile()
{
    const QString dir = OfficeProfileDir() + QStringLiteral("/user");
    const QString file = dir + QStringLiteral("/registrymodifications.xcu");
    QFile existing(file);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll().contains("ooInetHTTPProxyPort"))
        return;
    existing.close();
    QDir().mkpath(dir);
    QByteArray items;
    const auto prop = [&](const char* aName, const QByteArray& aValue) {
        items += QByteArray("<item oor:path=\"/org.openoffice.Inet/Settings\"><prop oor:name=\"") + aName
            + "\" oor:op=\"fuse\"><value>" + aValue + "</value></prop></item>\n";
    };
    prop("ooInetProxyType", "2"); // proxies set by hand
    for (const char* kind : { "HTTP", "HTTPS", "FTP" }) {
        prop(QByteArray("ooInet").append(kind).append("ProxyName").constData(), "127.0.0.1");
        prop(QByteArray("ooInet").append(kind).append("ProxyPort").constData(), "9");
    }
    prop("ooInetNoProxy", "");
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                  "xmlns:oor=\"http://openoffice.org/2001/registry\" "
                  "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            + items + "</oor:items>\n");
}

// Writes aText to file aPath; async-signal-safe (runs between fork and exec).
void WriteProcFile(const char* aPath, const char* aText)
{
    const int fd = ::open(aPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, aText, std::strlen(aText));
    (void)written;
    ::close(fd);
}

// What the converter's process runs before LibreOffice starts: a user
// namespace of its own (the same user inside), and in it a network
// namespace without interfaces. Where the system refuses them it goes on
// without: the profile's settings still keep the requests in.
struct TNetworkIsolation {
    char UidMap[48] {};
    char GidMap[48] {};

    TNetworkIsolation()
    {
        std::snprintf(UidMap, sizeof UidMap, "%u %u 1", unsigned(::getuid()), unsigned(::getuid()));
        std::snprintf(GidMap, sizeof GidMap, "%u %u 1", unsigned(::getgid()), unsigned(::getgid()));
    }
    void operator()() const
    {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return;
        WriteProcFile("/proc/self/setgroups", "deny");
        WriteProcFile("/proc/self/uid_map", UidMap);
        WriteProcFile("/proc/self/gid_map", GidMap);
    }
};

// The kinds of content a source file may hold by its extension (bits of
// TContent); 0 for an extension that is not checked.
enum TContent : int { ctOle = 1, ctRtf = 2, ctZip = 4 };

int ContentsFor(const QString& aExt)
{
    const QString ext = aExt.toLower();
    if (ext == u"doc" || ext == u"dot")
        return ctOle | ctRtf | ctZip; // Word saves RTF and Office Open XML under ".doc" too
    if (ext == u"ppt" || ext == u"pps" || ext == u"pot" || ext == u"xls")
        return ctOle;
    if (ext == u"rtf")
        return ctRtf;
    return 0;
}

int ContentOf(const QByteArray& aHead)
{
    if (aHead.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return ctOle; // a compound file: Word, Excel and PowerPoint 97-2003
    if (aHead.startsWith("{\\rtf"))
        return ctRtf;
    if (aHead.startsWith("PK\x03\x04"))
        return ctZip;
    return 0;
}

// The system's reason why aFolder takes no file as large as a conversion's
// result may be (its source's size aBytes, and some room more); empty when
// it does. The file written to find out goes again.
QString NoRoomReason(const QString& aFolder, qint64 aBytes)
{
    const QByteArray probe = QFile::encodeName(QDir(aFolder).filePath(QStringLiteral(".room")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString reason;
    const QByteArray block(64 * 1024, '\0');
    for (qint64 left = aBytes + 1024 * 1024; left > 0 && reason.isEmpty();) {
        const ssize_t n = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
        else
            left -= n;
    }
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.constData());
    return reason;
}

// Refuses a source that is not a regular file, or whose content is not of
// the kind its extension names.
void CheckSource(const QString& aSource)
{
    const QFileInfo info(aSource);
    const QString why = !info.isFile() ? QStringLiteral("not a regular file") : QString();
    const int allowed = ContentsFor(info.suffix());
    QByteArray head;
    if (why.isEmpty() && allowed != 0) {
        QFile f(aSource);
        if (f.open(QIODevice::ReadOnly))
            head = f.read(8);
    }
    if (why.isEmpty() && (allowed == 0 || (ContentOf(head) & allowed) != 0))
        return;
    const QString text = why.isEmpty() ? GetLangStrFmt(QStringLiteral("lngOfficeNotThatKind"),
                             { info.fileName(), QString(u'.' + info.suffix().toLower()) })
                                       : GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"),
                                           { QString(info.fileName() + QStringLiteral(": ") + why) });
    throw EKzOfficeError(text, -1, QStringLiteral("LibreOffice"));
}
}

EKzOfficeError::EKzOfficeError(const QString& aMessage, int aErrorCode, const QString& aSource)
    : Exception(aMessage)
    , FErrorCode(aErrorCode)
    , FSource(aSource)
{
}

QString TKzMsOfficeUtils::GetOleErrorDetails(const std::exception& aError, bool aWithSource)
{
    QString msg = QString::fromUtf8(aError.what());
    if (const auto* e = dynamic_cast<const EKzOfficeError*>(&aError)) {
        msg += QStringLiteral("; ErrorCode: ") + QString::number(e->ErrorCode());
        if (aWithSource && !e->Source().isEmpty())
            msg += QStringLiteral("; ErrorSource: ") + e->Source();
    } else if (const auto* z = dynamic_cast<const EmmZipError*>(&aError)) {
        msg += QStringLiteral("; ErrorCode: ") + QString::number(z->ZipCode());
    }
    return msg;
}

QString TKzMsOfficeUtils::FindOffice()
{
    for (const char* name : { "soffice", "libreoffice" }) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

void TKzMsOfficeUtils::ConvertWithOffice(
    const QString& aSource, const QString& aTarget, const QString& aFilter, const QString& aPackage)
{
    const QString office = FindOffice();
    if (office.isEmpty())
        throw EKzOfficeError(GetLangStrFmt(QStringLiteral("lngNeedLibreOffice"), { aPackage }), -1,
            QStringLiteral("LibreOffice"));
    CheckSource(aSource);
    QTemporaryDir work(TmtHelperFiles::GetTempDir() + QStringLiteral("brcoffice-XXXXXX"));
    if (!work.isValid())
        throw EKzOfficeError(
            GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"), { work.errorString() }), -1);
    // The source under a plain name of our own: LibreOffice names its output
    // after the input, and a name starting with "-" must not read as a switch.
    const QString ext = QFileInfo(aSource).suffix();
    const QString input
        = work.filePath(QStringLiteral("in.") + (ext.isEmpty() ? QStringLiteral("bin") : ext));
    if (!QFile::copy(aSource, input))
        throw EKzOfficeError(GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"),
                                 { QStringLiteral("cannot copy %1").arg(aSource) }),
            -1);
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    KeepNetworkOutOfProfile();
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (gNetworkNamespace.load())
        p.setChildProcessModifier(TNetworkIsolation());
    p.start(office,
        { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(OfficeProfileDir()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
            aFilter, QStringLiteral("--outdir"), outDir, input });
    if (!p.waitForStarted(30000))
        throw EKzOfficeError(
            GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"), { p.errorString() }), -1, office);
    // Waited for in short steps: the person may cancel the work meanwhile.
    TKzProgress* progress = KzCurrentProgress();
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
        const bool cancelled = progress && progress->Cancelled();
        if (!cancelled && clock.elapsed() < kConvertTimeoutMs)
            continue;
        p.kill();
        p.waitForFinished(5000);
        if (cancelled)
            throw EKzCancelled();
        throw EKzOfficeError(
            GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"), { QStringLiteral("timeout") }), -1,
            office);
    }
    const QString targetExt = aFilter.section(u':', 0, 0);
    const QString produced = outDir + QStringLiteral("/in.") + targetExt;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo(produced).isFile()
        || QFileInfo(produced).size() == 0) {
        QString why = QString::fromLocal8Bit(p.readAll()).trimmed().left(2000);
        // LibreOffice's own words do not say why it could not write its
        // result: a folder that takes no more (a full disk, a file-size
        // limit) is told by the system's reason.
        if (const QString room = NoRoomReason(outDir, QFileInfo(input).size()); !room.isEmpty())
            why = room + QStringLiteral("\n") + why;
        throw EKzOfficeError(GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"), { why.trimmed() }),
            p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, office);
    }
    QFile result(produced);
    if (!result.open(QIODevice::ReadOnly))
        throw MmExportWriteError(aTarget, result.errorString());
    const QByteArray bytes = result.readAll();
    result.close();
    MmWriteFileAtomically(aTarget, [&](const QString& aTmp) {
        MmWriteExportBytes(aTmp, bytes, aTarget);
        return true;
    });
}

void TKzMsOfficeUtils::SetNetworkNamespace(bool aOn) { gNetworkNamespace.store(aOn); }

void TKzMsOfficeUtils::ConvertWithOfficeInBackground(
    const QString& aSource, const QString& aTarget, const QString& aFilter, const QString& aPackage)
{
    const QString name = QFileInfo(aTarget).fileName();
    TKzProgressRun run(GetLangStrFmt(QStringLiteral("lngOfficeConvertTitle"), { name }),
        GetLangStrFmt(QStringLiteral("lngOfficeConverting"), { name }));
    run.OnWorker([&](TKzProgress&) { ConvertWithOffice(aSource, aTarget, aFilter, aPackage); });
}
