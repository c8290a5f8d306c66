// Menu, skin and dock-panel routines of KzUiUtils.

#include "kz/widgets/KzUiUtils.h"

#include "kz/widgets/KzMenuStandIns.h"
#include "kz/widgets/mtDockablePanel.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

void FillMruMenuItems(QMenu* aMruMenu, const QStringList& aMruList, bool aRefill)
{
    if (!aMruMenu || (!aMruMenu->actions().isEmpty() && !aRefill))
        return;
    aMruMenu->clear();
    for (const QString& line : aMruList) {
        QAction* a = aMruMenu->addAction(line);
        a->setData(line);
    }
}

bool HasVisibleSubItem(const QMenu* aMenu)
{
    if (!aMenu)
        return false;
    for (const QAction* a : aMenu->actions()) {
        if (a->isVisible())
            return true;
        if (a->menu() && HasVisibleSubItem(a->menu()))
            return true;
    }
    return false;
}

namespace {

// On a stand-in entry; on a menu whose entries are taken over.
const char* const StandInProperty = "brcAfterCloseStandIn";
const char* const WatchedProperty = "brcAfterCloseWatched";
// On a stand-in entry: the action it stands for; set while its menu hides it.
const char* const SourceProperty = "brcAfterCloseSource";
const char* const HiddenHereProperty = "brcAfterCloseHiddenHere";

QAction* SourceOf(const QAction* aStandIn)
{
    return qobject_cast<QAction*>(aStandIn->property(SourceProperty).value<QObject*>());
}

} // namespace

QAction* MenuStandInFor(QAction* aSource, QMenu* aMenu, std::function<QString()> aCaption)
{
    auto* item = new QAction(aMenu);
    item->setProperty(StandInProperty, true);
    item->setProperty(SourceProperty, QVariant::fromValue<QObject*>(aSource));
    item->setObjectName(aSource->objectName());
    const auto sync = [item, aSource, caption = std::move(aCaption)] {
        item->setText(caption ? caption() : aSource->text());
        item->setIcon(aSource->icon());
        item->setIconVisibleInMenu(aSource->isIconVisibleInMenu());
        item->setToolTip(aSource->toolTip());
        item->setStatusTip(aSource->statusTip());
        item->setFont(aSource->font());
        item->setShortcuts(aSource->shortcuts());
        item->setShortcutVisibleInContextMenu(aSource->isShortcutVisibleInContextMenu());
        // Shown only: the action's own shortcut does the work.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setCheckable(aSource->isCheckable());
        item->setChecked(aSource->isChecked());
        item->setEnabled(aSource->isEnabled());
        item->setVisible(aSource->isVisible() && !item->property(HiddenHereProperty).toBool());
        item->setData(aSource->data());
    };
    // What the menu's owner marked its entries with.
    for (const QByteArray& name : aSource->dynamicPropertyNames())
        item->setProperty(name.constData(), aSource->property(name.constData()));
    sync();
    QObject::connect(aSource, &QAction::changed, item, sync);
    QObject::connect(aSource, &QAction::destroyed, item, &QObject::deleteLater);
    QObject::connect(item, &QAction::triggered, item, [item, source = QPointer<QAction>(aSource)] {
        if (!source)
            return;
        // An action of the menu's own must outlive a menu that is deleted
        // once closed: it is taken out until its command has run, then goes
        // back to its stand-in while the menu lives on (the menu's owner keeps
        // using it), or is deleted with the menu gone.
        const bool ownedHere = source->parent() == item;
        if (ownedHere)
            source->setParent(nullptr);
        QMetaObject::invokeMethod(
            source.data(),
            [source, ownedHere, standIn = QPointer<QAction>(item)] {
                source->trigger();
                if (!ownedHere || !source)
                    return;
                if (standIn)
                    source->setParent(standIn);
                else
                    source->deleteLater();
            },
            Qt::QueuedConnection);
    });
    return item;
}

void SetMenuStandInHidden(QAction* aStandIn, bool aHidden)
{
    if (!aStandIn)
        return;
    aStandIn->setProperty(HiddenHereProperty, aHidden);
    const QAction* source = SourceOf(aStandIn);
    aStandIn->setVisible(!aHidden && (!source || source->isVisible()));
}

namespace {

void TakeOverItems(QMenu* aMenu)
{
    if (!aMenu->property(WatchedProperty).toBool()) {
        aMenu->setProperty(WatchedProperty, true);
        QObject::connect(aMenu, &QMenu::aboutToShow, aMenu, [aMenu] { TakeOverItems(aMenu); });
    }
    const QList<QAction*> actions = aMenu->actions();
    for (QAction* a : actions) {
        if (a->isSeparator() || a->property(StandInProperty).toBool() || qobject_cast<QWidgetAction*>(a))
            continue;
        if (QMenu* sub = a->menu()) {
            // A submenu of its own; one shared with other menus (the window's
            // list of open maps) is left to its owner.
            if (sub->parent() == aMenu)
                TakeOverItems(sub);
            continue;
        }
        QAction* item = MenuStandInFor(a, aMenu);
        aMenu->insertAction(a, item);
        aMenu->removeAction(a);
        if (a->parent() == aMenu)
            a->setParent(item); // goes with its stand-in
    }
}

} // namespace

void RunItemsAfterClose(QMenu* aMenu)
{
    if (aMenu)
        TakeOverItems(aMenu);
}

namespace {
QPalette::ColorGroup GroupOf(TKzSkinState aState)
{
    return aState == kssDisabled ? QPalette::Disabled : QPalette::Active;
}
}

QColor GetSkinToolbarItemTextColor(TKzSkinState aState)
{
    const QPalette pal = QApplication::palette();
    if (aState == kssHot || aState == kssPushed)
        return pal.color(QPalette::Active, QPalette::HighlightedText);
    return pal.color(GroupOf(aState), QPalette::ButtonText);
}

QColor GetSkinPanelColor(TKzSkinState aState)
{
    return QApplication::palette().color(GroupOf(aState), QPalette::Window);
}

bool IsDockablePanelExpanded(const TmtDockablePanel* aPanel)
{
    return aPanel && aPanel->isVisible() && aPanel->PanelState() != TmtDockablePanel::dpsMinimized;
}

int GetDockPanelCount(const QMainWindow* aDock, Qt::DockWidgetArea aArea, bool aVisibleOnly)
{
    if (!aDock)
        return 0;
    int n = 0;
    for (const QDockWidget* d : aDock->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (d->isFloating()
            || (aArea != Qt::NoDockWidgetArea && aDock->dockWidgetArea(const_cast<QDockWidget*>(d)) != aArea))
            continue;
        if (!aVisibleOnly || d->isVisible())
            ++n;
    }
    return n;
}
