#pragma once

// Caches of rendered icon-font glyphs. Rendering a glyph is slow, so every
// glyph is kept, keyed by font, glyph code, colour and size, until ClearCache or
// the cache's end; there is no size limit. GUI thread only.
//
// Key: "<font>_<code>_<colour>_<size>", the numbers in upper-case hexadecimal of
// at least 5, 8 and 3 digits, e.g. "Material Design Icons Desktop_F0415_000000FF_018".
// The font name "Material Design Icons Desktop" stands for the program's icon
// font (platform/mtIconFont.h), whatever its installed family is called.

#include "kz/KzImageUtilsU.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

// A dictionary from text (case-sensitive) to images. With aOwnsObjects the
// dictionary frees its images; otherwise the caller keeps them alive.
class TKzImageDict {
public:
    explicit TKzImageDict(bool aOwnsObjects = true, int ACapacity = 0);
    ~TKzImageDict();
    TKzImageDict(const TKzImageDict&) = delete;
    TKzImageDict& operator=(const TKzImageDict&) = delete;

    QImage* Find(const QString& aKey) const;
    // Adds or replaces; a replaced owned image is freed.
    void Add(const QString& aKey, QImage* aImage);
    void Clear();
    int Count() const { return int(FItems.size()); }

private:
    bool FOwnsObjects;
    std::unordered_map<QString, QImage*> FItems;
};
using TPngImageDict = TKzImageDict;

inline const QString& KzDefaultIconFontName()
{
    static const QString s = QStringLiteral("Material Design Icons Desktop");
    return s;
}

// The cache key of a glyph (see above).
QString KzIconCacheKey(int aIconCode, TColor aColor, int aSize, const QString& aFontName);
// Renders one glyph centred on a transparent aSize x aSize image (premultiplied
// ARGB, anti-aliased). A null image when aSize is not positive or the font is
// not available.
QImage KzRenderIconGlyph(int aIconCode, TColor aColor, int aSize, const QString& aFontName);

// What both glyph caches share: the default font, the keyed dictionary and the
// look-up-or-render step.
class TKzIconCacheBase {
public:
    const QString& DefaultFontName() const { return FDefaultFontName; }
    void SetDefaultFontName(const QString& aValue);
    // The key of a glyph; an empty font name means DefaultFontName.
    QString GenerateIconCacheKey(int aIconCode, TColor aColor, int aSize, const QString& aFontName) const;
    // Frees every cached image.
    void ClearCache();
    int Count() const { return FInternalDict.Count(); }

protected:
    TKzIconCacheBase();
    ~TKzIconCacheBase();
    // The cached image; when missing and aCreateIfNoExisting, aMake turns the
    // rendered glyph (a null image when it cannot be rendered) into the image to
    // keep (nullptr: nothing is kept) and it is added under the key.
    QImage* Lookup(int aIconCode, TColor aColor, int aSize, const QString& aFontName,
        bool aCreateIfNoExisting, const std::function<QImage*(QImage aGlyph)>& aMake);

private:
    QString FDefaultFontName;
    TKzImageDict FInternalDict;
};

// Glyphs as images with straight alpha, ready to be saved as PNG.
class TIconPngImageCache : public TKzIconCacheBase {
public:
    // The cached image (owned by the cache: never free it), rendered and added
    // when missing and aCreateIfNoExisting; nullptr when missing otherwise or when
    // the glyph cannot be rendered. An empty font name means DefaultFontName.
    QImage* GetPngImage(
        int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting);
    // The image in PNG format; empty when GetPngImage gives nullptr.
    QByteArray GetPngImageAsBytes(
        int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting);
};
