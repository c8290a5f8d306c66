#pragma once

// The table-size grid of the document editor's toolbar: a pop-up of small
// squares at the mouse cursor. Moving over it marks a block of rows and
// columns from its top-left square; a click inserts a table of that size.
// The grid grows while the mouse reaches its last row or column (up to
// kMaxRows x kMaxColumns). The arrow keys move the marked corner, Enter
// picks it; Esc, or a click outside the grid, closes it without a table.
// GUI thread only.

#include <QFrame>
#include <functional>

class QLabel;

class TmtDocTableGrid : public QFrame {
    Q_OBJECT
public:
    static constexpr int kStartRows = 5;
    static constexpr int kStartColumns = 6;
    static constexpr int kMaxRows = 20;
    static constexpr int kMaxColumns = 15;

    explicit TmtDocTableGrid(QWidget* aParent);

    // Shows the grid with its top-left corner at aGlobalPos (moved to stay on
    // that screen), nothing marked.
    void Popup(const QPoint& aGlobalPos);

    // The marked block: 0 x 0 when nothing is marked.
    int MarkedRows() const { return FRows; }
    int MarkedColumns() const { return FColumns; }
    // The rows and columns of squares shown.
    int ShownRows() const { return FShownRows; }
    int ShownColumns() const { return FShownColumns; }
    // The centre of the square of aRow and aColumn (from 0), in the grid's
    // coordinates.
    QPoint SquareCenter(int aRow, int aColumn) const;
    // The text under the squares (lblTableGridSize: "3 x 4 Table", or
    // "Cancel" with nothing marked).
    QString Caption() const;

    // A size was picked (the grid has closed).
    std::function<void(int aRows, int aColumns)> OnPicked;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    // The square under aPos (row, column), or (-1, -1).
    QPoint SquareAt(const QPoint& aPos) const;
    void Mark(int aRows, int aColumns);
    void Pick();
    void Fit();
    int Square() const;
    int Gap() const;
    int Margin() const;
    int CaptionHeight() const;

    int FRows = 0;
    int FColumns = 0;
    int FShownRows = kStartRows;
    int FShownColumns = kStartColumns;
    QLabel* FLblSize;
};
