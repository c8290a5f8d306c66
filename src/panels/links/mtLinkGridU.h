#pragma once

// The grid of the hyperlink and attachment sidebars: a table view with
// horizontal lines only, no vertical header, a hint painted while it has no
// rows ("No hyperlinks..."), and the text cell under the mouse underlined like
// a link. Rows are the model's; the grid keeps no copy.

#include <QPersistentModelIndex>
#include <QSet>
#include <QTableView>

class TmtLinkGrid : public QTableView {
    Q_OBJECT
public:
    explicit TmtLinkGrid(QWidget* aParent = nullptr);

    // Painted at (5, 5) (scaled) while the grid has no rows.
    void SetEmptyText(const QString& aText);
    const QString& EmptyText() const { return FEmptyText; }
    // Columns whose cells are underlined under the mouse.
    void SetTextColumns(const QSet<int>& aColumns) { FTextColumns = aColumns; }
    // The cell under the mouse (invalid when none).
    QModelIndex HotIndex() const { return FHot; }
    bool IsTextColumn(int aColumn) const { return FTextColumns.contains(aColumn); }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    void SetHot(const QModelIndex& aIndex);

    QString FEmptyText;
    QSet<int> FTextColumns;
    QPersistentModelIndex FHot;
};
