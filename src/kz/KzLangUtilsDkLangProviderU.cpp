/*
 * Connects the library's text hook to the language manager; until InstallDkLangStrLookup has run,
 * KzLangStr uses whatever lookup the hook held before.
 */
#include "kz/KzLangUtilsDkLangProviderU.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzLanguageManagerU.h"

void DkLangConstLookup(const QString& aName, void*, const QString& aDefault, QString& aResult)
{
    QString v;
    // A known key with an empty text counts as found, so aDefault is not used for it.
    if (TKzLanguageManager::Instance().TryGetConstantValue(aName, v))
        aResult = v;
    else if (!aDefault.isEmpty())
        aResult = aDefault;
    else
        aResult = QStringLiteral("ERR-") + aName;
}

void InstallDkLangStrLookup() { KzLangStrLookup = &DkLangConstLookup; }
