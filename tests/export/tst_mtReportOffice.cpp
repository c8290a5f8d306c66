/*
 * Exports a small map to office files and checks that LibreOffice can produce or read them.
 * initTestCase() looks for the program and builds the map that the tests share through FMap; when
 * the program is missing, its skip keeps the other tests from running. One test checks the kind of
 * an .xls file, the other has an .odt file converted to plain text and looks for the caption and
 * the header in it.
 */
#include "BrcTest.h"

#include "export/report/mtExportWithReportU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// The report's office files as LibreOffice reads them (skipped without it).
class TestmtReportOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TMindMap> FMap;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    TMMExportParams Params(TMMExportType aType) const
    {
        TMMExportParams p;
        p.MindMap = FMap.get();
        p.ExportType = aType;
        p.PageHeader = QStringLiteral("Plan 2025");
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TmtReportExporter::FindOffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the office round trips are not checked");
        FMap = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(FMap.get());
        TmmTopic* root = FMap->AddRootTopic();
        root->SetShapeText(QStringLiteral("Plan"));
        auto* a = new TmmTopic(FMap.get());
        a->SetSide(msRight);
        root->InsertSubTopicBefore(a, nullptr);
        a->SetShapeText(QStringLiteral("Scope & <goals>"));
        a->Numbering().SetNumberingString(QStringLiteral("1.2"));
    }

    void xlsThroughLibreOffice()
    {
        // Spreadsheets need LibreOffice Calc, a package of its own.
        const QDir program = QFileInfo(QFileInfo(TmtReportExporter::FindOffice()).canonicalFilePath()).dir();
        if (!program.exists(QStringLiteral("libsclo.so")))
            QSKIP("LibreOffice Calc is not installed: the spreadsheet round trip is not checked");
        const QString file = Path(QStringLiteral("r.xls"));
        TmtReportExporter().ExportToFile(Params(etXls), file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An OLE2 compound file.
        QCOMPARE(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));
    }

    void odtOpensInLibreOffice()
    {
        const QString odt = Path(QStringLiteral("r.odt"));
        TmtReportExporter().ExportToFile(Params(etOdt), odt);
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        // A profile of its own inside FDir keeps the run apart from the user's settings and from
        // an office already open. The conversion writes r.txt, named after r.odt, into the same
        // folder.
        p.start(TmtReportExporter::FindOffice(),
            { QStringLiteral("-env:UserInstallation=")
                    + QUrl::fromLocalFile(Path(QStringLiteral("profile"))).toString(),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
                QStringLiteral("--outdir"), FDir.path(), odt });
        QVERIFY(p.waitForFinished(240000));
        QFile txt(Path(QStringLiteral("r.txt")));
        // If no text file came out, the program's own output becomes the failure message.
        QVERIFY2(txt.open(QIODevice::ReadOnly), p.readAll().constData());
        const QString text = QString::fromUtf8(txt.readAll());
        // The ampersand and angle brackets must survive escaping on export and decoding on import.
        QVERIFY2(text.contains(u"1.2 Scope & <goals>"_qs), qPrintable(text));
        QVERIFY(text.contains(u"Plan 2025"_qs));
    }
};

BRC_TEST_MAIN(TestmtReportOffice)
#include "tst_mtReportOffice.moc"
