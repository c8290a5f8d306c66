// The context menus of the map view: which menu a right click opens, and which
// items of the canvas menu show with and without a selection.

#include "ViewTestHost.h"

#include "model/commands/mmExtraLinkCommandsU.h"
#include "view/base/mtViewHooksU.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

std::unique_ptr<THost> MakeMenusHost()
{
    return THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(1000, 700));
}

using ViewTest::T;

// A stand-in command table: one action per name asked for.
class TActions : public ViewTest::TViewServicesStub {
public:
    QAction* FindAction(const QString& aName) override
    {
        QAction*& a = FActions[aName];
        if (!a) {
            a = new QAction(aName, &FOwner);
            a->setObjectName(aName);
        }
        return a;
    }

private:
    QObject FOwner;
    QHash<QString, QAction*> FActions;
};

void RightClick(THost& aHost, const QPoint& aPos)
{
    QTest::mousePress(aHost.Viewport(), Qt::RightButton, Qt::NoModifier, aPos);
    QTest::mouseRelease(aHost.Viewport(), Qt::RightButton, Qt::NoModifier, aPos);
}

// The menu of the view that is open now (closed on return).
QString OpenMenu(THost& aHost)
{
    QString name;
    for (QMenu* m : aHost.View->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (m->isVisible()) {
            name = m->objectName();
            m->close();
        }
    return name;
}

bool ItemVisible(QMenu* aMenu, const char* aName)
{
    for (QAction* a : aMenu->actions())
        if (a->objectName() == QLatin1String(aName))
            return a->isVisible();
    return false;
}

} // namespace

class TestMtMapViewEditMenus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rightClickOnCanvasOpensCanvasMenu();
    void selectedLineTakesEveryRightClick();
    void noCommandTableNoMenu();
};

void TestMtMapViewEditMenus::rightClickOnCanvasOpensCanvasMenu()
{
    TActions actions;
    auto host = MakeMenusHost();
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->ClearSelection();
    }
    RightClick(*host, QPoint(5, 5));
    QMenu* menu = host->View->ContextMenu(QStringLiteral("pmPaintBox"));
    QVERIFY(menu->isVisible());
    QVERIFY(ItemVisible(menu, "actInsertFloatTopic"));
    QVERIFY(!ItemVisible(menu, "actEditCopy"));
    QCOMPARE(OpenMenu(*host), QStringLiteral("pmPaintBox"));

    // With a topic selected the topic items show and the floating inserts go.
    RightClick(*host, host->ViewportPointOf(T(*host, "R1")));
    QVERIFY(host->Map->GetSelectedTopicCount() > 0);
    QVERIFY(menu->isVisible());
    QVERIFY(ItemVisible(menu, "actEditCopy"));
    QVERIFY(!ItemVisible(menu, "actInsertFloatTopic"));
    QCOMPARE(OpenMenu(*host), QStringLiteral("pmPaintBox"));
}

void TestMtMapViewEditMenus::selectedLineTakesEveryRightClick()
{
    TActions actions;
    auto host = MakeMenusHost();
    host->Map->ExecuteCommand(
        std::make_unique<TmmAddExtraLinkCmd>(T(*host, "R1"), T(*host, "L1"), QString(), tdtNone, eltBezier));
    QVERIFY(host->Map->GetSelectedExtraLink());
    QCOMPARE(host->View->ContextMenuNameForRightRelease(), QStringLiteral("pmExtraLink"));
}

void TestMtMapViewEditMenus::noCommandTableNoMenu()
{
    auto host = MakeMenusHost();
    RightClick(*host, QPoint(5, 5));
    QCOMPARE(OpenMenu(*host), QString());
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewEditMenus)

#include "tst_mtMapViewEditMenus.moc"
