/*
 * Renders single glyphs of an icon font into square images and keeps them under a text key. A
 * request goes through Lookup, which searches the dictionary, renders on a miss, lets the derived
 * cache convert the glyph through aMake and stores the result. The dictionary owns the images, so
 * callers get borrowed pointers.
 */
#include "kz/KzIconFontsImageListUtilsU.h"

#include "kz/KzUtils.h"
#include "platform/mtIconFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

TKzImageDict::TKzImageDict(bool aOwnsObjects, int ACapacity)
    : FOwnsObjects(aOwnsObjects)
{
    if (ACapacity > 0)
        FItems.reserve(std::size_t(ACapacity));
}

TKzImageDict::~TKzImageDict() { Clear(); }

QImage* TKzImageDict::Find(const QString& aKey) const
{
    const auto it = FItems.find(aKey);
    return it == FItems.end() ? nullptr : it->second;
}

void TKzImageDict::Add(const QString& aKey, QImage* aImage)
{
    auto [it, inserted] = FItems.emplace(aKey, aImage);
    if (!inserted) {
        // A replaced image is freed, unless the same pointer is added again: deleting it would
        // leave the entry dangling.
        if (FOwnsObjects && it->second != aImage)
            delete it->second;
        it->second = aImage;
    }
}

void TKzImageDict::Clear()
{
    if (FOwnsObjects)
        for (auto& [key, img] : FItems)
            delete img;
    FItems.clear();
}

// Size 16 and colour 0x0000FF with code 0xE001 of a font "F" give "F_0E001_000000FF_010". The
// casts to unsigned let negative colours print as eight digits.
QString KzIconCacheKey(int aIconCode, TColor aColor, int aSize, const QString& aFontName)
{
    auto hex = [](quint32 aValue, int aDigits) {
        return QString::number(aValue, 16).toUpper().rightJustified(aDigits, QLatin1Char('0'));
    };
    return aFontName + QLatin1Char('_') + hex(quint32(aIconCode), 5) + QLatin1Char('_')
        + hex(quint32(aColor), 8) + QLatin1Char('_') + hex(quint32(aSize), 3);
}

QImage KzRenderIconGlyph(int aIconCode, TColor aColor, int aSize, const QString& aFontName)
{
    if (aSize <= 0 || aIconCode <= 0 || aIconCode > 0x10FFFF)
        return QImage();
    QString family = aFontName;
    // The default font has to be registered before use, and its family name may differ from the
    // name used in keys.
    if (aFontName == KzDefaultIconFontName()) {
        if (!TmtIconFont::Register())
            return QImage();
        family = TmtIconFont::FamilyName();
    }
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QFont font(family);
    font.setPixelSize(aSize);
    font.setStyleStrategy(QFont::NoFontMerging); // never a glyph of another font
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    p.setPen(TColorToQColor(aColor));
    const char32_t code = char32_t(aIconCode);
    p.drawText(QRect(0, 0, aSize, aSize), Qt::AlignCenter, QString::fromUcs4(&code, 1));
    return img;
}

TKzIconCacheBase::TKzIconCacheBase()
    : FDefaultFontName(KzDefaultIconFontName())
    , FInternalDict(true, 0)
{
}

TKzIconCacheBase::~TKzIconCacheBase() = default;

void TKzIconCacheBase::SetDefaultFontName(const QString& aValue)
{
    if (aValue != FDefaultFontName)
        FDefaultFontName = aValue;
}

QString TKzIconCacheBase::GenerateIconCacheKey(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName) const
{
    return KzIconCacheKey(aIconCode, aColor, aSize, aFontName.isEmpty() ? FDefaultFontName : aFontName);
}

// Deletes the images, so pointers handed out earlier become invalid.
void TKzIconCacheBase::ClearCache() { FInternalDict.Clear(); }

QImage* TKzIconCacheBase::Lookup(int aIconCode, TColor aColor, int aSize, const QString& aFontName,
    bool aCreateIfNoExisting, const std::function<QImage*(QImage aGlyph)>& aMake)
{
    // The name is resolved before the key is built, so an empty name and the default name share
    // one entry. After a change of default, older images stay under their old font.
    const QString font = aFontName.isEmpty() ? FDefaultFontName : aFontName;
    const QString key = KzIconCacheKey(aIconCode, aColor, aSize, font);
    if (QImage* found = FInternalDict.Find(key))
        return found;
    if (!aCreateIfNoExisting)
        return nullptr;
    QImage* made = aMake(KzRenderIconGlyph(aIconCode, aColor, aSize, font));
    // A failed glyph is not remembered; the next request renders it again.
    if (made)
        FInternalDict.Add(key, made);
    return made;
}

QImage* TIconPngImageCache::GetPngImage(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting)
{
    return Lookup(aIconCode, aColor, aSize, aFontName, aCreateIfNoExisting,
        [](QImage aGlyph) { return aGlyph.isNull() ? nullptr : new QImage(BitmapToPngWithAlpha(aGlyph)); });
}

QByteArray TIconPngImageCache::GetPngImageAsBytes(
    int aIconCode, TColor aColor, int aSize, const QString& aFontName, bool aCreateIfNoExisting)
{
    // Stays empty when there is no image.
    QByteArray bytes;
    if (const QImage* img = GetPngImage(aIconCode, aColor, aSize, aFontName, aCreateIfNoExisting))
        PngImageToBytes(*img, bytes);
    return bytes;
}
