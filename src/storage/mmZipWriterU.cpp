// Writing side of the archive layer (see mmZipArchiveU.h).

#include "storage/mmZipArchiveU.h"

#include "storage/mmParallelU.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>
#include <zip.h>

namespace {

// The archive file as libzip sees it while writing: a buffered, seekable sink
// over one file descriptor. libzip writes each entry's local header, the data,
// then seeks back to complete the header; the buffer keeps those rewrites in
// memory. Commit flushes, syncs the file to disk and closes it; anything else
// removes the file.
class TFileSink {
public:
    // aSyncLater, when given, receives the flush to disk (and the close) run
    // on a thread of its own: its result is 0 or the errno of the failure.
    TFileSink(int aFd, QByteArray aPath, std::future<int>* aSyncLater = nullptr)
        : FFd(aFd)
        , FPath(std::move(aPath))
        , FSyncLater(aSyncLater)
    {
        // Paired with the zip_error_fini in the destructor. Handle records each failure in FError,
        // and libzip or WriteHere reads it from there.
        zip_error_init(&FError);
        // Not cleared: only what was written into it is ever read.
        FBuf = std::make_unique_for_overwrite<char[]>(BufSize);
    }
    ~TFileSink()
    {
        // FFd is still open here only when no commit or rollback got as far as closing it or
        // handing it over, for example when packing threw before the first write.
        if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
        // FCommitted is the one thing that keeps the file. Every early exit, exceptions included,
        // therefore leaves no half-written archive under the target name.
        if (!FCommitted)
            ::unlink(FPath.constData());
        zip_error_fini(&FError);
    }
    // A copy would close the same descriptor twice and remove the file under the other object.
    TFileSink(const TFileSink&) = delete;
    TFileSink& operator=(const TFileSink&) = delete;

    bool Committed() const { return FCommitted; }
    zip_error_t* Error() { return &FError; }

    // libzip takes a plain function and a user pointer, so the object travels in aUser. WriteHere
    // and the empty-archive branch send the same commands by hand, which keeps buffering, commit
    // and clean-up in one place for all three ways of writing.
    static zip_int64_t Callback(void* aUser, void* aData, zip_uint64_t aLen, zip_source_cmd_t aCmd)
    {
        return static_cast<TFileSink*>(aUser)->Handle(aData, aLen, aCmd);
    }

private:
    zip_int64_t Handle(void* aData, zip_uint64_t aLen, zip_source_cmd_t aCmd)
    {
        switch (aCmd) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        // Reading, seeking and telling on the read side, together with a size of 0 from STAT,
        // present an empty file. Existing content is not looked at.
        case ZIP_SOURCE_READ:
            return 0; // the archive starts empty
        case ZIP_SOURCE_SEEK:
            return 0;
        case ZIP_SOURCE_TELL:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, aData, aLen, &FError);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = 0;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        // libzip asks for this after a command returned -1, so each failing case has to fill
        // FError before it returns.
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, aData, aLen);
        // Forgets buffered bytes and positions, so one sink can start an archive from offset 0. It
        // must come before the first write.
        case ZIP_SOURCE_BEGIN_WRITE:
            FPos = FEnd = FBufStart = FBufLen = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            return Write(static_cast<const char*>(aData), int64_t(aLen)) ? zip_int64_t(aLen) : -1;
        // Only FPos moves; nothing is flushed here. Write decides later whether the new position
        // still falls inside the buffer. FEnd serves offsets counted from the end of the file.
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t off = zip_source_seek_compute_offset(
                zip_uint64_t(FPos), zip_uint64_t(FEnd), aData, aLen, &FError);
            if (off < 0)
                return -1;
            FPos = off;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return FPos;
        case ZIP_SOURCE_COMMIT_WRITE:
            // The buffer may hold the tail of the archive, so it has to reach the file before the
            // sync.
            if (!Flush())
                return -1;
            // Deferred mode: success here means the bytes were handed to the system, not that they
            // are on disk. The thread owns the descriptor from now on, and FFd becomes -1 so that
            // the destructor leaves it alone. The outcome has to be collected through WaitSynced.
            if (FSyncLater) {
                *FSyncLater = std::async(std::launch::async, [fd = std::exchange(FFd, -1)] {
                    // errno belongs to each thread, so its value is taken here and travels back as
                    // the result. The first failure wins: a close error counts only when the sync
                    // succeeded.
                    int e = ::fsync(fd) != 0 ? errno : 0;
                    if (::close(fd) != 0 && e == 0)
                        e = errno;
                    return e;
                });
                FCommitted = true;
                return 0;
            }
            // Closing alone does not force data to disk, so the sync comes first and its failure
            // still stops the commit.
            if (::fsync(FFd) != 0) {
                zip_error_set(&FError, ZIP_ER_WRITE, errno);
                return -1;
            }
            if (::close(FFd) != 0) {
                // The descriptor is given up even though close reported an error. Closing it again
                // could hit an unrelated file that has meanwhile received the same number.
                FFd = -1;
                zip_error_set(&FError, ZIP_ER_CLOSE, errno);
                return -1;
            }
            FFd = -1;
            FCommitted = true;
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            // Closes and removes at once. FCommitted stays false, so the destructor tries the
            // removal again, which does nothing if the name is gone.
            if (FFd >= 0) {
                ::close(FFd);
                FFd = -1;
            }
            ::unlink(FPath.constData());
            return 0;
        default:
            zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    bool Write(const char* aData, int64_t aLen)
    {
        // Copies the data into the buffer piece by piece, flushing when the position leaves the
        // buffered range or the buffer is full. A rewrite inside the range only overwrites memory.
        // With 100 bytes buffered from offset 0, a seek to 14 and a write of 12 bytes changes
        // bytes 14 to 25, and FBufLen stays 100.
        const int64_t cap = BufSize;
        while (aLen > 0) {
            // An empty buffer has no range to respect and can be placed at the current position
            // without a flush.
            if (FBufLen == 0)
                FBufStart = FPos;
            // The position just past the last buffered byte is still accepted, because writing
            // there extends the range without a gap. Anything further would leave unwritten bytes
            // in the middle of the buffer.
            if (FPos < FBufStart || FPos > FBufStart + FBufLen) {
                if (!Flush())
                    return false;
                FBufStart = FPos;
            }
            const int64_t off = FPos - FBufStart;
            const int64_t room = cap - off;
            // Reached when the buffer is full and FPos stands at its end: off is 4194304, room is
            // 0. After the flush the buffer is empty, and the next round starts it again at FPos.
            if (room <= 0) {
                if (!Flush())
                    return false;
                continue;
            }
            const int64_t n = std::min(aLen, room);
            std::memcpy(FBuf.get() + off, aData, size_t(n));
            // The maximum matters for rewrites: going back to fill in a header must not shorten
            // the range and drop the data behind it.
            FBufLen = std::max(FBufLen, off + n);
            FPos += n;
            FEnd = std::max(FEnd, FPos);
            aData += n;
            aLen -= n;
        }
        return true;
    }

    bool Flush()
    {
        // pwrite may take fewer bytes than asked, so the loop goes on from what was done. It
        // writes at an explicit offset, which makes the descriptor's own file position irrelevant.
        int64_t done = 0;
        while (done < FBufLen) {
            const ssize_t n
                = ::pwrite(FFd, FBuf.get() + done, size_t(FBufLen - done), off_t(FBufStart + done));
            if (n < 0) {
                // A signal interrupted the call before anything was written; the same piece is
                // tried again.
                if (errno == EINTR)
                    continue;
                zip_error_set(&FError, ZIP_ER_WRITE, errno);
                return false;
            }
            done += n;
        }
        // Reset only after everything was written. On failure the buffer keeps its range and the
        // error goes up to the caller.
        FBufLen = 0;
        FBufStart = FPos;
        return true;
    }

    // Owned by the sink; -1 once closed or handed to the sync thread.
    int FFd;
    QByteArray FPath;
    static constexpr int64_t BufSize = 4 << 20;
    std::unique_ptr<char[]> FBuf;
    // FBuf[0] stands for file offset FBufStart, and the first FBufLen bytes are waiting to be
    // written. FPos is the logical write position and may lie outside that range after a seek;
    // FEnd is the highest position written so far.
    int64_t FBufStart = 0;
    int64_t FBufLen = 0;
    int64_t FPos = 0;
    int64_t FEnd = 0;
    bool FCommitted = false;
    // Not owned. It points at the writer's own future, which outlives the sink and carries the
    // result past the end of the commit.
    std::future<int>* FSyncLater;
    zip_error_t FError;
};

// One queued entry as libzip reads it: data that is already packed, with the
// sizes, CRC and method that let libzip store it as it is.
struct TPackedSource {
    // Not owned: it points into the queue, which must not be resized or released while libzip can
    // still call this source.
    const TmmPackedData* Packed = nullptr;
    int64_t Pos = 0;
    time_t MTime = 0;
    zip_error_t Error;

    TPackedSource() { zip_error_init(&Error); }
    ~TPackedSource() { zip_error_fini(&Error); }
    TPackedSource(const TPackedSource&) = delete;
    TPackedSource& operator=(const TPackedSource&) = delete;

    static zip_int64_t Callback(void* aUser, void* aData, zip_uint64_t aLen, zip_source_cmd_t aCmd)
    {
        auto* s = static_cast<TPackedSource*>(aUser);
        switch (aCmd) {
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip reads the entry from front to back. The list of
            // commands ends with -1.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_OPEN:
            // Starting over on each open lets libzip open the source more than once.
            s->Pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Hands out at most what is left. At the end n is 0, which tells libzip that the data
            // is finished.
            const int64_t n = std::min<int64_t>(int64_t(aLen), s->Packed->Data.size() - s->Pos);
            if (n > 0)
                std::memcpy(aData, s->Packed->Data.constData() + s->Pos, size_t(n));
            s->Pos += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, aData, aLen, &s->Error);
            if (!st)
                return -1;
            zip_stat_init(st);
            // size is the unpacked length, comp_size the length of the bytes that READ delivers.
            // Naming the method and CRC as well is what makes libzip copy the bytes instead of
            // compressing them again.
            st->size = zip_uint64_t(s->Packed->Size);
            st->comp_size = zip_uint64_t(s->Packed->Data.size());
            st->crc = s->Packed->Crc;
            st->comp_method = s->Packed->Method == 8 ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
            st->encryption_method = ZIP_EM_NONE;
            st->mtime = s->MTime;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->Error, aData, aLen);
        default:
            zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// A local date-time (days since 1899-12-30) as seconds since the epoch.
time_t LocalDateTimeToTime(double aLocalTime)
{
    // The whole part counts days, the fraction is the time of day. 25569.5 gives 1970-01-01 and
    // 43200000 ms, which is noon local time.
    const double days = std::floor(aLocalTime);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    const int msecs = int(std::llround((aLocalTime - days) * 86400000.0));
    return time_t(QDateTime(date, QTime(0, 0).addMSecs(msecs), Qt::LocalTime).toSecsSinceEpoch());
}

void Put16(std::string& aOut, uint32_t aValue)
{
    // Low byte first, whatever the byte order of the processor, as the zip format wants it. Put32
    // and Put64 build on this: Put32 of 0x04034b50 yields the bytes 50 4B 03 04, the "PK" mark of
    // a local header.
    aOut += char(aValue & 0xFF);
    aOut += char((aValue >> 8) & 0xFF);
}
void Put32(std::string& aOut, uint32_t aValue)
{
    Put16(aOut, aValue & 0xFFFF);
    Put16(aOut, aValue >> 16);
}
void Put64(std::string& aOut, uint64_t aValue)
{
    Put32(aOut, uint32_t(aValue));
    Put32(aOut, uint32_t(aValue >> 32));
}

// A time as the zip format's MS-DOS local date and time (two-second steps;
// times before 1980 as 1980-01-01).
void DosDateTime(time_t aTime, uint16_t& aDate, uint16_t& aClock)
{
    tm t {};
    if (!localtime_r(&aTime, &t) || t.tm_year < 80) {
        aDate = (1 << 5) | 1;
        aClock = 0;
        return;
    }
    // Year since 1980 in the top 7 bits, then 4 bits for the month and 5 for the day. 2024-03-15
    // gives (44 << 9) | (3 << 5) | 15 = 0x586F; 13:45:30 gives (13 << 11) | (45 << 5) | 15 =
    // 0x6DAF.
    aDate = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    aClock = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

// Entries at least this large are compressed chunk by chunk on all threads;
// smaller ones are compressed one per thread.
constexpr int64_t LargeEntry = 4 << 20;

} // namespace

TmmZipWriter::TmmZipWriter() = default;
// A flush still running holds this up: the destructor of a future made by std::async waits for its
// thread.
TmmZipWriter::~TmmZipWriter() = default;

void TmmZipWriter::WaitSynced()
{
    // Nothing pending: no deferred commit was made, or its result was already taken, since get
    // leaves the future invalid. Calling this twice is therefore harmless.
    if (!FSync.valid())
        return;
    if (const int e = FSync.get(); e != 0)
        Fail(QString::fromLocal8Bit(std::strerror(e)), ZIP_ER_WRITE, e);
}

QString TmmZipWriter::ClaimName(const QString& aName)
{
    // Duplicates are looked up under the normalized name, so two spellings that normalize alike
    // collide. Names stay claimed until Commit or CommitTo empties the list.
    const QString name = MmNormalizeEntryName(aName);
    if (name.isEmpty())
        Fail(QStringLiteral("Invalid argument"), ZIP_ER_INVAL);
    if (FNames.contains(name))
        Fail(QStringLiteral("File already exists"), ZIP_ER_EXISTS);
    FNames.insert(name, true);
    return name;
}

void TmmZipWriter::AddEntry(
    const QString& aName, const QByteArray& aData, uint32_t aDosAttr, double aLocalTime)
{
    const QString name = ClaimName(aName);
    // Nothing is compressed or written yet. The byte array shares its buffer with the caller's, so
    // queuing copies no data; the work starts in PackQueued.
    TQueued q;
    q.Name = name;
    q.Data = aData;
    q.DosAttr = aDosAttr;
    q.LocalTime = aLocalTime;
    FQueue.push_back(std::move(q));
}

// Writes an archive without encryption whose offsets and sizes fit the zip
// format's 32-bit fields (a zip64 end record when there are more than 65535
// entries): local header and bytes of each entry, the central directory, the
// end record, as libzip writes them but without its set-up per entry. False,
// with nothing written, for an archive that needs more (libzip writes it).
bool TmmZipWriter::WriteHere(std::vector<TQueued>& aQueue, void* aSink)
{
    // The parameter is a void pointer because TFileSink is local to this file and the header can't
    // name it. WriteQueue passes the address of its own sink.
    auto* sink = static_cast<TFileSink*>(aSink);
    // The first loop only measures, so that false can be returned before the sink has seen a
    // single command and libzip can start on it afresh.
    std::vector<QByteArray> names(aQueue.size());
    uint64_t end = 0;
    for (size_t i = 0; i < aQueue.size(); ++i) {
        names[i] = aQueue[i].Name.toUtf8();
        // The name length is a 16-bit field in both headers.
        if (names[i].size() > 0xFFFF)
            return false;
        // 30 bytes of local header and 46 of central directory record, each followed by the name.
        // A 5-byte name with 100 packed bytes adds 30 + 46 + 10 + 100 = 186.
        end += 30 + 46 + 2 * uint64_t(names[i].size()) + uint64_t(MmPackedSize(aQueue[i].Packed));
        if (uint64_t(aQueue[i].Packed.Size) >= 0xFFFFFFFFu)
            return false;
    }
    // The margin of 4096 leaves room for the end records, at most 56 + 20 + 22 bytes. Below this
    // limit each offset and packed size fits 32 bits, which the casts further down depend on.
    if (end >= 0xFFFFFFFFu - 4096)
        return false;

    const auto write = [this, sink](const std::string& aBytes) {
        if (TFileSink::Callback(sink, const_cast<char*>(aBytes.data()), aBytes.size(), ZIP_SOURCE_WRITE) < 0)
            Fail(sink->Error());
    };
    const auto writeBytes = [this, sink](const QByteArray& aBytes) {
        if (!aBytes.isEmpty()
            && TFileSink::Callback(
                   sink, const_cast<char*>(aBytes.constData()), zip_uint64_t(aBytes.size()), ZIP_SOURCE_WRITE)
                < 0)
            Fail(sink->Error());
    };
    if (TFileSink::Callback(sink, nullptr, 0, ZIP_SOURCE_BEGIN_WRITE) < 0)
        Fail(sink->Error());

    uint16_t nowDate = 0;
    uint16_t nowClock = 0;
    DosDateTime(std::time(nullptr), nowDate, nowClock);
    std::string central;
    // Only an estimate: 46 fixed bytes plus a name of 34. Longer names make the string grow.
    central.reserve(aQueue.size() * 80);
    std::string header;
    uint64_t offset = 0;
    for (size_t i = 0; i < aQueue.size(); ++i) {
        const TQueued& q = aQueue[i];
        const QByteArray& name = names[i];
        // Bit 11 of the flags marks a UTF-8 name. Plain ASCII reads the same either way and goes
        // without it.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        const uint16_t flags = ascii ? 0 : 0x0800; // UTF-8 names say so
        const uint16_t method = q.Packed.Method == 8 ? 8 : 0;
        // The zip version a reader needs: 2.0 for deflate, 1.0 for stored data.
        const uint16_t needed = method == 8 ? 20 : 10;
        const int64_t packedSize = MmPackedSize(q.Packed);
        // Entries without a time of their own (nearly all) share the time of writing.
        uint16_t date = nowDate;
        uint16_t clock = nowClock;
        if (q.LocalTime != 0)
            DosDateTime(LocalDateTimeToTime(q.LocalTime), date, clock);
        // The 24 bytes that both headers share in the same order. With the 4-byte mark and the
        // 2-byte version before them they make up the 30 bytes of the local header. Sizes and CRC
        // are known beforehand, so no header has to be completed later.
        const auto common = [&](std::string& aOut) {
            Put16(aOut, flags);
            Put16(aOut, method);
            Put16(aOut, clock);
            Put16(aOut, date);
            Put32(aOut, q.Packed.Crc);
            Put32(aOut, uint32_t(packedSize));
            Put32(aOut, uint32_t(q.Packed.Size));
            Put16(aOut, uint32_t(name.size()));
            Put16(aOut, 0); // no extra field
        };
        header.clear();
        Put32(header, 0x04034b50);
        Put16(header, needed);
        common(header);
        header.append(name.constData(), size_t(name.size()));
        write(header);
        // Data comes first, then the Tail pieces in order. Together they must be exactly
        // packedSize bytes, or the offsets of all later entries would be wrong.
        writeBytes(q.Packed.Data);
        for (const QByteArray& piece : q.Packed.Tail)
            writeBytes(piece);

        Put32(central, 0x02014b50);
        Put16(central, (3 << 8) | 63); // made on Unix by zip 6.3
        Put16(central, needed);
        common(central);
        Put16(central, 0); // no comment
        Put16(central, 0); // disk 0
        Put16(central, 0); // internal attributes
        // The Unix mode sits in the upper 16 bits, and readers take it as such because the "made
        // by" field above names Unix.
        Put32(central, 0100644u << 16); // a regular file, rw-r--r--
        // Where this entry's local header begins; offset moves on only after it has been stored.
        Put32(central, uint32_t(offset));
        central.append(name.constData(), size_t(name.size()));
        offset += 30 + uint64_t(name.size()) + uint64_t(packedSize);
    }
    const uint64_t cdOffset = offset;
    // Taken before the end records are appended to the same string, since those do not count as
    // part of the directory.
    const uint64_t cdSize = central.size();
    const uint64_t count = aQueue.size();
    if (count > 0xFFFF) {
        Put32(central, 0x06064b50); // zip64 end record
        // Size of the rest of this record: 56 bytes in all, less the 4-byte mark and this 8-byte
        // field.
        Put64(central, 44);
        Put16(central, (3 << 8) | 63);
        Put16(central, 45);
        Put32(central, 0);
        Put32(central, 0);
        Put64(central, count);
        Put64(central, count);
        Put64(central, cdSize);
        Put64(central, cdOffset);
        Put32(central, 0x07064b50); // its locator
        Put32(central, 0);
        // The zip64 end record follows the directory directly, so it starts at cdOffset + cdSize.
        Put64(central, cdOffset + cdSize);
        Put32(central, 1);
    }
    Put32(central, 0x06054b50);
    Put16(central, 0);
    Put16(central, 0);
    // With 70000 entries both counts hold 0xFFFF, which sends the reader to the zip64 record for
    // the real number.
    Put16(central, uint32_t(std::min<uint64_t>(count, 0xFFFF)));
    Put16(central, uint32_t(std::min<uint64_t>(count, 0xFFFF)));
    Put32(central, uint32_t(cdSize));
    Put32(central, uint32_t(cdOffset));
    Put16(central, 0);
    write(central);
    if (TFileSink::Callback(sink, nullptr, 0, ZIP_SOURCE_COMMIT_WRITE) < 0)
        Fail(sink->Error());
    return true;
}

void TmmZipWriter::AddPackedEntry(const QString& aName, TmmPackedData aPacked)
{
    const QString name = ClaimName(aName);
    TQueued q;
    // IsPacked makes PackQueued pass the entry by, so the bytes go out as given and the writer's
    // compression level has no effect on them.
    q.Name = name;
    q.Packed = std::move(aPacked);
    q.IsPacked = true;
    FQueue.push_back(std::move(q));
}

void TmmZipWriter::PackQueued(std::vector<TQueued>& aQueue)
{
    // Pack what is not packed yet: large entries one at a time on all threads,
    // the others side by side.
    std::vector<size_t> small;
    for (size_t i = 0; i < aQueue.size(); ++i) {
        TQueued& q = aQueue[i];
        if (q.IsPacked)
            continue;
        if (q.Data.size() >= LargeEntry) {
            // Run from this plain loop, not from inside MmParallelFor, because the call spreads
            // over the threads itself. The source bytes are let go right after, which keeps fewer
            // unpacked entries in memory.
            q.Packed = MmDeflate(q.Data, FLevel, true);
            q.Data = QByteArray();
            q.IsPacked = true;
        } else {
            small.push_back(i);
        }
    }
    MmParallelFor(int64_t(small.size()), [&](int64_t k) {
        // Each k stands for a different queue element, so the threads never touch the same entry
        // and need no lock.
        TQueued& q = aQueue[small[size_t(k)]];
        q.Packed = MmDeflate(q.Data, FLevel, false);
        q.Data = QByteArray();
        q.IsPacked = true;
    });
}

void TmmZipWriter::Commit(const QString& aFileName)
{
    ClearError();
    // The queue and the names are taken away before anything can fail. After an error the writer
    // is empty, and the entries have to be added again for another attempt.
    std::vector<TQueued> queue = std::move(FQueue);
    FQueue.clear();
    FNames.clear();

    const QByteArray path = QFile::encodeName(aFileName);
    // Made from empty: whatever an earlier attempt left under this name goes first.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        // errno is saved at once, as the string calls that follow may change it.
        const int e = errno;
        Fail(QString::fromLocal8Bit(std::strerror(e)), ZIP_ER_REMOVE, e);
    }
    // O_EXCL refuses a file that someone else created under this name after the removal.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        Fail(QStringLiteral("Can't open file: %1").arg(QString::fromLocal8Bit(std::strerror(e))), ZIP_ER_OPEN,
            e);
    }
    // From here the descriptor belongs to the sink inside WriteQueue, which closes it on success
    // and on failure.
    WriteQueue(fd, aFileName, std::move(queue));
}

void TmmZipWriter::CommitTo(int aFd, const QString& aFileName)
{
    // Takes over aFd, so the caller must not close it. The file has to be seekable and empty:
    // writing uses absolute offsets from 0 and cuts nothing off. aFileName must be its path, since
    // a failure removes the file by that name.
    ClearError();
    std::vector<TQueued> queue = std::move(FQueue);
    FQueue.clear();
    FNames.clear();
    WriteQueue(aFd, aFileName, std::move(queue));
}

void TmmZipWriter::WriteQueue(int aFd, const QString& aFileName, std::vector<TQueued> aQueue)
{
    // Created before packing, so that an exception from PackQueued already closes the descriptor
    // and removes the file.
    TFileSink sink(aFd, QFile::encodeName(aFileName), FSyncLaterOn ? &FSync : nullptr);
    PackQueued(aQueue);
    // Has to follow PackQueued, as size and CRC exist only once an entry is packed.
    FWritten.clear();
    FWritten.reserve(aQueue.size());
    for (const TQueued& q : aQueue)
        FWritten.push_back({ q.Name, q.Packed.Size, q.Packed.Crc });

    if (aQueue.empty()) {
        // libzip removes an archive without entries; an empty archive is its end record alone.
        static const char emptyZip[22] = { 'P', 'K', 5, 6 };
        if (TFileSink::Callback(&sink, nullptr, 0, ZIP_SOURCE_BEGIN_WRITE) < 0
            || TFileSink::Callback(&sink, const_cast<char*>(emptyZip), sizeof emptyZip, ZIP_SOURCE_WRITE) < 0
            || TFileSink::Callback(&sink, nullptr, 0, ZIP_SOURCE_COMMIT_WRITE) < 0)
            Fail(sink.Error());
        return;
    }

    // A password or a comment needs libzip. When WriteHere declines, the sink is still untouched
    // and the code below starts from nothing.
    if (FPassword.isEmpty() && FComment.isEmpty() && WriteHere(aQueue, &sink))
        return;

    // libzip reads each entry from one buffer.
    for (TQueued& q : aQueue) {
        // TPackedSource reads only Data, and it reports that size as the packed size.
        for (const QByteArray& piece : q.Packed.Tail)
            q.Packed.Data.append(piece);
        q.Packed.Tail.clear();
    }
    // Declared before the archive: libzip calls them until it is discarded.
    std::vector<TPackedSource> sources(aQueue.size());
    struct TError {
        zip_error_t E;
        TError() { zip_error_init(&E); }
        ~TError() { zip_error_fini(&E); }
    } error;
    // From here the order of declaration matters: discard goes first, then error, sources and
    // sink, so libzip's last callbacks still find living objects.
    zip_source_t* target = zip_source_function_create(&TFileSink::Callback, &sink, &error.E);
    if (!target)
        Fail(&error.E);
    zip_t* za = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error.E);
    if (!za) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        zip_source_free(target);
        Fail(&error.E);
    }
    struct TDiscard {
        zip_t* Za;
        ~TDiscard()
        {
            if (Za)
                zip_discard(Za);
        }
    } discard { za };

    const time_t now = std::time(nullptr);
    for (size_t i = 0; i < aQueue.size(); ++i) {
        TPackedSource& s = sources[i];
        s.Packed = &aQueue[i].Packed;
        s.MTime = aQueue[i].LocalTime != 0 ? LocalDateTimeToTime(aQueue[i].LocalTime) : now;
        zip_source_t* src = zip_source_function(za, &TPackedSource::Callback, &s);
        if (!src)
            Fail(zip_get_error(za));
        const QByteArray name = aQueue[i].Name.toUtf8();
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        // The same rule for an entry's source: the archive owns it only once it was added.
        if (idx < 0) {
            zip_source_free(src);
            Fail(zip_get_error(za));
        }
        // Without this libzip would use its default method, deflate, on entries meant to stay
        // stored. Deflated entries already match that default.
        if (aQueue[i].Packed.Method == 0
            && zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0) != 0)
            Fail(zip_get_error(za));
        if (!FPassword.isEmpty()
            && zip_file_set_encryption(za, zip_uint64_t(idx), FAes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE,
                   FPassword.constData())
                != 0)
            Fail(zip_get_error(za));
    }
    if (!FComment.isEmpty()) {
        // The format keeps the comment length in 16 bits.
        if (FComment.size() > 0xFFFF)
            Fail(QStringLiteral("Archive comment too long"), ZIP_ER_INVAL);
        if (zip_set_archive_comment(za, FComment.constData(), zip_uint16_t(FComment.size())) != 0)
            Fail(zip_get_error(za));
    }
    // Adding entries only registered them. This call reads every source, writes through the sink
    // and commits it.
    const int rc = zip_close(za);
    if (rc != 0) {
        // The sink's own error is the precise one (the write that failed).
        zip_error_t* e = zip_error_code_zip(sink.Error()) != ZIP_ER_OK ? sink.Error() : zip_get_error(za);
        const int zc = zip_error_code_zip(e);
        const int sc = zip_error_code_system(e);
        Fail(QString::fromUtf8(zip_error_strerror(e)), zc, sc);
    }
    // A successful close has already freed the archive, so the guard must not discard it again.
    discard.Za = nullptr;
    if (!sink.Committed())
        Fail(QStringLiteral("Closing zip archive failed"), ZIP_ER_CLOSE);
}
