#pragma once

// TmtTabMenu: the menu of the map tabs (pmTabs), opened by a right click on
// the tab bar. A click on a tab makes that tab active first, so that the items
// act on the map the user pointed at. Items: Close, Save, a new blank map,
// "Opened Maps" (the main window's list of open maps), the hidden tab position
// items, full screen, showing the map file in the file manager and copying its
// path. Every item runs the command-table action of the same name and follows
// its enabled state; Close shows in this menu although the table keeps its
// action out of the other menus.
//
// GUI thread only; owned by the main window.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTabWidget>

class QAction;
class QPoint;
class TfrmActions;

class TmtTabMenu : public QObject {
    Q_OBJECT
public:
    TmtTabMenu(QTabWidget* aTabs, TfrmActions* aActions, QMenu* aOpenedMaps, QObject* aParent);
    ~TmtTabMenu() override;

    QMenu* Menu() const { return FMenu; }
    // Opens the menu for a right click at aPos of the tab bar.
    void PopupAt(const QPoint& aPos);

private:
    QAction* AddItem(const char* aName, bool aAlwaysVisible = false);

    QPointer<QTabWidget> FTabs;
    QPointer<TfrmActions> FActions;
    QPointer<QMenu> FMenu; // a child of the tab control
};
