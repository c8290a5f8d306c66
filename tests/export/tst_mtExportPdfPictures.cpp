// The PDF exporter (pages, title, outline, links read back with libqpdf) and
// the picture exporters (size at a zoom, forced extension, formats), plus the
// map painter drawing on a device of its own.

#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "FileLimitTestSupport.h"
#include "ReaderTestSupport.h"

#include "common/MyUtilsGeo.h"
#include "export/mtImageExportersU.h"
#include "export/mtPdfExporterU.h"
#include "model/settings/AppSettingU.h"
#include "painter/mmPainterU.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

// qpdf 11: its smart pointers are std::shared_ptr, without the transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

namespace {

// The outline as "title(children...)" lines, depth-first.
QString OutlineText(std::vector<QPDFOutlineObjectHelper> aNodes)
{
    QStringList parts;
    for (QPDFOutlineObjectHelper& n : aNodes) {
        QString s = QString::fromStdString(n.getTitle());
        const auto kids = n.getKids();
        if (!kids.empty())
            s += u'(' + OutlineText(kids) + u')';
        parts << s;
    }
    return parts.join(u',');
}

} // namespace

class TestMtExportPdfPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneTopicMapGivesOnePageTitledPdf()
    {
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan\r\nQ1"));
        TPdfExporter exporter(map.get());
        TBaseExportOptions options;
        const QString file = dir.filePath(QStringLiteral("plan.pdf"));
        QVERIFY(exporter.PerformExport({ map->GetRootTopic() }, file, true, &options));
        QVERIFY(ReadAll(file).startsWith("%PDF"));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QCOMPARE(pdf.getAllPages().size(), size_t(1));
        QCOMPARE(QString::fromStdString(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value()),
            QStringLiteral("Plan Q1"));
    }

    // A topic's document is drawn after its heading and before its
    // sub-topics: its own heading is a bookmark under the topic's, its link a
    // web link.
    void topicDocumentIsInThePdf()
    {
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* alpha = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        ExportTestAddChild(*map, alpha, QStringLiteral("Alpha one"));
        ExportTestSetDocument(alpha, QStringLiteral("A"));
        ExportTestArrange(*map);
        TPdfExporter exporter(map.get());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = false;
        const QString file = dir.filePath(QStringLiteral("d.pdf"));
        QVERIFY(exporter.PerformExport({ map->GetRootTopic() }, file, true, &options));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QPDFOutlineDocumentHelper outlines(pdf);
        QCOMPARE(
            OutlineText(outlines.getTopLevelOutlines()), QStringLiteral("Alpha(Doc heading of A,Alpha one)"));
        bool web = false;
        std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
        QPDFObjectHandle annots = pages[0].getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            web = web
                || (a.hasKey("/A") && a.getKey("/A").hasKey("/URI")
                    && a.getKey("/A").getKey("/URI").getStringValue() == std::string("https://example.org"));
        }
        QVERIFY(web);
    }

    // A topic whose document opens with the topic's own heading, a
    // footnote on it: one heading, with the note's mark and the note, and a
    // bookmark that reads as the heading does, without the mark.
    void aNoteOnATopicsOwnHeadingIsKept()
    {
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* budget = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Budget"));
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat heading;
        heading.setHeadingLevel(1);
        c.setBlockFormat(heading);
        c.insertText(QStringLiteral("Budget"));
        QTextDocument note;
        note.setPlainText(QStringLiteral("Approved in May"));
        c.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(dnkFootnote, TmmDocXml::Write(&note)));
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText(QStringLiteral("Costs rise."));
        budget->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
        ExportTestArrange(*map);
        const QString file = ExportTestWrite(
            map.get(), ExportTestTopLevel(*map), netPdf, dir.filePath(QStringLiteral("n.pdf")));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QPDFOutlineDocumentHelper outlines(pdf);
        QCOMPARE(OutlineText(outlines.getTopLevelOutlines()), QStringLiteral("Budget"));
        const QStringList lines = ReaderLines(ReaderPdfText(file));
        if (lines.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QCOMPARE(lines,
            (QStringList { QStringLiteral("Plan"), QStringLiteral("Budget1"), QStringLiteral("Costs rise."),
                QStringLiteral("1 Approved in May") }));
    }

    // A PDF that cannot be written whole (the disk full) is reported, and
    // the file it was to replace stays as it was, with nothing left beside it.
    void aFailedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan"));
        for (int i = 1; i <= 60; ++i)
            ExportTestAddChild(
                *map, map->GetRootTopic(), QStringLiteral("Topic number %1 of the plan").arg(i));
        ExportTestArrange(*map);
        const QString file = dir.filePath(QStringLiteral("plan.pdf"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        TPdfExporter exporter(map.get());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = false;
        options.GenerateTOC = false;
        QString error;
        {
            TFileSizeLimit limit(8 * 1024);
            QVERIFY(limit.IsSet());
            try {
                exporter.PerformExport(ExportTestTopLevel(*map), file, true, &options);
            } catch (const Exception& e) {
                error = e.Message();
            }
        }
        // The message names the file chosen and what went wrong.
        QCOMPARE(error, QStringLiteral("Cannot write the file %1: File too large").arg(file));
        QCOMPARE(ReadAll(file), QByteArray("the previous export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("plan.pdf") });
        // With room, the same export goes through.
        QVERIFY(exporter.PerformExport(ExportTestTopLevel(*map), file, true, &options));
        QVERIFY(ReadAll(file).startsWith("%PDF"));
    }

    // A page that cannot be started, the disk full while the pages before
    // it were written, ends the writing there, with the file's reason (not
    // the page's), instead of drawing the pages after it into nothing; a
    // disk that fills only with the file's end is told the same way.
    void aFullDiskEndsThePdfWhereItFills_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("full on page 1") << false;
        QTest::newRow("full at the end") << true;
    }
    void aFullDiskEndsThePdfWhereItFills()
    {
        QFETCH(bool, atEnd);
        QTemporaryDir dir;
        // Three pages: a picture no compression makes small, then text.
        QTextDocument doc;
        QImage noise(400, 300, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xFF000000u);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("noise.png")), noise);
        QTextCursor c(&doc);
        QTextImageFormat img;
        img.setName(QStringLiteral("noise.png"));
        c.insertImage(img);
        for (const QString& text : { u"Second page"_qs, u"Third page"_qs }) {
            QTextBlockFormat page;
            page.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(page);
            c.insertText(text);
        }
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        MmWriteDocumentPdf(doc, whole, u"Plan"_qs, false);
        QCOMPARE(ReaderPdfPages(whole) == -1 ? 3 : ReaderPdfPages(whole), 3);

        const QString file = dir.filePath(QStringLiteral("full.pdf"));
        QString error;
        std::pair<qint64, qint64> progress;
        {
            std::unique_ptr<QTextDocument> copy(doc.clone());
            TmtPdfDocumentWriter writer(*copy, file, u"Plan"_qs, false);
            TFileSizeLimit limit(rlim_t(atEnd ? QFileInfo(whole).size() - 8 : 8 * 1024));
            QVERIFY(limit.IsSet());
            try {
                while (!writer.Step(0))
                    ;
            } catch (const Exception& e) {
                error = e.Message();
            }
            progress = writer.Progress();
        }
        QCOMPARE(error, QStringLiteral("Cannot write the file %1: File too large").arg(file));
        // Full on page 1: pages 2 and 3 were never drawn.
        QCOMPARE(progress.first < progress.second, !atEnd);
    }

    void outlineNestsLevelsTwoToSixAndLinksWork()
    {
        QTemporaryDir dir;
        QTextDocument doc;
        doc.setHtml(QStringLiteral(
            "<h1>Root</h1><h2>A</h2><h3>A1</h3><h4>A11</h4><h5>A111</h5><h6>A1111</h6>"
            "<p>text <a href=\"#x\">inside</a> and <a href=\"https://example.com/a\">web</a></p>"
            "<h2>B</h2><p style=\"page-break-before:always\"><a name=\"x\"></a>target</p>"));
        // A heading of level 7 (no HTML tag for it) gets no bookmark.
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        QTextBlockFormat deep;
        deep.setHeadingLevel(7);
        c.insertBlock(deep);
        c.insertText(QStringLiteral("Deep"));
        const QString file = dir.filePath(QStringLiteral("o.pdf"));
        MmWriteDocumentPdf(doc, file, QStringLiteral("Root"), true);

        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QCOMPARE(pdf.getAllPages().size(), size_t(2));
        QPDFOutlineDocumentHelper outlines(pdf);
        QCOMPARE(OutlineText(outlines.getTopLevelOutlines()), QStringLiteral("A(A1(A11(A111(A1111)))),B"));

        // Links of page 1: one into the document (to page 2), one to the web.
        int internal = 0, web = 0;
        std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
        QPDFObjectHandle annots = pages[0].getKey("/Annots");
        QVERIFY(annots.isArray());
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (a.getKey("/Subtype").getName() != "/Link")
                continue;
            if (a.hasKey("/Dest")) {
                ++internal;
                QVERIFY(a.getKey("/Dest").getArrayItem(0).getObjGen() == pages[1].getObjGen());
            } else if (a.getKey("/A").getKey("/S").getName() == "/URI") {
                ++web;
                QCOMPARE(
                    a.getKey("/A").getKey("/URI").getStringValue(), std::string("https://example.com/a"));
            }
        }
        QCOMPARE(internal, 1);
        QCOMPARE(web, 1);
    }

    // A document's map picture is drawn for the box it is shown in: a map
    // wider or taller than the box shrinks into it, a smaller one keeps its size.
    void pictureToFitShrinksOnlyLargeMaps()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* a = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        ExportTestAddChild(*map, a, QStringLiteral("Alpha one"));
        ExportTestArrange(*map);
        const QImage one = MmRenderMapImage(map.get(), 1, false);
        QCOMPARE(MmRenderMapImageToFit(map.get(), one.size() + QSize(500, 500)).size(), one.size());
        const QImage narrow = MmRenderMapImageToFit(map.get(), QSize(one.width() / 2, 10000));
        QVERIFY(narrow.width() <= one.width() / 2 && narrow.width() >= one.width() / 2 - 3);
        const QImage low = MmRenderMapImageToFit(map.get(), QSize(10000, one.height() / 2));
        QVERIFY(low.height() <= one.height() / 2 && low.height() >= one.height() / 2 - 3);
        QVERIFY(qAbs(double(low.height()) / low.width() - double(narrow.height()) / narrow.width()) < 0.1);
        QVERIFY(MmRenderMapImageToFit(map.get(), QSize()).isNull());
    }

    void pictureAtZoomIsScaledPlusFoldingMargin()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        ExportTestArrange(*map);
        const QImage one = MmRenderMapImage(map.get(), 1, false);
        const QImage big = MmRenderMapImage(map.get(), 1.5f, false);
        QVERIFY(!one.isNull() && !big.isNull());
        const int margin2
            = 2 * int(GetAppSetting().TopicFoldingRectSize * float(TmtHelperGeo::PixPerInchX()));
        QVERIFY(qAbs((big.width() - margin2) - (one.width() - margin2) * 1.5) <= 2);
        QVERIFY(qAbs((big.height() - margin2) - (one.height() - margin2) * 1.5) <= 2);
        // Something of the map is drawn: not all one colour.
        const QRgb corner = one.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < one.height() && !drawn; y += 2)
            for (int x = 0; x < one.width() && !drawn; x += 2)
                drawn = one.pixel(x, y) != corner;
        QVERIFY(drawn);
        one.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("export_map_picture.png")));
    }

    void pictureFormats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("bmp from plan.png") << 0 << QStringLiteral("plan.bmp") << QByteArray("BM");
        QTest::newRow("gif") << 1 << QStringLiteral("plan.gif") << QByteArray("GIF8");
        QTest::newRow("jpeg") << 2 << QStringLiteral("plan.jpg") << QByteArray("\xFF\xD8");
        QTest::newRow("png") << 3 << QStringLiteral("plan.png") << QByteArray("\x89PNG");
    }
    void pictureFormats()
    {
        QFETCH(int, kind);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan"));
        std::unique_ptr<TmmExporterBase> exporter;
        switch (kind) {
        case 0:
            exporter = std::make_unique<TmmBmpExporter>();
            break;
        case 1:
            exporter = std::make_unique<TmmGifExporter>();
            break;
        case 2:
            exporter = std::make_unique<TmmJpgExporter>();
            break;
        default:
            exporter = std::make_unique<TmmPngExporter>();
            break;
        }
        QVERIFY(exporter->ExportToFile(map.get(), 1, dir.filePath(QStringLiteral("plan.png"))));
        const QString file = dir.filePath(written);
        const QByteArray bytes = ReadAll(file);
        QVERIFY(bytes.startsWith(magic));
        QImageReader reader(file);
        const QImage back = reader.read();
        QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(back.size(), exporter->LastImageSize());
        if (kind == 0) // 24 bits per pixel in the header
            QCOMPARE(int(quint8(bytes[28])) | int(quint8(bytes[29])) << 8, 24);
    }

    // A GIF of a picture with more than 256 colours: a light gradient (a
    // topic fill) keeps its colour area by area instead of falling into bands
    // of another hue, and the black line and white ground stay exact.
    void gifKeepsGradientColours()
    {
        QTemporaryDir dir;
        // Left to right from a warm white to a pale blue-grey, each column
        // its own colour; a black line across the middle.
        QImage src(512, 64, QImage::Format_RGB32);
        for (int x = 0; x < 512; ++x) {
            const QColor c(255 - x * 55 / 511, 250 - x * 40 / 511, 240 - x * 10 / 511);
            for (int y = 0; y < 64; ++y)
                src.setPixelColor(x, y, y == 32 ? QColor(Qt::black) : c);
        }
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 64; ++y)
                if (y != 32)
                    src.setPixelColor(x, y, Qt::white);
        // Below it, strips of many saturated shades (other topics' fills and
        // their antialiased edges) that compete for the palette.
        src = src.copy(0, 0, 512, 128);
        for (int x = 0; x < 512; ++x)
            for (int y = 64; y < 128; ++y)
                src.setPixelColor(
                    x, y, QColor::fromHsv((x * 7 + y * 13) % 360, 80 + (y - 64) * 2, 120 + x / 4));
        const QString file = dir.filePath(QStringLiteral("gradient.gif"));
        QString error;
        QVERIFY2(MmWriteGif(src, file, &error), qPrintable(error));
        const QImage back = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back.size(), src.size());
        back.save(QStringLiteral("export_gif_gradient.png"));
        for (int x = 0; x < 512; ++x) {
            QCOMPARE(back.pixelColor(x, 32), QColor(Qt::black));
            if (x < 16)
                QCOMPARE(back.pixelColor(x, 10), QColor(Qt::white));
        }
        // Every 16 x 16 area away from the line: its mean colour within 3
        // levels of the original per channel.
        for (int bx = 0; bx < 512; bx += 16)
            for (int by : { 0, 40 }) {
                double got[3] = { 0, 0, 0 }, want[3] = { 0, 0, 0 };
                for (int x = bx; x < bx + 16; ++x)
                    for (int y = by; y < by + 16; ++y) {
                        const QColor g = back.pixelColor(x, y), w = src.pixelColor(x, y);
                        got[0] += g.red(), got[1] += g.green(), got[2] += g.blue();
                        want[0] += w.red(), want[1] += w.green(), want[2] += w.blue();
                    }
                for (int ch = 0; ch < 3; ++ch)
                    QVERIFY2(qAbs(got[ch] - want[ch]) / 256 <= 3,
                        qPrintable(QStringLiteral("area at %1,%2 channel %3: %4 instead of %5")
                                       .arg(bx)
                                       .arg(by)
                                       .arg(ch)
                                       .arg(got[ch] / 256)
                                       .arg(want[ch] / 256)));
            }
    }

    // The fast PNG encoder of the document exporters: what a PNG reader reads
    // back is the picture, pixel for pixel, at its resolution; a picture taller
    // than one band (about 1 MiB of rows) joins its bands into one stream.
    void encodedPngReadsBackUnchanged_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("one pixel") << QSize(1, 1) << false;
        QTest::newRow("opaque, many bands") << QSize(700, 1500) << false;
        QTest::newRow("translucent, many bands") << QSize(600, 1100) << true;
        QTest::newRow("one row wider than a band") << QSize(300000, 2) << false;
    }
    void encodedPngReadsBackUnchanged()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y,
                    qRgba((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF, alpha ? (x + y) & 0xFF : 0xFF));
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(5000);
        const QByteArray png = MmEncodePng(image);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage back;
        QVERIFY(back.loadFromData(png, "PNG"));
        QCOMPARE(back.hasAlphaChannel(), alpha);
        QCOMPARE(back.convertToFormat(image.format()), image);
        QCOMPARE(back.dotsPerMeterX(), 3780);
        QCOMPARE(back.dotsPerMeterY(), 5000);
    }

    // The painter draws the map through any painter: here into a picture at
    // twice the screen's scale, the same topic fill found at the doubled place.
    void painterDrawsOnAnyDevice()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        const int dpi = TmtHelperGeo::PixPerInchX();
        const QRect page(0, 0, int(map->GetPageWidth() * dpi * 2), int(map->GetPageHeight() * dpi * 2));
        QImage image(page.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter canvas(&image);
            TMMPainter painter;
            painter.DrawMapOnDevice(canvas, map.get(), 2, page, true);
        }
        const TFloatRect r = root->GetRectF();
        const QPoint centre(int((r.Left + r.Right) * dpi), int((r.Top + r.Bottom) * dpi));
        QVERIFY(image.rect().contains(centre));
        // The background is painted white (UseWhiteBgColor) and the topic is drawn over it.
        QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::white));
        bool topicDrawn = false;
        for (int dx = -20; dx <= 20 && !topicDrawn; ++dx)
            topicDrawn = QColor(image.pixel(centre + QPoint(dx, 0))) != QColor(Qt::white);
        QVERIFY(topicDrawn);
    }
};

BRC_TEST_MAIN(TestMtExportPdfPictures)
#include "tst_mtExportPdfPictures.moc"
