#include "storage/mmZipDeflateU.h"

#include "platform/mtExceptions.h"
#include "storage/mmParallelU.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

constexpr int64_t ChunkSize = 1 << 20;
constexpr int64_t DictSize = 32 * 1024;
// zlib takes sizes as uInt: feed at most this much per call.
constexpr int64_t MaxStep = 1 << 30;

class TDeflater {
public:
    explicit TDeflater(int aLevel)
    {
        if (deflateInit2(&FStream, aLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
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
    r.Method = 8;
    const int64_t n = aData.size();
    const int64_t chunks = std::max<int64_t>(1, (n + ChunkSize - 1) / ChunkSize);
    if (chunks == 1 || !aParallel) {
        TDeflater d(aLevel);
        r.Data = d.Run(aData.constData(), n, nullptr, 0, true);
        r.Crc = MmCrc32(aData.constData(), n);
        return r;
    }
    std::vector<QByteArray> parts(static_cast<size_t>(chunks));
    std::vector<uint32_t> crcs(static_cast<size_t>(chunks));
    MmParallelFor(chunks, [&](int64_t i) {
        const int64_t start = i * ChunkSize;
        const int64_t len = std::min(ChunkSize, n - start);
        const int64_t dictLen = std::min(start, DictSize);
        TDeflater d(aLevel);
        parts[size_t(i)] = d.Run(
            aData.constData() + start, len, aData.constData() + start - dictLen, dictLen, i == chunks - 1);
        crcs[size_t(i)] = MmCrc32(aData.constData() + start, len);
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

QByteArray MmInflate(const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc)
{
    const auto inconsistent = [] { return Exception(QStringLiteral("Zip archive inconsistent")); };
    z_stream s {};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        throw Exception(QStringLiteral("Zlib error"));
    struct TEnd {
        z_stream* S;
        ~TEnd() { inflateEnd(S); }
    } end { &s };
    QByteArray out;
    out.resize(qsizetype(aExpectedSize));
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
        const int64_t outStep = intoSpare ? 1 : std::min(aExpectedSize - outPos, MaxStep);
        s.next_out = reinterpret_cast<Bytef*>(intoSpare ? &spare : out.data() + outPos);
        s.avail_out = uInt(outStep);
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw inconsistent();
        const int64_t produced = outStep - s.avail_out;
        if (intoSpare && produced > 0)
            throw inconsistent(); // more data than the directory declares
        outPos += produced;
        const int64_t consumed = inStep - s.avail_in;
        inPos += consumed;
        if (rc != Z_STREAM_END && consumed == 0 && produced == 0)
            throw inconsistent(); // truncated: no progress possible
    }
    if (outPos != aExpectedSize)
        throw inconsistent();
    if (MmCrc32(out.constData(), out.size()) != aExpectedCrc)
        throw Exception(QStringLiteral("CRC error"));
    return out;
}
