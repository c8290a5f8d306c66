#include "panels/richtext/mtPictureObjectU.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <algorithm>

namespace {

// The picture a format names, when the document keeps it as a QImage.
QImage KeptImage(QTextDocument* aDoc, const QTextImageFormat& aFormat)
{
    const QVariant data = aDoc->resource(QTextDocument::ImageResource, QUrl(aFormat.name()));
    return data.userType() == QMetaType::QImage ? data.value<QImage>() : QImage();
}

qint64 PixmapBytes(const QPixmap& aPixmap) { return qint64(aPixmap.width()) * aPixmap.height() * 4; }

} // namespace

TmtPictureObjectHandler::TmtPictureObjectHandler(QTextDocument* aDoc, QTextObjectInterface* aQtHandler)
    : QObject(aDoc)
    , FQtHandler(aQtHandler)
{
    // A new layout of the document starts with Qt's handler again.
    connect(aDoc, &QTextDocument::documentLayoutChanged, this, [this, aDoc] {
        QAbstractTextDocumentLayout* layout = aDoc->documentLayout();
        QTextObjectInterface* qt = layout->handlerForObject(QTextFormat::ImageObject);
        if (qt != this) {
            FQtHandler = qt;
            layout->registerHandler(QTextFormat::ImageObject, this);
        }
    });
}

TmtPictureObjectHandler* TmtPictureObjectHandler::Install(QTextDocument* aDoc)
{
    QAbstractTextDocumentLayout* layout = aDoc->documentLayout();
    QTextObjectInterface* qt = layout->handlerForObject(QTextFormat::ImageObject);
    if (auto* own = dynamic_cast<TmtPictureObjectHandler*>(qt))
        return own;
    auto* handler = new TmtPictureObjectHandler(aDoc, qt);
    layout->registerHandler(QTextFormat::ImageObject, handler);
    return handler;
}

QSizeF TmtPictureObjectHandler::intrinsicSize(
    QTextDocument* aDoc, int aPosInDocument, const QTextFormat& aFormat)
{
    const QTextImageFormat format = aFormat.toImageFormat();
    const QImage image = KeptImage(aDoc, format);
    if (image.isNull() || !FQtHandler)
        return FQtHandler ? FQtHandler->intrinsicSize(aDoc, aPosInDocument, aFormat) : QSizeF();
    // The size the format gives, the picture's own where it gives none (the
    // other side in the picture's proportion), as Qt's handler finds it.
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width());
    const int height = qRound(format.height());
    const QSizeF own = image.deviceIndependentSize();
    QSize size(width, height);
    if (!hasWidth)
        size.setWidth(hasHeight ? qRound(height * (own.width() / own.height())) : qRound(own.width()));
    if (!hasHeight)
        size.setHeight(hasWidth ? qRound(width * (own.height() / own.width())) : qRound(own.height()));
    // Qt's handler then scales it for the layout's paint device; asked with
    // the size given and no picture to copy, it gives that scaled size.
    QTextImageFormat sized;
    sized.setWidth(size.width());
    sized.setHeight(size.height());
    return FQtHandler->intrinsicSize(aDoc, aPosInDocument, sized);
}

void TmtPictureObjectHandler::drawObject(QPainter* aPainter, const QRectF& aRect, QTextDocument* aDoc,
    int aPosInDocument, const QTextFormat& aFormat)
{
    const QTextImageFormat format = aFormat.toImageFormat();
    const QImage image = KeptImage(aDoc, format);
    if (image.isNull()) {
        if (FQtHandler)
            FQtHandler->drawObject(aPainter, aRect, aDoc, aPosInDocument, aFormat);
        return;
    }
    // The size it shows at in the device's pixels; drawn turned (a turned
    // table cell) or larger than it is, it is drawn from its own pixels.
    QSize device = image.size();
    const QTransform t = aPainter->combinedTransform();
    if (t.type() <= QTransform::TxScale) {
        const qreal ratio = aPainter->device() ? aPainter->device()->devicePixelRatioF() : 1.0;
        const QRectF shown = t.mapRect(aRect);
        const QSize wanted = QSizeF(shown.width() * ratio, shown.height() * ratio).toSize();
        if (!wanted.isEmpty() && (wanted.width() < image.width() || wanted.height() < image.height()))
            device = wanted;
    }
    const QPixmap& pixmap = Prepared(format.name(), image, device);
    aPainter->drawPixmap(aRect, pixmap, QRectF(pixmap.rect()));
}

const QPixmap& TmtPictureObjectHandler::Prepared(
    const QString& aName, const QImage& aImage, const QSize& aDeviceSize)
{
    const qint64 key = aImage.cacheKey();
    ++FUses;
    for (TEntry& e : FCache)
        if (e.ImageKey == key && e.DeviceSize == aDeviceSize && e.Name == aName) {
            e.LastUse = FUses;
            return e.Pixmap;
        }
    ++FPreparations;
    TEntry entry;
    entry.Name = aName;
    entry.ImageKey = key;
    entry.DeviceSize = aDeviceSize;
    entry.Pixmap = QPixmap::fromImage(aDeviceSize == aImage.size()
            ? aImage
            : aImage.scaled(aDeviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    entry.LastUse = FUses;
    // The pictures drawn least lately go first when the cache is full; the
    // new one always stays.
    qint64 bytes = PixmapBytes(entry.Pixmap);
    for (const TEntry& e : FCache)
        bytes += PixmapBytes(e.Pixmap);
    while (bytes > kCacheBytes && !FCache.empty()) {
        auto oldest = std::min_element(FCache.begin(), FCache.end(),
            [](const TEntry& a, const TEntry& b) { return a.LastUse < b.LastUse; });
        bytes -= PixmapBytes(oldest->Pixmap);
        FCache.erase(oldest);
    }
    FCache.push_back(std::move(entry));
    return FCache.back().Pixmap;
}
