#pragma once

// Rows that hold turned text. Qt lays a table cell out by its unturned
// lines; the editor draws the text of a cell turned by 90 or 270 degrees,
// or set in vertical fonts, itself (TmtDocObjectPainter). So that such a
// row is as high as its turned text, as a word processor grows it, the cell
// gets a growth: extra bottom padding of the height the turned text needs
// beyond its unturned lines. The growth lives only in the editor's document
// (kCellGrowthProperty, and the cell's bottom padding, which the stored form
// does not keep): it is worked out again after a document is read and after
// every edit, joined to the edit's own step of the undo. GUI thread only.

#include <QTextFormat>
#include <limits>

class QTextDocument;
class QTextTableCell;

namespace DocTurnedCells {

// The growth of a cell in document pixels (double); absent: none.
constexpr int kCellGrowthProperty = QTextFormat::UserProperty + 0x5290;
// Turned text longer than this (document pixels) wraps within the row.
constexpr double kMaxTurnedLength = 800;

// The growth aCell needs now (0 for a cell whose text is not turned).
double NeededGrowth(const QTextDocument* aDoc, const QTextTableCell& aCell);
// Gives every cell of the tables of aDoc that reach into the positions
// aFrom..aTo the growth it needs, as one edit (joined to the last step of
// the undo with aJoinPrevious), and has the tables changed laid out again.
// True when a cell changed.
bool Fit(QTextDocument* aDoc, bool aJoinPrevious, int aFrom = 0, int aTo = std::numeric_limits<int>::max());
// Lays out again the tables of aDoc that reach into aFrom..aTo, and places
// the floating pictures after them again: Qt keeps a table's layout when
// only the format of a cell changes.
void LayOutTablesAgain(QTextDocument* aDoc, int aFrom, int aTo);

} // namespace DocTurnedCells
