#include "panels/links/mtLinkPanelHooksU.h"

#include "kz/KzFileUtils.h"

#include <QDir>
#include <QFileInfo>

TmtLinkPanelHooks& TmtLinkPanelHooks::Get()
{
    static TmtLinkPanelHooks hooks;
    return hooks;
}

QString LinkPathRelativeToMap(const QString& aPath, const QString& aMapFile)
{
    if (aMapFile.isEmpty() || aPath.isEmpty() || !QDir::isAbsolutePath(aPath))
        return aPath;
    const QString folder = QDir::cleanPath(QFileInfo(aMapFile).absolutePath());
    const QString path = QDir::cleanPath(aPath);
    if (path != folder && !path.startsWith(folder + u'/'))
        return aPath;
    return GetRelativePath(path, folder);
}

QString WithoutLineBreaks(const QString& aText)
{
    QString s = aText;
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}
