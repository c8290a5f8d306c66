/*
 * Shows a map's tags in a pop-up list with check boxes and adds them to or removes them from the
 * selected topics. DropdownAt takes a copy of the map's tags and its selected topics, RebuildList
 * makes the rows from them and UpdateCheckStates sets their boxes; FFilling keeps these changes
 * from being taken for clicks. The delegate paints the rows from GetCellHtml and passes row clicks
 * on, while typing in the search box hides rows. Work set off by a key or click is often queued to
 * run after the event. A dialog for new tags and a command that opens the list follow.
 */
#include "panels/tags/TagSelectorForm.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/kzStringTree.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmTopicListU.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The default is read as UTF-8 and stands in when the language table gives an empty text for the
// key.
QString TagSelLng(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QString::fromLatin1(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

// Trimmed of spaces and control characters at both ends (every character up
// to U+0020).
QString TagSelTrim(const QString& aText)
{
    qsizetype b = 0;
    qsizetype e = aText.size();
    while (b < e && aText.at(b).unicode() <= 32)
        ++b;
    // Stops at b, so a text of blanks alone gives an empty string. For "  a b " b ends at 2 and e
    // at 5, which leaves "a b": blanks inside stay.
    while (e > b && aText.at(e - 1).unicode() <= 32)
        --e;
    return aText.mid(b, e - b);
}

// Uses the application's own message display when there is an application with GlobalData, else
// the notification of the UI service, so it also works without a running application object.
void TagSelShowAlert(const QString& aMsg, bool aError)
{
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app && app->Services().GlobalData) {
        if (aError)
            app->Services().GlobalData->ShowErr(aMsg, QString(), 4);
        else
            app->Services().GlobalData->ShowInfo(aMsg, QString(), 4);
    } else {
        UiService().ShowNotification(aMsg, aError ? ntError : ntInfo, 4000);
    }
}

// Draws a row's check box and background as usual and its text as the
// selector's HTML; a click into column 0 away from the check box applies the
// row.
class TmtTagRowDelegate : public QStyledItemDelegate {
public:
    TmtTagRowDelegate(TfrmmmTagSelector* aForm, TKzStringTree* aTree)
        : QStyledItemDelegate(aTree)
        , FForm(aForm)
        , FTree(aTree)
    {
    }

    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        QStyleOptionViewItem opt = aOption;
        initStyleOption(&opt, aIndex);
        QString html;
        const QTreeWidgetItem* node = FTree->itemFromIndex(aIndex);
        if (!node || !FForm->GetCellHtml(node, html)) {
            // Gets the untouched aOption, as the base class fills in its own copy. Rows without a
            // tag come this way.
            QStyledItemDelegate::paint(aPainter, aOption, aIndex);
            return;
        }
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // With the text emptied, the style draws the background and check box only; otherwise the
        // plain text would show beneath the HTML.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, aPainter, w);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(opt.font);
        doc.setHtml(html);
        // The painter is shared with the other rows, so the shift and the clip set here must be
        // undone before returning.
        aPainter->save();
        // Centres the text in the row: a text 19 high in a space of 25 starts 3 down. A text
        // higher than the row starts at the top, and the clip cuts its lower end.
        const int y = textRect.top() + qMax(0, (textRect.height() - int(doc.size().height())) / 2);
        aPainter->translate(textRect.left(), y);
        aPainter->setClipRect(QRect(0, 0, textRect.width(), textRect.height()));
        QAbstractTextDocumentLayout::PaintContext ctx;
        // A document layout takes its default text colour from this palette, not from the painter,
        // so the colour of a selected row has to be passed in here. Colours set in the HTML still
        // win.
        ctx.palette.setColor(QPalette::Text,
            opt.palette.color(
                opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        doc.documentLayout()->draw(aPainter, ctx);
        aPainter->restore();
    }

    bool editorEvent(QEvent* aEvent, QAbstractItemModel* aModel, const QStyleOptionViewItem& aOption,
        const QModelIndex& aIndex) override
    {
        // Only the release of the left button outside the check box is taken over. A click on the
        // box goes to the base class, which flips the check state; that raises itemChanged and
        // ends in RowCheckToggled, with the list still open.
        if (aEvent->type() == QEvent::MouseButtonRelease && aIndex.column() == 0) {
            auto* me = static_cast<QMouseEvent*>(aEvent);
            QStyleOptionViewItem opt = aOption;
            initStyleOption(&opt, aIndex);
            const QWidget* w = opt.widget;
            QStyle* style = w ? w->style() : QApplication::style();
            const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
            if (me->button() == Qt::LeftButton && !check.contains(me->position().toPoint())) {
                QTreeWidgetItem* node = FTree->itemFromIndex(aIndex);
                // ApplySelectedRow works on the current row, so the clicked one must be made
                // current before the call is queued.
                FTree->setCurrentItem(node);
                QPointer<TfrmmmTagSelector> form(FForm);
                // After the view has finished with the click.
                QTimer::singleShot(0, FForm, [form] {
                    if (form)
                        form->ApplySelectedRow();
                });
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(aEvent, aModel, aOption, aIndex);
    }

private:
    TfrmmmTagSelector* FForm;
    TKzStringTree* FTree;
};

// Runs aStep later on the GUI thread unless the form is gone, reporting what
// it raises.
template <class F> void TagSelQueue(TfrmmmTagSelector* aForm, const char* aContext, F aStep)
{
    QPointer<TfrmmmTagSelector> form(aForm);
    QTimer::singleShot(0, aForm, [form, aContext, aStep] {
        if (!form)
            return;
        try {
            aStep();
        } catch (...) {
            KzReportCurrentException(QString::fromLatin1(aContext));
        }
    });
}

} // namespace

// ------------------------------------------------------------------ selector

TfrmmmTagSelector* TfrmmmTagSelector::Inst()
{
    if (!FInst)
        FInst = new TfrmmmTagSelector();
    return FInst;
}

// The destructor sets FInst back to null, so a later Inst builds a new form. Without a form this
// does nothing.
void TfrmmmTagSelector::FreeInst() { delete FInst; }

TfrmmmTagSelector::TfrmmmTagSelector()
    : TfrmBase(nullptr)
    , FTagList(false, dupIgnore, true)
{
    setObjectName(QStringLiteral("frmmmTagSelector"));
    // A window of the Popup type is closed by Qt when the user clicks outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setWindowTitle(TagSelLng("s_TagSelector_Caption", "Tags"));

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(TagSelLng("s_TagSelector_SearchHint", "type a tag..."));
    FClearInput
        = edtSearch->addAction(QIcon::fromTheme(QStringLiteral("edit-clear")), QLineEdit::TrailingPosition);
    FClearInput->setObjectName(QStringLiteral("actClearInput"));
    FClearInput->setToolTip(TagSelLng("s_TagSelector_ClearInput", "Clear input"));
    FClearInput->setVisible(false);
    connect(FClearInput, &QAction::triggered, edtSearch, &QLineEdit::clear);
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { SearchTextChanged(); });
    auto* searchLay = new QVBoxLayout(pnlSearch);
    searchLay->setContentsMargins(4, 4, 4, 4);
    searchLay->addWidget(edtSearch);

    treeTags = new TKzStringTree(this);
    treeTags->setObjectName(QStringLiteral("treeTags"));
    treeTags->setColumnCount(1);
    treeTags->setHeaderLabels({ TagSelLng("s_TagSelector_ColName", "Name") });
    treeTags->setHeaderHidden(true);
    treeTags->setRootIsDecorated(false);
    treeTags->setSelectionMode(QAbstractItemView::SingleSelection);
    treeTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the tree get mouse moves with no button held, which following the row under the pointer
    // needs.
    treeTags->setMouseTracking(true);
    treeTags->EnableHotNodeBackgroundColor(QColor(0xd5, 0xeb, 0xff));
    treeTags->setItemDelegate(new TmtTagRowDelegate(this, treeTags));
    // itemChanged comes for changes made by code as well as by the user; RowCheckToggled tells
    // them apart by FFilling.
    connect(treeTags, &QTreeWidget::itemChanged, this,
        [this](QTreeWidgetItem* aNode, int aColumn) { RowCheckToggled(aNode, aColumn); });

    btnCreateNew = new QPushButton(TagSelLng("s_TagSelector_CreateNew", "Create New"), this);
    btnCreateNew->setObjectName(QStringLiteral("btnCreateNew"));
    btnCreateNew->setAutoDefault(false);
    connect(btnCreateNew, &QPushButton::clicked, this, [this] {
        try {
            CreateNewTag();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmmmTagSelector.btnCreateNewClick"));
        }
    });

    FStatusBar = new QStatusBar(this);
    FStatusBar->setSizeGripEnabled(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    lay->addWidget(pnlSearch);
    lay->addWidget(treeTags, 1);
    lay->addWidget(btnCreateNew);
    lay->addWidget(FStatusBar);

    // The child with the focus gets the keys first, so each of the three is watched: Escape then
    // closes the list from any of them, and the arrow keys can move between them.
    for (QWidget* w : { static_cast<QWidget*>(edtSearch), static_cast<QWidget*>(treeTags),
             static_cast<QWidget*>(btnCreateNew) })
        w->installEventFilter(this);
    resize(ScaleControlSize(300), ScaleControlSize(460));
}

TfrmmmTagSelector::~TfrmmmTagSelector()
{
    if (FInst == this)
        FInst = nullptr;
}

void TfrmmmTagSelector::ScaleControlsForCurrentDpi()
{
    // GetCellHtml writes this size into each row's HTML, where it takes precedence over the tree's
    // font set below.
    FHtmlFontSize = ScaleFontSize(13);
    QFont f = treeTags->font();
    f.setPointSize(ScaleFontSize(9));
    treeTags->setFont(f);
    FStatusBar->setFixedHeight(ScaleControlSize(32));
    treeTags->SetDefaultNodeHeight(ScaleControlSize(25));
    QFont bf = btnCreateNew->font();
    bf.setPointSize(ScaleFontSize(9));
    btnCreateNew->setFont(bf);
    btnCreateNew->setFixedHeight(ScaleControlSize(40));
    pnlSearch->setFixedHeight(ScaleControlSize(40));
}

QString TfrmmmTagSelector::TagOf(const QTreeWidgetItem* aNode)
{
    // The tag is read from the row's user data. A null row gives an empty string, which callers
    // take as "no tag" and so need no null check of their own.
    return aNode ? aNode->data(0, Qt::UserRole).toString() : QString();
}

void TfrmmmTagSelector::DropdownAt(
    TMindMap* aMindMap, QWidget* aAnchorCtrl, int aScreenX, int aScreenY, bool aFocusSearchBox)
{
    // The map pointer is kept after this call and used by later clicks and by CreateNewTag, so the
    // map must outlive that use or be replaced by another call.
    FMindMap = aMindMap;
    FSelectedTopics = aMindMap ? aMindMap->GetSelectedTopics() : nullptr;
    // Cleared first, so that a map without tag statistics, or no map, shows an empty list and not
    // the tags of the map before.
    FTagList.Clear();
    if (aMindMap && aMindMap->GetTagStatistics())
        FTagList.Assign(*aMindMap->GetTagStatistics());
    RebuildList();
    ensurePolished();
    QPoint at(aScreenX, aScreenY);
    // A -1 in either coordinate puts the list right below the anchor, and both coordinates then
    // come from the anchor. Without an anchor the given numbers are used as they are.
    if ((aScreenX == -1 || aScreenY == -1) && aAnchorCtrl)
        at = aAnchorCtrl->mapToGlobal(QPoint(0, aAnchorCtrl->height()));
    move(at);
    show();
    raise();
    activateWindow();
    if (aFocusSearchBox)
        TagSelQueue(this, "TfrmmmTagSelector.FocusSearchBox", [this] {
            if (isVisible() && edtSearch->isEnabled())
                edtSearch->setFocus();
        });
}

void TfrmmmTagSelector::CloseUp(bool aAccept)
{
    Q_UNUSED(aAccept);
    // The form is only hidden and serves again at the next DropdownAt. Both values of aAccept have
    // the same effect.
    hide();
}

void TfrmmmTagSelector::RebuildList()
{
    // Setting up rows must not reach RowCheckToggled as if the user had ticked them, or filling
    // the list would change topics.
    FFilling = true;
    treeTags->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(FTagList.Count());
    for (int i = 0; i < FTagList.Count(); ++i) {
        auto* row = new QTreeWidgetItem(QStringList { FTagList.Get(i) });
        row->setData(0, Qt::UserRole, FTagList.Get(i));
        row->setToolTip(0, TKzHtmlUtils::PlainToolTip(FTagList.Get(i)));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        rows << row;
    }
    treeTags->addTopLevelItems(rows);
    FFilling = false;
    // Called after the flag is cleared, as UpdateCheckStates sets and clears the same flag itself;
    // it is a plain bool and does not count nested use.
    UpdateCheckStates();
}

void TfrmmmTagSelector::UpdateCheckStates()
{
    FFilling = true;
    const TmmTopicList* topics = FSelectedTopics.get();
    for (int i = 0; i < treeTags->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = treeTags->topLevelItem(i);
        const QString tag = TagOf(row);
        Qt::CheckState state = Qt::Unchecked;
        // Checked means that all selected topics have the tag, partly checked that some do. With
        // three topics of which two have it, the first test fails and the second gives the partial
        // mark.
        if (!topics || topics->AllTopicsContainTag(tag))
            state = Qt::Checked;
        else if (topics->AnyTopicContainTag(tag))
            state = Qt::PartiallyChecked;
        row->setCheckState(0, state);
    }
    FFilling = false;
}

bool TfrmmmTagSelector::GetCellHtml(const QTreeWidgetItem* aNode, QString& aHtml) const
{
    const QString tag = TagOf(aNode);
    if (tag.isEmpty())
        return false;
    const QString search = TagSelTrim(edtSearch->text());
    // The tag is text, never markup: it is escaped before the search text is
    // marked in it.
    QString body;
    // An empty search needs its own branch: indexOf finds an empty text at every position, so from
    // would never move on and the loop below would not end.
    if (search.isEmpty()) {
        body = tag.toHtmlEscaped();
    } else {
        qsizetype from = 0;
        // Each round copies the text before a match, adds the marked match and goes on behind it.
        // For the tag "a<b" and the search "<", the match at 1 gives "a" and a red "&lt;"; from is
        // then 2, nothing more is found, and "b" ends the text.
        for (;;) {
            const qsizetype at = tag.indexOf(search, from, Qt::CaseInsensitive);
            if (at < 0) {
                body += tag.mid(from).toHtmlEscaped();
                break;
            }
            body += tag.mid(from, at - from).toHtmlEscaped() + QStringLiteral("<span style=\"color: red\">")
                + search.toHtmlEscaped() + QStringLiteral("</span>");
            from = at + search.size();
        }
    }
    QString dyna;
    // The row under the pointer is underlined when it is selected and gets a light blue background
    // otherwise, the colour the constructor gives the tree for its hot row.
    if (aNode == treeTags->HotNode())
        dyna = aNode->isSelected() ? QStringLiteral("text-decoration: underline;")
                                   : QStringLiteral("background-color: #d5ebff");
    // The style and the body are put in by one arg call, so a "%2" inside a tag stays text and is
    // not taken for a place holder.
    aHtml = QStringLiteral("<p style=\"font-size: %1pt; %2\">%3</p>").arg(FHtmlFontSize).arg(dyna, body);
    return true;
}

void TfrmmmTagSelector::SearchTextChanged()
{
    FClearInput->setVisible(!edtSearch->text().isEmpty());
    // FilterNow reads the search box when it runs, not now, so after several quick changes it
    // works with the latest text.
    TagSelQueue(this, "TfrmmmTagSelector.edtSearchChange", [this] { FilterNow(); });
}

// Rows are hidden, not removed, so shortening the search brings them back without a rebuild. With
// "ro" in the box "Project" stays and "Idea" goes, whatever the case of the letters.
void TfrmmmTagSelector::FilterNow()
{
    const QString text = TagSelTrim(edtSearch->text());
    treeTags->setUpdatesEnabled(false);
    for (int i = 0; i < treeTags->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = treeTags->topLevelItem(i);
        const QString tag = TagOf(row);
        row->setHidden(!tag.isEmpty() && !text.isEmpty() && !tag.contains(text, Qt::CaseInsensitive));
    }
    treeTags->setUpdatesEnabled(true);
    // Rows that stay visible have not changed themselves, but the part marked red in them has, so
    // the whole view is painted again.
    treeTags->viewport()->update();
}

// Skips rows hidden by the search; null when the list is empty or nothing matches.
QTreeWidgetItem* TfrmmmTagSelector::FirstVisibleRow() const
{
    for (int i = 0; i < treeTags->topLevelItemCount(); ++i)
        if (!treeTags->topLevelItem(i)->isHidden())
            return treeTags->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TfrmmmTagSelector::LastVisibleRow() const
{
    for (int i = treeTags->topLevelItemCount() - 1; i >= 0; --i)
        if (!treeTags->topLevelItem(i)->isHidden())
            return treeTags->topLevelItem(i);
    return nullptr;
}

void TfrmmmTagSelector::FocusTopmostVisibleRow()
{
    treeTags->setFocus();
    QTreeWidgetItem* cur = treeTags->currentItem();
    // A current row that is visible and selected is kept, so coming back from the search box does
    // not lose the place. A row the search has hidden can still be the current one, which is why
    // that is tested.
    if (!cur || cur->isHidden() || !cur->isSelected())
        treeTags->setCurrentItem(FirstVisibleRow());
}

// Runs from the queue, after the search box has dealt with the key itself. The keypad flag is
// already taken out of aShift, so the exact comparisons below also hold for keypad keys.
void TfrmmmTagSelector::HandleSearchBoxKeyDown(int aKey, Qt::KeyboardModifiers aShift)
{
    if (aKey == Qt::Key_Return || aKey == Qt::Key_Enter) {
        CreateNewTag();
    } else if (aKey == Qt::Key_Down && aShift == Qt::NoModifier) {
        if (HasVisibleRows())
            FocusTopmostVisibleRow();
        else
            btnCreateNew->setFocus();
    } else if (aKey == Qt::Key_PageDown && aShift == Qt::NoModifier) {
        if (HasVisibleRows()) {
            treeTags->setFocus();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            // sendEvent delivers at once and does not take the event over, so one on the stack
            // will do. It passes through eventFilter again, where HandleListKeyDown leaves Page
            // Down to the tree.
            QApplication::sendEvent(treeTags, &down);
        } else {
            btnCreateNew->setFocus();
        }
    } else if (aKey == Qt::Key_Backspace && aShift == Qt::ControlModifier) {
        TagSelQueue(this, "TfrmmmTagSelector.ClearSearch", [this] { edtSearch->clear(); });
    }
}

// True means the key is used up; false lets the tree handle it, such as moving the current row.
bool TfrmmmTagSelector::HandleListKeyDown(QKeyEvent* aEvent)
{
    if (aEvent->modifiers() != Qt::NoModifier && aEvent->modifiers() != Qt::KeypadModifier)
        return false;
    QTreeWidgetItem* cur = treeTags->currentItem();
    switch (aEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ApplySelectedRow();
        return true;
    case Qt::Key_Up:
        // At the upper edge of the visible rows Up leaves the list for the search box, and below,
        // Down on the last visible row goes to the button. Elsewhere both keys just move through
        // the rows.
        if (cur && cur == FirstVisibleRow() && isVisible() && edtSearch->isEnabled()) {
            edtSearch->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (cur && cur == LastVisibleRow()) {
            btnCreateNew->setFocus();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TfrmmmTagSelector::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->key() == Qt::Key_Escape) {
            CloseUp(false);
            return true;
        }
        try {
            if (aWatched == edtSearch) {
                const int k = key->key();
                const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
                // The key is not held back: the search box gets it now and the handler runs later.
                // The key code and modifiers are copied because the event is gone by then.
                TagSelQueue(this, "TfrmmmTagSelector.HandleSearchBoxKeyDown",
                    [this, k, mods] { HandleSearchBoxKeyDown(k, mods); });
            } else if (aWatched == treeTags && HandleListKeyDown(key)) {
                return true;
            }
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmmmTagSelector.KeyDown"));
            // The key counts as used after an error, so the tree does not act on it as well.
            return true;
        }
    }
    return TfrmBase::eventFilter(aWatched, aEvent);
}

void TfrmmmTagSelector::keyPressEvent(QKeyEvent* aEvent)
{
    // Catches an Escape that reaches the form without having gone through one of the watched
    // children.
    if (aEvent->key() == Qt::Key_Escape) {
        CloseUp(false);
        return;
    }
    TfrmBase::keyPressEvent(aEvent);
}

void TfrmmmTagSelector::ApplySelectedRow()
{
    QTreeWidgetItem* row = treeTags->currentItem();
    if (!row || !row->isSelected())
        row = treeTags->selectedItems().value(0);
    const QString tag = TagOf(row);
    // Also covers the case of no row at all, since TagOf gives an empty string for null; row may
    // be used freely below.
    if (tag.isEmpty())
        return;
    TmtApp& app = TmtApp::Instance();
    // A partly checked row counts as checked here, so applying it removes the tag. A click on its
    // check box does the opposite: Qt turns partial into checked, and RowCheckToggled adds the
    // tag.
    if (row->checkState(0) != Qt::Unchecked)
        app.Icons().RemoveTagFromSelectedTopics(tag);
    else
        app.Icons().AddTagToSelectedTopics(tag);
    CloseUp(true);
}

void TfrmmmTagSelector::RowCheckToggled(QTreeWidgetItem* aNode, int aColumn)
{
    if (FFilling || aColumn != 0)
        return;
    const QString tag = TagOf(aNode);
    if (tag.isEmpty())
        return;
    try {
        TmtApp& app = TmtApp::Instance();
        if (aNode->checkState(0) == Qt::Checked)
            app.Icons().AddTagToSelectedTopics(tag);
        else
            app.Icons().RemoveTagFromSelectedTopics(tag);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmmmTagSelector.treeTagsChecked"));
    }
    // The selected topics are fetched again and all boxes set from them, also after an error. A
    // box therefore shows what the topics hold, and a tick whose change failed does not stay.
    if (FMindMap)
        FSelectedTopics = FMindMap->GetSelectedTopics();
    UpdateCheckStates();
}

void TfrmmmTagSelector::CreateNewTag()
{
    // Read before anything else, as the search box is emptied further down.
    const QString start = TagSelTrim(edtSearch->text());
    // The drop-down is a pop-up, which takes every key and click while it is
    // open: it closes before the dialog comes up, or the keys typed into the
    // dialog (Enter) would reach the search box and ask again.
    CloseUp(false);
    QString tag;
    // Without a dialog service the tag stays empty, and the method ends below without changing a
    // topic.
    if (ImtTagSelectorServices* dialogs = AppServices().TagSelector)
        tag = TagSelTrim(dialogs->InputNewTag(FMindMap, start));
    // This queues FilterNow, which runs after this method and so works on the rows RebuildList has
    // made by then.
    edtSearch->clear();
    if (tag.isEmpty())
        return;
    AppIcons().AddTagToSelectedTopics(tag);
    if (FMindMap && FMindMap->GetTagStatistics()) {
        // The list holds a copy of the map's tags, so it has to be taken again for the new tag to
        // appear.
        FTagList.Assign(*FMindMap->GetTagStatistics());
        FSelectedTopics = FMindMap->GetSelectedTopics();
        RebuildList();
    }
}

// ------------------------------------------------------------------ new tag

TfrmInputNewTag::TfrmInputNewTag(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmInputNewTag"));
    setWindowTitle(TagSelLng("s_InputNewTag_Caption", "Input New Tag"));
    edtTagName = new QLineEdit(ContentArea());
    edtTagName->setObjectName(QStringLiteral("edtTagName"));
    edtTagName->setPlaceholderText(TagSelLng("s_InputNewTag_Hint", "Input new tag..."));
    // The field at the top of the box, the buttons right below it.
    auto* lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(edtTagName);
    lay->addStretch();
    btnOK()->setDefault(true);
    resize(ScaleControlSize(416), sizeHint().height());
}

void TfrmInputNewTag::SetData(TMindMap* aMindMap, const QString& aTag)
{
    FMindMap = aMindMap;
    // The text from the search box is the starting value; the cursor goes behind it so that typing
    // carries on from there. aMindMap may be null, in which case done checks for no duplicates.
    edtTagName->setText(aTag);
    edtTagName->setCursorPosition(int(aTag.size()));
    edtTagName->setFocus();
}

QString TfrmInputNewTag::TagText() const { return TagSelTrim(edtTagName->text()); }

// Every way of closing the dialog ends here, so the check cannot be passed by with Enter.
// Cancelling skips it.
void TfrmInputNewTag::done(int aResult)
{
    if (aResult == QDialog::Accepted) {
        const QString tag = TagText();
        // The field then shows exactly the text that is compared with the map's tags.
        edtTagName->setText(tag);
        if (FMindMap && FMindMap->GetTagStatistics() && FMindMap->GetTagStatistics()->ContainsTag(tag)) {
            TagSelShowAlert(
                TagSelLng("lngTagAlreadyExist", "This tag already exists in the mindmap, input another one."),
                true);
            // Returning without the base call keeps the dialog open, with the text still there to
            // be changed.
            return;
        }
    }
    TfrmBaseDlg::done(aResult);
}

// ------------------------------------------------------------------ command

void ShowTagsListAtScreenCenter()
{
    TmtApp& app = TmtApp::Instance();
    TMindMap* map = app.ActiveMindMap();
    // Fetched only to test for a selection; DropdownAt gets its own list.
    const std::unique_ptr<TmmTopicList> sel = map ? map->GetSelectedTopics() : nullptr;
    if (!sel || sel->Count() == 0) {
        TagSelShowAlert(TagSelLng("lngPlzSelSomeTopics", "Please select one or more topics first"), false);
        return;
    }
    TfrmmmTagSelector* form = TfrmmmTagSelector::Inst();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Puts the middle of the form on the middle of the free screen area. For an area of 1920 x
    // 1080 at 0,0 the centre is 959,539, and a form of 300 x 460 goes to 809,309.
    const QPoint at = area.center() - QPoint(form->width() / 2, form->height() / 2);
    form->DropdownAt(map, nullptr, at.x(), at.y(), true);
}
