// The PowerPoint and Word exports as LibreOffice opens them (skipped, saying
// so, when LibreOffice is not installed): the files convert to PDF with the
// expected pages, whose pictures are kept in the build folder to look at
// ("office_pages/"); Writer reads the numbered paragraphs; the older binary
// formats are real Office files. LibreOffice starts slowly, so the files are
// converted together where they can be.

#include "BrcTest.h"
#include "FileLimitTestSupport.h"
#include "OfficeTestSupport.h"
#include "ReaderTestSupport.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/ExportWordForm.h"
#include "export/office/KzMsOfficeUtilsU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstring>

class TestmtOfficeLibreOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }
    int FManySlides = 0;

    // aFiles converted by LibreOffice with aFilter into the folder "out".
    void Convert(const QStringList& aFiles, const QString& aFilter)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TKzMsOfficeUtils::FindOffice(),
            QStringList { QStringLiteral("-env:UserInstallation=")
                    + QUrl::fromLocalFile(Path(QStringLiteral("profile"))).toString(),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), aFilter,
                QStringLiteral("--outdir"), Path(QStringLiteral("out")) }
                + aFiles);
        p.waitForFinished(240000);
    }
    QString Out(const QString& aName) const { return Path(QStringLiteral("out/")) + aName; }

    // The pages of aPdf as pictures in the build folder (office_pages/<aName>-N.png); their count.
    int Pages(const QString& aPdf, const QString& aName)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/office_pages");
        QDir().mkpath(dir);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            return -1;
        QProcess::execute(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), aPdf, dir + u'/' + aName });
        return int(QDir(dir).entryList({ aName + QStringLiteral("-*.png") }).size());
    }

    QString PdfText(const QString& aPdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { aPdf, QStringLiteral("-") });
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TKzMsOfficeUtils::FindOffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the exports are not opened in LibreOffice");
        TOfficeFixture fx;
        TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, Path(QStringLiteral("plan.pptx")));
        TfrmExportWord::WriteWordDocument(fx.Map.get(), false, Path(QStringLiteral("plandoc.docx")));
        // A body that fills its slide, some items on two lines.
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* many = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Many"));
        for (int i = 1; i <= 40; ++i)
            ExportTestAddChild(*map, many,
                i % 7 == 0
                    ? QStringLiteral("Item %1 with a longer text that needs a second line on the slide "
                                     "because it does not fit on one")
                          .arg(i)
                    : QStringLiteral("Item %1").arg(i));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, Path(QStringLiteral("many.pptx")));
        FManySlides = int(ReadPresentation(Path(QStringLiteral("many.pptx"))).size());
        // A caption of sixty words over six sub-topics; a central topic of two lines.
        auto wordy = ExportTestMap(QStringLiteral("Plan\r\n2025"));
        QStringList words;
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("word%1").arg(i);
        TmmTopic* big = ExportTestAddChild(*wordy, wordy->GetRootTopic(), words.join(u' '));
        for (int i = 1; i <= 6; ++i)
            ExportTestAddChild(*wordy, big, QStringLiteral("Sub-topic %1").arg(i));
        ExportTestArrange(*wordy);
        TfrmExportPPT::WritePresentation(wordy.get(), 1.0f, Path(QStringLiteral("wordy.pptx")));
        Convert({ Path(QStringLiteral("plan.pptx")), Path(QStringLiteral("many.pptx")),
                    Path(QStringLiteral("plandoc.docx")), Path(QStringLiteral("wordy.pptx")) },
            QStringLiteral("pdf"));
    }

    // The words of page aPage of a PDF with their top edges, as pdftotext lays them out.
    QList<std::pair<QString, double>> Words(const QString& aPdf, int aPage)
    {
        const QString html = ReaderRun(QStringLiteral("pdftotext"),
            { QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(aPage), QStringLiteral("-l"),
                QString::number(aPage), aPdf, QStringLiteral("-") });
        QList<std::pair<QString, double>> out;
        static const QRegularExpression re(
            QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            out.append({ m.captured(2), m.captured(1).toDouble() });
        }
        return out;
    }

    void presentationOpensInImpress()
    {
        QVERIFY2(QFile::exists(Out(QStringLiteral("plan.pdf"))),
            "LibreOffice Impress did not open the presentation");
        const int pages = Pages(Out(QStringLiteral("plan.pdf")), QStringLiteral("plan-pptx"));
        if (pages < 0)
            QSKIP("pdftoppm (poppler-utils) is not installed: the pages are not counted");
        QCOMPARE(pages, 5);
        const QString text = PdfText(Out(QStringLiteral("plan.pdf")));
        for (const char* t : { "Plan 2025", "Goals", "Two engineers", "Backend", "Wrap up" })
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
    }

    // A full body continues on the next slide; no slide runs over (a page per slide).
    void continuationSlidesFit()
    {
        QVERIFY(QFile::exists(Out(QStringLiteral("many.pdf"))));
        const int pages = Pages(Out(QStringLiteral("many.pdf")), QStringLiteral("many-pptx"));
        if (pages < 0)
            QSKIP("pdftoppm (poppler-utils) is not installed: the pages are not counted");
        QVERIFY(FManySlides >= 4);
        QCOMPARE(pages, FManySlides);
    }

    // Continuation slides show no title: their first line is an item of the
    // body; the lines of a two-line central topic make one title line.
    void titlesAsImpressShowsThem()
    {
        if (!ReaderHas(QStringLiteral("pdftotext")))
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString many = Out(QStringLiteral("many.pdf"));
        QVERIFY(FManySlides >= 4);
        // The text of a page without the bullets pdftotext puts first.
        const auto text = [&](int aPage) {
            QStringList lines = ReaderLines(ReaderPdfText(many, aPage));
            lines.removeAll(QStringLiteral("\u2022"));
            return lines;
        };
        QCOMPARE(text(2).value(0), u"Many"_qs);
        for (int page = 3; page <= FManySlides; ++page)
            QVERIFY2(text(page).value(0).startsWith(u"Item "),
                qPrintable(QString::number(page) + u": " + text(page).join(u'|')));
        const QStringList first = ReaderLines(ReaderPdfText(Out(QStringLiteral("wordy.pdf")), 1));
        QCOMPARE(first.value(0), u"Plan 2025"_qs);
    }

    // A caption of sixty words leaves its sub-topics a readable body: all
    // six below the title, a line of body text apart.
    void aLongCaptionLeavesTheBodyRoom()
    {
        if (!ReaderHas(QStringLiteral("pdftotext")))
            QSKIP("pdftotext (poppler-utils) is not installed");
        Pages(Out(QStringLiteral("wordy.pdf")), QStringLiteral("wordy-pptx"));
        const QList<std::pair<QString, double>> words = Words(Out(QStringLiteral("wordy.pdf")), 2);
        double titleBottom = -1;
        QList<double> items;
        for (const auto& [word, top] : words) {
            if (word == u"word60")
                titleBottom = top;
            else if (word == u"Sub-topic")
                items << top;
        }
        QVERIFY2(titleBottom >= 0, "the title's last word is not on the slide");
        QCOMPARE(items.size(), 6);
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY2(items[i] > titleBottom, qPrintable(QString::number(items[i])));
            // Body text is 24 points: its lines stand at least 20 points apart.
            if (i > 0)
                QVERIFY2(items[i] - items[i - 1] >= 20, qPrintable(QString::number(items[i] - items[i - 1])));
        }
    }

    void wordDocumentOpensInWriter()
    {
        QVERIFY2(QFile::exists(Out(QStringLiteral("plandoc.pdf"))),
            "LibreOffice Writer did not open the document");
        Pages(Out(QStringLiteral("plandoc.pdf")), QStringLiteral("plan-docx"));
        Convert({ Path(QStringLiteral("plandoc.docx")) }, QStringLiteral("txt:Text"));
        QFile f(Out(QStringLiteral("plandoc.txt")));
        QVERIFY2(f.open(QIODevice::ReadOnly), "LibreOffice Writer did not open the document");
        QStringList lines;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        // Writer shows the numbers of the list levels.
        QCOMPARE(lines,
            (QStringList { u"Plan 2025"_qs, u"1. Goals"_qs, u"1.1. Grow"_qs, u"1.2. Hire"_qs,
                u"1.2.1. Two engineers"_qs, u"1.2.1.1. Backend"_qs, u"2. Budget"_qs, u"2.1. Travel"_qs,
                u"2.2. Tools"_qs, u"3. Risks"_qs, u"3.1. Delays"_qs, u"4. Wrap up"_qs }));
    }

    void olderFormatsAreOfficeFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ppt") << "plan.ppt";
        QTest::newRow("doc") << "plan.doc";
    }
    void olderFormatsAreOfficeFiles()
    {
        QFETCH(QString, name);
        TOfficeFixture fx;
        const QString file = Path(name);
        if (name.endsWith(u".ppt"))
            TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, file);
        else
            TfrmExportWord::WriteWordDocument(fx.Map.get(), false, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An OLE2 compound file, the container of the old Office formats.
        QCOMPARE(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));
    }

    // A .ppt export where the disk takes no more (here a file-size limit
    // just above the presentation LibreOffice converts) fails with the
    // system's reason, and leaves no file.
    void pptWithoutRoomSaysWhy()
    {
        TOfficeFixture fx;
        const QString pptx = Path(QStringLiteral("room.pptx"));
        TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, pptx);
        const QString file = Path(QStringLiteral("room.ppt"));
        QString error;
        {
            TFileSizeLimit limit(rlim_t(QFileInfo(pptx).size() + 1024));
            QVERIFY(limit.IsSet());
            try {
                TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, file);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QVERIFY(!QFile::exists(file));
    }
};

BRC_TEST_MAIN(TestmtOfficeLibreOffice)
#include "tst_mtOfficeLibreOffice.moc"
