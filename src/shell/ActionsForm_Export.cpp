// TfrmActions: the handlers of the export, backup, pack, print and mail
// commands and the scope question of the document exports.

#include "shell/ActionsForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "model/TMindMap.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/files/frmBackupU.h"
#include "shell/files/frmExportZipOptionsU.h"
#include "shell/files/frmPrintMMOptionsU.h"

#include <QFileInfo>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

} // namespace

TfrmSelectExportScope* TfrmActions::SelectExportScopeDlg()
{
    if (!FSelectExportScopeDlg)
        FSelectExportScopeDlg = std::make_unique<TfrmSelectExportScope>(FHost.Window);
    return FSelectExportScopeDlg.get();
}

void TfrmActions::ExportStep(TNewExportType aExportType)
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    bool wholeMap = true;
    bool includeSubtopics = true;
    if (map->GetSelectedTopicCount() > 0) {
        TfrmSelectExportScope* dlg = SelectExportScopeDlg();
        if (dlg->exec() != QDialog::Accepted)
            return;
        wholeMap = dlg->ScopeIndex() == 0;
        includeSubtopics = dlg->IncludeSubtopics();
    }
    App().ExportActiveMindMap(aExportType, wholeMap, includeSubtopics);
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
    const QString target = map->GetBackupTargetFile();
    if (target.isEmpty())
        App().ShowInfoAlert(GetLangStr(QStringLiteral("lngHaventPerformBackupYet")), 4);
    else if (QFileInfo(target).isFile())
        TmtHelperFiles::SelectFileInExplorer(target);
    else
        App().ShowErrAlert(GetLangStrFmt(QStringLiteral("lngBackupFileXNotExit"), { target }), 4);
}

void TfrmActions::PackAndEmail()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    if (map->GetFileName().isEmpty() || map->GetIsDirty()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_SaveMapFirst")));
        return;
    }
    TfrmExportZipOptions dlg(FHost.Window);
    dlg.ShowForm(map);
}

bool TfrmActions::ShowPrintMindMapOptionsDlg()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return false;
    TfrmPrintMMOptions dlg(FHost.Window, map);
    dlg.OnPrintMap = [](TmtPrintMode aMode, int aDpi, bool aPreview, bool aIgnoreBlank, bool aWhiteBg) {
        App().PrintMindMap(aMode, aDpi, aWhiteBg, aIgnoreBlank, aPreview);
    };
    return dlg.exec() == QDialog::Accepted;
}
