#include "kz/KzWaitU.h"

#include "kz/KzWaitCursorU.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <optional>

namespace {

thread_local int tDepth = 0;

struct TDepthScope {
    TDepthScope() { ++tDepth; }
    ~TDepthScope() { --tDepth; }
    TDepthScope(const TDepthScope&) = delete;
    TDepthScope& operator=(const TDepthScope&) = delete;
};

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

// Swallows the person's input while it is installed on the application.
class TInputEater : public QObject {
public:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        switch (aEvent->type()) {
        case QEvent::ShortcutOverride:
            // Taken by the focus widget, so that no command's shortcut runs.
            aEvent->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return QObject::eventFilter(aWatched, aEvent);
        }
    }
};

// Swallows the repeats of a key held down since before a message showed,
// until a key is pressed afresh; then goes. The X server repeats a held key
// as a release and a press of the same moment: a press at the moment of the
// key's last release is a repeat, whatever Qt made of it.
class TRepeatEater : public QObject {
public:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        const QEvent::Type t = aEvent->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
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
            return true;
        }
        if (repeat)
            return true;
        deleteLater();
        return QObject::eventFilter(aWatched, aEvent);
    }

private:
    QHash<quint32, quint64> FReleasedAt;
};

QPointer<TRepeatEater> gRepeatEater;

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
    return FTakeInput ? int(QEventLoop::AllEvents) : int(QEventLoop::ExcludeUserInputEvents);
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
    const TDepthScope depth;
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
        const TDepthScope depth;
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

void TKzWait::DropHeldInput()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !OnWindowThread())
        return;
    TInputEater eater;
    app->installEventFilter(&eater);
    // Delivers what Qt holds, has the window system hand over everything it
    // has sent so far, and delivers that: all of it to the eater.
    QGuiApplication::sync();
    app->removeEventFilter(&eater);
    // A key still held down repeats into whatever shows next.
    if (!gRepeatEater) {
        gRepeatEater = new TRepeatEater;
        gRepeatEater->setParent(app);
        app->installEventFilter(gRepeatEater);
    }
}
