#pragma once

// One print of an area of a map, a band at a time: every sheet is drawn in
// horizontal bands, each band of the map drawn at the print resolution and
// put on the sheet before the next one is drawn, so a print of any size is
// made in steps of a few milliseconds between which the window answers (and
// the person may stop it), and no picture larger than a band is ever held.
//
// Sheets: in the scale mode one sheet of the printer's paper showing the
// whole area, scaled down when it is larger than the paper (a map that fits
// keeps its size), centred; in the split mode the area at its own size cut
// into as many sheets as it needs, row by row. Every sheet has the margins
// of TmtMapPrintPage; landscape when the area is wider than high.
//
// GUI thread only (it draws the map); the map must not change while the
// job runs.

#include "export/print/mtPrintMapU.h"

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <algorithm>
#include <memory>

class QPrinter;
class TMindMap;
class TMMPainter;

class TmtMapPrintJob {
public:
    // Sets aPrinter's sheet up and starts painting on it (raises Exception
    // when the printer cannot start). aAreaInch: the part of the map (see
    // MmMapPictureArea); aDpi: pixels per inch of the map on paper, never
    // below the screen's resolution.
    TmtMapPrintJob(QPrinter* aPrinter, TMindMap* aMap, const QRectF& aAreaInch, const QString& aCaption,
        TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg);
    // A job that has not drawn its last band is aborted: nothing of it
    // reaches the printer.
    ~TmtMapPrintJob();
    TmtMapPrintJob(const TmtMapPrintJob&) = delete;
    TmtMapPrintJob& operator=(const TmtMapPrintJob&) = delete;

    int Sheets() const { return FGrid.width() * FGrid.height(); }
    // The sheet being drawn, from 1.
    int Sheet() const { return std::min(Sheets(), FSheet + 1); }
    // The bands of all sheets, and those drawn so far.
    int Bands() const { return FBandsPerSheet * Sheets(); }
    int BandsDone() const { return FSheet * FBandsPerSheet + FBand; }
    bool Finished() const { return FFinished; }

    // Draws bands for about aBudgetMs milliseconds (at least one); true
    // once the last band is drawn and the printer has the whole print.
    bool Step(int aBudgetMs = 20);

    // Sets aPrinter up for an area of aWidthInch x aHeightInch: the sheet's
    // margins, landscape when it is wider than high. The printable area in
    // device pixels, from its top left.
    static QRectF SetUpSheet(QPrinter* aPrinter, double aWidthInch, double aHeightInch);
    // How many sheets of aPaint an area of aFull takes, across and down.
    static QSize GridFor(const QSizeF& aFull, const QSizeF& aPaint);
    // The share of its size the area is printed at in the scale mode on
    // aPrinter's paper (1 when it fits); sets the sheet up as a job would.
    static double ScaleOnPaper(QPrinter* aPrinter, const QRectF& aAreaInch);
    // The sheets the split mode takes on aPrinter's paper, across and down.
    static QSize SplitGrid(QPrinter* aPrinter, const QRectF& aAreaInch);

private:
    void DrawBand();
    // Where sheet aIndex shows which part of the map: map inches and device pixels.
    void SheetPlace(int aIndex, QRectF& aMapInch, QRectF& aDevice) const;

    QPrinter* FPrinter;
    TMindMap* FMap;
    QRectF FArea;
    TmtPrintMode FMode;
    bool FWhiteBg;
    double FPpi = 0; // pixels of the band pictures per inch of the map
    double FScale = 1; // paper inches per map inch
    QRectF FPaint; // the printable area of a sheet, device pixels
    QSize FGrid { 1, 1 };
    int FBandsPerSheet = 1;
    int FSheet = 0;
    int FBand = 0;
    bool FFinished = false;
    QPainter FPainter;
    std::unique_ptr<TMMPainter> FMapPainter;
};
