/*
 * Routes text requests through a replaceable function pointer, which starts out at a lookup that
 * needs no translations.
 */
#include "kz/KzLangUtilsU.h"

void DefaultLangStrLookup(const QString& aName, void*, const QString& aDefault, QString& aResult)
{
    aResult = aDefault.isEmpty() ? aName : aDefault;
}

TKzLangStrLookupProc KzLangStrLookup = &DefaultLangStrLookup;

QString KzLangStr(const QString& aName, const QString& aDefault)
{
    QString r;
    KzLangStrLookup(aName, nullptr, aDefault, r);
    return r;
}
