// Reading side of the archive layer (see mmZipArchiveU.h).

#include "storage/mmZipArchiveU.h"

#include "storage/mmParallelU.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Zip headers are little-endian and may start at odd addresses, so the bytes are joined one by
// one. The step through uint8_t keeps a byte of 0x80 or more from being sign-extended: bytes 34 12
// (hex) give 0x1234. The caller must have checked the bounds.
uint16_t Le16(const char* p) { return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)); }
uint32_t Le32(const char* p) { return uint32_t(Le16(p)) | (uint32_t(Le16(p + 2)) << 16); }
uint64_t Le64(const char* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

// The text belongs to the temporary zip_error_t, so it is copied into a QString before
// zip_error_fini releases it.
QString ZipErrorText(int aZipCode, int aSysCode)
{
    zip_error_t e;
    zip_error_init(&e);
    zip_error_set(&e, aZipCode, aSysCode);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

} // namespace

// Returns the whole content. An empty result is also what an empty file gives, so callers must
// look at aErrno and aNotRegular to tell a failure from success.
QByteArray MmReadRegularFile(const QString& aFileName, int& aErrno, bool& aNotRegular)
{
    aErrno = 0;
    aNotRegular = false;
    const QByteArray path = QFile::encodeName(aFileName);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the type check
    // below is reached. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        aErrno = errno;
        return {};
    }
    // Closes the descriptor on each return path. aErrno is set before the destructor runs, so
    // close() cannot overwrite the error being reported.
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer { fd };
    // The type and size are asked of the open descriptor, not of the path, so they belong to the
    // very file that is read even if the path is replaced meanwhile.
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        aErrno = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        aNotRegular = true;
        return {};
    }
    // Non-blocking mode was needed for the open alone; the reads below are meant to wait for data.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // An archive larger than everything the limits allow is refused unread.
    if (st.st_size > TmmZipLimits::MaxTotalSize + 2 * TmmZipLimits::MaxCentralDirSize() + (64LL << 20)) {
        // OpenFile recognises this code and gives it a message of its own.
        aErrno = EFBIG;
        return {};
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    MmAdviseHugePages(bytes.data(), st.st_size);
    int64_t done = 0;
    // read() may deliver less than asked for, and Linux transfers at most about 2 GiB per call, so
    // a large archive takes several rounds. Bytes added to the file after fstat are not read.
    while (done < st.st_size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(st.st_size - done));
        if (n < 0) {
            // A signal interrupted the call before any data came; the same read is tried again.
            if (errno == EINTR)
                continue;
            aErrno = errno;
            return {};
        }
        if (n == 0)
            break; // the file shrank meanwhile
        done += n;
    }
    // After an early end this drops the tail of the buffer that was never filled.
    bytes.resize(qsizetype(done));
    return bytes;
}

// ---- Shared ---------------------------------------------------------------------------

namespace {
// Above 0 it replaces the computed entry limit; 0 means no override. Relaxed access is enough
// because the number stands alone and publishes no other data.
std::atomic<int64_t> gEntryCountOverride { 0 };
}

// The override wins when set. Otherwise the limit grows with the physical memory and is computed
// once, on the first call that needs it. If sysconf gives no answer, memory counts as 0 and
// MinEntryCount applies.
int64_t TmmZipLimits::MaxEntryCount()
{
    if (const int64_t o = gEntryCountOverride.load(std::memory_order_relaxed); o > 0)
        return o;
    static const int64_t computed = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        const int64_t memory = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
        return std::max(MinEntryCount, memory / MinBytesPerPart);
    }();
    return computed;
}

// Allows 128 directory bytes per entry, but at least 64 MiB. The product takes over above 524288
// entries (64 MiB / 128). It follows an override of the entry count as well.
int64_t TmmZipLimits::MaxCentralDirSize() { return std::max<int64_t>(64LL << 20, MaxEntryCount() * 128); }

// Zero or a negative count removes the override, so the limit computed from memory applies again.
void TmmZipLimits::OverrideMaxEntryCount(int64_t aCount)
{
    gEntryCountOverride.store(std::max<int64_t>(0, aCount), std::memory_order_relaxed);
}

EmmZipError::EmmZipError(const QString& aMessage, int aZipCode, int aSysCode)
    : Exception(aMessage)
    , FZipCode(aZipCode)
    , FSysCode(aSysCode)
{
}

// Derives from EmmZipError, so handlers of the general error catch it too; it adds which entry
// broke a limit and the size that entry declared.
EmmZipLimitError::EmmZipLimitError(const QString& aMessage, const QString& aEntry, int64_t aDeclaredSize)
    : EmmZipError(aMessage, ZIP_ER_INCONS, 0)
    , FEntry(aEntry)
    , FDeclaredSize(aDeclaredSize)
{
}

// Leaves FLastFailedEntry as it is; only the message and the two codes are reset.
void TmmZipBase::ClearError()
{
    FLastZipMessage.clear();
    FErrorCode = 0;
    FSysCode = 0;
}

// The error is stored in the object before it is thrown, so it can still be queried after the
// exception was caught. This never returns, and callers such as Extract count on that by having no
// return statement after it.
void TmmZipBase::Fail(const QString& aMessage, int aZipCode, int aSysCode)
{
    FLastZipMessage = aMessage;
    FErrorCode = aZipCode;
    FSysCode = aSysCode;
    throw EmmZipError(aMessage, aZipCode, aSysCode);
}

// Reads aError but does not finalise it, which suits errors owned by the open archive. Code with a
// zip_error_t of its own, such as OpenLibzip, must copy the values and finalise it before failing.
void TmmZipBase::Fail(zip_error_t* aError)
{
    const int zipCode = zip_error_code_zip(aError);
    const int sysCode = zip_error_code_system(aError);
    Fail(QString::fromUtf8(zip_error_strerror(aError)), zipCode, sysCode);
}

// Index keys and looked-up names both pass through this rule, so "a\b" and "a/b" mean the same
// entry. Upper and lower case stay distinct.
QString MmNormalizeEntryName(QStringView aName)
{
    QString s = aName.toString();
    s.replace(u'\\', u'/');
    return s;
}

// ---- Reader -----------------------------------------------------------------------------

TmmZipReader::TmmZipReader() = default;

TmmZipReader::~TmmZipReader() { Close(); }

// The libzip handle goes first because it reads directly from FBytes, which must outlive it. May
// be called repeatedly. The password, the archive name and the last error are kept, so a password
// set before opening still applies.
void TmmZipReader::Close()
{
    if (FZip)
        zip_discard(FZip);
    FZip = nullptr;
    FOpen = false;
    FEntries.clear();
    FIndex.clear();
    FRead.clear();
    FHasDuplicates = false;
    FDuplicateName.clear();
    FBytes.clear();
}

// Loads the whole file into memory and hands it to OpenBytes; the file itself is not needed
// afterwards. The special cases come before the general one, since EFBIG and ENOENT would
// otherwise be reported as plain read errors.
void TmmZipReader::OpenFile(const QString& aFileName)
{
    Close();
    ClearError();
    FArchiveName = aFileName;
    int err = 0;
    bool notRegular = false;
    QByteArray bytes = MmReadRegularFile(aFileName, err, notRegular);
    if (notRegular)
        Fail(QStringLiteral("Not a regular file"), ZIP_ER_OPEN, 0);
    if (err == EFBIG)
        Fail(QStringLiteral("the file is larger than any map file can be"), ZIP_ER_INCONS, 0);
    if (err == ENOENT)
        Fail(ZipErrorText(ZIP_ER_NOENT, 0), ZIP_ER_NOENT, err);
    if (err != 0)
        Fail(ZipErrorText(ZIP_ER_READ, err), ZIP_ER_READ, err);
    OpenBytes(bytes, aFileName);
}

// Tries the quick directory reader first and falls back to libzip when that declines. After the
// quick route FZip is still null, so code that needs libzip must call EnsureLibzip first.
void TmmZipReader::OpenBytes(const QByteArray& aBytes, const QString& aDisplayName)
{
    Close();
    ClearError();
    FArchiveName = aDisplayName;
    // Kept for as long as the archive is open: entry offsets, the libzip source and the pointers
    // given out by ReadStored all refer to this buffer.
    FBytes = aBytes;
    if (FBytes.size() < 22) // not even an end record
        Fail(ZipErrorText(ZIP_ER_NOZIP, 0), ZIP_ER_NOZIP);
    // Comes before either directory reader, so that a huge declared count is refused before
    // anything is allocated for it.
    CheckEndRecord(FBytes);
    if (ReadOwnDirectory()) {
        // One mark per entry, set once its content was read and verified; CheckUnread skips the
        // marked ones.
        FRead.assign(FEntries.size(), 0);
        FOpen = true;
        return;
    }
    OpenLibzip();
    ReadDirectory();
    FRead.assign(FEntries.size(), 0);
}

void TmmZipReader::OpenLibzip()
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to take ownership of the buffer. It does not copy the bytes either,
    // so FBytes must stay unchanged until zip_discard.
    zip_source_t* src = zip_source_buffer_create(
        FBytes.isEmpty() ? "" : FBytes.constData(), zip_uint64_t(FBytes.size()), 0, &error);
    if (!src) {
        QString msg = QString::fromUtf8(zip_error_strerror(&error));
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        Fail(msg, code);
    }
    FZip = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!FZip) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here. Code and text are copied out before the error is finalised, because Fail
        // does not return.
        zip_source_free(src);
        const int code = zip_error_code_zip(&error);
        const QString msg = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        Fail(msg, code);
    }
    zip_error_fini(&error);
    FOpen = true;
    // Passes on a password that was set while there was no libzip handle.
    if (!FPassword.isEmpty())
        zip_set_default_password(FZip, FPassword.constData());
}

// Every end-of-central-directory record near the end of the archive is checked,
// so that whichever one libzip settles on is within the limits.
void TmmZipReader::CheckEndRecord(const QByteArray& aBytes)
{
    const qsizetype n = aBytes.size();
    const char* d = aBytes.constData();
    if (n < 22)
        return; // libzip reports what is wrong
    // The end record has 22 bytes and its comment at most 65535, so it cannot start before this.
    // An archive of 100000 bytes is searched from 99978 down to 34443.
    const qsizetype lowest = std::max<qsizetype>(0, n - 22 - 65535);
    const auto tooMany = [this] {
        Fail(QStringLiteral("the archive declares more entries, or a larger directory of them, than any map "
                            "file has (at most %1 entries)")
                 .arg(TmmZipLimits::MaxEntryCount()),
            ZIP_ER_INCONS);
    };
    for (qsizetype pos = n - 22; pos >= lowest; --pos) {
        if (d[pos] != 'P' || d[pos + 1] != 'K' || d[pos + 2] != 5 || d[pos + 3] != 6)
            continue;
        // Offset 10 holds the total number of entries and offset 12 the directory size in bytes.
        const uint64_t entries = Le16(d + pos + 10);
        const uint64_t cdSize = Le32(d + pos + 12);
        if (int64_t(entries) > TmmZipLimits::MaxEntryCount()
            || int64_t(cdSize) > TmmZipLimits::MaxCentralDirSize())
            tooMany();
        // A zip64 locator right before it points at the zip64 end record.
        if (pos >= 20 && d[pos - 20] == 'P' && d[pos - 19] == 'K' && d[pos - 18] == 6 && d[pos - 17] == 7) {
            // The locator has 20 bytes, and its bytes 8 to 15 hold the position of the zip64 end
            // record.
            const uint64_t off = Le64(d + pos - 20 + 8);
            // Subtracting instead of adding 56 to off avoids wrap-around with huge offsets. 56
            // bytes is the fixed part of the zip64 end record, so the reads at 32 and 40 stay
            // inside the archive.
            if (off <= uint64_t(n) && uint64_t(n) - off >= 56) {
                const char* z = d + off;
                if (z[0] == 'P' && z[1] == 'K' && z[2] == 6 && z[3] == 6) {
                    const uint64_t entries64 = Le64(z + 32);
                    const uint64_t cdSize64 = Le64(z + 40);
                    // Compared as unsigned: a 64-bit count with its top bit set would turn
                    // negative as int64_t and slip under the limit.
                    if (entries64 > uint64_t(TmmZipLimits::MaxEntryCount())
                        || cdSize64 > uint64_t(TmmZipLimits::MaxCentralDirSize()))
                        tooMany();
                }
            }
        }
    }
}

// Fills FEntries and FIndex from what libzip reports. Entry i here is libzip's entry i, which the
// reading methods rely on when they open entries by index.
void TmmZipReader::ReadDirectory()
{
    const zip_int64_t n = zip_get_num_entries(FZip, 0);
    if (n < 0 || n > TmmZipLimits::MaxEntryCount())
        Fail(QStringLiteral("the archive declares %1 entries; a map file has at most %2")
                 .arg(n)
                 .arg(TmmZipLimits::MaxEntryCount()),
            ZIP_ER_INCONS);
    FEntries.resize(size_t(n));
    FIndex.reserve(qsizetype(n));
    int64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(FZip, zip_uint64_t(i), 0, &st) != 0)
            Fail(zip_get_error(FZip));
        TEntry& e = FEntries[size_t(i)];
        e.Name = MmNormalizeEntryName(QString::fromUtf8(st.name ? st.name : ""));
        // Values that libzip does not mark as valid get a neutral default. The method becomes -1,
        // which CanInflateHere rejects, so such an entry is read through libzip.
        e.Size = (st.valid & ZIP_STAT_SIZE) ? int64_t(st.size) : 0;
        e.CompSize = (st.valid & ZIP_STAT_COMP_SIZE) ? int64_t(st.comp_size) : 0;
        e.Crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.Method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
        e.Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        // Fail would throw the general error, so its three fields are set by hand and the limit
        // error, which names the entry and its size, is thrown instead.
        if (const QString breach = LimitBreach(e, total); !breach.isEmpty()) {
            FLastZipMessage = breach;
            FErrorCode = ZIP_ER_INCONS;
            FSysCode = 0;
            throw EmmZipLimitError(breach, e.Name, e.Size);
        }
        IndexName(i);
    }
    // Must come last: it compares the raw headers with the values just stored in FEntries.
    LocateData();
}

// Returns the reason for refusal, or an empty string. aTotal carries the sum from entry to entry,
// so call it once per entry, starting from 0, and stop at the first breach. With entries of 1 GiB
// each, the fourth brings the sum to exactly 4 GiB and passes; the fifth is refused.
QString TmmZipReader::LimitBreach(const TEntry& aEntry, int64_t& aTotal) const
{
    // A declared size too large for int64_t arrives here as a negative number.
    if (aEntry.Size < 0 || aEntry.Size > TmmZipLimits::MaxEntrySize)
        return QStringLiteral("the entry \"%1\" declares %2 bytes; one part of a map holds at most 1 GiB")
            .arg(aEntry.Name)
            .arg(aEntry.Size);
    if (aEntry.CompSize < 0 || aEntry.CompSize > FBytes.size())
        return QStringLiteral("the entry \"%1\" declares more stored bytes than the whole archive has")
            .arg(aEntry.Name);
    aTotal += aEntry.Size;
    return aTotal > TmmZipLimits::MaxTotalSize
        ? QStringLiteral("the entries declare more than 4 GiB together (from the entry \"%1\" on)")
              .arg(aEntry.Name)
        : QString();
}

// FEntries must already hold the entry. Names are compared after normalising, so "a\b" and "a/b"
// count as duplicates. FDuplicateName keeps the first repeated name found.
void TmmZipReader::IndexName(int64_t aIndex)
{
    const QString& name = FEntries[size_t(aIndex)].Name;
    if (FIndex.contains(name)) {
        if (!FHasDuplicates)
            FDuplicateName = name;
        FHasDuplicates = true; // the name keeps its first entry
    } else
        FIndex.insert(name, aIndex);
}

// Reads the directory of an archive that is exactly what a plain writer makes
// (the map files this program writes): one end record at the very end and no
// comment, a zip64 end record only where the counts need one, contiguous
// central records with ASCII names and no extra fields, no encryption or data
// descriptors, stored or deflated entries whose local headers agree with
// their central records. False for anything else, which is then read through
// libzip as before; an archive read here is one libzip reads the same way, so
// only the work differs: no libzip set-up per entry and every entry read in
// place.
bool TmmZipReader::ReadOwnDirectory()
{
    const char* d = FBytes.constData();
    const int64_t n = FBytes.size();
    if (n < 22)
        return false;
    const char* eocd = d + n - 22;
    // Both disk numbers must be 0, the count for this disk must equal the total, and the comment
    // length must be 0, since the record was assumed to lie exactly 22 bytes before the end.
    if (std::memcmp(eocd, "PK\x05\x06", 4) != 0 || Le16(eocd + 4) != 0 || Le16(eocd + 6) != 0
        || Le16(eocd + 8) != Le16(eocd + 10) || Le16(eocd + 20) != 0)
        return false;
    uint64_t count = Le16(eocd + 10);
    uint64_t cdSize = Le32(eocd + 12);
    uint64_t cdOffset = Le32(eocd + 16);
    int64_t cdLimit = n - 22; // where the central directory must end
    const bool hasLocator = n >= 42 && std::memcmp(d + n - 42, "PK\x06\x07", 4) == 0;
    // A field filled with ones says that the real value is in the zip64 record. A locator without
    // such a field is accepted too, if the record it points at agrees.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu || hasLocator) {
        if (!hasLocator || n < 42 + 56)
            return false;
        const char* loc = d + n - 42;
        // The 56-byte zip64 record must directly precede the 20-byte locator and the 22-byte end
        // record. In an archive of 1000 bytes the locator is at 958 and the record must be at 902.
        const uint64_t z = Le64(loc + 8);
        if (Le32(loc + 4) != 0 || Le32(loc + 16) != 1 || z != uint64_t(n - 42 - 56))
            return false;
        const char* r = d + z;
        // The record's size field leaves out its own first 12 bytes, so 44 stands for a record of
        // 56 bytes without extensions.
        if (std::memcmp(r, "PK\x06\x06", 4) != 0 || Le64(r + 4) != 44 || Le32(r + 16) != 0
            || Le32(r + 20) != 0 || Le64(r + 24) != Le64(r + 32))
            return false;
        const uint64_t count64 = Le64(r + 32);
        const uint64_t cdSize64 = Le64(r + 40);
        const uint64_t cdOffset64 = Le64(r + 48);
        // Each field of the short record that is not filled with ones must repeat the 64-bit
        // value; otherwise two readers could see different directories.
        if ((count != 0xFFFF && count != count64) || (cdSize != 0xFFFFFFFFu && cdSize != cdSize64)
            || (cdOffset != 0xFFFFFFFFu && cdOffset != cdOffset64))
            return false;
        count = count64;
        cdSize = cdSize64;
        cdOffset = cdOffset64;
        cdLimit = int64_t(z);
    }
    // The offset is tested before the subtraction, which therefore cannot wrap. The directory must
    // end exactly at cdLimit, with no gap, and the count is limited before the vectors below are
    // sized by it.
    if (count > uint64_t(TmmZipLimits::MaxEntryCount()) || cdOffset > uint64_t(cdLimit)
        || cdSize != uint64_t(cdLimit) - cdOffset)
        return false;

    // The central records, one after the other.
    std::vector<TEntry> entries(static_cast<size_t>(count));
    std::vector<uint64_t> records(static_cast<size_t>(count));
    uint64_t p = cdOffset;
    int64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // p never passes cdLimit, because each record was checked to fit before p moved on; the
        // subtraction cannot wrap.
        if (uint64_t(cdLimit) - p < 46)
            return false;
        const char* c = d + p;
        const uint16_t nameLen = Le16(c + 28);
        // Only flag bit 11 (UTF-8 names) may be set; encryption, data descriptors and other flags
        // lead to the libzip route. Extra field, comment and disk number must all be 0.
        if (std::memcmp(c, "PK\x01\x02", 4) != 0 || (Le16(c + 8) & ~0x0800) != 0 || Le16(c + 30) != 0
            || Le16(c + 32) != 0 || Le16(c + 34) != 0 || nameLen == 0 || uint64_t(cdLimit) - p - 46 < nameLen)
            return false;
        const uint16_t method = Le16(c + 10);
        const uint32_t compSize = Le32(c + 20);
        const uint32_t size = Le32(c + 24);
        // A field filled with ones would refer to a zip64 extra field, and records with extra
        // fields are not accepted here.
        if ((method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE) || compSize == 0xFFFFFFFFu
            || size == 0xFFFFFFFFu || Le32(c + 42) == 0xFFFFFFFFu)
            return false;
        const char* name = c + 46;
        // Printable ASCII reads the same in Latin-1, UTF-8 and the old DOS code page, so the name
        // does not depend on the encoding flag. Bytes of 0x80 and up fail one of the two tests
        // whether char is signed or not.
        for (uint16_t k = 0; k < nameLen; ++k)
            if (name[k] < 0x20 || name[k] > 0x7E)
                return false;
        TEntry& e = entries[i];
        e.Name = QString::fromLatin1(name, nameLen);
        e.Name.replace(u'\\', u'/');
        e.Size = size;
        e.CompSize = compSize;
        e.Crc = Le32(c + 16);
        e.Method = method;
        // No error is raised here: the archive goes on to ReadDirectory, which makes the same
        // check and reports the breach.
        if (!LimitBreach(e, total).isEmpty())
            return false;
        records[i] = p;
        p += 46 + nameLen;
    }
    // Bytes left over after the last counted record mean that count and directory size disagree.
    if (p != uint64_t(cdLimit))
        return false;

    // Each local header, wherever it lies, on several threads: it must repeat
    // its central record and its data must end before the central directory.
    std::atomic<bool> sound { true };
    constexpr int64_t Step = 4096;
    // Rounds up, so the last batch may be short: 5000 entries make 2 batches, the second covering
    // 4096 to 4999. No entries make no batch.
    const int64_t steps = (int64_t(entries.size()) + Step - 1) / Step;
    MmParallelFor(steps, [&](int64_t aStep) {
        const size_t to = std::min(entries.size(), size_t((aStep + 1) * Step));
        // The flag also lets the other threads stop early once one header is found wrong, since
        // the whole result is then dropped.
        for (size_t i = size_t(aStep * Step); i < to && sound.load(std::memory_order_relaxed); ++i) {
            const char* c = d + records[i];
            const uint64_t local = Le32(c + 42);
            const uint16_t nameLen = Le16(c + 28);
            const char* h = d + local;
            // The two bounds tests stand first so that none of the 30 header bytes is read unless
            // the header fits in front of the central directory.
            if (local > cdOffset || cdOffset - local < 30 || std::memcmp(h, "PK\x03\x04", 4) != 0
                || Le16(h + 6) != Le16(c + 8) || Le16(h + 8) != Le16(c + 10) || Le32(h + 14) != Le32(c + 16)
                || Le32(h + 18) != Le32(c + 20) || Le32(h + 22) != Le32(c + 24) || Le16(h + 26) != nameLen) {
                sound = false;
                return;
            }
            // The local header has its own extra field length, which must be counted. An extra
            // field is tolerated here, although none is accepted in the central record.
            const uint64_t data = local + 30 + nameLen + Le16(h + 28);
            if (data > cdOffset || cdOffset - data < uint64_t(entries[i].CompSize)
                || std::memcmp(h + 30, c + 46, nameLen) != 0) {
                sound = false;
                return;
            }
            // Each thread writes only to entries of its own batch, so no lock is needed.
            entries[i].DataOffset = int64_t(data);
        }
    });
    if (!sound)
        return false;
    // Members are changed only after all checks have passed; each false return above leaves them
    // untouched for the libzip route.
    FEntries = std::move(entries);
    FIndex.reserve(qsizetype(FEntries.size()));
    for (int64_t i = 0; i < Count(); ++i)
        IndexName(i);
    return true;
}

// Opens libzip on first need for archives whose directory was read by ReadOwnDirectory. For the
// others FZip is already set and nothing happens.
void TmmZipReader::EnsureLibzip()
{
    // libzip numbers the entries in directory order, as the entries read here are.
    if (!FZip)
        OpenLibzip();
}

// Finds where the stored bytes of each entry begin by reading the central and
// local headers here, so that many entries can be read on several threads
// without libzip's set-up per entry. An entry gets an offset only when its
// central record agrees with libzip's (raw name, method, sizes, CRC, not
// encrypted, no zip64 field) and its local header is intact with the bytes it
// announces inside the archive; every other entry is read through libzip, so
// that its failure is reported as before.
void TmmZipReader::LocateData()
{
    const char* d = FBytes.constData();
    const int64_t n = FBytes.size();
    int64_t end = -1; // the end record nearest the end of the archive
    for (int64_t pos = n - 22; pos >= std::max<int64_t>(0, n - 22 - 65535); --pos)
        if (d[pos] == 'P' && d[pos + 1] == 'K' && d[pos + 2] == 5 && d[pos + 3] == 6) {
            end = pos;
            break;
        }
    // Giving up, here or below, is no error: entries without an offset are fetched through libzip
    // instead.
    if (end < 0)
        return;
    uint64_t count = Le16(d + end + 10);
    uint64_t cdSize = Le32(d + end + 12);
    uint64_t cdOffset = Le32(d + end + 16);
    if (end >= 20 && d[end - 20] == 'P' && d[end - 19] == 'K' && d[end - 18] == 6 && d[end - 17] == 7) {
        const uint64_t z = Le64(d + end - 20 + 8);
        if (z > uint64_t(n) || uint64_t(n) - z < 56)
            return;
        const char* r = d + z;
        if (r[0] != 'P' || r[1] != 'K' || r[2] != 6 || r[3] != 6)
            return;
        count = Le64(r + 32);
        cdSize = Le64(r + 40);
        cdOffset = Le64(r + 48);
    }
    // Record i is matched with libzip's entry i, which makes sense only if both see the same
    // number of entries. The last two tests keep the directory inside the archive without an
    // addition that could wrap.
    if (count != uint64_t(Count()) || cdOffset > uint64_t(n) || cdSize > uint64_t(n) - cdOffset)
        return;
    // The central records in order (one pass through the directory); then
    // each entry's checks and its local header, which lie all over the archive,
    // on several threads.
    const uint64_t cdEnd = cdOffset + cdSize;
    std::vector<uint64_t> records(static_cast<size_t>(Count()));
    std::vector<const char*> names(static_cast<size_t>(Count()));
    uint64_t p = cdOffset;
    for (int64_t i = 0; i < Count(); ++i) {
        if (cdEnd - p < 46)
            return;
        const char* c = d + p;
        if (c[0] != 'P' || c[1] != 'K' || c[2] != 1 || c[3] != 2)
            return;
        // The three variable parts are name, extra field and comment. The next record's place is
        // known only from this length, so this pass cannot be split among threads.
        const uint64_t recordSize = 46ULL + Le16(c + 28) + Le16(c + 30) + Le16(c + 32);
        if (cdEnd - p < recordSize)
            return;
        records[size_t(i)] = p;
        // Fetched here, on one thread, because a libzip archive must not be used by several
        // threads at once. The raw form gives the bytes as stored, ready to compare with the
        // record.
        names[size_t(i)] = zip_get_name(FZip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        p += recordSize;
    }
    constexpr int64_t Step = 4096;
    MmParallelFor((Count() + Step - 1) / Step, [&](int64_t aStep) {
        const int64_t to = std::min(Count(), (aStep + 1) * Step);
        for (int64_t i = aStep * Step; i < to; ++i) {
            const char* c = d + records[size_t(i)];
            const uint16_t flags = Le16(c + 8);
            const uint16_t method = Le16(c + 10);
            const uint32_t crc = Le32(c + 16);
            const uint32_t compSize = Le32(c + 20);
            const uint32_t size = Le32(c + 24);
            const uint16_t nameLen = Le16(c + 28);
            const uint32_t local = Le32(c + 42);
            TEntry& e = FEntries[size_t(i)];
            // A method of -1, meaning unknown to libzip, never equals the 16-bit value, so such an
            // entry gets no offset.
            if ((flags & 1) || e.Encrypted || compSize == 0xFFFFFFFFu || size == 0xFFFFFFFFu
                || local == 0xFFFFFFFFu || method != e.Method || crc != e.Crc
                || int64_t(compSize) != e.CompSize || int64_t(size) != e.Size)
                continue;
            const char* name = names[size_t(i)];
            // The length comparison also rejects a name with a zero byte inside, where strlen
            // stops early.
            if (!name || std::strlen(name) != nameLen || std::memcmp(name, c + 46, nameLen) != 0)
                continue;
            if (local > uint64_t(n) || uint64_t(n) - local < 30)
                continue;
            const char* h = d + local;
            if (h[0] != 'P' || h[1] != 'K' || h[2] != 3 || h[3] != 4)
                continue;
            // Name and extra field lengths are taken from the local header, since the local extra
            // field often differs in length from the central one.
            const uint64_t data = uint64_t(local) + 30 + Le16(h + 26) + Le16(h + 28);
            if (data > uint64_t(n) || uint64_t(n) - data < compSize)
                continue;
            e.DataOffset = int64_t(data);
        }
    });
}

// May be called before or after opening: the password is kept for OpenLibzip and given at once to
// a handle that exists. An empty one removes the default password. Nothing is verified here; a
// wrong password shows up only when an entry is read.
void TmmZipReader::SetPassword(const QByteArray& aPassword)
{
    FPassword = aPassword;
    if (FZip)
        zip_set_default_password(FZip, FPassword.isEmpty() ? nullptr : FPassword.constData());
}

bool TmmZipReader::HasEncryptedEntries() const
{
    for (const TEntry& e : FEntries)
        if (e.Encrypted)
            return true;
    return false;
}

// Gives -1 for an unknown name; for a duplicated name, the index of its first entry.
int64_t TmmZipReader::IndexOf(QStringView aName) const
{
    return FIndex.value(MmNormalizeEntryName(aName), -1);
}

// Looks the string up directly when it has no backslash, which saves the copy that normalising
// makes.
int64_t TmmZipReader::IndexOf(const QString& aName) const
{
    return aName.contains(u'\\') ? FIndex.value(MmNormalizeEntryName(aName), -1) : FIndex.value(aName, -1);
}

// Index of the first entry whose name is not a plain relative path, or -1 when there is none.
// "/a", "C:a", "a/../b" and "a//b" are reported, "a/b" and "a/" are not. Backslashes need no test,
// as the names were normalised on opening.
int64_t TmmZipReader::FirstUnsafeEntry() const
{
    for (int64_t k = 0; k < Count(); ++k) {
        const QString& n = FEntries[size_t(k)].Name;
        if (n.isEmpty() || n.startsWith(u'/') || n.contains(u':'))
            return k;
        for (QChar c : n)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return k;
        // "a/" splits into "a" and an empty last piece, which is allowed; "a//b" has its empty
        // piece in the middle.
        const QList<QStringView> parts = QStringView(n).split(u'/');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QStringView p = parts[i];
            if (p == u"." || p == u"..")
                return k;
            // Only a folder entry ends with the separator.
            if (p.isEmpty() && i != parts.size() - 1)
                return k;
        }
    }
    return -1;
}

// Tells only whether the method can be handled without libzip. Whether the stored bytes can be
// used in place is a separate question, answered by DataOffset.
bool TmmZipReader::CanInflateHere(const TEntry& aEntry) const
{
    return !aEntry.Encrypted && (aEntry.Method == ZIP_CM_STORE || aEntry.Method == ZIP_CM_DEFLATE);
}

// Turns a bare reason into a message naming the entry, such as: CRC error in the entry "x". aIndex
// must be valid, and the call does not return.
void TmmZipReader::FailEntry(int64_t aIndex, const QString& aWhy)
{
    FLastFailedEntry = aIndex;
    Fail(QStringLiteral("%1 in the entry \"%2\"").arg(aWhy, FEntries[size_t(aIndex)].Name), ZIP_ER_INCONS);
}

// Fetches the stored bytes, still compressed, for entries without a known offset. With
// ZIP_FL_COMPRESSED libzip does not verify the content, so the caller must pass the result through
// Unpack.
QByteArray TmmZipReader::ReadRaw(int64_t aIndex)
{
    FLastFailedEntry = aIndex;
    EnsureLibzip();
    const TEntry& e = FEntries[size_t(aIndex)];
    zip_file_t* f = zip_fopen_index(FZip, zip_uint64_t(aIndex), ZIP_FL_COMPRESSED);
    if (!f)
        Fail(zip_get_error(FZip));
    QByteArray raw;
    raw.resize(qsizetype(e.CompSize));
    const zip_int64_t got = e.CompSize > 0 ? zip_fread(f, raw.data(), zip_uint64_t(e.CompSize)) : 0;
    if (got != e.CompSize) {
        // The error belongs to the file handle and is gone after zip_fclose, so its code is copied
        // first. If libzip names no error, the data was simply too short.
        zip_error_t* fe = zip_file_get_error(f);
        const int code = zip_error_code_zip(fe);
        zip_fclose(f);
        if (code != ZIP_ER_OK)
            Fail(ZipErrorText(code, 0), code);
        FailEntry(aIndex, QStringLiteral("Premature end of file"));
    }
    zip_fclose(f);
    return raw;
}

// Lets libzip do the decrypting, decompressing and CRC check, for entries CanInflateHere turns
// down. It works on the shared handle and is called only outside the parallel loops.
QByteArray TmmZipReader::ReadThroughLibzip(int64_t aIndex)
{
    FLastFailedEntry = aIndex;
    EnsureLibzip();
    const TEntry& e = FEntries[size_t(aIndex)];
    zip_file_t* f = zip_fopen_index(FZip, zip_uint64_t(aIndex), 0);
    if (!f)
        Fail(zip_get_error(FZip));
    // Closes the entry when one of the failures below throws.
    struct TCloser {
        zip_file_t* F;
        ~TCloser()
        {
            if (F)
                zip_fclose(F);
        }
    } closer { f };
    QByteArray data;
    data.resize(qsizetype(e.Size));
    int64_t done = 0;
    const auto failFile = [&] {
        zip_error_t* fe = zip_file_get_error(f);
        const int code = zip_error_code_zip(fe);
        const int sys = zip_error_code_system(fe);
        Fail(ZipErrorText(code, sys), code, sys);
    };
    // zip_fread may return fewer bytes than asked for. Getting 0 before the declared size is
    // reached means the entry is shorter than its header says.
    while (done < e.Size) {
        const zip_int64_t n = zip_fread(f, data.data() + done, zip_uint64_t(e.Size - done));
        if (n < 0)
            failFile();
        if (n == 0)
            FailEntry(aIndex, QStringLiteral("Premature end of file"));
        done += n;
    }
    // Reading on to the end makes libzip check the CRC; nothing may follow.
    char extra = 0;
    const zip_int64_t more = zip_fread(f, &extra, 1);
    if (more < 0)
        failFile();
    if (more > 0)
        FailEntry(aIndex, QStringLiteral("Zip archive inconsistent"));
    // The guard is disarmed first, so the entry is not closed twice; closing by hand makes the
    // result of zip_fclose available.
    closer.F = nullptr;
    if (zip_fclose(f) != 0)
        FailEntry(aIndex, QStringLiteral("CRC error"));
    return data;
}

// The entry's bytes from its stored bytes [aRaw, aRaw + aRawSize): a copy when
// stored, else inflated. Raises Exception when they differ from the declared
// size or CRC or cannot be inflated.
QByteArray TmmZipReader::Unpack(const TEntry& aEntry, const char* aRaw, int64_t aRawSize)
{
    // The declared size and CRC go along, so that inflated data is held to the same checks as
    // stored data below.
    if (aEntry.Method != ZIP_CM_STORE)
        return MmInflate(aRaw, aRawSize, aEntry.Size, aEntry.Crc);
    if (aRawSize != aEntry.Size)
        throw Exception(QStringLiteral("Zip archive inconsistent"));
    if (MmCrc32(aRaw, aRawSize) != aEntry.Crc)
        throw Exception(QStringLiteral("CRC error"));
    // A real copy, so the result stays valid after the archive is closed.
    return QByteArray(aRaw, qsizetype(aRawSize));
}

// Returns the verified content of one entry or raises EmmZipError. It takes one of three routes:
// through libzip, in place from FBytes, or from the bytes ReadRaw fetched.
QByteArray TmmZipReader::Extract(int64_t aIndex)
{
    if (!FOpen || aIndex < 0 || aIndex >= Count())
        Fail(ZipErrorText(ZIP_ER_INVAL, 0), ZIP_ER_INVAL);
    const TEntry& e = FEntries[size_t(aIndex)];
    if (!CanInflateHere(e)) {
        QByteArray data = ReadThroughLibzip(aIndex);
        // Marked only after the read succeeded, so a failed entry is still tested by CheckUnread.
        FRead[size_t(aIndex)] = 1;
        return data;
    }
    FLastFailedEntry = aIndex;
    // fromRawData only wraps the bytes inside FBytes without copying them. That is enough, as
    // Unpack returns data of its own.
    const QByteArray raw = e.DataOffset >= 0
        ? QByteArray::fromRawData(FBytes.constData() + e.DataOffset, qsizetype(e.CompSize))
        : ReadRaw(aIndex);
    try {
        QByteArray data = Unpack(e, raw.constData(), raw.size());
        FRead[size_t(aIndex)] = 1;
        return data;
    } catch (const EmmZipError&) {
        // This error already carries its codes, while the plain Exception from Unpack lacks entry
        // name and code; FailEntry adds both and throws, so no return is needed.
        throw;
    } catch (const Exception& x) {
        FailEntry(aIndex, x.Message());
    }
}

// Result k belongs to aIndexes[k]. First, on the calling thread, whatever needs libzip is read;
// then the rest is unpacked in parallel; last, the failures are handled in request order. aThen
// runs on worker threads for the parallel entries, so it must cope with simultaneous calls.
QList<QByteArray> TmmZipReader::ExtractMany(
    const QList<int64_t>& aIndexes, std::vector<char>* aFailed, const TThen& aThen)
{
    // Sized in advance, so that each thread can fill its own element without the list growing.
    QList<QByteArray> out(aIndexes.size());
    if (aFailed)
        aFailed->assign(size_t(aIndexes.size()), 0);
    // A failure of entry k: raised, or with aFailed noted and the entry left empty.
    const auto failed = [&](qsizetype k, const auto& aRead) {
        if (!aFailed) {
            aRead();
            return;
        }
        try {
            aRead();
        } catch (const EmmZipError&) {
            (*aFailed)[size_t(k)] = 1;
            out[k] = QByteArray();
        }
    };
    std::vector<qsizetype> here; // positions in aIndexes decompressed in parallel
    for (qsizetype k = 0; k < aIndexes.size(); ++k) {
        const int64_t i = aIndexes[k];
        // Stands outside the failed() wrapper: a bad index is raised even when the caller passed
        // aFailed.
        if (!FOpen || i < 0 || i >= Count())
            Fail(ZipErrorText(ZIP_ER_INVAL, 0), ZIP_ER_INVAL);
        const TEntry& e = FEntries[size_t(i)];
        if (CanInflateHere(e)) {
            if (e.DataOffset < 0) { // else read in place below
                // out[k] holds the stored bytes for now; the parallel step replaces them with the
                // unpacked content.
                failed(k, [&] { out[k] = ReadRaw(i); });
                if (aFailed && (*aFailed)[size_t(k)])
                    continue;
            }
            FLastFailedEntry = i;
            here.push_back(k);
        } else {
            failed(k, [&] {
                out[k] = ReadThroughLibzip(i);
                FRead[size_t(i)] = 1;
                if (aThen)
                    aThen(k, out[k]);
            });
        }
    }
    // One slot per queued entry. Workers note the message here instead of letting the exception
    // out of the parallel loop.
    std::vector<QString> errors(here.size());
    MmParallelFor(int64_t(here.size()), [&](int64_t j) {
        const qsizetype k = here[size_t(j)];
        const TEntry& e = FEntries[size_t(aIndexes[k])];
        const bool inPlace = e.DataOffset >= 0;
        const char* raw = inPlace ? FBytes.constData() + e.DataOffset : out[k].constData();
        const int64_t rawSize = inPlace ? e.CompSize : out[k].size();
        try {
            // raw may point into out[k] itself; that works because Unpack has finished its new
            // array before the assignment releases the old bytes.
            out[k] = Unpack(e, raw, rawSize);
            FRead[size_t(aIndexes[k])] = 1;
            if (aThen)
                aThen(k, out[k]);
        } catch (const Exception& x) {
            errors[size_t(j)] = x.Message();
            out[k] = QByteArray();
        }
    });
    // Going through the slots in order makes the raised error that of the first failing entry in
    // the request, whichever thread finished first.
    for (size_t j = 0; j < here.size(); ++j)
        if (!errors[j].isEmpty())
            failed(here[j], [&] { FailEntry(aIndexes[here[j]], errors[j]); });
    return out;
}

void TmmZipReader::CheckAll() { CheckEntries(false); }

void TmmZipReader::CheckUnread() { CheckEntries(true); }

// Hands out the stored bytes without copying; aData points into FBytes and is valid only while
// this archive stays open. Size and CRC are not checked and the entry is not marked as read, so
// CheckUnread still covers it. On false the output arguments are unchanged.
bool TmmZipReader::ReadStored(int64_t aIndex, const char*& aData, int64_t& aLength, int& aMethod) const
{
    if (!FOpen || aIndex < 0 || aIndex >= Count())
        return false;
    const TEntry& e = FEntries[size_t(aIndex)];
    if (!CanInflateHere(e) || e.DataOffset < 0)
        return false;
    aData = FBytes.constData() + e.DataOffset;
    aLength = e.CompSize;
    aMethod = e.Method;
    return true;
}

// Entries with a known offset are collected and tested in parallel; the others go through Extract
// at once, so a failure among those is raised before the parallel part starts. Directories are
// skipped.
void TmmZipReader::CheckEntries(bool aUnreadOnly)
{
    std::vector<int64_t> here;
    for (int64_t i = 0; i < Count(); ++i) {
        const TEntry& e = FEntries[size_t(i)];
        if (IsDirectory(i) || (aUnreadOnly && FRead[size_t(i)]))
            continue;
        if (CanInflateHere(e) && e.DataOffset >= 0)
            here.push_back(i);
        else
            Extract(i);
    }
    std::vector<QString> errors(here.size());
    MmParallelFor(int64_t(here.size()), [&](int64_t j) {
        const TEntry& e = FEntries[size_t(here[size_t(j)])];
        const char* raw = FBytes.constData() + e.DataOffset;
        try {
            // Makes the same checks as Unpack but keeps no content, since only the verdict matters
            // here.
            if (e.Method != ZIP_CM_STORE)
                MmCheckInflate(raw, e.CompSize, e.Size, e.Crc);
            else if (e.CompSize != e.Size)
                throw Exception(QStringLiteral("Zip archive inconsistent"));
            else if (MmCrc32(raw, e.CompSize) != e.Crc)
                throw Exception(QStringLiteral("CRC error"));
        } catch (const Exception& x) {
            errors[size_t(j)] = x.Message();
        }
    });
    // Raises the failure with the lowest entry index, whatever order the threads finished in.
    for (size_t j = 0; j < here.size(); ++j)
        if (!errors[j].isEmpty())
            FailEntry(here[j], errors[j]);
}

// Answers with a bool instead of raising and stops at the first bad entry; message, codes and
// failed entry remain stored in the object. Entries are extracted one by one and their content
// dropped at once.
bool TmmZipReader::TestAll()
{
    for (int64_t i = 0; i < Count(); ++i) {
        if (IsDirectory(i))
            continue;
        try {
            Extract(i);
        } catch (const EmmZipError&) {
            return false;
        }
    }
    return true;
}
