// The PowerPoint and Word exports, checked on the written files: the slides
// a person sees (titles, numbered bodies at their levels, continuation
// slides, picture, notes), the Word document's numbered paragraphs read
// back, the export command's flow, and what happens without LibreOffice or
// when it fails.

#include "BrcTest.h"
#include "FileLimitTestSupport.h"
#include "OfficeTestSupport.h"
#include "ReaderTestSupport.h"
#include "common/MyUtilsFiles.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/ExportWordForm.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using TBody = QList<std::pair<QString, int>>;

// PATH for the lifetime of the guard.
class TPathGuard {
public:
    explicit TPathGuard(const QString& aPath)
        : FOld(qgetenv("PATH"))
    {
        qputenv("PATH", aPath.toLocal8Bit());
    }
    ~TPathGuard() { qputenv("PATH", FOld); }

private:
    QByteArray FOld;
};

} // namespace

class TestmtOfficeExport : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // A folder holding a "soffice" that prints aOutput and exits with aCode.
    QString FakeOffice(const QString& aName, const QByteArray& aOutput, int aCode)
    {
        const QString dir = Path(aName);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/soffice"));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\necho '" + aOutput + "'\nexit " + QByteArray::number(aCode) + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

private Q_SLOTS:
    void fixtureSlides()
    {
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("plan.pptx"));
        TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        QCOMPARE(slides.size(), 5);
        QCOMPARE(slides[0].Title, QStringLiteral("Plan 2025"));
        QVERIFY(slides[0].HasPicture);
        QVERIFY(slides[0].Body.isEmpty());
        QCOMPARE(slides[1].Title, QStringLiteral("Goals"));
        QCOMPARE(slides[1].Body,
            (TBody {
                { u"Grow"_qs, 0 }, { u"Hire"_qs, 0 }, { u"Two engineers"_qs, 1 }, { u"Backend"_qs, 2 } }));
        QCOMPARE(slides[2].Title, QStringLiteral("Budget"));
        QCOMPARE(slides[2].Body, (TBody { { u"Travel"_qs, 0 }, { u"Tools"_qs, 0 } }));
        QCOMPARE(slides[3].Title, QStringLiteral("Risks"));
        QCOMPARE(slides[3].Body, (TBody { { u"Delays"_qs, 0 } }));
        QCOMPARE(slides[3].Notes, QStringLiteral("Watch the schedule"));
        QCOMPARE(slides[4].Title, QStringLiteral("Wrap up"));
        QVERIFY(slides[4].Body.isEmpty());
        QVERIFY(!slides[4].HasPicture);
        // The map is not changed by the picture of its top.
        QVERIFY(fx.Goals->GetIsExpanded());
    }

    // The title slide's picture shows the whole map with the sub-topics of
    // its main topics folded: a floating topic far to the right (filled
    // red) and the caption of a relationship line between two main topics
    // are in it, and nothing is cut at its edges (a border of the map's
    // background all round).
    void titleSlideShowsTheWholeMap()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* goals = ExportTestAddChild(*map, root, QStringLiteral("Goals"));
        ExportTestAddChild(*map, goals, QStringLiteral("Grow"));
        TmmTopic* budget = ExportTestAddChild(*map, root, QStringLiteral("Budget"));
        ExportTestArrange(*map);
        auto* far = new TmmTopic(map.get());
        far->SetLevel(1);
        far->SetShapeText(QStringLiteral("Far away"));
        map->GetStyleMgr()->InitPropertiesForNewTopic(map.get(), far, ttFloating, false, false);
        far->CalcSize(true, true);
        {
            TmtUpdateScope scope(map.get());
            far->SetLeft(root->GetRectF().Right + 6);
            far->SetTop(root->GetRectF().Top - 2);
            far->SetBgColor(TColor32(0xFFFF0000));
        }
        QVERIFY(map->ExecuteCommand(std::make_unique<TmmAddNewFloatingTopicCmd>(map.get(), far)));
        QVERIFY(map->ExecuteCommand(std::make_unique<TmmAddExtraLinkCmd>(goals, budget,
            QStringLiteral("the budget follows from the goals, as agreed"), tdtNone, eltBezier)));
        const QString file = Path(QStringLiteral("whole.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
        const QImage picture = QImage::fromData(ReaderZipPart(file, QStringLiteral("ppt/media/image1.png")));
        QVERIFY(!picture.isNull());
        picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/pptx-title-picture.png"));
        const QRgb background = picture.pixel(0, 0);
        for (int x = 0; x < picture.width(); ++x)
            QVERIFY2(
                picture.pixel(x, 0) == background && picture.pixel(x, picture.height() - 1) == background,
                qPrintable(QStringLiteral("column %1").arg(x)));
        for (int y = 0; y < picture.height(); ++y)
            QVERIFY2(picture.pixel(0, y) == background && picture.pixel(picture.width() - 1, y) == background,
                qPrintable(QStringLiteral("row %1").arg(y)));
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                red += picture.pixel(x, y) == qRgb(255, 0, 0);
        QVERIFY2(red > 100, qPrintable(QString::number(red)));
        // Its sub-topic is folded in the picture, not in the map.
        QVERIFY(goals->GetIsExpanded());
    }

    // A body that is full goes on on slides without a title, whose body
    // fills the slide from 20 points below its top edge to 20 points above
    // its foot.
    void aFullBodyContinuesOnSlidesWithoutTitle()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* many = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Many"));
        for (int i = 1; i <= 40; ++i)
            ExportTestAddChild(*map, many, QStringLiteral("Item %1").arg(i));
        ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Next"));
        const QString file = Path(QStringLiteral("many.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        QVERIFY(slides.size() >= 4);
        QCOMPARE(slides[1].Title, QStringLiteral("Many"));
        QVERIFY(slides[1].BodyTop > 20);
        QVERIFY(!slides[1].Body.isEmpty());
        QVERIFY(slides[1].Body.size() < 40);
        QStringList items;
        int i = 1;
        for (; i < slides.size() && slides[i].Title != u"Next"; ++i) {
            if (i > 1) {
                QVERIFY(!slides[i].HasTitle);
                QCOMPARE(slides[i].BodyTop, 20.0);
                QCOMPARE(slides[i].BodyHeight, 540.0 - 40);
            }
            QVERIFY(!slides[i].Body.isEmpty());
            for (const auto& [text, level] : slides[i].Body) {
                items << text;
                QCOMPARE(level, 0);
            }
        }
        QStringList expected;
        for (int n = 1; n <= 40; ++n)
            expected << QStringLiteral("Item %1").arg(n);
        QCOMPARE(items, expected);
        QCOMPARE(i, slides.size() - 1);
        QVERIFY(slides[i].HasTitle);
    }

    void deepTopicsAndLongTexts()
    {
        auto map = ExportTestMap(QStringLiteral("Plan\r\nQ1"));
        TmmTopic* t = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Main\r\ntopic"));
        // Levels 3 to 8: indent levels 0 to 3, then 4 for everything deeper.
        for (int level = 3; level <= 8; ++level)
            t = ExportTestAddChild(*map, t, QStringLiteral("L%1 first\r\nsecond").arg(level));
        const QString file = Path(QStringLiteral("deep.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.0f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        // Titles and body lines hold a caption's lines with a blank between.
        QCOMPARE(slides[0].Title, QStringLiteral("Plan Q1"));
        QCOMPARE(slides[1].Title, QStringLiteral("Main topic"));
        QCOMPARE(slides[1].Body,
            (TBody { { u"L3 first second"_qs, 0 }, { u"L4 first second"_qs, 1 }, { u"L5 first second"_qs, 2 },
                { u"L6 first second"_qs, 3 }, { u"L7 first second"_qs, 4 }, { u"L8 first second"_qs, 4 } }));
    }

    // Every slide's shapes follow the schema (no negative sizes, text sizes
    // and levels in range), also with a caption of sixty words: its title is
    // set smaller and the body keeps most of the slide. The bodies carry
    // bullets, not numbers the map does not have.
    void slidesFollowTheSchema()
    {
        if (!ReaderHas(QStringLiteral("xmllint")))
            QSKIP("xmllint (libxml2-utils) is not installed");
        auto map = ExportTestMap(QStringLiteral("Plan\r\n2025"));
        QStringList words;
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("word%1").arg(i);
        TmmTopic* big = ExportTestAddChild(*map, map->GetRootTopic(), words.join(u' '));
        for (int i = 1; i <= 30; ++i)
            ExportTestAddChild(*map, big, QStringLiteral("Sub-topic %1").arg(i));
        TmmTopic* small = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Small"));
        ExportTestAddChild(*map, small, QStringLiteral("Deep"));
        ExportTestAddChild(*map, small, QStringLiteral("Other"));
        ExportTestArrange(*map);
        const QString file = Path(QStringLiteral("schema.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.0f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        QVERIFY(slides.size() >= 4);
        for (int i = 1; i <= slides.size(); ++i) {
            const QByteArray xml = ReaderZipPart(file, QStringLiteral("ppt/slides/slide%1.xml").arg(i));
            QCOMPARE(ReaderSchemaErrors(xml, QStringLiteral("pml-slide.xsd")), QString());
            QVERIFY2(!xml.contains("buAutoNum"), xml.constData());
        }
        QVERIFY(
            !ReaderZipPart(file, QStringLiteral("ppt/slideMasters/slideMaster1.xml")).contains("buAutoNum"));
        // The long caption's slides: its whole title, and the body below it
        // with at least half the slide's height.
        QCOMPARE(slides[1].Title, words.join(u' '));
        const QByteArray slide2 = ReaderZipPart(file, QStringLiteral("ppt/slides/slide2.xml"));
        const QRegularExpression ext(QStringLiteral("<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>"));
        QList<qint64> heights;
        for (auto it = ext.globalMatch(QString::fromUtf8(slide2)); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).toLongLong() > 0) // not the slide's shape tree itself
                heights << m.captured(2).toLongLong();
        }
        QCOMPARE(heights.size(), 2); // the title and the body
        QVERIFY2(
            heights[1] >= TmtPptxWriter::SlideHeight * 12700 / 2, qPrintable(QString::number(heights[1])));
        QVERIFY2(heights[0] + heights[1] <= TmtPptxWriter::SlideHeight * 12700,
            qPrintable(QString::number(heights[0])));
    }

    // A body shows the numbers the map gives its topics, and no others:
    // numbered topics carry their number as text, the rest a bullet.
    void numbersAreTheMapsOwn()
    {
        auto map = ExportTestMap(QStringLiteral("Plan"));
        TmmTopic* steps = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Steps"));
        for (const char* step : { "Design", "Build", "Ship" })
            ExportTestAddChild(*map, steps, QString::fromLatin1(step));
        TmmTopic* notes = ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Notes"));
        ExportTestAddChild(*map, notes, QStringLiteral("Loose"));
        steps->Numbering().SetChildNumberingType(ns123);
        steps->Numbering().UpdateSelfAndChildNumberingString(false);
        ExportTestArrange(*map);
        const QString file = Path(QStringLiteral("numbers.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.0f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        QCOMPARE(
            slides[1].Body, (TBody { { u"1. Design"_qs, 0 }, { u"2. Build"_qs, 0 }, { u"3. Ship"_qs, 0 } }));
        QCOMPARE(slides[2].Body, (TBody { { u"Loose"_qs, 0 } }));
        const QByteArray numbered = ReaderZipPart(file, QStringLiteral("ppt/slides/slide2.xml"));
        const QByteArray bulleted = ReaderZipPart(file, QStringLiteral("ppt/slides/slide3.xml"));
        QCOMPARE(numbered.count("<a:buNone/>"), 3);
        QVERIFY(!numbered.contains("buAutoNum") && !bulleted.contains("buAutoNum"));
        QCOMPARE(bulleted.count("<a:buChar "), 1);
    }

    void centralTopicOnly()
    {
        auto map = ExportTestMap(QStringLiteral("Alone"));
        const QString file = Path(QStringLiteral("alone.pptx"));
        TfrmExportPPT::WritePresentation(map.get(), 1.5f, file);
        const QList<TShownSlide> slides = ReadPresentation(file);
        QCOMPARE(slides.size(), 1);
        QCOMPARE(slides[0].Title, QStringLiteral("Alone"));
    }

    void wordDocumentNumbersEveryTopic()
    {
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("plan.docx"));
        TfrmExportWord::WriteWordDocument(fx.Map.get(), false, file);
        const TmmDocxDocument doc = TmmDocxReader::ReadFile(file);
        QStringList title;
        QStringList numbered;
        for (const TmmDocxBlock& b : doc.Blocks) {
            if (b.ListId > 0) {
                QCOMPARE(b.ListStyle, QTextListFormat::ListDecimal);
                numbered << QStringLiteral("%1:%2").arg(b.ListLevel).arg(b.Text());
            } else if (!b.IsBlank() && b.Text().trimmed().size() > 0) {
                title << b.Text();
                QCOMPARE(b.Format.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            }
        }
        QCOMPARE(title, QStringList { u"Plan 2025"_qs });
        QCOMPARE(numbered,
            (QStringList { u"0:Goals"_qs, u"1:Grow"_qs, u"1:Hire"_qs, u"2:Two engineers"_qs, u"3:Backend"_qs,
                u"0:Budget"_qs, u"1:Travel"_qs, u"1:Tools"_qs, u"0:Risks"_qs, u"1:Delays"_qs,
                u"0:Wrap up"_qs }));
        // The map's picture comes first.
        QCOMPARE(doc.Pictures.size(), 1);
    }

    void proposedFileName()
    {
        auto map = ExportTestMap(QStringLiteral("Plan: 2024/25"));
        QCOMPARE(MmOfficeDefaultFileName(map.get()), QStringLiteral("Plan  2024 25"));
        auto lines = ExportTestMap(QStringLiteral("Plan\r\nQ1"));
        QCOMPARE(MmOfficeDefaultFileName(lines.get()), QStringLiteral("Plan Q1"));
    }

    void exportCommandWritesAndFinishes()
    {
        TOfficeFixture fx;
        TmtScriptedUiService ui;
        ui.FileAnswers << Path(QStringLiteral("command"));
        TmtUiServiceGuard guard(&ui);
        TScriptedExportUi exportUi;
        TExportUiGuard eguard(&exportUi);
        QStringList busy;
        QVERIFY(TfrmExportPPT::Instance().ExportToPPT(
            fx.Map.get(), 1.5f, [&](bool aOn) { busy << (aOn ? u"on"_qs : u"off"_qs); }));
        // A name without a known extension gets the presentation's.
        QCOMPARE(exportUi.Finished, QStringList { Path(QStringLiteral("command.pptx")) });
        QCOMPARE(ReadPresentation(Path(QStringLiteral("command.pptx"))).size(), 5);
        QCOMPARE(busy, (QStringList { u"on"_qs, u"off"_qs }));
    }

    void aLockedFileIsLeftAlone()
    {
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("locked.docx"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("held by another program");
        }
        const int lock = TmtHelperFiles::LockFile(file);
        QVERIFY(lock >= 0);
        TmtScriptedUiService ui;
        ui.FileAnswers << file;
        TmtUiServiceGuard guard(&ui);
        TScriptedExportUi exportUi;
        TExportUiGuard eguard(&exportUi);
        TfrmExportWord form;
        const bool written = form.ExportToWord(fx.Map.get());
        TmtHelperFiles::FileClose(lock);
        QVERIFY(!written);
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages[0].Text,
            QStringLiteral("Cannot save to file %1 because it is locked by another program").arg(file));
        QVERIFY(exportUi.Finished.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("held by another program"));
    }

    // A name typed without the extension, where the file with it exists:
    // the person is asked once about that file, and No leaves it as it was.
    void replacingAFileIsAskedOnce_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void replacingAFileIsAskedOnce()
    {
        QFETCH(bool, replace);
        TOfficeFixture fx;
        const QString file = Path(QStringLiteral("asked.docx"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the previous export");
        }
        TmtScriptedUiService ui;
        ui.FileAnswers << Path(QStringLiteral("asked"));
        ui.MessageAnswers << mrOk; // with the notes
        TmtUiServiceGuard guard(&ui);
        TScriptedExportUi exportUi;
        exportUi.Overwrite = replace;
        TExportUiGuard eguard(&exportUi);
        TfrmExportWord form;
        QCOMPARE(form.ExportToWord(fx.Map.get()), replace);
        QCOMPARE(exportUi.Questions, QStringList { u"File [asked.docx] already exists, overwrite it?"_qs });
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (!replace) {
            QVERIFY(ui.Messages.isEmpty());
            QCOMPARE(f.readAll(), QByteArray("the previous export"));
            QVERIFY(exportUi.Finished.isEmpty());
        } else {
            QVERIFY(f.readAll().startsWith("PK"));
            QCOMPARE(exportUi.Finished, QStringList { file });
        }
    }

    void oldFormatsNeedLibreOffice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("package");
        QTest::newRow("ppt") << "plan.ppt"
                             << "libreoffice-impress-nogui";
        QTest::newRow("doc") << "plan.doc"
                             << "libreoffice-writer-nogui";
    }
    void oldFormatsNeedLibreOffice()
    {
        QFETCH(QString, name);
        QFETCH(QString, package);
        TOfficeFixture fx;
        const QString empty = Path(QStringLiteral("no-office"));
        QDir().mkpath(empty);
        TPathGuard path(empty);
        const QString file = Path(name);
        try {
            if (name.endsWith(u".ppt"))
                TfrmExportPPT::WritePresentation(fx.Map.get(), 1.0f, file);
            else
                TfrmExportWord::WriteWordDocument(fx.Map.get(), false, file);
            QFAIL("wrote an old format without LibreOffice");
        } catch (const EKzOfficeError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(package), e.what());
        }
        QVERIFY(!QFile::exists(file));
    }

    // A presentation that cannot be written whole (the disk full, a limit
    // on the size of files) is told with the file the person chose and the
    // system's reason, whichever file of the export fails: the copy of the
    // map its picture is drawn from, or the presentation. The old file stays
    // as it was, with nothing beside it.
    void aFailedWriteNamesTheChosenFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copyFits"); // the limit leaves room for the map's copy
        QTest::newRow("pptx, the map's copy") << u"plan.pptx"_qs << false;
        QTest::newRow("pptx, the presentation") << u"plan.pptx"_qs << true;
        QTest::newRow("ppt, the map's copy") << u"plan.ppt"_qs << false;
        QTest::newRow("ppt, the presentation") << u"plan.ppt"_qs << true;
    }
    void aFailedWriteNamesTheChosenFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, copyFits);
        TOfficeFixture fx;
        QTemporaryDir dir;
        rlim_t bytes = 2048;
        if (copyFits) {
            // Room for the map's copy, not for the presentation with its picture.
            const QString copy = dir.filePath(QStringLiteral("copy.vbrk"));
            const QString whole = dir.filePath(QStringLiteral("whole.pptx"));
            TmmXmlStorer().WriteMapFile(fx.Map.get(), copy, 0);
            TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, whole);
            bytes = rlim_t(QFileInfo(copy).size() + 1024);
            QVERIFY2(qint64(bytes) < QFileInfo(whole).size(),
                qPrintable(QStringLiteral("%1 < %2").arg(bytes).arg(QFileInfo(whole).size())));
            QFile::remove(copy);
            QFile::remove(whole);
        }
        const QString file = dir.filePath(name);
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        QString error;
        {
            TFileSizeLimit limit(bytes);
            QVERIFY(limit.IsSet());
            try {
                TfrmExportPPT::WritePresentation(fx.Map.get(), 1.5f, file);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(error, QStringLiteral("Cannot write the file %1: File too large").arg(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the previous export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { name });
    }

    void aFailedConversionLeavesNoFile()
    {
        TOfficeFixture fx;
        TPathGuard path(
            FakeOffice(QStringLiteral("failing-office"), "Error: source file could not be loaded", 1));
        const QString fresh = Path(QStringLiteral("fresh.ppt"));
        const QString existing = Path(QStringLiteral("existing.doc"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the previous export");
        }
        try {
            TfrmExportPPT::WritePresentation(fx.Map.get(), 1.0f, fresh);
            QFAIL("a failed conversion reported success");
        } catch (const EKzOfficeError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("could not be loaded")), e.what());
            QCOMPARE(
                TKzMsOfficeUtils::GetOleErrorDetails(e, false).endsWith(QStringLiteral("; ErrorCode: 1")),
                true);
        }
        QVERIFY_THROWS_EXCEPTION(
            EKzOfficeError, TfrmExportWord::WriteWordDocument(fx.Map.get(), false, existing));
        QVERIFY(!QFile::exists(fresh));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the previous export"));
        // Nothing half-written stays beside the targets.
        QCOMPARE(QDir(FDir.path()).entryList({ QStringLiteral(".*.part") }, QDir::Files | QDir::Hidden),
            QStringList());
    }
};

BRC_TEST_MAIN(TestmtOfficeExport)
#include "tst_mtOfficeExport.moc"
