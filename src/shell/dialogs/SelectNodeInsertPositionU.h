#pragma once

// "Insert Position": where imported topics go relative to a target topic
// (above it, below it, or inside it as children). The show function answers
// ipNone when the person cancels.

#include "controller/mtShellIntfU.h"
#include "view/base/BaseDlgForm.h"

class QLabel;
class QRadioButton;
class TmmTopic;

class TfrmSelectNodeInsertPosition : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmSelectNodeInsertPosition(QWidget* aParent = nullptr);
    ~TfrmSelectNodeInsertPosition() override;

    // Shows "Target:" with aTargetText (line breaks become blanks) and checks
    // the button of aPosition (ipNone and ipAboveAsSibling: "Above").
    void Setup(const QString& aTargetText, TInsertPosition aPosition);
    // The checked position; ipNone when none is checked.
    TInsertPosition CheckedPosition() const;

    QLabel* lblDestNode() const { return FLblDestNode; }
    QRadioButton* rbAbove() const { return FRbAbove; }
    QRadioButton* rbBelow() const { return FRbBelow; }
    QRadioButton* rbInside() const { return FRbInside; }

private:
    QLabel* FLblDestNode;
    QRadioButton* FRbAbove;
    QRadioButton* FRbBelow;
    QRadioButton* FRbInside;
};

// Runs the dialog modally over aParent (may be nullptr) for aTarget's text;
// the chosen position, or ipNone on Cancel.
TInsertPosition ShowSelectNodeInsertPosition(QWidget* aParent, TmmTopic* aTarget, TInsertPosition aProposed);
