// Text measuring and wrapping of TmtHelperText.

#include "common/MyUtilsText.h"

#include "platform/mtScreenDpi.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QStringView>
#include <algorithm>
#include <cmath>

namespace {

// Blank for trimming and indentation: white space or a control character.
bool IsBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// Lines of a text the way a string list reads it: CR LF, CR and LF end a line;
// a trailing line break adds no empty line; an empty text has no lines.
QStringList SplitLines(const QString& aText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = aText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aText.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << aText.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && aText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << aText.mid(start);
    return lines;
}

// Qt's layout breaks lines at LF only.
QString LfBreaks(QString aText)
{
    aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    aText.replace(u'\r', u'\n');
    return aText;
}

// Word wrap with the rules of the Delphi runtime's WrapText:
// - a break character (position kept at the end of the line) is a break
//   opportunity, except as the first character of a line;
// - when the column passes aMaxCol, the line ends after the last opportunity
//   and aBreakStr is inserted (a word longer than aMaxCol stays whole);
// - an aBreakStr already in the text ends a line without inserting another;
// - unless aQuotesAreOrdinary, nothing breaks between an opening ' or " and
//   its closing partner (an unclosed quote stops wrapping for the rest).
// The column passes aMaxCol as its aMaxCol-th character is read; no break is
// inserted when nothing, or only break characters and an existing break,
// follow that character (so a last line may hold exactly aMaxCol
// characters). The result is always aLine with aBreakStr inserted at some
// places. With aCuts, the result is left empty and aCuts gets the positions
// (0-based, in aLine) at which a break would be inserted.
QString WrapTextImpl(const QString& aLine, const QString& aBreakStr, const QString& aBreakChars, int aMaxCol,
    bool aQuotesAreOrdinary, QList<qsizetype>* aCuts = nullptr)
{
    const qsizetype len = aLine.size();
    const qsizetype breakLen = aBreakStr.size();
    const QStringView line(aLine);
    auto existingBreakAt = [&](qsizetype at) {
        return breakLen > 0 && at < len && line.at(at) == aBreakStr.at(0)
            && line.mid(at).startsWith(aBreakStr);
    };

    QString result;
    qsizetype pos = 0;
    qsizetype linePos = 0; // first character of the current output line
    qsizetype breakPos = -1; // last break opportunity (inclusive end of a line)
    qsizetype col = 1; // column of the character at pos, 1-based
    QChar quote; // the open quote character; null outside quoted text
    bool existingBreak = false;
    while (pos < len) {
        const QChar cur = line.at(pos);
        if (!aQuotesAreOrdinary && (cur == u'\'' || cur == u'"')) {
            if (quote.isNull())
                quote = cur;
            else if (cur == quote)
                quote = QChar();
        }
        if (quote.isNull()) {
            if (existingBreakAt(pos)) {
                existingBreak = true;
                pos += breakLen - 1;
                breakPos = pos;
            } else if (aBreakChars.contains(cur)) {
                breakPos = pos;
            }
        }
        ++pos;
        ++col;
        if (quote.isNull() && (existingBreak || (col > aMaxCol && breakPos > linePos))) {
            if (!aCuts)
                result += line.mid(linePos, breakPos - linePos + 1);
            if (!existingBreak) {
                // Insert a break unless the text ends, or an existing break
                // comes, after the character that reached the column and the
                // break characters behind it.
                qsizetype p = pos;
                bool breakFollows = false;
                if (aQuotesAreOrdinary || (cur != u'\'' && cur != u'"')) {
                    while (p < len && !existingBreakAt(p) && aBreakChars.contains(line.at(p)))
                        ++p;
                    breakFollows = existingBreakAt(p);
                }
                if (p < len && !breakFollows) {
                    if (aCuts)
                        aCuts->append(breakPos + 1);
                    else
                        result += aBreakStr;
                }
            }
            // The next line is scanned from just after the break.
            linePos = breakPos + 1;
            pos = linePos;
            col = 1;
            existingBreak = false;
        }
    }
    if (!aCuts)
        result += line.mid(linePos);
    return result;
}

// The runtime's default wrap (CR LF at space, hyphen and tab, quotes
// respected) of a line without line breaks: where it inserts its breaks.
void PlainWrapCuts(const QString& aLine, int aMaxCol, QList<qsizetype>& aCuts)
{
    aCuts.clear();
    WrapTextImpl(aLine, QStringLiteral("\r\n"), QStringLiteral(" -\t"), aMaxCol, false, &aCuts);
}

// The lines of aStr wrapped that way (an empty line gives none).
QStringList WrapLines(const QString& aStr, int aMaxCol)
{
    QStringList out;
    QList<qsizetype> cuts;
    for (const QString& l : SplitLines(aStr)) {
        if (l.isEmpty())
            continue;
        PlainWrapCuts(l, aMaxCol, cuts);
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            out << l.mid(from, cut - from);
            from = cut;
        }
        out << (from == 0 ? l : l.mid(from));
    }
    return out;
}

int DefaultDpiX(int aDpi) { return aDpi != 0 ? aDpi : TmtScreenDpi::PixPerInchX(); }
int DefaultDpiY(int aDpi) { return aDpi != 0 ? aDpi : TmtScreenDpi::PixPerInchY(); }

} // namespace

TmtHelperText::TmtHelperText() = default;

const QImage* TmtHelperText::MeasureDevice() const
{
    const int dpi = TmtScreenDpi::PixPerInchY();
    if (dpi != FMeasureDpi || FMeasureImage.isNull()) {
        FMeasureImage = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = qRound(dpi / 0.0254);
        FMeasureImage.setDotsPerMeterX(dpm);
        FMeasureImage.setDotsPerMeterY(dpm);
        FMeasureDpi = dpi;
    }
    return &FMeasureImage;
}

int TmtHelperText::GetTextWidth(const QString& aStr, const QFont& aFont) const
{
    return QFontMetrics(aFont, MeasureDevice()).horizontalAdvance(aStr);
}

int TmtHelperText::GetTextHeight(const QString&, const QFont& aFont) const
{
    return QFontMetrics(aFont, MeasureDevice()).height();
}

int TmtHelperText::GetStringListWidth(const QStringList& aStrLst, const QFont& aFont) const
{
    return GetStringListSize(aStrLst, aFont).width();
}

int TmtHelperText::GetStringListHeight(const QStringList& aStrLst, const QFont& aFont) const
{
    return GetStringListSize(aStrLst, aFont).height();
}

QSize TmtHelperText::GetStringListSize(const QStringList& aStrLst, const QFont& aFont) const
{
    return FMeasureCache->Measure(aStrLst, aFont, MeasureDevice(), -1);
}

float TmtHelperText::GetTextHeight(
    const QString& aStr, const QFont& aFont, float aWidth, int aDpiX, int aDpiY) const
{
    return GetStringListHeight(QStringList { aStr }, aFont, aWidth, aDpiX, aDpiY);
}

float TmtHelperText::GetStringListHeight(
    const QStringList& aStrLst, const QFont& aFont, float aWidth, int aDpiX, int aDpiY) const
{
    const long double widthPx = std::trunc(static_cast<long double>(aWidth) * DefaultDpiX(aDpiX));
    const int w = static_cast<int>(std::clamp<long double>(widthPx, 0, 1 << 24));
    const int h = FMeasureCache->Measure(aStrLst, aFont, MeasureDevice(), w).height();
    return static_cast<float>(static_cast<double>(h) / DefaultDpiY(aDpiY));
}

void TmtHelperText::GetTextWidthAndHeightInInch(
    const QString& aStr, const QFont& aFont, float& aWidth, float& aHeight, int aDpiX, int aDpiY) const
{
    const QRect r = QFontMetrics(aFont, MeasureDevice()).boundingRect(QRect(), 0, LfBreaks(aStr));
    aWidth = static_cast<float>(static_cast<double>(r.width()) / DefaultDpiX(aDpiX));
    aHeight = static_cast<float>(static_cast<double>(r.height()) / DefaultDpiY(aDpiY));
}

int TmtHelperText::GetLongestWordWidth(const QString& aStr, const QFont& aFont) const
{
    const QFontMetrics fm(aFont, MeasureDevice());
    int widest = 0;
    for (const QString& word : WrapLines(aStr, 1))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

int TmtHelperText::GetWrappedTextWidth(const QString& aStr, const QFont& aFont, int aMaxCol) const
{
    return GetStringListWidth(WrapLines(aStr, aMaxCol), aFont);
}

bool TmtHelperText::IsTrueTypeFont(const QString& aFontFaceName)
{
    // The font the name resolves to (after substitution, as the system would
    // pick it); every sfnt font (TrueType or OpenType) has a "head" table,
    // bitmap and Type 1 fonts do not.
    const QRawFont raw = QRawFont::fromFont(QFont(aFontFaceName));
    return raw.isValid() && !raw.fontTable("head").isEmpty();
}

bool TmtHelperText::SameFont(const QFont& aFont1, const QFont& aFont2)
{
    return aFont1.family() == aFont2.family() && aFont1.pointSizeF() == aFont2.pointSizeF()
        && aFont1.pixelSize() == aFont2.pixelSize() && aFont1.bold() == aFont2.bold()
        && aFont1.italic() == aFont2.italic() && aFont1.underline() == aFont2.underline()
        && aFont1.strikeOut() == aFont2.strikeOut();
}

TSize TmtHelperText::CanvasTextExtent(QPainter& aCanvas, const QString& aText)
{
    const QFontMetrics fm = aCanvas.fontMetrics();
    return { fm.horizontalAdvance(aText), fm.height() };
}

int TmtHelperText::CanvasTextWidth(QPainter& aCanvas, const QString& aText)
{
    return CanvasTextExtent(aCanvas, aText).cx;
}

int TmtHelperText::CanvasTextHeight(QPainter& aCanvas, const QString& aText)
{
    return CanvasTextExtent(aCanvas, aText).cy;
}

bool TmtHelperText::ShouldTextBeWrapped(const QString& aStr, int aMaxCol)
{
    const QStringList lines = SplitLines(aStr);
    QList<qsizetype> cuts;
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) {
        PlainWrapCuts(l, aMaxCol, cuts);
        return !cuts.isEmpty();
    });
}

QString TmtHelperText::MyWrapText(
    const QString& Line, const QString& BreakStr, const QString& BreakChars, int MaxCol)
{
    return WrapTextImpl(Line, BreakStr, BreakChars, MaxCol, true);
}

int TmtHelperText::MaxLineLen(const QStringList& aLines)
{
    qsizetype longest = 0;
    for (const QString& l : aLines)
        longest = std::max(longest, l.size());
    return static_cast<int>(longest);
}

int TmtHelperText::GetMaxLineCharCount(const QStringList& aLines) { return MaxLineLen(aLines); }

int TmtHelperText::GetSpaceCount(const QString& aStr)
{
    qsizetype n = 0;
    while (n < aStr.size() && IsBlank(aStr.at(n)))
        ++n;
    return static_cast<int>(n);
}

void TmtHelperText::TrimStrList(QStringList& aStrList, bool keepIndent)
{
    auto trimRight = [](const QString& s) {
        qsizetype end = s.size();
        while (end > 0 && IsBlank(s.at(end - 1)))
            --end;
        return s.left(end);
    };
    if (!keepIndent) {
        for (QString& l : aStrList) {
            qsizetype start = GetSpaceCount(l);
            l = trimRight(l.mid(start));
        }
        return;
    }
    // An empty line counts 0, a line of blanks its length: GetSpaceCount gives both.
    int ind = std::numeric_limits<int>::max();
    for (const QString& l : aStrList)
        ind = std::min(ind, GetSpaceCount(l));
    for (QString& l : aStrList) {
        l = trimRight(l);
        if (ind > 0 && l.size() >= ind)
            l.remove(0, ind);
    }
}
