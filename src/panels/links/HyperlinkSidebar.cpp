/*
 * Shows the links of the bound topic in a grid and runs the commands on them. The model holds only
 * a pointer to the topic and reads its link list on every request, so it sends no row signals;
 * after a change the list is read again with force, which resets the model and clears the current
 * row. The commands act on the current row, which a click or a right click on a row sets first.
 * Changes go straight to the topic, mostly inside a TmtUpdateScope that closes before the grid is
 * read again. Drops arrive at the sidebar itself, since the grid refuses them.
 */
#include "panels/links/HyperlinkSidebar.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/richtext/mtRichTextUiU.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int icLinkPencil = 0xF03EB;
constexpr int icLinkDelete = 0xF01B4;
constexpr int icLinkPlus = 0xF0415;
constexpr int icLinkOpen = 0xF03CC;
constexpr int icLinkWeb = 0xF059F;
constexpr int icLinkFile = 0xF0214;

// The commands below test the result for nullptr before they use it.
TmtApp* LinkApp() { return TmtApp::AccessInstance(0); }

} // namespace

// ------------------------------------------------------------------ model

TmtHyperlinkModel::TmtHyperlinkModel(QObject* aParent)
    : QAbstractTableModel(aParent)
{
}

// Views drop their current index and whatever they cached about rows between these two calls. The
// reset is needed for the same topic too, because an added or removed link is announced in no
// other way.
void TmtHyperlinkModel::Reset(TmmTopic* aTopic)
{
    beginResetModel();
    FTopic = aTopic;
    endResetModel();
}

// A row out of range gives nullptr, and so does the -1 of an invalid index; data() and
// SelectedLink rely on this. The result points at the topic's own link, not a copy, so it should
// not be kept across a change of the list.
TmmHyperLink* TmtHyperlinkModel::Link(int aRow) const
{
    if (!FTopic || !FTopic->GetHyperlinkList() || aRow < 0 || aRow >= FTopic->GetHyperlinkList()->Count())
        return nullptr;
    return FTopic->GetHyperlinkList()->Items(aRow);
}

// A valid parent means a cell is being asked for children. A flat table must answer 0 there, or
// views would take it for a tree.
int TmtHyperlinkModel::rowCount(const QModelIndex& aParent) const
{
    if (aParent.isValid() || !FTopic || !FTopic->GetHyperlinkList())
        return 0;
    return FTopic->GetHyperlinkList()->Count();
}

int TmtHyperlinkModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : ColumnCount;
}

QVariant TmtHyperlinkModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TmmHyperLink* link = Link(aIndex.row());
    if (!link)
        return QVariant();
    switch (aIndex.column()) {
    case colIcon:
        if (aRole == Qt::DecorationRole) {
            // FTopic cannot be null here, because Link() has already returned a link from its
            // list.
            const int idx = link->GetSystemImageIdxByExt(FTopic->GetMindMapFilePath());
            const QIcon icon = QIcon::fromTheme(TmmSystemImages::IconName(idx));
            if (!icon.isNull())
                return icon;
            // Without an icon theme: a globe for addresses, a sheet for paths.
            const bool web = QUrl(link->Url(), QUrl::StrictMode).scheme().size() > 1;
            // The scheme must be longer than one letter because a Windows drive parses as one:
            // "C:/docs" has the scheme "c" (length 1) and gets the sheet, "https" (length 5) gets
            // the globe. A path without a scheme has length 0 and gets the sheet.
            return RichTextUi::Icon(web ? icLinkWeb : icLinkFile);
        }
        break;
    case colDesc:
        if (aRole == Qt::DisplayRole)
            return link->Caption();
        break;
    case colUrl:
        if (aRole == Qt::DisplayRole)
            return link->Url();
        if (aRole == Qt::ToolTipRole)
            return TKzHtmlUtils::PlainToolTip(
                link->Caption().isEmpty() ? link->Url() : link->Caption() + u'\n' + link->Url());
        break;
    case colIsDefault:
        if (aRole == Qt::CheckStateRole)
            return link->IsDefault() ? Qt::Checked : Qt::Unchecked;
        break;
    case colEdit:
        if (aRole == Qt::DecorationRole)
            return RichTextUi::Icon(icLinkPencil);
        // The same string labels the menu action, where & marks the shortcut letter. A tooltip
        // would show it as a plain character, so it is taken out.
        if (aRole == Qt::ToolTipRole)
            return GetLangStr(QStringLiteral("s_HyperlinkSidebar_Edit")).remove(u'&');
        break;
    case colDel:
        if (aRole == Qt::DecorationRole)
            return RichTextUi::Icon(icLinkDelete);
        if (aRole == Qt::ToolTipRole)
            return GetLangStr(QStringLiteral("s_HyperlinkSidebar_Delete")).remove(u'&');
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant TmtHyperlinkModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    // No vertical header data is given, so the rows carry no numbers.
    if (aOrientation != Qt::Horizontal)
        return QVariant();
    if (aRole == Qt::DisplayRole) {
        switch (aSection) {
        case colDesc:
            return GetLangStr(QStringLiteral("s_HyperlinkSidebar_ColDesc"));
        case colUrl:
            return GetLangStr(QStringLiteral("s_HyperlinkSidebar_ColUrl"));
        case colIsDefault:
            return GetLangStr(QStringLiteral("s_HyperlinkSidebar_ColDefault"));
        default:
            return QString();
        }
    }
    if (aRole == Qt::ToolTipRole && aSection == colIsDefault)
        return GetLangStr(QStringLiteral("s_HyperlinkSidebar_ColDefaultHint"));
    return QVariant();
}

// ------------------------------------------------------------------ sidebar

TfrmHyperlinkSidebar::TfrmHyperlinkSidebar()
    : TfrmTopicListSidebar(nullptr)
    , FGrid(new TmtLinkGrid(this))
    , FModel(new TmtHyperlinkModel(this))
    , FPopup(new QMenu(this))
    , FAddButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("frmHyperlinkSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_HyperlinkSidebar_Caption")));
    setAcceptDrops(true);

    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setModel(FModel);
    FGrid->setToolTip(GetLangStr(QStringLiteral("s_Sidebar_GridHint")));
    FGrid->SetEmptyText(GetLangStr(QStringLiteral("lngNoHyperlinks")));
    FGrid->SetTextColumns({ TmtHyperlinkModel::colDesc, TmtHyperlinkModel::colUrl });
    // Hidden columns keep their place in TColumn, so the column numbers used in data() and
    // CellClicked hold whether or not a column shows.
    FGrid->setColumnHidden(TmtHyperlinkModel::colDesc, true);
    FGrid->setColumnHidden(TmtHyperlinkModel::colIsDefault, true);
    QHeaderView* h = FGrid->horizontalHeader();
    // The call without a column sets every section, so it must come before the one that lets the
    // address column stretch. Both need the model to be set already, since sections exist only
    // from then on.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionResizeMode(TmtHyperlinkModel::colUrl, QHeaderView::Stretch);
    // With the grid and its viewport refusing drops, drag events over them pass up to the sidebar,
    // which accepts them.
    FGrid->setAcceptDrops(false);
    FGrid->viewport()->setAcceptDrops(false);

    // Builds one action, owned by the sidebar, and ties it to a command method. The menu, and the
    // add button for actAdd, share these actions, so enabling or disabling one shows in each
    // place.
    const auto makeAction
        = [this](const char* aName, const QString& aKey, int aIcon, void (TfrmHyperlinkSidebar::*aSlot)()) {
              auto* a = new QAction(RichTextUi::Icon(aIcon), GetLangStr(aKey), this);
              a->setObjectName(QLatin1String(aName));
              connect(a, &QAction::triggered, this, aSlot);
              return a;
          };
    actOpen = makeAction(
        "actOpen", QStringLiteral("s_HyperlinkSidebar_Open"), icLinkOpen, &TfrmHyperlinkSidebar::ExecOpen);
    actAdd = makeAction(
        "actAdd", QStringLiteral("s_HyperlinkSidebar_Add"), icLinkPlus, &TfrmHyperlinkSidebar::ExecAdd);
    actEdit = makeAction(
        "actEdit", QStringLiteral("s_HyperlinkSidebar_Edit"), icLinkPencil, &TfrmHyperlinkSidebar::ExecEdit);
    actDel = makeAction("actDel", QStringLiteral("s_HyperlinkSidebar_Delete"), icLinkDelete,
        &TfrmHyperlinkSidebar::ExecDelete);
    FPopup->setObjectName(QStringLiteral("pmGrid"));
    FPopup->addAction(actOpen);
    FPopup->addSeparator();
    FPopup->addActions({ actAdd, actEdit, actDel });

    FAddButton->setObjectName(QStringLiteral("btnAdd"));
    FAddButton->setDefaultAction(actAdd);
    FAddButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FAddButton->setAutoRaise(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FGrid, 1);
    layout->addWidget(FAddButton, 0, Qt::AlignLeft);

    connect(FGrid, &QAbstractItemView::clicked, this, &TfrmHyperlinkSidebar::CellClicked);
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        const QModelIndex idx = FGrid->indexAt(aPos);
        // The row under the pointer becomes current before the menu opens, because the commands
        // act on the current row. A right click beside the rows leaves the current row as it is.
        if (idx.isValid())
            FGrid->setCurrentIndex(FModel->index(idx.row(), TmtHyperlinkModel::colUrl));
        UpdateActions();
        RunItemsAfterClose(FPopup);
        FPopup->popup(FGrid->viewport()->mapToGlobal(aPos));
    });
    // setModel gives the grid its selection model, so this must come after it. A later setModel
    // would bring a new selection model without this connection.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    // A model reset clears the current row without sending currentChanged, so without this line
    // the open, edit and delete actions would stay enabled with no row behind them.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    ScaleControlsForCurrentDpi();
    setEnabled(false);
    UpdateActions();
}

TfrmHyperlinkSidebar::~TfrmHyperlinkSidebar() { Forget(this); }

QWidget* CreateHyperlinkSidebarWidget() { return TfrmHyperlinkSidebar::Instance(); }

void TfrmHyperlinkSidebar::ShowListOf(TmmTopic* aTopic) { FModel->Reset(aTopic); }

void TfrmHyperlinkSidebar::SetFocus()
{
    TfrmBaseSidebar::SetFocus();
    if (FGrid->isVisible() && FGrid->isEnabled())
        FGrid->setFocus(Qt::OtherFocusReason);
}

// Only the icon-sized columns get a width: the address column stretches over what is left, and the
// description column is hidden.
void TfrmHyperlinkSidebar::ScaleControlsForCurrentDpi()
{
    FGrid->verticalHeader()->setDefaultSectionSize(ScaleControlSize(24));
    const int icon = ScaleControlSize(24);
    for (int c : { TmtHyperlinkModel::colIcon, TmtHyperlinkModel::colIsDefault, TmtHyperlinkModel::colEdit,
             TmtHyperlinkModel::colDel })
        FGrid->setColumnWidth(c, icon);
}

void TfrmHyperlinkSidebar::UIThemeSwitched()
{
    // The grid takes the window's palette, which the skin sets.
    FGrid->viewport()->update();
}

// The current index decides, not the selected range, so the answer is at most one link. After a
// reset it is nullptr until a row becomes current again.
TmmHyperLink* TfrmHyperlinkSidebar::SelectedLink() const
{
    const QModelIndex idx = FGrid->currentIndex();
    return idx.isValid() ? FModel->Link(idx.row()) : nullptr;
}

void TfrmHyperlinkSidebar::UpdateActions()
{
    const bool hasLink = SelectedLink() != nullptr;
    actOpen->setEnabled(hasLink);
    actEdit->setEnabled(hasLink);
    actDel->setEnabled(hasLink);
    // Add stays enabled without a topic, because ExecAdd then tells the user to select one.
    actAdd->setEnabled(true);
}

// The mouse press has made the clicked cell current before this signal comes, so the commands find
// the right row through SelectedLink. A click in the default column does nothing.
void TfrmHyperlinkSidebar::CellClicked(const QModelIndex& aIndex)
{
    if (!aIndex.isValid())
        return;
    switch (aIndex.column()) {
    case TmtHyperlinkModel::colIcon:
    case TmtHyperlinkModel::colDesc:
    case TmtHyperlinkModel::colUrl:
        ExecOpen();
        break;
    case TmtHyperlinkModel::colEdit:
        ExecEdit();
        break;
    case TmtHyperlinkModel::colDel:
        ExecDelete();
        break;
    default:
        break;
    }
}

void TfrmHyperlinkSidebar::ExecOpen()
{
    TmmHyperLink* link = SelectedLink();
    if (!link)
        return;
    // Mail folders of a Windows mail program have no counterpart here.
    const QString url = link->Url().trimmed();
    // This test comes before the application is looked up and the cursor changed, so such a link
    // ends with the message and nothing to undo.
    if (url.startsWith(QLatin1String("outlook:"), Qt::CaseInsensitive)) {
        mtHelper->MsgBox(GetLangStrFmt(QStringLiteral("s_HyperlinkSidebar_CannotOpenHere"), { url }));
        return;
    }
    TmtApp* app = LinkApp();
    if (!app)
        return;
    // Override cursors stack, so each set needs exactly one restore. The catch block restores
    // before it passes the exception on; without it the busy cursor would stay for the whole
    // application.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        app->Links().OpenHyperlink(link);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmHyperlinkSidebar::ExecAdd()
{
    TmtApp* app = LinkApp();
    if (!Topic()) {
        ShowSelectTopicFirst();
        return;
    }
    // The read is forced because the topic is still the same one and the grid would otherwise
    // count as already read. The focus returns to the grid whether or not a link was added.
    if (app && app->Links().ShowAddHyperlinkDlg(Topic()))
        ReadLinksFromSelectedTopic(true);
    FGrid->setFocus(Qt::OtherFocusReason);
}

// Needs a bound topic. At most one of the two flags is true, as ExecEdit derives them from
// opposite old states. With both false, after a change of caption or address alone, Changed(true)
// still reports the edit.
void TfrmHyperlinkSidebar::ApplyDefaultChange(TmmHyperLink* aLink, bool aNewDefault, bool aLostDefault)
{
    if (TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc())) {
        // The scope holds the changes together as one report of the map and ends with this block,
        // before the grid is read again below.
        TmtUpdateScope scope(map);
        if (aNewDefault)
            Topic()->SetDefaultLink(aLink, true);
        else if (aLostDefault)
            Topic()->UpdateHyperlinkIndicatorIcon(true);
        Topic()->Changed(true);
    }
    ReadLinksFromSelectedTopic(true);
}

void TfrmHyperlinkSidebar::ExecEdit()
{
    TmmHyperLink* link = SelectedLink();
    TmtApp* app = LinkApp();
    if (!link || !Topic() || !app || !app->Services().Dialogs) {
        FGrid->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The row number is kept because the forced read resets the model and clears the current row.
    // It is used further down to return to the same link.
    const int row = FGrid->currentIndex().row();
    // The dialog works on a copy, so cancelling leaves the topic's link untouched.
    TmmHyperLink edited;
    edited.Assign(*link);
    if (app->Services().Dialogs->EditHyperlink(Topic(), edited, false)) {
        // The old flag must be read before SetIsDefault overwrites it. If the link was the default
        // and the copy is not, lostDefault is true and newDefault false; the other way round, the
        // values swap.
        const bool wasDefault = link->IsDefault();
        const bool lostDefault = wasDefault && !edited.IsDefault();
        const bool newDefault = !wasDefault && edited.IsDefault();
        link->SetCaption(WithoutLineBreaks(edited.Caption()));
        QString url = WithoutLineBreaks(edited.Url());
        // The address may come back as a full path, so it is made relative to the map here before
        // it is stored.
        url = LinkPathRelativeToMap(url, Topic()->GetMindMapFilePath());
        link->SetUrl(url);
        link->SetIsDefault(edited.IsDefault());
        ApplyDefaultChange(link, newDefault, lostDefault);
        FGrid->setCurrentIndex(FModel->index(row, TmtHyperlinkModel::colUrl));
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmHyperlinkSidebar::ExecDelete()
{
    TmmHyperLink* link = SelectedLink();
    if (!link || !Topic())
        return;
    if (!mtHelper->MsgBoxConfirm(
            GetLangStrFmt(QStringLiteral("s_HyperlinkSidebar_ConfirmDelHyperlink"), { link->Url() })))
        return;
    bool removed = false;
    if (TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc())) {
        TmtUpdateScope scope(map);
        // The link pointer is not used after this call. If the default was removed from three
        // links, two remain without one: FindDefaultLink(false) then finds none, and
        // FindDefaultLink(true) supplies the link that takes over the flag.
        removed = Topic()->RemoveHyperlink(link);
        // A topic with links keeps one default link.
        if (removed && Topic()->HasHyperlinks() && !Topic()->FindDefaultLink(false))
            Topic()->SetDefaultLink(Topic()->FindDefaultLink(true), true);
    }
    ReadLinksFromSelectedTopic(true);
    // The panel hides only when this call removed the last link; a failed removal leaves it open.
    if (removed && !Topic()->HasHyperlinks())
        HidePanel();
}

// Neither opens an update scope nor reads the grid again. DropLinks does both once around its
// calls, so that a drop of many files gives one report and one refresh.
bool TfrmHyperlinkSidebar::AddPathLink(const QString& aPath)
{
    if (!Topic() || aPath.trimmed().isEmpty())
        return false;
    const QString path = WithoutLineBreaks(aPath).trimmed();
    auto* link = new TmmHyperLink();
    QString leaf = QFileInfo(path).fileName();
    // A path that ends in a slash has no file name, so the whole path becomes the caption:
    // "/data/plans" gives "plans", "/data/plans/" stays in full.
    link->SetCaption(leaf.isEmpty() ? path : leaf);
    link->SetUrl(LinkPathRelativeToMap(path, Topic()->GetMindMapFilePath()));
    const bool added = Topic()->AddHyperlink(link, true);
    // The history gets the full path, not the relative one stored in the link, and only when the
    // topic took the link.
    if (added)
        AddLinkHistory(ImtLinkPanelServices::hHyperlinks, path);
    return added;
}

bool TfrmHyperlinkSidebar::DropLinks(const QMimeData* aData)
{
    if (!Topic() || !aData)
        return false;
    TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc());
    if (!map)
        return false;
    bool added = false;
    {
        // The inner block closes the scope before the grid is read again below.
        TmtUpdateScope scope(map);
        if (aData->hasUrls() && !aData->urls().isEmpty()) {
            for (const QUrl& url : aData->urls()) {
                if (url.isLocalFile()) {
                    // The call stands to the left of || so that it runs for each URL. The other
                    // way round, the first success would skip the rest: of three dropped files
                    // only one would be added.
                    added = AddPathLink(url.toLocalFile()) || added;
                } else {
                    // A web address: its page title (when the browser gave one) as caption.
                    QString title = aData->text().trimmed();
                    // Text of several lines, or text that only repeats the address, is no title,
                    // so the caption is passed empty.
                    if (title.contains(u'\n') || title == url.toString())
                        title.clear();
                    added = Topic()->AddHyperlink(url.toString(), title, true) || added;
                }
            }
        } else if (aData->hasText()) {
            // Each line becomes a link of its own. "a.txt\r\n\r\nb.txt" splits into "a.txt\r",
            // "\r" and "b.txt"; trimming removes the "\r", and AddPathLink refuses the blank one,
            // so two links are added.
            for (const QString& line : aData->text().split(u'\n', Qt::SkipEmptyParts))
                added = AddPathLink(line.trimmed()) || added;
        }
    }
    ReadLinksFromSelectedTopic(true);
    return added;
}

void TfrmHyperlinkSidebar::dragEnterEvent(QDragEnterEvent* aEvent)
{
    // Without a topic the drag is not accepted, so no drop can follow.
    if (Topic() && (aEvent->mimeData()->hasUrls() || aEvent->mimeData()->hasText())) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

// The content is not tested again, because move events follow only a drag that dragEnterEvent has
// accepted.
void TfrmHyperlinkSidebar::dragMoveEvent(QDragMoveEvent* aEvent)
{
    if (Topic()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TfrmHyperlinkSidebar::dropEvent(QDropEvent* aEvent)
{
    // A move is taken as a copy: the source keeps its file.
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
    DropLinks(aEvent->mimeData());
}
