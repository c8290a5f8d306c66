#pragma once

// The inbox database: the file "Inbox.db" in the per-user data folder, one
// table "InboxNote" (Notes, NoteType, DateCreated, TagsCsv), indexed on
// DateCreated. Every write runs in a transaction (a savepoint inside one the
// caller opened); a write that fails raises EKzDatabaseError with the reason.
//
// GetInboxDb creates the one database object on first use, from any thread
// (the inbox sidebar's first load runs on a worker); later calls come from
// the user-interface thread. Each thread talks to the file through its own
// connection.

#include "kz/db/KzMormotUtils.h"
#include "panels/inbox/InboxDataTypesU.h"

class TSQLInboxNote : public TKzBaseRecord {
public:
    QString Notes;
    int NoteType = intNote;
    TDateTime DateCreated = 0;
    QString TagsCsv;

    static const TKzRecordClass& Class();
    const TKzRecordClass& RecordClass() const override { return Class(); }

    void AssignFromNoteObject(const TInboxNote& aNote);
    void AssignToNoteObject(TInboxNote& aNote) const;
};

// A local database with a default file name in the per-user data folder.
class TBaseDbSvr : public TKzSQLRestServerDB {
public:
    using TKzSQLRestServerDB::TKzSQLRestServerDB;
    virtual QString GetDefaultDbFileName() const { return QString(); }
};

class TInboxDb : public TBaseDbSvr {
public:
    explicit TInboxDb(const QString& aFileName);
    QString GetDefaultDbFileName() const override { return QStringLiteral("Inbox.db"); }

    // Appends one new note per row, newest first. Of a note longer than
    // ListedChars characters only that many are read (NotesComplete false),
    // so that a huge note costs the list no more than a short one.
    void LoadNoteList(TInboxNoteList& aList);
    // Reads the rest of a note that LoadNoteList read only in part.
    void CompleteNote(TInboxNote& aNote);
    // Characters of a note read for the list.
    static constexpr int ListedChars = 4096;
    // The longest note the inbox takes in (characters).
    static constexpr int MaxNoteChars = 100000;
    // Stores the note and sets its DbId.
    void AddInboxNote(TInboxNote& aNote);
    // Writes the columns named in aFieldsCsv (e.g. "Notes") of the note's row.
    void UpdateInboxNote(const TInboxNote& aNote, const QString& aFieldsCsv);
    // Deletes the rows one by one in list order inside one transaction; the
    // first delete that fails stops the rest and gives false (the ones before
    // it stay deleted).
    bool DeleteNotesByDbIds(const QList<qint64>& aIds);
    bool DeleteNotes(const QList<TInboxNote*>& aNotes);

protected:
    // Page size 4096 bytes (for a new file) and a cache of 10000 pages.
    void InitializeEngine() override;
};

// The inbox database, opened on first use (waiting up to 3 s for a file that
// another program holds). Raises EKzDatabaseError when it cannot be opened,
// with a message that says what is wrong with which file and what the person
// can do (InboxDbProblem); a symbolic link at the file's name is refused.
TInboxDb& GetInboxDb();

// What keeps the inbox database from being used.
enum class TInboxDbProblem { None, Locked, Damaged, Link, Other };
// The kind of a failure whose message (of SQLite, through the database
// classes) is aError.
TInboxDbProblem InboxDbProblemOf(const QString& aError);
// The words the inbox shows for a failure aError of the file aFile.
QString InboxDbProblemText(const QString& aFile, const QString& aError);
// Closes it (at program end, and in tests before the file is replaced).
void FreeInboxDb();
// The file GetInboxDb opens.
QString InboxDbFileName();

// When aList is empty, stores and appends the five demo notes (tag "DemoTag",
// newest first) in one transaction.
void AddDemoInboxNotes(TInboxNoteList& aList, TInboxDb& aDb);
