#pragma once

// The laid-out size of a multi-line text, measured piece by piece and kept,
// so that measuring a long text again after an edit lays out only the lines
// that changed.
//
// The result is the size QFontMetrics(aFont, aDevice).boundingRect gives for
// the lines joined by LF (no flags; with Qt::TextWordWrap in a rectangle
// aWrapWidth pixels wide when aWrapWidth >= 0). Qt lays such a text out as one
// paragraph whose lines start afresh after each line separator, except for
// three things carried across a line break: the script that neutral
// characters (digits, punctuation, spaces) take, the bidirectional levels,
// and the line-break rule that keeps a number such as "1,000.5" together.
// So a line is laid out behind a separator and a letter of the text's script
// (its whole-text context); a text with right-to-left characters, with
// letters of more than one script, or of a script outside Latin, Greek and
// Cyrillic is measured whole, uncached; and a line that may end inside a
// number is measured together with the line after it.
//
// Thread-safe: the store is shared under a lock; laying out happens outside it.

#include <QCache>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QPaintDevice;
class QTextLayout;

class TmtTextMeasureCache {
public:
    // aCapacity: the characters of text (plus a little per entry) the store
    // keeps; the least recently used entries go first.
    explicit TmtTextMeasureCache(qsizetype aCapacity = DefaultCapacity);
    TmtTextMeasureCache(const TmtTextMeasureCache&) = delete;
    TmtTextMeasureCache& operator=(const TmtTextMeasureCache&) = delete;

    // Room for a caption of 5,000,000 characters measured unwrapped, wrapped
    // at a width and cut into the words of the automatic word wrap.
    static constexpr qsizetype DefaultCapacity = 32 * 1024 * 1024;
    // Texts shorter than this are measured whole and not kept: laid out
    // again they cost little, and kept, the captions of a map of 100,000
    // topics measured once left as many small entries scattered through the
    // memory, which slowed the opening and saving of maps that followed.
    static constexpr qsizetype MinKeptChars = 2000;

    // aLines may hold CR and LF themselves (each breaks a line, CR LF once).
    QSize Measure(const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice, int aWrapWidth);

    // One piece of a text, laid out alone as it is in the whole text: its
    // widest line and the height of each of its rows (pixels, unrounded, as
    // the layout gives them).
    struct TPiece {
        qreal Width = 0;
        QVarLengthArray<qreal, 2> Heights;
    };
    using TPieceRef = std::shared_ptr<const TPiece>;
    struct TPlacedPiece {
        qsizetype FirstLine = 0; // the index in the lines of the piece's first line
        TPieceRef Piece;
    };
    // The pieces that Measure lays aLines out in, in order, found in the
    // store or laid out and kept. aLines must hold no CR or LF. False, and no
    // pieces, when such a text is measured whole (see above).
    bool Pieces(const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice, int aWrapWidth,
        std::vector<TPlacedPiece>& aPieces);

    // Pieces of text laid out so far (a whole text measured uncached counts
    // one; a measure found again among the last few counts none): how much
    // measuring work was done.
    int64_t LayoutCount() const { return FLayoutCount.load(); }
    void Clear();

private:
    struct TKey {
        int FontId = 0;
        int WrapWidth = -1;
        int Context = 0; // TContext flags and the script of the text
        QString Text; // the lines of the piece joined by LF
        bool operator==(const TKey& aOther) const
        {
            return FontId == aOther.FontId && WrapWidth == aOther.WrapWidth && Context == aOther.Context
                && Text == aOther.Text;
        }
        friend size_t qHash(const TKey& aKey, size_t aSeed = 0)
        {
            return qHashMulti(aSeed, aKey.FontId, aKey.WrapWidth, aKey.Context, aKey.Text);
        }
    };
    // The last few measures, found again by their very strings (a shape's
    // width and height are measured one after the other, twice in a step).
    struct TRecent {
        QStringList Lines;
        int FontId = 0;
        int WrapWidth = -1;
        QSize Size;
    };
    static constexpr qsizetype RecentCount = 4;

    int FontId(const QFont& aFont, const QPaintDevice* aDevice);
    QSize MeasureLines(const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice,
        int aWrapWidth, int aFontId);
    // See Pieces; aLines is not empty.
    bool CollectPieces(const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice,
        int aWrapWidth, int aFontId, std::vector<TPlacedPiece>& aPieces);
    // aLayout: the font and options to lay out with; its text is replaced.
    static TPiece LayOut(const TKey& aKey, QTextLayout& aLayout);

    mutable QMutex FLock;
    QCache<TKey, TPieceRef> FPieces;
    QHash<QString, int> FFontIds;
    // The font asked for last and its id (FontId's shortcut).
    QFont FLastFont;
    int FLastDpiX = 0;
    int FLastDpiY = 0;
    bool FLastFontKnown = false;
    int FLastFontIdUsed = 0;
    QList<TRecent> FRecent; // newest first
    int FLastFontId = 0;
    std::atomic<int64_t> FLayoutCount { 0 };
};
