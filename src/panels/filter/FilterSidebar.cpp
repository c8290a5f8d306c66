/*
 * Turns the typed text and the chosen list row into one filter condition and brings it to the
 * active map by one of two paths. A key stroke restarts the typing timer, whose timeout enters
 * StartRun; RunSlice then tests topics and shows the result piece by piece, rearming a zero-delay
 * timer in between. A row choice, Esc or the clear action goes through ApplyCondition in one call
 * instead. Both paths end in Applied, and DropRun cancels whatever is under way. The list rows and
 * FItems are built in the same order and must be emptied together, with the tree's signals
 * blocked, or emptying them would apply a filter.
 */
#include "panels/filter/FilterSidebar.h"

#include "common/MyUtilsLang.h"
#include "controller/AppGlobals.h"
#include "controller/filter/mtSqlMapFilterU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/kzStringTree.h"
#include "model/filter/mmMapFilterU.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "model/types/mtIconFontImageListU.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty result from GetLangStr counts as a missing translation, so the built-in text is used;
// it is read as UTF-8, the key as Latin-1.
QString FilterLng(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QString::fromLatin1(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

// Row i of the list shows item i: its text, then "(count)" in the skin's
// hot-track text colour.
constexpr int kFilterItemRole = Qt::UserRole + 1;

// A condition the engine refuses leaves the map as it was; the person reads
// why.
void ReportApplyError(const std::exception& aError)
{
    const QString msg = QString::fromUtf8(aError.what());
    TmtApp* app = TmtApp::AccessInstance(0);
    // The main program's own error display comes first; the notification serves when there is no
    // application object or it has no GlobalData yet.
    if (app && app->Services().GlobalData)
        app->Services().GlobalData->ShowErr(msg, QString(), 4);
    else
        UiService().ShowNotification(msg, ntError, 4000);
}

} // namespace

QColor FilterCountColor(const QStyleOptionViewItem& aOption)
{
    // On a selected row the selection's text colour; elsewhere the row's text
    // colour a third of the way to its background, set apart from the name
    // and still readable on a light skin and a dark one alike.
    const QPalette::ColorGroup group
        = aOption.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The state flags choose the Active or Inactive group only, so an unfocused list takes the
    // inactive selection colours that UIThemeSwitched sets.
    if (aOption.state & QStyle::State_Selected)
        return aOption.palette.color(group, QPalette::HighlightedText);
    const QColor text = aOption.palette.color(group, QPalette::Text);
    const QColor base = aOption.palette.color(group, QPalette::Base);
    // Works in both directions because the difference may be negative: text 0 on base 255 gives 0
    // + 255 / 3 = 85, text 255 on base 0 gives 255 - 255 / 3 = 170. The result stays between the
    // two channel values, so QColor gets valid input.
    const auto mix = [](int a, int b) { return a + (b - a) / 3; };
    return QColor(
        mix(text.red(), base.red()), mix(text.green(), base.green()), mix(text.blue(), base.blue()));
}

namespace {

// Draws a row in two passes: the base class paints ground, icon and name, then the count goes into
// the space right of the name. The count has its own data role, so the item's text stays the plain
// name.
class TmtFilterRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        // Must come first: the base class fills the row's ground and would cover a count drawn
        // earlier.
        QStyledItemDelegate::paint(aPainter, aOption, aIndex);
        const QString count = aIndex.data(kFilterItemRole).toString();
        if (count.isEmpty())
            return;
        // The option passed in does not yet carry this row's text, icon and font; initStyleOption
        // fills them in, and the rectangle and width below depend on them.
        QStyleOptionViewItem opt = aOption;
        initStyleOption(&opt, aIndex);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
        // The count starts one space after the name. With a text area 150 wide starting at x = 30,
        // a name of 60 and a space of 4, the count gets x = 94 and a width of 86.
        QRect countRect = textRect.adjusted(textWidth + opt.fontMetrics.horizontalAdvance(u' '), 0, 0, 0);
        // A name that fills the row leaves no room, and the count is left out rather than drawn
        // over it.
        if (countRect.width() <= 0)
            return;
        // The view paints its other rows with the same painter, so font and pen are put back
        // afterwards.
        aPainter->save();
        aPainter->setFont(opt.font);
        aPainter->setPen(FilterCountColor(opt));
        aPainter->drawText(countRect, int(Qt::AlignLeft | Qt::AlignVCenter), count);
        aPainter->restore();
    }
};

} // namespace

TmmFilterCondition BuildFilterSidebarCondition(const QString& aText, const TBaseFilterItem* aItem)
{
    TmmFilterCondition condition;
    // The wildcards on both sides make the text match anywhere: "road" becomes "%road%". Empty
    // text is skipped, since "%%" would match every text.
    if (!aText.isEmpty())
        condition.Or(TmmFilterCondition::TextLike(u'%' + aText + u'%'));
    // An item may have no term to give; it then adds nothing, and the condition can stay empty
    // although a row is chosen.
    if (aItem)
        if (const std::optional<TmmFilterTerm> term = aItem->GetFilterTerm(TmmFilterField::TaskDueDate))
            condition.Or(*term);
    return condition;
}

TfrmFilterSidebar::TfrmFilterSidebar()
    : TfrmBaseSidebar(nullptr)
    , FItems(true)
{
    setObjectName(QStringLiteral("frmFilterSidebar"));
    actClearFilter = new QAction(this);
    actClearFilter->setObjectName(QStringLiteral("actClearFilter"));
    actClearFilter->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    actClearFilter->setEnabled(false);
    // The slots connected here catch everything and report it, because an exception must not
    // travel through Qt's event loop.
    connect(actClearFilter, &QAction::triggered, this, [this] {
        try {
            ClearActiveMapFilter();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmFilterSidebar.actClearFilter"));
        }
    });
    btnClear = new QToolButton(this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // The button takes its text, icon, tool tip and enabled state from the action, so later
    // updates need to touch the action alone.
    btnClear->setDefaultAction(actClearFilter);
    btnClear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnClear->setAutoRaise(true);

    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setClearButtonEnabled(false);
    edtText->installEventFilter(this);
    connect(edtText, &QLineEdit::textChanged, this, [this] { TextChanged(); });

    treeList = new TKzStringTree(this);
    treeList->setObjectName(QStringLiteral("treeList"));
    treeList->setColumnCount(1);
    treeList->setHeaderHidden(true);
    treeList->setRootIsDecorated(false);
    treeList->setSelectionMode(QAbstractItemView::SingleSelection);
    treeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeList->setItemDelegate(new TmtFilterRowDelegate(treeList));
    connect(treeList, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A child of the viewport, outside any layout, so that it lies over the empty list. Its
    // geometry is therefore set by hand, and the event filter installed below repeats that on
    // every resize of the viewport.
    FEmptyLabel = new QLabel(treeList->viewport());
    FEmptyLabel->setObjectName(QStringLiteral("lblNoItems"));
    FEmptyLabel->setAlignment(Qt::AlignCenter);
    FEmptyLabel->setEnabled(false);
    treeList->viewport()->installEventFilter(this);
    // Writes to the action, the text box and the label, so it has to follow their creation.
    RetranslateTexts();

    FTypingTimer = new QTimer(this);
    // Calling start() on a running timer begins the delay anew, so the timeout counts from the
    // last change of the text.
    FTypingTimer->setSingleShot(true);
    FTypingTimer->setInterval(TypingDelayMs);
    connect(FTypingTimer, &QTimer::timeout, this, [this] {
        try {
            StartRun();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmFilterSidebar.edtTextChange"));
        }
    });
    FSliceTimer = new QTimer(this);
    FSliceTimer->setSingleShot(true);
    // A zero interval fires once the event loop has dealt with what is waiting. As the timer is
    // single shot, RunSlice has to start it again for every further slice.
    FSliceTimer->setInterval(0);
    connect(FSliceTimer, &QTimer::timeout, this, [this] {
        try {
            RunSlice();
        } catch (...) {
            // Without this a run that threw would stay in place, and IsApplyPending would go on
            // reporting it.
            DropRun();
            KzReportCurrentException(QStringLiteral("TfrmFilterSidebar.RunSlice"));
        }
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(btnClear);
    top->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addLayout(top);
    lay->addWidget(edtText);
    lay->addWidget(treeList, 1);
    UpdateEmptyLabel();
}

TfrmFilterSidebar::~TfrmFilterSidebar()
{
    // Emptying the list must not apply anything: the map may be gone already.
    FTypingTimer->stop();
    DropRun();
    // Clearing a selected row would otherwise emit itemSelectionChanged and lead through
    // SelectionChanged into ApplyNow.
    treeList->blockSignals(true);
    treeList->clear();
    FItems.Clear();
    Forget(this);
}

bool TfrmFilterSidebar::IsApplyPending() const { return FTypingTimer->isActive() || FRun || FApplication; }

// A row's number is its index in FItems, which holds as long as the tree keeps the order
// RefreshFilterItems gave it. The range check covers a tree and an item list of different lengths.
// The pointer is good until FItems is cleared.
const TBaseFilterItem* TfrmFilterSidebar::SelectedItem() const
{
    const QList<QTreeWidgetItem*> sel = treeList->selectedItems();
    if (sel.isEmpty())
        return nullptr;
    const int row = treeList->indexOfTopLevelItem(sel.first());
    return row >= 0 && row < FItems.Count() ? FItems[row] : nullptr;
}

void TfrmFilterSidebar::TextChanged()
{
    // The run takes the text as it is when the delay ends: a newer keystroke
    // drops the run under way and restarts the delay.
    DropRun();
    FTypingTimer->start();
}

void TfrmFilterSidebar::DropRun()
{
    FSliceTimer->stop();
    // Counts only when something was held, so calls made as a precaution do not raise the number.
    if (FRun || FApplication)
        ++FDroppedRuns;
    // Moves even when neither pointer is set: RunSlice may be holding the application in a local
    // variable at this moment, and the changed number is how it learns of the drop.
    ++FRunGeneration;
    FRun.reset();
    FApplication.reset();
}

void TfrmFilterSidebar::StartRun()
{
    // RunSlice comes here too when the map has changed; a typing delay still pending would start a
    // second run for the same text.
    FTypingTimer->stop();
    DropRun();
    TMindMap* map = CurrentMindMap();
    if (!map)
        return;
    TmmFilterCondition condition = BuildFilterSidebarCondition(edtText->text(), SelectedItem());
    std::function<bool(const TmmTopic*)> matcher;
    // The matcher stays empty for an empty condition, or when the engine supplies none. Both cases
    // are handled below by applying the condition in one go.
    if (!condition.IsEmpty())
        matcher = TMapFilterSqlImplementor::Instance().GetTopicMatcher(map, condition);
    if (!matcher) {
        ApplyCondition(condition);
        return;
    }
    FRun = std::make_unique<TMapFilterMatchRun>(map, std::move(matcher));
    // Kept beside the run, because the map's filter receives the condition only after all topics
    // are tested.
    FRunCondition = std::move(condition);
    FSliceTimer->start();
    // Sent last, with the run stored and the timer started, so a listener that drops the run finds
    // a complete state.
    Q_EMIT RunStarted();
}

// Does one slice of work per call. FRun is set while topics are tested and FApplication while the
// result is shown, not both at once; an unfinished stage rearms the timer.
void TfrmFilterSidebar::RunSlice()
{
    if (!FRun && !FApplication)
        return;
    TMindMap* map = CurrentMindMap();
    // Another map, or none, has become current since the run began. Its result is of no use there,
    // so the run ends without touching the new map.
    if ((FRun ? FRun->Map() : FApplication->Map()) != map) {
        DropRun();
        return;
    }
    // The map changed under the run: its topics are tested again.
    if (FRun ? FRun->IsStale() : FApplication->IsStale()) {
        StartRun();
        return;
    }
    if (FApplication) {
        // Held here while the step runs: the map's observers, which hear of
        // the step, may start another run (or drop this one) meanwhile.
        std::unique_ptr<TMapFilterApplication> application = std::move(FApplication);
        // Remembered before the step to notice a drop made from inside it: if it was 7 and an
        // observer calls DropRun, it is 8 afterwards.
        const quint64 generation = FRunGeneration;
        const bool done = application->Step(SliceMs, FSliceTopics);
        // DropRun found FApplication empty and could not count this one, so it is counted here.
        // Nothing is put back and the timer is left alone, since both may already belong to a
        // newer run.
        if (generation != FRunGeneration) {
            ++FDroppedRuns;
            return;
        }
        if (done) {
            Applied();
            return;
        }
        FApplication = std::move(application);
        FSliceTimer->start();
        return;
    }
    if (!FRun->Step(SliceMs, FSliceTopics)) {
        FSliceTimer->start();
        return;
    }
    // Taken out of the member so that the testing stage is over before the map is touched; the
    // local keeps the result alive for BeginApplication.
    const std::unique_ptr<TMapFilterMatchRun> run = std::move(FRun);
    // A refusal has been reported by then. Applied still runs, so listeners hear that the run is
    // over and the clear action is brought up to date.
    if (!SetMapCondition(map, FRunCondition)) {
        Applied();
        return;
    }
    // The result shows in steps too, from the next turn of the event loop.
    FApplication = map->GetCurrMapFilter()->BeginApplication(map, *run);
    FSliceTimer->start();
}

void TfrmFilterSidebar::SelectionChanged()
{
    try {
        ApplyNow();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmFilterSidebar.treeListChange"));
    }
}

void TfrmFilterSidebar::ApplyNow()
{
    FTypingTimer->stop();
    // Nothing typed is lost by dropping the run, as the text box is read afresh in the next
    // statement.
    DropRun();
    ApplyCondition(BuildFilterSidebarCondition(edtText->text(), SelectedItem()));
}

// Only stores the engine and the condition; showing the result is the caller's part. A map without
// a filter gets one here, an existing filter is kept and given the engine again. Exceptions not
// derived from std::exception pass through to the slots.
bool TfrmFilterSidebar::SetMapCondition(TMindMap* aMap, const TmmFilterCondition& aCondition)
{
    try {
        TMapFilterSqlImplementor& engine = TMapFilterSqlImplementor::Instance();
        if (TMapFilter* filter = aMap->GetCurrMapFilter())
            filter->SetFilterImplementor(&engine);
        else
            aMap->SetCurrMapFilter(std::make_unique<TMapFilter>(&engine));
        aMap->GetCurrMapFilter()->SetCondition(aCondition);
        return true;
    } catch (const std::exception& e) {
        ReportApplyError(e);
        return false;
    }
}

void TfrmFilterSidebar::ApplyCondition(const TmmFilterCondition& aCondition)
{
    TMindMap* map = CurrentMindMap();
    if (!map)
        return;
    try {
        // Ends with the try block, so the update is closed before Applied tells the listeners.
        TmtUpdateScope scope(map);
        // After a refusal the filter is not run, and the topics stay shown as they were.
        if (SetMapCondition(map, aCondition))
            map->ApplyFilter();
    } catch (const std::exception& e) {
        ReportApplyError(e);
    }
    Applied();
}

void TfrmFilterSidebar::Applied()
{
    ++FAppliedCount;
    // Done before the signal, so that a listener already sees the action in its new state.
    UpdateClearAction();
    Q_EMIT FilterApplied();
}

void TfrmFilterSidebar::ClearActiveMapFilter()
{
    FTypingTimer->stop();
    DropRun();
    {
        // Without the two blockers the emptied box would start the typing delay and the lost
        // selection would call ApplyNow, on top of the one application at the end.
        const QSignalBlocker block(edtText);
        edtText->clear();
    }
    {
        const QSignalBlocker block(treeList);
        treeList->clearSelection();
        // clearSelection leaves the current item where it is, so that is reset separately.
        treeList->setCurrentItem(nullptr);
    }
    ApplyCondition(TmmFilterCondition());
}

void TfrmFilterSidebar::UpdateClearAction()
{
    TMindMap* map = CurrentMindMap();
    actClearFilter->setEnabled(map && map->IsFiltered());
}

void TfrmFilterSidebar::UpdateEmptyLabel()
{
    // The label is sized even when hidden. Any code that adds or removes rows has to call this
    // method afterwards.
    FEmptyLabel->setGeometry(treeList->viewport()->rect());
    FEmptyLabel->setVisible(treeList->topLevelItemCount() == 0);
}

void TfrmFilterSidebar::ListChanged()
{
    if (isVisible()) {
        RefreshFilterItems();
        return;
    }
    // Emptied at once: icon items point into the map's icon groups, which
    // the change may have freed.
    const QSignalBlocker block(treeList);
    treeList->clear();
    FItems.Clear();
    FItemsStale = true;
    UpdateEmptyLabel();
}

void TfrmFilterSidebar::showEvent(QShowEvent* aEvent)
{
    TfrmBaseSidebar::showEvent(aEvent);
    if (FItemsStale)
        RefreshFilterItems();
}

void TfrmFilterSidebar::RefreshFilterItems()
{
    FItemsStale = false;
    // Clearing a selected row must not apply a condition; the map keeps its filter while the list
    // is rebuilt.
    const QSignalBlocker block(treeList);
    treeList->clear();
    FItems.Clear();
    TMindMap* map = CurrentMindMap();
    if (map) {
        // Fetched once and used for the counts of all tags and icons below.
        const std::unique_ptr<TmmTopicList> topics
            = map->GetTopicList(TmmVisibleOptions(0), false, true, true, false, true, false);
        if (const THashedTagList* stats = map->GetTagStatistics())
            for (int i = 0; i < stats->Count(); ++i) {
                const QString& tag = stats->Get(i);
                const int n = TTagFilterItem::CheckMatchdTopicCount(topics.get(), tag);
                // An entry that no topic in the list carries gets no row.
                if (n > 0)
                    FItems.Add(new TTagFilterItem(tag, n));
            }
        if (TmmIconGroupList* groups = map->GetIconGroups())
            for (int g = 0; g < groups->Count(); ++g) {
                TmmIconGroup* group = groups->Items(g);
                // Comes before the rows are built, because they read their pictures from the
                // group's image list.
                group->EnsureImageListItemsAreCreated(GetScaledIconSize(), false, false);
                for (int i = 0; i < group->Icons().Count(); ++i) {
                    TmmIconItem* icon = group->Icons().Items(i);
                    const int n = TIconFilterItem::CheckMatchdTopicCount(
                        topics.get(), group->GroupType(), icon->IconName());
                    if (n > 0)
                        FItems.Add(new TIconFilterItem(group, icon, n));
                }
            }
    }
    // Collected in FItems order and added in one call; SelectedItem relies on that order.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(FItems.Count());
    for (int i = 0; i < FItems.Count(); ++i) {
        const TBaseFilterItem* item = FItems[i];
        auto* row = new QTreeWidgetItem(QStringList { item->GetDesc() });
        // Stored as finished text, for instance "(5)", which the row delegate reads back through
        // the same role.
        row->setData(0, kFilterItemRole, QStringLiteral("(%1)").arg(item->GetMatchedCount()));
        if (const TmtIconFontImageList* images = item->GetImages()) {
            const QImage img = images->GetImage(item->GetImageIndex());
            if (!img.isNull())
                row->setIcon(0, QIcon(QPixmap::fromImage(img)));
        }
        rows << row;
    }
    treeList->addTopLevelItems(rows);
    UpdateEmptyLabel();
}

void TfrmFilterSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    // Copied first, because the base class receives aStatus by reference and may change it.
    const TUpdateStatusTypes changes = aStatus;
    // Read before the base call, which can unbind the map; comparing both sides is how a closed
    // map is noticed.
    TMindMap* before = CurrentMindMap();
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    if (before && !CurrentMindMap()) {
        // The bound map closed: its items point into it.
        FTypingTimer->stop();
        DropRun();
        // Called directly even when hidden: with no map there is nothing to count, and the old
        // items go at once.
        RefreshFilterItems();
    } else if (aDoc
        && changes.ContainsAny({ ustTopicIconAdded, ustTopicIconChanged, ustTopicIconRemoved,
            ustMindMapIconGroupPropsChanged, ustGlyphRemoved, ustBecomeActive, ustAfterMapOpened })) {
        ListChanged();
    }
    // Runs for every notification, since the filter may also be changed from outside the sidebar.
    UpdateClearAction();
}

bool TfrmFilterSidebar::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == edtText && aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        // Esc with Shift, Ctrl or another modifier is left to the normal handling.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            try {
                if (!edtText->text().isEmpty()) {
                    edtText->clear();
                    // clear() has just started the typing delay through textChanged; ApplyNow
                    // stops it and applies without waiting.
                    ApplyNow();
                } else if (TmtApp* app = TmtApp::AccessInstance(0)) {
                    app->Views().FocusWorkingMap();
                }
            } catch (...) {
                KzReportCurrentException(QStringLiteral("TfrmFilterSidebar.edtTextKeyDown"));
            }
            // Consumed even after an error, so that the key does not reach the box or its parents.
            return true;
        }
    } else if (aWatched == treeList->viewport() && aEvent->type() == QEvent::Resize) {
        UpdateEmptyLabel();
    }
    return TfrmBaseSidebar::eventFilter(aWatched, aEvent);
}

void TfrmFilterSidebar::RetranslateTexts()
{
    setWindowTitle(FilterLng("s_FilterSidebar_Caption", "Mind Map Filter"));
    actClearFilter->setText(FilterLng("s_FilterSidebar_ClearHint", "Clear filter"));
    // Copies the text set just before, so the order of the two calls matters.
    actClearFilter->setToolTip(actClearFilter->text());
    edtText->setPlaceholderText(FilterLng("s_FilterSidebar_TextHint", "by text..."));
    // The line breaks are converted after the lookup, which covers translated texts as well as the
    // default.
    edtText->setToolTip(FilterLng("s_FilterSidebar_TextTip",
        "Enter a text filter.\r\nPress <Esc> to clear the text.\r\nPress <Esc> again to jump back to the "
        "map.")
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FEmptyLabel->setText(FilterLng("s_FilterSidebar_NoItems", "No icon in current map..."));
}

void TfrmFilterSidebar::changeEvent(QEvent* aEvent)
{
    TfrmBaseSidebar::changeEvent(aEvent);
    // Another interface language: its texts, and the list filled again while
    // it shows (a hidden list is filled when it shows next).
    if (aEvent->type() == QEvent::LanguageChange) {
        RetranslateTexts();
        ListChanged();
    }
}

void TfrmFilterSidebar::SetFocus()
{
    TfrmBaseSidebar::SetFocus();
    // A fallback for when the base class has not put the focus on a child of the sidebar. The
    // sidebar itself does not count as its own child, so the box takes over then too.
    if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget()))
        if (edtText->isEnabled() && edtText->isVisible())
            edtText->setFocus();
}

void TfrmFilterSidebar::ScaleControlsForCurrentDpi()
{
    treeList->SetDefaultNodeHeight(ScaleControlSize(24));
    const int icon = GetScaledIconSize();
    treeList->setIconSize(QSize(icon, icon));
}

void TfrmFilterSidebar::UIThemeSwitched()
{
    const QPalette app = QApplication::palette();
    QPalette pal = treeList->palette();
    // Given without a group, the colour is set for all of them; the highlight colours below differ
    // between a focused and an unfocused list. FilterCountColor reads the same roles, so the
    // counts follow the theme.
    pal.setColor(QPalette::Text, app.color(QPalette::Active, QPalette::ButtonText));
    pal.setColor(QPalette::Base, app.color(QPalette::Active, QPalette::Window));
    pal.setColor(QPalette::Active, QPalette::Highlight, app.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(
        QPalette::Active, QPalette::HighlightedText, app.color(QPalette::Active, QPalette::HighlightedText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, app.color(QPalette::Inactive, QPalette::Midlight));
    pal.setColor(
        QPalette::Inactive, QPalette::HighlightedText, app.color(QPalette::Inactive, QPalette::WindowText));
    treeList->setPalette(pal);
    // The list's style sheet, applied again for the new theme before this
    // runs, gave the viewport the list's palette of then (the old theme's
    // ground): the rows' ground follows too.
    treeList->viewport()->setPalette(pal);
}
