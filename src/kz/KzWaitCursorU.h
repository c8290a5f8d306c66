#pragma once

// TKzWaitCursor: the wait cursor for the life of a scope, restored on every
// way out (also when an exception leaves the scope). It does nothing when
// asked not to, without a GUI application, or off the GUI thread, so code
// that also runs in tools and workers can use it freely. Scopes nest.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

class TKzWaitCursor {
public:
    explicit TKzWaitCursor(bool aOn = true, Qt::CursorShape aShape = Qt::WaitCursor)
        : FOn(aOn && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (FOn)
            QGuiApplication::setOverrideCursor(QCursor(aShape));
    }
    ~TKzWaitCursor()
    {
        if (FOn)
            QGuiApplication::restoreOverrideCursor();
    }
    TKzWaitCursor(const TKzWaitCursor&) = delete;
    TKzWaitCursor& operator=(const TKzWaitCursor&) = delete;

private:
    bool FOn;
};
