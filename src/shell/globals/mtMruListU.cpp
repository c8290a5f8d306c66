/*
 * Holds a recent-items list and, beside it, a record of what was added and removed since the last
 * load, so that a save can replay only those changes on the file's present content. Add and Remove
 * move an entry from one record to the other, so it does not stand in both. LoadFromFile and
 * ForgetChanges empty the records; SaveToFile is const and leaves them, so a later save applies
 * the same changes again.
 */
#include "shell/globals/mtMruListU.h"

#include "platform/mtIniFileU.h"

#include <QFileInfo>

namespace {

// A gap in the numbering does not end the read: MRU1 up to MRU<aMaxItems> are all asked for, and
// empty or repeated values are dropped.
QStringList ReadItems(const TmtIniFile& aIni, const QString& aSection, int aMaxItems)
{
    QStringList items;
    for (int i = 1; i <= aMaxItems; ++i) {
        const QString v = aIni.ReadString(aSection, QStringLiteral("MRU%1").arg(i), QString());
        if (!v.isEmpty() && !items.contains(v))
            items << v;
    }
    return items;
}

// How many removals a list remembers for its merge.
constexpr int MaxRemembered = 1000;

} // namespace

TmtMruList::TmtMruList(int aMaxItems)
    : FMaxItems(aMaxItems)
{
}

void TmtMruList::Add(const QString& aItem)
{
    if (aItem.isEmpty())
        return;
    FItems.removeAll(aItem);
    FItems.prepend(aItem);
    while (FItems.size() > FMaxItems)
        FItems.removeLast();
    FAdded.removeAll(aItem);
    FAdded.prepend(aItem);
    while (FAdded.size() > FMaxItems)
        FAdded.removeLast();
    FRemoved.removeAll(aItem);
}

void TmtMruList::Remove(const QString& aItem)
{
    FItems.removeAll(aItem);
    FAdded.removeAll(aItem);
    if (!FRemoved.contains(aItem))
        FRemoved.prepend(aItem);
    // Past the limit the oldest removal is forgotten; if the file still holds that entry, the next
    // save keeps it.
    while (FRemoved.size() > MaxRemembered)
        FRemoved.removeLast();
}

void TmtMruList::Clear()
{
    // Works on a copy because Remove changes FItems during the loop.
    const QStringList items = FItems;
    for (const QString& item : items)
        Remove(item);
}

void TmtMruList::ForgetChanges()
{
    FAdded.clear();
    FRemoved.clear();
}

void TmtMruList::LoadFromFile(const QString& aFileName, const QString& aSection)
{
    if (QFileInfo::exists(aFileName))
        for (const QString& v : ReadItems(TmtIniFile(aFileName), aSection, FMaxItems))
            if (!FItems.contains(v))
                FItems << v;
    ForgetChanges();
}

bool TmtMruList::SaveToFile(const QString& aFileName, const QString& aSection) const
{
    try {
        return TmtIniFile::Edit(aFileName, [&](TmtIniFile& ini) {
            // This list's additions on top of the file's list as it is now,
            // without what this list removed.
            QStringList merged = FAdded;
            // With no recorded change and no file yet, the list itself is written. Otherwise, with
            // room for 3, D added, B removed and A, B, C in the file, the result is D, A, C.
            const QStringList onDisk = FAdded.isEmpty() && FRemoved.isEmpty() && !QFileInfo::exists(aFileName)
                ? FItems
                : ReadItems(ini, aSection, FMaxItems);
            for (const QString& v : onDisk)
                if (!merged.contains(v) && !FRemoved.contains(v))
                    merged << v;
            while (merged.size() > FMaxItems)
                merged.removeLast();
            // Erased first, so that a list shorter than the file's leaves no higher-numbered
            // entries behind.
            ini.EraseSection(aSection);
            for (int i = 0; i < merged.size(); ++i)
                ini.WriteString(aSection, QStringLiteral("MRU%1").arg(i + 1), merged[i]);
            return true;
        });
    } catch (const std::exception&) {
        return false;
    }
}
