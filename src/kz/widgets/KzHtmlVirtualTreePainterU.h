#pragma once

// Draws HTML into the cells of an item view: the form that owns the view
// answers each cell's HTML (IHtmlTreePainterSupport); a cell without HTML is
// drawn as before by the view's previous delegate. Row heights follow the
// HTML's laid-out size. GUI thread only.

#include "kz/KzBaseHtmlRendererU.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

class IHtmlTreePainterSupport {
public:
    virtual ~IHtmlTreePainterSupport() = default;
    // The HTML of a cell ("" for a plain cell); aForMeasuring is true when
    // only its size is wanted. aHandled may be set by the form for its own use.
    virtual void GetNodeHtml(
        const QModelIndex& aNode, int aColumn, bool& aHandled, bool aForMeasuring, QString& aHtml)
        = 0;
};

class TKzHtmlVirtualTreePainter : public QStyledItemDelegate {
public:
    // Draws aTreeView's HTML cells from now on (the view's previous delegate
    // keeps the plain cells); the renderer takes the view's font and aOnGetImage.
    TKzHtmlVirtualTreePainter(QAbstractItemView* aTreeView, IHtmlTreePainterSupport* aTreeParentForm,
        const QString& aCssStyles, TKzHtmlGetImageEvent aOnGetImage);
    ~TKzHtmlVirtualTreePainter() override;

    void UpdateCssStyles(const QString& aCssStyles);
    void ResetCachedImages();
    // The size of the cell's HTML laid out within the restrictions (0 or
    // less: none); 0 x 0 for a plain cell.
    virtual void CalcCellCanvasSize(const QModelIndex& aNode, int aColumn, int& aCalculatedWidth,
        int& aCalculatedHeight, int aWidthRestriction, int aHeightRestriction);

    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

private:
    QString CellHtml(const QModelIndex& aIndex, bool aForMeasuring) const;

    IHtmlTreePainterSupport* FSupport;
    QPointer<QAbstractItemDelegate> FOldDelegate;
    std::unique_ptr<TKzHtmlRenderer> FRenderer;
};
