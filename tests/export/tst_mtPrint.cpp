#include "BrcTest.h"
#include "ExportTestSupport.h"

#include "export/print/mtMapPictureU.h"
#include "export/print/mtPrintMapU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/mtUiServices.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The media boxes of a PDF (points), page by page.
QList<QSizeF> MediaBoxes(const QByteArray& aPdf)
{
    QList<QSizeF> out;
    static const QRegularExpression re(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    auto it = re.globalMatch(QString::fromLatin1(aPdf));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

QImage Picture(int aWidth, int aHeight)
{
    QImage img(aWidth, aHeight, QImage::Format_RGB32);
    img.fill(Qt::blue);
    return img;
}
}

class TestmtPrint : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    void cleanup()
    {
        TmtPrintMM::SetHasPrinterOverride(-1);
        FUi.Messages.clear();
    }

    void pageOfPicture_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("wmm");
        QTest::addColumn<double>("hmm");
        QTest::newRow("wide") << 10.0 << 7.5 << true << 274.0 << 210.5;
        QTest::newRow("tall") << 5.0 << 8.0 << false << 147.0 << 223.2;
        QTest::newRow("square is portrait") << 4.0 << 4.0 << false << 121.6 << 121.6;
    }
    void pageOfPicture()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, landscape);
        QFETCH(double, wmm);
        QFETCH(double, hmm);
        const TmtMapPrintPage p = MmMapPrintPage(w, h);
        QCOMPARE(p.Landscape, landscape);
        QVERIFY(qAbs(p.WidthMm - wmm) < 1e-9);
        QVERIFY(qAbs(p.HeightMm - hmm) < 1e-9);
    }

    // Scale mode prints one sheet of the picture's size plus margins.
    void scaleModePrintsOneSheet_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::newRow("landscape") << 10.0 << 7.5;
        QTest::newRow("portrait") << 5.0 << 8.0;
    }
    void scaleModePrintsOneSheet()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        const QString file = Path(QStringLiteral("scale.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            QCOMPARE(
                TmtPrintMM::PrintTo(&printer, Picture(int(w * 50), int(h * 50)), u"Plan"_qs, pmScale, h, w),
                1);
        }
        const QList<QSizeF> boxes = MediaBoxes(ReadAll(file));
        QCOMPARE(boxes.size(), 1);
        const TmtMapPrintPage p = MmMapPrintPage(w, h);
        QVERIFY2(qAbs(boxes[0].width() - p.WidthMm / 25.4 * 72) < 1.0,
            qPrintable(QString::number(boxes[0].width())));
        QVERIFY2(qAbs(boxes[0].height() - p.HeightMm / 25.4 * 72) < 1.0,
            qPrintable(QString::number(boxes[0].height())));
    }

    // Split mode cuts a large picture at its own size over sheets of the printer's paper.
    void splitModeCutsIntoSheets()
    {
        const QString file = Path(QStringLiteral("split.pdf"));
        int sheets = 0;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            sheets = TmtPrintMM::PrintTo(&printer, Picture(2000, 1400), u"Plan"_qs, pmSplit, 14, 20);
        }
        // 20 x 14 in on landscape A4 less 10 mm margins (10.9 x 7.48 in): 2 x 2 sheets.
        QCOMPARE(sheets, 4);
        QCOMPARE(MediaBoxes(ReadAll(file)).size(), 4);
    }

    // With blank margins kept the content is centred on the page first and the
    // whole page is drawn; without them nothing moves.
    void wholePageCentresTheContent_data()
    {
        QTest::addColumn<bool>("ignoreBlank");
        QTest::newRow("whole page") << false;
        QTest::newRow("used area only") << true;
    }
    void wholePageCentresTheContent()
    {
        QFETCH(bool, ignoreBlank);
        TMindMap map(true, true);
        {
            TmtUpdateScope scope(&map);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Plan"));
            map.SetPageWidth(10);
            map.SetPageHeight(8);
        }
        // The topic pushed towards the top-left corner: 1 inch from it.
        {
            const TFloatRect r = map.GetRootTopic()->GetRectF();
            map.MoveOrigin(1 - r.Left, 1 - r.Top);
        }
        const TFloatRect before = map.GetRootTopic()->GetRectF();
        QVERIFY(qAbs(before.Left - 1) < 0.01);
        const TmtMapPicture pic = MmRenderMapPicture(&map, 96, true, ignoreBlank);
        const TFloatRect after = map.GetRootTopic()->GetRectF();
        if (ignoreBlank) {
            QVERIFY(qAbs(after.Left - 1) < 0.01 && qAbs(after.Top - 1) < 0.01);
            return;
        }
        pic.Image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/map-page-centred.png"));
        // Equal blank space left and right, above and below, on a 10 x 8 inch page.
        QVERIFY2(qAbs(after.Left - (10 - after.Right)) < 0.01, qPrintable(QString::number(after.Left)));
        QVERIFY2(qAbs(after.Top - (8 - after.Bottom)) < 0.01, qPrintable(QString::number(after.Top)));
        QVERIFY(qAbs(pic.WidthInch - 10) < 0.02);
        QVERIFY(qAbs(pic.HeightInch - 8) < 0.02);
    }

    // The picture of the used area at twice the screen's resolution, on white when asked.
    void mapPicture()
    {
        TMindMap map(true, true);
        {
            TmtUpdateScope scope(&map);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Plan"));
        }
        const TFloatRect r = map.GetRootTopic()->GetRectF();
        QVERIFY(r.Right > r.Left && r.Bottom > r.Top);
        const TmtMapPicture pic = MmRenderMapPicture(&map, 192, true, true);
        QVERIFY(!pic.Image.isNull());
        QVERIFY(qAbs(pic.WidthInch - (std::min<double>(r.Left, 0.2) + r.Right - r.Left + 0.2)) < 0.02);
        QVERIFY(qAbs(pic.Image.width() / pic.WidthInch - 192) < 0.5);
        QCOMPARE(pic.Image.pixelColor(0, 0), QColor(Qt::white));
        pic.Image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/map-picture.png"));

        // Printing it: the no-printer message first; then a preview through the host.
        TmtPrintMM::SetHasPrinterOverride(0);
        QVERIFY(!TmtPrintMM::PrintMindMap(&map, pmScale, 200, false, true, true));
        QCOMPARE(FUi.Messages.size(), 1);
        int painted = 0;
        TmtReportExporter::SetPreviewHost([&](const QString&, const std::function<void(QPrinter*)>& aPaint) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Path(QStringLiteral("map.pdf")));
            aPaint(&printer);
            ++painted;
        });
        QVERIFY(TmtPrintMM::PrintMindMap(&map, pmScale, 200, true, true, true));
        TmtReportExporter::SetPreviewHost({});
        QCOMPARE(painted, 1);
        QCOMPARE(MediaBoxes(ReadAll(Path(QStringLiteral("map.pdf")))).size(), 1);
    }

    // The cover picture holds topics left of and above the page's origin (a
    // map made elsewhere), and a map too wide for a full-size picture still
    // gets one, drawn smaller.
    void coverPictureHoldsTheWholeMap()
    {
        TMindMap map(true, true);
        TmmTopic* far = nullptr;
        {
            TmtUpdateScope scope(&map);
            TmmTopic* root = map.AddRootTopic();
            root->SetShapeText(QStringLiteral("Plan"));
        }
        far = ExportTestAddChild(map, map.GetRootTopic(), QStringLiteral("Far"));
        // Placed as a map made elsewhere opens: the page is not fitted to them.
        map.SetEnableCheckNeedRecalcPageSize(false);
        {
            TmtUpdateScope scope(&map);
            map.GetRootTopic()->SetLeft(-3);
            map.GetRootTopic()->SetTop(-2);
            far->SetLeft(2);
            far->SetTop(1);
        }
        const TFloatRect r = map.GetRootTopic()->GetRectF();
        QVERIFY(r.Left < -2.9f && r.Top < -1.9f);
        const TFloatRect f = far->GetRectF();
        double w = 0, h = 0;
        QString file = MmSaveMapPictureWithoutBlankMargin(&map, w, h);
        QVERIFY(!file.isEmpty());
        QImage cover(file);
        QFile::remove(file);
        cover.save(QCoreApplication::applicationDirPath() + QStringLiteral("/cover-left-of-origin.png"));
        // From 0.2 inch left of and above Plan to 0.2 inch beyond both topics.
        QVERIFY2(
            qAbs(w - (std::max(f.Right, r.Right) - r.Left + 0.4)) < 0.05, qPrintable(QString::number(w)));
        QVERIFY2(qAbs(h - (std::max(f.Bottom, r.Bottom) - std::min(f.Top, r.Top) + 0.4)) < 0.05,
            qPrintable(QString::number(h)));
        // Plan's frame is drawn near the picture's left edge.
        bool drawn = false;
        const int row = int(cover.height() * (0.2 + (r.Bottom - r.Top) / 2) / h);
        for (int x = 0; x < cover.width() / 4 && !drawn; ++x)
            drawn = cover.pixelColor(x, row) != QColor(Qt::white);
        QVERIFY(drawn);

        // At a resolution where the picture would pass the largest size
        // (as a map of thousands of topics does), the cover is drawn
        // smaller instead of being left out; it still covers the same inches.
        const TmtMapPicture big = MmRenderMapPicture(&map, 15000, true, true, CoverPictureMaxSide);
        QVERIFY(!big.Image.isNull());
        // (a pixel or two of rounding at the edges)
        QVERIFY(std::max(big.Image.width(), big.Image.height()) <= CoverPictureMaxSide + 2);
        QVERIFY2(qAbs(big.WidthInch - w) < 0.05, qPrintable(QString::number(big.WidthInch)));
    }

    // Without a printer: the message says so and offers a PDF file; declined,
    // nothing is printed; accepted, the chosen file holds the printed page.
    void noPrinterOffersPdf_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("declined") << false;
        QTest::newRow("pdf file") << true;
    }
    void noPrinterOffersPdf()
    {
        QFETCH(bool, accept);
        TmtPrintMM::SetHasPrinterOverride(0);
        const QString png = Path(QStringLiteral("map.png"));
        QVERIFY(Picture(100, 80).save(png));
        const QString pdf = Path(accept ? QStringLiteral("Plan.pdf") : QStringLiteral("Declined.pdf"));
        FUi.MessageAnswers = { accept ? mrYes : mrNo };
        FUi.FileAnswers = { pdf };
        QCOMPARE(TmtPrintMM().PrintMMBmp(png, u"Plan"_qs, false, pmScale, 0.8, 1.0), accept);
        QVERIFY(!FUi.Messages.isEmpty());
        QCOMPARE(FUi.Messages[0].Text,
            u"You need at least one printer installed to perform this action!\n\nNo printer is installed. Print into a PDF file instead?"_qs);
        QCOMPARE(QFileInfo::exists(pdf), accept);
        if (accept) {
            QVERIFY(ReadAll(pdf).startsWith("%PDF"));
            QCOMPARE(MediaBoxes(ReadAll(pdf)).size(), 1);
        }
        // Nothing else is left in the folder (no temporary file).
        QCOMPARE(QDir(FDir.path()).entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden),
            QStringList());
        FUi.MessageAnswers.clear();
        FUi.FileAnswers.clear();
    }

    void unreadablePictureSaysNotEnoughResources()
    {
        TmtPrintMM::SetHasPrinterOverride(1);
        QVERIFY(!TmtPrintMM().PrintMMBmp(Path(QStringLiteral("none.png")), u"Plan"_qs, false, pmScale, 1, 1));
        QCOMPARE(FUi.Messages.size(), 1);
        QVERIFY(FUi.Messages[0].Text.startsWith(u"Your system does not have enough resource to print"_qs));
    }

    // The preview draws the scaled picture through the shell's preview host.
    void previewGoesThroughHost()
    {
        const QString png = Path(QStringLiteral("map2.png"));
        QVERIFY(Picture(100, 80).save(png));
        const QString file = Path(QStringLiteral("preview.pdf"));
        QString title;
        TmtReportExporter::SetPreviewHost(
            [&](const QString& aTitle, const std::function<void(QPrinter*)>& aPaint) {
                title = aTitle;
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                aPaint(&printer);
            });
        QVERIFY(TmtPrintMM().PrintMMBmp(png, u"Plan 2025"_qs, true, pmScale, 0.8, 1.0));
        TmtReportExporter::SetPreviewHost({});
        QCOMPARE(title, u"Plan 2025"_qs);
        QCOMPARE(MediaBoxes(ReadAll(file)).size(), 1);
        QVERIFY(FUi.Messages.isEmpty());
    }
};

BRC_TEST_MAIN(TestmtPrint)
#include "tst_mtPrint.moc"
