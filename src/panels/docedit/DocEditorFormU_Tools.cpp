// The note editor, the spelling dialog, Replace All and the tooltips of the
// document editor.

#include "common/MyUtilsLang.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocObjectsU.h"
#include "panels/docedit/mtDocSlicedUndoU.h"
#include "panels/docedit/mtDocSpellDialogU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

bool TfrmDocEditor::EditNoteAtCaret()
{
    const int pos = FCommands->NoteAtCaret();
    if (pos < 0 || edtDoc->isReadOnly())
        return false;
    QTextCursor c(edtDoc->document());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    const bool endnote = f.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote;
    const QString caption = GetLangStrFmt(
        endnote ? QStringLiteral("sDocEditorEndnoteCaption") : QStringLiteral("sDocEditorFootnoteCaption"),
        { FObjects->ObjectText(pos, f) });
    return FNoteEditor->Open(pos, caption);
}

void TfrmDocEditor::CheckSpelling()
{
    if (edtDoc->isReadOnly())
        return;
    // The dictionary of the settings (the notice that there is none comes from there).
    if (!EditorGlobals().EnsureDictionary())
        return;
    TfrmDocSpellDialog dlg(edtDoc, this);
    if (!dlg.Start()) {
        UiService().MessageBox(GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckFinished")), QString(),
            MB_OK | MB_ICONINFORMATION);
        return;
    }
    dlg.exec();
    edtDoc->setFocus();
}

int TfrmDocEditor::ReplaceAll()
{
    TfrmNotesFindDialog* dlg = FCommands->FindDialog();
    const QString text = dlg->FindText();
    if (text.isEmpty() || edtDoc->isReadOnly())
        return 0;
    FinishWriteBack();
    const QString with = dlg->ReplaceText();
    const QTextDocument::FindFlags flags = dlg->Flags();
    QTextDocument* doc = edtDoc->document();
    const int stepsBefore = doc->availableUndoSteps();
    TmtDocSlicedUndo::TEdit edit(doc, LoadTuning().SliceMs);
    // The document is written back once every match is replaced, not halfway.
    FSaveTimer->Stop();
    const bool wasSlicedEdit = FSlicedEdit;
    FSlicedEdit = true;
    const QPointer<TfrmDocEditor> self(this);
    // Cancelled or failed: every match goes back as it was, and no Redo
    // brings the replacing back.
    const auto takeBack = [&] {
        if (!self)
            return;
        if (doc->availableUndoSteps() > stepsBefore) {
            while (doc->availableUndoSteps() > stepsBefore)
                doc->undo();
            FSlicedUndo->TakeLeft();
            doc->clearUndoRedoStacks(QTextDocument::RedoStack);
        }
        FSlicedEdit = wasSlicedEdit;
    };
    int count = 0;
    int from = 0;
    int perSlice = 1;
    // Matches whose replacement would make their paragraph too long stay.
    bool told = false;
    try {
        TKzProgressRun run(dlg->windowTitle().isEmpty()
                ? TmtDocEditorCommands::Caption(QStringLiteral("actReplace"))
                : dlg->windowTitle(),
            GetLangStrFmt(QStringLiteral("sDocEditorReplacing"), { text }),
            MtDocImportTuning().ShowProgressAfterMs);
        run.Progress().SetRange(doc->characterCount());
        run.InSlices([&](TKzProgress& aProgress) {
            if (!self)
                throw EKzCancelled();
            QElapsedTimer clock;
            clock.start();
            bool done = false;
            // Each slice one edit, laid out (and spelled) as it goes in, in
            // steps of the undo that it takes back together. The
            // edit's end lays out the paragraphs it changed and moves every
            // one after them, so a slice takes as many replacements as the
            // last ones showed fit into its time.
            QTextCursor step(doc);
            edit.Open(step);
            QTextBlock last;
            int taken = 0;
            do {
                QTextCursor found = doc->find(text, from, flags);
                if (found.isNull()) {
                    done = true;
                    break;
                }
                if (!dlg->ReplacementFits(found, told)) {
                    from = found.selectionEnd();
                    continue;
                }
                found.insertText(with);
                from = found.position();
                last = found.block();
                ++count;
            } while (++taken < perSlice && clock.elapsed() < LoadTuning().SliceMs);
            edit.Close(step);
            if (last.isValid())
                doc->documentLayout()->blockBoundingRect(last);
            // Twice as many while a slice ends within its time, half as many
            // when one took more than twice that.
            const qint64 took = clock.elapsed();
            if (took <= LoadTuning().SliceMs)
                perSlice = std::min(perSlice * 2, 1 << 20);
            else if (took > 2 * LoadTuning().SliceMs)
                perSlice = std::max(1, perSlice / 2);
            aProgress.SetPosition(from);
            return done;
        });
    } catch (const EKzCancelled&) {
        takeBack();
        return 0;
    } catch (...) {
        takeBack();
        KzReportCurrentException(QStringLiteral("TfrmDocEditor.ReplaceAll"));
        return 0;
    }
    FSlicedEdit = wasSlicedEdit;
    if (FTakeOutPending)
        TakeOutUnstorableLater();
    DoChange();
    if (count == 0) {
        if (!told) // (matches that did not fit were told of)
            Q_EMIT dlg->NotFound(text, false);
    } else {
        Q_EMIT dlg->Replaced(count);
        Q_EMIT dlg->AllReplaced(count);
    }
    return count;
}

QString TfrmDocEditor::ObjectToolTip(const QPoint& aPos) const
{
    const QTextCursor at = edtDoc->cursorForPosition(aPos);
    QTextDocument* doc = edtDoc->document();
    for (const int pos : { at.position(), at.position() - 1 }) {
        if (pos < 0 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(doc);
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        if (TmmDocXml::IsNote(f))
            return TmmDocXml::NotePlainText(f);
        if (TmmDocXml::IsField(f))
            return FObjects->ObjectText(pos, f);
    }
    // A link tells where it leads.
    const QString link = edtDoc->anchorAt(aPos);
    if (!link.isEmpty())
        return link;
    return QString();
}
