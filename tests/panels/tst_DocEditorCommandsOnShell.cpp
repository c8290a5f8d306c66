// Every command of the topic document editor, on the real editor in the real
// shell: which are enabled with the caret in a word, with a word selected and
// with the caret in a table cell; and what each does where it runs, with its
// dialog answered as a person would. A command that changes the document
// changes the stored document, and one Ctrl+Z takes the change back. Commands
// with a key in the editor's key table are run by pressing that key.

#include "DocEditorShellSupport.h"

#include "kz/widgets/KzUtilityDialogsU.h"
#include "model/settings/AppSettingU.h"
#include "panels/docedit/mtDocEditorDialogsU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/docedit/mtDocRulerU.h"
#include "panels/notes/NotesFindDialog.h"
#include "view/base/mtSpellCheckerU.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace DocShell;

namespace {

// The document every command starts on: a paragraph with the word the
// contexts use; one on a new page with a link; one with a footnote; a
// picture; a 3 x 3 table (its first row a cell across two columns, the caret's
// cell turned by 90 degrees, aligned top and without its right border); and a
// centred, indented, double-spaced paragraph with a bold word and a
// misspelling.
QByteArray Fixture()
{
    // The rows below count fragments of this markup, so a changed word or attribute here can
    // change what they prove. What a "-" row removes has to be present, as br="0" is for
    // actCellBorderRight, and the words the contexts search for, such as "brave" and "inner", must
    // be found at the intended place first. Only %1 is a placeholder for arg(); the percent sign
    // in width="100%" has no digit after it and stays as it is.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">"
        "<p><t>Hello brave world</t></p>"
        "<p pb=\"1\"><t>Second page </t><t href=\"https://example.org\" u=\"1\">link text</t><t> end</t></p>"
        "<p><t>Mark</t><note kind=\"f\"><p><t>First note</t></p></note><t> after</t></p>"
        "<p><img name=\"1\">%1</img></p>"
        "<table rows=\"3\" cols=\"3\" border=\"1\" pad=\"4\" width=\"100%\" collapse=\"1\">"
        "<cell r=\"0\" c=\"0\" cs=\"2\"><p><t>merged</t></p></cell><cell r=\"0\" "
        "c=\"2\"><p><t>mid</t></p></cell>"
        "<cell r=\"1\" c=\"0\"><p><t>b1</t></p></cell>"
        "<cell r=\"1\" c=\"1\" va=\"top\" rot=\"90\" br=\"0\"><p><t>inner text</t></p></cell>"
        "<cell r=\"1\" c=\"2\"><p><t>yes</t></p></cell>"
        "<cell r=\"2\" c=\"0\"><p><t>a2</t></p></cell><cell r=\"2\" c=\"1\"><p><t>zoo</t></p></cell>"
        "<cell r=\"2\" c=\"2\"><p><t>c3</t></p></cell></table>"
        "<p align=\"c\" lm=\"48\" lh=\"200\" lht=\"1\" clear=\"b\"><t>End </t><t w=\"700\">Bold</t><t> "
        "speling</t></p>"
        "</rvxml>")
        .arg(PicturePng())
        .toUtf8();
}

// Where a command runs.
enum TContext {
    cxWord, // the caret inside "brave"
    cxSelection, // "brave" selected
    cxCell, // the caret inside "inner text", table cell (1,1)
    cxLink, // the caret inside the link
    cxPageBreak, // the caret in the paragraph that starts a new page
    cxNote, // the caret just after the footnote's mark
    cxPicture, // the picture selected
    cxCells, // cells (1,1) and (1,2) selected
    cxMerged, // the caret in the merged cell
    cxStyled, // the caret inside "Bold" of the last paragraph
    cxTyped, // "x" typed in "brave" (something to undo)
    cxUndone, // ... and undone (something to redo)
};

// What a person sees a command do.
enum TEffect {
    efDoc, // the stored document changes; Ctrl+Z takes it back
    efUndo, // the typed "x" is gone
    efRedo, // the typed "x" is back
    efSelection, // the selection changes
    efClipboard, // the selected text is on the clipboard
    efFind, // the find dialog shows
    efReplace, // the replace dialog shows
    efMessage, // a message tells
    efHidden, // the editor hides
    efToggle, // a view option turns on (and is turned off again)
};

// Rows are filled by position, so the order of the fields matters, and {} leaves an empty text or
// an empty function. Expect may be empty for efDoc, as in actSortTable, where any change of the
// stored document passes before Check looks closer. For efMessage it holds the start of the
// message instead and has no sign.
struct TCommandRow {
    const char* Name;
    bool Word, Selection, Cell; // enabled in cxWord, cxSelection, cxCell
    // Chosen so that the command has something to change. actCellAlignTop runs in the merged cell,
    // because the cell of cxCell is already aligned top and would stay the same.
    TContext Run;
    TEffect Effect;
    // "+text": the stored document holds text more often afterwards; "-text": less often.
    QString Expect;
    // When it is set, the test also demands that a dialog did show, so a command that silently
    // skips its dialog fails.
    std::function<void(QWidget*)> Answer; // the dialog the command opens
    // Optional for efDoc, but required for efSelection and efToggle, which call it without testing
    // it first; calling an empty std::function throws.
    std::function<bool(TEditorHost&)> Check; // what else a person sees afterwards
};

// ---- answers

void Ok(QWidget* aDialog) { static_cast<QDialog*>(aDialog)->accept(); }

// Wraps a function that fills in a dialog so that the dialog is accepted right after it. The
// values have to be in place first, because accepting is what makes the command read them.
std::function<void(QWidget*)> Then(std::function<void(QWidget*)> aFill)
{
    // The filler is captured by value, since the returned function is stored in the table and runs
    // long after this call has ended.
    return [aFill](QWidget* d) {
        aFill(d);
        Ok(d);
    };
}

// Sets a number field by object name, whichever of the two spin box classes it is. The name is
// kept as a bare pointer, which holds because callers pass string literals.
std::function<void(QWidget*)> Spin(const char* aName, double aValue)
{
    // Looks for the box with decimals first and then for the whole-number one, where the value is
    // cut to an int. With neither found the dialog is accepted unchanged, and the row fails later
    // on its expected fragment. Typed and stored numbers can differ: actParagraph enters 12 and
    // expects lm="16", a ratio of 3 to 4.
    return Then([=](QWidget* d) {
        if (auto* s = d->findChild<QDoubleSpinBox*>(QLatin1String(aName)))
            s->setValue(aValue);
        else if (auto* i = d->findChild<QSpinBox*>(QLatin1String(aName)))
            i->setValue(int(aValue));
    });
}

std::function<void(QWidget*)> Color(const QColor& aColor)
{
    // Accepts only a QColorDialog, so it does not go through Then(), which would accept whatever
    // dialog came up.
    return [aColor](QWidget* d) {
        if (auto* c = qobject_cast<QColorDialog*>(d)) {
            c->setCurrentColor(aColor);
            c->accept();
        }
    };
}

std::function<void(QWidget*)> ColorButton(const char* aName, const QColor& aColor)
{
    // Gives the button its colour directly instead of clicking it, so no colour dialog has to be
    // answered on top of this one. The named button must exist in the dialog.
    return Then(
        [=](QWidget* d) { d->findChild<TmtDocColorButton*>(QLatin1String(aName))->SetColor(aColor); });
}

std::function<void(QWidget*)> Row(const char* aList, int aRow)
{
    // Rows count from 0: actBulletsNumbering picks row 7, the eighth entry, and expects the
    // lower-roman style.
    return Then([=](QWidget* d) { d->findChild<QListWidget*>(QLatin1String(aList))->setCurrentRow(aRow); });
}

std::function<void(QWidget*)> Text(const char* aName, const QString& aText)
{
    return Then([=](QWidget* d) { d->findChild<QLineEdit*>(QLatin1String(aName))->setText(aText); });
}

std::function<void(QWidget*)> Click(const char* aButton)
{
    // Does not accept the dialog itself; what the click leads to is up to the dialog.
    // actCheckSpelling uses it to press the button that replaces the misspelling.
    return [=](QWidget* d) { d->findChild<QPushButton*>(QLatin1String(aButton))->click(); };
}

std::function<void(QWidget*)> Combo(const char* aName, int aIndex)
{
    // The index counts from 0 and follows the order of the entries in the dialog, so reordering
    // them there breaks the rows: index 1 of cmbPosition has to give pos="l", and index 3 of
    // cmbFormat has to give fmt="i".
    return Then([=](QWidget* d) { d->findChild<QComboBox*>(QLatin1String(aName))->setCurrentIndex(aIndex); });
}

// Reads a cell by its place in the grid, which lets the table rows prove where things moved.
// "inner text" starts at (1,1): a column inserted to its left pushes it to (1,2), one to its right
// leaves it, and a row above pushes it to (2,1). An empty cell gives an empty text, because its
// first and last positions are the same.
QString CellText(QTextTable* aTable, int aRow, int aCol)
{
    QTextCursor c = aTable->cellAt(aRow, aCol).firstCursorPosition();
    c.setPosition(aTable->cellAt(aRow, aCol).lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// The format has to match the entry that the actInsertDateTime row picks in its dialog, since that
// row searches the stored document for this exact text.
QString TodayText() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yy")); }

// Every command of the editor's command table, in the table's order.
const QList<TCommandRow>& CommandRows()
{
    // Built once, on the first call, so an index into it names the same command in command_data()
    // and in command(). The order is part of the test: the names are compared with the editor's
    // own list one by one, so a new command needs its row at the same place. actUndo and actRedo
    // are false in the three contexts because a freshly loaded document has no step to take back
    // or repeat; their Run contexts create one.
    static const QList<TCommandRow> rows = {
        { "actHide", true, true, true, cxWord, efHidden, {}, {}, {} },
        { "actImportHint", true, true, true, cxWord, efMessage,
            QStringLiteral("Drag-and-drop a Word document"), {}, {} },
        // Edit
        { "actUndo", false, false, false, cxTyped, efUndo, {}, {}, {} },
        { "actRedo", false, false, false, cxUndone, efRedo, {}, {}, {} },
        { "actCut", false, true, false, cxSelection, efDoc, QStringLiteral("-brave"), {},
            [](TEditorHost&) { return QApplication::clipboard()->text() == QLatin1String("brave"); } },
        { "actCopy", false, true, false, cxSelection, efClipboard, {}, {}, {} },
        { "actPaste", true, true, true, cxWord, efDoc, QStringLiteral("+Pasted"), {}, {} },
        { "actPasteAsText", true, true, true, cxWord, efDoc, QStringLiteral("+Pasted"), {}, {} },
        { "actPasteSpecial", true, true, true, cxWord, efDoc, QStringLiteral("+Pasted"), Row("lstFormats", 0),
            {} },
        { "actFind", true, true, true, cxWord, efFind, {}, {}, {} },
        { "actFindNext", true, true, true, cxWord, efFind, {}, {}, {} },
        { "actReplace", true, true, true, cxWord, efReplace, {}, {}, {} },
        { "actCharCase", true, true, true, cxWord, efDoc, QStringLiteral("+Hello Brave world"), {}, {} },
        { "actInsertPageBreak", true, true, true, cxWord, efDoc, QStringLiteral("+pb=\"1\""), {}, {} },
        { "actRemovePageBreak", false, false, false, cxPageBreak, efDoc, QStringLiteral("-pb=\"1\""), {},
            {} },
        { "actSelectAll", true, true, true, cxWord, efSelection, {}, {},
            [](TEditorHost& h) {
                // characterCount() includes the separator that ends the last paragraph, so the
                // last place a caret can reach is one less. An empty document counts 1 and its
                // selection would end at 0.
                const QTextCursor c = h.Edit()->textCursor();
                return c.selectionStart() == 0 && c.selectionEnd() == h.Doc()->characterCount() - 1;
            } },
        // Font
        { "actFont", true, true, true, cxWord, efDoc, QStringLiteral("+font=\"DejaVu Serif\""),
            [](QWidget* d) {
                auto* f = qobject_cast<QFontDialog*>(d);
                // Only the family is looked for in the stored document; the size is set but not
                // checked.
                f->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
                f->accept();
            },
            {} },
        { "actBold", true, true, true, cxWord, efDoc, QStringLiteral("+w=\"700\""), {}, {} },
        { "actItalic", true, true, true, cxWord, efDoc, QStringLiteral("+i=\"1\""), {}, {} },
        { "actUnderline", true, true, true, cxWord, efDoc, QStringLiteral("+u=\"1\""), {}, {} },
        { "actStrikeOut", true, true, true, cxWord, efDoc, QStringLiteral("+so=\"1\""), {}, {} },
        { "actAllCaps", true, true, true, cxWord, efDoc, QStringLiteral("+caps=\"1\""), {}, {} },
        { "actOverline", true, true, true, cxWord, efDoc, QStringLiteral("+ov=\"1\""), {}, {} },
        { "actSubscript", true, true, true, cxWord, efDoc, QStringLiteral("+va=\"sub\""), {}, {} },
        { "actSuperscript", true, true, true, cxWord, efDoc, QStringLiteral("+va=\"super\""), {}, {} },
        { "actShrinkFont", true, true, true, cxWord, efDoc, QStringLiteral("+size=\"9\""), {}, {} },
        { "actGrowFont", true, true, true, cxWord, efDoc, QStringLiteral("+size=\"11\""), {}, {} },
        { "actShrinkFontOnePoint", true, true, true, cxWord, efDoc, QStringLiteral("+size=\"9\""), {}, {} },
        { "actGrowFontOnePoint", true, true, true, cxWord, efDoc, QStringLiteral("+size=\"11\""), {}, {} },
        { "actTextColor", true, true, true, cxWord, efDoc, QStringLiteral("+fg=\"#ffff0000\""),
            Color(Qt::red), {} },
        { "actTextBackColor", true, true, true, cxWord, efDoc, QStringLiteral("+bg=\"#ffffff00\""),
            Color(Qt::yellow), {} },
        // Paragraph
        { "actParagraph", true, true, true, cxWord, efDoc, QStringLiteral("+lm=\"16\""), Spin("edtLeft", 12),
            {} },
        { "actParaBorders", true, true, true, cxWord, efDoc, QStringLiteral("+bd=\"2\""), Spin("edtWidth", 2),
            {} },
        { "actAlignLeft", true, true, true, cxStyled, efDoc, QStringLiteral("-align=\"c\""), {}, {} },
        { "actAlignCenter", true, true, true, cxWord, efDoc, QStringLiteral("+align=\"c\""), {}, {} },
        { "actAlignRight", true, true, true, cxWord, efDoc, QStringLiteral("+align=\"r\""), {}, {} },
        { "actAlignJustify", true, true, true, cxWord, efDoc, QStringLiteral("+align=\"j\""), {}, {} },
        { "actAlignDistribute", true, true, true, cxWord, efDoc, QStringLiteral("+align=\"d\""), {}, {} },
        { "actBulletsNumbering", true, true, true, cxWord, efDoc, QStringLiteral("+style=\"lower-roman\""),
            Row("lstStyles", 7), {} },
        { "actBullets", true, true, true, cxWord, efDoc, QStringLiteral("+style=\"disc\""), {}, {} },
        { "actNumbering", true, true, true, cxWord, efDoc, QStringLiteral("+style=\"decimal\""), {}, {} },
        { "actWordWrap", true, true, true, cxWord, efDoc, QStringLiteral("+wrap=\"0\""), {}, {} },
        { "actDecreaseIndent", true, true, true, cxStyled, efDoc, QStringLiteral("+lm=\"24\""), {}, {} },
        { "actIncreaseIndent", true, true, true, cxWord, efDoc, QStringLiteral("+lm=\"24\""), {}, {} },
        { "actLineSpacing100", true, true, true, cxStyled, efDoc, QStringLiteral("-lh=\"200\""), {}, {} },
        { "actLineSpacing150", true, true, true, cxWord, efDoc, QStringLiteral("+lh=\"150\""), {}, {} },
        { "actLineSpacing200", true, true, true, cxWord, efDoc, QStringLiteral("+lh=\"200\""), {}, {} },
        { "actTextFlowLeft", true, true, true, cxWord, efDoc, QStringLiteral("+clear=\"l\""), {}, {} },
        { "actTextFlowRight", true, true, true, cxWord, efDoc, QStringLiteral("+clear=\"r\""), {}, {} },
        { "actTextFlowBoth", true, true, true, cxWord, efDoc, QStringLiteral("+clear=\"b\""), {}, {} },
        { "actTextFlowNormal", true, true, true, cxStyled, efDoc, QStringLiteral("-clear=\"b\""), {}, {} },
        { "actParaBackColor", true, true, true, cxWord, efDoc, QStringLiteral("+bg=\"#ffffc0c0\""),
            Color(QColor(0xFF, 0xC0, 0xC0)), {} },
        // Format
        { "actAddStyle", true, true, true, cxWord, efDoc, QStringLiteral("+ps=\""),
            Text("edtName", QStringLiteral("Quote")),
            [](TEditorHost& h) {
                // The fragment ps=" only shows that some paragraph style was applied. That the new
                // style can be chosen by its name is proved here, as findText() gives -1 for a
                // missing entry.
                return h.Editor()->Commands()->StyleBox()->findText(QStringLiteral("Quote")) >= 0;
            } },
        { "actClearFormat", true, true, true, cxStyled, efDoc, QStringLiteral("-align=\"c\""), {}, {} },
        { "actClearTextFormat", true, true, true, cxStyled, efDoc, QStringLiteral("-w=\"700\""), {}, {} },
        { "actInspectStyles", true, true, true, cxWord, efToggle, {}, {},
            [](TEditorHost& h) {
                // The window is searched for among the editor's children, and the null test below
                // makes the check fail, not crash, when there is none.
                auto* w = h.Editor()->findChild<TfrmDocInspectStyles*>();
                return w && w->isVisible()
                    && w->Lines().join(QLatin1Char('\n')).contains(QLatin1String("Alignment"));
            } },
        { "actBackground", true, true, true, cxWord, efDoc,
            QStringLiteral("+<background color=\"#ffc0c0ff\""),
            ColorButton("btnColor", QColor(0xC0, 0xC0, 0xFF)), {} },
        { "actBackgroundColor", true, true, true, cxWord, efDoc,
            QStringLiteral("+<background color=\"#fff0f0d0\""), Color(QColor(0xF0, 0xF0, 0xD0)), {} },
        { "actFillColor", true, true, true, cxWord, efDoc, QStringLiteral("+bg=\"#ffc0ffc0\""),
            ColorButton("btnColor", QColor(0xC0, 0xFF, 0xC0)), {} },
        { "actRemoveHyperlinks", false, false, false, cxLink, efDoc, QStringLiteral("-href="), {}, {} },
        { "actObjectPosition", false, false, false, cxPicture, efDoc, QStringLiteral("+pos=\"l\""),
            Combo("cmbPosition", 1), {} },
        { "actInsertCaption", false, false, true, cxCell, efDoc,
            QStringLiteral("+<field kind=\"seq\" name=\"Table\""), Ok, {} },
        { "actObjectProperties", false, false, true, cxPicture, efDoc, QStringLiteral("+iw=\"48\""),
            Spin("edtWidth", 48), {} },
        // Insert
        { "actInsertFile", true, true, true, cxWord, efDoc, QStringLiteral("+Imported text"), {}, {} },
        { "actInsertPicture", true, true, true, cxWord, efDoc, QStringLiteral("+<img"), {}, {} },
        { "actInsertHLine", true, true, true, cxWord, efDoc, QStringLiteral("+hr=\"1\""), {}, {} },
        { "actInsertHyperlink", true, true, true, cxWord, efDoc,
            QStringLiteral("+href=\"https://brindlecove.example/x\""), {}, {} },
        { "actInsertBookmark", true, true, true, cxWord, efDoc, QStringLiteral("+bm=\"Here\""),
            [](QWidget* d) {
                d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("Here"));
                // Adding is done by the button alone; the dialog is not accepted from here, so the
                // bookmark must come from the click.
                d->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
            },
            {} },
        { "actInsertSymbol", true, true, true, cxWord, efDoc, QStringLiteral("+\u03A9"),
            Text("edtText", QStringLiteral("\u03A9")), {} },
        { "actInsertNumber", true, true, true, cxWord, efDoc,
            QStringLiteral("+<field kind=\"seq\" name=\"Figure\" fmt=\"i\""), Combo("cmbFormat", 3), {} },
        { "actInsertPageNumber", true, true, true, cxWord, efDoc, QStringLiteral("+<field kind=\"page\""), {},
            {} },
        { "actInsertPageCount", true, true, true, cxWord, efDoc, QStringLiteral("+<field kind=\"pages\""), {},
            {} },
        { "actInsertDateTime", true, true, true, cxWord, efDoc, QStringLiteral("+") + TodayText(),
            [](QWidget* d) {
                auto* picker = qobject_cast<TfrmKzDateTimeSelection*>(d);
                // Items count from 0, so this is the seventh format of the list, the one
                // TodayText() spells out as day, month and two-digit year.
                picker->treeList()->setCurrentItem(picker->treeList()->topLevelItem(6));
                // The choice is made with Return in the list and not with accept(), so the
                // keyboard way through this dialog is what gets tested.
                QTest::keyClick(picker->treeList(), Qt::Key_Return);
            },
            {} },
        { "actInsertFootnote", true, true, true, cxWord, efDoc, QStringLiteral("+<note kind=\"f\""), {},
            [](TEditorHost& h) { return h.Editor()->NoteEditor()->isVisible(); } },
        { "actInsertEndnote", true, true, true, cxWord, efDoc, QStringLiteral("+<note kind=\"e\""), {},
            [](TEditorHost& h) { return h.Editor()->NoteEditor()->isVisible(); } },
        { "actEditNote", false, false, false, cxNote, efDoc, QStringLiteral("+First note, more"), {}, {} },
        // Table
        { "actInsertTable", true, true, true, cxWord, efDoc, QStringLiteral("+<table"), Spin("edtRows", 4),
            [](TEditorHost& h) {
                // The document already holds a table, so the new one is told apart by the caret,
                // which must have been placed inside it. The 4 rows are those entered in edtRows.
                return h.Edit()->textCursor().currentTable()
                    && h.Edit()->textCursor().currentTable()->rows() == 4;
            } },
        { "actInsertColumnLeft", false, false, true, cxCell, efDoc, QStringLiteral("+cols=\"4\""), {},
            [](TEditorHost& h) { return CellText(h.Table(), 1, 2) == QLatin1String("inner text"); } },
        { "actInsertColumnRight", false, false, true, cxCell, efDoc, QStringLiteral("+cols=\"4\""), {},
            [](TEditorHost& h) { return CellText(h.Table(), 1, 1) == QLatin1String("inner text"); } },
        { "actInsertRowAbove", false, false, true, cxCell, efDoc, QStringLiteral("+rows=\"4\""), {},
            [](TEditorHost& h) { return CellText(h.Table(), 2, 1) == QLatin1String("inner text"); } },
        { "actInsertRowBelow", false, false, true, cxCell, efDoc, QStringLiteral("+rows=\"4\""), {},
            [](TEditorHost& h) { return CellText(h.Table(), 2, 1).isEmpty(); } },
        { "actDeleteRows", false, false, true, cxCell, efDoc, QStringLiteral("-inner text"), {}, {} },
        { "actDeleteColumns", false, false, true, cxCell, efDoc, QStringLiteral("-inner text"), {}, {} },
        { "actDeleteTable", false, false, true, cxCell, efDoc, QStringLiteral("-<table"), {}, {} },
        { "actTableToText", false, false, true, cxCell, efDoc, QStringLiteral("-<table"), {},
            [](TEditorHost& h) { return h.Find(QStringLiteral("b1\tinner text\tyes")) >= 0; } },
        { "actSelectTable", false, false, true, cxCell, efSelection, {}, {},
            [](TEditorHost& h) {
                int r0 = 0, nr = 0, c0 = 0, nc = 0;
                // Qt sets all four numbers to -1 when no cells are selected, so a command that
                // selected nothing fails the comparison with row 0.
                h.Edit()->textCursor().selectedTableCells(&r0, &nr, &c0, &nc);
                return r0 == 0 && nr == 3 && c0 == 0 && nc == 3;
            } },
        { "actSelectColumns", false, false, true, cxCell, efSelection, {}, {},
            [](TEditorHost& h) {
                int r0 = 0, nr = 0, c0 = 0, nc = 0;
                h.Edit()->textCursor().selectedTableCells(&r0, &nr, &c0, &nc);
                // The column of the caret in every row (the merged cell above widens it).
                return r0 == 0 && nr == 3 && c0 <= 1 && c0 + nc > 1 && nc < 3;
            } },
        { "actSelectRows", false, false, true, cxCell, efSelection, {}, {},
            [](TEditorHost& h) {
                int r0 = 0, nr = 0, c0 = 0, nc = 0;
                h.Edit()->textCursor().selectedTableCells(&r0, &nr, &c0, &nc);
                // The first column needs no test of its own, since three selected columns in a
                // table of three can only begin at column 0.
                return r0 == 1 && nr == 1 && nc == 3;
            } },
        { "actSelectCell", false, false, true, cxCell, efSelection, {}, {},
            [](TEditorHost& h) {
                return h.Edit()->textCursor().selectedText() == QLatin1String("inner text");
            } },
        { "actCellAlignTop", false, false, true, cxMerged, efDoc, QStringLiteral("+va=\"top\""), {}, {} },
        { "actCellAlignMiddle", false, false, true, cxCell, efDoc, QStringLiteral("+va=\"middle\""), {}, {} },
        { "actCellAlignBottom", false, false, true, cxCell, efDoc, QStringLiteral("+va=\"bottom\""), {}, {} },
        { "actCellAlignDefault", false, false, true, cxCell, efDoc, QStringLiteral("-va=\"top\""), {}, {} },
        { "actCellRotationNone", false, false, true, cxCell, efDoc, QStringLiteral("-rot=\"90\""), {}, {} },
        { "actCellRotation90", false, false, true, cxMerged, efDoc, QStringLiteral("+rot=\"90\""), {}, {} },
        { "actCellRotation180", false, false, true, cxCell, efDoc, QStringLiteral("+rot=\"180\""), {}, {} },
        { "actCellRotation270", false, false, true, cxCell, efDoc, QStringLiteral("+rot=\"270\""), {}, {} },
        { "actCellVerticalFont", false, false, true, cxCell, efDoc, QStringLiteral("+vf=\"1\""), {}, {} },
        { "actCellReverseLines", false, false, true, cxCell, efDoc, QStringLiteral("+rl=\"1\""), {}, {} },
        { "actCellBorderLeft", false, false, true, cxCell, efDoc, QStringLiteral("+bl=\"0\""), {}, {} },
        { "actCellBorderTop", false, false, true, cxCell, efDoc, QStringLiteral("+bt=\"0\""), {}, {} },
        { "actCellBorderRight", false, false, true, cxCell, efDoc, QStringLiteral("-br=\"0\""), {}, {} },
        { "actCellBorderBottom", false, false, true, cxCell, efDoc, QStringLiteral("+bb=\"0\""), {}, {} },
        { "actCellBorderAll", false, false, true, cxCell, efDoc, QStringLiteral("-br=\"0\""), {}, {} },
        { "actCellBorderNone", false, false, true, cxCell, efDoc, QStringLiteral("+bl=\"0\""), {}, {} },
        { "actSplitTable", false, false, true, cxCell, efDoc, QStringLiteral("+<table"), {},
            [](TEditorHost& h) {
                // The table splits at the caret's row, so old row 1 becomes row 0 of the second
                // table and "inner text" goes from (1,1) to (0,1) there.
                return h.Table(1) && CellText(h.Table(1), 0, 1) == QLatin1String("inner text");
            } },
        { "actSplitCells", false, false, false, cxMerged, efDoc, QStringLiteral("-cs=\"2\""), {}, {} },
        { "actMergeCells", false, false, false, cxCells, efDoc, QStringLiteral("+cs=\"2\""), {}, {} },
        { "actShowGridLines", true, true, true, cxWord, efToggle, {}, {},
            [](TEditorHost& h) { return !h.Editor()->Commands()->ShowGridLines(); } },
        { "actSortTable", false, false, true, cxCell, efDoc, {}, Then([](QWidget* d) {
             // Columns count from 1 in this dialog, so 1 sorts by the first column. Below the
             // header, "b1" and "a2" then change places. Sorting by the second column would leave
             // "inner text" ahead of "zoo" and change nothing.
             d->findChild<QSpinBox*>(QStringLiteral("edtColumn"))->setValue(1);
             // Keeps row 0, which holds the merged cell, out of the sort.
             d->findChild<QCheckBox*>(QStringLiteral("chkHeader"))->setChecked(true);
         }),
            [](TEditorHost& h) {
                // Both cells are checked to see that whole rows moved: "a2" has come up to row 1,
                // and "inner text" went down to row 2 together with its "b1".
                return CellText(h.Table(), 1, 0) == QLatin1String("a2")
                    && CellText(h.Table(), 2, 1) == QLatin1String("inner text");
            } },
        { "actTableProperties", false, false, true, cxCell, efDoc, QStringLiteral("+border=\"3\""),
            Spin("edtBorder", 3), {} },
        // Tools
        { "actCheckSpelling", true, true, true, cxWord, efDoc, QStringLiteral("-speling"), Click("btnChange"),
            {} },
        { "actLiveSpelling", true, true, true, cxWord, efToggle, {}, {},
            [](TEditorHost& h) {
                // The setting and the check mark must agree, so switching the action also has to
                // reach the application's settings.
                return GetAppSetting().EnableDocLiveSpelling
                    == h.Act(QStringLiteral("actLiveSpelling"))->isChecked();
            } },
        { "actRuler", true, true, true, cxWord, efToggle, {}, {},
            [](TEditorHost& h) { return h.Editor()->Ruler()->isVisible(); } },
    };
    return rows;
}

// Puts the caret or selection where a context wants it, by searching for the fixture's words and
// not by fixed positions. Except for cxTyped and cxUndone it leaves the text alone, so several
// contexts can be placed in turn on one loaded document.
void PlaceContext(TEditorHost& h, TContext aContext)
{
    switch (aContext) {
    case cxWord:
    case cxTyped:
    case cxUndone:
        // Two letters in, between "br" and "ave", so that a typed "x" gives "brxave", the text the
        // undo and redo rows look for.
        h.Caret(h.Find(QStringLiteral("brave")) + 2);
        break;
    case cxSelection: {
        const int at = h.Find(QStringLiteral("brave"));
        h.SelectRange(at, at + 5);
        break;
    }
    case cxCell:
        h.Caret(h.Find(QStringLiteral("inner")) + 2);
        break;
    case cxLink:
        h.Caret(h.Find(QStringLiteral("link text")) + 2);
        break;
    case cxPageBreak:
        h.Caret(h.Find(QStringLiteral("Second")) + 2);
        break;
    case cxNote:
        // Four letters of "Mark" and one character for the footnote's mark make 5, which puts the
        // caret directly behind the mark.
        h.Caret(h.Find(QStringLiteral("Mark")) + 5);
        break;
    case cxPicture: {
        // The footnote's mark is stored as the same replacement character and comes before the
        // picture, so the first hit is the mark. The second search starts one position later and
        // finds the picture.
        const int at = h.Find(QString(QChar::ObjectReplacementCharacter));
        const int picture
            = h.Doc()->find(QString(QChar::ObjectReplacementCharacter), at + 1).selectionStart();
        // An inline picture takes up one character, so a selection of length 1 holds exactly the
        // picture.
        h.SelectRange(picture, picture + 1);
        break;
    }
    case cxCells: {
        QTextTable* t = h.Table();
        // A selection that crosses a cell border takes in whole cells, which is what merging
        // needs; text selected inside a single cell would not do.
        h.SelectRange(t->cellAt(1, 1).firstPosition(), t->cellAt(1, 2).lastPosition());
        break;
    }
    case cxMerged:
        h.Caret(h.Find(QStringLiteral("merged")) + 2);
        break;
    case cxStyled:
        h.Caret(h.Find(QStringLiteral("Bold")) + 2);
        break;
    }
    // The letter is typed with real key events after the caret is placed, so the undo step is the
    // one a person's typing makes.
    if (aContext == cxTyped || aContext == cxUndone) {
        QTest::keyClicks(h.Edit(), QStringLiteral("x"));
        if (aContext == cxUndone)
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
    }
    ShellTest::TShellHost::Idle();
}

// Fragments are counted, not just searched for, because the fixture already has many of them.
// actLineSpacing200 has to take lh="200" from one to two, and a plain search would pass without
// any change. Text is compared as UTF-8, the encoding of the stored document.
int Occurrences(const QByteArray& aXml, const QString& aText) { return int(aXml.count(aText.toUtf8())); }

} // namespace

// One shell serves the whole run, while init() loads a fresh document for each test function and
// each data row. View options, dialogs and settings belong to the shell and are not reset by that
// load, so a test that changes them has to put them back.
class TestDocEditorCommandsOnShell : public QObject {
    Q_OBJECT
    std::unique_ptr<TEditorHost> FHost;
    // Holds the files the insert commands are given; the folder is deleted together with this
    // object.
    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FHost = std::make_unique<TEditorHost>();
        QVERIFY(FHost->B);
    }
    void cleanupTestCase() { FHost.reset(); }

    void init()
    {
        // Needed each time, because the cut and copy rows leave "brave" behind and the picture
        // tests leave a picture. The paste rows count on finding this word.
        QApplication::clipboard()->setText(QStringLiteral("Pasted"));
        // The efMessage check wants exactly one message, so those of earlier rows must be gone.
        FHost->H.Ui.Messages.clear();
        FHost->Load(Fixture());
        QVERIFY(FHost->Editor());
        // 17 is the length of the first paragraph, 5 + 1 + 5 + 1 + 5. If the load failed, the test
        // stops here and not at some later, puzzling comparison.
        QCOMPARE(FHost->Doc()->toPlainText().left(17), QStringLiteral("Hello brave world"));
    }

    // The table holds every command of the editor, and each of them sits in
    // a menu of the editor's menu bar.
    void everyCommandIsInTheTableAndAMenu()
    {
        QStringList inTable;
        for (const TCommandRow& r : CommandRows())
            inTable << QLatin1String(r.Name);
        QStringList commands;
        for (const TmtDocEditorCommands::TCommand& c : FHost->Editor()->Commands()->Commands())
            commands << c.Name;
        // Compares length, names and order together, so a command that is added, removed or moved
        // in the editor fails until the table follows.
        QCOMPARE(inTable, commands);
        auto* bar = FHost->Editor()->findChild<QMenuBar*>(QStringLiteral("toolbarMainMenu"));
        QSet<QString> inMenus;
        // The function calls itself for submenus, so it needs a named std::function captured by
        // reference; a lambda held in auto could not refer to itself.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& aActions) {
            for (QAction* a : aActions) {
                // Separators and submenu titles land in the set too, which does no harm, because
                // only the command names are looked up afterwards.
                inMenus.insert(a->objectName());
                if (a->menu())
                    walk(a->menu()->actions());
            }
        };
        walk(bar->actions());
        for (const QString& c : commands)
            QVERIFY2(inMenus.contains(c), qPrintable(c));
    }

    void command_data()
    {
        // The data column carries just an index, so the row type with its functions need not be
        // known to Qt's meta-type system.
        QTest::addColumn<int>("index");
        // Naming each data row after its command lets a single command be run from the command
        // line and shows its name in a failure.
        for (int i = 0; i < CommandRows().size(); ++i)
            QTest::newRow(CommandRows().at(i).Name) << i;
    }
    // Checks the enabled state in three places, then runs the command where it works and compares
    // the stored document before and after. Each QVERIFY or QCOMPARE that fails returns at once,
    // so the steps behind it are not run for that row.
    void command()
    {
        QFETCH(int, index);
        const TCommandRow& row = CommandRows().at(index);
        TEditorHost& h = *FHost;
        QAction* action = h.Act(QLatin1String(row.Name));
        QVERIFY(action);

        // Enabled where a person expects it.
        PlaceContext(h, cxWord);
        QCOMPARE(action->isEnabled(), row.Word);
        PlaceContext(h, cxSelection);
        QCOMPARE(action->isEnabled(), row.Selection);
        PlaceContext(h, cxCell);
        QCOMPARE(action->isEnabled(), row.Cell);

        // Run where it works.
        if (row.Effect == efUndo || row.Effect == efRedo) {
            // Starts again from a clean document and keeps its stored form before anything is
            // typed, so that undo can be compared with it in full.
            h.Load(Fixture());
            const QByteArray plain = h.Saved();
            PlaceContext(h, row.Run);
            QVERIFY(action->isEnabled());
            h.Key(action->shortcut());
            // One comparison serves both rows: after redo the "x" must be there, after undo it
            // must not.
            QCOMPARE(h.Saved().contains("Hello brxave world"), row.Effect == efRedo);
            if (row.Effect == efUndo)
                QCOMPARE(h.Saved(), plain);
            return;
        }
        PlaceContext(h, row.Run);
        // Not covered by the three checks above: commands such as actMergeCells are disabled in
        // all of them and only work in their own context. A disabled action would also ignore
        // trigger().
        QVERIFY2(action->isEnabled(), row.Name);
        // Taken after the context is placed and just before the run, so whatever differs later
        // comes from the command.
        const QByteArray before = h.Saved();
        const QString picture = FDir.filePath(QStringLiteral("picture.png"));
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        const QString text = FDir.filePath(QStringLiteral("import.txt"));
        {
            // The braces close the file before the command runs, so its contents are written out
            // by the time they are read.
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Imported text");
        }
        // Assigned, not appended, so an answer an earlier row did not use cannot be taken by this
        // one. Commands that ask for no file simply leave it.
        h.H.Ui.FileAnswers
            = { QLatin1String(row.Name) == QLatin1String("actInsertPicture") ? picture : text };
        h.H.Ui.InputAnswers = { QStringLiteral("https://brindlecove.example/x") };
        const bool spelling = QLatin1String(row.Name) == QLatin1String("actCheckSpelling");
        // Comes after the enabled checks, so those still count on a machine without the
        // dictionary; only the run is skipped.
        if (spelling && TmtSpellChecker::DictionaryFile(QStringLiteral("en_US")).isEmpty())
            QSKIP("the en_US dictionary (hunspell-en-us) is not installed");
        // Has to be read before the command runs, as the efToggle check compares against it twice.
        const bool wasOn = action->isChecked();

        // Must be in place before the command starts: a modal dialog keeps the call below from
        // returning until someone closes it.
        TDialogAnswer answer(row.Answer);
        if (!action->shortcut().isEmpty())
            h.Key(action->shortcut()); // pressed for real
        else
            action->trigger(); // as its menu item does
        ShellTest::TShellHost::Idle();
        QVERIFY2(!row.Answer || !answer.Seen.isEmpty(), "the command's dialog did not show");

        // The command only opens the note editor and changes nothing by itself. The typing done
        // here makes the change that the efDoc check then looks for and takes back.
        if (QLatin1String(row.Name) == QLatin1String("actEditNote")) {
            // The note's text in the note editor below the document, changed there.
            TmtDocNoteEditor* notes = h.Editor()->NoteEditor();
            QVERIFY(notes->isVisible());
            QCOMPARE(notes->Editor()->toPlainText(), QStringLiteral("First note"));
            // No caret is set first, so the row's "First note, more" also requires the note editor
            // to open with the caret at the end of the text.
            QTest::keyClicks(notes->Editor(), QStringLiteral(", more"));
            QTest::keyClick(notes->Editor(), Qt::Key_Escape);
            QVERIFY(!notes->isVisible());
        }

        switch (row.Effect) {
        case efDoc: {
            const QByteArray after = h.Saved();
            QVERIFY2(after != before, "the stored document did not change");
            // Drops the sign and leaves the fragment. An empty Expect stays empty and matches
            // neither branch, so only the test for a change above applies.
            const QString frag = row.Expect.mid(1);
            if (row.Expect.startsWith(QLatin1Char('+')))
                QVERIFY2(Occurrences(after, frag) > Occurrences(before, frag),
                    qPrintable(QString::fromUtf8(after)));
            else if (row.Expect.startsWith(QLatin1Char('-')))
                QVERIFY2(Occurrences(after, frag) < Occurrences(before, frag),
                    qPrintable(QString::fromUtf8(after)));
            // Has to come before the Ctrl+Z, which removes what it looks at.
            if (row.Check)
                QVERIFY(row.Check(h));
            // One Ctrl+Z, pressed in the document, takes it back.
            h.Focus();
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
            // The whole stored form must match, so a command that splits its work into two undo
            // steps fails here. The texts are converted to QString to be readable in the failure
            // message.
            QCOMPARE(QString::fromUtf8(h.Saved()), QString::fromUtf8(before));
            break;
        }
        case efSelection:
            QVERIFY(row.Check(h));
            // Selecting must not touch the document; the same holds for copying, finding and
            // switching a view option.
            QCOMPARE(h.Saved(), before);
            break;
        case efClipboard:
            // init() put "Pasted" there, so this word can only come from the command.
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("brave"));
            QCOMPARE(h.Saved(), before);
            break;
        case efFind:
        case efReplace: {
            // Find and replace share one dialog class, and the visible Replace All button is what
            // tells the two apart.
            auto* find = h.Editor()->findChild<TfrmNotesFindDialog*>();
            QVERIFY(find);
            QTRY_VERIFY(find->isVisible());
            QCOMPARE(find->ReplaceAllButton()->isVisible(), row.Effect == efReplace);
            find->grab().save(
                ArtifactPath(QStringLiteral("docedit_find_%1.png").arg(QLatin1String(row.Name))));
            // The dialog belongs to the shared shell and would otherwise still be open in the
            // following rows.
            find->close();
            QCOMPARE(h.Saved(), before);
            break;
        }
        case efMessage:
            QCOMPARE(h.H.Ui.Messages.size(), 1);
            QVERIFY(h.H.Ui.Messages.first().Text.startsWith(row.Expect));
            break;
        case efHidden:
            QTRY_VERIFY(!h.H.Cntr()->IsDocEditorVisible());
            break;
        case efToggle:
            // Compared with the earlier state and not with a fixed one, because options need not
            // start off: the check of actShowGridLines wants the grid lines gone after this first
            // run.
            QCOMPARE(action->isChecked(), !wasOn);
            QVERIFY(row.Check(h));
            QCOMPARE(h.Saved(), before);
            // Later rows use the same shell, so the option goes back to where it was; this also
            // restores what actLiveSpelling wrote to the settings.
            action->trigger(); // off again
            QCOMPARE(action->isChecked(), wasOn);
            break;
        default:
            // An effect added to the enum without a case here fails its rows instead of letting
            // them pass unchecked.
            QFAIL("no effect to check");
        }
    }

    // A picture that comes as the bytes of a picture format only (as another
    // program's copy is read) is offered by Paste Special, and the one choice
    // pastes it.
    void pasteSpecialOffersAPictureGivenAsBytes()
    {
        TEditorHost& h = *FHost;
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        auto* data = new QMimeData; // the clipboard takes it
        // Sets the raw bytes under their format name. With setImageData() the object would carry a
        // ready QImage, and decoding the bytes would not be tested.
        data->setData(QStringLiteral("image/png"), png);
        QApplication::clipboard()->setMimeData(data);
        h.Focus();
        h.Caret(h.Find(QStringLiteral("brave")));
        const QByteArray before = h.Saved();
        // Declared before the answer that fills it by reference, so it outlives it.
        QStringList offered;
        TDialogAnswer answer([&offered](QWidget* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lstFormats"));
            // A missing list leaves nothing recorded, so the comparison with "Picture" below fails
            // instead of the loop crashing.
            for (int i = 0; list && i < list->count(); ++i)
                offered << list->item(i)->text();
            // Accepted without choosing a row, so the dialog must already have its only entry
            // selected.
            if (auto* dlg = qobject_cast<QDialog*>(d))
                dlg->accept();
        });
        // On while another program holds the clipboard (what it offers is not
        // asked before the paste).
        QAction* pasteSpecial = h.Act(QStringLiteral("actPasteSpecial"));
        // trigger() does nothing on a disabled action, so it is switched on by hand.
        pasteSpecial->setEnabled(true);
        pasteSpecial->trigger();
        ShellTest::TShellHost::Idle();
        // The whole list is compared, so an extra entry, such as an empty text format, fails as
        // well.
        QCOMPARE(offered, QStringList { QStringLiteral("Picture") });
        // Exactly one more is required; the fixture has a picture of its own, so the count goes
        // from 1 to 2.
        QCOMPARE(
            Occurrences(h.Saved(), QStringLiteral("<img")), Occurrences(before, QStringLiteral("<img")) + 1);
    }

    // Ctrl+V and Edit > Paste take such a picture too.
    void pasteTakesAPictureGivenAsBytes_data()
    {
        // Both ways run the same test, since a key press in the text and the menu's action may
        // take different paths to the paste.
        QTest::addColumn<bool>("key");
        QTest::newRow("Ctrl+V") << true;
        QTest::newRow("Edit > Paste") << false;
    }
    void pasteTakesAPictureGivenAsBytes()
    {
        QFETCH(bool, key);
        TEditorHost& h = *FHost;
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        auto* data = new QMimeData; // the clipboard takes it
        data->setData(QStringLiteral("image/png"), png);
        QApplication::clipboard()->setMimeData(data);
        ShellTest::TShellHost::Idle();
        h.Focus();
        h.Caret(h.Find(QStringLiteral("brave")));
        const QByteArray before = h.Saved();
        if (key) {
            // The action is not switched on first, unlike in the other branch: the key alone has
            // to bring the picture in.
            QTest::keyClick(h.Edit(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // (On while another program holds the clipboard, as above.)
            QAction* paste = h.Act(QStringLiteral("actPaste"));
            paste->setEnabled(true);
            paste->trigger();
        }
        ShellTest::TShellHost::Idle();
        QCOMPARE(
            Occurrences(h.Saved(), QStringLiteral("<img")), Occurrences(before, QStringLiteral("<img")) + 1);
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so its moc output has to
// be included after it.
BRC_TEST_MAIN_WIDGETS(TestDocEditorCommandsOnShell)
#include "tst_DocEditorCommandsOnShell.moc"
