// The document exporters with the map's document styles: headings look like
// the map's "heading n" templates, a level without a template gets no heading
// line, consecutive PDF bookmarks of one level are joined, and pictures wider
// than a page are shrunk to it.

#include "BrcTest.h"
#include "common/mtAppServicesU.h"

#include "export/mtPdfExporterU.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/mtDocExportStylesU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

namespace {

TmmTopic* DocStyChild(TMindMap& aMap, TmmTopic* aParent, const QString& aText)
{
    TmtUpdateScope scope(&aMap);
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(aParent);
    link->SetmmParentLinkType(aParent->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(msRight);
    aParent->InsertSubTopicBefore(t, nullptr);
    return t;
}

std::unique_ptr<TMindMap> DocStyMap()
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(QStringLiteral("Plan"));
    root->CalcSize(true, true);
    return map;
}

void DocStySetDocument(TmmTopic* aTopic, QTextDocument& aDoc)
{
    aTopic->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&aDoc)));
    aTopic->Document().SetDocCharCount(aDoc.characterCount());
}

// The first block of aDoc whose text is aText (invalid when none).
QTextBlock DocStyBlock(const QTextDocument* aDoc, const QString& aText)
{
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next())
        if (b.text() == aText)
            return b;
    return {};
}

QString DocStyOutline(std::vector<QPDFOutlineObjectHelper> aNodes)
{
    QStringList parts;
    for (QPDFOutlineObjectHelper& n : aNodes) {
        QString s = QString::fromStdString(n.getTitle());
        const auto kids = n.getKids();
        if (!kids.empty())
            s += u'(' + DocStyOutline(kids) + u')';
        parts << s;
    }
    return parts.join(u',');
}

} // namespace

class TestDocExportStyles : public QObject {
    Q_OBJECT
    ImtDocExportServices* FPrev = nullptr;

private Q_SLOTS:
    void init()
    {
        FPrev = AppServices().DocExport;
        AppServices().DocExport = DocExportStylesServices();
    }
    void cleanup() { AppServices().DocExport = FPrev; }

    // A map whose sheet makes "heading 2" 22 pt green and has no "heading 3".
    void headingsTakeTheMapsStyles()
    {
        auto map = DocStyMap();
        TmmTopic* alpha = DocStyChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        DocStyChild(*map, alpha, QStringLiteral("Alpha one"));
        {
            TdmEditorMapScopeObjects scope;
            QList<TmtDocStyleTemplate>& templates = scope.StyleList().StyleTemplates;
            for (qsizetype i = templates.size() - 1; i >= 0; --i) {
                if (templates[i].Name == QStringLiteral("heading 2")) {
                    templates[i].TextProps.Size = 22;
                    templates[i].TextProps.Color = TColor(0x008000); // green
                } else if (templates[i].Name == QStringLiteral("heading 3"))
                    templates.removeAt(i);
            }
            scope.SaveDocStylesToStrings(map->DocStyles());
        }
        QTemporaryDir dir;
        TPlainTextExporter exporter(map.get());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = false;
        QVERIFY(exporter.PerformExport(
            { map->GetRootTopic() }, dir.filePath(QStringLiteral("x.txt")), true, &options));
        const QTextDocument* doc = exporter.Document();

        // The central topic: the standard "heading 1", 16 pt bold dark blue.
        const QTextBlock plan = DocStyBlock(doc, QStringLiteral("Plan"));
        QVERIFY(plan.isValid());
        QCOMPARE(plan.blockFormat().headingLevel(), 1);
        const QTextCharFormat planFmt = plan.begin().fragment().charFormat();
        QCOMPARE(planFmt.fontPointSize(), 16.0);
        QCOMPARE(planFmt.fontWeight(), int(QFont::Bold));
        QCOMPARE(planFmt.foreground().color(), QColor(0x1F, 0x3F, 0x7F));
        // 12 pt (240 twips) before it, 3 pt after, in document pixels.
        QCOMPARE(plan.blockFormat().topMargin(), 16.0);
        QCOMPARE(plan.blockFormat().bottomMargin(), 4.0);

        const QTextBlock a = DocStyBlock(doc, QStringLiteral("Alpha"));
        QVERIFY(a.isValid());
        QCOMPARE(a.blockFormat().headingLevel(), 2);
        QCOMPARE(a.begin().fragment().charFormat().fontPointSize(), 22.0);
        QCOMPARE(a.begin().fragment().charFormat().foreground().color(), QColor(0, 0x80, 0));

        // No "heading 3" template: no heading line for the level-3 topic.
        QVERIFY(!DocStyBlock(doc, QStringLiteral("Alpha one")).isValid());
    }

    // Headings one after another on one level make one bookmark "A: B"; a
    // document between two headings keeps them apart.
    void consecutiveHeadingsShareABookmark()
    {
        auto map = DocStyMap();
        TmmTopic* root = map->GetRootTopic();
        DocStyChild(*map, root, QStringLiteral("Alpha"));
        TmmTopic* beta = DocStyChild(*map, root, QStringLiteral("Beta"));
        DocStyChild(*map, root, QStringLiteral("Gamma"));
        QTextDocument body;
        QTextCursor(&body).insertText(QStringLiteral("Beta's text"));
        DocStySetDocument(beta, body);
        QTemporaryDir dir;
        TPdfExporter exporter(map.get());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = false;
        const QString file = dir.filePath(QStringLiteral("b.pdf"));
        QVERIFY(exporter.PerformExport({ root }, file, true, &options));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QPDFOutlineDocumentHelper outlines(pdf);
        QCOMPARE(DocStyOutline(outlines.getTopLevelOutlines()), QStringLiteral("Alpha: Beta,Gamma"));
    }

    // A picture of 2000 x 4000 pixels in a topic document: shrunk to the 180 mm
    // (680 px) of text of an A4 page with 15 mm margins it is 1360 px high, so
    // the heading and the picture take two pages (at full size it would be five).
    void widePictureIsShrunkToThePage()
    {
        auto map = DocStyMap();
        TmmTopic* alpha = DocStyChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        QTextDocument body;
        QImage big(2000, 4000, QImage::Format_RGB32);
        big.fill(QColor(0, 120, 200));
        body.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("big.png")), big);
        QTextImageFormat img;
        img.setName(QStringLiteral("big.png"));
        QTextCursor(&body).insertImage(img);
        DocStySetDocument(alpha, body);
        QTemporaryDir dir;
        TPdfExporter exporter(map.get());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = false;
        const QString file = dir.filePath(QStringLiteral("p.pdf"));
        QVERIFY(exporter.PerformExport({ map->GetRootTopic() }, file, true, &options));
        QFile::copy(file,
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("docexport-wide-picture.pdf")));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QCOMPARE(pdf.getAllPages().size(), size_t(2));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocExportStyles)
#include "tst_docExportStyles.moc"
