#pragma once

// A small image library for the tests: picture files in category folders and
// the keyword index "clipartidx.db" with its table filenames(fileName, keyword),
// as the library is delivered.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <functional>

namespace BrcImageLib {

using TRows = QList<QPair<QString, QString>>; // fileName, keyword

// UTF-8 texts as a QStringList.
inline QStringList Strs(std::initializer_list<const char*> aTexts)
{
    QStringList out;
    for (const char* t : aTexts)
        out << QString::fromUtf8(t);
    return out;
}

// A PNG picture of aColor (with a darker frame) at aPath; folders are made.
inline bool MakePicture(const QString& aPath, const QColor& aColor, const QSize& aSize = QSize(40, 30))
{
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QImage img(aSize, QImage::Format_ARGB32);
    img.fill(aColor);
    for (int x = 0; x < aSize.width(); ++x) {
        img.setPixelColor(x, 0, aColor.darker(200));
        img.setPixelColor(x, aSize.height() - 1, aColor.darker(200));
    }
    return img.save(aPath, "PNG");
}

// Runs aWork on a fresh connection to aDbFile (created when missing).
inline bool WithDb(const QString& aDbFile, const std::function<bool(QSqlDatabase&)>& aWork)
{
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(aDbFile);
        ok = db.open() && aWork(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The index with aRows, in order (a new file: an existing one is replaced).
inline bool MakeIndex(const QString& aDbFile, const TRows& aRows)
{
    QFile::remove(aDbFile);
    QDir().mkpath(QFileInfo(aDbFile).absolutePath());
    return WithDb(aDbFile, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE filenames (fileName TEXT, keyword TEXT)")))
            return false;
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO filenames (fileName, keyword) VALUES (?, ?)"));
        for (const auto& r : aRows) {
            q.bindValue(0, r.first);
            q.bindValue(1, r.second);
            if (!q.exec())
                return false;
        }
        return db.commit();
    });
}

// The index's rows as "fileName|keyword", in table order.
inline QStringList IndexRows(const QString& aDbFile)
{
    QStringList out;
    WithDb(aDbFile, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT fileName, keyword FROM filenames ORDER BY rowid"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return true;
    });
    return out;
}

} // namespace BrcImageLib
