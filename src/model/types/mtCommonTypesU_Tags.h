#pragma once

// THashedTagList: an ordered list of texts with a hashed (or, when sorted,
// binary-searched) lookup. A topic keeps its tags in one (case-insensitive,
// duplicates ignored); the map's tag statistics are one that is also sorted and
// keeps a use count per tag in the entry's Data.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

enum TDuplicates : int { dupIgnore, dupAccept, dupError };

class THashedTagList {
public:
    explicit THashedTagList(
        bool aCaseSensitive = false, TDuplicates aDuplicates = dupIgnore, bool aSorted = false);

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // Raises Exception ("List index out of bounds (%d)") for an invalid index.
    const QString& Get(int aIndex) const;
    const QString& operator[](int aIndex) const { return Get(aIndex); }
    // An integer kept with each entry (0 when added without one).
    int Data(int aIndex) const;
    void SetData(int aIndex, int aValue);

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool aValue);
    bool Sorted() const { return FSorted; }
    // Switching sorting on sorts the list.
    void SetSorted(bool aValue);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates aValue) { FDuplicates = aValue; }

    // Index of the first entry equal to aText under the list's case rule; -1 when none.
    int IndexOf(const QString& aText) const;
    // Adds aText (at its sorted place when sorted, else at the end). A duplicate is
    // not added under dupIgnore (the existing index is returned) and raises
    // Exception ("String list does not allow duplicates") under dupError.
    int Add(const QString& aText, int aData = 0);
    void AddStrings(const QStringList& aTexts);
    void AddStrings(const THashedTagList& aOther);
    // Not allowed on a sorted list (raises Exception).
    void Insert(int aIndex, const QString& aText, int aData = 0);
    void Delete(int aIndex);
    void Clear();
    void Assign(const THashedTagList& aOther);
    void Sort();

    // Every entry followed by CR LF (the map file's form). SetText splits at CR LF,
    // LF or CR and adds the lines by the list's rules (after clearing it).
    QString Text() const;
    void SetText(const QString& aText);
    QStringList ToStringList() const;

    bool ContainsTag(const QString& aTag) const { return IndexOf(aTag) >= 0; }
    // First entry in list order that starts with aTagPrefix, ignoring case; empty when none.
    QString FindFirstByPrefix(const QString& aTagPrefix) const;

private:
    struct TItem {
        QString Text;
        int Data = 0;
    };
    QString Key(const QString& aText) const;
    int Compare(const QString& a, const QString& b) const;
    // Sorted lists: true when found; aIndex is the match or the insertion point.
    bool Find(const QString& aText, int& aIndex) const;
    void CheckIndex(int aIndex) const;
    void InvalidateIndex() { FIndexValid = false; }
    void EnsureIndex() const;

    std::vector<TItem> FItems;
    bool FCaseSensitive;
    TDuplicates FDuplicates;
    bool FSorted;
    mutable QHash<QString, int> FIndex; // key -> first index (unsorted lists)
    mutable bool FIndexValid = true;
};
