/*
 * Holds a project folder in memory as its path plus one item per map file. Load empties the
 * object, checks the folder, then fills the list; a store may afterwards set positions, and
 * SortByDisplayPosition rearranges the list by them.
 */
#include "panels/project/ProjectFolderU.h"

#include "platform/mtExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

TProjectItem::TProjectItem(const QString& aFullPath)
    : FulllPath(aFullPath)
{
}

TProjectItem* TProjectItemList::FindItemByFilePath(const QString& aPath) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FulllPath == aPath)
            return Items(i);
    return nullptr;
}

void TProjectItemList::SortByDisplayPosition(bool aAscending)
{
    std::vector<TProjectItem*> items;
    items.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        items.push_back(Items(i));
    std::stable_sort(items.begin(), items.end(), [aAscending](const TProjectItem* a, const TProjectItem* b) {
        return aAscending ? a->Position < b->Position : a->Position > b->Position;
    });
    const bool owns = OwnsObjects();
    // Clear would free the owned items that are about to be added again, so ownership is off while
    // the list is rebuilt and then restored.
    SetOwnsObjects(false);
    Clear();
    for (TProjectItem* item : items)
        Add(item);
    SetOwnsObjects(owns);
}

void TProjectFolder::Clear()
{
    Items.Clear();
    ProjectPath.clear();
}

void TProjectFolder::Load(const QString& aFolderName)
{
    const QString folder = aFolderName; // may be ProjectPath itself, which Clear empties
    Clear();
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("Folder does NOT exist: ") + folder);
    ProjectPath = folder;
    QDir dir(folder);
    // The store looks items up by this same absolute path plus file name, and the lookup compares
    // strings exactly.
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/');
    const QStringList files = dir.entryList({ QStringLiteral("*.vbrk") },
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : files)
        Items.Add(new TProjectItem(base + name));
}
