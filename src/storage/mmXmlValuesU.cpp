/*
 * Converts numbers, colours, dates, font styles and flags between their in-memory form and the
 * text stored in XML, and escapes and unescapes attribute text. Whole-number reading goes through
 * ParseInteger, which hands back a magnitude and a sign so that each caller can apply its own
 * range. The Try readers report bad text by returning false and leave their output as it was; the
 * throwing readers raise EConvertError, mostly through Invalid. Readers accept more than the
 * writers produce, such as hexadecimal integers or bracketed style names. Apart from a per-thread
 * cache of the last formatted date, nothing that changes is kept between calls.
 */
#include "storage/mmXmlValuesU.h"

#include "common/MyUtilsText.h"
#include "kz/KzDateTimeUtilsU.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The size is passed along because a string_view need not end in a zero byte.
QString Utf8(std::string_view aText) { return QString::fromUtf8(aText.data(), qsizetype(aText.size())); }

// Being noreturn lets a reader such as XmlToBool end with this call and have no return after it.
[[noreturn]] void Invalid(const char* aKind, std::string_view aText)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(Utf8(aText), QLatin1String(aKind)));
}

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

// Delphi's integer text: optional blanks before, a sign, then decimal digits or
// "$"/"0x"/"x" and hexadecimal digits; nothing after. The magnitude must fit
// 64 bits (unsigned); aNegative tells the sign.
bool ParseInteger(std::string_view aText, uint64_t& aMagnitude, bool& aNegative)
{
    // Blanks are dropped at the front only, so "12 " fails the end-of-text test below, while " 12"
    // is read as 12.
    std::string_view s = TrimLeft(aText);
    aNegative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        aNegative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The prefix has to be removed here because from_chars does not know "$" or "0x" even in base
    // 16. With "-$1F" the sign goes first, then the "$", and "1F" gives magnitude 31 with
    // aNegative true.
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && (s.front() == 'x' || s.front() == 'X')) {
        base = 16;
        s.remove_prefix(1);
    }
    // Reached with nothing left for an empty text, a lone sign or a lone prefix such as "0x".
    if (s.empty())
        return false;
    // Parsing into an unsigned type makes from_chars refuse a second sign, so "--5" fails. The
    // pointer test refuses trailing characters, and a magnitude above 64 bits comes back as an
    // error code.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), aMagnitude, base);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

} // namespace

// ---- Writing ----------------------------------------------------------------------------

int FormatXmlFloat(float aValue, char* aBuf)
{
    double d = aValue;
    // NaN, the infinities and negative zero are all written as plain "0".
    if (!std::isfinite(d) || d == 0) {
        aBuf[0] = '0';
        aBuf[1] = 0;
        return 1;
    }
    // As printf's "%.14e" gives it, without the locale.
    char sci[40];
    // One digit before the point and 14 after it give 15 significant digits, so the float 0.1
    // becomes "0.100000001490116". One byte of sci is held back for the zero, which to_chars does
    // not write itself.
    const std::to_chars_result sr
        = std::to_chars(sci, sci + sizeof sci - 1, d, std::chars_format::scientific, 14);
    *sr.ptr = 0;
    // sci: [-]D.DDDDDDDDDDDDDDe[+-]XX
    const char* p = sci;
    int n = 0;
    if (*p == '-') {
        aBuf[n++] = '-';
        ++p;
    }
    char digits[16];
    int nd = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[nd++] = *p;
    // p stands on the 'e' here, and atoi accepts the sign and the leading zero that follow, so
    // "e-05" gives -5. The exponent is taken after rounding, so it agrees with the collected
    // digits.
    const int exp = std::atoi(p + 1);
    // Trailing zeros carry no value; at least one digit stays, because the code below uses
    // digits[0] unconditionally.
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    // Plain notation covers magnitudes from 0.00001 up to exponents of 14; everything else takes
    // the E form below.
    if (std::fabs(d) >= 0.00001 && exp < 15) {
        if (exp >= 0) {
            // Whole places beyond the kept digits are filled with zeros: 1500 has digits "15" and
            // exponent 3, which gives "1500". For 1.5 the exponent is 0, so the second digit goes
            // after the point.
            for (int i = 0; i <= exp; ++i)
                aBuf[n++] = i < nd ? digits[i] : '0';
            if (nd > exp + 1) {
                aBuf[n++] = '.';
                for (int i = exp + 1; i < nd; ++i)
                    aBuf[n++] = digits[i];
            }
        } else {
            aBuf[n++] = '0';
            aBuf[n++] = '.';
            // The exponent counts the first significant digit as well, hence one zero fewer:
            // 0.03125 has exponent -2, so one zero precedes "3125".
            for (int i = 0; i < -exp - 1; ++i)
                aBuf[n++] = '0';
            for (int i = 0; i < nd; ++i)
                aBuf[n++] = digits[i];
        }
    } else {
        aBuf[n++] = digits[0];
        if (nd > 1) {
            aBuf[n++] = '.';
            for (int i = 1; i < nd; ++i)
                aBuf[n++] = digits[i];
        }
        // "%d" writes no plus sign and no padding, so the float nearest 1e20 ends up as
        // "1.00000002004088E20".
        n += std::snprintf(aBuf + n, 8, "E%d", exp);
    }
    aBuf[n] = 0;
    return n;
}

QString FloatToXml(float aValue)
{
    char buf[32];
    const int n = FormatXmlFloat(aValue, buf);
    return QString::fromLatin1(buf, n);
}

// Written in decimal, which XmlToColor reads back; that reader also takes hexadecimal and negative
// text.
QString ColorToXml(TColor32 aValue) { return QString::number(aValue); }

QString DateTimeToXml(TDateTime aValue) { return TmtHelperText::DateTimeToStr(aValue); }

// aBuf must hold 32 bytes, the limit given to snprintf. Milliseconds are decoded but not written,
// so two values within the same second give the same text.
int FormatXmlDateTime(TDateTime aValue, char* aBuf)
{
    // A map repeats few values (every unset task date is the same one): the
    // text of the value formatted last on this thread is used again.
    thread_local TDateTime last = 0;
    thread_local char lastText[32] = {};
    // -1 means nothing is cached yet. Without it, a first call with the value 0 would match the
    // initial content of last and return an empty text.
    thread_local int lastSize = -1;
    // Compares bytes rather than values, so a hit needs the identical representation.
    if (lastSize >= 0 && std::memcmp(&aValue, &last, sizeof aValue) == 0) {
        // The extra byte is the terminating zero, which is stored along with the text below.
        std::memcpy(aBuf, lastText, size_t(lastSize) + 1);
        return lastSize;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(aValue, y, mo, d, h, mi, s, ms);
    const int n = std::snprintf(aBuf, 32, "%04d_%02d_%02d_%02d_%02d_%02d", y, mo, d, h, mi, s);
    // snprintf returns the length it would have needed, which can exceed the buffer, so it is cut
    // to the 31 characters that fit; an error counts as empty text.
    const int size = n < 0 ? 0 : std::min(n, 31);
    last = aValue;
    std::memcpy(lastText, aBuf, size_t(size));
    lastText[size] = 0;
    lastSize = size;
    return size;
}

// Names are joined by commas in a fixed order, without brackets: bold with underline gives
// "fsBold,fsUnderline", and no style gives an empty string. XmlToFontStyle reads both back.
QString FontStyleToXml(TFontStyles aStyle)
{
    QString s;
    const auto add = [&](TFontStyle aFlag, const char* aName) {
        if (aStyle & aFlag) {
            if (!s.isEmpty())
                s += u',';
            s += QLatin1String(aName);
        }
    };
    add(fsBold, "fsBold");
    add(fsItalic, "fsItalic");
    add(fsUnderline, "fsUnderline");
    add(fsStrikeOut, "fsStrikeOut");
    return s;
}

// ---- Reading ----------------------------------------------------------------------------

bool TryXmlToInt64(std::string_view aText, int64_t& aValue)
{
    uint64_t m = 0;
    bool neg = false;
    if (!ParseInteger(aText, m, neg))
        return false;
    if (neg) {
        // The negative side reaches one further than the positive: magnitude 9223372036854775808
        // is accepted only with a minus sign. The subtraction is done unsigned, where wrapping is
        // defined, and gives the right bit pattern for that lowest value too.
        if (m > uint64_t(std::numeric_limits<int64_t>::max()) + 1)
            return false;
        aValue = int64_t(0 - m);
    } else {
        if (m > uint64_t(std::numeric_limits<int64_t>::max()))
            return false;
        aValue = int64_t(m);
    }
    return true;
}

// Narrows the 64-bit result by range check, not by cutting bits, so "$FFFFFFFF" is refused here
// although XmlToColor takes it.
bool TryXmlToInt(std::string_view aText, int& aValue)
{
    int64_t v = 0;
    if (!TryXmlToInt64(aText, v) || v < std::numeric_limits<int>::min()
        || v > std::numeric_limits<int>::max())
        return false;
    aValue = int(v);
    return true;
}

int XmlToInt(std::string_view aText)
{
    int v = 0;
    if (!TryXmlToInt(aText, v))
        Invalid("integer", aText);
    return v;
}

TColor32 XmlToColor(std::string_view aText)
{
    uint64_t m = 0;
    bool neg = false;
    if (!ParseInteger(aText, m, neg))
        Invalid("cardinal", aText);
    // Signed 64-bit range, as the original read it; the low 32 bits count.
    if (neg ? m > uint64_t(std::numeric_limits<int64_t>::max()) + 1
            : m > uint64_t(std::numeric_limits<int64_t>::max()))
        Invalid("cardinal", aText);
    // Unsigned negation wraps, so "-1" becomes 64 set bits and the mask leaves $FFFFFFFF. Likewise
    // "4294967296" passes the range check and gives 0.
    const uint64_t v = neg ? 0 - m : m;
    return TColor32(v & 0xFFFFFFFFu);
}

// Checks the grammar by hand before converting, because from_chars alone would take "inf" and
// "nan" and would stop quietly at the first character it does not know. aValue is written only on
// success.
bool TryXmlToFloat(std::string_view aText, float& aValue)
{
    // [blanks] [sign] digits [. digits] [e|E [sign] digits] [blanks], at least one digit.
    std::string_view s = TrimLeft(aText);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    // The sign is removed and applied at the end, since from_chars does not accept a leading '+'.
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    size_t i = 0;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." does not.
    size_t mantissaDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left after the number is refused, so a decimal comma as in "1,5" fails here.
    if (i != s.size())
        return false;
    double d = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is not a value.
        const bool tiny = s.find_first_of("eE") != std::string_view::npos
            && s.substr(s.find_first_of("eE") + 1).find('-') == 0;
        if (!tiny)
            return false;
        d = 0;
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    if (neg)
        d = -d;
    // The number was read as a double, so "1e39" gets this far and is refused for exceeding the
    // float range; the check must come before the narrowing cast.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    aValue = float(d);
    return true;
}

float XmlToFloat(std::string_view aText)
{
    float v = 0;
    if (!TryXmlToFloat(aText, v))
        Invalid("floating point", aText);
    return v;
}

// Tries an integer, then a float, then the words, and any nonzero number is true. "$0" is settled
// as an integer, while "0.5" and "1 " fail that step and are settled as floats. The words are
// matched whole, without trimming, in any letter case.
bool XmlToBool(std::string_view aText)
{
    int64_t i = 0;
    if (TryXmlToInt64(aText, i))
        return i != 0;
    float f = 0;
    if (TryXmlToFloat(aText, f))
        return f != 0;
    const QString s = Utf8(aText);
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    Invalid("boolean", aText);
}

TDateTime XmlToDateTime(std::string_view aText)
{
    // The plain "yyyy_mm_dd_hh_nn_ss" form is read here at once (the separators
    // are not checked, as the general reader does not check them); anything
    // else goes to the general reader, which raises its error.
    if (aText.size() == 19) {
        // Returns -1 for a non-digit, a value that digits alone cannot produce, so the test below
        // can tell a bad field from a zero one.
        const auto number = [&aText](size_t aPos, size_t aLen) {
            int v = 0;
            for (size_t i = aPos; i < aPos + aLen; ++i) {
                const char c = aText[i];
                if (c < '0' || c > '9')
                    return -1;
                v = v * 10 + (c - '0');
            }
            return v;
        };
        const int year = number(0, 4);
        const int month = number(5, 2);
        const int day = number(8, 2);
        const int hour = number(11, 2);
        const int minute = number(14, 2);
        const int second = number(17, 2);
        TDateTime date = 0;
        TDateTime time = 0;
        // The && order keeps a -1 from reaching the encoders. A field that is numeric but out of
        // range also falls through to the general reader.
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0
            && TryEncodeDate(year, month, day, date) && TryEncodeTime(hour, minute, second, 0, time))
            return ComposeDateTime(date, time);
    }
    return TmtHelperText::StrToDateTime(Utf8(aText));
}

// Gives the same result as XmlToDateTime, and only on failure looks for a clearer message. When
// the text is not in the plain form, or no field is found at fault, the bare throw passes on the
// caught exception unchanged.
TDateTime XmlToDateTimeExplained(std::string_view aText)
{
    try {
        return XmlToDateTime(aText);
    } catch (const EConvertError&) {
        // The plain form with numbers in every place, one of them out of its
        // range: say which.
        int v[6] = {};
        // Start and length of year, month, day, hour, minute and second; they must match the
        // positions read in XmlToDateTime.
        static const size_t pos[6] = { 0, 5, 8, 11, 14, 17 };
        static const size_t len[6] = { 4, 2, 2, 2, 2, 2 };
        if (aText.size() != 19)
            throw;
        for (int k = 0; k < 6; ++k)
            for (size_t i = pos[k]; i < pos[k] + len[k]; ++i) {
                if (aText[i] < '0' || aText[i] > '9')
                    throw;
                v[k] = v[k] * 10 + (aText[i] - '0');
            }
        TDateTime date = 0;
        QString what;
        // The order matters: year and month are checked first, so a failing TryEncodeDate can be
        // blamed on the day. "2023_02_30_10_00_00" is reported as "day 30 in month 2 of 2023".
        if (v[0] < 1)
            what = QStringLiteral("year %1").arg(v[0]);
        else if (v[1] < 1 || v[1] > 12)
            what = QStringLiteral("month %1").arg(v[1]);
        else if (!TryEncodeDate(v[0], v[1], v[2], date))
            what = QStringLiteral("day %1 in month %2 of %3").arg(v[2]).arg(v[1]).arg(v[0]);
        else if (v[3] > 23)
            what = QStringLiteral("hour %1").arg(v[3]);
        else if (v[4] > 59)
            what = QStringLiteral("minute %1").arg(v[4]);
        else if (v[5] > 59)
            what = QStringLiteral("second %1").arg(v[5]);
        else
            throw;
        throw EConvertError(
            QStringLiteral("'%1' is not a valid date and time: there is no %2").arg(Utf8(aText), what));
    }
}

namespace {

// The style names of an ASCII font style text: names between commas, brackets
// dropped, blanks around a name ignored, case ignored. False when the text is
// not ASCII.
bool AsciiFontStyle(std::string_view aText, TFontStyles& aStyle)
{
    for (const char c : aText)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    aStyle = 0;
    // The blanks that QString::trimmed drops within ASCII: the space and codes 9 to 13.
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto is = [](std::string_view aPart, std::string_view aName) {
        if (aPart.size() != aName.size())
            return false;
        for (size_t i = 0; i < aPart.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(aPart[i]))
                != std::tolower(static_cast<unsigned char>(aName[i])))
                return false;
        return true;
    };
    size_t pos = 0;
    std::string part;
    for (;;) {
        const size_t comma = aText.find(',', pos);
        const std::string_view raw
            = aText.substr(pos, comma == std::string_view::npos ? aText.npos : comma - pos);
        part.clear();
        // Brackets are dropped wherever they stand, before the blanks are trimmed, so "[ fsBold ]"
        // still yields "fsBold".
        for (const char c : raw)
            if (c != '[' && c != ']')
                part += c;
        std::string_view name(part);
        while (!name.empty() && isBlank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isBlank(name.back()))
            name.remove_suffix(1);
        // An unknown or empty name matches nothing and is skipped, so "" gives no style and
        // "fsBold,xyz" gives bold alone. A repeated name merely sets its bit again.
        if (is(name, "fsBold"))
            aStyle |= fsBold;
        else if (is(name, "fsItalic"))
            aStyle |= fsItalic;
        else if (is(name, "fsUnderline"))
            aStyle |= fsUnderline;
        else if (is(name, "fsStrikeOut"))
            aStyle |= fsStrikeOut;
        if (comma == std::string_view::npos)
            return true;
        pos = comma + 1;
    }
}

} // namespace

TFontStyles XmlToFontStyle(std::string_view aText)
{
    TFontStyles style = 0;
    if (AsciiFontStyle(aText, style))
        return style;
    // Text with non-ASCII characters comes here because Qt's trimming and case comparison follow
    // Unicode; trimmed also drops a no-break space, for example.
    const QString s = Utf8(aText);
    const QStringList parts = s.split(u',');
    for (QString part : parts) {
        part.remove(u'[').remove(u']');
        part = part.trimmed();
        if (part.compare(QLatin1String("fsBold"), Qt::CaseInsensitive) == 0)
            style |= fsBold;
        else if (part.compare(QLatin1String("fsItalic"), Qt::CaseInsensitive) == 0)
            style |= fsItalic;
        else if (part.compare(QLatin1String("fsUnderline"), Qt::CaseInsensitive) == 0)
            style |= fsUnderline;
        else if (part.compare(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive) == 0)
            style |= fsStrikeOut;
    }
    return style;
}

// ---- Attribute text escaping ----------------------------------------------------------------

QString EscapeAttrText(const QString& aText)
{
    QString out;
    out.reserve(aText.size() + aText.size() / 2 + 8);
    const QChar* p = aText.constData();
    const QChar* const e = p + aText.size();
    for (; p < e; ++p) {
        const char16_t c = p->unicode();
        switch (c) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\t':
            out += QLatin1String("&#9;");
            break;
        case u'\r': {
            // CR LF is one line break, also with dropped characters between.
            const QChar* q = p + 1;
            // Looks past characters that would be dropped anyway. If an LF follows, p moves onto
            // it and the loop steps beyond, so CR, code 1, LF gives one "&#13;". Otherwise p stays
            // on the CR and the skipped characters are dropped in later rounds.
            while (q < e && q->unicode() < 0x20 && *q != u'\t' && *q != u'\n' && *q != u'\r')
                ++q;
            if (q < e && *q == u'\n')
                p = q;
            out += QLatin1String("&#13;");
            break;
        }
        case u'\n':
            out += QLatin1String("&#13;");
            break;
        case u' ':
            out += QLatin1String("&nbsp;");
            break;
        case u'\'':
            out += QLatin1String("&apos;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c >= 0x20)
                out += *p;
        }
    }
    return out;
}

namespace {

// Reverses the attribute escaping of aText (UTF-16 or UTF-8 code units) into
// aOut, which takes runs of units through aAppend(out, first, count). Each
// marker holds one '&', at its start, and no replacement holds one, so one
// pass gives what replacing marker by marker gives.
template <class TUnit, class TOut, class TAppend>
void UnescapeAttrUnits(const TUnit* aText, size_t aSize, TOut& aOut, TAppend aAppend)
{
    static const struct {
        std::string_view Name; // after the '&'
        std::string_view Value;
    } Markers[] = { { "lt;", "<" }, { "gt;", ">" }, { "#9;", "\t" }, { "#13;", "\r\n" }, { "nbsp;", " " },
        { "apos;", "'" }, { "quot;", "\"" }, { "amp;", "&" } };
    const auto startsWith = [&](size_t aAt, std::string_view aName) {
        // aAt is at most aSize, as it is one past an existing '&', so the subtraction cannot wrap.
        if (aSize - aAt < aName.size())
            return false;
        for (size_t k = 0; k < aName.size(); ++k)
            if (aText[aAt + k] != TUnit(aName[k]))
                return false;
        return true;
    };
    // Holds one replacement widened to the unit type; the longest in the table is CR LF, two
    // units. A longer entry than eight would overrun it.
    TUnit ascii[8];
    size_t from = 0;
    for (size_t amp = 0; amp < aSize; ++amp) {
        if (aText[amp] != TUnit('&'))
            continue;
        aAppend(aOut, aText + from, amp - from);
        // Default for an '&' that starts no known marker: it is written as it is, and the text
        // after it is treated as ordinary.
        from = amp + 1;
        std::string_view value = "&";
        for (const auto& m : Markers) {
            if (startsWith(amp + 1, m.Name)) {
                value = m.Value;
                from = amp + 1 + m.Name.size();
                break;
            }
        }
        for (size_t k = 0; k < value.size(); ++k)
            ascii[k] = TUnit(value[k]);
        aAppend(aOut, ascii, value.size());
        // The loop's own increment then lands on from, the first unit after the marker.
        amp = from - 1;
    }
    aAppend(aOut, aText + from, aSize - from);
}

} // namespace

QString UnescapeAttrText(const QString& aText)
{
    // Text without '&' has nothing to reverse, and returning the QString shares its data instead
    // of copying it.
    if (!aText.contains(u'&'))
        return aText;
    QString out;
    out.reserve(aText.size());
    UnescapeAttrUnits(reinterpret_cast<const char16_t*>(aText.utf16()), size_t(aText.size()), out,
        [](QString& o, const char16_t* p, size_t n) {
            o.append(reinterpret_cast<const QChar*>(p), qsizetype(n));
        });
    return out;
}

// Unescapes before decoding, on the UTF-8 bytes: the markers are ASCII, and no byte of a
// multi-byte character can equal an ASCII one. aScratch belongs to the caller, and its old content
// is lost when the text holds an '&'; passing the same string again reuses its memory. The result
// does not refer to it.
QString UnescapeAttrUtf8(std::string_view aText, std::string& aScratch)
{
    if (aText.find('&') == std::string_view::npos)
        return QString::fromUtf8(aText.data(), qsizetype(aText.size()));
    aScratch.clear();
    aScratch.reserve(aText.size());
    UnescapeAttrUnits(aText.data(), aText.size(), aScratch,
        [](std::string& o, const char* p, size_t n) { o.append(p, n); });
    return QString::fromUtf8(aScratch.data(), qsizetype(aScratch.size()));
}
