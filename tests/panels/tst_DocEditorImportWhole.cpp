// Files written by other programs (LibreOffice's RTF and Word files, HTML
// and Markdown) put into the topic document editor in the real shell arrive
// whole: headings stay headings at the size they were shown, also after the
// map is saved and opened again; a table stays one table; what could not be
// read of a damaged file is told, naming the file, while the rest goes in.

#include "DocEditorShellSupport.h"

#include "../storage/mmDocxNoticeCases.h"

#include "model/topic/TmmTopic.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

using namespace DocShell;

class TestDocEditorImportWhole : public QObject {
    Q_OBJECT

    static QString Write(const QString& aFile, const QByteArray& aBytes)
    {
        QFile f(aFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(aBytes);
        return aFile;
    }

    static QByteArray Fixture(const QString& aName)
    {
        QFile f(BrcTest::DataPath(QStringLiteral("import/") + aName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline const QByteArray kBase = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml "
                                           "version=\"1\"><p><t>Mine</t></p><p></p></rvxml>";

    // What the person was told: message boxes and notices, one to a line.
    static QString Told(const TEditorHost& h)
    {
        QStringList out;
        for (const auto& m : h.H.Ui.Messages)
            out << u"box: "_qs + m.Text;
        for (const auto& t : h.H.Ui.Toasts)
            out << u"notice: "_qs + t.Msg;
        return out.join(u'\n');
    }

    // Drops aFile into the empty last paragraph of B's document and waits until aText shows.
    static bool DropAndWait(TEditorHost& h, const QString& aFile, const QString& aText)
    {
        h.Load(kBase);
        h.Caret(h.Doc()->characterCount() - 1);
        DropFiles(h.Edit(), { aFile });
        return QTest::qWaitFor([&] { return h.Find(aText) >= 0; }, 60000);
    }

    // The block holding aText.
    static QTextBlock BlockWith(const QTextDocument* aDoc, const QString& aText)
    {
        const QTextCursor c = aDoc->find(aText);
        return c.isNull() ? QTextBlock() : c.block();
    }

private Q_SLOTS:
    // HTML's and Markdown's headings are shown at a size relative to the
    // editor's text (10 points): twice it for the first level, one and a
    // half times for the second. They keep it in the map's file.
    void headingsKeepTheirSizeAfterReopening_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("HTML")
            << u"headings.html"_qs
            << QByteArray("<html><body><p>Intro</p><h1>Title one</h1><p>Body text</p><h2>Title two</h2>"
                          "<p>More text</p></body></html>");
        QTest::newRow("Markdown") << u"headings.md"_qs
                                  << QByteArray(
                                         "Intro\n\n# Title one\n\nBody text\n\n## Title two\n\nMore text\n");
    }
    void headingsKeepTheirSizeAfterReopening()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString map = dir.filePath(QStringLiteral("headings.vbrk"));
        // As the editor draws them: the level, the points of the font the
        // line is laid out in (to the nearest point: the font is set in
        // whole pixels), bold or not.
        const auto sizes = [](const TEditorHost& h) {
            QStringList out; // "level:text:points:weight"
            const double dpi = h.Edit()->viewport()->logicalDpiY();
            for (const QString& text : { u"Title one"_qs, u"Body text"_qs, u"Title two"_qs }) {
                const QTextBlock b = BlockWith(h.Doc(), text);
                h.Doc()->documentLayout()->blockBoundingRect(b);
                const QList<QGlyphRun> runs = b.layout()->lineAt(0).glyphRuns();
                const double points = runs.isEmpty() ? 0 : runs.first().rawFont().pixelSize() * 72.0 / dpi;
                out << QStringLiteral("%1:%2:%3:%4")
                           .arg(b.blockFormat().headingLevel())
                           .arg(text)
                           .arg(qRound(points))
                           .arg(b.begin().fragment().charFormat().fontWeight());
            }
            return out;
        };
        const QStringList shown { u"1:Title one:20:700"_qs, u"0:Body text:10:400"_qs,
            u"2:Title two:15:700"_qs };
        {
            TEditorHost h;
            QVERIFY2(
                DropAndWait(h, Write(dir.filePath(file), content), u"More text"_qs), qPrintable(Told(h)));
            QCOMPARE(sizes(h), shown);
            (void)h.Saved();
            h.H.Ui.FileAnswers << map;
            QVERIFY(h.H.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
            QVERIFY(QFile::exists(map));
            h.H.Act("actFileCloseAll")->trigger();
            ShellTest::TShellHost::Idle();
        }
        TEditorHost h; // a fresh shell opens the file
        h.H.Ui.FileAnswers << map;
        QVERIFY(h.H.Actions->ExecuteAction(QStringLiteral("actFileOpen")));
        ShellTest::TShellHost::Idle();
        h.Map = h.H.Map();
        QVERIFY(h.Map && h.Map->GetFileName().endsWith(u"headings.vbrk"_qs));
        h.B = ShellTest::TopicNamed(h.Map->GetRootTopic(), QStringLiteral("B"));
        QVERIFY(h.B);
        h.H.Cntr()->ShowDocEditor(true);
        h.Select(h.B);
        ShellTest::TShellHost::Idle();
        QCOMPARE(sizes(h), shown);
    }

    // LibreOffice's RTF: its headings (tied to an outline list that shows
    // no number) are headings, not list items; rows one after the other
    // without "\intbl" are one table. (A file's first paragraph joins the
    // paragraph it is dropped into, as pasted text does, and takes its format.)
    void libreOfficeRtfGoesInAsItIs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("last"); // the text that shows once it is in
        QTest::addColumn<QStringList>("stored"); // parts of the stored form
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("headings") << u"lo_headings.rtf"_qs << u"Leaves body text."_qs
                                  << QStringList { u">Roots chapter</t>"_qs, u"<p heading=\"2\"><t "_qs,
                                         u">Leaves section</t>"_qs }
                                  << QStringList { u"<list "_qs, u" list=\""_qs };
        QTest::newRow("table rows") << u"table_rows_without_intbl.rtf"_qs << u"After the table."_qs
                                    << QStringList { u"<table rows=\"2\" cols=\"2\""_qs, u">West</t>"_qs }
                                    << QStringList { u"<table rows=\"1\""_qs };
    }
    void libreOfficeRtfGoesInAsItIs()
    {
        QFETCH(QString, file);
        QFETCH(QString, last);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, absent);
        TEditorHost h;
        QVERIFY2(DropAndWait(h, BrcTest::DataPath(u"import/"_qs + file), last), qPrintable(Told(h)));
        const QString xml = QString::fromUtf8(h.Saved());
        for (const QString& part : stored)
            QVERIFY2(xml.contains(part), qPrintable(part + u" in "_qs + xml));
        for (const QString& part : absent)
            QVERIFY2(!xml.contains(part), qPrintable(part + u" in "_qs + xml));
        QCOMPARE(xml.count(u"<table "_qs), file.contains(u"table"_qs) ? 1 : 0);
        QCOMPARE(Told(h), QString());
    }

    // An RTF file cut short (LibreOffice's, at 60 % of its bytes) goes in
    // as far as it goes, and the person is told that it ended early.
    void rtfCutShortIsTold()
    {
        const QByteArray whole = Fixture(QStringLiteral("lo_diary.rtf"));
        QVERIFY(!whole.isEmpty());
        QTemporaryDir dir;
        const QString file
            = Write(dir.filePath(QStringLiteral("cut.rtf")), whole.left(whole.size() * 6 / 10));
        TEditorHost h;
        QVERIFY2(DropAndWait(h, file, u"Entry 17: the weather was fine and the work went on as planned."_qs),
            qPrintable(Told(h)));
        QVERIFY(h.Find(u"Entry 19"_qs) < 0);
        QCOMPARE(h.H.Ui.Messages.size(), 0);
        QCOMPARE(h.H.Ui.Toasts.size(), 1);
        QVERIFY2(
            h.H.Ui.Toasts.first().Msg.startsWith(u"Not all of the file \"cut.rtf\" could be read: it ends "
                                                 "early, cut off before its end"_qs),
            qPrintable(Told(h)));
    }

    // A Word file whose footnotes cannot be read goes in without them; the
    // person is told, the file and its part named. So is a mark of a note
    // the file does not hold.
    void wordNotesThatCannotBeReadAreTold_data() { MmDocxNoticeRows(); }
    void wordNotesThatCannotBeReadAreTold()
    {
        QFETCH(QString, file);
        QFETCH(QString, notice);
        TEditorHost h;
        QVERIFY2(DropAndWait(h, BrcTest::DataPath(u"import/"_qs + file), u"more body text."_qs),
            qPrintable(Told(h)));
        QVERIFY2(h.Doc()->toPlainText().endsWith(MmDocxNoticeBodyText()), qPrintable(h.Doc()->toPlainText()));
        QVERIFY(!h.Saved().contains("<note "));
        QCOMPARE(h.H.Ui.Messages.size(), 0);
        QCOMPARE(h.H.Ui.Toasts.size(), 1);
        QVERIFY2(h.H.Ui.Toasts.first().Msg.startsWith(notice), qPrintable(Told(h)));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorImportWhole)
#include "tst_DocEditorImportWhole.moc"
