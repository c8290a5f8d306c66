/*
 * Builds the task tree beside the Gantt chart from the map's topics and sends what the user does
 * to a row back to the map or the chart. A row carries its topic's raw pointer, and the handlers
 * work from that pointer. Qt's row signals fire for changes made by code too, so the update
 * methods raise FSyncing, and the handlers do not write to the map or scroll the chart while it is
 * up. Handlers that change the map raise FBusy, which stops the selection and folding updates from
 * coming back to the rows. The number of showing rows is cached, with -1 meaning that it must be
 * counted again.
 */
#include "panels/tasks/GanttOutlineViewForm.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "panels/tasks/GanttViewForm.h"
#include "view/base/mtViewHooksU.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kColStatus = 0;
constexpr int kColCaption = 1;
// The topic's address is kept as an integer under this role in the status column; MakeRow writes
// it and TopicOfRow reads it, so both must use the same column and role.
constexpr int kTopicRole = Qt::UserRole + 1;

// Raises a counter for a scope.
struct TFlagScope {
    // A counter and not a bool, so that nested scopes work: two scopes take it from 0 to 2, and
    // the flag counts as down once the outer one has ended.
    int& Flag;
    explicit TFlagScope(int& aFlag)
        : Flag(aFlag)
    {
        ++Flag;
    }
    ~TFlagScope() { --Flag; }
};

// Runs the command-table action of that name; False when there is none.
bool TriggerTableAction(const QString& aName)
{
    // Without view services or an action of that name nothing runs, and the False result lets the
    // caller take another way.
    ImtViewServices* view = AppServices().View;
    QAction* a = view ? view->FindAction(aName) : nullptr;
    if (!a)
        return false;
    a->trigger();
    return true;
}

} // namespace

TfrmGanttOutlineView::TfrmGanttOutlineView(
    QWidget* aParent, TMindMap* aMindMap, TfrmGanttView* aRelatedGanttViewForm, IAppMainForm* aAppMainForm)
    : TfrmBaseMMView(aParent, aMindMap, aAppMainForm)
    , FGanttView(aRelatedGanttViewForm)
{
    setObjectName(QStringLiteral("frmGanttOutlineView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTreeWidget(this);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setFrameShape(QFrame::NoFrame);
    FGrid->setColumnCount(2);
    FGrid->setHeaderLabels({ QString(), GetLangStr(QStringLiteral("s_Tasks_TaskName")) });
    // The branch arrows and the indent go to the caption column; by default they would sit in the
    // narrow status column.
    FGrid->setTreePosition(kColCaption);
    FGrid->header()->setFixedHeight(26);
    FGrid->header()->setStretchLastSection(true);
    FGrid->setColumnWidth(kColStatus, 22);
    FGrid->setColumnWidth(kColCaption, 200);
    FGrid->setUniformRowHeights(true);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Per-item scrolling makes the scroll bar's value a row index. FirstVisibleRow and
    // SetFirstVisibleRow depend on this; with per-pixel scrolling they would exchange pixels with
    // the chart.
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A second click on the selected row edits its caption; Esc drops the edit.
    FGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    FGrid->setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
    FGrid->installEventFilter(this);
    layout->addWidget(FGrid);

    FActRenameTask = new QAction(GetLangStr(QStringLiteral("s_Tasks_Rename")), this);
    FActRenameTask->setObjectName(QStringLiteral("actRenameTask"));
    FActDelete = new QAction(GetLangStr(QStringLiteral("s_Tasks_Delete")), this);
    FActDelete->setObjectName(QStringLiteral("actDelete"));
    connect(FActRenameTask, &QAction::triggered, this, [this] { RenameSelectedRow(); });
    connect(FActDelete, &QAction::triggered, this, [this] { DeleteSelectedRow(); });
    FPmGrid = new QMenu(this);
    FPmGrid->setObjectName(QStringLiteral("pmGrid"));
    FPmGrid->addAction(FActRenameTask);
    FPmGrid->addAction(FActDelete);
    FPmGrid->addSeparator();
    ImtViewServices* view = AppServices().View;
    // An action that the command table lacks is left out of the menu. The menu does not take
    // ownership of the actions added here.
    auto add = [&](const QString& aName) {
        if (QAction* a = view ? view->FindAction(aName) : nullptr)
            FPmGrid->addAction(a);
    };
    add(QStringLiteral("actTopicTaskInfo"));
    add(QStringLiteral("actTopicNotes"));
    FPmGrid->addSeparator();
    add(QStringLiteral("actTopicAttachment"));
    add(QStringLiteral("actTopicShowAttachments"));
    FPmGrid->addSeparator();
    add(QStringLiteral("actTopicHyperlink"));
    add(QStringLiteral("actTopicShowHyperlinks"));
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        // Rename and Delete work on the selected row, so they are enabled anew from the selection
        // each time the menu is asked for.
        const bool hasRow = !FGrid->selectedItems().isEmpty();
        FActRenameTask->setEnabled(hasRow);
        FActDelete->setEnabled(hasRow);
        RunItemsAfterClose(FPmGrid);
        // The position of a scroll area's context menu request is relative to its viewport, which
        // starts below the column header, so it is mapped through the viewport and not through the
        // grid.
        FPmGrid->popup(FGrid->viewport()->mapToGlobal(aPos));
    });

    connect(FGrid, &QTreeWidget::itemSelectionChanged, this, [this] { RowSelected(); });
    connect(FGrid, &QTreeWidget::itemExpanded, this,
        [this](QTreeWidgetItem* aItem) { RowExpandedChanged(aItem, true); });
    connect(FGrid, &QTreeWidget::itemCollapsed, this,
        [this](QTreeWidgetItem* aItem) { RowExpandedChanged(aItem, false); });
    connect(FGrid, &QTreeWidget::itemChanged, this,
        [this](QTreeWidgetItem* aItem, int aColumn) { CaptionEdited(aItem, aColumn); });
    connect(FGrid, &QTreeWidget::itemDoubleClicked, this, [] {
        if (!TriggerTableAction(QStringLiteral("actTopicTaskInfo")))
            if (TmtApp* app = TmtApp::AccessInstance(0))
                app->Views().ShowTaskInfoSidebar(true, false);
    });
    connect(FGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { GridScrolled(); });
}

TfrmGanttOutlineView::~TfrmGanttOutlineView() = default;

TmmTopic* TfrmGanttOutlineView::TopicOfRow(const QTreeWidgetItem* aItem)
{
    // A null item, or one without stored data, gives null. The pointer is not checked against the
    // map, so a row may be asked for its topic only while that topic lives.
    return aItem ? reinterpret_cast<TmmTopic*>(aItem->data(kColStatus, kTopicRole).value<quintptr>())
                 : nullptr;
}

QTreeWidgetItem* TfrmGanttOutlineView::RowOfTopic(const TmmTopic* aTopic) const
{
    if (!aTopic)
        return nullptr;
    // The iterator walks collapsed branches too, so a row is found even when it does not show. The
    // cost grows with the number of rows.
    for (QTreeWidgetItemIterator it(FGrid); *it; ++it)
        if (TopicOfRow(*it) == aTopic)
            return *it;
    return nullptr;
}

QIcon TfrmGanttOutlineView::StatusIcon(TmmTopic*) const
{
    // Status picture 0 ("no status"): no topic carries a task status here.
    return QIcon();
}

QTreeWidgetItem* TfrmGanttOutlineView::MakeRow(TmmTopic* aTopic, TMindMap* aMap)
{
    // The new row belongs to no grid yet; the caller must add it to a parent row or to the top
    // level.
    auto* row = new QTreeWidgetItem;
    row->setData(kColStatus, kTopicRole, QVariant::fromValue(quintptr(aTopic)));
    row->setIcon(kColStatus, StatusIcon(aTopic));
    // CaptionEdited compares with the result of this same call. With other arguments here, an
    // untouched caption would look like an edit.
    row->setText(kColCaption, aTopic->GetTextNoLineBreak(QStringLiteral(" "), false));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    if (aMap->IsTopicSelected(aTopic))
        row->setSelected(true);
    return row;
}

void TfrmGanttOutlineView::AddChildRows(QTreeWidgetItem* aParentRow, TmmTopic* aTopic, TMindMap* aMap,
    TmmTopic* aLastSelected, QTreeWidgetItem*& aCurrent)
{
    // Children of a topic on the right side (or without a parent) first to
    // last, of a topic on the left side last to first, of other sides none.
    std::vector<TmmTopic*> children;
    // On the left side, children stored as A, B, C give the rows C, B, A. A topic with a parent
    // and any other side leaves the list empty, so its branch ends here.
    const TmmTopicSide side = aTopic->GetSide();
    const bool noParent = !aTopic->GetParentTopic();
    if (noParent || side == msRight) {
        for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
            children.push_back(c);
    } else if (side == msLeft) {
        for (TmmTopic* c = aTopic->GetLastChild(false); c; c = c->GetPrevSibling())
            children.push_back(c);
    }
    for (TmmTopic* c : children) {
        // The skip comes before the recursion, so a child that is filtered out or is no task takes
        // its whole branch with it.
        if (!c->GetVisibleInFilter() || !c->Task().IsTask())
            continue;
        QTreeWidgetItem* row = MakeRow(c, aMap);
        aParentRow->addChild(row);
        // aCurrent is a reference handed down through the recursion, so a match at any depth
        // reaches UpdateGridWithCurrMindMap.
        if (c == aLastSelected)
            aCurrent = row;
        AddChildRows(row, c, aMap, aLastSelected, aCurrent);
    }
}

void TfrmGanttOutlineView::UpdateGridWithCurrMindMap()
{
    TMindMap* map = CurrMindMap();
    // Raised before the clearing, because removing, selecting and expanding rows all send signals
    // that would otherwise change the map's selection or folding.
    TFlagScope syncing(FSyncing);
    FRowCountCache = -1;
    // Painting is off while the rows are replaced; both ways out of the method must turn it on
    // again, or the grid would stay frozen.
    FGrid->setUpdatesEnabled(false);
    FGrid->clear();
    if (!map) {
        FGrid->setUpdatesEnabled(true);
        return;
    }
    TmmTopic* lastSelected = map->LastSelectedTopic();
    QTreeWidgetItem* current = nullptr;
    TmmTopicList top(nullptr, false);
    map->GetTopLevelTopicList(&top, voInFilter);
    QList<QTreeWidgetItem*> rows;
    for (qsizetype i = 0; i < top.Count(); ++i) {
        TmmTopic* t = top.Items(i);
        // A top-level topic that is no task is passed over together with everything below it.
        if (!t->Task().IsTask())
            continue;
        QTreeWidgetItem* row = MakeRow(t, map);
        if (t == lastSelected)
            current = row;
        AddChildRows(row, t, map, lastSelected, current);
        rows.append(row);
    }
    // Selection flags take effect once the rows are in the grid.
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* r : rows) {
        // An explicit stack walks each new tree and notes the selected rows before they are
        // inserted; the order of the finds does not matter.
        std::vector<QTreeWidgetItem*> stack { r };
        while (!stack.empty()) {
            QTreeWidgetItem* it = stack.back();
            stack.pop_back();
            if (it->isSelected())
                selected.push_back(it);
            for (int c = 0; c < it->childCount(); ++c)
                stack.push_back(it->child(c));
        }
    }
    // Expansion is kept by the view and not by the item, so setExpanded has an effect only after
    // the rows have been added.
    FGrid->addTopLevelItems(rows);
    // Rows open as their topics are expanded.
    for (QTreeWidgetItemIterator it(FGrid); *it; ++it)
        if (TmmTopic* t = TopicOfRow(*it); t && (*it)->childCount() > 0)
            (*it)->setExpanded(t->GetIsExpanded());
    for (QTreeWidgetItem* s : selected)
        s->setSelected(true);
    // The current row takes the keyboard focus; NoUpdate leaves the selection just restored as it
    // is.
    if (current)
        FGrid->setCurrentItem(current, kColCaption, QItemSelectionModel::NoUpdate);
    FGrid->setUpdatesEnabled(true);
}

void TfrmGanttOutlineView::UpdateGridSelectionWithCurrMindMap()
{
    TMindMap* map = CurrMindMap();
    // While FBusy is up the map's selection change came from a row, which is selected already;
    // doing it again would scroll the tree under the user's mouse.
    if (!map || FSyncing || FBusy)
        return;
    TFlagScope syncing(FSyncing);
    // The tree shows one selected row. If the map has the topics of rows 2 and 5 selected, row 2
    // is taken and the loop ends; if it has none of the rows' topics selected, the tree is left
    // without a selection.
    FGrid->clearSelection();
    for (QTreeWidgetItemIterator it(FGrid); *it; ++it)
        if (const TmmTopic* t = TopicOfRow(*it); t && map->IsTopicSelected(t)) {
            (*it)->setSelected(true);
            FGrid->setCurrentItem(*it, kColCaption, QItemSelectionModel::NoUpdate);
            FGrid->scrollToItem(*it);
            break;
        }
}

void TfrmGanttOutlineView::UpdateGridTreeNodeExpandedStatusWithCurrMindMap()
{
    // While FBusy is up the folding was started by a row, which already has the new state.
    if (FBusy)
        return;
    TFlagScope syncing(FSyncing);
    FRowCountCache = -1;
    for (QTreeWidgetItemIterator it(FGrid); *it; ++it)
        if (const TmmTopic* t = TopicOfRow(*it);
            t && (*it)->childCount() > 0 && (*it)->isExpanded() != t->GetIsExpanded())
            (*it)->setExpanded(t->GetIsExpanded());
}

int TfrmGanttOutlineView::VisibleRowCount() const
{
    // The count is kept because the chart asks for it, through SetFirstVisibleRow, each time it
    // moves the tree.
    if (FRowCountCache >= 0)
        return FRowCountCache;
    int count = 0;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = FGrid->topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(FGrid->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        ++count;
        // Children are counted only below an expanded row. With A open over B and C, C closed over
        // two rows, and D beside A, the count is 4: A, B, C and D.
        if (it->isExpanded())
            for (int c = it->childCount() - 1; c >= 0; --c)
                stack.push_back(it->child(c));
    }
    FRowCountCache = count;
    return count;
}

int TfrmGanttOutlineView::FirstVisibleRow() const { return FGrid->verticalScrollBar()->value(); }

void TfrmGanttOutlineView::SetFirstVisibleRow(int aRow)
{
    // With ten rows, 0 to 9 are accepted. The scroll bar then limits the value to its own maximum,
    // so if six rows fit, asking for row 8 stops at 4.
    if (aRow < 0 || aRow >= VisibleRowCount())
        return;
    // Keeps GridScrolled from sending this scroll back to the chart.
    TFlagScope syncing(FSyncing);
    QTreeWidgetItem* current = FGrid->currentItem();
    // Per-item scrolling: the scroll value is the index of the top row.
    FGrid->verticalScrollBar()->setValue(aRow);
    if (current && current->isSelected())
        FGrid->setCurrentItem(current, kColCaption, QItemSelectionModel::NoUpdate);
}

// ------------------------------------------------------------------ grid events

void TfrmGanttOutlineView::RowSelected()
{
    TMindMap* map = CurrMindMap();
    if (!map || FSyncing)
        return;
    const QList<QTreeWidgetItem*> sel = FGrid->selectedItems();
    // An empty selection changes nothing in the map; its topics stay selected.
    TmmTopic* t = sel.isEmpty() ? nullptr : TopicOfRow(sel.front());
    if (!t)
        return;
    // Declared before the update scope and so destroyed after it: the flag is still up when the
    // map's update ends. The other handlers keep the same order.
    TFlagScope busy(FBusy);
    TmtUpdateScope scope(map);
    map->SelectSingleGlyph(t);
}

void TfrmGanttOutlineView::RowExpandedChanged(QTreeWidgetItem* aItem, bool aExpanded)
{
    // Reset before the checks below, since the number of showing rows changes whoever expanded the
    // row.
    FRowCountCache = -1;
    TMindMap* map = CurrMindMap();
    TmmTopic* t = TopicOfRow(aItem);
    // When the topic already has this state there is nothing to write, and no needless change is
    // made to the map.
    if (!map || !t || FSyncing || t->GetIsExpanded() == aExpanded)
        return;
    TFlagScope busy(FBusy);
    TmtUpdateScope scope(map);
    t->SetIsExpanded(aExpanded);
}

void TfrmGanttOutlineView::CaptionEdited(QTreeWidgetItem* aItem, int aColumn)
{
    TMindMap* map = CurrMindMap();
    TmmTopic* t = TopicOfRow(aItem);
    if (!map || !t || FSyncing || aColumn != kColCaption)
        return;
    const QString text = aItem->text(kColCaption);
    // The signal also comes for changes that leave the text alone. Equal text ends here, so
    // closing the editor without a change does not replace the topic's own text with its one-line
    // form.
    if (text == t->GetTextNoLineBreak(QStringLiteral(" "), false))
        return;
    {
        TFlagScope busy(FBusy);
        TmtApp* app = TmtApp::AccessInstance(0);
        // For the active map the edit goes through the application's formatting command, which
        // works on the selection. Another map is written to directly, and its topic's size must
        // then be calculated here.
        if (app && app->ActiveMindMap() == map) {
            // One undo step, as any caption edit.
            {
                TmtUpdateScope scope(map);
                // The command changes what is selected, so the edited topic must first be the sole
                // selected one, or other topics would get the text too.
                if (!(map->IsSingleTopicSelected() && map->LastSelectedTopic() == t))
                    map->SelectSingleGlyph(t);
            }
            app->Format().SetShapeText(text, ctSelected);
        } else {
            TmtUpdateScope scope(map);
            t->SetShapeText(text);
            t->CalcSize(true, true);
        }
    }
    // Comes after FBusy is lowered, and brings the new caption to the bar without rebuilding the
    // chart.
    if (FGanttView)
        FGanttView->UpdateExistingEventsWithRelatedTopics(false, false);
}

void TfrmGanttOutlineView::GridScrolled()
{
    // A scroll made by SetFirstVisibleRow came from the chart and must not go back to it.
    if (FSyncing || !FGanttView)
        return;
    // The row at the scroll position, counting the rows that show.
    const QModelIndex index = FGrid->indexAt(QPoint(2, 2));
    if (TmmTopic* t = TopicOfRow(FGrid->itemFromIndex(index)))
        FGanttView->SetTopFirstVisibleTopic(t);
}

bool TfrmGanttOutlineView::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FGrid && aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->key() == Qt::Key_F2 && !FGrid->selectedItems().isEmpty()) {
            RenameSelectedRow();
            // The key is used up here, so the grid does not start an edit of its own for it.
            return true;
        }
    }
    return TfrmBaseMMView::eventFilter(aWatched, aEvent);
}

// ------------------------------------------------------------------ row menu

void TfrmGanttOutlineView::RenameSelectedRow()
{
    const QList<QTreeWidgetItem*> sel = FGrid->selectedItems();
    if (sel.isEmpty())
        return;
    // This just opens the editor; the new text arrives later through itemChanged in CaptionEdited.
    FGrid->editItem(sel.front(), kColCaption);
}

void TfrmGanttOutlineView::DeleteSelectedRow()
{
    const QList<QTreeWidgetItem*> sel = FGrid->selectedItems();
    if (sel.isEmpty())
        return;
    QTreeWidgetItem* row = sel.front();
    // The question looks at the child rows, so sub-topics that are filtered out or are no tasks do
    // not count as children here.
    const QString question = GetLangStr(row->childCount() > 0 ? QStringLiteral("sConfirmDelTaskAndChild")
                                                              : QStringLiteral("sConfirmDelTask"));
    if (!mtHelper->MsgBoxOKCancel(question))
        return;
    TmmTopic* topic = TopicOfRow(row);
    bool ok = false;
    {
        TFlagScope busy(FBusy);
        TMindMap* map = CurrMindMap();
        // The delete command works on the selection, so the row's topic is made the sole selected
        // one unless it is that already.
        if (map && topic && !(map->IsSingleTopicSelected() && map->LastSelectedTopic() == topic)) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(topic);
        }
        if (TmtApp* app = TmtApp::AccessInstance(0))
            ok = app->Edits().DeleteSelectedTopic(false, true);
    }
    // The Gantt view may have rebuilt the rows meanwhile.
    if (ok)
        for (QTreeWidgetItemIterator it(FGrid); *it; ++it)
            if (*it == row) {
                // Until it is found in the grid, the row is compared by address and not read,
                // since a rebuild may have freed it. Deleting an item takes it and its children
                // out of the tree, so the iterator must not be used afterwards.
                delete row;
                FRowCountCache = -1;
                break;
            }
}
