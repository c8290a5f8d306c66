/*
 * Checks the XML writer by reading its output back in two ways: with Qt's parser, to show that the
 * document is well-formed, and with the map's own reader, to show that the two fit together. Each
 * test writes elements, attributes or CDATA, takes the bytes from Finish and compares what comes
 * back with the text put in. One test adds the map file's own escaping as a second layer over
 * XML's. The last one compares the bytes themselves.
 */
#include "BrcTest.h"

#include "common/MyUtilsText.h"
#include "storage/mmXmlReaderU.h"
#include "storage/mmXmlWriterU.h"

#include <QXmlStreamReader>

namespace {
// The value of attribute "v" of element "e" and the concatenated CDATA text of
// the document, as Qt's reference parser reads them.
struct TQtRead {
    QString Attr;
    QString CData;
    bool Ok = false;
};
// Walks through all tokens, so a later "e" would replace Attr, while the text of all CDATA
// sections is joined.
TQtRead ReadWithQt(const QByteArray& aXml)
{
    TQtRead r;
    QXmlStreamReader x(aXml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"e")
            r.Attr = x.attributes().value(QLatin1String("v")).toString();
        if (x.isCDATA())
            r.CData += x.text().toString();
    }
    // The loop also ends when the parser meets an error, so only hasError tells a complete
    // document from a broken one.
    r.Ok = !x.hasError();
    return r;
}
}

class TestXmlWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attributeValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // as any XML reader returns it
        QTest::newRow("markup characters") << "a<b>&\"c'"
                                           << "a<b>&\"c'";
        // An XML parser turns a literal tab or line break in an attribute into a space. They
        // survive only if the writer puts them out as character references.
        QTest::newRow("tab and line breaks") << "1\t2\r\n3\n4\r5"
                                             << "1\t2\r\n3\n4\r5";
        QTest::newRow("outside the BMP")
            << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QString::fromUtf8("x\xF0\x9F\x98\x80y");
        // The length is given because the text contains a NUL. It has seven characters, so the
        // eighth is the literal's own terminator, one more NUL to drop.
        QTest::newRow("control characters dropped")
            << QString::fromUtf16(u"a\u0001b\u001Fc\u0000d", 8) << "abcd";
        // XML does not allow U+FFFE and U+FFFF even as character references, so they can only be
        // left out.
        QTest::newRow("noncharacters dropped") << QString::fromUtf16(u"a\uFFFEb\uFFFFc") << "abc";
        // The literals are split because b and c are hex digits and would be read as part of the
        // escape before them.
        QTest::newRow("lone surrogates dropped") << QString::fromUtf16(u"a\xD800"
                                                                       u"b\xDC00"
                                                                       u"c")
                                                 << "abc";
        QTest::newRow("reversed pair dropped") << QString::fromUtf16(u"a\xDC00\xD800"
                                                                     u"b")
                                               << "ab";
        QTest::newRow("empty") << ""
                               << "";
    }
    void attributeValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TmmXmlWriter w;
        w.StartElement("r");
        w.StartElement("e");
        w.Attr("v", text);
        // Neither element was closed above: Finish closes what is still open.
        const QByteArray xml = w.Finish();
        const TQtRead qt = ReadWithQt(xml);
        QVERIFY2(qt.Ok, xml.constData());
        QCOMPARE(qt.Attr, expected);
        TmmXmlReader r(xml);
        // The first token is already the start of "r", so the XML declaration is not reported. The
        // second call moves on to "e", whose attributes are then read.
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        QCOMPARE(r.Next(), TmmXmlReader::tkStartElement);
        QCOMPARE(r.AttrValue(r.FindAttr("v")), expected);
    }

    // The map file's own escaping on top of XML's: every text survives, line
    // breaks come back as CR LF, "&lt;" typed by the user stays "&lt;".
    void escapedTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::newRow("spaces") << "  lead and  trail  "
                                << "  lead and  trail  ";
        QTest::newRow("markup") << "a&b <c> \"d\" 'e'"
                                << "a&b <c> \"d\" 'e'";
        QTest::newRow("typed entity") << "&lt;"
                                      << "&lt;";
        QTest::newRow("typed nbsp") << "&nbsp;x"
                                    << "&nbsp;x";
        QTest::newRow("tabs") << "\tx\t"
                              << "\tx\t";
        // CR LF, a lone LF and a lone CR each count as one line break, so "1\r\n2\n3\r4" has
        // three.
        QTest::newRow("three line breaks") << "1\r\n2\n3\r4"
                                           << "1\r\n2\r\n3\r\n4";
    }
    void escapedTextRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, back);
        TmmXmlWriter w;
        w.StartElement("e");
        // Two layers of escaping: this one for the map file, then XML's inside Attr. Reading has
        // to undo them in the opposite order.
        w.Attr("v", TmtHelperText::NormalizeXmlNodeAttrValue(text));
        TmmXmlReader r(w.Finish());
        r.Next();
        QCOMPARE(TmtHelperText::DenormalizeXmlNodeAttrValue(r.AttrValue(r.FindAttr("v"))), back);
    }

    void cdata_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "notes";
        // A CDATA section ends at the first "]]>", so this text has to be spread over two sections
        // with the marker cut in between.
        QTest::newRow("end marker") << "a]]>b";
        QTest::newRow("two end markers") << "]]>]]>";
        // Here the marker has extra brackets around it, and the text ends in "]]" right before the
        // section's own "]]>".
        QTest::newRow("brackets") << "x]]]>>y]]";
        QTest::newRow("line breaks kept") << "1\r\n2\r\n";
    }
    void cdata()
    {
        QFETCH(QString, text);
        TmmXmlWriter w;
        w.StartElement("e");
        w.CData(text);
        const QByteArray xml = w.Finish();
        // Qt's parser sees the same text (it normalises CR LF to LF).
        const TQtRead qt = ReadWithQt(xml);
        QVERIFY2(qt.Ok, xml.constData());
        QCOMPARE(qt.CData, QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // The map reader joins the adjacent sections and keeps CR.
        TmmXmlReader r(xml);
        r.Next();
        QString joined;
        // The loop stops at the first token that is not CDATA, so text after any other token would
        // be missed and the comparison would fail.
        while (r.Next() == TmmXmlReader::tkCData)
            joined += r.CDataText();
        QCOMPARE(joined, text);
    }

    void emptyElementsAndNesting()
    {
        TmmXmlWriter w;
        w.StartElement("MindMap");
        w.AttrInt("n", -5);
        w.StartElement("Topic");
        w.EndElement();
        w.StartElement("Topic");
        w.StartElement("Child");
        // The second Topic and its Child are still open. Finish closes them from the inside out,
        // and elements without content take the short "/>" form.
        const QByteArray xml = w.Finish();
        QCOMPARE(xml,
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MindMap "
                       "n=\"-5\"><Topic/><Topic><Child/></Topic></MindMap>"));
    }
};

BRC_TEST_MAIN(TestXmlWriter)
#include "tst_mmXmlWriter.moc"
