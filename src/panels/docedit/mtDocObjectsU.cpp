#include "panels/docedit/mtDocObjectsU.h"

#include "panels/docedit/mtDocTurnedCellsU.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <limits>

namespace {

// A note's mark is drawn at this share of the text size, raised.
constexpr double kNoteScale = 0.7;

// Marks a paragraph whose layout justifies its last line too.
class TDistributedLayout : public QTextBlockUserData { };

// The lines of a paragraph in document coordinates. (The layout's
// bounding rectangle of a block starts at the block's origin, while its
// lines start after the indents.)
QRectF TextRect(const QAbstractTextDocumentLayout* aLayout, const QTextBlock& aBlock)
{
    if (!aBlock.layout())
        return QRectF();
    return aBlock.layout()->boundingRect().translated(aLayout->blockBoundingRect(aBlock).topLeft());
}

// The rectangle of a table cell's content in document coordinates: the
// union of its paragraphs.
QRectF CellContentRect(const QTextDocument* aDoc, const QTextTableCell& aCell)
{
    QRectF r;
    QAbstractTextDocumentLayout* layout = aDoc->documentLayout();
    for (QTextFrame::iterator it = aCell.begin(); !it.atEnd(); ++it) {
        if (QTextFrame* inner = it.currentFrame())
            r = r.united(layout->frameBoundingRect(inner));
        else if (it.currentBlock().isValid())
            r = r.united(TextRect(layout, it.currentBlock()));
    }
    return r;
}

// Every floating picture of the document (a frame of its own that floats
// left or right), in tables too.
void CollectFloats(QTextFrame* aFrame, QList<QTextFrame*>& aOut)
{
    for (QTextFrame* child : aFrame->childFrames()) {
        if (!qobject_cast<QTextTable*>(child) && child->frameFormat().position() != QTextFrameFormat::InFlow)
            aOut.append(child);
        CollectFloats(child, aOut);
    }
}

// Every table of the document, nested ones too.
void CollectTables(QTextFrame* aFrame, QList<QTextTable*>& aOut)
{
    for (QTextFrame* child : aFrame->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(child))
            aOut.append(t);
        CollectTables(child, aOut);
    }
}

// The padding of a side of a cell (QTextFormat::TableCell...Padding): its own, else the table's.
double CellPadding(const QTextTableCell& aCell, const QTextTableFormat& aTable, int aProperty)
{
    const QTextCharFormat f = aCell.format();
    return f.hasProperty(aProperty) ? f.doubleProperty(aProperty) : aTable.cellPadding();
}

// A cell of a table with its box in document coordinates: its content with
// its padding, as high as the rows it spans (their tallest cell gives each
// row its height, whatever the cells' alignment).
struct TCellBox {
    QTextTableCell Cell;
    QRectF Box;
};

QList<TCellBox> CellBoxes(const QTextDocument* aDoc, const QTextTable* aTable)
{
    const QTextTableFormat tf = aTable->format();
    QList<double> rowTop(aTable->rows(), std::numeric_limits<double>::max());
    QList<double> rowBottom(aTable->rows(), std::numeric_limits<double>::lowest());
    QList<TCellBox> out;
    for (int row = 0; row < aTable->rows(); ++row)
        for (int col = 0; col < aTable->columns(); ++col) {
            const QTextTableCell cell = aTable->cellAt(row, col);
            if (cell.row() != row || cell.column() != col)
                continue;
            const QRectF content = CellContentRect(aDoc, cell);
            const int last = std::min(aTable->rows() - 1, row + std::max(1, cell.rowSpan()) - 1);
            rowTop[row] = std::min(
                rowTop[row], content.top() - CellPadding(cell, tf, QTextFormat::TableCellTopPadding));
            rowBottom[last] = std::max(rowBottom[last],
                content.bottom() + CellPadding(cell, tf, QTextFormat::TableCellBottomPadding));
            const double left = content.left() - CellPadding(cell, tf, QTextFormat::TableCellLeftPadding);
            const double right = content.right() + CellPadding(cell, tf, QTextFormat::TableCellRightPadding);
            out.append({ cell, QRectF(QPointF(left, content.top()), QPointF(right, content.bottom())) });
        }
    for (TCellBox& cb : out) {
        const int row = cb.Cell.row();
        const int last = std::min(aTable->rows() - 1, row + std::max(1, cb.Cell.rowSpan()) - 1);
        cb.Box.setTop(rowTop[row]);
        cb.Box.setBottom(rowBottom[last]);
    }
    return out;
}

// Where a page line above row aRow of aTable goes: between the rows (above
// the table for its first row).
double RowTop(const QTextDocument* aDoc, const QTextTable* aTable, int aRow)
{
    if (aRow <= 0)
        return aDoc->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(aTable)).top() + 1;
    double top = std::numeric_limits<double>::max();
    for (const TCellBox& cb : CellBoxes(aDoc, aTable))
        if (cb.Cell.row() == aRow)
            top = std::min(top, cb.Box.top());
    const QTextTableFormat tf = aTable->format();
    return top - tf.cellSpacing() / 2 - (tf.borderCollapse() ? tf.border() / 2 : tf.border()) - 1;
}

void DrawTurnedCell(QPainter& aPainter, const QRectF& aRect, const QTextTableCell& aCell, const QFont& aFont,
    const QBrush& aBack)
{
    const int rotation = aCell.format().intProperty(TmmDocXml::kCellRotationProperty);
    const bool vertical = aCell.format().boolProperty(TmmDocXml::kCellVerticalProperty);
    const bool reverse = aCell.format().boolProperty(TmmDocXml::kCellReverseProperty);
    // The cell's paragraphs, each with its own alignment.
    QStringList lines;
    QList<Qt::Alignment> aligns;
    const QTextBlock last = aCell.lastCursorPosition().block();
    for (QTextBlock b = aCell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
        lines << b.text().remove(QChar::ObjectReplacementCharacter);
        const Qt::Alignment a = b.blockFormat().alignment();
        aligns << (a & Qt::AlignRight  ? Qt::AlignRight
                : a & Qt::AlignHCenter ? Qt::AlignHCenter
                                       : Qt::AlignLeft);
        if (b == last)
            break;
    }
    if (vertical) {
        // Every character on a line of its own, the lines side by side.
        QStringList stacked;
        for (const QString& line : lines)
            stacked << QStringList(line.split(QString(), Qt::SkipEmptyParts)).join(QLatin1Char('\n'));
        lines = stacked;
    }
    if (reverse) {
        std::reverse(lines.begin(), lines.end());
        std::reverse(aligns.begin(), aligns.end());
    }
    aPainter.save();
    aPainter.setClipRect(aRect);
    aPainter.fillRect(aRect, aBack);
    aPainter.translate(aRect.center());
    aPainter.rotate(rotation == 90 ? -90 : rotation == 270 ? 90 : rotation);
    const bool across = rotation == 90 || rotation == 270;
    const QSizeF box = across ? QSizeF(aRect.height(), aRect.width()) : aRect.size();
    aPainter.setFont(aFont);
    aPainter.setPen(aCell.format().foreground().style() != Qt::NoBrush ? aCell.format().foreground().color()
                                                                       : QColor(Qt::black));
    const QRectF target(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    if (vertical) {
        const double step = target.width() / std::max<qsizetype>(1, lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            aPainter.drawText(QRectF(target.left() + i * step, target.top(), step, target.height()),
                Qt::AlignHCenter | Qt::AlignTop, lines[i]);
    } else {
        // The paragraphs one below the other, each aligned as it is.
        double top = target.top();
        for (qsizetype i = 0; i < lines.size() && top < target.bottom(); ++i) {
            const QRectF room(target.left(), top, target.width(), target.bottom() - top);
            const int flags = int(aligns[i]) | Qt::AlignTop | Qt::TextWordWrap;
            QRectF used;
            aPainter.drawText(room, flags, lines[i], &used);
            top += lines[i].isEmpty() ? QFontMetricsF(aFont).lineSpacing() : used.height();
        }
    }
    aPainter.restore();
}

} // namespace

TmtDocObjectPainter::TmtDocObjectPainter(QTextDocument* aDoc)
    : QObject(aDoc)
    , FDoc(aDoc)
{
    RegisterHandlers();
    connect(aDoc, &QTextDocument::documentLayoutChanged, this, &TmtDocObjectPainter::RegisterHandlers);
    connect(aDoc, &QTextDocument::contentsChange, this, &TmtDocObjectPainter::DocumentChanging);
    connect(aDoc, &QTextDocument::contentsChanged, this, &TmtDocObjectPainter::DocumentChanged);
    DocumentChanging(0, 0, aDoc->characterCount());
}

TmtDocObjectPainter::~TmtDocObjectPainter() = default;

void TmtDocObjectPainter::RegisterHandlers()
{
    FDoc->documentLayout()->registerHandler(TmmDocXml::kNoteObject, this);
    FDoc->documentLayout()->registerHandler(TmmDocXml::kFieldObject, this);
}

void TmtDocObjectPainter::DocumentChanging(int aFrom, int aRemoved, int aAdded)
{
    FChangedFrom = FChangedFrom < 0 ? aFrom : std::min(FChangedFrom, aFrom);
    if (!FDrawn.isEmpty()) {
        QHash<int, QString> moved;
        for (auto it = FDrawn.cbegin(); it != FDrawn.cend(); ++it) {
            if (it.key() < aFrom)
                moved.insert(it.key(), it.value());
            else if (it.key() >= aFrom + aRemoved)
                moved.insert(it.key() - aRemoved + aAdded, it.value());
        }
        FDrawn = std::move(moved);
    }
    // Qt justifies every line but the last of a paragraph; a layout told to
    // justify by force spreads the last line as well. The mark on the block
    // lives exactly as long as its layout.
    for (QTextBlock b = FDoc->findBlock(aFrom); b.isValid() && b.position() <= aFrom + aAdded; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const bool justified = (f.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignJustify;
        if (justified && f.boolProperty(TmmDocXml::kDistributeProperty)) {
            if (!b.userData()) {
                b.layout()->setFlags(Qt::TextJustificationForced);
                b.setUserData(new TDistributedLayout);
            }
        } else if (justified && b.userData()) {
            FRenewLayout = true;
        }
    }
}

void TmtDocObjectPainter::DocumentChanged()
{
    const int changedFrom = FChangedFrom;
    FChangedFrom = -1;
    if (FRenewLayout) {
        // Every paragraph gets a new layout (the distributed ones their
        // forced justification again, through DocumentChanging).
        FRenewLayout = false;
        FDoc->setDocumentLayout(nullptr);
        FDoc->documentLayout();
        FDrawn.clear();
        return;
    }
    QList<int> changed;
    for (auto it = FDrawn.cbegin(); it != FDrawn.cend(); ++it) {
        const int pos = it.key();
        if (pos >= FDoc->characterCount() - 1 || FDoc->characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(FDoc);
        c.setPosition(pos + 1);
        if (ObjectText(pos, c.charFormat()) != it.value())
            changed.append(pos);
    }
    for (const int pos : std::as_const(changed)) {
        FDrawn.remove(pos);
        FDoc->markContentsDirty(pos, 1);
    }
    if (changedFrom >= 0)
        PlaceFloatsAgain(FDoc, changedFrom);
}

void TmtDocObjectPainter::PlaceFloatsAgain(QTextDocument* aDoc, int aFrom)
{
    const int from = aDoc->findBlock(aFrom).position();
    QList<QTextFrame*> floats;
    CollectFloats(aDoc->rootFrame(), floats);
    for (QTextFrame* f : std::as_const(floats))
        if (f->firstPosition() - 1 >= from)
            aDoc->markContentsDirty(f->firstPosition() - 1, 2);
}

const TmmDocObjectNumbers& TmtDocObjectPainter::Numbers() const
{
    // Counted again after a change: the layout asks for sizes while an edit
    // is still being finished, before any signal of the document, so the
    // document's own counters tell that it changed.
    const std::array<int, 3> key = { FDoc->revision(), FDoc->characterCount(), FDoc->blockCount() };
    if (!FNumbers || key != FNumbersKey) {
        FNumbers = std::make_unique<TmmDocObjectNumbers>(FDoc);
        FNumbersKey = key;
    }
    return *FNumbers;
}

QString TmtDocObjectPainter::ObjectText(int aPosition, const QTextFormat& aFormat) const
{
    if (TmmDocXml::IsNote(aFormat)) {
        const int n = Numbers().NumberAt(aPosition);
        return aFormat.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote
            ? TmmDocXml::FormatNumber(n, QStringLiteral("i"))
            : QString::number(n);
    }
    if (TmmDocXml::IsField(aFormat))
        return Numbers().FieldText(aPosition, aFormat);
    return QString();
}

QFont TmtDocObjectPainter::FontOf(const QTextFormat& aFormat) const
{
    QFont f = aFormat.toCharFormat().font().resolve(FDoc->defaultFont());
    if (TmmDocXml::IsNote(aFormat))
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * kNoteScale));
    return f;
}

QSizeF TmtDocObjectPainter::intrinsicSize(QTextDocument* aDoc, int aPosInDocument, const QTextFormat& aFormat)
{
    const QFont font = FontOf(aFormat);
    QPaintDevice* device = aDoc->documentLayout()->paintDevice();
    const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    // As high as the text above the baseline: a field sits on the line like
    // text, a note's smaller mark at the top of it.
    const QFont full = aFormat.toCharFormat().font().resolve(aDoc->defaultFont());
    const QFontMetricsF fullMetrics = device ? QFontMetricsF(full, device) : QFontMetricsF(full);
    const QString text = ObjectText(aPosInDocument, aFormat);
    return QSizeF(
        fm.horizontalAdvance(text.isEmpty() ? QStringLiteral("0") : text) + 1, fullMetrics.ascent());
}

void TmtDocObjectPainter::drawObject(
    QPainter* aPainter, const QRectF& aRect, QTextDocument*, int aPosInDocument, const QTextFormat& aFormat)
{
    const QTextCharFormat cf = aFormat.toCharFormat();
    const QFont font = FontOf(aFormat);
    aPainter->save();
    aPainter->setFont(font);
    aPainter->setPen(
        cf.foreground().style() != Qt::NoBrush ? cf.foreground().color() : aPainter->pen().color());
    const QString text = ObjectText(aPosInDocument, aFormat);
    FDrawn.insert(aPosInDocument, text);
    if (TmmDocXml::IsNote(aFormat)) {
        const QFontMetricsF fm(font, aPainter->device());
        aPainter->drawText(QPointF(aRect.left(), aRect.top() + fm.ascent()), text);
    } else {
        if (cf.background().style() != Qt::NoBrush)
            aPainter->fillRect(aRect, cf.background());
        // A field is shaded so that it reads as a value, not as typed text.
        aPainter->fillRect(aRect, QColor(0xE0, 0xE0, 0xE0, 110));
        aPainter->drawText(QPointF(aRect.left(), aRect.bottom()), text);
    }
    aPainter->restore();
}

// ------------------------------------------------------------------ overlay

void TmtDocObjectPainter::PaintBackground(QPainter& aPainter, const QTextEdit* aEdit)
{
    const QTextFrameFormat f = aEdit->document()->rootFrame()->frameFormat();
    const QRect view = aEdit->viewport()->rect();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        aPainter.fillRect(view, f.background().color());
    const QImage picture = f.property(TmmDocXml::kBackgroundPictureProperty).value<QImage>();
    if (picture.isNull())
        return;
    const QPoint scroll(aEdit->horizontalScrollBar()->value(), aEdit->verticalScrollBar()->value());
    switch (f.intProperty(TmmDocXml::kBackgroundStyleProperty)) {
    case dbsCenter:
        aPainter.drawImage(view.center() - QPoint(picture.width() / 2, picture.height() / 2), picture);
        break;
    case dbsStretch:
        aPainter.drawImage(view, picture);
        break;
    default: {
        // Tiled from the document's corner: the tiles move with the text.
        QBrush brush(picture);
        brush.setTransform(QTransform::fromTranslate(-scroll.x(), -scroll.y()));
        aPainter.fillRect(view, brush);
        break;
    }
    }
}

void TmtDocObjectPainter::PaintOverlay(QPainter& aPainter, const QTextEdit* aEdit, bool aGridLines)
{
    const QTextDocument* doc = aEdit->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QPointF offset(-aEdit->horizontalScrollBar()->value(), -aEdit->verticalScrollBar()->value());
    const QRectF visible = QRectF(aEdit->viewport()->rect()).translated(-offset);
    const double textWidth = doc->textWidth() > 0 ? doc->textWidth() : aEdit->viewport()->width();
    aPainter.save();
    aPainter.translate(offset);

    // The rows whose page line is drawn.
    QSet<QPair<const QTextTable*, int>> breakRows;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF origin = layout->blockBoundingRect(b);
        const QRectF r = TextRect(layout, b);
        if (r.bottom() < visible.top() - 40 || r.top() > visible.bottom() + 40)
            continue;
        const QTextBlockFormat bf = b.blockFormat();
        if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && b.position() > 0) {
            // A page break: a dashed line across the page above the paragraph;
            // in a table, above the row, which starts the new page whole.
            double y = origin.top() + 1;
            bool draw = true;
            const QTextCursor at(b);
            if (QTextTable* t = at.currentTable()) {
                const int row = t->cellAt(at).row();
                draw = !breakRows.contains({ t, row });
                breakRows.insert({ t, row });
                y = RowTop(doc, t, row);
            }
            if (draw) {
                aPainter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DashLine));
                aPainter.drawLine(
                    QPointF(doc->documentMargin(), y), QPointF(textWidth - doc->documentMargin(), y));
            }
        }
        const double border = bf.doubleProperty(TmmDocXml::kBorderWidthProperty);
        if (border > 0) {
            const double pad = bf.doubleProperty(TmmDocXml::kBorderPaddingProperty);
            const QRectF box = r.adjusted(-pad, -pad, pad, pad);
            QPen pen(bf.colorProperty(TmmDocXml::kBorderColorProperty), border,
                Qt::PenStyle(std::clamp(bf.intProperty(TmmDocXml::kBorderStyleProperty), 1, 5)));
            aPainter.setPen(pen);
            const int sides = bf.intProperty(TmmDocXml::kBorderSidesProperty);
            if (sides & dsLeft)
                aPainter.drawLine(box.topLeft(), box.bottomLeft());
            if (sides & dsTop)
                aPainter.drawLine(box.topLeft(), box.topRight());
            if (sides & dsRight)
                aPainter.drawLine(box.topRight(), box.bottomRight());
            if (sides & dsBottom)
                aPainter.drawLine(box.bottomLeft(), box.bottomRight());
        }
        // Bookmarks: a small green flag where each starts.
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().anchorNames().isEmpty() || !b.layout())
                continue;
            const QTextLine line = b.layout()->lineForTextPosition(frag.position() - b.position());
            if (!line.isValid())
                continue;
            const double x = origin.left() + line.cursorToX(frag.position() - b.position());
            const double top = origin.top() + line.y();
            aPainter.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1));
            aPainter.drawLine(QPointF(x, top), QPointF(x, top + line.height()));
            QPainterPath flag;
            flag.moveTo(x, top);
            flag.lineTo(x + 5, top + 2.5);
            flag.lineTo(x, top + 5);
            flag.closeSubpath();
            aPainter.fillPath(flag, QColor(0x2E, 0x7D, 0x32));
        }
    }

    QList<QTextTable*> tables;
    CollectTables(doc->rootFrame(), tables);
    for (QTextTable* t : std::as_const(tables)) {
        const QRectF tr = layout->frameBoundingRect(t);
        if (tr.bottom() < visible.top() || tr.top() > visible.bottom())
            continue;
        const QTextTableFormat tf = t->format();
        // Separate borders: Qt draws every cell's box in the table's border;
        // a side of a cell switched off is covered, a side switched on of a
        // table without a border is drawn.
        const bool separate = !tf.borderCollapse();
        const double border = tf.border();
        const QBrush page = doc->rootFrame()->frameFormat().background();
        const QBrush behindCells = tf.background().style() != Qt::NoBrush ? tf.background()
            : page.style() != Qt::NoBrush                                 ? page
                                                                          : aEdit->palette().base();
        for (const TCellBox& cb : CellBoxes(doc, t)) {
            const QTextTableCell& cell = cb.Cell;
            const QTextCharFormat cf = cell.format();
            const QRectF& box = cb.Box;
            if (cf.intProperty(TmmDocXml::kCellRotationProperty) != 0
                || cf.boolProperty(TmmDocXml::kCellVerticalProperty)
                || cf.boolProperty(TmmDocXml::kCellReverseProperty)) {
                // The unturned text is covered with the cell's, the table's or the page's colour.
                const QBrush back = cf.background().style() != Qt::NoBrush ? cf.background() : behindCells;
                // Turned text fills the cell inside its padding (its row's growth too).
                const double growth = cf.doubleProperty(DocTurnedCells::kCellGrowthProperty);
                const QRectF area = box.adjusted(CellPadding(cell, tf, QTextFormat::TableCellLeftPadding),
                    CellPadding(cell, tf, QTextFormat::TableCellTopPadding),
                    -CellPadding(cell, tf, QTextFormat::TableCellRightPadding),
                    -(CellPadding(cell, tf, QTextFormat::TableCellBottomPadding) - growth));
                QTextCursor first = cell.firstCursorPosition();
                DrawTurnedCell(
                    aPainter, area, cell, first.charFormat().font().resolve(doc->defaultFont()), back);
            }
            // (Short of the corners, which a neighbour's line may draw.)
            const QRectF in = box.adjusted(1, 1, -1, -1);
            const struct {
                int Width, Style, Brush;
                QLineF Line;
                QRectF Strip; // where Qt draws the side of a separate border, with its corners
            } sides[] = {
                { QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
                    QTextFormat::TableCellLeftBorderBrush,
                    QLineF(box.left(), in.top(), box.left(), in.bottom()),
                    QRectF(box.left() - border, box.top() - border, border, box.height() + 2 * border) },
                { QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                    QTextFormat::TableCellTopBorderBrush, QLineF(in.left(), box.top(), in.right(), box.top()),
                    QRectF(box.left() - border, box.top() - border, box.width() + 2 * border, border) },
                { QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
                    QTextFormat::TableCellRightBorderBrush,
                    QLineF(box.right(), in.top(), box.right(), in.bottom()),
                    QRectF(box.right(), box.top() - border, border, box.height() + 2 * border) },
                { QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
                    QTextFormat::TableCellBottomBorderBrush,
                    QLineF(in.left(), box.bottom(), in.right(), box.bottom()),
                    QRectF(box.left() - border, box.bottom(), box.width() + 2 * border, border) },
            };
            for (const auto& side : sides) {
                const bool off = (cf.hasProperty(side.Width) && cf.doubleProperty(side.Width) <= 0)
                    || (cf.hasProperty(side.Style)
                        && cf.intProperty(side.Style) == QTextFrameFormat::BorderStyle_None);
                const bool on = !off && cf.hasProperty(side.Style);
                if (separate && off && border > 0)
                    aPainter.fillRect(side.Strip, behindCells);
                if (separate && on && border <= 0) {
                    const QBrush brush = cf.hasProperty(side.Brush)
                        ? qvariant_cast<QBrush>(cf.property(side.Brush))
                        : QBrush(Qt::black);
                    aPainter.setPen(QPen(brush, std::max(1.0, cf.doubleProperty(side.Width))));
                    aPainter.drawLine(side.Line);
                }
                // Grid lines where the cell shows no border: the whole table
                // without one, or the sides of a cell switched off.
                if (aGridLines && (off || (border <= 0 && !on))) {
                    aPainter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
                    aPainter.drawLine(side.Line);
                }
            }
        }
    }
    aPainter.restore();
}
