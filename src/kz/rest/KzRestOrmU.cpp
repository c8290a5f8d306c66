// The remote-record side of the REST client: list queries, batches, the
// options table and the shared pieces of the wire conventions.

#include "kz/rest/KzRestOrmU.h"

#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzMormotUtils.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrlQuery>
#include <utility>

namespace {

// Rows per transaction of a batch: all of them in one.
constexpr int RestBatchRowsPerTransaction = 2147483647;

// QueryRowCount pastes the table name into the SQL text, where a bound parameter cannot stand, so
// it asks here first. An empty name fails, and so does one with a dot or a space, such as main.T.
bool RestIsPlainIdentifier(const QString& aName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(aName).hasMatch();
}

// Whether the JSON text aJson holds more than aLimit values: it counts the
// commas between values (outside strings), which bounds them from above,
// without building anything.
bool RestValueCountAbove(const QByteArray& aJson, qsizetype aLimit)
{
    // The count starts at one because n values have n - 1 commas between them. With a limit of 2,
    // [1,2,3] reaches 2 at the first comma and 3 at the second, which ends the scan early.
    qsizetype values = 1;
    bool inString = false;
    for (qsizetype i = 0; i < aJson.size(); ++i) {
        const char c = aJson[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and the commas behind it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' && ++values > aLimit) {
            return true;
        }
    }
    return false;
}

// Blank parts are dropped and names trimmed: " A, ,B " gives A and B. An empty text gives an empty
// list, which KzRecordToJson takes to mean all fields.
QStringList RestSplitCsv(const QString& aCsv)
{
    QStringList names;
    for (const QString& part : aCsv.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

} // namespace

// ------------------------------------------------------------------ shared pieces

QString KzSignInProof(const QString& aRoot, const QString& aServerNonce, const QString& aClientNonce,
    const QString& aUserName, const QString& aHashedPassword)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString* part : { &aRoot, &aServerNonce, &aClientNonce, &aUserName, &aHashedPassword })
        h.addData(part->toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

QByteArray KzSessionSignature(const QByteArray& aSessionKey, const QByteArray& aMethod,
    const QByteArray& aTarget, qint64 aTicks, const QByteArray& aBody)
{
    // The body enters as its hash, so an empty body still adds a fourth line, the hash of no
    // bytes. No newline follows that last line, and both ends must build exactly these bytes for
    // the signatures to match.
    const QByteArray text = aMethod + '\n' + aTarget + '\n' + QByteArray::number(aTicks) + '\n'
        + QCryptographicHash::hash(aBody, QCryptographicHash::Sha256).toHex();
    return QMessageAuthenticationCode::hash(text, aSessionKey, QCryptographicHash::Sha256).toHex();
}

QJsonObject KzRecordToJson(const TKzBaseRecord& aRecord, const QStringList& aFields, bool aWithId)
{
    const QJsonObject all = aRecord.ToJsonObject();
    if (aFields.isEmpty() && aWithId)
        return all;
    QJsonObject o;
    if (aWithId)
        o.insert(QStringLiteral("ID"), all.value(QLatin1String("ID")));
    const TKzRecordClass& cls = aRecord.RecordClass();
    // The loop runs over the class's fields rather than aFields, so members get the class's
    // spelling whatever case the caller used. A name the class does not have is passed over
    // without an error; callers that need one must check beforehand, as BatchUpdateSingleRecord
    // does.
    for (const TKzFieldDesc& f : cls.Fields)
        if (aFields.isEmpty() || aFields.contains(f.Name, Qt::CaseInsensitive))
            o.insert(f.Name, all.value(f.Name));
    return o;
}

// Fields are set as the members are met, so after a false return aRecord may already hold some of
// the new values. Fields the object does not name keep what they had, and the ID is not listed in
// aFieldsSeen.
bool KzRecordFromJson(
    TKzBaseRecord& aRecord, const QJsonObject& aObject, QStringList* aFieldsSeen, QString& aError)
{
    const TKzRecordClass& cls = aRecord.RecordClass();
    for (auto it = aObject.begin(); it != aObject.end(); ++it) {
        const QJsonValue v = it.value();
        if (it.key().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            if (!v.isDouble()) {
                aError = QStringLiteral("The record's ID is not a number");
                return false;
            }
            aRecord.ID = v.toInteger();
            continue;
        }
        const int index = cls.FieldIndex(it.key());
        if (index < 0) {
            aError = QStringLiteral("Table %1 has no field %2").arg(cls.TableName, it.key());
            return false;
        }
        const TKzFieldDesc& f = cls.Fields[index];
        QVariant value;
        bool ok = true;
        // Each kind checks the JSON type and converts at once, but the value is stored only after
        // ok has been tested below. A JSON null fits none of the kinds, so it fails. A boolean may
        // also come as a number: 1 gives true and 0 gives false.
        switch (f.Kind) {
        case kfkText:
            ok = v.isString();
            value = v.toString();
            break;
        case kfkInteger:
            ok = v.isDouble();
            value = v.toInteger();
            break;
        case kfkBoolean:
            ok = v.isBool() || v.isDouble();
            value = v.isBool() ? v.toBool() : v.toInteger() != 0;
            break;
        case kfkFloat:
            ok = v.isDouble();
            value = v.toDouble();
            break;
        case kfkDateTime:
            ok = v.isString();
            value = KzDbValues::IsoToDateTime(v.toString());
            break;
        case kfkBlob:
            ok = v.isString();
            value = QByteArray::fromBase64(v.toString().toLatin1());
            break;
        }
        if (!ok) {
            aError
                = QStringLiteral("The value of %1.%2 is not of the field's kind").arg(cls.TableName, f.Name);
            return false;
        }
        f.Set(aRecord, value);
        if (aFieldsSeen)
            *aFieldsSeen << f.Name;
    }
    return true;
}

// ------------------------------------------------------------------ batches

TKzRestBatch::TKzRestBatch(TKzSqlHttpClient& aClient)
    : FClient(aClient)
{
}

// Each operation puts two elements in FOps, the verb with its table and then the data, which is
// why FCount is kept apart. The returned index, 0 for the first operation, is the place of its
// result in the list Send fills. A record without a valid ID goes out without one.
int TKzRestBatch::Add(const TKzBaseRecord& aRecord)
{
    FOps << QString(QStringLiteral("POST@") + aRecord.RecordClass().TableName)
         << KzRecordToJson(aRecord, {}, aRecord.HasValidId());
    return FCount++;
}

int TKzRestBatch::Update(const TKzBaseRecord& aRecord, const QStringList& aFields)
{
    FOps << QString(QStringLiteral("PUT@") + aRecord.RecordClass().TableName)
         << KzRecordToJson(aRecord, aFields, true);
    return FCount++;
}

// The data of a delete is the bare ID, not an object as for Add and Update.
int TKzRestBatch::Delete(const TKzRecordClass& aClass, qint64 aId)
{
    FOps << QString(QStringLiteral("DELETE@") + aClass.TableName) << QJsonValue(aId);
    return FCount++;
}

int TKzRestBatch::Send(QList<qint64>& aResults)
{
    aResults.clear();
    // The batch is emptied before anything is sent, so it can be filled again from index 0
    // afterwards, but a failed Send does not keep the operations for another try.
    QJsonArray ops = std::exchange(FOps, QJsonArray());
    const int count = std::exchange(FCount, 0);
    if (count == 0)
        return 200;
    QJsonArray body { QStringLiteral("automaticTransaction"), RestBatchRowsPerTransaction };
    // The elements are appended one by one, since appending ops itself would nest it as a single
    // element. Deleting 5 and 7 from table T gives
    // ["automaticTransaction",2147483647,"DELETE@T",5,"DELETE@T",7].
    for (const QJsonValue& v : ops)
        body.append(v);
    TKzHttpRequest req;
    req.Method = "POST";
    req.Url = FClient.MethodUrl(QStringLiteral("Batch"));
    req.Body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    req.ContentType = "application/json; charset=UTF-8";
    req.TimeoutMs = FClient.TimeoutMs();
    req.MaxBodyBytes = FClient.MaxAnswerBytes();
    const TKzHttpResponse r = FClient.Send(req);
    if (!r.NetworkError.isEmpty())
        return 0;
    if (r.Status != 200)
        return r.Status;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Body);
    const QJsonArray results = doc.array();
    // Results are matched to operations by position alone, so an answer of another length cannot
    // be used. The 500 returned here is set on this side, although the server answered 200.
    if (!doc.isArray() || results.size() != count) {
        FClient.SetLastError(
            r.Status, QStringLiteral("The server's batch answer does not list every operation"));
        return 500;
    }
    for (const QJsonValue& v : results)
        aResults << v.toInteger();
    return 200;
}

// ------------------------------------------------------------------ the client's remote records

std::optional<TKzRemoteTable> TKzSqlHttpClient::ExecuteList(const QString& aSql, const QVariantList& aParams)
{
    QUrl url = RootUrl();
    QUrlQuery q;
    // The SQL is percent-encoded before it goes into the query, so that characters with a meaning
    // there survive: a plus sign travels as %2B and cannot be read as a space, and an ampersand
    // does not start a new item.
    q.addQueryItem(QStringLiteral("sql"), QString::fromLatin1(QUrl::toPercentEncoding(aSql)));
    if (!aParams.isEmpty())
        q.addQueryItem(QStringLiteral("params"),
            QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(
                QJsonDocument(QJsonArray::fromVariantList(aParams)).toJson(QJsonDocument::Compact)))));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    TKzHttpRequest req;
    req.Url = url;
    req.TimeoutMs = FTimeoutMs;
    req.RetryOnceOnTimeout = true;
    req.MaxBodyBytes = FMaxAnswerBytes;
    TKzHttpResponse r = Send(req);
    if (!r.Ok())
        return std::nullopt;
    // This check comes before the parse, so an oversized answer is refused before a JSON tree is
    // built from it.
    if (RestValueCountAbove(r.Body, KzMaxRemoteTableValues)) {
        SetLastError(r.Status,
            QStringLiteral("The server's answer holds more than %1 values").arg(KzMaxRemoteTableValues));
        return std::nullopt;
    }
    // The exchange takes the bytes out of r, so they are freed once parsed and do not stay in
    // memory beside the table built below.
    const QJsonObject o = QJsonDocument::fromJson(std::exchange(r.Body, QByteArray())).object();
    const int fieldCount = o.value(QLatin1String("fieldCount")).toInt(-1);
    const QJsonArray values = o.value(QLatin1String("values")).toArray();
    // The values form one flat array, the column names first and then the cells row by row. With
    // fieldCount 2, ["ID","Name",1,"a",2,"b"] has 6 values: two names and two rows. Names alone
    // make a valid table without rows. Text that is not JSON ends here too, as its missing
    // fieldCount reads as -1.
    if (fieldCount <= 0 || values.size() < fieldCount || values.size() % fieldCount != 0) {
        SetLastError(r.Status, QStringLiteral("The server's answer is not a result table"));
        return std::nullopt;
    }
    TKzRemoteTable t;
    for (int i = 0; i < fieldCount; ++i)
        t.Fields << values[i].toString();
    t.Cells.reserve(values.size() - fieldCount);
    for (qsizetype i = fieldCount; i < values.size(); ++i)
        t.Cells << values[i].toVariant();
    return t;
}

// Returns -1 on failure, so that 0 can mean no matching rows. aWhereClause goes into the SQL as it
// stands; its values belong in aParams.
qint64 TKzSqlHttpClient::QueryRowCount(
    const QString& aTableName, const QString& aWhereClause, const QVariantList& aParams)
{
    if (!RestIsPlainIdentifier(aTableName)) {
        SetLastError(0, QStringLiteral("Not a table name: %1").arg(aTableName));
        return -1;
    }
    QString sql = QStringLiteral("SELECT COUNT(ID) FROM %1").arg(aTableName);
    if (!aWhereClause.isEmpty())
        sql += QStringLiteral(" WHERE ") + aWhereClause;
    const std::optional<TKzRemoteTable> t = ExecuteList(sql, aParams);
    if (!t || t->RowCount() == 0)
        return -1;
    bool ok = false;
    const qint64 n = t->Value(0, 0).toLongLong(&ok);
    return ok ? n : -1;
}

qint64 TKzSqlHttpClient::BatchAddSingleRecord(TKzBaseRecord& aRecord, bool aGenIdBeforeSend)
{
    // An ID made here stays in aRecord even when the add fails.
    if (aGenIdBeforeSend && !aRecord.HasValidId())
        aRecord.ID = GenUID();
    TKzRestBatch batch(*this);
    batch.Add(aRecord);
    QList<qint64> results;
    if (batch.Send(results) != 200 || results.isEmpty()
        || std::any_of(results.begin(), results.end(), [](qint64 v) { return v <= 0; }))
        return 0;
    // Without an ID of its own, the record gets the server's result as the return value only;
    // aRecord.ID is not changed.
    return aRecord.HasValidId() ? aRecord.ID : results.first();
}

bool TKzSqlHttpClient::BatchUpdateSingleRecord(
    const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv, bool aDoNotUpdateAutoComputedFields)
{
    Q_UNUSED(aDoNotUpdateAutoComputedFields);
    const QStringList fields = RestSplitCsv(aCustomFieldsCsv);
    // Unknown names are refused before anything is sent, because KzRecordToJson would silently
    // leave them out.
    for (const QString& f : fields)
        if (aRecord.RecordClass().FieldIndex(f) < 0) {
            SetLastError(
                0, QStringLiteral("Table %1 has no field %2").arg(aRecord.RecordClass().TableName, f));
            return false;
        }
    TKzRestBatch batch(*this);
    batch.Update(aRecord, fields);
    QList<qint64> results;
    return batch.Send(results) == 200 && !results.isEmpty()
        && std::all_of(results.begin(), results.end(), [](qint64 v) { return v > 0; });
}

bool TKzSqlHttpClient::BatchDeleteSingleRecord(const TKzBaseRecord& aRecord)
{
    return BatchDeleteSingleRecord(aRecord.RecordClass(), aRecord.ID);
}

bool TKzSqlHttpClient::BatchDeleteSingleRecord(const TKzRecordClass& aClass, qint64 aId)
{
    return BatchDeleteMultipleRecords(aClass, { aId });
}

// True means the server answered for the whole batch; the results of the single deletes are not
// looked at. An empty list gives false and sends nothing.
bool TKzSqlHttpClient::BatchDeleteMultipleRecords(const TKzRecordClass& aClass, const QList<qint64>& aIds)
{
    if (aIds.isEmpty())
        return false;
    TKzRestBatch batch(*this);
    for (qint64 id : aIds)
        batch.Delete(aClass, id);
    QList<qint64> results;
    return batch.Send(results) == 200;
}

// The batch is created at first use and collects operations over several calls, such as those of
// AddToBatchDeleteQueue. Nothing leaves until its Send is called.
TKzRestBatch& TKzSqlHttpClient::PendingBatch()
{
    if (!FPendingBatch)
        FPendingBatch = std::make_unique<TKzRestBatch>(*this);
    return *FPendingBatch;
}

// False stands for a failed query as well as for an option that does not exist, and aValue is then
// left untouched.
bool TKzSqlHttpClient::ReadStringOption(const QString& aOptionId, QString& aValue)
{
    const TKzRecordClass& cls = TSQLKzOptionRecord::Class();
    const std::optional<TKzRemoteTable> t = ExecuteList(
        QStringLiteral("SELECT OptionValue FROM %1 WHERE OptionId = ?").arg(cls.TableName), { aOptionId });
    if (!t || t->RowCount() == 0)
        return false;
    aValue = t->Value(0, 0).toString();
    return true;
}

bool TKzSqlHttpClient::ContainsOption(const QString& aOptionId)
{
    QString value;
    return ReadStringOption(aOptionId, value);
}

bool TKzSqlHttpClient::ReadBoolOption(const QString& aOptionId, bool& aBoolValue)
{
    aBoolValue = false;
    QString text;
    if (!ReadStringOption(aOptionId, text))
        return false;
    bool ok = false;
    // Only the number 1 reads as true, with blanks around it allowed. Any other text, even "true",
    // gives false while the method still returns true, since the option exists.
    aBoolValue = text.trimmed().toInt(&ok) == 1 && ok;
    return true;
}

bool TKzSqlHttpClient::SaveStringOption(const QString& aOptionKey, const QString& aValue)
{
    TSQLKzOptionRecord* rec = TSQLKzOptionRecord::AllocFromPool();
    rec->ID = GenUID();
    rec->OptionId = aOptionKey;
    rec->OptionValue = aValue;
    qint64 id = 0;
    try {
        // The ID was set above, so no other is generated. The record goes back to the pool on both
        // paths, after an exception too, and must not be used after that.
        id = BatchAddSingleRecord(*rec, false);
    } catch (...) {
        TSQLKzOptionRecord::ReturnToPool(rec);
        throw;
    }
    TSQLKzOptionRecord::ReturnToPool(rec);
    return id > 0;
}

bool TKzSqlHttpClient::SaveIntegerOption(const QString& aOptionKey, int aValue)
{
    return SaveStringOption(aOptionKey, QString::number(aValue));
}

bool TKzSqlHttpClient::SaveBoolOption(const QString& aOptionKey, bool aValue)
{
    // True is stored as the text "1" and false as "0", the form ReadBoolOption expects.
    return SaveIntegerOption(aOptionKey, aValue ? 1 : 0);
}

// ------------------------------------------------------------------ records on a remote server

void TKzBaseRecord::AddToBatchDeleteQueue(TKzSqlHttpClient& aDb) const
{
    aDb.PendingBatch().Delete(RecordClass(), ID);
}

// The deletes go out at once in a batch of their own, so operations waiting in PendingBatch are
// neither sent nor lost. No prepared table, or one without rows, gives false.
bool TKzBaseRecord::BatchDeleteAllPreparedRows(TKzSqlHttpClient& aDb)
{
    const TKzRecordTable* table = GetInternalTable();
    if (!table || table->RowCount() == 0)
        return false;
    TKzRestBatch batch(aDb);
    for (TID id : table->Ids)
        batch.Delete(RecordClass(), id);
    QList<qint64> results;
    return batch.Send(results) == 200;
}
