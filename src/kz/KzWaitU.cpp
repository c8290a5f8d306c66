#include "kz/KzWaitU.h"

#include "kz/KzWaitCursorU.h"
#include "kz/KzWindowKeysU.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtGui/private/qdnd_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

thread_local int tDepth = 0;

QEvent::Type WakeType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The calling thread has events to run (the window's thread, or a QThread
// with its event dispatcher).
bool CanRunEvents() { return QCoreApplication::instance() && QAbstractEventDispatcher::instance(); }

using TWsi = QWindowSystemInterfacePrivate;
using TWsEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;

// How long held keys wait at most for their window to have the keyboard,
// once it has been given it: a last resort, for a window system that does
// not take the focus where it is set.
constexpr int kKeyboardBoundMs = 2000;

// How often a wait begun with a mouse button down looks for a drag begun
// inside it.
constexpr int kDragWatchMs = 50;

// The innermost wait of the window's thread lets the person's input through.
thread_local bool tTakesInput = false;

// Input is held till the thread runs its events next (HoldInputTillEvents).
thread_local bool tHoldTillEvents = false;

// Swallows the repeats of a key held down since before a message showed,
// until a key is pressed afresh; its releases pass. The X server repeats a
// held key as a release and a press of the same moment: a press at the
// moment of the key's last release is a repeat, whatever Qt made of it.
class TRepeatEater : public QObject {
public:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        const QEvent::Type t = aEvent->type();
        if (FFresh || (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride))
            return QObject::eventFilter(aWatched, aEvent);
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        const quint32 code = key->nativeScanCode() ? key->nativeScanCode() : quint32(key->key());
        const auto released = FReleasedAt.constFind(code);
        const bool repeat
            = key->isAutoRepeat() || (released != FReleasedAt.constEnd() && *released == key->timestamp());
        if (t == QEvent::ShortcutOverride) {
            if (!repeat)
                return QObject::eventFilter(aWatched, aEvent);
            aEvent->accept();
            return true;
        }
        // Decided where the key first arrives (its window); what gets
        // through goes on to the widget unasked.
        if (!aWatched->isWindowType())
            return QObject::eventFilter(aWatched, aEvent);
        if (t == QEvent::KeyRelease) {
            FReleasedAt.insert(code, key->timestamp());
            return QObject::eventFilter(aWatched, aEvent);
        }
        if (repeat)
            return true;
        FFresh = true;
        return QObject::eventFilter(aWatched, aEvent);
    }

private:
    QHash<quint32, quint64> FReleasedAt;
    bool FFresh = false;
};

// Sees the person's input as the window system hands it over, before Qt
// delivers it, and holds it while the program works (the rules are the
// header's).
class TInputHolder final : public QObject, public QWindowSystemEventHandler {
public:
    explicit TInputHolder(QObject* aParent)
        : QObject(aParent)
    {
        TWsi::installWindowSystemEventHandler(this);
        FInstalled = TWsi::eventHandler == this;
        FDragWatch.setInterval(kDragWatchMs);
        connect(&FDragWatch, &QTimer::timeout, this, [this] {
            const QPointer<QDrag> drag = CurrentDrag();
            if (tDepth > 0 && !tTakesInput && drag && drag != FDragBefore)
                QDrag::cancel();
        });
        // A modal window in front of held input went.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (!FHeld.empty())
                Schedule();
        });
    }
    ~TInputHolder() override { TWsi::removeWindowSystemEventhandler(this); }
    TInputHolder(const TInputHolder&) = delete;
    TInputHolder& operator=(const TInputHolder&) = delete;

    bool Installed() const { return FInstalled; }
    bool Pending() const { return !FHeld.empty() || !FAfter.empty(); }

    bool sendEvent(TWsEvent* aEvent) override
    {
        ToWindowBehind(aEvent);
        QWindow* window = HoldableFor(aEvent);
        if (!window || !MustHold(window)) {
            if (window)
                TakeKeyboardFor(window, aEvent);
            return QWindowSystemEventHandler::sendEvent(aEvent);
        }
        FHeld.push_back({ QPointer<QWindow>(window), Copy(aEvent) });
        // Held only behind what its window still has held, outside any
        // wait: it goes as soon as that has gone.
        if (tDepth == 0 && !tHoldTillEvents)
            Schedule();
        return true;
    }

    void Schedule()
    {
        if (FScheduled)
            return;
        FScheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { Release(); }, Qt::QueuedConnection);
    }

    void AddAfter(std::function<void()> aShow) { FAfter.push_back(std::move(aShow)); }

    // A wait that holds the person's input begins with a mouse button down
    // (the press went in before the work; its release will be held). A
    // drag begun inside the work (a text box's scrolling timer moves the
    // text's selection as with the button down, and the move starts a
    // drag) runs a loop of its own until the button is let go, and that
    // release is held until the work ends, which waits behind the drag's
    // loop: the window would take nothing any more. Such a drag is not the
    // person's (their moves are held): it is cancelled as soon as it runs.
    // The held input, handed on after the work, drags if the person did.
    void WatchDrags()
    {
        if (FDragWatch.isActive())
            return;
        FDragBefore = CurrentDrag();
        FDragWatch.start();
    }

    void StopWatchingDrags() { FDragWatch.stop(); }

    // The messages asked for inside waits that have ended, in their order.
    void RunAfters()
    {
        while (!FAfter.empty()) {
            const std::function<void()> show = std::move(FAfter.front());
            FAfter.pop_front();
            RunAfter(show);
        }
    }

    static void RunAfter(const std::function<void()>& aShow)
    {
        if (!aShow)
            return;
        struct TEaterScope {
            TRepeatEater Eater;
            QPointer<QCoreApplication> App = QCoreApplication::instance();
            TEaterScope()
            {
                if (App)
                    App->installEventFilter(&Eater);
            }
            ~TEaterScope()
            {
                if (App)
                    App->removeEventFilter(&Eater);
            }
            TEaterScope(const TEaterScope&) = delete;
            TEaterScope& operator=(const TEaterScope&) = delete;
        } eater;
        aShow();
    }

    std::function<void(int)> Teller;

private:
    static QPointer<QDrag> CurrentDrag()
    {
        const QDragManager* drags = QDragManager::self();
        return drags ? drags->object() : QPointer<QDrag>();
    }

    struct THeld {
        QPointer<QWindow> Window;
        std::unique_ptr<TWsEvent> Event;
    };

    // The window of a piece of input this holder keeps when it must (keys,
    // mouse, wheel, touch, a window's close button), else null.
    static QWindow* HoldableFor(const TWsEvent* aEvent)
    {
        QWindow* window = nullptr;
        switch (aEvent->type) {
        case TWsi::Key: {
            // (The shortcut override Qt asks of a key on its way: never held.)
            const QEvent::Type t = static_cast<const TWsi::KeyEvent*>(aEvent)->keyType;
            if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
                return nullptr;
            window = static_cast<const TWsi::UserEvent*>(aEvent)->window;
            break;
        }
        case TWsi::Mouse:
        case TWsi::Wheel:
        case TWsi::Touch:
            window = static_cast<const TWsi::UserEvent*>(aEvent)->window;
            break;
        case TWsi::Close:
            window = static_cast<const TWsi::CloseEvent*>(aEvent)->window;
            break;
        default:
            return nullptr;
        }
        return window ? window : QGuiApplication::focusWindow();
    }

    static std::unique_ptr<TWsEvent> Copy(const TWsEvent* aEvent)
    {
        switch (aEvent->type) {
        case TWsi::Key:
            return std::make_unique<TWsi::KeyEvent>(*static_cast<const TWsi::KeyEvent*>(aEvent));
        case TWsi::Mouse:
            return std::make_unique<TWsi::MouseEvent>(*static_cast<const TWsi::MouseEvent*>(aEvent));
        case TWsi::Wheel:
            return std::make_unique<TWsi::WheelEvent>(*static_cast<const TWsi::WheelEvent*>(aEvent));
        case TWsi::Touch:
            return std::make_unique<TWsi::TouchEvent>(*static_cast<const TWsi::TouchEvent*>(aEvent));
        default:
            return std::make_unique<TWsi::CloseEvent>(*static_cast<const TWsi::CloseEvent*>(aEvent));
        }
    }

    static bool Blocked(QWindow* aWindow)
    {
        const QGuiApplicationPrivate* gui = QGuiApplicationPrivate::instance();
        return gui && gui->isWindowBlocked(aWindow);
    }

    bool HeldFor(const QWindow* aWindow) const
    {
        return std::any_of(
            FHeld.begin(), FHeld.end(), [aWindow](const THeld& h) { return h.Window == aWindow; });
    }

    bool MustHold(QWindow* aWindow) const
    {
        if (tDepth > 0)
            return !tTakesInput || Blocked(aWindow) || HeldFor(aWindow);
        // Behind what that window still has held.
        return tHoldTillEvents || HeldFor(aWindow);
    }

    // What the person is told of: keys pressed, buttons clicked, a close.
    static bool Counts(const TWsEvent* aEvent)
    {
        switch (aEvent->type) {
        case TWsi::Key:
            return static_cast<const TWsi::KeyEvent*>(aEvent)->keyType == QEvent::KeyPress;
        case TWsi::Mouse:
            return static_cast<const TWsi::MouseEvent*>(aEvent)->buttonType == QEvent::MouseButtonPress;
        case TWsi::Close:
            return true;
        default:
            return false;
        }
    }

    // A key the window system still sends to a dialog that has closed (it
    // was typed right after the key that closed it, before the window
    // system learnt of the close): it belongs to the window the dialog
    // stood in front of, where the keys go back, not to the hidden
    // dialog, which would swallow it.
    static void ToWindowBehind(TWsEvent* aEvent)
    {
        if (aEvent->type != TWsi::Key)
            return;
        auto* key = static_cast<TWsi::KeyEvent*>(aEvent);
        QWindow* window = key->window;
        if (!window || window->isVisible())
            return;
        QWindow* behind = window->transientParent();
        if (behind && behind->isVisible())
            key->window = behind;
    }

    // A key pressed in one of the program's windows while none of them is
    // active (the window in front of it closed, and the window manager
    // has not activated the one behind yet; the keys came before it did;
    // Qt may still name the closed window for a moment): the window the
    // key was typed in is given the keyboard first, so that its
    // shortcuts, which need an active window, see the key as they will
    // once the window manager has caught up. A window behind a modal
    // one, or one that never takes the keyboard, is left as it is.
    static void TakeKeyboardFor(QWindow* aWindow, const TWsEvent* aEvent)
    {
        if (aEvent->type != TWsi::Key
            || static_cast<const TWsi::KeyEvent*>(aEvent)->keyType != QEvent::KeyPress)
            return;
        const QWindow* active = QGuiApplication::focusWindow();
        if ((active && active->isVisible()) || !aWindow->isVisible() || Blocked(aWindow)
            || !TakesKeyboard(aWindow))
            return;
        KzTakeKeyboard(aWindow);
    }

    static bool TakesKeyboard(const QWindow* aWindow)
    {
        switch (aWindow->type()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return !aWindow->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
        }
    }

    // A key's window has not the keyboard (a window in front of it closed,
    // the window manager gives it back later, if at all): the window is
    // given it now, once, and its keys go when it has it, so that its
    // shortcuts, which need it active, see them. A window that does not
    // take it gets its keys after kKeyboardBoundMs all the same.
    bool AwaitsKeyboard(QWindow* aWindow, const TWsEvent* aEvent)
    {
        if (FBoundOver || aEvent->type != TWsi::Key || QGuiApplication::focusWindow() == aWindow)
            return false;
        if (!FGiven.contains(aWindow)) {
            FGiven.append(aWindow);
            KzTakeKeyboard(aWindow);
            if (QGuiApplication::focusWindow() == aWindow)
                return false;
        }
        if (!FBoundTimer) {
            FBoundTimer = true;
            QTimer::singleShot(kKeyboardBoundMs, this, [this] {
                FBoundTimer = false;
                FBoundOver = true;
                Schedule();
            });
        }
        return true;
    }

    void Release()
    {
        FScheduled = false;
        if (tDepth > 0 || tHoldTillEvents)
            return;
        // Handing on a piece of input may open a loop of its own that waits
        // for input still held (a press starts a drag, which waits for the
        // button to be let go; a key opens a dialog): the rest goes on from
        // inside that loop. Each piece is looked for afresh from the front.
        const bool outermost = !FReleasing;
        FReleasing = true;
        // The messages about the work first; what was typed waits behind them.
        if (outermost)
            RunAfters();
        int dropped = 0;
        for (;;) {
            // A window whose input waits (a modal window in front of it)
            // keeps the rest of its input behind it.
            QList<QWindow*> waiting;
            size_t i = 0;
            bool found = false;
            while (i < FHeld.size()) {
                QWindow* window = FHeld[i].Window;
                if (!window || !window->isVisible()) {
                    dropped += Counts(FHeld[i].Event.get()) ? 1 : 0;
                    FHeld.erase(FHeld.begin() + std::ptrdiff_t(i));
                    continue;
                }
                if (waiting.contains(window) || Blocked(window)
                    || AwaitsKeyboard(window, FHeld[i].Event.get())) {
                    waiting.append(window);
                    ++i;
                    continue;
                }
                found = true;
                break;
            }
            if (!found)
                break;
            const std::unique_ptr<TWsEvent> event = std::move(FHeld[i].Event);
            FHeld.erase(FHeld.begin() + std::ptrdiff_t(i));
            // A loop this piece opens runs the rest.
            if (!FHeld.empty())
                Schedule();
            // Qt's own dispatch of what the window system hands over.
            QWindowSystemEventHandler::sendEvent(event.get());
        }
        if (outermost) {
            FReleasing = false;
            if (FHeld.empty()) {
                FBoundOver = false;
                FGiven.clear();
            }
        }
        if (dropped > 0 && Teller)
            Teller(dropped);
    }

    std::deque<THeld> FHeld;
    std::deque<std::function<void()>> FAfter;
    bool FInstalled = false;
    bool FScheduled = false;
    bool FReleasing = false;
    bool FBoundTimer = false;
    bool FBoundOver = false;
    // The windows given the keyboard for their held keys.
    QList<QPointer<QWindow>> FGiven;
    QTimer FDragWatch;
    // The drag that ran already when the watch began (its loop runs the work).
    QPointer<QDrag> FDragBefore;
};

QPointer<TInputHolder> gHolder;

// The holder of the application's input, made on the first call from the
// window's thread; null without a window system.
TInputHolder* Holder()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !OnWindowThread())
        return nullptr;
    if (!gHolder)
        gHolder = new TInputHolder(QCoreApplication::instance());
    return gHolder->Installed() ? gHolder.data() : nullptr;
}

struct TWaitScope {
    explicit TWaitScope(bool aTakesInput)
        : FTakesInput(tTakesInput)
    {
        ++tDepth;
        tTakesInput = aTakesInput;
        if (!aTakesInput && QGuiApplication::mouseButtons() != Qt::NoButton)
            if (TInputHolder* holder = Holder())
                holder->WatchDrags();
    }
    ~TWaitScope()
    {
        tTakesInput = FTakesInput;
        // The outermost wait returned: what was held goes once the thread
        // is back in its event loop.
        if (--tDepth == 0 && gHolder && OnWindowThread()) {
            gHolder->StopWatchingDrags();
            if (gHolder->Pending())
                gHolder->Schedule();
        }
    }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

private:
    bool FTakesInput;
};

} // namespace

TKzWait::TKzWait() = default;

TKzWait::~TKzWait() = default;

TKzWait& TKzWait::Guard(const QObject* aObject)
{
    if (!aObject)
        FHadNull = true;
    FGuards.append(QPointer<const QObject>(aObject));
    return *this;
}

TKzWait& TKzWait::TakeInput()
{
    FTakeInput = true;
    return *this;
}

TKzWait& TKzWait::ShowBusy()
{
    FBusy = true;
    return *this;
}

TKzWait& TKzWait::Bound(int aMs)
{
    FBoundMs = std::max(0, aMs);
    return *this;
}

bool TKzWait::GuardsAlive() const
{
    if (FHadNull)
        return false;
    for (const QPointer<const QObject>& g : FGuards)
        if (!g)
            return false;
    return true;
}

int TKzWait::Flags() const
{
    // The holder takes the input as it comes and keeps what it must.
    return FTakeInput || Holder() ? int(QEventLoop::AllEvents) : int(QEventLoop::ExcludeUserInputEvents);
}

TKzWaitEnd TKzWait::Until(const std::function<bool()>& aDone)
{
    if (!GuardsAlive())
        return TKzWaitEnd::Gone;
    if (aDone())
        return TKzWaitEnd::Done;
    EnsureEvents();
    // A thread without events of its own: nothing would make the condition true.
    if (!CanRunEvents())
        return TKzWaitEnd::TimedOut;
    const TWaitScope depth(FTakeInput);
    const TKzWaitCursor busy(FBusy, Qt::BusyCursor);
    QElapsedTimer clock;
    clock.start();
    // Its timeout wakes the thread when the bound is reached.
    std::optional<QTimer> bound;
    if (FBoundMs >= 0) {
        bound.emplace();
        bound->setSingleShot(true);
        bound->setTimerType(Qt::PreciseTimer);
        bound->start(FBoundMs);
    }
    const auto flags = QEventLoop::ProcessEventsFlags(Flags()) | QEventLoop::WaitForMoreEvents;
    for (;;) {
        QCoreApplication::processEvents(flags);
        if (!GuardsAlive())
            return TKzWaitEnd::Gone;
        if (aDone())
            return TKzWaitEnd::Done;
        if (FBoundMs >= 0) {
            const qint64 left = FBoundMs - clock.elapsed();
            if (left <= 0)
                return TKzWaitEnd::TimedOut;
            // (A timer may come a little early.)
            if (!bound->isActive())
                bound->start(int(left));
        }
    }
}

TKzWaitEnd TKzWait::Answer()
{
    if (!GuardsAlive())
        return TKzWaitEnd::Gone;
    if (CanRunEvents()) {
        const TWaitScope depth(FTakeInput);
        const TKzWaitCursor busy(FBusy, Qt::BusyCursor);
        QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags(Flags()));
    }
    return GuardsAlive() ? TKzWaitEnd::Done : TKzWaitEnd::Gone;
}

void TKzWait::EnsureEvents()
{
    if (!QCoreApplication::instance() || QAbstractEventDispatcher::instance())
        return;
    // An event loop's construction gives its thread an event dispatcher.
    const QEventLoop giver;
}

void TKzWait::Wake()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(WakeType()));
}

int TKzWait::Depth() { return tDepth; }

void TKzWait::AfterWaits(std::function<void()> aShow)
{
    TInputHolder* holder = Holder();
    if (holder && tDepth > 0) {
        holder->AddAfter(std::move(aShow));
        return;
    }
    // Those asked for earlier (inside a wait that has ended) come first.
    if (holder)
        holder->RunAfters();
    TInputHolder::RunAfter(aShow);
    // What was held for the window the message stood in front of.
    if (holder && holder->Pending())
        holder->Schedule();
}

void TKzWait::HoldInputTillEvents(QWindow* aAnswered)
{
    TInputHolder* holder = Holder();
    if (!holder)
        return;
    // The server's input focus moves before the dialog's window is unmapped,
    // in the server's order: a key typed as the dialog closes goes to the
    // window behind it (and is held there), not to the window manager's
    // frame of the closed dialog, which has the keyboard until the manager
    // gives it on (under load, seconds later).
    if (aAnswered && aAnswered->isVisible() && QGuiApplication::focusWindow() == aAnswered)
        if (QWindow* behind = aAnswered->transientParent(); behind && behind->isVisible())
            KzSetXInputFocus(behind);
    if (tHoldTillEvents)
        return;
    tHoldTillEvents = true;
    // A posted call runs once the thread runs its events next, not among
    // the window system's events it is handing over now.
    QMetaObject::invokeMethod(
        holder,
        [holder] {
            tHoldTillEvents = false;
            if (holder->Pending())
                holder->Schedule();
        },
        Qt::QueuedConnection);
}

void TKzWait::SetDroppedInputTeller(std::function<void(int)> aTell)
{
    if (TInputHolder* holder = Holder())
        holder->Teller = std::move(aTell);
}
