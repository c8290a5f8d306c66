#pragma once

// The style sheet of topic documents: numbered text styles (character
// formats), paragraph styles, list styles and named style templates. A
// document refers to its formats by these numbers, so every document of a map
// shares one sheet (TdmEditorMapScopeObjects). Lengths of the sheet are twips
// (1/1440 inch); font sizes are points; colours are Windows values 0x00BBGGRR
// (clNoneColor: none).
//
// Stored form: "key=value" lines of one ini section (SaveToIni / LoadFromIni).
// Keys are "Units", "TextStyleCount", "TextStyle<i>.<Property>",
// "ParaStyleCount", "ParaStyle<i>.<Property>", "ListStyleCount",
// "ListStyle<i>.Level<j>.<Property>", "StyleTemplateCount" and
// "StyleTemplate<i>.<Property>". Writing over lines that were read changes
// only the lines whose values differ and removes keys of this scheme that no
// longer name a style; other keys of the section are kept as they are, so a
// sheet that was not changed writes back exactly the lines it was read from.
//
// The bridge to Qt: a text style becomes a QTextCharFormat, a paragraph style
// a QTextBlockFormat, with lengths in document pixels at 96 per inch (twips /
// 15), the unit of the RTF reader and writer.

#include "model/types/mtColorU.h"

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <cstdint>

class TmtIniFile;

// "No colour" of text and paragraph backgrounds (the form framework's clNone).
inline constexpr TColor clNoneColor = 0x1FFFFFFF;

enum TmtDocUnits : int { rvstuPixels, rvstuTwips, rvstuEMU };

enum TmtParaAlignment : int { rvaLeft, rvaRight, rvaCenter, rvaJustify };

enum TmtSubSuperScript : int { rvsssNormal, rvsssSubscript, rvsssSuperscript };

// Text properties, as bits of a property mask.
enum TmtTextProp : uint32_t {
    rvfiFontName = 1u << 0,
    rvfiSize = 1u << 1,
    rvfiBold = 1u << 2,
    rvfiItalic = 1u << 3,
    rvfiUnderline = 1u << 4,
    rvfiStrikeOut = 1u << 5,
    rvfiColor = 1u << 6,
    rvfiBackColor = 1u << 7,
    rvfiSubSuperScript = 1u << 8,
};
inline constexpr uint32_t AllTextProps = (1u << 9) - 1;

// Paragraph properties, as bits of a property mask.
enum TmtParaProp : uint32_t {
    rvpiAlignment = 1u << 0,
    rvpiLeftIndent = 1u << 1,
    rvpiRightIndent = 1u << 2,
    rvpiFirstIndent = 1u << 3,
    rvpiSpaceBefore = 1u << 4,
    rvpiSpaceAfter = 1u << 5,
    rvpiLineSpacing = 1u << 6,
    rvpiBackColor = 1u << 7,
};
inline constexpr uint32_t AllParaProps = (1u << 8) - 1;

struct TmtDocTextStyle {
    QString StyleName = QStringLiteral("Normal");
    QString FontName = QStringLiteral("Arial");
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clBlack;
    TColor BackColor = clNoneColor;
    TmtSubSuperScript SubSuperScript = rvsssNormal;
    bool Unicode = true;
    // The template the style was made from, and the paragraph template it was
    // made in (-1: none).
    int StyleTemplateId = -1;
    int ParaStyleTemplateId = -1;
    // The properties the style sets itself rather than taking from its template.
    uint32_t ModifiedProperties = 0;
    uint8_t Flags = 0;

    // Equal in every property but the name.
    bool SameFormat(const TmtDocTextStyle& aOther) const;
    // Sets the properties of this style on aFormat (font, size, styles, colours).
    void ApplyToCharFormat(QTextCharFormat& aFormat) const;
    QTextCharFormat ToCharFormat() const;
    // The format's properties; properties aFormat does not set keep this style's values.
    void AssignCharFormat(const QTextCharFormat& aFormat);
};

struct TmtDocParaStyle {
    QString StyleName = QStringLiteral("Left");
    TmtParaAlignment Alignment = rvaLeft;
    int LeftIndent = 0; // twips
    int RightIndent = 0;
    int FirstIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100; // percent
    TColor BackColor = clNoneColor;
    int StyleTemplateId = -1;
    uint32_t ModifiedProperties = 0;
    uint8_t Flags = 0;

    bool SameFormat(const TmtDocParaStyle& aOther) const;
    void ApplyToBlockFormat(QTextBlockFormat& aFormat) const;
    QTextBlockFormat ToBlockFormat() const;
    void AssignBlockFormat(const QTextBlockFormat& aFormat);
};

enum TmtListKind : int {
    rvlstBullet,
    rvlstDecimal,
    rvlstLowerAlpha,
    rvlstUpperAlpha,
    rvlstLowerRoman,
    rvlstUpperRoman
};

struct TmtDocListLevel {
    TmtListKind Kind = rvlstBullet;
    QString FormatString; // the marker text; "%0:s." style place holders for numbers
    int MarkerIndent = 0; // twips
    int LeftIndent = 0;
    int FirstIndent = 0;

    bool operator==(const TmtDocListLevel&) const = default;
};

struct TmtDocListStyle {
    QString StyleName;
    QList<TmtDocListLevel> Levels;

    bool operator==(const TmtDocListStyle&) const = default;
};

// A named set of text and paragraph properties; only the properties in the
// two Valid masks are set by the template.
struct TmtDocStyleTemplate {
    int Id = -1;
    QString Name;
    int ParentId = -1;
    bool QuickAccess = false; // shown in the quick style list
    TmtDocTextStyle TextProps;
    uint32_t ValidTextProperties = 0;
    TmtDocParaStyle ParaProps;
    uint32_t ValidParaProperties = 0;

    // Sets on aStyle every property that aStyle does not set itself
    // (ModifiedProperties): from this template when it sets it, else from
    // aParaTemplate when that sets it; the rest stays. aParaTemplate may be null.
    void ApplyToTextStyle(TmtDocTextStyle& aStyle, const TmtDocStyleTemplate* aParaTemplate) const;
    // The same for paragraph properties.
    void ApplyToParaStyle(TmtDocParaStyle& aStyle) const;
};

class TmtDocStyleSheet {
public:
    // The sheet of a new map: units twips, the text style "Normal" (Calibri,
    // 10 pt, Unicode) and the paragraph style "Left"; no lists, no templates.
    TmtDocStyleSheet();

    TmtDocUnits Units = rvstuTwips;
    QList<TmtDocTextStyle> TextStyles;
    QList<TmtDocParaStyle> ParaStyles;
    QList<TmtDocListStyle> ListStyles;
    QList<TmtDocStyleTemplate> StyleTemplates;

    // Back to the sheet of a new map.
    void Reset();

    // The number of the text style with exactly aStyle's format (the name is not
    // compared); with aAdd, a copy of aStyle is added when there is none;
    // otherwise -1.
    int FindTextStyle(const TmtDocTextStyle& aStyle, bool aAdd);
    int FindParaStyle(const TmtDocParaStyle& aStyle, bool aAdd);
    // The template with that id, or null.
    const TmtDocStyleTemplate* TemplateById(int aId) const;
    // An id that no template of the sheet has.
    int NewTemplateId() const;

    // A text style of that number; style 0 (or a default style when the sheet
    // is empty) for numbers out of range, as a document with a stray number is
    // still shown.
    TmtDocTextStyle TextStyleOrDefault(int aNo) const;
    TmtDocParaStyle ParaStyleOrDefault(int aNo) const;

    // Writes the sheet into aSection of aIni (see the file's comment).
    void SaveToIni(TmtIniFile& aIni, const QString& aSection) const;
    // Reads the sheet from aSection of aIni. Missing values take the defaults;
    // counts are capped (kMaxStyles) and a section without "TextStyleCount"
    // leaves the default text and paragraph styles in place.
    void LoadFromIni(const TmtIniFile& aIni, const QString& aSection);

    static constexpr int kMaxStyles = 10000;
    static constexpr int kMaxListLevels = 9;
};
