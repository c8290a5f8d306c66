/*
 * Turns a topic into a drawn outline row in three steps. OutlineRowValues copies what the row
 * shows out of the topic, SetValues compares that copy with the one held and marks the layout
 * stale when it differs, and Layout turns the values into a left-to-right list of boxes. Painting
 * and hit testing read just that list, so Layout must have run for the current values and cell
 * size before either gives a useful result. An invalid FLaidOutFor size is the mark for a stale
 * layout.
 */
#include "view/outline/mtOutlineRow.h"

#include "kz/KzHtmlUtils.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "model/types/mtCommonTypesU_Tags.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

QString IconPath(const TmmIcon* aIcon)
{
    return QStringLiteral("/IconGroup/") + UserIconGroupTypeToStr(aIcon->UserIconGroupType())
        + QLatin1Char('/') + aIcon->IconName();
}

QStringList IconPaths(const TmmIconList* aIcons)
{
    // A null list counts as an empty one.
    QStringList paths;
    if (aIcons)
        for (int i = 0; i < aIcons->Count(); ++i)
            paths << IconPath(aIcons->Items(i));
    return paths;
}

// The size of labels and counts: 13 pt at the 130 dpi design basis.
int LabelPointSize() { return ScaleForScreenDpi(13); }

const QString Ellipsis = QStringLiteral("…");

} // namespace

// The 13 / 9 step comes first, then the screen scaling: a 9 point topic font becomes 13, and that
// is scaled for the screen.
int OutlineFontSize(int aTopicPointSize) { return ScaleForScreenDpi(ScaleSizeBy13To9(aTopicPointSize)); }

QColor OutlineTagColor() { return QColor(0xD2, 0xD2, 0xD2); }

// Takes a snapshot, so the row can be laid out and painted without touching the topic again. The
// topic and its font must not be null; a missing tag or icon list is fine.
TmtOutlineRowValues OutlineRowValues(const TmmTopic* aTopic)
{
    TmtOutlineRowValues v;
    if (const THashedTagList* tags = aTopic->GetTags())
        for (int i = 0; i < tags->Count(); ++i)
            v.Tags << tags->Get(i);
    v.UserIcons = IconPaths(aTopic->GetIcons());
    v.IndicatorIcons = IconPaths(aTopic->GetIndicatorIcons());
    v.Title = aTopic->GetText().join(QLatin1Char(' '));
    v.ObjId = aTopic->GetObjId();
    const TmtFont* font = aTopic->GetFont();
    v.FontColor = TKzHtmlUtils::NativeColorToHtml(font->GetColor());
    // fromRgb(QRgb) ignores the alpha byte and name() writes six digits, so 0x80FF0000 becomes
    // "#FF0000".
    v.BackColor = QColor::fromRgb(QRgb(aTopic->GetBgColor())).name().toUpper(); // ARGB
    const TFontStyles style = font->GetStyle();
    v.FontWeight = (style & fsBold) ? QStringLiteral("bold") : QStringLiteral("normal");
    v.FontStyle = (style & fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal");
    v.FontFamily = font->GetName();
    // Layout splits the family list at ", ", so the separator here must stay the same as there.
    // "Arial" becomes "Arial, Verdana", while "Verdana" isn't listed twice.
    if (v.FontFamily != QLatin1String("Verdana"))
        v.FontFamily += QStringLiteral(", Verdana");
    v.FontSize = OutlineFontSize(font->GetSize());
    if (style & fsUnderline)
        v.TextDecoration += QStringLiteral(" underline");
    if (style & fsStrikeOut)
        v.TextDecoration += QStringLiteral(" line-through");
    v.CountInfo = aTopic->Document().GetDocWordCount();
    return v;
}

// ------------------------------------------------------------------ TmtOutlineRow

TmtOutlineRow::TmtOutlineRow(const QFont& aDefaultFont, TImageProvider aImages)
    : FDefaultFont(aDefaultFont)
    , FImages(std::move(aImages))
{
}

// The comparison covers every field of the struct, so a change of ObjId or BackColor also asks for
// a new layout. The isValid test lets the first call through even if the values equal the
// defaults. The old pieces stay in place until Layout runs.
bool TmtOutlineRow::SetValues(const TmtOutlineRowValues& aValues)
{
    if (aValues == FValues && FLaidOutFor.isValid())
        return false;
    FValues = aValues;
    FLaidOutFor = QSize();
    return true;
}

void TmtOutlineRow::Layout(int aWidth, int aHeight)
{
    // Saves measuring the text and asking the image provider again on each repaint. A picture that
    // changes at the provider therefore shows after new values or a new size.
    if (FLaidOutFor == QSize(aWidth, aHeight))
        return;
    FLaidOutFor = QSize(aWidth, aHeight);
    FPieces.clear();
    const int space = QFontMetrics(FDefaultFont).horizontalAdvance(QLatin1Char(' '));
    // Centres a piece vertically: 16 pixels in a 26 pixel cell start at 5. A piece taller than the
    // cell gets a negative top and is clipped evenly by Paint.
    const auto top = [aHeight](int aPieceHeight) { return (aHeight - aPieceHeight) / 2; };
    int x = 0;
    bool before = false; // something stands before the next group: one space between
    const auto gap = [&] {
        if (before)
            x += space;
    };

    QFont label = FDefaultFont;
    label.setPointSize(LabelPointSize());
    const QFontMetrics lfm(label);
    const int pad = ScaleForScreenDpi(2);
    // Each tag is a group of its own with a space before it, whereas the icons of one list stand
    // edge to edge.
    for (int i = 0; i < FValues.Tags.size(); ++i) {
        gap();
        TPiece p;
        p.Kind = pkTag;
        p.Text = FValues.Tags[i];
        p.Font = label;
        p.Color = Qt::black;
        p.Rect = QRect(x, top(lfm.height()), lfm.horizontalAdvance(p.Text) + 2 * pad, lfm.height());
        p.Index = i;
        x += p.Rect.width();
        FPieces << p;
        before = true;
    }
    const auto addIcons = [&](const QStringList& aPaths, TPieceKind aKind) {
        if (aPaths.isEmpty())
            return;
        gap();
        for (int i = 0; i < aPaths.size(); ++i) {
            TPiece p;
            p.Kind = aKind;
            p.IconPath = aPaths[i];
            p.Image = FImages ? FImages(p.IconPath) : QImage();
            p.Index = i;
            // A missing picture takes no room.
            const QSize size = p.Image.isNull() ? QSize(0, 0) : p.Image.size();
            p.Rect = QRect(x, top(size.height()), size.width(), size.height());
            x += size.width();
            // A piece is added even without a picture. Its box has zero width, so PieceAt can't
            // hit it.
            FPieces << p;
        }
        before = true;
    };
    addIcons(FValues.UserIcons, pkUserIcon);

    // The title in the topic's font, its word count after it.
    QFont title = FDefaultFont;
    title.setFamilies(FValues.FontFamily.split(QStringLiteral(", "), Qt::SkipEmptyParts));
    // Qt doesn't accept a point size of 0 or less, so the default font's size stays in that case.
    if (FValues.FontSize > 0)
        title.setPointSize(FValues.FontSize);
    title.setBold(FValues.FontWeight == QLatin1String("bold"));
    title.setItalic(FValues.FontStyle == QLatin1String("italic"));
    title.setUnderline(FValues.TextDecoration.contains(QLatin1String("underline")));
    title.setStrikeOut(FValues.TextDecoration.contains(QLatin1String("line-through")));
    const QFontMetrics tfm(title);
    const QString count = FValues.CountInfo != 0 ? QStringLiteral("(%1w)").arg(FValues.CountInfo) : QString();
    gap();
    // The indicators keep their place at the end: the title and count share what is left.
    int indicators = 0;
    // Measures the indicators before the title is placed. Missing pictures add nothing, just as in
    // addIcons, so the reserved width matches what is used later.
    for (const QString& path : FValues.IndicatorIcons)
        if (const QImage img = FImages ? FImages(path) : QImage(); !img.isNull())
            indicators += img.width();
    // With a width of 300, x at 40, a space of 4 and 32 pixels of indicators, 224 remain. In a
    // very narrow cell the result is held at 0.
    const int room = std::max(0, aWidth - x - (FValues.IndicatorIcons.isEmpty() ? 0 : space + indicators));
    QString shownTitle = FValues.Title;
    QString shownCount = count;
    const int titleWidth = tfm.horizontalAdvance(shownTitle);
    const int countWidth = count.isEmpty() ? 0 : space + lfm.horizontalAdvance(count);
    // Take a room of 200, a space of 4 and an ellipsis of 10. A title of 150 needs 164, so it
    // stays whole and the count is cut to 46. A title of 190 would need 204, so the count is
    // dropped and the title, which fits alone, stays uncut.
    if (titleWidth + countWidth > room) {
        // Cut at the end, as one run: the count goes first, then the title.
        if (!count.isEmpty() && titleWidth + space + lfm.horizontalAdvance(Ellipsis) <= room)
            shownCount = lfm.elidedText(count, Qt::ElideRight, room - titleWidth - space);
        else {
            shownCount.clear();
            shownTitle = tfm.elidedText(shownTitle, Qt::ElideRight, room);
        }
    }
    {
        // Added even for an empty title, so TitleLeft has a position to report after every layout.
        TPiece p;
        p.Kind = pkTitle;
        p.Text = shownTitle;
        p.Font = title;
        p.Color = QColor(FValues.FontColor);
        p.Rect = QRect(x, top(tfm.height()), tfm.horizontalAdvance(shownTitle), tfm.height());
        x += p.Rect.width();
        FPieces << p;
        before = true;
    }
    if (!shownCount.isEmpty()) {
        x += space;
        TPiece p;
        p.Kind = pkCount;
        p.Text = shownCount;
        p.Font = label;
        p.Color = QColor(0x80, 0x80, 0x80);
        p.Rect = QRect(x, top(lfm.height()), lfm.horizontalAdvance(shownCount), lfm.height());
        x += p.Rect.width();
        FPieces << p;
    }
    // They follow the text directly, so after a short title the free width lies to their right.
    addIcons(FValues.IndicatorIcons, pkIndicator);
}

// Empty until the first Layout.
QString TmtOutlineRow::ShownTitle() const
{
    for (const TPiece& p : FPieces)
        if (p.Kind == pkTitle)
            return p.Text;
    return QString();
}

int TmtOutlineRow::TitleLeft() const
{
    for (const TPiece& p : FPieces)
        if (p.Kind == pkTitle)
            return p.Rect.left();
    return 0;
}

void TmtOutlineRow::Paint(QPainter* aPainter, const QRect& aCell, int aHotPiece) const
{
    aPainter->save();
    // The clip is set before the translation because aCell is in the painter's original
    // coordinates; the pieces' boxes are relative to the cell.
    aPainter->setClipRect(aCell);
    aPainter->translate(aCell.topLeft());
    aPainter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = ScaleForScreenDpi(3);
    for (int i = 0; i < FPieces.size(); ++i) {
        const TPiece& p = FPieces[i];
        switch (p.Kind) {
        case pkTag:
            aPainter->setPen(Qt::NoPen);
            aPainter->setBrush(OutlineTagColor());
            aPainter->drawRoundedRect(QRectF(p.Rect), radius, radius);
            aPainter->setFont(p.Font);
            aPainter->setPen(p.Color);
            aPainter->drawText(p.Rect, Qt::AlignCenter | Qt::TextSingleLine, p.Text);
            break;
        case pkUserIcon:
        case pkIndicator:
            if (!p.Image.isNull()) {
                // The icon under the mouse fades a little.
                aPainter->setOpacity(i == aHotPiece ? 0.6 : 1.0);
                aPainter->drawImage(p.Rect, p.Image);
                // The opacity belongs to the painter, so without this the pieces after a hovered
                // icon would fade too.
                aPainter->setOpacity(1.0);
            }
            break;
        case pkTitle:
        case pkCount:
            aPainter->setFont(p.Font);
            aPainter->setPen(p.Color);
            // Glyphs may reach past a box measured by advance width; TextDontClip lets them, and
            // the cell's clip still bounds them.
            aPainter->drawText(
                p.Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, p.Text);
            break;
        }
    }
    aPainter->restore();
}

int TmtOutlineRow::PieceAt(const QPoint& aPt) const
{
    // A stale layout has a height of -1, so no point hits a piece until Layout has run again.
    if (aPt.y() < 0 || aPt.y() >= FLaidOutFor.height())
        return -1;
    for (int i = 0; i < FPieces.size(); ++i) {
        const QRect& r = FPieces[i].Rect;
        const bool icon = FPieces[i].Kind == pkUserIcon || FPieces[i].Kind == pkIndicator;
        // Icons answer where they are drawn; text runs over the row's height.
        if (aPt.x() >= r.left() && aPt.x() <= r.right() && (!icon || r.contains(aPt)))
            return i;
    }
    return -1;
}

TmmTopicArea TmtOutlineRow::HitTest(const QPoint& aPt, QString& aIconPath, int& aIconIndex) const
{
    // Cleared first, so a miss never leaves the caller with the icon of an earlier call.
    aIconPath.clear();
    aIconIndex = -1;
    const int i = PieceAt(aPt);
    if (i < 0)
        return tapNone;
    const TPiece& p = FPieces[i];
    switch (p.Kind) {
    case pkUserIcon:
        aIconPath = p.IconPath;
        aIconIndex = p.Index;
        return tapIcons;
    case pkIndicator:
        aIconPath = p.IconPath;
        aIconIndex = p.Index;
        return tapNone; // the view tells the indicators apart
    case pkTitle:
    case pkCount:
        return tapText;
    // A tag ends here with an empty path, which is what sets it apart from an indicator's tapNone.
    default:
        return tapNone;
    }
}
