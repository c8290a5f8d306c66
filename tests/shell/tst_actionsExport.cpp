// The export, backup, pack, print and mail commands of the command table with
// the export dialogs: the scope question, the options dialog, the finish
// dialog and its buttons; the spell check of a whole map.

#include "BrcShellHost.h"

#include "MapGenerator.h"

#include "kz/widgets/KzNotificationWindow.h"
#include "shell/globals/GlobalDM.h"

#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppOutputU.h"
#include "export/print/mtPrintMapU.h"
#include "model/settings/AppSettingU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/files/frmPrintMMOptionsU.h"
#include "storage/mmXmlStorerU.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>

using namespace ShellTest;

namespace {

// Runs aDo on the next modal dialog of type T once it shows (polled from
// the event loop the dialog runs).
template <class T> void WhenModal(std::function<void(T*)> aDo)
{
    // The search yields null while no modal dialog is up or the active one is of another class, so
    // other dialogs are passed over. The watch has to be set before the call that opens the
    // dialog, since that call returns only after the dialog is closed. For two dialogs in a row,
    // the second watch is set inside the first one's callback.
    BrcTest::WhenFoundWithin<T>(
        301, 10, [] { return qobject_cast<T*>(QApplication::activeModalWidget()); }, aDo);
}

// A left click on a button; check boxes and radio buttons on their indicator.
void Click(QAbstractButton* aButton)
{
    // A check box or radio button can be laid out much wider than its text, and a click in the
    // middle of the free space would not toggle it. With a height of 24 the click falls at (8,
    // 12), on the indicator at the left; a push button is clicked in its centre.
    const bool indicator = qobject_cast<QCheckBox*>(aButton) || qobject_cast<QRadioButton*>(aButton);
    QTest::mouseClick(aButton, Qt::LeftButton, Qt::NoModifier,
        indicator ? QPoint(8, aButton->height() / 2) : aButton->rect().center());
}

// The export UI of the program with the finish dialog's actions recorded.
struct TExportUiHost {
    // Put in place of the shell's export UI for the life of this object. Declare it after the
    // TShellHost whose window is its parent, so that it is destroyed, and the former UI restored,
    // while that window still exists.
    TmtShellExportUi Ui;
    QStringList Done; // "open:<file>", "folder:<file>", "mail:<file>"
    // The UI that was registered before, not owned here. The destructor puts it back; a copy would
    // do so a second time, and the callbacks hold this object's address, which is why copying is
    // ruled out.
    ImtExportUi* FOld;
    explicit TExportUiHost(QWidget* aParent)
        : Ui(aParent)
    {
        // The three callbacks only write down what was asked for, so no viewer, file manager or
        // mail program starts during a test.
        Ui.FinishActions.OpenFile = [this](const QString& f) { Done << QStringLiteral("open:") + f; };
        Ui.FinishActions.OpenFolder = [this](const QString& f) { Done << QStringLiteral("folder:") + f; };
        Ui.FinishActions.EmailFile = [this](const QString& f) { Done << QStringLiteral("mail:") + f; };
        FOld = SetExportUi(&Ui);
    }
    ~TExportUiHost() { SetExportUi(FOld); }
    TExportUiHost(const TExportUiHost&) = delete;
    TExportUiHost& operator=(const TExportUiHost&) = delete;
};

// A file that cannot be opened reads as empty text, so a missing export shows up as a missing
// caption in the caller's check.
QString ReadUtf8(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A spell checker that counts its runs and answers with Result.
class TFakeGlobal : public IAppGlobalData {
public:
    bool Result = true;
    QStringList Checked;
    // Information and errors both end up here, so an unexpected error spoils the comparison with
    // the expected messages as well.
    QStringList Infos;
    bool Stop = false;
    void ShowInfo(const QString& aMsg, const QString&, int) override { Infos << aMsg; }
    void ShowErr(const QString& aMsg, const QString&, int) override { Infos << aMsg; }
    bool CheckSpell(ImtEditControl* aEditor, bool) override
    {
        // The text is noted before the answer is given, so the caption at which a failing check
        // stops is in the list too.
        Checked << aEditor->GetText();
        return Result;
    }
    bool GetSpellCheckStopped() const override { return Stop; }
    void ResetSpellCheckStopped() override { Stop = false; }
};

// A word of a PDF page as pdftotext places it (points from the page's top left).
struct TPdfWord {
    QString Text;
    QRectF Box;
};
// The size and the word boxes are in the same unit and start from the same corner, so a box can be
// compared with the paper's edges directly.
struct TPdfPage {
    QSizeF Size;
    QList<TPdfWord> Words;
};

// The pages of aFile with their words, read by pdftotext; empty when it fails.
QList<TPdfPage> PdfWords(const QString& aFile)
{
    // The dash as output name makes pdftotext write to standard output, so no second file has to
    // be cleaned up; -bbox gives each word with its box as XHTML.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), aFile, QStringLiteral("-") });
    // Waits for up to one minute. waitForFinished() is also false when the program could not be
    // started, so a missing tool gives an empty list just as a failed run does.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<TPdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    const auto num
        = [&](const char* aName) { return xml.attributes().value(QLatin1String(aName)).toDouble(); };
    while (!xml.atEnd()) {
        // Closing tags and loose text are skipped. Broken XML puts the reader in its error state,
        // atEnd() becomes true and the loop ends with the pages read so far.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            pages.append({ QSizeF(num("width"), num("height")), {} });
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            // The box must be taken before readElementText(), which moves the reader on to the
            // closing tag, where the attributes are no longer available. Words belong to the page
            // opened last.
            const QRectF box(QPointF(num("xMin"), num("yMin")), QPointF(num("xMax"), num("yMax")));
            pages.last().Words.append({ xml.readElementText(), box });
        }
    }
    return pages;
}

} // namespace

// Each test that needs a map builds a shell, runs a command or calls the dialog code, and lets
// prepared answers stand in for the user: FileAnswers for file dialogs, MessageAnswers for
// questions, WhenModal for the program's own dialogs. These must all be in place before the
// command runs, because it returns only when its dialogs are done. Results are read from the
// written files and the recorded messages. The output files share one temporary directory, so a
// test that may find an older file of the same name removes it first.
class TestActionsExport : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // The whole map exported as plain text from the menu into the file aName
    // (the scope question answered "Entire map", the finish dialog closed):
    // the file's text (written as UTF-16 with its byte order mark); empty
    // when no file came.
    QString ExportEntireMapAsText(TShellHost& aHost, const QString& aName)
    {
        // A topic must be selected when this is called: without a selection the scope question
        // does not come, and its watch would be left waiting with references to locals that are
        // gone.
        const QString file = Path(aName);
        // A file from an earlier call must not pass for the result of this one.
        QFile::remove(file);
        aHost.Ui.FileAnswers << file;
        WhenModal<TfrmSelectExportScope>([&](TfrmSelectExportScope* dlg) {
            Click(dlg->radEntireMap);
            WhenModal<TfrmFinishExportDlg>([&](TfrmFinishExportDlg* fin) { Click(fin->btnClose); });
            Click(dlg->btnOK);
        });
        if (!aHost.Actions->ExecuteAction(QStringLiteral("actExportToPlainText")))
            return QString();
        TShellHost::Idle();
        QFile out(file);
        if (!out.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = out.readAll();
        // The byte order mark decides the encoding; without one the bytes are read as UTF-8. The
        // decoder drops the mark, so the first line starts with the caption itself.
        QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        return decode(bytes);
    }

private Q_SLOTS:
    // Runs once before all tests and points the home map setting, which the whole process shares,
    // into the temporary directory.
    void initTestCase() { GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk")); }

    void scopeDialogEnablesSubtopicsOnlyForTheBranch()
    {
        TfrmSelectExportScope dlg;
        dlg.show();
        // The dialog is shown without a loop of its own, so the test waits until the window is
        // really on screen before it clicks.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Export Scope"));
        QVERIFY(dlg.radEntireMap->isChecked());
        // The box is ticked yet disabled for the entire map: subtopics are included in any case,
        // and the choice opens up only with the branch.
        QVERIFY(dlg.chkIncludeSubtopics->isChecked());
        QVERIFY(!dlg.chkIncludeSubtopics->isEnabled());
        QCOMPARE(dlg.ScopeIndex(), 0);
        Click(dlg.radSelectedBranch);
        QVERIFY(dlg.chkIncludeSubtopics->isEnabled());
        // Unticks the box, which starts ticked. That the tick goes away also proves that the box
        // was enabled.
        Click(dlg.chkIncludeSubtopics);
        QCOMPARE(dlg.ScopeIndex(), 1);
        QVERIFY(!dlg.IncludeSubtopics());
        dlg.grab().save(QDir::current().filePath(QStringLiteral("shot_export_scope.png")));
        Click(dlg.radEntireMap);
        QVERIFY(!dlg.chkIncludeSubtopics->isEnabled());
    }

    // The Markdown export through the command: the scope question while a
    // topic is selected, the save dialog, the finish dialog.
    void exportCommand_data()
    {
        QTest::addColumn<int>("scope"); // -1: nothing selected, no question; 0: whole map; 1: branch
        QTest::addColumn<bool>("subtopics");
        QTest::addColumn<bool>("cancelScope");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList all { QStringLiteral("Plan"), QStringLiteral("Alpha"), QStringLiteral("Alpha one"),
            QStringLiteral("Beta") };
        QTest::newRow("no selection: whole map") << -1 << true << false << all << QStringList();
        QTest::newRow("whole map") << 0 << true << false << all << QStringList();
        QTest::newRow("branch with subtopics")
            << 1 << true << false << QStringList { QStringLiteral("Alpha"), QStringLiteral("Alpha one") }
            << QStringList { QStringLiteral("Beta") };
        QTest::newRow("branch alone") << 1 << false << false << QStringList { QStringLiteral("Alpha") }
                                      << QStringList { QStringLiteral("Alpha one"), QStringLiteral("Beta") };
        // Both lists are empty because a cancelled run writes no file; the test returns before it
        // would read one.
        QTest::newRow("scope cancelled") << 0 << true << true << QStringList() << QStringList();
    }
    void exportCommand()
    {
        QFETCH(int, scope);
        QFETCH(bool, subtopics);
        QFETCH(bool, cancelScope);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        TShellHost h;
        TExportUiHost ui(h.Main);
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        TmmTopic* alpha = map->GetRootTopic()->GetFirstChild();
        {
            // The block ends the update before the insert command runs, since that command works
            // on the current selection.
            TmtUpdateScope s(map);
            map->SelectSingleGlyph(alpha);
        }
        // The new topic goes under Alpha and becomes the last selected one, which is how the next
        // line gets hold of it to name it.
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
        TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(QStringLiteral("Alpha one"));
        {
            TmtUpdateScope s(map);
            // The insert moved the selection to the new topic, so it is set again here: to nothing
            // for -1, so that no scope question comes, and otherwise to Alpha, the branch to be
            // exported.
            if (scope < 0)
                map->ClearSelection();
            else
                map->SelectSingleGlyph(alpha);
        }
        TShellHost::Idle();

        // One file for each data row, with the blanks replaced: "branch alone" becomes
        // out_branch_alone.md.
        const QString file = Path(QStringLiteral("out_%1.md")
                                      .arg(QString::fromLatin1(QTest::currentDataTag()))
                                      .replace(u' ', u'_'));
        QFile::remove(file);
        h.Ui.FileAnswers << file;
        bool scopeAsked = false;
        bool finishShown = false;
        // (Only where the dialog comes: a watch left waiting would answer
        // the next test's dialog with this one's gone locals.)
        if (scope >= 0)
            WhenModal<TfrmSelectExportScope>([&](TfrmSelectExportScope* dlg) {
                scopeAsked = true;
                if (cancelScope) {
                    Click(dlg->btnCancel);
                    return;
                }
                Click(scope == 0 ? dlg->radEntireMap : dlg->radSelectedBranch);
                // The box starts ticked, so it is clicked only in the "branch alone" row. In the
                // whole-map row it already agrees, and the disabled box is left alone.
                if (dlg->chkIncludeSubtopics->isChecked() != subtopics)
                    Click(dlg->chkIncludeSubtopics);
                // Set only on the way to OK. After a cancel no finish dialog comes, and a watch
                // for it would outlive this test.
                WhenModal<TfrmFinishExportDlg>([&](TfrmFinishExportDlg* fin) {
                    finishShown = true;
                    QCOMPARE(fin->lblFileName->text(), QDir::toNativeSeparators(file));
                    Click(fin->btnClose);
                });
                Click(dlg->btnOK);
            });
        if (scope < 0)
            WhenModal<TfrmFinishExportDlg>([&](TfrmFinishExportDlg* fin) {
                finishShown = true;
                Click(fin->btnClose);
            });
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actExportToMarkdown")));
        TShellHost::Idle();

        // The question has to come exactly when a topic is selected: for 0 and 1, not for -1.
        QCOMPARE(scopeAsked, scope >= 0);
        if (cancelScope) {
            // Cancelling the scope question ends the command before the save dialog, so the
            // prepared file answer is never used.
            QVERIFY(h.Ui.FileDialogTitles.isEmpty());
            QVERIFY(!QFile::exists(file));
            QVERIFY(!finishShown);
            return;
        }
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1);
        QVERIFY(finishShown);
        // The finish dialog was closed with its Close button, and that must not trigger any of the
        // three actions.
        QVERIFY(ui.Done.isEmpty());
        const QString text = ReadUtf8(file);
        for (const QString& p : present)
            QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" missing in: ") + text));
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" present in: ") + text));
    }

    // A caption being typed when the export starts (from the menu, which
    // leaves the edit open) is in the export as it is in a save.
    void aCaptionBeingTypedIsExported()
    {
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        {
            TmtUpdateScope s(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("Alpha")));
        }
        // The canvas needs the keyboard focus, or F2 would not start the caption edit there.
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F2);
        QVERIFY(h.View()->GetIsEditingText());
        // Moves the cursor to the end and drops any selection, so the typed text is appended and
        // gives "Alpha edited" instead of replacing "Alpha".
        h.Key(Qt::Key_End);
        // While a caption is edited the focus is in the editor and no longer on the canvas, so the
        // keys go to whichever widget has it now.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" edited"));
        const QString text = ExportEntireMapAsText(h, QStringLiteral("typed_caption.txt"));
        QStringList trimmed;
        // The indent of the outline levels and either kind of line end are removed, which leaves
        // the bare captions. The list is then compared as a whole, so a caption that came twice or
        // in the wrong place would show.
        for (const QString& l : text.split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts))
            trimmed << l.trimmed();
        QCOMPARE(trimmed,
            (QStringList { QStringLiteral("Plan"), QStringLiteral("Alpha edited"), QStringLiteral("Beta") }));
        // The map itself carries the new caption as well: the open edit was taken into the topic
        // and not just into the exported text.
        QCOMPARE(Caption(TopicNamed(map->GetRootTopic(), QStringLiteral("Alpha edited"))),
            QStringLiteral("Alpha edited"));
    }

    // Notes being typed in the Notes panel go into the export as they read,
    // as they go into a save, without the topic being left first.
    void notesBeingTypedAreExported()
    {
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        {
            TmtUpdateScope s(map);
            map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("Alpha")));
        }
        h.Main->ShowNotesPanel(true, true);
        TShellHost::Idle();
        QWidget* notes = TfrmNotesSidebar::Instance()->Editor();
        QVERIFY(notes && notes->isVisible());
        // The focus stays in the notes editor until the export starts, so no change of topic or
        // focus by the test stores the notes beforehand.
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Call the bank"));
        const QString text = ExportEntireMapAsText(h, QStringLiteral("typed_notes.txt"));
        QVERIFY2(text.contains(QStringLiteral("Call the bank")), qPrintable(text));
        // Together the two positions place the note after its own topic and before the next one.
        QVERIFY(text.indexOf(QStringLiteral("Alpha")) < text.indexOf(QStringLiteral("Call the bank")));
        QVERIFY(text.indexOf(QStringLiteral("Call the bank")) < text.indexOf(QStringLiteral("Beta")));
    }

    // A report-based export: the outlined text of the map through the save
    // dialog; the map picture made for it does not stay behind.
    void reportExportWritesTheOutline()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Report"), { QStringLiteral("First"), QStringLiteral("Second") });
        const QString file = Path(QStringLiteral("report.txt"));
        h.Ui.FileAnswers << file;
        // Taken before the export, so that only pictures that are new in the temporary folder
        // count as left behind.
        const QStringList tempsBefore = QDir::temp().entryList(QDir::Files);
        TModalAnswerer modals; // the finish dialog
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actExportTxt")));
        TShellHost::Idle();
        QVERIFY(QFile::exists(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The bytes are read both as UTF-8 and as UTF-16 and the two readings joined, so the
        // captions are found whichever of the two the report uses. Halving the size drops an odd
        // last byte in the second reading.
        const QString text = QString::fromUtf8(bytes)
            + QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QVERIFY2(text.contains(QStringLiteral("First")) && text.contains(QStringLiteral("Second")),
            qPrintable(text));
        for (const QString& name : QDir::temp().entryList(QDir::Files))
            QVERIFY2(tempsBefore.contains(name) || !name.endsWith(QLatin1String(".png")), qPrintable(name));
        QVERIFY(!TmtApp::Instance().GetBusy());
    }

    void optionsDialogLoadsAndSaves()
    {
        TmtShellExportUi ui;
        TBaseExportOptions options;
        // Differs from the other switches, so the check in the dialog shows that the box follows
        // the options passed in and is not simply ticked.
        options.IncludeNotes = false;
        bool shown = false;
        int width = 0;
        WhenModal<TfrmDocExportOptions>([&](TfrmDocExportOptions* dlg) {
            shown = true;
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Export Options"));
            // The width is noted while the dialog is up, because the dialog is gone by the time it
            // is compared.
            width = dlg->width();
            QVERIFY(dlg->chkIncludeMap->isChecked());
            QVERIFY(!dlg->chkIncludeNotes->isChecked());
            // One box is turned off and the other on, so saving is tested in both directions; the
            // two untouched options have to come back true.
            Click(dlg->chkIncludeMap);
            Click(dlg->chkIncludeNotes);
            dlg->grab().save(QDir::current().filePath(QStringLiteral("shot_export_options.png")));
            Click(dlg->btnExport);
        });
        QVERIFY(ui.QueryUserOptionsInput(netDocx, options));
        QVERIFY(shown);
        // Wide enough for the window manager to show the whole title (with
        // the program's name, in bold, beside the title bar's buttons).
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The width of the title in bold plus 110 pixels for the rest of the title bar. A title
        // 250 pixels wide, for example, asks for a dialog of at least 360.
        const int needs
            = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Export Options \u2014 Brindlecove")) + 110;
        QVERIFY2(
            width >= needs, qPrintable(QStringLiteral("%1 wide, the title needs %2").arg(width).arg(needs)));
        QVERIFY(!options.IncludeMapAtBeginning);
        QVERIFY(options.IncludeNotes);
        QVERIFY(options.IncludeDocument);
        QVERIFY(options.GenerateTOC);

        // Cancel (Esc) leaves the options as they were.
        WhenModal<TfrmDocExportOptions>([](TfrmDocExportOptions* dlg) {
            Click(dlg->chkIncludeDocument);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        // The box was changed before Esc, so the unchanged option shows that the boxes are copied
        // back only on Export. The call returns false, which tells the export to stop.
        QVERIFY(!ui.QueryUserOptionsInput(netRtf, options));
        QVERIFY(options.IncludeDocument);
    }

    void finishDialogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("closedBy");
        QTest::addColumn<QString>("done");
        QTest::newRow("open file") << "btnOpenFile" << true << int(TfrmFinishExportDlg::cbOpenFile) << "open";
        QTest::newRow("open folder") << "btnOpenFolder" << true << int(TfrmFinishExportDlg::cbOpenFolder)
                                     << "folder";
        QTest::newRow("email file") << "btnEmailFile" << true << int(TfrmFinishExportDlg::cbEmailFile)
                                    << "mail";
        QTest::newRow("close") << "btnClose" << true << int(TfrmFinishExportDlg::cbClose) << "";
        QTest::newRow("escape") << "" << true << int(TfrmFinishExportDlg::cbNone) << "";
        // The button still counts as the one that closed the dialog, but with the file gone its
        // action must not run, so nothing is recorded.
        QTest::newRow("file gone") << "btnOpenFile" << false << int(TfrmFinishExportDlg::cbOpenFile) << "";
    }
    void finishDialogButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, exists);
        QFETCH(int, closedBy);
        QFETCH(QString, done);
        const QString file = Path(QStringLiteral("finished.txt"));
        // All rows use the same name, so the file of the row before has to go first; otherwise the
        // "file gone" row would find it.
        QFile::remove(file);
        if (exists) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QStringList didWhat;
        TmtFinishExportActions actions;
        actions.OpenFile = [&](const QString& f) { didWhat << QStringLiteral("open:") + f; };
        actions.OpenFolder = [&](const QString& f) { didWhat << QStringLiteral("folder:") + f; };
        actions.EmailFile = [&](const QString& f) { didWhat << QStringLiteral("mail:") + f; };
        WhenModal<TfrmFinishExportDlg>([&](TfrmFinishExportDlg* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Export/Save Finished"));
            QVERIFY(dlg->lblRemarks->isVisible());
            // An empty button name stands for the Esc key, for which the dialog reports cbNone and
            // not cbClose.
            if (button.isEmpty()) {
                QTest::keyClick(dlg, Qt::Key_Escape);
                return;
            }
            if (button == QLatin1String("btnOpenFile"))
                dlg->grab().save(QDir::current().filePath(QStringLiteral("shot_export_finish.png")));
            Click(dlg->findChild<QPushButton*>(button));
        });
        const auto by = ShowFinishExportDlg(
            nullptr, file, { QStringLiteral("Topic documents are not exported.") }, actions);
        QCOMPARE(int(by), closedBy);
        // The recorded entry holds the action and the path, such as "open:" followed by the file,
        // so a right action on a wrong file fails too.
        QCOMPARE(didWhat, done.isEmpty() ? QStringList() : QStringList { done + u':' + file });
    }

    // Commands that need a saved map say so for a new one; without a backup
    // the locate command says none was made; without a printer nothing prints.
    void savedMapRules_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("pack") << "actFilePackEmail"
                              << "Please save the map first";
        QTest::newRow("backup") << "actBackup"
                                << "Please save the map first";
        QTest::newRow("mail") << "actFileEmail"
                              << "Please save the map first";
        QTest::newRow("locate backup") << "actLocateBackupArchive"
                                       << "You have not performed any backup yet!";
    }
    void savedMapRules()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        TShellHost h;
        QVERIFY(h.NewMap());
        QVERIFY(h.Actions->ExecuteAction(action));
        TShellHost::Idle();
        // The commands speak through different channels: a message box, a toast or the alert
        // window. All are gathered in one list, so a row needs only the text, and the same message
        // given twice, or a second one, fails the comparison.
        QStringList said;
        for (const auto& m : h.Ui.Messages)
            said << m.Text;
        for (const auto& t : h.Ui.Toasts)
            said << t.Msg;
        // The global data module's alert: its header line, then the text.
        if (TKzNotificationWindow* alert = h.Shell.GlobalData()->LastAlert())
            said << alert->MsgLabel()->text().section(QLatin1Char('\n'), 1);
        QCOMPARE(said, QStringList { message });
        // The refused command must leave the unsaved map open.
        QCOMPARE(h.Main->GetTabCount(), 1);
    }

    void mailClosesTheMapOnlyWhenConfirmed()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Mail"), {});
        const QString file = Path(QStringLiteral("mail.vbrk"));
        // Saved first, because the command turns down an unsaved map before it ever asks about
        // closing it.
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        // The question is answered with Cancel, so the map has to keep its tab.
        h.Ui.MessageAnswers << mrCancel;
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileEmail")));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.at(0).Text,
            QStringLiteral(
                "The active map will be closed first in order to send it with email, are you sure?"));
        QCOMPARE(h.Main->GetTabCount(), 1);
    }

    void printWithoutPrinterSaysSo()
    {
        TShellHost h;
        QVERIFY(h.NewMap());
        TmtPrintMM::SetHasPrinterOverride(0);
        QVERIFY(!AppOutput().PrintMindMap(pmScale, 72, true, true, false));
        TmtPrintMM::SetHasPrinterOverride(-1);
        QCOMPARE(h.Ui.Messages.size(), 1);
        // It says so and offers a PDF file instead; declined, nothing is printed.
        QCOMPARE(h.Ui.Messages.at(0).Text,
            QStringLiteral("You need at least one printer installed to perform this action!\n\nNo printer is "
                           "installed. Print into a PDF file instead?"));
        QVERIFY(h.Ui.FileDialogTitles.isEmpty());
        // The refusal has to release the busy state as well, or the program would stay blocked
        // after it.
        QVERIFY(!TmtApp::Instance().GetBusy());
    }

    // Ctrl+P, Print outlined list, into a PDF file: a note longer than a page
    // goes on over the next pages, every word of it once, and no line runs
    // into the page number or over the paper's edge.
    void outlinedListPrintsANoteTallerThanAPage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Long"), QStringLiteral("After") });
        // Numbered words from w0001 to w2400, each one unique, so a word that is lost, printed
        // twice or out of order at a page break can be told from the list alone.
        QStringList words;
        for (int i = 1; i <= 2400; ++i)
            words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        {
            TmtUpdateScope scope(map);
            map->GetRootTopic()->GetFirstChild()->AddExtraNotes(QByteArray(), words.join(u' '));
        }
        TmtPrintMM::SetHasPrinterOverride(0);
        h.Ui.MessageAnswers = { mrYes }; // no printer: into a PDF file instead
        h.Ui.FileAnswers = { pdf };
        bool shown = false;
        bool finished = false;
        WhenModal<TfrmPrintMMOptions>([&](TfrmPrintMMOptions* aDlg) {
            shown = true;
            // Chooses the outlined list. The watch for the finish dialog is set before Print is
            // clicked, since that dialog comes while this call is still running.
            Click(aDlg->radPrintList);
            WhenModal<TfrmFinishExportDlg>([&](TfrmFinishExportDlg* aFin) {
                finished = true;
                Click(aFin->btnClose);
            });
            Click(aDlg->btnPrint);
        });
        h.Key(Qt::Key_P, Qt::ControlModifier);
        // The override holds for the whole process, so it is taken back before the first check
        // that could leave the test early.
        TmtPrintMM::SetHasPrinterOverride(-1);
        QVERIFY(shown);
        QVERIFY(finished);
        QVERIFY(QFileInfo(pdf).isFile());

        const QList<TPdfPage> pages = PdfWords(pdf);
        QVERIFY(pages.size() >= 3); // the map's picture, then the list over pages
        QStringList found;
        bool after = false;
        // Starts at index 1 to pass over the map's picture. Index 1 is the second sheet, so its
        // number must read 2, which is n + 1.
        for (int n = 1; n < pages.size(); ++n) {
            const TPdfPage& page = pages[n];
            QVERIFY(!page.Words.isEmpty());
            // The page number: the lowest word, at the right.
            const TPdfWord number = *std::max_element(page.Words.begin(), page.Words.end(),
                [](const TPdfWord& a, const TPdfWord& b) { return a.Box.bottom() < b.Box.bottom(); });
            QCOMPARE(number.Text, QString::number(n + 1));
            for (const TPdfWord& w : page.Words) {
                QVERIFY2(w.Box.left() >= 0 && w.Box.right() <= page.Size.width() && w.Box.top() >= 0
                        && w.Box.bottom() <= page.Size.height(),
                    qPrintable(QStringLiteral("%1 on page %2 is beyond the paper").arg(w.Text).arg(n + 1)));
                if (&w == &number || w.Text == number.Text)
                    continue;
                // The vertical positions grow downwards, so a word lies clear of the page number
                // when its lower edge is at or above the number's upper edge.
                QVERIFY2(w.Box.bottom() <= number.Box.top(),
                    qPrintable(
                        QStringLiteral("%1 on page %2 runs into the page number").arg(w.Text).arg(n + 1)));
                // The note's words start with a small w, unlike the captions Plan, Long and After,
                // so only the note is collected, page by page.
                if (w.Text.startsWith(u'w'))
                    found << w.Text;
                after = after || w.Text == u"After";
            }
        }
        // Equal lists mean that nothing was lost or repeated across the page breaks; finding
        // "After" shows that the list goes on behind the long note.
        QCOMPARE(found, words);
        QVERIFY(after);
    }

    // Ctrl+P, Print on a map of 10,000 topics: scaled to one sheet it cannot
    // be read, and the question says how small it would be. That share of
    // the map as it lies on the canvas fits the sheet and fills it.
    void printQuestionNamesTheScaleOfALargeMap()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("large.vbrk"));
        {
            // The generated map lives only in this block. It is freed once saved, and the shell
            // works on the copy it loads from the file.
            auto generated = brc::bench::GenerateBalancedMap(10000);
            QVERIFY(TmmXmlStorer().SaveToFile(generated.get(), file, 5));
        }
        TShellHost h;
        TmtShell::OpenCommandLineMap(file);
        // The map may arrive from the event loop after the call has returned, so the test waits
        // for it before it sends any key.
        QTRY_VERIFY(h.Map());
        h.Canvas()->setFocus();
        TmtPrintMM::SetHasPrinterOverride(0);
        h.Ui.MessageAnswers = { mrYes, mrCancel }; // a PDF file instead; then no print
        h.Ui.FileAnswers = { dir.filePath(QStringLiteral("large.pdf")) };
        bool shown = false;
        WhenModal<TfrmPrintMMOptions>([&](TfrmPrintMMOptions* aDlg) {
            shown = true;
            Click(aDlg->btnPrint);
        });
        h.Key(Qt::Key_P, Qt::ControlModifier);
        TmtPrintMM::SetHasPrinterOverride(-1);
        QVERIFY(shown);
        QCOMPARE(h.Ui.Messages.size(), 2);
        // The captured share is divided by 100 below: a message that says 2.5% gives 0.025.
        static const QRegularExpression re(
            QStringLiteral("^Scaled down to one sheet, the map would be printed at ([0-9.]+)% of its size, "
                           "where its text cannot be read\\."));
        // The first message is the offer to print into a file; the warning about the scale is the
        // second.
        const auto m = re.match(h.Ui.Messages.at(1).Text);
        QVERIFY2(m.hasMatch(), qPrintable(h.Ui.Messages.at(1).Text));
        const double said = m.captured(1).toDouble() / 100;

        // The map's extent in inches, and the sheet within its 10 mm margins.
        TFloatRect ext = h.Map()->GetRootTopic()->GetRectF();
        // Widens the extent to take in the rectangle of each topic in the tree. Siblings are
        // walked in a loop, so the recursion goes only as deep as the tree. A std::function is
        // used because the lambda has to call itself.
        std::function<void(const TmmTopic*)> grow = [&](const TmmTopic* aTopic) {
            const TFloatRect r = aTopic->GetRectF();
            ext = TFloatRect { std::min(ext.Left, r.Left), std::min(ext.Top, r.Top),
                std::max(ext.Right, r.Right), std::max(ext.Bottom, r.Bottom) };
            for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
                grow(c);
        };
        grow(h.Map()->GetRootTopic());
        const double width = ext.Right - ext.Left, height = ext.Bottom - ext.Top;
        // Used only to work out the sheet: with PDF as its output format it needs no installed
        // printer, and nothing is painted on it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // The sheet is turned to suit the map's longer side; the fill computed below holds only if
        // the printing chooses the same orientation.
        printer.setPageOrientation(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QSizeF sheet = printer.pageLayout().paintRect(QPageLayout::Inch).size();
        // The tighter direction decides. At a share of 0.02, a map of 500 x 200 inches becomes 10
        // x 4; on a sheet of 10.9 x 7.5 that fills 0.92 across and 0.53 down, so the result is
        // 0.92.
        const double fill = std::max(said * width / sheet.width(), said * height / sheet.height());
        // Above 1 the map would not fit at the share the message names; at 0.85 or less the
        // message would name a smaller scale than the sheet allows.
        QVERIFY2(fill > 0.85 && fill <= 1.0,
            qPrintable(QStringLiteral("%1 of a map of %2 x %3 in fills %4 of a sheet of %5 x %6 in")
                           .arg(m.captured(1))
                           .arg(width)
                           .arg(height)
                           .arg(fill)
                           .arg(sheet.width())
                           .arg(sheet.height())));
        // The second question was answered with Cancel, so the chosen file must not have been
        // created.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("large.pdf"))));
    }

    // Every visible caption in reading order through the caption editor; no
    // dictionary stops at the first topic without the finished message.
    void spellCheckWalksTheCaptions_data()
    {
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("infos");
        QTest::newRow("dictionary") << true
                                    << QStringList { QStringLiteral("Root"), QStringLiteral("One"),
                                           QStringLiteral("Two") }
                                    << QStringList { QStringLiteral("Spell check finished!") };
        // With a checker that answers false the walk ends after the first caption, and the closing
        // message is left out.
        QTest::newRow("no dictionary") << false << QStringList { QStringLiteral("Root") } << QStringList();
    }
    void spellCheckWalksTheCaptions()
    {
        QFETCH(bool, dictionary);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, infos);
        TShellHost h;
        TFakeGlobal global;
        global.Result = dictionary;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("One"), QStringLiteral("Two") });
        IAppGlobalData* shellGlobal = TmtApp::Instance().Services().GlobalData;
        TmtApp::Instance().Services().GlobalData = &global;
        const bool examined = h.Actions->ExecuteAction(QStringLiteral("actToolCheckSpell"));
        TmtApp::Instance().Services().GlobalData = shellGlobal;
        QVERIFY(examined);
        QCOMPARE(global.Checked, checked);
        QCOMPARE(global.Infos, infos);
        // The walk opens captions in the editor; none may be left open afterwards, not even when
        // it stops at the first topic.
        QVERIFY(!h.View()->GetIsEditingText());
    }
};

BRC_TEST_MAIN_WIDGETS(TestActionsExport)
#include "tst_actionsExport.moc"
