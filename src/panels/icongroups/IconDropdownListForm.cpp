/*
 * Shows a popup list of a group's icons with a search box, and tells a client which icon was
 * picked or that icons are to be removed. The base popup handles placing, showing and closing, and
 * its hideEvent is the single point where a closing is reported, whatever caused it.
 * DropDowIconListView stores client and group, fills the model and filters the rows; a click or
 * key then leads to SelectIconAndClose. Closing wipes the stored client and group, so handlers
 * copy both before they close and call the client last. Search changes and keys from the search
 * box are queued and handled after the current event.
 */
#include "panels/icongroups/IconDropdownListForm.h"

#include "common/MyUtilsLang.h"
#include "kz/KzHtmlUtils.h"
#include "kz/uProcQueue.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtIconFontImageListU.h"
#include "view/base/BaseMMViewForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// A small "x" for the search box's clear button.
QIcon IconDropClearIcon()
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it has to be cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 1.6));
    // The strokes run from 4.5 to 11.5 on both axes, which centres the cross on 8, the middle of
    // the 16 pixel square.
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(pm);
}

// A flat button with its picture beside the text.
QToolButton* IconDropButton(
    QWidget* aParent, const QString& aName, const QString& aText, const QString& aHint, const QIcon& aIcon)
{
    auto* b = new QToolButton(aParent);
    b->setObjectName(aName);
    // An "&" in the text marks the next letter as the button's keyboard shortcut.
    b->setText(aText);
    b->setToolTip(aHint);
    b->setIcon(aIcon);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// ------------------------------------------------------------------ TfrmBaseAppDropdown

TfrmBaseAppDropdown::TfrmBaseAppDropdown(QWidget* aParent)
    : TfrmBase(aParent)
{
    // A Qt popup is hidden by a click outside it, with no call from this class; hideEvent exists
    // to catch that case.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setMinimumSize(MinSize, MinSize);
    resize(ScaleControlSize(DesignWidth), ScaleControlSize(DesignHeight));
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    f.setPixelSize(ScaleFontSize(16));
    setFont(f);
    // A thin border in the button-shadow colour.
    setStyleSheet(
        QStringLiteral("TfrmBaseAppDropdown, TfrmIconDropdownList { border: 1px solid palette(dark); }"));
    FStatusBar = new QStatusBar(this);
    // A frameless window has no border to drag, so the grip is what lets the person resize it.
    FStatusBar->setSizeGripEnabled(true);
}

void TfrmBaseAppDropdown::DropDownAt(QWidget* aAnchor, int aScreenX, int aScreenY)
{
    QPoint at(aScreenX, aScreenY);
    // A value of -1 in either coordinate means that no position was given. The popup then opens
    // below the anchor or, without one, at the mouse pointer.
    if ((aScreenX == -1 || aScreenY == -1) && aAnchor)
        at = aAnchor->mapToGlobal(QPoint(0, aAnchor->height()));
    else if (aScreenX == -1 || aScreenY == -1)
        at = QCursor::pos();
    // Stay on the screen: open upwards or leftwards when there is no room.
    if (QScreen* screen = QGuiApplication::screenAt(at)) {
        // The available area leaves out task bars and the like. If the point lies on no screen,
        // the position is used as it is.
        const QRect avail = screen->availableGeometry();
        // Opens above the anchor when the lower edge would leave the screen. With a bottom of
        // 1039, a height of 400 and an anchor from 776 to 800, 800 + 400 is too far down, so y
        // becomes 776 - 400 = 376. Without an anchor the limits below move the popup up instead.
        if (at.y() + height() > avail.bottom() && aAnchor)
            at.setY(aAnchor->mapToGlobal(QPoint(0, 0)).y() - height());
        // The inner qMax keeps the upper limit from falling below the lower one when the popup is
        // wider than the screen; its left edge stays visible then. Otherwise, with a right edge of
        // 1919 and a width of 300, x = 1800 is pulled back to 1619.
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() - width())));
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() - height())));
    }
    move(at);
    // Set before show(), because hideEvent ignores a hide that comes without this flag. Acceptance
    // starts as false, so a click outside counts as a cancel.
    FDroppedDown = true;
    FClosingAccepted = false;
    show();
    raise();
    activateWindow();
}

void TfrmBaseAppDropdown::DropDownListView(QWidget* aAnchorCtrl, const QString& aControlTextPropName,
    int aScreenX, int aScreenY, bool aSetWidthAsControl)
{
    if (aSetWidthAsControl && aAnchorCtrl)
        resize(aAnchorCtrl->width(), height());
    // Remembered for the close-up, where an accepted value is written to this property of the
    // anchor.
    FAnchor = aAnchorCtrl;
    FAnchorPropName = aControlTextPropName;
    DropDownAt(aAnchorCtrl, aScreenX, aScreenY);
    PopulateDropDown();
}

void TfrmBaseAppDropdown::CloseDropDown(bool aAcceptChanges)
{
    // A second call after the popup has closed does nothing, so one closing is not reported twice.
    if (!FDroppedDown)
        return;
    // Must be set before hide(), which runs hideEvent, where the flag is read.
    FClosingAccepted = aAcceptChanges;
    hide(); // hideEvent reports the close-up
}

void TfrmBaseAppDropdown::DropDownMgrCloseUp(bool aAccepted)
{
    if (aAccepted && FAnchor && !FAnchorPropName.isEmpty()) {
        const QByteArray prop = FAnchorPropName.toLatin1();
        // Writes only to a property the anchor's class declares; for an unknown name setProperty
        // would quietly create a dynamic property on the widget.
        if (FAnchor->metaObject()->indexOfProperty(prop.constData()) >= 0)
            FAnchor->setProperty(prop.constData(), GetDropDownValueText());
    }
}

void TfrmBaseAppDropdown::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape) {
        // Esc closes without accepting, so the anchor's property keeps its value.
        CloseDropDown(false);
        aEvent->accept();
        return;
    }
    TfrmBase::keyPressEvent(aEvent);
}

void TfrmBaseAppDropdown::hideEvent(QHideEvent* aEvent)
{
    TfrmBase::hideEvent(aEvent);
    // A hide without a preceding drop-down has nothing to report.
    if (!FDroppedDown)
        return;
    // A click outside the popup hides it without CloseDropDown: not accepted.
    FDroppedDown = false;
    // Both flags are back at rest before the report, so an override of DropDownMgrCloseUp finds
    // the popup closed.
    const bool accepted = FClosingAccepted;
    FClosingAccepted = false;
    DropDownMgrCloseUp(accepted);
}

// ------------------------------------------------------------------ TIconListModel

TIconListModel::TIconListModel(QObject* aParent)
    : QAbstractListModel(aParent)
{
}

// The model keeps bare pointers to the group and the images. Whoever sets them has to call this
// again with null before they go away, as the icon list does when it closes up. The reset makes
// the view drop what it knew of the old rows.
void TIconListModel::SetGroup(TmmIconGroup* aGroup, TmtIconFontImageList* aImages)
{
    beginResetModel();
    FGroup = aGroup;
    FImages = aImages;
    endResetModel();
}

void TIconListModel::SetBoldName(const QString& aName)
{
    if (FBoldName == aName)
        return;
    FBoldName = aName;
    // Just the font depends on the name, so that role alone is announced. An empty model has no
    // last row to name and is skipped.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { Qt::FontRole });
}

// Returns null without a group and for any row out of range, including the -1 of an invalid index,
// so callers can pass a row unchecked.
TmmIconItem* TIconListModel::IconItem(int aRow) const
{
    if (!FGroup || aRow < 0 || aRow >= FGroup->Icons().Count())
        return nullptr;
    return FGroup->Icons().Items(aRow);
}

int TIconListModel::rowCount(const QModelIndex& aParent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return aParent.isValid() || !FGroup ? 0 : FGroup->Icons().Count();
}

QVariant TIconListModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TmmIconItem* item = IconItem(aIndex.row());
    if (!item)
        return aRole == Qt::DisplayRole ? QVariant(QStringLiteral("error - no icon data in TIconNodeData"))
                                        : QVariant();
    switch (aRole) {
    case Qt::DisplayRole:
        return item->IconName();
    case Qt::ToolTipRole:
        return TKzHtmlUtils::PlainToolTip(item->IconName());
    case Qt::DecorationRole:
        if (FImages) {
            // The picture is found by the item's own image index, not by its row. Without an image
            // list, or with a null image, the row shows its name alone.
            const QImage img = FImages->GetImage(item->Index());
            if (!img.isNull())
                return QPixmap::fromImage(img);
        }
        return QVariant();
    case Qt::FontRole:
        // Compared by name, so every row bearing that name is bold; an empty name marks none.
        if (!FBoldName.isEmpty() && item->IconName() == FBoldName) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::SizeHintRole:
        // The same height for every row, which the view's uniform item sizes count on.
        return QSize(-1, TfrmBase::ScaleControlSize(24));
    default:
        return QVariant();
    }
}

// ------------------------------------------------------------------ TfrmIconDropdownList

TfrmIconDropdownList* TfrmIconDropdownList::GetInst()
{
    // Created on first use. Existing() returns the pointer without creating anything, for callers
    // that must not bring up a list just to look at it.
    if (!FInstance)
        FInstance = new TfrmIconDropdownList();
    return FInstance;
}

TfrmIconDropdownList* TfrmIconDropdownList::Existing() { return FInstance; }

void TfrmIconDropdownList::FreeInstance()
{
    TfrmIconDropdownList* inst = FInstance;
    // Cleared before the delete, so code running during the destruction does not get the dying
    // object from Existing(). With no instance the delete does nothing.
    FInstance = nullptr;
    delete inst;
}

TfrmIconDropdownList::TfrmIconDropdownList()
{
    setObjectName(QStringLiteral("frmIconDropdownList"));
    setWindowTitle(QStringLiteral("Icon List"));
    resize(ScaleControlSize(DesignWidth), ScaleControlSize(DesignHeight));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(2);

    auto* pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* searchLay = new QHBoxLayout(pnlSearch);
    searchLay->setContentsMargins(3, 3, 3, 0);
    FEdtSearch = new QLineEdit(pnlSearch);
    FEdtSearch->setObjectName(QStringLiteral("edtSearch"));
    FEdtSearch->setPlaceholderText(QStringLiteral("search..."));
    FClearAction = FEdtSearch->addAction(IconDropClearIcon(), QLineEdit::TrailingPosition);
    FClearAction->setToolTip(QStringLiteral("Clear input"));
    // Shown by the textChanged handler while the box holds text.
    FClearAction->setVisible(false);
    searchLay->addWidget(FEdtSearch);
    root->addWidget(pnlSearch);

    FPnlRemoveIcon = new QWidget(this);
    FPnlRemoveIcon->setObjectName(QStringLiteral("pnlRemoveIcon"));
    auto* removeLay = new QHBoxLayout(FPnlRemoveIcon);
    removeLay->setContentsMargins(3, 0, 3, 0);
    FBtnRemove = IconDropButton(FPnlRemoveIcon, QStringLiteral("lblRemoveIcon"), QStringLiteral("&Remove"),
        QStringLiteral("Remove the icon"), style()->standardIcon(QStyle::SP_DialogDiscardButton));
    FBtnRemoveAll
        = IconDropButton(FPnlRemoveIcon, QStringLiteral("btnRemoveAll"), QStringLiteral("Remove &All"),
            QStringLiteral("Remove all icons"), style()->standardIcon(QStyle::SP_TrashIcon));
    removeLay->addWidget(FBtnRemove);
    removeLay->addWidget(FBtnRemoveAll);
    removeLay->addStretch(1);
    // Stays hidden until a drop-down finds that its client has an icon selected.
    FPnlRemoveIcon->hide();
    root->addWidget(FPnlRemoveIcon);

    FModel = new TIconListModel(this);
    FTreeList = new QListView(this);
    FTreeList->setObjectName(QStringLiteral("treeList"));
    FTreeList->setModel(FModel);
    FTreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    FTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeList->setUniformItemSizes(true);
    FTreeList->setMouseTracking(true);
    const int icon = GetScaledIconSize();
    FTreeList->setIconSize(QSize(icon, icon));
    // Hot rows in light grey (223, 223, 223).
    FTreeList->setStyleSheet(QStringLiteral("QListView::item:hover { background: rgb(223, 223, 223); }"));
    root->addWidget(FTreeList, 1);
    // Lies on the viewport outside any layout, so UpdateNoMatches and the resize branch of
    // eventFilter give it its size.
    FLblNoMatches = new QLabel(QStringLiteral("no matches!"), FTreeList->viewport());
    FLblNoMatches->setObjectName(QStringLiteral("lblNoMatches"));
    FLblNoMatches->setAlignment(Qt::AlignCenter);
    // Lets clicks and wheel turns reach the list beneath.
    FLblNoMatches->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLblNoMatches->hide();

    FBtnConfigure
        = IconDropButton(StatusBar(), QStringLiteral("btnConfigureIcons"), QStringLiteral("&Configure"),
            QStringLiteral("Rename the icons"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    StatusBar()->addWidget(FBtnConfigure);
    root->addWidget(StatusBar());

    connect(FEdtSearch, &QLineEdit::textChanged, this, [this](const QString& aText) {
        FClearAction->setVisible(!aText.isEmpty());
        // The filter runs from the queue, after the key has been handled, and reads the box's text
        // at that time. With several changes waiting, an earlier pass may therefore already show
        // the latest text.
        ProcQueue::Enqueue([this] { ApplySearchFilter(); }, this);
    });
    connect(FClearAction, &QAction::triggered, FEdtSearch, &QLineEdit::clear);
    connect(FTreeList, &QListView::clicked, this, [this](const QModelIndex& aIndex) {
        // SelectIconAndClose works from the selection, so the clicked row is made current, and
        // with that selected, first.
        FTreeList->setCurrentIndex(aIndex);
        SelectIconAndClose();
    });
    connect(FBtnRemove, &QToolButton::clicked, this, [this] { RemoveClicked(); });
    connect(FBtnRemoveAll, &QToolButton::clicked, this, [this] { RemoveAllClicked(); });
    connect(FBtnConfigure, &QToolButton::clicked, this, [this] { ConfigureClicked(); });
    // Three objects are watched: the box and the list for keys, the viewport for its size.
    FEdtSearch->installEventFilter(this);
    FTreeList->installEventFilter(this);
    FTreeList->viewport()->installEventFilter(this);
}

TfrmIconDropdownList::~TfrmIconDropdownList()
{
    if (FInstance == this)
        FInstance = nullptr;
}

IIconDropDownListClient* TfrmIconDropdownList::Client() const
{
    // For a client that is a QObject, a cleared FClientObject means that it is gone, and the bare
    // interface pointer is not handed out. A client of any other kind has to live until the list
    // has closed.
    if (FClientIsObject && !FClientObject)
        return nullptr;
    return FClient;
}

QString TfrmIconDropdownList::ClientSelectedName() const
{
    IIconDropDownListClient* c = Client();
    // An empty name covers three cases alike: no client, no group, or no icon selected.
    return c && FIconGroup ? c->GetSelectedIconName() : QString();
}

void TfrmIconDropdownList::DropDowIconListView(IIconDropDownListClient* aClientIntf, TmmIconGroup* aIconGroup,
    TmtIconFontImageList* aImgList, QWidget* aAnchorCtrl, const QString& aSearchText, int aScreenX,
    int aScreenY, bool aFocusSearchBox, bool aSetWidthAsControl, int aMinWidth, bool aShowRemoveButton)
{
    Q_UNUSED(aShowRemoveButton);
    FClient = aClientIntf;
    // A cross cast from the interface to QObject; it gives null for a client that is none, and the
    // flag below keeps that apart from an object destroyed later.
    FClientObject = dynamic_cast<QObject*>(aClientIntf);
    FClientIsObject = FClientObject != nullptr;

    // aMinWidth matters only when the anchor's width is not taken, and it widens but does not
    // narrow: a list left 300 wide stays so for a minimum of 200.
    if (aSetWidthAsControl && aAnchorCtrl)
        resize(qMax(aAnchorCtrl->width(), MinSize), height());
    else if (aMinWidth > 0 && width() < aMinWidth)
        resize(aMinWidth, height());
    // An empty argument leaves the box's text from last time. The cursor goes to the end so that
    // typing continues the given text.
    if (!aSearchText.isEmpty()) {
        FEdtSearch->setText(aSearchText);
        FEdtSearch->setCursorPosition(int(FEdtSearch->text().size()));
    }
    // The list shows this group from the start (showing lays the list out).
    FTreeList->setUpdatesEnabled(false);
    // Set before ClientSelectedName is asked below, which returns an empty name without a group.
    FIconGroup = aIconGroup;
    FModel->SetGroup(aIconGroup, aImgList);
    DropDownAt(aAnchorCtrl, aScreenX, aScreenY);
    const int count = aIconGroup ? aIconGroup->Icons().Count() : 0;
    FEdtSearch->setPlaceholderText(GetLangStrFmt(QStringLiteral("lngSearchXIcons"), { count }));
    const QString selected = ClientSelectedName();
    FModel->SetBoldName(selected);
    // The view keeps hidden rows by number, not by icon, so every row is shown before the filter
    // looks at the new group.
    for (int r = 0; r < count; ++r)
        FTreeList->setRowHidden(r, false);
    if (!selected.isEmpty()) {
        // Stops at the first row with the selected name and brings it to the middle of the list.
        // It is marked bold but not selected.
        for (int r = 0; r < count; ++r)
            if (FModel->IconItem(r)->IconName() == selected) {
                FTreeList->scrollTo(FModel->index(r), QAbstractItemView::PositionAtCenter);
                break;
            }
    }
    FTreeList->setUpdatesEnabled(true);
    UpdateNoMatches();
    // The search text given (or kept from an earlier drop-down) filters the
    // new rows too.
    ApplySearchFilter();

    // Runs later, once the popup is up, and gives up if it was closed in the meantime. The
    // client's selection is asked again at that time, so the remove buttons follow the state of
    // then.
    ProcQueue::Enqueue(
        [this, aFocusSearchBox] {
            if (!isVisible())
                return;
            FPnlRemoveIcon->setVisible(!ClientSelectedName().isEmpty());
            if (aFocusSearchBox && FEdtSearch->isEnabled() && FEdtSearch->isVisible())
                FEdtSearch->setFocus(Qt::PopupFocusReason);
        },
        this);
}

void TfrmIconDropdownList::ApplySearchFilter()
{
    // Spaces around the text are ignored, and case does not matter: " star " finds "Red Star".
    // Text of spaces alone shows all rows.
    const QString text = FEdtSearch->text().trimmed();
    const int count = FModel->rowCount();
    // Painting is held back so that the list is redrawn once and not after every row.
    FTreeList->setUpdatesEnabled(false);
    for (int r = 0; r < count; ++r) {
        const TmmIconItem* item = FModel->IconItem(r);
        const bool show = text.isEmpty() || (item && item->IconName().contains(text, Qt::CaseInsensitive));
        FTreeList->setRowHidden(r, !show);
    }
    // A selected row that the filter hid is no longer a choice.
    const QModelIndex cur = FTreeList->currentIndex();
    if (cur.isValid() && FTreeList->isRowHidden(cur.row())) {
        // Without this, Enter in the list would still have a selection that the person can no
        // longer see.
        FTreeList->selectionModel()->clear();
        FTreeList->setCurrentIndex(QModelIndex());
    }
    FTreeList->setUpdatesEnabled(true);
    UpdateNoMatches();
}

int TfrmIconDropdownList::FirstVisibleRow() const
{
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (!FTreeList->isRowHidden(r))
            return r;
    // -1 stands for an empty model as well as for a filter that hides every row.
    return -1;
}

QStringList TfrmIconDropdownList::VisibleIconNames() const
{
    QStringList names;
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (!FTreeList->isRowHidden(r))
            names << FModel->IconItem(r)->IconName();
    return names;
}

void TfrmIconDropdownList::UpdateNoMatches()
{
    // A list without any icons shows the same label as a search that finds nothing.
    const bool none = FirstVisibleRow() < 0;
    FLblNoMatches->setVisible(none);
    if (none)
        FLblNoMatches->setGeometry(FTreeList->viewport()->rect());
}

void TfrmIconDropdownList::SelectIconAndClose()
{
    const QModelIndexList sel = FTreeList->selectionModel()->selectedIndexes();
    const QModelIndex row = sel.isEmpty() ? QModelIndex() : sel.first();
    // A hidden row does not count as chosen, even if it is still selected.
    const TmmIconItem* item
        = row.isValid() && !FTreeList->isRowHidden(row.row()) ? FModel->IconItem(row.row()) : nullptr;
    if (item) {
        // Name, group and client are copied before closing: CloseDropDown runs through hideEvent
        // into DropDownMgrCloseUp, which sets the members to null.
        const QString name = item->IconName();
        TmmIconGroup* group = FIconGroup;
        // Close first: the client may open a dialog or change the map.
        IIconDropDownListClient* client = Client();
        CloseDropDown(true);
        // The next drop-down starts unfiltered unless it is given a search text.
        FEdtSearch->clear();
        if (client)
            client->IconSelected(group, name);
        return;
    }
    // Nothing to choose: the list closes as cancelled and the client is not called.
    CloseDropDown(false);
    FEdtSearch->clear();
}

void TfrmIconDropdownList::RemoveClicked()
{
    IIconDropDownListClient* client = Client();
    // With no icon selected there is nothing to remove, and the list stays open.
    if (!client || !FIconGroup || ClientSelectedName().isEmpty())
        return;
    TmmIconGroup* group = FIconGroup;
    CloseDropDown(true);
    // An empty name tells the client to take its icon away. The search text is kept here, unlike
    // after a choice.
    client->IconSelected(group, QString());
}

void TfrmIconDropdownList::RemoveAllClicked()
{
    IIconDropDownListClient* client = Client();
    if (!client || !FIconGroup || ClientSelectedName().isEmpty())
        return;
    // The local client pointer outlives the close-up, which has cleared FClient by the next
    // statement.
    CloseDropDown(true);
    client->RemoveAllIcons();
}

void TfrmIconDropdownList::ConfigureClicked()
{
    IIconDropDownListClient* client = Client();
    if (!client || !FIconGroup)
        return;
    // The editors are a modal dialog: the popup would swallow their input, so
    // it steps aside while they run.
    TmmIconGroup* group = FIconGroup;
    CloseDropDown(false);
    client->ConfigureIconGroup(group);
}

void TfrmIconDropdownList::DropDownMgrCloseUp(bool aAccepted)
{
    // Goes first, while client and group are still set, because it may ask for the value text to
    // write to the anchor.
    TfrmBaseAppDropdown::DropDownMgrCloseUp(aAccepted);
    FClient = nullptr;
    FClientObject = nullptr;
    FClientIsObject = false;
    // The group belongs to a map, which may close before the list drops
    // down again: the list keeps no hold on it once it is up.
    FIconGroup = nullptr;
    // Empties the rows as well, so the view cannot ask a group that has gone for names or
    // pictures.
    FModel->SetGroup(nullptr, nullptr);
}

void TfrmIconDropdownList::HandleSearchBoxKeyDown(int aKey, Qt::KeyboardModifiers aShift)
{
    // Keys on the numeric pad carry an extra flag; removing it makes its arrows work like the
    // others.
    const Qt::KeyboardModifiers mods = aShift & ~Qt::KeypadModifier;
    if (aKey == Qt::Key_Down && mods == Qt::NoModifier) {
        FTreeList->setFocus(Qt::OtherFocusReason);
        // A row already selected is kept; otherwise the first row the filter left visible is
        // taken, if there is one.
        if (FTreeList->selectionModel()->selectedIndexes().isEmpty()) {
            const int r = FirstVisibleRow();
            if (r >= 0)
                FTreeList->setCurrentIndex(FModel->index(r));
        }
    } else if (aKey == Qt::Key_PageDown && mods == Qt::NoModifier) {
        FTreeList->setFocus(Qt::OtherFocusReason);
        // The original key press was consumed in eventFilter, so a fresh one is sent to the list,
        // which scrolls by a page. sendEvent returns after the event is handled, so it may live on
        // the stack.
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(FTreeList, &ev);
    } else if (aKey == Qt::Key_Backspace && mods == Qt::ControlModifier) {
        // Ctrl+Backspace empties the whole box. The key itself is not consumed, so the box has
        // handled it before this runs.
        ProcQueue::Enqueue([this] { FEdtSearch->clear(); }, this);
    }
}

bool TfrmIconDropdownList::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Resize && aWatched == FTreeList->viewport()) {
        if (FLblNoMatches->isVisible())
            FLblNoMatches->setGeometry(FTreeList->viewport()->rect());
        // Not consumed, as the viewport needs the resize for its own layout.
        return false;
    }
    if (aEvent->type() != QEvent::KeyPress)
        return TfrmBaseAppDropdown::eventFilter(aWatched, aEvent);
    auto* ke = static_cast<QKeyEvent*>(aEvent);
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->key() == Qt::Key_Escape)
        return false; // the form closes the drop-down
    if (aWatched == FEdtSearch) {
        // Copied because the event object no longer exists when the queued call runs.
        const int key = ke->key();
        const Qt::KeyboardModifiers shift = ke->modifiers();
        ProcQueue::Enqueue([this, key, shift] { HandleSearchBoxKeyDown(key, shift); }, this);
        // The box itself has no use for these keys.
        return key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_Return
            || key == Qt::Key_Enter;
    }
    if (aWatched == FTreeList) {
        // Keypad Enter passes too, since its flag was removed from mods above.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            SelectIconAndClose();
            return true;
        }
        if (ke->key() == Qt::Key_Up && mods == Qt::NoModifier) {
            const QModelIndex cur = FTreeList->currentIndex();
            // Up on the first visible row has nowhere to go in the list, so it leads back to the
            // search box; on other rows the list moves by itself.
            if (cur.isValid() && cur.row() == FirstVisibleRow() && isVisible() && FEdtSearch->isEnabled()) {
                FEdtSearch->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return TfrmBaseAppDropdown::eventFilter(aWatched, aEvent);
}
