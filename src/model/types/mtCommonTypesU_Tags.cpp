/*
 * Keeps texts, each with an integer, in a vector and finds them by binary search when sorted,
 * otherwise through a hash from text key to first position. The hash is a cache: changes that
 * shift positions or alter the case rule mark it invalid, and the next unsorted look-up rebuilds
 * it, so even const look-ups can write to the object. AddStrings, Assign and SetText go through
 * Add and thus follow the list's own duplicate and sort rules, whatever the source list's rules
 * are.
 */
#include "model/types/mtCommonTypesU_Tags.h"

#include "platform/mtExceptions.h"

#include <QRegularExpression>
#include <algorithm>

THashedTagList::THashedTagList(bool aCaseSensitive, TDuplicates aDuplicates, bool aSorted)
    : FCaseSensitive(aCaseSensitive)
    , FDuplicates(aDuplicates)
    , FSorted(aSorted)
{
}

void THashedTagList::CheckIndex(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
}

const QString& THashedTagList::Get(int aIndex) const
{
    CheckIndex(aIndex);
    return FItems[size_t(aIndex)].Text;
}

int THashedTagList::Data(int aIndex) const
{
    CheckIndex(aIndex);
    return FItems[size_t(aIndex)].Data;
}

void THashedTagList::SetData(int aIndex, int aValue)
{
    CheckIndex(aIndex);
    FItems[size_t(aIndex)].Data = aValue;
}

// Folding has to agree with Compare, or the hash and the binary search would differ on which texts
// are equal.
QString THashedTagList::Key(const QString& aText) const
{
    return FCaseSensitive ? aText : aText.toCaseFolded();
}

int THashedTagList::Compare(const QString& a, const QString& b) const
{
    return QString::compare(a, b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void THashedTagList::SetCaseSensitive(bool aValue)
{
    if (FCaseSensitive == aValue)
        return;
    // The flag changes first because Sort and the index rebuild read it. Entries that become
    // equal, such as "Tag" and "tag", are not merged.
    FCaseSensitive = aValue;
    InvalidateIndex();
    if (FSorted)
        Sort();
}

void THashedTagList::SetSorted(bool aValue)
{
    if (FSorted == aValue)
        return;
    FSorted = aValue;
    // Switching sorting off leaves the entries in their current order.
    if (FSorted)
        Sort();
}

void THashedTagList::Sort()
{
    // A stable sort keeps equal entries in their earlier relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
        [this](const TItem& a, const TItem& b) { return Compare(a.Text, b.Text) < 0; });
    InvalidateIndex();
}

void THashedTagList::EnsureIndex() const
{
    if (FIndexValid)
        return;
    FIndex.clear();
    FIndex.reserve(Count());
    // QHash::insert replaces, so walk backwards to keep the first occurrence.
    for (int i = Count() - 1; i >= 0; --i)
        FIndex.insert(Key(FItems[size_t(i)].Text), i);
    FIndexValid = true;
}

bool THashedTagList::Find(const QString& aText, int& aIndex) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    // A match does not end the search: for b in a, b, b, c, mid 1 matches, hi becomes 0, then a
    // moves lo to 1, the first b. Without a match, lo is the insertion point.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(FItems[size_t(mid)].Text, aText);
        if (c < 0)
            lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0)
                found = true; // keep searching left for the first equal entry
        }
    }
    aIndex = lo;
    return found;
}

int THashedTagList::IndexOf(const QString& aText) const
{
    if (FSorted) {
        int idx = -1;
        return Find(aText, idx) ? idx : -1;
    }
    EnsureIndex();
    return FIndex.value(Key(aText), -1);
}

int THashedTagList::Add(const QString& aText, int aData)
{
    if (FDuplicates != dupAccept) {
        const int existing = IndexOf(aText);
        if (existing >= 0) {
            // The existing entry keeps its Data; aData is dropped, not added to it.
            if (FDuplicates == dupIgnore)
                return existing;
            throw Exception(QStringLiteral("String list does not allow duplicates"));
        }
    }
    if (FSorted) {
        int idx = 0;
        // Only the position matters here, so the result is ignored.
        Find(aText, idx);
        // Equal entries (dupAccept) go after the existing ones.
        while (idx < Count() && Compare(FItems[size_t(idx)].Text, aText) == 0)
            ++idx;
        FItems.insert(FItems.begin() + idx, TItem { aText, aData });
        InvalidateIndex();
        return idx;
    }
    const int idx = Count();
    FItems.push_back(TItem { aText, aData });
    // Appending shifts no positions, so a valid index is extended instead of rebuilt. The contains
    // test keeps the first position when duplicates are accepted.
    if (FIndexValid && !FIndex.contains(Key(aText)))
        FIndex.insert(Key(aText), idx);
    return idx;
}

void THashedTagList::AddStrings(const QStringList& aTexts)
{
    for (const QString& s : aTexts)
        Add(s);
}

void THashedTagList::AddStrings(const THashedTagList& aOther)
{
    // Adding a list to itself could grow the vector while the loop below walks it.
    if (&aOther == this)
        return;
    // Under dupError a duplicate raises midway, and the entries added before it stay.
    for (const TItem& it : aOther.FItems)
        Add(it.Text, it.Data);
}

void THashedTagList::Insert(int aIndex, const QString& aText, int aData)
{
    if (FSorted)
        throw Exception(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to Count() is allowed and appends.
    if (aIndex < 0 || aIndex > Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
    if (FDuplicates != dupAccept && IndexOf(aText) >= 0) {
        if (FDuplicates == dupIgnore)
            return;
        throw Exception(QStringLiteral("String list does not allow duplicates"));
    }
    FItems.insert(FItems.begin() + aIndex, TItem { aText, aData });
    InvalidateIndex();
}

void THashedTagList::Delete(int aIndex)
{
    CheckIndex(aIndex);
    FItems.erase(FItems.begin() + aIndex);
    InvalidateIndex();
}

void THashedTagList::Clear()
{
    FItems.clear();
    FIndex.clear();
    // An empty hash describes an empty list correctly, so no rebuild is needed.
    FIndexValid = true;
}

void THashedTagList::Assign(const THashedTagList& aOther)
{
    // Without this, Clear would empty the source before it is copied.
    if (&aOther == this)
        return;
    Clear();
    AddStrings(aOther);
}

QString THashedTagList::Text() const
{
    QString s;
    for (const TItem& it : FItems) {
        s += it.Text;
        s += QStringLiteral("\r\n");
    }
    return s;
}

void THashedTagList::SetText(const QString& aText)
{
    Clear();
    if (aText.isEmpty())
        return;
    // CR LF comes first so that it counts as one break, not two. "a\r\nb\r\n" splits into a, b and
    // an empty part, which is dropped below.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = aText.split(lineBreak);
    // A final line break ends the last line rather than starting an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    AddStrings(lines);
}

QStringList THashedTagList::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const TItem& it : FItems)
        out << it.Text;
    return out;
}

QString THashedTagList::FindFirstByPrefix(const QString& aTagPrefix) const
{
    for (const TItem& it : FItems)
        if (it.Text.startsWith(aTagPrefix, Qt::CaseInsensitive))
            return it.Text;
    return QString();
}
