#pragma once

// TmtDocWriteBack: writes the document editor's document into the stored
// form of its topic without holding the window. A copy of the document is
// taken in slices on the window's thread (TmtDocSnapshot: what the person
// types until the copy is whole goes in with it), the copy is written on a
// worker of the program's pool, and what it wrote is handed back on the
// window's thread (OnWritten), with the document's word and character
// counts; a worker that fails hands back its failure instead (OnFailed),
// and nothing is written then. One write-back at a time. What the worker
// makes of the copy is the document editor's stored form unless Writer says
// otherwise (the notes panel writes RTF and the plain text).
//
// Finish waits for the one in flight with the window answering (painting,
// its timers, the single-instance channel) and the person's input held back
// until it is handed back. Abandon, and the destructor, wait for a worker in
// flight and drop what it wrote.
//
// GUI thread only, but for what the worker does with its own copy.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

class QTextDocument;
class TmmTopic;
class TmtDocStyleSheet;

// Frees a copy of a document (no longer read by anyone) on a thread of the
// program's pool: freeing one of a million pieces of text takes a tenth of a
// second, which the window's thread does not wait for. On the copy's own
// thread, or any thread when it has none.
void MtFreeDocumentCopy(std::unique_ptr<QObject> aCopy);

struct TmtDocWritten {
    // The topic the write-back was started for (not owned; the caller
    // knows whether it is still there).
    TmmTopic* Topic = nullptr;
    QByteArray Xml;
    int Words = 0;
    int Chars = 0;
    // The copy held characters the stored form leaves out (Xml lacks them).
    bool Unstorable = false;
    // The copy's plain text, for a writer that makes one.
    QString Text;
};

// What a write-back makes of its whole copy, on the worker (it may throw):
// fills aWritten (whose Topic is set) from aCopy, read by it alone; aSheet is
// the style sheet as it was when the copy was whole, or null.
using TmtDocCopyWriter
    = std::function<void(QTextDocument* aCopy, const TmtDocStyleSheet* aSheet, TmtDocWritten& aWritten)>;

class TmtDocWriteBack : public QObject {
    Q_OBJECT
public:
    explicit TmtDocWriteBack(QObject* aParent = nullptr);
    ~TmtDocWriteBack() override;

    // Starts writing aDoc for aTopic against aSheet (copied when the copy of
    // the document is whole; null: none), the copy taken aPieceCharacters
    // at a time for slices of aSliceMs. False when one is in flight.
    bool Start(QTextDocument* aDoc, TmmTopic* aTopic, const TmtDocStyleSheet* aSheet, int aPieceCharacters,
        int aSliceMs);
    bool IsActive() const { return FJob != nullptr; }
    // True once the copy is whole and the worker writes it.
    bool IsCopied() const;
    // Returns once the write-back in flight has been handed back (see above).
    void Finish();
    // Drops the write-back in flight (waits for its worker).
    void Abandon();

    // The copy is whole: edits from now on are not in it (the owner marks
    // its document unmodified here).
    std::function<void()> OnCopied;
    std::function<void(const TmtDocWritten&)> OnWritten;
    std::function<void(TmmTopic* aTopic, const std::exception_ptr& aError)> OnFailed;
    // Called on the worker before it writes (tests note the thread, or hold
    // the writing while they edit on).
    std::function<void()> OnWriting;
    // Taken when a write-back starts; none: the stored document XML, with the
    // document's word and character counts.
    TmtDocCopyWriter Writer;

private:
    struct TJob;
    void CopySlice();
    void RunOnWorker(const std::shared_ptr<TJob>& aJob);
    // The worker's word that job number aJob is done.
    Q_INVOKABLE void WorkerEnded(quint64 aJob);
    void HandBack(const std::shared_ptr<TJob>& aJob);
    void WaitForWorker() const;

    std::shared_ptr<TJob> FJob;
    // The timer of the copy's next slice.
    QTimer FCopyTimer;
    int FPieceCharacters = 2000;
    int FSliceMs = 20;
    quint64 FJobs = 0;
};
