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

#include <QString>
#include <cstdint>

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
    // Removes every run from "<" to the next ">"; entities stay.
    static QString StripHtmlMarkups(const QString& aHtmlCode);
    // "#RRGGBB" (upper-case digits) of a Windows colour (red in the low byte).
    static QString NativeColorToHtml(TColor aColor);
    // The reverse: six hexadecimal digits, "#" optional. Any other text
    // (too short, not hexadecimal) gives 0 (black).
    static TColor HtmlColorToNativeColor(const QString& aHtmlHexColor);
};

class TKzHclUtils {
public:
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
