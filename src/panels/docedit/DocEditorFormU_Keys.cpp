// The keys of the document editor: its commands' shortcuts, Ctrl+Y, Tab in
// lists and tables, and the web addresses typed before a blank or Enter.

#include "kz/KzWaitCursorU.h"
#include "kz/KzWaitU.h"
#include "model/map/TMindMap.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocSlicedUndoU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace {

// Enter in a blank paragraph (a blank line typed between two paragraphs)
// adds a paragraph formatted as that one, as Enter does elsewhere. Qt's own
// Enter takes a blank paragraph for the end of a list, quote or heading and
// clears its formats instead of adding one: the blank line went, and the
// text typed next lost the paragraph's alignment, indents and style. A blank
// list item or heading is left to Qt (it ends the list, the heading).
bool NewParagraphAfterBlank(QTextEdit* aEdit)
{
    QTextCursor c = aEdit->textCursor();
    if (aEdit->isReadOnly() || c.hasSelection() || !c.block().text().isEmpty() || c.currentList()
        || c.blockFormat().headingLevel() > 0)
        return false;
    QTextBlockFormat f = c.blockFormat();
    // A horizontal line stays with its paragraph.
    f.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    c.insertBlock(f, c.charFormat());
    aEdit->setTextCursor(c);
    aEdit->ensureCursorVisible();
    return true;
}

} // namespace

// Whether an undo or redo, watched while it runs, put text in or took text
// out. A cursor after the last character moves with any text put in or taken
// out before it, and the document reports each cursor it moved; a change of
// formats moves none.
struct TmtDocStepChange {
    explicit TmtDocStepChange(QTextDocument* aDoc)
        : FProbe(aDoc)
    {
        FProbe.movePosition(QTextCursor::End);
        FMoved = QObject::connect(aDoc, &QTextDocument::cursorPositionChanged, [this] { TextMoved = true; });
    }
    ~TmtDocStepChange() { QObject::disconnect(FMoved); }
    TmtDocStepChange(const TmtDocStepChange&) = delete;
    TmtDocStepChange& operator=(const TmtDocStepChange&) = delete;

    bool TextMoved = false;

private:
    QTextCursor FProbe;
    QMetaObject::Connection FMoved;
};

bool TfrmDocEditor::EditorWantsKey(const QKeyEvent* aEvent) const
{
    const Qt::KeyboardModifiers mods = aEvent->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = aEvent->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & Qt::ControlModifier))
        return edtDoc->textCursor().currentTable() != nullptr;
    const bool function = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    if ((!(mods & (Qt::ControlModifier | Qt::AltModifier)) && !function) || key == Qt::Key_Control
        || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return false;
    // Ctrl+Y is the editor's: Redo while there is something to redo, else
    // it hides the editor (HandleEditorKey).
    if (key == Qt::Key_Y && mods == Qt::ControlModifier)
        return true;
    // The commands' keys, also of commands not enabled now: a key the editor
    // refuses (Paste, Bold in a read-only document) goes nowhere else.
    return FCommands->HasShortcut(QKeySequence(QKeyCombination(mods, Qt::Key(key))));
}

bool TfrmDocEditor::MoveToNextTableCell(bool aBack)
{
    QTextCursor c = edtDoc->textCursor();
    QTextTable* table = c.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(c);
    int row = cell.row();
    int col = cell.column() + (aBack ? -1 : std::max(1, cell.columnSpan()));
    if (col >= table->columns()) {
        col = 0;
        ++row;
    } else if (col < 0) {
        col = table->columns() - 1;
        --row;
    }
    if (row < 0)
        return true; // the first cell: Shift+Tab stays
    if (row >= table->rows()) {
        if (edtDoc->isReadOnly() || table->rows() >= int(TmmDocXml::kMaxTableRows))
            return true;
        table->appendRows(1);
    }
    edtDoc->setTextCursor(table->cellAt(row, col).firstCursorPosition());
    return true;
}

bool TfrmDocEditor::HandleEditorKey(QKeyEvent* aEvent)
{
    const Qt::KeyboardModifiers mods = aEvent->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl+Y: Redo while there is something to redo, else hide the editor.
    if (aEvent->key() == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (edtDoc->document()->isRedoAvailable()) {
            UndoRedo(true);
            return true;
        }
        return HandleFormKey(aEvent);
    }
    if (aEvent->matches(QKeySequence::Undo) || aEvent->matches(QKeySequence::Redo)) {
        UndoRedo(aEvent->matches(QKeySequence::Redo));
        return true;
    }
    if (ReplaceLongSelection(aEvent))
        return true;
    // The commands' keys, when they arrive as key presses (a main window may
    // keep its menu keys from the shortcut system while the editor is focused).
    if (mods & (Qt::ControlModifier | Qt::AltModifier)
        || (aEvent->key() >= Qt::Key_F1 && aEvent->key() <= Qt::Key_F35)) {
        const QKeySequence seq(QKeyCombination(mods, Qt::Key(aEvent->key())));
        if (FCommands->TriggerShortcut(seq))
            return true;
    }
    if ((aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) && !(mods & Qt::ControlModifier)) {
        const bool back = aEvent->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (ChangeListLevel(back ? -1 : 1) || MoveToNextTableCell(back))
            return true;
    }
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        DetectUrlBeforeCaret();
        if (mods || !NewParagraphAfterBlank(edtDoc))
            return false;
        NewParagraphTyped();
        return true;
    }
    const QString text = aEvent->text();
    if (text == QLatin1String(" ") || text == QLatin1String(",") || text == QLatin1String(";")
        || text == QLatin1String("\t"))
        DetectUrlBeforeCaret();
    return false;
}

void TfrmDocEditor::UndoRedo(bool aRedo)
{
    QTextDocument* doc = edtDoc->document();
    if (edtDoc->isReadOnly() || FSlicedEdit || FCopying || IsLoading()
        || !(aRedo ? doc->isRedoAvailable() : doc->isUndoAvailable()))
        return;
    const int stepUndone = doc->availableUndoSteps();
    const QPointer<TfrmDocEditor> self(this);
    const TmtDocStepChange change(doc);
    FSlicedUndo->TakeLeft();
    if (aRedo)
        edtDoc->redo();
    else
        edtDoc->undo();
    TakeSteps(aRedo, FSlicedUndo->TakeLeft());
    if (self)
        PlaceCaretAfterStep(aRedo ? doc->availableUndoSteps() : stepUndone, change);
}

void TfrmDocEditor::PlaceCaretAfterStep(int aStep, const TmtDocStepChange& aChange)
{
    const auto made = FStepSelections.find(aStep);
    if (aChange.TextMoved || made == FStepSelections.end())
        return;
    const int last = std::max(0, edtDoc->document()->characterCount() - 1);
    QTextCursor c = edtDoc->textCursor();
    c.setPosition(std::clamp(made->second.first, 0, last));
    c.setPosition(std::clamp(made->second.second, 0, last), QTextCursor::KeepAnchor);
    edtDoc->setTextCursor(c);
    edtDoc->ensureCursorVisible();
}

void TfrmDocEditor::TakeSteps(bool aRedo, int aLeft)
{
    if (aLeft <= 0 || FSlicedEdit)
        return;
    QTextDocument* doc = edtDoc->document();
    const TKzWaitCursor busy(true, Qt::BusyCursor);
    // The document is written back once the whole edit is taken, not halfway.
    FSaveTimer->Stop();
    const bool wasSlicedEdit = FSlicedEdit;
    FSlicedEdit = true;
    QElapsedTimer clock;
    clock.start();
    // Each step laid out as it is taken (Qt's undo shows the caret there).
    while (aLeft-- > 0 && (aRedo ? doc->isRedoAvailable() : doc->isUndoAvailable())) {
        if (aRedo)
            edtDoc->redo();
        else
            edtDoc->undo();
        FSlicedUndo->TakeLeft();
        if (aLeft > 0 && clock.elapsed() >= LoadTuning().SliceMs) {
            if (TKzWait().Guard(this).Answer() == TKzWaitEnd::Gone)
                return;
            clock.restart();
        }
    }
    FSlicedEdit = wasSlicedEdit;
    if (FTakeOutPending)
        TakeOutUnstorableLater();
    DoChange();
}

bool TfrmDocEditor::ReplaceLongSelection(QKeyEvent* aEvent)
{
    const QTextCursor sel = edtDoc->textCursor();
    if (edtDoc->isReadOnly() || !sel.hasSelection() || sel.hasComplexSelection()
        || sel.selectionEnd() - sel.selectionStart() <= LoadTuning().WholeBytes)
        return false;
    const bool commandKey = aEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool erase = !commandKey && (aEvent->key() == Qt::Key_Delete || aEvent->key() == Qt::Key_Backspace);
    const QString text = aEvent->text();
    const bool typed = !commandKey && !erase && !text.isEmpty() && text.at(0).isPrint();
    if (!erase && !typed)
        return false;
    // What is typed takes the look Qt would give it over the selection.
    const QTextCharFormat look = sel.charFormat();
    const QPointer<TfrmDocEditor> self(this);
    RemoveInSlices(sel.selectionStart(), sel.selectionEnd());
    if (!self)
        return true;
    if (typed && !edtDoc->isReadOnly()) {
        QTextCursor c = edtDoc->textCursor();
        c.joinPreviousEditBlock();
        c.insertText(text, look);
        c.endEditBlock();
        edtDoc->setTextCursor(c);
    }
    aEvent->accept();
    return true;
}

void TfrmDocEditor::NewParagraphTyped()
{
    QTextCursor c = edtDoc->textCursor();
    QTextBlockFormat f = c.blockFormat();
    if (!f.hasProperty(QTextFormat::PageBreakPolicy) || !c.block().previous().isValid())
        return;
    // A page break starts the page before the paragraph it was set on; the
    // half split off after it runs on, on the same page.
    f.clearProperty(QTextFormat::PageBreakPolicy);
    c.joinPreviousEditBlock();
    c.setBlockFormat(f);
    c.endEditBlock();
}

bool TfrmDocEditor::ChangeListLevel(int aDelta)
{
    QTextCursor c = edtDoc->textCursor();
    QTextList* list = c.block().textList();
    if (c.hasSelection() || c.positionInBlock() != 0 || !list || edtDoc->isReadOnly())
        return false;
    const QTextListFormat fmt = list->format();
    const int level = fmt.indent() + aDelta;
    c.beginEditBlock();
    if (level < 1) {
        QTextBlockFormat bf = c.blockFormat();
        list->remove(c.block());
        bf.setObjectIndex(-1);
        bf.setIndent(0);
        c.setBlockFormat(bf);
    } else {
        // Join the list of that level just above, when the items run on from it.
        QTextList* target = nullptr;
        for (QTextBlock b = c.block().previous(); b.isValid() && b.textList(); b = b.previous()) {
            const int indent = b.textList()->format().indent();
            if (indent == level) {
                target = b.textList();
                break;
            }
            if (indent < level)
                break;
        }
        if (target) {
            target->add(c.block());
        } else {
            QTextListFormat next = fmt;
            next.setIndent(level);
            static const QTextListFormat::Style bullets[]
                = { QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare };
            static const QTextListFormat::Style numbers[] = { QTextListFormat::ListDecimal,
                QTextListFormat::ListLowerAlpha, QTextListFormat::ListLowerRoman };
            // Qt numbers its list styles downwards: decimal and below are numbered.
            const bool numbered = fmt.style() <= QTextListFormat::ListDecimal;
            next.setStyle(numbered ? numbers[(level - 1) % 3] : bullets[(level - 1) % 3]);
            c.createList(next);
        }
    }
    c.endEditBlock();
    return true;
}

bool TfrmDocEditor::DetectUrlBeforeCaret()
{
    QTextCursor c = edtDoc->textCursor();
    if (c.hasSelection() || edtDoc->isReadOnly())
        return false;
    const QString before = c.block().text().left(c.positionInBlock());
    qsizetype start = before.size();
    while (start > 0 && !before.at(start - 1).isSpace())
        --start;
    const QString word = before.mid(start);
    static const QRegularExpression url(
        QStringLiteral("^(?:(?:https?|ftp)://[^\\s]+|www\\.[^\\s]+\\.[^\\s]+|mailto:[^\\s]+@[^\\s]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (word.isEmpty() || !url.match(word).hasMatch())
        return false;
    QTextCursor range(edtDoc->document());
    range.setPosition(c.block().position() + int(start));
    range.setPosition(c.position(), QTextCursor::KeepAnchor);
    if (range.charFormat().isAnchor())
        return false;
    const QTextCharFormat plain = c.charFormat();
    range.mergeCharFormat(FCommands->LinkFormat(word.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
            ? QStringLiteral("http://") + word
            : word));
    // Typing goes on after the link in plain text.
    QTextCharFormat after = plain;
    after.setAnchor(false);
    after.clearProperty(QTextFormat::AnchorHref);
    edtDoc->setTextCursor(c);
    edtDoc->setCurrentCharFormat(after);
    return true;
}
