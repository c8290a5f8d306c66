// Content read for an editor from outside (storage/import): the editor's
// limits taken as "more than", RTF's footnotes and endnotes kept as the
// editor's notes, and Markdown that would cost Qt's reader far more than its
// size refused.

#include "BrcTest.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/import/mmRichImportU.h"

#include <QRegularExpression>
#include <QTextDocument>

class TestmmRichImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A text of exactly the most characters the editor takes goes in; one
    // character more is refused with the limit named.
    void characterLimitIsMoreThan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        QTest::newRow("text, one line of 20")
            << int(TmmRichKind::Text) << QByteArray("abcdefghijklmnopqrst") << true;
        QTest::newRow("text, one line of 21")
            << int(TmmRichKind::Text) << QByteArray("abcdefghijklmnopqrstu") << false;
        QTest::newRow("text, two lines of 20")
            << int(TmmRichKind::Text) << QByteArray("abcdefghi\nklmnopqrst") << true;
        QTest::newRow("HTML, 20") << int(TmmRichKind::Html) << QByteArray("<p>abcdefghi</p><p>klmnopqrst</p>")
                                  << true;
        QTest::newRow("HTML, 21") << int(TmmRichKind::Html)
                                  << QByteArray("<p>abcdefghij</p><p>klmnopqrst</p>") << false;
        QTest::newRow("RTF, 20") << int(TmmRichKind::Rtf) << QByteArray("{\\rtf1 abcdefghijklmnopqrst}")
                                 << true;
    }
    void characterLimitIsMoreThan()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        TmmRichImportLimits limits;
        limits.MaxCharacters = 20;
        try {
            const auto doc = TmmRichImport::Read(content, TmmRichKind(kind), QStringLiteral("a.txt"), limits);
            QVERIFY2(taken, qPrintable(doc->toPlainText()));
        } catch (const EmmRichImportError& e) {
            QVERIFY2(!taken, e.what());
            QCOMPARE(QString::fromUtf8(e.what()),
                u"The file \"a.txt\" is too large to insert: it has more than 20 characters, the most the "
                "editor takes at once."_qs);
        }
    }

    // RTF's footnotes and endnotes become the editor's notes, each with its
    // text where its mark stood; a reader for an editor without notes
    // leaves them out as before.
    void rtfNotes_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document editor")
            << true
            << u"<t>Said</t><note kind=\"f\"><p><t>Below the page.</t></p></note><t> and done</t><note "
               "kind=\"e\"><p><t>At the very end.</t></p></note><t>.</t>"_qs;
        QTest::newRow("no notes") << false << u"<t>Said and done.</t>"_qs;
    }
    void rtfNotes()
    {
        QFETCH(bool, keep);
        QFETCH(QString, expected);
        const QByteArray rtf
            = "{\\rtf1\\ansi Said{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Below "
              "the page.} and done{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} "
              "At the very end.}.\\par}";
        TmmRichImportLimits limits;
        limits.KeepNotes = keep;
        const auto doc = TmmRichImport::Read(rtf, TmmRichKind::Rtf, QStringLiteral("notes.rtf"), limits);
        const QString xml = QString::fromUtf8(TmmDocXml::Write(doc.get()));
        QString runs = xml;
        runs.remove(QRegularExpression(QStringLiteral(" (size|font|s|sn)=\"[^\"]*\"")));
        QVERIFY2(runs.contains(expected), qPrintable(runs));
    }

    // Markdown whose marks of emphasis would cost Qt's reader minutes is
    // refused at once; a long document of ordinary formatting is read.
    void markdownMarks_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<bool>("taken");
        QTest::newRow("4,000 open emphasis marks") << QByteArray("*a").repeated(4000) << false;
        QTest::newRow("4,000 lines of one paragraph, each opening emphasis")
            << QByteArray("*a\n").repeated(4000) << false;
        QTest::newRow("the same marks in a code block") << "```\n" + QByteArray("*a\n").repeated(4000)
                + "```\n" << true;
        QTest::newRow("a table of 300 rows of ten bold cells")
            << "|" + QByteArray(" c |").repeated(10) + "\n|" + QByteArray("---|").repeated(10) + "\n"
                + QByteArray("|" + QByteArray(" **x** |").repeated(10) + "\n").repeated(300)
            << true;
        QTest::newRow("a list of 400 formatted items")
            << QByteArray("- **bold** and *italic* and `code` and [a link](http://x)\n").repeated(400)
            << true;
    }
    void markdownMarks()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(bool, taken);
        try {
            TmmRichImport::Read(
                markdown, TmmRichKind::Markdown, QStringLiteral("marks.md"), TmmRichImportLimits());
            QVERIFY(taken);
        } catch (const EmmRichImportError& e) {
            QVERIFY2(!taken, e.what());
            QCOMPARE(QString::fromUtf8(e.what()),
                u"The file \"marks.md\" is too large to insert: its paragraphs hold more emphasis and code "
                "marks than the editor reads at once."_qs);
        }
    }
};

BRC_TEST_MAIN(TestmmRichImport)
#include "tst_mmRichImport.moc"
