// The Delphi-compatible date-time formatter, its locale settings and the
// reader of date-time text (declared in KzDateTimeUtilsU.h).

#include "kz/KzDateTimeUtilsU.h"

#include <QStringView>
#include <algorithm>

namespace {

// ---- Locale formats in Delphi codes ------------------------------------------------

// The first character of a Qt date or time format that separates fields.
QChar FirstSeparator(const QString& aQtFormat, QChar aDefault)
{
    bool quoted = false;
    for (QChar c : aQtFormat) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return aDefault;
}

// Appends aText as a quoted literal of a Delphi format.
void AppendLiteral(QString& aOut, const QString& aText)
{
    if (aText.isEmpty())
        return;
    const QChar q = aText.contains(u'"') ? u'\'' : u'"';
    aOut += q + aText + q;
}

// Translates a QLocale date or time format to Delphi codes: M -> m, m -> n,
// H -> h, AP/A -> AMPM, the separators to "/" and ":"; the time zone ("t") is
// dropped; other letters and Delphi's special characters become literals.
QString QtFormatToDelphi(const QString& aQtFormat, QChar aDateSep, QChar aTimeSep)
{
    QString out;
    const qsizetype n = aQtFormat.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = aQtFormat.at(i);
        if (c == u'\'') { // Qt literal text; '' is a quote character, inside or outside
            QString lit;
            if (i + 1 < n && aQtFormat.at(i + 1) == u'\'') {
                lit = QStringLiteral("'");
                i += 2;
            } else {
                ++i;
                while (i < n) {
                    if (aQtFormat.at(i) != u'\'') {
                        lit += aQtFormat.at(i++);
                    } else if (i + 1 < n && aQtFormat.at(i + 1) == u'\'') {
                        lit += u'\'';
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                }
            }
            AppendLiteral(out, lit);
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && aQtFormat.at(i + run) == c)
            ++run;
        const int len = static_cast<int>(run);
        switch (c.unicode()) {
        case 'd':
            out += QString(std::min(len, 4), u'd');
            break;
        case 'M':
            out += QString(std::min(len, 4), u'm');
            break;
        case 'y':
            out += len <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
        case 'H':
            out += QString(std::min(len, 2), u'h');
            break;
        case 'm':
            out += QString(std::min(len, 2), u'n');
            break;
        case 's':
            out += QString(std::min(len, 2), u's');
            break;
        case 'z':
            out += len >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case 'A':
        case 'a':
            out += QStringLiteral("AMPM");
            if (i + run < n && (aQtFormat.at(i + run) == u'P' || aQtFormat.at(i + run) == u'p'))
                ++run;
            break;
        case 't': // time zone: not part of Delphi formats
            while (out.endsWith(u' '))
                out.chop(1);
            break;
        default:
            if (c == aDateSep)
                out += QString(len, u'/');
            else if (c == aTimeSep)
                out += QString(len, u':');
            else if (c.isLetter() || c == u'/' || c == u':' || c == u'"')
                AppendLiteral(out, QString(len, c));
            else
                out += QString(len, c);
        }
        i += run;
    }
    return out.trimmed();
}

// ---- Formatter ---------------------------------------------------------------------

class TDelphiDateFormatter {
public:
    TDelphiDateFormatter(TDateTime aValue, const TKzDateTimeFormatSettings& aSettings)
        : FValue(aValue)
        , FSettings(aSettings)
    {
        DecodeDateTime(aValue, FYear, FMonth, FDay, FHour, FMin, FSec, FMSec);
    }

    // Delphi nests formats (c, ddddd, t...) one level deep at most.
    void Append(QStringView aFormat, int aLevel)
    {
        if (aFormat.isEmpty() || aLevel >= 2)
            return;
        char16_t lastToken = u' ';
        bool use12HourClock = false;
        const qsizetype n = aFormat.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar starter = aFormat.at(i++);
            // The length of the run of the same character that starts here.
            auto count = [&]() {
                int c = 1;
                while (i < n && aFormat.at(i) == starter) {
                    ++i;
                    ++c;
                }
                return c;
            };
            char16_t token = starter.unicode();
            if (token >= u'a' && token <= u'z')
                token = static_cast<char16_t>(token - 32);
            if (token >= u'A' && token <= u'Z') {
                if (token == u'M' && lastToken == u'H')
                    token = u'N'; // m right after an hour means minutes
                lastToken = token;
            }
            switch (token) {
            case u'Y': {
                const int c = count();
                if (c <= 2)
                    Number(FYear % 100, 2);
                else
                    Number(FYear, 4);
                break;
            }
            case u'M': {
                const int c = count();
                if (c <= 2)
                    Number(FMonth, c);
                else
                    Name(c == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames, FMonth - 1);
                break;
            }
            case u'D': {
                const int c = count();
                if (c <= 2)
                    Number(FDay, c);
                else if (c == 3)
                    Name(FSettings.ShortDayNames, DayOfWeek(FValue) - 1);
                else if (c == 4)
                    Name(FSettings.LongDayNames, DayOfWeek(FValue) - 1);
                else if (c == 5)
                    Append(FSettings.ShortDateFormat, aLevel + 1);
                else
                    Append(FSettings.LongDateFormat, aLevel + 1);
                break;
            }
            case u'H': {
                const int c = count();
                if (AmPmFollows(aFormat.mid(i)))
                    use12HourClock = true;
                int h = FHour;
                if (use12HourClock) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                Number(h, std::min(c, 2));
                break;
            }
            case u'N':
                Number(FMin, std::min(count(), 2));
                break;
            case u'S':
                Number(FSec, std::min(count(), 2));
                break;
            case u'Z':
                Number(FMSec, std::min(count(), 3));
                break;
            case u'T':
                Append(count() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, aLevel + 1);
                break;
            case u'A': {
                const QStringView p = aFormat.mid(i - 1);
                if (p.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                    FOut += FHour >= 12 ? p.mid(3, 2) : p.mid(0, 2); // in the case of the format
                    i += 4;
                    use12HourClock = true;
                } else if (p.startsWith(u"a/p", Qt::CaseInsensitive)) {
                    FOut += FHour >= 12 ? p.mid(2, 1) : p.mid(0, 1);
                    i += 2;
                    use12HourClock = true;
                } else if (p.startsWith(u"ampm", Qt::CaseInsensitive)) {
                    FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
                    i += 3;
                    use12HourClock = true;
                } else if (p.startsWith(u"aaaa", Qt::CaseInsensitive)) {
                    Name(FSettings.LongDayNames, DayOfWeek(FValue) - 1);
                    i += 3;
                } else if (p.startsWith(u"aaa", Qt::CaseInsensitive)) {
                    Name(FSettings.ShortDayNames, DayOfWeek(FValue) - 1);
                    i += 2;
                } else {
                    FOut += starter;
                }
                break;
            }
            case u'C':
                count();
                Append(FSettings.ShortDateFormat, aLevel + 1);
                if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
                    FOut += u' ';
                    Append(FSettings.LongTimeFormat, aLevel + 1);
                }
                break;
            case u'/':
                if (!FSettings.DateSeparator.isNull())
                    FOut += FSettings.DateSeparator;
                break;
            case u':':
                if (!FSettings.TimeSeparator.isNull())
                    FOut += FSettings.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                const qsizetype start = i;
                while (i < n && aFormat.at(i) != starter)
                    ++i;
                FOut += aFormat.mid(start, i - start);
                if (i < n)
                    ++i;
                break;
            }
            default:
                FOut += starter;
            }
        }
    }

    const QString& Result() const { return FOut; }

private:
    // Whether an am/pm marker comes before the next hour code (outside quotes).
    static bool AmPmFollows(QStringView aRest)
    {
        bool quoted = false;
        for (qsizetype k = 0; k < aRest.size(); ++k) {
            const QChar c = aRest.at(k);
            if (c == u'\'' || c == u'"') {
                quoted = !quoted;
            } else if ((c == u'a' || c == u'A') && !quoted) {
                const QStringView p = aRest.mid(k);
                return p.startsWith(u"am/pm", Qt::CaseInsensitive)
                    || p.startsWith(u"a/p", Qt::CaseInsensitive)
                    || p.startsWith(u"ampm", Qt::CaseInsensitive);
            } else if (c == u'h' || c == u'H') {
                return false;
            }
        }
        return false;
    }

    void Number(int aValue, int aDigits) { FOut += QString::number(aValue).rightJustified(aDigits, u'0'); }

    template <size_t N> void Name(const std::array<QString, N>& aNames, int aIndex)
    {
        if (aIndex >= 0 && static_cast<size_t>(aIndex) < N)
            FOut += aNames[static_cast<size_t>(aIndex)];
    }

    TDateTime FValue;
    const TKzDateTimeFormatSettings& FSettings;
    int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    QString FOut;
};

// ---- Reader ------------------------------------------------------------------------

class TScanner {
public:
    explicit TScanner(QStringView aText)
        : FText(aText)
    {
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : FText.at(FPos); }
    void SkipBlanks()
    {
        while (!AtEnd() && FText.at(FPos).isSpace())
            ++FPos;
    }
    bool Number(int& aValue, int& aDigits)
    {
        aValue = 0;
        aDigits = 0;
        while (!AtEnd() && FText.at(FPos).isDigit() && FText.at(FPos).unicode() < 128 && aDigits < 9) {
            aValue = aValue * 10 + (FText.at(FPos).unicode() - u'0');
            ++FPos;
            ++aDigits;
        }
        return aDigits > 0;
    }
    bool Take(QChar c)
    {
        if (Peek() != c)
            return false;
        ++FPos;
        return true;
    }
    // Takes the longest of aWords found here, case-insensitively.
    int TakeWord(const QStringList& aWords)
    {
        int best = -1;
        qsizetype bestLen = 0;
        for (int k = 0; k < aWords.size(); ++k) {
            const QString& w = aWords.at(k);
            if (!w.isEmpty() && w.size() > bestLen && FText.mid(FPos).startsWith(w, Qt::CaseInsensitive)) {
                best = k;
                bestLen = w.size();
            }
        }
        FPos += bestLen;
        return best;
    }

private:
    QStringView FText;
    qsizetype FPos = 0;
};

// Order of day, month and year in a Delphi short date format: "MDY", "DMY" or "YMD".
QString DateOrder(const QString& aShortDateFormat)
{
    QString order;
    for (QChar c : aShortDateFormat) {
        const QChar u = c.toUpper();
        if ((u == u'D' || u == u'M' || u == u'Y') && !order.contains(u))
            order += u;
    }
    return order.size() == 3 ? order : QStringLiteral("MDY");
}

int ExpandTwoDigitYear(int aYear)
{
    int nowYear = 0, m = 0, d = 0;
    DecodeDate(Now(), nowYear, m, d);
    const int base = nowYear - 50; // the 100 years from 50 years ago
    int y = aYear + base / 100 * 100;
    if (y < base)
        y += 100;
    return y;
}

bool IsDateSep(QChar c, const TKzDateTimeFormatSettings& s)
{
    return c == s.DateSeparator || c == u'/' || c == u'-' || c == u'.';
}

bool ScanDate(TScanner& sc, const TKzDateTimeFormatSettings& s, TDateTime& aDate)
{
    int v[3] = {}, digits[3] = {};
    int count = 0;
    if (!sc.Number(v[0], digits[0]))
        return false;
    count = 1;
    while (count < 3 && IsDateSep(sc.Peek(), s)) {
        sc.Take(sc.Peek());
        if (!sc.Number(v[count], digits[count]))
            return false;
        ++count;
    }
    if (count < 2)
        return false;
    if (IsDateSep(sc.Peek(), s)) // a trailing separator, as in "1.3.2000."
        sc.Take(sc.Peek());
    const QString order = DateOrder(s.ShortDateFormat);
    int y = 0, m = 0, d = 0, yDigits = 4;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order.at(k) == u'Y') {
                y = v[k];
                yDigits = digits[k];
            } else if (order.at(k) == u'M') {
                m = v[k];
            } else {
                d = v[k];
            }
        }
    } else { // month and day of the current year, in the format's order
        int curM = 0, curD = 0;
        DecodeDate(Now(), y, curM, curD);
        const bool monthFirst = order.indexOf(u'M') < order.indexOf(u'D');
        m = monthFirst ? v[0] : v[1];
        d = monthFirst ? v[1] : v[0];
    }
    if (yDigits <= 2)
        y = ExpandTwoDigitYear(y);
    return TryEncodeDate(y, m, d, aDate);
}

bool ScanTime(TScanner& sc, const TKzDateTimeFormatSettings& s, TDateTime& aTime)
{
    int h = 0, n = 0, sec = 0, ms = 0, digits = 0;
    if (!sc.Number(h, digits))
        return false;
    auto timeSep = [&]() { return sc.Take(s.TimeSeparator) || sc.Take(u':'); };
    if (timeSep()) {
        if (!sc.Number(n, digits))
            return false;
        if (timeSep()) {
            if (!sc.Number(sec, digits))
                return false;
            if (sc.Take(u'.') || sc.Take(u',')) {
                if (!sc.Number(ms, digits) || digits > 3)
                    return false;
                for (int k = digits; k < 3; ++k)
                    ms *= 10;
            }
        }
    }
    sc.SkipBlanks();
    const int marker = sc.TakeWord({ s.TimeAMString, s.TimePMString, QStringLiteral("AM"),
        QStringLiteral("PM"), QStringLiteral("A"), QStringLiteral("P") });
    if (marker >= 0) {
        if (h < 1 || h > 12)
            return false;
        h %= 12;
        if (marker % 2 == 1)
            h += 12;
    }
    return TryEncodeTime(h, n, sec, ms, aTime);
}

bool ScanDelphiStyle(const QString& aText, const TKzDateTimeFormatSettings& s, TDateTime& aValue)
{
    // A time alone: the first number is followed by a time separator.
    {
        TScanner sc(aText);
        TDateTime t = 0;
        int v = 0, digits = 0;
        sc.Number(v, digits);
        if (sc.Peek() == s.TimeSeparator || sc.Peek() == u':') {
            TScanner timeOnly(aText);
            if (ScanTime(timeOnly, s, t) && (timeOnly.SkipBlanks(), timeOnly.AtEnd())) {
                aValue = t;
                return true;
            }
            return false;
        }
    }
    TScanner sc(aText);
    TDateTime d = 0, t = 0;
    if (!ScanDate(sc, s, d))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd() && !ScanTime(sc, s, t))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    aValue = ComposeDateTime(d, t);
    return true;
}

} // namespace

TKzDateTimeFormatSettings TKzDateTimeFormatSettings::FromLocale(const QLocale& aLocale)
{
    TKzDateTimeFormatSettings s;
    const QString shortDate = aLocale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = aLocale.timeFormat(QLocale::ShortFormat);
    s.DateSeparator = FirstSeparator(shortDate, u'/');
    s.TimeSeparator = FirstSeparator(shortTime, u':');
    s.ShortDateFormat = QtFormatToDelphi(shortDate, s.DateSeparator, s.TimeSeparator);
    s.LongDateFormat
        = QtFormatToDelphi(aLocale.dateFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.ShortTimeFormat = QtFormatToDelphi(shortTime, s.DateSeparator, s.TimeSeparator);
    s.LongTimeFormat
        = QtFormatToDelphi(aLocale.timeFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.TimeAMString = aLocale.amText();
    s.TimePMString = aLocale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[static_cast<size_t>(m - 1)] = aLocale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[static_cast<size_t>(m - 1)] = aLocale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) { // Qt counts Monday 1 ... Sunday 7
        const int qtDay = d == 0 ? 7 : d;
        s.ShortDayNames[static_cast<size_t>(d)] = aLocale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[static_cast<size_t>(d)] = aLocale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

TKzDateTimeFormatSettings TKzDateTimeFormatSettings::English()
{
    TKzDateTimeFormatSettings s = FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:mm AMPM");
    s.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    return s;
}

const TKzDateTimeFormatSettings& TKzDateTimeFormatSettings::Default()
{
    static const TKzDateTimeFormatSettings settings = FromLocale(QLocale::system());
    return settings;
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue)
{
    return FormatDateTime(aFormat, aValue, TKzDateTimeFormatSettings::Default());
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TKzDateTimeFormatSettings& aSettings)
{
    TDelphiDateFormatter f(aValue, aSettings);
    f.Append(aFormat.isEmpty() ? QStringView(u"C") : QStringView(aFormat), 0);
    return f.Result();
}

bool TryStrToDateTime(const QString& aText, TDateTime& aValue, const TKzDateTimeFormatSettings& aSettings)
{
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return false;
    if (ScanDelphiStyle(text, aSettings, aValue))
        return true;
    // ISO 8601: the date and time fields as written.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (iso.isValid()) {
        aValue = QDateTimeToDateTime(iso);
        return true;
    }
    const QDate isoDate = QDate::fromString(text, Qt::ISODate);
    if (isoDate.isValid()) {
        aValue = QDateToDateTime(isoDate);
        return true;
    }
    return false;
}
