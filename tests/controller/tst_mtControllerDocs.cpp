// Documents (new, open, save, close, rename) and program folders, against
// fakes of the shell; maps are written to and read from real files.

#include "../platform/FileSizeLimit.h"
#include "BrcMapBuilder.h"
#include "BrcTest.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppLangU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "mtControllerFakes.h"
#include "storage/mmXmlReaderU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Joins the lines with nothing between them, so a break in a caption disappears. That suits the
// one-line captions compared here; the long-text test joins with CR LF itself because its breaks
// matter.
QString DocCaption(const TmmTopic* aTopic) { return aTopic->GetText().join(QString()); }

// The new topic goes in after the ones already there: Alpha and then Beta leaves Beta as Alpha's
// next sibling, an order the long-text test relies on.
void AddDocChild(TMindMap* aMap, const QString& aText)
{
    // The scope ends when the helper returns, so the update is closed before the caller looks at
    // the map's status or command stack.
    TmtUpdateScope scope(aMap);
    BrcTest::InsertChild(*aMap, aMap->GetRootTopic(), nullptr, msRight, aText);
}

// Answers as the scripted service does, noting what the person saw of the
// program's work behind each message.
class TWatchingUi : public TmtScriptedUiService {
public:
    // Both lists gain one entry per MessageBox call, so comparing one with a one-element list also
    // checks that exactly one message was shown.
    QList<bool> BusyAtMessage;
    QList<bool> WaitCursorAtMessage;
    int MessageBox(const QString& aText, const QString& aCaption, unsigned aFlags) override
    {
        // Both samples are taken before the scripted answer is fetched, at the moment the message
        // would appear, and do not alter that answer.
        BusyAtMessage << TmtApp::Instance().GetBusy();
        WaitCursorAtMessage << (QGuiApplication::overrideCursor() != nullptr);
        return TmtScriptedUiService::MessageBox(aText, aCaption, aFlags);
    }
};

// A window whose new tab takes the map and then fails to show it (as
// centring or focusing the view can).
class TFailingAfterTabMainForm : public TFakeMainForm {
public:
    bool AddDocToPageControl(TMindMap* aDoc) override
    {
        // The base call has to come first: the exception then leaves with the tab already holding
        // the map. Thrown earlier, it would test a map that never got a tab.
        TFakeMainForm::AddDocToPageControl(aDoc);
        throw std::runtime_error("the view could not be centred");
    }
};

} // namespace

// Each test builds its own fake shell, so tabs, recent files and sidebar notes start afresh, but
// the temporary folder is shared for the object's whole life. A file written by one test or data
// row is still there for the next, so a test that needs a file to be absent removes it first or
// uses a name of its own.
class TestControllerDocs : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Only builds the name and creates nothing, so a path such as missing.vbrk stays absent until
    // something writes it.
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The home map
    // name is pointed into the temporary folder, so the home map tests work on a file there.
    void init()
    {
        TmtApp::InstallModelHooks();
        GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk"));
    }

    // The rows fix the rule: the name must end in the extension, in either case. A longer
    // extension, the extension on a folder name and an empty name are refused, while a path with
    // backslashes is accepted.
    void isMindMapDoc_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::newRow("lower") << "a.vbrk" << true;
        QTest::newRow("capitals") << "X.VBRK" << true;
        QTest::newRow("Windows path") << "C:\\Maps\\Sub plan.vbrk" << true;
        QTest::newRow("other") << "a.vbrkx" << false;
        QTest::newRow("dot in folder") << "/x.vbrk/map" << false;
        QTest::newRow("none") << "" << false;
    }
    void isMindMapDoc()
    {
        QFETCH(QString, name);
        QFETCH(bool, result);
        QCOMPARE(TmtAppDocs::IsMindMapDoc(name), result);
    }

    void saveEmptiesStacksAndReopens()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        // The map must be changed at this point, or finding it unmodified after the save would
        // prove nothing.
        QVERIFY(map->GetIsDirty());
        const QString file = Path(QStringLiteral("save.vbrk"));
        QVERIFY(AppDocs().SaveToFile(map, file, true));
        QCOMPARE(map->GetStatus(), dsUnmodified);
        // A successful save drops the commands executed so far, so Undo finds nothing to take back
        // and returns false.
        QVERIFY(map->GetExecutedCommands()->IsEmpty());
        QVERIFY(!TmtApp::Instance().Undo());
        QCOMPARE(shell.Main.Mru, QStringList { file });

        // The map was saved just above, so closing has no question to ask. The old pointer must
        // not be used after this, which is why the reopened map is fetched anew as the active one.
        QVERIFY(AppDocs().CloseActiveViewDocument());
        QCOMPARE(shell.Main.GetTabCount(), 0);
        QVERIFY(AppDocs().LoadDocFromFile(file, true, true));
        TMindMap* loaded = TmtApp::Instance().ActiveMindMap();
        QVERIFY(loaded);
        QCOMPARE(DocCaption(loaded->GetRootTopic()->GetFirstChild()), QStringLiteral("Alpha"));
        QCOMPARE(loaded->GetFileName(), file);
    }

    // The second row asks for same.VBRK while the file on disk is same.vbrk. Where the file system
    // tells case apart no such file exists, so success there can come only from matching the name
    // of the open tab.
    void openingAnOpenFileActivatesItsTab_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::newRow("same name") << "same.vbrk";
        QTest::newRow("extension in capitals") << "same.VBRK";
    }
    void openingAnOpenFileActivatesItsTab()
    {
        QFETCH(QString, asked);
        TFakeShell shell;
        const QString file = Path(QStringLiteral("same.vbrk"));
        QVERIFY(AppDocs().AddNewBlankDoc(true, file, true));
        // The first map sits in tab 0 and this one in tab 1, so seeing Active go from 1 to 0 shows
        // that the open call switched tabs.
        shell.NewMap(); // a second tab, now active
        // Emptied so that the check below sees just what the second open does: activating a tab
        // that is already open adds no recent file.
        shell.Main.Mru.clear();
        QCOMPARE(shell.Main.Active, 1);
        QVERIFY(AppDocs().LoadDocFromFile(Path(asked), true, true));
        QCOMPARE(shell.Main.GetTabCount(), 2);
        QCOMPARE(shell.Main.Active, 0);
        QVERIFY(shell.Main.Mru.isEmpty());
        QVERIFY(AppDocs().IsDocLoaded(Path(asked)));
    }

    // Two failures with different manners: a missing file makes the load return false without a
    // word, while an unreadable one also returns false but gives one message naming the file.
    void missingAndDamagedFiles()
    {
        TFakeShell shell;
        TWatchingUi ui;
        // Declared after the service it points to, so it is destroyed first and never refers to a
        // dead object. The other tests that use a guard keep this order.
        TmtUiServiceGuard guard(&ui);
        QVERIFY(!AppDocs().LoadDocFromFile(Path(QStringLiteral("missing.vbrk")), true, true));
        QVERIFY(ui.Messages.isEmpty());
        const QString damaged = Path(QStringLiteral("damaged.vbrk"));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text begins with the four bytes that open a zip entry, so a look at the signature
        // alone would accept it; the failure has to come from reading the archive.
        f.write("PK\x03\x04 not really a zip archive");
        f.close();
        QVERIFY(!AppDocs().LoadDocFromFile(damaged, true, true));
        QCOMPARE(shell.Main.GetTabCount(), 0);
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(ui.Messages.first().Text.contains(QStringLiteral("damaged.vbrk")));
        // The open had ended when it was told: the program no longer showed
        // itself at work behind the message.
        QCOMPARE(ui.BusyAtMessage, QList<bool> { false });
        QVERIFY(!TmtApp::Instance().GetBusy());
    }

    // The load returns true although adding the tab threw: once the tab holds the map, the map
    // counts as open and the exception becomes a message carrying its text.
    void failureAfterTheTabTookTheMapKeepsItThere()
    {
        const QString file = Path(QStringLiteral("shown.vbrk"));
        {
            // This shell serves only to write the file and is destroyed at the end of the block,
            // before the shell with the failing window is built. Just the file passes from one to
            // the other.
            TFakeShell shell;
            TMindMap* map = shell.NewMap();
            AddDocChild(map, QStringLiteral("Alpha"));
            QVERIFY(AppDocs().SaveToFile(map, file, true));
        }
        TFakeShellOf<TFailingAfterTabMainForm, TFakeSidebars, TFakeDialogs> shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // The map is open in its tab, and the person is told what failed.
        QVERIFY(AppDocs().LoadDocFromFile(file, true, true));
        QCOMPARE(shell.Main.GetTabCount(), 1);
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(ui.Messages.first().Text.contains(QStringLiteral("shown.vbrk")));
        QVERIFY(ui.Messages.first().Text.contains(QStringLiteral("the view could not be centred")));
        // The tab's map lives on (it was freed under the tab before), and
        // closing the tab frees it once.
        TMindMap* shown = shell.Main.Cntr(0)->MindMapPtr();
        QCOMPARE(shown->GetFileName(), file);
        QCOMPARE(DocCaption(shown->GetRootTopic()->GetFirstChild()), QStringLiteral("Alpha"));
        QVERIFY(AppDocs().CloseActiveViewDocument());
        QCOMPARE(shell.Main.GetTabCount(), 0);
    }

    // What a failed save must leave alone: status, command stack, file name, and the flag that
    // marks a save in progress.
    void failedSaveKeepsEverything()
    {
        TFakeShell shell;
        TWatchingUi ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        const QString good = Path(QStringLiteral("good.vbrk"));
        // This save sets the baseline by naming the map and emptying the command stack. Adding
        // Beta then makes one command, so the count of 1 below shows that the failed save removed
        // nothing.
        QVERIFY(AppDocs().SaveToFile(map, good, false));
        AddDocChild(map, QStringLiteral("Beta"));
        // None of these folders exists and saving does not create them, so the file cannot be
        // written.
        QVERIFY(!AppDocs().SaveToFile(map, Path(QStringLiteral("no/such/folder/x.vbrk")), true));
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(ui.Messages.first().Text.startsWith(
            QStringLiteral("Error saving the map, trying again might solve the problem.")));
        // Neither the busy state nor the wait cursor stays over the message.
        QCOMPARE(ui.BusyAtMessage, QList<bool> { false });
        QCOMPARE(ui.WaitCursorAtMessage, QList<bool> { false });
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(map->GetStatus(), dsModified);
        QCOMPARE(map->GetExecutedCommands()->Count(), 1);
        // The map keeps the name of its last good save; a target that could not be written does
        // not become its file name.
        QCOMPARE(map->GetFileName(), good);
        // Were the flag left set, later saves and closes would be refused, as the test of saving
        // while saving shows.
        QVERIFY(!AppDocs().GetSavingVbrkFile());
    }

    // A save that goes past the process's file-size limit (the program
    // ignores the signal that would end it) is a failed write: the message
    // names the file, the file is what it was, the map stays changed; once
    // the limit is lifted the same save succeeds.
    void saveBeyondTheFileSizeLimitFailsWithAWord()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        const QString file = Path(QStringLiteral("limited.vbrk"));
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        // The file object lives inside the lambda, so it is closed before the next save. A failed
        // open gives an empty array, which the check below catches.
        const QByteArray before = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());
        // The changing numbers keep the text from compressing down to almost nothing. With 4000
        // rounds of 17 fixed characters plus digits, over 68,000 characters, the packed map must
        // outgrow the first file. The largest product, 3999 * 7919 = 31,668,081, fits an int.
        QString words;
        for (int i = 0; i < 4000; ++i)
            words += QString::number(i * 7919) + QStringLiteral(" quick brown fox ");
        AddDocChild(map, words);
        {
            // The limit equals the size of the good file, so a larger one cannot be written in
            // full. It lasts for this block alone, because the file is read and the save repeated
            // afterwards without it.
            const TFileSizeLimit limit(rlim_t(before.size()));
            QVERIFY(!AppDocs().SaveToFile(map, file, false));
        }
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY2(ui.Messages.first().Text.contains(QStringLiteral("limited.vbrk")),
            qPrintable(ui.Messages.first().Text));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        QCOMPARE(map->GetStatus(), dsModified);
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        QCOMPARE(map->GetStatus(), dsUnmodified);
        // Still the one message from the failed attempt: the save that succeeded had nothing to
        // say.
        QCOMPARE(ui.Messages.size(), 1);
    }

    // A text holding what a map file cannot hold saves: the characters are
    // left out of the file and out of the map, one message names what lost
    // them, and the next save has nothing to tell.
    void charactersAFileCannotHoldAreLeftOutAndTold_data()
    {
        QTest::addColumn<int>("where"); // 0 the caption, 1 a hyperlink's address, 2 a relationship line
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // The words by which the message points to the place. They quote the text after cleaning,
        // \"Half\" for instance, and a hyperlink is named by the topic that carries it rather than
        // by its address.
        QTest::addColumn<QString>("named");
        QTest::newRow("U+FFFF in a caption")
            << 0 << QString::fromUtf16(u"Budget\uFFFF 2025") << u"Budget 2025"_qs
            << u"the caption of the topic \"Budget 2025\""_qs;
        QTest::newRow("unpaired surrogate in a caption")
            << 0 << QString::fromUtf16(u"Ha\xD800lf") << u"Half"_qs
            << u"the caption of the topic \"Half\""_qs;
        QTest::newRow("U+FFFE in a hyperlink")
            << 1 << QString::fromUtf16(u"https://example.org/\uFFFEa") << u"https://example.org/a"_qs
            << u"a hyperlink of the topic \"Alpha\""_qs;
        // The literal is split because a \\x escape takes as many hex digits as follow: in one
        // piece, the c and a of \"cause\" would be read as part of the number. The halves join
        // after the escape has been resolved.
        QTest::newRow("unpaired surrogate in a relationship line")
            << 2
            << QString::fromUtf16(u"be\xDC00"
                                  u"cause")
            << u"because"_qs << u"the relationship line \"because\""_qs;
    }
    void charactersAFileCannotHoldAreLeftOutAndTold()
    {
        QFETCH(int, where);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, named);
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        // Stays null unless a relationship line is under test, and the lambda below reads it only
        // in that case.
        TmmExtraLink* line = nullptr;
        {
            // The block closes the update before the save, so the map is saved with the edit
            // complete.
            TmtUpdateScope scope(map);
            if (where == 0) {
                alpha->SetShapeText(text);
            } else if (where == 1) {
                alpha->AddHyperlink(text, QStringLiteral("Site"), false);
            } else {
                QVERIFY(map->ExecuteCommand(std::make_unique<TmmAddExtraLinkCmd>(
                    map->GetRootTopic(), alpha, text, tdtNone, eltBezier)));
                // The command does not hand back the line it made, so it is looked up among the
                // map's glyphs. The map has just this one, so keeping the last match is enough.
                for (TmtGlyph* g : *map->GetGlyphList())
                    if (auto* l = dynamic_cast<TmmExtraLink*>(g))
                        line = l;
            }
        }
        const QString file = Path(QStringLiteral("kept.vbrk"));
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        QCOMPARE(map->GetStatus(), dsUnmodified);
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages.first().Text,
            u"Characters that a map file cannot hold (control characters, U+FFFE, U+FFFF, halves of "
            u"surrogate "
            "pairs) were left out when %1 was saved, and removed from the map, in:\n"_qs.arg(file)
                + named);
        // The map holds what the file holds.
        const auto shown = [where](TmmTopic* aAlpha, TmmExtraLink* aLine) {
            // Picks the one text the row is about. The same choice is applied to the live map and
            // to the map read back, so both are held to the same expected value.
            return where == 0 ? DocCaption(aAlpha)
                : where == 1  ? aAlpha->GetHyperlinkList()->Items(0)->Url()
                              : aLine->GetCaption();
        };
        QCOMPARE(shown(alpha, line), kept);
        TmmXmlStorer storer;
        // Read by the storer directly, without shell or tab, so the test owns this second map and
        // can compare it with the one still open.
        std::unique_ptr<TMindMap> back = storer.LoadFromFile(file, QString());
        TmmExtraLink* backLine = nullptr;
        for (TmtGlyph* g : *back->GetGlyphList())
            if (auto* l = dynamic_cast<TmmExtraLink*>(g))
                backLine = l;
        QCOMPARE(shown(back->GetRootTopic()->GetFirstChild(), backLine), kept);
        // Saved again: nothing more to tell.
        AddDocChild(map, QStringLiteral("Beta"));
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        QCOMPARE(ui.Messages.size(), 1);
    }

    // What the program writes, it reads back unchanged: a topic caption and a
    // relationship line's caption of 150,000 characters each (lines, markup,
    // blanks, characters beyond the BMP) are saved, opened again (no notice,
    // unmodified), and after an edit elsewhere saved again: both files hold
    // the same bytes for both texts, and the map the same texts.
    void longTextsSurviveSaveOpenEditSave()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // A piece is 32 UTF-16 units long, the character beyond the BMP taking two of them. It
        // mixes what XML must escape with what a reader might normalise: doubled blanks and CR LF.
        const QString piece = QString::fromUtf16(u"Line & <b>\"q\"</b> 'a'  \xD83D\xDE00 caf\u00E9\r\n");
        QString caption;
        // Adds whole pieces only: 4687 of them make 149,984 units, and one more would pass
        // 150,000. The 16 units left are filled with x, so neither a surrogate pair nor a CR LF is
        // cut in half.
        while (caption.size() + piece.size() < 150000)
            caption += piece;
        caption += QString(150000 - caption.size(), u'x');
        QCOMPARE(caption.size(), 150000);
        // Both words have four letters, so the length stays 150,000 while the two texts differ. A
        // mix-up of caption and relationship line would therefore show.
        const QString lineCaption = QString(caption).replace(u"Line"_qs, u"Link"_qs);

        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        AddDocChild(map, QStringLiteral("Beta"));
        TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        TmmTopic* beta = alpha->GetNextSibling();
        {
            TmtUpdateScope scope(map);
            QVERIFY(map->ExecuteCommand(std::make_unique<TmtShapeTextCmd>(alpha, caption)));
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmAddExtraLinkCmd>(alpha, beta, lineCaption, tdtNone, eltBezier)));
        }
        const QString first = Path(QStringLiteral("long1.vbrk"));
        QVERIFY(AppDocs().SaveToFile(map, first, false));
        QVERIFY(AppDocs().CloseActiveViewDocument());

        QVERIFY(AppDocs().LoadDocFromFile(first, false, true));
        TMindMap* opened = TmtApp::Instance().ActiveMindMap();
        QVERIFY(opened);
        // Covers the first save and the load together: neither found characters to leave out or
        // anything else to report.
        QVERIFY(ui.Messages.isEmpty());
        QCOMPARE(opened->GetStatus(), dsUnmodified);
        TmmTopic* alpha2 = opened->GetRootTopic()->GetFirstChild();
        // GetText returns the lines without their breaks, so joining them with CR LF must give
        // back the very string that was set.
        QCOMPARE(alpha2->GetText().join(u"\r\n"_qs), caption);
        {
            TmtUpdateScope scope(opened);
            QVERIFY(opened->ExecuteCommand(
                std::make_unique<TmtShapeTextCmd>(alpha2->GetNextSibling(), QStringLiteral("Beta, edited"))));
        }
        const QString second = Path(QStringLiteral("long2.vbrk"));
        QVERIFY(AppDocs().SaveToFile(opened, second, false));
        QVERIFY(ui.Messages.isEmpty());

        // The texts as the two files hold them, byte for byte.
        const auto texts = [](const QString& aFile) {
            TmmZipReader zip;
            zip.OpenFile(aFile);
            // The map is an XML entry inside the zip file. It is read with the plain token reader
            // instead of being loaded as a map, so the comparison is of stored bytes and not of
            // what loading makes of them.
            TmmXmlReader x(zip.Extract(zip.IndexOf(u"mindmap.xml")));
            QList<QByteArray> found;
            std::string scratch;
            for (TmmXmlReader::TToken t = x.Next(); t != TmmXmlReader::tkEndDocument; t = x.Next()) {
                if (t != TmmXmlReader::tkStartElement)
                    continue;
                // A topic keeps its caption in Text and a relationship line in Caption. Other
                // elements get -1, so the single check for a negative index skips them as well as
                // elements lacking the attribute.
                const int i = x.NameIs("Topic") ? x.FindAttr("Text")
                    : x.NameIs("ExtraLink")     ? x.FindAttr("Caption")
                                                : -1;
                if (i < 0)
                    continue;
                // The view may point into scratch, which the next round uses again, so the bytes
                // are copied into the list before moving on.
                const std::string_view bytes = x.Attrs().Bytes(i, scratch);
                // Leaves out the short captions such as Beta and the central topic. Each long text
                // takes at least 150,000 bytes, far above the bound.
                if (bytes.size() > 1000)
                    found << QByteArray(bytes.data(), qsizetype(bytes.size()));
            }
            return found;
        };
        const QList<QByteArray> before = texts(first);
        // Without this count, two empty lists would compare as equal and the check after it would
        // pass with nothing found.
        QCOMPARE(before.size(), 2);
        QCOMPARE(texts(second), before);
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(second, QString());
        QCOMPARE(back->GetRootTopic()->GetFirstChild()->GetText().join(u"\r\n"_qs), caption);
        TmmExtraLink* line = nullptr;
        for (TmtGlyph* g : *back->GetGlyphList())
            if (auto* l = dynamic_cast<TmmExtraLink*>(g))
                line = l;
        // Needed before the caption is read: the search leaves a null pointer if the relationship
        // line did not survive.
        QVERIFY(line);
        QCOMPARE(line->GetCaption(), lineCaption);
    }

    void secondSaveAndCloseWhileSaving()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Alpha"));
        // Set by hand to stand for a save in progress. While it is set, a second save returns
        // false and a close is refused with an information text, leaving the tab in place.
        AppDocs().SetSavingVbrkFile(true);
        QVERIFY(!AppDocs().SaveToFile(map, Path(QStringLiteral("twice.vbrk")), true));
        QVERIFY(!AppDocs().CloseActiveViewDocument());
        QCOMPARE(shell.Global.Infos,
            QStringList { QStringLiteral("The map is being saving in progress, please close it later.") });
        QCOMPARE(shell.Main.GetTabCount(), 1);
        // Cleared again because saves and closes are refused for as long as it is set.
        AppDocs().SetSavingVbrkFile(false);
    }

    void homeMapStaysOutOfRecentList()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        // Only the file name ends up in capitals: the whole path is raised and the folder part is
        // then put back, so Homemap.vbrk becomes HOMEMAP.VBRK in a folder that still exists where
        // case matters. The home map must be recognised regardless of case.
        QVERIFY(AppDocs().SaveToFile(map,
            GetAppSetting().HomemapFileName.toUpper().replace(FDir.path().toUpper(), FDir.path()), true));
        QVERIFY(shell.Main.Mru.isEmpty());
    }

    void untouchedNewMapClosesSilently()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        shell.NewMap();
        QVERIFY(AppDocs().CloseActiveViewDocument());
        QVERIFY(ui.Messages.isEmpty());
        QCOMPARE(shell.Main.GetTabCount(), 0);
        // Closing the last tab brings up the welcome page, and the count of 0 below shows that no
        // save was asked of the shell.
        QVERIFY(shell.Main.WelcomeShown > 0);
        QCOMPARE(shell.Actions.Calls, 0);
    }

    // Closing every map: answers per map, from the last tab to the first.
    void closeAllAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closedAll");
        QTest::addColumn<int>("tabsLeft");
        QTest::addColumn<bool>("saved");
        QTest::newRow("No closes unsaved") << int(mrNo) << true << 0 << false;
        // Two tabs stay because the changed map is the last tab and so is asked about first;
        // Cancel ends the run before the untouched one is reached.
        QTest::newRow("Cancel stops") << int(mrCancel) << false << 2 << false;
        QTest::newRow("Yes saves") << int(mrYes) << true << 0 << true;
    }
    void closeAllAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, closedAll);
        QFETCH(int, tabsLeft);
        QFETCH(bool, saved);
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        shell.NewMap(); // untouched: closes silently once reached
        const QString file = Path(QStringLiteral("closeall.vbrk"));
        // The folder is shared between the rows, so the file of the previous row is removed first.
        QFile::remove(file);
        TMindMap* changed = shell.NewMap();
        // Saving gives the map its name, the one the question quotes without folder or extension;
        // the topic added next makes it changed again.
        QVERIFY(AppDocs().SaveToFile(changed, file, false));
        AddDocChild(changed, QStringLiteral("Beta"));
        ui.MessageAnswers << answer;
        QCOMPARE(AppDocs().CloseAllDocuments(), closedAll);
        // One question for two maps: the untouched one is never asked about, whatever the answer.
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages.first().Text,
            QStringLiteral("Content or status has been changed. Do you want to save [closeall]?"));
        QCOMPARE(shell.Main.GetTabCount(), tabsLeft);
        QCOMPARE(shell.Actions.Calls, saved ? 1 : 0);
    }

    void unnamedMapCancelledSaveStaysOpen()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        AddDocChild(map, QStringLiteral("Beta"));
        // One Yes for each of the two attempts to close.
        ui.MessageAnswers << mrYes << mrYes;
        // Yes followed by a cancelled dialog counts as a refusal to close: the map has no file
        // yet, and closing it would lose the change.
        shell.Actions.SaveAsAnswer.clear(); // the save dialog is cancelled
        QVERIFY(!AppDocs().CloseActiveViewDocument());
        QCOMPARE(shell.Main.GetTabCount(), 1);
        // A map without a file name is called by the caption of its central topic in the question.
        QVERIFY(ui.Messages.first().Text.contains(QStringLiteral("[Central Topic]")));
        shell.Actions.SaveAsAnswer = Path(QStringLiteral("named.vbrk"));
        QVERIFY(AppDocs().CloseActiveViewDocument());
        QVERIFY(QFile::exists(Path(QStringLiteral("named.vbrk"))));
    }

    void renameAndLinkedMap()
    {
        TFakeShell shell;
        const QString a = Path(QStringLiteral("a.vbrk"));
        QVERIFY(AppDocs().AddNewBlankDoc(true, a, true));
        TMindMap* map = TmtApp::Instance().ActiveMindMap();
        map->SetStatus(dsUnmodified);
        // The map is found by its old name, and both its file name and its tab caption change, the
        // caption without the extension.
        QVERIFY(AppDocs().RenameLoadedMindMap(a, Path(QStringLiteral("b.vbrk"))));
        QCOMPARE(map->GetFileName(), Path(QStringLiteral("b.vbrk")));
        QCOMPARE(shell.Main.TabCaptions.first(), QStringLiteral("b"));
        // No open map goes by the old name any more, so the same request now finds nothing and
        // returns false.
        QVERIFY(!AppDocs().RenameLoadedMindMap(a, Path(QStringLiteral("c.vbrk"))));

        const QString sub = Path(QStringLiteral("Sub plan.vbrk"));
        TmmTopic* root = map->GetRootTopic();
        // One call makes the file, opens it in a second tab, titles its central topic after the
        // file name without extension, and links the two maps both ways.
        QVERIFY(AppDocs().CreateLinkedMap(sub, root));
        QCOMPARE(shell.Main.GetTabCount(), 2);
        TMindMap* linked = TmtApp::Instance().ActiveMindMap();
        QCOMPARE(DocCaption(linked->GetRootTopic()), QStringLiteral("Sub plan"));
        TmmHyperLink* forth = root->FindDefaultLink(true);
        QVERIFY(forth);
        QCOMPARE(forth->Caption(), QStringLiteral("Sub plan.vbrk"));
        QCOMPARE(forth->Url(), sub);
        TmmHyperLink* back = linked->GetRootTopic()->FindDefaultLink(true);
        QVERIFY(back);
        // The link back carries the name given by the rename above, so it was built from the map's
        // current file name.
        QCOMPARE(back->Caption(), QStringLiteral("b.vbrk"));
        QVERIFY(QFile::exists(sub));
    }

    // A linked map whose save fails is dropped, and no sidebar ever heard of
    // it (a sidebar that kept one of its topics read it after it was freed).
    void linkedMapNotSavedIsNotSeenBySidebars()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        const QString a = Path(QStringLiteral("a.vbrk"));
        QVERIFY(AppDocs().AddNewBlankDoc(true, a, true));
        TMindMap* map = TmtApp::Instance().ActiveMindMap();
        // Creating the first map has already notified the sidebars; the lists are emptied so that
        // what they hold later comes from the failed call.
        for (TFakeSidebar& bar : shell.Sidebars.Bars)
            bar.Docs.clear();
        const QString nowhere = Path(QStringLiteral("no such folder/Sub plan.vbrk"));
        QVERIFY(!AppDocs().CreateLinkedMap(nowhere, map->GetRootTopic()));
        QCOMPARE(shell.Main.GetTabCount(), 1);
        QVERIFY(!QFile::exists(nowhere));
        // The pointers are compared and never followed, because a document that was dropped may no
        // longer be read. Null and the first map are the only values allowed.
        for (const TFakeSidebar& bar : shell.Sidebars.Bars)
            for (const TmtDrawingDoc* doc : bar.Docs)
                QVERIFY(doc == nullptr || doc == map);
    }

    void homeMap()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        const QString home = GetAppSetting().HomemapFileName;
        // Starts without a home map file. With true, ShowHomemap then reports an error naming the
        // file and asks nothing; with false it puts a question instead.
        QFile::remove(home);
        QVERIFY(!AppDocs().ShowHomemap(true));
        QCOMPARE(shell.Global.Errors.size(), 1);
        QVERIFY(shell.Global.Errors.first().contains(home));
        QVERIFY(ui.Messages.isEmpty());

        ui.MessageAnswers << mrOk; // specify one now: the options window is cancelled
        QVERIFY(!AppDocs().ShowHomemap(false));
        QCOMPARE(ui.Messages.size(), 1);

        // The false result is expected here and does not stand in the way: the next call shows the
        // home map in the only tab.
        QVERIFY(AppDocs().AddNewBlankDoc(true, home, false) == false);
        QVERIFY(AppDocs().ShowHomemap(false));
        QCOMPARE(shell.Main.GetTabCount(), 1);
        QVERIFY(shell.Main.Mru.isEmpty()); // the home map is not a recent map
    }

    // ---- folders ----

    void pathMacros_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Macro names match in any case, and the folder is put in without a trailing slash, so the
        // slash after the brace is the only one.
        QTest::newRow("app in capitals")
            << "{APP}/x.txt" << TmtAppPaths::GetAppFolder(false) + QStringLiteral("/x.txt");
        // This folder brings its own trailing slash, so the expected path holds two in a row; the
        // replacement does not tidy them.
        QTest::newRow("userappdata keeps its delimiter")
            << "{userappdata}/x" << TmtAppPaths::GetCommonAppDataFolder() + QStringLiteral("/x");
        QTest::newRow("documents") << "{UserDocs}/m.vbrk"
                                   << TmtAppPaths::GetUserDocFolder(false) + QStringLiteral("/m.vbrk");
        QTest::newRow("none") << "/plain/path"
                              << "/plain/path";
    }
    void pathMacros()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TmtAppPaths::ExtractPathMacro(path), expected);
    }

    void contextListCreatedWithDefaults()
    {
        // Asking for the file name is what creates the list. A file left by an earlier run could
        // hold other contents, so it is removed first.
        QFile::remove(TmtAppPaths::GetCommonAppDataFolder() + QStringLiteral("GTD_Context.txt"));
        const QString name = TmtAppPaths::GetContextListFileName();
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Skipping empty parts allows for a line break at the end of the file. Order counts, and a
        // carriage return would show up as a difference.
        QCOMPARE(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList { QStringLiteral("@Office"), QStringLiteral("@Errand"), QStringLiteral("@Home"),
                QStringLiteral("@Phone"), QStringLiteral("@Email") }));
    }

    void foldersAreNamedAndMade()
    {
        QVERIFY(TmtAppPaths::GetSettingFileName().endsWith(QStringLiteral("/Brindlecove/settings.ini")));
        QVERIFY(QFileInfo(TmtAppPaths::GetUserAppDataFolder(false)).isDir());
        QVERIFY(QFileInfo(TmtAppPaths::GetImagesFolder()).isDir());
        // The argument decides on the trailing slash: true adds it, false leaves it off. The check
        // on the program's own folder asks for the slash, so that a neighbour whose name merely
        // begins the same way does not match.
        QVERIFY(TmtAppPaths::GetUserAppDataFolder(true).endsWith(QLatin1Char('/')));
        QVERIFY(!TmtAppPaths::GetUserAppDataFolder(false).endsWith(QLatin1Char('/')));
        // Nothing the program writes lies beside the executable.
        QVERIFY(!TmtAppPaths::GetCommonAppDataFolder().startsWith(TmtAppPaths::GetAppFolder(true)));
        QVERIFY(TmtAppPaths::GetDefaultHomemapFileName().endsWith(QStringLiteral("/Homemap.vbrk")));
    }

    void movedDriveLetter()
    {
        // A network path has no drive letter to lose, so the call returns false and leaves the
        // string as it was.
        QString unc = QStringLiteral("\\\\server\\share\\a.vbrk");
        QVERIFY(!TmtAppPaths::GetNewFileNameIfDriveLetterChanged(unc));
        QCOMPARE(unc, QStringLiteral("\\\\server\\share\\a.vbrk"));
        // A drive path whose file now lies under this system's root.
        QString moved = QStringLiteral("Q:")
            + QDir::toNativeSeparators(Path(QStringLiteral("moved.vbrk")))
                  .replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The file must exist for the path to be accepted. The name is rewritten in place:
        // Q:\\dir\\moved.vbrk becomes /dir/moved.vbrk, with the letter dropped and the slashes
        // turned.
        QFile f(Path(QStringLiteral("moved.vbrk")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(TmtAppPaths::GetNewFileNameIfDriveLetterChanged(moved));
        QCOMPARE(moved, Path(QStringLiteral("moved.vbrk")));
    }

    void productTexts()
    {
        QCOMPARE(TmtAppPaths::AppTitle(), QStringLiteral("Brindlecove"));
        // The year shown never falls below 2022: a clock set to 2020 still gives 2022, while one
        // in 2030 gives 2030.
        QVERIFY(TmtAppPaths::GetCopyrightDesc().contains(
            QString::number(std::max(2022, QDate::currentDate().year()))));
        // Double braces mark places to be filled in, so none may be left in the finished text.
        QVERIFY(!TmtAppPaths::GetCopyrightDesc().contains(QStringLiteral("{{")));
        QVERIFY(TmtAppPaths::GetWebsite().startsWith(QStringLiteral("https://")));
        QVERIFY(TmtAppPaths::GetResellerDesc().isEmpty());
        // The language is set first because the checks after it depend on it: the kind of
        // interface, the last part of the samples folder and the updater's language file.
        TmtAppPaths::SetUILanguageId(1033);
        QVERIFY(!TmtAppLang::IsChineseUI());
        QCOMPARE(
            TmtAppLang::GetSamplesFolder(false).section(QLatin1Char('/'), -1), QStringLiteral("Samples"));
        QCOMPARE(TmtAppPaths::GetUpdaterLangFileName(true), QStringLiteral("english.xml"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
BRC_TEST_MAIN(TestControllerDocs)
#include "tst_mtControllerDocs.moc"
