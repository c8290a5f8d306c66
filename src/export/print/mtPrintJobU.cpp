#include "export/print/mtPrintJobU.h"

#include "export/print/mtMapPictureU.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QElapsedTimer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace {

// A band is small enough that drawing it and handing it to the printer
// takes a few milliseconds: at most this many pixels, and at most this much
// of the map (square inches; a map scaled down far has many topics on few
// pixels, and drawing a topic costs time at any size).
constexpr double kBandPixels = 128.0 * 1024;
constexpr double kBandMapArea = 64;
// Bands overlap by this many of their pixels, so no seam shows between them.
constexpr double kBandOverlapPx = 2;

QSizeF PaintInch(QPagedPaintDevice* aPrinter, const QRectF& aPaint)
{
    const double device = TmtMapPrintJob::Resolution(aPrinter);
    return QSizeF(aPaint.width() / device, aPaint.height() / device);
}

double PaperScaleOf(const QSizeF& aPaintInch, const QRectF& aAreaInch)
{
    return std::min(
        { 1.0, aPaintInch.width() / aAreaInch.width(), aPaintInch.height() / aAreaInch.height() });
}

} // namespace

double TmtMapPrintJob::Resolution(QPagedPaintDevice* aPrinter)
{
    // A printer's and a PDF writer's own resolution; both answer it as their
    // logical resolution too.
    if (auto* printer = dynamic_cast<QPrinter*>(aPrinter))
        return printer->resolution();
    if (auto* pdf = dynamic_cast<QPdfWriter*>(aPrinter))
        return pdf->resolution();
    return aPrinter->logicalDpiX();
}

void TmtMapPrintJob::SetCaption(QPagedPaintDevice* aPrinter, const QString& aCaption)
{
    if (auto* printer = dynamic_cast<QPrinter*>(aPrinter))
        printer->setDocName(aCaption);
    else if (auto* pdf = dynamic_cast<QPdfWriter*>(aPrinter))
        pdf->setTitle(aCaption);
}

void TmtMapPrintJob::NewSheet(QPagedPaintDevice* aPrinter, int aSheet)
{
    if (!aPrinter->newPage())
        throw Exception(QStringLiteral("sheet %1 could not be started").arg(aSheet));
}

void TmtMapPrintJob::EndPrint(QPainter& aPainter)
{
    if (!aPainter.end())
        throw Exception(QStringLiteral("the print could not be finished"));
}

QRectF TmtMapPrintJob::SetUpSheet(QPagedPaintDevice* aPrinter, double aWidthInch, double aHeightInch)
{
    const QMarginsF margins(TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm, TmtMapPrintPage::MarginMm,
        TmtMapPrintPage::MarginMm);
    aPrinter->setPageMargins(margins, QPageLayout::Millimeter);
    aPrinter->setPageOrientation(aWidthInch > aHeightInch ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF area = aPrinter->pageLayout().paintRectPixels(int(Resolution(aPrinter)));
    return QRectF(0, 0, area.width(), area.height());
}

QSize TmtMapPrintJob::GridFor(const QSizeF& aFull, const QSizeF& aPaint)
{
    return QSize(std::max(1, int(std::ceil(aFull.width() / aPaint.width() - 1e-9))),
        std::max(1, int(std::ceil(aFull.height() / aPaint.height() - 1e-9))));
}

double TmtMapPrintJob::ScaleOnPaper(QPagedPaintDevice* aPrinter, const QRectF& aAreaInch)
{
    const QRectF paint = SetUpSheet(aPrinter, aAreaInch.width(), aAreaInch.height());
    return PaperScaleOf(PaintInch(aPrinter, paint), aAreaInch);
}

QSize TmtMapPrintJob::SplitGrid(QPagedPaintDevice* aPrinter, const QRectF& aAreaInch)
{
    const QRectF paint = SetUpSheet(aPrinter, aAreaInch.width(), aAreaInch.height());
    return GridFor(aAreaInch.size(), PaintInch(aPrinter, paint));
}

TmtMapPrintJob::TmtMapPrintJob(QPagedPaintDevice* aPrinter, TMindMap* aMap, const QRectF& aAreaInch,
    const QString& aCaption, TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg)
    : FPrinter(aPrinter)
    , FMap(aMap)
    , FArea(aAreaInch)
    , FMode(aPrintMode)
    , FWhiteBg(aWhiteBg)
    , FMapPainter(std::make_unique<TMMPainter>())
{
    if (FArea.width() <= 0 || FArea.height() <= 0)
        throw Exception(QStringLiteral("The map has nothing to draw"));
    SetCaption(FPrinter, aCaption);
    FPaint = SetUpSheet(FPrinter, FArea.width(), FArea.height());
    const QSizeF paintInch = PaintInch(FPrinter, FPaint);
    const double dpi = std::max(aDpi, TmtScreenDpi::PixPerInchX());
    // Scaled down to the paper when larger: drawn with the resolution's
    // pixels per inch of paper, so a map of any size costs one sheet's pixels.
    FScale = FMode == pmScale ? PaperScaleOf(paintInch, FArea) : 1.0;
    FPpi = dpi * FScale;
    FGrid = FMode == pmScale ? QSize(1, 1) : GridFor(FArea.size(), paintInch);
    // Bands of a full sheet; a sheet at the right or bottom edge that is not
    // full takes as many, thinner ones.
    const double mapW = std::min(FArea.width(), paintInch.width() / FScale);
    const double mapH = std::min(FArea.height(), paintInch.height() / FScale);
    const double sheetH = mapH * FPpi;
    FBandsPerSheet = std::max({ 1, int(std::ceil(mapW * FPpi * sheetH / kBandPixels)),
        int(std::ceil(mapW * mapH / kBandMapArea)) });
    // A band is a few pixels high at least.
    FBandsPerSheet = std::min(FBandsPerSheet, std::max(1, int(sheetH / 4)));
    if (!FPainter.begin(FPrinter))
        throw Exception(QStringLiteral("The printer could not be started"));
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform);
}

TmtMapPrintJob::~TmtMapPrintJob()
{
    if (FPainter.isActive()) {
        // A PDF writer cannot abort: its file is dropped by whoever made it.
        if (auto* printer = dynamic_cast<QPrinter*>(FPrinter))
            printer->abort();
        FPainter.end();
    }
}

void TmtMapPrintJob::SheetPlace(int aIndex, QRectF& aMapInch, QRectF& aDevice) const
{
    const double device = Resolution(FPrinter);
    if (FMode == pmScale) {
        aMapInch = FArea;
        const QSizeF s(FArea.width() * FScale * device, FArea.height() * FScale * device);
        aDevice = QRectF(FPaint.left() + (FPaint.width() - s.width()) / 2,
            FPaint.top() + (FPaint.height() - s.height()) / 2, s.width(), s.height());
        return;
    }
    const QSizeF paintInch = PaintInch(FPrinter, FPaint);
    const int r = aIndex / FGrid.width(), c = aIndex % FGrid.width();
    aMapInch = QRectF(FArea.left() + c * paintInch.width(), FArea.top() + r * paintInch.height(),
        std::min(paintInch.width(), FArea.width() - c * paintInch.width()),
        std::min(paintInch.height(), FArea.height() - r * paintInch.height()));
    aDevice = QRectF(0, 0, aMapInch.width() * device, aMapInch.height() * device);
}

void TmtMapPrintJob::DrawBand()
{
    QRectF map, device;
    SheetPlace(FSheet, map, device);
    const double y0 = map.top() + map.height() * FBand / FBandsPerSheet;
    const double y1 = map.top() + map.height() * (FBand + 1) / FBandsPerSheet;
    // Down a little into the next band, which is drawn over it.
    const double bottom = std::min(map.bottom(), y1 + kBandOverlapPx / FPpi);
    const QRectF band(map.left(), y0, map.width(), bottom - y0);
    const TmtMapAreaPicture picture = MmDrawMapAreaPart(FMap, band, FPpi, FWhiteBg, *FMapPainter);
    const double k = device.height() / map.height();
    FPainter.drawImage(
        QRectF(device.left(), device.top() + (y0 - map.top()) * k, device.width(), band.height() * k),
        picture.Image, picture.Source);
}

bool TmtMapPrintJob::Step(int aBudgetMs)
{
    if (FFinished)
        return true;
    QElapsedTimer clock;
    clock.start();
    do {
        if (FBand == FBandsPerSheet) {
            FBand = 0;
            ++FSheet;
            if (FSheet == Sheets()) {
                FFinished = true;
                EndPrint(FPainter);
                return true;
            }
            NewSheet(FPrinter, FSheet + 1);
        }
        DrawBand();
        ++FBand;
    } while (clock.elapsed() < aBudgetMs);
    return false;
}
