// The PowerPoint export, the Word export and the Word outline import as
// commands of the real main window: the save or open dialog, the finish
// dialog, the written files, the imported topics with their documents in the
// document editor, one Ctrl+Z, and the error box for a damaged document.

#include "../export/OfficeTestSupport.h"
#include "../storage/mmDocxTestBuilder.h"
#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "model/settings/AppSettingU.h"
#include "shell/export/frmExportDialogsU.h"
#include "storage/docx/mmDocxReaderU.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace ShellTest;

namespace {

// The export UI of the program with the finish dialog's actions recorded.
struct TOfficeExportUiHost {
    // FOld keeps whatever UI was registered before, so hosts can nest. The destructor puts it back
    // in its body, before the member Ui is destroyed, so the program never holds a pointer to a
    // dead Ui.
    TmtShellExportUi Ui;
    ImtExportUi* FOld;
    explicit TOfficeExportUiHost(QWidget* aParent)
        : Ui(aParent)
    {
        // Empty actions keep the finish dialog from starting another program or a mail client
        // during the test.
        Ui.FinishActions.OpenFile = [](const QString&) {};
        Ui.FinishActions.OpenFolder = [](const QString&) {};
        Ui.FinishActions.EmailFile = [](const QString&) {};
        FOld = SetExportUi(&Ui);
    }
    ~TOfficeExportUiHost() { SetExportUi(FOld); }
    // A copy would put the old UI back a second time, and its own Ui would never be the registered
    // one.
    TOfficeExportUiHost(const TOfficeExportUiHost&) = delete;
    TOfficeExportUiHost& operator=(const TOfficeExportUiHost&) = delete;
};

} // namespace

// Each test builds its own TShellHost and shares only the temporary folder, where every test uses
// a different file name. The answers to file and message dialogs are queued before the command is
// triggered, since the command asks for them while it runs.
class TestActionsOffice : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // Runs command aName and closes the finish dialog; the file it named.
    QString RunExport(TShellHost& h, const char* aName)
    {
        QString finished;
        QTimer poll;
        // The watcher must be armed before the trigger: a modal dialog keeps trigger() from
        // returning until something closes it, and only the timer can do that from inside the
        // dialog's event loop. Another modal window gives null in the cast and is left alone. If
        // the dialog never shows, the returned name stays empty and the caller's comparison fails.
        BrcTest::WhenShown<TfrmFinishExportDlg>(
            poll, [] { return qobject_cast<TfrmFinishExportDlg*>(QApplication::activeModalWidget()); },
            [&](TfrmFinishExportDlg* fin) {
                finished = fin->lblFileName->text();
                QTest::mouseClick(fin->btnClose, Qt::LeftButton);
            });
        h.Act(aName)->trigger();
        TShellHost::Idle();
        return finished;
    }

private Q_SLOTS:
    // Set before any window exists, so that the home map's file lies in the temporary folder.
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }

    void presentationCommand()
    {
        TShellHost h;
        TOfficeExportUiHost ui(h.Main);
        h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        QVERIFY(h.Act("actExportPPT")->isEnabled());
        const QString file = Path(QStringLiteral("deck.pptx"));
        h.Ui.FileAnswers << file;
        QCOMPARE(RunExport(h, "actExportPPT"), QDir::toNativeSeparators(file));
        const QList<TShownSlide> slides = ReadPresentation(file);
        // One slide for the central topic and one for each main topic: 1 + 2 = 3.
        QCOMPARE(slides.size(), 3);
        QCOMPARE(slides[0].Title, QStringLiteral("Plan"));
        QCOMPARE(slides[1].Title, QStringLiteral("Alpha"));
        QCOMPARE(slides[2].Title, QStringLiteral("Beta"));
    }

    void wordCommand()
    {
        TShellHost h;
        TOfficeExportUiHost ui(h.Main);
        h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        const QString file = Path(QStringLiteral("plan.docx"));
        h.Ui.FileAnswers << file;
        h.Ui.MessageAnswers << mrCancel; // no notes
        QCOMPARE(RunExport(h, "actExportDoc"), QDir::toNativeSeparators(file));
        QCOMPARE(h.Ui.Messages.first().Text, QStringLiteral("Do you want to export the text notes?"));
        const TmmDocxDocument doc = TmmDocxReader::ReadFile(file);
        QStringList numbered;
        for (const TmmDocxBlock& b : doc.Blocks)
            if (b.ListId > 0)
                numbered << b.Text();
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(numbered, (QStringList { u"Alpha"_qs, u"Beta"_qs }));
    }

    void importCommand()
    {
        TDocxTestBuilder d;
        d.Styles = TDocxTestBuilder::HeadingStyles();
        // Only the headings become topics: level 1 gives Chapter A, and level 2 gives Section B
        // beneath it. The paragraphs and the table add no topics to the tree compared below.
        d.Body = TDocxTestBuilder::H(1, QStringLiteral("Chapter A"))
            + TDocxTestBuilder::P(QStringLiteral("Text of A"))
            + TDocxTestBuilder::Table({ { QStringLiteral("In"), QStringLiteral("Out") } })
            + TDocxTestBuilder::H(2, QStringLiteral("Section B"))
            + TDocxTestBuilder::P(QStringLiteral("Text of B"));
        const QString file = Path(QStringLiteral("outline.docx"));
        d.Save(file);

        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        TShellHost::Idle();
        QVERIFY(h.Act("actSplitAndImportWordDocOutline")->isEnabled());
        h.Ui.FileAnswers << file;
        h.Act("actSplitAndImportWordDocOutline")->trigger();
        TShellHost::Idle();
        // Nothing selected: the document goes into the central topic, as its first children.
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Chapter A(Section B),Alpha)"));
        QVERIFY(h.Ui.Messages.isEmpty());

        // The imported document in the document editor.
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        {
            // The document editor is opened with Chapter A as the only selected topic.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a);
        }
        TShellHost::Idle();
        h.Act("actDocEditor")->trigger();
        TShellHost::Idle();
        QTest::qWait(50);
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("shot_word_import.png")));

        // One Ctrl+Z on the canvas takes the whole branch away.
        if (h.Canvas())
            h.Canvas()->setFocus();
        // A single press must remove both Chapter A and Section B, so the import has to be one
        // undo step, and selecting Chapter A since then must not cost another.
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Alpha)"));
    }

    void importOfADamagedFileSaysWhy()
    {
        const QString file = Path(QStringLiteral("damaged.docx"));
        {
            // The inner block closes the file, so its bytes are on disk before the import reads
            // it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The first four bytes are the signature of a zip entry, the container of a .docx, but
            // plain text follows instead of an archive.
            f.write("PK\x03\x04 this is not a whole archive");
        }
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), {});
        h.Ui.FileAnswers << file;
        h.Act("actSplitAndImportWordDocOutline")->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.startsWith(QStringLiteral(
                     "The file \"damaged.docx\" is not a Word document (.docx) that can be read")),
            qPrintable(h.Ui.Messages[0].Text));
        // A failed import leaves no half-built topics behind.
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestActionsOffice)
#include "tst_actionsOffice.moc"
