/*
 * Measures how high turned or vertical text stands and stores what its row lacks as extra bottom
 * padding of the cell. Fit first lets Changes collect the cells whose stored growth is out of
 * date, then writes their formats in one edit block, and lastly has the touched tables laid out
 * again. NeededGrowth depends on text, font and direction but not on the padding already given, so
 * a repeated Fit settles instead of growing rows further.
 */
#include "panels/docedit/mtDocTurnedCellsU.h"

#include "panels/docedit/mtDocObjectsU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace DocTurnedCells {

namespace {

    // Descends into every child frame, tables included, so tables nested in cells or in other
    // frames are found too, an outer table before its inner ones.
    void TablesOfFrame(QTextFrame* aFrame, QList<QTextTable*>& aOut)
    {
        for (QTextFrame* child : aFrame->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(child))
                aOut.append(t);
            TablesOfFrame(child, aOut);
        }
    }

    bool IsTurned(const QTextTableCell& aCell)
    {
        // A property that is not set reads as 0 or false, so a plain cell counts as unturned.
        const QTextCharFormat f = aCell.format();
        const int rotation = f.intProperty(TmmDocXml::kCellRotationProperty);
        return rotation == 90 || rotation == 270 || f.boolProperty(TmmDocXml::kCellVerticalProperty);
    }

    // Row and Column name the cell's top-left position. Table is not owned and stays valid because
    // only formats change between collecting and applying.
    struct TChange {
        QTextTable* Table;
        int Row, Column;
        QTextCharFormat Format;
    };

    // The cells of the tables reaching into aFrom..aTo whose growth is not the
    // one they need, with their new formats.
    QList<TChange> Changes(const QTextDocument* aDoc, int aFrom, int aTo)
    {
        QList<TChange> out;
        QList<QTextTable*> tables;
        TablesOfFrame(aDoc->rootFrame(), tables);
        for (QTextTable* t : std::as_const(tables)) {
            // Widened by one on both sides for the characters that bound the table's frame: a
            // table with positions 10 to 20 is met by a range touching 9 to 21.
            if (t->lastPosition() + 1 < aFrom || t->firstPosition() - 1 > aTo)
                continue;
            const double pad = t->format().cellPadding();
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    // cellAt gives a merged cell for each position it covers; it is handled only
                    // at its top-left one.
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QTextCharFormat f = cell.format();
                    const bool had = f.hasProperty(kCellGrowthProperty);
                    const double growth = NeededGrowth(aDoc, cell);
                    // A cell that never had a growth is left alone, which keeps a bottom padding
                    // of its own.
                    if (growth <= 0 && !had)
                        continue;
                    // Differences under half a pixel count as equal, so they cause no edit. The
                    // padding is compared as well, since the table's may have changed: with growth
                    // 50 and padding going from 4 to 6, the stored 54 no longer matches 56.
                    if (had && std::abs(f.doubleProperty(kCellGrowthProperty) - growth) < 0.5
                        && std::abs(f.doubleProperty(QTextFormat::TableCellBottomPadding) - (pad + growth))
                            < 0.5)
                        continue;
                    if (growth > 0) {
                        f.setProperty(kCellGrowthProperty, growth);
                        // A cell's own bottom padding replaces the table's, so the table's is
                        // added in.
                        f.setProperty(QTextFormat::TableCellBottomPadding, pad + growth);
                    } else {
                        f.clearProperty(kCellGrowthProperty);
                        f.clearProperty(QTextFormat::TableCellBottomPadding);
                    }
                    out.append({ t, r, c, f });
                }
        }
        return out;
    }

} // namespace

double NeededGrowth(const QTextDocument* aDoc, const QTextTableCell& aCell)
{
    if (!IsTurned(aCell))
        return 0;
    const QTextCharFormat f = aCell.format();
    const int rotation = f.intProperty(TmmDocXml::kCellRotationProperty);
    const bool across = rotation == 90 || rotation == 270;
    const bool vertical = f.boolProperty(TmmDocXml::kCellVerticalProperty);
    // The text as the editor draws it: in the font of the cell's first
    // character, a line per paragraph.
    QTextCursor text = aCell.firstCursorPosition();
    // What the character's font leaves unset comes from the document's default font.
    const QFont font = text.charFormat().font().resolve(aDoc->defaultFont());
    text.setPosition(aCell.lastPosition(), QTextCursor::KeepAnchor);
    // selectedText() separates paragraphs by U+2029. Pictures stand as object replacement
    // characters and are not measured as text. An empty cell still gives one empty line, so the
    // count is at least 1.
    const QStringList lines
        = text.selectedText().remove(QChar::ObjectReplacementCharacter).split(QChar::ParagraphSeparator);
    // Metrics follow the layout's own device, so they match the line heights Qt gives the row.
    QPaintDevice* device = aDoc->documentLayout()->paintDevice();
    const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    // The extent of the text along its lines and across them.
    double along = 0;
    double acrossLines = 0;
    if (vertical) {
        // Every character on a line of its own, the paragraphs side by side.
        double widest = 0;
        qsizetype longest = 0;
        for (const QString& line : lines) {
            longest = std::max(longest, line.size());
            for (const QChar ch : line)
                widest = std::max(widest, fm.horizontalAdvance(ch));
        }
        along = double(lines.size()) * std::max(widest, fm.averageCharWidth());
        acrossLines = double(longest) * fm.lineSpacing();
    } else {
        for (const QString& line : lines)
            along = std::max(along, fm.horizontalAdvance(line));
        acrossLines = double(lines.size()) * fm.lineSpacing();
    }
    // The row's height that the turned text takes.
    const double needed = std::min(kMaxTurnedLength, across ? along : acrossLines) + 2;
    // The unturned lines give the row their height already (one line per
    // paragraph at least, whatever the width of the column).
    const double unturned = double(lines.size()) * fm.lineSpacing();
    return std::max(0.0, std::ceil(needed - unturned));
}

bool Fit(QTextDocument* aDoc, bool aJoinPrevious, int aFrom, int aTo)
{
    const QList<TChange> changes = Changes(aDoc, aFrom, aTo);
    // Returns before an edit block is opened, so a run without changes leaves the undo steps
    // alone.
    if (changes.isEmpty())
        return false;
    QTextCursor edit(aDoc);
    if (aJoinPrevious)
        edit.joinPreviousEditBlock();
    else
        edit.beginEditBlock();
    QList<QTextTable*> tables;
    for (const TChange& c : changes) {
        c.Table->cellAt(c.Row, c.Column).setFormat(c.Format);
        if (!tables.contains(c.Table))
            tables.append(c.Table);
    }
    edit.endEditBlock();
    // Starts as an empty range, which the loop widens to span all changed tables.
    int from = aDoc->characterCount();
    int to = 0;
    for (QTextTable* t : std::as_const(tables)) {
        from = std::min(from, t->firstPosition());
        to = std::max(to, t->lastPosition());
    }
    // Comes after the edit block has ended, when all the new formats are in place.
    LayOutTablesAgain(aDoc, from, to);
    return true;
}

void LayOutTablesAgain(QTextDocument* aDoc, int aFrom, int aTo)
{
    QList<QTextTable*> tables;
    TablesOfFrame(aDoc->rootFrame(), tables);
    // Becomes the lowest start among the tables laid out again; -1 means none was touched, and
    // then no picture is placed.
    int first = -1;
    for (QTextTable* t : std::as_const(tables)) {
        if (t->lastPosition() + 1 < aFrom || t->firstPosition() - 1 > aTo)
            continue;
        // Starts at the character before the first cell: for positions 10 to 20 it marks 12
        // characters from 9 on.
        aDoc->markContentsDirty(t->firstPosition() - 1, t->lastPosition() - t->firstPosition() + 2);
        first = first < 0 ? t->firstPosition() - 1 : std::min(first, t->firstPosition() - 1);
    }
    // The floating pictures below a table that grew or shrank are placed again.
    if (first >= 0)
        TmtDocObjectPainter::PlaceFloatsAgain(aDoc, first);
}

} // namespace DocTurnedCells
