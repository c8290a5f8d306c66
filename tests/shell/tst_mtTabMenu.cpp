// The map tabs on the real window: the tab menu opened by a right click on a
// tab (which tab it acts on, its items, Close and Copy File Path), and tabs
// reordered by dragging.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/KzExceptionReportU.h"
#include "model/settings/AppSettingU.h"
#include "shell/chrome/mtTabMenuU.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

QString TabMenuShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

// The visible items of aMenu without access keys (separators "|").
QStringList VisibleItems(QMenu* aMenu)
{
    QStringList items;
    for (QAction* a : aMenu->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("|") : QString(a->text()).remove(QLatin1Char('&')));
    return items;
}

QAction* ItemNamed(QMenu* aMenu, const QString& aName)
{
    for (QAction* a : aMenu->actions())
        if (a->objectName() == aName)
            return a;
    return nullptr;
}

// A mouse event with the button held (drags need the held state on moves).
void SendMouse(QWidget* aWidget, QEvent::Type aType, const QPoint& aPos, Qt::MouseButtons aHeld)
{
    QMouseEvent e(aType, QPointF(aPos), QPointF(aWidget->mapToGlobal(aPos)),
        aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, aHeld, Qt::NoModifier);
    QApplication::sendEvent(aWidget, &e);
}

} // namespace

class TestTabMenu : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }

    void rightClickOnATabOpensTheMenuForThatMap()
    {
        TShellHost h;
        TMindMap* first = h.NewMapWith(QStringLiteral("First"), {});
        const QString file = FDir.filePath(QStringLiteral("first map.vbrk"));
        QVERIFY(AppDocs().SaveToFile(first, file, false));
        h.NewMapWith(QStringLiteral("Second"), {});
        QTabWidget* tabs = h.Main->pcTabs();
        QCOMPARE(tabs->currentIndex(), 1);
        QTabBar* bar = tabs->tabBar();
        const QPoint onFirst = bar->tabRect(0).center();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, onFirst, bar->mapToGlobal(onFirst));
        QApplication::sendEvent(bar, &ev);
        TShellHost::Idle();
        QMenu* menu = h.Main->TabMenu()->Menu();
        QVERIFY(menu->isVisible());
        // The menu acts on the tab pointed at, which is active now.
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(h.Map(), first);
        QCOMPARE(VisibleItems(menu),
            QStringList(
                { QStringLiteral("Close"), QStringLiteral("Save"), QStringLiteral("Create Blank Mindmap"),
                    QStringLiteral("|"), QStringLiteral("Opened Maps"), QStringLiteral("Toggle Full Screen"),
                    QStringLiteral("|"), QStringLiteral("Locate File in File Manager"),
                    QStringLiteral("Copy File Path to Clipboard") }));
        QVERIFY(menu->grab().save(TabMenuShot(QStringLiteral("tab_menu.png"))));
        QVERIFY(h.Main->grab().save(TabMenuShot(QStringLiteral("tab_menu_window.png"))));
        // "Opened Maps" lists both maps.
        QMenu* opened = h.Main->OpenedMapsMenu();
        QStringList maps;
        for (QAction* a : opened->actions())
            if (a->property("brcMapTab").isValid())
                maps << a->text();
        QCOMPARE(maps.size(), 2);

        QGuiApplication::clipboard()->clear();
        ItemNamed(menu, QStringLiteral("actFileCopyPath"))->trigger();
        // The command runs once the menu is done with the click that chose it.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(file));
        menu->close();

        // Close closes the pointed-at map only.
        QContextMenuEvent again(QContextMenuEvent::Mouse, onFirst, bar->mapToGlobal(onFirst));
        QApplication::sendEvent(bar, &again);
        TShellHost::Idle();
        QAction* close = ItemNamed(menu, QStringLiteral("actFileClose"));
        QVERIFY(close && close->isEnabled());
        close->trigger();
        TShellHost::Idle();
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(Caption(h.Map()->GetRootTopic()), QStringLiteral("Second"));
        menu->close();
    }

    void dragMovesATab()
    {
        TShellHost h;
        TMindMap* a = h.NewMapWith(QStringLiteral("Alpha"), {});
        TMindMap* b = h.NewMapWith(QStringLiteral("Beta"), {});
        h.NewMapWith(QStringLiteral("Gamma"), {});
        QTabWidget* tabs = h.Main->pcTabs();
        QTabBar* bar = tabs->tabBar();
        // Alpha is dragged to the right of Beta.
        const QPoint from = bar->tabRect(0).center();
        const QPoint to = bar->tabRect(1).center() + QPoint(bar->tabRect(1).width() / 2 - 2, 0);
        SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            SendMouse(bar, QEvent::MouseMove, from + (to - from) * i / 10, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const auto order = [&] {
            QStringList maps;
            for (int i = 0; i < tabs->count(); ++i)
                maps << Caption(h.Main->ViewCntrAt(i)->MindMapPtr()->GetRootTopic());
            return maps;
        };
        // The tab slides into place, then moves.
        QTRY_COMPARE(order(),
            QStringList({ QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Gamma") }));
        // The controller finds the maps at their new places.
        QCOMPARE(TmtApp::Instance().GetViewCntr(0)->MindMapPtr(), b);
        QCOMPARE(TmtApp::Instance().GetViewCntr(1)->MindMapPtr(), a);
        QCOMPARE(h.Map(), a);
    }

    // A map opened or chosen while a tab is dragged (the button still held)
    // comes to the front at once, as without the drag; letting go then drops
    // the dragged tab where it is.
    void aMapChosenDuringATabDragComesToTheFront_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("front"); // the map shown afterwards
        QTest::newRow("Ctrl+N") << QStringLiteral("new") << QStringLiteral("Central Topic");
        QTest::newRow("Ctrl+Tab") << QStringLiteral("next") << QStringLiteral("Beta");
    }
    void aMapChosenDuringATabDragComesToTheFront()
    {
        QFETCH(QString, how);
        QFETCH(QString, front);
        TShellHost h;
        h.NewMapWith(QStringLiteral("Alpha"), {});
        h.NewMapWith(QStringLiteral("Beta"), {});
        QTabWidget* tabs = h.Main->pcTabs();
        QTabBar* bar = tabs->tabBar();
        h.Main->SetActiveTabIndex(0);
        TShellHost::Idle();
        QStringList reports;
        const TKzExceptionHandlerProc previous = SetKzExceptionHandler(
            [&reports](const TKzExceptionReport& aReport) { reports << aReport.Message; });
        // Alpha's tab taken and dragged a quarter of a tab to the right, not let go.
        const QPoint from = bar->tabRect(0).center();
        const QPoint to = from + QPoint(bar->tabRect(0).width() / 4, 0);
        SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            SendMouse(bar, QEvent::MouseMove, from + (to - from) * i / 10, Qt::LeftButton);
        if (how == QLatin1String("new"))
            h.Key(Qt::Key_N, Qt::ControlModifier);
        else
            QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actNextTab")));
        TShellHost::Idle();
        SetKzExceptionHandler(previous);
        QCOMPARE(reports, QStringList());
        QCOMPARE(Caption(h.Map()->GetRootTopic()), front);
        QVERIFY(h.View()->isVisible());
        QVERIFY(h.Main->windowTitle().contains(front));
        // Letting go afterwards changes nothing more.
        SendMouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton);
        TShellHost::Idle();
        QCOMPARE(Caption(h.Map()->GetRootTopic()), front);
        QStringList order;
        for (int i = 0; i < tabs->count(); ++i)
            order << Caption(h.Main->ViewCntrAt(i)->MindMapPtr()->GetRootTopic());
        QStringList expected { QStringLiteral("Alpha"), QStringLiteral("Beta") };
        if (how == QLatin1String("new"))
            expected << QStringLiteral("Central Topic");
        QCOMPARE(order, expected);
    }
};

BRC_TEST_MAIN_WIDGETS(TestTabMenu)

#include "tst_mtTabMenu.moc"
