#pragma once

// The program's local SQLite databases: a record layer with explicit field
// descriptors and a server that owns one database file.
//
// Records. A record class derives from TKzBaseRecord, holds its columns as
// plain members and describes them once in a TKzRecordClass (table name,
// fields in column order, a factory, the table's own indexes):
//
//     class TSQLNote : public TKzBaseRecord {
//     public:
//         QString Text;
//         TDateTime Created = 0;
//         static const TKzRecordClass& Class();
//         const TKzRecordClass& RecordClass() const override { return Class(); }
//     };
//     const TKzRecordClass& TSQLNote::Class()
//     {
//         static const TKzRecordClass c = TKzRecordClass::Make<TSQLNote>(QStringLiteral("Note"),
//             { KzField("Text", &TSQLNote::Text), KzField("Created", &TSQLNote::Created, kfkDateTime) });
//         return c;
//     }
//
// Every table has the integer row id "ID" (64-bit, valid from 1) before its
// fields. Text fields of a caseless record class (the default) compare and
// index without regard to case (collation "WIN32CASE", registered on every
// connection); date-time fields are stored as ISO 8601 text in local time
// ("yyyy-MM-ddTHH:mm:ss.zzz"), so they sort as text.
//
// Server. TKzSQLRestServerDB owns one SQLite file. Construct it with its
// model (the record classes) and file, then call Open(). Every thread that
// uses the server gets its own named connection, opened on first use and
// closed when the thread ends or the server is destroyed; the engine settings
// (busy timeout 3000 ms, rollback journal, synchronous NORMAL, the caseless
// collation) are applied to each. SQL text always comes from code; values are
// always bound as parameters.
//
// Transactions are per connection (per thread). A single-record write
// (AddSingleRecordToDb, UpdateSingleRecord, DeleteSingleRecord,
// TransDeleteRecords, the Batch* operations) runs in a transaction of its
// own, waiting up to 3 seconds for the database to be free; inside a
// transaction the caller opened it runs in a savepoint instead, so it never
// commits or rolls back the caller's transaction. A write that fails reports
// 0 or false and leaves the reason in LastErrorMessage().
//
// Schema: tables and columns missing from the file are created at every
// Open(), with each record class's own indexes. A database that keeps a
// schema version (SQLite's "user_version") overrides
// GetRequiredDbSchemaVersionNum and UpgradeDbStructure and calls
// PerformDbStructureUpgradeIfDbVersionNumIsLow after Open().
//
// Debug logging of statements and their values is off unless
// EnableDetailedLogsForDebugging is called; the database file and its log are
// created readable by their owner only.

#include "kz/KzTypes.h"
#include "kz/rest/KzMormotUtils.h"
#include "platform/mtExceptions.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>

class QJsonObject;
class QSqlQuery;
class TKzBaseRecord;
class TKzBatch;
class TKzSQLRestServerDB;
class TKzThreadPool;
struct TKzDbShared;
struct TKzDbThreadConn;

// A record id: 64-bit, valid when at least 1.
using TID = qint64;
// Record ids in insertion order.
using TKzIdList = QList<TID>;

// The layer's exception class (its base, EBaseMormotException, is shared with
// the REST clients): a database that cannot be opened, a schema that cannot
// be made, a transaction that cannot begin, a multi-statement script that fails.
class EKzDatabaseError : public EBaseMormotException {
public:
    using EBaseMormotException::EBaseMormotException;
};

// ---------------------------------------------------------------- field descriptors

enum TKzFieldKind : int {
    kfkText, // QString, TEXT
    kfkInteger, // integers, enumerations (their ordinal), INTEGER
    kfkBoolean, // bool, INTEGER 0/1
    kfkFloat, // double, REAL
    kfkDateTime, // TDateTime (days since 1899-12-30, local time), ISO 8601 TEXT
    kfkBlob // QByteArray, BLOB
};

// One column of a record class. Get and Set exchange the member's value as a
// QVariant of its C++ type (a double for date-times).
struct TKzFieldDesc {
    QString Name;
    TKzFieldKind Kind = kfkText;
    std::function<QVariant(const TKzBaseRecord&)> Get;
    std::function<void(TKzBaseRecord&, const QVariant&)> Set;
};

// A field of record class R held in the member aMember; the kind follows the
// member's type (give kfkDateTime for a TDateTime member).
template <class R, class V> TKzFieldDesc KzField(const char* aName, V R::*aMember, int aKind = -1)
{
    TKzFieldDesc d;
    d.Name = QString::fromLatin1(aName);
    if (aKind >= 0)
        d.Kind = TKzFieldKind(aKind);
    else if constexpr (std::is_same_v<V, QString>)
        d.Kind = kfkText;
    else if constexpr (std::is_same_v<V, bool>)
        d.Kind = kfkBoolean;
    else if constexpr (std::is_floating_point_v<V>)
        d.Kind = kfkFloat;
    else if constexpr (std::is_same_v<V, QByteArray>)
        d.Kind = kfkBlob;
    else
        d.Kind = kfkInteger;
    d.Get = [aMember](const TKzBaseRecord& aRec) -> QVariant {
        const V& v = static_cast<const R&>(aRec).*aMember;
        if constexpr (std::is_enum_v<V>)
            return QVariant::fromValue(qint64(v));
        else
            return QVariant::fromValue(v);
    };
    d.Set = [aMember](TKzBaseRecord& aRec, const QVariant& aValue) {
        V& v = static_cast<R&>(aRec).*aMember;
        if constexpr (std::is_same_v<V, QString>)
            v = aValue.toString();
        else if constexpr (std::is_same_v<V, bool>)
            v = aValue.toLongLong() != 0;
        else if constexpr (std::is_floating_point_v<V>)
            v = V(aValue.toDouble());
        else if constexpr (std::is_same_v<V, QByteArray>)
            v = aValue.toByteArray();
        else if constexpr (std::is_enum_v<V>)
            v = V(aValue.toLongLong());
        else
            v = V(aValue.toLongLong());
    };
    return d;
}

// The description of a record class: its table and fields (in column order,
// at most 64), its factory and its own indexes. Table and field names must be
// plain identifiers (letters, digits, "_"); Make raises Exception otherwise.
class TKzRecordClass {
public:
    QString TableName;
    QList<TKzFieldDesc> Fields;
    std::function<std::unique_ptr<TKzBaseRecord>()> NewRecord;
    // Creates the table's own indexes (TKzSQLRestServerDB::CreateSqlIndex);
    // nothing by default. Runs at every Open().
    std::function<void(TKzSQLRestServerDB& aSvr)> CreateTableSpecificIndexes;
    // Text fields compare and index without regard to case (collation "WIN32CASE").
    bool IsCaselessRecord = true;

    template <class R>
    static TKzRecordClass Make(const QString& aTableName, QList<TKzFieldDesc> aFields,
        std::function<void(TKzSQLRestServerDB&)> aIndexes = nullptr)
    {
        TKzRecordClass c;
        c.TableName = aTableName;
        c.Fields = std::move(aFields);
        c.NewRecord = [] { return std::unique_ptr<TKzBaseRecord>(new R); };
        c.CreateTableSpecificIndexes = std::move(aIndexes);
        c.Check();
        return c;
    }
    // The field's index; -1 for an unknown name (case-insensitive, as SQLite).
    int FieldIndex(const QString& aName) const;
    // Raises Exception for names that are not plain identifiers or too many fields.
    void Check() const;
};

// ---------------------------------------------------------------- records

// The rows a record was filled with by FillPrepare: the ids (column 0,
// ascending) and the field values of each row.
struct TKzRecordTable {
    QList<TID> Ids;
    QList<QVariantList> Rows; // one value per field of the record class
    int RowCount() const { return int(Ids.size()); }
};

class TKzBaseRecord {
public:
    TKzBaseRecord() = default;
    virtual ~TKzBaseRecord();
    TKzBaseRecord(const TKzBaseRecord&) = delete;
    TKzBaseRecord& operator=(const TKzBaseRecord&) = delete;

    TID ID = 0;

    virtual const TKzRecordClass& RecordClass() const = 0;

    bool HasValidId() const { return ID >= 1; }
    bool IsIdValid() const { return HasValidId(); }
    QString GetIdAsString() const { return QString::number(ID); }
    // Sets the ID to 0; the other fields are left as they are.
    virtual void ResetFieldValues() { ID = 0; }
    // A new id unique within the process (milliseconds since 2000 and a random part).
    static TID GenerateUID();

    // A new record of the same class with the same id and field values.
    virtual std::unique_ptr<TKzBaseRecord> CloneAsNewCopy() const;
    // Copies aSrc's id and fields (aSrc of the same class), except the fields
    // named in the comma-separated aExcludedFieldsCSV.
    virtual void AssignPublishedPropsFrom(
        const TKzBaseRecord& aSrc, const QString& aExcludedFieldsCSV = QString());
    // The record as indented JSON: "ID" and every field by name.
    virtual QString GetDataAsJsonString() const;
    // The record as one line of JSON: "ID" and every field by name.
    virtual QString GetFieldValuesAsJsonString() const;
    // Checks the field values before they are stored; true and an empty aErrMsg in the base.
    virtual bool ValidateData(QString& aErrMsg, bool aFillDefaultValuesIfNotYet);

    QVariant FieldValue(int aIndex) const;
    void SetFieldValue(int aIndex, const QVariant& aValue);
    QJsonObject ToJsonObject() const;

    // ---- a record filled with several rows --------------------------------------------
    // Loads every row of the table matching aWhereSql (code's own text with "?"
    // for each value of aParams; empty: all rows), ascending by ID, and fills
    // the record with the first row. False when no row matched.
    bool FillPrepare(TKzSQLRestServerDB& aDb, const QString& aWhereSql = QString(),
        const QVariantList& aParams = QVariantList());
    // The rows of the last FillPrepare (nullptr before one).
    const TKzRecordTable* GetInternalTable() const { return FTable.get(); }
    int GetRowCount() const { return FTable ? FTable->RowCount() : 0; }
    // Fills the record with row aRow (0-based); false outside the rows.
    bool FillRow(int aRow);
    // The next row (the first after FillRewind); false after the last.
    bool FillOne();
    void FillRewind() { FFillRow = -1; }
    // Binary search of aId among the rows; fills the record with the row found.
    bool LocateByID(TID aId);
    // The first row from aStartRow whose field equals aValue as text (letter case
    // ignored unless aCaseSensitive); fills the record with it. An unknown field:
    // false.
    bool LocateRow(const QVariant& aValue, int aFieldIndex, int aStartRow, bool aCaseSensitive);
    bool LocateRow(const QVariant& aValue, const QString& aFieldName, int aStartRow, bool aCaseSensitive);
    // Adds the text of the named field of every row, in row order, to aStrings;
    // true when aStrings then holds at least one line.
    bool IterateToEndAndFillWithFieldValue(QStringList& aStrings, const QString& aFieldName);
    // Those texts joined with aSeparator; empty without rows.
    QString GetFieldValueAsCSVStringForAllRow(const QString& aFieldName, const QString& aSeparator);

    // ---- deletes by batch ----------------------------------------------------------------
    // Queues the delete of this record's row.
    void AddToBatchDeleteQueue(TKzBatch& aBat) const;
    // Queues the delete of every row of the last FillPrepare; false without rows.
    bool AddAllRowsToBatchDeleteQueue(TKzBatch& aBat);
    // Deletes every row of the last FillPrepare in one batch; false without rows
    // or when the batch fails.
    bool BatchDeleteAllPreparedRows(TKzSQLRestServerDB& aDb);
    // The same on a remote server: the delete queued on the client's pending
    // batch (sent with its TKzRestBatch::Send), and every prepared row deleted
    // in one remote batch.
    void AddToBatchDeleteQueue(TKzSqlHttpClient& aDb) const;
    bool BatchDeleteAllPreparedRows(TKzSqlHttpClient& aDb);

private:
    std::unique_ptr<TKzRecordTable> FTable;
    int FFillRow = -1;
};

// ---------------------------------------------------------------- the options table

// Table "KzOptionRecord": one text value per unique OptionId (a server whose
// model holds this class offers Read/Save*Option).
class TSQLKzOptionRecord : public TKzBaseRecord {
public:
    QString OptionId;
    QString OptionValue;

    static const TKzRecordClass& Class();
    const TKzRecordClass& RecordClass() const override { return Class(); }

    // A spare record of the calling thread's pool slot, or a new one. The caller
    // owns it until ReturnToPool.
    static TSQLKzOptionRecord* AllocFromPool();
    // Puts aRecord into the calling thread's slot, or frees it when the slot is
    // taken; nullptr is ignored. Five process-wide slots, exchanged atomically.
    static void ReturnToPool(TSQLKzOptionRecord* aRecord);
};

// Column settings of a grid, as JSON {"Visible":..,"NewPosition":..,"NewSize":..}.
class TKzColumnInfo {
public:
    bool Visible = true;
    // Reads 0 while negative.
    int NewPosition() const { return FNewPosition < 0 ? 0 : FNewPosition; }
    void SetNewPosition(int aValue) { FNewPosition = aValue; }
    // Reads 10 while below 10.
    int NewSize() const { return FNewSize < 10 ? 10 : FNewSize; }
    void SetNewSize(int aValue) { FNewSize = aValue; }
    QString ToJson() const;
    // False (nothing changed) for text that is not a JSON object.
    bool FromJson(const QString& aJson);

private:
    int FNewPosition = -1;
    int FNewSize = -1;
};

// ---------------------------------------------------------------- batches

// Writes collected and then sent together in one transaction (a savepoint when
// the calling thread already has a transaction open): all of them or none.
class TKzBatch {
public:
    explicit TKzBatch(TKzSQLRestServerDB& aDb);
    ~TKzBatch();
    TKzBatch(const TKzBatch&) = delete;
    TKzBatch& operator=(const TKzBatch&) = delete;

    // Each returns the operation's index. Add inserts with the record's own id
    // when it is valid (else the database assigns one), all fields. Update writes
    // the named fields (empty: all) of the row with the record's id.
    int Add(const TKzBaseRecord& aRecord);
    int Update(const TKzBaseRecord& aRecord, const QStringList& aFields = QStringList());
    int Delete(const TKzRecordClass& aClass, TID aId);
    int Count() const;

    // Runs every queued operation in order. 200 when all ran: aResults holds one
    // value per operation (the id for an add, the rows changed for an update or
    // a delete). Otherwise nothing is written, aResults is empty and the status
    // is 408 (the database stayed locked), 400 (an unknown field) or 500 (a
    // statement failed); the server's LastErrorMessage says why. The queue is
    // emptied in every case.
    int Send(QList<TID>& aResults);

private:
    struct TOp;
    TKzSQLRestServerDB& FDb;
    std::vector<std::unique_ptr<TOp>> FOps;
};

// Single-record batches on a server.
class TKzMormotUtils {
public:
    TKzMormotUtils() = delete;
    // With aGenIdBeforeSend and an invalid id the record first gets GenerateUID.
    // The record's id when valid, else the id the database gave it; 0 on failure.
    static TID BatchAddSingleRecord(TKzSQLRestServerDB& aDb, TKzBaseRecord& aRecord, bool aGenIdBeforeSend);
    // The fields named in aCustomFieldsCsv (empty: all); true when the row existed and was written.
    static bool BatchUpdateSingleRecord(
        TKzSQLRestServerDB& aDb, const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv);
    // True when the batch ran (also when there was no such row).
    static bool BatchDeleteSingleRecord(TKzSQLRestServerDB& aDb, const TKzBaseRecord& aRecord);
    static bool BatchDeleteSingleRecord(TKzSQLRestServerDB& aDb, const TKzRecordClass& aClass, TID aId);
    // False at once for an empty aIds.
    static bool BatchDeleteMultipleRecords(
        TKzSQLRestServerDB& aDb, const TKzRecordClass& aClass, const TKzIdList& aIds);
};

// ---------------------------------------------------------------- the server

class TKzSQLRestServerDB {
public:
    // aModel: the record classes (not owned; static descriptions) in model
    // order; aFileName: the database file, created when missing.
    TKzSQLRestServerDB(QList<const TKzRecordClass*> aModel, const QString& aFileName);
    // Closes every connection. Work queued on ThreadPool must have ended.
    virtual ~TKzSQLRestServerDB();
    TKzSQLRestServerDB(const TKzSQLRestServerDB&) = delete;
    TKzSQLRestServerDB& operator=(const TKzSQLRestServerDB&) = delete;

    // Opens the calling thread's connection and runs UpgradeDbStructure (missing
    // tables, columns and indexes). Raises EKzDatabaseError when the file cannot
    // be opened or the schema not be made.
    void Open();

    const QString& FileName() const { return FFileName; }
    const QList<const TKzRecordClass*>& Model() const { return FModel; }
    // The calling thread's connection (opened and set up on first use; raises
    // EKzDatabaseError when it cannot be opened).
    QSqlDatabase Connection();
    // Why the calling thread's last failed operation failed ("" after a success).
    QString LastErrorMessage() const;

    // Not owned; nullptr (the default): every write runs on the calling thread.
    TKzThreadPool* ThreadPool = nullptr;
    bool HasThreadPool() const { return ThreadPool != nullptr; }

    // ---- single-record writes, each in its own transaction ---------------------
    // Gives the record GenerateUID first when its id is invalid; the id, 0 on failure.
    TID AddSingleRecordToDb(TKzBaseRecord& aRecord, bool aAsyncSave = false);
    // The named fields (empty: all); true when the row existed and was written.
    bool UpdateSingleRecord(
        const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv = QString(), bool aAsyncSave = false);
    // True when the statement ran (also when there was no such row).
    bool DeleteSingleRecord(const TKzRecordClass& aClass, TID aId, bool aAsyncSave = false);
    // Deletes the rows where aFormatWhere holds ("?" for each value of aWhereParamValues).
    bool TransDeleteRecords(
        const TKzRecordClass& aClass, const QString& aFormatWhere, const QVariantList& aWhereParamValues);

    // ---- the TKzMormotUtils batches on this server, or queued on ThreadPool ----
    TID BatchAddSingleRecord(TKzBaseRecord& aRecord, bool aGenIdBeforeSend, bool aAsyncSave = false);
    bool BatchUpdateSingleRecord(
        const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv, bool aAsyncSave = false);
    bool BatchDeleteSingleRecord(const TKzBaseRecord& aRecord, bool aAsyncSave = false);
    bool BatchDeleteMultipleRecords(
        const TKzRecordClass& aClass, const TKzIdList& aIds, bool aAsyncSave = false);

    // ---- reading ------------------------------------------------------------------------------
    // Loads into aValue the row whose column aIdFieldName (a field of its class,
    // or "ID") equals aID: the fields named in aCustomFieldsCsv (empty: all).
    // False when there is no such row or field.
    bool Retrieve(const QVariant& aID, TKzBaseRecord& aValue, const QString& aCustomFieldsCsv = QString(),
        const QString& aIdFieldName = QStringLiteral("ID"));
    // Fills aRecord with each row matching aWhereSql (empty: all rows) in the
    // order of aOrderBy (code's own text, e.g. "DateCreated DESC"; empty: by ID)
    // and calls aProc after each. The number of rows; -1 when the query failed.
    int RetrieveEach(TKzBaseRecord& aRecord, const QString& aWhereSql, const QVariantList& aParams,
        const QString& aOrderBy, const std::function<void(const TKzBaseRecord&)>& aProc);
    int RowCount(const TKzRecordClass& aClass);
    // Runs one statement of code's own text with aParams bound; false on failure.
    bool ExecuteSql(const QString& aSql, const QVariantList& aParams = QVariantList());
    // The rows of one query of code's own text (each row's values in column order).
    // Raises EKzDatabaseError when it fails.
    QList<QVariantList> SelectRows(const QString& aSql, const QVariantList& aParams = QVariantList());
    // Runs every statement of aMultiSql in order, as SQLite's own parser splits
    // them (a ";" inside a string or comment does not end a statement); empty
    // statements are skipped. True; a failing statement raises EKzDatabaseError
    // and stops the rest.
    bool ExecMultiSQL(const QString& aMultiSql);

    // ---- options (the model must hold TSQLKzOptionRecord) ---------------------------
    bool ReadStringOption(const QString& aOptionId, QString& aValue);
    bool ReadIntegerOption(const QString& aOptionId, int& aIntegerValue); // raises for a non-number
    bool ReadBoolOption(const QString& aOptionId, bool& aBoolValue); // true only for "1"
    bool SaveStringOption(const QString& aOptionKey, const QString& aValue, bool aAsyncSave = false);
    bool SaveIntegerOption(const QString& aOptionKey, int aValue);
    bool SaveBoolOption(const QString& aOptionKey, bool aValue);

    // ---- schema ------------------------------------------------------------------------
    quint32 ReadDbSchemaVersionNum();
    void WriteDbSchemaVersionNum(quint32 aVer);
    // When the stored version is below GetRequiredDbSchemaVersionNum and
    // UpgradeDbStructure succeeds, stores the required version.
    void PerformDbStructureUpgradeIfDbVersionNumIsLow();
    // Calls each record class's CreateTableSpecificIndexes, in model order.
    void CreateAllTableSpecificIndexes();
    // CREATE [UNIQUE] INDEX IF NOT EXISTS over aFields of aTable.
    void CreateSqlIndex(const QString& aTable, const QStringList& aFields, bool aUnique);

    // ---- transactions (of the calling thread's connection) ---------------------
    bool IsTransactionActive();
    // True at once when a transaction is active; otherwise tries to begin one
    // (taking the write lock) every aSleepMs for up to aWaitMilliSecs (at most
    // 10000). False, with LastErrorMessage set, when the database stayed locked.
    bool TransactionBeginWait(int aWaitMilliSecs, int aSleepMs);
    bool Commit();
    // Rolls back the active transaction; an error is swallowed when
    // aNoExceptions, else raised as EKzDatabaseError.
    void SilentRollback(bool aNoExceptions = true);
    // Runs aProc in a transaction it begins (waiting up to 3 s; raises
    // EKzDatabaseError when the database stays locked), committed after success and
    // rolled back when aProc raises (the exception passes on). Inside an outer
    // transaction it uses a savepoint and leaves the outer transaction to its owner.
    void WrapWithTransaction(const std::function<void()>& aProc);

    // Logs every statement with its values to aLogFolder/<database name>.log
    // (folder and file created owner-only), flushed at least every aFlushSeconds.
    void EnableDetailedLogsForDebugging(const QString& aLogFolder, int aFlushSeconds);

protected:
    // Settings of each new connection (the calling thread's); the base sets the
    // busy timeout, the rollback journal and synchronous NORMAL. Subclasses add
    // pragmas through ExecuteSql after calling the base.
    virtual void InitializeEngine();
    // 0: the database keeps no schema version.
    virtual quint32 GetRequiredDbSchemaVersionNum() const { return 0; }
    // Creates missing tables and columns, then CreateAllTableSpecificIndexes;
    // true. Runs at every Open() and from PerformDbStructureUpgradeIfDbVersionNumIsLow.
    virtual bool UpgradeDbStructure();
    void CreateMissingTables();

private:
    friend class TKzBatch;

    TKzDbThreadConn& ThreadConn();
    void SetLastError(const QString& aMsg);
    // Runs aOp in a transaction or savepoint of its own (see above); false
    // without touching the database when no transaction could begin.
    bool RunWrite(const std::function<bool()>& aOp);
    bool Exec(QSqlQuery& aQuery);
    void Log(const QString& aSql, const QVariantList& aValues);
    bool InsertRecord(const TKzBaseRecord& aRecord, TID& aNewId);
    // The rows changed; -1 when the statement failed.
    int UpdateRecord(const TKzBaseRecord& aRecord, const QList<int>& aFields);
    bool DeleteRecord(const TKzRecordClass& aClass, TID aId);
    // The indexes of the fields named in aCsv (empty: all); false for an unknown name.
    bool ResolveFields(const TKzRecordClass& aClass, const QString& aCsv, QList<int>& aFields);
    void Queue(std::function<void()> aProc);

    QList<const TKzRecordClass*> FModel;
    QString FFileName;
    std::shared_ptr<TKzDbShared> FShared;
};

// Values as the database stores them and back (date-times as ISO 8601 text).
namespace KzDbValues {
QString DateTimeToIso(TDateTime aValue);
// 0 for text that is not "yyyy-MM-dd[THH:mm[:ss[.zzz]]]".
TDateTime IsoToDateTime(QStringView aText);
}
