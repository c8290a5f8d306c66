#pragma once

// The writer of "mindmap.xml": XML 1.0 in UTF-8, built in memory. Attribute
// values and CDATA text are escaped here (after the map file's own attribute
// escaping, which callers apply); characters that XML 1.0 cannot hold (control
// characters other than TAB, LF and CR, U+FFFE, U+FFFF, unpaired surrogates)
// are dropped, so that no text of a map can make a save fail. A CDATA text that
// holds "]]>" is split into two sections at that point.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <string_view>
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

    // Closes every open element and hands over the document.
    QByteArray Finish();
    // Hands over what is written so far (an open start tag is closed first);
    // writing goes on into a new buffer of aReserve bytes, the open elements
    // still open. The pieces joined are the document.
    QByteArray TakeBytes(qsizetype aReserve = 0);

private:
    void CloseStartTag();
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
};
