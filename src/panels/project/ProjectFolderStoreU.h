#pragma once

// The order of a project folder's maps, kept in the file "Brindlecove.json"
// inside the folder: a JSON object with
//   "ProjectItems": [{"FileName": "<name>.vbrk", "Position": <n>}, ...]
//                   (ascending by position),
//   "CurrentDataFile": "<full path of Brindlecove.json>",
// and whatever other keys the file already had, which are kept. Written
// indented, through a temporary file and a rename (MmWriteBytesAtomically). A
// file that is not a JSON object is treated as empty and replaced by the next
// Save. A folder may come from someone else: an order file that is a symbolic
// link is neither read nor written (Save raises, saying where it leads).

#include <QJsonObject>
#include <QString>

class TProjectFolder;

class IProjectFolderStore {
public:
    virtual ~IProjectFolderStore() = default;
    // Sorts the items by position and writes them; nothing while no project is
    // open. Raises Exception when the file cannot be written.
    virtual void Save(TProjectFolder& aProject) = 0;
    // Gives each item named in the file its stored position; files the store
    // does not name keep position 0, names of missing files are ignored.
    virtual void Load(TProjectFolder& aProject) = 0;
};

class TProjectFolderJsonStore : public IProjectFolderStore {
public:
    void Save(TProjectFolder& aProject) override;
    void Load(TProjectFolder& aProject) override;

    static QString OrderFileName(const QString& aProjectPath);
    // The largest order file read (bytes).
    static constexpr qint64 MaxOrderFileBytes = 16 << 20;

private:
    static QByteArray ReadOrderFile(const QString& aFile);
    // Reads the order file unless the document in memory already is that file's.
    void EnsureDocument(const QString& aProjectPath);
    QJsonObject FDoc;
    bool FHasDoc = false;
};
