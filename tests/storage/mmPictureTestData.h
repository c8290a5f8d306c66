#pragma once

// Pictures for the tests of the readers: a sound PNG and the same with a
// chunk that claims far more bytes than the file has.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

// A picture of 80 x 50 pixels in aColor.
inline QByteArray BoundedTestPng(const QColor& aColor)
{
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(aColor);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return png;
}

// The same with a text chunk before its pixels that claims 1,811,939,365 bytes.
inline QByteArray LyingPng()
{
    QByteArray png = BoundedTestPng(QColor(255, 0, 0));
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(1811939365u, chunk.data());
    chunk += QByteArray("tEXtComment\0lying", 17) + QByteArray(4, '\0');
    png.insert(png.indexOf("IDAT") - 4, chunk);
    return png;
}
