#include "kz/widgets/mtDockablePanel.h"

#include "kz/KzLangUtilsU.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// The caption of the title bar: a double click maximises the panel, and so
// does a single click into the empty part right of the text when the panel
// asks for it. In a vertical title bar the text is drawn rotated, read from
// the bottom up.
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

    bool Vertical = false;

    void SetVertical(bool aVertical)
    {
        if (Vertical == aVertical)
            return;
        Vertical = aVertical;
        setMinimumSize(aVertical ? QSize(0, 20) : QSize(20, 0));
        setSizePolicy(aVertical ? QSizePolicy::Preferred : QSizePolicy::Ignored,
            aVertical ? QSizePolicy::Ignored : QSizePolicy::Preferred);
        updateGeometry();
        update();
    }

    // The part of the caption that the text does not cover.
    bool InSpacer(const QPoint& aPos) const
    {
        const int textEnd = contentsMargins().left() + fontMetrics().horizontalAdvance(text()) + 4;
        return Vertical ? aPos.y() < height() - textEnd : aPos.x() > textEnd;
    }

    QSize sizeHint() const override
    {
        return Vertical ? QLabel::sizeHint().transposed() : QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return Vertical ? QLabel::minimumSizeHint().transposed() : QLabel::minimumSizeHint();
    }

protected:
    void paintEvent(QPaintEvent* aEvent) override
    {
        if (!Vertical) {
            QLabel::paintEvent(aEvent);
            return;
        }
        QPainter painter(this);
        painter.translate(0, height());
        painter.rotate(-90);
        const QRect r(contentsMargins().left(), 0, height(), width());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        style()->drawItemText(
            &painter, r, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown, foregroundRole());
    }
    void mousePressEvent(QMouseEvent* aEvent) override
    {
        FPressPos = aEvent->button() == Qt::LeftButton ? aEvent->position().toPoint() : QPoint(-1, -1);
        QLabel::mousePressEvent(aEvent); // ignored: the dock widget may drag
    }
    void mouseReleaseEvent(QMouseEvent* aEvent) override
    {
        const QPoint pos = aEvent->position().toPoint();
        const bool click = aEvent->button() == Qt::LeftButton && FPressPos.x() >= 0
            && (pos - FPressPos).manhattanLength() < QApplication::startDragDistance();
        FPressPos = QPoint(-1, -1);
        // The dock widget still ends its drag state with this release.
        QLabel::mouseReleaseEvent(aEvent);
        if (click && FPanel && FPanel->CaptionClickMaximizes() && !FPanel->isFloating() && InSpacer(pos)
            && FPanel->PanelState() != TmtDockablePanel::dpsMaximized) {
            QPointer<TmtDockablePanel> panel = FPanel;
            QTimer::singleShot(0, panel, [panel] {
                if (panel && !panel->isFloating())
                    panel->SetPanelState(TmtDockablePanel::dpsMaximized);
            });
        }
    }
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
    QPoint FPressPos { -1, -1 };
};

constexpr int PanelTitleMaxHeight = 26;

} // namespace

void DivideDock(QMainWindow* aWindow, Qt::DockWidgetArea aArea)
{
    if (!aWindow || aArea == Qt::NoDockWidgetArea)
        return;
    const bool across = aArea == Qt::TopDockWidgetArea || aArea == Qt::BottomDockWidgetArea;
    QList<TmtDockablePanel*> panels;
    for (auto* p : aWindow->findChildren<TmtDockablePanel*>(Qt::FindDirectChildrenOnly))
        if (!p->isFloating() && !p->isHidden() && aWindow->dockWidgetArea(p) == aArea)
            panels << p;
    // Panels tabbed together take one place: the dock is left as it is.
    for (TmtDockablePanel* p : panels)
        if (!aWindow->tabifiedDockWidgets(p).isEmpty())
            return;
    if (panels.size() < 2)
        return;
    const auto along = [across](const QWidget* w) { return across ? w->width() : w->height(); };
    int total = 0;
    int strips = 0;
    int open = 0;
    for (const TmtDockablePanel* p : panels) {
        total += along(p);
        if (p->IsMinimized())
            strips += along(p) > 0 ? std::min(along(p), across ? p->maximumWidth() : p->maximumHeight()) : 0;
        else
            ++open;
    }
    if (open == 0)
        return;
    // A minimised panel keeps its title bar; the others share the rest alike.
    const int share = std::max(1, (total - strips) / open);
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (TmtDockablePanel* p : panels) {
        docks << p;
        sizes << (p->IsMinimized()
                ? std::max(1, std::min(share, across ? p->maximumWidth() : p->maximumHeight()))
                : share);
    }
    aWindow->resizeDocks(docks, sizes, across ? Qt::Horizontal : Qt::Vertical);
}

void RefitDocks(QMainWindow* aWindow)
{
    QLayout* layout = aWindow ? aWindow->layout() : nullptr;
    if (!layout)
        return;
    // A panel shown again keeps its old size for one layout pass, even past
    // its maximum (a minimised panel would leave a gap): that pass first,
    // then one that heeds every panel's limits.
    layout->activate();
    layout->invalidate();
    layout->activate();
}

TmtDockablePanel::TmtDockablePanel(const QString& aTitle, QWidget* aParent)
    : QDockWidget(aTitle, aParent)
{
    BuildTitleBar();
    connect(this, &QWidget::windowTitleChanged, this, [this] { UpdateTitleBar(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool aFloating) {
        // A floating panel is a window of its own: it shows its content, and
        // docked again it starts restored.
        if (aFloating && FPanelState != dpsRestored) {
            FPanelState = dpsRestored;
            SetVerticalTitle(false);
            CollapseContent(false, false);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            Q_EMIT PanelStateChanged();
        }
        UpdateStrip();
        UpdateTitleBar();
        Q_EMIT PanelMoved();
    });
    connect(this, &QDockWidget::featuresChanged, this, [this] { UpdateTitleBar(); });
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea aArea) {
        if (aArea == Qt::LeftDockWidgetArea || aArea == Qt::RightDockWidgetArea
            || aArea == Qt::BottomDockWidgetArea)
            FLastArea = aArea;
        UpdateStrip();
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
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, FTitleBar);
    row->setObjectName(QStringLiteral("layTitleBar"));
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
        b->setVisible(FMinimizeOnlyFloating ? !docked : FMinMax && docked);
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

QSize TmtDockablePanel::sizeHint() const
{
    QSize hint = QDockWidget::sizeHint();
    if (!widget() && FTitleBar) {
        const QSize title = FTitleBar->sizeHint();
        hint = QSize(std::max(hint.width(), title.width()), std::max(hint.height(), title.height()));
    }
    return hint;
}

void TmtDockablePanel::EndTitleDrag()
{
    // The title drag is the one grab a dock widget takes; setting the
    // floating state again ends it as an aborted drag (the panel stays where
    // it was docked or floating, the main window's docks as they were).
    // Ending it shows the panel once more, just before it goes: kept off the
    // screen, its window neither flashes nor takes the keys from the window
    // they go back to.
    if (QWidget::mouseGrabber() != this)
        return;
    const bool offScreen = testAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_DontShowOnScreen);
    setFloating(isFloating());
    QDockWidget::setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen, offScreen);
}

void TmtDockablePanel::setVisible(bool aVisible)
{
    if (!aVisible)
        EndTitleDrag();
    QDockWidget::setVisible(aVisible);
}

void TmtDockablePanel::closeEvent(QCloseEvent* aEvent)
{
    EndTitleDrag();
    QDockWidget::closeEvent(aEvent);
}

void TmtDockablePanel::changeEvent(QEvent* aEvent)
{
    QDockWidget::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange && !FCaptionKey.isEmpty())
        setWindowTitle(KzLangStr(FCaptionKey, windowTitle()));
}

void TmtDockablePanel::LimitContentMinimum(const QSize& aCap)
{
    QWidget* w = widget();
    if (!w)
        return;
    // A collapsed content gets the limit back when it opens.
    const QSize own = FSaved.Widget == w ? FSaved.MinSize : w->minimumSize();
    const QSize hint = w->minimumSizeHint();
    QSize min(own.width() > 0 ? own.width() : hint.width(), own.height() > 0 ? own.height() : hint.height());
    min = min.boundedTo(aCap).expandedTo(QSize(0, 0));
    if (FSaved.Widget == w)
        FSaved.MinSize = min;
    else
        w->setMinimumSize(min);
}

void TmtDockablePanel::CollapseContent(bool aCollapse, bool aVertical)
{
    QWidget* w = widget();
    if (FSaved.Widget && FSaved.Widget != w)
        FSaved = TSavedContent {}; // another content since: nothing to give back
    if (!w)
        return;
    if (FSaved.Widget) {
        // The content's own constraints first, then those of the strip.
        w->setMinimumSize(FSaved.MinSize);
        w->setMaximumSize(FSaved.MaxSize);
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(FSaved.RetainSize);
        w->setSizePolicy(policy);
    }
    if (!aCollapse) {
        FSaved = TSavedContent {};
        w->show();
        return;
    }
    if (!FSaved.Widget)
        FSaved
            = TSavedContent { w, w->minimumSize(), w->maximumSize(), w->sizePolicy().retainSizeWhenHidden() };
    // Hidden, the content still counts as an item of no height (or, upright,
    // no width): a hidden item would count as no width at all, and the dock
    // column would shrink to the narrowest title bar.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
    if (aVertical) {
        w->setMinimumWidth(0);
        w->setMaximumWidth(0);
    } else {
        w->setMinimumHeight(0);
        w->setMaximumHeight(0);
    }
    w->hide();
}

void TmtDockablePanel::SetPanelState(TPanelState aState)
{
    if (aState == FPanelState)
        return;
    const bool wasMaximized = FPanelState == dpsMaximized;
    FPanelState = aState;
    UpdateTitleBar();
    Q_EMIT PanelStateChanged();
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
    // A minimised panel keeps its title bar only, so that the others of its
    // dock take the room: a strip across the dock, or, beside other panels
    // with vertical captions on, a narrow upright strip.
    const bool upright = aState == dpsMinimized && FVerticalCaption && SideBySide();
    SetVerticalTitle(upright);
    CollapseContent(aState == dpsMinimized, upright);
    if (aState != dpsMinimized || !FTitleBar) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (FVerticalTitle) {
        setMaximumSize(FTitleBar->sizeHint().width() + 2, QWIDGETSIZE_MAX);
    } else {
        setMaximumSize(QWIDGETSIZE_MAX, FTitleBar->sizeHint().height() + 2);
    }
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (!main)
        return;
    const Qt::DockWidgetArea area = main->dockWidgetArea(this);
    // An open panel takes the room its minimised neighbours leave along its
    // dock; a minimised one never does.
    const bool across = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    const QSizePolicy::Policy along = aState == dpsMinimized ? QSizePolicy::Fixed : QSizePolicy::Expanding;
    if (upright)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    else if (across)
        setSizePolicy(along, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, along);
    // Once the others follow (the outermost change only), the dock is
    // divided anew and laid out.
    static int nesting = 0;
    ++nesting;
    const auto divide = qScopeGuard([main, area] {
        if (--nesting == 0) {
            DivideDock(main, area);
            RefitDocks(main);
        }
    });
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
    // Restoring a maximised panel undoes the maximise: the panels it
    // minimised open again beside it.
    if (aState == dpsRestored && wasMaximized) {
        for (TmtDockablePanel* other : others)
            if (other->IsMinimized())
                other->SetPanelState(dpsRestored);
        return;
    }
    // Some panel of a dock always shows its content: minimising the last one
    // that did restores another.
    if (aState == dpsMinimized && !others.isEmpty()
        && std::all_of(others.begin(), others.end(), [](TmtDockablePanel* p) { return p->IsMinimized(); }))
        others.last()->SetPanelState(dpsRestored);
}

void TmtDockablePanel::SetCaptionClickMaximizes(bool aOn) { FCaptionClick = aOn; }

void TmtDockablePanel::SetVerticalCaption(bool aOn)
{
    FVerticalCaption = aOn;
    UpdateStrip();
}

void TmtDockablePanel::SetMinimizeOnlyFloating(bool aOn)
{
    FMinimizeOnlyFloating = aOn;
    UpdateTitleBar();
}

bool TmtDockablePanel::SideBySide() const
{
    QMainWindow* main = MainWindow();
    if (!main || isFloating())
        return false;
    const Qt::DockWidgetArea area = main->dockWidgetArea(const_cast<TmtDockablePanel*>(this));
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        return true;
    // Panels split side by side inside a left or right dock.
    const QRect mine = geometry();
    for (auto* other : main->findChildren<TmtDockablePanel*>(Qt::FindDirectChildrenOnly))
        if (other != this && !other->isFloating() && !other->isHidden()
            && main->dockWidgetArea(other) == area) {
            const QRect r = other->geometry();
            if (r.top() < mine.bottom() && r.bottom() > mine.top()
                && (r.right() < mine.left() || r.left() > mine.right()))
                return true;
        }
    return false;
}

void TmtDockablePanel::SetVerticalTitle(bool aOn)
{
    if (aOn == FVerticalTitle || !FTitleBar)
        return;
    FVerticalTitle = aOn;
    if (auto* row = FTitleBar->findChild<QBoxLayout*>(QStringLiteral("layTitleBar"))) {
        row->setDirection(aOn ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
        row->setContentsMargins(aOn ? QMargins(1, 1, 1, 4) : QMargins(4, 1, 1, 1));
    }
    FTitleBar->setMaximumSize(
        aOn ? QSize(PanelTitleMaxHeight, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, PanelTitleMaxHeight));
    if (auto* caption = FTitleBar->findChild<TmtPanelCaption*>(QStringLiteral("lblPanelCaption")))
        caption->SetVertical(aOn);
    setFeatures(aOn ? features() | DockWidgetVerticalTitleBar : features() & ~DockWidgetVerticalTitleBar);
}

void TmtDockablePanel::UpdateStrip()
{
    // An upright strip only while minimised beside other panels.
    if (!FVerticalTitle && !(FPanelState == dpsMinimized && FVerticalCaption))
        return;
    const bool strip = FPanelState == dpsMinimized && FVerticalCaption && SideBySide();
    if (strip == FVerticalTitle)
        return;
    SetVerticalTitle(strip);
    if (FPanelState == dpsMinimized && !isFloating() && FTitleBar) {
        CollapseContent(true, strip);
        setMaximumSize(strip ? FTitleBar->sizeHint().width() + 2 : QWIDGETSIZE_MAX,
            strip ? QWIDGETSIZE_MAX : FTitleBar->sizeHint().height() + 2);
    } else {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}
