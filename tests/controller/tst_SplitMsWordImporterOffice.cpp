// The Word outline import of documents that LibreOffice wrote or converts
// (skipped, saying so, when LibreOffice is not installed): a document saved
// as .docx by LibreOffice from an OpenDocument fixture, and the same
// document opened directly, which goes through LibreOffice's conversion; and
// the way back: a Word document imported and exported to Word and PDF keeps
// everything under its headings, as LibreOffice and poppler read them.

#include "../export/ReaderTestSupport.h"
#include "../storage/mmDocxTestBuilder.h"
#include "BrcTest.h"
#include "controller/SplitMsWordImporterU.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "export/office/KzMsWordUtils.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Writes the topics below aTopic as one line: siblings in order with a space between them, and the
// children of a topic in brackets after its caption. aTopic's own caption is left out, so the
// tests compare just what the import added under the root. A root with Chapter A and Chapter B,
// neither with children, gives "Chapter A Chapter B".
QString OfficeSplitTree(const TmmTopic* aTopic)
{
    QStringList parts;
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling()) {
        // GetText() gives the caption as a list of lines; they are joined with spaces so that a
        // wrapped caption compares like a plain one.
        QString s = c->GetText().join(u' ');
        if (c->GetFirstChild())
            s += u'(' + OfficeSplitTree(c) + u')';
        parts << s;
    }
    return parts.join(u' ');
}

// The path is put together at compile time from the test data folder. Both LibreOffice tests start
// from this one document, so the same Check fits both.
const QString kFixture = QStringLiteral(BRC_TEST_DATA_DIR "/office/outline.odt");

// Under each heading "Chapter <X>": body text, a two-item bulleted list, a
// 2 x 2 table, two pictures of their own colours, a link, and a picture the
// document only links to.
TDocxTestBuilder RoundTripDocument()
{
    TDocxTestBuilder d;
    d.Styles = TDocxTestBuilder::HeadingStyles();
    // The list paragraphs below name numId 1 at level 0, which leads through this num to
    // abstractNum 0 and its bullet format. Changing one of these ids alone would cut the items off
    // from their bullet definition.
    d.Numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
                  "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    // One colour for each picture, two chapters times two. Different colours give different image
    // bytes, so an export that stored equal pictures once would still have to write four.
    const QColor colours[] = { Qt::red, Qt::blue, Qt::green, Qt::magenta };
    int picture = 0;
    for (const QString& x : { QStringLiteral("A"), QStringLiteral("B") }) {
        const QByteArray e = x.toUtf8();
        d.Body += TDocxTestBuilder::H(1, QStringLiteral("Chapter ") + x);
        d.Body += TDocxTestBuilder::P(QStringLiteral("Body of ") + x);
        for (const char* item : { "First item ", "Second item " })
            d.Body += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                      "<w:r><w:t>"
                + QByteArray(item) + e + "</w:t></w:r></w:p>";
        d.Body += TDocxTestBuilder::Table(
            { { QStringLiteral("Cell ") + x + u'1', QStringLiteral("Cell ") + x + u'2' },
                { QStringLiteral("Cell ") + x + u'3', QStringLiteral("Cell ") + x + u'4' } });
        for (int i = 0; i < 2; ++i) {
            // picture is still the old count here, while Picture(++picture) raises it afterwards.
            // The first turn thus stores image1.png in red from index 0 and then refers to picture
            // 1; moving the increment up would shift the colours and run past the array on the
            // fourth picture.
            d.Media.append({ QStringLiteral("image%1.png").arg(picture + 1),
                TDocxTestBuilder::Png(colours[picture], 40, 30) });
            d.Body += TDocxTestBuilder::Picture(++picture);
        }
        // The paragraph holds only the relationship id, rIdLinkA or rIdLinkB. The address itself
        // is in the relationship of the same id added next, so both strings must change together.
        d.Body += "<w:p><w:hyperlink r:id=\"rIdLink" + e + "\"><w:r><w:t>Link of " + e
            + "</w:t></w:r></w:hyperlink></w:p>";
        d.ExtraRels += "<Relationship Id=\"rIdLink" + e
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
              "Target=\"https://example.org/"
            + e + "\" TargetMode=\"External\"/>";
        // The blip has r:link in place of r:embed, so the package holds no bytes for this picture.
        // The extent is in EMU, 9525 to a pixel at 96 dpi, which makes 952500 by 476250 a 100 by
        // 50 pixel picture.
        d.Body += "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"952500\" cy=\"476250\"/><wp:docPr "
                  "id=\"9\" name=\"Linked\"/><a:graphic><a:graphicData "
                  "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
                  "<pic:cNvPr id=\"9\" name=\"l\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
                  "r:link=\"rIdChart"
            + e
            + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline>"
              "</w:drawing></w:r></w:p>";
        // The file name uses the lower-case letter, chart-a.png for chapter A, and RoundTripTexts
        // expects it in the same spelling.
        d.ExtraRels += "<Relationship Id=\"rIdChart" + e
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
              "Target=\"file:///srv/charts/chart-"
            + e.toLower() + ".png\" TargetMode=\"External\"/>";
    }
    return d;
}

// What a person reads under heading aX, in order.
QStringList RoundTripTexts(const QString& aX)
{
    // The order is that in which RoundTripDocument builds a chapter, so a change there needs the
    // same change here. The last entry expects the linked picture to show up as its file name; the
    // embedded pictures have no text and are checked by counting.
    return { QStringLiteral("Chapter ") + aX, QStringLiteral("Body of ") + aX,
        QStringLiteral("First item ") + aX, QStringLiteral("Second item ") + aX,
        QStringLiteral("Cell ") + aX + u'1', QStringLiteral("Cell ") + aX + u'2',
        QStringLiteral("Cell ") + aX + u'3', QStringLiteral("Cell ") + aX + u'4',
        QStringLiteral("Link of ") + aX, QStringLiteral("chart-") + aX.toLower() + QStringLiteral(".png") };
}

// True when aWords occur in aText in this order.
bool InOrder(const QString& aText, const QStringList& aWords)
{
    // Other text may stand between the words, since only the order counts. An empty list gives
    // true.
    qsizetype pos = 0;
    for (const QString& w : aWords) {
        pos = aText.indexOf(w, pos);
        if (pos < 0)
            return false;
        // Moves past the match, so a word listed twice must also occur twice: "a", "a" is not
        // found in a text with a single "a".
        pos += w.size();
    }
    return true;
}

} // namespace

// The tests write into FDir, a temporary folder that lives as long as the test object, and they
// use different file names there so that they don't disturb each other.
class TestSplitMsWordImporterOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Imports an opened document into a new map and checks the outline, the text and table of one
    // topic and the picture of another. A failing check returns from this function only, not from
    // the test that called it; both tests call it as their last step, so nothing runs on after a
    // failure.
    void Check(const TmmDocxDocument& aDoc)
    {
        TMindMap map(true, true);
        {
            TmtUpdateScope scope(&map);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Map"));
        }
        QString error;
        TSplitMsWordImporter importer(&map);
        QVERIFY2(importer.ImportDocument(aDoc, map.GetRootTopic(), {}, error, nullptr), qPrintable(error));
        QCOMPARE(
            OfficeSplitTree(map.GetRootTopic()), QStringLiteral("Project plan(Scope(Details)) Schedule"));
        // Goes from the root to "Project plan" and on to "Scope". The comparison of the tree just
        // before has proved that both exist, so the pointers are followed without a test for null.
        TmmTopic* scope = map.GetRootTopic()->GetFirstChild()->GetFirstChild();
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read(*scope->Document().GetDocContent(), &doc).Ok);
        const QString text = doc.toPlainText();
        // The heading is expected again as the first line of the topic's document, with the body
        // text following it.
        QVERIFY2(text.startsWith(QStringLiteral("Scope\nWhat is in and out.")), qPrintable(text));
        for (const char* cell : { "In", "Out", "Web", "Mobile" })
            QVERIFY2(text.contains(QString::fromLatin1(cell)), cell);
        TmmTopic* details = scope->GetFirstChild();
        QTextDocument doc2;
        QVERIFY(TmmDocXml::Read(*details->Document().GetDocContent(), &doc2).Ok);
        bool picture = false;
        // A QTextDocument keeps an inline picture as a fragment whose character format is an image
        // format, so the search has to go through the fragments of each block; toPlainText() would
        // not tell a picture apart.
        for (QTextBlock b = doc2.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                picture = picture || it.fragment().charFormat().isImageFormat();
        QVERIFY(picture);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test of the class, so the tests themselves don't ask
        // for LibreOffice again.
        if (TKzMsOfficeUtils::FindOffice().isEmpty())
            QSKIP(
                "LibreOffice (soffice) is not installed: documents written by LibreOffice are not imported");
    }

    void docxWrittenByLibreOffice()
    {
        const QString docx = FDir.filePath(QStringLiteral("outline.docx"));
        // The third argument names the target extension and, after the colon, the LibreOffice
        // export filter to use.
        TKzMsOfficeUtils::ConvertWithOffice(kFixture, docx, QStringLiteral("docx:MS Word 2007 XML"),
            QStringLiteral("libreoffice-writer-nogui"));
        std::unique_ptr<TmmDocxDocument> doc;
        TKzMsWordUtils::OpenDocAsInterface(docx, doc, 500, 6);
        QVERIFY(doc);
        Check(*doc);
    }

    // A Word document imported and exported to Word and PDF keeps its body
    // text, list, table, pictures and links under each heading.
    void wordRoundTripKeepsEverything()
    {
        const QString source = FDir.filePath(QStringLiteral("round.docx"));
        RoundTripDocument().Save(source);
        TMindMap map(true, true);
        {
            TmtUpdateScope scope(&map);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Map"));
        }
        QString error;
        TSplitMsWordImporter importer(&map);
        {
            TmtUpdateScope scope(&map);
            QVERIFY2(importer.Import(source, map.GetRootTopic(), {}, error, nullptr), qPrintable(error));
        }
        // Only the headings become topics. Text, list, table and pictures must not add any, since
        // they belong to the topic documents.
        QCOMPARE(OfficeSplitTree(map.GetRootTopic()), QStringLiteral("Chapter A Chapter B"));
        const QStringList expected
            = RoundTripTexts(QStringLiteral("A")) + RoundTripTexts(QStringLiteral("B"));
        // Both files are written before either is read, so the later skip for missing PDF tools
        // leaves the Word checks done.
        for (const char* ext : { "docx", "pdf" }) {
            const QString file = FDir.filePath(QStringLiteral("round-out.") + QLatin1String(ext));
            auto exporter = TNewExportMgr::GetInst().CreateExporter(
                QLatin1String(ext) == u"pdf" ? netPdf : netDocx, &map);
            auto options = exporter->CreateExportOptionsObject();
            // The picture counts below allow for the document's own four pictures and nothing
            // else, so the map is not put in front.
            options->IncludeMapAtBeginning = false;
            QVERIFY(exporter->PerformExport({ map.GetRootTopic() }, file, true, options.get()));
        }
        const QString docx = FDir.filePath(QStringLiteral("round-out.docx"));
        const QString out = ReaderLibreOffice(
            { docx }, QStringLiteral("txt:Text (encoded):UTF8"), FDir.filePath(QStringLiteral("lo")));
        // LibreOffice keeps the base name when it converts, so round-out.docx becomes
        // round-out.txt in the output folder.
        QFile txt(out + QStringLiteral("/round-out.txt"));
        QVERIFY2(txt.open(QIODevice::ReadOnly), "LibreOffice did not read the Word file");
        const QString written = QString::fromUtf8(txt.readAll());
        QVERIFY2(InOrder(written, expected), qPrintable(written));
        // The four pictures in the Word file, the links as links.
        int media = 0;
        {
            TmmZipReader zip;
            zip.OpenFile(docx);
            for (int64_t i = 0; i < zip.Count(); ++i)
                media += zip.EntryName(i).startsWith(QStringLiteral("word/media/")) ? 1 : 0;
            const QString rels
                = QString::fromUtf8(zip.Extract(zip.IndexOf(QStringLiteral("word/_rels/document.xml.rels"))));
            for (const char* target :
                { "https://example.org/A", "https://example.org/B", "file:///srv/charts/chart-a.png" })
                QVERIFY2(rels.contains(QString::fromLatin1(target)), target);
        }
        // The document shows six pictures, four embedded and two linked. A linked one stored in
        // the package as well would raise the count to 5 or 6.
        QCOMPARE(media, 4);
        const QString pdf = FDir.filePath(QStringLiteral("round-out.pdf"));
        if (!ReaderHas(QStringLiteral("pdftotext")) || !ReaderHas(QStringLiteral("pdfimages")))
            QSKIP("pdftotext and pdfimages (poppler-utils) are not installed");
        const QString pdfText = ReaderPdfText(pdf);
        QVERIFY2(InOrder(pdfText, expected), qPrintable(pdfText));
        QCOMPARE(ReaderPdfImages(pdf), 4);
    }

    // Hands the OpenDocument file itself to the call that the other test gives a .docx, and
    // expects the same result from Check.
    void otherFormatsGoThroughLibreOffice()
    {
        std::unique_ptr<TmmDocxDocument> doc;
        TKzMsWordUtils::OpenDocAsInterface(kFixture, doc, 500, 6);
        QVERIFY(doc);
        Check(*doc);
    }
};

BRC_TEST_MAIN(TestSplitMsWordImporterOffice)
#include "tst_SplitMsWordImporterOffice.moc"
