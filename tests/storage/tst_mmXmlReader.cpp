/*
 * Feeds small XML documents held in memory to TmmXmlReader and checks what the pull reader
 * reports. One group of tests only asks how reading ends: Parse drains the reader and turns a
 * normal end or a thrown error into a TOutcome, which a table of rows compares with the expected
 * one. The other tests step through a document with Next() and query names, attributes and text of
 * the current token, so every call to Next() counts: one too many or too few shifts all later
 * checks.
 */
#include "BrcTest.h"

#include "storage/mmXmlReaderU.h"

namespace {
enum TOutcome { Parses, Fails, DtdRefused };

// Reads to the end of the document, because an error late in the input, such as a second root,
// shows only when its token is asked for. Exceptions of other types are not caught here and reach
// the test.
TOutcome Parse(const QByteArray& aXml)
{
    try {
        // Constructed inside the try block, so an error thrown by the constructor counts as an
        // outcome too.
        TmmXmlReader r(aXml);
        while (r.Next() != TmmXmlReader::tkEndDocument) { }
        return Parses;
    } catch (const EmmXmlDtdError&) {
        // Caught ahead of EmmXmlError: were the DTD error a kind of EmmXmlError, the other order
        // would report Fails.
        return DtdRefused;
    } catch (const EmmXmlError&) {
        return Fails;
    }
}
}

class TestXmlReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wellFormedness_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Qt Test checks streamed and fetched types against the column, hence the int() casts in
        // the rows.
        QTest::addColumn<int>("outcome");
        QTest::newRow("minimal") << QByteArray("<a/>") << int(Parses);
        QTest::newRow("declaration, bom, comments") << QByteArray(
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- c --><a><?pi x?></a><!-- end -->")
                                                    << int(Parses);
        QTest::newRow("single quotes, blanks")
            << QByteArray("<a  x = 'a\"b'\n y=\"1\" ></a >") << int(Parses);
        // U+1F600 lies above U+FFFF and takes a surrogate pair in UTF-16; &#9; is a tab, a control
        // character XML allows, unlike &#1; below.
        QTest::newRow("character references")
            << QByteArray("<a v=\"&#x1F600;&#65;&lt;\">&amp;&#9;</a>") << int(Parses);
        QTest::newRow("other encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>") << int(Fails);
        QTest::newRow("mismatched tags") << QByteArray("<a><b></a></b>") << int(Fails);
        QTest::newRow("unclosed") << QByteArray("<a><b></b>") << int(Fails);
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << int(Fails);
        QTest::newRow("no root") << QByteArray("<!-- only -->") << int(Fails);
        QTest::newRow("text outside root") << QByteArray("x<a/>") << int(Fails);
        QTest::newRow("cdata outside root") << QByteArray("<![CDATA[x]]><a/>") << int(Fails);
        QTest::newRow("duplicate attribute") << QByteArray("<a x=\"1\" y=\"2\" x=\"3\"/>") << int(Fails);
        // The second tag has as many attributes as the first and starts with the same name, so
        // only comparing the names themselves reveals the repeated x.
        QTest::newRow("duplicate after a tag of the same names")
            << QByteArray("<r><a x=\"1\" y=\"2\"/><a x=\"1\" x=\"2\"/></r>") << int(Fails);
        QTest::newRow("duplicate added to the same names")
            << QByteArray("<r><a x=\"1\" y=\"2\"/><a x=\"1\" y=\"2\" x=\"3\"/></r>") << int(Fails);
        QTest::newRow("less-than in attribute") << QByteArray("<a x=\"<\"/>") << int(Fails);
        QTest::newRow("unknown entity") << QByteArray("<a x=\"&nbsp;\"/>") << int(Fails);
        QTest::newRow("bare ampersand") << QByteArray("<a>a & b</a>") << int(Fails);
        QTest::newRow("reference to a control character") << QByteArray("<a x=\"&#1;\"/>") << int(Fails);
        QTest::newRow("control character") << QByteArray("<a>\x01</a>") << int(Fails);
        // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte.
        QTest::newRow("invalid utf-8") << QByteArray("<a>\xC3\x28</a>") << int(Fails);
        // E0 80 AF spells U+002F in three bytes where one is enough.
        QTest::newRow("overlong utf-8") << QByteArray("<a>\xE0\x80\xAF</a>") << int(Fails);
        // ED A0 80 would decode to U+D800, half of a surrogate pair.
        QTest::newRow("encoded surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << int(Fails);
        QTest::newRow("noncharacter FFFE") << QByteArray("<a>\xEF\xBF\xBE</a>") << int(Fails);
        QTest::newRow("cdata end in text") << QByteArray("<a>x]]>y</a>") << int(Fails);
        QTest::newRow("attributes run together") << QByteArray("<a x=\"1\"y=\"2\"/>") << int(Fails);
        QTest::newRow("unterminated cdata") << QByteArray("<a><![CDATA[x</a>") << int(Fails);
        QTest::newRow("truncated") << QByteArray("<a x=\"1") << int(Fails);
        QTest::newRow("empty") << QByteArray() << int(Fails);
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE a><a/>") << int(DtdRefused);
        QTest::newRow("entity expansion") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol "
                                                        "\"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
                                                        "<lolz>&lol2;</lolz>")
                                          << int(DtdRefused);
    }
    void wellFormedness()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, outcome);
        QCOMPARE(int(Parse(xml)), outcome);
    }

    void tokensAndAttributes()
    {
        TmmXmlReader r(
            QByteArray("<m a=\"1\" b=\"x&amp;y\"><t/>text<![CDATA[c<d>]]><u z=\"a\tb\r\nc\"></u></m>"));
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        QVERIFY(r.NameIs("m"));
        QCOMPARE(r.Depth(), 1);
        QCOMPARE(r.AttrCount(), 2);
        QCOMPARE(r.FindAttr("b"), 1);
        QCOMPARE(r.FindAttr("a"), 0);
        QCOMPARE(r.FindAttr("c"), -1);
        QCOMPARE(r.AttrValue(1), QStringLiteral("x&y"));
        std::string scratch;
        QCOMPARE(r.AttrBytes(0, scratch), std::string_view("1"));
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        QVERIFY(r.NameIs("t"));
        // An empty-element tag gives a start and an end token, like <t></t>.
        QCOMPARE(r.Next(), TmmXmlReader::tkEndElement);
        QVERIFY(r.NameIs("t"));
        QCOMPARE(r.Next(), TmmXmlReader::tkText);
        QCOMPARE(r.Text(), QStringLiteral("text"));
        QCOMPARE(r.Next(), TmmXmlReader::tkCData);
        QCOMPARE(r.CDataText(), QStringLiteral("c<d>"));
        // The value of z holds a tab and a CR LF pair; the pair counts as one line end and so
        // gives one space, not two.
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        // Literal blanks in attribute values become spaces, as XML says.
        QCOMPARE(r.AttrValue(0), QStringLiteral("a b c"));
        QCOMPARE(r.Next(), TmmXmlReader::tkEndElement);
        QCOMPARE(r.Next(), TmmXmlReader::tkEndElement);
        QCOMPARE(r.Next(), TmmXmlReader::tkEndDocument);
    }

    // Tags that repeat the attribute names of an earlier tag are looked up
    // like any other, whatever order the names are asked in.
    void repeatedAttributeNames()
    {
        QByteArray xml = "<r>";
        // Each round writes a t and a u tag, so the sets of names alternate; only the value of a,
        // 0 to 2, differs between rounds.
        for (int i = 0; i < 3; ++i)
            xml += "<t a=\"" + QByteArray::number(i) + "\" b=\"x\" c=\"y\"/><u a=\"1\" b=\"2\"/>";
        xml += "<t c=\"1\" b=\"2\" a=\"3\"/></r>";
        TmmXmlReader r(xml);
        r.Next();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
            // The last name is asked for first, so a search that only moves forward would miss a.
            QCOMPARE(r.FindAttr("c"), 2);
            QCOMPARE(r.FindAttr("a"), 0);
            // The value must come from the current tag even though its names match those of
            // earlier ones.
            QCOMPARE(r.AttrValue(0), QString::number(i));
            QCOMPARE(r.FindAttr("d"), -1);
            r.Next();
            QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
            QCOMPARE(r.FindAttr("b"), 1);
            r.Next();
        }
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        // The last t has the same three names in reverse order: a moves from index 0 to 2, so
        // positions remembered from earlier tags would be wrong here.
        QCOMPARE(r.FindAttr("a"), 2);
        QCOMPARE(r.FindAttr("c"), 0);
        QCOMPARE(r.FindAttr("b"), 1);
    }

    void skipElement()
    {
        TmmXmlReader r(QByteArray("<m><a><b><c/></b>x</a><d/></m>"));
        r.Next();
        r.Next();
        QVERIFY(r.NameIs("a"));
        // Called on the start of a, it passes b, c, the text and the end tag of a; otherwise the
        // next token would not be the start of d.
        r.SkipElement();
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        QVERIFY(r.NameIs("d"));
    }

    // Files of earlier versions carry U+0003 where notes held "]]>".
    void legacyEndMarker()
    {
        // The literal is split because a hex escape takes every hex digit that follows: joined,
        // \x03b would be the single character 0x3B.
        TmmXmlReader r(QByteArray("<m><![CDATA[a\x03"
                                  "b]]></m>"));
        r.Next();
        QCOMPARE(r.Next(), TmmXmlReader::tkCData);
        QCOMPARE(r.CDataText(), QStringLiteral("a]]>b"));
    }

    void errorNamesThePlace()
    {
        try {
            TmmXmlReader r(QByteArray("<a>\n<b></c></a>"));
            while (r.Next() != TmmXmlReader::tkEndDocument) { }
            QFAIL("no error");
        } catch (const EmmXmlError& e) {
            // On the second line <b> fills columns 1 to 3, so the mismatched </c> starts at column
            // 4.
            QVERIFY2(e.Message().contains(QLatin1String("line 2, column 4")), qPrintable(e.Message()));
        }
    }

    void deepNestingRefused()
    {
        QByteArray xml;
        for (int i = 0; i < 100000; ++i)
            xml += "<a>";
        QCOMPARE(int(Parse(xml)), int(Fails));
    }
};

BRC_TEST_MAIN(TestXmlReader)
#include "tst_mmXmlReader.moc"
