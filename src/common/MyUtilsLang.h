#pragma once

// Language lookup of the application's own code: a key alone, no default.

#include <QString>
#include <QVariantList>

// The active language's text for aName; the empty string for an unknown key.
QString GetLangStr(const QString& aName);
// DelphiFormat of GetLangStr(aName) with aArgs; empty on any failure (unknown
// key or a format that does not fit the arguments).
QString GetLangStrFmt(const QString& aName, const QVariantList& aArgs);
