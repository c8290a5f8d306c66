#pragma once

// String routines shared by the whole program. Strings are UTF-16; positions and
// lengths count UTF-16 code units.

#include <QString>
#include <QStringList>
#include <QVariant>

// Flags of ReplaceStrEx.
constexpr int kzReplaceAll = 1; // every occurrence, else only the first
constexpr int kzIgnoreCase = 2; // match without regard to case

// aText with aOldPattern replaced by aNewPattern in one pass. Matches do not
// overlap; an empty aOldPattern never matches. The case-insensitive search
// upper-cases the text one code point at a time (simple case mapping), so match
// positions in the upper-cased copy are positions in aText ("ß" stays one
// character). The result is built from aText: case outside the matches is kept.
QString ReplaceStrEx(
    const QString& aText, const QString& aOldPattern, const QString& aNewPattern, int aFlags);
// Every occurrence, case-sensitive.
QString FastReplaceStr(const QString& aText, const QString& aOldPattern, const QString& aNewPattern);
// Every occurrence, ignoring case.
QString FastReplaceText(const QString& aText, const QString& aOldPattern, const QString& aNewPattern);

// Runs of spaces (U+0020) become one space; other blanks are kept.
QString CollapseSpaces(const QString& s);
// Removes control characters (U+0000..U+001F, tab included) except backspace
// when !aRemoveBackspace and CR/LF when !aRemoveLineBreaks.
QString StripControlChars(const QString& s, bool aRemoveBackspace, bool aRemoveLineBreaks);
// The text before (after) the first occurrence of aSubStr, or the whole text when
// it does not occur; trimmed at both ends when aTrim.
QString GetTextBefore(const QString& s, const QString& aSubStr, bool aTrim = false);
QString GetTextAfter(const QString& s, const QString& aSubStr, bool aTrim = false);
// s without aSuffix when it ends with it (case-sensitive).
QString RemoveSuffix(const QString& s, const QString& aSuffix);
// s without its last n characters; s unchanged when it is shorter than n.
QString DeleteLastChars(const QString& s, int n);
// s without its first n characters; empty when n is not less than the length.
QString DeleteFirstChars(const QString& s, int n);
// aText + aSeparator + aAddition, or aAddition alone when aText is empty.
QString AppendWithSeparator(const QString& aText, const QString& aAddition, const QString& aSeparator);
// "(" + s + ")".
QString EncloseInParentheses(const QString& s);
// Exact equality, or equality with the ASCII letters compared without case.
bool SameStrEx(const QString& a, const QString& b, bool aCaseSensitive);
// About aPercent per cent of s, centred, replaced by aMaskChar: with
// k = Trunc(Length(s) * (100 - aPercent) / 100 / 2), positions k + 1 .. Length(s) - k
// (1-based). Used to show keys and addresses partly.
QString MaskMiddleOfString(const QString& s, int aPercent, QChar aMaskChar = QLatin1Char('*'));

// The value with the thousand separator of the thread's format settings, no decimals.
QString FormatThousands(qint64 aValue);
// s without every occurrence of the thread's currency symbol, trimmed, as a
// decimal integer; 0 when that fails.
int CurrencyStrToIntDef(const QString& s);
// Number of decimal digits of a non-negative number (0 has one digit).
int DigitCount(int n);
// Raises v to aMin when below it, then lowers it to aMax when above it.
void ClampInt(int& v, int aMin, int aMax);

// Random codes. Draws come from the process-wide generator, which is seeded from
// the system's entropy source; aRandomize is accepted for callers that ask for a
// fresh seed and changes nothing.
// aCount characters drawn independently from aAlphabet (aCount is cut to the
// alphabet's length).
QString RandomCharsFrom(const QString& aAlphabet, int aCount, bool aRandomize);
// Shuffles s in place.
void ShuffleString(QString& s, bool aRandomize);
// aDigitCount digits from "23456789", aSpecialCount characters from
// aSpecialChars and the rest of aLength letters from an alphabet without the
// easily confused l, o and O (the digit alphabet lacks 0 and 1); shuffled.
QString GenerateRandomCode(
    int aLength, int aDigitCount, int aSpecialCount, bool aRandomize, const QString& aSpecialChars);

// An element of an argument list as text: integers in decimal, Booleans "True" or
// "False", characters as themselves, floats as the shortest general form of up to
// 15 digits, strings as themselves, a QObject pointer as its class name, other
// pointers as the empty string, anything else through QVariant::toString.
QString VarRecToStr(const QVariant& aValue);
// The items joined with aSeparator between them (none at the end).
QString JoinStringList(const QStringList& aList, const QString& aSeparator);

// The language text of aName (empty default) with every apostrophe removed.
QString GetLangStrUnquoted(const QString& aName);
