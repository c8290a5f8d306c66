#pragma once

// Pictures from bytes nobody vouches for (the documents, notes and topic
// pictures of a map, a file or the clipboard put into an editor), read within
// a memory bound. A decoder may allocate for what a picture's header claims
// before it reads the bytes that follow: libpng allocates the whole length a
// chunk claims (a 324-byte file can claim gigabytes for its text). So before
// any decoder sees the bytes, the picture's format is told from its first
// bytes and, for PNG, every chunk's length is checked against the bytes that
// are there; the size in pixels is taken from the header and checked against
// the caller's bounds; only then is the picture decoded, into an image of that
// size.
//
// The formats rich text shows (PNG, JPEG, GIF, BMP) are the default; a
// caller that takes every format Qt reads (a topic's picture) still gets the
// PNG check for a PNG. Any thread.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QIODevice;
class QMimeData;

struct TmtPictureHeader {
    // Qt's name of the format ("png", "jpeg", ...); empty when the bytes are
    // no picture of the formats asked for, or their structure does not hold.
    QByteArray Format;
    // The size the header gives; invalid when Format is empty.
    QSize Size;
    bool IsValid() const { return !Format.isEmpty() && Size.isValid() && !Size.isEmpty(); }
    qint64 Pixels() const { return IsValid() ? qint64(Size.width()) * Size.height() : 0; }
};

class TmtPictureReader {
public:
    TmtPictureReader() = delete;

    // PNG, JPEG, GIF and BMP: what rich text shows.
    static const QList<QByteArray>& RichTextFormats();

    // What the picture in aDevice (seekable, read from its current position)
    // is, from its header alone, once its structure holds; aFormats: the
    // formats taken (empty: any Qt reads). The device is left where it was.
    static TmtPictureHeader Header(QIODevice& aDevice, const QList<QByteArray>& aFormats = RichTextFormats());
    static TmtPictureHeader Header(
        const QByteArray& aBytes, const QList<QByteArray>& aFormats = RichTextFormats());

    // The picture decoded, when Header finds it and it has at most aMaxSide
    // pixels a side and aMaxPixels pixels; else a null image, and aWhy (when
    // given) says why in a few words.
    static QImage Read(QIODevice& aDevice, int aMaxSide, qint64 aMaxPixels,
        const QList<QByteArray>& aFormats = RichTextFormats(), QString* aWhy = nullptr);
    static QImage Read(const QByteArray& aBytes, int aMaxSide, qint64 aMaxPixels,
        const QList<QByteArray>& aFormats = RichTextFormats(), QString* aWhy = nullptr);
    // The same, decoded no larger than aWithin (the aspect kept; a decoder
    // that can, such as JPEG's, decodes only those pixels) and turned as its
    // camera noted: a picture to be looked at rather than kept. The bounds
    // hold for the picture's own size.
    static QImage ReadWithin(QIODevice& aDevice, int aMaxSide, qint64 aMaxPixels, const QSize& aWithin,
        const QList<QByteArray>& aFormats = RichTextFormats(), QString* aWhy = nullptr);
    // The picture of a regular file of at most aMaxBytes (a device or pipe is
    // not read), as Read does.
    static QImage ReadFile(const QString& aFileName, qint64 aMaxBytes, int aMaxSide, qint64 aMaxPixels,
        const QList<QByteArray>& aFormats = RichTextFormats(), QString* aWhy = nullptr);
    // The same, as ReadWithin does.
    static QImage ReadFileWithin(const QString& aFileName, qint64 aMaxBytes, int aMaxSide, qint64 aMaxPixels,
        const QSize& aWithin, const QList<QByteArray>& aFormats = RichTextFormats(), QString* aWhy = nullptr);

    // A picture on the clipboard or in a drop: the bytes of its first
    // picture format read as Read does (Qt's own conversion would hand them
    // to the decoder unchecked); a picture the program put there itself is
    // taken as it is. Null when there is none or it cannot be read.
    static QImage FromMimeData(const QMimeData& aData, int aMaxSide, qint64 aMaxPixels);

    // True when the bytes of a PNG from aDevice's position on hold whole
    // chunks to their end (or to the chunk "IEND"), each no longer than the
    // bytes left. The device is left where it was.
    static bool PngChunksFit(QIODevice& aDevice);
};
