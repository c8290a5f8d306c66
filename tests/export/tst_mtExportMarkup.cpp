// Captions that look like markup, in every file format the exports write
// markup into: each file is read back by a reader of its format, which must
// show the caption as the text it is and find no script, attribute or
// element that the caption made. The readers: xmllint's HTML parser (the
// HTML page and the topic-list page), cmark (Markdown), LibreOffice (Word,
// RTF, OpenDocument), an XML reader on the zip parts (Word, PowerPoint),
// pdfinfo and pdftohtml (the PDF's title and bookmarks).

#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "ReaderTestSupport.h"

#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "export/mtOutlinedRtfExporterU.h"
#include "export/office/ExportPPTForm.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/mtUiServices.h"
#include "model/types/mtFont.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {

// What a person may type as a caption.
const QString kHostile = QStringLiteral("Plan </title><script>alert(1)</script> end");
const QString kHostileMain = QStringLiteral("Risks \"quoted\" & <b>bold</b> 'single'");

// The central topic and a main topic carry the captions; the main topic's
// font family tries to leave its style attribute; its document links to a
// script.
std::unique_ptr<TMindMap> HostileMap()
{
    auto map = ExportTestMap(kHostile);
    TmmTopic* main = ExportTestAddChild(*map, map->GetRootTopic(), kHostileMain);
    {
        TmtUpdateScope scope(map.get());
        main->GetFont()->SetName(QStringLiteral("Arial\" onmouseover=\"alert(2)"));
    }
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("See "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral(" JavaScript:alert(3)"));
    c.insertText(QStringLiteral("the figures"), link);
    c.insertText(QStringLiteral(" and "), QTextCharFormat());
    QTextCharFormat web;
    web.setAnchor(true);
    web.setAnchorHref(QStringLiteral("https://example.org/a?b=1&c=\"2\""));
    c.insertText(QStringLiteral("the source"), web);
    main->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
    ExportTestArrange(*map);
    return map;
}

QString DocExport(TMindMap* aMap, TNewExportType aType, const QString& aFile)
{
    return ExportTestWrite(aMap, ExportTestTopLevel(*aMap), aType, aFile);
}

// xmllint's answer to an XPath question about an HTML file; null without xmllint.
QString HtmlXPath(const QString& aFile, const QString& aXPath)
{
    if (!ReaderHas(QStringLiteral("xmllint")))
        return QString();
    QProcess p;
    p.start(
        QStringLiteral("xmllint"), { QStringLiteral("--html"), QStringLiteral("--xpath"), aXPath, aFile });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The texts of the <a:t> or <w:t> runs of an Office XML part, paragraph by paragraph.
QStringList XmlParagraphs(const QByteArray& aXml, QString* aError)
{
    QStringList out;
    QXmlStreamReader x(aXml);
    QString para;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t")
            para += x.readElementText();
        else if (x.isEndElement() && x.name() == u"p") {
            if (!para.isEmpty())
                out << para;
            para.clear();
        }
    }
    if (x.hasError() && aError)
        *aError = x.errorString();
    return out;
}

// The bookmarks of a PDF as pdftohtml lists them; null without pdftohtml.
QStringList PdfBookmarks(const QString& aPdf)
{
    const QString xml = ReaderRun(QStringLiteral("pdftohtml"),
        { QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), aPdf });
    if (xml.isNull())
        return {};
    QStringList out;
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"item")
            out << x.readElementText();
    return out;
}

} // namespace

class TestMtExportMarkup : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    // The pages a browser opens: the caption is the title's text and the
    // heading's, no script element, no attribute from the font's name, no
    // link that runs a script (its words stay); the web link stays a link.
    void htmlPagesShowTheCaptionAsText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("document export") << QStringLiteral("document");
        QTest::newRow("topic-list report") << QStringLiteral("report");
    }
    void htmlPagesShowTheCaptionAsText()
    {
        QFETCH(QString, kind);
        if (!ReaderHas(QStringLiteral("xmllint")))
            QSKIP("xmllint (libxml2-utils) is not installed");
        auto map = HostileMap();
        const QString file = Path(kind + QStringLiteral(".html"));
        if (kind == u"document")
            DocExport(map.get(), netHtml, file);
        else {
            TMMExportParams p;
            p.MindMap = map.get();
            p.ExportType = etHtml;
            p.PageHeader = kHostile;
            TmtReportExporter().ExportToFile(p, file);
        }
        QCOMPARE(HtmlXPath(file, QStringLiteral("count(//script)")), QStringLiteral("0"));
        QCOMPARE(HtmlXPath(file, QStringLiteral("count(//@onmouseover)")), QStringLiteral("0"));
        QCOMPARE(HtmlXPath(file, QStringLiteral("count(//title)")), QStringLiteral("1"));
        QCOMPARE(HtmlXPath(file, QStringLiteral("string(//title)")), kHostile);
        const QString body = HtmlXPath(file, QStringLiteral("string(//body)"));
        QVERIFY2(body.contains(kHostile), qPrintable(body));
        QVERIFY2(body.contains(kHostileMain), qPrintable(body));
        if (kind == u"document") {
            QCOMPARE(HtmlXPath(file,
                         QStringLiteral("count(//a[contains(translate(@href,'JAVSCRIPT','javscript'),"
                                        "'javascript')])")),
                QStringLiteral("0"));
            QVERIFY2(body.contains(QStringLiteral("See the figures and the source")), qPrintable(body));
            QCOMPARE(HtmlXPath(file, QStringLiteral("string(//a/@href)")),
                QStringLiteral("https://example.org/a?b=1&c=\"2\""));
        }
    }

    // Markdown as a CommonMark reader renders it: the captions are text.
    void markdownShowsTheCaptionAsText()
    {
        if (!ReaderHas(QStringLiteral("cmark")))
            QSKIP("cmark is not installed");
        auto map = HostileMap();
        const QString html = ReaderRun(
            QStringLiteral("cmark"), { DocExport(map.get(), netMarkdown, Path(QStringLiteral("m.md"))) });
        QVERIFY2(!html.contains(QStringLiteral("<script")), qPrintable(html));
        QVERIFY2(!html.contains(QStringLiteral("<b>")), qPrintable(html));
        QVERIFY2(!html.contains(QStringLiteral("javascript"), Qt::CaseInsensitive), qPrintable(html));
        QTextDocument read;
        read.setHtml(html);
        const QStringList lines = ReaderLines(read.toPlainText());
        QVERIFY2(lines.contains(kHostile), qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(kHostileMain), qPrintable(lines.join(u'|')));
    }

    // The word processors' formats as LibreOffice reads them: the captions
    // are lines of text; the Word document's parts are well-formed XML. (The
    // files are written first and read by one run of LibreOffice.)
    void documentsShowTheCaptionAsText_data()
    {
        auto map = HostileMap();
        QStringList converted;
        {
            TmtScriptedUiService ui;
            ui.MessageAnswers = { mrOk }; // the outlined RTF with the notes
            TmtUiServiceGuard guard(&ui);
            QVERIFY(
                TmmOutlinedRtfExporter().ExportToFile(map.get(), 1, Path(QStringLiteral("outlined.rtf"))));
        }
        TMMExportParams p;
        p.MindMap = map.get();
        p.ExportType = etOdt;
        p.PageHeader = kHostile;
        TmtReportExporter().ExportToFile(p, Path(QStringLiteral("report.odt")));
        DocExport(map.get(), netDocx, Path(QStringLiteral("w.docx")));
        DocExport(map.get(), netRtf, Path(QStringLiteral("w.rtf")));
        DocExport(map.get(), netText, Path(QStringLiteral("w.txt")));
        ReaderLibreOfficeTexts({ Path(QStringLiteral("outlined.rtf")), Path(QStringLiteral("report.odt")),
                                   Path(QStringLiteral("w.docx")), Path(QStringLiteral("w.rtf")) },
            Path(QStringLiteral("lo")));

        QTest::addColumn<QString>("file");
        QTest::newRow("docx") << QStringLiteral("w.docx");
        QTest::newRow("rtf") << QStringLiteral("w.rtf");
        QTest::newRow("outlined rtf") << QStringLiteral("outlined.rtf");
        QTest::newRow("odt report") << QStringLiteral("report.odt");
        QTest::newRow("text") << QStringLiteral("w.txt");
    }
    void documentsShowTheCaptionAsText()
    {
        QFETCH(QString, file);
        const QString path = Path(file);
        if (file == u"w.docx") {
            QString error;
            const QStringList paras
                = XmlParagraphs(ReaderZipPart(path, QStringLiteral("word/document.xml")), &error);
            QCOMPARE(error, QString());
            QVERIFY2(paras.contains(kHostile), qPrintable(paras.join(u'|')));
            const QByteArray rels = ReaderZipPart(path, QStringLiteral("word/_rels/document.xml.rels"));
            QVERIFY2(!rels.contains("alert"), rels.constData());
        }
        const QStringList lines = ReaderShownLines(path, Path(QStringLiteral("lo")));
        if (lines.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY2(lines.contains(kHostile), qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(kHostileMain), qPrintable(lines.join(u'|')));
    }

    // The presentation's slides, read from its zip parts: the titles are the captions.
    void presentationShowsTheCaptionAsText()
    {
        auto map = HostileMap();
        const QString file = Path(QStringLiteral("p.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
        QString error;
        QCOMPARE(XmlParagraphs(ReaderZipPart(file, QStringLiteral("ppt/slides/slide1.xml")), &error),
            QStringList { kHostile });
        QCOMPARE(error, QString());
        QCOMPARE(XmlParagraphs(ReaderZipPart(file, QStringLiteral("ppt/slides/slide2.xml")), &error).value(0),
            kHostileMain);
        QCOMPARE(error, QString());
    }

    // The PDF's title and bookmarks as a reader lists them.
    void pdfTitleAndBookmarksAreTheCaptions()
    {
        if (!ReaderHas(QStringLiteral("pdfinfo")) || !ReaderHas(QStringLiteral("pdftohtml")))
            QSKIP("pdfinfo and pdftohtml (poppler-utils) are not installed");
        auto map = HostileMap();
        const QString file = DocExport(map.get(), netPdf, Path(QStringLiteral("p.pdf")));
        const QString info = ReaderRun(QStringLiteral("pdfinfo"), { file });
        static const QRegularExpression title(
            QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption);
        QCOMPARE(title.match(info).captured(1).trimmed(), kHostile);
        QCOMPARE(PdfBookmarks(file), QStringList { kHostileMain });
        QVERIFY2(!ReadAll(file).contains("alert(3)"), "a link that runs a script went into the PDF");
    }
};

BRC_TEST_MAIN(TestMtExportMarkup)
#include "tst_mtExportMarkup.moc"
