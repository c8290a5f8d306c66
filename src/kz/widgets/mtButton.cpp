/*
 * Paints the button in two passes, bevel then label, each from its own copy of the style option.
 */
#include "kz/widgets/mtButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TmtButton::TmtButton(const QString& aText, QWidget* aParent)
    : QPushButton(aText, aParent)
{
}

void TmtButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    // The copy keeps the bevel's rectangle still when the label's moves.
    QStyleOptionButton label = opt;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    if (isDown())
        label.rect.translate(PushedOffset, PushedOffset);
    p.drawControl(QStyle::CE_PushButtonLabel, label);
}
