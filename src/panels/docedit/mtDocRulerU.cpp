/*
 * Draws an inch scale with three draggable indent triangles for the caret's paragraph and reports
 * the indents a drag ends with. Follow copies the paragraph's margins and frame into fields;
 * painting and hit testing use those fields, placed by Origin. A press picks a triangle through
 * FDrag, moves change the fields alone, and the release passes them to OnIndentsChanged and reads
 * the document again. While FDrag is 0 or more, the fields belong to the drag.
 */
#include "panels/docedit/mtDocRulerU.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr double kPixelsPerInch = 96.0;
constexpr int kRulerHeight = 22;
constexpr double kHandle = 5; // half width of an indent triangle

} // namespace

TmtDocRuler::TmtDocRuler(QTextEdit* aEdit, QWidget* aParent)
    : QWidget(aParent)
    , FEdit(aEdit)
{
    setObjectName(QStringLiteral("RVRuler1"));
    setFixedHeight(kRulerHeight);
    setMouseTracking(false);
    connect(aEdit, &QTextEdit::cursorPositionChanged, this, &TmtDocRuler::Follow);
    connect(aEdit->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    connect(aEdit->document(), &QTextDocument::contentsChanged, this, &TmtDocRuler::Follow);
    Follow();
}

QSize TmtDocRuler::sizeHint() const { return { 200, kRulerHeight }; }

void TmtDocRuler::Follow()
{
    // The fields hold the dragged values now; reading the format again would throw the triangle
    // back to its old place.
    if (FDrag >= 0)
        return;
    const QTextBlock b = FEdit->textCursor().block();
    const QTextBlockFormat f = b.blockFormat();
    FLeft = f.leftMargin();
    FFirst = f.textIndent();
    FRight = f.rightMargin();
    const QRectF r = FEdit->document()->documentLayout()->blockBoundingRect(b);
    FBlockLeft = r.left();
    // The width the paragraph's indents are measured in: its lines end at
    // the right indent, so the right edge lies that far beyond them (the
    // layout's own rectangle is only as wide as the lines).
    double right = 0;
    if (const QTextLayout* layout = b.layout())
        for (int i = 0; i < layout->lineCount(); ++i)
            right = std::max(right, layout->lineAt(i).x() + layout->lineAt(i).width());
    // A longest line ending at 500 with a right indent of 48 gives 548. With no line laid out, the
    // viewport less both document margins stands in.
    FBlockWidth
        = right > 0 ? right + FRight : FEdit->viewport()->width() - 2 * FEdit->document()->documentMargin();
    update();
}

double TmtDocRuler::Origin() const
{
    // The ruler and the editor are siblings: through the screen.
    const QPoint view = mapFromGlobal(FEdit->viewport()->mapToGlobal(QPoint(0, 0)));
    // Scrolling right moves the scale left: a viewport at x 10, a block at 4 and a scroll of 30
    // give -16, off the ruler's left edge.
    return view.x() + FBlockLeft - FEdit->horizontalScrollBar()->value();
}

double TmtDocRuler::Width() const { return FBlockWidth; }

void TmtDocRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const double x0 = Origin();
    const double w = Width();
    p.fillRect(QRectF(x0, 3, w, height() - 6), palette().base());
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    // Ticks every eighth of an inch, numbers at the inches.
    for (int i = 0; i * kPixelsPerInch / 8 <= w; ++i) {
        const double x = x0 + i * kPixelsPerInch / 8;
        if (i % 8 == 0) {
            if (i > 0)
                p.drawText(QRectF(x - 10, 3, 20, height() - 6), Qt::AlignCenter, QString::number(i / 8));
        } else {
            // Half inches get 5 pixels, quarters 3, the other eighths 2.
            const double len = i % 4 == 0 ? 5 : i % 2 == 0 ? 3 : 2;
            p.drawLine(QPointF(x, height() / 2.0 - len / 2), QPointF(x, height() / 2.0 + len / 2));
        }
    }
    const auto triangle = [&](double aX, bool aDown, const QColor& aColor) {
        QPainterPath path;
        const double y = aDown ? 0 : height();
        const double tip = aDown ? kHandle + 2 : height() - kHandle - 2;
        path.moveTo(aX - kHandle, y);
        path.lineTo(aX + kHandle, y);
        path.lineTo(aX, tip);
        path.closeSubpath();
        p.fillPath(path, aColor);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawPath(path);
    };
    triangle(x0 + FLeft + FFirst, true, QColor(0x9E, 0xC5, 0xEB));
    triangle(x0 + FLeft, false, QColor(0x9E, 0xC5, 0xEB));
    triangle(x0 + w - FRight, false, QColor(0x9E, 0xC5, 0xEB));
}

void TmtDocRuler::mousePressEvent(QMouseEvent* aEvent)
{
    const double x = aEvent->position().x();
    const double y = aEvent->position().y();
    const double x0 = Origin();
    const double first = x0 + FLeft + FFirst;
    const double left = x0 + FLeft;
    const double right = x0 + Width() - FRight;
    FDrag = -1;
    // Without a first-line indent the two left triangles share one x, so the height decides: the
    // upper half takes the first line, the lower half the left indent.
    if (y < height() / 2.0 && std::abs(x - first) <= kHandle + 1)
        FDrag = 1;
    else if (std::abs(x - left) <= kHandle + 1)
        FDrag = 0;
    else if (std::abs(x - right) <= kHandle + 1)
        FDrag = 2;
}

void TmtDocRuler::mouseMoveEvent(QMouseEvent* aEvent)
{
    if (FDrag < 0)
        return;
    // To the nearest sixteenth of an inch.
    const double step = kPixelsPerInch / 16;
    const double at = std::round((aEvent->position().x() - Origin()) / step) * step;
    // FFirst is kept relative to FLeft: with FLeft at 48, a drag to 24 stores -24, a hanging first
    // line. A moved left indent therefore takes the first-line triangle along.
    if (FDrag == 0)
        FLeft = std::clamp(at, 0.0, Width() - FRight - step);
    else if (FDrag == 1)
        FFirst = std::clamp(at - FLeft, -FLeft, Width() - FRight - FLeft - step);
    else
        FRight = std::clamp(Width() - at, 0.0, Width() - FLeft - step);
    update();
}

void TmtDocRuler::mouseReleaseEvent(QMouseEvent*)
{
    if (FDrag < 0)
        return;
    // Cleared first, or the Follow below would return early. That Follow also puts the triangles
    // back if the document did not take the new indents.
    FDrag = -1;
    if (OnIndentsChanged)
        OnIndentsChanged(FLeft, FFirst, FRight);
    Follow();
}
