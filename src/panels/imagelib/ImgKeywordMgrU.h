#pragma once

// TImgKeywordMgr: the keyword index of the image library, the SQLite file
// "clipartidx.db" delivered with the library. Its one table is used as it is
// delivered (the program never creates it):
//
//   filenames(fileName, keyword)  fileName: a picture's path relative to the
//                                 library root, with "/" separators
//                                 ("Animals/cat.png"); one row per keyword.
//
// The index file is "clipartidx.db" in the library root when it exists there,
// else the same name in the per-user data folder.
//
// Every value reaches SQL as a bound parameter. A keyword keeps the LIKE
// meaning of "%" and "_" (the search is "contains", ASCII letters ignoring
// case); a folder prefix is compared literally.
//
// The connection belongs to the thread that opened it (the GUI thread).
// Singleton: Instance / ReleaseInstance; ReleaseInstance closes the index.

#include <QString>
#include <QStringList>

class QThread;

class TImgKeywordMgr {
public:
    // 0: the instance (nullptr when none); 1: the instance, created when
    // there is none; 2: forgets it. Others raise "Illegal request %d in
    // AccessInstance".
    static TImgKeywordMgr* AccessInstance(int aRequest);
    static TImgKeywordMgr* Instance() { return AccessInstance(1); }
    static void ReleaseInstance();

    // Always raises Exception "Access class TImgKeywordMgr through Instance only".
    TImgKeywordMgr();
    ~TImgKeywordMgr();
    TImgKeywordMgr(const TImgKeywordMgr&) = delete;
    TImgKeywordMgr& operator=(const TImgKeywordMgr&) = delete;

    // The index file by the rule above, and whether it exists.
    static QString IndexFileName();
    static bool IsIndexAvailable();

    // With aForceReopen the connection is closed first. When not connected,
    // under the busy cursor: a missing file shows the error box "Missing clip
    // art index file:" followed by its path and raises EAbort; a file that
    // SQLite cannot open or that lacks the table raises Exception with the
    // reason.
    void OpenIndexDb(bool aForceReopen = false);
    bool IsOpen() const;
    void Close();

    // Adds aRootFolder + fileName to aList for every row whose keyword
    // contains aKeyword and whose file exists (once per matching row, in the
    // index's order), at most MaxSearchResults files out of the first MaxSearchRows
    // matching rows; aCut, when given, tells whether more rows matched. Rows
    // that point outside the root, also through a symbolic link, are skipped.
    // Stops and answers False when aWorkingThread was asked to end; otherwise
    // answers whether aList is not empty.
    bool SearchKeyword(const QString& aRootFolder, const QString& aKeyword, QStringList& aList,
        QThread* aWorkingThread = nullptr, bool* aCut = nullptr);
    static constexpr int MaxSearchResults = 1000;
    static constexpr int MaxSearchRows = 20000;
    // Removes every row whose fileName starts with aPathPrefix (a category's
    // relative path ending in "/"), in one transaction; an empty prefix
    // removes nothing. A failure rolls back and raises Exception.
    bool DeleteFiles(const QString& aPathPrefix);
    // Removes the rows of each relative path of aFileNameList in one
    // transaction (queued as pending deletions and run at once). A failure
    // rolls back quietly and answers False.
    bool DeleteFiles(const QStringList& aFileNameList);
    // New pictures are never indexed: does nothing and answers True.
    bool UpdateKeyword(const QString& aFileName, const QStringList& aKeywordList);

private:
    explicit TImgKeywordMgr(bool aInternal);
    bool RunPendingDeletions();

    QString FConnectionName;
    QStringList FPendingDeletions; // relative paths whose rows go next
};
