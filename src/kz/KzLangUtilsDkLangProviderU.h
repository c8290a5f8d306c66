#pragma once

#include <QString>

// The language manager's lookup for the library hook: the manager's text when it
// knows aName; otherwise aDefault; when that is empty too, "ERR-" + aName, so a
// missing text shows in the interface instead of a blank.
void DkLangConstLookup(const QString& aName, void* aReserved, const QString& aDefault, QString& aResult);

// Stores DkLangConstLookup into KzLangStrLookup. Called once from start-up code.
void InstallDkLangStrLookup();
