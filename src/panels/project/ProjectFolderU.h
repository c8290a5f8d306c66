#pragma once

// A project folder: an ordinary folder whose map files (".vbrk") the user
// keeps together in an order of their own (positions kept by a store,
// ProjectFolderStoreU.h). Plain objects; GUI thread only.

#include "kz/KzObjectList.h"

#include <QString>

class TMindMap;

// One map file of the folder.
class TProjectItem {
public:
    explicit TProjectItem(const QString& aFullPath);
    TMindMap* MindMap = nullptr; // not owned; nothing sets it
    QString FulllPath; // the full path of the map file
    int Position = 0; // the display position
};

class TProjectItemList : public TKzObjectList<TProjectItem> {
public:
    using TKzObjectList<TProjectItem>::TKzObjectList;
    // The first item whose FulllPath equals aPath exactly (letter case counts); nullptr when none.
    TProjectItem* FindItemByFilePath(const QString& aPath) const;
    // By Position (equal positions in no particular order).
    void SortByDisplayPosition(bool aAscending);
};

class TProjectFolder {
public:
    // The folder; empty while no project is open.
    QString ProjectPath;
    TProjectItemList Items;

    // Frees the items and forgets the folder.
    void Clear();
    // Clear, then one item (position 0) per file of aFolder matching "*.vbrk",
    // in the order the file system lists them; sub-folders are skipped.
    // Raises Exception "Folder does NOT exist: <folder>" for a missing folder.
    void Load(const QString& aFolderName);
};
