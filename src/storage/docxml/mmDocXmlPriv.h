/*
 * Turns Qt format values into the short attribute strings of the stored XML and back. Most
 * conversions come as a pair, one function giving the text and one parsing it, and both must use
 * the same spelling: a string changed on one side alone reads back as the default. Bad input does
 * not stop the parsers: they give a fallback or a neutral value, and the number parsers can also
 * report through aOk whether the text was usable. The functions keep no state between calls, so
 * they can be called in any order.
 */
#pragma once

// Value encodings shared by the reader and writer of the stored document form.

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QString>
#include <QTextFormat>
#include <QTextLength>
#include <cmath>

namespace MmDocXmlPriv {

// Shortest text that reads back to the same double.
inline QString Num(double aValue) { return QString::number(aValue, 'g', QLocale::FloatingPointShortest); }

// A finite number within +-aLimit, else aFallback.
inline double ParseNum(QStringView aText, double aLimit, double aFallback, bool* aOk = nullptr)
{
    bool ok = false;
    const double v = aText.toDouble(&ok);
    ok = ok && std::isfinite(v) && std::fabs(v) <= aLimit;
    if (aOk)
        *aOk = ok;
    return ok ? v : aFallback;
}

// The range is checked on the 64-bit value before it is narrowed, so a huge number cannot wrap
// into range. Out of range means the fallback, not the nearest bound: "7" for 0 to 6 with fallback
// 0 gives 0.
inline int ParseInt(QStringView aText, int aMin, int aMax, int aFallback, bool* aOk = nullptr)
{
    bool ok = false;
    const qlonglong v = aText.toLongLong(&ok);
    ok = ok && v >= aMin && v <= aMax;
    if (aOk)
        *aOk = ok;
    return ok ? int(v) : aFallback;
}

// "120" fixed pixels, "50%" percentage, "" variable.
inline QString LengthText(const QTextLength& aLength)
{
    switch (aLength.type()) {
    case QTextLength::FixedLength:
        return Num(aLength.rawValue());
    case QTextLength::PercentageLength:
        return Num(aLength.rawValue()) + QLatin1Char('%');
    default:
        return QString();
    }
}

// The last character picks the kind: "50%" is parsed as 50 and becomes a percentage, "120" a fixed
// length. Unreadable, oversized or negative text gives a variable length, the same as empty text.
inline QTextLength ParseLength(QStringView aText)
{
    if (aText.isEmpty())
        return QTextLength();
    bool ok = false;
    if (aText.endsWith(QLatin1Char('%'))) {
        const double v = ParseNum(aText.chopped(1), 100000, 0, &ok);
        return ok && v >= 0 ? QTextLength(QTextLength::PercentageLength, v) : QTextLength();
    }
    const double v = ParseNum(aText, 1e6, 0, &ok);
    return ok && v >= 0 ? QTextLength(QTextLength::FixedLength, v) : QTextLength();
}

inline QString AlignText(Qt::Alignment aAlign)
{
    const Qt::Alignment h = aAlign & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return QStringLiteral("j");
    if (h & Qt::AlignHCenter)
        return QStringLiteral("c");
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return QStringLiteral("r");
    return QStringLiteral("l");
}

inline Qt::Alignment ParseAlign(QStringView aText)
{
    // "d" also means justified here, though AlignText gives only "j". The paragraph reader checks
    // for "d" itself and records the difference in a property of its own.
    if (aText == u"j" || aText == u"d")
        return Qt::AlignJustify;
    if (aText == u"c")
        return Qt::AlignHCenter;
    if (aText == u"r")
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

inline QString VAlignText(QTextCharFormat::VerticalAlignment aAlign)
{
    switch (aAlign) {
    case QTextCharFormat::AlignSuperScript:
        return QStringLiteral("super");
    case QTextCharFormat::AlignSubScript:
        return QStringLiteral("sub");
    case QTextCharFormat::AlignMiddle:
        return QStringLiteral("middle");
    case QTextCharFormat::AlignTop:
        return QStringLiteral("top");
    case QTextCharFormat::AlignBottom:
        return QStringLiteral("bottom");
    case QTextCharFormat::AlignBaseline:
        return QStringLiteral("baseline");
    default:
        return QStringLiteral("normal");
    }
}

inline QTextCharFormat::VerticalAlignment ParseVAlign(QStringView aText)
{
    if (aText == u"super")
        return QTextCharFormat::AlignSuperScript;
    if (aText == u"sub")
        return QTextCharFormat::AlignSubScript;
    if (aText == u"middle")
        return QTextCharFormat::AlignMiddle;
    if (aText == u"top")
        return QTextCharFormat::AlignTop;
    if (aText == u"bottom")
        return QTextCharFormat::AlignBottom;
    if (aText == u"baseline")
        return QTextCharFormat::AlignBaseline;
    return QTextCharFormat::AlignNormal;
}

// The attributes of a cell's own borders ("bl", "bt", "br", "bb") and the
// format properties of that side's width and style.
struct TCellBorderSide {
    const char* Name;
    int Width;
    int Style;
};

inline constexpr TCellBorderSide kCellBorderSides[] = {
    { "bl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle },
    { "bt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle },
    { "br", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle },
    { "bb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle },
};

struct TListStyleName {
    QTextListFormat::Style Style;
    const char16_t* Name;
};

// Both directions search this one table, so a style added here is at once written and read.
inline constexpr TListStyleName kListStyles[] = {
    { QTextListFormat::ListDisc, u"disc" },
    { QTextListFormat::ListCircle, u"circle" },
    { QTextListFormat::ListSquare, u"square" },
    { QTextListFormat::ListDecimal, u"decimal" },
    { QTextListFormat::ListLowerAlpha, u"lower-alpha" },
    { QTextListFormat::ListUpperAlpha, u"upper-alpha" },
    { QTextListFormat::ListLowerRoman, u"lower-roman" },
    { QTextListFormat::ListUpperRoman, u"upper-roman" },
};

inline QString ListStyleText(QTextListFormat::Style aStyle)
{
    for (const TListStyleName& s : kListStyles) {
        if (s.Style == aStyle)
            return QString::fromUtf16(s.Name);
    }
    // A style missing from the table is stored as a disc, so it does not survive a round trip.
    return QStringLiteral("disc");
}

inline QTextListFormat::Style ParseListStyle(QStringView aText)
{
    for (const TListStyleName& s : kListStyles) {
        if (aText == QStringView(s.Name))
            return s.Style;
    }
    return QTextListFormat::ListDisc;
}

// "#AARRGGBB" (or any name QColor reads); invalid -> no brush.
inline bool ParseColor(QStringView aText, QColor& aColor)
{
    // aColor is overwritten even when parsing fails, so a default set by the caller is lost and
    // has to be restored there.
    aColor = QColor::fromString(aText);
    return aColor.isValid();
}

// The characters XML 1.0 can carry inside a run: tabs, line separators and the
// printable planes. Paragraph ends and picture places are structure, never text.
inline QString CleanText(const QString& aText)
{
    QString out;
    out.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        const char16_t u = c.unicode();
        // A complete surrogate pair is copied whole, and the extra increment steps over its second
        // half. Half a pair falls through to the next test and is dropped, since XML cannot carry
        // it.
        if (c.isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(aText.at(++i));
            continue;
        }
        if (c.isSurrogate())
            continue;
        // Line feeds and carriage returns go too, with nothing put in their place: "a", line feed,
        // "b" becomes "ab".
        if (u < 0x20 && u != u'\t')
            continue;
        // The object replacement character is what the reader inserts for notes and fields, so one
        // in plain text would pass for an object. A paragraph separator would make Qt start a new
        // block in the middle of a run.
        if (u == 0xFFFE || u == 0xFFFF || u == QChar::ObjectReplacementCharacter
            || u == QChar::ParagraphSeparator)
            continue;
        out.append(c);
    }
    return out;
}

} // namespace MmDocXmlPriv
