#include "kz/widgets/mtDockablePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {

// The caption of the title bar: a double click maximises the panel.
class TmtPanelCaption : public QLabel {
public:
    TmtPanelCaption(TmtDockablePanel* aPanel, QWidget* aParent)
        : QLabel(aParent)
        , FPanel(aPanel)
    {
        setObjectName(QStringLiteral("lblPanelCaption"));
        setTextFormat(Qt::PlainText);
        setMinimumWidth(20);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override
    {
        if (FPanel && !FPanel->isFloating() && aEvent->button() == Qt::LeftButton) {
            FPanel->SetPanelState(TmtDockablePanel::dpsMaximized);
            aEvent->accept();
            return;
        }
        QLabel::mouseDoubleClickEvent(aEvent); // floating: the dock widget's own
    }

private:
    QPointer<TmtDockablePanel> FPanel;
};

constexpr int PanelTitleMaxHeight = 26;

} // namespace

TmtDockablePanel::TmtDockablePanel(const QString& aTitle, QWidget* aParent)
    : QDockWidget(aTitle, aParent)
{
    BuildTitleBar();
    connect(this, &QWidget::windowTitleChanged, this, [this] { UpdateTitleBar(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] {
        UpdateTitleBar();
        Q_EMIT PanelMoved();
    });
    connect(this, &QDockWidget::featuresChanged, this, [this] { UpdateTitleBar(); });
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea aArea) {
        if (aArea == Qt::LeftDockWidgetArea || aArea == Qt::RightDockWidgetArea
            || aArea == Qt::BottomDockWidgetArea)
            FLastArea = aArea;
        UpdateTitleBar();
        Q_EMIT PanelMoved();
    });
}

QMainWindow* TmtDockablePanel::MainWindow() const { return qobject_cast<QMainWindow*>(parentWidget()); }

void TmtDockablePanel::BuildTitleBar()
{
    FTitleBar = new QWidget(this);
    FTitleBar->setObjectName(QStringLiteral("pnlTitleBar"));
    FTitleBar->setMaximumHeight(PanelTitleMaxHeight);
    auto* row = new QHBoxLayout(FTitleBar);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(1);
    row->addWidget(new TmtPanelCaption(this, FTitleBar), 1);
    const auto button = [this, row](const char* aName, QStyle::StandardPixmap aIcon, const QString& aTip) {
        auto* b = new QToolButton(FTitleBar);
        b->setObjectName(QString::fromLatin1(aName));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(aIcon, nullptr, this));
        b->setIconSize(QSize(12, 12));
        b->setToolTip(aTip);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    QToolButton* menu = button("btnPanelMenu", QStyle::SP_ArrowDown, tr("Panel menu"));
    menu->setPopupMode(QToolButton::InstantPopup);
    menu->setArrowType(Qt::DownArrow);
    menu->setIcon(QIcon());
    menu->hide();
    connect(button("btnPanelMinimize", QStyle::SP_TitleBarMinButton, tr("Minimize")), &QToolButton::clicked,
        this, [this] { SetPanelState(dpsMinimized); });
    connect(button("btnPanelMaximize", QStyle::SP_TitleBarMaxButton, tr("Maximize")), &QToolButton::clicked,
        this, [this] { SetPanelState(FPanelState == dpsRestored ? dpsMaximized : dpsRestored); });
    connect(button("btnPanelFloat", QStyle::SP_TitleBarNormalButton, tr("Undock")), &QToolButton::clicked,
        this, [this] { isFloating() ? DockAsSidebar() : Undock(); });
    connect(button("btnPanelClose", QStyle::SP_TitleBarCloseButton, tr("Close")), &QToolButton::clicked, this,
        [this] { close(); });
    setTitleBarWidget(FTitleBar);
    UpdateTitleBar();
}

QToolButton* TmtDockablePanel::TitleButton(const QString& aObjectName) const
{
    return FTitleBar ? FTitleBar->findChild<QToolButton*>(aObjectName) : nullptr;
}

void TmtDockablePanel::SetMinMaxButtons(bool aShow)
{
    FMinMax = aShow;
    UpdateTitleBar();
}

void TmtDockablePanel::UpdateTitleBar()
{
    if (!FTitleBar)
        return;
    if (auto* caption = FTitleBar->findChild<QLabel*>(QStringLiteral("lblPanelCaption")))
        caption->setText(windowTitle());
    const bool docked = !isFloating();
    const DockWidgetFeatures f = features();
    if (QToolButton* b = TitleButton(QStringLiteral("btnPanelMinimize")))
        b->setVisible(FMinMax && docked);
    if (QToolButton* b = TitleButton(QStringLiteral("btnPanelMaximize"))) {
        b->setVisible(FMinMax && docked);
        const bool restore = FPanelState != dpsRestored;
        b->setIcon(style()->standardIcon(
            restore ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton, nullptr, this));
        b->setToolTip(restore ? tr("Restore") : tr("Maximize"));
    }
    if (QToolButton* b = TitleButton(QStringLiteral("btnPanelFloat"))) {
        b->setVisible(f.testFlag(DockWidgetFloatable));
        b->setToolTip(docked ? tr("Undock") : tr("Dock as a Sidebar"));
    }
    if (QToolButton* b = TitleButton(QStringLiteral("btnPanelClose")))
        b->setVisible(f.testFlag(DockWidgetClosable));
    if (FPanelMenu) {
        FUndock->setEnabled(docked && f.testFlag(DockWidgetFloatable));
        FDock->setEnabled(!docked);
        QMainWindow* main = MainWindow();
        const Qt::DockWidgetArea area = main && docked ? main->dockWidgetArea(this) : Qt::NoDockWidgetArea;
        FOnLeft->setEnabled(area != Qt::LeftDockWidgetArea && isAreaAllowed(Qt::LeftDockWidgetArea));
        FOnRight->setEnabled(area != Qt::RightDockWidgetArea && isAreaAllowed(Qt::RightDockWidgetArea));
    }
}

void TmtDockablePanel::EnablePanelMenu()
{
    if (FPanelMenu)
        return;
    FPanelMenu = new QMenu(this);
    FPanelMenu->setObjectName(QStringLiteral("pmPanel"));
    FUndock = FPanelMenu->addAction(tr("&Undock"), this, [this] { Undock(); });
    FUndock->setObjectName(QStringLiteral("miPanelUndock"));
    FDock = FPanelMenu->addAction(tr("&Dock as a Sidebar"), this, [this] { DockAsSidebar(); });
    FDock->setObjectName(QStringLiteral("miPanelDock"));
    FOnLeft = FPanelMenu->addAction(tr("On &Left"), this, [this] { DockOn(Qt::LeftDockWidgetArea); });
    FOnLeft->setObjectName(QStringLiteral("miPanelOnLeft"));
    FOnRight = FPanelMenu->addAction(tr("On &Right"), this, [this] { DockOn(Qt::RightDockWidgetArea); });
    FOnRight->setObjectName(QStringLiteral("miPanelOnRight"));
    connect(FPanelMenu, &QMenu::aboutToShow, this, [this] { UpdateTitleBar(); });
    if (QToolButton* b = TitleButton(QStringLiteral("btnPanelMenu"))) {
        b->setMenu(FPanelMenu);
        b->show();
    }
    UpdateTitleBar();
}

void TmtDockablePanel::Undock()
{
    if (isFloating() || !features().testFlag(DockWidgetFloatable))
        return;
    if (FPanelState == dpsMinimized)
        SetPanelState(dpsRestored);
    setFloating(true);
    show();
}

void TmtDockablePanel::DockAsSidebar()
{
    if (!isFloating())
        return;
    DockOn(FLastArea);
}

void TmtDockablePanel::DockOn(Qt::DockWidgetArea aArea)
{
    QMainWindow* main = MainWindow();
    if (!main || !isAreaAllowed(aArea))
        return;
    if (!isFloating() && main->dockWidgetArea(this) == aArea)
        return;
    main->addDockWidget(aArea, this);
    setFloating(false);
    if (FPanelState == dpsMinimized)
        SetPanelState(dpsRestored);
    show();
    FLastArea = aArea;
    UpdateTitleBar();
    Q_EMIT PanelMoved();
}

bool TmtDockablePanel::IsVisible() const
{
    // A dock hides the panels it tabs away or collapses: isVisible covers both.
    return isVisible() && !visibleRegion().isNull();
}

void TmtDockablePanel::NotifyChildForm(TDockablePanelNotifyMsg aMsg)
{
    const QObjectList kids = children(); // snapshot: an observer may add children
    for (QObject* child : kids)
        if (auto* observer = dynamic_cast<IDockablePanelObserver*>(child))
            observer->NotifyDockablePanelMsg(aMsg);
}

void TmtDockablePanel::Loaded() { NotifyChildForm(dpmLoaded); }

void TmtDockablePanel::resizeEvent(QResizeEvent* aEvent)
{
    QDockWidget::resizeEvent(aEvent);
    NotifyChildForm(dpmResized);
}

void TmtDockablePanel::enterEvent(QEnterEvent* aEvent)
{
    QDockWidget::enterEvent(aEvent);
    Q_EMIT MouseEnter();
}

void TmtDockablePanel::leaveEvent(QEvent* aEvent)
{
    QDockWidget::leaveEvent(aEvent);
    Q_EMIT MouseLeave();
}

void TmtDockablePanel::ShowContent(bool aShow)
{
    if (QWidget* w = widget())
        w->setVisible(aShow);
}

void TmtDockablePanel::SetPanelState(TPanelState aState)
{
    if (aState == FPanelState)
        return;
    FPanelState = aState;
    UpdateTitleBar();
    if (isFloating()) {
        switch (aState) {
        case dpsMaximized:
            showMaximized();
            break;
        case dpsMinimized:
            showMinimized();
            break;
        default:
            showNormal();
            break;
        }
        return;
    }
    ShowContent(aState != dpsMinimized);
    // A minimised panel keeps its title bar only, so that the others of its
    // dock take the room.
    setMaximumHeight(
        aState == dpsMinimized && FTitleBar ? FTitleBar->sizeHint().height() + 2 : QWIDGETSIZE_MAX);
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (!main)
        return;
    const Qt::DockWidgetArea area = main->dockWidgetArea(this);
    // Panels tabbed together with this one share its place: they stay as they are.
    const QList<QDockWidget*> tabbed = main->tabifiedDockWidgets(this);
    QList<TmtDockablePanel*> others;
    for (auto* other : main->findChildren<TmtDockablePanel*>(Qt::FindDirectChildrenOnly))
        if (other != this && !other->isFloating() && !other->isHidden() && main->dockWidgetArea(other) == area
            && !tabbed.contains(other))
            others << other;
    if (aState == dpsMaximized) {
        for (TmtDockablePanel* other : others)
            other->SetPanelState(dpsMinimized);
        return;
    }
    // Some panel of a dock always shows its content: minimising the last one
    // that did restores another.
    if (aState == dpsMinimized && !others.isEmpty()
        && std::all_of(others.begin(), others.end(), [](TmtDockablePanel* p) { return p->IsMinimized(); }))
        others.last()->SetPanelState(dpsRestored);
}
