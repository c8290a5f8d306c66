// The Word outline import of documents that LibreOffice wrote or converts
// (skipped, saying so, when LibreOffice is not installed): a document saved
// as .docx by LibreOffice from an OpenDocument fixture, and the same
// document opened directly, which goes through LibreOffice's conversion.

#include "BrcTest.h"
#include "controller/SplitMsWordImporterU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "export/office/KzMsWordUtils.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

namespace {

QString OfficeSplitTree(const TmmTopic* aTopic)
{
    QStringList parts;
    for (TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling()) {
        QString s = c->GetText().join(u' ');
        if (c->GetFirstChild())
            s += u'(' + OfficeSplitTree(c) + u')';
        parts << s;
    }
    return parts.join(u' ');
}

const QString kFixture = QStringLiteral(BRC_TEST_DATA_DIR "/office/outline.odt");

} // namespace

class TestSplitMsWordImporterOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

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
        TmmTopic* scope = map.GetRootTopic()->GetFirstChild()->GetFirstChild();
        QTextDocument doc;
        QVERIFY(TmmDocXml::Read(*scope->GetDocContent(), &doc).Ok);
        const QString text = doc.toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Scope\nWhat is in and out.")), qPrintable(text));
        for (const char* cell : { "In", "Out", "Web", "Mobile" })
            QVERIFY2(text.contains(QString::fromLatin1(cell)), cell);
        TmmTopic* details = scope->GetFirstChild();
        QTextDocument doc2;
        QVERIFY(TmmDocXml::Read(*details->GetDocContent(), &doc2).Ok);
        bool picture = false;
        for (QTextBlock b = doc2.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                picture = picture || it.fragment().charFormat().isImageFormat();
        QVERIFY(picture);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TKzMsOfficeUtils::FindOffice().isEmpty())
            QSKIP(
                "LibreOffice (soffice) is not installed: documents written by LibreOffice are not imported");
    }

    void docxWrittenByLibreOffice()
    {
        const QString docx = FDir.filePath(QStringLiteral("outline.docx"));
        TKzMsOfficeUtils::ConvertWithOffice(kFixture, docx, QStringLiteral("docx:MS Word 2007 XML"),
            QStringLiteral("libreoffice-writer-nogui"));
        std::unique_ptr<TmmDocxDocument> doc;
        TKzMsWordUtils::OpenDocAsInterface(docx, doc, 500, 6);
        QVERIFY(doc);
        Check(*doc);
    }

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
