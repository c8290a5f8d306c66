/*
 * Lists the interface languages found in a folder, switches between them and picks one at
 * start-up. Entry 0 of the list is the built-in English, whose empty file name tells SwitchTo to
 * clear the translation instead of loading one. ScanLanguageFiles has to run before a translated
 * language can be chosen, because SwitchTo accepts listed ids only. Both choosing methods go
 * through SwitchTo, which keeps FCurrent, the application's language id and the loaded texts in
 * step. Trouble with a file leaves the class as a signal, whose lines MtReportLanguageFiles can
 * show in one notification.
 */
#include "shell/mtLanguageU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/KzFormatU.h"
#include "kz/KzLanguageManagerU.h"
#include "kz/mtUiServices.h"
#include "model/settings/mtSettingU.h"

#include <QDir>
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
    // A text that is not wholly a number leaves ok false. The upper bound keeps ids within 16
    // bits, so the cast to uint16_t in ChooseLanguage loses nothing: "$0804" gives 2052, "0x10000"
    // gives 0.
    return ok && id > 0 && id <= 0xFFFF ? id : 0;
}

} // namespace

void MtReportLanguageFiles(const QStringList& aLines)
{
    if (aLines.isEmpty())
        return;
    constexpr qsizetype Shown = 10;
    QString text = GetLangStr(QStringLiteral("lngLanguageFilesLeftOut"));
    if (text.isEmpty())
        text = QStringLiteral("These language files could not be used:");
    for (const QString& line : aLines.mid(0, Shown))
        text += u'\n' + line;
    // With 13 lines, ten are named and the closing line is given the number 3.
    if (aLines.size() > Shown)
        text += u'\n' + DelphiFormat(GetLangStr(QStringLiteral("lngAndMore")), { aLines.size() - Shown });
    UiService().ShowNotification(text, ntWarning, 10000);
}

TmtLanguages::TmtLanguages(QObject* aParent)
    : QObject(aParent)
{
    // The id comes from the application's paths object and need not be in the list, which holds
    // only English until a scan has run.
    FCurrent = TmtAppPaths::GetUILanguageId();
    FLanguages.append({ DefaultLangId, QStringLiteral("English"), QString() });
}

// The reason is gathered in a local string, so the answer does not depend on whether the caller
// passes aProblem. aInfo is written only when a valid id was found.
bool TmtLanguages::ReadLanguageInfo(const QString& aFileName, TmtLanguageInfo& aInfo, QString* aProblem)
{
    QString problem;
    const QString head = TKzLanguageManager::ReadLngFile(aFileName, problem, HeadBytes);
    if (problem.isEmpty()) {
        const QHash<QString, QString> texts = TKzLanguageManager::ParseLngText(head, MaxNameChars);
        const int id = ParseLangId(texts.value(QStringLiteral("LANGID")));
        if (id == 0)
            problem = QStringLiteral("it names no language (a line \"LANGID=\" with the language's number "
                                     "near its top)");
        else {
            aInfo.LangId = id;
            aInfo.Name = texts.value(QStringLiteral("LANGNAME")).trimmed();
            if (aInfo.Name.isEmpty())
                aInfo.Name = QFileInfo(aFileName).completeBaseName().left(MaxNameChars);
            aInfo.FileName = aFileName;
        }
    }
    if (aProblem)
        *aProblem = problem;
    return problem.isEmpty();
}

void TmtLanguages::ScanLanguageFiles(const QString& aFolder)
{
    // Drops the result of an earlier scan but keeps entry 0, the built-in English.
    FLanguages.erase(FLanguages.begin() + 1, FLanguages.end());
    QList<TmtLanguageInfo> found;
    QStringList problems;
    const QDir dir(aFolder);
    if (!aFolder.isEmpty() && dir.exists()) {
        const QStringList files = dir.entryList({ QStringLiteral("*.lng") }, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            TmtLanguageInfo info;
            QString problem;
            if (ReadLanguageInfo(dir.filePath(name), info, &problem))
                found.append(info);
            else
                problems << QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(dir.filePath(name)), problem);
        }
    }
    // The files arrive in file-name order and the sort is stable, so languages of equal name stay
    // in that order.
    std::stable_sort(found.begin(), found.end(), [](const TmtLanguageInfo& a, const TmtLanguageInfo& b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    // IsLoaded also sees what this loop has appended, so the first file in sorted order wins an
    // id. A file that declares 1033 never gets in, as the built-in entry already holds that id.
    for (const TmtLanguageInfo& info : std::as_const(found))
        if (!IsLoaded(info.LangId))
            FLanguages.append(info);
    if (!problems.isEmpty())
        Q_EMIT LanguageFilesProblem(problems);
}

// The pointer leads into FLanguages, so it must not be kept across a ScanLanguageFiles.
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
    // Already current: nothing is loaded and no signal is sent. The list check above comes first,
    // so a current language that is not listed still answers false.
    if (aLangId == FCurrent)
        return true;
    TKzLanguageManager& mgr = TKzLanguageManager::Instance();
    QString problem;
    if (info->FileName.isEmpty())
        mgr.ClearTranslation();
    else if (!mgr.LoadTranslationFile(info->FileName, &problem)) {
        Q_EMIT LanguageFilesProblem({ QStringLiteral("%1: %2").arg(info->FileName, problem) });
        return false;
    }
    // A load can succeed and still leave a message; it is reported and the switch goes on.
    if (!problem.isEmpty())
        Q_EMIT LanguageFilesProblem({ QStringLiteral("%1: %2").arg(info->FileName, problem) });
    // Both ids are set before the signal, so that its receivers already find the new language in
    // force.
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
    // Falls back to English only when the preferred language is not listed: with 2052 current and
    // an unlisted 1031 preferred, the result is 1033. A listed one whose file failed to load
    // leaves the current language as it is.
    if (FCurrent != DefaultLangId && !IsLoaded(aSettings.PreferredLangId))
        SwitchTo(DefaultLangId);
}

bool TmtLanguages::ChooseLanguage(TmtSettingBase& aSettings, int aLangId)
{
    if (!SwitchTo(aLangId))
        return false;
    // Stored only after the switch worked, so a language whose file cannot be loaded does not
    // become the preference.
    aSettings.PreferredLangId = static_cast<uint16_t>(FCurrent);
    return true;
}

bool TmtLanguages::SystemIsSimplifiedChinese()
{
    // Only the first, most preferred interface language counts: zh-TW followed by zh-CN gives
    // false.
    const QStringList ui = QLocale::system().uiLanguages();
    if (ui.isEmpty())
        return false;
    const QLocale first(ui.first());
    return first.language() == QLocale::Chinese
        && (first.script() == QLocale::SimplifiedChineseScript || first.territory() == QLocale::China
            || first.territory() == QLocale::Singapore);
}
