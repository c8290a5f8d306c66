/*
 * Shows the inbox notes as a column of cards that can be selected, edited in place and dragged.
 * The model keeps a pointer to a note list and reads it live, the delegate measures and paints a
 * card from the model's roles and lays an editor over its body, and the tree adds keys, scrolling
 * and dragging by note id. An accepted edit runs from EditAccepted through commitData and
 * setModelData to setData, which hands the text to OnNoteTextEdited and announces the change
 * unless that refuses it. Code that changes the list itself has to call Refill afterwards, because
 * the view learns of new or removed rows from the reset.
 */
#include "panels/inbox/InboxNotesViewU.h"

#include "common/MyUtilsLang.h"
#include "common/mtTextFitU.h"
#include "controller/mtPanelIntfU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/mtUiServices.h"
#include "panels/inbox/InboxDataTypesU.h"
#include "view/base/BaseForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace {

int Scaled(int aPixels) { return TmtFormSupport::ScaleControlSize(aPixels); }

// Windows colour values (0x00BBGGRR) of the cards.
QColor FromBgr(unsigned aBgr) { return QColor(aBgr & 0xFF, (aBgr >> 8) & 0xFF, (aBgr >> 16) & 0xFF); }

// More than a card of the largest height can show at any width.
constexpr int MaxShownChars = 4096;

// The text both measured by sizeHint and painted, through DisplayRole. An empty note gives one
// blank, so neither works on an empty string. The cut at 4096 equals TInboxDb::ListedChars, so a
// card can be drawn from a note that was read only in part.
QString CardText(const TInboxNote* aNote)
{
    if (aNote->Notes.isEmpty())
        return QStringLiteral(" ");
    return aNote->Notes.size() > MaxShownChars ? aNote->Notes.left(MaxShownChars) : aNote->Notes;
}

// aText word-wrapped from the top of aRect; the last line that fits ends in
// an ellipsis when text is left over.
void DrawWrappedElided(QPainter& aPainter, const QRect& aRect, const QString& aText)
{
    const QFontMetrics fm(aPainter.font());
    const int lineHeight = fm.lineSpacing();
    QString text = aText;
    // The pair goes first: a lone-\r pass before it would turn "\r\n" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // QTextLayout lays out one paragraph and does not break at \n; the line separator character
    // makes it start a new line.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, aPainter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    int cut = -1; // where the text that does not fit starts
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(aRect.width());
        // True for the last line with room when text follows it. With a height of 50 and lines of
        // 16, the lines at 0 and 16 pass (16 + 32 = 48), and the one at 32 is the last (32 + 32 =
        // 64). If the text ends on that line it is kept as an ordinary line and nothing is cut.
        if (y + 2 * lineHeight > aRect.height() && line.textStart() + line.textLength() < text.size()) {
            cut = line.textStart();
            break;
        }
        line.setPosition(QPointF(0, y));
        y += lineHeight;
    }
    layout.endLayout();
    // The line where the cut was found already counts in the layout but has no position; it is
    // left out here and drawn below as elided text.
    const int whole = cut < 0 ? layout.lineCount() : layout.lineCount() - 1;
    for (int i = 0; i < whole; ++i)
        layout.lineAt(i).draw(&aPainter, aRect.topLeft());
    if (cut >= 0) {
        // Taken from the start of the last line, not from its end, so that the line is filled up
        // and shortened at the width. Line breaks become blanks because this is drawn as a single
        // line.
        QString rest = text.mid(cut);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        // Drawing at a point places the baseline there, hence the ascent on top of y.
        aPainter.drawText(QPoint(aRect.left(), aRect.top() + y + fm.ascent()),
            fm.elidedText(rest, Qt::ElideRight, aRect.width()));
    }
}

} // namespace

// ---------------------------------------------------------------- model

TInboxNoteModel::TInboxNoteModel(QObject* aParent)
    : QAbstractListModel(aParent)
{
}

// Keeps the pointer, not a copy: the list has to outlive its use here, or be replaced by another
// or by nullptr, which gives an empty view. The reset makes the view drop its selection and its
// indexes into the former list.
void TInboxNoteModel::SetList(TInboxNoteList* aList)
{
    beginResetModel();
    FList = aList;
    endResetModel();
}

// To be called after the list was changed from outside. Nothing is cached here, so rowCount and
// data already give the new rows; the reset makes the view ask again.
void TInboxNoteModel::Refill()
{
    beginResetModel();
    endResetModel();
}

// Null without a list or for a row outside it, including row -1 of an invalid index; data, setData
// and mimeData rely on this check.
TInboxNote* TInboxNoteModel::NoteAt(int aRow) const
{
    return FList && aRow >= 0 && aRow < FList->Count() ? FList->Items(aRow) : nullptr;
}

int TInboxNoteModel::rowCount(const QModelIndex& aParent) const
{
    // A valid parent is a card, and cards have no children.
    return aParent.isValid() || !FList ? 0 : FList->Count();
}

QVariant TInboxNoteModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TInboxNote* note = NoteAt(aIndex.row());
    if (!note)
        return QVariant();
    switch (aRole) {
    case Qt::DisplayRole:
        return CardText(note);
    case Qt::EditRole:
        // The editor must start from the whole note: with only the first 4096 characters in it,
        // accepting the edit would hand on the shortened text as the new note. The cast is needed
        // because data is const while the callback fills in the note.
        if (!note->NotesComplete && OnNeedWholeText)
            OnNeedWholeText(const_cast<TInboxNote*>(note));
        return note->Notes;
    case DbIdRole:
        return note->DbId;
    case DateRole:
        return note->DateCreated;
    default:
        return QVariant();
    }
}

// The new text reaches the note through OnNoteTextEdited; this method does not assign it.
// Unchanged text counts as success without a call or a signal, so accepting an untouched note
// stores nothing. False from the callback means the edit was refused, and the view is told of no
// change.
bool TInboxNoteModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    TInboxNote* note = NoteAt(aIndex.row());
    if (!note || aRole != Qt::EditRole)
        return false;
    const QString text = aValue.toString();
    if (text == note->Notes)
        return true;
    if (OnNoteTextEdited && !OnNoteTextEdited(note, text))
        return false;
    Q_EMIT dataChanged(aIndex, aIndex);
    return true;
}

Qt::ItemFlags TInboxNoteModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid())
        return Qt::NoItemFlags;
    // No drop flag: cards can be dragged away, but nothing can be dropped on them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemNeverHasChildren;
}

QStringList TInboxNoteModel::mimeTypes() const { return { QString::fromLatin1(InboxNotesMimeType) }; }

// Carries the ids of the notes, not their text, in the order of the indexes and without
// duplicates. Gives nullptr when no index has a note, which startDrag takes as a reason not to
// begin; otherwise the caller owns the result.
QMimeData* TInboxNoteModel::mimeData(const QModelIndexList& aIndexes) const
{
    QList<qint64> ids;
    for (const QModelIndex& i : aIndexes)
        if (const TInboxNote* note = NoteAt(i.row()); note && !ids.contains(note->DbId))
            ids.append(note->DbId);
    if (ids.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(InboxNotesMimeType), InboxNoteDrag::Encode(ids));
    return data;
}

Qt::DropActions TInboxNoteModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

// ---------------------------------------------------------------- editor

TInboxNoteEditor::TInboxNoteEditor(QWidget* aParent)
    : TmtPlainTextEdit(aParent)
{
    setObjectName(QStringLiteral("edtInboxNote"));
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    document()->setUndoRedoEnabled(true);
    // The editor grows with its text (it never shrinks while editing), within the list.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // A plain text document reports its height in lines, not pixels, so it is multiplied by
        // the line spacing. Five lines of 16 with a frame of 1 and a margin of 4 want 80 + 2 + 8 +
        // 2 = 92 pixels. TCaptureNoteEditor cuts this connection by its receiver, so the receiver
        // has to stay the editor itself.
        const int lines = int(document()->documentLayout()->documentSize().height());
        const int wanted = lines * fontMetrics().lineSpacing() + 2 * frameWidth()
            + int(2 * document()->documentMargin()) + 2;
        const int room = parentWidget() ? parentWidget()->height() - y() : wanted;
        // Grows to the wanted height but not past the parent's bottom edge, and keeps the present
        // height if that is larger. From 60, with 92 wanted and room for 80, it becomes 80; with
        // 40 wanted, or room for only 50, it stays 60.
        const int h = std::min(std::max(height(), wanted), std::max(height(), room));
        if (h != height())
            resize(width(), h);
    });
}

qsizetype TInboxNoteEditor::Room() const { return MmRoomAt(textCursor(), MaxTextLength); }

// Sets the flag that keeps further typed or input-method text from repeating the notice. A
// shortened paste calls this directly and so is reported each time.
void TInboxNoteEditor::TellLimit()
{
    FToldLimit = true;
    UiService().ShowNotification(
        GetLangStr(QStringLiteral("s_InboxSidebar_NoteTooLong")).arg(MaxTextLength), ntWarning, 6000);
}

// False means the caller has to swallow the key, since the text would pass the limit.
bool TInboxNoteEditor::Takes(qsizetype aAdded)
{
    if (aAdded <= Room())
        return true;
    if (!FToldLimit)
        TellLimit();
    return false;
}

void TInboxNoteEditor::keyPressEvent(QKeyEvent* aEvent)
{
    const bool enter = aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter;
    // Returns before the base class sees the key, so no line break is added. In the capture window
    // this branch is not reached from the keyboard: its event filter takes Ctrl+Enter first.
    if (enter && (aEvent->modifiers() & Qt::ControlModifier)) {
        Q_EMIT EditAccepted();
        return;
    }
    if (aEvent->key() == Qt::Key_Escape) {
        // Cancelled when the key is released: the release of an Esc pressed
        // elsewhere (one that answered a message over the editor) is not.
        if (!aEvent->isAutoRepeat())
            FEscapePressed = true;
        // Accepted so that the press does not travel on to the parent widgets; the capture window
        // has an Esc handling of its own.
        aEvent->accept();
        return;
    }
    // Enter (with or without Shift) breaks the line: one character.
    // A paste's text is measured where it comes in (insertFromMimeData).
    const QString typed = aEvent->matches(QKeySequence::Paste) ? QString() : aEvent->text();
    qsizetype added = enter ? 1 : 0;
    // Backspace, the arrows and similar keys give no printable text, count as 0 and still work in
    // a full note. A character outside the basic plane, such as an emoji, arrives as a surrogate
    // pair, which isPrint alone would miss, and counts as 2.
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate()))
        added = typed.size();
    if (added > 0 && !Takes(added)) {
        aEvent->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(aEvent);
}

void TInboxNoteEditor::inputMethodEvent(QInputMethodEvent* aEvent)
{
    // Of what the input method commits, what fits is taken.
    const bool cut = MmPassFittingInput(
        aEvent, [this](const QString& aText) { return MmCutToFit(aText, Room()); },
        [this](QInputMethodEvent* aFitting) { QPlainTextEdit::inputMethodEvent(aFitting); });
    if (cut && !FToldLimit)
        TellLimit();
}

void TInboxNoteEditor::insertFromMimeData(const QMimeData* aSource)
{
    if (KzIsOtherProgramsClipboardData(aSource)) {
        TmtPlainTextEdit::insertFromMimeData(aSource); // read within the bound, then back here
        return;
    }
    // Of a paste or a drop, what fits is taken and the notice says the rest was not.
    const std::optional<QString> fits
        = aSource && aSource->hasText() ? MmCutToFit(aSource->text(), Room()) : std::nullopt;
    // No value means there was nothing to cut, and the source goes on unchanged. An empty string
    // is different: there is no room at all, so the notice is shown and nothing is inserted.
    if (!fits) {
        TmtPlainTextEdit::insertFromMimeData(aSource);
        return;
    }
    TellLimit();
    if (fits->isEmpty())
        return;
    // The source is const and still holds the full text, so the fitting part travels in a mime
    // object of its own, which lives just for this call.
    QMimeData part;
    part.setText(*fits);
    TmtPlainTextEdit::insertFromMimeData(&part);
}

// Esc cancels on its release, and only if its press was seen here. Repeated releases of a held key
// are passed over. The flag is cleared before the signal because the receiver closes the editor,
// and the key is accepted in either case so that no parent acts on it.
void TInboxNoteEditor::keyReleaseEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape) {
        if (FEscapePressed && !aEvent->isAutoRepeat()) {
            FEscapePressed = false;
            Q_EMIT EditCancelled();
        }
        aEvent->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(aEvent);
}

void TInboxNoteEditor::focusOutEvent(QFocusEvent* aEvent)
{
    // An Esc pressed here and released in another window is not ours.
    FEscapePressed = false;
    TmtPlainTextEdit::focusOutEvent(aEvent);
}

// ---------------------------------------------------------------- cards

TInboxCardDelegate::TInboxCardDelegate(QAbstractItemView* aView, int aMaxCardHeight)
    : QStyledItemDelegate(aView)
    , FView(aView)
    , FMaxCardHeight(aMaxCardHeight)
{
}

// Shared by paint and updateEditorGeometry, so the editor begins right below the date strip. A
// change here also needs the allowance of 42 in sizeHint to be checked.
int TInboxCardDelegate::HeaderHeight() const { return Scaled(24); }

// The height follows from the text wrapped at the viewport's width, so resizeEvent has to lay the
// cards out again when that width changes. Unscaled, text 32 high gives a card of 74; paint takes
// 6 for the outer edge, 24 for the strip and 6 for the body margin, which leaves 38 for the text.
// Past FMaxCardHeight the card stops growing and paint shortens the text.
QSize TInboxCardDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    const int width = FView->viewport()->width();
    // The body's width: the card less its frame (3 px) and the body margin (3 px) on each side.
    const int textWidth = std::max(20, width - 12);
    const QFontMetrics fm(aOption.font);
    const QString text = aIndex.data(Qt::DisplayRole).toString();
    // The rectangle's height is practically unlimited, so the result is the full height of the
    // text before the cap below.
    const int textHeight
        = fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
              .height();
    return QSize(width, std::min(FMaxCardHeight, textHeight + Scaled(42)));
}

void TInboxCardDelegate::paint(
    QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    const bool selected = aOption.state & QStyle::State_Selected;
    const QColor back = aOption.palette.color(QPalette::Base);
    const QColor card = selected ? FromBgr(0xFFF5EA) : back;
    const QColor frame = selected ? FromBgr(0xFFE0BF) : FromBgr(0xDFDFDF);
    aPainter->save();
    aPainter->fillRect(aOption.rect, card);
    // The 3 pixels left free on the sides hold the shadow, whose outermost line lies 3 pixels
    // beyond this rectangle.
    const QRect r = aOption.rect.adjusted(3, 3, -3, -3);
    // A three-step shadow along the bottom and right edges.
    for (int i = 1; i <= 3; ++i) {
        QColor shade = Qt::black;
        // Fades outwards: 30, 20 and 10 of 255.
        shade.setAlpha(40 - i * 10);
        aPainter->setPen(shade);
        aPainter->drawLine(r.left() + i + 1, r.bottom() + i, r.right() + i, r.bottom() + i);
        aPainter->drawLine(r.right() + i, r.top() + i + 1, r.right() + i, r.bottom() + i);
    }
    aPainter->setPen(frame);
    aPainter->setBrush(Qt::NoBrush);
    // A rectangle drawn with a pen comes out one pixel wider and higher than its size; the
    // correction keeps the frame inside r.
    aPainter->drawRect(r.adjusted(0, 0, -1, -1));
    const QRect header(r.left(), r.top(), r.width(), HeaderHeight());
    aPainter->fillRect(header, frame);
    // The header strip is light in every skin, so its date is always dark.
    aPainter->setPen(QColor(Qt::black));
    aPainter->setFont(aOption.font);
    const QRect headerText = header.adjusted(3, 3, -3, -3);
    const QString date = QLocale::system().toString(
        DateTimeToQDateTime(aIndex.data(TInboxNoteModel::DateRole).toDouble()), QLocale::ShortFormat);
    aPainter->drawText(headerText, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        aPainter->fontMetrics().elidedText(date, Qt::ElideRight, headerText.width()));
    // QRect::bottom() is the last row inside the rectangle, so the body starts one below it and
    // the difference of the two bottoms is its height.
    const QRect body = QRect(r.left(), header.bottom() + 1, r.width(), r.bottom() - header.bottom())
                           .adjusted(3, 3, -3, -3);
    // A very low card has no space under its strip and shows just the date.
    if (body.height() > 0) {
        aPainter->setPen(selected ? QColor(Qt::black) : aOption.palette.color(QPalette::Text));
        DrawWrappedElided(*aPainter, body, aIndex.data(Qt::DisplayRole).toString());
    }
    if (aOption.state & QStyle::State_HasFocus) {
        QPen focus(frame.darker(130));
        focus.setStyle(Qt::DotLine);
        aPainter->setPen(focus);
        aPainter->drawRect(r.adjusted(1, 1, -2, -2));
    }
    aPainter->restore();
}

QWidget* TInboxCardDelegate::createEditor(
    QWidget* aParent, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    Q_UNUSED(aIndex);
    auto* editor = new TInboxNoteEditor(aParent);
    editor->setFont(aOption.font);
    auto* self = const_cast<TInboxCardDelegate*>(this);
    connect(editor, &TInboxNoteEditor::EditAccepted, self, [self, editor] {
        // The commit has to come before the close: it makes the view call setModelData, which
        // reads the text from the still open editor. Cancelling sends the close alone, so the note
        // keeps its text.
        Q_EMIT self->commitData(editor);
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    connect(editor, &TInboxNoteEditor::EditCancelled, self,
        [self, editor] { Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache); });
    return editor;
}

// The view can call this again while the editor is open, for instance when the row's data changes;
// text already typed must not be overwritten then. setPlainText leaves the document unmodified, so
// an untouched editor still follows the model. EditRole is used because DisplayRole gives the
// shortened card text.
void TInboxCardDelegate::setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const
{
    auto* editor = static_cast<TInboxNoteEditor*>(aEditor);
    if (editor->document()->isModified())
        return;
    editor->setPlainText(aIndex.data(Qt::EditRole).toString());
    editor->moveCursor(QTextCursor::End);
}

void TInboxCardDelegate::setModelData(
    QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const
{
    // The whole text: the editor keeps what comes in within its limit, and a
    // longer note given to it is never cut.
    const auto* editor = static_cast<TInboxNoteEditor*>(aEditor);
    aModel->setData(aIndex, editor->toPlainText(), Qt::EditRole);
}

void TInboxCardDelegate::updateEditorGeometry(
    QWidget* aEditor, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    Q_UNUSED(aIndex);
    QRect r = aOption.rect;
    r.setLeft(0);
    r.setTop(r.top() + HeaderHeight());
    r.adjust(3, 3, -3, -3);
    // A short card still gets a usable editor, which may then reach over the card below it.
    if (r.height() < Scaled(48))
        r.setHeight(Scaled(48));
    aEditor->setGeometry(r);
}

// ---------------------------------------------------------------- tree

TInboxNotesTree::TInboxNotesTree(QWidget* aParent)
    : QTreeView(aParent)
{
    setObjectName(QStringLiteral("treeNotes"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Card heights depend on their text; with uniform heights the tree would apply one measured
    // height to all rows.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    // A card is as wide as the viewport, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(true);
}

// The ids come in the order the selection model gives, which need not be the order of the list.
// Before a model is set there is no selection model, and the result is empty.
QList<qint64> TInboxNotesTree::SelectedDbIds() const
{
    QList<qint64> ids;
    if (!selectionModel())
        return ids;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        ids.append(i.data(TInboxNoteModel::DbIdRole).toLongLong());
    return ids;
}

void TInboxNotesTree::keyPressEvent(QKeyEvent* aEvent)
{
    // While a card is being edited, Delete and Insert must not act on the notes. With a modifier,
    // or without a callback, the key goes to the base class as usual.
    if (state() != QAbstractItemView::EditingState && aEvent->modifiers() == Qt::NoModifier) {
        if (aEvent->key() == Qt::Key_Delete && OnDeleteKey) {
            OnDeleteKey();
            aEvent->accept();
            return;
        }
        if (aEvent->key() == Qt::Key_Insert && OnInsertKey) {
            OnInsertKey();
            aEvent->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(aEvent);
}

// Looks at the last pixel row of the page. If the cards end above it, the last row of the model is
// the answer; with no rows or no model it is -1, which makes the loops over shown rows run zero
// times.
int TInboxNotesTree::LastRowShown() const
{
    const QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
    return last.isValid() ? last.row() : (model() ? model()->rowCount() - 1 : -1);
}

void TInboxNotesTree::scrollTo(const QModelIndex& aIndex, ScrollHint aHint)
{
    // A row off the page is brought in by the scroll bar, whose value is the
    // top row: only the cards from there to the end of the page are measured,
    // not every card between the page and the row.
    const int top = verticalScrollBar()->value();
    // The base class handles rows already shown, where few cards need measuring, and scrolling by
    // pixel, where the bar's value is not a row number.
    if (!aIndex.isValid() || aIndex.parent().isValid() || verticalScrollMode() != ScrollPerItem
        || (aIndex.row() >= top && aIndex.row() <= LastRowShown())) {
        QTreeView::scrollTo(aIndex, aHint);
        return;
    }
    const int row = aIndex.row();
    if (aHint == PositionAtTop || (aHint == EnsureVisible && row < top)) {
        verticalScrollBar()->setValue(row);
        return;
    }
    // At the bottom (or the centre) of the page: the rows above it that fit.
    const int room = aHint == PositionAtCenter ? viewport()->height() / 2 : viewport()->height();
    // Walks upwards while the cards still fit. With a page of 300 and cards of 80, row 20 takes
    // 80, rows 19 and 18 bring it to 240, and row 17 would make 320, so row 18 becomes the top. A
    // card higher than the room ends the loop at once and is itself put at the top.
    int first = row;
    int used = rowHeight(aIndex);
    while (first > 0) {
        const int h = rowHeight(model()->index(first - 1, 0));
        if (used + h > room)
            break;
        used += h;
        --first;
    }
    verticalScrollBar()->setValue(first);
}

QRegion TInboxNotesTree::visualRegionForSelection(const QItemSelection& aSelection) const
{
    // Only rows on the page are painted, so only theirs are measured.
    QRegion region;
    if (!model())
        return region;
    const int top = verticalScrollBar()->value();
    const int bottom = LastRowShown();
    for (const QItemSelectionRange& range : aSelection) {
        if (range.parent().isValid())
            continue;
        // Clips the range to the page: with rows 0 to 999 selected and 40 to 46 shown, seven cards
        // are measured.
        for (int row = std::max(range.top(), top); row <= std::min(range.bottom(), bottom); ++row)
            region += visualRect(model()->index(row, 0));
    }
    return region;
}

void TInboxNotesTree::resizeEvent(QResizeEvent* aEvent)
{
    // Read before the base class runs, since that is where the viewport may change. The viewport
    // is compared, not the tree, because sizeHint measures by it and a scroll bar appearing
    // narrows it too.
    const int oldWidth = viewport()->width();
    QTreeView::resizeEvent(aEvent);
    // Card heights follow the width.
    if (viewport()->width() != oldWidth)
        scheduleDelayedItemsLayout();
}

// Replaces the base class's drag, which would remove the dragged rows from the model after a move.
// Here the result of exec is not used, so the rows stay until the list is changed and the model
// refilled.
void TInboxNotesTree::startDrag(Qt::DropActions aSupportedActions)
{
    if (!model() || !selectionModel())
        return;
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    QMimeData* mime = model()->mimeData(rows);
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    // The drag takes over the mime data; Qt disposes of the drag object itself once it is done.
    drag->setMimeData(mime);
    drag->exec(aSupportedActions, Qt::MoveAction);
}
