#include "panels/docedit/DocEditorFormU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUtilityDialogsU.h"
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString LangOr(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

} // namespace

// ------------------------------------------------------------------ control

TmtDocTextEdit::TmtDocTextEdit(TfrmDocEditor* aForm)
    : QTextEdit(aForm)
    , FForm(aForm)
{
    setObjectName(QStringLiteral("edtDoc"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    setTabChangesFocus(false);
}

void TmtDocTextEdit::keyPressEvent(QKeyEvent* aEvent)
{
    if (FForm->HandleEditorKey(aEvent))
        return;
    QTextEdit::keyPressEvent(aEvent);
}

void TmtDocTextEdit::focusInEvent(QFocusEvent* aEvent)
{
    QTextEdit::focusInEvent(aEvent);
    FForm->EditorFocusEntered();
}

bool TmtDocTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    return aSource->hasUrls() || aSource->hasFormat(QStringLiteral("text/rtf"))
        || QTextEdit::canInsertFromMimeData(aSource);
}

void TmtDocTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (aSource->hasUrls()) {
        bool any = false;
        for (const QUrl& url : aSource->urls()) {
            if (url.isLocalFile()) {
                FForm->ImportFile(url.toLocalFile());
                any = true;
            }
        }
        if (any)
            return;
    }
    if (aSource->hasFormat(QStringLiteral("text/rtf"))
        && FForm->ImportRtf(aSource->data(QStringLiteral("text/rtf"))))
        return;
    QTextEdit::insertFromMimeData(aSource);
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
    layout->addWidget(edtDoc, 1);

    SetSaveTimer(std::make_unique<TmtQtDocSaveTimer>());
    FCommands
        = new TmtDocEditorCommands(this, edtDoc, aMapScopeObjects ? &aMapScopeObjects->StyleList() : nullptr);
    BuildActions();
    connect(edtDoc->document(), &QTextDocument::contentsChanged, this, [this] { DoChange(); });
    connect(edtDoc, &QTextEdit::cursorPositionChanged, this, [this] { DoSelectionChange(); });
    connect(edtDoc, &QTextEdit::selectionChanged, this, [this] { DoSelectionChange(); });
    FLoading = true;
    ApplyDefaultStyleTemplate();
    FLoading = false;
    ApplyLiveSpelling();
}

TfrmDocEditor::~TfrmDocEditor()
{
    // The document is not written here: the tabs and the container write
    // every changed document before the map closes.
    if (FSaveTimer)
        FSaveTimer->Stop();
}

void TfrmDocEditor::SetSaveTimer(std::unique_ptr<TmtDocSaveTimer> aTimer)
{
    if (FSaveTimer)
        FSaveTimer->Stop();
    FSaveTimer = std::move(aTimer);
    FSaveTimer->OnTimeout = [this] { SaveTimerFired(); };
}

QAction* TfrmDocEditor::Action(const QString& aName) const { return FCommands->Action(aName); }

void TfrmDocEditor::BuildActions()
{
    using namespace RichTextUi;
    QAction* hide = FCommands->AddAction(QStringLiteral("actHide"), 0, QKeySequence(), [this] {
        if (OnHideRequest)
            OnHideRequest();
    });
    hide->setToolTip(LangOr("sDocEditorHideHint", "Hide document editor.")
                         .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    FCommands->AddAction(
        QStringLiteral("actInsertDateTime"), icDateTime, QKeySequence(), [this] { ChooseDateTime(); });
    FCommands->AddAction(
        QStringLiteral("actInsertFile"), icOpen, QKeySequence(), [this] { ChooseInsertFile(); });
    FCommands->AddAction(
        QStringLiteral("actLiveSpelling"), icSpell, QKeySequence(),
        [this] {
            GetAppSetting().EnableDocLiveSpelling = !GetAppSetting().EnableDocLiveSpelling;
            ApplyLiveSpelling();
        },
        true);
    FCommands->AddAction(QStringLiteral("actImportHint"), icHelp, QKeySequence(), [] {
        UiService().MessageBox(LangOr("lngDocContentEditorImportHint",
                                   "Drag-and-drop a Word document, RTF, HTML webpage, Markdown or plain "
                                   "text file into the editor."),
            QString(), MB_OK | MB_ICONINFORMATION);
    });
    FCommands->BuildMenusAndToolbars(FMenuBar, FToolbarStandard, FToolbarFormatting);
}

void TfrmDocEditor::ChooseInsertFile()
{
    const QString file = UiService().GetOpenFileName(
        TmtDocEditorCommands::Caption(QStringLiteral("actInsertFile")).remove(QLatin1Char('&')), QString(),
        GetLangStr(QStringLiteral("sDocEditorInsertFileFilter")));
    if (!file.isEmpty())
        ImportFile(file);
}

// ------------------------------------------------------------------ binding

bool TfrmDocEditor::LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic)
{
    if (aTopic == FTopic)
        return false;
    TfrmBaseDocEditor::LoadFromTopic(aMindMap, aTopic);
    if (!aTopic)
        return false;
    FSaveTimer->Stop();
    FLoading = true;
    // A load is no edit: the events stay detached and the undo history starts
    // afresh with the loaded document (also when reading fails).
    edtDoc->document()->setUndoRedoEnabled(false);
    struct TReattach {
        TfrmDocEditor* F;
        ~TReattach()
        {
            F->edtDoc->document()->setUndoRedoEnabled(true);
            F->FLoading = false;
            F->FCommands->UpdateState();
        }
    } reattach { this };
    FUnreadable = false;
    FLblMessage->hide();
    edtDoc->setReadOnly(false);
    if (const QByteArray* content = aTopic->GetDocContent()) {
        QTextDocument* doc = edtDoc->document();
        const TmmDocXmlReadResult r = TmmDocXml::Read(*content, doc, FSheetView.get());
        if (!r.Ok) {
            FUnreadable = true;
            edtDoc->setReadOnly(true);
            QString msg = GetLangStrFmt(QStringLiteral("sDocEditorUnreadable"), { r.Error });
            if (msg.isEmpty())
                msg = r.Error + QStringLiteral(" It is kept unchanged in the map and shown read-only.");
            ShowContentMessage(msg);
        }
        const int start = aTopic->GetDocEditorSelectStart();
        const int len = aTopic->GetDocEditorSelectLen();
        if (start >= 0 && len >= 0) {
            QTextCursor c(doc);
            const int last = doc->characterCount() - 1;
            if (start <= last) {
                c.setPosition(start);
                c.setPosition(qMin(start + len, last), QTextCursor::KeepAnchor);
                edtDoc->setTextCursor(c);
            }
        }
        doc->setModified(false);
        ApplyLiveSpelling();
        return true;
    }
    edtDoc->clear();
    ApplyDefaultStyleTemplate();
    edtDoc->document()->setModified(false);
    return false;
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
    const bool wasLoading = FLoading;
    const bool undo = doc->isUndoRedoEnabled();
    FLoading = true;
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
    FLoading = wasLoading;
}

// ------------------------------------------------------------------ write-back

void TfrmDocEditor::DoChange()
{
    if (FLoading || !FTopic || FSaveTimer->IsActive() || !edtDoc->document()->isModified())
        return;
    FTimerTag = FTopic;
    FSaveTimer->Start();
}

void TfrmDocEditor::SaveTimerFired()
{
    FSaveTimer->Stop();
    try {
        if (FTopic && FTopic == FTimerTag)
            SaveToTopic(false);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmDocEditor.SaveTimer"));
    }
}

bool TfrmDocEditor::IsModified() const { return edtDoc->document()->isModified(); }

bool TfrmDocEditor::SaveToTopic(bool aForced)
{
    if (!FTopic || FUnreadable || (!IsModified() && !aForced))
        return false;
    FSaveTimer->Stop();
    QTextDocument* doc = edtDoc->document();
    FTopic->EnsureDocContentObjectIsCreated();
    *FTopic->GetDocContent() = TmmDocXml::Write(doc, FSheetView.get());
    TmtUpdateScope scope(FMindMap ? static_cast<TmtDrawingDoc*>(FMindMap) : nullptr);
    doc->setModified(false);
    FTopic->SetDocEditedDateUtc(TKzDateTimeUtils::NowUtc());
    const int oldChars = FTopic->GetDocCharCount();
    FTopic->SetDocWordCount(KzRichViewUtils::GetWordCount(doc));
    FTopic->SetDocCharCount(KzRichViewUtils::GetCharCount(doc));
    if (FTopic->GetDocCharCount() != oldChars)
        FTopic->CalcSize(true, true);
    FTopic->Changed(true);
    return true;
}

void TfrmDocEditor::DoSelectionChange()
{
    if (FLoading || !FTopic)
        return;
    const QTextCursor c = edtDoc->textCursor();
    const int start = c.selectionStart();
    const int len = c.selectionEnd() - start;
    if (start == FTopic->GetDocEditorSelectStart() && len == FTopic->GetDocEditorSelectLen())
        return;
    FTopic->SetDocEditorSelectStart(start);
    FTopic->SetDocEditorSelectLen(len);
    if (FMindMap)
        FMindMap->SetMustSaveDataChanged(true);
}

void TfrmDocEditor::AppendStringToEditor(const QString& aText)
{
    if (FUnreadable)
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

// ------------------------------------------------------------------ keys

bool TfrmDocEditor::HandleEditorKey(QKeyEvent* aEvent)
{
    const Qt::KeyboardModifiers mods = aEvent->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl+Y: Redo while there is something to redo, else hide the editor.
    if (aEvent->key() == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (edtDoc->document()->isRedoAvailable()) {
            edtDoc->redo();
            return true;
        }
        return HandleFormKey(aEvent);
    }
    // The commands' keys, when they arrive as key presses (a main window may
    // keep its menu keys from the shortcut system while the editor is focused).
    if (mods & (Qt::ControlModifier | Qt::AltModifier)
        || (aEvent->key() >= Qt::Key_F1 && aEvent->key() <= Qt::Key_F35)) {
        const QKeySequence seq(QKeyCombination(mods, Qt::Key(aEvent->key())));
        if (FCommands->TriggerShortcut(seq))
            return true;
    }
    if ((aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) && !(mods & Qt::ControlModifier)) {
        const bool back = aEvent->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (ChangeListLevel(back ? -1 : 1))
            return true;
    }
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        DetectUrlBeforeCaret();
        return false;
    }
    const QString text = aEvent->text();
    if (text == QLatin1String(" ") || text == QLatin1String(",") || text == QLatin1String(";")
        || text == QLatin1String("\t"))
        DetectUrlBeforeCaret();
    return false;
}

bool TfrmDocEditor::ChangeListLevel(int aDelta)
{
    QTextCursor c = edtDoc->textCursor();
    QTextList* list = c.block().textList();
    if (c.hasSelection() || c.positionInBlock() != 0 || !list || edtDoc->isReadOnly())
        return false;
    const QTextListFormat fmt = list->format();
    const int level = fmt.indent() + aDelta;
    c.beginEditBlock();
    if (level < 1) {
        QTextBlockFormat bf = c.blockFormat();
        list->remove(c.block());
        bf.setObjectIndex(-1);
        bf.setIndent(0);
        c.setBlockFormat(bf);
    } else {
        // Join the list of that level just above, when the items run on from it.
        QTextList* target = nullptr;
        for (QTextBlock b = c.block().previous(); b.isValid() && b.textList(); b = b.previous()) {
            const int indent = b.textList()->format().indent();
            if (indent == level) {
                target = b.textList();
                break;
            }
            if (indent < level)
                break;
        }
        if (target) {
            target->add(c.block());
        } else {
            QTextListFormat next = fmt;
            next.setIndent(level);
            static const QTextListFormat::Style bullets[]
                = { QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare };
            static const QTextListFormat::Style numbers[] = { QTextListFormat::ListDecimal,
                QTextListFormat::ListLowerAlpha, QTextListFormat::ListLowerRoman };
            // Qt numbers its list styles downwards: decimal and below are numbered.
            const bool numbered = fmt.style() <= QTextListFormat::ListDecimal;
            next.setStyle(numbered ? numbers[(level - 1) % 3] : bullets[(level - 1) % 3]);
            c.createList(next);
        }
    }
    c.endEditBlock();
    return true;
}

bool TfrmDocEditor::DetectUrlBeforeCaret()
{
    QTextCursor c = edtDoc->textCursor();
    if (c.hasSelection() || edtDoc->isReadOnly())
        return false;
    const QString before = c.block().text().left(c.positionInBlock());
    qsizetype start = before.size();
    while (start > 0 && !before.at(start - 1).isSpace())
        --start;
    const QString word = before.mid(start);
    static const QRegularExpression url(
        QStringLiteral("^(?:(?:https?|ftp)://[^\\s]+|www\\.[^\\s]+\\.[^\\s]+|mailto:[^\\s]+@[^\\s]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (word.isEmpty() || !url.match(word).hasMatch())
        return false;
    QTextCursor range(edtDoc->document());
    range.setPosition(c.block().position() + int(start));
    range.setPosition(c.position(), QTextCursor::KeepAnchor);
    if (range.charFormat().isAnchor())
        return false;
    const QTextCharFormat plain = c.charFormat();
    range.mergeCharFormat(FCommands->LinkFormat(word.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
            ? QStringLiteral("http://") + word
            : word));
    // Typing goes on after the link in plain text.
    QTextCharFormat after = plain;
    after.setAnchor(false);
    after.clearProperty(QTextFormat::AnchorHref);
    edtDoc->setTextCursor(c);
    edtDoc->setCurrentCharFormat(after);
    return true;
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
    const bool on = GetAppSetting().EnableDocLiveSpelling && TdmEditorGlobals::Instance();
    if (QAction* a = Action(QStringLiteral("actLiveSpelling")))
        a->setChecked(GetAppSetting().EnableDocLiveSpelling);
    if (on && !FSpellHighlighter) {
        FSpellHighlighter = new TmtDocSpellHighlighter(edtDoc->document(), [](const QString& aWord) {
            TdmEditorGlobals* g = TdmEditorGlobals::Instance();
            return !g || g->IsWordSpellingCorrect(aWord);
        });
    } else if (!on && FSpellHighlighter) {
        delete FSpellHighlighter.data();
    }
}
