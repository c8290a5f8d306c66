#include "export/mtBaseExporterU.h"

#include "common/MyUtilsLang.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>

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
    QTemporaryFile tmp(
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!tmp.open())
        throw Exception(GetLangStrFmt(QStringLiteral("lngExportFolderNotWritable"),
            { aFileName, QDir::toNativeSeparators(target.absolutePath()), tmp.errorString() }));
    const QString tmpName = tmp.fileName();
    tmp.close();
    if (!aWrite(tmpName))
        return false;
    // The rename replaces the target in one step; retried while another
    // program holds the folder busy.
    for (int attempt = 1;; ++attempt) {
        if (std::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(aFileName).constData())
            == 0)
            break;
        if (attempt >= 10)
            throw Exception(QStringLiteral("Cannot write the file %1").arg(aFileName));
        QThread::msleep(100);
    }
    tmp.setAutoRemove(false);
    QFile::setPermissions(
        aFileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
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
        QFile f(aTmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
            || !f.flush())
            throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(aFileName, f.errorString()));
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
        std::erase_if(order, [](const TmmTopic* t) { return !t->GetPublishOrNot(); });
    return order;
}

bool TBaseExporter::PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics, const QString& aFileName,
    bool aIncludeSubtopics, TBaseExportOptions* aOptions)
{
    FRootTopics = aTopLevelTopics;
    FFileName = aFileName;
    FExportOptions = aOptions;
    if (FExportOptions && FExportOptions->IncludeMapAtBeginning)
        InsertMapPicture();
    const std::vector<TmmTopic*> order = ExportOrder(aTopLevelTopics, aIncludeSubtopics);
    const int count = int(order.size());
    for (int i = 0; i < count; ++i)
        ExportTopic(order[size_t(i)], i, count);
    return ExportToFile(aFileName);
}

void TBaseExporter::AddRemark(const QString& aText)
{
    if (!FRemarks.contains(aText))
        FRemarks.append(aText);
}
