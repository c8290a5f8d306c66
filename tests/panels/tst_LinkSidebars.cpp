// The hyperlinks and attachments sidebars, the hyperlink dialog, the
// add-attachment dialog and its new-document type menu, on real widgets
// docked in a main window, against a map file written and read back by the
// storage layer. Message boxes and file choosers answer from a script.

#include "BrcFiles.h"
#include "BrcTest.h"

#include "common/MyUtils.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/attachments/AddAttachForm.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/EditHyperlinkForm.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/mtAppSidebarsU.h"
#include "panels/newdoc/mmShellNewMenuU.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlStorerU.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

// Screenshots go beside the test program, e.g. "hyperlinks_sidebar.png" into the folder of the
// executable. The path comes from the application object, so this works only once that object
// exists.
QString Shot(const QString& aName) { return QCoreApplication::applicationDirPath() + u'/' + aName; }

// Drops aData (taken over) on aTarget as the desktop would, offering a move;
// True when the target took it as a copy.
bool Drop(QWidget* aTarget, QMimeData* aData)
{
    // Ownership is taken before anything else, so the data is freed on the early return as well.
    // The two events below hold only the raw pointer; being declared later, they are destroyed
    // first.
    const std::unique_ptr<QMimeData> owned(aData);
    const QPoint pos(aTarget->width() / 2, aTarget->height() / 2);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, aData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aTarget, &enter);
    // A widget that refuses the enter event gets no drop, just as on a real desktop. Sending the
    // drop regardless would exercise a path a user cannot reach.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, aData, Qt::LeftButton, Qt::NoModifier);
    // Move is proposed on purpose. A target that merely accepts leaves the action at Move, which
    // tells the source it may remove its files; only a target that switches the action to Copy
    // makes this function return true.
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(aTarget, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Builds the clipboard-like data a file manager offers: one local file URL per path. The caller
// owns the result; the tests here hand it on to Drop, which frees it, so it must not be used after
// that call.
QMimeData* Files(const QStringList& aPaths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : aPaths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Every file below aFolder whose name is aName.
QStringList FindNamed(const QString& aFolder, const QString& aName)
{
    QStringList found;
    // Hidden is needed because the name looked for by the tests is ".bashrc", which a plain Files
    // filter leaves out. aName serves as a name filter, so characters such as * or ? in it would
    // act as wildcards. The order of the hits is not defined.
    QDirIterator it(
        aFolder, { aName }, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Makes aProgram the user's program for plain text and scripts while it lives.
class TAssociation {
public:
    // Writes two files that refer to each other: the list of default programs names a desktop
    // entry, and that entry names aProgram. The association holds until the destructor removes
    // both, so the object has to outlive the opening of the file it is meant for.
    explicit TAssociation(const QString& aProgram)
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        FFiles << config + QStringLiteral("/mimeapps.list")
               << apps + QStringLiteral("/brc-test-editor.desktop");
        // The entry is found by its file name, so "brc-test-editor.desktop" must match the name
        // given to FFiles[1]. Two types are listed so that the file opens in the test editor
        // whether it is classed as plain text or as a shell script.
        BrcTest::WriteTestFile(FFiles[0],
            "[Default Applications]\ntext/plain=brc-test-editor.desktop\n"
            "application/x-shellscript=brc-test-editor.desktop\n");
        // The %f is replaced by the path of the one file being opened, which reaches aProgram as
        // its first argument.
        BrcTest::WriteTestFile(FFiles[1],
            "[Desktop Entry]\nType=Application\nName=Test editor\nExec=" + aProgram.toUtf8() + " %f\n");
    }
    ~TAssociation()
    {
        // std::as_const keeps the range loop from detaching the shared string list.
        for (const QString& f : std::as_const(FFiles))
            QFile::remove(f);
    }

private:
    QStringList FFiles;
};

} // namespace

// Each test gets a fresh map and window. init writes a small map, loads it back, docks both
// sidebars and registers them as observers; a test then selects a topic through the map, acts on
// the sidebar or a dialog, and checks the topic, the grid and the recorded messages. cleanup
// closes the map before the window goes. The temporary folder is shared by all tests of a run, so
// files made by one test are still there in the next.
class TestLinkSidebars : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Answers are queued here before the action that asks for them, and the texts shown are
    // recorded in Messages. It is declared before FGuard, so the guard that refers to it is
    // destroyed first.
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QMainWindow> FWindow;
    std::unique_ptr<TMindMap> FMap;
    // Both panels are created with the main window as parent and are deleted with it; the pointers
    // are not valid after cleanup.
    TmtDockablePanel* FLinkPanel = nullptr;
    TmtDockablePanel* FAttachPanel = nullptr;
    // The four topic pointers point into FMap. init sets them anew for each test, and they dangle
    // once the map is reset.
    TmmTopic* FTwoLinks = nullptr; // "https://example.org/" (default) and ".\sub\a.txt"
    TmmTopic* FOneLink = nullptr; // "mailto:ann@example.org"
    TmmTopic* FNone = nullptr; // no links, no attachments
    TmmTopic* FAttached = nullptr; // "report.txt" holding "hello"

    QString MapFile() const { return FDir.filePath(QStringLiteral("maps/links.vbrk")); }
    // The sidebar is asked for on each use and not kept, because every init builds a new one and
    // the old one dies with its window.
    TfrmHyperlinkSidebar* Links() const { return TfrmHyperlinkSidebar::Instance(); }
    TfrmAttachSidebar* Attach() const { return TfrmAttachSidebar::Instance(); }

    // Builds the map in memory and saves it; the return value tells whether saving worked. The
    // in-memory map is gone at return, so the tests see only what the storage layer wrote and read
    // back. The order of the four topics matters, since init finds them by position.
    bool WriteMap()
    {
        // Creates "maps" as well as "maps/sub". The map's folder has to exist before the save at
        // the end of this function.
        QDir().mkpath(FDir.filePath(QStringLiteral("maps/sub")));
        TMindMap map(true, true);
        TmmTopic* root = map.AddRootTopic();
        root->SetShapeText(QStringLiteral("Root"));
        for (const char* n : { "Two links", "One link", "Nothing", "Attached" }) {
            auto* t = new TmmTopic(&map);
            // A null reference topic appends, so the topics end up in the order of the list: "Two
            // links" first, "Attached" fourth.
            root->InsertSubTopicBefore(t, nullptr);
            t->SetShapeText(QString::fromLatin1(n));
        }
        TmmTopic* t = root->GetFirstChild();
        // The first link is added as the default, the second is not. The second address is in the
        // form used for files below the map's folder: a leading dot and backslashes.
        t->AddHyperlink(
            new TmmHyperLink(QStringLiteral("https://example.org/"), QStringLiteral("Example"), true), true);
        t->AddHyperlink(
            new TmmHyperLink(QStringLiteral(".\\sub\\a.txt"), QStringLiteral("a.txt"), false), false);
        t->GetNextSibling()->AddHyperlink(
            new TmmHyperLink(QStringLiteral("mailto:ann@example.org"), QStringLiteral("Ann"), true), true);
        auto* a = new TmmAttachment;
        a->SetFileName(QStringLiteral("report.txt"));
        // The content comes from memory, so there is no file named report.txt on disk that a test
        // could find by mistake.
        a->LoadFromBytes("hello");
        // Three steps on from the first child lead to the fourth topic, "Attached".
        t->GetNextSibling()->GetNextSibling()->GetNextSibling()->Attachments().AddAttachment(a);
        TmmXmlStorer storer;
        return storer.SaveToFile(&map, MapFile(), 0);
    }

    // Selects through the map and not through a sidebar, so that the sidebars learn of it the way
    // they do in the program, as observers of the map.
    void Select(TmmTopic* aTopic) { FMap->SelectSingleGlyph(aTopic); }

private Q_SLOTS:
    // The guard is installed once for the whole run and before any window exists, so that message
    // boxes and choosers are answered from FUi and do not wait for a person.
    void initTestCase()
    {
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
        MtHelperInstance();
    }

    void init()
    {
        // The file is written again before each test, so links or attachments changed by one test
        // do not reach the next.
        QVERIFY(WriteMap());
        TmmXmlStorer storer;
        FMap = storer.LoadFromFile(MapFile(), QString());
        QVERIFY(FMap);
        TmmTopic* root = FMap->GetRootTopic();
        // Walks the siblings in the order in which WriteMap appended them. A topic added there in
        // the middle would shift the pointers that follow.
        FTwoLinks = root->GetFirstChild();
        FOneLink = FTwoLinks->GetNextSibling();
        FNone = FOneLink->GetNextSibling();
        FAttached = FNone->GetNextSibling();
        // Checks the fixture itself: if the links were lost in saving or loading, the run stops
        // here and not in some test with a misleading message.
        QCOMPARE(FTwoLinks->GetHyperlinkList()->Count(), 2);

        FWindow = std::make_unique<QMainWindow>();
        FWindow->resize(900, 500);
        FWindow->setCentralWidget(new QWidget);
        FLinkPanel = new TmtDockablePanel(QStringLiteral("Hyperlinks"), FWindow.get());
        // The panel takes over the sidebar widget, so the sidebar lives exactly as long as the
        // window. cleanup relies on this when it checks that no instance is left.
        FLinkPanel->setWidget(CreateHyperlinkSidebarWidget());
        FAttachPanel = new TmtDockablePanel(QStringLiteral("Attachments"), FWindow.get());
        FAttachPanel->setWidget(CreateAttachSidebarWidget());
        FWindow->addDockWidget(Qt::RightDockWidgetArea, FLinkPanel);
        FWindow->addDockWidget(Qt::RightDockWidgetArea, FAttachPanel);
        FWindow->show();
        // Several tests take pictures, click into cells or move the focus, which needs a window
        // that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));

        // Needed only to look up the two observers. They stay registered after this local object
        // is gone, and cleanup unregisters them through the sidebars.
        TmtAppSidebars sidebars;
        FMap->RegisterObserver(sidebars.GetSidebarObserver(skHyperlinks));
        FMap->RegisterObserver(sidebars.GetSidebarObserver(skAttachments));
        // The observers are registered first, since otherwise they would miss these two notices
        // and not know the map. Opened comes before active, as when the program opens a map.
        FMap->NotifyAfterOpen();
        FMap->NotifyBecomeActive();
        // Cleared at the very end, so that nothing said during the setup counts. Tests that expect
        // exactly one message, or that queue answers, rely on empty lists here.
        FUi.Messages.clear();
        FUi.MessageAnswers.clear();
        FUi.InputAnswers.clear();
        FUi.FileAnswers.clear();
        FUi.FileDialogDirs.clear();
    }

    void cleanup()
    {
        // FMap is null when loading failed; there is then nothing to close or unregister.
        if (FMap) {
            // Closing as the program closes a map: the sidebars let go of it.
            FMap->NotifyAboutToClose();
            FMap->NotifyAfterClose();
            // The sidebars are unregistered only after both closing notices, because those notices
            // have to reach them. HasInstance is asked first so that Links() is not called for a
            // sidebar that no longer exists.
            if (TfrmHyperlinkSidebar::HasInstance())
                FMap->UnregisterObserver(Links());
            if (TfrmAttachSidebar::HasInstance())
                FMap->UnregisterObserver(Attach());
        }
        // The map goes before the window: the sidebars have let go of it by now. Deleting the
        // window deletes panels and sidebars, and the two checks that follow prove that no
        // instance outlives it.
        FMap.reset();
        FWindow.reset();
        QVERIFY(!TfrmHyperlinkSidebar::HasInstance());
        QVERIFY(!TfrmAttachSidebar::HasInstance());
        // The template folders are static and outlive a test, so they are reset here; otherwise
        // the folders set by one dialog test would still hold in the next.
        TmmShellNewItemList::SetTemplateFolders({});
    }

    // ---- hyperlinks sidebar ----

    void selectionShowsTheTopicsLinks()
    {
        Select(FTwoLinks);
        // The same model object is used for the second selection below, so the test also shows
        // that the grid is refilled and its model is not replaced.
        TmtHyperlinkModel* m = Links()->Model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(
            m->index(0, TmtHyperlinkModel::colUrl).data().toString(), QStringLiteral("https://example.org/"));
        QCOMPARE(m->index(1, TmtHyperlinkModel::colUrl).data().toString(), QStringLiteral(".\\sub\\a.txt"));
        QVERIFY(Links()->isEnabled());
        Links()->grab().save(Shot(QStringLiteral("hyperlinks_sidebar.png")));

        // A topic without links after one with links: an empty grid with the hint.
        Select(FNone);
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(Links()->Grid()->EmptyText(), QStringLiteral("No hyperlinks..."));
        Links()->grab().save(Shot(QStringLiteral("hyperlinks_sidebar_empty.png")));
        // Two topics selected: nothing bound, the sidebar disabled.
        TmtGlyphList both(FMap.get(), false);
        // The glyphs are collected in a list because Select handles only one topic and would
        // replace the first by the second.
        both.Add(FTwoLinks);
        both.Add(FOneLink);
        FMap->SelectGlyphs(&both);
        QVERIFY(!Links()->Topic());
        QVERIFY(!Links()->isEnabled());
    }

    void commandsFollowTheSelectedRow()
    {
        Select(FTwoLinks);
        TfrmHyperlinkSidebar* s = Links();
        // Selecting a topic does not select a row. Add needs only a topic and is on; Open, Edit
        // and Delete need a row and stay off until one becomes current.
        QVERIFY(s->actAdd->isEnabled());
        QVERIFY(!s->actOpen->isEnabled() && !s->actEdit->isEnabled() && !s->actDel->isEnabled());
        s->Grid()->setCurrentIndex(s->Model()->index(1, TmtHyperlinkModel::colUrl));
        QVERIFY(s->actOpen->isEnabled() && s->actEdit->isEnabled() && s->actDel->isEnabled());
        QCOMPARE(s->SelectedLink()->Url(), QStringLiteral(".\\sub\\a.txt"));
        // Turns the menu into one string, with "|" for a separator, so that the order, the
        // grouping and the absence of further entries are checked in a single comparison.
        const QStringList menu = [&] {
            QStringList names;
            for (QAction* a : s->PopupMenu()->actions())
                names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
            return names;
        }();
        QCOMPARE(menu.join(u' '), QStringLiteral("actOpen | actAdd actEdit actDel"));
    }

    void droppedPathsAreStoredAsAPersonExpects_data()
    {
        // QtTest runs the slot of the same name once per row below. The expected address uses "@"
        // because the temporary folder has a different name on each run.
        QTest::addColumn<bool>("savedMap");
        QTest::addColumn<QString>("file"); // below the test folder
        QTest::addColumn<QString>("stored"); // "@" stands for the test folder
        // This row and the next drop the same file and differ only in savedMap, so the map's
        // folder alone decides between "@/maps/sub/a.txt" and ".\sub\a.txt".
        QTest::newRow("never saved map keeps the absolute path") << false << "maps/sub/a.txt"
                                                                 << "@/maps/sub/a.txt";
        QTest::newRow("file in a sub-folder of the map's folder is relative") << true << "maps/sub/a.txt"
                                                                              << ".\\sub\\a.txt";
        QTest::newRow("file beside the map is relative") << true << "maps/b.txt"
                                                         << ".\\b.txt";
        // A file outside is not reached by stepping up: the result is the full path and not
        // something like "..\elsewhere\c.txt".
        QTest::newRow("file outside the map's folder stays absolute") << true << "elsewhere/c.txt"
                                                                      << "@/elsewhere/c.txt";
    }

    void droppedPathsAreStoredAsAPersonExpects()
    {
        QFETCH(bool, savedMap);
        QFETCH(QString, file);
        QFETCH(QString, stored);
        const QString path = FDir.filePath(file);
        QVERIFY(BrcTest::WriteTestFile(path, "x"));
        // Without a file name the map has no folder that an address could be relative to. The name
        // must be emptied before the drop, as the address is formed then.
        if (!savedMap)
            FMap->SetFileName(QString());
        // This topic starts without links, which is why one drop must give a count of one and a
        // link that is the default.
        Select(FNone);
        QVERIFY(Drop(Links(), Files({ path })));
        QCOMPARE(FNone->GetHyperlinkList()->Count(), 1);
        const TmmHyperLink* link = FNone->GetHyperlinkList()->Items(0);
        // replace() changes the string it is called on, so it works on a copy. For the first row
        // "@/maps/sub/a.txt" becomes the temporary folder followed by "/maps/sub/a.txt".
        QCOMPARE(link->Url(), QString(stored).replace(u'@', FDir.path()));
        QCOMPARE(link->Caption(), QFileInfo(path).fileName());
        QVERIFY(link->IsDefault()); // the first link of a topic
        QCOMPARE(Links()->Model()->rowCount(), 1);
    }

    void droppedWebAddressAndTextLines()
    {
        Select(FOneLink);
        auto* web = new QMimeData;
        web->setUrls({ QUrl(QStringLiteral("https://qt.io/news")) });
        // When an address comes with text, the text becomes the caption of the link.
        web->setText(QStringLiteral("Qt News"));
        QVERIFY(Drop(Links(), web));
        auto* text = new QMimeData;
        // Without URLs each line becomes a link of its own. The line break at the end must not add
        // an empty one: one link from the map, one from the web drop and two lines make the four
        // expected below.
        text->setText(QStringLiteral("/srv/one.txt\n/srv/two.txt\n"));
        QVERIFY(Drop(Links(), text));
        const TmmHyperlinkList* list = FOneLink->GetHyperlinkList();
        QCOMPARE(list->Count(), 4);
        QCOMPARE(list->Items(1)->Url(), QStringLiteral("https://qt.io/news"));
        QCOMPARE(list->Items(1)->Caption(), QStringLiteral("Qt News"));
        QCOMPARE(list->Items(2)->Url(), QStringLiteral("/srv/one.txt"));
        QCOMPARE(list->Items(3)->Url(), QStringLiteral("/srv/two.txt"));
        // The first link stays the one default.
        QCOMPARE(FOneLink->FindDefaultLink(false)->Url(), QStringLiteral("mailto:ann@example.org"));
    }

    void deletingKeepsOneDefaultAndTheLastHidesThePanel()
    {
        Select(FTwoLinks);
        TfrmHyperlinkSidebar* s = Links();
        // Cancelled: nothing changes.
        FUi.MessageAnswers << mrCancel;
        // The current row is set once and has to survive the cancelled delete, because the second
        // ExecDelete below acts on it without selecting it again.
        s->Grid()->setCurrentIndex(s->Model()->index(0, TmtHyperlinkModel::colUrl));
        s->ExecDelete();
        QCOMPARE(FTwoLinks->GetHyperlinkList()->Count(), 2);
        // The question names the address and not the caption, so the person sees which link is
        // meant even when captions are alike.
        QCOMPARE(FUi.Messages.last().Text,
            QStringLiteral("Are you sure you want to delete the hyperlink:\r\n https://example.org/ ?"));
        // The default link goes: the other one becomes the default.
        FUi.MessageAnswers << mrOk;
        s->ExecDelete();
        QCOMPARE(FTwoLinks->GetHyperlinkList()->Count(), 1);
        QCOMPARE(FTwoLinks->FindDefaultLink(false)->Url(), QStringLiteral(".\\sub\\a.txt"));
        QVERIFY(FLinkPanel->isVisible());
        // The last one goes through the delete column of its row: the panel hides.
        FUi.MessageAnswers << mrOk;
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // grid itself. A click in this column deletes the link of its row.
        const QRect cell = s->Grid()->visualRect(s->Model()->index(0, TmtHyperlinkModel::colDel));
        QTest::mouseClick(s->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QVERIFY(!FTwoLinks->HasHyperlinks());
        QVERIFY(!FLinkPanel->isVisible());
    }

    void escapeHidesThePanel()
    {
        Select(FTwoLinks);
        Links()->Grid()->setFocus();
        QTest::keyClick(Links()->Grid(), Qt::Key_Escape);
        QVERIFY(!FLinkPanel->isVisible());
        // Shown explicitly first; if the panel were already hidden, the last check would pass
        // without the key having done anything.
        FAttachPanel->show();
        Select(FAttached);
        QTest::keyClick(Attach()->Grid(), Qt::Key_Escape);
        QVERIFY(!FAttachPanel->isVisible());
    }

    void outlookLinkSaysItCannotOpenHere()
    {
        FOneLink->AddHyperlink(
            new TmmHyperLink(QStringLiteral("outlook:00000000ABCD"), QStringLiteral("Mail"), false), false);
        Select(FOneLink);
        Links()->ReadLinksFromSelectedTopic(true);
        // Row 0 is the mail address from the map, row 1 the link added above.
        Links()->Grid()->setCurrentIndex(Links()->Model()->index(1, TmtHyperlinkModel::colUrl));
        Links()->ExecOpen();
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(
            FUi.Messages[0].Text, QStringLiteral("This link cannot be opened here: outlook:00000000ABCD"));
    }

    // ---- hyperlink dialog ----

    void dialogRefusesAnEmptyAddress()
    {
        TfrmEditHyperlink dlg(FWindow.get(), FTwoLinks);
        // The address consists of two blanks, so the test also shows that blanks alone count as
        // empty.
        dlg.Fill(TmmHyperLink(QStringLiteral("  "), QStringLiteral("x"), false), true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.grab().save(Shot(QStringLiteral("hyperlink_dialog.png")));
        dlg.btnOK()->click();
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text,
            QStringLiteral("Please enter a Hyperlink(website address, email address, etc)"));
        // A refused OK leaves the dialog open and puts the cursor where the missing entry belongs.
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.edtUrl);
        // Enter in the description moves on to the address.
        dlg.edtCaption->setFocus();
        QTest::keyClick(dlg.edtCaption, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.edtUrl);
        // An address typed over two lines is kept on one; Enter there
        // presses OK, without a line break in the address.
        dlg.edtUrl->clear();
        QTest::keyClicks(dlg.edtUrl, QStringLiteral("https://exa"));
        dlg.edtUrl->appendPlainText(QStringLiteral("mple.org"));
        // Makes sure the line break is really in the field; without it the later checks for a
        // joined address would prove nothing.
        QCOMPARE(dlg.edtUrl->toPlainText(), QStringLiteral("https://exa\nmple.org"));
        QTest::keyClick(dlg.edtUrl, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.GetUrl(), QStringLiteral("https://example.org"));
        QCOMPARE(dlg.edtUrl->toPlainText(), QStringLiteral("https://example.org"));
        // The count is still the one from the refusal at the start, so the accepted OK showed no
        // further message.
        QCOMPARE(FUi.Messages.size(), 1);
    }

    // Tab goes through the controls as they stand, top to bottom and left
    // to right, OK before Cancel; Shift+Tab goes back the same way.
    void dialogTabOrderFollowsTheControls()
    {
        TfrmEditHyperlink dlg(FWindow.get(), FTwoLinks);
        dlg.Fill(TmmHyperLink(QStringLiteral("https://example.org"), QStringLiteral("Example"), false), true);
        dlg.show();
        // Being exposed is not enough here: focusWidget() returns a widget only while one of the
        // program's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The focus may arrive a little after the window becomes active, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.edtUrl));
        // Starts with the control after edtUrl and ends with edtUrl, so eight presses go round
        // once and show that the order closes into a ring. edtUrl takes several lines of text, yet
        // it has to pass Tab on and not insert it.
        const QStringList forward { QStringLiteral("chkDefault"), QStringLiteral("btnOpenFile"),
            QStringLiteral("btnSelectFolder"), QStringLiteral("btnHistory"), QStringLiteral("btnOK"),
            QStringLiteral("btnCancel"), QStringLiteral("edtCaption"), QStringLiteral("edtUrl") };
        QStringList seen;
        for (int i = 0; i < forward.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, forward);
        seen.clear();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            seen << QApplication::focusWidget()->objectName();
        }
        // The outer parentheses keep the preprocessor from splitting the list at its commas into
        // further macro arguments.
        QCOMPARE(seen,
            (QStringList {
                QStringLiteral("edtCaption"), QStringLiteral("btnCancel"), QStringLiteral("btnOK") }));
        dlg.reject();
    }

    void dialogDefaultBoxAndChosenFile()
    {
        TfrmEditHyperlink dlg(FWindow.get(), FTwoLinks);
        // The second argument of Fill tells whether the default box may be changed. Filling the
        // same dialog twice shows that the box is switched on again and does not stay off.
        dlg.Fill(*FTwoLinks->GetHyperlinkList()->Items(1), false);
        QVERIFY(!dlg.chkDefault->isEnabled());
        dlg.Fill(*FTwoLinks->GetHyperlinkList()->Items(1), true);
        QVERIFY(dlg.chkDefault->isEnabled());
        // A chosen file below the map's folder becomes relative; its name the description.
        const QString file = FDir.filePath(QStringLiteral("maps/sub/deep/plan.odt"));
        QVERIFY(BrcTest::WriteTestFile(file, "x"));
        // The answer has to be queued before ChooseFile, which takes it in place of a real file
        // chooser.
        FUi.FileAnswers << file;
        dlg.ChooseFile();
        QCOMPARE(dlg.GetUrl(), QStringLiteral(".\\sub\\deep\\plan.odt"));
        QCOMPARE(dlg.GetCaption(), QStringLiteral("plan.odt"));
        // A folder outside it stays absolute.
        const QString folder = FDir.filePath(QStringLiteral("elsewhere/photos"));
        QDir().mkpath(folder);
        FUi.FileAnswers << folder;
        dlg.ChooseFolder();
        QCOMPARE(dlg.GetUrl(), folder);
        QCOMPARE(dlg.GetCaption(), QStringLiteral("photos"));
        // A dropped file fills both.
        auto* data = Files({ file });
        // The fields hold the folder chosen above, so the address found next can only come from
        // the drop.
        QVERIFY(Drop(&dlg, data));
        QCOMPARE(dlg.GetUrl(), QStringLiteral(".\\sub\\deep\\plan.odt"));
    }

    // ---- attachments sidebar ----

    void attachmentsListAndDropOfTheMapItself()
    {
        FAttachPanel->show();
        Select(FAttached);
        QCOMPARE(Attach()->Model()->rowCount(), 1);
        QCOMPARE(Attach()->Model()->index(0, TmtAttachModel::colFileName).data().toString(),
            QStringLiteral("report.txt"));
        Attach()->grab().save(Shot(QStringLiteral("attachments_sidebar.png")));
        auto* self = Files({ MapFile() });
        // The drop itself is accepted; the refusal comes as a message, and the count below stays
        // at one.
        QVERIFY(Drop(Attach(), self));
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text,
            QStringLiteral("Cannot insert the current mind map itself as an attachment!"));
        QCOMPARE(FAttached->Attachments().GetAttachList()->Count(), 1);
        // Another file is attached under its own name, with its bytes.
        const QString other = FDir.filePath(QStringLiteral("elsewhere/budget.csv"));
        QVERIFY(BrcTest::WriteTestFile(other, "1;2"));
        auto* data = Files({ other });
        QVERIFY(Drop(Attach(), data));
        QCOMPARE(FAttached->Attachments().GetAttachList()->Count(), 2);
        QCOMPARE(
            FAttached->Attachments().GetAttachList()->Items(1)->FileName(), QStringLiteral("budget.csv"));
        // The bytes are read into the attachment at the drop, so the map no longer depends on the
        // file that was dropped.
        QCOMPARE(FAttached->Attachments().GetAttachList()->Items(1)->DataStream(), QByteArray("1;2"));
        QCOMPARE(Attach()->Model()->rowCount(), 2);
        Select(FNone);
        QCOMPARE(Attach()->Model()->rowCount(), 0);
        QCOMPARE(Attach()->Grid()->EmptyText(), QStringLiteral("No attachments..."));
    }

    void renameKeepsTheExtension()
    {
        FAttachPanel->show();
        Select(FAttached);
        Attach()->Grid()->setCurrentIndex(Attach()->Model()->index(0, TmtAttachModel::colFileName));
        // trigger() does nothing on a disabled action, so this check tells a disabled command
        // apart from a rename that failed.
        QVERIFY(Attach()->actRename->isEnabled());
        // The name is typed without an ending; the ".txt" of "report.txt" is kept, which gives
        // "summary.txt".
        FUi.InputAnswers << QStringLiteral("summary");
        Attach()->actRename->trigger();
        QCOMPARE(FUi.InputPrompts.last().isEmpty(), false);
        QCOMPARE(
            FAttached->Attachments().GetAttachList()->Items(0)->FileName(), QStringLiteral("summary.txt"));
        QCOMPARE(Attach()->Model()->index(0, TmtAttachModel::colFileName).data().toString(),
            QStringLiteral("summary.txt"));
    }

    void deletingTheLastAttachmentHidesThePanel()
    {
        FAttachPanel->show();
        Select(FAttached);
        Attach()->Grid()->setCurrentIndex(Attach()->Model()->index(0, TmtAttachModel::colFileName));
        FUi.MessageAnswers << mrOk;
        Attach()->actDelete->trigger();
        // The text is recorded although the question was answered at once, so its wording can be
        // checked after the delete.
        QCOMPARE(FUi.Messages.last().Text,
            QStringLiteral("Are you sure you want to delete the attachment: report.txt"));
        QVERIFY(!FAttached->Attachments().HasAttachments());
        QVERIFY(!FAttachPanel->isVisible());
        // Nothing selected: the commands on a row are off.
        QVERIFY(!Attach()->actDelete->isEnabled() && !Attach()->actOpenSelected->isEnabled());
    }

    void hostileNameWritesOnlyWhereThePersonChose()
    {
        FAttachPanel->show();
        // The name is put straight into the attachment, as if it had been read from a map, and
        // before the topic is selected. It holds four steps upward, so used as it stands below a
        // folder it would lead out of that folder.
        FAttached->Attachments().GetAttachList()->Items(0)->SetFileName(
            QStringLiteral("../../../../.bashrc"));
        Select(FAttached);
        TmmAttachment* a = FAttached->Attachments().GetAttachList()->Items(0);
        Attach()->Grid()->setCurrentIndex(Attach()->Model()->index(0, TmtAttachModel::colFileName));

        // Save As proposes the bare name; the person keeps it in a folder of their choice.
        const QString chosen = FDir.filePath(QStringLiteral("out/chosen/.bashrc"));
        QDir().mkpath(QFileInfo(chosen).absolutePath());
        FUi.FileAnswers << chosen;
        Attach()->actSaveAs->trigger();
        QCOMPARE(QFileInfo(FUi.FileDialogDirs.last()).fileName(), QStringLiteral(".bashrc"));
        // Searches the whole test folder and expects exactly one hit. As that folder is shared by
        // the tests, no other test may leave a file named .bashrc in it.
        QCOMPARE(FindNamed(FDir.path(), QStringLiteral(".bashrc")), QStringList { chosen });

        // Opened in the program of its type, which changes and saves it: the
        // change comes back into the map, and the copy lived in a private folder.
        const QString editor = FDir.filePath(QStringLiteral("editor.sh"));
        // The script stands in for an editor that changes and saves: it replaces the content of
        // its first argument with "changed". printf adds no line break, so the bytes can be
        // compared exactly later on.
        QVERIFY(BrcTest::WriteTestFile(editor, "#!/bin/sh\nprintf changed > \"$1\"\n", true));
        // A local object, so the association lasts to the end of the test and covers the wait for
        // the program below.
        TAssociation association(editor);
        // Two answers are queued because opening may ask more than once. The loop below does not
        // demand that a question appears, only that one about being sure or about running names
        // the file.
        FUi.MessageAnswers << mrYes << mrYes;
        Attach()->actOpenSelected->trigger();
        for (const auto& m : std::as_const(FUi.Messages))
            if (m.Text.contains(QLatin1String("Are you sure")) || m.Text.contains(QLatin1String("run")))
                QVERIFY(m.Text.contains(QLatin1String(".bashrc")));
        // Read before the wait, since the path is needed afterwards to check that the copy has
        // been removed.
        const QString copy = a->TempFileName();
        QVERIFY(!copy.isEmpty());
        const QFileInfo info(copy);
        QCOMPARE(info.fileName(), QStringLiteral(".bashrc"));
        const QString privateFolder = info.absolutePath();
        QVERIFY(privateFolder.startsWith(QDir::tempPath() + u'/'));
        // Looks one level above the private folder: the name must not have climbed out of it into
        // its parent.
        QVERIFY(!QFileInfo::exists(QFileInfo(privateFolder).absolutePath() + QStringLiteral("/.bashrc")));
        // The other program runs on its own, so the event loop has to keep turning until the
        // attachment counts as closed, for ten seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(!a->IsOpened(), 10000);
        QCOMPARE(a->DataStream(), QByteArray("changed"));
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(FindNamed(FDir.path(), QStringLiteral(".bashrc")), QStringList { chosen });
    }

    // ---- add-attachment dialog and the new-document type menu ----

    void noTemplateAnywhere()
    {
        // The folder does not exist, which has to act like an empty one. It is set before the
        // dialog is built, so the dialog finds no type to offer and falls back to the existing
        // file.
        TmmShellNewItemList::SetTemplateFolders({ FDir.filePath(QStringLiteral("no-templates")) });
        TfrmAddAttach dlg(FWindow.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.btnFileType->text(), QStringLiteral("Not Available"));
        QVERIFY(!dlg.rbNew->isEnabled());
        QVERIFY(dlg.rbExisting->isChecked());
        QVERIFY(dlg.edtExistingFile->isEnabled());
        QCOMPARE(dlg.edtExistingFile->text(),
            QStringLiteral("enter a full qualified file name or drag-and-drop a file here..."));
        dlg.grab().save(Shot(QStringLiteral("add_attachment_no_templates.png")));
        // OK on the hint text: the file does not exist.
        dlg.btnOK()->click();
        QCOMPARE(FUi.Messages.last().Text, QStringLiteral("File does not exist!"));
        QVERIFY(dlg.isVisible());
        dlg.btnCancel()->click();
    }

    void templatesOfOneNameAndANewDocument()
    {
        const QString templates = FDir.filePath(QStringLiteral("Templates"));
        // Four files give three entries. The two named Report are told apart by their endings,
        // "Empty Sheet" stands alone and needs none, and the .desktop file is left out because it
        // is a launcher and not a document.
        QVERIFY(BrcTest::WriteTestFile(templates + QStringLiteral("/Report.odt"), "odt bytes"));
        QVERIFY(BrcTest::WriteTestFile(templates + QStringLiteral("/Report.txt"), "Title:\n"));
        QVERIFY(BrcTest::WriteTestFile(templates + QStringLiteral("/Empty Sheet.csv"), ""));
        QVERIFY(BrcTest::WriteTestFile(
            templates + QStringLiteral("/Launcher.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n"));
        TmmShellNewItemList::SetTemplateFolders({ templates });
        TfrmAddAttach dlg(FWindow.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QStringList captions;
        for (TmmShellNewMenuItem* item : dlg.pmFileType->Items())
            captions << item->text();
        QCOMPARE(captions.join(u'|'), QStringLiteral("Empty Sheet|Report  (.odt)|Report  (.txt)"));
        // The text template is the default type.
        QCOMPARE(dlg.btnFileType->text(), QStringLiteral("Report  (.txt)"));
        QVERIFY(dlg.rbNew->isEnabled());
        // A radio button reacts only over its mark and label. In a button wider than its text the
        // middle may miss both, so the click goes close to the left edge.
        QTest::mouseClick(dlg.rbNew, Qt::LeftButton, Qt::NoModifier, QPoint(8, dlg.rbNew->height() / 2));
        QVERIFY(dlg.rbNew->isChecked());
        QVERIFY(dlg.edtNewFileName->isEnabled() && dlg.btnFileType->isEnabled());
        QVERIFY(!dlg.edtExistingFile->isEnabled());
        dlg.grab().save(Shot(QStringLiteral("add_attachment_dialog.png")));

        // OK with the untouched hint asks for a name; "a/b" is not a name.
        QCOMPARE(dlg.edtNewFileName->text(), QStringLiteral("enter a new file name here..."));
        dlg.btnOK()->click();
        QVERIFY(FUi.Messages.last().Text.startsWith(QStringLiteral("Please input the new file name")));
        QVERIFY(dlg.isVisible());
        dlg.edtNewFileName->setText(QStringLiteral("a/b"));
        dlg.btnOK()->click();
        QCOMPARE(FUi.Messages.last().Text, QStringLiteral("Invalid filename!"));
        QVERIFY(dlg.isVisible());

        dlg.edtNewFileName->setText(QStringLiteral("minutes"));
        dlg.btnOK()->click();
        // The ending is added from the chosen type: "minutes" with the text template gives
        // "minutes.txt". The new file starts with the bytes of Report.txt, which the lines below
        // read back.
        QCOMPARE(dlg.result(), 1);
        QVERIFY(dlg.IsNewFile());
        QCOMPARE(dlg.GetFileName(), QStringLiteral("minutes.txt"));
        QFile made(dlg.DiskFileName);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("Title:\n"));
        made.close();
        // The file made by OK is left to the caller of the dialog, so the test removes it itself.
        QFile::remove(dlg.DiskFileName);
    }

    void menuCombinesLikeNamesWhenAsked()
    {
        // A folder of its own: the templates of the other test may still be in "Templates" and
        // would add entries to this menu.
        const QString templates = FDir.filePath(QStringLiteral("Templates2"));
        QVERIFY(BrcTest::WriteTestFile(templates + QStringLiteral("/Note.md"), "#"));
        QVERIFY(BrcTest::WriteTestFile(templates + QStringLiteral("/Note.txt"), ""));
        TmmShellNewItemList::SetTemplateFolders({ templates });
        TmmShellNewMenu menu;
        // Has to be set before RebuildMenu, which creates the entries. Note.md and Note.txt then
        // share a single entry without an ending.
        menu.CombineLikeItems = true;
        menu.RebuildMenu();
        QCOMPARE(menu.Items().size(), 1);
        QCOMPARE(menu.Items()[0]->text(), QStringLiteral("Note"));
        // An empty template makes an empty file; a name is required; nothing is overwritten unasked.
        TmmShellNewItem empty;
        empty.NewShellKind = nmk_Null;
        empty.Extension = QStringLiteral(".txt");
        const QString target = FDir.filePath(QStringLiteral("made"));
        QDir().mkpath(target);
        QCOMPARE(
            empty.CreateNewDocument(&menu, target, QStringLiteral("x")), target + QStringLiteral("/x.txt"));
        // An empty name is an error and throws, whereas a refusal by the person, checked next, is
        // reported by an empty path.
        QVERIFY_THROWS_EXCEPTION(Exception, empty.CreateNewDocument(&menu, target, QString()));
        // The file x.txt exists from the first call, so the second one asks; Cancel leaves it
        // alone and yields an empty path.
        FUi.MessageAnswers << mrCancel;
        QVERIFY(empty.CreateNewDocument(&menu, target, QStringLiteral("x")).isEmpty());
        QCOMPARE(FUi.Messages.last().Text, QStringLiteral("File exists.  Overwrite existing file?"));
        // A command is never run.
        TmmShellNewItem command;
        command.NewShellKind = nmk_Command;
        // The command would leave a file named "ran" behind, so its absence shows that nothing was
        // started. The empty path tells the caller that no document was made.
        command.NewShellKindStr = QStringLiteral("touch ") + target + QStringLiteral("/ran");
        QVERIFY(command.CreateNewDocument(&menu, target, QStringLiteral("y")).isEmpty());
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/ran")));
    }
};

// Supplies the main function for the test class. The moc include that follows is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
BRC_TEST_MAIN_WIDGETS(TestLinkSidebars)
#include "tst_LinkSidebars.moc"
