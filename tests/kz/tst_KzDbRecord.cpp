// Records of the database layer: ids, copies, JSON, rows loaded with
// FillPrepare, single-record batches, stored date-times, column settings and
// the option-record pool.

#include "BrcTest.h"
#include "kz/db/KzMormotUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Kept in the database as its number, so tcBlue is read back by plain SQL as 2.
enum TTestColour { tcRed, tcGreen, tcBlue };

// A record with one field for each kind the tests store: text, integer, boolean, floating point,
// enumeration and date-time.
class TSQLDbTestPart : public TKzBaseRecord {
public:
    QString Name;
    int Count = 0;
    bool Active = false;
    double Weight = 0;
    TTestColour Colour = tcRed;
    TDateTime Made = 0;
    static const TKzRecordClass& Class()
    {
        // Built on the first call and kept, so the pointer put into the model in init stays valid
        // for the whole run. Made names its kind so that it is stored as date text, while Weight
        // stays a number.
        static const TKzRecordClass c = TKzRecordClass::Make<TSQLDbTestPart>(QStringLiteral("Part"),
            { KzField("Name", &TSQLDbTestPart::Name), KzField("Count", &TSQLDbTestPart::Count),
                KzField("Active", &TSQLDbTestPart::Active), KzField("Weight", &TSQLDbTestPart::Weight),
                KzField("Colour", &TSQLDbTestPart::Colour),
                KzField("Made", &TSQLDbTestPart::Made, kfkDateTime) });
        return c;
    }
    const TKzRecordClass& RecordClass() const override { return Class(); }
};

// Derives the other fields from aCount, so expected values can be worked out: 5 gives Active true,
// Weight 2.5, tcBlue (5 % 3 is 2) and Made 45005.5, noon on 20 March 2023.
void FillPart(TSQLDbTestPart& aPart, const QString& aName, int aCount)
{
    aPart.Name = aName;
    aPart.Count = aCount;
    aPart.Active = aCount % 2 == 1;
    aPart.Weight = aCount * 0.5;
    aPart.Colour = TTestColour(aCount % 3);
    aPart.Made = 45000.5 + aCount;
}

} // namespace

class TestKzDbRecord : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Declared after FDir, so it is destroyed first and the file is closed before its folder is
    // removed.
    std::unique_ptr<TKzSQLRestServerDB> FDb;
    int FFileNo = 0;

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The rising number gives every run a
    // new, empty file, so no rows or ids carry over.
    void init()
    {
        FDb = std::make_unique<TKzSQLRestServerDB>(QList<const TKzRecordClass*> { &TSQLDbTestPart::Class() },
            FDir.filePath(QStringLiteral("parts%1.db").arg(++FFileNo)));
        FDb->Open();
    }
    void cleanup() { FDb.reset(); }

    void resetKeepsTheFields()
    {
        TSQLDbTestPart p;
        FillPart(p, QStringLiteral("bolt"), 3);
        p.ID = 17;
        QVERIFY(p.HasValidId());
        QCOMPARE(p.GetIdAsString(), QStringLiteral("17"));
        // Only the id is cleared; despite the name, the other fields keep their values.
        p.ResetFieldValues();
        QVERIFY(!p.HasValidId());
        QCOMPARE(p.Name, QStringLiteral("bolt"));
        QCOMPARE(p.Count, 3);
    }

    void assignSkipsTheExcludedField()
    {
        TSQLDbTestPart src;
        FillPart(src, QStringLiteral("nut"), 4);
        src.ID = 99;
        TSQLDbTestPart dst;
        FillPart(dst, QStringLiteral("washer"), 7);
        // The blanks around the excluded name are ignored. The id is copied along with the fields,
        // so dst takes 99 but keeps its own Count of 7.
        dst.AssignPublishedPropsFrom(src, QStringLiteral(" Count "));
        QCOMPARE(dst.ID, 99);
        QCOMPARE(dst.Name, QStringLiteral("nut"));
        QCOMPARE(dst.Count, 7);
        QCOMPARE(dst.Colour, tcGreen);
        const std::unique_ptr<TKzBaseRecord> copy = src.CloneAsNewCopy();
        QCOMPARE(copy->GetFieldValuesAsJsonString(), src.GetFieldValuesAsJsonString());
    }

    void jsonNamesEveryField()
    {
        TSQLDbTestPart p;
        FillPart(p, QStringLiteral("gear"), 1);
        p.ID = 5;
        // Parsed again and not compared as text, so the order of the names does not matter.
        const QJsonObject o = QJsonDocument::fromJson(p.GetDataAsJsonString().toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("ID")).toInt(), 5);
        QCOMPARE(o.value(QStringLiteral("Name")).toString(), QStringLiteral("gear"));
        QCOMPARE(o.value(QStringLiteral("Active")).toBool(), true);
        QCOMPARE(o.value(QStringLiteral("Made")).toString(), QStringLiteral("2023-03-16T12:00:00.000"));
        QVERIFY(!p.GetFieldValuesAsJsonString().contains(QLatin1Char('\n')));
    }

    void everyKindSurvivesTheDatabase()
    {
        TSQLDbTestPart p;
        FillPart(p, QStringLiteral("spring"), 5);
        const TID id = FDb->AddSingleRecordToDb(p);
        QVERIFY(id > 0);
        TSQLDbTestPart back;
        QVERIFY(FDb->Retrieve(id, back));
        QCOMPARE(back.GetFieldValuesAsJsonString(), p.GetFieldValuesAsJsonString());
        // Reads the raw columns past the record class, to pin the stored form: ISO text with
        // milliseconds, and the number of the colour.
        QCOMPARE(FDb->SelectRows(QStringLiteral("SELECT Made, Colour FROM Part"))[0],
            QVariantList({ QStringLiteral("2023-03-20T12:00:00.000"), 2 }));
    }

    void dateTimesAsStoredText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << QStringLiteral("1899-12-30T00:00:00.000");
        QTest::newRow("no task date") << 29221.0 << QStringLiteral("1980-01-01T00:00:00.000");
        QTest::newRow("afternoon") << 45000.75 << QStringLiteral("2023-03-15T18:00:00.000");
        // 1234 of the 86400000 milliseconds in a day, which must appear as 01.234 seconds.
        QTest::newRow("milliseconds")
            << 45000.0 + 1234.0 / 86400000.0 << QStringLiteral("2023-03-15T00:00:01.234");
        QTest::newRow("before the epoch") << -1.25 << QStringLiteral("1899-12-29T06:00:00.000");
    }
    void dateTimesAsStoredText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(KzDbValues::DateTimeToIso(value), text);
        // 1e-9 of a day is under a tenth of a millisecond, finer than the last digit of the text.
        QVERIFY(qAbs(KzDbValues::IsoToDateTime(text) - value) < 1e-9);
        // Well-formed text for a day that does not exist gives 0.0 just like garbage, so a caller
        // cannot tell either from the epoch itself.
        QCOMPARE(KzDbValues::IsoToDateTime(QStringLiteral("2023-02-30T00:00:00")), 0.0);
        QCOMPARE(KzDbValues::IsoToDateTime(QStringLiteral("garbage")), 0.0);
    }

    void batchAddGivesOrTakesTheId()
    {
        TSQLDbTestPart p;
        FillPart(p, QStringLiteral("generated"), 1);
        // With true a record without an id gets a generated one, which is also written back to the
        // record.
        const TID generated = TKzMormotUtils::BatchAddSingleRecord(*FDb, p, true);
        QVERIFY(generated > (qint64(1) << 40)); // milliseconds since 2000, shifted by 22 bits
        QCOMPARE(p.ID, generated);

        TSQLDbTestPart q;
        FillPart(q, QStringLiteral("forced"), 2);
        q.ID = 42;
        // An id already set wins over generating, even with true.
        QCOMPARE(TKzMormotUtils::BatchAddSingleRecord(*FDb, q, true), 42);

        // Without an id the database picks the next row id.
        TSQLDbTestPart r;
        FillPart(r, QStringLiteral("assigned"), 3);
        const TID assigned = TKzMormotUtils::BatchAddSingleRecord(*FDb, r, false);
        // The next row id follows the highest in the table; 42 was added later but is smaller, so
        // the generated id still counts. Here the record itself keeps ID 0.
        QCOMPARE(assigned, generated + 1);
        QCOMPARE(r.ID, 0);

        r.ID = assigned;
        r.Name = QStringLiteral("renamed");
        r.Count = 100;
        // Only the listed field is written, so the Count of 100 set above stays in memory and the
        // row still holds 3.
        QVERIFY(TKzMormotUtils::BatchUpdateSingleRecord(*FDb, r, QStringLiteral("Name")));
        TSQLDbTestPart back;
        QVERIFY(FDb->Retrieve(assigned, back));
        QCOMPARE(back.Name, QStringLiteral("renamed"));
        QCOMPARE(back.Count, 3);
        // An unknown field name makes the update fail; it is not skipped quietly.
        QVERIFY(!TKzMormotUtils::BatchUpdateSingleRecord(*FDb, r, QStringLiteral("NoSuchField")));

        // An empty list reports false. Of the three rows added above, the next call removes two.
        QVERIFY(!TKzMormotUtils::BatchDeleteMultipleRecords(*FDb, TSQLDbTestPart::Class(), {}));
        QVERIFY(TKzMormotUtils::BatchDeleteMultipleRecords(*FDb, TSQLDbTestPart::Class(), { 42, generated }));
        QCOMPARE(FDb->RowCount(TSQLDbTestPart::Class()), 1);
    }

    void rowsOfAFilledRecord()
    {
        TKzBatch batch(*FDb);
        TSQLDbTestPart p;
        for (int i = 1; i <= 5; ++i) {
            // One record is refilled for all five rows, so Add has to take the values when called
            // and not at Send. The rows get ids 100 to 500 and counts 10 to 50.
            FillPart(p, QStringLiteral("part %1").arg(i), i * 10);
            p.ID = i * 100;
            batch.Add(p);
        }
        QList<TID> ids;
        QCOMPARE(batch.Send(ids), 200);

        TSQLDbTestPart rows;
        // Leaves out the first row, whose Count is 10, and loads the first match at once, so Name
        // can be read without a further step.
        QVERIFY(rows.FillPrepare(*FDb, QStringLiteral("Count >= ?"), { 20 }));
        QCOMPARE(rows.GetRowCount(), 4);
        QCOMPARE(rows.Name, QStringLiteral("part 2"));
        QVERIFY(rows.LocateByID(400));
        QCOMPARE(rows.Count, 40);
        // The row with id 100 is in the table but not among the loaded rows, and only those are
        // searched.
        QVERIFY(!rows.LocateByID(100));
        // The last argument asks for matching case: "PART 5" finds "part 5" with false and nothing
        // with true.
        QVERIFY(rows.LocateRow(QStringLiteral("PART 5"), QStringLiteral("Name"), 0, false));
        QCOMPARE(rows.ID, 500);
        QVERIFY(!rows.LocateRow(QStringLiteral("PART 5"), QStringLiteral("Name"), 0, true));
        QVERIFY(!rows.LocateRow(QStringLiteral("part 5"), QStringLiteral("NoSuchField"), 0, true));
        // Joins the column over all loaded rows, whichever row the record stands on.
        QCOMPARE(rows.GetFieldValueAsCSVStringForAllRow(QStringLiteral("Count"), QStringLiteral(";")),
            QStringLiteral("20;30;40;50"));

        // Deletes the four loaded rows only; the one with id 100 remains.
        QVERIFY(rows.BatchDeleteAllPreparedRows(*FDb));
        QCOMPARE(FDb->RowCount(TSQLDbTestPart::Class()), 1);
        TSQLDbTestPart none;
        // No match gives false, and deleting with nothing loaded gives false as well.
        QVERIFY(!none.FillPrepare(*FDb, QStringLiteral("Count > ?"), { 1000 }));
        QVERIFY(!none.BatchDeleteAllPreparedRows(*FDb));
    }

    // Unset and too small sizes both read as 10, so a column cannot shrink out of sight; 120
    // passes unchanged.
    void columnInfoSize_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("unset") << -1 << 10;
        QTest::newRow("too small") << 5 << 10;
        QTest::newRow("wide") << 120 << 120;
    }
    void columnInfoSize()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        TKzColumnInfo info;
        QVERIFY(info.Visible);
        QCOMPARE(info.NewPosition(), 0);
        info.SetNewSize(stored);
        QCOMPARE(info.NewSize(), read);
        TKzColumnInfo back;
        QVERIFY(back.FromJson(info.ToJson()));
        QCOMPARE(back.NewSize(), read);
        // An array is valid JSON but not an object, so it is refused.
        QVERIFY(!back.FromJson(QStringLiteral("[1,2]")));
    }

    // The pool keeps one free record per thread. Returning a fills the slot, so b is the same
    // pointer; while b is out the slot is empty and c has to be new. A null pointer may be
    // returned too.
    void optionPoolReusesTheThreadsRecord()
    {
        TSQLKzOptionRecord* a = TSQLKzOptionRecord::AllocFromPool();
        TSQLKzOptionRecord::ReturnToPool(a);
        TSQLKzOptionRecord* b = TSQLKzOptionRecord::AllocFromPool();
        QCOMPARE(b, a);
        TSQLKzOptionRecord* c = TSQLKzOptionRecord::AllocFromPool();
        QVERIFY(c != b);
        TSQLKzOptionRecord::ReturnToPool(b);
        TSQLKzOptionRecord::ReturnToPool(c); // the slot is taken: freed
        TSQLKzOptionRecord::ReturnToPool(nullptr);
    }

    void badNamesAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(
            Exception, TKzRecordClass::Make<TSQLDbTestPart>(QStringLiteral("Part; DROP"), {}));
        // ID is taken by the row id that every record inherits, so a class may not declare a field
        // of that name.
        QVERIFY_THROWS_EXCEPTION(Exception,
            TKzRecordClass::Make<TSQLDbTestPart>(
                QStringLiteral("Part"), { KzField("ID", &TSQLDbTestPart::Count) }));
    }
};

BRC_TEST_MAIN(TestKzDbRecord)
#include "tst_KzDbRecord.moc"
