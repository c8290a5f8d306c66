#pragma once

// The legacy icon library sidebar ("Icon Library"): the .ico files of the
// legacy icon folder (TmtAppPaths::GetLegacyIconsFolder) as 50 x 50 cells. A click
// on a cell puts the icon on the selected topics, or takes it off when every
// selected topic has it already (one undo step either way); the menu adds .ico
// files to the folder, renames and deletes them. "Mutually Exclusive" mirrors
// the setting ExclusiveSelectIcon: with it, adding an icon first clears the
// topics' other icons.
//
// An icon's name is its file name without folder and extension. Icons are
// read with the program's icon reader (common/Icon32Lib.h) at the size the
// settings store icons at (IconSizeToStore).
//
// The first time the icon folder is made it is filled from the icons
// installed with the program (<program data>/Icons).
//
// Singleton (TmtSidebarInstance); released by the main window.

#include "panels/base/BaseSidebarForm.h"
#include "panels/imagelib/mtLibrarySidebarU.h"

#include <QImage>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class TmtBitmap32;
class TmtThumbnailView;

class TfrmOldIconSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmOldIconSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmOldIconSidebar>;

public:
    ~TfrmOldIconSidebar() override;

    // The icon folder (no trailing "/").
    static QString IconsFolder();
    // The icon of aFileName as a legacy icon's bitmap: the entry nearest
    // aPreferredSize, transparent where the file says so, blend draw mode,
    // linear resampling. Raises EIconFormatError.
    static std::unique_ptr<TmtBitmap32> LoadIconBitmap(const QString& aFileName, int aPreferredSize);

    // Reads the folder again.
    void ReloadIcons();
    // The selected cell when it is selected or hot (the menu commands' cell); -1 when none.
    int CurrentCell() const;

    // ---- Parts (for the main window and tests) ----
    QCheckBox* ExclusiveBox() const { return FExclusive; }
    TmtThumbnailView* Viewer() const { return FViewer; }
    QMenu* PopupMenu() const { return FMenu; }
    // "actAddToTopic", "actAddIcons", "actRename", "actDelete"; nullptr for another name.
    QAction* ActionByName(const QString& aName) const;
    // Sets the actions' enabled states from the current state.
    void UpdateActions();

protected:
    TfrmOldIconSidebar();

private:
    void CreateActions();
    QString IconName(const QString& aFile) const;
    void OnCellReleased(int aRow, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers);
    void AddToTopic();
    void AddIcons();
    void RenameIcon();
    void DeleteIcons();
    void ReloadWithAlert();

    QCheckBox* FExclusive;
    TmtThumbnailView* FViewer;
    QMenu* FMenu;
    LibrarySidebar::TViewReactions FReactions;
};
