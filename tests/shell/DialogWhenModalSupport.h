#pragma once

// Answering a modal dialog from a test: the dialog runs its own event loop,
// so a timer polls for it and acts on it once it shows.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace DialogWatch {

// Runs aAct on the first modal dialog of class T that shows (once).
template <class T> class TWhenModal {
public:
    explicit TWhenModal(std::function<void(T*)> aAct)
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this, aAct] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            FTimer.stop();
            Seen = true;
            aAct(d);
        });
        FTimer.start();
    }
    bool Seen = false;

private:
    QTimer FTimer;
};

} // namespace DialogWatch
