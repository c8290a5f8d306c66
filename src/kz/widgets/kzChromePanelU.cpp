/*
 * Fills the whole widget with a top-to-bottom gradient, then draws the frame line over its last
 * pixel row, so at y 39 for a height of 40.
 */
#include "kz/widgets/kzChromePanelU.h"

#include <QLinearGradient>
#include <QPainter>

TkzChromePanel::TkzChromePanel(QWidget* aParent)
    : QWidget(aParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // paints its whole area; no parent background
}

void TkzChromePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, GradientColor1);
    g.setColorAt(1, GradientColor2);
    p.fillRect(rect(), g);
    p.setPen(FrameColor);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
