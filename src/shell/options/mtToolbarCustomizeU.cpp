/*
 * Puts toolbars and their items in a tree of check boxes and applies each tick to the live toolbar
 * at once. The constructor builds one top row per toolbar and child rows for its items, then
 * connects ItemChanged, which passes item rows on to SetItemShown. The shared state is the full
 * item list that AllItems keeps as a property on the toolbar. It holds the place of items that
 * were taken off, so AllItems must run before the first removal.
 */
#include "shell/options/mtToolbarCustomizeU.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// Every item a toolbar was built with, in order (kept on the toolbar).
const char* const AllItemsProp = "brcAllItems";

// The first call records the toolbar's present actions and later calls read that record, so items
// removed meanwhile are still listed, in their first order.
QList<QAction*> AllItems(QToolBar* aToolbar)
{
    const QVariant v = aToolbar->property(AllItemsProp);
    if (v.isValid()) {
        QList<QAction*> items;
        for (const QVariant& p : v.toList())
            if (auto* a = p.value<QAction*>())
                items << a;
        return items;
    }
    QVariantList list;
    for (QAction* a : aToolbar->actions())
        list << QVariant::fromValue(a);
    aToolbar->setProperty(AllItemsProp, list);
    return aToolbar->actions();
}

QString Caption(QAction* aAction)
{
    QString text = aAction->text();
    text.remove(QLatin1Char('&'));
    return text.isEmpty() ? aAction->toolTip() : text;
}
} // namespace

TfrmCustomizeToolbars::TfrmCustomizeToolbars(const QList<QToolBar*>& aToolbars, QWidget* aParent)
    : TfrmBaseDlg(aParent)
    , FTree(new QTreeWidget(ContentArea()))
{
    setObjectName(QStringLiteral("frmCustomizeToolbars"));
    setWindowTitle(QStringLiteral("Customize Toolbars"));
    FTree->setObjectName(QStringLiteral("tvItems"));
    FTree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(ContentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
    btnCancel()->hide();
    for (QToolBar* bar : aToolbars) {
        if (!bar)
            continue;
        FToolbars << bar;
        auto* top = new QTreeWidgetItem(FTree, { bar->windowTitle() });
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
        // isHidden, not isVisible: a toolbar whose window is not shown yet is invisible without
        // being hidden, and must still come up ticked.
        top->setCheckState(0, bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        top->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(bar)));
        const QList<QAction*> shown = bar->actions();
        for (QAction* a : AllItems(bar)) {
            // Separators and items with neither text nor tool tip get no row, but they stay in the
            // recorded order.
            if (a->isSeparator() || Caption(a).isEmpty())
                continue;
            auto* item = new QTreeWidgetItem(top, { Caption(a) });
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, shown.contains(a) ? Qt::Checked : Qt::Unchecked);
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(a)));
        }
    }
    FTree->expandAll();
    // Connected only after the rows are filled, since setCheckState above would otherwise send
    // itemChanged while the tree is being built.
    connect(FTree, &QTreeWidget::itemChanged, this, &TfrmCustomizeToolbars::ItemChanged);
    resize(ScaleControlSize(420), ScaleControlSize(560));
}

TfrmCustomizeToolbars::~TfrmCustomizeToolbars() = default;

void TfrmCustomizeToolbars::SetItemShown(QToolBar* aToolbar, QAction* aAction, bool aShown)
{
    const QList<QAction*> all = AllItems(aToolbar);
    const QList<QAction*> current = aToolbar->actions();
    if (aShown == current.contains(aAction) || !all.contains(aAction))
        return;
    if (!aShown) {
        aToolbar->removeAction(aAction);
        return;
    }
    // Before the first item after it that is on the toolbar now.
    QAction* before = nullptr;
    // With A B C D recorded and only A and D shown, showing B skips C and stops at D, giving A B
    // D. When nothing after it is shown, before stays null and insertAction appends.
    for (int i = int(all.indexOf(aAction)) + 1; i < all.size() && !before; ++i)
        if (current.contains(all[i]))
            before = all[i];
    aToolbar->insertAction(before, aAction);
}

void TfrmCustomizeToolbars::ItemChanged(QTreeWidgetItem* aItem)
{
    const bool on = aItem->checkState(0) == Qt::Checked;
    QObject* obj = aItem->data(0, Qt::UserRole).value<QObject*>();
    if (!aItem->parent()) {
        if (auto* bar = qobject_cast<QToolBar*>(obj))
            bar->setVisible(on);
        return;
    }
    auto* bar = qobject_cast<QToolBar*>(aItem->parent()->data(0, Qt::UserRole).value<QObject*>());
    auto* action = qobject_cast<QAction*>(obj);
    if (bar && action)
        SetItemShown(bar, action, on);
}
