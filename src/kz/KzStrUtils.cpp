/*
 * Plain string helpers: replacing, trimming, masking, number formatting, random codes and
 * conversion of variants to text. Most take their input by const reference and return a new
 * string; ClampInt and ShuffleString change their argument in place. The replace functions all go
 * through ReplaceStrEx, and GenerateRandomCode builds its code from RandomCharsFrom and
 * ShuffleString, which draw from Qt's global generator. Thousands separator and currency text come
 * from KzThreadFormatSettings, so those results depend on the settings in force.
 */
#include "kz/KzStrUtils.h"

#include "kz/KzFormatU.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzUtils.h"

#include <QObject>
#include <QRandomGenerator>
#include <vector>

namespace {

// Upper case, one code point at a time, keeping the UTF-16 length: a code point
// whose simple upper case would need a different number of code units stays as
// it is. Positions in the result are positions in aText.
QString UpperSameLength(const QString& aText)
{
    QString out = aText;
    QChar* d = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(d[i], d[i + 1]);
            const char32_t up = QChar::toUpper(cp);
            // The pair is rewritten only if the upper case also needs two units; otherwise the
            // length would change and positions would no longer fit aText.
            if (QChar::requiresSurrogates(up)) {
                d[i] = QChar(QChar::highSurrogate(up));
                d[i + 1] = QChar(QChar::lowSurrogate(up));
            }
            ++i;
            continue;
        }
        const char32_t up = QChar::toUpper(char32_t(d[i].unicode()));
        if (!QChar::requiresSurrogates(up))
            d[i] = QChar(char16_t(up));
    }
    return out;
}

QRandomGenerator& Rng() { return *QRandomGenerator::global(); }

} // namespace

// Finds all match positions first, then builds the result from aText itself, so text outside the
// matches keeps its case even when case is ignored. Inserted text is never searched again.
QString ReplaceStrEx(const QString& aText, const QString& aOldPattern, const QString& aNewPattern, int aFlags)
{
    if (aText.isEmpty())
        return QString();
    if (aOldPattern.isEmpty())
        return aText;

    // Search text and pattern: the upper-cased copies only when the pattern has letters.
    QString searchText;
    QString pattern = aOldPattern;
    if (aFlags & kzIgnoreCase) {
        pattern = UpperSameLength(aOldPattern);
        // Upper and lower case are equal only if the pattern has no cased letters. For "12-3" both
        // are "12-3" and searchText stays null, so aText is searched directly; for "aB" they are
        // "AB" and "ab", and an upper-cased copy is needed.
        if (pattern != aOldPattern.toLower())
            searchText = UpperSameLength(aText);
    }
    const QString& haystack = searchText.isNull() ? aText : searchText;

    std::vector<qsizetype> matches; // 0-based positions
    matches.reserve(32);
    const qsizetype oldLen = pattern.size();
    for (qsizetype from = 0;;) {
        const qsizetype at = haystack.indexOf(pattern, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        matches.push_back(at);
        // Continuing after the whole match keeps matches from overlapping: "aa" is found once in
        // "aaa", at 0.
        from = at + oldLen;
        if (!(aFlags & kzReplaceAll))
            break;
    }
    if (matches.empty())
        return aText;

    const qsizetype newLen = aNewPattern.size();
    // With equal lengths no replacement shifts the later positions, so the matches can be
    // overwritten in place.
    if (newLen == oldLen) {
        QString out = aText;
        for (qsizetype at : matches)
            out.replace(at, newLen, aNewPattern);
        return out;
    }
    QString out;
    // This is the exact final size: 10 characters with 3 matches growing from 2 to 5 give 10 + 3 *
    // 3 = 19.
    out.reserve(aText.size() + (newLen - oldLen) * qsizetype(matches.size()));
    qsizetype from = 0;
    for (qsizetype at : matches) {
        out.append(QStringView(aText).mid(from, at - from));
        out.append(aNewPattern);
        from = at + oldLen;
    }
    out.append(QStringView(aText).mid(from));
    return out;
}

QString FastReplaceStr(const QString& aText, const QString& aOldPattern, const QString& aNewPattern)
{
    return ReplaceStrEx(aText, aOldPattern, aNewPattern, kzReplaceAll);
}

QString FastReplaceText(const QString& aText, const QString& aOldPattern, const QString& aNewPattern)
{
    return ReplaceStrEx(aText, aOldPattern, aNewPattern, kzReplaceAll | kzIgnoreCase);
}

// Compares with the last character written, so a run shrinks to one space, also at either end of
// the text. Tabs and other blanks are kept as they are.
QString CollapseSpaces(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const QChar space = QLatin1Char(' ');
    for (const QChar c : s) {
        if (c == space && !out.isEmpty() && out.back() == space)
            continue;
        out.append(c);
    }
    return out;
}

QString StripControlChars(const QString& s, bool aRemoveBackspace, bool aRemoveLineBreaks)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Tabs and the other codes up to 0x1F are always dropped; only backspace, CR and LF can be
        // kept, each through its flag being false.
        if (u > 0x1F || (u == 0x08 && !aRemoveBackspace) || ((u == 0x0D || u == 0x0A) && !aRemoveLineBreaks))
            out.append(c);
    }
    return out;
}

// Splits at the first occurrence: "a=b=c" at "=" gives "a" here and "b=c" from GetTextAfter. When
// aSubStr is not found, both return the whole of s.
QString GetTextBefore(const QString& s, const QString& aSubStr, bool aTrim)
{
    const qsizetype at = s.indexOf(aSubStr);
    const QString r = at < 0 ? s : s.left(at);
    return aTrim ? r.trimmed() : r;
}

QString GetTextAfter(const QString& s, const QString& aSubStr, bool aTrim)
{
    const qsizetype at = s.indexOf(aSubStr);
    const QString r = at < 0 ? s : s.mid(at + aSubStr.size());
    return aTrim ? r.trimmed() : r;
}

// Takes off one occurrence, case-sensitively: "a;;" without ";" is "a;".
QString RemoveSuffix(const QString& s, const QString& aSuffix)
{
    if (aSuffix.isEmpty() || !s.endsWith(aSuffix))
        return s;
    return s.left(s.size() - aSuffix.size());
}

QString DeleteLastChars(const QString& s, int n)
{
    // An n beyond the length leaves s whole, whereas DeleteFirstChars then returns an empty
    // string.
    if (n <= 0 || s.size() < n)
        return s;
    return s.left(s.size() - n);
}

QString DeleteFirstChars(const QString& s, int n)
{
    if (n <= 0)
        return s;
    if (n >= s.size())
        return QString();
    return s.mid(n);
}

// An empty aAddition still gets its separator when aText is not empty.
QString AppendWithSeparator(const QString& aText, const QString& aAddition, const QString& aSeparator)
{
    return aText.isEmpty() ? aAddition : aText + aSeparator + aAddition;
}

QString EncloseInParentheses(const QString& s) { return QLatin1Char('(') + s + QLatin1Char(')'); }

bool SameStrEx(const QString& a, const QString& b, bool aCaseSensitive)
{
    if (aCaseSensitive || a.size() != b.size())
        return a == b;
    // Folds ASCII letters only, so "é" and "É" differ even when case is ignored.
    const auto fold = [](char16_t c) { return char16_t(c >= 'a' && c <= 'z' ? c - 32 : c); };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a.at(i).unicode()) != fold(b.at(i).unicode()))
            return false;
    return true;
}

QString MaskMiddleOfString(const QString& s, int aPercent, QChar aMaskChar)
{
    const qsizetype len = s.size();
    // k is the number of characters left readable at each end. For 10 characters and 50 percent,
    // 10 * 50 / 100 / 2 = 2.5 becomes 2, so indexes 2 to 7 are masked. Above 100 percent k may
    // turn negative, and the loop bounds keep the indexes inside the string.
    const auto k = qsizetype(double(len) * (100 - aPercent) / 100.0 / 2.0); // truncates toward zero
    QString out = s;
    // 1-based positions k + 1 .. len - k are 0-based k .. len - k - 1.
    for (qsizetype i = qMax<qsizetype>(k, 0); i < qMin(len - k, len); ++i)
        out[i] = aMaskChar;
    return out;
}

QString FormatThousands(qint64 aValue)
{
    // Negating in unsigned arithmetic also handles the smallest qint64, whose magnitude does not
    // fit in a qint64.
    const quint64 mag = aValue < 0 ? quint64(0) - quint64(aValue) : quint64(aValue);
    const QString digits = QString::number(mag);
    const QChar sep = KzThreadFormatSettings().ThousandSeparator;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in where the digits still to come are a multiple of three: 1234567 has
        // 7 digits, so at i = 1 and i = 4.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(sep);
        out.append(digits.at(i));
    }
    return aValue < 0 ? QLatin1Char('-') + out : out;
}

int CurrencyStrToIntDef(const QString& s)
{
    QString t = s;
    const QString& currency = KzThreadFormatSettings().CurrencyString;
    if (!currency.isEmpty())
        t.remove(currency, Qt::CaseSensitive);
    bool ok = false;
    // Anything left besides a plain integer gives 0, including thousands separators and values
    // outside the int range.
    const int v = t.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

int DigitCount(int n)
{
    int count = 1;
    // limit is 64-bit because it reaches 10000000000 for ten-digit numbers, beyond int. For 1000
    // it passes 10, 100 and 1000, giving 4; zero and negative numbers give 1.
    for (qint64 limit = 10; count < 10 && n >= limit; limit *= 10)
        ++count;
    return count;
}

void ClampInt(int& v, int aMin, int aMax)
{
    if (v < aMin)
        v = aMin;
    // Tested last, so aMax wins if aMin is greater than aMax.
    if (v > aMax)
        v = aMax;
}

QString RandomCharsFrom(const QString& aAlphabet, int aCount, bool)
{
    // Characters may repeat, yet the count is capped at the alphabet's size. An empty alphabet
    // therefore gives an empty string and never reaches the draw below.
    const int count = qMin<qsizetype>(qMax(aCount, 0), aAlphabet.size());
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(aAlphabet.at(qsizetype(Rng().bounded(quint32(aAlphabet.size())))));
    return out;
}

void ShuffleString(QString& s, bool)
{
    const qsizetype len = s.size();
    // Positions are 1-based here: for k = len .. 1, j = Random(k + 1) + 1 clamped to 1..len.
    for (qsizetype k = len; k >= 1; --k) {
        qsizetype j = qsizetype(Rng().bounded(quint32(k + 1))) + 1;
        // Only the first pass, with k = len, can draw len + 1; the clamp keeps the swap inside the
        // string.
        j = qBound<qsizetype>(1, j, len);
        std::swap(s[k - 1], s[j - 1]);
    }
}

// The groups are drawn in a fixed order, so the final shuffle is what mixes them. A negative
// letter count yields no letters: length 4 with 3 digits and 3 special characters gives 6
// characters. The cap in RandomCharsFrom limits the digits to 8, so a request for more gives a
// shorter code.
QString GenerateRandomCode(
    int aLength, int aDigitCount, int aSpecialCount, bool aRandomize, const QString& aSpecialChars)
{
    QString code = RandomCharsFrom(QStringLiteral("23456789"), aDigitCount, aRandomize);
    code += RandomCharsFrom(aSpecialChars, aSpecialCount, false);
    code += RandomCharsFrom(QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ"),
        aLength - aDigitCount - aSpecialCount, false);
    ShuffleString(code, false);
    return code;
}

QString VarRecToStr(const QVariant& aValue)
{
    switch (aValue.typeId()) {
    case QMetaType::Bool:
        return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(aValue.toLongLong());
    // Kept apart from the signed types, since values above the qint64 maximum would come out
    // negative through toLongLong.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(aValue.toULongLong());
    case QMetaType::QChar:
        return QString(aValue.toChar());
    case QMetaType::Char:
    case QMetaType::Char16:
        return QString(QChar(char16_t(aValue.toUInt())));
    case QMetaType::Double:
    case QMetaType::Float:
        return DelphiFormat(QStringLiteral("%g"), { aValue.toDouble() });
    case QMetaType::QObjectStar:
        // An object is shown by its class name; a null pointer gives an empty string.
        if (const QObject* o = aValue.value<QObject*>())
            return QString::fromLatin1(o->metaObject()->className());
        return QString();
    case QMetaType::VoidStar:
    case QMetaType::Nullptr:
        return QString();
    default:
        return aValue.toString();
    }
}

QString JoinStringList(const QStringList& aList, const QString& aSeparator) { return aList.join(aSeparator); }

QString GetLangStrUnquoted(const QString& aName)
{
    QString r;
    KzLangStrLookup(aName, nullptr, QString(), r);
    if (!r.isEmpty())
        r.remove(QLatin1Char('\''));
    return r;
}
