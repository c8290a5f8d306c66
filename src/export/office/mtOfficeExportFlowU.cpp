/*
 * Works out where an Office export is to be written: it proposes a name made from the central
 * topic's text, shows the save dialog, completes the extension and then checks the target. Each
 * way of giving up ends in an empty name, so callers need only test for that.
 */
#include "export/office/mtOfficeExportFlowU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"

#include <QFileInfo>

QString MmOfficeDefaultFileName(TMindMap* aMindMap)
{
    const TmmTopic* root = aMindMap ? aMindMap->GetRootTopic() : nullptr;
    return TmtHelperFiles::GetValidFileName(
        MmTopicTextOneLine(root, QStringLiteral(" ")), QStringLiteral(" "), true);
}

QString MmAskOfficeExportFile(TMindMap* aMindMap, const TmtOfficeExportTypes& aTypes)
{
    if (!aMindMap || !aMindMap->GetRootTopic())
        return {};
    // Whether LibreOffice is found decides both the proposed extension and which of the two
    // filters comes first, so the two agree.
    const bool office = !TKzMsOfficeUtils::FindOffice().isEmpty();
    const QString proposed = MmBesideMapFile(
        aMindMap, MmOfficeDefaultFileName(aMindMap) + (office ? aTypes.OldExt : aTypes.NewExt));
    const QString newFilter = aTypes.NewDesc + QStringLiteral(" (*") + aTypes.NewExt + u')';
    const QString oldFilter = aTypes.OldDesc + QStringLiteral(" (*") + aTypes.OldExt + u')';
    // Replacing a file is asked below, about the name written (the
    // extension may be added to the one chosen): the dialog does not ask too.
    QString fileName = UiService().GetSaveFileNameNoOverwritePrompt(QString(), proposed,
        (office ? oldFilter + QStringLiteral(";;") + newFilter : newFilter + QStringLiteral(";;") + oldFilter)
            + QStringLiteral(";;") + GetLangStr(QStringLiteral("lngAllFilesDesc")) + QStringLiteral(" (*)"));
    if (fileName.isEmpty())
        return {};
    // Only the two known extensions count: with ".pptx" as NewExt, "Plan.v2" becomes
    // "Plan.v2.pptx", while "PLAN.PPTX" stays as typed.
    const QString suffix = u'.' + QFileInfo(fileName).suffix().toLower();
    if (suffix != aTypes.NewExt && suffix != aTypes.OldExt)
        fileName += aTypes.NewExt;
    if (!MmMayExportTo(fileName))
        return {};
    if (const QString problem = MmExportTargetProblem(fileName); !problem.isEmpty()) {
        UiService().MessageBox(problem, QString(), MB_OK | MB_ICONERROR);
        return {};
    }
    return fileName;
}
