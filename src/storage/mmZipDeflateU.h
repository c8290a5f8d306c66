#pragma once

// Raw deflate (the zip format's method 8, no zlib header) and CRC-32 for the map
// file's entries, done here rather than inside libzip so that many entries, or
// the chunks of one large entry, are compressed on several threads.

#include <QByteArray>
#include <QList>
#include <cstdint>

// An entry's bytes as they are stored in the archive.
struct TmmPackedData {
    QByteArray Data; // compressed bytes (or the bytes themselves when Method is 0)
    uint32_t Crc = 0; // CRC-32 of the uncompressed bytes
    int64_t Size = 0; // uncompressed size
    int Method = 0; // 0 stored, 8 deflate
};

// Deflates aData at aLevel (1..9; 0 stores). Data above one chunk (1 MiB) is
// cut into chunks compressed in parallel, each primed with the 32 KiB before it,
// and joined into one deflate stream. Raises Exception when zlib fails.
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

// Asks for huge pages behind a large buffer about to be written in full (a
// whole archive, the document of a large map): a few hundred page faults
// instead of tens of thousands. Only a hint; nothing changes where the system
// gives none.
void MmAdviseHugePages(char* aData, int64_t aSize);
