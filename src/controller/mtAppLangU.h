#pragma once

#include <QString>

// TmtAppLang: whether the interface is Chinese. The answer combines the
// interface language (TmtAppPaths::GetUILanguageId) with the user's locale.
class TmtAppLang {
public:
    TmtAppLang() = delete;

    static bool IsSimplifiedChineseUI();
    static bool IsTraditionalChineseUI();
    static bool IsChineseUI();
    // The installed sample maps: Samples_Chinese for a simplified-Chinese
    // interface, else Samples, in the program data folder.
    static QString GetSamplesFolder(bool includePathDelim);
};
