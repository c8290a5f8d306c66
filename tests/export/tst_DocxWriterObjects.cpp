// The Word writer's notes, fields, bookmarks and merged cells, from a topic
// document in stored form, as the parts of the written archive hold them.

#include "BrcTest.h"

#include "export/mtDocxWriterU.h"
#include "kz/mtUiServices.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmZipArchiveU.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Gives an empty array for an entry the archive lacks, so a missing part shows up as a failed text
// check and Extract never gets a negative index.
QByteArray Part(TmmZipReader& aZip, const QString& aName)
{
    const int64_t i = aZip.IndexOf(aName);
    return i < 0 ? QByteArray() : aZip.Extract(i);
}

} // namespace

// One test runs the whole way from stored XML through a text document and the writer to a real
// archive, then searches the XML of its parts as plain text. The checks therefore hang on the
// writer's exact attribute order and spacing, and a harmless change there can fail them.
class TestDocxWriterObjects : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Declared after FUi because members are destroyed in reverse order: the guard, which holds a
    // pointer to FUi, goes first.
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    // Qt Test runs this before the first test, so the scripted service already stands in when the
    // document is read.
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }

    void objectsInTheArchive()
    {
        QTextDocument doc;
        // The table is a 3 by 3 grid with only seven cells given: the wide cell covers (0,1) and
        // the tall one (1,2), and covered places are left out. A failed read stops the test here.
        QVERIFY(TmmDocXml::Read(
            "<rvxml version=\"1\"><p><t>Intro</t><note kind=\"f\"><p><t>Foot text</t></p>"
            "</note><t bm=\"Here\"> more</t><note kind=\"e\"><p><t>End text</t></p></note></p>"
            "<p pb=\"1\"><t>Page </t><field kind=\"page\"/><t> of </t><field kind=\"pages\"/>"
            "<t> Figure </t><field kind=\"seq\" name=\"Figure\" fmt=\"I\"/></p>"
            "<table rows=\"3\" cols=\"3\"><cell r=\"0\" c=\"0\" cs=\"2\"><p><t>wide</t></p></cell>"
            "<cell r=\"0\" c=\"2\" rs=\"2\"><p><t>tall</t></p></cell><cell r=\"1\" c=\"0\"><p><t>a"
            "</t></p></cell><cell r=\"1\" c=\"1\"><p><t>b</t></p></cell><cell r=\"2\" c=\"0\"><p>"
            "<t>c</t></p></cell><cell r=\"2\" c=\"1\"><p><t>d</t></p></cell><cell r=\"2\" c=\"2\">"
            "<p><t>e</t></p></cell></table><p/></rvxml>",
            &doc)
                    .Ok);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("objects.docx"));
        MmWriteDocx(doc, file);
        TmmZipReader zip;
        zip.OpenFile(file);
        const QString body = QString::fromUtf8(Part(zip, QStringLiteral("word/document.xml")));
        const QString foot = QString::fromUtf8(Part(zip, QStringLiteral("word/footnotes.xml")));
        const QString end = QString::fromUtf8(Part(zip, QStringLiteral("word/endnotes.xml")));
        const QString types = QString::fromUtf8(Part(zip, QStringLiteral("[Content_Types].xml")));
        const QString rels = QString::fromUtf8(Part(zip, QStringLiteral("word/_rels/document.xml.rels")));

        // Notes: a reference in the text, the text in the notes' part after
        // the two separators, each part declared and related.
        QVERIFY2(body.contains(QStringLiteral("<w:footnoteReference w:id=\"2\"/>")), qPrintable(body));
        // Also 2, though this is the second note of the text: footnotes and endnotes are numbered
        // apart, each after its own separators.
        QVERIFY(body.contains(QStringLiteral("<w:endnoteReference w:id=\"2\"/>")));
        QVERIFY(foot.contains(QStringLiteral("w:type=\"separator\" w:id=\"0\"")));
        // The pattern allows other attributes before the id but cannot run past the end of the
        // tag.
        QVERIFY2(foot.contains(QRegularExpression(QStringLiteral("<w:footnote [^>]*w:id=\"2\"")))
                && foot.contains(QStringLiteral("Foot text"))
                && foot.contains(QStringLiteral("<w:footnoteRef/>")),
            qPrintable(foot));
        QVERIFY(end.contains(QStringLiteral("End text")) && end.contains(QStringLiteral("<w:endnoteRef/>")));
        QVERIFY(!foot.contains(QStringLiteral("End text")));
        QVERIFY(types.contains(QStringLiteral("/word/footnotes.xml"))
            && types.contains(QStringLiteral("/word/endnotes.xml")));
        QVERIFY(rels.contains(QStringLiteral("Target=\"footnotes.xml\""))
            && rels.contains(QStringLiteral("Target=\"endnotes.xml\"")));

        // Fields with their value now; the bookmark.
        QVERIFY(body.contains(QStringLiteral("w:instr=\" PAGE \"")));
        QVERIFY(body.contains(QStringLiteral("w:instr=\" NUMPAGES \"")));
        // The stored format "I" becomes the field switch ROMAN; the next check wants the value of
        // the first figure, also "I".
        QVERIFY(body.contains(QStringLiteral("w:instr=\" SEQ Figure \\* ROMAN \"")));
        QVERIFY(body.contains(QStringLiteral("<w:t xml:space=\"preserve\">I</w:t>")));
        QVERIFY(body.contains(QStringLiteral("w:name=\"Here\"")));

        // Merged cells: the first row has two cells (one two columns wide),
        // the tall cell starts a vertical merge that the second row goes on with.
        const QStringList rows = body.split(QStringLiteral("<w:tr>"));
        // Three rows give four pieces: rows[0] is everything before the table, so the table's
        // first row is rows[1]. This needs row tags without attributes.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].count(QStringLiteral("<w:tc>")), 2);
        QVERIFY(rows[1].contains(QStringLiteral("<w:gridSpan w:val=\"2\"/>")));
        QVERIFY(rows[1].contains(QStringLiteral("<w:vMerge w:val=\"restart\"/>")));
        // The source gives this row only "a" and "b"; the third cell is the one the writer must
        // add to carry on the tall cell.
        QCOMPARE(rows[2].count(QStringLiteral("<w:tc>")), 3);
        QVERIFY(rows[2].contains(QStringLiteral("<w:vMerge/>")));
        QCOMPARE(rows[3].count(QStringLiteral("<w:tc>")), 3);
        // The tall cell spans two rows, so the merge must have ended. This piece also holds all
        // that follows the table.
        QVERIFY(!rows[3].contains(QStringLiteral("vMerge")));
    }
};

BRC_TEST_MAIN(TestDocxWriterObjects)
#include "tst_DocxWriterObjects.moc"
