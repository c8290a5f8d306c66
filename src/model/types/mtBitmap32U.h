#pragma once

// A 32-bit picture of the model: the pixels of a topic's picture and of a legacy
// icon. Pixels are TColor32 values (0xAARRGGBB, not premultiplied) held in a
// QImage of format ARGB32; the draw settings (master alpha, draw and combine
// mode, resampler) travel with the pixels because the map file and the painter
// treat them as part of the picture.
//
// Stream form: a Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER,
// 32 bits per pixel, BI_RGB, bytes blue-green-red-alpha), rows bottom-up unless
// written top-down. This is the form the map file stores under "images\" and
// "icons\"; other 32-, 24- or fewer-bit bitmaps and the picture formats Qt reads
// are accepted on reading.
//
// Pictures from map files and from disk are hostile: decoding refuses sizes above
// MaxSide pixels per side or MaxPixels in all, and truncated data, before any
// large allocation.

#include "model/types/mtColorU.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class QIODevice;

enum TDrawMode : int { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum TCombineMode : int { cmBlend, cmMerge };

// Resampler names used in the model (the class names of the original graphics
// library, kept because they describe the scaling wanted).
inline const char* const LinearResamplerClass = "TLinearResampler";
inline const char* const NearestResamplerClass = "TNearestResampler";

class TmtBitmap32 {
public:
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

    TmtBitmap32() = default;

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull(); }

    // Resizes to aWidth x aHeight pixels, all transparent black (0). A size of 0
    // in either direction, or one above the limits, leaves an empty bitmap; the
    // result says whether the requested size was taken.
    bool SetSize(int aWidth, int aHeight);
    void Clear(TColor32 aColor);

    TColor32 Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor32 aColor);

    // The pixels (Format_ARGB32). SetImage converts whatever it is given.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& aImage);

    // 0..255; 255 draws the pixels with their own alpha only.
    uint32_t MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(uint32_t aValue) { FMasterAlpha = aValue > 255 ? 255 : aValue; }
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode aValue) { FDrawMode = aValue; }
    TCombineMode CombineMode() const { return FCombineMode; }
    void SetCombineMode(TCombineMode aValue) { FCombineMode = aValue; }
    const QString& ResamplerClassName() const { return FResampler; }
    void SetResamplerClassName(const QString& aName) { FResampler = aName; }

    // Copies pixels and draw settings.
    void Assign(const TmtBitmap32& aSource);

    // Draws aSrcRect of this bitmap scaled onto aDstRect of aDst by this bitmap's
    // draw mode: dmOpaque copies; the other modes blend by each pixel's alpha times
    // MasterAlpha (cmBlend: the result is opaque where anything is drawn; cmMerge:
    // the alpha channels are combined). Linear resampling smooths the scaling.
    void DrawTo(TmtBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const;

    // Every pixel whose red, green and blue equal aColor's gets alpha 0 (its colour
    // stays). Bitmaps of fewer than two pixels are left alone.
    void SetTransparentColor(TColor32 aColor);

    // Stream form above. SaveToStream returns false for an empty bitmap or a write
    // error. LoadFromStream reads from the device's current position; on failure
    // the bitmap is unchanged and false is returned.
    bool SaveToStream(QIODevice& aStream, bool aTopDown = false) const;
    bool LoadFromStream(QIODevice& aStream);
    QByteArray ToBmpBytes(bool aTopDown = false) const;
    bool LoadFromBytes(const QByteArray& aBytes);

    // Atomic write of the stream form (rows top-down) to a file.
    bool SaveToFile(const QString& aFileName) const;

    // Decodes a picture file or buffer (any format Qt reads) within the size
    // limits; a null image when unreadable or too large.
    static QImage ReadPictureFile(const QString& aFileName, QString* aError = nullptr);
    static QImage ReadPictureBytes(const QByteArray& aBytes, QString* aError = nullptr);

private:
    QImage FImage;
    uint32_t FMasterAlpha = 255;
    TDrawMode FDrawMode = dmOpaque;
    TCombineMode FCombineMode = cmBlend;
    QString FResampler = QString::fromLatin1(NearestResamplerClass);
};
