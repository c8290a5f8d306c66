#pragma once

// The writer of "mindmap.xml": XML 1.0 in UTF-8, written into a buffer that
// the caller may empty between elements (the map writer compresses it chunk
// by chunk, so the whole document is never held). Attribute values and CDATA
// text are escaped here (after the map file's own attribute escaping, which
// callers apply). A character that XML 1.0 cannot hold (a control character
// other than TAB, LF and CR, U+FFFE, U+FFFF, an unpaired surrogate) is left
// out; in an attribute this is noted (see TakeStripped), so that the caller
// can tell whose text lost it. In CDATA text such characters are left out
// too; a caller that tells whose text lost them asks IsXmlText first. A
// CDATA text that holds "]]>" is split into two sections at that point.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

class TmmXmlWriter {
public:
    // Starts the document with the XML declaration; without it (aDeclaration
    // false) the writer makes a fragment of whole elements for Raw.
    explicit TmmXmlWriter(qsizetype aReserve = 0, bool aDeclaration = true);

    void StartElement(std::string_view aName);
    // Closes the innermost open element ("/>" when it got no content).
    void EndElement();
    // Attributes of the element just started. aName is ASCII.
    void Attr(std::string_view aName, QStringView aValue);
    // A value known to need no escaping (digits, signs, letters).
    void AttrAscii(std::string_view aName, std::string_view aValue);
    void AttrInt(std::string_view aName, int64_t aValue);
    void AttrUInt(std::string_view aName, uint64_t aValue);
    // A CDATA section as content of the current element.
    void CData(QStringView aText);
    // Writes the end tag of aName, an element opened outside this writer
    // (the root of a document written in pieces).
    void CloseOuter(std::string_view aName);
    // Notes aText as Attr would (for a text that an escaping step would
    // otherwise change before it reaches Attr).
    void CheckText(QStringView aText);
    // True when a character was left out of an attribute since the last call.
    bool TakeStripped() { return std::exchange(FStripped, false); }
    // True when aText holds only characters XML 1.0 can hold.
    static bool IsXmlText(QStringView aText);
    // aText without the characters XML 1.0 cannot hold: what a reader gets
    // back of it.
    static QString XmlText(const QString& aText);

    // What is written so far (an open start tag not closed), and emptying it;
    // the buffer keeps its room.
    qsizetype Size() const { return FLen; }
    const char* Data() const { return FOut.constData(); }
    void Clear() { FLen = 0; }

    // Closes every open element and hands over the document.
    QByteArray Finish();
    // Hands over what is written so far (an open start tag is closed first);
    // writing goes on into a new buffer of aReserve bytes, the open elements
    // still open. The pieces joined are the document.
    QByteArray TakeBytes(qsizetype aReserve = 0);

    // Closes the start tag just written with ">" (it stays open for
    // attributes until then).
    void CloseStartTag();

private:
    void AppendEscaped(QStringView aText, bool aAttribute);
    // Room for aCount more bytes at FOut.data() + FLen.
    char* Room(qsizetype aCount)
    {
        if (FLen + aCount > FOut.size())
            Grow(aCount);
        return FOut.data() + FLen;
    }
    void Grow(qsizetype aCount);
    void Put(const char* aData, qsizetype aCount)
    {
        std::memcpy(Room(aCount), aData, size_t(aCount));
        FLen += aCount;
    }
    void Put(std::string_view aText) { Put(aText.data(), qsizetype(aText.size())); }
    void Put(char aChar)
    {
        *Room(1) = aChar;
        ++FLen;
    }

    // The document so far is FOut's first FLen bytes; the rest is room.
    QByteArray FOut;
    qsizetype FLen = 0;
    std::vector<std::string_view> FOpen;
    bool FStartTagOpen = false;
    bool FStripped = false;
};
