#pragma once

// Text laid out once and drawn many times.
//
// The text routines of the utility object measure with QFontMetrics::boundingRect
// and no flags (Qt::TextWordWrap when wrapping), so text must be drawn with the
// same layout for the measured sizes to fit. QPainter::drawText(rect, flags,
// text) lays the text out again on every call, which costs far more than
// drawing it. TmmTextBlock performs the same layout once (line breaks at LF, CR
// as a blank, tabs as blanks, lines placed on whole pixels one below the other
// with the font's leading, wrapping only when asked) and then draws it exactly
// as drawText with Qt::TextDontClip and the same alignment would.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <vector>

class QPaintDevice;
class QPainter;

// What laying out a long text learns of it, kept for the next layout of the
// same text in the same font, on the same device, wrapped alike.
struct TmmTextIndex {
    int AllAlike = -1; // whether every row is as high as any other; -1: not known yet
    // The pieces of lines of the first Lines lines of a wrapped text: the
    // first character of each, the top of its first row and the bottom of its
    // last (infinite for a last piece that may go on beyond those lines).
    qsizetype Lines = 0;
    std::vector<qsizetype> Starts;
    std::vector<qreal> Tops;
    std::vector<qreal> Bottoms;
    bool Whole = false; // the pieces cover the whole text
    bool Failed = false; // the text cannot be taken piece by piece
};

class TmmTextBlock {
public:
    TmmTextBlock() = default;
    TmmTextBlock(const TmmTextBlock&) = delete;
    TmmTextBlock& operator=(const TmmTextBlock&) = delete;

    // Texts longer than this may be laid out in part (see Layout).
    static constexpr qsizetype PartialLayoutChars = 20000;

    // Lays out aText in aFont as resolved on aDevice (its resolution decides the
    // pixel size of the font). aWrapWidth (pixels) counts only with aWordWrap.
    // aVisible (pixels from the text's top-left corner; empty: no limit) is
    // the part of the text that can be seen: a text of more than
    // PartialLayoutChars characters is then laid out only as far as that part
    // needs, down to its bottom and, unwrapped, each line to its right edge,
    // so that a text of pages costs what a frame shows rather than its length.
    // aVisibleTop (pixels from the text's top) is the first row that can be
    // seen: the lines of a text entirely above it are left out when every
    // character is drawn from the font itself, so every row is as high as
    // any other. Unwrapped, each line is one row; wrapped, the rows each line
    // takes come from the measuring cache (TmtTextMeasureCache::Pieces),
    // which lays a line out once and keeps its rows for later frames.
    // aIndex, when given, is read and added to (see TmmTextIndex).
    // aCentreHeight: the height of the rectangle Draw will centre the text
    // in vertically (-1: drawn from the top); aVisible and aVisibleTop are
    // from that rectangle's top, and the text starts where centring puts it.
    void Layout(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice, bool aWordWrap,
        qreal aWrapWidth, const QSizeF& aVisible = QSizeF(), qreal aVisibleTop = 0,
        TmmTextIndex* aIndex = nullptr, qreal aCentreHeight = -1);
    // Draws into aRect, never clipped. aAlign: Qt::AlignHCenter and/or
    // Qt::AlignVCenter; otherwise left and top. The pen colour is the text colour.
    // A text laid out in part is centred vertically when the height of the
    // whole text is known (its last line was laid out, or every row is as
    // high as any other and the rows are counted); otherwise it starts at
    // the top.
    void Draw(QPainter& aPainter, const QRectF& aRect, int aAlign) const;
    // The offset from aRect's top at which Draw starts the first line.
    qreal TopOffset(const QRectF& aRect, int aAlign) const;
    // The laid-out size (as QFontMetricsF::boundingRect would give it); of
    // the laid-out part only when IsPartial.
    qreal Width() const { return FWidth; }
    qreal Height() const { return FHeight; }
    bool IsEmpty() const { return FEmpty; }
    // True when only a part of the text was laid out.
    bool IsPartial() const { return FPartial; }
    // The characters laid out (line breaks included).
    qsizetype LaidOutChars() const { return FLayout.text().size(); }

private:
    // Lays out aText as it is (line separators already in place), its first
    // line at aTop (a whole pixel).
    void LayoutWhole(const QString& aText, const QFont& aFont, qreal aLineWidth, qreal aTop = 0);

    QTextLayout FLayout;
    qreal FWidth = 0;
    qreal FHeight = 0;
    bool FEmpty = true;
    bool FPartial = false;
    // The height of the whole text when only a part is laid out and that
    // height is known anyway; -1 otherwise.
    qreal FWholeHeight = -1;
};

// A text block with the inputs it was laid out from, laid out again only when
// they change.
class TmmCachedText {
public:
    // aVisible as for TmmTextBlock::Layout. A text laid out in part is laid
    // out again when more of it comes into view; a whole one is kept.
    // aCentreHeight as for TmmTextBlock::Layout.
    const TmmTextBlock& Get(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice,
        bool aWordWrap, qreal aWrapWidth, const QSizeF& aVisible = QSizeF(), qreal aVisibleTop = 0,
        qreal aCentreHeight = -1);

private:
    QSizeF FVisible;
    qreal FVisibleTop = 0;
    qreal FCentreHeight = -1;
    QString FText;
    QFont FFont;
    int FDpi = 0;
    bool FWordWrap = false;
    qreal FWrapWidth = -1;
    bool FValid = false;
    TmmTextIndex FIndex;
    TmmTextBlock FBlock;
};
