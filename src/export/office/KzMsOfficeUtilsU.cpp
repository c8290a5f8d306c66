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

namespace {
// LibreOffice's first start builds its profile, which takes a while on a slow machine.
constexpr int kConvertTimeoutMs = 180000;

// The profile LibreOffice runs with: one per run of the program, made by the
// first conversion (the slow part of a start) and removed at exit.
QString OfficeProfileUrl()
{
    static QTemporaryDir profile(TmtHelperFiles::GetTempDir() + QStringLiteral("brcoffice-profile-XXXXXX"));
    return QUrl::fromLocalFile(profile.path()).toString();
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
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(office,
        { QStringLiteral("-env:UserInstallation=") + OfficeProfileUrl(), QStringLiteral("--headless"),
            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), aFilter,
            QStringLiteral("--outdir"), outDir, input });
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
        || QFileInfo(produced).size() == 0)
        throw EKzOfficeError(GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"),
                                 { QString::fromLocal8Bit(p.readAll()).trimmed().left(2000) }),
            p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, office);
    MmWriteFileAtomically(aTarget, [&](const QString& aTmp) {
        QFile::remove(aTmp);
        if (!QFile::copy(produced, aTmp))
            throw EKzOfficeError(GetLangStrFmt(QStringLiteral("lngOfficeConvertFailed"),
                                     { QStringLiteral("cannot write %1").arg(aTarget) }),
                -1);
        return true;
    });
}

void TKzMsOfficeUtils::ConvertWithOfficeInBackground(
    const QString& aSource, const QString& aTarget, const QString& aFilter, const QString& aPackage)
{
    const QString name = QFileInfo(aTarget).fileName();
    TKzProgressRun run(GetLangStrFmt(QStringLiteral("lngOfficeConvertTitle"), { name }),
        GetLangStrFmt(QStringLiteral("lngOfficeConverting"), { name }));
    run.OnWorker([&](TKzProgress&) { ConvertWithOffice(aSource, aTarget, aFilter, aPackage); });
}
