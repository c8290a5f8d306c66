/*
 * Turns a topic into one line of HTML and holds that line in a text document that can be drawn and
 * probed. Values are first collected from the topic, then poured into a fixed template, and the
 * resulting string goes to the document, which parses it with a style sheet set beforehand. The
 * probing half relies on what the template and style sheet produce: icons before the title, a
 * background on tag labels, indicator icons after the title. The title position is found once per
 * parsed HTML and then shared by the measuring and hit-testing code.
 */
#include "view/outline/mtOutlineRowHtml.h"

#include "kz/KzHtmlUtils.h"
#include "model/TmmTopic.h"
#include "model/mmIconU.h"
#include "model/mtCommonTypesU_Icons.h"
#include "model/mtCommonTypesU_Misc.h"
#include "model/mtCommonTypesU_Tags.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>

namespace {

QString IconHtml(const QString& aClass, const TmmIcon* aIcon)
{
    return QStringLiteral("<img class=\"%1\" src=\"/IconGroup/%2/%3\"/>")
        .arg(aClass, UserIconGroupTypeToStr(aIcon->UserIconGroupType()),
            TKzHtmlUtils::EscapeHtmlTags(aIcon->IconName()));
}

// A null list gives an empty string, so a topic without icons adds nothing to the row.
QString IconsHtml(const QString& aClass, const TmmIconList* aIcons)
{
    QString html;
    if (!aIcons)
        return html;
    for (int i = 0; i < aIcons->Count(); ++i)
        html += IconHtml(aClass, aIcons->Items(i));
    return html;
}

// Tag labels are drawn in the map painter's tag colour.
constexpr const char* kTagBackground = "#D2D2D2";

} // namespace

int OutlineFontSize(int aTopicPointSize) { return ScaleForScreenDpi(ScaleSizeBy13To9(aTopicPointSize)); }

TmtOutlineRowValues OutlineRowValues(const TmmTopic* aTopic)
{
    TmtOutlineRowValues v;
    // Tag text is escaped here because the template inserts the finished markup as it stands.
    // Without tags the value stays empty.
    if (const THashedTagList* tags = aTopic->GetTags()) {
        QStringList spans;
        for (int i = 0; i < tags->Count(); ++i)
            spans << QStringLiteral("<span class=\"tag\">%1</span>")
                         .arg(TKzHtmlUtils::EscapeHtmlTags(tags->Get(i)));
        v.TagsHtmlCode = spans.join(QLatin1Char(' '));
    }
    v.UserIconsHtmlCode = IconsHtml(QStringLiteral("userIcon"), aTopic->GetIcons());
    v.IndicatorIconsHtmlCode = IconsHtml(QStringLiteral("indicatorIcon"), aTopic->GetIndicatorIcons());
    // The lines of the title are joined with spaces so that the row stays on one line. The text is
    // still unescaped; the rendering step escapes it, and doing so here too would show entities to
    // the user.
    v.Title = aTopic->GetText().join(QLatin1Char(' '));
    v.ObjId = aTopic->GetObjId();
    const TmtFont* font = aTopic->GetFont();
    v.FontColor = TKzHtmlUtils::NativeColorToHtml(font->GetColor());
    // The alpha byte is dropped: 0xFF12AB34 becomes "#12AB34".
    v.BackColor = QColor::fromRgb(QRgb(aTopic->GetBgColor())).name().toUpper(); // ARGB
    const TFontStyles style = font->GetStyle();
    v.FontWeight = (style & fsBold) ? QStringLiteral("bold") : QStringLiteral("normal");
    v.FontStyle = (style & fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal");
    v.FontFamily = font->GetName();
    // "Arial" becomes "Arial, Verdana", while "Verdana" is left alone so that it is not listed
    // twice.
    if (v.FontFamily != QLatin1String("Verdana"))
        v.FontFamily += QStringLiteral(", Verdana");
    v.FontSize = OutlineFontSize(font->GetSize());
    // Both decorations can apply together, giving " underline line-through"; with neither, the
    // value stays empty.
    if (style & fsUnderline)
        v.TextDecoration += QStringLiteral(" underline");
    if (style & fsStrikeOut)
        v.TextDecoration += QStringLiteral(" line-through");
    v.CountInfo = aTopic->GetDocWordCount();
    return v;
}

QString RenderOutlineRowHtml(const TmtOutlineRowValues& v)
{
    const auto esc = [](const QString& s) { return TKzHtmlUtils::EscapeHtmlTags(s); };
    QString html = QStringLiteral("<div>  ") + v.TagsHtmlCode + QStringLiteral("  ") + v.UserIconsHtmlCode
        + QStringLiteral("  <span id=") + esc(v.ObjId) + QStringLiteral(" class=\"title\"   style=\"color:")
        + esc(v.FontColor) + QStringLiteral(";  font-family:") + esc(v.FontFamily)
        + QStringLiteral(";  font-size:") + QString::number(v.FontSize) + QStringLiteral("pt;  font-weight:")
        + v.FontWeight + QStringLiteral(";  text-decoration:") + v.TextDecoration
        + QStringLiteral(";  font-style:") + v.FontStyle + QStringLiteral(";  \">    ") + esc(v.Title)
        + QStringLiteral("    ");
    // The count sits inside the title span, so 120 words show as "(120w)" right after the title. A
    // count of 0 leaves the whole span out.
    if (v.CountInfo != 0)
        html += QStringLiteral("      <span class=\"countInfo\">(") + QString::number(v.CountInfo)
            + QStringLiteral("w)</span>    ");
    html += QStringLiteral("  </span>  ") + v.IndicatorIconsHtmlCode + QStringLiteral("</div>");
    return html;
}

// The background of span.tag does more than colour the label: the title search skips text that has
// a background, so without this rule a tag would be taken for the title. The general span size
// gives way to the inline size of the title.
QString OutlineRowStyleSheet()
{
    // Qt's rich text shows colours, fonts, backgrounds and vertical alignment
    // of these rules; it has no ellipsis, rounded corners, inline blocks,
    // opacity or hover.
    return QStringLiteral(
        "span { font-size: %1pt; overflow: hidden; display: inline; text-overflow: ellipsis; }\n"
        "span.title { vertical-align: top; white-space: nowrap; }\n"
        "img.userIcon, img.indicatorIcon { opacity: 1; vertical-align: top; }\n"
        ".countInfo { color: grey; }\n"
        "span.tag { background-color: %2; margin: 0; padding: 0 %3px; border-radius: %4px; "
        "display: inline-block; }\n")
        .arg(ScaleForScreenDpi(13))
        .arg(QLatin1String(kTagBackground))
        .arg(ScaleForScreenDpi(2))
        .arg(ScaleForScreenDpi(3));
}

// ------------------------------------------------------------------ TmtOutlineRowDoc

TmtOutlineRowDoc::TmtOutlineRowDoc(const QFont& aDefaultFont, TImageProvider aImages, QObject* aParent)
    : QTextDocument(aParent)
    , FImages(std::move(aImages))
{
    setDefaultFont(aDefaultFont);
    // Without a margin, x = 0 in the document is the left edge of the row.
    setDocumentMargin(0);
    QTextOption opt = defaultTextOption();
    opt.setWrapMode(QTextOption::NoWrap);
    setDefaultTextOption(opt);
    // Must be set before HTML is loaded, since Qt applies the default style sheet while parsing
    // and leaves existing content as it is.
    setDefaultStyleSheet(OutlineRowStyleSheet());
    setUndoRedoEnabled(false);
}

bool TmtOutlineRowDoc::SetRowHtml(const QString& aHtml)
{
    // The emptiness test lets the first call through even when aHtml equals the initial empty
    // string.
    if (aHtml == FCurrentHtml && !isEmpty())
        return false;
    FCurrentHtml = aHtml;
    // The cached position belongs to the old HTML and has to be looked up again.
    FTitlePos = -2;
    setHtml(aHtml);
    return true;
}

QVariant TmtOutlineRowDoc::loadResource(int aType, const QUrl& aName)
{
    if (aType == QTextDocument::ImageResource && FImages) {
        const QImage img = FImages(aName.toString());
        if (!img.isNull())
            return img;
        return QImage(1, 1, QImage::Format_ARGB32_Premultiplied); // a missing icon takes no room
    }
    return QTextDocument::loadResource(aType, aName);
}

int TmtOutlineRowDoc::TitleStartPos() const
{
    if (FTitlePos != -2)
        return FTitlePos;
    // Storing -1 first means that a row without a title is also searched just once.
    FTitlePos = -1;
    // The title is the first text after the user icons that is not a tag
    // label (tags carry a background); its span names the topic (an anchor).
    for (QTextBlock b = begin(); b.isValid() && FTitlePos < 0; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            if (fmt.isImageFormat() || fmt.hasProperty(QTextFormat::BackgroundBrush))
                continue;
            const QString text = f.text();
            qsizetype i = 0;
            // The template puts blanks around its parts, so blank fragments are passed over and
            // leading blanks are not counted. A fragment at position 3 holding "  Plan" gives 5.
            while (i < text.size() && text[i].isSpace())
                ++i;
            if (i < text.size()) {
                FTitlePos = f.position() + int(i);
                break;
            }
        }
    }
    return FTitlePos;
}

int TmtOutlineRowDoc::TitleLeft() const
{
    const int pos = TitleStartPos();
    if (pos < 0)
        return 0;
    const QTextBlock b = findBlock(pos);
    const QTextLayout* layout = b.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    // The layout counts characters from the start of its block, so the block position is
    // subtracted, and the position of the layout is added to get back to document coordinates.
    const QTextLine line = layout->lineForTextPosition(pos - b.position());
    if (!line.isValid())
        return 0;
    return int(line.cursorToX(pos - b.position()) + layout->position().x());
}

TmmTopicArea TmtOutlineRowDoc::HitTest(const QPointF& aPt, QString& aIconPath, int& aIconIndex) const
{
    aIconPath.clear();
    aIconIndex = -1;
    const int pos = documentLayout()->hitTest(aPt, Qt::ExactHit);
    if (pos < 0)
        return tapNone;
    // QTextCursor wants a non-const document; here the cursor just moves and reads.
    QTextCursor c(const_cast<TmtOutlineRowDoc*>(this));
    c.setPosition(pos);
    // charFormat() describes the character before the cursor, so the cursor has to step past the
    // character that was hit. The selection also gives its text for the blank test below.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat fmt = c.charFormat();
    if (!fmt.isImageFormat())
        return c.selectedText().trimmed().isEmpty() ? tapNone : tapText;
    aIconPath = fmt.toImageFormat().name();
    // Icons before the title are the topic's own; after it its indicators.
    const int title = TitleStartPos();
    // In a row without a title, all icons count as the topic's own.
    const bool user = title < 0 || pos < title;
    int index = 0;
    for (QTextBlock b = begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() >= pos)
                break;
            // Indicators are counted from the title on, so the user icons do not shift their
            // index. With the title at 5 and single indicators at 12 and 13, a hit at 13 gives
            // index 1.
            if (f.charFormat().isImageFormat() && (user ? true : f.position() > title))
                index += int(f.length());
        }
    aIconIndex = index;
    return user ? tapIcons : tapNone; // indicators are told apart by the view
}
