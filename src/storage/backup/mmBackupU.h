#pragma once

// Backups of a map file into a zip archive chosen by the user: one entry per
// backup, named by its time stamp, with the user's comment as the entry's
// file comment. Existing entries are never removed or replaced.
//
// A backup copies the map file as it is on disk. It appends to the archive in
// one libzip session that writes a new archive beside the old one and renames
// it over the old one only when complete (MmWriteFileAtomically), so a failed
// backup leaves the archive exactly as it was. A symbolic link at the
// archive's name is refused, never read or written through. Backups into one archive are serialised: a
// process-wide mutex and a lock file ("<archive>.lock") held for the whole
// append, so that two backups running at the same time (two threads or two
// programs) both land. An entry name already taken in the archive (two
// backups in the same second) gets "-2", "-3"... before its extension.
//
// BackupMindMap runs on any thread; it touches only its request, the map file
// and the archive.

#include "kz/KzTypes.h"

#include <QString>
#include <functional>
#include <memory>

// One backup request. All texts empty and the code 0 after creation.
struct TBackupParams {
    QString BackupTarget; // the zip file
    QString FileNameInZip; // entry name asked for
    QString MindMapFile; // the map file to copy
    QString Remarks; // comment of the new entry
    // libzip's error number of the failure (0 on success); a map file that
    // cannot be read gives -1.
    int ErrorCode = 0;
    // The text of the failure; empty on success.
    QString ErrorMsg;
    // The entry name actually written (FileNameInZip, or it made unique).
    QString WrittenEntryName;
};

class TBackupMgrBase {
public:
    explicit TBackupMgrBase(const QString& aTargetFile);
    virtual ~TBackupMgrBase() = default;
    // The base only remembers the request and returns false.
    virtual bool BackupMindMap(TBackupParams* aBakParams);
    const QString& TargetFile() const { return FTargetFile; }

protected:
    QString FTargetFile;
    TBackupParams* FParams = nullptr; // not owned
};

class TZipBackupMgr : public TBackupMgrBase {
public:
    explicit TZipBackupMgr(const QString& aTargetFile);
    // Adds the map file as a new entry (with the read-me first into a new
    // archive; a 0-byte file at the target counts as none). True when the
    // entry was added; otherwise aBakParams->ErrorCode and ErrorMsg tell why
    // and the archive is as it was.
    bool BackupMindMap(TBackupParams* aBakParams) override;
    // The text of the last failure.
    const QString& LastZipMessage() const { return FLastZipMessage; }

    // aTime (local TDateTime) as "yyyy-mm-dd_hhnnss", e.g. 2024-01-27_153045.
    static QString GenerateTimeStampedFileName(TDateTime aTime);
    // "_Readme.txt", naming the map file.
    static QString ReadmeEntryName();
    static QString ReadmeText(const QString& aMindMapFile);
    // The default target: the map file with its extension replaced by
    // "-backup.zip" ("" gives "-backup.zip").
    static QString DefaultTargetFor(const QString& aMindMapFile);

private:
    QString FLastZipMessage;
};

// Runs the backup on a worker thread and calls aDone on the thread of the
// application object (through a queued call) with the finished request and the
// result. aDone must not throw; it owns nothing (the request is freed after it
// returns).
void RunBackupInBackground(
    std::unique_ptr<TBackupParams> aParams, std::function<void(const TBackupParams&, bool)> aDone);
