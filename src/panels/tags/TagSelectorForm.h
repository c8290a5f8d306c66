#pragma once

// The tag selector: a drop-down window (one per program) listing every tag
// known to a map, each with a check box that shows whether all, some or none
// of the map's selected topics carry it. Clicking a row (or Enter on it) puts
// the tag on the selected topics, or takes it off when some or all carry it,
// and closes; ticking a check box adds or removes and keeps the window open.
// A search box narrows the list (deferred: the step filters by the box's text
// when it runs); Enter in it, or "Create New", asks for a new tag through the
// new-tag dialog (TfrmInputNewTag, reached through ImtTagSelectorServices so the
// shell's dialog service runs it). Every change goes through the controller
// as one undoable command on the selected topics. Esc closes.
//
// GUI thread only.

#include "view/base/BaseDlgForm.h"
#include "view/base/BaseForm.h"

#include "model/types/mtCommonTypesU_Tags.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidgetItem;
class TKzStringTree;
class TMindMap;
class TmmTopicList;

// How the selector reaches the layers above it (TmtAppServices::TagSelector);
// without it no tag is added.
class ImtTagSelectorServices {
public:
    virtual ~ImtTagSelectorServices() = default;
    // Runs the new-tag dialog for aMindMap starting with aTag; the confirmed
    // text (trimmed), empty when cancelled.
    virtual QString InputNewTag(TMindMap* aMindMap, const QString& aTag) = 0;
};

class TfrmmmTagSelector : public TfrmBase {
    Q_OBJECT
public:
    // The selector, created on first use; it lives until FreeInst (the shell
    // frees it before the application object goes).
    static TfrmmmTagSelector* Inst();
    static TfrmmmTagSelector* AccessInst() { return FInst; }
    static void FreeInst();
    ~TfrmmmTagSelector() override;

    // Remembers aMindMap and its selected topics, lists its tags and shows the
    // window at (aScreenX, aScreenY), or under aAnchorCtrl when either is -1;
    // with aFocusSearchBox the search box takes the focus once shown.
    void DropdownAt(
        TMindMap* aMindMap, QWidget* aAnchorCtrl, int aScreenX, int aScreenY, bool aFocusSearchBox);
    // Closes the drop-down (aAccept only says how; closing has no further effect).
    void CloseUp(bool aAccept);

    // The HTML of a row: the tag with the search text marked red, the font
    // size, and the hot row's decoration. False for a row without a tag.
    bool GetCellHtml(const QTreeWidgetItem* aNode, QString& aHtml) const;

    QLineEdit* SearchBox() const { return edtSearch; }
    TKzStringTree* List() const { return treeTags; }
    QPushButton* CreateNewButton() const { return btnCreateNew; }
    TMindMap* MindMap() const { return FMindMap; }
    // The tag a row holds (empty for none).
    static QString TagOf(const QTreeWidgetItem* aNode);
    // Runs what the queued steps would run (for tests: the deferred search).
    void FilterNow();
    // "Create New" with the search box's text.
    void CreateNewTag();
    // Enter on (or a click into column 0 of) the selected row.
    void ApplySelectedRow();

protected:
    TfrmmmTagSelector();
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void ScaleControlsForCurrentDpi() override;

private:
    void RebuildList();
    void UpdateCheckStates();
    void SearchTextChanged();
    void HandleSearchBoxKeyDown(int aKey, Qt::KeyboardModifiers aShift);
    bool HandleListKeyDown(QKeyEvent* aEvent);
    void RowCheckToggled(QTreeWidgetItem* aNode, int aColumn);
    void FocusTopmostVisibleRow();
    QTreeWidgetItem* FirstVisibleRow() const;
    QTreeWidgetItem* LastVisibleRow() const;
    bool HasVisibleRows() const { return FirstVisibleRow() != nullptr; }

    static inline TfrmmmTagSelector* FInst = nullptr;

    QWidget* pnlSearch;
    QLineEdit* edtSearch;
    QAction* FClearInput;
    TKzStringTree* treeTags;
    QPushButton* btnCreateNew;
    QStatusBar* FStatusBar;
    THashedTagList FTagList;
    TMindMap* FMindMap = nullptr;
    std::unique_ptr<TmmTopicList> FSelectedTopics;
    int FHtmlFontSize = 13;
    bool FFilling = false;
};

// The dialog "Input New Tag": one line for the tag. OK refuses a tag the
// map's tag statistics hold already (an error alert, the dialog stays open).
class TfrmInputNewTag : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmInputNewTag(QWidget* aParent = nullptr);

    // Remembers aMindMap and puts aTag into the box, the caret after it.
    void SetData(TMindMap* aMindMap, const QString& aTag);
    // The box's text trimmed of spaces and control characters.
    QString TagText() const;
    QLineEdit* TagBox() const { return edtTagName; }

protected:
    void done(int aResult) override;

private:
    QLineEdit* edtTagName;
    TMindMap* FMindMap = nullptr;
};

// Opens the selector for the active map at the centre of the screen, its
// search box focused; without a selected topic an information alert says
// "Please select one or more topics first".
void ShowTagsListAtScreenCenter();
