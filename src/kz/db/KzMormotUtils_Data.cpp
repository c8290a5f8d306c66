// Reads, single-record writes, batches and options of the database layer.

#include "kz/db/KzDbPrivU.h"
#include "kz/db/KzMormotUtils.h"

#include "kz/KzThreadPool.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---------------------------------------------------------------- SQL text

bool KzDbPriv::IsIdentifier(const QString& aName)
{
    // The pattern is compiled once, on the first call. The first character may not be a digit, so
    // `_a1` passes, while `1a`, `a-b` and an empty name fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(aName).hasMatch();
}

// Builds one column definition for a CREATE TABLE. Kinds without a case of their own, booleans
// among them, become INTEGER, which fits the 1 or 0 that ToDb yields. WIN32CASE is not a collation
// built into SQLite, so a connection has to register it before it compares or sorts such a column;
// NOCASE is built in.
QString KzDbPriv::ColumnDef(const TKzRecordClass& aClass, const TKzFieldDesc& aField)
{
    QString type;
    switch (aField.Kind) {
    case kfkText:
        type = aClass.IsCaselessRecord ? QStringLiteral("TEXT COLLATE WIN32CASE") : QStringLiteral("TEXT");
        break;
    case kfkDateTime:
        type = aClass.IsCaselessRecord ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("TEXT");
        break;
    case kfkFloat:
        type = QStringLiteral("FLOAT");
        break;
    case kfkBlob:
        type = QStringLiteral("BLOB");
        break;
    default:
        type = QStringLiteral("INTEGER");
    }
    return QLatin1Char('"') + aField.Name + QStringLiteral("\" ") + type;
}

// Converts a field value to its stored form. Every value bound for a column has to pass through
// here, search keys included, or a comparison would set a double against ISO text.
QVariant KzDbPriv::ToDb(const TKzFieldDesc& aField, const QVariant& aValue)
{
    switch (aField.Kind) {
    case kfkDateTime:
        return KzDbValues::DateTimeToIso(aValue.toDouble());
    case kfkBoolean:
        return aValue.toBool() ? 1 : 0;
    case kfkText:
        // An empty text is stored as '' (not NULL), so comparisons see it.
        return aValue.toString().isNull() ? QVariant(QStringLiteral("")) : aValue;
    default:
        return aValue;
    }
}

// Reverses ToDb for dates. Other kinds pass through as the driver delivers them, so a boolean
// reaches the field's Set as a number.
QVariant KzDbPriv::FromDb(const TKzFieldDesc& aField, const QVariant& aValue)
{
    if (aField.Kind == kfkDateTime) {
        if (aValue.typeId() == QMetaType::QString)
            return KzDbValues::IsoToDateTime(aValue.toString());
        // A date held as a number instead of text is taken as the date value itself.
        return aValue.toDouble();
    }
    return aValue;
}

namespace {
// Quoting lets a field be named like an SQL keyword. The name goes in unescaped, so it must not
// contain a double quote; names that pass IsIdentifier meet this.
QString Quoted(const QString& aName) { return QLatin1Char('"') + aName + QLatin1Char('"'); }
} // namespace

// ID is column 0 and field i is column i + 1, an order RetrieveEach relies on when it reads by
// position. Fields A and B of table T give `SELECT ID,"A","B" FROM "T"`.
QString KzDbPriv::SelectSql(const TKzRecordClass& aClass)
{
    QStringList cols { QStringLiteral("ID") };
    for (const TKzFieldDesc& f : aClass.Fields)
        cols.append(Quoted(f.Name));
    return QStringLiteral("SELECT %1 FROM \"%2\"").arg(cols.join(QLatin1Char(',')), aClass.TableName);
}

// Callers must bind in the order of the column list: the ID first if aWithId is set, then the
// fields in class order. Without the ID column the database assigns the ID itself. Two fields with
// an ID give `(ID,"A","B") VALUES (?,?,?)`.
QString KzDbPriv::InsertSql(const TKzRecordClass& aClass, bool aWithId)
{
    QStringList cols;
    if (aWithId)
        cols.append(QStringLiteral("ID"));
    for (const TKzFieldDesc& f : aClass.Fields)
        cols.append(Quoted(f.Name));
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks.append(QStringLiteral("?"));
    // The multi-argument arg() replaces all markers in one pass, so a percent sign inside a name
    // is not taken for a marker.
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(aClass.TableName, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// The placeholders follow the order of aFields, with the ID last. At least one field is needed,
// since SET without an assignment is a syntax error.
QString KzDbPriv::UpdateSql(const TKzRecordClass& aClass, const QList<int>& aFields)
{
    QStringList sets;
    for (int i : aFields)
        sets.append(Quoted(aClass.Fields[i].Name) + QStringLiteral("=?"));
    return QStringLiteral("UPDATE \"%1\" SET %2 WHERE ID=?")
        .arg(aClass.TableName, sets.join(QLatin1Char(',')));
}

QString KzDbPriv::DeleteSql(const TKzRecordClass& aClass)
{
    return QStringLiteral("DELETE FROM \"%1\" WHERE ID=?").arg(aClass.TableName);
}

// ---------------------------------------------------------------- record statements

bool TKzSQLRestServerDB::ResolveFields(const TKzRecordClass& aClass, const QString& aCsv, QList<int>& aFields)
{
    aFields.clear();
    // A blank list stands for all fields, in class order.
    if (aCsv.trimmed().isEmpty()) {
        for (int i = 0; i < aClass.Fields.size(); ++i)
            aFields.append(i);
        return true;
    }
    for (const QString& name : aCsv.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int i = aClass.FieldIndex(name.trimmed());
        if (i < 0) {
            SetLastError(QStringLiteral("No field %1 in table %2").arg(name.trimmed(), aClass.TableName));
            // On failure aFields keeps the indexes found before the unknown name, so callers must
            // not use it.
            return false;
        }
        aFields.append(i);
    }
    return true;
}

// Binds in the column order of InsertSql. A record with a valid ID keeps it; otherwise aNewId
// receives the one the database assigned. The record itself is not changed.
bool TKzSQLRestServerDB::InsertRecord(const TKzBaseRecord& aRecord, TID& aNewId)
{
    const TKzRecordClass& cls = aRecord.RecordClass();
    const bool withId = aRecord.HasValidId();
    QSqlQuery q(Connection());
    if (!q.prepare(KzDbPriv::InsertSql(cls, withId))) {
        SetLastError(q.lastError().text());
        return false;
    }
    if (withId)
        q.addBindValue(aRecord.ID);
    for (const TKzFieldDesc& f : cls.Fields)
        q.addBindValue(KzDbPriv::ToDb(f, f.Get(aRecord)));
    if (!Exec(q))
        return false;
    aNewId = withId ? aRecord.ID : q.lastInsertId().toLongLong();
    // An ID of zero or below counts as a failed insert, so the callback given to RunWrite reports
    // failure too.
    return aNewId > 0;
}

// Returns -1 if the statement could not be prepared or run, 0 if no row has this ID, and otherwise
// the number of rows changed. Callers that need the row to exist must test for more than 0.
int TKzSQLRestServerDB::UpdateRecord(const TKzBaseRecord& aRecord, const QList<int>& aFields)
{
    const TKzRecordClass& cls = aRecord.RecordClass();
    QSqlQuery q(Connection());
    if (!q.prepare(KzDbPriv::UpdateSql(cls, aFields))) {
        SetLastError(q.lastError().text());
        return -1;
    }
    for (int i : aFields)
        q.addBindValue(KzDbPriv::ToDb(cls.Fields[i], cls.Fields[i].Get(aRecord)));
    // The ID is bound last because its placeholder stands in the WHERE clause, after the SET list.
    q.addBindValue(aRecord.ID);
    if (!Exec(q))
        return -1;
    const int rows = q.numRowsAffected();
    if (rows == 0)
        SetLastError(QStringLiteral("No row %1 in table %2").arg(aRecord.ID).arg(cls.TableName));
    return rows;
}

// True means the statement ran, even if no row had this ID; UpdateRecord, by contrast, lets its
// caller see a missing row.
bool TKzSQLRestServerDB::DeleteRecord(const TKzRecordClass& aClass, TID aId)
{
    QSqlQuery q(Connection());
    if (!q.prepare(KzDbPriv::DeleteSql(aClass))) {
        SetLastError(q.lastError().text());
        return false;
    }
    q.addBindValue(aId);
    return Exec(q);
}

// Callers check ThreadPool before calling, as it is used here without a test. The procedure runs
// later on a worker, so it must own or copy whatever might be gone by then, and this server must
// still exist.
void TKzSQLRestServerDB::Queue(std::function<void()> aProc)
{
    ThreadPool->QueueAnonymousMethod([aProc](TKzWorkerThread*) { aProc(); });
}

// ---------------------------------------------------------------- single-record writes

TID TKzSQLRestServerDB::AddSingleRecordToDb(TKzBaseRecord& aRecord, bool aAsyncSave)
{
    // The ID is set before any queueing, so the caller has it in the record and as the result at
    // once.
    if (!aRecord.HasValidId())
        aRecord.ID = TKzBaseRecord::GenerateUID();
    if (aAsyncSave && ThreadPool) {
        // The worker gets its own copy, because the caller may change or free the record as soon
        // as this method returns.
        std::shared_ptr<TKzBaseRecord> copy(aRecord.CloneAsNewCopy());
        // Passing false makes the queued call write directly instead of queueing itself again.
        Queue([this, copy] { AddSingleRecordToDb(*copy, false); });
        return aRecord.ID;
    }
    TID id = 0;
    return RunWrite([&] { return InsertRecord(aRecord, id); }) ? id : 0;
}

bool TKzSQLRestServerDB::UpdateSingleRecord(
    const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        std::shared_ptr<TKzBaseRecord> copy(aRecord.CloneAsNewCopy());
        Queue([this, copy, aCustomFieldsCsv] { UpdateSingleRecord(*copy, aCustomFieldsCsv, false); });
        // True here means only that the update was queued. An unknown field or a missing row turns
        // up later on the worker, where the result is dropped.
        return true;
    }
    QList<int> fields;
    // Field names are resolved before RunWrite, so a wrong name fails without starting a write.
    if (!ResolveFields(aRecord.RecordClass(), aCustomFieldsCsv, fields))
        return false;
    // The comparison turns both a failed statement (-1) and a missing row (0) into false.
    return RunWrite([&] { return UpdateRecord(aRecord, fields) > 0; });
}

bool TKzSQLRestServerDB::DeleteSingleRecord(const TKzRecordClass& aClass, TID aId, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        // Only the address of the class description is captured, so the description has to outlive
        // the queued job.
        const TKzRecordClass* cls = &aClass;
        Queue([this, cls, aId] { DeleteSingleRecord(*cls, aId, false); });
        return true;
    }
    return RunWrite([&] { return DeleteRecord(aClass, aId); });
}

bool TKzSQLRestServerDB::TransDeleteRecords(
    const TKzRecordClass& aClass, const QString& aFormatWhere, const QVariantList& aWhereParamValues)
{
    // The condition becomes part of the SQL as it stands, while the values travel separately as
    // parameters. An empty condition gives `WHERE ()`, a syntax error, so clearing a whole table
    // takes an explicit condition such as `1=1`.
    const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE (%2)").arg(aClass.TableName, aFormatWhere);
    return RunWrite([&] { return ExecuteSql(sql, aWhereParamValues); });
}

// ---------------------------------------------------------------- reading

bool TKzSQLRestServerDB::Retrieve(
    const QVariant& aID, TKzBaseRecord& aValue, const QString& aCustomFieldsCsv, const QString& aIdFieldName)
{
    const TKzRecordClass& cls = aValue.RecordClass();
    QString keyColumn = QStringLiteral("ID");
    const TKzFieldDesc* keyField = nullptr;
    // ID is handled apart from the class's field list, in any letter case. Any other key has to be
    // one of the class's fields.
    if (aIdFieldName.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0) {
        const int k = cls.FieldIndex(aIdFieldName);
        if (k < 0) {
            SetLastError(QStringLiteral("No field %1 in table %2").arg(aIdFieldName, cls.TableName));
            return false;
        }
        keyField = &cls.Fields[k];
        keyColumn = Quoted(keyField->Name);
    }
    QList<int> fields;
    if (!ResolveFields(cls, aCustomFieldsCsv, fields))
        return false;
    // The ID is selected whatever fields are asked for, so aValue.ID is set on every successful
    // read.
    QStringList cols { QStringLiteral("ID") };
    for (int i : fields)
        cols.append(Quoted(cls.Fields[i].Name));
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    // If the key column is not unique, LIMIT 1 picks one of the matching rows; without an ORDER
    // BY, which one is not defined.
    if (!q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3=? LIMIT 1")
                       .arg(cols.join(QLatin1Char(',')), cls.TableName, keyColumn))) {
        SetLastError(q.lastError().text());
        return false;
    }
    // A key on a field is converted as it was when stored: a date is searched as ISO text, a
    // boolean as 1 or 0.
    q.addBindValue(keyField ? KzDbPriv::ToDb(*keyField, aID) : aID);
    // False covers both a failed query and a missing row. In either case aValue is still
    // untouched.
    if (!Exec(q) || !q.next())
        return false;
    aValue.ID = q.value(0).toLongLong();
    // Column c + 1 belongs to the c-th requested field, not to class field c. With fields {3, 0},
    // column 1 fills Fields[3] and column 2 fills Fields[0]. Fields not requested keep the values
    // they had.
    for (int c = 0; c < fields.size(); ++c) {
        const TKzFieldDesc& f = cls.Fields[fields[c]];
        f.Set(aValue, KzDbPriv::FromDb(f, q.value(c + 1)));
    }
    return true;
}

// Loads each row into the same aRecord and passes it to aProc, so the callback must copy what it
// wants to keep. Returns the number of rows, or -1 if the query could not be prepared or run.
int TKzSQLRestServerDB::RetrieveEach(TKzBaseRecord& aRecord, const QString& aWhereSql,
    const QVariantList& aParams, const QString& aOrderBy,
    const std::function<void(const TKzBaseRecord&)>& aProc)
{
    const TKzRecordClass& cls = aRecord.RecordClass();
    QString sql = KzDbPriv::SelectSql(cls);
    if (!aWhereSql.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE (") + aWhereSql + QLatin1Char(')');
    // aOrderBy is given without the keywords, for example `Name DESC`. The default by ID keeps the
    // order repeatable.
    sql += QStringLiteral(" ORDER BY ") + (aOrderBy.trimmed().isEmpty() ? QStringLiteral("ID") : aOrderBy);
    QSqlQuery q(Connection());
    // Forward-only mode spares the query from caching rows already read, which matters for large
    // tables.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        SetLastError(q.lastError().text());
        return -1;
    }
    for (const QVariant& v : aParams)
        q.addBindValue(v);
    if (!Exec(q))
        return -1;
    const qsizetype fieldCount = cls.Fields.size();
    int rows = 0;
    while (q.next()) {
        aRecord.ID = q.value(0).toLongLong();
        for (qsizetype i = 0; i < fieldCount; ++i) {
            const TKzFieldDesc& f = cls.Fields[i];
            f.Set(aRecord, KzDbPriv::FromDb(f, q.value(int(i) + 1)));
        }
        // Without a callback the rows are still read and counted, and aRecord ends up holding the
        // last one.
        if (aProc)
            aProc(aRecord);
        ++rows;
    }
    return rows;
}

int TKzSQLRestServerDB::RowCount(const TKzRecordClass& aClass)
{
    const QList<QVariantList> rows
        = SelectRows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(aClass.TableName));
    // COUNT(*) gives one row even for an empty table, so an empty list means the query returned
    // nothing; that also reads as 0.
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

// ---------------------------------------------------------------- batches

struct TKzBatch::TOp {
    // One queued operation. The kind decides which SQL Send builds and what its result number
    // means.
    enum TKind { okAdd, okUpdate, okDelete } Kind = okAdd;
    // Not owned; the class description must live until Send has run.
    const TKzRecordClass* Class = nullptr;
    // For an add, 0 leaves the choice of ID to the database.
    TID Id = 0;
    QList<int> Fields; // update: the fields written
    QVariantList Values; // add and update: the fields' stored values, in Fields order for an update
    // Set when an update names an unknown field. Send then refuses the whole batch.
    bool BadField = false;
};

TKzBatch::TKzBatch(TKzSQLRestServerDB& aDb)
    : FDb(aDb)
{
}

// Defined here because destroying the list of unique_ptr needs the full TOp type. Operations never
// sent are discarded, not written.
TKzBatch::~TKzBatch() = default;

int TKzBatch::Count() const { return int(FOps.size()); }

// The values are taken and converted now, so later changes to the record do not reach the batch.
// The returned index is also the operation's position in Send's results.
int TKzBatch::Add(const TKzBaseRecord& aRecord)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOp::okAdd;
    op->Class = &aRecord.RecordClass();
    op->Id = aRecord.HasValidId() ? aRecord.ID : 0;
    for (const TKzFieldDesc& f : op->Class->Fields)
        op->Values.append(KzDbPriv::ToDb(f, f.Get(aRecord)));
    FOps.push_back(std::move(op));
    return Count() - 1;
}

int TKzBatch::Update(const TKzBaseRecord& aRecord, const QStringList& aFields)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOp::okUpdate;
    op->Class = &aRecord.RecordClass();
    op->Id = aRecord.ID;
    // An empty field list joins to an empty text, which selects all fields. After an unknown name
    // Fields may be partly filled; the values gathered from it are never written, because BadField
    // stops Send.
    op->BadField = !FDb.ResolveFields(*op->Class, aFields.join(QLatin1Char(',')), op->Fields);
    for (int i : std::as_const(op->Fields))
        op->Values.append(KzDbPriv::ToDb(op->Class->Fields[i], op->Class->Fields[i].Get(aRecord)));
    FOps.push_back(std::move(op));
    return Count() - 1;
}

int TKzBatch::Delete(const TKzRecordClass& aClass, TID aId)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOp::okDelete;
    op->Class = &aClass;
    op->Id = aId;
    FOps.push_back(std::move(op));
    return Count() - 1;
}

// Runs all operations within one RunWrite call and answers with an HTTP-style status: 200 for
// success or an empty batch, 400 for an unknown field, 408 if the write never started and 500 if
// it failed once running. aResults is filled only on success.
int TKzBatch::Send(QList<TID>& aResults)
{
    aResults.clear();
    std::vector<std::unique_ptr<TOp>> ops;
    // The swap empties the batch whatever the outcome. It can be filled again at once, and a
    // failed Send cannot be repeated without adding the operations anew.
    ops.swap(FOps);
    if (ops.empty())
        return 200;
    for (const auto& op : ops)
        if (op->BadField)
            return 400;
    int status = 200;
    // Records whether RunWrite got as far as calling the callback, which is what separates 408
    // from 500.
    bool ran = false;
    QList<TID> results;
    const bool ok = FDb.RunWrite([&] {
        ran = true;
        // One prepared statement per distinct SQL text, reused for every row.
        QHash<QString, std::shared_ptr<QSqlQuery>> prepared;
        // Finds or prepares the query for an SQL text. Three adds with an ID and one without, all
        // for one table, need two queries. The cache lives inside the callback, so its queries are
        // released before control returns to RunWrite.
        const auto statement = [&](const QString& aSql) -> QSqlQuery* {
            auto it = prepared.find(aSql);
            if (it == prepared.end()) {
                auto q = std::make_shared<QSqlQuery>(FDb.Connection());
                if (!q->prepare(aSql)) {
                    FDb.SetLastError(q->lastError().text());
                    return nullptr;
                }
                it = prepared.insert(aSql, q);
            }
            return it.value().get();
        };
        for (const auto& op : ops) {
            QSqlQuery* q = nullptr;
            switch (op->Kind) {
            case TOp::okAdd:
                q = statement(KzDbPriv::InsertSql(*op->Class, op->Id > 0));
                if (!q)
                    return false;
                // This test must match the one passed to InsertSql, or the values would shift by
                // one placeholder.
                if (op->Id > 0)
                    q->addBindValue(op->Id);
                for (const QVariant& v : std::as_const(op->Values))
                    q->addBindValue(v);
                break;
            case TOp::okUpdate:
                q = statement(KzDbPriv::UpdateSql(*op->Class, op->Fields));
                if (!q)
                    return false;
                for (const QVariant& v : std::as_const(op->Values))
                    q->addBindValue(v);
                q->addBindValue(op->Id);
                break;
            case TOp::okDelete:
                q = statement(KzDbPriv::DeleteSql(*op->Class));
                if (!q)
                    return false;
                q->addBindValue(op->Id);
                break;
            }
            // QSqlQuery's exec() restarts positional binding, so the next operation with the same
            // SQL binds from the first placeholder again. The first failure ends the loop and
            // leaves the remaining operations unrun.
            if (!FDb.Exec(*q))
                return false;
            // An add yields the row's ID, an update or delete the number of rows affected. Adding
            // ID 42 and then deleting a missing row gives {42, 0} with status 200.
            if (op->Kind == TOp::okAdd)
                results.append(op->Id > 0 ? op->Id : q->lastInsertId().toLongLong());
            else
                results.append(q->numRowsAffected());
        }
        return true;
    });
    if (!ok)
        status = ran ? 500 : 408;
    else
        aResults = results;
    return status;
}

// ---------------------------------------------------------------- TKzMormotUtils

TID TKzMormotUtils::BatchAddSingleRecord(
    TKzSQLRestServerDB& aDb, TKzBaseRecord& aRecord, bool aGenIdBeforeSend)
{
    // Without aGenIdBeforeSend a record lacking an ID gets one from the database; it is returned
    // but not written back to aRecord.
    if (aGenIdBeforeSend && !aRecord.HasValidId())
        aRecord.ID = TKzBaseRecord::GenerateUID();
    TKzBatch batch(aDb);
    batch.Add(aRecord);
    QList<TID> results;
    if (batch.Send(results) != 200 || results.isEmpty() || results.first() <= 0)
        return 0;
    return aRecord.HasValidId() ? aRecord.ID : results.first();
}

bool TKzMormotUtils::BatchUpdateSingleRecord(
    TKzSQLRestServerDB& aDb, const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv)
{
    TKzBatch batch(aDb);
    batch.Update(aRecord, aCustomFieldsCsv.split(QLatin1Char(','), Qt::SkipEmptyParts));
    QList<TID> results;
    // A batch succeeds even if the update matched no row, so the row count is checked as well.
    return batch.Send(results) == 200 && !results.isEmpty() && results.first() > 0;
}

bool TKzMormotUtils::BatchDeleteSingleRecord(TKzSQLRestServerDB& aDb, const TKzBaseRecord& aRecord)
{
    return BatchDeleteSingleRecord(aDb, aRecord.RecordClass(), aRecord.ID);
}

bool TKzMormotUtils::BatchDeleteSingleRecord(TKzSQLRestServerDB& aDb, const TKzRecordClass& aClass, TID aId)
{
    return BatchDeleteMultipleRecords(aDb, aClass, { aId });
}

bool TKzMormotUtils::BatchDeleteMultipleRecords(
    TKzSQLRestServerDB& aDb, const TKzRecordClass& aClass, const TKzIdList& aIds)
{
    // An empty list is reported as false, although sending an empty batch would answer 200.
    if (aIds.isEmpty())
        return false;
    TKzBatch batch(aDb);
    for (TID id : aIds)
        batch.Delete(aClass, id);
    QList<TID> results;
    // The row counts are not examined, so IDs that do not exist still give true.
    return batch.Send(results) == 200;
}

// ---- the same on this server, or queued

TID TKzSQLRestServerDB::BatchAddSingleRecord(TKzBaseRecord& aRecord, bool aGenIdBeforeSend, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        // The ID has to be made before the copy is taken, because the queued call passes false and
        // would not make one.
        if (aGenIdBeforeSend && !aRecord.HasValidId())
            aRecord.ID = TKzBaseRecord::GenerateUID();
        std::shared_ptr<TKzBaseRecord> copy(aRecord.CloneAsNewCopy());
        Queue([this, copy] { TKzMormotUtils::BatchAddSingleRecord(*this, *copy, false); });
        // A result of 0 here does not mean failure: the record is queued, but its ID will come
        // from the database later.
        return aRecord.HasValidId() ? aRecord.ID : 0;
    }
    return TKzMormotUtils::BatchAddSingleRecord(*this, aRecord, aGenIdBeforeSend);
}

bool TKzSQLRestServerDB::BatchUpdateSingleRecord(
    const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        std::shared_ptr<TKzBaseRecord> copy(aRecord.CloneAsNewCopy());
        Queue([this, copy, aCustomFieldsCsv] {
            TKzMormotUtils::BatchUpdateSingleRecord(*this, *copy, aCustomFieldsCsv);
        });
        return true;
    }
    return TKzMormotUtils::BatchUpdateSingleRecord(*this, aRecord, aCustomFieldsCsv);
}

bool TKzSQLRestServerDB::BatchDeleteSingleRecord(const TKzBaseRecord& aRecord, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        // A delete needs only the class and the ID, so no copy of the record is made.
        const TKzRecordClass* cls = &aRecord.RecordClass();
        const TID id = aRecord.ID;
        Queue([this, cls, id] { TKzMormotUtils::BatchDeleteSingleRecord(*this, *cls, id); });
        return true;
    }
    return TKzMormotUtils::BatchDeleteSingleRecord(*this, aRecord);
}

bool TKzSQLRestServerDB::BatchDeleteMultipleRecords(
    const TKzRecordClass& aClass, const TKzIdList& aIds, bool aAsyncSave)
{
    if (aAsyncSave && ThreadPool) {
        // Checked before queueing as well, since the worker's result is dropped and the caller
        // would otherwise get true for an empty list.
        if (aIds.isEmpty())
            return false;
        const TKzRecordClass* cls = &aClass;
        Queue([this, cls, aIds] { TKzMormotUtils::BatchDeleteMultipleRecords(*this, *cls, aIds); });
        return true;
    }
    return TKzMormotUtils::BatchDeleteMultipleRecords(*this, aClass, aIds);
}

// ---------------------------------------------------------------- options

bool TKzSQLRestServerDB::ReadStringOption(const QString& aOptionId, QString& aValue)
{
    // Cleared first, so a missing option leaves an empty text instead of the caller's old value.
    aValue.clear();
    TSQLKzOptionRecord* rec = TSQLKzOptionRecord::AllocFromPool();
    const bool found = Retrieve(aOptionId, *rec, QString(), QStringLiteral("OptionId"));
    // The text is copied out before the record goes back to the pool, where it may be reused.
    if (found)
        aValue = rec->OptionValue;
    TSQLKzOptionRecord::ReturnToPool(rec);
    return found;
}

bool TKzSQLRestServerDB::SaveStringOption(const QString& aOptionKey, const QString& aValue, bool aAsyncSave)
{
    TSQLKzOptionRecord* rec = TSQLKzOptionRecord::AllocFromPool();
    bool ok = false;
    try {
        // This read runs on the calling thread even for an asynchronous save. It decides between
        // update and insert, and for an update it also loads the ID of the row to change.
        const bool existed = Retrieve(aOptionKey, *rec, QString(), QStringLiteral("OptionId"));
        rec->OptionId = aOptionKey;
        rec->OptionValue = aValue;
        if (existed)
            ok = BatchUpdateSingleRecord(*rec, QStringLiteral("OptionValue"), aAsyncSave);
        else {
            // A pooled record may still carry an ID from earlier use, so a new one is set. It also
            // makes a queued add return more than 0, which is what counts as success here.
            rec->ID = TKzBaseRecord::GenerateUID();
            ok = BatchAddSingleRecord(*rec, false, aAsyncSave) > 0;
        }
    } catch (...) {
        // The record goes back to the pool on the exception path too, before the exception travels
        // on.
        TSQLKzOptionRecord::ReturnToPool(rec);
        throw;
    }
    // This is possible even while a save is waiting, because the queued job works on its own copy.
    TSQLKzOptionRecord::ReturnToPool(rec);
    return ok;
}

bool TKzSQLRestServerDB::SaveIntegerOption(const QString& aOptionKey, int aValue)
{
    // Saved as decimal text and queued if there is a thread pool, so a read straight afterwards
    // may still see the old value.
    return SaveStringOption(aOptionKey, QString::number(aValue), true);
}

bool TKzSQLRestServerDB::SaveBoolOption(const QString& aOptionKey, bool aValue)
{
    return SaveIntegerOption(aOptionKey, aValue ? 1 : 0);
}

bool TKzSQLRestServerDB::ReadIntegerOption(const QString& aOptionId, int& aIntegerValue)
{
    aIntegerValue = 0;
    QString text;
    if (!ReadStringOption(aOptionId, text))
        return false;
    bool ok = false;
    aIntegerValue = text.trimmed().toInt(&ok);
    // A missing option returns false, but one that is present and not an integer throws. ` 42 `
    // reads as 42, while an empty text, `abc` or a number beyond the int range throws with
    // aIntegerValue left at 0.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return true;
}

bool TKzSQLRestServerDB::ReadBoolOption(const QString& aOptionId, bool& aBoolValue)
{
    aBoolValue = false;
    QString text;
    if (!ReadStringOption(aOptionId, text))
        return false;
    bool ok = false;
    // Only the number 1 counts as true. `0`, `2` and `abc` all give false without an exception,
    // and the method still returns true because the option exists.
    aBoolValue = text.trimmed().toInt(&ok) == 1 && ok;
    return true;
}
