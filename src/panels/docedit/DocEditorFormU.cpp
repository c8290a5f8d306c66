#include "panels/docedit/DocEditorFormU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUtilityDialogsU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocObjectsU.h"
#include "panels/docedit/mtDocRulerU.h"
#include "panels/docedit/mtDocSlicedUndoU.h"
#include "panels/docedit/mtDocTurnedCellsU.h"
#include "panels/docedit/mtDocWriteBackU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfUtils.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QString LangOr(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

// The list levels of the bullet and numbering commands step in by 180 twips
// (an eighth of an inch): level i (from 0) has its marker at 180 x i and its
// text at 180 x (i + 1). Document pixels are 96 per inch, 15 twips each.
constexpr int kListLevelStepTwips = 180;
constexpr double kEditorTwipsPerPixel = 15.0;

} // namespace

// ------------------------------------------------------------------ control

TmtDocTextEdit::TmtDocTextEdit(TfrmDocEditor* aForm)
    : TmtTextEdit(aForm)
    , FForm(aForm)
{
    // Content put in from outside never makes the editor read a file.
    MmSealEditorDocument(this);
    setObjectName(QStringLiteral("edtDoc"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // Its pastes read the clipboard within the bound (PasteClipboard).
    setProperty(KzPastesBoundedProperty, true);
}

bool TmtDocTextEdit::PasteClipboard()
{
    return MtDocPasteClipboard(this, [this](const QMimeData* aData) { insertFromMimeData(aData); });
}

bool TmtDocTextEdit::event(QEvent* aEvent)
{
    // The editor's own keys (Ctrl+B and the like) would otherwise match the
    // main window's commands as well, and a key two shortcuts share runs none.
    if (aEvent->type() == QEvent::ShortcutOverride
        && FForm->EditorWantsKey(static_cast<QKeyEvent*>(aEvent))) {
        aEvent->accept();
        return true;
    }
    // A document shown read-only is still read with the keys: the caret
    // moves and selects (Ctrl+Home, the arrows, Shift+End), so that those
    // keys stay here instead of reaching the window's commands.
    if (aEvent->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
    if (aEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(aEvent);
        const QString tip = FForm->ObjectToolTip(viewport()->mapFrom(this, help->pos()));
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), TKzHtmlUtils::PlainToolTip(tip), this);
            return true;
        }
    }
    return QTextEdit::event(aEvent);
}

void TmtDocTextEdit::paintEvent(QPaintEvent* aEvent)
{
    {
        QPainter p(viewport());
        TmtDocObjectPainter::PaintBackground(p, this);
    }
    QTextEdit::paintEvent(aEvent);
    QPainter p(viewport());
    TmtDocObjectPainter::PaintOverlay(p, this, FForm->Commands()->ShowGridLines());
}

void TmtDocTextEdit::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    QTextEdit::mouseDoubleClickEvent(aEvent);
    // A picture or a note's mark under the mouse: its properties, its text.
    const QTextCursor at = cursorForPosition(aEvent->position().toPoint());
    for (const int pos : { at.position(), at.position() - 1 }) {
        if (pos < 0 || document()->characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(document());
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        if (!f.isImageFormat() && !TmmDocXml::IsNote(f))
            continue;
        setTextCursor(c);
        const QString command
            = f.isImageFormat() ? QStringLiteral("actObjectProperties") : QStringLiteral("actEditNote");
        if (QAction* a = FForm->Action(command); a && a->isEnabled())
            a->trigger();
        return;
    }
}

void TmtDocTextEdit::mousePressEvent(QMouseEvent* aEvent)
{
    QTextEdit::mousePressEvent(aEvent);
    // While the document comes in, what the person clicks stays the caret.
    FForm->FLoader->CaretPlaced();
}

void TmtDocTextEdit::mouseReleaseEvent(QMouseEvent* aEvent)
{
    QTextEdit::mouseReleaseEvent(aEvent);
    FForm->FLoader->CaretPlaced();
}

void TmtDocTextEdit::keyPressEvent(QKeyEvent* aEvent)
{
    // A key while the document is still coming in waits for the rest of it
    // (which comes in slices, the window answering), so that no typing is
    // lost to the read-only editor; it then goes where the caret is.
    if (FForm->IsLoading()) {
        const QPointer<TfrmDocEditor> form(FForm);
        TmmTopic* topic = FForm->Topic();
        FForm->FinishLoad();
        // The editor went, or shows another topic by now: not for it.
        if (!form || form->Topic() != topic) {
            aEvent->accept();
            return;
        }
    }
    // Qt's own paste would wait for a program holding the clipboard that is
    // slow to answer, or never does.
    if (aEvent->matches(QKeySequence::Paste)) {
        PasteClipboard();
        aEvent->accept();
        return;
    }
    if (aEvent->matches(QKeySequence::Copy) || aEvent->matches(QKeySequence::Cut)) {
        FForm->CopySelection(aEvent->matches(QKeySequence::Cut));
        aEvent->accept();
        return;
    }
    if (FForm->HandleEditorKey(aEvent))
        return;
    // A paragraph is laid out whole on every change: it takes what it can
    // lay out quickly.
    if (!MtDocTypedKeyFits(this, aEvent, FToldLimit)) {
        aEvent->accept();
        return;
    }
    const int blocks = document()->blockCount();
    QTextEdit::keyPressEvent(aEvent);
    // A key of the editor's commands that nothing here used (a command not
    // enabled now: Bold in a read-only document) is refused, not passed on.
    if (!aEvent->isAccepted() && FForm->EditorWantsKey(aEvent))
        aEvent->accept();
    if (document()->blockCount() > blocks
        && (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter))
        FForm->NewParagraphTyped();
}

void TmtDocTextEdit::inputMethodEvent(QInputMethodEvent* aEvent)
{
    MtDocInputMethod(this, aEvent, FToldLimit,
        [this](QInputMethodEvent* aFitting) { QTextEdit::inputMethodEvent(aFitting); });
}

void TmtDocTextEdit::focusInEvent(QFocusEvent* aEvent)
{
    QTextEdit::focusInEvent(aEvent);
    FForm->EditorFocusEntered();
}

bool TmtDocTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    if (KzIsOtherProgramsClipboardData(aSource))
        return TmtTextEdit::canInsertFromMimeData(aSource);
    // One question to aSource: the clipboard's data may be freed by the next.
    return aSource && MtDocCanPaste(aSource->formats());
}

QMimeData* TmtDocTextEdit::createMimeDataFromSelection() const
{
    // The X primary selection and a drag: nothing is made until a program
    // asks for it (a copy and a cut make theirs through the form).
    return new TmtDocSelectionData(const_cast<TmtDocTextEdit*>(this), FForm->FSheetView.get());
}

void TmtDocTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (KzIsOtherProgramsClipboardData(aSource)) {
        TmtTextEdit::insertFromMimeData(aSource); // read within the bound, then back here
        return;
    }
    if (aSource->hasFormat(TfrmDocEditor::DocXmlMimeType())) {
        // The program's own copy: its stored form made first, the window
        // answering. Another program may take the clipboard meanwhile, and
        // Qt then frees aSource: it is read again only through the guard.
        const QPointer<const QMimeData> source(aSource);
        const QPointer<TmtDocTextEdit> self(this);
        const std::optional<QByteArray> own = TmtDocClipData::DocXmlForPaste(aSource);
        if (!self)
            return;
        const QByteArray xml = own ? *own : aSource->data(TfrmDocEditor::DocXmlMimeType());
        if (!xml.isEmpty()) {
            Import(TmtDocImportSource::Clipboard(TmmRichKind::DocXml, xml));
            return;
        }
        if (!source)
            return;
    }
    if (aSource->hasUrls()) {
        bool any = false;
        for (const QUrl& url : aSource->urls()) {
            if (url.isLocalFile()) {
                Import(TmtDocImportSource::File(url.toLocalFile()));
                any = true;
            }
        }
        if (any)
            return;
    }
    if (aSource->hasFormat(QStringLiteral("text/rtf"))
        && aSource->data(QStringLiteral("text/rtf")).trimmed().startsWith("{\\rtf")) {
        Import(TmtDocImportSource::Clipboard(TmmRichKind::Rtf, aSource->data(QStringLiteral("text/rtf"))));
        return;
    }
    // HTML and Markdown are read within the editor's limits, their pictures
    // from nowhere the person did not agree to.
    if (aSource->hasHtml() && acceptRichText()) {
        Import(TmtDocImportSource::ClipboardHtml(aSource->html()));
        return;
    }
    if (aSource->hasFormat(QStringLiteral("text/markdown")) && acceptRichText()) {
        Import(TmtDocImportSource::Clipboard(
            TmmRichKind::Markdown, aSource->data(QStringLiteral("text/markdown"))));
        return;
    }
    // Text within the same limits, put in in slices.
    if (aSource->hasText()) {
        Import(TmtDocImportSource::ClipboardText(aSource->text()));
        return;
    }
    if (MtClipboardHasPicture(*aSource)) {
        // Read within the pictures' bounds before a decoder sees it.
        QImage image = TmtPictureReader::FromMimeData(
            *aSource, TmmDocXml::kMaxPictureSide, MtDocImportLimits().MaxPicturePixels);
        // Picture bytes that do not decode show as the placeholder picture.
        if (image.isNull())
            image = MtRtfPlaceholderPicture();
        // (Qt's own insertion takes no picture.)
        FForm->Commands()->InsertPicture(image);
        return;
    }
    TmtTextEdit::insertFromMimeData(aSource);
}

void TmtDocTextEdit::dropEvent(QDropEvent* aEvent)
{
    if (DropOwnSelection(aEvent))
        return;
    FInDrop = true;
    QTextEdit::dropEvent(aEvent);
    FInDrop = false;
}

void TmtDocTextEdit::Import(const TmtDocImportSource& aSource)
{
    if (!FInDrop) {
        FForm->InsertImported(aSource);
        return;
    }
    // At the caret the drop left, once the drop is over.
    QMetaObject::invokeMethod(
        this, [this, aSource] { FForm->InsertImported(aSource); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ form

TfrmDocEditor::TfrmDocEditor(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent)
    : TfrmBaseDocEditor(aMapScopeObjects, aParent)
    , FSheetView(
          std::make_unique<TmtDocSheetView>(aMapScopeObjects ? &aMapScopeObjects->StyleList() : nullptr))
{
    setObjectName(QStringLiteral("frmDocEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("toolbarMainMenu"));
    FMenuBar->setNativeMenuBar(false);
    layout->addWidget(FMenuBar);
    const auto toolbar = [this, layout](const char* aName) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(aName));
        bar->setIconSize(QSize(ScaleControlSize(20), ScaleControlSize(20)));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        layout->addWidget(bar);
        return bar;
    };
    FToolbarStandard = toolbar("toolbarStandard");
    FToolbarFormatting = toolbar("toolbarFormatting");
    FLblMessage = new QLabel(this);
    FLblMessage->setObjectName(QStringLiteral("lblMessage"));
    FLblMessage->setWordWrap(true);
    FLblMessage->setMargin(6);
    FLblMessage->setStyleSheet(QStringLiteral("background:#FFF4CE;color:#5D4000;"));
    FLblMessage->hide();
    layout->addWidget(FLblMessage);
    edtDoc = new TmtDocTextEdit(this);
    {
        // Qt indents the text of a list of level n (from 1) by n indent widths.
        QList<TmtDocListLevel> levels(TmtDocStyleSheet::kMaxListLevels);
        KzRichViewUtils::SetListLevelIndents(levels, kListLevelStepTwips, 0);
        edtDoc->document()->setIndentWidth(levels.at(0).LeftIndent / kEditorTwipsPerPixel);
    }
    FObjects = new TmtDocObjectPainter(edtDoc->document());
    FRuler = new TmtDocRuler(edtDoc, this);
    FRuler->hide(); // shown by "Ruler" of the Tools menu
    layout->addWidget(FRuler);
    layout->addWidget(edtDoc, 1);
    FNoteEditor = new TmtDocNoteEditor(edtDoc->document(), FSheetView.get(), this);
    layout->addWidget(FNoteEditor);

    SetSaveTimer(std::make_unique<TmtQtDocSaveTimer>());
    FLoader = new TmtDocLoader(edtDoc, FSheetView.get(), this);
    FLoader->OnEnded = [this](const TmtDocLoadEnd& aEnd) { LoadEnded(aEnd); };
    FWriteBack = new TmtDocWriteBack(this);
    FSlicedUndo = TmtDocSlicedUndo::Attach(edtDoc->document());
    FSlicedUndo->OnStepsLeft = [this](bool aRedo, int aLeft) { TakeSteps(aRedo, aLeft); };
    // The copy holds every edit made until now; edits from now on make the
    // document modified again, for the next write-back.
    FWriteBack->OnCopied = [this] { edtDoc->document()->setModified(false); };
    FWriteBack->OnWritten = [this](const TmtDocWritten& aWritten) { WrittenBack(aWritten); };
    FWriteBack->OnFailed
        = [this](TmmTopic* aTopic, const std::exception_ptr& aError) { WriteBackFailed(aTopic, aError); };
    FCommands = new TmtDocEditorCommands(
        this, edtDoc, aMapScopeObjects ? &aMapScopeObjects->StyleList() : nullptr, MakeHost());
    FCommands->BuildMenusAndToolbars(FMenuBar, FToolbarStandard, FToolbarFormatting);
    if (QAction* hide = FCommands->Action(QStringLiteral("actHide")))
        hide->setToolTip(LangOr("sDocEditorHideHint", "Hide document editor.")
                             .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    connect(FCommands, &TmtDocEditorCommands::ViewOptionsChanged, edtDoc->viewport(),
        qOverload<>(&QWidget::update));
    FRuler->OnIndentsChanged = [this](double aLeft, double aFirst, double aRight) {
        FCommands->SetIndents(aLeft, aFirst, aRight);
    };
    FNoteEditor->OnCommit
        = [this](int aPosition, const QByteArray& aBody) { FCommands->SetNoteBody(aPosition, aBody); };
    FNoteEditor->OnClosed = [this] {
        if (edtDoc->isVisible())
            edtDoc->setFocus(Qt::OtherFocusReason);
    };
    connect(edtDoc->document(), &QTextDocument::contentsChanged, this, [this] { DoChange(); });
    connect(edtDoc->document(), &QTextDocument::contentsChange, this,
        [this](int aFrom, int aRemoved, int aAdded) {
            FitTurnedCellsLater(aFrom, aFrom + aAdded, aRemoved == aAdded);
        });
    connect(edtDoc->document(), &QTextDocument::undoCommandAdded, this, [this] {
        // A new step ends the steps that were undone (they cannot be redone).
        const int end = edtDoc->document()->availableUndoSteps();
        FStepSelections.erase(FStepSelections.upper_bound(end), FStepSelections.end());
        const QTextCursor c = edtDoc->textCursor();
        FStepSelections[end] = { c.anchor(), c.position() };
    });
    connect(edtDoc, &QTextEdit::cursorPositionChanged, this, [this] { DoSelectionChange(); });
    connect(edtDoc, &QTextEdit::selectionChanged, this, [this] { DoSelectionChange(); });
    FProgramEdit = true;
    ApplyDefaultStyleTemplate();
    FProgramEdit = false;
    ApplyLiveSpelling();
}

TfrmDocEditor::~TfrmDocEditor()
{
    // The document is not written here: the tabs and the container write
    // every changed document before the map closes. A write-back in flight
    // ends first (its worker posts to this form).
    if (FSaveTimer)
        FSaveTimer->Stop();
    FWriteBack->Abandon();
}

void TfrmDocEditor::SetSaveTimer(std::unique_ptr<TmtDocSaveTimer> aTimer)
{
    if (FSaveTimer)
        FSaveTimer->Stop();
    FSaveTimer = std::move(aTimer);
    FSaveTimer->OnTimeout = [this] { SaveTimerFired(); };
}

QAction* TfrmDocEditor::Action(const QString& aName) const { return FCommands->Action(aName); }

QString TfrmDocEditor::DocXmlMimeType() { return TmtDocClipData::DocXmlMimeType(); }

TmtDocEditorHost TfrmDocEditor::MakeHost()
{
    TmtDocEditorHost host;
    host.Hide = [this] {
        if (OnHideRequest)
            OnHideRequest();
    };
    host.ImportHint = [] {
        UiService().MessageBox(LangOr("lngDocContentEditorImportHint",
                                   "Drag-and-drop a Word document, RTF, HTML webpage, Markdown or plain "
                                   "text file into the editor."),
            QString(), MB_OK | MB_ICONINFORMATION);
    };
    host.InsertFile = [this] { ChooseInsertFile(); };
    host.InsertDateTime = [this] { ChooseDateTime(); };
    host.ToggleLiveSpelling = [this] {
        GetAppSetting().EnableDocLiveSpelling = !GetAppSetting().EnableDocLiveSpelling;
        ApplyLiveSpelling();
    };
    host.LiveSpellingOn = [] { return GetAppSetting().EnableDocLiveSpelling; };
    host.CheckSpelling = [this] { CheckSpelling(); };
    host.EditNote = [this] { EditNoteAtCaret(); };
    host.Paste = [this](const QMimeData* aData) { edtDoc->InsertMimeData(aData); };
    host.Copy = [this](bool aCut) { CopySelection(aCut); };
    host.ReplaceAll = [this] { return ReplaceAll(); };
    host.UndoRedo = [this](bool aRedo) { UndoRedo(aRedo); };
    host.ToggleRuler = [this] {
        FRuler->setVisible(!FRuler->isVisible());
        FRuler->Follow();
    };
    host.RulerShown = [this] { return FRuler && FRuler->isVisibleTo(this); };
    return host;
}

void TfrmDocEditor::ChooseInsertFile()
{
    const QString file = UiService().GetOpenFileName(
        TmtDocEditorCommands::Caption(QStringLiteral("actInsertFile")).remove(QLatin1Char('&')), QString(),
        GetLangStr(QStringLiteral("sDocEditorInsertFileFilter")));
    if (!file.isEmpty())
        ImportFile(file);
}

QString TfrmDocEditor::ContentMessage() const
{
    return FLblMessage->isVisibleTo(this) ? FLblMessage->text() : QString();
}

void TfrmDocEditor::ShowContentMessage(const QString& aText)
{
    FLblMessage->setText(aText);
    FLblMessage->show();
}

int TfrmDocEditor::NormalTextStyle(QTextCharFormat* aFormat) const
{
    int no = 0;
    if (FMapScopeObjects) {
        const TmtDocStyleSheet& sheet = FMapScopeObjects->StyleList();
        no = KzRichViewUtils::FindTextStyleIndexByKind(sheet, rvstkNormal, 0);
        if (no < 0)
            no = 0;
        if (aFormat && no < sheet.TextStyles.size())
            sheet.TextStyles.at(no).ApplyToCharFormat(*aFormat);
    }
    if (aFormat)
        aFormat->setProperty(TmmDocXml::kTextStyleNoProperty, no);
    return no;
}

void TfrmDocEditor::ApplyDefaultStyleTemplate()
{
    QTextDocument* doc = edtDoc->document();
    if (!doc->isEmpty())
        return;
    const bool wasProgramEdit = FProgramEdit;
    const bool undo = doc->isUndoRedoEnabled();
    FProgramEdit = true;
    doc->setUndoRedoEnabled(false);
    QTextCharFormat normal;
    NormalTextStyle(&normal);
    QTextCursor c(doc);
    c.setBlockCharFormat(normal);
    // Text without a font of its own (list markers, new table cells) shows in it too.
    doc->setDefaultFont(normal.font());
    edtDoc->setCurrentCharFormat(normal);
    doc->setModified(false);
    doc->setUndoRedoEnabled(undo);
    FProgramEdit = wasProgramEdit;
}

// ------------------------------------------------------------------ write-back

void TfrmDocEditor::DoChange()
{
    if (FProgramEdit || !FTopic || FSaveTimer->IsActive() || !edtDoc->document()->isModified())
        return;
    FTimerTag = FTopic;
    FSaveTimer->Start();
}

void TfrmDocEditor::FitTurnedCellsLater(int aFrom, int aTo, bool aFormatOnly)
{
    if (FProgramEdit)
        return;
    FFitFrom = FFitPending ? std::min(FFitFrom, aFrom) : aFrom;
    FFitTo = FFitPending ? std::max(FFitTo, aTo) : aTo;
    FFitFormats = (FFitPending && FFitFormats) || aFormatOnly;
    if (FFitPending)
        return;
    FFitPending = true;
    // Once the edit is done: the rows it touched grow or shrink with their
    // turned text, as part of the same step of the undo.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFitPending = false;
            try {
                QTextDocument* doc = edtDoc->document();
                if (FProgramEdit)
                    return;
                // Qt keeps a table's layout when a cell's format changes
                // (by a command, an undo or a redo): it is laid out again.
                if (FFitFormats)
                    DocTurnedCells::LayOutTablesAgain(doc, FFitFrom, FFitTo);
                // An undone step brings its rows back as they were.
                if (edtDoc->isReadOnly() || doc->availableRedoSteps() > 0)
                    return;
                DocTurnedCells::Fit(doc, true, FFitFrom, FFitTo);
            } catch (...) {
                KzReportCurrentException(QStringLiteral("TfrmDocEditor.FitTurnedCells"));
            }
        },
        Qt::QueuedConnection);
}

void TfrmDocEditor::DoSelectionChange()
{
    if (FProgramEdit || !FTopic)
        return;
    const QTextCursor c = edtDoc->textCursor();
    const int start = c.selectionStart();
    const int len = c.selectionEnd() - start;
    if (start == FTopic->Document().GetDocEditorSelectStart()
        && len == FTopic->Document().GetDocEditorSelectLen())
        return;
    FTopic->Document().SetDocEditorSelectStart(start);
    FTopic->Document().SetDocEditorSelectLen(len);
    if (FMindMap)
        FMindMap->SetMustSaveDataChanged(true);
}

void TfrmDocEditor::AppendStringToEditor(const QString& aText)
{
    FinishLoad();
    if (FShownReadOnly)
        return;
    QTextCharFormat normal;
    NormalTextStyle(&normal);
    QTextCursor c(edtDoc->document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    QString text = aText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const bool empty = edtDoc->document()->isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || !empty)
            c.insertBlock(QTextBlockFormat(), normal);
        c.insertText(lines.at(i), normal);
    }
    c.endEditBlock();
    SaveToTopic(true);
}

// ------------------------------------------------------------------ focus

void TfrmDocEditor::FocusEditor()
{
    if (isVisible() && edtDoc->focusPolicy() != Qt::NoFocus)
        edtDoc->setFocus(Qt::OtherFocusReason);
}

QIcon TfrmDocEditor::GetTabIcon() const
{
    // The interface font's document picture ("file-document").
    return RichTextUi::Icon(0xF0219);
}

void TfrmDocEditor::FocusEnteredForm() { TfrmBaseDocEditor::FocusEnteredForm(); }

void TfrmDocEditor::EditorFocusEntered()
{
    if (!isVisible() || !FMindMap || !FTopic)
        return;
    if (!(FMindMap->IsSingleTopicSelected() && FMindMap->LastSelectedTopic() == FTopic)) {
        TmtUpdateScope scope(FMindMap);
        FMindMap->SelectSingleGlyph(FTopic);
    }
    if (OnEnsureTopicVisible)
        OnEnsureTopicVisible();
}

void TfrmDocEditor::InsertDateTimeText(const QString& aText)
{
    if (aText.isEmpty() || edtDoc->isReadOnly())
        return;
    edtDoc->textCursor().insertText(aText);
}

void TfrmDocEditor::ChooseDateTime()
{
    // The utility dialogs' picker: now in a choice of formats; "" when cancelled.
    InsertDateTimeText(SelectDateTimeFormat(this));
}

void TfrmDocEditor::ApplyLiveSpelling()
{
    FCommands->UpdateState();
    const bool on = GetAppSetting().EnableDocLiveSpelling && TdmEditorGlobals::Instance();
    if (on && !FSpellHighlighter) {
        FSpellHighlighter = new TmtDocSpellHighlighter(edtDoc->document(), [](const QString& aWord) {
            TdmEditorGlobals* g = TdmEditorGlobals::Instance();
            return !g || g->IsWordSpellingCorrect(aWord);
        });
    } else if (!on && FSpellHighlighter) {
        delete FSpellHighlighter.data();
    }
}
