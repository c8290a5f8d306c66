#pragma once

// The idle queue: procedures that run one per idle moment of the thread's event
// loop (when the events already posted have been processed), in arrival order.

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class TIdleQueue : public QObject {
public:
    TIdleQueue();
    ~TIdleQueue() override;

    // The calling thread's queue (in this program: the GUI thread's), created on first use.
    static TIdleQueue& Instance();

    void Enqueue(std::function<void()> aProc);
    // One idle pass: runs the first waiting procedure, if any (it has left the queue
    // before it runs, so it never runs twice; its exception is reported). aDone is
    // true when nothing waits afterwards.
    void AppIdleHandler(bool& aDone);
    int Count() const { return int(FQueue.size()); }

private:
    QTimer FIdleTimer; // 0 ms: fires when the loop has nothing else to do
    std::deque<std::function<void()>> FQueue;
};

// Appends aProc to the calling thread's idle queue.
void EnqueueIdleAction(std::function<void()> aProc);
