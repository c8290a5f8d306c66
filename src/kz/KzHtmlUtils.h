#pragma once

// TKzHtmlUtils: builds and cleans small pieces of HTML with fixed templates
// (coloured spans, paragraphs, links, a centred page), escapes and strips
// markup, and converts colours between Windows values (0x00BBGGRR) and web
// colours (#RRGGBB). TKzHclUtils: helpers around HTML text (line breaks,
// control characters, text extraction).
//
// In every template "{{extraStyles}}" is replaced, case-sensitively and
// everywhere in the result, by the aExtraStyles argument.
//
// Pure functions, any thread (ExtractTextFromHtml: GUI thread, it parses
// through QTextDocument).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <vector>

class TKzHtmlUtils {
public:
    using TColor = int32_t; // 0x00BBGGRR

    // <span style="color:#6e6e6e; ...">aHtmlCode</span>; "" for an empty text.
    static QString WrapAsGraySpan(const QString& aHtmlCode, const QString& aExtraStyles = QString());
    // The same in place; False (text unchanged) for an empty text.
    static bool TryWrapAsGraySpan(QString& aHtmlCode, const QString& aExtraStyles = QString());
    static QString WrapAsRedSpan(const QString& aContent, const QString& aExtraStyles = QString());
    static QString WrapAsStrongTag(const QString& aText, const QString& aExtraStyles = QString());
    static QString WrapAsDiv(const QString& aHtml, const QString& aExtraStyles = QString());
    static QString WrapAsCompactParagraph(const QString& aContent);
    static QString WrapAsNoWordwrapPTag(const QString& aContent);
    // With aCheckTagExistence a text that starts with "<" (after leading
    // blanks) comes back unchanged; otherwise <p>aText</p>.
    static QString WrapAsPTag(const QString& aText, bool aCheckTagExistence);
    // <a href="aHref">aCaption</a>; "" for an empty caption.
    static QString GenATag(const QString& aCaption, const QString& aHref);
    // "<b>" before the address and "</b>" before the "@"; False (unchanged)
    // when "@" is missing or first.
    static bool BoldUserNameOfEmailAddress(QString& aEmailAddr);
    // The grey span start before the "@" and "</span>" at the end; False
    // (unchanged) when "@" is missing or first.
    static bool GrayOutDomainNameOfEmailAddress(QString& aEmailAddr);
    // A whole page with the content centred; a title and an auto-refresh meta
    // tag (aAutoRefreshSeconds > 0) when given. Lines end with CR LF.
    static QString WrapAsCenteredHtmlPage(
        const QString& aPageContent, const QString& aPageTitle, int aAutoRefreshSeconds);
    // & < > " become entities; the text ends at a zero character.
    static QString EscapeHtmlTags(const QString& aHtml);
    // aText as a tooltip or label shows it, word for word: a text that Qt
    // would take for rich text (a tag on its first line, as text from a map
    // or a file may have) comes back escaped with its line breaks kept, so no
    // <img> of it is ever loaded; any other text comes back unchanged.
    static QString PlainToolTip(const QString& aText);
    // Removes every run from "<" to the next ">"; entities stay.
    static QString StripHtmlMarkups(const QString& aHtmlCode);
    // "#RRGGBB" (upper-case digits) of a Windows colour (red in the low byte).
    static QString NativeColorToHtml(TColor aColor);
    // The reverse: six hexadecimal digits, "#" optional. Any other text
    // (too short, not hexadecimal) gives 0 (black).
    static TColor HtmlColorToNativeColor(const QString& aHtmlHexColor);
};

// One node of an HTML page read by TKzHclUtils::ParseHtml: an element (Tag
// in lower case, its attributes with names in lower case) or a text (Tag
// empty, Text with the entities decoded). The parent owns its children.
struct TKzHtmlNode {
    QString Tag;
    QString Text;
    QHash<QString, QString> Attributes;
    std::vector<std::unique_ptr<TKzHtmlNode>> Children;
    TKzHtmlNode* Parent = nullptr;
    bool IsText() const { return Tag.isEmpty(); }
    QString Attribute(const QString& aName) const { return Attributes.value(aName.toLower()); }
};

class TKzHclUtils {
public:
    // The page as a tree under a node with the tag "#document". Read as
    // browsers read pages, without refusing any: an end tag closes the
    // nearest open element of its name (and those inside it), an end tag
    // without one is ignored, void elements (br, img, meta...) have no
    // content, and text of white space alone between tags is left out.
    // Comments, the document type and processing instructions are skipped.
    static std::unique_ptr<TKzHtmlNode> ParseHtml(const QString& aHtml);
    // Depth first below aParent, the first text node; nullptr when none.
    static const TKzHtmlNode* GetFirstTextChild(const TKzHtmlNode* aParent);
    // Depth first below aParent, the first element of the tag aTag (any case)
    // whose "class" attribute is exactly aStyleClassName; nullptr when none.
    static const TKzHtmlNode* FindChildElementByTagClass(
        const TKzHtmlNode* aParent, const QString& aTag, const QString& aStyleClassName);

    // One GET of aUrl (worker threads; blocking). The page decoded from
    // UTF-8; raises Exception with the reason in words when it fails.
    // aRemoveControlChars is not used.
    static QString DownloadHtmlPageAsString(const QUrl& aUrl, bool aRemoveControlChars = true);
    // The body as bytes; with aIgnoreError a failure gives an empty result
    // instead of raising.
    static QByteArray DownloadBinAsBytes(const QUrl& aUrl, bool aIgnoreError);

    // A link of an HTML label clicked: its href opened with the associated
    // program (ShellOpen, which raises when that fails).
    static void HtLabelDefaultUrlClickEventHandler(const QString& aHref);
    // A link to an existing file shows it selected in the file manager, one
    // to an existing folder opens the folder; true then. Other links: false.
    // aHref is a path or a file: URL.
    static bool TryShowLinkedFileInExplorer(const QString& aHref);

    // Control characters (below U+0020) removed; tabs kept unless
    // aRemoveTab, CR and LF kept unless aRemoveLineBreaks.
    static QString RemoveControlCharactersFromHtml(
        const QString& aHtmlCode, bool aRemoveTab, bool aRemoveLineBreaks);
    // Every CR LF, then every LF, then every CR becomes "<br>".
    static QString ConvertLinebreaksToBr(const QString& aHtmlCode);
    // The text starts with "<" after leading blanks; False for a blank text.
    static bool IsHtml(const QString& aText);
    // The plain text of HTML (IsHtml); any other text unchanged.
    static QString ExtractTextFromHtml(const QString& aStr);
};
