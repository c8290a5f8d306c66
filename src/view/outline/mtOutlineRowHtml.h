#pragma once

// The HTML of one outline row and the document that draws it.
//
// A row shows, in this order: the topic's tags (grey rounded labels), its
// icons, its title in the topic's own font (family with a Verdana fallback,
// size x 13 / 9 scaled from the 130 dpi design basis, weight, style,
// decoration, colour), the word count of its document in grey when it is not
// 0, and its indicator icons (notes, links, attachments). Icon pictures are
// addressed "/IconGroup/<group kind>/<icon name>" and asked of an image
// provider when the document lays out.
//
// TmtOutlineRowDoc remembers the HTML it holds, so a row is parsed again only
// when its HTML changed, and answers what lies under a point of the row.

#include <QImage>
#include <QString>
#include <QTextDocument>
#include <functional>

class TmmTopic;
enum TmmTopicArea : int;

// The values the row template is filled with.
struct TmtOutlineRowValues {
    QString TagsHtmlCode;
    QString UserIconsHtmlCode;
    QString IndicatorIconsHtmlCode;
    QString Title;
    QString ObjId;
    QString FontColor;
    QString BackColor;
    QString FontWeight;
    QString FontStyle;
    QString FontFamily;
    int FontSize = 0;
    QString TextDecoration;
    int CountInfo = 0;
};

TmtOutlineRowValues OutlineRowValues(const TmmTopic* aTopic);
// The row template rendered with aValues (plain values HTML-escaped, the
// three code values as they are).
QString RenderOutlineRowHtml(const TmtOutlineRowValues& aValues);
inline QString OutlineRowHtml(const TmmTopic* aTopic)
{
    return RenderOutlineRowHtml(OutlineRowValues(aTopic));
}
// The style sheet of every row document (sizes scaled from 130 dpi).
QString OutlineRowStyleSheet();
// A topic font size in points as the row shows it.
int OutlineFontSize(int aTopicPointSize);

class TmtOutlineRowDoc : public QTextDocument {
public:
    using TImageProvider = std::function<QImage(const QString& aPath)>;

    TmtOutlineRowDoc(const QFont& aDefaultFont, TImageProvider aImages, QObject* aParent = nullptr);

    const QString& CurrentHtml() const { return FCurrentHtml; }
    // Parses aHtml unless it is the HTML held already; True when it parsed.
    bool SetRowHtml(const QString& aHtml);

    // Document x (pixels) where the title starts; 0 without a title.
    int TitleLeft() const;
    // What lies at aPt (document pixels): tapIcons for one of the topic's
    // icons, tapText for text, tapNone elsewhere. On any icon aIconPath gets
    // its address and aIconIndex its index among the user icons (tapIcons)
    // or among the indicator icons (tapNone with a non-empty aIconPath).
    TmmTopicArea HitTest(const QPointF& aPt, QString& aIconPath, int& aIconIndex) const;

protected:
    QVariant loadResource(int aType, const QUrl& aName) override;

private:
    // Character position where the title starts (-1: none).
    int TitleStartPos() const;

    TImageProvider FImages;
    QString FCurrentHtml;
    mutable int FTitlePos = -2; // -2: not computed for the current HTML
};
