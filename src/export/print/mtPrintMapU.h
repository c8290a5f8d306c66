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
#include <functional>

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
    // picture file: on the default printer, or into aPdfFile when given.
    // Without a printer it says so and offers a PDF file instead (see
    // AskPdfInsteadOfPrinter); declined, nothing is printed. A failure while
    // printing shows the not-enough-resources message, one while writing the
    // PDF file says why. True when something was printed, written or shown.
    bool PrintMMBmp(const QString& aImageFile, const QString& aCaption, bool aPreview,
        TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch, const QString& aPdfFile = QString());

    // Without any printer: says that a printer is needed and asks whether to
    // print into a PDF file instead, as the desktop's print dialogs offer;
    // then the save dialog proposing aDocName (made a valid file name) with
    // ".pdf" in aFolder. The chosen file, or "" when the person declines.
    static QString AskPdfInsteadOfPrinter(const QString& aDocName, const QString& aFolder);
    // Runs aPrint on the default printer, or, with aPdfFile, on a PDF printer
    // writing a temporary file beside aPdfFile that replaces it when
    // complete (nothing is left behind on failure). Raises on failure.
    static void PrintOn(const QString& aPdfFile, const std::function<void(QPrinter*)>& aPrint);

    // Prints aImage (aWidthInch x aHeightInch) on aPrinter in aPrintMode; the
    // number of sheets. Raises Exception when the printer cannot start.
    static int PrintTo(QPrinter* aPrinter, const QImage& aImage, const QString& aCaption,
        TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch);

    // Prints (or previews) aMap's picture: without a printer the offer of a
    // PDF file first (nothing happens when declined); then the map drawn at
    // aDpi (see MmRenderMapPicture) into a temporary PNG file, printed through
    // PrintMMBmp with the central topic's text as caption, and the file
    // removed. A picture that cannot be drawn gives the not-enough-resources
    // message.
    // aPdfFile: print into that file (already chosen) instead.
    static bool PrintMindMap(TMindMap* aMap, TmtPrintMode aPrintMode, int aDpi, bool aPreview,
        bool aIgnoreBlankMargin, bool aForceWhiteBg, const QString& aPdfFile = QString());

    // Whether any printer is installed; tests replace the answer.
    static bool HasPrinter();
    static void SetHasPrinterOverride(int aValue) { FHasPrinterOverride = aValue; }

private:
    static inline int FHasPrinterOverride = -1; // -1: ask the system
};
