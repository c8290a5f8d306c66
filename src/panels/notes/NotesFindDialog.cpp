#include "panels/notes/NotesFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmNotesFindDialog::TfrmNotesFindDialog(QTextEdit* aEditor, QWidget* aParent)
    : QDialog(aParent)
    , FEditor(aEditor)
    , FFind(new QLineEdit(this))
    , FReplace(new QLineEdit(this))
    , FMatchCase(new QCheckBox(tr("Match &case"), this))
    , FWholeWord(new QCheckBox(tr("&Whole word"), this))
    , FBtnFind(new QPushButton(tr("&Find Next"), this))
    , FBtnReplace(new QPushButton(tr("&Replace"), this))
    , FBtnReplaceAll(new QPushButton(tr("Replace &All"), this))
    , FReplaceRow(new QWidget(this))
{
    setObjectName(QStringLiteral("frmNotesFind"));
    setModal(false);
    FFind->setObjectName(QStringLiteral("edtFind"));
    FReplace->setObjectName(QStringLiteral("edtReplace"));

    auto* form = new QFormLayout;
    form->addRow(tr("Fi&nd what:"), FFind);
    auto* replaceRow = new QFormLayout(FReplaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addRow(tr("Re&place with:"), FReplace);
    auto* options = new QHBoxLayout;
    options->addWidget(FMatchCase);
    options->addWidget(FWholeWord);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FBtnFind);
    buttons->addWidget(FBtnReplace);
    buttons->addWidget(FBtnReplaceAll);
    auto* close = new QPushButton(tr("Close"), this);
    buttons->addWidget(close);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(FReplaceRow);
    main->addLayout(options);
    main->addLayout(buttons);
    FBtnFind->setDefault(true);

    connect(FBtnFind, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(FBtnReplace, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(FBtnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmNotesFindDialog::Start(bool aReplace, const QString& aSeed)
{
    setWindowTitle(aReplace ? tr("Replace") : tr("Find"));
    FReplaceRow->setVisible(aReplace);
    FBtnReplace->setVisible(aReplace);
    FBtnReplaceAll->setVisible(aReplace);
    if (!aSeed.isEmpty() && !aSeed.contains(QChar::ParagraphSeparator))
        FFind->setText(aSeed);
    FFind->selectAll();
    adjustSize();
    show();
    raise();
    FFind->setFocus();
}

QString TfrmNotesFindDialog::FindText() const { return FFind->text(); }
QString TfrmNotesFindDialog::ReplaceText() const { return FReplace->text(); }
void TfrmNotesFindDialog::SetFindText(const QString& aText) { FFind->setText(aText); }
void TfrmNotesFindDialog::SetReplaceText(const QString& aText) { FReplace->setText(aText); }
void TfrmNotesFindDialog::SetMatchCase(bool aOn) { FMatchCase->setChecked(aOn); }
void TfrmNotesFindDialog::SetWholeWord(bool aOn) { FWholeWord->setChecked(aOn); }

QTextDocument::FindFlags TfrmNotesFindDialog::Flags() const
{
    QTextDocument::FindFlags f;
    if (FMatchCase->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (FWholeWord->isChecked())
        f |= QTextDocument::FindWholeWords;
    return f;
}

bool TfrmNotesFindDialog::IsMatch(const QTextCursor& aSel) const
{
    if (!aSel.hasSelection())
        return false;
    // The selection is a match when a search from its start finds exactly it.
    const QTextCursor found = FEditor->document()->find(FindText(), aSel.selectionStart(), Flags());
    return !found.isNull() && found.selectionStart() == aSel.selectionStart()
        && found.selectionEnd() == aSel.selectionEnd();
}

bool TfrmNotesFindDialog::FindNext()
{
    const QString text = FindText();
    if (text.isEmpty())
        return false;
    const QTextCursor found = FEditor->document()->find(text, FEditor->textCursor(), Flags());
    if (found.isNull()) {
        const bool ever = !FEditor->document()->find(text, 0, Flags()).isNull();
        Q_EMIT NotFound(text, ever);
        return false;
    }
    FEditor->setTextCursor(found);
    FEditor->ensureCursorVisible();
    return true;
}

bool TfrmNotesFindDialog::ReplaceOne()
{
    QTextCursor sel = FEditor->textCursor();
    if (IsMatch(sel)) {
        sel.insertText(ReplaceText());
        FEditor->setTextCursor(sel);
        Q_EMIT Replaced(1);
    }
    return FindNext();
}

int TfrmNotesFindDialog::ReplaceAll()
{
    const QString text = FindText();
    if (text.isEmpty())
        return 0;
    QTextDocument* doc = FEditor->document();
    int count = 0;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    QTextCursor found = doc->find(text, 0, Flags());
    while (!found.isNull()) {
        found.insertText(ReplaceText());
        ++count;
        found = doc->find(text, found, Flags());
    }
    edit.endEditBlock();
    if (count == 0)
        Q_EMIT NotFound(text, false);
    else
        Q_EMIT Replaced(count);
    return count;
}
