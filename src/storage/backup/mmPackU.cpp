/*
 * Builds a zip archive from a cloned map and the files its links name. MmCollectPackFiles resolves
 * the links and rewrites them in the clone, so it has to run before MmPackMindMap saves that
 * clone; entries whose Checked is cleared in between are left out. The pack step checks for name
 * clashes first, saves the clone into a temporary folder, queues everything in the zip writer and
 * lets MmWriteFileAtomically put the result in place. Failures leave as exceptions, with zip
 * errors worded by RaiseZip.
 */
#include "storage/backup/mmPackU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicListU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"
#include "storage/mmZipHelpersU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// The local file an address names, or "" when it names none.
QString LocalFileOf(const TmmHyperLink& aLink, const QString& aMapDir)
{
    QString url = aLink.Url().trimmed();
    if (url.isEmpty())
        return QString();
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl u(url);
        if (!u.isLocalFile())
            return QString();
        url = u.toLocalFile();
    }
    // Relative links may use backslashes: "docs\a.pdf" in a map from "/maps" becomes
    // "/maps/docs/a.pdf". Without a map folder there is nothing to start from, and an address with
    // "://" is not taken as a file.
    if (!QDir::isAbsolutePath(url)) {
        if (url.contains(QLatin1String("://")) || aMapDir.isEmpty())
            return QString();
        url = QDir(aMapDir).absoluteFilePath(QString(url).replace(u'\\', u'/'));
    }
    const QFileInfo fi(url);
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

QString BaseName(const QString& aPath) { return QFileInfo(aPath).fileName(); }

[[noreturn]] void RaiseZip(const TmmZipBase& aZip, int aCode, const QString& aMsg)
{
    QString text = GetLangStr(QStringLiteral("s_PackZipError"));
    if (text.isEmpty())
        text = QStringLiteral("err code: %d, err msg: %s");
    // The number goes in first, so that a "%d" inside the message is left alone.
    text.replace(QLatin1String("%d"), QString::number(aCode));
    text.replace(QLatin1String("%s"), aMsg.isEmpty() ? aZip.LastZipMessage() : aMsg);
    throw Exception(text);
}
}

QList<TmmPackFile> MmCollectPackFiles(TMindMap* aCloneMap, const QString& aMapFileName)
{
    QList<TmmPackFile> files;
    const QString mapDir = aMapFileName.isEmpty() ? QString() : QFileInfo(aMapFileName).absolutePath();
    const auto topics = aCloneMap->GetTopicList(voInFilter, false, true, true, false, false, false);
    for (qsizetype i = 0; i < topics->Count(); ++i) {
        TmmHyperlinkList* links = topics->Items(i)->GetHyperlinkList();
        if (!links)
            continue;
        for (int k = 0; k < links->Count(); ++k) {
            TmmHyperLink* link = links->Items(k);
            const QString path = LocalFileOf(*link, mapDir);
            if (path.isEmpty())
                continue;
            files.append(TmmPackFile { path, link, true });
            // A second call on the same clone would see only the bare name and look for it in the
            // map's own folder, so the files are collected once per clone.
            link->SetUrl(BaseName(path));
        }
    }
    return files;
}

QString MmProposedPackName(const QString& aRootText)
{
    QString name = TmtHelperFiles::GetValidFileName(aRootText, QStringLiteral(" "), true);
    // Blanks and control characters off both ends.
    qsizetype b = 0, e = name.size();
    // Everything up to U+0020 counts as blank; a text with nothing else gives just ".zip".
    while (b < e && name.at(b) <= u' ')
        ++b;
    while (e > b && name.at(e - 1) <= u' ')
        --e;
    return name.mid(b, e - b) + QStringLiteral(".zip");
}

QStringList MmPackNameClashes(const QString& aMapFileName, const QStringList& aPaths)
{
    QHash<QString, QStringList> byName;
    QStringList order;
    auto add = [&](const QString& aPath) {
        // "/a/Plan.pdf" and "/b/plan.pdf" share the key "plan.pdf" and are reported as "Plan.pdf:
        // /a/Plan.pdf, /b/plan.pdf"; the same path given twice is no clash. The order list keeps
        // the sequence of first appearance, which QHash does not.
        const QString key = BaseName(aPath).toCaseFolded();
        if (!byName.contains(key))
            order.append(key);
        QStringList& l = byName[key];
        if (!l.contains(aPath))
            l.append(aPath);
    };
    add(aMapFileName);
    for (const QString& p : aPaths)
        add(p);
    QStringList clashes;
    for (const QString& key : order) {
        const QStringList& l = byName[key];
        if (l.size() > 1)
            clashes.append(BaseName(l.first()) + QStringLiteral(": ") + l.join(QStringLiteral(", ")));
    }
    return clashes;
}

void MmPackMindMap(TMindMap* aCloneMap, const QString& aMapFileName, const QList<TmmPackFile>& aFiles,
    const TmmPackOptions& aOptions)
{
    // Several links may name one file; it is packed once.
    QStringList paths;
    for (const TmmPackFile& f : aFiles)
        if (f.Checked && !paths.contains(f.Path))
            paths.append(f.Path);
    const QStringList clashes = MmPackNameClashes(aMapFileName, paths);
    if (!clashes.isEmpty())
        throw Exception(GetLangStr(QStringLiteral("s_PackDuplicateNames"))
                            .replace(QLatin1String("%s"), clashes.join(u'\n')));

    // The folder and the map in it are removed by the destructor, also when an exception leaves
    // this function.
    QTemporaryDir tempDir(TmtHelperFiles::GetTempDir() + QStringLiteral("brcpack-XXXXXX"));
    if (!tempDir.isValid())
        throw Exception(QStringLiteral("Cannot create a temporary folder: %1").arg(tempDir.errorString()));
    const QString mapName
        = BaseName(aMapFileName).isEmpty() ? QStringLiteral("map.vbrk") : BaseName(aMapFileName);
    const QString tempMap = tempDir.filePath(mapName);
    TmmXmlStorer storer;
    storer.SaveToFile(aCloneMap, tempMap, 5);

    TmmZipWriter zip;
    zip.SetCompressionLevel(5);
    if (!aOptions.Password.isEmpty()) {
        zip.SetPassword(aOptions.Password.toUtf8());
        zip.SetAes256(!aOptions.TraditionalEncryption);
    }
    if (!aOptions.Comment.isEmpty())
        zip.SetArchiveComment(aOptions.Comment.toUtf8());
    int code = 0;
    // The empty message makes RaiseZip use the writer's last one.
    if (!AddFileToZip(zip, code, mapName, 0, 0, tempMap))
        RaiseZip(zip, code, QString());
    for (const QString& p : paths)
        if (!AddFileToZip(zip, code, BaseName(p), 0, 0, p))
            RaiseZip(zip, code, QString());

    // Written the way maps are saved: into a new temporary file of its own
    // beside the target, renamed over it only when complete.
    MmWriteFileAtomically(aOptions.TargetFile, QStringLiteral("archive"), MmPackTempExt,
        [&](int aFd, const QString& aTempName) {
            try {
                zip.CommitTo(aFd, aTempName);
            } catch (const EmmZipError& e) {
                // Gives a failed commit the same translated wording as the failures above.
                RaiseZip(zip, e.ZipCode(), e.Message());
            }
        });
    // Reached only after a successful write, since a failure throws past it.
    MmRemoveStaleTemporaries(aOptions.TargetFile, MmPackTempExt);
}
