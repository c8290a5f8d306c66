#include "kz/KzUtils.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUuid>
#include <QtEndian>
#include <mutex>
#include <unordered_set>

namespace {

// Process-wide state of the identifier generator; created on first use so that
// identifiers may be requested during any static initialisation order.
struct TUidState {
    std::mutex Lock;
    std::unordered_set<qint64> Issued;
    int CachedYear = 0;
    qint64 CachedYearStartMs = 0; // ms since the Unix epoch of 1 January CachedYear, UTC
};

TUidState& UidState()
{
    static TUidState s;
    return s;
}

constexpr qint64 kRandomLimit = 0x3FFFFF; // r is drawn from 0 .. kRandomLimit - 1

QByteArray GuidMemoryBytes(const QUuid& aGuid)
{
    QByteArray b(16, Qt::Uninitialized);
    auto* p = reinterpret_cast<uchar*>(b.data());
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
    if (s.CachedYear != aOffsetFromYear || s.CachedYearStartMs == 0) {
        s.CachedYear = aOffsetFromYear;
        s.CachedYearStartMs
            = QDateTime(QDate(aOffsetFromYear, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    }
    auto* rng = QRandomGenerator::global();
    for (;;) {
        const qint64 ms = qAbs(QDateTime::currentMSecsSinceEpoch() - s.CachedYearStartMs);
        const qint64 r = qint64(rng->bounded(quint32(kRandomLimit)));
        const qint64 id = (ms << 22) | r;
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
    QString s = QString::fromLatin1(GuidMemoryBytes(aGuid).toBase64().left(22));
    if (aUseAsFileName) {
        s.replace(QLatin1Char('/'), QLatin1Char('-'));
        s.replace(QLatin1Char('+'), QLatin1Char('-'));
        s.replace(QLatin1Char('='), QLatin1Char('-'));
    }
    return s;
}

QString GenShortGUID(bool aUseAsFileName) { return ShortGUIDOf(QUuid::createUuid(), aUseAsFileName); }
