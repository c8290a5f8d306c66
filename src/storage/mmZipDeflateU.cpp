#include "storage/mmZipDeflateU.h"

#include "platform/mtExceptions.h"
#include "storage/mmParallelU.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr int64_t ChunkSize = 1 << 20;
// zlib takes sizes as uInt: feed at most this much per call.
constexpr int64_t MaxStep = 1 << 30;

class TDeflater {
public:
    // aInputSize, when known and small, shrinks the window and the hash table
    // to what that input can use: zlib sets up (and clears) about 256 KB for
    // the full ones, which for the many small entries of a map (a note, a
    // document) cost more than compressing them. The output is a deflate stream
    // like any other.
    explicit TDeflater(int aLevel, int64_t aInputSize = -1)
    {
        int windowBits = MAX_WBITS;
        while (aInputSize >= 0 && windowBits > 9 && (int64_t(1) << (windowBits - 1)) >= aInputSize)
            --windowBits;
        const int memLevel = std::clamp(windowBits - 7, 1, 8);
        if (deflateInit2(&FStream, aLevel, Z_DEFLATED, -windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Exception(QStringLiteral("Zlib error"));
    }
    ~TDeflater() { deflateEnd(&FStream); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Compresses [aData, aData + aLength) and ends with Z_FINISH (aLast) or a
    // sync flush, so that the pieces of several calls join into one stream.
    QByteArray Run(const char* aData, int64_t aLength, const char* aDict, int64_t aDictLen, bool aLast)
    {
        if (aDictLen > 0
            && deflateSetDictionary(&FStream, reinterpret_cast<const Bytef*>(aDict), uInt(aDictLen)) != Z_OK)
            throw Exception(QStringLiteral("Zlib error"));
        QByteArray out;
        out.resize(qsizetype(std::min<int64_t>(deflateBound(&FStream, uLong(std::min(aLength, MaxStep))) + 64,
            std::max<int64_t>(aLength / 2, 4096))));
        int64_t done = 0;
        int64_t inPos = 0;
        for (;;) {
            const int64_t step = std::min(aLength - inPos, MaxStep);
            FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData + inPos));
            FStream.avail_in = uInt(step);
            const bool lastStep = inPos + step >= aLength;
            const int flush = lastStep ? (aLast ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH;
            int rc;
            do {
                if (done == out.size())
                    out.resize(out.size() * 2);
                const int64_t room = std::min<int64_t>(out.size() - done, MaxStep);
                FStream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
                FStream.avail_out = uInt(room);
                rc = deflate(&FStream, flush);
                if (rc == Z_STREAM_ERROR)
                    throw Exception(QStringLiteral("Zlib error"));
                done += room - FStream.avail_out;
            } while (FStream.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            inPos += step;
            if (lastStep)
                break;
        }
        out.resize(done);
        deflateReset(&FStream);
        return out;
    }

private:
    z_stream FStream {};
};

} // namespace

uint32_t MmCrc32(const char* aData, int64_t aLength)
{
    uLong crc = crc32(0, nullptr, 0);
    while (aLength > 0) {
        const int64_t step = std::min(aLength, MaxStep);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(aData), uInt(step));
        aData += step;
        aLength -= step;
    }
    return uint32_t(crc);
}

uint32_t MmCrc32Combine(uint32_t aFirst, uint32_t aSecond, int64_t aSecondLength)
{
    return uint32_t(crc32_combine(aFirst, aSecond, z_off_t(aSecondLength)));
}

int64_t MmPackedSize(const TmmPackedData& aPacked)
{
    int64_t n = aPacked.Data.size();
    for (const QByteArray& p : aPacked.Tail)
        n += p.size();
    return n;
}

QByteArray MmDeflateChunk(const char* aData, int64_t aLength, int aLevel, bool aLast)
{
    // One compressor per thread and level, reset after every chunk: a chunk
    // then needs nothing from the one before.
    thread_local std::unique_ptr<TDeflater> deflater;
    thread_local int level = -1;
    if (!deflater || level != aLevel) {
        deflater = std::make_unique<TDeflater>(aLevel);
        level = aLevel;
    }
    return deflater->Run(aData, aLength, nullptr, 0, aLast);
}

namespace {

// The bytes [aFrom, aFrom + aLength) of aPieces joined: a pointer into a piece
// when they lie in one, else copied into aScratch.
const char* Span(const QList<QByteArray>& aPieces, int64_t aFrom, int64_t aLength, QByteArray& aScratch)
{
    qsizetype k = 0;
    while (k < aPieces.size() && aFrom >= aPieces[k].size()) {
        aFrom -= aPieces[k].size();
        ++k;
    }
    if (k < aPieces.size() && aFrom + aLength <= aPieces[k].size())
        return aPieces[k].constData() + aFrom;
    aScratch.clear();
    aScratch.reserve(qsizetype(aLength));
    for (; k < aPieces.size() && aScratch.size() < aLength; ++k) {
        const int64_t take = std::min<int64_t>(aPieces[k].size() - aFrom, aLength - aScratch.size());
        aScratch.append(aPieces[k].constData() + aFrom, qsizetype(take));
        aFrom = 0;
    }
    return aScratch.constData();
}

// Deflates the joined pieces (n bytes) in chunks of ChunkSize on several threads.
TmmPackedData DeflateChunks(const QList<QByteArray>& aPieces, int64_t n, int aLevel)
{
    TmmPackedData r;
    r.Size = n;
    r.Method = 8;
    const int64_t chunks = std::max<int64_t>(1, (n + ChunkSize - 1) / ChunkSize);
    std::vector<QByteArray> parts(static_cast<size_t>(chunks));
    std::vector<uint32_t> crcs(static_cast<size_t>(chunks));
    // Each chunk stands alone (no dictionary from the one before): a reader can
    // then inflate the chunks in parallel too (see MmInflate).
    MmParallelFor(chunks, [&](int64_t i) {
        const int64_t start = i * ChunkSize;
        const int64_t len = std::min(ChunkSize, n - start);
        QByteArray scratch;
        const char* data = Span(aPieces, start, len, scratch);
        TDeflater d(aLevel);
        parts[size_t(i)] = d.Run(data, len, nullptr, 0, i == chunks - 1);
        crcs[size_t(i)] = MmCrc32(data, len);
    });
    int64_t total = 0;
    for (const QByteArray& p : parts)
        total += p.size();
    r.Data.reserve(qsizetype(total));
    uLong crc = crcs[0];
    for (int64_t i = 0; i < chunks; ++i) {
        r.Data.append(parts[size_t(i)]);
        parts[size_t(i)] = QByteArray();
        if (i > 0)
            crc = crc32_combine(crc, crcs[size_t(i)], z_off_t(std::min(ChunkSize, n - i * ChunkSize)));
    }
    r.Crc = uint32_t(crc);
    return r;
}

} // namespace

TmmPackedData MmDeflate(const QByteArray& aData, int aLevel, bool aParallel)
{
    TmmPackedData r;
    r.Size = aData.size();
    if (aLevel <= 0) {
        r.Data = aData;
        r.Crc = MmCrc32(aData.constData(), aData.size());
        r.Method = 0;
        return r;
    }
    const int64_t n = aData.size();
    if (n <= ChunkSize || !aParallel) {
        r.Method = 8;
        TDeflater d(aLevel, n);
        r.Data = d.Run(aData.constData(), n, nullptr, 0, true);
        r.Crc = MmCrc32(aData.constData(), n);
        return r;
    }
    return DeflateChunks({ aData }, n, aLevel);
}

TmmPackedData MmDeflatePieces(const QList<QByteArray>& aPieces, int aLevel)
{
    int64_t n = 0;
    for (const QByteArray& p : aPieces)
        n += p.size();
    if (aLevel <= 0 || n <= ChunkSize) {
        QByteArray joined;
        joined.reserve(qsizetype(n));
        for (const QByteArray& p : aPieces)
            joined.append(p);
        return MmDeflate(joined, aLevel, true);
    }
    return DeflateChunks(aPieces, n, aLevel);
}

namespace {

class TInflater {
public:
    TInflater()
    {
        if (inflateInit2(&FStream, -MAX_WBITS) != Z_OK)
            throw Exception(QStringLiteral("Zlib error"));
    }
    ~TInflater() { inflateEnd(&FStream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    z_stream& Stream() { return FStream; }

private:
    z_stream FStream {};
};

} // namespace

namespace {

// Where an inflated chunk goes: a buffer that grows (aFixed null) or a fixed
// run of aFixedSize bytes, which the chunk must fill exactly.
struct TChunkOut {
    QByteArray* Grow = nullptr;
    char* Fixed = nullptr;
    int64_t FixedSize = 0;
    int64_t MaxSize = 0;
    int64_t Capacity() const { return Grow ? Grow->size() : FixedSize; }
    char* Data() { return Grow ? Grow->data() : Fixed; }
    // More room; false when the chunk would exceed what it may be.
    bool More()
    {
        if (!Grow || Grow->size() > MaxSize)
            return false;
        Grow->resize(qsizetype(std::min<int64_t>(MaxSize + 1, 2 * int64_t(Grow->size()))));
        return true;
    }
};

bool InflateChunkInto(const char* aData, int64_t aLength, const std::vector<int64_t>& aStarts, size_t aFirst,
    TChunkOut& aOut, int64_t& aDone, int64_t& aEnd, bool& aFinal)
{
    thread_local TInflater inflater;
    z_stream& s = inflater.Stream();
    if (inflateReset(&s) != Z_OK)
        return false;
    int64_t done = 0;
    aFinal = false;
    int64_t inPos = aStarts[aFirst];
    const auto finish = [&](int64_t aAt, bool aIsFinal) {
        aDone = done;
        aEnd = aAt;
        aFinal = aIsFinal;
        return !aOut.Fixed || done == aOut.FixedSize;
    };
    for (size_t next = aFirst + 1;; ++next) {
        const int64_t stop = next < aStarts.size() ? aStarts[next] : aLength;
        while (inPos < stop) {
            const int64_t inStep = std::min(stop - inPos, MaxStep);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData + inPos));
            s.avail_in = uInt(inStep);
            int rc = Z_OK;
            do {
                if (done == aOut.Capacity() && !aOut.More()) {
                    // Full: only the end of the stream may still come.
                    char spare = 0;
                    s.next_out = reinterpret_cast<Bytef*>(&spare);
                    s.avail_out = 1;
                    rc = inflate(&s, Z_SYNC_FLUSH);
                    if (s.avail_out == 0 || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR))
                        return false;
                    break;
                }
                const int64_t room = std::min<int64_t>(aOut.Capacity() - done, MaxStep);
                s.next_out = reinterpret_cast<Bytef*>(aOut.Data() + done);
                s.avail_out = uInt(room);
                rc = inflate(&s, Z_SYNC_FLUSH);
                done += room - s.avail_out;
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    return false;
                if (rc == Z_BUF_ERROR && s.avail_out != 0)
                    break; // all input taken
            } while (rc != Z_STREAM_END && (s.avail_in > 0 || s.avail_out == 0));
            inPos += inStep - s.avail_in;
            if (rc == Z_STREAM_END) {
                // The end of the stream: nothing may follow it.
                return inPos == aLength && finish(aLength, true);
            }
            if (s.avail_in > 0)
                return false;
        }
        if (stop >= aLength)
            return false; // the data ended inside the stream
        // At a block boundary with no bits left over: the chunk ends here.
        if (s.data_type == 128)
            return finish(stop, false);
    }
}

} // namespace

bool MmInflateChunkAt(const char* aData, int64_t aLength, const std::vector<int64_t>& aStarts, size_t aFirst,
    int64_t aMaxSize, QByteArray& aOut, int64_t& aEnd, bool& aFinal)
{
    // About 8 : 1 for the XML of a map; grown when it needs more.
    const int64_t packed = (aFirst + 1 < aStarts.size() ? aStarts[aFirst + 1] : aLength) - aStarts[aFirst];
    aOut.resize(qsizetype(std::min<int64_t>(aMaxSize + 1, std::max<int64_t>(64 << 10, 8 * packed))));
    TChunkOut out;
    out.Grow = &aOut;
    out.MaxSize = aMaxSize;
    int64_t done = 0;
    if (!InflateChunkInto(aData, aLength, aStarts, aFirst, out, done, aEnd, aFinal) || done > aMaxSize)
        return false;
    aOut.resize(qsizetype(done));
    return true;
}

namespace {

// Inflates a stream that its writer cut into independent chunks (see
// MmDeflateChunk), on several threads: a decoder starts at every place where a
// chunk may start, measuring what it gives in a buffer of its thread; the
// chunks are then taken in order from the start of the stream, and (with
// aOut) inflated a second time straight into their place. False, with aOut
// in an unspecified state, when the stream is not of that shape (any other
// writer's, or damaged) or differs from the declared size or CRC: the caller
// then inflates it in one piece, which finds the fault if there is one.
bool InflateChunks(
    const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc, char* aOut)
{
    if (aExpectedSize < 2 * ChunkSize || aLength < 8)
        return false;
    const std::vector<int64_t> starts = MmDeflateChunkCandidates(aData, aLength);
    if (starts.size() < 2)
        return false;
    struct TChunk {
        int64_t Size = 0;
        int64_t End = 0;
        uint32_t Crc = 0;
        bool Final = false;
        bool Ok = false;
    };
    std::vector<TChunk> chunks(starts.size());
    MmParallelFor(int64_t(starts.size()), [&](int64_t i) {
        thread_local QByteArray scratch;
        TChunk& c = chunks[size_t(i)];
        c.Ok = MmInflateChunkAt(aData, aLength, starts, size_t(i), aExpectedSize, scratch, c.End, c.Final);
        if (c.Ok) {
            c.Size = scratch.size();
            c.Crc = MmCrc32(scratch.constData(), c.Size);
        }
        if (scratch.capacity() > 8 * ChunkSize)
            scratch = QByteArray();
    });
    std::vector<std::pair<size_t, int64_t>> chain; // chunk, its place in the output
    int64_t pos = 0;
    int64_t outPos = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        const auto at = std::lower_bound(starts.begin(), starts.end(), pos);
        if (at == starts.end() || *at != pos)
            return false;
        const size_t k = size_t(at - starts.begin());
        const TChunk& c = chunks[k];
        if (!c.Ok || outPos + c.Size > aExpectedSize)
            return false;
        chain.push_back({ k, outPos });
        crc = crc32_combine(crc, c.Crc, z_off_t(c.Size));
        outPos += c.Size;
        if (c.Final)
            break;
        pos = c.End;
    }
    if (outPos != aExpectedSize || uint32_t(crc) != aExpectedCrc)
        return false;
    if (!aOut)
        return true;
    std::atomic<bool> ok { true };
    MmParallelFor(int64_t(chain.size()), [&](int64_t j) {
        const auto [k, place] = chain[size_t(j)];
        TChunkOut out;
        out.Fixed = aOut + place;
        out.FixedSize = chunks[k].Size;
        int64_t done = 0;
        int64_t end = 0;
        bool final = false;
        if (!InflateChunkInto(aData, aLength, starts, k, out, done, end, final))
            ok = false;
    });
    return ok;
}

} // namespace

void MmAdviseHugePages(char* aData, int64_t aSize)
{
    constexpr int64_t Huge = 2 << 20;
    if (aSize < 4 * Huge)
        return;
    const auto begin = (reinterpret_cast<uintptr_t>(aData) + Huge - 1) & ~uintptr_t(Huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(aData) + uintptr_t(aSize)) & ~uintptr_t(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

namespace {

// Inflates the stream in one piece into aOut (aExpectedSize bytes), or, with
// aOut null, through a small scratch buffer, computing the CRC as it goes.
// Raises like MmInflate.
void InflateWhole(
    const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc, char* aOut)
{
    const auto inconsistent = [] { return Exception(QStringLiteral("Zip archive inconsistent")); };
    constexpr int64_t ScratchSize = 256 << 10;
    thread_local std::vector<char> scratch;
    if (!aOut && scratch.size() < size_t(ScratchSize))
        scratch.resize(size_t(ScratchSize));
    uLong crc = crc32(0, nullptr, 0);
    // One decoder per thread, reset for each entry: a map holds many small
    // entries, and a fresh decoder costs two allocations (state and window).
    thread_local TInflater inflater;
    z_stream& s = inflater.Stream();
    if (inflateReset(&s) != Z_OK)
        throw Exception(QStringLiteral("Zlib error"));
    int64_t inPos = 0;
    int64_t outPos = 0;
    int rc = Z_OK;
    // One spare byte of output room detects data that inflates to more than declared.
    char spare = 0;
    while (rc != Z_STREAM_END) {
        const int64_t inStep = std::min(aLength - inPos, MaxStep);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData + inPos));
        s.avail_in = uInt(inStep);
        const bool intoSpare = outPos >= aExpectedSize;
        const int64_t outStep
            = intoSpare ? 1 : std::min(aExpectedSize - outPos, aOut ? MaxStep : ScratchSize);
        char* const to = intoSpare ? &spare : aOut ? aOut + outPos : scratch.data();
        s.next_out = reinterpret_cast<Bytef*>(to);
        s.avail_out = uInt(outStep);
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw inconsistent();
        const int64_t produced = outStep - s.avail_out;
        if (intoSpare && produced > 0)
            throw inconsistent(); // more data than the directory declares
        if (!aOut && produced > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(to), uInt(produced));
        outPos += produced;
        const int64_t consumed = inStep - s.avail_in;
        inPos += consumed;
        if (rc != Z_STREAM_END && consumed == 0 && produced == 0)
            throw inconsistent(); // truncated: no progress possible
    }
    if (outPos != aExpectedSize)
        throw inconsistent();
    if (aOut)
        crc = MmCrc32(aOut, aExpectedSize);
    if (uint32_t(crc) != aExpectedCrc)
        throw Exception(QStringLiteral("CRC error"));
}

} // namespace

std::vector<int64_t> MmDeflateChunkCandidates(const char* aData, int64_t aLength)
{
    static constexpr char Marker[4] = { 0, 0, char(0xFF), char(0xFF) };
    std::vector<int64_t> starts { 0 };
    const char* p = aData;
    const char* const end = aData + aLength;
    for (;;) {
        const void* hit = memmem(p, size_t(end - p), Marker, sizeof Marker);
        if (!hit)
            break;
        p = static_cast<const char*>(hit) + sizeof Marker;
        if (p < end)
            starts.push_back(p - aData);
    }
    return starts;
}

QByteArray MmInflate(const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc)
{
    QByteArray out(qsizetype(aExpectedSize), Qt::Uninitialized);
    MmAdviseHugePages(out.data(), aExpectedSize);
    if (!InflateChunks(aData, aLength, aExpectedSize, aExpectedCrc, out.data()))
        InflateWhole(aData, aLength, aExpectedSize, aExpectedCrc, out.data());
    return out;
}

void MmCheckInflate(const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc)
{
    if (!InflateChunks(aData, aLength, aExpectedSize, aExpectedCrc, nullptr))
        InflateWhole(aData, aLength, aExpectedSize, aExpectedCrc, nullptr);
}
