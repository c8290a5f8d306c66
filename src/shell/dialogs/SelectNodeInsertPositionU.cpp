/*
 * Asks where a topic should go relative to a target: above, below, or inside as a child.
 * ShowSelectNodeInsertPosition builds the dialog for one call, lets Setup show the target's
 * caption and the proposed choice, runs it and translates the checked button back into a
 * TInsertPosition. Cancelling gives ipNone, so callers must treat that value as "do nothing".
 */
#include "shell/dialogs/SelectNodeInsertPositionU.h"

#include "kz/KzHtmlUtils.h"
#include "model/topic/TmmTopic.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSelectNodeInsertPosition::TfrmSelectNodeInsertPosition(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmSelectNodeInsertPosition"));
    setWindowTitle(tr("Insert Position"));
    auto* lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);
    FLblDestNode = new QLabel(ContentArea());
    FLblDestNode->setObjectName(QStringLiteral("lblDestNode"));
    // A caption containing markup characters is shown literally and not rendered.
    FLblDestNode->setTextFormat(Qt::PlainText);
    FLblDestNode->setMaximumWidth(ScaleControlSize(420));
    lay->addWidget(FLblDestNode);
    FRbAbove = new QRadioButton(tr("&Above"), ContentArea());
    FRbBelow = new QRadioButton(tr("&Below"), ContentArea());
    FRbInside = new QRadioButton(tr("&Inside as child"), ContentArea());
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : { FRbAbove, FRbBelow, FRbInside }) {
        group->addButton(b);
        lay->addWidget(b);
    }
    // One button is checked from the start, and the exclusive group keeps exactly one checked from
    // then on.
    FRbAbove->setChecked(true);
    lay->addStretch(1);
    setMinimumWidth(ScaleControlSize(300));
}

TfrmSelectNodeInsertPosition::~TfrmSelectNodeInsertPosition() = default;

void TfrmSelectNodeInsertPosition::Setup(const QString& aTargetText, TInsertPosition aPosition)
{
    QString text = aTargetText;
    // The pair is replaced before the single characters; otherwise one CR LF would leave two
    // spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // One line: a long caption is elided rather than widening the dialog.
    const QString line = tr("Target:") + u' ' + text;
    // The tool tip carries the whole line, since the label may show only its beginning.
    FLblDestNode->setToolTip(TKzHtmlUtils::PlainToolTip(line));
    // Measured against the maximum width, because the label has no final width before the dialog
    // is laid out.
    FLblDestNode->setText(
        FLblDestNode->fontMetrics().elidedText(line, Qt::ElideRight, FLblDestNode->maximumWidth()));
    switch (aPosition) {
    case ipUnderneathAsSibling:
        FRbBelow->setChecked(true);
        break;
    case ipInsideAsChild:
        FRbInside->setChecked(true);
        break;
    // Any other proposal, ipNone included, falls back to Above.
    default:
        FRbAbove->setChecked(true);
        break;
    }
}

TInsertPosition TfrmSelectNodeInsertPosition::CheckedPosition() const
{
    if (FRbAbove->isChecked())
        return ipAboveAsSibling;
    if (FRbBelow->isChecked())
        return ipUnderneathAsSibling;
    if (FRbInside->isChecked())
        return ipInsideAsChild;
    return ipNone;
}

TInsertPosition ShowSelectNodeInsertPosition(QWidget* aParent, TmmTopic* aTarget, TInsertPosition aProposed)
{
    TfrmSelectNodeInsertPosition dlg(aParent);
    // Without a target the dialog still opens, with nothing after the "Target:" label.
    dlg.Setup(aTarget ? aTarget->GetText().join(QStringLiteral("\r\n")) : QString(), aProposed);
    if (dlg.exec() != 1)
        return ipNone;
    return dlg.CheckedPosition();
}
