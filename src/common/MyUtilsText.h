#pragma once

// Text routines of the application-wide utility object (see MyUtils.h):
// measuring and wrapping (MyUtilsTextMeasure.cpp) and the text, XML,
// numbering and date conversions (MyUtilsTextConv.cpp).
//
// Measuring uses Qt's font metrics on an off-screen paint device whose
// resolution is TmtScreenDpi::PixPerInchY (the font's point size scales with
// it), never the physical screen, so results are the same headless and in
// tests. Multi-line measurements use the layout of QFontMetrics::boundingRect
// with no flags (CR LF, CR and LF all break lines; '&' is plain text), wrapped
// ones add Qt::TextWordWrap; drawing code that must match these sizes draws
// with the same flags.

#include "common/MyUtilsTypes.h"
#include "kz/KzTypes.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

class TmtHelperText {
public:
    TmtHelperText();

    // --- Measuring (pixels unless stated) -------------------------------------
    // Single line, no wrapping: the advance width / the font height.
    int GetTextWidth(const QString& aStr, const QFont& aFont) const;
    int GetTextHeight(const QString& aStr, const QFont& aFont) const;
    // The laid-out size of the lines (a trailing line break adds no line; an
    // empty list measures as one empty line).
    int GetStringListWidth(const QStringList& aStrLst, const QFont& aFont) const;
    int GetStringListHeight(const QStringList& aStrLst, const QFont& aFont) const;
    // Height in inches of aStr word-wrapped at Trunc(aWidth * aDpiX) pixels.
    // DPI 0 = default (X: TmtScreenDpi::PixPerInchX, Y: PixPerInchY).
    float GetTextHeight(
        const QString& aStr, const QFont& aFont, float aWidth, int aDpiX = 0, int aDpiY = 0) const;
    // Unwrapped laid-out size of aStr in inches (an empty text has width 0).
    void GetTextWidthAndHeightInInch(const QString& aStr, const QFont& aFont, float& aWidth, float& aHeight,
        int aDpiX = 0, int aDpiY = 0) const;
    // The widest "word": the text wrapped at column 1 (each word with its
    // trailing break character on its own line), the largest line width.
    int GetLongestWordWidth(const QString& aStr, const QFont& aFont) const;
    // The width of aStr word-wrapped at aMaxCol characters.
    int GetWrappedTextWidth(const QString& aStr, const QFont& aFont, int aMaxCol) const;
    // True when the font that aFontFaceName resolves to has TrueType/OpenType outlines.
    static bool IsTrueTypeFont(const QString& aFontFaceName);
    // Same family (exact), same size and same bold/italic/underline/strike-out.
    // Colour is not part of a QFont; the model's font compares it itself.
    static bool SameFont(const QFont& aFont1, const QFont& aFont2);
    // Single-line extent of aText in the painter's font on the painter's device.
    static TSize CanvasTextExtent(QPainter& aCanvas, const QString& aText);
    static int CanvasTextWidth(QPainter& aCanvas, const QString& aText);
    static int CanvasTextHeight(QPainter& aCanvas, const QString& aText);

    // --- Wrapping and lines ---------------------------------------------------
    // True when the word wrap at aMaxCol changes at least one line of aStr.
    static bool ShouldTextBeWrapped(const QString& aStr, int aMaxCol);
    // Word wrap at column MaxCol: BreakStr is inserted after the last break
    // character (kept at the line's end) before the column is exceeded; a word
    // longer than MaxCol stays whole; a BreakStr already in the text ends a
    // line. Unlike the plain wrap used by the measuring routines, quote
    // characters are ordinary characters here (the plain wrap never breaks
    // after an opening ' or " until it is closed).
    // BreakChars: each character of the string is a break character.
    static QString MyWrapText(
        const QString& Line, const QString& BreakStr, const QString& BreakChars, int MaxCol);
    // Length of the longest line (the two are the same routine).
    static int MaxLineLen(const QStringList& aLines);
    static int GetMaxLineCharCount(const QStringList& aLines);
    // Number of leading blank characters (white space or control characters).
    static int GetSpaceCount(const QString& aStr);
    // Without keepIndent every line is trimmed at both ends. With keepIndent
    // lines are right-trimmed and the indentation common to all lines is
    // removed, so relative indentation can be read as nesting depth (an empty
    // line makes the common indentation 0).
    static void TrimStrList(QStringList& aStrList, bool keepIndent);

private:
    // The measuring device at the current DPI.
    const QImage* MeasureDevice() const;
    mutable QImage FMeasureImage;
    mutable int FMeasureDpi = 0;
};
