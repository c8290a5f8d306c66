#pragma once

// The searchable icon drop-down list.
//
// TfrmBaseAppDropdown: a borderless, resizable popup (size grip in its status
// bar) that drops down under a control or at a screen point and closes on Esc,
// on a click outside it, or when a choice is made; it reports whether the
// close was accepted (DropDownMgrCloseUp).
//
// TfrmIconDropdownList: the program's one icon list. It lists the icons of one
// icon group (an item view over the group, filtered by the search box) and
// reports the user's choice to whoever opened it through
// IIconDropDownListClient; it never changes a map itself. The client is kept
// from DropDowIconListView until the close-up.
//
// GUI thread only. Filtering, focusing and the search box's keys run as queued
// steps (ProcQueue) owned by the form, in the order they were queued.

#include "view/base/BaseForm.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QListView;
class QStatusBar;
class QToolButton;
class QWidget;
class IIconDropDownListClient;
class TmmIconGroup;
class TmmIconItem;
class TmtIconFontImageList;

class TfrmBaseAppDropdown : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseAppDropdown(QWidget* aParent = nullptr);

    // Design size at 130 pixels per inch, and the smallest size.
    static constexpr int DesignWidth = 274;
    static constexpr int DesignHeight = 357;
    static constexpr int MinSize = 74;

    // The text written back to the anchor after an accepted close (empty here).
    virtual QString GetDropDownValueText() const { return QString(); }
    // Fills the drop-down after it has dropped down.
    virtual void PopulateDropDown() = 0;
    // The generic drop-down: takes the anchor's width when asked, remembers the
    // anchor and the name of its text property, drops down at the point (under
    // the anchor when either coordinate is -1) and populates itself.
    void DropDownListView(QWidget* aAnchorCtrl, const QString& aControlTextPropName, int aScreenX,
        int aScreenY, bool aSetWidthAsControl);
    // Closes the drop-down (only while it is dropped down).
    void CloseDropDown(bool aAcceptChanges);
    bool IsDroppedDown() const { return FDroppedDown; }

    QStatusBar* StatusBar() const { return FStatusBar; }

protected:
    // Shows the form as a popup at aScreenX/aScreenY, or under aAnchor when
    // either is -1 (kept on the anchor's screen).
    void DropDownAt(QWidget* aAnchor, int aScreenX, int aScreenY);
    // After every close: writes GetDropDownValueText into the anchor's
    // property on acceptance. Descendants call it first.
    virtual void DropDownMgrCloseUp(bool aAccepted);

    void keyPressEvent(QKeyEvent* aEvent) override;
    void hideEvent(QHideEvent* aEvent) override;

private:
    QStatusBar* FStatusBar;
    QPointer<QWidget> FAnchor;
    QString FAnchorPropName;
    bool FDroppedDown = false;
    bool FClosingAccepted = false;
};

// The rows of the icon list: one per icon of the group, in group order, with
// the icon's picture from the group's image list; the client's current icon
// in bold.
class TIconListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TIconListModel(QObject* aParent = nullptr);
    void SetGroup(TmmIconGroup* aGroup, TmtIconFontImageList* aImages);
    void SetBoldName(const QString& aName);
    TmmIconItem* IconItem(int aRow) const;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;

private:
    TmmIconGroup* FGroup = nullptr;
    TmtIconFontImageList* FImages = nullptr;
    QString FBoldName;
};

class TfrmIconDropdownList : public TfrmBaseAppDropdown {
    Q_OBJECT
public:
    // The one list, created on first use with no owner.
    static TfrmIconDropdownList* GetInst();
    // nullptr when it does not exist.
    static TfrmIconDropdownList* Existing();
    static void FreeInstance();
    ~TfrmIconDropdownList() override;

    static constexpr int DesignWidth = 249;
    static constexpr int DesignHeight = 330;

    // Drops the list of aIconGroup down for aClientIntf (see the file comment).
    // aImgList: the images of the rows (normally the group's small list).
    // aScreenX/aScreenY -1: under aAnchorCtrl. aSearchText, when not empty,
    // starts the search. aShowRemoveButton is not used: the remove buttons
    // follow the client's selected icon name.
    void DropDowIconListView(IIconDropDownListClient* aClientIntf, TmmIconGroup* aIconGroup,
        TmtIconFontImageList* aImgList, QWidget* aAnchorCtrl, const QString& aSearchText, int aScreenX,
        int aScreenY, bool aFocusSearchBox, bool aSetWidthAsControl, int aMinWidth, bool aShowRemoveButton);

    void PopulateDropDown() override { }

    TmmIconGroup* IconGroup() const { return FIconGroup; }
    bool CheckboxVisible() const { return false; }

    // Controls (for the tests and the screenshots).
    QLineEdit* edtSearch() const { return FEdtSearch; }
    QListView* treeList() const { return FTreeList; }
    QWidget* pnlRemoveIcon() const { return FPnlRemoveIcon; }
    QToolButton* lblRemoveIcon() const { return FBtnRemove; }
    QToolButton* btnRemoveAll() const { return FBtnRemoveAll; }
    QToolButton* btnConfigureIcons() const { return FBtnConfigure; }
    QLabel* lblNoMatches() const { return FLblNoMatches; }
    // The icon names of the visible rows, top to bottom.
    QStringList VisibleIconNames() const;

    // Accepts the selected row (closes without a change when none).
    void SelectIconAndClose();
    // Shows the rows whose icon name contains the search text (all rows for an
    // empty one), ignoring letter case.
    void ApplySearchFilter();

protected:
    void DropDownMgrCloseUp(bool aAccepted) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TfrmIconDropdownList();
    IIconDropDownListClient* Client() const;
    QString ClientSelectedName() const;
    void HandleSearchBoxKeyDown(int aKey, Qt::KeyboardModifiers aShift);
    void RemoveClicked();
    void RemoveAllClicked();
    void ConfigureClicked();
    void UpdateNoMatches();
    int FirstVisibleRow() const;

    static inline TfrmIconDropdownList* FInstance = nullptr;

    QLineEdit* FEdtSearch;
    QWidget* FPnlRemoveIcon;
    QToolButton* FBtnRemove;
    QToolButton* FBtnRemoveAll;
    QListView* FTreeList;
    QLabel* FLblNoMatches;
    QToolButton* FBtnConfigure;
    TIconListModel* FModel;
    QAction* FClearAction;

    TmmIconGroup* FIconGroup = nullptr;
    IIconDropDownListClient* FClient = nullptr;
    // Guards the client: a client that is a QObject and goes away ends it.
    QPointer<QObject> FClientObject;
    bool FClientIsObject = false;
};
