/*
 * Tests topics against filter terms in memory, following SQLite's rules for text, case and dates.
 * Compile does the work that depends on no topic: it cuts and sorts text patterns and fixes the
 * date bounds, and leaves one alternative per term. Matches goes through these and stops at the
 * first that holds, so terms are joined by OR; MatchingIds runs it over a map's tree. The date
 * helpers keep SQLite's integer steps, and changing their rounding or order would let the results
 * drift from the engine's.
 */
#include "controller/filter/mtDirectFilterConditionU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"

#include <QDateTime>
#include <limits>

namespace {

// SQLite refuses longer LIKE patterns (bytes of UTF-8).
constexpr qsizetype kDirectFilterMaxLikePattern = 50000;

// The code point at aText[aPos] and how many UTF-16 units it takes; a lone
// surrogate reads as U+FFFD, as it does once converted for the database.
inline char32_t DirectFilterCodePoint(QStringView aText, qsizetype aPos, qsizetype& aLen)
{
    // aPos must lie inside aText, which the callers check first. A valid surrogate pair gives one
    // code point and aLen 2, so "_" in a pattern takes it as one character.
    const char16_t c = aText[aPos].unicode();
    aLen = 1;
    if (QChar::isHighSurrogate(c) && aPos + 1 < aText.size()
        && QChar::isLowSurrogate(aText[aPos + 1].unicode())) {
        aLen = 2;
        return QChar::surrogateToUcs4(c, aText[aPos + 1].unicode());
    }
    if (QChar::isSurrogate(c))
        return 0xFFFD;
    return c;
}

inline char32_t DirectFilterAsciiLower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

inline bool DirectFilterSameNoCase(char32_t a, char32_t b)
{
    // Only ASCII letters fold: "A" equals "a", but "É" and "é" stay different.
    return a == b || (a < 0x80 && b < 0x80 && DirectFilterAsciiLower(a) == DirectFilterAsciiLower(b));
}

// The text up to its first NUL (the database reads its strings that far).
QStringView DirectFilterUpToNul(QStringView aText)
{
    const qsizetype nul = aText.indexOf(QChar(u'\0'));
    return nul < 0 ? aText : aText.first(nul);
}

// ---- SQLite's date arithmetic, for the modifiers the date ranges use. A
// moment is a Julian day number in milliseconds, as SQLite keeps it.

constexpr qint64 kSqlDayMs = 86400000;
// 1970-01-01 00:00 UTC.
constexpr qint64 kSqlUnixEpochMs = 210866760000000;
// TDateTime to Julian day number, as the engine stores task dates.
constexpr double kSqlJulianOffset = 2415018.5;

// A calendar date without a time of day. M must be 1 to 12 when SqlMomentOf takes it, so
// SqlAddMonths carries whole years over first.
struct TSqlYmd {
    int Y = 2000;
    int M = 1;
    int D = 1;
};

bool SqlValidMoment(qint64 aMs) { return aMs >= 0 && aMs <= 464269060799999; }

TSqlYmd SqlYmdOf(qint64 aMs)
{
    // Julian days begin at noon, so half a day is added before dividing: midnight at 2440587.5
    // days gives the whole day number 2440588.
    const int z = int((aMs + 43200000) / kSqlDayMs);
    int a = int((z - 1867216.25) / 36524.25);
    a = z + 1 + a - (a / 4);
    const int b = a + 1524;
    const int c = int((b - 122.1) / 365.25);
    const int d = (36525 * (c & 32767)) / 100;
    const int e = int((b - d) / 30.6001);
    const int x1 = int(30.6001 * e);
    TSqlYmd r;
    r.D = b - d - x1;
    // The arithmetic counts months from March, which puts the leap day last: e from 4 to 13 is
    // March to December, 14 and 15 are January and February of the following year, hence the two
    // year offsets below.
    r.M = e < 14 ? e - 1 : e - 13;
    r.Y = r.M > 2 ? c - 4716 : c - 4715;
    return r;
}

// The start of the day aYmd (the day may run past the month's end).
qint64 SqlMomentOf(TSqlYmd aYmd)
{
    int y = aYmd.Y;
    int m = aYmd.M;
    // January and February count as months 13 and 14 of the year before. 1970-01-01 becomes month
    // 13 of 1969, and the sum below gives 2440587.5 days, which is kSqlUnixEpochMs.
    if (m <= 2) {
        --y;
        m += 12;
    }
    const int a = y / 100;
    const int b = 2 - a + (a / 4);
    const int x1 = 36525 * (y + 4716) / 100;
    const int x2 = 306001 * (m + 1) / 10000;
    return qint64((x1 + x2 + aYmd.D + b - 1524.5) * kSqlDayMs);
}

qint64 SqlStartOfDay(qint64 aMs) { return SqlMomentOf(SqlYmdOf(aMs)); }

qint64 SqlStartOfMonth(qint64 aMs)
{
    TSqlYmd ymd = SqlYmdOf(aMs);
    ymd.D = 1;
    return SqlMomentOf(ymd);
}

// "+N month" on a moment at the start of a month.
qint64 SqlAddMonths(qint64 aMs, int aMonths)
{
    TSqlYmd ymd = SqlYmdOf(aMs);
    ymd.M += aMonths;
    // December plus 2 gives M 14 and x 1, so February of the next year. For M of 0 or less the
    // second form is needed, because division rounds toward zero and would leave month 0 as it is.
    const int x = ymd.M > 0 ? (ymd.M - 1) / 12 : (ymd.M - 12) / 12;
    ymd.Y += x;
    ymd.M -= x * 12;
    return SqlMomentOf(ymd);
}

// "weekday 0": forward to the next Sunday, or stay on a Sunday.
qint64 SqlNextSunday(qint64 aMs)
{
    // The added day and a half makes Sunday 0. Thursday 1970-01-01 gives 4, becomes -3 and moves
    // three days on to 4 January; a Sunday gives 0 and stays.
    qint64 z = ((aMs + 129600000) / kSqlDayMs) % 7;
    if (z > 0)
        z -= 7;
    return aMs - z * kSqlDayMs;
}

// Julianday(<task date>) in milliseconds; nullopt where SQLite gives NULL.
std::optional<qint64> SqlMomentOfTaskDate(TDateTime aDate)
{
    const double r = aDate + kSqlJulianOffset;
    // Written as a negated test so that NaN, which fails both comparisons, is turned away too.
    if (!(r >= 0.0 && r < 5373484.5))
        return std::nullopt;
    const auto ms = qint64(r * double(kSqlDayMs) + 0.5);
    // Checked again after rounding: a value just below 5373484.5 days can round up to
    // 464269060800000, one past the last valid millisecond.
    if (!SqlValidMoment(ms))
        return std::nullopt;
    return ms;
}

} // namespace

// The date bounds are fixed here, so an object kept past midnight UTC goes on answering for the
// day it was compiled.
std::optional<TDirectFilterCondition> TDirectFilterCondition::Compile(const TmmFilterCondition& aCondition)
{
    return Compile(aCondition, QDateTime::currentMSecsSinceEpoch());
}

std::optional<TDirectFilterCondition> TDirectFilterCondition::Compile(
    const TmmFilterCondition& aCondition, qint64 aNowUtcMs)
{
    aCondition.CheckExpressible();
    if (aCondition.IsEmpty())
        return std::nullopt;
    TDirectFilterCondition cond;
    for (const TmmFilterTerm& term : aCondition.Terms()) {
        TAlternative alt;
        alt.Value = term.Value;
        switch (term.Field) {
        case TmmFilterField::Text: {
            alt.Kind = TKind::Text;
            // The limit counts UTF-8 bytes of the whole value, before the cut at a NUL. 20000
            // characters of three bytes each make 60000, and the whole condition is declined, not
            // just this term.
            if (alt.Value.toUtf8().size() > kDirectFilterMaxLikePattern)
                return std::nullopt;
            alt.Value = DirectFilterUpToNul(alt.Value).toString();
            const QString& v = alt.Value;
            if (v.size() >= 2 && v.front() == u'%' && v.back() == u'%') {
                alt.Contains = true;
                // "%Plan 7%" gives the core "plan 7". Wildcards and surrogates need Like, and a
                // line break could match the CR LF that Matches puts after each line, so such
                // patterns leave Contains false and Core unused.
                for (qsizetype i = 1; i + 1 < v.size() && alt.Contains; ++i) {
                    const QChar c = v[i];
                    if (c == u'%' || c == u'_' || c == u'\r' || c == u'\n' || c.isSurrogate()
                        || c.unicode() == 0xFFFD)
                        alt.Contains = false;
                    else if (c.unicode() < 0x80) {
                        const char16_t low = char16_t(DirectFilterAsciiLower(c.unicode()));
                        // A core without ASCII letters, such as "42", has no case to ignore, so
                        // LineContains can search for it directly.
                        alt.CoreHasLetter
                            = alt.CoreHasLetter || low != c.unicode() || (low >= u'a' && low <= u'z');
                        alt.Core += QChar(low);
                    } else
                        alt.Core += c;
                }
            }
            break;
        }
        case TmmFilterField::Tag:
            alt.Kind = TKind::Tag;
            break;
        case TmmFilterField::Icon:
            alt.Kind = TKind::Icon;
            alt.Group = term.IconGroup;
            break;
        case TmmFilterField::TaskStartDate:
        case TmmFilterField::TaskDueDate:
            alt.Kind = TKind::Date;
            alt.DueDate = term.Field == TmmFilterField::TaskDueDate;
            if (!SetDateRange(term.Range, aNowUtcMs, alt))
                return std::nullopt;
            break;
        }
        cond.FAlternatives.push_back(std::move(alt));
    }
    return cond;
}

bool TDirectFilterCondition::SetDateRange(TmmFilterDateRange aRange, qint64 aNowUtcMs, TAlternative& aAlt)
{
    const qint64 now = kSqlUnixEpochMs + aNowUtcMs;
    if (!SqlValidMoment(now))
        return false;
    const qint64 today = SqlStartOfDay(now);
    const qint64 sunday = SqlNextSunday(today);
    const qint64 month = SqlStartOfMonth(now);
    constexpr qint64 second = 1000;
    aAlt.StartOfDay = false;
    switch (aRange) {
    case TmmFilterDateRange::Today:
        // Both bounds are the same midnight, so Matches first takes the task date back to the
        // start of its day; otherwise only a task at exactly 00:00 would match.
        aAlt.StartOfDay = true;
        aAlt.DateLow = aAlt.DateHigh = today;
        break;
    case TmmFilterDateRange::Tomorrow:
        aAlt.StartOfDay = true;
        aAlt.DateLow = aAlt.DateHigh = today + kSqlDayMs;
        break;
    case TmmFilterDateRange::Next3Days:
        aAlt.DateLow = today + kSqlDayMs;
        // Both bounds are included. If today is the 10th, the range runs from the 11th at 00:00:00
        // to the 13th at 23:59:59.
        aAlt.DateHigh = today + 4 * kSqlDayMs - second;
        break;
    case TmmFilterDateRange::ThisWeek: // the seven days before the coming Sunday
        // On Wednesday the 10th the coming Sunday is the 14th, so the range covers the 7th to the
        // 13th. On a Sunday SqlNextSunday stays put, so today then belongs to NextWeek.
        aAlt.DateLow = sunday - 7 * kSqlDayMs;
        aAlt.DateHigh = sunday - second;
        break;
    case TmmFilterDateRange::NextWeek: // the seven days from the coming Sunday
        aAlt.DateLow = sunday;
        aAlt.DateHigh = sunday + 7 * kSqlDayMs - second;
        break;
    case TmmFilterDateRange::ThisMonth:
        aAlt.DateLow = month;
        aAlt.DateHigh = SqlAddMonths(month, 1) - second;
        break;
    case TmmFilterDateRange::NextMonth:
        aAlt.DateLow = SqlAddMonths(month, 1);
        aAlt.DateHigh = SqlAddMonths(month, 2) - second;
        break;
    case TmmFilterDateRange::OverDue: // before today
        aAlt.DateLow = std::numeric_limits<qint64>::min();
        aAlt.DateHigh = today - 1;
        break;
    }
    return true;
}

bool TDirectFilterCondition::Like(QStringView aPattern, QStringView aText)
{
    aText = DirectFilterUpToNul(aText);
    const qsizetype m = aPattern.size();
    const qsizetype n = aText.size();
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1; // just after the last "%" met
    qsizetype starT = 0; // where the text stood when it was met
    for (;;) {
        // Comes before the end-of-text check, so that a "%" at the end of the pattern is used up
        // even when no text is left.
        if (p < m && aPattern[p] == u'%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (t >= n)
            break;
        qsizetype tLen = 1;
        const char32_t c = DirectFilterCodePoint(aText, t, tLen);
        if (p < m) {
            qsizetype pLen = 1;
            const char32_t pc = DirectFilterCodePoint(aPattern, p, pLen);
            if (pc == U'_' || DirectFilterSameNoCase(pc, c)) {
                p += pLen;
                t += tLen;
                continue;
            }
        }
        // Without an earlier "%" a mismatch is final. Otherwise going back to the last one is
        // enough: "%ab" on "aab" fails at the second "a", restarts there and matches.
        if (starP < 0)
            return false;
        // The last "%" takes one more character and the rest is tried again.
        qsizetype skip = 1;
        DirectFilterCodePoint(aText, starT, skip);
        starT += skip;
        t = starT;
        p = starP;
    }
    while (p < m && aPattern[p] == u'%')
        ++p;
    // The text is used up here, so the pattern must be too: "abcd" does not match "abc".
    return p == m;
}

bool TDirectFilterCondition::LineContains(QStringView aLine, const TAlternative& aAlt)
{
    const QStringView core = aAlt.Core;
    if (!aAlt.CoreHasLetter)
        return aLine.contains(core);
    const qsizetype m = core.size();
    // The core holds a letter here, so it is not empty. Compile has already lowered it, so only
    // the line is folded.
    const char16_t first = core[0].unicode();
    for (qsizetype i = 0; i + m <= aLine.size(); ++i) {
        if (char16_t(DirectFilterAsciiLower(aLine[i].unicode())) != first)
            continue;
        qsizetype k = 1;
        while (k < m && char16_t(DirectFilterAsciiLower(aLine[i + k].unicode())) == core[k].unicode())
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool TDirectFilterCondition::EqualsNoCase(QStringView a, QStringView b)
{
    a = DirectFilterUpToNul(a);
    b = DirectFilterUpToNul(b);
    // Compared after the cut at a NUL. Folding changes no length, so different lengths settle the
    // answer.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && !(x < 0x80 && y < 0x80 && DirectFilterAsciiLower(x) == DirectFilterAsciiLower(y)))
            return false;
    }
    return true;
}

// Writes FTextBuffer although const, so one object must not test topics on two threads at once.
bool TDirectFilterCondition::Matches(const TmmTopic* aTopic) const
{
    bool textBuilt = false;
    for (const TAlternative& alt : FAlternatives) {
        switch (alt.Kind) {
        case TKind::Text:
            if (alt.Contains) {
                // The pattern "%%" leaves an empty core and matches even a topic without lines.
                if (alt.Core.isEmpty())
                    return true;
                for (const QString& line : aTopic->GetText())
                    if (LineContains(line, alt))
                        return true;
                break;
            }
            // Built at most once per call, when the first pattern needs Like, and shared by later
            // text terms. Because of the closing CR LF, "abc" does not match a topic whose only
            // line is abc, while "abc%" does.
            if (!textBuilt) {
                // The topic's lines as the engine stores them, each ended by CR LF.
                FTextBuffer.resize(0);
                for (const QString& line : aTopic->GetText()) {
                    FTextBuffer += line;
                    FTextBuffer += QLatin1StringView("\r\n");
                }
                textBuilt = true;
            }
            if (Like(alt.Value, FTextBuffer))
                return true;
            break;
        case TKind::Tag:
            if (const THashedTagList* tags = aTopic->GetTags())
                for (int i = 0; i < tags->Count(); ++i)
                    if (EqualsNoCase(tags->Get(i), alt.Value))
                        return true;
            break;
        case TKind::Icon:
            if (const TmmIconList* icons = aTopic->GetIcons())
                for (int i = 0; i < icons->Count(); ++i) {
                    const TmmIcon* icon = icons->Items(i);
                    // Unlike a tag, the icon name must match in case too.
                    if (int(icon->UserIconGroupType()) == alt.Group && icon->IconName() == alt.Value)
                        return true;
                }
            break;
        case TKind::Date: {
            const std::optional<qint64> date = SqlMomentOfTaskDate(
                alt.DueDate ? aTopic->Task().GetTaskDueDate() : aTopic->Task().GetTaskStartDate());
            if (!date)
                break;
            const qint64 v = alt.StartOfDay ? SqlStartOfDay(*date) : *date;
            if (v >= alt.DateLow && v <= alt.DateHigh)
                return true;
            break;
        }
        }
    }
    return false;
}

QSet<QString> TDirectFilterCondition::MatchingIds(const TMindMap* aMap) const
{
    QSet<QString> ids;
    // ForEachFilterTreeTopic uses the map without a check, so null has to stop here.
    if (!aMap)
        return ids;
    ForEachFilterTreeTopic(aMap, [&](const TmmTopic* t) {
        if (Matches(t))
            ids.insert(t->GetObjId());
    });
    return ids;
}
