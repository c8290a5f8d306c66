#pragma once

// Helpers of the tests of modal windows (the issue report window, the version
// check dialog): such a window runs its own event loop, so the test acts on
// it from a timer that polls for it.

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <functional>

namespace ModalWatch {

// A screenshot file in the build folder.
inline QString ShotPath(const QString& aName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(aName);
}

// Polls every 20 ms for aFind's window; once it is visible and aReady
// agrees, stops and runs aAct on it (which must close it).
template <class TWindow>
void WhenShown(QTimer& aPoll, std::function<TWindow*()> aFind, std::function<void(TWindow*)> aAct,
    std::function<bool(TWindow*)> aReady = nullptr)
{
    aPoll.setInterval(20);
    QObject::connect(&aPoll, &QTimer::timeout, &aPoll, [&aPoll, aFind, aAct, aReady] {
        TWindow* w = aFind();
        if (!w || !w->isVisible() || (aReady && !aReady(w)))
            return;
        aPoll.stop();
        aAct(w);
    });
    aPoll.start();
}

} // namespace ModalWatch
