// The PDF export's pages as pdftotext reads them: a long document that
// mixes text sizes, line spacings, lists and tables has each of its lines on
// one page only.

#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "ReaderTestSupport.h"

#include <QList>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <map>

class TestMtExportPdfPages : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    // A long document as people write it, some ninety pages of topic
    // documents that mix text sizes, line spacings, numbered lists and
    // tables: every line is on one page only. Each word is numbered, so a
    // line found at the foot of one page and again at the head of the next
    // shows as its words found twice; each list number is there once per list.
    void pdfMixedDocumentLinesAreOnOnePage()
    {
        if (!ReaderHas(QStringLiteral("pdftotext")) || !ReaderHas(QStringLiteral("pdfinfo")))
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        int words = 0;
        const auto next = [&](int aCount) {
            QStringList w;
            for (int i = 0; i < aCount; ++i)
                w << QStringLiteral("w%1").arg(++words, 5, 10, QLatin1Char('0'));
            return w.join(u' ');
        };
        // Point sizes taken in turn, so that runs of several sizes share lines.
        const double sizes[] = { 8, 9, 10, 11, 12, 14, 16, 20, 24 };
        int turn = 0;
        const auto size = [&] {
            QTextCharFormat f;
            f.setFontPointSize(sizes[(turn += 4) % 9]);
            return f;
        };
        const int topics = 60, items = 4;
        for (int t = 1; t <= topics; ++t) {
            TmmTopic* topic = ExportTestAddChild(*map, root, QStringLiteral("Part %1").arg(t));
            QTextDocument doc;
            QTextCursor c(&doc);
            for (int k = 0; k < 3; ++k) {
                QTextBlockFormat para;
                para.setBottomMargin(6);
                if (k == 1)
                    para.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
                else if (k == 2 && t % 3 == 0)
                    para.setLineHeight(14, QTextBlockFormat::FixedHeight);
                else if (k == 2 && t % 3 == 1)
                    para.setLineHeight(30, QTextBlockFormat::MinimumHeight);
                if (k > 0)
                    c.insertBlock(para, QTextCharFormat());
                else
                    c.setBlockFormat(para);
                for (int run = 0; run < 3 + (t + k) % 3; ++run)
                    c.insertText(next(6 + (t * 7 + run * 5) % 24) + u' ', size());
            }
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
            c.createList(QTextListFormat::ListDecimal);
            for (int i = 0; i < items; ++i) {
                if (i > 0)
                    c.insertBlock();
                c.insertText(next(4 + (t * 11 + i * 9) % 30), size());
            }
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
            c.setBlockFormat(QTextBlockFormat());
            if (t % 2 == 0) {
                QTextTableFormat tf;
                tf.setBorder(1);
                tf.setCellPadding(3);
                QTextTable* table = c.insertTable(3 + t % 4, 3, tf);
                for (int r = 0; r < table->rows(); ++r)
                    for (int col = 0; col < 3; ++col) {
                        QTextTableCell cell = table->cellAt(r, col);
                        if (col == 1) {
                            QTextCharFormat middle = cell.format();
                            middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                            cell.setFormat(middle);
                        }
                        cell.firstCursorPosition().insertText(next(2 + (t + r * 5 + col * 3) % 12), size());
                    }
            }
            topic->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
        }
        ExportTestArrange(*map);
        const QString path
            = ExportTestWrite(map.get(), { root }, netPdf, FDir.filePath(QStringLiteral("mixed.pdf")));
        const int pages = ReaderPdfPages(path);
        QVERIFY2(pages >= 60, qPrintable(QString::number(pages)));
        const QStringList texts = ReaderPdfText(path).split(u'\f');
        static const QRegularExpression word(QStringLiteral("w\\d{5}"));
        static const QRegularExpression number(QStringLiteral("(?:^|\\s)(\\d+)\\.(?=\\s|$)"));
        std::map<QString, QList<int>> pagesOf;
        std::map<int, int> numbers;
        for (int page = 0; page < texts.size(); ++page) {
            for (const QRegularExpressionMatch& m : word.globalMatch(texts[page]))
                pagesOf[m.captured()].append(page + 1);
            for (const QRegularExpressionMatch& m : number.globalMatch(texts[page]))
                ++numbers[m.captured(1).toInt()];
        }
        QStringList twice;
        for (const auto& [w, on] : pagesOf)
            if (on.size() > 1 && twice.size() < 10)
                twice << w + QStringLiteral(" on pages ") + QString::number(on[0]) + u'+'
                        + QString::number(on[1]);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
        QCOMPARE(int(pagesOf.size()), words);
        QCOMPARE(
            numbers, (std::map<int, int> { { 1, topics }, { 2, topics }, { 3, topics }, { 4, topics } }));
    }
};

BRC_TEST_MAIN(TestMtExportPdfPages)
#include "tst_mtExportPdfPages.moc"
