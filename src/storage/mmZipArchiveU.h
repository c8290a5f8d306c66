#pragma once

// The archive layer of the map file: reading and writing zip archives, with
// the limits that keep a hostile archive harmless. The plain archives this
// program writes are laid out and read here; anything else (encryption, extra
// fields, comments, names that are not ASCII, offsets beyond 32 bits, damaged
// headers) goes through libzip.
//
// Reading: the whole archive file is read into memory (regular files only; a
// FIFO or device is refused without blocking) and every entry is read into
// memory by its index in the central directory; nothing is ever extracted to a
// path named by the archive. Before the directory is read the end record is
// checked against the limits below, and then every entry's declared size is;
// entries are decompressed here, several at once, and checked against their
// declared size and CRC.
//
// Writing: entries are queued in memory and written at Commit into a file made
// from empty (an existing file of that name is replaced, never appended to),
// flushed to disk before Commit returns. With a password every entry is encrypted
// (through libzip) with the zip format's traditional PKWARE encryption, or with
// WinZip AES-256 when asked.
//
// Entry names: the map file's names are a folder, a separator and a file name
// ("images\<id>"). Archives store "/" as the separator; lookups accept either.
//
// Failures raise EmmZipError, which carries libzip's error codes; the text of
// the most recent failure stays available as LastZipMessage() for the storer's
// error report.

#include "platform/mtExceptions.h"
#include "storage/mmZipDeflateU.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

struct zip;
struct zip_error;

// Limits applied to every archive that is read. They admit every archive the
// writer makes of a map that fits in memory, and they keep an archive from
// claiming much more memory than its own size: entries, names and sizes are
// checked against them before anything is allocated for them.
struct TmmZipLimits {
    // Entries in the central directory: at least 2,000,000 (a map of 500,000
    // topics, each with notes, picture, document and attachment), more on a
    // machine whose memory could hold a map with more parts. A part held by a
    // map in memory takes at least MinBytesPerPart, so no map the writer can
    // hold has more parts than memory / MinBytesPerPart; reading costs a few
    // hundred bytes per entry beyond the hundred that each entry takes in the
    // archive, so a large count cannot make a small file expensive.
    static int64_t MaxEntryCount();
    static constexpr int64_t MinEntryCount = 2000000;
    static constexpr int64_t MinBytesPerPart = 512;
    // Size of the central directory itself: room for MaxEntryCount records with
    // the names the writer gives (under 64 bytes), at least 64 MiB.
    static int64_t MaxCentralDirSize();
    // Declared uncompressed size of one entry.
    static constexpr int64_t MaxEntrySize = 1LL << 30;
    // Declared uncompressed size of all entries together.
    static constexpr int64_t MaxTotalSize = 4LL << 30;

    // For tests: replaces MaxEntryCount by aCount (0 restores the computed one).
    static void OverrideMaxEntryCount(int64_t aCount);
};

class EmmZipError : public Exception {
public:
    // aZipCode: libzip's ZIP_ER_* number; aSysCode: the system error (errno) or
    // zlib code that came with it, 0 when none.
    EmmZipError(const QString& aMessage, int aZipCode, int aSysCode);
    int ZipCode() const { return FZipCode; }
    int SysCode() const { return FSysCode; }

private:
    int FZipCode;
    int FSysCode;
};

// An archive whose directory declares more than TmmZipLimits admit: the
// entry whose declared size broke a limit, and that size (libzip code
// ZIP_ER_INCONS). Lets a reader of another kind of archive say it its way.
class EmmZipLimitError : public EmmZipError {
public:
    EmmZipLimitError(const QString& aMessage, const QString& aEntry, int64_t aDeclaredSize);
    const QString& Entry() const { return FEntry; }
    int64_t DeclaredSize() const { return FDeclaredSize; }

private:
    QString FEntry;
    int64_t FDeclaredSize;
};

// What reader and writer share: the error state of the current operation.
class TmmZipBase {
public:
    // The text of the most recent failure of this archive; empty when none.
    const QString& LastZipMessage() const { return FLastZipMessage; }
    // libzip's error number of the most recent failure (0 when none).
    int ErrorCode() const { return FErrorCode; }
    // The error number with the system error (errno) in bits 8 and up.
    int FullErrorCode() const { return FErrorCode | (FSysCode << 8); }
    void ClearError();

protected:
    // Records the failure and raises it.
    [[noreturn]] void Fail(const QString& aMessage, int aZipCode, int aSysCode = 0);
    [[noreturn]] void Fail(zip_error* aError);

    QString FLastZipMessage;
    int FErrorCode = 0;
    int FSysCode = 0;
};

// "images\x" and "images/x" name the same entry.
QString MmNormalizeEntryName(QStringView aName);

// The whole content of a regular file, opened so that a FIFO or device never
// blocks. Empty with aErrno set (or aNotRegular) when it cannot be read; a file
// larger than an archive may be is refused with EFBIG.
QByteArray MmReadRegularFile(const QString& aFileName, int& aErrno, bool& aNotRegular);

class TmmZipReader : public TmmZipBase {
public:
    TmmZipReader();
    ~TmmZipReader();
    TmmZipReader(const TmmZipReader&) = delete;
    TmmZipReader& operator=(const TmmZipReader&) = delete;

    // Opens the archive held in a regular file. Raises EmmZipError when the file
    // cannot be read, is no zip archive or breaks the limits.
    void OpenFile(const QString& aFileName);
    // Opens an archive held in memory; aDisplayName names it in messages.
    void OpenBytes(const QByteArray& aBytes, const QString& aDisplayName);
    bool IsOpen() const { return FOpen; }
    const QString& ArchiveName() const { return FArchiveName; }

    // The password that decrypts encrypted entries (bytes as typed, UTF-8).
    void SetPassword(const QByteArray& aPassword);
    // True when any entry is encrypted.
    bool HasEncryptedEntries() const;
    bool HasPassword() const { return !FPassword.isEmpty(); }

    int64_t Count() const { return int64_t(FEntries.size()); }
    // The name as stored (separators normalised to "/").
    const QString& EntryName(int64_t aIndex) const { return FEntries[size_t(aIndex)].Name; }
    int64_t EntrySize(int64_t aIndex) const { return FEntries[size_t(aIndex)].Size; }
    // The CRC-32 the directory declares for the entry's uncompressed bytes.
    uint32_t EntryCrc(int64_t aIndex) const { return FEntries[size_t(aIndex)].Crc; }
    bool IsDirectory(int64_t aIndex) const { return FEntries[size_t(aIndex)].Name.endsWith(u'/'); }
    bool IsEncrypted(int64_t aIndex) const { return FEntries[size_t(aIndex)].Encrypted; }
    // Index of the entry of that name (either separator); -1 when none.
    int64_t IndexOf(QStringView aName) const;
    int64_t IndexOf(const QString& aName) const; // no copy for a name with "/" only
    bool HasEntry(QStringView aName) const { return IndexOf(aName) >= 0; }
    // True when two entries share a name (after normalising the separators).
    bool HasDuplicateNames() const { return FHasDuplicates; }
    // The first name held by two entries; empty when none is.
    const QString& DuplicateName() const { return FDuplicateName; }
    // True when every name is a plain relative path: not empty, no leading
    // separator, no drive, no "." or ".." part, no control character.
    bool AllNamesSafe() const { return FirstUnsafeEntry() < 0; }
    // The index of the first entry whose name is not; -1 when all are.
    int64_t FirstUnsafeEntry() const;

    // The whole entry. Raises EmmZipError when it is damaged, cannot be
    // decrypted or decompressed, or differs from its declared size or CRC.
    QByteArray Extract(int64_t aIndex);
    // Several entries, decompressed in parallel where the archive allows it;
    // result i belongs to aIndexes[i]. Raises like Extract; with aFailed, an
    // entry that cannot be read is left empty and marked there (1 at its
    // position) instead, and the others are still read. aThen, when given, is
    // called with (i, result i) for every entry read, on the thread that read
    // it, before the call returns: work on one entry that need not wait for
    // the others (it may replace the bytes, and must not throw Exception).
    using TThen = std::function<void(qsizetype aPosition, QByteArray& aData)>;
    QList<QByteArray> ExtractMany(
        const QList<int64_t>& aIndexes, std::vector<char>* aFailed = nullptr, const TThen& aThen = {});
    // Test-reads every entry that is not a folder; false at the first one that
    // cannot be read (a wrong password, for example).
    bool TestAll();
    // Reads every entry that is not a folder and checks it against its
    // declared size and CRC, several at once, keeping none of the bytes.
    // Raises like Extract at the first entry that fails.
    void CheckAll();
    // The same for the entries that were not read whole since the archive
    // was opened (Extract, ExtractMany and the checks read them whole).
    void CheckUnread();
    // Notes that entry aIndex was read whole and matched its size and CRC
    // (by a reader that took its stored bytes through ReadStored).
    void MarkRead(int64_t aIndex) { FRead[size_t(aIndex)] = 1; }
    // The stored bytes of an entry that this layer can inflate in place
    // (not encrypted, stored or deflated, its data found in the archive):
    // a view into the archive's bytes; false for any other entry.
    bool ReadStored(int64_t aIndex, const char*& aData, int64_t& aLength, int& aMethod) const;
    // The entry whose reading raised last; -1 when none did.
    int64_t LastFailedEntry() const { return FLastFailedEntry; }

private:
    struct TEntry {
        QString Name;
        int64_t Size = 0;
        int64_t CompSize = 0;
        uint32_t Crc = 0;
        int Method = 0;
        bool Encrypted = false;
        // Where the stored bytes begin in FBytes; -1: read through libzip.
        int64_t DataOffset = -1;
    };
    void Close();
    void CheckEndRecord(const QByteArray& aBytes);
    void CheckEntries(bool aUnreadOnly);
    // The archive through libzip (raises as OpenBytes does).
    void OpenLibzip();
    // libzip opened on demand for an archive whose directory was read here.
    void EnsureLibzip();
    bool ReadOwnDirectory();
    void ReadDirectory();
    // Adds the entry's size to aTotal; the message of the limit it breaks, empty when none.
    QString LimitBreach(const TEntry& aEntry, int64_t& aTotal) const;
    static QByteArray Unpack(const TEntry& aEntry, const char* aRaw, int64_t aRawSize);
    // Files entry aIndex under its name; a repeated name marks duplicates.
    void IndexName(int64_t aIndex);
    void LocateData();
    // The stored bytes of an entry (still compressed) for decompression here.
    QByteArray ReadRaw(int64_t aIndex);
    // Through libzip's own decompression and decryption.
    QByteArray ReadThroughLibzip(int64_t aIndex);
    bool CanInflateHere(const TEntry& aEntry) const;
    [[noreturn]] void FailEntry(int64_t aIndex, const QString& aWhy);

    zip* FZip = nullptr; // libzip's view of the archive, when needed
    bool FOpen = false;
    QByteArray FBytes; // the archive; libzip reads from it
    QString FArchiveName;
    QByteArray FPassword;
    std::vector<TEntry> FEntries;
    QHash<QString, int64_t> FIndex;
    std::vector<char> FRead; // entries read whole, by index
    bool FHasDuplicates = false;
    QString FDuplicateName;
    int64_t FLastFailedEntry = -1;
};

class TmmZipWriter : public TmmZipBase {
public:
    TmmZipWriter();
    ~TmmZipWriter();
    TmmZipWriter(const TmmZipWriter&) = delete;
    TmmZipWriter& operator=(const TmmZipWriter&) = delete;

    // Every entry is encrypted with this password when it is not empty.
    void SetPassword(const QByteArray& aPassword) { FPassword = aPassword; }
    // The encryption used with a password: false (the default) the traditional
    // PKWARE scheme that every unzip tool reads; true WinZip AES-256.
    void SetAes256(bool aValue) { FAes256 = aValue; }
    // The archive comment (at most 65535 bytes; longer raises at Commit).
    void SetArchiveComment(const QByteArray& aComment) { FComment = aComment; }
    // 0 stores; 1 to 9 deflate at that level. The map file uses 2.
    void SetCompressionLevel(int aLevel) { FLevel = aLevel; }
    int CompressionLevel() const { return FLevel; }

    // An entry of the last archive written: its name (separators "/"), its
    // uncompressed size and the CRC-32 computed from its bytes before packing.
    struct TWrittenEntry {
        QString Name;
        int64_t Size = 0;
        uint32_t Crc = 0;
    };
    // The entries of the last Commit in archive order (kept after a failure too).
    const std::vector<TWrittenEntry>& WrittenEntries() const { return FWritten; }
    // Queues an entry. Raises EmmZipError for an empty name or a name already
    // queued. aDosAttr: the DOS file attributes (0 for none); aLocalTime: the
    // modification time as a local date-time (0: the time of writing).
    void AddEntry(
        const QString& aName, const QByteArray& aData, uint32_t aDosAttr = 0, double aLocalTime = 0);
    // Queues data that is already packed (see MmDeflate).
    void AddPackedEntry(const QString& aName, TmmPackedData aPacked);
    bool HasEntry(QStringView aName) const { return FNames.contains(MmNormalizeEntryName(aName)); }
    int64_t Count() const { return int64_t(FQueue.size()); }

    // With true, Commit and CommitTo leave the flush to disk (and the close of
    // the file) to a thread of their own, so that the caller may read the
    // written file meanwhile; WaitSynced then waits for it and raises its
    // failure (EmmZipError). The file is whole on disk only once WaitSynced
    // has returned.
    void SetSyncLater(bool aValue) { FSyncLaterOn = aValue; }
    void WaitSynced();

    // Compresses the queued entries and writes the archive into aFileName: an
    // existing file of that name is removed first and the archive is made from
    // empty in a new file, flushed to disk (fsync) before this returns (see
    // SetSyncLater). Raises EmmZipError; the file is then removed. The queue
    // is emptied either way.
    void Commit(const QString& aFileName);
    // The same into a file the caller has just created empty and opened for
    // writing as aFd (this takes the descriptor over and closes it). On a
    // failure the file aFileName is removed.
    void CommitTo(int aFd, const QString& aFileName);

private:
    struct TQueued {
        QString Name;
        QByteArray Data;
        TmmPackedData Packed;
        bool IsPacked = false;
        uint32_t DosAttr = 0;
        double LocalTime = 0;
    };
    void PackQueued(std::vector<TQueued>& aQueue);
    void WriteQueue(int aFd, const QString& aFileName, std::vector<TQueued> aQueue);
    // The archive written into aSink (the file) here; false when libzip must.
    bool WriteHere(std::vector<TQueued>& aQueue, void* aSink);
    // aName normalized and reserved for a new entry; raises on an invalid or repeated name.
    QString ClaimName(const QString& aName);
    std::vector<TQueued> FQueue;
    std::vector<TWrittenEntry> FWritten;
    QHash<QString, bool> FNames;
    QByteArray FPassword;
    QByteArray FComment;
    bool FAes256 = false;
    int FLevel = 2;
    bool FSyncLaterOn = false;
    // The flush to disk of the last Commit when it was left to a thread (its errno, 0).
    std::future<int> FSync;
};
