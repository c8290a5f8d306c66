#pragma once

// The document exporter base: one export of a map, or of some of its
// branches, into one file. The export flow (TNewExportMgr) creates an
// exporter per export and calls PerformExport; descendants build their
// document topic by topic (ExportTopic) and write it (ExportToStream or
// ExportToFile).
//
// Files are never written in place: the output goes into a temporary file in
// the target's folder that is renamed over the target once it is complete,
// so a failed export leaves an existing file as it was.

#include "export/NewExportInterfaceU.h"
#include "platform/mtExceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TKzProgressRun;
class TMindMap;
class TmmTopic;

class TBaseExporter {
public:
    explicit TBaseExporter(TMindMap* aMindMap);
    virtual ~TBaseExporter();
    TBaseExporter(const TBaseExporter&) = delete;
    TBaseExporter& operator=(const TBaseExporter&) = delete;

    // Writes the document into aStream; false when this exporter has nothing to write.
    virtual bool ExportToStream(QIODevice& aStream, const QString& aFileName);
    // The document into aFileName through ExportToStream (atomic replace).
    // False when nothing was written; raises Exception when the file cannot be written.
    virtual bool ExportToFile(const QString& aFileName);
    // One topic of the export order; aIndex counts from 0 among aCount.
    virtual void ExportTopic(TmmTopic* aTopic, int aIndex, int aCount);
    // After the last topic, before the document is written.
    virtual void FinishDocument() { }
    // Right before the document is written: takes from the map what the
    // writing needs (a title, say).
    virtual void PrepareToWrite() { }
    // Writes the built document under aRun: ExportToFile in one slice; a
    // writer that can work in steps (the PDF's pages) takes several.
    virtual bool WriteFile(TKzProgressRun& aRun, const QString& aFileName);
    // The first chosen topic's text (its lines joined by a blank, repeated
    // blanks collapsed), else the central topic's.
    virtual QString GetDefaultFileName() const;
    virtual QString GetFileTypeDesc() const;
    virtual void InsertMapPicture();
    // InsertMapPicture in steps of about aBudgetMs milliseconds; true once
    // the picture is in (the base: InsertMapPicture at once).
    virtual bool InsertMapPictureStep(int aBudgetMs);
    virtual std::unique_ptr<TBaseExportOptions> CreateExportOptionsObject() const;
    // Remembers topics, file name and options; the map picture when asked;
    // then ExportTopic for every topic of the export order, FinishDocument,
    // PrepareToWrite and WriteFile. Runs under a progress window that can
    // cancel (see kz/KzProgressU.h): the document is built from the map in
    // short slices while the window answers. Cancelled, it raises
    // EKzCancelled and writes nothing.
    // aTopLevelTopics: the tops of the exported branches (not owned). The
    // whole map's export (more than one top, or subtopics included) skips
    // every topic marked not to publish; a single branch exported alone is
    // exported even when it is marked so (its descendants are still filtered).
    virtual bool PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics, const QString& aFileName,
        bool aIncludeSubtopics, TBaseExportOptions* aOptions);
    // "<description> (*<ext>)" for a file dialog (Qt's filter form); empty without an extension.
    QString GetFileFiltersForFileDialogs() const;
    // With the leading dot: ".docx".
    virtual QString GetTargetFileExt() const;

    // The topics in the order PerformExport hands them to ExportTopic.
    static std::vector<TmmTopic*> ExportOrder(
        const std::vector<TmmTopic*>& aTopLevelTopics, bool aIncludeSubtopics);

    // Messages for the finish report ("documents were skipped"); empty when none.
    const QStringList& Remarks() const { return FRemarks; }

protected:
    void AddRemark(const QString& aText);
    // The longest a slice of building the document takes, milliseconds.
    static constexpr int kSliceMs = 20;

    std::vector<TmmTopic*> FRootTopics;
    TMindMap* FMindMap = nullptr;
    QString FFileName;
    TBaseExportOptions* FExportOptions = nullptr;
    QStringList FRemarks;
};

// Runs aWrite on a temporary file beside aFileName and renames it over
// aFileName when aWrite returns true (MmWriteFileAtomically of the platform,
// links followed as a map save follows them); aBeforeReplace, when given,
// runs just before that rename. The temporary file is removed otherwise and
// on an exception. Raises Exception when the folder is missing or cannot be
// written (as MmExportTargetProblem says it), or the file cannot be written or renamed:
// "Cannot write the file <aFileName>: <the system's reason>", naming the file
// the person chose, never a temporary one.
bool MmWriteFileAtomically(const QString& aFileName, const std::function<bool(const QString&)>& aWrite,
    const std::function<void()>& aBeforeReplace = {});

// What stands in the way of writing aFileName before anything is written,
// in a sentence that names it: a missing folder, a folder this program may
// not add files to (with the system's reason), a file another program holds
// locked. Empty when nothing does.
QString MmExportTargetProblem(const QString& aFileName);

// "Cannot write the file <aFileName>: <aReason>".
Exception MmExportWriteError(const QString& aFileName, const QString& aReason);

// The system's reason in a failure to write a file, in words that need the
// file's name before them: a file system failure's reason, the system's
// error of an archive that could not be written, else the failure's message.
QString MmWriteFailureReason(const std::exception& aFailure);

// Files an export writes beside its own (the pictures a Markdown file links):
// each is written whole into a temporary file beside its place and put in
// place by PutInPlace, together with the export's own file (from the
// aBeforeReplace of MmWriteFileAtomically). What is not put in place is
// removed when the object goes, with the folders Add made, so that an export
// that fails leaves the files of an earlier export as they were and nothing
// beside them.
class TmtExportCompanions {
public:
    // aExportFile: the file the person chose, named in failures.
    explicit TmtExportCompanions(const QString& aExportFile);
    ~TmtExportCompanions();
    TmtExportCompanions(const TmtExportCompanions&) = delete;
    TmtExportCompanions& operator=(const TmtExportCompanions&) = delete;
    // Writes aBytes as aFileName (made in its place by PutInPlace); the folder
    // of aFileName is made when missing. Raises MmExportWriteError on failure.
    void Add(const QString& aFileName, const QByteArray& aBytes);
    // Renames every written file into its place. Raises on failure.
    void PutInPlace();

private:
    QString FExportFile;
    QList<std::pair<QString, QString>> FStaged; // temporary file, its place
    QStringList FMadeFolders;
    bool FPlaced = false;
};

// Writes aBytes into aTempName (the temporary file of MmWriteFileAtomically)
// through a file that notes a write that failed (the disk full). Raises
// Exception "Cannot write the file <aFileName>: <why>", naming the file the
// person chose.
void MmWriteExportBytes(const QString& aTempName, const QByteArray& aBytes, const QString& aFileName);

// Writes what the system still holds of aFileName to the disk, on a worker
// under aRun, so that the replace that follows (which makes sure of the disk
// too) does not keep the window waiting for a large file.
void MmSyncFileOnWorker(TKzProgressRun& aRun, const QString& aFileName);

// aName in the folder of aMindMap's file, so the save dialogs of the exports
// open there; aName alone for a map never saved.
QString MmBesideMapFile(const TMindMap* aMindMap, const QString& aName);

// A topic's text on one line: line breaks become aJoin, runs of blanks one blank.
QString MmTopicTextOneLine(const TmmTopic* aTopic, const QString& aJoin);
