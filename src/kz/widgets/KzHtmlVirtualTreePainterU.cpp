/*
 * Takes over as the item delegate of a view and lays out and draws the HTML its form supplies for
 * a cell. Painting and measuring both ask the form through CellHtml, and an empty answer sends the
 * cell to the previous delegate. One renderer serves all cells and holds the HTML parsed last, so
 * each use has to parse before it measures or draws.
 */
#include "kz/widgets/KzHtmlVirtualTreePainterU.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

// The previous delegate is read in the initialiser list, before setItemDelegate puts this object
// in its place. It is held by a QPointer: once it is destroyed, plain cells fall back to
// QStyledItemDelegate.
TKzHtmlVirtualTreePainter::TKzHtmlVirtualTreePainter(QAbstractItemView* aTreeView,
    IHtmlTreePainterSupport* aTreeParentForm, const QString& aCssStyles, TKzHtmlGetImageEvent aOnGetImage)
    : QStyledItemDelegate(aTreeView)
    , FSupport(aTreeParentForm)
    , FOldDelegate(aTreeView->itemDelegate())
    , FRenderer(std::make_unique<TKzHtmlRenderer>(aTreeView->font().family(), std::move(aOnGetImage)))
{
    UpdateCssStyles(aCssStyles);
    aTreeView->setItemDelegate(this);
}

TKzHtmlVirtualTreePainter::~TKzHtmlVirtualTreePainter() = default;

void TKzHtmlVirtualTreePainter::UpdateCssStyles(const QString& aCssStyles)
{
    FRenderer->LoadCssFromString(aCssStyles, -1);
}

void TKzHtmlVirtualTreePainter::ResetCachedImages() { FRenderer->ResetCachedImages(); }

QString TKzHtmlVirtualTreePainter::CellHtml(const QModelIndex& aIndex, bool aForMeasuring) const
{
    QString html;
    if (FSupport && aIndex.isValid()) {
        // The form's answer here is not used; only the HTML text decides whether the cell is
        // plain.
        bool handled = false;
        FSupport->GetNodeHtml(aIndex, aIndex.column(), handled, aForMeasuring, html);
    }
    return html;
}

void TKzHtmlVirtualTreePainter::CalcCellCanvasSize(const QModelIndex& aNode, int aColumn,
    int& aCalculatedWidth, int& aCalculatedHeight, int aWidthRestriction, int aHeightRestriction)
{
    aCalculatedWidth = 0;
    aCalculatedHeight = 0;
    const QString html = CellHtml(aNode.siblingAtColumn(aColumn), true);
    if (html.isEmpty() || !FRenderer->ParseHtmlString(html, true))
        return;
    FRenderer->CalcCanvasSize(aCalculatedWidth, aCalculatedHeight, aWidthRestriction, aHeightRestriction);
}

void TKzHtmlVirtualTreePainter::paint(
    QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    const QString html = CellHtml(aIndex, false);
    if (html.isEmpty()) {
        if (FOldDelegate && FOldDelegate != this)
            FOldDelegate->paint(aPainter, aOption, aIndex);
        else
            QStyledItemDelegate::paint(aPainter, aOption, aIndex);
        return;
    }
    // The cell's background, selection, check box and icon as usual; the HTML
    // takes the place of the text.
    QStyleOptionViewItem opt = aOption;
    // Fills in the text, icon, check state and colours from the model. The text is then cleared,
    // or the style would draw it under the HTML.
    initStyleOption(&opt, aIndex);
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, aPainter, w);
    // The same left margin as a plain cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QRect textRect
        = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(margin, 0, -margin, 0);
    // When parsing fails, the cell keeps the background and icon drawn above and shows no text.
    if (!FRenderer->ParseHtmlString(html, true))
        return;
    int width = 0, height = 0;
    FRenderer->CalcCanvasSize(width, height, textRect.width(), 0);
    // Centred vertically in the cell, clipped to it.
    QRect r = textRect;
    // A 20 high text in a 30 high cell starts 5 lower. A text taller than the cell starts at its
    // top and is cut off at the bottom by the clip.
    if (height < r.height())
        r.setTop(r.top() + (r.height() - height) / 2);
    aPainter->save();
    aPainter->setClipRect(textRect);
    FRenderer->DrawParsedHtml(aPainter, r);
    aPainter->restore();
}

QSize TKzHtmlVirtualTreePainter::sizeHint(
    const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    const QSize plain = FOldDelegate && FOldDelegate != this ? FOldDelegate->sizeHint(aOption, aIndex)
                                                             : QStyledItemDelegate::sizeHint(aOption, aIndex);
    const QString html = CellHtml(aIndex, true);
    if (html.isEmpty() || !FRenderer->ParseHtmlString(html, true))
        return plain;
    int width = 0, height = 0;
    // Measured without a width limit, while paint lays the text out in the cell's width.
    FRenderer->CalcCanvasSize(width, height, 0, 0);
    // The larger of both sizes counts, so the HTML never makes a cell smaller than its plain hint:
    // a plain width of 80 and HTML of 100 give 106.
    return QSize(std::max(plain.width(), width + 6), std::max(plain.height(), height + 2));
}
