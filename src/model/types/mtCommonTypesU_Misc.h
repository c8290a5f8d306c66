#pragma once

// Small shared types of the model and the views: screen scaling of sizes that
// were designed at 130 pixels per inch, the map's view kind and misc states, and
// a topic's break type for document export.

#include <QString>
#include <bitset>
#include <cstdint>

// Interface sizes are designed for this resolution and scaled to the screen's.
inline constexpr int DesignPixelsPerInch = 130;

// aValue x screen pixels per inch / 130, rounded half away from zero (MulDiv);
// raised to aMin when aMin is not 0 and the result is below it.
int ScaleForScreenDpi(int aValue, uint16_t aMin = 0);
// Float form: screen pixels per inch x aValue / 130 in single precision; raised
// to aMin when aMin > 0 and the result is below it. Note the argument order.
float ScaleForScreenDpi(float aMin, float aValue);
// Round(aValue x 13 / 9), halves to even; the outline's font sizes.
int ScaleSizeBy13To9(int aValue);

// Windows MulDiv: aNumber x aNumerator / aDenominator in 64 bits, rounded half
// away from zero; -1 for a zero denominator or a result outside 32 bits.
int MtMulDiv(int aNumber, int aNumerator, int aDenominator);

enum TMapViewType : int { mvtMindMap, mvtOutline };

enum TMapMiscState : int { mmsSpaceholder };
// Set of TMapMiscState; bit n is the member of ordinal n (0 to 7).
using TMapMiscStates = std::bitset<8>;

// The member names of the set separated by commas ("" for the empty set); the
// map file's "MiscStates" attribute.
QString MapMiscStatesToStr(const TMapMiscStates& aStates);
// Parts of aText between commas that name a member (blanks around a part and
// letter case do not matter); unknown parts are ignored.
TMapMiscStates StrToMapMiscStates(const QString& aText);

// Break before a topic's document in document exports; ordinals are stored.
enum TDocBreakType : int { dbtNoBreak, dbtPageBreak, dbtSectionBreakNextPage, dbtSectioinBreakContinuous };
