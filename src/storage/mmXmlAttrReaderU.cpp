#include "storage/mmXmlAttrReaderU.h"

#include "common/MyUtilsText.h"
#include "storage/mmXmlValuesU.h"

#include <climits>
#include <cmath>

EmmDocCorrupted::EmmDocCorrupted()
    : Exception(QStringLiteral("Document is corrupted!"))
{
}

void MmRaiseCorrupted() { throw EmmDocCorrupted(); }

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

int TmmAttrReader::Int(std::string_view aName) { return XmlToInt(Value(aName)); }
float TmmAttrReader::Float(std::string_view aName) { return XmlToFloat(Value(aName)); }
TColor32 TmmAttrReader::Color(std::string_view aName) { return XmlToColor(Value(aName)); }
bool TmmAttrReader::Bool(std::string_view aName) { return XmlToBool(Value(aName)); }
TDateTime TmmAttrReader::Date(std::string_view aName) { return XmlToDateTime(Value(aName)); }

template <class T> T TmmAttrReader::Clamp(T aValue, T aMin, T aMax)
{
    if (aValue >= aMin && aValue <= aMax)
        return aValue;
    if (FClamped)
        ++*FClamped;
    return aValue < aMin ? aMin : aMax;
}

float TmmAttrReader::Geometry(std::string_view aName)
{
    return Clamp(Float(aName), -MmMaxGeometry, MmMaxGeometry);
}

float TmmAttrReader::Length(std::string_view aName) { return Clamp(Float(aName), -MmMaxLength, MmMaxLength); }

float TmmAttrReader::ClampedFloat(std::string_view aName, float aMin, float aMax)
{
    return Clamp(Float(aName), aMin, aMax);
}

int TmmAttrReader::Clamped(std::string_view aName, int aMin, int aMax)
{
    return Clamp(Int(aName), aMin, aMax);
}

int TmmAttrReader::Ranged(std::string_view aName, int aMin, int aMax)
{
    const int v = Int(aName);
    if (v < aMin || v > aMax)
        MmRaiseCorrupted();
    return v;
}

bool TmmAttrReader::OptInt(std::string_view aName, int& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = XmlToInt(v);
    return true;
}

bool TmmAttrReader::OptFloat(std::string_view aName, float& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = XmlToFloat(v);
    return true;
}

bool TmmAttrReader::OptColor(std::string_view aName, TColor32& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = XmlToColor(v);
    return true;
}

bool TmmAttrReader::OptBool(std::string_view aName, bool& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = XmlToBool(v);
    return true;
}

bool TmmAttrReader::OptDate(std::string_view aName, TDateTime& aValue)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    aValue = XmlToDateTime(v);
    return true;
}

bool TmmAttrReader::OptLength(std::string_view aName, float& aValue)
{
    float v = 0;
    if (!OptFloat(aName, v))
        return false;
    aValue = Clamp(v, -MmMaxLength, MmMaxLength);
    return true;
}

bool TmmAttrReader::OptRanged(std::string_view aName, int aMin, int aMax, int& aValue)
{
    int v = 0;
    if (!OptInt(aName, v))
        return false;
    if (v < aMin || v > aMax)
        MmRaiseCorrupted();
    aValue = v;
    return true;
}

bool TmmAttrReader::OptClamped(std::string_view aName, int aMin, int aMax, int& aValue)
{
    int v = 0;
    if (!OptInt(aName, v))
        return false;
    aValue = Clamp(v, aMin, aMax);
    return true;
}

bool TmmAttrReader::OptIntOr(std::string_view aName, int aFallback, int& aValue, int aMin, int aMax)
{
    std::string_view v;
    if (!Get(aName, v) || v.empty())
        return false;
    int n = 0;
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
