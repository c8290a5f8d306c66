#include "panels/inbox/InboxDbTypesU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/KzDateTimeUtilsU.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <mutex>

const TKzRecordClass& TSQLInboxNote::Class()
{
    static const TKzRecordClass c = TKzRecordClass::Make<TSQLInboxNote>(QStringLiteral("InboxNote"),
        { KzField("Notes", &TSQLInboxNote::Notes), KzField("NoteType", &TSQLInboxNote::NoteType),
            KzField("DateCreated", &TSQLInboxNote::DateCreated, kfkDateTime),
            KzField("TagsCsv", &TSQLInboxNote::TagsCsv) },
        [](TKzSQLRestServerDB& aSvr) {
            aSvr.CreateSqlIndex(QStringLiteral("InboxNote"), { QStringLiteral("DateCreated") }, false);
            // The list reads everything but the text from this index alone:
            // a column stored after a huge text is reached only through it.
            // Binary order for the tags, so that other programs can write the
            // table without the program's own collation.
            if (!aSvr.ExecuteSql(QStringLiteral("CREATE INDEX IF NOT EXISTS IndexInboxNoteList ON "
                                                "InboxNote(DateCreated, NoteType, TagsCsv COLLATE BINARY)")))
                throw EKzDatabaseError(aSvr.LastErrorMessage());
        });
    return c;
}

void TSQLInboxNote::AssignFromNoteObject(const TInboxNote& aNote)
{
    ID = aNote.DbId;
    Notes = aNote.Notes;
    NoteType = aNote.NoteType;
    DateCreated = aNote.DateCreated;
    TagsCsv = aNote.TagsCsv;
}

void TSQLInboxNote::AssignToNoteObject(TInboxNote& aNote) const
{
    aNote.DbId = ID;
    aNote.Notes = Notes;
    aNote.NoteType = NoteType >= intNote && NoteType <= intEmail ? TInboxNoteType(NoteType) : intNote;
    aNote.DateCreated = DateCreated;
    aNote.TagsCsv = TagsCsv;
}

// ---------------------------------------------------------------- TInboxDb

TInboxDb::TInboxDb(const QString& aFileName)
    : TBaseDbSvr({ &TSQLInboxNote::Class() }, aFileName)
{
}

void TInboxDb::InitializeEngine()
{
    TBaseDbSvr::InitializeEngine();
    ExecuteSql(QStringLiteral("PRAGMA page_size=4096"));
    ExecuteSql(QStringLiteral("PRAGMA cache_size=10000"));
}

void TInboxDb::LoadNoteList(TInboxNoteList& aList)
{
    const QList<QVariantList> rows = SelectRows(
        QStringLiteral("SELECT ID, NoteType, DateCreated, TagsCsv FROM InboxNote ORDER BY DateCreated DESC"));
    // Only the beginning of each note's text is read: SQLite would bring a
    // whole value into memory (and count its characters) for a substr().
    // Three bytes of UTF-8 at most make one character of the list, so one
    // character more than is kept comes in whenever the note goes on.
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const QVariantList& row : rows)
        ids.append(row.value(0).toLongLong());
    const QList<std::pair<QByteArray, qint64>> heads
        = ReadValueHeads(QStringLiteral("InboxNote"), QStringLiteral("Notes"), ids, (ListedChars + 1) * 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList& row = rows[i];
        auto* note = new TInboxNote;
        note->DbId = ids[i];
        note->Notes = QString::fromUtf8(heads[i].first);
        if (note->Notes.size() > ListedChars || heads[i].first.size() < heads[i].second) {
            note->Notes.truncate(ListedChars);
            note->NotesComplete = false;
        }
        const int type = row.value(1).toInt();
        note->NoteType = type >= intNote && type <= intEmail ? TInboxNoteType(type) : intNote;
        note->DateCreated = KzDbValues::IsoToDateTime(row.value(2).toString());
        note->TagsCsv = row.value(3).toString();
        aList.Add(note);
    }
}

void TInboxDb::CompleteNote(TInboxNote& aNote)
{
    if (aNote.NotesComplete)
        return;
    const QList<QVariantList> rows
        = SelectRows(QStringLiteral("SELECT Notes FROM InboxNote WHERE ID = ?"), { aNote.DbId });
    if (!rows.isEmpty())
        aNote.Notes = rows.first().value(0).toString();
    aNote.NotesComplete = true;
}

void TInboxDb::AddInboxNote(TInboxNote& aNote)
{
    WrapWithTransaction([&] {
        TSQLInboxNote rec;
        rec.AssignFromNoteObject(aNote);
        rec.ID = 0;
        const TID id = AddSingleRecordToDb(rec);
        if (id <= 0)
            throw EKzDatabaseError(LastErrorMessage());
        aNote.DbId = id;
    });
}

void TInboxDb::UpdateInboxNote(const TInboxNote& aNote, const QString& aFieldsCsv)
{
    WrapWithTransaction([&] {
        TSQLInboxNote rec;
        rec.AssignFromNoteObject(aNote);
        if (!UpdateSingleRecord(rec, aFieldsCsv))
            throw EKzDatabaseError(LastErrorMessage());
    });
}

bool TInboxDb::DeleteNotesByDbIds(const QList<qint64>& aIds)
{
    bool all = true;
    WrapWithTransaction([&] {
        for (qint64 id : aIds)
            if (!DeleteSingleRecord(TSQLInboxNote::Class(), id)) {
                all = false;
                return;
            }
    });
    return all;
}

bool TInboxDb::DeleteNotes(const QList<TInboxNote*>& aNotes)
{
    QList<qint64> ids;
    for (const TInboxNote* n : aNotes)
        ids.append(n->DbId);
    return DeleteNotesByDbIds(ids);
}

// ---------------------------------------------------------------- the one database

namespace {
std::mutex GInboxDbLock;
std::unique_ptr<TInboxDb> GInboxDb;
} // namespace

QString InboxDbFileName() { return TmtAppPaths::GetInboxDbFileName(); }

TInboxDb& GetInboxDb()
{
    std::lock_guard<std::mutex> lock(GInboxDbLock);
    if (!GInboxDb) {
        const QString file = InboxDbFileName();
        const QFileInfo fi(file);
        // SQLite would follow it and write wherever it leads.
        if (fi.isSymLink())
            throw EKzDatabaseError(
                QStringLiteral("%1 is a symbolic link to %2, which this program did not make")
                    .arg(QDir::toNativeSeparators(file), fi.symLinkTarget()));
        if (fi.exists()) {
            // A file another program is writing cannot be opened for a moment.
            QDeadlineTimer deadline(3000);
            for (;;) {
                QFile f(file);
                if (f.open(QIODevice::ReadWrite) || deadline.hasExpired())
                    break;
                QThread::msleep(50);
            }
        }
        auto db = std::make_unique<TInboxDb>(file);
        db->Open();
        GInboxDb = std::move(db);
    }
    return *GInboxDb;
}

namespace {

// SQLite's own words in a failure of the database classes, which may wrap
// them ("... stayed locked for 3 seconds (file is not a database)."): the
// last text in parentheses at the end, or the whole message.
QString SqliteReason(const QString& aError)
{
    QString e = aError.trimmed();
    if (e.endsWith(u'.'))
        e.chop(1);
    const qsizetype open = e.lastIndexOf(QLatin1String(" ("));
    if (e.endsWith(u')') && open >= 0)
        return e.mid(open + 2, e.size() - open - 3);
    return aError.trimmed();
}

} // namespace

TInboxDbProblem InboxDbProblemOf(const QString& aError)
{
    if (aError.contains(QLatin1String("symbolic link")))
        return TInboxDbProblem::Link;
    const QString e = SqliteReason(aError).toLower();
    const auto has = [&e](const char* aText) { return e.contains(QLatin1String(aText)); };
    // What the file holds first: a failure to begin a write is reported as a
    // lock whatever SQLite found.
    if (has("not a database") || has("malformed") || has("corrupt") || has("no such column")
        || has("no such table") || has("has no column") || has("already exists") || has("mismatch")
        || has("cannot add") || has("cannot modify"))
        return TInboxDbProblem::Damaged;
    if (has("locked") || has("busy"))
        return TInboxDbProblem::Locked;
    return TInboxDbProblem::Other;
}

QString InboxDbProblemText(const QString& aFile, const QString& aError)
{
    const QString file = QDir::toNativeSeparators(aFile);
    switch (InboxDbProblemOf(aError)) {
    case TInboxDbProblem::Link:
        return QStringLiteral(
            "The inbox file %1 is a symbolic link to %2, which this program did not make, so "
            "the inbox does not open it. Remove the link, or put the file itself in its "
            "place, then press Try Again.")
            .arg(file, QFileInfo(aFile).symLinkTarget());
    case TInboxDbProblem::Locked:
        return QStringLiteral(
            "The inbox file %1 is locked by another program (another Brindlecove, or a "
            "database tool). The inbox tries again every few seconds; close that program to "
            "let it in.")
            .arg(file);
    case TInboxDbProblem::Damaged:
        return QStringLiteral(
            "The inbox file %1 is damaged or is not an inbox (%2). Its notes are not shown, "
            "and nothing is written to it. Move the file aside (the inbox then starts a new, "
            "empty one) or put back a copy from a backup, then press Try Again.")
            .arg(file, SqliteReason(aError));
    case TInboxDbProblem::None:
    case TInboxDbProblem::Other:
        break;
    }
    return QStringLiteral("The inbox file %1 cannot be used (%2). Check that the file and its folder can be "
                          "read and written, then press Try Again.")
        .arg(file, SqliteReason(aError));
}

void FreeInboxDb()
{
    std::lock_guard<std::mutex> lock(GInboxDbLock);
    GInboxDb.reset();
}

void AddDemoInboxNotes(TInboxNoteList& aList, TInboxDb& aDb)
{
    if (aList.Count() > 0)
        return;
    static const char* const keys[] = { "lngDemoInboxNote1", "lngDemoInboxNote3DragNDrop",
        "lngDemoInboxNoteDblClickEdit", "lngDemoInboxNoteKeys", "lngDemoInboxNoteCaptureHotKey" };
    TInboxNoteList added(false);
    try {
        aDb.WrapWithTransaction([&] {
            TDateTime date = Now();
            for (const char* key : keys) {
                auto note = std::make_unique<TInboxNote>();
                date = date - 1.0 + 60.0 / 86400.0;
                note->Notes = GetLangStr(QString::fromLatin1(key));
                note->TagsCsv = QStringLiteral("DemoTag");
                note->DateCreated = date;
                aDb.AddInboxNote(*note);
                added.Add(note.release());
            }
        });
    } catch (...) {
        added.SetOwnsObjects(true);
        throw;
    }
    for (int i = 0; i < added.Count(); ++i)
        aList.Add(added.Items(i));
}
