#pragma once

// TfrmGanttOutlineView: the task tree beside the Gantt chart, a second view
// of the same map that the Gantt view creates and places in its side panel.
// One row per task topic visible in the filter, nested as the topics are
// (a task below a topic that is no task gets no row), each row showing the
// topic's task status picture and its text.
//
// Rows, the map's topics and the Gantt bars are kept in step: selecting a row
// selects its topic alone, expanding or collapsing a row folds its topic,
// editing a caption renames the topic, scrolling moves the Gantt chart to the
// same first row and the Gantt chart moves the rows back (FirstVisibleRow).
// The busy flag is raised while the outline changes the map, the syncing
// flag while it changes its own rows or scroll position.
//
// Owned by its Gantt view; the map is not owned. GUI thread only.

#include "view/base/BaseMMViewForm.h"

#include <QTreeWidget>

class QAction;
class QMenu;
class TfrmGanttView;

class TfrmGanttOutlineView : public TfrmBaseMMView {
    Q_OBJECT
public:
    TfrmGanttOutlineView(QWidget* aParent, TMindMap* aMindMap, TfrmGanttView* aRelatedGanttViewForm,
        IAppMainForm* aAppMainForm);
    ~TfrmGanttOutlineView() override;

    QTreeWidget* Grid() const { return FGrid; }
    QMenu* pmGrid() const { return FPmGrid; }
    QAction* actRenameTask() const { return FActRenameTask; }
    QAction* actDelete() const { return FActDelete; }
    TMapViewKind GetViewType() const override { return mvkGantt; }

    // Rebuilds every row from the map (with the syncing flag).
    virtual void UpdateGridWithCurrMindMap();
    // Selects the first row whose topic is selected (not while syncing or busy).
    void UpdateGridSelectionWithCurrMindMap();
    // Expands or collapses every row whose state differs from its topic's (not while busy).
    void UpdateGridTreeNodeExpandedStatusWithCurrMindMap();
    // The first row shown, counting the rows that show (expanded parents).
    // Setting ignores values below 0 or not below the row count; the row
    // becomes the top row and the selected row stays selected.
    int FirstVisibleRow() const;
    void SetFirstVisibleRow(int aRow);
    // Rows that show (under expanded parents).
    int VisibleRowCount() const;

    static TmmTopic* TopicOfRow(const QTreeWidgetItem* aItem);
    QTreeWidgetItem* RowOfTopic(const TmmTopic* aTopic) const;
    bool IsBusy() const { return FBusy > 0; }
    bool IsSyncing() const { return FSyncing > 0; }

    // The row menu's actions.
    void RenameSelectedRow();
    void DeleteSelectedRow();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void AddChildRows(QTreeWidgetItem* aParentRow, TmmTopic* aTopic, TMindMap* aMap, TmmTopic* aLastSelected,
        QTreeWidgetItem*& aCurrent);
    QTreeWidgetItem* MakeRow(TmmTopic* aTopic, TMindMap* aMap);
    void RowSelected();
    void RowExpandedChanged(QTreeWidgetItem* aItem, bool aExpanded);
    void CaptionEdited(QTreeWidgetItem* aItem, int aColumn);
    void GridScrolled();
    QIcon StatusIcon(TmmTopic* aTopic) const;

    TfrmGanttView* FGanttView;
    QTreeWidget* FGrid;
    QMenu* FPmGrid;
    QAction* FActRenameTask;
    QAction* FActDelete;
    int FBusy = 0;
    int FSyncing = 0;
    mutable int FRowCountCache = -1;
};
