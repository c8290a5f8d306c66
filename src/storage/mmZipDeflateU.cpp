#include "storage/mmZipDeflateU.h"

#include "platform/mtExceptions.h"
#include "storage/mmParallelU.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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

// Inflates one chunk of a stream written by MmDeflate: [aData, aData + aLength)
// must be one whole deflate sequence that needs no earlier bytes and gives
// exactly aSize bytes into aOut, ending at a block boundary (aLast: at the end
// of the stream). False when it is not such a chunk.
bool InflateChunk(const char* aData, int64_t aLength, char* aOut, int64_t aSize, bool aLast)
{
    TInflater inflater;
    z_stream& s = inflater.Stream();
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData));
    s.avail_in = uInt(aLength);
    s.next_out = reinterpret_cast<Bytef*>(aOut);
    s.avail_out = uInt(aSize);
    int rc = inflate(&s, Z_SYNC_FLUSH);
    if (s.avail_in != 0 || s.avail_out != 0)
        return false;
    if (aLast)
        return rc == Z_STREAM_END;
    // All input taken and the decoder waits for the next block header with no
    // bits left over (zlib: 128 = at a block boundary, not in the last block):
    // the chunk ended exactly where the next one starts.
    return (rc == Z_OK || rc == Z_BUF_ERROR) && s.data_type == 128;
}

// Inflates a stream that MmDeflate cut into independent chunks of ChunkSize
// bytes, each but the last ended by a sync flush (the bytes 00 00 FF FF), on
// several threads. False, with aOut in an unspecified state, when the stream
// is not of that shape (any other writer's, or damaged): the caller then
// inflates it in one piece, which finds the fault if there is one. With aOut
// null the bytes are only checked: each chunk goes into a scratch buffer of
// its thread and is dropped.
bool InflateChunks(
    const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc, char* aOut)
{
    const int64_t chunks = (aExpectedSize + ChunkSize - 1) / ChunkSize;
    if (chunks < 2 || aLength < 4)
        return false;
    static constexpr char Marker[4] = { 0, 0, char(0xFF), char(0xFF) };
    std::vector<int64_t> starts { 0 };
    starts.reserve(size_t(chunks + 1));
    const char* p = aData;
    const char* const end = aData + aLength;
    while (int64_t(starts.size()) <= chunks) {
        const void* hit = memmem(p, size_t(end - p), Marker, sizeof Marker);
        if (!hit)
            break;
        p = static_cast<const char*>(hit) + sizeof Marker;
        starts.push_back(p - aData);
    }
    if (int64_t(starts.size()) != chunks)
        return false;
    starts.push_back(aLength);
    std::vector<uint32_t> crcs(static_cast<size_t>(chunks));
    std::atomic<bool> ok { true };
    MmParallelFor(chunks, [&](int64_t i) {
        if (!ok.load(std::memory_order_relaxed))
            return;
        const int64_t from = starts[size_t(i)];
        const int64_t length = starts[size_t(i) + 1] - from;
        const int64_t outPos = i * ChunkSize;
        const int64_t size = std::min(ChunkSize, aExpectedSize - outPos);
        thread_local std::vector<char> scratch;
        if (!aOut && scratch.size() < size_t(ChunkSize))
            scratch.resize(size_t(ChunkSize));
        char* out = aOut ? aOut + outPos : scratch.data();
        if (length > MaxStep || !InflateChunk(aData + from, length, out, size, i == chunks - 1)) {
            ok = false;
            return;
        }
        crcs[size_t(i)] = MmCrc32(out, size);
    });
    if (!ok)
        return false;
    uLong crc = crcs[0];
    for (int64_t i = 1; i < chunks; ++i)
        crc = crc32_combine(
            crc, crcs[size_t(i)], z_off_t(std::min(ChunkSize, aExpectedSize - i * ChunkSize)));
    return uint32_t(crc) == aExpectedCrc;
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
