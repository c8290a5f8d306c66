// Calendar arithmetic, Qt conversions and TKzDateTimeUtils. The formatter and
// the reader of date-time text are in KzDateTimeFormatU.cpp.

#include "kz/KzDateTimeUtilsU.h"

#include "kz/KzLangUtilsU.h"
#include "platform/mtExceptions.h"

#include <cmath>
#include <cstdlib>

namespace {

// An integer, so that splitting into days and milliseconds is exact.
constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kJulianDay18991230 = 2415019; // Julian day number of day 0
constexpr int64_t kDateDelta = 693594; // days from 0001-01-01 (day 1) to 1899-12-30

// The whole days (toward zero) and the millisecond of the day of a value, the
// way the Delphi runtime splits it (rounded to the nearest millisecond).
// False for values no calendar can hold.
bool SplitValue(TDateTime aValue, int64_t& aDays, int64_t& aMsOfDay)
{
    // Up to 1.0e8 days the milliseconds stay near 8.64e15, below 2^53, where a double still holds
    // each whole number and the cast to int64_t can't overflow.
    if (!std::isfinite(aValue) || std::fabs(aValue) > 1.0e8)
        return false;
    // Rounding comes before the split, so a value a hair before midnight moves to the next day
    // with time 0 instead of giving a millisecond 86400000.
    const auto ms = static_cast<int64_t>(std::nearbyint(aValue * MSecsPerDay));
    // Before day 0 the fraction still counts forward within its day: -1.25 is -108000000 ms, which
    // gives day -1 and 21600000 ms, 6:00 on 1899-12-29.
    aDays = ms / kMSecsPerDay;
    aMsOfDay = std::llabs(ms) % kMSecsPerDay;
    return true;
}

QDate DayToQDate(int64_t aDays)
{
    const QDate d = QDate::fromJulianDay(kJulianDay18991230 + aDays);
    // Days outside the years 1 to 9999 give a null date, which callers test with isValid.
    return d.isValid() && d.year() >= 1 && d.year() <= 9999 ? d : QDate();
}

QString LocalTimeInvalidText(TDateTime aValue)
{
    return QStringLiteral("The given \"%1\" local time is invalid (situated within the missing period prior "
                          "to DST).")
        .arg(FormatDateTime(QString(), aValue));
}

} // namespace

bool IsLeapYear(int aYear) { return (aYear % 4 == 0) && ((aYear % 100 != 0) || (aYear % 400 == 0)); }

int DaysInAMonth(int aYear, int aMonth)
{
    static constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // 0 days for an impossible month makes any day in it fail a range check.
    if (aMonth < 1 || aMonth > 12)
        return 0;
    return kDays[aMonth - 1] + ((aMonth == 2 && IsLeapYear(aYear)) ? 1 : 0);
}

bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aDate)
{
    // aDate stays untouched on failure.
    if (aYear < 1 || aYear > 9999 || aMonth < 1 || aMonth > 12 || aDay < 1
        || aDay > DaysInAMonth(aYear, aMonth))
        return false;
    // 1900-01-01 has Julian day 2415021 and so becomes 2.
    aDate = static_cast<double>(QDate(aYear, aMonth, aDay).toJulianDay() - kJulianDay18991230);
    return true;
}

TDateTime EncodeDate(int aYear, int aMonth, int aDay)
{
    TDateTime d = 0;
    // The throwing counterpart of TryEncodeDate, for callers that take a bad date as an error.
    if (!TryEncodeDate(aYear, aMonth, aDay, d))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

bool TryEncodeTime(int aHour, int aMin, int aSec, int aMSec, TDateTime& aTime)
{
    // 24:00 and a leap second (60) are refused, so the result is at least 0 and below 1.
    if (aHour < 0 || aHour > 23 || aMin < 0 || aMin > 59 || aSec < 0 || aSec > 59 || aMSec < 0 || aMSec > 999)
        return false;
    // 12:00 is 43200000 ms and gives 0.5.
    aTime = (aHour * 3600000.0 + aMin * 60000.0 + aSec * 1000.0 + aMSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int aHour, int aMin, int aSec, int aMSec)
{
    TDateTime t = 0;
    if (!TryEncodeTime(aHour, aMin, aSec, aMSec, t))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

TDateTime ComposeDateTime(TDateTime aDate, TDateTime aTime)
{
    // Before day 0 the time is taken away, to match SplitValue: day -1 at 6:00 is -1.25. Adding
    // would give -0.75, which reads back as day 0 at 18:00. aTime must be a fraction that is not
    // negative.
    return aDate < 0 ? aDate - aTime : aDate + aTime;
}

TDateTime EncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMin, int aSec, int aMSec)
{
    return ComposeDateTime(EncodeDate(aYear, aMonth, aDay), EncodeTime(aHour, aMin, aSec, aMSec));
}

void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay)
{
    // Zeros mean that the value has no calendar date; year 0 can't come from a valid one.
    aYear = aMonth = aDay = 0;
    int64_t days = 0, ms = 0;
    if (!SplitValue(aValue, days, ms))
        return;
    const QDate d = DayToQDate(days);
    if (d.isValid())
        d.getDate(&aYear, &aMonth, &aDay);
}

void DecodeTime(TDateTime aValue, int& aHour, int& aMin, int& aSec, int& aMSec)
{
    aHour = aMin = aSec = aMSec = 0;
    int64_t days = 0, ms = 0;
    // Just the split can fail here, so a value outside the years 1 to 9999 may still yield a time
    // while DecodeDate gives zeros.
    if (!SplitValue(aValue, days, ms))
        return;
    aHour = static_cast<int>(ms / 3600000);
    aMin = static_cast<int>(ms / 60000 % 60);
    aSec = static_cast<int>(ms / 1000 % 60);
    aMSec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(
    TDateTime aValue, int& aYear, int& aMonth, int& aDay, int& aHour, int& aMin, int& aSec, int& aMSec)
{
    // Both calls round in the same way, so date and time agree when rounding carries a value past
    // midnight.
    DecodeDate(aValue, aYear, aMonth, aDay);
    DecodeTime(aValue, aHour, aMin, aSec, aMSec);
}

int DayOfWeek(TDateTime aValue)
{
    int64_t days = 0, ms = 0;
    if (!SplitValue(aValue, days, ms))
        return 0;
    // Sunday is 1 and Saturday 7; 0 is left for values that can't be split. Day 0 gives 693594 % 7
    // = 6, so 7, a Saturday. Adding 7 before the second remainder keeps days before the year 1
    // from giving a negative result.
    return static_cast<int>(((kDateDelta + days) % 7 + 7) % 7 + 1);
}

// Cuts toward zero, as the day count needs: -1.25 belongs to day -1, where rounding down would
// give -2.
TDateTime DateOf(TDateTime aValue) { return std::trunc(aValue); }

// The sign is dropped because the fraction counts forward on negative days too: -1.25 gives 0.25,
// 6:00.
TDateTime TimeOf(TDateTime aValue) { return std::fabs(aValue - std::trunc(aValue)); }

TDateTime IncMilliSecond(TDateTime aValue, int64_t aMilliSeconds)
{
    // Plain addition to the double would run backwards before day 0. Day -1 at 6:00 (-1.25) plus
    // 12 hours must give -1.75, so the sum is made in whole milliseconds and composed anew. A
    // value that can't be split comes back unchanged.
    int64_t days = 0, ms = 0;
    if (!SplitValue(aValue, days, ms))
        return aValue;
    // Count on a line that runs forward through every day, then split again.
    const int64_t total = (kDateDelta + days) * kMSecsPerDay + ms + aMilliSeconds;
    int64_t stamp = total / kMSecsPerDay;
    int64_t rest = total % kMSecsPerDay;
    // Division cuts toward zero, so a negative total needs a day borrowed: -1 ms gives day 0 and
    // rest -1, corrected to day -1 and 86399999.
    if (rest < 0) {
        --stamp;
        rest += kMSecsPerDay;
    }
    return ComposeDateTime(static_cast<double>(stamp - kDateDelta), static_cast<double>(rest) / MSecsPerDay);
}

namespace {

// glibc consults the time-zone file (a stat of /etc/localtime at least) on
// every local-time conversion, which made stamping 100,000 new topics cost
// more than a second. The UTC offset is therefore looked up at most once a
// second per thread, and again at once when TZ changes.
struct TLocalOffsetCache {
    bool FValid = false;
    // Start of the second for which the offset holds, in milliseconds since the epoch.
    qint64 FFromMs = 0;
    QByteArray FTz;
    qint64 FOffsetMs = 0;
};

} // namespace

TDateTime Now()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // One cache per thread, so no lock is needed.
    thread_local TLocalOffsetCache cache;
    const QByteArray tz = qgetenv("TZ");
    // The test against FFromMs from below catches a clock that was set back, which would otherwise
    // keep an old offset in use until the clock caught up.
    if (!cache.FValid || ms < cache.FFromMs || ms >= cache.FFromMs + 1000 || tz != cache.FTz) {
        cache.FOffsetMs
            = static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc()) * 1000;
        cache.FFromMs = ms;
        cache.FTz = tz;
        cache.FValid = true;
    }
    // The offset is added to the instant and the sum is read as UTC, so its fields show local time
    // without another zone lookup. For UTC+2 that adds 7200000 ms.
    return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(ms + cache.FOffsetMs, Qt::UTC));
}

TDateTime Today() { return DateOf(Now()); }

// aSpec says which clock the fields belong to; no shift between zones is asked for. A value
// without a calendar date gives an invalid QDateTime.
QDateTime DateTimeToQDateTime(TDateTime aValue, Qt::TimeSpec aSpec)
{
    int64_t days = 0, ms = 0;
    if (!SplitValue(aValue, days, ms))
        return QDateTime();
    const QDate d = DayToQDate(days);
    if (!d.isValid())
        return QDateTime();
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), aSpec);
}

TDateTime QDateTimeToDateTime(const QDateTime& aValue)
{
    // An invalid input gives 0, which is also 1899-12-30 at midnight, so callers that must tell
    // them apart check first. Otherwise the date and time fields are taken as shown and the zone
    // is dropped.
    if (!aValue.isValid())
        return 0;
    return ComposeDateTime(QDateToDateTime(aValue.date()),
        static_cast<double>(aValue.time().msecsSinceStartOfDay()) / MSecsPerDay);
}

QDate DateTimeToQDate(TDateTime aValue)
{
    int64_t days = 0, ms = 0;
    return SplitValue(aValue, days, ms) ? DayToQDate(days) : QDate();
}

TDateTime QDateToDateTime(const QDate& aDate)
{
    // A null date becomes 0, the same value as day 0.
    return aDate.isValid() ? static_cast<double>(aDate.toJulianDay() - kJulianDay18991230) : 0.0;
}

// ---- TKzDateTimeUtils -------------------------------------------------------------

TDateTime TKzDateTimeUtils::LocalToUtc(TDateTime aLocalTime, bool aSuppressErrors)
{
    // Built just to check the wall-clock time and learn its offset; the result is computed from
    // aLocalTime itself.
    const QDateTime local = DateTimeToQDateTime(aLocalTime, Qt::LocalTime);
    if (!local.isValid()) {
        if (aSuppressErrors)
            return 0;
        // Either no calendar date at all, or a wall-clock time skipped by a
        // daylight-saving change.
        if (!DateTimeToQDateTime(aLocalTime, Qt::UTC).isValid())
            throw EConvertError(QStringLiteral("Invalid date-time value"));
        // UTC skips no hours, so a value that is valid there but not as local time falls in a
        // daylight-saving gap.
        throw Exception(LocalTimeInvalidText(aLocalTime));
    }
    // The offset is in seconds east of UTC and is taken away: at +7200, 12:00 becomes 10:00.
    return IncMilliSecond(aLocalTime, -static_cast<int64_t>(local.offsetFromUtc()) * 1000);
}

TDateTime TKzDateTimeUtils::UtcToLocal(TDateTime aUtcTime, bool aSuppressErrors)
{
    const QDateTime utc = DateTimeToQDateTime(aUtcTime, Qt::UTC);
    if (!utc.isValid()) {
        if (aSuppressErrors)
            return 0;
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    }
    // In the hour repeated when daylight saving ends, two UTC times give the same local value, so
    // LocalToUtc can't always undo this.
    return QDateTimeToDateTime(utc.toLocalTime());
}

TDateTime TKzDateTimeUtils::UtcToLocalTimeIfItIsUtcTime(TDateTime aDateTime, bool aIsUtcTime)
{
    // Errors are suppressed: a UTC value that can't be converted becomes 0, while a local one
    // passes through unchecked.
    return aIsUtcTime ? UtcToLocal(aDateTime, true) : aDateTime;
}

// Straight from the clock: going through local time would be ambiguous in the
// hour a daylight-saving change repeats.
TDateTime TKzDateTimeUtils::NowUtc() { return QDateTimeToDateTime(QDateTime::currentDateTimeUtc()); }

TDateTime TKzDateTimeUtils::GetDateUtc() { return DateOf(NowUtc()); }

// Both sides are whole numbers, so comparing doubles for equality is exact. The value must be
// local, as Today is.
bool TKzDateTimeUtils::IsToday(TDateTime aDateTime) { return DateOf(aDateTime) == Today(); }

bool TKzDateTimeUtils::IsYesterday(TDateTime aDateTime) { return DateOf(aDateTime) == Today() - 1; }

QString TKzDateTimeUtils::DateTimeToUserFriendlyStr(TDateTime aDateTime, bool aIncludeSeconds)
{
    QString day;
    if (IsToday(aDateTime))
        day = KzLangStr(QStringLiteral("lngToday"), QStringLiteral("Today"));
    else if (IsYesterday(aDateTime))
        day = KzLangStr(QStringLiteral("lngYesterday"), QStringLiteral("Yesterday"));
    else
        day = FormatDateTime(KzThreadFormatSettings().ShortDateFormat, aDateTime);
    // Without an am/pm marker hh uses the 24-hour clock, and the colons come out as the settings'
    // time separator.
    return day + u' '
        + FormatDateTime(aIncludeSeconds ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"), aDateTime);
}

TDateTime TKzDateTimeUtils::MilliSecondsToDateTime(int64_t aMilliSeconds)
{
    return static_cast<double>(aMilliSeconds) / MSecsPerDay;
}

TDateTime TKzDateTimeUtils::SafeAnyStringToDateTime(const QString& aDateTimeStr, TDateTime aDefaultValue)
{
    TDateTime v = 0;
    // Empty or unreadable text gives the default.
    return TryStrToDateTime(aDateTimeStr, v, KzThreadFormatSettings()) ? v : aDefaultValue;
}

TDateTime TKzDateTimeUtils::SafeJulianDateToDateTime(double aJulianDateTime, TDateTime aDefaultDateTime)
{
    constexpr double kMinDateTime = -657434.0; // 0100-01-01
    constexpr double kMaxDateTime = 2958465.99999999; // 9999-12-31 23:59:59.999
    // Julian dates begin at noon, hence the half day: midnight at the start of 1899-12-30 is
    // 2415018.5. So 2451545.0, noon on 2000-01-01, gives 36526.5.
    const double v = aJulianDateTime - 2415018.5;
    // NaN would pass both range comparisons, so it is caught by isfinite.
    if (!std::isfinite(v) || v < kMinDateTime || v > kMaxDateTime)
        return aDefaultDateTime;
    return v;
}

QString TKzDateTimeUtils::GetStopWatchEllapsedTimeString(const QElapsedTimer& aStopWatch)
{
    // A stopwatch that was not started counts as 0 ms.
    return GetStopWatchEllapsedTimeString(aStopWatch.isValid() ? aStopWatch.elapsed() : 0);
}

QString TKzDateTimeUtils::GetStopWatchEllapsedTimeString(int64_t aElapsedMilliSeconds)
{
    const TDateTime v = MilliSecondsToDateTime(aElapsedMilliSeconds);
    // hh starts over after 24 hours, so this form serves shorter spans: 3723004 ms gives 01, 02,
    // 03 and 004.
    if (aElapsedMilliSeconds < kMSecsPerDay)
        return FormatDateTime(QStringLiteral("hh:nn:ss:zzz"), v);
    return FormatDateTime(QString(), v);
}

QString TKzDateTimeUtils::FormatDateAsFixedWidthString(TDateTime aDateTime, const QString& aFormat)
{
    return FormatDateTime(aFormat, aDateTime);
}

QString TKzDateTimeUtils::FormatDateTimeAsFixedWidthString(TDateTime aDateTime, const QString& aFormat)
{
    return FormatDateTime(aFormat, aDateTime);
}

int TKzDateTimeUtils::DateToInteger(TDateTime aDate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(aDate, y, m, d);
    // 2024-03-05 gives 20240305, so the numbers sort as the dates do. A value without a calendar
    // date gives 0.
    return y * 10000 + m * 100 + d;
}

// Sunday moves from 7 to 1 and the other days go up by one. The range 1 to 7 is not checked, here
// or in the reverse below.
int TKzDateTimeUtils::ConvertIsoWeekDayToRuntime(int aWeekDay) { return aWeekDay == 7 ? 1 : aWeekDay + 1; }

int TKzDateTimeUtils::ConvertRuntimeWeekDayToIso(int aWeekDay) { return aWeekDay == 1 ? 7 : aWeekDay - 1; }

TDateTime TKzDateTimeUtils::ReplaceSecond(TDateTime aDateTime, quint16 aSecond)
{
    // The type is unsigned, so the upper bound is the one to check.
    if (aSecond > 59)
        throw EConvertError(QStringLiteral("Invalid second: %1").arg(aSecond));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    DecodeDateTime(aDateTime, y, mo, d, h, mi, sec, ms);
    // The milliseconds are set to 0 along with the new second. A value without a calendar date
    // decodes to year 0, for which EncodeDate throws.
    return EncodeDateTime(y, mo, d, h, mi, int(aSecond), 0);
}
