#include "panels/docedit/mtDocEditorCommandsU.h"

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocEditorDialogsU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace RichTextUi;

namespace {

// One indent step: 360 twips (a quarter inch) in document pixels.
constexpr double kIndentStep = 24.0;
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 1638;

const QList<double>& FontSizes()
{
    static const QList<double> sizes = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    return sizes;
}

enum TColorTarget : int { ctText = 0, ctTextBack = 1, ctParaBack = 2 };

bool IsCharacterTemplate(const QString& aName)
{
    const TmtStyleTemplateKind kind = KzRichViewUtils::StyleTemplateKindOfName(aName);
    return kind == rvstkHyperlink || kind == rvstkFootnoteReference || kind == rvstkEndnoteReference;
}

} // namespace

TmtDocEditorCommands::TmtDocEditorCommands(QWidget* aForm, QTextEdit* aEdit, TmtDocStyleSheet* aSheet)
    : QObject(aForm)
    , FForm(aForm)
    , FEdit(aEdit)
    , FSheet(aSheet)
{
    FLastColor[ctText] = Qt::red;
    FLastColor[ctTextBack] = Qt::yellow;
    FLastColor[ctParaBack] = QColor(0xFF, 0xF4, 0xCE);
    CreateCommands();
    CreateBoxes();
    const auto update = [this] { UpdateState(); };
    connect(FEdit, &QTextEdit::cursorPositionChanged, this, update);
    connect(FEdit, &QTextEdit::selectionChanged, this, update);
    connect(FEdit, &QTextEdit::currentCharFormatChanged, this, update);
    connect(FEdit, &QTextEdit::undoAvailable, this, update);
    connect(FEdit, &QTextEdit::redoAvailable, this, update);
    connect(FEdit, &QTextEdit::copyAvailable, this, update);
}

QString TmtDocEditorCommands::Caption(const QString& aName)
{
    const QString s = GetLangStr(QStringLiteral("sDocEdit_") + aName);
    return s.isEmpty() ? aName : s;
}

QAction* TmtDocEditorCommands::AddAction(const QString& aName, int aIcon, const QKeySequence& aShortcut,
    std::function<void()> aRun, bool aCheckable)
{
    auto* a = new QAction(Icon(aIcon), Caption(aName), FForm);
    a->setObjectName(aName);
    a->setShortcut(aShortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setCheckable(aCheckable);
    connect(a, &QAction::triggered, this, [this, aRun = std::move(aRun)] {
        aRun();
        UpdateState();
    });
    FForm->addAction(a);
    FActions.insert(aName, a);
    return a;
}

bool TmtDocEditorCommands::Editable() const { return !FEdit->isReadOnly(); }

// ------------------------------------------------------------------ commands

void TmtDocEditorCommands::CreateCommands()
{
    // Edit
    AddAction(QStringLiteral("actUndo"), icUndo, QKeySequence::Undo, [this] { FEdit->undo(); });
    // Ctrl+Y redoes while there is something to redo; otherwise the key
    // reaches the editor and hides it.
    AddAction(
        QStringLiteral("actRedo"), icRedo, QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { FEdit->redo(); });
    AddAction(QStringLiteral("actCut"), icCut, QKeySequence::Cut, [this] { FEdit->cut(); });
    AddAction(QStringLiteral("actCopy"), icCopy, QKeySequence::Copy, [this] { FEdit->copy(); });
    AddAction(QStringLiteral("actPaste"), icPaste, QKeySequence::Paste, [this] { FEdit->paste(); });
    AddAction(QStringLiteral("actPasteAsText"), 0, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
        [this] { PasteAsText(); });
    AddAction(QStringLiteral("actInsertPageBreak"), icPageBreak, QKeySequence(Qt::CTRL | Qt::Key_Return),
        [this] { InsertPageBreak(); });
    AddAction(QStringLiteral("actRemovePageBreak"), 0, QKeySequence(), [this] { RemovePageBreak(); });
    AddAction(
        QStringLiteral("actSelectAll"), icSelectAll, QKeySequence::SelectAll, [this] { FEdit->selectAll(); });

    // Font
    AddAction(QStringLiteral("actFont"), icFont, QKeySequence(), [this] { RunFontDialog(); });
    const auto charToggle = [this](const char* aName, int aIcon, const QKeySequence& aKey,
                                std::function<void(QTextCharFormat&, bool)> aSet) {
        const QString name = QLatin1String(aName);
        AddAction(
            name, aIcon, aKey,
            [this, name, aSet] {
                if (!Editable())
                    return;
                QTextCharFormat f;
                aSet(f, FActions.value(name)->isChecked());
                FEdit->mergeCurrentCharFormat(f);
            },
            true);
    };
    charToggle("actBold", icBold, QKeySequence::Bold,
        [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    charToggle("actItalic", icItalic, QKeySequence::Italic,
        [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    charToggle("actUnderline", icUnderline, QKeySequence::Underline,
        [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    charToggle("actStrikeOut", icStrikeOut, QKeySequence(),
        [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); });
    charToggle("actAllCaps", 0, QKeySequence(), [](QTextCharFormat& f, bool on) {
        f.setFontCapitalization(on ? QFont::AllUppercase : QFont::MixedCase);
    });
    charToggle("actOverline", icOverline, QKeySequence(),
        [](QTextCharFormat& f, bool on) { f.setFontOverline(on); });
    charToggle("actSubscript", icSubscript, QKeySequence(), [](QTextCharFormat& f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    charToggle("actSuperscript", icSuperscript, QKeySequence(), [](QTextCharFormat& f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    AddAction(QStringLiteral("actShrinkFont"), 0, QKeySequence(), [this] { StepFontSize(-1, false); });
    AddAction(QStringLiteral("actGrowFont"), 0, QKeySequence(), [this] { StepFontSize(1, false); });
    AddAction(QStringLiteral("actShrinkFontOnePoint"), icShrinkFont, QKeySequence(),
        [this] { StepFontSize(-1, true); });
    AddAction(
        QStringLiteral("actGrowFontOnePoint"), icGrowFont, QKeySequence(), [this] { StepFontSize(1, true); });
    AddAction(
        QStringLiteral("actTextColor"), icFontColor, QKeySequence(), [this] { RunColorDialog(ctText); });
    AddAction(QStringLiteral("actTextBackColor"), icHighlight, QKeySequence(),
        [this] { RunColorDialog(ctTextBack); });

    // Paragraph
    AddAction(QStringLiteral("actParagraph"), 0, QKeySequence(), [this] { RunParagraphDialog(); });
    FAlignGroup = new QActionGroup(this);
    const auto align = [this](const char* aName, int aIcon, Qt::Alignment aAlign, const QKeySequence& aKey) {
        QAction* a = AddAction(
            QLatin1String(aName), aIcon, aKey, [this, aAlign] { SetAlignment(aAlign); }, true);
        a->setData(int(aAlign));
        FAlignGroup->addAction(a);
    };
    align("actAlignLeft", icAlignLeft, Qt::AlignLeft, QKeySequence(Qt::CTRL | Qt::Key_L));
    align("actAlignCenter", icAlignCenter, Qt::AlignHCenter, QKeySequence(Qt::CTRL | Qt::Key_E));
    align("actAlignRight", icAlignRight, Qt::AlignRight, QKeySequence(Qt::CTRL | Qt::Key_R));
    align("actAlignJustify", icAlignJustify, Qt::AlignJustify, QKeySequence(Qt::CTRL | Qt::Key_J));
    AddAction(
        QStringLiteral("actBullets"), icBullets, QKeySequence(), [this] { ToggleList(false); }, true);
    AddAction(
        QStringLiteral("actNumbering"), icNumbering, QKeySequence(), [this] { ToggleList(true); }, true);
    AddAction(
        QStringLiteral("actDecreaseIndent"), icIndentDecrease, QKeySequence(), [this] { ChangeIndent(-1); });
    AddAction(
        QStringLiteral("actIncreaseIndent"), icIndentIncrease, QKeySequence(), [this] { ChangeIndent(1); });
    FSpacingGroup = new QActionGroup(this);
    const auto spacing = [this](const char* aName, int aPercent) {
        QAction* a = AddAction(
            QLatin1String(aName), 0, QKeySequence(), [this, aPercent] { SetLineSpacing(aPercent); }, true);
        a->setData(aPercent);
        FSpacingGroup->addAction(a);
    };
    spacing("actLineSpacing100", 100);
    spacing("actLineSpacing150", 150);
    spacing("actLineSpacing200", 200);
    AddAction(QStringLiteral("actParaBackColor"), icBackColor, QKeySequence(),
        [this] { RunColorDialog(ctParaBack); });

    // Format
    AddAction(QStringLiteral("actClearFormat"), icClearFormat, QKeySequence(), [this] { ClearFormat(); });
    AddAction(QStringLiteral("actClearTextFormat"), 0, QKeySequence(Qt::CTRL | Qt::Key_Space),
        [this] { ClearTextFormat(); });
    AddAction(QStringLiteral("actRemoveHyperlinks"), 0, QKeySequence(), [this] { RemoveHyperlinks(); });

    // Insert
    AddAction(QStringLiteral("actInsertPicture"), icPicture, QKeySequence(), [this] { RunInsertPicture(); });
    AddAction(QStringLiteral("actInsertHLine"), icHorizontalLine, QKeySequence(),
        [this] { InsertHorizontalLine(); });
    AddAction(QStringLiteral("actInsertHyperlink"), icLink, QKeySequence(Qt::CTRL | Qt::Key_K),
        [this] { RunInsertHyperlink(); });

    // Table
    AddAction(QStringLiteral("actInsertTable"), icTable, QKeySequence(), [this] { RunInsertTableDialog(); });
    AddAction(QStringLiteral("actInsertColumnLeft"), icColumnLeft, QKeySequence(),
        [this] { InsertColumns(false); });
    AddAction(QStringLiteral("actInsertColumnRight"), icColumnRight, QKeySequence(),
        [this] { InsertColumns(true); });
    AddAction(QStringLiteral("actInsertRowAbove"), icRowAbove, QKeySequence(), [this] { InsertRows(false); });
    AddAction(QStringLiteral("actInsertRowBelow"), icRowBelow, QKeySequence(), [this] { InsertRows(true); });
    AddAction(QStringLiteral("actDeleteRows"), icDeleteRows, QKeySequence(), [this] { DeleteRows(); });
    AddAction(
        QStringLiteral("actDeleteColumns"), icDeleteColumns, QKeySequence(), [this] { DeleteColumns(); });
    AddAction(QStringLiteral("actDeleteTable"), icDeleteTable, QKeySequence(), [this] { DeleteTable(); });
    AddAction(QStringLiteral("actSelectTable"), 0, QKeySequence(), [this] { SelectTablePart(0); });
    AddAction(QStringLiteral("actSelectRows"), 0, QKeySequence(), [this] { SelectTablePart(1); });
    AddAction(QStringLiteral("actSelectColumns"), 0, QKeySequence(), [this] { SelectTablePart(2); });
    AddAction(QStringLiteral("actSelectCell"), 0, QKeySequence(), [this] { SelectTablePart(3); });
    const auto cellAlign = [this](const char* aName, int aIcon, QTextCharFormat::VerticalAlignment aAlign) {
        AddAction(QLatin1String(aName), aIcon, QKeySequence(), [this, aAlign] { SetCellAlignment(aAlign); });
    };
    cellAlign("actCellAlignTop", icCellTop, QTextCharFormat::AlignTop);
    cellAlign("actCellAlignMiddle", icCellMiddle, QTextCharFormat::AlignMiddle);
    cellAlign("actCellAlignBottom", icCellBottom, QTextCharFormat::AlignBottom);
    cellAlign("actCellAlignDefault", 0, QTextCharFormat::AlignNormal);
    AddAction(QStringLiteral("actSplitCells"), icSplitCells, QKeySequence(), [this] { SplitCells(); });
    AddAction(QStringLiteral("actMergeCells"), icMergeCells, QKeySequence(), [this] { MergeCells(); });
}

void TmtDocEditorCommands::CreateBoxes()
{
    FStyleBox = new QComboBox(FForm);
    FStyleBox->setObjectName(QStringLiteral("cmbStyleTemplate"));
    FStyleBox->setToolTip(Caption(QStringLiteral("cmbStyleTemplate")));
    FStyleBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FStyleBox->setMinimumContentsLength(12);
    FStyleBox->setFocusPolicy(Qt::ClickFocus);
    RefreshStyleBox();
    connect(FStyleBox, &QComboBox::activated, this, [this](int aIndex) {
        ApplyStyleTemplate(FStyleBox->itemText(aIndex));
        FEdit->setFocus();
    });

    FFontBox = new QFontComboBox(FForm);
    FFontBox->setObjectName(QStringLiteral("cmbFont"));
    FFontBox->setToolTip(Caption(QStringLiteral("cmbFont")));
    FFontBox->setMaximumWidth(180);
    FFontBox->setFocusPolicy(Qt::ClickFocus);
    connect(FFontBox, &QComboBox::activated, this, [this] {
        SetFontFamily(FFontBox->currentFont().family());
        FEdit->setFocus();
    });

    FSizeBox = new QComboBox(FForm);
    FSizeBox->setObjectName(QStringLiteral("cmbFontSize"));
    FSizeBox->setToolTip(Caption(QStringLiteral("cmbFontSize")));
    FSizeBox->setEditable(true);
    FSizeBox->setInsertPolicy(QComboBox::NoInsert);
    FSizeBox->setMinimumContentsLength(3);
    FSizeBox->setFocusPolicy(Qt::ClickFocus);
    for (double s : FontSizes())
        FSizeBox->addItem(QString::number(s));
    const auto applySize = [this] {
        bool ok = false;
        const double size = FSizeBox->currentText().toDouble(&ok);
        if (ok && size >= kMinFontSize && size <= kMaxFontSize)
            SetFontSize(size);
        FEdit->setFocus();
    };
    connect(FSizeBox, &QComboBox::activated, this, applySize);
    connect(FSizeBox->lineEdit(), &QLineEdit::returnPressed, this, applySize);
}

QMenu* TmtDocEditorCommands::ColorMenu(QWidget* aParent, int aWhich)
{
    auto* menu = new QMenu(aParent);
    menu->addAction(
        Caption(QStringLiteral("mnuColorDefault")), this, [this, aWhich] { ApplyColor(aWhich, QColor()); });
    menu->addSeparator();
    for (const QColor& c : PaletteColors())
        menu->addAction(SwatchIcon(c), c.name(), this, [this, aWhich, c] { ApplyColor(aWhich, c); });
    menu->addSeparator();
    menu->addAction(
        Caption(QStringLiteral("mnuColorMore")), this, [this, aWhich] { RunColorDialog(aWhich); });
    return menu;
}

QToolButton* TmtDocEditorCommands::ColorButton(const QString& aName, int aIcon, int aWhich)
{
    auto* btn = new QToolButton(FForm);
    btn->setObjectName(aName);
    btn->setIcon(Icon(aIcon));
    btn->setToolTip(Caption(aName));
    btn->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu* menu = ColorMenu(btn, aWhich);
    btn->setMenu(menu);
    // The button shows pressed while its picker is open.
    connect(menu, &QMenu::aboutToShow, btn, [btn] { btn->setDown(true); });
    connect(menu, &QMenu::aboutToHide, btn, [btn] { btn->setDown(false); });
    connect(btn, &QToolButton::clicked, this, [this, aWhich] { ApplyColor(aWhich, FLastColor[aWhich]); });
    return btn;
}

void TmtDocEditorCommands::BuildMenusAndToolbars(
    QMenuBar* aMenuBar, QToolBar* aStandard, QToolBar* aFormatting)
{
    const auto add = [this](QWidget* aTo, const char* aName) {
        if (QAction* a = FActions.value(QLatin1String(aName)))
            aTo->addAction(a);
    };
    const auto addAll = [&](QMenu* aMenu, std::initializer_list<const char*> aNames) {
        for (const char* n : aNames) {
            if (n[0] == '-')
                aMenu->addSeparator();
            else
                add(aMenu, n);
        }
    };
    const auto menu = [&](const char* aName) {
        QMenu* m = aMenuBar->addMenu(Caption(QLatin1String(aName)));
        m->setObjectName(QLatin1String(aName));
        return m;
    };
    add(aMenuBar, "actHide");
    addAll(menu("mnuFile"), { "actImportHint" });
    addAll(menu("mnuEdit"),
        { "actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "actPasteAsText", "-",
            "actInsertPageBreak", "actRemovePageBreak", "-", "actSelectAll" });
    QMenu* font = menu("mnuFont");
    add(font, "actFont");
    QMenu* style = font->addMenu(Caption(QStringLiteral("mnuFontStyle")));
    addAll(style,
        { "actBold", "actItalic", "actUnderline", "actStrikeOut", "actAllCaps", "actOverline", "actSubscript",
            "actSuperscript" });
    QMenu* size = font->addMenu(Caption(QStringLiteral("mnuFontSize")));
    addAll(size, { "actShrinkFont", "actGrowFont", "actShrinkFontOnePoint", "actGrowFontOnePoint" });
    font->addSeparator();
    addAll(font, { "actTextColor", "actTextBackColor" });
    addAll(menu("mnuParagraph"),
        { "actParagraph", "-", "actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "-",
            "actBullets", "actNumbering", "-", "actDecreaseIndent", "actIncreaseIndent", "-",
            "actLineSpacing100", "actLineSpacing150", "actLineSpacing200", "-", "actParaBackColor" });
    QMenu* format = menu("mnuFormat");
    QMenu* styles = format->addMenu(Caption(QStringLiteral("mnuStyles")));
    styles->setObjectName(QStringLiteral("mnuStyles"));
    connect(styles, &QMenu::aboutToShow, this, [this, styles] { FillStyleMenu(styles); });
    FillStyleMenu(styles);
    addAll(format, { "-", "actClearFormat", "actClearTextFormat", "-", "actRemoveHyperlinks" });
    addAll(menu("mnuInsert"),
        { "actInsertFile", "actInsertPicture", "actInsertHLine", "actInsertHyperlink", "-",
            "actInsertDateTime" });
    addAll(menu("mnuTable"),
        { "actInsertTable", "-", "actInsertColumnLeft", "actInsertColumnRight", "actInsertRowAbove",
            "actInsertRowBelow", "-", "actDeleteRows", "actDeleteColumns", "actDeleteTable", "-",
            "actSelectTable", "actSelectColumns", "actSelectRows", "actSelectCell", "-", "actCellAlignTop",
            "actCellAlignMiddle", "actCellAlignBottom", "actCellAlignDefault", "-", "actSplitCells",
            "actMergeCells" });
    addAll(menu("mnuTools"), { "actLiveSpelling" });

    aStandard->setWindowTitle(Caption(QStringLiteral("toolbarStandard")));
    aStandard->addWidget(FStyleBox);
    aStandard->addWidget(FFontBox);
    aStandard->addWidget(FSizeBox);
    aStandard->addSeparator();
    for (const char* n : { "actCut", "actCopy", "actPaste", "-", "actUndo", "actRedo", "-",
             "actInsertPicture", "actInsertHyperlink", "actInsertTable" }) {
        if (n[0] == '-')
            aStandard->addSeparator();
        else
            add(aStandard, n);
    }
    aFormatting->setWindowTitle(Caption(QStringLiteral("toolbarFormatting")));
    for (const char* n : { "actBold", "actItalic", "actUnderline", "actStrikeOut", "actOverline",
             "actSubscript", "actSuperscript", "-", "actGrowFontOnePoint", "actShrinkFontOnePoint", "-" })
        n[0] == '-' ? (void)aFormatting->addSeparator() : add(aFormatting, n);
    aFormatting->addWidget(ColorButton(QStringLiteral("btnTextColor"), icFontColor, ctText));
    aFormatting->addWidget(ColorButton(QStringLiteral("btnTextBackColor"), icHighlight, ctTextBack));
    aFormatting->addSeparator();
    for (const char* n : { "actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "-",
             "actBullets", "actNumbering", "actIncreaseIndent", "actDecreaseIndent" })
        n[0] == '-' ? (void)aFormatting->addSeparator() : add(aFormatting, n);
    UpdateState();
}

// ------------------------------------------------------------------ state

void TmtDocEditorCommands::UpdateState()
{
    if (FUpdating)
        return;
    FUpdating = true;
    const QTextCursor c = FEdit->textCursor();
    const QTextCharFormat f = FEdit->currentCharFormat();
    const QTextBlockFormat bf = c.blockFormat();
    const bool edit = Editable();
    const auto set = [this](const char* aName, bool aEnabled, int aChecked = -1) {
        if (QAction* a = FActions.value(QLatin1String(aName))) {
            a->setEnabled(aEnabled);
            if (aChecked >= 0)
                a->setChecked(aChecked != 0);
        }
    };
    set("actBold", edit, f.fontWeight() >= QFont::Bold);
    set("actItalic", edit, f.fontItalic());
    set("actUnderline", edit, f.fontUnderline());
    set("actStrikeOut", edit, f.fontStrikeOut());
    set("actOverline", edit, f.fontOverline());
    set("actAllCaps", edit, f.fontCapitalization() == QFont::AllUppercase);
    set("actSubscript", edit, f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    set("actSuperscript", edit, f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    const Qt::Alignment h = bf.alignment() & Qt::AlignHorizontal_Mask;
    const char* alignName = (h & Qt::AlignJustify)   ? "actAlignJustify"
        : (h & Qt::AlignHCenter)                     ? "actAlignCenter"
        : (h & (Qt::AlignRight | Qt::AlignTrailing)) ? "actAlignRight"
                                                     : "actAlignLeft";
    for (QAction* a : FAlignGroup->actions())
        set(a->objectName().toLatin1().constData(), edit, a->objectName() == QLatin1String(alignName));
    const int spacing
        = bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(bf.lineHeight()) : 100;
    for (QAction* a : FSpacingGroup->actions())
        set(a->objectName().toLatin1().constData(), edit, a->data().toInt() == spacing);
    const QTextList* list = c.currentList();
    const bool numbered = list && list->format().style() <= QTextListFormat::ListDecimal;
    set("actBullets", edit, list && !numbered);
    set("actNumbering", edit, list && numbered);

    set("actReplace", edit);
    for (const char* n : { "actPasteAsText", "actInsertPageBreak", "actFont", "actShrinkFont", "actGrowFont",
             "actShrinkFontOnePoint", "actGrowFontOnePoint", "actTextColor", "actTextBackColor",
             "actParagraph", "actDecreaseIndent", "actIncreaseIndent", "actParaBackColor", "actClearFormat",
             "actClearTextFormat", "actRemoveHyperlinks", "actInsertPicture", "actInsertHLine",
             "actInsertHyperlink", "actInsertTable" })
        set(n, edit);
    set("actUndo", edit && FEdit->document()->isUndoAvailable());
    set("actRedo", edit && FEdit->document()->isRedoAvailable());
    set("actCut", edit && c.hasSelection());
    set("actCopy", c.hasSelection());
    set("actPaste", edit && FEdit->canPaste());
    set("actRemovePageBreak", edit && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));

    const TCellRange cells = CellRangeAt(c);
    const bool inTable = edit && cells.Table;
    for (const char* n : { "actInsertColumnLeft", "actInsertColumnRight", "actInsertRowAbove",
             "actInsertRowBelow", "actDeleteRows", "actDeleteColumns", "actDeleteTable", "actSelectTable",
             "actSelectRows", "actSelectColumns", "actSelectCell", "actCellAlignTop", "actCellAlignMiddle",
             "actCellAlignBottom", "actCellAlignDefault" })
        set(n, inTable);
    set("actMergeCells", inTable && c.hasComplexSelection() && cells.Rows * cells.Cols > 1);
    bool split = false;
    if (inTable && !c.hasComplexSelection()) {
        const QTextTableCell cell = cells.Table->cellAt(c);
        split = cell.rowSpan() > 1 || cell.columnSpan() > 1;
    }
    set("actSplitCells", split);

    for (QWidget* w : { static_cast<QWidget*>(FStyleBox), static_cast<QWidget*>(FFontBox),
             static_cast<QWidget*>(FSizeBox) })
        if (w)
            w->setEnabled(edit);
    if (FFontBox && !FFontBox->hasFocus()) {
        const QStringList families = f.fontFamilies().toStringList();
        const QString family
            = families.isEmpty() ? FEdit->document()->defaultFont().family() : families.first();
        const QSignalBlocker block(FFontBox);
        FFontBox->setCurrentFont(QFont(family));
    }
    if (FSizeBox && !FSizeBox->hasFocus()) {
        const double pt
            = f.fontPointSize() > 0 ? f.fontPointSize() : FEdit->document()->defaultFont().pointSizeF();
        const QSignalBlocker block(FSizeBox);
        FSizeBox->setEditText(QString::number(pt));
    }
    if (FStyleBox && FSheet) {
        const QSignalBlocker block(FStyleBox);
        int index = -1;
        const int paraNo = bf.hasProperty(TmmDocXml::kParaStyleNoProperty)
            ? bf.intProperty(TmmDocXml::kParaStyleNoProperty)
            : -1;
        if (paraNo >= 0 && paraNo < FSheet->ParaStyles.size()) {
            if (const TmtDocStyleTemplate* t
                = FSheet->TemplateById(FSheet->ParaStyles.at(paraNo).StyleTemplateId))
                index = FStyleBox->findText(t->Name);
        }
        if (index < 0)
            index = FStyleBox->findText(KzRichViewUtils::StandardStyleTemplateName(rvstkNormal));
        FStyleBox->setCurrentIndex(index);
    }
    FUpdating = false;
}

bool TmtDocEditorCommands::TriggerShortcut(const QKeySequence& aKey)
{
    if (aKey.isEmpty())
        return false;
    for (QAction* a : std::as_const(FActions)) {
        if (a->isEnabled() && a->shortcuts().contains(aKey)) {
            a->trigger();
            return true;
        }
    }
    return false;
}

bool TmtDocEditorCommands::HasShortcut(const QKeySequence& aKey) const
{
    if (aKey.isEmpty())
        return false;
    for (const QAction* a : std::as_const(FActions))
        if (a->isEnabled() && a->shortcuts().contains(aKey))
            return true;
    return false;
}

TfrmNotesFindDialog* TmtDocEditorCommands::FindDialog()
{
    if (!FFindDialog) {
        // Owned by the form: it works on this form's editor and goes with it.
        FFindDialog = new TfrmNotesFindDialog(FEdit, FForm);
        connect(FFindDialog, &TfrmNotesFindDialog::NotFound, this, [](const QString& aText, bool aEver) {
            UiService().MessageBox(aEver
                    ? GetLangStr(QStringLiteral("s_NotesSidebar_NoMoreMatchIsFound"))
                    : GetLangStrFmt(QStringLiteral("s_NotesSidebar_TextNotFound"), { aText }),
                QString(), MB_OK | MB_ICONINFORMATION);
        });
        connect(FFindDialog, &QDialog::finished, this, [this] { FEdit->setFocus(); });
    }
    return FFindDialog;
}

// ------------------------------------------------------------------ character

void TmtDocEditorCommands::ModifyCharFormats(const std::function<void(QTextCharFormat&)>& aChange)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    if (!c.hasSelection()) {
        QTextCharFormat f = FEdit->currentCharFormat();
        aChange(f);
        FEdit->setCurrentCharFormat(f);
        return;
    }
    QTextDocument* doc = FEdit->document();
    // The runs of the selection, cut at the selection's ends. A cell
    // selection covers whole cells, taken cell by cell.
    QList<QPair<int, int>> ranges;
    if (c.hasComplexSelection()) {
        int r0 = 0, nr = 0, c0 = 0, nc = 0;
        c.selectedTableCells(&r0, &nr, &c0, &nc);
        QTextTable* t = c.currentTable();
        for (int r = r0; t && r < r0 + nr; ++r)
            for (int col = c0; col < c0 + nc; ++col) {
                const QTextTableCell cell = t->cellAt(r, col);
                if (cell.row() == r && cell.column() == col)
                    ranges.append({ cell.firstPosition(), cell.lastPosition() });
            }
    } else {
        ranges.append({ c.selectionStart(), c.selectionEnd() });
    }
    // The runs are collected first: changing a format merges and splits the
    // fragments being walked.
    struct TRun {
        int Start, End;
        QTextCharFormat Format;
    };
    QList<TRun> runs;
    for (const auto& [from, to] : ranges) {
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int s = std::max(from, frag.position());
                const int e = std::min(to, frag.position() + frag.length());
                if (s < e)
                    runs.append({ s, e, frag.charFormat() });
            }
        }
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (TRun& run : runs) {
        aChange(run.Format);
        QTextCursor part(doc);
        part.setPosition(run.Start);
        part.setPosition(run.End, QTextCursor::KeepAnchor);
        part.setCharFormat(run.Format);
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetFontFamily(const QString& aFamily)
{
    if (aFamily.isEmpty())
        return;
    ModifyCharFormats([&](QTextCharFormat& f) { f.setFontFamilies({ aFamily }); });
}

void TmtDocEditorCommands::SetFontSize(double aPoints)
{
    const double size = std::clamp(aPoints, kMinFontSize, kMaxFontSize);
    ModifyCharFormats([size](QTextCharFormat& f) { f.setFontPointSize(size); });
}

void TmtDocEditorCommands::StepFontSize(int aDelta, bool aByOnePoint)
{
    const double base = FEdit->document()->defaultFont().pointSizeF();
    ModifyCharFormats([&](QTextCharFormat& f) {
        const double cur = f.fontPointSize() > 0 ? f.fontPointSize() : base;
        double next = cur;
        if (aByOnePoint) {
            next = std::round(cur) + aDelta;
        } else if (aDelta > 0) {
            const auto it = std::upper_bound(FontSizes().cbegin(), FontSizes().cend(), cur);
            next = it != FontSizes().cend() ? *it : cur + 10;
        } else {
            const auto it = std::lower_bound(FontSizes().cbegin(), FontSizes().cend(), cur);
            next = it != FontSizes().cbegin() ? *(it - 1) : cur - 1;
        }
        f.setFontPointSize(std::clamp(next, kMinFontSize, kMaxFontSize));
    });
}

void TmtDocEditorCommands::SetTextColor(const QColor& aColor)
{
    const QColor normal = NormalCharFormat().foreground().color();
    ModifyCharFormats([&](QTextCharFormat& f) { f.setForeground(aColor.isValid() ? aColor : normal); });
}

void TmtDocEditorCommands::SetTextBackColor(const QColor& aColor)
{
    ModifyCharFormats([&](QTextCharFormat& f) {
        if (aColor.isValid())
            f.setBackground(aColor);
        else
            f.clearBackground();
    });
}

void TmtDocEditorCommands::ClearTextFormat()
{
    const QTextCharFormat normal = NormalCharFormat();
    ModifyCharFormats([&](QTextCharFormat& f) {
        QTextCharFormat n = normal;
        if (f.isAnchor()) {
            n.merge(LinkFormat(f.anchorHref()));
        }
        f = n;
    });
}

void TmtDocEditorCommands::RemoveHyperlinks()
{
    const QTextCharFormat normal = NormalCharFormat();
    ModifyCharFormats([&](QTextCharFormat& f) {
        if (!f.isAnchor())
            return;
        f.clearProperty(QTextFormat::IsAnchor);
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearProperty(QTextFormat::AnchorName);
        f.setForeground(normal.foreground());
        f.setFontUnderline(normal.fontUnderline());
    });
}

QTextCharFormat TmtDocEditorCommands::NormalCharFormat() const
{
    QTextCharFormat f;
    int no = 0;
    if (FSheet) {
        no = std::max(0, KzRichViewUtils::FindTextStyleIndexByKind(*FSheet, rvstkNormal, 0));
        FSheet->TextStyleOrDefault(no).ApplyToCharFormat(f);
    }
    f.setProperty(TmmDocXml::kTextStyleNoProperty, no);
    return f;
}

QTextCharFormat TmtDocEditorCommands::LinkFormat(const QString& aUrl) const
{
    QTextCharFormat f;
    const TmtDocTextStyle* style
        = FSheet ? KzRichViewUtils::FindTextStyleByKind(*FSheet, rvstkHyperlink, 0) : nullptr;
    if (style) {
        f.setForeground(WinColorToQColor(style->Color));
        f.setFontUnderline(style->Underline);
    } else {
        f.setForeground(QColor(0x00, 0x00, 0xFF));
        f.setFontUnderline(true);
    }
    f.setAnchor(true);
    f.setAnchorHref(aUrl);
    return f;
}

// ------------------------------------------------------------------ paragraph

void TmtDocEditorCommands::ForEachBlock(const std::function<void(QTextCursor&)>& aWork)
{
    if (!Editable())
        return;
    const QTextCursor sel = FEdit->textCursor();
    QTextDocument* doc = FEdit->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    const QTextBlock last = doc->findBlock(sel.selectionEnd());
    for (QTextBlock b = doc->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        aWork(bc);
        if (b == last)
            break;
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetAlignment(Qt::Alignment aAlign)
{
    ForEachBlock([aAlign](QTextCursor& c) {
        QTextBlockFormat f;
        f.setAlignment(aAlign);
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::ChangeIndent(int aDelta)
{
    ForEachBlock([aDelta](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        f.setLeftMargin(std::max(0.0, f.leftMargin() + aDelta * kIndentStep));
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetLineSpacing(int aPercent)
{
    ForEachBlock([aPercent](QTextCursor& c) {
        QTextBlockFormat f;
        f.setLineHeight(aPercent, QTextBlockFormat::ProportionalHeight);
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetParagraphBackColor(const QColor& aColor)
{
    ForEachBlock([&aColor](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        if (aColor.isValid())
            f.setBackground(aColor);
        else
            f.clearBackground();
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetParagraphSpacing(
    double aLeft, double aRight, double aFirst, double aBefore, double aAfter)
{
    ForEachBlock([=](QTextCursor& c) {
        QTextBlockFormat f;
        f.setLeftMargin(std::max(0.0, aLeft));
        f.setRightMargin(std::max(0.0, aRight));
        f.setTextIndent(aFirst);
        f.setTopMargin(std::max(0.0, aBefore));
        f.setBottomMargin(std::max(0.0, aAfter));
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::ToggleList(bool aNumbered)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    QTextList* list = c.block().textList();
    const bool sameKind = list && ((list->format().style() <= QTextListFormat::ListDecimal) == aNumbered);
    if (list && sameKind) {
        // Off: the selected items leave the list.
        for (QTextBlock b = c.document()->findBlock(c.selectionStart());
             b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = bc.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
        }
    } else if (list) {
        // The other kind: the list changes its markers.
        QTextListFormat f = list->format();
        f.setStyle(aNumbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        list->setFormat(f);
    } else {
        QTextListFormat f;
        f.setStyle(aNumbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        f.setIndent(1);
        c.createList(f);
    }
    c.endEditBlock();
}

void TmtDocEditorCommands::ClearFormat()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    QTextBlockFormat para;
    if (FSheet)
        FSheet->ParaStyleOrDefault(0).ApplyToBlockFormat(para);
    para.setProperty(TmmDocXml::kParaStyleNoProperty, 0);
    ForEachBlock([&para](QTextCursor& bc) {
        QTextBlockFormat f = para;
        const QTextBlockFormat old = bc.blockFormat();
        if (old.objectIndex() >= 0)
            f.setObjectIndex(old.objectIndex());
        bc.setBlockFormat(f);
    });
    ClearTextFormat();
    c.endEditBlock();
}

// ------------------------------------------------------------------ styles

void TmtDocEditorCommands::RefreshStyleBox()
{
    if (!FStyleBox)
        return;
    const QSignalBlocker block(FStyleBox);
    FStyleBox->clear();
    if (!FSheet)
        return;
    for (const TmtDocStyleTemplate& t : FSheet->StyleTemplates)
        FStyleBox->addItem(t.Name);
}

void TmtDocEditorCommands::FillStyleMenu(QMenu* aMenu)
{
    aMenu->clear();
    if (!FSheet)
        return;
    for (const TmtDocStyleTemplate& t : FSheet->StyleTemplates) {
        const QString name = t.Name;
        QAction* a = aMenu->addAction(name, this, [this, name] { ApplyStyleTemplate(name); });
        a->setEnabled(Editable());
    }
}

bool TmtDocEditorCommands::ApplyStyleTemplate(const QString& aName)
{
    if (!FSheet || !Editable())
        return false;
    const auto it = std::find_if(FSheet->StyleTemplates.cbegin(), FSheet->StyleTemplates.cend(),
        [&](const TmtDocStyleTemplate& t) { return t.Name == aName; });
    if (it == FSheet->StyleTemplates.cend())
        return false;
    // A copy: finding the styles may add to the sheet that holds the template.
    const TmtDocStyleTemplate tmpl = *it;
    const int textNo = KzRichViewUtils::GetTextStyleNoForStyleTemplate(
        *FSheet, tmpl, nullptr, TmtStylePropMask(), clBlack, QString());
    QTextCharFormat text = FSheet->TextStyleOrDefault(textNo).ToCharFormat();
    text.setProperty(TmmDocXml::kTextStyleNoProperty, textNo);
    if (IsCharacterTemplate(aName)) {
        ModifyCharFormats([&](QTextCharFormat& f) { f.merge(text); });
        UpdateState();
        return true;
    }
    const int paraNo
        = KzRichViewUtils::GetParaStyleNoForStyleTemplate(*FSheet, tmpl, rvaLeft, TmtStylePropMask());
    int level = 0;
    const bool heading = KzRichViewUtils::StyleTemplateKindOfName(aName, &level) == rvstkHeading;
    QTextBlockFormat para;
    FSheet->ParaStyleOrDefault(paraNo).ApplyToBlockFormat(para);
    para.setProperty(TmmDocXml::kParaStyleNoProperty, paraNo);
    para.setHeadingLevel(heading && level <= 6 ? level : 0);
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    ForEachBlock([&](QTextCursor& bc) {
        QTextBlockFormat f = bc.blockFormat();
        f.merge(para);
        if (!heading)
            f.setHeadingLevel(0);
        bc.setBlockFormat(f);
        QTextCursor whole(bc.block());
        whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        whole.mergeCharFormat(text);
        whole.mergeBlockCharFormat(text);
    });
    c.endEditBlock();
    UpdateState();
    return true;
}

// ------------------------------------------------------------------ dialogs

void TmtDocEditorCommands::ApplyColor(int aWhich, const QColor& aColor)
{
    if (aColor.isValid())
        FLastColor[aWhich] = aColor;
    if (aWhich == ctText)
        SetTextColor(aColor);
    else if (aWhich == ctTextBack)
        SetTextBackColor(aColor);
    else
        SetParagraphBackColor(aColor);
    UpdateState();
}

void TmtDocEditorCommands::RunColorDialog(int aWhich)
{
    TdmEditorGlobals::PrepareColorDialog(nullptr);
    const QColor c = QColorDialog::getColor(FLastColor[aWhich], FForm);
    if (c.isValid())
        ApplyColor(aWhich, c);
}

void TmtDocEditorCommands::RunFontDialog()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FEdit->currentFont(), FForm);
    if (!ok)
        return;
    ModifyCharFormats([&](QTextCharFormat& f) {
        f.setFontFamilies({ font.family() });
        if (font.pointSizeF() > 0)
            f.setFontPointSize(font.pointSizeF());
        f.setFontWeight(font.weight());
        f.setFontItalic(font.italic());
        f.setFontUnderline(font.underline());
        f.setFontStrikeOut(font.strikeOut());
    });
}
