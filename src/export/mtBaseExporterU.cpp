#include "export/mtBaseExporterU.h"

#include "common/MyUtilsLang.h"
#include "export/mtCheckedFileU.h"
#include "kz/KzProgressU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString MmTopicTextOneLine(const TmmTopic* aTopic, const QString& aJoin)
{
    if (!aTopic)
        return {};
    QString s = aTopic->GetText().join(aJoin);
    s.replace(u'\r', QString()).replace(u'\n', aJoin);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out += c;
    }
    return out;
}

void MmSyncFileOnWorker(TKzProgressRun& aRun, const QString& aFileName)
{
    const QByteArray name = QFile::encodeName(aFileName);
    aRun.OnWorker([&](TKzProgress&) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
}

QString MmBesideMapFile(const TMindMap* aMindMap, const QString& aName)
{
    if (!aMindMap || aMindMap->GetFileName().isEmpty() || QFileInfo(aName).isAbsolute())
        return aName;
    return QFileInfo(aMindMap->GetFileName()).absoluteDir().filePath(aName);
}

namespace {

// The descendants of aTop as a person reads the map: the central topic's
// (and a floating topic's) children in their order, the right-side main
// topics from top to bottom and the left-side ones from bottom to top, each
// followed by its branch from top to bottom. Folded branches included.
void AppendBranchInReadingOrder(TmmTopic* aTop, TmtGlyphList& aList)
{
    auto* map = dynamic_cast<TMindMap*>(aTop->GetMindMap());
    const bool mainTopic = aTop->GetLevel() == 2 && !aTop->IsFloating()
        && (aTop->GetSide() == msLeft || aTop->GetSide() == msRight);
    if (map && (aTop->IsRoot() || aTop->IsFloating() || mainTopic))
        map->GetChildTopicsInBuzanOrder(aTop, &aList, 0);
    else
        // Deeper in a branch each side reads from top to bottom, which is
        // the side-ordered walk.
        aTop->GetAllChildInBuzanOrder(&aList, -1, true);
}

} // namespace

TBaseExporter::TBaseExporter(TMindMap* aMindMap)
    : FMindMap(aMindMap)
{
}

TBaseExporter::~TBaseExporter() = default;

bool TBaseExporter::ExportToStream(QIODevice& /*aStream*/, const QString& /*aFileName*/) { return false; }

bool MmWriteFileAtomically(const QString& aFileName, const std::function<bool(const QString&)>& aWrite)
{
    const QFileInfo target(aFileName);
    // A missing folder stays missing: the file goes only where it was asked to.
    if (!target.absoluteDir().exists())
        throw Exception(GetLangStrFmt(QStringLiteral("lngExportFolderMissing"),
            { aFileName, QDir::toNativeSeparators(target.absolutePath()) }));
    if (::access(QFile::encodeName(target.absolutePath()).constData(), W_OK | X_OK) != 0)
        throw Exception(GetLangStrFmt(QStringLiteral("lngExportFolderNotWritable"),
            { aFileName, QDir::toNativeSeparators(target.absolutePath()),
                QString::fromLocal8Bit(std::strerror(errno)) }));
    // The writer said no: nothing replaces the target.
    struct TDeclined { };
    try {
        // The person chose the name: a link they made leads to the file replaced.
        MmWriteFileAtomically(aFileName, QStringLiteral("export"), QLatin1String(".~part"),
            [&](int aFd, const QString& aTempName) {
                ::close(aFd);
                if (!aWrite(aTempName))
                    throw TDeclined();
            },
            {}, { TmtLinkPolicy::Follow, true });
    } catch (const TDeclined&) {
        return false;
    }
    // What exports of this file that were cut short left behind goes now.
    MmRemoveStaleTemporaries(aFileName, QLatin1String(".~part"));
    return true;
}

void MmWriteExportBytes(const QString& aTempName, const QByteArray& aBytes, const QString& aFileName)
{
    TmtCheckedFile f(aTempName);
    QString failure;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failure = f.errorString();
    else {
        f.write(aBytes);
        failure = f.Finish();
    }
    if (!failure.isEmpty())
        throw Exception(
            QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(aFileName), failure));
}

bool TBaseExporter::ExportToFile(const QString& aFileName)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!ExportToStream(buf, aFileName))
        return false;
    buf.close();
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        MmWriteExportBytes(aTmp, bytes, aFileName);
        return true;
    });
}

void TBaseExporter::ExportTopic(TmmTopic* /*aTopic*/, int /*aIndex*/, int /*aCount*/) { }

QString TBaseExporter::GetDefaultFileName() const
{
    const TmmTopic* t
        = !FRootTopics.empty() ? FRootTopics.front() : (FMindMap ? FMindMap->GetRootTopic() : nullptr);
    return MmTopicTextOneLine(t, QStringLiteral(" "));
}

QString TBaseExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngUnknownFileDesc")); }

void TBaseExporter::InsertMapPicture() { }

bool TBaseExporter::InsertMapPictureStep(int /*aBudgetMs*/)
{
    InsertMapPicture();
    return true;
}

std::unique_ptr<TBaseExportOptions> TBaseExporter::CreateExportOptionsObject() const
{
    return std::make_unique<TBaseExportOptions>();
}

QString TBaseExporter::GetFileFiltersForFileDialogs() const
{
    const QString ext = GetTargetFileExt();
    if (ext.isEmpty())
        return {};
    return GetFileTypeDesc() + QStringLiteral(" (*") + ext + u')';
}

QString TBaseExporter::GetTargetFileExt() const { return {}; }

std::vector<TmmTopic*> TBaseExporter::ExportOrder(
    const std::vector<TmmTopic*>& aTopLevelTopics, bool aIncludeSubtopics)
{
    std::vector<TmmTopic*> order;
    QSet<const TmmTopic*> seen;
    for (TmmTopic* top : aTopLevelTopics) {
        if (!top || seen.contains(top))
            continue;
        seen.insert(top);
        order.push_back(top);
        if (!aIncludeSubtopics || !top->GetMindMap())
            continue;
        TmtGlyphList list(top->GetMindMap(), false);
        AppendBranchInReadingOrder(top, list);
        for (qsizetype i = 0; i < list.Count(); ++i) {
            auto* t = static_cast<TmmTopic*>(list.Items(i));
            if (!seen.contains(t)) {
                seen.insert(t);
                order.push_back(t);
            }
        }
    }
    const bool singleBranchAlone = aTopLevelTopics.size() == 1 && !aIncludeSubtopics;
    if (!singleBranchAlone)
        std::erase_if(order, [](const TmmTopic* t) { return !t->Document().GetPublishOrNot(); });
    return order;
}

bool TBaseExporter::PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics, const QString& aFileName,
    bool aIncludeSubtopics, TBaseExportOptions* aOptions)
{
    FRootTopics = aTopLevelTopics;
    FFileName = aFileName;
    FExportOptions = aOptions;
    // The document is built from the map in short slices on this thread
    // (the map and the text layout are this thread's), then written; the
    // window answers in between and the person may stop the export, which
    // then writes nothing.
    const QString name = QFileInfo(aFileName).fileName();
    TKzProgressRun run(GetLangStrFmt(QStringLiteral("lngExportTitle"), { name }),
        GetLangStrFmt(QStringLiteral("lngExportBuilding"), { name }));
    std::vector<TmmTopic*> order;
    bool pictureIn = !FExportOptions || !FExportOptions->IncludeMapAtBeginning;
    bool started = false;
    size_t next = 0;
    run.InSlices([&](TKzProgress& aProgress) {
        if (!pictureIn) {
            pictureIn = InsertMapPictureStep(kSliceMs);
            return false;
        }
        if (!started) {
            order = ExportOrder(aTopLevelTopics, aIncludeSubtopics);
            aProgress.SetRange(qint64(order.size()) + 1);
            started = true;
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const int count = int(order.size());
        while (next < order.size() && clock.elapsed() < kSliceMs) {
            ExportTopic(order[next], int(next), count);
            ++next;
        }
        aProgress.SetPosition(qint64(next));
        if (next < order.size())
            return false;
        FinishDocument();
        return true;
    });
    PrepareToWrite();
    run.Progress().SetText(GetLangStrFmt(QStringLiteral("lngExportWriting"), { name }));
    return WriteFile(run, aFileName);
}

bool TBaseExporter::WriteFile(TKzProgressRun& aRun, const QString& aFileName)
{
    bool written = false;
    aRun.InSlices([&](TKzProgress&) {
        written = ExportToFile(aFileName);
        return true;
    });
    return written;
}

void TBaseExporter::AddRemark(const QString& aText)
{
    if (!FRemarks.contains(aText))
        FRemarks.append(aText);
}
