#pragma once

// TmtPartList<T>: the ordered object list under the topic-part lists (icons,
// icon items and groups, hyperlinks, attachments). Like the framework's object
// list it may own its objects: with OwnsObjects, Delete, Remove, Clear, SetItem
// (the replaced object) and the destructor free them; Extract never does.
// Index access outside 0..Count-1 raises Exception ("List index out of bounds").

#include "platform/mtExceptions.h"

#include <QString>
#include <algorithm>
#include <vector>

template <class T> class TmtPartList {
public:
    explicit TmtPartList(bool aOwnsObjects = true)
        : FOwnsObjects(aOwnsObjects)
    {
    }
    virtual ~TmtPartList() { FreeAll(); }
    TmtPartList(const TmtPartList&) = delete;
    TmtPartList& operator=(const TmtPartList&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    bool IsIndexValid(int aIdx) const { return aIdx >= 0 && aIdx < Count(); }

    T* GetItem(int aIdx) const
    {
        CheckIndex(aIdx);
        return FItems[size_t(aIdx)];
    }
    T* operator[](int aIdx) const { return GetItem(aIdx); }
    void SetItem(int aIdx, T* aObj)
    {
        CheckIndex(aIdx);
        T* old = FItems[size_t(aIdx)];
        FItems[size_t(aIdx)] = aObj;
        if (FOwnsObjects && old != aObj)
            delete old;
    }
    T* First() const { return GetItem(0); }
    T* Last() const { return GetItem(Count() - 1); }

    int IndexOf(const T* aObj) const
    {
        const auto it = std::find(FItems.begin(), FItems.end(), aObj);
        return it == FItems.end() ? -1 : int(it - FItems.begin());
    }
    bool Contains(const T* aObj) const { return IndexOf(aObj) >= 0; }

    int Add(T* aObj)
    {
        FItems.push_back(aObj);
        return Count() - 1;
    }
    void Insert(int aIdx, T* aObj)
    {
        if (aIdx < 0 || aIdx > Count())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(aIdx));
        FItems.insert(FItems.begin() + aIdx, aObj);
    }
    void Delete(int aIdx)
    {
        CheckIndex(aIdx);
        T* old = FItems[size_t(aIdx)];
        FItems.erase(FItems.begin() + aIdx);
        if (FOwnsObjects)
            delete old;
    }
    // Index the object had, -1 when it was not in the list (then nothing is freed).
    int Remove(T* aObj)
    {
        const int idx = IndexOf(aObj);
        if (idx >= 0)
            Delete(idx);
        return idx;
    }
    // Takes aObj out without freeing it; nullptr when it was not in the list.
    T* Extract(T* aObj)
    {
        const int idx = IndexOf(aObj);
        if (idx < 0)
            return nullptr;
        FItems.erase(FItems.begin() + idx);
        return aObj;
    }
    virtual void Clear()
    {
        FreeAll();
        FItems.clear();
    }
    void Exchange(int a, int b)
    {
        CheckIndex(a);
        CheckIndex(b);
        std::swap(FItems[size_t(a)], FItems[size_t(b)]);
    }
    // -1 for an empty list; aCurrIdx + 1 below Count; else 0 with aAllowRewind, Count - 1 without.
    int GetNextIndex(int aCurrIdx, bool aAllowRewind) const
    {
        if (IsEmpty())
            return -1;
        if (aCurrIdx + 1 < Count())
            return aCurrIdx + 1;
        return aAllowRewind ? 0 : Count() - 1;
    }
    // Stable sort by aLess(const T*, const T*).
    template <class Less> void Sort(Less aLess) { std::stable_sort(FItems.begin(), FItems.end(), aLess); }

    typename std::vector<T*>::const_iterator begin() const { return FItems.begin(); }
    typename std::vector<T*>::const_iterator end() const { return FItems.end(); }

protected:
    void CheckIndex(int aIdx) const
    {
        if (!IsIndexValid(aIdx))
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(aIdx));
    }
    std::vector<T*> FItems;

private:
    void FreeAll()
    {
        if (FOwnsObjects) {
            // Take the objects out first so a destructor that looks at the list sees it empty.
            std::vector<T*> items;
            items.swap(FItems);
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                delete *it;
        }
    }
    bool FOwnsObjects;
};
