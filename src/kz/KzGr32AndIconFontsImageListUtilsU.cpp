#include "kz/KzGr32AndIconFontsImageListUtilsU.h"

#include "platform/mtExceptions.h"

TIconBitmap32Cache::TIconBitmap32Cache(const QString& ADefaultBitmap32ResamplerClass)
    : FDefaultFontName(KzDefaultIconFontName())
    , FInternalDict(true, 0)
    , FDefaultBitmap32ResamplerClass(ADefaultBitmap32ResamplerClass)
{
}

TIconBitmap32Cache::~TIconBitmap32Cache() = default;

void TIconBitmap32Cache::SetDefaultFontName(const QString& aValue)
{
    if (aValue != FDefaultFontName)
        FDefaultFontName = aValue;
}

void TIconBitmap32Cache::SetDefaultBitmap32ResamplerClass(const QString& aValue)
{
    if (aValue != FDefaultBitmap32ResamplerClass)
        FDefaultBitmap32ResamplerClass = aValue;
}

QString TIconBitmap32Cache::GenerateIconCacheKey(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName) const
{
    return KzIconCacheKey(aIconCode, aColor, aSize, aFontName.isEmpty() ? FDefaultFontName : aFontName);
}

QImage* TIconBitmap32Cache::GetBitmap32(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting)
{
    const QString font = aFontName.isEmpty() ? FDefaultFontName : aFontName;
    const QString key = KzIconCacheKey(aIconCode, aColor, aSize, font);
    if (QImage* found = FInternalDict.Find(key))
        return found;
    if (!aCreateIfNoExisting)
        return nullptr;
    QImage glyph = KzRenderIconGlyph(aIconCode, aColor, aSize, font);
    if (glyph.isNull())
        throw Exception(QStringLiteral("Failed adding new icon!"));
    glyph.setText(QStringLiteral("Resampler"), FDefaultBitmap32ResamplerClass);
    auto* bmp = new QImage(std::move(glyph));
    FInternalDict.Add(key, bmp);
    return bmp;
}

void TIconBitmap32Cache::ClearCache() { FInternalDict.Clear(); }
