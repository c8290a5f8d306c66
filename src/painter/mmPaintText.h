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

class QPaintDevice;
class QPainter;

class TmmTextBlock {
public:
    TmmTextBlock() = default;
    TmmTextBlock(const TmmTextBlock&) = delete;
    TmmTextBlock& operator=(const TmmTextBlock&) = delete;

    // Lays out aText in aFont as resolved on aDevice (its resolution decides the
    // pixel size of the font). aWrapWidth (pixels) counts only with aWordWrap.
    void Layout(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice, bool aWordWrap,
        qreal aWrapWidth);
    // Draws into aRect, never clipped. aAlign: Qt::AlignHCenter and/or
    // Qt::AlignVCenter; otherwise left and top. The pen colour is the text colour.
    void Draw(QPainter& aPainter, const QRectF& aRect, int aAlign) const;
    // The laid-out size (as QFontMetricsF::boundingRect would give it).
    qreal Width() const { return FWidth; }
    qreal Height() const { return FHeight; }
    bool IsEmpty() const { return FEmpty; }

private:
    QTextLayout FLayout;
    qreal FWidth = 0;
    qreal FHeight = 0;
    bool FEmpty = true;
};

// A text block with the inputs it was laid out from, laid out again only when
// they change.
class TmmCachedText {
public:
    const TmmTextBlock& Get(const QString& aText, const QFont& aFont, const QPaintDevice* aDevice,
        bool aWordWrap, qreal aWrapWidth);

private:
    QString FText;
    QFont FFont;
    int FDpi = 0;
    bool FWordWrap = false;
    qreal FWrapWidth = -1;
    bool FValid = false;
    TmmTextBlock FBlock;
};
