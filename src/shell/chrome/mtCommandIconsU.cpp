/*
 * Turns glyph codes of the icon font into icons that are drawn when needed. An icon holds a
 * TCmdGlyphEngine with just the code and an optional colour bar; each request for a picture reads
 * the current palette and ends in Render, which draws the glyph or takes it from QPixmapCache.
 * Code 0 stands for no glyph throughout. Apply and Missing walk the action table, and ToolTip
 * builds the text for a toolbar button.
 */
#include "shell/chrome/mtCommandIconsU.h"

#include "model/types/mtIconFontImageListU.h"
#include "platform/mtIconFont.h"
#include "shell/ActionsForm.h"
#include "view/base/BaseForm.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>

namespace {

QString CmdIconFamily()
{
    // The font is registered before its family is resolved. This runs only when Render finds no
    // cached picture.
    TmtIconFont::Register();
    return TmtIconFontImageList::ResolveFamily(QString::fromLatin1(IconFontDesktopName));
}

QColor CmdIconColor(QIcon::Mode aMode)
{
    // Read on each call and not stored, so icons made earlier take on a new palette at their next
    // drawing.
    const QPalette pal = QApplication::palette();
    switch (aMode) {
    case QIcon::Disabled:
        return pal.color(QPalette::Disabled, QPalette::ButtonText);
    case QIcon::Selected:
        return pal.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return pal.color(QPalette::Active, QPalette::ButtonText);
    }
}

// Draws the glyph fresh for every size, scale and palette asked.
class TCmdGlyphEngine : public QIconEngine {
public:
    explicit TCmdGlyphEngine(int aCode, const QColor& aBar = QColor(), bool aNoColor = false)
        : FCode(aCode)
        , FBar(aBar)
        , FNoColor(aNoColor)
    {
    }
    // Copies all three fields; one left out here would be lost when Qt detaches a copied icon.
    QIconEngine* clone() const override { return new TCmdGlyphEngine(FCode, FBar, FNoColor); }
    QString key() const override { return QStringLiteral("brcGlyph"); }
    bool isNull() override { return FCode == 0; }
    QSize actualSize(const QSize& aSize, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(aSize.width(), aSize.height());
        return { side, side };
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }

    QPixmap pixmap(const QSize& aSize, QIcon::Mode aMode, QIcon::State) override
    {
        return Draw(qMin(aSize.width(), aSize.height()), aMode, 1.0);
    }

    QPixmap scaledPixmap(const QSize& aSize, QIcon::Mode aMode, QIcon::State, qreal aScale) override
    {
        // aSize is in device pixels already.
        return Draw(qMin(aSize.width(), aSize.height()), aMode, aScale);
    }

    void paint(QPainter* aPainter, const QRect& aRect, QIcon::Mode aMode, QIcon::State) override
    {
        // Draws in device pixels and places the result in logical ones: a side of 22 at a ratio of
        // 1.5 gives a 33-pixel picture shown in a 22-unit square, which stays sharp.
        const qreal dpr = aPainter->device() ? aPainter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(aRect.width(), aRect.height());
        const QPixmap pm = Draw(qRound(side * dpr), aMode, dpr);
        const QRect target(
            aRect.x() + (aRect.width() - side) / 2, aRect.y() + (aRect.height() - side) / 2, side, side);
        aPainter->drawPixmap(target, pm);
    }

private:
    // The glyph; with a colour bar, the glyph over a bar of that colour (a
    // crossed white bar for no colour).
    QPixmap Draw(int aSize, QIcon::Mode aMode, qreal aDpr) const
    {
        const QColor ink = CmdIconColor(aMode);
        if (!FBar.isValid() && !FNoColor)
            return TmtCommandIcons::Render(FCode, aSize, ink, aDpr);
        if (aSize <= 0)
            return QPixmap();
        // The bar takes a fifth of the height but at least 3 pixels: size 20 gives a bar of 4 and
        // a glyph of 16, size 10 a bar of 3 and a glyph of 7.
        const int barH = qMax(3, aSize / 5);
        const int glyphSide = aSize - barH;
        QPixmap pm(aSize, aSize);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            // Rendered at a ratio of 1 because the target pixmap is still measured in device
            // pixels here. The real ratio is set once, on the finished picture.
            const QPixmap glyph = TmtCommandIcons::Render(FCode, glyphSide, ink);
            p.drawPixmap((aSize - glyphSide) / 2, 0, glyph);
            const QRect bar(1, aSize - barH, aSize - 2, barH);
            QColor fill = FNoColor ? QColor(Qt::white) : FBar;
            if (aMode == QIcon::Disabled)
                fill.setAlpha(90);
            p.fillRect(bar, fill);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // A one-pixel outline covers one pixel more than its rectangle each way, so the
            // rectangle is reduced by 1 to keep the frame on the bar's edge and inside the pixmap.
            p.drawRect(bar.adjusted(0, 0, -1, -1));
            if (FNoColor)
                p.drawLine(bar.bottomLeft(), bar.topRight());
        }
        pm.setDevicePixelRatio(aDpr);
        return pm;
    }

    int FCode;
    QColor FBar;
    bool FNoColor;
};

} // namespace

QIcon TmtCommandIcons::Icon(int aCode)
{
    if (aCode == 0)
        return QIcon();
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new TCmdGlyphEngine(aCode));
}

QIcon TmtCommandIcons::IconWithColorBar(int aCode, const QColor& aBar, bool aNoColor)
{
    if (aCode == 0)
        return QIcon();
    return QIcon(new TCmdGlyphEngine(aCode, aBar, aNoColor));
}

QPixmap TmtCommandIcons::Render(int aCode, int aSize, const QColor& aColor, qreal aDpr)
{
    if (aSize <= 0)
        return QPixmap();
    // Each input that changes the picture must be in the key, or a wrong one would come back from
    // the cache. With the colour included, a palette change leads to a new entry.
    const QString key = QStringLiteral("brcGlyph_%1_%2_%3_%4")
                            .arg(aCode, 0, 16)
                            .arg(aSize)
                            .arg(aColor.rgba(), 0, 16)
                            .arg(aDpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(CmdIconFamily());
        font.setPixelSize(aSize);
        // Stops Qt from taking a glyph the icon font lacks from some other font.
        font.setStyleStrategy(QFont::NoFontMerging);
        p.setFont(font);
        p.setPen(aColor);
        // Goes through UCS-4 because a code above 0xFFFF doesn't fit one QChar; 0x1F600, for
        // instance, becomes a surrogate pair.
        const char32_t glyph = char32_t(aCode);
        p.drawText(QRect(0, 0, aSize, aSize), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    }
    pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(aDpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

int TmtCommandIcons::ToolbarIconSize() { return TmtFormSupport::ScaleControlSize(22); }

QString TmtCommandIcons::ToolTip(const QAction* aAction)
{
    if (!aAction)
        return QString();
    QString caption = aAction->text();
    // A doubled ampersand is a literal one, so it is parked as \x01 while the access key marks are
    // removed: "Save && &Close..." becomes "Save & Close".
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    QString tip = caption;
    // A caption that already contains a parenthesis gets no shortcut added, which avoids a second
    // pair.
    const QKeySequence key = aAction->shortcut();
    if (!key.isEmpty() && !caption.contains(QLatin1Char('(')))
        tip += QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
    // A hint of its own goes on a second line.
    const QString hint = aAction->toolTip();
    // QAction::toolTip falls back to the action's text when no hint was set, so a hint that only
    // repeats the caption is left out.
    if (!hint.isEmpty() && hint != caption && !caption.contains(hint))
        tip += QLatin1Char('\n') + hint;
    return tip;
}

void TmtCommandIcons::Apply(TfrmActions* aActions)
{
    if (!aActions)
        return;
    // Table entries without an action are skipped, and an icon set earlier is kept, so calling
    // this again is harmless.
    for (const TmtActionSpec& s : aActions->Specs())
        if (QAction* a = aActions->Action(s.Name); a && a->icon().isNull())
            a->setIcon(Icon(s.Glyph));
}

// Goes by the table's glyph and not by the action's icon, so a command given its icon elsewhere is
// still listed. A null aActions gives an empty list.
QStringList TmtCommandIcons::Missing(const TfrmActions* aActions)
{
    QStringList missing;
    if (aActions)
        for (const TmtActionSpec& s : aActions->Specs())
            if (s.Glyph == 0)
                missing << s.Name;
    return missing;
}
