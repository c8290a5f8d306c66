#pragma once

// Inside the database layer only: what a server shares with the connections
// of its threads, and the SQL text and value forms of record classes.

#include "kz/db/KzMormotUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

struct sqlite3;

// Owned by the server (shared with the thread-local connection records, which
// only hold it weakly).
struct TKzDbShared {
    quint64 Serial = 0;
    std::mutex Lock; // guards Connections
    QSet<QString> Connections; // names of the open connections of every thread
    std::mutex LogLock; // guards the log members
    std::atomic<bool> Logging { false };
    std::unique_ptr<QFile> LogFile;
    int FlushSeconds = 0;
    QElapsedTimer SinceFlush;
};

// One thread's connection to one server.
struct TKzDbThreadConn {
    std::weak_ptr<TKzDbShared> Shared;
    QString Name;
    sqlite3* Handle = nullptr;
    QString LastError;
    int SavepointDepth = 0;
};

namespace KzDbPriv {
bool IsIdentifier(const QString& aName);
// "name" TYPE [COLLATE ...]
QString ColumnDef(const TKzRecordClass& aClass, const TKzFieldDesc& aField);
// A field's value as it is bound, and a column's value as the field takes it.
QVariant ToDb(const TKzFieldDesc& aField, const QVariant& aValue);
QVariant FromDb(const TKzFieldDesc& aField, const QVariant& aValue);
QString SelectSql(const TKzRecordClass& aClass);
QString InsertSql(const TKzRecordClass& aClass, bool aWithId);
QString UpdateSql(const TKzRecordClass& aClass, const QList<int>& aFields);
QString DeleteSql(const TKzRecordClass& aClass);
}
