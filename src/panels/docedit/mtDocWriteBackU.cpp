#include "panels/docedit/mtDocWriteBackU.h"
#include "kz/KzWaitU.h"

#include "kz/KzWaitCursorU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocSnapshotU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// Held while a worker is started and first thing on the worker: what the
// worker is given (its job, the hook) is copied before it starts and read
// after, an order ThreadSanitizer sees (the pool's own hand-over is Qt's).
std::mutex& WorkerStartLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void MtFreeDocumentCopy(std::unique_ptr<QObject> aCopy)
{
    if (!aCopy)
        return;
    // Of no thread from now on: any thread may free it.
    if (aCopy->thread())
        aCopy->moveToThread(nullptr);
    // Once the program's application object is gone (the clipboard lets
    // its data go at the program's exit), so is the pool: freed here.
    if (!QCoreApplication::instance()) {
        aCopy.reset();
        return;
    }
    QThreadPool::globalInstance()->start([copy = aCopy.release()] { delete copy; });
}

// A write-back in flight. The copy lives on the window's thread (made, in
// slices, and destroyed there) and is only read by the worker meanwhile.
struct TmtDocWriteBack::TJob {
    // Tells this job's word from that of one abandoned before.
    quint64 Number = 0;
    TmmTopic* Topic = nullptr;
    // The copy's parent: a sealed document, so that the copy looks up no
    // picture by a name the content gives (Qt's own would read a file).
    std::unique_ptr<TmmSealedTextDocument> Seal;
    QTextDocument* Copy = nullptr;
    // Taking the copy, in slices; none once the worker writes it.
    std::unique_ptr<TmtDocSnapshot> Snapshot;
    bool Started = false;
    // The style sheet as it was when the copy was whole, or none.
    const TmtDocStyleSheet* SheetSource = nullptr;
    TmtDocStyleSheet Sheet;
    bool HasSheet = false;
    // What the worker makes of the copy (none: the stored document).
    TmtDocCopyWriter Writer;
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    TmtDocWritten Written;
    std::exception_ptr Error;
};

TmtDocWriteBack::TmtDocWriteBack(QObject* aParent)
    : QObject(aParent)
{
    FCopyTimer.setSingleShot(true);
    FCopyTimer.setInterval(0);
    connect(&FCopyTimer, &QTimer::timeout, this, [this] { CopySlice(); });
}

TmtDocWriteBack::~TmtDocWriteBack() { Abandon(); }

bool TmtDocWriteBack::IsCopied() const { return FJob && FJob->Started; }

bool TmtDocWriteBack::Start(
    QTextDocument* aDoc, TmmTopic* aTopic, const TmtDocStyleSheet* aSheet, int aPieceCharacters, int aSliceMs)
{
    if (FJob || !aDoc)
        return false;
    FPieceCharacters = aPieceCharacters;
    FSliceMs = aSliceMs;
    auto job = std::make_shared<TJob>();
    job->Number = ++FJobs;
    job->Topic = aTopic;
    job->SheetSource = aSheet;
    job->Writer = Writer;
    job->Seal = std::make_unique<TmmSealedTextDocument>();
    job->Copy = new QTextDocument(job->Seal.get());
    job->Snapshot = std::make_unique<TmtDocSnapshot>(aDoc, job->Copy);
    FJob = job;
    CopySlice();
    return true;
}

void TmtDocWriteBack::CopySlice()
{
    const std::shared_ptr<TJob> job = FJob;
    if (!job || !job->Snapshot)
        return;
    try {
        if (!job->Snapshot->CopyOn(FPieceCharacters, FSliceMs)) {
            FCopyTimer.start();
            return;
        }
        job->Snapshot.reset();
        if (job->SheetSource) {
            job->Sheet = *job->SheetSource;
            job->HasSheet = true;
        }
        job->Started = true;
        if (OnCopied)
            OnCopied();
        RunOnWorker(job);
    } catch (...) {
        // Nothing written.
        FJob.reset();
        if (OnFailed)
            OnFailed(job->Topic, std::current_exception());
    }
}

void TmtDocWriteBack::RunOnWorker(const std::shared_ptr<TJob>& aJob)
{
    const std::lock_guard starting(WorkerStartLock());
    QThreadPool::globalInstance()->start([this, job = aJob, hook = OnWriting] {
        {
            const std::lock_guard started(WorkerStartLock());
        }
        try {
            if (hook)
                hook();
            job->Written.Topic = job->Topic;
            if (job->Writer) {
                job->Writer(job->Copy, job->HasSheet ? &job->Sheet : nullptr, job->Written);
            } else {
                job->Written.Unstorable = TmtDocSnapshot::HasUnstorable(job->Copy);
                const TmtDocSheetView sheet(job->HasSheet ? &job->Sheet : nullptr);
                job->Written.Xml = TmmDocXml::Write(job->Copy, &sheet);
                job->Written.Words = KzRichViewUtils::GetWordCount(job->Copy);
                job->Written.Chars = KzRichViewUtils::GetCharCount(job->Copy);
            }
        } catch (...) {
            job->Error = std::current_exception();
        }
        // Posted before Done: the write-back waits for Done before it goes
        // away. (A call by name: what it hands over is Qt's own.)
        QMetaObject::invokeMethod(this, "WorkerEnded", Qt::QueuedConnection, Q_ARG(quint64, job->Number));
        const std::lock_guard lock(job->Lock);
        job->Done = true;
        job->Ended.notify_all();
    });
}

void TmtDocWriteBack::WaitForWorker() const
{
    if (!FJob || !FJob->Started)
        return;
    std::unique_lock lock(FJob->Lock);
    FJob->Ended.wait(lock, [this] { return FJob->Done; });
}

void TmtDocWriteBack::Abandon()
{
    FCopyTimer.stop();
    WaitForWorker();
    if (const std::shared_ptr<TJob> job = std::exchange(FJob, nullptr)) {
        job->Snapshot.reset();
        job->Copy = nullptr;
        MtFreeDocumentCopy(std::move(job->Seal));
    }
}

void TmtDocWriteBack::Finish()
{
    if (!FJob)
        return;
    // The window goes on answering (painting, its timers) while the copy is
    // taken and written; what the person does waits until it is handed back.
    // (The copy's slices come by their timer, the end of the writing by the
    // worker's message.)
    TKzWait().Guard(this).ShowBusy().Until([this] { return !FJob; });
}

void TmtDocWriteBack::WorkerEnded(quint64 aJob)
{
    if (const std::shared_ptr<TJob> job = FJob; job && job->Started && job->Number == aJob)
        HandBack(job);
}

void TmtDocWriteBack::HandBack(const std::shared_ptr<TJob>& aJob)
{
    WaitForWorker();
    FJob.reset();
    aJob->Copy = nullptr;
    MtFreeDocumentCopy(std::move(aJob->Seal));
    if (aJob->Error) {
        if (OnFailed)
            OnFailed(aJob->Topic, aJob->Error);
        return;
    }
    if (OnWritten)
        OnWritten(aJob->Written);
}
