/*
 * Implements identifier generation, GUID texts, retrying with collected error texts, and
 * locale-dependent format settings. Identifiers draw on one process-wide state behind a mutex,
 * while the format settings are built once per thread and need no lock. RetryExec relies on the
 * exception text helpers and SleepOrYield further down. FromLocale first translates Qt's date and
 * time patterns and then picks the separators out of the translated text.
 */
#include "kz/KzUtils.h"

#include "platform/mtExceptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <QtEndian>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <new>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_set>

namespace {

// Process-wide state of the identifier generator; created on first use so that
// identifiers may be requested during any static initialisation order.
struct TUidState {
    // Guards the three fields below; hold it for any access to them.
    std::mutex Lock;
    std::unordered_set<qint64> Issued;
    int CachedYear = 0;
    qint64 CachedYearStartMs = 0; // ms since the Unix epoch of 1 January CachedYear, UTC
};

TUidState& UidState()
{
    // The language makes the first initialisation of a local static thread-safe, so two threads
    // may arrive here together.
    static TUidState s;
    return s;
}

constexpr qint64 kRandomLimit = 0x3FFFFF; // r is drawn from 0 .. kRandomLimit - 1

QByteArray GuidMemoryBytes(const QUuid& aGuid)
{
    QByteArray b(16, Qt::Uninitialized);
    auto* p = reinterpret_cast<uchar*>(b.data());
    // The first three fields are stored low byte first: a GUID beginning 00112233-4455 starts with
    // the bytes 33 22 11 00 55 44.
    qToLittleEndian<quint32>(aGuid.data1, p);
    qToLittleEndian<quint16>(aGuid.data2, p + 4);
    qToLittleEndian<quint16>(aGuid.data3, p + 6);
    for (int i = 0; i < 8; ++i)
        p[8 + i] = aGuid.data4[i];
    return b;
}

} // namespace

qint64 TUIDUtils::Generate64BitUUIDAndCheckDuplicate(int aOffsetFromYear)
{
    auto& s = UidState();
    const std::lock_guard<std::mutex> guard(s.Lock);
    // A start of 0 marks the unfilled cache. It is also the true start of 1970, so that year is
    // merely recomputed on each call.
    if (s.CachedYear != aOffsetFromYear || s.CachedYearStartMs == 0) {
        s.CachedYear = aOffsetFromYear;
        s.CachedYearStartMs
            = QDateTime(QDate(aOffsetFromYear, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    }
    auto* rng = QRandomGenerator::global();
    for (;;) {
        // The clock is read again on every round, so a redraw after a duplicate may fall into a
        // later millisecond.
        const qint64 ms = qAbs(QDateTime::currentMSecsSinceEpoch() - s.CachedYearStartMs);
        const qint64 r = qint64(rng->bounded(quint32(kRandomLimit)));
        // The largest r is 0x3FFFFE, which fits the 22 free bits and cannot spill into the time.
        // One second after the base with r = 5: 1000 x 4194304 + 5 = 4194304005.
        const qint64 id = (ms << 22) | r;
        // insert reports false for an identifier already in the set. The set is shared by all base
        // years, so identifiers of different years cannot collide either.
        if (s.Issued.insert(id).second)
            return id;
    }
}

qsizetype TUIDUtils::IssuedCount()
{
    auto& s = UidState();
    const std::lock_guard<std::mutex> guard(s.Lock);
    return qsizetype(s.Issued.size());
}

QString NewGuidString(bool aRemoveBraces)
{
    const QUuid g = QUuid::createUuid();
    if (g.isNull())
        return QString();
    return g.toString(aRemoveBraces ? QUuid::WithoutBraces : QUuid::WithBraces).toUpper();
}

QString GenGUID() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

QString ShortGUIDOf(const QUuid& aGuid, bool aUseAsFileName)
{
    // 16 bytes encode to 24 Base64 characters, the last two being padding, so the first 22 still
    // hold all 128 bits.
    QString s = QString::fromLatin1(GuidMemoryBytes(aGuid).toBase64().left(22));
    if (aUseAsFileName) {
        s.replace(QLatin1Char('/'), QLatin1Char('-'));
        s.replace(QLatin1Char('+'), QLatin1Char('-'));
        s.replace(QLatin1Char('='), QLatin1Char('-'));
    }
    return s;
}

QString GenShortGUID(bool aUseAsFileName) { return ShortGUIDOf(QUuid::createUuid(), aUseAsFileName); }

// ---------------------------------------------------------------------------

namespace {

// Writes aMessage into the exception object being handled, keeping its dynamic
// type, so that a rethrow carries the new text. Only the message-bearing bases
// can be rewritten; any other exception keeps its text.
void SetExceptionMessage(std::exception& e, const QString& aMessage)
{
    if (auto* ex = dynamic_cast<Exception*>(&e))
        *ex = Exception(aMessage); // assigns the base part only; the dynamic type stays
    else if (auto* re = dynamic_cast<std::runtime_error*>(&e))
        *re = std::runtime_error(aMessage.toStdString());
    else if (auto* le = dynamic_cast<std::logic_error*>(&e))
        *le = std::logic_error(aMessage.toStdString());
}

} // namespace

// Since the limit is tested only after a failure, aProc runs at least once even for a limit of 0.
// With limit 3, separator "; " and runtime errors "A", "A", "B", the first failure is recorded,
// the second skipped as a repeat, and the last leaves with "1: std::runtime_error: A; B".
void TKzRetryExec::RetryExec(const std::function<void()>& aProc, const TErrorHandlingProc& aOnErrorFunc,
    int aTotalRetry, int aSleepMs, const QString& aErrMsgSeparator)
{
    QString prefix;
    // Unset until the first failure is recorded, so an empty first message still gets its entry.
    std::optional<QString> lastMsg;
    int attempt = 0;
    for (;;) {
        try {
            aProc();
            return;
        } catch (std::exception& e) {
            ++attempt;
            if (aOnErrorFunc) {
                bool reRaise = true;
                bool retry = true;
                // Called on the last attempt too; leaving retry set there does not extend the
                // limit.
                aOnErrorFunc(e, attempt, reRaise, retry);
                if (!retry) {
                    if (reRaise)
                        throw;
                    return;
                }
            }
            // Read after the handler, so a message the handler changed in the exception is the one
            // recorded.
            const QString msg = ExceptionMessage(e);
            if (attempt >= aTotalRetry) {
                if (!prefix.isEmpty())
                    SetExceptionMessage(e, prefix + msg);
                // A bare throw passes on the caught object itself, with its dynamic type and the
                // text just written into it.
                throw;
            }
            // Compared with the last recorded message only, so failures "A", "B", "A" before the
            // last attempt make three entries.
            if (!lastMsg || *lastMsg != msg) {
                prefix += QString::number(attempt) + QStringLiteral(": ") + ExceptionClassName(e)
                    + QStringLiteral(": ") + msg + aErrMsgSeparator;
                lastMsg = msg;
            }
        }
        // Outside the catch block, so the handled exception is released before the wait.
        SleepOrYield(aSleepMs);
    }
}

bool TKzUtils::IsMainThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Needs no application object, unlike IsMainThread, which answers false without one.
bool InMainThread() { return gettid() == getpid(); }

QString BinaryBitnessToStr(TBinaryBitness aValue)
{
    switch (aValue) {
    case bbUnknown:
        return QStringLiteral("Unknown");
    case bb32bit:
        return QStringLiteral("32-Bit");
    case bb64bit:
        return QStringLiteral("64-Bit");
    }
    return QString::number(int(aValue));
}

QString ExceptionClassName(const std::exception& e)
{
    // typeid on a reference to a polymorphic class yields the dynamic type, so a derived exception
    // is named by its own class.
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    // The demangled text is malloc memory owned by the caller; name already holds a copy, and
    // freeing null is allowed.
    std::free(demangled);
    return name;
}

QString ExceptionMessage(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    // Said as a person understands it, not by the exception's name.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Memory ran out.");
    return QString::fromUtf8(e.what());
}

QString ExceptionToStr(const std::exception& e)
{
    return ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e);
}

void SleepOrYield(int aMilliseconds)
{
    // Negative times must take the yield branch: cast to unsigned they would become an enormous
    // sleep.
    if (aMilliseconds > 0)
        QThread::msleep(ulong(aMilliseconds));
    else
        sched_yield();
}

bool PngImageToBytes(const QImage& aImage, QByteArray& aBytes)
{
    aBytes.clear();
    QBuffer buf(&aBytes);
    if (!buf.open(QIODevice::WriteOnly) || !aImage.save(&buf, "PNG")) {
        // A failed save may already have written part of the image.
        aBytes.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

QString QtToDelphiDateTimeFormat(const QString& aQtFormat)
{
    QString out;
    const qsizetype n = aQtFormat.size();
    qsizetype i = 0;
    // Length of the run of c starting at the current i, which is captured by reference.
    const auto runOf = [&](QChar c) {
        qsizetype j = i;
        while (j < n && aQtFormat.at(j) == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = aQtFormat.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal; '' inside or outside quotes is one apostrophe.
            const qsizetype end = aQtFormat.indexOf(QLatin1Char('\''), i + 1);
            if (end == i + 1) {
                out += QStringLiteral("\"'\"");
                i += 2;
                continue;
            }
            // Without a closing quote the rest of the text is the literal. "d 'de' MMMM" becomes d
            // "de" mmmm.
            const QString lit = aQtFormat.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('"') + lit + QLatin1Char('"');
            i = end < 0 ? n : end + 1;
            continue;
        }
        const qsizetype run = runOf(c);
        switch (c.unicode()) {
        case 'd':
        case 'y':
        case 's':
        case 'z':
            out += QString(run, c);
            break;
        case 'M':
            out += QString(run, QLatin1Char('m'));
            break;
        case 'm':
            // The target uses m for months, so minutes must become n: "HH:mm" gives "hh:nn".
            out += QString(run, QLatin1Char('n'));
            break;
        case 'h':
        case 'H':
            out += QString(run, QLatin1Char('h'));
            break;
        case 'A':
        case 'a':
            out += QStringLiteral("ampm");
            if (run == 1 && i + 1 < n
                && (aQtFormat.at(i + 1) == QLatin1Char('P') || aQtFormat.at(i + 1) == QLatin1Char('p'))) {
                // The run counted only the first letter of "AP"; step over both here, or the P
                // would come out as a quoted literal.
                i += 2;
                continue;
            }
            break;
        case 't':
            // Time-zone codes have no counterpart; drop them with one preceding blank.
            if (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            break;
        default:
            // Other letters are quoted so that the formatter does not take them for codes: T
            // becomes "T".
            if (c.isLetter() || c == QLatin1Char('"'))
                out += QLatin1Char('"') + QString(run, c) + QLatin1Char('"');
            else
                out += QString(run, c);
        }
        i += run;
    }
    return out;
}

namespace {

// The first character outside double quotes that is no letter, digit or space: "dd.mm.yyyy" gives
// ".". A format without one gives aDefault.
QChar FirstSeparator(const QString& aDelphiFormat, QChar aDefault)
{
    bool quoted = false;
    for (const QChar c : aDelphiFormat) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && !c.isLetterOrNumber() && !c.isSpace())
            return c;
    }
    return aDefault;
}

} // namespace

TKzFormatSettings TKzFormatSettings::FromLocale(const QLocale& aLocale)
{
    TKzFormatSettings f;
    f.Locale = aLocale;
    const QString dec = aLocale.decimalPoint();
    const QString grp = aLocale.groupSeparator();
    // Qt returns the separators as strings; just the first UTF-16 unit is kept, with a fallback
    // for an empty one.
    f.DecimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    f.ThousandSeparator = grp.isEmpty() ? QLatin1Char(',') : grp.at(0);
    f.CurrencyString = aLocale.currencySymbol();
    f.ShortDateFormat = QtToDelphiDateTimeFormat(aLocale.dateFormat(QLocale::ShortFormat));
    f.LongDateFormat = QtToDelphiDateTimeFormat(aLocale.dateFormat(QLocale::LongFormat));
    f.ShortTimeFormat = QtToDelphiDateTimeFormat(aLocale.timeFormat(QLocale::ShortFormat));
    f.LongTimeFormat = QtToDelphiDateTimeFormat(aLocale.timeFormat(QLocale::LongFormat));
    // Must follow the format assignments above, since both separators are taken from the converted
    // texts.
    f.DateSeparator = FirstSeparator(f.ShortDateFormat, QLatin1Char('/'));
    f.TimeSeparator = FirstSeparator(f.LongTimeFormat, QLatin1Char(':'));
    f.TimeAMString = aLocale.amText();
    f.TimePMString = aLocale.pmText();
    return f;
}

const TKzFormatSettings& KzThreadFormatSettings()
{
    // Built once per thread, so a later change of the system locale is not seen by a thread that
    // has called this. The reference is valid only while that thread lives.
    thread_local const TKzFormatSettings s = TKzFormatSettings::FromLocale(QLocale::system());
    return s;
}

const TKzFormatSettings& KzEnUsFormatSettings()
{
    thread_local const TKzFormatSettings s
        = TKzFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return s;
}
