/*
 * Writes the active map to other formats along three routes. One passes the chosen topics to the
 * export manager; one drives an exporter supplied by the caller through confirmation, naming,
 * writing and the final report; one writes a PNG straight to a given path and hands back its size
 * in inches. Each looks the map up on entry and gives up without a message when there is none. In
 * the two bool methods, false covers a cancel as well as a failed write.
 */
#include "controller/mtAppOutputU.h"
#include "controller/mtControllerPrivU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "export/mtBaseExporterU.h"
#include "export/mtImageExportersU.h"
#include "export/mtNewExportMgrU.h"
#include "kz/KzFileUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

// The export operations: each catches what the exporter raises and shows it,
// so no exception reaches the event loop; the clipboard and the selection
// are never touched.

TExportResult TmtAppOutput::ExportActiveMindMap(
    TNewExportType aExportType, bool aWholeMap, bool aIncludeSubtopics)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return TExportResult::Cancelled;
    std::vector<TmmTopic*> tops;
    if (aWholeMap) {
        TmtGlyphList list(map, false);
        map->GetTopLevelTopicList(&list, 0);
        for (qsizetype i = 0; i < list.Count(); ++i)
            tops.push_back(static_cast<TmmTopic*>(list.Items(i)));
        // Overrides the caller's choice: tops holds just the top-level topics here, so the topics
        // below them are requested through this flag alone.
        aIncludeSubtopics = true;
    } else if (TmmTopic* t = map->LastSelectedTopic())
        tops.push_back(t);
    else
        return TExportResult::Cancelled;
    try {
        return TNewExportMgr::GetInst().ExportMindMap(map, true, aExportType, aIncludeSubtopics, tops);
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return TExportResult::NothingWritten;
    }
}

bool TmtAppOutput::ExportActiveMindMapWith(TmmExporterBase& aExporter)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    const IMMView* view = FApp.GetMindMapViewOfActiveMindMap();
    const float zoom = view ? view->GetZoomRate() : 1.0f;
    if (!aExporter.ConfirmExport(map, zoom))
        return false;
    // The same route as the document exports: the export dialogs propose the
    // central topic's text as the name (beside the map's file when it has
    // one), ask before overwriting and end in the finish report.
    QString proposed = MakeValidFileName(MmTopicTextOneLine(map->GetRootTopic(), QStringLiteral(" ")))
        + aExporter.GetExportFileExt();
    // With root text "Plan" and extension ".png", a map stored in /maps proposes /maps/Plan.png; a
    // map without a file proposes the bare Plan.png.
    if (!map->GetFileName().isEmpty())
        proposed = QFileInfo(map->GetFileName()).absoluteDir().filePath(proposed);
    QString fileName = ExportUi().AskSaveFileName(proposed, aExporter.GetSaveDlgFilter());
    if (fileName.isEmpty())
        return false;
    // Must precede the check below, which has to judge the name that is really written.
    fileName = aExporter.ForceExt(fileName);
    if (!MmMayExportTo(fileName))
        return false;
    // Sent after the last question, so a cancelled export never announces itself.
    map->NotifyBeforeExport();
    try {
        // Scoped to the try block, so the busy state ends before the error box or finish report
        // appears.
        mtctl::TBusyScope busy(FApp);
        if (!aExporter.ExportToFile(map, zoom, fileName))
            return false;
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
    ExportUi().ShowFinishExportDlg(fileName, aExporter.Remarks());
    return true;
}

bool TmtAppOutput::SaveMindMapWithoutBlankMarginAsPng(
    const QString& aFileName, double& aWidthInch, double& aHeightInch)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || aFileName.isEmpty())
        return false;
    TmmPngExporter png;
    try {
        if (!png.ExportToFile(map, 1, aFileName))
            return false;
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only after a successful write, so on failure the caller's two values stay untouched.
    // At 96 pixels per inch, 960 pixels give 10.0.
    aWidthInch = double(png.LastImageSize().width()) / TmtHelperGeo::PixPerInchX();
    aHeightInch = double(png.LastImageSize().height()) / TmtScreenDpi::PixPerInchY();
    return true;
}
