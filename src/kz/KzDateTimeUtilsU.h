#pragma once

// Date-time values and their text.
//
// TDateTime (kz/KzTypes.h) counts days since 1899-12-30; the fraction is the
// time of day (25569.0 is 1970-01-01 00:00). For values before 1899-12-30 the
// whole part counts back and the fraction still counts forward into the day:
// -1.25 is 1899-12-29 06:00. Times are resolved to the nearest millisecond.
//
// FormatDateTime is the program's one formatter of Delphi format codes; never
// hand such codes ("nn" minutes, "zzz", "c", "ampm") to QDateTime::toString.

#include "kz/KzTypes.h"
#include "kz/KzUtils.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr TDateTime UnixDateDelta = 25569.0; // 1970-01-01

// --- Calendar arithmetic -------------------------------------------------------
bool IsLeapYear(int aYear);
int DaysInAMonth(int aYear, int aMonth);
// Year 1-9999, month 1-12, a day of that month; false (aDate unchanged) otherwise.
bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aDate);
// Raises EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int aYear, int aMonth, int aDay);
// Hour 0-23, minute and second 0-59, millisecond 0-999.
bool TryEncodeTime(int aHour, int aMin, int aSec, int aMSec, TDateTime& aTime);
// Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int aHour, int aMin, int aSec, int aMSec);
// Date plus time of day (a negative date counts its time forward, see above).
TDateTime ComposeDateTime(TDateTime aDate, TDateTime aTime);
TDateTime EncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMin, int aSec, int aMSec);
// A value outside years 1-9999 (or not finite) decodes as all zeros.
void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay);
void DecodeTime(TDateTime aValue, int& aHour, int& aMin, int& aSec, int& aMSec);
void DecodeDateTime(
    TDateTime aValue, int& aYear, int& aMonth, int& aDay, int& aHour, int& aMin, int& aSec, int& aMSec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime aValue);
TDateTime DateOf(TDateTime aValue); // the whole-day part
TDateTime TimeOf(TDateTime aValue); // the time of day (always >= 0)
TDateTime IncMilliSecond(TDateTime aValue, int64_t aMilliSeconds);
// Local wall-clock time now / today at 00:00.
TDateTime Now();
TDateTime Today();

// --- Qt values -------------------------------------------------------------------
// The fields of aValue read in aSpec (an invalid QDateTime for an undecodable value).
QDateTime DateTimeToQDateTime(TDateTime aValue, Qt::TimeSpec aSpec = Qt::LocalTime);
// The fields of aValue in its own time spec; 0 for an invalid value.
TDateTime QDateTimeToDateTime(const QDateTime& aValue);
QDate DateTimeToQDate(TDateTime aValue);
TDateTime QDateToDateTime(const QDate& aDate); // 0 for an invalid date

// --- Text ------------------------------------------------------------------------
// Delphi's FormatDateTime:
//   c            short date, then a space and the long time unless it is 00:00:00.000
//   d dd         day without / with leading zero;  ddd dddd  short / long day name
//   ddddd dddddd short / long date format
//   m mm         month (minutes when it follows an h or hh);  mmm mmmm  month names
//   yy yyyy      two- / four-digit year
//   h hh n nn s ss z zzz   hour, minute, second, millisecond
//   t tt         short / long time format
//   am/pm a/p    12-hour clock, written in the case of the format; ampm uses
//                TimeAMString / TimePMString
//   /  :         the date / time separator of the settings
//   '...' "..."  literal text; any other character is copied
// Letters are case-insensitive; an empty format means "c". Day and month names
// come from aSettings.Locale. Without settings: the calling thread's
// KzThreadFormatSettings (the user's locale).
QString FormatDateTime(const QString& aFormat, TDateTime aValue);
QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TKzFormatSettings& aSettings);

// Reads a date, a date and time, or a time alone in the settings' short date
// order and separators ("3/1/2000 14:05", "1.3.2000", "2:05 PM"), or an ISO
// 8601 text. Two-digit years fall within 50 years around the current year.
bool TryStrToDateTime(const QString& aText, TDateTime& aValue, const TKzFormatSettings& aSettings);

// --- Utility class ---------------------------------------------------------------
class TKzDateTimeUtils {
public:
    TKzDateTimeUtils() = delete;

    // aLocalTime minus the local zone's UTC offset at that moment. An
    // undecodable value raises EConvertError, or gives 0 with aSuppressErrors.
    static TDateTime LocalToUtc(TDateTime aLocalTime, bool aSuppressErrors);
    static TDateTime UtcToLocal(TDateTime aUtcTime, bool aSuppressErrors);
    static TDateTime UtcToLocalTimeIfItIsUtcTime(TDateTime aDateTime, bool aIsUtcTime);
    // Model time stamps (creation and edit times) are kept in UTC.
    static TDateTime NowUtc();
    static TDateTime GetDateUtc();
    // Local calendar.
    static bool IsToday(TDateTime aDateTime);
    static bool IsYesterday(TDateTime aDateTime);
    // "Today 14:05" / "Yesterday 14:05" (translated) or the short date and the time.
    static QString DateTimeToUserFriendlyStr(TDateTime aDateTime, bool aIncludeSeconds);
    static TDateTime MilliSecondsToDateTime(int64_t aMilliSeconds);
    static TDateTime SafeAnyStringToDateTime(const QString& aDateTimeStr, TDateTime aDefaultValue);
    // Julian day number to date-time; aDefaultDateTime outside years 100-9999.
    static TDateTime SafeJulianDateToDateTime(double aJulianDateTime, TDateTime aDefaultDateTime);
    // "hh:nn:ss:zzz" below one day, else the default date-time text.
    static QString GetStopWatchEllapsedTimeString(const QElapsedTimer& aStopWatch);
    static QString GetStopWatchEllapsedTimeString(int64_t aElapsedMilliSeconds);
    static QString FormatDateAsFixedWidthString(TDateTime aDateTime, const QString& aFormat);
    static QString FormatDateTimeAsFixedWidthString(TDateTime aDateTime, const QString& aFormat);
    // year * 10000 + month * 100 + day (1 March 2000 gives 20000301).
    static int DateToInteger(TDateTime aDate);
    // ISO weekday (Monday 1 ... Sunday 7) <-> runtime weekday (Sunday 1 ... Saturday 7).
    static int ConvertIsoWeekDayToRuntime(int aWeekDay);
    static int ConvertRuntimeWeekDayToIso(int aWeekDay);
    // The same date, hour and minute with the seconds aSecond (0 to 59) and
    // no milliseconds. Raises EConvertError for another second.
    static TDateTime ReplaceSecond(TDateTime aDateTime, quint16 aSecond);
};
