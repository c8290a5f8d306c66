#pragma once

// The icon groups sidebar: for the selected topics of the active map, which
// icon of each user icon group (Task .. Misc1) they carry, one frame per group
// kind from top to bottom. Each frame (TfraIconGroup) shows the group's name
// and a read-only icon box with the current icon; the box cycles through the
// group's icons (left button), opens the icon drop-down list (drop-down
// button, double click, right button, Down, a typed character) and removes
// the kind's icon (Backspace, Delete). The frame is the list's client.
//
// Topics change only through the controller (TmtApp), as undoable commands.

#include "panels/base/BaseSidebarForm.h"
#include "view/base/BaseMMViewForm.h"

#include <QLineEdit>
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QShowEvent;
class QTimer;
class TmmIconGroup;

// The frame's icon box: read-only, with the kind's (or the icon's) picture on
// its left button and a drop-down button on its right.
class TmtIconBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TmtIconBox(QWidget* aParent = nullptr);
    QAction* LeftButton() const { return FLeft; }
    QAction* DropDownButton() const { return FDropDown; }

Q_SIGNALS:
    void LeftButtonClicked();
    void DropDownRequested(const QString& aSearchText);
    void DownReleased();
    void RemoveRequested();
    void PromptWanted(bool aShow);

protected:
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    QAction* FLeft;
    QAction* FDropDown;
};

class TfraIconGroup : public QWidget, public IIconDropDownListClient {
    Q_OBJECT
public:
    // Raises Exception "Wrong aUserIconGroupType!" for igtLegacy.
    TfraIconGroup(
        QWidget* aOwner, TmmUserIconGroupType aUserIconGroupType, bool aCirculateIconsWhenClickOnIcon);
    ~TfraIconGroup() override;

    TmmIconGroup* IconGroup() const { return FIconGroup; }
    // The caption becomes the group's name; nullptr clears the input and the
    // caption becomes the kind's own.
    void SetIconGroup(TmmIconGroup* aValue);
    const QString& SelectedIconName() const { return FSelectedIconName; }
    // Shows the icon named aValue (case-insensitive) of the group; an unknown
    // or empty name clears the input. Nothing without a group with icons.
    void SetSelectedIconName(const QString& aValue);
    TmmUserIconGroupType SupportedUserIconGroupType() const { return FKind; }
    QString IconGroupName() const;
    void SetIconGroupName(const QString& aValue);
    int IconCaptionWidth() const;
    void SetIconCaptionWidth(int aValue);
    bool CirculateIconsWhenClickOnIcon() const { return FCirculate; }
    void SetCirculateIconsWhenClickOnIcon(bool aValue) { FCirculate = aValue; }

    // Empties the name and the box; the left button shows the kind's picture.
    void ClearInput();
    void HandleLanguageSwtich();
    void UIThemeSwitched();
    void SetPromptText(const QString& aText);

    // The drop-down of the frame's group under the icon box (search text
    // optional); "Please open a mind map first" without a group with icons.
    void OpenDropDown(const QString& aSearchText = QString());
    // Puts the group's next icon (the first without one) on the selected topics.
    void CycleIcon();
    // Removes the kind's icon from the selected topics.
    void RemoveIcon();

    // ---- IIconDropDownListClient
    void IconSelected(TmmIconGroup* aGroup, const QString& aIconName) override;
    QString GetSelectedIconName() override { return FSelectedIconName; }
    void ConfigureIconGroup(TmmIconGroup* aGroup) override;
    void RemoveAllIcons() override;

    QLabel* lblCaption() const { return FLblCaption; }
    TmtIconBox* edtIcon() const { return FEdtIcon; }
    QWidget* pnlClient() const { return FPnlClient; }
    // The picture on the box's left button.
    QImage LeftButtonImage() const { return FLeftImage; }

private:
    bool CheckMapAndSelection() const;
    void EnsureImages();
    void SetLeftImage(const QImage& aImage);

    TmmUserIconGroupType FKind;
    bool FCirculate;
    TmmIconGroup* FIconGroup = nullptr;
    QString FSelectedIconName;
    QImage FLeftImage;
    QWidget* FPnlClient;
    QLabel* FLblCaption;
    TmtIconBox* FEdtIcon;
    QTimer* FPromptTimer;
};

using TfraIconGroupList = QList<TfraIconGroup*>;

class TfrmIconGroupsSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmIconGroupsSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmIconGroupsSidebar>;

public:
    ~TfrmIconGroupsSidebar() override;
    static TfrmIconGroupsSidebar* GetInst() { return Instance(); }
    static void FreeInst() { ReleaseInstance(); }

    const TfraIconGroupList& IconGroupFrames() const { return FFrames; }
    TfraIconGroup* FrameOf(TmmUserIconGroupType aKind) const;

    void DisplayIconForAllIconGroupsForSelectedTopics(TMindMap* aMindMap);
    void UpdateAllIconGroupFramesForCurrentMap();
    int GetMaxIconGroupNameCaptionWidth(bool aReCalc) const;
    void UpdateAllIconGroupNameCaptionWidths(int aNewWidth);
    void ClearPromptTextForAllIconFrames();
    void HandleLanguageSwtich();

    void UIThemeSwitched() override;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    void SetCurrentMindMap(TMindMap* aMap) override;
    void ClearSidebar() override;

protected:
    // Another interface language renames the frames at once while the
    // sidebar shows, else when it shows next.
    void changeEvent(QEvent* aEvent) override;
    // Shows the icons of a selection that changed while the sidebar was hidden.
    void showEvent(QShowEvent* aEvent) override;

private:
    TfrmIconGroupsSidebar();
    bool FLanguagePending = false;
    // The selected topics' shared icons, or nothing when none is selected.
    void ShowSelection(TMindMap* aMap);

    QWidget* FPnlClient;
    TfraIconGroupList FFrames;
    // The map's selection changed while the sidebar was hidden.
    bool FStale = false;
};

// The sidebar's widget for its panel in the main window.
QWidget* CreateIconGroupsSidebarWidget();
// The icon pickers for the views (the drop-down list and the group editors),
// to register as TmtAppServices::IconPicker; aParent: the parent of the
// editors' dialog (the main window). The object lives as long as the program;
// ReleaseIconPickers frees the drop-down list.
ImtIconPickerServices* IconPickerServices(QWidget* aParent);
void ReleaseIconPickers();
