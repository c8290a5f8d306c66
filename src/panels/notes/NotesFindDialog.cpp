/*
 * Finds and replaces text in an editor from a dialog that stays open beside it. The editor's
 * cursor carries the state between calls: FindNext leaves its match selected there, and ReplaceOne
 * replaces that selection if it is still a match, then finds the next. ReplaceAll walks the whole
 * document with cursors of its own. The searches share FindText() and Flags(), and outcomes go out
 * as signals.
 */
#include "panels/notes/NotesFindDialog.h"
#include "common/mtTextFitU.h"
#include "panels/docedit/mtDocImportU.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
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
    , FReplaceLabel(new QLabel(tr("Re&place with:"), this))
{
    setObjectName(QStringLiteral("frmNotesFind"));
    setModal(false);
    FFind->setObjectName(QStringLiteral("edtFind"));
    FReplace->setObjectName(QStringLiteral("edtReplace"));

    // A grid, not a form: its hidden replace row keeps its room.
    auto* form = new QGridLayout;
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    // The buddy lets the label's Alt key move the focus into the field.
    findLabel->setBuddy(FFind);
    FReplaceLabel->setBuddy(FReplace);
    form->addWidget(findLabel, 0, 0);
    form->addWidget(FFind, 0, 1);
    form->addWidget(FReplaceLabel, 1, 0);
    form->addWidget(FReplace, 1, 1);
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
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(close);
    // Enter finds: only the find button is the dialog's default, whichever
    // button had the focus last.
    for (QPushButton* b : { FBtnReplace, FBtnReplaceAll, close })
        b->setAutoDefault(false);
    // Find mode keeps the room of the replace controls.
    for (QWidget* w : { static_cast<QWidget*>(FReplaceLabel), static_cast<QWidget*>(FReplace),
             static_cast<QWidget*>(FBtnReplace), static_cast<QWidget*>(FBtnReplaceAll) }) {
        // sizePolicy() returns a copy, so the change counts only once it is set back.
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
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
    FReplaceLabel->setVisible(aReplace);
    FReplace->setVisible(aReplace);
    FBtnReplace->setVisible(aReplace);
    FBtnReplaceAll->setVisible(aReplace);
    // Selected text that spans paragraphs holds this separator, and a search does not match across
    // paragraphs; such a seed is ignored and the earlier search text stays.
    if (!aSeed.isEmpty() && !aSeed.contains(QChar::ParagraphSeparator))
        FFind->setText(aSeed);
    FFind->selectAll();
    if (!FSized) {
        // Wide enough for its title in both modes beside a window manager's buttons.
        FSized = true;
        // Done once, so that later calls keep a size the user has chosen. With a dialog 300 wide
        // and a title 50 wide, the minimum is max(300, 50 + 160) = 300.
        adjustSize();
        const QFontMetrics fm(font());
        setMinimumWidth(std::max(width(), fm.horizontalAdvance(tr("Replace")) + 160));
        resize(std::max(width(), minimumWidth()), height());
    }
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

// Applies the current options too: "cat" selected inside "category" is no match while whole words
// are asked for. An empty search text finds nothing and gives false.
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
    // Given a cursor with a selection, find() starts behind it, so repeated calls move on from
    // match to match.
    const QTextCursor found = FEditor->document()->find(text, FEditor->textCursor(), Flags());
    if (found.isNull()) {
        // Searched even with wrapping off, so that NotFound can tell its listener whether the text
        // occurs elsewhere in the document. With wrapping on, a sole match that is already
        // selected is selected again and Wrapped is sent.
        const QTextCursor first = FEditor->document()->find(text, 0, Flags());
        if (!FWrapAround || first.isNull()) {
            Q_EMIT NotFound(text, !first.isNull());
            return false;
        }
        FEditor->setTextCursor(first);
        FEditor->ensureCursorVisible();
        Q_EMIT Wrapped();
        return true;
    }
    FEditor->setTextCursor(found);
    FEditor->ensureCursorVisible();
    return true;
}

bool TfrmNotesFindDialog::ReplacementFits(const QTextCursor& aMatch, bool& aTold) const
{
    const qint64 most = MtDocImportLimits().MaxParagraphCharacters;
    // A limit of zero or less switches the check off. Otherwise a true result from MmCutToLine
    // means that the replacement does not fit.
    if (most <= 0 || !MmCutToLine(ReplaceText(), aMatch, most))
        return true;
    // The flag belongs to the caller: ReplaceAll passes one through its whole run, so the user is
    // told once however many matches are too long.
    if (!aTold)
        MtDocTellParagraphLimit();
    aTold = true;
    return false;
}

bool TfrmNotesFindDialog::ReplaceOne()
{
    QTextCursor sel = FEditor->textCursor();
    bool told = false;
    // With no match selected, the call only finds one, and the next call replaces it. A match
    // whose replacement does not fit stays as it is and the search goes on.
    if (IsMatch(sel) && ReplacementFits(sel, told)) {
        sel.insertText(ReplaceText());
        // The cursor now stands behind the inserted text, so FindNext does not search the
        // replacement itself.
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
    // The edit block makes all replacements a single undo step, though they are made through
    // another cursor of the same document.
    edit.beginEditBlock();
    QTextCursor found = doc->find(text, 0, Flags());
    bool told = false;
    while (!found.isNull()) {
        if (ReplacementFits(found, told)) {
            found.insertText(ReplaceText());
            ++count;
        }
        // After an insertion found stands behind the new text, so replacing "a" with "aa" comes to
        // an end. A match left alone is still selected, and the search continues past it.
        found = doc->find(text, found, Flags());
    }
    edit.endEditBlock();
    if (count == 0) {
        if (!told) // (matches that did not fit were told of)
            Q_EMIT NotFound(text, false);
    } else {
        // ReplaceOne sends Replaced as well, but AllReplaced comes only from here; a listener to
        // both gets the same count twice.
        Q_EMIT Replaced(count);
        Q_EMIT AllReplaced(count);
    }
    return count;
}
