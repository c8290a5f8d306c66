/*
 * Builds an export document from a map's topics in short slices on the calling thread, then writes
 * it so that the target is replaced only by a complete file. PerformExport stores the topics, name
 * and options, inserts the picture if asked, fixes the topic order, feeds ExportTopic and ends in
 * WriteFile, which by default leads through ExportToFile and ExportToStream to the atomic replace.
 * Descendants override those steps; the base versions produce no document. The free functions
 * serve the writing side: they check the target, word failures around the file the person chose,
 * and stage companion files that must be renamed together with the main one.
 */
#include "export/mtBaseExporterU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtCheckedFileU.h"
#include "kz/KzProgressU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"
#include "storage/mmZipArchiveU.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

QString MmTopicTextOneLine(const TmmTopic* aTopic, const QString& aJoin)
{
    if (!aTopic)
        return {};
    QString s = aTopic->GetText().join(aJoin);
    // Carriage returns are dropped before line feeds are replaced, so a CR LF pair gives one aJoin
    // rather than two.
    s.replace(u'\r', QString()).replace(u'\n', aJoin);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Only a blank that follows a blank is skipped: "a \nb" with a blank as aJoin becomes "a
        // b" and leaves as "a b". A single leading or trailing blank stays.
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
        // A file that cannot be opened is passed over in silence: this sync only shortens a later
        // wait, so its failure does not fail the export.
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
    // A null result (the topic has no map of this type) leads to the plain side-ordered walk
    // below.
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

// Returning false makes ExportToFile stop before any temporary file is made, so a descendant must
// override one of the two to produce output.
bool TBaseExporter::ExportToStream(QIODevice& /*aStream*/, const QString& /*aFileName*/) { return false; }

namespace {

// Returns a sentence for the person, or an empty string when the folder will do. Both write and
// search permission are asked for, because making and renaming entries in a folder needs the two
// together.
QString FolderProblem(const QString& aFileName)
{
    const QFileInfo target(aFileName);
    // A missing folder stays missing: the file goes only where it was asked to.
    if (!target.absoluteDir().exists())
        return GetLangStrFmt(QStringLiteral("lngExportFolderMissing"),
            { aFileName, QDir::toNativeSeparators(target.absolutePath()) });
    // Asked with this process's own identity, as the writing will be.
    if (::faccessat(AT_FDCWD, QFile::encodeName(target.absolutePath()).constData(), W_OK | X_OK, AT_EACCESS)
        != 0)
        return GetLangStrFmt(QStringLiteral("lngExportFolderNotWritable"),
            { aFileName, QDir::toNativeSeparators(target.absolutePath()),
                QString::fromLocal8Bit(std::strerror(errno)) });
    return {};
}

} // namespace

QString MmExportTargetProblem(const QString& aFileName)
{
    if (QString problem = FolderProblem(aFileName); !problem.isEmpty())
        return problem;
    const QFileInfo target(aFileName);
    // A file this process may not write is replaced all the same (the new
    // file takes its name): only another program's lock stands in the way.
    if (target.isFile()
        && ::faccessat(AT_FDCWD, QFile::encodeName(aFileName).constData(), W_OK, AT_EACCESS) == 0
        && TmtHelperFiles::IsFileLocked(aFileName))
        return GetLangStrFmt(QStringLiteral("s_ActionsForm_FileIsLocked"), { aFileName });
    return {};
}

Exception MmExportWriteError(const QString& aFileName, const QString& aReason)
{
    return Exception(
        QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(aFileName), aReason));
}

QString MmWriteFailureReason(const std::exception& aFailure)
{
    // An empty Reason falls through, so the caller still gets some text from the last line.
    if (const auto* file = dynamic_cast<const EmtFileWriteError*>(&aFailure);
        file && !file->Reason().isEmpty())
        return file->Reason();
    if (const auto* zip = dynamic_cast<const EmmZipError*>(&aFailure)) {
        // The archive's own words ("Write error: File too large") name no file.
        const int code = zip->ZipCode();
        // The system's error is used only when it is set and the archive code is one of these file
        // operations; for other codes the archive's own message is the better explanation.
        if (zip->SysCode() > 0
            && (code == ZIP_ER_WRITE || code == ZIP_ER_CLOSE || code == ZIP_ER_OPEN || code == ZIP_ER_TMPOPEN
                || code == ZIP_ER_RENAME || code == ZIP_ER_REMOVE))
            return QString::fromLocal8Bit(std::strerror(zip->SysCode()));
        return zip->Message();
    }
    return QString::fromUtf8(aFailure.what());
}

// There are three outcomes: true after the replace, false when aWrite declines, and an exception
// on failure. File and archive errors are reworded here; others, such as a cancellation raised
// inside aWrite, pass through unchanged.
bool MmWriteFileAtomically(const QString& aFileName, const std::function<bool(const QString&)>& aWrite,
    const std::function<void()>& aBeforeReplace)
{
    if (const QString problem = FolderProblem(aFileName); !problem.isEmpty())
        throw Exception(problem);
    // The writer said no: nothing replaces the target.
    struct TDeclined { };
    try {
        // The person chose the name: a link they made leads to the file replaced.
        MmWriteFileAtomically(
            aFileName, QStringLiteral("export"), QLatin1String(".~part"),
            [&](int aFd, const QString& aTempName) {
                ::close(aFd);
                // The descriptor was closed above because the writer opens the temporary file by
                // name. Throwing is the way out of the platform function before its rename; the
                // type is local, so no other handler can take it for a real failure.
                if (!aWrite(aTempName))
                    throw TDeclined();
            },
            [&](const QString&, const QString&) {
                if (aBeforeReplace)
                    aBeforeReplace();
            },
            { TmtLinkPolicy::Follow, true });
    } catch (const TDeclined&) {
        return false;
    } catch (const EmtFileWriteError& e) {
        // The temporary file and its folder are this program's business: the
        // person hears of the file they chose.
        throw MmExportWriteError(aFileName, MmWriteFailureReason(e));
    } catch (const EmmZipError& e) {
        throw MmExportWriteError(aFileName, MmWriteFailureReason(e));
    }
    // What exports of this file that were cut short left behind goes now.
    MmRemoveStaleTemporaries(aFileName, QLatin1String(".~part"));
    return true;
}

TmtExportCompanions::TmtExportCompanions(const QString& aExportFile)
    : FExportFile(aExportFile)
{
}

TmtExportCompanions::~TmtExportCompanions()
{
    // Files go before folders because rmdir removes only an empty folder, and folders go last made
    // first so that a nested one is gone before its parent.
    for (const auto& [temp, place] : FStaged)
        if (!FPlaced)
            QFile::remove(temp);
    if (!FPlaced)
        for (auto it = FMadeFolders.crbegin(); it != FMadeFolders.crend(); ++it)
            QDir().rmdir(*it);
}

void TmtExportCompanions::Add(const QString& aFileName, const QByteArray& aBytes)
{
    const QFileInfo place(aFileName);
    if (!place.absoluteDir().exists()) {
        const QString folder = place.absolutePath();
        // mkdir makes one level only, so the parent of the folder must already exist.
        if (!QDir().mkdir(folder))
            throw MmExportWriteError(FExportFile,
                QStringLiteral("the folder %1 cannot be made (%2)")
                    .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
        // Noted only after it was really made here, so the destructor does not touch a folder that
        // was there before.
        FMadeFolders.append(folder);
    }
    // "<name>.<8 random characters>.~part" beside its place, made new.
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString failure;
    // A name already taken leads to another random one, up to 100 times; any other failure to open
    // ends the loop at once, since a new name would not help.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString temp = place.absoluteFilePath() + u'.';
        for (int i = 0; i < 8; ++i)
            temp += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
        temp += QLatin1String(".~part");
        TmtCheckedFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(temp))
                continue;
            failure = file.errorString();
            break;
        }
        // Staged before the first byte is written, so that the destructor also removes a file
        // whose writing failed halfway.
        FStaged.append({ temp, place.absoluteFilePath() });
        file.write(aBytes);
        file.flush();
        // The first failure is the one reported: the sync runs only if writing went well, and the
        // closing error counts only if nothing failed earlier. Finish is called in either case.
        failure = file.Failure();
        if (failure.isEmpty() && ::fsync(file.handle()) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
        const QString closing = file.Finish();
        if (failure.isEmpty())
            failure = closing;
        if (failure.isEmpty())
            return;
        break;
    }
    // Still empty only when all 100 names were taken.
    if (failure.isEmpty())
        failure
            = QStringLiteral("no new file can be made beside %1").arg(QDir::toNativeSeparators(aFileName));
    throw MmExportWriteError(
        FExportFile, QStringLiteral("%1 (writing %2)").arg(failure, QDir::toNativeSeparators(aFileName)));
}

// Each temporary lies in its target's folder, so the rename stays on one file system and replaces
// an existing file in one step. Renames follow the order of Add, so of two files added for the
// same place the later one remains. Call it once: with files staged, a second call finds the
// temporaries gone and raises.
void TmtExportCompanions::PutInPlace()
{
    for (const auto& [temp, place] : FStaged)
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(place).constData()) != 0)
            throw MmExportWriteError(FExportFile,
                QStringLiteral("%1 could not take its name (%2)")
                    .arg(QDir::toNativeSeparators(place), QString::fromLocal8Bit(std::strerror(errno))));
    // Set only after every rename succeeded; until then the destructor still cleans up.
    FPlaced = true;
}

void MmWriteExportBytes(const QString& aTempName, const QByteArray& aBytes, const QString& aFileName)
{
    // The temporary file already exists at this point, so it is opened with Truncate and not as a
    // new file.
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
    // The whole document is gathered in memory first, so a stream export that declines or throws
    // has not touched the disk.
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
    // FRootTopics is filled by PerformExport; before that the central topic gives the name.
    // Without a map the pointer is null and the name comes out empty.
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
        // Chosen topics may repeat or lie inside each other's branches. With A and its child B
        // chosen and subtopics included, B is listed within A's branch and skipped when its own
        // turn comes; chosen as B, A, it keeps the earlier place, before A.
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
    // The raw list is counted, nulls and repeats included. One marked topic without subtopics
    // stays; the same topic with subtopics, or beside a second entry, is dropped.
    const bool singleBranchAlone = aTopLevelTopics.size() == 1 && !aIncludeSubtopics;
    if (!singleBranchAlone)
        std::erase_if(order, [](const TmmTopic* t) { return !t->Document().GetPublishOrNot(); });
    return order;
}

bool TBaseExporter::PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics, const QString& aFileName,
    bool aIncludeSubtopics, TBaseExportOptions* aOptions)
{
    // Topics and options are kept as plain pointers, so both must outlive the export.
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
    // Counts as done already when no picture is wanted, which includes a call without options.
    bool pictureIn = !FExportOptions || !FExportOptions->IncludeMapAtBeginning;
    bool started = false;
    size_t next = 0;
    // Returning false asks for another slice and true ends the run. The state lives in the
    // variables outside, so each slice goes on where the last one stopped.
    run.InSlices([&](TKzProgress& aProgress) {
        if (!pictureIn) {
            pictureIn = InsertMapPictureStep(kSliceMs);
            return false;
        }
        if (!started) {
            order = ExportOrder(aTopLevelTopics, aIncludeSubtopics);
            // The extra unit stands for finishing the document: with 10 topics the range is 11 and
            // the position reaches 10 here, so the bar is not full before FinishDocument has run.
            aProgress.SetRange(qint64(order.size()) + 1);
            started = true;
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const int count = int(order.size());
        // The clock is read between topics, not within one, so a single large topic can run past
        // kSliceMs. An empty order skips the loop and goes straight to FinishDocument.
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
    // The outcome travels through this variable because the slice's own return value only says
    // that no further slice is needed.
    bool written = false;
    aRun.InSlices([&](TKzProgress&) {
        written = ExportToFile(aFileName);
        return true;
    });
    return written;
}

void TBaseExporter::AddRemark(const QString& aText)
{
    // The same remark raised by many topics appears once in the report, in the place where it
    // first came up.
    if (!FRemarks.contains(aText))
        FRemarks.append(aText);
}
