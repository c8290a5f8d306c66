#include "painter/mmPaintText.h"

#include "common/MyUtils.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The character rules of drawText without Qt::TextExpandTabs.
QChar DrawnChar(QChar c)
{
    if (c == u'\r' || c == u'\t')
        return u' ';
    if (c == u'\n')
        return QChar::LineSeparator;
    return c;
}

// The line width of a text that is not wrapped: wider than any page.
constexpr qreal UnwrappedLineWidth = qreal(0x01000000);

// Whether every line of aText is as high as any other: every character drawn
// is a Latin one or a common sign (so the text is one script's) that aFont
// holds itself, none taken from a fallback font of other heights.
bool LinesAllAlike(const QString& aText, const QFont& aFont)
{
    constexpr char16_t LastChecked = 0x024F; // the end of Latin Extended-B
    std::vector<char> seen(size_t(LastChecked) + 1, 0);
    const QFontMetricsF fm(aFont);
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        if (u > LastChecked)
            return false;
        if (seen[u] || u == u'\n')
            continue;
        seen[u] = 1;
        if (!fm.inFont(DrawnChar(c)))
            return false;
    }
    return true;
}

// The height of a row of text in aFont, as LayoutWhole adds it.
qreal RowHeight(const QFont& aFont)
{
    QTextLayout probe(QStringLiteral("x"), aFont);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    return line.ascent() + line.descent();
}

// The first line of an unwrapped text whose bottom lies below aTop, and where
// it starts: placed as LayoutWhole places lines of aLineHeight each. aHeight:
// the height of all aLines lines placed so.
qsizetype FirstLineReaching(
    qreal aTop, qreal aLineHeight, qreal aLeading, qsizetype aLines, qreal& aLineTop, qreal& aHeight)
{
    qsizetype first = -1;
    aLineTop = 0;
    qreal height = -aLeading;
    for (qsizetype i = 0; i < aLines; ++i) {
        height += aLeading;
        height = std::ceil(height);
        if (first < 0 && height + aLineHeight > aTop) {
            aLineTop = height;
            first = i;
        }
        height += aLineHeight;
    }
    aHeight = height;
    return first < 0 ? 0 : first;
}

// a * b, or aLimit when that is more (a, b and aLimit not negative).
qsizetype ProductUpTo(qsizetype a, qsizetype b, qsizetype aLimit)
{
    return b > 0 && a > aLimit / b ? aLimit : qMin(aLimit, a * b);
}

// Finds the pieces of lines (see TmtTextMeasureCache::Pieces) of the first
// aWanted lines of a wrapped text, and where each starts and ends as
// LayoutWhole places rows, into aIndex. The rows of each piece come from the
// measuring cache, so lines measured before are not laid out again.
// aRowHeight: the height of every row (see LinesAllAlike). False when the
// pieces of that part of the text are not known.
bool FindWrappedPieces(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice, int aWrapWidth,
    qreal aRowHeight, qreal aLeading, qsizetype aWanted, TmmTextIndex& aIndex)
{
    aIndex.Starts.clear();
    aIndex.Tops.clear();
    aIndex.Bottoms.clear();
    aIndex.Whole = false;
    QStringList lines;
    std::vector<qsizetype> starts;
    bool letter = false;
    qsizetype from = 0;
    const qsizetype n = aText.size();
    while (lines.size() < aWanted && from <= n) {
        qsizetype to = aText.indexOf(u'\n', from);
        if (to < 0)
            to = n;
        QString line = aText.mid(from, to - from);
        if (line.contains(u'\r'))
            line.replace(u'\r', u' '); // drawn as a blank, as DrawnChar does
        if (!letter)
            letter = std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetter(); });
        starts.push_back(from);
        lines.append(std::move(line));
        from = to + 1;
    }
    aIndex.Lines = lines.size();
    const bool wholeText = from > n;
    // A first part without letters would be laid out in another script than
    // the whole text.
    if (!letter && !wholeText)
        return false;
    std::vector<TmtTextMeasureCache::TPlacedPiece> pieces;
    if (!mtHelper->MeasureCache().Pieces(lines, aFont, aDevice, aWrapWidth, pieces)) {
        aIndex.Failed = true;
        return false;
    }
    // The last piece of a part of the text may go on beyond it: where it
    // starts is known, not where it ends.
    const size_t known = wholeText ? pieces.size() : pieces.size() - 1;
    aIndex.Starts.reserve(pieces.size());
    aIndex.Tops.reserve(pieces.size());
    aIndex.Bottoms.reserve(pieces.size());
    qreal height = -aLeading;
    for (size_t p = 0; p < pieces.size(); ++p) {
        aIndex.Starts.push_back(starts[size_t(pieces[p].FirstLine)]);
        if (p == known) {
            aIndex.Tops.push_back(std::ceil(height + aLeading));
            aIndex.Bottoms.push_back(std::numeric_limits<qreal>::infinity());
            break;
        }
        const qsizetype rows = pieces[p].Piece->Heights.size();
        if (rows == 0) {
            aIndex.Failed = true;
            return false;
        }
        for (qsizetype r = 0; r < rows; ++r) {
            height += aLeading;
            height = std::ceil(height);
            if (r == 0)
                aIndex.Tops.push_back(height);
            height += aRowHeight;
        }
        aIndex.Bottoms.push_back(height);
    }
    aIndex.Whole = wholeText;
    return !aIndex.Starts.empty();
}

// Where to start laying out a wrapped text whose first visible row is at
// aTop: the first character of the first piece of lines that reaches below
// aTop, and its first row's top; from aIndex, which is filled for the
// whole text the first time. False when the text cannot be taken piece by
// piece; then it is laid out from its top.
bool FirstWrappedPieceReaching(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice,
    int aWrapWidth, qreal aTop, qreal aRowHeight, qreal aLeading, TmmTextIndex& aIndex, qsizetype& aFrom,
    qreal& aPieceTop)
{
    aFrom = 0;
    aPieceTop = 0;
    const qreal leastPitch = aRowHeight + qMin<qreal>(0, aLeading);
    if (aIndex.Failed || !aDevice || leastPitch < 1)
        return false;
    const auto& bottoms = aIndex.Bottoms;
    // The pieces of the whole text, found once: drawText centres the whole
    // text, so its height is needed wherever the view is.
    if (!aIndex.Whole) {
        const qsizetype wanted = aText.count(u'\n') + 1;
        if (!FindWrappedPieces(aText, aFont, aDevice, aWrapWidth, aRowHeight, aLeading, wanted, aIndex))
            return false;
    }
    const auto it = std::upper_bound(bottoms.cbegin(), bottoms.cend(), aTop);
    const size_t p = it == bottoms.cend() ? bottoms.size() - 1 : size_t(it - bottoms.cbegin());
    aFrom = aIndex.Starts[p];
    aPieceTop = aIndex.Tops[p];
    return true;
}

} // namespace

void TmmTextBlock::Layout(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice,
    bool aWordWrap, qreal aWrapWidth, const QSizeF& aVisible, qreal aVisibleTop, TmmTextIndex* aIndex,
    qreal aCentreHeight)
{
    TmmTextIndex ownIndex;
    TmmTextIndex& index = aIndex ? *aIndex : ownIndex;
    const QFont font = aDevice ? QFont(aFont, aDevice) : aFont;
    const qreal lineWidth = aWordWrap ? qMax<qreal>(0, aWrapWidth) : UnwrappedLineWidth;
    FPartial = false;
    FWholeHeight = -1;
    const qsizetype n = aText.size();
    if (aVisible.isEmpty() || n <= PartialLayoutChars) {
        QString text = aText;
        for (QChar& c : text)
            c = DrawnChar(c);
        LayoutWhole(text, font, lineWidth);
        return;
    }
    // A first guess of what the visible part holds: its lines, each as many
    // characters as a quarter of the average width lets in. Lines above the
    // one in which the text is cut are laid out exactly as in the whole text
    // (lines are broken from the start on); the guess grows until the cut
    // lies out of sight or the part reaches the text's end.
    const QFontMetricsF fm(font);
    const qreal narrowest = qMax<qreal>(0.5, fm.averageCharWidth() / 4);
    // What can be seen, from the top of the text: a text centred in a
    // rectangle of another height starts above or below the rectangle's top
    // (by half the difference), once the height of the whole text is known.
    qreal visibleTop = aVisibleTop;
    qreal visibleBottom = aVisible.height();
    const auto seenFromTextTop = [&](qreal aWholeHeight) {
        if (aCentreHeight < 0 || aWholeHeight < 0)
            return;
        const qreal offset = (aCentreHeight - aWholeHeight) / 2;
        visibleTop = qMax<qreal>(0, std::floor(aVisibleTop - offset));
        visibleBottom = qMax<qreal>(1, aVisible.height() - offset);
    };
    qsizetype rows = qsizetype(std::ceil(visibleBottom / qMax<qreal>(1, fm.lineSpacing()))) + 2;
    // Characters a line can show: wrapped, as many as its width holds; not
    // wrapped, as many as the visible width shows.
    const qreal colsWidth = qMin<qreal>(aWordWrap ? qMax<qreal>(1, lineWidth) : aVisible.width(), 1.0e9);
    qsizetype cols = qsizetype(std::ceil(colsWidth / narrowest)) + 2;
    // Not wrapped, lines above the visible top are left out when each is
    // known to be as high as a line of the font.
    qsizetype firstRow = 0;
    qsizetype firstFrom = 0;
    qreal firstTop = 0;
    const auto allAlike = [&] {
        if (index.AllAlike < 0)
            index.AllAlike = LinesAllAlike(aText, font) ? 1 : 0;
        return index.AllAlike == 1;
    };
    // Rows all alike, the height of the whole text is known without laying
    // it out, so a part is centred as drawText centres the whole text.
    if (!aWordWrap && allAlike()) {
        const qsizetype lines = aText.count(u'\n') + 1;
        firstRow
            = FirstLineReaching(aVisibleTop, RowHeight(font), fm.leading(), lines, firstTop, FWholeHeight);
        seenFromTextTop(FWholeHeight);
        if (visibleTop != aVisibleTop) {
            qreal wholeHeight = 0;
            firstRow
                = FirstLineReaching(visibleTop, RowHeight(font), fm.leading(), lines, firstTop, wholeHeight);
        }
        rows = qsizetype(std::ceil(visibleBottom / qMax<qreal>(1, fm.lineSpacing()))) + 2;
        for (qsizetype row = 0; row < firstRow; ++row)
            firstFrom = aText.indexOf(u'\n', firstFrom) + 1;
        rows = qMax<qsizetype>(1, rows - firstRow);
    } else if (aWordWrap && aDevice && lineWidth == std::floor(lineWidth) && lineWidth < qreal(0x7FFFFFFF)
        && allAlike()) {
        // Wrapped, the pieces of lines above the visible top are left out
        // when their rows are known; every row is as high as the font's.
        const auto firstPiece = [&] {
            return FirstWrappedPieceReaching(aText, aFont, aDevice, int(lineWidth), visibleTop,
                RowHeight(font), fm.leading(), index, firstFrom, firstTop);
        };
        bool found = firstPiece();
        if (found && index.Whole && !index.Bottoms.empty()) {
            FWholeHeight = index.Bottoms.back();
            seenFromTextTop(FWholeHeight);
            rows = qsizetype(std::ceil(visibleBottom / qMax<qreal>(1, fm.lineSpacing()))) + 2;
            if (visibleTop != aVisibleTop)
                found = firstPiece(); // the pieces are known now: a search among them
        }
        if (found) {
            if (firstFrom > 0) {
                const qreal below = qMax<qreal>(0, visibleBottom - firstTop);
                rows = qsizetype(std::ceil(below / qMax<qreal>(1, fm.lineSpacing()))) + 2;
            }
        } else {
            firstFrom = 0;
            firstTop = 0;
        }
    }
    QString text;
    for (;;) {
        text.clear();
        // Whether lines were left out above, below or to the right.
        bool cut = firstFrom > 0;
        // Whether the part reaches the text's last line.
        bool toEnd = false;
        if (aWordWrap) {
            // Wrapped: a part from the start of a piece of lines; only its
            // last line can differ from the whole text's.
            const qsizetype rest = n - firstFrom;
            const qsizetype k = ProductUpTo(rows, cols, rest);
            toEnd = k == rest;
            cut = cut || !toEnd;
            text = aText.mid(firstFrom, k);
            for (QChar& c : text)
                c = DrawnChar(c);
        } else {
            // Not wrapped: one line per line of the text, each cut to what the
            // visible width can show, down to the visible bottom.
            qsizetype from = firstFrom;
            for (qsizetype row = 0; row < rows && from <= n; ++row) {
                qsizetype to = aText.indexOf(u'\n', from);
                if (to < 0)
                    to = n;
                const qsizetype take = qMin(to - from, cols);
                if (take < to - from)
                    cut = true;
                if (row > 0)
                    text += QChar::LineSeparator;
                for (qsizetype i = from; i < from + take; ++i)
                    text += DrawnChar(aText.at(i));
                from = to + 1;
            }
            toEnd = from > n;
            cut = cut || !toEnd;
        }
        if (!cut) {
            LayoutWhole(text, font, lineWidth);
            FWholeHeight = -1;
            return;
        }
        LayoutWhole(text, font, lineWidth, firstTop);
        // With its last line laid out, the part is as high as the whole text.
        if (toEnd)
            FWholeHeight = FHeight;
        const int lines = FLayout.lineCount();
        if (lines == 0)
            break;
        if (aWordWrap) {
            if (toEnd || FLayout.lineAt(lines - 1).y() >= visibleBottom)
                break;
            rows = ProductUpTo(rows, 4, n);
            continue;
        }
        // Enough when the lines reach below the visible bottom (or all lines
        // are in) and every line that was cut reaches past the visible right.
        bool enough = true;
        const QTextLine last = FLayout.lineAt(lines - 1);
        if (!toEnd && last.y() + last.height() < visibleBottom && lines >= rows) {
            rows = ProductUpTo(rows, 2, n + 1);
            enough = false;
        }
        for (int i = 0; i < lines && enough; ++i) {
            const QTextLine line = FLayout.lineAt(i);
            if (line.y() >= visibleBottom)
                break;
            if (line.textLength() >= cols && line.naturalTextWidth() < aVisible.width()) {
                cols = ProductUpTo(cols, 4, n);
                enough = false;
            }
        }
        if (enough)
            break;
    }
    FPartial = true;
}

void TmmTextBlock::LayoutWhole(const QString& aText, const QFont& aFont, qreal aLineWidth, qreal aTop)
{
    FLayout.clearLayout();
    FLayout.setText(aText);
    FLayout.setFont(aFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft); // the alignment is applied per line in Draw
    FLayout.setTextOption(option);
    FLayout.setCacheEnabled(true);

    const QFontMetricsF fm(aFont);
    FWidth = 0;
    if (aText.isEmpty()) {
        FEmpty = true;
        FHeight = fm.height();
        return;
    }
    FEmpty = false;
    const qreal leading = fm.leading();
    qreal height = aTop;
    FLayout.beginLayout();
    for (bool first = true;; first = false) {
        QTextLine line = FLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(aLineWidth);
        if (!first) {
            height += leading;
            height = std::ceil(height); // lines start on whole pixels
        }
        line.setPosition(QPointF(0, height));
        // The unrounded line height, as the painter's own layout adds it.
        height += line.ascent() + line.descent();
        FWidth = qMax(FWidth, line.naturalTextWidth());
    }
    FLayout.endLayout();
    FHeight = height;
}

qreal TmmTextBlock::TopOffset(const QRectF& aRect, int aAlign) const
{
    if (!(aAlign & Qt::AlignVCenter))
        return 0;
    if (!FPartial)
        return (aRect.height() - FHeight) / 2;
    return FWholeHeight >= 0 ? (aRect.height() - FWholeHeight) / 2 : 0;
}

void TmmTextBlock::Draw(QPainter& aPainter, const QRectF& aRect, int aAlign) const
{
    if (FEmpty)
        return;
    const qreal yoff = TopOffset(aRect, aAlign);
    for (int i = 0; i < FLayout.lineCount(); ++i) {
        const QTextLine line = FLayout.lineAt(i);
        qreal xoff = 0;
        // A line cut short is not centred on its part.
        if ((aAlign & Qt::AlignHCenter) && (!FPartial || line.horizontalAdvance() <= aRect.width()))
            xoff = (aRect.width() - line.horizontalAdvance()) / 2;
        line.draw(&aPainter, QPointF(aRect.x() + xoff, aRect.y() + yoff));
    }
}

const TmmTextBlock& TmmCachedText::Get(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice,
    bool aWordWrap, qreal aWrapWidth, const QSizeF& aVisible, qreal aVisibleTop, qreal aCentreHeight)
{
    const int dpi = aDevice ? aDevice->logicalDpiY() : 0;
    const qreal wrapWidth = aWordWrap ? aWrapWidth : -1;
    // A part laid out before still serves while no more of the text is in view.
    const bool moreInView = FValid && FBlock.IsPartial()
        && (aVisible.isEmpty() || aVisible.width() > FVisible.width() || aVisible.height() > FVisible.height()
            || aVisibleTop < FVisibleTop);
    const bool changed = !FValid || FDpi != dpi || FWordWrap != aWordWrap || FWrapWidth != wrapWidth
        || FText != aText || FFont != aFont || FCentreHeight != aCentreHeight;
    if (changed || moreInView) {
        if (changed)
            FIndex = TmmTextIndex();
        FBlock.Layout(
            aText, aFont, aDevice, aWordWrap, aWrapWidth, aVisible, aVisibleTop, &FIndex, aCentreHeight);
        FCentreHeight = aCentreHeight;
        FVisible = aVisible;
        FVisibleTop = aVisibleTop;
        FText = aText;
        FFont = aFont;
        FDpi = dpi;
        FWordWrap = aWordWrap;
        FWrapWidth = wrapWidth;
        FValid = true;
    }
    return FBlock;
}
