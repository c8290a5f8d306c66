// Markdown tables as Qt's reader makes them, through the clean-up that gives
// a cell's text back to the cell's own paragraph (storage/import): whatever a
// cell holds (tables within it from raw HTML, lists, rules, spans, several
// tables within each other), the clean-up changes no table and no character,
// only joins an empty first paragraph with the cell's text, and leaves a
// document Qt can walk, lay out and write. The 19-byte file of the seed
// corpus of fuzz_docimport ended the program before.

#include "BrcTest.h"
#include "storage/import/mmRichImportU.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextTable>

namespace RichImportCellsTest {

// The tables of aDoc, within each other too, as "RxC" in document order.
QStringList TableShapes(const QTextDocument& aDoc)
{
    QStringList out;
    QList<QTextFrame*> frames { aDoc.rootFrame() };
    while (!frames.isEmpty()) {
        QTextFrame* const f = frames.takeFirst();
        const QList<QTextFrame*> kids = f->childFrames();
        frames = kids + frames;
        if (const auto* t = qobject_cast<QTextTable*>(f))
            out << QStringLiteral("%1x%2@%3").arg(t->rows()).arg(t->columns()).arg(t->firstPosition());
    }
    return out;
}

QStringList TableSizes(const QTextDocument& aDoc)
{
    QStringList out;
    for (const QString& s : TableShapes(aDoc))
        out << s.section(QLatin1Char('@'), 0, 0);
    return out;
}

// The text without its paragraph ends: what a join never changes.
QString Characters(const QTextDocument& aDoc)
{
    QString s = aDoc.toPlainText();
    s.remove(QLatin1Char('\n'));
    return s;
}

// Every cell's first paragraph and every block can be reached, the layout
// runs, and the document can be written as HTML and Markdown.
void CheckWalkable(QTextDocument& aDoc)
{
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() >= 1);
    QList<QTextFrame*> frames { aDoc.rootFrame() };
    while (!frames.isEmpty()) {
        QTextFrame* const f = frames.takeLast();
        frames += f->childFrames();
        if (auto* t = qobject_cast<QTextTable*>(f))
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c)
                    QVERIFY(t->cellAt(r, c).firstCursorPosition().block().isValid());
    }
    aDoc.setTextWidth(400);
    QVERIFY(aDoc.size().height() > 0);
    QVERIFY(!aDoc.toHtml().isEmpty());
    (void)aDoc.toMarkdown();
}

} // namespace RichImportCellsTest

using namespace RichImportCellsTest;

class TestmmRichImportCells : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapes_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<int>("joins"); // cells whose text goes back into their own paragraph
        QFile seed(BrcTest::DataPath(QStringLiteral("fuzz_docimport/md-table-cell-html.md")));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const QByteArray nineteen = seed.readAll();
        QCOMPARE(nineteen.size(), 19);
        QTest::newRow("the 19-byte file: a table within the second cell") << nineteen << 0;
        QTest::newRow("a table within the first cell")
            << QByteArray("|<table><tr><td>x</td></tr></table>|\n|-|\n|a|\n") << 0;
        QTest::newRow("a table within every cell")
            << QByteArray("| <td a | <td b |\n|---|---|\n| <td c | <td d |\n") << 0;
        QTest::newRow("tables within tables") << QByteArray("|\n---|\n<td <td <td <td </li>\n") << 0;
        QTest::newRow("spans from raw HTML")
            << QByteArray("| a | b |\n|---|---|\n| <table><tr><td colspan=2 rowspan=3>x<td>y</table> | z |\n")
            << 0;
        QTest::newRow("a list in a cell") << QByteArray("|\n---|\n<ul><li>a<li>b</ul>\n") << 0;
        QTest::newRow("after a block of code: the header cells joined")
            << QByteArray("```\nint x;\n```\n\n| Name | Size |\n|---|---|\n| a | 1 |\n") << 1;
        QTest::newRow("after a quote, a table within a cell")
            << QByteArray("> Said.\n\n| <td x | b |\n|---|---|\n| c | d |\n") << -1;
        QTest::newRow("two tables after code")
            << QByteArray("```\nx\n```\n\n| a |\n|---|\n| b |\n\n```\ny\n```\n\n| c |\n|---|\n| d |\n") << 2;
        QTest::newRow("empty cells") << QByteArray("||\n|-|-|\n||\n") << 0;
        QTest::newRow("a header only") << QByteArray("|\n---|\n") << 0;
    }
    void shapes()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(int, joins);
        const QString text = QString::fromUtf8(markdown);
        // Qt's own reading, untouched.
        QTextDocument raw;
        QTextCursor(&raw).insertFragment(QTextDocumentFragment::fromMarkdown(text));
        const auto doc = TmmRichImport::ParseMarkup(text, TmmRichKind::Markdown);
        QVERIFY(doc);
        QCOMPARE(TableSizes(*doc), TableSizes(raw));
        QCOMPARE(Characters(*doc), Characters(raw));
        const int joined = raw.blockCount() - doc->blockCount();
        if (joins >= 0)
            QCOMPARE(joined, joins);
        else
            QVERIFY(joined >= 0);
        CheckWalkable(*doc);
        // The same through the reader the editors use, within its limits.
        const auto read = TmmRichImport::Read(
            markdown, TmmRichKind::Markdown, QStringLiteral("t.md"), TmmRichImportLimits());
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), doc->toPlainText());
    }

    // A header cell after a block of code keeps its text in its own, bold
    // paragraph (what the clean-up is for), also when a later cell holds a
    // table of its own.
    void joinedHeaderBesideInnerTable()
    {
        const QString md = QStringLiteral("```\nx\n```\n\n| Name | <td y |\n|---|---|\n| a | b |\n");
        const auto doc = TmmRichImport::ParseMarkup(md, TmmRichKind::Markdown);
        QTextTable* table = nullptr;
        for (QTextFrame* f : doc->rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(f)))
                break;
        QVERIFY(table);
        const QTextTableCell cell = table->cellAt(0, 0);
        const QTextBlock b = cell.firstCursorPosition().block();
        QCOMPARE(b.text(), QStringLiteral("Name"));
        QCOMPARE(cell.lastCursorPosition().block(), b);
        QVERIFY(b.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
        CheckWalkable(*doc);
    }
};

BRC_TEST_MAIN(TestmmRichImportCells)
#include "tst_mmRichImportCells.moc"
