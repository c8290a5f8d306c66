#include "shell/MainFormU.h"

#include "kz/KzHtmlUtils.h"
#include "shell/options/DelDesktopU.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/SaveDesktopU.h"
#include "shell/options/mtToolbarCustomizeU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/widgets/KzFocusedFormChangeIntercepterU.h"
#include "kz/widgets/mtHelperCtrlU.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/settings/AppSettingU.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/mtAppSidebarsU.h"
#include "panels/notes/NotesSidebar.h"
#include "platform/mtStartupTraceU.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/SearchMapForm.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtKeyHandoverU.h"
#include "shell/chrome/mtKeyRouteU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/chrome/mtMenuKeysU.h"
#include "shell/chrome/mtRecentMapsU.h"
#include "shell/chrome/mtSamplesMenuU.h"
#include "shell/chrome/mtTabMenuU.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "shell/start/WelcomeForm.h"
#include "view/base/BaseForm.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

TfrmMain::TfrmMain(QWidget* aParent)
    : QMainWindow(aParent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Forms (the sidebars among them) hear when the focus enters or leaves them.
    TKzFocusedFormChangeIntercepter::GetInst().InstallIntercepter();
    FPcTabs = new QTabWidget(this);
    FPcTabs->setObjectName(QStringLiteral("pcTabs"));
    FPcTabs->setTabsClosable(true);
    FPcTabs->setDocumentMode(true);
    FPcTabs->setMovable(true);
    FPcTabs->setFocusPolicy(Qt::NoFocus);
    FPcTabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(FPcTabs);
    connect(FPcTabs, &QTabWidget::currentChanged, this, &TfrmMain::ActiveTabChanged);
    connect(FPcTabs, &QTabWidget::tabCloseRequested, this, &TfrmMain::TabCloseRequested);

    FBusyBar = new QProgressBar(this);
    FBusyBar->setObjectName(QStringLiteral("pbBusy"));
    FBusyBar->setRange(0, 0);
    FBusyBar->setMaximumWidth(160);
    FBusyBar->hide();
    statusBar()->addPermanentWidget(FBusyBar);
    FLoadBar = new QProgressBar(this);
    FLoadBar->setObjectName(QStringLiteral("pbLoad"));
    FLoadBar->setRange(0, 100);
    FLoadBar->setMaximumWidth(240);
    FLoadBar->hide();
    statusBar()->addPermanentWidget(FLoadBar);

    FDocks = new TmtDockAreas(this, FPcTabs);
    connect(FDocks, &TmtDockAreas::LayoutsChanged, this, &TfrmMain::FillDesktopMenus);
    FRecent = new TmtRecentMaps(QString(), this);

    resize(1200, 800);
    UpdateWindowTitle();
    qApp->installEventFilter(this);
    // The keys come back to this window when another window of the program goes.
    new TmtKeysBackWatch(this, this);
    // A menu key opens the menu of the part of the window that has the keys.
    new TmtMenuKeys(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { RequestActionsUpdate(); });
}

TfrmMain::~TfrmMain()
{
    TKzFocusedFormChangeIntercepter::GetInst().UninstallIntercepter();
    qApp->removeEventFilter(this);
    // Focus moves while the widgets go; this window no longer answers then.
    disconnect(qApp, nullptr, this, nullptr);
    // Containers free their maps; the controller must not see them meanwhile,
    // nor may a panel that hides as the window goes write into them (the
    // notes write their text into their topic when their panel hides).
    disconnect(FPcTabs, nullptr, this, nullptr);
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        disconnect(dock, nullptr, this, nullptr);
    while (FPcTabs->count() > 0) {
        QWidget* page = FPcTabs->widget(0);
        FPcTabs->removeTab(0);
        delete page;
    }
}

void TfrmMain::SetActions(TfrmActions* aActions)
{
    FActions = aActions;
    if (!aActions)
        return;
    if (FMenus) {
        // Built again: the old toolbars go with the old menus (the menus
        // first, which watch the toolbars' boxes).
        const QList<QToolBar*> bars = FMenus->Toolbars();
        delete FMenus;
        qDeleteAll(bars);
    }
    FMenus = new TmtMainMenus(this, aActions);
    FMenus->OnFocusMap = [this] { FocusWorkingMap(); };
    FMenus->Build();
    {
        const QString samples = FSamples ? FSamples->Folder() : QString();
        delete FSamples;
        FSamples = new TmtSamplesMenus(menuBar(), FMenus->ToolbarStandard(), samples, this);
    }
    FRecent->SetMenus({ FMenus->RecentMapsMenu(), FMenus->ToolbarRecentMapsMenu() });
    FRecent->LoadMruList(true);
    connect(FMenus->MiniToTrayItem(), &QAction::triggered, this, &TfrmMain::MinimizeToTray);
    if (QAction* full = aActions->Action(QStringLiteral("actViewToggleFullScreen")))
        FDocks->FullScreenKeyText = full->shortcut().toString(QKeySequence::NativeText);
    FillDesktopMenus();
    UpdateControlHints();
    QMenu* viewMenu = menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
    FOpenedMaps = (viewMenu ? viewMenu : menuBar()->addMenu(QStringLiteral("&Window")))
                      ->addMenu(QStringLiteral("Opened &Maps"));
    FOpenedMaps->setObjectName(QStringLiteral("submiOpenedMaps"));
    connect(FOpenedMaps, &QMenu::aboutToShow, aActions, &TfrmActions::UpdateActions);
    for (const char* n : { "actNextTab", "actPrevTab" })
        if (QAction* a = aActions->Action(QString::fromLatin1(n)))
            FOpenedMaps->addAction(a);
    FOpenedMaps->addSeparator();
    RefreshOpenedMapsMenu();
    delete FTabMenu;
    FTabMenu = new TmtTabMenu(FPcTabs, aActions, FOpenedMaps, this);
    FMenus->EnsureUniqueAccessKeys();
    aActions->RequestUpdate();
}

void TfrmMain::RequestActionsUpdate()
{
    if (FActions)
        FActions->RequestUpdate();
}

// ------------------------------------------------------------------ tabs

TfrmMMViewCntr* TfrmMain::ViewCntrAt(int aIndex) const
{
    return qobject_cast<TfrmMMViewCntr*>(FPcTabs->widget(aIndex));
}

TfrmMMViewCntr* TfrmMain::ActiveViewCntr() const { return ViewCntrAt(FPcTabs->currentIndex()); }

int TfrmMain::GetTabCount() const { return FPcTabs->count(); }

IMMViewCntr* TfrmMain::GetTabViewCntr(int aIndex) const { return ViewCntrAt(aIndex); }

int TfrmMain::GetActiveTabIndex() const { return FPcTabs->currentIndex(); }

void TfrmMain::SetActiveTabIndex(int aIndex)
{
    if (aIndex >= 0 && aIndex < FPcTabs->count())
        ShowTab(aIndex);
}

void TfrmMain::ShowTab(int aIndex)
{
    FPcTabs->setCurrentIndex(aIndex);
    if (FPcTabs->currentIndex() == aIndex)
        return;
    // The tab bar keeps its current tab while one is dragged (until the
    // button is let go). A map opened or chosen meanwhile (Ctrl+N pressed
    // with a tab in hand) ends the drag where the tab is, as letting go
    // there would, and comes to the front.
    QTabBar* bar = FPcTabs->tabBar();
    const QPoint at = bar->mapFromGlobal(QCursor::pos());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(bar->mapToGlobal(at)),
        Qt::LeftButton, Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(bar, &release);
    FPcTabs->setCurrentIndex(aIndex);
}

int TfrmMain::FindTab(const IMMViewCntr* aViewCntr) const
{
    for (int i = 0; i < FPcTabs->count(); ++i)
        if (static_cast<const IMMViewCntr*>(ViewCntrAt(i)) == aViewCntr && aViewCntr)
            return i;
    return -1;
}

bool TfrmMain::AddDocToPageControl(TMindMap* aDoc)
{
    if (!aDoc)
        return false;
    TmtStartupTrace::Mark("read");
    // The caller owns the map until the tab holds it: a container that
    // cannot be made hands it back, and the failure goes to the caller.
    std::unique_ptr<TMindMap> owner(aDoc);
    TfrmMMViewCntr* cntr = nullptr;
    try {
        cntr = new TfrmMMViewCntr(nullptr, owner, this, TfrmMMViewCntr::TGiveBackOnFailure());
    } catch (...) {
        (void)owner.release();
        throw;
    }
    cntr->OnMapNotified = [this] { RequestActionsUpdate(); };
    const int index = FPcTabs->addTab(cntr, cntr->TabCaption());
    FPcTabs->setTabToolTip(index, TKzHtmlUtils::PlainToolTip(aDoc->GetFileName()));
    ShowTab(index);
    // (A view shown for the first time centres its map itself.)
    if (TfrmMMView* view = cntr->GetMindMapView(); view && cntr->IsMindMapViewActive() && view->isVisible())
        view->CenterMapInScrollBox();
    TmtStartupTrace::Mark("view");
    RefreshOpenedMapsMenu();
    UpdateWindowTitle();
    ShowHideWelcomePage(false, false);
    FocusWorkingMap();
    RequestActionsUpdate();
    return true;
}

void TfrmMain::RemoveMapTab(IMMViewCntr* aViewCntr)
{
    const int index = FindTab(aViewCntr);
    if (index < 0)
        return;
    TfrmMMViewCntr* cntr = ViewCntrAt(index);
    FPcTabs->removeTab(index);
    delete cntr; // frees the map
    RefreshOpenedMapsMenu();
    UpdateWindowTitle();
    RequestActionsUpdate();
}

bool TfrmMain::SetTabCaption(IMMViewCntr* aViewCntr, const QString& aCaption)
{
    const int index = FindTab(aViewCntr);
    if (index < 0)
        return false;
    TfrmMMViewCntr* cntr = ViewCntrAt(index);
    cntr->SetTabCaption(aCaption);
    FPcTabs->setTabText(index, aCaption);
    FPcTabs->setTabIcon(
        index, cntr->FilterMarkShown() ? style()->standardIcon(QStyle::SP_FileDialogDetailedView) : QIcon());
    FPcTabs->setTabToolTip(index, TKzHtmlUtils::PlainToolTip(cntr->MindMapPtr()->GetFileName()));
    RefreshOpenedMapsMenu();
    if (index == FPcTabs->currentIndex())
        UpdateWindowTitle();
    return true;
}

void TfrmMain::RefreshOpenedMapsMenu()
{
    if (!FOpenedMaps)
        return;
    for (QAction* a : FOpenedMaps->actions())
        if (a->property("brcMapTab").isValid())
            FOpenedMaps->removeAction(a), a->deleteLater();
    for (int i = 0; i < FPcTabs->count(); ++i) {
        QAction* a = FOpenedMaps->addAction(FPcTabs->tabText(i));
        a->setProperty("brcMapTab", i);
        QPointer<QWidget> page = FPcTabs->widget(i);
        connect(a, &QAction::triggered, this, [this, page] {
            if (page)
                SetActiveTabIndex(FPcTabs->indexOf(page));
        });
    }
}

void TfrmMain::ActiveTabChanged(int aIndex)
{
    try {
        if (TfrmMMViewCntr* cntr = ViewCntrAt(aIndex)) {
            cntr->MindMapPtr()->NotifyBecomeActive();
            cntr->FocusActiveView();
            if (!cntr->MindMapPtr()->GetFileName().isEmpty())
                SelectProjectFolderItem(cntr->MindMapPtr()->GetFileName());
        }
        UpdateWindowTitle();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.ActiveTabChanged"));
    }
    RequestActionsUpdate();
}

void TfrmMain::TabCloseRequested(int aIndex)
{
    try {
        if (aIndex != FPcTabs->currentIndex())
            SetActiveTabIndex(aIndex);
        AppDocs().CloseActiveViewDocument();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.TabClosing"));
    }
}

void TfrmMain::UpdateWindowTitle()
{
    const int index = FPcTabs->currentIndex();
    if (index >= 0)
        setWindowTitle(
            QStringLiteral("[") + FPcTabs->tabText(index) + QStringLiteral("] - ") + TmtAppPaths::AppTitle());
    else
        setWindowTitle(TmtAppPaths::AppTitle());
}

void TfrmMain::FocusWorkingMap()
{
    if (TfrmMMViewCntr* cntr = ActiveViewCntr())
        cntr->FocusActiveView();
}

TfrmWelcomePanel* TfrmMain::WelcomePanel() const { return FWelcomePanel.data(); }

void TfrmMain::ShowHideWelcomePage(bool aShow, bool aShowTutorialHint)
{
    FWelcomeVisible = FCanShowWelcomePage && (aShow || FPcTabs->count() == 0);
    if (!FWelcomePanel && FWelcomeVisible && FActions) {
        FWelcomePanel = new TfrmWelcomePanel(FPcTabs, FActions, FRecent);
        FWelcomePanel->OnHideRequested = [this] { ShowHideWelcomePage(false, false); };
    }
    if (!FWelcomePanel)
        return;
    const bool wasShown = FWelcomePanel->isVisible();
    FWelcomePanel->ShowHide(FWelcomeVisible, aShowTutorialHint);
    // The page going gives the keys to the working map, as a press on its
    // canvas does (Qt would hand them to the next control in the chain: a
    // toolbar's box).
    if (wasShown && !FWelcomeVisible)
        FocusWorkingMap();
}

bool TfrmMain::InsertTextIntoFocusedEditor(const QString& aText)
{
    auto* editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    if (!editor || editor->isReadOnly() || editor->window() != this)
        return false;
    editor->insertPlainText(aText);
    return true;
}

void TfrmMain::ShowBusyIndicator(bool aBusy)
{
    FBusyBar->setVisible(aBusy);
    if (aBusy)
        repaint();
}

void TfrmMain::ShowLoadProgress(const QString& aFileName, int aPercent)
{
    if (aPercent < 0) {
        if (FLoadBar->isVisible()) {
            FLoadBar->hide();
            statusBar()->clearMessage();
        }
        return;
    }
    const int value = std::clamp(aPercent, 0, 100);
    if (FLoadBar->isVisible() && FLoadBar->value() == value)
        return;
    if (!FLoadBar->isVisible()) {
        // This bar says more than the busy one beside it.
        FBusyBar->hide();
        statusBar()->showMessage(
            GetLangStrFmt(QStringLiteral("sOpeningMap"), { QFileInfo(aFileName).fileName() }));
        FLoadBar->show();
    }
    FLoadBar->setValue(value);
    // The opening holds the event loop: the status bar is painted now.
    if (isVisible())
        statusBar()->repaint();
}

void TfrmMain::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ------------------------------------------------------------------ bounds and closing

void TfrmMain::ApplySavedBounds()
{
    const TmmAppSetting& s = GetAppSetting();
    // Bounds never saved (the settings' defaults) or lying mostly off every
    // screen give way to the first-start placement: most of the available
    // screen, centred on it.
    const QRect saved(s.MainFormPos.cx, s.MainFormPos.cy, s.MainFormSize.cx, s.MainFormSize.cy);
    const bool neverSaved = saved == QRect(800, 800, 800, 800);
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(saved);
        onScreen = onScreen
            || qint64(shown.width()) * shown.height() * 2 >= qint64(saved.width()) * saved.height();
    }
    if (!neverSaved && onScreen && saved.width() > 200 && saved.height() > 150) {
        move(saved.topLeft());
        resize(saved.size());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        const QSize size(avail.width() * 85 / 100, avail.height() * 85 / 100);
        resize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    if (s.MainFormMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::SaveBounds()
{
    TmmAppSetting& s = GetAppSetting();
    s.MainFormMaximized = isMaximized();
    if (!isMaximized()) {
        s.MainFormPos = { x(), y() };
        s.MainFormSize = { width(), height() };
    }
    s.SaveToFile();
}

void TfrmMain::showEvent(QShowEvent* aEvent)
{
    QMainWindow::showEvent(aEvent);
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The sidebars docked before the first show take their saved places.
    QTimer::singleShot(0, this, [this] {
        try {
            FDocks->LoadStartLayout();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMain.LoadLayout"));
        }
    });
}

void TfrmMain::closeEvent(QCloseEvent* aEvent)
{
    bool canClose = false;
    try {
        FCanShowWelcomePage = false;
        canClose = AppDocs().CloseAllDocuments();
        FCanShowWelcomePage = !canClose;
        if (!canClose)
            ShowHideWelcomePage(false, false);
        else {
            // Full screen ends first, so that the bounds saved are the normal ones.
            FDocks->SaveExitLayout();
            FRecent->SaveMruList();
            SaveBounds();
        }
    } catch (...) {
        FCanShowWelcomePage = true;
        KzReportCurrentException(QStringLiteral("TfrmMain.CloseQuery"));
        canClose = false;
    }
    if (canClose) {
        aEvent->accept();
        Q_EMIT Closed();
    } else
        aEvent->ignore();
}

// ------------------------------------------------------------------ keys

bool TfrmMain::OfferKeyToView(QObject* aWatched, QKeyEvent* aEvent)
{
    TfrmMMViewCntr* cntr = ActiveViewCntr();
    TfrmMMView* view = cntr && cntr->IsMindMapViewActive() ? cntr->GetMindMapView() : nullptr;
    if (!view || (aWatched != view->sbClient() && aWatched != view->sbClient()->viewport()))
        return false;
    FSwallowKey = aEvent->key();
    FSwallowTarget = aWatched;
    bool handled = false;
    try {
        handled = view->HandleKeyEvent(aEvent);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMMView.KeyDown"));
        handled = true;
    }
    if (handled)
        RequestActionsUpdate();
    return handled;
}

bool TfrmMain::StepTabByKey(QWidget* aFocus, QKeyEvent* aEvent)
{
    const int step = TmtKeyRoute::TabStepOf(aEvent);
    if (step == 0 || !ActiveViewCntr() || !IsOwnWindow(aFocus->window()))
        return false;
    aEvent->accept();
    FSwallowKey = aEvent->key();
    FSwallowTarget = aFocus;
    if (FPcTabs->count() < 2)
        return true;
    try {
        // A caption being typed is stored and its editor closed, as leaving
        // the editor does, before its map goes out of sight.
        if (IMMView* view = TmtApp::Instance().ActiveMindMapView(); view && view->GetIsEditingText())
            view->EndEditTopicCaption(true);
        TmtHelperWidgets::SelectNextTab(FPcTabs, step);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.SelectNextTab"));
    }
    RequestActionsUpdate();
    return true;
}

bool TfrmMain::IsOwnWindow(const QWidget* aWindow) const
{
    if (aWindow == this)
        return true;
    const auto* dock = qobject_cast<const QDockWidget*>(aWindow);
    return dock && dock->isFloating() && dock->parentWidget() && dock->parentWidget()->window() == this;
}

TmtKeyWay TfrmMain::KeyWayOf(const QWidget* aFocus) const
{
    const TfrmMMViewCntr* cntr = ActiveViewCntr();
    const TmtKeyPlace place = TmtKeyRoute::PlaceOf(aFocus, this, FPcTabs,
        cntr ? cntr->DocEditorTabs() : nullptr, cntr ? cntr->SearchMapForm() : nullptr);
    return TmtKeyRoute::WayOf(cntr != nullptr, place);
}

bool TfrmMain::RunWindowKey(QWidget* aFocus, QKeyEvent* aEvent, bool aOverride)
{
    bool matched = false;
    bool ran = false;
    try {
        ran = FMenus->Dispatch(TmtKeyRoute::SequenceOf(aEvent), &matched);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.ShortCut"));
        ran = true;
    }
    if (!matched)
        return false;
    aEvent->accept();
    if (ran) {
        if (aOverride) {
            // The key press that follows is used up.
            FSwallowKey = aEvent->key();
            FSwallowTarget = aFocus;
        }
        RequestActionsUpdate();
    }
    return true;
}

bool TfrmMain::DispatchShortcut(QWidget* aFocus, QKeyEvent* aEvent)
{
    if (!FMenus || !aFocus || !IsOwnWindow(aFocus->window()) || TmtKeyRoute::IsModifierKey(aEvent->key()))
        return false;
    // The control's own keys (an editor's Delete, Ctrl+C, Ctrl+Z...) are its
    // own: it is asked first, past the filters.
    if (!aFocus->isWindow() && TmtKeyRoute::ControlClaims(aFocus, aEvent))
        return false;
    if (KeyWayOf(aFocus) != TmtKeyWay::Menus) {
        // The control has the key, as a key press (with no map open what it
        // leaves unused comes back to this window, eventFilter). Neither
        // that nor a key it refuses goes to Qt's shortcuts.
        if (TmtKeyRoute::ControlRefuses(aFocus, aEvent)
            || FMenus->CarriesKey(TmtKeyRoute::SequenceOf(aEvent))) {
            aEvent->accept();
            return true;
        }
        return false;
    }
    return RunWindowKey(aFocus, aEvent, true);
}

bool TfrmMain::TakeUnusedKey(QWidget* aWindow, QKeyEvent* aEvent)
{
    // The key press climbed from the focused control to its window: no
    // control on the way used it. (A key sent to a window of its own, with
    // no control of it focused, is not a person's key there: a key handed
    // on to a pop-up that does not have the keyboard yet.)
    QWidget* focus = QApplication::focusWidget();
    if (!FMenus || !focus || focus == aWindow || focus->window() != aWindow || !IsOwnWindow(aWindow)
        || KeyWayOf(focus) != TmtKeyWay::ControlThenMenus || TmtKeyRoute::IsModifierKey(aEvent->key())
        || TmtKeyRoute::IsPlainKey(aEvent) || TmtKeyRoute::ControlRefuses(focus, aEvent))
        return false;
    return RunWindowKey(focus, aEvent, false);
}

bool TfrmMain::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    switch (aEvent->type()) {
    case QEvent::ShortcutOverride: {
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        // Offered once, to the focused control (the event climbs to its
        // parents), or to this window when no control has the focus.
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus ? focus : this;
        if (aWatched != target)
            return false;
        FSwallowTarget = nullptr;
        if (StepTabByKey(target, ke))
            return true;
        if (OfferKeyToView(aWatched, ke)) {
            ke->accept();
            return true;
        }
        return DispatchShortcut(target, ke);
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        // The view was offered this key already (as a shortcut override). On a
        // real display the key press goes to the widget that has the focus by
        // then: the caption editor the key opened, which must not get it twice.
        if (FSwallowTarget && ke->key() == FSwallowKey
            && (aWatched == FSwallowTarget || aWatched == QApplication::focusWidget())) {
            FSwallowTarget = nullptr;
            return true;
        }
        if (aWatched->isWidgetType() && static_cast<QWidget*>(aWatched)->isWindow())
            return TakeUnusedKey(static_cast<QWidget*>(aWatched), ke);
        return false;
    }
    default:
        return false;
    }
}

// ------------------------------------------------------------------ chrome

void TfrmMain::LoadMruList(bool aReload) { FRecent->LoadMruList(aReload); }

void TfrmMain::AddToMruList(const QString& aFileName) { FRecent->Add(aFileName); }

bool TfrmMain::SimulateUserOpenAFile(const QString& aFileName, bool aWarn)
{
    return FRecent->SimulateUserOpenAFile(aFileName, aWarn);
}

QDockWidget* TfrmMain::AddSidebar(
    const QString& aId, const QString& aCaption, QWidget* aWidget, Qt::DockWidgetArea aArea)
{
    QDockWidget* dock = FDocks->AddSidebar(aId, aCaption, aWidget, aArea);
    // The notes go into their topic when their panel hides (a click into the
    // map hides a floating one).
    if (dock && aId == QLatin1String(NotesSidebarId) && !dock->property("brcNotesHideHooked").toBool()) {
        dock->setProperty("brcNotesHideHooked", true);
        connect(dock, &QDockWidget::visibilityChanged, this, [](bool aVisible) {
            if (TfrmNotesSidebar* notes = TfrmNotesSidebar::AccessInstance(0); notes && !aVisible)
                notes->WriteNotesToTopic();
        });
    }
    return dock;
}

void TfrmMain::PopUpPanelAtTopic(QDockWidget* aDock, const QSize& aMinSize)
{
    FDocks->HideFloatingPanels(aDock);
    // A caption being typed is kept before the pop-up takes the keys.
    if (IMMView* view = TmtApp::Instance().ActiveMindMapView(); view && view->GetIsEditingText())
        view->EndEditTopicCaption(true);
    FDocks->ClampFloatingPanelIntoWorkArea(aDock, aMinSize);
    TfrmMMViewCntr* cntr = ActiveViewCntr();
    const TRect r = cntr ? cntr->GetSelectedTopicScreenRect() : EmptyRect;
    if (r.Left == EmptyRect.Left && r.Top == EmptyRect.Top)
        return;
    const bool scheduler = cntr && !cntr->IsMindMapViewActive() && !cntr->IsOutlineViewActive();
    QRect topic(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    // A topic scrolled out of sight: the pop-up goes to the edge of the map
    // in sight nearest to it.
    if (const QRect shown(cntr->mapToGlobal(QPoint(0, 0)), cntr->size());
        shown.isValid() && !shown.intersects(topic))
        topic.moveTo(
            std::clamp(topic.left(), shown.left(), std::max(shown.left(), shown.right() + 1 - topic.width())),
            std::clamp(topic.top(), shown.top(), std::max(shown.top(), shown.bottom() + 1 - topic.height())));
    FDocks->PlaceFloatingPanelAtTopic(aDock, topic, scheduler);
}

void TfrmMain::EnlargeFloatingNotesPanel(double aFactor)
{
    QDockWidget* dock = FDocks->Sidebar(QLatin1String(NotesSidebarId));
    if (dock && dock->isFloating())
        FDocks->EnlargeFloatingPanel(dock, aFactor);
}

bool TfrmMain::FullScreen() const { return FDocks->FullScreen(); }

void TfrmMain::SetFullScreen(bool aOn) { FDocks->SetFullScreen(aOn); }

bool TfrmMain::ToggleDockedSidebars(bool aLeft) { return FDocks->ToggleDockedSidebars(aLeft); }

void TfrmMain::MinimizeToTray() { FDocks->MinimizeToTray(); }

void TfrmMain::RestoreMainForm() { FDocks->RestoreMainForm(); }

QString TfrmMain::CurrentDesktopName() const { return FDocks->CurrentDesktopName(); }

void TfrmMain::SetCurrentDesktopName(const QString& aName) { FDocks->SetCurrentDesktopName(aName); }

void TfrmMain::UpdateControlHints()
{
    if (!FMenus)
        return;
    QString hint = GetLangStr(QStringLiteral("lngHintSystemTray"));
    if (const uint32_t key = GetAppSetting().TrayIconHotKey; key != 0)
        hint += QStringLiteral(" (") + TmtHotKeyManager::HotKeyToText(key) + QLatin1Char(')');
    FMenus->MiniToTrayItem()->setToolTip(hint);
    FMenus->MiniToTrayItem()->setStatusTip(hint);
}

void TfrmMain::FillDesktopMenus()
{
    if (!FMenus)
        return;
    const QStringList names = FDocks->LayoutNames();
    for (QMenu* menu : { FMenus->DesktopMenu(), FMenus->LayoutMenu() }) {
        if (!menu)
            continue;
        menu->clear();
        for (const QString& name : names) {
            QAction* a = menu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
            a->setData(name);
            connect(a, &QAction::triggered, this, [this, name] { SetCurrentDesktopName(name); });
        }
        // Both menus offer saving and deleting layouts too (so the Layout
        // menu is never empty).
        if (FActions) {
            menu->addSeparator();
            for (const char* n : { "actViewSaveDesktop", "actViewDeleteDesktop" })
                if (QAction* a = FActions->Action(QString::fromLatin1(n)))
                    menu->addAction(a);
        }
    }
}

// ------------------------------------------------------------------ sidebars and dialogs

void TfrmMain::ShowNotesPanel(bool aShow, bool aFocus)
{
    QDockWidget* dock = FDocks->Sidebar(QLatin1String(NotesSidebarId));
    if (!dock)
        return;
    if (!aShow) {
        // The keys go back to the map, not to whatever widget comes next.
        QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus && dock->isAncestorOf(focus);
        dock->hide();
        if (hadFocus && ActiveViewCntr())
            ActiveViewCntr()->FocusActiveView();
        return;
    }
    if (dock->isFloating()) {
        // A pop-up at the selected topic of the active map (where it was
        // last, when no topic is selected: it asks for one).
        if (!TmtApp::Instance().ActiveMindMap())
            return;
        // An enlarged pop-up opens at its own size and zoom again.
        if (FDocks->EnlargeTag(dock->objectName()) > 0) {
            FDocks->UndoEnlarge(dock);
            if (TfrmNotesSidebar* notes = TfrmNotesSidebar::AccessInstance(0))
                notes->ResetZoomFactor();
        }
        FDocks->ShowSidebar(QLatin1String(NotesSidebarId), false);
        PopUpPanelAtTopic(dock, QSize(150, 150));
    } else {
        FDocks->ShowSidebar(QLatin1String(NotesSidebarId), false);
    }
    if (aFocus)
        FocusPanelForm(dock);
}

void TfrmMain::FocusPanelForm(QDockWidget* aDock)
{
    QWidget* form = aDock ? aDock->widget() : nullptr;
    if (!form || aDock->isHidden())
        return;
    // The form picks its control (the notes their editor, the lists their grid).
    if (auto* base = qobject_cast<TfrmBase*>(form))
        base->SetFocus();
    else
        form->setFocus(Qt::OtherFocusReason);
    QWidget* control = aDock->focusWidget();
    FDocks->FocusPanel(aDock, control && form->isAncestorOf(control) ? control : form);
}

void TfrmMain::HideNotesPanel_WhenFloating()
{
    if (QDockWidget* dock = FDocks->Sidebar(QLatin1String(NotesSidebarId)); dock && dock->isFloating())
        dock->hide();
}

void TfrmMain::ShowHyperlinksPanel()
{
    TMindMap* map = TmtApp::Instance().ActiveMindMap();
    if (!map || !map->LastSelectedTopic() || !FDocks->Sidebar(QLatin1String(HyperlinksSidebarId)))
        return;
    FDocks->ShowSidebar(QLatin1String(HyperlinksSidebarId), false);
    if (QDockWidget* dock = FDocks->Sidebar(QLatin1String(HyperlinksSidebarId)); dock && dock->isFloating())
        PopUpPanelAtTopic(dock, QSize(150, 120));
    TfrmHyperlinkSidebar* side = TfrmHyperlinkSidebar::Instance();
    map->RegisterObserver(side); // binds the selected topic
    side->ReadLinksFromSelectedTopic(true);
    FocusPanelForm(FDocks->Sidebar(QLatin1String(HyperlinksSidebarId)));
}

void TfrmMain::ShowAttachPanel()
{
    TMindMap* map = TmtApp::Instance().ActiveMindMap();
    if (!map || !map->LastSelectedTopic() || !FDocks->Sidebar(QLatin1String(AttachSidebarId)))
        return;
    FDocks->ShowSidebar(QLatin1String(AttachSidebarId), false);
    if (QDockWidget* dock = FDocks->Sidebar(QLatin1String(AttachSidebarId)); dock && dock->isFloating())
        PopUpPanelAtTopic(dock, QSize(150, 120));
    TfrmAttachSidebar* side = TfrmAttachSidebar::Instance();
    map->RegisterObserver(side);
    side->ShowAttachmentListForSelectedTopic(true);
    FocusPanelForm(FDocks->Sidebar(QLatin1String(AttachSidebarId)));
}

void TfrmMain::ExecSaveLayout()
{
    TfrmSaveDesktop dlg(this);
    QString name = FDocks->CurrentDesktopName();
    if (dlg.Execute(FDocks, name) && FDocks->SaveLayout(name))
        FDocks->SetCurrentDesktopName(name);
}

void TfrmMain::ExecDeleteLayout()
{
    TfrmDelDesktop dlg(this);
    QString name;
    if (dlg.Execute(FDocks, name))
        FDocks->DeleteLayout(name);
}

void TfrmMain::ExecOptions(bool aRelationStyle)
{
    TfrmOptions dlg(this);
    if (aRelationStyle)
        dlg.ShowRelationStyleSetting();
    else
        dlg.exec();
}

void TfrmMain::ExecCustomizeToolbars()
{
    TfrmCustomizeToolbars dlg(FMenus->Toolbars(), this);
    dlg.exec();
}
