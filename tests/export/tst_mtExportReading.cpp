// The whole-map exports as their readers show them: the topics in the order a
// person reads the map, captions of two lines on two lines (on one line with
// a blank where the format has no line break inside a heading). Each format
// is read back by the reader Debian has for it: LibreOffice (DOCX, RTF,
// HTML, when installed), unzip for the Word archive, pdftotext, cmark.

#include "BrcMapBuilder.h"
#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "ReaderTestSupport.h"

#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "export/mtImageExportersU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>
#include <functional>
#include <map>

namespace {

// A topic added as the insert command adds it: a main topic goes to the side
// with fewer main topics (the right one first), a right-side topic ends the
// right-side run, a left-side one the whole list; a sub-topic keeps its
// parent's side and comes last.
TmmTopic* Insert(TMindMap& aMap, TmmTopic* aParent, const QString& aCaption)
{
    TmmTopicSide side = aParent->GetSide();
    TmmTopic* next = nullptr;
    if (aParent->IsRoot()) {
        side = aParent->GetChildCount(msLeft, true) >= aParent->GetChildCount(msRight, true) ? msRight
                                                                                             : msLeft;
        if (side == msRight)
            next = aParent->GetFirstChildOfSide(msLeft, false);
    }
    return BrcTest::InsertChild(aMap, aParent, next, side, aCaption);
}

// "Project / Plan 2024" in the middle; Budget (Costs, Income) and "Team / and
// roles" on the right, Risks and Schedule (Start, End) on the left, added in
// the order Budget, Risks, Team, Schedule as a person adds them.
struct TReadingMap {
    std::unique_ptr<TMindMap> Map = ExportTestMap(QStringLiteral("Project\r\nPlan 2024"));
    TReadingMap()
    {
        TmmTopic* root = Map->GetRootTopic();
        TmmTopic* budget = Insert(*Map, root, QStringLiteral("Budget"));
        Insert(*Map, root, QStringLiteral("Risks"));
        Insert(*Map, root, QStringLiteral("Team\r\nand roles"));
        TmmTopic* schedule = Insert(*Map, root, QStringLiteral("Schedule"));
        Insert(*Map, budget, QStringLiteral("Costs"));
        Insert(*Map, budget, QStringLiteral("Income"));
        Insert(*Map, schedule, QStringLiteral("Start"));
        Insert(*Map, schedule, QStringLiteral("End"));
        ExportTestArrange(*Map);
    }
    std::vector<TmmTopic*> Whole() const { return ExportTestTopLevel(*Map); }
};

// The map as it reads (see reading-map.png in the build folder): the central
// topic; on the right Budget (Costs above Income) above "Team / and roles";
// on the left, from the bottom up, Risks and then Schedule, whose branch
// shows End above Start.
const QStringList kReadingLines = { QStringLiteral("Project"), QStringLiteral("Plan 2024"),
    QStringLiteral("Budget"), QStringLiteral("Costs"), QStringLiteral("Income"), QStringLiteral("Team"),
    QStringLiteral("and roles"), QStringLiteral("Risks"), QStringLiteral("Schedule"), QStringLiteral("End"),
    QStringLiteral("Start") };

// The same where a heading holds one line.
const QStringList kReadingOneLine = { QStringLiteral("Project Plan 2024"), QStringLiteral("Budget"),
    QStringLiteral("Costs"), QStringLiteral("Income"), QStringLiteral("Team and roles"),
    QStringLiteral("Risks"), QStringLiteral("Schedule"), QStringLiteral("End"), QStringLiteral("Start") };

QStringList Lines(const QString& aText) { return ReaderLines(aText); }

// Runs aProgram; its standard output, or a null string when it fails.
QString Run(const QString& aProgram, const QStringList& aArgs)
{
    QProcess p;
    p.start(aProgram, aArgs);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The paragraphs of word/document.xml, extracted with unzip; <w:br/> is a line break.
QString DocxByUnzip(const QString& aFile)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), { QStringLiteral("-p"), aFile, QStringLiteral("word/document.xml") });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    QXmlStreamReader r(p.readAllStandardOutput());
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"t")
            text += r.readElementText();
        else if (r.isStartElement() && r.name() == u"br")
            text += u'\n';
        else if (r.isEndElement() && r.name() == u"p")
            text += u'\n';
    }
    return r.hasError() ? QString() : text;
}

// The text LibreOffice reads from aFile; a null string without LibreOffice.
QString ByLibreOffice(const QString& aFile, const QString& aWork)
{
    if (!ReaderHas(QStringLiteral("soffice")))
        return QString();
    const QString out = ReaderLibreOffice(
        { aFile }, QStringLiteral("txt:Text (encoded):UTF8"), aWork + QStringLiteral("/lo"));
    QFile f(out + u'/' + QFileInfo(aFile).completeBaseName() + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no output>");
}

// The text of the HTML a CommonMark reader makes of a Markdown file.
QString ByCmark(const QString& aFile)
{
    const QString html = Run(QStringLiteral("cmark"), { aFile });
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

QString ExportForReading(
    TMindMap* aMap, const std::vector<TmmTopic*>& aTops, TNewExportType aType, const QString& aFile)
{
    return ExportTestWrite(aMap, aTops, aType, aFile);
}

// The text of a file as its reader shows it: "docx" and "rtf" through
// LibreOffice, "pdf" through pdftotext, "md" through cmark, "txt" as UTF-16.
// A null string when the reader is missing.
QString ReadBack(const QString& aFile, const QString& aWork)
{
    const QString ext = QFileInfo(aFile).suffix();
    if (ext == u"docx" || ext == u"rtf")
        return ByLibreOffice(aFile, aWork);
    if (ext == u"pdf")
        return Run(QStringLiteral("pdftotext"), { aFile, QStringLiteral("-") });
    if (ext == u"md" && ReaderHas(QStringLiteral("cmark")))
        return ByCmark(aFile);
    if (ext == u"md") {
        // Without a CommonMark reader: the text as it reads, headings without their marks.
        QStringList lines;
        for (QString line : QString::fromUtf8(ReadAll(aFile)).split(u'\n')) {
            while (line.startsWith(u'#'))
                line.remove(0, 1);
            lines << line.trimmed();
        }
        return lines.join(u'\n');
    }
    auto dec = QStringDecoder(QStringDecoder::Utf16LE);
    return dec.decode(ReadAll(aFile).mid(2));
}

// The headings of an OpenDocument text (content.xml): outline level and text,
// a line break inside one read as a blank.
QList<std::pair<int, QString>> OdtHeadings(const QString& aOdt)
{
    QList<std::pair<int, QString>> out;
    QXmlStreamReader x(ReaderZipPart(aOdt, QStringLiteral("content.xml")));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"h")
            continue;
        const int level = x.attributes().value(QLatin1String("text:outline-level")).toInt();
        QString text;
        for (int depth = 1; depth > 0 && !x.atEnd();) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (x.name() == u"line-break" || x.name() == u"s")
                    text += u' ';
            } else if (t == QXmlStreamReader::EndElement)
                --depth;
            else if (t == QXmlStreamReader::Characters)
                text += x.text();
        }
        out.append({ level, text.simplified() });
    }
    return out;
}

} // namespace

class TestMtExportReading : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    // The fixture as a person sees it, for the expected order above.
    void initTestCase()
    {
        TReadingMap fix;
        const QImage picture = MmRenderMapImage(fix.Map.get(), 1, true);
        QVERIFY(!picture.isNull());
        picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/reading-map.png"));
    }

    void topicsInReadingOrder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reader");
        QTest::newRow("docx/unzip") << int(netDocx) << QStringLiteral("p.docx") << QStringLiteral("unzip");
        QTest::newRow("docx/libreoffice")
            << int(netDocx) << QStringLiteral("q.docx") << QStringLiteral("libreoffice");
        QTest::newRow("rtf/libreoffice")
            << int(netRtf) << QStringLiteral("p.rtf") << QStringLiteral("libreoffice");
        QTest::newRow("html/libreoffice")
            << int(netHtml) << QStringLiteral("p.html") << QStringLiteral("libreoffice");
        QTest::newRow("html/qt") << int(netHtml) << QStringLiteral("q.html") << QStringLiteral("qt");
        QTest::newRow("text") << int(netText) << QStringLiteral("p.txt") << QStringLiteral("utf16");
        QTest::newRow("pdf/pdftotext")
            << int(netPdf) << QStringLiteral("p.pdf") << QStringLiteral("pdftotext");
        QTest::newRow("markdown/cmark")
            << int(netMarkdown) << QStringLiteral("p.md") << QStringLiteral("cmark");
    }
    void topicsInReadingOrder()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(QString, reader);
        TReadingMap fix;
        const QString path
            = ExportForReading(fix.Map.get(), fix.Whole(), TNewExportType(type), FDir.filePath(file));
        QVERIFY(QFileInfo(path).size() > 0);
        QString text;
        QStringList expected = kReadingLines;
        if (reader == u"unzip") {
            if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
                QSKIP("unzip is not installed");
            text = DocxByUnzip(path);
        } else if (reader == u"libreoffice") {
            text = ByLibreOffice(path, FDir.path());
            if (text.isNull())
                QSKIP("LibreOffice (soffice) is not installed");
        } else if (reader == u"qt") {
            QTextDocument doc;
            doc.setHtml(QString::fromUtf8(ReadAll(path)));
            text = doc.toPlainText();
        } else if (reader == u"utf16") {
            QVERIFY(ReadAll(path).startsWith("\xFF\xFE"));
            auto dec = QStringDecoder(QStringDecoder::Utf16LE);
            text = dec.decode(ReadAll(path).mid(2));
        } else if (reader == u"pdftotext") {
            if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            text = Run(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
        } else if (reader == u"cmark") {
            if (QStandardPaths::findExecutable(QStringLiteral("cmark")).isEmpty())
                QSKIP("cmark is not installed");
            text = ByCmark(path);
            // An ATX heading holds one line.
            expected = kReadingOneLine;
        }
        QCOMPARE(Lines(text), expected);
    }

    // A left-side main topic exported with its branch reads from top to bottom too.
    void leftBranchAlone()
    {
        TReadingMap fix;
        TmmTopic* schedule = nullptr;
        for (TmmTopic* c = fix.Map->GetRootTopic()->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->GetText().join(u' ') == u"Schedule")
                schedule = c;
        QVERIFY(schedule);
        const QString path
            = ExportForReading(fix.Map.get(), { schedule }, netText, FDir.filePath(QStringLiteral("s.txt")));
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        QCOMPARE(Lines(dec.decode(ReadAll(path).mid(2))),
            (QStringList { QStringLiteral("Schedule"), QStringLiteral("End"), QStringLiteral("Start") }));
    }

    // Markdown as a CommonMark reader renders it: emphasis whose run ends in
    // a blank, typed entities and tags, an empty topic, lists and a table.
    void markdownAsCmarkShowsIt()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("cmark")).isEmpty())
            QSKIP("cmark is not installed");
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* typed = Insert(*map, root, QStringLiteral("a &lt; b <b>x</b> 1*2*3 #5"));
        TmmTopic* empty = Insert(*map, typed, QStringLiteral("x"));
        {
            TmtUpdateScope scope(map.get());
            empty->SetShapeText(QString());
        }
        TmmTopic* rich = Insert(*map, root, QStringLiteral("literal"));
        {
            // "Important " in bold and "maybe " in italic, each run ending in
            // a blank, then plain text; a two-item list; a 2 x 2 table.
            QTextDocument doc;
            QTextCursor c(&doc);
            QTextCharFormat bold, italic, plain;
            bold.setFontWeight(QFont::Bold);
            italic.setFontItalic(true);
            c.insertText(QStringLiteral("Important "), bold);
            c.insertText(QStringLiteral("text and "), plain);
            c.insertText(QStringLiteral("maybe "), italic);
            c.insertText(QStringLiteral("later."), plain);
            c.insertBlock(QTextBlockFormat(), plain);
            c.insertText(QStringLiteral("first"), plain);
            c.createList(QTextListFormat::ListDisc);
            c.insertBlock();
            c.insertText(QStringLiteral("second"), plain);
            c.insertBlock(QTextBlockFormat(), plain);
            c.setBlockFormat(QTextBlockFormat());
            QTextTable* table = c.insertTable(2, 2);
            table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Head"));
            table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("a|b"));
            rich->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
            rich->Document().SetDocCharCount(doc.characterCount());
        }
        typed->AddExtraNotes(QByteArrayLiteral("{\\rtf1\\ansi {\\b Note }with \\'26amp; and 2 * 3}"),
            QStringLiteral("Note with &amp; and 2 * 3"));
        ExportTestArrange(*map);
        TmtGlyphList tops(map.get(), false);
        map->GetTopLevelTopicList(&tops, 0);
        const QString file
            = ExportForReading(map.get(), { root }, netMarkdown, FDir.filePath(QStringLiteral("reader.md")));
        const QString html = Run(QStringLiteral("cmark"), { file });
        QVERIFY2(!html.isEmpty(), qPrintable(QString::fromUtf8(ReadAll(file))));
        const QString md = QString::fromUtf8(ReadAll(file));
        QVERIFY2(!html.contains(u'*') || html.contains(QStringLiteral("1*2*3")), qPrintable(html));
        for (const char* part : {
                 "<h2>a &amp;lt; b &lt;b&gt;x&lt;/b&gt; 1*2*3 #5</h2>", // the caption as typed
                 "<p><strong>Note</strong> with &amp;amp; and 2 * 3</p>", // the notes
                 "<h3></h3>\n<h2>literal</h2>", // the empty topic keeps its own heading
                 "<p><strong>Important</strong> text and <em>maybe</em> later.</p>",
                 "<li>first</li>\n<li>second</li>",
             })
            QVERIFY2(html.contains(QString::fromUtf8(part)),
                qPrintable(QString::fromUtf8(part) + u'\n' + html + md));
        // The table as a pipe table: its text, the bar in a cell escaped.
        QVERIFY2(md.contains(QStringLiteral("| Head |  |\n| --- | --- |\n|  | a\\|b |")), qPrintable(md));
    }

    // A chain of thirteen levels keeps every caption: past the ninth level a
    // topic takes the ninth level's heading.
    void deepLevelsAreKept_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("docx/libreoffice") << int(netDocx) << QStringLiteral("deep.docx");
        QTest::newRow("markdown") << int(netMarkdown) << QStringLiteral("deep.md");
        QTest::newRow("pdf/pdftotext") << int(netPdf) << QStringLiteral("deep.pdf");
        QTest::newRow("text") << int(netText) << QStringLiteral("deep.txt");
    }
    void deepLevelsAreKept()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        auto map = ExportTestMap(QStringLiteral("Level 1"));
        TmmTopic* t = map->GetRootTopic();
        for (int level = 2; level <= 13; ++level)
            t = Insert(*map, t, QStringLiteral("Level %1").arg(level));
        ExportTestArrange(*map);
        const QString path = ExportForReading(
            map.get(), ExportTestTopLevel(*map), TNewExportType(type), FDir.filePath(file));
        const QString text = ReadBack(path, FDir.path());
        if (text.isNull())
            QSKIP("the reader of this format is not installed");
        QStringList expected;
        for (int level = 1; level <= 13; ++level)
            expected << QStringLiteral("Level %1").arg(level);
        QCOMPARE(Lines(text), expected);
        if (type == netDocx) {
            // The deepest ones in Word's deepest heading style.
            const QString xml = QString::fromUtf8(ReaderZipPart(path, QStringLiteral("word/document.xml")));
            QCOMPARE(xml.count(QStringLiteral("w:val=\"Heading9\"")), 5);
        }
    }

    // Every line of a PDF is on one page only: the first line of a page is
    // not also at the foot of the page before, where search and copy would
    // find it twice. A long document (some 95 pages) as well as a short
    // one: the pages must not drift from where the text layout ends them.
    void pdfLinesAreOnOnePage_data()
    {
        QTest::addColumn<int>("topics");
        QTest::addColumn<int>("documentLines");
        QTest::newRow("160 topics") << 160 << 0;
        QTest::newRow("a document of 95 pages") << 1 << 3000;
    }
    void pdfLinesAreOnOnePage()
    {
        QFETCH(int, topics);
        QFETCH(int, documentLines);
        if (!ReaderHas(QStringLiteral("pdftotext")) || !ReaderHas(QStringLiteral("pdfinfo")))
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        QStringList expected { QStringLiteral("Plan") };
        for (int i = 1; i <= topics; ++i) {
            expected << QStringLiteral("Topic %1").arg(i, 3, 10, QLatin1Char('0'));
            TmmTopic* t = ExportTestAddChild(*map, root, expected.last());
            if (documentLines == 0)
                continue;
            // Lines in a large type, some thirty to a page: the pages
            // drift apart after about sixty.
            QTextDocument doc;
            QTextCursor c(&doc);
            QTextCharFormat large;
            large.setFontPointSize(20);
            for (int k = 1; k <= documentLines; ++k) {
                if (k > 1)
                    c.insertBlock();
                expected << QStringLiteral("Line %1").arg(k, 4, 10, QLatin1Char('0'));
                c.insertText(expected.last(), large);
            }
            t->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
        }
        ExportTestArrange(*map);
        const QString path
            = ExportForReading(map.get(), { root }, netPdf, FDir.filePath(QStringLiteral("pages.pdf")));
        const int pages = ReaderPdfPages(path);
        QVERIFY2(pages >= (documentLines > 0 ? 80 : 3), qPrintable(QString::number(pages)));
        // pdftotext ends every page with a form feed.
        QStringList texts = ReaderPdfText(path).split(u'\f');
        if (!texts.isEmpty() && texts.last().trimmed().isEmpty())
            texts.removeLast();
        QCOMPARE(texts.size(), pages);
        QStringList all;
        for (int page = 0; page < pages; ++page) {
            const QStringList lines = Lines(texts[page]);
            QVERIFY2(!lines.isEmpty(), qPrintable(QString::number(page + 1)));
            all += lines;
        }
        QCOMPARE(all, expected);
    }

    // The RTF export's headings are headings to a word processor: LibreOffice
    // gives each its outline level (its navigator and table of contents).
    void rtfHeadingsHaveOutlineLevels()
    {
        if (!ReaderHas(QStringLiteral("soffice")))
            QSKIP("LibreOffice (soffice) is not installed");
        TReadingMap fix;
        const QString rtf = ExportForReading(
            fix.Map.get(), fix.Whole(), netRtf, FDir.filePath(QStringLiteral("levels.rtf")));
        const QString out
            = ReaderLibreOffice({ rtf }, QStringLiteral("odt"), FDir.filePath(QStringLiteral("rtf")));
        const QList<std::pair<int, QString>> expected = { { 1, u"Project Plan 2024"_qs }, { 2, u"Budget"_qs },
            { 3, u"Costs"_qs }, { 3, u"Income"_qs }, { 2, u"Team and roles"_qs }, { 2, u"Risks"_qs },
            { 2, u"Schedule"_qs }, { 3, u"End"_qs }, { 3, u"Start"_qs } };
        QCOMPARE(OdtHeadings(out + QStringLiteral("/levels.odt")), expected);
    }

    // A Word table has the grid the schema asks for, before its rows.
    void docxTablesFollowTheSchema()
    {
        if (!ReaderHas(QStringLiteral("xmllint")))
            QSKIP("xmllint (libxml2-utils) is not installed");
        auto map = ExportTestMap(QStringLiteral("Plan"));
        ExportTestSetDocument(
            Insert(*map, map->GetRootTopic(), QStringLiteral("Budget")), QStringLiteral("B"));
        const QString path = ExportForReading(
            map.get(), ExportTestTopLevel(*map), netDocx, FDir.filePath(QStringLiteral("table.docx")));
        const QByteArray xml = ReaderZipPart(path, QStringLiteral("word/document.xml"));
        QVERIFY(xml.contains("<w:tbl>"));
        QCOMPARE(ReaderSchemaErrors(xml, QStringLiteral("wml-tables.xsd")), QString());
    }

    // A run of headings without text between them flows over the page break
    // like any text: only the heading right before a picture that no longer
    // fits moves with it to the next page, the page before is not left half
    // empty.
    void docxHeadingRunsFillThePage()
    {
        if (!ReaderHas(QStringLiteral("soffice")) || !ReaderHas(QStringLiteral("pdftotext")))
            QSKIP("LibreOffice (soffice) or pdftotext is not installed");
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        const auto setDocument = [](TmmTopic* aTopic, const std::function<void(QTextCursor&)>& aFill) {
            QTextDocument doc;
            QTextCursor c(&doc);
            aFill(c);
            aTopic->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
            aTopic->Document().SetDocCharCount(doc.characterCount());
        };
        // Half a page of text under the central topic.
        setDocument(root, [](QTextCursor& c) {
            for (int i = 1; i <= 18; ++i) {
                if (i > 1)
                    c.insertBlock();
                c.insertText(QStringLiteral("Line %1 of the plan's own text.").arg(i));
            }
        });
        for (int i = 1; i <= 12; ++i)
            ExportTestAddChild(*map, root, QStringLiteral("Heading %1").arg(i, 2, 10, QLatin1Char('0')));
        // Then a topic whose document is a picture of a third of a page.
        setDocument(ExportTestAddChild(*map, root, QStringLiteral("Chart")), [](QTextCursor& c) {
            QImage chart(400, 300, QImage::Format_RGB32);
            chart.fill(Qt::darkCyan);
            c.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")), chart);
            QTextImageFormat img;
            img.setName(QStringLiteral("chart.png"));
            c.insertImage(img);
        });
        ExportTestArrange(*map);
        const QString docx
            = ExportForReading(map.get(), { root }, netDocx, FDir.filePath(QStringLiteral("run.docx")));
        const QString out
            = ReaderLibreOffice({ docx }, QStringLiteral("pdf"), FDir.filePath(QStringLiteral("run")));
        const QStringList first = Lines(ReaderPdfText(out + QStringLiteral("/run.pdf"), 1));
        // The page holds the text and the headings after it, up to the one before the chart.
        QVERIFY2(
            first.contains(QStringLiteral("Line 18 of the plan's own text.")), qPrintable(first.join(u'|')));
        QVERIFY2(first.contains(QStringLiteral("Heading 08")), qPrintable(first.join(u'|')));
    }

    // Markdown into a missing folder fails as every export does: nothing is created.
    void markdownIntoMissingFolderCreatesNothing()
    {
        TReadingMap fix;
        const QString missing = FDir.filePath(QStringLiteral("missing"));
        auto exporter = TNewExportMgr::GetInst().CreateExporter(netMarkdown, fix.Map.get());
        auto options = exporter->CreateExportOptionsObject();
        options->IncludeMapAtBeginning = true; // a picture to write beside it
        try {
            exporter->PerformExport(fix.Whole(), missing + QStringLiteral("/plan.md"), true, options.get());
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("does not exist")), qPrintable(e.Message()));
        }
        QVERIFY(!QFileInfo::exists(missing));
    }
};

BRC_TEST_MAIN(TestMtExportReading)
#include "tst_mtExportReading.moc"
