#pragma once

// The event store of the task views: a small list of scheduler events, each
// with a caption, a message, a location, a start and a finish (TDateTime
// days, finish exclusive), an all-day flag, a row order for the Gantt chart
// (task index), a completion percentage, links to other events (task
// dependencies) and values of custom fields declared on the store.
//
// Events are owned by the store and keep their address for as long as they
// are in it. An event becomes part of the store when it is first posted
// (CreateEvent gives an unposted one owned by the store). Changes made by the
// program are applied directly to the fields and posted; edits made by the
// user through a scheduler go through ApplyUserEdit and DeleteEvent, which
// ask the store's handlers first.
//
// Notifications: the store tells its listeners (the schedulers showing it)
// when the set of events or their fields changed, once per outermost
// BeginUpdate / EndUpdate bracket. GUI thread only.

#include "kz/KzTypes.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TmtSchedulerStorage;

// A dependency from the event holding the link to the event with TargetId.
// Relation: 0 finish-to-start, 1 start-to-start, 2 finish-to-finish, 3 start-to-finish.
struct TmtTaskLink {
    int TargetId = 0;
    int Relation = 0;
};

class TmtSchedulerEvent {
public:
    // Unique within its store, never 0, never reused.
    int Id() const { return FId; }
    TmtSchedulerStorage* Storage() const { return FStorage; }
    // Posted at least once (shown by the schedulers).
    bool IsPosted() const { return FPosted; }

    QString Caption;
    QString Message;
    QString Location;
    TDateTime Start = 0;
    TDateTime Finish = 0;
    bool AllDay = false;
    // Row order in the Gantt chart; -1 for none.
    int TaskIndex = -1;
    // Done part, percent (0..100).
    int TaskComplete = 0;
    std::vector<TmtTaskLink> TaskLinks;

    // The value of the store's custom field of that index (an invalid
    // QVariant when never set).
    QVariant GetCustomFieldValue(int aField) const;
    void SetCustomFieldValue(int aField, const QVariant& aValue);

    // Finish - Start, days.
    TDateTime Duration() const { return Finish - Start; }

private:
    friend class TmtSchedulerStorage;
    int FId = 0;
    TmtSchedulerStorage* FStorage = nullptr;
    bool FPosted = false;
    std::vector<QVariant> FCustom;
};

class TmtSchedulerStorage {
public:
    explicit TmtSchedulerStorage(const QString& aName);
    ~TmtSchedulerStorage();
    TmtSchedulerStorage(const TmtSchedulerStorage&) = delete;
    TmtSchedulerStorage& operator=(const TmtSchedulerStorage&) = delete;

    const QString& Name() const { return FName; }

    // ---- Custom fields ----
    // Declares a field (aValueType names its type, e.g. "Integer"); returns
    // its index. A field declared again keeps its index.
    int DeclareCustomField(const QString& aName, const QString& aValueType);
    // -1 when no field has that name.
    int CustomFieldIndex(const QString& aName) const;

    // ---- Events, in store order ----
    int EventCount() const { return int(FEvents.size()); }
    TmtSchedulerEvent* Event(int aIndex) const { return FEvents[size_t(aIndex)].get(); }
    TmtSchedulerEvent* FindEvent(int aId) const;
    // A new event owned by the store; it joins the events when posted.
    TmtSchedulerEvent* CreateEvent();
    // Adds an unposted event to the events, or reports the changed fields of
    // a posted one.
    void Post(TmtSchedulerEvent* aEvent);
    // Removes and frees every event.
    void Clear();
    // Removes and frees one event (without asking the handlers).
    void RemoveEvent(TmtSchedulerEvent* aEvent);
    // Every event's links are removed.
    void RemoveAllTaskLinks();

    // ---- User edits (from a scheduler) ----
    // Applies aEdited's start, finish, all-day flag and caption to aEvent and
    // asks OnEventModified; True when the event now holds the edit.
    bool ApplyUserEdit(TmtSchedulerEvent* aEvent, const TmtSchedulerEvent& aEdited);
    // Asks OnEventDeleted; unless it reports the deletion handled, removes
    // the event. True when the event is gone.
    bool DeleteEvent(TmtSchedulerEvent* aEvent);

    // Whether a scheduler shows the event (OnFilterEvent; True without one).
    bool IsEventVisible(TmtSchedulerEvent* aEvent) const;

    // ---- Handlers (set by the view that fills the store) ----
    // An event was edited by the user and posted.
    std::function<void(TmtSchedulerEvent* aEvent)> OnEventModified;
    // The user deletes an event; set aHandled to keep it in the store.
    std::function<void(TmtSchedulerEvent* aEvent, bool& aHandled)> OnEventDeleted;
    // Whether a scheduler shows the event; set aAccept.
    std::function<void(TmtSchedulerEvent* aEvent, bool& aAccept)> OnFilterEvent;

    // ---- Change notification ----
    void BeginUpdate();
    // The outermost end tells the listeners when something changed.
    void EndUpdate();
    // Tells the listeners now (or at the outermost end) that they must lay
    // out again.
    void Changed();
    // Listeners (schedulers) register with a key and a function; the same key
    // removes it.
    void AddListener(const void* aKey, std::function<void()> aChanged);
    void RemoveListener(const void* aKey);
    // An event about to be freed (schedulers forget it).
    void AddDeleteListener(const void* aKey, std::function<void(TmtSchedulerEvent*)> aDeleting);

private:
    void NotifyDeleting(TmtSchedulerEvent* aEvent);

    QString FName;
    std::vector<std::pair<QString, QString>> FCustomFields;
    std::vector<std::unique_ptr<TmtSchedulerEvent>> FEvents;
    // Created but not posted yet.
    std::vector<std::unique_ptr<TmtSchedulerEvent>> FPending;
    std::unordered_map<int, TmtSchedulerEvent*> FById;
    int FNextId = 1;
    int FUpdateCount = 0;
    bool FChanged = false;
    std::vector<std::pair<const void*, std::function<void()>>> FListeners;
    std::vector<std::pair<const void*, std::function<void(TmtSchedulerEvent*)>>> FDeleteListeners;
};

// Opens a store's update bracket for a scope.
class TmtStorageUpdateScope {
public:
    explicit TmtStorageUpdateScope(TmtSchedulerStorage* aStorage)
        : FStorage(aStorage)
    {
        if (FStorage)
            FStorage->BeginUpdate();
    }
    ~TmtStorageUpdateScope()
    {
        if (FStorage)
            FStorage->EndUpdate();
    }
    TmtStorageUpdateScope(const TmtStorageUpdateScope&) = delete;
    TmtStorageUpdateScope& operator=(const TmtStorageUpdateScope&) = delete;

private:
    TmtSchedulerStorage* FStorage;
};
