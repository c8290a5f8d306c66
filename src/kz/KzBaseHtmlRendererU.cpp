/*
 * Parses, measures and paints small pieces of HTML on a caller's painter, using a QTextDocument
 * that fetches its pictures through a callback. The base class only remembers the text and reports
 * nothing to draw. In the Qt version, ParseHtmlString fills the document, CalcCanvasSize sets its
 * layout width and measures it, and DrawParsedHtml paints with whatever width was set last, so
 * measure before drawing when the width matters.
 */
#include "kz/KzBaseHtmlRendererU.h"

#include "platform/mtExceptions.h"

#include <QPainter>
#include <QTextOption>
#include <QUrl>
#include <algorithm>
#include <cmath>

TKzBaseHtmlRenderer::TKzBaseHtmlRenderer(const QString&, TKzHtmlGetImageEvent) { }

bool TKzBaseHtmlRenderer::ParseHtmlString(const QString& aHtmlCode, bool)
{
    FLastHtml = aHtmlCode;
    return false;
}

void TKzBaseHtmlRenderer::CalcCanvasSize(int& aCalculatedWidth, int& aCalculatedHeight, int, int)
{
    aCalculatedWidth = 0;
    aCalculatedHeight = 0;
}

// ------------------------------------------------------------------ TKzHtDocument

TKzHtDocument::TKzHtDocument(QObject* aParent)
    : QTextDocument(aParent)
{
    setUndoRedoEnabled(false);
}

void TKzHtDocument::Parse(const QString& aHtml)
{
    // The renderer passes CurrentHtml() back in, so aHtml may refer to FCurrentHtml itself; that
    // field must not be cleared or changed before setHtml has read it.
    setHtml(aHtml);
    FCurrentHtml = aHtml;
}

QVariant TKzHtDocument::loadResource(int aType, const QUrl& aName)
{
    if (aType != QTextDocument::ImageResource || !OnGetImage)
        return QTextDocument::loadResource(aType, aName);
    const QString src = aName.toString();
    // Null answers are cached as well, so a missing picture is asked for once and not at each
    // layout.
    auto it = FImages.constFind(src);
    if (it == FImages.constEnd())
        it = FImages.insert(src, OnGetImage(src));
    return it.value().isNull() ? QVariant() : QVariant(it.value());
}

// ------------------------------------------------------------------ TKzHtmlRenderer

TKzHtmlRenderer::TKzHtmlRenderer(const QString& aDefaultFontName, TKzHtmlGetImageEvent aOnGetImage)
    : TKzBaseHtmlRenderer(aDefaultFontName, aOnGetImage)
    , FHtmlDoc(std::make_unique<TKzHtDocument>())
{
    if (!aDefaultFontName.isEmpty())
        SetDefaultFontName(aDefaultFontName);
    QTextOption opt = FHtmlDoc->defaultTextOption();
    opt.setWrapMode(QTextOption::NoWrap);
    FHtmlDoc->setDefaultTextOption(opt);
    // Qt's default margin of 4 would shift the text and add 8 to the measured width and height.
    FHtmlDoc->setDocumentMargin(0);
    FHtmlDoc->OnGetImage = std::move(aOnGetImage);
}

void TKzHtmlRenderer::SetOnGetImage(TKzHtmlGetImageEvent aHandler)
{
    FHtmlDoc->OnGetImage = std::move(aHandler);
}

TKzHtmlGetImageEvent TKzHtmlRenderer::GetOnGetImage() const { return FHtmlDoc->OnGetImage; }

bool TKzHtmlRenderer::ParseHtmlString(const QString& aHtmlCode, bool aUsePreviousTextIfTheSame)
{
    // The document's own text is compared too, because a caller can parse something else into it
    // through Document(), which leaves FLastHtml behind.
    if (!aUsePreviousTextIfTheSame || aHtmlCode != FLastHtml || FHtmlDoc->CurrentHtml() != aHtmlCode) {
        FLastHtml = aHtmlCode;
        FHtmlDoc->Parse(aHtmlCode);
    }
    return FHtmlDoc->HasValidHtmlNodes();
}

void TKzHtmlRenderer::LoadCssFromString(const QString& aCssCode, int)
{
    QString css = FHtmlDoc->defaultStyleSheet();
    if (!css.isEmpty())
        css += QLatin1Char('\n');
    FHtmlDoc->setDefaultStyleSheet(css + aCssCode);
    // Style sheets apply when HTML is parsed: parse the current text again.
    if (!FHtmlDoc->CurrentHtml().isEmpty())
        FHtmlDoc->Parse(FHtmlDoc->CurrentHtml());
}

void TKzHtmlRenderer::DrawParsedHtml(QPainter* aCanvas, const QRect& aRect)
{
    if (!aCanvas || !FHtmlDoc->HasValidHtmlNodes())
        return;
    if (FOnBeforePaint)
        FOnBeforePaint();
    aCanvas->save();
    // The clip is set before the origin moves, as aRect is in the caller's coordinates. Set
    // afterwards, a rectangle at (10, 20) would be clipped from (20, 40).
    aCanvas->setClipRect(aRect);
    aCanvas->translate(aRect.topLeft());
    FHtmlDoc->drawContents(aCanvas, QRectF(0, 0, aRect.width(), aRect.height()));
    aCanvas->restore();
}

void TKzHtmlRenderer::CalcCanvasSize(
    int& aCalculatedWidth, int& aCalculatedHeight, int aWidthRestriction, int aHeightRestriction)
{
    aCalculatedWidth = 0;
    aCalculatedHeight = 0;
    if (!FHtmlDoc->HasValidHtmlNodes())
        return;
    // A text width of -1 lets the document take its natural width. Fractions are cut off below, so
    // 120.9 becomes 120, and only the height is capped by its restriction.
    FHtmlDoc->setTextWidth(aWidthRestriction > 0 ? aWidthRestriction : -1);
    const QSizeF size = FHtmlDoc->size();
    aCalculatedWidth = int(std::trunc(size.width()));
    aCalculatedHeight = int(std::trunc(size.height()));
    if (aHeightRestriction > 0)
        aCalculatedHeight = std::min(aCalculatedHeight, aHeightRestriction);
}

void TKzHtmlRenderer::SetDefaultFontName(const QString& aFontName)
{
    if (!FHtmlDoc)
        throw Exception(QStringLiteral("FHtmlDoc has not created yet!"));
    QFont f = FHtmlDoc->defaultFont();
    f.setFamilies({ aFontName });
    FHtmlDoc->setDefaultFont(f);
}

void TKzHtmlRenderer::ResetCachedImages()
{
    // Emptied before the parse, so that pictures the new layout needs are asked of the handler
    // again.
    FHtmlDoc->ClearImageCache();
    if (!FHtmlDoc->CurrentHtml().isEmpty())
        FHtmlDoc->Parse(FHtmlDoc->CurrentHtml());
}
