// The sides of the real window: the splitter between a side's docked panels
// and the map tabs shows its hint and a middle click on it collapses the
// side; on the collapsed side's caption strip a middle click opens it again;
// restoring a maximised panel opens the panels its maximise minimised.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "kz/widgets/mtDockCaptionStrip.h"
#include "kz/widgets/mtDockablePanel.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QDockWidget>
#include <QFile>
#include <QHelpEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

using namespace ShellTest;

namespace {

TmtDockablePanel* SplitterPanel(TShellHost& aHost, const char* aId)
{
    return qobject_cast<TmtDockablePanel*>(aHost.Main->Docks()->Sidebar(QString::fromLatin1(aId)));
}

// The middle of the gap between a side's docked panels and the map tabs
// (main-window pixels).
QPoint SplitterPoint(TShellHost& aHost, Qt::DockWidgetArea aArea)
{
    const QRect tabs = aHost.Main->pcTabs()->geometry();
    int edge = aArea == Qt::LeftDockWidgetArea ? 0 : aHost.Main->width();
    for (QDockWidget* d : aHost.Main->Docks()->Sidebars())
        if (!d->isFloating() && !d->isHidden() && aHost.Main->dockWidgetArea(d) == aArea)
            edge = aArea == Qt::LeftDockWidgetArea ? std::max(edge, d->geometry().right())
                                                   : std::min(edge, d->geometry().left());
    const int x = aArea == Qt::LeftDockWidgetArea ? (edge + tabs.left()) / 2 : (edge + tabs.right()) / 2 + 1;
    return { x, tabs.center().y() };
}

} // namespace

class TestDockSplitters : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        QFile::remove(TmtAppPaths::GetDesktopIniFile());
    }
    void cleanupTestCase() { QFile::remove(TmtAppPaths::GetDesktopIniFile()); }

    void middleClickOnASplitterTogglesItsSide_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("left (Inbox)") << int(Qt::LeftDockWidgetArea);
        QTest::newRow("right (Icons, Metadata, Filter)") << int(Qt::RightDockWidgetArea);
    }
    void middleClickOnASplitterTogglesItsSide()
    {
        QFETCH(int, side);
        const auto area = Qt::DockWidgetArea(side);
        TShellHost h;
        h.Main->resize(1000, 640);
        h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Child") });
        TmtDockAreas* docks = h.Main->Docks();
        QTRY_VERIFY(!docks->SideCollapsed(area) && docks->SideWidth(area) > 30);
        const QPoint at = SplitterPoint(h, area);
        QCOMPARE(docks->SplitterAt(at), area);
        QVERIFY(h.Main->childAt(at) == nullptr); // the window's own surface

        // Its hint.
        QHelpEvent tip(QEvent::ToolTip, at, h.Main->mapToGlobal(at));
        QApplication::sendEvent(h.Main, &tip);
        QTRY_COMPARE(QToolTip::text(),
            QStringLiteral("Click middle button to hide/show sidebars\nOr drag to resize sidebars.\n"
                           "Or drag-and-drop a sidebar here."));
        QToolTip::hideText();

        // The middle button collapses the side (a left press there starts a drag).
        QTest::mouseClick(h.Main, Qt::MiddleButton, Qt::NoModifier, at);
        TShellHost::Idle();
        QVERIFY(docks->SideCollapsed(area));
        TmtDockCaptionStrip* strip = docks->CaptionStrip(area);
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->toolTip(), TmtDockAreas::SplitterHint());

        // On the collapsed side's strip (a caption of it) the middle button opens the side.
        QWidget* caption
            = strip->Buttons().isEmpty() ? static_cast<QWidget*>(strip) : strip->Buttons().first();
        QTest::mouseClick(caption, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 3));
        TShellHost::Idle();
        QVERIFY(!docks->SideCollapsed(area));
        QTRY_VERIFY(docks->SideWidth(area) > 30);
    }

    // Icons maximised above Metadata and Filter (the first start): restoring
    // Icons opens the other two again.
    void restoringAMaximisedPanelRestoresTheOthers()
    {
        TShellHost h;
        h.Main->resize(1000, 700);
        TmtDockablePanel* icons = SplitterPanel(h, IconGroupsSidebarId);
        TmtDockablePanel* meta = SplitterPanel(h, DocPropertiesSidebarId);
        TmtDockablePanel* filter = SplitterPanel(h, FilterSidebarId);
        TShellHost::Idle();
        QTRY_COMPARE(icons->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMinimized);
        QCOMPARE(filter->PanelState(), TmtDockablePanel::dpsMinimized);
        QToolButton* maximise = icons->TitleButton(QStringLiteral("btnPanelMaximize"));
        QTest::mouseClick(maximise, Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(icons->PanelState(), TmtDockablePanel::dpsRestored);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsRestored);
        QCOMPARE(filter->PanelState(), TmtDockablePanel::dpsRestored);
        QTRY_VERIFY(meta->widget() && meta->widget()->isVisible());
        QTRY_VERIFY(filter->widget() && filter->widget()->isVisible());
        QVERIFY(icons->widget()->isVisible());
        // Maximised again, the others give way again.
        QTest::mouseClick(maximise, Qt::LeftButton);
        TShellHost::Idle();
        QCOMPARE(icons->PanelState(), TmtDockablePanel::dpsMaximized);
        QCOMPARE(meta->PanelState(), TmtDockablePanel::dpsMinimized);
        QCOMPARE(filter->PanelState(), TmtDockablePanel::dpsMinimized);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDockSplitters)

#include "tst_dockSplitters.moc"
