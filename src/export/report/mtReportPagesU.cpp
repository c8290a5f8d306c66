/*
 * Turns report rows into placed page parts and then paints them. Render drives both steps:
 * Paginate measures the text and records, per page, which lines of which row go where, and
 * DrawPage lays the same text out again and draws just the recorded lines. That works only while
 * both sides use the same font, text and width, which is why LayOut, NotesFont and NotesText are
 * shared by measuring and drawing. Layout is done in report units; the device's resolution enters
 * as a painter scale in Render.
 */
#include "export/report/mtReportPagesU.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <numeric>

namespace {
constexpr double IconGap = 2;

// Device pixels per report unit.
double ScaleOf(QPaintDevice* aDevice) { return aDevice->logicalDpiY() / 96.0; }

// Lays aLayout's text out in lines of aWidth from the top: broken at blanks,
// and inside a word only where the word alone is wider than a line (a long
// run without blanks is printed whole, not cut at the edge). Its height and
// the width of its widest line.
QSizeF LayOut(QTextLayout& aLayout, double aWidth)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    aLayout.setTextOption(option);
    double height = 0, width = 0;
    aLayout.beginLayout();
    for (QTextLine line = aLayout.createLine(); line.isValid(); line = aLayout.createLine()) {
        // The floor of 1 keeps the line width positive when the caller's rectangle has no width.
        line.setLineWidth(std::max(1.0, aWidth));
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    aLayout.endLayout();
    return { width, height };
}

// The text with its line breaks as a layout takes them.
QString ForLayout(const QString& aText)
{
    // CRLF is folded first, otherwise a stray CR would remain before each separator. QTextLayout
    // breaks a line at LineSeparator, not at a plain LF.
    return QString(aText)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(u'\n', QChar::LineSeparator);
}

// Draws the lines [aFirst, aEnd) of aText (aEnd -1: to its last line), laid
// out as LayOut lays it out, from aRect's top; the rectangle they used.
QRectF DrawWrapped(QPainter& aPainter, const QRectF& aRect, const QFont& aFont, const QString& aText,
    int aFirst = 0, int aEnd = -1)
{
    // aRect's width must be the one the lines were counted with in Paginate, or aFirst and aEnd
    // would point at other words.
    QTextLayout layout(ForLayout(aText), aFont);
    LayOut(layout, aRect.width());
    const int end = aEnd < 0 ? layout.lineCount() : std::min(aEnd, layout.lineCount());
    if (aFirst >= end)
        return QRectF(aRect.topLeft(), QSizeF());
    const double top = layout.lineAt(aFirst).y();
    double width = 0, height = 0;
    for (int i = aFirst; i < end; ++i) {
        const QTextLine line = layout.lineAt(i);
        line.draw(&aPainter, aRect.topLeft() - QPointF(0, top));
        width = std::max(width, line.naturalTextWidth());
        height = line.y() + line.height() - top;
    }
    return QRectF(aRect.topLeft(), QSizeF(width, height));
}
}

TmtReportRenderer::TmtReportRenderer(const TmtReportData& aData)
    : FData(aData)
{
    // One size serves the whole report: the widest first icon of the rows, but at least the
    // default 16. Other icons of a row are not looked at; they are drawn scaled to this size.
    for (const TmtReportRow& r : aData.Rows)
        if (!r.Icons.isEmpty())
            FIconSize = std::max(FIconSize, r.Icons.first().width());
}

// Width taken by the icons left of the caption, at most five of them; the rest follow the caption
// in DrawPage. Three icons of 16 take 3 * (16 + 2) = 54.
double TmtReportRenderer::IconsBefore(const TmtReportRow& aRow) const
{
    const qsizetype n = std::min<qsizetype>(aRow.Icons.size(), 5);
    return n * (FIconSize + IconGap);
}

QList<double> TmtReportRenderer::LineHeights(const QFont& aFont, const QString& aText, double aWidth) const
{
    QTextLayout layout(ForLayout(aText), aFont);
    LayOut(layout, aWidth);
    QList<double> heights;
    for (int i = 0; i < layout.lineCount(); ++i)
        heights.append(layout.lineAt(i).height());
    return heights;
}

double TmtReportRenderer::LineHeight(const QFont& aFont) const { return QFontMetricsF(aFont).height(); }

// The row's font made plain and one pixel smaller, but not below 8: 12 becomes 11, 8 stays 8.
QFont TmtReportRenderer::NotesFont(const TmtReportRow& aRow) const
{
    QFont f = aRow.Font;
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setPixelSize(std::max(8, f.pixelSize() - 1));
    return f;
}

QString TmtReportRenderer::NotesText(const TmtReportRow& aRow) const
{
    return FData.NotesLabel + u' '
        + QString(aRow.Notes).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

// Walks the rows with y as the next free position on the last page; newPage resets y, so it must
// be read again after each call. A row yields one TmtPlacedRow per page it touches, with line
// ranges that join up without gaps.
QList<TmtReportPage> TmtReportRenderer::Paginate(const QSizeF& aPageSize, bool aTitleOnFirstPageOnly)
{
    QList<TmtReportPage> pages;
    if (!FData.Cover.isNull()) {
        TmtReportPage cover;
        cover.IsCover = true;
        pages.append(cover);
    }
    const double width = aPageSize.width() - 2 * Margin;
    const double titleH = FData.Title.isEmpty() ? 0 : LineHeight(FData.TitleFont) + 8;
    const bool hasFooter = !FData.Footer.isEmpty() || FData.ShowPageNumber;
    const double footerH = hasFooter ? LineHeight(FData.FooterFont) + 6 : 0;
    const double bottom = aPageSize.height() - Margin - footerH;

    double y = 0;
    bool firstListPage = true;
    auto newPage = [&]() {
        TmtReportPage p;
        // Taken before the page is appended, so it is 1-based and a cover shifts it: the first
        // list page after a cover is number 2.
        p.Number = int(pages.size()) + 1;
        p.ShowTitle = !FData.Title.isEmpty() && (!aTitleOnFirstPageOnly || firstListPage);
        firstListPage = false;
        pages.append(p);
        y = Margin + (p.ShowTitle ? titleH : 0);
    };
    // Makes pages.last() valid for the loop; a report without rows still gets one list page.
    newPage();
    for (int i = 0; i < FData.Rows.size(); ++i) {
        const TmtReportRow& row = FData.Rows[i];
        const double textLeft = row.Indent + IconsBefore(row);
        // Room for five icons is kept free to the right of the caption, whether or not the row has
        // that many. The floor of 40 keeps deeply indented rows from getting a zero or negative
        // width.
        const double textW = std::max(40.0, width - textLeft - 5 * (FIconSize + IconGap));
        const double notesW = std::max(40.0, width - row.Indent);
        // The caption's lines, its last one taller when the caption is lower
        // than a row, then the notes' lines.
        QList<double> captionLines = LineHeights(row.Font, row.Caption, textW);
        // Guarantees the first() and last() used below, and gives the row height a line to be
        // added to.
        if (captionLines.isEmpty())
            captionLines.append(0);
        const double captionText = std::accumulate(captionLines.begin(), captionLines.end(), 0.0);
        captionLines.last() += std::max(0.0, ReportRowHeight - captionText);
        const QList<double> notesLines
            = row.Notes.isEmpty() ? QList<double>() : LineHeights(NotesFont(row), NotesText(row), notesW);
        const double h = std::max<double>(ReportRowHeight, captionText)
            + std::accumulate(notesLines.begin(), notesLines.end(), 0.0);
        // A row that does not fit starts a new page; one taller than a page
        // starts where it is and goes on, line by line, on the pages after.
        const double pageRoom
            = bottom - (Margin + (FData.Title.isEmpty() || aTitleOnFirstPageOnly ? 0 : titleH));
        // Breaks before the row if it fits whole on a fresh page, or if not even its first line
        // fits here. With bottom 1000 and y 900, a row of 300 moves on, while one of 2000 starts
        // here and is split. The check for existing rows avoids leaving a page blank.
        if (y + h > bottom && !pages.last().Rows.isEmpty()
            && (h <= pageRoom || y + captionLines.first() > bottom))
            newPage();
        TmtPlacedRow placed;
        placed.Row = i;
        const auto place = [&] {
            QRectF r;
            if (placed.CaptionEnd != placed.CaptionFirst)
                r = placed.CaptionRect;
            if (placed.NotesEnd != placed.NotesFirst)
                r = r.isNull() ? placed.NotesRect : r.united(placed.NotesRect);
            // Spans from the indent to the right margin whatever the text's width; DrawPage starts
            // the leading icons at its left edge.
            placed.Rect = QRectF(Margin + row.Indent, r.top(), width - row.Indent, r.height());
            pages.last().Rows.append(placed);
        };
        // The caption's lines, then the notes' lines, as many on a page as fit.
        placed.CaptionRect = QRectF(Margin + textLeft, y, textW, 0);
        // The ranges start out empty. The struct's default end of -1 means "to the last line" and
        // would not work as a running count.
        placed.CaptionEnd = 0;
        placed.NotesFirst = placed.NotesEnd = 0;
        for (int k = 0; k < captionLines.size(); ++k) {
            // The second condition puts at least one line on a page, so a line taller than the
            // page is placed anyway instead of causing page after page.
            if (y + captionLines[k] > bottom && placed.CaptionEnd > placed.CaptionFirst) {
                placed.NotesEnd = 0;
                place();
                newPage();
                placed.CaptionFirst = placed.CaptionEnd;
                placed.CaptionRect = QRectF(Margin + textLeft, y, textW, 0);
            }
            placed.CaptionRect.setHeight(placed.CaptionRect.height() + captionLines[k]);
            placed.CaptionEnd = k + 1;
            y += captionLines[k];
        }
        if (!notesLines.isEmpty()) {
            placed.NotesRect = QRectF(Margin + row.Indent, y, notesW, 0);
            for (int k = 0; k < notesLines.size(); ++k) {
                // If the caption filled the page, this is true before any notes line is placed;
                // the part stored then holds the caption alone and the notes begin on the next
                // page.
                if (y + notesLines[k] > bottom
                    && (placed.NotesEnd > placed.NotesFirst || placed.CaptionEnd > placed.CaptionFirst)) {
                    place();
                    newPage();
                    // Empties the caption range, so that the continuation draws notes only and
                    // repeats neither caption nor icons.
                    placed.CaptionFirst = placed.CaptionEnd;
                    placed.CaptionRect = QRectF();
                    placed.NotesFirst = placed.NotesEnd;
                    placed.NotesRect = QRectF(Margin + row.Indent, y, notesW, 0);
                }
                placed.NotesRect.setHeight(placed.NotesRect.height() + notesLines[k]);
                placed.NotesEnd = k + 1;
                y += notesLines[k];
            }
        }
        // Stores the row's last part, which for an unsplit row is the whole row.
        place();
    }
    return pages;
}

// Expects the painter already scaled to report units, and the same aPageSize that Paginate was
// given.
void TmtReportRenderer::DrawPage(QPainter& aPainter, const TmtReportPage& aPage, const QSizeF& aPageSize)
{
    const QRectF content(Margin, Margin, aPageSize.width() - 2 * Margin, aPageSize.height() - 2 * Margin);
    if (aPage.IsCover) {
        // Fits the picture inside the margins, enlarging or shrinking it: 1000 x 500 on A4 becomes
        // about 718 x 359. The cover returns early and so shows no title, footer or number.
        QSizeF s = QSizeF(FData.Cover.size()).scaled(content.size(), Qt::KeepAspectRatio);
        const QRectF target(content.center().x() - s.width() / 2, content.center().y() - s.height() / 2,
            s.width(), s.height());
        aPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        aPainter.drawImage(target, FData.Cover);
        return;
    }
    aPainter.setPen(Qt::black);
    if (aPage.ShowTitle) {
        aPainter.setFont(FData.TitleFont);
        // The height is merely large; with AlignTop just the upper edge decides where the title
        // goes.
        aPainter.drawText(QRectF(content.left(), content.top(), content.width(), 1e4),
            Qt::AlignHCenter | Qt::AlignTop, FData.Title);
    }
    for (const TmtPlacedRow& p : aPage.Rows) {
        const TmtReportRow& row = FData.Rows[p.Row];
        if (p.CaptionEnd != p.CaptionFirst) {
            // The icons stand beside the caption's first line.
            const bool firstLine = p.CaptionFirst == 0;
            double x = p.Rect.left();
            const double iconTop = p.CaptionRect.top() + std::max(0.0, (ReportRowHeight - FIconSize) / 2.0);
            for (int k = 0; firstLine && k < row.Icons.size() && k < 5; ++k, x += FIconSize + IconGap)
                aPainter.drawImage(QRectF(x, iconTop, FIconSize, FIconSize), row.Icons[k]);
            aPainter.setFont(row.Font);
            const QRectF used
                = DrawWrapped(aPainter, p.CaptionRect, row.Font, row.Caption, p.CaptionFirst, p.CaptionEnd);
            // The icons from the sixth on follow the widest caption line drawn on this page, not
            // the full caption width.
            x = std::max(p.CaptionRect.left(), used.right()) + IconGap;
            for (int k = 5; firstLine && k < row.Icons.size() && k < ReportMaxIcons;
                 ++k, x += FIconSize + IconGap)
                aPainter.drawImage(QRectF(x, iconTop, FIconSize, FIconSize), row.Icons[k]);
        }
        if (p.NotesEnd != p.NotesFirst && !row.Notes.isEmpty())
            DrawWrapped(aPainter, p.NotesRect, NotesFont(row), NotesText(row), p.NotesFirst, p.NotesEnd);
    }
    // The footer's line at the foot of the page's content, below every row.
    const double footerH = LineHeight(FData.FooterFont);
    // Paginate stops rows 6 units above this rectangle when there is a footer or page number.
    const QRectF footer(content.left(), content.bottom() - footerH, content.width(), footerH);
    aPainter.setFont(FData.FooterFont);
    if (!FData.Footer.isEmpty())
        aPainter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, FData.Footer);
    if (FData.ShowPageNumber)
        aPainter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QString::number(aPage.Number));
}

int TmtReportRenderer::Render(QPagedPaintDevice* aDevice)
{
    // The device's own margins are set to zero because the page size passed on is the full sheet
    // and Margin is already applied inside it.
    aDevice->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QSizeF page = A4Size();
    const QList<TmtReportPage> pages = Paginate(page, false);
    QPainter painter;
    if (!painter.begin(aDevice))
        return 0;
    // A device of 1200 dpi gives 12.5 pixels per report unit.
    const double s = ScaleOf(aDevice);
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning the painter already opens the first page, so a new one is asked for from the
        // second on.
        if (i > 0 && !aDevice->newPage()) {
            painter.end();
            return 0;
        }
        // Without save and restore the scale would multiply from page to page.
        painter.save();
        painter.scale(s, s);
        DrawPage(painter, pages[i], page);
        painter.restore();
    }
    return painter.end() ? int(pages.size()) : 0;
}
