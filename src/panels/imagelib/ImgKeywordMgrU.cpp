/*
 * Searches and prunes an SQLite table that maps keywords to picture paths relative to the library
 * root. Searching and both forms of deletion first go through OpenIndexDb, which does nothing
 * while the connection is open. Later steps fetch that connection from Qt's registry by
 * FConnectionName, so no database handle is kept as a member. Deleting by prefix reports SQL
 * failures by raising, while deleting by list answers False.
 */
#include "panels/imagelib/ImgKeywordMgrU.h"

#include "panels/imagelib/mtLibraryFoldersU.h"
#include "panels/imagelib/mtLibrarySidebarU.h"

#include "common/MyUtils.h"
#include "common/mtAppPathsU.h"
#include "model/types/mmSingletonU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

TImgKeywordMgr* gInstance = nullptr;

const QString kIndexName = QStringLiteral("clipartidx.db");

// A relative path from the index that stays inside the library root.
bool IsInsideRoot(const QString& aRelative)
{
    if (aRelative.isEmpty() || QDir::isAbsolutePath(aRelative))
        return false;
    // cleanPath folds inner "..": "a/../b.png" becomes "b.png" and passes, "a/../../b.png" becomes
    // "../b.png" and is refused. A name such as "..a/b.png" passes, as its dots are not a whole
    // path part.
    const QString clean = QDir::cleanPath(aRelative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

[[noreturn]] void Fail(const QSqlError& aError) { throw Exception(aError.text()); }

} // namespace

TImgKeywordMgr* TImgKeywordMgr::AccessInstance(int aRequest)
{
    return mmAccessInstance(gInstance, aRequest, [] { return new TImgKeywordMgr(true); });
}

// With no instance this deletes nullptr, which does nothing. The destructor clears gInstance, so a
// later Instance() call can create a new object.
void TImgKeywordMgr::ReleaseInstance() { delete AccessInstance(0); }

TImgKeywordMgr::TImgKeywordMgr()
{
    throw Exception(
        QStringLiteral("Access class %1 through Instance only").arg(QStringLiteral("TImgKeywordMgr")));
}

// The unused bool only sets this constructor apart from the public one that raises. The random
// suffix keeps the name from replacing another connection in Qt's process-wide registry.
TImgKeywordMgr::TImgKeywordMgr(bool)
    : FConnectionName(QStringLiteral("clipartidx-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TImgKeywordMgr::~TImgKeywordMgr()
{
    if (gInstance == this)
        gInstance = nullptr;
    Close();
}

QString TImgKeywordMgr::IndexFileName()
{
    const QString inLibrary = TmtLibraryFolders::ImagesFolder() + QLatin1Char('/') + kIndexName;
    if (QFileInfo::exists(inLibrary))
        return inLibrary;
    // Appended without a separator, unlike the library path above, so this folder must come with
    // its own.
    return TmtAppPaths::GetUserAppDataFolder(true) + kIndexName;
}

bool TImgKeywordMgr::IsIndexAvailable() { return QFileInfo::exists(IndexFileName()); }

bool TImgKeywordMgr::IsOpen() const
{
    // The False stops database() from opening a closed connection as a side effect of asking.
    return QSqlDatabase::contains(FConnectionName) && QSqlDatabase::database(FConnectionName, false).isOpen();
}

void TImgKeywordMgr::Close()
{
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    {
        // The handle must go out of scope before removeDatabase, or Qt warns that the connection
        // is still in use.
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TImgKeywordMgr::OpenIndexDb(bool aForceReopen)
{
    if (aForceReopen)
        Close();
    if (IsOpen())
        return;
    LibrarySidebar::TBusy busy;
    const QString file = IndexFileName();
    // SQLite would create a missing file: look first.
    if (!QFileInfo(file).isFile()) {
        mtHelper->MsgBoxErr(QStringLiteral("Missing clip art index file:") + file);
        throw EAbort(QString());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        db.setDatabaseName(file);
        if (!db.open()) {
            // Copied out first, because the next line drops the handle so that the connection can
            // be removed.
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnectionName);
            Fail(error);
        }
        // SQLite reads the file lazily, so open() can succeed on a file that is no database; this
        // first real read catches that too.
        if (!db.tables().contains(QStringLiteral("filenames"))) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnectionName);
            throw Exception(QStringLiteral("The clip art index %1 has no table \"filenames\"").arg(file));
        }
    }
}

bool TImgKeywordMgr::SearchKeyword(const QString& aRootFolder, const QString& aKeyword, QStringList& aList,
    QThread* aWorkingThread, bool* aCut)
{
    OpenIndexDb();
    if (aCut)
        *aCut = false;
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.setForwardOnly(true);
    // One row more than is looked at tells that the search was cut.
    if (!q.prepare(QStringLiteral("SELECT fileName FROM filenames WHERE keyword LIKE ? LIMIT ?")))
        Fail(q.lastError());
    q.addBindValue(QString(QLatin1Char('%') + aKeyword + QLatin1Char('%')));
    q.addBindValue(MaxSearchRows + 1);
    if (!q.exec())
        Fail(q.lastError());
    QString root = aRootFolder;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    int rows = 0;
    while (q.next()) {
        if (aWorkingThread && aWorkingThread->isInterruptionRequested())
            return false;
        // LIMIT lets through 20001 rows, and the last only raises the cut flag. Exactly 1000
        // pictures with no further row is not a cut. Entries already in aList on entry count
        // towards the limit and the answer.
        if (++rows > MaxSearchRows || aList.size() >= MaxSearchResults) {
            if (aCut)
                *aCut = true;
            break;
        }
        QString relative = q.value(0).toString();
        // Must precede the check below, which looks for "../" and would miss "..\" where the
        // backslash is an ordinary character.
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!IsInsideRoot(relative))
            continue;
        const QString path = root + relative;
        if (QFileInfo(path).isFile() && TmtLibraryFolders::IsInside(root, path))
            aList.append(path);
    }
    return !aList.isEmpty();
}

bool TImgKeywordMgr::DeleteFiles(const QString& aPathPrefix)
{
    OpenIndexDb();
    // An empty prefix would compare '' with '' and match every row, emptying the index.
    if (aPathPrefix.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(FConnectionName);
    if (!db.transaction())
        Fail(db.lastError());
    try {
        QSqlQuery q(db);
        // A literal prefix comparison: no LIKE wildcards from folder names.
        if (!q.prepare(QStringLiteral("DELETE FROM filenames WHERE substr(fileName, 1, length(?)) = ?")))
            Fail(q.lastError());
        // Bound twice, for length and for comparison: "Animals/" compares the first 8 characters,
        // so "Animals/cat.png" goes and "Animals2/cat.png" stays.
        q.addBindValue(aPathPrefix);
        q.addBindValue(aPathPrefix);
        if (!q.exec())
            Fail(q.lastError());
        if (!db.commit())
            Fail(db.lastError());
    } catch (...) {
        // Ends the transaction before the error travels on; left open, it would block the next one
        // on this connection.
        db.rollback();
        throw;
    }
    return true;
}

bool TImgKeywordMgr::DeleteFiles(const QStringList& aFileNameList)
{
    OpenIndexDb();
    FPendingDeletions.append(aFileNameList);
    return RunPendingDeletions();
}

bool TImgKeywordMgr::RunPendingDeletions()
{
    if (FPendingDeletions.isEmpty())
        return true;
    // Emptied before running, so each path is attempted once, whatever the outcome.
    const QStringList pending = std::exchange(FPendingDeletions, QStringList());
    QSqlDatabase db = QSqlDatabase::database(FConnectionName);
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("DELETE FROM filenames WHERE fileName = ?"));
    for (qsizetype i = 0; ok && i < pending.size(); ++i) {
        // Reuses the one prepared statement. A path without rows still counts as success; the
        // first SQL error ends the loop and undoes the whole batch.
        q.bindValue(0, pending[i]);
        ok = q.exec();
    }
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

bool TImgKeywordMgr::UpdateKeyword(const QString& aFileName, const QStringList& aKeywordList)
{
    Q_UNUSED(aFileName);
    Q_UNUSED(aKeywordList);
    return true;
}
