/*
 * Builds an XML document as UTF-8 bytes appended to one growing buffer, of which only the first
 * FLen bytes are content. A start tag stays open after StartElement so that attributes can follow;
 * the next child element, CDATA section or hand-over of bytes closes it, and EndElement turns a
 * still open one into "/>". The stack of open names supplies the end tags. Attribute values and
 * CDATA text pass through AppendEscaped, which converts UTF-16 and drops what XML cannot hold,
 * setting FStripped only for attributes.
 */
#include "storage/mmXmlWriterU.h"

#include "storage/mmZipDeflateU.h"

#include <algorithm>
#include <charconv>
#include <cstring>

TmmXmlWriter::TmmXmlWriter(qsizetype aReserve, bool aDeclaration)
{
    FOut.resize(std::max<qsizetype>(aReserve, 256));
    // A large document is written into fresh memory: huge pages save most of its page faults.
    MmAdviseHugePages(FOut.data(), FOut.size());
    if (aDeclaration)
        Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void TmmXmlWriter::Grow(qsizetype aCount)
{
    // Doubling keeps the number of reallocations low over a long document; the second term covers
    // a single large request. With 256 bytes of room, 250 used and 10 wanted, the result is
    // max(512, 4356) = 4356.
    FOut.resize(std::max(FOut.size() * 2, FLen + aCount + 4096));
    MmAdviseHugePages(FOut.data(), FOut.size());
}

void TmmXmlWriter::CloseStartTag()
{
    // Without an open start tag this does nothing, so callers need not check first.
    if (FStartTagOpen) {
        Put('>');
        FStartTagOpen = false;
    }
}

void TmmXmlWriter::StartElement(std::string_view aName)
{
    CloseStartTag();
    Put('<');
    Put(aName);
    // The stack holds a view, not a copy, so the characters of aName must stay valid until the
    // element is ended.
    FOpen.push_back(aName);
    FStartTagOpen = true;
}

void TmmXmlWriter::EndElement()
{
    if (FOpen.empty())
        return;
    if (FStartTagOpen) {
        Put("/>", 2);
        FStartTagOpen = false;
    } else {
        Put("</", 2);
        Put(FOpen.back());
        Put('>');
    }
    FOpen.pop_back();
}

// Must come after StartElement and before any content, while the start tag is still open.
void TmmXmlWriter::AttrAscii(std::string_view aName, std::string_view aValue)
{
    Put(' ');
    Put(aName);
    Put("=\"", 2);
    Put(aValue);
    Put('"');
}

void TmmXmlWriter::AttrInt(std::string_view aName, int64_t aValue)
{
    // The longest value, "-9223372036854775808", has 20 characters, so the conversion cannot run
    // out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
    AttrAscii(aName, std::string_view(buf, size_t(r.ptr - buf)));
}

void TmmXmlWriter::AttrUInt(std::string_view aName, uint64_t aValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
    AttrAscii(aName, std::string_view(buf, size_t(r.ptr - buf)));
}

void TmmXmlWriter::Attr(std::string_view aName, QStringView aValue)
{
    Put(' ');
    Put(aName);
    Put("=\"", 2);
    AppendEscaped(aValue, true);
    Put('"');
}

void TmmXmlWriter::CData(QStringView aText)
{
    CloseStartTag();
    Put("<![CDATA[", 9);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = aText.indexOf(u"]]>", from);
        if (at < 0)
            break;
        // "]]" ends this section, ">" starts the next one.
        AppendEscaped(aText.mid(from, at + 2 - from), false);
        Put("]]><![CDATA[", 12);
        // Continues at the ">" itself, which the next section then holds. For "a]]>b", at is 1 and
        // from becomes 3, giving "<![CDATA[a]]]]><![CDATA[>b]]>".
        from = at + 2;
    }
    AppendEscaped(aText.mid(from), false);
    Put("]]>", 3);
}

// Leaves FOpen alone, so elements started in this writer must be ended before the call.
void TmmXmlWriter::CloseOuter(std::string_view aName)
{
    CloseStartTag();
    Put("</", 2);
    Put(aName);
    Put('>');
}

bool TmmXmlWriter::IsXmlText(QStringView aText)
{
    const char16_t* p = aText.utf16();
    const char16_t* const e = p + aText.size();
    for (; p < e; ++p) {
        const char16_t c = *p;
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return false;
        } else if (c >= 0xD800) {
            if (c <= 0xDBFF) {
                if (p + 1 >= e || p[1] < 0xDC00 || p[1] > 0xDFFF)
                    return false;
                // Skips the low half just checked; otherwise the next pass would reject it as
                // unpaired.
                ++p;
            } else if (c <= 0xDFFF || c == 0xFFFE || c == 0xFFFF) {
                return false;
            }
        }
    }
    return true;
}

void TmmXmlWriter::CheckText(QStringView aText)
{
    if (!IsXmlText(aText))
        FStripped = true;
}

QString TmmXmlWriter::XmlText(const QString& aText)
{
    if (IsXmlText(aText))
        return aText;
    QString out;
    out.reserve(aText.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(aText.utf16());
    const char16_t* const e = p + aText.size();
    for (; p < e; ++p) {
        const char16_t c = *p;
        // Pairs are taken whole first, because the one-unit test below rejects either half of a
        // pair.
        if (c >= 0xD800 && c <= 0xDBFF && p + 1 < e && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            out += QChar(c);
            out += QChar(*++p);
        } else if (IsXmlText(QStringView(p, 1))) {
            out += QChar(c);
        }
    }
    return out;
}

// UTF-16 to UTF-8. In attributes & < > " and TAB, LF, CR become references (so
// that a reader returns them unchanged); in CDATA only the characters left out
// differ from the text.
void TmmXmlWriter::AppendEscaped(QStringView aText, bool aAttribute)
{
    const char16_t* p = aText.utf16();
    const char16_t* e = p + aText.size();
    char buf[256];
    int n = 0;
    const auto flush = [&] {
        Put(buf, n);
        n = 0;
    };
    while (p < e) {
        // One pass adds at most 6 bytes ("&quot;"), so starting at no more than 248 it ends within
        // the 256.
        if (n > int(sizeof buf) - 8)
            flush();
        const char16_t c = *p++;
        if (c < 0x80) {
            if (c < 0x20) {
                if (c != u'\t' && c != u'\n' && c != u'\r') {
                    FStripped = FStripped || aAttribute; // not an XML character
                    continue;
                }
                if (aAttribute) {
                    const char* ref = c == u'\t' ? "&#9;" : c == u'\n' ? "&#10;" : "&#13;";
                    const int len = c == u'\t' ? 4 : 5;
                    std::memcpy(buf + n, ref, size_t(len));
                    n += len;
                    continue;
                }
            } else if (aAttribute && (c == u'&' || c == u'<' || c == u'>' || c == u'"')) {
                const char* ref = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : c == u'>' ? "&gt;" : "&quot;";
                // These lengths must match the strings chosen above, since the copy does not look
                // for a terminator.
                const int len = c == u'&' ? 5 : c == u'"' ? 6 : 4;
                std::memcpy(buf + n, ref, size_t(len));
                n += len;
                continue;
            }
            buf[n++] = char(c);
        } else if (c < 0x800) {
            buf[n++] = char(0xC0 | (c >> 6));
            buf[n++] = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair becomes one 4-byte sequence; an unpaired half is dropped.
            if (c <= 0xDBFF && p < e && *p >= 0xDC00 && *p <= 0xDFFF) {
                // Each half carries 10 bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
                // written as F0 9F 98 80.
                const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(*p) - 0xDC00);
                ++p;
                buf[n++] = char(0xF0 | (cp >> 18));
                buf[n++] = char(0x80 | ((cp >> 12) & 0x3F));
                buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
                buf[n++] = char(0x80 | (cp & 0x3F));
            } else {
                FStripped = FStripped || aAttribute; // not an XML character
            }
        } else if (c == 0xFFFE || c == 0xFFFF) {
            FStripped = FStripped || aAttribute; // not an XML character
            continue;
        } else {
            buf[n++] = char(0xE0 | (c >> 12));
            buf[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buf[n++] = char(0x80 | (c & 0x3F));
        }
    }
    flush();
}

QByteArray TmmXmlWriter::TakeBytes(qsizetype aReserve)
{
    CloseStartTag();
    // Cuts off the unused room, which would otherwise be handed over as part of the document.
    FOut.resize(FLen);
    QByteArray bytes = std::move(FOut);
    FOut = QByteArray();
    FOut.resize(std::max<qsizetype>(aReserve, 256));
    MmAdviseHugePages(FOut.data(), FOut.size());
    FLen = 0;
    return bytes;
}

QByteArray TmmXmlWriter::Finish()
{
    // Ends the innermost element first. After TakeBytes or Clear, the result holds only what was
    // written since.
    while (!FOpen.empty())
        EndElement();
    FOut.resize(FLen);
    FLen = 0;
    return std::move(FOut);
}
