// The docked panels of the real window with their real sidebars: the
// first-start layout, showing a panel maximises it, maximise and restore keep
// their column's width, every panel shown at once keeps the window on the
// screen, a collapsed side shows a strip of its captions, the sidebars find
// their panel, the panel menu moves a panel between the sides and out to
// float, the title bar minimises and maximises, a floating pop-up panel goes
// to the selected topic and hides on a click into the map (writing the notes
// into the topic), the keyboard focus entering and leaving a sidebar reaches
// it, and another interface language renames the panels.
//
// The tests that depend on the screen's size also run in a child process on
// an offscreen screen of 1,280 x 800 and of 1,600 x 1,000 (onScreenSizes).

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "common/mtAppPathsU.h"
#include "kz/KzLanguageManagerU.h"
#include "kz/widgets/mtDockCaptionStrip.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/settings/AppSettingU.h"
#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/filter/FilterSidebar.h"
#include "panels/icongroups/IconGroupsSidebarForm.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/mtLanguageU.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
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

// The notes panel docked on the right ("Dock as a Sidebar"), shown.
TmtDockablePanel* DockedNotes(TShellHost& aHost)
{
    TmtDockablePanel* notes = Panel(aHost, NotesSidebarId);
    notes->DockItem()->trigger();
    TShellHost::Idle();
    aHost.Main->activateWindow();
    (void)QTest::qWaitForWindowActive(aHost.Main);
    return notes;
}

// Docks a floating pop-up panel with its title bar's dock button.
void DockWithTitleButton(TmtDockablePanel* aPanel)
{
    aPanel->show();
    TShellHost::Idle();
    if (aPanel->isFloating())
        QTest::mouseClick(aPanel->TitleButton(QStringLiteral("btnPanelFloat")), Qt::LeftButton);
    TShellHost::Idle();
}

// Metadata and Filter side by side in the bottom dock, shown.
void MetadataAndFilterAtTheBottom(TShellHost& aHost)
{
    TmtDockablePanel* meta = Panel(aHost, DocPropertiesSidebarId);
    TmtDockablePanel* filter = Panel(aHost, FilterSidebarId);
    aHost.Main->addDockWidget(Qt::BottomDockWidgetArea, meta);
    aHost.Main->splitDockWidget(meta, filter, Qt::Horizontal);
    meta->show();
    filter->show();
    TShellHost::Idle();
}

// The visible panels docked in aArea, top to bottom.
QList<TmtDockablePanel*> Column(TShellHost& aHost, Qt::DockWidgetArea aArea)
{
    QList<TmtDockablePanel*> panels;
    for (QDockWidget* d : aHost.Main->Docks()->Sidebars())
        if (auto* p = qobject_cast<TmtDockablePanel*>(d);
            p && !p->isFloating() && !p->isHidden() && aHost.Main->dockWidgetArea(p) == aArea)
            panels << p;
    std::sort(panels.begin(), panels.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return panels;
}

QStringList Ids(const QList<TmtDockablePanel*>& aPanels)
{
    QStringList ids;
    for (const TmtDockablePanel* p : aPanels)
        ids << p->objectName();
    return ids;
}

// The window fills the screen's work area, its frame included.
void FillScreen(TShellHost& aHost)
{
    const QRect work = aHost.Main->screen()->availableGeometry();
    const QRect frame = aHost.Main->frameGeometry();
    const QRect inner = aHost.Main->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    aHost.Main->setGeometry(work.marginsRemoved(margins));
    TShellHost::Idle();
}

bool InsideTheScreen(TShellHost& aHost)
{
    return aHost.Main->screen()->availableGeometry().contains(aHost.Main->frameGeometry());
}

// Every visible panel at least 120 pixels in its long direction; the names
// of those that are not.
QStringList TooSmallPanels(TShellHost& aHost)
{
    QStringList small;
    for (QDockWidget* d : aHost.Main->Docks()->Sidebars())
        if (d->isVisible() && std::max(d->width(), d->height()) < 120)
            small << QStringLiteral("%1 %2x%3").arg(d->objectName()).arg(d->width()).arg(d->height());
    return small;
}

// The built-in English again, whatever a test switched to.
struct TDockEnglishAfter {
    ~TDockEnglishAfter()
    {
        TKzLanguageManager::Instance().ClearTranslation();
        TmtAppPaths::SetUILanguageId(TmtLanguages::DefaultLangId);
    }
};

// The tests that depend on the screen's size: they run again on the screens
// of onScreenSizes.
const char* const ScreenTests[] = { "firstStartShowsTheDesignedLayout", "showingAPanelMaximisesIt",
    "maximiseThenRestoreKeepsTheColumnWidth", "everyPanelShownAtOnceStaysOnTheScreen",
    "collapsedSideShowsItsCaptions" };

} // namespace

class TestDockPanels : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
    }
    void cleanupTestCase() { QFile::remove(TmtAppPaths::GetDesktopIniFile()); }
    // Every test starts as a first start.
    void init() { QFile::remove(TmtAppPaths::GetDesktopIniFile()); }

    // ---- the screen's size -------------------------------------------------------------------

    // The tests of ScreenTests again, each screen in a child process of its own.
    void onScreenSizes_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    }
    void onScreenSizes()
    {
        QFETCH(QSize, screen);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QJsonObject one { { QStringLiteral("name"), QStringLiteral("screen") },
                { QStringLiteral("x"), 0 }, { QStringLiteral("y"), 0 },
                { QStringLiteral("width"), screen.width() }, { QStringLiteral("height"), screen.height() },
                { QStringLiteral("logicalDpi"), 96 }, { QStringLiteral("logicalBaseDpi"), 96 },
                { QStringLiteral("dpr"), 1.0 } };
            f.write(
                QJsonDocument(QJsonObject { { QStringLiteral("screens"), QJsonArray { one } } }).toJson());
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("BRC_DOCK_SCREEN_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args = BrcTest::SelfArguments();
        for (const char* test : ScreenTests)
            args << QString::fromLatin1(test);
        child.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(child.waitForFinished(240000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        QVERIFY2(
            out.contains(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())), qPrintable(out));
    }

    // First start: the inbox on the left; on the right Icons maximised above
    // Metadata and Filter (title bars); the pop-ups float, hidden; both sides
    // as wide on every first start.
    void firstStartShowsTheDesignedLayout()
    {
        int firstWidths[2] = { 0, 0 };
        for (int start = 0; start < 2; ++start) {
            QFile::remove(TmtAppPaths::GetDesktopIniFile());
            TShellHost h;
            if (qEnvironmentVariableIsSet("BRC_DOCK_SCREEN_CHILD"))
                qInfo("screen %dx%d", h.Main->screen()->size().width(), h.Main->screen()->size().height());
            FillScreen(h);
            TShellHost::Idle();
            if (start == 0)
                QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("first_start_%1x%2.png")
                                                         .arg(h.Main->screen()->size().width())
                                                         .arg(h.Main->screen()->size().height()))));
            QCOMPARE(Ids(Column(h, Qt::LeftDockWidgetArea)), QStringList { QStringLiteral("pnlInbox") });
            QCOMPARE(Ids(Column(h, Qt::RightDockWidgetArea)),
                (QStringList { QStringLiteral("pnlIconGroups"), QStringLiteral("pnlDocProperties"),
                    QStringLiteral("pnlFilter") }));
            TmtDockablePanel* icons = Panel(h, IconGroupsSidebarId);
            QCOMPARE(icons->PanelState(), TmtDockablePanel::dpsMaximized);
            QVERIFY(icons->widget() && icons->widget()->isVisible());
            for (const char* id : { DocPropertiesSidebarId, FilterSidebarId }) {
                QCOMPARE(Panel(h, id)->PanelState(), TmtDockablePanel::dpsMinimized);
                QVERIFY(Panel(h, id)->height() <= 30);
            }
            // Icons has most of its column.
            QVERIFY(icons->height() > h.Main->centralWidget()->height() - 90);
            for (const char* id :
                { NotesSidebarId, HyperlinksSidebarId, AttachSidebarId, ProjectFolderSidebarId }) {
                QVERIFY2(Panel(h, id)->isFloating(), id);
                QVERIFY2(Panel(h, id)->isHidden(), id);
            }
            QVERIFY(Panel(h, ImagesSidebarId)->isHidden());
            QVERIFY(InsideTheScreen(h));
            const int widths[2] = { Panel(h, InboxSidebarId)->width(), icons->width() };
            for (int w : widths)
                QVERIFY(qAbs(w - TmtDockAreas::DefaultSideWidth) <= 4);
            if (start == 0) {
                std::copy(std::begin(widths), std::end(widths), std::begin(firstWidths));
            } else {
                QCOMPARE(widths[0], firstWidths[0]);
                QCOMPARE(widths[1], firstWidths[1]);
            }
        }
    }

    // The show keys maximise their panel; the other panels of its column keep
    // their title bars.
    void showingAPanelMaximisesIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("id");
        QTest::newRow("Metadata") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::AltModifier)
                                  << QStringLiteral("pnlDocProperties");
        QTest::newRow("Filter") << int(Qt::Key_K) << int(Qt::ControlModifier) << QStringLiteral("pnlFilter");
        QTest::newRow("Images") << int(Qt::Key_M) << int(Qt::ControlModifier) << QStringLiteral("pnlImages");
        QTest::newRow("Icons") << int(Qt::Key_I) << int(Qt::ControlModifier | Qt::ShiftModifier)
                               << QStringLiteral("pnlIconGroups");
    }
    void showingAPanelMaximisesIt()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, id);
        TShellHost h;
        FillScreen(h);
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        // Icons shows maximised at first: Metadata takes its place first (a
        // double click on its caption).
        auto* metaCaption
            = Panel(h, DocPropertiesSidebarId)->findChild<QLabel*>(QStringLiteral("lblPanelCaption"));
        QTest::mouseDClick(metaCaption, Qt::LeftButton, Qt::NoModifier, QPoint(6, metaCaption->height() / 2));
        TShellHost::Idle();
        QCOMPARE(Panel(h, DocPropertiesSidebarId)->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(Panel(h, IconGroupsSidebarId)->PanelState(), TmtDockablePanel::dpsMinimized);
        const int columnWidth = Panel(h, IconGroupsSidebarId)->width();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        TShellHost::Idle();
        auto* panel = qobject_cast<TmtDockablePanel*>(h.Main->Docks()->Sidebar(id));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->PanelState(), TmtDockablePanel::dpsMaximized);
        QVERIFY(panel->widget() && panel->widget()->isVisible());
        const QList<TmtDockablePanel*> column = Column(h, Qt::RightDockWidgetArea);
        QVERIFY(column.contains(panel));
        int titles = 0;
        for (TmtDockablePanel* other : column)
            if (other != panel) {
                QCOMPARE(other->PanelState(), TmtDockablePanel::dpsMinimized);
                titles += other->height();
            }
        // The rest of the column is the panel's, as wide as before.
        QVERIFY(panel->height() >= h.Main->centralWidget()->height() - titles - 24);
        QVERIFY(qAbs(panel->width() - columnWidth) <= 2);
        QVERIFY(InsideTheScreen(h));
    }

    // Hyperlinks beside Notes, Attachments and Filter: maximised and restored
    // again, the column keeps its width and the captions stay whole.
    void maximiseThenRestoreKeepsTheColumnWidth()
    {
        TShellHost h;
        FillScreen(h);
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        Panel(h, IconGroupsSidebarId)->hide();
        Panel(h, DocPropertiesSidebarId)->hide();
        DockedNotes(h);
        for (const char* id : { HyperlinksSidebarId, AttachSidebarId })
            DockWithTitleButton(Panel(h, id));
        Panel(h, FilterSidebarId)->SetPanelState(TmtDockablePanel::dpsRestored);
        TShellHost::Idle();
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        QCOMPARE(Column(h, Qt::RightDockWidgetArea).size(), 4);
        h.Main->resizeDocks({ links }, { 300 }, Qt::Horizontal);
        TShellHost::Idle();
        const int width = links->width();
        QVERIFY(qAbs(width - 300) <= 2);
        QToolButton* maximise = links->TitleButton(QStringLiteral("btnPanelMaximize"));
        QTest::mouseClick(maximise, Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(links->PanelState(), TmtDockablePanel::dpsMaximized);
        for (TmtDockablePanel* p : Column(h, Qt::RightDockWidgetArea)) {
            QVERIFY2(qAbs(p->width() - width) <= 2, qPrintable(p->objectName()));
            // The caption is not cut.
            auto* caption = p->findChild<QLabel*>(QStringLiteral("lblPanelCaption"));
            QVERIFY(caption->width() > caption->fontMetrics().horizontalAdvance(caption->text()));
        }
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("hyperlinks_maximised.png"))));
        QTest::mouseClick(maximise, Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(links->PanelState(), TmtDockablePanel::dpsRestored);
        QVERIFY(qAbs(links->width() - width) <= 2);
        // The width comes back after a restart too.
        QVERIFY(h.Main->Docks()->SaveLayout(TmtDockAreas::LastLayoutName));
        GetAppSetting().SavedUILayoutVersion = TmmAppSetting::CurrentUILayoutVersion;
        {
            TShellHost again;
            FillScreen(again);
            TShellHost::Idle();
            QTRY_VERIFY(Panel(again, HyperlinksSidebarId)->isVisible());
            QVERIFY(qAbs(Panel(again, HyperlinksSidebarId)->width() - width) <= 2);
        }
        GetAppSetting().SavedUILayoutVersion = 0;
    }

    // Every panel docked and shown at once, maximised by its show step or
    // restored: the window stays on the screen and no panel is too small to use.
    void everyPanelShownAtOnceStaysOnTheScreen()
    {
        TShellHost h;
        FillScreen(h);
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        DockedNotes(h);
        for (const char* id : { HyperlinksSidebarId, AttachSidebarId, ProjectFolderSidebarId })
            DockWithTitleButton(Panel(h, id));
        Panel(h, OldIconsSidebarId)->toggleViewAction()->trigger();
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        using TKey = std::pair<Qt::Key, Qt::KeyboardModifiers>;
        for (const auto& [key, mods] :
            { TKey { Qt::Key_M, Qt::ControlModifier }, TKey { Qt::Key_K, Qt::ControlModifier },
                TKey { Qt::Key_M, Qt::ControlModifier | Qt::AltModifier },
                TKey { Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier } }) {
            h.Canvas()->setFocus();
            h.Key(key, mods);
            TShellHost::Idle();
            QVERIFY2(InsideTheScreen(h),
                qPrintable(QStringLiteral("%1x%2")
                               .arg(h.Main->frameGeometry().width())
                               .arg(h.Main->frameGeometry().height())));
        }
        for (QDockWidget* d : h.Main->Docks()->Sidebars())
            QVERIFY2(d->isVisible(), qPrintable(d->objectName()));
        QVERIFY2(TooSmallPanels(h).isEmpty(), qPrintable(TooSmallPanels(h).join(QStringLiteral(", "))));
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("every_panel_maximised_%1x%2.png")
                                                 .arg(h.Main->screen()->size().width())
                                                 .arg(h.Main->screen()->size().height()))));
        // Every panel restored (none minimised): still on the screen.
        for (QDockWidget* d : h.Main->Docks()->Sidebars())
            if (auto* p = qobject_cast<TmtDockablePanel*>(d); p && !p->isFloating())
                p->SetPanelState(TmtDockablePanel::dpsRestored);
        TShellHost::Idle();
        QVERIFY(InsideTheScreen(h));
        QVERIFY2(TooSmallPanels(h).isEmpty(), qPrintable(TooSmallPanels(h).join(QStringLiteral(", "))));
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("every_panel_restored_%1x%2.png")
                                                 .arg(h.Main->screen()->size().width())
                                                 .arg(h.Main->screen()->size().height()))));
    }

    // A collapsed side shows a strip of its panels' captions; a click on a
    // caption opens the side with that panel maximised.
    void collapsedSideShowsItsCaptions()
    {
        TShellHost h;
        FillScreen(h);
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        TmtDockAreas* docks = h.Main->Docks();
        const int width = Panel(h, IconGroupsSidebarId)->width();
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F12, Qt::ShiftModifier);
        TShellHost::Idle();
        QVERIFY(docks->SideCollapsed(false));
        QVERIFY(Column(h, Qt::RightDockWidgetArea).isEmpty());
        TmtDockCaptionStrip* strip = docks->CaptionStrip(Qt::RightDockWidgetArea);
        QVERIFY(strip && strip->isVisible());
        QStringList captions;
        for (TmtDockCaptionButton* b : strip->Buttons()) {
            captions << b->text();
            QVERIFY(b->isVisible());
            QVERIFY(b->height() > b->width()); // upright
            QVERIFY(b->height() >= b->fontMetrics().horizontalAdvance(b->text()));
        }
        QCOMPARE(captions,
            (QStringList { QStringLiteral("Icons"), QStringLiteral("Metadata"), QStringLiteral("Filter") }));
        // Along the window's right edge.
        QVERIFY(strip->geometry().right() >= h.Main->width() - 4);
        QVERIFY(strip->width() <= 40);
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("right_side_collapsed_%1x%2.png")
                                                 .arg(h.Main->screen()->size().width())
                                                 .arg(h.Main->screen()->size().height()))));
        QVERIFY(InsideTheScreen(h));

        QTest::mouseClick(strip->ButtonOf(Panel(h, FilterSidebarId)), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(!docks->SideCollapsed(false));
        QVERIFY(strip->isHidden());
        QCOMPARE(Panel(h, FilterSidebarId)->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(Ids(Column(h, Qt::RightDockWidgetArea)),
            (QStringList { QStringLiteral("pnlIconGroups"), QStringLiteral("pnlDocProperties"),
                QStringLiteral("pnlFilter") }));
        QVERIFY(qAbs(Panel(h, FilterSidebarId)->width() - width) <= 2);

        // The left side, with the keys.
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F12);
        TShellHost::Idle();
        TmtDockCaptionStrip* left = docks->CaptionStrip(Qt::LeftDockWidgetArea);
        QVERIFY(left && left->isVisible());
        QCOMPARE(left->Buttons().size(), 1);
        QCOMPARE(left->Buttons().first()->text(), QStringLiteral("Inbox"));
        QVERIFY(left->geometry().left() <= 4);
        QTest::mouseClick(left->Buttons().first(), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(Panel(h, InboxSidebarId)->isVisible());
        QVERIFY(left->isHidden());
    }

    // The bottom side collapses into a strip of captions lying side by side;
    // a collapsed side comes back collapsed after a restart.
    void bottomSideCollapsesAndCollapsedSidesAreKept()
    {
        {
            TShellHost h;
            TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
            TmtDockablePanel* filter = Panel(h, FilterSidebarId);
            MetadataAndFilterAtTheBottom(h);
            QVERIFY(h.Main->Docks()->ToggleSide(Qt::BottomDockWidgetArea));
            TShellHost::Idle();
            TmtDockCaptionStrip* strip = h.Main->Docks()->CaptionStrip(Qt::BottomDockWidgetArea);
            QVERIFY(strip && strip->isVisible());
            QCOMPARE(strip->Buttons().size(), 2);
            QCOMPARE(strip->Buttons()[0]->text(), QStringLiteral("Metadata"));
            QCOMPARE(strip->Buttons()[1]->text(), QStringLiteral("Filter"));
            QVERIFY(strip->Buttons()[0]->width() > strip->Buttons()[0]->height()); // lying
            QVERIFY(meta->isHidden() && filter->isHidden());
            QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("bottom_side_collapsed.png"))));
            // The right side collapsed too, and the window closed.
            QVERIFY(h.Main->ToggleDockedSidebars(false));
            QVERIFY(h.Main->Docks()->SaveLayout(TmtDockAreas::LastLayoutName));
        }
        GetAppSetting().SavedUILayoutVersion = TmmAppSetting::CurrentUILayoutVersion;
        TShellHost h;
        TShellHost::Idle();
        QTRY_VERIFY(h.Main->Docks()->SideCollapsed(false));
        TmtDockCaptionStrip* right = h.Main->Docks()->CaptionStrip(Qt::RightDockWidgetArea);
        QVERIFY(right && right->isVisible());
        QCOMPARE(right->Buttons().size(), 1);
        QCOMPARE(right->Buttons().first()->text(), QStringLiteral("Icons"));
        TmtDockCaptionStrip* bottom = h.Main->Docks()->CaptionStrip(Qt::BottomDockWidgetArea);
        QVERIFY(bottom && bottom->isVisible());
        QCOMPARE(bottom->Buttons().size(), 2);
        QTest::mouseClick(bottom->Buttons().last(), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(Panel(h, FilterSidebarId)->isVisible());
        QVERIFY(Panel(h, DocPropertiesSidebarId)->isVisible());
        QCOMPARE(h.Main->dockWidgetArea(Panel(h, FilterSidebarId)), Qt::BottomDockWidgetArea);
        GetAppSetting().SavedUILayoutVersion = 0;
    }

    // Another interface language renames the panels, the Icons sidebar's
    // groups and the filter's texts at once.
    void languageSwitchRenamesPanelsIconsAndFilter()
    {
        TDockEnglishAfter english;
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_K, Qt::ControlModifier); // the filter opens
        h.Canvas()->setFocus();
        h.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); // the icons again
        TShellHost::Idle();
        auto* icons = TfrmIconGroupsSidebar::AccessInstance(0);
        auto* filter = TfrmFilterSidebar::AccessInstance(0);
        QVERIFY(icons && filter);
        QCOMPARE(icons->FrameOf(igtFlag)->IconGroupName(), QStringLiteral("Flag"));
        QCOMPARE(filter->TextBox()->placeholderText(), QStringLiteral("by text..."));
        h.Main->Docks()->ToggleSide(Qt::RightDockWidgetArea);

        h.Shell.Languages()->ScanLanguageFiles(QStringLiteral(BRC_TEST_DATA_DIR "/../../dist/lang"));
        h.Shell.ChooseLanguage(TmtLanguages::SimplifiedChineseLangId);
        TShellHost::Idle();
        QCOMPARE(Panel(h, IconGroupsSidebarId)->windowTitle(), QStringLiteral("图标"));
        QCOMPARE(Panel(h, FilterSidebarId)->windowTitle(), QStringLiteral("筛选"));
        QCOMPARE(Panel(h, NotesSidebarId)->windowTitle(), QStringLiteral("备注"));
        QCOMPARE(Panel(h, InboxSidebarId)->windowTitle(), QStringLiteral("收件箱"));
        // The collapsed side's strip reads the new captions.
        TmtDockCaptionStrip* strip = h.Main->Docks()->CaptionStrip(Qt::RightDockWidgetArea);
        QCOMPARE(strip->Buttons().first()->text(), QStringLiteral("图标"));
        h.Main->Docks()->ToggleSide(Qt::RightDockWidgetArea);
        TShellHost::Idle();
        QCOMPARE(icons->FrameOf(igtFlag)->IconGroupName(), QStringLiteral("旗帜"));
        QCOMPARE(icons->FrameOf(igtDigit)->IconGroupName(), QStringLiteral("优先级"));
        QCOMPARE(filter->TextBox()->placeholderText(), QStringLiteral("按文字..."));
        QCOMPARE(filter->EmptyListLabel()->text(), QStringLiteral("当前导图中没有图标..."));
        QVERIFY(h.Main->grab().save(DockShot(QStringLiteral("panels_in_chinese.png"))));

        h.Shell.ChooseLanguage(TmtLanguages::DefaultLangId);
        TShellHost::Idle();
        QCOMPARE(Panel(h, IconGroupsSidebarId)->windowTitle(), QStringLiteral("Icons"));
        QCOMPARE(icons->FrameOf(igtFlag)->IconGroupName(), QStringLiteral("Flag"));
        QCOMPARE(filter->TextBox()->placeholderText(), QStringLiteral("by text..."));
    }

    // The Layout menu offers the saved layouts and the commands that save and
    // delete them; File > Properties is not offered.
    void layoutMenuAndFileProperties()
    {
        TShellHost h;
        QMenu* layout = h.Main->Menus()->LayoutMenu();
        QVERIFY(layout);
        QStringList items;
        for (QAction* a : layout->actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(items,
            (QStringList { QStringLiteral("|"), QStringLiteral("&Save..."), QStringLiteral("&Delete...") }));
        QVERIFY(h.Main->Docks()->SaveLayout(QStringLiteral("Writing")));
        TShellHost::Idle();
        QCOMPARE(layout->actions().first()->text(), QStringLiteral("Writing"));
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
        QMenu* file = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuFile"));
        QVERIFY(file);
        for (QAction* a : file->actions())
            QVERIFY(a->objectName() != QLatin1String("actFileProperties") || !a->isVisible());
    }

    void sidebarsKnowTheirPanel()
    {
        TShellHost h;
        TmtDockablePanel* notes = Panel(h, NotesSidebarId);
        QVERIFY(notes);
        QCOMPARE(TfrmNotesSidebar::Instance()->GetParentPanel(), notes);
        // The notes pop up at the selected topic: their panel floats.
        QVERIFY(TfrmNotesSidebar::Instance()->IsParentPanelFloating());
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
        // Hidden, or shown minimised at first start (no room for a form).
        for (const char* id : { ProjectFolderSidebarId, AttachSidebarId, HyperlinksSidebarId,
                 DocPropertiesSidebarId, FilterSidebarId })
            QVERIFY2(!Panel(h, id)->widget() && h.Main->Docks()->SidebarFormPending(QLatin1String(id)), id);
        QVERIFY(Panel(h, IconGroupsSidebarId)->widget());
        // Opened from its title bar, Metadata gets its form.
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        QTest::mouseClick(meta->TitleButton(QStringLiteral("btnPanelMaximize")), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(qobject_cast<TfrmDocPropertiesSidebar*>(meta->widget()));
        QVERIFY(meta->widget()->isVisible());
        // Shown some other way (the window's panel list), a panel gets its form.
        TmtDockablePanel* links = Panel(h, HyperlinksSidebarId);
        links->toggleViewAction()->trigger();
        TShellHost::Idle();
        QVERIFY(links->isVisible());
        QVERIFY(links->widget() && links->widget()->isVisible());
        QCOMPARE(qobject_cast<TfrmHyperlinkSidebar*>(links->widget())->GetParentPanel(), links);
        QVERIFY(!h.Main->Docks()->SidebarFormPending(QLatin1String(HyperlinksSidebarId)));
        // A panel shown minimised waits until it opens.
        TmtDockablePanel* attach = Panel(h, AttachSidebarId);
        attach->setFloating(false);
        h.Main->addDockWidget(Qt::RightDockWidgetArea, attach);
        attach->SetPanelState(TmtDockablePanel::dpsMinimized);
        attach->show();
        TShellHost::Idle();
        QVERIFY(!attach->widget());
        QTest::mouseClick(attach->TitleButton(QStringLiteral("btnPanelMaximize")), Qt::LeftButton);
        TShellHost::Idle();
        QVERIFY(attach->widget() && attach->widget()->isVisible());
    }

    void panelMenuMovesThePanel()
    {
        TShellHost h;
        TmtDockablePanel* notes = DockedNotes(h);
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
        // Notes and Metadata alone on the right.
        Panel(h, IconGroupsSidebarId)->hide();
        Panel(h, FilterSidebarId)->hide();
        TmtDockablePanel* notes = DockedNotes(h);
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        meta->show();
        meta->SetPanelState(TmtDockablePanel::dpsRestored);
        TShellHost::Idle();
        QCOMPARE(h.Main->dockWidgetArea(meta), Qt::RightDockWidgetArea);
        QVERIFY(meta->widget());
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
        DockedNotes(h);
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

    // A dock's only visible panel is maximised; the Metadata key hides the
    // maximised only panel and brings back a minimised one maximised; with
    // two panels showing, the Images key always shows Images.
    void onlyPanelOfADockIsMaximised()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        TmtDockablePanel* meta = Panel(h, DocPropertiesSidebarId);
        Panel(h, IconGroupsSidebarId)->hide();
        Panel(h, FilterSidebarId)->hide();
        TShellHost::Idle();
        QCOMPARE(Column(h, Qt::RightDockWidgetArea), QList<TmtDockablePanel*> { meta });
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

        // Two panels: Images shows whatever its state, and is maximised.
        TmtDockablePanel* images = Panel(h, ImagesSidebarId);
        for (int i = 0; i < 2; ++i) {
            h.View()->sbClient()->setFocus();
            h.Key(Qt::Key_M, Qt::ControlModifier);
            TShellHost::Idle();
            QVERIFY(images->isVisible());
            QCOMPARE(images->PanelState(), TmtDockablePanel::dpsMaximized);
            QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMinimized);
        }
        // Restored, then alone in its dock: maximised again.
        images->SetPanelState(TmtDockablePanel::dpsRestored);
        meta->hide();
        TShellHost::Idle();
        QCOMPARE(images->PanelState(), TmtDockablePanel::dpsMaximized);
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
        Panel(h, IconGroupsSidebarId)->hide();
        Panel(h, FilterSidebarId)->hide();
        if (id != QLatin1String(DocPropertiesSidebarId))
            Panel(h, DocPropertiesSidebarId)->hide();
        TmtDockablePanel* notes = DockedNotes(h);
        auto* panel = qobject_cast<TmtDockablePanel*>(h.Main->Docks()->Sidebar(id));
        QVERIFY(panel);
        panel->setFloating(false);
        h.Main->addDockWidget(Qt::RightDockWidgetArea, panel);
        panel->show();
        TShellHost::Idle();
        notes->SetPanelState(TmtDockablePanel::dpsRestored);
        panel->SetPanelState(TmtDockablePanel::dpsRestored);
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
        MetadataAndFilterAtTheBottom(h);
        meta->SetPanelState(TmtDockablePanel::dpsRestored);
        filter->SetPanelState(TmtDockablePanel::dpsRestored);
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

    // A floating panel whose window goes away (closed by the window manager,
    // or hidden) while its title bar is held and dragged leaves no grab
    // behind: the main window takes the next click and key, and the panel
    // shown again stays where it is.
    void panelGoneMidDragLeavesNoGrab_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("byWindowManager");
        for (const char* id : { DocPropertiesSidebarId, FilterSidebarId, NotesSidebarId }) {
            QTest::addRow("%s closed", id) << QString::fromLatin1(id) << true;
            QTest::addRow("%s hidden", id) << QString::fromLatin1(id) << false;
        }
    }
    void panelGoneMidDragLeavesNoGrab()
    {
        QFETCH(QString, id);
        QFETCH(bool, byWindowManager);
        TShellHost h;
        h.Main->move(0, 0);
        h.Main->resize(780, 560);
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets"), QStringLiteral("Hotel") });
        TmmTopic* hotel = map->GetRootTopic()->GetFirstChild()->GetNextSibling();
        auto* panel = qobject_cast<TmtDockablePanel*>(h.Main->Docks()->Sidebar(id));
        QVERIFY(panel);
        panel->setFloating(true);
        panel->show();
        panel->setGeometry(420, 120, 300, 300);
        TShellHost::Idle();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // The title held and dragged past the drag distance: the panel drags.
        QWidget* caption = panel->findChild<QLabel*>(QStringLiteral("lblPanelCaption"));
        QVERIFY(caption && caption->isVisible());
        QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, QPoint(8, 6));
        QTest::mouseMove(caption, QPoint(60, 30));
        QTest::mouseMove(caption, QPoint(90, 40));
        TShellHost::Idle();
        QVERIFY2(QWidget::mouseGrabber() == panel, "the title drag did not start");
        // Its window goes before the button comes up.
        if (byWindowManager) {
            // What the window's close button or Alt+F4 sends to its window.
            QCloseEvent close;
            QCoreApplication::sendEvent(panel->windowHandle(), &close);
        } else {
            panel->hide();
        }
        TShellHost::Idle();
        QVERIFY(panel->isHidden());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The button comes up over the main window, then a click selects a
        // topic and a key reaches the map.
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        QTest::mouseRelease(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        TShellHost::Idle();
        ClickTopic(h, hotel);
        QCOMPARE(h.Selected(), hotel);
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Insert);
        TShellHost::Idle();
        QCOMPARE(hotel->GetChildCount(false), 1);
        // Shown again, the panel is a window as before: it does not follow
        // the mouse.
        panel->show();
        TShellHost::Idle();
        const QPoint at = panel->pos();
        QTest::mouseMove(h.View()->sbClient()->viewport(), QPoint(40, 40));
        TShellHost::Idle();
        QCOMPARE(panel->pos(), at);
        QVERIFY(panel->isFloating());
    }

    // A dialog closed (its close button, Alt+F4) while a box of it holds the
    // mouse and the keys takes its grabs with it: the main window takes the
    // next click and key.
    void dialogGoneLeavesNoGrab()
    {
        TShellHost h;
        h.Main->move(0, 0);
        h.Main->resize(780, 560);
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Trip"), { QStringLiteral("Tickets"), QStringLiteral("Hotel") });
        TmmTopic* hotel = map->GetRootTopic()->GetFirstChild()->GetNextSibling();
        QDialog dialog(h.Main);
        auto* box = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->grabMouse();
        box->grabKeyboard();
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog.windowHandle(), &close);
        TShellHost::Idle();
        QVERIFY(dialog.isHidden());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        ClickTopic(h, hotel);
        QCOMPARE(h.Selected(), hotel);
        QTest::keyClick(h.Main->windowHandle(), Qt::Key_Insert);
        TShellHost::Idle();
        QCOMPARE(hotel->GetChildCount(false), 1);
        QVERIFY(box->text().isEmpty());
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
