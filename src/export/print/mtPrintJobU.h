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

class QPagedPaintDevice;
class TMindMap;
class TMMPainter;

class TmtMapPrintJob {
public:
    // Sets aPrinter's sheet up and starts painting on it (raises Exception
    // when the printer cannot start). aPrinter: a printer, or a PDF writer
    // (a QPdfWriter) for a print into a file. aAreaInch: the part of the map
    // (see MmMapPictureArea); aDpi: pixels per inch of the map on paper,
    // never below the screen's resolution.
    TmtMapPrintJob(QPagedPaintDevice* aPrinter, TMindMap* aMap, const QRectF& aAreaInch,
        const QString& aCaption, TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg);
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
    // Raises Exception when the printer cannot start a sheet or finish the
    // print (a PDF writer whose file could not be written).
    bool Step(int aBudgetMs = 20);

    // Sets aPrinter up for an area of aWidthInch x aHeightInch: the sheet's
    // margins, landscape when it is wider than high. The printable area in
    // device pixels, from its top left.
    static QRectF SetUpSheet(QPagedPaintDevice* aPrinter, double aWidthInch, double aHeightInch);
    // The resolution aPrinter draws at, device pixels per inch.
    static double Resolution(QPagedPaintDevice* aPrinter);
    // Names the print aCaption: a printer's job name, a PDF file's title.
    static void SetCaption(QPagedPaintDevice* aPrinter, const QString& aCaption);
    // Starts a new sheet on aPrinter; raises Exception naming sheet
    // aSheet (from 1) when it cannot (a PDF writer whose file could not be
    // written).
    static void NewSheet(QPagedPaintDevice* aPrinter, int aSheet);
    // Ends aPainter's print; raises Exception when it could not be finished.
    static void EndPrint(QPainter& aPainter);
    // How many sheets of aPaint an area of aFull takes, across and down.
    static QSize GridFor(const QSizeF& aFull, const QSizeF& aPaint);
    // The share of its size the area is printed at in the scale mode on
    // aPrinter's paper (1 when it fits); sets the sheet up as a job would.
    static double ScaleOnPaper(QPagedPaintDevice* aPrinter, const QRectF& aAreaInch);
    // The sheets the split mode takes on aPrinter's paper, across and down.
    static QSize SplitGrid(QPagedPaintDevice* aPrinter, const QRectF& aAreaInch);

private:
    void DrawBand();
    // Where sheet aIndex shows which part of the map: map inches and device pixels.
    void SheetPlace(int aIndex, QRectF& aMapInch, QRectF& aDevice) const;

    QPagedPaintDevice* FPrinter;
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
