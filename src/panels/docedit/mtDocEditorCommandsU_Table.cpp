// The table commands of the document editor.

#include "panels/docedit/mtDocEditorCommandsU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QCollator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextTable>
#include <algorithm>
#include <numeric>

namespace {

// The text of a cell, its paragraphs joined by blanks.
QString CellText(const QTextTableCell& aCell)
{
    // The selection runs from the cell's first to its last cursor position, so an empty cell gives
    // an empty string. SortTable uses the result as its sort key.
    QTextCursor c = aCell.firstCursorPosition();
    c.setPosition(aCell.lastPosition(), QTextCursor::KeepAnchor);
    // A selection's text marks the end of a paragraph with U+2029, not with a newline. The object
    // replacement character stands for an inline object such as a picture, so a cell that holds
    // nothing but a picture sorts as empty.
    return c.selectedText()
        .replace(QChar::ParagraphSeparator, QLatin1Char(' '))
        .remove(QChar::ObjectReplacementCharacter);
}

// Returns a cursor that selects what is in the cell but not the cell itself. SortTable uses it
// both to copy a cell's content and to empty the cell before new content goes in.
QTextCursor CellContent(const QTextTableCell& aCell)
{
    QTextCursor c = aCell.firstCursorPosition();
    c.setPosition(aCell.lastPosition(), QTextCursor::KeepAnchor);
    return c;
}

// A side of a table cell (TmmDocSides), its width, style and brush, those
// of the side of the neighbour that faces it, and where that neighbour is.
struct TCellSide {
    // A bit that SetCellBorders tests against its aSides mask.
    int Side;
    // These six are property ids of QTextFormat, not measures: they go to setProperty and
    // clearProperty.
    int Width, Style, Brush;
    int FacingWidth, FacingStyle, FacingBrush;
    // The step to the neighbour in rows and columns. One of the two is zero, and SetCellBorders
    // reads from DRow whether the side runs along columns or along rows.
    int DRow, DCol;
};

// Each entry pairs a side with the opposite side of the cell next to it. The left side of cell (2,
// 3) meets the right side of cell (2, 2), hence the step 0, -1 and the right border's ids as the
// facing ones.
const TCellSide kCellSides[] = {
    { dsLeft, QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorder,
        QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellRightBorderBrush, 0, -1 },
    { dsTop, QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
        QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellBottomBorder,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellBottomBorderBrush, -1, 0 },
    { dsRight, QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
        QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellLeftBorder,
        QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush, 0, 1 },
    { dsBottom, QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
        QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellTopBorder,
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush, 1, 0 },
};

} // namespace

// Works out which block of cells a command acts on: the selected cells, or else the one cell that
// holds the caret. Outside a table Table stays null, and the callers test that before they use the
// other fields.
TmtDocEditorCommands::TCellRange TmtDocEditorCommands::CellRangeAt(const QTextCursor& aCursor)
{
    TCellRange r;
    r.Table = aCursor.currentTable();
    if (!r.Table)
        return r;
    // A complex selection is one that spans several cells. A text selection within one cell is
    // not, and falls through to the single cell below.
    if (aCursor.hasComplexSelection()) {
        // Qt fills these in the order first row, row count, first column, column count.
        aCursor.selectedTableCells(&r.Row, &r.Rows, &r.Col, &r.Cols);
        return r;
    }
    // For a merged cell, row and column are those of its top left corner and the spans give its
    // size. With the caret in a cell merged over rows 1 to 2 and columns 0 to 2, the range is Row
    // 1, Rows 2, Col 0, Cols 3.
    const QTextTableCell cell = r.Table->cellAt(aCursor);
    r.Row = cell.row();
    r.Col = cell.column();
    r.Rows = std::max(1, cell.rowSpan());
    r.Cols = std::max(1, cell.columnSpan());
    return r;
}

// Calls aWork once for each cell whose top left corner lies in the range. The cell passed in is a
// local handle, but setFormat on it writes to the table, so the work needs to hand nothing back.
void TmtDocEditorCommands::ForEachCell(
    const TCellRange& aRange, const std::function<void(QTextTableCell&)>& aWork)
{
    if (!aRange.Table)
        return;
    for (int row = aRange.Row; row < aRange.Row + aRange.Rows; ++row)
        for (int col = aRange.Col; col < aRange.Col + aRange.Cols; ++col) {
            QTextTableCell cell = aRange.Table->cellAt(row, col);
            // cellAt returns the same merged cell for every grid position it covers. If cells (0,
            // 0) and (0, 1) are merged, cellAt(0, 1) reports column 0 and is skipped. Without this
            // test a merged cell would be worked on several times.
            if (cell.row() != row || cell.column() != col)
                continue; // covered by a merged cell
            aWork(cell);
        }
}

// Inserts as many rows as the range has, so two selected rows give two new ones.
void TmtDocEditorCommands::InsertRows(bool aBelow)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    // With rows 2 and 3 selected, two rows go in at index 4 for below and at index 2 for above.
    r.Table->insertRows(aBelow ? r.Row + r.Rows : r.Row, r.Rows);
}

// Inserts as many columns as the range has, up to the column limit of the stored form, and then
// gives them widths. Both changes lie in one edit block, so a single undo takes them back
// together.
void TmtDocEditorCommands::InsertColumns(bool aRight)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    // Near the limit fewer columns go in than were selected. At the limit the count is zero, or
    // negative if the table is already wider, and the command does nothing.
    const int count = std::min(r.Cols, int(TmmDocXml::kMaxTableColumns) - r.Table->columns());
    if (count <= 0)
        return;
    // Read before the insertion, because the sum of the old widths is what the new ones are scaled
    // to.
    const QList<QTextLength> before = r.Table->format().columnWidthConstraints();
    const int at = aRight ? r.Col + r.Cols : r.Col;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    r.Table->insertColumns(at, count);
    // The new columns are as wide as the column they were made beside. When
    // every width is a share of the table, the shares shrink together so the
    // table keeps its width: the new columns do not push the last one out.
    if (before.size() + count == r.Table->columns()) {
        QList<QTextLength> widths = before;
        // The index counts in the old list. With columns 1 and 2 selected, inserting to the right
        // gives at = 3 and takes the width of column 2; inserting to the left gives at = 1 and
        // takes that of column 1.
        const QTextLength model = before.value(aRight ? at - 1 : at);
        for (int i = 0; i < count; ++i)
            widths.insert(at, model);
        const auto percent
            = [](const QTextLength& aLength) { return aLength.type() == QTextLength::PercentageLength; };
        // One fixed or automatic width among them is enough to skip the scaling. The widths are
        // then stored as they are, and a table of fixed columns grows by the new ones.
        if (std::all_of(widths.cbegin(), widths.cend(), percent)) {
            const auto sum = [](const QList<QTextLength>& aList) {
                return std::accumulate(aList.cbegin(), aList.cend(), 0.0,
                    [](double aSum, const QTextLength& aLength) { return aSum + aLength.rawValue(); });
            };
            // Two columns of 50 % with one added make 50 + 50 + 50 = 150, so the scale is 100 /
            // 150 and each column ends at about 33.3 %. The test for a sum above zero avoids a
            // division by zero.
            const double scale = sum(widths) > 0 ? sum(before) / sum(widths) : 1.0;
            for (QTextLength& w : widths)
                w = QTextLength(QTextLength::PercentageLength, w.rawValue() * scale);
        }
        QTextTableFormat f = r.Table->format();
        f.setColumnWidthConstraints(widths);
        r.Table->setFormat(f);
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::DeleteRows()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    // When the range covers every row, Qt removes the table itself and not just its rows.
    if (Editable() && r.Table)
        r.Table->removeRows(r.Row, r.Rows);
}

// Removes the columns of the range and spreads their width over those that stay, as one undo step.
void TmtDocEditorCommands::DeleteColumns()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    // The widths and the column count are taken while the table is still whole. If every column
    // goes, the table goes with it, so the code after the removal compares these saved numbers
    // first and touches r.Table just when columns are left.
    const QList<QTextLength> before = r.Table->format().columnWidthConstraints();
    const int columns = r.Table->columns();
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    r.Table->removeColumns(r.Col, r.Cols);
    // The columns left share the width of those taken out, each by its
    // share, so the table keeps its width (when every column has a width of
    // the same kind; the layout shares automatic widths itself).
    if (r.Cols < columns && before.size() == columns) {
        // Lengths can be added up when they are of one kind, so a mix of fixed and percentage
        // widths is left alone, as are automatic widths, whose raw value says nothing about the
        // column.
        const auto sameKind = [&](const QTextLength& aLength) {
            return aLength.type() == before.first().type() && aLength.type() != QTextLength::VariableLength;
        };
        if (std::all_of(before.cbegin(), before.cend(), sameKind)) {
            QList<QTextLength> widths = before;
            widths.remove(r.Col, r.Cols);
            const auto sum = [](const QList<QTextLength>& aList) {
                return std::accumulate(aList.cbegin(), aList.cend(), 0.0,
                    [](double aSum, const QTextLength& aLength) { return aSum + aLength.rawValue(); });
            };
            // If the remaining widths add up to zero there is nothing to scale by, and they are
            // stored unscaled.
            if (sum(widths) > 0) {
                // Widths of 20, 30 and 50 % with the last column removed give 100 / 50 = 2, so the
                // two others become 40 and 60 %. Fixed widths scale in the same way.
                const double scale = sum(before) / sum(widths);
                for (QTextLength& w : widths)
                    w = QTextLength(w.type(), w.rawValue() * scale);
            }
            QTextTableFormat f = r.Table->format();
            f.setColumnWidthConstraints(widths);
            r.Table->setFormat(f);
        }
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::DeleteTable()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    // Removing all rows makes Qt take out the whole table, frame included.
    if (Editable() && r.Table)
        r.Table->removeRows(0, r.Table->rows());
}

void TmtDocEditorCommands::MergeCells()
{
    const QTextCursor c = FEdit->textCursor();
    QTextTable* t = c.currentTable();
    // Without a selection over several cells there is nothing to merge.
    if (!Editable() || !t || !c.hasComplexSelection())
        return;
    t->mergeCells(c);
}

// Undoes a merge for the cell at the caret. Splitting down to 1 by 1 keeps the content in the top
// left cell and turns the other positions it covered into cells of their own.
void TmtDocEditorCommands::SplitCells()
{
    const QTextCursor c = FEdit->textCursor();
    QTextTable* t = c.currentTable();
    if (!Editable() || !t)
        return;
    const QTextTableCell cell = t->cellAt(c);
    // Qt splits just those cells that span several rows or columns.
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        t->splitCell(cell.row(), cell.column(), 1, 1);
}

// Cuts the table above the caret's row: that row and those below it move to a new table further
// down, with an empty paragraph in between. The rows travel as a document fragment.
void TmtDocEditorCommands::SplitTable()
{
    const QTextCursor caret = FEdit->textCursor();
    QTextTable* t = caret.currentTable();
    if (!Editable() || !t || caret.hasComplexSelection())
        return;
    const int row = t->cellAt(caret).row();
    // In the first row there is nothing above to stay behind. A row above zero also means that t
    // keeps at least one row, so it is still valid after removeRows.
    if (row <= 0)
        return;
    QTextDocument* doc = FEdit->document();
    QTextCursor lower = t->cellAt(row, 0).firstCursorPosition();
    lower.setPosition(t->cellAt(t->rows() - 1, t->columns() - 1).lastPosition(), QTextCursor::KeepAnchor);
    // The fragment is a copy and has to be made before the rows are removed.
    const QTextDocumentFragment rows(lower);
    QTextCursor edit(doc);
    edit.beginEditBlock();
    const int count = t->rows() - row;
    t->removeRows(row, count);
    // After the table: an empty paragraph between the two tables, then the rows.
    QTextCursor c(doc);
    // One past the last position inside the table is the start of the paragraph that follows it.
    // insertBlock there pushes that paragraph down and leaves an empty one in front, to which the
    // cursor steps back for the insertion.
    c.setPosition(t->lastPosition() + 1);
    c.insertBlock();
    c.movePosition(QTextCursor::PreviousBlock);
    c.insertFragment(rows);
    edit.endEditBlock();
    // The caret into the new table's first cell.
    QTextCursor next(doc);
    // The empty paragraph takes up one position, at lastPosition() + 1, so the new table's first
    // cell starts one further on. The caret moves just if a table is found there.
    next.setPosition(t->lastPosition() + 2);
    if (QTextTable* second = next.currentTable())
        FEdit->setTextCursor(second->cellAt(0, 0).firstCursorPosition());
}

// Replaces the table by one paragraph for each row. The text runs, their formats and the paragraph
// looks are collected first, because removing the table destroys them; then the table goes and the
// rows are written in its place, all in one edit block.
void TmtDocEditorCommands::ConvertTableToText()
{
    QTextTable* t = FEdit->textCursor().currentTable();
    if (!Editable() || !t)
        return;
    // Row by row: the runs of each cell, the cells apart by a tab.
    struct TRun {
        QString Text;
        QTextCharFormat Format;
    };
    QList<QList<TRun>> lines;
    for (int r = 0; r < t->rows(); ++r) {
        QList<TRun> line;
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell cell = t->cellAt(r, col);
            // The tab is added before the test for merged cells, so covered positions keep theirs
            // and later columns stay in line. In a row of three columns with the first two merged,
            // "A" and "B" become A, tab, tab, B. The tab takes the format of the run before it.
            if (col > 0)
                line.append(
                    { QStringLiteral("\t"), line.isEmpty() ? QTextCharFormat() : line.last().Format });
            if (cell.row() != r || cell.column() != col)
                continue;
            bool firstBlock = true;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                // The frame iterator also stops at child frames such as a nested table, where
                // there is no current block; these are passed over.
                if (!b.isValid())
                    continue;
                // Several paragraphs of one cell end up in a single line, parted by a blank.
                if (!firstBlock)
                    line.append({ QStringLiteral(" "), QTextCharFormat() });
                firstBlock = false;
                for (QTextBlock::iterator fi = b.begin(); !fi.atEnd(); ++fi)
                    line.append({ fi.fragment().text(), fi.fragment().charFormat() });
            }
        }
        lines.append(line);
    }
    // Each row's paragraph takes the paragraph look of the row's first cell.
    QList<QTextBlockFormat> looks;
    for (int r = 0; r < t->rows(); ++r)
        looks.append(t->cellAt(r, 0).firstCursorPosition().blockFormat());
    QTextDocument* doc = FEdit->document();
    // The end of the paragraph in front of the table. Text before the table does not move when it
    // is removed, so this number stays usable afterwards.
    const int before = t->firstPosition() - 1;
    const QTextBlock after = doc->findBlock(t->lastPosition() + 1);
    // Both formats are copied now, since the paragraph after the table may be joined to the one
    // before it.
    const QTextBlockFormat afterLook = after.blockFormat();
    const QTextCharFormat afterChars = after.charFormat();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    t->removeRows(0, t->rows());
    // Taking the table out joins the paragraph in front of it (unless it is
    // empty: then it goes) with the one after it: they part again.
    QTextCursor c(doc);
    c.setPosition(before);
    // Not at a block start means that the paragraph in front had text and was joined. In both
    // cases the cursor then stands at the start of the paragraph that followed the table, with its
    // old look restored.
    if (!c.atBlockStart())
        c.insertBlock(afterLook, afterChars);
    else
        c.setBlockFormat(afterLook);
    // The rows go in front of the paragraph after the table, each a paragraph.
    int end = c.position();
    // Each row is written at the start of the following paragraph and then split off with
    // insertBlock, so the remainder keeps afterLook and the finished row is the previous block,
    // which gets its own look.
    for (qsizetype r = 0; r < lines.size(); ++r) {
        for (const TRun& run : lines[r])
            c.insertText(run.Text, run.Format);
        // Taken before the split, so after the loop it marks the end of the last row's text, where
        // the caret goes.
        end = c.position();
        c.insertBlock(afterLook, afterChars);
        QTextCursor row(c.block().previous());
        row.setBlockFormat(looks.value(r));
    }
    edit.endEditBlock();
    c.setPosition(end);
    FEdit->setTextCursor(c);
}

// Selects the whole table for 0, the rows of the range for 1, its columns for 2, and the range
// itself for other values. It does not ask Editable, as a selection leaves the document unchanged.
void TmtDocEditorCommands::SelectTablePart(int aWhat)
{
    QTextCursor c = FEdit->textCursor();
    const TCellRange r = CellRangeAt(c);
    if (!r.Table)
        return;
    // Inclusive corners. In a table of 5 rows and 4 columns with the caret in cell (2, 1), 1
    // selects (2, 0) to (2, 3) and 2 selects (0, 1) to (4, 1).
    int r0 = r.Row, r1 = r.Row + r.Rows - 1, c0 = r.Col, c1 = r.Col + r.Cols - 1;
    if (aWhat == 0 || aWhat == 2) {
        r0 = 0;
        r1 = r.Table->rows() - 1;
    }
    if (aWhat == 0 || aWhat == 1) {
        c0 = 0;
        c1 = r.Table->columns() - 1;
    }
    c.setPosition(r.Table->cellAt(r0, c0).firstPosition());
    c.setPosition(r.Table->cellAt(r1, c1).lastPosition(), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(c);
}

void TmtDocEditorCommands::SetCellAlignment(QTextCharFormat::VerticalAlignment aAlign)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    ForEachCell(r, [aAlign](QTextTableCell& aCell) {
        QTextTableCellFormat f = aCell.format().toTableCellFormat();
        // The normal alignment is stored as the absence of the property, so such a cell is the
        // same as one that was never aligned.
        if (aAlign == QTextCharFormat::AlignNormal)
            f.clearProperty(QTextFormat::TextVerticalAlignment);
        else
            f.setVerticalAlignment(aAlign);
        aCell.setFormat(f);
    });
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetCellRotation(int aDegrees)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    ForEachCell(r, [aDegrees](QTextTableCell& aCell) {
        QTextCharFormat f = aCell.format();
        // Three angles are stored; any other value, 0 among them, takes the rotation off.
        if (aDegrees == 90 || aDegrees == 180 || aDegrees == 270)
            f.setProperty(TmmDocXml::kCellRotationProperty, aDegrees);
        else
            f.clearProperty(TmmDocXml::kCellRotationProperty);
        aCell.setFormat(f);
    });
    edit.endEditBlock();
}

void TmtDocEditorCommands::ToggleCellFlag(int aProperty)
{
    const QTextCursor caret = FEdit->textCursor();
    const TCellRange r = CellRangeAt(caret);
    if (!Editable() || !r.Table)
        return;
    // The first cell of the range decides for all of them, so a mixed selection ends up uniform:
    // if the first cell has the flag, it is cleared everywhere. A missing property reads as false.
    const bool on = !r.Table->cellAt(r.Row, r.Col).format().boolProperty(aProperty);
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    ForEachCell(r, [aProperty, on](QTextTableCell& aCell) {
        QTextCharFormat f = aCell.format();
        if (on)
            f.setProperty(aProperty, true);
        else
            f.clearProperty(aProperty);
        aCell.setFormat(f);
    });
    edit.endEditBlock();
}

// Switches the sides given by the mask aSides on or off for the cells of the range. How a side is
// stored depends on whether the table has collapsed or separate borders, which the lambda apply
// settles for one side of one cell.
void TmtDocEditorCommands::SetCellBorders(int aSides, bool aOn)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    QTextTable* t = r.Table;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    // The table keeps its look: in collapsed borders neighbouring cells
    // share one line, which shows unless both of the sides that meet there
    // are switched off; in separate borders (from an older document or a
    // pasted page) each cell keeps a box of its own, whose sides the editor
    // hides or shows (TmtDocObjectPainter).
    const QTextTableFormat tf = t->format();
    // A table without a border brush gets black lines.
    const QBrush brush = tf.borderBrush().style() != Qt::NoBrush ? tf.borderBrush() : QBrush(Qt::black);
    // A side switched off keeps the table's width (no text moves for it)
    // and draws no line.
    const double width = std::max(1.0, tf.border());
    const bool separate = !tf.borderCollapse() && tf.border() > 0;
    // The last three arguments are property ids from kCellSides. The cell comes by value, which is
    // enough because setFormat writes to the table.
    const auto apply = [&](QTextTableCell aCell, int aWidth, int aStyle, int aBrush) {
        QTextCharFormat f = aCell.format();
        if (separate) {
            // The box's side in the table's own border: only whether it shows
            // (width 0: not; a style of the cell's own would move its text).
            f.clearProperty(aStyle);
            f.clearProperty(aBrush);
            // Without a width of its own the side falls back to the table's border and shows
            // again.
            if (aOn)
                f.clearProperty(aWidth);
            else
                f.setProperty(aWidth, 0.0);
            aCell.setFormat(f);
            return;
        }
        f.setProperty(aWidth, width);
        f.setProperty(aStyle, aOn ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        if (aOn)
            f.setProperty(aBrush, brush);
        else
            f.clearProperty(aBrush);
        aCell.setFormat(f);
    };
    ForEachCell(r, [&](QTextTableCell& aCell) {
        for (const TCellSide& s : kCellSides) {
            if (!(aSides & s.Side))
                continue;
            apply(aCell, s.Width, s.Style, s.Brush);
            // Switching on needs no change next door, since one visible side is enough for the
            // shared line. Switching off has to reach the neighbour too, even one outside the
            // range, or its facing side would still draw the line.
            if (aOn || !tf.borderCollapse())
                continue;
            // The neighbours along that side (a merged cell has several).
            const int span = s.DRow != 0 ? std::max(1, aCell.columnSpan()) : std::max(1, aCell.rowSpan());
            for (int i = 0; i < span; ++i) {
                // The neighbour below starts after the whole row span: for a cell in row 1 that
                // spans 2 rows it is row 3, and i walks through the columns the cell covers.
                const int row = s.DRow < 0 ? aCell.row() - 1
                    : s.DRow > 0           ? aCell.row() + std::max(1, aCell.rowSpan())
                                           : aCell.row() + i;
                const int col = s.DCol < 0 ? aCell.column() - 1
                    : s.DCol > 0           ? aCell.column() + std::max(1, aCell.columnSpan())
                                           : aCell.column() + i;
                // At the table's outer edge there is no neighbour.
                if (row < 0 || col < 0 || row >= t->rows() || col >= t->columns())
                    continue;
                const QTextTableCell next = t->cellAt(row, col);
                if (next.isValid() && next != aCell)
                    apply(next, s.FacingWidth, s.FacingStyle, s.FacingBrush);
            }
        }
    });
    edit.endEditBlock();
}

// Sorts the rows by the text of one column. It returns false when it cannot sort, which is outside
// a table, in a document that is not editable, for a column out of range or with merged cells, and
// true when the rows are in order, whether or not something had to move.
bool TmtDocEditorCommands::SortTable(int aColumn, bool aAscending, bool aHeader, bool aCaseSensitive)
{
    QTextTable* t = FEdit->textCursor().currentTable();
    if (!Editable() || !t || aColumn < 0 || aColumn >= t->columns())
        return false;
    const int first = aHeader ? 1 : 0;
    const int rows = t->rows() - first;
    if (rows < 2)
        return true; // nothing to put in order
    // Rows are exchanged cell by cell, which needs the same grid in every row. A header row may
    // have cells merged sideways, but a header cell that reaches down into the sorted rows is met
    // here as well and refuses the sort.
    for (int r = first; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                return false;
        }
    QList<QString> keys;
    // Every cell is copied before the first one is overwritten, as a row written early may be the
    // source of a later one.
    QList<QList<QTextDocumentFragment>> content;
    for (int r = first; r < t->rows(); ++r) {
        keys.append(CellText(t->cellAt(r, aColumn)).trimmed());
        QList<QTextDocumentFragment> row;
        for (int c = 0; c < t->columns(); ++c)
            row.append(QTextDocumentFragment(CellContent(t->cellAt(r, c))));
        content.append(row);
    }
    QCollator collator;
    collator.setCaseSensitivity(aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Digits compare as numbers, so "9" comes before "10".
    collator.setNumericMode(true);
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // order[i] is the old index of the row that belongs at place i. Descending order tests cmp > 0
    // instead of reversing the result, so rows with equal keys keep their sequence in both
    // directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int cmp = collator.compare(keys[a], keys[b]);
        return aAscending ? cmp < 0 : cmp > 0;
    });
    bool changed = false;
    for (int i = 0; i < rows; ++i)
        changed = changed || order[i] != i;
    // A table already in order is left untouched and gets no undo step.
    if (!changed)
        return true;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    for (int i = 0; i < rows; ++i) {
        // Keys b, a, c give the order 1, 0, 2: the first two rows are rewritten and the third is
        // skipped.
        if (order[i] == i)
            continue;
        for (int c = 0; c < t->columns(); ++c) {
            QTextCursor cell = CellContent(t->cellAt(first + i, c));
            cell.removeSelectedText();
            cell.insertFragment(content[order[i]][c]);
        }
    }
    edit.endEditBlock();
    return true;
}

void TmtDocEditorCommands::SetTableProperties(double aBorder, double aPadding, double aSpacing, double aWidth,
    Qt::Alignment aAlign, const QColor& aBack, const QColor& aBorderColor)
{
    QTextTable* t = FEdit->textCursor().currentTable();
    if (!Editable() || !t)
        return;
    QTextTableFormat f = t->format();
    f.setBorder(std::clamp(aBorder, 0.0, 100.0));
    f.setCellPadding(std::clamp(aPadding, 0.0, 1000.0));
    f.setCellSpacing(std::clamp(aSpacing, 0.0, 1000.0));
    // The sign of aWidth carries the unit: positive is a fixed width, negative a percentage, and
    // zero leaves the width to the layout. So -50 means 50 %, and -150 is held at 100 %.
    if (aWidth > 0)
        f.setWidth(QTextLength(QTextLength::FixedLength, std::min(aWidth, 1e5)));
    else if (aWidth < 0)
        f.setWidth(QTextLength(QTextLength::PercentageLength, std::min(-aWidth, 100.0)));
    else
        f.clearProperty(QTextFormat::FrameWidth);
    f.setAlignment(aAlign);
    if (aBack.isValid())
        f.setBackground(aBack);
    else
        f.clearBackground();
    // An invalid border colour keeps the present brush, unlike an invalid background, which
    // removes the old one.
    if (aBorderColor.isValid())
        f.setBorderBrush(aBorderColor);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    t->setFormat(f);
    edit.endEditBlock();
}
