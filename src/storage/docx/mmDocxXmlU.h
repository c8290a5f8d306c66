#pragma once

// Namespace-aware reading of Office Open XML parts over the map reader's pull
// parser: element and attribute names are resolved through the document's
// own namespace declarations, so a part that binds other prefixes reads the
// same. The transitional and the strict namespaces of each vocabulary map to
// one name.

#include "storage/mmXmlReaderU.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace MmDocxXml {

enum TNs : unsigned char {
    nsNone, // no namespace (unprefixed attributes)
    nsW, // wordprocessingml main
    nsR, // officeDocument relationships (attributes r:id, r:embed)
    nsWP, // drawingml wordprocessingDrawing
    nsA, // drawingml main
    nsPic, // drawingml picture
    nsMC, // markup compatibility
    nsV, // VML
    nsPR, // package relationships
    nsOther
};

class TReader {
public:
    // Deeper elements raise EmmXmlError.
    static constexpr int kMaxDepth = 256;

    // Raises EmmXmlError (EmmXmlDtdError for a document type declaration).
    explicit TReader(const QByteArray& aXml);

    // The next token (blank text included); namespace scopes follow the elements.
    TmmXmlReader::TToken Next();
    TmmXmlReader::TToken Token() const { return FX.Token(); }
    // The current element (start or end tag).
    TNs Ns() const { return FNs; }
    std::string_view Local() const { return FLocal; }
    bool Is(TNs aNs, std::string_view aLocal) const { return FNs == aNs && FLocal == aLocal; }
    int Depth() const { return FX.Depth(); }
    // After a start tag: skips up to and including its end tag.
    void Skip();
    // Reads tokens until the end tag of the element whose start tag is current
    // (depth aDepth = Depth() at that start tag). True while inside it.
    bool Inside(int aDepth);
    // Calls aChild for each child element of the current element, in order:
    // aChild reads the child whole and returns true, or returns false to
    // have it skipped. Text between the children is passed over.
    template <class F> void ForEachChild(F aChild)
    {
        const int d = Depth();
        while (Inside(d))
            if (Token() == TmmXmlReader::tkStartElement && !aChild())
                Skip();
    }

    // Attributes of the current start tag.
    bool Attr(TNs aNs, std::string_view aLocal, QString& aValue) const;
    QString AttrOr(TNs aNs, std::string_view aLocal, const QString& aDefault = QString()) const;
    bool HasAttr(TNs aNs, std::string_view aLocal) const;
    // The current text.
    QString Text() const { return FX.Text(); }

private:
    struct TBinding {
        int Depth;
        std::string Prefix; // empty: the default namespace
        TNs Ns;
    };
    TNs Resolve(std::string_view aPrefix, bool aAttribute) const;
    void Split(std::string_view aName, TNs& aNs, std::string_view& aLocal, bool aAttribute) const;
    void PopScopes();

    TmmXmlReader FX;
    std::vector<TBinding> FBindings;
    TNs FNs = nsNone;
    std::string_view FLocal;
};

// The vocabulary of a namespace name (both forms of each known vocabulary).
TNs NsOfUri(std::string_view aUri);

// An ST_OnOff value: absent, "1", "true", "on" are true.
bool OnOff(const TReader& aX);

} // namespace MmDocxXml
