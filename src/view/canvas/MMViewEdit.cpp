// TfrmMMView: the view's own keyboard policy (zoom, scrolling, typing to edit
// a caption), the mouse wheel, input methods and the in-place caption editor.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "controller/mtAppFormatU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtColorU.h"
#include "painter/mmPainterU.h"
#include "view/base/mtViewKeysU.h"
#include "view/canvas/mtCaptionEditor.h"
#include "view/canvas/mtMapCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QToolButton>
#include <QWheelEvent>

namespace {

constexpr float ZoomStep = 0.1f;
constexpr int KeyScrollStep = 40;
constexpr int PageScrollStep = 150;
constexpr int WheelHorzStep = 40;
constexpr int WheelVertStep = 20;

// Virtual keys of the keypad and the punctuation keys.
constexpr uint16_t VkNumpad0 = 96, VkNumpad9 = 105, VkMultiply = 106, VkAdd = 107, VkSubtract = 109,
                   VkDecimal = 110, VkDivide = 111, VkOemPlus = 187, VkOemMinus = 189, VkOemSlash = 191,
                   VkProcessKey = 229;
// The modifier keys alone (held before a Ctrl+wheel zoom, among others).
constexpr uint16_t VkShift = 16, VkControl = 17, VkMenu = 18;

bool IsTypingKey(uint16_t aKey)
{
    return (aKey >= '0' && aKey <= '9') || (aKey >= VkNumpad0 && aKey <= VkNumpad9)
        || (aKey >= VkMultiply && aKey <= VkDivide && aKey != 108) || (aKey >= 186 && aKey <= 192)
        || (aKey >= 219 && aKey <= 222);
}

// The one printable character of a key event's text; null otherwise.
QChar TypedChar(const QString& aText)
{
    if (aText.size() != 1 || !aText.at(0).isPrint())
        return QChar();
    return aText.at(0);
}

// A key event's text when it is printable and holds no blank (a letter of
// any script, a sign); empty otherwise.
QString TypedText(const QString& aText)
{
    if (aText.isEmpty())
        return QString();
    for (const char32_t c : aText.toUcs4())
        if (!QChar::isPrint(c) || QChar::isSpace(c))
            return QString();
    return aText;
}

} // namespace

// ------------------------------------------------------------------ keys

bool TfrmMMView::HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift)
{
    if (GetIsEditingText())
        return true;
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = Sender == FScrollBox || (focus && (focus == this || isAncestorOf(focus)));
    // A key without a virtual-key code (a letter outside A to Z such as ñ, ö
    // or é on the keys of its layout) counts by the text it types.
    const QString keyText = Key == 0 ? TypedText(FKeyText) : QString();
    if (!focusInside || (Key == 0 && keyText.isEmpty()) || !FCurrentTool)
        return false;
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    // Zoom keys are zoom steps (held down, they come in a burst) and a
    // modifier alone does nothing yet; any other key works on the exact picture.
    // Ctrl+Shift+= is Ctrl++ on keyboards whose "+" is a shifted "=".
    const bool zoomInKey
        = (mods == ssCtrl || mods == (ssCtrl | ssShift)) && (Key == VkOemPlus || Key == VkAdd);
    const bool zoomStepKey = zoomInKey || (mods == ssCtrl && (Key == VkOemMinus || Key == VkSubtract));
    if (!zoomStepKey && Key != VkShift && Key != VkControl && Key != VkMenu)
        FinishZoomPreview();
    if (zoomInKey) {
        ZoomIn(ZoomStep);
        return true;
    }
    if (mods == ssCtrl) {
        switch (Key) {
        case VkOemMinus:
        case VkSubtract:
            ZoomIn(-ZoomStep);
            return true;
        case VkOemPlus:
        case VkAdd:
            ZoomIn(ZoomStep);
            return true;
        case VkOemSlash:
        case VkDivide:
        case '0':
        case VkNumpad0:
            SetZoomRate(1.0f);
            return true;
        case VK_LEFT:
            Scroll(-KeyScrollStep, 0);
            return true;
        case VK_RIGHT:
            Scroll(KeyScrollStep, 0);
            return true;
        case VK_UP:
            Scroll(0, -KeyScrollStep);
            return true;
        case VK_DOWN:
            Scroll(0, KeyScrollStep);
            return true;
        default:
            break;
        }
    } else if (mods == 0 && (Key == VK_PRIOR || Key == VK_NEXT)) {
        Scroll(0, Key == VK_PRIOR ? -PageScrollStep : PageScrollStep);
        return true;
    }

    bool handled = false;
    uint16_t key = Key;
    TakeNextTool(FCurrentTool->HandleKeyDown(CurrMindMap(), FZoomRate, Sender, key, Shift, handled));
    if (!(mods == 0 || mods == ssShift) || GetIsEditingText())
        return handled;

    const QChar typed = TypedChar(FKeyText);
    QString text;
    if (Key >= 'A' && Key <= 'Z') {
        // The key event's text knows Caps Lock; a key passed on without one
        // (from the main window) is lower case unless Shift is held.
        if (typed.isLetter())
            text = mods == ssShift ? typed.toUpper() : typed;
        else
            text = mods == ssShift ? QChar(char16_t(Key)) : QChar(char16_t(Key)).toLower();
    } else if (IsTypingKey(Key)) {
        const QChar c = typed.isNull() ? mtHelper->VirtualKeyToChar(Key, mods) : typed;
        if (!c.isNull())
            text = c;
    } else if (Key == VkProcessKey) {
        // Open empty: the input method delivers the text.
        OpenCaptionEditor(QString(), false, false, false);
        return false;
    } else if (Key == 0) {
        text = keyText;
    }
    // A key the tool used stays used: passed on, it would run a second time
    // as a shortcut of the main window.
    if (text.isEmpty())
        return handled;
    EditSelectedTopicCaption(text, false, false);
    return GetIsEditingText() || handled;
}

bool TfrmMMView::CaptionEditorKeyDown(QKeyEvent* aEvent)
{
    const Qt::KeyboardModifiers mods
        = aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = aEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mods == Qt::NoModifier) {
            EndEditTopicCaption(true);
            return true;
        }
        if (mods == Qt::ShiftModifier || mods == Qt::ControlModifier)
            FLineBreakTyped = true;
        return false;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Escape) {
        EndEditTopicCaption(false);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !FLineBreakTyped && FCaptionEditor->ShowsOneLine()) {
        EndEditTopicCaption(true);
        HandleKeyDown(FScrollBox, key == Qt::Key_Up ? VK_UP : VK_DOWN, 0);
        return true;
    }
    return false;
}

void TfrmMMView::CanvasWheel(QWheelEvent* aEvent)
{
    QPoint delta = aEvent->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0)
        return;
    const bool down = d < 0;
    const Qt::KeyboardModifiers mods
        = aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier)
        ZoomIn(down ? -ZoomStep : ZoomStep);
    else if (mods == Qt::ShiftModifier)
        Scroll(down ? WheelHorzStep : -WheelHorzStep, 0);
    else if (mods == Qt::NoModifier)
        Scroll(0, down ? WheelVertStep : -WheelVertStep);
}

void TfrmMMView::CanvasInputMethod(QInputMethodEvent* aEvent)
{
    // Text composed by an input method starts a caption edit, as a typed
    // character does; the editor then takes the composition over.
    if (GetIsEditingText() || !CurrMindMap())
        return;
    if (aEvent->commitString().isEmpty() && aEvent->preeditString().isEmpty())
        return;
    OpenCaptionEditor(QString(), false, false, false);
    if (GetIsEditingText())
        QApplication::sendEvent(FCaptionEditor, aEvent);
}

// ------------------------------------------------------------------ caption editor

void TfrmMMView::EditSelectedTopicCaption(
    const QString& aChar, bool aSimulateLeftClick, bool aSimulateDblClick)
{
    OpenCaptionEditor(aChar, aChar.isEmpty(), aSimulateLeftClick, aSimulateDblClick);
}

void TfrmMMView::OpenCaptionEditor(
    const QString& aChar, bool aWithCaption, bool aSimulateLeftClick, bool aSimulateDblClick)
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    if (GetIsEditingText())
        EndEditTopicCaption(true);
    auto* shape = dynamic_cast<TmtShape*>(map->GetLastSelectedGlyph());
    if (!shape) {
        FEditingShape = nullptr;
        return;
    }
    // A caption longer than the editor takes (from a file of another program
    // or an older version) stays as it is: it is drawn and saved whole, and
    // typing onto the topic still replaces it.
    const QStringList caption = aWithCaption ? shape->GetText() : QStringList();
    qsizetype captionLength = std::max<qsizetype>(0, caption.size() - 1);
    for (const QString& line : caption)
        captionLength += line.size();
    if (captionLength > TmtCaptionEditor::MaxTextLength) {
        FEditingShape = nullptr;
        UiService().ShowNotification(GetLangStr(QStringLiteral("s_MMView_CaptionTooLongToEdit"))
                                         .arg(captionLength)
                                         .arg(TmtCaptionEditor::MaxTextLength),
            ntWarning, 6000);
        return;
    }
    if (!FCaptionEditor)
        FCaptionEditor = new TmtCaptionEditor(this, FScrollBox->viewport());
    TmtCaptionEditor* ed = FCaptionEditor;
    {
        TmtUpdateScope scope(map);
        if (map->GetSelectedGlyphs()->Count() > 1)
            map->SelectSingleGlyph(shape, false);
        FEditingShape = shape;
        shape->SetIsEditingText(true);
        FLineBreakTyped = false;
        ed->hide();

        ed->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The font the canvas draws the caption in at this zoom, so that the
        // lines break where the canvas breaks them.
        QFont font;
        if (!TMMPainter::ZoomedFont(shape->GetFont(), FZoomRate, font)) {
            font = shape->GetFont()->ToQFont();
            font.setPointSize(1);
        }
        ed->setFont(font);
        ed->document()->setDefaultFont(font);
        QPalette pal = ed->palette();
        pal.setColor(QPalette::Text, WinColorToQColor(shape->GetFont()->GetColor()));

        // Background: the canvas colour behind a transparent fill, the fill
        // when it is opaque, else the window colour (also for black).
        const TColor32 fill = shape->GetBgColor();
        QColor bg;
        if (fill == 0)
            bg = WinColorToQColor(GetCanvasBgWinColor());
        else if ((fill >> 24) == 0xFF)
            bg = Color32ToQColor(fill);
        else
            bg = palette().color(QPalette::Base);
        if (bg.rgb() == QColor(Qt::black).rgb())
            bg = palette().color(QPalette::Base);
        pal.setColor(QPalette::Base, bg);
        ed->setPalette(pal);

        // Over the text rectangle at the current zoom, placed before the text
        // goes in: the editor lays out only the lines it shows there.
        auto* topic = dynamic_cast<TmmTopic*>(shape);
        const TFloatRect tr = topic ? topic->GetTextRectF() : shape->GetRectF();
        const QPoint topLeft
            = FScrollBox->PageToViewport(QPoint(ConvertFloatX(tr.Left), ConvertFloatY(tr.Top)));
        const int w = ConvertFloatX(tr.Right) - ConvertFloatX(tr.Left);
        const int h = ConvertFloatY(tr.Bottom) - ConvertFloatY(tr.Top);
        ed->SetClientLimit(FScrollBox->viewport()->size());
        ed->PlaceOver(QRect(topLeft.x() - 2, topLeft.y() - 1, w + 4, h + 2));
        // A caption of a width of its own wraps where the canvas wraps it. A
        // caption of one paragraph that will take a width when stored wraps
        // where it will wrap then, before the text goes in: a long paragraph
        // is laid out once, not once as it stands and again wrapped. (Of a
        // caption of lines the editor measures those in view when it sizes
        // itself.)
        const QString text = aWithCaption ? caption.join(QLatin1Char('\n')) : aChar;
        if (shape->IsCustomTextWidth())
            ed->WrapAt(CanvasTextWrapWidth(tr.Left, tr.Right - tr.Left));
        else if (caption.size() == 1)
            if (const int wrapWidth = AutoWrapWidth(topic, text); wrapWidth > 0)
                ed->WrapAt(wrapWidth);

        ed->Start(text);
        ed->moveCursor(QTextCursor::End);
        ed->show();
        ed->raise();
        CaptionEditorResizeRequest();
        ed->ensureCursorVisible();
        ed->setFocus(Qt::OtherFocusReason);

        if (aSimulateLeftClick || aSimulateDblClick) {
            // The caret goes where the user clicked; a double click selects
            // the word there.
            QTextCursor c = ed->cursorForPosition(ed->viewport()->mapFromGlobal(QCursor::pos()));
            if (aSimulateDblClick)
                c.select(QTextCursor::WordUnderCursor);
            ed->setTextCursor(c);
        } else if (aWithCaption) {
            ed->selectAll();
        }
        ed->document()->clearUndoRedoStacks();
    }
    RefreshFloatingButtons();
}

int TfrmMMView::CanvasTextWrapWidth(float aTextLeft, float aInches) const
{
    // The text rectangle as the painter finds it, and the room it adds.
    const int dpi = TmtHelperGeo::PixPerInchX();
    TRect r = TmtHelperGeo::FloatRectToRect({ aTextLeft, 0, aTextLeft + aInches, 0 }, dpi, dpi);
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    return r.Right - r.Left + TMMPainter::TopicTextRightRoom(FZoomRate);
}

int TfrmMMView::AutoWrapWidth(TmmTopic* aTopic, const QString& aText) const
{
    const int wrapAt = GetAppSetting().AutoWordWrapCharCount;
    if (!aTopic || aTopic->IsCustomTextWidth() || wrapAt <= 0)
        return -1;
    // As it will be stored.
    const QString text = GetAppSetting().UpperCaseFirstLetter ? TmtHelperText::SentenceCase(aText) : aText;
    if (!TmtHelperText::ShouldTextBeWrapped(text, wrapAt))
        return 0;
    const int px = mtHelper->GetWrappedTextWidth(text, aTopic->GetFont()->ToQFont(), wrapAt);
    const float inches = float(px) / float(TmtHelperGeo::PixPerInchX());
    return CanvasTextWrapWidth(aTopic->GetTextRectF().Left, inches);
}

void TfrmMMView::CaptionEditorResizeRequest()
{
    TmtCaptionEditor* ed = FCaptionEditor;
    if (!ed || !ed->isVisible() || !FEditingShape)
        return;
    TmtCaptionEditor::TSizeRequest request = ed->RequestedSize();
    // A topic without a width of its own takes, once its caption is stored,
    // the width of the caption wrapped at the automatic wrap count, when
    // that wraps it. The editor wraps there as soon as the text reaches that
    // width, without ending the edit, and its width follows the wrapped
    // width while the text changes.
    auto* topic = dynamic_cast<TmmTopic*>(FEditingShape);
    if (const int wrapWidth = AutoWrapWidth(topic, request.Lines.join(QLatin1Char('\n'))); wrapWidth >= 0) {
        if (wrapWidth > 0) {
            const int wrappedWidth = wrapWidth - TMMPainter::TopicTextRightRoom(FZoomRate);
            if (ed->Wraps() || request.Size.width() - ed->MarginsWidth() >= wrappedWidth) {
                ed->WrapAt(wrapWidth);
                request = ed->RequestedSize();
            }
        } else if (ed->Wraps()) {
            // Cut back within the count, it stands unwrapped, as it will on the canvas.
            ed->setLineWrapMode(QPlainTextEdit::NoWrap);
            request = ed->RequestedSize();
        }
    }
    // Room for the next characters typed beside and below the text.
    constexpr int Room = 10;
    ed->GrowTo(ed->Wraps() ? ed->width() : request.Size.width() + Room, request.Size.height() + Room);
}

bool TfrmMMView::GetIsEditingText() const { return FCaptionEditor && FCaptionEditor->isVisible(); }

void TfrmMMView::EndEditTopicCaption(bool aSave)
{
    if (FEndingEdit || !GetIsEditingText() || !FEditingShape)
        return;
    FEndingEdit = true;
    TmtShape* shape = FEditingShape;
    bool firstEdit = false;
    try {
        QString text = FCaptionEditor->CaptionText();
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        if (GetAppSetting().UpperCaseFirstLetter)
            text = TmtHelperText::SentenceCase(text);
        // The text goes to the topic it was typed for, whichever is selected
        // now (the selection may have changed in another view meanwhile).
        if (aSave && text != shape->GetText().join(QLatin1Char('\n'))) {
            auto* topic = dynamic_cast<TmmTopic*>(shape);
            if (topic)
                firstEdit = !topic->IsCaptionEdited();
            if (TMindMap* map = CurrMindMap(); map && topic) {
                TmtUpdateScope scope(map);
                AppFormat().SetTopicText(topic, text);
            }
        }
        FCaptionEditor->IgnoreFocusOut = true;
        FCaptionEditor->hide();
        FCaptionEditor->IgnoreFocusOut = false;
        shape->SetIsEditingText(false);
        FEditingShape = nullptr;
        FScrollBox->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        FCaptionEditor->IgnoreFocusOut = false;
        FEndingEdit = false;
        throw;
    }
    FEndingEdit = false;
    UpdateFloatingButtons(TFloatingBtnsRefresh::AfterCaptionEdit);
    // After the first caption of a new map's central topic, point the user to
    // the button that adds main topics.
    TMindMap* map = CurrMindMap();
    TmmTopic* selected = map ? map->LastSelectedTopic() : nullptr;
    if (firstEdit && selected && selected->IsRoot() && FBtnAddSubTopic && FBtnAddSubTopic->isVisible()) {
        const QPoint corner = FBtnAddSubTopic->mapToGlobal(
            QPoint(FBtnAddSubTopic->width() - 1, FBtnAddSubTopic->height() - 1));
        QCursor::setPos(corner);
        TKzHintModule::GetInst().ShowFlashingHint(
            corner, GetLangStr(QStringLiteral("sHintAddMainTopics")), QString(), 0, 3000);
    }
}

ImtEditControl* TfrmMMView::TopicCaptionEditor() { return FCaptionEditor; }

bool TfrmMMView::TopicCaptionEditorCanUndo() const
{
    return GetIsEditingText() && FCaptionEditor->document()->isUndoAvailable();
}

bool TfrmMMView::TopicCaptionEditorCanRedo() const
{
    return GetIsEditingText() && FCaptionEditor->document()->isRedoAvailable();
}

bool TfrmMMView::TopicCaptionEditorUndo()
{
    const bool can = TopicCaptionEditorCanUndo();
    if (can)
        FCaptionEditor->undo();
    return can;
}

bool TfrmMMView::TopicCaptionEditorRedo()
{
    const bool can = TopicCaptionEditorCanRedo();
    if (can)
        FCaptionEditor->redo();
    return can;
}

bool TfrmMMView::TopicCaptionEditorCanCopy() const
{
    return GetIsEditingText() && FCaptionEditor->textCursor().hasSelection();
}

void TfrmMMView::TopicCaptionEditorCopy()
{
    if (TopicCaptionEditorCanCopy())
        FCaptionEditor->copy();
}

bool TfrmMMView::TopicCaptionEditorCut()
{
    const bool can = TopicCaptionEditorCanCopy();
    if (can)
        FCaptionEditor->cut();
    return can;
}

bool TfrmMMView::TopicCaptionEditorCanPaste() const
{
    // Another program's clipboard is not asked (it may never answer): the
    // paste reads it.
    return GetIsEditingText() && (KzClipboardHeldByOtherProgram() || FCaptionEditor->canPaste());
}

bool TfrmMMView::TopicCaptionEditorPaste()
{
    const bool can = TopicCaptionEditorCanPaste();
    if (can)
        FCaptionEditor->PasteClipboard();
    return can;
}

bool TfrmMMView::TopicCaptionEditorSelectAll()
{
    if (GetIsEditingText())
        FCaptionEditor->selectAll();
    return true;
}
