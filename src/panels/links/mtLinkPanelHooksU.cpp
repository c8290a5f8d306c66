/*
 * Gives the link panels their file histories and tidies the paths and texts that links keep. The
 * history service is looked up anew at each use and may be absent, which reads as an empty
 * history.
 */
#include "panels/links/mtLinkPanelHooksU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "kz/KzFileUtils.h"
#include "model/topic/mmHyperlinkU.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

QStringList LinkHistoryItems(ImtLinkPanelServices::THistory aKind)
{
    ImtLinkPanelServices* links = AppServices().LinkPanel;
    return links ? links->HistoryItems(aKind) : QStringList();
}

void AddLinkHistory(ImtLinkPanelServices::THistory aKind, const QString& aEntry)
{
    if (ImtLinkPanelServices* links = AppServices().LinkPanel; links && !aEntry.isEmpty())
        links->AddHistory(aKind, aEntry);
}

QString LinkPathRelativeToMap(const QString& aPath, const QString& aMapFile)
{
    if (aMapFile.isEmpty() || aPath.isEmpty() || !QDir::isAbsolutePath(aPath))
        return aPath;
    const QString folder = QDir::cleanPath(QFileInfo(aMapFile).absolutePath());
    const QString path = QDir::cleanPath(aPath);
    // The added slash keeps sibling folders out: /a/maps2/x.txt does not start with /a/maps/ and
    // is returned unchanged.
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

void FillHistoryMenu(
    QMenu* aMenu, ImtLinkPanelServices::THistory aKind, std::function<void(const QString&)> aPick)
{
    aMenu->clear();
    const QStringList items = LinkHistoryItems(aKind);
    QAction* clear = aMenu->addAction(
        GetLangStr(items.isEmpty() ? QStringLiteral("s_NoHistory") : QStringLiteral("s_ClearHistFiles")));
    clear->setObjectName(QStringLiteral("miClear"));
    clear->setEnabled(!items.isEmpty());
    // Only the kind is captured; the service is fetched when the action fires, so no pointer to it
    // is held while the menu waits.
    QObject::connect(clear, &QAction::triggered, aMenu, [aKind] {
        ImtLinkPanelServices* links = AppServices().LinkPanel;
        if (mtHelper->MsgBoxConfirm(GetLangStr(QStringLiteral("s_CmfClearHistFiles"))) && links)
            links->ClearHistory(aKind);
    });
    if (!items.isEmpty())
        aMenu->addSeparator();
    for (const QString& entry : items.mid(0, 20)) {
        QAction* a = aMenu->addAction(
            QIcon::fromTheme(TmmSystemImages::IconName(TmmSystemImages::IndexOfFile(entry))), entry);
        // Captured by value, since the loop's entry and the parameter are gone when the user
        // picks.
        QObject::connect(a, &QAction::triggered, aMenu, [aPick, entry] { aPick(entry); });
    }
}
