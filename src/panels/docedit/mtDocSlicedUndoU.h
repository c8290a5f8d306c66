#pragma once
// Long edits made in slices (Replace All, a long cut or deletion, content put
// in) keep each slice a step of the document's own undo, so that taking the
// edit back, or doing it again, can go in slices too: Qt undoes an edit block
// in one go, and one block holding a whole long edit held the window for
// seconds. Each step carries a marker; when Qt undoes or redoes a step, its
// marker tells how many steps of the same edit are left that way, and the
// editor takes those as well, so the person meets the edit as one step.
//
// A document takes steps only once a TmtDocSlicedUndo is attached to it (the
// document editor's); other documents (the notes) keep a long edit one block.

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QTextCursor;
class QTextDocument;

class TmtDocSlicedUndo final : public QObject {
    Q_OBJECT
public:
    // Attaches one to aDoc (as its child) unless it has one; returns it.
    static TmtDocSlicedUndo* Attach(QTextDocument* aDoc);
    // The one attached to aDoc, or null.
    static TmtDocSlicedUndo* Of(QTextDocument* aDoc);

    // One long edit, made in pieces. Each piece is an edit block of the
    // document, opened with Open and closed with Close. The pieces join into
    // one step of the undo until the step has taken aStepMs of editing; the
    // next piece then begins a step of its own, so that no step takes long
    // to undo. Without an attached TmtDocSlicedUndo every piece joins the
    // first: the whole edit is one step.
    class TEdit {
    public:
        TEdit(QTextDocument* aDoc, int aStepMs);
        void Open(QTextCursor& aCursor);
        void Close(QTextCursor& aCursor);
        // The steps made so far.
        int Steps() const;

    private:
        QTextDocument* FDoc;
        int FStepMs;
        std::shared_ptr<int> FShared; // the edit's step count, shared with its markers
        QElapsedTimer FPieceClock;
        qint64 FStepNs = 0; // the editing time of the step open
        bool FBegun = false;
        bool FMarked = false;
        int FCommandsAtOpen = 0; // the undo's commands when the piece opened
    };

    // Steps of the same edit left in the direction Qt just took a marked step
    // (0: the step taken was none of a long edit, or its last), and clears it.
    int TakeLeft();
    // Called (queued) when a marked step was undone or redone by a way that did
    // not take the rest (a context menu of Qt's, say), with the steps left.
    std::function<void(bool aRedo, int aLeft)> OnStepsLeft;

private:
    explicit TmtDocSlicedUndo(QTextDocument* aDoc);
    class TMark;
    void Taken(bool aRedo, int aLeft);
    void DeliverLeft();
    int FLeft = 0;
    bool FRedo = false;
    bool FDeliverPending = false;
};
