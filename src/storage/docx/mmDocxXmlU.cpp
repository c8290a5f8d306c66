/*
 * Turns prefixed XML names into a small set of vocabulary values plus a local name, so callers can
 * test elements without caring which prefixes a part binds. Start tags push their namespace
 * declarations on a stack, and both Next and Skip pop it back to the parser's depth. Attribute
 * lookups resolve against that same stack and the current start tag, so they have to come before
 * the next token is taken.
 */
#include "storage/docx/mmDocxXmlU.h"

namespace MmDocxXml {

namespace {
    struct TUri {
        const char* Uri;
        TNs Ns;
    };
    constexpr TUri kUris[] = {
        { "http://schemas.openxmlformats.org/wordprocessingml/2006/main", nsW },
        { "http://purl.oclc.org/ooxml/wordprocessingml/main", nsW },
        { "http://schemas.openxmlformats.org/officeDocument/2006/relationships", nsR },
        { "http://purl.oclc.org/ooxml/officeDocument/relationships", nsR },
        { "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", nsWP },
        { "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", nsWP },
        { "http://schemas.openxmlformats.org/drawingml/2006/main", nsA },
        { "http://purl.oclc.org/ooxml/drawingml/main", nsA },
        { "http://schemas.openxmlformats.org/drawingml/2006/picture", nsPic },
        { "http://purl.oclc.org/ooxml/drawingml/picture", nsPic },
        { "http://schemas.openxmlformats.org/markup-compatibility/2006", nsMC },
        { "urn:schemas-microsoft-com:vml", nsV },
        { "http://schemas.openxmlformats.org/package/2006/relationships", nsPR },
    };
}

// The whole name must match exactly, so a different case or a trailing slash gives nsOther.
TNs NsOfUri(std::string_view aUri)
{
    for (const TUri& u : kUris)
        if (aUri == u.Uri)
            return u.Ns;
    return nsOther;
}

TReader::TReader(const QByteArray& aXml)
    : FX(aXml)
{
    FX.SetKeepBlankText(true);
    // "xml:" is bound by XML itself.
    FBindings.push_back({ 0, "xml", nsOther });
}

TNs TReader::Resolve(std::string_view aPrefix, bool aAttribute) const
{
    // An unprefixed attribute has no namespace; an unprefixed element the default one.
    if (aPrefix.empty() && aAttribute)
        return nsNone;
    // Newest binding first: an inner declaration hides an outer one of the same prefix until its
    // element closes.
    for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it)
        if (it->Prefix == aPrefix)
            return it->Ns;
    return aPrefix.empty() ? nsNone : nsOther;
}

void TReader::Split(std::string_view aName, TNs& aNs, std::string_view& aLocal, bool aAttribute) const
{
    const size_t colon = aName.find(':');
    if (colon == std::string_view::npos) {
        aNs = Resolve({}, aAttribute);
        aLocal = aName;
    } else {
        aNs = Resolve(aName.substr(0, colon), aAttribute);
        aLocal = aName.substr(colon + 1);
    }
}

void TReader::PopScopes()
{
    // At an end tag the depth has already dropped: once an element at depth 3 closes it is 2, and
    // the bindings made at 3 go. The first entry, for "xml", always stays.
    const int depth = FX.Depth();
    while (FBindings.size() > 1 && FBindings.back().Depth > depth)
        FBindings.pop_back();
}

TmmXmlReader::TToken TReader::Next()
{
    const TmmXmlReader::TToken t = FX.Next();
    if (t == TmmXmlReader::tkStartElement) {
        // The readers above recurse along the elements: their depth is bounded here.
        if (FX.Depth() > kMaxDepth)
            throw EmmXmlError(QStringLiteral("XML error: elements nested too deeply"));
        const TmmXmlAttrs& attrs = FX.Attrs();
        std::string scratch;
        // Declarations are bound before the element's own name is split, because a tag may use a
        // prefix that it declares itself.
        for (int i = 0; i < attrs.Count(); ++i) {
            const std::string_view name = attrs.Name(i);
            if (name == "xmlns" || name.substr(0, 6) == "xmlns:") {
                const std::string_view prefix = name.size() > 5 ? name.substr(6) : std::string_view();
                FBindings.push_back({ FX.Depth(), std::string(prefix), NsOfUri(attrs.Bytes(i, scratch)) });
            }
        }
        Split(FX.Name(), FNs, FLocal, false);
    } else if (t == TmmXmlReader::tkEndElement) {
        // Resolved before the pop, while the prefixes declared on the element itself still hold.
        Split(FX.Name(), FNs, FLocal, false);
        PopScopes();
    }
    return t;
}

void TReader::Skip()
{
    FX.SkipElement();
    PopScopes();
}

bool TReader::Inside(int aDepth)
{
    for (;;) {
        const TmmXmlReader::TToken t = Next();
        if (t == TmmXmlReader::tkEndDocument)
            return false;
        // A child's end tag leaves the depth at aDepth and still counts as inside; the element's
        // own end tag takes it below.
        if (t == TmmXmlReader::tkEndElement && FX.Depth() < aDepth)
            return false;
        return true;
    }
}

// aValue keeps its old content when no attribute matches.
bool TReader::Attr(TNs aNs, std::string_view aLocal, QString& aValue) const
{
    const TmmXmlAttrs& attrs = FX.Attrs();
    for (int i = 0; i < attrs.Count(); ++i) {
        TNs ns;
        std::string_view local;
        Split(attrs.Name(i), ns, local, true);
        if (ns == aNs && local == aLocal) {
            aValue = attrs.Value(i);
            return true;
        }
    }
    return false;
}

QString TReader::AttrOr(TNs aNs, std::string_view aLocal, const QString& aDefault) const
{
    QString v;
    return Attr(aNs, aLocal, v) ? v : aDefault;
}

bool TReader::HasAttr(TNs aNs, std::string_view aLocal) const
{
    QString v;
    return Attr(aNs, aLocal, v);
}

bool OnOff(const TReader& aX)
{
    QString v;
    if (!aX.Attr(nsW, "val", v))
        return true;
    // Any other value, such as "0" or "false", turns the property off.
    return v == u"1" || v == u"true" || v == u"on";
}

} // namespace MmDocxXml
