/*
 * Builds HTML snippets from fixed templates, converts text and colours, and reads whole pages into
 * a tree of nodes. ParseHtml scans the page from left to right, hands each start tag to
 * HtmlReadAttributes and ordinary text to HtmlDecodeEntities, and links the nodes with HtmlAppend
 * while a cursor marks the innermost open element. The two search functions walk such a tree and
 * return pointers into it, so their results are valid only while the root from ParseHtml lives.
 * The last helpers pass downloads and link clicks on to transport and shell functions.
 */
#include "kz/KzHtmlUtils.h"

#include "kz/KzSysUtils.h"
#include "kz/rest/KzHttpTransportU.h"

#include <QFileInfo>
#include <QSet>
#include <QTextDocument>

namespace {

const QString kExtraStyles = QStringLiteral("{{extraStyles}}");

// aTemplate is taken by value, so the replacement works on a copy. With empty styles the
// placeholder just disappears and the style attribute keeps its fixed part.
QString WithStyles(QString aTemplate, const QString& aExtraStyles)
{
    return aTemplate.replace(kExtraStyles, aExtraStyles, Qt::CaseSensitive);
}

QString GraySpanStart(const QString& aExtraStyles)
{
    return WithStyles(QStringLiteral("<span style=\"color:#6e6e6e; {{extraStyles}}\">"), aExtraStyles);
}

// The value 0 to 15 of an ASCII hexadecimal digit in either case, or -1 for any other character;
// HtmlColorToNativeColor relies on the negative value to reject bad input.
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
    // The trimmed copy serves the test only; the text comes back with its blanks. One leading "<"
    // is enough, whether or not a real tag follows.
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

// To combine this with GrayOutDomainNameOfEmailAddress, call this one first: the "@" is then still
// preceded by complete markup. The other way round, the grey span's start tag would land inside
// the bold part and its end tag outside.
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
        // The break goes before each line but the first, so the page does not end with one.
        if (!page.isEmpty())
            page += QStringLiteral("\r\n");
        page += QLatin1String(line);
    }
    page.replace(QStringLiteral("{{content}}"), aPageContent, Qt::CaseInsensitive);
    page.replace(QStringLiteral("{{title}}"), aPageTitle, Qt::CaseInsensitive);
    // Zero or a negative number means no refresh: the placeholder is replaced by nothing and its
    // line keeps only the indentation.
    const QString reload = aAutoRefreshSeconds > 0
        ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\"/>").arg(aAutoRefreshSeconds)
        : QString();
    page.replace(QStringLiteral("{{autoReload}}"), reload, Qt::CaseInsensitive);
    return page;
}

QString TKzHtmlUtils::PlainToolTip(const QString& aText)
{
    // Qt decides the same way whether a tooltip or label is rich text.
    if (!Qt::mightBeRichText(aText))
        return aText;
    QString plain = aText;
    // CR LF must be reduced before single CRs are, or each pair would turn into two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    // A zero character becomes a blank, so the text after it is still shown.
    plain.replace(QChar(0), QChar(u' '));
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

QString TKzHtmlUtils::EscapeHtmlTags(const QString& aHtml)
{
    QString out;
    out.reserve(aHtml.size());
    // Each character is read once and the entities go to a separate string, so the "&" of a new
    // entity is not escaped again. An existing "&lt;" does change, to "&amp;lt;".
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
    // A "<" without a later ">" drops the rest of the text, while a ">" outside a tag is kept.
    // Quotes are not considered, so a ">" inside an attribute value already ends the tag.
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
    // Red sits in the low byte and is written first: 0x00FF8000 has red 00, green 80 and blue FF
    // and gives "#0080FF". The top byte is ignored.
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
    // Only a minimum length is required; characters after the sixth digit are not looked at.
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
    // Puts the first pair in the low byte: "#0080FF" gives the bytes 0, 128 and 255 and so
    // 0x00FF8000, which NativeColorToHtml turns back into the same text.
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
        // The test looks at codes below 32 only, so U+007F and the control characters above it
        // stay.
        if (u >= 32 || (u == '\t' && !aRemoveTab) || ((u == '\r' || u == '\n') && !aRemoveLineBreaks))
            out += c;
    }
    return out;
}

QString TKzHclUtils::ConvertLinebreaksToBr(const QString& aHtmlCode)
{
    QString s = aHtmlCode;
    // The pair has to go first, so that CR LF gives one "<br>" and not two.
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
    // Text that merely contains tags further on, such as "a <b>c</b>", does not count as HTML and
    // comes back with its tags.
    if (!IsHtml(aStr))
        return aStr;
    QTextDocument doc;
    doc.setHtml(aStr);
    return doc.toPlainText();
}

// ---- reading pages

namespace {

// Names are in lower case, as ParseHtml stores its tags. An element missing here stays open until
// an end tag closes it or an element around it.
const QSet<QString>& HtmlVoidElements()
{
    static const QSet<QString> s { QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"),
        QStringLiteral("col"), QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"),
        QStringLiteral("input"), QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("wbr") };
    return s;
}

// &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric references; others stay as written.
QString HtmlDecodeEntities(const QString& aText)
{
    if (!aText.contains(u'&'))
        return aText;
    static const QHash<QString, QChar> named { { QStringLiteral("amp"), u'&' },
        { QStringLiteral("lt"), u'<' }, { QStringLiteral("gt"), u'>' }, { QStringLiteral("quot"), u'"' },
        { QStringLiteral("apos"), u'\'' }, { QStringLiteral("nbsp"), QChar(0xA0) } };
    QString out;
    out.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        // Only an "&" starts a search for ";"; any other character gives -1 and is copied below.
        const qsizetype semi = aText[i] == u'&' ? aText.indexOf(u';', i + 1) : -1;
        // The ";" may stand at most 10 characters after the "&", which leaves room for a name of
        // up to 9. A lone "&" in running text thus does not pair up with a distant semicolon.
        if (semi < 0 || semi - i > 10) {
            out += aText[i];
            continue;
        }
        const QString name = aText.mid(i + 1, semi - i - 1);
        // Stays false for a named reference and for a number that does not parse, so both go on to
        // the table lookup.
        bool ok = false;
        uint code = 0;
        if (name.startsWith(u'#'))
            code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                             : name.mid(1).toUInt(&ok, 10);
        // "&#65;" and "&#x41;" both give code 65, the letter A. Zero and values beyond the last
        // Unicode code point are refused and stay as written.
        if (ok && code > 0 && code <= 0x10FFFF) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            // Moves to the ";", which the loop then steps over. The decoded character is not read
            // again, so "&amp;lt;" becomes "&lt;" and not "<".
            i = semi;
        } else if (named.contains(name)) {
            out += named.value(name);
            i = semi;
        } else {
            out += aText[i];
        }
    }
    return out;
}

// Returns a plain pointer to the node, which aParent now owns. It stays valid when Children grows,
// because the vector moves only the owning pointers and not the nodes.
TKzHtmlNode* HtmlAppend(TKzHtmlNode* aParent, std::unique_ptr<TKzHtmlNode> aNode)
{
    aNode->Parent = aParent;
    aParent->Children.push_back(std::move(aNode));
    return aParent->Children.back().get();
}

// Reads the attributes of a start tag from aPos (after the name) to its ">".
qsizetype HtmlReadAttributes(const QString& aHtml, qsizetype aPos, TKzHtmlNode& aNode, bool& aSelfClosing)
{
    const qsizetype n = aHtml.size();
    aSelfClosing = false;
    // Each round uses up at least one character, even for a stray "=" without a name, so malformed
    // tags cannot stall the loop. A tag that is never closed ends at the end of the page.
    while (aPos < n) {
        while (aPos < n && aHtml[aPos].isSpace())
            ++aPos;
        if (aPos >= n)
            break;
        if (aHtml[aPos] == u'>')
            return aPos + 1;
        if (aHtml[aPos] == u'/') {
            aSelfClosing = true;
            ++aPos;
            continue;
        }
        const qsizetype nameStart = aPos;
        while (aPos < n && !aHtml[aPos].isSpace() && aHtml[aPos] != u'=' && aHtml[aPos] != u'>'
            && aHtml[aPos] != u'/')
            ++aPos;
        const QString name = aHtml.mid(nameStart, aPos - nameStart).toLower();
        while (aPos < n && aHtml[aPos].isSpace())
            ++aPos;
        // Stays empty for an attribute without "=", such as "disabled", which is still stored.
        QString value;
        if (aPos < n && aHtml[aPos] == u'=') {
            ++aPos;
            while (aPos < n && aHtml[aPos].isSpace())
                ++aPos;
            if (aPos < n && (aHtml[aPos] == u'"' || aHtml[aPos] == u'\'')) {
                const QChar quote = aHtml[aPos];
                // A quoted value runs to the same kind of quote, so a ">" or the other quote
                // inside it is plain content. Without a closing quote it takes the rest of the
                // page.
                const qsizetype end = aHtml.indexOf(quote, aPos + 1);
                const qsizetype stop = end < 0 ? n : end;
                value = aHtml.mid(aPos + 1, stop - aPos - 1);
                aPos = end < 0 ? n : end + 1;
            } else {
                const qsizetype valueStart = aPos;
                // A "/" belongs to an unquoted value, so paths such as /a/b stay whole.
                while (aPos < n && !aHtml[aPos].isSpace() && aHtml[aPos] != u'>')
                    ++aPos;
                value = aHtml.mid(valueStart, aPos - valueStart);
            }
        }
        // The first of several attributes with the same name wins.
        if (!name.isEmpty() && !aNode.Attributes.contains(name))
            aNode.Attributes.insert(name, HtmlDecodeEntities(value));
    }
    return n;
}

} // namespace

std::unique_ptr<TKzHtmlNode> TKzHclUtils::ParseHtml(const QString& aHtml)
{
    auto root = std::make_unique<TKzHtmlNode>();
    root->Tag = QStringLiteral("#document");
    // The innermost open element, to which new nodes are added. It moves down at a start tag and
    // up at an end tag, but never above the root.
    TKzHtmlNode* current = root.get();
    const qsizetype n = aHtml.size();
    qsizetype pos = 0;
    const auto addText = [&current](const QString& aRaw) {
        // Blankness is judged before decoding, so a text of just "&nbsp;" is kept.
        if (aRaw.trimmed().isEmpty())
            return;
        auto text = std::make_unique<TKzHtmlNode>();
        text->Text = HtmlDecodeEntities(aRaw);
        HtmlAppend(current, std::move(text));
    };
    while (pos < n) {
        const qsizetype lt = aHtml.indexOf(u'<', pos);
        if (lt < 0) {
            addText(aHtml.mid(pos));
            break;
        }
        addText(aHtml.mid(pos, lt - pos));
        // Has to come before the general "!" case, which stops at the first ">", because a comment
        // may contain that character.
        if (aHtml.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype end = aHtml.indexOf(QLatin1String("-->"), lt + 4);
            pos = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = lt + 1 < n ? aHtml[lt + 1] : QChar();
        if (next == u'!' || next == u'?') {
            const qsizetype end = aHtml.indexOf(u'>', lt);
            pos = end < 0 ? n : end + 1;
            continue;
        }
        if (next == u'/') {
            const qsizetype end = aHtml.indexOf(u'>', lt);
            const QString name = aHtml.mid(lt + 2, (end < 0 ? n : end) - lt - 2).trimmed().toLower();
            // Climbs from the innermost element to the nearest one with this name. In
            // "<b><i>x</b>y" the end tag closes both elements and "y" goes to the parent of "b".
            // If none matches, current stays where it is.
            for (TKzHtmlNode* open = current; open && open != root.get(); open = open->Parent)
                if (open->Tag == name) {
                    current = open->Parent;
                    break;
                }
            pos = end < 0 ? n : end + 1;
            continue;
        }
        if (!next.isLetter()) { // a "<" that starts no tag is text
            // Becomes a text node of its own: "a < b" gives the three nodes "a ", "<" and " b".
            addText(QStringLiteral("<"));
            pos = lt + 1;
            continue;
        }
        qsizetype nameEnd = lt + 1;
        while (nameEnd < n && !aHtml[nameEnd].isSpace() && aHtml[nameEnd] != u'>' && aHtml[nameEnd] != u'/')
            ++nameEnd;
        auto element = std::make_unique<TKzHtmlNode>();
        element->Tag = aHtml.mid(lt + 1, nameEnd - lt - 1).toLower();
        bool selfClosing = false;
        pos = HtmlReadAttributes(aHtml, nameEnd, *element, selfClosing);
        // A new paragraph or list item ends the open one.
        if ((element->Tag == u"p" || element->Tag == u"li") && current->Tag == element->Tag)
            current = current->Parent;
        // Copied because element is moved away on the next line, and the name is still needed
        // after that.
        const QString tag = element->Tag;
        TKzHtmlNode* added = HtmlAppend(current, std::move(element));
        // current is left alone, so what follows becomes a sibling and not a child.
        if (selfClosing || HtmlVoidElements().contains(tag))
            continue;
        if (tag == u"script" || tag == u"style") { // raw text up to the end tag
            // Everything up to the end tag is one text without decoding, so a "<" in a script
            // opens no element. The end tag is consumed here too, and current never enters the
            // element.
            const qsizetype end = aHtml.indexOf(QStringLiteral("</") + tag, pos, Qt::CaseInsensitive);
            const QString raw = aHtml.mid(pos, (end < 0 ? n : end) - pos);
            if (!raw.trimmed().isEmpty()) {
                auto text = std::make_unique<TKzHtmlNode>();
                text->Text = raw;
                HtmlAppend(added, std::move(text));
            }
            const qsizetype close = end < 0 ? -1 : aHtml.indexOf(u'>', end);
            pos = close < 0 ? n : close + 1;
            continue;
        }
        current = added;
    }
    return root;
}

const TKzHtmlNode* TKzHclUtils::GetFirstTextChild(const TKzHtmlNode* aParent)
{
    if (!aParent)
        return nullptr;
    // Follows page order, going fully into one child before looking at the next. The raw text of a
    // script or style element counts as text as well.
    for (const auto& child : aParent->Children) {
        if (child->IsText())
            return child.get();
        if (const TKzHtmlNode* found = GetFirstTextChild(child.get()))
            return found;
    }
    return nullptr;
}

const TKzHtmlNode* TKzHclUtils::FindChildElementByTagClass(
    const TKzHtmlNode* aParent, const QString& aTag, const QString& aStyleClassName)
{
    if (!aParent)
        return nullptr;
    for (const auto& child : aParent->Children) {
        if (child->IsText())
            continue;
        // The class attribute is compared as a whole and by case: "note" does not find an element
        // with the class "note big". A matching element is returned before its own descendants are
        // looked at.
        if (child->Tag.compare(aTag, Qt::CaseInsensitive) == 0
            && child->Attribute(QStringLiteral("class")) == aStyleClassName)
            return child.get();
        if (const TKzHtmlNode* found = FindChildElementByTagClass(child.get(), aTag, aStyleClassName))
            return found;
    }
    return nullptr;
}

// ---- downloads and links

QString TKzHclUtils::DownloadHtmlPageAsString(const QUrl& aUrl, bool aRemoveControlChars)
{
    Q_UNUSED(aRemoveControlChars);
    return KzDownloadHtmlPageAsString(aUrl);
}

QByteArray TKzHclUtils::DownloadBinAsBytes(const QUrl& aUrl, bool aIgnoreError)
{
    try {
        return KzDownloadBytes(aUrl);
    } catch (const std::exception&) {
        // Only exceptions derived from std::exception can be silenced. With aIgnoreError the
        // caller cannot tell a failure from an empty body.
        if (!aIgnoreError)
            throw;
        return QByteArray();
    }
}

void TKzHclUtils::HtLabelDefaultUrlClickEventHandler(const QString& aHref) { ShellOpen(aHref, true, true); }

bool TKzHclUtils::TryShowLinkedFileInExplorer(const QString& aHref)
{
    const QUrl url(aHref);
    // Anything but a file: URL is tried as a path as it stands; a web address is then not absolute
    // and gives false below.
    const QString path = url.isLocalFile() ? url.toLocalFile() : aHref;
    const QFileInfo fi(path);
    // Relative paths are refused, so a link is never resolved against the current directory.
    if (path.isEmpty() || !fi.isAbsolute() || !fi.exists())
        return false;
    if (fi.isDir())
        ShellOpen(fi.absoluteFilePath(), true, false);
    else
        ShowFileInExplorer(fi.absoluteFilePath(), true);
    return true;
}
