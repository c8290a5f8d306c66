/*
 * Stateless QString helpers for case-blind search and conversion.
 */
#include "kz/KzWideStrU.h"

int WidePosIgnoreCase(const QString& aSub, const QString& aText)
{
    if (aSub.isEmpty())
        return 0;
    // indexOf's -1 becomes 0 for absent; "b" in "AB" gives 2.
    return int(aText.toUpper().indexOf(aSub.toUpper())) + 1; // Delphi positions count from 1
}

QString WideUpperCaseStr(const QString& aText) { return aText.toUpper(); }

QString PWideCharToWideStr(const char16_t* aText) { return aText ? QString::fromUtf16(aText) : QString(); }
