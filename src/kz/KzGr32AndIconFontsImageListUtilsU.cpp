/*
 * Supplies the step that turns a newly rendered glyph into a cached image; the inherited Lookup
 * calls it only when the key is not cached yet.
 */
#include "kz/KzGr32AndIconFontsImageListUtilsU.h"

#include "platform/mtExceptions.h"

TIconBitmap32Cache::TIconBitmap32Cache(const QString& ADefaultBitmap32ResamplerClass)
    : FDefaultBitmap32ResamplerClass(ADefaultBitmap32ResamplerClass)
{
}

void TIconBitmap32Cache::SetDefaultBitmap32ResamplerClass(const QString& aValue)
{
    // Images already cached keep the "Resampler" text they were made with; only later ones get the
    // new name.
    if (aValue != FDefaultBitmap32ResamplerClass)
        FDefaultBitmap32ResamplerClass = aValue;
}

QImage* TIconBitmap32Cache::GetBitmap32(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting)
{
    return Lookup(aIconCode, aColor, aSize, aFontName, aCreateIfNoExisting, [this](QImage aGlyph) {
        if (aGlyph.isNull())
            throw Exception(QStringLiteral("Failed adding new icon!"));
        aGlyph.setText(QStringLiteral("Resampler"), FDefaultBitmap32ResamplerClass);
        return new QImage(std::move(aGlyph));
    });
}
