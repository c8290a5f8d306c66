/*
 * Extends a tree widget with tagged cell text, a hot row under the mouse, row background colours
 * and helpers that find, select, walk and expand rows. Painting passes through drawRow, which lays
 * down backgrounds, and then the delegate, which lets the style draw the cell and adds tagged text
 * itself. Searches walk the rows in tree order and hand the hit to one method that scrolls,
 * selects and makes it current. The hot row, the last pressed row and the selection order are
 * plain item pointers, so the model's removal signals must clear them before the rows are freed.
 */
#include "kz/widgets/kzStringTree.h"

#include "kz/widgets/KzUtilityDialogsU.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace {

// Colour values of the markup: "" black, "clName" a named colour, "#RRGGBB",
// else a number (decimal or "$" hexadecimal) read as a Windows colour.
bool ParseMarkupColor(const QString& aValue, QColor& aColor)
{
    const QString v = aValue.trimmed();
    if (v.isEmpty()) {
        aColor = Qt::black;
        return true;
    }
    if (v.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
        // The text after "cl" is looked up as a colour name, so "clRed" becomes "Red". A name that
        // is not known returns false, and the calling tag then leaves the current colour as it
        // was.
        const QColor c = QColor::fromString(v.mid(2));
        if (!c.isValid())
            return false;
        aColor = c;
        return true;
    }
    if (v.startsWith(QLatin1Char('#'))) {
        // Six digits are required and anything after them is ignored. "#FF8000" reads as red 255,
        // green 128, blue 0 and comes out opaque.
        if (v.size() < 7)
            return false;
        bool ok = false;
        const uint rgb = v.mid(1, 6).toUInt(&ok, 16);
        if (!ok)
            return false;
        aColor = QColor::fromRgb(QRgb(rgb));
        return true;
    }
    bool ok = false;
    const uint n = v.startsWith(QLatin1Char('$')) ? v.mid(1).toUInt(&ok, 16) : v.toUInt(&ok, 10);
    const uint bgr = ok ? n : 0; // 0 when invalid
    // A Windows colour keeps red in its lowest byte, the reverse of the "#" form: "$0000FF" and
    // "255" both give pure red, while "#0000FF" gives blue. A number that cannot be read ends as
    // black, not as a failure.
    aColor = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return true;
}

// Paints cell texts with the tag markup when the tree asks for it.
class TKzMarkupDelegate : public QStyledItemDelegate {
public:
    explicit TKzMarkupDelegate(TKzStringTree* aTree)
        : QStyledItemDelegate(aTree)
        , FTree(aTree)
    {
    }
    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        const QString text = aIndex.data(Qt::DisplayRole).toString();
        // Text with a line break is left to the style, because the tag drawing drops control
        // characters and would run the lines together.
        const bool markup = FTree->EnableHtmlTags && !text.contains(QLatin1Char('\n'));
        QStyleOptionViewItem opt = aOption;
        initStyleOption(&opt, aIndex);
        // The largest int as top spacing means that the image keeps the place the style gives it.
        const bool placeImage = FTree->ImageTopSpacing() != std::numeric_limits<int>::max()
            && opt.features.testFlag(QStyleOptionViewItem::HasDecoration) && !opt.icon.isNull();
        if (!markup && !placeImage) {
            QStyledItemDelegate::paint(aPainter, aOption, aIndex);
            return;
        }
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The style lays the row out with a blank image of the same size; the
        // real one is then drawn at its own height.
        const QIcon icon = opt.icon;
        if (placeImage) {
            QPixmap blank(opt.decorationSize);
            blank.fill(Qt::transparent);
            opt.icon = QIcon(blank);
        }
        // The style still draws the selection, check box and image area but no text, otherwise the
        // raw tags would show beneath the formatted text.
        if (markup)
            opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, aPainter, w);
        if (placeImage) {
            QRect r = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, w);
            // Only the top edge moves; the horizontal place and the size stay those the style
            // worked out for the blank image.
            r.moveTop(opt.rect.top() + FTree->ImageTopSpacing());
            const QIcon::Mode mode = !opt.state.testFlag(QStyle::State_Enabled) ? QIcon::Disabled
                : opt.state.testFlag(QStyle::State_Selected)                    ? QIcon::Selected
                                                                                : QIcon::Normal;
            icon.paint(aPainter, r, Qt::AlignCenter, mode);
        }
        if (!markup)
            return;
        aPainter->save();
        // DrawTagMarkupText takes its starting font and colour from the painter, so both have to
        // be set before the call.
        aPainter->setFont(opt.font);
        aPainter->setPen(opt.palette.color(QPalette::Text));
        const QRect r = opt.rect.adjusted(2, 0, -2, 0);
        DrawTagMarkupText(r, *aPainter, text, true);
        aPainter->restore();
    }

private:
    TKzStringTree* FTree;
};

} // namespace

// Draws the text one character at a time and changes font or colour whenever it passes a tag. Tag
// names match in either case and unknown tags are swallowed without output. Returns the x position
// after the last character of the last line, which is not the widest line when the text has
// wrapped. The painter's state is restored before returning.
int DrawTagMarkupText(const QRect& aRect, QPainter& aCanvas, const QString& aText, bool aCentreVertically)
{
    aCanvas.save();
    QFont font = aCanvas.font();
    QColor textColor = aCanvas.pen().color();
    QColor brushColor = Qt::transparent;
    // The values an opening tag replaced, for its closing tag.
    int savedSize = font.pointSize();
    QString savedFamily = font.family();
    QColor savedColor = textColor;
    QColor savedBrush = brushColor;
    // Measured once with the starting font, so a larger size set by a tag does not widen the line
    // spacing.
    const int lineHeight = QFontMetrics(font).height();
    int x = aRect.left();
    // Centring is worked out for one line: a rectangle 20 high with a line height of 16 starts 2
    // below its top. Further lines continue downwards from there.
    int y = aCentreVertically ? aRect.top() + (aRect.height() - lineHeight) / 2 : aRect.top() + 2;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (c == QLatin1Char('<')) {
            const qsizetype end = aText.indexOf(QLatin1Char('>'), i + 1);
            if (end < 0)
                break; // text ending inside a tag ends the drawing
            const QString raw = aText.mid(i + 1, end - i - 1);
            const QString tag = raw.toUpper();
            // Continues at the closing bracket; the loop's increment then steps past it.
            i = end;
            const qsizetype eq = tag.indexOf(QLatin1Char('='));
            // For <font color=clRed> the name is "FONT COLOR" and the value "clRed".
            const QString name = (eq < 0 ? tag : tag.left(eq)).trimmed();
            const QString value
                = eq < 0 ? QString() : raw.mid(eq + 1); // as written (font names keep their case)
            // A tag with "=" and a blank value is skipped. One without "=" carries on with an
            // empty value, so <font color> sets black while <font size> changes nothing.
            if (eq >= 0 && value.trimmed().isEmpty())
                continue;
            if (name == QLatin1String("B") || name == QLatin1String("/B"))
                font.setBold(name[0] != QLatin1Char('/'));
            else if (name == QLatin1String("I") || name == QLatin1String("/I"))
                font.setItalic(name[0] != QLatin1Char('/'));
            else if (name == QLatin1String("U") || name == QLatin1String("/U"))
                font.setUnderline(name[0] != QLatin1Char('/'));
            else if (name == QLatin1String("S") || name == QLatin1String("/S"))
                font.setStrikeOut(name[0] != QLatin1Char('/'));
            else if (name == QLatin1String("BR")) {
                x = aRect.left();
                y += lineHeight;
            } else if (name == QLatin1String("FONT SIZE")) {
                bool ok = false;
                const int size = value.trimmed().toInt(&ok);
                if (ok && size > 0) {
                    // One earlier value is kept for each kind of tag, not a stack. From 9 points,
                    // sizes 10 and then 12 leave 10 saved, and a closing tag goes back to 10.
                    savedSize = font.pointSize();
                    font.setPointSize(size);
                }
            } else if (name == QLatin1String("FONT FAMILY")) {
                savedFamily = font.family();
                font.setFamily(value.trimmed());
            } else if (name == QLatin1String("FONT COLOR")) {
                QColor col;
                if (ParseMarkupColor(value, col)) {
                    savedColor = textColor;
                    textColor = col;
                }
            } else if (name == QLatin1String("COLOUR")) {
                QColor col;
                if (ParseMarkupColor(value, col)) {
                    savedBrush = brushColor;
                    brushColor = col;
                }
            } else if (name == QLatin1String("/FONT SIZE"))
                font.setPointSize(savedSize);
            else if (name == QLatin1String("/FONT FAMILY"))
                font.setFamily(savedFamily);
            else if (name == QLatin1String("/FONT COLOR"))
                textColor = savedColor;
            else if (name == QLatin1String("/COLOUR"))
                brushColor = savedBrush;
            continue;
        }
        // Control characters, tabs included, are neither drawn nor given any width.
        if (c.unicode() < 32)
            continue;
        const QFontMetrics fm(font);
        const int w = fm.horizontalAdvance(c);
        // Wraps at any character, not at word ends. right() is the last pixel inside, so in a
        // rectangle from 0 to 99 a character 5 wide still fits at x 95 and one 6 wide moves to the
        // next line.
        if (x + w > aRect.right() + 1) {
            x = aRect.left();
            y += lineHeight;
        }
        if (c == QLatin1Char(' ') && x == aRect.left())
            continue; // no space at the start of a line
        // Without centring, a line that would reach the bottom edge is not drawn, but x still
        // advances, so the result does not depend on the height. In a rectangle 20 high with lines
        // of 16, the first (2 to 18) is drawn and the second is not.
        if (aCentreVertically || y + lineHeight < aRect.bottom() + 1) {
            aCanvas.setFont(font);
            if (brushColor.alpha() > 0)
                aCanvas.fillRect(QRect(x, y, w, lineHeight), brushColor);
            aCanvas.setPen(textColor);
            // drawText expects the baseline. Adding the ascent of the current font lines up the
            // tops of characters of different sizes.
            aCanvas.drawText(QPoint(x, y + fm.ascent()), QString(c));
        }
        x += w;
    }
    aCanvas.restore();
    return x;
}

// ================================================================== TKzStringTree

TKzStringTree::TKzStringTree(QWidget* aParent)
    : QTreeWidget(aParent)
{
    // Without tracking, move events come only while a button is held, and the hot row would not
    // follow the mouse.
    setMouseTracking(true);
    // The view does not take ownership of a delegate; this one is freed because the tree is its
    // QObject parent.
    setItemDelegate(new TKzMarkupDelegate(this));
    // A row that goes takes the hot mark and the last pressed row with it (no
    // notice); clear() removes every row at once through a model reset.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex& aRowsParent, int aFirst, int aLast) {
            // Any removal drops the hot mark and the whole selection order, even if the rows
            // concerned stay. The next selection change fills the order again from the rows still
            // selected.
            FHotNode = nullptr;
            FSelectionOrder.clear();
            // Climbs from the pressed row through its parents, since removing an ancestor frees
            // the pressed row too. With no pressed row the index is invalid and the loop does not
            // run.
            for (QModelIndex i = indexFromItem(FLastMouseDownNode); i.isValid(); i = i.parent())
                if (i.parent() == aRowsParent && i.row() >= aFirst && i.row() <= aLast) {
                    FLastMouseDownNode = nullptr;
                    break;
                }
        });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FHotNode = nullptr;
        FLastMouseDownNode = nullptr;
        FSelectionOrder.clear();
    });
    // The order rows were selected in, for GetLastSelectedEx.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Deselected rows leave the order and new ones go to its end: with A and B listed,
        // dropping A and adding C gives B, C. This hangs on the signal, so a change made while
        // signals are blocked is taken in at the next one that gets through.
        const QList<QTreeWidgetItem*> now = selectedItems();
        FSelectionOrder.removeIf([&](QTreeWidgetItem* aItem) { return !now.contains(aItem); });
        for (QTreeWidgetItem* item : now)
            if (!FSelectionOrder.contains(item))
                FSelectionOrder.append(item);
    });
}

// The base destructor still removes the rows after this class's members are gone. Cutting the
// connections keeps the handlers above from touching them then.
TKzStringTree::~TKzStringTree() { disconnect(model(), nullptr, this, nullptr); }

void TKzStringTree::EnableHotNodeBackgroundColor(const QColor& aBackColor)
{
    HotRowBackgroundColor = aBackColor;
    // Without this flag the colour would be set, but a change of hot row would not ask for a
    // repaint.
    AutoInvalidateChangedHotNodes = true;
}

QObject* TKzStringTree::DataOf(const QTreeWidgetItem* aNode)
{
    return aNode ? aNode->data(0, Qt::UserRole).value<QObject*>() : nullptr;
}

// The object is stored in column 0 under the user role, where DataOf reads it. The row keeps a
// plain pointer and does not own the object, so it must live as long as the row or be replaced
// first. aNode must not be null.
void TKzStringTree::SetData(QTreeWidgetItem* aNode, QObject* aObj)
{
    aNode->setData(0, Qt::UserRole, QVariant::fromValue(aObj));
}

// Steps through the rows depth first, parents before children, and includes folded and hidden
// rows. Null starts at the first row, and null comes back after the last. With A holding A1 and
// A2, followed by B, the order is A, A1, A2, B; from A2 the loop climbs to A to find B.
QTreeWidgetItem* TKzStringTree::NextInTreeOrder(QTreeWidgetItem* aNode) const
{
    if (!aNode)
        return topLevelItem(0);
    if (aNode->childCount() > 0)
        return aNode->child(0);
    for (QTreeWidgetItem* n = aNode; n; n = n->parent()) {
        QTreeWidgetItem* p = n->parent();
        const int idx = p ? p->indexOfChild(n) : indexOfTopLevelItem(n);
        const int count = p ? p->childCount() : topLevelItemCount();
        if (idx + 1 < count)
            return p ? p->child(idx + 1) : topLevelItem(idx + 1);
    }
    return nullptr;
}

QTreeWidgetItem* TKzStringTree::GetTreeNodeByData(const QObject* aObj) const
{
    // A null search would otherwise match the first row that has no object.
    if (!aObj)
        return nullptr;
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (DataOf(n) == aObj)
            return n;
    return nullptr;
}

QTreeWidgetItem* TKzStringTree::GetTreeNodeByCellText(const QString& aCellText, int aColumn) const
{
    // Blank text finds nothing, even if blank cells exist. Other text has to match the whole cell,
    // including case.
    if (aCellText.isEmpty())
        return nullptr;
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (n->text(aColumn) == aCellText)
            return n;
    return nullptr;
}

// Makes aNode the single selected and current row. Null leaves the selection alone, so the Select
// methods that pass on a failed search return false without losing what was selected.
void TKzStringTree::ScrollIntoViewAndSelectNode(QTreeWidgetItem* aNode, bool aCenter)
{
    if (!aNode)
        return;
    clearSelection();
    scrollToItem(aNode, aCenter ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    aNode->setSelected(true);
    // NoUpdate moves the current row without touching the selection just made.
    setCurrentItem(aNode, 0, QItemSelectionModel::NoUpdate);
}

bool TKzStringTree::SelectNodeByData(const QObject* aObj, bool aCenter)
{
    QTreeWidgetItem* n = GetTreeNodeByData(aObj);
    ScrollIntoViewAndSelectNode(n, aCenter);
    return n != nullptr;
}

bool TKzStringTree::SelectByCellText(const QString& aCellText, int aColumn, bool aCenter)
{
    QTreeWidgetItem* n = GetTreeNodeByCellText(aCellText, aColumn);
    ScrollIntoViewAndSelectNode(n, aCenter);
    return n != nullptr;
}

bool TKzStringTree::DeleteNodeByData(const QObject* aObj)
{
    // Deleting the item takes its whole branch out of the tree, but the object it refers to is
    // left alone. Without a match, deleting null does nothing.
    QTreeWidgetItem* n = GetTreeNodeByData(aObj);
    delete n;
    return n != nullptr;
}

bool TKzStringTree::SelectNextNode()
{
    QTreeWidgetItem* cur = currentItem();
    // itemBelow steps through the rows on show, passing over folded and hidden ones. On the last
    // row it gives null, so the selection stays and the result is false.
    QTreeWidgetItem* next = cur && cur->isSelected() ? itemBelow(cur) : nullptr;
    // With no current row, or one that is not selected, the move starts afresh at the first
    // top-level row that is not hidden.
    if (!cur || !cur->isSelected()) {
        for (int i = 0; i < topLevelItemCount() && !next; ++i)
            if (!topLevelItem(i)->isHidden())
                next = topLevelItem(i);
    }
    ScrollIntoViewAndSelectNode(next, false);
    return next != nullptr;
}

bool TKzStringTree::SelectPrevNode()
{
    QTreeWidgetItem* cur = currentItem();
    QTreeWidgetItem* prev = cur && cur->isSelected() ? itemAbove(cur) : nullptr;
    // The fresh start is the last top-level row that is not hidden, not the deepest row of its
    // open branch as in SelectBottommostNode.
    if (!cur || !cur->isSelected()) {
        for (int i = topLevelItemCount() - 1; i >= 0 && !prev; --i)
            if (!topLevelItem(i)->isHidden())
                prev = topLevelItem(i);
    }
    ScrollIntoViewAndSelectNode(prev, false);
    return prev != nullptr;
}

// Has to be asked before the deletion, while the current row still has its neighbours. Null means
// that no other row would remain to select.
QTreeWidgetItem* TKzStringTree::GetNodeToSelectIfCurrentItemIsDeleted() const
{
    QTreeWidgetItem* cur = currentItem();
    return cur && cur->isSelected() ? GetNextOrPrevNode(cur) : topLevelItem(0);
}

void TKzStringTree::SetImageTopSpacing(int aSpacing)
{
    FImageTopSpacing = aSpacing;
    viewport()->update();
}

void TKzStringTree::SetDefaultNodeHeight(int aHeight)
{
    FDefaultNodeHeight = aHeight;
    // This replaces the tree's whole style sheet, so other rules set on this widget are lost with
    // each height change.
    setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(aHeight));
}

// Scales font and row height together; a negative percentage shrinks them. With 10 percent, 10
// points become 11 and a height of 20 becomes 22. Each call works from the rounded result of the
// last, and a small step can round away: 9 points plus 5 percent is 9.45, which stays 9.
void TKzStringTree::ZoomIn(int aIncrementPercent)
{
    const float factor = 1.0f + float(aIncrementPercent) / 100.0f;
    QFont f = font();
    f.setPointSize(int(std::nearbyint(float(f.pointSize()) * factor)));
    setFont(f);
    SetDefaultNodeHeight(int(std::nearbyint(factor * float(FDefaultNodeHeight))));
}

void TKzStringTree::ShowCellPopupEditor(QTreeWidgetItem* aNode, int aColumn)
{
    if (aNode && aColumn >= 0)
        ShowModalTextEditor(aNode->text(aColumn));
}

void TKzStringTree::SetHotNode(QTreeWidgetItem* aNode)
{
    if (aNode == FHotNode)
        return;
    QTreeWidgetItem* old = FHotNode;
    FHotNode = aNode;
    // The member already holds the new row here, so the handler can read either state. Both rows
    // may be null, which stands for no row under the mouse.
    if (OnHotNodeChanged)
        OnHotNodeChanged(old, aNode);
    // drawRow leaves out the hot colour during editing, so a repaint would be of no use then.
    if (AutoInvalidateChangedHotNodes && state() != QAbstractItemView::EditingState)
        viewport()->update();
}

void TKzStringTree::mouseMoveEvent(QMouseEvent* aEvent)
{
    QTreeWidget::mouseMoveEvent(aEvent);
    const QPoint p = aEvent->position().toPoint();
    // A move event at the same point is ignored, which spares the row lookup.
    if (p == FLastMousePoint)
        return;
    FLastMousePoint = p;
    SetHotNode(itemAt(p));
}

void TKzStringTree::leaveEvent(QEvent* aEvent)
{
    // The cursor position is checked because a leave event alone does not end the hot state while
    // the mouse is still inside the viewport. The mark is cleared directly, so OnHotNodeChanged is
    // not called here.
    if (!KeepHotNodeWhenLostFocus
        && !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
        const bool had = FHotNode != nullptr;
        FHotNode = nullptr;
        // A point outside the viewport makes the next move count as new, even where the mouse
        // re-enters at the spot it was last seen.
        FLastMousePoint = QPoint(-1, -1);
        if (had && AutoInvalidateChangedHotNodes)
            viewport()->update();
    }
    QTreeWidget::leaveEvent(aEvent);
}

void TKzStringTree::mousePressEvent(QMouseEvent* aEvent)
{
    // The press is recorded before the base class handles it, so handlers of the signals it raises
    // already see this press and not the one before. Off the rows, the node is null and the column
    // -1.
    FLastMouseDownButton = aEvent->button();
    FMouseButtonsDown = aEvent->buttons();
    const QPoint p = aEvent->position().toPoint();
    FLastMouseDownNode = itemAt(p);
    FLastMouseDownColumn = FLastMouseDownNode ? columnAt(p.x()) : -1;
    FLastMouseDownHit = HitPartAt(p);
    QTreeWidget::mousePressEvent(aEvent);
}

void TKzStringTree::mouseReleaseEvent(QMouseEvent* aEvent)
{
    // On release, buttons() holds those still down, without the one just let go.
    FMouseButtonsDown = aEvent->buttons();
    QTreeWidget::mouseReleaseEvent(aEvent);
}

TKzStringTree::THitPart TKzStringTree::HitPartAt(const QPoint& aPos) const
{
    const QModelIndex index = indexAt(aPos);
    if (!index.isValid())
        return hpNone;
    // In the first column the cell begins after the indentation. With an indentation of 20 and a
    // cell starting at 40, x from 20 to 39 is the expand button if the row has children, and 0 to
    // 19 is blank.
    const QRect cell = visualRect(index);
    // Left of the first column's cell lies the branch area with the button.
    if (aPos.x() < cell.left())
        return index.column() == 0 && model()->hasChildren(index.siblingAtColumn(0))
                && aPos.x() >= cell.left() - indentation()
            ? hpExpandButton
            : hpBlank;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = cell;
    opt.index = index;
    // The features are rebuilt from the model's data, since the style reserves room for a check
    // box, an image or text only when its flag is set. Leaving one out would shift the other
    // rectangles.
    opt.features = QStyleOptionViewItem::None;
    opt.text = index.data(Qt::DisplayRole).toString();
    if (!opt.text.isEmpty())
        opt.features |= QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::CheckStateRole).isValid())
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QVariant deco = index.data(Qt::DecorationRole);
    if (deco.isValid() && !deco.isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        // Without an icon size set on the tree, the style option's own size is kept.
        opt.decorationSize = iconSize().isValid() ? iconSize() : opt.decorationSize;
    }
    const QStyle* st = style();
    if ((opt.features & QStyleOptionViewItem::HasCheckIndicator)
        && st->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this).contains(aPos))
        return hpCheckbox;
    if ((opt.features & QStyleOptionViewItem::HasDecoration)
        && st->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this).contains(aPos))
        return hpIcon;
    if (opt.features & QStyleOptionViewItem::HasDisplay) {
        QRect text = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
        // Only as wide as the text itself (with the style's small margins).
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        // The style's text area can run to the end of the cell, and a click far right of a short
        // text should count as blank. With a margin of 3, text 50 wide is hit over at most 56
        // pixels.
        text.setWidth(
            std::min(text.width(), QFontMetrics(opt.font).horizontalAdvance(opt.text) + 2 * margin));
        if (text.contains(aPos))
            return hpText;
    }
    return hpBlank;
}

// ------------------------------------------------------------------ searches

QTreeWidgetItem* TKzStringTree::GetTreeNodeByInt64PropValue(const char* aPropName, qint64 aPropValue) const
{
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n)) {
        const QObject* obj = DataOf(n);
        if (!obj)
            continue;
        bool ok = false;
        // A missing property, or one that is not a number, leaves ok false, so a search for 0 does
        // not stop at such rows.
        const qint64 v = obj->property(aPropName).toLongLong(&ok);
        if (ok && v == aPropValue)
            return n;
    }
    return nullptr;
}

bool TKzStringTree::SelectNodeByInt64PropValue(const char* aPropName, qint64 aPropValue, bool aCenter)
{
    QTreeWidgetItem* n = GetTreeNodeByInt64PropValue(aPropName, aPropValue);
    ScrollIntoViewAndSelectNode(n, aCenter);
    return n != nullptr;
}

// Counts the direct children, hidden ones included; null as parent means the top level. An index
// past the end also gives null.
QTreeWidgetItem* TKzStringTree::GetNodeByIndex(QTreeWidgetItem* aParent, int aIdx) const
{
    if (aIdx < 0)
        return nullptr;
    return aParent ? aParent->child(aIdx) : topLevelItem(aIdx);
}

bool TKzStringTree::SelectNodeByIndex(int aNodeIndex, QTreeWidgetItem* aParentNode, bool aCenter)
{
    QTreeWidgetItem* n = GetNodeByIndex(aParentNode, aNodeIndex);
    ScrollIntoViewAndSelectNode(n, aCenter);
    return n != nullptr;
}

bool TKzStringTree::SelectTopmostNode()
{
    QTreeWidgetItem* n = nullptr;
    for (int i = 0; i < topLevelItemCount() && !n; ++i)
        if (!topLevelItem(i)->isHidden())
            n = topLevelItem(i);
    ScrollIntoViewAndSelectNode(n, false);
    return n != nullptr;
}

bool TKzStringTree::SelectBottommostNode()
{
    // The last visible row: the last top-level row, then down its expanded branch.
    QTreeWidgetItem* n = nullptr;
    for (int i = topLevelItemCount() - 1; i >= 0 && !n; --i)
        if (!topLevelItem(i)->isHidden())
            n = topLevelItem(i);
    while (n && n->isExpanded() && n->childCount() > 0) {
        QTreeWidgetItem* last = nullptr;
        for (int i = n->childCount() - 1; i >= 0 && !last; --i)
            if (!n->child(i)->isHidden())
                last = n->child(i);
        // All children of this open row are hidden, so the row itself is the lowest one on show.
        if (!last)
            break;
        n = last;
    }
    ScrollIntoViewAndSelectNode(n, false);
    return n != nullptr;
}

// ------------------------------------------------------------------ selection

bool TKzStringTree::SetSelectedFocusedNode(QTreeWidgetItem* aNode, bool aDisableOnChangeEvent)
{
    // The current row is refused even when it is not selected; SelectOnlyOneNodeIfNotSelected
    // relies on this false to select it by hand.
    if (!aNode || aNode == currentItem())
        return false;
    // Blocks every signal of the tree until the selection is done, so the selection order does not
    // hear of this change either.
    if (aDisableOnChangeEvent)
        DisableOnChangeEventHandler();
    clearSelection();
    setCurrentItem(aNode, 0, QItemSelectionModel::NoUpdate);
    aNode->setSelected(true);
    if (aDisableOnChangeEvent)
        EnableOnChangeEventHandler();
    return true;
}

void TKzStringTree::SelectOnlyOneNodeIfNotSelected(QTreeWidgetItem* aNode, bool aScrollIntoView)
{
    // A row that is already the sole selection returns early and raises no change signals.
    if (!aNode || (aNode->isSelected() && selectedItems().size() == 1))
        return;
    clearSelection();
    if (aScrollIntoView)
        scrollToItem(aNode, QAbstractItemView::EnsureVisible);
    if (!SetSelectedFocusedNode(aNode, false))
        aNode->setSelected(true); // it was current already
}

bool TKzStringTree::SelectHotNode(bool aClearFirst)
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    if (FHotNode && sel.size() == 1 && sel.first() == FHotNode)
        return true;
    // With no hot row the selection is cleared whatever aClearFirst says; false then means that
    // nothing was selected.
    if (!FHotNode) {
        clearSelection();
        return false;
    }
    if (aClearFirst)
        clearSelection();
    FHotNode->setSelected(true);
    return true;
}

void TKzStringTree::SelectAllChild(QTreeWidgetItem* aParentNode, bool aClearFirst, bool aRecursive)
{
    if (!aParentNode)
        return;
    if (aClearFirst)
        clearSelection();
    // The parent itself is not selected. Folded and hidden children are selected along with the
    // rest.
    VisitChildNodes(
        aParentNode, [](TKzStringTree*, QTreeWidgetItem* aNode) { aNode->setSelected(true); }, aRecursive);
}

void TKzStringTree::DeSelectNode(QTreeWidgetItem* aNode, bool aRecursiveDeselectChild)
{
    if (!aNode)
        return;
    aNode->setSelected(false);
    if (aRecursiveDeselectChild)
        VisitChildNodes(
            aNode, [](TKzStringTree*, QTreeWidgetItem* aChild) { aChild->setSelected(false); }, true);
}

QTreeWidgetItem* TKzStringTree::GetFocusedSelectedNode() const
{
    QTreeWidgetItem* cur = currentItem();
    return cur && cur->isSelected() ? cur : nullptr;
}

QTreeWidgetItem* TKzStringTree::GetFocusedOrSelectedNode() const
{
    // The current row wins even when it is not selected, unlike in GetFocusedSelectedNode. The
    // walk for a selected row serves only a tree without a current one.
    if (QTreeWidgetItem* cur = currentItem())
        return cur;
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (n->isSelected())
            return n;
    return nullptr;
}

QTreeWidgetItem* TKzStringTree::GetLastSelectedEx() const
{
    // Gives the row that joined the selection last, wherever it stands in the tree.
    return FSelectionOrder.isEmpty() ? nullptr : FSelectionOrder.last();
}

QObject* TKzStringTree::GetSingleSelectedNodeDataAsObject() const
{
    // With several rows selected, the first in tree order decides. If that row has no object the
    // result is null, and later rows are not tried.
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (n->isSelected())
            return DataOf(n);
    return nullptr;
}

QTreeWidgetItem* TKzStringTree::GetNextOrPrevNode(QTreeWidgetItem* aAnchorNode) const
{
    if (!aAnchorNode)
        return topLevelItem(0);
    // The next row outside the anchor's own branch, else the one before it.
    for (QTreeWidgetItem* n = aAnchorNode; n; n = n->parent()) {
        QTreeWidgetItem* p = n->parent();
        const int idx = p ? p->indexOfChild(n) : indexOfTopLevelItem(n);
        const int count = p ? p->childCount() : topLevelItemCount();
        if (idx + 1 < count)
            return p ? p->child(idx + 1) : topLevelItem(idx + 1);
    }
    // Reached when nothing follows the anchor at its own level or any level above. With A holding
    // A1, followed by B, the anchor A gives B and not A1; the anchor B gives the row shown above
    // it, A1 if A is open.
    return itemAbove(aAnchorNode);
}

void TKzStringTree::EnsureFocusedNodeIsSet()
{
    if (currentItem())
        return;
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (n->isSelected()) {
            // NoUpdate gives the tree a current row without changing which rows are selected.
            setCurrentItem(n, 0, QItemSelectionModel::NoUpdate);
            return;
        }
}

void TKzStringTree::EnsureSelectedNodeInView(bool aScrollNodeToVertCenter)
{
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n))
        if (n->isSelected()) {
            scrollToItem(n,
                aScrollNodeToVertCenter ? QAbstractItemView::PositionAtCenter
                                        : QAbstractItemView::EnsureVisible);
            return;
        }
}

void TKzStringTree::GetTopLevelNodes(QList<QTreeWidgetItem*>& aNodeList, bool aSelectedOnly) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!aSelectedOnly || topLevelItem(i)->isSelected())
            aNodeList.append(topLevelItem(i));
}

QString TKzStringTree::GetSelectedNodesAsText(const QString& aSeparator, const QString& aLineFeed) const
{
    QString out;
    for (QTreeWidgetItem* n = NextInTreeOrder(nullptr); n; n = NextInTreeOrder(n)) {
        if (!n->isSelected())
            continue;
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << n->text(c);
        // Each row ends with the line feed, the last one too: two rows with ";" and a newline give
        // "a;b", newline, "c;d", newline. Rows come in tree order, hidden columns are included and
        // cell text is not quoted.
        out += cells.join(aSeparator) + aLineFeed;
    }
    return out;
}

QString TKzStringTree::GetSelectedColumnText(int aColNum) const
{
    QTreeWidgetItem* n = GetFocusedSelectedNode();
    return n ? n->text(aColNum) : QString();
}

// ------------------------------------------------------------------ visiting, expansion, columns

void TKzStringTree::VisitChildNodes(QTreeWidgetItem* aParent,
    const std::function<void(TKzStringTree*, QTreeWidgetItem*)>& aVisitProc, bool aRecursive)
{
    // The count is taken once, so the procedure must not add or remove rows at this level. It may
    // change the children of the row it receives, because they are counted after it returns.
    const int count = aParent ? aParent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = aParent ? aParent->child(i) : topLevelItem(i);
        aVisitProc(this, child);
        if (aRecursive && child->childCount() > 0)
            VisitChildNodes(child, aVisitProc, true);
    }
}

void TKzStringTree::ExpandChildNodes(QTreeWidgetItem* aParent, bool aRecursive)
{
    // Opens the rows below aParent, not aParent itself. The type of the second argument picks the
    // overload: true opens all levels, while 1 is a depth for the method below.
    VisitChildNodes(
        aParent, [](TKzStringTree*, QTreeWidgetItem* aNode) { aNode->setExpanded(true); }, aRecursive);
}

void TKzStringTree::ExpandChildNodes(QTreeWidgetItem* aParent, int aUptoLevel)
{
    // Limited by depth: aUptoLevel levels of rows below aParent (below the
    // top-level rows for nullptr) become visible, deeper ones are folded.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* aNode, int aDepth) {
        const int count = aNode ? aNode->childCount() : topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* child = aNode ? aNode->child(i) : topLevelItem(i);
            if (child->childCount() == 0)
                continue;
            // With aUptoLevel 2, a child of aParent at depth 0 opens (1 < 2), and its children at
            // depth 1 are folded (2 < 2 fails), which leaves two levels in view. A negative limit
            // opens everything. Rows without children are skipped above.
            child->setExpanded(aUptoLevel < 0 || aDepth + 1 < aUptoLevel);
            walk(child, aDepth + 1);
        }
    };
    // The given parent takes the place of level 0. Without one, starting at -1 puts the top-level
    // rows there, so the same limit shows as many levels below them.
    if (aParent) {
        aParent->setExpanded(aUptoLevel != 0);
        walk(aParent, 0);
    } else
        walk(nullptr, -1);
}

bool TKzStringTree::AllParentAreExpanded(QTreeWidgetItem* aNode) const
{
    if (!aNode)
        return false;
    // A top-level row has no parents and gives true. Only folding is checked, not whether a row is
    // hidden.
    for (QTreeWidgetItem* p = aNode->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

bool TKzStringTree::ContainsNode(QTreeWidgetItem* aNode) const
{
    return aNode && aNode->treeWidget() == this;
}

void TKzStringTree::ShowHideColumn(int aCol, bool aShow)
{
    if (aCol >= 0 && aCol < columnCount())
        setColumnHidden(aCol, !aShow);
}

void TKzStringTree::ShowColumnsToTheRight(int aCol, bool aShow)
{
    // Works on column numbers, not on screen positions, so columns the user has dragged elsewhere
    // still count by number. With aCol -1 all columns are affected.
    for (int c = aCol + 1; c < columnCount(); ++c)
        ShowHideColumn(c, aShow);
}

// Remembers whether signals were blocked before, so that EnableOnChangeEventHandler can put that
// back. There is one saved state, so each call needs its Enable before the next Disable, including
// the one inside SetSelectedFocusedNode. A second Disable would save true, and Enable would then
// keep the signals blocked.
void TKzStringTree::DisableOnChangeEventHandler() { FOldSignalsBlocked = blockSignals(true); }

void TKzStringTree::EnableOnChangeEventHandler() { blockSignals(FOldSignalsBlocked); }

void TKzStringTree::StartEditFocusedNode(int aColumn)
{
    if (QTreeWidgetItem* n = currentItem())
        editItem(n, aColumn);
}

QPoint TKzStringTree::GetCellRectLowerLeft(QTreeWidgetItem* aNode, int aColumn, bool aToScreen) const
{
    if (!aNode)
        return {};
    const QRect r = visualItemRect(aNode);
    const QRect cell = visualRect(indexFromItem(aNode, std::max(0, aColumn)));
    // A cell without a valid rectangle, such as one in a hidden column, falls back to the item's
    // own rectangle. bottom() is the last pixel inside, so adding 1 gives the point just below,
    // where a popup can attach.
    const QPoint p(cell.isValid() ? cell.left() : r.left(), (cell.isValid() ? cell : r).bottom() + 1);
    return aToScreen ? viewport()->mapToGlobal(p) : p;
}

QPoint TKzStringTree::GetFocusedCellRectLowerLeft(bool aToScreen) const
{
    return GetCellRectLowerLeft(currentItem(), std::max(0, currentColumn()), aToScreen);
}

bool TKzStringTree::IsTreeUnderMouseCursor() const
{
    // Finds the topmost widget of the program at the cursor, so the tree does not count as under
    // the mouse where another window of the program covers it. The viewport and header count as
    // parts of it.
    const QWidget* w = QApplication::widgetAt(QCursor::pos());
    return w && (w == this || isAncestorOf(w));
}

void TKzStringTree::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    QTreeWidget::mouseDoubleClickEvent(aEvent);
    const QPoint p = aEvent->position().toPoint();
    // The row is looked up after the base handler, since handlers of its double-click signals may
    // have changed the rows.
    QTreeWidgetItem* n = itemAt(p);
    const int col = n ? columnAt(p.x()) : -1;
    if (DblClickToShowPopupEditor && n && col >= 0)
        ShowCellPopupEditor(n, col);
}

void TKzStringTree::drawRow(
    QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    QTreeWidgetItem* item = itemFromIndex(aIndex);
    if (item && !FRowBackgroundConditionList.isEmpty()) {
        QStringList texts;
        for (int c = 0; c < columnCount(); ++c)
            texts << item->text(c);
        // The rules see the text of all columns, hidden ones too. An invalid colour means that the
        // row keeps its normal background.
        const QColor bg = TKzVirtualTreeUtils::RowColorByRules(FRowBackgroundConditionList, texts);
        if (bg.isValid())
            TKzVirtualTreeUtils::DrawTreeNodeFullBackground(*aPainter, aOption.rect, bg);
    }
    // The hot colour is painted after the rule colour and so lies over it. It is left out during
    // editing, as in SetHotNode.
    if (item && item == FHotNode && HotRowBackgroundColor.isValid() && HotRowBackgroundColor.alpha() > 0
        && state() != QAbstractItemView::EditingState)
        TKzVirtualTreeUtils::DrawTreeNodeFullBackground(*aPainter, aOption.rect, HotRowBackgroundColor);
    // The cells come last, so that text and images stand on top of the backgrounds.
    QTreeWidget::drawRow(aPainter, aOption, aIndex);
}
