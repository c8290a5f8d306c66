/*
 * Puts the same checks in front of the paste and drop handling of Qt's rich and plain text
 * editors. Data standing for another program's clipboard is first read into a copy, which then
 * re-enters insertFromMimeData; other data reaches Qt only when it names a format. The two classes
 * are parallel, so a change to one usually belongs in the other.
 */
#include "kz/widgets/mtTextEditsU.h"

#include "kz/KzClipboardReadU.h"
#include "kz/widgets/KzUiUtils.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>

namespace {

// popup() returns at once, so the menu must delete itself on closing, and its items must be
// prepared before it is shown.
void PopupStandardMenu(QMenu* aMenu, QContextMenuEvent* aEvent)
{
    if (!aMenu)
        return;
    RunItemsAfterClose(aMenu);
    aMenu->setAttribute(Qt::WA_DeleteOnClose);
    aMenu->popup(aEvent->globalPos());
    aEvent->accept();
}

} // namespace

bool MtMimeHasContent(const QMimeData* aSource) { return aSource && !aSource->formats().isEmpty(); }

TmtTextEdit::TmtTextEdit(QWidget* aParent)
    : QTextEdit(aParent)
{
}

TmtTextEdit::TmtTextEdit(const QString& aText, QWidget* aParent)
    : QTextEdit(aText, aParent)
{
}

bool TmtTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    // Tested before MtMimeHasContent, whose formats() call would already be a question to the
    // other program.
    if (KzIsOtherProgramsClipboardData(aSource))
        return KzOtherProgramsClipboardOffers(aSource);
    return MtMimeHasContent(aSource) && QTextEdit::canInsertFromMimeData(aSource);
}

void TmtTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (KzIsOtherProgramsClipboardData(aSource)) {
        // (The read runs events: the editor may go meanwhile.)
        const QPointer<TmtTextEdit> self(this);
        const std::unique_ptr<QMimeData> copy = KzCopyOfOtherProgramsClipboard(aSource, kcwPaste);
        // self is tested before isReadOnly(), which would touch a destroyed editor; the read-only
        // state is asked now because it may have changed during the read. The call is virtual, so
        // a derived editor's override receives the copy.
        if (copy && self && !isReadOnly())
            insertFromMimeData(copy.get());
        return;
    }
    if (MtMimeHasContent(aSource))
        QTextEdit::insertFromMimeData(aSource);
}

void TmtTextEdit::contextMenuEvent(QContextMenuEvent* aEvent)
{
    // The menu's position is in the document (a link there adds its entry).
    const QScrollBar* h = horizontalScrollBar();
    // Right to left, the bar's value counts from the other end: a maximum of 200 and a value of 50
    // give an offset of 150.
    const int x = isRightToLeft() ? h->maximum() - h->value() : h->value();
    const QPoint inDocument = aEvent->pos() + QPoint(x, verticalScrollBar()->value());
    PopupStandardMenu(createStandardContextMenu(inDocument), aEvent);
}

TmtPlainTextEdit::TmtPlainTextEdit(QWidget* aParent)
    : QPlainTextEdit(aParent)
{
}

TmtPlainTextEdit::TmtPlainTextEdit(const QString& aText, QWidget* aParent)
    : QPlainTextEdit(aText, aParent)
{
}

bool TmtPlainTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    if (KzIsOtherProgramsClipboardData(aSource))
        return KzOtherProgramsClipboardOffers(aSource);
    return MtMimeHasContent(aSource) && QPlainTextEdit::canInsertFromMimeData(aSource);
}

void TmtPlainTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (KzIsOtherProgramsClipboardData(aSource)) {
        // (The read runs events: the editor may go meanwhile.)
        const QPointer<TmtPlainTextEdit> self(this);
        // Asks for kcwText where the rich editor asks for kcwPaste.
        const std::unique_ptr<QMimeData> copy = KzCopyOfOtherProgramsClipboard(aSource, kcwText);
        if (copy && self && !isReadOnly())
            insertFromMimeData(copy.get());
        // Returns even when nothing was inserted: the editor may be gone, and aSource itself must
        // not reach Qt.
        return;
    }
    if (MtMimeHasContent(aSource))
        QPlainTextEdit::insertFromMimeData(aSource);
}

void TmtPlainTextEdit::contextMenuEvent(QContextMenuEvent* aEvent)
{
    PopupStandardMenu(createStandardContextMenu(), aEvent); // plain text holds no links
}
