// The document editor's binding to its topic: the stored document shown
// (TmtDocLoader, a long one in slices) and written back (TmtDocWriteBack,
// from a copy written on a worker).

#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocTurnedCellsU.h"
#include "panels/docedit/mtDocWriteBackU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QLabel>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

// ------------------------------------------------------------------ loading

bool TfrmDocEditor::LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic)
{
    if (aTopic == FTopic)
        return false;
    // A note being edited goes back into the document it belongs to first,
    // and what the old topic's write-back wrote into the old topic.
    FNoteEditor->CloseEditor();
    FinishWriteBack();
    // Edits the old topic could not take stay shown with it (the person was
    // told); the editor turns to another topic once they are stored.
    if (aTopic && HasUnstoredEdits() && FMindMap == aMindMap)
        return false;
    // The old topic's document stops coming in.
    FLoader->Stop();
    FProgramEdit = false;
    TfrmBaseDocEditor::LoadFromTopic(aMindMap, aTopic);
    FWriteFailed = false;
    FTakeOutPending = false;
    if (!aTopic) {
        edtDoc->setReadOnly(FShownReadOnly);
        FLoader->RestoreScrollBar();
        FCommands->UpdateState();
        return false;
    }
    FSaveTimer->Stop();
    FShownReadOnly = false;
    FLblMessage->hide();
    if (const QByteArray* content = aTopic->Document().GetDocContent()) {
        // The events stay detached while the document comes in; the caret
        // the topic keeps is taken now (the topic is not looked at again
        // until the document is in).
        FProgramEdit = true;
        FLoader->Start(*content, aTopic->Document().GetDocEditorSelectStart(),
            aTopic->Document().GetDocEditorSelectLen());
        // Read-only while it comes in: its commands show it.
        if (FLoader->IsLoading())
            FCommands->UpdateState();
        return true;
    }
    FProgramEdit = true;
    edtDoc->document()->setUndoRedoEnabled(false);
    edtDoc->setReadOnly(false);
    edtDoc->clear();
    FLoader->RestoreScrollBar();
    ApplyDefaultStyleTemplate();
    edtDoc->document()->setModified(false);
    edtDoc->document()->setUndoRedoEnabled(true);
    FProgramEdit = false;
    FCommands->UpdateState();
    return false;
}

void TfrmDocEditor::TopicLeftMap()
{
    if (!FTopic)
        return;
    // Written into the topic it belongs to (an undo brings the topic back with it).
    SaveToTopic(false);
    LoadFromTopic(FMindMap, nullptr);
    FProgramEdit = true;
    edtDoc->document()->setUndoRedoEnabled(false);
    edtDoc->clear();
    edtDoc->document()->setModified(false);
    edtDoc->document()->setUndoRedoEnabled(true);
    FProgramEdit = false;
    FLblMessage->hide();
    FShownReadOnly = false;
    edtDoc->setReadOnly(true);
    FCommands->UpdateState();
}

bool TfrmDocEditor::IsLoading() const { return FLoader->IsLoading(); }

void TfrmDocEditor::FinishLoad() { FLoader->FinishAnswering(); }

void TfrmDocEditor::LoadEnded(const TmtDocLoadEnd& aEnd)
{
    struct TReattach {
        TfrmDocEditor* F;
        ~TReattach()
        {
            F->FProgramEdit = false;
            F->FCommands->UpdateState();
        }
    } reattach { this };
    QTextDocument* doc = edtDoc->document();
    FShownReadOnly = !aEnd.IsStoredForm();
    edtDoc->setReadOnly(FShownReadOnly);
    if (!aEnd.Error.isEmpty()) {
        QString msg = GetLangStrFmt(QStringLiteral("sDocEditorUnreadable"), { aEnd.Error });
        if (msg.isEmpty())
            msg = aEnd.Error + QStringLiteral(" It is kept unchanged in the map and shown read-only.");
        ShowContentMessage(msg);
    } else if (aEnd.Cut) {
        const auto [chars, runs] = TmtDocLoader::ParagraphLimits();
        ShowContentMessage(GetLangStrFmt(QStringLiteral("sDocEditorParagraphTooLong"),
            { QLocale().toString(chars), QLocale().toString(runs) }));
    }
    // Rows of turned text as high as the text (no step of the undo).
    DocTurnedCells::Fit(doc, false);
    doc->setModified(false);
    ApplyLiveSpelling();
}

// ------------------------------------------------------------------ write-back

void TfrmDocEditor::SaveTimerFired()
{
    FSaveTimer->Stop();
    try {
        if (!FTopic || FTopic != FTimerTag)
            return;
        // One write-back at a time: the next one after the one in flight.
        if (FWriteBack->IsActive())
            FSaveTimer->Start();
        else
            StartWriteBack();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmDocEditor.SaveTimer"));
    }
}

bool TfrmDocEditor::StartWriteBack()
{
    FNoteEditor->Commit();
    QTextDocument* doc = edtDoc->document();
    // Content coming in from outside is written once it is in, not halfway.
    if (!FTopic || FShownReadOnly || FLoader->IsLoading() || FSlicedEdit || !doc->isModified())
        return false;
    FWriteBack->OnWriting = FSaveTimer->OnWriting;
    return FWriteBack->Start(doc, FTopic, FMapScopeObjects ? &FMapScopeObjects->StyleList() : nullptr,
        LoadTuning().PieceCharacters, LoadTuning().SliceMs);
}

bool TfrmDocEditor::IsWritingBack() const { return FWriteBack->IsActive(); }

void TfrmDocEditor::FinishWriteBack() { FWriteBack->Finish(); }

void TfrmDocEditor::WriteBackFailed(TmmTopic* aTopic, const std::exception_ptr& aError)
{
    if (aTopic != FTopic || !FTopic)
        return;
    // Not stored: the edits stay, written by the next write-back or save.
    edtDoc->document()->setModified(true);
    FWriteFailed = true;
    const QString reason = KzDescribeException(aError).Message;
    // Told once the write-back's wait has ended: the keys typed meanwhile
    // are not its answer, and reach the document after it is closed.
    TKzWait::AfterWaits(
        [text = GetLangStrFmt(QStringLiteral("sDocEditorWriteFailed"), { GetTabCaption(), reason })] {
            UiService().MessageBox(text, QString(), MB_OK | MB_ICONERROR);
        });
}

void TfrmDocEditor::WrittenBack(const TmtDocWritten& aWritten)
{
    if (aWritten.Topic != FTopic || !FTopic)
        return;
    FWriteFailed = false;
    StoreInTopic(aWritten.Xml, aWritten.Words, aWritten.Chars);
    // What was stored left them out: the document shows what is stored.
    if (aWritten.Unstorable)
        TakeOutUnstorableLater();
}

void TfrmDocEditor::TakeOutUnstorableLater()
{
    // An import or a copy in slices is one piece of work on the document:
    // an edit between its slices would be taken back with it, or copied.
    if (FSlicedEdit || FCopying) {
        FTakeOutPending = true;
        return;
    }
    TakeOutUnstorable(false);
}

void TfrmDocEditor::TakeOutUnstorable(bool aJoinLastStep)
{
    FTakeOutPending = false;
    QTextDocument* doc = edtDoc->document();
    const bool modified = doc->isModified();
    if (!TmmDocXml::HasUnstorable(doc))
        return;
    QTextCursor step(doc);
    if (aJoinLastStep)
        step.joinPreviousEditBlock();
    const int removed = TmmDocXml::RemoveUnstorable(doc);
    if (aJoinLastStep)
        step.endEditBlock();
    if (removed)
        UiService().ShowNotification(
            GetLangStr(QStringLiteral("sDocCharsRemoved")).arg(removed), ntWarning, 8000);
    doc->setModified(modified);
}

bool TfrmDocEditor::IsModified() const
{
    return !FLoader->IsLoading() && (FWriteBack->IsActive() || edtDoc->document()->isModified());
}

bool TfrmDocEditor::SaveToTopic(bool aForced)
{
    FNoteEditor->Commit();
    // A document still coming in is unchanged; only a forced save needs it whole.
    if (FLoader->IsLoading() && !aForced) {
        FinishWriteBack();
        return false;
    }
    FinishLoad();
    FinishWriteBack();
    if (!FTopic || FShownReadOnly || (!IsModified() && !aForced))
        return false;
    FSaveTimer->Stop();
    // Written as the automatic write-back writes, the window answering.
    edtDoc->document()->setModified(true);
    if (!StartWriteBack())
        return false;
    FinishWriteBack();
    return !FWriteFailed;
}

void TfrmDocEditor::StoreInTopic(const QByteArray& aXml, int aWords, int aChars)
{
    FTopic->Document().EnsureDocContentObjectIsCreated();
    *FTopic->Document().GetDocContent() = aXml;
    TmtUpdateScope scope(FMindMap ? static_cast<TmtDrawingDoc*>(FMindMap) : nullptr);
    FTopic->Document().SetDocEditedDateUtc(TKzDateTimeUtils::NowUtc());
    const int oldChars = FTopic->Document().GetDocCharCount();
    FTopic->Document().SetDocWordCount(aWords);
    FTopic->Document().SetDocCharCount(aChars);
    if (FTopic->Document().GetDocCharCount() != oldChars)
        FTopic->CalcSize(true, true);
    FTopic->Changed(true);
}
