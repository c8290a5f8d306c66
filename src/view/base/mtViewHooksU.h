#pragma once

// What the map views need of the layers above them (the command table, the
// main window, the sidebars, the view container's document editor). Those
// layers install the functions when they start; until then, and in tests,
// an empty function means the service is not there and the view goes without
// it (a key that would run an action is not handled, no notice is sent).
// GUI thread only.

#include <QString>
#include <functional>

class QAction;
class TfrmBaseMMView;
class TmmTopic;

struct TmtViewHooks {
    // Runs the command-table action of that name (its enabled rule applies);
    // True when it ran.
    std::function<bool(const QString& aActionName)> ExecuteAction;
    // The command-table action of that name for a popup menu item (nullptr
    // when there is none; the item is then left out).
    std::function<QAction*(const QString& aActionName)> FindAction;
    // Runs the command table's update pass now (before a popup menu shows).
    std::function<void()> UpdateActions;
    // The view's zoom changed (the main window shows the zoom of the active view).
    std::function<void(TfrmBaseMMView* aView)> ViewZoomRateChanged;
    // The filter sidebar clears the active map's filter.
    std::function<void()> ClearActiveMapFilter;
    // The active view container toggles its document editor (aFocusMap: the
    // map keeps the focus).
    std::function<void(bool aFocusMap)> ToggleDocEditor;
    // True while the active view container's document editor has the focus.
    std::function<bool()> IsDocEditorFocused;

    // The hooks in force (one set per program).
    static TmtViewHooks& Get();
};
