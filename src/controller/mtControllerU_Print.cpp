// TmtAppOutput: printing, the report-based exports, mailing the map file and the
// spell check of a whole map. Each catches what it calls and shows it, so no
// exception reaches the event loop.

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtSpellDictU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "export/mtBaseExporterU.h"
#include "export/print/mtMapPictureU.h"
#include "export/print/mtPrintMapU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/KzSysUtils.h"
#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using mtctl::TBusyScope;

bool TmtAppOutput::PrintMindMap(
    TmtPrintMode aPrintMode, int aDpi, bool aForceWhiteBg, bool aIgnoreBlankMargin, bool aPreview)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // Without a printer a PDF file is offered instead (asked before the busy state).
    QString pdf;
    if (!aPreview && !TmtPrintMM::HasPrinter()) {
        pdf = TmtPrintMM::AskPdfInsteadOfPrinter(MmTopicTextOneLine(map->GetRootTopic(), QStringLiteral(" ")),
            map->GetFileName().isEmpty() ? QString() : QFileInfo(map->GetFileName()).absolutePath());
        if (pdf.isEmpty())
            return false;
    }
    TBusyScope busy(FApp);
    try {
        return TmtPrintMM::PrintMindMap(
            map, aPrintMode, aDpi, aPreview, aIgnoreBlankMargin, aForceWhiteBg, pdf);
    } catch (const std::exception&) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("NotEnoughMem4Print")));
        return false;
    }
}

bool TmtAppOutput::ExportActiveMindMapWithFastReport(TMMExportType aExportType)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    TMMExportParams params;
    params.MindMap = map;
    params.ExportType = aExportType;
    params.PageHeader = MmTopicTextOneLine(map->GetRootTopic(), QStringLiteral(" "));
    params.ShowPageNumber = true;
    TBusyScope busy(FApp);
    bool ok = false;
    try {
        double w = 0, h = 0;
        params.BitmapFile = MmSaveMapPictureWithoutBlankMargin(map, w, h, &params.BitmapError);
        ok = TmtReportExporter().ExportOrPreviewMindMap(params);
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
    }
    if (!params.BitmapFile.isEmpty())
        QFile::remove(params.BitmapFile);
    return ok;
}

bool TmtAppOutput::EmailActiveMindMap()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    if (map->GetFileName().isEmpty() || map->GetIsDirty()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_SaveMapFirst")));
        return false;
    }
    if (!mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_CloseMapFirst"))))
        return false;
    const QString file = map->GetFileName();
    IMMViewCntr* cntr = FApp.FindViewCntrByMindMap(map);
    if (cntr && FApp.Docs().CloseMapByViewCntr(cntr))
        TmtHelperFiles::EmailFileWithMAPI(file);
    // The map is gone (or stays open); nothing for the caller to follow up.
    return false;
}

bool TmtAppOutput::SpellCheckMindMap(bool aShowMsg)
{
    TMindMap* map = FApp.ActiveMindMap();
    IAppGlobalData* global = FServices.GlobalData;
    IMMView* view = FApp.GetMindMapViewOfActiveMindMap();
    if (!map || !global || !view)
        return false;

    // Folded branches are offered to be shown first; otherwise only what is
    // visible is checked.
    bool hasHidden = false;
    {
        const auto all = map->GetTopicList(voInFilter, false, true, true, false, false, false);
        for (qsizetype i = 0; i < all->Count() && !hasHidden; ++i)
            hasHidden = !all->Items(i)->GetVisibleInFolding();
    }
    if (hasHidden
        && mtHelper->MsgBoxOKCancel(
            GetLangStr(QStringLiteral("s_mtControllerU_PromptShowAllTopicsBeforeSpellCheck")))) {
        TmtUpdateScope scope(map);
        map->ShowAllHiddenTopics();
    }
    {
        TmtUpdateScope scope(map);
        map->ClearSelection();
    }

    const auto topics = map->GetTopicList(voInFilter, true, true, true, false, true, false);
    INotesSidebar* notes = FServices.Sidebars ? FServices.Sidebars->NotesSidebar() : nullptr;
    bool examined = false;
    for (qsizetype i = 0; i < topics->Count() && !global->GetSpellCheckStopped(); ++i) {
        TmmTopic* topic = topics->Items(i);
        if (!topic->GetVisibleInFolding() && !topic->IsRoot())
            continue;
        if (view->GetIsEditingText())
            view->EndEditTopicCaption(true);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(topic);
        }
        view->EnsureTopicAndChildVisible(topic);
        view->EditSelectedTopicCaption();
        ImtEditControl* editor = view->TopicCaptionEditor();
        if (!editor)
            break;
        editor->SetSelection(0, 0);
        if (!global->CheckSpell(editor, true))
            break;
        examined = true;
        if (global->GetSpellCheckStopped())
            break;
        if (notes && topic->HasExtraNotes()) {
            view->EndEditTopicCaption(true);
            if (FServices.MainForm)
                FServices.MainForm->ShowNotesPanel(true, false);
            notes->SetTopic(topic);
            notes->ReadNotesFromSelectedTopic(true);
            ImtEditControl* notesEditor = notes->NotesEditor();
            const bool ok = !notesEditor || global->CheckSpell(notesEditor, true);
            if (FServices.MainForm)
                FServices.MainForm->HideNotesPanel_WhenFloating();
            if (!ok)
                break;
        }
    }
    global->ResetSpellCheckStopped();
    if (view->GetIsEditingText())
        view->EndEditTopicCaption(true);
    if (aShowMsg && examined)
        FApp.ShowInfoAlert(GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckFinished")), 4);
    return examined;
}

// ------------------------------------------------------------------ dictionaries

QString SpellDictPackageName(const QString& aDictName)
{
    QString name = aDictName.trimmed().toLower();
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (name.isEmpty())
        return {};
    // Debian splits these languages by region; the others ship one package
    // for every region of the language.
    static const QStringList regional = { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("pt") };
    const QString lang = name.section(QLatin1Char('-'), 0, 0);
    if (!regional.contains(lang))
        name = lang;
    return QStringLiteral("hunspell-") + name;
}

QString FindPackageManager()
{
    static const char* const managers[] = { "gnome-software", "plasma-discover", "synaptic-pkexec" };
    for (const char* m : managers) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(m));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void DownloadSpellDict()
{
    QString dict = GetAppSetting().HunSpellCheckDict;
    if (dict.isEmpty())
        dict = QStringLiteral("en_US");
    const QString package = SpellDictPackageName(dict);
    const QString folder = TmtAppPaths::GetHunspellDictionaryFileFolder();
    QString msg = GetLangStr(QStringLiteral("s_mtControllerU_SpellDictFromPackage"))
                      .arg(dict, package, QDir::toNativeSeparators(folder));
    const QString manager = FindPackageManager();
    if (!manager.isEmpty()) {
        msg += QStringLiteral("\n\n")
            + GetLangStr(QStringLiteral("s_mtControllerU_OpenPackageManager"))
                  .arg(QFileInfo(manager).fileName());
        if (!mtHelper->MsgBoxOKCancel(msg))
            return;
        QStringList args;
        if (QFileInfo(manager).fileName() == QStringLiteral("gnome-software"))
            args << QStringLiteral("--search=") + package;
        if (!KzShellLauncher().StartDetached(manager, args))
            mtHelper->MsgBoxErr(
                GetLangStr(QStringLiteral("s_mtControllerU_CannotStartProgram")).arg(manager));
        return;
    }
    msg += QStringLiteral("\n\n") + GetLangStr(QStringLiteral("s_mtControllerU_OpenDictFolder"));
    if (!mtHelper->MsgBoxOKCancel(msg))
        return;
    QDir().mkpath(folder);
    ShellOpen(folder, false, false);
}
