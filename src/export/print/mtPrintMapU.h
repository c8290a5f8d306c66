#pragma once

// Printing the map picture: one picture (the map drawn at the print
// resolution) either scaled onto one sheet whose size is the picture plus
// 10 mm margins, or split at its own size over as many sheets of the
// printer's paper as it needs. The scaled form can be previewed.
//
// GUI thread only.

#include <QImage>
#include <QSizeF>
#include <QString>

class QPrinter;
class TMindMap;

// The print modes, with the report engine's values.
enum TmtPrintMode : int { pmSplit = 1, pmScale = 3 };

// The sheet of a picture printed in scale mode: the picture plus 10 mm on
// every side; landscape when the picture is wider than high. Millimetres,
// width and height as the sheet lies.
struct TmtMapPrintPage {
    bool Landscape = false;
    double WidthMm = 0;
    double HeightMm = 0;
    static constexpr double MarginMm = 10;
};
TmtMapPrintPage MmMapPrintPage(double aWidthInch, double aHeightInch);

class TmtPrintMM {
public:
    // Prints (or, with aPreview, previews through the report preview host) the
    // picture file. Shows "You need at least one printer installed..." and
    // prints nothing without a printer; any other failure shows the
    // not-enough-resources message. True when something was printed or shown.
    bool PrintMMBmp(const QString& aImageFile, const QString& aCaption, bool aPreview,
        TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch);

    // Prints aImage (aWidthInch x aHeightInch) on aPrinter in aPrintMode; the
    // number of sheets. Raises Exception when the printer cannot start.
    static int PrintTo(QPrinter* aPrinter, const QImage& aImage, const QString& aCaption,
        TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch);

    // Prints (or previews) aMap's picture: without a printer the no-printer
    // message; otherwise the map drawn at aDpi (see MmRenderMapPicture) into a
    // temporary PNG file, printed through PrintMMBmp with the central topic's
    // text as caption, and the file removed. A picture that cannot be drawn
    // gives the not-enough-resources message.
    static bool PrintMindMap(TMindMap* aMap, TmtPrintMode aPrintMode, int aDpi, bool aPreview,
        bool aIgnoreBlankMargin, bool aForceWhiteBg);

    // Whether any printer is installed; tests replace the answer.
    static bool HasPrinter();
    static void SetHasPrinterOverride(int aValue) { FHasPrinterOverride = aValue; }

private:
    static inline int FHasPrinterOverride = -1; // -1: ask the system
};
