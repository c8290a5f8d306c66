#pragma once

// One outline row as it is drawn.
//
// A row shows, in this order: the topic's tags (light grey labels with
// rounded corners), its icons, its title in the topic's own font (family with
// a Verdana fallback, size x 13 / 9 scaled from the 130 dpi design basis,
// weight, style, decoration, colour), the word count of its document in grey
// when it is not 0, and its indicator icons (notes, links, attachments). Icon
// pictures are addressed "/IconGroup/<group kind>/<icon name>" and asked of
// an image provider when the row is laid out.
//
// TmtOutlineRow lays the pieces out for a cell width: a title (with its
// count) too long for the cell ends in an ellipsis, and the indicator icons
// stay at its end. It paints the row itself (a hovered icon at reduced
// opacity) and answers what lies under a point of the row. Coordinates are
// pixels from the cell's top-left corner.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class TmmTopic;
enum TmmTopicArea : int;

// What the row shows of a topic.
struct TmtOutlineRowValues {
    QStringList Tags;
    // Icon addresses, "/IconGroup/<kind>/<name>".
    QStringList UserIcons;
    QStringList IndicatorIcons;
    QString Title; // line breaks as spaces
    QString ObjId;
    QString FontColor; // "#RRGGBB"
    QString BackColor;
    QString FontWeight; // "bold" or "normal"
    QString FontStyle; // "italic" or "normal"
    QString FontFamily; // the topic's font, then ", Verdana"
    int FontSize = 0; // points
    QString TextDecoration; // " underline", " line-through", both or empty
    int CountInfo = 0; // words of the topic's document

    bool operator==(const TmtOutlineRowValues&) const = default;
};

TmtOutlineRowValues OutlineRowValues(const TmmTopic* aTopic);
// A topic font size in points as the row shows it.
int OutlineFontSize(int aTopicPointSize);
// The light grey behind tag labels (the map painter's tag colour).
QColor OutlineTagColor();

class TmtOutlineRow {
public:
    using TImageProvider = std::function<QImage(const QString& aPath)>;

    enum TPieceKind { pkTag, pkUserIcon, pkTitle, pkCount, pkIndicator };
    struct TPiece {
        TPieceKind Kind = pkTitle;
        QString Text; // as drawn (a cut title ends in "…")
        QString IconPath;
        QImage Image;
        QFont Font;
        QColor Color;
        QRect Rect; // the piece's box (a tag with its padding)
        int Index = 0; // among the user icons or among the indicator icons
    };

    TmtOutlineRow(const QFont& aDefaultFont, TImageProvider aImages);

    // Takes the topic's values; True when they differ from those held.
    bool SetValues(const TmtOutlineRowValues& aValues);
    const TmtOutlineRowValues& Values() const { return FValues; }
    // Lays the pieces out for a cell aWidth x aHeight pixels (nothing when
    // laid out for that size already).
    void Layout(int aWidth, int aHeight);
    const QList<TPiece>& Pieces() const { return FPieces; }
    // The title as drawn at the current width (ends in "…" when cut).
    QString ShownTitle() const;
    // Left edge of the title; 0 without one.
    int TitleLeft() const;
    // The pieces inside aCell of aPainter; the user or indicator icon at
    // aHotPiece (an index into Pieces, -1: none) at reduced opacity.
    void Paint(QPainter* aPainter, const QRect& aCell, int aHotPiece) const;
    // The piece at aPt (-1: none).
    int PieceAt(const QPoint& aPt) const;
    // What lies at aPt: tapIcons for one of the topic's icons, tapText for the
    // title or count, tapNone elsewhere. On any icon aIconPath gets its
    // address and aIconIndex its index among the user icons (tapIcons) or
    // among the indicator icons (tapNone with a non-empty aIconPath).
    TmmTopicArea HitTest(const QPoint& aPt, QString& aIconPath, int& aIconIndex) const;

private:
    QFont FDefaultFont;
    TImageProvider FImages;
    TmtOutlineRowValues FValues;
    QList<TPiece> FPieces;
    QSize FLaidOutFor;
};
