#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "mmMapFixtures.h"
#include "model/TMindMap.h"
#include "storage/mmXmlStorerU.h"

namespace {

QByteArray BmpHeader(int32_t aWidth, int32_t aHeight)
{
    QByteArray b;
    b += "BM";
    Put32(b, 54 + 16); // file size (a lie)
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(aWidth));
    Put32(b, uint32_t(aHeight));
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    b += QByteArray(16, '\xFF');
    return b;
}

}

// Files made to hurt the reader: each is refused with a clear message, fast
// and without large allocations.
class TestXmlStorerHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallDkLangStrLookup(); }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QString good = SimpleMapXml();
        QTest::newRow("zip-slip names")
            << MapArchive(good, { { "../../.bashrc", "echo owned" } }) << "Document is corrupted!";
        QTest::newRow("absolute name")
            << MapArchive(good, { { "/etc/cron.d/x", "x" } }) << "Document is corrupted!";
        TRawZipEntry huge = RawStored("images/big", "x");
        huge.Size = 0xFFFFFFF0u;
        QTest::newRow("4 GiB declared entry")
            << BuildRawZip({ huge, RawStored("mindmap.xml", good.toUtf8()) }) << "Document is corrupted!";
        std::vector<TRawZipEntry> many;
        many.reserve(200001);
        for (int i = 0; i < 200000; ++i)
            many.push_back(RawStored("notes/" + QByteArray::number(i), QByteArray()));
        many.push_back(RawStored("mindmap.xml", good.toUtf8()));
        QTest::newRow("200,000 entries") << BuildRawZip(many) << "Document is corrupted!";
        QTest::newRow("DTD with entity expansion") << MapArchive(
            QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE MindMap [<!ENTITY a \"aaaaaaaaaa\">"
                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                           "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
            + good.mid(good.indexOf(QStringLiteral("<MindMap")))
                  .replace(QStringLiteral("Topic&amp;nbsp;"), QStringLiteral("&c;")))
                                                   << "Document is corrupted!";
        QTest::newRow("cycle of first child and next sibling")
            << MapArchive(SimpleMapXml({}, { { "NextSiblingObjId", "ChildChildChildChildC01" } }))
            << "Document is corrupted!";
        QTest::newRow("child is its parent's parent")
            << MapArchive(SimpleMapXml({}, { { "FirstChildObjId", "RootRootRootRootRoot01" } }))
            << "Document is corrupted!";
        QTest::newRow("duplicate ObjId") << MapArchive(SimpleMapXml(
            {}, {}, {}, TopicXml(QStringLiteral("ChildChildChildChildC01"), { { "Level", "1" } })))
                                         << "Document is corrupted!";
        QTest::newRow("Side 99") << MapArchive(SimpleMapXml({ { "Side", "99" } }))
                                 << "Document is corrupted!";
        QTest::newRow("negative level")
            << MapArchive(SimpleMapXml({ { "Level", "-3" } })) << "Document is corrupted!";
        QTest::newRow("NaN coordinates")
            << MapArchive(SimpleMapXml({ { "Left", "NAN" } })) << "'NAN' is not a valid floating point value";
        QTest::newRow("absurd size") << MapArchive(SimpleMapXml({ { "Width", "1E30" } }))
                                     << "Document is corrupted!";
        QTest::newRow("zero zoom") << MapArchive(SimpleMapXml({}, {}, { { "ZoomRate", "0" } }))
                                   << "Document is corrupted!";
        QTest::newRow("100000x100000 BMP header") << MapArchive(
            WithRootChildren(good,
                QStringLiteral("<TopicImage Image=\"pic\" ImageAlpha=\"255\" ImageDrawMode=\"1\" "
                               "ImageCombineMode=\"0\" ImageWidth=\"80\" ImageHeight=\"80\"/>")),
            { { "images/pic", BmpHeader(100000, 100000) } })
                                                  << "Document is corrupted!";
        QTest::newRow("relationship line to a parent link") << MapArchive(SimpleMapXml({}, {}, {},
            QStringLiteral("<ExtraLink StartCap=\"18\" EndCap=\"20\" Color=\"0\" DashStyle=\"2\" Width=\"1\" "
                           "LinkType=\"3\" SourceGlyphObjId=\"RootRootRootRootRoot01\" "
                           "TargetGlyphObjId=\"PLinkPLinkPLinkPLink01\" "
                           "FontName=\"a\" FontColor=\"0\" FontCharset=\"1\" FontSize=\"9\" FontPitch=\"0\" "
                           "FontStyle=\"\" "
                           "SourcePointX=\"0\" SourcePointY=\"0\" TargetPointX=\"1\" TargetPointY=\"1\" "
                           "SourceCtrlPointX=\"0\" SourceCtrlPointY=\"0\" TargetCtrlPointX=\"0\" "
                           "TargetCtrlPointY=\"0\"/>")
                + ParentLinkXml(QString(), QString(),
                    { { "ObjId", "PLinkPLinkPLinkPLink01" }, { "SourceGlyphObjId", Drop },
                        { "TargetGlyphObjId", Drop } }))) << "Document is corrupted!";
        QTest::newRow("two parent links for one topic") << MapArchive(SimpleMapXml({}, {}, {},
            ParentLinkXml(
                QStringLiteral("ChildChildChildChildC01"), QStringLiteral("RootRootRootRootRoot01"))))
                                                        << "Document is corrupted!";
        QTest::newRow("not a zip") << QByteArray("<MindMap/>") << "Failed extracting mindmap.xml from x.vbrk";
    }
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        TMindMap map(true, false);
        map.SetStatus(dsLoading);
        QString got;
        try {
            TmmXmlStorer().ReadMapBytes(&map, file, QStringLiteral("x.vbrk"), QString(), false);
        } catch (const Exception& e) {
            got = e.Message();
        }
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }
};

BRC_TEST_MAIN(TestXmlStorerHostile)
#include "tst_mmXmlStorerHostile.moc"
