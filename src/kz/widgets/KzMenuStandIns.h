#pragma once

// The stand-in entries through which a menu runs its commands once it has
// closed (RunItemsAfterClose, kz/widgets/KzUiUtils.h), for a menu that adds
// its entries itself. GUI thread only.

#include <QString>
#include <functional>

class QAction;
class QMenu;

// aMenu's entry for aSource, as RunItemsAfterClose puts in an action's
// place: it follows the action (caption, icon, shortcut, enabled, checked and
// visible state), runs its command once the menu is done with the key or
// click that chose it, and goes with the action. aCaption, when given, gives
// the entry's caption in place of the action's (asked again whenever the
// action changes).
QAction* MenuStandInFor(QAction* aSource, QMenu* aMenu, std::function<QString()> aCaption = {});
// Hides a stand-in entry in its menu alone, or shows it again: the action
// itself (shared with other menus, toolbars and shortcuts) is left as it is,
// and the entry stays hidden while the action is.
void SetMenuStandInHidden(QAction* aStandIn, bool aHidden);
