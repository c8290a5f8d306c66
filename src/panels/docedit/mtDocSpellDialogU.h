#pragma once

// The spelling dialog of the document editor ("Check Spelling Now", F7): it
// walks the misspelled words of the document from the caret on (then from
// the start up to the caret), selecting each in the editor and offering
// Hunspell's suggestions. Ignore skips the word, Ignore All skips it for the
// rest of the session, Add puts it into the user's dictionary, Change
// replaces it, Change All replaces every occurrence of it in the document
// as one undo step. Words are checked through the editors' shared checker
// (TdmEditorGlobals), the dictionary the notes panel loads as well.

#include <QDialog>
#include <QSet>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class TfrmDocSpellDialog : public QDialog {
    Q_OBJECT
public:
    TfrmDocSpellDialog(QTextEdit* aEditor, QWidget* aParent);

    // Finds the first misspelled word; false when there is none (nothing to show).
    bool Start();
    QString CurrentWord() const { return FWord.selectedText(); }
    QStringList CurrentSuggestions() const;
    int ChangeCount() const { return FChanges; }

    void Ignore();
    void IgnoreAll();
    void AddToDictionary();
    void Change(const QString& aReplacement);
    void ChangeAll(const QString& aReplacement);

private:
    // The next misspelled word from FNext on; false at the end of the round.
    bool FindNext();
    void ShowWord();
    void Advance();

    QTextEdit* FEditor;
    QTextCursor FWord; // the misspelled word, selected
    QTextCursor FNext; // where the search goes on (moves with edits)
    int FStart = 0; // where the round began
    bool FWrapped = false;
    QSet<QString> FIgnored;
    int FChanges = 0;
    QLabel* FLabel;
    QLineEdit* FReplacement;
    QListWidget* FSuggestions;
    QPushButton* FChange;
    QPushButton* FChangeAll;
};
