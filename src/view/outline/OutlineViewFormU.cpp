/*
 * Shows the topics of a map as a tree of rows and carries selection, editing, moves and drops
 * between the two. The map is the master: changes are made there, and OnMindMapViewStateChanged
 * then rebuilds or repaints the tree. Selection runs both ways, from map to tree at once and from
 * tree to map after a short delay; FSyncing above zero keeps one direction from setting off the
 * other. Steps that need the chosen rows on the map right away call FlushTreeSelection first. The
 * tree widget forwards keys, mouse events and drops to the view, which decides what they do.
 */
#include "view/outline/OutlineViewFormU.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtControllerU.h"
#include "controller/mtPanelIntfU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "platform/mtPictureReaderU.h"
#include "view/base/mtViewHooksU.h"
#include "view/base/mtViewKeysU.h"
#include "view/outline/mtOutlineDelegate.h"
#include "view/outline/mtOutlineModel.h"
#include "view/outline/mtOutlineRow.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// The selection colour of the rows (Windows colour $00FFEAD5).
const QColor kSelectionColor(0xD5, 0xEA, 0xFF);
// The tree's change delay: selection changes reach the map this much later.
constexpr int kSelectionDelayMs = 50;

} // namespace

// ================================================================== TfrmOutlineView

TfrmOutlineView::TfrmOutlineView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBaseMMView(aParent, aMindMap, aAppMainForm)
    , FRootTopic(aMindMap ? aMindMap->GetRootTopic() : nullptr)
{
    setObjectName(QStringLiteral("frmOutlineView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTree = new TmtOutlineTree(this, this);
    FTree->setObjectName(QStringLiteral("treeList"));
    FTree->EmptyListMessage = GetLangStr(QStringLiteral("s_Outline_EmptyList"));
    FModel = new TmtOutlineModel(this);
    FDelegate = new TmtOutlineDelegate(FTree, [this](const QString& aPath) { return IconImage(aPath); });
    FTree->setModel(FModel);
    FTree->setItemDelegate(FDelegate);
    FTree->header()->hide();
    // The tree measures one row and takes its height for all, so the delegate must give every row
    // the same height.
    FTree->setUniformRowHeights(true);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt opens no editor on its own; EditSelectedTopicCaption does it by calling edit().
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setDragEnabled(true);
    FTree->setAcceptDrops(true);
    FTree->setDropIndicatorShown(true);
    FTree->setDragDropMode(QAbstractItemView::DragDrop);
    FTree->setDefaultDropAction(Qt::MoveAction);
    FTree->setMouseTracking(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette pal = FTree->palette();
    pal.setColor(QPalette::Highlight, kSelectionColor);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    FTree->setPalette(pal);
    layout->addWidget(FTree);

    // The editor's text comes back through this callback and goes to the map, not into the model.
    FDelegate->OnTextEdited
        = [this](TmmTopic* aTopic, const QString& aText) { StoreEditedText(aTopic, aText); };
    FDelegate->OnEditEnded = [this] {
        // Changes made while the row was edited were not shown yet.
        FTree->viewport()->update();
        // With the focus back in the tree, the next key reaches its keyPressEvent again. A hidden
        // tree must not take the focus from the view that replaced it.
        if (FTree->isVisible())
            FTree->setFocus();
    };

    // Starting a running timer restarts it, so a selection drawn over twenty rows goes to the map
    // once, 50 ms after its last change.
    FSelectionTimer = new QTimer(this);
    FSelectionTimer->setSingleShot(true);
    FSelectionTimer->setInterval(kSelectionDelayMs);
    connect(FSelectionTimer, &QTimer::timeout, this, [this] { SendTreeSelectionToMap(); });
    // setModel above created this selection model, so the connection has to come after it; another
    // setModel would leave it on the old one.
    connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FSyncing)
            FSelectionTimer->start();
    });
    // Rows open the way their topics are folded, level by level as they show.
    connect(
        FTree, &QTreeView::expanded, this, [this](const QModelIndex& aIndex) { ExpandByTopicState(aIndex); });

    // Without a map there is nothing to observe, and BuildTree returns at once with the tree left
    // empty.
    if (aMindMap) {
        TmtUpdateScope scope(aMindMap);
        aMindMap->RegisterObserver(this);
    }
    BuildTree();
}

TfrmOutlineView::~TfrmOutlineView()
{
    // A selection still waiting is dropped here, not sent. Unregistering keeps the map from
    // notifying a view that is gone.
    FSelectionTimer->stop();
    if (CurrMindMap())
        CurrMindMap()->UnregisterObserver(this);
}

QImage TfrmOutlineView::IconImage(const QString& aPath) const
{
    return TmtPictureReader::Read(GetIconImageForHtml(aPath), TmtBitmap32::MaxSide, TmtBitmap32::MaxPixels,
        { QByteArrayLiteral("png") });
}

void TfrmOutlineView::showEvent(QShowEvent* aEvent)
{
    TfrmBaseMMView::showEvent(aEvent);
    // Only the first showing takes the focus; later ones leave it where it is, and OnViewActivated
    // sets it for itself.
    if (!FShownOnce) {
        FShownOnce = true;
        FTree->setFocus();
    }
}

void TfrmOutlineView::hideEvent(QHideEvent* aEvent)
{
    // Sends a selection made less than 50 ms ago, so that it is on the map before another view
    // shows.
    FlushTreeSelection();
    TfrmBaseMMView::hideEvent(aEvent);
}

// ------------------------------------------------------------------ building

void TfrmOutlineView::BuildTree()
{
    // Rebuilds all rows from the map. The order matters: the rows must exist before they are
    // opened, hidden or selected, and the scroll position can only be restored once they are laid
    // out.
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    const int scroll = FTree->verticalScrollBar()->value();
    // A counter and not a flag, because CopyMapSelectionToTree raises and lowers it again inside.
    // Each way out after this line has to lower it, or the tree's selection would no longer reach
    // the map.
    ++FSyncing;
    FSelectionTimer->stop();
    FDelegate->ClearRows();
    // Read anew at each rebuild, so the pointer taken in the constructor is not relied on after
    // the map has changed.
    FRootTopic = map->GetRootTopic();
    FModel->SetRootTopic(FRootTopic);
    QPalette pal = FTree->palette();
    // The rows lie on the map's own background colour, read at each rebuild. fromRgb ignores an
    // alpha part, so the background is opaque.
    pal.setColor(QPalette::Base, QColor::fromRgb(QRgb(map->GetBgColor())));
    FTree->setPalette(pal);
    // The invalid index stands for the top level; deeper levels follow through the expanded
    // signal.
    ExpandByTopicState(QModelIndex());
    // A filtered map keeps its hidden rows.
    for (TmtGlyph* g : *map->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetVisibleInFilter()) {
            // One filtered-out topic is enough to need the walk, and the walk covers all rows, so
            // the search stops there. A map without one is spared the walk.
            FilterWalk(QModelIndex());
            break;
        }
    CopyMapSelectionToTree();
    // Lay the rows out now, so that the scroll range is there to restore.
    FTree->doItemsLayout();
    // Set last, since making a row current may scroll the tree. If the tree has become shorter,
    // the bar stops at its new maximum.
    FTree->verticalScrollBar()->setValue(scroll);
    --FSyncing;
}

// Only opens rows and never closes one. The signal also comes when a person opens a row by hand:
// the branches below it then show as their topics are folded on the map.
void TfrmOutlineView::ExpandByTopicState(const QModelIndex& aIndex)
{
    // Children of an open row open when their topics are expanded; setExpanded
    // reports through the expanded signal, which comes back here for the next level.
    const int rows = FModel->rowCount(aIndex);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = FModel->index(r, 0, aIndex);
        TmmTopic* t = TmtOutlineModel::TopicOf(child);
        // Skips topics without children and rows already open, for which the tree would send no
        // signal.
        if (t->GetFirstChild() && t->GetIsExpanded() && !FTree->isExpanded(child))
            FTree->setExpanded(child, true);
    }
}

// Works from the leaves up: a row shows when its topic passes the filter or any row below it does.
// The return value tells the caller whether anything under aParent shows, which is how a match
// keeps all its ancestors in view.
bool TfrmOutlineView::FilterWalk(const QModelIndex& aParent)
{
    bool anyVisible = false;
    const int rows = FModel->rowCount(aParent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = FModel->index(r, 0, aParent);
        TmmTopic* t = TmtOutlineModel::TopicOf(child);
        // The recursion is not cut short by the topic's own state, because the rows below have to
        // be shown or hidden either way. Example: A fails the filter and its child B passes; the
        // call for A returns true, so A stays visible and is opened to show B.
        const bool childVisible = t->GetFirstChild() && FilterWalk(child);
        const bool visible = childVisible || t->GetVisibleInFilter();
        FTree->setRowHidden(r, aParent, !visible);
        if (childVisible)
            FTree->setExpanded(child, true);
        // The loop goes on after the first visible row, since each sibling still needs its own
        // hidden state set.
        anyVisible = anyVisible || visible;
    }
    return anyVisible;
}

void TfrmOutlineView::ApplyFilter()
{
    // Selection changes that hiding or opening rows may cause in the tree must not be sent to the
    // map.
    ++FSyncing;
    FilterWalk(QModelIndex());
    --FSyncing;
}

// ------------------------------------------------------------------ notifications

void TfrmOutlineView::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseMMView::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    // A rebuild would take the row away from under its open editor, so notifications are passed
    // over while one is open.
    if (!aDoc || IsEditing())
        return;
    // A change to which topics there are, or to their folding, needs new rows; a change of looks
    // needs only a repaint. One notification can carry several statuses, so the filter and the
    // selection are tested separately below and work on the rebuilt rows.
    if (aStatus.ContainsAny({ ustDocModified, ustGlyphRemoved, ustGlyphInserted, ustExpandFold }))
        BuildTree();
    else if (aStatus.Contains(ustGlyphVisualPropModified))
        FTree->viewport()->update();
    if (aStatus.Contains(ustAfterFilter))
        ApplyFilter();
    // (A selection the tree itself sent is not copied back.)
    if (!FSyncing
        && aStatus.ContainsAny({ ustTopicSelectionChanged, ustTopicSelectionChangedAdded,
            ustTopicSelectionChangedRemoved, ustBecomeActive }))
        CopyMapSelectionToTree();
}

void TfrmOutlineView::SetFocus()
{
    if (isVisible() && FTree->isEnabled())
        FTree->setFocus();
}

void TfrmOutlineView::OnViewActivated()
{
    TfrmBaseMMView::OnViewActivated();
    // Rebuilt on each activation, so that the rows match the map whatever happened to it in the
    // meantime.
    BuildTree();
    FTree->setFocus();
}

// ------------------------------------------------------------------ selection

void TfrmOutlineView::CopyMapSelectionToTree()
{
    // Replaces the tree's selection with the map's. A change of the tree's own that still waits is
    // discarded, because the map's selection wins here.
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    ++FSyncing;
    FSelectionTimer->stop();
    QModelIndex first;
    std::vector<QModelIndex> rows;
    const std::unique_ptr<TmmTopicList> topics = map->GetSelectedTopics();
    rows.reserve(size_t(topics->Count()));
    for (qsizetype i = 0; i < topics->Count(); ++i) {
        // A topic that has no row gives an invalid index and is left out.
        const QModelIndex idx = FModel->IndexOf(topics->Items(i));
        if (!idx.isValid())
            continue;
        rows.push_back(idx);
        // Taken in the map's order, before the sort below; this row becomes the current one, from
        // which the arrow keys go on.
        if (!first.isValid())
            first = idx;
    }
    // Each run of selected siblings is one range: the tree tests every range
    // for every row it paints, and a whole map is then one range per parent.
    const auto key = [](const QModelIndex& aIdx) {
        // Sorting by parent, then by row, brings siblings together. The order of the parents among
        // themselves is by address and has no meaning; only their being grouped counts.
        return std::make_pair(
            reinterpret_cast<quintptr>(TmtOutlineModel::TopicOf(aIdx)->GetParentTopic()), aIdx.row());
    };
    std::sort(rows.begin(), rows.end(),
        [&](const QModelIndex& a, const QModelIndex& b) { return key(a) < key(b); });
    QItemSelection sel;
    // Example: rows 2, 3, 4 and 7 of one parent. From row 2 the loop expects 3, 4 and then 5; it
    // finds 7, so it closes the range 2 to 4 and starts a new one at 7. A change of parent ends a
    // run in the same way.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size()
            && key(rows[end]) == std::make_pair(key(rows[i]).first, rows[i].row() + int(end - i)))
            ++end;
        sel.append(QItemSelectionRange(rows[i], rows[end - 1]));
        i = end;
    }
    QItemSelectionModel* sm = FTree->selectionModel();
    // One call replaces the whole selection; an empty one clears the tree.
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without touching the selection just made. Setting it through
    // the tree instead would apply the tree's own selection rules.
    if (first.isValid())
        sm->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    --FSyncing;
}

// Runs when the timer fires, or earlier through FlushTreeSelection. With no row selected an empty
// list is sent, so that clearing the tree's selection reaches the map too.
void TfrmOutlineView::SendTreeSelectionToMap()
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    TmtGlyphList list(map, false);
    const QModelIndexList rows = FTree->selectionModel()->selectedRows();
    for (const QModelIndex& idx : rows)
        list.Add(TmtOutlineModel::TopicOf(idx));
    // Raised around the whole update scope: the inner braces end the scope while FSyncing is still
    // up, so a notification sent as it closes does not copy the selection back.
    ++FSyncing;
    {
        TmtUpdateScope scope(map);
        // The tree opens a row of its own accord, also where the map keeps
        // the branch folded: a topic chosen there is unfolded on the map, so
        // that the map selects (and shows) what the person chose. The map
        // never selects a hidden topic.
        for (TmtGlyph* g : list)
            if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetVisibleInFolding())
                t->EnsureAllParentIsExpanded();
        // Comes after the unfolding, which makes the chosen topics selectable.
        map->UpdateTopicSelection(&list);
    }
    --FSyncing;
}

void TfrmOutlineView::SelectAllTopics()
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    // A change of the tree's selection still waiting is superseded.
    FSelectionTimer->stop();
    TmtUpdateScope scope(map);
    // FSyncing is not raised here, so the map's notification is what selects the rows in the tree.
    map->SelectAllTopics();
}

void TfrmOutlineView::FlushTreeSelection()
{
    // An active timer means that the map has not yet seen the last change in the tree. Without one
    // this does nothing, so it can be called before any step that reads the map's selection.
    if (FSelectionTimer->isActive()) {
        FSelectionTimer->stop();
        SendTreeSelectionToMap();
    }
}

// ------------------------------------------------------------------ view queries

bool TfrmOutlineView::ShouldTopicsDisplayInReversedOrder(int aTopicLevel, TmmTopicSide aSide) const
{
    // Example: a left-side topic is reversed at level 3 but not at level 2; on the other side none
    // is.
    return aTopicLevel >= 3 && aSide == msLeft;
}

TmmTopic* TfrmOutlineView::GetAboveTopicFromUserPOV(TmmTopic* aTopic, bool aVisibleOnly) const
{
    // Main topics are listed in chain order. Sub-topics on the left are listed bottom-up, so the
    // one above is the next sibling in the chain. For other kinds of topic the answer is null.
    if (!aTopic)
        return nullptr;
    if (aTopic->IsMainTopic())
        return aTopic->GetPrevSiblingEx(aVisibleOnly);
    if (aTopic->IsSubTopic())
        return aTopic->GetSide() == msLeft ? aTopic->GetNextSiblingEx(aVisibleOnly)
                                           : aTopic->GetPrevSiblingEx(aVisibleOnly);
    return nullptr;
}

void TfrmOutlineView::EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick)
{
    TfrmBaseMMView::EnsureLastSelectedTopicVisible(aIgnoreLeftClick);
    if (TMindMap* map = CurrMindMap()) {
        const QModelIndex idx = FModel->IndexOf(map->LastSelectedTopic());
        // scrollTo also opens closed ancestors, so a topic inside a closed branch comes into view.
        if (idx.isValid())
            FTree->scrollTo(idx, QAbstractItemView::EnsureVisible);
    }
}

void TfrmOutlineView::EnsureTopicAndChildVisible(TmmTopic* aTopic)
{
    TfrmBaseMMView::EnsureTopicAndChildVisible(aTopic);
    const QModelIndex idx = FModel->IndexOf(aTopic);
    if (idx.isValid())
        FTree->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

TRect TfrmOutlineView::GetSelectedTopicScreenRect()
{
    TMindMap* map = CurrMindMap();
    const QModelIndex idx = map ? FModel->IndexOf(map->LastSelectedTopic()) : QModelIndex();
    if (!idx.isValid())
        return EmptyRect;
    // The rectangle is invalid when the row lies inside a closed branch or is hidden; the answer
    // is then the empty rectangle, as for no selection.
    const QRect r = FTree->visualRect(idx);
    if (!r.isValid())
        return EmptyRect;
    const QPoint tl = FTree->viewport()->mapToGlobal(r.topLeft());
    // Right and bottom lie one past the last pixel: a row at x 10 with width 200 ends at 210,
    // where QRect::right() would say 209.
    return TRect { tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height() };
}

int TfrmOutlineView::GetTopicTextShiftDistance(TmmTopic* aTopic) const
{
    return aTopic ? FDelegate->RowFor(aTopic)->TitleLeft() : 0;
}

TmmTopic* TfrmOutlineView::TopicAt(const QPoint& aViewportPos) const
{
    return TmtOutlineModel::TopicOf(FTree->indexAt(aViewportPos));
}

// Finds what lies under a viewport point by turning it into a position inside the row's cell and
// asking the delegate's row. Both out parameters are reset first, so off the rows they hold an
// empty path and -1.
TmmTopicArea TfrmOutlineView::HitTestRow(
    const QPoint& aViewportPos, QString& aIconPath, int& aIconIndex) const
{
    aIconPath.clear();
    aIconIndex = -1;
    const QModelIndex idx = FTree->indexAt(aViewportPos);
    TmmTopic* topic = TmtOutlineModel::TopicOf(idx);
    if (!topic)
        return tapNone;
    const QRect cell = FDelegate->CellRect(idx);
    const TmmTopicArea area
        = FDelegate->RowFor(topic)->HitTest(aViewportPos - cell.topLeft(), aIconPath, aIconIndex);
    // No area but a path means an indicator icon. Its kind is found by comparing the index with
    // the topic's own index for each kind.
    if (area != tapNone || aIconPath.isEmpty())
        return area;
    // An indicator icon: which one.
    for (TmmTopicArea a : { tapNotesIcon, tapLinksIcon, tapAttachIcon })
        if (topic->GetIndicatorIconIdxByTopicArea(a) == aIconIndex)
            return a;
    return tapNone;
}

// ------------------------------------------------------------------ keys and editing

bool TfrmOutlineView::IsEditing() const { return FDelegate->Editor() != nullptr; }

// Starts an edit when the key gives a character, and returns true when the key needs no further
// handling. The tree calls it for keys whose text did not start an edit there; its own key handler
// covers printable text first.
bool TfrmOutlineView::HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift)
{
    TfrmBaseMMView::HandleKeyDown(Sender, Key, Shift);
    // While a row is edited its keys belong to the editor, so the caller is told to go no further.
    if (IsEditing())
        return true;
    if (!FTree->hasFocus())
        return false;
    // Only a plain key or one with Shift can type; combinations with Ctrl or Alt are left to the
    // caller.
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    if (mods != 0 && mods != ssShift)
        return false;
    QString ch;
    if (Key >= 'A' && Key <= 'Z') {
        // The code of a letter key equals its capital, so without Shift it is lowered: 'A' gives
        // "a", and with Shift "A".
        ch = QChar(Key);
        if (!(mods & ssShift))
            ch = ch.toLower();
    } else if (Key == 229) {
        // The input-method key: editing starts without a character.
    } else if ((Key >= '0' && Key <= '9') || (Key >= 0x60 && Key <= 0x6F && Key != 0x6C)
        || (Key >= 186 && Key <= 192) || (Key >= 219 && Key <= 222)) {
        const QChar c = mtHelper->VirtualKeyToChar(Key, mods);
        // A key that gives no character in this keyboard state is not taken.
        if (c.isNull())
            return false;
        ch = c;
    } else {
        return false;
    }
    EditSelectedTopicCaption(ch, false, false);
    // Asks whether an editor is really open, because no edit starts when no row is selected.
    return IsEditing();
}

// Opens the editor on one row. A non-empty aChar replaces the text selected in the editor;
// otherwise the simulated clicks place the caret by the mouse.
void TfrmOutlineView::EditSelectedTopicCaption(
    const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick)
{
    TfrmBaseMMView::EditSelectedTopicCaption(aChar, aSimulateLeftClick, aSimulateDblClick);
    // The current row counts only while it is selected: a click with Ctrl can leave it current but
    // unselected. The first selected row then takes its place, and with none selected nothing
    // happens.
    QModelIndex idx = FTree->currentIndex();
    if (!idx.isValid() || !FTree->selectionModel()->isSelected(idx)) {
        const QModelIndexList rows = FTree->selectionModel()->selectedRows();
        idx = rows.isEmpty() ? QModelIndex() : rows.first();
    }
    if (!idx.isValid())
        return;
    // StoreEditedText works on the map's selection, so a waiting change goes there before the
    // editor opens.
    FlushTreeSelection();
    FTree->scrollTo(idx);
    FTree->setCurrentIndex(idx);
    FTree->edit(idx);
    // Null when the tree opened no editor; there is then nothing to fill or focus.
    TOutlineEditLink* editor = FDelegate->Editor();
    if (!editor)
        return;
    editor->setFocus();
    if (!aChar.isEmpty())
        editor->insertPlainText(aChar); // replaces the selected text
    else if (aSimulateLeftClick || aSimulateDblClick) {
        // Place the caret where the mouse is (a double click selects the word there).
        const QPoint p = editor->viewport()->mapFromGlobal(QCursor::pos());
        // With the mouse outside the editor, as after a key or menu command, the selection the
        // editor opened with stays.
        if (editor->viewport()->rect().contains(p)) {
            QTextCursor c = editor->cursorForPosition(p);
            if (aSimulateDblClick)
                c.select(QTextCursor::WordUnderCursor);
            editor->setTextCursor(c);
        }
    }
}

void TfrmOutlineView::StoreEditedText(TmmTopic* aTopic, const QString& aText)
{
    TMindMap* map = CurrMindMap();
    if (!map || !aTopic)
        return;
    // The text goes to the selected topics; the edited row is one of them.
    if (!map->IsTopicSelected(aTopic)) {
        // Selecting the edited topic alone keeps its text from going to other topics that are
        // selected by now.
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(aTopic);
    }
    AppFormat().SetShapeText(aText, ctSelected);
}

// ------------------------------------------------------------------ moving

bool TfrmOutlineView::MoveUpSelectedTopic() { return MoveSelected(true); }

bool TfrmOutlineView::MoveDownSelectedTopic() { return MoveSelected(false); }

// Moves the last selected topic one place among its siblings, by a command that names the sibling
// it is to follow; null puts it first. Returns false when the topic is neither a main nor a
// sub-topic, or has no neighbour on that side.
bool TfrmOutlineView::MoveSelected(bool aUp)
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return false;
    // LastSelectedTopic is the map's, so the row chosen last must be there first.
    FlushTreeSelection();
    TmmTopic* t = map->LastSelectedTopic();
    if (!t || !(t->IsMainTopic() || t->IsSubTopic()) || !t->GetParentTopic())
        return false;
    TmtUpdateScope scope(map);
    // Left-side sub-topics are listed bottom-up, so "up" follows the chain forwards there.
    const bool reversed = t->IsSubTopic() && t->GetSide() == msLeft;
    TmmTopic* newPrev = nullptr;
    TmmTopicSide side = t->GetSide();
    // Going up in the normal order and going down in the reversed one both mean backwards in the
    // chain. Example: chain A, B, C on the left is listed C, B, A. Moving B up puts it behind C:
    // the chain becomes A, C, B and the list B, C, A.
    if (aUp != reversed) {
        // Behind the previous sibling's previous sibling.
        TmmTopic* p = t->GetPrevSibling();
        if (!p)
            return false;
        newPrev = p->GetPrevSibling();
        // The topic takes the side of the one it lands behind or, when it becomes first, of the
        // one it passes. Example: in the chain R1, R2, L1, moving L1 up lands it behind R1 and so
        // on the right. In the reversed order a topic that becomes first keeps its own side.
        if (!reversed)
            side = newPrev ? newPrev->GetSide() : p->GetSide();
        else if (newPrev)
            side = newPrev->GetSide();
    } else {
        // Behind the next sibling.
        TmmTopic* n = t->GetNextSibling();
        if (!n)
            return false;
        newPrev = n;
        side = n->GetSide();
    }
    if (newPrev == t->GetPrevSibling())
        return false;
    // The topic's extra spacings are passed along unchanged, so the move alters only its place and
    // side.
    TmtApp::Instance().ExecuteCommand(std::make_unique<TmmMoveTopicCmd>(
        t, t->GetParentTopic(), newPrev, side, t->GetExtraParentSpacing(), t->GetExtraSiblingSpacing()));
    return true;
}

// ------------------------------------------------------------------ dropping

bool TfrmOutlineView::DropSelectedTopics(TmmTopic* aTarget, TOutlineDropMode aMode, bool aCopy)
{
    TMindMap* map = CurrMindMap();
    if (!map || !aTarget)
        return false;
    // The topics to drop are read from the map's selection, which must include the rows just
    // picked up.
    FlushTreeSelection();
    if (map->GetSelectedTopicCount() == 0)
        return false;
    TmtUpdateScope scope(map);
    TmtApp& app = TmtApp::Instance();
    TmmTopic* newParent = aTarget;
    TmmTopic* newPrev = nullptr;
    bool beside = false;
    // Dropping beside a row needs a parent to insert under, so the root, floating topics and
    // topics without a parent are treated as dropped on, whatever the mode says.
    if (aMode != odmOnNode && aTarget->GetParentTopic() && !aTarget->IsRoot() && !aTarget->IsFloating()) {
        beside = true;
        newParent = aTarget->GetParentTopic();
        // newPrev is the topic to follow, null for the first place. On the right, above B means
        // behind B's previous sibling and below B means behind B. With the left-side chain A, B, C
        // listed as C, B, A, above B means behind B in the chain, so the dropped topic shows
        // between C and B.
        const bool right = aTarget->GetSide() != msLeft;
        // Left-side rows run bottom-up: above a row is behind it in the chain.
        if ((aMode == odmAbove) == right)
            newPrev = aTarget->GetPrevSibling();
        else
            newPrev = aTarget;
    }
    const std::unique_ptr<TmmTopicList> selected = map->GetSelectedTopics();
    // The first selected topic decides: if its parent is also the target's, the drop is a
    // re-ordering, otherwise a move to another parent.
    TmmTopic* first = selected->Items(0);
    if (beside && newParent == first->GetParentTopic()) {
        // Re-ordering among siblings: one undo step. The rows take the side
        // of the row they were dropped at, so right-side children stay
        // before left-side ones.
        const TmmTopicSide side = aTarget->GetSide();
        auto group = std::make_unique<TmmMoveCommandGroup>(map);
        // A selected topic moves itself, so nothing can be placed relative to it. Example: in the
        // chain A, B, C, D with B and C selected and dropped behind C, the search goes back over C
        // and B to A. If it finds none, the topics go first.
        if (map->IsTopicSelected(newPrev)) {
            // Dropped next to itself: behind the nearest unselected sibling before it.
            while (newPrev && map->IsTopicSelected(newPrev))
                newPrev = newPrev->GetPrevSibling();
        }
        if (app.Edits().CleanAndSortTopicListForChangePrevSibling(map, newParent, selected.get(), side, true))
            app.Edits().ChangeTopicsPrevSibling(map, selected.get(), newPrev, side, group.get());
        // The moves have already been collected in the group, so it is pushed and not executed
        // again. An empty group means that nothing moved: the undo history stays as it was and the
        // answer is false.
        if (!group->IsEmpty() && group->CanUndo()) {
            // Commands that were undone before no longer fit the new order, so they are dropped.
            map->GetReversedCommands()->Clear();
            map->GetExecutedCommands()->Push(std::move(group));
            map->SetIsDirty(true);
            return true;
        }
        return false;
    }
    // Never into a selected topic or one of its descendants.
    if (map->IsTopicSelected(newParent) || newParent->IsParentInSelectedGlyphs())
        return false;
    if (aCopy) {
        // The copy takes the map's selection and the paste goes to it, so the order is fixed:
        // selecting newParent first would copy newParent itself.
        app.Clipboard().CopySelectedTopics(true, false, true, 0); // the outline has no picture to copy
        map->SelectSingleGlyph(newParent);
        return app.Clipboard().PasteAsTopic();
    }
    app.Edits().HandleDragMoveTopic(map, newParent, 0);
    return true;
}

bool TfrmOutlineView::DropInboxNotes(
    TmmTopic* aTarget, TOutlineDropMode aMode, bool aCopy, const QMimeData* aData)
{
    TMindMap* map = CurrMindMap();
    IAppSidebars* sidebars = TmtApp::Instance().Services().Sidebars;
    IInboxForm* inbox = sidebars ? sidebars->InboxForm() : nullptr;
    QList<qint64> ids;
    QStringList texts;
    // The inbox form itself reads the dragged data; without that form, or with data it cannot
    // read, nothing is changed and the notes stay.
    if (!map || !aTarget || !inbox || !inbox->ReadInboxNoteDragData(aData, ids, texts))
        return false;
    TmtApp& app = TmtApp::Instance();
    bool used = false;
    if (aMode != odmOnNode && aTarget->GetParentTopic() && !aTarget->IsRoot() && !aTarget->IsFloating()) {
        TmmTopic* parent = aTarget->GetParentTopic();
        // Left-side rows run bottom-up: above a row is after it in the chain.
        const bool right = aTarget->GetSide() != msLeft;
        // Here the insertion names the topic to come before, not the one to follow as in
        // DropSelectedTopics. On the right, below a row means before its next sibling; on the
        // left, above a row means that. It is null when the target is the last sibling.
        TmmTopic* before = (aMode == odmAbove) == right ? aTarget : aTarget->GetNextSibling();
        map->SelectSingleGlyph(parent);
        used = app.Edits().InsertMultiSubtopicsByInboxNoteList(texts, parent, before);
    } else {
        // On a topic the person chooses what the notes become. Any other answer uses nothing, so
        // used stays false.
        switch (app.Links().AskUserInboxNoteDropAsPropType(aTarget)) {
        case tpText:
            map->SelectSingleGlyph(aTarget);
            used = app.Edits().InsertMultiSubtopicsByInboxNoteList(texts, aTarget, nullptr);
            break;
        case tpNotes:
            app.Links().AppendInboxNotesToTopicNotes(aTarget, texts);
            used = true;
            break;
        case tpDocContent:
            app.Links().AppendInboxNotesToTopicDocument(aTarget, texts);
            used = true;
            break;
        default:
            break;
        }
    }
    // Notes leave the inbox only after they were used, so a cancelled drop loses none; a copy
    // leaves them there as well.
    if (used && !aCopy)
        inbox->RemoveNotesFromInbox(ids);
    return used;
}

namespace {

// The outline menu's own item for the command aSource, captioned for topics:
// it runs aSource and follows its state.
QAction* OwnCaptionItem(QAction* aSource, QMenu* aMenu)
{
    auto* item = new QAction(aMenu);
    item->setObjectName(aSource->objectName());
    // Run once now and again at each change of aSource. It writes only to item, so it cannot set
    // itself off.
    const auto sync = [item, aSource] {
        item->setText(GetLangStr(QStringLiteral("s_Outline_EditTopicCaption")));
        item->setIcon(aSource->icon());
        item->setShortcuts(aSource->shortcuts());
        // The item shows the same shortcut as aSource; the narrow context keeps the two from
        // competing for the key.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setEnabled(aSource->isEnabled());
        item->setVisible(aSource->isVisible());
    };
    sync();
    // With item as the context, the connection ends when the menu deletes it.
    QObject::connect(aSource, &QAction::changed, item, sync);
    QObject::connect(item, &QAction::triggered, aSource, [aSource] { aSource->trigger(); });
    return item;
}

} // namespace

QMenu* TfrmOutlineView::pmOutline()
{
    // The menu is created on the first call and kept; its items are added only when it is about to
    // show.
    if (FPmOutline)
        return FPmOutline;
    FPmOutline = new QMenu(this);
    FPmOutline->setObjectName(QStringLiteral("pmOutline"));
    connect(FPmOutline, &QMenu::aboutToShow, this, [this] {
        // Filled once. If the view services are not there yet, the menu stays empty and the next
        // opening tries again.
        if (!FPmOutline->actions().isEmpty())
            return;
        ImtViewServices* view = AppServices().View;
        if (!view)
            return;
        const auto add = [&](QMenu* aMenu, std::initializer_list<const char*> aNames) {
            // "-" gives a separator, and a name for which no action is found is left out. Apart
            // from the caption item these are the program's own actions, so their enabled state
            // and shortcuts need no copying here.
            for (const char* n : aNames) {
                if (QLatin1String(n) == QLatin1String("-"))
                    aMenu->addSeparator();
                else if (QAction* a = view->FindAction(QLatin1String(n)))
                    aMenu->addAction(
                        QLatin1String(n) == QLatin1String("actEditText") ? OwnCaptionItem(a, aMenu) : a);
            }
        };
        add(FPmOutline,
            { "actInsertSubTopic", "actInsertTopicBefore", "actInsertTopicAfter", "actInsertMultiSubTopics",
                "actInsertParentTopic", "actEditText", "-", "actMoveUpSelected", "actMoveDownSelected", "-",
                "actDocEditor", "actTopicIconGroups", "actTopicClearIcons", "actTopicNotes",
                "actTopicHyperlink", "actTopicAttachment" });
        QMenu* folding = FPmOutline->addMenu(GetLangStr(QStringLiteral("s_Outline_Folding")));
        add(folding,
            { "actNavShowLevel1BaseOnSelected", "actNavShowLevel2BaseOnSelected",
                "actNavShowLevel3BaseOnSelected", "actNavShowAllLevelBaseOnSelected", "-",
                "actNavToggleExpandingBaseOnSelected" });
        add(FPmOutline, { "-", "actEditDeleteSelected", "actEditCopy", "actEditCut", "actEditPaste" });
        QMenu* special = FPmOutline->addMenu(GetLangStr(QStringLiteral("s_Outline_PasteSpecial")));
        add(special,
            { "actEditPasteAsText", "actEditPasteAsImage", "actEditPasteAsNotes", "actEditPasteAsHyperlink",
                "actEditPasteAsAttach" });
        add(FPmOutline, { "-", "actInsertLinkedMap", "actInsertSaveSubtopicsAsLinkMap" });
    });
    return FPmOutline;
}

void TfrmOutlineView::HoverAt(const QPoint& aViewportPos)
{
    const QModelIndex idx = FTree->indexAt(aViewportPos);
    TmmTopic* topic = TmtOutlineModel::TopicOf(idx);
    // -1 means no piece under the mouse. Pieces are found by the position inside the row's cell,
    // and the index is tested before it is used.
    int piece = -1;
    bool onIcon = false;
    if (topic) {
        TmtOutlineRow* row = FDelegate->RowFor(topic);
        piece = row->PieceAt(aViewportPos - FDelegate->CellRect(idx).topLeft());
        onIcon = piece >= 0
            && (row->Pieces()[piece].Kind == TmtOutlineRow::pkUserIcon
                || row->Pieces()[piece].Kind == TmtOutlineRow::pkIndicator);
    }
    // Only icons react to the mouse: they fade, and the hand says they can be clicked.
    FDelegate->SetHotPiece(onIcon ? topic : nullptr, onIcon ? piece : -1);
    if (onIcon)
        FTree->viewport()->setCursor(Qt::PointingHandCursor);
    else
        FTree->viewport()->unsetCursor();
}

// Decides what a click does after the tree has handled it: the left button acts on the icon hit,
// the right one opens a menu. Clicks beside the rows do nothing.
void TfrmOutlineView::HandleMouseRelease(Qt::MouseButton aButton, const QPoint& aViewportPos)
{
    TMindMap* map = CurrMindMap();
    TmmTopic* topic = TopicAt(aViewportPos);
    if (!map || !topic)
        return;
    // The press may have changed the selection less than 50 ms ago, and the panels and menus
    // opened below are meant for the topic just clicked.
    FlushTreeSelection();
    QString path;
    int iconIdx = -1;
    const TmmTopicArea area = HitTestRow(aViewportPos, path, iconIdx);
    const QPoint global = FTree->viewport()->mapToGlobal(aViewportPos);
    if (aButton == Qt::LeftButton) {
        map->SetLeftBtnUpTopic(topic);
        if (area == tapIcons) {
            TmmIconList* icons = topic->GetIcons();
            // The index is checked against the topic's list, so a missing list or an index outside
            // it gives no icon and the click has no effect.
            TmmIcon* icon
                = icons && iconIdx >= 0 && iconIdx < icons->Count() ? icons->Items(iconIdx) : nullptr;
            // Icons of these two groups do not step to a next one on a click.
            if (icon && icon->UserIconGroupType() != igtLegacy && icon->UserIconGroupType() != igtMisc1)
                AppIcons().CirculateToNextIcon(topic, icon);
        } else if (IAppMainForm* main = AppMainForm()) {
            if (area == tapNotesIcon)
                main->ShowNotesPanel(true, true);
            else if (area == tapLinksIcon)
                main->ShowHyperlinksPanel();
            else if (area == tapAttachIcon)
                main->ShowAttachPanel();
        }
    } else if (aButton == Qt::RightButton) {
        map->SetRightBtnUpTopic(topic);
        if (area == tapIcons) {
            // Stored before the menu opens, so that the icon clicked is known while it shows.
            map->SetRightBtnUpIconIdx(iconIdx);
            ShowIconMenu(global, FTree);
        } else {
            RunItemsAfterClose(pmOutline());
            // popup returns at once, and the first time aboutToShow fills the menu on the way.
            pmOutline()->popup(global);
        }
    }
}

// ================================================================== TmtOutlineTree

TmtOutlineTree::TmtOutlineTree(TfrmOutlineView* aView, QWidget* aParent)
    : QTreeView(aParent)
    , FView(aView)
{
    setContextMenuPolicy(Qt::PreventContextMenu); // pmOutline opens on release
}

// The tree's own select-all key ends here too, so the map makes the selection and the rows follow.
void TmtOutlineTree::selectAll() { FView->SelectAllTopics(); }

// Qt asks for this region to repaint rows whose selection changed. With 65 ranges or more the
// whole viewport is given: more is painted than needed, but no range has to be looked up.
QRegion TmtOutlineTree::visualRegionForSelection(const QItemSelection& aSelection) const
{
    // About a screenful of rows: each is looked up at its own cost.
    constexpr qsizetype kMaxRangesLookedUp = 64;
    if (aSelection.size() > kMaxRangesLookedUp)
        return QRegion(viewport()->rect());
    return QTreeView::visualRegionForSelection(aSelection);
}

void TmtOutlineTree::keyPressEvent(QKeyEvent* aEvent)
{
    // While a row is edited, a key that still arrives here goes straight to the base class.
    if (state() != QAbstractItemView::EditingState) {
        const TShiftState shift = ViewKeyShiftState(aEvent);
        const bool plain = (shift & (ssAlt | ssCtrl)) == 0;
        QString text = aEvent->text();
        // Printable characters start editing with the character the key gives
        // (the event's text knows Caps Lock; Shift makes a letter upper case,
        // as on the canvas).
        if (plain && text.size() == 1 && text[0].isLetter() && (shift & ssShift))
            text = text.toUpper();
        // A space does not start an edit. Keys without a printable character, such as the arrows,
        // go to HandleKeyDown instead, and to the base class when that declines them.
        if (plain && text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
            FView->EditSelectedTopicCaption(text, false, false);
            // When no editor opened, the key falls through to the tree's normal handling.
            if (FView->IsEditing()) {
                aEvent->accept();
                return;
            }
        } else if (FView->HandleKeyDown(this, ViewVirtualKey(aEvent), shift)) {
            aEvent->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(aEvent);
}

void TmtOutlineTree::mousePressEvent(QMouseEvent* aEvent)
{
    QString path;
    int idx = -1;
    // The area is noted on the map before the base class handles the press and changes the
    // selection.
    const TmmTopicArea area = FView->HitTestRow(aEvent->position().toPoint(), path, idx);
    if (TMindMap* map = FView->CurrMindMap())
        map->SetMouseDownArea(area);
    // Right-clicks select the row under the mouse too.
    if (aEvent->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(aEvent->position().toPoint());
        // A row that is already selected is left alone, so the menu can serve the whole selection.
        if (i.isValid() && !selectionModel()->isSelected(i))
            setCurrentIndex(i);
    }
    QTreeView::mousePressEvent(aEvent);
}

void TmtOutlineTree::mouseMoveEvent(QMouseEvent* aEvent)
{
    QTreeView::mouseMoveEvent(aEvent);
    FView->HoverAt(aEvent->position().toPoint());
}

void TmtOutlineTree::leaveEvent(QEvent* aEvent)
{
    QTreeView::leaveEvent(aEvent);
    // A point far outside hits no row, so HoverAt clears the hot icon and the hand cursor.
    FView->HoverAt(QPoint(-1000, -1000));
}

void TmtOutlineTree::mouseReleaseEvent(QMouseEvent* aEvent)
{
    // The base class goes first, so that the selection is settled when the view sends it to the
    // map.
    QTreeView::mouseReleaseEvent(aEvent);
    FView->HandleMouseRelease(aEvent->button(), aEvent->position().toPoint());
}

void TmtOutlineTree::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    QString path;
    int idx = -1;
    // Only a double click on the text edits; elsewhere the base class keeps its usual handling,
    // such as opening and closing a row.
    if (aEvent->button() == Qt::LeftButton
        && FView->HitTestRow(aEvent->position().toPoint(), path, idx) == tapText) {
        const QModelIndex i = indexAt(aEvent->position().toPoint());
        setCurrentIndex(i);
        // Passed as a single click: the caret goes where the mouse is and no word is selected.
        FView->EditSelectedTopicCaption(QString(), true, false);
        aEvent->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(aEvent);
}

void TmtOutlineTree::startDrag(Qt::DropActions aSupportedActions)
{
    // A drag starts only while the left button is down.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The press that began the drag may have changed the selection, and the drop will read it from
    // the map.
    FView->FlushTreeSelection();
    QTreeView::startDrag(aSupportedActions);
}

void TmtOutlineTree::dragEnterEvent(QDragEnterEvent* aEvent)
{
    QTreeView::dragEnterEvent(aEvent);
    // Accepted after the base class, whatever that decided; what the data is good for is settled
    // in dropEvent.
    aEvent->acceptProposedAction();
}

void TmtOutlineTree::dragMoveEvent(QDragMoveEvent* aEvent)
{
    // The base class works out the drop indicator's position, which dropEvent reads to tell above,
    // below and on apart.
    QTreeView::dragMoveEvent(aEvent);
    aEvent->accept();
}

void TmtOutlineTree::dropEvent(QDropEvent* aEvent)
{
    const QModelIndex target = indexAt(aEvent->position().toPoint());
    TmmTopic* topic = TmtOutlineModel::TopicOf(target);
    // Both the source and the format must match, so rows dragged from another tree are not taken
    // for this map's selection.
    const bool fromHere
        = aEvent->source() == this && aEvent->mimeData()->hasFormat(TmtOutlineModel::RowsMimeType());
    const bool fromInbox = aEvent->mimeData()->hasFormat(QString::fromLatin1(InboxNotesMimeType));
    // A drop beside the rows, or of other data, changes nothing but is still ended properly below.
    if (topic && (fromHere || fromInbox)) {
        TfrmOutlineView::TOutlineDropMode mode = TfrmOutlineView::odmOnNode;
        switch (dropIndicatorPosition()) {
        case QAbstractItemView::AboveItem:
            mode = TfrmOutlineView::odmAbove;
            break;
        case QAbstractItemView::BelowItem:
            mode = TfrmOutlineView::odmBelow;
            break;
        // A drop on the row itself keeps odmOnNode.
        default:
            break;
        }
        const bool copy = aEvent->modifiers() & Qt::ControlModifier;
        if (fromInbox)
            FView->DropInboxNotes(topic, mode, copy, aEvent->mimeData());
        else
            FView->DropSelectedTopics(topic, mode, copy);
    }
    // The rows are re-built from the map; the tree itself moves nothing.
    aEvent->setDropAction(Qt::IgnoreAction);
    // Accepting keeps the drop from going on to a parent widget. The ignored action tells the
    // drag's source that nothing was moved, so it does not remove the dragged rows.
    aEvent->accept();
    // The base class's dropEvent, which would end the dragging state, is not called; without this
    // line the tree would stay in that state.
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void TmtOutlineTree::paintEvent(QPaintEvent* aEvent)
{
    QTreeView::paintEvent(aEvent);
    // Drawn after the base class, so the message lies on the empty background. A tree with at
    // least one top-level row never shows it.
    if (model() && model()->rowCount() == 0 && !EmptyListMessage.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, EmptyListMessage);
    }
}
