#pragma once

// The map storer: turns a TMindMap into a map file (".vbrk": a zip archive of
// "mindmap.xml" and the parts of the topics) and back.
//
// Saving never writes into the target file. The archive is written from empty
// into "<name>.~tempvbrk" beside the target, flushed to disk, read back into a
// throw-away map, and only then renamed over the target in one step, so that a
// failure at any point leaves the previous file exactly as it was. When the
// target is a symbolic link, the file it points to is replaced; a replaced
// file's permission bits are kept.
//
// Reading treats the file as hostile: the archive is read into memory only,
// within the archive layer's limits; enumeration values, levels, indexes,
// sizes and pictures are checked; the topic tree must be a forest whose sibling
// chains agree with the parent links. Anything else fails the load with
// "Document is corrupted!" (or the conversion error of a value), and the half
// read map is freed.
//
// One storer object serves one operation; it holds no map. GUI thread only.

#include "kz/KzTypes.h"
#include "storage/mmZipArchiveU.h"

#include <QString>
#include <memory>

class TMindMap;
class TmmXmlReader;
class TmmXmlWriter;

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

    // Reads a map file. With a password every entry is test-read first; when
    // that fails the error box "Wrong password!" is shown and nullptr returned.
    // Every other failure raises; the map is then freed and nothing on disk
    // changes. The new map is unmodified, selects its last selected topic (or
    // the root) and has aFileName as file name.
    std::unique_ptr<TMindMap> LoadFromFile(const QString& aFileName, const QString& aPassword) override;
    // Writes the map through the verified temporary file (see above). True on
    // success; every failure raises with a message and leaves the old file
    // unchanged. aRetryTimes is kept for callers: a failure is reported at once,
    // since what fails a save (a full disk, a missing folder, no permission)
    // does not go away by trying again.
    bool SaveToFile(TMindMap* aMindMap, const QString& aFileName, int aRetryTimes) override;

    // A deep copy of aSrcMindMap in aTargetMindMap (an empty map), made by
    // writing a temporary map file and reading it back; ids are kept. The
    // temporary file is removed in every case. True on success; failures raise.
    bool CloneMindMap(TMindMap* aSrcMindMap, TMindMap* aTargetMindMap);

    // Raises Exception: aMainError, then " (" + the archive's last message + ")"
    // when it has one, then "Error Code: %d, Full Error Code: %d, DLL Seq No: %d".
    [[noreturn]] static void RaiseZipError(const TmmZipBase& aZip, const QString& aMainError);

    // Writes the map file into aFileName without verification or renaming
    // (the archive is still made from empty and flushed). aCompressionLevel 0
    // stores the entries.
    void WriteMapFile(TMindMap* aMindMap, const QString& aFileName, int aCompressionLevel = 2);
    // Reads a map file into aMindMap (an empty map made for loading: no icon
    // groups). aSkipLayout leaves sizes and positions as stored.
    void ReadMapFile(
        TMindMap* aMindMap, const QString& aFileName, const QString& aPassword, bool aSkipLayout);
    // The same from an archive held in memory (aDisplayName names it in messages).
    void ReadMapBytes(TMindMap* aMindMap, const QByteArray& aArchive, const QString& aDisplayName,
        const QString& aPassword, bool aSkipLayout);

    // When true (the default), a load that converted legacy duration units
    // shows one alert saying so.
    void SetShowAlerts(bool aValue) { FShowAlerts = aValue; }

protected:
    bool SaveThroughTempFile(TMindMap* aMindMap, const QString& aFileName);
    // Proves that the freshly written temporary file loads: reads it into a
    // throw-away map without layout. Raises when it does not.
    virtual void VerifyTempFile(const QString& aTempFileName, const QString& aPassword);

private:
    struct TLoad;
    // ---- Writing (mmXmlStorerWrite.cpp) ----
    void WriteToZip(TMindMap* aMap, TmmZipWriter& aZip);
    // ---- Reading (mmXmlStorerRead.cpp, mmXmlStorerReadTopic.cpp) ----
    void ReadZip(TMindMap* aMap, TmmZipReader& aZip, bool aSkipLayout);
    void ReadMapElement(TLoad& aLoad);
    void ReadMapAttributes(TLoad& aLoad);
    void ReadDocStyles(TLoad& aLoad);
    void ReadTopic(TLoad& aLoad);
    void ReadParentLink(TLoad& aLoad);
    void ReadExtraLink(TLoad& aLoad);
    void ReadIconGroups(TLoad& aLoad);
    void ResolveLinks(TLoad& aLoad);
    void RegenerateShortIds(TLoad& aLoad);

    bool FShowAlerts = true;
};

// Where an archive of the map file keeps a topic's parts.
QString MmTempFileNameFor(const QString& aFileName);
