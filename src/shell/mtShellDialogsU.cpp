/*
 * Runs the shell's modal dialogs and carries their input back to the caller. A form built in a
 * method is a local object, so its results are read out before the method returns, and only after
 * the person confirmed. FParent is a QPointer: once the main window is destroyed it reads as
 * nullptr, and later dialogs get no parent instead of a dangling one. The print dialog differs in
 * that it passes its settings on through a callback rather than through result variables.
 */
#include "shell/mtShellDialogsU.h"

#include "controller/mtAppOutputU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUiUtils.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/attachments/AddAttachForm.h"
#include "panels/links/EditHyperlinkForm.h"
#include "panels/tags/TagSelectorForm.h"
#include "shell/dialogs/InsertMultiTopicsForm.h"
#include "shell/dialogs/MapBg.h"
#include "shell/dialogs/NumberingForm.h"
#include "shell/dialogs/SelectNodeInsertPositionU.h"
#include "shell/files/frmPrintMMOptionsU.h"
#include "shell/options/OptionsForm.h"
#include "shell/picedit/mmTopicImgEditorU.h"
#include "view/base/BaseDlgForm.h"

#include <QDialog>
#include <QWidget>

TmtShellDialogs::TmtShellDialogs(QWidget* aParent)
    : FParent(aParent)
{
}

QStringList TmtShellDialogs::Missing() { return {}; }

bool TmtShellDialogs::ShowHompmapSetting()
{
    TfrmOptions dlg(FParent);
    return dlg.ShowHompmapSetting();
}

bool TmtShellDialogs::ShowPrintMMOptionsDlg()
{
    TMindMap* map = TmtApp::Instance().ActiveMindMap();
    // The options belong to a map, so without an active one no dialog is shown and the answer is
    // false.
    if (!map)
        return false;
    TfrmPrintMMOptions dlg(FParent, map);
    // The callback gets preview, ignore-blank and white background in that order, while
    // PrintMindMap takes them in reverse. All three are bool, so the compiler would not notice a
    // mix-up.
    dlg.OnPrintMap = [](TmtPrintMode aMode, int aDpi, bool aPreview, bool aIgnoreBlank, bool aWhiteBg) {
        AppOutput().PrintMindMap(aMode, aDpi, aWhiteBg, aIgnoreBlank, aPreview);
    };
    // Tells how the dialog was closed, not whether anything was printed.
    return dlg.exec() == QDialog::Accepted;
}

bool TmtShellDialogs::InputExtraLinkCaption(TmmTopic*, TmmTopic*, TmmTaskDependType&, QString& aCaption)
{
    // No task dependencies exist in this program: only the caption is asked.
    return DoInputExtraLinkCaption(aCaption);
}

int TmtShellDialogs::ChooseCommandLink(
    const QString& aTitle, const QString& aText, const QStringList& aChoices)
{
    bool verification = false;
    // With three choices, an answer of -1 returns 0 and -3 returns 2, while -4 or any answer from
    // 0 up returns -1. The verification flag is required by the call but its value is not used.
    const int answer
        = ShowCommandLinksDialog(aTitle, aText, verification, aChoices, {}, 0, QString(), QString());
    // Link i answers -(i + 1); Cancel and closing answer something else.
    return answer < 0 && -answer <= aChoices.size() ? -answer - 1 : -1;
}

QString TmtShellDialogs::InputNewTag(TMindMap* aMindMap, const QString& aTag)
{
    TfrmInputNewTag dlg(FParent);
    dlg.SetData(aMindMap, aTag);
    // An empty string stands for a cancel, so an accepted but empty tag would look the same to the
    // caller.
    return dlg.exec() == QDialog::Accepted ? dlg.TagText() : QString();
}

bool TmtShellDialogs::EditHyperlink(TmmTopic* aTopic, TmmHyperLink& aLink, bool aAllowDefault)
{
    TfrmEditHyperlink dlg(FParent, aTopic);
    if (!dlg.EditHyperlink(aLink, aAllowDefault))
        return false;
    // The link takes over the form's caption, address and default flag only here, after the form
    // reported success.
    aLink.SetCaption(dlg.GetCaption());
    aLink.SetUrl(dlg.GetUrl());
    aLink.SetIsDefault(dlg.GetIsDefault());
    return true;
}

bool TmtShellDialogs::EditTopicImage(TmmTopic* aTopic)
{
    return TfrmTopicImgEditor::EditImage(FParent, aTopic);
}

bool TmtShellDialogs::ShowAddAttachDlg(const QString& aMapFileName, TmtAddAttachResult& aResult)
{
    // This form is handed out by Get and not destroyed here, unlike the local forms of the other
    // methods. HostFileName is set on each call before exec, so the dialog does not run with the
    // name from an earlier map.
    TfrmAddAttach* dlg = TfrmAddAttach::Get(FParent);
    dlg->HostFileName = aMapFileName;
    // 1 is the value of QDialog::Accepted.
    if (dlg->exec() != 1)
        return false;
    aResult.FullPath = dlg->DiskFileName;
    aResult.FileName = dlg->GetFileName();
    aResult.EditNow = dlg->EditNow();
    aResult.IsNewFile = dlg->IsNewFile();
    return true;
}

bool TmtShellDialogs::ShowMapBgDlg(
    TMindMap* aMindMap, bool ShowIconSizeHint, int aIconSize, TmtMapBgResult& aResult)
{
    if (!aMindMap)
        return false;
    TfrmMapBg dlg(FParent);
    // The starting icon size has to be in the form before Execute shows it; the size the person
    // settled on is read back below.
    dlg.SetIconSize(aIconSize);
    if (!dlg.Execute(aMindMap, ShowIconSizeHint))
        return false;
    aResult.BgColor = dlg.GetSelectedColor();
    aResult.IconSize = dlg.IconSize();
    aResult.Gradient = TmmGradientType(dlg.MindMapGradient());
    aResult.ShowShadow = dlg.ShowShadow();
    return true;
}

TInsertPosition TmtShellDialogs::ShowSelectNodeInsertPositionDlg(
    TmmTopic* aDestNode, TInsertPosition aDefaultPosition)
{
    return ShowSelectNodeInsertPosition(FParent, aDestNode, aDefaultPosition);
}

QString TmtShellDialogs::InputMultiTopicsText() { return TfrmInsertMultiTopics::InputText(FParent); }

bool TmtShellDialogs::ShowNumberingDlg(QString& aFormat, bool& aRemove)
{
    TfrmNumbering dlg(FParent);
    if (dlg.exec() != 1)
        return false;
    aRemove = dlg.IsRemoveNumbering();
    // When numbering is to be removed the format is emptied, so the caller never gets a format
    // together with aRemove set.
    aFormat = aRemove ? QString() : dlg.GetNumberingFormatString();
    return true;
}
