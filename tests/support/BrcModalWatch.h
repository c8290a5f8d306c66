#pragma once

// Acting on a window that runs its own event loop (a modal dialog, the issue
// report window): the test cannot go on until the window closes, so a timer
// polls for the window from inside that loop and acts on it once it shows.
// Every watcher here is one poll loop (Watch) with its own rule of what to
// look for and how often to act.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace BrcTest {

// A screenshot file in the folder of the test program.
inline QString ShotPath(const QString& aName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(aName);
}

enum class TWatchMode {
    Once, // polling stops before the first action, so the action may open further loops
    Every // acts on every visible window found, until the timer stops or dies
};

// Polls every aIntervalMs for aFind's window and hands it to aAct (aFind
// answers nullptr while there is none, or none ready).
inline void Watch(QTimer& aPoll, TWatchMode aMode, std::function<QWidget*()> aFind,
    std::function<void(QWidget*)> aAct, int aIntervalMs = 20)
{
    aPoll.setInterval(aIntervalMs);
    QObject::connect(&aPoll, &QTimer::timeout, &aPoll, [&aPoll, aMode, aFind, aAct] {
        QWidget* w = aFind();
        if (!w)
            return;
        if (aMode == TWatchMode::Once)
            aPoll.stop();
        aAct(w);
    });
    aPoll.start();
}

// The active modal widget when it is a visible T (named aObjectName, when given).
template <class T> T* ActiveModal(const QString& aObjectName = QString())
{
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    return w && w->isVisible() && (aObjectName.isEmpty() || w->objectName() == aObjectName) ? w : nullptr;
}

// Once aFind's window is visible and aReady (if given) agrees, runs aAct on
// it once (aAct must close it). aPoll belongs to the caller, who may stop it.
template <class TWindow>
void WhenShown(QTimer& aPoll, std::function<TWindow*()> aFind, std::function<void(TWindow*)> aAct,
    std::function<bool(TWindow*)> aReady = nullptr)
{
    Watch(
        aPoll, TWatchMode::Once,
        [aFind, aReady]() -> QWidget* {
            TWindow* w = aFind();
            return w && w->isVisible() && (!aReady || aReady(w)) ? w : nullptr;
        },
        [aAct](QWidget* w) { aAct(static_cast<TWindow*>(w)); });
}

// Fire and forget: polls every aIntervalMs, at most aTries times, for aFind's
// window and runs aAct once on the first one found. A window that never comes
// is given up without a word (the test's own checks then fail), so a dialog
// that does not open cannot hold the test up.
template <class TWindow>
void WhenFoundWithin(
    int aTries, int aIntervalMs, std::function<TWindow*()> aFind, std::function<void(TWindow*)> aAct)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    Watch(
        *poll, TWatchMode::Once,
        [poll, tries, aTries, aFind]() -> QWidget* {
            TWindow* w = aFind();
            if (!w && ++*tries >= aTries) {
                poll->stop();
                poll->deleteLater();
            }
            return w;
        },
        [poll, aAct](QWidget* w) {
            poll->deleteLater();
            aAct(static_cast<TWindow*>(w));
        },
        aIntervalMs);
}

// Runs aAct once on the first modal T that shows; Seen tells whether it did.
template <class T> class TWhenModal {
public:
    explicit TWhenModal(std::function<void(T*)> aAct, int aIntervalMs = 20)
    {
        Watch(
            FTimer, TWatchMode::Once, [] { return ActiveModal<T>(); },
            [this, aAct](QWidget* w) {
                Seen = true;
                aAct(static_cast<T*>(w));
            },
            aIntervalMs);
    }
    bool Seen = false;

private:
    QTimer FTimer;
};

// Runs aAction once on the first modal T that shows (only one named
// aObjectName, when given), polled every 10 ms; polling stops with the guard.
template <class T>
std::unique_ptr<QTimer> OnModal(std::function<void(T*)> aAction, const QString& aObjectName = QString())
{
    auto timer = std::make_unique<QTimer>();
    Watch(
        *timer, TWatchMode::Once, [aObjectName] { return ActiveModal<T>(aObjectName); },
        [aAction](QWidget* w) { aAction(static_cast<T*>(w)); }, 10);
    return timer;
}

// Answers every modal window that becomes active (aVisibleOnly: once it is
// visible): remembers it in Seen as "Class:Title", runs Before on it (a
// screenshot, say), then accepts or rejects a dialog (Accept) and closes any
// other window.
class TModalAnswerer {
public:
    QStringList Seen;
    bool Accept = false;
    std::function<void(QWidget*)> Before;

    explicit TModalAnswerer(int aIntervalMs = 20, bool aVisibleOnly = false)
    {
        Watch(
            FTimer, TWatchMode::Every,
            [aVisibleOnly]() -> QWidget* {
                QWidget* w = QApplication::activeModalWidget();
                return w && (!aVisibleOnly || w->isVisible()) ? w : nullptr;
            },
            [this](QWidget* w) {
                Seen << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':')
                        + w->windowTitle();
                if (Before)
                    Before(w);
                if (auto* d = qobject_cast<QDialog*>(w))
                    Accept ? d->accept() : d->reject();
                else
                    w->close();
            },
            aIntervalMs);
    }
    void Stop() { FTimer.stop(); }

private:
    QTimer FTimer;
};

} // namespace BrcTest
