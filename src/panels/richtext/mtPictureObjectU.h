#pragma once

// The pictures of an editor's document (the topic document editor, the notes
// editor) drawn from a cache. Qt's own handler makes a pixmap of a picture
// kept as a QImage every time it lays the picture out or draws it: a copy of
// all its pixels, 0.1 to 0.4 s for a picture of 30 million pixels, and so on
// every blink of the caret beside it. This handler keeps each picture as it
// was last drawn: scaled to the size it shows at, in the device's pixels, and
// made a pixmap once; a paint draws that. The picture is scaled again only
// when the size it shows at or its pixels change. Its size in the layout is
// the one Qt's handler gives, found without the copy.
//
// Pictures kept otherwise (as a pixmap or as bytes) and missing ones are left
// to Qt's handler. GUI thread only.

#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>
#include <vector>

class QTextDocument;

class TmtPictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Becomes the picture handler of aDoc's layout (a child of aDoc); Qt's
    // handler stays the one asked for what this one leaves to it.
    static TmtPictureObjectHandler* Install(QTextDocument* aDoc);

    QSizeF intrinsicSize(QTextDocument* aDoc, int aPosInDocument, const QTextFormat& aFormat) override;
    void drawObject(QPainter* aPainter, const QRectF& aRect, QTextDocument* aDoc, int aPosInDocument,
        const QTextFormat& aFormat) override;

    // How many times a picture was made ready for drawing (scaled and made a
    // pixmap) since the handler was installed.
    int Preparations() const { return FPreparations; }

    // The most the cache holds: its pixmaps' bytes together.
    static constexpr qint64 kCacheBytes = 64LL * 1024 * 1024;

private:
    TmtPictureObjectHandler(QTextDocument* aDoc, QTextObjectInterface* aQtHandler);

    struct TEntry {
        QString Name;
        qint64 ImageKey = 0;
        QSize DeviceSize;
        QPixmap Pixmap;
        quint64 LastUse = 0;
    };
    // The picture aImage (named aName) ready to draw at aDeviceSize pixels.
    const QPixmap& Prepared(const QString& aName, const QImage& aImage, const QSize& aDeviceSize);

    QTextObjectInterface* FQtHandler; // the layout's; not owned
    std::vector<TEntry> FCache;
    quint64 FUses = 0;
    int FPreparations = 0;
};
