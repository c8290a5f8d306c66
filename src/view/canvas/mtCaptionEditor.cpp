#include "view/canvas/mtCaptionEditor.h"

#include "kz/KzExceptionReportU.h"
#include "view/canvas/MMViewForm.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

TmtCaptionEditor::TmtCaptionEditor(TfrmMMView* aView, QWidget* aParent)
    : TmtTextEdit(aParent)
    , FView(aView)
{
    setObjectName(QStringLiteral("edtText"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    document()->setDocumentMargin(1);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible())
            FitToText();
    });
    hide();
}

int TmtCaptionEditor::LineCount() const
{
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    return lines;
}

void TmtCaptionEditor::FitToText()
{
    const QSizeF docSize = document()->documentLayout()->documentSize();
    const int w = int(std::ceil(docSize.width())) + 10;
    const int h = int(std::ceil(docSize.height())) + 2;
    QRect r = geometry();
    const QSize limit = FClientLimit.isValid() ? FClientLimit : parentWidget()->size();
    if (r.width() < w) {
        int left = std::max(0, r.left() - (w - r.width()) / 2);
        if (left + w > limit.width())
            left = std::max(0, limit.width() - w);
        r.setLeft(left);
        r.setWidth(w);
    }
    if (r.height() < h) {
        int top = std::max(0, r.top() - (h - r.height()) / 2);
        if (top + h > limit.height())
            top = std::max(0, limit.height() - h);
        r.setTop(top);
        r.setHeight(h);
    }
    if (r != geometry())
        setGeometry(r);
}

int TmtCaptionEditor::GetSelStart() const { return textCursor().selectionStart(); }

int TmtCaptionEditor::GetSelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TmtCaptionEditor::SetSelection(int aStart, int aLength)
{
    QTextCursor c = textCursor();
    c.setPosition(aStart);
    c.setPosition(aStart + aLength, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool TmtCaptionEditor::event(QEvent* aEvent)
{
    // Every key belongs to the editor while it is open: no menu shortcut.
    if (aEvent->type() == QEvent::ShortcutOverride) {
        aEvent->accept();
        return true;
    }
    // Tab is typed text here, not a focus move.
    if (aEvent->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QTextEdit::event(aEvent);
}

void TmtCaptionEditor::keyPressEvent(QKeyEvent* aEvent)
{
    bool taken = false;
    try {
        taken = FView->CaptionEditorKeyDown(aEvent);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMMView.edtTextKeyDown"));
        taken = true;
    }
    if (taken) {
        aEvent->accept();
        return;
    }
    if (aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) {
        // A caption holds no tab characters.
        insertPlainText(QStringLiteral(" "));
        aEvent->accept();
        return;
    }
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)) {
        // Shift+Enter and Ctrl+Enter break the line (QTextEdit would insert a
        // line separator for Shift+Enter; a caption keeps plain line breaks).
        insertPlainText(QStringLiteral("\n"));
        aEvent->accept();
        return;
    }
    QTextEdit::keyPressEvent(aEvent);
    // A key the editor does not use (Down on its last line) goes no further:
    // the canvas under it would take it for a key of the map.
    aEvent->accept();
}

void TmtCaptionEditor::focusOutEvent(QFocusEvent* aEvent)
{
    QTextEdit::focusOutEvent(aEvent);
    if (IgnoreFocusOut || !isVisible())
        return;
    // A context menu of the editor itself or a window switch keeps the edit.
    if (aEvent->reason() == Qt::PopupFocusReason || aEvent->reason() == Qt::ActiveWindowFocusReason)
        return;
    try {
        FView->EndEditTopicCaption(true);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMMView.edtTextExit"));
    }
}
