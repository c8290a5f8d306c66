#include "shell/mtLanguageU.h"

#include "common/mtAppPathsU.h"
#include "kz/KzLanguageManagerU.h"
#include "model/settings/mtSettingU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

// "2052", "$0804" or "0x0804"; 0 for anything else.
int ParseLangId(QString aText)
{
    aText = aText.trimmed();
    bool ok = false;
    int id = 0;
    if (aText.startsWith(u'$'))
        id = aText.mid(1).toInt(&ok, 16);
    else if (aText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id = aText.mid(2).toInt(&ok, 16);
    else
        id = aText.toInt(&ok, 10);
    return ok && id > 0 && id <= 0xFFFF ? id : 0;
}

} // namespace

TmtLanguages::TmtLanguages(QObject* aParent)
    : QObject(aParent)
{
    FCurrent = TmtAppPaths::GetUILanguageId();
    FLanguages.append({ DefaultLangId, QStringLiteral("English"), QString() });
}

bool TmtLanguages::ReadLanguageInfo(const QString& aFileName, TmtLanguageInfo& aInfo)
{
    QFile f(aFileName);
    // A language file is small; a huge file is not read as one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 16 * 1024 * 1024)
        return false;
    const QHash<QString, QString> texts = TKzLanguageManager::ParseLngText(QString::fromUtf8(f.readAll()));
    const int id = ParseLangId(texts.value(QStringLiteral("LANGID")));
    if (id == 0)
        return false;
    aInfo.LangId = id;
    aInfo.Name = texts.value(QStringLiteral("LANGNAME")).trimmed();
    if (aInfo.Name.isEmpty())
        aInfo.Name = QFileInfo(aFileName).completeBaseName();
    aInfo.FileName = aFileName;
    return true;
}

void TmtLanguages::ScanLanguageFiles(const QString& aFolder)
{
    FLanguages.erase(FLanguages.begin() + 1, FLanguages.end());
    QList<TmtLanguageInfo> found;
    const QDir dir(aFolder);
    if (!aFolder.isEmpty() && dir.exists()) {
        const QStringList files = dir.entryList({ QStringLiteral("*.lng") }, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            TmtLanguageInfo info;
            if (ReadLanguageInfo(dir.filePath(name), info))
                found.append(info);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const TmtLanguageInfo& a, const TmtLanguageInfo& b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    for (const TmtLanguageInfo& info : std::as_const(found))
        if (!IsLoaded(info.LangId))
            FLanguages.append(info);
}

const TmtLanguageInfo* TmtLanguages::Find(int aLangId) const
{
    for (const TmtLanguageInfo& info : FLanguages)
        if (info.LangId == aLangId)
            return &info;
    return nullptr;
}

bool TmtLanguages::SwitchTo(int aLangId)
{
    const TmtLanguageInfo* info = Find(aLangId);
    if (!info)
        return false;
    if (aLangId == FCurrent)
        return true;
    TKzLanguageManager& mgr = TKzLanguageManager::Instance();
    if (info->FileName.isEmpty())
        mgr.ClearTranslation();
    else if (!mgr.LoadTranslationFile(info->FileName))
        return false;
    FCurrent = aLangId;
    TmtAppPaths::SetUILanguageId(aLangId);
    Q_EMIT LanguageChanged(aLangId);
    return true;
}

void TmtLanguages::ChooseStartupLanguage(TmtSettingBase& aSettings, bool aSystemIsSimplifiedChinese)
{
    if (!aSettings.AskedUserUiLanguage && aSystemIsSimplifiedChinese) {
        SwitchTo(SimplifiedChineseLangId);
        aSettings.AskedUserUiLanguage = true;
        return;
    }
    if (IsLoaded(aSettings.PreferredLangId) && aSettings.PreferredLangId != FCurrent) {
        if (SwitchTo(aSettings.PreferredLangId))
            return;
    }
    if (FCurrent != DefaultLangId && !IsLoaded(aSettings.PreferredLangId))
        SwitchTo(DefaultLangId);
}

bool TmtLanguages::ChooseLanguage(TmtSettingBase& aSettings, int aLangId)
{
    if (!SwitchTo(aLangId))
        return false;
    aSettings.PreferredLangId = static_cast<uint16_t>(FCurrent);
    return true;
}

bool TmtLanguages::SystemIsSimplifiedChinese()
{
    const QStringList ui = QLocale::system().uiLanguages();
    if (ui.isEmpty())
        return false;
    const QLocale first(ui.first());
    return first.language() == QLocale::Chinese
        && (first.script() == QLocale::SimplifiedChineseScript || first.territory() == QLocale::China
            || first.territory() == QLocale::Singapore);
}
