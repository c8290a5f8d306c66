#pragma once

// TmtAppDocs: the maps the program has open: new, open, save, close, activate,
// rename, files handed over by another start of the program, and backups.
// Implemented in mtControllerU_Docs.cpp, mtControllerU_Backup.cpp.
//
// One per controller, owned by TmtApp and reached through AppDocs(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"

#include <QString>
#include <QStringList>
#include <memory>

class IMMViewCntr;
class TMindMap;
class TmmTopic;

class TmtAppDocs : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    // True while a map file is being saved: a second save and closing a map refuse meanwhile.
    bool GetSavingVbrkFile() const { return FSavingVbrkFile; }
    void SetSavingVbrkFile(bool aValue) { FSavingVbrkFile = aValue; }

    // ---- Documents (mtControllerU_Docs.cpp) ----
    // A new map (with its central topic when aAddRootTopic), saved to
    // aSaveToFile when given, opened in a new tab when aOpenIt (else freed).
    // True when it was opened.
    bool AddNewBlankDoc(bool aAddRootTopic, const QString& aSaveToFile, bool aOpenIt);
    // A new map file aFileName linked both ways with aTopic, saved and opened.
    bool CreateLinkedMap(const QString& aFileName, TmmTopic* aTopic);
    // Activates the map's tab when it is open; False for a missing file;
    // otherwise reads it into a new tab. Read errors are shown to the user.
    bool LoadDocFromFile(const QString& aFileName, bool addToMruList, bool aScreenBusy);
    // Opens the home map (HomemapFileName with its path macros expanded).
    bool ShowHomemap(bool IgnoreIfMissing);
    // Writes aMindMap (to aFileName when given, which becomes its file name).
    // False at once while another save runs; a failed save shows why and
    // leaves the map modified with its undo stack.
    bool SaveToFile(TMindMap* aMindMap, const QString& aFileName, bool addToMruList);
    // The one road by which a map leaves the program (asks about unsaved
    // changes). True when the map was closed (or aViewCntr is nullptr).
    bool CloseMapByViewCntr(IMMViewCntr* aViewCntr);
    bool CloseMapByFilePath(const QString& aPath);
    bool CloseActiveViewDocument();
    // From the last tab to the first; stops at the first map that stays open.
    bool CloseAllDocuments();
    bool ActivateDoc(const QString& aFileName);
    bool IsDocLoaded(const QString& aFileName) const;
    static bool IsMindMapDoc(const QString& aFileName);
    bool RenameLoadedMindMap(const QString& aOldPath, const QString& aNewPath);
    bool UpdateMindMapTabCaption(const TMindMap* AMindMap);
    // Hands a file from another start of the program to this one: the main
    // window comes to the front and, when aFileName is not empty, the map opens.
    void HandOverFromOtherInstance(const QString& aFileName);
    // The same for the files of several starts at once: every map opens, and
    // what could not be opened (or opened only in part) is told in one message.
    void HandOverFromOtherInstance(const QStringList& aFileNames);

    // ---- Backups (mtControllerU_Backup.cpp) ----
    // Starts a backup of aMindMap's file on disk into the zip archive
    // aTargetZip as entry aEntryName with the comment aRemarks (TZipBackupMgr).
    // Stores aTargetZip as the map's backup target and the UTC time as its last
    // backup time (saved with the map; the map is not marked modified), shows
    // "Backing up the map in background, wait..." and, when the backup ends
    // while a main window is registered, "Backup is done!" or the failure.
    // False, nothing started, for a map without a file.
    bool BackupMindMap(
        TMindMap* aMindMap, const QString& aTargetZip, const QString& aEntryName, const QString& aRemarks);

private:
    // Asks the main window for a tab with aDoc; on success the tab owns the
    // document, NotifyAfterOpen is announced and the result is True. On
    // failure aDoc stays with the caller.
    bool OpenDocInNewTab(std::unique_ptr<TMindMap>& aDoc);
    // Registers the seven sidebars as observers of aMap inside one bracket.
    void RegisterSidebarObservers(TMindMap* aMap);
    bool OpenMapFile(const QString& aFileName);
    bool AskSaveChanges(IMMViewCntr* aViewCntr, bool& aCancelled);
    bool SaveViaSaveAction(IMMViewCntr* aViewCntr);

    bool FSavingVbrkFile = false;
    // While set, the failures of opening a map are added here instead of
    // being shown one by one.
    QStringList* FCollectedOpenErrors = nullptr;
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppDocs& AppDocs();
