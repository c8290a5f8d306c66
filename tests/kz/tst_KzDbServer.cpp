// The local database server on real SQLite files in a temporary folder:
// schema creation and upgrade, batches, options, transactions and
// savepoints, a database locked by another connection, multi-statement
// scripts, the caseless collation, per-thread connections and the debug log.

#include "BrcTest.h"
#include "kz/KzThreadPool.h"
#include "kz/db/KzMormotUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>

namespace {

// Rows of this class live in the table Item. Class() builds its description once, on the first
// call, as a function-local static, so the address handed to a server in OpenItems stays valid
// until the program ends. RecordClass() returns that same object, which lets code holding a plain
// TKzBaseRecord find the table and fields.
class TSQLDbTestItem : public TKzBaseRecord {
public:
    QString Name;
    qint64 Size = 0;
    TDateTime Stamp = 0;
    static const TKzRecordClass& Class()
    {
        static const TKzRecordClass c = TKzRecordClass::Make<TSQLDbTestItem>(QStringLiteral("Item"),
            { KzField("Name", &TSQLDbTestItem::Name), KzField("Size", &TSQLDbTestItem::Size),
                KzField("Stamp", &TSQLDbTestItem::Stamp, kfkDateTime) },
            [](TKzSQLRestServerDB& aSvr) {
                // The fresh-file test expects this index under the name IndexItemStamp, so a
                // change of the table or column here has to be followed there.
                aSvr.CreateSqlIndex(QStringLiteral("Item"), { QStringLiteral("Stamp") }, false);
            });
        return c;
    }
    const TKzRecordClass& RecordClass() const override { return Class(); }
};

// The first version of a table "Gadget", and the third, which has a column more.
class TSQLGadgetV1 : public TKzBaseRecord {
public:
    QString Name;
    static const TKzRecordClass& Class()
    {
        // Both gadget classes name the same table, so a file written through this one can be
        // opened through TSQLGadgetV3, which then finds a table without Label.
        static const TKzRecordClass c = TKzRecordClass::Make<TSQLGadgetV1>(
            QStringLiteral("Gadget"), { KzField("Name", &TSQLGadgetV1::Name) });
        return c;
    }
    const TKzRecordClass& RecordClass() const override { return Class(); }
};
class TSQLGadgetV3 : public TKzBaseRecord {
public:
    QString Name;
    QString Label;
    static const TKzRecordClass& Class()
    {
        static const TKzRecordClass c = TKzRecordClass::Make<TSQLGadgetV3>(QStringLiteral("Gadget"),
            { KzField("Name", &TSQLGadgetV3::Name), KzField("Label", &TSQLGadgetV3::Label) });
        return c;
    }
    const TKzRecordClass& RecordClass() const override { return Class(); }
};

// A database that keeps schema version 3: its upgrade fills the new column.
class TGadgetDbV3 : public TKzSQLRestServerDB {
public:
    explicit TGadgetDbV3(const QString& aFile)
        : TKzSQLRestServerDB({ &TSQLGadgetV3::Class() }, aFile)
    {
    }
    // Counts how often the version 3 step has run on this object, so that a test can tell a
    // repeated upgrade from a skipped one.
    int Migrations = 0;

protected:
    quint32 GetRequiredDbSchemaVersionNum() const override { return 3; }
    // The base upgrade runs first, then the stored version decides whether the labels are filled.
    // A file at version 2 gets the UPDATE, one at version 3 returns true untouched. The version
    // number is not written here; the schema test expects it to be 3 once the caller of this step
    // is done.
    bool UpgradeDbStructure() override
    {
        TKzSQLRestServerDB::UpgradeDbStructure();
        if (ReadDbSchemaVersionNum() < 3) {
            ++Migrations;
            // The condition on NULL keeps labels that already have a value, so running the
            // statement again changes nothing. It needs the Label column to be there already, and
            // its result becomes the result of the upgrade.
            return ExecuteSql(QStringLiteral("UPDATE Gadget SET Label = upper(Name) WHERE Label IS NULL"));
        }
        return true;
    }
};

// Returns a server that is already open. The option record class is registered beside the test
// item because the option tests and the failing batch need its table and its unique index.
std::unique_ptr<TKzSQLRestServerDB> OpenItems(const QString& aFile)
{
    auto db = std::make_unique<TKzSQLRestServerDB>(
        QList<const TKzRecordClass*> { &TSQLDbTestItem::Class(), &TSQLKzOptionRecord::Class() }, aFile);
    db->Open();
    return db;
}

// Hands back the new row's ID. The tests read a value above 0 as success and 0 as a failed insert,
// as with the locked database.
TID AddItem(TKzSQLRestServerDB& aDb, const QString& aName, qint64 aSize = 0)
{
    TSQLDbTestItem item;
    item.Name = aName;
    item.Size = aSize;
    return aDb.AddSingleRecordToDb(item);
}

// Lists the names in Name order, not in the order of insertion, so expected lists in the tests
// have to be sorted the way the column compares text.
QStringList RowNames(
    TKzSQLRestServerDB& aDb, const QString& aWhere = QString(), const QVariantList& aParams = {})
{
    QStringList names;
    TSQLDbTestItem item;
    // Each row is loaded into the one item object before the callback runs. That is why the
    // callback ignores its argument and reads item through the captured reference.
    aDb.RetrieveEach(item, aWhere, aParams, QStringLiteral("Name"),
        [&](const TKzBaseRecord&) { names.append(item.Name); });
    return names;
}

// A plain SQLite connection of its own, as another program would have.
class TOtherProgram {
public:
    // sqlite3_open takes its file name as UTF-8. The temporary byte array lives until the call has
    // returned.
    explicit TOtherProgram(const QString& aFile) { sqlite3_open(aFile.toUtf8().constData(), &FDb); }
    // Closing a connection rolls back a transaction it still has open. A test that stops early
    // therefore gives up its lock here.
    ~TOtherProgram() { sqlite3_close(FDb); }
    bool Exec(const char* aSql) { return sqlite3_exec(FDb, aSql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* FDb = nullptr;
};

} // namespace

class TestKzDbServer : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The folder is shared by the whole test object, so each test picks a file name of its own.
    // Two tests with the same name would see each other's rows.
    QString File(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void freshFileHasEveryTableAndIndexAndOwnerOnlyPermissions()
    {
        const QString file = File(QStringLiteral("fresh.db"));
        auto db = OpenItems(file);
        QVERIFY(!(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // The filter leaves out SQLite's own objects, whose names begin with sqlite_, so the list
        // holds just what the server made. The order by name makes it comparable with a fixed
        // list.
        const QList<QVariantList> rows = db->SelectRows(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
        QStringList objects;
        for (const QVariantList& r : rows)
            objects << r[0].toString() + QLatin1Char(':') + r[1].toString();
        QCOMPARE(objects,
            QStringList(
                { QStringLiteral("index:IndexItemStamp"), QStringLiteral("index:IndexKzOptionRecordOptionId"),
                    QStringLiteral("table:Item"), QStringLiteral("table:KzOptionRecord") }));
        const QList<QVariantList> unique
            = db->SelectRows(QStringLiteral("PRAGMA index_list(KzOptionRecord)"));
        QCOMPARE(unique.size(), 1);
        QCOMPARE(unique[0][2].toInt(), 1);
        // In this mode SQLite works with a rollback journal and deletes it at the end of a
        // transaction, so no extra journal file stays beside the database.
        QCOMPARE(
            db->SelectRows(QStringLiteral("PRAGMA journal_mode"))[0][0].toString(), QStringLiteral("delete"));
        QCOMPARE(db->ReadDbSchemaVersionNum(), 0u);
        // Logging is off until asked for.
        QVERIFY(QDir(FDir.path()).entryList({ QStringLiteral("*.log") }).isEmpty());
    }

    void schemaUpgradeFollowsUserVersion()
    {
        const QString file = File(QStringLiteral("gadgets.db"));
        {
            TKzSQLRestServerDB v1({ &TSQLGadgetV1::Class() }, file);
            v1.Open();
            TSQLGadgetV1 g;
            g.Name = QStringLiteral("lamp");
            QVERIFY(v1.AddSingleRecordToDb(g) > 0);
            // Version 2 is one below what TGadgetDbV3 requires, so the file counts as outdated in
            // the next step. The block ends right after, which closes this server before the other
            // opens the file.
            v1.WriteDbSchemaVersionNum(2);
        }
        {
            TGadgetDbV3 v3(file);
            v3.Open(); // the new column is made at every opening
            // The stored 2 is below the required 3, so UpgradeDbStructure fills the label of the
            // old row: "lamp" gives "LAMP". Afterwards the file carries version 3.
            v3.PerformDbStructureUpgradeIfDbVersionNumIsLow();
            QCOMPARE(v3.ReadDbSchemaVersionNum(), 3u);
            QCOMPARE(v3.SelectRows(QStringLiteral("SELECT Name, Label FROM Gadget")),
                QList<QVariantList>({ { QStringLiteral("lamp"), QStringLiteral("LAMP") } }));
        }
        TGadgetDbV3 again(file);
        again.Open();
        // The count is taken after Open, so the comparison below measures the explicit upgrade
        // call alone, whatever opening has done.
        const int before = again.Migrations;
        again.PerformDbStructureUpgradeIfDbVersionNumIsLow();
        QCOMPARE(again.Migrations, before);
        QCOMPARE(again.ReadDbSchemaVersionNum(), 3u);
    }

    void tenThousandInsertsInOneBatch()
    {
        auto db = OpenItems(File(QStringLiteral("batch.db")));
        TKzBatch batch(*db);
        TSQLDbTestItem item;
        for (int i = 0; i < 10000; ++i) {
            item.Name = QStringLiteral("item %1").arg(i);
            item.Size = i;
            // The same object is filled anew on each turn. The lookup of size 4711 below finds
            // "item 4711", which shows that the batch keeps the values from the moment of Add.
            batch.Add(item);
        }
        QList<TID> ids;
        // A result of 200 means that the batch was written, 500 that it failed. The IDs come back
        // in the order of the Add calls, here 1 to 10000 because the table was empty.
        QCOMPARE(batch.Send(ids), 200);
        QCOMPARE(ids.size(), 10000);
        QCOMPARE(ids.first(), 1);
        QCOMPARE(ids.last(), 10000);
        QCOMPARE(db->RowCount(TSQLDbTestItem::Class()), 10000);
        QCOMPARE(db->SelectRows(QStringLiteral("SELECT Name FROM Item WHERE Size = 4711"))[0][0].toString(),
            QStringLiteral("item 4711"));
    }

    void aFailingRowKeepsTheWholeBatchOut()
    {
        auto db = OpenItems(File(QStringLiteral("batchfail.db")));
        QVERIFY(db->SaveStringOption(QStringLiteral("Colour"), QStringLiteral("red")));
        TKzBatch batch(*db);
        TSQLDbTestItem item;
        item.Name = QStringLiteral("written first");
        batch.Add(item);
        TSQLKzOptionRecord dup; // the unique index refuses a second "Colour"
        // The spelling differs from the stored "Colour" in case alone, so this also shows that the
        // unique index compares keys without case.
        dup.OptionId = QStringLiteral("colour");
        batch.Add(dup);
        QList<TID> ids;
        // The item before the duplicate is valid by itself, yet it must be gone too: the list of
        // IDs stays empty and the item table has 0 rows.
        QCOMPARE(batch.Send(ids), 500);
        QVERIFY(ids.isEmpty());
        QCOMPARE(db->RowCount(TSQLDbTestItem::Class()), 0);
        QVERIFY2(
            db->LastErrorMessage().contains(QLatin1String("UNIQUE")), qPrintable(db->LastErrorMessage()));
    }

    void optionsKeepOneRowPerKey()
    {
        auto db = OpenItems(File(QStringLiteral("options.db")));
        // Starting from a non-empty text shows that reading a missing key clears the output as
        // well as returning false.
        QString value = QStringLiteral("stale");
        QVERIFY(!db->ReadStringOption(QStringLiteral("Never"), value));
        QVERIFY(value.isEmpty());
        QVERIFY(db->SaveStringOption(QStringLiteral("Theme"), QStringLiteral("dark")));
        // The second save must replace the value in the existing row. The row count of 1 below
        // would be 2 if it inserted another.
        QVERIFY(db->SaveStringOption(QStringLiteral("Theme"), QStringLiteral("light")));
        QVERIFY(db->ReadStringOption(QStringLiteral("Theme"), value));
        QCOMPARE(value, QStringLiteral("light"));
        QCOMPARE(db->RowCount(TSQLKzOptionRecord::Class()), 1);

        QVERIFY(db->SaveIntegerOption(QStringLiteral("Width"), 250));
        int width = 0;
        QVERIFY(db->ReadIntegerOption(QStringLiteral("Width"), width));
        QCOMPARE(width, 250);
        QVERIFY(db->SaveBoolOption(QStringLiteral("Wrap"), true));
        bool wrap = false;
        QVERIFY(db->ReadBoolOption(QStringLiteral("Wrap"), wrap));
        QVERIFY(wrap);
    }

    // Just the text "1" reads as true; "2" is a valid integer but false as a flag. Text that is no
    // number, and the empty text, give false as a flag but raise EConvertError when read as an
    // integer.
    void boolAndIntegerOptionsFromStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<bool>("intRaises");
        QTest::newRow("1") << QStringLiteral("1") << true << false;
        QTest::newRow("2") << QStringLiteral("2") << false << false;
        QTest::newRow("true") << QStringLiteral("true") << false << true;
        QTest::newRow("empty") << QString() << false << true;
    }
    void boolAndIntegerOptionsFromStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asBool);
        QFETCH(bool, intRaises);
        // The data rows run one after another on this same file, so each one overwrites the option
        // left by the row before.
        auto db = OpenItems(File(QStringLiteral("optconv.db")));
        QVERIFY(db->SaveStringOption(QStringLiteral("Opt"), stored));
        // The variable starts as the opposite of the expected value, so the check passes only if
        // ReadBoolOption really assigns it.
        bool b = !asBool;
        QVERIFY(db->ReadBoolOption(QStringLiteral("Opt"), b));
        QCOMPARE(b, asBool);
        int i = 0;
        if (intRaises)
            QVERIFY_THROWS_EXCEPTION(EConvertError, db->ReadIntegerOption(QStringLiteral("Opt"), i));
        else
            QVERIFY(db->ReadIntegerOption(QStringLiteral("Opt"), i));
    }

    void singleWritesInsideATransactionUseSavepoints()
    {
        auto db = OpenItems(File(QStringLiteral("savepoint.db")));
        const TID kept = AddItem(*db, QStringLiteral("kept"));
        // A check that fails inside this callback returns from the callback alone, and the code
        // after the call still runs.
        db->WrapWithTransaction([&] {
            QVERIFY(AddItem(*db, QStringLiteral("added inside")) > 0);
            TSQLDbTestItem ghost;
            ghost.ID = 987654;
            ghost.Name = QStringLiteral("ghost");
            QVERIFY(!db->UpdateSingleRecord(ghost)); // no such row: fails alone
            QVERIFY(db->IsTransactionActive()); // the outer transaction goes on
            QVERIFY(db->DeleteSingleRecord(TSQLDbTestItem::Class(), kept));
        });
        QVERIFY(!db->IsTransactionActive());
        // After the commit the insert and the delete have both taken effect, and the failed update
        // has left neither a row nor an aborted transaction behind.
        QCOMPARE(RowNames(*db), QStringList({ QStringLiteral("added inside") }));

        // An exception inside rolls back everything the procedure wrote.
        QVERIFY_THROWS_EXCEPTION(Exception, db->WrapWithTransaction([&] {
            AddItem(*db, QStringLiteral("lost"));
            throw Exception(QStringLiteral("stop"));
        }));
        QCOMPARE(RowNames(*db), QStringList({ QStringLiteral("added inside") }));

        // A failing delete among several: those before it stay deleted.
        const TID a = AddItem(*db, QStringLiteral("a"));
        const TID b = AddItem(*db, QStringLiteral("b"));
        const TID c = AddItem(*db, QStringLiteral("c"));
        // RAISE(ABORT) undoes the statement that fired the trigger but keeps the earlier work of
        // the transaction, which gives the loop below a delete that fails halfway.
        QVERIFY(
            db->ExecuteSql(QStringLiteral("CREATE TRIGGER keep_b BEFORE DELETE ON Item WHEN old.Name = 'b' "
                                          "BEGIN SELECT RAISE(ABORT, 'b stays'); END")));
        bool all = true;
        db->WrapWithTransaction([&] {
            // Row a is deleted, b is refused and ends the loop, so c is not tried. The callback
            // then returns normally and the transaction commits, which leaves b and c in the table
            // and a gone.
            for (TID id : { a, b, c })
                if (!db->DeleteSingleRecord(TSQLDbTestItem::Class(), id)) {
                    all = false;
                    break;
                }
        });
        QVERIFY(!all);
        QCOMPARE(RowNames(*db),
            QStringList({ QStringLiteral("added inside"), QStringLiteral("b"), QStringLiteral("c") }));
    }

    void aLockedDatabaseWaitsThenFailsWithAClearMessage()
    {
        const QString file = File(QStringLiteral("locked.db"));
        auto db = OpenItems(file);
        TOtherProgram other(file);
        // With a rollback journal, an exclusive transaction keeps other connections from reading
        // as well as writing, so the server cannot get in by any route.
        QVERIFY(other.Exec("BEGIN EXCLUSIVE"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(AddItem(*db, QStringLiteral("blocked")), 0);
        // The insert has to keep trying for nearly three seconds before it gives up. An immediate
        // failure would return 0 too, and only the clock tells the two apart.
        QVERIFY2(timer.elapsed() >= 2900, qPrintable(QString::number(timer.elapsed())));
        const QString msg = db->LastErrorMessage();
        QVERIFY2(
            msg.contains(QLatin1String("in use by another program")) && msg.contains(file), qPrintable(msg));
        QVERIFY(!db->TransactionBeginWait(200, 50));
        // The procedure is empty, so the exception can come only from the transaction around it,
        // not from a statement inside.
        QVERIFY_THROWS_EXCEPTION(EKzDatabaseError, db->WrapWithTransaction([] {}));

        QVERIFY(other.Exec("COMMIT"));
        QVERIFY(AddItem(*db, QStringLiteral("free again")) > 0);
        // A write that succeeds also clears the message left by the earlier failure.
        QVERIFY(db->LastErrorMessage().isEmpty());
    }

    void multiSqlRunsStatementsAsSQLiteReadsThem()
    {
        auto db = OpenItems(File(QStringLiteral("multi.db")));
        // The script has a semicolon inside a string, another inside a comment, and statements
        // that are empty. Cutting the text at each semicolon would break the first insert, so both
        // rows arrive only if SQLite itself finds the ends of the statements.
        QVERIFY(
            db->ExecMultiSQL(QStringLiteral("INSERT INTO Item(Name, Size) VALUES ('semi;colon', 1);\n ;   ;\n"
                                            "-- a comment; with a semicolon\n"
                                            "INSERT INTO Item(Name, Size) VALUES ('two', 2);")));
        QCOMPARE(RowNames(*db), QStringList({ QStringLiteral("semi;colon"), QStringLiteral("two") }));
        QVERIFY_THROWS_EXCEPTION(EKzDatabaseError,
            db->ExecMultiSQL(
                QStringLiteral("INSERT INTO Item(Name) VALUES ('three'); INSERT INTO Nowhere VALUES (1); "
                               "INSERT INTO Item(Name) VALUES ('never')")));
        // The script is not one unit: "three" stays although the second statement raised, and the
        // insert after the failing one did not run.
        QCOMPARE(RowNames(*db),
            QStringList({ QStringLiteral("semi;colon"), QStringLiteral("three"), QStringLiteral("two") }));
    }

    void textComparesWithoutCase()
    {
        auto db = OpenItems(File(QStringLiteral("case.db")));
        for (const char* n : { "Éclair", "apple", "Banana" })
            AddItem(*db, QString::fromUtf8(n));
        // A plain byte comparison would put "Banana" before "apple", because capitals have the
        // lower codes.
        QCOMPARE(RowNames(*db),
            QStringList({ QStringLiteral("apple"), QStringLiteral("Banana"), QString::fromUtf8("Éclair") }));
        // This needs more than SQLite's built-in NOCASE, which folds ASCII letters only and would
        // keep É and é apart.
        QCOMPARE(RowNames(*db, QStringLiteral("Name = ?"), { QString::fromUtf8("éCLAIR") }),
            QStringList({ QString::fromUtf8("Éclair") }));
        TSQLDbTestItem found;
        QVERIFY(db->Retrieve(QStringLiteral("BANANA"), found, QString(), QStringLiteral("Name")));
        QCOMPARE(found.Name, QStringLiteral("Banana"));
        // A column name that is not a field is refused, not put into SQL.
        QVERIFY(!db->Retrieve(QStringLiteral("x"), found, QString(), QStringLiteral("Name = Name OR 1")));
    }

    void eachThreadHasItsOwnConnection()
    {
        const QString file = File(QStringLiteral("threads.db"));
        auto db = OpenItems(file);
        const QStringList before = QSqlDatabase::connectionNames();
        QString workerConnection;
        TID workerId = 0;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            // A QSqlDatabase connection may be used only in the thread that created it, so the
            // server has to give the worker one of its own under another name.
            workerConnection = db->Connection().connectionName();
            workerId = AddItem(*db, QStringLiteral("from the worker"));
        }));
        worker->start();
        QVERIFY(worker->wait(20000));
        QVERIFY(workerId > 0);
        QVERIFY(!workerConnection.isEmpty());
        QVERIFY(workerConnection != db->Connection().connectionName());
        // The worker's connection closes with its thread: its thread-local end
        // runs after the thread function, so wait() may return a moment earlier.
        QTRY_VERIFY(!QSqlDatabase::connectionNames().contains(workerConnection));
        QCOMPARE(RowNames(*db), QStringList({ QStringLiteral("from the worker") }));
        // The name is fetched before the server is destroyed, since afterwards there is nothing
        // left to ask.
        const QString mine = db->Connection().connectionName();
        db.reset();
        QVERIFY(!QSqlDatabase::connectionNames().contains(mine));
        // Shows that the name was listed before. Without it, the check above would also pass for a
        // connection that had not been registered at all.
        QVERIFY(before.contains(mine));
    }

    void queuedWritesRunOnThePool()
    {
        auto db = OpenItems(File(QStringLiteral("pool.db")));
        TKzThreadPool pool;
        db->ThreadPool = &pool;
        TSQLDbTestItem item;
        item.Name = QStringLiteral("queued");
        // With true the row is written later on the pool, but its ID is returned at once and also
        // put into the item.
        const TID id = db->AddSingleRecordToDb(item, true);
        QVERIFY(id > 0);
        QCOMPARE(item.ID, id);
        item.Name = QStringLiteral("changed by the caller"); // the queued copy is not touched
        TSQLDbTestItem back;
        QTRY_VERIFY_WITH_TIMEOUT(db->Retrieve(id, back), 10000);
        QCOMPARE(back.Name, QStringLiteral("queued"));
        // The pool is stopped and waited for before the server lets go of it, so no queued write
        // is left running. The pool is declared after db and is destroyed first, hence the pointer
        // is cleared while both still exist.
        pool.Stop(true);
        pool.WaitForThreadsToTerminate(10);
        db->ThreadPool = nullptr;
    }

    void debugLogIsOwnerOnly()
    {
        auto db = OpenItems(File(QStringLiteral("logged.db")));
        // Neither of the two folder levels exists yet, so switching the log on must create them.
        const QString folder = File(QStringLiteral("logs/sub"));
        db->EnableDetailedLogsForDebugging(folder, 0);
        AddItem(*db, QStringLiteral("secret note"));
        // The log takes its name from the database file: logged.db gives logged.log.
        const QString log = folder + QStringLiteral("/logged.log");
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("INSERT INTO \"Item\""));
        // The log holds the bound values besides the SQL text, so it can contain the user's data.
        // That is the reason for the permission checks on the file and its folder below.
        QVERIFY(text.contains("secret note"));
        QVERIFY(!(QFileInfo(log).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QVERIFY(!(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }
};

// A class with Q_OBJECT inside a .cpp file needs its generated moc code included after it, which
// the next line does.
BRC_TEST_MAIN(TestKzDbServer)
#include "tst_KzDbServer.moc"
