#include "panels/docedit/mtDocSlicedUndoU.h"

#include <QAbstractUndoItem>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

// The marker of one step: undone, the steps before it in its edit are left;
// redone, those after it.
class TmtDocSlicedUndo::TMark final : public QAbstractUndoItem {
public:
    TMark(TmtDocSlicedUndo* aOwner, std::shared_ptr<int> aSteps, int aNo)
        : FOwner(aOwner)
        , FSteps(std::move(aSteps))
        , FNo(aNo)
    {
    }
    void undo() override
    {
        if (FOwner)
            FOwner->Taken(false, FNo - 1);
    }
    void redo() override
    {
        if (FOwner)
            FOwner->Taken(true, *FSteps - FNo);
    }

private:
    QPointer<TmtDocSlicedUndo> FOwner;
    std::shared_ptr<int> FSteps;
    int FNo; // from 1
};

TmtDocSlicedUndo::TmtDocSlicedUndo(QTextDocument* aDoc)
    : QObject(aDoc)
{
    setObjectName(QStringLiteral("slicedUndo"));
}

TmtDocSlicedUndo* TmtDocSlicedUndo::Attach(QTextDocument* aDoc)
{
    if (TmtDocSlicedUndo* had = Of(aDoc))
        return had;
    return new TmtDocSlicedUndo(aDoc);
}

TmtDocSlicedUndo* TmtDocSlicedUndo::Of(QTextDocument* aDoc)
{
    return aDoc ? aDoc->findChild<TmtDocSlicedUndo*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int TmtDocSlicedUndo::TakeLeft()
{
    const int left = FLeft;
    FLeft = 0;
    return left;
}

void TmtDocSlicedUndo::Taken(bool aRedo, int aLeft)
{
    FLeft = aLeft;
    FRedo = aRedo;
    // Whoever undid the step through the editor's own commands takes the rest
    // at once (and clears this); any other way gets it after.
    if (aLeft > 0 && !FDeliverPending) {
        FDeliverPending = true;
        QMetaObject::invokeMethod(this, &TmtDocSlicedUndo::DeliverLeft, Qt::QueuedConnection);
    }
}

void TmtDocSlicedUndo::DeliverLeft()
{
    FDeliverPending = false;
    const int left = TakeLeft();
    if (left > 0 && OnStepsLeft)
        OnStepsLeft(FRedo, left);
}

TmtDocSlicedUndo::TEdit::TEdit(QTextDocument* aDoc, int aStepMs)
    : FDoc(aDoc)
    , FStepMs(aStepMs)
{
    if (Of(aDoc))
        FShared = std::make_shared<int>(0);
}

void TmtDocSlicedUndo::TEdit::Open(QTextCursor& aCursor)
{
    FCommandsAtOpen = FDoc->availableUndoSteps();
    if (!FBegun || (FShared && FStepNs >= qint64(FStepMs) * 1000000)) {
        aCursor.beginEditBlock();
        FBegun = true;
        FMarked = false;
        FStepNs = 0;
    } else {
        aCursor.joinPreviousEditBlock();
    }
    FPieceClock.start();
}

void TmtDocSlicedUndo::TEdit::Close(QTextCursor& aCursor)
{
    // A step's first piece marks it (a piece that changed nothing adds no
    // step to the undo, and its marker would make one).
    TmtDocSlicedUndo* owner = Of(FDoc);
    if (FShared && owner && !FMarked && FDoc->availableUndoSteps() > FCommandsAtOpen) {
        ++*FShared;
        FDoc->appendUndoItem(new TMark(owner, FShared, *FShared));
        FMarked = true;
    }
    aCursor.endEditBlock();
    // Only the editing counts, not the window's work between slices.
    FStepNs += FPieceClock.nsecsElapsed();
}

int TmtDocSlicedUndo::TEdit::Steps() const { return FShared ? *FShared : 0; }
