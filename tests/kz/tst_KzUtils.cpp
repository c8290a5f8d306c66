#include "BrcTest.h"
#include "kz/KzUtils.h"

#include <QDateTime>
#include <QTimeZone>
#include <thread>
#include <unordered_set>
#include <vector>

class TestKzUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idsAreUniqueInBulk()
    {
        constexpr int kCount = 100000;
        std::unordered_set<qint64> seen;
        seen.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            QVERIFY(seen.insert(TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000)).second);
    }

    void idCarriesMillisecondsSinceBaseYear()
    {
        const qint64 base = QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        const qint64 before = QDateTime::currentMSecsSinceEpoch() - base;
        const qint64 id = TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000);
        const qint64 after = QDateTime::currentMSecsSinceEpoch() - base;
        QVERIFY(id > 0);
        QVERIFY((id >> 22) >= before);
        QVERIFY((id >> 22) <= after);
        QVERIFY((id & 0x3FFFFF) < 0x3FFFFF);
    }

    void idsAreUniqueAcrossThreads()
    {
        constexpr int kThreads = 4;
        constexpr int kPerThread = 20000;
        std::vector<std::vector<qint64>> results(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&results, t] {
                results[t].reserve(kPerThread);
                for (int i = 0; i < kPerThread; ++i)
                    results[t].push_back(TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000));
            });
        for (auto& th : threads)
            th.join();
        std::unordered_set<qint64> all;
        for (const auto& v : results)
            for (qint64 id : v)
                QVERIFY(all.insert(id).second);
        QCOMPARE(qsizetype(all.size()), qsizetype(kThreads * kPerThread));
    }

    void shortGuidOfKnownGuid_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("fileName");
        QTest::addColumn<QString>("expected");
        // Memory order: Data1..Data3 little-endian, then Data4 as is.
        const QString g1 = QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");
        QTest::newRow("plain") << g1 << false << QStringLiteral("MyIRAFVEd2aImaq7zN3u/w");
        QTest::newRow("file name") << g1 << true << QStringLiteral("MyIRAFVEd2aImaq7zN3u-w");
        const QString g2 = QStringLiteral("{FBBEEFFB-0000-0000-0000-000000000000}");
        QTest::newRow("plus") << g2 << false << QStringLiteral("+++++wAAAAAAAAAAAAAAAA");
        QTest::newRow("plus file name") << g2 << true << QStringLiteral("-----wAAAAAAAAAAAAAAAA");
    }
    void shortGuidOfKnownGuid()
    {
        QFETCH(QString, guid);
        QFETCH(bool, fileName);
        QFETCH(QString, expected);
        QCOMPARE(ShortGUIDOf(QUuid::fromString(guid), fileName), expected);
    }

    void newShortGuids()
    {
        for (int i = 0; i < 200; ++i) {
            const QString s = GenShortGUID(false);
            QCOMPARE(s.size(), 22);
            const QString f = GenShortGUID(true);
            QCOMPARE(f.size(), 22);
            QVERIFY(!f.contains(QLatin1Char('/')));
            QVERIFY(!f.contains(QLatin1Char('+')));
            QVERIFY(!f.contains(QLatin1Char('=')));
        }
        QVERIFY(GenShortGUID(true) != GenShortGUID(true));
    }

    void guidTexts()
    {
        const QString braces = NewGuidString(false);
        QCOMPARE(braces.size(), 38);
        QVERIFY(braces.startsWith(QLatin1Char('{')) && braces.endsWith(QLatin1Char('}')));
        QCOMPARE(braces, braces.toUpper());
        QCOMPARE(NewGuidString(true).size(), 36);
        const QString g = GenGUID();
        QCOMPARE(g.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(g).hasMatch());
    }
};

BRC_TEST_MAIN(TestKzUtils)
#include "tst_KzUtils.moc"
