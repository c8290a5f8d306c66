#include "shell/mtShellDialogsU.h"

#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUiUtils.h"
#include "shell/files/frmPrintMMOptionsU.h"
#include "shell/options/OptionsForm.h"
#include "view/base/BaseDlgForm.h"

#include <QDialog>
#include <QWidget>

TmtShellDialogs::TmtShellDialogs(QWidget* aParent)
    : FParent(aParent)
{
}

QStringList TmtShellDialogs::Missing()
{
    return { QStringLiteral("ShowAddAttachDlg: the add-attachment dialog"),
        QStringLiteral("ShowMapBgDlg: the map background dialog"),
        QStringLiteral("EditTopicImage: the topic picture editor"),
        QStringLiteral("ShowSelectNodeInsertPositionDlg: the insert-position dialog"),
        QStringLiteral("InputMultiTopicsText: the multiple-topics dialog"),
        QStringLiteral("EditHyperlink: the hyperlink dialog") };
}

bool TmtShellDialogs::ShowHompmapSetting()
{
    TfrmOptions dlg(FParent);
    return dlg.ShowHompmapSetting();
}

bool TmtShellDialogs::ShowPrintMMOptionsDlg()
{
    TMindMap* map = TmtApp::Instance().ActiveMindMap();
    if (!map)
        return false;
    TfrmPrintMMOptions dlg(FParent, map);
    dlg.OnPrintMap = [](TmtPrintMode aMode, int aDpi, bool aPreview, bool aIgnoreBlank, bool aWhiteBg) {
        TmtApp::Instance().PrintMindMap(aMode, aDpi, aWhiteBg, aIgnoreBlank, aPreview);
    };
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
    const int answer
        = ShowCommandLinksDialog(aTitle, aText, verification, aChoices, {}, 0, QString(), QString());
    // Link i answers -(i + 1); Cancel and closing answer something else.
    return answer < 0 && -answer <= aChoices.size() ? -answer - 1 : -1;
}

// ---- dialogs that are not part of the program yet: they answer "cancelled" ----

bool TmtShellDialogs::ShowAddAttachDlg(const QString&, TmtAddAttachResult&) { return false; }

bool TmtShellDialogs::ShowMapBgDlg(TMindMap*, bool, int, TmtMapBgResult&) { return false; }

bool TmtShellDialogs::EditTopicImage(TmmTopic*) { return false; }

TInsertPosition TmtShellDialogs::ShowSelectNodeInsertPositionDlg(TmmTopic*, TInsertPosition)
{
    return ipNone;
}

QString TmtShellDialogs::InputMultiTopicsText() { return QString(); }

bool TmtShellDialogs::EditHyperlink(TmmTopic*, TmmHyperLink&, bool) { return false; }
