// The Delphi-compatible date-time formatter and the reader of date-time text
// (declared in KzDateTimeUtilsU.h).

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzShortDayNamesU.h"
#include "kz/KzUtils.h"

#include <QMutex>
#include <QStringView>
#include <algorithm>

namespace {

// ---- Formatter ---------------------------------------------------------------------

class TDelphiDateFormatter {
public:
    // The settings are kept by reference, so they must outlive the formatter, and DayName compares
    // their address; a copy here would break that comparison.
    TDelphiDateFormatter(TDateTime aValue, const TKzFormatSettings& aSettings)
        : FValue(aValue)
        , FSettings(aSettings)
    {
        // The value is split once, and nested formats reuse the same fields. A value no calendar
        // can hold leaves the date fields at 0: yyyy then gives 0000, and month and day names are
        // left out.
        DecodeDateTime(aValue, FYear, FMonth, FDay, FHour, FMin, FSec, FMSec);
    }

    // Delphi nests formats (c, ddddd, t...) one level deep at most.
    void Append(QStringView aFormat, int aLevel)
    {
        // The caller's format runs at level 0 and the formats it pulls in at level 1. At level 2
        // nothing is written, so a ShortDateFormat that itself contains ddddd or c can't recurse
        // forever.
        if (aFormat.isEmpty() || aLevel >= 2)
            return;
        // Both of these belong to one call: a nested format neither sees nor changes the clock or
        // the last code of the format around it.
        char16_t lastToken = u' ';
        bool use12HourClock = false;
        const qsizetype n = aFormat.size();
        qsizetype i = 0;
        while (i < n) {
            // From here on i points past starter, so count() starts at 1, and the branches that
            // look ahead in the text must step back by one.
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
            // Codes are matched in upper case, while starter keeps the original letter for the
            // branches that copy it to the output.
            if (token >= u'a' && token <= u'z')
                token = static_cast<char16_t>(token - 32);
            if (token >= u'A' && token <= u'Z') {
                // Separators and quoted text leave lastToken alone, so in "hh:mm dd/mm" the first
                // mm follows H and gives minutes, while the second follows D and gives the month.
                // After the change lastToken is N, so another mm right behind the minutes is a
                // month again.
                if (token == u'M' && lastToken == u'H')
                    token = u'N'; // m right after an hour means minutes
                lastToken = token;
            }
            switch (token) {
            case u'Y': {
                const int c = count();
                // 2005 gives 05 for y or yy and 2005 for any longer run.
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
                    MonthName(c == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                break;
            }
            case u'D': {
                const int c = count();
                // One or two letters give the number, three and four a day name; five or more pull
                // in a whole format from the settings, one level down.
                if (c <= 2)
                    Number(FDay, c);
                else if (c == 3)
                    DayName(QLocale::ShortFormat);
                else if (c == 4)
                    DayName(QLocale::LongFormat);
                else if (c == 5)
                    Append(FSettings.ShortDateFormat, aLevel + 1);
                else
                    Append(FSettings.LongDateFormat, aLevel + 1);
                break;
            }
            case u'H': {
                const int c = count();
                // The hour is written before its marker is reached, so the rest of the format is
                // searched in advance. Once set, the 12-hour clock holds for the later hours of
                // this call too.
                if (AmPmFollows(aFormat.mid(i)))
                    use12HourClock = true;
                int h = FHour;
                if (use12HourClock) {
                    // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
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
                // Number pads but doesn't cut: 7 ms gives 7 for z and 007 for zzz, and 123 ms
                // gives 123 for either.
                Number(FMSec, std::min(count(), 3));
                break;
            case u'T':
                Append(count() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, aLevel + 1);
                break;
            case u'A': {
                // The view starts at the letter already consumed, so each branch below advances i
                // by the marker's length less one.
                const QStringView p = aFormat.mid(i - 1);
                if (p.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                    // Noon and later takes the second half: "AM/PM" gives PM and "am/pm" gives pm
                    // at 12:00. Setting the clock here also covers hours written after the marker,
                    // as in "am/pm h".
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
                    // The four-letter form is tested before the three-letter one, which would
                    // match it as well and leave one letter over as text.
                    DayName(QLocale::LongFormat);
                    i += 3;
                } else if (p.startsWith(u"aaa", Qt::CaseInsensitive)) {
                    DayName(QLocale::ShortFormat);
                    i += 2;
                } else {
                    FOut += starter;
                }
                break;
            }
            case u'C':
                // The whole run counts as one code, so "cc" writes the date once.
                count();
                Append(FSettings.ShortDateFormat, aLevel + 1);
                // A value at exactly midnight shows its date alone; a single millisecond is enough
                // to bring the time in.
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
                // Text runs to the next quote of the same kind, so the other kind can stand inside
                // it. Without a closing quote the rest of the format is taken as text, and the
                // check below keeps i within bounds.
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
                // The first a outside quotes settles the answer, whether or not it starts a
                // marker: "hh:nn am/pm" gives true, while "h aaa" gives false.
                return p.startsWith(u"am/pm", Qt::CaseInsensitive)
                    || p.startsWith(u"a/p", Qt::CaseInsensitive)
                    || p.startsWith(u"ampm", Qt::CaseInsensitive);
            } else if (c == u'h' || c == u'H') {
                return false;
            }
        }
        return false;
    }

    // rightJustified fills up with zeros and leaves longer numbers whole, so aDigits is a least
    // width.
    void Number(int aValue, int aDigits) { FOut += QString::number(aValue).rightJustified(aDigits, u'0'); }

    void MonthName(QLocale::FormatType aType)
    {
        if (FMonth >= 1 && FMonth <= 12)
            FOut += FSettings.Locale.monthName(FMonth, aType);
    }

    // Runtime weekdays run Sunday 1 ... Saturday 7, Qt's Monday 1 ... Sunday 7.
    void DayName(QLocale::FormatType aType)
    {
        // DayOfWeek gives 0 for a value that can't be split into days, and no name is written
        // then.
        const int dow = DayOfWeek(FValue);
        if (dow < 1)
            return;
        // The program's own short names apply just when the caller passed the thread's settings
        // object itself, compared by address. Other settings, even an equal copy, get the names of
        // their locale.
        if (aType == QLocale::ShortFormat && &FSettings == &KzThreadFormatSettings()) {
            const QStringList own = KzShortDayNames();
            if (own.size() == 7) {
                // The list starts with Sunday, so dow 1 is index 0.
                FOut += own.at(dow - 1);
                return;
            }
        }
        // Sunday, 1 here, becomes Qt's 7; Monday, 2 here, becomes 1.
        if (dow >= 1)
            FOut += FSettings.Locale.dayName(dow == 1 ? 7 : dow - 1, aType);
    }

    TDateTime FValue;
    const TKzFormatSettings& FSettings;
    int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    QString FOut;
};

// ---- Reader ------------------------------------------------------------------------

class TScanner {
public:
    // The scanner keeps a view, not a copy, so the text must outlive it.
    explicit TScanner(QStringView aText)
        : FText(aText)
    {
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // At the end this gives a null character, which lets callers compare without testing AtEnd
    // first.
    QChar Peek() const { return AtEnd() ? QChar() : FText.at(FPos); }
    void SkipBlanks()
    {
        while (!AtEnd() && FText.at(FPos).isSpace())
            ++FPos;
    }
    // Reads at most nine digits, so the value (999999999 at most) fits an int; a tenth digit stays
    // unread for the next step. Other scripts' digits also pass isDigit but would give wrong
    // values when u'0' is subtracted, hence the limit to ASCII. The digit count lets callers tell
    // 5 from 05.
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
        // Gives the index of the word, or -1 with the position unchanged. Taking the longest keeps
        // "A" from winning over "AM" and leaving an M behind; of equally long matches the earlier
        // index stays.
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
    // Each letter counts where it first occurs: "dd.MM.yyyy" gives DMY. A format lacking one of
    // the three falls back to MDY.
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
    // In 2024 base is 1974 and its century 1900: 80 becomes 1980, while 30 first becomes 1930,
    // lies before base and moves to 2030. The result lies from base to base + 99.
    const int base = nowYear - 50; // the 100 years from 50 years ago
    int y = aYear + base / 100 * 100;
    if (y < base)
        y += 100;
    return y;
}

bool IsDateSep(QChar c, const TKzFormatSettings& s)
{
    return c == s.DateSeparator || c == u'/' || c == u'-' || c == u'.';
}

bool ScanDate(TScanner& sc, const TKzFormatSettings& s, TDateTime& aDate)
{
    // Numbers are collected in the order written and given their meaning afterwards, with the
    // digit count kept for the year.
    int v[3] = {}, digits[3] = {};
    int count = 0;
    if (!sc.Number(v[0], digits[0]))
        return false;
    count = 1;
    while (count < 3 && IsDateSep(sc.Peek(), s)) {
        // Once a separator is taken a number must follow, so "1.3." is refused. The separators
        // needn't be alike.
        sc.Take(sc.Peek());
        if (!sc.Number(v[count], digits[count]))
            return false;
        ++count;
    }
    // A lone number is not a date.
    if (count < 2)
        return false;
    if (IsDateSep(sc.Peek(), s)) // a trailing separator, as in "1.3.2000."
        sc.Take(sc.Peek());
    const QString order = DateOrder(s.ShortDateFormat);
    // yDigits starts at 4 so that the current year, filled in when two numbers are given, is not
    // expanded as a short one.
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
    // The digits written decide, not the value: 24 is expanded, 0024 stays the year 24.
    if (yDigits <= 2)
        y = ExpandTwoDigitYear(y);
    // Ranges are checked here at last, so 31.2.2000 fails.
    return TryEncodeDate(y, m, d, aDate);
}

bool ScanTime(TScanner& sc, const TKzFormatSettings& s, TDateTime& aTime)
{
    int h = 0, n = 0, sec = 0, ms = 0, digits = 0;
    // The hour alone is enough, which allows "5 PM" or a bare 17 after a date.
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
                // The digits are a decimal fraction of a second: .5 reads as 5 and becomes 500 ms,
                // .05 becomes 50. More than three are refused.
                if (!sc.Number(ms, digits) || digits > 3)
                    return false;
                for (int k = digits; k < 3; ++k)
                    ms *= 10;
            }
        }
    }
    sc.SkipBlanks();
    // Morning and afternoon words must alternate in this list, since an odd index below means
    // afternoon.
    const int marker = sc.TakeWord({ s.TimeAMString, s.TimePMString, QStringLiteral("AM"),
        QStringLiteral("PM"), QStringLiteral("A"), QStringLiteral("P") });
    if (marker >= 0) {
        // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
        // 13. Without one it is read on the 24-hour clock.
        if (h < 1 || h > 12)
            return false;
        h %= 12;
        if (marker % 2 == 1)
            h += 12;
    }
    return TryEncodeTime(h, n, sec, ms, aTime);
}

bool ScanDelphiStyle(const QString& aText, const TKzFormatSettings& s, TDateTime& aValue)
{
    // A time alone: the first number is followed by a time separator.
    {
        // This scanner just peeks past the first number; timeOnly then reads again from the start.
        // A text that begins like a time is not tried as a date when reading it fails.
        TScanner sc(aText);
        TDateTime t = 0;
        int v = 0, digits = 0;
        sc.Number(v, digits);
        if (sc.Peek() == s.TimeSeparator || sc.Peek() == u':') {
            TScanner timeOnly(aText);
            // The comma skips trailing blanks before AtEnd is asked; anything left over refuses
            // the text.
            if (ScanTime(timeOnly, s, t) && (timeOnly.SkipBlanks(), timeOnly.AtEnd())) {
                // A time alone falls on day 0, 1899-12-30.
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
    // Without a time t stays 0, midnight.
    if (!sc.AtEnd() && !ScanTime(sc, s, t))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    aValue = ComposeDateTime(d, t);
    return true;
}

} // namespace

QString FormatDateTime(const QString& aFormat, TDateTime aValue)
{
    // The thread's settings object is handed on itself, which is what DayName needs to use the
    // program's own day names.
    return FormatDateTime(aFormat, aValue, KzThreadFormatSettings());
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TKzFormatSettings& aSettings)
{
    TDelphiDateFormatter f(aValue, aSettings);
    // An empty format means c here, at the top; an empty format from the settings writes nothing.
    f.Append(aFormat.isEmpty() ? QStringView(u"C") : QStringView(aFormat), 0);
    return f.Result();
}

// aValue is written on success alone, so a caller's default survives a failure.
bool TryStrToDateTime(const QString& aText, TDateTime& aValue, const TKzFormatSettings& aSettings)
{
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return false;
    // The settings' order is tried first. "2024-01-05T10:00" fails there, at the month under MDY
    // or at the T under YMD, and goes on to the ISO reading.
    if (ScanDelphiStyle(text, aSettings, aValue))
        return true;
    // ISO 8601: the date and time fields as written.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (iso.isValid()) {
        // The fields are copied without a zone conversion: 10:00 marked as UTC stays 10:00.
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

// ---- Short day names of the program's formatting ---------------------------------

namespace {
// One list serves the threads of the whole program, so both functions below hold this lock while
// they touch it.
QMutex KzDtfDayNamesLock;
QStringList KzDtfDayNames;
} // namespace

void KzSetShortDayNames(const QStringList& aNames)
{
    QMutexLocker lock(&KzDtfDayNamesLock);
    // A list of any length but seven clears the names, and DayName goes back to the locale's. The
    // first name is Sunday's.
    KzDtfDayNames = aNames.size() == 7 ? aNames : QStringList();
}

QStringList KzShortDayNames()
{
    QMutexLocker lock(&KzDtfDayNamesLock);
    // Hands out a copy, so the caller works on it after the lock is released.
    return KzDtfDayNames;
}
