#include "painter/mmPaintText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <cmath>

void TmmTextBlock::Layout(
    const QString& aText, const QFont& aFont, const QPaintDevice* aDevice, bool aWordWrap, qreal aWrapWidth)
{
    // The character rules of drawText without Qt::TextExpandTabs.
    QString text = aText;
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    const QFont font = aDevice ? QFont(aFont, aDevice) : aFont;
    FLayout.clearLayout();
    FLayout.setText(text);
    FLayout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft); // the alignment is applied per line in Draw
    FLayout.setTextOption(option);
    FLayout.setCacheEnabled(true);

    const QFontMetricsF fm(font);
    FWidth = 0;
    if (text.isEmpty()) {
        FEmpty = true;
        FHeight = fm.height();
        return;
    }
    FEmpty = false;
    const qreal lineWidth = aWordWrap ? qMax<qreal>(0, aWrapWidth) : qreal(0x01000000);
    const qreal leading = fm.leading();
    qreal height = -leading;
    FLayout.beginLayout();
    for (;;) {
        QTextLine line = FLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height); // lines start on whole pixels
        line.setPosition(QPointF(0, height));
        // The unrounded line height, as the painter's own layout adds it.
        height += line.ascent() + line.descent();
        FWidth = qMax(FWidth, line.naturalTextWidth());
    }
    FLayout.endLayout();
    FHeight = height;
}

void TmmTextBlock::Draw(QPainter& aPainter, const QRectF& aRect, int aAlign) const
{
    if (FEmpty)
        return;
    qreal yoff = 0;
    if (aAlign & Qt::AlignVCenter)
        yoff = (aRect.height() - FHeight) / 2;
    for (int i = 0; i < FLayout.lineCount(); ++i) {
        const QTextLine line = FLayout.lineAt(i);
        qreal xoff = 0;
        if (aAlign & Qt::AlignHCenter)
            xoff = (aRect.width() - line.horizontalAdvance()) / 2;
        line.draw(&aPainter, QPointF(aRect.x() + xoff, aRect.y() + yoff));
    }
}

const TmmTextBlock& TmmCachedText::Get(
    const QString& aText, const QFont& aFont, const QPaintDevice* aDevice, bool aWordWrap, qreal aWrapWidth)
{
    const int dpi = aDevice ? aDevice->logicalDpiY() : 0;
    const qreal wrapWidth = aWordWrap ? aWrapWidth : -1;
    if (!FValid || FDpi != dpi || FWordWrap != aWordWrap || FWrapWidth != wrapWidth || FText != aText
        || FFont != aFont) {
        FBlock.Layout(aText, aFont, aDevice, aWordWrap, aWrapWidth);
        FText = aText;
        FFont = aFont;
        FDpi = dpi;
        FWordWrap = aWordWrap;
        FWrapWidth = wrapWidth;
        FValid = true;
    }
    return FBlock;
}
