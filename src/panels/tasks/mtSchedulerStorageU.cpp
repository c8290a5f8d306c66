/*
 * Holds the events of the task views and reports their changes. A created event waits in FPending
 * until Post moves it to FEvents and FById; lookups, user edits and single removals work on posted
 * events only. Changes end in Changed, which calls the listeners or, inside an update bracket,
 * leaves a mark for EndUpdate. Delete listeners run before an event is freed, so they can still
 * read it.
 */
#include "panels/tasks/mtSchedulerStorageU.h"

#include <algorithm>

// ================================================================== TmtSchedulerEvent

QVariant TmtSchedulerEvent::GetCustomFieldValue(int aField) const
{
    if (aField < 0 || aField >= int(FCustom.size()))
        return QVariant();
    return FCustom[size_t(aField)];
}

void TmtSchedulerEvent::SetCustomFieldValue(int aField, const QVariant& aValue)
{
    if (aField < 0)
        return;
    // Grows on demand: setting field 3 on an event without values makes four slots, with 0 to 2
    // left invalid.
    if (aField >= int(FCustom.size()))
        FCustom.resize(size_t(aField) + 1);
    FCustom[size_t(aField)] = aValue;
}

// ================================================================== TmtSchedulerStorage

TmtSchedulerStorage::TmtSchedulerStorage(const QString& aName)
    : FName(aName)
{
}

TmtSchedulerStorage::~TmtSchedulerStorage()
{
    FListeners.clear();
    FDeleteListeners.clear();
}

int TmtSchedulerStorage::DeclareCustomField(const QString& aName, const QString& aValueType)
{
    const int existing = CustomFieldIndex(aName);
    if (existing >= 0)
        return existing;
    FCustomFields.emplace_back(aName, aValueType);
    return int(FCustomFields.size()) - 1;
}

int TmtSchedulerStorage::CustomFieldIndex(const QString& aName) const
{
    for (size_t i = 0; i < FCustomFields.size(); ++i)
        if (FCustomFields[i].first == aName)
            return int(i);
    return -1;
}

TmtSchedulerEvent* TmtSchedulerStorage::FindEvent(int aId) const
{
    const auto it = FById.find(aId);
    return it == FById.end() ? nullptr : it->second;
}

TmtSchedulerEvent* TmtSchedulerStorage::CreateEvent()
{
    auto ev = std::make_unique<TmtSchedulerEvent>();
    ev->FId = FNextId++;
    ev->FStorage = this;
    TmtSchedulerEvent* result = ev.get();
    FPending.push_back(std::move(ev));
    return result;
}

void TmtSchedulerStorage::Post(TmtSchedulerEvent* aEvent)
{
    if (!aEvent || aEvent->FStorage != this)
        return;
    if (!aEvent->FPosted) {
        const auto it = std::find_if(FPending.begin(), FPending.end(),
            [aEvent](const std::unique_ptr<TmtSchedulerEvent>& e) { return e.get() == aEvent; });
        if (it == FPending.end())
            return;
        aEvent->FPosted = true;
        FById.emplace(aEvent->FId, aEvent);
        // Only the owning pointer moves, so the address just put in FById stays valid. The emptied
        // slot in FPending is then erased.
        FEvents.push_back(std::move(*it));
        FPending.erase(it);
    }
    Changed();
}

void TmtSchedulerStorage::NotifyDeleting(TmtSchedulerEvent* aEvent)
{
    // Iterates over a copy, so a listener may add or remove registrations during the call.
    const auto listeners = FDeleteListeners;
    for (const auto& l : listeners)
        l.second(aEvent);
}

void TmtSchedulerStorage::Clear()
{
    if (FEvents.empty() && FPending.empty())
        return;
    // All listeners hear of each event while the whole list still exists. Pending events go
    // without notice, and FNextId keeps counting, so old ids never match new events.
    for (const auto& e : FEvents)
        NotifyDeleting(e.get());
    FEvents.clear();
    FPending.clear();
    FById.clear();
    Changed();
}

void TmtSchedulerStorage::RemoveEvent(TmtSchedulerEvent* aEvent)
{
    const auto it = std::find_if(FEvents.begin(), FEvents.end(),
        [aEvent](const std::unique_ptr<TmtSchedulerEvent>& e) { return e.get() == aEvent; });
    if (it == FEvents.end())
        return;
    NotifyDeleting(aEvent);
    // Copied because the erase below frees aEvent, while the link clean-up still needs the id.
    const int id = aEvent->FId;
    FById.erase(id);
    FEvents.erase(it);
    // Links to the removed event go with it.
    for (const auto& e : FEvents)
        std::erase_if(e->TaskLinks, [id](const TmtTaskLink& l) { return l.TargetId == id; });
    Changed();
}

void TmtSchedulerStorage::RemoveAllTaskLinks()
{
    for (const auto& e : FEvents)
        e->TaskLinks.clear();
    Changed();
}

bool TmtSchedulerStorage::ApplyUserEdit(TmtSchedulerEvent* aEvent, const TmtSchedulerEvent& aEdited)
{
    if (!aEvent || !FindEvent(aEvent->Id()))
        return false;
    aEvent->Start = aEdited.Start;
    aEvent->Finish = aEdited.Finish;
    aEvent->AllDay = aEdited.AllDay;
    aEvent->Caption = aEdited.Caption;
    // Holds the notification until the handler has run, so the edit and whatever the handler
    // changes in this store reach the listeners as one change.
    TmtStorageUpdateScope scope(this);
    Changed();
    if (OnEventModified)
        OnEventModified(aEvent);
    return true;
}

bool TmtSchedulerStorage::DeleteEvent(TmtSchedulerEvent* aEvent)
{
    if (!aEvent || !FindEvent(aEvent->Id()))
        return false;
    bool handled = false;
    // Kept for the second lookup: the handler may free aEvent, so the pointer cannot be used after
    // the call, and ids are never reused.
    const int id = aEvent->Id();
    if (OnEventDeleted)
        OnEventDeleted(aEvent, handled);
    // The handler may have removed the event already.
    TmtSchedulerEvent* still = FindEvent(id);
    if (!still)
        return true;
    if (handled)
        return false;
    RemoveEvent(still);
    return true;
}

bool TmtSchedulerStorage::IsEventVisible(TmtSchedulerEvent* aEvent) const
{
    bool accept = true;
    if (OnFilterEvent)
        OnFilterEvent(aEvent, accept);
    return accept;
}

void TmtSchedulerStorage::BeginUpdate() { ++FUpdateCount; }

void TmtSchedulerStorage::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    // With two nested brackets and a change inside, the first end lowers the count to 1 and stays
    // silent; the second reaches 0 and notifies once.
    if (FUpdateCount == 0 && FChanged)
        Changed();
}

void TmtSchedulerStorage::Changed()
{
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    // Cleared before the calls, so a change that a listener makes in a bracket of its own is
    // marked anew and not lost.
    FChanged = false;
    const auto listeners = FListeners;
    for (const auto& l : listeners)
        l.second();
}

void TmtSchedulerStorage::AddListener(const void* aKey, std::function<void()> aChanged)
{
    // This also drops the delete listener of the same key, so AddDeleteListener has to be called
    // after AddListener.
    RemoveListener(aKey);
    FListeners.emplace_back(aKey, std::move(aChanged));
}

void TmtSchedulerStorage::RemoveListener(const void* aKey)
{
    std::erase_if(FListeners, [aKey](const auto& l) { return l.first == aKey; });
    std::erase_if(FDeleteListeners, [aKey](const auto& l) { return l.first == aKey; });
}

void TmtSchedulerStorage::AddDeleteListener(
    const void* aKey, std::function<void(TmtSchedulerEvent*)> aDeleting)
{
    std::erase_if(FDeleteListeners, [aKey](const auto& l) { return l.first == aKey; });
    FDeleteListeners.emplace_back(aKey, std::move(aDeleting));
}
