#pragma once

// A topic's stored notes coming into the notes editor, as a stored document
// comes into the document editor: with the same limits and without holding
// the window.
//
// Notes of more than WholeBytes bytes are read on a worker into a document of
// their own (RTF, or text for the notes of very old maps), their pictures
// within the editor's budget; a paragraph longer than the editor takes (over
// 40,000 characters or 2,000 runs, the limits of what goes into an editor) is
// cut into pieces of at most that, as Qt lays out a paragraph whole on the
// window's thread. What was read then goes into the editor on the window's
// thread in slices of whole paragraphs, each laid out as it goes in, the
// window painting and answering in between; the editor takes no edit
// meanwhile (it is read-only), and Finish brings in the rest at once with the
// window answering and the person's input held. Smaller notes are read and
// put in at once.
//
// Notes shown otherwise than stored (a paragraph cut, pictures past the
// budget standing as grey boxes) are for reading only: ShownAsStored() is
// false, and the owner keeps them from being written back.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

class QTextEdit;

// The pace and limits of a load, and of a write-back. The program keeps the
// defaults; tests make the pieces small (so that short notes take several
// slices) or hold the worker.
struct TmtNotesLoadTuning {
    // Notes of at most this many bytes are read and put in at once.
    qint64 WholeBytes = 64 * 1024;
    // The pieces notes go in by: about this many characters (a paragraph or
    // a table is never cut); a slice takes pieces until it has run SliceMs.
    int PieceCharacters = 2000;
    int SliceMs = 20;
    // 0: the editor's limits of one paragraph and of the pictures' pixels.
    qint64 ParagraphCharacters = 0;
    int ParagraphRuns = 0;
    qint64 PicturePixels = 0;
    // Called on the worker before it reads, and on the window's thread
    // after each slice that went in.
    std::function<void()> BeforeReading;
    std::function<void()> AfterSlice;
    // Notes of at most this many characters are written back at once
    // (TmtNotesWriteBack); longer ones are copied in slices of the pace
    // above and written on a worker.
    int WriteAtOnceCharacters = 16000;
    // Called before the notes are written back (on the worker for long
    // notes); what it throws fails the writing.
    std::function<void()> BeforeWriting;
};

class TmtNotesLoader : public QObject {
    Q_OBJECT
public:
    // Loads into aEdit's document (aEdit owns the loader).
    explicit TmtNotesLoader(QTextEdit* aEdit);
    ~TmtNotesLoader() override;

    static TmtNotesLoadTuning& Tuning();

    // Replaces the editor's content with the stored notes aNotes (RTF, or
    // UTF-8 text), at aFontScale times their stored font sizes; small notes
    // are in when it returns. The editor is read-only until they are in.
    void Start(const QByteArray& aNotes, double aFontScale);
    // Stops a load in flight: the editor keeps what came in (read-only).
    void Stop();
    // Stops a load in flight and forgets how the last one went (the owner
    // shows other content next).
    void Reset();
    bool Loading() const { return FLoading; }
    // Brings in the rest now; the window goes on painting, the person's
    // input waits. Returns at once when nothing is loading.
    void Finish();

    // After a load: the notes are shown as stored (no paragraph cut, no
    // picture left out).
    bool ShownAsStored() const { return !FCut && !FPicturesLeftOut && !FFailure; }
    bool Cut() const { return FCut; }
    bool PicturesLeftOut() const { return FPicturesLeftOut; }
    // Why the notes could not be read (memory ran out); the editor is then
    // empty. None after a load that succeeded.
    std::exception_ptr Failure() const { return FFailure; }
    // The paragraph limits in force (characters, runs) and the pictures' pixels.
    static qint64 ParagraphCharacters();
    static int ParagraphRuns();
    static qint64 PicturePixels();

Q_SIGNALS:
    // The notes are in (also after a load that was put in at once).
    void Loaded();

private:
    struct TRead;
    // Reads aRead's notes into a document of their own (any thread).
    static void ReadPart(TRead& aRead);
    void Deliver(const std::shared_ptr<TRead>& aRead);
    void Slice();
    void End();

    QTextEdit* FEdit;
    std::shared_ptr<TRead> FRead;
    QTimer FTimer;
    int FNext = 0;
    bool FLoading = false;
    // Notes read at once go in at once too.
    bool FAllAtOnce = false;
    bool FCut = false;
    bool FPicturesLeftOut = false;
    std::exception_ptr FFailure;
};
