#include "shell/chrome/mtDockAreasU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzFileUtils.h"
#include "kz/KzFormatU.h"
#include "kz/widgets/KzKeysBackU.h"
#include "kz/widgets/mtDockCaptionStrip.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtIniFileU.h"
#include "shell/chrome/mtKeyHandoverU.h"
#include "shell/chrome/mtWindowStateCheckU.h"
#include "view/base/BaseForm.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

const QString TmtDockAreas::LastLayoutName = QStringLiteral("LastLayout");
const QString TmtDockAreas::FullScreenLayoutName = QStringLiteral("FullScreenLayout~Internal");
const QStringList TmtDockAreas::PanelMenuIds = { QStringLiteral("pnlIconGroups"), QStringLiteral("pnlImages"),
    QStringLiteral("pnlDocProperties"), QStringLiteral("pnlFilter"), QStringLiteral("pnlNotes") };
const QStringList TmtDockAreas::NonAutoHideIds
    = { QStringLiteral("pnlIconGroups"), QStringLiteral("pnlImages"), QStringLiteral("pnlFilter"),
          QStringLiteral("pnlDocProperties"), QStringLiteral("pnlWelcome") };

namespace {
const QString KeyState = QStringLiteral("MainWindowState");
const QString KeyGeometry = QStringLiteral("MainWindowGeometry");
const QString KeyTabPos = QStringLiteral("TabPos");
const QString KeyRPos = QStringLiteral("RSpliterRestorePos");
const QString KeyLPos = QStringLiteral("LSpliterRestorePos");
const QString KeyCollapsed[3] = { QStringLiteral("LCollapsedPanels"), QStringLiteral("RCollapsedPanels"),
    QStringLiteral("BCollapsedPanels") };
const QString KeyPanelStates = QStringLiteral("PanelStates");

// How the program's own panels start: the language key of the caption, and
// whether the panel floats (hidden, a pop-up) with its floating size at the
// 130 dpi design basis.
struct TPanelDesign {
    const char* Id;
    const char* CaptionKey; // nullptr: the caption is the panel's own (the project folder names its folder)
    bool Floats;
    int FloatWidth;
    int FloatHeight;
};
constexpr TPanelDesign PanelDesigns[] = {
    { "pnlNotes", "s_NotesPanelCaption", true, 460, 350 },
    { "pnlHyperlinks", "s_HyperlinkSidebar_Caption", true, 400, 150 },
    { "pnlAttach", "s_AttachSidebar_Caption", true, 350, 150 },
    { "pnlProjectFolder", nullptr, true, 0, 0 },
    { "pnlInbox", "s_InboxSidebar_Caption", false, 0, 0 },
    { "pnlImages", "s_ImagesPanelCaption", false, 0, 0 },
    { "pnlIconGroups", "s_IconGroupsPanelCaption", false, 0, 0 },
    { "pnlDocProperties", "s_DocPropertiesPanelCaption", false, 0, 0 },
    { "pnlFilter", "s_FilterSidebar_PanelCaption", false, 0, 0 },
    { "pnlOldIcons", "s_OldIconsPanelCaption", false, 0, 0 },
};

const TPanelDesign* DesignOf(const QString& aId)
{
    for (const TPanelDesign& d : PanelDesigns)
        if (aId == QLatin1String(d.Id))
            return &d;
    return nullptr;
}

// The project folder floats here until it was placed.
const QPoint ProjectFolderFloatPos(400, 300);

// The first-start right column, top to bottom.
const char* const FirstStartRightColumn[] = { "pnlImages", "pnlIconGroups", "pnlDocProperties", "pnlFilter" };

// Index of a side in the per-side arrays; -1 for no side.
int SideIndex(Qt::DockWidgetArea aArea)
{
    switch (aArea) {
    case Qt::LeftDockWidgetArea:
        return 0;
    case Qt::RightDockWidgetArea:
        return 1;
    case Qt::BottomDockWidgetArea:
        return 2;
    default:
        return -1;
    }
}

constexpr Qt::DockWidgetArea SideAreas[3]
    = { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea };

Qt::Orientation AcrossSide(Qt::DockWidgetArea aArea)
{
    return aArea == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
}

QString Lng(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QString::fromLatin1(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

void Info(const QString& aMsg)
{
    if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
        g->ShowInfo(aMsg, QString(), 4);
}
} // namespace

TmtDockAreas::TmtDockAreas(QMainWindow* aWindow, QTabWidget* aTabs, const QString& aDesktopIni)
    : QObject(aWindow)
    , FWindow(aWindow)
    , FTabs(aTabs)
    , FDesktopIni(aDesktopIni.isEmpty() ? TmtAppPaths::GetDesktopIniFile() : aDesktopIni)
    , FKeyHandover(new TmtKeyHandover(aWindow, this))
{
    FWindow->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    FWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    FWindow->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    qApp->installEventFilter(this);
    // Back in the program, each floating panel's form has the keys in its window.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState aState) {
        if (aState == Qt::ApplicationActive)
            FocusFloatingPanels();
    });
}

TmtDockAreas::~TmtDockAreas()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

namespace {

// A grab held by a widget of a window nobody sees would take every click or
// key of the program's other windows: it ends with its window.
void ReleaseGrabsOf(const QWidget* aWindow)
{
    const auto inside = [aWindow](const QWidget* aGrabber) {
        return aGrabber && (aGrabber == aWindow || aWindow->isAncestorOf(aGrabber));
    };
    if (QWidget* mouse = QWidget::mouseGrabber(); inside(mouse))
        mouse->releaseMouse();
    if (QWidget* keys = QWidget::keyboardGrabber(); inside(keys))
        keys->releaseKeyboard();
}

} // namespace

bool TmtDockAreas::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    const QEvent::Type type = aEvent->type();
    if (type == QEvent::Hide && FKeysPanel && aWatched == FKeysPanel)
        GiveKeysBack();
    if (type == QEvent::Hide && aWatched->isWidgetType() && static_cast<QWidget*>(aWatched)->isWindow())
        ReleaseGrabsOf(static_cast<QWidget*>(aWatched));
    if (FDefaultWidthsFollow && aWatched == FWindow && type == QEvent::Resize)
        QTimer::singleShot(0, this, [this] {
            if (FDefaultWidthsFollow)
                SetDefaultWidths();
        });
    if ((type == QEvent::ToolTip || type == QEvent::MouseButtonPress) && aWatched->isWidgetType()
        && SplitterEvent(static_cast<QWidget*>(aWatched), aEvent))
        return true;
    if ((type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)
        && aWatched->isWidgetType() && static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
        // A click in a floating panel is that panel's window: it keeps all.
        auto* w = static_cast<QWidget*>(aWatched);
        if (w->window() == FWindow)
            HideFloatingPanels(nullptr);
    }
    return QObject::eventFilter(aWatched, aEvent);
}

// ------------------------------------------------------------------ sidebars

QDockWidget* TmtDockAreas::AddSidebar(
    const QString& aId, const QString& aCaption, QWidget* aWidget, Qt::DockWidgetArea aArea)
{
    QDockWidget* dock = Sidebar(aId);
    if (!dock) {
        auto* panel = new TmtDockablePanel(aCaption, FWindow);
        panel->setObjectName(aId);
        panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
        FWindow->addDockWidget(aArea, panel);
        FDocks.insert(aId, panel);
        // The inbox and the start page are never minimised or maximised.
        if (aId == QLatin1String("pnlInbox") || aId == QLatin1String("pnlWelcome"))
            panel->SetMinMaxButtons(false);
        if (aId == QLatin1String("pnlInbox") || aId == QLatin1String("pnlProjectFolder"))
            panel->SetMinimizeOnlyFloating(true);
        if (aId == QLatin1String("pnlDocProperties") || aId == QLatin1String("pnlFilter"))
            panel->SetVerticalCaption(true);
        if (const TPanelDesign* design = DesignOf(aId)) {
            if (design->CaptionKey)
                panel->SetCaptionKey(QString::fromLatin1(design->CaptionKey));
            if (design->Floats) {
                // A pop-up: floating and hidden until asked for.
                panel->setFloating(true);
                if (design->FloatWidth > 0)
                    panel->resize(
                        ScaleForScreenDpi(design->FloatWidth), ScaleForScreenDpi(design->FloatHeight));
                if (panel->pos().x() <= 0 && panel->pos().y() <= 0 && !design->CaptionKey)
                    panel->move(ProjectFolderFloatPos);
                panel->hide();
            }
        }
        connect(panel, &QDockWidget::visibilityChanged, this, [this, panel] {
            // An enlarged floating panel gets its size back when it shows or hides.
            UndoEnlarge(panel);
            ScheduleDockCheck();
        });
        connect(panel, &TmtDockablePanel::PanelMoved, this, [this] { ScheduleDockCheck(); });
        // A panel opened from its title bar may get its form now.
        connect(panel, &TmtDockablePanel::PanelStateChanged, this, [this] { ScheduleDockCheck(false); });
        if (PanelMenuIds.contains(aId)) {
            panel->SetCaptionClickMaximizes(true);
            panel->EnablePanelMenu();
            panel->PanelMenu()->addSeparator();
            QAction* toggle = panel->PanelMenu()->addAction(
                Lng("s_MainForm_ToggleRightSidebars", "Toggle Right Sidebars"), this,
                [this] { ToggleDockedSidebars(false); });
            toggle->setObjectName(QStringLiteral("miPanelToggleRight"));
        }
        dock = panel;
    }
    dock->setWindowTitle(aCaption);
    if (aWidget) {
        QWidget* old = dock->widget();
        dock->setWidget(aWidget);
        if (old && old != aWidget)
            old->deleteLater();
        if (auto* panel = qobject_cast<TmtDockablePanel*>(dock))
            panel->LimitContentMinimum(ContentMinimumCap);
    }
    return dock;
}

QDockWidget* TmtDockAreas::AddLazySidebar(
    const QString& aId, const QString& aCaption, std::function<QWidget*()> aCreate, Qt::DockWidgetArea aArea)
{
    QDockWidget* dock = AddSidebar(aId, aCaption, nullptr, aArea);
    if (dock && !dock->widget() && aCreate)
        FPendingForms.insert(aId, std::move(aCreate));
    return dock;
}

bool TmtDockAreas::SidebarFormPending(const QString& aId) const { return FPendingForms.contains(aId); }

bool TmtDockAreas::EnsureSidebarForm(QDockWidget* aDock)
{
    if (!aDock || !FPendingForms.contains(aDock->objectName()))
        return aDock && aDock->widget();
    // Room to show it: visible, not collapsed to its title bar.
    auto* panel = qobject_cast<TmtDockablePanel*>(aDock);
    if (!FWindow->isVisible() || !aDock->isVisible() || (panel && panel->IsMinimized()))
        return false;
    const std::function<QWidget*()> create = FPendingForms.take(aDock->objectName());
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app)
        app->SetBusy(true);
    QWidget* form = nullptr;
    try {
        form = create();
    } catch (...) {
        if (app)
            app->SetBusy(false);
        throw;
    }
    if (app)
        app->SetBusy(false);
    if (!form)
        return false;
    aDock->setWidget(form);
    if (panel)
        panel->LimitContentMinimum(ContentMinimumCap);
    form->show();
    Q_EMIT SidebarFormCreated(aDock->objectName(), form);
    return true;
}

void TmtDockAreas::EnsureEmbeddedFormIsVisibleForVisibleDockablePanels()
{
    for (QDockWidget* d : Sidebars())
        if (FPendingForms.contains(d->objectName()))
            EnsureSidebarForm(d);
}

QDockWidget* TmtDockAreas::Sidebar(const QString& aId) const { return FDocks.value(aId); }

QList<QDockWidget*> TmtDockAreas::Sidebars() const
{
    QList<QDockWidget*> docks;
    for (const QPointer<QDockWidget>& d : FDocks)
        if (d)
            docks << d;
    return docks;
}

QList<QDockWidget*> TmtDockAreas::DocksIn(Qt::DockWidgetArea aArea, bool aVisibleOnly) const
{
    QList<QDockWidget*> docks;
    for (QDockWidget* d : Sidebars())
        if (!d->isFloating() && FWindow->dockWidgetArea(d) == aArea && (!aVisibleOnly || !d->isHidden()))
            docks << d;
    return docks;
}

QList<QDockWidget*> TmtDockAreas::InSideOrder(QList<QDockWidget*> aDocks) const
{
    std::stable_sort(aDocks.begin(), aDocks.end(), [](const QDockWidget* a, const QDockWidget* b) {
        const QPoint pa = a->geometry().topLeft();
        const QPoint pb = b->geometry().topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return aDocks;
}

int TmtDockAreas::SideWidth(Qt::DockWidgetArea aArea) const
{
    int width = 0;
    for (QDockWidget* d : DocksIn(aArea, true))
        width = std::max(width, aArea == Qt::BottomDockWidgetArea ? d->height() : d->width());
    return width;
}

bool TmtDockAreas::SideCollapsed(Qt::DockWidgetArea aArea) const
{
    const int side = SideIndex(aArea);
    return side >= 0 && !FCollapsed[side].isEmpty();
}

TmtDockCaptionStrip* TmtDockAreas::CaptionStrip(Qt::DockWidgetArea aArea) const
{
    const int side = SideIndex(aArea);
    return side >= 0 ? FStrips[side].data() : nullptr;
}

TmtDockCaptionStrip* TmtDockAreas::EnsureCaptionStrip(Qt::DockWidgetArea aArea)
{
    const int side = SideIndex(aArea);
    if (side < 0)
        return nullptr;
    if (!FStrips[side]) {
        FStrips[side] = new TmtDockCaptionStrip(FWindow, aArea);
        // A caption opens its side with that panel maximised.
        connect(FStrips[side], &TmtDockCaptionStrip::PanelClicked, this,
            [this](QDockWidget* aPanel) { ShowSidebar(aPanel->objectName(), false, true); });
    }
    return FStrips[side];
}

void TmtDockAreas::SyncCaptionStrips()
{
    for (int side = 0; side < 3; ++side) {
        QList<QDockWidget*> panels;
        for (const QPointer<QDockWidget>& d : FCollapsed[side])
            if (d)
                panels << d;
        if (panels.isEmpty()) {
            FCollapsed[side].clear();
            if (FStrips[side])
                FStrips[side]->hide();
            continue;
        }
        TmtDockCaptionStrip* strip = EnsureCaptionStrip(SideAreas[side]);
        strip->SetPanels(panels);
        // The collapsed side's splitter: its hint, and a middle click opens it.
        strip->setToolTip(SplitterHint());
        strip->show();
    }
}

void TmtDockAreas::ShowSidebar(const QString& aId, bool aToggle, bool aMaximize)
{
    QDockWidget* dock = Sidebar(aId);
    if (!dock)
        return;
    // A dock that just lost or gained a panel is settled first.
    RunDockCheck();
    auto* panel = qobject_cast<TmtDockablePanel*>(dock);
    const Qt::DockWidgetArea area = FWindow->dockWidgetArea(dock);
    if (!dock->isFloating() && SideCollapsed(area))
        OpenSide(area);
    // The only visible panel of its side, shown maximised: the toggle hides it.
    if (aToggle && !dock->isFloating() && !dock->isHidden()
        && DocksIn(area, true) == QList<QDockWidget*> { dock }
        && (!panel || panel->PanelState() == TmtDockablePanel::dpsMaximized)) {
        dock->hide();
        return;
    }
    dock->show();
    dock->raise();
    if (dock->isFloating()) {
        if (dock->isMinimized())
            dock->showNormal();
        dock->resize(std::max(dock->width(), 150), std::max(dock->height(), 150));
        EnsureSidebarForm(dock);
        return;
    }
    // A side narrower than usable gets its restore position back.
    const int side = SideIndex(area);
    if (side >= 0 && SideWidth(area) < 30) {
        const int pos = FRestorePos[side];
        FWindow->resizeDocks({ dock }, { pos > 0 ? pos : DefaultSideWidth }, AcrossSide(area));
    }
    if (panel) {
        if (aMaximize)
            panel->SetPanelState(TmtDockablePanel::dpsMaximized);
        else if (panel->IsMinimized())
            panel->SetPanelState(TmtDockablePanel::dpsRestored);
    }
    EnsureSidebarForm(dock);
    DivideDock(FWindow, area);
    RefitDocks(FWindow);
    // The map keeps its selected topic in sight in the room that is left.
    QTimer::singleShot(0, this, [] {
        if (TmtApp* app = TmtApp::AccessInstance(0))
            if (IMMView* view = app->ActiveMindMapView())
                view->EnsureLastSelectedTopicVisible(false);
    });
}

void TmtDockAreas::CollapseSide(Qt::DockWidgetArea aArea)
{
    const int side = SideIndex(aArea);
    if (side < 0)
        return;
    FRestorePos[side] = SideWidth(aArea);
    FCollapsed[side].clear();
    for (QDockWidget* d : InSideOrder(DocksIn(aArea, true)))
        FCollapsed[side] << d;
    for (const QPointer<QDockWidget>& d : FCollapsed[side])
        d->hide();
    SyncCaptionStrips();
}

void TmtDockAreas::OpenSide(Qt::DockWidgetArea aArea)
{
    const int side = SideIndex(aArea);
    if (side < 0)
        return;
    QList<QDockWidget*> shown;
    const QList<QPointer<QDockWidget>> collapsed = FCollapsed[side];
    FCollapsed[side].clear();
    for (const QPointer<QDockWidget>& d : collapsed)
        if (d && !d->isFloating() && FWindow->dockWidgetArea(d) == aArea) {
            d->show();
            shown << d;
        }
    SyncCaptionStrips();
    if (shown.isEmpty())
        return;
    RefitDocks(FWindow);
    const int width = FRestorePos[side] >= 1 ? FRestorePos[side] : DefaultSideWidth;
    FWindow->resizeDocks({ shown.first() }, { width }, AcrossSide(aArea));
    // Along the side the panels come back as they were: a minimised one as
    // its title bar, the open ones sharing the rest.
    DivideDock(FWindow, aArea);
    RefitDocks(FWindow);
}

bool TmtDockAreas::ToggleDockedSidebars(bool aLeft)
{
    return ToggleSide(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
}

bool TmtDockAreas::ToggleSide(Qt::DockWidgetArea aArea)
{
    if (SideIndex(aArea) < 0)
        return false;
    if (SideCollapsed(aArea)) {
        OpenSide(aArea);
        return true;
    }
    if (DocksIn(aArea, true).isEmpty()) {
        Info(Lng("lngNoDockedPanels", "No docked panels on this side"));
        return false;
    }
    CollapseSide(aArea);
    AppViews().FocusWorkingMap();
    return true;
}

void TmtDockAreas::ScheduleDockCheck(bool aPanelsChanged)
{
    FDockPanelsChanged = FDockPanelsChanged || aPanelsChanged;
    if (FDockCheckQueued)
        return;
    FDockCheckQueued = true;
    QTimer::singleShot(0, this, [this] { RunDockCheck(); });
}

void TmtDockAreas::RunDockCheck()
{
    if (!FDockCheckQueued)
        return;
    FDockCheckQueued = false;
    const bool changed = FDockPanelsChanged;
    FDockPanelsChanged = false;
    CheckDocks(changed);
}

void TmtDockAreas::CheckDocks(bool aPanelsChanged)
{
    if (!FWindow->isVisible())
        return;
    // A panel of a collapsed side shown some other way (the window's panel
    // list, a saved layout) opens its side; one that left the side leaves its strip.
    for (int side = 0; side < 3; ++side) {
        bool reopen = false;
        bool changed = false;
        for (const QPointer<QDockWidget>& d : FCollapsed[side]) {
            if (!d || d->isFloating() || FWindow->dockWidgetArea(d) != SideAreas[side])
                changed = true;
            else if (!d->isHidden())
                reopen = true;
        }
        if (reopen)
            OpenSide(SideAreas[side]);
        else if (changed) {
            QList<QPointer<QDockWidget>> kept;
            for (const QPointer<QDockWidget>& d : FCollapsed[side])
                if (d && !d->isFloating() && FWindow->dockWidgetArea(d) == SideAreas[side])
                    kept << d;
            FCollapsed[side] = kept;
            SyncCaptionStrips();
        }
    }
    // Panels with room get their sidebar forms first.
    EnsureEmbeddedFormIsVisibleForVisibleDockablePanels();
    if (!aPanelsChanged)
        return;
    for (Qt::DockWidgetArea area :
        { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea }) {
        QList<TmtDockablePanel*> shown;
        for (QDockWidget* d : DocksIn(area, true))
            if (auto* p = qobject_cast<TmtDockablePanel*>(d); p && p->isVisible())
                shown << p;
        if (shown.isEmpty())
            continue;
        if (shown.size() == 1) {
            // A dock's only panel takes all of it.
            TmtDockablePanel* only = shown.first();
            if (only->PanelState() != TmtDockablePanel::dpsMaximized) {
                only->SetPanelState(TmtDockablePanel::dpsMaximized);
                FAutoMaximized = only;
            }
            continue;
        }
        // One panel of a dock always shows its content.
        if (std::all_of(shown.begin(), shown.end(), [](TmtDockablePanel* p) { return p->IsMinimized(); }))
            shown.last()->SetPanelState(TmtDockablePanel::dpsRestored);
        // A panel maximised for being alone shares its dock with the newcomer.
        if (TmtDockablePanel* alone = FAutoMaximized; alone && shown.contains(alone)) {
            FAutoMaximized = nullptr;
            if (alone->PanelState() == TmtDockablePanel::dpsMaximized
                && std::any_of(shown.begin(), shown.end(),
                    [alone](TmtDockablePanel* p) { return p != alone && !p->IsMinimized(); }))
                alone->SetPanelState(TmtDockablePanel::dpsRestored);
        }
    }
    RefitDocks(FWindow);
}

void TmtDockAreas::FocusFloatingPanels()
{
    for (QDockWidget* d : Sidebars()) {
        QWidget* form = d->widget();
        if (!d->isFloating() || !d->isVisible() || !form)
            continue;
        // The control that had the keys in the form keeps them.
        if (QWidget* last = d->focusWidget(); last && form->isAncestorOf(last))
            last->setFocus(Qt::ActiveWindowFocusReason);
        else if (auto* base = qobject_cast<TfrmBase*>(form))
            base->SetFocus();
        else
            form->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TmtDockAreas::FocusPanel(QDockWidget* aPanel, QWidget* aControl)
{
    if (!aPanel || !aControl || aPanel->isHidden() || !aPanel->isAncestorOf(aControl))
        return;
    if (!aPanel->isFloating()) {
        aControl->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The main window's own focus control, also while another window of the
    // program is active: there the keys go back.
    if (QWidget* back = FWindow->focusWidget(); back && back->window() == FWindow)
        FKeysBack = back;
    FKeysPanel = aPanel;
    // The control has the keys of its window, which has them as soon as the
    // window system hands them over.
    aControl->setFocus(Qt::ActiveWindowFocusReason);
    aPanel->raise();
    aPanel->activateWindow();
    FKeyHandover->Start(aPanel, aControl);
}

void TmtDockAreas::GiveKeysBack()
{
    QDockWidget* panel = FKeysPanel;
    FKeysPanel = nullptr;
    // Only a panel that has the keys (or is about to) gives them back; one
    // hidden while the person is elsewhere leaves the keys where they are.
    const bool hadKeys = FKeyHandover->Active()
        || (panel && panel->windowHandle() && QGuiApplication::focusWindow() == panel->windowHandle());
    FKeyHandover->Stop();
    if (!hadKeys)
        return;
    // At once, so that a key typed right after the one that hid the panel
    // (Ctrl+S after Esc) reaches the main window's control, never the
    // hidden panel or a control on the way.
    QWidget* back = FKeysBack;
    if (!back || back->window() != FWindow || !back->isVisible() || !back->isEnabled()) {
        AppViews().FocusWorkingMap();
        back = FWindow->focusWidget() ? FWindow->focusWidget() : FWindow;
    }
    KzGiveKeysBackTo(back, panel);
}

// ------------------------------------------------------------------ layouts

QStringList TmtDockAreas::LayoutNames() const
{
    QStringList names;
    if (!QFileInfo::exists(FDesktopIni))
        return names;
    const TmtIniFile ini(FDesktopIni);
    for (const QString& s : ini.ReadSections())
        if (s != LastLayoutName && s != FullScreenLayoutName && ini.ValueExists(s, KeyState))
            names << s;
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool TmtDockAreas::SaveLayout(const QString& aName)
{
    const QString name = aName.trimmed();
    if (name.isEmpty())
        return false;
    TmtIniFile ini(FDesktopIni);
    ini.EraseSection(name);
    ini.WriteString(name, KeyState, QString::fromLatin1(FWindow->saveState(StateVersion).toBase64()));
    ini.WriteString(name, KeyGeometry, QString::fromLatin1(FWindow->saveGeometry().toBase64()));
    ini.WriteInteger(name, KeyTabPos, FTabs && FTabs->tabPosition() == QTabWidget::South ? 1 : 0);
    // A collapsed side keeps its remembered width; an open one gives its own.
    const int rpos = SideCollapsed(false) ? FRestorePos[1] : std::max(SideWidth(false), FRestorePos[1]);
    const int lpos = SideCollapsed(true) ? FRestorePos[0] : std::max(SideWidth(true), FRestorePos[0]);
    ini.WriteInteger(name, KeyRPos, rpos);
    ini.WriteInteger(name, KeyLPos, lpos);
    for (int side = 0; side < 3; ++side) {
        QStringList ids;
        for (const QPointer<QDockWidget>& d : FCollapsed[side])
            if (d)
                ids << d->objectName();
        if (!ids.isEmpty())
            ini.WriteString(name, KeyCollapsed[side], ids.join(QLatin1Char(',')));
    }
    // Minimised and maximised are the panels' own: the window's state keeps
    // their sizes only.
    QStringList states;
    for (QDockWidget* d : Sidebars())
        if (auto* panel = qobject_cast<TmtDockablePanel*>(d); panel && !panel->isFloating())
            states << panel->objectName() + u':' + QString::number(int(panel->PanelState()));
    ini.WriteString(name, KeyPanelStates, states.join(QLatin1Char(',')));
    if (!ini.TryUpdateFile())
        return false;
    if (name != LastLayoutName && name != FullScreenLayoutName)
        Q_EMIT LayoutsChanged();
    return true;
}

bool TmtDockAreas::LoadLayout(const QString& aName)
{
    if (aName.isEmpty() || !QFileInfo::exists(FDesktopIni))
        return false;
    const TmtIniFile ini(FDesktopIni);
    if (!ini.ValueExists(aName, KeyState))
        return false;
    const QByteArray state = QByteArray::fromBase64(ini.ReadString(aName, KeyState, QString()).toLatin1());
    QString damage;
    if (MtCheckMainWindowState(state, StateVersion, &damage) == TmtWindowStateVerdict::Damaged) {
        SetDamagedLayoutAside(aName, damage);
        return false;
    }
    // Sides collapsed now come back first, so that the state decides.
    for (int side = 0; side < 3; ++side) {
        for (const QPointer<QDockWidget>& d : FCollapsed[side])
            if (d)
                d->show();
        FCollapsed[side].clear();
    }
    // The panels' states before their sizes: a minimised panel is then a
    // title bar again, and the sizes saved with it fit.
    const QHash<QString, int> states = SavedPanelStates(ini.ReadString(aName, KeyPanelStates, QString()));
    ApplyPanelStates(states);
    const bool restored = FWindow->restoreState(state, StateVersion);
    // A panel that floated until now has its state from here on.
    ApplyPanelStates(states);
    // The layout's collapsed sides: their panels are hidden in the state.
    if (restored)
        for (int side = 0; side < 3; ++side)
            for (const QString& id : ini.ReadString(aName, KeyCollapsed[side], QString())
                                         .split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (QDockWidget* d = Sidebar(id);
                    d && !d->isFloating() && d->isHidden() && FWindow->dockWidgetArea(d) == SideAreas[side])
                    FCollapsed[side] << d;
    SyncCaptionStrips();
    if (!restored)
        return false;
    RefitDocks(FWindow);
    // A panel shown by the layout for the first time gets its form only now,
    // and the column shares its room anew: the saved sizes once more.
    bool formsCame = false;
    for (QDockWidget* d : Sidebars())
        if (FPendingForms.contains(d->objectName()) && EnsureSidebarForm(d))
            formsCame = true;
    if (formsCame) {
        RefitDocks(FWindow);
        FWindow->restoreState(state, StateVersion);
        RefitDocks(FWindow);
    }
    if (FTabs)
        FTabs->setTabPosition(
            ini.ReadInteger(aName, KeyTabPos, 0) == 1 ? QTabWidget::South : QTabWidget::North);
    if (ini.ValueExists(aName, KeyRPos))
        FRestorePos[1] = ini.ReadInteger(aName, KeyRPos, 0);
    if (ini.ValueExists(aName, KeyLPos))
        FRestorePos[0] = ini.ReadInteger(aName, KeyLPos, 0);
    return true;
}

QHash<QString, int> TmtDockAreas::SavedPanelStates(const QString& aText)
{
    QHash<QString, int> states;
    for (const QString& item : aText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int state = colon > 0 ? item.mid(colon + 1).toInt(&ok) : -1;
        if (ok && state >= TmtDockablePanel::dpsRestored && state <= TmtDockablePanel::dpsMaximized)
            states.insert(item.left(colon), state);
    }
    return states;
}

void TmtDockAreas::ApplyPanelStates(const QHash<QString, int>& aStates)
{
    // A maximised panel minimises its neighbours: those first, then every
    // other panel its own state.
    for (const TmtDockablePanel::TPanelState pass :
        { TmtDockablePanel::dpsMaximized, TmtDockablePanel::dpsMinimized, TmtDockablePanel::dpsRestored })
        for (auto it = aStates.cbegin(); it != aStates.cend(); ++it)
            if (auto* panel = qobject_cast<TmtDockablePanel*>(Sidebar(it.key()));
                panel && !panel->isFloating() && it.value() == pass && panel->PanelState() != pass)
                panel->SetPanelState(pass);
}

void TmtDockAreas::SetDamagedLayoutAside(const QString& aName, const QString& aWhy)
{
    // The file as it was goes beside it under a name of its own, then the
    // layout leaves desktop.ini, so that the next start does not meet it again.
    const QFileInfo ini(FDesktopIni);
    const QString kept = GetUniqueFileName(
        ini.absoluteDir().filePath(ini.completeBaseName() + QStringLiteral("-damaged.") + ini.suffix()));
    QString failure;
    try {
        QFile f(FDesktopIni);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(f.errorString());
        MmWriteBytesAtomically(kept, QStringLiteral("copy of the window layouts"),
            f.read(TmtIniFile::MaxFileBytes), TmtLinkPolicy::Refuse);
        TmtIniFile layouts(FDesktopIni);
        layouts.EraseSection(aName);
        if (!layouts.TryUpdateFile())
            throw Exception(QStringLiteral("%1 cannot be written").arg(FDesktopIni));
        if (aName != LastLayoutName && aName != FullScreenLayoutName)
            Q_EMIT LayoutsChanged();
    } catch (const Exception& e) {
        failure = e.Message();
    }
    // A translation whose placeholders do not fit falls back to the English.
    const auto text = [](const char* aKey, const char* aDefault, const QVariantList& aArgs) {
        try {
            return DelphiFormat(Lng(aKey, aDefault), aArgs);
        } catch (const Exception&) {
            return DelphiFormat(QString::fromUtf8(aDefault), aArgs);
        }
    };
    // Short enough for the notice in the screen's corner: the file names
    // without their folder (the copy lies beside desktop.ini).
    QString msg = text("lngDamagedUILayout",
        "The saved window layout was damaged (%s): the default layout is used.", { aWhy });
    msg += u' '
        + (failure.isEmpty()
                ? text("lngDamagedUILayoutKept", "The file is kept as %s.", { QFileInfo(kept).fileName() })
                : text("lngDamagedUILayoutNotKept", "It could not be set aside: %s", { failure }));
    if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
        g->ShowInfo(msg, QString(), 10);
}

bool TmtDockAreas::DeleteLayout(const QString& aName)
{
    if (aName.isEmpty() || !QFileInfo::exists(FDesktopIni))
        return false;
    TmtIniFile ini(FDesktopIni);
    if (!ini.HasSection(aName))
        return false;
    ini.EraseSection(aName);
    if (!ini.TryUpdateFile())
        return false;
    if (FCurrentDesktopName == aName)
        FCurrentDesktopName.clear();
    Q_EMIT LayoutsChanged();
    return true;
}

void TmtDockAreas::SetCurrentDesktopName(const QString& aName)
{
    FCurrentDesktopName = aName;
    if (!aName.isEmpty())
        LoadLayout(aName);
}

void TmtDockAreas::LoadStartLayout()
{
    TmmAppSetting& s = GetAppSetting();
    const bool outdated = s.SavedUILayoutVersion < TmmAppSetting::CurrentUILayoutVersion;
    if (outdated && QFileInfo::exists(FDesktopIni))
        Info(Lng("lngWontLoadSavedUILayout",
            "User-saved main window layout won't be loaded because new features were added"));
    if (outdated || !QFileInfo::exists(FDesktopIni) || !LoadLayout(LastLayoutName))
        ApplyFirstStartLayout();
}

void TmtDockAreas::ApplyFirstStartLayout()
{
    // The right column in its designed order; Filter and Metadata show,
    // Icons above them maximised (they keep their title bars).
    QList<QDockWidget*> right;
    for (const char* id : FirstStartRightColumn)
        if (QDockWidget* d = Sidebar(QLatin1String(id)); d && !d->isFloating())
            right << d;
    // Taken out first: added again, a dock would hold the panel twice.
    for (QDockWidget* d : right) {
        const bool hidden = d->isHidden();
        FWindow->removeDockWidget(d);
        FWindow->addDockWidget(Qt::RightDockWidgetArea, d);
        d->setHidden(hidden);
    }
    for (const char* id : { "pnlDocProperties", "pnlFilter", "pnlIconGroups" })
        if (QDockWidget* d = Sidebar(QLatin1String(id)); d && !d->isFloating())
            d->show();
    if (auto* icons = qobject_cast<TmtDockablePanel*>(Sidebar(QStringLiteral("pnlIconGroups")));
        icons && !icons->isFloating())
        icons->SetPanelState(TmtDockablePanel::dpsMaximized);
    RefitDocks(FWindow);
    ApplyDefaultWidths();
}

void TmtDockAreas::ApplyDefaultWidths()
{
    // A window manager may still size (or maximise) the window just shown:
    // the shares follow its size for a moment.
    if (!FDefaultWidthsFollow) {
        FDefaultWidthsFollow = true;
        FWindow->installEventFilter(this);
        QTimer::singleShot(1500, this, [this] {
            FDefaultWidthsFollow = false;
            FWindow->removeEventFilter(this);
        });
    }
    SetDefaultWidths();
}

void TmtDockAreas::SetDefaultWidths()
{
    // Fixed widths, whatever size the window has got by now: every first
    // start looks the same.
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (Qt::DockWidgetArea area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea })
        for (QDockWidget* d : DocksIn(area, true)) {
            docks << d;
            sizes << DefaultSideWidth;
        }
    if (!docks.isEmpty())
        FWindow->resizeDocks(docks, sizes, Qt::Horizontal);
}

void TmtDockAreas::SaveExitLayout()
{
    if (FFullScreen)
        SetFullScreen(false);
    if (SaveLayout(LastLayoutName))
        GetAppSetting().SavedUILayoutVersion = TmmAppSetting::CurrentUILayoutVersion;
}

// ------------------------------------------------------------------ full screen

void TmtDockAreas::SetFullScreen(bool aOn)
{
    if (aOn == FFullScreen)
        return;
    FFullScreen = aOn;
    if (aOn) {
        SaveLayout(FullScreenLayoutName);
        for (Qt::DockWidgetArea area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea })
            if (!SideCollapsed(area) && !DocksIn(area, true).isEmpty())
                CollapseSide(area);
        for (QToolBar* bar : FWindow->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<TmtDockCaptionStrip*>(bar))
                bar->hide();
        FWindow->showFullScreen();
        TmmAppSetting& s = GetAppSetting();
        if (s.FullScreenHotKeyHintShowCount < 3) {
            Info(GetLangStrFmt(QStringLiteral("s_MainForm_NowInFullScreen"), { FullScreenKeyText }));
            ++s.FullScreenHotKeyHintShowCount;
        }
    } else {
        FWindow->showNormal();
        const TmtIniFile ini(FDesktopIni);
        const QByteArray geometry
            = QByteArray::fromBase64(ini.ReadString(FullScreenLayoutName, KeyGeometry, QString()).toLatin1());
        if (!LoadLayout(FullScreenLayoutName)) {
            // Without the saved layout the toolbars and sides still come back.
            for (QToolBar* bar : FWindow->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
                if (!qobject_cast<TmtDockCaptionStrip*>(bar))
                    bar->show();
            for (Qt::DockWidgetArea area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea })
                if (SideCollapsed(area))
                    OpenSide(area);
        }
        if (!geometry.isEmpty())
            FWindow->restoreGeometry(geometry);
    }
}
