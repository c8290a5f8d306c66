/*
 * Builds the tab bar's context menu once and reopens it on each right click. AddItem either shares
 * the table's action or, for one that must show while hidden, makes a mirror kept in step by
 * signals. PopupAt picks the tab first and then opens the menu, whose aboutToShow refreshes the
 * actions for that tab. The tab control and the action table are held by QPointer, since either
 * may go first.
 */
#include "shell/chrome/mtTabMenuU.h"
#include "kz/widgets/KzUiUtils.h"

#include "shell/ActionsForm.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

TmtTabMenu::TmtTabMenu(QTabWidget* aTabs, TfrmActions* aActions, QMenu* aOpenedMaps, QObject* aParent)
    : QObject(aParent)
    , FTabs(aTabs)
    , FActions(aActions)
    , FMenu(new QMenu(aTabs))
{
    FMenu->setObjectName(QStringLiteral("pmTabs"));
    AddItem("actFileClose", true);
    AddItem("actFileSave");
    AddItem("actFileNewBlank");
    FMenu->addSeparator();
    // addMenu does not take ownership, so deleting FMenu later leaves this submenu to its owner.
    if (aOpenedMaps)
        FMenu->addMenu(aOpenedMaps);
    // The tab position choice is kept out of sight, as in the window's menus.
    QMenu* position = FMenu->addMenu(QStringLiteral("&Workspace Tabs Position"));
    position->setObjectName(QStringLiteral("pmiTabsPosition"));
    const auto setPos = [this](QTabWidget::TabPosition aPos) {
        if (FTabs)
            FTabs->setTabPosition(aPos);
    };
    connect(position->addAction(QStringLiteral("&Top")), &QAction::triggered, this,
        [setPos] { setPos(QTabWidget::North); });
    connect(position->addAction(QStringLiteral("&Bottom")), &QAction::triggered, this,
        [setPos] { setPos(QTabWidget::South); });
    position->menuAction()->setVisible(false);
    AddItem("actViewToggleFullScreen");
    FMenu->addSeparator();
    AddItem("actFileLocateInExplorer");
    AddItem("actFileCopyPath");
    connect(FMenu, &QMenu::aboutToShow, this, [this] {
        if (FActions)
            FActions->UpdateActions();
    });

    QTabBar* bar = aTabs->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, &TmtTabMenu::PopupAt);
}

TmtTabMenu::~TmtTabMenu()
{
    if (FTabs)
        disconnect(FTabs->tabBar(), nullptr, this, nullptr);
    // If the tab control was destroyed first, it took the menu along as its child; the pointer is
    // then null and the delete does nothing.
    delete FMenu.data();
}

QAction* TmtTabMenu::AddItem(const char* aName, bool aAlwaysVisible)
{
    QAction* source = FActions ? FActions->Action(QString::fromLatin1(aName)) : nullptr;
    if (!source)
        return nullptr;
    if (!aAlwaysVisible) {
        // The same QAction sits in this menu, so its text, state and visibility need no syncing.
        FMenu->addAction(source);
        return source;
    }
    // An item of its own that mirrors the action but shows when it is hidden
    // (Qt reports a hidden action disabled: the table's rule decides here).
    auto* item = new QAction(FMenu);
    item->setObjectName(source->objectName());
    const QString name = source->objectName();
    const auto sync = [this, item, source, name] {
        item->setText(source->text());
        item->setIcon(source->icon());
        item->setShortcuts(source->shortcuts());
        item->setShortcutContext(Qt::WidgetShortcut); // shown only, as the table's
        item->setEnabled(FActions && FActions->IsEnabled(name));
    };
    sync();
    // With item as the context, both sync connections end when the menu deletes it, so the lambda
    // never touches a dead item.
    connect(source, &QAction::changed, item, sync);
    connect(FActions, &TfrmActions::ActionsUpdated, item, sync);
    connect(item, &QAction::triggered, this, [this, name] {
        if (FActions)
            FActions->ExecuteAction(name);
    });
    FMenu->addAction(item);
    return item;
}

void TmtTabMenu::PopupAt(const QPoint& aPos)
{
    if (!FTabs || !FMenu)
        return;
    QTabBar* bar = FTabs->tabBar();
    const int index = bar->tabAt(aPos);
    // A click beside the tabs gives index -1: the current tab stays and the menu opens for it.
    if (index >= 0 && index != FTabs->currentIndex())
        FTabs->setCurrentIndex(index);
    RunItemsAfterClose(FMenu);
    FMenu->popup(bar->mapToGlobal(aPos));
}
