// The document editor's binding to its topic: the stored document shown
// (a long one in slices), and written back (the automatic write-back from a
// copy on a worker).

#include "common/MyUtilsLang.h"
#include "common/mtOutOfMemoryU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitCursorU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocSnapshotU.h"
#include "panels/docedit/mtDocTurnedCellsU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

namespace {

// Takes out of aDoc what its stored form cannot hold, and tells of it.
void TakeOutUnstorable(QTextDocument* aDoc)
{
    if (const int removed = TmmDocXml::RemoveUnstorable(aDoc))
        UiService().ShowNotification(
            GetLangStr(QStringLiteral("sDocCharsRemoved")).arg(removed), ntWarning, 8000);
}

// The longest paragraph the editor shows for editing: characters, runs.
std::pair<qint64, int> ParagraphLimits()
{
    const TmmRichImportLimits editor;
    const TmtDocLoadTuning& tuning = TfrmDocEditor::LoadTuning();
    return { tuning.ParagraphCharacters > 0 ? tuning.ParagraphCharacters : editor.MaxParagraphCharacters,
        tuning.ParagraphRuns > 0 ? tuning.ParagraphRuns : editor.MaxParagraphRuns };
}

std::mutex& HandOverLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

// A write-back in flight. The copy lives on the window's thread (made, in
// slices, and destroyed there) and is only read by the worker meanwhile.
struct TfrmDocEditor::TWriteBack {
    TmmTopic* Topic = nullptr;
    // The copy's parent: a sealed document, so that the copy looks up no
    // picture by a name the content gives (Qt's own would read a file).
    std::unique_ptr<TmmSealedTextDocument> Seal;
    QTextDocument* Copy = nullptr;
    // Taking the copy, in slices; none once the worker writes it.
    std::unique_ptr<TmtDocSnapshot> Snapshot;
    bool Started = false;
    // The copy holds characters the stored form leaves out.
    bool Unstorable = false;
    // The style sheet as it was, or none.
    TmtDocStyleSheet Sheet;
    bool HasSheet = false;
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    QByteArray Xml;
    int Words = 0;
    int Chars = 0;
    std::exception_ptr Error;
};

TmtDocLoadTuning& TfrmDocEditor::LoadTuning()
{
    static TmtDocLoadTuning tuning;
    return tuning;
}

// ------------------------------------------------------------------ loading

bool TfrmDocEditor::LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic)
{
    if (aTopic == FTopic)
        return false;
    // A note being edited goes back into the document it belongs to first,
    // and what the old topic's write-back wrote into the old topic.
    FNoteEditor->CloseEditor();
    FinishWriteBack();
    // The old topic's document stops coming in.
    StopLoading();
    TfrmBaseDocEditor::LoadFromTopic(aMindMap, aTopic);
    if (!aTopic) {
        RestoreScrollBar();
        return false;
    }
    FSaveTimer->Stop();
    FLoading = true;
    // A load is no edit: the events stay detached and the undo history starts
    // afresh with the loaded document (also when reading fails).
    edtDoc->document()->setUndoRedoEnabled(false);
    FUnreadable = false;
    FLblMessage->hide();
    edtDoc->setReadOnly(false);
    if (const QByteArray* content = aTopic->Document().GetDocContent()) {
        // The caret the topic keeps, taken now: the topic is not looked at
        // again while its document comes in.
        FLoadSelectStart = aTopic->Document().GetDocEditorSelectStart();
        FLoadSelectLen = aTopic->Document().GetDocEditorSelectLen();
        FLoader = std::make_unique<TmmDocXmlReader>(*content, edtDoc->document(), FSheetView.get());
        // A paragraph longer than the editor takes (a map of an older version,
        // another program's document) is shown in pieces, read-only.
        const auto [chars, runs] = ParagraphLimits();
        FLoader->SetDisplayPieces(int(std::min<qint64>(chars, std::numeric_limits<int>::max())), runs);
        if (content->size() <= LoadTuning().WholeBytes) {
            RestoreScrollBar();
            FLoader->ReadOn(0);
            EndLoad();
            return true;
        }
        // The editor takes no edit until the document is in. Its scroll bar
        // shows from the start: were it to appear halfway, the text would
        // narrow and Qt would lay out again at once all that came in so far.
        edtDoc->setReadOnly(true);
        if (!FScrollBarForced && edtDoc->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && edtDoc->lineWrapMode() != QTextEdit::NoWrap) {
            edtDoc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            FScrollBarForced = true;
        }
        FLoadTimer->start();
        return true;
    }
    edtDoc->clear();
    RestoreScrollBar();
    ApplyDefaultStyleTemplate();
    edtDoc->document()->setModified(false);
    edtDoc->document()->setUndoRedoEnabled(true);
    FLoading = false;
    FCommands->UpdateState();
    return false;
}

void TfrmDocEditor::StopLoading()
{
    if (!FLoader)
        return;
    FLoader.reset();
    FLoadTimer->stop();
    edtDoc->document()->setUndoRedoEnabled(true);
    FLoading = false;
    edtDoc->setReadOnly(FUnreadable);
}

void TfrmDocEditor::RestoreScrollBar()
{
    if (!FScrollBarForced)
        return;
    FScrollBarForced = false;
    edtDoc->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TfrmDocEditor::LoadSlice()
{
    try {
        QElapsedTimer clock;
        clock.start();
        QTextDocument* doc = edtDoc->document();
        bool done = false;
        do {
            done = FLoader->ReadOn(std::max(1, LoadTuning().PieceCharacters));
            // Laid out now, within the slice: Qt would otherwise lay out the
            // rest later in steps of up to 200,000 characters, or all of it
            // at once when the caret is shown at its end.
            doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        } while (!done && clock.elapsed() < LoadTuning().SliceMs);
        if (done)
            EndLoad();
        else
            FLoadTimer->start();
    } catch (...) {
        // What came in stays, as far as it came.
        const std::exception_ptr error = std::current_exception();
        StopLoading();
        RestoreScrollBar();
        if (!MtIsOutOfMemory(error)) {
            KzReportCurrentException(QStringLiteral("TfrmDocEditor.LoadSlice"));
            return;
        }
        // Memory ran out: not the document stored, never written back.
        FUnreadable = true;
        edtDoc->setReadOnly(true);
        ShowContentMessage(GetLangStrFmt(QStringLiteral("sDocEditorUnreadable"), { MtExceptionText(error) }));
    }
}

void TfrmDocEditor::CompleteLoad()
{
    if (!FLoader)
        return;
    FLoader->ReadOn(0);
    EndLoad();
}

void TfrmDocEditor::EndLoad()
{
    const TmmDocXmlReadResult r = FLoader->Result();
    const bool cut = FLoader->CutParagraphs();
    FLoader.reset();
    FLoadTimer->stop();
    struct TReattach {
        TfrmDocEditor* F;
        ~TReattach()
        {
            F->edtDoc->document()->setUndoRedoEnabled(true);
            F->FLoading = false;
            F->FCommands->UpdateState();
        }
    } reattach { this };
    QTextDocument* doc = edtDoc->document();
    edtDoc->setReadOnly(false);
    if (!r.Ok) {
        FUnreadable = true;
        edtDoc->setReadOnly(true);
        QString msg = GetLangStrFmt(QStringLiteral("sDocEditorUnreadable"), { r.Error });
        if (msg.isEmpty())
            msg = r.Error + QStringLiteral(" It is kept unchanged in the map and shown read-only.");
        ShowContentMessage(msg);
    } else if (cut) {
        // Shown in pieces, not as stored: never written back.
        FUnreadable = true;
        edtDoc->setReadOnly(true);
        const auto [chars, runs] = ParagraphLimits();
        ShowContentMessage(GetLangStrFmt(QStringLiteral("sDocEditorParagraphTooLong"),
            { QLocale().toString(chars), QLocale().toString(runs) }));
    }
    const int start = FLoadSelectStart;
    const int len = FLoadSelectLen;
    if (start >= 0 && len >= 0) {
        QTextCursor c(doc);
        const int last = doc->characterCount() - 1;
        if (start <= last) {
            c.setPosition(start);
            c.setPosition(qMin(start + len, last), QTextCursor::KeepAnchor);
            edtDoc->setTextCursor(c);
        }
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
        if (FWriteBack)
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
    if (!FTopic || FUnreadable || FLoader || !doc->isModified())
        return false;
    auto job = std::make_shared<TWriteBack>();
    job->Topic = FTopic;
    job->Seal = std::make_unique<TmmSealedTextDocument>();
    job->Copy = new QTextDocument(job->Seal.get());
    job->Snapshot = std::make_unique<TmtDocSnapshot>(doc, job->Copy);
    FWriteBack = job;
    CopySlice();
    return true;
}

void TfrmDocEditor::CopySlice()
{
    const std::shared_ptr<TWriteBack> job = FWriteBack;
    if (!job || !job->Snapshot)
        return;
    try {
        if (!job->Snapshot->CopyOn(LoadTuning().PieceCharacters, LoadTuning().SliceMs)) {
            FSnapshotTimer->start();
            return;
        }
        job->Snapshot.reset();
        RunWriteBack(job);
    } catch (...) {
        // Nothing stored: written by the next write-back or save.
        FWriteBack.reset();
        edtDoc->document()->setModified(true);
        KzReportCurrentException(QStringLiteral("TfrmDocEditor.WriteBack"));
    }
}

void TfrmDocEditor::RunWriteBack(const std::shared_ptr<TWriteBack>& aJob)
{
    if (FMapScopeObjects) {
        aJob->Sheet = FMapScopeObjects->StyleList();
        aJob->HasSheet = true;
    }
    // The copy holds every edit made until now; edits from now on make the
    // document modified again, for the next write-back.
    edtDoc->document()->setModified(false);
    aJob->Started = true;
    // The worker's copies of what it is given are made under the hand-over
    // lock, and read under it first (the pool's own hand-over is Qt's).
    const std::lock_guard handOver(HandOverLock());
    QThreadPool::globalInstance()->start([this, job = aJob, hook = FSaveTimer->OnWriting] {
        {
            const std::lock_guard given(HandOverLock());
        }
        try {
            if (hook)
                hook();
            job->Unstorable = TmtDocSnapshot::HasUnstorable(job->Copy);
            const TmtDocSheetView sheet(job->HasSheet ? &job->Sheet : nullptr);
            job->Xml = TmmDocXml::Write(job->Copy, &sheet);
            job->Words = KzRichViewUtils::GetWordCount(job->Copy);
            job->Chars = KzRichViewUtils::GetCharCount(job->Copy);
        } catch (...) {
            job->Error = std::current_exception();
        }
        // Posted before Done: the form waits for Done before it goes away.
        // (A call by name: what it hands over is Qt's own.)
        QMetaObject::invokeMethod(this, "WriteBackEnded", Qt::QueuedConnection);
        const std::lock_guard lock(job->Lock);
        job->Done = true;
        job->Ended.notify_all();
    });
}

void TfrmDocEditor::WaitForWriteBack() const
{
    if (!FWriteBack || !FWriteBack->Started)
        return;
    std::unique_lock lock(FWriteBack->Lock);
    FWriteBack->Ended.wait(lock, [this] { return FWriteBack->Done; });
}

void TfrmDocEditor::AbandonWriteBack()
{
    WaitForWriteBack();
    if (const std::shared_ptr<TWriteBack> job = std::exchange(FWriteBack, nullptr)) {
        job->Snapshot.reset();
        job->Copy = nullptr;
        job->Seal.reset();
    }
}

void TfrmDocEditor::FinishWriteBack()
{
    if (!FWriteBack)
        return;
    // The window goes on answering (painting, its timers) while the copy is
    // taken and written; what the person does waits until it is stored.
    const QPointer<TfrmDocEditor> self(this);
    const TKzWaitCursor busy(true, Qt::BusyCursor);
    // (The copy's slices come by their timer, the end of the writing by the
    // worker's message.)
    while (self && FWriteBack)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TfrmDocEditor::WriteBackEnded()
{
    if (const std::shared_ptr<TWriteBack> job = FWriteBack; job && job->Started)
        DeliverWriteBack(job);
}

void TfrmDocEditor::DeliverWriteBack(const std::shared_ptr<TWriteBack>& aJob)
{
    // A write-back of the past (abandoned).
    if (aJob != FWriteBack)
        return;
    WaitForWriteBack();
    FWriteBack.reset();
    aJob->Copy = nullptr;
    aJob->Seal.reset();
    if (aJob->Error) {
        // Not stored: written again by the next write-back or save.
        edtDoc->document()->setModified(true);
        try {
            std::rethrow_exception(aJob->Error);
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmDocEditor.WriteBack"));
        }
        return;
    }
    if (aJob->Topic != FTopic || !FTopic)
        return;
    StoreInTopic(aJob->Xml, aJob->Words, aJob->Chars);
    if (aJob->Unstorable) {
        // What was stored left them out: the document shows what is stored,
        // and is no more changed than it was.
        QTextDocument* doc = edtDoc->document();
        const bool modified = doc->isModified();
        TakeOutUnstorable(doc);
        doc->setModified(modified);
    }
}

bool TfrmDocEditor::IsModified() const
{
    return !FLoader && (FWriteBack || edtDoc->document()->isModified());
}

bool TfrmDocEditor::SaveToTopic(bool aForced)
{
    FNoteEditor->Commit();
    // A document still coming in is unchanged; only a forced save needs it whole.
    if (FLoader && !aForced)
        return false;
    CompleteLoad();
    FinishWriteBack();
    if (!FTopic || FUnreadable || (!IsModified() && !aForced))
        return false;
    FSaveTimer->Stop();
    // Written as the automatic write-back writes, the window answering.
    edtDoc->document()->setModified(true);
    if (!StartWriteBack())
        return false;
    FinishWriteBack();
    return true;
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
