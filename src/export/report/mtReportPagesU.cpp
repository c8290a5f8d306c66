#include "export/report/mtReportPagesU.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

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
    return QString(aText)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(u'\n', QChar::LineSeparator);
}

// Draws aText into aRect as LayOut lays it out; the rectangle it used.
QRectF DrawWrapped(QPainter& aPainter, const QRectF& aRect, const QFont& aFont, const QString& aText)
{
    QTextLayout layout(ForLayout(aText), aFont);
    const QSizeF used = LayOut(layout, aRect.width());
    layout.draw(&aPainter, aRect.topLeft());
    return QRectF(aRect.topLeft(), used);
}
}

TmtReportRenderer::TmtReportRenderer(const TmtReportData& aData)
    : FData(aData)
{
    for (const TmtReportRow& r : aData.Rows)
        if (!r.Icons.isEmpty())
            FIconSize = std::max(FIconSize, r.Icons.first().width());
}

double TmtReportRenderer::IconsBefore(const TmtReportRow& aRow) const
{
    const qsizetype n = std::min<qsizetype>(aRow.Icons.size(), 5);
    return n * (FIconSize + IconGap);
}

double TmtReportRenderer::TextHeight(const QFont& aFont, const QString& aText, double aWidth) const
{
    QTextLayout layout(ForLayout(aText), aFont);
    return LayOut(layout, aWidth).height();
}

double TmtReportRenderer::LineHeight(const QFont& aFont) const { return QFontMetricsF(aFont).height(); }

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
        p.Number = int(pages.size()) + 1;
        p.ShowTitle = !FData.Title.isEmpty() && (!aTitleOnFirstPageOnly || firstListPage);
        firstListPage = false;
        pages.append(p);
        y = Margin + (p.ShowTitle ? titleH : 0);
    };
    newPage();
    for (int i = 0; i < FData.Rows.size(); ++i) {
        const TmtReportRow& row = FData.Rows[i];
        const double textLeft = row.Indent + IconsBefore(row);
        const double textW = std::max(40.0, width - textLeft - 5 * (FIconSize + IconGap));
        const double captionH = std::max<double>(ReportRowHeight, TextHeight(row.Font, row.Caption, textW));
        const double notesW = std::max(40.0, width - row.Indent);
        const double notesH = row.Notes.isEmpty() ? 0 : TextHeight(NotesFont(row), NotesText(row), notesW);
        const double h = captionH + notesH;
        // A row that does not fit starts a new page; one taller than a page is cut.
        if (y + h > bottom && !pages.last().Rows.isEmpty())
            newPage();
        TmtPlacedRow placed;
        placed.Row = i;
        placed.Rect = QRectF(Margin + row.Indent, y, width - row.Indent, h);
        placed.CaptionRect = QRectF(Margin + textLeft, y, textW, captionH);
        if (notesH > 0)
            placed.NotesRect = QRectF(Margin + row.Indent, y + captionH, notesW, notesH);
        pages.last().Rows.append(placed);
        y += h;
    }
    return pages;
}

void TmtReportRenderer::DrawPage(QPainter& aPainter, const TmtReportPage& aPage, const QSizeF& aPageSize)
{
    const QRectF content(Margin, Margin, aPageSize.width() - 2 * Margin, aPageSize.height() - 2 * Margin);
    if (aPage.IsCover) {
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
        aPainter.drawText(QRectF(content.left(), content.top(), content.width(), 1e4),
            Qt::AlignHCenter | Qt::AlignTop, FData.Title);
    }
    for (const TmtPlacedRow& p : aPage.Rows) {
        const TmtReportRow& row = FData.Rows[p.Row];
        double x = p.Rect.left();
        const double iconTop = p.CaptionRect.top() + std::max(0.0, (ReportRowHeight - FIconSize) / 2.0);
        for (int k = 0; k < row.Icons.size() && k < 5; ++k, x += FIconSize + IconGap)
            aPainter.drawImage(QRectF(x, iconTop, FIconSize, FIconSize), row.Icons[k]);
        aPainter.setFont(row.Font);
        const QRectF used = DrawWrapped(aPainter, p.CaptionRect, row.Font, row.Caption);
        x = std::max(p.CaptionRect.left(), used.right()) + IconGap;
        for (int k = 5; k < row.Icons.size() && k < ReportMaxIcons; ++k, x += FIconSize + IconGap)
            aPainter.drawImage(QRectF(x, iconTop, FIconSize, FIconSize), row.Icons[k]);
        if (!p.NotesRect.isEmpty()) {
            DrawWrapped(aPainter, p.NotesRect, NotesFont(row), NotesText(row));
        }
    }
    const double footerTop = content.bottom() - 16;
    aPainter.setFont(FData.FooterFont);
    if (!FData.Footer.isEmpty())
        aPainter.drawText(QRectF(content.left(), footerTop, content.width(), 20),
            Qt::AlignLeft | Qt::AlignBottom, FData.Footer);
    if (FData.ShowPageNumber)
        aPainter.drawText(QRectF(content.left(), footerTop, content.width(), 20),
            Qt::AlignRight | Qt::AlignBottom, QString::number(aPage.Number));
}

int TmtReportRenderer::Render(QPagedPaintDevice* aDevice)
{
    aDevice->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QSizeF page = A4Size();
    const QList<TmtReportPage> pages = Paginate(page, false);
    QPainter painter;
    if (!painter.begin(aDevice))
        return 0;
    const double s = ScaleOf(aDevice);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            aDevice->newPage();
        painter.save();
        painter.scale(s, s);
        DrawPage(painter, pages[i], page);
        painter.restore();
    }
    painter.end();
    return int(pages.size());
}
