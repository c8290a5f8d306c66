// The project folder: its order file Brindlecove.json and the sidebar on
// real widgets over real folders (new, renamed, deleted and reordered maps,
// changes made on disk by others, the recent folders).

#include "BrcTest.h"

#include "common/mtAppPathsU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "panels/project/ProjectFolderSidebarFormU.h"
#include "panels/project/ProjectFolderStoreU.h"
#include "platform/mtIniFileU.h"
#include "storage/mmXmlStorerU.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the file or empties an existing one, since WriteOnly truncates. A failed open is not
// reported here and shows only in the checks that follow. Without aData the file is empty, which
// is enough for the list of maps.
void Touch(const QString& aPath, const QByteArray& aData = QByteArray())
{
    QFile f(aPath);
    if (f.open(QIODevice::WriteOnly))
        f.write(aData);
}

// The order file's top object. A missing file, broken JSON and a top-level array all give an empty
// object, so callers see absent keys instead of an error.
QJsonObject ReadJson(const QString& aFolder)
{
    QFile f(aFolder + QStringLiteral("/Brindlecove.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// "name=position" for every entry of "ProjectItems", in file order.
QStringList StoredOrder(const QString& aFolder)
{
    QStringList out;
    // An entry without a "Position" also reads as "=0", because toInt() falls back to 0; "name=0"
    // alone does not prove that a position was stored.
    for (const QJsonValue& v : ReadJson(aFolder).value(QStringLiteral("ProjectItems")).toArray())
        out << v[QStringLiteral("FileName")].toString() + QLatin1Char('=')
                + QString::number(v[QStringLiteral("Position")].toInt());
    return out;
}

// The last row dragged with the mouse and dropped above the first one.
void DragLastRowToTheTop(TProjectFolderTree* aTree)
{
    // With three rows this is row 2. The drag is played by sending the events straight to the
    // viewport, with no mouse moves and no nested drag loop. A QVERIFY that fails in here leaves
    // only this helper; the calling test goes on, though it counts as failed.
    const int last = aTree->topLevelItemCount() - 1;
    aTree->setCurrentItem(aTree->topLevelItem(last));
    // The caller owns what mimeData() returns, and the events only point to it, so it has to live
    // until the drop has been handled.
    std::unique_ptr<QMimeData> data(aTree->model()->mimeData({ aTree->model()->index(last, 0) }));
    QVERIFY(data);
    const QRect first = aTree->visualItemRect(aTree->topLevelItem(0));
    // Two pixels under the row's top edge, close enough to the edge to mean "before this row" and
    // not "onto it".
    const QPoint above(first.center().x(), first.top() + 2);
    QDragEnterEvent enter(above, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aTree->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(above), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aTree->viewport(), &drop);
}

// The names as shown, from top to bottom, without the file extension: "one.vbrk" is the row "one".
QStringList Rows(TfrmProjectFolderSidebar* aSide)
{
    QStringList rows;
    for (int i = 0; i < aSide->TreeList()->topLevelItemCount(); ++i)
        rows << aSide->TreeList()->topLevelItem(i)->text(0);
    return rows;
}

} // namespace

// The tests share one scripted UI service, whose queued answers stand in for the person, and the
// sidebar's single instance. init() gives each test a new folder and empty queues, and cleanup()
// frees the sidebar, so no test depends on the one before it.
class TestProjectFolder : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    // Declared after FUi, so it is destroyed first, while the service it was given still exists.
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QTemporaryDir> FDir;
    // A folder inside FDir, not FDir itself: tests can put files beside the project and check that
    // nothing gets out of it.
    QString FFolder;

    // The sidebar, shown at a fixed size on first use in a test. The drags need it visible, since
    // they aim at the rows' rectangles.
    TfrmProjectFolderSidebar* Side()
    {
        TfrmProjectFolderSidebar* s = TfrmProjectFolderSidebar::GetInst();
        if (!s->isVisible()) {
            s->resize(300, 500);
            s->show();
        }
        return s;
    }
    // Joins folder and name only and adds no extension, so it serves for the order file and for
    // subfolders too.
    QString Map(const QString& aName) const { return FFolder + QLatin1Char('/') + aName; }

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    void init()
    {
        // Assigning the new directory deletes the one of the previous test from the disk.
        FDir = std::make_unique<QTemporaryDir>();
        FFolder = FDir->path() + QStringLiteral("/Project");
        QDir().mkpath(FFolder);
        // An answer left over by a test that stopped early would otherwise be given to the first
        // question of the next one.
        FUi.Messages.clear();
        FUi.Toasts.clear();
        FUi.InputAnswers.clear();
        FUi.MessageAnswers.clear();
    }
    // Runs after a failed test too. The project folder still exists at this point, as FDir is
    // replaced only in the next init().
    void cleanup() { TfrmProjectFolderSidebar::FreeInst(); }

    void withoutAnOrderFileEveryMapIsAtZero()
    {
        for (const char* n : { "alpha.vbrk", "beta.vbrk", "gamma.vbrk", "notes.txt" })
            Touch(Map(QString::fromLatin1(n)));
        QDir().mkpath(Map(QStringLiteral("sub.vbrk"))); // a folder, not a map
        TProjectFolder project;
        project.Load(FFolder);
        // Three of the five names count: notes.txt has the wrong extension and sub.vbrk is a
        // directory.
        QCOMPARE(project.Items.Count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(project.Items.Items(i)->Position, 0);
        TProjectFolderJsonStore store;
        store.Load(project);
        // Loading a folder that has no order file must not create one; only Save() writes it.
        QVERIFY(!QFile::exists(Map(QStringLiteral("Brindlecove.json"))));
        store.Save(project);
        const QJsonObject json = ReadJson(FFolder);
        QCOMPARE(json.value(QStringLiteral("CurrentDataFile")).toString(),
            Map(QStringLiteral("Brindlecove.json")));
        QStringList stored = StoredOrder(FFolder);
        // All positions are equal, so the order of the entries is not part of what is checked.
        stored.sort();
        QCOMPARE(stored,
            QStringList({ QStringLiteral("alpha.vbrk=0"), QStringLiteral("beta.vbrk=0"),
                QStringLiteral("gamma.vbrk=0") }));
        QVERIFY_THROWS_EXCEPTION(Exception, project.Load(Map(QStringLiteral("missing"))));
    }

    // The entries for "gone.vbrk", which has no file, and "../alpha.vbrk", which has a path, must
    // match no map. alpha therefore stays at 0 and does not get 9, while beta gets its 4. The
    // other two rows hold no object at all: one is valid JSON of the wrong kind, the other does
    // not parse.
    void existingFileContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keepsExtra");
        QTest::newRow("object with an extra key") << QByteArray(
            R"({"Extra": {"Colour": "teal"}, "ProjectItems": [{"FileName": "beta.vbrk", "Position": 4},
                {"FileName": "gone.vbrk", "Position": 1}, {"FileName": "../alpha.vbrk", "Position": 9}]})")
                                                  << true;
        QTest::newRow("an array") << QByteArray("[1, 2, 3]") << false;
        QTest::newRow("not JSON") << QByteArray("{ broken") << false;
    }
    void existingFileContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keepsExtra);
        Touch(Map(QStringLiteral("alpha.vbrk")));
        Touch(Map(QStringLiteral("beta.vbrk")));
        Touch(Map(QStringLiteral("Brindlecove.json")), content);
        TProjectFolder project;
        project.Load(FFolder);
        TProjectFolderJsonStore store;
        store.Load(project);
        store.Save(project);
        const QJsonObject json = ReadJson(FFolder);
        QCOMPARE(json.contains(QStringLiteral("Extra")), keepsExtra);
        if (keepsExtra) {
            QCOMPARE(json.value(QStringLiteral("Extra"))[QStringLiteral("Colour")].toString(),
                QStringLiteral("teal"));
            // Saving keeps the positions as they are: beta stays at 4 and is not moved up to 1.
            // The comparison is unsorted, so the order in the file counts as well.
            QCOMPARE(StoredOrder(FFolder),
                QStringList({ QStringLiteral("alpha.vbrk=0"), QStringLiteral("beta.vbrk=4") }));
        } else {
            // Content that is no object counts as no order: both maps are at 0, and the save
            // replaces the file with a proper object.
            QStringList stored = StoredOrder(FFolder);
            stored.sort();
            QCOMPARE(stored, QStringList({ QStringLiteral("alpha.vbrk=0"), QStringLiteral("beta.vbrk=0") }));
        }
    }

    void draggingTheLastMapToTheTopWritesTheNewOrder()
    {
        for (const char* n : { "one.vbrk", "two.vbrk", "three.vbrk" })
            Touch(Map(QString::fromLatin1(n)));
        // Distinct positions fix the order of the rows at the start; with all of them at 0 the
        // first comparison would have nothing to rely on.
        Touch(Map(QStringLiteral("Brindlecove.json")),
            R"({"ProjectItems": [{"FileName": "one.vbrk", "Position": 0}, {"FileName": "two.vbrk", "Position": 1},
                {"FileName": "three.vbrk", "Position": 2}]})");
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        QCOMPARE(Rows(side),
            QStringList({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }));
        SaveShot(side);

        TProjectFolderTree* tree = side->TreeList();
        DragLastRowToTheTop(tree);
        const QRect first = tree->visualItemRect(tree->topLevelItem(0));
        const QPoint above(first.center().x(), first.top() + 2);
        QCOMPARE(Rows(side),
            QStringList({ QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two") }));

        side->CloseProject();
        // Positions are numbered anew from the top: three goes from 2 to 0, one from 0 to 1, two
        // from 1 to 2. The file is read after CloseProject(), when the order must have been
        // written.
        QCOMPARE(StoredOrder(FFolder),
            QStringList({ QStringLiteral("three.vbrk=0"), QStringLiteral("one.vbrk=1"),
                QStringLiteral("two.vbrk=2") }));
        QVERIFY(side->HelpPanel()->isVisible());
        QVERIFY(!side->TreePanel()->isVisible());

        // Rows of another program are refused.
        side->OpenProject(FFolder);
        QMimeData foreign;
        // The data carry the tree's own row format, so the format name alone must not be enough
        // for a drag to be accepted; the content has to be refused.
        foreign.setData(TProjectFolderTree::RowMimeType(), "forged:1:0");
        QDragEnterEvent other(above, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &other);
        QVERIFY(!other.isAccepted());
    }

    // A folder from someone else whose order file is a link to a file of the
    // person's elsewhere: opening, reordering and closing the folder leave
    // that file exactly as it was, and the person is told why the order was
    // not kept.
    void anOrderFileLinkedOutsideIsLeftAsItWas()
    {
        for (const char* n : { "one.vbrk", "two.vbrk" })
            Touch(Map(QString::fromLatin1(n)));
        // Beside the project folder, not in it, so the link made below leads out of the project.
        const QString mine = FDir->filePath(QStringLiteral("thesis.txt"));
        const QByteArray thesis = "Chapter 1\nNothing of this may be lost.\n";
        Touch(mine, thesis);
        const QString order = Map(QStringLiteral("Brindlecove.json"));
        QVERIFY(QFile::link(mine, order));

        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        QCOMPARE(Rows(side).size(), 2);
        // Without stored positions the test does not assume which map comes last; it notes the
        // name and expects it on top after the drag.
        const QString last = Rows(side).last();
        DragLastRowToTheTop(side->TreeList());
        QCOMPARE(Rows(side).first(), last);
        side->CloseProject();

        QFile f(mine);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), thesis);
        QVERIFY(QFileInfo(order).isSymLink());
        // Exactly one message for opening, reordering and closing together.
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg,
            QStringLiteral(
                "Cannot save the order of the project folder %1: it is a symbolic link to %2, which "
                "this program did not make. Nothing was written, and the file it leads to is as it "
                "was. Remove the link, or put the file itself in its place.")
                .arg(order, mine));
        // Hidden and system entries are listed too, so a temporary file left by the refused save
        // would show up here.
        QCOMPARE(QDir(FFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
            QStringList({ QStringLiteral("Brindlecove.json"), QStringLiteral("one.vbrk"),
                QStringLiteral("two.vbrk") }));
    }

    void openingTheSameFolderTwiceSaysSo()
    {
        Touch(Map(QStringLiteral("a.vbrk")));
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        QCOMPARE(side->windowTitle(), QStringLiteral("Project"));
        QVERIFY(FUi.Toasts.isEmpty());
        side->OpenProject(FFolder);
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts[0].Msg, QStringLiteral("This project folder is already currently open!"));
        QCOMPARE(side->RecentFolders().value(0), FFolder);
        // The recent folders are kept for the next start.
        const TmtIniFile ini(TmtAppPaths::GetProjectMruListFileName());
        // Read from the file while the sidebar is still open: the list is stored when a folder is
        // opened, not first at the end of the program.
        QCOMPARE(ini.ReadString(QStringLiteral("PrjMruList"), QStringLiteral("PrjMru1"), QString()), FFolder);
    }

    void aNewMapTakesTheNextFreeNumber()
    {
        Touch(Map(QStringLiteral("Plan.vbrk")));
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        // The answers are taken in order, one for each NewMap(). Plan.vbrk exists, so the first
        // "Plan" becomes Plan02 and the second, with 02 now taken, Plan03. "../Escape" loses its
        // slash and keeps its dots, which gives "..Escape".
        FUi.InputAnswers << QStringLiteral("Plan") << QStringLiteral("Plan") << QStringLiteral("../Escape");
        side->NewMap();
        side->NewMap();
        side->NewMap();
        QVERIFY(QFile::exists(Map(QStringLiteral("Plan02.vbrk"))));
        QVERIFY(QFile::exists(Map(QStringLiteral("Plan03.vbrk"))));
        // The place "../Escape" would lead to if it were used as a path: the directory above the
        // project folder.
        QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("Escape.vbrk"))));
        QVERIFY(QFile::exists(Map(QStringLiteral("..Escape.vbrk"))));
        QCOMPARE(FUi.InputPrompts.last(), QStringLiteral("Input file name:"));
        // New maps are added at the end in the order they were made; sorted by name, "..Escape"
        // would come first.
        QCOMPARE(Rows(side),
            QStringList({ QStringLiteral("Plan"), QStringLiteral("Plan02"), QStringLiteral("Plan03"),
                QStringLiteral("..Escape") }));
        QCOMPARE(side->TreeList()->currentItem()->text(0), QStringLiteral("..Escape"));
        // The new maps are real maps with a central topic.
        TmmXmlStorer storer;
        // Plan02 is loaded and not Plan, because Plan.vbrk is only the empty file made by Touch().
        std::unique_ptr<TMindMap> map = storer.LoadFromFile(Map(QStringLiteral("Plan02.vbrk")), QString());
        QVERIFY(map && map->GetRootTopic());
    }

    void renamingOntoAnExistingNameFails()
    {
        Touch(Map(QStringLiteral("first.vbrk")), "first");
        Touch(Map(QStringLiteral("second.vbrk")), "second");
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        // Looked up by name, since without an order file both maps are at position 0 and the test
        // does not rely on which comes first.
        const int row = Rows(side).indexOf(QStringLiteral("first"));
        side->TreeList()->setCurrentItem(side->TreeList()->topLevelItem(row));
        FUi.InputAnswers << QStringLiteral("second");
        side->RenameSelected();
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, QStringLiteral("Failed renaming the disk file!"));
        QVERIFY(QFile::exists(Map(QStringLiteral("first.vbrk"))));
        QFile second(Map(QStringLiteral("second.vbrk")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        // The different contents tell a refused renaming from one that overwrote the target:
        // second.vbrk must still hold its own text.
        QCOMPARE(second.readAll(), QByteArray("second"));

        // A name with a path stays in the folder.
        FUi.InputAnswers << QStringLiteral("../../outside");
        // Works on the same row, which stays selected after the failed renaming. Both slashes are
        // dropped from "../../outside", and the four dots remain as part of the name.
        side->RenameSelected();
        QVERIFY(QFile::exists(Map(QStringLiteral("....outside.vbrk"))));
        QVERIFY(!QFile::exists(Map(QStringLiteral("first.vbrk"))));
        QVERIFY(Rows(side).contains(QStringLiteral("....outside")));
    }

    void deletingMovesTheMapToTheTrash()
    {
        Touch(Map(QStringLiteral("keep.vbrk")));
        Touch(Map(QStringLiteral("drop.vbrk")), "content");
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        const int row = Rows(side).indexOf(QStringLiteral("drop"));
        side->TreeList()->setCurrentItem(side->TreeList()->topLevelItem(row));
        // Cancel first, then OK on the same selection: the first call must leave both the file and
        // the selected row in place, or the second would have nothing to delete.
        FUi.MessageAnswers << mrCancel;
        side->DeleteSelected();
        QVERIFY(QFile::exists(Map(QStringLiteral("drop.vbrk"))));
        QCOMPARE(FUi.Messages[0].Text,
            QStringLiteral("Are you sure you want to delete it?\n\n") + Map(QStringLiteral("drop.vbrk")));
        FUi.MessageAnswers << mrOk;
        side->DeleteSelected();
        QVERIFY(!QFile::exists(Map(QStringLiteral("drop.vbrk"))));
        QCOMPARE(Rows(side), QStringList({ QStringLiteral("keep") }));
        // The selection passes to the remaining row once the deleted one is gone.
        QCOMPARE(side->TreeList()->currentItem()->text(0), QStringLiteral("keep"));
    }

    void changesOnDiskReloadTheList()
    {
        Touch(Map(QStringLiteral("a.vbrk")));
        TfrmProjectFolderSidebar* side = Side();
        side->OpenProject(FFolder);
        Touch(Map(QStringLiteral("b.vbrk")));
        // News of a change on disk arrives through the event loop, so the check is repeated while
        // events run, for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(Rows(side).size(), 2, 5000);
        QFile::rename(Map(QStringLiteral("a.vbrk")), Map(QStringLiteral("c.vbrk")));
        QTRY_VERIFY_WITH_TIMEOUT(Rows(side).contains(QStringLiteral("c")), 5000);
        // Needs no wait of its own: the reload that brought "c" must also have dropped "a".
        QVERIFY(!Rows(side).contains(QStringLiteral("a")));
    }

private:
    // Writes a picture of the widget next to the test program for a person to look at. Each run
    // overwrites it, and no test compares it.
    void SaveShot(QWidget* aWidget)
    {
        aWidget->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("project_folder.png")));
    }
};

// The Q_OBJECT class is declared in a source file and not in a header, so its moc output has to be
// included after it.
BRC_TEST_MAIN_WIDGETS(TestProjectFolder)
#include "tst_ProjectFolder.moc"
