#include "controller/mtAppOutputU.h"
#include "controller/mtControllerPrivU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtOutOfMemoryU.h"
#include "controller/SplitMsWordImporterU.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/ExportWordForm.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/topic/TmmTopic.h"
#include "storage/docx/mmDocxReaderU.h"

#include <QFileInfo>

// The exchange with PowerPoint and Word files: each operation catches what
// the work raises and shows it or hands it back, so no exception reaches the
// event loop.

bool TmtAppOutput::ExportToPPT()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    try {
        // The export draws its own picture of the top of the tree at 1.5
        // times the map's size; the view and the map stay as they are.
        return TfrmExportPPT::Instance().ExportToPPT(map, 1.5f, [this](bool aOn) { FApp.SetBusy(aOn); });
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TmtAppOutput::OldExportToWordDoc()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    try {
        TfrmExportWord form;
        return form.ExportToWord(map, [this](bool aOn) { FApp.SetBusy(aOn); });
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
}

QString TmtAppOutput::GetWordDocxFileDialogFilter()
{
    return GetLangStr(QStringLiteral("lngWordDocxFileDlgFilterDesc")) + QStringLiteral(" (*.docx)");
}

bool TmtAppOutput::ImportAndSplitWordDocument(
    TMindMap* aMindMap, TmmTopic* aDestNode, TInsertPosition aDefaultPosition, QString& aErrMsg)
{
    aErrMsg.clear();
    if (!aMindMap || !aDestNode)
        return false;
    const QString fileName = UiService().GetOpenFileName(QString(), QString(),
        GetWordDocxFileDialogFilter() + QStringLiteral(";;")
            + GetLangStr(QStringLiteral("sWordDocFileDlgFilterDesc")) + QStringLiteral(" (*.doc)"));
    if (fileName.isEmpty())
        return false;
    TmmTopic* parent = aDestNode;
    TmmTopic* after = nullptr;
    if (!aDestNode->IsRoot() && !aDestNode->IsFloating()) {
        const TInsertPosition pos = FServices.Dialogs
            ? FServices.Dialogs->ShowSelectNodeInsertPositionDlg(aDestNode, aDefaultPosition)
            : aDefaultPosition;
        switch (pos) {
        case ipAboveAsSibling:
            parent = aDestNode->GetParentTopic();
            after = aDestNode->GetPrevSibling();
            break;
        case ipUnderneathAsSibling:
            parent = aDestNode->GetParentTopic();
            after = aDestNode;
            break;
        case ipInsideAsChild:
            break;
        default:
            return false;
        }
        if (!parent)
            return false;
    }
    // The document is read and split on a worker thread under a progress
    // window that can cancel; the topics are then made in short slices, so
    // the window answers throughout. Nothing enters the map before the end.
    const QString name = QFileInfo(fileName).fileName();
    try {
        TKzProgressRun run(GetLangStrFmt(QStringLiteral("lngWordImportTitle"), { name }),
            GetLangStr(QStringLiteral("lngOpenSrcDoc")) + QStringLiteral("..."));
        const TSplitDestination dest = TSplitMsWordImporter::DestinationOf(parent);
        std::unique_ptr<TSplitPlan> plan;
        run.OnWorker([&](TKzProgress& aProgress) {
            plan = TSplitMsWordImporter::Prepare(fileName, dest, aErrMsg, &aProgress);
        });
        if (!plan)
            return false;
        TSplitMsWordImporter importer(aMindMap);
        return importer.Commit(*plan, parent, after, &run);
    } catch (const EKzCancelled&) {
        return false;
    } catch (const EmmDocxError& e) {
        // Its sentence names the file.
        aErrMsg = e.Message();
        return false;
    } catch (const std::exception& e) {
        // Memory that ran out is said as such, not as a fault of the file.
        const std::exception_ptr error = std::current_exception();
        aErrMsg = GetLangStrFmt(QStringLiteral("lngWordImportFailed"),
            { name, MtIsOutOfMemory(error) ? MtExceptionText(error) : QString::fromUtf8(e.what()) });
        return false;
    }
}
