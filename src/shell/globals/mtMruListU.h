#pragma once

// A recent-items list: at most MaxItems entries, the newest first, an entry
// that comes again moves to the top. Stored in an ini file, section "MRU",
// entries "MRU1", "MRU2", ... in list order (another section name may be
// given, e.g. "MRUList" for the recent maps).
//
// Several running instances of the program share the file: a save merges
// this list's changes since it was read (entries added or moved to the top,
// entries removed) into the list as the file holds it now, under the file's
// cross-process lock, so that an entry another instance added stays.

#include <QString>
#include <QStringList>

class TmtMruList {
public:
    explicit TmtMruList(int aMaxItems = 20);
    int MaxItems() const { return FMaxItems; }
    const QStringList& Items() const { return FItems; }
    void Add(const QString& aItem);
    // Empties the list (its entries count as removed).
    void Clear();
    // Reads the file's entries (missing file: nothing); what the list holds
    // then is unchanged for the next save's merge.
    void LoadFromFile(const QString& aFileName, const QString& aSection = QStringLiteral("MRU"));
    // Writes the list merged with the file's (replacing the section); False
    // when the file cannot be written.
    bool SaveToFile(const QString& aFileName, const QString& aSection = QStringLiteral("MRU")) const;
    // Removes every entry equal to aItem.
    void Remove(const QString& aItem);
    // What the list holds now counts as unchanged for the next save's merge.
    void ForgetChanges();

private:
    int FMaxItems;
    QStringList FItems;
    QStringList FAdded; // added or moved to the top since the last load, newest first
    QStringList FRemoved; // removed since the last load
};
