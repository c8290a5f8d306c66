#pragma once

// The paginating renderer of the topic-list report: an A4 cover page with the
// map picture (when there is one) and then the rows, each placed at its
// indent, a new page started whenever a row does not fit in what is left of
// the page. A row taller than a whole page is split between its lines and
// goes on at the top of the next page. Every list page carries the title at
// the top (or only the first page, for the endless-page formats) and the
// footer and page number at the bottom, below every row. Lengths are report
// units (1/96 inch); the renderer scales to the device's resolution.

#include "export/report/mtReportU.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// A row, or the part of a row that is on one page: the lines
// [First, End) of its caption and of its notes (End -1: to the last line).
struct TmtPlacedRow {
    int Row = 0; // index into TmtReportData::Rows
    QRectF Rect; // what the row takes on the page, page coordinates in report units
    QRectF CaptionRect; // the caption text; empty when none of it is on the page
    QRectF NotesRect; // the notes text; empty without notes or none of them on the page
    int CaptionFirst = 0;
    int CaptionEnd = -1;
    int NotesFirst = 0;
    int NotesEnd = -1;
};

struct TmtReportPage {
    bool IsCover = false;
    bool ShowTitle = false;
    int Number = 1; // 1-based, the cover counted
    QList<TmtPlacedRow> Rows;
};

class TmtReportRenderer {
public:
    // aData must outlive the renderer.
    explicit TmtReportRenderer(const TmtReportData& aData);

    // Page margins in report units (10 mm).
    static constexpr double Margin = 37.8;
    // A4 in report units.
    static QSizeF A4Size() { return QSizeF(210.0 / 25.4 * 96.0, 297.0 / 25.4 * 96.0); }

    // Lays the report out on pages of aPageSize (report units). With
    // aTitleOnFirstPageOnly the title is drawn on the first list page only.
    QList<TmtReportPage> Paginate(const QSizeF& aPageSize, bool aTitleOnFirstPageOnly);
    // Lays out and draws every page on aDevice (a QPdfWriter or QPrinter, set to
    // A4 by the caller); the number of pages, 0 when the painter cannot start,
    // a page cannot be added or the device cannot be finished.
    int Render(QPagedPaintDevice* aDevice);
    // Draws one page with aPainter scaled to report units.
    void DrawPage(QPainter& aPainter, const TmtReportPage& aPage, const QSizeF& aPageSize);

private:
    double IconsBefore(const TmtReportRow& aRow) const;
    // Fonts of the report data are sized in pixels (report units), so metrics
    // need no device. The heights of the lines aText is laid out in at aWidth.
    QList<double> LineHeights(const QFont& aFont, const QString& aText, double aWidth) const;
    double LineHeight(const QFont& aFont) const;
    QFont NotesFont(const TmtReportRow& aRow) const;
    QString NotesText(const TmtReportRow& aRow) const;

    const TmtReportData& FData;
    int FIconSize = 16;
};
