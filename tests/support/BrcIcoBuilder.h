#pragma once

// Builds small .ico files byte by byte for the tests: each entry a bitmap of
// 4, 8, 16, 24 or 32 bits per pixel (palette, bottom-up rows, AND mask) or a
// PNG picture. The header and directory follow the file format; a test can
// damage the bytes afterwards.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <functional>

namespace BrcIco {

struct TEntry {
    int Width = 16; // the directory's width and height bytes (256 is stored as 0)
    int Height = 16;
    int Bits = 32; // bits per pixel of the bitmap; ignored for PNG
    int DirBitCount = -1; // the directory's bit count; -1: Bits
    int ColorCount = 0; // the directory's colour count
    // Pixel value at (x, y), y = 0 the top row: for 4 and 8 bits a palette
    // index, for 16 bits the 5-5-5 word, else 0xAARRGGBB.
    std::function<uint32_t(int x, int y)> Pixel = [](int, int) { return 0xFF0000FFu; };
    // AND-mask bit at (x, y) (only written, the reader uses it for 4 bits).
    std::function<bool(int x, int y)> Masked = [](int, int) { return false; };
    QList<uint32_t> Palette; // 0x00RRGGBB, padded with black
    bool Png = false; // store a PNG of Pixel's colours instead of a bitmap
    QByteArray Raw; // when not empty, the entry's block as it stands
};

inline void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}
inline int Stride(int w, int bits) { return ((w * bits + 31) / 32) * 4; }

inline QByteArray Block(const TEntry& e)
{
    if (!e.Raw.isEmpty())
        return e.Raw;
    if (e.Png) {
        QImage img(e.Width, e.Height, QImage::Format_ARGB32);
        for (int y = 0; y < e.Height; ++y)
            for (int x = 0; x < e.Width; ++x)
                img.setPixel(x, y, e.Pixel(x, y));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return png;
    }
    QByteArray b;
    Put32(b, 40);
    Put32(b, uint32_t(e.Width));
    Put32(b, uint32_t(e.Height * 2));
    Put16(b, 1);
    Put16(b, e.Bits);
    b.append(QByteArray(24, '\0'));
    const int colors = e.Bits == 4 ? 16 : e.Bits == 8 ? 256 : e.Bits == 1 ? 2 : 0;
    for (int i = 0; i < colors; ++i)
        Put32(b, i < e.Palette.size() ? e.Palette[i] : 0u);
    const int stride = Stride(e.Width, e.Bits);
    for (int row = e.Height - 1; row >= 0; --row) { // bottom-up
        QByteArray line(stride, '\0');
        for (int x = 0; x < e.Width; ++x) {
            const uint32_t v = e.Pixel(x, row);
            switch (e.Bits) {
            case 1:
                if (v)
                    line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
                break;
            case 4:
                line[x / 2] = char(line[x / 2] | ((x & 1) ? (v & 0xF) : ((v & 0xF) << 4)));
                break;
            case 8:
                line[x] = char(v);
                break;
            case 16:
                line[x * 2] = char(v & 0xFF);
                line[x * 2 + 1] = char((v >> 8) & 0xFF);
                break;
            case 24:
                line[x * 3] = char(v & 0xFF);
                line[x * 3 + 1] = char((v >> 8) & 0xFF);
                line[x * 3 + 2] = char((v >> 16) & 0xFF);
                break;
            case 32:
                line[x * 4] = char(v & 0xFF);
                line[x * 4 + 1] = char((v >> 8) & 0xFF);
                line[x * 4 + 2] = char((v >> 16) & 0xFF);
                line[x * 4 + 3] = char((v >> 24) & 0xFF);
                break;
            }
        }
        b.append(line);
    }
    const int maskStride = Stride(e.Width, 1);
    for (int row = e.Height - 1; row >= 0; --row) {
        QByteArray line(maskStride, '\0');
        for (int x = 0; x < e.Width; ++x)
            if (e.Masked(x, row))
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        b.append(line);
    }
    return b;
}

// The whole file: header (reserved 0, type aType), directory, blocks in order.
inline QByteArray File(const QList<TEntry>& aEntries, int aType = 1)
{
    QByteArray head;
    Put16(head, 0);
    Put16(head, aType);
    Put16(head, int(aEntries.size()));
    QList<QByteArray> blocks;
    for (const TEntry& e : aEntries)
        blocks << Block(e);
    uint32_t offset = uint32_t(6 + 16 * aEntries.size());
    QByteArray dir;
    QByteArray data;
    for (int i = 0; i < aEntries.size(); ++i) {
        const TEntry& e = aEntries[i];
        dir.append(char(e.Width >= 256 ? 0 : e.Width));
        dir.append(char(e.Height >= 256 ? 0 : e.Height));
        dir.append(char(e.ColorCount));
        dir.append('\0');
        Put16(dir, 1);
        Put16(dir, e.DirBitCount >= 0 ? e.DirBitCount : (e.Png ? 32 : e.Bits));
        Put32(dir, uint32_t(blocks[i].size()));
        Put32(dir, offset);
        offset += uint32_t(blocks[i].size());
        data.append(blocks[i]);
    }
    return head + dir + data;
}

// One entry of aWidth pixels square, 32 bits, all of aColor (0xAARRGGBB).
inline TEntry Solid(int aWidth, uint32_t aColor, int aBits = 32)
{
    TEntry e;
    e.Width = e.Height = aWidth;
    e.Bits = aBits;
    e.Pixel = [aColor](int, int) { return aColor; };
    return e;
}

} // namespace BrcIco
