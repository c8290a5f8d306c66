#pragma once

// The icon group editors: rename the icon groups of one map and the icons in
// them, or reset every group to the built-in names of the current language.
//
// TfrmIconGroupsEditor is the modal dialog, one page per user group (kinds
// Task to Misc1) behind a column of tabs at the left; each page holds a
// TfrmIconGroupEditor that edits one group. Renames wait in the editors until
// "&OK"; a reset rewrites the map's groups at once.
//
// ShowIconGroupsEditorForMap runs the dialog and turns whatever it changed in
// the map (groups, icons, and the icons on topics that follow a renamed icon)
// into one undoable step of the map; the map is marked modified only when
// something really changed.

#include "view/base/BaseDlgForm.h"
#include "view/base/BaseForm.h"

#include <QString>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class TMindMap;
class TmmIconGroup;
class TmmIconItem;

class TfrmIconGroupEditor : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmIconGroupEditor(QWidget* aParent = nullptr);
    ~TfrmIconGroupEditor() override;

    // Raises Exception "aIconGroup is nil!" for a missing group; otherwise
    // forgets the pending changes and, with aShowDataNow, shows the group.
    void SetData(TMindMap* aMindMap, TmmIconGroup* aIconGroup, bool aShowDataNow);
    // The group's name into the name box; the icon rows when forced or when
    // there are none yet.
    void ShowData(bool aForceRefresh);
    // Writes the pending group name and icon renames into the group (topics
    // follow a renamed icon); True when it changed anything.
    bool SaveModifications();
    void ClearPendingModifications();

    TmmIconGroup* IconGroup() const { return FIconGroup; }
    QString PendingGroupName() const { return FPendingName; }
    // The pending new name of the icon at aRow of the group (empty when none).
    QString PendingIconName(int aRow) const;

    QLineEdit* edtGroupName() const { return FEdtGroupName; }
    QTreeView* treeList() const { return FTreeList; }
    QLabel* lblIconCount() const { return FLblIconCount; }
    QMenu* PopupMenu() const { return FPopup; }
    // Copies the selected row's icon to the clipboard as a 32 x 32 picture.
    void CopyAsBitmap();

private:
    void RowTextChanged(int aRow, const QString& aText);

    TMindMap* FMindMap = nullptr;
    TmmIconGroup* FIconGroup = nullptr;
    QString FPendingName;
    // Pending renames: a copy of the icon (index, colour, code) with the new name.
    std::map<const TmmIconItem*, std::unique_ptr<TmmIconItem>> FPendingIcons;
    bool FFilling = false;

    QLineEdit* FEdtGroupName;
    QTreeView* FTreeList;
    QStandardItemModel* FModel;
    QLabel* FLblIconCount;
    QMenu* FPopup;
};

class TfrmIconGroupsEditor : public TfrmBaseDlgEx {
    Q_OBJECT
public:
    explicit TfrmIconGroupsEditor(QWidget* aParent = nullptr);
    ~TfrmIconGroupsEditor() override;

    static constexpr int DesignWidth = 715;
    static constexpr int DesignHeight = 615;

    // Builds the pages with aActiveIconGroup's active and shows the dialog
    // modally over aParentForm; the modal result (1 OK, 2 Cancel).
    int ShowAsDialog(QWidget* aParentForm, TMindMap* aMindMap, TmmIconGroup* aActiveIconGroup);
    // Builds the pages without showing the dialog.
    void BuildPages(TMindMap* aMindMap, TmmIconGroup* aActiveIconGroup);

    int PageCount() const;
    TfrmIconGroupEditor* Editor(int aPage) const;
    TfrmIconGroupEditor* ActiveEditor() const;
    QListWidget* pcIconGroups() const { return FTabs; }
    QPushButton* btnResetIconNames() const { return FBtnReset; }
    bool ResetDone() const { return FResetDone; }

    void OkClicked();
    void CancelClicked();
    void ResetIconNamesClicked();

protected:
    void done(int aResult) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void PageChanged(int aPage);
    void Finish(int aResult);

    TMindMap* FMindMap = nullptr;
    bool FResetDone = false;
    bool FFinishing = false;
    QListWidget* FTabs;
    QStackedWidget* FPages;
    QLabel* FLblTips;
    QPushButton* FBtnReset;
};

// Runs the editors for aMindMap with aIconGroup's page active. True when the
// map changed; the change is then one undoable step, the map is modified and
// ustMindMapIconGroupPropsChanged is pending.
bool ShowIconGroupsEditorForMap(QWidget* aParentForm, TMindMap* aMindMap, TmmIconGroup* aIconGroup);
