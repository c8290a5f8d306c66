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
#include "kz/KzProgressU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/KzSysUtils.h"
#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"

#include <QDir>
#include <QElapsedTimer>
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

namespace {

// What of a topic the spelling check stops at (its dialog shows there).
struct TSpellStop {
    bool Caption = false;
    bool Notes = false;
    bool Any() const { return Caption || Notes; }
};

TSpellStop SpellStopOf(TmmTopic* aTopic, IAppGlobalData* aGlobal, bool aNotes)
{
    TSpellStop stop;
    stop.Caption = aGlobal->HasMisspelling(aTopic->GetText().join(QLatin1Char('\n')));
    if (aNotes && aTopic->HasExtraNotes()) {
        // Notes kept as formatted text only (no plain text beside them) are
        // read in the notes editor, where the dialog looks at them itself.
        const QString& text = aTopic->GetExtraNotesText();
        stop.Notes = text.isEmpty() || aGlobal->HasMisspelling(text);
    }
    return stop;
}

} // namespace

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

    // Every topic in turn, caption then notes. The texts are looked at
    // first, in slices with the window answering (and a progress window
    // with Cancel once that takes a while); only a topic with a word to
    // correct is selected, scrolled into view and opened in the caption
    // editor (or its notes in the notes panel) for the dialog, so that the
    // map is drawn again only for the topics the check stops at.
    const auto topics = map->GetTopicList(voInFilter, true, true, true, false, true, false);
    INotesSidebar* notes = FServices.Sidebars ? FServices.Sidebars->NotesSidebar() : nullptr;
    bool examined = false;
    bool stopped = false;
    // The last topic looked at: selected alone when the check ends, as if
    // every topic had been selected in turn.
    TmmTopic* last = nullptr;
    qsizetype next = 0;
    const qsizetype count = topics->Count();
    while (next < count && !stopped && !global->GetSpellCheckStopped()) {
        TSpellStop stop;
        try {
            TKzProgressRun run(GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckTitle")),
                GetLangStr(QStringLiteral("s_mtControllerU_SpellCheckProgress")), 400);
            run.Progress().SetRange(count);
            run.InSlices([&](TKzProgress& aProgress) {
                QElapsedTimer slice;
                slice.start();
                while (next < count && slice.elapsed() < 20) {
                    TmmTopic* topic = topics->Items(next);
                    if (topic->GetVisibleInFolding() || topic->IsRoot()) {
                        stop = SpellStopOf(topic, global, notes != nullptr);
                        if (stop.Any())
                            return true;
                        examined = true;
                        last = topic;
                    }
                    aProgress.SetPosition(++next);
                }
                return next >= count;
            });
        } catch (const EKzCancelled&) {
            break;
        }
        if (next >= count)
            break;
        TmmTopic* topic = topics->Items(next++);
        last = topic;
        if (view->GetIsEditingText())
            view->EndEditTopicCaption(true);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(topic);
        }
        // A topic that is hidden or not placed by the layout yet has nothing
        // to scroll to (and the view refuses an empty place).
        if (topic->GetIsVisible() && !topic->IsPositionOrSizeEmpty())
            view->EnsureTopicAndChildVisible(topic);
        if (stop.Caption) {
            view->EditSelectedTopicCaption();
            ImtEditControl* editor = view->TopicCaptionEditor();
            if (!editor)
                break;
            editor->SetSelection(0, 0);
            if (!global->CheckSpell(editor, true))
                break;
        }
        examined = true;
        if (global->GetSpellCheckStopped())
            break;
        if (stop.Notes && notes) {
            if (view->GetIsEditingText())
                view->EndEditTopicCaption(true);
            if (FServices.MainForm)
                FServices.MainForm->ShowNotesPanel(true, false);
            notes->SetTopic(topic);
            notes->ReadNotesFromSelectedTopic(true);
            ImtEditControl* notesEditor = notes->NotesEditor();
            const bool ok = !notesEditor || global->CheckSpell(notesEditor, true);
            if (FServices.MainForm)
                FServices.MainForm->HideNotesPanel_WhenFloating();
            stopped = !ok;
        }
    }
    global->ResetSpellCheckStopped();
    if (view->GetIsEditingText())
        view->EndEditTopicCaption(true);
    // The check ends on the last topic it looked at, selected alone, and the
    // map has the keys (as closing the caption editor gives them to it).
    if (last) {
        if (!map->IsSingleTopicSelected() || !map->IsTopicSelected(last)) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(last);
        }
        if (IMMViewCntr* cntr = FApp.ActiveViewCntr())
            cntr->FocusActiveView();
    }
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
