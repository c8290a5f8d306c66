#include "panels/project/ProjectFolderStoreU.h"

#include "panels/project/ProjectFolderU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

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
    QFile f(file);
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            if (doc.isObject())
                FDoc = doc.object();
        }
    }
    FHasDoc = true;
    FDoc.insert(KeyCurrentDataFile, file);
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
    const QString file = OrderFileName(aProject.ProjectPath);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(FDoc).toJson(QJsonDocument::Indented)) < 0
        || !out.commit())
        throw Exception(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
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
