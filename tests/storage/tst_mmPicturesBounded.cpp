// A PNG of a few hundred bytes whose text chunk claims 1,811,939,365 bytes,
// wherever a picture comes from: a map's stored document, its notes, a
// topic's picture, an HTML file or a Word document put into an editor. The
// picture is refused (the text around it is read) and no decoder allocates
// for what the chunk claims; a sound picture beside it is read.

#include "BrcTest.h"
#include "mmDocxTestBuilder.h"
#include "mmPictureTestData.h"

#include "model/types/mtBitmap32U.h"
#include "platform/rtf/mtRtfReader.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QtEndian>
#include <sys/resource.h>

namespace {

long BoundedTestPeakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The colours of the pictures of aDoc's first paragraph that could be read
// (a picture that could not shows as a null image, or a grey box in RTF).
QStringList PictureColours(const QTextDocument& aDoc)
{
    QStringList out;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QImage image
                = aDoc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
            out << (image.isNull() ? QStringLiteral("none") : image.pixelColor(image.width() / 2, 1).name());
        }
    return out;
}

} // namespace

class TestPicturesBounded : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everywhere_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a stored document") << u"docxml"_qs;
        QTest::newRow("notes") << u"rtf"_qs;
        QTest::newRow("an HTML file") << u"html"_qs;
        QTest::newRow("a Word document") << u"docx"_qs;
        QTest::newRow("a topic's picture") << u"topic"_qs;
    }
    void everywhere()
    {
        QFETCH(QString, where);
        const QByteArray lying = LyingPng();
        const QByteArray sound = BoundedTestPng(QColor(0, 0, 255));
        const long before = BoundedTestPeakMiB();
        QTextDocument doc;
        QStringList colours;
        QString text;
        if (where == u"docxml") {
            const QByteArray xml = "<rvxml version=\"1\"><p><t>before </t><img name=\"a\">" + lying.toBase64()
                + "</img><t> between </t><img name=\"b\">" + sound.toBase64()
                + "</img><t> after</t></p></rvxml>";
            QVERIFY(TmmDocXml::Read(xml, &doc).Ok);
        } else if (where == u"rtf") {
            const QByteArray rtf = "{\\rtf1\\ansi before {\\pict\\pngblip " + lying.toHex()
                + "} between {\\pict\\pngblip " + sound.toHex() + "} after}";
            QVERIFY(TmtRtfReader::ReadStored(rtf, &doc, 32000000).Ok);
        } else if (where == u"html") {
            const QByteArray html = "<p>before <img src=\"data:image/png;base64," + lying.toBase64()
                + "\"> between <img src=\"data:image/png;base64," + sound.toBase64() + "\"> after</p>";
            const TmmRichImportLimits limits;
            std::unique_ptr<QTextDocument> read
                = TmmRichImport::Read(html, TmmRichKind::Html, QStringLiteral("picture.html"), limits);
            TmmRichImport::ResolvePictures(*read, QString(), false, QStringLiteral("picture.html"), limits);
            colours = PictureColours(*read);
            text = read->toPlainText();
        } else if (where == u"docx") {
            TDocxTestBuilder d;
            d.Body = TDocxTestBuilder::P(QStringLiteral("before")) + TDocxTestBuilder::Picture(1)
                + TDocxTestBuilder::P(QStringLiteral("between")) + TDocxTestBuilder::Picture(2)
                + TDocxTestBuilder::P(QStringLiteral("after"));
            d.Media = { { QStringLiteral("lying.png"), lying }, { QStringLiteral("sound.png"), sound } };
            const TmmDocxDocument w = TmmDocxReader::ReadBytes(d.Bytes(), QStringLiteral("picture.docx"));
            QTextCursor into(&doc);
            MmDocxInsertBlocks(w, 0, int(w.Blocks.size()) - 1, into);
        } else {
            TmtBitmap32 bitmap;
            QVERIFY(!bitmap.LoadFromBytes(lying));
            QVERIFY(bitmap.LoadFromBytes(sound));
            colours << QColor(bitmap.Pixel(40, 1)).name();
            text = QStringLiteral("before between after");
        }
        if (where != u"html" && where != u"topic") {
            colours = PictureColours(doc);
            text = doc.toPlainText();
        }
        // The text is read; the sound picture shows (blue); the lying one
        // does not (gone, or standing empty or as a grey box).
        QVERIFY2(text.contains(QStringLiteral("before")) && text.contains(QStringLiteral("after")),
            qPrintable(text));
        QVERIFY2(colours.contains(QStringLiteral("#0000ff")), qPrintable(colours.join(u' ')));
        QVERIFY2(!colours.contains(QStringLiteral("#ff0000")), qPrintable(colours.join(u' ')));
        QVERIFY2(BoundedTestPeakMiB() - before < 64,
            qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(BoundedTestPeakMiB() - before)));
    }
};

BRC_TEST_MAIN(TestPicturesBounded)
#include "tst_mmPicturesBounded.moc"
