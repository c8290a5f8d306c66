#pragma once

// The map storer: turns a TMindMap into a map file (".vbrk": a zip archive of
// "mindmap.xml" and the parts of the topics) and back.
//
// Saving never writes into the target file. Every save writes the archive
// into a temporary file of its own beside the target (MmWriteFileAtomically:
// without a name while it is written where the file system allows it,
// otherwise "<name>.<random>.~tempvbrk", made exclusively and locked, so that
// two saves of one file, in this process or another, never share one),
// verifies it (see VerifyTempFile) while it is flushed to disk, and only once
// both are done renames that same file over the target in one step. A failure at any point leaves the
// previous file exactly as it was. A target reached through symbolic links (a chain of them too) replaces the
// file at the end of the chain, keeping its permission bits; a target that is a folder, or anything but a
// regular file, is refused before anything is written.
//
// Reading treats the file as hostile: the archive is read into memory only,
// within the archive layer's limits; the topic tree must be a forest whose
// sibling chains agree with the parent links, ids must be unique, enumeration
// values must exist and levels start at 1; anything else fails the load with
// "Document is corrupted!" followed by what is wrong and where (the archive
// entry, the element and attribute, the topic), or with the conversion error
// of a value naming its attribute, and nothing of the half read map is kept.
// Only the parts that topics name are inflated, each once, and only while
// they fit in the memory the machine has available. A map read with a
// password keeps it and is saved with it; a map with encrypted entries read
// without one is refused with a message that says so. Reading or saving a map
// removes the temporary files that saves of it cut short left behind. What damage costs less than the whole
// map costs only that: a part (picture, icon picture, notes, document, attachment, document styles) that is
// missing or cannot be read is left out of its topic, and a finite value beyond what the program itself
// produces (a page of a million inches, a zoom of 0) is brought into range; one message after loading says
// how many parts were left out (saving leaves them out too) and how many values were changed, and such a
// map counts as modified. Texts are read whole, however long: what the writer writes reads back unchanged.
//
// One storer object serves one operation; it holds no map. GUI thread only
// (a save's file work runs on a thread of its own, see SetWaitBeside).

#include "kz/KzTypes.h"
#include "platform/mtAtomicFileU.h"
#include "storage/mmZipArchiveU.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class THashedTagList;
class TMindMap;
class TmmXmlAttrs;
class TmmXmlReader;
class TmmXmlWriter;
struct TmmSavedGlyphs;

// What a load repaired; the message after loading reports it.
struct TmmLoadReport {
    // Parts left out of their topics because they could not be read.
    int DroppedParts = 0;
    // Values brought into the range the program uses.
    int ClampedValues = 0;
    // The first of each by name: "the picture of the topic "Idea" (id ...)",
    // "attribute "FontSize" of the topic "Idea" (id ...)".
    QStringList DroppedNamed;
    QStringList ClampedNamed;
    // Task durations in months or years, now in weeks.
    bool DurationUnitsConverted = false;
};

class TmmBaseStorer {
public:
    virtual ~TmmBaseStorer() = default;
    // A new map read from aFileName, owned by the caller; the base returns nullptr.
    virtual std::unique_ptr<TMindMap> LoadFromFile(const QString& aFileName, const QString& aPassword);
    // Writes aMindMap to aFileName; the base does nothing and returns true.
    virtual bool SaveToFile(TMindMap* aMindMap, const QString& aFileName, int aRetryTimes);
};

class TmmXmlStorer : public TmmBaseStorer {
public:
    TmmXmlStorer();
    ~TmmXmlStorer() override;

    // The state of one load; internal to the storer's files.
    struct TLoad;
    // An entry of a map file as a save takes it from the map: the map's XML
    // packed, or the bytes a part holds (shared with the map), packed later.
    struct TTakenEntry {
        QString Name;
        QByteArray Data;
        TmmPackedData Packed;
        bool IsPacked = false;
    };

    // Reads a map file. With a password every entry is test-read first; when
    // that fails the error box "Wrong password!" is shown and nullptr returned.
    // Every other failure raises; the map is then freed and nothing on disk
    // changes. The new map is unmodified (modified when the load repaired it,
    // see TmmLoadReport), selects its last selected topic (or
    // the root) and has aFileName as file name.
    std::unique_ptr<TMindMap> LoadFromFile(const QString& aFileName, const QString& aPassword) override;
    // Writes the map through the verified temporary file (see above). True on
    // success; every failure raises with a message that names the map file and
    // says what failed, and leaves the old file unchanged. A character XML
    // cannot hold (U+0000 to U+001F but TAB, CR and LF; U+FFFE, U+FFFF, an
    // unpaired surrogate) in a text is left out of the file, the save goes
    // on, and LastSaveStripped names what lost one. aRetryTimes is kept
    // for callers: a failure is reported at once, since what fails a save (a
    // full disk, a missing folder, no permission) does not go away by trying
    // again.
    bool SaveToFile(TMindMap* aMindMap, const QString& aFileName, int aRetryTimes) override;

    // A deep copy of aSrcMindMap in aTargetMindMap (an empty map), made by
    // writing a temporary map file and reading it back; ids are kept. The
    // temporary file is removed in every case. True on success; failures
    // raise (a part that does not read back too), and the target is then left
    // partly filled but usable (see ReadMapFile).
    bool CloneMindMap(TMindMap* aSrcMindMap, TMindMap* aTargetMindMap);

    // Raises Exception: aMainError, then " (" + the archive's last message + ")"
    // when it has one (the library's error numbers are left out: they tell
    // the reader nothing).
    [[noreturn]] static void RaiseZipError(const TmmZipBase& aZip, const QString& aMainError);

    // Writes the map file into aFileName without verification or renaming
    // (the archive is still made from empty and flushed). aCompressionLevel 0
    // stores the entries.
    void WriteMapFile(TMindMap* aMindMap, const QString& aFileName, int aCompressionLevel = 2);
    // Reads a map file into aMindMap (an empty map made for loading: no icon
    // groups). aSkipLayout leaves sizes and positions as stored. The map is
    // loaded like a new one (automatic layout and page check off, status
    // loading, one update bracket) and afterwards is unmodified, with those
    // switches as they were. A failure raises and leaves the map partly
    // filled, with its update bracket closed and its switches and status as
    // they were, so that it still notifies and arranges.
    void ReadMapFile(
        TMindMap* aMindMap, const QString& aFileName, const QString& aPassword, bool aSkipLayout);
    // The same from an archive held in memory (aDisplayName names it in messages).
    void ReadMapBytes(TMindMap* aMindMap, const QByteArray& aArchive, const QString& aDisplayName,
        const QString& aPassword, bool aSkipLayout);

    // A save takes what the file holds from the map first, on the calling
    // thread; packing, writing, verifying, flushing and renaming the file
    // then need the map no more. With aWait set, they run on a thread of
    // their own while aWait runs on the calling thread until aDone() says
    // that thread has ended (its end posts an event to the application, to
    // wake a caller that handles events meanwhile); SaveToFile then reports
    // as before. Without it they run on the calling thread.
    using TWaitBeside = std::function<void(const std::function<bool()>& aDone)>;
    void SetWaitBeside(TWaitBeside aWait) { FWaitBeside = std::move(aWait); }
    // With aAnswer set, a save takes the map's content in steps (the glyphs
    // sorted by kind, the check of the tree in three, then about a thousand
    // topics or a few thousand lines a thread, written on several threads,
    // each step ending after about 25 ms however far it came), and aAnswer
    // runs on the calling thread between two steps: the caller handles its
    // pending events there (painting, the window system's questions), so that
    // a large map does not hold it for the whole taking. A change of the map
    // that comes in aAnswer (its change count, a topic's place, the glyphs)
    // makes the save take the map again from the start, so that the file holds
    // one state of the map; after two such changes the rest is taken in one
    // go. Without it the content is taken in one go.
    void SetAnswerBetween(std::function<void()> aAnswer) { FAnswerBetween = std::move(aAnswer); }
    // The map's change count (TmtDrawingDoc::GetChangeCount) when the content
    // of the file saved last was taken: the file holds the map as it was then.
    quint64 LastSaveChangeCount() const { return FLastSaveChangeCount; }

    // Told how far a load has come, in percent (0 to 100), on the loading
    // thread between its steps; a caller shows it while the thread is busy.
    void SetProgress(std::function<void(int aPercent)> aProgress) { FProgress = std::move(aProgress); }

    // When true (the default), a load that repaired the map (see
    // TmmLoadReport) shows one message saying so.
    void SetShowAlerts(bool aValue) { FShowAlerts = aValue; }
    // What lost characters XML cannot hold in the map file written last (see
    // SaveToFile), in the order of the map: "the caption of the topic "..."",
    // "a hyperlink of the topic "..."", "the tags of the topic "..."", "the
    // relationship line "..."" and the like, named as the file holds them;
    // empty when nothing did.
    const QStringList& LastSaveStripped() const { return FLastSaveStripped; }
    // A topic's tags as a save writes them (one a line, each followed by CR
    // LF): every tag without the characters XML cannot hold, a tag left
    // empty by that left out.
    static QString TagsAsSaved(const THashedTagList& aTags);
    // What the last successful load repaired.
    const TmmLoadReport& LastLoadReport() const { return FLastLoadReport; }
    // The message that says so for the map aFileName; empty when nothing was
    // repaired (the note on converted task durations is not part of it).
    QString LoadAlertText(const QString& aFileName) const;

protected:
    bool SaveThroughTempFile(TMindMap* aMindMap, const QString& aFileName);
    // Proves that the freshly written temporary file reads back: the file is
    // opened anew and read from the file system through the loader's archive
    // reader (end record, directory, limits, names); its directory must list
    // exactly the entries written, in order, with their names, sizes and the
    // CRCs computed from the bytes before they were packed; then the map
    // reader reads it as an open does but without the layout and without
    // making the map's topics and lines: every attribute converted, every
    // part read (a part that does not read fails it), the ids and the tree
    // checked; an entry the reader did not read must still decompress to its
    // size and CRC. Raises when anything differs or fails.
    virtual void VerifyTempFile(const QString& aTempFileName, const QString& aPassword);
    // Runs right before the verified temporary file is renamed over the
    // target (tests delay it to widen the window of concurrent saves).
    virtual void BeforeReplace(const QString& aTempFileName, const QString& aTargetFileName);
    // Writes further elements into "mindmap.xml", inside the root after the
    // icon groups; nothing here. Tests write what the reader refuses, to see
    // the verification stop the save.
    virtual void WriteMapExtension(TmmXmlWriter& aWriter);

private:
    // ---- Writing (mmXmlStorerWrite.cpp, mmXmlStorerCheck.cpp) ----
    // Checks in memory what the reader checks of the topic tree of aGlyphs,
    // the glyphs of aMap (unique ids, references that name topics, one
    // forest); raises, naming aMapFile, when the map would be written in a
    // form that does not read back. Runs on several threads, in steps with
    // aBetween (see TakeEntries) between them; false when it said that the
    // map changed.
    static bool CheckTreeBeforeWrite(const TmmSavedGlyphs& aGlyphs, TMindMap* aMap, const QString& aMapFile,
        const std::function<bool()>& aBetween);
    void WriteToZip(TMindMap* aMap, TmmZipWriter& aZip);
    // The entries of the map file in archive order (reads the map), appended
    // to aOut. aBetween (may be empty) runs between the steps of the taking
    // and returns false when the map changed meanwhile: the taking then stops
    // and returns false, and what it put in aOut is not the map. With
    // aCheckAs, the tree is checked first, in steps of its own (see
    // CheckTreeBeforeWrite).
    bool TakeEntries(TMindMap* aMap, int aLevel, std::vector<TTakenEntry>& aOut,
        const std::function<bool()>& aBetween, const QString* aCheckAs = nullptr);
    // Packs what aEntries hold unpacked at aZip's level and queues them all
    // in aZip in their order (reads no map); aEntries is left empty.
    static void PackEntries(std::vector<TTakenEntry>& aEntries, TmmZipWriter& aZip);
    // TakeEntries with the tree checked first; aMapFile names the map in
    // messages.
    void TakeArchive(TMindMap* aMindMap, std::vector<TTakenEntry>& aOut, const QString& aMapFile, int aLevel);
    // Writes what aZip holds into aFd, a file just made empty for it (named
    // aFileName), and keeps its entries for the verification.
    void CommitArchive(TmmZipWriter& aZip, int aFd, const QString& aFileName, const QString& aMapFile);
    // ---- Reading (mmXmlStorerRead.cpp, mmXmlStorerReadTopic.cpp) ----
    void ReadInto(TMindMap* aMap, TmmZipReader& aZip, bool aSkipLayout, const QString& aFileName);
    TmmLoadReport ReadZip(TMindMap* aMap, TmmZipReader& aZip, bool aSkipLayout);
    void ReadMapElement(TLoad& aLoad);
    // "mindmap.xml" whole, checked against its size and CRC; raises the
    // archive's failure.
    static QByteArray ExtractMapXml(TLoad& aLoad);
    // "mindmap.xml" whole, from the start or (aResumeAt >= 0) from that
    // offset on, inside the root, where a piece read on its own ended.
    void ReadDocumentWhole(TLoad& aLoad, const QByteArray& aXml, qsizetype aResumeAt);
    // "mindmap.xml" written in chunks (see MmDeflateChunk), each inflated and
    // read into records on a thread of its own while this thread makes the
    // map of the records in order.
    void ReadDocumentInPieces(TLoad& aLoad);
    // The root's children from x's position to the root's end tag.
    void ReadRootChildren(TLoad& aLoad, TmmXmlReader& x);
    void ReadMapAttributes(TLoad& aLoad, const TmmXmlAttrs& aAttrs);
    void ReadDocStyles(TLoad& aLoad);
    void ReadTopic(TLoad& aLoad);
    void ReadParentLink(TLoad& aLoad, const TmmXmlAttrs& aAttrs);
    void ReadExtraLink(TLoad& aLoad, const TmmXmlAttrs& aAttrs);
    void ReadIconGroups(TLoad& aLoad, TmmXmlReader& x);
    // Reads the parts the topics named and gives them to their topics.
    void ReadParts(TLoad& aLoad);
    void ResolveLinks(TLoad& aLoad);
    void RegenerateShortIds(TLoad& aLoad);
    // The message after a load that repaired the map.
    void ShowLoadAlerts(const QString& aFileName) const;

    // The entries of the archive written last, for its verification.
    std::vector<TmmZipWriter::TWrittenEntry> FWritten;
    QStringList FLastSaveStripped;
    bool FShowAlerts = true;
    std::function<void(int)> FProgress;
    TWaitBeside FWaitBeside;
    std::function<void()> FAnswerBetween;
    quint64 FLastSaveChangeCount = 0;
    // The empty map the verification of a save reads into, made on the
    // calling thread (null: the verification makes its own).
    TMindMap* FVerifyMap = nullptr;
    void Progress(int aPercent) const
    {
        if (FProgress)
            FProgress(aPercent);
    }
    // Parts that cannot be read fail the load (verification and cloning).
    bool FStrict = false;
    // The load is the check of a written copy (TLoad::CheckOnly).
    bool FCheckOnly = false;
    TmmLoadReport FLastLoadReport;
};

// For tests: the memory the parts of one load may take (MmLoadMemoryBudget);
// 0 restores the machine's.
void MmOverrideLoadMemoryBudget(int64_t aBytes);

// For tests: runs at the start of every save's file work, on the thread
// that does it (see TmmXmlStorer::SetWaitBeside); what it throws fails the
// save. An empty one: none.
void MmSetSaveWorkerHook(std::function<void()> aHook);

// For tests: the most topics or lines one thread writes in one step of a
// save that answers between its steps (see SetAnswerBetween); 0 restores
// the program's own.
void MmOverrideSaveRangeGlyphs(int64_t aGlyphs);

// For tests: how long, in milliseconds, a step of a save that answers
// between its steps writes before it ends (0: a few glyphs a thread each
// step); a negative value restores the program's own.
void MmOverrideSaveStepTime(int aMilliseconds);

// The extension of the temporary files of map saves.
inline constexpr QLatin1String MmMapTempExt(".~tempvbrk");
