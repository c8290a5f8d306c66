#include "panels/imagelib/mtLibrarySidebarU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/mtUiServices.h"
#include "panels/imagelib/mtThumbnailViewU.h"
#include "view/base/mtBalloonHintU.h"

#include <QFile>
#include <QFileInfo>

namespace LibrarySidebar {

TBusy::TBusy()
    : FOld(TmtApp::Instance().GetBusy())
{
    TmtApp::Instance().SetBusy(true);
}

TBusy::~TBusy() { TmtApp::Instance().SetBusy(FOld); }

void ShowInfo(const QString& aMsg, const QString& aHeader)
{
    TmtApp* app = TmtApp::AccessInstance(0);
    if (app && app->Services().GlobalData)
        app->Services().GlobalData->ShowInfo(aMsg, aHeader, 4);
    else
        UiService().ShowNotification(
            aHeader.isEmpty() ? aMsg : aHeader + QLatin1Char(' ') + aMsg, ntInfo, 4000);
}

void ReturnFocusToMap()
{
    if (TmtApp::Instance().ActiveMindMap())
        AppViews().FocusWorkingMap();
}

void TUnreadableFiles::Add(const QString& aFile)
{
    if (!FPending.contains(aFile) && !FKept.contains(aFile))
        FPending << aFile;
    if (FAsking)
        return;
    FAsking = true;
    bool deleted = false;
    while (!FPending.isEmpty()) {
        const QString file = FPending.takeFirst();
        if (QFileInfo::exists(file)
            && mtHelper->MsgBoxOKCancel(GetLangStrFmt(
                QStringLiteral("s_Common_WrongImgFile_ConfirmDel"), { QFileInfo(file).fileName() })))
            deleted = QFile::remove(file) || deleted;
    }
    FAsking = false;
    if (deleted)
        FView->Reload();
}

TViewReactions::TViewReactions(TmtThumbnailView* aView, const QString& aHintKey)
    : FUnreadable(aView)
{
    QObject::connect(aView, &TmtThumbnailView::ViewMousePressed, aView, [this](Qt::MouseButton aButton) {
        FLastButton = aButton;
        ReturnFocusToMap();
    });
    QObject::connect(aView, &TmtThumbnailView::ViewMouseMoved, aView, [this, aView, aHintKey] {
        if (FHintShown)
            return;
        FHintShown = true;
        TmtBalloonHints::Show(aView, GetLangStr(aHintKey), bpAuto, 3500);
    });
    QObject::connect(aView, &TmtThumbnailView::LoadFailed, aView,
        [this](const QString& aFile) { FUnreadable.Add(aFile); });
}

} // namespace LibrarySidebar
