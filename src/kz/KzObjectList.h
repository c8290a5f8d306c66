#pragma once

// TKzObjectList: an ordered list of object pointers that owns its objects unless
// told otherwise. Deleting or removing an owned entry frees the object;
// extracting it hands it back without freeing. Typed lists derive from
// TKzObjectList<TItem> and may override Notify to follow additions and removals.
//
// Items are found through their properties by name: QObject items through their
// meta-object (TKzFastRttiUtils), other item types by an overload
//     QString KzPropValue(const TItem& aItem, const QString& aPropName)
// found by argument-dependent lookup. Cloning uses TKzUtils::TryCloneObject
// (IKzCloneable or an exact copy); QObject items are cloned through their
// meta-object. A member that a type cannot support fails to compile only when used.

#include "kz/KzFastRttiUtilsU.h"
#include "kz/KzStrUtils.h"
#include "kz/KzUtils.h"
#include "platform/mtExceptions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

// An index outside 0..Count-1 given to an accessor that does not check.
class EListError : public Exception {
public:
    using Exception::Exception;
};

enum TKzListNotification : int { lnAdded, lnExtracted, lnDeleted };

template <class T> class TKzObjectList {
public:
    using TEachProc = std::function<void(T* aObj)>;
    // Set aStop to end the walk after this call.
    using TKzObjectListEachProc = std::function<void(T* aObj, bool& aStop)>;

    explicit TKzObjectList(bool aOwnsObjects = true)
        : FOwnsObjects(aOwnsObjects)
    {
    }
    // Frees the owned objects, last first. A derived class whose Notify must see
    // these removals calls Clear in its own destructor.
    virtual ~TKzObjectList()
    {
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if (FOwnsObjects)
                delete *it;
    }
    TKzObjectList(const TKzObjectList&) = delete;
    TKzObjectList& operator=(const TKzObjectList&) = delete;

    // ---- the plain list -------------------------------------------------

    int Count() const { return int(FItems.size()); }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }

    // Raises EListError outside 0..Count-1.
    T* Items(int aIdx) const
    {
        CheckIndex(aIdx);
        return FItems[size_t(aIdx)];
    }
    T* operator[](int aIdx) const { return Items(aIdx); }
    // Replaces the entry at aIdx; the old object is freed when owned.
    void SetItem(int aIdx, T* aObj)
    {
        CheckIndex(aIdx);
        T* old = FItems[size_t(aIdx)];
        if (old == aObj)
            return;
        FItems[size_t(aIdx)] = aObj;
        Released(old, lnDeleted);
        if (aObj)
            Notify(aObj, lnAdded);
    }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }

    int Add(T* aObj)
    {
        FItems.push_back(aObj);
        if (aObj)
            Notify(aObj, lnAdded);
        return Count() - 1;
    }
    // Raises EListError unless 0 <= aIdx <= Count.
    void Insert(int aIdx, T* aObj)
    {
        if (aIdx < 0 || aIdx > Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIdx));
        FItems.insert(FItems.begin() + aIdx, aObj);
        if (aObj)
            Notify(aObj, lnAdded);
    }
    // Removes the entry at aIdx, freeing the object when owned.
    void Delete(int aIdx)
    {
        CheckIndex(aIdx);
        T* obj = FItems[size_t(aIdx)];
        FItems.erase(FItems.begin() + aIdx);
        Released(obj, lnDeleted);
    }
    // Removes the first entry of aObj (freeing it when owned); its former index or -1.
    int Remove(T* aObj)
    {
        const int idx = IndexOf(aObj);
        if (idx >= 0)
            Delete(idx);
        return idx;
    }
    // Removes the first entry of aObj without freeing it; aObj, or null when absent.
    T* Extract(T* aObj)
    {
        const int idx = IndexOf(aObj);
        return idx < 0 ? nullptr : ExtractByIndex(idx);
    }
    int IndexOf(const T* aObj) const
    {
        const auto it = std::find(FItems.begin(), FItems.end(), aObj);
        return it == FItems.end() ? -1 : int(it - FItems.begin());
    }
    // Removes every entry, last first, freeing the owned objects.
    virtual void Clear()
    {
        while (!FItems.empty()) {
            T* obj = FItems.back();
            FItems.pop_back();
            Released(obj, lnDeleted);
        }
    }
    // Moves the entry at aCurIdx to aNewIdx (raises EListError for an invalid index).
    void Move(int aCurIdx, int aNewIdx)
    {
        CheckIndex(aCurIdx);
        CheckIndex(aNewIdx);
        if (aCurIdx == aNewIdx)
            return;
        T* obj = FItems[size_t(aCurIdx)];
        FItems.erase(FItems.begin() + aCurIdx);
        FItems.insert(FItems.begin() + aNewIdx, obj);
    }
    void Exchange(int aIdx1, int aIdx2)
    {
        CheckIndex(aIdx1);
        CheckIndex(aIdx2);
        std::swap(FItems[size_t(aIdx1)], FItems[size_t(aIdx2)]);
    }
    // Stable sort by aLess.
    void Sort(const std::function<bool(const T*, const T*)>& aLess)
    {
        std::stable_sort(FItems.begin(), FItems.end(), aLess);
    }

    auto begin() const { return FItems.cbegin(); }
    auto end() const { return FItems.cend(); }

    // ---- range copies ---------------------------------------------------

    // Appends aSrcList's objects in order: the objects themselves, or with
    // aCloneObjects their clones (objects that cannot be cloned are skipped).
    // Without cloning, two owning lists must not end up sharing objects.
    // Returns the number of objects appended.
    int AddRange(const TKzObjectList& aSrcList, bool aCloneObjects)
    {
        int added = 0;
        for (T* obj : std::vector<T*>(aSrcList.FItems)) {
            if (aCloneObjects) {
                std::unique_ptr<T> copy;
                if (!TKzUtils::TryCloneObject<T>(obj, copy))
                    continue;
                Add(copy.release());
            } else {
                Add(obj);
            }
            ++added;
        }
        return added;
    }

    // Appends aSrcList's objects 0..aCount-1 in order; with aExtractFromSource
    // removes them from aSrcList without freeing them. Raises before changing
    // either list when aSrcList has fewer than aCount objects.
    void CopyFromLeft(int aCount, TKzObjectList& aSrcList, bool aExtractFromSource)
    {
        CheckCopyCount(aCount, aSrcList);
        for (int i = 0; i < aCount; ++i)
            Add(aSrcList.FItems[size_t(i)]);
        if (aExtractFromSource)
            aSrcList.ExtractHead(aCount, false);
    }
    // Appends aSrcList's objects aCount-1 down to 0; with aExtractFromSource
    // removes them from aSrcList (from index aCount-1 down to 0) without freeing.
    void CopyFromRight(int aCount, TKzObjectList& aSrcList, bool aExtractFromSource)
    {
        CheckCopyCount(aCount, aSrcList);
        for (int i = aCount - 1; i >= 0; --i)
            Add(aSrcList.FItems[size_t(i)]);
        if (aExtractFromSource)
            aSrcList.ExtractHead(aCount, true);
    }

    // ---- enumeration ----------------------------------------------------
    // The number of objects is taken once at the start; the procedures must not
    // add or remove objects.

    void Each(const TEachProc& aProc) const
    {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            aProc(FItems[size_t(i)]);
    }
    // True when every object was visited, false when the walk was stopped.
    bool Each(const TKzObjectListEachProc& aProc) const
    {
        const int n = Count();
        bool stop = false;
        for (int i = 0; i < n; ++i) {
            aProc(FItems[size_t(i)], stop);
            if (stop)
                return false;
        }
        return true;
    }

    // ---- lookups by property --------------------------------------------

    // The first object whose property aPropName, read as text, equals
    // aPropValue (exactly, or without regard to case); null when none.
    T* GetObjectByStringPropValue(
        const QString& aPropName, const QString& aPropValue, bool aCaseSensitive) const
    {
        const Qt::CaseSensitivity cs = aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (T* obj : FItems)
            if (obj && PropValue(obj, aPropName).compare(aPropValue, cs) == 0)
                return obj;
        return nullptr;
    }
    // Appends the text of property aFieldName of every object to aStrings (not
    // cleared first); true when aStrings is then not empty.
    bool FillStringListWithFieldValue(QStringList& aStrings, const QString& aFieldName) const
    {
        aStrings.reserve(aStrings.size() + Count());
        for (T* obj : FItems)
            aStrings.append(obj ? PropValue(obj, aFieldName) : QString());
        return !aStrings.isEmpty();
    }
    // Those texts joined with aSeparator; empty for an empty list.
    QString GetOneFieldValueForAllObjectsAsCSV(const QString& aFieldName, const QString& aSeparator) const
    {
        if (IsEmpty())
            return QString();
        QStringList values;
        FillStringListWithFieldValue(values, aFieldName);
        return JoinStringList(values, aSeparator);
    }

    // ---- cloning --------------------------------------------------------

    // Appends a clone of every object of aSrcList; raises Exception for an object
    // that cannot be cloned (the clones made so far stay appended).
    void CloneFrom(const TKzObjectList& aSrcList)
    {
        for (T* obj : std::vector<T*>(aSrcList.FItems))
            Add(obj ? CloneOne(obj) : nullptr);
    }
    // Appends a copy of aObj (its properties copied for QObject items); null
    // appends null.
    void ClonePublishedPropsAndAdd(const T* aObj) { Add(aObj ? CloneOne(aObj) : nullptr); }

    // ---- checked index operations ---------------------------------------

    // A negative index becomes 0, one past the end Count-1; on an empty list a
    // non-negative index is left alone.
    void EnsureIndexInRange(int& aIdx) const
    {
        if (aIdx < 0)
            aIdx = 0;
        else if (aIdx >= Count() && Count() > 0)
            aIdx = Count() - 1;
    }
    bool IsIndexValid(int aIdx) const { return aIdx >= 0 && aIdx < Count(); }
    bool IsEmpty() const { return Count() < 1; }
    bool Contains(const T* aObj) const { return IndexOf(aObj) >= 0; }

    // Removes the object at aIdx without freeing it; null for an invalid index.
    T* ExtractByIndex(int aIdx)
    {
        if (!IsIndexValid(aIdx))
            return nullptr;
        T* obj = FItems[size_t(aIdx)];
        FItems.erase(FItems.begin() + aIdx);
        if (obj)
            Notify(obj, lnExtracted);
        return obj;
    }
    // Moves the object at aOldIdx to aNewIdx, counted in the list after the
    // object was taken out. False when the indexes are equal or either is invalid.
    bool MoveObject(int aOldIdx, int aNewIdx)
    {
        if (aOldIdx == aNewIdx || !IsIndexValid(aOldIdx) || !IsIndexValid(aNewIdx))
            return false;
        T* obj = ExtractByIndex(aOldIdx);
        FItems.insert(FItems.begin() + aNewIdx, obj);
        if (obj)
            Notify(obj, lnAdded);
        return true;
    }
    // Moves the objects of aSrcObjList that this list contains, in their order,
    // to aNewIdx, aNewIdx + 1, ... Returns the number of successful moves; 0 when
    // aNewIdx is invalid.
    int MoveObjectsToPosition(int aNewIdx, const TKzObjectList& aSrcObjList)
    {
        if (!IsIndexValid(aNewIdx))
            return 0;
        int moved = 0;
        for (T* obj : std::vector<T*>(aSrcObjList.FItems)) {
            const int idx = IndexOf(obj);
            if (idx < 0)
                continue;
            if (MoveObject(idx, aNewIdx))
                ++moved;
            ++aNewIdx;
        }
        return moved;
    }
    // Makes this list hold aSrcList's objects: removes every object aSrcList
    // does not hold (freeing it when owned), then appends, in aSrcList's order,
    // those it lacks. True when anything changed. Linear in both sizes.
    bool UpdateByList(const TKzObjectList& aSrcList)
    {
        const std::unordered_set<const T*> wanted(aSrcList.FItems.begin(), aSrcList.FItems.end());
        std::vector<T*> kept;
        std::vector<T*> removed;
        kept.reserve(FItems.size());
        for (T* obj : FItems)
            (wanted.count(obj) ? kept : removed).push_back(obj);
        FItems = std::move(kept);
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            Released(*it, lnDeleted);
        std::unordered_set<const T*> have(FItems.begin(), FItems.end());
        bool appended = false;
        for (T* obj : aSrcList.FItems)
            if (have.insert(obj).second) {
                Add(obj);
                appended = true;
            }
        return appended || !removed.empty();
    }
    // Frees every object once, owned or not, last first, and empties the list.
    void FreeAllItems()
    {
        std::unordered_set<const T*> freed;
        while (!FItems.empty()) {
            T* obj = FItems.back();
            FItems.pop_back();
            if (!obj)
                continue;
            Notify(obj, lnDeleted);
            if (freed.insert(obj).second)
                delete obj;
        }
    }
    // -1 for an empty list; aCurrIdx + 1 while below Count; past the end 0 with
    // aAllowRewind, else Count-1.
    int GetNextIndex(int aCurrIdx, bool aAllowRewind) const
    {
        if (IsEmpty())
            return -1;
        if (aCurrIdx + 1 < Count())
            return aCurrIdx + 1;
        return aAllowRewind ? 0 : Count() - 1;
    }

protected:
    // Called after a non-null object entered the list (lnAdded), left it
    // without being freed (lnExtracted), or left it to be freed when the list
    // owns it (lnDeleted, called before the object is freed).
    virtual void Notify(T* aObj, TKzListNotification aAction)
    {
        Q_UNUSED(aObj);
        Q_UNUSED(aAction);
    }

private:
    void CheckIndex(int aIdx) const
    {
        if (aIdx < 0 || aIdx >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIdx));
    }
    static void CheckCopyCount(int aCount, const TKzObjectList& aSrcList)
    {
        if (aSrcList.Count() < aCount)
            throw Exception(QStringLiteral(
                "Number of objects to extract must be less than the count of the target list!"));
    }
    // Takes the first aCount entries out without freeing them, notifying in
    // index order or, with aReverse, from index aCount-1 down to 0.
    void ExtractHead(int aCount, bool aReverse)
    {
        if (aCount <= 0)
            return;
        std::vector<T*> taken(FItems.begin(), FItems.begin() + aCount);
        FItems.erase(FItems.begin(), FItems.begin() + aCount);
        if (aReverse)
            std::reverse(taken.begin(), taken.end());
        for (T* obj : taken)
            if (obj)
                Notify(obj, lnExtracted);
    }
    void Released(T* aObj, TKzListNotification aAction)
    {
        if (!aObj)
            return;
        Notify(aObj, aAction);
        if (FOwnsObjects && aAction == lnDeleted)
            delete aObj;
    }
    static QString PropValue(const T* aObj, const QString& aPropName)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return TKzFastRttiUtils::GetPublishedPropValue(aObj, aPropName);
        else
            return KzPropValue(*aObj, aPropName);
    }
    static T* CloneOne(const T* aObj)
    {
        if constexpr (std::is_base_of_v<QObject, T>) {
            QObject* c = TKzFastRttiUtils::CloneObjectByRtti(aObj);
            if (auto* typed = dynamic_cast<T*>(c))
                return typed;
            delete c;
        } else {
            std::unique_ptr<T> copy;
            if (TKzUtils::TryCloneObject<T>(aObj, copy))
                return copy.release();
        }
        throw Exception(QStringLiteral("Cannot clone an object of this list"));
    }

    std::vector<T*> FItems;
    bool FOwnsObjects;
};
