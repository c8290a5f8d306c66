#pragma once

// TfrmProjectFolderSidebar ("Project Folder"): the map files of one open
// project folder as a flat list in the user's own order (dragged rows; kept
// in the folder's Brindlecove.json, written when the folder is closed or the
// sidebar destroyed). It opens, creates, renames and deletes maps there
// (a deleted map goes to the desktop's trash), follows changes of the folder
// on disk, and keeps the recently opened folders in RecentProjects.ini
// (section "PrjMruList", keys "PrjMru1".., at most 30). Maps open in a tab
// are shown in bold.
//
// One instance per program (GetInst / FreeInst), an observer of every open
// map. GUI thread only.

#include "kz/widgets/kzStringTree.h"
#include "panels/base/BaseSidebarForm.h"
#include "panels/project/ProjectFolderU.h"

#include <QStringList>
#include <memory>

class QFileSystemWatcher;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class IProjectFolderStore;

// The list of the sidebar: rows dragged within it are reordered (a drag from
// anywhere else is refused).
class TProjectFolderTree : public TKzStringTree {
    Q_OBJECT
public:
    explicit TProjectFolderTree(QWidget* aParent);
    // Moves row aFrom before row aBefore (aBefore == row count: to the end).
    std::function<void(int aFrom, int aBefore)> OnMoveRow;
    // The private drag type of the rows of this tree.
    static QString RowMimeType();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& aItems) const override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    // Drags the focused row; the rows are moved by the drop, never removed here.
    void startDrag(Qt::DropActions aSupportedActions) override;

private:
    bool IsOwnDrag(const QMimeData* aData, int* aRow = nullptr) const;
};

class TfrmProjectFolderSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmProjectFolderSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmProjectFolderSidebar>;

public:
    static constexpr int MaxRecentFolders = 30;

    // Saves the open project's order.
    ~TfrmProjectFolderSidebar() override;
    static TfrmProjectFolderSidebar* GetInst() { return Instance(); }
    static void FreeInst() { ReleaseInstance(); }

    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    void SetCurrentMindMap(TMindMap* aMap) override;
    void ClearSidebar() override { }
    void UIThemeSwitched() override;

    // Selects the row of aFileName (exact path) without activating its map.
    void SelectProjectItem(const QString& aFileName);

    // ---- the user's commands ------------------------------------------------------
    // Opens aFolder as the project ("This project folder is already currently
    // open!" when it is); the caption becomes the folder's name.
    void OpenProject(const QString& aFolder);
    // Writes the order and closes the project.
    void CloseProject();
    // "&Open Folder..": asks for a folder.
    void OpenFolderDialog();
    // A recent folder: opened when it still exists.
    void OpenRecentFolder(const QString& aFolder);
    // "&New Mind Map": asks for a name; a new map file in the folder, last in the list.
    void NewMap();
    // "&Rename" of the selected map.
    void RenameSelected();
    // "&Delete" of the selected map (to the trash, after a confirmation).
    void DeleteSelected();
    // Reloads the list from the folder (aReload) or only redraws it from the items.
    void RefreshTree(bool aReload);
    void SaveProject();

    // ---- state -------------------------------------------------------------------------
    TProjectFolder& CurrProject() { return FCurrProject; }
    TProjectFolderTree* TreeList() const { return treeList; }
    const QStringList& RecentFolders() const { return FRecent; }
    QMenu* OpenMenu() const { return pmOpen; }
    QMenu* TreeMenu() const { return pmTreeList; }
    QWidget* HelpPanel() const { return FHelpPanel; }
    QWidget* TreePanel() const { return FTreePanel; }

private:
    TfrmProjectFolderSidebar();
    TProjectItem* SelectedItem() const;
    void MoveRow(int aFrom, int aBefore);
    void InvalidateTreeView();
    void FolderChanged();
    void FillOpenMenu();
    void AddRecent(const QString& aFolder);
    void LoadRecent();
    void SaveRecent() const;
    void ShowInfo(const QString& aMsg);
    void ShowErr(const QString& aMsg);
    IProjectFolderStore& Store();

    TProjectFolder FCurrProject;
    std::unique_ptr<IProjectFolderStore> FStore;
    QFileSystemWatcher* FWatcher;
    QTimer* FWatchDelay;
    QStringList FWatchedNames; // the map files of the folder at the last reload
    QStringList FRecent;
    QToolButton* btnOpen;
    QMenu* pmOpen;
    QAction* FActOpenFolder;
    QAction* FActCloseFolder;
    QWidget* FHelpPanel;
    QWidget* FTreePanel;
    TProjectFolderTree* treeList;
    QPushButton* btnNewMap;
    QMenu* pmTreeList;
    QAction* FActNewMap;
    QAction* FActRename;
    QAction* FActDelete;
    QAction* FActRefresh;
    QAction* FActLocate;
};
