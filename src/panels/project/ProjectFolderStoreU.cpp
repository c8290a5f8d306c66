#include "panels/project/ProjectFolderStoreU.h"

#include "panels/project/ProjectFolderU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString KeyItems = QStringLiteral("ProjectItems");
const QString KeyFileName = QStringLiteral("FileName");
const QString KeyPosition = QStringLiteral("Position");
const QString KeyCurrentDataFile = QStringLiteral("CurrentDataFile");
} // namespace

QString TProjectFolderJsonStore::OrderFileName(const QString& aProjectPath)
{
    return QDir(aProjectPath).absolutePath() + QStringLiteral("/Brindlecove.json");
}

void TProjectFolderJsonStore::EnsureDocument(const QString& aProjectPath)
{
    const QString file = OrderFileName(aProjectPath);
    if (FHasDoc && FDoc.value(KeyCurrentDataFile).toString().compare(file, Qt::CaseInsensitive) == 0)
        return;
    // Another folder's keys never move into this folder's file; a file that
    // is not a JSON object counts as empty.
    FDoc = QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(ReadOrderFile(file));
    if (doc.isObject())
        FDoc = doc.object();
    FHasDoc = true;
    FDoc.insert(KeyCurrentDataFile, file);
}

QByteArray TProjectFolderJsonStore::ReadOrderFile(const QString& aFile)
{
    // Only the folder's own regular file: not what a link leads to, not a
    // device or pipe that would never end, nothing larger than an order
    // file of a folder with a great many maps.
    const int fd
        = ::open(QFile::encodeName(aFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxOrderFileBytes) {
        QFile f;
        if (f.open(fd, QIODevice::ReadOnly))
            bytes = f.read(MaxOrderFileBytes);
    }
    ::close(fd);
    return bytes;
}

void TProjectFolderJsonStore::Save(TProjectFolder& aProject)
{
    if (aProject.ProjectPath.isEmpty())
        return;
    EnsureDocument(aProject.ProjectPath);
    aProject.Items.SortByDisplayPosition(true);
    QJsonArray items;
    for (int i = 0; i < aProject.Items.Count(); ++i) {
        const TProjectItem* item = aProject.Items.Items(i);
        QJsonObject o;
        o.insert(KeyFileName, QFileInfo(item->FulllPath).fileName());
        o.insert(KeyPosition, item->Position);
        items.append(o);
    }
    FDoc.insert(KeyItems, items);
    // The folder may come from someone else: a link at the order file's name
    // is refused, never written through.
    MmWriteBytesAtomically(OrderFileName(aProject.ProjectPath), QStringLiteral("order of the project folder"),
        QJsonDocument(FDoc).toJson(QJsonDocument::Indented), TmtLinkPolicy::Refuse);
}

void TProjectFolderJsonStore::Load(TProjectFolder& aProject)
{
    if (aProject.ProjectPath.isEmpty())
        return;
    EnsureDocument(aProject.ProjectPath);
    const QJsonValue items = FDoc.value(KeyItems);
    if (!items.isArray())
        return;
    const QString base = QDir(aProject.ProjectPath).absolutePath() + QLatin1Char('/');
    for (const QJsonValue& v : items.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QString name = o.value(KeyFileName).toString();
        // Only a plain file name of this folder can name an item.
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            continue;
        if (TProjectItem* item = aProject.Items.FindItemByFilePath(base + name))
            item->Position = o.value(KeyPosition).toInt();
    }
}
