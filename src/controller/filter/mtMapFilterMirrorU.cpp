/*
 * Keeps a copy of a map's filterable topic data in an in-memory SQLite database and runs filter
 * conditions against it. Refresh compares the topics with the rows remembered in FRows, writes
 * only the differences in one transaction, and updates FRows after the commit. FRows and the
 * tables must describe the same state, because WriteRow and DropRow decide from the remembered row
 * which child rows to delete. Query does not refresh by itself, so it answers for the map as it
 * was at the last successful Refresh.
 */
#include "controller/filter/mtMapFilterMirrorU.h"

#include "controller/filter/mtDirectFilterConditionU.h"

#include "model/glyphs/mtShapeU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// TDateTime (days since 1899-12-30) to a Julian day number.
constexpr double kJulianOffset = 2415018.5;

// Run in this order, so a table stands before its indexes. Only topics has a unique key; the child
// tables accept repeated rows, which is why the old ones are deleted explicitly before new ones
// are written.
const char* const kCreateScripts[] = {
    "create table topics (ObjId TEXT(32) primary key, TaskStatus INTEGER, TaskPriority INTEGER, Context "
    "text, "
    "TaskIsMileStone INTEGER, TaskStartDate real, TaskDueDate real, Text Text, Notes text, "
    "IsRes INTEGER default 0)",
    "create index idx_topics_notes on topics(Notes)",
    "create index idx_topics_text on topics(Text)",
    "create table hyperlinks (ObjId text(32), Caption TEXT, Url TEXT)",
    "create index idx_hyperlinks_ObjId on hyperlinks(ObjId)",
    "create table attachments (ObjId text(32), Caption text, FileName text)",
    "create index idx_attachments_ObjId on attachments(ObjId)",
    "create table TopicIcons (TopicId TEXT, IconGroup INTEGER, IconName TEXT)",
    "create index idx_TopicIcons_GroupAndName on TopicIcons(IconGroup, IconName)",
    "create index idx_TopicIcons_TopicId on TopicIcons(TopicId)",
    // Topics keep their tags ignoring case; the filter compares them the same way.
    "create table TopicTags (TopicId TEXT, TagName TEXT collate nocase)",
    "create index idx_TopicTags_Name on TopicTags(TagName)",
    "create index idx_TopicTags_TopicId on TopicTags(TopicId)",
};

[[noreturn]] void RaiseSqlError(const QSqlError& aError)
{
    // The fallback text keeps the exception from being raised with an empty message.
    const QString text = aError.text().trimmed();
    throw Exception(text.isEmpty() ? QStringLiteral("Database error") : text);
}

void ExecOrRaise(QSqlQuery& aQuery)
{
    if (!aQuery.exec())
        RaiseSqlError(aQuery.lastError());
}

void ExecOrRaise(QSqlDatabase& aDb, const QString& aSql)
{
    QSqlQuery q(aDb);
    if (!q.exec(aSql))
        RaiseSqlError(q.lastError());
}

QString LinkDisplayCaption(const TmmHyperLink* aLink)
{
    // Used both when a row is built and when it is compared, so a link without a caption is not
    // taken for a changed one on each refresh.
    return aLink->Caption().isEmpty() ? aLink->Url() : aLink->Caption();
}

// Whether aTopic would write exactly aRow (compared without building a row).
bool RowMatches(const TmmTopic* aTopic, const TMapFilterMirror::TRow& aRow)
{
    // Has to cover the same fields as RowOf: a field stored there but not compared here would
    // leave an outdated row in the database when only that field changes.
    if (aTopic->GetText() != aRow.Text || aTopic->GetExtraNotesText() != aRow.Notes
        || aTopic->Task().GetTaskIsMilestone() != aRow.Milestone
        || aTopic->Task().GetTaskStartDate() != aRow.StartDate
        || aTopic->Task().GetTaskDueDate() != aRow.DueDate)
        return false;
    const TmmIconList* icons = aTopic->GetIcons();
    // A missing list counts as an empty one. Once the sizes agree, the loop dereferences the list
    // only if the row has entries, and then the list exists. Entries are compared by position, so
    // a mere reordering also causes a rewrite.
    if ((icons ? icons->Count() : 0) != aRow.Icons.size())
        return false;
    for (int i = 0; i < aRow.Icons.size(); ++i) {
        const TmmIcon* icon = icons->Items(i);
        if (int(icon->UserIconGroupType()) != aRow.Icons[i].first || icon->IconName() != aRow.Icons[i].second)
            return false;
    }
    const THashedTagList* tags = aTopic->GetTags();
    if ((tags ? tags->Count() : 0) != aRow.Tags.size())
        return false;
    // Compared exactly, so changing a tag from Work to work rewrites the row even though the
    // TagName column ignores case.
    for (int i = 0; i < aRow.Tags.size(); ++i)
        if (tags->Get(i) != aRow.Tags[i])
            return false;
    const TmmHyperlinkList* links = aTopic->GetHyperlinkList();
    if ((links ? links->Count() : 0) != aRow.Links.size())
        return false;
    for (int i = 0; i < aRow.Links.size(); ++i) {
        const TmmHyperLink* link = links->Items(i);
        if (LinkDisplayCaption(link) != aRow.Links[i].first || link->Url() != aRow.Links[i].second)
            return false;
    }
    const TmmAttachList* files = aTopic->Attachments().GetAttachList();
    if ((files ? files->Count() : 0) != aRow.Attachments.size())
        return false;
    for (int i = 0; i < aRow.Attachments.size(); ++i)
        if (files->Items(i)->FileName() != aRow.Attachments[i])
            return false;
    return true;
}

TMapFilterMirror::TRow RowOf(const TmmTopic* aTopic)
{
    // SeenInRefresh is not filled in here; Refresh stamps the row once it has been committed.
    TMapFilterMirror::TRow row;
    row.Text = aTopic->GetText();
    row.Notes = aTopic->GetExtraNotesText();
    row.Milestone = aTopic->Task().GetTaskIsMilestone();
    row.StartDate = aTopic->Task().GetTaskStartDate();
    row.DueDate = aTopic->Task().GetTaskDueDate();
    if (const TmmIconList* icons = aTopic->GetIcons())
        for (int i = 0; i < icons->Count(); ++i)
            row.Icons.append({ int(icons->Items(i)->UserIconGroupType()), icons->Items(i)->IconName() });
    if (const THashedTagList* tags = aTopic->GetTags())
        for (int i = 0; i < tags->Count(); ++i)
            row.Tags.append(tags->Get(i));
    if (const TmmHyperlinkList* links = aTopic->GetHyperlinkList())
        for (int i = 0; i < links->Count(); ++i)
            row.Links.append({ LinkDisplayCaption(links->Items(i)), links->Items(i)->Url() });
    if (const TmmAttachList* files = aTopic->Attachments().GetAttachList())
        for (int i = 0; i < files->Count(); ++i)
            row.Attachments.append(files->Items(i)->FileName());
    return row;
}

// Switches the connection to read-only for a scope.
class TQueryOnlyScope {
public:
    explicit TQueryOnlyScope(QSqlDatabase& aDb)
        : FDb(aDb)
    {
        // If this raises, the object was never constructed and its destructor does not run.
        ExecOrRaise(FDb, QStringLiteral("pragma query_only = 1"));
    }
    ~TQueryOnlyScope()
    {
        // The result is not checked, because raising from a destructor during another exception
        // would end the program.
        QSqlQuery q(FDb);
        q.exec(QStringLiteral("pragma query_only = 0"));
    }
    TQueryOnlyScope(const TQueryOnlyScope&) = delete;
    TQueryOnlyScope& operator=(const TQueryOnlyScope&) = delete;

private:
    QSqlDatabase& FDb;
};

} // namespace

// The prepared statements of the refresh, reused row after row.
struct TMapFilterMirror::TStatements {
    // The tables must exist already, since SQLite resolves table and column names when a statement
    // is prepared.
    explicit TStatements(QSqlDatabase& aDb)
        : InsTopic(aDb)
        , InsIcon(aDb)
        , InsTag(aDb)
        , InsLink(aDb)
        , InsFile(aDb)
        , DelTopic(aDb)
        , DelIcons(aDb)
        , DelTags(aDb)
        , DelLinks(aDb)
        , DelFiles(aDb)
    {
        // ObjId is the primary key, so this both adds a new topic and overwrites an existing one
        // without a separate delete.
        Prepare(InsTopic,
            "replace into topics (ObjId,TaskStatus,TaskPriority,Context,TaskIsMileStone,TaskStartDate,"
            "TaskDueDate,Text,Notes, IsRes) values (?,?,?,?,?,?,?,?,?, ?)");
        // With no unique key on the child tables, "replace" acts as a plain insert here and in the
        // three statements below.
        Prepare(InsIcon, "replace into TopicIcons(TopicId, IconGroup, IconName) values (?, ?, ?)");
        Prepare(InsTag, "replace into TopicTags(TopicId, TagName) values (?, ?)");
        Prepare(InsLink, "replace into hyperlinks(ObjId,Caption,Url) values (?,?,?)");
        Prepare(InsFile, "replace into attachments(ObjId,FileName) values (?,?)");
        Prepare(DelTopic, "delete from topics where ObjId = ?");
        Prepare(DelIcons, "delete from TopicIcons where TopicId = ?");
        Prepare(DelTags, "delete from TopicTags where TopicId = ?");
        Prepare(DelLinks, "delete from hyperlinks where ObjId = ?");
        Prepare(DelFiles, "delete from attachments where ObjId = ?");
    }
    static void Prepare(QSqlQuery& aQuery, const char* aSql)
    {
        if (!aQuery.prepare(QString::fromLatin1(aSql)))
            RaiseSqlError(aQuery.lastError());
    }
    QSqlQuery InsTopic, InsIcon, InsTag, InsLink, InsFile;
    QSqlQuery DelTopic, DelIcons, DelTags, DelLinks, DelFiles;
};

TMapFilterMirror::TMapFilterMirror(const QString& aConnectionName)
    : FConnectionName(aConnectionName)
{
    // The name must differ between mirrors alive at the same time: adding a connection under a
    // name in use replaces the earlier one. The database lives only as long as this connection is
    // open.
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDb.setDatabaseName(QStringLiteral(":memory:"));
    if (!FDb.open()) {
        // The error is copied first, because the connection it comes from is about to be removed.
        const QSqlError error = FDb.lastError();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        RaiseSqlError(error);
    }
    try {
        CreateTables();
        FStatements = std::make_unique<TStatements>(FDb);
    } catch (...) {
        // The destructor does not run when a constructor raises, so the same teardown is done
        // here, in the same order: statements, connection handle, then the registered name.
        FStatements.reset();
        FDb.close();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        throw;
    }
}

TMapFilterMirror::~TMapFilterMirror()
{
    // Every query and copy of the connection goes before the connection is removed.
    FStatements.reset();
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TMapFilterMirror::CreateTables()
{
    for (const char* script : kCreateScripts)
        ExecOrRaise(FDb, QString::fromLatin1(script));
}

void TMapFilterMirror::WriteRow(const QString& aObjId, const TRow& aRow, const TRow* aOld)
{
    TStatements& s = *FStatements;
    // aOld is the row the tables hold now, or null for a new topic. Only child tables it has
    // entries in are cleared: an old row with two tags and no icons, links or attachments runs
    // just DelTags.
    if (aOld) {
        auto drop = [&aObjId](QSqlQuery& q) {
            q.bindValue(0, aObjId);
            ExecOrRaise(q);
        };
        if (!aOld->Icons.isEmpty())
            drop(s.DelIcons);
        if (!aOld->Tags.isEmpty())
            drop(s.DelTags);
        if (!aOld->Links.isEmpty())
            drop(s.DelLinks);
        if (!aOld->Attachments.isEmpty())
            drop(s.DelFiles);
    }
    // Bound to columns the mirror does not fill. An explicit null overrides a column default, so
    // IsRes is stored as null, not 0.
    const QVariant null;
    s.InsTopic.bindValue(0, aObjId);
    s.InsTopic.bindValue(1, null);
    s.InsTopic.bindValue(2, null);
    s.InsTopic.bindValue(3, null);
    s.InsTopic.bindValue(4, int(aRow.Milestone));
    // Day 45292 (2024-01-01) is stored as 2460310.5, the form Julianday returns, so the date-range
    // expressions can compare the two directly.
    s.InsTopic.bindValue(5, aRow.StartDate + kJulianOffset);
    s.InsTopic.bindValue(6, aRow.DueDate + kJulianOffset);
    // The row keeps the text as the topic gives it, for RowMatches; it is converted only for the
    // database.
    s.InsTopic.bindValue(7, StringsText(aRow.Text));
    s.InsTopic.bindValue(8, aRow.Notes);
    s.InsTopic.bindValue(9, null);
    ExecOrRaise(s.InsTopic);
    for (const auto& icon : aRow.Icons) {
        s.InsIcon.bindValue(0, aObjId);
        s.InsIcon.bindValue(1, icon.first);
        s.InsIcon.bindValue(2, icon.second);
        ExecOrRaise(s.InsIcon);
    }
    for (const QString& tag : aRow.Tags) {
        s.InsTag.bindValue(0, aObjId);
        s.InsTag.bindValue(1, tag);
        ExecOrRaise(s.InsTag);
    }
    for (const auto& link : aRow.Links) {
        s.InsLink.bindValue(0, aObjId);
        s.InsLink.bindValue(1, link.first);
        s.InsLink.bindValue(2, link.second);
        ExecOrRaise(s.InsLink);
    }
    for (const QString& file : aRow.Attachments) {
        s.InsFile.bindValue(0, aObjId);
        s.InsFile.bindValue(1, file);
        ExecOrRaise(s.InsFile);
    }
}

void TMapFilterMirror::DropRow(const QString& aObjId, const TRow& aOld)
{
    // Writing an empty row also puts the topic itself back into topics, so the delete from topics
    // has to come after it.
    WriteRow(aObjId, TRow(), &aOld); // the child rows go
    FStatements->DelTopic.bindValue(0, aObjId);
    ExecOrRaise(FStatements->DelTopic);
}

void TMapFilterMirror::Refresh(const TMindMap* aMap)
{
    // Find what changed first; the rows kept in memory change only once the
    // transaction is committed.
    const quint32 refreshNo = FRefreshNo + 1;
    std::vector<std::pair<QString, TRow>> written; // new rows of added or changed topics
    QSet<QString> newIds;
    qsizetype seen = 0;
    ForEachFilterTreeTopic(aMap, [&](const TmmTopic* t) {
        const QString& id = t->GetObjId();
        // An unknown id is queued as new. A known one is stamped, and queued only if its content
        // differs. FRows gets no insertions during the walk, so the iterator stays valid.
        auto it = FRows.find(id);
        if (it == FRows.end()) {
            // A second topic with an id already met in this refresh keeps the first one's row.
            if (newIds.contains(id))
                return;
            newIds.insert(id);
            written.emplace_back(id, RowOf(t));
            return;
        }
        // Already stamped in this refresh: for topics sharing an id, the first one met decides the
        // content.
        if (it->SeenInRefresh == refreshNo)
            return;
        it->SeenInRefresh = refreshNo;
        ++seen;
        if (!RowMatches(t, *it))
            written.emplace_back(id, RowOf(t));
    });
    std::vector<QString> dropped;
    // Equal counts mean that each remembered id was met again, so the scan is skipped. With 5
    // remembered ids, of which 4 are met along with 2 new ones, seen is 4 and the scan finds the
    // one to drop.
    if (seen != FRows.size())
        for (auto it = FRows.cbegin(); it != FRows.cend(); ++it)
            if (it->SeenInRefresh != refreshNo)
                dropped.push_back(it.key());

    if (!written.empty() || !dropped.empty()) {
        if (!FDb.transaction())
            RaiseSqlError(FDb.lastError());
        try {
            for (const auto& w : written) {
                // FRows still holds the state before this refresh, which tells WriteRow what child
                // rows are in the tables; a new id gives null.
                auto old = FRows.constFind(w.first);
                WriteRow(w.first, w.second, old == FRows.cend() ? nullptr : &*old);
            }
            for (const QString& id : dropped)
                DropRow(id, FRows.value(id));
            if (!FDb.commit())
                RaiseSqlError(FDb.lastError());
        } catch (...) {
            // Brings the tables back to what the unchanged FRows describes, so the next refresh
            // finds the same differences and tries again.
            FDb.rollback();
            // The marks of this refresh stay behind harmlessly: the next
            // refresh uses a new number.
            FRefreshNo = refreshNo;
            throw;
        }
    }
    for (auto& w : written) {
        w.second.SeenInRefresh = refreshNo;
        FRows.insert(w.first, std::move(w.second));
    }
    for (const QString& id : dropped)
        FRows.remove(id);
    FRefreshNo = refreshNo;
    FFilled = true;
    // Both figures count topics, not table rows.
    FLastWritten = int(written.size());
    FLastDropped = int(dropped.size());
}

// aWhereSql must not be empty, as "where ()" is a syntax error and raises; an empty condition from
// WriteFilterConditionSql has to be handled by the caller.
QSet<QString> TMapFilterMirror::Query(const QString& aWhereSql, const QVariantList& aParams)
{
    QSet<QString> ids;
    // Declared before the query, so it is destroyed after it and writing is allowed again only
    // once the select is finished. A condition that tried to write would fail and raise.
    TQueryOnlyScope readOnly(FDb);
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    // The driver refuses a text with more than one statement.
    if (!q.prepare(QStringLiteral("select ObjId from topics where (") + aWhereSql + u')'))
        RaiseSqlError(q.lastError());
    // Values are matched to the "?" marks by position alone, so aParams must keep the order in
    // which the condition was written.
    for (int i = 0; i < aParams.size(); ++i)
        q.bindValue(i, aParams[i]);
    ExecOrRaise(q);
    while (q.next())
        ids.insert(q.value(0).toString());
    return ids;
}
