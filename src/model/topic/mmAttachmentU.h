#pragma once

// Files attached to a topic: their bytes travel inside the map. While the user
// has an attachment open in another program, the attachment records the
// temporary file it was written to and the process watching that program, so
// that changes can be taken back into the map.

#include "kz/KzObjectList.h"
#include "kz/KzTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

// The watcher of an external program that shows an opened attachment (made by
// the map's attachment-open handler). Destroying it must not end the program.
class ImmAttachmentProcess {
public:
    virtual ~ImmAttachmentProcess() = default;
    // Stop waiting for the program; it keeps running.
    virtual void StopWaiting() = 0;
};

class TmmAttachment {
public:
    TmmAttachment();
    ~TmmAttachment();
    TmmAttachment(const TmmAttachment&) = delete;
    TmmAttachment& operator=(const TmmAttachment&) = delete;

    // Modification time of the attached file (local time).
    TDateTime DateModified() const { return FDateModified; }
    void SetDateModified(TDateTime aValue)
    {
        if (FDateModified != aValue)
            FDateModified = aValue;
    }
    // The file's name as shown and as written out again (no folder).
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& aValue)
    {
        if (FFileName != aValue)
            FFileName = aValue;
    }
    // The file's bytes.
    const QByteArray& DataStream() const { return FData; }

    // The watcher while the attachment is open elsewhere (owned); nullptr otherwise.
    ImmAttachmentProcess* OpenProcess() const { return FOpenProcess.get(); }
    void SetOpenProcess(std::unique_ptr<ImmAttachmentProcess> aProcess)
    {
        FOpenProcess = std::move(aProcess);
    }
    TDateTime TempFileDateTime() const { return FTempFileDateTime; }
    void SetTempFileDateTime(TDateTime aValue) { FTempFileDateTime = aValue; }
    // The temporary file the attachment is open in; empty when it is not open.
    const QString& TempFileName() const { return FTempFileName; }
    void SetTempFileName(const QString& aValue) { FTempFileName = aValue; }

    // DateModified, FileName and the bytes of aSource (not its open state).
    void Assign(const TmmAttachment& aSource);

    // Reads the file's bytes (busy state shown meanwhile). False, bytes unchanged,
    // when the file is locked, is not a regular file or cannot be read.
    bool LoadFromFile(const QString& aFileName);
    // Replaces the bytes by the rest of aStream.
    void LoadFromStream(QIODevice& aStream);
    void LoadFromBytes(const QByteArray& aBytes) { FData = aBytes; }
    // Writes all bytes to the file (atomically); false when that failed.
    bool SaveToFile(const QString& aFileName) const;
    // Writes all bytes to aStream; false on a write error.
    bool SaveToStream(QIODevice& aStream) const;

    // Extension of FileName with its dot; empty without one.
    QString GetFileExt() const;
    // FileName without the part from its last dot on.
    QString GetFileNameNoExt() const;

    bool IsOpened() const { return !FTempFileName.isEmpty(); }
    // Forgets the open state: the watcher stops waiting and is freed, the
    // temporary-file fields are cleared.
    void ResetStatusFields();
    void FreeOpenProcess() { FOpenProcess.reset(); }

    // The test every way of attaching a file runs first: a missing file shows the
    // toast "File does not exist: <path>" (when aShowMsg) and gives false; a
    // locked file or one that is not a regular file gives false silently; a file
    // above 50 MB asks the user when aMustConfirmAttachLargeFile (true for OK).
    static bool CheckCanLoadFile(const QString& aFileName, bool aShowMsg, bool aMustConfirmAttachLargeFile);

    // Largest size, in MB, attached without a question.
    static constexpr int LargeFileMB = 50;

private:
    TDateTime FDateModified = 0;
    QString FFileName;
    QByteArray FData;
    std::unique_ptr<ImmAttachmentProcess> FOpenProcess;
    TDateTime FTempFileDateTime = 0;
    QString FTempFileName;
};

class TmmAttachList : public TKzObjectList<TmmAttachment> {
public:
    using TKzObjectList::TKzObjectList;
};

// True when the file exists and another process holds a lock on it (flock) or
// it cannot be opened for reading and writing. False for a missing file.
bool MmIsFileLocked(const QString& aFileName);
