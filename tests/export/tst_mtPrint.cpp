#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "FileLimitTestSupport.h"

#include "common/mtAppServicesU.h"
#include "export/mtCheckedFileU.h"
#include "export/mtImageExportersU.h"
#include "export/print/mtMapPictureU.h"
#include "export/print/mtPrintJobU.h"
#include "export/print/mtPrintMapU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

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

// The captions of aTopic's branch as "Root(A,B)".
QString TopicTexts(const TmmTopic* aTopic)
{
    QString s = aTopic->GetText().join(u' ');
    QStringList children;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        children << TopicTexts(c);
    return children.isEmpty() ? s : s + u'(' + children.join(u',') + u')';
}

// A picture of pixels in random colours (always the same ones), which no
// compression makes small: every sheet that shows it takes many kilobytes.
QImage Noise(int aWidth, int aHeight)
{
    QImage img(aWidth, aHeight, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < aHeight; ++y)
        for (int x = 0; x < aWidth; ++x)
            img.setPixel(x, y, random.generate() | 0xFF000000u);
    return img;
}

// A print preview host that prints into the PDF file File.
struct TPdfPreview : ImtReportPreviewHost {
    QString File;
    QString Title;
    int Painted = 0;
    void Preview(const QString& aTitle, const std::function<void(QPrinter*)>& aPaint) override
    {
        Title = aTitle;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(File);
        aPaint(&printer);
        ++Painted;
    }
};
} // namespace

class TestmtPrint : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TMindMap> FLargeMap;

    // 100 main topics of 99 sub-topics each: a map far too tall for one sheet.
    TMindMap* LargeMap()
    {
        if (!FLargeMap) {
            FLargeMap = ExportTestMap(QStringLiteral("Plan"));
            TmtUpdateScope scope(FLargeMap.get());
            for (int i = 0; i < 100; ++i) {
                TmmTopic* main = ExportTestAddChild(
                    *FLargeMap, FLargeMap->GetRootTopic(), QStringLiteral("Main %1").arg(i));
                for (int k = 0; k < 99; ++k)
                    ExportTestAddChild(*FLargeMap, main, QStringLiteral("Topic %1.%2").arg(i).arg(k));
            }
        }
        ExportTestArrange(*FLargeMap);
        return FLargeMap.get();
    }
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

    // Scale mode prints one sheet of the printer's paper (the picture
    // plus margins is no paper): a picture that fits at its own size, a
    // larger one scaled down; landscape when wider than high.
    void scaleModePrintsOnThePaper_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("small and wide") << 5.0 << 4.0 << true;
        QTest::newRow("small and tall") << 3.0 << 4.0 << false;
        QTest::newRow("large and wide") << 40.0 << 20.0 << true;
    }
    void scaleModePrintsOnThePaper()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, landscape);
        const QString file = Path(QStringLiteral("scale.pdf"));
        QSizeF paper;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            paper = printer.pageLayout().pageSize().size(QPageSize::Point);
            QCOMPARE(
                TmtPrintMM::PrintTo(&printer, Picture(int(w * 50), int(h * 50)), u"Plan"_qs, pmScale, h, w),
                1);
        }
        const QList<QSizeF> boxes = MediaBoxes(ReadAll(file));
        QCOMPARE(boxes.size(), 1);
        const QSizeF expected = landscape ? paper.transposed() : paper;
        QVERIFY2(qAbs(boxes[0].width() - expected.width()) < 1.0
                && qAbs(boxes[0].height() - expected.height()) < 1.0,
            qPrintable(QStringLiteral("%1 x %2").arg(boxes[0].width()).arg(boxes[0].height())));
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

    // A map of 10,000 topics prints at every offered resolution: asked
    // (after the PDF file) whether it should rather be split, as on one
    // sheet it cannot be read, and printed scaled down onto one sheet of the
    // paper when the person keeps that, without the not-enough-resources
    // message; the sheet is the paper's.
    void aLargeMapPrintsAtEveryResolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("150 dpi") << 150;
        QTest::newRow("200 dpi") << 200;
        QTest::newRow("400 dpi") << 400;
    }
    void aLargeMapPrintsAtEveryResolution()
    {
        QFETCH(int, dpi);
        TMindMap* map = LargeMap();
        TmtPrintMM::SetHasPrinterOverride(0);
        const QString pdf = Path(QStringLiteral("large-%1.pdf").arg(dpi));
        FUi.MessageAnswers = { mrYes, mrNo };
        FUi.FileAnswers = { pdf };
        QVERIFY(TmtPrintMM::PrintMindMap(map, pmScale, dpi, false, true, true));
        QCOMPARE(FUi.Messages.size(), 2); // the PDF file, then the readability
        const QList<QSizeF> boxes = MediaBoxes(ReadAll(pdf));
        QCOMPARE(boxes.size(), 1);
        const QSizeF paper
            = QPrinter(QPrinter::HighResolution).pageLayout().pageSize().size(QPageSize::Point);
        QVERIFY2(qAbs(std::max(boxes[0].width(), boxes[0].height()) - std::max(paper.width(), paper.height()))
                < 1.0,
            qPrintable(QString::number(boxes[0].height())));
        FUi.MessageAnswers.clear();
        FUi.FileAnswers.clear();
    }

    // "Scale to paper" of a map too large to read on one sheet: the warning
    // says how small it would be and offers to split it; Yes splits it over
    // the sheets the warning names, No prints one sheet, Cancel nothing.
    void unreadableScaleAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("sheets"); // -1: the number the warning names; 0: no file
        QTest::newRow("split") << int(mrYes) << -1;
        QTest::newRow("one sheet anyway") << int(mrNo) << 1;
        QTest::newRow("cancel") << int(mrCancel) << 0;
    }
    void unreadableScaleAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, sheets);
        // 300 topics in one column: some 100 inches high.
        auto map = ExportTestMap(QStringLiteral("Plan"));
        {
            TmtUpdateScope scope(map.get());
            TmmTopic* main = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Main"));
            for (int k = 0; k < 300; ++k)
                ExportTestAddChild(*map, main, QStringLiteral("Topic %1").arg(k));
        }
        ExportTestArrange(*map);
        const QString pdf = Path(QStringLiteral("ask-%1.pdf").arg(answer));
        FUi.MessageAnswers = { answer };
        QCOMPARE(TmtPrintMM::PrintMindMap(map.get(), pmScale, 150, false, true, true, pdf), sheets != 0);
        QCOMPARE(FUi.Messages.size(), 1);
        static const QRegularExpression re(QStringLiteral(
            "^Scaled down to one sheet, the map would be printed at ([0-9.]+)% of its size, where its text "
            "cannot be read\\.\n\nPrint it at its own size over (\\d+) sheets instead\\?"));
        const auto m = re.match(FUi.Messages[0].Text);
        QVERIFY2(m.hasMatch(), qPrintable(FUi.Messages[0].Text));
        QVERIFY(m.captured(1).toDouble() > 0 && m.captured(1).toDouble() < 50);
        if (sheets < 0)
            sheets = m.captured(2).toInt();
        QCOMPARE(QFileInfo::exists(pdf), sheets > 0);
        if (sheets > 0)
            QCOMPARE(MediaBoxes(ReadAll(pdf)).size(), sheets);
        FUi.MessageAnswers.clear();
    }

    // How the readability warnings of printing and of the picture export
    // name the share of its size a map is shrunk to: never rounded up, and
    // never "0%" for a share too small for whole per cents.
    void scaleShareReadsAsWritten_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1.0 << QStringLiteral("100%");
        QTest::newRow("half") << 0.5 << QStringLiteral("50%");
        QTest::newRow("just under half") << 0.4999 << QStringLiteral("49%");
        QTest::newRow("a tenth") << 0.1 << QStringLiteral("10%");
        QTest::newRow("a few per cent") << 0.0437 << QStringLiteral("4.3%");
        QTest::newRow("five per cent") << 0.05 << QStringLiteral("5%");
        QTest::newRow("under one per cent") << 0.0087 << QStringLiteral("0.87%");
        QTest::newRow("a hundredth of one per cent") << 0.000123 << QStringLiteral("0.012%");
        QTest::newRow("too small to name") << 1e-7 << QStringLiteral("less than 0.001%");
    }
    void scaleShareReadsAsWritten()
    {
        QFETCH(double, scale);
        QFETCH(QString, text);
        QCOMPARE(MmScaleShareText(scale), text);
    }

    // A print runs under a progress window; cancelled there it stops:
    // nothing is written, nothing is said, nothing is left behind.
    void cancelledPrintWritesNothing()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        for (int i = 0; i < 120; ++i)
            ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Topic %1").arg(i));
        ExportTestArrange(*map);
        int windows = 0;
        const TKzProgressViewFactory old
            = SetKzProgressViewFactory([&](const QString&, TKzProgress& aProgress) {
                  ++windows;
                  // The person presses Cancel as soon as the window shows.
                  QTimer::singleShot(0, [&aProgress] { aProgress.Cancel(); });
                  return std::unique_ptr<IKzProgressView>();
              });
        const QString pdf = Path(QStringLiteral("cancelled.pdf"));
        const bool printed = TmtPrintMM::PrintMindMap(map.get(), pmSplit, 400, false, true, true, pdf);
        SetKzProgressViewFactory(old);
        QVERIFY(!printed);
        QCOMPARE(windows, 1);
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY(FUi.Messages.isEmpty());
        QCOMPARE(QDir(FDir.path()).entryList({ QStringLiteral("cancelled*") }, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // Split mode draws the map a sheet at a time: as many sheets of the
    // paper as the map needs at the resolution, each holding its part.
    void splitModeDrawsSheetBySheet()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        for (int i = 0; i < 120; ++i)
            ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Topic %1").arg(i));
        ExportTestArrange(*map);
        const QString pdf = Path(QStringLiteral("split-map.pdf"));
        QVERIFY(TmtPrintMM::PrintMindMap(map.get(), pmSplit, 150, false, true, true, pdf));
        const QRectF area = MmMapPictureArea(map.get(), true);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setPageOrientation(
            area.width() > area.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QSizeF sheet = printer.pageLayout().paintRect(QPageLayout::Inch).size();
        const int expected = int(std::ceil(area.width() / sheet.width() - 1e-9))
            * int(std::ceil(area.height() / sheet.height() - 1e-9));
        QVERIFY(expected > 1);
        QCOMPARE(MediaBoxes(ReadAll(pdf)).size(), expected);
        QVERIFY(FUi.Messages.isEmpty());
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
        TPdfPreview preview;
        preview.File = Path(QStringLiteral("map.pdf"));
        {
            const TmtServiceScope<ImtReportPreviewHost> scope(&TmtAppServices::ReportPreview, &preview);
            QVERIFY(TmtPrintMM::PrintMindMap(&map, pmScale, 200, true, true, true));
        }
        QCOMPARE(preview.Painted, 1);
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

    // Printing into a PDF file on a disk that fills up (a limit on the size
    // of the files this process writes), asked as a person meets it: no
    // printer, Yes to a PDF file instead, its name, OK to replace the old
    // one. Both ways of printing, the disk full while a sheet is drawn or
    // only at the file's end: the message names the file and says why, the
    // old file stays byte for byte, nothing is left beside it, and the map
    // is as it was.
    void printIntoAFullDiskKeepsTheOldPdf_data()
    {
        QTest::addColumn<bool>("list"); // the outlined list, else the map as it is displayed
        QTest::addColumn<bool>("atEnd"); // full at the file's end only, else on the first sheet
        QTest::newRow("map picture, full on a sheet") << false << false;
        QTest::newRow("map picture, full at the end") << false << true;
        QTest::newRow("outlined list, full on a page") << true << false;
        QTest::newRow("outlined list, full at the end") << true << true;
    }
    void printIntoAFullDiskKeepsTheOldPdf()
    {
        QFETCH(bool, list);
        QFETCH(bool, atEnd);
        auto map = ExportTestMap(QStringLiteral("Plan"));
        for (int i = 0; i < 120; ++i)
            ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Topic %1").arg(i));
        ExportTestArrange(*map);
        const QString before = TopicTexts(map->GetRootTopic());
        double w = 0, h = 0;
        const QString cover = MmSaveMapPictureWithoutBlankMargin(map.get(), w, h);
        QVERIFY(!cover.isEmpty());
        const auto removeCover = qScopeGuard([&] { QFile::remove(cover); });
        const QString tag = QStringLiteral("%1-%2").arg(list ? u"list"_qs : u"map"_qs).arg(atEnd);
        const auto print = [&](const QString& aPdf) {
            TmtPrintMM::SetHasPrinterOverride(0);
            FUi.MessageAnswers = { mrYes, mrOk }; // a PDF file instead; replace it
            FUi.FileAnswers = { aPdf };
            FUi.Messages.clear();
            if (!list)
                return TmtPrintMM::PrintMindMap(map.get(), pmSplit, 150, false, true, true);
            TMMExportParams p;
            p.MindMap = map.get();
            p.ExportType = etPrint;
            p.PageHeader = QStringLiteral("Plan");
            p.BitmapFile = cover;
            return TmtReportExporter().ExportOrPreviewMindMap(p);
        };
        // The whole print, for its size: several sheets, a picture on each.
        const QString whole = Path(QStringLiteral("whole-%1.pdf").arg(tag));
        QVERIFY(print(whole));
        const qint64 size = QFileInfo(whole).size();
        QVERIFY2(MediaBoxes(ReadAll(whole)).size() > 1, qPrintable(QString::number(size)));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("Plan.pdf"));
        const QByteArray old("%PDF-1.4 the previous print\n");
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        bool printed = true;
        {
            // The end: all but the last few bytes of the whole file fit.
            TFileSizeLimit limit(rlim_t(atEnd ? size - 8 : 8 * 1024));
            QVERIFY(limit.IsSet());
            printed = print(pdf);
        }
        QVERIFY(!printed);
        // Asked for the PDF file and about replacing it; then the failure.
        QCOMPARE(FUi.Messages.size(), 3);
        QCOMPARE(FUi.Messages[1].Text, u"File [Plan.pdf] already exists, overwrite it?"_qs);
        QCOMPARE(FUi.Messages[2].Text, QStringLiteral("Cannot write the file %1: File too large").arg(pdf));
        QCOMPARE(ReadAll(pdf), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"Plan.pdf"_qs });
        QCOMPARE(TopicTexts(map->GetRootTopic()), before);
        FUi.MessageAnswers.clear();
        FUi.FileAnswers.clear();
    }

    // Printing into a PDF file in a folder that takes no new files (/proc):
    // the message names the chosen file and the folder's reason, and speaks
    // of no export; nothing is printed. Both ways of printing.
    void printIntoAFolderThatTakesNoFiles_data()
    {
        QTest::addColumn<bool>("list"); // the outlined list, else the map as it is displayed
        QTest::newRow("map picture") << false;
        QTest::newRow("outlined list") << true;
    }
    void printIntoAFolderThatTakesNoFiles()
    {
        QFETCH(bool, list);
        auto map = ExportTestMap(QStringLiteral("Plan"));
        ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        ExportTestArrange(*map);
        double w = 0, h = 0;
        const QString cover = MmSaveMapPictureWithoutBlankMargin(map.get(), w, h);
        QVERIFY(!cover.isEmpty());
        const auto removeCover = qScopeGuard([&] { QFile::remove(cover); });
        const QString pdf = QStringLiteral("/proc/brc-plan.pdf");
        TmtPrintMM::SetHasPrinterOverride(0);
        FUi.MessageAnswers = { mrYes }; // a PDF file instead
        FUi.FileAnswers = { pdf };
        FUi.Messages.clear();
        bool printed = true;
        if (!list) {
            printed = TmtPrintMM::PrintMindMap(map.get(), pmScale, 150, false, true, true);
        } else {
            TMMExportParams p;
            p.MindMap = map.get();
            p.ExportType = etPrint;
            p.PageHeader = QStringLiteral("Plan");
            p.BitmapFile = cover;
            printed = TmtReportExporter().ExportOrPreviewMindMap(p);
        }
        QVERIFY(!printed);
        QCOMPARE(FUi.Messages.size(), 2);
        // The superuser passes over the folder's permissions and meets the
        // folder itself; anyone else is stopped by its permissions.
        QCOMPARE(FUi.Messages[1].Text,
            ::geteuid() == 0
                ? u"Cannot write the file /proc/brc-plan.pdf: the folder /proc cannot be written to: it takes no new files"_qs
                : u"Cannot write /proc/brc-plan.pdf: the folder /proc cannot be written to (Permission denied)."_qs);
        QVERIFY(!QFileInfo::exists(pdf));
        FUi.MessageAnswers.clear();
        FUi.FileAnswers.clear();
    }

    // A sheet the printer cannot start (a PDF whose file could not be
    // written) ends the print there, saying which, instead of drawing the
    // sheets after it into nothing; a print that could not be finished says
    // so too. Both ways of drawing a sheet: the picture and the map in bands.
    void aSheetThatCannotBeStartedEndsThePrint_data()
    {
        QTest::addColumn<bool>("bands");
        QTest::newRow("picture") << false;
        QTest::newRow("map in bands") << true;
    }
    void aSheetThatCannotBeStartedEndsThePrint()
    {
        QFETCH(bool, bands);
        auto map = ExportTestMap(QStringLiteral("Plan"));
        for (int i = 0; i < 120; ++i)
            ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Topic %1").arg(i));
        ExportTestArrange(*map);
        const QRectF area = MmMapPictureArea(map.get(), true);
        const QImage noise = Noise(1500, 1000);
        const QString file = Path(QStringLiteral("sheets-%1.pdf").arg(bands));
        QString error;
        int sheetsDrawn = 0;
        // The PDF writer on a file that notes its failed writes, as a print
        // into a PDF file has it.
        TmtCheckedFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        {
            QPdfWriter pdf(&out);
            TFileSizeLimit limit(8 * 1024);
            QVERIFY(limit.IsSet());
            try {
                if (bands) {
                    TmtMapPrintJob job(&pdf, map.get(), area, u"Plan"_qs, pmSplit, 300, true);
                    QVERIFY(job.Sheets() > 2);
                    while (!job.Step(0))
                        sheetsDrawn = job.Sheet();
                } else {
                    TmtPrintMM::PrintTo(&pdf, noise, u"Plan"_qs, pmSplit, 14, 21);
                }
            } catch (const Exception& e) {
                error = e.Message();
            }
        }
        QCOMPARE(error, u"sheet 2 could not be started"_qs);
        if (bands)
            QCOMPARE(sheetsDrawn, 1);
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
        TPdfPreview preview;
        preview.File = file;
        {
            const TmtServiceScope<ImtReportPreviewHost> scope(&TmtAppServices::ReportPreview, &preview);
            QVERIFY(TmtPrintMM().PrintMMBmp(png, u"Plan 2025"_qs, true, pmScale, 0.8, 1.0));
        }
        QCOMPARE(preview.Title, u"Plan 2025"_qs);
        QCOMPARE(MediaBoxes(ReadAll(file)).size(), 1);
        QVERIFY(FUi.Messages.isEmpty());
    }
};

BRC_TEST_MAIN(TestmtPrint)
#include "tst_mtPrint.moc"
