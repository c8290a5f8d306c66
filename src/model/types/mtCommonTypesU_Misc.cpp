/*
 * Scales design sizes to the screen and converts the misc state set to and from comma-separated
 * text. Both text directions share one name table, in which a name's position is its bit number.
 */
#include "model/types/mtCommonTypesU_Misc.h"

#include "platform/mtScreenDpi.h"

#include <QStringList>
#include <cmath>
#include <limits>

int MtMulDiv(int aNumber, int aNumerator, int aDenominator)
{
    if (aDenominator == 0)
        return -1;
    // Widening one factor first makes the product 64-bit; the sign is split off so that rounding
    // works on magnitudes.
    const qint64 prod = qint64(aNumber) * aNumerator;
    const bool negative = (prod < 0) != (aDenominator < 0);
    const qint64 num = prod < 0 ? -prod : prod;
    const qint64 den = aDenominator < 0 ? -qint64(aDenominator) : qint64(aDenominator);
    // Doubling both sides adds exactly half a divisor, even an odd one: 5 x 1 / 2 gives (10 + 2) /
    // 4 = 3, and -5 gives -3.
    const qint64 q = (num * 2 + den) / (den * 2);
    const qint64 r = negative ? -q : q;
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return -1;
    return int(r);
}

int ScaleForScreenDpi(int aValue, uint16_t aMin)
{
    const int r = MtMulDiv(aValue, TmtScreenDpi::PixPerInchY(), DesignPixelsPerInch);
    // The minimum is applied after scaling, so it is in screen pixels, not design pixels.
    if (aMin != 0 && r < int(aMin))
        return aMin;
    return r;
}

float ScaleForScreenDpi(float aMin, float aValue)
{
    const float r = float(double(TmtScreenDpi::PixPerInchY()) * double(aValue) / DesignPixelsPerInch);
    if (aMin > 0 && r < aMin)
        return aMin;
    return r;
}

// For example, 10 gives 14.44 and so 14.
int ScaleSizeBy13To9(int aValue) { return int(std::nearbyint(double(aValue) * 13.0 / 9.0)); }

namespace {
const char* const MiscStateNames[] = { "mmsSpaceholder" };
constexpr int MiscStateCount = int(sizeof(MiscStateNames) / sizeof(MiscStateNames[0]));
}

QString MapMiscStatesToStr(const TMapMiscStates& aStates)
{
    QStringList names;
    for (int i = 0; i < MiscStateCount; ++i)
        if (aStates.test(size_t(i)))
            names << QString::fromLatin1(MiscStateNames[i]);
    return names.join(QLatin1Char(','));
}

TMapMiscStates StrToMapMiscStates(const QString& aText)
{
    TMapMiscStates result;
    const QStringList parts = aText.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        // Setting a bit twice changes nothing, so repeated names are harmless.
        for (int i = 0; i < MiscStateCount; ++i)
            if (name.compare(QLatin1String(MiscStateNames[i]), Qt::CaseInsensitive) == 0)
                result.set(size_t(i));
    }
    return result;
}
