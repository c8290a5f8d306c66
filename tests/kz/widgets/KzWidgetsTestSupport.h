#pragma once

// Drives modal dialogs in tests: a timer waits for the next modal widget of the
// wanted kind and acts on it, so no test ever waits for a human.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace KzTest {

// Calls aAction once with the first active modal widget that is a T (polled every
// 10 ms), or only one named aObjectName when that is given. The returned guard
// stops polling when it goes out of scope.
template <class T>
std::unique_ptr<QTimer> OnModal(std::function<void(T*)> aAction, const QString& aObjectName = QString())
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, aAction, aObjectName] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (!w->isVisible() || (!aObjectName.isEmpty() && w->objectName() != aObjectName))
                return;
            t->stop();
            aAction(w);
        }
    });
    t->start();
    return timer;
}

} // namespace KzTest
