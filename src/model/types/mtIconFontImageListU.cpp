/*
 * Renders icon font glyphs into square images on demand and caches them. FItems and FCache run in
 * parallel, with cache entry i holding item i's image or null until it is drawn, so each change to
 * one list's length must be made to the other. A new size or font drops all images, a new code or
 * colour just that item's, and the next GetImage draws again.
 */
#include "model/types/mtIconFontImageListU.h"

#include "platform/mtIconFont.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

// A size of zero or less falls back to 16.
TmtIconFontImageList::TmtIconFontImageList(int aSize, const QString& aFontName)
    : FSize(aSize > 0 ? aSize : 16)
    , FFontName(aFontName)
{
}

void TmtIconFontImageList::SetSize(int aSize)
{
    if (aSize <= 0 || aSize == FSize)
        return;
    FSize = aSize;
    FCache.assign(FItems.size(), QImage());
}

void TmtIconFontImageList::SetFontName(const QString& aFontName)
{
    if (aFontName == FFontName)
        return;
    FFontName = aFontName;
    FCache.assign(FItems.size(), QImage());
}

const TmtIconFontImageList::TItem* TmtIconFontImageList::Item(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        return nullptr;
    return &FItems[size_t(aIndex)];
}

int TmtIconFontImageList::Add(int aIconCode, const QString& aName, TColor aFontColor)
{
    FItems.push_back(TItem { aIconCode, aFontColor, aName });
    FCache.emplace_back();
    return Count() - 1;
}

bool TmtIconFontImageList::SetItem(int aIndex, int aIconCode, const QString& aName, TColor aFontColor)
{
    if (aIndex < 0 || aIndex >= Count())
        return false;
    TItem& it = FItems[size_t(aIndex)];
    // This compares with the old item, so it must precede the overwrite. The name is not drawn, so
    // a rename keeps the image.
    if (it.IconCode != aIconCode || it.FontColor != aFontColor)
        FCache[size_t(aIndex)] = QImage();
    it = TItem { aIconCode, aFontColor, aName };
    return true;
}

void TmtIconFontImageList::Delete(int aIndex)
{
    if (aIndex < 0 || aIndex >= Count())
        return;
    FItems.erase(FItems.begin() + aIndex);
    FCache.erase(FCache.begin() + aIndex);
}

void TmtIconFontImageList::Clear()
{
    FItems.clear();
    FCache.clear();
}

QImage TmtIconFontImageList::GetImage(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        return QImage();
    QImage& cached = FCache[size_t(aIndex)];
    // A blank transparent image is not null, so a glyph that could not be drawn is cached too.
    if (cached.isNull()) {
        const TItem& it = FItems[size_t(aIndex)];
        cached = RenderGlyph(it.IconCode, it.FontColor, FSize, FFontName);
    }
    return cached;
}

QString TmtIconFontImageList::ResolveFamily(const QString& aFontName)
{
    if (aFontName.isEmpty() || aFontName == QLatin1String(IconFontDesktopName)
        || aFontName == TmtIconFont::FamilyName()) {
        // Registration comes before the family name is used to build a font.
        TmtIconFont::Register();
        return TmtIconFont::FamilyName();
    }
    return aFontName;
}

QImage TmtIconFontImageList::RenderGlyph(
    int aIconCode, TColor aFontColor, int aSize, const QString& aFontName)
{
    if (aSize <= 0 || aSize > 4096)
        return QImage();
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Codes outside Unicode's range give a transparent image of the right size, whereas a bad size
    // gives a null one.
    if (aIconCode <= 0 || aIconCode > 0x10FFFF)
        return img;

    const QString family = ResolveFamily(aFontName);
    QFont font(family);
    font.setPixelSize(aSize);
    // Merging would let Qt take a missing glyph from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(font);
    // QRawFont falls back to another family when the icon font is missing; such a
    // font has no icon glyphs, so draw nothing rather than a replacement box.
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return img;
    raw.setPixelSize(aSize);

    const char32_t cp = char32_t(aIconCode);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
    // Glyph index 0 is the font's missing-glyph entry, not an icon.
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return img;
    const quint32 glyph = glyphs.first();
    const QPainterPath path = raw.pathForGlyph(glyph);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32> { glyph });
    const qreal advance = advances.isEmpty() ? aSize : advances.first().x();
    // Centre the advance box horizontally and the ascent+descent box vertically.
    const qreal x = (aSize - advance) / 2.0;
    // y is the baseline, where the glyph path has its origin. With size 22, ascent 20 and descent
    // 4, it is (22 - 24) / 2 + 20 = 19.
    const qreal y = (aSize - (raw.ascent() + raw.descent())) / 2.0 + raw.ascent();

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shape is filled only; a pen would thicken its outline.
    p.setPen(Qt::NoPen);
    p.setBrush(WinColorToQColor(aFontColor));
    p.translate(x, y);
    p.drawPath(path);
    // Painting ends before the image is handed out.
    p.end();
    return img;
}
