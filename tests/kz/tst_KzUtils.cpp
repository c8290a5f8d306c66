/*
 * Exercises the helpers of KzUtils: 64-bit ids, GUID texts, retrying with an error history, object
 * cloning, small conversions, format settings and the dimming of windows. Table-driven tests pair
 * a _data method, which fills the rows, with the method of the same name that fetches them. The
 * small types at the top are probes whose state shows which path a helper took, such as a tenfold
 * size after Clone or a count of calls after a retry. Tests that use std::thread workers join them
 * before they check the results.
 */
#include "BrcTest.h"
#include "kz/KzUtils.h"
#include "platform/mtExceptions.h"

#include <QGuiApplication>
#include <QRasterWindow>

#include <QDateTime>
#include <QTimeZone>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The clone is ten times as large, so a test can tell a call of Clone (3 becomes 30) from a plain
// copy (3 stays 3).
class TShape : public IKzCloneable {
public:
    explicit TShape(int aSize)
        : FSize(aSize)
    {
    }
    TShape* Clone() const override { return new TShape(FSize * 10); }
    int FSize;
};

struct TPlain {
    int FValue = 0;
};

// The virtual destructor makes the class polymorphic, so the real class of an object can be found
// through a TBase pointer; the slicing case in tryCloneObject depends on that.
class TBase {
public:
    virtual ~TBase() = default;
    int FValue = 1;
};
class TDerived : public TBase { };

// Fails with the next message of aMessages (the last one with EConvertError),
// succeeds once they are used up.
struct TFlakyStep {
    QStringList Messages;
    int Calls = 0;
    void operator()()
    {
        ++Calls;
        if (Calls > Messages.size())
            return;
        const QString m = Messages.at(Calls - 1);
        // For messages a and b, call 1 throws Exception with a, call 2 throws EConvertError with
        // b, and call 3 returns.
        if (Calls == Messages.size())
            throw EConvertError(m);
        throw Exception(m);
    }
};

} // namespace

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
        // The bits from 22 up hold the milliseconds since the start of 2000 in UTC, so they must
        // lie between the two clock readings taken around the call.
        QVERIFY((id >> 22) >= before);
        QVERIFY((id >> 22) <= after);
        // The low 22 bits may run up to 0x3FFFFE; the value with all of them set is ruled out.
        QVERIFY((id & 0x3FFFFF) < 0x3FFFFF);
    }

    void idsAreUniqueAcrossThreads()
    {
        constexpr int kThreads = 4;
        constexpr int kPerThread = 20000;
        // Sized up front, so each worker appends only to its own inner vector and the outer one
        // never reallocates while the threads run.
        std::vector<std::vector<qint64>> results(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&results, t] {
                results[t].reserve(kPerThread);
                for (int i = 0; i < kPerThread; ++i)
                    results[t].push_back(TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000));
            });
        // Joining comes before the checks: a failing QVERIFY can leave the function early, and
        // destroying a std::thread that is still joinable terminates the program.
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
        // The bytes start 33 22 11, which Base64 turns into MyIR. Sixteen bytes need 22
        // characters, and the two padding signs are left off.
        QTest::newRow("plain") << g1 << false << QStringLiteral("MyIRAFVEd2aImaq7zN3u/w");
        QTest::newRow("file name") << g1 << true << QStringLiteral("MyIRAFVEd2aImaq7zN3u-w");
        // The bytes start FB EF BE FB 00: the first three are four groups of 111110, hence ++++,
        // and FB 00 adds the fifth plus and the w.
        const QString g2 = QStringLiteral("{FBBEEFFB-0000-0000-0000-000000000000}");
        QTest::newRow("plus") << g2 << false << QStringLiteral("+++++wAAAAAAAAAAAAAAAA");
        // Slash and plus both become a hyphen, so the file name form does not tell which of them
        // stood there.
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
        // A slash or plus turns up in only some GUIDs, so a single round could pass without the
        // replacement ever being needed.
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
        // 32 hex digits, 4 hyphens and 2 braces make 38. Passing true drops the braces (36), and
        // GenGUID has no hyphens either (32).
        QCOMPARE(braces.size(), 38);
        QVERIFY(braces.startsWith(QLatin1Char('{')) && braces.endsWith(QLatin1Char('}')));
        QCOMPARE(braces, braces.toUpper());
        QCOMPARE(NewGuidString(true).size(), 36);
        const QString g = GenGUID();
        QCOMPARE(g.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(g).hasMatch());
    }

    void retryHistory_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("raised"); // empty: returned normally
        QTest::newRow("second attempt succeeds")
            << QStringList { QStringLiteral("busy") } << 3 << 2 << QString();
        // Attempt 2 repeats a and adds no entry. The last attempt gets no number or class name:
        // its message b follows the history bare.
        QTest::newRow("repeated message recorded once")
            << QStringList { QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b") } << 3 << 3
            << QStringLiteral("1: Exception: a; b");
        // The closing a is the third attempt's own message, added although attempt 1 had already
        // recorded the same text.
        QTest::newRow("distinct messages") << QStringList { QStringLiteral("a"), QStringLiteral("b"),
            QStringLiteral("a") } << 3 << 3 << QStringLiteral("1: Exception: a; 2: Exception: b; a");
        QTest::newRow("one try keeps the message")
            << QStringList { QStringLiteral("x") } << 1 << 1 << QStringLiteral("x");
    }
    void retryHistory()
    {
        QFETCH(QStringList, messages);
        QFETCH(int, total);
        QFETCH(int, calls);
        QFETCH(QString, raised);
        TFlakyStep step { messages };
        QString got;
        try {
            // std::ref makes the calls count in step itself; with a copy, step.Calls would stay 0.
            TKzRetryExec::RetryExec(std::ref(step), nullptr, total, 0, QStringLiteral("; "));
        } catch (const EConvertError& e) { // the last failure keeps its own class
            got = e.Message();
        }
        QCOMPARE(step.Calls, calls);
        QCOMPARE(got, raised);
    }

    void retryErrorHandler_data()
    {
        QTest::addColumn<bool>("reRaise");
        QTest::addColumn<bool>("expectRaise");
        QTest::newRow("stop quietly") << false << false;
        QTest::newRow("stop and re-raise") << true << true;
    }
    void retryErrorHandler()
    {
        QFETCH(bool, reRaise);
        QFETCH(bool, expectRaise);
        int calls = 0;
        int handled = 0;
        bool raised = false;
        try {
            TKzRetryExec::RetryExec(
                [&] {
                    ++calls;
                    throw Exception(QStringLiteral("locked"));
                },
                [&](std::exception& e, int attempt, bool& aReRaise, bool& aRetry) {
                    ++handled;
                    QCOMPARE(attempt, 1);
                    QCOMPARE(ExceptionMessage(e), QStringLiteral("locked"));
                    // Both flags arrive as true, so retrying and re-raising are the defaults a
                    // handler has to switch off.
                    QVERIFY(aReRaise && aRetry);
                    // Clearing aRetry stops after the first of five possible attempts; aReRaise
                    // then decides whether the exception leaves RetryExec.
                    aRetry = false;
                    aReRaise = reRaise;
                },
                5, 0, QStringLiteral("; "));
        } catch (const Exception& e) {
            raised = true;
            QCOMPARE(e.Message(), QStringLiteral("locked"));
        }
        QCOMPARE(calls, 1);
        QCOMPARE(handled, 1);
        QCOMPARE(raised, expectRaise);
    }

    void retryOtherThrowables()
    {
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(int,
            TKzRetryExec::RetryExec(
                [&] {
                    ++calls;
                    throw 42;
                },
                nullptr, 3, 0, QStringLiteral("; ")));
        // An int is not a std::exception, so it passes straight through after one call, though
        // three were allowed.
        QCOMPARE(calls, 1);
        // Standard exceptions keep their class and carry the history too.
        try {
            TKzRetryExec::RetryExec(
                [] { throw std::runtime_error("disk"); }, nullptr, 2, 0, QStringLiteral(" | "));
            QFAIL("no exception");
        } catch (const std::runtime_error& e) {
            // The final message is added even when it equals the one recorded for attempt 1.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("1: std::runtime_error: disk | disk"));
        }
    }

    void tryCloneObject()
    {
        const TShape shape(3);
        std::unique_ptr<TShape> shapeCopy;
        QVERIFY(TKzUtils::TryCloneObject(&shape, shapeCopy));
        QCOMPARE(shapeCopy->FSize, 30); // made by the object's own Clone

        const TPlain plain { 7 };
        std::unique_ptr<TPlain> plainCopy;
        QVERIFY(TKzUtils::TryCloneObject(&plain, plainCopy));
        QCOMPARE(plainCopy->FValue, 7);

        // A derived object seen through its base would be sliced: refused.
        const TDerived derived;
        std::unique_ptr<TBase> baseCopy;
        // TBase has to be named: the pointer is a TDerived* and the target holds a TBase, so
        // template deduction would conflict.
        QVERIFY(!TKzUtils::TryCloneObject<TBase>(&derived, baseCopy));
        QVERIFY(!baseCopy);
        const TBase base;
        // A real TBase is copied, so being polymorphic is not by itself a reason to refuse.
        QVERIFY(TKzUtils::TryCloneObject(&base, baseCopy));
    }

    void conversions()
    {
        QCOMPARE(BinaryBitnessToStr(bbUnknown), QStringLiteral("Unknown"));
        QCOMPARE(BinaryBitnessToStr(bb32bit), QStringLiteral("32-Bit"));
        QCOMPARE(BinaryBitnessToStr(bb64bit), QStringLiteral("64-Bit"));
        QCOMPARE(ExceptionToStr(EConvertError(QStringLiteral("bad"))), QStringLiteral("EConvertError: bad"));
        QCOMPARE(BoolToTriState(true), tsTrue);
        // A point is 20 twips: 12 x 20 = 240.
        QCOMPARE(PointsToTwips(12), 240);
        QVERIFY(TKzUtils::IsMainThread());
        QVERIFY(InMainThread());
        // Starts as true, so the check also fails if the worker never assigns it. The two results
        // are or-ed there: either function wrongly claiming the main thread is enough to fail.
        bool workerMain = true;
        std::thread([&] { workerMain = TKzUtils::IsMainThread() || InMainThread(); }).join();
        QVERIFY(!workerMain);

        QImage img(3, 2, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QVERIFY(PngImageToBytes(img, bytes));
        QCOMPARE(QImage::fromData(bytes, "PNG").pixel(2, 1), img.pixel(2, 1));
    }

    void qtToDelphiFormat_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("delphi");
        QTest::newRow("date") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("dd.mm.yyyy");
        QTest::newRow("us date") << QStringLiteral("M/d/yy") << QStringLiteral("m/d/yy");
        // Qt tells minutes (mm) from months (MM) by case. The target format uses m for months, so
        // minutes have to become nn.
        QTest::newRow("12h") << QStringLiteral("h:mm:ss AP") << QStringLiteral("h:nn:ss ampm");
        // The zone mark t is dropped together with the blank before it, leaving no trailing space.
        QTest::newRow("24h zone") << QStringLiteral("HH:mm:ss t") << QStringLiteral("hh:nn:ss");
        // Text in quotes must pass unconverted, with single quotes turned into double ones; the d
        // of "de" is not a day.
        QTest::newRow("literal") << QStringLiteral("d 'de' MMMM") << QStringLiteral("d \"de\" mmmm");
    }
    void qtToDelphiFormat()
    {
        QFETCH(QString, qt);
        QFETCH(QString, delphi);
        QCOMPARE(QtToDelphiDateTimeFormat(qt), delphi);
    }

    void formatSettingsPerThread()
    {
        const auto& us = KzEnUsFormatSettings();
        QCOMPARE(us.DecimalSeparator, QLatin1Char('.'));
        QCOMPARE(us.ThousandSeparator, QLatin1Char(','));
        QCOMPARE(us.DateSeparator, QLatin1Char('/'));
        QCOMPARE(us.TimeSeparator, QLatin1Char(':'));
        QCOMPARE(us.CurrencyString, QStringLiteral("$"));
        QString workerDate;
        // A new thread must find its settings filled in without any set-up call. The text is kept
        // in workerDate, so it can be compared after the thread has ended.
        std::thread([&] { workerDate = KzThreadFormatSettings().ShortDateFormat; }).join();
        QVERIFY(!workerDate.isEmpty());
        QCOMPARE(workerDate, KzThreadFormatSettings().ShortDateFormat);
    }

    void dimAllForms()
    {
        QRasterWindow a;
        QRasterWindow b;
        // Never shown, so it must not be dimmed: the count below is 2, not 3.
        QRasterWindow hidden;
        a.setGeometry(10, 10, 200, 100);
        b.setGeometry(300, 10, 100, 100);
        a.show();
        b.show();
        DimAllForms();
        QCOMPARE(DimmedFormCount(), 2);
        DimAllForms(); // does not nest
        QCOMPARE(DimmedFormCount(), 2);
        UndimAllForms();
        // One call undoes both calls of DimAllForms, since the second added nothing.
        QCOMPARE(DimmedFormCount(), 0);
        // Counts top-level windows that still have a or b as transient parent. The list includes
        // hidden windows, so an overlay that was merely hidden would be found too.
        int overlays = 0;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            overlays += w->transientParent() == &a || w->transientParent() == &b;
        QCOMPARE(overlays, 0);
    }
};

BRC_TEST_MAIN(TestKzUtils)
#include "tst_KzUtils.moc"
