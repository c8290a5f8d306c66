#pragma once

// Spelling through Hunspell. TmtSpellChecker finds the dictionaries of the
// program's dictionary folder and of the system's hunspell-* packages
// (/usr/share/hunspell), loads the chosen one and checks words with the
// program's rules: words with digits are skipped, all-caps words are checked,
// and a custom dictionary of the user's own words (one per line, UTF-8) is
// consulted and extended.
//
// TmtSpellDialog walks the misspelled words of an edit control one by one:
// each is selected in the control and offered with Hunspell's suggestions;
// Change replaces it, Ignore skips it, Ignore All skips it everywhere, Add
// puts it into the custom dictionary, Cancel stops (Cancelled() is then True).

#include "controller/mtViewIntfU.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

class TmtSpellChecker {
public:
    TmtSpellChecker();
    ~TmtSpellChecker();
    TmtSpellChecker(const TmtSpellChecker&) = delete;
    TmtSpellChecker& operator=(const TmtSpellChecker&) = delete;

    // Where dictionaries are looked for, in order (the program's folder first).
    static QStringList DictionaryFolders();
    // The names ("en_US", ...) of every dictionary found (an .aff with its .dic).
    static QStringList AvailableDictionaries();
    // The .dic file of aName; empty when it is not installed.
    static QString DictionaryFile(const QString& aName);

    // Loads aName, or "en_US" when aName is not installed; False when neither is.
    bool Open(const QString& aName);
    bool IsOpen() const;
    // The dictionary loaded ("" when none).
    const QString& DictName() const { return FDictName; }

    // True for a correct word, a word with digits and a word of the custom
    // dictionary or of the ignore list; always True without a dictionary.
    bool Check(const QString& aWord) const;
    QStringList Suggest(const QString& aWord) const;
    // The first word of aText from aFrom (0-based) that Check refuses: its
    // start, and the word in aWord; -1 when there is none. A word is a run
    // of letters, digits and apostrophes, without the quotes around it.
    int FindMisspelled(const QString& aText, int aFrom, QString* aWord = nullptr) const;
    // Ignores the word for the rest of the session.
    void IgnoreAll(const QString& aWord);
    // Adds the word to the custom dictionary (and its file).
    void AddToCustom(const QString& aWord);
    // The custom dictionary's file (in the per-user data folder unless set).
    QString CustomDictFile() const { return FCustomFile; }
    void SetCustomDictFile(const QString& aFile);

private:
    QByteArray Encode(const QString& aWord) const;
    QString Decode(const char* aText) const;

    struct THandle;
    std::unique_ptr<THandle> FHandle;
    QString FDictName;
    QString FCustomFile;
    QSet<QString> FCustomWords;
    QSet<QString> FIgnored;
    // The dictionary's answers so far: live spelling asks again for every
    // word of a paragraph at each key typed in it (a long paragraph's
    // thousands of words held the window for seconds a key).
    static constexpr qsizetype kMostAnswers = 200000;
    mutable QHash<QString, bool> FAnswers;
};

class TmtSpellDialog : public QDialog {
    Q_OBJECT
public:
    TmtSpellDialog(TmtSpellChecker* aChecker, QWidget* aParent = nullptr);

    // Starts on aEditor's text; False when there is nothing to correct.
    bool Start(ImtEditControl* aEditor);
    // The misspelled word shown now ("" when done).
    QString CurrentWord() const { return FWord; }
    QStringList CurrentSuggestions() const;
    bool Cancelled() const { return FCancelled; }
    // The number of words changed.
    int ChangeCount() const { return FChanges; }

    // The buttons' actions; each moves on to the next misspelled word and
    // closes the dialog (accepted) after the last.
    void Change(const QString& aReplacement);
    void Ignore();
    void IgnoreAll();
    void AddToDictionary();
    void CancelCheck();
    // Esc and the window's close button stop the check as Cancel does: a
    // check of a whole map would otherwise go on with the next topic.
    void reject() override;

private:
    // Finds the next misspelled word from FPos; False at the end of the text.
    bool FindNext();
    void Advance();

    TmtSpellChecker* FChecker;
    ImtEditControl* FEditor = nullptr;
    int FPos = 0;
    int FWordStart = 0;
    QString FWord;
    bool FCancelled = false;
    int FChanges = 0;
    QLabel* FLabel;
    QLineEdit* FReplacement;
    QListWidget* FSuggestions;
};
