// Topic documents in the document exports, read back by each format's
// reader: their footnotes and endnotes keep their text and their marks, and
// their headings fall in below their topic's heading (a document that opens
// with its topic's own heading does not repeat it).

#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "ReaderTestSupport.h"

#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "storage/import/mmRichImportU.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <initializer_list>
#include <utility>

namespace {

QByteArray Stored(const QString& aText)
{
    QTextDocument doc;
    doc.setPlainText(aText);
    return TmmDocXml::Write(&doc);
}

void SetDocument(TmmTopic* aTopic, const QTextDocument& aDoc)
{
    aTopic->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&aDoc)));
}

// "Plan" with "Budget" (a footnote and an endnote in its document) and
// "Risks" (a second footnote) as a person writes them in the document editor.
std::unique_ptr<TMindMap> NotesMap()
{
    auto map = ExportTestMap(QStringLiteral("Plan"));
    TmmTopic* budget = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Budget"));
    TmmTopic* risks = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Risks"));
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Revenue grew"));
        c.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(dnkFootnote, Stored(QStringLiteral("Source: annual report"))));
        c.insertText(QStringLiteral(" this year"), QTextCharFormat());
        c.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(dnkEndnote, Stored(QStringLiteral("Figures rounded"))));
        c.insertText(QStringLiteral("."), QTextCharFormat());
        SetDocument(budget, doc);
    }
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Supply is late"));
        c.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(dnkFootnote, Stored(QStringLiteral("Supplier letter"))));
        SetDocument(risks, doc);
    }
    ExportTestArrange(*map);
    return map;
}

QString ExportTo(TMindMap* aMap, TNewExportType aType, const QString& aFile)
{
    return ExportTestWrite(aMap, ExportTestTopLevel(*aMap), aType, aFile);
}

// The texts of the w:t runs of a Word part.
QString WordText(const QString& aDocx, const QString& aPart)
{
    QXmlStreamReader x(ReaderZipPart(aDocx, aPart));
    QString text;
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t")
            text += x.readElementText() + u' ';
    return text;
}

} // namespace

class TestMtExportTopicDocs : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    // The notes of topic documents as each reader shows them: the mark where
    // the person put it, the footnotes after their document (numbered on
    // through the export), the endnotes after the last topic. Where the
    // format has no superscript the mark is "[1]".
    void notesKeepTheirTextAndMarks_data()
    {
        // Written first; the RTF and the HTML read by one run of LibreOffice.
        auto map = NotesMap();
        for (const auto& [type, file] : std::initializer_list<std::pair<TNewExportType, const char*>> {
                 { netRtf, "notes-rtf.rtf" }, { netMarkdown, "notes-md.md" }, { netText, "notes-txt.txt" },
                 { netHtml, "notes-html.html" }, { netPdf, "notes-pdf.pdf" } })
            ExportTo(map.get(), type, FDir.filePath(QString::fromLatin1(file)));
        ReaderLibreOfficeTexts({ FDir.filePath(QStringLiteral("notes-rtf.rtf")),
                                   FDir.filePath(QStringLiteral("notes-html.html")) },
            FDir.filePath(QStringLiteral("lo")));

        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        const QStringList plain = { QStringLiteral("Plan"), QStringLiteral("Budget"),
            QStringLiteral("Revenue grew[1] this year[i]."), QStringLiteral("[1] Source: annual report"),
            QStringLiteral("Risks"), QStringLiteral("Supply is late[2]"),
            QStringLiteral("[2] Supplier letter"), QStringLiteral("[i] Figures rounded") };
        const QStringList raised = { QStringLiteral("Plan"), QStringLiteral("Budget"),
            QStringLiteral("Revenue grew1 this yeari."), QStringLiteral("1 Source: annual report"),
            QStringLiteral("Risks"), QStringLiteral("Supply is late2"), QStringLiteral("2 Supplier letter"),
            QStringLiteral("i Figures rounded") };
        QTest::newRow("rtf/libreoffice") << QStringLiteral("notes-rtf.rtf") << plain;
        QTest::newRow("markdown/cmark") << QStringLiteral("notes-md.md") << plain;
        QTest::newRow("text") << QStringLiteral("notes-txt.txt") << plain;
        QTest::newRow("html/libreoffice") << QStringLiteral("notes-html.html") << raised;
        QTest::newRow("pdf/pdftotext") << QStringLiteral("notes-pdf.pdf") << raised;
    }
    void notesKeepTheirTextAndMarks()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QStringList lines = ReaderShownLines(FDir.filePath(file), FDir.filePath(QStringLiteral("lo")));
        if (lines.isEmpty())
            QSKIP("the reader of this format is not installed");
        QCOMPARE(lines, expected);
    }

    // The Word export keeps them as Word's own notes.
    void wordKeepsItsOwnNotes()
    {
        auto map = NotesMap();
        const QString path = ExportTo(map.get(), netDocx, FDir.filePath(QStringLiteral("n.docx")));
        const QString foot = WordText(path, QStringLiteral("word/footnotes.xml"));
        QVERIFY2(foot.contains(QStringLiteral("Source: annual report")), qPrintable(foot));
        QVERIFY2(foot.contains(QStringLiteral("Supplier letter")), qPrintable(foot));
        const QString end = WordText(path, QStringLiteral("word/endnotes.xml"));
        QVERIFY2(end.contains(QStringLiteral("Figures rounded")), qPrintable(end));
    }

    // A table in a table's cell, as an HTML file put into the document
    // editor brings it, keeps its text in the exports that have no tables in
    // cells: flattened into its cell, one paragraph a cell, as the Word
    // file is read by LibreOffice and the Markdown row shows it.
    void aNestedTableKeepsItsTextWhereTablesCannotNest()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* topic = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Tables"));
        const QByteArray html = "<html><body><p>Before</p><table border=1><tr><td>Hc1</td><td><table "
                                "border=1><tr><td>Hn1</td><td>Hn2</td></tr></table></td></tr></table>"
                                "<p>After</p></body></html>";
        const auto part
            = TmmRichImport::Read(html, TmmRichKind::Html, u"nested.html"_qs, TmmRichImportLimits());
        SetDocument(topic, *part);
        ExportTestArrange(*map);

        const QString md = QString::fromUtf8(
            ReadAll(ExportTo(map.get(), netMarkdown, FDir.filePath(QStringLiteral("nested.md")))));
        QVERIFY2(md.contains(QStringLiteral("| Hc1 | Hn1<br>Hn2 |")), qPrintable(md));

        const QString docx = ExportTo(map.get(), netDocx, FDir.filePath(QStringLiteral("nested.docx")));
        QCOMPARE(
            WordText(docx, QStringLiteral("word/document.xml")), u"Plan Tables Before Hc1 Hn1 Hn2 After "_qs);
        const QStringList shown = ReaderShownLines(docx, FDir.path());
        if (shown.isEmpty())
            QSKIP("LibreOffice is not installed");
        const qsizetype hn1 = shown.indexOf(u"Hn1"_qs);
        QVERIFY2(
            shown.indexOf(u"Hc1"_qs) >= 0 && hn1 > shown.indexOf(u"Hc1"_qs) && shown.indexOf(u"Hn2"_qs) > hn1,
            qPrintable(shown.join(u'|')));
    }

    // A main topic's document that opens with the topic's own heading and
    // has headings of its own: the heading once, at the topic's level (in
    // the document's wording), the document's headings below it.
    void documentHeadingsFallInBelowTheirTopic()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* topic = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Q&A results"));
        QTextDocument doc;
        QTextCursor c(&doc);
        const auto heading = [&](int aLevel, const QString& aText) {
            QTextBlockFormat bf;
            bf.setHeadingLevel(aLevel);
            c.setBlockFormat(bf);
            c.insertText(aText);
            c.insertBlock(QTextBlockFormat());
        };
        heading(1, QStringLiteral("Q&A: results?"));
        c.insertText(QStringLiteral("What was asked."));
        c.insertBlock();
        heading(1, QStringLiteral("Inner part"));
        heading(2, QStringLiteral("Inner detail"));
        c.insertText(QStringLiteral("The end."));
        SetDocument(topic, doc);
        ExportTestArrange(*map);
        const QString path = ExportTo(map.get(), netDocx, FDir.filePath(QStringLiteral("h.docx")));
        QCOMPARE(ReaderWordHeadings(path),
            (QStringList { QStringLiteral("Heading1:Plan"), QStringLiteral("Heading2:Q&A: results?"),
                QStringLiteral("Heading3:Inner part"), QStringLiteral("Heading4:Inner detail") }));
        const QStringList lines = ReaderShownLines(
            ExportTo(map.get(), netText, FDir.filePath(QStringLiteral("h.txt"))), FDir.path());
        QCOMPARE(lines,
            (QStringList { QStringLiteral("Plan"), QStringLiteral("Q&A: results?"),
                QStringLiteral("What was asked."), QStringLiteral("Inner part"),
                QStringLiteral("Inner detail"), QStringLiteral("The end.") }));
    }
};

BRC_TEST_MAIN(TestMtExportTopicDocs)
#include "tst_mtExportTopicDocs.moc"
