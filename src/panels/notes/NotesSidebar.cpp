#include "panels/notes/NotesSidebar.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtOutOfMemoryU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzWaitU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUiUtils.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtIconFontImageListU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/notes/mtNotesLoaderU.h"
#include "panels/notes/mtNotesWriteBackU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "platform/mtExceptions.h"
#include "platform/mtIconFont.h"
#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pictures and palette shared with the document editor.
using namespace RichTextUi;
QIcon IconOf(int aCode) { return RichTextUi::Icon(aCode); }

void ClipboardDidNotAnswer() { mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("sClipboardNoAnswer"))); }

} // namespace

TfrmNotesSidebar::TfrmNotesSidebar()
    : TfrmBaseSidebar(nullptr)
    , FEditor(new TmtNotesEditor(this))
    , FToolBar(new QToolBar(QStringLiteral("Notes"), this))
{
    setObjectName(QStringLiteral("frmNotesSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_NotesSidebar_Caption")));
    FToolBar->setObjectName(QStringLiteral("tbNotes"));
    FToolBar->setIconSize(QSize(ScaleControlSize(20), ScaleControlSize(20)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FToolBar);
    // What keeps notes from being edited (shown otherwise than stored).
    FLblMessage = new QLabel(this);
    FLblMessage->setObjectName(QStringLiteral("lblMessage"));
    FLblMessage->setWordWrap(true);
    FLblMessage->setMargin(6);
    FLblMessage->setStyleSheet(QStringLiteral("background:#FFF4CE;color:#5D4000;"));
    FLblMessage->hide();
    layout->addWidget(FLblMessage);
    layout->addWidget(FEditor, 1);

    CreateActions();
    CreateToolBar();

    const TmmAppSetting& s = GetAppSetting();
    FEditor->setLineWrapMode(s.NotesEditorAutoWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    ActionByName(QStringLiteral("actToggleWordWrap"))->setChecked(s.NotesEditorAutoWordWrap);
    QFont f(s.DefaultNoteFontName);
    f.setPointSize(std::max(1, s.DefaultNoteFontSize));
    FEditor->document()->setDefaultFont(f);

    connect(FEditor, &QTextEdit::textChanged, this, &TfrmNotesSidebar::UpdateUndoState);
    connect(FEditor->document(), &QTextDocument::undoAvailable, this, &TfrmNotesSidebar::UpdateUndoState);
    connect(FEditor->document(), &QTextDocument::redoAvailable, this, &TfrmNotesSidebar::UpdateUndoState);
    connect(FEditor, &QTextEdit::cursorPositionChanged, this, &TfrmNotesSidebar::UpdateToolbarState);
    connect(FEditor, &QTextEdit::currentCharFormatChanged, this, &TfrmNotesSidebar::UpdateToolbarState);
    connect(FEditor, &TmtNotesEditor::EscapePressed, this, &TfrmNotesSidebar::OnEscape);
    connect(FEditor->Loader(), &TmtNotesLoader::Loaded, this, &TfrmNotesSidebar::NotesLoaded);
    FWriteBack = new TmtNotesWriteBack(FEditor);
    connect(FEditor, &TmtNotesEditor::UrlClicked, this, [](const QString& aUrl) {
        QString url = aUrl;
        if (url.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            url.prepend(QLatin1String("http://"));
        TmtHelperFiles::ShellOpenUrl(url, true, false);
    });
    connect(FEditor, &TmtNotesEditor::FormatShortcut, this, [this](char aWhich) {
        const QString name = aWhich == 'B' ? QStringLiteral("actBold")
            : aWhich == 'I'                ? QStringLiteral("actItalic")
                                           : QStringLiteral("actUnderline");
        ActionByName(name)->trigger(); // toggles the checked item and applies it
    });
    if (QClipboard* cb = QGuiApplication::clipboard())
        connect(cb, &QClipboard::dataChanged, this, [this] {
            // Another program is not asked what it holds (it may never
            // answer): the paste reads it.
            const bool can = KzClipboardHeldByOtherProgram() || FEditor->canPaste();
            ActionByName(QStringLiteral("actPaste"))->setEnabled(can);
            ActionByName(QStringLiteral("actPasteSpecial"))->setEnabled(can);
        });

    // Shortcuts stay with the main window's menus; the toolbar's actions are
    // inert until the keyboard focus enters the sidebar.
    for (QAction* a : findChildren<QAction*>())
        a->setShortcut(QKeySequence());
    FocusLeftForm();
    UpdateEditorAvailability(nullptr);
    // Live spelling is on from the start; the dictionary loads on a worker
    // thread, and the text is checked again once it is there.
    connect(&EditorGlobals(), &TdmEditorGlobals::DictionaryChanged, this, [this] {
        if (FEditor->Highlighter()->LiveSpelling())
            FEditor->Highlighter()->rehighlight();
    });
    if (GetAppSetting().EnableDocLiveSpelling) {
        FEditor->Highlighter()->SetLiveSpelling(true);
        EditorGlobals().LoadDictionaryInBackground();
    }
}

TfrmNotesSidebar::~TfrmNotesSidebar()
{
    Forget(this);
    if (FFindDialog)
        delete FFindDialog.data();
}

// ------------------------------------------------------------------ actions

QAction* TfrmNotesSidebar::AddAction(
    const QString& aName, const QString& aCaption, int aIcon, bool aCheckable)
{
    auto* a = new QAction(IconOf(aIcon), aCaption, this);
    a->setObjectName(aName);
    a->setCheckable(aCheckable);
    QString tip = aCaption;
    tip.remove(u'&');
    a->setToolTip(tip.trimmed());
    return a;
}

QAction* TfrmNotesSidebar::ActionByName(const QString& aName) const
{
    for (QAction* a : findChildren<QAction*>(aName, Qt::FindDirectChildrenOnly))
        return a;
    return nullptr;
}

void TfrmNotesSidebar::CreateActions()
{
    const auto onTrigger = [this](QAction* a, auto aSlot) { connect(a, &QAction::triggered, this, aSlot); };
    onTrigger(AddAction(QStringLiteral("actUndo"), QStringLiteral("&Undo"), icUndo), [this] {
        FEditor->undo();
        UpdateUndoState();
        UpdateToolbarState();
        FocusEditorIfPossible();
    });
    onTrigger(AddAction(QStringLiteral("actRedo"), QStringLiteral("&Redo"), icRedo), [this] {
        FEditor->redo();
        UpdateUndoState();
        UpdateToolbarState();
        FocusEditorIfPossible();
    });
    onTrigger(AddAction(QStringLiteral("actCut"), QStringLiteral("Cu&t"), icCut), [this] { FEditor->cut(); });
    onTrigger(
        AddAction(QStringLiteral("actCopy"), QStringLiteral("&Copy"), icCopy), [this] { FEditor->copy(); });
    onTrigger(AddAction(QStringLiteral("actPaste"), QStringLiteral("&Paste"), icPaste),
        [this] { FEditor->PasteClipboard(); });
    // Paste special: the clipboard's plain text only, within the editor's limits.
    onTrigger(
        AddAction(QStringLiteral("actPasteSpecial"), QStringLiteral("Paste &Special..."), icPasteSpecial),
        [this] {
            QString text;
            const TKzClipboardSnapshot clip = KzClipboardForPaste(kcwText);
            if (!clip.Answered)
                ClipboardDidNotAnswer();
            else if (clip.Data)
                text = clip.Data->text();
            if (!text.isEmpty() && !FEditor->isReadOnly())
                FEditor->ImportContent(TmtDocImportSource::ClipboardText(text));
            FocusEditorIfPossible();
        });
    onTrigger(AddAction(QStringLiteral("actSelectAll"), QStringLiteral("Select &All"), icSelectAll), [this] {
        FEditor->selectAll();
        FocusEditorIfPossible();
    });
    onTrigger(
        AddAction(QStringLiteral("acfFind"), QStringLiteral("&Find..."), icFind), [this] { DoFind(false); });
    onTrigger(AddAction(QStringLiteral("actFindNext"), QStringLiteral("Find &Next"), icFindNext),
        [this] { DoFindNext(); });
    onTrigger(AddAction(QStringLiteral("actReplace"), QStringLiteral("&Replace..."), icReplace),
        [this] { DoFind(true); });
    onTrigger(AddAction(QStringLiteral("actOpen"), QStringLiteral("&Load From File..."), icOpen),
        [this] { DoLoadFromFile(); });
    onTrigger(AddAction(QStringLiteral("actFontDialog"), QStringLiteral("Font..."), icFont),
        [this] { DoFontDialog(); });

    const auto styleBit = [this](const QString& aName, const QString& aCaption, int aIcon, auto aSet) {
        QAction* a = AddAction(aName, aCaption, aIcon, true);
        connect(a, &QAction::triggered, this, [this, a, aSet] {
            if (FUpdating)
                return;
            QTextCharFormat f;
            aSet(f, a->isChecked());
            ApplyCharFormat(f);
            FocusEditorIfPossible();
        });
    };
    styleBit(QStringLiteral("actBold"), QStringLiteral("Bold"), icBold,
        [](QTextCharFormat& f, bool bold) { f.setFontWeight(bold ? QFont::Bold : QFont::Normal); });
    styleBit(QStringLiteral("actItalic"), QStringLiteral("Italic"), icItalic,
        [](QTextCharFormat& f, bool italic) { f.setFontItalic(italic); });
    styleBit(QStringLiteral("actUnderline"), QStringLiteral("Underline"), icUnderline,
        [](QTextCharFormat& f, bool underline) { f.setFontUnderline(underline); });

    FAlignGroup = new QActionGroup(this);
    const struct {
        const char* Name;
        const char* Caption;
        int Icon;
        Qt::Alignment Align;
    } aligns[] = { { "actAlignLeft", "Align Left", icAlignLeft, Qt::AlignLeft | Qt::AlignAbsolute },
        { "actAlignCenter", "Align Center", icAlignCenter, Qt::AlignHCenter },
        { "actAlignRight", "Align Right", icAlignRight, Qt::AlignRight | Qt::AlignAbsolute },
        { "actAlignJustify", "Justify", icAlignJustify, Qt::AlignJustify } };
    for (const auto& al : aligns) {
        QAction* a = AddAction(QLatin1String(al.Name), QLatin1String(al.Caption), al.Icon, true);
        FAlignGroup->addAction(a);
        const Qt::Alignment align = al.Align;
        connect(a, &QAction::triggered, this, [this, a, align] {
            if (FAlignButton)
                FAlignButton->setDefaultAction(a);
            if (FUpdating)
                return;
            FEditor->setAlignment(align);
            FocusEditorIfPossible();
        });
    }

    const auto script = [this] {
        if (FUpdating)
            return;
        QTextCharFormat f;
        if (ActionByName(QStringLiteral("actSuperscript"))->isChecked())
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (ActionByName(QStringLiteral("actSubscript"))->isChecked())
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else
            f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        ApplyCharFormat(f);
        FocusEditorIfPossible();
    };
    QAction* sup
        = AddAction(QStringLiteral("actSuperscript"), QStringLiteral("Superscript"), icSuperscript, true);
    QAction* sub = AddAction(QStringLiteral("actSubscript"), QStringLiteral("Subscript"), icSubscript, true);
    connect(sup, &QAction::triggered, this, [sub, script](bool checked) {
        if (checked)
            sub->setChecked(false);
        script();
    });
    connect(sub, &QAction::triggered, this, [sup, script](bool checked) {
        if (checked)
            sup->setChecked(false);
        script();
    });

    onTrigger(AddAction(QStringLiteral("actBullets"), QStringLiteral("Bullets"), icBullets, true), [this] {
        if (FUpdating)
            return;
        QTextCursor c = FEditor->textCursor();
        c.beginEditBlock();
        if (QTextList* list = c.currentList()) {
            // Out of the list: the paragraph keeps its text.
            list->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
        }
        c.endEditBlock();
        FocusEditorIfPossible();
    });
    AddAction(QStringLiteral("actEditObjProps"), QStringLiteral("Object Properties"), icObjProps)
        ->setEnabled(false);
    // Embedded (OLE) objects do not exist here: these two stay disabled.
    AddAction(QStringLiteral("actObjProperties"), QStringLiteral("&Object Properties"), icObjProps)
        ->setEnabled(false);
    QAction* obj = AddAction(
        QStringLiteral("actInsertObject"), QStringLiteral("Insert Object (Excel, MS Graph...)  "), icObject);
    obj->setEnabled(false);
    obj->setVisible(false);
    onTrigger(AddAction(QStringLiteral("actInsertPicture"), QStringLiteral("&Insert Picture"), icPicture),
        [this] { DoInsertPicture(); });
    onTrigger(AddAction(QStringLiteral("actCheckSpell"), QStringLiteral("C&heck Spell"), icSpell),
        [this] { DoCheckSpell(); });
    QAction* date = AddAction(QStringLiteral("actInsertDate"), QStringLiteral("Insert &Date"), 0);
    onTrigger(date, [this] {
        FEditor->insertPlainText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        FocusEditorIfPossible();
    });
    QAction* time = AddAction(QStringLiteral("actInsertTime"), QStringLiteral("Insert &Time"), 0);
    onTrigger(time, [this] {
        FEditor->insertPlainText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
        FocusEditorIfPossible();
    });
    AddAction(QStringLiteral("actPrevTopic"), QStringLiteral("&Previous Topic"), icPrev)->setVisible(false);
    AddAction(QStringLiteral("actNextTopic"), QStringLiteral("&Next Topic"), icNext)->setVisible(false);
    QAction* table = AddAction(QStringLiteral("actInsertTable"), QStringLiteral("Insert &Table"), icTable);
    table->setVisible(false);
    onTrigger(table, [this] { FocusEditorIfPossible(); });
    onTrigger(
        AddAction(QStringLiteral("actToggleWordWrap"), QStringLiteral("Auto &Word Wrap"), icWordWrap, true),
        [this] {
            const bool wrap = FEditor->lineWrapMode() == QTextEdit::NoWrap;
            FEditor->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
            ActionByName(QStringLiteral("actToggleWordWrap"))->setChecked(wrap);
            GetAppSetting().NotesEditorAutoWordWrap = wrap;
            FocusEditorIfPossible();
        });
    onTrigger(AddAction(QStringLiteral("actDefaultFont"), QStringLiteral("&Default Font Name && Size..."),
                  icDefaultFont),
        [this] { DoDefaultFont(); });
}

QToolButton* TfrmNotesSidebar::ColorButton(const QString& aName, bool aBackground)
{
    auto* btn = new QToolButton(FToolBar);
    btn->setObjectName(aName);
    btn->setPopupMode(QToolButton::MenuButtonPopup);
    btn->setIcon(IconOf(aBackground ? icBackColor : icFontColor));
    btn->setToolTip(aBackground ? QStringLiteral("Background Color") : QStringLiteral("Font Color"));
    auto* menu = new QMenu(btn);
    menu->addAction(QStringLiteral("Default"), this, [this, aBackground] {
        const QColor c
            = aBackground ? QColor(Qt::white) : QApplication::palette().color(QPalette::WindowText);
        (aBackground ? FBackColor : FFontColor) = c;
        ApplyColor(c, aBackground);
    });
    menu->addSeparator();
    for (const QColor& c : PaletteColors())
        menu->addAction(SwatchIcon(c), c.name(), this, [this, c, aBackground] {
            (aBackground ? FBackColor : FFontColor) = c;
            ApplyColor(c, aBackground);
        });
    menu->addSeparator();
    menu->addAction(QStringLiteral("More Colors..."), this, [this, aBackground] {
        TdmEditorGlobals::PrepareColorDialog(nullptr);
        const QColor c = QColorDialog::getColor(aBackground ? FBackColor : FFontColor, this);
        if (!c.isValid())
            return;
        (aBackground ? FBackColor : FFontColor) = c;
        ApplyColor(c, aBackground);
    });
    btn->setMenu(menu);
    connect(btn, &QToolButton::clicked, this,
        [this, aBackground] { ApplyColor(aBackground ? FBackColor : FFontColor, aBackground); });
    return btn;
}

void TfrmNotesSidebar::CreateToolBar()
{
    const auto add = [this](const char* aName) { FToolBar->addAction(ActionByName(QLatin1String(aName))); };
    add("actBold");
    add("actItalic");
    add("actUnderline");
    add("actBullets");
    FAlignButton = new QToolButton(FToolBar);
    FAlignButton->setObjectName(QStringLiteral("btnAlign"));
    FAlignButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto* alignMenu = new QMenu(FAlignButton);
    alignMenu->addActions(FAlignGroup->actions());
    FAlignButton->setMenu(alignMenu);
    FAlignButton->setDefaultAction(FAlignGroup->actions().first());
    FToolBar->addWidget(FAlignButton);
    FToolBar->addWidget(ColorButton(QStringLiteral("btnFontColor"), false));
    FToolBar->addWidget(ColorButton(QStringLiteral("btnBackColor"), true));
    add("actFontDialog");
    add("actDefaultFont");
    add("actToggleWordWrap");
    add("actSuperscript");
    add("actSubscript");
    add("actPrevTopic");
    FZoomBox = new QComboBox(FToolBar);
    FZoomBox->setObjectName(QStringLiteral("cbZoom"));
    FZoomBox->setEditable(true);
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    FZoomBox->addItems(
        { QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
            QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%") });
    FZoomBox->setCurrentText(QStringLiteral("100%"));
    connect(FZoomBox, &QComboBox::textActivated, this, &TfrmNotesSidebar::SetEditorZoom);
    QAction* zoomAction = FToolBar->addWidget(FZoomBox);
    zoomAction->setVisible(false); // the zoom box is not offered on the toolbar
    add("actNextTopic");
    FToolBar->addSeparator();
    add("actUndo");
    add("actRedo");
    add("actCopy");
    add("actCut");
    add("actPaste");
    add("actPasteSpecial");
    add("actSelectAll");
    FToolBar->addSeparator();
    add("acfFind");
    add("actFindNext");
    add("actReplace");
    add("actInsertPicture");
    add("actInsertTable");
    add("actCheckSpell");
    add("actOpen");
    add("actObjProperties");
    add("actInsertObject");
    // The editor's own commands: ProcessShortcut leaves them to the editor.
    for (const char* name : { "actUndo", "actRedo", "actCopy", "actCut", "actPaste", "actSelectAll" })
        ActionByName(QLatin1String(name))->setData(-1);

    auto* popup = new QMenu(FEditor);
    popup->setObjectName(QStringLiteral("pmEditor"));
    for (const char* name : { "actCopy", "actCut", "actPaste", "actPasteSpecial", "actSelectAll",
             "actInsertDate", "actInsertTime" })
        popup->addAction(ActionByName(QLatin1String(name)));
    RunItemsAfterClose(popup);
    FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FEditor, &QWidget::customContextMenuRequested, this,
        [this, popup](const QPoint& p) { popup->popup(FEditor->viewport()->mapToGlobal(p)); });
}

// ------------------------------------------------------------------ formatting

void TfrmNotesSidebar::ApplyCharFormat(const QTextCharFormat& aFormat)
{
    // The selection, or the word at the caret when nothing is selected.
    QTextCursor c = FEditor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    if (c.hasSelection())
        c.mergeCharFormat(aFormat);
    FEditor->mergeCurrentCharFormat(aFormat);
}

void TfrmNotesSidebar::ApplyColor(const QColor& aColor, bool aBackground)
{
    QTextCharFormat f;
    if (aBackground)
        f.setBackground(aColor);
    else
        f.setForeground(aColor);
    ApplyCharFormat(f);
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::UpdateToolbarState()
{
    FUpdating = true;
    QTextCursor c = FEditor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    const QTextCharFormat f = c.hasSelection() ? c.charFormat() : FEditor->currentCharFormat();
    // charFormat of a selection is the format before its end; take the editor's for a caret.
    const QTextCharFormat cf = FEditor->textCursor().hasSelection() ? FEditor->currentCharFormat() : f;
    ActionByName(QStringLiteral("actBold"))->setChecked(cf.fontWeight() >= QFont::DemiBold);
    ActionByName(QStringLiteral("actItalic"))->setChecked(cf.fontItalic());
    ActionByName(QStringLiteral("actUnderline"))->setChecked(cf.fontUnderline());
    ActionByName(QStringLiteral("actBullets"))->setChecked(FEditor->textCursor().currentList() != nullptr);
    ActionByName(QStringLiteral("actSuperscript"))
        ->setChecked(cf.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    ActionByName(QStringLiteral("actSubscript"))
        ->setChecked(cf.verticalAlignment() == QTextCharFormat::AlignSubScript);
    const Qt::Alignment a = FEditor->alignment();
    const char* name = (a & Qt::AlignJustify) ? "actAlignJustify"
        : (a & Qt::AlignHCenter)              ? "actAlignCenter"
        : (a & Qt::AlignRight)                ? "actAlignRight"
                                              : "actAlignLeft";
    QAction* al = ActionByName(QLatin1String(name));
    al->setChecked(true);
    if (FAlignButton)
        FAlignButton->setDefaultAction(al);
    ActionByName(QStringLiteral("actEditObjProps"))->setEnabled(false);
    FUpdating = false;
}

void TfrmNotesSidebar::UpdateUndoState()
{
    QTextDocument* doc = FEditor->document();
    QAction* undo = ActionByName(QStringLiteral("actUndo"));
    QAction* redo = ActionByName(QStringLiteral("actRedo"));
    undo->setEnabled(doc->isUndoAvailable());
    redo->setEnabled(doc->isRedoAvailable());
    // Qt keeps no kind per undo step, so the captions carry no kind name.
    undo->setText(GetLangStr(QStringLiteral("s_NotesSidebar_Undo")));
    redo->setText(GetLangStr(QStringLiteral("s_NotesSidebar_Redo")));
}

void TfrmNotesSidebar::FocusEditorIfPossible()
{
    if (FEditor->isEnabled() && FEditor->isVisible())
        FEditor->setFocus();
}

void TfrmNotesSidebar::ShowInfo(const QString& aMsg)
{
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app && app->Services().GlobalData)
        app->Services().GlobalData->ShowInfo(aMsg, QString(), 4);
    else
        UiService().ShowNotification(aMsg, ntInfo, 4000);
}

// ------------------------------------------------------------------ binding

void TfrmNotesSidebar::SetTopic(TmmTopic* aTopic)
{
    if (FTopic == aTopic)
        return;
    // Notes written back meanwhile are stored first (in the topic they were
    // written for); the notes of the topic before stop coming in; what the
    // editor shows until the new topic's notes are read is never written (it
    // is not modified).
    FWriteBack->Finish();
    FEditor->Loader()->Reset();
    FEditor->setReadOnly(false);
    FLblMessage->hide();
    FWriteFailed = false;
    FTopic = aTopic;
    setEnabled(aTopic != nullptr);
    FEditor->setEnabled(aTopic != nullptr);
    FNotesRead = false;
    FShownNotes = QByteArray();
}

void TfrmNotesSidebar::ReadNotesFromSelectedTopic(bool aForcedRead)
{
    if (!FTopic || (FNotesRead && !aForcedRead))
        return;
    // A hidden panel reads nothing: the notes are read when it shows
    // (showEvent), or when a command needs them (EnsureNotesIn).
    if (!isVisible()) {
        FNotesRead = false;
        return;
    }
    ReadNotesNow();
}

void TfrmNotesSidebar::ReadNotesNow()
{
    // Notes written back meanwhile are stored before the editor shows others.
    FWriteBack->Finish();
    const QByteArray* notes = FTopic->GetExtraNotes();
    // Notes shown as they are stored, unchanged and not coming in: read again
    // they would show the same.
    if (notes && FNotesRead && !FEditor->document()->isModified() && !FEditor->Loader()->Loading()
        && FEditor->Loader()->ShownAsStored() && FShownNotes.isSharedWith(*notes))
        return;
    FLblMessage->hide();
    FNotesRead = true;
    if (notes) {
        FShownNotes = *notes;
        FEditor->LoadStored(*notes);
    } else {
        FShownNotes = QByteArray();
        FEditor->Loader()->Reset();
        FEditor->setReadOnly(false);
        const TmmAppSetting& s = GetAppSetting();
        FEditor->ClearWithFont(s.DefaultNoteFontName, s.DefaultNoteFontSize);
        if (!FTopic->GetExtraNotesText().isEmpty())
            // Notes kept as text only (no stream): shown, and stored as RTF on the next write.
            FEditor->LoadStored(FTopic->GetExtraNotesText().toUtf8());
    }
    UpdateUndoState();
    UpdateToolbarState();
}

void TfrmNotesSidebar::EnsureNotesIn()
{
    if (!FTopic)
        return;
    if (!FNotesRead)
        ReadNotesNow();
    FEditor->Loader()->Finish();
}

void TfrmNotesSidebar::NotesLoaded()
{
    const TmtNotesLoader* loader = FEditor->Loader();
    QStringList why;
    if (const std::exception_ptr failure = loader->Failure())
        why << (MtIsOutOfMemory(failure)
                ? GetLangStr(QStringLiteral("sNotesMemoryRanOut"))
                : GetLangStrFmt(QStringLiteral("sNotesUnreadable"), { MtExceptionText(failure) }));
    if (loader->Cut())
        why << GetLangStrFmt(QStringLiteral("sNotesParagraphTooLong"),
            { QLocale().toString(TmtNotesLoader::ParagraphCharacters()),
                QLocale().toString(TmtNotesLoader::ParagraphRuns()) });
    if (loader->PicturesLeftOut())
        why << GetLangStrFmt(QStringLiteral("sNotesPicturesLeftOut"),
            { QLocale().toString(TmtNotesLoader::PicturePixels() / 1000000) });
    if (why.isEmpty()) {
        FLblMessage->hide();
    } else {
        why << GetLangStr(QStringLiteral("sNotesKeptUnchanged"));
        FLblMessage->setText(why.join(u' '));
        FLblMessage->show();
    }
    UpdateUndoState();
    UpdateToolbarState();
}

bool TfrmNotesSidebar::NotesEditable() const
{
    return !FEditor->Loader()->Loading() && FEditor->Loader()->ShownAsStored();
}

bool TfrmNotesSidebar::WriteNotesToTopic()
{
    // One written back meanwhile (this is a call from inside its wait) is
    // stored first; what is modified after it is written now.
    FWriteBack->Finish();
    // Notes coming in, or shown otherwise than stored, are not edited: the
    // topic keeps its notes as they are.
    if (!FTopic || !NotesEditable() || !FEditor->document()->isModified())
        return false;
    TmmTopic* topic = FTopic;
    if (!topic->GetDoc())
        return false;
    const QPointer<TfrmNotesSidebar> self(this);
    // What is edited while long notes are written (the window goes on
    // meanwhile) is written right after them.
    do {
        std::exception_ptr failure;
        const bool stored = FWriteBack->Write(topic, failure);
        if (!self)
            return false;
        FWriteFailed = failure != nullptr;
        if (failure) {
            // The topic keeps what it held; the editor stays modified and the
            // notes are written again at the next turn, save or close.
            // Told once the write's wait has ended (this may run inside
            // another's): the keys typed meanwhile are not its answer.
            TKzWait::AfterWaits([text = GetLangStrFmt(QStringLiteral("sNotesWriteFailed"),
                                     { topic->GetText().join(u' ').trimmed(), MtExceptionText(failure) })] {
                UiService().MessageBox(text, QString(), MB_OK | MB_ICONERROR);
            });
            return false;
        }
        if (!stored)
            return false;
    } while (FTopic == topic && NotesEditable() && FEditor->document()->isModified());
    return true;
}

QByteArray TfrmNotesSidebar::SaveToStream() const { return FEditor->SaveRtf(); }

bool TfrmNotesSidebar::HasUnstoredEdits(const TMindMap* aMindMap) const
{
    return FWriteFailed && FTopic && aMindMap && FTopic->GetDoc() == aMindMap
        && FEditor->document()->isModified();
}

void TfrmNotesSidebar::UpdateEditorAvailability(TMindMap* aMap)
{
    // A selection of relationship lines only holds no topic to take notes:
    // the same hint as no selection (stops at the first topic it meets).
    const bool anyTopic = aMap && aMap->HasSelectedTopic();
    const QString pad(80, u' ');
    // A hint that shows already stays: every notification of the map comes
    // here, and setting the text lays the editor out again.
    const auto showHint = [this](const QString& aHint) {
        FEditor->Loader()->Reset();
        if (FEditor->isEnabled() || FEditor->toPlainText() != aHint)
            FEditor->ShowHintText(aHint);
        FEditor->setEnabled(false);
    };
    if (!anyTopic) {
        showHint(GetLangStr(QStringLiteral("SelATopicFirst")) + pad);
    } else if (aMap->IsSingleTopicSelected()) {
        FEditor->setEnabled(true);
        if (!FTopic) {
            FEditor->Loader()->Reset();
            FEditor->setReadOnly(false);
            FEditor->clear();
            FEditor->document()->setModified(false);
        }
    } else {
        showHint(GetLangStr(QStringLiteral("sMultiTopicSelected")) + pad);
    }
}

void TfrmNotesSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    // A change reported while notes are written back (from inside their
    // wait) finds them stored, before anything changes what the editor shows.
    FWriteBack->Finish();
    // The set is the document's own and a nested pass may change it.
    const TUpdateStatusTypes changes = aStatus;
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    auto* map = dynamic_cast<TMindMap*>(aDoc);
    if (!map)
        return;
    TmtDrawingDoc* topicDoc = FTopic ? FTopic->GetDoc() : nullptr;
    // Another open map that is neither active nor holding the bound topic
    // (a background save, say) does not take the editor over.
    if (CurrentMindMap() && map != CurrentMindMap() && aDoc != topicDoc)
        return;

    // A bound topic that leaves the map writes its notes while it still lives.
    if (FTopic && changes.Contains(ustGlyphRemoved) && relatedGlyphs && relatedGlyphs->Contains(FTopic)) {
        WriteNotesToTopic();
        SetTopic(nullptr);
        topicDoc = nullptr;
    }

    // Notes that could not be written stay with their topic, shown and
    // modified, until they are (each turn, save or close tries again); only
    // a map that closes lets them go.
    const auto unstored = [&] {
        return FWriteFailed && FTopic && FEditor->document()->isModified()
            && !changes.ContainsAny({ ustAboutToClose, ustAfterClose });
    };
    if (!unstored())
        UpdateEditorAvailability(map);

    // Notes whose writing failed when the close began are not tried again as
    // the map goes: the person was asked and chose to close without them.
    const bool closingWithout = FWriteFailed && changes.Contains(ustAboutToClose);
    if (FTopic && !closingWithout
        && (changes.Contains(ustBeforeTopicSelectionChanged) || aDoc != topicDoc
            || changes.ContainsAny({ ustAboutToSave, ustBeforeExport, ustBeforeClose, ustAboutToClose })))
        WriteNotesToTopic();
    if (unstored())
        return;

    const auto singleTopic = [map]() -> TmmTopic* {
        TmtGlyphSelection* sel = map->GetSelectedGlyphs();
        return sel->Count() == 1 ? dynamic_cast<TmmTopic*>(sel->Items(0)) : nullptr;
    };
    if (FTopic
        && (changes.ContainsAny({ ustTopicSelectionChanged, ustAboutToClose }) || aDoc != FTopic->GetDoc()
            || singleTopic() != FTopic))
        SetTopic(nullptr);

    if (changes.ContainsAny({ ustTopicSelectionChanged, ustBecomeActive, ustObserverRegistered }) || !FTopic
        || aDoc != FTopic->GetDoc()) {
        if (changes.ContainsAny({ ustAboutToClose, ustAfterClose }))
            return; // a closing map binds nothing
        if (TmmTopic* t = singleTopic()) {
            SetTopic(t);
            ReadNotesFromSelectedTopic(false);
        }
    }
}

// ------------------------------------------------------------------ operations

bool TfrmNotesSidebar::PasteFromClipboard()
{
    if (!FTopic)
        return false;
    EnsureNotesIn();
    if (!FEditor->PasteClipboard())
        return false;
    return WriteNotesToTopic();
}

void TfrmNotesSidebar::AppendStringToNotes(const QString& aText)
{
    EnsureNotesIn();
    if (!NotesEditable()) {
        // Notes shown otherwise than stored take nothing: the text would
        // reach the topic with what they leave out.
        UiService().ShowNotification(FLblMessage->text(), ntWarning, 8000);
        return;
    }
    QTextCursor c(FEditor->document());
    c.movePosition(QTextCursor::End);
    if (!FEditor->document()->isEmpty())
        c.insertBlock();
    c.insertText(aText);
    FEditor->document()->setModified(true);
    WriteNotesToTopic();
}

ImtEditControl* TfrmNotesSidebar::NotesEditor()
{
    EnsureNotesIn();
    return FEditor;
}

bool TfrmNotesSidebar::FindAndSelectText(const QString& aText)
{
    if (aText.isEmpty())
        return false;
    EnsureNotesIn();
    const QTextCursor found = FEditor->document()->find(aText, 0);
    if (found.isNull())
        return false;
    FEditor->setTextCursor(found);
    FEditor->ensureCursorVisible();
    return true;
}

void TfrmNotesSidebar::ResetZoomFactor() { FZoomBox->setCurrentText(QStringLiteral("100%")); }

void TfrmNotesSidebar::SetEditorZoom(const QString& aText)
{
    QString t = aText.trimmed();
    if (t.endsWith(u'%'))
        t.chop(1);
    bool ok = false;
    int zoom = t.trimmed().toInt(&ok);
    if (!ok)
        zoom = 100;
    zoom = std::clamp(zoom, 50, 300);
    if (zoom != FEditor->ZoomPercent())
        FEditor->SetZoomPercent(zoom);
}

bool TfrmNotesSidebar::ProcessShortcut(const QKeySequence& aShortcut)
{
    bool result = false;
    if (FActionsSuspended)
        return false;
    for (QAction* a : FToolBar->actions()) {
        if (a->shortcut() != aShortcut || aShortcut.isEmpty())
            continue;
        if (a->isVisible() && a->isEnabled() && a->data().toInt() != -1) {
            a->trigger();
            result = true;
        }
    }
    return result;
}

QString TfrmNotesSidebar::ContentMessage() const
{
    return FLblMessage->isVisibleTo(this) ? FLblMessage->text() : QString();
}

void TfrmNotesSidebar::showEvent(QShowEvent* aEvent)
{
    TfrmBaseSidebar::showEvent(aEvent);
    // Notes bound while the panel was hidden are read now that it shows.
    if (FTopic && !FNotesRead)
        ReadNotesNow();
}

void TfrmNotesSidebar::SetFocus()
{
    if (!isEnabled() || !isVisible())
        return;
    setFocus();
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::FocusEnteredForm() { FActionsSuspended = false; }

void TfrmNotesSidebar::FocusLeftForm() { FActionsSuspended = true; }

void TfrmNotesSidebar::ScaleControlsForCurrentDpi()
{
    if (GetCurrentMonitorDpi() == 130)
        return;
    QFont f = FEditor->font();
    f.setPointSize(ScaleFontSize(9));
    FEditor->setFont(f);
}

void TfrmNotesSidebar::SetLiveSpelling(bool aOn)
{
    if (aOn && !EditorGlobals().EnsureDictionary())
        aOn = false;
    FEditor->Highlighter()->SetLiveSpelling(aOn);
}

// ------------------------------------------------------------------ commands

TfrmNotesFindDialog* TfrmNotesSidebar::FindDialog()
{
    if (!FFindDialog) {
        FFindDialog = new TfrmNotesFindDialog(FEditor, window());
        connect(FFindDialog, &TfrmNotesFindDialog::NotFound, this, [this](const QString& aText, bool aEver) {
            ShowInfo(aEver ? GetLangStr(QStringLiteral("s_NotesSidebar_NoMoreMatchIsFound"))
                           : GetLangStrFmt(QStringLiteral("s_NotesSidebar_TextNotFound"), { aText }));
        });
        connect(FFindDialog, &TfrmNotesFindDialog::Replaced, this, [this](int aCount) {
            if (aCount > 1)
                ShowInfo(GetLangStrFmt(QStringLiteral("s_NotesSidebar_ReplaceCount"), { aCount }));
        });
        connect(FFindDialog, &QDialog::finished, this, [this] { FocusEditorIfPossible(); });
    }
    return FFindDialog;
}

void TfrmNotesSidebar::DoFind(bool aReplace)
{
    FindDialog()->Start(aReplace, FEditor->textCursor().selectedText());
}

void TfrmNotesSidebar::DoFindNext()
{
    TfrmNotesFindDialog* dlg = FindDialog();
    if (dlg->FindText().isEmpty()) {
        DoFind(false);
        return;
    }
    dlg->FindNext();
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::DoLoadFromFile()
{
    const QString file = UiService().GetOpenFileName(QStringLiteral("Load From File"), QString(),
        QStringLiteral("Rich Text (*.rtf);;Text (*.txt);;All Files (*)"));
    if (file.isEmpty() || FEditor->isReadOnly())
        return;
    // Read as the document editor reads an inserted file: only a regular
    // file, within its limits, beside the window, with progress and Cancel;
    // what is refused is told with the file's name and the limit.
    const QPointer<TfrmNotesSidebar> self(this);
    if (FEditor->ImportContent(TmtDocImportSource::File(file)) && self)
        FEditor->document()->setModified(true);
    if (self)
        FocusEditorIfPossible();
}

void TfrmNotesSidebar::DoInsertPicture()
{
    const QString file = UiService().GetOpenFileName(QStringLiteral("Insert Picture"), QString(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;All Files (*)"));
    if (file.isEmpty())
        return;
    // Read within the pictures' bounds before a decoder sees it.
    const QImage img = TmtPictureReader::ReadFile(file, MtDocImportLimits().MaxFileBytes,
        TmmDocXml::kMaxPictureSide, MtDocImportLimits().MaxPicturePixels);
    if (img.isNull()) {
        UiService().MessageBox(
            QStringLiteral("%1 is not a picture.").arg(file), QString(), MB_OK | MB_ICONERROR);
        return;
    }
    // Through the clipboard's path, as a paste.
    QMimeData mime;
    mime.setImageData(img);
    FEditor->InsertMimeData(&mime);
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::DoCheckSpell()
{
    TmtApp* app = TmtApp::AccessInstance(0);
    IAppGlobalData* g = app ? app->Services().GlobalData : nullptr;
    if (!g)
        return;
    FEditor->moveCursor(QTextCursor::Start);
    if (g->CheckSpell(FEditor, true) && !g->GetSpellCheckStopped())
        ShowInfo(GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckFinished")));
    g->ResetSpellCheckStopped();
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::DoFontDialog()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FEditor->currentFont(), this);
    if (!ok)
        return;
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    ApplyCharFormat(f);
    FocusEditorIfPossible();
}

void TfrmNotesSidebar::DoDefaultFont()
{
    TmmAppSetting& s = GetAppSetting();
    QFont seed(s.DefaultNoteFontName);
    seed.setPointSize(std::max(1, s.DefaultNoteFontSize));
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, seed, this);
    if (!ok)
        return;
    s.DefaultNoteFontName = font.family();
    s.DefaultNoteFontSize = font.pointSize() > 0 ? font.pointSize() : s.DefaultNoteFontSize;
    ShowInfo(GetLangStr(QStringLiteral("sNotesDefaultFontIsSet")));
}

void TfrmNotesSidebar::OnEscape()
{
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app && app->Services().MainForm)
        app->Services().MainForm->HideNotesPanel_WhenFloating();
    WriteNotesToTopic();
    if (app)
        app->Views().FocusWorkingMap();
}
