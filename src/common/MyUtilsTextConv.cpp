// Text, XML, numbering, date and language routines of TmtHelperText.

#include "common/MyUtilsText.h"

#include "kz/KzDateTimeUtilsU.h"
#include "platform/mtExceptions.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>

namespace {

// Delphi's integer text: optional sign, decimal digits or $/0x hexadecimal,
// within 32 bits. Leading blanks are allowed, trailing ones are not.
bool ParseInt(const QString& aText, int& aValue)
{
    // A view is narrowed step by step past blanks, sign and base prefix, so nothing is copied and
    // aText stays whole for the caller's error message.
    QStringView s(aText);
    while (!s.isEmpty() && s.front().isSpace())
        s = s.mid(1);
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" reads as -16.
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    // toLongLong accepts a sign of its own, so a second one must be refused here: "--5" would
    // otherwise come out as 5. A lone sign or a bare "$" leaves nothing to read and fails too.
    if (s.isEmpty() || s.front() == u'-' || s.front() == u'+')
        return false;
    bool ok = false;
    // Read in 64 bits so that the range can be tested after the sign is applied: "-2147483648" is
    // parsed as 2147483648, too large for an int, and fits once negated. "$FFFFFFFF" is 4294967295
    // and is refused rather than wrapped to -1.
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedV = negative ? -v : v;
    if (signedV < std::numeric_limits<int>::min() || signedV > std::numeric_limits<int>::max())
        return false;
    // Written only after every check has passed; TryIntToStr relies on this to leave its caller's
    // value alone on failure.
    aValue = static_cast<int>(signedV);
    return true;
}

// StrToInt: raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& aText)
{
    int v = 0;
    if (!ParseInt(aText, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(aText));
    return v;
}

// The default stands in for a number outside 32 bits as well as for text that is no number.
int StrToIntDef(const QString& aText, int aDefault)
{
    int v = 0;
    return ParseInt(aText, v) ? v : aDefault;
}

// 1-based position of the first aChar, 0 when absent.
qsizetype Pos(QChar aChar, const QString& aStr) { return aStr.indexOf(aChar) + 1; }

// The rejections shared by the URL and e-mail tests: too short, a trailing or
// doubled dot, or a character outside printable ASCII (33-126).
bool IsPlausibleAddressText(const QString& aStr)
{
    if (aStr.size() < 5 || aStr.endsWith(u'.') || aStr.contains(QLatin1String("..")))
        return false;
    return std::all_of(
        aStr.cbegin(), aStr.cend(), [](QChar c) { return c.unicode() >= 33 && c.unicode() <= 126; });
}

// At least 13 characters, the first "@" after position 1, and a "." after
// position 4 and after the "@" + 1: the first dot of the domain counts, so a
// dotted local part (john.smith@example.com) is an address. Positions 1-based.
bool HasAddressShape(const QString& aStr)
{
    const qsizetype at = Pos(u'@', aStr);
    const qsizetype dot = at > 0 ? aStr.indexOf(u'.', at) + 1 : 0;
    return aStr.size() >= 13 && at > 1 && dot > 4 && dot > at + 1;
}

} // namespace

// ---- Map-file text ------------------------------------------------------------------

QString TmtHelperText::RemoveXmlUnsupportedCtrlChar(const QString& aStr)
{
    QString out;
    out.reserve(aStr.size());
    for (QChar c : aStr) {
        // Filtering works on UTF-16 units; surrogates lie above 0x20, so characters outside the
        // Basic Multilingual Plane pass through intact.
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            out += c;
    }
    return out;
}

QString TmtHelperText::NormalizeXmlNodeAttrValue(const QString& aStr)
{
    if (aStr.isEmpty())
        return aStr;
    QString s = RemoveXmlUnsupportedCtrlChar(aStr);
    // "&" first, so the ampersands of the markers below stay as they are.
    s.replace(u'&', QLatin1String("&amp;"));
    s.replace(u'<', QLatin1String("&lt;"));
    s.replace(u'>', QLatin1String("&gt;"));
    s.replace(u'\t', QLatin1String("&#9;"));
    // The pair goes before the single characters; otherwise CR LF would give two markers and come
    // back as two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("&#13;"));
    s.replace(u'\r', QLatin1String("&#13;"));
    s.replace(u'\n', QLatin1String("&#13;"));
    s.replace(u' ', QLatin1String("&nbsp;"));
    s.replace(u'\'', QLatin1String("&apos;"));
    s.replace(u'"', QLatin1String("&quot;"));
    return s;
}

// Undoes the markers of NormalizeXmlNodeAttrValue. Control characters removed there do not come
// back, and a lone LF returns as CR LF.
QString TmtHelperText::DenormalizeXmlNodeAttrValue(const QString& aStr)
{
    if (aStr.isEmpty())
        return aStr;
    QString s = aStr;
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&#9;"), QLatin1String("\t"));
    s.replace(QLatin1String("&#13;"), QLatin1String("\r\n"));
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Last: an escaped "&lt;" written by the user ("&amp;lt;") must not become "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

QString TmtHelperText::NormalizeXmlCData(const QString& aStr)
{
    if (aStr.isEmpty())
        return aStr;
    // U+0003 is among the removed control characters, so the marker is unambiguous.
    QString s = RemoveXmlUnsupportedCtrlChar(aStr);
    // The replacement must follow the clean-up, which would otherwise strip the marker again.
    s.replace(QLatin1String("]]>"), QString(QChar(0x0003)));
    return s;
}

QString TmtHelperText::DenormalizeXmlCData(const QString& aStr)
{
    QString s = aStr;
    s.replace(QChar(0x0003), QLatin1String("]]>"));
    return s;
}

// ---- Date and time text ---------------------------------------------------------------

QString TmtHelperText::DateTimeToStr(TDateTime aDateTime)
{
    // In these format codes "nn" is minutes, since "mm" already means the month.
    return FormatDateTime(QStringLiteral("yyyy_mm_dd_hh_nn_ss"), aDateTime);
}

TDateTime TmtHelperText::StrToDateTime(const QString& aStr)
{
    // With the length settled first, each mid() below yields its full field.
    if (aStr.size() != 19)
        throw Exception(QStringLiteral("wrong date time string: %1").arg(aStr));
    // Positions of "yyyy_mm_dd_hh_nn_ss", 0-based here.
    const int year = StrToInt(aStr.mid(0, 4));
    const int month = StrToInt(aStr.mid(5, 2));
    const int day = StrToInt(aStr.mid(8, 2));
    const int hour = StrToInt(aStr.mid(11, 2));
    const int minute = StrToInt(aStr.mid(14, 2));
    const int second = StrToInt(aStr.mid(17, 2));
    // The form has no milliseconds, so they are set to 0.
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, 0));
}

bool TmtHelperText::StrToTime(const QString& aTimeStr, uint16_t& aHour, uint16_t& aMinute)
{
    aHour = 0;
    aMinute = 0;
    const QString s = aTimeStr.trimmed();
    if (s.isEmpty())
        return false;
    const qsizetype colon = s.indexOf(u':');
    // Only the first colon splits. ":30" gives hour 0 and minute 30, while in "7:5:9" the minute
    // text "5:9" is no number and counts 0.
    const int h = StrToIntDef(colon < 0 ? s : s.left(colon), 0);
    const int m = colon < 0 ? 0 : StrToIntDef(s.mid(colon + 1), 0);
    // Clamped as int before the narrowing cast, because -1 cast directly to uint16_t would be
    // 65535. "25:70" becomes 23 and 59. An hour beyond 32 bits has already become 0 in
    // StrToIntDef, so it does not end up as 23.
    aHour = static_cast<uint16_t>(std::clamp(h, 0, 23));
    aMinute = static_cast<uint16_t>(std::clamp(m, 0, 59));
    return true;
}

TDateTime TmtHelperText::StartOfTheQuarter(TDateTime aDate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(aDate, y, m, d);
    // Integer division rounds down to the quarter: for August, (8 - 1) / 3 * 3 + 1 is 7, so July
    // 1. The time of day is dropped.
    return EncodeDate(y, (m - 1) / 3 * 3 + 1, 1);
}

QString TmtHelperText::GetCurrThreadShortDateFmt() { return KzThreadFormatSettings().ShortDateFormat; }

// ---- Numbering ------------------------------------------------------------------------

QString TmtHelperText::IntToABCNumberingStr(int aValue, bool IsUpperCase)
{
    if (aValue < 1)
        return QString();
    // A remainder of 0 stands for the 26th letter and closes a full round, so it adds no extra
    // repeat. 28 leaves 2 with one full round, giving "BB"; 52 leaves 0 with two, giving "ZZ".
    const int rest = aValue % 26;
    const int repeat = aValue / 26 + (rest == 0 ? 0 : 1);
    const char16_t letter = static_cast<char16_t>((IsUpperCase ? u'A' : u'a') + (rest == 0 ? 25 : rest - 1));
    return QString(repeat, QChar(letter));
}

QString TmtHelperText::IntToRoman(int Value, bool IsUpperCase)
{
    struct TRomanDigit {
        int Value;
        const char* Upper;
        const char* Lower;
    };
    // Must stay in descending order with the subtractive pairs in their places, because the loop
    // below takes the largest value that still fits. 1994 is taken as 1000, 900, 90 and 4:
    // "MCMXCIV". With 5 and 1 ahead of 4, a 4 would come out as "IIII".
    static constexpr std::array<TRomanDigit, 13> kDigits { { { 1000, "M", "m" }, { 900, "CM", "cm" },
        { 500, "D", "d" }, { 400, "CD", "cd" }, { 100, "C", "c" }, { 90, "XC", "xc" }, { 50, "L", "l" },
        { 40, "XL", "xl" }, { 10, "X", "x" }, { 9, "IX", "ix" }, { 5, "V", "v" }, { 4, "IV", "iv" },
        { 1, "I", "i" } } };
    QString out;
    for (const TRomanDigit& d : kDigits) {
        // Zero and negative values never enter this loop, which gives the empty result.
        while (Value >= d.Value) {
            out += QLatin1String(IsUpperCase ? d.Upper : d.Lower);
            Value -= d.Value;
        }
    }
    return out;
}

// ---- Tests ------------------------------------------------------------------------------

bool TmtHelperText::IsUrl(const QString& aStr)
{
    if (!IsPlausibleAddressText(aStr))
        return false;
    const QString s = aStr.toLower();
    if (s.startsWith(QLatin1String("www.")))
        return true;
    // At least two characters must follow the colon: "news:ab" passes, "news:a" does not.
    if (s.startsWith(QLatin1String("news:")) && s.size() > 6)
        return true;
    // The shape test sees the prefix too, so "mailto:" counts towards the 13 characters and the
    // positions. A failure falls through to the tests below.
    if (s.startsWith(QLatin1String("mailto:")) && HasAddressShape(s))
        return true;
    // These schemes may stand anywhere in the text, not only at its start.
    if (s.contains(QLatin1String("http://")) || s.contains(QLatin1String("https://"))
        || s.contains(QLatin1String("ftp://")))
        return true;
    return s.contains(QLatin1String("ftps://")) && s.size() > 10 && Pos(u'.', s) > 7;
}

bool TmtHelperText::IsEmail(const QString& aStr)
{
    if (!IsPlausibleAddressText(aStr))
        return false;
    // The prefix alone is enough here, without the shape test, so "mailto:bob" is an e-mail
    // address although IsUrl rejects it.
    if (aStr.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return true;
    return HasAddressShape(aStr);
}

bool TmtHelperText::IsOutlookLink(const QString& aStr)
{
    return aStr.left(8).toLower() == QLatin1String("outlook:");
}

bool TmtHelperText::IsRTFW(const QString& Value)
{
    // The text is not trimmed, so a blank before the brace makes the answer false.
    return Value.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive)
        || Value.startsWith(QLatin1String("{urtf"), Qt::CaseInsensitive);
}

bool TmtHelperText::ContainsNoneASCIICharacter(const QString& aString)
{
    // Looks for surrogates, the two halves in which UTF-16 stores such a character. An accented
    // letter such as "é" is a single ordinary unit and gives false; an emoji gives true.
    return std::any_of(aString.cbegin(), aString.cend(), [](QChar c) { return c.isSurrogate(); });
}

bool TmtHelperText::IsAlpha(QChar aChar)
{
    const char16_t c = aChar.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Converts text to a number, whatever the order of words in the name suggests.
bool TmtHelperText::TryIntToStr(const QString& aStr, int& aValue) { return ParseInt(aStr.trimmed(), aValue); }

// ---- String helpers -------------------------------------------------------------------

QString TmtHelperText::ReverseStr(const QString& aStr)
{
    QString s = aStr;
    std::reverse(s.begin(), s.end());
    return s;
}

QString TmtHelperText::SentenceCase(const QString& aStr)
{
    if (aStr.isEmpty())
        return aStr;
    // A surrogate pair is taken as one character, since half of it has no upper case.
    const qsizetype first
        = (aStr.size() > 1 && aStr.at(0).isHighSurrogate() && aStr.at(1).isLowSurrogate()) ? 2 : 1;
    // Upper-cased as a string rather than a QChar, so the result may grow: "ßa" becomes "SSa".
    return aStr.left(first).toUpper() + aStr.mid(first);
}

int TmtHelperText::LeftTrimCharsByChar(QString& Value, QChar aCharToTrim)
{
    qsizetype n = 0;
    while (n < Value.size() && Value.at(n) == aCharToTrim)
        ++n;
    // Counted first and removed in one go: "007" trimmed of "0" leaves "7" and returns 2.
    Value.remove(0, n);
    return static_cast<int>(n);
}

int TmtHelperText::WidePos(const QString& SubStr, const QString& S)
{
    // indexOf finds an empty string at index 0, which would be reported as position 1.
    // WideContainsStr therefore answers false for an empty aSubStr.
    if (SubStr.isEmpty())
        return 0;
    // Adding 1 turns the 0-based index into a position and the -1 of a failed search into 0.
    return static_cast<int>(S.indexOf(SubStr) + 1);
}

bool TmtHelperText::WideContainsStr(const QString& aStr, const QString& aSubStr, bool CaseSensitive)
{
    if (CaseSensitive)
        return WidePos(aSubStr, aStr) > 0;
    return WidePos(aSubStr.toLower(), aStr.toLower()) > 0;
}

// Characters the system encoding lacks do not survive the trip through AStr and WStr.
QByteArray TmtHelperText::AStr(const QString& aStr) { return aStr.toLocal8Bit(); }

QString TmtHelperText::WStr(const QByteArray& aStr) { return QString::fromLocal8Bit(aStr); }

// ---- System language ----------------------------------------------------------------

bool TmtHelperText::IsOSArabicLang(bool aForceRecheck)
{
    // The locale is queried on the first call and again only on request; a change of system
    // language in between goes unnoticed until then.
    if (FIsOSArabicLang == tsUnknown || aForceRecheck)
        FIsOSArabicLang = QLocale::system().language() == QLocale::Arabic ? tsTrue : tsFalse;
    return FIsOSArabicLang == tsTrue;
}

// A language id holds the primary language in its low 10 bits and the sub-language above them.
// 1025 is 0x0401, primary 1 and sub-language 1, so it is Arabic; the neutral id 1 has sub-language
// 0 and is not accepted.
bool TmtHelperText::IsArabicLangId(int aLangId)
{
    // Primary language 0x01 (Arabic) with sub-languages 1 to 16.
    return (aLangId & 0x3FF) == 0x01 && (aLangId >> 10) >= 1 && (aLangId >> 10) <= 16;
}

// Tests the whole value as a language id, so a locale id with a sort order in its higher bits
// gives false.
bool TmtHelperText::IsArabicLcid(int aLcid) { return IsArabicLangId(aLcid); }

TPageMeasureUnits TmtHelperText::GetUserDefaultMeasureUnit()
{
    // The system's "US" measurement setting; the United Kingdom measures pages in millimetres.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? pmInches : pmMillimeters;
}

int TmtHelperText::LcidToDKLangId(int aLcid)
{
    switch (aLcid) {
    case 4: // Chinese (Simplified), neutral
    case 2052: // Chinese (PRC)
    case 4100: // Chinese (Singapore)
        return 2052;
    case 1028: // Chinese (Taiwan)
    case 3076: // Chinese (Hong Kong)
        return 1028;
    default:
        return aLcid;
    }
}

QString TmtHelperText::ReadCDataText(QXmlStreamReader& aReader)
{
    // The reader is not moved in this case.
    if (!aReader.isStartElement())
        return QString();
    QString result;
    bool found = false;
    // Counts the open child elements, so that text inside a child is not taken and a child's end
    // is not mistaken for the element's own.
    int depth = 0;
    // atEnd() is also true after a parse error; the loop then stops and whatever was found so far
    // is returned.
    while (!aReader.atEnd()) {
        const QXmlStreamReader::TokenType t = aReader.readNext();
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement) {
            // At depth 0 this is the end of the element itself, where the reader has to be left
            // for the caller.
            if (depth == 0)
                break;
            --depth;
        } else if (t == QXmlStreamReader::Characters && depth == 0 && aReader.isCDATA() && !found) {
            // Plain character data is passed over. After the first section, reading goes on
            // without storing, because the reader still has to reach the end element.
            result = aReader.text().toString();
            found = true;
        }
    }
    return result;
}
