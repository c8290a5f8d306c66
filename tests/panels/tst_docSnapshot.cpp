// The write-back's copy of a document, taken piece by piece: the copy holds
// the paragraphs, lists and tables a person sees in the editor, and every
// list, table and frame a format of the copy names is one of the copy's own
// objects, also for an empty document whose one paragraph is a list item
// (its list used to be named by its index among the source's objects).

#include "BrcTest.h"

#include "panels/docedit/mtDocSnapshotU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

enum class TSnapSource {
    EmptyBulleted,
    EmptyNumbered,
    ListOfThree,
    TableThenList,
    FrameThenList,
};

// The document as a person builds it in the editor.
void SnapBuild(QTextDocument* aDoc, TSnapSource aSource)
{
    QTextCursor c(aDoc);
    switch (aSource) {
    case TSnapSource::EmptyBulleted:
        c.createList(QTextListFormat::ListDisc);
        break;
    case TSnapSource::EmptyNumbered:
        c.createList(QTextListFormat::ListDecimal);
        break;
    case TSnapSource::ListOfThree:
        c.createList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("one"));
        c.insertBlock();
        c.insertText(QStringLiteral("two"));
        c.insertBlock();
        c.insertText(QStringLiteral("three"));
        break;
    case TSnapSource::TableThenList: {
        c.insertText(QStringLiteral("before"));
        c.insertBlock();
        QTextTable* table = c.insertTable(1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
        table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("b"));
        c.movePosition(QTextCursor::End);
        c.createList(QTextListFormat::ListDecimal);
        c.insertText(QStringLiteral("x"));
        c.insertBlock();
        c.insertText(QStringLiteral("y"));
        break;
    }
    case TSnapSource::FrameThenList: {
        c.insertText(QStringLiteral("before"));
        QTextFrameFormat frame;
        frame.setBorder(1);
        c.insertFrame(frame)->firstCursorPosition().insertText(QStringLiteral("framed"));
        c.movePosition(QTextCursor::End);
        c.createList(QTextListFormat::ListSquare);
        c.insertText(QStringLiteral("z"));
        break;
    }
    }
}

QString SnapListStyle(int aStyle)
{
    switch (aStyle) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("bullet");
    case QTextListFormat::ListSquare:
        return QStringLiteral("square");
    case QTextListFormat::ListDecimal:
        return QStringLiteral("number");
    default:
        return QString::number(aStyle);
    }
}

// Each paragraph of the copy as a person reads it: "text" for a plain
// paragraph, "cell R,C: text" inside a table, "<bullet|number|square> N:
// text" for the Nth item of a list, "framed: text" inside a frame.
QStringList SnapParagraphs(const QTextDocument* aDoc)
{
    QStringList out;
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        QString prefix;
        QTextCursor at(b);
        if (const QTextTable* t = at.currentTable()) {
            const QTextTableCell cell = t->cellAt(b.position());
            prefix = QStringLiteral("cell %1,%2: ").arg(cell.row()).arg(cell.column());
        } else if (const QTextList* l = b.textList()) {
            prefix
                = QStringLiteral("%1 %2: ").arg(SnapListStyle(l->format().style())).arg(l->itemNumber(b) + 1);
        } else if (at.currentFrame() != aDoc->rootFrame()) {
            prefix = QStringLiteral("framed: ");
        }
        out << prefix + b.text();
    }
    return out;
}

// The formats of aDoc that name an object (a list, table or frame) whose
// index aDoc does not know, by name.
QStringList SnapForeignObjects(const QTextDocument* aDoc)
{
    QStringList out;
    const QList<QTextFormat> formats = aDoc->allFormats();
    for (const QTextFormat& f : formats) {
        if (f.objectIndex() >= 0 && !aDoc->object(f.objectIndex()))
            out << QStringLiteral("format type %1 names object %2").arg(f.type()).arg(f.objectIndex());
    }
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        const int index = b.blockFormat().objectIndex();
        if (index >= 0 && !aDoc->object(index))
            out << QStringLiteral("paragraph %1 names list %2").arg(b.blockNumber()).arg(index);
    }
    return out;
}

} // namespace

class TestDocSnapshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copyHoldsWhatThePersonSees_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("pieceCharacters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty document, bulleted")
            << int(TSnapSource::EmptyBulleted) << 4096 << QStringList { QStringLiteral("bullet 1: ") };
        QTest::newRow("empty document, numbered")
            << int(TSnapSource::EmptyNumbered) << 1 << QStringList { QStringLiteral("number 1: ") };
        QTest::newRow("list, whole") << int(TSnapSource::ListOfThree) << 4096
                                     << QStringList { QStringLiteral("bullet 1: one"),
                                            QStringLiteral("bullet 2: two"),
                                            QStringLiteral("bullet 3: three") };
        QTest::newRow("list, a paragraph a piece")
            << int(TSnapSource::ListOfThree) << 1
            << QStringList { QStringLiteral("bullet 1: one"), QStringLiteral("bullet 2: two"),
                   QStringLiteral("bullet 3: three") };
        // The empty paragraph left where the table went in (after Enter).
        const QStringList tableThenList { QStringLiteral("before"), QString(), QStringLiteral("cell 0,0: a"),
            QStringLiteral("cell 0,1: b"), QStringLiteral("number 1: x"), QStringLiteral("number 2: y") };
        QTest::newRow("table then list, whole") << int(TSnapSource::TableThenList) << 4096 << tableThenList;
        QTest::newRow("table then list, a paragraph a piece")
            << int(TSnapSource::TableThenList) << 1 << tableThenList;
        const QStringList frameThenList { QStringLiteral("before"), QStringLiteral("framed: framed"),
            QStringLiteral("square 1: z") };
        QTest::newRow("frame then list, whole") << int(TSnapSource::FrameThenList) << 4096 << frameThenList;
        QTest::newRow("frame then list, a paragraph a piece")
            << int(TSnapSource::FrameThenList) << 1 << frameThenList;
    }

    void copyHoldsWhatThePersonSees()
    {
        QFETCH(int, source);
        QFETCH(int, pieceCharacters);
        QFETCH(QStringList, expected);
        QTextDocument doc;
        SnapBuild(&doc, TSnapSource(source));
        QTextDocument copy;
        TmtDocSnapshot snapshot(&doc, &copy);
        int rounds = 0;
        while (!snapshot.CopyOn(pieceCharacters, 0))
            QVERIFY2(++rounds < 1000, "the copy never became whole");
        QVERIFY(snapshot.IsWhole());
        QCOMPARE(SnapForeignObjects(&copy), QStringList());
        QCOMPARE(SnapParagraphs(&copy).join(u'\n'), expected.join(u'\n'));
        // What the write-back does with the copy: it is stored as the
        // document itself is.
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(TmmDocXml::Write(&copy), &back).Ok);
        QTextDocument sourceBack;
        QVERIFY(TmmDocXml::Read(TmmDocXml::Write(&doc), &sourceBack).Ok);
        QCOMPARE(SnapParagraphs(&back), SnapParagraphs(&sourceBack));
    }

    void typingIntoTheListAfterTheCopyCopiesAgain()
    {
        // The empty bulleted paragraph copied, a word typed into it, copied
        // again: the second copy holds the word in the list.
        QTextDocument doc;
        SnapBuild(&doc, TSnapSource::EmptyBulleted);
        {
            QTextDocument copy;
            TmtDocSnapshot snapshot(&doc, &copy);
            QVERIFY(snapshot.CopyOn(4096, 0));
            QCOMPARE(SnapForeignObjects(&copy), QStringList());
        }
        QTextCursor(&doc).insertText(QStringLiteral("milk"));
        QTextDocument copy;
        TmtDocSnapshot snapshot(&doc, &copy);
        QVERIFY(snapshot.CopyOn(4096, 0));
        QCOMPARE(SnapParagraphs(&copy), QStringList { QStringLiteral("bullet 1: milk") });
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocSnapshot)
#include "tst_docSnapshot.moc"
