// The export framework (registry, flow, publish filter, default name) and the
// document exporters (DOCX, RTF, text, Markdown, HTML), checked on the written
// files; with LibreOffice present, every document is also converted back to
// text by it.

#include "BrcTest.h"
#include "ExportTestSupport.h"
#include "FileLimitTestSupport.h"
#include "common/MyUtilsLang.h"

#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "export/mtImageExportersU.h"
#include "export/mtOutlinedRtfExporterU.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/mtOfficeExportFlowU.h"
#include "kz/mtUiServices.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "platform/mtExceptions.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfWriter.h"
#include "storage/mmZipArchiveU.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {

// Central topic "Plan" with main topics A (notes "Note of A", child A1) and B
// (page break), and C marked not to publish.
// With aDocuments, Alpha and Beta also carry documents (see ExportTestSetDocument).
struct TFixture {
    // The topic pointers below lead into this map and are of use only while the fixture lives.
    std::unique_ptr<TMindMap> Map = ExportTestMap(QStringLiteral("Plan"));
    TmmTopic *A = nullptr, *A1 = nullptr, *B = nullptr, *C = nullptr;
    QStringList DocA, DocB;
    // Without documents DocA and DocB stay empty, so Expected() serves both kinds of fixture.
    explicit TFixture(bool aDocuments = false)
    {
        TmmTopic* root = Map->GetRootTopic();
        A = ExportTestAddChild(*Map, root, QStringLiteral("Alpha"));
        A1 = ExportTestAddChild(*Map, A, QStringLiteral("Alpha one"));
        B = ExportTestAddChild(*Map, root, QStringLiteral("Beta"));
        C = ExportTestAddChild(*Map, root, QStringLiteral("Hidden gamma"));
        C->Document().SetPublishOrNot(false);
        B->Document().SetBreakType(dbtPageBreak);
        // The note is given as RTF and as plain text with the same words, so the expected text is
        // the same whichever form an exporter takes.
        A->AddExtraNotes(QByteArrayLiteral("{\\rtf1\\ansi Note of Alpha}"), QStringLiteral("Note of Alpha"));
        if (aDocuments) {
            // Keeps the texts that the document is expected to show, for Expected() to put between
            // the topic's heading and what follows it.
            DocA = ExportTestSetDocument(A, QStringLiteral("A"));
            DocB = ExportTestSetDocument(B, QStringLiteral("B"));
        }
        ExportTestArrange(*Map);
    }
    // The topics to start from when the whole map is exported; the exporters add the sub-topics
    // when asked to.
    std::vector<TmmTopic*> Whole() const { return ExportTestTopLevel(*Map); }
};

// A topic's text is a list of lines; joined by spaces it can be compared as one string.
QStringList TextsOf(const std::vector<TmmTopic*>& aTopics)
{
    QStringList out;
    for (const TmmTopic* t : aTopics)
        out << t->GetText().join(u' ');
    return out;
}

// Positions of aWords in aText, in order; false when one is missing or out of order.
bool InOrder(const QString& aText, const QStringList& aWords)
{
    // Each search starts where the last match ended. In "Plan Alpha Alpha one" the word "Alpha"
    // matches at 5 and moves this to 10, so "Alpha one" is found at 11. Without the step, one
    // place in the text could serve for several words. An empty list is in order.
    qsizetype pos = 0;
    for (const QString& w : aWords) {
        const qsizetype at = aText.indexOf(w, pos);
        if (at < 0)
            return false;
        pos = at + w.size();
    }
    return true;
}

// The published topics as the map reads (Plan, then its right-side main
// topics from the top, each with its branch), each followed by its
// document's texts, and Alpha then by its notes.
QStringList Expected(const TFixture& aFix)
{
    // "Hidden gamma" is not in the list, but InOrder() skips over whatever lies between the words,
    // so a search with this list alone does not show that the topic was left out.
    return QStringList { QStringLiteral("Plan"), QStringLiteral("Alpha") }
    << aFix.DocA << QStringLiteral("Note of Alpha") << QStringLiteral("Alpha one") << QStringLiteral("Beta")
    << aFix.DocB;
}

// The text of a Word document's body, one line per paragraph.
QString DocxText(const QString& aFileName)
{
    TmmZipReader zip;
    zip.OpenFile(aFileName);
    QXmlStreamReader r(zip.Extract(zip.IndexOf(QStringLiteral("word/document.xml"))));
    QString text;
    while (!r.atEnd()) {
        // Names are compared without their prefix, so "t" stands for w:t and "p" for w:p.
        r.readNext();
        if (r.isStartElement() && r.name() == u"t")
            text += r.readElementText();
        else if (r.isEndElement() && r.name() == u"p")
            text += u'\n';
    }
    // Broken XML also ends the loop. Giving back nothing then keeps a text that was only read in
    // part from passing as the document's.
    return r.hasError() ? QString() : text;
}

// The text of an exported file of type aType as a reader of that format sees it.
QString ExportedText(TNewExportType aType, const QString& aFileName)
{
    // Word, RTF and plain text are read back into what a reader would see. Markdown and HTML fall
    // to the default and stay source text with their markup, so expected words must not be split
    // by tags.
    switch (aType) {
    case netDocx:
        return DocxText(aFileName);
    case netRtf: {
        QTextDocument doc;
        return TmtRtfReader::Read(ReadAll(aFileName), &doc).Ok ? doc.toPlainText() : QString();
    }
    case netText: {
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        // The first two bytes are the byte order mark, not text.
        return dec.decode(ReadAll(aFileName).mid(2));
    }
    default:
        return QString::fromUtf8(ReadAll(aFileName));
    }
}

// "level:text" of the published topics as the map reads.
QStringList ExpectedHeadings(const QString& aPrefix)
{
    // With the prefix "Heading" the second entry is "Heading2:Alpha", the form of a Word style;
    // with an empty prefix it is "2:Alpha". Tests compare whole lists with this one, so a heading
    // for the unpublished topic would be noticed.
    return { aPrefix + QStringLiteral("1:Plan"), aPrefix + QStringLiteral("2:Alpha"),
        aPrefix + QStringLiteral("3:Alpha one"), aPrefix + QStringLiteral("2:Beta") };
}

// Writes with the exporter itself, past the dialogs and questions of ExportMindMap. The result of
// PerformExport is not looked at: callers judge the file, whose name is handed back so that the
// call can stand inside ReadAll().
QString Export(TFixture& aFix, TNewExportType aType, const QString& aFileName, bool aPicture = false)
{
    auto exporter = TNewExportMgr::GetInst().CreateExporter(aType, aFix.Map.get());
    auto options = exporter->CreateExportOptionsObject();
    // Set in either case, so the tests do not depend on the default of the options.
    options->IncludeMapAtBeginning = aPicture;
    exporter->PerformExport(aFix.Whole(), aFileName, true, options.get());
    return aFileName;
}

} // namespace

// The tests reach the exporters at three depths. ExportMindMap runs the whole flow of name,
// questions, options and writing against scripted answers; Export() and PerformExport begin at the
// writing; ExportOrder and BuildOutline are judged in memory. Each test builds its own map, while
// the export manager is one shared instance, so scripted services are put in through guards that
// live as long as the test.
class TestMtExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An undefined type must end in an exception with this text, not in a quiet Cancelled, which
    // callers would take for the person's own choice.
    void unknownTypeIsRefused()
    {
        TFixture fix;
        // The service is declared before its guard here and in the other tests, so it is destroyed
        // after the guard that refers to it.
        TScriptedExportUi ui;
        TExportUiGuard guard(&ui);
        try {
            TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netUndefined, true, fix.Whole());
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("This type of ExportMindMap is not implemented!"));
        }
    }

    // An export that cannot be written whole (the disk full) names the file
    // the person chose and says why, and leaves the file it was to replace
    // as it was, with nothing beside it: every document format and a picture.
    void aFullDiskIsToldWithTheFileName_data()
    {
        QTest::addColumn<int>("type"); // a TNewExportType; -1: the PNG picture, -2: the outlined RTF
        QTest::addColumn<QString>("name");
        // The numbers are cast to int because the column also holds -1 and -2 for the two
        // exporters that have no type in this table.
        QTest::newRow("Word") << int(netDocx) << u"plan.docx"_qs;
        QTest::newRow("RTF") << int(netRtf) << u"plan.rtf"_qs;
        QTest::newRow("text") << int(netText) << u"plan.txt"_qs;
        QTest::newRow("Markdown") << int(netMarkdown) << u"plan.md"_qs;
        QTest::newRow("HTML") << int(netHtml) << u"plan.html"_qs;
        QTest::newRow("PDF") << int(netPdf) << u"plan.pdf"_qs;
        QTest::newRow("PNG picture") << -1 << u"plan.png"_qs;
        QTest::newRow("outlined RTF") << -2 << u"plan.rtf"_qs;
    }
    void aFullDiskIsToldWithTheFileName()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QTemporaryDir dir;
        auto map = ExportTestMap(QStringLiteral("Plan"));
        // Enough topics to pass the limit of 2048 bytes: the titles alone have 9 x 26 + 71 x 27 =
        // 2151 characters. With a few topics the smaller formats would fit and nothing would fail.
        for (int i = 1; i <= 80; ++i)
            ExportTestAddChild(
                *map, map->GetRootTopic(), QStringLiteral("Topic number %1 of the plan").arg(i));
        ExportTestArrange(*map);
        const QString file = dir.filePath(name);
        {
            // The block closes the file, and so writes its content out, before the limit comes
            // into force.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        // Stays empty when nothing is thrown, so an export that gives up silently fails the
        // comparison of the message below.
        QString error;
        {
            TFileSizeLimit limit(2048);
            // Without a working limit the export would simply succeed and the test would say
            // nothing about a full disk.
            QVERIFY(limit.IsSet());
            try {
                if (type == -1)
                    TmmPngExporter().ExportToFile(map.get(), 1, file);
                else if (type == -2)
                    TmmOutlinedRtfExporter().ExportToFile(map.get(), 1, file);
                else
                    ExportTestWrite(map.get(), ExportTestTopLevel(*map), TNewExportType(type), file);
            } catch (const Exception& e) {
                // The limit holds for every file of the process, a test log included, so the
                // message is only stored here and compared after the block has lifted the limit.
                error = e.Message();
            }
        }
        // "File too large" is the system's own text for a write beyond the limit. A disk that is
        // really full gives another reason in the same place, so the exporter has to pass on what
        // the system says.
        QCOMPARE(error, QStringLiteral("Cannot write the file %1: File too large").arg(file));
        QCOMPARE(ReadAll(file), QByteArray("the previous export"));
        // Hidden entries are listed too, because a temporary file left behind may well have a name
        // that starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { name });
    }

    // A Markdown export whose pictures cannot be written (the disk full):
    // one message naming the chosen file, the reason and the picture; the
    // file and the pictures of an earlier export as they were; no picture of
    // its own, whole or cut short, and nothing else beside them.
    void markdownPicturesAreWholeOrNotThere_data()
    {
        QTest::addColumn<bool>("earlier"); // an earlier export is there
        QTest::newRow("first export") << false;
        QTest::newRow("over an earlier export") << true;
    }
    void markdownPicturesAreWholeOrNotThere()
    {
        QFETCH(bool, earlier);
        QTemporaryDir dir;
        // The fixture carries documents because their pictures are what this export writes into
        // the folder Images.
        TFixture fix(true);
        const QString file = dir.filePath(QStringLiteral("m.md"));
        // Pictures are named after the exported file and numbered from 1, so this is the first one
        // to be written and the one the message has to name.
        const QString picture = dir.filePath(QStringLiteral("Images/m_1.png"));
        if (earlier) {
            // Made only for the second row. In the first the folder does not exist, and one that
            // the export makes for itself must be gone again after the failure.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Images")));
            for (const QString& name : { file, picture }) {
                QFile old(name);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("the previous export");
            }
        }
        QString error;
        {
            // Smaller than the smallest picture.
            TFileSizeLimit limit(40);
            // A PNG needs 8 bytes of signature, 25 for its header chunk and 12 for its end chunk,
            // 45 in all before any pixels, so 40 bytes cannot hold one.
            QVERIFY(limit.IsSet());
            try {
                Export(fix, netMarkdown, file);
            } catch (const Exception& e) {
                error = e.Message();
            }
        }
        // The chosen file comes first although it was a picture that failed. Both names go into
        // one arg() call, so a percent sign in the first path is not taken for the second place
        // holder.
        QCOMPARE(error,
            QStringLiteral("Cannot write the file %1: File too large (writing %2)").arg(file, picture));
        const auto entries = [](const QString& aFolder) {
            return QDir(aFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // After a failed first export the folder is empty: no Markdown file, no picture and no
        // folder Images. The checks below need that folder, so the test ends here.
        if (!earlier) {
            QCOMPARE(entries(dir.path()), QStringList());
            return;
        }
        // QDir sorts by name without regard to case, which puts "Images" before "m.md".
        QCOMPARE(entries(dir.path()), (QStringList { u"Images"_qs, u"m.md"_qs }));
        QCOMPARE(entries(dir.filePath(QStringLiteral("Images"))), QStringList { u"m_1.png"_qs });
        QCOMPARE(ReadAll(file), QByteArray("the previous export"));
        // The earlier picture bears the very name the new one would get, so an export that
        // replaced pictures before it was sure of success would show here.
        QCOMPARE(ReadAll(picture), QByteArray("the previous export"));
    }

    // A picture or a presentation into a folder this program may not write
    // into: one message that names the chosen file and says why, the old
    // file as it was, nothing beside it, no finish report.
    void aReadOnlyFolderIsToldAsSuch_data()
    {
        // The name also picks the way of the export: the PNG exporter is given the file directly,
        // the PowerPoint form gets it as the answer to its file dialog.
        QTest::addColumn<QString>("name");
        QTest::newRow("PowerPoint") << u"Plan.pptx"_qs;
        QTest::newRow("PowerPoint 97-2003") << u"Plan.ppt"_qs;
        QTest::newRow("PNG picture") << u"Plan.png"_qs;
    }
    void aReadOnlyFolderIsToldAsSuch()
    {
        QFETCH(QString, name);
        QTemporaryDir top;
        const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
        // A temporary folder is open to its owner alone. When the test runs as superuser and
        // writes as another user, that user must be able to pass through it, or the export would
        // fail at this folder and not at "shared".
        QVERIFY(QFile::setPermissions(top.path(), readable | QFile::WriteOwner));
        const QString folder = top.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + u'/' + name;
        {
            // The old file has to be written while the folder still allows it, before the write
            // permission is taken away below.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        QVERIFY(QFile::setPermissions(folder, readable));
        auto map = ExportTestMap(QStringLiteral("Plan"));
        ExportTestAddChild(*map, map->GetRootTopic(), QStringLiteral("Alpha"));
        ExportTestArrange(*map);
        TmtScriptedUiService ui;
        // Used by the PowerPoint rows; for the picture it stays unused, but the service still
        // collects the message.
        ui.FileAnswers << file;
        TmtUiServiceGuard guard(&ui);
        TScriptedExportUi exportUi;
        TExportUiGuard eguard(&exportUi);
        // Starts as true, so only an export that really returns false passes the check below.
        bool written = true;
        {
            // The changed identity covers the export alone. It has to end before the permissions
            // are given back, since changing them is a right of the folder's owner.
            TOrdinaryWriter ordinary;
            // As superuser with full rights the export would get past the permissions and succeed.
            QVERIFY(ordinary.IsSet());
            if (name.endsWith(u".png"))
                written = TmmPngExporter().ExportToFile(map.get(), 1, file);
            else
                written = TfrmExportPPT::Instance().ExportToPPT(map.get(), 1.5f);
        }
        // Comes before the checks, because a failed check leaves the function at once and the
        // temporary folder can be cleared only when "shared" is writable again.
        QVERIFY(QFile::setPermissions(folder, readable | QFile::WriteOwner));
        QVERIFY(!written);
        // Exactly one: neither a second message from a lower layer nor a report of success beside
        // the error.
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages[0].Text,
            QStringLiteral("Cannot write %1: the folder %2 cannot be written to (Permission denied).")
                .arg(file, folder));
        // The old file itself may be writable for its owner, so this also rules out that it was
        // emptied before the folder was found to be closed.
        QCOMPARE(ReadAll(file), QByteArray("the previous export"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { name });
        // A finish report would tell the person that the file was written.
        QVERIFY(exportUi.Finished.isEmpty());
    }

    void twoLineRootProposesOneLineName()
    {
        // The line break is two characters but must become a single space. Left in, it would go
        // into the proposed file name.
        auto map = ExportTestMap(QStringLiteral("Plan\r\nQ1"));
        // No topics are given here and two in the next call; both must lead to the name made from
        // the root's text.
        QCOMPARE(TNewExportMgr::DefaultFileName(map.get(), {}), QStringLiteral("Plan Q1"));
        QCOMPARE(TNewExportMgr::DefaultFileName(map.get(), { map->GetRootTopic(), map->GetRootTopic() }),
            QStringLiteral("Plan Q1"));
    }

    // An export onto a name that is a folder says so, naming it, without
    // first asking whether to replace it; nothing is written.
    void folderAsTargetIsToldNotAsked_data()
    {
        QTest::addColumn<bool>("office"); // the PowerPoint export's flow, else a document export's
        QTest::newRow("Word document") << false;
        QTest::newRow("PowerPoint") << true;
    }
    void folderAsTargetIsToldNotAsked()
    {
        QFETCH(bool, office);
        QTemporaryDir dir;
        // The folder already has the extension of its format, so forcing the extension does not
        // turn the name into that of a new file.
        const QString folder = dir.filePath(office ? u"dd.pptx"_qs : u"dd.docx"_qs);
        QVERIFY(QDir().mkpath(folder));
        TFixture fix;
        TScriptedExportUi ui;
        // The document flow asks this service for the name, the office flow takes it from the file
        // answers below. Both get the folder, so the test need not tell them apart here.
        ui.FileName = folder;
        TExportUiGuard guard(&ui);
        TmtScriptedUiService files;
        files.FileAnswers << folder;
        TmtUiServiceGuard fguard(&files);
        if (office)
            QCOMPARE(MmAskOfficeExportFile(fix.Map.get(), { u".pptx"_qs, u"P"_qs, u".ppt"_qs, u"O"_qs }),
                QString());
        else
            QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netDocx, true, fix.Whole()),
                TExportResult::Cancelled);
        // The name exists, so a flow that only looked for existence would have asked whether to
        // overwrite it.
        QCOMPARE(ui.Questions, QStringList());
        QCOMPARE(files.Messages.size(), 1);
        QCOMPARE(files.Messages.first().Text, u"Cannot write %1: it is a folder."_qs.arg(folder));
        // An error box with nothing but OK: the person is told and has nothing to decide.
        QCOMPARE(files.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
        QVERIFY(QFileInfo(folder).isDir());
        // Nothing may have been written into the folder either, such as a temporary file.
        QVERIFY(QDir(folder).isEmpty());
    }

    // The save dialog of an export opens in the folder of the map's file
    // (the document exports and the Office exports alike); a map never saved
    // proposes the name alone.
    void saveDialogOpensBesideTheMap()
    {
        QTemporaryDir dir;
        TFixture fix;
        TScriptedExportUi ui;
        TExportUiGuard guard(&ui);
        TmtScriptedUiService files;
        TmtUiServiceGuard fguard(&files);
        // No file name is scripted, so each dialog here counts as cancelled. What matters is the
        // name it was opened with.
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netDocx, true, fix.Whole()),
            TExportResult::Cancelled);
        QCOMPARE(ui.ProposedName, QStringLiteral("Plan"));
        // The folder "maps" is never made: the proposal is worked out from the map's path alone.
        fix.Map->SetFileName(dir.filePath(QStringLiteral("maps/plan.vbrk")));
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netDocx, true, fix.Whole()),
            TExportResult::Cancelled);
        // The folder comes from the map's file, the name from the root topic: "Plan" with a
        // capital, not "plan" as in the file's name.
        QCOMPARE(ui.ProposedName, dir.filePath(QStringLiteral("maps/Plan")));
        QCOMPARE(
            MmAskOfficeExportFile(fix.Map.get(), { u".pptx"_qs, u"P"_qs, u".ppt"_qs, u"O"_qs }), QString());
        QCOMPARE(files.FileDialogDirs.size(), 1);
        QCOMPARE(QFileInfo(files.FileDialogDirs[0]).absolutePath(), dir.filePath(QStringLiteral("maps")));
        // The beginning "Plan.ppt" fits both extensions, so the check does not settle which of the
        // two is proposed.
        QVERIFY(QFileInfo(files.FileDialogDirs[0]).fileName().startsWith(QStringLiteral("Plan.ppt")));
    }

    void extensionIsForcedAndOverwriteAsked()
    {
        QTemporaryDir dir;
        TFixture fix;
        TScriptedExportUi ui;
        TExportUiGuard guard(&ui);
        // The person types another extension than that of the chosen format; the export has to go
        // to plan.docx, which already exists.
        ui.FileName = dir.filePath(QStringLiteral("plan.doc"));
        const QString target = dir.filePath(QStringLiteral("plan.docx"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ui.Overwrite = false;
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netDocx, true, fix.Whole()),
            TExportResult::Cancelled);
        // The question names the file with the forced extension, so it is asked after the name is
        // changed. Asked before, it would look for plan.doc, find nothing, and plan.docx would be
        // replaced without a word.
        QCOMPARE(
            ui.Questions, QStringList { QStringLiteral("File [plan.docx] already exists, overwrite it?") });
        // A refusal must leave the old content, so nothing may be opened for writing before the
        // answer.
        QCOMPARE(ReadAll(target), QByteArray("old"));
        QVERIFY(ui.Finished.isEmpty());

        ui.Overwrite = true;
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netDocx, true, fix.Whole()),
            TExportResult::Written);
        // A Word file is a zip archive, and those begin with "PK"; the three letters of the old
        // content are gone.
        QVERIFY(ReadAll(target).startsWith("PK"));
        QCOMPARE(ui.Finished, QStringList { target });
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("plan.doc"))));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The person exports onto a name that is a link of theirs (into a synced
    // folder, say): the file the link leads to gets the export, the link stays.
    void exportThroughThePersonsLink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("synced")));
        const QString real = dir.filePath(QStringLiteral("synced/plan.txt"));
        {
            QFile old(real);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("last week's plan");
        }
        const QString link = dir.filePath(QStringLiteral("plan.txt"));
        // The link leads from the outer folder into "synced", so the name the person picks and the
        // file that is written lie in different folders.
        QVERIFY(QFile::link(real, link));
        TFixture fix;
        TScriptedExportUi ui;
        TExportUiGuard guard(&ui);
        ui.FileName = link;
        ui.Overwrite = true;
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netText, true, fix.Whole()),
            TExportResult::Written);
        // Writing a new file and moving it onto the chosen name would put a plain file in the
        // link's place and leave the real one as it was last week.
        QVERIFY(QFileInfo(link).isSymLink());
        const QByteArray bytes = ReadAll(real);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        const QString text = dec.decode(bytes.mid(2));
        QVERIFY(
            InOrder(text, { QStringLiteral("Plan"), QStringLiteral("Alpha"), QStringLiteral("Alpha one") }));
        // Looks beside the link, and the next check beside the real file, since a temporary file
        // could be left in either folder. The flag System would also list a link that leads
        // nowhere.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { u"plan.txt"_qs });
        QCOMPARE(QDir(dir.filePath(QStringLiteral("synced"))).entryList(QDir::Files | QDir::Hidden),
            QStringList { u"plan.txt"_qs });
    }

    void cancelledOptionsWriteNothing()
    {
        QTemporaryDir dir;
        TFixture fix;
        TScriptedExportUi ui;
        TExportUiGuard guard(&ui);
        ui.FileName = dir.filePath(QStringLiteral("plan.rtf"));
        ui.OptionsOk = false;
        // Refusing the options ends the export just as refusing the file name does: the result is
        // Cancelled, and neither a file nor a finish report is there.
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netRtf, true, fix.Whole()),
            TExportResult::Cancelled);
        QCOMPARE(ui.OptionsAsked, 1);
        QVERIFY(!QFile::exists(ui.FileName));
        QVERIFY(ui.Finished.isEmpty());
        // Types without an options dialog never ask.
        ui.FileName = dir.filePath(QStringLiteral("plan.txt"));
        // OptionsOk is still false, so the text export can be written only because that dialog is
        // not opened; the count staying at 1 shows the same.
        QCOMPARE(TNewExportMgr::GetInst().ExportMindMap(fix.Map.get(), true, netText, true, fix.Whole()),
            TExportResult::Written);
        QCOMPARE(ui.OptionsAsked, 1);
    }

    void publishFilter()
    {
        TFixture fix;
        // The order is depth first: Alpha's child comes before Beta. "Hidden gamma" is dropped
        // because it is marked not to publish.
        QCOMPARE(TextsOf(TBaseExporter::ExportOrder(fix.Whole(), true)),
            (QStringList { QStringLiteral("Plan"), QStringLiteral("Alpha"), QStringLiteral("Alpha one"),
                QStringLiteral("Beta") }));
        // A branch exported alone is exported even when marked not to publish.
        QCOMPARE(TextsOf(TBaseExporter::ExportOrder({ fix.C }, false)),
            QStringList { QStringLiteral("Hidden gamma") });
        // With its sub-topics the filter applies again.
        QVERIFY(TBaseExporter::ExportOrder({ fix.C }, true).empty());
        // The mark holds for the topic alone, not for its branch: Alpha drops out and its
        // published child stays.
        fix.A->Document().SetPublishOrNot(false);
        QCOMPARE(TextsOf(TBaseExporter::ExportOrder({ fix.A }, true)),
            QStringList { QStringLiteral("Alpha one") });
    }

    void headingPerTopicAndPageBreaks()
    {
        TFixture fix;
        TBaseTextDocExporter exporter(fix.Map.get());
        TBaseExportOptions options;
        // Without the map's picture the document begins with the first topic's heading, which the
        // last check of this test relies on.
        options.IncludeMapAtBeginning = false;
        QTemporaryDir dir;
        // The target is a name without extension because the file does not matter here: the checks
        // read the document the exporter keeps in memory.
        exporter.PerformExport(fix.Whole(), dir.filePath(QStringLiteral("x")), true, &options);
        QStringList headings;
        QStringList breaks;
        for (QTextBlock b = exporter.Document()->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() > 0)
                headings << QStringLiteral("%1:%2").arg(b.blockFormat().headingLevel()).arg(b.text());
            // The policy is a set of flags, so the one for a break before the block is tested by
            // itself.
            if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                breaks << b.text();
        }
        QCOMPARE(headings, ExpectedHeadings(QString()));
        // Beta alone asks for a break; one before any other block would make the list longer.
        QCOMPARE(breaks, QStringList { QStringLiteral("Beta") });
        QVERIFY(exporter.Document()->toPlainText().contains(QStringLiteral("Note of Alpha")));

        // The first exported topic gets no page break even when it asks for one.
        TBaseTextDocExporter single(fix.Map.get());
        // Beta is exported alone and without sub-topics, so it opens the document. A break there
        // would give an empty first page.
        single.PerformExport({ fix.B }, dir.filePath(QStringLiteral("y")), false, &options);
        QCOMPARE(
            single.Document()->begin().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore,
            0);
    }

    void plainTextIsUtf16Wrapped()
    {
        QTemporaryDir dir;
        TFixture fix;
        {
            TmtUpdateScope scope(fix.Map.get());
            // 60 letters, a space, 60 letters, a space and an accented letter make 123 characters,
            // so the line has to be broken once. The two long words with their space already take
            // 121, over the 100 allowed, so the break must fall after the first.
            fix.B->SetShapeText(QString(60, u'b') + u' ' + QString(60, u'c') + QStringLiteral(" \u00e9"));
        }
        const QByteArray bytes = ReadAll(Export(fix, netText, dir.filePath(QStringLiteral("plan.txt"))));
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        const QString text = dec.decode(bytes.mid(2));
        QVERIFY(InOrder(text,
            { QStringLiteral("Plan"), QStringLiteral("Alpha"), QStringLiteral("Note of Alpha"),
                QStringLiteral("Alpha one") }));
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            QVERIFY2(line.size() <= 100, qPrintable(line));
        // The line break takes the place of the space: none is left at the end of the first line
        // or the start of the second.
        QVERIFY(text.contains(QString(60, u'b') + QStringLiteral("\r\n") + QString(60, u'c')));
        QVERIFY(text.contains(QStringLiteral("\u00e9")));
    }

    void docxHasHeadingPerTopic()
    {
        QTemporaryDir dir;
        TFixture fix;
        // The map's picture is switched on here, which is where the image in the list of parts
        // below comes from; this fixture has no documents with pictures.
        const QString file = Export(fix, netDocx, dir.filePath(QStringLiteral("plan.docx")), true);
        TmmZipReader zip;
        zip.OpenFile(file);
        for (const char* part :
            { "[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                "word/numbering.xml", "word/_rels/document.xml.rels", "word/media/image1.png" })
            QVERIFY2(zip.HasEntry(QString::fromLatin1(part)), part);
        const QByteArray xml = zip.Extract(zip.IndexOf(QStringLiteral("word/document.xml")));
        QXmlStreamReader r(xml);
        QStringList headings;
        QString style, text;
        bool pageBreakOnBeta = false, inPara = false, breakHere = false;
        while (!r.atEnd()) {
            r.readNext();
            // Style, text and break belong to one paragraph and are cleared at its start, so that
            // nothing of the paragraph before is counted again.
            if (r.isStartElement() && r.name() == u"p") {
                inPara = true;
                style.clear();
                text.clear();
                breakHere = false;
            } else if (r.isStartElement() && r.name() == u"pStyle")
                style = r.attributes().value(QStringLiteral("w:val")).toString();
            else if (r.isStartElement() && r.name() == u"pageBreakBefore")
                breakHere = true;
            else if (r.isStartElement() && r.name() == u"t")
                text += r.readElementText();
            else if (r.isEndElement() && r.name() == u"p" && inPara) {
                // Every paragraph with a style is collected, not only headings. A style on the
                // note's paragraph would therefore break the comparison below.
                if (!style.isEmpty())
                    headings << style + u':' + text;
                // The break stands in the paragraph's properties, before its text, so the two can
                // be matched only at the paragraph's end.
                if (breakHere && text == u"Beta")
                    pageBreakOnBeta = true;
                inPara = false;
            }
        }
        // The loop also stops at an error in the XML. This check keeps a list that was cut short
        // from being mistaken for missing headings.
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(headings, ExpectedHeadings(QStringLiteral("Heading")));
        QVERIFY(pageBreakOnBeta);
        QVERIFY(xml.contains("Note of Alpha"));
    }

    void rtfMarkdownHtmlHoldTheTopicsInOrder()
    {
        QTemporaryDir dir;
        TFixture fix;
        QTextDocument rtf;
        TmtRtfReader::Read(ReadAll(Export(fix, netRtf, dir.filePath(QStringLiteral("p.rtf")), true)), &rtf);
        QVERIFY(InOrder(rtf.toPlainText(), Expected(fix)));
        const QString md
            = QString::fromUtf8(ReadAll(Export(fix, netMarkdown, dir.filePath(QStringLiteral("p.md")))));
        QStringList mdHeadings;
        for (QString h : ExpectedHeadings(QString())) {
            // Turns "3:Alpha one" into "### Alpha one": the level gives the number of signs, and
            // all after the first colon is the text.
            const int level = h.section(u':', 0, 0).toInt();
            mdHeadings << QString(level, u'#') + u' ' + h.section(u':', 1);
        }
        QVERIFY2(InOrder(md, mdHeadings), qPrintable(md));
        QVERIFY(md.contains(QStringLiteral("Note of Alpha")));
        const QString html
            = QString::fromUtf8(ReadAll(Export(fix, netHtml, dir.filePath(QStringLiteral("p.html")), true)));
        QVERIFY(html.contains(QStringLiteral("<title>Plan</title>")));
        // The picture lies in the page itself as base64 data, so the HTML file can be moved
        // without others beside it.
        QVERIFY(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
        QVERIFY(InOrder(html, Expected(fix)));
        // InOrder() goes forward only, so this holds when the levels first appear from the top
        // down: Plan, Alpha, Alpha one.
        QVERIFY(InOrder(html, { QStringLiteral("<h1"), QStringLiteral("<h2"), QStringLiteral("<h3") }));
        // Needed beside the order check, which does not notice an additional topic.
        QVERIFY(!html.contains(QStringLiteral("Hidden gamma")));
    }

    void outlinedRtfIndentsByLevel()
    {
        TFixture fix;
        TmmTopic* deep = ExportTestAddChild(*fix.Map, fix.A1, QStringLiteral("Alpha deep"));
        // The root is level 1. The outline indents by level minus 2, so Alpha gets no tab, Alpha
        // one (level 3) gets one and this topic gets two.
        QCOMPARE(deep->GetLevel(), 4);
        for (bool notes : { true, false }) {
            QTextDocument doc;
            TmmOutlinedRtfExporter::BuildOutline(fix.Map.get(), notes, false, doc);
            QStringList lines = doc.toPlainText().split(u'\n');
            QCOMPARE(lines.value(0), QStringLiteral("Plan"));
            QCOMPARE(doc.begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            QVERIFY(lines.contains(QStringLiteral("Alpha")));
            QVERIFY(lines.contains(QStringLiteral("\tAlpha one")));
            QVERIFY(lines.contains(QStringLiteral("\t\tAlpha deep")));
            // The notes stand one tab deeper than their topic, Alpha. The comparison with the flag
            // covers both runs: the line is there when notes are wanted and missing when not.
            QCOMPARE(lines.contains(QStringLiteral("\tNotes: Note of Alpha")), notes);
            // The written RTF reads back with the same lines.
            QTextDocument back;
            QVERIFY(TmtRtfReader::Read(TmtRtfWriter::Write(&doc), &back).Ok);
            // Comparing all lines shows that the tabs come through the RTF as well as the words.
            QCOMPARE(back.toPlainText().split(u'\n'), lines);
        }
    }

    // Each topic's document follows its heading, before its notes, with its
    // pictures carried along.
    void documentsFollowTheirTopics_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("docx") << int(netDocx) << QStringLiteral("d.docx");
        QTest::newRow("rtf") << int(netRtf) << QStringLiteral("r.rtf");
        QTest::newRow("markdown") << int(netMarkdown) << QStringLiteral("m.md");
        QTest::newRow("html") << int(netHtml) << QStringLiteral("h.html");
        QTest::newRow("text") << int(netText) << QStringLiteral("t.txt");
    }
    void documentsFollowTheirTopics()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QTemporaryDir dir;
        TFixture fix(true);
        // The map's picture stays off, so the pictures counted below come from the two documents
        // alone.
        const QString path = Export(fix, TNewExportType(type), dir.filePath(file));
        const QString text = ExportedText(TNewExportType(type), path);
        QVERIFY2(InOrder(text, Expected(fix)), qPrintable(text));
        // Both documents' pictures, kept apart although both are named alike in their documents.
        const QByteArray bytes = ReadAll(path);
        // Each format keeps pictures in its own way: as parts of the archive, as groups in the
        // RTF, as data in the page, or as files in a folder beside the Markdown. Plain text has
        // none, so no branch looks at it.
        if (type == netDocx) {
            TmmZipReader zip;
            zip.OpenFile(path);
            // A second image and no third: both documents' pictures are there, neither written
            // over the other nor stored twice.
            QVERIFY(zip.HasEntry(QStringLiteral("word/media/image2.png")));
            QVERIFY(!zip.HasEntry(QStringLiteral("word/media/image3.png")));
            QImage red;
            QVERIFY(red.loadFromData(zip.Extract(zip.IndexOf(QStringLiteral("word/media/image2.png")))));
            QCOMPARE(red.size(), QSize(8, 6));
            // A pixel from the middle of the 8 by 6 picture, to show that its content came along
            // and not only its size.
            QCOMPARE(red.pixelColor(4, 3), QColor(255, 0, 0));
        } else if (type == netRtf)
            QCOMPARE(bytes.count("\\pngblip"), 2);
        else if (type == netHtml)
            QVERIFY2(bytes.count("src=\"data:image/png;base64,") == 2, bytes.constData());
        else if (type == netMarkdown) {
            // The link is relative to the Markdown file, so text and folder can be moved together.
            QVERIFY2(bytes.contains("](Images/m_2.png"), bytes.constData());
            QImage red(dir.filePath(QStringLiteral("Images/m_1.png")));
            QCOMPARE(red.pixelColor(0, 0), QColor(255, 0, 0));
        }
    }

    // A document with content is exported whatever its counts say: a Word
    // import or an older file leaves them at 0.
    void documentsWithoutCountsAreExported_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("docx") << int(netDocx) << QStringLiteral("c.docx");
        QTest::newRow("rtf") << int(netRtf) << QStringLiteral("c.rtf");
        QTest::newRow("text") << int(netText) << QStringLiteral("c.txt");
        QTest::newRow("html") << int(netHtml) << QStringLiteral("c.html");
    }
    void documentsWithoutCountsAreExported()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QTemporaryDir dir;
        TFixture fix(true);
        // The contents stay in place and only the counts say "nothing". An exporter that went by
        // the counts would leave out both documents.
        fix.A->Document().SetDocCharCount(0);
        fix.A->Document().SetDocWordCount(0);
        fix.B->Document().SetDocCharCount(0);
        const QString path = dir.filePath(file);
        auto exporter = TNewExportMgr::GetInst().CreateExporter(TNewExportType(type), fix.Map.get());
        auto options = exporter->CreateExportOptionsObject();
        options->IncludeMapAtBeginning = false;
        // The exporter is called directly here, not through Export(), because its result is
        // checked too.
        QVERIFY(exporter->PerformExport(fix.Whole(), path, true, options.get()));
        const QString text = ExportedText(TNewExportType(type), path);
        QVERIFY2(InOrder(text, Expected(fix)), qPrintable(text));
    }

    // An unreadable document is left out and counted; an empty one and
    // documents the options leave out never appear.
    void unreadableAndEmptyDocumentsAreLeftOut()
    {
        QTemporaryDir dir;
        TFixture fix(true);
        // The XML stops inside a paragraph, so a reader gets as far as some text before it fails.
        // None of that text may reach the file.
        fix.A->Document().SetDocContent(std::make_unique<QByteArray>("<rvxml version=\"1\"><p><t>half read"));
        {
            QTextDocument empty;
            // Stored content that holds no text: it differs both from a topic without a document
            // and from a document that cannot be read.
            fix.B->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&empty)));
        }
        const QString file = dir.filePath(QStringLiteral("d.docx"));
        auto exporter = TNewExportMgr::GetInst().CreateExporter(netDocx, fix.Map.get());
        auto options = exporter->CreateExportOptionsObject();
        options->IncludeMapAtBeginning = false;
        QVERIFY(exporter->PerformExport(fix.Whole(), file, true, options.get()));
        QString text = DocxText(file);
        QVERIFY(!text.contains(QStringLiteral("half read")));
        QVERIFY(!text.contains(QStringLiteral("bold B")));
        // The fixture still remembers the texts of the replaced documents; cleared, Expected()
        // asks only for the topics and the note.
        fix.DocA.clear();
        fix.DocB.clear();
        QVERIFY2(InOrder(text, Expected(fix)), qPrintable(text));
        // Beta's empty document adds no paragraph: Beta is the last one.
        QVERIFY2(text.trimmed().endsWith(QStringLiteral("Beta")), qPrintable(text));
        // The count is 1, not 2: only Alpha's document failed, and Beta's empty one is no loss to
        // report.
        QCOMPARE(exporter->Remarks(),
            QStringList { GetLangStrFmt(QStringLiteral("lngExportDocsUnreadable"), { 1 }) });
        // Checks the number by itself, since both sides of the comparison above depend on the same
        // language text.
        QVERIFY(exporter->Remarks().constFirst().startsWith(u'1'));

        // A fresh fixture with both documents readable, so the option alone can be what keeps them
        // out.
        TFixture off(true);
        auto second = TNewExportMgr::GetInst().CreateExporter(netDocx, off.Map.get());
        // The options of the first export are used again, so the map's picture stays off as well.
        options->IncludeDocument = false;
        QVERIFY(second->PerformExport(off.Whole(), file, true, options.get()));
        text = DocxText(file);
        QVERIFY(!text.contains(QStringLiteral("bold")));
        // Documents left out by choice are not reported as unreadable.
        QVERIFY(second->Remarks().isEmpty());
    }

    // Each visible icon is one picture before its topic's text, in the map's
    // icon size, and the RTF reads back with them.
    void outlinedRtfHasOnePicturePerIcon()
    {
        TFixture fix;
        const TmmIconGroup* flags = fix.Map->GetIconGroups()->FindByGroupType(igtFlag);
        // Two different icons are needed for the topic that gets a pair.
        QVERIFY(flags && flags->Icons().Count() >= 2);
        const auto addIcon = [&](TmmTopic* aTopic, int aIndex, bool aVisible) {
            // The list has to be there before GetIcons() is used to add to it.
            aTopic->EnsureIconListCreate();
            auto* icon = new TmmIcon(igtFlag);
            icon->SetIconName(flags->Icons().Items(aIndex)->IconName());
            icon->SetVisible(aVisible);
            aTopic->GetIcons()->Add(icon);
        };
        // One icon on the root, two on Alpha and a hidden one on Alpha one: three pictures in all,
        // the hidden one not counted.
        addIcon(fix.Map->GetRootTopic(), 0, true);
        addIcon(fix.A, 0, true);
        addIcon(fix.A, 1, true);
        addIcon(fix.A1, 1, false);
        QTextDocument doc;
        TmmOutlinedRtfExporter::BuildOutline(fix.Map.get(), false, false, doc);
        const QByteArray rtf = TmtRtfWriter::Write(&doc);
        QCOMPARE(rtf.count("{\\pict"), 3);

        QTextDocument back;
        QVERIFY(TmtRtfReader::Read(rtf, &back).Ok);
        // In plain text Qt shows a picture as this one character, so pictures can be counted and
        // placed by looking at the lines.
        const QString obj(QChar::ObjectReplacementCharacter);
        const QStringList lines = back.toPlainText().split(u'\n');
        QCOMPARE(lines.value(0), obj + QStringLiteral("Plan"));
        QVERIFY(lines.contains(obj + obj + QStringLiteral("Alpha")));
        // Only the tab stands before the text: the hidden icon leaves no gap or empty picture.
        QVERIFY(lines.contains(QStringLiteral("\tAlpha one")));
        const int size = fix.Map->GetIconSize();
        int pictures = 0;
        for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QImage image = back.resource(QTextDocument::ImageResource,
                                             QUrl(it.fragment().charFormat().toImageFormat().name()))
                                         .value<QImage>();
                QCOMPARE(image.size(), QSize(size, size));
                // The glyph is drawn, not only its white ground.
                bool ink = false;
                // Both loops stop at the first pixel that is not white.
                for (int y = 0; y < size && !ink; ++y)
                    for (int x = 0; x < size && !ink; ++x)
                        ink = image.pixelColor(x, y) != QColor(Qt::white);
                QVERIFY(ink);
                // Pictures of the same format that stand side by side can share one fragment, one
                // character for each, so the length is added and not 1.
                pictures += it.fragment().length();
            }
        QCOMPARE(pictures, 3);
    }

    // Every document opens in LibreOffice with all topics in order.
    void libreOfficeReadsEveryDocument()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        TFixture fix(true);
        // The base names d, r and h differ because all results go into one folder as .txt files,
        // where equal names would overwrite each other.
        QStringList files { Export(fix, netDocx, dir.filePath(QStringLiteral("d.docx")), true),
            Export(fix, netRtf, dir.filePath(QStringLiteral("r.rtf")), true),
            Export(fix, netHtml, dir.filePath(QStringLiteral("h.html")), true) };
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // A profile inside the temporary folder keeps the run apart from the person's own settings
        // and goes away with the test. The path begins with a slash, which completes the file
        // address.
        QStringList args { QStringLiteral("-env:UserInstallation=file://")
                + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
            dir.filePath(QStringLiteral("out")) };
        // All three files go into one run, since starting the program is the slow part.
        p.start(soffice, args + files);
        QVERIFY(p.waitForFinished(240000));
        for (const QString& f : files) {
            const QString txt = dir.filePath(
                QStringLiteral("out/") + QFileInfo(f).completeBaseName() + QStringLiteral(".txt"));
            const QString text = QString::fromUtf8(ReadAll(txt));
            // The file's name goes before the text in the message, as the loop would not otherwise
            // show which format failed.
            QVERIFY2(InOrder(text, Expected(fix)), qPrintable(f + QStringLiteral(": ") + text));
        }
    }
};

BRC_TEST_MAIN(TestMtExport)
#include "tst_mtExport.moc"
