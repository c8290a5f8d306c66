#include "kz/widgets/NotificationWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

// ---------------------------------------------------------------------------
// TNotificationWindow

TNotificationWindow::TNotificationWindow(QWidget* aParent)
    : QWidget(aParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Shown without activation: the window the user works in keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(0.0);
    resize(350, 66);
    FCloseTimer.setSingleShot(true);
    connect(&FCloseTimer, &QTimer::timeout, this, [this] {
        if (CanAutoClose())
            Close();
        else
            UpdateCloseTimeout();
    });
}

TNotificationWindow::~TNotificationWindow() = default;

void TNotificationWindow::SetCloseTimeout(int aValue)
{
    if (aValue == FCloseTimeout)
        return;
    FCloseTimeout = aValue;
    UpdateCloseTimeout();
}

void TNotificationWindow::RestartCloseTimeout(int aValue)
{
    FCloseTimeout = aValue;
    UpdateCloseTimeout();
}

bool TNotificationWindow::CanAutoClose() const
{
    if (QApplication::activeWindow() == this)
        return false;
    return !frameGeometry().contains(QCursor::pos());
}

void TNotificationWindow::UpdateCloseTimeout()
{
    // While the toast is focused or hovered nothing runs: the mouse leaving it
    // or the focus going elsewhere starts the full time-out again (not the
    // remainder).
    FCloseTimer.stop();
    FWaitsForRelease = false;
    if (FCloseTimeout <= 0 || FClosed)
        return;
    if (CanAutoClose())
        FCloseTimer.start(FCloseTimeout);
    else
        FWaitsForRelease = true;
}

void TNotificationWindow::leaveEvent(QEvent* aEvent)
{
    QWidget::leaveEvent(aEvent);
    if (FWaitsForRelease)
        UpdateCloseTimeout();
}

void TNotificationWindow::moveEvent(QMoveEvent* aEvent)
{
    QWidget::moveEvent(aEvent);
    if (FWaitsForRelease && CanAutoClose())
        UpdateCloseTimeout();
}

void TNotificationWindow::Close()
{
    if (FClosed)
        return;
    FClosed = true;
    FWaitsForRelease = false;
    FCloseTimer.stop();
    if (FStack && FStack->FList.contains(this))
        FStack->Close(this);
    else
        deleteLater();
}

void TNotificationWindow::changeEvent(QEvent* aEvent)
{
    QWidget::changeEvent(aEvent);
    // A toast that lost the focus may close again.
    if (aEvent->type() == QEvent::ActivationChange && FWaitsForRelease && !isActiveWindow())
        UpdateCloseTimeout();
    // Some window systems activate every window they show, or the next window
    // when the active one closes. Unless the user clicked the toast, the window
    // the user works in gets the activation back: chosen when the hand-back
    // runs, since the window that was active when the toast came up (a dialog)
    // may be gone by then.
    if (aEvent->type() == QEvent::ActivationChange && isActiveWindow() && !FUserActivated) {
        QPointer<TNotificationWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self || !self->isActiveWindow() || self->FUserActivated)
                    return;
                if (QWidget* w = self->WindowToHandBack())
                    w->activateWindow();
            },
            Qt::QueuedConnection);
    }
}

QWidget* TNotificationWindow::WindowToHandBack() const
{
    const auto canTake = [this](QWidget* aWindow) {
        return aWindow && aWindow != this && aWindow->isVisible() && !aWindow->isMinimized()
            && !qobject_cast<TNotificationWindow*>(aWindow);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); canTake(modal))
        return modal;
    if (canTake(FFocusOwner.data()))
        return FFocusOwner.data();
    if (QWidget* parent = parentWidget(); parent && canTake(parent->window()))
        return parent->window();
    // The owner is gone: a visible normal window of the program (the main window).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (canTake(w) && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

void TNotificationWindow::mousePressEvent(QMouseEvent* aEvent)
{
    FUserActivated = true;
    QWidget::mousePressEvent(aEvent);
}

void TNotificationWindow::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TNotificationWindow::closeEvent(QCloseEvent* aEvent)
{
    if (FReleasing) {
        aEvent->accept();
        return;
    }
    // Alt+F4 and the like: the toast always leaves through its animation.
    aEvent->ignore();
    Close();
}

// ---------------------------------------------------------------------------
// TNotificationStack

TNotificationStack::TNotificationStack() = default;

TNotificationStack::~TNotificationStack()
{
    const auto listed = FList;
    FList.clear();
    for (TNotificationWindow* w : listed) {
        w->FReleasing = true;
        delete w;
    }
    for (const QPointer<TNotificationWindow>& w : FLeaving)
        if (w) {
            w->FReleasing = true;
            delete w.data();
        }
}

QRect TNotificationStack::WorkArea()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

QRect TNotificationStack::TargetGeometry(const TNotificationWindow* aWindow) const
{
    return aWindow ? aWindow->FTarget : QRect();
}

void TNotificationStack::Add(TNotificationWindow* aWindow)
{
    if (!aWindow || FList.contains(aWindow))
        return;
    aWindow->FStack = this;
    FList.append(aWindow);
    const QRect work = WorkArea();
    const QScreen* s = QGuiApplication::primaryScreen();
    const int screenBottom = s ? s->geometry().bottom() + 1 : work.bottom() + 1;
    // Starts just below the visible screen, right edge on the work area's right edge.
    aWindow->move(work.right() + 1 - aWindow->width(), screenBottom);
    aWindow->FTarget = aWindow->geometry();
    aWindow->FFocusOwner = QApplication::activeWindow();
    // The toast belongs to the window the person works in: a window manager
    // keeps it above that window even when it fills the screen, where a
    // window of its own, however "on top", stays below.
    aWindow->winId();
    if (QWidget* owner = aWindow->WindowToHandBack(); owner && owner->windowHandle())
        aWindow->windowHandle()->setTransientParent(owner->windowHandle());
    aWindow->show();
    UpdatePositions();
}

void TNotificationStack::UpdatePositions()
{
    const QRect work = WorkArea();
    int top = work.bottom() + 1;
    int i = 0;
    for (int k = FList.size() - 1; k >= 0; --k, ++i) { // newest first
        TNotificationWindow* w = FList[k];
        if (w->FClosed)
            continue;
        top -= w->height();
        if (w->FPosAnimation)
            w->FPosAnimation->stop();
        const QPoint target(work.right() + 1 - w->width(), top);
        w->FTarget = QRect(target, w->size());
        auto* pos = new QPropertyAnimation(w, "pos", w);
        pos->setEndValue(target);
        // The newest toast moves in faster; an overshooting curve for the way in.
        pos->setDuration(i == 0 ? InPositionAnimationDuration / 2 : InPositionAnimationDuration);
        pos->setEasingCurve(QEasingCurve::OutBack);
        w->FPosAnimation = pos;
        pos->start(QAbstractAnimation::DeleteWhenStopped);

        if (w->windowOpacity() < 1.0 && !w->FAlphaAnimation) {
            auto* alpha = new QPropertyAnimation(w, "windowOpacity", w);
            alpha->setEndValue(1.0);
            alpha->setDuration(InAlphaAnimationDuration);
            alpha->setEasingCurve(QEasingCurve::InSine);
            w->FAlphaAnimation = alpha;
            alpha->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

void TNotificationStack::Close(TNotificationWindow* aWindow)
{
    const int index = FList.indexOf(aWindow);
    if (index < 0)
        return;
    const bool wasActive = QApplication::activeWindow() == aWindow;
    if (aWindow->FPosAnimation)
        aWindow->FPosAnimation->stop();
    if (aWindow->FAlphaAnimation)
        aWindow->FAlphaAnimation->stop();

    auto* pos = new QPropertyAnimation(aWindow, "pos", aWindow);
    pos->setEndValue(QPoint(WorkArea().right() + 1, aWindow->y())); // slides out to the right
    pos->setDuration(OutPositionAnimationDuration);
    pos->setEasingCurve(QEasingCurve::OutCubic);
    aWindow->FPosAnimation = pos;
    aWindow->FTarget = QRect(pos->endValue().toPoint(), aWindow->size());
    pos->start(QAbstractAnimation::DeleteWhenStopped);

    auto* alpha = new QPropertyAnimation(aWindow, "windowOpacity", aWindow);
    alpha->setEndValue(0.0);
    alpha->setDuration(OutAlphaAnimationDuration);
    alpha->setEasingCurve(QEasingCurve::InSine);
    aWindow->FAlphaAnimation = alpha;
    QPointer<TNotificationWindow> guard(aWindow);
    connect(alpha, &QPropertyAnimation::finished, aWindow, [guard] {
        if (guard) {
            guard->FReleasing = true;
            guard->deleteLater();
        }
    });
    alpha->start(QAbstractAnimation::DeleteWhenStopped);

    FList.removeAt(index);
    FLeaving.removeAll(nullptr);
    FLeaving.append(aWindow);
    if (wasActive && !FList.isEmpty()) {
        TNotificationWindow* next = FList[std::max(0, index - 1)];
        next->activateWindow();
    }
    UpdatePositions();
}

void TNotificationStack::CloseAll(bool aAnimate)
{
    for (int k = FList.size() - 1; k >= 0; --k) {
        if (k >= FList.size())
            continue;
        TNotificationWindow* w = FList[k];
        if (aAnimate) {
            w->Close();
        } else {
            FList.removeAt(k);
            w->FClosed = true;
            w->FReleasing = true;
            delete w;
        }
    }
}
