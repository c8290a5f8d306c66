#include "shell/MainFormU.h"

#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "model/mmAppUtilsU.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "view/base/mtViewKeysU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

TfrmMain::TfrmMain(QWidget* aParent)
    : QMainWindow(aParent)
{
    setObjectName(QStringLiteral("frmMain"));
    FPcTabs = new QTabWidget(this);
    FPcTabs->setObjectName(QStringLiteral("pcTabs"));
    FPcTabs->setTabsClosable(true);
    FPcTabs->setDocumentMode(true);
    FPcTabs->setMovable(false);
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

    // The window's own tab commands.
    FActNextTab = new QAction(QStringLiteral("Next Map"), this);
    FActNextTab->setObjectName(QStringLiteral("actNextTab"));
    FActNextTab->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) });
    connect(FActNextTab, &QAction::triggered, this, [this] {
        if (const int n = FPcTabs->count(); n > 1)
            SetActiveTabIndex((FPcTabs->currentIndex() + 1) % n);
    });
    FActPrevTab = new QAction(QStringLiteral("Previous Map"), this);
    FActPrevTab->setObjectName(QStringLiteral("actPrevTab"));
    FActPrevTab->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp) });
    connect(FActPrevTab, &QAction::triggered, this, [this] {
        if (const int n = FPcTabs->count(); n > 1)
            SetActiveTabIndex((FPcTabs->currentIndex() + n - 1) % n);
    });
    addAction(FActNextTab);
    addAction(FActPrevTab);

    resize(1200, 800);
    UpdateWindowTitle();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { RequestActionsUpdate(); });
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    // Containers free their maps; the controller must not see them meanwhile.
    disconnect(FPcTabs, nullptr, this, nullptr);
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
    menuBar()->clear();
    aActions->BuildMenuBar(menuBar());
    QMenu* viewMenu = menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
    FOpenedMaps = (viewMenu ? viewMenu : menuBar()->addMenu(QStringLiteral("&Window")))
                      ->addMenu(QStringLiteral("Opened &Maps"));
    FOpenedMaps->setObjectName(QStringLiteral("submiOpenedMaps"));
    FOpenedMaps->addAction(FActNextTab);
    FOpenedMaps->addAction(FActPrevTab);
    FOpenedMaps->addSeparator();
    RefreshOpenedMapsMenu();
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
    auto* cntr = new TfrmMMViewCntr(nullptr, std::unique_ptr<TMindMap>(aDoc), this);
    cntr->OnMapNotified = [this] { RequestActionsUpdate(); };
    const int index = FPcTabs->addTab(cntr, cntr->TabCaption());
    FPcTabs->setTabToolTip(index, aDoc->GetFileName());
    FPcTabs->setCurrentIndex(index);
    if (TfrmMMView* view = cntr->GetMindMapView(); view && cntr->IsMindMapViewActive())
        view->CenterMapInScrollBox();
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
    FPcTabs->setTabToolTip(index, cntr->MindMapPtr()->GetFileName());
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
        TmtApp::Instance().CloseActiveViewDocument();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.TabClosing"));
    }
}

void TfrmMain::UpdateWindowTitle()
{
    const int index = FPcTabs->currentIndex();
    if (index >= 0)
        setWindowTitle(
            QStringLiteral("[") + FPcTabs->tabText(index) + QStringLiteral("] - ") + TmtApp::AppTitle());
    else
        setWindowTitle(TmtApp::AppTitle());
}

void TfrmMain::FocusWorkingMap()
{
    if (TfrmMMViewCntr* cntr = ActiveViewCntr())
        cntr->FocusActiveView();
}

void TfrmMain::ShowHideWelcomePage(bool aShow, bool)
{
    // The start page itself is not part of the program yet; the window keeps
    // the rule of when it shows.
    FWelcomeVisible = aShow || (FCanShowWelcomePage && FPcTabs->count() == 0);
}

void TfrmMain::ShowBusyIndicator(bool aBusy)
{
    FBusyBar->setVisible(aBusy);
    if (aBusy)
        repaint();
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
    if (s.MainFormSize.cx > 200 && s.MainFormSize.cy > 150) {
        move(s.MainFormPos.cx, s.MainFormPos.cy);
        resize(s.MainFormSize.cx, s.MainFormSize.cy);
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

void TfrmMain::closeEvent(QCloseEvent* aEvent)
{
    bool canClose = false;
    try {
        FCanShowWelcomePage = false;
        canClose = TmtApp::Instance().CloseAllDocuments();
        FCanShowWelcomePage = !canClose;
        if (!canClose)
            ShowHideWelcomePage(false, false);
        else
            SaveBounds();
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
        handled = view->HandleKeyDown(view->sbClient(), ViewVirtualKey(aEvent), ViewKeyShiftState(aEvent));
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMMView.KeyDown"));
        handled = true;
    }
    if (handled)
        RequestActionsUpdate();
    return handled;
}

bool TfrmMain::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    switch (aEvent->type()) {
    case QEvent::ShortcutOverride: {
        auto* ke = static_cast<QKeyEvent*>(aEvent);
        FSwallowTarget = nullptr;
        if (OfferKeyToView(aWatched, ke)) {
            ke->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        // The view was offered this key already (as a shortcut override). On a
        // real display the key press goes to the widget that has the focus by
        // then: the caption editor the key opened, which must not get it twice.
        if (FSwallowTarget && static_cast<QKeyEvent*>(aEvent)->key() == FSwallowKey
            && (aWatched == FSwallowTarget || aWatched == QApplication::focusWidget())) {
            FSwallowTarget = nullptr;
            return true;
        }
        return false;
    default:
        return false;
    }
}
