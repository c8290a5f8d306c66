#pragma once

// TfrmCustomizeToolbars: a small dialog that shows and hides the toolbars and
// the items on them. Each toolbar is a checkable row (the toolbar shows) with
// one checkable row per item (the item stays on the toolbar). Changes apply
// at once; an item shown again returns to its place.

#include "view/base/BaseDlgForm.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmCustomizeToolbars : public TfrmBaseDlg {
    Q_OBJECT
public:
    TfrmCustomizeToolbars(const QList<QToolBar*>& aToolbars, QWidget* aParent = nullptr);
    ~TfrmCustomizeToolbars() override;

    // Shows or hides aAction on aToolbar (keeping the toolbar's order).
    static void SetItemShown(QToolBar* aToolbar, QAction* aAction, bool aShown);

    QTreeWidget* tvItems() const { return FTree; }

private:
    void ItemChanged(QTreeWidgetItem* aItem);

    QTreeWidget* FTree;
    QList<QPointer<QToolBar>> FToolbars;
};
