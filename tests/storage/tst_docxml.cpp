/*
 * Checks that rich text documents survive being written as XML and read back, and that damaged or
 * foreign input is refused or tamed. Most tests write a document, read it into a second one and
 * compare the two, either as the text Describe makes of them or by writing the second again and
 * comparing bytes. The data-driven tests feed in bad XML and characters that cannot be stored, and
 * the last one sends the XML through a saved map file.
 */
#include "BrcTest.h"

#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmXmlStorerU.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// The properties the stored form carries, written out per paragraph and run,
// so two documents compare as text.
QString DescribeChar(const QTextCharFormat& f)
{
    // Only properties that are set are listed, so a value that is missing and one set to its
    // default describe differently. The fixed order of the keys makes equal formats give equal
    // text.
    QStringList p;
    const int keys[] = { QTextFormat::FontFamilies, QTextFormat::FontPointSize, QTextFormat::FontWeight,
        QTextFormat::FontItalic, QTextFormat::TextUnderlineStyle, QTextFormat::FontStrikeOut,
        QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush, QTextFormat::AnchorHref,
        QTextFormat::TextVerticalAlignment, TmmDocXml::kTextStyleNoProperty, QTextFormat::ImageWidth,
        QTextFormat::ImageHeight };
    for (int k : keys) {
        if (!f.hasProperty(k))
            continue;
        const QVariant v = f.property(k);
        // A brush is reduced to its colour with alpha. Lists come out through the join and numbers
        // through toString; a plain string may come out through both, which does no harm as both
        // documents are described the same way.
        p << QString::number(k) + QLatin1Char('=')
                + (v.typeId() == QMetaType::QBrush ? v.value<QBrush>().color().name(QColor::HexArgb)
                                                   : v.toStringList().join(QLatin1Char('|')) + v.toString());
    }
    return p.join(QLatin1Char(','));
}

// A heading gives "P[h1 a1 i0]" and then one "{text|properties}" for each fragment. A property
// left out here or in DescribeChar is one the round trip tests cannot see changing, so a newly
// stored property belongs in one of them.
QString DescribeBlock(const QTextBlock& b)
{
    const QTextBlockFormat bf = b.blockFormat();
    QString s
        = QStringLiteral("P[h%1 a%2 i%3").arg(bf.headingLevel()).arg(int(bf.alignment())).arg(bf.indent());
    // Only style and indent of the list are told, not which list it is: two lists with the same
    // format look alike.
    if (const QTextList* l = b.textList())
        s += QStringLiteral(" list%1/%2").arg(int(l->format().style())).arg(l->format().indent());
    s += QLatin1Char(']');
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        QString text = fr.text();
        // The text of a picture fragment is just a placeholder character, so the picture itself is
        // looked up and described. Its name is left out because the reader gives pictures names of
        // its own.
        if (fr.charFormat().isImageFormat()) {
            const QTextImageFormat img = fr.charFormat().toImageFormat();
            // A name without a resource gives a null image and "<img 0x0 px0>". Otherwise the
            // pixel at 1,1 stands for the content, so a test picture needs at least 2 x 2 pixels;
            // DocPicture gives "<img 6x4 pxff0ac81e>".
            const QImage pic
                = b.document()->resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
            text = QStringLiteral("<img %1x%2 px%3>")
                       .arg(pic.width())
                       .arg(pic.height())
                       .arg(pic.isNull() ? 0 : pic.pixel(1, 1), 0, 16);
        }
        // Both strings go into one arg call, so a percent sign with a digit in the text is not
        // taken for a place marker.
        s += QStringLiteral("{%1|%2}").arg(text, DescribeChar(fr.charFormat()));
    }
    return s;
}

// Walks the frame in document order and calls itself for plain child frames. A table is a frame
// too in Qt, so it is tested for first and described cell by cell.
QString DescribeFrame(const QTextFrame* frame)
{
    QString s;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* t = qobject_cast<const QTextTable*>(child)) {
                s += QStringLiteral("T%1x%2(").arg(t->rows()).arg(t->columns());
                for (int r = 0; r < t->rows(); ++r) {
                    for (int c = 0; c < t->columns(); ++c) {
                        // cellAt gives the same cell for every position a merged cell covers, so
                        // its content appears once for each: a 1 x 2 table merged into one cell
                        // yields both C0,0/1x2 and C0,1/1x2.
                        const QTextTableCell cell = t->cellAt(r, c);
                        s += QStringLiteral("C%1,%2/%3x%4:")
                                 .arg(r)
                                 .arg(c)
                                 .arg(cell.rowSpan())
                                 .arg(cell.columnSpan());
                        // A frame or table inside a cell shows only as F, without its content.
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                            s += ci.currentBlock().isValid() ? DescribeBlock(ci.currentBlock())
                                                             : QStringLiteral("F");
                    }
                }
                s += QLatin1Char(')');
            } else {
                s += DescribeFrame(child);
            }
        } else {
            s += DescribeBlock(it.currentBlock()) + QLatin1Char('\n');
        }
    }
    return s;
}

QString Describe(const QTextDocument& d) { return DescribeFrame(d.rootFrame()); }

// Width and height differ, so swapping them would change the description.
// roundTripKeepsTextAndFormats looks for this size by its numbers.
QImage DocPicture()
{
    QImage img(6, 4, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    return img;
}

// The acceptance document: heading, bold/italic/underline, colours, two list
// levels, a 2x3 table, a picture and a link.
void BuildRichDoc(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat h;
    h.setHeadingLevel(1);
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    // A new document already holds one empty paragraph. Formatting that one, rather than inserting
    // a block, keeps an empty paragraph from standing before the heading.
    c.setBlockFormat(h);
    c.insertText(QStringLiteral("Heading one"), big);

    // Explicit empty formats, here and at the later blocks, because insertBlock without arguments
    // carries on the current ones and the heading level would spread.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    QTextCharFormat i;
    i.setFontItalic(true);
    i.setForeground(QColor(0xC0, 0x10, 0x20));
    QTextCharFormat u;
    u.setFontUnderline(true);
    u.setBackground(QColor(0xFF, 0xFF, 0x00));
    u.setFontFamilies({ QStringLiteral("DejaVu Sans") });
    c.insertText(QStringLiteral("bold "), b);
    c.insertText(QStringLiteral("italic\tred "), i);
    // The ampersand and angle brackets have to be escaped in the XML, and the tab in the run
    // before must not be lost as white space.
    c.insertText(QStringLiteral("under & <yellow>"), u);

    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat l1;
    l1.setStyle(QTextListFormat::ListDisc);
    l1.setIndent(1);
    // createList makes the paragraph the cursor is in the first item, so a block has to be
    // inserted before each call.
    QTextList* list1 = c.createList(l1);
    c.insertText(QStringLiteral("first item"), QTextCharFormat());
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat l2;
    l2.setStyle(QTextListFormat::ListDecimal);
    l2.setIndent(2);
    c.createList(l2);
    c.insertText(QStringLiteral("nested item"), QTextCharFormat());
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Puts the third paragraph back into the first list, so that list goes on after the nested one
    // instead of a third list starting.
    list1->add(c.block());
    c.insertText(QStringLiteral("second item"), QTextCharFormat());

    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(3);
    QTextTable* table = c.insertTable(2, 3, tf);
    for (int r = 0; r < 2; ++r) {
        for (int col = 0; col < 3; ++col) {
            QTextCursor cc = table->cellAt(r, col).firstCursorPosition();
            cc.insertText(QStringLiteral("r%1c%2").arg(r).arg(col), QTextCharFormat());
        }
    }
    // insertTable leaves the cursor in the first cell. One past the table's last position is the
    // paragraph after it, where the picture and the link go.
    c.setPosition(table->lastPosition() + 1);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:pic")), DocPicture());
    QTextImageFormat img;
    img.setName(QStringLiteral("mem:pic"));
    // Only the width is set, and it differs from the picture's own 6 pixels: the round trip has to
    // keep the width and must not add a height.
    img.setWidth(12);
    c.insertText(QStringLiteral("See "), QTextCharFormat());
    c.insertImage(img);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=1&c=2"));
    link.setForeground(QColor(Qt::blue));
    c.insertText(QStringLiteral(" the link"), link);
}

// Goes through the blocks of the whole document, those in table cells included, and keeps repeated
// names, in document order.
QString NamesOfPictures(const QTextDocument& d)
{
    QStringList names;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return names.join(QLatin1Char(','));
}

// A style sheet that knows just text style 1 and paragraph style 2. For other numbers it returns
// false and leaves format and name as they were.
class TFakeSheet : public ImmDocStyleSheet {
public:
    bool TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const override
    {
        if (aNo != 1)
            return false;
        aFormat.setFontPointSize(31);
        aName = QStringLiteral("Big");
        return true;
    }
    bool ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const override
    {
        if (aNo != 2)
            return false;
        aFormat.setAlignment(Qt::AlignRight);
        aName = QStringLiteral("Right");
        return true;
    }
};

} // namespace

class TestDocXml : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Holds the address of FUi, so it is declared after it: members are destroyed in reverse
    // order, and the guard goes first.
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    // Qt Test calls this once before the test functions, so the guard is in place for all of them.
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    void roundTripKeepsTextAndFormats()
    {
        QTextDocument doc;
        BuildRichDoc(doc);
        const QByteArray xml = TmmDocXml::Write(&doc);
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml"));
        // The stored form has to be a single line; on failure the message shows the bytes around
        // the first line break.
        QVERIFY2(!xml.contains('\n'), xml.mid(xml.indexOf('\n') - 40, 80).constData());
        QVERIFY(TmmDocXml::LooksLikeDocXml(xml));

        QTextDocument back;
        const TmmDocXmlReadResult r = TmmDocXml::Read(xml, &back);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // The plain text is compared first, as a difference there is far easier to read than one
        // between two descriptions.
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(Describe(back), Describe(doc));
        // Equal descriptions alone would also pass if neither document could load its picture;
        // this makes sure that it was really there.
        QVERIFY(Describe(back).contains(QStringLiteral("<img 6x4 px")));
        // Written again, the stored form is the same bytes.
        QCOMPARE(TmmDocXml::Write(&back), xml);
    }

    void tableAtStartAndEndIsStable()
    {
        // Qt keeps a paragraph before and after a table even when the table is all there is.
        // Reading must neither add nor lose one, or the second writing would differ.
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextTable* t = c.insertTable(1, 2);
        t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("x"));
        // The text was put into the second cell, so the merge has to carry it into the joined one.
        t->mergeCells(0, 0, 1, 2);
        const QByteArray xml = TmmDocXml::Write(&doc);
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(xml, &back).Ok);
        QCOMPARE(Describe(back), Describe(doc));
        QCOMPARE(TmmDocXml::Write(&back), xml);
    }

    void styleNumbersTravelAndTakeTheSheetBase()
    {
        // The sheet knows style 1 and not style 7, and the input names no style, so the names
        // checked at the end can only come from the sheet.
        const QByteArray xml = "<rvxml version=\"1\"><p ps=\"2\"><t s=\"1\" i=\"1\">styled</t><t "
                               "s=\"7\">plain</t></p></rvxml>";
        TFakeSheet sheet;
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read(xml, &doc, &sheet).Ok);
        const QTextBlock b = doc.begin();
        QCOMPARE(b.blockFormat().alignment(), Qt::AlignRight);
        QCOMPARE(b.blockFormat().intProperty(TmmDocXml::kParaStyleNoProperty), 2);
        auto it = b.begin();
        // The size comes from the sheet's style 1 and the italic from the run's own attribute laid
        // over it.
        QCOMPARE(it.fragment().charFormat().fontPointSize(), 31.0);
        QVERIFY(it.fragment().charFormat().fontItalic());
        QCOMPARE(it.fragment().charFormat().intProperty(TmmDocXml::kTextStyleNoProperty), 1);
        ++it;
        // A number the sheet does not know is kept all the same, so it is not lost when the
        // document is written again.
        QCOMPARE(it.fragment().charFormat().intProperty(TmmDocXml::kTextStyleNoProperty), 7);
        // The writer names the styles the sheet knows.
        const QByteArray again = TmmDocXml::Write(&doc, &sheet);
        QVERIFY(again.contains("ps=\"2\" psn=\"Right\""));
        QVERIFY(again.contains("s=\"1\" sn=\"Big\""));
    }

    // Pictures get names of the reader's own, whatever the input calls them,
    // and one picture used twice is stored once.
    void pictureNamesAreTheReadersOwn()
    {
        QTextDocument doc;
        BuildRichDoc(doc);
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        // A second image with the name of the first, so both use one resource.
        QTextImageFormat again;
        again.setName(QStringLiteral("mem:pic"));
        c.insertImage(again);
        QByteArray xml = TmmDocXml::Write(&doc);
        // PNG data in base64 begins with these letters, so this counts the stored pictures, not
        // their uses.
        QCOMPARE(xml.count("iVBOR"), 1); // one PNG
        // Takes effect only while the writer calls its first picture "1"; should that numbering
        // change, this text has to follow.
        xml.replace("name=\"1\"", "name=\"/etc/passwd\"");
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(xml, &back).Ok);
        QCOMPARE(NamesOfPictures(back), QStringLiteral("docxml:1,docxml:1"));
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // Two kinds of refusal: input whose root is not rvxml is foreign, while input that starts
        // as rvxml and then breaks a rule is damaged.
        const QString damaged = QStringLiteral("The document is damaged");
        const QString foreign = QStringLiteral("not in this program's document format");
        QTest::newRow("empty") << QByteArray() << false << foreign;
        QTest::newRow("rtf") << QByteArray("{\\rtf1 hello}") << false << foreign;
        // The length is given because the bytes contain zeros, at which a QByteArray made from a
        // plain literal would end.
        QTest::newRow("docx bytes") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) << false << foreign;
        QTest::newRow("other root") << QByteArray("<html><p>x</p></html>") << false << foreign;
        QTest::newRow("cut short") << QByteArray("<rvxml><p><t>abc") << false << damaged;
        QTest::newRow("bad nesting") << QByteArray("<rvxml><p><t>a</p></t></rvxml>") << false << damaged;
        QTest::newRow("empty root") << QByteArray("<rvxml/>") << true << QString();
        QTest::newRow("unknown elements skipped")
            << QByteArray("<rvxml><future a='1'><p/></future><p><t>a</t><x/></p></rvxml>") << true
            << QString();
        QTest::newRow("table too large")
            << QByteArray("<rvxml><table rows='100000' cols='64'/></rvxml>") << false << damaged;
        QTest::newRow("table size missing") << QByteArray("<rvxml><table/></rvxml>") << false << damaged;
        // Row 3 in a table of one row: a cell that starts outside is an error, unlike a span that
        // runs over the edge, which the next row expects to be cut to fit.
        QTest::newRow("cell outside")
            << QByteArray("<rvxml><table rows='1' cols='1'><cell r='3' c='0'/></table></rvxml>") << false
            << damaged;
        // The cell starts at the last row and column of a 2 x 2 table, so only a span of 1 x 1 is
        // left of the 99 x 99 asked for.
        QTest::newRow("span past the edge clamped") << QByteArray(
            "<rvxml><table rows='2' cols='2'><cell r='1' c='1' rs='99' cs='99'><p><t>x</t></p>"
            "</cell></table></rvxml>") << true << QString();
        QByteArray deep = "<rvxml>";
        // Each table sits in the only cell of the one before it, 20 levels down.
        for (int i = 0; i < 20; ++i)
            deep += "<table rows='1' cols='1'><cell r='0' c='0'>";
        QTest::newRow("tables nested too deep") << deep << false << damaged;
        // Pictures that cannot be decoded or have no data must not make the rest of the document
        // unreadable.
        QTest::newRow("broken picture")
            << QByteArray("<rvxml><p><img name='a'>!!notbase64</img><img name='a'/></p></rvxml>") << true
            << QString();
        QTest::newRow("list without definition")
            << QByteArray("<rvxml><p list='9'><t>a</t></p></rvxml>") << true << QString();
        // Numbers that are not finite, out of range or negative, and a colour that does not parse:
        // the reader has to get past them and still succeed.
        QTest::newRow("silly numbers")
            << QByteArray("<rvxml><p lm='nan' ti='1e308' heading='99' lh='-5' lht='77'>"
                          "<t size='1e300' w='-3' fg='#zz' u='100'>a</t></p></rvxml>")
            << true << QString();
        QTest::newRow("control characters dropped")
            << QByteArray("<rvxml><p><t>a&#xFFFC;b&#x2029;c</t></p></rvxml>") << true << QString();
    }

    void hostileInput()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QTextDocument doc;
        const TmmDocXmlReadResult r = TmmDocXml::Read(xml, &doc);
        QCOMPARE(r.Ok, ok);
        // For input that is accepted the expected message is empty, and contains is true for an
        // empty string.
        QVERIFY2(r.Error.contains(message), qPrintable(r.Error));
        // Whatever was read is written as a document that reads back cleanly and the same.
        const QByteArray written = TmmDocXml::Write(&doc);
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(written, &back).Ok);
        // Compared with the first writing, not with the input, since the reader may have skipped
        // or clamped parts of that.
        QCOMPARE(TmmDocXml::Write(&back), written);
    }

    void controlCharactersNeverReachTheText()
    {
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read("<rvxml><p><t>a&#xFFFC;b&#x2029;c</t></p></rvxml>", &doc).Ok);
        // U+2029 is Qt's paragraph separator and would split the paragraph if it got through;
        // U+FFFC is the placeholder Qt uses for embedded objects.
        QCOMPARE(doc.blockCount(), 1);
        QCOMPARE(doc.toPlainText(), QStringLiteral("abc"));
    }

    // What the stored form cannot hold is taken out of a document before it
    // is written, counted, so that the one who writes can tell of it; the
    // document then holds what reads back. Tabs, line breaks within a
    // paragraph, whole surrogate pairs, pictures and table cells stay.
    void unstorableCharactersAreTakenOutAndCounted_data()
    {
        QTest::addColumn<QString>("text"); // "|" starts a new paragraph
        QTest::addColumn<bool>("inTable");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("nothing to take out")
            << QString::fromUtf16(u"tab\there\u2028next|\xD83D\xDE00 pair") << false << 0
            << QString::fromUtf16(u"tab\there\nnext\n\xD83D\xDE00 pair"); // the plain text of a line break
        QTest::newRow("control characters")
            << QString::fromUtf16(u"bell\u0007|esc\u001B") << false << 2 << u"bell\nesc"_qs;
        // Two noncharacters and two lone surrogates make four. The literal is split before the d
        // because that is a hex digit and would otherwise be read as part of the escape.
        QTest::newRow("noncharacters and unpaired surrogates") << QString::fromUtf16(u"a\uFFFEb\uFFFF|c\xD800"
                                                                                     u"d\xDC00")
                                                               << false << 4 << u"ab\ncd"_qs;
        // A low surrogate with nothing before it and a high one followed by another high one are
        // unpaired, which makes two; the last two units form a whole pair and stay.
        QTest::newRow("reversed pair beside a whole one") << QString::fromUtf16(
            u"\xDE00\xD83D\xD83D\xDE00") << false << 2 << QString::fromUtf16(u"\xD83D\xDE00");
        QTest::newRow("in a table cell")
            << QString::fromUtf16(u"cell\u0001 text") << true << 1 << u"cell text"_qs;
    }
    void unstorableCharactersAreTakenOutAndCounted()
    {
        QFETCH(QString, text);
        QFETCH(bool, inTable);
        QFETCH(int, removed);
        QFETCH(QString, kept);
        QTextDocument doc;
        QTextCursor c(&doc);
        // From here on the cursor writes inside the single cell, so the same steps fill a table or
        // the body.
        if (inTable)
            c = c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
        const QStringList paragraphs = text.split(u'|');
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // The document or cell already has its first paragraph, so a block is inserted only
            // between the parts.
            if (i > 0)
                c.insertBlock();
            c.insertText(paragraphs.at(i));
        }
        // Written as it is, they are left out.
        QTextDocument before;
        // Has to come before RemoveUnstorable, as it shows that the writer leaves out by itself
        // just what that call takes out.
        QVERIFY(TmmDocXml::Read(TmmDocXml::Write(&doc), &before).Ok);
        QCOMPARE(TmmDocXml::RemoveUnstorable(&doc), removed);
        // Trimmed because the paragraphs around a table add line breaks to the plain text.
        QCOMPARE(doc.toPlainText().trimmed(), kept);
        QCOMPARE(before.toPlainText().trimmed(), kept);
        // Nothing more to take out; what is written reads back as the document is.
        QCOMPARE(TmmDocXml::RemoveUnstorable(&doc), 0);
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(TmmDocXml::Write(&doc), &back).Ok);
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }

    // The map file keeps a topic's document byte for byte.
    void mapFileKeepsTheDocument()
    {
        QTextDocument doc;
        BuildRichDoc(doc);
        const QByteArray xml = TmmDocXml::Write(&doc);
        auto map = std::make_unique<TMindMap>(true, true);
        // The update scope closes with this block, before the document is filled and the map
        // saved.
        TmmTopic* root = nullptr;
        {
            TmtUpdateScope scope(map.get());
            root = map->AddRootTopic();
        }
        // Creates the content object first, because the next line writes through the pointer to
        // it.
        root->Document().EnsureDocContentObjectIsCreated();
        *root->Document().GetDocContent() = xml;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("doc.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        // Both the map and its content pointer are checked before the comparison dereferences
        // them.
        QVERIFY(back);
        QVERIFY(back->GetRootTopic()->Document().GetDocContent());
        QCOMPARE(*back->GetRootTopic()->Document().GetDocContent(), xml);
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file; without it the meta-object code would not be linked.
BRC_TEST_MAIN(TestDocXml)
#include "tst_docxml.moc"
