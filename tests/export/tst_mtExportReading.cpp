// The whole-map exports as their readers show them: the topics in the order a
// person reads the map, captions of two lines on two lines (on one line with
// a blank where the format has no line break inside a heading). Each format
// is read back by the reader Debian has for it: LibreOffice (DOCX, RTF,
// HTML, when installed), unzip for the Word archive, pdftotext, cmark.

#include "BrcTest.h"
#include "ExportTestSupport.h"

#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "export/mtImageExportersU.h"
#include "model/mmTopicCommandsU.h"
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
#include <QTextTable>
#include <QXmlStreamReader>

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
    auto cmd = std::make_unique<TmmAddNewTopicCmd>(aParent, next, side, aCaption);
    TmmTopic* topic = cmd->GetNewTopic();
    aMap.ExecuteCommand(std::move(cmd));
    return topic;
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

QStringList Lines(const QString& aText)
{
    QStringList out;
    for (QString line : aText.split(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029\f]+")))) {
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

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
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QString();
    const QString out = aWork + QStringLiteral("/lo-out");
    Run(soffice,
        { QStringLiteral("-env:UserInstallation=file://") + aWork + QStringLiteral("/lo-profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out, aFile });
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
    auto exporter = TNewExportMgr::GetInst().CreateExporter(aType, aMap);
    auto options = exporter->CreateExportOptionsObject();
    options->IncludeMapAtBeginning = false;
    exporter->PerformExport(aTops, aFile, true, options.get());
    return aFile;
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
            rich->SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
            rich->SetDocCharCount(doc.characterCount());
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
