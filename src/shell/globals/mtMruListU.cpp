#include "shell/globals/mtMruListU.h"

#include "platform/mtIniFileU.h"

#include <QFileInfo>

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
}

void TmtMruList::LoadFromFile(const QString& aFileName, const QString& aSection)
{
    if (!QFileInfo::exists(aFileName))
        return;
    TmtIniFile ini(aFileName);
    for (int i = 1; i <= FMaxItems; ++i) {
        const QString v = ini.ReadString(aSection, QStringLiteral("MRU%1").arg(i), QString());
        if (!v.isEmpty() && !FItems.contains(v))
            FItems << v;
    }
}

bool TmtMruList::SaveToFile(const QString& aFileName, const QString& aSection) const
{
    TmtIniFile ini(aFileName);
    ini.EraseSection(aSection);
    for (int i = 0; i < FItems.size(); ++i)
        ini.WriteString(aSection, QStringLiteral("MRU%1").arg(i + 1), FItems[i]);
    return ini.TryUpdateFile();
}
