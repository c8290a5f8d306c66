// The server side of the database layer: per-thread connections, the engine
// settings, schema, transactions and savepoints, reads and single-record writes.

#include "kz/db/KzMormotUtils.h"

#include "kz/KzThreadPool.h"
#include "kz/db/KzDbPrivU.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <unordered_map>

namespace {

// Longest wait for the write lock and the pause between tries, which comes to roughly 30 tries
// before a write gives up.
constexpr int SingleWriteWaitMs = 3000;
constexpr int SingleWriteSleepMs = 100;
// Used when a connection opens and again when TransactionBeginWait puts the busy handler back, so
// both have to stay the same value.
constexpr int BusyTimeoutMs = 3000;

// Servers are told apart by a number that is never reused while the program runs, so a new server
// placed at the address of a deleted one can't pick up its connections.
std::atomic<quint64> GServerSerial { 0 };
std::atomic<quint64> GConnectionSerial { 0 };

// SQLite hands both texts over as UTF-16 in the machine's byte order.
int CaselessCompare(void*, int aLen1, const void* aData1, int aLen2, const void* aData2)
{
    // SQLite gives lengths in bytes, and a UTF-16 unit takes two. Indexes on columns with this
    // collation are stored in its order, so a change to the comparison would make existing indexes
    // disagree with it.
    const QStringView a(static_cast<const QChar*>(aData1), aLen1 / 2);
    const QStringView b(static_cast<const QChar*>(aData2), aLen2 / 2);
    return a.compare(b, Qt::CaseInsensitive);
}

// The connections the calling thread opened, by server serial; closed when the
// thread ends unless their server closed them first.
struct TThreadConns {
    std::unordered_map<quint64, TKzDbThreadConn> Map;
    ~TThreadConns()
    {
        for (auto& [serial, conn] : Map) {
            Q_UNUSED(serial);
            // The weak pointer is empty once the server is gone, and then nothing is left to
            // close. Otherwise removing the name under the lock succeeds just once, so the thread
            // and the server destructor don't both close the connection.
            if (std::shared_ptr<TKzDbShared> s = conn.Shared.lock()) {
                std::lock_guard<std::mutex> lock(s->Lock);
                if (s->Connections.remove(conn.Name))
                    QSqlDatabase::removeDatabase(conn.Name);
            }
        }
    }
};
// Belongs to one thread, so looking up a connection takes no lock. It holds entries for several
// servers at once, keyed by serial.
thread_local TThreadConns tConns;

} // namespace

// ---------------------------------------------------------------- construction

TKzSQLRestServerDB::TKzSQLRestServerDB(QList<const TKzRecordClass*> aModel, const QString& aFileName)
    : FModel(std::move(aModel))
    , FFileName(aFileName)
    , FShared(std::make_shared<TKzDbShared>())
{
    // The serial must be set before the first ThreadConn call, which uses it as key. FModel keeps
    // bare pointers, so the record classes must outlive the server.
    FShared->Serial = ++GServerSerial;
    for (const TKzRecordClass* c : FModel)
        c->Check();
}

TKzSQLRestServerDB::~TKzSQLRestServerDB()
{
    // Drops only the calling thread's entry. The connections of other threads are closed through
    // the shared name list, so no other thread may still be working with this server.
    tConns.Map.erase(FShared->Serial);
    std::lock_guard<std::mutex> lock(FShared->Lock);
    for (const QString& name : std::as_const(FShared->Connections))
        QSqlDatabase::removeDatabase(name);
    FShared->Connections.clear();
    std::lock_guard<std::mutex> logLock(FShared->LogLock);
    if (FShared->LogFile)
        FShared->LogFile->flush();
}

void TKzSQLRestServerDB::Open()
{
    // Opens the calling thread's connection first, so a file that can't be opened is reported as
    // such and not as a schema failure.
    ThreadConn();
    if (!UpgradeDbStructure())
        throw EKzDatabaseError(QStringLiteral("Cannot create the tables of the database %1: %2")
                                   .arg(QDir::toNativeSeparators(FFileName), LastErrorMessage()));
}

// Returns the calling thread's connection and opens it on first use, because Qt allows a
// connection to be used only in the thread that created it. The reference stays valid when other
// entries are added, but not beyond the thread or the server.
TKzDbThreadConn& TKzSQLRestServerDB::ThreadConn()
{
    auto it = tConns.Map.find(FShared->Serial);
    if (it != tConns.Map.end())
        return it->second;

    // A new file is created empty and readable by its owner only before SQLite
    // opens it (SQLite gives its journal the same permissions).
    if (!QFileInfo::exists(FFileName)) {
        QFile f(FFileName);
        if (f.open(QIODevice::WriteOnly))
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Qt replaces a connection when a name is used twice, so both serials go in: the seventh
    // connection of the program, opened for server 2, is KzDb2_7.
    const QString name = QStringLiteral("KzDb%1_%2").arg(FShared->Serial).arg(++GConnectionSerial);
    sqlite3* handle = nullptr;
    {
        // The inner block ends the life of this handle, so that no stray copy is left when the
        // connection is removed later.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FFileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        QString error;
        if (!db.open())
            error = db.lastError().text();
        else {
            // The driver returns its handle in a QVariant, and the type name is checked before the
            // cast. ReadValueHeads, ExecMultiSQL and the transaction code need this raw handle.
            const QVariant v = db.driver()->handle();
            if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
                handle = *static_cast<sqlite3* const*>(v.constData());
            if (!handle)
                error = QStringLiteral("no SQLite handle");
            else if (sqlite3_create_collation_v2(
                         handle, "WIN32CASE", SQLITE_UTF16, nullptr, &CaselessCompare, nullptr)
                != SQLITE_OK)
                error = QString::fromUtf8(sqlite3_errmsg(handle));
        }
        if (!error.isEmpty()) {
            // The handle must let go before removeDatabase, which otherwise finds the connection
            // still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EKzDatabaseError(QStringLiteral("Cannot open the database %1: %2")
                                       .arg(QDir::toNativeSeparators(FFileName), error));
        }
    }
    {
        std::lock_guard<std::mutex> lock(FShared->Lock);
        FShared->Connections.insert(name);
    }
    TKzDbThreadConn& conn = tConns.Map[FShared->Serial];
    conn.Shared = FShared;
    conn.Name = name;
    conn.Handle = handle;
    InitializeEngine();
    return conn;
}

// The false keeps Qt from reopening a closed connection. Callers should hold the returned copy
// only briefly, since it counts as a user of the connection when that is removed.
QSqlDatabase TKzSQLRestServerDB::Connection() { return QSqlDatabase::database(ThreadConn().Name, false); }

// Errors are kept per thread, so a failure in one thread isn't seen in another. Unlike
// SetLastError, this opens no connection and returns an empty string if the thread has none.
QString TKzSQLRestServerDB::LastErrorMessage() const
{
    const auto it = tConns.Map.find(FShared->Serial);
    return it == tConns.Map.end() ? QString() : it->second.LastError;
}

void TKzSQLRestServerDB::SetLastError(const QString& aMsg) { ThreadConn().LastError = aMsg; }

void TKzSQLRestServerDB::InitializeEngine()
{
    ExecuteSql(QStringLiteral("PRAGMA journal_mode=DELETE"));
    // This setting isn't stored in the file, so it has to be repeated for each connection.
    ExecuteSql(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// ---------------------------------------------------------------- statements

bool TKzSQLRestServerDB::Exec(QSqlQuery& aQuery)
{
    // Logged before it runs, so a statement that fails or hangs is in the log too.
    if (FShared->Logging.load())
        Log(aQuery.lastQuery(), aQuery.boundValues());
    if (aQuery.exec())
        return true;
    SetLastError(aQuery.lastError().text());
    return false;
}

// Reports failure by returning false and keeping the text for LastErrorMessage, where SelectRows
// throws. Takes a single statement, as Qt's SQLite driver accepts no more; scripts go through
// ExecMultiSQL.
bool TKzSQLRestServerDB::ExecuteSql(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q(Connection());
    if (aParams.isEmpty()) {
        if (FShared->Logging.load())
            Log(aSql, aParams);
        if (q.exec(aSql))
            return true;
        SetLastError(q.lastError().text());
        return false;
    }
    if (!q.prepare(aSql)) {
        SetLastError(q.lastError().text());
        return false;
    }
    for (const QVariant& v : aParams)
        q.addBindValue(v);
    return Exec(q);
}

QList<QVariantList> TKzSQLRestServerDB::SelectRows(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q(Connection());
    // Rows are read once from first to last, so Qt needn't cache them on top of the list built
    // here.
    q.setForwardOnly(true);
    if (!q.prepare(aSql))
        throw EKzDatabaseError(q.lastError().text());
    for (const QVariant& v : aParams)
        q.addBindValue(v);
    if (!Exec(q))
        throw EKzDatabaseError(LastErrorMessage());
    QList<QVariantList> rows;
    const int cols = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int i = 0; i < cols; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

// Returns one entry for each row ID, in the same order: the first bytes of the value and its full
// size. With aMaxBytes 100, a value of 5000 bytes gives 100 bytes and 5000. A row that can't be
// read gives an empty head and size 0, just like an empty value.
QList<std::pair<QByteArray, qint64>> TKzSQLRestServerDB::ReadValueHeads(
    const QString& aTable, const QString& aColumn, const QList<qint64>& aRowIds, int aMaxBytes)
{
    TKzDbThreadConn& conn = ThreadConn();
    const QByteArray table = aTable.toUtf8();
    const QByteArray column = aColumn.toUtf8();
    QList<std::pair<QByteArray, qint64>> heads;
    heads.reserve(aRowIds.size());
    // One handle moved from row to row; a row that fails leaves it unusable,
    // so the next row opens a new one.
    sqlite3_blob* blob = nullptr;
    for (const qint64 id : aRowIds) {
        const int rc = blob
            ? sqlite3_blob_reopen(blob, id)
            : sqlite3_blob_open(conn.Handle, "main", table.constData(), column.constData(), id, 0, &blob);
        if (rc != SQLITE_OK) {
            // After a failed reopen the handle still has to be closed; after a failed open it is
            // null, and closing null does nothing.
            sqlite3_blob_close(blob);
            blob = nullptr;
            heads.append({ QByteArray(), 0 });
            continue;
        }
        const int size = sqlite3_blob_bytes(blob);
        // A limit of zero or less is taken as zero, which gives the sizes alone.
        QByteArray head(std::min(size, std::max(0, aMaxBytes)), Qt::Uninitialized);
        if (!head.isEmpty() && sqlite3_blob_read(blob, head.data(), int(head.size()), 0) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            blob = nullptr;
            heads.append({ QByteArray(), 0 });
            continue;
        }
        heads.append({ std::move(head), size });
    }
    sqlite3_blob_close(blob);
    return heads;
}

// Runs the statements one after another without a transaction of its own, so those before a
// failing one stay in effect unless the caller has begun one. Failures throw; the result is
// otherwise true.
bool TKzSQLRestServerDB::ExecMultiSQL(const QString& aMultiSql)
{
    TKzDbThreadConn& conn = ThreadConn();
    const QByteArray utf8 = aMultiSql.toUtf8();
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    while (p < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // Compiles only the first statement at p and sets tail behind it, so SQLite itself finds
        // the boundaries and a semicolon inside a string or trigger body doesn't split anything.
        if (sqlite3_prepare_v2(conn.Handle, p, int(end - p), &stmt, &tail) != SQLITE_OK)
            throw EKzDatabaseError(QString::fromUtf8(sqlite3_errmsg(conn.Handle)));
        if (stmt) { // nullptr for an empty statement or a comment
            if (FShared->Logging.load())
                Log(QString::fromUtf8(p, int(tail - p)).trimmed(), QVariantList());
            int rc;
            // Rows a statement returns are stepped over and dropped.
            do
                rc = sqlite3_step(stmt);
            while (rc == SQLITE_ROW);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                throw EKzDatabaseError(QString::fromUtf8(sqlite3_errmsg(conn.Handle)));
        }
        // Stops if the parser made no progress, which would otherwise loop forever.
        if (!tail || tail <= p)
            break;
        p = tail;
    }
    return true;
}

// ---------------------------------------------------------------- transactions

bool TKzSQLRestServerDB::IsTransactionActive() { return sqlite3_get_autocommit(ThreadConn().Handle) == 0; }

bool TKzSQLRestServerDB::TransactionBeginWait(int aWaitMilliSecs, int aSleepMs)
{
    TKzDbThreadConn& conn = ThreadConn();
    // An open transaction is simply reported as begun. A caller who must know whether it owns the
    // COMMIT has to test for this beforehand, as RunWrite does.
    if (sqlite3_get_autocommit(conn.Handle) == 0)
        return true;
    const int wait = std::clamp(aWaitMilliSecs, 0, 10000);
    // The tries below do the waiting, each without the busy handler's own wait.
    sqlite3_busy_timeout(conn.Handle, 0);
    QElapsedTimer timer;
    timer.start();
    bool begun = false;
    QString error;
    for (;;) {
        QSqlQuery q(Connection());
        // IMMEDIATE takes the write lock right away, so a competing writer shows up here, where
        // waiting is possible, and not in the middle of the work.
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            begun = true;
            break;
        }
        error = q.lastError().databaseText();
        // Checked after a try, so even a wait of 0 tries once. With a wait of 250 and a sleep of
        // 100, tries fall at about 0, 100, 200 and 300 ms, and the last one gives up.
        if (timer.elapsed() >= wait)
            break;
        if (aSleepMs > 0)
            QThread::msleep(ulong(aSleepMs));
        else
            QThread::yieldCurrentThread();
    }
    // Needed on success and failure alike, since with a timeout of 0 later statements on this
    // connection would fail at once on any lock.
    sqlite3_busy_timeout(conn.Handle, BusyTimeoutMs);
    if (!begun)
        conn.LastError = QStringLiteral("The database %1 is in use by another program and stayed locked for "
                                        "%2 seconds, so nothing was written (%3).")
                             .arg(QDir::toNativeSeparators(FFileName))
                             .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                             .arg(error);
    return begun;
}

bool TKzSQLRestServerDB::Commit()
{
    // Nothing to commit counts as success. A COMMIT that fails can leave the transaction open, so
    // the caller then has to roll back.
    if (!IsTransactionActive())
        return true;
    return ExecuteSql(QStringLiteral("COMMIT"));
}

void TKzSQLRestServerDB::SilentRollback(bool aNoExceptions)
{
    // SQLite ends a transaction by itself on some errors, such as a full disk, and a ROLLBACK
    // after that would fail.
    if (!IsTransactionActive())
        return;
    // Runs its own query instead of ExecuteSql, so the error of the write being undone stays in
    // LastError.
    QSqlQuery q(Connection());
    if (!q.exec(QStringLiteral("ROLLBACK")) && !aNoExceptions)
        throw EKzDatabaseError(q.lastError().text());
}

namespace {
// SAVEPOINT / RELEASE / ROLLBACK TO of one nested write.
class TSavepoint {
public:
    // The depth makes the names of nested savepoints differ: kzsp1 outside, kzsp2 within it. If
    // SAVEPOINT fails, the count is taken back here, because the destructor lowers it only when
    // FOk is set.
    TSavepoint(TKzSQLRestServerDB& aDb, TKzDbThreadConn& aConn)
        : FDb(aDb)
        , FConn(aConn)
        , FName(QStringLiteral("kzsp%1").arg(++aConn.SavepointDepth))
    {
        FOk = FDb.ExecuteSql(QStringLiteral("SAVEPOINT ") + FName);
        if (!FOk)
            --FConn.SavepointDepth;
    }
    // Only lowers the depth. The owner must have called Release or RollbackAndRelease before, or
    // the savepoint stays open in SQLite.
    ~TSavepoint()
    {
        if (FOk)
            --FConn.SavepointDepth;
    }
    bool Ok() const { return FOk; }
    void Release() { Raw(QStringLiteral("RELEASE ") + FName); }
    void RollbackAndRelease()
    {
        // ROLLBACK TO undoes the changes but keeps the savepoint on the stack, so the RELEASE
        // after it is needed to remove it.
        Raw(QStringLiteral("ROLLBACK TO ") + FName);
        Raw(QStringLiteral("RELEASE ") + FName);
    }

private:
    // Keeps the last error of the write that failed.
    void Raw(const QString& aSql)
    {
        QSqlQuery q(FDb.Connection());
        q.exec(aSql);
    }
    TKzSQLRestServerDB& FDb;
    TKzDbThreadConn& FConn;
    QString FName;
    bool FOk = false;
};
} // namespace

// Runs aOp as one unit: true keeps its changes, while false or an exception undoes them. Inside an
// open transaction it uses a savepoint, so a failure undoes only this write and the outer owner
// still decides about the rest. Otherwise it begins and commits its own transaction.
bool TKzSQLRestServerDB::RunWrite(const std::function<bool()>& aOp)
{
    TKzDbThreadConn& conn = ThreadConn();
    conn.LastError.clear();
    if (sqlite3_get_autocommit(conn.Handle) == 0) {
        TSavepoint sp(*this, conn);
        if (!sp.Ok())
            return false;
        bool ok = false;
        try {
            ok = aOp();
        } catch (...) {
            sp.RollbackAndRelease();
            throw;
        }
        if (ok)
            sp.Release();
        else
            sp.RollbackAndRelease();
        return ok;
    }
    if (!TransactionBeginWait(SingleWriteWaitMs, SingleWriteSleepMs))
        return false;
    bool ok = false;
    try {
        ok = aOp();
    } catch (...) {
        SilentRollback(true);
        throw;
    }
    if (ok && !Commit()) {
        // A failed COMMIT can leave the transaction open. Without the rollback, the next RunWrite
        // would take itself for a nested write and never commit.
        const QString error = LastErrorMessage();
        SilentRollback(true);
        SetLastError(error);
        return false;
    }
    if (!ok)
        SilentRollback(true);
    return ok;
}

// Same two paths as RunWrite, but an exception is the only sign of failure. A false from
// ExecuteSql that aProc ignores doesn't stop the commit, so aProc must throw, as
// CreateMissingTables does.
void TKzSQLRestServerDB::WrapWithTransaction(const std::function<void()>& aProc)
{
    TKzDbThreadConn& conn = ThreadConn();
    if (sqlite3_get_autocommit(conn.Handle) == 0) {
        TSavepoint sp(*this, conn);
        if (!sp.Ok())
            throw EKzDatabaseError(LastErrorMessage());
        try {
            aProc();
        } catch (...) {
            sp.RollbackAndRelease();
            throw;
        }
        sp.Release();
        return;
    }
    if (!TransactionBeginWait(SingleWriteWaitMs, SingleWriteSleepMs))
        throw EKzDatabaseError(LastErrorMessage());
    try {
        aProc();
    } catch (...) {
        SilentRollback(true);
        throw;
    }
    if (!Commit()) {
        const QString error = LastErrorMessage();
        SilentRollback(true);
        throw EKzDatabaseError(error);
    }
}

// ---------------------------------------------------------------- schema

quint32 TKzSQLRestServerDB::ReadDbSchemaVersionNum()
{
    const QList<QVariantList> rows = SelectRows(QStringLiteral("PRAGMA user_version"));
    // The cast undoes the signed storage: 4294967295 is kept as -1 and reads back as 4294967295. A
    // new database has version 0.
    return rows.isEmpty() ? 0 : quint32(rows.first().value(0).toLongLong());
}

void TKzSQLRestServerDB::WriteDbSchemaVersionNum(quint32 aVer)
{
    // A pragma takes no parameters; the value is a number from code. SQLite
    // keeps it as a signed 32-bit value.
    if (!ExecuteSql(QStringLiteral("PRAGMA user_version = %1").arg(qint32(aVer))))
        throw EKzDatabaseError(LastErrorMessage());
}

void TKzSQLRestServerDB::PerformDbStructureUpgradeIfDbVersionNumIsLow()
{
    const quint32 required = GetRequiredDbSchemaVersionNum();
    // The number is written only after the upgrade succeeded, so a failed upgrade is tried again
    // at the next call.
    if (ReadDbSchemaVersionNum() < required && UpgradeDbStructure())
        WriteDbSchemaVersionNum(required);
}

bool TKzSQLRestServerDB::UpgradeDbStructure()
{
    // Tables come first, because an index may name a column that was only just added. Failures in
    // either step leave as exceptions, not as a false result.
    CreateMissingTables();
    CreateAllTableSpecificIndexes();
    return true;
}

// Brings the tables up to the model by adding what is missing; columns are never dropped, renamed
// or retyped. It all runs in one transaction, so an error in a late table also undoes the earlier
// ones.
void TKzSQLRestServerDB::CreateMissingTables()
{
    WrapWithTransaction([this] {
        for (const TKzRecordClass* cls : std::as_const(FModel)) {
            QSet<QString> columns;
            for (const QVariantList& row :
                SelectRows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(cls->TableName)))
                columns.insert(row.value(1).toString().toLower());
            if (columns.isEmpty()) {
                // In SQLite this exact type makes ID the rowid itself, so looking up a row by ID
                // needs no extra index.
                QStringList defs { QStringLiteral("ID INTEGER PRIMARY KEY") };
                for (const TKzFieldDesc& f : cls->Fields)
                    defs.append(KzDbPriv::ColumnDef(*cls, f));
                if (!ExecuteSql(QStringLiteral("CREATE TABLE \"%1\" (%2)")
                                    .arg(cls->TableName, defs.join(QStringLiteral(", ")))))
                    throw EKzDatabaseError(LastErrorMessage());
                continue;
            }
            for (const TKzFieldDesc& f : cls->Fields)
                if (!columns.contains(f.Name.toLower())
                    && !ExecuteSql(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2")
                                       .arg(cls->TableName, KzDbPriv::ColumnDef(*cls, f))))
                    throw EKzDatabaseError(LastErrorMessage());
        }
    });
}

void TKzSQLRestServerDB::CreateAllTableSpecificIndexes()
{
    for (const TKzRecordClass* cls : std::as_const(FModel))
        if (cls->CreateTableSpecificIndexes)
            cls->CreateTableSpecificIndexes(*this);
}

void TKzSQLRestServerDB::CreateSqlIndex(const QString& aTable, const QStringList& aFields, bool aUnique)
{
    QStringList quoted;
    for (const QString& f : aFields) {
        // Names can't be bound as parameters, so each is checked before it goes into the
        // statement.
        if (!KzDbPriv::IsIdentifier(f))
            throw EKzDatabaseError(QStringLiteral("Invalid index field %1").arg(f));
        quoted.append(QLatin1Char('"') + f + QLatin1Char('"'));
    }
    if (!KzDbPriv::IsIdentifier(aTable) || quoted.isEmpty())
        throw EKzDatabaseError(QStringLiteral("Invalid index on table %1").arg(aTable));
    // Table KzOptionRecord with field OptionId gives IndexKzOptionRecordOptionId. IF NOT EXISTS
    // goes by this name alone, so a changed aUnique has no effect on an index that is already
    // there.
    const QString name = QStringLiteral("Index") + aTable + aFields.join(QString());
    if (!ExecuteSql(QStringLiteral("CREATE %1INDEX IF NOT EXISTS \"%2\" ON \"%3\"(%4)")
                        .arg(aUnique ? QStringLiteral("UNIQUE ") : QString(), name, aTable,
                            quoted.join(QLatin1Char(',')))))
        throw EKzDatabaseError(LastErrorMessage());
}

// ---------------------------------------------------------------- debug log

void TKzSQLRestServerDB::EnableDetailedLogsForDebugging(const QString& aLogFolder, int aFlushSeconds)
{
    // The log holds the bound values of statements, so folder and file are limited to their owner.
    const QFileDevice::Permissions ownerOnlyDir
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(aLogFolder))
        throw EKzDatabaseError(QStringLiteral("Cannot create the folder %1").arg(aLogFolder));
    QFile::setPermissions(aLogFolder, ownerOnlyDir);
    // A database named data.db logs to data.log in this folder. Text is appended, so earlier logs
    // are kept.
    auto file = std::make_unique<QFile>(
        QDir(aLogFolder).filePath(QFileInfo(FFileName).completeBaseName() + QStringLiteral(".log")));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw EKzDatabaseError(QStringLiteral("Cannot write the log %1").arg(file->fileName()));
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::lock_guard<std::mutex> lock(FShared->LogLock);
    FShared->LogFile = std::move(file);
    FShared->FlushSeconds = std::max(0, aFlushSeconds);
    FShared->SinceFlush.start();
    // Set last, once the file is in place, since other threads read this flag without taking the
    // lock.
    FShared->Logging = true;
}

// Writes one line with time, thread, SQL and values. BEGIN IMMEDIATE, ROLLBACK and the end of a
// savepoint run outside the logging methods, so they don't appear, while COMMIT and SAVEPOINT do.
void TKzSQLRestServerDB::Log(const QString& aSql, const QVariantList& aValues)
{
    std::lock_guard<std::mutex> lock(FShared->LogLock);
    if (!FShared->LogFile)
        return;
    QStringList values;
    for (const QVariant& v : aValues)
        values.append(v.toString());
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" [%1] ").arg(quintptr(QThread::currentThreadId())) + aSql
        + (values.isEmpty() ? QString() : QStringLiteral(" -- ") + values.join(QStringLiteral(" | ")))
        + QLatin1Char('\n');
    FShared->LogFile->write(line.toUtf8());
    // Checked only when a line is written, so the last lines before a quiet spell stay buffered
    // until the next statement or the server's end. With FlushSeconds 0 each line is flushed.
    if (FShared->SinceFlush.elapsed() >= qint64(FShared->FlushSeconds) * 1000) {
        FShared->LogFile->flush();
        FShared->SinceFlush.restart();
    }
}
