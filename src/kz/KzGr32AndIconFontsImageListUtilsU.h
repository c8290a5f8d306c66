#pragma once

// The glyph cache for direct drawing: images in premultiplied ARGB, the form
// that blends fastest. Same keys and rules as TIconPngImageCache.

#include "kz/KzIconFontsImageListUtilsU.h"

using TBitmap32Dict = TKzImageDict;

class TIconBitmap32Cache : public TKzIconCacheBase {
public:
    // aDefaultBitmap32ResamplerClass names the resampling of the images when they
    // are drawn scaled ("TLinearResampler": smooth); stored as the image text
    // "Resampler" of every new image.
    explicit TIconBitmap32Cache(const QString& ADefaultBitmap32ResamplerClass);

    const QString& DefaultBitmap32ResamplerClass() const { return FDefaultBitmap32ResamplerClass; }
    void SetDefaultBitmap32ResamplerClass(const QString& aValue);

    // Owned by the cache. Raises Exception "Failed adding new icon!" when the
    // glyph cannot be rendered (nothing is added then); nullptr when missing and
    // not aCreateIfNoExisting.
    QImage* GetBitmap32(
        int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting);

private:
    QString FDefaultBitmap32ResamplerClass;
};
