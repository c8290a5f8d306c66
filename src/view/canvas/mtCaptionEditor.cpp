#include "view/canvas/mtCaptionEditor.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtTextFitU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "view/canvas/MMViewForm.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

TmtCaptionEditor::TmtCaptionEditor(TfrmMMView* aView, QWidget* aParent)
    : TmtPlainTextEdit(aParent)
    , FView(aView)
{
    setObjectName(QStringLiteral("edtText"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Lines break as the canvas breaks them: at word boundaries only, a
    // word longer than the line running past it.
    setWordWrapMode(QTextOption::WordWrap);
    document()->setDocumentMargin(1);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Its pastes read the clipboard within the bound (PasteClipboard).
    setProperty(KzPastesBoundedProperty, true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible())
            RequestResize();
    });
    hide();
}

void TmtCaptionEditor::Start(const QString& aText)
{
    FToldLimit = false;
    setPlainText(aText);
}

std::optional<QString> TmtCaptionEditor::CutToFit(const QString& aText) const
{
    const QTextCursor c = textCursor();
    const std::optional<QString> withinTotal = MmCutToFit(aText, MmRoomAt(c, MaxTextLength));
    const QString whole = MmTextThatFits(aText, aText.size());
    QString s = MmLinesThatFit(withinTotal.value_or(whole), MmLineAt(c, MaxLineLength));
    if (!withinTotal && s.size() == whole.size())
        return std::nullopt;
    return s;
}

void TmtCaptionEditor::TellLimit()
{
    FToldLimit = true;
    UiService().ShowNotification(
        GetLangStr(QStringLiteral("s_MMView_CaptionTooLong")).arg(MaxTextLength).arg(MaxLineLength),
        ntWarning, 6000);
}

bool TmtCaptionEditor::Takes(const QString& aText)
{
    if (!CutToFit(aText))
        return true;
    if (!FToldLimit)
        TellLimit();
    return false;
}

void TmtCaptionEditor::InsertFitting(const QString& aText)
{
    const std::optional<QString> fits = CutToFit(aText);
    if (fits)
        TellLimit();
    const QString text = fits.value_or(aText);
    if (!text.isEmpty())
        insertPlainText(text);
}

void TmtCaptionEditor::inputMethodEvent(QInputMethodEvent* aEvent)
{
    // Of what the input method commits, what fits is taken.
    const bool cut = MmPassFittingInput(
        aEvent, [this](const QString& aText) { return CutToFit(aText); },
        [this](QInputMethodEvent* aFitting) { QPlainTextEdit::inputMethodEvent(aFitting); });
    if (cut && !FToldLimit)
        TellLimit();
}

void TmtCaptionEditor::insertFromMimeData(const QMimeData* aSource)
{
    // Qt's own paste (the right-click menu's, the middle button's) hands over
    // the clipboard as it stands: another program's is read within the bound
    // instead.
    if (KzIsOtherProgramsClipboardData(aSource)) {
        if (aSource == QGuiApplication::clipboard()->mimeData())
            PasteClipboard();
        else
            TmtPlainTextEdit::insertFromMimeData(aSource); // the selection, then back here
        return;
    }
    InsertPasted(aSource);
}

void TmtCaptionEditor::InsertPasted(const QMimeData* aSource)
{
    // Of a paste or a drop, plain text only (a caption has no formatting):
    // what fits is taken and the notice says the rest was not.
    if (aSource && aSource->hasText())
        InsertFitting(aSource->text());
    else
        TmtPlainTextEdit::insertFromMimeData(aSource);
}

bool TmtCaptionEditor::PasteClipboard()
{
    if (isReadOnly())
        return false;
    const QPointer<TmtCaptionEditor> self(this);
    const TKzClipboardSnapshot clip = KzClipboardForPaste(kcwText);
    if (!clip.Answered) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("sClipboardNoAnswer")));
        return false;
    }
    // (The read ran events: the edit may have ended meanwhile.)
    if (!self || !isVisible() || isReadOnly() || !clip.Data || !clip.Data->hasText())
        return false;
    InsertPasted(clip.Data);
    ensureCursorVisible();
    return true;
}

void TmtCaptionEditor::RequestResize()
{
    if (FResizing)
        return;
    FResizing = true;
    try {
        FView->CaptionEditorResizeRequest();
    } catch (...) {
        FResizing = false;
        KzReportCurrentException(QStringLiteral("TfrmMMView.edtTextResizeRequest"));
        return;
    }
    FResizing = false;
}

bool TmtCaptionEditor::ShowsOneLine() const
{
    if (document()->blockCount() != 1)
        return false;
    const QTextBlock block = document()->firstBlock();
    document()->documentLayout()->blockBoundingRect(block); // lays the block out when it is not yet
    return block.layout()->lineCount() <= 1;
}

QString TmtCaptionEditor::CaptionText() const
{
    QString text = document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return text;
}

TmtCaptionEditor::TSizeRequest TmtCaptionEditor::RequestedSize() const
{
    const QTextDocument* doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const qreal margin = doc->documentMargin();
    const qreal maxHeight = Limit().height();
    // No line is lower than the font's ascent plus descent.
    const qreal minLineHeight = QFontMetricsF(doc->defaultFont()).height();
    TSizeRequest request;
    qreal width = 0;
    qreal height = 2 * margin;
    const auto measure = [&](const QTextBlock& aBlock) {
        layout->blockBoundingRect(aBlock); // lays out this block only
        const QTextLayout* tl = aBlock.layout();
        qreal h = 0;
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            width = std::max(width, line.naturalTextWidth());
            h += line.height();
        }
        request.Lines.append(aBlock.text());
        return std::max(h, minLineHeight);
    };
    int unmeasured = doc->blockCount();
    QTextBlock b = doc->firstBlock();
    for (; b.isValid() && height + unmeasured * minLineHeight <= maxHeight; b = b.next()) {
        height += measure(b);
        --unmeasured;
    }
    height += unmeasured * minLineHeight;
    // The line being typed in may lie below those measured.
    const QTextBlock caret = textCursor().block();
    if (b.isValid() && caret.blockNumber() >= b.blockNumber())
        measure(caret);
    request.Size = QSize(int(std::ceil(width + 2 * margin)), int(std::ceil(height)));
    return request;
}

int TmtCaptionEditor::MarginsWidth() const { return int(std::ceil(2 * document()->documentMargin())); }

QSize TmtCaptionEditor::Limit() const
{
    return FClientLimit.isValid() ? FClientLimit : parentWidget()->size();
}

void TmtCaptionEditor::PlaceOver(const QRect& aRect)
{
    const QSize limit = Limit();
    QRect r = aRect;
    if (r.width() > limit.width()) {
        r.setLeft(std::max(r.left(), 0));
        r.setRight(std::min(r.right(), limit.width() - 1));
        if (r.width() < 1)
            r = QRect(0, r.top(), limit.width(), r.height());
    }
    if (r.height() > limit.height()) {
        r.setTop(std::max(r.top(), 0));
        r.setBottom(std::min(r.bottom(), limit.height() - 1));
        if (r.height() < 1)
            r = QRect(r.left(), 0, r.width(), limit.height());
    }
    setGeometry(r);
}

void TmtCaptionEditor::WrapAt(int aTextWidth)
{
    const QSize limit = Limit();
    const int w = std::min(std::max(1, aTextWidth) + MarginsWidth(), limit.width());
    QRect r = geometry();
    // Wider, it grows as it does while the text is typed; narrower, its left
    // edge stays.
    int left = w > r.width() ? r.left() - (w - r.width()) / 2 : r.left();
    left = std::max(0, std::min(left, limit.width() - w));
    r.setLeft(left);
    r.setWidth(w);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    if (r != geometry())
        setGeometry(r);
}

void TmtCaptionEditor::GrowTo(int aWidth, int aHeight)
{
    QRect r = geometry();
    const QSize limit = Limit();
    // Never larger than the view: a longer text scrolls inside the editor.
    const int w = std::min(aWidth, limit.width());
    const int h = std::min(aHeight, limit.height());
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

void TmtCaptionEditor::paintEvent(QPaintEvent* aEvent)
{
    // The lines in view keep their shaped text between paints: the caret's
    // blinking repaints them twice a second, and a paragraph of pages would
    // be taken apart into characters and scripts anew each time.
    // (Up to a paragraph of a million characters: some 25 MB kept.)
    constexpr int MaxCachedLength = 1000000;
    const int bottom = viewport()->height();
    for (QTextBlock b = firstVisibleBlock(); b.isValid(); b = b.next()) {
        if (b.layout() && !b.layout()->cacheEnabled() && b.length() <= MaxCachedLength)
            b.layout()->setCacheEnabled(true);
        if (blockBoundingGeometry(b).translated(contentOffset()).top() > bottom)
            break;
    }
    QPlainTextEdit::paintEvent(aEvent);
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
    return QPlainTextEdit::event(aEvent);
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
    aEvent->accept();
    if (aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) {
        // A caption holds no tab characters.
        if (Takes(QStringLiteral(" ")))
            insertPlainText(QStringLiteral(" "));
        return;
    }
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)) {
        // Shift+Enter and Ctrl+Enter break the line (Qt's editor would insert a
        // line separator for Shift+Enter; a caption keeps plain line breaks).
        if (Takes(QStringLiteral("\n")))
            insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (aEvent->matches(QKeySequence::Paste)) {
        PasteClipboard();
        return;
    }
    const QString typed = aEvent->text();
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate()) && !Takes(typed))
        return;
    QPlainTextEdit::keyPressEvent(aEvent);
    // A key the editor does not use (Down on its last line) goes no further:
    // the canvas under it would take it for a key of the map.
    aEvent->accept();
}

void TmtCaptionEditor::focusOutEvent(QFocusEvent* aEvent)
{
    QPlainTextEdit::focusOutEvent(aEvent);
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
