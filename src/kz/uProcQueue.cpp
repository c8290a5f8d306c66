/*
 * Runs procedures later on the thread that queued them, from a host object that each such thread
 * has for itself. Enqueue hands an entry to that host, which posts a request; the event loop then
 * brings control back to take the front entry and call it. When an owner is destroyed its entry
 * goes early, but the posted request stays and serves the next entry or none.
 */
#include "kz/uProcQueue.h"

#include "kz/KzExceptionReportU.h"
#include "kz/KzThreadHostU.h"

#include <QObject>
#include <deque>

namespace {

// The calling thread's list; run requests are queued invocations on this object.
class TProcQueueHost : public QObject {
public:
    void Add(ProcQueue::TQueueEntry aEntry, QObject* aOwner)
    {
        aEntry.Id = ++FLastId;
        if (aOwner) {
            aEntry.Owner = aOwner;
            aEntry.HasOwner = true;
            const quint64 id = aEntry.Id;
            // The lambda keeps the id, not a position, because positions shift as earlier entries
            // leave.
            aEntry.OwnerConnection = connect(aOwner, &QObject::destroyed, this, [this, id] { Remove(id); });
        }
        FEntries.push_back(std::move(aEntry));
        QMetaObject::invokeMethod(
            this, [this] { RunFirst(); }, Qt::QueuedConnection);
    }
    int Count() const { return int(FEntries.size()); }

private:
    void Remove(quint64 aId)
    {
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
            if (it->Id == aId) {
                FEntries.erase(it);
                return;
            }
        }
    }

    // One request runs at most one entry; a request left over by a removed entry
    // runs the next one in line, if any.
    void RunFirst()
    {
        if (FEntries.empty())
            return;
        // The entry leaves the list before its procedure runs, so the procedure may queue more or
        // destroy its own owner without disturbing the entry being run.
        ProcQueue::TQueueEntry entry = std::move(FEntries.front());
        FEntries.pop_front();
        disconnect(entry.OwnerConnection);
        if (entry.HasOwner && !entry.Owner)
            return; // owner gone (destroyed on another thread)
        try {
            entry.Proc();
        } catch (...) {
            const QString suffix = entry.FOriginalCallstack.isEmpty()
                ? QString()
                : QStringLiteral(" [Original Callstack in ProcQueue.Enqueue]: ") + entry.FOriginalCallstack;
            KzReportCurrentException(QStringLiteral("ProcQueue"), suffix);
        }
    }

    std::deque<ProcQueue::TQueueEntry> FEntries;
    quint64 FLastId = 0;
};

} // namespace

void ProcQueue::Enqueue(std::function<void()> aProc, QObject* aOwner, bool aHandleException)
{
    TQueueEntry entry;
    entry.Proc = std::move(aProc);
    if (aHandleException)
        entry.FOriginalCallstack = KzGetCallStackText();
    TKzPerThread<TProcQueueHost>::Get().Add(std::move(entry), aOwner);
}

int ProcQueue::Count()
{
    const TProcQueueHost* host = TKzPerThread<TProcQueueHost>::Find();
    // A thread with no host yet has nothing waiting.
    return host ? host->Count() : 0;
}
