#pragma once

// One object of type T (a QObject) per thread, living in that thread, for the
// services that run deferred work on the thread that asked for it. The object
// of a thread is freed when the thread ends; the main thread's object is freed
// while the application object is destroyed, so work still pending then is
// dropped instead of outliving the event loop.

#include <QCoreApplication>
#include <QThread>
#include <memory>

template <class T> class TKzPerThread {
public:
    // The calling thread's object, created on first use.
    static T& Get()
    {
        if (!FInstance) {
            FInstance.reset(new T);
            QCoreApplication* app = QCoreApplication::instance();
            if (app && app->thread() == QThread::currentThread())
                qAddPostRoutine(&Release);
        }
        return *FInstance;
    }
    // The calling thread's object, or null when it has none.
    static T* Find() { return FInstance.get(); }

private:
    static void Release() { FInstance.reset(); }
    static inline thread_local std::unique_ptr<T> FInstance;
};
