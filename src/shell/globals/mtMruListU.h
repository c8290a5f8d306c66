#pragma once

// A recent-items list: at most MaxItems entries, the newest first, an entry
// that comes again moves to the top. Stored in an ini file, section "MRU",
// entries "MRU1", "MRU2", ... in list order (another section name may be
// given, e.g. "MRUList" for the recent maps).

#include <QString>
#include <QStringList>

class TmtMruList {
public:
    explicit TmtMruList(int aMaxItems = 20);
    int MaxItems() const { return FMaxItems; }
    const QStringList& Items() const { return FItems; }
    void Add(const QString& aItem);
    void Clear() { FItems.clear(); }
    // Reads the file's entries (missing file: nothing).
    void LoadFromFile(const QString& aFileName, const QString& aSection = QStringLiteral("MRU"));
    // Writes the list (replacing the section); False when the file cannot be written.
    bool SaveToFile(const QString& aFileName, const QString& aSection = QStringLiteral("MRU")) const;
    // Removes every entry equal to aItem.
    void Remove(const QString& aItem) { FItems.removeAll(aItem); }

private:
    int FMaxItems;
    QStringList FItems;
};
