/*
 * Follows the mouse over the table and shows the cell under it as a link. Mouse moves and leaving
 * the widget both end in SetHot, which stores the cell, asks for a repaint of the old and the new
 * one and picks the cursor. The delegate reads the stored cell back while painting.
 */
#include "panels/links/mtLinkGridU.h"

#include "view/base/BaseForm.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TUnderlineDelegate : public QStyledItemDelegate {
public:
    explicit TUnderlineDelegate(TmtLinkGrid* aGrid)
        : QStyledItemDelegate(aGrid)
        , FGrid(aGrid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        if (aIndex == FGrid->HotIndex() && FGrid->IsTextColumn(aIndex.column()))
            aOption->font.setUnderline(true);
    }

private:
    TmtLinkGrid* FGrid;
};

} // namespace

TmtLinkGrid::TmtLinkGrid(QWidget* aParent)
    : QTableView(aParent)
{
    setShowGrid(false);
    setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); }"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(TmtFormSupport::ScaleControlSize(24));
    horizontalHeader()->setMinimumHeight(TmtFormSupport::ScaleControlSize(26));
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events come only while a button is held, and the underline would not
    // follow the mouse.
    setMouseTracking(true);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The view does not take ownership of a delegate; the grid passed as parent frees it.
    setItemDelegate(new TUnderlineDelegate(this));
}

void TmtLinkGrid::SetEmptyText(const QString& aText)
{
    FEmptyText = aText;
    viewport()->update();
}

void TmtLinkGrid::paintEvent(QPaintEvent* aEvent)
{
    QTableView::paintEvent(aEvent);
    if (model() && model()->rowCount() > 0)
        return;
    // A scroll area's paint events are for its viewport, so the painter must open there and not on
    // the grid.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const int d = TmtFormSupport::ScaleControlSize(5);
    // With d = 5, a viewport 200 pixels wide leaves 190 for the wrapped text.
    p.drawText(QRect(d, d, viewport()->width() - 2 * d, viewport()->height() - 2 * d),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FEmptyText);
}

void TmtLinkGrid::SetHot(const QModelIndex& aIndex)
{
    if (aIndex == FHot)
        return;
    // Kept because FHot is overwritten next and the old cell needs a repaint to lose its
    // underline.
    const QModelIndex old = FHot;
    FHot = aIndex;
    if (old.isValid())
        update(old);
    if (aIndex.isValid())
        update(aIndex);
    viewport()->setCursor(
        aIndex.isValid() && IsTextColumn(aIndex.column()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TmtLinkGrid::mouseMoveEvent(QMouseEvent* aEvent)
{
    SetHot(indexAt(aEvent->position().toPoint()));
    QTableView::mouseMoveEvent(aEvent);
}

void TmtLinkGrid::leaveEvent(QEvent* aEvent)
{
    SetHot(QModelIndex());
    QTableView::leaveEvent(aEvent);
}
