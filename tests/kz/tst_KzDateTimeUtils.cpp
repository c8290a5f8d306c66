/*
 * Checks date-time formatting, parsing, encoding and zone conversion on values that count days
 * from 1899-12-30, with the time of day as the fraction. A slot ending in _data fills the table
 * that the slot of the same name reads row by row with QFETCH. En supplies fixed English settings,
 * so those results do not depend on the machine's locale. Tests that need a known zone hold a
 * TTimeZoneScope, which changes TZ for the whole process until it is destroyed, and
 * userFriendlyText changes the shared translation state and puts it back at its end.
 */
#include "BrcTest.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzLanguageManagerU.h"
#include "platform/mtExceptions.h"

#include <time.h>

namespace {

// Switches the process time zone for one test and restores it.
class TTimeZoneScope {
public:
    // Both members read TZ before the body overwrites it. Scopes may nest: an inner one saves the
    // outer zone and brings it back.
    explicit TTimeZoneScope(const char* aZone)
        : FHad(qEnvironmentVariableIsSet("TZ"))
        , FOld(qgetenv("TZ"))
    {
        qputenv("TZ", aZone);
        // Makes the C library take up the new TZ now.
        tzset();
    }
    ~TTimeZoneScope()
    {
        // FOld alone is not enough: qgetenv gives an empty array for an unset and for an empty TZ,
        // and only an unset one means the system's own zone.
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool FHad;
    QByteArray FOld;
};

const TKzFormatSettings& En() { return KzEnUsFormatSettings(); }

} // namespace

class TestKzDateTimeUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatCodes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Month 1 and minute 5 differ, so a row shows whether an m was read as month or as minute.
        // The value is 45318 days plus 545 of 1440 minutes, about 45318.378.
        const double morning = EncodeDateTime(2024, 1, 27, 9, 5, 0, 0); // a Saturday
        const double evening = EncodeDateTime(2024, 1, 27, 21, 5, 3, 7);
        const double midnight = EncodeDate(2024, 1, 27);
        QTest::newRow("file stamp") << QStringLiteral("yyyy_mm_dd_hh_nn_ss") << morning
                                    << QStringLiteral("2024_01_27_09_05_00");
        QTest::newRow("m after h is minutes")
            << QStringLiteral("hh:mm") << morning << QStringLiteral("09:05");
        // Quoted text between h and m does not end the rule, so m is still the minute, 5.
        QTest::newRow("m after h across literals")
            << QStringLiteral("h 'at' m") << morning << QStringLiteral("9 at 5");
        // The d in between does end it, so mm is the month again, 01 and not 05.
        QTest::newRow("another letter ends the rule")
            << QStringLiteral("hh d mm") << morning << QStringLiteral("09 27 01");
        QTest::newRow("short numbers") << QStringLiteral("d/m/y") << morning << QStringLiteral("27/1/24");
        QTest::newRow("three y is four digits") << QStringLiteral("yyy") << morning << QStringLiteral("2024");
        QTest::newRow("names") << QStringLiteral("ddd dddd mmm mmmm") << morning
                               << QStringLiteral("Sat Saturday Jan January");
        QTest::newRow("short date") << QStringLiteral("ddddd") << morning << QStringLiteral("1/27/24");
        QTest::newRow("long date") << QStringLiteral("dddddd") << morning
                                   << QStringLiteral("Saturday, January 27, 2024");
        QTest::newRow("c") << QStringLiteral("c") << morning << QStringLiteral("1/27/24 9:05:00 AM");
        // A fraction of zero makes c leave the time out altogether.
        QTest::newRow("c at midnight has no time")
            << QStringLiteral("c") << midnight << QStringLiteral("1/27/24");
        QTest::newRow("empty format is c") << QString() << evening << QStringLiteral("1/27/24 9:05:03 PM");
        QTest::newRow("t and tt") << QStringLiteral("t|tt") << evening
                                  << QStringLiteral("9:05 PM|9:05:03 PM");
        // A marker switches the hour to the 12-hour clock, so 21 becomes 9, and the text follows
        // the case written in the format.
        QTest::newRow("am/pm keeps the format's case")
            << QStringLiteral("h:nn am/pm") << evening << QStringLiteral("9:05 pm");
        QTest::newRow("A/P") << QStringLiteral("hh A/P") << morning << QStringLiteral("09 A");
        // Hour 0 is shown as 12 on the 12-hour clock.
        QTest::newRow("ampm uses the settings")
            << QStringLiteral("h ampm") << EncodeTime(0, 30, 0, 0) << QStringLiteral("12 AM");
        QTest::newRow("24-hour without marker")
            << QStringLiteral("hh:nn") << evening << QStringLiteral("21:05");
        // The value has 7 milliseconds: zzz pads to three digits, z does not.
        QTest::newRow("milliseconds") << QStringLiteral("s.zzz|z") << evening << QStringLiteral("3.007|7");
        QTest::newRow("quoted text") << QStringLiteral("'yyyy' \"hh\" yyyy") << morning
                                     << QStringLiteral("yyyy hh 2024");
        QTest::newRow("other characters copied")
            << QStringLiteral("[yyyy] x#") << morning << QStringLiteral("[2024] x#");
        // In a negative value the whole part counts days back but the fraction still runs forward:
        // -1 is 29 December 1899 and .25 is 06:00 on that day.
        QTest::newRow("before 1899-12-30")
            << QStringLiteral("yyyy-mm-dd hh:nn") << -1.25 << QStringLiteral("1899-12-29 06:00");
        QTest::newRow("unix epoch") << QStringLiteral("yyyy-mm-dd") << 25569.0
                                    << QStringLiteral("1970-01-01");
    }
    void formatCodes()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatDateTime(format, value, En()), text);
    }

    // The / and : of a format stand for the separators of the settings and are not copied as they
    // are, so dd/mm hh:nn gives 27.01 09-05 here.
    void separatorsComeFromSettings()
    {
        TKzFormatSettings s = En();
        s.DateSeparator = u'.';
        s.TimeSeparator = u'-';
        QCOMPARE(FormatDateTime(QStringLiteral("dd/mm hh:nn"), EncodeDateTime(2024, 1, 27, 9, 5, 0, 0), s),
            QStringLiteral("27.01 09-05"));
        // Formats that name themselves stop after one nested level.
        s.ShortDateFormat = QStringLiteral("ddddd x");
        // The outer ddddd expands to "ddddd x"; the ddddd inside it, one level down, yields
        // nothing, so only " x" is left. Without that stop the format would expand itself for
        // ever.
        QCOMPARE(FormatDateTime(QStringLiteral("ddddd"), 0, s), QStringLiteral(" x"));
    }

    void namesAndFormatsOfTheLocale()
    {
        const auto de = TKzFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        const double v = EncodeDateTime(2024, 1, 7, 21, 5, 0, 0);
        // The same codes as in the English rows now give day before month, dots and a 24-hour
        // time, because t and ddddd take their form from the settings.
        QCOMPARE(FormatDateTime(QStringLiteral("ddddd t"), v, de), QStringLiteral("07.01.24 21:05"));
        QCOMPARE(FormatDateTime(QStringLiteral("dddd ddd mmmm mmm"), v, de),
            QStringLiteral("Sonntag So. Januar Jan."));
    }

    void encodeAndDecode()
    {
        QCOMPARE(EncodeDate(1970, 1, 1), 25569.0);
        QCOMPARE(EncodeDate(1980, 1, 1), 29221.0);
        QCOMPARE(EncodeDate(1899, 12, 30), 0.0);
        QCOMPARE(EncodeTime(18, 0, 0, 0), 0.75);
        QCOMPARE(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
        // 2000 is a leap year although it divides by 100, since it also divides by 400; the last
        // millisecond of 29 February must come back unchanged.
        DecodeDateTime(EncodeDateTime(2000, 2, 29, 23, 59, 59, 999), y, m, d, h, n, s, ms);
        QCOMPARE(QList<int>({ y, m, d, h, n, s, ms }), QList<int>({ 2000, 2, 29, 23, 59, 59, 999 }));
        // Rounded to the millisecond: a hair before midnight is the next day.
        DecodeDateTime(EncodeDate(2000, 2, 29) + 0.9999999999, y, m, d, h, n, s, ms);
        // 1e-10 of a day is about 9 microseconds, less than half a millisecond, so rounding
        // carries over from the time into the date.
        QCOMPARE(QList<int>({ y, m, d, h, n, s, ms }), QList<int>({ 2000, 3, 1, 0, 0, 0, 0 }));
        // The variables still hold 2000, 3 and 1, so the zeros prove that a value that is no
        // number clears them.
        DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d);
        QCOMPARE(QList<int>({ y, m, d }), QList<int>({ 0, 0, 0 }));
        // Sunday is 1 and Saturday is 7 in this count; 27 January 2024 is a Saturday.
        QCOMPARE(DayOfWeek(EncodeDate(2024, 1, 27)), 7);
        QCOMPARE(DayOfWeek(EncodeDate(2024, 1, 28)), 1);
        // -1.25 is 06:00 on 29 December 1899 and six hours later is noon, -1.5, so the number
        // falls while time moves on. Plain addition would give -1.0, midnight of that day.
        QCOMPARE(IncMilliSecond(-1.25, 6 * 3600000), -1.5); // forward through the day of -1
        // 0.25 is 06:00 on day 0, so seven hours back is 23:00 the day before. Plain subtraction
        // would give about -0.04, which reads as 01:00 on day 0.
        QCOMPARE(
            IncMilliSecond(0.25, -7 * 3600000), EncodeDateTime(1899, 12, 29, 23, 0, 0, 0)); // back over day 0
    }

    // Each row is wrong in one half only, date or time, so the expected message shows which half
    // refused it.
    void encodeRejects_data()
    {
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QString>("message");
        const QString date = QStringLiteral("Invalid argument to date encode");
        const QString time = QStringLiteral("Invalid argument to time encode");
        QTest::newRow("29 Feb 2023") << QList<int> { 2023, 2, 29, 0, 0, 0, 0 } << date;
        QTest::newRow("month 13") << QList<int> { 2023, 13, 1, 0, 0, 0, 0 } << date;
        QTest::newRow("year 0") << QList<int> { 0, 1, 1, 0, 0, 0, 0 } << date;
        QTest::newRow("hour 24") << QList<int> { 2023, 1, 1, 24, 0, 0, 0 } << time;
        QTest::newRow("second 60") << QList<int> { 2023, 1, 1, 0, 0, 60, 0 } << time;
    }
    void encodeRejects()
    {
        QFETCH(QList<int>, fields);
        QFETCH(QString, message);
        // A try block serves here because the message is compared too; QFAIL is reached only when
        // nothing was thrown.
        try {
            EncodeDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
            QFAIL("accepted");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Message(), message);
        }
    }

    void qtConversions()
    {
        const double v = EncodeDateTime(2024, 1, 27, 9, 5, 1, 250);
        const QDateTime q = DateTimeToQDateTime(v, Qt::UTC);
        QCOMPARE(q, QDateTime(QDate(2024, 1, 27), QTime(9, 5, 1, 250), Qt::UTC));
        QCOMPARE(QDateTimeToDateTime(q), v);
        QCOMPARE(DateTimeToQDate(-1.25), QDate(1899, 12, 29));
        QCOMPARE(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)), -1.25);
        // An invalid QDate becomes 0.0, the same number as 1899-12-30.
        QCOMPARE(QDateToDateTime(QDate()), 0.0);
        // A day count far beyond the calendar gives an invalid QDateTime and no exception.
        QVERIFY(!DateTimeToQDateTime(1.0e12).isValid());
    }

    void dateToInteger()
    {
        // The digits are year * 10000 + month * 100 + day: 20000000 + 300 + 1.
        QCOMPARE(TKzDateTimeUtils::DateToInteger(EncodeDate(2000, 3, 1)), 20000301);
        // The time is cut off and not rounded, so 23:00 stays on the 27th.
        QCOMPARE(TKzDateTimeUtils::DateToInteger(EncodeDateTime(2024, 1, 27, 23, 0, 0, 0)), 20240127);
    }

    void weekDays()
    {
        // ISO counts Monday as 1 and Sunday as 7, the runtime Sunday as 1 and Saturday as 7, so
        // Monday goes from 1 to 2 and Sunday from 7 to 1.
        QCOMPARE(TKzDateTimeUtils::ConvertIsoWeekDayToRuntime(1), 2);
        QCOMPARE(TKzDateTimeUtils::ConvertIsoWeekDayToRuntime(7), 1);
        QCOMPARE(TKzDateTimeUtils::ConvertRuntimeWeekDayToIso(1), 7);
        QCOMPARE(TKzDateTimeUtils::ConvertRuntimeWeekDayToIso(2), 1);
    }

    void replaceSecond_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("second");
        QTest::addColumn<double>("expected");
        QTest::newRow("seconds and milliseconds")
            << EncodeDateTime(2024, 1, 27, 9, 5, 47, 789) << 12 << EncodeDateTime(2024, 1, 27, 9, 5, 12, 0);
        QTest::newRow("to zero") << EncodeDateTime(2024, 2, 29, 23, 59, 59, 999) << 0
                                 << EncodeDateTime(2024, 2, 29, 23, 59, 0, 0);
        // The value is negative here, so the time part must be changed without moving the day.
        QTest::newRow("before 1899") << EncodeDateTime(1850, 6, 1, 18, 30, 5, 0) << 59
                                     << EncodeDateTime(1850, 6, 1, 18, 30, 59, 0);
    }
    void replaceSecond()
    {
        QFETCH(double, value);
        QFETCH(int, second);
        QFETCH(double, expected);
        // The milliseconds are dropped along with the old second. QCOMPARE lets doubles differ by
        // about one part in 1e12, near 2024 some 4 ms, so a leftover of 789 ms would show.
        QCOMPARE(TKzDateTimeUtils::ReplaceSecond(value, quint16(second)), expected);
    }
    void replaceSecondRefusesInvalid()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TKzDateTimeUtils::ReplaceSecond(EncodeDate(2024, 1, 1), 60));
    }

    void localAndUtc()
    {
        TTimeZoneScope zone("Etc/GMT-2"); // two hours ahead of UTC
        const double local = EncodeDateTime(2024, 1, 27, 9, 5, 0, 0);
        const double utc = EncodeDateTime(2024, 1, 27, 7, 5, 0, 0);
        QCOMPARE(TKzDateTimeUtils::LocalToUtc(local, false), utc);
        QCOMPARE(TKzDateTimeUtils::UtcToLocal(utc, false), local);
        QCOMPARE(TKzDateTimeUtils::UtcToLocalTimeIfItIsUtcTime(utc, true), local);
        // With false the value counts as local already and comes back unchanged.
        QCOMPARE(TKzDateTimeUtils::UtcToLocalTimeIfItIsUtcTime(utc, false), utc);
        // Across midnight.
        QCOMPARE(TKzDateTimeUtils::LocalToUtc(EncodeDateTime(2024, 1, 1, 1, 0, 0, 0), false),
            EncodeDateTime(2023, 12, 31, 23, 0, 0, 0));
        // The two clocks are read one after the other, so the difference may stray from two hours
        // by up to 0.01 hour, 36 seconds.
        const double diffHours = (Now() - TKzDateTimeUtils::NowUtc()) * 24;
        QVERIFY2(qAbs(diffHours - 2) < 0.01, qPrintable(QString::number(diffHours)));
    }

    void nowFollowsZoneChangeAtOnce()
    {
        // Now() keeps the zone offset for a moment; a changed TZ must still
        // show in the very next call.
        TTimeZoneScope east("Etc/GMT-2");
        QVERIFY(qAbs((Now() - TKzDateTimeUtils::NowUtc()) * 24 - 2) < 0.01);
        {
            // The sign in Etc names is reversed: GMT+5 lies five hours behind UTC, so the
            // difference is -5 and adding 5 brings it near zero.
            TTimeZoneScope west("Etc/GMT+5");
            QVERIFY(qAbs((Now() - TKzDateTimeUtils::NowUtc()) * 24 + 5) < 0.01);
        }
        // The inner scope has ended and put Etc/GMT-2 back, so this is a second zone change that
        // Now() has to notice.
        QVERIFY(qAbs((Now() - TKzDateTimeUtils::NowUtc()) * 24 - 2) < 0.01);
        QVERIFY(qAbs(Now() - QDateTimeToDateTime(QDateTime::currentDateTime())) * 86400 < 2);
    }

    void localTimeInDaylightSavingGap()
    {
        TTimeZoneScope zone("Europe/Berlin");
        // On this night the clocks in Berlin go from 02:00 straight to 03:00, so 02:30 does not
        // exist.
        const double skipped = EncodeDateTime(2024, 3, 31, 2, 30, 0, 0);
        // The second argument chooses what a failure does: true gives 0.0, false throws.
        // UtcToLocal below keeps the same rule.
        QCOMPARE(TKzDateTimeUtils::LocalToUtc(skipped, true), 0.0);
        try {
            TKzDateTimeUtils::LocalToUtc(skipped, false);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("local time is invalid")), qPrintable(e.Message()));
        }
        // Summer time: two hours.
        QCOMPARE(TKzDateTimeUtils::LocalToUtc(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), false),
            EncodeDateTime(2024, 7, 1, 10, 0, 0, 0));
        QCOMPARE(TKzDateTimeUtils::UtcToLocal(std::numeric_limits<double>::infinity(), true), 0.0);
        QVERIFY_THROWS_EXCEPTION(EConvertError, TKzDateTimeUtils::UtcToLocal(1.0e12, false));
    }

    void userFriendlyText()
    {
        InstallDkLangStrLookup();
        // Only lngToday is translated, so the text for yesterday falls back to its English
        // default.
        TKzLanguageManager::Instance().SetTranslation(
            { { QStringLiteral("lngToday"), QStringLiteral("Heute") } });
        const double now = Now();
        const QString today = TKzDateTimeUtils::DateTimeToUserFriendlyStr(now, false);
        QCOMPARE(today, QStringLiteral("Heute ") + FormatDateTime(QStringLiteral("hh:nn"), now));
        const QString yesterday = TKzDateTimeUtils::DateTimeToUserFriendlyStr(now - 1, true);
        QCOMPARE(
            yesterday, QStringLiteral("Yesterday ") + FormatDateTime(QStringLiteral("hh:nn:ss"), now - 1));
        QVERIFY(TKzDateTimeUtils::IsToday(Today()));
        // Half a day before today's midnight is noon yesterday.
        QVERIFY(TKzDateTimeUtils::IsYesterday(Today() - 0.5));
        QVERIFY(!TKzDateTimeUtils::IsToday(Today() - 0.5));
        const double old = EncodeDateTime(2000, 3, 1, 14, 5, 0, 0);
        QVERIFY(TKzDateTimeUtils::DateTimeToUserFriendlyStr(old, false).endsWith(QStringLiteral(" 14:05")));
        // The translation and the lookup are shared by the process; left in place, they would
        // reach whatever runs next.
        TKzLanguageManager::Instance().ClearTranslation();
        KzLangStrLookup = &DefaultLangStrLookup;
    }

    void stopWatchText()
    {
        QCOMPARE(TKzDateTimeUtils::GetStopWatchEllapsedTimeString(1500), QStringLiteral("00:00:01:500"));
        // 3600000 is one hour and 61001 is one minute, one second and one millisecond.
        QCOMPARE(TKzDateTimeUtils::GetStopWatchEllapsedTimeString(3600000 + 61001),
            QStringLiteral("01:01:01:001"));
        QCOMPARE(TKzDateTimeUtils::MilliSecondsToDateTime(43200000), 0.5);
    }

    // Rows marked false carry 0.0 only as a filler; readText does not look at it.
    void readText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("date and 12-hour time")
            << QStringLiteral("1/27/2024 9:05 PM") << true << EncodeDateTime(2024, 1, 27, 21, 5, 0, 0);
        QTest::newRow("date alone") << QStringLiteral(" 3/1/2000 ") << true << EncodeDate(2000, 3, 1);
        // The .5 is a fraction of a second, so it means 500 milliseconds and not 5.
        QTest::newRow("seconds and milliseconds")
            << QStringLiteral("3/1/2000 14:05:06.5") << true << EncodeDateTime(2000, 3, 1, 14, 5, 6, 500);
        // Without a date the result is a bare fraction, which lies on day 0.
        QTest::newRow("time alone") << QStringLiteral("14:05") << true << EncodeTime(14, 5, 0, 0);
        QTest::newRow("12 AM is midnight") << QStringLiteral("12:00 am") << true << 0.0;
        // ISO text is read although the settings put the month first and use slashes.
        QTest::newRow("ISO") << QStringLiteral("2024-01-27T09:05:00") << true
                             << EncodeDateTime(2024, 1, 27, 9, 5, 0, 0);
        QTest::newRow("ISO date") << QStringLiteral("2024-01-27") << true << EncodeDate(2024, 1, 27);
        QTest::newRow("no date") << QStringLiteral("no date") << false << 0.0;
        QTest::newRow("month 13") << QStringLiteral("13/1/2000") << false << 0.0;
        QTest::newRow("hour 13 PM") << QStringLiteral("13:00 PM") << false << 0.0;
        // The whole text has to be used up; a good date with something after it is refused.
        QTest::newRow("trailing text") << QStringLiteral("3/1/2000 x") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }
    void readText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // No row expects -7, so a success that left v untouched would be caught.
        TDateTime v = -7;
        QCOMPARE(TryStrToDateTime(text, v, En()), ok);
        if (ok)
            QCOMPARE(v, value);
    }

    void readTextInLocaleOrder()
    {
        const auto de = TKzFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        TDateTime v = 0;
        QVERIFY(TryStrToDateTime(QStringLiteral("27.01.2024 09:05"), v, de));
        QCOMPARE(v, EncodeDateTime(2024, 1, 27, 9, 5, 0, 0));
        // Two-digit years fall within 50 years of now.
        QVERIFY(TryStrToDateTime(QStringLiteral("1.3.24"), v, de));
        // The German order makes 1.3. the first of March; read month first it would be 3 January.
        QCOMPARE(TKzDateTimeUtils::DateToInteger(v), 20240301);
        // 42.0 is the fallback that comes back when the text cannot be read.
        QCOMPARE(TKzDateTimeUtils::SafeAnyStringToDateTime(QStringLiteral("no date"), 42.0), 42.0);
        QCOMPARE(TKzDateTimeUtils::SafeAnyStringToDateTime(QStringLiteral("2000-03-01"), 42.0),
            EncodeDate(2000, 3, 1));
    }

    void julianDates()
    {
        // Julian days start at noon, so midnight of 1899-12-30 is 2415018.5; taking that off
        // leaves 25569, which is 1970-01-01.
        QCOMPARE(TKzDateTimeUtils::SafeJulianDateToDateTime(2415018.5 + 25569, -1), 25569.0);
        QCOMPARE(TKzDateTimeUtils::SafeJulianDateToDateTime(0, -1), -1.0);
        // Zero and a number far out of range both give the caller's default, here -1.
        QCOMPARE(TKzDateTimeUtils::SafeJulianDateToDateTime(1.0e9, -1), -1.0);
    }
};

BRC_TEST_MAIN(TestKzDateTimeUtils)
#include "tst_KzDateTimeUtils.moc"
