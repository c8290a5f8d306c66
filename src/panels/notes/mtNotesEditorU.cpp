#include "panels/notes/mtNotesEditorU.h"
#include "kz/KzClipboardReadU.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/mtNotesLoaderU.h"

#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/mtPictureObjectU.h"
#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriter.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QStringList& RtfMimeTypes()
{
    static const QStringList types
        = { QStringLiteral("text/rtf"), QStringLiteral("application/rtf"), QStringLiteral("text/richtext") };
    return types;
}

QByteArray RtfOf(const QMimeData* aSource)
{
    for (const QString& t : RtfMimeTypes())
        if (aSource->hasFormat(t)) {
            const QByteArray data = aSource->data(t);
            if (!data.isEmpty())
                return data;
        }
    return QByteArray();
}

} // namespace

// ------------------------------------------------------------------ highlighter

TmtNotesHighlighter::TmtNotesHighlighter(QTextDocument* aDoc)
    : QSyntaxHighlighter(aDoc)
{
}

void TmtNotesHighlighter::SetLiveSpelling(bool aOn)
{
    if (FLiveSpelling == aOn)
        return;
    FLiveSpelling = aOn;
    rehighlight();
}

const QRegularExpression& TmtNotesHighlighter::UrlPattern()
{
    static const QRegularExpression re(QStringLiteral(R"((?:(?:https?|ftp)://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

void TmtNotesHighlighter::highlightBlock(const QString& aText)
{
    if (aText.isEmpty())
        return;
    // Addresses first; words inside an address are not spell-checked.
    std::vector<std::pair<qsizetype, qsizetype>> urls;
    auto it = UrlPattern().globalMatch(aText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        qsizetype len = m.capturedLength();
        // Trailing punctuation ends a sentence, not the address.
        while (len > 0 && QStringLiteral(".,;:!?)]}'").contains(aText[m.capturedStart() + len - 1]))
            --len;
        urls.emplace_back(m.capturedStart(), len);
        QTextCharFormat f;
        f.setFontUnderline(true);
        f.setForeground(QColor(0, 0, 255));
        setFormat(int(m.capturedStart()), int(len), f);
    }
    if (!FLiveSpelling)
        return;
    TdmEditorGlobals* globals = TdmEditorGlobals::Instance();
    if (!globals)
        return;
    QTextCharFormat bad;
    bad.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    bad.setUnderlineColor(QColor(255, 0, 0));
    // The words as the document editor's live spelling takes them (runs
    // between blanks: Qt's word breaking of a long Thai paragraph at once
    // cost seconds at every change).
    TmtDocSpellHighlighter::ForWords(aText, [&](qsizetype aStart, const QString& aWord) {
        const bool inUrl = std::any_of(urls.begin(), urls.end(),
            [&](const auto& u) { return aStart >= u.first && aStart < u.first + u.second; });
        if (inUrl || globals->IsWordSpellingCorrect(aWord))
            return false;
        setFormat(int(aStart), int(aWord.size()), bad);
        return true;
    });
}

// ------------------------------------------------------------------ editor

TmtNotesEditor::TmtNotesEditor(QWidget* aParent)
    : TmtTextEdit(aParent)
    // Pasted content never makes the editor read a file.
    , FHighlighter(new TmtNotesHighlighter(MmSealEditorDocument(this)))
    , FLoader(new TmtNotesLoader(this))
{
    setObjectName(QStringLiteral("Editor"));
    // Pictures drawn from a cache, not copied at every paint.
    TmtPictureObjectHandler::Install(document());
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    // Its pastes read the clipboard within the bound (PasteClipboard).
    setProperty(KzPastesBoundedProperty, true);
    setTabChangesFocus(false);
    setMouseTracking(true);
}

void TmtNotesEditor::ScaleFonts(QTextDocument* aDoc, double aFactor)
{
    if (aFactor == 1.0)
        return;
    QFont df = aDoc->defaultFont();
    if (df.pointSizeF() > 0)
        df.setPointSizeF(df.pointSizeF() * aFactor);
    aDoc->setDefaultFont(df);
    struct TRange {
        int Pos;
        int Len;
        double Size;
    };
    std::vector<TRange> ranges;
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            if (cf.hasProperty(QTextFormat::FontPointSize) && cf.fontPointSize() > 0)
                ranges.push_back({ f.position(), f.length(), cf.fontPointSize() * aFactor });
        }
        // The paragraph mark's own size shows in an empty paragraph.
        const QTextCharFormat mark = b.charFormat();
        if (b.length() == 1 && mark.hasProperty(QTextFormat::FontPointSize) && mark.fontPointSize() > 0)
            ranges.push_back({ b.position(), 0, mark.fontPointSize() * aFactor });
    }
    for (const TRange& r : ranges) {
        QTextCursor c(aDoc);
        c.setPosition(r.Pos);
        QTextCharFormat f;
        f.setFontPointSize(r.Size);
        if (r.Len > 0) {
            c.setPosition(r.Pos + r.Len, QTextCursor::KeepAnchor);
            c.mergeCharFormat(f);
        } else {
            c.mergeBlockCharFormat(f);
        }
    }
}

void TmtNotesEditor::ScaleShown(double aFactor)
{
    QTextDocument* doc = document();
    const bool modified = doc->isModified();
    // The scaling is not an edit: no undo step, no modified flag.
    doc->setUndoRedoEnabled(false);
    ScaleFonts(doc, aFactor);
    QTextCharFormat cur = currentCharFormat();
    if (cur.hasProperty(QTextFormat::FontPointSize) && cur.fontPointSize() > 0) {
        cur.setFontPointSize(cur.fontPointSize() * aFactor);
        setCurrentCharFormat(cur);
    }
    doc->setUndoRedoEnabled(true);
    doc->setModified(modified);
}

void TmtNotesEditor::SetZoomPercent(int aPercent)
{
    aPercent = std::clamp(aPercent, 50, 300);
    if (aPercent == FZoom)
        return;
    // Notes coming in are all in first: they are scaled as a whole.
    FLoader->Finish();
    const double factor = double(aPercent) / FZoom;
    FZoom = aPercent;
    ScaleShown(factor);
}

void TmtNotesEditor::LoadStored(const QByteArray& aNotes) { FLoader->Start(aNotes, FZoom / 100.0); }

void TmtNotesEditor::LoadRtf(const QByteArray& aRtf)
{
    LoadStored(aRtf);
    FLoader->Finish();
}

QByteArray TmtNotesEditor::SaveRtf() const
{
    if (FZoom == 100)
        return TmtRtfWriter::Write(document());
    std::unique_ptr<QTextDocument> copy(document()->clone());
    ScaleFonts(copy.get(), 100.0 / FZoom);
    return TmtRtfWriter::Write(copy.get());
}

void TmtNotesEditor::ClearWithFont(const QString& aFontName, int aPointSize)
{
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QFont f(aFontName);
    f.setPointSizeF(std::max(1, aPointSize) * FZoom / 100.0);
    doc->setDefaultFont(f);
    QTextCharFormat cf;
    cf.setFontFamilies({ aFontName });
    cf.setFontPointSize(f.pointSizeF());
    setCurrentCharFormat(cf);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
}

void TmtNotesEditor::ShowHintText(const QString& aText)
{
    document()->setUndoRedoEnabled(false);
    setPlainText(aText);
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
}

QString TmtNotesEditor::UrlAt(const QPoint& aViewportPos) const
{
    const QTextCursor c = cursorForPosition(aViewportPos);
    const QTextBlock b = c.block();
    const int at = c.position() - b.position();
    const QString text = b.text();
    auto it = TmtNotesHighlighter::UrlPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        qsizetype len = m.capturedLength();
        while (len > 0 && QStringLiteral(".,;:!?)]}'").contains(text[m.capturedStart() + len - 1]))
            --len;
        if (at >= m.capturedStart() && at < m.capturedStart() + len)
            return text.mid(m.capturedStart(), len);
    }
    return QString();
}

bool TmtNotesEditor::event(QEvent* e)
{
    // The character-style keys are the editor's own while it has the focus:
    // claimed before any window shortcut (the map's Bold, Italic and
    // Underline commands carry the same keys) and handled as key presses.
    // So is Ctrl+Y, the editor's Redo (as in the document editor), whatever
    // the platform's own key for Redo.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier
            && (k->key() == Qt::Key_B || k->key() == Qt::Key_I || k->key() == Qt::Key_U
                || k->key() == Qt::Key_Y)) {
            e->accept();
            return true;
        }
    }
    return QTextEdit::event(e);
}

void TmtNotesEditor::keyPressEvent(QKeyEvent* e)
{
    // A key while notes come in waits for the rest of them, and then goes
    // where the caret is.
    FLoader->Finish();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Q_EMIT EscapePressed();
        e->accept();
        return;
    }
    if (mods == Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_B:
            Q_EMIT FormatShortcut('B');
            e->accept();
            return;
        case Qt::Key_I:
            Q_EMIT FormatShortcut('I');
            e->accept();
            return;
        case Qt::Key_U:
            Q_EMIT FormatShortcut('U');
            e->accept();
            return;
        case Qt::Key_Tab:
            e->accept(); // no Tab character
            return;
        case Qt::Key_Y:
            if (!isReadOnly())
                redo();
            e->accept();
            return;
        default:
            break;
        }
    }
    // A paragraph is laid out whole on every change: it takes what it can
    // lay out quickly.
    // Qt's own paste would wait for a program holding the clipboard that is
    // slow to answer, or never does.
    if (e->matches(QKeySequence::Paste)) {
        PasteClipboard();
        e->accept();
        return;
    }
    if (!MtDocTypedKeyFits(this, e, FToldLimit)) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void TmtNotesEditor::inputMethodEvent(QInputMethodEvent* aEvent)
{
    MtDocInputMethod(this, aEvent, FToldLimit,
        [this](QInputMethodEvent* aFitting) { QTextEdit::inputMethodEvent(aFitting); });
}

void TmtNotesEditor::mousePressEvent(QMouseEvent* e)
{
    FPressPos = e->position().toPoint();
    QTextEdit::mousePressEvent(e);
}

void TmtNotesEditor::mouseReleaseEvent(QMouseEvent* e)
{
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier)
        return;
    if ((e->position().toPoint() - FPressPos).manhattanLength() > 3 || textCursor().hasSelection())
        return;
    const QString url = UrlAt(e->position().toPoint());
    if (!url.isEmpty())
        Q_EMIT UrlClicked(url);
}

bool TmtNotesEditor::canInsertFromMimeData(const QMimeData* aSource) const
{
    if (KzIsOtherProgramsClipboardData(aSource))
        return TmtTextEdit::canInsertFromMimeData(aSource);
    return !RtfOf(aSource).isEmpty() || TmtTextEdit::canInsertFromMimeData(aSource);
}

bool TmtNotesEditor::PasteClipboard()
{
    return MtDocPasteClipboard(this, [this](const QMimeData* aData) { insertFromMimeData(aData); });
}

void TmtNotesEditor::insertFromMimeData(const QMimeData* aSource)
{
    if (KzIsOtherProgramsClipboardData(aSource)) {
        TmtTextEdit::insertFromMimeData(aSource); // read within the bound, then back here
        return;
    }
    if (!aSource || isReadOnly())
        return;
    // RTF, HTML and text are read as the document editor reads them: within
    // its limits (pictures within their budget), off the window's thread,
    // their pictures from nowhere the person did not agree to.
    const QByteArray rtf = RtfOf(aSource);
    if (!rtf.isEmpty() && IsRtfText(QByteArrayView(rtf))) {
        Import(TmtDocImportSource::Clipboard(TmmRichKind::Rtf, rtf));
        return;
    }
    if (!aSource->hasHtml() && MtClipboardHasPicture(*aSource)) {
        // Read within the pictures' bounds before a decoder sees it; a
        // picture that cannot be read so is not pasted.
        const QImage img = TmtPictureReader::FromMimeData(
            *aSource, TmmDocXml::kMaxPictureSide, MtDocImportLimits().MaxPicturePixels);
        if (img.isNull())
            return;
        const QUrl name(QStringLiteral("notesimage:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        document()->addResource(QTextDocument::ImageResource, name, img);
        QTextImageFormat f;
        f.setName(name.toString());
        f.setWidth(img.width());
        f.setHeight(img.height());
        QTextCursor c = textCursor();
        c.insertImage(f);
        setTextCursor(c);
        return;
    }
    if (aSource->hasHtml()) {
        Import(TmtDocImportSource::ClipboardHtml(aSource->html()));
        return;
    }
    if (aSource->hasText()) {
        Import(TmtDocImportSource::ClipboardText(aSource->text()));
        return;
    }
    TmtTextEdit::insertFromMimeData(aSource);
}

void TmtNotesEditor::dropEvent(QDropEvent* aEvent)
{
    FInDrop = true;
    QTextEdit::dropEvent(aEvent);
    FInDrop = false;
}

void TmtNotesEditor::Import(const TmtDocImportSource& aSource)
{
    if (FInDrop) {
        // At the caret the drop left, once the drop is over.
        QMetaObject::invokeMethod(
            this, [this, aSource] { Import(aSource); }, Qt::QueuedConnection);
        return;
    }
    ImportContent(aSource);
}

bool TmtNotesEditor::ImportContent(const TmtDocImportSource& aSource)
{
    TmtDocImportTarget target;
    target.Edit = this;
    target.Limits = MtDocImportLimits();
    target.Limits.KeepNotes = false; // notes hold no footnotes
    const QPointer<TmtNotesEditor> self(this);
    if (!MtImportIntoEditor(aSource, target) || !self)
        return false;
    ensureCursorVisible();
    return true;
}

QMimeData* TmtNotesEditor::createMimeDataFromSelection() const
{
    QMimeData* mime = QTextEdit::createMimeDataFromSelection();
    const QTextCursor c = textCursor();
    if (mime && c.hasSelection())
        mime->setData(QStringLiteral("text/rtf"), TmtRtfWriter::WriteSelection(c));
    return mime;
}

// ------------------------------------------------------------------ ImtEditControl

QString TmtNotesEditor::GetText() const { return toPlainText(); }

int TmtNotesEditor::GetSelStart() const { return textCursor().selectionStart(); }

int TmtNotesEditor::GetSelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TmtNotesEditor::SetSelection(int aStart, int aLength)
{
    QTextCursor c(document());
    const int last = std::max(0, document()->characterCount() - 1);
    c.setPosition(std::clamp(aStart, 0, last));
    c.setPosition(std::clamp(aStart + std::max(0, aLength), 0, last), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TmtNotesEditor::SelectAll() { selectAll(); }

void TmtNotesEditor::ReplaceSelection(const QString& aText)
{
    QTextCursor c = textCursor();
    c.insertText(aText);
    setTextCursor(c);
}
