#pragma once

// An image list whose pictures are glyphs of an icon font, drawn on demand:
// each entry is a code point, a colour and a name; GetImage renders the glyph
// at the list's size into a transparent square picture (no widgets involved).
// The icon groups of a map keep one each for their pickers and the painter.
//
// Icon codes are code points of "Material Design Icons" (the font registered by
// TmtIconFont), such as 0xF0415. The font name "Material Design Icons Desktop"
// names the same glyphs and is served by that font.

#include "model/types/mtColorU.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// The icon font's name as stored in maps and settings.
inline constexpr const char* IconFontDesktopName = "Material Design Icons Desktop";

class TmtIconFontImageList {
public:
    struct TItem {
        int IconCode = 0; // code point of the glyph
        TColor FontColor = 0; // 0x00BBGGRR
        QString Name;
    };

    explicit TmtIconFontImageList(
        int aSize = 16, const QString& aFontName = QString::fromLatin1(IconFontDesktopName));

    // Width and height of every picture, pixels.
    int Size() const { return FSize; }
    void SetSize(int aSize);
    const QString& FontName() const { return FFontName; }
    void SetFontName(const QString& aFontName);

    int Count() const { return int(FItems.size()); }
    // nullptr for an invalid index.
    const TItem* Item(int aIndex) const;
    int Add(int aIconCode, const QString& aName, TColor aFontColor);
    // False for an invalid index.
    bool SetItem(int aIndex, int aIconCode, const QString& aName, TColor aFontColor);
    void Delete(int aIndex);
    void Clear();

    // The picture of entry aIndex: Size x Size, premultiplied ARGB, the glyph
    // centred in its colour on transparency. A null image for an invalid index;
    // a transparent one when the font lacks the glyph. Rendered once per entry
    // and kept until the entry, the size or the font changes.
    QImage GetImage(int aIndex) const;

    // One glyph rendered as above, without a list.
    static QImage RenderGlyph(int aIconCode, TColor aFontColor, int aSize, const QString& aFontName);
    // The registered font family that serves aFontName (the icon font for its
    // desktop name or its own family name; aFontName itself otherwise).
    static QString ResolveFamily(const QString& aFontName);

private:
    int FSize;
    QString FFontName;
    std::vector<TItem> FItems;
    mutable std::vector<QImage> FCache; // parallel to FItems; null = not rendered yet
};
