/*
 * Turns a list of entries into the bytes of a zip archive, and can then swap its end record for
 * one with an invented entry count. The Raw functions make entries whose fields agree with their
 * data; a test may change any field before BuildRawZip copies it into the headers unchecked. All
 * numbers pass through the Put functions, which fix the byte order.
 */
#pragma once

// Builds zip archives byte by byte in tests: the archives no well-behaved
// writer makes (lying sizes, hostile names, huge entry counts).

#include <QByteArray>
#include <cstdint>
#include <vector>
#include <zlib.h>

// Nothing ties Crc and Size to Data, so a test can make them disagree. The headers take only the
// low 32 bits of Size.
struct TRawZipEntry {
    QByteArray Name;
    QByteArray Data; // bytes as stored (compressed when Method is 8)
    uint16_t Method = 0;
    uint32_t Crc = 0;
    uint64_t Size = 0; // declared uncompressed size
};

inline TRawZipEntry RawStored(const QByteArray& aName, const QByteArray& aData)
{
    TRawZipEntry e;
    e.Name = aName;
    e.Data = aData;
    e.Crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(aData.constData()), uInt(aData.size())));
    e.Size = uint64_t(aData.size());
    return e;
}

// Crc and Size stay those of the uncompressed bytes, as the zip format wants; only Data and Method
// change.
inline TRawZipEntry RawDeflated(const QByteArray& aName, const QByteArray& aData)
{
    TRawZipEntry e = RawStored(aName, aData);
    // Zeroed, because deflateInit2 reads the allocator fields, and null selects zlib's own.
    z_stream s {};
    // Negative window bits give a raw deflate stream without the zlib header and trailer, which is
    // what a zip entry holds.
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete.
    QByteArray out(int(deflateBound(&s, uLong(aData.size()))), 0);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
    s.avail_in = uInt(aData.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    e.Data = out;
    e.Method = 8;
    return e;
}

// Low byte first on any host, as zip requires: through Put32, 0x04034b50 becomes 50 4B 03 04.
inline void Put16(QByteArray& b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Put64(QByteArray& b, uint64_t v)
{
    Put32(b, uint32_t(v));
    Put32(b, uint32_t(v >> 32));
}

// Local headers, data, central directory and end record; a zip64 end record
// when there are more than 65535 entries.
inline QByteArray BuildRawZip(const std::vector<TRawZipEntry>& aEntries)
{
    QByteArray out;
    std::vector<uint32_t> offsets;
    for (const TRawZipEntry& e : aEntries) {
        // The central directory has to point back at each local header.
        offsets.push_back(uint32_t(out.size()));
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0x0800); // UTF-8 names
        Put16(out, e.Method);
        Put32(out, 0);
        Put32(out, e.Crc);
        Put32(out, uint32_t(e.Data.size()));
        Put32(out, uint32_t(e.Size));
        Put16(out, uint32_t(e.Name.size()));
        Put16(out, 0);
        out.append(e.Name);
        out.append(e.Data);
    }
    const uint64_t cdStart = uint64_t(out.size());
    for (size_t i = 0; i < aEntries.size(); ++i) {
        const TRawZipEntry& e = aEntries[i];
        Put32(out, 0x02014b50);
        Put16(out, 20);
        Put16(out, 20);
        Put16(out, 0x0800);
        Put16(out, e.Method);
        Put32(out, 0);
        Put32(out, e.Crc);
        Put32(out, uint32_t(e.Data.size()));
        Put32(out, uint32_t(e.Size));
        Put16(out, uint32_t(e.Name.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, offsets[i]);
        out.append(e.Name);
    }
    const uint64_t cdSize = uint64_t(out.size()) - cdStart;
    const uint64_t n = aEntries.size();
    // 65535 entries still fit the 16-bit fields of the end record; 65536 bring in this record, and
    // those fields then hold 0xFFFF.
    if (n > 0xFFFF) {
        const uint64_t z64 = uint64_t(out.size());
        Put32(out, 0x06064b50);
        // The bytes that follow this field in the record: 2 + 2 + 4 + 4 + 4 * 8.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, n);
        Put64(out, n);
        Put64(out, cdSize);
        Put64(out, cdStart);
        // The locator, through which a reader coming from the end of the file finds the record at
        // z64.
        Put32(out, 0x07064b50);
        Put32(out, 0);
        Put64(out, z64);
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(std::min<uint64_t>(n, 0xFFFF)));
    Put16(out, uint32_t(std::min<uint64_t>(n, 0xFFFF)));
    Put32(out, uint32_t(cdSize));
    Put32(out, uint32_t(cdStart));
    Put16(out, 0);
    return out;
}

// aZip (as BuildRawZip makes it, without a zip64 end record) with end records
// that claim aCount entries: a small file that asks for a large directory.
inline QByteArray ClaimEntryCount(QByteArray aZip, uint64_t aCount)
{
    // The end record is 22 bytes as it has no comment, and the directory size lies 12 bytes into
    // it. It must be read before the chop below.
    const char* end = aZip.constData() + aZip.size() - 22;
    const uint32_t cdSize = uint32_t(uint8_t(end[12])) | uint32_t(uint8_t(end[13])) << 8
        | uint32_t(uint8_t(end[14])) << 16 | uint32_t(uint8_t(end[15])) << 24;
    // The directory ends where the end record starts. One stored entry with a one-letter name and
    // 3 bytes makes 34 + 47 + 22 = 103 bytes, so cdStart is 103 - 22 - 47 = 34.
    const uint32_t cdStart = uint32_t(aZip.size()) - 22 - cdSize;
    aZip.chop(22);
    const uint64_t z64 = uint64_t(aZip.size());
    Put32(aZip, 0x06064b50);
    Put64(aZip, 44);
    Put16(aZip, 45);
    Put16(aZip, 45);
    Put32(aZip, 0);
    Put32(aZip, 0);
    // Only the count is invented; directory size and offset stay true.
    Put64(aZip, aCount);
    Put64(aZip, aCount);
    Put64(aZip, cdSize);
    Put64(aZip, cdStart);
    Put32(aZip, 0x07064b50);
    Put32(aZip, 0);
    Put64(aZip, z64);
    Put32(aZip, 1);
    Put32(aZip, 0x06054b50);
    Put16(aZip, 0);
    Put16(aZip, 0);
    Put16(aZip, 0xFFFF);
    Put16(aZip, 0xFFFF);
    Put32(aZip, cdSize);
    Put32(aZip, cdStart);
    Put16(aZip, 0);
    return aZip;
}
