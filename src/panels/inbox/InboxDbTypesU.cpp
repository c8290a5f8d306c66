#include "panels/inbox/InboxDbTypesU.h"

#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "kz/KzDateTimeUtilsU.h"

#include <QDeadlineTimer>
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
    TSQLInboxNote rec;
    const int rows
        = RetrieveEach(rec, QString(), {}, QStringLiteral("DateCreated DESC"), [&](const TKzBaseRecord&) {
              auto* note = new TInboxNote;
              rec.AssignToNoteObject(*note);
              aList.Add(note);
          });
    if (rows < 0)
        throw EKzDatabaseError(LastErrorMessage());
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

QString InboxDbFileName() { return TmtApp::GetInboxDbFileName(); }

TInboxDb& GetInboxDb()
{
    std::lock_guard<std::mutex> lock(GInboxDbLock);
    if (!GInboxDb) {
        const QString file = InboxDbFileName();
        if (QFileInfo::exists(file)) {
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
