// The command table of the document editor, its menus and toolbars, and the
// one pass that sets the commands' enabled and checked states.

#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocClipboardU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocEditorDialogsU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/docedit/mtDocTableGridU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFontComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>

using namespace RichTextUi;

namespace {

// How many pieces of text (or paragraphs) of a selection the commands' state
// looks at.
constexpr int kStateLooksAtMost = 10000;

// The point sizes applySize accepts from the size box, both ends included: 1 and 1638 pass, while
// 0.5 or 2000 leaves the document as it is.
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 1638;

// The sizes the size box lists. The list is built at the first call and handed out by reference
// afterwards. It does not limit the person: the box is editable, so 13 can be typed although it is
// not listed.
const QList<double>& FontSizes()
{
    static const QList<double> sizes = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    return sizes;
}

// These values travel as a plain int (aWhich) through ColorMenu, ColorButton, ApplyColor and
// RunColorDialog, and they index FLastColor. A new target needs a slot there and a start colour in
// the constructor.
enum TColorTarget : int { ctText = 0, ctTextBack = 1, ctParaBack = 2 };

// Checked rules over the state.
using TCheck = std::function<bool(const TmtDocEditState&)>;

// Builds the check mark rule of one alignment command. The rules exclude one another, so of left,
// centre, right, justify and distribute exactly one holds for a paragraph. Distribute is a
// property of its own beside Qt's alignment, which is why it is compared before the alignment
// flags.
TCheck AlignIs(Qt::Alignment aAlign, bool aDistribute)
{
    return [aAlign, aDistribute](const TmtDocEditState& s) {
        // Vertical flags may share the value, so the horizontal ones are cut out before the
        // comparison.
        const Qt::Alignment h = s.Block.alignment() & Qt::AlignHorizontal_Mask;
        const bool distribute = s.Block.boolProperty(TmmDocXml::kDistributeProperty);
        // Decides as soon as distribute is involved on either side. In a distributed paragraph the
        // Distribute rule gives true == true, and the Justify rule gives false == true, so Justify
        // stays unchecked even though both commands pass Qt::AlignJustify.
        if (aDistribute || distribute)
            return aDistribute == distribute;
        if (aAlign == Qt::AlignJustify)
            return bool(h & Qt::AlignJustify);
        if (aAlign == Qt::AlignHCenter)
            return bool(h & Qt::AlignHCenter);
        if (aAlign == Qt::AlignRight)
            return !(h & (Qt::AlignJustify | Qt::AlignHCenter)) && (h & (Qt::AlignRight | Qt::AlignTrailing));
        // Left is what remains when no other horizontal flag is set, so a paragraph that was never
        // aligned counts as left too.
        return !(h & (Qt::AlignJustify | Qt::AlignHCenter | Qt::AlignRight | Qt::AlignTrailing));
    };
}

// Builds the check mark rule of one vertical cell alignment. A cell with no alignment of its own
// counts as AlignNormal, which checks the Default command. The test for a table comes first
// because outside one s.Cell is an empty format, and Default would show checked there.
TCheck CellAlignIs(QTextCharFormat::VerticalAlignment aAlign)
{
    return [aAlign](const TmtDocEditState& s) {
        return s.Table
            && (s.Cell.hasProperty(QTextFormat::TextVerticalAlignment) ? s.Cell.verticalAlignment()
                                                                       : QTextCharFormat::AlignNormal)
            == aAlign;
    };
}

// Builds the rule "this side of the cell shows a line"; aProperty is the side's width and aStyle
// its line style. In a table with border 1, a cell with no width of its own gives true, one with
// width 0 gives false, and one with width 2 but style none gives false. The border commands use it
// both for their check mark and to choose between setting and removing.
TCheck CellBorderIs(int aProperty, int aStyle)
{
    // A side without a width of its own shows the table's border (none when
    // the table has no border); a side of style none shows none.
    return [aProperty, aStyle](const TmtDocEditState& s) {
        return s.Table
            && (s.Cell.hasProperty(aProperty) ? s.Cell.doubleProperty(aProperty) > 0 : s.TableBorder > 0)
            && !(s.Cell.hasProperty(aStyle)
                && s.Cell.intProperty(aStyle) == QTextFrameFormat::BorderStyle_None);
    };
}

} // namespace

// Commands and boxes are made before the signals are connected, because UpdateState goes through
// both. No menu or toolbar exists after this: BuildMenusAndToolbars places what is made here and
// runs the first state pass.
TmtDocEditorCommands::TmtDocEditorCommands(
    QWidget* aForm, QTextEdit* aEdit, TmtDocStyleSheet* aSheet, TmtDocEditorHost aHost)
    : QObject(aForm)
    , FForm(aForm)
    , FEdit(aEdit)
    , FSheet(aSheet)
    , FHost(std::move(aHost))
{
    // What the main part of a colour button applies when it is clicked before another colour has
    // been stored for that target.
    FLastColor[ctText] = Qt::red;
    FLastColor[ctTextBack] = Qt::yellow;
    FLastColor[ctParaBack] = QColor(0xFF, 0xF4, 0xCE);
    CreateCommands();
    CreateBoxes();
    // These signals run the state pass at once. Moving the caret with a selection can emit more
    // than one of them, so the pass may run several times for one key press and has to stay cheap.
    const auto update = [this] { UpdateState(); };
    connect(FEdit, &QTextEdit::cursorPositionChanged, this, update);
    connect(FEdit, &QTextEdit::selectionChanged, this, update);
    connect(FEdit, &QTextEdit::currentCharFormatChanged, this, update);
    connect(FEdit, &QTextEdit::copyAvailable, this, update);
    // The undo signals come in the middle of an edit, while the document's
    // tables may be half changed: the state is read once the edit is done.
    const auto later = [this] {
        // One pass is enough for a burst of signals: an edit that reports both undoAvailable and
        // redoAvailable queues a single call.
        if (FUpdatePosted)
            return;
        FUpdatePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the pass runs, so that a signal arriving during it queues another
                // one. Cleared afterwards, that signal would be lost and the commands could keep
                // an outdated state.
                FUpdatePosted = false;
                UpdateState();
            },
            Qt::QueuedConnection);
    };
    connect(FEdit, &QTextEdit::undoAvailable, this, later);
    connect(FEdit, &QTextEdit::redoAvailable, this, later);
    // Keeps the paste commands in step with the clipboard. It is queued like the undo signals, so
    // the formats are not read from inside the clipboard's own notification.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, later);
}

TmtDocEditorCommands::~TmtDocEditorCommands() = default;

// The caption of a command, menu or box is looked up by its name, so actBold reads
// sDocEdit_actBold. When that gives an empty text the bare name is shown, which keeps the entry
// visible and usable.
QString TmtDocEditorCommands::Caption(const QString& aName)
{
    const QString s = GetLangStr(QStringLiteral("sDocEdit_") + aName);
    return s.isEmpty() ? aName : s;
}

// Registers a command in three places: as an action of the form, in FActions by name, and in
// FCommands in the order of the calls. Names must be unique. A second command of the same name
// would replace the first in FActions while FCommands kept both, and both entries would then set
// the state of the one action.
QAction* TmtDocEditorCommands::Add(TCommand aCommand)
{
    auto* a = new QAction(Icon(aCommand.Glyph), Caption(aCommand.Name), FForm);
    a->setObjectName(aCommand.Name);
    a->setShortcut(aCommand.Key);
    // The key works while the focus is in the form or one of its children, and stays free for the
    // other parts of the same window.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Having a Checked rule is what makes a command checkable. UpdateState sets check marks for
    // just these commands.
    a->setCheckable(bool(aCommand.Checked));
    // The handler keeps its own copy of Run, since aCommand is moved into FCommands below. The
    // state pass follows every run, including one that did nothing, so a check mark Qt has flipped
    // is put right again.
    connect(a, &QAction::triggered, this, [this, run = aCommand.Run] {
        // A checkable action flips its check mark before the handler runs;
        // the state pass sets it from the document again.
        if (run)
            run();
        UpdateState();
    });
    // Adding the action to the form makes its key work even when the command is in no menu or
    // toolbar.
    FForm->addAction(a);
    FActions.insert(aCommand.Name, a);
    // This has to stay the last use of aCommand: the move empties it, and the lines above still
    // read its name, key and rules.
    FCommands.append(std::move(aCommand));
    return a;
}

bool TmtDocEditorCommands::Editable() const { return !FEdit->isReadOnly(); }

// ------------------------------------------------------------------ the table

void TmtDocEditorCommands::CreateCommands()
{
    // The glyphs are those of the main window's commands where it has the
    // same command; the comment names each glyph.
    Add({ QStringLiteral("actHide"), 0, {}, TmtDocRule::Always, {}, [this] {
             if (FHost.Hide)
                 FHost.Hide();
         } });
    Add({ QStringLiteral("actImportHint"), 0xF0625 /* help-circle-outline */, {}, TmtDocRule::Always, {},
        [this] {
            if (FHost.ImportHint)
                FHost.ImportHint();
        } });
    CreateEditCommands();
    CreateFormatCommands();
    CreateInsertCommands();
    CreateTableCommands();
    Add({ QStringLiteral("actCheckSpelling"), 0xF04C6 /* spellcheck */, QKeySequence(Qt::Key_F7),
        TmtDocRule::Edit, {}, [this] {
            if (FHost.CheckSpelling)
                FHost.CheckSpelling();
        } });
    // Whether live spelling is on is known to the host alone. Without its callbacks the command
    // stays unchecked and a click does nothing; with them, the pass after the click asks again and
    // the mark follows. The ruler command works the same way.
    Add({ QStringLiteral("actLiveSpelling"), 0xF0EA7 /* text-box-check-outline */, {}, TmtDocRule::Always,
        [this](const TmtDocEditState&) { return FHost.LiveSpellingOn && FHost.LiveSpellingOn(); },
        [this] {
            if (FHost.ToggleLiveSpelling)
                FHost.ToggleLiveSpelling();
        } });
    Add({ QStringLiteral("actRuler"), 0xF046D /* ruler */, {}, TmtDocRule::Always,
        [this](const TmtDocEditState&) { return FHost.RulerShown && FHost.RulerShown(); },
        [this] {
            if (FHost.ToggleRuler)
                FHost.ToggleRuler();
        } });
}

void TmtDocEditorCommands::CreateEditCommands()
{
    // The host's undo is preferred, and the editor's own is the fallback when the host sets none.
    // The flag passed tells the direction: false undoes, true redoes.
    Add({ QStringLiteral("actUndo"), 0xF054C /* undo */, QKeySequence::Undo, TmtDocRule::Undo, {},
        [this] { FHost.UndoRedo ? FHost.UndoRedo(false) : FEdit->undo(); } });
    // Ctrl+Y redoes while there is something to redo; otherwise the key
    // reaches the editor and hides it.
    Add({ QStringLiteral("actRedo"), 0xF044E /* redo */, QKeySequence(Qt::CTRL | Qt::Key_Y), TmtDocRule::Redo,
        {}, [this] { FHost.UndoRedo ? FHost.UndoRedo(true) : FEdit->redo(); } });
    // Cut and copy share one host callback; true means the selection is also removed. The rules
    // differ accordingly: cutting needs an editable document, copying works in a read-only one.
    Add({ QStringLiteral("actCut"), 0xF0190 /* content-cut */, QKeySequence::Cut, TmtDocRule::EditSel, {},
        [this] { FHost.Copy ? FHost.Copy(true) : FEdit->cut(); } });
    Add({ QStringLiteral("actCopy"), 0xF018F /* content-copy */, QKeySequence::Copy, TmtDocRule::Sel, {},
        [this] { FHost.Copy ? FHost.Copy(false) : FEdit->copy(); } });
    Add({ QStringLiteral("actPaste"), 0xF0192 /* content-paste */, QKeySequence::Paste, TmtDocRule::Paste, {},
        [this] {
            MtDocPasteClipboard(FEdit, [this](const QMimeData* aData) {
                if (FHost.Paste)
                    FHost.Paste(aData);
            });
        } });
    // This has a narrower rule than the other paste commands: it needs plain text on the
    // clipboard. With nothing but a picture there, Paste can be enabled while this one is off.
    Add({ QStringLiteral("actPasteAsText"), 0xF0A38 /* clipboard-text-outline */,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), TmtDocRule::PasteText, {},
        [this] { PasteAsText(); } });
    Add({ QStringLiteral("actPasteSpecial"), 0xF0192 /* content-paste */, {}, TmtDocRule::Paste, {},
        [this] { RunPasteSpecialDialog(); } });
    Add({ QStringLiteral("actFind"), 0xF0349 /* magnify */, QKeySequence(Qt::CTRL | Qt::Key_F),
        TmtDocRule::Always, {}, [this] { ShowFind(false); } });
    Add({ QStringLiteral("actFindNext"), 0xF13B8 /* text-search */, QKeySequence(Qt::Key_F3),
        TmtDocRule::Always, {}, [this] { FindNext(); } });
    Add({ QStringLiteral("actReplace"), 0xF06D4 /* find-replace */, QKeySequence(Qt::CTRL | Qt::Key_H),
        TmtDocRule::Edit, {}, [this] { ShowFind(true); } });
    Add({ QStringLiteral("actCharCase"), 0xF0B34 /* format-letter-case */,
        QKeySequence(Qt::SHIFT | Qt::Key_F3), TmtDocRule::Edit, {}, [this] { CycleCharacterCase(); } });
    Add({ QStringLiteral("actInsertPageBreak"), 0xF06D7 /* format-page-break */,
        QKeySequence(Qt::CTRL | Qt::Key_Return), TmtDocRule::Edit, {}, [this] { InsertPageBreak(); } });
    Add({ QStringLiteral("actRemovePageBreak"), 0xF1917 /* format-page-split */, {}, TmtDocRule::PageBreak,
        {}, [this] { RemovePageBreak(); } });
    Add({ QStringLiteral("actSelectAll"), 0xF0486 /* select-all */, QKeySequence::SelectAll,
        TmtDocRule::Always, {}, [this] { FEdit->selectAll(); } });
}

void TmtDocEditorCommands::CreateFormatCommands()
{
    // Font
    Add({ QStringLiteral("actFont"), 0xF06D6 /* format-font */, {}, TmtDocRule::Edit, {},
        [this] { RunFontDialog(); } });
    // Adds a command that switches one character property. The same rule sets the check mark and
    // chooses the direction, so the two cannot disagree.
    const auto charToggle = [this](const char* aName, int aGlyph, const QKeySequence& aKey, TCheck aChecked,
                                std::function<void(QTextCharFormat&, bool)> aSet) {
        const QString name = QLatin1String(aName);
        Add({ name, aGlyph, aKey, TmtDocRule::Edit, aChecked, [this, aChecked, aSet] {
                 // The direction is read from the document and not from the action, whose mark Qt
                 // has already flipped by now. With the caret in bold text the rule gives true, on
                 // becomes false, and the weight is set to normal.
                 const bool on = !aChecked(CurrentState());
                 ModifyCharFormats([&](QTextCharFormat& f) { aSet(f, on); });
             } });
    };
    // Any weight from Bold (700) upwards counts as bold, so text in a heavier weight such as 900
    // shows the mark too, and switching it off sets the normal weight.
    charToggle(
        "actBold", 0xF0264 /* format-bold */, QKeySequence::Bold,
        [](const TmtDocEditState& s) { return s.Char.fontWeight() >= QFont::Bold; },
        [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    charToggle(
        "actItalic", 0xF0277 /* format-italic */, QKeySequence::Italic,
        [](const TmtDocEditState& s) { return s.Char.fontItalic(); },
        [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    charToggle(
        "actUnderline", 0xF0287 /* format-underline */, QKeySequence::Underline,
        [](const TmtDocEditState& s) { return s.Char.fontUnderline(); },
        [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    charToggle(
        "actStrikeOut", 0xF0281 /* format-strikethrough-variant */, {},
        [](const TmtDocEditState& s) { return s.Char.fontStrikeOut(); },
        [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); });
    charToggle(
        "actAllCaps", 0xF0B36 /* format-letter-case-upper */, {},
        [](const TmtDocEditState& s) { return s.Char.fontCapitalization() == QFont::AllUppercase; },
        [](QTextCharFormat& f, bool on) {
            f.setFontCapitalization(on ? QFont::AllUppercase : QFont::MixedCase);
        });
    charToggle(
        "actOverline", icOverline, {}, [](const TmtDocEditState& s) { return s.Char.fontOverline(); },
        [](QTextCharFormat& f, bool on) { f.setFontOverline(on); });
    // Subscript and superscript are two values of the same property. Switching one on therefore
    // replaces the other, and switching either off returns to the normal position.
    charToggle(
        "actSubscript", icSubscript, {},
        [](const TmtDocEditState& s) {
            return s.Char.verticalAlignment() == QTextCharFormat::AlignSubScript;
        },
        [](QTextCharFormat& f, bool on) {
            f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        });
    charToggle(
        "actSuperscript", icSuperscript, {},
        [](const TmtDocEditState& s) {
            return s.Char.verticalAlignment() == QTextCharFormat::AlignSuperScript;
        },
        [](QTextCharFormat& f, bool on) {
            f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        });
    // The four size commands differ in two arguments of StepFontSize: the sign gives the
    // direction, and true marks the pair that goes by one point.
    Add({ QStringLiteral("actShrinkFont"), 0xF09F3 /* format-font-size-decrease */, {}, TmtDocRule::Edit, {},
        [this] { StepFontSize(-1, false); } });
    Add({ QStringLiteral("actGrowFont"), 0xF09F4 /* format-font-size-increase */, {}, TmtDocRule::Edit, {},
        [this] { StepFontSize(1, false); } });
    Add({ QStringLiteral("actShrinkFontOnePoint"), icShrinkFont, {}, TmtDocRule::Edit, {},
        [this] { StepFontSize(-1, true); } });
    Add({ QStringLiteral("actGrowFontOnePoint"), icGrowFont, {}, TmtDocRule::Edit, {},
        [this] { StepFontSize(1, true); } });
    Add({ QStringLiteral("actTextColor"), 0xF069E /* format-color-text */, {}, TmtDocRule::Edit, {},
        [this] { RunColorDialog(ctText); } });
    Add({ QStringLiteral("actTextBackColor"), 0xF0E31 /* format-color-highlight */, {}, TmtDocRule::Edit, {},
        [this] { RunColorDialog(ctTextBack); } });

    // Paragraph
    Add({ QStringLiteral("actParagraph"), 0xF027D /* format-paragraph */, {}, TmtDocRule::Edit, {},
        [this] { RunParagraphDialog(); } });
    Add({ QStringLiteral("actParaBorders"), 0xF00CE /* border-outside */, {}, TmtDocRule::Edit, {},
        [this] { RunBordersDialog(); } });
    // The same alignment and distribute flag go into the check rule and into SetAlignment. Change
    // them together, or a command would set one thing and show its mark for another.
    const auto align = [this](const char* aName, int aGlyph, Qt::Alignment aAlign, const QKeySequence& aKey,
                           bool aDistribute = false) {
        Add({ QLatin1String(aName), aGlyph, aKey, TmtDocRule::Edit, AlignIs(aAlign, aDistribute),
            [this, aAlign, aDistribute] { SetAlignment(aAlign, aDistribute); } });
    };
    align("actAlignLeft", 0xF0262 /* format-align-left */, Qt::AlignLeft, QKeySequence(Qt::CTRL | Qt::Key_L));
    align("actAlignCenter", 0xF0260 /* format-align-center */, Qt::AlignHCenter,
        QKeySequence(Qt::CTRL | Qt::Key_E));
    align("actAlignRight", 0xF0263 /* format-align-right */, Qt::AlignRight,
        QKeySequence(Qt::CTRL | Qt::Key_R));
    align("actAlignJustify", 0xF0261 /* format-align-justify */, Qt::AlignJustify,
        QKeySequence(Qt::CTRL | Qt::Key_J));
    // Distribute is passed as justify plus the extra flag; the flag alone tells it from the
    // command above.
    align("actAlignDistribute", 0xF11C9 /* distribute-horizontal-center */, Qt::AlignJustify, {}, true);
    Add({ QStringLiteral("actBulletsNumbering"), 0xF027A /* format-list-bulleted-type */, {},
        TmtDocRule::Edit, {}, [this] { RunBulletsDialog(); } });
    // Qt's list styles are negative: disc is -1, circle -2, square -3, decimal -4, and the letter
    // and Roman styles lie below that. Greater than ListDecimal therefore means a bullet, and
    // ListDecimal or less a number. 0 stands for no list and has to be excluded, since 0 is
    // greater than -4 as well.
    Add({ QStringLiteral("actBullets"), 0xF0279 /* format-list-bulleted */, {}, TmtDocRule::Edit,
        [](const TmtDocEditState& s) {
            return s.ListStyle != 0 && s.ListStyle > QTextListFormat::ListDecimal;
        },
        [this] { ToggleList(false); } });
    Add({ QStringLiteral("actNumbering"), 0xF027B /* format-list-numbered */, {}, TmtDocRule::Edit,
        [](const TmtDocEditState& s) {
            return s.ListStyle != 0 && s.ListStyle <= QTextListFormat::ListDecimal;
        },
        [this] { ToggleList(true); } });
    // The mark is the opposite of Qt's property, which says that lines do not break. Passing the
    // property unchanged is thus the toggle: where lines do not break now it is true, and
    // SetWordWrap gets true to switch wrapping on.
    Add({ QStringLiteral("actWordWrap"), 0xF05B6 /* wrap */, {}, TmtDocRule::Edit,
        [](const TmtDocEditState& s) { return !s.Block.nonBreakableLines(); },
        [this] { SetWordWrap(CurrentState().Block.nonBreakableLines()); } });
    Add({ QStringLiteral("actDecreaseIndent"), 0xF0275 /* format-indent-decrease */, {}, TmtDocRule::Edit, {},
        [this] { ChangeIndent(-1); } });
    Add({ QStringLiteral("actIncreaseIndent"), 0xF0276 /* format-indent-increase */, {}, TmtDocRule::Edit, {},
        [this] { ChangeIndent(1); } });
    // The three spacings are compared exactly, so a paragraph at 125 percent checks none of them.
    // A paragraph whose line height is not proportional, such as a fixed height, counts as 100.
    for (const int percent : { 100, 150, 200 })
        Add({ QStringLiteral("actLineSpacing%1").arg(percent), 0xF0278 /* format-line-spacing */, {},
            TmtDocRule::Edit,
            [percent](const TmtDocEditState& s) {
                const int cur = s.Block.lineHeightType() == QTextBlockFormat::ProportionalHeight
                    ? int(s.Block.lineHeight())
                    : 100;
                return cur == percent;
            },
            [this, percent] { SetLineSpacing(percent); } });
    const struct {
        const char* Name;
        int Glyph;
        int Clear;
    } flows[] = { { "actTextFlowLeft", 0xF0268 /* format-float-left */, dclLeft },
        { "actTextFlowRight", 0xF026A /* format-float-right */, dclRight },
        { "actTextFlowBoth", 0xF0267 /* format-float-center */, dclBoth },
        { "actTextFlowNormal", 0xF0269 /* format-float-none */, dclNone } };
    // The value is copied into both lambdas. They run long after this method has returned, when
    // the local table and the loop's reference no longer exist.
    for (const auto& flow : flows)
        Add({ QLatin1String(flow.Name), flow.Glyph, {}, TmtDocRule::Edit,
            [clear = flow.Clear](
                const TmtDocEditState& s) { return s.Block.intProperty(TmmDocXml::kClearProperty) == clear; },
            [this, clear = flow.Clear] { SetTextFlow(clear); } });
    Add({ QStringLiteral("actParaBackColor"), 0xF0266 /* format-color-fill */, {}, TmtDocRule::Edit, {},
        [this] { RunColorDialog(ctParaBack); } });

    // Format
    Add({ QStringLiteral("actAddStyle"), 0xF0EAB /* text-box-plus-outline */, {}, TmtDocRule::Edit, {},
        [this] { RunAddStyleDialog(); } });
    Add({ QStringLiteral("actClearFormat"), 0xF0265 /* format-clear */, {}, TmtDocRule::Edit, {},
        [this] { ClearFormat(); } });
    Add({ QStringLiteral("actClearTextFormat"), 0xF1313 /* format-color-marker-cancel */,
        QKeySequence(Qt::CTRL | Qt::Key_Space), TmtDocRule::Edit, {}, [this] { ClearTextFormat(); } });
    // The rule is Always, so styles can be inspected in a read-only document too. The inspector
    // may not have been made yet, which is why the pointer is tested before its visibility.
    Add({ QStringLiteral("actInspectStyles"), 0xF0EAF /* text-box-search-outline */, {}, TmtDocRule::Always,
        [this](const TmtDocEditState&) { return !FInspector.isNull() && FInspector->isVisible(); },
        [this] { ToggleInspectStyles(); } });
    Add({ QStringLiteral("actBackground"), 0xF050C /* texture */, {}, TmtDocRule::Edit, {},
        [this] { RunBackgroundDialog(); } });
    Add({ QStringLiteral("actBackgroundColor"), 0xF0E0C /* palette-outline */, {}, TmtDocRule::Edit, {},
        [this] { RunBackgroundColorDialog(); } });
    Add({ QStringLiteral("actFillColor"), 0xF0266 /* format-color-fill */, {}, TmtDocRule::Edit, {},
        [this] { RunFillColorDialog(); } });
    Add({ QStringLiteral("actRemoveHyperlinks"), 0xF0338 /* link-off */, {}, TmtDocRule::Link, {},
        [this] { RemoveHyperlinks(); } });
    Add({ QStringLiteral("actObjectPosition"), 0xF0289 /* format-wrap-square */, {}, TmtDocRule::Picture, {},
        [this] { RunObjectPositionDialog(); } });
    Add({ QStringLiteral("actInsertCaption"), 0xF0A17 /* subtitles-outline */, {}, TmtDocRule::Object, {},
        [this] { RunInsertCaptionDialog(); } });
    Add({ QStringLiteral("actObjectProperties"), 0xF0E49 /* image-frame */,
        QKeySequence(Qt::ALT | Qt::Key_Return), TmtDocRule::Object, {},
        [this] { RunObjectPropertiesDialog(); } });
}

void TmtDocEditorCommands::CreateInsertCommands()
{
    Add({ QStringLiteral("actInsertFile"), 0xF102F /* file-import-outline */, {}, TmtDocRule::Edit, {},
        [this] {
            if (FHost.InsertFile)
                FHost.InsertFile();
        } });
    Add({ QStringLiteral("actInsertPicture"), 0xF0EB0 /* file-image-outline */, {}, TmtDocRule::Edit, {},
        [this] { RunInsertPicture(); } });
    Add({ QStringLiteral("actInsertHLine"), 0xF0374 /* minus */, {}, TmtDocRule::Edit, {},
        [this] { InsertHorizontalLine(); } });
    Add({ QStringLiteral("actInsertHyperlink"), 0xF0C94 /* link-plus */, QKeySequence(Qt::CTRL | Qt::Key_K),
        TmtDocRule::Edit, {}, [this] { RunInsertHyperlink(); } });
    Add({ QStringLiteral("actInsertBookmark"), 0xF00C4 /* bookmark-plus-outline */, {}, TmtDocRule::Edit, {},
        [this] { RunBookmarkDialog(); } });
    Add({ QStringLiteral("actInsertSymbol"), 0xF03C9 /* omega */, {}, TmtDocRule::Edit, {},
        [this] { RunSymbolDialog(); } });
    Add({ QStringLiteral("actInsertNumber"), 0xF03A0 /* numeric */, {}, TmtDocRule::Edit, {},
        [this] { RunNumberDialog(); } });
    Add({ QStringLiteral("actInsertPageNumber"), 0xF0423 /* pound */, {}, TmtDocRule::Edit, {},
        [this] { InsertField(dfkPageNumber); } });
    Add({ QStringLiteral("actInsertPageCount"), 0xF0199 /* counter */, {}, TmtDocRule::Edit, {},
        [this] { InsertField(dfkPageCount); } });
    Add({ QStringLiteral("actInsertDateTime"), 0xF16E1 /* calendar-clock-outline */, {}, TmtDocRule::Edit, {},
        [this] {
            if (FHost.InsertDateTime)
                FHost.InsertDateTime();
        } });
    // The empty note goes in first, because EditNote takes no argument and has to find the note in
    // the document. The two commands below capture this helper by value, as it ends with this
    // method.
    const auto note = [this](int aKind) {
        InsertNote(aKind, QByteArray());
        if (FHost.EditNote)
            FHost.EditNote();
    };
    Add({ QStringLiteral("actInsertFootnote"), 0xF039D /* note-plus-outline */, {}, TmtDocRule::Edit, {},
        [note] { note(dnkFootnote); } });
    Add({ QStringLiteral("actInsertEndnote"), 0xF0646 /* format-annotation-plus */, {}, TmtDocRule::Edit, {},
        [note] { note(dnkEndnote); } });
    Add({ QStringLiteral("actEditNote"), 0xF1782 /* note-edit-outline */, {}, TmtDocRule::Note, {}, [this] {
             if (FHost.EditNote)
                 FHost.EditNote();
         } });
}

void TmtDocEditorCommands::CreateTableCommands()
{
    // Adds a command without a key that by default needs an editable document and the caret in a
    // table. Commands with other needs pass their own rule: inserting a table works wherever the
    // text can be edited, and showing grid lines always works.
    const auto table = [this](const char* aName, int aGlyph, std::function<void()> aRun,
                           TmtDocRule aRule = TmtDocRule::Table, TCheck aChecked = {}) {
        Add({ QLatin1String(aName), aGlyph, {}, aRule, std::move(aChecked), std::move(aRun) });
    };
    table(
        "actInsertTable", 0xF04EB /* table-plus */, [this] { RunInsertTableDialog(); }, TmtDocRule::Edit);
    table("actInsertColumnLeft", 0xF04ED /* table-column-plus-before */, [this] { InsertColumns(false); });
    table("actInsertColumnRight", 0xF04EC /* table-column-plus-after */, [this] { InsertColumns(true); });
    table("actInsertRowAbove", 0xF04F4 /* table-row-plus-before */, [this] { InsertRows(false); });
    table("actInsertRowBelow", 0xF04F3 /* table-row-plus-after */, [this] { InsertRows(true); });
    table("actDeleteRows", 0xF04F5 /* table-row-remove */, [this] { DeleteRows(); });
    table("actDeleteColumns", 0xF04EE /* table-column-remove */, [this] { DeleteColumns(); });
    table("actDeleteTable", 0xF0A76 /* table-remove */, [this] { DeleteTable(); });
    table("actTableToText", 0xF09AA /* text-long */, [this] { ConvertTableToText(); });
    // The number tells SelectTablePart what to select: 0 the table, 1 rows, 2 columns, 3 the cell.
    // The menu order is not the number order.
    table("actSelectTable", 0xF0485 /* select */, [this] { SelectTablePart(0); });
    table("actSelectColumns", 0xF0835 /* table-column */, [this] { SelectTablePart(2); });
    table("actSelectRows", 0xF0837 /* table-row */, [this] { SelectTablePart(1); });
    table("actSelectCell", 0xF0131 /* checkbox-blank-outline */, [this] { SelectTablePart(3); });
    const struct {
        const char* Name;
        int Glyph;
        QTextCharFormat::VerticalAlignment Align;
    } cellAligns[] = { { "actCellAlignTop", 0xF0755 /* format-align-top */, QTextCharFormat::AlignTop },
        { "actCellAlignMiddle", 0xF0754 /* format-align-middle */, QTextCharFormat::AlignMiddle },
        { "actCellAlignBottom", 0xF0753 /* format-align-bottom */, QTextCharFormat::AlignBottom },
        { "actCellAlignDefault", 0xF0622 /* format-vertical-align-center */, QTextCharFormat::AlignNormal } };
    for (const auto& c : cellAligns)
        table(
            c.Name, c.Glyph, [this, a = c.Align] { SetCellAlignment(a); }, TmtDocRule::Table,
            CellAlignIs(c.Align));
    // The angle is stored in the cell's format, and a cell without the property reads 0, which
    // checks the command for no rotation. The table test keeps that mark off outside a table,
    // where the format is empty and would read 0 as well.
    for (const int degrees : { 0, 90, 180, 270 })
        table(
            degrees == 0         ? "actCellRotationNone"
                : degrees == 90  ? "actCellRotation90"
                : degrees == 180 ? "actCellRotation180"
                                 : "actCellRotation270",
            degrees == 0 ? 0xF0D74 /* format-text-rotation-none */ : 0xF06AA /* format-rotate-90 */,
            [this, degrees] { SetCellRotation(degrees); }, TmtDocRule::Table,
            [degrees](const TmtDocEditState& s) {
                return s.Table && s.Cell.intProperty(TmmDocXml::kCellRotationProperty) == degrees;
            });
    // No table test is needed for this mark: outside a table the cell format is empty, and a
    // missing flag reads false.
    table(
        "actCellVerticalFont", 0xF0FBF /* format-text-rotation-vertical */,
        [this] { ToggleCellFlag(TmmDocXml::kCellVerticalProperty); }, TmtDocRule::Table,
        [](const TmtDocEditState& s) { return s.Cell.boolProperty(TmmDocXml::kCellVerticalProperty); });
    table(
        "actCellReverseLines", 0xF084D /* arrow-collapse-vertical */,
        [this] { ToggleCellFlag(TmmDocXml::kCellReverseProperty); }, TmtDocRule::Table,
        [](const TmtDocEditState& s) { return s.Cell.boolProperty(TmmDocXml::kCellReverseProperty); });
    const struct {
        const char* Name;
        int Glyph;
        int Side;
        int Property;
        int Style;
    } borders[] = { { "actCellBorderLeft", 0xF00CC /* border-left */, dsLeft,
                        QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle },
        { "actCellBorderTop", 0xF00D1 /* border-top */, dsTop, QTextFormat::TableCellTopBorder,
            QTextFormat::TableCellTopBorderStyle },
        { "actCellBorderRight", 0xF00CF /* border-right */, dsRight, QTextFormat::TableCellRightBorder,
            QTextFormat::TableCellRightBorderStyle },
        { "actCellBorderBottom", 0xF00C8 /* border-bottom */, dsBottom, QTextFormat::TableCellBottomBorder,
            QTextFormat::TableCellBottomBorderStyle } };
    // A border command sets the opposite of what its side shows now. If the left side is visible
    // only through the table's own border, the rule gives true and the command asks for the side
    // to be removed. With several cells selected, the first cell of the range decides for all of
    // them.
    for (const auto& b : borders)
        table(
            b.Name, b.Glyph,
            [this, side = b.Side, shown = CellBorderIs(b.Property, b.Style)] {
                SetCellBorders(side, !shown(CurrentState()));
            },
            TmtDocRule::Table, CellBorderIs(b.Property, b.Style));
    // These two always set or always clear all four sides. They have no check mark, and running
    // one twice gives the same result.
    table("actCellBorderAll", 0xF00C7 /* border-all */, [this] { SetCellBorders(dsAll, true); });
    table("actCellBorderNone", 0xF00CD /* border-none */, [this] { SetCellBorders(dsAll, false); });
    table(
        "actSplitTable", 0xF13BB /* table-arrow-down */, [this] { SplitTable(); }, TmtDocRule::SplitRow);
    table(
        "actSplitCells", 0xF142A /* table-split-cell */, [this] { SplitCells(); }, TmtDocRule::Merged);
    table(
        "actMergeCells", 0xF09A6 /* table-merge-cells */, [this] { MergeCells(); }, TmtDocRule::CellSel);
    // The grid lines are a setting of the view and not part of the document, so the command works
    // in a read-only editor and makes no undo step here. Whoever draws the editor learns of the
    // change through the signal.
    table(
        "actShowGridLines", 0xF02C1 /* grid */,
        [this] {
            FShowGridLines = !FShowGridLines;
            Q_EMIT ViewOptionsChanged();
        },
        TmtDocRule::Always, [this](const TmtDocEditState&) { return FShowGridLines; });
    table("actSortTable", 0xF04BA /* sort */, [this] { RunSortDialog(); });
    table("actTableProperties", 0xF04F0 /* table-edit */, [this] { RunTablePropertiesDialog(); });
}

// The boxes apply a choice on activated, which Qt emits for the person's action and not when the
// program sets a value. UpdateState can therefore show the caret's style, font and size in them
// without applying these to the document. After a choice the focus goes back to the editor, so
// typing continues there.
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
    // A typed size such as 13 is applied but not added to the list.
    FSizeBox->setInsertPolicy(QComboBox::NoInsert);
    FSizeBox->setMinimumContentsLength(3);
    FSizeBox->setFocusPolicy(Qt::ClickFocus);
    for (double s : FontSizes())
        FSizeBox->addItem(QString::number(s));
    // Text that is not a number, or a number out of range, is dropped without a message. The focus
    // returns to the editor in either case.
    const auto applySize = [this] {
        bool ok = false;
        const double size = FSizeBox->currentText().toDouble(&ok);
        if (ok && size >= kMinFontSize && size <= kMaxFontSize)
            SetFontSize(size);
        FEdit->setFocus();
    };
    // Picking from the list arrives through activated. A typed size that is not in the list, such
    // as 13, arrives only through returnPressed, so both are needed. For a listed size typed with
    // Enter both may come, and the same size is then applied twice.
    connect(FSizeBox, &QComboBox::activated, this, applySize);
    connect(FSizeBox->lineEdit(), &QLineEdit::returnPressed, this, applySize);
}

// Builds the menu of one colour target. The first entry passes an invalid QColor, which stands for
// the default, that is no colour of its own, so ApplyColor has to tell it from a real colour. The
// entries keep a copy of their colour and the target, not a reference.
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

// Makes a split button: its main part applies the target's colour in FLastColor at once, and its
// arrow opens the menu of colours.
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
    // FLastColor is read at the click and not when the button is made, so the button uses whatever
    // colour is stored for the target by then.
    connect(btn, &QToolButton::clicked, this, [this, aWhich] { ApplyColor(aWhich, FLastColor[aWhich]); });
    return btn;
}

// This button is not the action itself, since the two behave differently, but it copies the
// action's icon and hint and follows its enabled state. The action is used without a test for
// null, so the table commands must have been created before.
QToolButton* TmtDocEditorCommands::TableGridButton()
{
    // The menu's command asks for the size in a dialog; the toolbar's button
    // offers the grid at the mouse cursor.
    QAction* command = FActions.value(QStringLiteral("actInsertTable"));
    auto* btn = new QToolButton(FForm);
    btn->setObjectName(QStringLiteral("btnInsertTable"));
    btn->setIcon(command->icon());
    btn->setToolTip(command->toolTip());
    btn->setEnabled(command->isEnabled());
    // UpdateState enables and disables the action alone; this connection carries the change over
    // to the button.
    connect(command, &QAction::changed, btn, [btn, command] { btn->setEnabled(command->isEnabled()); });
    connect(btn, &QToolButton::clicked, this, [this] {
        auto* grid = new TmtDocTableGrid(FForm);
        // InsertTable is called here without going through an action, so the state pass that Add
        // attaches to a command does not run. It is called by hand, or the table commands could
        // stay disabled with the caret in the new table.
        grid->OnPicked = [this](int aRows, int aColumns) {
            InsertTable(aRows, aColumns);
            UpdateState();
        };
        grid->Popup(QCursor::pos());
    });
    return btn;
}

// ------------------------------------------------------------------ menus

void TmtDocEditorCommands::BuildMenusAndToolbars(
    QMenuBar* aMenuBar, QToolBar* aStandard, QToolBar* aFormatting)
{
    // A name that is not in FActions is skipped silently. A misspelt name shows up just as a
    // missing entry, so compare the lists with the names given to Add.
    const auto add = [this](QWidget* aTo, const char* aName) {
        if (QAction* a = FActions.value(QLatin1String(aName)))
            aTo->addAction(a);
    };
    // aNames: command names, "-" for a separator (made as QMenu::addSeparator
    // and QToolBar::addSeparator make it).
    const auto addAll = [&](QWidget* aTo, std::initializer_list<const char*> aNames) {
        for (const char* n : aNames) {
            // The target is a plain QWidget here, which has no addSeparator, so that menus and
            // toolbars can share this helper. One leading dash is enough to tell a separator, as
            // command names start with "act".
            if (n[0] == '-') {
                auto* separator = new QAction(aTo);
                separator->setSeparator(true);
                aTo->addAction(separator);
            } else {
                add(aTo, n);
            }
        }
    };
    const auto menu = [&](const char* aName) {
        QMenu* m = aMenuBar->addMenu(Caption(QLatin1String(aName)));
        m->setObjectName(QLatin1String(aName));
        return m;
    };
    const auto sub = [&](QMenu* aParent, const char* aName) {
        QMenu* m = aParent->addMenu(Caption(QLatin1String(aName)));
        m->setObjectName(QLatin1String(aName));
        return m;
    };
    // This action sits directly on the menu bar, so a click runs it instead of opening a menu.
    add(aMenuBar, "actHide");
    addAll(menu("mnuFile"), { "actImportHint" });
    addAll(menu("mnuEdit"),
        { "actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "actPasteAsText", "actPasteSpecial",
            "-", "actFind", "actFindNext", "actReplace", "-", "actCharCase", "-", "actInsertPageBreak",
            "actRemovePageBreak", "-", "actSelectAll" });
    QMenu* font = menu("mnuFont");
    add(font, "actFont");
    addAll(sub(font, "mnuFontStyle"),
        { "actBold", "actItalic", "actUnderline", "actStrikeOut", "actAllCaps", "actOverline", "actSubscript",
            "actSuperscript" });
    addAll(sub(font, "mnuFontSize"),
        { "actShrinkFont", "actGrowFont", "actShrinkFontOnePoint", "actGrowFontOnePoint" });
    font->addSeparator();
    addAll(font, { "actTextColor", "actTextBackColor" });
    QMenu* para = menu("mnuParagraph");
    addAll(para,
        { "actParagraph", "actParaBorders", "-", "actAlignLeft", "actAlignCenter", "actAlignRight",
            "actAlignJustify", "actAlignDistribute", "-", "actBulletsNumbering", "actBullets", "actNumbering",
            "-", "actWordWrap", "-", "actDecreaseIndent", "actIncreaseIndent", "-", "actLineSpacing100",
            "actLineSpacing150", "actLineSpacing200", "-" });
    addAll(sub(para, "mnuTextFlow"),
        { "actTextFlowLeft", "actTextFlowRight", "actTextFlowBoth", "actTextFlowNormal" });
    addAll(para, { "-", "actParaBackColor" });
    QMenu* format = menu("mnuFormat");
    QMenu* styles = sub(format, "mnuStyles");
    // The list of styles is filled again each time the menu opens, so it follows changes of the
    // style sheet. FillStyleMenu therefore also gets a menu that already has entries, as it is
    // called once below too.
    connect(styles, &QMenu::aboutToShow, this, [this, styles] { FillStyleMenu(styles); });
    FillStyleMenu(styles);
    addAll(format,
        { "actAddStyle", "-", "actClearFormat", "actClearTextFormat", "-", "actInspectStyles", "-",
            "actBackground", "actBackgroundColor", "actFillColor", "-", "actRemoveHyperlinks", "-",
            "actObjectPosition", "actInsertCaption", "actObjectProperties" });
    addAll(menu("mnuInsert"),
        { "actInsertFile", "actInsertPicture", "actInsertHLine", "actInsertHyperlink", "actInsertBookmark",
            "-", "actInsertSymbol", "actInsertNumber", "actInsertPageNumber", "actInsertPageCount",
            "actInsertDateTime", "-", "actInsertFootnote", "actInsertEndnote", "actEditNote" });
    QMenu* tbl = menu("mnuTable");
    addAll(tbl,
        { "actInsertTable", "-", "actInsertColumnLeft", "actInsertColumnRight", "actInsertRowAbove",
            "actInsertRowBelow", "-", "actDeleteRows", "actDeleteColumns", "actDeleteTable", "-",
            "actTableToText", "-" });
    addAll(sub(tbl, "mnuTableSelect"),
        { "actSelectTable", "actSelectColumns", "actSelectRows", "actSelectCell" });
    addAll(sub(tbl, "mnuCellAlign"),
        { "actCellAlignTop", "actCellAlignMiddle", "actCellAlignBottom", "actCellAlignDefault" });
    addAll(sub(tbl, "mnuCellRotation"),
        { "actCellRotationNone", "actCellRotation90", "actCellRotation180", "actCellRotation270", "-",
            "actCellVerticalFont", "actCellReverseLines" });
    addAll(sub(tbl, "mnuCellBorders"),
        { "actCellBorderLeft", "actCellBorderTop", "actCellBorderRight", "actCellBorderBottom", "-",
            "actCellBorderAll", "actCellBorderNone" });
    addAll(tbl,
        { "-", "actSplitTable", "actSplitCells", "actMergeCells", "-", "actShowGridLines", "-",
            "actSortTable", "-", "actTableProperties" });
    addAll(menu("mnuTools"), { "actCheckSpelling", "actLiveSpelling", "-", "actRuler" });

    aStandard->setWindowTitle(Caption(QStringLiteral("toolbarStandard")));
    // The toolbar becomes the parent of the three boxes, which until now belonged to the form. A
    // box can be in one place only, unlike the actions, which are shared by menus and toolbars.
    aStandard->addWidget(FStyleBox);
    aStandard->addWidget(FFontBox);
    aStandard->addWidget(FSizeBox);
    aStandard->addSeparator();
    addAll(aStandard,
        { "actCut", "actCopy", "actPaste", "-", "actUndo", "actRedo", "-", "actInsertPicture",
            "actInsertHyperlink" });
    aStandard->addWidget(TableGridButton());
    aFormatting->setWindowTitle(Caption(QStringLiteral("toolbarFormatting")));
    addAll(aFormatting,
        { "actBold", "actItalic", "actUnderline", "actStrikeOut", "actOverline", "actSubscript",
            "actSuperscript", "-", "actGrowFontOnePoint", "actShrinkFontOnePoint", "-" });
    aFormatting->addWidget(ColorButton(QStringLiteral("btnTextColor"), 0xF069E, ctText));
    aFormatting->addWidget(ColorButton(QStringLiteral("btnTextBackColor"), 0xF0E31, ctTextBack));
    aFormatting->addSeparator();
    addAll(aFormatting,
        { "actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "-", "actBullets",
            "actNumbering", "actIncreaseIndent", "actDecreaseIndent" });
    // Until this pass the actions have Qt's initial state, enabled and unchecked, whatever the
    // document holds. It comes last so that the boxes and the table button are in place and follow
    // it.
    UpdateState();
}

// ------------------------------------------------------------------ state

TmtDocEditState TmtDocEditorCommands::CurrentState() const
{
    // Collects in one go what the command rules look at. It changes nothing, and it runs both in
    // the state pass and inside commands that need the state as it is now, such as the character
    // toggles. A field with no match keeps its default.
    TmtDocEditState s;
    const QTextCursor c = FEdit->textCursor();
    QTextDocument* doc = FEdit->document();
    s.Edit = Editable();
    s.Sel = c.hasSelection();
    // This is the format the next typed character would get. It can differ from the text around
    // the caret, for example right after Bold was switched on with nothing selected.
    s.Char = FEdit->currentCharFormat();
    s.Font = FEdit->currentFont();
    s.Block = c.blockFormat();
    // Outside a list the style is left alone, and the bullet and numbering rules rely on it being
    // 0 then.
    if (const QTextList* list = c.currentList())
        s.ListStyle = int(list->format().style());
    s.Root = doc->rootFrame()->frameFormat();
    const TCellRange cells = CellRangeAt(c);
    s.Table = cells.Table != nullptr;
    if (cells.Table) {
        // With several cells selected, the first cell of the range stands for all of them;
        // otherwise it is the cell the caret is in.
        const QTextTableCell cell
            = c.hasComplexSelection() ? cells.Table->cellAt(cells.Row, cells.Col) : cells.Table->cellAt(c);
        s.Cell = cell.format();
        s.TableBorder = cells.Table->format().border();
        // A selection of a single cell does not count, as there is nothing to merge: 1 row by 1
        // column gives 1, while 2 by 3 gives 6.
        s.CellSel = c.hasComplexSelection() && cells.Rows * cells.Cols > 1;
        // Splitting cells is offered for the cell at the caret, and only if it spans more than one
        // row or column. While cells are selected it is off.
        s.Merged = !c.hasComplexSelection() && (cell.rowSpan() > 1 || cell.columnSpan() > 1);
        // Splitting the table needs a row above the caret's, so it is off in the first row.
        s.SplitRow = !c.hasComplexSelection() && cell.row() > 0;
    }
    // 0 counts as found here and for the note below; a negative result means there is none.
    s.Picture = SelectedPicture() >= 0;
    s.Note = NoteAtCaret() >= 0;
    // An anchor can also be a mere name without a target, so a link needs an address that is not
    // empty.
    s.Link = s.Char.isAnchor() && !s.Char.anchorHref().isEmpty();
    // The state is asked for on every move of the caret: a long selection is
    // looked through only so far, and past that its commands stay enabled
    // (Remove Hyperlinks, Remove Page Break find nothing to do where there
    // is nothing).
    int looked = 0;
    // The caret's own format was tested above. This looks for a link anywhere in the selection, so
    // that links can be removed from a range that has one in its middle.
    if (!s.Link && s.Sel) {
        for (QTextBlock b = doc->findBlock(c.selectionStart());
             b.isValid() && b.position() < c.selectionEnd() && !s.Link; b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                // The counter runs on over all paragraphs of the selection, so many short
                // paragraphs reach the limit as well as one long one. The break leaves just the
                // inner loop; the outer one stops because s.Link is set.
                if (++looked > kStateLooksAtMost) {
                    s.Link = true;
                    break;
                }
                const QTextFragment f = it.fragment();
                // A piece counts if it overlaps the selection, and touching its edge is not
                // enough. For a selection from 10 to 20, a piece at 5 with length 5 ends at 10 and
                // is left out, while one at 9 with length 3 is looked at.
                if (f.position() + f.length() > c.selectionStart() && f.position() < c.selectionEnd()
                    && f.charFormat().isAnchor() && !f.charFormat().anchorHref().isEmpty()) {
                    s.Link = true;
                    break;
                }
            }
    }
    const auto breaksPage = [](const QTextBlock& aBlock) {
        // The policy is a set of flags, so the one bit is tested. A break after the paragraph does
        // not count.
        return bool(aBlock.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    };
    // Starts again at zero, or the pieces counted while looking for links would use up the
    // allowance for paragraphs.
    looked = 0;
    // The end is included here, unlike in the search for links. With no selection and the caret at
    // the start of a paragraph at position 50, start and end are both 50, and a strict comparison
    // would skip the caret's own paragraph.
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid() && b.position() <= c.selectionEnd();
         b = b.next())
        if (breaksPage(b) || ++looked > kStateLooksAtMost) {
            s.PageBreak = true;
            break;
        }
    // In a table a break anywhere in the caret's row starts the row's page.
    if (cells.Table && !s.PageBreak)
        for (int col = 0; col < cells.Table->columns() && !s.PageBreak; ++col) {
            const QTextTableCell cell = cells.Table->cellAt(cells.Row, col);
            // Where the iterator stands on a nested table instead of a paragraph, its block is not
            // valid. Such a table is passed over, and breaks inside it are not found.
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd() && !s.PageBreak; ++it)
                s.PageBreak = it.currentBlock().isValid() && breaksPage(it.currentBlock());
        }
    s.Undo = doc->isUndoAvailable();
    s.Redo = doc->isRedoAvailable();
    // The clipboard's data is Qt's, freed when another program takes the
    // clipboard, which a question to the X server may see: asked once for
    // its formats, and read no more.
    // Another program is not asked at all (it may never answer): its paste
    // commands stay on.
    if (KzClipboardHeldByOtherProgram()) {
        // This returns early, so the paste fields have to stay the last ones filled. A field set
        // further down would keep its default whenever another program holds the clipboard.
        s.Paste = true;
        s.PasteText = true;
        return s;
    }
    const QStringList formats = MtClipboardFormats();
    s.Paste = MtDocCanPaste(formats);
    s.PasteText = formats.contains(QStringLiteral("text/plain"));
    return s;
}

// Translates a command's rule into enabled or not. Except for Always and Sel, every rule also
// needs an editable document, so in a read-only editor copying, searching and the view commands
// remain.
bool TmtDocEditorCommands::RuleHolds(TmtDocRule aRule, const TmtDocEditState& s)
{
    switch (aRule) {
    case TmtDocRule::Always:
        return true;
    case TmtDocRule::Edit:
        return s.Edit;
    case TmtDocRule::EditSel:
        return s.Edit && s.Sel;
    case TmtDocRule::Sel:
        return s.Sel;
    case TmtDocRule::Undo:
        return s.Edit && s.Undo;
    case TmtDocRule::Redo:
        return s.Edit && s.Redo;
    case TmtDocRule::Paste:
        return s.Edit && s.Paste;
    case TmtDocRule::PasteText:
        return s.Edit && s.PasteText;
    case TmtDocRule::PageBreak:
        return s.Edit && s.PageBreak;
    case TmtDocRule::Table:
        return s.Edit && s.Table;
    case TmtDocRule::SplitRow:
        return s.Edit && s.SplitRow;
    case TmtDocRule::CellSel:
        return s.Edit && s.CellSel;
    case TmtDocRule::Merged:
        return s.Edit && s.Merged;
    case TmtDocRule::Picture:
        return s.Edit && s.Picture;
    // Object covers both things that can have a caption and properties: a selected picture, or the
    // table the caret is in.
    case TmtDocRule::Object:
        return s.Edit && (s.Picture || s.Table);
    case TmtDocRule::Note:
        return s.Edit && s.Note;
    case TmtDocRule::Link:
        return s.Edit && s.Link;
    }
    // Reached just for a value outside the enumeration, and the command is then off. The switch
    // has no default, so compilers that check this can warn when a new rule is left out.
    return false;
}

// Reads the state once and sets every command, the three boxes and the style inspector from it.
// Commands hold no state of their own, so whatever changes the document or the view has to lead
// here, through a signal, through Add or by a direct call.
void TmtDocEditorCommands::UpdateState()
{
    // Setting actions and boxes can emit signals that lead back here. A nested call is dropped and
    // not repeated later, so nothing in this pass may change the document and count on a second
    // pass.
    if (FUpdating)
        return;
    FUpdating = true;
    const TmtDocEditState s = CurrentState();
    for (const TCommand& cmd : std::as_const(FCommands)) {
        // Used without a test for null, since Add puts each command into both containers.
        QAction* a = FActions.value(cmd.Name);
        a->setEnabled(RuleHolds(cmd.Rule, s));
        // setChecked does not emit triggered, so putting the mark right does not run the command
        // again.
        if (cmd.Checked)
            a->setChecked(cmd.Checked(s));
    }

    for (QWidget* w : { static_cast<QWidget*>(FStyleBox), static_cast<QWidget*>(FFontBox),
             static_cast<QWidget*>(FSizeBox) })
        if (w)
            w->setEnabled(s.Edit);
    // A box that has the focus is left alone, or the pass would overwrite what the person is
    // typing or choosing. The size box is treated the same way.
    if (FFontBox && !FFontBox->hasFocus()) {
        // A format may name several families; the first is shown. Text without a family of its own
        // shows the document's default font.
        const QStringList families = s.Char.fontFamilies().toStringList();
        const QString family
            = families.isEmpty() ? FEdit->document()->defaultFont().family() : families.first();
        const QSignalBlocker block(FFontBox);
        FFontBox->setCurrentFont(QFont(family));
    }
    if (FSizeBox && !FSizeBox->hasFocus()) {
        // An unset point size reads 0, and the document's default size is shown instead.
        const double pt = s.Char.fontPointSize() > 0 ? s.Char.fontPointSize()
                                                     : FEdit->document()->defaultFont().pointSizeF();
        const QSignalBlocker block(FSizeBox);
        // The text is set and not an index, so a size that is not in the list, such as 13, is
        // shown as well.
        FSizeBox->setEditText(QString::number(pt));
    }
    if (FStyleBox && FSheet) {
        const QSignalBlocker block(FStyleBox);
        // The pass runs on each move of the caret, so the box is filled again only when the number
        // of templates differs.
        if (FStyleBox->count() != FSheet->StyleTemplates.size())
            RefreshStyleBox();
        int index = -1;
        // The way from the paragraph to the box goes through the style sheet: the block holds a
        // paragraph style number, that style holds a template id, and the template's name is
        // looked up in the box. A block without the property gets -1, and a number past the end of
        // ParaStyles is ignored, so neither reads outside the list.
        const int paraNo = s.Block.hasProperty(TmmDocXml::kParaStyleNoProperty)
            ? s.Block.intProperty(TmmDocXml::kParaStyleNoProperty)
            : -1;
        if (paraNo >= 0 && paraNo < FSheet->ParaStyles.size()) {
            if (const TmtDocStyleTemplate* t
                = FSheet->TemplateById(FSheet->ParaStyles.at(paraNo).StyleTemplateId))
                index = FStyleBox->findText(t->Name);
        }
        // A paragraph with no template, or with one the box does not list, shows as Normal. If
        // that is not in the box either, the index stays -1 and the box shows no entry.
        if (index < 0)
            index = FStyleBox->findText(KzRichViewUtils::StandardStyleTemplateName(rvstkNormal));
        FStyleBox->setCurrentIndex(index);
    }
    // The style inspector follows the caret, its selection and its format.
    if (FInspector && FInspector->isVisible())
        FInspector->Inspect(s);
    FUpdating = false;
}

// Runs the command for aKey and tells whether one ran. Commands are tried in the order they were
// added and disabled ones are passed over, so a key shared by two commands goes to the first that
// is enabled now. False leaves the key to the caller.
bool TmtDocEditorCommands::TriggerShortcut(const QKeySequence& aKey)
{
    if (aKey.isEmpty())
        return false;
    for (const TCommand& cmd : std::as_const(FCommands)) {
        QAction* a = FActions.value(cmd.Name);
        if (a->isEnabled() && a->shortcuts().contains(aKey)) {
            a->trigger();
            return true;
        }
    }
    return false;
}

// Unlike TriggerShortcut, this ignores whether the command is enabled. For Ctrl+Y with nothing to
// redo it gives true while TriggerShortcut gives false, which lets a caller tell a key that is off
// at the moment from one that no command has.
bool TmtDocEditorCommands::HasShortcut(const QKeySequence& aKey) const
{
    if (aKey.isEmpty())
        return false;
    for (const QAction* a : std::as_const(FActions))
        if (a->shortcuts().contains(aKey))
            return true;
    return false;
}

// ------------------------------------------------------------------ find

TfrmNotesFindDialog* TmtDocEditorCommands::FindDialog()
{
    // The dialog is made at the first use and then kept, so the search text is still there for
    // Find Next after it is closed. The connections belong inside this branch: made at each call,
    // they would show every message several times.
    if (!FFindDialog) {
        // Owned by the form: it works on this form's editor and goes with it.
        FFindDialog = new TfrmNotesFindDialog(FEdit, FForm);
        FFindDialog->setObjectName(QStringLiteral("frmDocFind"));
        // As word processors search: past the end the search goes on from
        // the start, so "not found" means nowhere in the document.
        FFindDialog->SetWrapAround(true);
        connect(FFindDialog, &TfrmNotesFindDialog::NotFound, this, [](const QString& aText) {
            UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorFindNotFound"), { aText }),
                QString(), MB_OK | MB_ICONINFORMATION);
        });
        connect(FFindDialog, &TfrmNotesFindDialog::Wrapped, this, [] {
            UiService().ShowNotification(GetLangStr(QStringLiteral("sDocEditorFindWrapped")), ntInfo, 2000);
        });
        // One replacement has a text of its own; any other count, 0 included, goes into the text
        // with a number.
        connect(FFindDialog, &TfrmNotesFindDialog::AllReplaced, this, [](int aCount) {
            UiService().MessageBox(aCount == 1
                    ? GetLangStr(QStringLiteral("sDocEditorReplacedOne"))
                    : GetLangStrFmt(QStringLiteral("sDocEditorReplacedCount"), { aCount }),
                QString(), MB_OK | MB_ICONINFORMATION);
        });
        connect(FFindDialog, &QDialog::finished, this, [this] { FEdit->setFocus(); });
        // Replace All of a long document runs in slices, with progress and Cancel.
        if (FHost.ReplaceAll) {
            // Takes away all connections from the button's click to the dialog itself, which would
            // otherwise run its own Replace All in addition to the host's. Without a host callback
            // the dialog's own one stays in use.
            disconnect(FFindDialog->ReplaceAllButton(), &QPushButton::clicked, FFindDialog, nullptr);
            connect(
                FFindDialog->ReplaceAllButton(), &QPushButton::clicked, this, [this] { FHost.ReplaceAll(); });
        }
    }
    return FFindDialog;
}

// Find and Replace open the same dialog, with or without its replace part.
void TmtDocEditorCommands::ShowFind(bool aReplace)
{
    TfrmNotesFindDialog* dlg = FindDialog();
    // selectedText gives paragraph breaks as QChar::ParagraphSeparator and not as a newline, hence
    // the test for that character. With no selection, or one over several paragraphs, Start gets
    // an empty text.
    const QTextCursor c = FEdit->textCursor();
    // A selection within one paragraph seeds the search.
    const QString seed = c.hasSelection() && !c.selectedText().contains(QChar::ParagraphSeparator)
        ? c.selectedText()
        : QString();
    // In a read-only editor the dialog opens for finding only, even when replacing was asked for.
    dlg->Start(aReplace && Editable(), seed);
}

void TmtDocEditorCommands::FindNext()
{
    // Calling FindDialog creates the dialog if need be without showing it. With a text to look
    // for, the search goes on while the dialog stays closed; with none, as at the first F3, it
    // opens so that one can be entered.
    TfrmNotesFindDialog* dlg = FindDialog();
    if (dlg->FindText().isEmpty())
        ShowFind(false);
    else
        dlg->FindNext();
}
