/*
 * Turns the attributes of one XML element into typed values and names the attribute in the message
 * of a failure. A getter finds the bytes through FAttrs, converts them inside Converted, and may
 * then bring the number into a range with Clamp or refuse it with OutOfRange. Required getters
 * call Require first; the Opt ones return false on a missing or empty value. The bytes may lie in
 * the shared FScratch, so one value has to be used up before the next is fetched.
 */
#include "storage/mmXmlAttrReaderU.h"

#include "common/MyUtilsText.h"
#include "storage/mmXmlValuesU.h"

#include <climits>
#include <cmath>
#include <typeinfo>

EmmDocCorrupted::EmmDocCorrupted()
    : Exception(QStringLiteral("Document is corrupted!"))
{
}

EmmDocCorrupted::EmmDocCorrupted(const QString& aWhat)
    : Exception(QStringLiteral("Document is corrupted! ") + aWhat)
{
}

// The TWhole tag selects this overload, which takes the message as it is; the one above would put
// "Document is corrupted! " in front a second time when a caught message is extended.
EmmDocCorrupted::EmmDocCorrupted(TWhole, const QString& aMessage)
    : Exception(aMessage)
{
}

EmmDocCorrupted EmmDocCorrupted::WithMessage(const QString& aMessage)
{
    return EmmDocCorrupted(TWhole {}, aMessage);
}

void MmRaiseCorrupted(const QString& aWhat) { throw EmmDocCorrupted(aWhat); }

// Throws the current exception again to learn its kind. The derived kinds are caught before
// Exception, which would otherwise take them too. With no exception being handled, throw ends the
// program through std::terminate.
void MmRethrowWithWhere(const QString& aWhere)
{
    try {
        throw;
    } catch (const EmmDocCorrupted& e) {
        throw EmmDocCorrupted::WithMessage(e.Message() + aWhere);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + aWhere);
    } catch (const Exception& e) {
        if (typeid(e) != typeid(Exception))
            throw; // a kind of its own: passed on as it is
        throw Exception(e.Message() + aWhere);
    }
}

QString TmmAttrReader::Named(std::string_view aName) const
{
    const QString name = QString::fromUtf8(aName.data(), qsizetype(aName.size()));
    return FElement ? QStringLiteral("attribute \"%1\" of element \"%2\"").arg(name, QLatin1String(FElement))
                    : QStringLiteral("attribute \"%1\"").arg(name);
}

QString TmmAttrReader::Where(std::string_view aName) const
{
    return QStringLiteral(" (%1)").arg(Named(aName));
}

// Builds the message text after a failure, so a good value costs nothing extra. Like Clamp it is
// defined in this file, so other files cannot instantiate it.
template <class F> auto TmmAttrReader::Converted(std::string_view aName, F&& aConvert) -> decltype(aConvert())
{
    try {
        return aConvert();
    } catch (const Exception&) {
        MmRethrowWithWhere(Where(aName));
    }
}

void TmmAttrReader::OutOfRange(std::string_view aName, int aValue, int aMin, int aMax) const
{
    MmRaiseCorrupted(QStringLiteral("The %1 holds %2, which is none of its values (%3 to %4)")
                         .arg(Named(aName))
                         .arg(aValue)
                         .arg(aMin)
                         .arg(aMax));
}

// A present but empty attribute gives true and an empty aValue. aValue may point into FScratch and
// then lasts until the next fetch that writes there.
bool TmmAttrReader::Get(std::string_view aName, std::string_view& aValue)
{
    const int i = FAttrs.Find(aName);
    if (i < 0)
        return false;
    aValue = FAttrs.Bytes(i, FScratch);
    return true;
}

std::string_view TmmAttrReader::Value(std::string_view aName)
{
    std::string_view v;
    return Get(aName, v) ? v : std::string_view();
}

// Runs outside Converted, so the attribute is named once. After it, an empty result of Value means
// an empty attribute, not a missing one.
void TmmAttrReader::Require(std::string_view aName, const char* aKind) const
{
    if (FAttrs.Find(aName) < 0)
        throw EConvertError(
            QStringLiteral("The %1 is missing; it must hold %2").arg(Named(aName), QLatin1String(aKind)));
}

int TmmAttrReader::Int(std::string_view aName)
{
    Require(aName, "an integer value");
    return Converted(aName, [&] { return XmlToInt(Value(aName)); });
}
float TmmAttrReader::Float(std::string_view aName)
{
    Require(aName, "a floating point value");
    return Converted(aName, [&] { return XmlToFloat(Value(aName)); });
}
TColor32 TmmAttrReader::Color(std::string_view aName)
{
    Require(aName, "a cardinal value");
    return Converted(aName, [&] { return XmlToColor(Value(aName)); });
}
bool TmmAttrReader::Bool(std::string_view aName)
{
    Require(aName, "a boolean value");
    return Converted(aName, [&] { return XmlToBool(Value(aName)); });
}
TDateTime TmmAttrReader::Date(std::string_view aName)
{
    Require(aName, "a date and time");
    return Converted(aName, [&] { return XmlToDateTimeExplained(Value(aName)); });
}

// The limits belong to the range: with Length, 250000 becomes 100000 and is noted in FClamped,
// while 100000 itself passes unnoted.
template <class T> T TmmAttrReader::Clamp(std::string_view aName, T aValue, T aMin, T aMax)
{
    if (aValue >= aMin && aValue <= aMax)
        return aValue;
    if (FClamped)
        FClamped->Note(Named(aName));
    return aValue < aMin ? aMin : aMax;
}

float TmmAttrReader::Geometry(std::string_view aName)
{
    return Clamp(aName, Float(aName), -MmMaxGeometry, MmMaxGeometry);
}

float TmmAttrReader::Length(std::string_view aName)
{
    return Clamp(aName, Float(aName), -MmMaxLength, MmMaxLength);
}

float TmmAttrReader::ClampedFloat(std::string_view aName, float aMin, float aMax)
{
    return Clamp(aName, Float(aName), aMin, aMax);
}

int TmmAttrReader::Clamped(std::string_view aName, int aMin, int aMax)
{
    return Clamp(aName, Int(aName), aMin, aMax);
}

// Refuses an outside value where Clamped would move it: the nearest number to an unknown
// enumeration member would be a different member.
int TmmAttrReader::Ranged(std::string_view aName, int aMin, int aMax)
{
    const int v = Int(aName);
    if (v < aMin || v > aMax)
        OutOfRange(aName, v, aMin, aMax);
    return v;
}

// aValue is assigned after the conversion has succeeded, so a failure leaves it as it was.
bool TmmAttrReader::OptInt(std::string_view aName, int& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = Converted(aName, [&] { return XmlToInt(v); });
    return true;
}

bool TmmAttrReader::OptFloat(std::string_view aName, float& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = Converted(aName, [&] { return XmlToFloat(v); });
    return true;
}

bool TmmAttrReader::OptColor(std::string_view aName, TColor32& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = Converted(aName, [&] { return XmlToColor(v); });
    return true;
}

bool TmmAttrReader::OptBool(std::string_view aName, bool& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = Converted(aName, [&] { return XmlToBool(v); });
    return true;
}

bool TmmAttrReader::OptDate(std::string_view aName, TDateTime& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = Converted(aName, [&] { return XmlToDateTimeExplained(v); });
    return true;
}

bool TmmAttrReader::OptLength(std::string_view aName, float& aValue)
{
    float v = 0;
    if (!OptFloat(aName, v))
        return false;
    aValue = Clamp(aName, v, -MmMaxLength, MmMaxLength);
    return true;
}

bool TmmAttrReader::OptRanged(std::string_view aName, int aMin, int aMax, int& aValue)
{
    // The number goes to v first, so aValue is still untouched if OutOfRange throws.
    int v = 0;
    if (!OptInt(aName, v))
        return false;
    if (v < aMin || v > aMax)
        OutOfRange(aName, v, aMin, aMax);
    aValue = v;
    return true;
}

bool TmmAttrReader::OptClamped(std::string_view aName, int aMin, int aMax, int& aValue)
{
    int v = 0;
    if (!OptInt(aName, v))
        return false;
    aValue = Clamp(aName, v, aMin, aMax);
    return true;
}

bool TmmAttrReader::OptIntOr(std::string_view aName, int aFallback, int& aValue, int aMin, int aMax)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    int n = 0;
    // A number outside the limits gives aFallback, not the nearer limit: with 0 to 10 and fallback
    // 5, both "12" and "abc" read as 5. Nothing is noted in FClamped.
    aValue = TryXmlToInt(v, n) && n >= aMin && n <= aMax ? n : aFallback;
    return true;
}

bool TmmAttrReader::OptBoolOr(std::string_view aName, bool aFallback, bool& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    try {
        aValue = XmlToBool(v);
    } catch (const EConvertError&) {
        aValue = aFallback;
    }
    return true;
}

// Two layers come off in turn: Bytes resolves the XML references, then UnescapeAttrUtf8 reverses
// the map's own escaping. FUnescaped is a second buffer because the input may still lie in
// FScratch.
QString TmmAttrReader::Text(std::string_view aName)
{
    const int i = FAttrs.Find(aName);
    return i < 0 ? QString() : UnescapeAttrUtf8(FAttrs.Bytes(i, FScratch), FUnescaped);
}

QString TmmAttrReader::Plain(std::string_view aName)
{
    const int i = FAttrs.Find(aName);
    if (i < 0)
        return QString();
    const std::string_view v = FAttrs.Bytes(i, FScratch);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}
