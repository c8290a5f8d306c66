/*
 * Starts a background backup of a mind map's file into a zip and reports the outcome when it ends.
 * The request travels as a parameter block of plain strings, and the completion callback gets it
 * back with the result. True therefore means started, not succeeded.
 */
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"

#include "common/MyUtilsLang.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "storage/backup/mmBackupU.h"

#include <QDateTime>

bool TmtAppDocs::BackupMindMap(
    TMindMap* aMindMap, const QString& aTargetZip, const QString& aEntryName, const QString& aRemarks)
{
    // The job is given the map's file name, not the map, so a map without one is refused before
    // anything is recorded on it.
    if (!aMindMap || aMindMap->GetFileName().isEmpty())
        return false;
    auto params = std::make_unique<TBackupParams>();
    params->MindMapFile = aMindMap->GetFileName();
    params->Remarks = aRemarks;
    params->FileNameInZip = aEntryName;
    params->BackupTarget = aTargetZip;
    aMindMap->SetBackupTargetFile(aTargetZip);
    aMindMap->SetLastBackupTime(QDateTimeToDateTime(QDateTime::currentDateTimeUtc()));
    FApp.ShowInfoAlert(GetLangStr(QStringLiteral("lngBackingMapInBackground")), 4);
    // The callback captures nothing, so it relies on neither the map nor this object still
    // existing; request 0 looks the controller up without creating one.
    RunBackupInBackground(std::move(params), [](const TBackupParams& aParams, bool aOk) {
        // Nothing is shown once the program is closing.
        TmtApp* app = TmtApp::AccessInstance(0);
        if (!app || !app->Services().MainForm)
            return;
        if (aOk) {
            app->ShowInfoAlert(GetLangStr(QStringLiteral("lngBackupToZipDone")), 4);
            return;
        }
        // With ErrorCode 5, "%d" in the text becomes "5"; a non-empty ErrorMsg follows on its own
        // line.
        QString msg = GetLangStr(QStringLiteral("lngBackupToZipFailed"))
                          .replace(QLatin1String("%d"), QString::number(aParams.ErrorCode));
        if (!aParams.ErrorMsg.isEmpty())
            msg += QStringLiteral("\n") + aParams.ErrorMsg;
        UiService().MessageBox(msg, QString(), MB_OK | MB_ICONERROR);
    });
    return true;
}
