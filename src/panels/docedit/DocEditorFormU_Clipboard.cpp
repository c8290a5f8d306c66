// Copy, cut and a selection dragged within the document editor.

#include "kz/KzWaitCursorU.h"
#include "kz/KzWaitU.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocSlicedUndoU.h"
#include "panels/docedit/mtDocSnapshotU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/import/mmRichImportU.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

bool TfrmDocEditor::CopySelection(bool aCut)
{
    const QTextCursor sel = edtDoc->textCursor();
    if (!sel.hasSelection() || (aCut && edtDoc->isReadOnly()) || FCopying)
        return false;
    const int from = sel.selectionStart();
    const int to = sel.selectionEnd();
    auto copy = std::make_unique<TmmSealedTextDocument>();
    int rangeFrom = -1;
    int rangeTo = -1;
    if (sel.hasComplexSelection() || to - from <= LoadTuning().WholeBytes) {
        // A short one at once, made ready for the worker as a copy in
        // slices is (no layout; its lists and frames made on this thread).
        TmmSealedTextDocument part;
        TmtDocClipData::CopySelection(sel, part);
        TmtDocSnapshot snapshot(&part, copy.get());
        snapshot.CopyOn(part.characterCount(), 0);
    } else {
        // The whole document is copied in slices, the window answering and
        // the person's input held back; the worker takes the selection out
        // of the copy.
        bool whole = false;
        FCopying = true;
        {
            TmtDocSnapshot snapshot(edtDoc->document(), copy.get());
            const TKzWaitCursor busy(true, Qt::BusyCursor);
            while (!snapshot.CopyOn(LoadTuning().PieceCharacters, LoadTuning().SliceMs))
                if (TKzWait().Guard(this).Answer() == TKzWaitEnd::Gone)
                    return false;
            whole = snapshot.IsWhole();
        }
        FCopying = false;
        if (FTakeOutPending)
            TakeOutUnstorableLater();
        if (!whole)
            return false;
        rangeFrom = from;
        rangeTo = to;
    }
    auto forms = std::make_unique<TmtDocClipData>(
        std::move(copy), rangeFrom, rangeTo, FMapScopeObjects ? &FMapScopeObjects->StyleList() : nullptr);
    // Whoever hears of the new clipboard asks for its text at once.
    const TmtDocClipData* made = forms.get();
    if (TKzWait().ShowBusy().Guard(this).Until([made] { return made->HasPlainText(); }) == TKzWaitEnd::Gone)
        return false;
    FClipData = forms.get();
    QGuiApplication::clipboard()->setMimeData(forms.release());
    if (aCut && rangeFrom >= 0) {
        RemoveInSlices(from, to);
    } else if (aCut) {
        QTextCursor c = edtDoc->textCursor();
        c.removeSelectedText();
        edtDoc->setTextCursor(c);
    }
    return true;
}

void TfrmDocEditor::RemoveInSlices(int aFrom, int aTo)
{
    // No write-back copies the document halfway.
    FinishWriteBack();
    QTextDocument* doc = edtDoc->document();
    const TKzWaitCursor busy(true, Qt::BusyCursor);
    const bool wasSlicedEdit = FSlicedEdit;
    FSlicedEdit = true;
    // From the end back to the start, each piece one edit laid out as it
    // goes, in steps of the undo that it takes back together.
    TmtDocSlicedUndo::TEdit edit(doc, LoadTuning().SliceMs);
    int end = std::min(aTo, doc->characterCount() - 1);
    QElapsedTimer clock;
    while (end > aFrom) {
        clock.start();
        do {
            QTextCursor piece(doc);
            edit.Open(piece);
            // A piece starts where its paragraph does: the paragraphs after it
            // then keep their layout, and only what the piece joins is laid
            // out again (once per paragraph, not once per piece of it).
            const int back = std::max(aFrom, end - std::max(1, LoadTuning().PieceCharacters));
            piece.setPosition(std::max(aFrom, doc->findBlock(back).position()));
            piece.setPosition(end, QTextCursor::KeepAnchor);
            // (Qt widens a piece that cuts into a table to the whole table.)
            const int start = piece.selectionStart();
            piece.removeSelectedText();
            edit.Close(piece);
            end = start;
        } while (end > aFrom && clock.elapsed() < LoadTuning().SliceMs);
        doc->documentLayout()->blockBoundingRect(doc->findBlock(end));
        if (end > aFrom && TKzWait().Guard(this).Answer() == TKzWaitEnd::Gone)
            return;
    }
    FSlicedEdit = wasSlicedEdit;
    QTextCursor c(doc);
    c.setPosition(std::min(aFrom, doc->characterCount() - 1));
    edtDoc->setTextCursor(c);
    if (FTakeOutPending)
        TakeOutUnstorableLater();
}

bool TfrmDocEditor::IsCopying() const { return FCopying || (FClipData && !FClipData->IsReady()); }

bool TmtDocTextEdit::DropOwnSelection(QDropEvent* aEvent)
{
    const QTextCursor sel = textCursor();
    if ((aEvent->source() != viewport() && aEvent->source() != this) || isReadOnly() || !sel.hasSelection()
        || sel.hasComplexSelection()
        || !(aEvent->dropAction() == Qt::MoveAction || aEvent->dropAction() == Qt::CopyAction))
        return false;
    const bool move = aEvent->dropAction() == Qt::MoveAction;
    const int at = cursorForPosition(aEvent->position().toPoint()).position();
    const int from = sel.selectionStart();
    const int to = sel.selectionEnd();
    aEvent->acceptProposedAction();
    // Dropped onto itself: nothing moves.
    if (at >= from && at <= to)
        return true;
    const QByteArray xml = FForm->SelectionAsDocXml();
    // Once the drop is over: in at the drop, in slices as one step of the
    // undo (a Cancel takes it back); a move then takes the selection out in
    // the same step.
    QMetaObject::invokeMethod(
        this,
        [this, xml, at, from, to, move] {
            QTextDocument* doc = document();
            if (isReadOnly() || at > doc->characterCount() - 1)
                return;
            QTextCursor c(doc);
            c.setPosition(at);
            setTextCursor(c);
            const int before = doc->characterCount();
            const int stepsBefore = doc->availableUndoSteps();
            const QPointer<TmtDocTextEdit> self(this);
            FForm->InsertImported(TmtDocImportSource::Clipboard(TmmRichKind::DocXml, xml));
            if (!self || !move || doc->availableUndoSteps() <= stepsBefore)
                return;
            const int shift = at < from ? doc->characterCount() - before : 0;
            QTextCursor out(doc);
            out.joinPreviousEditBlock();
            out.setPosition(from + shift);
            out.setPosition(to + shift, QTextCursor::KeepAnchor);
            out.removeSelectedText();
            out.endEditBlock();
        },
        Qt::QueuedConnection);
    return true;
}
