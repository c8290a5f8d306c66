#pragma once

// Reading the attributes of one element of "mindmap.xml" by the map file's
// rules:
// - A required attribute that is missing fails with EConvertError saying so
//   ("The attribute "TextMarkersColor" of element "MindMap" is missing; it
//   must hold a cardinal value"); one that is present but empty fails with its
//   kind's conversion error ("'' is not a valid cardinal value").
// - An optional attribute that is missing or empty leaves the value as it is;
//   any other malformed value fails with the conversion error, unless the
//   caller gives a fallback for malformed values.
// - Escaped texts have the map file's attribute escaping reversed.
// - Values that no writer produces and that the program cannot take (an
//   enumeration member that does not exist) fail with "Document is corrupted!"
//   followed by what is wrong.
// - Every failure names the attribute and, when the reader was given it, the
//   element: "'' is not a valid cardinal value (attribute "TextMarkersColor"
//   of element "MindMap")".
// - Quantities that are finite but beyond what the program itself produces (a
//   size beyond any page, a font of 100,000 points) are brought into the
//   program's range; each such value is counted (see the constructor), so that
//   the load can say that it changed them.

#include "kz/KzTypes.h"
#include "model/types/mtColorU.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlReaderU.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// The failure of a file whose content is not a map this program wrote:
// "Document is corrupted!", then what is wrong and where.
class EmmDocCorrupted : public Exception {
public:
    EmmDocCorrupted();
    explicit EmmDocCorrupted(const QString& aWhat);
    // The whole message as given.
    static EmmDocCorrupted WithMessage(const QString& aMessage);

private:
    struct TWhole { };
    EmmDocCorrupted(TWhole, const QString& aMessage);
};
[[noreturn]] void MmRaiseCorrupted(const QString& aWhat);
// Raises the exception being handled again, of the same kind, with aWhere
// appended to its message (within a catch block only).
[[noreturn]] void MmRethrowWithWhere(const QString& aWhere);

// Largest magnitude of a position or size, inches (about 25 km): anything
// beyond is no map and would overflow pixel arithmetic.
inline constexpr float MmMaxGeometry = 1.0e6f;
// Largest magnitude of what a topic's size is made of (margins, frame, text,
// icons and numbering widths, spacings; inches): a tenth of the above, so
// that the sizes computed from them stay within it.
inline constexpr float MmMaxLength = 1.0e5f;
// The zoom of the map view: 10 % to 1000 % (the view itself stays within).
inline constexpr float MmMinZoomRate = 0.1f;
inline constexpr float MmMaxZoomRate = 10.0f;
// Font sizes, points (negative: character height in pixels, as Windows fonts).
inline constexpr int MmMaxFontSize = 1638;
// A text the map shows in one piece (a topic's text, a relationship line's
// caption) is read whole, however long. Beyond this many characters (pages
// of text, far beyond any caption) a load does not lay it out to check its
// stored size: laying out a line of millions of characters takes the text
// engine seconds and hundreds of megabytes.
inline constexpr qsizetype MmLongTextChars = 100000;

// What a load repaired (values brought into range, parts left out): how
// many, and the first of them by name ("attribute "FontSize" of element
// "Topic""), so that the notice after the load can say which they were.
// Several threads may each fill one of their own.
struct TmmNamedCount {
    static constexpr size_t MaxNamed = 10;
    int Count = 0;
    QStringList Named; // at most MaxNamed
    void Note(const QString& aNamed)
    {
        ++Count;
        if (size_t(Named.size()) < MaxNamed)
            Named.append(aNamed);
    }
    // What aOther noted, each name followed by aWhere (" in the topic ...").
    void Add(const TmmNamedCount& aOther, const QString& aWhere)
    {
        Count += aOther.Count;
        for (const QString& named : aOther.Named)
            if (size_t(Named.size()) < MaxNamed)
                Named.append(named + aWhere);
    }
};

class TmmAttrReader {
public:
    // aClamped, when given, notes the values brought into range; aElement,
    // when given, names the element in messages.
    explicit TmmAttrReader(
        const TmmXmlAttrs& aAttrs, TmmNamedCount* aClamped = nullptr, const char* aElement = nullptr)
        : FAttrs(aAttrs)
        , FClamped(aClamped)
        , FElement(aElement)
    {
    }

    bool Has(std::string_view aName) const { return FAttrs.Find(aName) >= 0; }
    // The value's UTF-8 bytes; false when the attribute is missing.
    bool Get(std::string_view aName, std::string_view& aValue);

    // Required values.
    int Int(std::string_view aName);
    float Float(std::string_view aName);
    TColor32 Color(std::string_view aName);
    bool Bool(std::string_view aName);
    TDateTime Date(std::string_view aName);
    // A float brought into +-MmMaxGeometry.
    float Geometry(std::string_view aName);
    // A float brought into +-MmMaxLength.
    float Length(std::string_view aName);
    // A float brought into [aMin, aMax].
    float ClampedFloat(std::string_view aName, float aMin, float aMax);
    // An integer brought into [aMin, aMax].
    int Clamped(std::string_view aName, int aMin, int aMax);
    // An integer in [aMin, aMax]; outside it the document is corrupted.
    int Ranged(std::string_view aName, int aMin, int aMax);
    template <class E> E Enum(std::string_view aName, E aLast) { return E(Ranged(aName, 0, int(aLast))); }

    // Optional values: false, aValue untouched, when missing or empty.
    bool OptInt(std::string_view aName, int& aValue);
    bool OptFloat(std::string_view aName, float& aValue);
    bool OptColor(std::string_view aName, TColor32& aValue);
    bool OptBool(std::string_view aName, bool& aValue);
    bool OptDate(std::string_view aName, TDateTime& aValue);
    bool OptLength(std::string_view aName, float& aValue);
    bool OptRanged(std::string_view aName, int aMin, int aMax, int& aValue);
    bool OptClamped(std::string_view aName, int aMin, int aMax, int& aValue);
    template <class E> bool OptEnum(std::string_view aName, E aLast, E& aValue)
    {
        int v = 0;
        if (!OptRanged(aName, 0, int(aLast), v))
            return false;
        aValue = E(v);
        return true;
    }
    // Optional integer whose malformed value (or one outside [aMin, aMax])
    // reads as aFallback; false only when missing or empty.
    bool OptIntOr(std::string_view aName, int aFallback, int& aValue, int aMin = INT_MIN, int aMax = INT_MAX);
    bool OptBoolOr(std::string_view aName, bool aFallback, bool& aValue);

    // The escaped text with the escaping reversed; empty when missing.
    QString Text(std::string_view aName);
    // The value as the XML reader returns it (not escaped); empty when missing.
    QString Plain(std::string_view aName);

    // "attribute "aName" of element "..."".
    QString Named(std::string_view aName) const;
    // The same in parentheses after a blank, to follow a message.
    QString Where(std::string_view aName) const;

private:
    std::string_view Value(std::string_view aName); // "" when missing
    // Raises the failure of a required attribute that is missing; aKind: "a cardinal value".
    void Require(std::string_view aName, const char* aKind) const;
    template <class T> T Clamp(std::string_view aName, T aValue, T aMin, T aMax);
    // aConvert() with the attribute named in the message of its failure.
    template <class F> auto Converted(std::string_view aName, F&& aConvert) -> decltype(aConvert());
    [[noreturn]] void OutOfRange(std::string_view aName, int aValue, int aMin, int aMax) const;

    const TmmXmlAttrs& FAttrs;
    TmmNamedCount* FClamped;
    const char* FElement;
    std::string FScratch;
    std::string FUnescaped;
};
