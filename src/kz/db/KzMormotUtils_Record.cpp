// The record side of the database layer: field descriptors, records filled
// with several rows, the options table and its record pool, column settings
// and the stored forms of values.

#include "kz/db/KzMormotUtils.h"

#include "kz/KzUtils.h"
#include "kz/db/KzDbPrivU.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

// ---------------------------------------------------------------- stored values

namespace {
// Julian day number of day 0 in a TDateTime, so a date converts by plain addition or subtraction:
// 1900-01-01 is Julian day 2415021 and becomes day 2.
constexpr qint64 DelphiEpochJulianDay = 2415019; // 1899-12-30
constexpr qint64 MsPerDay = 86400000;

// Clears aOk on a missing or non-digit character but never sets it, so one flag can gather the
// result of several calls. Reading past the end yields a null QChar, which fails the digit test,
// so callers needn't check the length first.
int Digits(QStringView aText, qsizetype aPos, int aCount, bool& aOk)
{
    int v = 0;
    for (int i = 0; i < aCount; ++i) {
        const QChar c = aPos + i < aText.size() ? aText[aPos + i] : QChar();
        if (c < u'0' || c > u'9') {
            aOk = false;
            return 0;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Fills the field from its last digit backwards, which gives leading zeros (7 in width 2 becomes
// "07"), then moves aOut past it. Digits that don't fit the width are dropped, hence the year
// check in DateTimeToIso.
void Put(QChar*& aOut, int aValue, int aWidth)
{
    for (int i = aWidth - 1; i >= 0; --i) {
        aOut[i] = QChar(u'0' + aValue % 10);
        aValue /= 10;
    }
    aOut += aWidth;
}
} // namespace

QString KzDbValues::DateTimeToIso(TDateTime aValue)
{
    // Days before the epoch count backwards while the fraction stays the time of day.
    qint64 days = qint64(aValue);
    // The fraction is taken without its sign: -1.25 gives day -1 and 0.25 of a day, so
    // 1899-12-29T06:00:00.000.
    qint64 ms = qint64(std::llround(std::abs(aValue - double(days)) * double(MsPerDay)));
    // Rounding can reach a full day when the time is within half a millisecond of midnight. The
    // carry moves away from zero, as the day count of a negative value does; without it the hour
    // would print as 24.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        days += aValue < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(DelphiEpochJulianDay + days);
    // The text has exactly four places for the year, so a date outside that range gives an empty
    // string instead of a cut one.
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return QString();
    QString s(23, Qt::Uninitialized);
    QChar* p = s.data();
    Put(p, d.year(), 4);
    *p++ = u'-';
    Put(p, d.month(), 2);
    *p++ = u'-';
    Put(p, d.day(), 2);
    *p++ = u'T';
    Put(p, int(ms / 3600000), 2);
    *p++ = u':';
    Put(p, int(ms / 60000 % 60), 2);
    *p++ = u':';
    Put(p, int(ms / 1000 % 60), 2);
    *p++ = u'.';
    Put(p, int(ms % 1000), 3);
    return s;
}

// Accepts a date alone (10 characters), or with minutes (16), seconds (19) or milliseconds (23),
// split by T or a blank. Other lengths and malformed parts return 0, which is also the value of
// 1899-12-30 at midnight, so a caller can't tell the two apart.
TDateTime KzDbValues::IsoToDateTime(QStringView aText)
{
    bool ok = aText.size() >= 10 && aText[4] == u'-' && aText[7] == u'-';
    const int y = Digits(aText, 0, 4, ok);
    const int mo = Digits(aText, 5, 2, ok);
    const int d = Digits(aText, 8, 2, ok);
    int h = 0, mi = 0, s = 0, ms = 0;
    if (ok && aText.size() > 10) {
        ok = (aText[10] == u'T' || aText[10] == u' ') && aText.size() >= 16 && aText[13] == u':';
        h = Digits(aText, 11, 2, ok);
        mi = Digits(aText, 14, 2, ok);
        if (ok && aText.size() > 16) {
            ok = aText[16] == u':';
            s = Digits(aText, 17, 2, ok);
            if (ok && aText.size() > 19) {
                ok = aText[19] == u'.' && aText.size() == 23;
                ms = Digits(aText, 20, 3, ok);
            }
        }
    }
    const QDate date(y, mo, d);
    if (!ok || !date.isValid() || h > 23 || mi > 59 || s > 59)
        return 0;
    const double frac = double(((h * 60 + mi) * 60 + s) * 1000 + ms) / double(MsPerDay);
    const qint64 days = date.toJulianDay() - DelphiEpochJulianDay;
    // Mirrors DateTimeToIso: before the epoch the time is subtracted, so 1899-12-29 06:00 gives -1
    // - 0.25 = -1.25.
    return days < 0 ? double(days) - frac : double(days) + frac;
}

// ---------------------------------------------------------------- record classes

int TKzRecordClass::FieldIndex(const QString& aName) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(aName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Throws on the first rule broken. The server constructor runs this for its whole model, because
// table and field names are later pasted into SQL text, where they can't be bound as parameters.
void TKzRecordClass::Check() const
{
    if (!KzDbPriv::IsIdentifier(TableName))
        throw Exception(QStringLiteral("Invalid table name: %1").arg(TableName));
    if (Fields.size() > 64)
        throw Exception(QStringLiteral("Too many fields in table %1").arg(TableName));
    QSet<QString> seen;
    for (const TKzFieldDesc& f : Fields) {
        // SQLite ignores case in column names, so "Name" and "NAME" count as duplicates. ID is
        // refused because the table gets its own ID key column, and rowid because SQLite uses it
        // for that same key.
        const QString lower = f.Name.toLower();
        if (!KzDbPriv::IsIdentifier(f.Name) || lower == QLatin1String("id") || lower == QLatin1String("rowid")
            || seen.contains(lower))
            throw Exception(QStringLiteral("Invalid field name %1 in table %2").arg(f.Name, TableName));
        seen.insert(lower);
    }
}

// ---------------------------------------------------------------- records

TKzBaseRecord::~TKzBaseRecord() = default;

TID TKzBaseRecord::GenerateUID() { return TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000); }

QVariant TKzBaseRecord::FieldValue(int aIndex) const { return RecordClass().Fields.at(aIndex).Get(*this); }

void TKzBaseRecord::SetFieldValue(int aIndex, const QVariant& aValue)
{
    RecordClass().Fields.at(aIndex).Set(*this, aValue);
}

// The copy carries the ID of the source too, so it stands for the same row until the caller
// changes the ID. Rows held from a fill are not copied.
std::unique_ptr<TKzBaseRecord> TKzBaseRecord::CloneAsNewCopy() const
{
    std::unique_ptr<TKzBaseRecord> copy = RecordClass().NewRecord();
    copy->AssignPublishedPropsFrom(*this);
    return copy;
}

void TKzBaseRecord::AssignPublishedPropsFrom(const TKzBaseRecord& aSrc, const QString& aExcludedFieldsCSV)
{
    const TKzRecordClass& cls = RecordClass();
    // Classes are compared by address, so each record type must hand out one single descriptor
    // object, as the static in TSQLKzOptionRecord::Class does.
    if (&aSrc.RecordClass() != &cls)
        throw Exception(QStringLiteral("Cannot assign a record of table %1 to one of table %2")
                            .arg(aSrc.RecordClass().TableName, cls.TableName));
    // Copied whatever the exclusion list says, since ID is not among the fields that FieldIndex
    // searches.
    ID = aSrc.ID;
    // Names are trimmed and matched without case, so "OptionId, optionvalue" excludes both fields
    // of an option record. Unknown names are skipped without an error.
    QSet<int> excluded;
    for (const QString& name : aExcludedFieldsCSV.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int i = cls.FieldIndex(name.trimmed());
        if (i >= 0)
            excluded.insert(i);
    }
    for (int i = 0; i < cls.Fields.size(); ++i)
        if (!excluded.contains(i))
            cls.Fields[i].Set(*this, cls.Fields[i].Get(aSrc));
}

QJsonObject TKzBaseRecord::ToJsonObject() const
{
    QJsonObject o;
    o.insert(QStringLiteral("ID"), QJsonValue(ID));
    const TKzRecordClass& cls = RecordClass();
    for (const TKzFieldDesc& f : cls.Fields) {
        const QVariant v = f.Get(*this);
        switch (f.Kind) {
        case kfkDateTime:
            // Dates go out as ISO text; one outside the years DateTimeToIso can write becomes an
            // empty string.
            o.insert(f.Name, KzDbValues::DateTimeToIso(v.toDouble()));
            break;
        case kfkBlob:
            // JSON has no binary type, so the bytes travel as Base64 text.
            o.insert(f.Name, QString::fromLatin1(v.toByteArray().toBase64()));
            break;
        default:
            o.insert(f.Name, QJsonValue::fromVariant(v));
        }
    }
    return o;
}

QString TKzBaseRecord::GetDataAsJsonString() const
{
    return QString::fromUtf8(QJsonDocument(ToJsonObject()).toJson(QJsonDocument::Indented));
}

QString TKzBaseRecord::GetFieldValuesAsJsonString() const
{
    return QString::fromUtf8(QJsonDocument(ToJsonObject()).toJson(QJsonDocument::Compact));
}

bool TKzBaseRecord::ValidateData(QString& aErrMsg, bool aFillDefaultValuesIfNotYet)
{
    Q_UNUSED(aFillDefaultValuesIfNotYet);
    aErrMsg.clear();
    return true;
}

// ---- a record filled with several rows

bool TKzBaseRecord::FillPrepare(
    TKzSQLRestServerDB& aDb, const QString& aWhereSql, const QVariantList& aParams)
{
    // Rows are collected in a separate table that replaces FTable only after reading ends, so an
    // exception while reading leaves the earlier rows in place.
    auto table = std::make_unique<TKzRecordTable>();
    const int fieldCount = int(RecordClass().Fields.size());
    aDb.RetrieveEach(*this, aWhereSql, aParams, QString(), [&](const TKzBaseRecord& aRec) {
        table->Ids.append(aRec.ID);
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(aRec.FieldValue(i));
        table->Rows.append(std::move(row));
    });
    FTable = std::move(table);
    FFillRow = -1;
    // Loads the first row at once and returns false when there is none. The next FillOne therefore
    // moves to the second row.
    return FillRow(0);
}

bool TKzBaseRecord::FillRow(int aRow)
{
    // A row outside the table changes neither the record nor FFillRow, so after the last row
    // FillOne keeps returning false and the record still shows that row.
    if (!FTable || aRow < 0 || aRow >= FTable->RowCount())
        return false;
    ID = FTable->Ids[aRow];
    const QVariantList& row = FTable->Rows[aRow];
    for (int i = 0; i < row.size(); ++i)
        SetFieldValue(i, row[i]);
    FFillRow = aRow;
    return true;
}

bool TKzBaseRecord::FillOne() { return FillRow(FFillRow + 1); }

bool TKzBaseRecord::LocateByID(TID aId)
{
    if (!FTable)
        return false;
    // A binary search, which needs the rows filled in ascending ID order. With IDs 3, 7, 9 a
    // search for 8 stops at 9, finds it different and returns false without moving.
    const auto it = std::lower_bound(FTable->Ids.cbegin(), FTable->Ids.cend(), aId);
    if (it == FTable->Ids.cend() || *it != aId)
        return false;
    return FillRow(int(it - FTable->Ids.cbegin()));
}

bool TKzBaseRecord::LocateRow(const QVariant& aValue, int aFieldIndex, int aStartRow, bool aCaseSensitive)
{
    if (!FTable || aFieldIndex < 0 || aFieldIndex >= RecordClass().Fields.size())
        return false;
    // Both sides are compared as text, so the number 5 matches "5" and a null value matches an
    // empty string. Without a match the current row stays.
    const QString wanted = aValue.toString();
    const Qt::CaseSensitivity cs = aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = std::max(0, aStartRow); r < FTable->RowCount(); ++r)
        if (FTable->Rows[r][aFieldIndex].toString().compare(wanted, cs) == 0)
            return FillRow(r);
    return false;
}

bool TKzBaseRecord::LocateRow(
    const QVariant& aValue, const QString& aFieldName, int aStartRow, bool aCaseSensitive)
{
    const int idx = RecordClass().FieldIndex(aFieldName);
    return idx >= 0 && LocateRow(aValue, idx, aStartRow, aCaseSensitive);
}

bool TKzBaseRecord::IterateToEndAndFillWithFieldValue(QStringList& aStrings, const QString& aFieldName)
{
    const int idx = RecordClass().FieldIndex(aFieldName);
    if (idx >= 0) {
        // Starts from the first row wherever the record stood, and leaves it on the last one.
        FillRewind();
        while (FillOne())
            aStrings.append(FieldValue(idx).toString());
    }
    // Looks at the whole list, so entries that were there before the call also make it true.
    return !aStrings.isEmpty();
}

QString TKzBaseRecord::GetFieldValueAsCSVStringForAllRow(const QString& aFieldName, const QString& aSeparator)
{
    QStringList values;
    IterateToEndAndFillWithFieldValue(values, aFieldName);
    return values.join(aSeparator);
}

void TKzBaseRecord::AddToBatchDeleteQueue(TKzBatch& aBat) const { aBat.Delete(RecordClass(), ID); }

bool TKzBaseRecord::AddAllRowsToBatchDeleteQueue(TKzBatch& aBat)
{
    if (GetRowCount() == 0)
        return false;
    for (TID id : FTable->Ids)
        aBat.Delete(RecordClass(), id);
    return true;
}

bool TKzBaseRecord::BatchDeleteAllPreparedRows(TKzSQLRestServerDB& aDb)
{
    TKzBatch batch(aDb);
    if (!AddAllRowsToBatchDeleteQueue(batch))
        return false;
    QList<TID> results;
    // Returns false both when no rows are held and when Send answers with anything but 200.
    return batch.Send(results) == 200;
}

// ---------------------------------------------------------------- the options table

const TKzRecordClass& TSQLKzOptionRecord::Class()
{
    // Built once on first use, even with several threads, and kept at one address. The unique
    // index allows one row for each OptionId.
    static const TKzRecordClass c = TKzRecordClass::Make<TSQLKzOptionRecord>(QStringLiteral("KzOptionRecord"),
        { KzField("OptionId", &TSQLKzOptionRecord::OptionId),
            KzField("OptionValue", &TSQLKzOptionRecord::OptionValue) },
        [](TKzSQLRestServerDB& aSvr) {
            aSvr.CreateSqlIndex(QStringLiteral("KzOptionRecord"), { QStringLiteral("OptionId") }, true);
        });
    return c;
}

namespace {
// Five spare records, one per slot; a thread always uses the same slot.
struct TOptionPool {
    std::array<std::atomic<TSQLKzOptionRecord*>, 5> Slots {};
    ~TOptionPool()
    {
        for (auto& s : Slots)
            delete s.exchange(nullptr);
    }
    std::atomic<TSQLKzOptionRecord*>& Slot()
    {
        // Different threads can fall on the same slot (hashes 7 and 12 both give 2 with five
        // slots), so slots are only touched by atomic operations.
        return Slots[std::hash<std::thread::id>()(std::this_thread::get_id()) % Slots.size()];
    }
};
TOptionPool& OptionPool()
{
    static TOptionPool pool;
    return pool;
}
} // namespace

TSQLKzOptionRecord* TSQLKzOptionRecord::AllocFromPool()
{
    // The exchange empties the slot in one step, so two threads can't get the same record. A
    // pooled record still has the values of its last use, so callers can't count on empty fields.
    if (TSQLKzOptionRecord* r = OptionPool().Slot().exchange(nullptr))
        return r;
    return new TSQLKzOptionRecord;
}

void TSQLKzOptionRecord::ReturnToPool(TSQLKzOptionRecord* aRecord)
{
    if (!aRecord)
        return;
    std::atomic<TSQLKzOptionRecord*>& slot = OptionPool().Slot();
    TSQLKzOptionRecord* expected = nullptr;
    // Stores the record only if the slot is empty, and deletes it otherwise. Either way the caller
    // has given up ownership and must not touch it again.
    if (!slot.compare_exchange_strong(expected, aRecord))
        delete aRecord;
}

// ---------------------------------------------------------------- column settings

QString TKzColumnInfo::ToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("Visible"), Visible);
    o.insert(QStringLiteral("NewPosition"), NewPosition());
    o.insert(QStringLiteral("NewSize"), NewSize());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool TKzColumnInfo::FromJson(const QString& aJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(aJson.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // Each current value serves as the default, so a key that is missing or of the wrong type
    // leaves its setting alone: {"Visible":false} changes only Visible.
    Visible = o.value(QStringLiteral("Visible")).toBool(Visible);
    FNewPosition = o.value(QStringLiteral("NewPosition")).toInt(FNewPosition);
    FNewSize = o.value(QStringLiteral("NewSize")).toInt(FNewSize);
    return true;
}
