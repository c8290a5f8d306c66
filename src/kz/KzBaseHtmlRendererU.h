#pragma once

// Small pieces of HTML drawn without a widget (outline rows, tag-selector
// cells, tree cells): TKzBaseHtmlRenderer is the engine-neutral interface,
// TKzHtmlRenderer draws with Qt's rich-text engine through TKzHtDocument.
//
// Qt's rich text shows Qt's HTML subset: fonts, colours, backgrounds,
// tables, images and a CSS subset (no hover, opacity, rounded corners,
// inline blocks or text-overflow). Images named in the HTML are asked of the
// OnGetImage handler once and kept until ResetCachedImages.
//
// GUI thread only (QTextDocument layout uses the font database).

#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <memory>

class QPainter;

// Asked for the picture of an image address in the HTML; a null image means none.
using TKzHtmlGetImageEvent = std::function<QImage(const QString& aSrc)>;

class TKzBaseHtmlRenderer {
public:
    // The base ignores both arguments.
    TKzBaseHtmlRenderer(const QString& aDefaultFontName, TKzHtmlGetImageEvent aOnGetImage);
    virtual ~TKzBaseHtmlRenderer() = default;

    const std::function<void()>& OnBeforePaint() const { return FOnBeforePaint; }
    virtual void SetOnBeforePaint(std::function<void()> aHandler) { FOnBeforePaint = std::move(aHandler); }
    virtual void SetOnGetImage(TKzHtmlGetImageEvent) { }
    virtual TKzHtmlGetImageEvent GetOnGetImage() const { return {}; }
    // Parses aHtmlCode unless aUsePreviousTextIfTheSame and it equals the
    // last text. True when the document holds something to draw.
    virtual bool ParseHtmlString(const QString& aHtmlCode, bool aUsePreviousTextIfTheSame);
    virtual void LoadCssFromString(const QString&, int) { }
    virtual void DrawParsedHtml(QPainter*, const QRect&) { }
    // The laid-out size within the restrictions (0 or less: none), pixels.
    virtual void CalcCanvasSize(
        int& aCalculatedWidth, int& aCalculatedHeight, int aWidthRestriction, int aHeightRestriction);
    virtual void SetDefaultFontName(const QString&) { }
    virtual void ResetCachedImages() { }
    // True when the text contains a "<".
    static bool ContainsHtmlCode(const QString& aStr) { return aStr.contains(QLatin1Char('<')); }

protected:
    std::function<void()> FOnBeforePaint;
    QString FLastHtml;
};

// A rich-text document that remembers the HTML it parsed and caches the
// images its HTML names.
class TKzHtDocument : public QTextDocument {
public:
    explicit TKzHtDocument(QObject* aParent = nullptr);
    const QString& CurrentHtml() const { return FCurrentHtml; }
    void Parse(const QString& aHtml);
    qintptr Tag = 0;
    TKzHtmlGetImageEvent OnGetImage;
    void ClearImageCache() { FImages.clear(); }
    bool HasValidHtmlNodes() const { return !isEmpty(); }

protected:
    QVariant loadResource(int aType, const QUrl& aName) override;

private:
    QString FCurrentHtml;
    QHash<QString, QImage> FImages;
};

class TKzHtmlRenderer : public TKzBaseHtmlRenderer {
public:
    // The document does not wrap lines; a non-empty aDefaultFontName becomes its default font.
    TKzHtmlRenderer(const QString& aDefaultFontName, TKzHtmlGetImageEvent aOnGetImage);

    TKzHtDocument* Document() const { return FHtmlDoc.get(); }
    void SetOnGetImage(TKzHtmlGetImageEvent aHandler) override;
    TKzHtmlGetImageEvent GetOnGetImage() const override;
    bool ParseHtmlString(const QString& aHtmlCode, bool aUsePreviousTextIfTheSame) override;
    // The style sheet applies to HTML parsed afterwards; aWeight is not used
    // (rules given later win, as in any style sheet).
    void LoadCssFromString(const QString& aCssCode, int aWeight) override;
    void DrawParsedHtml(QPainter* aCanvas, const QRect& aRect) override;
    // 0 x 0 for a document with nothing to draw.
    void CalcCanvasSize(int& aCalculatedWidth, int& aCalculatedHeight, int aWidthRestriction,
        int aHeightRestriction) override;
    // Raises Exception "FHtmlDoc has not created yet!" without a document.
    void SetDefaultFontName(const QString& aFontName) override;
    void ResetCachedImages() override;

private:
    std::unique_ptr<TKzHtDocument> FHtmlDoc;
};
