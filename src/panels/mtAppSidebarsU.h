#pragma once

// The panel layer's answer to the controller's IAppSidebars: the sidebars that
// exist so far, created on their first request. The shell registers one
// object of this class in TmtApp's services and docks the same instances
// (TfrmNotesSidebar::Instance() is the notes panel's widget).

#include "controller/mtPanelIntfU.h"

class TmtAppSidebars : public IAppSidebars {
public:
    IMindMapViewObserver* GetSidebarObserver(TmtSidebarKind aKind) override;
    INotesSidebar* NotesSidebar() override;
    IInboxForm* InboxForm() override;

    // Frees every sidebar that still exists (before the application object
    // goes: widgets must not outlive it).
    static void ReleaseAll();
};

// The notes sidebar's widget for the main window's notes panel.
class QWidget;
class ImtIconPickerServices;
QWidget* CreateNotesSidebarWidget();
// The document metadata sidebar's widget for its panel.
QWidget* CreateDocPropertiesSidebarWidget();
// The image library sidebar's widget for its panel; its category names re-read
// (at start and after a change of the interface language).
QWidget* CreateImageSidebarWidget();
void UpdateImageCategoryNames();
// The legacy icon library sidebar's widget for its panel.
QWidget* CreateOldIconSidebarWidget();
// The inbox and project folder sidebars' widgets for their panels.
QWidget* CreateInboxSidebarWidget();
QWidget* CreateProjectFolderSidebarWidget();
// Opens the inbox's quick-capture window (the global capture hot key).
void ShowInboxNoteCaptureForm();
// The project folder sidebar follows the active tab's map file.
void SelectProjectFolderItem(const QString& aFileName);
// The hyperlinks and attachments sidebars' widgets for their panels.
QWidget* CreateHyperlinkSidebarWidget();
QWidget* CreateAttachSidebarWidget();
// The filter sidebar's widget for its panel, and its clearing of the active
// map's filter (the map view's "Clear Filter" button).
QWidget* CreateFilterSidebarWidget();
void ClearActiveMapFilter();
// The icon groups sidebar's widget for its panel; the icon pickers of the
// views (drop-down list, group editors; aParent: the editors' parent window).
QWidget* CreateIconGroupsSidebarWidget();
ImtIconPickerServices* IconPickerServices(QWidget* aParent);
void ReleaseIconPickers();
