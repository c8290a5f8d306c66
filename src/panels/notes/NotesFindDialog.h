#pragma once

// The find and replace dialog of the notes editor: a text to find, in replace
// mode a replacement, "Match case" and "Whole word". Modeless; it works on the
// editor it was made for and reports what it did through signals, so the
// sidebar shows the alerts.

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class TfrmNotesFindDialog : public QDialog {
    Q_OBJECT
public:
    TfrmNotesFindDialog(QTextEdit* aEditor, QWidget* aParent = nullptr);

    // Find mode hides the replacement (its room stays, so the dialog keeps
    // its size in both modes); aSeed (the editor's selected text) fills the
    // search box when not empty. Enter in the search box finds.
    void Start(bool aReplace, const QString& aSeed);
    // With wrap-around, a search that reaches the end goes on from the
    // start (Wrapped), and only a text with no match at all is not found.
    void SetWrapAround(bool aOn) { FWrapAround = aOn; }

    QString FindText() const;
    QString ReplaceText() const;
    void SetFindText(const QString& aText);
    void SetReplaceText(const QString& aText);
    void SetMatchCase(bool aOn);
    void SetWholeWord(bool aOn);
    QTextDocument::FindFlags Flags() const;

    // Selects the next match after the caret (with wrap-around, the first
    // one when there is none after it); false when there is none (the
    // selection stays).
    bool FindNext();
    // Replaces the selection when it is a match, then finds the next one.
    // A replacement that would make its paragraph longer than the editors
    // take (MtDocImportLimits) is not made, with the editors' notice; so in
    // Replace All.
    bool ReplaceOne();
    // Replaces every match of the editor's text as one undo step; the count.
    int ReplaceAll();
    // Whether the replacement may take aMatch's place (see ReplaceOne); the
    // first refusal tells the person (aTold keeps that).
    bool ReplacementFits(const QTextCursor& aMatch, bool& aTold) const;

    QPushButton* FindButton() const { return FBtnFind; }
    QPushButton* ReplaceButton() const { return FBtnReplace; }
    QPushButton* ReplaceAllButton() const { return FBtnReplaceAll; }

Q_SIGNALS:
    // A search that found nothing from the start (aEverFound false) or
    // nothing more (true).
    void NotFound(const QString& aText, bool aEverFound);
    // The search reached the end and found the match from the start.
    void Wrapped();
    void Replaced(int aCount);
    // Replace All replaced aCount matches (at least one).
    void AllReplaced(int aCount);

private:
    bool IsMatch(const QTextCursor& aSel) const;

    QTextEdit* FEditor;
    QLineEdit* FFind;
    QLineEdit* FReplace;
    QCheckBox* FMatchCase;
    QCheckBox* FWholeWord;
    QPushButton* FBtnFind;
    QPushButton* FBtnReplace;
    QPushButton* FBtnReplaceAll;
    QLabel* FReplaceLabel;
    bool FWrapAround = false;
    bool FSized = false;
};
