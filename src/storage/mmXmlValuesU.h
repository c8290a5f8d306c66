#pragma once

// Value encodings of the map file's attributes. Numbers are written and read in
// the English (United States) form whatever the user's locale: "." as decimal
// separator, no thousands separator.
//
// Writing:
//   float      the single-precision value widened to double, 15 significant
//              digits, fixed notation unless the value is below 0.00001 or has
//              more than 15 integer digits ("0.100000001490116", "1E-5" style
//              exponent otherwise). A value that is not finite is written "0".
//   colour     the 32-bit value as an unsigned decimal (0xFF000000 -> "4278190080").
//   boolean    "-1" for true, "0" for false.
//   date-time  "yyyy_mm_dd_hh_nn_ss".
//   font style comma-separated names of fsBold, fsItalic, fsUnderline, fsStrikeOut.
//
// Reading raises EConvertError with the texts below (%s is the value as found):
//   integer    "'%s' is not a valid integer value" (32-bit, decimal or $/0x hex)
//   colour     "'%s' is not a valid cardinal value" (any 64-bit decimal, signed or
//              not, or $/0x hex; the low 32 bits are the colour)
//   float      "'%s' is not a valid floating point value" (also for values a
//              single cannot hold, infinities and NaN)
//   boolean    "'%s' is not a valid boolean value" ("-1", "0", any number:
//              non-zero is true; "True"/"False" in any letter case)
//   date-time  "wrong date time string: %s" (not 19 characters); the general
//              reader's errors otherwise (XmlToDateTimeExplained: "'%s' is not
//              a valid date and time: there is no hour 25" for a part out of range)

#include "kz/KzTypes.h"
#include "model/types/mtColorU.h"
#include "model/types/mtFont.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>

// Writes the float form into aBuf (at least 32 bytes); returns its length.
int FormatXmlFloat(float aValue, char* aBuf);
QString FloatToXml(float aValue);
QString ColorToXml(TColor32 aValue);
inline const char* BoolToXml(bool aValue) { return aValue ? "-1" : "0"; }
QString DateTimeToXml(TDateTime aValue);
// The date-time form into aBuf (at least 32 bytes); returns its length. The
// same text as DateTimeToXml, without going through the general formatter.
int FormatXmlDateTime(TDateTime aValue, char* aBuf);
QString FontStyleToXml(TFontStyles aStyle);

// aText is UTF-8.
float XmlToFloat(std::string_view aText);
int XmlToInt(std::string_view aText);
TColor32 XmlToColor(std::string_view aText);
bool XmlToBool(std::string_view aText);
TDateTime XmlToDateTime(std::string_view aText);
// XmlToDateTime, saying which part of the plain form is out of its range
// where the general reader says only "Invalid argument to date encode".
TDateTime XmlToDateTimeExplained(std::string_view aText);
// Unknown names are ignored; brackets and blanks around names are tolerated.
TFontStyles XmlToFontStyle(std::string_view aText);

// The same without raising: false when the text is malformed.
bool TryXmlToInt(std::string_view aText, int& aValue);
bool TryXmlToInt64(std::string_view aText, int64_t& aValue);
bool TryXmlToFloat(std::string_view aText, float& aValue);

// The map file's own escaping of attribute texts (applied before the XML
// escaping): the control characters XML cannot hold dropped; & < > TAB, ' and "
// as "&amp;" "&lt;" "&gt;" "&#9;" "&apos;" "&quot;"; a space as "&nbsp;"; CR LF,
// a lone CR and a lone LF each as "&#13;". Reading reverses it ("&#13;" gives
// CR LF; "&amp;" last, so "&amp;lt;" gives "&lt;").
QString EscapeAttrText(const QString& aText);
QString UnescapeAttrText(const QString& aText);
// The same from the UTF-8 bytes of a resolved attribute value; aScratch is
// working storage.
QString UnescapeAttrUtf8(std::string_view aText, std::string& aScratch);
