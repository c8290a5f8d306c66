/*
 * Drives the document editor's commands through key presses, actions and direct calls, then checks
 * the outcome in the live QTextDocument, in the XML saved to the topic and in a document read back
 * from that XML. Simple commands are rows of one table that share a single test body; tables, page
 * breaks, cell borders, the inspector, read-only content and the toolbars have tests of their own.
 * Each test builds its own editor, so only the scripted UI service, installed once before the
 * first test, is common to them. Anything that looks at stored content has to call SaveToTopic()
 * first, since edits live in the editor until then.
 */
#include "BrcTest.h"
#include "DocEditorFixture.h"

#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorSupportU.h"
#include "panels/docedit/mtDocInspectStylesU.h"
#include "panels/docedit/mtDocObjectsU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Adds shorthand to the base fixture. The helpers work on the live document, except Stored() and
// ReadBack(), which see what the last save left in the topic.
struct TFixture : TDocEditorFixture {
    TFixture()
        : TDocEditorFixture(QSize(1100, 600))
    {
        // Qt matches shortcuts against the focus widget and its window, so the edit needs the
        // focus before Key() can reach a command.
        Edit()->setFocus();
    }
    QTextDocument* Doc() const { return Edit()->document(); }
    TmtDocEditorCommands* Cmd() const { return Editor->Commands(); }
    // Positions lie between characters: the anchor goes to aFrom and the caret to aTo, so the
    // character at aTo is not selected. Select(9, 11) takes characters 9 and 10.
    void Select(int aFrom, int aTo)
    {
        QTextCursor c(Doc());
        c.setPosition(aFrom);
        c.setPosition(aTo, QTextCursor::KeepAnchor);
        Edit()->setTextCursor(c);
    }
    void Key(int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
    {
        QTest::keyClick(Edit(), Qt::Key(aKey), aMods);
    }
    // A failed check leaves only this helper, not the test that called it; the failure is still
    // recorded, and a caller that must stop has to ask QTest::currentTestFailed(). The enabled
    // check makes a switched-off command fail under its own name instead of showing up later as an
    // unchanged document.
    void Trigger(const char* aName)
    {
        QAction* a = Editor->Action(QLatin1String(aName));
        QVERIFY2(a, aName);
        QVERIFY2(a->isEnabled(), aName);
        a->trigger();
    }
    // Gives an empty array when the topic has no content object, so callers can compare or parse
    // the result without a null check.
    QByteArray Stored() const
    {
        return Topic->Document().GetDocContent() ? *Topic->Document().GetDocContent() : QByteArray();
    }
    // The topic's stored document read back through the map's sheet.
    std::unique_ptr<QTextDocument> ReadBack() const
    {
        // Null when the stored bytes cannot be read, so callers check the pointer before use. The
        // caller owns the document, and tables or blocks found in it die with it.
        auto d = std::make_unique<QTextDocument>();
        TmtDocSheetView sheet(&Scope.StyleList());
        const TmmDocXmlReadResult r = TmmDocXml::Read(Stored(), d.get(), &sheet);
        return r.Ok ? std::move(d) : nullptr;
    }
    // The XML a save would produce for the live document, without touching the topic. Comparing
    // two such byte arrays is how the undo and redo checks decide that a state came back.
    QByteArray Written() const
    {
        TmtDocSheetView sheet(&Scope.StyleList());
        return TmmDocXml::Write(Doc(), &sheet);
    }
};

// The format of the character at aPos itself. QTextCursor::charFormat() reports the character
// before the cursor, hence the + 1: for position 7 the cursor stands at 8 and the answer is the
// "r" of "brave". The const_cast is there because a cursor wants a mutable document; nothing is
// edited through it.
QTextCharFormat CharAt(const QTextDocument* aDoc, int aPos)
{
    QTextCursor c(const_cast<QTextDocument*>(aDoc));
    c.setPosition(aPos + 1);
    return c.charFormat();
}

// Any position inside a paragraph finds its block, so 0 stands for the whole first paragraph.
QTextBlockFormat BlockAt(const QTextDocument* aDoc, int aPos) { return aDoc->findBlock(aPos).blockFormat(); }

// Cell contents are ordinary blocks, so walking the blocks in document order meets a table at its
// first cell. The pointer belongs to the document; null means that no block lies in a table.
QTextTable* FirstTable(const QTextDocument* aDoc)
{
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (QTextTable* t = c.currentTable())
            return t;
    }
    return nullptr;
}

// Takes every key as a shortcut override, as a main window does with its
// menu keys while the document editor has the focus: the key then arrives
// as a key press.
class TOverrideAll : public QObject {
public:
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
        // An accepted override tells Qt that the focused widget wants the key for itself, so no
        // shortcut fires and a normal key press follows. Returning true keeps the editor from
        // seeing the override event and answering it differently; other events pass through
        // untouched.
        if (aEvent->type() == QEvent::ShortcutOverride) {
            aEvent->accept();
            return true;
        }
        return false;
    }
};

// "Hello brave world" with "brave" (6..11) selected when a command runs.
constexpr int kFrom = 6;
// As an end position this is exclusive: characters 6 to 10 are selected. The checks below
// therefore look at 6, 7 or 10 for the changed text and at 2, 12 or 14 for text outside the
// selection.
constexpr int kTo = 11;

// One row of the command table. Check runs on two unrelated documents, so it may use only the
// document it is given, never the fixture or anything remembered from Run.
struct TCommandCase {
    const char* Name;
    std::function<void(TFixture&)> Prepare; // may be empty: before the undo point
    std::function<void(TFixture&)> Run;
    std::function<bool(const QTextDocument*)> Check; // on the editor and on the read-back document
};

const QList<TCommandCase>& CommandCases()
{
    // Built once and kept for the whole run: the data function hands out indexes into this list
    // and the test body holds a reference to an element, so order and addresses must not change
    // between the two.
    static const QList<TCommandCase> cases = {
        { "bold by Ctrl+B", {}, [](TFixture& f) { f.Key(Qt::Key_B, Qt::ControlModifier); },
            [](const QTextDocument* d) {
                // The second half guards against a command that formats the whole paragraph
                // instead of the selection.
                return CharAt(d, 7).fontWeight() == QFont::Bold && CharAt(d, 2).fontWeight() != QFont::Bold;
            } },
        { "italic by Ctrl+I", {}, [](TFixture& f) { f.Key(Qt::Key_I, Qt::ControlModifier); },
            [](const QTextDocument* d) { return CharAt(d, 7).fontItalic() && !CharAt(d, 12).fontItalic(); } },
        { "strike out", {}, [](TFixture& f) { f.Trigger("actStrikeOut"); },
            [](const QTextDocument* d) { return CharAt(d, 7).fontStrikeOut(); } },
        { "overline", {}, [](TFixture& f) { f.Trigger("actOverline"); },
            [](const QTextDocument* d) { return CharAt(d, 7).fontOverline(); } },
        { "superscript", {}, [](TFixture& f) { f.Trigger("actSuperscript"); },
            [](const QTextDocument* d) {
                return CharAt(d, 7).verticalAlignment() == QTextCharFormat::AlignSuperScript;
            } },
        { "font size 18", {}, [](TFixture& f) { f.Cmd()->SetFontSize(18); },
            [](const QTextDocument* d) {
                // First and last selected character, then one outside, which keeps the editor's
                // normal 10 points.
                return CharAt(d, 6).fontPointSize() == 18 && CharAt(d, 10).fontPointSize() == 18
                    && CharAt(d, 2).fontPointSize() == 10;
            } },
        { "grow by one point keeps mixed sizes apart",
            [](TFixture& f) {
                // Makes "bra" 10 points and "ve" 20, then selects the whole word again for the
                // command. Growing by one has to give 11 and 21; a command that read one size and
                // applied it to the whole selection would make both ends equal.
                f.Select(9, 11);
                f.Cmd()->SetFontSize(20);
                f.Select(kFrom, kTo);
            },
            [](TFixture& f) { f.Trigger("actGrowFontOnePoint"); },
            [](const QTextDocument* d) {
                return CharAt(d, 6).fontPointSize() == 11 && CharAt(d, 10).fontPointSize() == 21;
            } },
        { "font face", {}, [](TFixture& f) { f.Cmd()->SetFontFamily(QStringLiteral("DejaVu Serif")); },
            [](const QTextDocument* d) {
                return CharAt(d, 7).fontFamilies().toStringList()
                    == QStringList { QStringLiteral("DejaVu Serif") };
            } },
        { "text colour", {}, [](TFixture& f) { f.Cmd()->SetTextColor(QColor(Qt::red)); },
            [](const QTextDocument* d) { return CharAt(d, 7).foreground().color() == QColor(Qt::red); } },
        { "highlight", {}, [](TFixture& f) { f.Cmd()->SetTextBackColor(QColor(Qt::yellow)); },
            [](const QTextDocument* d) {
                // A format without a background has a brush of style NoBrush, so this tests that
                // nothing was set outside the selection, rather than comparing with some colour.
                return CharAt(d, 7).background().color() == QColor(Qt::yellow)
                    && CharAt(d, 2).background().style() == Qt::NoBrush;
            } },
        { "centre by Ctrl+E", {}, [](TFixture& f) { f.Key(Qt::Key_E, Qt::ControlModifier); },
            [](const QTextDocument* d) { return BlockAt(d, 0).alignment() & Qt::AlignHCenter; } },
        { "justify", {}, [](TFixture& f) { f.Trigger("actAlignJustify"); },
            [](const QTextDocument* d) { return BlockAt(d, 0).alignment() & Qt::AlignJustify; } },
        { "decrease indent",
            [](TFixture& f) {
                // Two steps in here and one step out in Run leave a single step, which the check
                // expects to be 24. Starting from one step would end at 0 and could not tell a
                // correct decrease from a reset.
                f.Trigger("actIncreaseIndent");
                f.Trigger("actIncreaseIndent");
            },
            [](TFixture& f) { f.Trigger("actDecreaseIndent"); },
            [](const QTextDocument* d) { return BlockAt(d, 0).leftMargin() == 24; } },
        { "line spacing 1.5", {}, [](TFixture& f) { f.Trigger("actLineSpacing150"); },
            [](const QTextDocument* d) {
                // The number 150 means percent only together with ProportionalHeight; with another
                // height type the same value would be a length, so both are checked.
                return BlockAt(d, 0).lineHeight() == 150
                    && BlockAt(d, 0).lineHeightType() == QTextBlockFormat::ProportionalHeight;
            } },
        { "paragraph spacing", {}, [](TFixture& f) { f.Cmd()->SetParagraphSpacing(12, 6, -8, 4, 10); },
            [](const QTextDocument* d) {
                // The arguments arrive as left, right, first line, above, below. Five different
                // values make any swapped pair show, and the -8 makes sure that a hanging first
                // line survives storage.
                const QTextBlockFormat b = BlockAt(d, 0);
                return b.leftMargin() == 12 && b.rightMargin() == 6 && b.textIndent() == -8
                    && b.topMargin() == 4 && b.bottomMargin() == 10;
            } },
        { "heading 1 template", {},
            [](TFixture& f) { QVERIFY(f.Cmd()->ApplyStyleTemplate(QStringLiteral("heading 1"))); },
            [](const QTextDocument* d) {
                // A paragraph template reaches beyond the selection: characters 2 and 14 lie
                // outside "brave" and still have to take the heading's weight and size. The style
                // numbers must be set on both the paragraph and the text, as they tie the content
                // to the map's style list.
                const QTextBlockFormat b = BlockAt(d, 0);
                return b.headingLevel() == 1 && b.intProperty(TmmDocXml::kParaStyleNoProperty) > 0
                    && CharAt(d, 2).fontWeight() == QFont::Bold && CharAt(d, 14).fontPointSize() == 16
                    && CharAt(d, 7).intProperty(TmmDocXml::kTextStyleNoProperty) > 0;
            } },
        { "hyperlink character template", {},
            [](TFixture& f) { QVERIFY(f.Cmd()->ApplyStyleTemplate(QStringLiteral("Hyperlink"))); },
            [](const QTextDocument* d) {
                // In contrast to a paragraph template, a character template stops at the selection
                // and leaves the paragraph's heading level at 0.
                return CharAt(d, 7).fontUnderline() && CharAt(d, 7).foreground().color() == QColor(Qt::blue)
                    && !CharAt(d, 2).fontUnderline() && BlockAt(d, 0).headingLevel() == 0;
            } },
        { "clear text format by Ctrl+Space",
            [](TFixture& f) {
                f.Cmd()->SetTextColor(QColor(Qt::red));
                f.Cmd()->SetFontSize(30);
            },
            [](TFixture& f) { f.Key(Qt::Key_Space, Qt::ControlModifier); },
            [](const QTextDocument* d) {
                // fontPointSize() is 0 for a format that sets no size, so 10 shows that clearing
                // puts the normal size in place and does not just drop the property.
                return CharAt(d, 7).fontPointSize() == 10
                    && CharAt(d, 7).foreground().color() == QColor(Qt::black);
            } },
        { "clear format keeps links",
            [](TFixture& f) {
                // Three layers on the same selection: a link, a paragraph alignment and bold.
                // Clear Format has to take off the last two and leave the address on the text.
                f.Cmd()->InsertHyperlink(QStringLiteral("https://example.org"));
                f.Trigger("actAlignRight");
                f.Trigger("actBold");
            },
            [](TFixture& f) { f.Trigger("actClearFormat"); },
            [](const QTextDocument* d) {
                return CharAt(d, 7).fontWeight() != QFont::Bold
                    && CharAt(d, 7).anchorHref() == QLatin1String("https://example.org")
                    && !(BlockAt(d, 0).alignment() & Qt::AlignRight);
            } },
        { "hyperlink on the selection", {},
            [](TFixture& f) {
                // The cast relies on initTestCase() having installed FUi as the service. The
                // answer has to be queued before the action is triggered, because the command asks
                // for the address while it runs.
                auto& ui = static_cast<TmtScriptedUiService&>(UiService());
                ui.InputAnswers = { QStringLiteral("https://example.org/brave") };
                f.Trigger("actInsertHyperlink");
            },
            [](const QTextDocument* d) {
                return CharAt(d, 6).isAnchor()
                    && CharAt(d, 10).anchorHref() == QLatin1String("https://example.org/brave")
                    && !CharAt(d, 12).isAnchor();
            } },
        { "remove hyperlinks",
            [](TFixture& f) { f.Cmd()->InsertHyperlink(QStringLiteral("https://example.org")); },
            [](TFixture& f) { f.Trigger("actRemoveHyperlinks"); },
            [](const QTextDocument* d) {
                // Removing the link has to take its underline along; text that still looked like a
                // link would fail here.
                return !CharAt(d, 7).isAnchor() && !CharAt(d, 7).fontUnderline();
            } },
        { "horizontal line", {}, [](TFixture& f) { f.Trigger("actInsertHLine"); },
            [](const QTextDocument* d) {
                // Counts the blocks that carry a ruler, hasProperty() adding 0 or 1 for each.
                // Exactly one means that the paragraph after the line did not inherit it. The text
                // checks show that the line takes the place of the selected word.
                int lines = 0;
                for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
                    lines += b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
                return lines == 1 && d->toPlainText().startsWith(QLatin1String("Hello "))
                    && !d->toPlainText().contains(QLatin1String("brave"));
            } },
        { "page break by Ctrl+Enter", {}, [](TFixture& f) { f.Key(Qt::Key_Return, Qt::ControlModifier); },
            [](const QTextDocument* d) {
                // The break replaces "brave" and splits the paragraph there. It belongs to the
                // second block, as a break before it; had the first block received it too, an
                // extra page would start at the top.
                return d->blockCount() == 2 && d->lastBlock().text() == QLatin1String(" world")
                    && (d->lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                    && !(d->firstBlock().blockFormat().pageBreakPolicy()
                        & QTextFormat::PageBreak_AlwaysBefore);
            } },
        { "picture from a file", {},
            [](TFixture& f) {
                // The directory and its file are deleted when this lambda returns, before Check
                // runs. The picture found then has to come from the document, or from the stored
                // XML for the read-back copy, and not from the disk.
                QTemporaryDir dir;
                QImage img(40, 30, QImage::Format_RGB32);
                img.fill(Qt::darkGreen);
                const QString file = dir.filePath(QStringLiteral("green.png"));
                QVERIFY(img.save(file));
                static_cast<TmtScriptedUiService&>(UiService()).FileAnswers = { file };
                f.Trigger("actInsertPicture");
            },
            [](const QTextDocument* d) {
                const QTextCharFormat cf = CharAt(d, 6);
                // The picture takes the place of the selection, so its single object character
                // stands at 6, where "brave" began.
                if (!cf.isImageFormat())
                    return false;
                // The character format holds only a name; the pixels are a resource of the
                // document under that name. Size and one pixel's colour show that the data itself
                // came through, not just the reference.
                const QVariant res
                    = d->resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()));
                const QImage img = res.value<QImage>();
                return img.size() == QSize(40, 30) && img.pixelColor(5, 5) == QColor(Qt::darkGreen);
            } },
        { "table 2x3", {}, [](TFixture& f) { f.Cmd()->InsertTable(2, 3); },
            [](const QTextDocument* d) {
                const QTextTable* t = FirstTable(d);
                return t && t->rows() == 2 && t->columns() == 3;
            } },
    };
    return cases;
}

// The values of the first table's "colw" in a stored document, in percent.
QList<double> StoredColumnShares(const QByteArray& aXml)
{
    // Only the first match is used. An entry without a percent sign becomes -1, so a width stored
    // in another unit cannot pass for a share, and a document without the attribute gives an empty
    // list. For example "25%,75%" yields 25 and 75.
    static const QRegularExpression colw(QStringLiteral("colw=\"([^\"]*)\""));
    QList<double> out;
    const QRegularExpressionMatch m = colw.match(QString::fromUtf8(aXml));
    for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << (part.endsWith(QLatin1Char('%')) ? part.chopped(1).toDouble() : -1);
    return out;
}

// The attributes of the stored cell at aRow, aCol ("" when there is none).
QString StoredCell(const QByteArray& aXml, int aRow, int aCol)
{
    // Row and column count from 0 and must be the first two attributes of the tag, in that order.
    // From <cell r="1" c="1" bl="0"> the result is the remainder, bl="0" with its leading space. A
    // cell without further attributes also gives an empty string.
    const QRegularExpression cell(QStringLiteral("<cell r=\"%1\" c=\"%2\"([^>]*)>").arg(aRow).arg(aCol));
    return cell.match(QString::fromUtf8(aXml)).captured(1);
}

} // namespace

// QtTest calls the private slots one after another on one object. Scripted answers put into FUi
// therefore outlive the test that set them, and a test sets its own just before the command that
// asks.
class TestDocEditorCommands : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Declared after FUi so that it is destroyed first, while the service it points to still
    // exists.
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    // Runs once before the first test, so that the scripted service is in place when the first
    // editor is made.
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    // Each command changes the selection as one undo step, and the written
    // document reads back with the same formats.
    void commandOnSelection_data()
    {
        // The column carries an index because test data needs a type known to Qt's meta-type
        // system, which an int is and a struct of std::functions is not. The row names let a
        // single command be run from the command line.
        QTest::addColumn<int>("index");
        for (int i = 0; i < CommandCases().size(); ++i)
            QTest::newRow(CommandCases().at(i).Name) << i;
    }
    void commandOnSelection()
    {
        QFETCH(int, index);
        const TCommandCase& cc = CommandCases().at(index);
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("Hello brave world"));
        f.Select(kFrom, kTo);
        if (cc.Prepare)
            cc.Prepare(f);
        // Saving here closes the typing and the preparation, so that IsModified() below answers
        // for the command alone. The bytes taken next are the state that a single undo must reach.
        QVERIFY(f.Editor->SaveToTopic(true));
        const QByteArray before = f.Written();

        cc.Run(f);
        // A failed check inside Run or Trigger() returns only from that function, so the test has
        // to stop here itself.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(cc.Check(f.Doc()));
        QVERIFY(f.Editor->IsModified());

        // Written back, read again: the same formats, and the same stored form.
        QVERIFY(f.Editor->SaveToTopic(false));
        const std::unique_ptr<QTextDocument> back = f.ReadBack();
        QVERIFY(back);
        QVERIFY(cc.Check(back.get()));
        TmtDocSheetView sheet(&f.Scope.StyleList());
        // Writing the read-back document must give the stored bytes again. This catches formats
        // that reading loses or changes even where the row's Check does not look at them.
        QCOMPARE(TmmDocXml::Write(back.get(), &sheet), f.Stored());

        // One step of the editor's undo takes it back, one redo brings it again.
        const QByteArray after = f.Written();
        // Undo and redo go through the edit, as for a user. A command made of several undo steps
        // would stop halfway here and differ from the bytes taken before it.
        f.Edit()->undo();
        QCOMPARE(f.Written(), before);
        f.Edit()->redo();
        QCOMPARE(f.Written(), after);
    }

    // One table goes through the whole sequence, each step starting from the result of the one
    // before, so steps cannot be reordered or dropped alone. Cell texts are the original row and
    // column: "12" began in row 1, column 2.
    void tableCommandsOnATwoByThreeTable()
    {
        TFixture f;
        f.Cmd()->InsertTable(2, 3);
        QTextTable* t = FirstTable(f.Doc());
        QVERIFY(t);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                t->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(r).arg(c));
        const auto caretIn = [&](int aRow, int aCol) {
            f.Edit()->setTextCursor(t->cellAt(aRow, aCol).firstCursorPosition());
        };
        // Flattens the table to one string: a dash for an empty cell, blanks between cells, a bar
        // between rows. One comparison then covers both the size of the table and where each text
        // ended up.
        const auto cells = [&] {
            QStringList out;
            for (int r = 0; r < t->rows(); ++r) {
                QStringList row;
                for (int c = 0; c < t->columns(); ++c) {
                    QTextCursor a = t->cellAt(r, c).firstCursorPosition();
                    a.setPosition(t->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
                    row << (a.selectedText().isEmpty() ? QStringLiteral("-") : a.selectedText());
                }
                out << row.join(QLatin1Char(' '));
            }
            return out.join(QLatin1Char('|'));
        };
        // Saves, reads back and writes again, expecting the same bytes. Its checks return only
        // from the lambda, so after a failure the test is marked as failed but goes on.
        const auto storedEqual = [&] {
            QVERIFY(f.Editor->SaveToTopic(false));
            const std::unique_ptr<QTextDocument> back = f.ReadBack();
            QVERIFY(back);
            TmtDocSheetView sheet(&f.Scope.StyleList());
            QCOMPARE(TmmDocXml::Write(back.get(), &sheet), f.Stored());
        };

        caretIn(0, 1);
        f.Trigger("actInsertRowBelow");
        QCOMPARE(cells(), QStringLiteral("00 01 02|- - -|10 11 12"));
        caretIn(1, 2);
        f.Trigger("actDeleteRows");
        QCOMPARE(cells(), QStringLiteral("00 01 02|10 11 12"));
        caretIn(1, 1);
        f.Trigger("actInsertColumnLeft");
        QCOMPARE(cells(), QStringLiteral("00 - 01 02|10 - 11 12"));
        caretIn(0, 1);
        f.Trigger("actDeleteColumns");
        QCOMPARE(cells(), QStringLiteral("00 01 02|10 11 12"));
        caretIn(0, 0);
        // Both commands run from one caret placement. The new row goes on top, and the caret is in
        // column 0 either way, so the new column becomes column 1, empty in all three rows.
        f.Trigger("actInsertRowAbove");
        f.Trigger("actInsertColumnRight");
        QCOMPARE(cells(), QStringLiteral("- - - -|00 - 01 02|10 - 11 12"));
        storedEqual();
        // Row 0 is the empty one. The caret is placed again before the column goes, because the
        // row it stood in has just been deleted.
        caretIn(0, 1);
        f.Trigger("actDeleteRows");
        caretIn(0, 1);
        f.Trigger("actDeleteColumns");
        QCOMPARE(cells(), QStringLiteral("00 01 02|10 11 12"));
        // Four commands, four undo steps: the first two bring back the empty column and row, the
        // next two take away their insertion. The texts are still read through t, so undo has to
        // restore the same table object and not put another in its place.
        f.Edit()->undo();
        f.Edit()->undo();
        QCOMPARE(cells(), QStringLiteral("- - - -|00 - 01 02|10 - 11 12"));
        f.Edit()->undo();
        f.Edit()->undo();
        QCOMPARE(cells(), QStringLiteral("00 01 02|10 11 12"));

        // Merge the first row's last two cells by a cell selection, then split.
        QVERIFY(!f.Editor->Action(QStringLiteral("actMergeCells"))->isEnabled());
        // A cursor whose anchor and caret lie in different cells selects whole cells, which Qt
        // calls a complex selection. Merging is enabled only for such a selection, as the checks
        // before and after this step show with a bare caret.
        QTextCursor sel = t->cellAt(0, 1).firstCursorPosition();
        sel.setPosition(t->cellAt(0, 2).lastPosition(), QTextCursor::KeepAnchor);
        f.Edit()->setTextCursor(sel);
        QVERIFY(f.Edit()->textCursor().hasComplexSelection());
        f.Trigger("actMergeCells");
        QCOMPARE(t->cellAt(0, 1).columnSpan(), 2);
        storedEqual();
        {
            // The table pointer belongs to the read-back document, so both are kept to this block
            // and go together.
            const std::unique_ptr<QTextDocument> back = f.ReadBack();
            QTextTable* bt = FirstTable(back.get());
            QVERIFY(bt);
            QCOMPARE(bt->cellAt(0, 1).columnSpan(), 2);
        }
        caretIn(0, 1);
        QVERIFY(!f.Editor->Action(QStringLiteral("actMergeCells"))->isEnabled());
        // Splitting needs only the caret in a merged cell. Once the span is back to 1 there is
        // nothing to split and the action must switch itself off.
        f.Trigger("actSplitCells");
        QCOMPARE(t->cellAt(0, 1).columnSpan(), 1);
        QVERIFY(!f.Editor->Action(QStringLiteral("actSplitCells"))->isEnabled());

        caretIn(1, 2);
        f.Trigger("actCellAlignMiddle");
        QCOMPARE(t->cellAt(1, 2).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
        storedEqual();
        {
            const std::unique_ptr<QTextDocument> back = f.ReadBack();
            QTextTable* bt = FirstTable(back.get());
            QVERIFY(bt);
            QCOMPARE(bt->cellAt(1, 2).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
            // The neighbour stays at AlignNormal: the alignment belongs to the caret's cell, not
            // to the row or the table.
            QCOMPARE(bt->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignNormal);
        }

        // The caret is still in cell (1, 2), which tells the command which table to delete. From
        // here on t points to a table that has left the document and must not be used.
        f.Trigger("actDeleteTable");
        QVERIFY(!FirstTable(f.Doc()));
        QVERIFY(!f.Editor->Action(QStringLiteral("actDeleteRows"))->isEnabled());
        storedEqual();
    }

    // Ctrl+Enter starts one new page; the paragraphs typed after it stay on
    // that page, so a page count inserted at the end shows 2.
    void pageBreakStartsOnePage()
    {
        TFixture f;
        f.Key(Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(f.Edit(), QStringLiteral("A"));
        f.Key(Qt::Key_Return);
        // One undo takes the new paragraph back whole, one redo brings it again.
        const auto breaks = [&] {
            int n = 0;
            // The flag test is turned into a bool so that each block adds 0 or 1.
            for (QTextBlock b = f.Doc()->begin(); b.isValid(); b = b.next())
                n += bool(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            return n;
        };
        // The blocks are the empty first page, "A" with the break, and the paragraph just begun.
        // Qt copies the paragraph format to a new block on Enter, so a count of 2 would mean that
        // the break was copied along. The undo and redo below also show that dropping the copied
        // break is no undo step of its own.
        QCOMPARE(f.Doc()->blockCount(), 3);
        QCOMPARE(breaks(), 1);
        f.Edit()->undo();
        QCOMPARE(f.Doc()->blockCount(), 2);
        QCOMPARE(breaks(), 1);
        f.Edit()->redo();
        QCOMPARE(f.Doc()->blockCount(), 3);
        QCOMPARE(breaks(), 1);
        QTest::keyClicks(f.Edit(), QStringLiteral("B"));
        f.Key(Qt::Key_Return);
        QTest::keyClicks(f.Edit(), QStringLiteral("C "));
        f.Trigger("actInsertPageCount");
        QVERIFY(f.Editor->SaveToTopic(false));
        const QString xml = QString::fromUtf8(f.Stored());
        // With the leading blank, only an attribute named exactly pb is counted.
        QCOMPARE(xml.count(QStringLiteral(" pb=")), 1);
        // The character count includes the closing paragraph separator, so the last real character
        // is at count - 2. Here the characters are separator, A, separator, B, separator, C,
        // blank, field and separator, nine in all, which puts the field at 7.
        const int field = f.Doc()->characterCount() - 2;
        QCOMPARE(f.Doc()->characterAt(field), QChar(QChar::ObjectReplacementCharacter));
        QCOMPARE(f.Editor->Objects()->ObjectText(field, CharAt(f.Doc(), field)), QStringLiteral("2"));
    }

    // A column made beside the caret's in a table of three equal columns:
    // four equal columns filling the same width.
    void insertedColumnKeepsTheTableWidth_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("left") << QStringLiteral("actInsertColumnLeft");
        QTest::newRow("right") << QStringLiteral("actInsertColumnRight");
    }
    void insertedColumnKeepsTheTableWidth()
    {
        QFETCH(QString, command);
        TFixture f;
        f.Cmd()->InsertTable(3, 3);
        QTextTable* t = FirstTable(f.Doc());
        QVERIFY(t);
        // The middle cell has neighbours on both sides, so both commands insert between existing
        // columns and neither just adds one at the edge.
        f.Edit()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
        QTest::keyClicks(f.Edit(), QStringLiteral("rotated"));
        // The temporary byte array lives until the end of the statement, which covers the whole
        // call; keeping its constData() in a variable would leave a dangling pointer.
        f.Trigger(command.toLatin1().constData());
        QVERIFY(f.Editor->SaveToTopic(false));
        const QList<double> shares = StoredColumnShares(f.Stored());
        // Four equal shares of the full width are 25 percent each; the tolerance below allows for
        // rounding in the stored decimals. A width not given in percent was read as -1 and fails
        // as well.
        QCOMPARE(shares.size(), 4);
        for (const double share : shares)
            QVERIFY2(std::abs(share - 25.0) < 0.01, qPrintable(QString::number(share)));
        // On screen: the word in the second column stays on one line.
        QTextCursor word = f.Doc()->find(QStringLiteral("rotated"));
        // The word is searched for by its text because inserting on the left moves its cell from
        // column 1 to column 2. A column squeezed narrower than the word would break it over two
        // lines.
        QVERIFY(!word.isNull());
        QCOMPARE(word.block().layout()->lineCount(), 1);
        // The picture is for looking at and its saving is not checked. The command in the name
        // keeps the two rows from overwriting each other's file.
        f.Edit()->viewport()->grab().save(QDir(QCoreApplication::applicationDirPath())
                                              .filePath(QStringLiteral("docedit_%1.png").arg(command)));
    }

    // Cell Borders on one cell changes that cell's lines only: its left line,
    // then all four; every other line of the table stays as it was.
    void cellBordersOfOneCell()
    {
        // Takes pictures of the view before and after each command and compares them pixel by
        // pixel, then checks the stored attributes, and last the picture of a second editor that
        // loads the stored XML.
        TFixture f;
        f.Cmd()->InsertTable(3, 3);
        QTextTable* t = FirstTable(f.Doc());
        QVERIFY(t);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t->cellAt(r, c).firstCursorPosition().insertText(
                    QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r + 1));
        // Texts are a column letter and a row number, so cell (1, 1) holds "b2". It is the only
        // cell with neighbours on all four sides.
        f.Edit()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
        f.Edit()->setCursorWidth(0); // the caret's blinking is no change of the table
        QVERIFY(QTest::qWaitForWindowExposed(f.Editor.get()));
        const auto shot = [&] { return f.Edit()->viewport()->grab().toImage(); };
        // The caret rectangle at the start of a cell's text, used to find places in the picture
        // without knowing padding or line widths. The region below runs from 9 pixels left of b2's
        // text to just before c2's, and from under b1's text to above b3's, so it holds the four
        // lines around b2 and no neighbour's text.
        const auto textAt = [&](int aRow, int aCol) {
            return f.Edit()->cursorRect(t->cellAt(aRow, aCol).firstCursorPosition());
        };
        // The lines around b2 lie between the texts of its neighbours.
        const QRect around(QPoint(textAt(1, 1).left() - 9, textAt(0, 1).bottom() + 1),
            QPoint(textAt(1, 2).left() - 2, textAt(2, 1).top() - 1));
        // Gives the number of changed pixels and how many of them lie outside the region. The
        // second has to be 0 whenever only b2's lines may change.
        const auto changedOutside = [&](const QImage& aBefore, const QImage& aAfter) {
            int changed = 0;
            int outside = 0;
            for (int y = 0; y < aBefore.height(); ++y)
                for (int x = 0; x < aBefore.width(); ++x)
                    if (aBefore.pixel(x, y) != aAfter.pixel(x, y)) {
                        ++changed;
                        outside += !around.contains(x, y);
                    }
            return QPair<int, int>(changed, outside);
        };
        const QImage plain = shot();
        f.Trigger("actCellBorderLeft");
        const QImage noLeft = shot();
        const auto [leftChanged, leftOutside] = changedOutside(plain, noLeft);
        // A vertical line beside the cell is at least one pixel wide and as high as the text, so
        // its removal cannot change fewer pixels than that.
        QVERIFY(leftChanged >= textAt(1, 1).height());
        QCOMPARE(leftOutside, 0);
        // The lines around b2 before: rows and columns of the region that are
        // dark nearly all along. Only the left one went.
        const auto dark
            = [](const QImage& aImage, int aX, int aY) { return qGray(aImage.pixel(aX, aY)) < 110; };
        // A pixel row or column counts as a line when more than 8 tenths of it are dark; in a
        // region 100 wide that takes over 80 dark pixels, which the short cell text does not
        // reach. A line two pixels thick gives two entries.
        QList<int> rows;
        QList<int> columns;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            int n = 0;
            for (int x = around.left(); x <= around.right(); ++x)
                n += dark(plain, x, y);
            if (n > around.width() * 8 / 10)
                rows << y;
        }
        for (int x = around.left(); x <= around.right(); ++x) {
            int n = 0;
            for (int y = around.top(); y <= around.bottom(); ++y)
                n += dark(plain, x, y);
            if (n > around.height() * 8 / 10)
                columns << x;
        }
        // Without this the loops below would have nothing to compare and pass. Two columns are the
        // least for a left and a right line.
        QVERIFY(!rows.isEmpty() && columns.size() >= 2);
        // Tells the left line from the right one: columns up to the middle belong to the left
        // line, those beyond it to the right.
        const int middle = around.center().x();
        // (Where the left line met them, the lines above and below may lose their corner.)
        for (const int y : std::as_const(rows))
            for (int x = around.left(); x <= around.right(); ++x)
                if (x > columns.first() + 1)
                    QCOMPARE(noLeft.pixel(x, y), plain.pixel(x, y));
        // Leaves out the first and last dark row, where the horizontal lines cross. Between them,
        // columns right of the middle must still be dark and the left ones must not, so one
        // comparison checks both lines.
        for (const int x : std::as_const(columns))
            for (int y = rows.first() + 1; y < rows.last(); ++y)
                QCOMPARE(dark(noLeft, x, y), x > middle);
        f.Trigger("actCellBorderNone");
        const QImage none = shot();
        f.Edit()->viewport()->grab().save(QDir(QCoreApplication::applicationDirPath())
                                              .filePath(QStringLiteral("docedit_cell_borders.png")));
        const auto [noneChanged, noneOutside] = changedOutside(plain, none);
        // Both counts are measured from the untouched picture. Removing all four lines has to
        // change more than twice what the left line alone did, as the right, upper and lower lines
        // come on top of it.
        QVERIFY(noneChanged > 2 * leftChanged);
        QCOMPARE(noneOutside, 0);

        // Stored: b2 and the facing sides of its neighbours have no line; the
        // table keeps its border.
        QVERIFY(f.Editor->SaveToTopic(false));
        const QByteArray xml = f.Stored();
        QVERIFY2(xml.contains("border=\"1\""), xml.constData());
        // Two neighbouring cells share a line, so it is gone only if both store it as off: b2 on
        // its four sides, and a2, b1, c2 and b3 each on the side facing b2. The corner cell a1
        // does not share a line with b2 and must store no border side at all.
        const QString b2 = StoredCell(xml, 1, 1);
        for (const char* side : { "bl=\"0\"", "bt=\"0\"", "br=\"0\"", "bb=\"0\"" })
            QVERIFY2(b2.contains(QLatin1String(side)), qPrintable(b2));
        QVERIFY(StoredCell(xml, 1, 0).contains(QStringLiteral("br=\"0\"")));
        QVERIFY(StoredCell(xml, 0, 1).contains(QStringLiteral("bb=\"0\"")));
        QVERIFY(StoredCell(xml, 1, 2).contains(QStringLiteral("bl=\"0\"")));
        QVERIFY(StoredCell(xml, 2, 1).contains(QStringLiteral("bt=\"0\"")));
        QVERIFY(!StoredCell(xml, 0, 0).contains(QRegularExpression(QStringLiteral("\\bb[ltrb]="))));
        // Opened again, the table looks the same.
        TDocEditorFixture again(QSize(1100, 600), xml);
        // Same window size, same caret cell and no visible caret, so that the two pictures can be
        // compared as a whole.
        again.Edit()->setTextCursor(FirstTable(again.Edit()->document())->cellAt(1, 1).firstCursorPosition());
        again.Edit()->setCursorWidth(0);
        QVERIFY(QTest::qWaitForWindowExposed(again.Editor.get()));
        QCOMPARE(again.Edit()->viewport()->grab().toImage(), none);
    }

    // A table made with separate borders (as older documents and pasted
    // pages have them) keeps its lines, one line where it had one, as wide,
    // when one cell's border is switched off.
    void cellBordersOfASeparateBordersTable()
    {
        QString cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                cells += QStringLiteral("<cell r=\"%1\" c=\"%2\"><p><t>%3%4</t></p></cell>")
                             .arg(r)
                             .arg(c)
                             .arg(QChar(u'a' + c))
                             .arg(r + 1);
        // Loaded from hand-written XML so that the table's attributes are exactly these. arg()
        // replaces only a percent sign followed by a digit, so the one in the width stays as it
        // is.
        TDocEditorFixture f(QSize(700, 400),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><table rows=\"3\" "
                           "cols=\"3\" border=\"1\" pad=\"4\" width=\"100%\">%1</table><p/></rvxml>")
                .arg(cells)
                .toUtf8());
        QTextTable* t = FirstTable(f.Edit()->document());
        QVERIFY(t);
        f.Edit()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
        f.Edit()->setCursorWidth(0);
        QVERIFY(QTest::qWaitForWindowExposed(f.Editor.get()));
        // The lines crossed going down through the right end of the last
        // column: their widths, top to bottom.
        const auto lines = [&] {
            const QImage shot = f.Edit()->viewport()->grab().toImage();
            // Scans 12 pixels inside the table's right edge, through the last column and past its
            // short texts. The frame rectangle is in document coordinates and is used as a view
            // position, which holds while the view is not scrolled.
            const int x = int(f.Edit()->document()->documentLayout()->frameBoundingRect(t).right()) - 12;
            QList<int> widths;
            int run = 0;
            for (int y = 0; y < shot.height(); ++y) {
                // Collects runs of dark pixels going down. A run is listed when a light pixel ends
                // it, so the lowest line counts only because there is light space under the table.
                if (qGray(shot.pixel(x, y)) < 170) { // Qt's border is dark grey
                    ++run;
                } else if (run > 0) {
                    widths << run;
                    run = 0;
                }
            }
            return widths;
        };
        const QList<int> before = lines();
        // Three rows have four horizontal lines: top, two between, bottom. If switching off one
        // border made each cell draw its own frame, the inner lines would double and the
        // comparison below would fail.
        QCOMPARE(before.size(), 4);
        f.Editor->Action(QStringLiteral("actCellBorderLeft"))->trigger();
        QCOMPARE(lines(), before);
        // So it stays when the document is opened again.
        QVERIFY(f.Editor->SaveToTopic(false));
        // The same size as the first editor, and again no caret, since the pictures are compared
        // pixel by pixel.
        TDocEditorFixture again(QSize(700, 400), *f.Topic->Document().GetDocContent());
        again.Edit()->setCursorWidth(0);
        QVERIFY(QTest::qWaitForWindowExposed(again.Editor.get()));
        QCOMPARE(again.Edit()->viewport()->grab().toImage(), f.Edit()->viewport()->grab().toImage());
        // The caret is still in the cell whose left line was switched off, so the action must show
        // as unchecked there.
        QVERIFY(!f.Editor->Action(QStringLiteral("actCellBorderLeft"))->isChecked());
    }

    // Clear Format with the caret in a heading and nothing selected: the
    // whole paragraph becomes normal text.
    void clearFormatWithoutSelection()
    {
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("Project plan"));
        QVERIFY(f.Cmd()->ApplyStyleTemplate(QStringLiteral("heading 1")));
        QVERIFY(CharAt(f.Doc(), 2).fontPointSize() > 10);
        // Puts a bare caret behind the last character, so the command has only the paragraph to go
        // by.
        f.Key(Qt::Key_End);
        QVERIFY(!f.Edit()->textCursor().hasSelection());
        f.Trigger("actClearFormat");
        QVERIFY(f.Editor->SaveToTopic(false));
        const std::unique_ptr<QTextDocument> back = f.ReadBack();
        QVERIFY(back);
        // The same checks run on the live document and on the stored one, so a format that only
        // looks cleared on screen is found too.
        for (const QTextDocument* d : { f.Doc(), back.get() }) {
            QCOMPARE(BlockAt(d, 0).headingLevel(), 0);
            // The text has 12 characters, 0 to 11: the first, one inside "Project", the first of
            // "plan" and the last. Clearing just the word at the caret would leave 0 and 3 as
            // heading text.
            for (const int at : { 0, 3, 8, 11 }) {
                const QTextCharFormat c = CharAt(d, at);
                QCOMPARE(c.fontPointSize(), 10.0);
                QVERIFY(c.fontWeight() != QFont::Bold);
                QCOMPARE(c.foreground().color(), QColor(Qt::black));
                // intProperty() gives 0 for a property that is not set, so this accepts text
                // without a style number as well as one stored as 0.
                QCOMPARE(c.intProperty(TmmDocXml::kTextStyleNoProperty), 0);
            }
        }
        // Typing goes on in normal text, and one undo brings the heading back.
        QTest::keyClicks(f.Edit(), QStringLiteral("!"));
        QCOMPARE(CharAt(f.Doc(), 12).fontPointSize(), 10.0);
        // The first undo takes back the typed "!", the second the clearing.
        f.Edit()->undo();
        f.Edit()->undo();
        QCOMPARE(BlockAt(f.Doc(), 0).headingLevel(), 1);
        QVERIFY(CharAt(f.Doc(), 2).fontPointSize() > 10);
    }

    // The style inspector shows the look at the caret wherever it goes.
    void inspectStylesFollowsTheCaret()
    {
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("plain"));
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_E, Qt::ControlModifier);
        QTest::keyClicks(f.Edit(), QStringLiteral("centred"));
        // Qt reports a failed signal connection only as a warning. This turns any warning that
        // mentions "connect" into a failure, and it has to be set before the inspector is made.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("connect")));
        f.Trigger("actInspectStyles");
        // Found as a child of the editor by its type; the inspector is not modal, so keys still go
        // to the edit while it is open.
        auto* inspector = f.Editor->findChild<TfrmDocInspectStyles*>();
        QVERIFY(inspector && inspector->isVisible());
        const auto shows = [&](const QString& aLine) { return inspector->Lines().contains(aLine); };
        QVERIFY(shows(QStringLiteral("Alignment: Center")));
        // Moves from the centred paragraph to the left-aligned first one. The inspector must
        // follow the caret without being opened again.
        f.Key(Qt::Key_Up);
        QVERIFY2(shows(QStringLiteral("Alignment: Align Left")), qPrintable(inspector->Lines().join(u'|')));
        // A format changed at the caret shows at once.
        f.Select(0, 5);
        f.Key(Qt::Key_B, Qt::ControlModifier);
        QVERIFY2(shows(QStringLiteral("Effects: Bold")), qPrintable(inspector->Lines().join(u'|')));
        inspector->close();
    }

    void checkedStateFollowsTheCaret()
    {
        // Builds three places with different states: a plain left-aligned line, a centred bold
        // line, and a table of one row below it. The arrow keys then walk through them, and each
        // stop compares the actions and boxes with the place.
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("plain"));
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_E, Qt::ControlModifier);
        f.Key(Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(f.Edit(), QStringLiteral("bold"));
        f.Cmd()->InsertTable(1, 2);
        QAction* bold = f.Editor->Action(QStringLiteral("actBold"));
        QAction* center = f.Editor->Action(QStringLiteral("actAlignCenter"));
        QAction* left = f.Editor->Action(QStringLiteral("actAlignLeft"));
        QAction* rows = f.Editor->Action(QStringLiteral("actInsertRowBelow"));

        f.Key(Qt::Key_Home, Qt::ControlModifier);
        f.Key(Qt::Key_Right);
        QVERIFY(!bold->isChecked());
        QVERIFY(left->isChecked());
        QVERIFY(!center->isChecked());
        QVERIFY(!rows->isEnabled());
        QCOMPARE(f.Cmd()->SizeBox()->currentText(), QStringLiteral("10"));
        QCOMPARE(f.Cmd()->StyleBox()->currentText(), QStringLiteral("Normal"));

        // End puts the caret behind the last bold letter, where the format at the caret is that
        // letter's.
        f.Key(Qt::Key_Down);
        f.Key(Qt::Key_End);
        QVERIFY(bold->isChecked());
        QVERIFY(center->isChecked());
        QVERIFY(!left->isChecked());
        QVERIFY(!rows->isEnabled());

        // One line down from the bold text is the table, the only stop where the row commands may
        // be enabled.
        f.Key(Qt::Key_Down);
        QVERIFY(f.Edit()->textCursor().currentTable());
        QVERIFY(rows->isEnabled());

        // The table has one row, so the first Up leaves it for the bold line and the second
        // reaches the plain one.
        f.Key(Qt::Key_Up);
        f.Key(Qt::Key_Up);
        QVERIFY(!bold->isChecked());
        QVERIFY(left->isChecked());

        // A heading shows in the style box.
        QVERIFY(f.Cmd()->ApplyStyleTemplate(QStringLiteral("heading 2")));
        QCOMPARE(f.Cmd()->StyleBox()->currentText(), QStringLiteral("heading 2"));
        // Only the first paragraph became a heading, so the box has to return to Normal one line
        // below.
        f.Key(Qt::Key_Down);
        QCOMPARE(f.Cmd()->StyleBox()->currentText(), QStringLiteral("Normal"));
    }

    // The commands' keys work also when they come as plain key presses.
    void commandKeysArriveAsKeyPresses()
    {
        TFixture f;
        TOverrideAll filter;
        // From here on shortcuts no longer fire for this edit, so the editor's own key handling
        // has to run the commands.
        f.Edit()->installEventFilter(&filter);
        QTest::keyClicks(f.Edit(), QStringLiteral("Hello brave world"));
        f.Select(kFrom, kTo);
        f.Key(Qt::Key_B, Qt::ControlModifier);
        f.Key(Qt::Key_R, Qt::ControlModifier);
        f.Key(Qt::Key_Space, Qt::ControlModifier);
        // Ctrl+Space clears text formats only: the bold is gone, while the alignment set just
        // before it stays.
        QVERIFY(CharAt(f.Doc(), 7).fontWeight() != QFont::Bold); // bold, then cleared
        QVERIFY(BlockAt(f.Doc(), 0).alignment() & Qt::AlignRight);
        // One undo takes back just the clearing, so the bold returns. The text check after it
        // shows that no key was also typed as a character; a blank from Ctrl+Space would have
        // replaced the selected word.
        f.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(CharAt(f.Doc(), 7).fontWeight(), int(QFont::Bold));
        QCOMPARE(f.Doc()->toPlainText(), QStringLiteral("Hello brave world"));
    }

    // The Table menu's Insert Table asks for the size, 2 rows and 3 columns
    // offered, and puts the caret into the first cell. (The toolbar's button
    // offers the table-size grid instead.)
    void insertTableAsksForTheSize()
    {
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("Above"));
        // The action opens a modal dialog and does not return until it is closed. The timer is set
        // first and fires inside the dialog's own event loop, where it can fill in the fields and
        // confirm.
        QTimer::singleShot(0, [] {
            QWidget* dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            auto* rows = dlg->findChild<QSpinBox*>(QStringLiteral("edtRows"));
            auto* cols = dlg->findChild<QSpinBox*>(QStringLiteral("edtColumns"));
            QVERIFY(rows && cols);
            QCOMPARE(rows->value(), 2);
            QCOMPARE(cols->value(), 3);
            // Only the rows are changed, so a result of 4 by 3 shows both that an entered value is
            // used and that an untouched one keeps what was offered.
            rows->setValue(4);
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        f.Editor->Action(QStringLiteral("actInsertTable"))->trigger(); // as its menu item does
        QTextTable* t = FirstTable(f.Doc());
        QVERIFY(t);
        QCOMPARE(t->rows(), 4);
        QCOMPARE(t->columns(), 3);
        QCOMPARE(f.Edit()->textCursor().currentTable(), t);
        // The cells take the text style at the caret.
        QCOMPARE(f.Edit()->currentCharFormat().fontPointSize(), 10.0);
        QCOMPARE(f.Cmd()->SizeBox()->currentText(), QStringLiteral("10"));
    }

    // A document the editor cannot read is read-only: no command changes it.
    void readOnlyContentDisablesTheCommands()
    {
        TFixture f;
        TmmTopic* other = new TmmTopic(f.Map.get());
        {
            // The topic is added and filled inside an update scope, which ends with this block,
            // before the editor loads the topic.
            TmtUpdateScope scope(f.Map.get());
            f.Map->GetRootTopic()->InsertSubTopicBefore(other, nullptr);
            // The content object has to exist before the next line writes through its pointer. The
            // bytes go straight into the topic and so reach the editor only when it loads them.
            other->Document().EnsureDocContentObjectIsCreated();
            *other->Document().GetDocContent() = QByteArrayLiteral("PK\x03\x04 not a document");
        }
        f.Editor->LoadFromTopic(f.Map.get(), other);
        QVERIFY(f.Editor->IsShownReadOnly());
        for (const char* n : { "actBold", "actAlignCenter", "actInsertTable", "actClearFormat", "actPaste" })
            QVERIFY2(!f.Editor->Action(QLatin1String(n))->isEnabled(), n);
        // Direct calls go past the disabled actions, so the commands have to refuse by themselves
        // when the content is read-only.
        f.Cmd()->InsertTable(2, 2);
        f.Cmd()->SetFontSize(40);
        QVERIFY(!FirstTable(f.Doc()));
    }

    // The editor at 1100 px: the menu bar and both toolbars show every
    // command with its icon, nothing folded away.
    void menusAndToolbarsAt1100Pixels()
    {
        TFixture f;
        QTest::keyClicks(f.Edit(), QStringLiteral("Project plan"));
        f.Select(0, 7);
        f.Key(Qt::Key_B, Qt::ControlModifier);
        f.Key(Qt::Key_End, Qt::ControlModifier);
        f.Cmd()->InsertTable(2, 3);
        QVERIFY(QTest::qWaitForWindowExposed(f.Editor.get()));
        // The window must not have grown to fit its toolbars; the checks below mean something only
        // at this width.
        QCOMPARE(f.Editor->width(), 1100);

        auto* menuBar = f.Editor->findChild<QMenuBar*>(QStringLiteral("toolbarMainMenu"));
        QVERIFY(menuBar);
        QStringList titles;
        for (QAction* a : menuBar->actions())
            titles << a->text();
        QCOMPARE(titles,
            QStringList({ QStringLiteral("&Hide"), QStringLiteral("&File"), QStringLiteral("&Edit"),
                QStringLiteral("&Font"), QStringLiteral("&Paragraph"), QStringLiteral("F&ormat"),
                QStringLiteral("&Insert"), QStringLiteral("&Table"), QStringLiteral("T&ools") }));
        // Actions that do not fit lie beyond the right edge of the bar, so each one's right end
        // has to be inside it.
        for (QAction* a : menuBar->actions())
            QVERIFY2(menuBar->actionGeometry(a).right() < menuBar->width(), qPrintable(a->text()));

        for (const char* name : { "toolbarStandard", "toolbarFormatting" }) {
            auto* bar = f.Editor->findChild<QToolBar*>(QLatin1String(name));
            QVERIFY(bar);
            for (QAction* a : bar->actions()) {
                QWidget* w = bar->widgetForAction(a);
                // Separators, and actions for which the bar made no widget, have nothing to
                // measure.
                if (a->isSeparator() || !w)
                    continue;
                QVERIFY2(w->isVisible(), qPrintable(a->objectName()));
                QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(a->objectName()));
                // The font and size boxes are no tool buttons, so the icon check applies to
                // buttons only.
                if (auto* b = qobject_cast<QToolButton*>(w))
                    QVERIFY2(!b->icon().isNull(), qPrintable(a->objectName()));
            }
            // Qt's own button for the actions that do not fit. It may exist without being needed,
            // so only a visible one counts as folding.
            auto* ext = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY(!ext || !ext->isVisible());
        }
        // Icons are drawn: the bold button is not blank.
        auto* formatting = f.Editor->findChild<QToolBar*>(QStringLiteral("toolbarFormatting"));
        const QImage boldShot
            = formatting->widgetForAction(f.Editor->Action(QStringLiteral("actBold")))->grab().toImage();
        // An icon can be set and still draw nothing, so the button's picture is checked for more
        // than 10 clearly dark pixels.
        int dark = 0;
        for (int y = 0; y < boldShot.height(); ++y)
            for (int x = 0; x < boldShot.width(); ++x)
                dark += qGray(boldShot.pixel(x, y)) < 100;
        QVERIFY(dark > 10);

        const QDir dir(QCoreApplication::applicationDirPath());
        QVERIFY(f.Editor->grab().save(dir.filePath(QStringLiteral("docedit_commands.png"))));
        for (const char* menuName : { "mnuFormat", "mnuTable", "mnuParagraph" }) {
            QMenu* m = menuBar->findChild<QMenu*>(QLatin1String(menuName));
            QVERIFY(m);
            // popup() returns at once, unlike exec(), so the open menu can be grabbed from here.
            // It is hidden again before the next one opens.
            m->popup(f.Editor->mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(m));
            QVERIFY(
                m->grab().save(dir.filePath(QStringLiteral("docedit_%1.png").arg(QLatin1String(menuName)))));
            m->hide();
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class.
BRC_TEST_MAIN_WIDGETS(TestDocEditorCommands)
#include "tst_DocEditorCommands.moc"
