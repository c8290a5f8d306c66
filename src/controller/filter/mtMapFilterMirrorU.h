#pragma once

// The mirror of one map's topics in an in-memory SQLite database (the tables
// are described in mtSqlMapFilterU.h), and the read-only query of a filter
// condition against it. Used by TMapFilterSqlImplementor only.

#include "kz/KzTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class TMindMap;
class TmmTopic;
class QSqlQuery;

class TMapFilterMirror {
public:
    // Opens a new in-memory database under aConnectionName and creates the
    // tables. Raises Exception when the database cannot be opened.
    explicit TMapFilterMirror(const QString& aConnectionName);
    // Closes the database and removes the connection.
    ~TMapFilterMirror();
    TMapFilterMirror(const TMapFilterMirror&) = delete;
    TMapFilterMirror& operator=(const TMapFilterMirror&) = delete;

    const QString& ConnectionName() const { return FConnectionName; }
    // The mirror has been filled at least once.
    bool IsFilled() const { return FFilled; }

    // Writes what changed in aMap's topics since the last refresh, in one
    // transaction (rolled back, the mirror as before, when a write fails;
    // the Exception passes on).
    void Refresh(const TMindMap* aMap);
    // The ObjIds of the rows of "topics" for which aWhereSql holds (see
    // mtSqlMapFilterU.h for how the text is kept from changing anything).
    QSet<QString> Query(const QString& aWhereSql, const QVariantList& aParams);

    int LastTopicsWritten() const { return FLastWritten; }
    int LastTopicsDropped() const { return FLastDropped; }

    // What one topic puts into the tables.
    struct TRow {
        QStringList Text;
        QString Notes;
        bool Milestone = false;
        TDateTime StartDate = 0;
        TDateTime DueDate = 0;
        QList<QPair<int, QString>> Icons; // group kind, icon name
        QStringList Tags;
        QList<QPair<QString, QString>> Links; // display caption, address
        QStringList Attachments; // file names
        quint32 SeenInRefresh = 0;
    };

private:
    struct TStatements;

    void CreateTables();
    void WriteRow(const QString& aObjId, const TRow& aRow, const TRow* aOld);
    void DropRow(const QString& aObjId, const TRow& aOld);

    QString FConnectionName;
    QSqlDatabase FDb;
    std::unique_ptr<TStatements> FStatements;
    QHash<QString, TRow> FRows;
    quint32 FRefreshNo = 0;
    bool FFilled = false;
    int FLastWritten = 0;
    int FLastDropped = 0;
};
