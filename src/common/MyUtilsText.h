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
//
// Multi-line measurements go through a cache of laid-out lines (see
// MyUtilsTextMeasureCache.h): measuring a long text again after an edit lays
// out only the lines that changed, with the same results.

#include "common/MyUtilsTextMeasureCache.h"
#include "common/MyUtilsTypes.h"
#include "kz/KzTypes.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QPainter;
class QXmlStreamReader;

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
    // Both at once.
    QSize GetStringListSize(const QStringList& aStrLst, const QFont& aFont) const;
    // Height in inches of aStr word-wrapped at Trunc(aWidth * aDpiX) pixels.
    // DPI 0 = default (X: TmtScreenDpi::PixPerInchX, Y: PixPerInchY).
    float GetTextHeight(
        const QString& aStr, const QFont& aFont, float aWidth, int aDpiX = 0, int aDpiY = 0) const;
    // The same for the lines joined by line breaks.
    float GetStringListHeight(
        const QStringList& aStrLst, const QFont& aFont, float aWidth, int aDpiX = 0, int aDpiY = 0) const;
    // The measurements laid out so far (see TmtTextMeasureCache::LayoutCount).
    TmtTextMeasureCache& MeasureCache() const { return *FMeasureCache; }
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

    // --- Map-file text ----------------------------------------------------------
    // Removes U+0000-U+0008, U+000B, U+000C and U+000E-U+001F (TAB, LF, CR stay).
    static QString RemoveXmlUnsupportedCtrlChar(const QString& aStr);
    // The map file's private escaping of attribute values, applied before the
    // XML writer's own escaping: & < > as entities, TAB as "&#9;", every line
    // break as "&#13;", space as the marker "&nbsp;" (not an XML entity here),
    // ' and " as "&apos;" and "&quot;". Unescaping returns every line break as
    // CR LF and is exact otherwise.
    static QString NormalizeXmlNodeAttrValue(const QString& aStr);
    static QString DenormalizeXmlNodeAttrValue(const QString& aStr);
    // Character data: "]]>" (which would end the CDATA section) <-> U+0003.
    static QString NormalizeXmlCData(const QString& aStr);
    static QString DenormalizeXmlCData(const QString& aStr);
    // The text of the first CDATA section directly inside the element at
    // which aReader stands (a start element); empty when it has none. Reads to
    // the element's end, so the reader stands at its end element afterwards.
    static QString ReadCDataText(QXmlStreamReader& aReader);

    // --- Date and time text -------------------------------------------------------
    // The map file's form "yyyy_mm_dd_hh_nn_ss" (19 characters).
    static QString DateTimeToStr(TDateTime aDateTime);
    // Reads that form: exactly 19 characters (else Exception "wrong date time
    // string: <text>"); the separators are not checked; a field that is not a
    // number raises EConvertError, a date or time out of range too.
    static TDateTime StrToDateTime(const QString& aStr);
    // "h" or "h:m" (trimmed); hours above 23 become 23, minutes above 59 become
    // 59, negative values 0; a field that is not a number counts 0. False for an
    // empty text (both outputs 0).
    static bool StrToTime(const QString& aTimeStr, uint16_t& aHour, uint16_t& aMinute);
    // The first day of the quarter that holds aDate.
    static TDateTime StartOfTheQuarter(TDateTime aDate);
    // The short date format (Delphi codes) of the user's locale.
    static QString GetCurrThreadShortDateFmt();

    // --- Numbering ------------------------------------------------------------------
    // 1-26 A-Z; above, the letter of aValue mod 26 (Z for 0) repeated
    // aValue div 26 (+1 unless the remainder is 0) times: 27 AA, 52 ZZ, 53 AAA.
    // Empty below 1.
    static QString IntToABCNumberingStr(int aValue, bool IsUpperCase);
    // Roman numerals; empty for 0 and below; 4000 and more repeat M.
    static QString IntToRoman(int Value, bool IsUpperCase);

    // --- Tests ----------------------------------------------------------------------
    static bool IsUrl(const QString& aStr);
    static bool IsEmail(const QString& aStr);
    static bool IsOutlookLink(const QString& aStr);
    // Starts with "{\rtf" or "{urtf", in any case.
    static bool IsRTFW(const QString& Value);
    // True when the text holds a character outside the Basic Multilingual Plane.
    static bool ContainsNoneASCIICharacter(const QString& aString);
    static bool IsAlpha(QChar aChar); // ASCII letters only
    // Trimmed decimal (or $/0x hexadecimal) integer; false, aValue unchanged, otherwise.
    static bool TryIntToStr(const QString& aStr, int& aValue);

    // --- String helpers (UTF-16 code units; positions 1-based, 0 = not found) -------
    static QString ReverseStr(const QString& aStr);
    // The first character upper-cased (full Unicode mapping), the rest unchanged.
    static QString SentenceCase(const QString& aStr);
    // Removes the leading aCharToTrim characters; returns how many.
    static int LeftTrimCharsByChar(QString& Value, QChar aCharToTrim);
    static int WidePos(const QString& SubStr, const QString& S);
    static bool WideContainsStr(const QString& aStr, const QString& aSubStr, bool CaseSensitive);
    // Text <-> bytes in the system's 8-bit encoding.
    static QByteArray AStr(const QString& aStr);
    static QString WStr(const QByteArray& aStr);

    // --- System language --------------------------------------------------------------
    // Whether the user's locale is Arabic; cached until aForceRecheck.
    bool IsOSArabicLang(bool aForceRecheck = false);
    // The Windows language ids of the 16 Arabic sub-languages.
    static bool IsArabicLangId(int aLangId);
    static bool IsArabicLcid(int aLcid);
    // Millimetres unless the user's locale measures in US units.
    static TPageMeasureUnits GetUserDefaultMeasureUnit();
    // The language id that names a translation file: the Chinese locales fold
    // into 2052 (simplified) and 1028 (traditional); others stay.
    static int LcidToDKLangId(int aLcid);

private:
    // The measuring device at the current DPI.
    const QImage* MeasureDevice() const;
    mutable QImage FMeasureImage;
    mutable int FMeasureDpi = 0;
    std::unique_ptr<TmtTextMeasureCache> FMeasureCache = std::make_unique<TmtTextMeasureCache>();
    TTriState FIsOSArabicLang = tsUnknown;
};
