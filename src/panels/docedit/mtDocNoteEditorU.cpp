#include "panels/docedit/mtDocNoteEditorU.h"

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtTextEditsU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QTextCharFormat NoteFormatAt(QTextDocument* aDoc, int aPosition)
{
    if (aPosition < 0 || aDoc->characterAt(aPosition) != QChar::ObjectReplacementCharacter)
        return QTextCharFormat();
    const QTextBlock b = aDoc->findBlock(aPosition);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= aPosition && aPosition < f.position() + f.length())
            return TmmDocXml::IsNote(f.charFormat()) ? f.charFormat() : QTextCharFormat();
    }
    return QTextCharFormat();
}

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
    FEdit = new TmtTextEdit(this);
    FEdit->setObjectName(QStringLiteral("edtNote"));
    FEdit->setFrameShape(QFrame::StyledPanel);
    FEdit->installEventFilter(this);
    layout->addWidget(FEdit, 1);
    setFixedHeight(100);
    hide();
    connect(close, &QToolButton::clicked, this, [this] { CloseEditor(); });
}

bool TmtDocNoteEditor::Open(int aPosition, const QString& aCaption)
{
    Commit();
    const QTextCharFormat f = NoteFormatAt(FDocument, aPosition);
    if (!TmmDocXml::IsNote(f))
        return false;
    FPosition = QTextCursor(FDocument);
    FPosition.setPosition(aPosition);
    FCaption->setText(aCaption);
    FEdit->document()->setDefaultFont(FDocument->defaultFont());
    TmmDocXml::Read(f.property(TmmDocXml::kNoteBodyProperty).toByteArray(), FEdit->document(), FSheet);
    FEdit->document()->setModified(false);
    FOpen = true;
    show();
    FEdit->setFocus(Qt::OtherFocusReason);
    FEdit->moveCursor(QTextCursor::End);
    return true;
}

void TmtDocNoteEditor::Commit()
{
    if (!FOpen || !FEdit->document()->isModified())
        return;
    if (const int removed = TmmDocXml::RemoveUnstorable(FEdit->document()))
        UiService().ShowNotification(
            GetLangStr(QStringLiteral("sDocCharsRemoved")).arg(removed), ntWarning, 8000);
    FEdit->document()->setModified(false);
    const int pos = FPosition.position();
    if (!TmmDocXml::IsNote(NoteFormatAt(FDocument, pos)))
        return; // the note was deleted meanwhile
    if (OnCommit)
        OnCommit(pos, TmmDocXml::Write(FEdit->document(), FSheet));
}

void TmtDocNoteEditor::CloseEditor()
{
    // Nothing open, nothing to close: the keys stay where they are.
    if (!FOpen)
        return;
    Commit();
    FOpen = false;
    hide();
    if (OnClosed)
        OnClosed();
}

bool TmtDocNoteEditor::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FEdit) {
        if (aEvent->type() == QEvent::FocusOut)
            Commit();
        else if (aEvent->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) {
            CloseEditor();
            return true;
        }
    }
    return QWidget::eventFilter(aWatched, aEvent);
}
