/*
 * Holds the conversions of a document style sheet: to and from one ini section, and between its
 * styles and Qt's character and block formats. Styles keep lengths in twips and colours as Windows
 * values, while Qt works in pixels and QColor, so values are converted at that border. Templates
 * fill in the style properties that were not set by hand. Texts refer to styles by position, so
 * the Find methods only append, and loading makes sure that a style 0 of both kinds exists. Saving
 * writes the whole sheet and then removes keys left over from a larger one.
 */
#include "panels/richtext/mtDocStyleSheetU.h"

#include "platform/mtIniFileU.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// An inch is 1440 twips, and 1440 / 96 = 15; an indent of 720 twips is therefore 48 pixels.
constexpr double kTwipsPerPixel = 15.0; // document pixels are 96 per inch

int PixelsToTwips(double aPixels) { return int(std::lround(aPixels * kTwipsPerPixel)); }

QString AlignmentText(TmtParaAlignment a)
{
    switch (a) {
    case rvaRight:
        return QStringLiteral("right");
    case rvaCenter:
        return QStringLiteral("center");
    case rvaJustify:
        return QStringLiteral("justify");
    case rvaLeft:
        // Left shares the return after the switch, which also catches a value outside the enum.
        break;
    }
    return QStringLiteral("left");
}

// The inverse of AlignmentText, ignoring case; an unknown or empty text reads as left.
TmtParaAlignment AlignmentFromText(const QString& s)
{
    const QString v = s.toLower();
    if (v == u"right")
        return rvaRight;
    if (v == u"center")
        return rvaCenter;
    if (v == u"justify")
        return rvaJustify;
    return rvaLeft;
}

QString UnitsText(TmtDocUnits u)
{
    switch (u) {
    case rvstuPixels:
        return QStringLiteral("pixels");
    case rvstuEMU:
        return QStringLiteral("emu");
    case rvstuTwips:
        break;
    }
    return QStringLiteral("twips");
}

// Ignores case; whatever is not "pixels" or "emu" reads as twips, the unit a reset sheet has.
TmtDocUnits UnitsFromText(const QString& s)
{
    const QString v = s.toLower();
    if (v == u"pixels")
        return rvstuPixels;
    if (v == u"emu")
        return rvstuEMU;
    return rvstuTwips;
}

// Colours are written as hexadecimal "$00BBGGRR" so that they read as the
// Windows values they are.
QString ColorText(TColor c)
{
    // The unsigned cast keeps the text at eight digits for negative values too: -1 gives
    // "$FFFFFFFF", and red (255) gives "$000000FF".
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Limits a count read from the ini, so that a damaged number cannot start an endless load; a
// negative count becomes 0.
int Capped(int aCount) { return std::clamp(aCount, 0, TmtDocStyleSheet::kMaxStyles); }

// Reads and writes the keys of one ini section, remembering which keys of the
// sheet's own scheme were written so that stale ones can go afterwards.
class TKeyWriter {
public:
    // Keeps a reference to the ini object, which must outlive the writer.
    TKeyWriter(TmtIniFile& aIni, const QString& aSection)
        : FIni(aIni)
        , FSection(aSection)
    {
    }
    void Str(const QString& aKey, const QString& aValue)
    {
        FIni.WriteString(FSection, aKey, aValue);
        // Remembered in lower case because DropStale compares in lower case; a key written past
        // this set would be deleted there.
        FWritten.insert(aKey.toLower());
    }
    void Int(const QString& aKey, int aValue) { Str(aKey, QString::number(aValue)); }
    void Bool(const QString& aKey, bool aValue)
    {
        Str(aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void Color(const QString& aKey, TColor aValue) { Str(aKey, ColorText(aValue)); }
    // Floats go straight to WriteFloat instead of through Str, so the key has to be marked
    // separately.
    void Float(const QString& aKey, double aValue) { FIni.WriteFloat(FSection, aKey, aValue), Mark(aKey); }
    void Mark(const QString& aKey) { FWritten.insert(aKey.toLower()); }

    // Removes keys of the sheet's scheme (by prefix) that were not written now.
    void DropStale()
    {
        // Only keys with these prefixes can be dropped, so other entries that share the section
        // survive. After a save of two text styles over three, "TextStyle2.Name" was not written
        // this time and goes.
        static const QStringList prefixes = { QStringLiteral("textstyle"), QStringLiteral("parastyle"),
            QStringLiteral("liststyle"), QStringLiteral("styletemplate") };
        for (const QString& key : FIni.ReadSection(FSection)) {
            const QString k = key.toLower();
            if (FWritten.contains(k))
                continue;
            if (std::any_of(
                    prefixes.begin(), prefixes.end(), [&](const QString& p) { return k.startsWith(p); }))
                FIni.DeleteKey(FSection, key);
        }
    }

private:
    TmtIniFile& FIni;
    QString FSection;
    QSet<QString> FWritten;
};

// Writes only the properties whose bits are in aMask, under the key prefix p (such as
// "TextStyle0."). Styles pass the full mask; templates pass the properties they define, and the
// keys of the others are then removed as stale.
void WriteTextProps(TKeyWriter& w, const QString& p, const TmtDocTextStyle& s, uint32_t aMask)
{
    if (aMask & rvfiFontName)
        w.Str(p + u"FontName", s.FontName);
    if (aMask & rvfiSize)
        w.Float(p + u"Size", s.Size);
    if (aMask & rvfiBold)
        w.Bool(p + u"Bold", s.Bold);
    if (aMask & rvfiItalic)
        w.Bool(p + u"Italic", s.Italic);
    if (aMask & rvfiUnderline)
        w.Bool(p + u"Underline", s.Underline);
    if (aMask & rvfiStrikeOut)
        w.Bool(p + u"StrikeOut", s.StrikeOut);
    if (aMask & rvfiColor)
        w.Color(p + u"Color", s.Color);
    if (aMask & rvfiBackColor)
        w.Color(p + u"BackColor", s.BackColor);
    if (aMask & rvfiSubSuperScript)
        w.Int(p + u"SubSuperScript", s.SubSuperScript);
}

// The values already in s serve as defaults, so a missing key leaves its field as it was.
void ReadTextProps(const TmtIniFile& ini, const QString& sec, const QString& p, TmtDocTextStyle& s)
{
    s.FontName = ini.ReadString(sec, p + u"FontName", s.FontName);
    // Keeps the point size within 1 to 1638, so a zero or negative size never reaches the font.
    s.Size = std::clamp(ini.ReadFloat(sec, p + u"Size", s.Size), 1.0, 1638.0);
    s.Bold = ini.ReadBool(sec, p + u"Bold", s.Bold);
    s.Italic = ini.ReadBool(sec, p + u"Italic", s.Italic);
    s.Underline = ini.ReadBool(sec, p + u"Underline", s.Underline);
    s.StrikeOut = ini.ReadBool(sec, p + u"StrikeOut", s.StrikeOut);
    s.Color = ini.ReadInteger(sec, p + u"Color", s.Color);
    s.BackColor = ini.ReadInteger(sec, p + u"BackColor", s.BackColor);
    // Clamped before the cast, so the result is one of the three enum values that
    // ApplyToCharFormat handles.
    s.SubSuperScript
        = TmtSubSuperScript(std::clamp(ini.ReadInteger(sec, p + u"SubSuperScript", s.SubSuperScript), 0, 2));
}

// The paragraph counterpart of WriteTextProps, with the same use of the mask; lengths are written
// in twips as they are stored.
void WriteParaProps(TKeyWriter& w, const QString& p, const TmtDocParaStyle& s, uint32_t aMask)
{
    if (aMask & rvpiAlignment)
        w.Str(p + u"Alignment", AlignmentText(s.Alignment));
    if (aMask & rvpiLeftIndent)
        w.Int(p + u"LeftIndent", s.LeftIndent);
    if (aMask & rvpiRightIndent)
        w.Int(p + u"RightIndent", s.RightIndent);
    if (aMask & rvpiFirstIndent)
        w.Int(p + u"FirstIndent", s.FirstIndent);
    if (aMask & rvpiSpaceBefore)
        w.Int(p + u"SpaceBefore", s.SpaceBefore);
    if (aMask & rvpiSpaceAfter)
        w.Int(p + u"SpaceAfter", s.SpaceAfter);
    if (aMask & rvpiLineSpacing)
        w.Int(p + u"LineSpacing", s.LineSpacing);
    if (aMask & rvpiBackColor)
        w.Color(p + u"BackColor", s.BackColor);
}

void ReadParaProps(const TmtIniFile& ini, const QString& sec, const QString& p, TmtDocParaStyle& s)
{
    // Lengths are capped at 22 inches either way: a hostile value must not
    // turn into a page that no layout can hold.
    const auto len
        = [&](const QString& k, int d) { return std::clamp(ini.ReadInteger(sec, p + k, d), -31680, 31680); };
    // The default goes through its text form and back, so a missing key keeps the present
    // alignment, while an unknown word gives left.
    s.Alignment = AlignmentFromText(ini.ReadString(sec, p + u"Alignment", AlignmentText(s.Alignment)));
    s.LeftIndent = len(QStringLiteral("LeftIndent"), s.LeftIndent);
    s.RightIndent = len(QStringLiteral("RightIndent"), s.RightIndent);
    s.FirstIndent = len(QStringLiteral("FirstIndent"), s.FirstIndent);
    // Spacing cannot go below 0, whereas the indents above may be negative, as a hanging first
    // line needs.
    s.SpaceBefore = std::max(0, len(QStringLiteral("SpaceBefore"), s.SpaceBefore));
    s.SpaceAfter = std::max(0, len(QStringLiteral("SpaceAfter"), s.SpaceAfter));
    // A percentage of the normal line height, kept between 10 and 1000.
    s.LineSpacing = std::clamp(ini.ReadInteger(sec, p + u"LineSpacing", s.LineSpacing), 10, 1000);
    s.BackColor = ini.ReadInteger(sec, p + u"BackColor", s.BackColor);
}

// Builds the key prefix of one entry, counted from 0: Idx("TextStyle", 2) gives "TextStyle2.".
QString Idx(const char* aKind, int i) { return QLatin1String(aKind) + QString::number(i) + u'.'; }

} // namespace

// ------------------------------------------------------------------ text style

bool TmtDocTextStyle::SameFormat(const TmtDocTextStyle& o) const
{
    // StyleName is left out on purpose of the comparison: styles that differ only in name count as
    // the same format. The template ids, modified bits and flags do count, so two styles that look
    // alike but come from different templates stay separate entries. Font names are compared
    // without case, sizes exactly.
    return FontName.compare(o.FontName, Qt::CaseInsensitive) == 0 && Size == o.Size && Bold == o.Bold
        && Italic == o.Italic && Underline == o.Underline && StrikeOut == o.StrikeOut && Color == o.Color
        && BackColor == o.BackColor && SubSuperScript == o.SubSuperScript && Unicode == o.Unicode
        && StyleTemplateId == o.StyleTemplateId && ParaStyleTemplateId == o.ParaStyleTemplateId
        && ModifiedProperties == o.ModifiedProperties && Flags == o.Flags;
}

void TmtDocTextStyle::ApplyToCharFormat(QTextCharFormat& f) const
{
    // Replaces the whole family list, so fallback families already in f are lost.
    f.setFontFamilies({ FontName });
    f.setFontPointSize(Size);
    f.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(Italic);
    f.setFontUnderline(Underline);
    f.setFontStrikeOut(StrikeOut);
    f.setForeground(WinColorToQColor(Color));
    // clNoneColor stands for no background: the property is removed rather than painted with a
    // colour.
    if (BackColor == clNoneColor)
        f.clearBackground();
    else
        f.setBackground(WinColorToQColor(BackColor));
    switch (SubSuperScript) {
    case rvsssSubscript:
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    case rvsssSuperscript:
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    case rvsssNormal:
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        break;
    }
}

QTextCharFormat TmtDocTextStyle::ToCharFormat() const
{
    // Starts from an empty format, so the result carries only what ApplyToCharFormat sets;
    // template ids, modified bits and flags are not part of it.
    QTextCharFormat f;
    ApplyToCharFormat(f);
    return f;
}

// Takes over only the properties that f really holds; the others keep their present values. A
// partial format can therefore be laid over a style, for example one with only the weight set
// changes Bold and nothing else.
void TmtDocTextStyle::AssignCharFormat(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        FontName = families.first();
    // A format sized in pixels has no point size, and then Size stays as it was.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        Size = f.fontPointSize();
    // The style knows only bold or not: weights from DemiBold (600) up count as bold, Medium (500)
    // does not.
    if (f.hasProperty(QTextFormat::FontWeight))
        Bold = f.fontWeight() >= QFont::DemiBold;
    if (f.hasProperty(QTextFormat::FontItalic))
        Italic = f.fontItalic();
    // Qt may hold underlining under either property, so both are checked before asking for the
    // value.
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        Underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        StrikeOut = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        Color = QColorToWinColor(f.foreground().color());
    // A brush can be present and still paint nothing; it must become clNoneColor, or its colour
    // would be taken for a real background.
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        BackColor
            = f.background().style() == Qt::NoBrush ? clNoneColor : QColorToWinColor(f.background().color());
    if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignSubScript:
            SubSuperScript = rvsssSubscript;
            break;
        case QTextCharFormat::AlignSuperScript:
            SubSuperScript = rvsssSuperscript;
            break;
        // Qt's other vertical alignments, such as middle or baseline, have no counterpart here and
        // become normal.
        default:
            SubSuperScript = rvsssNormal;
            break;
        }
    }
}

// ------------------------------------------------------------------ paragraph style

bool TmtDocParaStyle::SameFormat(const TmtDocParaStyle& o) const
{
    // Follows the rule of the text styles: the name is ignored, while the template id, modified
    // bits and flags must match.
    return Alignment == o.Alignment && LeftIndent == o.LeftIndent && RightIndent == o.RightIndent
        && FirstIndent == o.FirstIndent && SpaceBefore == o.SpaceBefore && SpaceAfter == o.SpaceAfter
        && LineSpacing == o.LineSpacing && BackColor == o.BackColor && StyleTemplateId == o.StyleTemplateId
        && ModifiedProperties == o.ModifiedProperties && Flags == o.Flags;
}

void TmtDocParaStyle::ApplyToBlockFormat(QTextBlockFormat& f) const
{
    switch (Alignment) {
    case rvaLeft:
        // AlignAbsolute keeps left at the left; without it Qt mirrors left and right in
        // right-to-left paragraphs.
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case rvaRight:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case rvaCenter:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case rvaJustify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    // The divisor is a double, so fractions of a pixel survive: 100 twips become about 6.67
    // pixels, and PixelsToTwips rounds them back to 100.
    f.setLeftMargin(LeftIndent / kTwipsPerPixel);
    f.setRightMargin(RightIndent / kTwipsPerPixel);
    f.setTextIndent(FirstIndent / kTwipsPerPixel);
    f.setTopMargin(SpaceBefore / kTwipsPerPixel);
    f.setBottomMargin(SpaceAfter / kTwipsPerPixel);
    // LineSpacing is a percentage, so 100 means single spacing.
    f.setLineHeight(LineSpacing, QTextBlockFormat::ProportionalHeight);
    if (BackColor == clNoneColor)
        f.clearBackground();
    else
        f.setBackground(WinColorToQColor(BackColor));
}

QTextBlockFormat TmtDocParaStyle::ToBlockFormat() const
{
    // Begins with an empty format; use ApplyToBlockFormat to keep other properties of an existing
    // one, such as its heading level.
    QTextBlockFormat f;
    ApplyToBlockFormat(f);
    return f;
}

// Like AssignCharFormat, changes only what f holds, so missing properties keep the style's values.
void TmtDocParaStyle::AssignBlockFormat(const QTextBlockFormat& f)
{
    if (f.hasProperty(QTextFormat::BlockAlignment)) {
        // The alignment is a set of flags that may include AlignAbsolute, so single bits are
        // tested instead of comparing the whole value.
        const Qt::Alignment a = f.alignment();
        if (a & Qt::AlignJustify)
            Alignment = rvaJustify;
        else if (a & Qt::AlignHCenter)
            Alignment = rvaCenter;
        else if (a & Qt::AlignRight)
            Alignment = rvaRight;
        else
            Alignment = rvaLeft;
    }
    if (f.hasProperty(QTextFormat::BlockLeftMargin))
        LeftIndent = PixelsToTwips(f.leftMargin());
    if (f.hasProperty(QTextFormat::BlockRightMargin))
        RightIndent = PixelsToTwips(f.rightMargin());
    if (f.hasProperty(QTextFormat::TextIndent))
        FirstIndent = PixelsToTwips(f.textIndent());
    if (f.hasProperty(QTextFormat::BlockTopMargin))
        SpaceBefore = PixelsToTwips(f.topMargin());
    if (f.hasProperty(QTextFormat::BlockBottomMargin))
        SpaceAfter = PixelsToTwips(f.bottomMargin());
    // Only proportional heights are percentages; fixed or minimum heights are in pixels and would
    // be misread, so they leave LineSpacing alone.
    if (f.hasProperty(QTextFormat::LineHeight) && f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        LineSpacing = int(std::lround(f.lineHeight()));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        BackColor
            = f.background().style() == Qt::NoBrush ? clNoneColor : QColorToWinColor(f.background().color());
}

// ------------------------------------------------------------------ templates

void TmtDocStyleTemplate::ApplyToTextStyle(TmtDocTextStyle& s, const TmtDocStyleTemplate* aParaTemplate) const
{
    // Chooses the source of one property, in this order: a property marked as modified in s stays;
    // otherwise this template's value if it defines one; otherwise the paragraph template's, when
    // given; otherwise s keeps what it has. If this template defines only Bold and the paragraph
    // template Bold and Size, Bold comes from here and Size from there. ParentId is not followed,
    // and s.StyleTemplateId is left to the caller.
    const auto pick = [&](uint32_t aProp, auto aMember) {
        if (s.ModifiedProperties & aProp)
            return;
        if (ValidTextProperties & aProp)
            s.*aMember = TextProps.*aMember;
        else if (aParaTemplate && (aParaTemplate->ValidTextProperties & aProp))
            s.*aMember = aParaTemplate->TextProps.*aMember;
    };
    pick(rvfiFontName, &TmtDocTextStyle::FontName);
    pick(rvfiSize, &TmtDocTextStyle::Size);
    pick(rvfiBold, &TmtDocTextStyle::Bold);
    pick(rvfiItalic, &TmtDocTextStyle::Italic);
    pick(rvfiUnderline, &TmtDocTextStyle::Underline);
    pick(rvfiStrikeOut, &TmtDocTextStyle::StrikeOut);
    pick(rvfiColor, &TmtDocTextStyle::Color);
    pick(rvfiBackColor, &TmtDocTextStyle::BackColor);
    pick(rvfiSubSuperScript, &TmtDocTextStyle::SubSuperScript);
}

// Copies the paragraph properties this template defines into s, except those marked in
// s.ModifiedProperties. No second template takes part here, and s.StyleTemplateId is not set.
void TmtDocStyleTemplate::ApplyToParaStyle(TmtDocParaStyle& s) const
{
    const auto pick = [&](uint32_t aProp, auto aMember) {
        if (!(s.ModifiedProperties & aProp) && (ValidParaProperties & aProp))
            s.*aMember = ParaProps.*aMember;
    };
    pick(rvpiAlignment, &TmtDocParaStyle::Alignment);
    pick(rvpiLeftIndent, &TmtDocParaStyle::LeftIndent);
    pick(rvpiRightIndent, &TmtDocParaStyle::RightIndent);
    pick(rvpiFirstIndent, &TmtDocParaStyle::FirstIndent);
    pick(rvpiSpaceBefore, &TmtDocParaStyle::SpaceBefore);
    pick(rvpiSpaceAfter, &TmtDocParaStyle::SpaceAfter);
    pick(rvpiLineSpacing, &TmtDocParaStyle::LineSpacing);
    pick(rvpiBackColor, &TmtDocParaStyle::BackColor);
}

// ------------------------------------------------------------------ sheet

TmtDocStyleSheet::TmtDocStyleSheet() { Reset(); }

// Brings the sheet to its starting state: twips, one text style and one paragraph style, no lists
// and no templates. Style numbers and template pointers taken earlier no longer apply afterwards.
// The constructor relies on it, so a new sheet has a style 0 of both kinds.
void TmtDocStyleSheet::Reset()
{
    Units = rvstuTwips;
    TextStyles.clear();
    ParaStyles.clear();
    ListStyles.clear();
    StyleTemplates.clear();
    TmtDocTextStyle normal;
    normal.StyleName = QStringLiteral("Normal");
    normal.FontName = QStringLiteral("Calibri");
    normal.Size = 10;
    normal.Unicode = true;
    TextStyles.append(normal);
    TmtDocParaStyle left;
    left.StyleName = QStringLiteral("Left");
    ParaStyles.append(left);
}

// Returns the number of the first style with the same format, or -1 when there is none and aAdd is
// false. As SameFormat ignores names, the style found may have another name than aStyle. New
// styles go to the end, so numbers already handed out stay valid.
int TmtDocStyleSheet::FindTextStyle(const TmtDocTextStyle& aStyle, bool aAdd)
{
    for (int i = 0; i < TextStyles.size(); ++i)
        if (TextStyles[i].SameFormat(aStyle))
            return i;
    if (!aAdd)
        return -1;
    TextStyles.append(aStyle);
    return int(TextStyles.size()) - 1;
}

// Works like FindTextStyle, on the paragraph styles.
int TmtDocStyleSheet::FindParaStyle(const TmtDocParaStyle& aStyle, bool aAdd)
{
    for (int i = 0; i < ParaStyles.size(); ++i)
        if (ParaStyles[i].SameFormat(aStyle))
            return i;
    if (!aAdd)
        return -1;
    ParaStyles.append(aStyle);
    return int(ParaStyles.size()) - 1;
}

// Returns the first template with this id, or null. The pointer leads into StyleTemplates and must
// not be kept across a change of that list.
const TmtDocStyleTemplate* TmtDocStyleSheet::TemplateById(int aId) const
{
    for (const TmtDocStyleTemplate& t : StyleTemplates)
        if (t.Id == aId)
            return &t;
    return nullptr;
}

int TmtDocStyleSheet::NewTemplateId() const
{
    // One above the highest id, so gaps are not refilled: ids 0 and 5 give 6. An empty list, or
    // one with only negative ids, gives 0.
    int id = 0;
    for (const TmtDocStyleTemplate& t : StyleTemplates)
        id = std::max(id, t.Id + 1);
    return id;
}

// Returns a copy, so the caller may keep it while the sheet changes. A number out of range, such
// as the -1 of a failed search, gives style 0, and an empty list a default-built style.
TmtDocTextStyle TmtDocStyleSheet::TextStyleOrDefault(int aNo) const
{
    if (aNo >= 0 && aNo < TextStyles.size())
        return TextStyles[aNo];
    return TextStyles.isEmpty() ? TmtDocTextStyle() : TextStyles.first();
}

// Falls back in the same steps as TextStyleOrDefault.
TmtDocParaStyle TmtDocStyleSheet::ParaStyleOrDefault(int aNo) const
{
    if (aNo >= 0 && aNo < ParaStyles.size())
        return ParaStyles[aNo];
    return ParaStyles.isEmpty() ? TmtDocParaStyle() : ParaStyles.first();
}

// Writes the sheet under numbered keys that LoadFromIni reads back; names and prefixes must stay
// the same in both.
void TmtDocStyleSheet::SaveToIni(TmtIniFile& aIni, const QString& aSection) const
{
    TKeyWriter w(aIni, aSection);
    w.Str(QStringLiteral("Units"), UnitsText(Units));

    // The count is written even when it is 0, because the loader takes its absence to mean that
    // the section says nothing about text styles.
    w.Int(QStringLiteral("TextStyleCount"), int(TextStyles.size()));
    for (int i = 0; i < TextStyles.size(); ++i) {
        const TmtDocTextStyle& s = TextStyles[i];
        const QString p = Idx("TextStyle", i);
        w.Str(p + u"Name", s.StyleName);
        WriteTextProps(w, p, s, AllTextProps);
        w.Bool(p + u"Unicode", s.Unicode);
        w.Int(p + u"StyleTemplateId", s.StyleTemplateId);
        w.Int(p + u"ParaStyleTemplateId", s.ParaStyleTemplateId);
        w.Int(p + u"ModifiedProperties", int(s.ModifiedProperties));
        w.Int(p + u"Flags", s.Flags);
    }

    w.Int(QStringLiteral("ParaStyleCount"), int(ParaStyles.size()));
    for (int i = 0; i < ParaStyles.size(); ++i) {
        const TmtDocParaStyle& s = ParaStyles[i];
        const QString p = Idx("ParaStyle", i);
        w.Str(p + u"Name", s.StyleName);
        WriteParaProps(w, p, s, AllParaProps);
        w.Int(p + u"StyleTemplateId", s.StyleTemplateId);
        w.Int(p + u"ModifiedProperties", int(s.ModifiedProperties));
        w.Int(p + u"Flags", s.Flags);
    }

    w.Int(QStringLiteral("ListStyleCount"), int(ListStyles.size()));
    for (int i = 0; i < ListStyles.size(); ++i) {
        const TmtDocListStyle& s = ListStyles[i];
        const QString p = Idx("ListStyle", i);
        w.Str(p + u"Name", s.StyleName);
        w.Int(p + u"LevelCount", int(s.Levels.size()));
        for (int j = 0; j < s.Levels.size(); ++j) {
            const TmtDocListLevel& l = s.Levels[j];
            // Levels are numbered inside their list, as in "ListStyle0.Level1.Kind".
            const QString q = p + u"Level" + QString::number(j) + u'.';
            w.Int(q + u"Kind", l.Kind);
            w.Str(q + u"FormatString", l.FormatString);
            w.Int(q + u"MarkerIndent", l.MarkerIndent);
            w.Int(q + u"LeftIndent", l.LeftIndent);
            w.Int(q + u"FirstIndent", l.FirstIndent);
        }
    }

    w.Int(QStringLiteral("StyleTemplateCount"), int(StyleTemplates.size()));
    for (int i = 0; i < StyleTemplates.size(); ++i) {
        const TmtDocStyleTemplate& t = StyleTemplates[i];
        const QString p = Idx("StyleTemplate", i);
        w.Int(p + u"Id", t.Id);
        w.Str(p + u"Name", t.Name);
        w.Int(p + u"ParentId", t.ParentId);
        w.Bool(p + u"QuickAccess", t.QuickAccess);
        // The mask is stored beside the values, since the loader needs it to tell a defined
        // property from a default.
        w.Int(p + u"TextProperties", int(t.ValidTextProperties));
        WriteTextProps(w, p, t.TextProps, t.ValidTextProperties);
        w.Int(p + u"ParaProperties", int(t.ValidParaProperties));
        // The added "Para" keeps the two property groups apart: both have a BackColor, stored as
        // "StyleTemplate0.BackColor" and "StyleTemplate0.ParaBackColor".
        WriteParaProps(w, p + u"Para", t.ParaProps, t.ValidParaProperties);
    }
    // Has to come last, as it deletes scheme keys that have not been written by then.
    w.DropStale();
}

// Reads a section over the present sheet. Text and paragraph styles are replaced only when their
// count key exists; list styles and templates are replaced in any case, so a section without them
// leaves none.
void TmtDocStyleSheet::LoadFromIni(const TmtIniFile& aIni, const QString& sec)
{
    // A missing count reads as -1, which Capped turns into 0.
    const auto count
        = [&](const char* aKey) { return Capped(aIni.ReadInteger(sec, QLatin1String(aKey), -1)); };
    Units = UnitsFromText(aIni.ReadString(sec, QStringLiteral("Units"), UnitsText(rvstuTwips)));

    // Without this key the present text styles stay, such as those of a freshly reset sheet.
    if (aIni.ValueExists(sec, QStringLiteral("TextStyleCount"))) {
        TextStyles.clear();
        const int n = count("TextStyleCount");
        for (int i = 0; i < n; ++i) {
            TmtDocTextStyle s;
            const QString p = Idx("TextStyle", i);
            s.StyleName = aIni.ReadString(sec, p + u"Name", s.StyleName);
            ReadTextProps(aIni, sec, p, s);
            s.Unicode = aIni.ReadBool(sec, p + u"Unicode", true);
            s.StyleTemplateId = aIni.ReadInteger(sec, p + u"StyleTemplateId", -1);
            s.ParaStyleTemplateId = aIni.ReadInteger(sec, p + u"ParaStyleTemplateId", -1);
            // Bits outside the known properties are dropped, so that they cannot make equal styles
            // differ in SameFormat.
            s.ModifiedProperties
                = uint32_t(aIni.ReadInteger(sec, p + u"ModifiedProperties", 0)) & AllTextProps;
            // Only the low eight bits are kept: 257 reads as 1.
            s.Flags = uint8_t(aIni.ReadInteger(sec, p + u"Flags", 0));
            TextStyles.append(s);
        }
    }
    if (aIni.ValueExists(sec, QStringLiteral("ParaStyleCount"))) {
        ParaStyles.clear();
        const int n = count("ParaStyleCount");
        for (int i = 0; i < n; ++i) {
            TmtDocParaStyle s;
            const QString p = Idx("ParaStyle", i);
            s.StyleName = aIni.ReadString(sec, p + u"Name", s.StyleName);
            ReadParaProps(aIni, sec, p, s);
            s.StyleTemplateId = aIni.ReadInteger(sec, p + u"StyleTemplateId", -1);
            s.ModifiedProperties
                = uint32_t(aIni.ReadInteger(sec, p + u"ModifiedProperties", 0)) & AllParaProps;
            s.Flags = uint8_t(aIni.ReadInteger(sec, p + u"Flags", 0));
            ParaStyles.append(s);
        }
    }
    // A document always has a style 0 of each kind to fall back on.
    if (TextStyles.isEmpty())
        TextStyles.append(TmtDocTextStyle());
    // Reached with an empty list after a stored count of 0, for instance; the style added has the
    // built-in defaults, not the values Reset gives.
    if (ParaStyles.isEmpty())
        ParaStyles.append(TmtDocParaStyle());

    ListStyles.clear();
    const int lists = count("ListStyleCount");
    for (int i = 0; i < lists; ++i) {
        TmtDocListStyle s;
        const QString p = Idx("ListStyle", i);
        s.StyleName = aIni.ReadString(sec, p + u"Name", QString());
        // The level count has its own limit, kMaxListLevels; a missing or negative count gives a
        // list without levels.
        const int levels = std::clamp(aIni.ReadInteger(sec, p + u"LevelCount", 0), 0, kMaxListLevels);
        for (int j = 0; j < levels; ++j) {
            TmtDocListLevel l;
            const QString q = p + u"Level" + QString::number(j) + u'.';
            // Clamped to the range of the enum before the cast, so an unknown higher kind becomes
            // rvlstUpperRoman.
            l.Kind = TmtListKind(std::clamp(aIni.ReadInteger(sec, q + u"Kind", 0), 0, int(rvlstUpperRoman)));
            l.FormatString = aIni.ReadString(sec, q + u"FormatString", QString());
            l.MarkerIndent = aIni.ReadInteger(sec, q + u"MarkerIndent", 0);
            l.LeftIndent = aIni.ReadInteger(sec, q + u"LeftIndent", 0);
            l.FirstIndent = aIni.ReadInteger(sec, q + u"FirstIndent", 0);
            s.Levels.append(l);
        }
        ListStyles.append(s);
    }

    StyleTemplates.clear();
    const int templates = count("StyleTemplateCount");
    for (int i = 0; i < templates; ++i) {
        TmtDocStyleTemplate t;
        const QString p = Idx("StyleTemplate", i);
        t.Id = aIni.ReadInteger(sec, p + u"Id", -1);
        t.Name = aIni.ReadString(sec, p + u"Name", QString());
        t.ParentId = aIni.ReadInteger(sec, p + u"ParentId", -1);
        t.QuickAccess = aIni.ReadBool(sec, p + u"QuickAccess", false);
        // Says which of the values read next count; the others only hold defaults, and the Apply
        // methods skip them.
        t.ValidTextProperties = uint32_t(aIni.ReadInteger(sec, p + u"TextProperties", 0)) & AllTextProps;
        ReadTextProps(aIni, sec, p, t.TextProps);
        t.ValidParaProperties = uint32_t(aIni.ReadInteger(sec, p + u"ParaProperties", 0)) & AllParaProps;
        ReadParaProps(aIni, sec, p + u"Para", t.ParaProps);
        // A template without a usable id gets a fresh one, so references stay unique.
        if (t.Id < 0 || TemplateById(t.Id))
            t.Id = NewTemplateId();
        // Added only after the id check, or TemplateById would find the template itself. The first
        // holder of an id keeps it: stored ids 3, 3 and 4 become 3, 4 and 5, because the second 3
        // takes 4 before the third template is read.
        StyleTemplates.append(t);
    }
}
