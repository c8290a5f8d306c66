#pragma once

// Small image routines: 32-bit bitmaps to PNG-ready images with straight alpha,
// the registry of picture file formats, a rectangle's drop shadow, and the
// Windows colour values (TColor, 0x00BBGGRR) of the icon caches.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

using TColor = qint32; // 0x00BBGGRR; negative values (0xFF0000nn) name system colours

// The colour of a TColor: red in the low byte; a system colour (high byte 0xFF)
// is taken from the application palette (window text, window, button face, ...).
QColor TColorToQColor(TColor aColor);

// A new image with straight (non-premultiplied) alpha from a 32-bit bitmap: the
// alpha bytes are kept; the colour of a premultiplied bitmap is divided by its
// alpha (c / a x 255, halves rounded to even), so soft glyph edges keep their
// full colour. Pixels with alpha 0 become fully transparent black. A bitmap
// without premultiplication is copied unchanged.
QImage BitmapToPngWithAlpha(const QImage& aBitmap);

// Registers aGraphicClass (a class name such as "TPngImage") for a file
// extension (one leading "." is dropped) unless that class is already the one
// found for it.
void RegisterPictureFormat(
    const QString& aExtension, const QString& aGraphicClass, const QString& aDescription);
// The class most recently registered for the extension (case ignored), or empty.
QString FindRegisteredGraphicClass(const QString& aExtension);
// Number of registrations made so far.
int RegisteredPictureFormatCount();

// A 3-pixel shadow below and right of aRect, darkest next to it. The painter's
// pen is restored afterwards.
void DrawRectShadow(const QRect& aRect, QPainter& aCanvas);
