#include "kz/widgets/KzNotificationWindowHelper.h"

#include "kz/widgets/KzNotificationWindow.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

std::unique_ptr<TNotificationWindowHelper>& HelperSlot()
{
    static std::unique_ptr<TNotificationWindowHelper> slot;
    return slot;
}

} // namespace

TNotificationWindowHelper::TNotificationWindowHelper()
    : FWindowStack(std::make_unique<TNotificationStack>())
{
}

TNotificationWindowHelper::~TNotificationWindowHelper() = default;

TNotificationWindowHelper& TNotificationWindowHelper::Inst()
{
    auto& slot = HelperSlot();
    if (!slot) {
        slot.reset(new TNotificationWindowHelper());
        // Toasts are windows: they must go while the application object still exists.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { FreeInst(); });
    }
    return *slot;
}

void TNotificationWindowHelper::FreeInst() { HelperSlot().reset(); }

bool TNotificationWindowHelper::HasInst() { return HelperSlot() != nullptr; }

TKzNotificationWindow* TNotificationWindowHelper::ShowNotification(
    const QString& aMsg, TNotificationType aType, int aCloseTimeout, bool aStacked)
{
    if (!aStacked)
        return nullptr;
    // The same message again while it shows (a box typed into that says at
    // every key why it takes nothing): the toast shown stays and its time
    // starts anew. A copy for each would pile up windows by the hundred.
    for (TNotificationWindow* shown : FWindowStack->Windows())
        if (auto* same = qobject_cast<TKzNotificationWindow*>(shown);
            same && !same->Closed() && same->Type() == aType && same->Message() == aMsg) {
            same->RestartCloseTimeout(aCloseTimeout);
            return same;
        }
    auto* w = new TKzNotificationWindow(aMsg, aType, aCloseTimeout);
    FWindowStack->Add(w);
    return w;
}

void TNotificationWindowHelper::CloseAllWindows(bool aAnimated) { FWindowStack->CloseAll(aAnimated); }

void ShowNotification(
    const QString& aMsg, TNotificationType aType, int aCloseTimeout, bool aStacked, bool aShow)
{
    if (!aShow)
        return;
    const int timeout = aCloseTimeout >= 10000 ? 9999 : aCloseTimeout;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(aMsg));
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        TNotificationWindowHelper::Inst().ShowNotification(aMsg, aType, timeout, aStacked);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [aMsg, aType, timeout, aStacked] {
            try {
                TNotificationWindowHelper::Inst().ShowNotification(aMsg, aType, timeout, aStacked);
            } catch (...) { // nothing may cross the event loop; a lost toast is not fatal
                std::fprintf(stderr, "%s\n", qUtf8Printable(aMsg));
            }
        },
        Qt::QueuedConnection);
}
