/*
 * Parses an XML document held in memory into tokens and indexes the attributes of the current
 * start tag. The constructor replaces old control characters, checks the whole data as UTF-8 and
 * skips the declaration. The caller then pulls tokens with Next, which keeps the open elements on
 * FStack and fills FName, FAttrs or FText. Values stay raw until they are asked for, when Resolve
 * replaces their references. FAttrs is refilled by the next start tag, so attributes needed for
 * longer are copied with Detached.
 */
#include "storage/mmXmlReaderU.h"

#include <cstring>
#include <iterator>

namespace {

// Limit of elements open at once: the 256th nested start tag is taken, the 257th fails.
constexpr int MaxDepth = 256;
// U+FDD0, which stands for U+0003 of older files while parsing.
constexpr char EtxStandIn[] = "\xEF\xB7\x90";
// The decoded form of EtxStandIn, for CDataText. The two must name the same character: EF B7 90 is
// U+FDD0 in UTF-8.
const QString EtxStandInChar = QString(QChar(0xFDD0));

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Takes every byte from 0x80 up, so a non-ASCII letter passes as its UTF-8 bytes without being
// decoded.
constexpr bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
constexpr bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
// Byte classes for the scanners of names and attribute values.
enum : uint8_t { ccNameChar = 1, ccAttrSpecial = 2 };
// Filled at compile time, so that a scanner classifies a byte with one lookup. The classes are
// separate bits and are tested with '&'.
struct TByteClasses {
    uint8_t Of[256] {};
    constexpr TByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            if (IsNameChar(static_cast<unsigned char>(c)))
                Of[c] |= ccNameChar;
            // What the scanner of an attribute value must look at.
            if (c == '<' || c == '&' || c == '\t' || c == '\n' || c == '\r')
                Of[c] |= ccAttrSpecial;
        }
    }
};
constexpr TByteClasses ByteClasses;
// The characters XML 1.0 allows. Zero is not among them, which lets ReadReference return 0 for a
// failure; surrogates, U+FFFE and U+FFFF are out as well.
inline bool IsXmlChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}
// Expects a code point that IsXmlChar accepts. U+20AC, for instance, gives E2 82 AC: the top four
// bits, then two groups of six.
void AppendUtf8(std::string& aOut, uint32_t cp)
{
    if (cp < 0x80) {
        aOut += char(cp);
    } else if (cp < 0x800) {
        aOut += char(0xC0 | (cp >> 6));
        aOut += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        aOut += char(0xE0 | (cp >> 12));
        aOut += char(0x80 | ((cp >> 6) & 0x3F));
        aOut += char(0x80 | (cp & 0x3F));
    } else {
        aOut += char(0xF0 | (cp >> 18));
        aOut += char(0x80 | ((cp >> 12) & 0x3F));
        aOut += char(0x80 | ((cp >> 6) & 0x3F));
        aOut += char(0x80 | (cp & 0x3F));
    }
}

// Reads one reference starting at '&'; returns the code point and moves aPos
// past the ';'. Zero when the reference is malformed or names no allowed character.
uint32_t ReadReference(const char*& aPos, const char* aEnd)
{
    // aPos moves on success alone, so after a failure it still marks the '&' for the error
    // message.
    const char* p = aPos + 1;
    const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(aEnd - p)));
    // The longest plain form, "#x10FFFF", has 8 characters; the limit of 12 stops a stray '&' from
    // pairing with a distant ';'. "&;" fails here too, so ref[0] exists below.
    if (!semi || semi - p > 12 || semi == p)
        return 0;
    const std::string_view ref(p, size_t(semi - p));
    uint32_t cp = 0;
    if (ref == "lt")
        cp = '<';
    else if (ref == "gt")
        cp = '>';
    else if (ref == "amp")
        cp = '&';
    else if (ref == "quot")
        cp = '"';
    else if (ref == "apos")
        cp = '\'';
    else if (ref[0] == '#') {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        const size_t first = hex ? 2 : 1;
        if (first >= ref.size())
            return 0;
        uint64_t v = 0;
        for (size_t i = first; i < ref.size(); ++i) {
            const char c = ref[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return 0;
            // For "&#x41;" v becomes 4, then 4 * 16 + 1 = 65, the letter A. The check after each
            // digit keeps v far from overflow.
            v = v * (hex ? 16 : 10) + uint64_t(d);
            if (v > 0x10FFFF)
                return 0;
        }
        cp = uint32_t(v);
        if (!IsXmlChar(cp))
            return 0;
    } else {
        return 0;
    }
    aPos = semi + 1;
    return cp;
}

} // namespace

// Serves a document parsed in pieces. Without aAtStart the piece begins in the content of aRoot;
// without aFinal it may end there, which Next reports as tkEndPiece.
TmmXmlReader::TmmXmlReader(const QByteArray& aXml, bool aAtStart, bool aFinal, std::string_view aRoot)
    : TmmXmlReader(aXml)
{
    FOpenEnd = !aFinal;
    if (!aAtStart)
        ResumeInsideRoot(Offset(), aRoot);
}

// Puts aRoot on the stack as if its start tag had been read, so a closing root tag must match it.
// aOffset counts in the reader's own data, which is two bytes longer for each replaced U+0003, and
// must fall between tokens.
void TmmXmlReader::ResumeInsideRoot(qsizetype aOffset, std::string_view aRoot)
{
    FPos = FBegin + aOffset;
    FTokenStart = FPos;
    FStack.assign(1, aRoot);
    FRootSeen = true;
    FRootClosed = false;
    FPendingEnd = false;
}

TmmXmlReader::TmmXmlReader(const QByteArray& aXml)
    : FData(aXml)
{
    // Validate would refuse a raw U+0003, so the exchange comes first. FLegacyEtx limits the way
    // back in CDataText to documents that held one.
    if (std::memchr(FData.constData(), 0x03, size_t(FData.size()))) {
        QByteArray copy;
        copy.reserve(FData.size() + 64);
        for (char c : std::as_const(FData)) {
            if (c == 0x03)
                copy.append(EtxStandIn, 3);
            else
                copy.append(c);
        }
        FData = copy;
        FLegacyEtx = true;
    }
    // Taken after the exchange, which may have given FData another buffer.
    FBegin = FData.constData();
    FPos = FBegin;
    FEnd = FBegin + FData.size();
    // Comes before any parsing, so the code after it can rely on complete UTF-8 sequences and
    // allowed characters.
    Validate();
    if (FEnd - FPos >= 3 && std::memcmp(FPos, "\xEF\xBB\xBF", 3) == 0)
        FPos += 3;
    ReadDeclaration();
    FAttrs.FAttrs.reserve(128);
}

void TmmXmlReader::Validate()
{
    const auto* p = reinterpret_cast<const unsigned char*>(FBegin);
    const auto* e = reinterpret_cast<const unsigned char*>(FEnd);
    while (p < e) {
        // Eight ASCII bytes at a time when none of them is a control character.
        while (e - p >= 8) {
            // memcpy, because p need not be aligned for a uint64_t.
            uint64_t w;
            std::memcpy(&w, p, 8);
            // High bit set in any byte, or any byte below 0x20.
            const uint64_t high = w & 0x8080808080808080ULL;
            // Subtracting 0x20 from a smaller byte borrows and sets its top bit; ~w drops bytes
            // that had the bit already. A borrow can mark the next byte wrongly, but only beside a
            // real hit, so the test as a whole stays right. Tabs and line breaks also end the fast
            // loop and are judged singly below.
            const uint64_t low = (w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL;
            if (high | low)
                break;
            p += 8;
        }
        if (p >= e)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
                Error("Invalid XML character", reinterpret_cast<const char*>(p));
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // Bytes 0x80 to 0xC1 fall to the error: they are continuation bytes or would start a
        // two-byte form of an ASCII character. From 0xF5 up the value would exceed U+10FFFF.
        if (c >= 0xC2 && c < 0xE0) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c < 0xF0) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c < 0xF5) {
            extra = 3;
            cp = c & 0x07;
        } else {
            Error("Invalid UTF-8", reinterpret_cast<const char*>(p));
        }
        // With extra = 2 three bytes must be left, or the loop below would read past the end.
        if (e - p <= extra)
            Error("Invalid UTF-8", reinterpret_cast<const char*>(p));
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                Error("Invalid UTF-8", reinterpret_cast<const char*>(p));
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses characters written longer than needed, such as E0 80 AF for '/'. IsXmlChar adds
        // surrogates and what F4 can reach above 0x10FFFF.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || !IsXmlChar(cp))
            Error("Invalid XML character", reinterpret_cast<const char*>(p));
        p += extra + 1;
    }
}

// Counts from the start of the data, a cost paid on failure alone. Continuation bytes are skipped,
// so a column is a character, not a byte.
void TmmXmlReader::Error(const char* aWhat, const char* aAt) const
{
    int line = 1;
    int col = 1;
    for (const char* p = FBegin; p < aAt && p < FEnd; ++p) {
        if (*p == '\n') {
            ++line;
            col = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++col;
        }
    }
    throw EmmXmlError(QStringLiteral("XML error: %1 (line %2, column %3)")
                          .arg(QString::fromLatin1(aWhat))
                          .arg(line)
                          .arg(col));
}

QString TmmXmlReader::Position() const
{
    int line = 1;
    int col = 1;
    const char* at = FTokenStart ? FTokenStart : FPos;
    for (const char* p = FBegin; p < at; ++p) {
        if (*p == '\n') {
            ++line;
            col = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++col;
        }
    }
    return QStringLiteral("%1:%2").arg(line).arg(col);
}

void TmmXmlReader::ReadDeclaration()
{
    // The blank after "<?xml" keeps an instruction such as "<?xml-stylesheet" from being taken for
    // the declaration.
    if (FEnd - FPos < 6 || std::memcmp(FPos, "<?xml", 5) != 0 || !IsBlank(FPos[5]))
        return;
    const char* start = FPos;
    const char* close = static_cast<const char*>(memmem(FPos, size_t(FEnd - FPos), "?>", 2));
    if (!close)
        Error("Unterminated XML declaration", start);
    const std::string_view decl(FPos, size_t(close - FPos));
    // A declaration without an encoding counts as UTF-8. A given one is compared in lower case, so
    // "UTF-8" passes and "windows-1252" fails.
    const size_t enc = decl.find("encoding");
    if (enc != std::string_view::npos) {
        size_t q = decl.find_first_of("\"'", enc);
        if (q == std::string_view::npos)
            Error("Malformed XML declaration", start);
        const size_t qe = decl.find(decl[q], q + 1);
        if (qe == std::string_view::npos)
            Error("Malformed XML declaration", start);
        std::string name(decl.substr(q + 1, qe - q - 1));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != "utf-8" && name != "utf8")
            Error("Unsupported encoding", start);
    }
    FPos = close + 2;
}

std::string_view TmmXmlReader::ReadName()
{
    const char* start = FPos;
    if (FPos >= FEnd || !IsNameStart(static_cast<unsigned char>(*FPos)))
        Error("Expected a name", FPos);
    ++FPos;
    while (FPos < FEnd && (ByteClasses.Of[static_cast<unsigned char>(*FPos)] & ccNameChar))
        ++FPos;
    return std::string_view(start, size_t(FPos - start));
}

// Goes round until something else follows, because blanks, comments and instructions may come in
// any order. It moves FPos and makes no token.
void TmmXmlReader::SkipMisc()
{
    for (;;) {
        while (FPos < FEnd && IsBlank(*FPos))
            ++FPos;
        if (FEnd - FPos >= 4 && std::memcmp(FPos, "<!--", 4) == 0) {
            const char* close = static_cast<const char*>(memmem(FPos + 4, size_t(FEnd - FPos - 4), "-->", 3));
            if (!close)
                Error("Unterminated comment", FPos);
            FPos = close + 3;
        } else if (FEnd - FPos >= 2 && FPos[0] == '<' && FPos[1] == '?') {
            const char* close = static_cast<const char*>(memmem(FPos + 2, size_t(FEnd - FPos - 2), "?>", 2));
            if (!close)
                Error("Unterminated processing instruction", FPos);
            FPos = close + 2;
        } else {
            return;
        }
    }
}

// A pass of the loop that makes no token, for a comment, an instruction or dropped blank text,
// goes round again. With FStack empty, just the root's start tag or the end of the data can follow
// such parts.
TmmXmlReader::TToken TmmXmlReader::Next()
{
    // "<a/>" has no end tag to read. Its tkEndElement is made here, on the call after its
    // tkStartElement, so callers see the same pair as for "<a></a>".
    if (FPendingEnd) {
        FPendingEnd = false;
        FName = FStack.back();
        FStack.pop_back();
        if (FStack.empty())
            FRootClosed = true;
        return FToken = tkEndElement;
    }
    for (;;) {
        if (FStack.empty()) {
            SkipMisc();
            if (FPos >= FEnd) {
                if (!FRootSeen)
                    Error("Premature end of document", FPos);
                FTokenStart = FPos;
                return FToken = tkEndDocument;
            }
            if (*FPos != '<')
                Error("Content outside the root element", FPos);
            // Tested ahead of FRootClosed, so a DOCTYPE after the root raises its own kind of
            // exception too.
            if (FEnd - FPos >= 9 && std::memcmp(FPos, "<!DOCTYPE", 9) == 0)
                throw EmmXmlDtdError(QStringLiteral("XML error: document type declarations are not allowed"));
            if (FRootClosed)
                Error("Extra content at the end of the document", FPos);
        }
        if (FPos >= FEnd) {
            // A piece may end in the root's direct content, with one element open. Inside a child
            // the end of the data is an error even for an open piece.
            if (FOpenEnd && FStack.size() == 1) {
                FTokenStart = FPos;
                return FToken = tkEndPiece;
            }
            Error("Premature end of document", FPos);
        }
        FTokenStart = FPos;
        if (*FPos != '<') {
            if (ReadContent())
                return FToken = tkText;
            continue;
        }
        if (FEnd - FPos < 2)
            Error("Premature end of document", FPos);
        const char next = FPos[1];
        if (next == '/') {
            ReadEndTag();
            return FToken = tkEndElement;
        }
        if (next == '?' || (next == '!' && FEnd - FPos >= 4 && std::memcmp(FPos, "<!--", 4) == 0)) {
            SkipMisc();
            continue;
        }
        if (next == '!') {
            if (FEnd - FPos >= 9 && std::memcmp(FPos, "<![CDATA[", 9) == 0) {
                if (FStack.empty())
                    Error("Content outside the root element", FPos);
                // The section runs to the first "]]>"; '<' and '&' within it stand for themselves,
                // and FTextIsCData keeps Text from resolving them.
                const char* start = FPos + 9;
                const char* close = static_cast<const char*>(memmem(start, size_t(FEnd - start), "]]>", 3));
                if (!close)
                    Error("Unterminated CDATA section", FPos);
                FText = std::string_view(start, size_t(close - start));
                FTextIsCData = true;
                FPos = close + 3;
                return FToken = tkCData;
            }
            if (FEnd - FPos >= 9 && std::memcmp(FPos, "<!DOCTYPE", 9) == 0)
                throw EmmXmlDtdError(QStringLiteral("XML error: document type declarations are not allowed"));
            Error("Unexpected markup", FPos);
        }
        ReadStartTag();
        return FToken = tkStartElement;
    }
}

// Takes the text up to the next '<' or the end, checks its references and leaves them unresolved
// in FText. False means blanks alone with FKeepBlankText off. A reference counts as content even
// when it names a blank, as "&#32;" does.
bool TmmXmlReader::ReadContent()
{
    const char* start = FPos;
    const char* lt = static_cast<const char*>(std::memchr(FPos, '<', size_t(FEnd - FPos)));
    const char* stop = lt ? lt : FEnd;
    const std::string_view text(start, size_t(stop - start));
    if (text.find("]]>") != std::string_view::npos)
        Error("']]>' in text", start);
    bool blank = true;
    for (const char* p = start; p < stop; ++p) {
        if (*p == '&') {
            if (ReadReference(p, stop) == 0)
                Error("Invalid reference", p);
            // ReadReference left p behind the ';' and the loop adds one more, so without this step
            // the next character would go unchecked.
            --p;
            blank = false;
        } else if (!IsBlank(*p)) {
            blank = false;
        }
    }
    FPos = stop;
    FText = text;
    FTextIsCData = false;
    return !blank || FKeepBlankText;
}

void TmmXmlReader::ReadStartTag()
{
    ++FPos; // '<'
    if (FRootClosed)
        Error("Extra content at the end of the document", FPos - 1);
    FName = ReadName();
    std::vector<TmmXmlAttr>& attrs = FAttrs.FAttrs;
    attrs.clear();
    FAttrs.FHint = 0;
    for (;;) {
        const char* beforeBlank = FPos;
        while (FPos < FEnd && IsBlank(*FPos))
            ++FPos;
        if (FPos >= FEnd)
            Error("Premature end of document", FPos);
        if (*FPos == '>') {
            ++FPos;
            break;
        }
        if (*FPos == '/') {
            if (FPos + 1 >= FEnd || FPos[1] != '>')
                Error("Expected '>'", FPos);
            FPos += 2;
            FPendingEnd = true;
            break;
        }
        // '>' and '/' were handled above and need no blank before them. An attribute does, so
        // a="1"b="2" fails.
        if (FPos == beforeBlank)
            Error("Expected white space before an attribute", FPos);
        TmmXmlAttr a {};
        a.Name = ReadName();
        while (FPos < FEnd && IsBlank(*FPos))
            ++FPos;
        if (FPos >= FEnd || *FPos != '=')
            Error("Expected '='", FPos);
        ++FPos;
        while (FPos < FEnd && IsBlank(*FPos))
            ++FPos;
        if (FPos >= FEnd || (*FPos != '"' && *FPos != '\''))
            Error("Expected a quoted value", FPos);
        const char quote = *FPos++;
        const char* close = static_cast<const char*>(std::memchr(FPos, quote, size_t(FEnd - FPos)));
        if (!close)
            Error("Unterminated attribute value", FPos);
        a.Raw = std::string_view(FPos, size_t(close - FPos));
        // True means that Raw can be handed out as it is. A reference, tab or line break clears
        // it, and Bytes and Value then run Resolve.
        a.Plain = true;
        for (const char* p = FPos; p < close; ++p) {
            const char c = *p;
            if (!(ByteClasses.Of[static_cast<unsigned char>(c)] & ccAttrSpecial))
                continue;
            if (c == '<')
                Error("'<' in an attribute value", p);
            if (c == '&') {
                a.Plain = false;
                if (ReadReference(p, close) == 0)
                    Error("Invalid reference", p);
                --p;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                a.Plain = false;
            }
        }
        FPos = close + 1;
        attrs.push_back(a);
    }
    // Also prepares the index that Find uses, so it has to follow the last attribute and runs for
    // tags without duplicates as well.
    CheckDuplicates();
    if (int(FStack.size()) >= MaxDepth)
        Error("Elements nested too deeply", FTokenStart);
    FStack.push_back(FName);
    FRootSeen = true;
}

// Spares the index for repeated tags: the same names in the same order as a checked tag of this
// element cannot hold a duplicate, so its hashes and slots are taken over. A differing tag
// overwrites the layout of its element; an element without one takes the next place in turn,
// pushing out what stood there.
void TmmXmlReader::CheckDuplicates()
{
    if (FAttrs.FAttrs.size() < 2) {
        FAttrs.BuildIndex();
        return;
    }
    TLayout* layout = nullptr;
    for (TLayout& l : FLayouts)
        if (l.Element == FName) {
            layout = &l;
            break;
        }
    if (layout && TakeLayout(*layout))
        return;
    const int second = FAttrs.BuildIndex();
    if (second >= 0)
        Error("Attribute given twice", FAttrs.FAttrs[size_t(second)].Name.data());
    if (!layout) {
        layout = &FLayouts[FNextLayout];
        FNextLayout = (FNextLayout + 1) % std::size(FLayouts);
    }
    KeepLayout(*layout);
}

// Compares all names before it changes anything, so after false the attributes are as they were
// read. Values play no part.
bool TmmXmlReader::TakeLayout(TLayout& aLayout)
{
    std::vector<TmmXmlAttr>& attrs = FAttrs.FAttrs;
    if (attrs.size() != aLayout.Names.size())
        return false;
    for (size_t i = 0; i < attrs.size(); ++i)
        if (attrs[i].Name != aLayout.Names[i])
            return false;
    for (size_t i = 0; i < attrs.size(); ++i)
        attrs[i].Hash = aLayout.Hashes[i];
    FAttrs.FSlots = aLayout.Slots;
    return true;
}

void TmmXmlReader::KeepLayout(TLayout& aLayout) const
{
    const std::vector<TmmXmlAttr>& attrs = FAttrs.FAttrs;
    aLayout.Element = FName;
    aLayout.Names.resize(attrs.size());
    aLayout.Hashes.resize(attrs.size());
    for (size_t i = 0; i < attrs.size(); ++i) {
        aLayout.Names[i] = attrs[i].Name;
        aLayout.Hashes[i] = attrs[i].Hash;
    }
    aLayout.Slots = FAttrs.FSlots;
}

// Fills an open-addressing hash table and returns the index of the first attribute whose name came
// before, or -1. Below two attributes FSlots stays empty, which tells Find to search in line.
int TmmXmlAttrs::BuildIndex()
{
    const size_t n = FAttrs.size();
    FSlots.clear();
    if (n < 2) {
        if (n == 1)
            FAttrs[0].Hash = MmXmlNameHash(FAttrs[0].Name);
        return -1;
    }
    size_t size = 8;
    // A power of two lets mask wrap the slot number. At least 2n slots leave empty ones, at which
    // the probing here and in Find ends: five attributes give 16.
    while (size < n * 2)
        size *= 2;
    FSlots.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < n; ++i) {
        TmmXmlAttr& a = FAttrs[i];
        a.Hash = MmXmlNameHash(a.Name);
        size_t slot = a.Hash & mask;
        while (const uint32_t k = FSlots[slot]) {
            const TmmXmlAttr& other = FAttrs[k - 1];
            if (other.Hash == a.Hash && other.Name == a.Name)
                return int(i);
            slot = (slot + 1) & mask;
        }
        // Holds the index plus one, because 0 marks an empty slot.
        FSlots[slot] = uint32_t(i + 1);
    }
    return -1;
}

void TmmXmlReader::ReadEndTag()
{
    FPos += 2; // "</"
    const std::string_view name = ReadName();
    while (FPos < FEnd && IsBlank(*FPos))
        ++FPos;
    if (FPos >= FEnd || *FPos != '>')
        Error("Expected '>'", FPos);
    ++FPos;
    // Compared with the innermost open element, so "<a><b></a>" fails at "</a>".
    if (FStack.empty() || FStack.back() != name)
        Error("Opening and ending tag mismatch", FTokenStart);
    FName = name;
    FStack.pop_back();
    if (FStack.empty())
        FRootClosed = true;
}

// Finds the matching end by depth: an element at depth 3 is over when an end token leaves 2, while
// the end tokens of its children leave 3 or more. After another token than a start tag it does
// nothing.
void TmmXmlReader::SkipElement()
{
    if (FToken != tkStartElement)
        return;
    const int depth = Depth();
    for (;;) {
        const TToken t = Next();
        if (t == tkEndElement && Depth() == depth - 1)
            return;
        if (t == tkEndDocument)
            return;
    }
}

// Moves FHint although it is const, so two threads must not query one object at the same time.
int TmmXmlAttrs::Find(std::string_view aName) const
{
    const int n = int(FAttrs.size());
    // Readers mostly ask for the attributes in the order of the file.
    if (FHint < n && FAttrs[size_t(FHint)].Name == aName)
        return FHint++;
    if (FSlots.empty()) {
        for (int i = 0; i < n; ++i)
            if (FAttrs[size_t(i)].Name == aName) {
                FHint = i + 1;
                return i;
            }
        return -1;
    }
    const uint32_t hash = MmXmlNameHash(aName);
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = hash & mask; const uint32_t k = FSlots[slot]; slot = (slot + 1) & mask) {
        const TmmXmlAttr& a = FAttrs[k - 1];
        if (a.Hash == hash && a.Name == aName) {
            // k is the index plus one and so also the place after the hit: k = 4 returns 3 and the
            // next guess is 4.
            FHint = int(k);
            return int(k - 1);
        }
    }
    return -1;
}

// Replaces the content of aOut. A reference is longer than the UTF-8 bytes of its character, so
// the result fits into the space reserved for the raw length.
void TmmXmlReader::Resolve(std::string_view aRaw, bool aAttribute, std::string& aOut)
{
    aOut.clear();
    aOut.reserve(aRaw.size());
    const char* p = aRaw.data();
    const char* e = p + aRaw.size();
    while (p < e) {
        const char c = *p;
        if (c == '&') {
            const char* at = p;
            const uint32_t cp = ReadReference(p, e);
            if (cp == 0) {
                aOut += '&'; // cannot happen for checked text
                p = at + 1;
                continue;
            }
            AppendUtf8(aOut, cp);
            continue;
        }
        // Literal tabs and line breaks in an attribute become spaces, "\r\n" a single one.
        // References were handled above, so "&#10;" still gives a real line break.
        if (aAttribute) {
            if (c == '\r') {
                aOut += ' ';
                ++p;
                if (p < e && *p == '\n')
                    ++p;
                continue;
            }
            if (c == '\t' || c == '\n') {
                aOut += ' ';
                ++p;
                continue;
            }
        }
        aOut += c;
        ++p;
    }
}

// The result points to the raw value or into aScratch, so another call with the same buffer can
// overwrite it. aIndex must be a hit of Find, not its -1.
std::string_view TmmXmlAttrs::Bytes(int aIndex, std::string& aScratch) const
{
    const TmmXmlAttr& a = FAttrs[size_t(aIndex)];
    if (a.Plain)
        return a.Raw;
    TmmXmlReader::Resolve(a.Raw, true, aScratch);
    return aScratch;
}

// Copies names and raw values into one block, sized beforehand so that it need not move, and
// points the copies at it. aStorage must stay alive and unchanged while the result is used. Hashes
// and slots depend on the names and their order, so they remain valid.
TmmXmlAttrs TmmXmlAttrs::Detached(QByteArray& aStorage) const
{
    size_t size = 0;
    for (const TmmXmlAttr& a : FAttrs)
        size += a.Name.size() + a.Raw.size();
    aStorage = QByteArray(qsizetype(size), Qt::Uninitialized);
    char* p = aStorage.data();
    TmmXmlAttrs copy = *this;
    copy.FHint = 0;
    for (TmmXmlAttr& a : copy.FAttrs) {
        std::memcpy(p, a.Name.data(), a.Name.size());
        a.Name = std::string_view(p, a.Name.size());
        p += a.Name.size();
        std::memcpy(p, a.Raw.data(), a.Raw.size());
        a.Raw = std::string_view(p, a.Raw.size());
        p += a.Raw.size();
    }
    return copy;
}

// Resolves into a buffer of its own, so unlike that of Bytes the result does not depend on later
// calls.
QString TmmXmlAttrs::Value(int aIndex) const
{
    const TmmXmlAttr& a = FAttrs[size_t(aIndex)];
    if (a.Plain)
        return QString::fromUtf8(a.Raw.data(), qsizetype(a.Raw.size()));
    std::string s;
    TmmXmlReader::Resolve(a.Raw, true, s);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Text without '&' is decoded directly, without the extra copy. In CDATA "&amp;" stays five
// characters.
QString TmmXmlReader::Text() const
{
    if (FTextIsCData || FText.find('&') == std::string_view::npos)
        return QString::fromUtf8(FText.data(), qsizetype(FText.size()));
    std::string s;
    Resolve(FText, false, s);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString TmmXmlReader::CDataText() const
{
    QString s = Text();
    if (FLegacyEtx)
        s.replace(EtxStandInChar, QStringLiteral("]]>"));
    return s;
}
