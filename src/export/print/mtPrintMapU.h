#pragma once

// Printing the map picture: the map drawn at the print resolution, either
// scaled down onto one sheet of the printer's paper (a picture that fits is
// printed at its own size), or split at its own size over as many sheets of
// that paper as it needs; 10 mm margins, landscape when the picture is wider
// than high. The scaled form can be previewed. A large map is never drawn
// into one picture: every sheet is drawn in bands (mtPrintJobU.h), so any
// map prints at any of the offered resolutions, and a long print runs under
// a progress window while the program's window answers.
//
// GUI thread only.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class TKzProgressRun;
class TMindMap;

// The print modes, with the report engine's values.
// pmNone: nothing (a print the person called off).
enum TmtPrintMode : int { pmNone = 0, pmSplit = 1, pmScale = 3 };

// The margins of every sheet.
struct TmtMapPrintPage {
    static constexpr double MarginMm = 10;
};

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
    // ".pdf" in aFolder, and the one question before an existing file of
    // the name written (".pdf" added when it has no extension) is replaced.
    // The chosen file, or "" when the person declines.
    static QString AskPdfInsteadOfPrinter(const QString& aDocName, const QString& aFolder);
    // Runs aPrint on the default printer, or, with aPdfFile, on a PDF writer
    // of the default printer's paper writing a temporary file beside
    // aPdfFile, through a file that notes every write that fails (the disk
    // full): the temporary file replaces aPdfFile only when every page and
    // the end of the PDF reached it; otherwise it goes, aPdfFile stays as it
    // was, and Exception says "Cannot write the file <aPdfFile>: <why>". With
    // aRun the file is written to the disk on a worker first, while the
    // window answers. Raises on failure (EKzCancelled passes unchanged).
    static void PrintOn(const QString& aPdfFile, const std::function<void(QPagedPaintDevice*)>& aPrint,
        TKzProgressRun* aRun = nullptr);

    // Prints aImage (aWidthInch x aHeightInch) on aPrinter (a printer or a
    // PDF writer) in aPrintMode; the number of sheets. Raises Exception when
    // the printer cannot start, start a sheet or finish.
    static int PrintTo(QPagedPaintDevice* aPrinter, const QImage& aImage, const QString& aCaption,
        TmtPrintMode aPrintMode, double aHeightInch, double aWidthInch);
    // Prints aAreaInch of aMap (see MmMapPictureArea) drawn at aDpi on
    // aPrinter in aPrintMode, a band of a sheet at a time (see
    // TmtMapPrintJob); the number of sheets. With aRun the bands are drawn
    // in its slices, showing its progress, while the window answers;
    // cancelled, it raises EKzCancelled and nothing reaches the printer.
    // Raises Exception when the printer cannot start, start a sheet or finish.
    static int PrintMapTo(QPagedPaintDevice* aPrinter, TMindMap* aMap, const QRectF& aAreaInch,
        const QString& aCaption, TmtPrintMode aPrintMode, int aDpi, bool aWhiteBg,
        TKzProgressRun* aRun = nullptr);
    // The scale mode for aAreaInch on the paper of the default printer (or
    // a PDF file): pmScale when the map stays readable (MmReadablePictureScale),
    // else the person's choice between splitting it over sheets (pmSplit),
    // one sheet anyway (pmScale) and nothing (pmNone).
    static TmtPrintMode ConfirmScaleToPaper(const QRectF& aAreaInch, bool aToPdf);

    // Prints (or previews) aMap's picture: without a printer the offer of a
    // PDF file first (nothing happens when declined); in the scale mode the
    // question of ConfirmScaleToPaper when the map would not be readable;
    // then the map drawn at aDpi (never below the screen's resolution)
    // through PrintMapTo under a progress window that can cancel (false,
    // nothing printed), with the central topic's text as caption. A failure of the printer gives
    // the not-enough-resources message, one of the PDF file says why.
    // aPdfFile: print into that file (already chosen) instead.
    static bool PrintMindMap(TMindMap* aMap, TmtPrintMode aPrintMode, int aDpi, bool aPreview,
        bool aIgnoreBlankMargin, bool aForceWhiteBg, const QString& aPdfFile = QString());

    // Whether any printer is installed; tests replace the answer.
    static bool HasPrinter();
    static void SetHasPrinterOverride(int aValue) { FHasPrinterOverride = aValue; }

private:
    static inline int FHasPrinterOverride = -1; // -1: ask the system
};
