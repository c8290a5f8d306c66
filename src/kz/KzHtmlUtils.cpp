#include "kz/KzHtmlUtils.h"

#include <QTextDocument>

namespace {

const QString kExtraStyles = QStringLiteral("{{extraStyles}}");

QString WithStyles(QString aTemplate, const QString& aExtraStyles)
{
    return aTemplate.replace(kExtraStyles, aExtraStyles, Qt::CaseSensitive);
}

QString GraySpanStart(const QString& aExtraStyles)
{
    return WithStyles(QStringLiteral("<span style=\"color:#6e6e6e; {{extraStyles}}\">"), aExtraStyles);
}

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString TKzHtmlUtils::WrapAsGraySpan(const QString& aHtmlCode, const QString& aExtraStyles)
{
    if (aHtmlCode.isEmpty())
        return QString();
    return GraySpanStart(aExtraStyles) + aHtmlCode + QStringLiteral("</span>");
}

bool TKzHtmlUtils::TryWrapAsGraySpan(QString& aHtmlCode, const QString& aExtraStyles)
{
    if (aHtmlCode.isEmpty())
        return false;
    aHtmlCode = WrapAsGraySpan(aHtmlCode, aExtraStyles);
    return true;
}

QString TKzHtmlUtils::WrapAsRedSpan(const QString& aContent, const QString& aExtraStyles)
{
    // The content goes in after the styles, so a "{{extraStyles}}" inside it stays.
    return WithStyles(QStringLiteral("<span style=\"color: red; {{extraStyles}}\">"), aExtraStyles) + aContent
        + QStringLiteral("</span>");
}

QString TKzHtmlUtils::WrapAsStrongTag(const QString& aText, const QString& aExtraStyles)
{
    return WithStyles(QStringLiteral("<strong style=\"{{extraStyles}}\">"), aExtraStyles) + aText
        + QStringLiteral("</strong>");
}

QString TKzHtmlUtils::WrapAsDiv(const QString& aHtml, const QString& aExtraStyles)
{
    return WithStyles(QStringLiteral("<div style=\"{{extraStyles}}\">"), aExtraStyles) + aHtml
        + QStringLiteral("</div>");
}

QString TKzHtmlUtils::WrapAsCompactParagraph(const QString& aContent)
{
    return QStringLiteral("<p style=\"white-space: nowrap; margin-top: 0; margin-bottom: 0\">") + aContent
        + QStringLiteral("</p>");
}

QString TKzHtmlUtils::WrapAsNoWordwrapPTag(const QString& aContent)
{
    return QStringLiteral("<p style=\"white-space: nowrap\">") + aContent + QStringLiteral("</p>");
}

QString TKzHtmlUtils::WrapAsPTag(const QString& aText, bool aCheckTagExistence)
{
    if (aCheckTagExistence && aText.trimmed().startsWith(QLatin1Char('<')))
        return aText;
    return QStringLiteral("<p>") + aText + QStringLiteral("</p>");
}

QString TKzHtmlUtils::GenATag(const QString& aCaption, const QString& aHref)
{
    if (aCaption.isEmpty())
        return QString();
    return QStringLiteral("<a href=\"") + aHref + QStringLiteral("\">") + aCaption + QStringLiteral("</a>");
}

bool TKzHtmlUtils::BoldUserNameOfEmailAddress(QString& aEmailAddr)
{
    const qsizetype at = aEmailAddr.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    aEmailAddr = QStringLiteral("<b>") + aEmailAddr.left(at) + QStringLiteral("</b>") + aEmailAddr.mid(at);
    return true;
}

bool TKzHtmlUtils::GrayOutDomainNameOfEmailAddress(QString& aEmailAddr)
{
    const qsizetype at = aEmailAddr.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    aEmailAddr
        = aEmailAddr.left(at) + GraySpanStart(QString()) + aEmailAddr.mid(at) + QStringLiteral("</span>");
    return true;
}

QString TKzHtmlUtils::WrapAsCenteredHtmlPage(
    const QString& aPageContent, const QString& aPageTitle, int aAutoRefreshSeconds)
{
    static const char* const kLines[] = { "<!DOCTYPE html>", "<html>", "<head>", "  {{autoReload}}",
        "  <title>{{title}}</title>", "  <style>", "  .center {", "    margin: auto;", "    width: 60%;",
        "    padding: 100px;", "    font-size: 22px;", "  }", "  </style>", "</head>", "<body>",
        "<div class=\"center\">", "  {{content}}", "</div>", "</body>", "</html>" };
    QString page;
    for (const char* line : kLines) {
        if (!page.isEmpty())
            page += QStringLiteral("\r\n");
        page += QLatin1String(line);
    }
    page.replace(QStringLiteral("{{content}}"), aPageContent, Qt::CaseInsensitive);
    page.replace(QStringLiteral("{{title}}"), aPageTitle, Qt::CaseInsensitive);
    const QString reload = aAutoRefreshSeconds > 0
        ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\"/>").arg(aAutoRefreshSeconds)
        : QString();
    page.replace(QStringLiteral("{{autoReload}}"), reload, Qt::CaseInsensitive);
    return page;
}

QString TKzHtmlUtils::EscapeHtmlTags(const QString& aHtml)
{
    QString out;
    out.reserve(aHtml.size());
    for (QChar c : aHtml) {
        switch (c.unicode()) {
        case 0:
            return out;
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString TKzHtmlUtils::StripHtmlMarkups(const QString& aHtmlCode)
{
    QString out;
    out.reserve(aHtmlCode.size());
    bool inTag = false;
    for (QChar c : aHtmlCode) {
        if (inTag) {
            if (c == QLatin1Char('>'))
                inTag = false;
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else {
            out += c;
        }
    }
    return out;
}

QString TKzHtmlUtils::NativeColorToHtml(TColor aColor)
{
    const uint32_t c = uint32_t(aColor);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

TKzHtmlUtils::TColor TKzHtmlUtils::HtmlColorToNativeColor(const QString& aHtmlHexColor)
{
    const QString s = aHtmlHexColor.startsWith(QLatin1Char('#')) ? aHtmlHexColor.mid(1) : aHtmlHexColor;
    if (s.size() < 6)
        return 0;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(s[2 * i]);
        const int lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return 0;
        bytes[i] = hi * 16 + lo;
    }
    return TColor(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
}

// ---------------------------------------------------------------- TKzHclUtils

QString TKzHclUtils::RemoveControlCharactersFromHtml(
    const QString& aHtmlCode, bool aRemoveTab, bool aRemoveLineBreaks)
{
    QString out;
    out.reserve(aHtmlCode.size());
    for (QChar c : aHtmlCode) {
        const ushort u = c.unicode();
        if (u >= 32 || (u == '\t' && !aRemoveTab) || ((u == '\r' || u == '\n') && !aRemoveLineBreaks))
            out += c;
    }
    return out;
}

QString TKzHclUtils::ConvertLinebreaksToBr(const QString& aHtmlCode)
{
    QString s = aHtmlCode;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    s.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return s;
}

bool TKzHclUtils::IsHtml(const QString& aText)
{
    const QString t = aText.trimmed();
    return !t.isEmpty() && t.startsWith(QLatin1Char('<'));
}

QString TKzHclUtils::ExtractTextFromHtml(const QString& aStr)
{
    if (!IsHtml(aStr))
        return aStr;
    QTextDocument doc;
    doc.setHtml(aStr);
    return doc.toPlainText();
}
