/*
 * Draws a block of squares and turns mouse moves and arrow keys into a marked size, counted from
 * the top-left square. Popup clears the mark, restores the starting size and shows the grid; from
 * then on input goes through Mark, which may enlarge the grid and then has Fit resize it and a
 * repaint follow. Pick ends the run: it closes the grid first and then reports the size through
 * OnPicked. Painting, hit testing and sizing share the measures of Square, Gap and Margin, so
 * these have to change together.
 */
#include "panels/docedit/mtDocTableGridU.h"

#include "common/MyUtilsLang.h"
#include "view/base/BaseForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TmtDocTableGrid::TmtDocTableGrid(QWidget* aParent)
    : QFrame(aParent, Qt::Popup)
{
    setObjectName(QStringLiteral("popDocTableGrid"));
    // Any close() also ends the object's life, so a grid serves one pop-up. Qt defers the
    // deletion, which lets Pick still use OnPicked after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    // Without tracking, moves would arrive only while a button is held, and hovering would mark
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FLblSize = new QLabel(this);
    FLblSize->setObjectName(QStringLiteral("lblTableGridSize"));
    FLblSize->setAlignment(Qt::AlignCenter);
    Fit();
}

int TmtDocTableGrid::Square() const { return TfrmBase::ScaleControlSize(16, 12); }
int TmtDocTableGrid::Gap() const { return std::max(2, Square() / 8); }
int TmtDocTableGrid::Margin() const { return Gap() * 2; }
int TmtDocTableGrid::CaptionHeight() const { return fontMetrics().height() + Gap() * 2; }

// Has to run after each change of the mark or of the shown size, as the caption's text and the
// widget's size depend on both.
void TmtDocTableGrid::Fit()
{
    FLblSize->setText(Caption());
    // With squares of 16 the gap is 2, the margin 4 and the step 18: 6 columns take 8 + 108 - 2 =
    // 114 pixels, and the caption of a 5-row grid starts at 4 + 90 = 94.
    const int step = Square() + Gap();
    const int squares = Margin() + FShownRows * step;
    // Wide enough for its caption as well.
    const int w = std::max(Margin() * 2 + FShownColumns * step - Gap(),
        fontMetrics().horizontalAdvance(Caption()) + Margin() * 2);
    setFixedSize(w, squares + CaptionHeight() + Margin());
    FLblSize->setGeometry(Margin(), squares, w - Margin() * 2, CaptionHeight());
    // A grid grown past the screen's edge moves back onto it.
    if (isVisible())
        if (const QScreen* s = screen()) {
            // QRect::right() is the last pixel inside, hence the + 1: on an area of 0..1919 a grid
            // 114 wide starts at 1806 at most. The outer max lets the left and top edges win when
            // the grid is larger than the area.
            const QRect area = s->availableGeometry();
            QPoint at = pos();
            at.setX(std::max(area.left(), std::min(at.x(), area.right() - width() + 1)));
            at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - height() + 1)));
            if (at != pos())
                move(at);
        }
}

void TmtDocTableGrid::Popup(const QPoint& aGlobalPos)
{
    // Reset before Fit, whose size is needed below to keep the grid on the screen. A point on no
    // screen is used as it is.
    FRows = FColumns = 0;
    FShownRows = kStartRows;
    FShownColumns = kStartColumns;
    Fit();
    QPoint at = aGlobalPos;
    if (const QScreen* s = QGuiApplication::screenAt(aGlobalPos)) {
        const QRect area = s->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - width() + 1)));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - height() + 1)));
    }
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
    update();
}

QPoint TmtDocTableGrid::SquareCenter(int aRow, int aColumn) const
{
    const int step = Square() + Gap();
    return QPoint(Margin() + aColumn * step + Square() / 2, Margin() + aRow * step + Square() / 2);
}

// The result holds the row in x() and the column in y(), the reverse of a pixel position; callers
// rely on this order.
QPoint TmtDocTableGrid::SquareAt(const QPoint& aPos) const
{
    const int step = Square() + Gap();
    const int x = aPos.x() - Margin();
    const int y = aPos.y() - Margin();
    // Tested before dividing, because integer division rounds toward zero: -5 / 18 is 0 and would
    // hit the first square.
    if (x < 0 || y < 0)
        return QPoint(-1, -1);
    // The gap after a square counts as part of it, so the mark does not flicker between squares:
    // with a step of 18, offsets 0 to 17 are all column 0.
    const int col = x / step;
    const int row = y / step;
    if (col >= FShownColumns || row >= FShownRows)
        return QPoint(-1, -1);
    return QPoint(row, col);
}

QString TmtDocTableGrid::Caption() const
{
    if (FRows <= 0 || FColumns <= 0) {
        const QString cancel = GetLangStr(QStringLiteral("sDocEditorTableGridCancel"));
        return cancel.isEmpty() ? QStringLiteral("Cancel") : cancel;
    }
    const QString size = GetLangStrFmt(
        QStringLiteral("sDocEditorTableGridSize"), { QString::number(FRows), QString::number(FColumns) });
    return size.isEmpty() ? QStringLiteral("%1 x %2 Table").arg(FRows).arg(FColumns) : size;
}

void TmtDocTableGrid::Mark(int aRows, int aColumns)
{
    aRows = std::clamp(aRows, 0, int(kMaxRows));
    aColumns = std::clamp(aColumns, 0, int(kMaxColumns));
    // Moves within one square end here, without a new layout or repaint.
    if (aRows == FRows && aColumns == FColumns)
        return;
    FRows = aRows;
    FColumns = aColumns;
    // A mark that reaches the last row or column shows one more.
    const int rows = std::clamp(std::max(FShownRows, FRows + 1), 1, int(kMaxRows));
    // The shown size only grows while the grid is open: marking row 5 of 5 shows 6 rows, and going
    // back to row 2 keeps them. At the maximum the clamp stops the extra one.
    const int columns = std::clamp(std::max(FShownColumns, FColumns + 1), 1, int(kMaxColumns));
    if (rows != FShownRows || columns != FShownColumns) {
        FShownRows = rows;
        FShownColumns = columns;
    }
    // Needed even when no row or column was added, since the caption names the new mark.
    Fit();
    update();
}

void TmtDocTableGrid::Pick()
{
    // Copied first, as closing can set off a leave event, which clears the mark.
    const int rows = FRows;
    const int columns = FColumns;
    close();
    if (rows > 0 && columns > 0 && OnPicked)
        OnPicked(rows, columns);
}

void TmtDocTableGrid::paintEvent(QPaintEvent* aEvent)
{
    QFrame::paintEvent(aEvent);
    QPainter p(this);
    const QColor line = palette().color(QPalette::Mid);
    const QColor marked = palette().color(QPalette::Highlight);
    const int step = Square() + Gap();
    for (int r = 0; r < FShownRows; ++r)
        for (int c = 0; c < FShownColumns; ++c) {
            const QRect square(Margin() + c * step, Margin() + r * step, Square(), Square());
            const bool on = r < FRows && c < FColumns;
            p.fillRect(square, on ? marked.lighter(150) : palette().color(QPalette::Base));
            p.setPen(on ? marked : line);
            // A one-pixel outline reaches one pixel beyond its rectangle, so it is drawn smaller
            // to stay within the square.
            p.drawRect(square.adjusted(0, 0, -1, -1));
        }
}

void TmtDocTableGrid::mouseMoveEvent(QMouseEvent* aEvent)
{
    // On the margin or the caption the last mark stays; only a position outside the whole grid
    // clears it.
    const QPoint at = SquareAt(aEvent->position().toPoint());
    if (at.x() >= 0)
        Mark(at.x() + 1, at.y() + 1);
    else if (!rect().contains(aEvent->position().toPoint()))
        Mark(0, 0);
}

void TmtDocTableGrid::mouseReleaseEvent(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::LeftButton)
        return;
    const QPoint at = SquareAt(aEvent->position().toPoint());
    if (at.x() >= 0) {
        // Marks again, so a click that no move came before still picks the square under it.
        Mark(at.x() + 1, at.y() + 1);
        Pick();
    } else if (!rect().contains(aEvent->position().toPoint())) {
        close();
    }
}

void TmtDocTableGrid::leaveEvent(QEvent* aEvent)
{
    QFrame::leaveEvent(aEvent);
    Mark(0, 0);
}

void TmtDocTableGrid::keyPressEvent(QKeyEvent* aEvent)
{
    // Counts from 1, so with nothing marked the first arrow key gives 1 x 1 instead of stepping on
    // to 2. Mark holds the upper limits.
    const int rows = std::max(1, FRows);
    const int columns = std::max(1, FColumns);
    switch (aEvent->key()) {
    case Qt::Key_Right:
        Mark(rows, FColumns <= 0 ? 1 : columns + 1);
        break;
    case Qt::Key_Left:
        Mark(rows, std::max(1, columns - 1));
        break;
    case Qt::Key_Down:
        Mark(FRows <= 0 ? 1 : rows + 1, columns);
        break;
    case Qt::Key_Up:
        Mark(std::max(1, rows - 1), columns);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Pick();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QFrame::keyPressEvent(aEvent);
        return;
    }
    aEvent->accept();
}
