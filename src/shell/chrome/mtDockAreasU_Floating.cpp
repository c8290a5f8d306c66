// TmtDockAreas: the floating panels (pop-ups placed at a topic and kept on
// the screen, their enlargement, hiding them) and the tray icon.

#include "shell/chrome/mtDockAreasU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>

// The size is scaled once and the factor is kept under the panel's object name in ten-thousandths:
// 400 x 300 with 1.5 becomes 600 x 450 and the tag 15000.
void TmtDockAreas::EnlargeFloatingPanel(QDockWidget* aPanel, double aFactor)
{
    if (!aPanel || !aPanel->isFloating() || aFactor <= 0)
        return;
    // Factors replace each other instead of multiplying: 1.5 and then 2 on a panel 400 wide gives
    // 800, not 1200.
    UndoEnlarge(aPanel);
    const QSize size = aPanel->size();
    aPanel->resize(int(size.width() * aFactor), int(size.height() * aFactor));
    FEnlargeTag.insert(aPanel->objectName(), int(aFactor * 10000));
}

void TmtDockAreas::UndoEnlarge(QDockWidget* aPanel)
{
    if (!aPanel)
        return;
    // The tag is taken out even when the panel is docked by now, so that a later call can't divide
    // its size by an old factor.
    const int tag = FEnlargeTag.take(aPanel->objectName());
    if (tag <= 0 || !aPanel->isFloating())
        return;
    const double factor = tag / 10000.0;
    const QSize size = aPanel->size();
    // The current size is divided, so a resize made in between is scaled too. Both ways truncate:
    // 333 times 1.5 gives 499, which comes back as 332.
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
    // The minimum is applied last and wins over the work area. Only the size changes here, not the
    // position, and growing to the minimum alone returns False.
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
    // The frame counts, title bar included, because move() places the frame's corner.
    const QSize size = aPanel->frameGeometry().size();
    int x = aTopic.left();
    // QRect::right() is the last pixel inside, hence the + 1. With a work area from 0 to 1919, a
    // panel 300 wide at 1700 would end at 2000, so it goes to 1620.
    if (x + size.width() > work.right() + 1)
        x = work.right() + 1 - size.width();
    int y = aTopic.bottom() + 1;
    if (y + size.height() > work.bottom() + 1)
        y = aTopic.top() - size.height() + (aScheduler ? 4 : 0);
    // Whatever the topic's place (scrolled out of sight, off the screen), the
    // whole pop-up lies on the screen: typed text never goes into a window
    // that cannot be seen. Its top left corner wins when it is larger.
    x = std::max(std::min(x, work.right() + 1 - size.width()), std::max(0, work.left()));
    y = std::max(std::min(y, work.bottom() + 1 - size.height()), std::max(0, work.top()));
    aPanel->move(x, y);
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
        // Made and connected once and then reused, so one click never restores twice.
        FTray = new QSystemTrayIcon(qApp->windowIcon(), this);
        connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason aReason) {
            if (aReason == QSystemTrayIcon::Trigger || aReason == QSystemTrayIcon::DoubleClick)
                RestoreMainForm();
        });
    }
    FTray->setToolTip(TmtAppPaths::AppTitle());
    // The icon must show before showMessage, which does nothing for a hidden icon.
    FTray->show();
    FWindow->hide();
    FInTray = true;
    LastTrayMessage = GetLangStrFmt(QStringLiteral("sTrayIcon"), { TmtAppPaths::AppTitle() });
    LastTrayMessageMs = TrayMessageMs;
    FTray->showMessage(TmtAppPaths::AppTitle(), LastTrayMessage, QSystemTrayIcon::Information, TrayMessageMs);
}

void TmtDockAreas::RestoreMainForm()
{
    if (FInTray) {
        FWindow->show();
        if (FTray)
            FTray->hide();
        FInTray = false;
    }
    // Also reached without the tray, when the window was merely minimised.
    if (FWindow->isMinimized())
        FWindow->showNormal();
    FWindow->raise();
    FWindow->activateWindow();
}
