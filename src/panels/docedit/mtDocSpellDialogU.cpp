/*
 * Steps through the words of the editor's document that the spelling checker rejects, from the
 * selection's start to the end and then from the top, and lets each be skipped, learned or
 * replaced. Start begins the round and must find a word before the buttons have anything to act
 * on. The handlers work on FWord, the word shown, and then call Advance, which shows the next one
 * or accepts the dialog. FNext marks where the search resumes, and FIgnored holds the words not to
 * ask about again.
 */
#include "panels/docedit/mtDocSpellDialogU.h"

#include "common/MyUtilsLang.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// A key without a translation is shown as itself, so no label or button is left blank.
QString SpellText(const char* aKey)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromLatin1(aKey) : s;
}

// Word boundaries also enclose numbers and punctuation; this keeps them from the checker. "2024"
// gives false, "B12" true.
bool HasLetter(QStringView aWord)
{
    for (const QChar c : aWord)
        if (c.isLetter())
            return true;
    return false;
}

} // namespace

TfrmDocSpellDialog::TfrmDocSpellDialog(QTextEdit* aEditor, QWidget* aParent)
    : QDialog(aParent)
    , FEditor(aEditor)
    , FWord(aEditor->document())
    , FNext(aEditor->document())
{
    setObjectName(QStringLiteral("dlgDocSpelling"));
    setWindowTitle(SpellText("sDocDlgSpellTitle"));
    auto* grid = new QGridLayout(this);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("lblWord"));
    grid->addWidget(FLabel, 0, 0, 1, 2);
    FReplacement = new QLineEdit(this);
    FReplacement->setObjectName(QStringLiteral("edtReplacement"));
    grid->addWidget(new QLabel(SpellText("sDocDlgSpellChangeTo"), this), 1, 0, 1, 2);
    grid->addWidget(FReplacement, 2, 0);
    FSuggestions = new QListWidget(this);
    FSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    grid->addWidget(new QLabel(SpellText("sDocDlgSpellSuggestions"), this), 3, 0);
    grid->addWidget(FSuggestions, 4, 0, 6, 1);
    const auto button = [this, grid](const char* aName, const char* aKey, int aRow) {
        auto* b = new QPushButton(SpellText(aKey), this);
        b->setObjectName(QLatin1String(aName));
        // A dialog gives Enter to a focused auto-default button; with that off, Enter stays with
        // Change, made the default below.
        b->setAutoDefault(false);
        grid->addWidget(b, aRow, 1);
        return b;
    };
    QPushButton* ignore = button("btnIgnore", "sDocDlgSpellIgnore", 2);
    QPushButton* ignoreAll = button("btnIgnoreAll", "sDocDlgSpellIgnoreAll", 4);
    QPushButton* add = button("btnAdd", "sDocDlgSpellAdd", 5);
    FChange = button("btnChange", "sDocDlgSpellChange", 6);
    FChangeAll = button("btnChangeAll", "sDocDlgSpellChangeAll", 7);
    QPushButton* close = button("btnClose", "sDocDlgClose", 9);
    FChange->setDefault(true);
    connect(ignore, &QPushButton::clicked, this, &TfrmDocSpellDialog::Ignore);
    connect(ignoreAll, &QPushButton::clicked, this, &TfrmDocSpellDialog::IgnoreAll);
    connect(add, &QPushButton::clicked, this, &TfrmDocSpellDialog::AddToDictionary);
    connect(FChange, &QPushButton::clicked, this, [this] { Change(FReplacement->text()); });
    connect(FChangeAll, &QPushButton::clicked, this, [this] { ChangeAll(FReplacement->text()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons and the double click read the replacement from the field, so a row counts by
    // filling it when it becomes current.
    connect(FSuggestions, &QListWidget::currentTextChanged, FReplacement, &QLineEdit::setText);
    connect(FSuggestions, &QListWidget::itemDoubleClicked, this, [this] { Change(FReplacement->text()); });
    resize(460, 300);
}

// Returns false, with no word shown, when the whole round finds nothing to ask about.
bool TfrmDocSpellDialog::Start()
{
    const QTextCursor caret = FEditor->textCursor();
    FStart = caret.selectionStart();
    FNext.setPosition(FStart);
    FWrapped = false;
    if (!FindNext())
        return false;
    ShowWord();
    return true;
}

QStringList TfrmDocSpellDialog::CurrentSuggestions() const
{
    QStringList out;
    for (int i = 0; i < FSuggestions->count(); ++i)
        out << FSuggestions->item(i)->text();
    return out;
}

bool TfrmDocSpellDialog::FindNext()
{
    QTextDocument* doc = FEditor->document();
    TdmEditorGlobals& globals = EditorGlobals();
    for (;;) {
        const int from = FNext.position();
        // The first pass runs to the document's end, the second stops at FStart.
        const int limit = FWrapped ? FStart : doc->characterCount();
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < limit; b = b.next()) {
            const QString text = b.text();
            QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
            int start = std::max(0, from - b.position());
            words.setPosition(start);
            // A search starting inside a word skips the rest of it. In "good wrld" with the caret
            // at 7, the first pass moves on to 9; the second meets "wrld" at 5, before the limit
            // of 7, and checks it whole. With no boundary left, start becomes -1 and the loop is
            // not entered.
            if (!(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                start = int(words.toNextBoundary());
            while (start >= 0 && start < text.size()) {
                words.setPosition(start);
                const int end = int(words.toNextBoundary());
                if (end <= start)
                    break;
                const QStringView word = QStringView(text).mid(start, end - start);
                // The last block of the second pass may reach beyond the limit; its words from
                // there on belonged to the first pass.
                if (b.position() + start >= limit)
                    break;
                if (HasLetter(word) && !word.contains(QChar::ObjectReplacementCharacter)
                    && !FIgnored.contains(word.toString())
                    && !globals.IsWordSpellingCorrect(word.toString())) {
                    FWord = QTextCursor(doc);
                    FWord.setPosition(b.position() + start);
                    FWord.setPosition(b.position() + end, QTextCursor::KeepAnchor);
                    // The search resumes behind the word, whatever is done with it. As a cursor,
                    // FNext also moves along when edits before it change the text's length.
                    FNext.setPosition(b.position() + end);
                    return true;
                }
                start = end;
            }
        }
        // A round begun at 0 has covered everything in its first pass, so a second would only
        // repeat it.
        if (FWrapped || FStart == 0)
            return false;
        // On from the start up to where the round began.
        FWrapped = true;
        FNext.setPosition(0);
    }
}

void TfrmDocSpellDialog::ShowWord()
{
    const QString word = CurrentWord();
    FLabel->setText(GetLangStrFmt(QStringLiteral("sDocDlgSpellNotFound"), { word }));
    FEditor->setTextCursor(FWord);
    FEditor->ensureCursorVisible();
    FSuggestions->clear();
    const QStringList suggestions = EditorGlobals().SpellSuggestions(word);
    FSuggestions->addItems(suggestions);
    // Without suggestions the word itself is offered for editing. This comes after the list is
    // cleared, because a change of the current row writes to the field too.
    FReplacement->setText(suggestions.value(0, word));
    if (!suggestions.isEmpty())
        FSuggestions->setCurrentRow(0);
    // A double click on a suggestion does not pass through these buttons, so Change tests for
    // read-only itself.
    const bool editable = !FEditor->isReadOnly();
    FChange->setEnabled(editable);
    FChangeAll->setEnabled(editable);
}

void TfrmDocSpellDialog::Advance()
{
    if (FindNext()) {
        ShowWord();
        return;
    }
    // Left without a selection, so that a later Change finds nothing to replace.
    FWord = QTextCursor(FEditor->document());
    accept();
}

// Nothing is recorded, so a later occurrence of the same word is asked about again.
void TfrmDocSpellDialog::Ignore() { Advance(); }

void TfrmDocSpellDialog::IgnoreAll()
{
    const QString word = CurrentWord();
    // Recorded before Advance, whose search would otherwise stop at the next occurrence.
    FIgnored.insert(word);
    EditorGlobals().WithSpellChecker([&](TmtSpellChecker& aChecker) { aChecker.IgnoreAll(word); });
    Advance();
}

void TfrmDocSpellDialog::AddToDictionary()
{
    const QString word = CurrentWord();
    EditorGlobals().WithSpellChecker([&](TmtSpellChecker& aChecker) { aChecker.AddToCustom(word); });
    FIgnored.insert(word);
    Advance();
}

void TfrmDocSpellDialog::Change(const QString& aReplacement)
{
    if (FEditor->isReadOnly() || !FWord.hasSelection()) {
        Advance();
        return;
    }
    QTextCursor word = FWord;
    QTextCursor at(FEditor->document());
    // A cursor's format is that of the character before it, so one past the start reads the word's
    // first letter: a bold word after plain text stays bold.
    at.setPosition(word.selectionStart() + 1);
    word.insertText(aReplacement, at.charFormat());
    ++FChanges;
    // Behind the inserted text, so the replacement is not itself checked.
    FNext.setPosition(word.position());
    Advance();
}

void TfrmDocSpellDialog::ChangeAll(const QString& aReplacement)
{
    const QString word = CurrentWord();
    if (FEditor->isReadOnly() || word.isEmpty()) {
        Advance();
        return;
    }
    QTextDocument* doc = FEditor->document();
    QTextCursor edit(doc);
    // One edit block around the loop makes all the replacements a single undo step.
    edit.beginEditBlock();
    QTextCursor found
        = doc->find(word, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    while (!found.isNull()) {
        QTextCursor at(doc);
        at.setPosition(found.selectionStart() + 1);
        found.insertText(aReplacement, at.charFormat());
        ++FChanges;
        // After the insertion, found stands behind the new text and the search goes on from there.
        // Changing "cat" to "cat cat" therefore ends, as the inserted words are not found again.
        found = doc->find(word, found, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    }
    edit.endEditBlock();
    FIgnored.insert(word); // anything left of it (another case) is not asked about again
    Advance();
}
