#include "storage/mmXmlValuesU.h"

#include "common/MyUtilsText.h"
#include "kz/KzDateTimeUtilsU.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

QString Utf8(std::string_view aText) { return QString::fromUtf8(aText.data(), qsizetype(aText.size())); }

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
    std::string_view s = TrimLeft(aText);
    aNegative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        aNegative = s.front() == '-';
        s.remove_prefix(1);
    }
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
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), aMagnitude, base);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

} // namespace

// ---- Writing ----------------------------------------------------------------------------

int FormatXmlFloat(float aValue, char* aBuf)
{
    double d = aValue;
    if (!std::isfinite(d) || d == 0) {
        aBuf[0] = '0';
        aBuf[1] = 0;
        return 1;
    }
    char sci[40];
    std::snprintf(sci, sizeof sci, "%.14e", d);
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
    const int exp = std::atoi(p + 1);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (std::fabs(d) >= 0.00001 && exp < 15) {
        if (exp >= 0) {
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

QString ColorToXml(TColor32 aValue) { return QString::number(aValue); }

QString DateTimeToXml(TDateTime aValue) { return TmtHelperText::DateTimeToStr(aValue); }

int FormatXmlDateTime(TDateTime aValue, char* aBuf)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(aValue, y, mo, d, h, mi, s, ms);
    const int n = std::snprintf(aBuf, 32, "%04d_%02d_%02d_%02d_%02d_%02d", y, mo, d, h, mi, s);
    return n < 0 ? 0 : std::min(n, 31);
}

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
    const uint64_t v = neg ? 0 - m : m;
    return TColor32(v & 0xFFFFFFFFu);
}

bool TryXmlToFloat(std::string_view aText, float& aValue)
{
    // [blanks] [sign] digits [. digits] [e|E [sign] digits] [blanks], at least one digit.
    std::string_view s = TrimLeft(aText);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    size_t i = 0;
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

TDateTime XmlToDateTime(std::string_view aText) { return TmtHelperText::StrToDateTime(Utf8(aText)); }

TFontStyles XmlToFontStyle(std::string_view aText)
{
    TFontStyles style = 0;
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
