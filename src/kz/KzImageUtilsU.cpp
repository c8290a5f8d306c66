/*
 * Converts colour values and bitmaps, keeps a list of picture formats and draws a rectangle's
 * shadow; these parts do not depend on each other. The format list is the only shared state and is
 * guarded by gFormatsLock. Registrations are appended and the search runs from the end, so a later
 * class hides an earlier one for the same extension without removing it.
 */
#include "kz/KzImageUtilsU.h"

#include <QGuiApplication>
#include <QList>
#include <QMutex>
#include <QPainter>
#include <QPalette>
#include <cmath>

QColor TColorToQColor(TColor aColor)
{
    const quint32 v = quint32(aColor);
    // Only a high byte of 0xFF selects the palette; any other high byte is ignored. For example
    // 0x000000FF gives red 255 with green and blue 0, while 0xFF00000F has index 15 and gives the
    // button colour.
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (v & 0xFF) {
        case 5: // window
            return pal.color(QPalette::Base);
        case 8: // window text
            return pal.color(QPalette::Text);
        case 13: // highlight
            return pal.color(QPalette::Highlight);
        case 14: // highlight text
            return pal.color(QPalette::HighlightedText);
        case 15: // button face
            return pal.color(QPalette::Button);
        case 17: // grey text
            return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: // button text
            return pal.color(QPalette::ButtonText);
        default:
            return pal.color(QPalette::WindowText);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QImage BitmapToPngWithAlpha(const QImage& aBitmap)
{
    if (aBitmap.isNull())
        return QImage();
    const bool premultiplied = aBitmap.format() == QImage::Format_ARGB32_Premultiplied;
    // Read the stored bytes as they are: no conversion of the colour values.
    const QImage src = premultiplied ? aBitmap : aBitmap.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (!premultiplied) {
                line[x] = p;
            } else if (a == 0) {
                line[x] = 0;
            } else {
                // With a = 128, c = 64 gives 127.5 and rounds to the even 128, while c = 200 gives
                // about 398 and is capped at 255. The alpha 0 case is handled before this, so the
                // division is always defined.
                auto un = [a](int c) {
                    const double v = std::nearbyint(double(c) * 255.0 / double(a));
                    return int(std::min(255.0, v)); // data claiming premultiplication may exceed a
                };
                line[x] = qRgba(un(qRed(p)), un(qGreen(p)), un(qBlue(p)), a);
            }
        }
    }
    return out;
}

namespace {

struct TPictureFormat {
    QString Extension;
    QString GraphicClass;
    QString Description;
};

QMutex gFormatsLock;
QList<TPictureFormat>& Formats()
{
    static QList<TPictureFormat> list;
    return list;
}

QString NormalizedExt(const QString& aExtension)
{
    return aExtension.startsWith(QLatin1Char('.')) ? aExtension.mid(1) : aExtension;
}

// The caller must hold gFormatsLock. The mutex is not recursive, so locking it here would deadlock
// both callers.
QString FindLocked(const QString& aExt)
{
    const auto& list = Formats();
    for (auto it = list.crbegin(); it != list.crend(); ++it) // most recent first
        if (it->Extension.compare(aExt, Qt::CaseInsensitive) == 0)
            return it->GraphicClass;
    return QString();
}

} // namespace

void RegisterPictureFormat(
    const QString& aExtension, const QString& aGraphicClass, const QString& aDescription)
{
    const QString ext = NormalizedExt(aExtension);
    QMutexLocker lock(&gFormatsLock);
    // Check and append share one lock, so two threads cannot both add the same pair. Only the
    // latest class is compared: registering A, B and A again for one extension makes three entries
    // and A is found. An empty class for an unknown extension equals the not-found result and is
    // not added.
    if (FindLocked(ext) == aGraphicClass)
        return;
    Formats().append({ ext, aGraphicClass, aDescription });
}

QString FindRegisteredGraphicClass(const QString& aExtension)
{
    QMutexLocker lock(&gFormatsLock);
    return FindLocked(NormalizedExt(aExtension));
}

int RegisteredPictureFormatCount()
{
    QMutexLocker lock(&gFormatsLock);
    return int(Formats().size());
}

void DrawRectShadow(const QRect& aRect, QPainter& aCanvas)
{
    // Windows rectangles: Right and Bottom are the exclusive edges.
    const int left = aRect.left();
    const int top = aRect.top();
    // Computed from the width because QRect::right() is one less: left 10 and width 5 give 15
    // here, not 14.
    const int right = aRect.left() + aRect.width();
    const int bottom = aRect.top() + aRect.height();
    static const QColor kShades[3]
        = { QColor(0x85, 0x83, 0x81), QColor(0xA0, 0x9E, 0x9B), QColor(0xC7, 0xC3, 0xC0) };
    const QPen saved = aCanvas.pen();
    for (int i = 0; i < 3; ++i) {
        aCanvas.setPen(kShades[i]);
        // Each pass moves both lines one pixel right and down: with left 10, right 15 and bottom
        // 20, the first row lies at y = 21 from x = 11 to 16.
        aCanvas.drawLine(left + 1 + i, bottom + 1 + i, right + 1 + i, bottom + 1 + i);
        aCanvas.drawLine(right + 1 + i, bottom + 1 + i, right + 1 + i, top + 1 + i);
    }
    aCanvas.setPen(saved);
}
