// The Samples submenus on the real window: the toolbar's New button lists the
// sample maps of the samples folder (a temporary folder here) by name, and
// choosing one opens it without putting it on the recent maps. The Format
// menu's hint points the user to the formatting toolbar.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/settings/AppSettingU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/chrome/mtRecentMapsU.h"
#include "shell/chrome/mtSamplesMenuU.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace ShellTest;

namespace {

QStringList Captions(QMenu* aMenu)
{
    QStringList items;
    for (QAction* a : aMenu->actions())
        items << a->text();
    return items;
}

// Opens and closes aMenu, as a look at it does.
void OpenOnce(QMenu* aMenu)
{
    aMenu->popup(QPoint(10, 10));
    TShellHost::Idle();
    aMenu->close();
}

} // namespace

class TestSamplesMenu : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FSamples;

private Q_SLOTS:
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        FSamples = FDir.filePath(QStringLiteral("Samples"));
        QVERIFY(QDir().mkpath(FSamples));
        QFile::remove(TmtAppPaths::GetMruListFileName());
        // Two sample maps saved by the program, and a file that is no map.
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Project plan"), { QStringLiteral("Goals") });
        QVERIFY(AppDocs().SaveToFile(map, FSamples + QStringLiteral("/Project Plan.vbrk"), false));
        QVERIFY(AppDocs().SaveToFile(map, FSamples + QStringLiteral("/Book & Notes.vbrk"), false));
        QFile readme(FSamples + QStringLiteral("/readme.txt"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("not a map");
    }
    void cleanupTestCase() { QFile::remove(TmtAppPaths::GetMruListFileName()); }

    void toolbarNewButtonListsTheSamples()
    {
        TShellHost h;
        TmtSamplesMenus* samples = h.Main->SamplesMenus();
        QVERIFY(samples);
        samples->SetFolder(FSamples);
        // The toolbar's New button carries the visible Samples submenu.
        QMenu* tbNew = h.Main->findChild<QMenu*>(QStringLiteral("tiFileNew"));
        QVERIFY(tbNew);
        QMenu* menu = h.Main->findChild<QMenu*>(QStringLiteral("tiSamples"));
        QVERIFY(menu);
        QVERIFY(tbNew->actions().contains(menu->menuAction()));
        QVERIFY(menu->menuAction()->isVisible());
        QVERIFY(menu->actions().isEmpty()); // filled on first opening
        OpenOnce(menu);
        QCOMPARE(
            Captions(menu), QStringList({ QStringLiteral("Book && Notes"), QStringLiteral("Project Plan") }));
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts"));
        tbNew->popup(QPoint(20, 20));
        TShellHost::Idle();
        QVERIFY(tbNew->grab().save(
            QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts/samples_new_button.png")));
        tbNew->close();
        // The hidden copies of the File and Help menus list the same maps.
        const QList<QMenu*> menus = samples->Menus();
        QCOMPARE(menus.size(), 3);
        for (QMenu* m : menus) {
            OpenOnce(m);
            QCOMPARE(Captions(m), Captions(menu));
        }

        // Choosing a sample opens it; the recent maps stay as they were.
        const QStringList recent = h.Main->RecentMaps()->Items();
        menu->actions().at(1)->trigger();
        TShellHost::Idle();
        QVERIFY(h.Map());
        QCOMPARE(QDir::cleanPath(h.Map()->GetFileName()),
            QDir::cleanPath(FSamples + QStringLiteral("/Project Plan.vbrk")));
        QCOMPARE(Tree(h.Map()->GetRootTopic()), QStringLiteral("Project plan(Goals)"));
        QCOMPARE(h.Main->RecentMaps()->Items(), recent);
    }

    void noSamplesFolderGivesAnEmptyList()
    {
        TShellHost h;
        h.Main->SamplesMenus()->SetFolder(FDir.filePath(QStringLiteral("missing")));
        QMenu* menu = h.Main->findChild<QMenu*>(QStringLiteral("tiSamples"));
        OpenOnce(menu);
        QVERIFY(menu->actions().isEmpty());
    }

    void formatToolbarHintShowsTheToolbarAndPointsAtIt()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), {});
        QToolBar* bar = h.Main->Menus()->ToolbarFormatting();
        bar->hide();
        QMenu* frames = h.Main->findChild<QMenu*>(QStringLiteral("tiFrameType"));
        QVERIFY(frames);
        h.Act("actFormatShowHintForTopicFormatToolbar")->trigger();
        TShellHost::Idle();
        QVERIFY(bar->isVisible());
        QStringList hints;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TKzBalloonHint*>(w); b && b->isVisible())
                hints << b->Text();
        QVERIFY(hints.contains(QStringLiteral(
            "Please use this toolbar to format the selected topics when the Visual Map view is active")));
        // The "Frame Type" button blinks (fades out and in) and ends up shown.
        QWidget* button = bar->widgetForAction(frames->menuAction());
        QVERIFY(button);
        const auto opacity = [button] {
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
            return fade ? fade->opacity() : 1.0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(opacity(), 0.0, 150);
        QTRY_COMPARE_WITH_TIMEOUT(opacity(), 1.0, 300);
        QTRY_COMPARE_WITH_TIMEOUT(opacity(), 0.0, 300);
        QTRY_VERIFY_WITH_TIMEOUT(!button->graphicsEffect(), 1500);
        QVERIFY(button->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TKzBalloonHint*>(w))
                delete w;
    }
};

BRC_TEST_MAIN_WIDGETS(TestSamplesMenu)

#include "tst_mtSamplesMenu.moc"
