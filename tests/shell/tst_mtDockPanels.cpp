// The docked panels of the real window with their real sidebars: the sidebars
// find their panel, the panel menu moves a panel between the sides and out to
// float, the title bar minimises and maximises, a floating pop-up panel goes
// to the selected topic and hides on a click into the map (writing the notes
// into the topic), and the keyboard focus entering and leaving a sidebar
// reaches it.

#include "tst_mtMainWindowFixture.h"

#include "common/MyUtilsGeo.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/AppSettingU.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ShellTest;

namespace {

QString DockShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

TmtDockablePanel* Panel(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

// The viewport pixel at the centre of aTopic on the active map view.
QPoint TopicPoint(TShellHost& aHost, const TmmTopic* aTopic)
{
    const TFloatPoint c = aTopic->GetCenterPoint();
    const float z = aHost.View()->ZoomRate();
    return aHost.View()->sbClient()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(c.X, z), TmtHelperGeo::CanvasYToScreen(c.Y, z)));
}

void ClickTopic(TShellHost& aHost, const TmmTopic* aTopic)
{
    QTest::mouseClick(
        aHost.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, TopicPoint(aHost, aTopic));
    TShellHost::Idle();
}

} // namespace

class TestDockPanels : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        QFile::remove(TmtApp::GetDesktopIniFile());
    }
    void cleanupTestCase() { QFile::remove(TmtApp::GetDesktopIniFile()); }

    void sidebarsKnowTheirPanel()
    {
        TShellHost h;
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        QVERIFY(notes);
        QCOMPARE(TfrmNotesSidebar::Instance()->GetParentPanel(), notes);
        QVERIFY(!TfrmNotesSidebar::Instance()->IsParentPanelFloating());
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        QCOMPARE(TfrmHyperlinkSidebar::Instance()->GetParentPanel(), links);
    }

    void panelMenuMovesThePanel()
    {
        TShellHost h;
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(notes), Qt::RightDockWidgetArea);
        // The title bar's menu button opens the panel menu.
        QToolButton* menuButton = notes->TitleButton(QStringLiteral("btnPanelMenu"));
        QVERIFY(menuButton && menuButton->isVisible());
        QCOMPARE(menuButton->menu(), notes->PanelMenu());
        Q_EMIT notes->PanelMenu()->aboutToShow();
        QVERIFY(!notes->OnRightItem()->isEnabled());
        QVERIFY(notes->OnLeftItem()->isEnabled());
        QVERIFY(!notes->DockItem()->isEnabled());

        notes->OnLeftItem()->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(notes), Qt::LeftDockWidgetArea);
        QVERIFY(!notes->isFloating() && notes->isVisible());
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("notes_on_left.png"))));

        notes->UndockItem()->trigger();
        TShellHost::Idle();
        QVERIFY(notes->isFloating());
        QVERIFY(notes->isVisible());
        Q_EMIT notes->PanelMenu()->aboutToShow();
        QVERIFY(notes->DockItem()->isEnabled());
        QVERIFY(!notes->UndockItem()->isEnabled());

        // Docking again goes to the side it came from.
        notes->DockItem()->trigger();
        TShellHost::Idle();
        QVERIFY(!notes->isFloating());
        QCOMPARE(h.Main->dockWidgetArea(notes), Qt::LeftDockWidgetArea);
        notes->OnRightItem()->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(notes), Qt::RightDockWidgetArea);
        // The inbox has no panel menu and cannot move.
        QVERIFY(!Panel(h, InboxSidebarId)->PanelMenu());
    }

    void titleBarMinimisesAndMaximises()
    {
        TShellHost h;
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        notes->show();
        meta->show();
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(meta), Qt::RightDockWidgetArea);
        QTest::mouseClick(notes->TitleButton(QStringLiteral("btnPanelMaximize")), Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(notes->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMinimized);
        QVERIFY(notes->widget()->isVisible());
        QVERIFY(!meta->widget()->isVisible());
        QVERIFY(meta->height() < notes->height());
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("notes_maximised.png"))));
        // Minimising the one panel that still shows brings another back.
        QTest::mouseClick(notes->TitleButton(QStringLiteral("btnPanelMinimize")), Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(notes->PanelState(), TmtDockablePanel::dpsMinimized);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsRestored);
        QVERIFY(meta->widget()->isVisible());
        // The maximise button of a minimised panel restores it.
        QTest::mouseClick(notes->TitleButton(QStringLiteral("btnPanelMaximize")), Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(notes->PanelState(), TmtDockablePanel::dpsRestored);
        QVERIFY(notes->widget()->isVisible());
    }

    void floatingNotesPopUpAtTheTopicAndHideOnAClickIntoTheMap()
    {
        TShellHost h;
        // The window and the pop-up fit on the (small) test screen.
        h.Main->move(0, 0);
        h.Main->resize(780, 560);
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets"), QStringLiteral("Hotel") });
        TmmTopic* tickets = map->GetRootTopic()->GetFirstChild();
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        notes->UndockItem()->trigger();
        notes->resize(220, 160);
        notes->hide();
        TShellHost::Idle();
        ClickTopic(h, tickets);
        QCOMPARE(h.Selected(), tickets);
        h.Main->ShowNotesPanel(true, true);
        TShellHost::Idle();
        QVERIFY(notes->isVisible() && notes->isFloating());
        // Below the topic, from its left edge.
        const QPoint topicOnScreen = h.View()->sbClient()->viewport()->mapToGlobal(TopicPoint(h, tickets));
        QVERIFY(notes->frameGeometry().top() > topicOnScreen.y());
        QVERIFY(notes->frameGeometry().top() < topicOnScreen.y() + 60);
        QVERIFY(notes->frameGeometry().left() < topicOnScreen.x());
        QVERIFY(notes->frameGeometry().left() > topicOnScreen.x() - 150);

        // Typed notes reach the topic when a click into the map hides the pop-up.
        QTest::keyClicks(TfrmNotesSidebar::Instance()->Editor(), QStringLiteral("Book early"));
        QTest::mouseClick(notes->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(notes->isVisible()); // a click inside keeps it
        QTest::mouseClick(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        TShellHost::Idle();
        QVERIFY(notes->isHidden());
        QCOMPARE(tickets->GetExtraNotesText().trimmed(), QStringLiteral("Book early"));
    }

    // A caption being typed when the notes pop up is kept, not lost.
    void notesPopUpEndsCaptionEditingKeepingTheText()
    {
        TShellHost h;
        h.Main->move(0, 0);
        h.Main->resize(780, 560);
        TMindMap* map = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets") });
        TmmTopic* tickets = map->GetRootTopic()->GetFirstChild();
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        notes->UndockItem()->trigger();
        notes->hide();
        TShellHost::Idle();
        ClickTopic(h, tickets);
        QApplication::setActiveWindow(h.Main);
        h.View()->sbClient()->setFocus();
        h.Key(Qt::Key_F2);
        IMMView* view = TmtApp::Instance().ActiveMindMapView();
        QVERIFY(view && view->GetIsEditingText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Train"));
        h.Main->ShowNotesPanel(true, true);
        TShellHost::Idle();
        QVERIFY(notes->isVisible());
        QVERIFY(!view->GetIsEditingText());
        QCOMPARE(tickets->GetText(), QStringList { QStringLiteral("Train") });
    }

    void popUpNearTheScreenCornerOpensAboveAndLeft()
    {
        TShellHost h;
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        links->setFloating(true);
        links->resize(300, 120);
        links->show();
        TShellHost::Idle();
        const QRect work = h.Main->screen()->availableGeometry();
        const QRect topic(work.right() - 40, work.bottom() - 20, 40, 20);
        h.Main->Docks()->PlaceFloatingPanelAtTopic(links, topic);
        const QRect placed = links->frameGeometry();
        QCOMPARE(placed.right(), work.right());
        QCOMPARE(placed.bottom(), topic.top() - 1);
        // At the top left corner it goes below and never off screen.
        h.Main->Docks()->PlaceFloatingPanelAtTopic(links, QRect(-30, -10, 40, 20));
        QCOMPARE(links->frameGeometry().topLeft(), QPoint(0, 10));
    }

    void imagesPanelStaysWhenTheMapIsClicked()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), {});
        TmtDockablePanel* images = Panel(h, ImagesSidebarId);
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        images->setFloating(true);
        images->show();
        links->setFloating(true);
        links->show();
        TShellHost::Idle();
        QTest::mouseClick(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        TShellHost::Idle();
        QVERIFY(links->isHidden());
        QVERIFY(images->isVisible());
    }

    void focusEnteringAndLeavingReachesTheSidebar()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        ClickTopic(h, map->GetRootTopic()->GetFirstChild());
        TfrmNotesSidebar* notes = TfrmNotesSidebar::Instance();
        QVERIFY(notes->ActionsSuspended());
        QTest::mouseClick(notes->Editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        notes->Editor()->setFocus(Qt::MouseFocusReason);
        TShellHost::Idle();
        QVERIFY(!notes->ActionsSuspended());
        h.View()->sbClient()->setFocus(Qt::MouseFocusReason);
        TShellHost::Idle();
        QVERIFY(notes->ActionsSuspended());
    }
};

BRC_TEST_MAIN_WIDGETS(TestDockPanels)

#include "tst_mtDockPanels.moc"
