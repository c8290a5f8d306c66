#include "shell/chrome/mtDockAreasU.h"

#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/AppSettingU.h"
#include "platform/mtIniFileU.h"
#include "view/base/BaseForm.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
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
constexpr int DefaultSideWidth = 250;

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
    , FDesktopIni(aDesktopIni.isEmpty() ? TmtApp::GetDesktopIniFile() : aDesktopIni)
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

bool TmtDockAreas::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    const QEvent::Type type = aEvent->type();
    if (FDefaultWidthsFollow && aWatched == FWindow && type == QEvent::Resize)
        QTimer::singleShot(0, this, [this] {
            if (FDefaultWidthsFollow)
                SetDefaultWidths();
        });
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

int TmtDockAreas::SideWidth(bool aLeft) const
{
    int width = 0;
    for (QDockWidget* d : DocksIn(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, true))
        width = std::max(width, d->width());
    return width;
}

void TmtDockAreas::ShowSidebar(const QString& aId, bool aToggle)
{
    QDockWidget* dock = Sidebar(aId);
    if (!dock)
        return;
    // A dock that just lost or gained a panel is settled first.
    RunDockCheck();
    const Qt::DockWidgetArea area = FWindow->dockWidgetArea(dock);
    const bool left = area == Qt::LeftDockWidgetArea;
    if (!dock->isFloating() && (left || area == Qt::RightDockWidgetArea) && SideCollapsed(left))
        OpenSide(left);
    auto* panel = qobject_cast<TmtDockablePanel*>(dock);
    // The only panel of its dock: hidden when it shows maximised, else it
    // comes up maximised.
    if (aToggle && !dock->isFloating() && !dock->isHidden()
        && DocksIn(area, true) == QList<QDockWidget*> { dock }) {
        if (!panel || panel->PanelState() == TmtDockablePanel::dpsMaximized) {
            dock->hide();
            return;
        }
        panel->SetPanelState(TmtDockablePanel::dpsMaximized);
    }
    dock->show();
    dock->raise();
    if (panel && !dock->isFloating() && panel->IsMinimized())
        panel->SetPanelState(TmtDockablePanel::dpsRestored);
    EnsureSidebarForm(dock);
    if (dock->isFloating()) {
        dock->resize(std::max(dock->width(), 150), std::max(dock->height(), 150));
        return;
    }
    // A side narrower than usable gets its restore position back.
    if ((left || area == Qt::RightDockWidgetArea) && dock->width() < 30) {
        const int pos = FRestorePos[left ? 0 : 1];
        FWindow->resizeDocks({ dock }, { pos > 0 ? pos : DefaultSideWidth }, Qt::Horizontal);
    }
}

void TmtDockAreas::CollapseSide(bool aLeft)
{
    const int side = aLeft ? 0 : 1;
    FRestorePos[side] = SideWidth(aLeft);
    FCollapsed[side].clear();
    for (QDockWidget* d : DocksIn(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, true)) {
        FCollapsed[side] << d;
        d->hide();
    }
}

void TmtDockAreas::OpenSide(bool aLeft)
{
    const int side = aLeft ? 0 : 1;
    QList<QDockWidget*> shown;
    for (const QPointer<QDockWidget>& d : FCollapsed[side])
        if (d) {
            d->show();
            shown << d;
        }
    FCollapsed[side].clear();
    if (shown.isEmpty())
        return;
    const int width = FRestorePos[side] >= 1 ? FRestorePos[side] : DefaultSideWidth;
    FWindow->resizeDocks({ shown.first() }, { width }, Qt::Horizontal);
}

bool TmtDockAreas::ToggleDockedSidebars(bool aLeft)
{
    if (SideCollapsed(aLeft)) {
        OpenSide(aLeft);
        return true;
    }
    if (DocksIn(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, true).isEmpty()) {
        Info(Lng("lngNoDockedPanels", "No docked panels on this side"));
        return false;
    }
    CollapseSide(aLeft);
    TmtApp::Instance().FocusWorkingMap();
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

void TmtDockAreas::EnlargeFloatingPanel(QDockWidget* aPanel, double aFactor)
{
    if (!aPanel || !aPanel->isFloating() || aFactor <= 0)
        return;
    UndoEnlarge(aPanel);
    const QSize size = aPanel->size();
    aPanel->resize(int(size.width() * aFactor), int(size.height() * aFactor));
    FEnlargeTag.insert(aPanel->objectName(), int(aFactor * 10000));
}

void TmtDockAreas::UndoEnlarge(QDockWidget* aPanel)
{
    if (!aPanel)
        return;
    const int tag = FEnlargeTag.take(aPanel->objectName());
    if (tag <= 0 || !aPanel->isFloating())
        return;
    const double factor = tag / 10000.0;
    const QSize size = aPanel->size();
    aPanel->resize(int(size.width() / factor), int(size.height() / factor));
}

void TmtDockAreas::HideFloatingPanels(QDockWidget* aKeep)
{
    for (QDockWidget* d : Sidebars())
        if (d != aKeep && d->isFloating() && !d->isHidden() && !NonAutoHideIds.contains(d->objectName()))
            d->hide();
}

bool TmtDockAreas::ClampFloatingPanelIntoWorkArea(QDockWidget* aPanel, const QSize& aMinSize)
{
    QScreen* screen = aPanel->screen() ? aPanel->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect work = screen->availableGeometry();
    const QSize old = aPanel->size();
    QSize size = old.boundedTo(work.size()).expandedTo(aMinSize);
    if (size != old)
        aPanel->resize(size);
    return size.width() < old.width() || size.height() < old.height();
}

void TmtDockAreas::PlaceFloatingPanelAtTopic(QDockWidget* aPanel, const QRect& aTopic, bool aScheduler)
{
    if (!aPanel || !aPanel->isFloating() || !aTopic.isValid())
        return;
    QScreen* screen = QGuiApplication::screenAt(aTopic.center());
    if (!screen)
        screen = FWindow->screen() ? FWindow->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const QSize size = aPanel->frameGeometry().size();
    int x = aTopic.left();
    if (x + size.width() > work.right() + 1)
        x = work.right() + 1 - size.width();
    int y = aTopic.bottom() + 1;
    if (y + size.height() > work.bottom() + 1)
        y = aTopic.top() - size.height() + (aScheduler ? 4 : 0);
    aPanel->move(std::max(0, x), std::max(0, y));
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
    if (state.isEmpty())
        return false;
    // Sides collapsed now come back first, so that the state decides.
    for (int side = 0; side < 2; ++side) {
        for (const QPointer<QDockWidget>& d : FCollapsed[side])
            if (d)
                d->show();
        FCollapsed[side].clear();
    }
    if (!FWindow->restoreState(state, StateVersion))
        return false;
    if (FTabs)
        FTabs->setTabPosition(
            ini.ReadInteger(aName, KeyTabPos, 0) == 1 ? QTabWidget::South : QTabWidget::North);
    if (ini.ValueExists(aName, KeyRPos))
        FRestorePos[1] = ini.ReadInteger(aName, KeyRPos, 0);
    if (ini.ValueExists(aName, KeyLPos))
        FRestorePos[0] = ini.ReadInteger(aName, KeyLPos, 0);
    return true;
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
    if (outdated || !QFileInfo::exists(FDesktopIni)) {
        ApplyDefaultWidths();
        return;
    }
    LoadLayout(LastLayoutName);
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
    const int width = FWindow->width();
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (const auto& [area, share] :
        { std::pair { Qt::RightDockWidgetArea, 4 }, std::pair { Qt::LeftDockWidgetArea, 5 } })
        for (QDockWidget* d : DocksIn(area, true)) {
            docks << d;
            sizes << std::max(DefaultSideWidth * 4 / 5, width / share);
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
        for (bool left : { true, false })
            if (!SideCollapsed(left)
                && !DocksIn(left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, true).isEmpty())
                CollapseSide(left);
        for (QToolBar* bar : FWindow->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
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
                bar->show();
            for (bool left : { true, false })
                if (SideCollapsed(left))
                    OpenSide(left);
        }
        if (!geometry.isEmpty())
            FWindow->restoreGeometry(geometry);
    }
}

// ------------------------------------------------------------------ tray

bool TmtDockAreas::TrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TmtDockAreas::MinimizeToTray()
{
    if (!TrayAvailable()) {
        FWindow->showMinimized();
        return;
    }
    if (!FTray) {
        FTray = new QSystemTrayIcon(qApp->windowIcon(), this);
        connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason aReason) {
            if (aReason == QSystemTrayIcon::Trigger || aReason == QSystemTrayIcon::DoubleClick)
                RestoreMainForm();
        });
    }
    FTray->setToolTip(TmtApp::AppTitle());
    FTray->show();
    FWindow->hide();
    FInTray = true;
    LastTrayMessage = GetLangStrFmt(QStringLiteral("sTrayIcon"), { TmtApp::AppTitle() });
    LastTrayMessageMs = TrayMessageMs;
    FTray->showMessage(TmtApp::AppTitle(), LastTrayMessage, QSystemTrayIcon::Information, TrayMessageMs);
}

void TmtDockAreas::RestoreMainForm()
{
    if (FInTray) {
        FWindow->show();
        if (FTray)
            FTray->hide();
        FInTray = false;
    }
    if (FWindow->isMinimized())
        FWindow->showNormal();
    FWindow->raise();
    FWindow->activateWindow();
}
