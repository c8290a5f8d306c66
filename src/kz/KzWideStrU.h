#pragma once

// Wide-string routines shared by the rich edit and the utility object.

#include <QString>

// 1-based position of aSub in aText, both upper-cased; 0 when absent.
int WidePosIgnoreCase(const QString& aSub, const QString& aText);
QString WideUpperCaseStr(const QString& aText);
// A string from a zero-terminated UTF-16 buffer; empty for nullptr.
QString PWideCharToWideStr(const char16_t* aText);
