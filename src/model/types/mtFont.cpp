/*
 * Holds the default face name and converts font attributes to and from QFont.
 */
#include "model/types/mtFont.h"

QString DefaultFontName = QStringLiteral("Arial");

// The default face is copied here, so changing DefaultFontName later does not affect existing
// fonts.
TmtFont::TmtFont()
    : FName(DefaultFontName)
{
}

void TmtFont::Assign(const TmtFont* Source)
{
    if (!Source || Source == this)
        return;
    FName = Source->FName;
    FSize = Source->FSize;
    FStyle = Source->FStyle;
    FColor = Source->FColor;
    FCharset = Source->FCharset;
}

QFont TmtFont::ToQFont() const
{
    QFont f(FName);
    // QFont needs a positive point size; otherwise its own default size remains.
    if (FSize > 0)
        f.setPointSize(FSize);
    f.setBold((FStyle & fsBold) != 0);
    f.setItalic((FStyle & fsItalic) != 0);
    f.setUnderline((FStyle & fsUnderline) != 0);
    f.setStrikeOut((FStyle & fsStrikeOut) != 0);
    return f;
}

void TmtFont::AssignQFont(const QFont& aFont)
{
    FName = aFont.family();
    // A font sized in pixels reports -1 points, in which case the old size is kept.
    if (aFont.pointSize() > 0)
        FSize = aFont.pointSize();
    FStyle = TFontStyles((aFont.bold() ? fsBold : 0) | (aFont.italic() ? fsItalic : 0)
        | (aFont.underline() ? fsUnderline : 0) | (aFont.strikeOut() ? fsStrikeOut : 0));
}

bool TmtFont::SameAs(const TmtFont* aOther, bool aCompareColor) const
{
    // The character set is not compared; a null aOther is never the same.
    return aOther && FName == aOther->FName && FSize == aOther->FSize && FStyle == aOther->FStyle
        && (!aCompareColor || FColor == aOther->FColor);
}
