/*
 * Checks the report export from one small topic tree down to the finished files. TReportMap builds
 * the tree and hands out export parameters, MmBuildReportData turns these into rows,
 * TmtReportRenderer lays the rows out on pages, and TmtReportExporter writes PDF, HTML, plain text
 * or OpenDocument files that are read back and searched. The expected strings, indents and counts
 * follow from that tree, so a change to it must be carried through to them. The last tests make an
 * export fail and check that the file already in place keeps its content.
 */
#include "BrcTest.h"
#include "FileLimitTestSupport.h"

#include "export/report/mtExportWithReportU.h"
#include "export/report/mtReportFilesU.h"
#include "export/report/mtReportPagesU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtFont.h"
#include "storage/mmZipArchiveU.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {
QByteArray ReadReportFile(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A map: Root > A (main topic, numbered "1.2" "Scope") > A1 (notes) > A1a,
// B (twelve icons), C hidden by the filter with its child.
struct TReportMap {
    // Params() passes this map on as a bare pointer, so a TReportMap has to outlive the export
    // that uses it.
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TmmTopic *Root, *A, *A1, *A1a, *B, *C;

    // With nullptr as the topic to insert before, the new topic goes behind its siblings. Scope
    // and Iconic keep the order in which they are added, and the expected rows rely on it.
    TmmTopic* Add(TmmTopic* aParent, const QString& aText)
    {
        auto* t = new TmmTopic(Map.get());
        t->SetSide(msRight);
        aParent->InsertSubTopicBefore(t, nullptr);
        t->SetShapeText(aText);
        t->GetFont()->SetSize(8);
        return t;
    }
    TReportMap()
    {
        TmtUpdateScope scope(Map.get());
        Root = Map->AddRootTopic();
        // The line break becomes one blank in the report name, "Plan 2025". The root gets no row
        // of its own.
        Root->SetShapeText(QStringLiteral("Plan\r\n2025"));
        A = Add(Root, QStringLiteral("Scope"));
        A->Numbering().SetNumberingString(QStringLiteral("1.2"));
        A1 = Add(A, QStringLiteral("Two\r\nlines  and   blanks"));
        A1->AddExtraNotes(QByteArray(), QStringLiteral("first note line\nsecond"));
        A1a = Add(A1, QStringLiteral("Deep <b>&amp;</b>"));
        B = Add(Root, QStringLiteral("Iconic"));
        B->EnsureIconListCreate();
        // The hues run from 0 to 330 in steps of 30, so the twelve pictures all differ. A row
        // keeps ten icons, which leaves out i = 10 and 11 and makes hue 270 the last one.
        for (int i = 0; i < 12; ++i) {
            auto* icon = new TmmIcon(igtLegacy);
            B->GetIcons()->Add(icon);
            icon->SetIconName(QStringLiteral("i%1").arg(i));
            QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor::fromHsv(i * 30, 255, 255));
            auto bmp = std::make_unique<TmtBitmap32>();
            bmp->SetImage(img);
            icon->SetBitmap(std::move(bmp));
        }
        C = Add(Root, QStringLiteral("Filtered out"));
        Add(C, QStringLiteral("Filtered child"));
        // Parent and child are both marked hidden, so the tests do not show whether hiding the
        // parent alone would drop the child.
        C->SetVisibleInFilter(false);
        C->GetFirstChild()->SetVisibleInFilter(false);
    }
    TMMExportParams Params(TMMExportType aType) const
    {
        TMMExportParams p;
        p.MindMap = Map.get();
        p.ExportType = aType;
        p.PageHeader = QStringLiteral("Plan 2025 <report>");
        p.PageFooter = QStringLiteral("Confidential");
        return p;
    }
};

// Text of every element of an XML document; empty with the error when it does not parse.
QString XmlText(const QByteArray& aXml, QString& aError)
{
    QXmlStreamReader r(aXml);
    QString text;
    // atEnd() also becomes true after a parse error, so malformed input ends the loop too; aError
    // tells the two apart.
    while (!r.atEnd()) {
        r.readNext();
        // Escaped characters arrive decoded, so callers search for the plain caption. name()
        // leaves out the namespace prefix, so text:line-break matches as well.
        if (r.isCharacters())
            text += r.text();
        else if (r.isStartElement() && r.name() == u"line-break")
            text += u'\n';
    }
    aError = r.hasError() ? r.errorString() : QString();
    return text;
}
}

// Every test builds its own TReportMap and may change it freely, but FDir is shared by all of
// them, so file names must not clash. The HTML test uses a folder of its own, which keeps
// cover.png out of its count of pictures.
class TestmtReport : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void rowsFollowFilterAndIndent()
    {
        TReportMap m;
        const TmtReportData d = MmBuildReportData(m.Params(etPdf));
        QStringList captions;
        QList<int> indents;
        for (const TmtReportRow& r : d.Rows) {
            captions << r.Caption;
            indents << r.Indent;
        }
        // Rows come depth first, the numbering stands before the text with one blank, and the
        // hidden branch is missing with its child.
        QCOMPARE(captions,
            (QStringList {
                u"1.2 Scope"_qs, u"Two lines and blanks"_qs, u"Deep <b>&amp;</b>"_qs, u"Iconic"_qs }));
        // 25 per level below the main topics: Scope 0, its child 25, the grandchild 50, and
        // Iconic, a main topic again, 0.
        QCOMPARE(indents, (QList<int> { 0, 25, 50, 0 }));
        // The line break inside the note stays as it was, and the text ends with an added CR LF,
        // which the text outline does not show as an empty line.
        QCOMPARE(d.Rows[1].Notes, u"first note line\nsecond\r\n"_qs);
        QVERIFY(d.Rows[0].Notes.isEmpty());
        QCOMPARE(d.Rows[3].Icons.size(), 10);
        QCOMPARE(d.Rows[3].Icons[9].pixelColor(8, 8).rgba(), QColor::fromHsv(9 * 30, 255, 255).rgba());
        QCOMPARE(d.NotesLabel, u"Notes:"_qs);
        QCOMPARE(d.ReportName, u"Plan 2025"_qs);
    }

    void pagination()
    {
        TReportMap m;
        TMMExportParams p = m.Params(etPdf);
        TmtReportData d = MmBuildReportData(p);
        // Rows to fill several pages.
        const TmtReportRow plain = d.Rows[0];
        // With the four rows of the map this makes 124. The 121 plain ones alone take 121 x 20 =
        // 2420 units of height, enough for three pages or more.
        for (int i = 0; i < 120; ++i)
            d.Rows.append(plain);
        TmtReportRenderer r(d);
        const QList<TmtReportPage> pages = r.Paginate(TmtReportRenderer::A4Size(), false);
        QVERIFY(pages.size() >= 3);
        const TmtPlacedRow& first = pages[0].Rows[0];
        // A row without notes is 20 high; one with notes is taller.
        QCOMPARE(first.Rect.height(), double(ReportRowHeight));
        QVERIFY(pages[0].Rows[1].Rect.height() > ReportRowHeight);
        QCOMPARE(pages[0].Rows[1].Rect.left() - first.Rect.left(), 25.0);
        QCOMPARE(pages[0].Rows[2].Rect.left() - first.Rect.left(), 50.0);
        const double bottom = TmtReportRenderer::A4Size().height() - TmtReportRenderer::Margin;
        int placed = 0;
        for (const TmtReportPage& pg : pages) {
            QVERIFY(pg.ShowTitle);
            QVERIFY(!pg.Rows.isEmpty());
            for (const TmtPlacedRow& row : pg.Rows)
                QVERIFY(row.Rect.bottom() <= bottom);
            placed += int(pg.Rows.size());
        }
        QCOMPARE(placed, int(d.Rows.size()));
        // A look at the first list page.
        QImage shot(TmtReportRenderer::A4Size().toSize(), QImage::Format_RGB32);
        shot.fill(Qt::white);
        {
            QPainter painter(&shot);
            r.DrawPage(painter, pages[0], TmtReportRenderer::A4Size());
        }
        shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/report-page.png"));
        // true asks for a title on the first page but not on the next, false above for one on
        // every page. once[1] exists because the added rows still fill more than one page.
        const QList<TmtReportPage> once = r.Paginate(TmtReportRenderer::A4Size(), true);
        QVERIFY(once[0].ShowTitle);
        QVERIFY(!once[1].ShowTitle);
    }

    void pdfHasCoverAndPages()
    {
        TReportMap m;
        TMMExportParams p = m.Params(etPdf);
        QImage cover(300, 200, QImage::Format_RGB32);
        cover.fill(Qt::red);
        p.BitmapFile = Path(QStringLiteral("cover.png"));
        QVERIFY(cover.save(p.BitmapFile));
        const QString file = Path(QStringLiteral("r.pdf"));
        TmtReportExporter().ExportToFile(p, file);
        const QByteArray pdf = ReadReportFile(file);
        QVERIFY(pdf.startsWith("%PDF"));
        // The character after Page keeps /Type /Pages, the node of the page tree, out of the
        // count. Two pages are expected: the cover and one list page that holds all four rows.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "),
            qsizetype(2));
        QVERIFY(!QFile::exists(file + QStringLiteral(".~part")));
    }

    // A topic of about 2,000 characters is printed whole in the report PDF: in
    // words it wraps at blanks; as one run without blanks it breaks inside
    // the run instead of being cut at the page's edge.
    void longCaptionPrintedWhole_data()
    {
        QTest::addColumn<QString>("caption");
        // 285 x 7 + 3 = 1998 characters here and 199 x 10 + 3 = 1993 in the next row. END closes
        // both, so a lost tail is noticed.
        QTest::newRow("words") << QStringLiteral("Budget ").repeated(285) + QStringLiteral("END");
        QTest::newRow("one run") << QStringLiteral("abcdefghij").repeated(199) + QStringLiteral("END");
    }
    void longCaptionPrintedWhole()
    {
        QFETCH(QString, caption);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TReportMap m;
        {
            TmtUpdateScope scope(m.Map.get());
            m.A1a->SetShapeText(caption);
        }
        const QString file = Path(QStringLiteral("long.pdf"));
        TmtReportExporter().ExportToFile(m.Params(etPdf), file);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
        QVERIFY(p.waitForFinished(60000));
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Wrapping puts line breaks at places the test cannot know, so blanks are taken out on
        // both sides before comparing. A hyphen added at a break would still make the check fail.
        text.remove(QRegularExpression(QStringLiteral("\\s+")));
        QString expected = caption;
        expected.remove(u' ');
        QVERIFY2(text.contains(expected), qPrintable(text));
        // The rows after it are there too.
        QVERIFY(text.contains(QStringLiteral("Iconic")));
    }

    // A caption taller than a page goes on over the next pages: every word
    // of it is printed once, in its order, and the rows after it follow.
    void captionTallerThanAPagePrintedWhole()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QStringList words;
        // Padded to four digits, the words run from c0001 to c3000 and are all five characters
        // long, which the filter below uses to pick them out.
        for (int i = 1; i <= 3000; ++i)
            words << QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0'));
        TReportMap m;
        {
            TmtUpdateScope scope(m.Map.get());
            m.A1a->SetShapeText(words.join(u' '));
        }
        const QString file = Path(QStringLiteral("tall.pdf"));
        TmtReportExporter().ExportToFile(m.Params(etPdf), file);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
        QVERIFY(p.waitForFinished(60000));
        const QStringList printed
            = QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")));
        QStringList found;
        for (const QString& w : printed)
            if (w.size() == 5 && w.startsWith(u'c'))
                found << w;
        QCOMPARE(found, words);
        // indexOf() gives -1 for a missing word, so the check also fails when Iconic is not
        // printed at all.
        QVERIFY(printed.indexOf(QStringLiteral("Iconic")) > printed.indexOf(QStringLiteral("c3000")));
    }

    void htmlTitleOnceAndEscaped()
    {
        TReportMap m;
        const QString file = Path(QStringLiteral("html/r.htm"));
        QDir().mkpath(Path(QStringLiteral("html")));
        TmtReportExporter().ExportToFile(m.Params(etHtml), file);
        const QString html = QString::fromUtf8(ReadReportFile(file));
        QCOMPARE(html.count(u"Plan 2025 &lt;report&gt;"_qs), 1);
        // The caption holds an entity as plain text, so its ampersand is escaped again and "amp;"
        // appears twice in a row.
        QVERIFY(html.contains(u"Deep &lt;b&gt;&amp;amp;&lt;/b&gt;"_qs));
        QVERIFY(html.contains(u"margin-left:50px"_qs));
        QVERIFY(html.contains(u"Notes: first note line\nsecond"_qs));
        QCOMPARE(html.count(u"class=\"icon\""_qs), 10);
        // Pictures beside the page, one per distinct picture.
        const QStringList pngs = QDir(Path(QStringLiteral("html"))).entryList({ QStringLiteral("*.png") });
        QCOMPARE(pngs.size(), 10);
        // Picture names start with the report's own base name, r, and the link is relative, so the
        // page and its pictures can be moved together.
        QVERIFY(html.contains(u"src=\"r_1.png\""_qs));
    }

    void textOutline()
    {
        TReportMap m;
        const QString file = Path(QStringLiteral("r.txt"));
        TmtReportExporter().ExportToFile(m.Params(etTxt), file);
        // Each level is four blanks, so indent 25 gives 4 and indent 50 gives 8. Notes stand two
        // further in than their row, at 6, on their second line as well. An empty line sets off
        // header and footer, and nothing is escaped.
        QCOMPARE(QString::fromUtf8(ReadReportFile(file)),
            u"Plan 2025 <report>\n\n1.2 Scope\n    Two lines and blanks\n      Notes: first note line\n      "
            u"second\n"
            "        Deep <b>&amp;</b>\nIconic\n\nConfidential\n"_qs);
    }

    void openDocument_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mediaType");
        QTest::newRow("odt") << int(etOdt) << u"application/vnd.oasis.opendocument.text"_qs;
        QTest::newRow("ods") << int(etOds) << u"application/vnd.oasis.opendocument.spreadsheet"_qs;
    }
    void openDocument()
    {
        QFETCH(int, type);
        QFETCH(QString, mediaType);
        TReportMap m;
        const QString file = Path(QStringLiteral("r") + MmReportFileExt(TMMExportType(type)));
        TmtReportExporter().ExportToFile(m.Params(TMMExportType(type)), file);
        const QByteArray bytes = ReadReportFile(file);
        // "mimetype" is the first entry, stored, right after its local header.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QCOMPARE(bytes[8], char(0));
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        // The fixed header takes 30 bytes and the name 8, so the data starts at 38 plus the length
        // of the extra field, whose low byte is at 28. With no extra field that is 38. quint8
        // keeps a length above 127 from turning negative.
        QCOMPARE(bytes.mid(38 + quint8(bytes[28]), mediaType.size()), mediaType.toLatin1());

        TmmZipReader r;
        r.OpenFile(file);
        QCOMPARE(r.EntryName(0), u"mimetype"_qs);
        QCOMPARE(r.Extract(0), mediaType.toLatin1());
        for (const char* part : { "content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml" }) {
            const int64_t i = r.IndexOf(QString::fromLatin1(part));
            QVERIFY2(i >= 0, part);
            QString err;
            XmlText(r.Extract(i), err);
            QVERIFY2(err.isEmpty(), qPrintable(QString::fromLatin1(part) + u": "_qs + err));
        }
        QString err;
        const QString text = XmlText(r.Extract(r.IndexOf(u"content.xml"_qs)), err);
        QVERIFY(text.contains(u"1.2 Scope"_qs));
        QVERIFY(text.contains(u"Deep <b>&amp;</b>"_qs));
        QVERIFY(text.contains(u"Notes: first note line\nsecond"_qs));
        QCOMPARE(text.count(u"Plan 2025 <report>"_qs), 1);
        QVERIFY(!text.contains(u"Filtered"_qs));
        const QString manifest = QString::fromUtf8(r.Extract(r.IndexOf(u"META-INF/manifest.xml"_qs)));
        // Entry 0 is mimetype, so the search starts at 1. A picture in the archive has to be
        // listed in the manifest by its full entry name.
        for (int64_t i = 1; i < r.Count(); ++i)
            if (r.EntryName(i).startsWith(u"Pictures/"_qs))
                QVERIFY(manifest.contains(r.EntryName(i)));

        // The checks above have passed by now, so a skip leaves out only the second opinion of
        // unzip, which tests the checksums of the entries.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), { QStringLiteral("-tq"), file });
        QVERIFY(unzip.waitForFinished(30000));
        QCOMPARE(unzip.exitCode(), 0);
    }

    // An export that fails keeps the file that was there.
    void failedExportKeepsOldFile()
    {
        TReportMap m;
        const QString file = Path(QStringLiteral("keep.pdf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        TMMExportParams p = m.Params(etUndefined);
        QVERIFY_THROWS_EXCEPTION(Exception, TmtReportExporter().ExportToFile(p, file));
        QCOMPARE(ReadReportFile(file), QByteArray("old"));
    }

    // A report whose map picture could not be made (BitmapError, the disk
    // full) is not written without its first page: the file the person
    // chose is named with the reason and stays as it was; plain text, which
    // has no picture, is written.
    void aReportWithoutItsPictureIsNotWritten_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("PDF") << int(etPdf) << u"plan.pdf"_qs << false;
        QTest::newRow("HTML") << int(etHtml) << u"plan.htm"_qs << false;
        QTest::newRow("OpenDocument text") << int(etOdt) << u"plan.odt"_qs << false;
        QTest::newRow("text") << int(etTxt) << u"plan.txt"_qs << true;
    }
    void aReportWithoutItsPictureIsNotWritten()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, written);
        TReportMap m;
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        TMMExportParams p = m.Params(TMMExportType(type));
        // The failure is handed in through this field, so no disk has to be full for the test.
        p.BitmapError = QStringLiteral("File too large");
        QString error;
        try {
            TmtReportExporter().ExportToFile(p, file);
        } catch (const Exception& e) {
            error = e.Message();
        }
        if (written) {
            QCOMPARE(error, QString());
            QVERIFY(ReadReportFile(file).contains("Scope"));
            return;
        }
        QCOMPARE(error,
            QStringLiteral("Cannot write the file %1: the picture of the map for the first page could not be "
                           "made (File too large)")
                .arg(file));
        QCOMPARE(ReadReportFile(file), QByteArray("old"));
        // Hidden files are listed too, so a working file whose name starts with a dot would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { name });
    }

    // A report PDF that cannot be written whole (the disk full) is reported,
    // and the file it was to replace stays as it was, nothing left beside it.
    void pdfThatCannotBeWrittenKeepsOldFile()
    {
        TReportMap m;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("keep.pdf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        QString error;
        {
            // The old file is written before the limit starts. 4096 bytes are too few for the
            // report PDF, so the export runs into the limit while writing.
            TFileSizeLimit limit(4 * 1024);
            // Without the limit the export would succeed and the test would fail for a misleading
            // reason.
            QVERIFY(limit.IsSet());
            try {
                TmtReportExporter().ExportToFile(m.Params(etPdf), file);
            } catch (const Exception& e) {
                error = e.Message();
            }
        }
        QCOMPARE(error, QStringLiteral("Cannot write \"%1\": File too large").arg(file));
        QCOMPARE(ReadReportFile(file), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("keep.pdf") });
    }
};

BRC_TEST_MAIN(TestmtReport)
#include "tst_mtReport.moc"
