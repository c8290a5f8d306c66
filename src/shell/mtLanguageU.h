#pragma once

// The interface languages: the built-in English texts (language 1033) and
// the translation files in the program's language folder. A translation file
// is a "key=value" file (see TKzLanguageManager::ParseLngText) with the
// extension ".lng" that names its language with two keys of its own:
//   LANGID=2052        (decimal, or hexadecimal with a leading "$" or "0x")
//   LANGNAME=简体中文
// Both stand in the file's heading (its first HeadBytes), so that listing the
// languages at start reads no more than that of each file. A file without a
// valid LANGID there is not a language file and is left out; a missing
// LANGNAME (or one longer than MaxNameChars) gives the file's base name. A
// file that is left out (no id, larger than the language manager reads, not
// UTF-8 text) or that cannot be switched to is reported through
// LanguageFilesProblem, never skipped without a word.
//
// TmtLanguages keeps the list, switches the interface language (the texts of
// the language manager and the controller's language id) and remembers the
// user's choice in the settings (PreferredLangId). GUI thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TmtSettingBase;

// Tells the person which language files could not be used (the lines of
// LanguageFilesProblem), in one notification that names at most ten of them.
void MtReportLanguageFiles(const QStringList& aLines);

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

    static constexpr qint64 HeadBytes = 64 * 1024;
    static constexpr qsizetype MaxNameChars = 64;

    // The id and name a language file declares in its heading; false, and
    // aProblem (when given) saying why, when it is no language file to list.
    static bool ReadLanguageInfo(
        const QString& aFileName, TmtLanguageInfo& aInfo, QString* aProblem = nullptr);
    // The list: the built-in English first, then the language files of
    // aFolder ("*.lng") ordered by name; a file whose id is already listed is
    // skipped. The files left out are reported in one LanguageFilesProblem.
    void ScanLanguageFiles(const QString& aFolder);
    const QList<TmtLanguageInfo>& Languages() const { return FLanguages; }
    const TmtLanguageInfo* Find(int aLangId) const;
    bool IsLoaded(int aLangId) const { return Find(aLangId) != nullptr; }
    int CurrentLangId() const { return FCurrent; }

    // Makes aLangId the interface language: its translation replaces the
    // texts (the built-in language clears the translation) and the
    // controller's language id follows. LanguageChanged is emitted when the
    // language changed. False for a language not in the list or a file that
    // cannot be read (the language stays as it was and LanguageFilesProblem
    // says why; also when texts of the file were left out).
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
    // One line per language file that could not be used, naming the file and
    // what was wrong with it.
    void LanguageFilesProblem(const QStringList& aLines);

private:
    QList<TmtLanguageInfo> FLanguages;
    int FCurrent = DefaultLangId;
};
