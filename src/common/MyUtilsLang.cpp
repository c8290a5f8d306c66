/*
 * Fetches texts by key from the language manager singleton, turning any exception into an empty
 * string.
 */
#include "common/MyUtilsLang.h"

#include "kz/KzFormatU.h"
#include "kz/KzLanguageManagerU.h"

QString GetLangStr(const QString& aName)
{
    try {
        return TKzLanguageManager::Instance().GetConstantValue(aName);
    } catch (...) {
        return QString();
    }
}

QString GetLangStrFmt(const QString& aName, const QVariantList& aArgs)
{
    try {
        // A throw while formatting also discards the text already looked up.
        return DelphiFormat(TKzLanguageManager::Instance().GetConstantValue(aName), aArgs);
    } catch (...) {
        return QString();
    }
}
