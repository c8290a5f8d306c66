#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/SplitMsWordImporterU.h"
#include "export/office/ExportPPTForm.h"
#include "export/office/ExportWordForm.h"
#include "kz/mtUiServices.h"
#include "model/TmmTopic.h"

// The exchange with PowerPoint and Word files: each operation catches what
// the work raises and shows it or hands it back, so no exception reaches the
// event loop.

bool TmtApp::ExportToPPT()
{
    TMindMap* map = ActiveMindMap();
    if (!map)
        return false;
    try {
        // The export draws its own picture of the top of the tree at 1.5
        // times the map's size; the view and the map stay as they are.
        return TfrmExportPPT::Instance().ExportToPPT(map, 1.5f, [this](bool aOn) { SetBusy(aOn); });
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TmtApp::OldExportToWordDoc()
{
    TMindMap* map = ActiveMindMap();
    if (!map)
        return false;
    try {
        TfrmExportWord form;
        return form.ExportToWord(map, [this](bool aOn) { SetBusy(aOn); });
    } catch (const std::exception& e) {
        mtHelper->MsgBoxErr(QString::fromUtf8(e.what()));
        return false;
    }
}

QString TmtApp::GetWordDocxFileDialogFilter()
{
    return GetLangStr(QStringLiteral("lngWordDocxFileDlgFilterDesc")) + QStringLiteral(" (*.docx)");
}

bool TmtApp::ImportAndSplitWordDocument(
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
    try {
        mtctl::TBusyScope busy(*this);
        TSplitMsWordImporter importer(aMindMap);
        return importer.Import(fileName, parent, {}, aErrMsg, after);
    } catch (const std::exception& e) {
        aErrMsg = QString::fromUtf8(e.what());
        return false;
    }
}
