#pragma once

// A per-thread procedure queue: Enqueue appends a procedure to the calling
// thread's list and posts one run request to that thread; each request runs the
// first waiting entry. So entries run in order, after the events already posted,
// and a procedure that queues another one runs it after those already waiting.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ProcQueue {
public:
    struct TQueueEntry {
        std::function<void()> Proc;
        // The entry is dropped when its owner is destroyed before it runs.
        QPointer<QObject> Owner;
        bool HasOwner = false;
        // Call stack of the Enqueue call, or empty when not captured.
        QString FOriginalCallstack;
        quint64 Id = 0;
        QMetaObject::Connection OwnerConnection;
    };

    ProcQueue() = delete;

    // Queues aProc on the calling thread, which must run an event loop. aOwner (or
    // null) must be destroyed on this thread. With aHandleException the caller's
    // call stack is kept, and a report of an exception that aProc raises carries
    // " [Original Callstack in ProcQueue.Enqueue]: " and that stack after its
    // message. Exceptions of aProc are reported (KzReportException), never passed on.
    static void Enqueue(
        std::function<void()> aProc, QObject* aOwner = nullptr, bool aHandleException = false);
    // Entries waiting on the calling thread.
    static int Count();
};
