#pragma once

// The pull parser that reads "mindmap.xml". Map files of 100,000 topics hold
// about 200 MB of XML, which this parser reads at memory speed; the general
// parsers of Qt take several seconds for it.
//
// It reads XML 1.0 in UTF-8 (a byte-order mark and an XML declaration naming
// UTF-8 are accepted) and checks what the map file needs checked: the bytes are
// UTF-8 holding only characters XML allows, tags nest and match, an element has
// each attribute once, references are the five predefined entities or character
// references, and there is one root element. Document type declarations are
// refused (no entity can expand). Comments and processing instructions are
// skipped.
//
// Departures from a general parser, both for the map file:
// - CDATA sections and text keep CR as written (no line-end normalisation), so
//   that notes text comes back with the CR LF it was saved with.
// - Files of earlier versions replaced "]]>" in notes by the character U+0003,
//   which XML does not allow. Such files are still read: U+0003 is taken as the
//   noncharacter U+FDD0 while parsing and CDataText() gives "]]>" for it.
//
// Failures raise EmmXmlError with the line and column; a document type
// declaration raises EmmXmlDtdError.

#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QHashSeed>
#include <QString>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

class EmmXmlError : public Exception {
public:
    using Exception::Exception;
};
class EmmXmlDtdError : public EmmXmlError {
public:
    using EmmXmlError::EmmXmlError;
};

// One attribute of a start tag: views into the document, which the reader
// keeps alive (copies of TmmXmlAttrs stay valid as long as the reader does).
struct TmmXmlAttr {
    std::string_view Name;
    std::string_view Raw; // as written, references unresolved (already checked)
    bool Plain; // no reference and no blank that XML turns into a space
    uint32_t Hash; // MmXmlNameHash(Name)
};

// The hash of an attribute name by which TmmXmlAttrs::Find compares names:
// eight bytes at a time, each mixed in by a multiplication.
inline uint32_t MmXmlNameHash(std::string_view aName)
{
    // Seeded per process (Qt's global hash seed), so that a file cannot carry
    // names prepared to share one probe sequence of the attribute index.
    static const uint64_t seed = uint64_t(QHashSeed::globalSeed());
    uint64_t h = (aName.size() ^ seed) * 0x9E3779B97F4A7C15ULL;
    const char* p = aName.data();
    size_t left = aName.size();
    while (left > 0) {
        uint64_t w = 0;
        const size_t n = left < 8 ? left : 8;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
        p += n;
        left -= n;
    }
    return uint32_t(h ^ (h >> 29));
}

// The attributes of one start tag, in document order.
class TmmXmlAttrs {
public:
    int Count() const { return int(FAttrs.size()); }
    std::string_view Name(int aIndex) const { return FAttrs[size_t(aIndex)].Name; }
    // Index of the attribute of that name, -1 when the tag has none: a hash
    // look-up, after a check of the attribute that follows the last one found.
    int Find(std::string_view aName) const;
    // The value with references resolved and blanks normalised as XML says.
    QString Value(int aIndex) const;
    // The value as UTF-8 bytes: a view into the document when it holds no
    // reference or blank to resolve, else into aScratch.
    std::string_view Bytes(int aIndex, std::string& aScratch) const;
    // A copy whose names and values are views into aStorage (which it fills),
    // valid after the document is gone, as long as aStorage lives unchanged.
    TmmXmlAttrs Detached(QByteArray& aStorage) const;

private:
    friend class TmmXmlReader;
    // Indexes the attributes by name; the index of the first attribute whose
    // name an earlier one has, -1 when every name is new.
    int BuildIndex();

    std::vector<TmmXmlAttr> FAttrs;
    // Open addressing by MmXmlNameHash: attribute index + 1, 0 for a free slot;
    // a power of two at least twice the attribute count (empty for one or none).
    std::vector<uint32_t> FSlots;
    mutable int FHint = 0;
};

class TmmXmlReader {
public:
    // tkEndPiece: the end of a piece of a document (see below) between two
    // children of the root.
    enum TToken { tkStartElement, tkEndElement, tkCData, tkText, tkEndDocument, tkEndPiece };

    // Validates the whole text at once (EmmXmlError when it is not UTF-8 made of
    // XML characters). The reader keeps its own reference to the bytes.
    explicit TmmXmlReader(const QByteArray& aXml);

    // A piece of a larger document, read on its own: a run of whole children
    // of the root. aAtStart: the piece begins the document (declaration, root
    // start tag); else it begins inside the root, named aRoot, between two
    // children. aFinal: the piece ends the document; else its end, when it
    // lies between two children of the root, reads as tkEndPiece. Positions
    // in messages count from the start of the piece.
    TmmXmlReader(const QByteArray& aXml, bool aAtStart, bool aFinal, std::string_view aRoot);

    // The whole document, read from aOffset on: there the root aRoot is open
    // and no child is (where a piece read on its own ended).
    void ResumeInsideRoot(qsizetype aOffset, std::string_view aRoot);
    // The byte offset of the current token's start, and of what follows it.
    qsizetype TokenOffset() const { return FTokenStart ? FTokenStart - FBegin : 0; }
    qsizetype Offset() const { return FPos - FBegin; }
    // The bytes [aFrom, aTo) of the document.
    std::string_view Bytes(qsizetype aFrom, qsizetype aTo) const
    {
        return std::string_view(FBegin + aFrom, size_t(aTo - aFrom));
    }

    // The next element, end tag, CDATA section or non-blank text (blank text
    // too after SetKeepBlankText(true): documents whose blanks are content).
    TToken Next();
    void SetKeepBlankText(bool aValue) { FKeepBlankText = aValue; }
    TToken Token() const { return FToken; }

    // Current element (start or end tag).
    std::string_view Name() const { return FName; }
    bool NameIs(std::string_view aName) const { return FName == aName; }
    // 1 for the root element.
    int Depth() const { return int(FStack.size()); }
    // After a start tag: skips everything up to and including its end tag.
    void SkipElement();

    // Attributes of the current start tag.
    const TmmXmlAttrs& Attrs() const { return FAttrs; }
    // Moves the attributes of the current start tag into aAttrs without a copy;
    // the reader reuses the storage aAttrs had. Attrs() is stale until the next tag.
    void TakeAttrs(TmmXmlAttrs& aAttrs) { std::swap(aAttrs, FAttrs); }
    int AttrCount() const { return FAttrs.Count(); }
    int FindAttr(std::string_view aName) const { return FAttrs.Find(aName); }
    QString AttrValue(int aIndex) const { return FAttrs.Value(aIndex); }
    std::string_view AttrBytes(int aIndex, std::string& aScratch) const
    {
        return FAttrs.Bytes(aIndex, aScratch);
    }

    // Current CDATA section or text.
    QString Text() const;
    // The current CDATA section with "]]>" in place of U+0003 of older files.
    QString CDataText() const;

    // True when aText is a view into the document (which lives as long as the reader).
    bool Holds(std::string_view aText) const
    {
        const auto at = reinterpret_cast<uintptr_t>(aText.data());
        return at >= reinterpret_cast<uintptr_t>(FBegin)
            && at + aText.size() <= reinterpret_cast<uintptr_t>(FEnd);
    }

    // "line:column" of the current token, 1-based.
    QString Position() const;

    // References resolved (and, for attributes, blanks normalised) into aOut.
    // The text was checked while parsing.
    static void Resolve(std::string_view aRaw, bool aAttribute, std::string& aOut);

private:
    void Validate();
    [[noreturn]] void Error(const char* aWhat, const char* aAt) const;
    void ReadStartTag();
    void ReadEndTag();
    void SkipMisc(); // comments, processing instructions, white space outside the root
    void ReadDeclaration();
    bool ReadContent(); // text between tags; false when it was blank
    std::string_view ReadName();
    void CheckDuplicates();

    // The attribute names of the last start tag of an element name, with their
    // index. A tag that repeats them in the same order (every "Topic" of a map
    // file) takes the index over instead of building it: names known distinct.
    struct TLayout {
        std::string_view Element;
        std::vector<std::string_view> Names;
        std::vector<uint32_t> Hashes;
        std::vector<uint32_t> Slots;
    };
    bool TakeLayout(TLayout& aLayout);
    void KeepLayout(TLayout& aLayout) const;
    TLayout FLayouts[4];
    unsigned FNextLayout = 0; // the one to replace next

    QByteArray FData;
    const char* FBegin = nullptr;
    const char* FPos = nullptr;
    const char* FEnd = nullptr;
    const char* FTokenStart = nullptr;
    TToken FToken = tkEndDocument;
    std::string_view FName;
    std::vector<std::string_view> FStack;
    TmmXmlAttrs FAttrs;
    std::string_view FText; // raw text or CDATA content
    bool FTextIsCData = false;
    bool FPendingEnd = false; // "<a/>": the end tag still to report
    bool FRootSeen = false;
    bool FRootClosed = false;
    bool FLegacyEtx = false;
    bool FKeepBlankText = false;
    bool FOpenEnd = false; // a piece that does not end the document
};
