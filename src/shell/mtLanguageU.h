#pragma once

// The interface languages: the built-in English texts (language 1033) and
// the translation files in the program's language folder. A translation file
// is a "key=value" file (see TKzLanguageManager::ParseLngText) with the
// extension ".lng" that names its language with two keys of its own:
//   LANGID=2052        (decimal, or hexadecimal with a leading "$" or "0x")
//   LANGNAME=简体中文
// A file without a valid LANGID is not a language file and is left out; a
// missing LANGNAME gives the file's base name.
//
// TmtLanguages keeps the list, switches the interface language (the texts of
// the language manager and the controller's language id) and remembers the
// user's choice in the settings (PreferredLangId). GUI thread only.

#include <QList>
#include <QObject>
#include <QString>

class TmtSettingBase;

struct TmtLanguageInfo {
    int LangId = 0;
    QString Name;
    QString FileName; // empty for the built-in English texts
};

class TmtLanguages : public QObject {
    Q_OBJECT
public:
    // The built-in texts' language.
    static constexpr int DefaultLangId = 1033;
    static constexpr int SimplifiedChineseLangId = 2052;

    explicit TmtLanguages(QObject* aParent = nullptr);

    // The id and name a language file declares; false when it is unreadable
    // or declares no valid id.
    static bool ReadLanguageInfo(const QString& aFileName, TmtLanguageInfo& aInfo);
    // The list: the built-in English first, then the language files of
    // aFolder ("*.lng") ordered by name; a file whose id is already listed is
    // skipped.
    void ScanLanguageFiles(const QString& aFolder);
    const QList<TmtLanguageInfo>& Languages() const { return FLanguages; }
    const TmtLanguageInfo* Find(int aLangId) const;
    bool IsLoaded(int aLangId) const { return Find(aLangId) != nullptr; }
    int CurrentLangId() const { return FCurrent; }

    // Makes aLangId the interface language: its translation replaces the
    // texts (the built-in language clears the translation) and the
    // controller's language id follows. LanguageChanged is emitted when the
    // language changed. False for a language not in the list or a file that
    // cannot be read (the language stays as it was).
    bool SwitchTo(int aLangId);

    // The choice at start-up: the first time (AskedUserUiLanguage false) on a
    // system whose interface language is simplified Chinese, Chinese when it
    // is listed (and AskedUserUiLanguage becomes true); otherwise the
    // preferred language when it is listed, else the built-in one.
    void ChooseStartupLanguage(TmtSettingBase& aSettings, bool aSystemIsSimplifiedChinese);
    // The user's choice from the Language menu: switches and stores the
    // current language in PreferredLangId. False when the language is not listed.
    bool ChooseLanguage(TmtSettingBase& aSettings, int aLangId);

    // Whether the system's interface language is simplified Chinese.
    static bool SystemIsSimplifiedChinese();

Q_SIGNALS:
    void LanguageChanged(int aLangId);

private:
    QList<TmtLanguageInfo> FLanguages;
    int FCurrent = DefaultLangId;
};
