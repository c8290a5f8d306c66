#pragma once

// Language lookup of the utility library. Library code never asks the language
// manager itself: it calls the hook with a key and an English default written at
// the call site, so the library also works in programs without translations.

#include <QString>

// aReserved is always nullptr and never read.
using TKzLangStrLookupProc
    = void (*)(const QString& aName, void* aReserved, const QString& aDefault, QString& aResult);

// aResult = aDefault; aName when aDefault is empty.
void DefaultLangStrLookup(const QString& aName, void* aReserved, const QString& aDefault, QString& aResult);

// Written once at start-up (InstallDkLangStrLookup); read from any thread afterwards.
extern TKzLangStrLookupProc KzLangStrLookup;

// Convenience: the hook's result for aName with aDefault.
QString KzLangStr(const QString& aName, const QString& aDefault);
