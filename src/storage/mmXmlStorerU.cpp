// The map storer: saving through a verified temporary file, loading, cloning
// and the zip error report.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "common/MyUtilsLang.h"
#include "kz/KzFileUtils.h"
#include "kz/KzFormatU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmAttachmentU.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlAttrReaderU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlReaderU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <utility>
#include <zip.h>

namespace {

const QLatin1String TempExt = MmMapTempExt;
const QLatin1String CloneExt(".~vbrk");

QByteArray PasswordBytes(const QString& aPassword) { return aPassword.toUtf8(); }

// A load into a map: automatic layout and the page check off, status loading
// and one update bracket while it runs. Done (after a successful read) closes
// the bracket, puts the switches back as they were and marks the map
// unmodified. When the read fails, the scope still closes the bracket down to
// where it was (observers hear of what the failed read left) and puts
// switches and status back, so that a map the caller owns goes on notifying
// and arranging.
class TLoadingScope {
public:
    explicit TLoadingScope(TMindMap* aMap)
        : FMap(aMap)
        , FUpdateCount(aMap->GetUpdateCount())
        , FAutoArrange(aMap->GetEnableAutoArrangeLayout())
        , FPageCheck(aMap->GetEnableCheckNeedRecalcPageSize())
        , FStatus(aMap->GetStatus())
    {
        FMap->SetEnableAutoArrangeLayout(false);
        FMap->SetEnableCheckNeedRecalcPageSize(false);
        FMap->SetStatus(dsLoading);
        FMap->BeginUpdate();
    }
    ~TLoadingScope()
    {
        if (FDone)
            return;
        try {
            // The page is not fitted to a half read content.
            FMap->GetChangedTypes().Exclude(ustNeedRecalcPageSize);
            while (FMap->GetUpdateCount() > FUpdateCount)
                FMap->EndUpdate();
        } catch (const std::exception& e) {
            qWarning("change notification after a failed load failed: %s", e.what());
        }
        Restore();
        FMap->SetStatus(FStatus);
    }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

    void Done()
    {
        FMap->EndUpdate();
        FDone = true;
        Restore();
        FMap->SetStatus(dsUnmodified);
    }

private:
    void Restore()
    {
        FMap->SetEnableAutoArrangeLayout(FAutoArrange);
        FMap->SetEnableCheckNeedRecalcPageSize(FPageCheck);
    }

    TMindMap* FMap;
    int FUpdateCount;
    bool FAutoArrange;
    bool FPageCheck;
    TmtDocStatus FStatus;
    bool FDone = false;
};

// Sets a flag of the storer for a scope.
class TFlagScope {
public:
    TFlagScope(bool& aFlag, bool aValue)
        : FFlag(aFlag)
        , FOld(std::exchange(aFlag, aValue))
    {
    }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// A message of the archive layer as a sentence of its own.
QString Sentence(const QString& aText)
{
    if (aText.isEmpty())
        return aText;
    return aText.front().toUpper() + aText.mid(1);
}

QString FailedExtractingXml(const QString& aArchive)
{
    return QStringLiteral("Failed extracting %1 from %2").arg(MmKeyText(TmmXmlKeys::MindMapXml), aArchive);
}

} // namespace

// ---- Base ---------------------------------------------------------------------------------

std::unique_ptr<TMindMap> TmmBaseStorer::LoadFromFile(const QString&, const QString&) { return nullptr; }

bool TmmBaseStorer::SaveToFile(TMindMap*, const QString&, int) { return true; }

// ---- Storer -------------------------------------------------------------------------------

TmmXmlStorer::TmmXmlStorer() = default;
TmmXmlStorer::~TmmXmlStorer() = default;

void TmmXmlStorer::RaiseZipError(const TmmZipBase& aZip, const QString& aMainError)
{
    // What failed, then why in the archive layer's words; the library's
    // error numbers say nothing to the person who reads this.
    QString msg = aMainError;
    if (const QString& last = aZip.LastZipMessage(); !last.isEmpty())
        msg += msg.isEmpty() ? last : QStringLiteral(" (%1)").arg(last);
    if (msg.isEmpty())
        msg = QStringLiteral("The archive could not be read or written");
    throw Exception(msg);
}

bool TmmXmlStorer::SaveToFile(TMindMap* aMindMap, const QString& aFileName, int /*aRetryTimes*/)
{
    mtAssert(aMindMap != nullptr, "src/Storage/mmXmlStorerU", __LINE__);
    return SaveThroughTempFile(aMindMap, aFileName);
}

void TmmXmlStorer::WriteMapFile(TMindMap* aMindMap, const QString& aFileName, int aCompressionLevel)
{
    TmmZipWriter zip;
    zip.SetCompressionLevel(aCompressionLevel);
    zip.SetPassword(PasswordBytes(aMindMap->GetPW()));
    try {
        WriteToZip(aMindMap, zip);
        zip.Commit(aFileName);
    } catch (const EmmZipError&) {
        RaiseZipError(zip, QStringLiteral("Failed writing the map file %1").arg(aFileName));
    }
}

namespace {

// What tells that a map changed: a step of a save that reads on after the
// caller handled its events relies on the map being as it was.
struct TMapStamp {
    quint64 Changes;
    uint64_t Positions;
    qsizetype Glyphs;
    explicit TMapStamp(const TMindMap* aMap)
        : Changes(aMap->GetChangeCount())
        , Positions(aMap->GetPositionStamp())
        , Glyphs(aMap->GetGlyphList()->Count())
    {
    }
    bool operator==(const TMapStamp&) const = default;
};

} // namespace

void TmmXmlStorer::TakeArchive(
    TMindMap* aMindMap, std::vector<TTakenEntry>& aOut, const QString& aMapFile, int aLevel)
{
    // Rounds that answer between their steps before the rest is taken in one go.
    constexpr int AnsweringRounds = 3;
    for (int round = 1;; ++round) {
        std::function<bool()> between;
        if (FAnswerBetween && round <= AnsweringRounds)
            between = [&] {
                const TMapStamp before(aMindMap);
                FAnswerBetween();
                return TMapStamp(aMindMap) == before;
            };
        FLastSaveChangeCount = aMindMap->GetChangeCount();
        aOut.clear();
        const bool whole = TakeEntries(aMindMap, aLevel, aOut, between, &aMapFile);
        if (whole)
            return;
    }
}

void TmmXmlStorer::CommitArchive(
    TmmZipWriter& aZip, int aFd, const QString& aFileName, const QString& aMapFile)
{
    FWritten.clear();
    try {
        aZip.CommitTo(aFd, aFileName);
    } catch (const EmmZipError&) {
        RaiseZipError(aZip, QStringLiteral("Failed writing the map file %1").arg(aMapFile));
    }
    FWritten = aZip.WrittenEntries();
}

namespace {

std::function<void()> gSaveWorkerHook;

} // namespace

void MmSetSaveWorkerHook(std::function<void()> aHook) { gSaveWorkerHook = std::move(aHook); }

bool TmmXmlStorer::SaveThroughTempFile(TMindMap* aMindMap, const QString& aFileName)
{
    // What the file holds is taken from the map here, on this thread: the
    // map's XML and the parts' bytes (shared with the map, never copied).
    // From then on the map is not read again: the archive is packed,
    // written, verified, flushed and put in place on a thread of its own,
    // and a change of the map meanwhile is not in the file.
    auto zip = std::make_shared<TmmZipWriter>();
    zip->SetSyncLater(true);
    zip->SetCompressionLevel(2);
    zip->SetPassword(PasswordBytes(aMindMap->GetPW()));
    auto taken = std::make_shared<std::vector<TTakenEntry>>();
    TakeArchive(aMindMap, *taken, aFileName, zip->CompressionLevel());
    const QString password = aMindMap->GetPW();
    // The scratch map the verification reads into, made here where maps are made.
    auto scratch = std::make_shared<TMindMap>(true, false);
    const std::function<void()> hook = gSaveWorkerHook;
    const auto writeFile = [this, zip, taken, password, scratch, hook, aFileName] {
        if (hook)
            hook();
        PackEntries(*taken, *zip);
        MmWriteFileAtomically(
            aFileName, QStringLiteral("map"), TempExt,
            [&](int aFd, const QString& aTempName) {
                // The copy is flushed to disk while it is verified.
                CommitArchive(*zip, aFd, aTempName, aFileName);
                try {
                    struct TScratch {
                        TMindMap*& Map;
                        ~TScratch() { Map = nullptr; }
                    } verifyInto { FVerifyMap = scratch.get() };
                    VerifyTempFile(aTempName, password);
                } catch (const EmmXmlError&) {
                    throw Exception(GetLangStr(QStringLiteral("sInvalidXMLChar")));
                } catch (const Exception& e) {
                    throw Exception(QStringLiteral(
                        "Failed saving the map file %1: the written copy does not read back (%2)")
                                        .arg(aFileName, e.Message()));
                }
                try {
                    zip->WaitSynced();
                } catch (const EmmZipError&) {
                    RaiseZipError(*zip, QStringLiteral("Failed writing the map file %1").arg(aFileName));
                }
            },
            [this](const QString& aTempName, const QString& aTarget) { BeforeReplace(aTempName, aTarget); });
    };
    if (!FWaitBeside) {
        writeFile();
    } else {
        // The caller answers events meanwhile; the thread's end wakes it.
        std::exception_ptr error;
        std::atomic<bool> ended { false };
        QObject* wake = QCoreApplication::instance();
        std::thread worker([&] {
            try {
                writeFile();
            } catch (...) {
                error = std::current_exception();
            }
            ended.store(true, std::memory_order_release);
            if (wake)
                QMetaObject::invokeMethod(
                    wake, [] {}, Qt::QueuedConnection);
        });
        struct TJoin {
            std::thread& Thread;
            ~TJoin()
            {
                if (Thread.joinable())
                    Thread.join();
            }
        } join { worker };
        FWaitBeside([&ended] { return ended.load(std::memory_order_acquire); });
        worker.join();
        if (error)
            std::rethrow_exception(error);
    }
    // What saves of this map that were cut short left behind goes now.
    MmRemoveStaleTemporaries(aFileName, TempExt);
    return true;
}

void TmmXmlStorer::BeforeReplace(const QString&, const QString&) { }

void TmmXmlStorer::ShowLoadAlerts(const QString& aFileName) const
{
    if (!FShowAlerts || FStrict)
        return;
    const TmmLoadReport& r = FLastLoadReport;
    if (r.DurationUnitsConverted)
        UiService().ShowNotification(GetLangStr(QStringLiteral("sTaskDurationUnitConverted")), ntError, 4000);
    const QString text = LoadAlertText(aFileName);
    if (!text.isEmpty())
        UiService().MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
}

QString TmmXmlStorer::LoadAlertText(const QString& aFileName) const
{
    const TmmLoadReport& r = FLastLoadReport;
    if (r.DroppedParts == 0 && r.ClampedValues == 0)
        return QString();
    // Each count with the first of its values by name, and how many more.
    const auto named = [](int aCount, const QStringList& aNamed) {
        QString lines;
        for (const QString& n : aNamed)
            lines += QStringLiteral("\n  - ") + n;
        if (aCount > aNamed.size())
            lines += QStringLiteral("\n  ")
                + DelphiFormat(GetLangStr(QStringLiteral("lngAndMore")), { aCount - int(aNamed.size()) });
        return lines;
    };
    QString text = GetLangStr(QStringLiteral("sMapLoadRepaired")).arg(aFileName);
    if (r.DroppedParts > 0)
        text += u'\n' + GetLangStr(QStringLiteral("sMapPartsDropped")).arg(r.DroppedParts)
            + named(r.DroppedParts, r.DroppedNamed);
    if (r.ClampedValues > 0)
        text += u'\n' + GetLangStr(QStringLiteral("sMapValuesClamped")).arg(r.ClampedValues)
            + named(r.ClampedValues, r.ClampedNamed);
    return text;
}

namespace {

// Opens a map archive through aOpen (a file or bytes held in memory): an
// inconsistent archive is a corrupted document, any other failure names
// aName as the archive whose map could not be extracted.
// aStart gives the archive's size and its first bytes, for telling an
// empty file and one cut short from a file that is no archive at all.
template <class TOpen, class TStart>
void OpenMapZip(TmmZipReader& aZip, const QString& aName, TOpen aOpen, TStart aStart)
{
    try {
        aOpen();
    } catch (const EmmZipError& e) {
        if (e.ZipCode() == ZIP_ER_INCONS)
            MmRaiseCorrupted(Sentence(e.Message()));
        if (e.ZipCode() == ZIP_ER_NOZIP) {
            const auto [size, head] = aStart();
            if (size == 0)
                throw Exception(FailedExtractingXml(aName) + QStringLiteral(": the file is empty (0 bytes)"));
            // An archive begins with an entry's header and ends with its
            // directory: one that begins so but has no directory lost its end.
            if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
                throw Exception(FailedExtractingXml(aName)
                    + QStringLiteral(": the file is cut short (it ends before the archive's directory, "
                                     "%1 bytes in; it was not written or copied whole)")
                          .arg(size));
        }
        TmmXmlStorer::RaiseZipError(aZip, FailedExtractingXml(aName));
    }
}

// The size and the first bytes of file aFileName (-1 and none when it cannot be read).
std::pair<qint64, QByteArray> FileStart(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        return { -1, {} };
    return { f.size(), f.read(4) };
}

} // namespace

void TmmXmlStorer::VerifyTempFile(const QString& aTempFileName, const QString& aPassword)
{
    TmmZipReader zip;
    OpenMapZip(
        zip, aTempFileName, [&] { zip.OpenFile(aTempFileName); }, [&] { return FileStart(aTempFileName); });
    zip.SetPassword(PasswordBytes(aPassword));
    const std::vector<TmmZipWriter::TWrittenEntry>& written = FWritten;
    if (written.empty() || zip.Count() != int64_t(written.size()))
        throw Exception(QStringLiteral("the archive lists %1 entries where %2 were written")
                            .arg(zip.Count())
                            .arg(written.size()));
    for (int64_t i = 0; i < zip.Count(); ++i) {
        const TmmZipWriter::TWrittenEntry& w = written[size_t(i)];
        // An encrypted entry may carry no CRC in the directory (AES); its
        // reading checks its own.
        if (zip.EntryName(i) != w.Name || zip.EntrySize(i) != w.Size
            || (!zip.IsEncrypted(i) && zip.EntryCrc(i) != w.Crc))
            throw Exception(QStringLiteral("the entry \"%1\" is not the one written").arg(zip.EntryName(i)));
    }
    // The map reader reads the file as an open does, every attribute
    // converted, every part read (strict) and the tree checked, but makes no
    // topic or line of it (a check): what it accepts, an open reads.
    {
        std::unique_ptr<TMindMap> own;
        TMindMap* map = FVerifyMap;
        if (!map) {
            own = std::make_unique<TMindMap>(true, false);
            map = own.get();
        }
        const TFlagScope strict(FStrict, true);
        const TFlagScope check(FCheckOnly, true);
        ReadInto(map, zip, true, aTempFileName);
    }
    // Whatever the reader did not read whole still decompresses to its size and CRC.
    zip.CheckUnread();
}

std::unique_ptr<TMindMap> TmmXmlStorer::LoadFromFile(const QString& aFileName, const QString& aPassword)
{
    // What saves of this map that were cut short left behind goes now.
    MmRemoveStaleTemporaries(aFileName, TempExt);
    const bool locked = MmIsFileLocked(aFileName);
    TmmZipReader zip;
    OpenMapZip(
        zip, aFileName, [&] { zip.OpenFile(aFileName); }, [&] { return FileStart(aFileName); });
    if (!aPassword.isEmpty()) {
        zip.SetPassword(PasswordBytes(aPassword));
        if (!zip.TestAll()) {
            UiService().MessageBox(QStringLiteral("Wrong password!"), QString(), MB_OK | MB_ICONERROR);
            return nullptr;
        }
    }
    auto map = std::make_unique<TMindMap>(true, false);
    FLastLoadReport = {};
    TLoadingScope scope(map.get());
    const TmmLoadReport report = ReadZip(map.get(), zip, false);
    map->SetFileName(aFileName);
    // Saved again with the password it was opened with, never in the clear.
    map->SetPW(aPassword);
    map->SetIsOriginalFileReadonly(locked);
    scope.Done();
    // A map the load had to change is not the file: it counts as modified,
    // so that closing it asks (and the message says so).
    if (report.DroppedParts > 0 || report.ClampedValues > 0)
        map->SetIsDirty(true);
    FLastLoadReport = report;
    ShowLoadAlerts(aFileName);
    return map;
}

void TmmXmlStorer::ReadMapFile(
    TMindMap* aMindMap, const QString& aFileName, const QString& aPassword, bool aSkipLayout)
{
    TmmZipReader zip;
    OpenMapZip(
        zip, aFileName, [&] { zip.OpenFile(aFileName); }, [&] { return FileStart(aFileName); });
    zip.SetPassword(PasswordBytes(aPassword));
    ReadInto(aMindMap, zip, aSkipLayout, aFileName);
}

void TmmXmlStorer::ReadMapBytes(TMindMap* aMindMap, const QByteArray& aArchive, const QString& aDisplayName,
    const QString& aPassword, bool aSkipLayout)
{
    TmmZipReader zip;
    OpenMapZip(
        zip, aDisplayName, [&] { zip.OpenBytes(aArchive, aDisplayName); },
        [&] { return std::pair<qint64, QByteArray>(aArchive.size(), aArchive.left(4)); });
    zip.SetPassword(PasswordBytes(aPassword));
    ReadInto(aMindMap, zip, aSkipLayout, aDisplayName);
}

void TmmXmlStorer::ReadInto(TMindMap* aMap, TmmZipReader& aZip, bool aSkipLayout, const QString& aFileName)
{
    FLastLoadReport = {};
    TLoadingScope scope(aMap);
    const TmmLoadReport report = ReadZip(aMap, aZip, aSkipLayout);
    scope.Done();
    FLastLoadReport = report;
    ShowLoadAlerts(aFileName);
}

bool TmmXmlStorer::CloneMindMap(TMindMap* aSrcMindMap, TMindMap* aTargetMindMap)
{
    mtAssert(aSrcMindMap != nullptr && aTargetMindMap != nullptr, "src/Storage/mmXmlStorerU", __LINE__);
    const QString temp = GetTempFolder(true) + GenGUID() + CloneExt;
    struct TRemove {
        QString Name;
        ~TRemove() { QFile::remove(Name); }
    } remove { temp };
    {
        TmmZipWriter zip;
        zip.SetCompressionLevel(0);
        zip.SetPassword(PasswordBytes(aSrcMindMap->GetPW()));
        try {
            WriteToZip(aSrcMindMap, zip);
            zip.Commit(temp);
        } catch (const EmmZipError& e) {
            // The copy passes through a file of this program's own: the
            // archive's failure goes on with its system error, for the caller
            // to name the file the person works on with the system's reason.
            QString why = zip.LastZipMessage();
            if (why.isEmpty())
                why = e.Message();
            throw EmmZipError(
                QStringLiteral("Failed copying the map through the temporary file %1 (%2)").arg(temp, why),
                e.ZipCode(), e.SysCode());
        }
    }
    // The target receives the file's icon groups, not a second set of its own.
    aTargetMindMap->GetIconGroups()->Clear();
    // A copy that lost a part is no copy.
    const TFlagScope strict(FStrict, true);
    ReadMapFile(aTargetMindMap, temp, aSrcMindMap->GetPW(), false);
    return true;
}

#endif
