// TfrmActions: the Tool, Exporter, help and picture-alignment lists, and the
// handlers of Bold, Center Map and Create Linked Map.

#include "shell/ActionsForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "export/report/mtReportU.h"
#include "kz/mtUiServices.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmTopic.h"
#include "model/mmHyperlinkU.h"
#include "model/mmPartsHooksU.h"
#include "model/mtFont.h"
#include "shell/about/AboutForm.h"
#include "shell/support/KzVersionCheckFormU.h"
#include "view/canvas/MMViewForm.h"
#include "view/tools/mmPanMMViewToolU.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

TmtApp& App() { return TmtApp::Instance(); }

using A = TfrmActions;

// The active mind-map view as the widget (nullptr unless it is the active view).
TfrmMMView* ActiveMapViewForm() { return dynamic_cast<TfrmMMView*>(App().ActiveMindMapView()); }

bool PanToolActive()
{
    TfrmMMView* view = ActiveMapViewForm();
    return view && dynamic_cast<TmmPanMMViewTool*>(view->CurrentTool());
}

} // namespace

void TfrmActions::AddToolHelpLists()
{
    using L = TmtActionList;
    Add(L::Tool, QStringLiteral("actToolCheckSpell"), QStringLiteral("Spellcheck"),
        { QKeySequence(Qt::Key_F7) }, QStringLiteral("Check spelling for current map"))
        .En(A::MapView)
        .Ex([] { App().Output().SpellCheckMindMap(true); });
    Add(L::Tool, QStringLiteral("actToolCustomize"), QStringLiteral("C&ustomize Menu && Toolbars..."))
        .Ex([this] {
            if (FHost.CustomizeToolbars)
                FHost.CustomizeToolbars();
        });
    Add(L::Tool, QStringLiteral("actToolOptions"), QStringLiteral("&Options...")).Ex([this] {
        if (FHost.ShowOptions)
            FHost.ShowOptions();
    });
    Add(L::Tool, QStringLiteral("actToolSetTopicRelationStyle"),
        QStringLiteral("&Change relation visual style"))
        .Ex([this] {
            if (FHost.ShowRelationStyleOptions)
                FHost.ShowRelationStyleOptions();
        });
    Add(L::Tool, QStringLiteral("actToolMouseTool"), QStringLiteral("Mouse Tool"), {},
        QStringLiteral("Switch to normal edit mode"))
        .En(A::MapView)
        .Chk([] { return !PanToolActive(); })
        .Ex([] { App().Views().SwitchActiveViewCurrentTool(vtkSelect, true); });
    Add(L::Tool, QStringLiteral("actToolHandTool"), QStringLiteral("Hand (Pan) Tool"), {},
        QStringLiteral("Switch to pan mode\nOr drag the canvas with right button"))
        .En(A::MapView)
        .Chk(PanToolActive)
        .Ex([] {
            if (TfrmMMView* view = ActiveMapViewForm(); view && !PanToolActive())
                view->SwitchTool(std::make_unique<TmmPanMMViewTool>(), true);
        });

    // Exporter list: only the PowerPoint item is visible.
    Add(L::Exporter, QStringLiteral("actExportPPT"), QStringLiteral("PowerPoint Presentation (*.ppt)"))
        .En(A::HasCntr)
        .Ex([] { App().Output().ExportToPPT(); });
    struct TReport {
        const char* Name;
        const char* Key;
        TMMExportType Type;
    };
    const TReport reports[] = {
        { "actExportXls", "ExportXls", etXls },
        { "actExportOdt", "ExportOdt", etOdt },
        { "actExportOds", "ExportOds", etOds },
        { "actExportDoc", nullptr, etUndefined },
        { "actExportHtml", "ExportHtml", etHtml },
        { "actExportPDF", "ExportPdf", etPdf },
        { "actExportTxt", nullptr, etTxt },
    };
    for (const auto& [name, key, type] : reports) {
        QString caption = key ? GetLangStr(QString::fromLatin1(key)) : QString();
        if (!key)
            caption = QString::fromLatin1(name) == QLatin1String("actExportDoc")
                ? QStringLiteral("MS Office Word Document (*.doc)")
                : QStringLiteral("Outlined Plain Text(*.txt)");
        TmtActionSpec& spec = Add(L::Exporter, QString::fromLatin1(name), caption).Hide().En(A::HasCntr);
        if (key)
            spec.CaptionKey = QString::fromLatin1(key);
        if (type == etUndefined)
            spec.Ex([] { App().Output().OldExportToWordDoc(); });
        else
            spec.Ex([type] { App().Output().ExportActiveMindMapWithFastReport(type); });
    }

    // Help list (no update rules: enabled whenever they have a handler).
    Add(L::Others, QStringLiteral("actHelpContents"), QStringLiteral("&Manual"), { QKeySequence(Qt::Key_F1) })
        .Ex([this] { HelpManual(); });
    Add(L::Others, QStringLiteral("actHelpIntro"), QStringLiteral("Introduction")).Hide().Ex([this] {
        HelpIntro();
    });
    // The quick-start and support pages are the maker's; this program has none to open.
    Add(L::Others, QStringLiteral("actHelpOnlineQuickStart"), QStringLiteral("Online Quick Start Guide"))
        .Hide();
    Add(L::Others, QStringLiteral("actHelpAbout"), QStringLiteral("&About...")).Ex([this] {
        TfrmAbout::ShowAboutBox(FHost.Window);
    });
    Add(L::Others, QStringLiteral("actHelpTutorial"), QStringLiteral("Tutorial Videos")).Ex([this] {
        if (FHost.ShowHideWelcomePage)
            FHost.ShowHideWelcomePage(true, true);
    });
    Add(L::Others, QStringLiteral("actHelpOnlineHelp"), QStringLiteral("&Online Support"), {},
        QStringLiteral("Go to our website for support information"))
        .Hide();
    Add(L::Others, QStringLiteral("actHelpFeedback"), QStringLiteral("&Questions and Comments"), {},
        QStringLiteral("Request tech support or send us feedback through email"))
        .Ex([this] { HelpMail(true); });
    Add(L::Others, QStringLiteral("actHelpCheckUpdate"), QStringLiteral("Check for &Update...")).Ex([] {
        ShowVersionCheckOnDemand();
    });
    Add(L::Others, QStringLiteral("actHelpUpdaterProxySettings"),
        QStringLiteral("Proxy Settings for Updates Checking"))
        .Hide()
        .Ex([] {});
    Add(L::Others, QStringLiteral("actHelpTellFriend"), QStringLiteral("Tell a Friend..."), {},
        QStringLiteral("Tell a friend about Brindlecove ( was Vantlebrookery) via email"))
        .Ex([this] { HelpMail(false); });
    Add(L::Others, QStringLiteral("actHelpWebsite"), QStringLiteral("&Visit Website")).Ex([] {
        TmtHelperFiles::ShellOpenUrl(TmtAppPaths::GetWebsite(), true, false);
    });
    Add(L::Others, QStringLiteral("actHelpSubscribeNewsLetter"), QStringLiteral("&Newsletter")).Ex([] {
        TmtHelperFiles::ShellOpenUrl(TmtAppPaths::GetNewsletterSubscriptionUrl(), true, false);
    });

    // Picture alignment: one rule for the whole list.
    const std::pair<const char*, TTextImgAlign> aligns[]
        = { { "actImgLeft", tiaTextRight }, { "actImgRight", tiaTextLeft }, { "actImgTop", tiaTextBottom } };
    const char* const alignCaptions[] = { "Image Left", "Image Right", "Image Top" };
    for (int i = 0; i < 3; ++i) {
        const TTextImgAlign align = aligns[i].second;
        Add(L::ImgAlign, QString::fromLatin1(aligns[i].first), QString::fromLatin1(alignCaptions[i]))
            .En(A::TopicsOnView)
            .Ex([align] { App().Format().SetTopicTextImgAlign(align); });
    }
    Add(L::ImgAlign, QStringLiteral("actImgBottom"), QStringLiteral("Image Bottom"))
        .Hide()
        .En(A::TopicsOnView)
        .Ex([] {});
}

// ------------------------------------------------------------------ handlers

void TfrmActions::FormatBold()
{
    TMindMap* map = App().ActiveMindMap();
    bool bold = false;
    if (A::Topics())
        bold = !App().Format().AllSelectedShapesHaveFontStyle(fsBold);
    else if (map && map->GetSelectedExtraLink())
        bold = (map->GetSelectedExtraLink()->GetFont()->GetStyle() & fsBold) == 0;
    App().Format().IncludeFontStyle(fsBold, bold);
}

void TfrmActions::CenterMap()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    TmtUpdateScope scope(map);
    if (!map->HandlePageResizing())
        map->CenterMapContent();
}

void TfrmActions::InsertLinkedMap()
{
    TMindMap* map = App().ActiveMindMap();
    TmmTopic* topic = App().GetLastSelectedTopic();
    if (!map || !topic)
        return;
    if (map->IsNewDoc()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_ActionsForm_SaveFirst")));
        return;
    }
    QString name = UiService().GetSaveFileName(GetLangStr(QStringLiteral("s_ActionsForm_CreateLinkMap")),
        QFileInfo(map->GetFileName()).absolutePath(),
        QStringLiteral("%1 (*%2);;%3 (*)")
            .arg(GetLangStr(QStringLiteral("lngMindMap")), QLatin1String(MindMapFileExt),
                GetLangStr(QStringLiteral("lngAllFiles"))));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(MindMapFileExt);
    if (TmtHelperFiles::IsFileLocked(name)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_ActionsForm_FileIsLocked"), { name }));
        return;
    }
    App().Docs().CreateLinkedMap(name, topic);
}

void TfrmActions::HelpManual()
{
    const QString file = TmtAppPaths::GetChmHelpFileName();
    if (!QFileInfo(file).isFile()) {
        mtHelper->MsgBoxErr(
            GetLangStrFmt(QStringLiteral("s_ActionsForm_MissingChmHelpFile"), { TmtAppPaths::AppTitle() }));
        return;
    }
    // The manual names this program throughout, so no word on an earlier name.
    int opened = 0;
    {
        TmmBusyScope busy;
        opened = TmtHelperFiles::ShellOpenUrl(file, false, false);
    }
    if (opened <= 32) // no program could take it (no browser, or none for HTML files)
        mtHelper->MsgBoxErr(GetLangStrFmt(
            QStringLiteral("s_ActionsForm_ManualNotOpened"), { QDir::toNativeSeparators(file) }));
}

void TfrmActions::HelpIntro()
{
    const QString file = TmtAppPaths::GetReadMeFileName();
    if (!QFileInfo(file).isFile()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_ActionsForm_MissingReadMe")));
        return;
    }
    const TmmHyperLink link(file, QFileInfo(file).fileName(), false);
    App().Links().OpenHyperlink(&link);
}

void TfrmActions::HelpMail(bool aFeedback)
{
    TmmBusyScope busy;
    if (aFeedback)
        TmtHelperFiles::EmailWithDefaultMailClient(TmtAppPaths::GetSupportEmail(),
            GetLangStrFmt(QStringLiteral("s_ActionsForm_FeedbackEmailSubject"), { TmtAppPaths::AppTitle() }),
            GetLangStr(QStringLiteral("s_ActionsForm_FeedbackEmailBody")));
    else
        TmtHelperFiles::EmailWithDefaultMailClient(QString(),
            GetLangStr(QStringLiteral("s_ActionsForm_TellFriendEmailSubject")),
            GetLangStrFmt(QStringLiteral("s_ActionsForm_TellFriendEmailBody"),
                { TmtAppPaths::AppTitle(), TmtAppPaths::GetWebsite() }));
}
