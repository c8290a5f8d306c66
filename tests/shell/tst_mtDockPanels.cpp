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
#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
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

// A small window with the map "Trip" > "Tickets" and the notes panel
// floating, hidden; answers the "Tickets" topic.
TmmTopic* TicketsWithFloatingNotes(TShellHost& aHost)
{
    aHost.Main->move(0, 0);
    aHost.Main->resize(780, 560);
    TMindMap* map = aHost.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets") });
    TmtDockablePanel* notes = Panel(aHost, NotesSidebarId);
    notes->UndockItem()->trigger();
    notes->hide();
    return map->GetRootTopic()->GetFirstChild();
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
        // A hidden panel gets its form when it first shows.
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        QVERIFY(links->isHidden());
        QVERIFY(!links->widget());
        links->setFloating(true);
        h.Main->Docks()->ShowSidebar(QLatin1String(HyperlinksSidebarId), false);
        QCOMPARE(links->widget(), TfrmHyperlinkSidebar::Instance());
        QCOMPARE(TfrmHyperlinkSidebar::Instance()->GetParentPanel(), links);
        QVERIFY(TfrmHyperlinkSidebar::Instance()->IsParentPanelFloating());
    }

    // Sidebars hidden at start are not made at start: the first show makes
    // them, inside their panel, whether through a key, the layout or a move.
    void hiddenSidebarsAreMadeWhenFirstShown()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        for (const char* id : { DocPropertiesSidebarId, FilterSidebarId, IconGroupsSidebarId,
                 ProjectFolderSidebarId, AttachSidebarId })
            QVERIFY2(!Panel(h, id)->widget() && h.Main->Docks()->SidebarFormPending(QLatin1String(id)), id);
        // The metadata key.
        h.View()->sbClient()->setFocus();
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        QVERIFY(meta->isVisible());
        QVERIFY(qobject_cast<TfrmDocPropertiesSidebar*>(meta->widget()));
        QCOMPARE(qobject_cast<TfrmDocPropertiesSidebar*>(meta->widget())->GetParentPanel(), meta);
        QVERIFY(meta->widget()->isVisible());
        // Shown some other way (the window's panel list), a panel still gets its form.
        TmtDockablePanel* filter = Panel(h, FilterSidebarId);
        filter->toggleViewAction()->trigger();
        TShellHost::Idle();
        QVERIFY(filter->isVisible());
        QVERIFY(filter->widget() && filter->widget()->isVisible());
        QVERIFY(!h.Main->Docks()->SidebarFormPending(QLatin1String(FilterSidebarId)));
        // A panel shown minimised waits until it opens.
        TmtDockablePanel* icons = Panel(h, IconGroupsSidebarId);
        icons->SetPanelState(TmtDockablePanel::dpsMinimized);
        icons->show();
        TShellHost::Idle();
        QVERIFY(!icons->widget());
        QTest::mouseClick(icons->TitleButton(QStringLiteral("btnPanelMaximize")), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(icons->widget() && icons->widget()->isVisible());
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
        TmmTopic* tickets = TicketsWithFloatingNotes(h);
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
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

    // A dock's only visible panel is maximised; a second one shares the dock,
    // and the Metadata key hides the maximised only panel and brings back a
    // minimised one maximised.
    void onlyPanelOfADockIsMaximised()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(notes), Qt::RightDockWidgetArea);
        QVERIFY(meta->isHidden());
        QCOMPARE(notes->PanelState(), TmtDockablePanel::dpsMaximized);

        h.View()->sbClient()->setFocus();
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        TShellHost::Idle();
        QVERIFY(meta->isVisible());
        QCOMPARE(notes->PanelState(), TmtDockablePanel::dpsRestored);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsRestored);
        QVERIFY(notes->widget()->isVisible() && meta->widget()->isVisible());

        // The notes leave: the metadata panel has the dock to itself.
        notes->hide();
        TShellHost::Idle();
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMaximized);
        h.View()->sbClient()->setFocus();
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        TShellHost::Idle();
        QVERIFY(meta->isHidden());
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        TShellHost::Idle();
        QVERIFY(meta->isVisible());
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMaximized);
        // Minimised, the same key opens it maximised instead of hiding it.
        QTest::mouseClick(meta->TitleButton(QStringLiteral("btnPanelMinimize")), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(!meta->widget()->isVisible());
        h.View()->sbClient()->setFocus();
        h.Key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        TShellHost::Idle();
        QVERIFY(meta->isVisible());
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMaximized);
        QVERIFY(meta->widget()->isVisible());
    }

    void captionSpacerClickMaximises_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("maximises");
        QTest::newRow("Metadata") << QStringLiteral("pnlDocProperties") << true;
        QTest::newRow("Images") << QStringLiteral("pnlImages") << true;
        QTest::newRow("Project Folder") << QStringLiteral("pnlProjectFolder") << false;
    }
    void captionSpacerClickMaximises()
    {
        QFETCH(QString, id);
        QFETCH(bool, maximises);
        TShellHost h;
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        auto* panel = qobject_cast<TmtDockablePanel*>(h.Main->Docks()->Sidebar(id));
        QVERIFY(panel);
        panel->setFloating(false);
        h.Main->addDockWidget(Qt::RightDockWidgetArea, panel);
        notes->show();
        panel->show();
        TShellHost::Idle();
        QCOMPARE(panel->PanelState(), TmtDockablePanel::dpsRestored);
        auto* caption = panel->findChild<QLabel*>(QStringLiteral("lblPanelCaption"));
        QVERIFY(caption && caption->isVisible());
        // On the text itself a single click does nothing.
        QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, QPoint(6, caption->height() / 2));
        TShellHost::Idle();
        QCOMPARE(panel->PanelState(), TmtDockablePanel::dpsRestored);
        // Right of the text, in the empty part of the caption.
        QTest::mouseClick(
            caption, Qt::LeftButton, Qt::NoModifier, QPoint(caption->width() - 4, caption->height() / 2));
        TShellHost::Idle();
        QCOMPARE(
            panel->PanelState(), maximises ? TmtDockablePanel::dpsMaximized : TmtDockablePanel::dpsRestored);
        QCOMPARE(
            notes->PanelState(), maximises ? TmtDockablePanel::dpsMinimized : TmtDockablePanel::dpsRestored);
        QVERIFY(!panel->isFloating());
    }

    // Metadata and Filter side by side in the bottom dock: minimised, the
    // metadata panel becomes a narrow upright strip with its caption turned.
    void collapsedPanelShowsAVerticalCaption()
    {
        TShellHost h;
        h.Main->resize(900, 640);
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        TmtDockablePanel* filter = Panel(h, FilterSidebarId);
        TmtDockablePanel* images = Panel(h, ImagesSidebarId);
        h.Main->addDockWidget(Qt::BottomDockWidgetArea, meta);
        h.Main->splitDockWidget(meta, filter, Qt::Horizontal);
        meta->show();
        filter->show();
        TShellHost::Idle();
        h.Main->resizeDocks({ meta }, { 220 }, Qt::Vertical);
        TShellHost::Idle();
        QVERIFY(!meta->VerticalCaptionShown());
        const int filterWidth = filter->width();

        QTest::mouseClick(meta->TitleButton(QStringLiteral("btnPanelMinimize")), Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMinimized);
        QVERIFY(meta->VerticalCaptionShown());
        QVERIFY(meta->width() <= 30);
        QVERIFY(meta->height() > 3 * meta->width()); // upright
        QVERIFY(filter->width() > filterWidth + 100); // the filter takes the room
        auto* caption = meta->findChild<QLabel*>(QStringLiteral("lblPanelCaption"));
        QVERIFY(caption->height() > caption->width());
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("metadata_collapsed_vertical_caption.png"))));
        QVERIFY(caption->grab().toImage().width() <= 30);

        // A click into the strip's empty caption part opens it again.
        QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, QPoint(caption->width() / 2, 4));
        TShellHost::Idle();
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMaximized);
        QVERIFY(!meta->VerticalCaptionShown());
        QVERIFY(meta->width() > 200);

        // Stacked in the right dock, minimising keeps the title bar across.
        h.Main->addDockWidget(Qt::RightDockWidgetArea, meta);
        h.Main->addDockWidget(Qt::RightDockWidgetArea, images);
        images->show();
        TShellHost::Idle();
        meta->SetPanelState(TmtDockablePanel::dpsRestored);
        QTest::mouseClick(meta->TitleButton(QStringLiteral("btnPanelMinimize")), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(!meta->VerticalCaptionShown());
        QVERIFY(meta->height() <= 30);
        // A panel without vertical captions never turns its caption.
        h.Main->addDockWidget(Qt::BottomDockWidgetArea, images);
        h.Main->splitDockWidget(images, filter, Qt::Horizontal);
        TShellHost::Idle();
        images->SetPanelState(TmtDockablePanel::dpsMinimized);
        TShellHost::Idle();
        QVERIFY(!images->VerticalCaptionShown());
    }

    void minimiseOnlyWhileFloating_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("dockedMinimise");
        QTest::addColumn<bool>("floatingMinimise");
        QTest::newRow("Project Folder") << QStringLiteral("pnlProjectFolder") << false << true;
        QTest::newRow("Inbox") << QStringLiteral("pnlInbox") << false << false; // never floats
        QTest::newRow("Notes") << QStringLiteral("pnlNotes") << true << false;
    }
    void minimiseOnlyWhileFloating()
    {
        QFETCH(QString, id);
        QFETCH(bool, dockedMinimise);
        QFETCH(bool, floatingMinimise);
        TShellHost h;
        auto* panel = qobject_cast<TmtDockablePanel*>(h.Main->Docks()->Sidebar(id));
        panel->setFloating(false);
        panel->show();
        TShellHost::Idle();
        QToolButton* minimise = panel->TitleButton(QStringLiteral("btnPanelMinimize"));
        QCOMPARE(minimise->isVisible(), dockedMinimise);
        QToolButton* undock = panel->TitleButton(QStringLiteral("btnPanelFloat"));
        if (!undock->isVisible()) { // a panel that never floats
            QVERIFY(!floatingMinimise);
            return;
        }
        QTest::mouseClick(undock, Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(panel->isFloating());
        QCOMPARE(minimise->isVisible(), floatingMinimise);
        if (!floatingMinimise)
            return;
        QTest::mouseClick(minimise, Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(panel->isMinimized());
    }

    // Enlarged, the floating notes panel grows by the factor; hiding it or
    // popping it up again gives its own size back (and the notes zoom).
    void floatingNotesPanelEnlargesUntilShownAgain()
    {
        TShellHost h;
        TmmTopic* tickets = TicketsWithFloatingNotes(h);
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        TShellHost::Idle();
        ClickTopic(h, tickets);
        h.Main->ShowNotesPanel(true, true);
        TShellHost::Idle();
        notes->resize(260, 480);
        TShellHost::Idle();
        QCOMPARE(notes->size(), QSize(260, 480));
        QTest::keyClicks(TfrmNotesSidebar::Instance()->Editor(), QStringLiteral("Window seat"));
        TfrmNotesSidebar::Instance()->ZoomBox()->setCurrentText(QStringLiteral("150%"));
        h.Main->EnlargeFloatingNotesPanel(1.5);
        TShellHost::Idle();
        QCOMPARE(notes->size(), QSize(390, 720));
        QVERIFY(notes->grab().save(DockShot(QStringLiteral("notes_floating_enlarged.png"))));
        // Popping up again: own size and zoom.
        h.Main->ShowNotesPanel(true, true);
        TShellHost::Idle();
        QCOMPARE(notes->size(), QSize(260, 480));
        QCOMPARE(TfrmNotesSidebar::Instance()->ZoomBox()->currentText(), QStringLiteral("100%"));
        // Hiding undoes it too; a docked panel is never enlarged.
        h.Main->EnlargeFloatingNotesPanel(1.25);
        TShellHost::Idle();
        QCOMPARE(notes->size(), QSize(325, 600));
        h.Main->HideNotesPanel_WhenFloating();
        TShellHost::Idle();
        QCOMPARE(notes->size(), QSize(260, 480));
        notes->DockItem()->trigger();
        TShellHost::Idle();
        const QSize docked = notes->size();
        h.Main->EnlargeFloatingNotesPanel(2);
        QCOMPARE(notes->size(), docked);
    }

    // Back in the program, a floating panel's form has the keys of its window.
    void activationFocusesTheFloatingPanels()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets") });
        ClickTopic(h, map->GetRootTopic()->GetFirstChild());
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        notes->UndockItem()->trigger();
        h.Main->ShowNotesPanel(true, false);
        TShellHost::Idle();
        QVERIFY(notes->isFloating() && notes->isVisible());
        QWidget* editor = TfrmNotesSidebar::Instance()->Editor();
        h.View()->sbClient()->setFocus();
        notes->setFocus();
        QVERIFY(notes->focusWidget() != editor && !editor->isAncestorOf(notes->focusWidget()));
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        TShellHost::Idle();
        QWidget* keys = notes->focusWidget();
        QVERIFY(keys == editor || editor->isAncestorOf(keys));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDockPanels)

#include "tst_mtDockPanels.moc"
