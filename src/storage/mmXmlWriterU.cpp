#include "storage/mmXmlWriterU.h"

#include <charconv>
#include <cstring>

TmmXmlWriter::TmmXmlWriter(qsizetype aReserve)
{
    if (aReserve > 0)
        FOut.reserve(aReserve);
    FOut.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void TmmXmlWriter::CloseStartTag()
{
    if (FStartTagOpen) {
        FOut.append('>');
        FStartTagOpen = false;
    }
}

void TmmXmlWriter::StartElement(std::string_view aName)
{
    CloseStartTag();
    FOut.append('<');
    FOut.append(aName.data(), qsizetype(aName.size()));
    FOpen.push_back(aName);
    FStartTagOpen = true;
}

void TmmXmlWriter::EndElement()
{
    if (FOpen.empty())
        return;
    if (FStartTagOpen) {
        FOut.append("/>", 2);
        FStartTagOpen = false;
    } else {
        FOut.append("</", 2);
        FOut.append(FOpen.back().data(), qsizetype(FOpen.back().size()));
        FOut.append('>');
    }
    FOpen.pop_back();
}

void TmmXmlWriter::AttrAscii(std::string_view aName, std::string_view aValue)
{
    FOut.append(' ');
    FOut.append(aName.data(), qsizetype(aName.size()));
    FOut.append("=\"", 2);
    FOut.append(aValue.data(), qsizetype(aValue.size()));
    FOut.append('"');
}

void TmmXmlWriter::AttrInt(std::string_view aName, int64_t aValue)
{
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
    FOut.append(' ');
    FOut.append(aName.data(), qsizetype(aName.size()));
    FOut.append("=\"", 2);
    AppendEscaped(aValue, true);
    FOut.append('"');
}

void TmmXmlWriter::CData(QStringView aText)
{
    CloseStartTag();
    FOut.append("<![CDATA[", 9);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = aText.indexOf(u"]]>", from);
        if (at < 0)
            break;
        // "]]" ends this section, ">" starts the next one.
        AppendEscaped(aText.mid(from, at + 2 - from), false);
        FOut.append("]]><![CDATA[", 12);
        from = at + 2;
    }
    AppendEscaped(aText.mid(from), false);
    FOut.append("]]>", 3);
}

// UTF-16 to UTF-8. In attributes & < > " and TAB, LF, CR become references (so
// that a reader returns them unchanged); in CDATA only the dropped characters
// differ from the text.
void TmmXmlWriter::AppendEscaped(QStringView aText, bool aAttribute)
{
    const char16_t* p = aText.utf16();
    const char16_t* e = p + aText.size();
    char buf[256];
    int n = 0;
    const auto flush = [&] {
        FOut.append(buf, n);
        n = 0;
    };
    while (p < e) {
        if (n > int(sizeof buf) - 8)
            flush();
        const char16_t c = *p++;
        if (c < 0x80) {
            if (c < 0x20) {
                if (c != u'\t' && c != u'\n' && c != u'\r')
                    continue; // not an XML character
                if (aAttribute) {
                    const char* ref = c == u'\t' ? "&#9;" : c == u'\n' ? "&#10;" : "&#13;";
                    const int len = c == u'\t' ? 4 : 5;
                    std::memcpy(buf + n, ref, size_t(len));
                    n += len;
                    continue;
                }
            } else if (aAttribute && (c == u'&' || c == u'<' || c == u'>' || c == u'"')) {
                const char* ref = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : c == u'>' ? "&gt;" : "&quot;";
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
                const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(*p) - 0xDC00);
                ++p;
                buf[n++] = char(0xF0 | (cp >> 18));
                buf[n++] = char(0x80 | ((cp >> 12) & 0x3F));
                buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
                buf[n++] = char(0x80 | (cp & 0x3F));
            }
        } else if (c == 0xFFFE || c == 0xFFFF) {
            continue;
        } else {
            buf[n++] = char(0xE0 | (c >> 12));
            buf[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buf[n++] = char(0x80 | (c & 0x3F));
        }
    }
    flush();
}

QByteArray TmmXmlWriter::Finish()
{
    while (!FOpen.empty())
        EndElement();
    return std::move(FOut);
}
