#pragma once

// TmtDocLoader: brings a topic's stored document (storage/docxml) into the
// document editor's control. A short one goes in at once; a longer one comes
// in slices on the window's thread, each slice one edit laid out as it goes
// in, the next one run by a timer of the loader's own, so that the window
// answers in between. The control is read-only while the document comes in
// and its undo history starts afresh with it. A paragraph longer than the
// editor takes is shown in pieces: the document shown is then not the one
// stored (TmtDocLoadEnd::Cut).
//
// The caret, once the document is in: where the person put it while the
// document came in (CaretPlaced), else the selection the topic keeps.
//
// OnEnded tells how the load ended: the document read as stored, cut into
// pieces, or not read (unreadable content, or a failure halfway: what came
// in so far stays). The control is left read-only then; its owner decides.
//
// GUI thread only. A failure while reading is told through OnEnded, never
// passed to the event loop.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class ImmDocStyleSheet;
class QTextEdit;
class TmmDocXmlReader;

// The pace of showing a topic's stored document, and of the write-back's
// copy of it (pieces and slices alike). The program keeps the defaults;
// tests make the slices small.
struct TmtDocLoadTuning {
    // A stored document of at most this many bytes is shown whole at once.
    qsizetype WholeBytes = 64 * 1024;
    // A longer one comes in pieces of about this many characters (a
    // paragraph or a table is never cut); a slice takes pieces until it has
    // run SliceMs (at least one piece; 0: one piece each).
    int PieceCharacters = 2000;
    int SliceMs = 20;
    // The longest paragraph shown for editing, in characters and runs (0:
    // the editor's limits); a longer one is shown in pieces, read-only.
    qint64 ParagraphCharacters = 0;
    int ParagraphRuns = 0;
    // Called before each slice of a longer document (tests fail a load
    // halfway by throwing).
    std::function<void()> BeforeSlice;
};

struct TmtDocLoadEnd {
    // The document shown is not the one stored: a paragraph was cut into
    // pieces, or the reading failed (Error, a sentence for the person).
    bool Cut = false;
    QString Error;
    bool IsStoredForm() const { return !Cut && Error.isEmpty(); }
};

class TmtDocLoader : public QObject {
    Q_OBJECT
public:
    TmtDocLoader(QTextEdit* aEdit, const ImmDocStyleSheet* aSheet, QObject* aParent = nullptr);
    ~TmtDocLoader() override;

    static TmtDocLoadTuning& Tuning();
    // The longest paragraph shown for editing: characters, runs.
    static std::pair<qint64, int> ParagraphLimits();

    // Empties the control and shows aXml in it; aSelectStart and aSelectLen:
    // the selection the topic keeps (linear positions; -1: none). A short
    // document is in (and OnEnded told) when this returns; a longer one
    // comes in slices from the next turn of the event loop on.
    void Start(const QByteArray& aXml, int aSelectStart, int aSelectLen);
    bool IsLoading() const { return FReader != nullptr; }
    // Stops a document coming in where it is; OnEnded is not told. The
    // control takes edits again.
    void Stop();
    // The rest of the document in slices, the window answering (painting,
    // its timers) while the person's input waits; returns once it is in.
    void FinishAnswering();
    // The person put the caret (or a selection) into what came in so far:
    // it stays where they put it.
    void CaretPlaced();
    // Gives the control back the scroll bar it had before a long document.
    void RestoreScrollBar();

    std::function<void(const TmtDocLoadEnd&)> OnEnded;

private:
    void Slice();
    void End(const TmtDocLoadEnd& aEnd);

    QPointer<QTextEdit> FEdit;
    const ImmDocStyleSheet* FSheet;
    std::unique_ptr<TmmDocXmlReader> FReader;
    QTimer FTimer;
    bool FScrollBarForced = false;
    int FSelectStart = -1;
    int FSelectLen = -1;
    // The caret the person put while the document came in.
    bool FCaretPlaced = false;
    int FPlacedAnchor = 0;
    int FPlacedPosition = 0;
};
