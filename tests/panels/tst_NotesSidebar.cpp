// The sidebar base and the notes sidebar on real widgets, docked in a main
// window, against a map file written and read back by the storage layer.

#include "BrcTest.h"

#include "kz/KzShellLauncherU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/commands/mtCommandU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "panels/mtAppSidebarsU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "platform/rtf/mtRtfUtils.h"
#include "storage/mmXmlStorerU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>

namespace {

// A sidebar of the base alone.
class TfrmTestSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmTestSidebar> {
    // The constructor is protected, so objects come from the instance template alone; without this
    // friendship the template could not construct one.
    friend class TmtSidebarInstance<TfrmTestSidebar>;

public:
    // Tells the instance template that this object is going, whoever destroys it, so that no stale
    // pointer stays behind.
    ~TfrmTestSidebar() override { Forget(this); }
    // Counts the bindings, so a test can tell "not bound again" from "bound again to the same
    // map", which the current map alone would not show.
    int Binds = 0;
    void SetCurrentMindMap(TMindMap* aMap) override
    {
        ++Binds;
        TfrmBaseSidebar::SetCurrentMindMap(aMap);
    }

protected:
    TfrmTestSidebar() = default;
};

// A file that cannot be opened reads as an empty array, the same as an empty file; initTestCase()
// tells by the RTF header whether real content arrived.
QByteArray ReadFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Calls the sidebar's observer method directly, so the sidebar needs no registration with the map.
// With aWithDoc false the sidebar gets a null document and aMap goes unused.
void Notify(TMindMap* aMap, TfrmBaseSidebar* aSidebar, TUpdateStatusTypes aKinds, bool aWithDoc = true)
{
    aSidebar->OnMindMapViewStateChanged(aKinds, nullptr, aWithDoc ? aMap : nullptr);
}

} // namespace

// Each test runs on a map read back from a file and a notes sidebar docked in a shown window, both
// made by init() and torn down by cleanup(). Tests drive the sidebar as the program does:
// selecting a topic shows its notes, and selecting another, pressing Escape, saving or closing the
// map writes the editor's content back to the topic. The scripted UI service is shared by all
// tests and records their toasts.
class TestNotesSidebar : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Declared before FGuard, which holds its address: members are destroyed in reverse order, so
    // the guard goes while the service still exists.
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QMainWindow> FWindow;
    std::unique_ptr<TMindMap> FMap;
    // The topics belong to FMap: these pointers hold from init() until cleanup() frees the map,
    // and the next init() sets them anew.
    TmmTopic* FA = nullptr; // notes from a word processor
    TmmTopic* FB = nullptr; // no notes
    TmmTopic* FC = nullptr;
    QByteArray FLibreOfficeRtf;

    // Asking for the instance can create one, as baseBinding() shows for the test sidebar, so code
    // that must not create a sidebar asks HasInstance() first.
    TfrmNotesSidebar* Side() const { return TfrmNotesSidebar::Instance(); }
    TmtNotesEditor* Ed() const { return Side()->Editor(); }

    // The map file the tests open: three topics, the first with the notes of
    // a word processor.
    QString WriteMapFile()
    {
        // Returns an empty string when saving fails, which init() takes as a failure. The map
        // built here is a local one, gone on return: the tests see only what the storer wrote.
        const QString file = FDir.filePath(QStringLiteral("notes.vbrk"));
        TMindMap map(true, true);
        TmmTopic* root = map.AddRootTopic();
        root->SetShapeText(QStringLiteral("Root"));
        const QStringList names
            = { QStringLiteral("With notes"), QStringLiteral("Empty"), QStringLiteral("Third") };
        for (const QString& n : names) {
            auto* t = new TmmTopic(&map);
            root->InsertSubTopicBefore(t, nullptr);
            t->SetShapeText(n);
        }
        // The notes go to the first child by position, and init() finds FA, FB and FC by position
        // too; the shape texts play no part in it.
        TmmTopic* a = root->GetFirstChild();
        // Stores the RTF together with the plain text derived from it; showsWordProcessorNotes()
        // later compares the editor's text with that stored text.
        a->AddExtraNotes(FLibreOfficeRtf, RtfToPlainText(FLibreOfficeRtf));
        TmmXmlStorer storer;
        if (!storer.SaveToFile(&map, file, 0))
            return QString();
        return file;
    }

    // The change of selection is what makes the sidebar write back the topic shown so far and load
    // the new one, so most tests use this both to open notes and to have them stored.
    void Select(TmmTopic* aTopic) { FMap->SelectSingleGlyph(aTopic); }

private Q_SLOTS:
    // Runs once, before the first init(). Live spelling must be off before a sidebar is made,
    // because a sidebar takes the setting over at its creation; the spelling tests switch it on
    // for themselves.
    void initTestCase()
    {
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
        FLibreOfficeRtf = ReadFile(BrcTest::DataPath(QStringLiteral("notes/libreoffice_notes.rtf")));
        QVERIFY(FLibreOfficeRtf.startsWith("{\\rtf1"));
        GetAppSetting().EnableDocLiveSpelling = false;
    }

    // Runs before every test and every data row, so an edit made in one test never shows in the
    // next. The map comes from the file rather than from memory, which puts the stored form of the
    // notes under test as well.
    void init()
    {
        const QString file = WriteMapFile();
        QVERIFY(!file.isEmpty());
        TmmXmlStorer storer;
        FMap = storer.LoadFromFile(file, QString());
        QVERIFY(FMap);
        TmmTopic* root = FMap->GetRootTopic();
        FA = root->GetFirstChild();
        FB = FA->GetNextSibling();
        FC = FB->GetNextSibling();
        QVERIFY(FA && FB && FC);
        QVERIFY(FA->GetExtraNotes());

        FWindow = std::make_unique<QMainWindow>();
        FWindow->resize(900, 600);
        FWindow->setCentralWidget(new QWidget);
        auto* panel = new TmtDockablePanel(QStringLiteral("Notes"), FWindow.get());
        // The window owns the panel and the panel the sidebar, so freeing the window in cleanup()
        // frees all three.
        panel->setWidget(CreateNotesSidebarWidget());
        FWindow->addDockWidget(Qt::RightDockWidgetArea, panel);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));

        TmtAppSidebars sidebars;
        // Registration comes before the two notifications: they are what binds the sidebar to the
        // map, and an observer registered later would miss them and show no topic.
        FMap->RegisterObserver(sidebars.GetSidebarObserver(skNotes));
        FMap->NotifyAfterOpen();
        FMap->NotifyBecomeActive();
        // The service outlives the single test, so toasts left from before are dropped here; tests
        // can then count toasts or index them from zero.
        FUi.Toasts.clear();
    }

    // Order matters: the sidebar is taken off the map's observers while both exist, then the map
    // goes, then the window with the sidebar. HasInstance() is asked first so that Side() does not
    // make a new sidebar just to unregister it. The last check catches a sidebar that outlived its
    // window, which the next test would otherwise pick up.
    void cleanup()
    {
        if (FMap && TfrmNotesSidebar::HasInstance())
            FMap->UnregisterObserver(Side());
        FMap.reset();
        FWindow.reset(); // frees the docked sidebar with its panel
        QVERIFY(!TfrmNotesSidebar::HasInstance());
    }

    // ---- sidebar base ----

    void baseBinding()
    {
        // Uses the bare test sidebar with two maps, FMap and a local one, to show which
        // notifications bind and which unbind. The sidebar is released before the function ends,
        // so it never keeps a pointer to the local map.
        TfrmTestSidebar* s = TfrmTestSidebar::Instance();
        TMindMap other(true, true);
        // Both kinds arrive in one call, from a map that is not yet bound.
        Notify(FMap.get(), s, { ustBecomeActive, ustAfterClose });
        QCOMPARE(s->CurrentMindMap(), FMap.get()); // binds, does not unbind
        Notify(&other, s, { ustAfterClose });
        QCOMPARE(s->CurrentMindMap(), FMap.get()); // another map's close changes nothing
        const int binds = s->Binds;
        Notify(FMap.get(), s, { ustBecomeActive }, false);
        QCOMPARE(s->Binds, binds); // no document binds nothing
        Notify(&other, s, { ustAfterMapOpened });
        QCOMPARE(s->CurrentMindMap(), &other);
        // This time the closing map is the bound one, so the sidebar lets go of it; the same
        // notification from a map that was not bound left the binding alone above.
        Notify(&other, s, { ustAfterClose });
        QVERIFY(!s->CurrentMindMap());

        QVERIFY_THROWS_EXCEPTION(Exception, TfrmTestSidebar::AccessInstance(3));
        // The macro above proves that the call throws but gives no access to the exception, so the
        // call is made once more to read its message.
        try {
            TfrmTestSidebar::AccessInstance(3);
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Illegal request 3 in AccessInstance"));
        }
        TfrmTestSidebar::ReleaseInstance();
        QVERIFY(!TfrmTestSidebar::HasInstance());
        TfrmTestSidebar::ReleaseInstance(); // none: nothing happens
        // Instance() after a release makes a fresh sidebar; the release that follows leaves none
        // behind for later tests.
        QVERIFY(TfrmTestSidebar::Instance());
        TfrmTestSidebar::ReleaseInstance();
    }

    void parentPanel()
    {
        QVERIFY(Side()->GetParentPanel());
        QVERIFY(!Side()->IsParentPanelFloating());
        QVERIFY(!Side()->IsParentPanelMinimized());
        // The floating state is changed on the panel, not on the sidebar, which has to find it out
        // through its parent. Nothing is put back, as cleanup() frees the panel.
        Side()->GetParentPanel()->setFloating(true);
        QVERIFY(Side()->IsParentPanelFloating());
        // Registering again changes nothing.
        FMap->RegisterObserver(Side());
        QCOMPARE(Side()->CurrentMindMap(), FMap.get());
    }

    // ---- notes ----

    void showsWordProcessorNotes()
    {
        Select(FA);
        QCOMPARE(Side()->Topic(), FA);
        QVERIFY(Ed()->isEnabled());
        const QString text = Ed()->toPlainText();
        // The pieces are UTF-8 bytes written as hex escapes. One literal is split before its "e"
        // because a hex escape takes in all hex digits that follow: "\x9F" directly before "e"
        // would be read as one longer, invalid escape.
        for (const char* piece : { "Meeting notes", "bold", "caf\xC3\xA9",
                 "Gr\xC3\xBC\xC3\x9F"
                 "e",
                 "\xE4\xB8\xAD\xE6\x96\x87",
                 "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "First point",
                 "Second point", "cell one", "cell two", "https://example.org/path" })
            QVERIFY2(text.contains(QString::fromUtf8(piece)), piece);
        QCOMPARE(text, FA->GetExtraNotesText());
        // Loading must leave the document unmodified, or merely looking at a topic would count as
        // an edit and write its notes back.
        QVERIFY(!Ed()->document()->isModified());
        // The picture is for looking at and lands beside the test program; no check depends on it.
        Side()->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/notes_sidebar.png"));
    }

    void editThenSelectOtherWritesOnce()
    {
        Select(FA);
        const qsizetype undoSteps = FMap->GetExecutedCommands()->Count();
        Ed()->setFocus();
        Ed()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Ed(), QStringLiteral(" typed words"));
        QVERIFY(Ed()->document()->isModified());
        // Taken after typing and before the selection changes, so the rise checked below comes
        // from the write-back and not from the keys.
        const quint64 changes = FMap->GetChangeCount();
        Select(FB);
        QVERIFY(FA->GetExtraNotesText().endsWith(QStringLiteral(" typed words")));
        QVERIFY(IsRtfText(QByteArrayView(*FA->GetExtraNotes())));
        QCOMPARE(FMap->GetExecutedCommands()->Count(), undoSteps); // no undo entry
        QVERIFY(FMap->GetChangeCount() > changes);
        QVERIFY(FMap->GetIsDirty());
        QCOMPARE(Side()->Topic(), FB);
        QVERIFY(Ed()->toPlainText().isEmpty());

        // Back on A: the edit was kept, and reading it wrote nothing.
        const quint64 before = FMap->GetChangeCount();
        // A needless write-back would move the date as well as the change count, so both are kept
        // for comparison.
        const double edited = FA->GetExtraNotesEditedDateUtc();
        Select(FA);
        QVERIFY(Ed()->toPlainText().endsWith(QStringLiteral(" typed words")));
        Select(FC);
        QCOMPARE(FMap->GetChangeCount(), before);
        QCOMPARE(FA->GetExtraNotesEditedDateUtc(), edited);
    }

    // Notes emptied by the person must vanish from the topic altogether: no RTF of an empty
    // document may remain, or the topic would still count as having notes.
    void emptiedEditorClearsNotes()
    {
        Select(FA);
        Ed()->setFocus();
        QTest::keyClick(Ed(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Ed(), Qt::Key_Delete);
        Select(FB);
        QVERIFY(!FA->HasExtraNotes());
        QVERIFY(!FA->GetExtraNotes());
    }

    // The hints are shown as the editor's own text, so they could be stored like notes. Three
    // things are checked against that: the editor is disabled, its document is unmodified, and
    // with several topics selected the sidebar has no topic to write to.
    void hintsNeverReachATopic()
    {
        FMap->ClearSelection();
        QVERIFY(!Ed()->isEnabled());
        QVERIFY(Ed()->toPlainText().startsWith(QStringLiteral("Select a topic first")));
        QVERIFY(!Ed()->document()->isModified());

        Select(FB);
        FMap->SelectOneMoreGlyph(FC);
        QVERIFY(!Ed()->isEnabled());
        QVERIFY(Ed()->toPlainText().startsWith(QStringLiteral("Not available when multiple topics")));
        QVERIFY(!Side()->Topic());

        Select(FC);
        QCOMPARE(Side()->Topic(), FC);
        QVERIFY(Ed()->isEnabled());
        QVERIFY(Ed()->toPlainText().isEmpty());
        // Leaves FC with an empty, untouched editor, which must not give it notes either.
        Select(FB);
        QVERIFY(!FB->HasExtraNotes());
        QVERIFY(!FC->HasExtraNotes());
    }

    void savingAndClosingKeepTheEdit()
    {
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("before save"));
        // Saving writes the edit but leaves the topic open with the caret where it was: the keys
        // typed next continue the same text, so the topic ends with "before save, then closed".
        FMap->NotifyAboutToSave();
        QCOMPARE(FB->GetExtraNotesText(), QStringLiteral("before save"));
        QVERIFY(!Ed()->document()->isModified());

        QTest::keyClicks(Ed(), QStringLiteral(", then closed"));
        // The three notifications follow the order of a real close. FMap itself stays alive, so FB
        // can still be read afterwards.
        FMap->NotifyBeforeClose();
        FMap->NotifyAboutToClose();
        FMap->NotifyAfterClose();
        QCOMPARE(FB->GetExtraNotesText(), QStringLiteral("before save, then closed"));
        QVERIFY(!Side()->Topic());
        QVERIFY(!Side()->CurrentMindMap());
        QVERIFY(!FMap->IsObserverRegistered(Side())); // a closed map no longer calls it
    }

    // Escape alone stores the text; the selection does not change before the check.
    void escapeWrites()
    {
        Select(FC);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("quick"));
        QTest::keyClick(Ed(), Qt::Key_Escape);
        QCOMPARE(FC->GetExtraNotesText(), QStringLiteral("quick"));
    }

    void appendAndPaste()
    {
        Select(FC);
        // Each append reaches the topic at once, without a change of selection. The line break
        // goes between the two texts only: the first, put into empty notes, gets none before it.
        Side()->AppendStringToNotes(QStringLiteral("first"));
        Side()->AppendStringToNotes(QStringLiteral("second"));
        QCOMPARE(FC->GetExtraNotesText(), QStringLiteral("first\nsecond"));

        // Notes pasted from another program as RTF, with a picture kind that
        // cannot be shown: the text stays, the picture becomes a placeholder.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"),
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 pasted {\\b bold}"
            "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1440\\pichgoal1440 0102030405}tail\\par}");
        mime->setText(QStringLiteral("pasted bold tail"));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        Ed()->moveCursor(QTextCursor::End);
        QVERIFY(Side()->PasteFromClipboard());
        QVERIFY(FC->GetExtraNotesText().contains(QStringLiteral("pasted bold")));
        QVERIFY(FC->GetExtraNotesText().contains(QStringLiteral("tail")));

        // HTML with a picture that cannot be fetched: no crash, text kept.
        auto* html = new QMimeData;
        // The ".invalid" domain is reserved and never resolves, so the picture fails to load with
        // or without a network.
        html->setHtml(QStringLiteral("<p>web <img src=\"http://invalid.invalid/x.png\"> text</p>"));
        QGuiApplication::clipboard()->setMimeData(html);
        QVERIFY(Side()->PasteFromClipboard());
        QVERIFY(FC->GetExtraNotesText().contains(QStringLiteral("web")));
    }

    void zoom_data()
    {
        // Values outside 50 to 300 are brought to the nearer end: "20%" gives 50 and "400" gives
        // 300. The test sets 200 first, so the 100 expected for "big" shows that text without a
        // number resets the zoom rather than leaving it as it was.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("zoom");
        QTest::newRow("number") << QStringLiteral("150") << 150;
        QTest::newRow("percent") << QStringLiteral("150%") << 150;
        QTest::newRow("below") << QStringLiteral("20%") << 50;
        QTest::newRow("above") << QStringLiteral("400") << 300;
        QTest::newRow("not a number") << QStringLiteral("big") << 100;
    }
    void zoom()
    {
        QFETCH(QString, text);
        Select(FA);
        Side()->SetEditorZoom(QStringLiteral("200"));
        Side()->SetEditorZoom(text);
        QTEST(Ed()->ZoomPercent(), "zoom");
        QVERIFY(!Ed()->document()->isModified());
    }

    void zoomDoesNotChangeStoredSizes()
    {
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("sized"));
        FMap->NotifyAboutToSave();
        const QByteArray at100 = *FB->GetExtraNotes();
        Side()->SetEditorZoom(QStringLiteral("250%"));
        // Byte for byte the same as at 100 percent: the zoom enlarges what is shown and must be
        // taken out again when the notes are written.
        QCOMPARE(Side()->SaveToStream(), at100);
        // Typing while zoomed keeps the size of the text around it.
        Ed()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Ed(), QStringLiteral(" more"));
        Side()->SetEditorZoom(QStringLiteral("100"));
        // Compares the size of the first fragment, which starts with "sized", with that at the
        // very end, in " more". Had the zoomed typing got another size, the two would differ after
        // the return to 100 percent.
        const QTextCharFormat last = Ed()->document()->lastBlock().begin().fragment().charFormat();
        QTextCursor c(Ed()->document());
        c.movePosition(QTextCursor::End);
        QCOMPARE(c.charFormat().fontPointSize(), last.fontPointSize());
    }

    void boldOnSelectionOrWord()
    {
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("alpha beta gamma"));
        // Caret inside "beta", nothing selected: Ctrl+B makes the word bold.
        QTextCursor c = Ed()->textCursor();
        // In "alpha beta gamma" the word "beta" takes positions 6 to 9, so 8 lies between its "e"
        // and "t".
        c.setPosition(8);
        Ed()->setTextCursor(c);
        QTest::keyClick(Ed(), Qt::Key_B, Qt::ControlModifier);
        // A cursor's format is that of the character before it: 8 looks at the "e" of "beta", 3 at
        // the "p" of "alpha" and 14 at an "m" of "gamma".
        const auto weightAt = [this](int aPos) {
            QTextCursor k(Ed()->document());
            k.setPosition(aPos);
            return k.charFormat().fontWeight();
        };
        QCOMPARE(weightAt(8), int(QFont::Bold));
        QCOMPARE(weightAt(3), int(QFont::Normal));
        QCOMPARE(weightAt(14), int(QFont::Normal));
        QVERIFY(Side()->ActionByName(QStringLiteral("actBold"))->isChecked());
        // A selection: the toolbar's italic applies to exactly it.
        Ed()->SetSelection(0, 3);
        Side()->ActionByName(QStringLiteral("actItalic"))->trigger();
        QTextCursor k(Ed()->document());
        // Position 2 looks at the second letter, inside the selection of the first three; 5 looks
        // at the last letter of "alpha", outside it.
        k.setPosition(2);
        QVERIFY(k.charFormat().fontItalic());
        k.setPosition(5);
        QVERIFY(!k.charFormat().fontItalic());
    }

    void findAndReplace()
    {
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("cat Cat category cat"));
        Ed()->moveCursor(QTextCursor::Start);
        TfrmNotesFindDialog* dlg = Side()->FindDialog();
        dlg->SetFindText(QStringLiteral("cat"));
        dlg->SetReplaceText(QStringLiteral("dog"));
        dlg->SetMatchCase(true);
        dlg->SetWholeWord(true);
        // With case and whole words only the first and last "cat" match: "Cat" differs in case and
        // "category" is longer. With both options off, below, all four match and "category"
        // becomes "dogegory".
        QCOMPARE(dlg->ReplaceAll(), 2);
        QCOMPARE(Ed()->toPlainText(), QStringLiteral("dog Cat category dog"));
        QVERIFY(FUi.Toasts.last().Msg.contains(u'2'));
        Ed()->undo();
        QCOMPARE(Ed()->toPlainText(), QStringLiteral("cat Cat category cat")); // one undo step
        dlg->SetMatchCase(false);
        dlg->SetWholeWord(false);
        QCOMPARE(dlg->ReplaceAll(), 4);

        // Find next: the next match, then "No more match is found".
        Ed()->moveCursor(QTextCursor::Start);
        dlg->SetFindText(QStringLiteral("dog"));
        QVERIFY(dlg->FindNext());
        QCOMPARE(Ed()->textCursor().selectionStart(), 0);
        // The text now has four matches; the first was found above, these are the other three. The
        // next search must fail, so Find Next does not start again from the top.
        for (int i = 0; i < 3; ++i)
            QVERIFY(dlg->FindNext());
        FUi.Toasts.clear();
        QVERIFY(!dlg->FindNext());
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg, QStringLiteral("No more match is found"));
        // A text that occurs nowhere gets a message naming it, unlike one whose matches have
        // merely run out.
        dlg->SetFindText(QStringLiteral("zebra"));
        QVERIFY(!dlg->FindNext());
        QCOMPARE(FUi.Toasts.last().Msg, QStringLiteral("zebra is not found"));

        // This search ignores case and is not bound to go forward from the caret: "CATEGORY" was
        // replaced and is gone, while "dogegory" is found although Find Next had already gone past
        // it.
        QVERIFY(Side()->FindAndSelectText(QStringLiteral("CATEGORY")) == false);
        QVERIFY(Side()->FindAndSelectText(QStringLiteral("DOGegory")));
        QCOMPARE(Ed()->textCursor().selectedText(), QStringLiteral("dogegory"));
    }

    void webAddressOpensOnClick()
    {
        // The recorder takes the place of the real launcher while the guard lives, so no browser
        // opens and the address can be read from it.
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("see www.example.org now"));
        QTextCursor c(Ed()->document());
        c.setPosition(8);
        const QPoint at = Ed()->cursorRect(c).center();
        QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(launcher.OpenedUrls.size(), 1);
        QCOMPARE(launcher.OpenedUrls[0], QUrl(QStringLiteral("http://www.example.org")));
        // A click on plain text opens nothing.
        c.setPosition(1);
        QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, Qt::NoModifier, Ed()->cursorRect(c).center());
        QCOMPARE(launcher.OpenedUrls.size(), 1);
    }

    void liveSpellingFromTheStart()
    {
        // A sidebar made with live spelling on, as at start-up: it does not
        // wait for the dictionary, and marks the misspelt word once the
        // dictionary is loaded.
        if (!TmtSpellChecker::AvailableDictionaries().contains(QStringLiteral("en_US")))
            QSKIP("the en_US dictionary (hunspell-en-us) is not installed");
        GetAppSetting().HunSpellCheckDict = QStringLiteral("en_US");
        GetAppSetting().EnableDocLiveSpelling = true;
        // The sidebar made by the regular init() had live spelling off, so everything is torn down
        // and built again under the new settings.
        cleanup();
        init();
        // Switched back at once, so that later tests start without live spelling even if a check
        // below fails; the sidebar already made keeps it on.
        GetAppSetting().EnableDocLiveSpelling = false;
        QVERIFY(Ed()->Highlighter()->LiveSpelling());
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("wrongg good"));
        // Counts wavy underlines covering exactly "wrongg", that is start 0 and length 6. The
        // marks are in the layout's formats, not in the document's text formats.
        const auto marks = [this] {
            int n = 0;
            for (const QTextLayout::FormatRange& r : Ed()->document()->firstBlock().layout()->formats())
                n += r.format.underlineStyle() == QTextCharFormat::WaveUnderline && r.start == 0
                    && r.length == 6;
            return n;
        };
        // Polls, because the dictionary may finish loading only after the word was typed.
        QTRY_COMPARE(marks(), 1);
        QTest::keyClick(Ed(), Qt::Key_Escape);
    }

    void liveSpellingUnderlines()
    {
        if (!TmtSpellChecker::AvailableDictionaries().contains(QStringLiteral("en_US")))
            QSKIP("the en_US dictionary (hunspell-en-us) is not installed");
        GetAppSetting().HunSpellCheckDict = QStringLiteral("en_US");
        // Switches spelling on in a running sidebar. The marks are expected after a single round
        // of events, with no polling as in the test above.
        Side()->SetLiveSpelling(true);
        QVERIFY(Ed()->Highlighter()->LiveSpelling());
        Select(FB);
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("good wrongg good"));
        QApplication::processEvents();
        const QTextBlock b = Ed()->document()->firstBlock();
        QList<QTextLayout::FormatRange> marks;
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                marks.append(r);
        QCOMPARE(marks.size(), 1);
        // In "good wrongg good" the misspelt word follows four letters and a space, hence start 5
        // and length 6.
        QCOMPARE(marks[0].start, 5);
        QCOMPARE(marks[0].length, 6);

        // Red pixels under the misspelt word, none under the others.
        const QImage shot = Ed()->viewport()->grab().toImage();
        shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/notes_spelling.png"));
        // Counts clearly red pixels between two caret positions on one line. The area reaches 4
        // pixels below the caret's rectangle, as the wave may be drawn under it, but not beyond
        // the picture. Dark text fails the test for red, so only the marks count.
        const auto redIn = [&](int aFrom, int aTo) {
            QTextCursor c(Ed()->document());
            c.setPosition(aFrom);
            const QRect r1 = Ed()->cursorRect(c);
            c.setPosition(aTo);
            const QRect r2 = Ed()->cursorRect(c);
            int red = 0;
            for (int x = r1.left() + 1; x < r2.left(); ++x)
                for (int y = r1.top(); y <= r1.bottom() + 4 && y < shot.height(); ++y) {
                    const QColor p = shot.pixelColor(x, y);
                    if (p.red() > 180 && p.green() < 100 && p.blue() < 100)
                        ++red;
                }
            return red;
        };
        // Positions 5 to 11 span "wrongg", and 0 to 4 the first "good".
        QVERIFY(redIn(5, 11) > 0);
        QCOMPARE(redIn(0, 4), 0);
        // The marks are drawn, not stored: the notes carry no underline.
        QTest::keyClick(Ed(), Qt::Key_Escape);
        QVERIFY(!FB->GetExtraNotes()->contains("\\ulwave"));
        Side()->SetLiveSpelling(false);
    }

    void screenshotOfDockedSidebar()
    {
        Select(FA);
        // The picture is only for viewing; the checks that follow are on the widgets themselves.
        FWindow->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/notes_docked.png"));
        QVERIFY(Side()->ToolBar()->isVisible());
        QVERIFY(!Side()->ZoomBox()->isVisible());
        QVERIFY(Side()->width() > 100);
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated meta-object code has to
// be included after it.
BRC_TEST_MAIN_WIDGETS(TestNotesSidebar)
#include "tst_NotesSidebar.moc"
