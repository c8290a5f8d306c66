// The stored document form's notes, fields, bookmarks, paragraph borders and
// flows, turned and bordered table cells, floating pictures and the page
// background: each read and written back to the same bytes, the numbers
// notes and fields show, and what hostile input of these elements gets.

#include "BrcTest.h"

#include "kz/mtUiServices.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Wraps a body in the exact header and root element that TmmDocXml::Write puts out. No spaces or
// line breaks are added, since the tests compare its result with the written form character by
// character.
QByteArray Doc(const QByteArray& aBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\">" + aBody + "</rvxml>";
}

QByteArray Png()
{
    // A 4 by 3 picture made in memory, so the test needs no data file. It is returned in base64
    // because the rows place it as the text of an XML element.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toBase64();
}

// The formats of the characters of aDoc that are objects, in order.
QList<QTextCharFormat> Objects(const QTextDocument& aDoc)
{
    // Qt joins neighbouring characters of equal format into one fragment, so this gives one entry
    // per fragment, not per character: two equal objects side by side would appear once.
    QList<QTextCharFormat> out;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QChar::ObjectReplacementCharacter))
                out.append(it.fragment().charFormat());
    return out;
}

} // namespace

// The slots ending in _data fill the rows for the slot of the same name, which QtTest then runs
// once per row with a fresh QTextDocument.
class TestDocXmlObjects : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Declared after FUi so that it is destroyed first: the guard holds a pointer to FUi, which
    // must outlive it.
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    // Read and written again: the same bytes.
    void roundTrip_data()
    {
        // One column serves as input and expected output, so each row must already be in the form
        // the writer chooses. A table, for instance, has to spell out border and sp, which the
        // writer adds when they are missing.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("footnote with formatted text") << Doc(
            "<p><t>Mark</t><note kind=\"f\"><p><t>Note </t><t i=\"1\">text</t></p><p><t>two</t></p></note>"
            "<t> after</t></p>");
        QTest::newRow("endnote, empty") << Doc("<p><t>a</t><note kind=\"e\" w=\"700\"><p/></note></p>");
        QTest::newRow("fields") << Doc(
            "<p><t>Page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/>"
            "<t> Figure </t><field kind=\"seq\" name=\"Figure\" fmt=\"A\"/></p>");
        QTest::newRow("bookmarks") << Doc("<p><t>a</t><t bm=\"Start Other_2\">b</t><t>c</t></p>");
        QTest::newRow("paragraph border, distribute, no wrap, flow")
            << Doc("<p align=\"d\" wrap=\"0\" clear=\"r\" bd=\"2\" bdc=\"#ff112233\" bds=\"2\" bdp=\"3\" "
                   "bdsides=\"lb\"><t>boxed</t></p>");
        // The empty paragraph after the table belongs to the row: a QTextDocument keeps a block
        // behind a table, and the writer stores it.
        QTest::newRow("cells turned and bordered")
            << Doc("<table rows=\"1\" cols=\"2\" border=\"1\" sp=\"2\" bdc=\"#ff00ff00\" "
                   "collapse=\"1\"><cell r=\"0\" c=\"0\" rot=\"270\" "
                   "vf=\"1\" rl=\"1\"><p><t>x</t></p></cell><cell r=\"0\" c=\"1\" bl=\"0\" bt=\"2\" br=\"1\" "
                   "bb=\"0\"><p/></cell></table><p/>");
        QTest::newRow("floating picture")
            << Doc("<p><img name=\"1\" pos=\"r\">" + Png() + "</img><t>text</t></p>");
        QTest::newRow("background") << Doc("<background color=\"#ffeeddcc\" style=\"stretch\">" + Png()
            + "</background><p><t>on a page</t></p>");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, xml);
        QTextDocument doc;
        const TmmDocXmlReadResult r = TmmDocXml::Read(xml, &doc);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // Compared as strings so that a mismatch is printed as readable XML.
        QCOMPARE(QString::fromUtf8(TmmDocXml::Write(&doc)), QString::fromUtf8(xml));
    }

    // What the objects hold once read.
    void objectsAsRead()
    {
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read(Doc("<p><t>Mark</t><note kind=\"f\"><p><t>Note text</t></p></note>"
                                    "<field kind=\"seq\" name=\"Table\" fmt=\"i\"/><t bm=\"Here\">x</t></p>"
                                    "<p align=\"d\" bd=\"1.5\"><t>d</t></p>"),
            &doc)
                    .Ok);
        // Each object takes one place as U+FFFC, and the paragraph end shows as a newline. The
        // places are therefore Mark 0 to 3, note 4, field 5, x 6, paragraph end 7 and d 8.
        QCOMPARE(doc.toPlainText(), QStringLiteral("Mark\uFFFC\uFFFCx\nd"));
        const QList<QTextCharFormat> objects = Objects(doc);
        QCOMPARE(objects.size(), 2); // a note and a field: their formats differ
        QTextCursor note(&doc);
        // QTextCursor::charFormat gives the format of the character before the cursor. Position 5
        // thus asks for the note at 4, and the positions 6 and 7 below ask for the field at 5 and
        // the x at 6.
        note.setPosition(5);
        QVERIFY(TmmDocXml::IsNote(note.charFormat()));
        QCOMPARE(TmmDocXml::NotePlainText(note.charFormat()), QStringLiteral("Note text"));
        QTextCursor field(&doc);
        field.setPosition(6);
        QVERIFY(TmmDocXml::IsField(field.charFormat()));
        QCOMPARE(field.charFormat().stringProperty(TmmDocXml::kFieldNameProperty), QStringLiteral("Table"));
        QTextCursor mark(&doc);
        mark.setPosition(7);
        QCOMPARE(mark.charFormat().anchorNames(), QStringList { QStringLiteral("Here") });
        const QTextBlockFormat last = doc.lastBlock().blockFormat();
        // Qt has no alignment for distributed text, so it is held as justified plus a property of
        // its own; both must be set for the writer to tell it from plain justify.
        QVERIFY(last.alignment() & Qt::AlignJustify);
        QVERIFY(last.boolProperty(TmmDocXml::kDistributeProperty));
        QCOMPARE(last.doubleProperty(TmmDocXml::kBorderWidthProperty), 1.5);
        // The paragraph gave a width but no bdsides, which means a border on all sides.
        QCOMPARE(last.intProperty(TmmDocXml::kBorderSidesProperty), int(dsAll));
    }

    // Notes count per kind, counters per name, pages by the page breaks;
    // table cells count where they stand.
    void numbersInDocumentOrder()
    {
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read(
            Doc("<p><note kind=\"f\"><p/></note><field kind=\"seq\" name=\"Figure\"/>"
                "<field kind=\"page\"/></p>"
                "<table rows=\"1\" cols=\"2\"><cell r=\"0\" c=\"0\"><p><note kind=\"e\"><p/></note>"
                "</p></cell><cell r=\"0\" c=\"1\"><p><note kind=\"f\"><p/></note></p></cell></table>"
                "<p pb=\"1\"><field kind=\"seq\" name=\"Figure\" fmt=\"I\"/><field kind=\"seq\" "
                "name=\"Table\"/><field kind=\"page\"/><note kind=\"f\"><p/></note>"
                "<field kind=\"pages\"/></p>"
                "<p pb=\"1\"><field kind=\"seq\" name=\"Figure\" fmt=\"a\"/></p>"),
            &doc)
                    .Ok);
        // Built only after the reading, because the numbers are worked out from the filled
        // document.
        const TmmDocObjectNumbers numbers(&doc);
        QStringList shown;
        // The blocks of table cells are part of the document's block chain, so this walk passes
        // through the cells in order without handling the table.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                for (int i = 0; i < it.fragment().length(); ++i) {
                    // A fragment can hold several objects of equal format, so the number is asked
                    // for by the place of each character rather than once per fragment.
                    const int pos = it.fragment().position() + i;
                    const QTextCharFormat f = it.fragment().charFormat();
                    if (TmmDocXml::IsNote(f))
                        shown << QStringLiteral("note%1").arg(numbers.NumberAt(pos));
                    else if (TmmDocXml::IsField(f))
                        shown << numbers.FieldText(pos, f);
                }
        // Page one gives footnote 1, Figure 1 and page 1; the cells give endnote 1, from a count
        // of its own, and footnote 2. Page two gives Figure II, Table 1, page 2, footnote 3 and
        // the total of 3 pages. Page three gives Figure c, the third of that name.
        QCOMPARE(shown,
            QStringList({ QStringLiteral("note1"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("note1"), QStringLiteral("note2"), QStringLiteral("II"), QStringLiteral("1"),
                QStringLiteral("2"), QStringLiteral("note3"), QStringLiteral("3"), QStringLiteral("c") }));
        // Two paragraphs carry pb="1", and each starts a new page after the first: 1 + 2 = 3.
        QCOMPARE(numbers.PageCount(), 3);
    }

    void numberFormats_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << 12 << QStringLiteral("1") << QStringLiteral("12");
        QTest::newRow("letters") << 2 << QStringLiteral("a") << QStringLiteral("b");
        // Past z the letter is repeated instead of counting on as AA, AB: 28 is 26 + 2, so the
        // second letter stands twice.
        QTest::newRow("letters after z") << 28 << QStringLiteral("A") << QStringLiteral("BB");
        QTest::newRow("roman") << 14 << QStringLiteral("i") << QStringLiteral("xiv");
        // Covers the subtractive pairs: M is 1000, CM 900, XC 90 and IV 4.
        QTest::newRow("upper roman") << 1994 << QStringLiteral("I") << QStringLiteral("MCMXCIV");
        QTest::newRow("unknown format") << 7 << QStringLiteral("%") << QStringLiteral("7");
    }
    void numberFormats()
    {
        QFETCH(int, number);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(TmmDocXml::FormatNumber(number, format), text);
    }

    // Hostile or odd input of the new elements: read without harm, as far as it is sound.
    void oddInput_data()
    {
        // Unlike in roundTrip, input and output differ here: text is the plain text after reading,
        // and written is the cleaned form that saving gives.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // The plain text is a single U+FFFC, as a note's content is kept in the character's format
        // and not in the document's own text.
        QTest::newRow("a note inside a note is left out")
            << Doc("<p><note kind=\"f\"><p><t>outer</t><note "
                   "kind=\"f\"><p><t>inner</t></p></note></p></note></p>")
            << QStringLiteral("\uFFFC") << Doc("<p><note kind=\"f\"><p><t>outer</t></p></note></p>");
        QTest::newRow("unknown field format counts in digits")
            << Doc("<p><field kind=\"seq\" name=\"F\" fmt=\"x\"/></p>") << QStringLiteral("\uFFFC")
            << Doc("<p><field kind=\"seq\" name=\"F\" fmt=\"1\"/></p>");
        // The first newline comes from the empty block Qt keeps in front of a table that opens a
        // document; the writer leaves that block out. The border and sp values missing from the
        // input come back as 1 and 2.
        QTest::newRow("a turn that is no right angle is dropped")
            << Doc("<table rows=\"1\" cols=\"1\"><cell r=\"0\" c=\"0\" "
                   "rot=\"45\"><p><t>t</t></p></cell></table><p/>")
            << QStringLiteral("\nt\n")
            << Doc("<table rows=\"1\" cols=\"1\" border=\"1\" sp=\"2\"><cell r=\"0\" "
                   "c=\"0\"><p><t>t</t></p></cell></table><p/>");
        // The colour goes too: without a width, no border attribute is written.
        QTest::newRow("a border of no width is none") << Doc("<p bd=\"0\" bdc=\"#ff000000\"><t>t</t></p>")
                                                      << QStringLiteral("t") << Doc("<p><t>t</t></p>");
        // The tab is given as a character reference because an XML parser turns a literal tab in
        // an attribute into a space. It comes back as an underscore.
        QTest::newRow("bookmark names with control characters")
            << Doc("<p><t bm=\"ok&#9;x\">t</t></p>") << QStringLiteral("t")
            << Doc("<p><t bm=\"ok_x\">t</t></p>");
    }
    void oddInput()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QTextDocument doc;
        const TmmDocXmlReadResult r = TmmDocXml::Read(xml, &doc);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(doc.toPlainText(), text);
        QCOMPARE(QString::fromUtf8(TmmDocXml::Write(&doc)), QString::fromUtf8(written));
    }

    // More notes than a document may hold: the reading stops with the damage message.
    void tooManyNotes()
    {
        QByteArray body = "<p>";
        // The loop includes its bound, so it writes kMaxNotes + 1 notes.
        for (int i = 0; i <= TmmDocXml::kMaxNotes; ++i)
            body += "<note kind=\"f\"><p/></note>";
        body += "</p>";
        QTextDocument doc;
        const TmmDocXmlReadResult r = TmmDocXml::Read(Doc(body), &doc);
        QVERIFY(!r.Ok);
        QVERIFY2(r.Error.contains(QStringLiteral("too many notes")), qPrintable(r.Error));
    }
};

// The moc output is included after this line because the class with Q_OBJECT is declared in this
// source file and not in a header.
BRC_TEST_MAIN(TestDocXmlObjects)
#include "tst_docxmlObjects.moc"
