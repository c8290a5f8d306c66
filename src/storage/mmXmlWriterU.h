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
#include <string_view>
#include <vector>

class TmmXmlWriter {
public:
    // Starts the document with the XML declaration.
    explicit TmmXmlWriter(qsizetype aReserve = 0);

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

private:
    void CloseStartTag();
    void AppendEscaped(QStringView aText, bool aAttribute);

    QByteArray FOut;
    std::vector<std::string_view> FOpen;
    bool FStartTagOpen = false;
};
