// TfrmActions: the handlers of the export, backup and pack commands and the
// scope question of the document exports.

#include "shell/ActionsForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/files/frmBackupU.h"
#include "shell/files/frmExportZipOptionsU.h"

#include <QFileInfo>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

// The global data module's alerts (a notification without one), 4 seconds.
void Alert(const QString& aMsg, bool aError)
{
    // The alert service takes its duration in seconds and the notification takes it in
    // milliseconds, so 4 and 4000 are the same time. Change them together.
    if (IAppGlobalData* global = App().Services().GlobalData) {
        if (aError)
            global->ShowErr(aMsg, QString(), 4);
        else
            global->ShowInfo(aMsg, QString(), 4);
    } else {
        UiService().ShowNotification(aMsg, aError ? ntError : ntInfo, 4000);
    }
}

} // namespace

TfrmSelectExportScope* TfrmActions::SelectExportScopeDlg()
{
    // The dialog is created on the first request and kept in the field, so later exports get the
    // same object back.
    if (!FSelectExportScopeDlg)
        FSelectExportScopeDlg = new TfrmSelectExportScope(FHost.Window);
    return FSelectExportScopeDlg;
}

void TfrmActions::ExportStep(TNewExportType aExportType)
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    bool wholeMap = true;
    bool includeSubtopics = true;
    // The scope question makes sense only with a selection. Without one the defaults stand and the
    // whole map is exported with its subtopics.
    if (map->GetSelectedTopicCount() > 0) {
        TfrmSelectExportScope* dlg = SelectExportScopeDlg();
        if (dlg->exec() != QDialog::Accepted)
            return;
        // Index 0 is the whole map; any other index exports the selection.
        wholeMap = dlg->ScopeIndex() == 0;
        includeSubtopics = dlg->IncludeSubtopics();
    }
    App().Output().ExportActiveMindMap(aExportType, wholeMap, includeSubtopics);
}

void TfrmActions::Backup()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    // A backup copies the file on disk; a map never saved has none.
    if (map->GetFileName().isEmpty()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_SaveMapFirst")));
        return;
    }
    TfrmBackup dlg(FHost.Window, map);
    dlg.exec();
}

void TfrmActions::LocateBackupArchive()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    // There are three outcomes. An empty path means no backup has been made yet and gives plain
    // information, an existing file is shown in the file manager, and a recorded path with no file
    // behind it gives an error naming that path.
    const QString target = map->GetBackupTargetFile();
    if (target.isEmpty())
        Alert(GetLangStr(QStringLiteral("lngHaventPerformBackupYet")), false);
    else if (QFileInfo(target).isFile())
        TmtHelperFiles::SelectFileInExplorer(target);
    else
        Alert(GetLangStrFmt(QStringLiteral("lngBackupFileXNotExit"), { target }), true);
}

void TfrmActions::PackAndEmail()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    // This is stricter than Backup: unsaved changes also stop the command, so the options dialog
    // opens only for a map that has a file name and is not dirty.
    if (map->GetFileName().isEmpty() || map->GetIsDirty()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_SaveMapFirst")));
        return;
    }
    TfrmExportZipOptions dlg(FHost.Window);
    dlg.ShowForm(map);
}
