/*
 * Turns pictures, icons and images into straight-alpha 32-bit images, makes one colour of an image
 * transparent, and answers questions about keys and the screen. The methods keep no state; image
 * results go into the caller's own QImage. The picture and icon overloads paint over what destBmp
 * already holds, while the image overload replaces it.
 */
#include "common/MyUtilsCtrl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

bool TmtHelperCtrl::Bmp32ToBmp(const QImage& aBmp32, QImage& resultBmp) const
{
    resultBmp = aBmp32.convertToFormat(QImage::Format_ARGB32);
    return true;
}

void TmtHelperCtrl::PictureToBitmap32(const QPicture& srcPic, QImage& destBmp) const
{
    if (srcPic.isNull())
        return;
    const QRect r = srcPic.boundingRect();
    if (destBmp.isNull()) {
        // A picture with an empty bounding rectangle would otherwise give a null image, which
        // QPainter cannot paint on.
        destBmp = QImage(r.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        destBmp.fill(Qt::transparent);
    }
    QPainter p(&destBmp);
    // A bounding rectangle that starts at (10, 5) is drawn at (-10, -5), so its corner lands on
    // (0, 0).
    p.drawPicture(-r.topLeft(), srcPic);
}

void TmtHelperCtrl::PictureToBitmap32(const QIcon& srcPic, QImage& destBmp) const
{
    if (srcPic.isNull())
        return;
    if (destBmp.isNull()) {
        const QList<QSize> sizes = srcPic.availableSizes();
        destBmp = QImage(sizes.isEmpty() ? QSize(32, 32) : sizes.first(), QImage::Format_ARGB32);
        destBmp.fill(Qt::transparent);
    }
    const QImage icon = srcPic.pixmap(destBmp.size()).toImage();
    QPainter p(&destBmp);
    p.drawImage(0, 0, icon);
}

void TmtHelperCtrl::PictureToBitmap32(const QImage& srcPic, QImage& destBmp) const
{
    if (srcPic.isNull())
        return;
    destBmp = srcPic.convertToFormat(QImage::Format_ARGB32);
}

void TmtHelperCtrl::SetTransparentColor(QImage& aBmp, QRgb aColor) const
{
    // The product is taken in 64 bits because width times height can overflow an int.
    if (qint64(aBmp.width()) * aBmp.height() < 2)
        return;
    if (aBmp.format() != QImage::Format_ARGB32)
        aBmp = aBmp.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = aColor & 0x00FFFFFF;
    for (int y = 0; y < aBmp.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(aBmp.scanLine(y));
        for (int x = 0; x < aBmp.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] &= 0x00FFFFFF;
    }
}

QChar TmtHelperCtrl::VirtualKeyToChar(int aKey, TShiftState aShift) const
{
    const bool shifted = aShift == ssShift;
    // Key 50 with Shift takes index 2 of the string, "@"; without Shift the code itself is the
    // character "2".
    if (aKey >= 48 && aKey <= 57)
        return shifted ? QChar::fromLatin1(")!@#$%^&*("[aKey - 48]) : QChar(char16_t(aKey));
    // Shift makes no difference here: 101 gives "5" either way.
    if (aKey >= 96 && aKey <= 105)
        return QChar(char16_t('0' + aKey - 96));
    struct TOem {
        int Key;
        char Plain;
        char Shifted;
    };
    static constexpr TOem kKeys[] = { { 106, '*', '*' }, { 107, '+', '+' }, { 109, '-', '-' },
        { 110, '.', '.' }, { 111, '/', '/' }, { 186, ';', ':' }, { 187, '=', '+' }, { 188, ',', '<' },
        { 189, '-', '_' }, { 190, '.', '>' }, { 191, '/', '?' }, { 192, '`', '~' }, { 219, '[', '{' },
        { 220, '\\', '|' }, { 221, ']', '}' }, { 222, '\'', '"' } };
    for (const TOem& k : kKeys)
        if (k.Key == aKey)
            return QChar::fromLatin1(shifted ? k.Shifted : k.Plain);
    return QChar(0);
}

int TmtHelperCtrl::GetTaskbarHeight() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() - s->availableGeometry().height() : 0;
}

bool TmtHelperCtrl::IsPrimaryMouseButtonSwitched() const { return false; }
