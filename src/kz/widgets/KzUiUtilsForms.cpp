// Property setters, focus, cursor, placement and other window routines of KzUiUtils.

#include "kz/widgets/KzUiUtils.h"

#include "kz/KzFastRttiUtilsU.h"
#include "kz/KzSuspendEvent.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

// Tries aPropName first, then "lines", then "plainText", and writes only the first one the object
// publishes. An empty aPropName is skipped, so the two fallbacks still get their turn. A null
// object and an object with none of the three end in EPropertyError, so a normal return is always
// true.
bool SetTextWithoutOnChange(QObject* aObject, const QString& aValue, const QString& aPropName)
{
    if (!aObject)
        throw EPropertyError(QStringLiteral("Could not set the property value in SetTextWithoutOnChange"));
    // Blocks the object's signals for the call; the state is restored on every exit.
    const QSignalBlocker blocker(aObject);
    for (const QString& name : { aPropName, QStringLiteral("lines"), QStringLiteral("plainText") }) {
        if (!name.isEmpty() && TKzFastRttiUtils::HasPublishedProp(aObject, name)) {
            aObject->setProperty(name.toUtf8().constData(), aValue);
            return true;
        }
    }
    throw EPropertyError(QStringLiteral("Could not set the property value in SetTextWithoutOnChange"));
}

void SetBoolPropWithoutEvent(
    QObject* aObject, bool aValue, const QString& aPropName, const QString& aEventName)
{
    // Has to be a named local set up before the write: it lives to the end of the function, so it
    // spans setProperty and is also destroyed when the throw below leaves.
    const TKzSuspendEvent suspend(aObject, aEventName);
    if (!TKzFastRttiUtils::HasPublishedProp(aObject, aPropName))
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(aPropName));
    aObject->setProperty(aPropName.toUtf8().constData(), aValue);
}

void SetItemIndexWithoutOnChange(QComboBox* aCombo, int aIndex)
{
    if (!aCombo)
        return;
    const QSignalBlocker blocker(aCombo);
    aCombo->setCurrentIndex(aIndex);
}

bool TryFocusControl(QWidget* aControl)
{
    if (!aControl)
        return false;
    try {
        if (aControl->focusPolicy() == Qt::NoFocus || !aControl->isEnabled() || !aControl->isVisible())
            return false;
        aControl->setFocus(Qt::OtherFocusReason);
        // True means the focus was requested, not that it has arrived: in an inactive window Qt
        // hands it over once the window becomes active.
        return true;
    } catch (...) {
        return false;
    }
}

// Returns whether this call changed the cursor; a nested caller that gets false while setting the
// busy state with aEnabled on knows the wait cursor was already there.
bool SetBusyCursor(bool aBusy, bool aEnabled)
{
    if (!aEnabled)
        return false;
    const QCursor* current = QGuiApplication::overrideCursor();
    if (aBusy) {
        if (current && current->shape() == Qt::WaitCursor)
            return false;
        if (current)
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return true;
    }
    if (!current)
        return false;
    // Empties the whole override stack, entries pushed by other code included, so one call ends
    // the busy state whatever its depth.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    return true;
}

bool IsFocusInside(QWidget* aForm)
{
    if (!aForm)
        return false;
    // The form holding the focus itself gives false. isAncestorOf stops at window borders, so
    // focus in a separate dialog parented to this form does not count either.
    if (QWidget* focus = QApplication::focusWidget())
        return aForm != focus && aForm->isAncestorOf(focus);
    return QApplication::activeWindow() == aForm;
}

bool IsFormAlive(QWidget* aForm)
{
    if (!aForm)
        return false;
    // Compares addresses only and never reads through aForm, so the pointer may belong to a widget
    // that is already deleted.
    return QApplication::allWidgets().contains(aForm);
}

bool IsControlShowing(QWidget* aControl)
{
    // parentWidget() also leads from a window to its owner, so a hidden owner window gives false.
    // A null control runs no step and gives true.
    for (QWidget* w = aControl; w; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

bool IsMouseOverControl(QWidget* aControl)
{
    if (!aControl || !aControl->isVisible())
        return false;
    return aControl->rect().contains(aControl->mapFromGlobal(QCursor::pos()));
}

TShiftState GetCurrentShiftState() { return TKzInputUtils::GetShiftState(); }

QPoint CalcScreenCenteredPos(QWidget* aForm)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize();
    return QPoint(s.width() / 2 - aForm->width() / 2, s.height() / 2 - aForm->height() / 2);
}

void SetBoundsFromRect(QWidget* aControl, const QRect& aRect)
{
    // aRect's right and bottom are exclusive edges (right - left is the width).
    aControl->setGeometry(aRect.left(), aRect.top(), aRect.width(), aRect.height());
}

void CenterControlsHorizontally(const QList<QWidget*>& aControls)
{
    if (aControls.isEmpty())
        return;
    // Checks the whole list before anything moves: one null or laid-out control leaves every
    // control where it is.
    for (QWidget* c : aControls)
        if (!c
            || (c->parentWidget() && c->parentWidget()->layout()
                && c->parentWidget()->layout()->indexOf(c) >= 0))
            return; // a laid-out control has an alignment of its own
    int leftmost = aControls.first()->x();
    int rightmost = aControls.first()->x() + aControls.first()->width();
    for (QWidget* c : aControls) {
        leftmost = std::min(leftmost, c->x());
        rightmost = std::max(rightmost, c->x() + c->width());
    }
    const int span = rightmost - leftmost;
    if (span < 1)
        return;
    QWidget* parent = aControls.first()->parentWidget();
    const int clientWidth = parent ? parent->contentsRect().width() : 0;
    const int start = clientWidth < span ? 0 : (clientWidth - span) / 2;
    // One shared offset keeps the gaps. Controls at x 10 (width 50) and x 80 (width 40) span 110;
    // in a client width of 310 start is 100, the offset is 90, and they land at 100 and 170.
    const int offset = start - leftmost;
    if (offset == 0)
        return;
    for (QWidget* c : aControls)
        c->move(c->x() + offset, c->y());
}

bool MaximizeIfNotFitting(QWidget* aForm, const QRect& aRect)
{
    if (!aForm || (aForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return false;
    if (aRect.width() >= aForm->width() && aRect.height() >= aForm->height() && aForm->x() >= aRect.left()
        && aForm->y() >= aRect.top())
        return false;
    aForm->setWindowState(aForm->windowState() | Qt::WindowMaximized);
    return true;
}

bool MaximizeIfLargerThanScreen(QWidget* aForm)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return MaximizeIfNotFitting(aForm, QRect(QPoint(0, 0), screen ? screen->size() : QSize()));
}

int ShowModalEx(QDialog* aForm, QWidget* aParentForm, bool aStayOnTop)
{
    if (aStayOnTop)
        aForm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (aParentForm) {
        // Setting the parent alone would strip the window type and turn the dialog into an
        // embedded child; passing the flags on with Qt::Dialog keeps it a window, stay-on-top hint
        // included.
        if (aForm->parentWidget() != aParentForm)
            aForm->setParent(aParentForm, aForm->windowFlags() | Qt::Dialog);
        if (aParentForm->isModal() || QApplication::activeModalWidget() == aParentForm) {
            aForm->move(aParentForm->x() + 40, aParentForm->y() + 40);
        } else {
            const QRect pr = aParentForm->frameGeometry();
            // A parent frame at 100,100 of 800 x 600 has its center at 499,399, so a 520 x 300
            // dialog goes to 239,249.
            aForm->move(pr.center() - QPoint(aForm->width() / 2, aForm->height() / 2));
        }
    }
    return aForm->exec();
}

void PopupMenuBelowButton(QWidget* aButton, QMenu* aMenu)
{
    if (!aButton || !aMenu)
        return;
    aMenu->popup(aButton->mapToGlobal(QPoint(0, aButton->height())));
}

void LockWindowRedraw(QWidget* aForm, bool aLock)
{
    if (!aForm)
        return;
    // The flag is not counted, so one unlock ends any number of locks.
    aForm->setUpdatesEnabled(!aLock);
    if (!aLock)
        aForm->update();
}

void SetActionListsEnabled(QObject* aComponent, bool aEnabled)
{
    if (!aComponent)
        return;
    for (QObject* child : aComponent->children()) {
        // Ownership decides, not display: an action is reached only through the QObject children
        // below aComponent, and the walk does not go below an action.
        if (auto* a = qobject_cast<QAction*>(child))
            a->setEnabled(aEnabled);
        else
            SetActionListsEnabled(child, aEnabled);
    }
}

QWidget* FindParentByClass(QWidget* aControl, const char* aClassName, bool aIncludeSelf)
{
    if (!aControl)
        return nullptr;
    for (QWidget* w = aIncludeSelf ? aControl : aControl->parentWidget(); w; w = w->parentWidget())
        if (w->inherits(aClassName))
            return w;
    return nullptr;
}

QString GetWindowClassNameStr(QWidget* aWindow)
{
    return aWindow ? QString::fromLatin1(aWindow->metaObject()->className()) : QString();
}

void AssignImageListIconToImage(const QList<QIcon>& aImageList, QLabel* aImage, int aIndex)
{
    if (!aImage)
        return;
    // Cleared before the range test, so an index outside the list leaves the label blank instead
    // of showing the old icon.
    aImage->clear();
    if (aIndex < 0 || aIndex >= aImageList.size())
        return;
    const QSize s = aImage->size().isEmpty() ? QSize(16, 16) : aImage->size();
    aImage->setPixmap(aImageList[aIndex].pixmap(s));
}

void HidePageControlTabs(QTabWidget* aPageControl)
{
    if (aPageControl)
        aPageControl->tabBar()->hide();
}
