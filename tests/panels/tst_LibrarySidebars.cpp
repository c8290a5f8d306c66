// The image library and legacy icon library sidebars docked in the real main
// window, driven with the mouse and the keyboard, with their libraries in the
// per-user data folder of the test.

#include "BrcIcoBuilder.h"
#include "BrcImageLibFixture.h"
#include "BrcLyingPicture.h"
#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppViewsU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "panels/iconlib/OldIconSidebarForm.h"
#include "panels/imagelib/ImageSidebarForm.h"
#include "panels/imagelib/ImgKeywordMgrU.h"
#include "panels/imagelib/mtLibraryFoldersU.h"
#include "panels/imagelib/mtThumbnailViewU.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>

using ShellTest::TShellHost;

using BrcImageLib::Strs;

namespace {

// How long a wait for the panels' pictures, files or focus may last: far
// beyond what they need, so that a loaded machine cannot overrun it, and
// still bounded so that a fault fails the test.
constexpr int kWaitMs = 60000;

// Makes the artifacts folder beside the test program before handing out the path, because
// QPixmap::save does not create folders. mkpath also succeeds when the folder is already there, so
// each screenshot can call this without checking.
QString Artifact(const QString& aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

// The path ends in a slash, so a relative name can be appended as it is: ImagesRoot() +
// "Animals/cat.png". The index rows hold the part after this root, which is why MakeIndex gets
// "Animals/cat.png" and not a full path.
QString ImagesRoot() { return TmtAppPaths::GetImagesFolder() + QLatin1Char('/'); }
QString IndexFile() { return ImagesRoot() + QStringLiteral("clipartidx.db"); }
// Also ends in a slash. Tests look up full paths built from it in the viewer's file list, so its
// spelling has to match the one the panel uses for the same folder.
QString IconsRoot() { return TmtAppPaths::GetLegacyIconsFolder() + QLatin1Char('/'); }

// Categories Animals (cat, dog, with a hint for the cat), Animals_old, People;
// the index knows cat and dog and the old cat.
void MakeImageLibrary()
{
    // Clearing the folder first drops whatever the test before it added, deleted or linked there.
    // A failing QVERIFY below leaves just this helper, but it still marks the test as failed, and
    // Qt Test then skips the test function because init failed.
    QDir(ImagesRoot()).removeRecursively();
    QVERIFY(BrcImageLib::MakePicture(ImagesRoot() + QStringLiteral("Animals/cat.png"), QColor(230, 120, 40)));
    QVERIFY(BrcImageLib::MakePicture(ImagesRoot() + QStringLiteral("Animals/dog.png"), QColor(60, 110, 200)));
    QVERIFY(
        BrcImageLib::MakePicture(ImagesRoot() + QStringLiteral("Animals_old/cat2.png"), QColor(90, 160, 90)));
    QVERIFY(BrcImageLib::MakePicture(ImagesRoot() + QStringLiteral("People/boss.png"), QColor(160, 60, 160)));
    QVERIFY(BrcImageLib::MakePicture(ImagesRoot() + QStringLiteral("sun.png"), QColor(250, 210, 40)));
    // The hint shares the picture's base name, cat.txt for cat.png. The dog gets none on purpose,
    // so one folder covers both the hint text and the fallback to the name.
    QFile hint(ImagesRoot() + QStringLiteral("Animals/cat.txt"));
    QVERIFY(hint.open(QIODevice::WriteOnly));
    hint.write("A ginger cat");
    hint.close();
    // The five rows are chosen for the search tests. cat.png has two rows, so a search for "cat"
    // lists it twice. "Cat pet" and "CATS" need a match that ignores case and accepts part of the
    // keyword. parrot.png is in the index but has no file on disk, which tests the handling of a
    // missing picture until one test adds that file.
    QVERIFY(BrcImageLib::MakeIndex(IndexFile(),
        { { QStringLiteral("Animals/cat.png"), QStringLiteral("cat") },
            { QStringLiteral("Animals/dog.png"), QStringLiteral("dog") },
            { QStringLiteral("Animals/cat.png"), QStringLiteral("Cat pet") },
            { QStringLiteral("Animals_old/cat2.png"), QStringLiteral("CATS") },
            { QStringLiteral("Animals/parrot.png"), QStringLiteral("bird") } }));
}

// Star, Moon (16, 32 and 48 px) and a broken .ico.
void MakeIconLibrary()
{
    QDir(IconsRoot()).removeRecursively();
    QDir().mkpath(IconsRoot());
    // QFile closes and flushes in its destructor at the end of the lambda, so the icon is complete
    // on disk before a panel reads the folder.
    const auto write = [](const QString& aName, const QByteArray& aBytes) {
        QFile f(IconsRoot() + aName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(aBytes);
    };
    // Each size has a colour of its own, so a test can tell which entry was used: the 32 px one is
    // FFD700, and a 16 or 48 px entry scaled to 32 would show another colour.
    write(QStringLiteral("Star.ico"),
        BrcIco::File({ BrcIco::Solid(16, 0xFFFFC000u), BrcIco::Solid(32, 0xFFFFD700u),
            BrcIco::Solid(48, 0xFFFFE000u) }));
    // Moon has a single 32 px entry. Its pixel function draws a disc around (16, 16): the centre
    // gives 0 < 200 and is coloured, the corner (0, 0) gives 256 + 256 = 512 and stays
    // transparent.
    BrcIco::TEntry moon = BrcIco::Solid(32, 0xFF4060C0u);
    moon.Pixel
        = [](int x, int y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 200 ? 0xFF4060C0u : 0u; };
    write(QStringLiteral("Moon.ico"), BrcIco::File({ moon }));
    // The length is passed explicitly because the data starts with a zero byte, where a plain C
    // string would end. The file stops after six bytes, so it is listed by name in the panel but
    // yields no picture.
    write(QStringLiteral("Broken.ico"), QByteArray("\0\0\1\0\1\0", 6));
}

// Finds a category at any depth by the text it shows, not by its folder. The match is on the whole
// text, so "Animals" does not find "Animals_old". Returns null when there is none, which the
// delete test uses as its proof; other callers need the category to exist.
QTreeWidgetItem* Category(TfrmImageSidebar* aBar, const QString& aText)
{
    const QList<QTreeWidgetItem*> found
        = aBar->CategoryTree()->findItems(aText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Keeps order and duplicates, so comparing the result also checks the sorting of a folder and the
// repeated hits of a search.
QStringList FileNames(const QStringList& aFiles)
{
    QStringList out;
    for (const QString& f : aFiles)
        out << QFileInfo(f).fileName();
    return out;
}

// visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
// itself. The row has to be in the visible part of the list for its centre to be hit. The Idle
// call lets queued work finish, so callers can check the result straight away.
void ClickThumb(TmtThumbnailView* aView, int aRow, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    const QPoint p = aView->visualRect(aView->model()->index(aRow, 0)).center();
    QTest::mouseClick(aView->viewport(), Qt::LeftButton, aMods, p);
    TShellHost::Idle();
}

// Selects aTopics of the active map in the map view.
void SelectTopics(TShellHost& h, const QList<TmmTopic*>& aTopics)
{
    // The first topic replaces the old selection and the others are added to it. aTopics must not
    // be empty, since first() needs an element. The update scope lasts to the end of the function
    // and so spans the whole change.
    TMindMap* map = h.Map();
    TmtUpdateScope scope(map);
    map->SelectSingleGlyph(aTopics.first());
    for (qsizetype i = 1; i < aTopics.size(); ++i)
        map->SelectOneMoreGlyph(aTopics[i]);
}

// Tests compare this number before and after an action, so the steps made while building the map
// do not matter. The cast to int lets QCOMPARE take it together with int sums, as it wants both
// sides of one type.
int UndoCount(TMindMap* aMap) { return int(aMap->GetExecutedCommands()->Count()); }

// The desktop alert the shell showed last as the person reads it (its header
// line, then the message), empty when none is shown.
QString LastToast(const TShellHost& h)
{
    // The header and the message come back as one text split by a line break, for example
    // "Information\nNo image is found", and the tests compare that whole text.
    const TKzNotificationWindow* alert = h.Shell.GlobalData()->LastAlert();
    return alert ? alert->MsgLabel()->text() : QString();
}

} // namespace

// Drives both sidebars against small libraries that init writes afresh for each test and each data
// row. A test first changes the files it needs, then builds a TShellHost and docks a panel through
// DockImages or DockIcons, because the panel reads the library when it comes up. Answers to
// dialogs are queued in h.Ui before the step that asks, and the results are read from the viewer,
// the map, the disk and the last alert. The host is a local of the test, so it is gone before
// cleanup releases the shared panel instances.
class TestLibrarySidebars : public QObject {
    Q_OBJECT

    TfrmImageSidebar* DockImages(TShellHost& h)
    {
        // The wait below sits in a void lambda because QTRY_VERIFY_WITH_TIMEOUT leaves its
        // function with a bare return on failure, which a method returning a pointer cannot do.
        // After a timeout the test counts as failed, but the bar is still returned.
        TfrmImageSidebar* bar = TfrmImageSidebar::Instance();
        QDockWidget* dock = h.Main->AddSidebar(QStringLiteral("pnlImages"), QStringLiteral("Images"), bar);
        dock->show();
        TShellHost::Idle();
        // The first cells' pictures (and questions about broken files) come now.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(bar->Viewer()->ThumbnailsIdle(), kWaitMs); }();
        // Handles events posted while the last thumbnail finished, so that the test starts with a
        // settled panel.
        TShellHost::Idle();
        return bar;
    }

    // Works like DockImages, for the icon library. The standard library holds Broken.ico, so a
    // question about that file may already be in h.Ui.Messages when this returns; tests that count
    // messages take their starting number afterwards.
    TfrmOldIconSidebar* DockIcons(TShellHost& h)
    {
        TfrmOldIconSidebar* bar = TfrmOldIconSidebar::Instance();
        QDockWidget* dock
            = h.Main->AddSidebar(QStringLiteral("pnlOldIcons"), QStringLiteral("Icon Library"), bar);
        dock->show();
        TShellHost::Idle();
        // The first cells' pictures (and questions about broken files) come now.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(bar->Viewer()->ThumbnailsIdle(), kWaitMs); }();
        TShellHost::Idle();
        return bar;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each row of a data table, so a
    // test may delete or rename library files freely.
    void init()
    {
        MakeImageLibrary();
        MakeIconLibrary();
    }
    // Runs after a failed test as well, so no panel instance lives on into the next one. Most
    // tests create just one of the panels, so the release calls have to cope with an instance that
    // was never made.
    void cleanup()
    {
        TfrmImageSidebar::ReleaseInstance();
        TfrmOldIconSidebar::ReleaseInstance();
        TImgKeywordMgr::ReleaseInstance();
        // One test switches the language id to 2052 for the category names. The other tests
        // compare English texts, so the id is put back here, where it happens even if that test
        // fails half way.
        TmtAppPaths::SetUILanguageId(1033);
    }

    // ---- image library ----------------------------------------------------------------

    void imageLibraryShowsCategoriesAndTheirPictures()
    {
        TShellHost h;
        // A fixed window size gives the panel room for its cells and keeps the screenshot at the
        // end the same size from run to run.
        h.Main->resize(1100, 720);
        QVERIFY(h.NewMapWith(QStringLiteral("Zoo"), Strs({ "Cats", "Dogs" })));
        TfrmImageSidebar* bar = DockImages(h);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->TopPanel()->isVisible()); // the index exists

        // The library folder itself is the single top item, and the categories are its children.
        // The root starts expanded and selected, so the pictures lying directly in the library
        // show first.
        QTreeWidgetItem* root = bar->CategoryTree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Images"));
        QVERIFY(root->isExpanded());
        QCOMPARE(bar->CategoryTree()->currentItem(), root);
        QStringList kids;
        for (int i = 0; i < root->childCount(); ++i)
            kids << root->child(i)->text(0);
        QCOMPARE(kids, Strs({ "Animals", "Animals_old", "People" }));
        // A category lists its own folder without the folders below it: of the five pictures in
        // the library, just sun.png lies directly in the root.
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "sun.png" })); // the index file is no picture

        // A click on a category shows its pictures (the hint file is no picture).
        QTreeWidgetItem* animals = Category(bar, QStringLiteral("Animals"));
        // visualItemRect is relative to the tree's viewport, so the click has to be sent there. A
        // real click is used here where most tests set the current item, so that the mouse path is
        // covered once with the standard library.
        QTest::mouseClick(bar->CategoryTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
            bar->CategoryTree()->visualItemRect(animals).center());
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "cat.png", "dog.png" }));
        // The file list is complete at once, but the pictures are loaded later. Reading pixels
        // before the cell is done could meet an empty picture.
        QTRY_VERIFY_WITH_TIMEOUT(bar->Viewer()->ThumbnailDone(0) && bar->Viewer()->ThumbnailDone(1), kWaitMs);
        // Row 1 is dog.png, painted in one colour, so a pixel inside it proves that the cell got
        // its own picture and not its neighbour's.
        QCOMPARE(QColor(bar->Viewer()->Thumbnail(1).pixel(10, 10)), QColor(60, 110, 200));
        // Hints: the hint file's text, else the name and the menu hint.
        const auto hint = [bar](int aRow) {
            // Asks the model for the hint text directly, so no pointer has to rest on the cell and
            // no tooltip window has to open.
            return bar->Viewer()->model()->index(aRow, 0).data(Qt::ToolTipRole).toString();
        };
        QCOMPARE(hint(0), QStringLiteral("A ginger cat"));
        QCOMPARE(hint(1), QStringLiteral("dog\n\nRight click for popup menu"));

        TShellHost::Idle();
        QVERIFY(h.Main->grab().save(Artifact(QStringLiteral("image_library_sidebar.png"))));
    }

    void searchingLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Three rows match, and two of them name cat.png. Hits are not merged by file, so that
        // picture is expected twice.
        QTest::newRow("cat: cat, Cat and CATS, each matching row")
            << QStringLiteral("cat") << Strs({ "cat.png", "cat.png", "cat2.png" });
        // The index does hold a "bird" row, but its parrot.png is not on disk. The expected list
        // is empty because the file is missing, not because the word is unknown.
        QTest::newRow("a picture whose file is gone is left out") << QStringLiteral("bird") << QStringList();
        QTest::newRow("blanks around the keyword") << QStringLiteral("  dog ") << Strs({ "dog.png" });
    }
    void searchingLists()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        QLineEdit* box = bar->SearchBox();
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        TShellHost::Idle();
        // The box holds the trimmed word after the search: "  dog " becomes "dog". Since it is
        // also selected, the next typed letter replaces it.
        QCOMPARE(box->text(), typed.trimmed());
        QCOMPARE(box->selectedText(), typed.trimmed()); // ready for the next keyword
        // An empty expected list means the search must clear the viewer, which showed sun.png
        // after docking, and say so in an alert. Count 0 therefore also proves that the old
        // pictures did not stay.
        if (shown.isEmpty()) {
            QCOMPARE(bar->Viewer()->Count(), 0);
            QCOMPARE(LastToast(h), QStringLiteral("Information\nNo image is found"));
        } else {
            QCOMPARE(FileNames(bar->Viewer()->Files()), shown);
            // Results can come from several folders, as cat.png and cat2.png do, so the viewer
            // reports no folder while it shows a search.
            QCOMPARE(bar->Viewer()->Folder(), QString());
        }
    }

    // Links in the library that lead out of it (or back up into the folders
    // they are in) are not shown as categories, pictures or search results.
    void linksLeadingOutOfTheLibraryAreNotShown()
    {
        // The folder is a sibling of the images folder. Its picture can be reached from the
        // library through the links made below and in no other way.
        const QString outside = QDir(ImagesRoot()).absoluteFilePath(QStringLiteral("../private"));
        QVERIFY(BrcImageLib::MakePicture(outside + QStringLiteral("/id-card.png"), Qt::red));
        // There are four kinds of link: a file outside, a folder outside, a folder that leads back
        // up to the library root, and a file inside the library. The first three must stay hidden;
        // following the third would also make the category tree endless. The last one stays
        // visible because its target lies within the library.
        QVERIFY(QFile::link(
            outside + QStringLiteral("/id-card.png"), ImagesRoot() + QStringLiteral("Animals/escape.png")));
        QVERIFY(QFile::link(outside, ImagesRoot() + QStringLiteral("Animals/away")));
        QVERIFY(QFile::link(ImagesRoot(), ImagesRoot() + QStringLiteral("Animals/loop")));
        QVERIFY(QFile::link(ImagesRoot() + QStringLiteral("Animals/dog.png"),
            ImagesRoot() + QStringLiteral("Animals/puppy.png")));
        // The four rows share the keyword "cat", so one search tries each path.
        // "Animals/away/id-card.png" looks like a path inside the library and leaves it only
        // through the linked folder, so a check of the text alone would not catch it.
        QVERIFY(BrcImageLib::MakeIndex(IndexFile(),
            { { QStringLiteral("Animals/cat.png"), QStringLiteral("cat") },
                { QStringLiteral("Animals/escape.png"), QStringLiteral("cat") },
                { QStringLiteral("Animals/away/id-card.png"), QStringLiteral("cat") },
                { QStringLiteral("Animals/puppy.png"), QStringLiteral("cat") } }));
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        QTreeWidgetItem* animals = Category(bar, QStringLiteral("Animals"));
        QVERIFY(animals);
        // Neither "away" nor "loop" became a subcategory.
        QCOMPARE(animals->childCount(), 0);
        QTest::mouseClick(bar->CategoryTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
            bar->CategoryTree()->visualItemRect(animals).center());
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "cat.png", "dog.png", "puppy.png" }));
        QLineEdit* box = bar->SearchBox();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("cat"));
        QTest::keyClick(box, Qt::Key_Return);
        TShellHost::Idle();
        // Two of the four matching rows remain: the plain file and the link whose target is inside
        // the library.
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "cat.png", "puppy.png" }));
        // This folder lies beside the library, where the clearing in MakeImageLibrary does not
        // reach, so the test removes it itself.
        QDir(outside).removeRecursively();
    }

    // An index of very many matching rows shows the first thousand pictures
    // and says that there are more.
    void aSearchOfVeryManyMatchesIsCut()
    {
        // Five rows more than the limit are enough to trigger the cut: with a limit of 1000 that
        // is 1005 rows. They all name the same dog.png, which works because hits are not merged by
        // file and saves writing a thousand pictures.
        BrcImageLib::TRows rows;
        for (int i = 0; i < TImgKeywordMgr::MaxSearchRows + 5; ++i)
            rows.append({ QStringLiteral("Animals/dog.png"), QStringLiteral("dog %1").arg(i) });
        QVERIFY(BrcImageLib::MakeIndex(IndexFile(), rows));
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        QLineEdit* box = bar->SearchBox();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("dog"));
        QTest::keyClick(box, Qt::Key_Return);
        TShellHost::Idle();
        // The number is written out here and in the alert's text, so a change of MaxSearchRows
        // needs both places changed too.
        QCOMPARE(bar->Viewer()->Count(), 1000);
        QCOMPARE(LastToast(h),
            QStringLiteral(
                "Information\nMore pictures match; the first 1000 are shown. Type more of the word "
                "to find fewer."));
    }

    void blanksSearchNothingAndEscEmptiesTheBox()
    {
        TShellHost h;
        // The map is needed for the last step, where Esc in an empty box passes the focus on to
        // the canvas.
        QVERIFY(h.NewMapWith(QStringLiteral("Zoo"), {}));
        TfrmImageSidebar* bar = DockImages(h);
        QLineEdit* box = bar->SearchBox();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("  "));
        QTest::keyClick(box, Qt::Key_Return);
        // The blanks are trimmed away and nothing is left to search for. The viewer keeps its
        // pictures and no alert appears, unlike a real word without hits, which empties the viewer
        // and reports it.
        QCOMPARE(box->text(), QString());
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "sun.png" })); // still the root's pictures
        QCOMPARE(LastToast(h), QString());

        QTest::keyClicks(box, QStringLiteral("dog"));
        QTest::keyClick(box, Qt::Key_Escape);
        // Esc works in two stages: with text in the box it clears the text and keeps the focus, so
        // a new word can be typed; in an empty box it leaves the search.
        QCOMPARE(box->text(), QString());
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Escape); // an empty box hands the focus to the map
        TShellHost::Idle();
        QCOMPARE(QApplication::focusWidget(), h.Canvas());
    }

    void pictureOntoTwoTopicsIsOneUndoStep()
    {
        TShellHost h;
        // "Other" is never selected and serves as the control: a picture on it would mean the
        // command went beyond the selection.
        TMindMap* map = h.NewMapWith(QStringLiteral("Zoo"), Strs({ "Birds", "Parrots", "Other" }));
        QVERIFY(map);
        TmmTopic* birds = map->GetRootTopic()->GetFirstChild();
        TmmTopic* parrots = birds->GetNextSibling();
        TmmTopic* other = parrots->GetNextSibling();
        TfrmImageSidebar* bar = DockImages(h);

        // The new picture goes into Animals through the menu's command; the
        // delivered index already names it.
        QTemporaryDir from;
        const QString source = from.filePath(QStringLiteral("parrot.png"));
        QVERIFY(BrcImageLib::MakePicture(source, QColor(20, 200, 120)));
        // The current category decides where the added file goes, so it is set before the command
        // runs.
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("Animals")));
        h.Ui.FileAnswers << source;
        // UpdateActions brings the commands' enabled state in line with the current selection; the
        // delete-category test shows it switching one on and off. The tests call it before they
        // trigger a command.
        bar->UpdateActions();
        bar->ActionByName(QStringLiteral("actAddFileToLib"))->trigger();
        QVERIFY(QFile::exists(ImagesRoot() + QStringLiteral("Animals/parrot.png")));
        // The viewer shows the new file right after the command, without a new click on the
        // category.
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "cat.png", "dog.png", "parrot.png" }));

        bar->SearchBox()->setFocus();
        QTest::keyClicks(bar->SearchBox(), QStringLiteral("bird"));
        QTest::keyClick(bar->SearchBox(), Qt::Key_Return);
        // The same "bird" row found nothing while the file was missing. Now that parrot.png
        // exists, the row that was in the index all along yields it.
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "parrot.png" }));

        SelectTopics(h, { birds, parrots });
        // The search box had the focus until now. The map gets it before the click, so the check
        // further down shows that the click on a thumbnail does not leave the keys with the panel.
        h.Canvas()->setFocus();
        TShellHost::Idle();
        const int undoBefore = UndoCount(map);
        ClickThumb(bar->Viewer(), 0);
        QVERIFY(birds->HasImage());
        QVERIFY(parrots->HasImage());
        QVERIFY(!other->HasImage());
        QCOMPARE(QColor(birds->GetImage()->Bitmap()->Image().pixel(5, 5)), QColor(20, 200, 120));
        // Two separate image objects mean that a later change to one topic's picture does not
        // reach the other topic.
        QVERIFY(birds->GetImage() != parrots->GetImage()); // each topic its own copy
        QCOMPARE(UndoCount(map), undoBefore + 1);
        QCOMPARE(QApplication::focusWidget(), h.Canvas()); // the focus went back to the map

        // Both topics were changed in one step, so a single undo has to clear both. Two steps
        // would leave the picture on one of them.
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!birds->HasImage());
        QVERIFY(!parrots->HasImage());
    }

    // A click chooses a picture (and puts it on the topic); the pictures'
    // menu's Add To Topic on it then changes nothing and makes no step of
    // the undo: one Ctrl+Z takes the picture off. Another picture from the
    // menu is a step of its own.
    void addToTopicOfThePictureShownMakesNoStep()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Zoo"), Strs({ "Birds", "Fish" }));
        QVERIFY(map);
        TmmTopic* birds = map->GetRootTopic()->GetFirstChild();
        TfrmImageSidebar* bar = DockImages(h);
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("Animals")));
        TShellHost::Idle();
        SelectTopics(h, { birds });
        h.Canvas()->setFocus();
        TShellHost::Idle();
        // The number is taken after the map is built and the topic selected, so the checks below
        // count just the picture commands.
        const int undoBefore = UndoCount(map);
        // The pictures' menu on a thumbnail, its Add To Topic chosen with its key.
        const auto menuAddToTopic = [&](int aRow) {
            QWidget* cells = bar->Viewer()->viewport();
            const QPoint p = bar->Viewer()->visualRect(bar->Viewer()->model()->index(aRow, 0)).center();
            // The right press and the context menu event are sent one after the other, both at the
            // centre of the same cell, so the menu opens for that thumbnail.
            QTest::mousePress(cells, Qt::RightButton, Qt::NoModifier, p);
            QTimer pick;
            // The watcher has to be running before the event goes out. A menu that runs its own
            // event loop keeps sendEvent from returning until it closes, so the key must come from
            // the timer.
            BrcTest::Watch(
                pick, BrcTest::TWatchMode::Once,
                []() -> QWidget* { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                [](QWidget* aMenu) { QTest::keyClick(aMenu, Qt::Key_T); });
            // The event carries the point twice: relative to the cells to find the thumbnail, and
            // in screen coordinates to place the menu.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, p, cells->mapToGlobal(p));
            QApplication::sendEvent(cells, &menu);
            QTest::mouseRelease(cells, Qt::RightButton, Qt::NoModifier, p);
            TShellHost::Idle();
        };
        ClickThumb(bar->Viewer(), 0); // cat.png, chosen
        QVERIFY(birds->HasImage());
        // The click alone is the first step. The count must still be undoBefore + 1 after the menu
        // command, as the topic already shows that very picture.
        QCOMPARE(UndoCount(map), undoBefore + 1);
        menuAddToTopic(0);
        QVERIFY(birds->HasImage());
        QCOMPARE(UndoCount(map), undoBefore + 1);
        // The keys go to the map once its window is active again after the
        // menu (made active here: a busy test machine may not have handed the
        // activation back yet).
        h.Canvas()->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Canvas()->window()));
        h.Canvas()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), h.Canvas(), kWaitMs);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!birds->HasImage());

        // dog.png from the menu on a topic without it: one step.
        h.Canvas()->setFocus();
        menuAddToTopic(1);
        QVERIFY(birds->HasImage());
        // The undo took the count back to undoBefore, so + 1 here is the one step made for
        // dog.png.
        QCOMPARE(UndoCount(map), undoBefore + 1);
    }

    void aClickWithoutSelectedTopicsAsksForOne()
    {
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h); // no map at all
        // The one picture is sun.png in the root, so row 0 is there to be clicked even though no
        // map is open.
        QCOMPARE(bar->Viewer()->Count(), 1);
        ClickThumb(bar->Viewer(), 0);
        QCOMPARE(LastToast(h),
            QStringLiteral("Information\nPlease switch to the Visual Map view and select a topic first"));
    }

    void deletingACategoryKeepsItsNamesake()
    {
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("Animals")));
        bar->UpdateActions();
        QVERIFY(bar->ActionByName(QStringLiteral("actDeleteCategory"))->isEnabled());
        // Queued before the trigger because the question is asked, and has to be answered, while
        // the command runs.
        h.Ui.MessageAnswers << mrOk;
        bar->ActionByName(QStringLiteral("actDeleteCategory"))->trigger();
        QCOMPARE(h.Ui.Messages.last().Text,
            QStringLiteral("Are you sure you want to delete all images under this category?"));
        QVERIFY(!QDir(ImagesRoot() + QStringLiteral("Animals")).exists());
        // "Animals" is also the start of "Animals_old". The delete has to compare whole folder
        // names, or it would take the namesake's files and rows along.
        QVERIFY(QFile::exists(ImagesRoot() + QStringLiteral("Animals_old/cat2.png")));
        // IndexRows gives each row as path|keyword. Of the five rows, the four under "Animals/"
        // are gone, including the parrot row whose file never existed, and one is left.
        QCOMPARE(BrcImageLib::IndexRows(IndexFile()), Strs({ "Animals_old/cat2.png|CATS" }));
        // The focus moves to the next sibling, whose pictures show.
        QCOMPARE(bar->CategoryTree()->currentItem()->text(0), QStringLiteral("Animals_old"));
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "cat2.png" }));
        QVERIFY(!Category(bar, QStringLiteral("Animals")));
        QCOMPARE(LastToast(h), QStringLiteral("Information\nCategory and images have been deleted"));

        // The root cannot be deleted.
        bar->CategoryTree()->setCurrentItem(bar->CategoryTree()->topLevelItem(0));
        // The enabled state follows the new selection only after this call; before it, the command
        // still has the state of the category selected earlier.
        bar->UpdateActions();
        QVERIFY(!bar->ActionByName(QStringLiteral("actDeleteCategory"))->isEnabled());
    }

    void deletingPicturesRemovesFilesHintsAndRows()
    {
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("Animals")));
        ClickThumb(bar->Viewer(), 0);
        // Ctrl adds the second thumbnail to the selection, where a plain click would replace the
        // first.
        ClickThumb(bar->Viewer(), 1, Qt::ControlModifier);
        QCOMPARE(bar->Viewer()->SelectedFiles().size(), 2);
        // Cancel keeps everything.
        h.Ui.MessageAnswers << mrCancel;
        bar->UpdateActions();
        bar->ActionByName(QStringLiteral("actDelete"))->trigger();
        QVERIFY(QFile::exists(ImagesRoot() + QStringLiteral("Animals/cat.png")));

        h.Ui.MessageAnswers << mrOk;
        bar->ActionByName(QStringLiteral("actDelete"))->trigger();
        QVERIFY(!QFile::exists(ImagesRoot() + QStringLiteral("Animals/cat.png")));
        // The hint goes together with its picture, otherwise a new cat.png added later would show
        // the old text.
        QVERIFY(!QFile::exists(ImagesRoot() + QStringLiteral("Animals/cat.txt")));
        QVERIFY(!QFile::exists(ImagesRoot() + QStringLiteral("Animals/dog.png")));
        // Both cat rows and the dog row are gone. The parrot row stays although it lies in the
        // same category, because that picture was not among the deleted ones; deleting the whole
        // category removes it too.
        QCOMPARE(BrcImageLib::IndexRows(IndexFile()),
            Strs({ "Animals_old/cat2.png|CATS", "Animals/parrot.png|bird" }));
        QCOMPARE(bar->Viewer()->Count(), 0);
        QCOMPARE(LastToast(h), QStringLiteral("Image(s) deleted:\ncat, dog"));
    }

    void addingCategories_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("made"); // the folder made, "" for none
        QTest::addColumn<QString>("error");
        // The blanks around the name are trimmed, so the folder is "Animals/Birds", made under the
        // selected category.
        QTest::newRow("a name") << QStringLiteral("  Birds ") << QStringLiteral("Animals/Birds") << QString();
        // A name must be a single folder. "a/b" would make nested folders and ".." would point to
        // the parent, so both are refused with a message.
        QTest::newRow("a separator") << QStringLiteral("a/b") << QString()
                                     << QStringLiteral("Invalid category name!");
        QTest::newRow("up a folder") << QStringLiteral("..") << QString()
                                     << QStringLiteral("Invalid category name!");
        // Blanks trim to nothing and end the command quietly: no folder and, unlike a bad name, no
        // error message.
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString() << QString();
    }
    void addingCategories()
    {
        QFETCH(QString, answer);
        QFETCH(QString, made);
        QFETCH(QString, error);
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        QTreeWidgetItem* animals = Category(bar, QStringLiteral("Animals"));
        bar->CategoryTree()->setCurrentItem(animals);
        h.Ui.InputAnswers << answer;
        bar->UpdateActions();
        bar->ActionByName(QStringLiteral("actAddCategory"))->trigger();
        // One prompt means that a refused name ends the command instead of asking again.
        QCOMPARE(h.Ui.InputPrompts.size(), 1);
        if (made.isEmpty()) {
            QCOMPARE(animals->childCount(), 0);
            // The disk is checked as well as the tree, since a folder made but not shown would go
            // unnoticed in the tree alone.
            QCOMPARE(
                QDir(ImagesRoot() + QStringLiteral("Animals")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                QStringList());
        } else {
            QVERIFY(QDir(ImagesRoot() + made).exists());
            QCOMPARE(animals->childCount(), 1);
            QCOMPARE(animals->child(0)->text(0), QStringLiteral("Birds"));
            QVERIFY(animals->isExpanded());
        }
        // An empty expected error means that no message box came up; otherwise the last one must
        // hold exactly this text.
        QCOMPARE(h.Ui.Messages.isEmpty() ? QString() : h.Ui.Messages.last().Text, error);
    }

    void categoryNamesComeFromTheLanguagesNamesFile()
    {
        // A subfolder without a key in the names file, so that the fallback is tested one level
        // down as well.
        QVERIFY(QDir().mkpath(ImagesRoot() + QStringLiteral("Animals/Cats")));
        QFile ini(ImagesRoot() + QStringLiteral("img_foldernames_cn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The names are written as UTF-8. "Animals_old" gets no key, although it begins with one
        // that exists.
        ini.write(QStringLiteral("[Folder Names]\nImages=图片库\nAnimals=动物\nPeople=人物\n").toUtf8());
        ini.close();
        TShellHost h;
        // Chinese chosen after start (the shell starts in the saved language).
        TmtAppPaths::SetUILanguageId(2052);
        TfrmImageSidebar* bar = DockImages(h);
        // Reads the names again for the language set above.
        bar->UpdateImageCategoryNames();
        QTreeWidgetItem* root = bar->CategoryTree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("图片库"));
        QCOMPARE(root->child(0)->text(0), QStringLiteral("动物"));
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("Cats")); // no key: the folder's name
        // The items keep the order of their folder names, Animals, Animals_old, People, so the
        // translated texts can be checked by position. A key applies to the whole folder name,
        // which is why this one stays untranslated.
        QCOMPARE(root->child(1)->text(0), QStringLiteral("Animals_old"));
        QCOMPARE(root->child(2)->text(0), QStringLiteral("人物"));
    }

    void anUnreadablePictureIsOfferedForDeletion()
    {
        // The name says PNG and the content is plain text, so the file is listed as a picture and
        // fails only when its thumbnail is read.
        QFile bad(ImagesRoot() + QStringLiteral("People/broken.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no picture here");
        bad.close();
        TShellHost h;
        // The answer is in place before the panel exists, because the question comes out of the
        // thumbnail loading and not from a command of the test.
        h.Ui.MessageAnswers << mrOk;
        TfrmImageSidebar* bar = DockImages(h);
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("People")));
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "boss.png", "broken.png" }));
        // The question and the delete follow once the thumbnail has been tried, some time after
        // the file was listed, so this is a timed wait and not a direct check.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(ImagesRoot() + QStringLiteral("People/broken.png")), kWaitMs);
        QCOMPARE(h.Ui.Messages.last().Text,
            QStringLiteral("Image file broken.png cannot be recognized, do you want to delete it to avoid "
                           "this error again?"));
        // The viewer drops the deleted file by itself, and the readable boss.png stays.
        QTRY_COMPARE_WITH_TIMEOUT(FileNames(bar->Viewer()->Files()), Strs({ "boss.png" }), kWaitMs);
    }

    // A PNG of a few hundred bytes whose text chunk claims 1.8 GB, put into
    // the image library's folder and, inside an .ico, into the icon library's:
    // it is told as unreadable (kept when the question is declined), the
    // pictures beside it are shown, and the program's memory stays within
    // bounds.
    void aPictureLyingAboutItsSizeStaysWithinMemory_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("in an image library folder") << false;
        QTest::newRow("inside an .ico of the icon library") << true;
    }
    void aPictureLyingAboutItsSizeStaysWithinMemory()
    {
        QFETCH(bool, icons);
        // For the icon library the same PNG bytes become the raw data of a 1 x 1 entry, so the
        // small size in the .ico says nothing about the claim inside.
        BrcIco::TEntry lying;
        lying.Width = 1;
        lying.Height = 1;
        lying.Raw = BrcLying::Png();
        const QString file = icons ? IconsRoot() + QStringLiteral("Liar.ico")
                                   : ImagesRoot() + QStringLiteral("People/liar.png");
        {
            // The block closes the file before the shell starts, so the panel reads it complete.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(icons ? BrcIco::File({ lying }) : BrcLying::Png());
        }
        TShellHost h;
        // Measured after the shell is built, so the memory used to start the program is not
        // counted against the picture.
        const long before = BrcLying::PeakMiB();
        TmtThumbnailView* view = nullptr;
        if (icons) {
            view = DockIcons(h)->Viewer();
            QCOMPARE(FileNames(view->Files()), Strs({ "Broken.ico", "Liar.ico", "Moon.ico", "Star.ico" }));
        } else {
            TfrmImageSidebar* bar = DockImages(h);
            bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("People")));
            view = bar->Viewer();
            QCOMPARE(FileNames(view->Files()), Strs({ "boss.png", "liar.png" }));
        }
        // Rows are in order of name, so the file's row is looked up by its full path instead of
        // being written out.
        const int liar = int(view->Files().indexOf(file));
        // The readable neighbour is row 2, Moon.ico, among the four icons and row 0, boss.png,
        // among the two pictures.
        const int sound = icons ? 2 : 0;
        // A cell counts as done when its file could not be read too; it then holds a null picture,
        // which is how the next checks tell the two rows apart.
        QTRY_VERIFY_WITH_TIMEOUT(view->ThumbnailDone(liar) && view->ThumbnailDone(sound), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->ThumbnailsIdle(), kWaitMs);
        QVERIFY(view->Thumbnail(liar).isNull());
        QVERIFY(!view->Thumbnail(sound).isNull());
        // No answer was queued for the question about the file, so it counts as declined and the
        // file has to remain.
        QVERIFY(QFile::exists(file));
        // The limit compares two peak values, so memory taken and given back during the read still
        // counts. 64 MiB leaves room for normal work and is far below the 1.8 GB claimed.
        QVERIFY2(BrcLying::PeakMiB() - before < 64,
            qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(BrcLying::PeakMiB() - before)));
    }

    void withoutAnIndexTheSearchRowHides()
    {
        // Removed before the panel is docked, as the search row is shown or hidden by whether the
        // index exists.
        QFile::remove(IndexFile());
        TShellHost h;
        TfrmImageSidebar* bar = DockImages(h);
        QVERIFY(!bar->TopPanel()->isVisible());
        // Pictures can still be deleted: there are no rows to remove.
        bar->CategoryTree()->setCurrentItem(Category(bar, QStringLiteral("People")));
        ClickThumb(bar->Viewer(), 0);
        h.Ui.MessageAnswers << mrOk;
        bar->UpdateActions();
        bar->ActionByName(QStringLiteral("actDelete"))->trigger();
        QVERIFY(!QFile::exists(ImagesRoot() + QStringLiteral("People/boss.png")));
        // Deleting a picture must not create an index by trying to clear rows from it; the search
        // row would then have an empty index to show for.
        QVERIFY(!QFile::exists(IndexFile()));
    }

    // ---- legacy icon library -------------------------------------------------------------

    void iconLibraryPutsAndTakesIconsAsOneStepEach()
    {
        // The settings the icon library starts with (the shell builds it).
        GetAppSetting().ExclusiveSelectIcon = false;
        // Star has entries of 16, 32 and 48 px, so this setting decides which of them goes onto
        // the topic.
        GetAppSetting().IconSizeToStore = 32;
        TShellHost h;
        h.Main->resize(1000, 640);
        TMindMap* map = h.NewMapWith(QStringLiteral("Sky"), Strs({ "Night", "Day" }));
        TmmTopic* night = map->GetRootTopic()->GetFirstChild();
        TmmTopic* day = night->GetNextSibling();
        TfrmOldIconSidebar* bar = DockIcons(h);
        QVERIFY(!bar->ExclusiveBox()->isChecked());
        // The unreadable file keeps its place in the list, so Moon is row 1 and Star row 2 in the
        // clicks below.
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "Broken.ico", "Moon.ico", "Star.ico" }));

        SelectTopics(h, { night, day });
        h.Canvas()->setFocus();
        const int undoBefore = UndoCount(map);
        ClickThumb(bar->Viewer(), 2); // Star
        for (TmmTopic* t : { night, day }) {
            // Icons from this library are found under an empty group name, with the file name
            // without its extension as the icon's name.
            const TmmIcon* icon = t->FindIconByGroupAndName(QString(), QStringLiteral("Star"));
            QVERIFY(icon);
            QVERIFY(icon->IsLegacyIcon());
            // Width 32 and the colour FFD700 together show that the 32 px entry was taken as it
            // is, not another one scaled to that size.
            QCOMPARE(icon->Bitmap()->Width(), 32); // the stored size's entry
            QCOMPARE(QColor(icon->Bitmap()->Image().pixel(3, 3)), QColor(0xFF, 0xD7, 0x00));
        }
        QCOMPARE(UndoCount(map), undoBefore + 1);

        ClickThumb(bar->Viewer(), 1); // Moon as well
        // With the exclusive setting off, a second icon joins the first.
        QCOMPARE(night->GetIconCount(), 2);
        // A click on an icon every selected topic has takes it off, in one step.
        ClickThumb(bar->Viewer(), 2);
        QVERIFY(!night->FindIconByGroupAndName(QString(), QStringLiteral("Star")));
        QVERIFY(!day->FindIconByGroupAndName(QString(), QStringLiteral("Star")));
        // Three clicks make three steps: Star on, Moon on, Star off. Each covers both topics, so
        // one undo brings Star back on both.
        QCOMPARE(UndoCount(map), undoBefore + 3);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(night->FindIconByGroupAndName(QString(), QStringLiteral("Star")));
        QVERIFY(day->FindIconByGroupAndName(QString(), QStringLiteral("Star")));

        // "Mutually Exclusive" is the setting, and clears the other icons first.
        QTest::mouseClick(bar->ExclusiveBox(), Qt::LeftButton);
        // A click on the box changes the setting at once, with nothing to confirm.
        QVERIFY(GetAppSetting().ExclusiveSelectIcon);
        SelectTopics(h, { night });
        h.Canvas()->setFocus();
        ClickThumb(bar->Viewer(), 1); // night has Star and Moon: Moon is taken off
        // Clicking an icon the topic already has just takes that one off, even in exclusive mode:
        // Star and Moon become Star.
        QCOMPARE(night->GetIconCount(), 1);
        ClickThumb(bar->Viewer(), 1); // Moon again, alone now
        // The count is 1 again, but for another reason: Star was cleared before Moon was added.
        // The name check below tells the two cases apart.
        QCOMPARE(night->GetIconCount(), 1);
        QVERIFY(night->FindIconByGroupAndName(QString(), QStringLiteral("Moon")));

        TShellHost::Idle();
        QTRY_VERIFY_WITH_TIMEOUT(bar->Viewer()->ThumbnailsIdle(), kWaitMs);
        QVERIFY(h.Main->grab().save(Artifact(QStringLiteral("icon_library_sidebar.png"))));
    }

    // The pointer resting on an icon of the library shows its name.
    void restingOnAnIconShowsItsName()
    {
        TShellHost h;
        TfrmOldIconSidebar* bar = DockIcons(h);
        TmtThumbnailView* view = bar->Viewer();
        QCOMPARE(FileNames(view->Files()), Strs({ "Broken.ico", "Moon.ico", "Star.ico" }));
        const QPoint p = view->visualRect(view->model()->index(2, 0)).center();
        // A tooltip event sent by hand replaces the pointer resting there, so the test depends
        // neither on the real pointer nor on the hover delay.
        QHelpEvent hover(QEvent::ToolTip, p, view->viewport()->mapToGlobal(p));
        QApplication::sendEvent(view->viewport(), &hover);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kWaitMs);
        QCOMPARE(QToolTip::text(), QStringLiteral("Icon name:Star\n\nRight click for popup menu"));
        // Tooltips belong to the whole program and not to this window, so it is hidden before the
        // next test runs.
        QToolTip::hideText();
    }

    void iconFilesAreAddedRenamedAndDeleted()
    {
        TShellHost h;
        TfrmOldIconSidebar* bar = DockIcons(h);
        QTemporaryDir from;
        const QString sun = from.filePath(QStringLiteral("Sun.ico"));
        QFile f(sun);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(BrcIco::File({ BrcIco::Solid(16, 0xFFFF8000u) }));
        f.close();
        // A copy of Sun under a name that is taken. The add command has to report it instead of
        // replacing the library's own Star.
        const QString star = from.filePath(QStringLiteral("Star.ico")); // exists in the library already
        QVERIFY(QFile::copy(sun, star));

        // Two files chosen in one dialog are given as one answer, with a line break between the
        // paths.
        h.Ui.FileAnswers << sun + QLatin1Char('\n') + star;
        bar->ActionByName(QStringLiteral("actAddIcons"))->trigger();
        QCOMPARE(
            FileNames(bar->Viewer()->Files()), Strs({ "Broken.ico", "Moon.ico", "Star.ico", "Sun.ico" }));
        // One file failing does not stop the others: Sun.ico is added and the message lists just
        // the path that could not be copied.
        QCOMPARE(h.Ui.Messages.last().Text,
            QStringLiteral("Failed copying the following files to the icon library:\n") + star);
        QCOMPARE(LastToast(h), QStringLiteral("Information\nIcon library refreshed"));

        // Rename "Star": to "star" nothing happens; to an existing name, an error; to "Comet", done.
        ClickThumb(bar->Viewer(), 2);
        bar->UpdateActions();
        // Each run of Rename below takes the next answer: "star", "Moon", "a/b", then "Comet".
        h.Ui.InputAnswers << QStringLiteral("star") << QStringLiteral("Moon") << QStringLiteral("a/b")
                          << QStringLiteral("Comet");
        // The failed copy has already left a message, so the check that "star" stays silent
        // compares with this number and not with zero.
        const int messages = int(h.Ui.Messages.size());
        bar->ActionByName(QStringLiteral("actRename"))->trigger();
        QVERIFY(QFile::exists(IconsRoot() + QStringLiteral("Star.ico")));
        QCOMPARE(h.Ui.Messages.size(), messages);
        bar->ActionByName(QStringLiteral("actRename"))->trigger();
        // The message shows the full path of the file in the way, which is why the expected text
        // is built from IconsRoot().
        QCOMPARE(h.Ui.Messages.last().Text,
            QStringLiteral("[%1Moon.ico] already exists, please try again.").arg(IconsRoot()));
        bar->ActionByName(QStringLiteral("actRename"))->trigger();
        QCOMPARE(h.Ui.Messages.last().Text, QStringLiteral("Invalid filename!"));
        bar->ActionByName(QStringLiteral("actRename"))->trigger();
        QVERIFY(!QFile::exists(IconsRoot() + QStringLiteral("Star.ico")));
        QVERIFY(QFile::exists(IconsRoot() + QStringLiteral("Comet.ico")));
        QCOMPARE(LastToast(h), QStringLiteral("Information\nIcon renamed successfully."));
        // The renamed icon stays selected although the sorted list has changed around it: Broken,
        // Comet, Moon, Sun.
        QCOMPARE(FileNames(bar->Viewer()->SelectedFiles()), Strs({ "Comet.ico" }));

        // Delete two icons.
        ClickThumb(bar->Viewer(), 0);
        // Rows are counted in the new order, so 0 is Broken and 3 is Sun.
        ClickThumb(bar->Viewer(), 3, Qt::ControlModifier);
        h.Ui.MessageAnswers << mrOk;
        bar->UpdateActions();
        bar->ActionByName(QStringLiteral("actDelete"))->trigger();
        QCOMPARE(h.Ui.Messages.last().Text,
            QStringLiteral("Are you sure you want to delete the selected icon(s)?"));
        QCOMPARE(FileNames(bar->Viewer()->Files()), Strs({ "Comet.ico", "Moon.ico" }));
        QCOMPARE(LastToast(h), QStringLiteral("Icon(s) deleted:\nBroken, Sun"));
    }

    void theMainWindowDocksBothLibraries()
    {
        TShellHost h;
        h.Main->resize(1200, 720);
        QVERIFY(h.NewMapWith(QStringLiteral("Trip"), Strs({ "Flights", "Hotels" })));
        TfrmImageSidebar* images = DockImages(h);
        TfrmOldIconSidebar* icons = DockIcons(h);
        QVERIFY(images->isVisible());
        QVERIFY(icons->isVisible());
        // A floating dock would be a window of its own, so this comparison proves that the panel
        // is docked in the main window.
        QCOMPARE(images->window(), h.Main);
        QCOMPARE(icons->window(), h.Main);
        images->CategoryTree()->setCurrentItem(Category(images, QStringLiteral("Animals")));
        QTRY_VERIFY_WITH_TIMEOUT(
            images->Viewer()->ThumbnailDone(0) && images->Viewer()->ThumbnailDone(1), kWaitMs);
        // Row 2 is Star.ico, the last of the three icons.
        QTRY_VERIFY_WITH_TIMEOUT(icons->Viewer()->ThumbnailDone(2), kWaitMs);
        TShellHost::Idle();
        QVERIFY(h.Main->grab().save(Artifact(QStringLiteral("library_sidebars_docked.png"))));
    }

    // The libraries the build draws (brc_library) as the user gets them.
    void theInstalledLibrariesWork()
    {
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/");
        if (!QFileInfo::exists(built + QStringLiteral("Images/clipartidx.db")))
            QSKIP("the drawn libraries are not built (target brc_library)");
        // The small libraries written by init are removed first. Otherwise their categories and
        // icons would mix with the copied ones and spoil the counts below.
        QDir(ImagesRoot()).removeRecursively();
        QDir(IconsRoot()).removeRecursively();
        QVERIFY(TmtLibraryFolders::CopyLibrary(built + QStringLiteral("Images"), ImagesRoot()));
        QVERIFY(TmtLibraryFolders::CopyLibrary(built + QStringLiteral("Icons"), IconsRoot()));
        TShellHost h;
        h.Main->resize(1200, 760);
        // The notes and the first-start panels closed: the two libraries
        // share the right side.
        for (const char* id :
            { NotesSidebarId, DocPropertiesSidebarId, FilterSidebarId, IconGroupsSidebarId })
            h.Main->Docks()->Sidebar(QLatin1String(id))->hide();
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), Strs({ "Ideas", "Risks" }));
        TfrmImageSidebar* images = DockImages(h);
        TfrmOldIconSidebar* icons = DockIcons(h);
        QStringList cats;
        for (int i = 0; i < images->CategoryTree()->topLevelItem(0)->childCount(); ++i)
            cats << images->CategoryTree()->topLevelItem(0)->child(i)->text(0);
        QCOMPARE(cats, Strs({ "Nature", "Shapes", "Symbols" }));

        images->SearchBox()->setFocus();
        QTest::keyClicks(images->SearchBox(), QStringLiteral("arrow"));
        QTest::keyClick(images->SearchBox(), Qt::Key_Return);
        // The hits are not sorted by name: "Arrow Right" is expected before "Arrow Left".
        QCOMPARE(FileNames(images->Viewer()->Files()), Strs({ "Arrow Right.png", "Arrow Left.png" }));
        images->CategoryTree()->setCurrentItem(Category(images, QStringLiteral("Symbols")));
        // The current category replaces the search results, and row 4, waited for next, is the
        // last of these five pictures.
        QCOMPARE(images->Viewer()->Count(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(images->Viewer()->ThumbnailDone(4), kWaitMs);
        // Every icon of the library reads.
        QCOMPARE(icons->Viewer()->Count(), 14);
        QTRY_VERIFY_WITH_TIMEOUT(
            icons->Viewer()->ThumbnailsIdle() && icons->Viewer()->ThumbnailDone(13), kWaitMs);
        // A null thumbnail is the sign of a file that could not be read, and the failure text then
        // names that file.
        for (int i = 0; i < icons->Viewer()->Count(); ++i)
            QVERIFY2(!icons->Viewer()->Thumbnail(i).isNull(), qPrintable(icons->Viewer()->FileAt(i)));
        // An unreadable file would have led to a question, so an empty list confirms the check
        // above for the pictures shown as well.
        QVERIFY(h.Ui.Messages.isEmpty());

        // A picture and an icon on the topic.
        TmmTopic* ideas = map->GetRootTopic()->GetFirstChild();
        SelectTopics(h, { ideas });
        h.Canvas()->setFocus();
        ClickThumb(images->Viewer(), 3); // Idea
        // The icon is found by its path, so the test does not depend on its position among the
        // fourteen.
        ClickThumb(
            icons->Viewer(), icons->Viewer()->Files().indexOf(IconsRoot() + QStringLiteral("Check.ico")));
        QVERIFY(ideas->HasImage());
        QVERIFY(ideas->FindIconByGroupAndName(QString(), QStringLiteral("Check")));
        TShellHost::Idle();
        QVERIFY(h.Main->grab().save(Artifact(QStringLiteral("library_sidebars_installed.png"))));
    }

    // The program's own start: both libraries docked (hidden), Ctrl+M toggles
    // the image library, the icon library shows from the window's panel list.
    void theProgramDocksTheLibrariesAndCtrlMTogglesImages()
    {
        // This test builds the shell itself instead of using TShellHost, to see what the program
        // docks on its own. The service and its guard are declared before the shell, so they are
        // destroyed after it and can still answer while it closes.
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TmtApp::InstallModelHooks();
        TmtShell shell;
        QVERIFY(shell.CreateShell(QString()));
        TfrmMain* main = shell.MainForm();
        // The startup work runs from the event loop after CreateShell has returned, so the panels
        // are examined once it has run.
        QTRY_COMPARE_WITH_TIMEOUT(shell.StartupRuns(), 1, kWaitMs);
        QDockWidget* images = main->Docks()->Sidebar(QLatin1String(ImagesSidebarId));
        QDockWidget* icons = main->Docks()->Sidebar(QLatin1String(OldIconsSidebarId));
        QVERIFY(images && icons);
        // AccessInstance looks at the existing panel without making one: after DestroyShell it
        // gives null. The check at the end depends on this, as a call that creates the panel on
        // demand could not fail there.
        QCOMPARE(images->widget(), TfrmImageSidebar::AccessInstance(0));
        QCOMPARE(icons->widget(), TfrmOldIconSidebar::AccessInstance(0));
        QCOMPARE(images->windowTitle(), QStringLiteral("Images"));
        QCOMPARE(icons->windowTitle(), QStringLiteral("Icon Library"));
        QVERIFY(!images->isVisible());
        QVERIFY(!icons->isVisible());
        {
            // The window's list of panels (its menu of toolbars and panels).
            const std::unique_ptr<QMenu> panels(main->createPopupMenu());
            // The caller owns the menu that createPopupMenu returns, hence the unique_ptr. The
            // search is for the dock's own toggle action, not for a text.
            QVERIFY(panels && panels->actions().contains(icons->toggleViewAction()));
        }

        // Through the window, as the window system sends it (to the control
        // that has the keys there).
        QTest::keyClick(main->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        TShellHost::Idle();
        // Ctrl+N has to have opened a map, since the next step gives the focus to the working map.
        QVERIFY(TmtApp::Instance().ActiveMindMap());
        AppViews().FocusWorkingMap();
        TShellHost::Idle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
        TShellHost::Idle();
        QVERIFY(images->isVisible());
        QVERIFY(TfrmImageSidebar::AccessInstance(0)->isVisible());
        const auto ctrlM = [] {
            // Showing the panel may move the focus, so each press starts from the map again and
            // the key always arrives at the same place.
            AppViews().FocusWorkingMap();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
            TShellHost::Idle();
        };
        // Beside the first-start panels on the right, the key shows the panel again ...
        QDockWidget* meta = main->Docks()->Sidebar(QLatin1String(DocPropertiesSidebarId));
        // The two checks after this one differ in whether the image panel shares its side, so the
        // starting state is confirmed first: a first-start panel is visible on the right.
        QVERIFY(meta->isVisible() && main->dockWidgetArea(meta) == Qt::RightDockWidgetArea);
        ctrlM();
        QVERIFY(images->isVisible());
        // ... alone on its side, it hides it.
        for (const char* id : { DocPropertiesSidebarId, FilterSidebarId, IconGroupsSidebarId })
            main->Docks()->Sidebar(QLatin1String(id))->hide();
        TShellHost::Idle();
        // The same key now gives the other result, because the other panels on that side are
        // hidden. The press after it shows the panel again.
        ctrlM();
        QVERIFY(!images->isVisible());
        ctrlM();
        QVERIFY(images->isVisible());
        // Destroyed by hand instead of at the end of the scope, so the test can still check that
        // both panel instances went with the shell.
        shell.DestroyShell();
        QVERIFY(!TfrmImageSidebar::AccessInstance(0));
        QVERIFY(!TfrmOldIconSidebar::AccessInstance(0));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
BRC_TEST_MAIN_WIDGETS(TestLibrarySidebars)
#include "tst_LibrarySidebars.moc"
