#pragma once

// What the map views need of the layers above them (the command table, the
// main window, the sidebars, the view container's document editor),
// registered as TmtAppServices::View. Until then, and in tests, the service
// is not there and the view goes without it (a key that would run an action
// is not handled, no notice is sent, no popup item is added).
// GUI thread only.

#include <QString>

class QAction;
class TfrmBaseMMView;

class ImtViewServices {
public:
    virtual ~ImtViewServices() = default;
    // Runs the command-table action of that name (its enabled rule applies);
    // True when it ran.
    virtual bool ExecuteAction(const QString& aActionName) = 0;
    // The command-table action of that name for a popup menu item (nullptr
    // when there is none; the item is then left out).
    virtual QAction* FindAction(const QString& aActionName) = 0;
    // Runs the command table's update pass now (before a popup menu shows).
    virtual void UpdateActions() = 0;
    // The view's zoom changed (the main window shows the zoom of the active view).
    virtual void ViewZoomRateChanged(TfrmBaseMMView* aView) = 0;
    // The filter sidebar clears the active map's filter.
    virtual void ClearActiveMapFilter() = 0;
    // The active view container toggles its document editor (aFocusMap: the
    // map keeps the focus).
    virtual void ToggleDocEditor(bool aFocusMap) = 0;
    // True while the active view container's document editor has the focus.
    virtual bool IsDocEditorFocused() = 0;
};
