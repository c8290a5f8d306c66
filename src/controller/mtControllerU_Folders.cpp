// TmtAppLang: the interface language queries that depend on the user's locale.

#include "controller/mtAppLangU.h"
#include "controller/mtControllerPrivU.h"

#include "common/mtAppPathsU.h"

// Tells whether the interface is shown in Chinese, judged by the user's locale identifier, and
// picks the samples folder by that answer. A built-in interface language makes both script checks
// answer False before the locale is read, so the folder is then Samples.
bool TmtAppLang::IsSimplifiedChineseUI()
{
    if (TmtAppPaths::IsUILanguageBuiltin())
        return false;
    const int lcid = mtctl::UserLocaleLcid();
    return lcid == 4 || lcid == 2052 || lcid == 4100;
}

bool TmtAppLang::IsTraditionalChineseUI()
{
    if (TmtAppPaths::IsUILanguageBuiltin())
        return false;
    const int lcid = mtctl::UserLocaleLcid();
    return lcid == 1028 || lcid == 3076;
}

bool TmtAppLang::IsChineseUI() { return IsSimplifiedChineseUI() || IsTraditionalChineseUI(); }

QString TmtAppLang::GetSamplesFolder(bool includePathDelim)
{
    const QString name
        = IsSimplifiedChineseUI() ? QStringLiteral("Samples_Chinese") : QStringLiteral("Samples");
    // The name is appended without a separator, so the data folder has to end with its own
    // delimiter.
    QString folder = TmtAppPaths::GetProgramDataFolder() + name;
    return includePathDelim ? folder + QLatin1Char('/') : folder;
}
