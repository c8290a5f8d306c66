/*
 * Edits the text of one note of a document in a small box of its own. The note is a single
 * character in the document whose format carries the body in stored form; Open finds it, keeps a
 * cursor on it and reads the body into the box's separate document. What is typed stays there
 * until Commit writes it out and hands it to OnCommit, which happens on loss of focus, on closing
 * and before another note is opened. In the other direction each change of the main document runs
 * FollowDocument, which closes the box when the note is gone or shows a body that was changed.
 * FBody, the body last shown or written, tells such a change from the box's own commit.
 */
#include "panels/docedit/mtDocNoteEditorU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtTextEditsU.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocImportU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the format of the note at aPosition, or an empty format for a position outside the
// document, ordinary text or another object such as a picture. Callers test the result with
// IsNote.
QTextCharFormat NoteFormatAt(QTextDocument* aDoc, int aPosition)
{
    if (aPosition < 0 || aDoc->characterAt(aPosition) != QChar::ObjectReplacementCharacter)
        return QTextCharFormat();
    const QTextBlock b = aDoc->findBlock(aPosition);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // A fragment is a run of equal format, so the character may lie anywhere in it: one at
        // position 10 with length 3 covers 10 to 12.
        if (f.position() <= aPosition && aPosition < f.position() + f.length())
            return TmmDocXml::IsNote(f.charFormat()) ? f.charFormat() : QTextCharFormat();
    }
    return QTextCharFormat();
}

// The note's text box: a paragraph takes at most what the document's do
// (keys, an input method, a paste or a drop: see mtDocImportU.h), and a
// paste reads the clipboard within the bound.
class TNoteTextEdit : public TmtTextEdit {
public:
    TNoteTextEdit(const ImmDocStyleSheet* aSheet, QWidget* aParent)
        : TmtTextEdit(aParent)
        , FSheet(aSheet)
    {
        setProperty(KzPastesBoundedProperty, true);
    }

protected:
    void keyPressEvent(QKeyEvent* aEvent) override
    {
        // Caught before the base class sees the key, so that the clipboard is read by
        // MtDocPasteClipboard; what it delivers comes back through insertFromMimeData below.
        if (aEvent->matches(QKeySequence::Paste)) {
            MtDocPasteClipboard(this, [this](const QMimeData* aData) { insertFromMimeData(aData); });
            aEvent->accept();
            return;
        }
        if (!MtDocTypedKeyFits(this, aEvent, FToldLimit)) {
            // The refused key is marked as handled, or it would go on to the parent widgets.
            aEvent->accept();
            return;
        }
        TmtTextEdit::keyPressEvent(aEvent);
    }
    void inputMethodEvent(QInputMethodEvent* aEvent) override
    {
        // Shares FToldLimit with the keys, so both ways of typing keep one memory of whether the
        // person was told.
        MtDocInputMethod(this, aEvent, FToldLimit,
            [this](QInputMethodEvent* aFitting) { TmtTextEdit::inputMethodEvent(aFitting); });
    }
    void insertFromMimeData(const QMimeData* aSource) override
    {
        // Has to come before html() and text() are asked for, since these would fetch the whole
        // data from the other program.
        if (KzIsOtherProgramsClipboardData(aSource)) {
            TmtTextEdit::insertFromMimeData(aSource); // read within the bound, then back here
            return;
        }
        // Import itself does not ask whether the box is read-only, so it is settled here.
        if (!aSource || isReadOnly())
            return;
        // HTML and text within the document's limits, as the document takes them.
        if (aSource->hasHtml() && acceptRichText())
            Import(TmtDocImportSource::ClipboardHtml(aSource->html()));
        else if (aSource->hasText())
            Import(TmtDocImportSource::ClipboardText(aSource->text()));
        else
            TmtTextEdit::insertFromMimeData(aSource);
    }
    void dropEvent(QDropEvent* aEvent) override
    {
        // The base class inserts the dropped data through insertFromMimeData while this call runs;
        // the flag lets Import know that it is inside a drop.
        FInDrop = true;
        TmtTextEdit::dropEvent(aEvent);
        FInDrop = false;
    }

private:
    void Import(const TmtDocImportSource& aSource)
    {
        // An import lets the window answer while it works, which must not happen in the middle of
        // a drop. The source is captured by value, as the drop's data may be gone by then, and
        // with this as the context the call is discarded if the box is deleted first.
        if (FInDrop) {
            // At the caret the drop left, once the drop is over.
            QMetaObject::invokeMethod(
                this, [this, aSource] { Import(aSource); }, Qt::QueuedConnection);
            return;
        }
        TmtDocImportTarget target;
        target.Edit = this;
        target.Sheet = FSheet;
        target.Limits = MtDocImportLimits();
        target.Limits.KeepNotes = false; // a note holds no notes
        // Events are handled during the import, so the box may be deleted before it returns; self
        // is then null and no member may be touched.
        const QPointer<TNoteTextEdit> self(this);
        if (MtImportIntoEditor(aSource, target) && self)
            ensureCursorVisible();
    }

    const ImmDocStyleSheet* FSheet;
    bool FToldLimit = false;
    bool FInDrop = false;
};

} // namespace

TmtDocNoteEditor::TmtDocNoteEditor(QTextDocument* aDocument, const ImmDocStyleSheet* aSheet, QWidget* aParent)
    : QWidget(aParent)
    , FDocument(aDocument)
    , FSheet(aSheet)
{
    setObjectName(QStringLiteral("pnlNoteEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    auto* head = new QHBoxLayout();
    head->setContentsMargins(4, 0, 2, 0);
    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("lblNote"));
    head->addWidget(FCaption, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("btnCloseNote"));
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setToolTip(GetLangStr(QStringLiteral("sDocEditorCloseNote")));
    head->addWidget(close);
    layout->addLayout(head);
    FEdit = new TNoteTextEdit(aSheet, this);
    FEdit->setObjectName(QStringLiteral("edtNote"));
    FEdit->setFrameShape(QFrame::StyledPanel);
    // Brings the box's loss of focus and its Escape key to eventFilter.
    FEdit->installEventFilter(this);
    layout->addWidget(FEdit, 1);
    setFixedHeight(100);
    hide();
    connect(close, &QToolButton::clicked, this, [this] { CloseEditor(); });
    // Also fires for changes that have nothing to do with the note, and for those OnCommit makes;
    // FollowDocument sorts them out.
    connect(FDocument, &QTextDocument::contentsChanged, this, [this] { FollowDocument(); });
}

bool TmtDocNoteEditor::Open(int aPosition, const QString& aCaption)
{
    // Writes the note open so far while FPosition still points at it. If aPosition then turns out
    // to hold no note, that earlier one stays open.
    Commit();
    const QTextCharFormat f = NoteFormatAt(FDocument, aPosition);
    if (!TmmDocXml::IsNote(f))
        return false;
    // A cursor rather than a number, because it moves with edits of the document: with a note at
    // 20, five characters typed before it make the position 25.
    FPosition = QTextCursor(FDocument);
    FPosition.setPosition(aPosition);
    FCaption->setText(aCaption);
    FEdit->document()->setDefaultFont(FDocument->defaultFont());
    ShowBody(f.property(TmmDocXml::kNoteBodyProperty).toByteArray());
    FOpen = true;
    show();
    FEdit->setFocus(Qt::OtherFocusReason);
    FEdit->moveCursor(QTextCursor::End);
    return true;
}

void TmtDocNoteEditor::Commit()
{
    // The modified flag makes repeated calls harmless: a loss of focus right after a commit writes
    // nothing.
    if (!FOpen || !FEdit->document()->isModified())
        return;
    // Done before Write, so that the box shows the same text as is stored. The removal is itself
    // an edit, which is why the modified flag is cleared only after it.
    if (const int removed = TmmDocXml::RemoveUnstorable(FEdit->document()))
        UiService().ShowNotification(
            GetLangStr(QStringLiteral("sDocCharsRemoved")).arg(removed), ntWarning, 8000);
    FEdit->document()->setModified(false);
    const int pos = FPosition.position();
    if (!TmmDocXml::IsNote(NoteFormatAt(FDocument, pos)))
        return; // the note was deleted meanwhile
    // FBody is set before OnCommit is called: when that puts the body into the document,
    // FollowDocument runs at once, finds the same body and leaves the box and its caret alone.
    FBody = TmmDocXml::Write(FEdit->document(), FSheet);
    if (OnCommit)
        OnCommit(pos, FBody);
}

void TmtDocNoteEditor::ShowBody(const QByteArray& aBody)
{
    FBody = aBody;
    TmmDocXml::Read(aBody, FEdit->document(), FSheet);
    // Filling the document is no edit by the person; without this the next Commit would write back
    // an untouched note.
    FEdit->document()->setModified(false);
}

void TmtDocNoteEditor::FollowDocument()
{
    if (!FOpen)
        return;
    const QTextCharFormat f = NoteFormatAt(FDocument, FPosition.position());
    if (!TmmDocXml::IsNote(f)) {
        // The note is gone (deleted, or its insertion undone): nothing is
        // left to edit, and nothing typed may go on as if it were.
        FOpen = false;
        // With FOpen already false, the loss of focus that hide() can bring does not commit text
        // to a note that no longer exists.
        FEdit->document()->setModified(false);
        hide();
        if (OnClosed)
            OnClosed();
        return;
    }
    // The document changed the note's text (an undone edit of it): shown as
    // the document has it, unless the person is changing it right now.
    const QByteArray body = f.property(TmmDocXml::kNoteBodyProperty).toByteArray();
    // An equal body means that something else changed, or that this is the box's own commit. Text
    // not yet committed is kept, and the next Commit puts it in place of the document's.
    if (body != FBody && !FEdit->document()->isModified())
        ShowBody(body);
}

void TmtDocNoteEditor::CloseEditor()
{
    // Nothing open, nothing to close: the keys stay where they are.
    if (!FOpen)
        return;
    // Must come before FOpen is cleared, since Commit does nothing for a closed editor.
    Commit();
    FOpen = false;
    hide();
    if (OnClosed)
        OnClosed();
}

// A loss of focus only commits: the note stays open and the event goes on to the box.
bool TmtDocNoteEditor::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FEdit) {
        if (aEvent->type() == QEvent::FocusOut)
            Commit();
        else if (aEvent->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) {
            CloseEditor();
            // Escape ends here, so neither the box nor a parent widget acts on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(aWatched, aEvent);
}
