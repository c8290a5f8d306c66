/*
 * Paints the rows of the outline tree and runs the in-place editor for a topic's caption. Painting
 * and editor placement both go through RowIn, which fetches a row from a bounded cache keyed by
 * topic and refreshes its values and layout on each call. An edit passes from createEditor through
 * setEditorData and updateEditorGeometry to eventFilter, where Enter commits and then closes;
 * setModelData hands a changed text to OnTextEdited, and destroyEditor reports the end. The editor
 * itself limits what is typed or pasted and grows downwards with its lines.
 */
#include "view/outline/mtOutlineDelegate.h"

#include "common/MyUtilsLang.h"
#include "common/mtTextFitU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "view/outline/mtOutlineModel.h"
#include "view/outline/mtOutlineRow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

TOutlineEditLink::TOutlineEditLink(QWidget* aParent)
    : TmtPlainTextEdit(aParent)
{
    setObjectName(QStringLiteral("OutlineEditLink"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    document()->setDocumentMargin(1);
    // With wrapping off a block is one line high, so the height needs computing again only when
    // the number of blocks changes, not on each keystroke.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { FitToLines(); });
}

void TOutlineEditLink::SetText(const QString& aText)
{
    setPlainText(aText);
    FitToLines();
}

void TOutlineEditLink::SetRowRect(const QRect& aRect)
{
    // Kept apart from the widget's geometry: it is the minimum size, to which the editor shrinks
    // back when lines are removed.
    FRowRect = aRect;
    FitToLines();
}

// Computes the height from the text and never goes below the row's own. With three lines of 17
// pixels, a document margin of 1 and a frame of 2, 51 + 2 + 2 = 55 pixels are needed, so a row of
// 26 becomes an editor of 55. Until SetRowRect has given a valid rectangle nothing happens, so
// SetText may come first.
void TOutlineEditLink::FitToLines()
{
    if (!FRowRect.isValid())
        return;
    qreal lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += blockBoundingRect(b).height();
    // The frame around the text area: what the widget has beyond its viewport.
    const int frame = height() - viewport()->height();
    const int needed = int(std::ceil(lines + 2 * document()->documentMargin())) + frame;
    QRect r = FRowRect;
    r.setHeight(std::max(FRowRect.height(), needed));
    // The editor stops at the parent's bottom edge: in a parent 300 high, an editor at 270 that
    // needs 55 gets 30. In the last rows it may reach past the edge, since it is never made lower
    // than its row.
    if (QWidget* parent = parentWidget(); parent && r.bottom() >= parent->height())
        r.setHeight(std::max(FRowRect.height(), parent->height() - r.top()));
    if (r != geometry())
        setGeometry(r);
    // Every line in view: nothing is left scrolled above the first one.
    if (r.height() >= needed)
        verticalScrollBar()->setValue(0);
    // When the text is higher than the editor, this keeps the caret's line in view.
    ensureCursorVisible();
}

qsizetype TOutlineEditLink::Room() const { return MmRoomAt(textCursor(), MaxTextLength); }

// Sets the flag that Takes and inputMethodEvent look at, so a key held down at the limit does not
// raise a notice per stroke. A paste that is cut calls this regardless of the flag.
void TOutlineEditLink::TellLimit()
{
    FToldLimit = true;
    UiService().ShowNotification(
        GetLangStr(QStringLiteral("s_Outline_CaptionTooLong")).arg(MaxTextLength), ntWarning, 6000);
}

// All or nothing: a character of two UTF-16 units is refused when there is room for one, so no
// half of a pair gets in.
bool TOutlineEditLink::Takes(qsizetype aAdded)
{
    if (aAdded <= Room())
        return true;
    if (!FToldLimit)
        TellLimit();
    return false;
}

void TOutlineEditLink::keyPressEvent(QKeyEvent* aEvent)
{
    // A paste's text is measured where it comes in (insertFromMimeData).
    const QString typed = aEvent->matches(QKeySequence::Paste) ? QString() : aEvent->text();
    // Only printable text is measured. Backspace, Delete, the arrows and control characters pass,
    // so a caption that has reached the limit can still be shortened.
    const bool inserts = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate());
    if (inserts && !Takes(typed.size())) {
        // Accepted although nothing is inserted, so the refused key does not travel on to the
        // parent widget.
        aEvent->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(aEvent);
}

void TOutlineEditLink::inputMethodEvent(QInputMethodEvent* aEvent)
{
    // Of what the input method commits, what fits is taken.
    const bool cut = MmPassFittingInput(
        aEvent, [this](const QString& aText) { return MmCutToFit(aText, Room()); },
        [this](QInputMethodEvent* aFitting) { QPlainTextEdit::inputMethodEvent(aFitting); });
    if (cut && !FToldLimit)
        TellLimit();
}

void TOutlineEditLink::insertFromMimeData(const QMimeData* aSource)
{
    // Asked before the text is touched, because hasText() and text() below would otherwise read
    // the other program's data without the bound.
    if (KzIsOtherProgramsClipboardData(aSource)) {
        TmtPlainTextEdit::insertFromMimeData(aSource); // read within the bound, then back here
        return;
    }
    // Of a paste or a drop, what fits is taken and the notice says the rest was not.
    const std::optional<QString> fits
        = aSource && aSource->hasText() ? MmCutToFit(aSource->text(), Room()) : std::nullopt;
    // No value means there is nothing to cut, and the source goes on unchanged. An empty string is
    // different: there was text but no room for any of it, so only the notice appears.
    if (!fits) {
        TmtPlainTextEdit::insertFromMimeData(aSource);
        return;
    }
    TellLimit();
    if (fits->isEmpty())
        return;
    QMimeData part;
    part.setText(*fits);
    TmtPlainTextEdit::insertFromMimeData(&part);
}

bool TOutlineEditLink::event(QEvent* aEvent)
{
    // Asked first, the edit keeps the keys it answers: Enter would otherwise
    // insert a sibling topic as the window's shortcut.
    if (aEvent->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            aEvent->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(aEvent);
}

TmtOutlineDelegate::TmtOutlineDelegate(QAbstractItemView* aTree, TImageProvider aImages)
    : QStyledItemDelegate(aTree)
    , FTree(aTree)
    , FImages(std::move(aImages))
{
}

TmtOutlineDelegate::~TmtOutlineDelegate() = default;

int TmtOutlineDelegate::RowHeight() { return ScaleForScreenDpi(26); }

QImage TmtOutlineDelegate::IconImage(const QString& aPath) const
{
    auto it = FIcons.constFind(aPath);
    if (it != FIcons.constEnd())
        return it.value();
    const QImage img = FImages ? FImages(aPath) : QImage();
    // A null image is stored too, so a path without an image asks the provider once and not at
    // each paint, until ClearRows.
    FIcons.insert(aPath, img);
    return img;
}

// The cache owns the returned row, and a later call for another topic may empty the cache, so use
// the pointer at once and do not keep it.
TmtOutlineRow* TmtOutlineDelegate::RowIn(TmmTopic* aTopic, const QSize& aCell) const
{
    auto it = FRows.find(aTopic);
    if (it == FRows.end()) {
        if (FRows.size() >= MaxCachedRows)
            FRows.clear();
        auto row = std::make_shared<TmtOutlineRow>(
            FTree->font(), [this](const QString& aPath) { return IconImage(aPath); });
        it = FRows.insert(aTopic, std::move(row));
    }
    // Done for cached rows as well, so a changed topic shows correctly without anyone having to
    // invalidate its row.
    it.value()->SetValues(OutlineRowValues(aTopic));
    it.value()->Layout(aCell.width(), aCell.height() > 0 ? aCell.height() : RowHeight());
    return it.value().get();
}

TmtOutlineRow* TmtOutlineDelegate::RowFor(TmmTopic* aTopic) const
{
    return RowIn(aTopic, CellRect(static_cast<TmtOutlineModel*>(FTree->model())->IndexOf(aTopic)).size());
}

QRect TmtOutlineDelegate::CellRect(const QModelIndex& aIndex) const
{
    // A little room at the right edge, as the style leaves.
    const QRect r = FTree->visualRect(aIndex);
    // A row that is not laid out has no valid rectangle; the viewport's width and the standard
    // height stand in, so it can still be measured. The 2 pixels taken off must match those in
    // paint, or positions computed through RowFor would differ from what is drawn.
    return r.isValid() ? r.adjusted(0, 0, -2, 0) : QRect(0, 0, FTree->viewport()->width(), RowHeight());
}

void TmtOutlineDelegate::ClearRows()
{
    FRows.clear();
    FIcons.clear();
    // The hot topic is a plain pointer and is dropped with the rows, so it cannot outlast its
    // topic.
    FHotTopic = nullptr;
    FHotPiece = -1;
}

// Called as the mouse moves, so an unchanged piece returns early. Both the row that was hot and
// the new one are repainted; update() only schedules, so both are drawn with the new state.
void TmtOutlineDelegate::SetHotPiece(TmmTopic* aTopic, int aPiece)
{
    if (aTopic == FHotTopic && aPiece == FHotPiece)
        return;
    auto* model = static_cast<TmtOutlineModel*>(FTree->model());
    const auto repaint = [this, model](TmmTopic* aRowTopic) {
        if (aRowTopic)
            FTree->viewport()->update(FTree->visualRect(model->IndexOf(aRowTopic)));
    };
    repaint(FHotTopic);
    FHotTopic = aTopic;
    FHotPiece = aTopic ? aPiece : -1;
    repaint(FHotTopic);
}

void TmtOutlineDelegate::paint(
    QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    TmmTopic* topic = TmtOutlineModel::TopicOf(aIndex);
    if (!topic)
        return;
    // Background, selection and hover as the style draws them; no text.
    QStyleOptionViewItem opt = aOption;
    initStyleOption(&opt, aIndex);
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, aPainter, opt.widget);

    const QRect cell = aOption.rect.adjusted(0, 0, -2, 0);
    RowIn(topic, cell.size())->Paint(aPainter, cell, topic == FHotTopic ? FHotPiece : -1);
}

QSize TmtOutlineDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex&) const
{
    // The height is the same for every row, whatever its caption; 200 is used only while the
    // option has no width yet.
    return QSize(aOption.rect.width() > 0 ? aOption.rect.width() : 200, RowHeight());
}

QWidget* TmtOutlineDelegate::createEditor(
    QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex& aIndex) const
{
    TmmTopic* topic = TmtOutlineModel::TopicOf(aIndex);
    auto* editor = new TOutlineEditLink(aParent);
    // The editor carries its topic, so setModelData does not depend on the index it is given.
    editor->Topic = topic;
    if (topic) {
        QFont f = editor->font();
        f.setFamily(topic->GetFont()->GetName());
        if (topic->GetFont()->GetSize() > 0)
            f.setPointSize(topic->GetFont()->GetSize());
        editor->setFont(f);
    }
    FEditor = editor;
    return editor;
}

void TmtOutlineDelegate::setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const
{
    auto* editor = qobject_cast<TOutlineEditLink*>(aEditor);
    if (!editor)
        return;
    // Only once: the view calls this again whenever the row's data changes.
    if (editor->property("brcLoaded").toBool())
        return;
    // A second load would overwrite what the user has typed so far.
    editor->setProperty("brcLoaded", true);
    editor->SetText(TmtOutlineModel::EditText(TmtOutlineModel::TopicOf(aIndex)));
    editor->selectAll();
}

void TmtOutlineDelegate::setModelData(QWidget* aEditor, QAbstractItemModel*, const QModelIndex&) const
{
    auto* editor = qobject_cast<TOutlineEditLink*>(aEditor);
    if (!editor || !editor->Topic)
        return;
    // The whole text: the editor keeps what comes in within its limit, and a
    // longer caption given to it is never cut.
    const QString text = editor->Text();
    // An unchanged text is not reported, so opening and closing the editor runs no edit.
    if (text != TmtOutlineModel::EditText(editor->Topic) && OnTextEdited)
        OnTextEdited(editor->Topic, text);
}

void TmtOutlineDelegate::updateEditorGeometry(
    QWidget* aEditor, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    TmmTopic* topic = TmtOutlineModel::TopicOf(aIndex);
    const int shift = topic ? RowFor(topic)->TitleLeft() : 0;
    QRect r = aOption.rect;
    // The editor starts at the title, leaving icons and tags visible. In a row from 40 to 439, a
    // shift of 60 puts it at 100; a shift of 500 is held at 419, so a narrow strip remains to type
    // in.
    r.setLeft(std::min(r.right() - 20, r.left() + shift));
    if (auto* editor = qobject_cast<TOutlineEditLink*>(aEditor))
        editor->SetRowRect(r);
    else
        aEditor->setGeometry(r);
}

void TmtOutlineDelegate::destroyEditor(QWidget* aEditor, const QModelIndex& aIndex) const
{
    // Cleared before OnEditEnded runs, and only if it is this editor, so a newer one stays known.
    if (aEditor == FEditor)
        FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(aEditor, aIndex);
    if (OnEditEnded)
        OnEditEnded();
}

bool TmtOutlineDelegate::eventFilter(QObject* aObject, QEvent* aEvent)
{
    auto* editor = qobject_cast<TOutlineEditLink*>(aObject);
    if (editor && aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        // Enter on the numeric keypad carries the keypad modifier; without removing it, that key
        // would insert a line break instead of committing.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::NoModifier) {
                // The commit must come first, since closing leads to destroyEditor.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            } else {
                // Shift+Enter or Ctrl+Enter: a plain line break (the edit
                // itself would put a line separator for Shift+Enter).
                if (editor->Takes(1))
                    editor->insertPlainText(QStringLiteral("\n"));
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Within several lines the keys move the caret.
            if (mods == Qt::NoModifier && editor->LineCount() == 1) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                // With the edit closed, the key is repeated for the tree, so one press stores the
                // caption and moves to the neighbouring row.
                QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
                QApplication::sendEvent(FTree, &copy);
                return true;
            }
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true; // no tabs in a caption
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(aObject, aEvent);
}
