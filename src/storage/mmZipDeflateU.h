#pragma once

// Raw deflate (the zip format's method 8, no zlib header) and CRC-32 for the map
// file's entries, done here rather than inside libzip so that many entries, or
// the chunks of one large entry, are compressed on several threads.

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <vector>

// An entry's bytes as they are stored in the archive.
struct TmmPackedData {
    QByteArray Data; // compressed bytes (or the bytes themselves when Method is 0)
    // Further bytes after Data, in order (an entry written in chunks is not
    // joined into one buffer).
    QList<QByteArray> Tail;
    uint32_t Crc = 0; // CRC-32 of the uncompressed bytes
    int64_t Size = 0; // uncompressed size
    int Method = 0; // 0 stored, 8 deflate
};

// The stored size of the entry: Data and Tail together.
int64_t MmPackedSize(const TmmPackedData& aPacked);

// Deflates aData at aLevel (1..9; 0 stores). Data above one chunk (1 MiB) is
// cut into chunks compressed in parallel, each on its own (no dictionary from
// the chunk before), and joined into one deflate stream. Raises Exception when
// zlib fails.
TmmPackedData MmDeflate(const QByteArray& aData, int aLevel, bool aParallel);

// The same for the bytes of aPieces joined, without joining them first.
TmmPackedData MmDeflatePieces(const QList<QByteArray>& aPieces, int aLevel);

// Inflates exactly aExpectedSize bytes from raw deflate data and checks them
// against aExpectedCrc. Raises Exception ("Zip archive inconsistent" or "CRC
// error") when the data is damaged, shorter or longer than declared.
QByteArray MmInflate(const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc);

// Checks the same without keeping the bytes: they pass through small buffers
// (in parallel for the chunked streams MmDeflate writes). Raises like MmInflate.
void MmCheckInflate(const char* aData, int64_t aLength, int64_t aExpectedSize, uint32_t aExpectedCrc);

uint32_t MmCrc32(const char* aData, int64_t aLength);
// The CRC-32 of two byte runs joined, from the CRCs of each and the second's length.
uint32_t MmCrc32Combine(uint32_t aFirst, uint32_t aSecond, int64_t aSecondLength);

// Deflates [aData, aData + aLength) at aLevel (1..9) as one chunk of a stream
// written in chunks: it needs no bytes before it, and ends with a sync flush
// (the bytes 00 00 FF FF) so that the next chunk can follow, or, with aLast,
// with the end of the stream. Chunks joined in order are one raw deflate
// stream, which a reader can inflate chunk by chunk on several threads. Uses
// a compressor kept per thread. Raises Exception when zlib fails.
QByteArray MmDeflateChunk(const char* aData, int64_t aLength, int aLevel, bool aLast);

// Where a raw deflate stream may have been cut into such chunks: offset 0 and
// every offset right after the bytes 00 00 FF FF, up to aLength (excluded).
// A candidate is only that: the bytes may also occur inside compressed data.
std::vector<int64_t> MmDeflateChunkCandidates(const char* aData, int64_t aLength);

// Inflates the chunk of a chunked stream that starts at aStarts[aFirst]: it
// decodes through the following candidates until the decoder stands at a
// block boundary exactly at one of them (or the stream ends). aOut receives
// the bytes, aEnd the offset where the chunk ends (aLength at the end of the
// stream) and aFinal whether the stream ended there. False when the bytes at
// that start are no chunk, or would inflate to more than aMaxSize bytes.
bool MmInflateChunkAt(const char* aData, int64_t aLength, const std::vector<int64_t>& aStarts, size_t aFirst,
    int64_t aMaxSize, QByteArray& aOut, int64_t& aEnd, bool& aFinal);

// Asks for huge pages behind a large buffer about to be written in full (a
// whole archive, the document of a large map): a few hundred page faults
// instead of tens of thousands. Only a hint; nothing changes where the system
// gives none.
void MmAdviseHugePages(char* aData, int64_t aSize);
