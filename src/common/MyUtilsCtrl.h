#pragma once

// Picture and key routines of TmtHelper that need no widgets: 32-bit bitmap
// conversions, colour keying, virtual keys to characters and screen facts.
// 32-bit bitmaps are QImage in Format_ARGB32 (straight alpha).

#include "kz/KzKeysU.h"

#include <QChar>
#include <QIcon>
#include <QImage>
#include <QPicture>
#include <QRgb>

class TmtHelperCtrl {
public:
    // resultBmp becomes a copy of aBmp32's pixels (alpha kept). True.
    bool Bmp32ToBmp(const QImage& aBmp32, QImage& resultBmp) const;
    // A null picture leaves destBmp alone. A vector picture or an icon is drawn
    // onto destBmp at (0, 0) (an empty destBmp is first sized to the picture);
    // a bitmap is assigned.
    void PictureToBitmap32(const QPicture& srcPic, QImage& destBmp) const;
    void PictureToBitmap32(const QIcon& srcPic, QImage& destBmp) const;
    void PictureToBitmap32(const QImage& srcPic, QImage& destBmp) const;
    // Every pixel whose red, green and blue equal aColor's gets alpha 0 (its colour
    // bytes stay). A bitmap of fewer than two pixels is left as it is.
    void SetTransparentColor(QImage& aBmp, QRgb aColor) const;
    // The character of a key on a United States keyboard; "shifted" only when the
    // shift state is exactly Shift. #0 for every other key (letters included).
    QChar VirtualKeyToChar(int aKey, TShiftState aShift) const;
    // Height of the strip that the desktop's panels take from the primary screen.
    int GetTaskbarHeight() const;
    // The window system reports no swapped mouse buttons here: false.
    bool IsPrimaryMouseButtonSwitched() const;
};
