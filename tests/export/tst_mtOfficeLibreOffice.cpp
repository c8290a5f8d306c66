// The PowerPoint and Word exports as LibreOffice opens them (skipped, saying
// so, when LibreOffice is not installed): the files convert to PDF with the
// expected pages, whose pictures are kept in the build folder to look at
// ("office_pages/"); the older binary formats are real Office files.

#include "BrcTest.h"
#include "OfficeTestSupport.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/ExportWordForm.h"
#include "export/office/KzMsOfficeUtilsU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

class TestmtOfficeLibreOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // aFile converted by LibreOffice with aFilter into the work folder; the
    // produced file's name.
    QString Convert(const QString& aFile, const QString& aFilter, const QString& aExt)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TKzMsOfficeUtils::FindOffice(),
            { QStringLiteral("-env:UserInstallation=")
                    + QUrl::fromLocalFile(Path(QStringLiteral("profile"))).toString(),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), aFilter,
                QStringLiteral("--outdir"), Path(QStringLiteral("out")), aFile });
        if (!p.waitForFinished(240000))
            return {};
        return Path(QStringLiteral("out/")) + QFileInfo(aFile).completeBaseName() + u'.' + aExt;
    }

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

private Q_SLOTS:
    void initTestCase()
    {
        if (TKzMsOfficeUtils::FindOffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the exports are not opened in LibreOffice");
    }

    void presentationOpensInImpress()
    {
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("plan.pptx"));
        TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, file);
        const QString pdf = Convert(file, QStringLiteral("pdf"), QStringLiteral("pdf"));
        QVERIFY2(QFile::exists(pdf), "LibreOffice Impress did not open the presentation");
        const int pages = Pages(pdf, QStringLiteral("plan-pptx"));
        if (pages < 0)
            QSKIP("pdftoppm (poppler-utils) is not installed: the pages are not counted");
        QCOMPARE(pages, 5);
        // What Impress reads back of the first slides.
        const QString odp = Convert(file, QStringLiteral("odp"), QStringLiteral("odp"));
        TmmZipReader zip;
        zip.OpenFile(odp);
        const QString content = QString::fromUtf8(zip.Extract(zip.IndexOf(QStringLiteral("content.xml"))));
        for (const char* text : { "Plan 2025", "Goals", "Two engineers", "Backend", "Wrap up" })
            QVERIFY2(content.contains(QString::fromUtf8(text)), text);
        QVERIFY(content.contains(QStringLiteral("draw:image")));
    }

    // A body that fills its slide continues on the next one without running
    // over the slide's bottom (the pages are kept to look at).
    void continuationSlidesFit()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* many = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Many"));
        for (int i = 1; i <= 40; ++i)
            ExportTestAddChild(*map, many,
                i % 7 == 0
                    ? QStringLiteral("Item %1 with a longer text that needs a second line on the slide "
                                     "because it does not fit on one")
                          .arg(i)
                    : QStringLiteral("Item %1").arg(i));
        const QString file = Path(QStringLiteral("many.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
        const int slides = int(ReadPresentation(file).size());
        const QString pdf = Convert(file, QStringLiteral("pdf"), QStringLiteral("pdf"));
        QVERIFY(QFile::exists(pdf));
        const int pages = Pages(pdf, QStringLiteral("many-pptx"));
        if (pages >= 0)
            QCOMPARE(pages, slides);
    }

    void wordDocumentOpensInWriter()
    {
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("plan.docx"));
        TfrmExportWord::WriteWordDocument(fx.Map.get(), false, file);
        const QString txt = Convert(file, QStringLiteral("txt:Text"), QStringLiteral("txt"));
        QFile f(txt);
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
        const QString pdf = Convert(file, QStringLiteral("pdf"), QStringLiteral("pdf"));
        QVERIFY(QFile::exists(pdf));
        Pages(pdf, QStringLiteral("plan-docx"));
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
};

BRC_TEST_MAIN(TestmtOfficeLibreOffice)
#include "tst_mtOfficeLibreOffice.moc"
