/*
 * Expands a format text with "%" specifiers into a string, taking the values from a list of
 * variants. DelphiFormat makes one pass from left to right, copies plain text and reads each
 * specifier in fixed order: index, "-", width, precision, type letter. A cursor into the argument
 * list is shared by all specifiers and moves on with each value used, including those consumed by
 * "*". The type letter decides which kinds of value are accepted, and the helpers before it build
 * the floating-point and grouped forms. A malformed specifier, a missing argument or a value of
 * the wrong kind raises EConvertError, so no partial text is returned.
 */
#include "kz/KzFormatU.h"

#include "platform/mtExceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

[[noreturn]] void FormatError(const QString& aFormat)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
}

// Char types count as integers, so "d" accepts them and "s" refuses them. Bool is not listed: "d"
// raises for it and "s" writes it as text.
bool IsIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString GroupThousands(const QString& aDigits)
{
    // aDigits: plain digits, no sign.
    QString out;
    const int n = int(aDigits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before 2 and one before 5. The test i > 0 keeps 123456 from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += aDigits.at(i);
    }
    return out;
}

// Scientific form as Delphi writes it: d.ddd...E+ddd (at least three exponent digits).
QString FormatExp(double v, int aPrec)
{
    if (aPrec < 1)
        aPrec = 1;
    if (aPrec > 18)
        aPrec = 18;
    // aPrec counts significant digits, one of which stands before the point. 1234.5 with precision
    // 5 gives "1.2345E+03", and the padding below makes it "1.2345E+003".
    QString s = QString::number(v, 'E', aPrec - 1);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    // Infinity and NaN have no exponent to rewrite.
    if (e < 0)
        return s;
    QString mant = s.left(e);
    QChar sign = s.at(e + 1);
    QString exp = s.mid(e + 2);
    while (exp.size() < 3)
        exp.prepend(QLatin1Char('0'));
    return mant + QLatin1Char('E') + sign + exp;
}

QString FormatGeneral(double v, int aPrec)
{
    if (aPrec < 1 || aPrec > 15)
        aPrec = 15;
    // Zero has no finite logarithm, so it must leave before log10.
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    // The power of ten of the leading digit: 3 for 1234.5, -4 for 0.00012.
    const int exp10 = int(std::floor(std::log10(a)));
    // Scientific form is used when the whole part needs more digits than the precision or the
    // value is very small. 1234567 with precision 3 has exponent 6 and becomes "1.23E+6".
    if (exp10 >= aPrec || exp10 < -5) {
        QString s = FormatExp(v, aPrec);
        // Trim trailing zeros of the mantissa.
        const qsizetype e = s.indexOf(QLatin1Char('E'));
        QString mant = s.left(e);
        if (mant.contains(QLatin1Char('.'))) {
            while (mant.endsWith(QLatin1Char('0')))
                mant.chop(1);
            if (mant.endsWith(QLatin1Char('.')))
                mant.chop(1);
        }
        // Delphi's general format drops leading zeros of the exponent.
        QString exp = s.mid(e + 2);
        // Keeps at least one digit, so an exponent of zero would still be written.
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        return mant + QLatin1Char('E') + s.at(e + 1) + exp;
    }
    // Leaves aPrec significant digits in total: 1234.5 with precision 15 gets 11 decimals, and the
    // trimming below reduces it to "1234.5".
    QString s = QString::number(v, 'f', qMax(0, aPrec - 1 - exp10));
    // Zeros are trimmed only behind a point; otherwise 100 with precision 3, which has no
    // decimals, would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

QString DelphiFormat(const QString& aFormat, const QVariantList& aArgs)
{
    QString out;
    int argIndex = 0;
    const qsizetype n = aFormat.size();
    qsizetype i = 0;
    auto nextArg = [&]() -> const QVariant& {
        if (argIndex < 0 || argIndex >= aArgs.size())
            FormatError(aFormat);
        return aArgs.at(argIndex++);
    };
    auto readNumber = [&](int& aValue) -> bool {
        // "*" takes the number from the argument list, ahead of the value itself: "%*.*f" with 8,
        // 2 and 3.14159 gives 3.14 padded to 8 characters.
        if (i < n && aFormat.at(i) == QLatin1Char('*')) {
            ++i;
            const QVariant& v = nextArg();
            if (!IsIntegral(v))
                FormatError(aFormat);
            aValue = v.toInt();
            return true;
        }
        bool any = false;
        aValue = 0;
        while (i < n && aFormat.at(i).isDigit()) {
            aValue = aValue * 10 + aFormat.at(i).digitValue();
            // Tested after every digit, so the multiplication cannot overflow an int however long
            // the digit run is.
            if (aValue > 100000)
                FormatError(aFormat);
            ++i;
            any = true;
        }
        return any;
    };

    while (i < n) {
        const QChar c = aFormat.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            FormatError(aFormat);
        if (aFormat.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index ":"]
        int num = 0;
        // Leading digits may be an index or a width, and only a following ":" tells which. In
        // "%5d" the position goes back and 5 is read again as the width. Testing for a digit first
        // keeps a "*" width from consuming an argument here.
        const qsizetype save = i;
        const bool digitsFollow = i < n && aFormat.at(i).isDigit();
        if (digitsFollow && readNumber(num) && i < n && aFormat.at(i) == QLatin1Char(':')) {
            // Moves the shared cursor, so later specifiers go on from there: "%1:s %s" uses
            // arguments 1 and 2, counted from 0.
            argIndex = num;
            ++i;
        } else {
            i = save;
        }
        bool leftAlign = false;
        if (i < n && aFormat.at(i) == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        // -1 means no precision was given, which differs from 0; a bare "." means 0.
        int prec = -1;
        if (i < n && aFormat.at(i) == QLatin1Char('.')) {
            ++i;
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= n)
            FormatError(aFormat);
        const QChar type = aFormat.at(i).toLower();
        ++i;
        // Fetched after width and precision, because their "*" arguments come first in the list.
        const QVariant& arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!IsIntegral(arg))
                FormatError(aFormat);
            qint64 v = arg.toLongLong();
            if (type == QLatin1Char('u') && v < 0)
                v = qint64(quint32(v));
            QString digits = QString::number(v < 0 ? -v : v);
            // Precision is the least number of digits and does not count the sign: "%.3d" with -5
            // gives "-005".
            if (prec > 0)
                digits = digits.rightJustified(prec, QLatin1Char('0'));
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            if (!IsIntegral(arg))
                FormatError(aFormat);
            const qint64 v = arg.toLongLong();
            // Negative values that fit 32 bits are written in 32-bit form, so -1 gives FFFFFFFF;
            // lower ones use all 64 bits.
            text = QString::number(v < 0 && v >= INT32_MIN ? quint64(quint32(v)) : quint64(v), 16).toUpper();
            if (prec > 0)
                text = text.rightJustified(prec, QLatin1Char('0'));
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!IsFloating(arg) && !IsIntegral(arg))
                FormatError(aFormat);
            const double v = arg.toDouble();
            if (type == QLatin1Char('e'))
                text = FormatExp(v, prec < 0 ? 15 : prec);
            else if (type == QLatin1Char('g'))
                text = FormatGeneral(v, prec < 0 ? 15 : prec);
            else {
                const int p = prec < 0 ? 2 : qMin(prec, 18);
                // Formatted without its sign, so that GroupThousands sees digits only.
                QString s = QString::number(std::fabs(v), 'f', p);
                if (type != QLatin1Char('f')) {
                    const qsizetype dot = s.indexOf(QLatin1Char('.'));
                    const QString ip = dot < 0 ? s : s.left(dot);
                    s = GroupThousands(ip) + (dot < 0 ? QString() : s.mid(dot));
                }
                // The sign returns only if a nonzero digit survives rounding: -0.001 with two
                // decimals is "0.00", not "-0.00".
                text = (v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QStringLiteral("-")
                                                                                         : QString())
                    + s;
            }
            break;
        }
        case 'p': {
            if (!IsIntegral(arg))
                FormatError(aFormat);
            text = QString::number(arg.toULongLong(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
            break;
        }
        case 's': {
            if (IsIntegral(arg) || IsFloating(arg))
                FormatError(aFormat);
            text = arg.toString();
            // For text, precision is the greatest length: "%.3s" with "abcdef" gives "abc".
            if (prec >= 0 && text.size() > prec)
                text.truncate(prec);
            break;
        }
        default:
            FormatError(aFormat);
        }
        // Width is a minimum, applied after precision; longer text is not cut. "%-5d" with 42
        // gives 42 followed by three blanks.
        if (text.size() < width)
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}
