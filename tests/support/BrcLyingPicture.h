#pragma once

// A picture of a few hundred bytes that lies about its size: a sound PNG of
// one pixel with a text chunk, before its pixels, whose length field claims
// far more bytes than the file has (the chunk's check sum is left zero: a
// decoder allocates what the length claims before it checks). A reader that
// hands it to the decoder unchecked takes gigabytes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <sys/resource.h>

namespace BrcLying {

// The PNG, its text chunk claiming aClaimed bytes.
inline QByteArray Png(quint32 aClaimed = 1811939365u)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    pixel.save(&buf, "PNG");
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(aClaimed, chunk.data());
    chunk += QByteArray("tEXtComment\0", 12) + QByteArray(240, 'x') + QByteArray(4, '\0');
    png.insert(png.indexOf("IDAT") - 4, chunk);
    return png;
}

// The most resident memory this process has had, in MiB.
inline long PeakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

} // namespace BrcLying
