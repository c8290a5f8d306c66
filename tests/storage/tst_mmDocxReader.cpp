// The Word document reader: outline levels as Word gives them, runs and
// their formats, tables, pictures, namespaces, hostile files, and the blocks
// turned into rich text.

#include "BrcTest.h"
#include "mmDocxTestBuilder.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

// The fixture is zipped in memory, so no file is opened. The name is just a label that the reader
// quotes in its error messages, as hostileFiles shows.
TmmDocxDocument Read(const TDocxTestBuilder& aDocx)
{
    return TmmDocxReader::ReadBytes(aDocx.Bytes(), QStringLiteral("test.docx"));
}

// Each block as "level:text".
QStringList Outline(const TmmDocxDocument& aDoc)
{
    // Levels count from 1, while w:outlineLvl counts from 0, so a value of 0 shows as "1:". Body
    // text shows as level 10.
    QStringList out;
    // A table gets a fixed mark because its Text() gives the words in its cells, which would look
    // like a paragraph here.
    for (const TmmDocxBlock& b : aDoc.Blocks)
        out << QStringLiteral("%1:%2")
                   .arg(b.OutlineLevel)
                   .arg(b.Table ? QStringLiteral("<table>") : b.Text());
    return out;
}

// aText is escaped, but aProps goes in as raw XML and must be well-formed children of w:rPr. The
// preserved space matters for texts such as "bold ", whose outer blanks the tests compare.
QByteArray Run(const QString& aText, const QByteArray& aProps = {})
{
    return "<w:r>" + (aProps.isEmpty() ? QByteArray() : "<w:rPr>" + aProps + "</w:rPr>")
        + "<w:t xml:space=\"preserve\">" + aText.toHtmlEscaped().toUtf8() + "</w:t></w:r>";
}

} // namespace

// Each test fills its own TDocxTestBuilder with XML fragments, so no state passes between tests.
// Slots ending in _data supply the rows for the slot of the same name, and their column names must
// match the QFETCH names there.
class TestmmDocxReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outlineLevels_data()
    {
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("outline");
        // The rows that start from these styles resolve Heading1 to Heading3 by style id. The
        // other rows bring their own styles or none.
        const QByteArray word = TDocxTestBuilder::HeadingStyles();
        QTest::newRow("Word's heading styles") << word
                                               << TDocxTestBuilder::H(1, QStringLiteral("A"))
                + TDocxTestBuilder::P(QStringLiteral("body")) + TDocxTestBuilder::H(3, QStringLiteral("C"))
                                               << QStringList { u"1:A"_qs, u"10:body"_qs, u"3:C"_qs };
        // Word gives its built-in "heading N" styles their level by name.
        QTest::newRow("style named heading 2 without a level") << QByteArray(
            "<w:style w:type=\"paragraph\" w:styleId=\"Berschrift2\"><w:name w:val=\"heading 2\"/>"
            "</w:style>") << TDocxTestBuilder::P(QStringLiteral("B"), QStringLiteral("Berschrift2"))
                                                               << QStringList { u"2:B"_qs };
        // The name "My Head" is no built-in heading name and the style sets no level, so the 2 can
        // come only from following basedOn to Heading2.
        QTest::newRow("level inherited through basedOn")
            << word
                + "<w:style w:type=\"paragraph\" w:styleId=\"MyHead\"><w:name w:val=\"My Head\"/>"
                  "<w:basedOn w:val=\"Heading2\"/></w:style>"
            << TDocxTestBuilder::P(QStringLiteral("M"), QStringLiteral("MyHead"))
            << QStringList { u"2:M"_qs };
        // The first paragraph has the style Heading1, but its own value 4 gives level 5. The
        // second has the value 9, which gives 10, the level of body text.
        QTest::newRow("the paragraph's own level wins")
            << word
            << QByteArray("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:outlineLvl w:val=\"4\"/></w:pPr>")
                + Run(QStringLiteral("own")) + "</w:p><w:p><w:pPr><w:outlineLvl w:val=\"9\"/></w:pPr>"
                + Run(QStringLiteral("body level")) + "</w:p>"
            << QStringList { u"5:own"_qs, u"10:body level"_qs };
        // The heading's style id is then defined nowhere. The reader must not guess a level from
        // the id, so the text counts as body, level 10.
        QTest::newRow("no styles part")
            << QByteArray() << TDocxTestBuilder::H(1, QStringLiteral("x")) << QStringList { u"10:x"_qs };
        // A is based on B and B on A. Following basedOn has to stop by itself, and as neither
        // style gives a level, the result is 10.
        QTest::newRow("a style loop ends")
            << QByteArray("<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/></w:style>"
                          "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:basedOn w:val=\"A\"/></w:style>")
            << TDocxTestBuilder::P(QStringLiteral("loop"), QStringLiteral("A"))
            << QStringList { u"10:loop"_qs };
        // A content control is only a wrapper, so the heading inside keeps its level. Of the
        // tracked changes, the insertion "new" is kept and the deletion "old" leaves no trace.
        QTest::newRow("content controls and inserted text are read")
            << word
            << QByteArray("<w:sdt><w:sdtPr/><w:sdtContent>")
                + TDocxTestBuilder::H(1, QStringLiteral("in sdt"))
                + "</w:sdtContent></w:sdt><w:p><w:ins w:id=\"1\" w:author=\"x\">" + Run(QStringLiteral("new"))
                + "</w:ins><w:del w:id=\"2\" "
                  "w:author=\"x\"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>"
            << QStringList { u"1:in sdt"_qs, u"10:new"_qs };
    }
    void outlineLevels()
    {
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, outline);
        TDocxTestBuilder d;
        d.Styles = styles;
        d.Body = body;
        // The whole list is compared, so an extra, missing or reordered block fails the row as
        // well as a wrong level.
        QCOMPARE(Outline(Read(d)), outline);
    }

    void otherPrefixesReadTheSame()
    {
        // A producer may bind its own prefixes: names are read by their namespaces.
        TDocxTestBuilder d;
        // Root, RootEnd and BodyElement have to change together, or the tags around the body would
        // no longer match the prefix bound here.
        d.Root = "<x:document xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
        d.RootEnd = "</x:document>";
        d.BodyElement = "x:body";
        // The second paragraph uses the usual w prefix, but bound to another namespace. A reader
        // that compared prefixed names would take "foreign" and miss "Word"; the right one does
        // the reverse.
        d.Body = "<x:p><x:pPr><x:outlineLvl x:val=\"0\"/></x:pPr><x:r><x:rPr><x:b/></x:rPr><x:t>Word</x:t>"
                 "</x:r></x:p><w:p xmlns:w=\"urn:not-word\"><w:r><w:t>foreign</w:t></w:r></w:p>";
        const TmmDocxDocument doc = Read(d);
        QCOMPARE(Outline(doc), QStringList { u"1:Word"_qs });
        QCOMPARE(doc.Blocks.first().Runs.first().Format.fontWeight(), int(QFont::Bold));
    }

    void runsAndFormats()
    {
        TDocxTestBuilder d;
        // The style Em carries the italics, so the run that names it through w:rStyle has no w:i
        // of its own.
        d.Styles = TDocxTestBuilder::HeadingStyles()
            + "<w:style w:type=\"character\" w:styleId=\"Em\"><w:name "
              "w:val=\"Emphasis\"/><w:rPr><w:i/></w:rPr>"
              "</w:style>";
        // The ampersand must be written as &amp; inside the attribute. The reader has to hand back
        // the plain character, which the anchorHref comparison below checks.
        d.ExtraRels
            = "<Relationship Id=\"rIdL\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/hyperlink\" Target=\"https://example.org/a?b=1&amp;c=2\" "
              "TargetMode=\"External\"/>";
        // The page number is a complex field spread over several runs: begin, the instruction,
        // separate, the shown result "7", end. The reader has to keep track across runs to know
        // that "7" is a result and not ordinary text.
        d.Body = "<w:p>" + Run(QStringLiteral("bold "), "<w:b/>")
            + Run(QStringLiteral("styled"), "<w:rStyle w:val=\"Em\"/>")
            + "<w:r><w:tab/><w:t>after tab</w:t><w:br/><w:t>next line</w:t></w:r>"
            + Run(QStringLiteral("hidden"), "<w:vanish/>")
            + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            + Run(QStringLiteral("7")) + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
            + "<w:hyperlink r:id=\"rIdL\">" + Run(QStringLiteral("link")) + "</w:hyperlink>"
            + "<w:hyperlink w:anchor=\"sec2\">" + Run(QStringLiteral("inside")) + "</w:hyperlink>"
            + Run(QStringLiteral(" big red"), "<w:sz w:val=\"40\"/><w:color w:val=\"FF0000\"/>") + "</w:p>"
            + TDocxTestBuilder::H(1, QStringLiteral("Head"));
        const TmmDocxDocument doc = Read(d);
        QCOMPARE(doc.Blocks.size(), 2);
        const TmmDocxBlock& p = doc.Blocks[0];
        // The hidden run and the field result "7" are missing here, the tab has become a tab
        // character, and the line break has become a line separator inside the same block instead
        // of starting a new one.
        QCOMPARE(p.Text(),
            QStringLiteral("bold styled\tafter tab") + QChar(QChar::LineSeparator)
                + QStringLiteral("next linelinkinside big red"));
        // The runs are found by position: 0 is "bold " and 1 is "styled". They stay apart because
        // their formats differ.
        QVERIFY(p.Runs[0].Format.fontWeight() == QFont::Bold);
        QVERIFY(!p.Runs[0].Format.fontItalic());
        QVERIFY(p.Runs[1].Format.fontItalic());
        // The comparisons in the loop run only for runs that are met. These flags make the test
        // fail if a link run is lost or merged into its neighbour.
        bool sawLink = false, sawAnchor = false;
        for (const TmmDocxRun& r : p.Runs) {
            if (r.Text == u"link") {
                sawLink = true;
                QCOMPARE(r.Format.anchorHref(), QStringLiteral("https://example.org/a?b=1&c=2"));
            }
            if (r.Text == u"inside") {
                sawAnchor = true;
                // A w:anchor link has no relationship. Its bookmark name becomes an href with "#"
                // in front, the form that Qt uses for a target in the same document.
                QCOMPARE(r.Format.anchorHref(), QStringLiteral("#sec2"));
            }
            if (r.Text == u" big red") {
                // w:sz counts half points, so 40 means 20 points.
                QCOMPARE(r.Format.fontPointSize(), 20.0);
                QCOMPARE(r.Format.foreground().color(), QColor(255, 0, 0));
            }
        }
        QVERIFY(sawLink && sawAnchor);
        // The heading takes its style's look: bold, 16 points.
        QCOMPARE(doc.Blocks[1].Runs.first().Format.fontPointSize(), 16.0);
        // Besides the look, the block format carries Qt's own heading level, so the rich text
        // still knows that this is a heading.
        QCOMPARE(doc.Blocks[1].Format.headingLevel(), 1);
    }

    void tablesWithMergedCells()
    {
        TDocxTestBuilder d;
        // Row 1: a cell spanning two columns; column 3 starts a vertical merge.
        // Row 2: two cells, then the merge's continuation.
        d.Body = "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid>"
                 "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>"
            + TDocxTestBuilder::P(QStringLiteral("wide"))
            + "</w:tc><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>"
            + TDocxTestBuilder::P(QStringLiteral("tall")) + "</w:tc></w:tr><w:tr><w:tc>"
            + TDocxTestBuilder::P(QStringLiteral("a")) + "</w:tc><w:tc>"
            + TDocxTestBuilder::P(QStringLiteral("b"))
            + "</w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr>" + "</w:tbl>"
            + TDocxTestBuilder::P(QStringLiteral("after"));
        const TmmDocxDocument doc = Read(d);
        QCOMPARE(doc.Blocks.size(), 2);
        // Table is a pointer that is null for a paragraph. QVERIFY leaves the test on failure, so
        // the dereference below is reached only with a table.
        QVERIFY(doc.Blocks[0].Table);
        const TmmDocxTable& t = *doc.Blocks[0].Table;
        QCOMPARE(t.Rows, 2);
        QCOMPARE(t.Columns, 3);
        // The cells are "wide", "tall", "a" and "b". The continuation cell in row 2 adds no entry
        // but lengthens the span of "tall". With the spans, 2 + 2 + 1 + 1 fills the six places of
        // the grid.
        QCOMPARE(t.Cells.size(), 4);
        QCOMPARE(t.Cells[0].ColumnSpan, 2);
        // Column counts places in the grid, not cells in the row: "tall" is the second cell, but
        // "wide" already covers columns 0 and 1.
        QCOMPARE(t.Cells[1].Column, 2);
        QCOMPARE(t.Cells[1].RowSpan, 2);
        // A table counts as body text, so it can't open a section in the outline.
        QCOMPARE(doc.Blocks[0].OutlineLevel, 10);

        QTextDocument text;
        QTextCursor c(&text);
        // The two numbers are the first and last block to insert, both included, so 0 and 1 take
        // the table and the paragraph after it.
        MmDocxInsertBlocks(doc, 0, 1, c);
        // A QTextTable is a child frame of the root frame. The loop keeps the first one it finds
        // and leaves the pointer null if there is none.
        QTextTable* table = nullptr;
        for (QTextFrame* f : text.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(f);
        QVERIFY(table);
        QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
        QCOMPARE(table->cellAt(0, 2).rowSpan(), 2);
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("b"));
        // The cursor must have left the table before the next block went in, or "after" would have
        // landed in a cell and not at the end of the document.
        QCOMPARE(text.lastBlock().text(), QStringLiteral("after"));
    }

    void picturesAndLists()
    {
        TDocxTestBuilder d;
        // The second entry need not be real EMF data, because the test expects that picture to be
        // left out.
        d.Media = { { QStringLiteral("image1.png"), TDocxTestBuilder::Png(Qt::red) },
            { QStringLiteral("image2.emf"), QByteArray("not a picture this program shows") } };
        d.ExtraRels
            = "<Relationship Id=\"rIdExt\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/image\" Target=\"http://example.org/tracker.png\" TargetMode=\"External\"/>";
        // A paragraph reaches its list format in two steps: numId 3 leads to abstractNum 0, and
        // the paragraph's ilvl then picks decimal for level 0 or bullet for level 1.
        d.Numbering
            = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
              "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
              "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/></w:num>";
        // The stated return type turns the concatenation into a QByteArray at once. With Qt's
        // string builder switched on, + gives a proxy that may refer to temporaries gone by the
        // time the lambda returns.
        const auto item = [](const QString& aText, int aLevel) -> QByteArray {
            return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + QByteArray::number(aLevel)
                + "\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>" + Run(aText) + "</w:p>";
        };
        // The same picture paragraph is pointed at the external relationship, so only the
        // relationship tells the reader that the image lies outside the file.
        QByteArray linked = TDocxTestBuilder::Picture(1);
        linked.replace("r:embed=\"rIdImg1\"", "r:embed=\"rIdExt\"");
        QByteArray emf = TDocxTestBuilder::Picture(2);
        // The block numbers used below follow this order: 0 the embedded picture, 1 the linked
        // one, 2 the EMF paragraph, 3 "one", 4 "sub", 5 "two". The EMF paragraph keeps its place
        // although its picture is dropped.
        d.Body = TDocxTestBuilder::Picture(1) + linked + emf + item(QStringLiteral("one"), 0)
            + item(QStringLiteral("sub"), 1) + item(QStringLiteral("two"), 0);
        const TmmDocxDocument doc = Read(d);
        // The embedded PNG is read; the linked one is not fetched but kept as
        // a link named after its file; the EMF is left out.
        QCOMPARE(doc.Pictures.size(), 1);
        // Size is that of the PNG in pixels. The width at which the document shows it is kept
        // apart, in the run's PictureWidth.
        QCOMPARE(doc.Pictures[0].Size, QSize(8, 6));
        QVERIFY(!doc.Blocks[0].IsBlank());
        QCOMPARE(doc.Blocks[1].Runs.size(), 1);
        QCOMPARE(doc.Blocks[1].Runs.first().Text, QStringLiteral("tracker.png"));
        QCOMPARE(
            doc.Blocks[1].Runs.first().Format.anchorHref(), QStringLiteral("http://example.org/tracker.png"));
        // There are 914400 EMU to an inch and 96 pixels to an inch, so 9525 EMU make one pixel and
        // 952500 / 9525 = 100.
        QCOMPARE(doc.Blocks[0].Runs.first().PictureWidth, 100.0); // 952500 EMU
        // ListId is the w:numId of the paragraph, not the number of the abstract list behind it,
        // which is 0 here.
        QCOMPARE(doc.Blocks[3].ListId, 3);
        QCOMPARE(doc.Blocks[3].ListStyle, QTextListFormat::ListDecimal);
        QCOMPARE(doc.Blocks[4].ListLevel, 1);
        QCOMPARE(doc.Blocks[4].ListStyle, QTextListFormat::ListDisc);

        QTextDocument text;
        QTextCursor c(&text);
        MmDocxInsertBlocks(doc, 0, int(doc.Blocks.size()) - 1, c);
        // Through the stored form and back: the picture, the list and its items survive.
        QTextDocument back;
        QVERIFY(TmmDocXml::Read(TmmDocXml::Write(&text), &back).Ok);
        QTextBlock b = back.begin();
        bool picture = false;
        // An image is a character of its own in a QTextBlock, so it's found as a fragment with an
        // image format.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            picture = picture || it.fragment().charFormat().isImageFormat();
        QVERIFY(picture);
        // With no table in between, each block read became one paragraph, so paragraph numbers
        // equal the indexes in doc.Blocks.
        QTextBlock one = back.findBlockByNumber(3);
        QCOMPARE(one.text(), QStringLiteral("one"));
        QVERIFY(one.textList());
        QCOMPARE(one.textList()->format().style(), QTextListFormat::ListDecimal);
        QTextBlock two = back.findBlockByNumber(5);
        QCOMPARE(two.text(), QStringLiteral("two"));
        // Both items must belong to the same QTextList object. If "sub" split the list in two,
        // "two" would start again at 1 instead of going on as 2.
        QCOMPARE(two.textList(), one.textList());
    }

    // Word's notes, bookmarks and page fields become the stored form's own
    // notes, bookmarks and fields; other fields keep their result as text.
    void notesBookmarksAndFields()
    {
        TDocxTestBuilder d;
        // This is the opening of a run, cut off inside an attribute. Each use below has to finish
        // it with the field character type and the closing tags.
        const QByteArray fld = "<w:r><w:fldChar w:fldCharType=\"";
        // The body has four paragraphs: a bookmark that starts outside its paragraph, with both
        // kinds of notes; two page fields; a SEQ and a DATE field with a link to the bookmark; and
        // a bookmark around nothing. The bookmark _GoBack is started but not closed, and must be
        // dropped.
        d.Body = "<w:bookmarkStart w:id=\"0\" w:name=\"Intro\"/><w:p>" + Run(QStringLiteral("Intro text"))
            + "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkStart w:id=\"1\" w:name=\"_GoBack\"/>"
              "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference "
              "w:id=\"2\"/></w:r>"
            + Run(QStringLiteral(" and more")) + "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p><w:p>"
            + Run(QStringLiteral("Page ")) + fld
            + "begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE " + "</w:instrText></w:r>" + fld
            + "separate\"/></w:r>" + Run(QStringLiteral("7")) + fld + "end\"/></w:r>"
            + Run(QStringLiteral(" of ")) + fld + "begin\"/></w:r><w:r><w:instrText>NUMPAGES "
            + "\\* roman</w:instrText></w:r>" + fld + "separate\"/></w:r>" + Run(QStringLiteral("ix")) + fld
            + "end\"/></w:r></w:p><w:p>" + Run(QStringLiteral("Figure "))
            + "<w:fldSimple w:instr=\" SEQ Figure \\* ARABIC \">" + Run(QStringLiteral("3"))
            + "</w:fldSimple>" + fld + "begin\"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>" + fld
            + "separate\"/></w:r>" + Run(QStringLiteral(" on 1 May")) + fld + "end\"/></w:r>"
            + "<w:hyperlink w:anchor=\"Intro\">" + Run(QStringLiteral(", see intro")) + "</w:hyperlink></w:p>"
            + "<w:p><w:bookmarkStart w:id=\"3\" w:name=\"Empty_1\"/><w:bookmarkEnd w:id=\"3\"/></w:p>";
        // The separator is an entry that Word keeps for its layout, so it must not become a note.
        // In the real footnote, the w:footnoteRef mark and the blank after it are no part of the
        // text that is stored.
        d.Footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
                      "</w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r>"
            + Run(QStringLiteral(" A footnote.")) + "</w:p></w:footnote>";
        // Endnotes have a part of their own with their own ids, so the reader must look up a
        // reference in the part that fits its kind.
        d.Endnotes = "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r>"
            + Run(QStringLiteral(" An endnote.")) + "</w:p></w:endnote>";
        const TmmDocxDocument doc = Read(d);
        QCOMPARE(doc.Notes.size(), 2);
        // Fields and notes are no text of the paragraph; the field results are gone.
        QCOMPARE(doc.Blocks[1].Text(), QStringLiteral("Page  of "));
        // The SEQ result "3" is gone because that field is kept as a field. DATE has no
        // counterpart in the stored form, so its result " on 1 May" stays as text.
        QCOMPARE(doc.Blocks[2].Text(), QStringLiteral("Figure  on 1 May, see intro"));
        QVERIFY(doc.Blocks[3].IsBlank()); // a bookmark alone is no content

        QTextDocument text;
        QTextCursor c(&text);
        MmDocxInsertBlocks(doc, 0, int(doc.Blocks.size()) - 1, c);
        const QString xml = QString::fromUtf8(TmmDocXml::Write(&text));
        // QVERIFY2 returns only from the lambda, so after a failure the later checks still run
        // while the test counts as failed. The whole XML is printed to show what was written
        // instead.
        const auto has = [&](const QString& aPart) { QVERIFY2(xml.contains(aPart), qPrintable(xml)); };
        has(QStringLiteral("<t bm=\"Intro\">Intro text</t>"));
        QVERIFY2(!xml.contains(QStringLiteral("_GoBack")), qPrintable(xml));
        has(QStringLiteral("<note kind=\"f\"><p><t>A footnote.</t></p></note>"));
        has(QStringLiteral("<note kind=\"e\"><p><t>An endnote.</t></p></note>"));
        has(QStringLiteral("<t>Page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/>"));
        has(QStringLiteral("<t>Figure </t><field kind=\"seq\" name=\"Figure\" fmt=\"1\"/><t> on 1 May</t>"));
        // The link target and the bookmark's bm value must carry the same name, or the link would
        // lead nowhere after storing.
        has(QStringLiteral("href=\"#Intro\""));
        // The bookmark is written although its paragraph is blank, so a link to an empty place
        // still has a target.
        has(QStringLiteral("bm=\"Empty_1\""));
    }

    // Each row must be refused with an EmmDocxError. "why" is a part of the message that names the
    // reason; rows without one check just the common beginning.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("not a zip") << QByteArray("plain text, no archive") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        {
            TDocxTestBuilder d;
            // The declaration has to stand before the root element, so it goes into Root. The
            // reader must refuse the declaration itself, not wait to see what the entity expands
            // to.
            d.Root = "<!DOCTYPE d [<!ENTITY x \"xxxxxxxx\">]><w:document "
                     "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
            d.Body = "<w:p><w:r><w:t>&x;</w:t></w:r></w:p>";
            QTest::newRow("document type declaration") << d.Bytes() << QStringLiteral("document type");
        }
        {
            TDocxTestBuilder d;
            d.Body = "<w:p><w:r><w:t>unclosed</w:r></w:p>";
            QTest::newRow("broken XML") << d.Bytes() << QString();
        }
        {
            TDocxTestBuilder d;
            // Two elements repeated 300 times make 600 levels. The XML is well formed, so the
            // depth alone is the reason for refusing it.
            d.Body = QByteArray("<w:sdt><w:sdtContent>").repeated(300) + "<w:p/>";
            d.Body += QByteArray("</w:sdtContent></w:sdt>").repeated(300);
            QTest::newRow("nested too deeply") << d.Bytes() << QStringLiteral("too deeply");
        }
        {
            TDocxTestBuilder d;
            // The namespace is right and only the element's name is wrong. The end tag is changed
            // with it, so the file isn't refused as broken XML instead.
            d.Root
                = "<w:notdocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
            d.RootEnd = "</w:notdocument>";
            QTest::newRow("no document element") << d.Bytes() << QStringLiteral("no document text");
        }
    }
    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        // Returning normally is the failure here: QFAIL runs only if nothing was thrown. An
        // exception of an unrelated type isn't caught and so doesn't pass as a proper refusal.
        try {
            TmmDocxReader::ReadBytes(bytes, QStringLiteral("bad.docx"));
            QFAIL("read a hostile file");
        } catch (const EmmDocxError& e) {
            const QString msg = QString::fromUtf8(e.what());
            QVERIFY2(msg.startsWith(QStringLiteral(
                         "The file \"bad.docx\" is not a Word document (.docx) that can be read")),
                qPrintable(msg));
            QVERIFY2(msg.contains(why), qPrintable(msg));
        }
    }

    void unreadableFileIsAFileError()
    {
        try {
            // A file that can't be opened has its own exception type, so a caller can tell it from
            // a file whose contents are bad. Reaching the empty handler is the pass.
            TmmDocxReader::ReadFile(QStringLiteral("/proc/self/nonexistent/x.docx"));
            QFAIL("read a missing file");
        } catch (const EmmDocxFileError&) {
        }
    }

    // Word's page breaks start a new page in the editor: the text after a
    // break is a paragraph of its own that starts a page; a line break stays one.
    void pageBreaks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("paragraphs"); // "text", "^text" where a page starts
        const QByteArray page = "<w:r><w:br w:type=\"page\"/></w:r>";
        // One Word paragraph becomes two blocks, and the page start is a property of the second,
        // not a character in the text.
        QTest::newRow("inside a paragraph")
            << "<w:p>" + Run(QStringLiteral("One")) + page + Run(QStringLiteral("Two")) + "</w:p>"
            << QStringList { u"One"_qs, u"^Two"_qs };
        // Here the paragraph that holds the break takes the page start itself and stays empty.
        // "Two" is then not marked, or there would be two page breaks.
        QTest::newRow("a paragraph of its own") << TDocxTestBuilder::P(QStringLiteral("One")) + "<w:p>" + page
                + "</w:p>" + TDocxTestBuilder::P(QStringLiteral("Two"))
                                                << QStringList { u"One"_qs, u"^"_qs, u"Two"_qs };
        // With no text before the break there is nothing to split off, so no empty paragraph
        // appears ahead of "^Two".
        QTest::newRow("at a paragraph's start") << TDocxTestBuilder::P(QStringLiteral("One")) + "<w:p>" + page
                + Run(QStringLiteral("Two"))
                + "</w:p>" << QStringList { u"One"_qs, u"^Two"_qs };
        // w:pageBreakBefore is an on/off property: without a value it is on, and with "0" it is
        // off, so "Three" stays on the same page.
        QTest::newRow("page break before") << TDocxTestBuilder::P(QStringLiteral("One"))
                + "<w:p><w:pPr><w:pageBreakBefore/></w:pPr>" + Run(QStringLiteral("Two")) + "</w:p>"
                + "<w:p><w:pPr><w:pageBreakBefore w:val=\"0\"/></w:pPr>" + Run(QStringLiteral("Three"))
                + "</w:p>" << QStringList { u"One"_qs, u"^Two"_qs, u"Three"_qs };
        // LibreOffice's "page break after": the heading is one paragraph, the
        // next one starts the page; no empty heading is made of the break.
        QTest::newRow("after a heading's text") << "<w:p><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
                + Run(QStringLiteral("Alpha")) + page + "</w:p>" + TDocxTestBuilder::P(QStringLiteral("Body"))
                                                << QStringList { u"Alpha"_qs, u"^Body"_qs };
        // No paragraph follows that could carry the page start, so an empty one is added for it.
        QTest::newRow("after the last paragraph's text")
            << "<w:p>" + Run(QStringLiteral("One")) + page + "</w:p>" << QStringList { u"One"_qs, u"^"_qs };
        // A table can't take over the page start as "Body" does above, so an empty paragraph
        // carries it ahead of the table.
        QTest::newRow("after a paragraph's text, before a table")
            << "<w:p>" + Run(QStringLiteral("One")) + page + "</w:p>"
                + TDocxTestBuilder::Table({ { QStringLiteral("cell") } })
            << QStringList { u"One"_qs, u"^"_qs, u"cell"_qs };
        // A column break is treated like a line break, so the three words stay in one block with
        // two line separators.
        QTest::newRow("line and column breaks")
            << "<w:p>" + Run(QStringLiteral("One")) + "<w:r><w:br/></w:r>" + Run(QStringLiteral("Two"))
                + "<w:r><w:br w:type=\"column\"/></w:r>" + Run(QStringLiteral("Three")) + "</w:p>"
            << QStringList { u"One\u2028Two\u2028Three"_qs };
    }
    void pageBreaks()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, paragraphs);
        TDocxTestBuilder d;
        d.Body = body;
        const TmmDocxDocument doc = Read(d);
        QStringList seen;
        // The policy is a set of flags, so the one bit is tested instead of comparing the whole
        // value.
        for (const TmmDocxBlock& b : doc.Blocks)
            seen << (b.Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ? u"^"_qs : QString())
                    + b.Text();
        QCOMPARE(seen, paragraphs);
    }

    // In a table cell a page break is a line break: a cell has no pages.
    void pageBreakInACellIsALineBreak()
    {
        TDocxTestBuilder d;
        d.Body = "<w:tbl><w:tr><w:tc><w:p>" + Run(QStringLiteral("a")) + "<w:r><w:br w:type=\"page\"/></w:r>"
            + Run(QStringLiteral("b")) + "</w:p></w:tc></w:tr></w:tbl>";
        const TmmDocxDocument doc = Read(d);
        // The break must not split the table or put a block beside it: the table stays the
        // document's single block.
        QCOMPARE(doc.Blocks.size(), 1);
        QCOMPARE(doc.Blocks[0].Table->Cells.first().Blocks.first().Text(), u"a\u2028b"_qs);
    }

    // A reading with a character limit stops as soon as the document passes
    // it: objects count as the characters they stand as, and a text is not
    // read on past the limit (what follows it is never looked at).
    void readingStopsAtTheCharacterLimit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("footnotes");
        QTest::addColumn<int>("characters"); // the document's; 0: damaged after the limit
        QTest::addColumn<int>("paragraphs"); // read at a limit of "characters"
        // A field stands as one character in the editor, so 11 fields pass the limit of 10 by one
        // even though the paragraph has no text.
        QTest::newRow("page fields") << "<w:p>" + QByteArray("<w:fldSimple w:instr=\"PAGE\"/>").repeated(11)
                + "</w:p>" << QByteArray()
                                     << 11 << 1;
        // Ten marks count 10 and the note's text "n" counts 1, which makes 11. The text is counted
        // once, although ten references lead to it.
        QTest::newRow("one note's marks, and its text")
            << "<w:p>" + QByteArray("<w:r><w:footnoteReference w:id=\"1\"/></w:r>").repeated(10) + "</w:p>"
            << QByteArray("<w:footnote w:id=\"1\"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>") << 11
            << 1;
        // The first 11 letters already pass the limit, and the mismatched tags come after them. An
        // error about broken XML would show that the reader went on too far.
        QTest::newRow("a long text, damaged after the limit")
            << QByteArray("<w:p><w:r><w:t>abcdefghijk<w:x></w:y></w:t></w:r></w:p>") << QByteArray() << 0
            << 0;
        // Four paragraphs of "ab": 8 characters of text and 3 paragraph ends,
        // 11 in the editor; what follows them is never read.
        QTest::newRow("short paragraphs, their ends counted, damaged after the limit")
            << QByteArray("<w:p><w:r><w:t>ab</w:t></w:r></w:p>").repeated(4) + "<w:p><w:x></w:y></w:p>"
            << QByteArray() << 0 << 0;
        // The same paragraphs without the damage are read at a limit of 11. The last paragraph's
        // end is not counted, or the sum would be 12 and this reading would fail.
        QTest::newRow("short paragraphs, their ends counted")
            << QByteArray("<w:p><w:r><w:t>ab</w:t></w:r></w:p>").repeated(4) << QByteArray() << 11 << 4;
    }
    // Each body is read at a limit of 10, which must fail, and then, if it isn't damaged, at its
    // exact size, which must work. Together they pin the count from both sides: one too few would
    // let the first reading pass, one too many would stop the second.
    void readingStopsAtTheCharacterLimit()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, footnotes);
        QFETCH(int, characters);
        QFETCH(int, paragraphs);
        TDocxTestBuilder d;
        d.Body = body;
        d.Footnotes = footnotes;
        TmmDocxReadLimits limits;
        limits.MaxCharacters = 10;
        try {
            TmmDocxReader::ReadBytes(d.Bytes(), QStringLiteral("big.docx"), limits);
            QFAIL("read past the limit");
        } catch (const EmmDocxError& e) {
            // The full message is compared, so a complaint about damaged XML can't pass for the
            // limit.
            QCOMPARE(QString::fromUtf8(e.what()),
                u"The Word file \"big.docx\" is too large to read: it has more than 10 characters."_qs);
        }
        // Exactly at the limit the document is read.
        limits.MaxCharacters = characters;
        if (characters > 0)
            QCOMPARE(TmmDocxReader::ReadBytes(d.Bytes(), QStringLiteral("big.docx"), limits).Blocks.size(),
                paragraphs);
    }

    // A table with more rows than the stored form allows is cut into consecutive table blocks, so
    // that no row is lost.
    void longTablesGoOnAsAnotherTable()
    {
        TDocxTestBuilder d;
        QList<QStringList> rows;
        // Each row holds its own index, counted from 0, so the text of a cell shows which row of
        // the source it came from.
        for (int r = 0; r < TmmDocXml::kMaxTableRows + 5; ++r)
            rows.append({ QString::number(r) });
        d.Body = TDocxTestBuilder::Table(rows);
        const TmmDocxDocument doc = Read(d);
        QCOMPARE(doc.Blocks.size(), 2);
        QCOMPARE(doc.Blocks[0].Table->Rows, TmmDocXml::kMaxTableRows);
        QCOMPARE(doc.Blocks[1].Table->Rows, 5);
        // The first table holds the rows 0 to kMaxTableRows - 1, so the second must open with
        // kMaxTableRows. Any other number would mean a row dropped or repeated at the cut.
        QCOMPARE(doc.Blocks[1].Table->Cells.first().Blocks.first().Text(),
            QString::number(TmmDocXml::kMaxTableRows));
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included after it. Without
// that include, the class's meta-object would be undefined when linking.
BRC_TEST_MAIN(TestmmDocxReader)
#include "tst_mmDocxReader.moc"
