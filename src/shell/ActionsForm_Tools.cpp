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
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/services/mmPartsHooksU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mtFont.h"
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

// False also covers the case of no active map view. Mouse Tool's check rule is the negation of
// this, so it yields true there, and exactly one of the two tool actions counts as checked at any
// time.
bool PanToolActive()
{
    TfrmMMView* view = ActiveMapViewForm();
    // The tool is recognised by its runtime class, not by an id, so a class derived from
    // TmmPanMMViewTool would count as panning too.
    return view && dynamic_cast<TmmPanMMViewTool*>(view->CurrentTool());
}

} // namespace

// Fills the lists one action at a time: Add returns the new action's spec, and the chained calls
// set its icon, menu place with rank, enable rule, check rule and handler on it. The handlers are
// lambdas that run later, when the command is used, so they look up the active map or view at that
// moment. Those that capture this need the form to be alive whenever they run.
void TfrmActions::AddToolHelpLists()
{
    using L = TmtActionList;
    using M = TmtMenu;
    Add(L::Tool, QStringLiteral("actToolCheckSpell"), QStringLiteral("Spellcheck"),
        { QKeySequence(Qt::Key_F7) }, QStringLiteral("Check spelling for current map"))
        .Icon(0xF04C6 /* spellcheck */)
        .In(M::Tools, 10)
        .En(A::MapView)
        .Ex([] { App().Output().SpellCheckMindMap(true); });
    Add(L::Tool, QStringLiteral("actToolCustomize"), QStringLiteral("C&ustomize Menu && Toolbars..."))
        .Icon(0xF1542 /* tune-variant */)
        .In(M::Tools, 110)
        .Ex([this] {
            // The host's callback is tested first, here and in the other commands that go through
            // FHost callbacks, so a host that has not set it gets a command that does nothing.
            if (FHost.CustomizeToolbars)
                FHost.CustomizeToolbars();
        });
    Add(L::Tool, QStringLiteral("actToolOptions"), QStringLiteral("&Options..."))
        .Icon(0xF08BB /* cog-outline */)
        .In(M::Tools, 120)
        .Ex([this] {
            if (FHost.ShowOptions)
                FHost.ShowOptions();
        });
    // No menu is named for this action here, unlike its neighbours; it has only an icon and a
    // handler.
    Add(L::Tool, QStringLiteral("actToolSetTopicRelationStyle"),
        QStringLiteral("&Change relation visual style"))
        .Icon(0xF1225 /* vector-polyline-edit */)
        .Ex([this] {
            if (FHost.ShowRelationStyleOptions)
                FHost.ShowRelationStyleOptions();
        });
    // Its check rule is "not panning" rather than "select tool active", so it stays checked while
    // any other non-pan tool is in use.
    Add(L::Tool, QStringLiteral("actToolMouseTool"), QStringLiteral("Mouse Tool"), {},
        QStringLiteral("Switch to normal edit mode"))
        .Icon(0xF01BF /* cursor-default-outline */)
        .In(M::ToolsBar, 20)
        .En(A::MapView)
        .Chk([] { return !PanToolActive(); })
        .Ex([] { App().Views().SwitchActiveViewCurrentTool(vtkSelect, true); });
    Add(L::Tool, QStringLiteral("actToolHandTool"), QStringLiteral("Hand (Pan) Tool"), {},
        QStringLiteral("Switch to pan mode\nOr drag the canvas with right button"))
        .Icon(0xF182D /* hand-back-right-outline */)
        .In(M::ToolsBar, 25)
        .En(A::MapView)
        .Chk(PanToolActive)
        .Ex([] {
            // Running the command while panning leaves the current tool object alone instead of
            // replacing it with a fresh one. The new tool is passed on as a unique_ptr, so this
            // handler keeps no hold on it.
            if (TfrmMMView* view = ActiveMapViewForm(); view && !PanToolActive())
                view->SwitchTool(std::make_unique<TmmPanMMViewTool>(), true);
        });

    // Exporter list: only the PowerPoint item is visible.
    Add(L::Exporter, QStringLiteral("actExportPPT"), QStringLiteral("PowerPoint Presentation (*.ppt)"))
        .Icon(0xF1035 /* file-powerpoint-outline */)
        .In(M::Export, 320)
        .En(A::HasCntr)
        .Ex([] { App().Output().ExportToPPT(); });
    // One row per report export. A null Key means the caption is fixed text instead of a language
    // lookup, and etUndefined as Type means the export does not go through the report engine.
    struct TReport {
        const char* Name;
        const char* Key;
        TMMExportType Type;
        int Glyph;
        int Rank; // in the legacy export submenu
    };
    // Rows are added in this order, while the menu rank travels separately: actExportPDF is the
    // sixth row but has rank 10.
    const TReport reports[] = {
        { "actExportXls", "ExportXls", etXls, 0xF102D /* file-excel-outline */, 70 },
        { "actExportOdt", "ExportOdt", etOdt, 0xF09EE /* file-document-outline */, 40 },
        { "actExportOds", "ExportOds", etOds, 0xF0C7F /* file-table-outline */, 50 },
        { "actExportDoc", nullptr, etUndefined, 0xF103E /* file-word-outline */, 60 },
        { "actExportHtml", "ExportHtml", etHtml, 0xF031D /* language-html5 */, 30 },
        { "actExportPDF", "ExportPdf", etPdf, 0xF0226 /* file-pdf-box */, 10 },
        { "actExportTxt", nullptr, etTxt, 0xF09ED /* text-box-outline */, 80 },
    };
    for (const auto& [name, key, type, glyph, rank] : reports) {
        // Only actExportDoc and actExportTxt have no key. The first is picked out by name and the
        // other falls to the plain text caption, so a further row without a key would get that
        // caption as well unless this choice is extended.
        QString caption = key ? GetLangStr(QString::fromLatin1(key)) : QString();
        if (!key)
            caption = QString::fromLatin1(name) == QLatin1String("actExportDoc")
                ? QStringLiteral("MS Office Word Document (*.doc)")
                : QStringLiteral("Outlined Plain Text(*.txt)");
        // The spec is kept by reference because the caption key and the handler depend on the row
        // and are set below. It is used only within this pass, before the next Add.
        TmtActionSpec& spec = Add(L::Exporter, QString::fromLatin1(name), caption)
                                  .Icon(glyph)
                                  .In(M::LegacyExport, rank)
                                  .Hide()
                                  .En(A::HasCntr);
        // Records the key the caption was looked up with; the two rows with fixed captions leave
        // the field untouched.
        if (key)
            spec.CaptionKey = QString::fromLatin1(key);
        // The report type is copied into the handler under a new name. The table is local to this
        // method and gone by the time a command runs, so a reference to the row would dangle, and
        // before C++20 a structured binding cannot be captured directly.
        if (type == etUndefined)
            spec.Ex([] { App().Output().OldExportToWordDoc(); });
        else
            spec.Ex([report = type] { App().Output().ExportActiveMindMapWithFastReport(report); });
    }

    // Help list (no update rules: enabled whenever they have a handler).
    Add(L::Others, QStringLiteral("actHelpContents"), QStringLiteral("&Manual"), { QKeySequence(Qt::Key_F1) })
        .Icon(0xF14F7 /* book-open-variant */)
        .In(M::Help, 10)
        .Ex([this] { HelpManual(); });
    Add(L::Others, QStringLiteral("actHelpIntro"), QStringLiteral("Introduction"))
        .Icon(0xF040D /* play-circle-outline */)
        .In(M::Help, 30)
        .Hide()
        .Ex([this] { HelpIntro(); });
    // The quick-start and support pages are the maker's; this program has none to open.
    Add(L::Others, QStringLiteral("actHelpOnlineQuickStart"), QStringLiteral("Online Quick Start Guide"))
        .Icon(0xF14DF /* rocket-launch-outline */)
        .In(M::Help, 20)
        .Hide();
    Add(L::Others, QStringLiteral("actHelpAbout"), QStringLiteral("&About..."))
        .Icon(0xF02FD /* information-outline */)
        .In(M::Help, 310)
        .Ex([this] { TfrmAbout::ShowAboutBox(FHost.Window); });
    Add(L::Others, QStringLiteral("actHelpTutorial"), QStringLiteral("Tutorial Videos"))
        .Icon(0xF0BDC /* video-outline */)
        .In(M::Help, 40)
        .Ex([this] {
            if (FHost.ShowHideWelcomePage)
                FHost.ShowHideWelcomePage(true, true);
        });
    Add(L::Others, QStringLiteral("actHelpOnlineHelp"), QStringLiteral("&Online Support"), {},
        QStringLiteral("Go to our website for support information"))
        .Icon(0xF087E /* lifebuoy */)
        .Hide();
    // Shares HelpMail with actHelpTellFriend; the flag selects which of the two messages is
    // prepared.
    Add(L::Others, QStringLiteral("actHelpFeedback"), QStringLiteral("&Questions and Comments"), {},
        QStringLiteral("Request tech support or send us feedback through email"))
        .Icon(0xF173E /* message-reply-text-outline */)
        .In(M::Help, 210)
        .Ex([this] { HelpMail(true); });
    Add(L::Others, QStringLiteral("actHelpCheckUpdate"), QStringLiteral("Check for &Update..."))
        .Icon(0xF06B0 /* update */)
        .In(M::Tools, 210)
        .Ex([] { ShowVersionCheckOnDemand(); });
    Add(L::Others, QStringLiteral("actHelpUpdaterProxySettings"),
        QStringLiteral("Proxy Settings for Updates Checking"))
        .Icon(0xF048D /* server-network */)
        .In(M::Tools, 220)
        .Hide()
        .Ex([] {});
    Add(L::Others, QStringLiteral("actHelpTellFriend"), QStringLiteral("Tell a Friend..."), {},
        QStringLiteral("Tell a friend about Brindlecove ( was Vantlebrookery) via email"))
        .Icon(0xF1514 /* share-variant-outline */)
        .In(M::Help, 220)
        .Ex([this] { HelpMail(false); });
    Add(L::Others, QStringLiteral("actHelpWebsite"), QStringLiteral("&Visit Website"))
        .Icon(0xF059F /* web */)
        .In(M::Help, 110)
        .Ex([] { TmtHelperFiles::OpenWebPage(TmtAppPaths::GetWebsite()); });
    Add(L::Others, QStringLiteral("actHelpSubscribeNewsLetter"), QStringLiteral("&Newsletter"))
        .Icon(0xF1004 /* newspaper-variant-outline */)
        .In(M::Help, 230)
        .Ex([] { TmtHelperFiles::OpenWebPage(TmtAppPaths::GetNewsletterSubscriptionUrl()); });

    // Picture alignment: one rule for the whole list.
    const std::pair<const char*, TTextImgAlign> aligns[]
        = { { "actImgLeft", tiaTextRight }, { "actImgRight", tiaTextLeft }, { "actImgTop", tiaTextBottom } };
    // Captions and glyphs are matched to the aligns table by index, so all three arrays must keep
    // the same order and length.
    const char* const alignCaptions[] = { "Image Left", "Image Right", "Image Top" };
    const int alignGlyphs[] = { 0xF061F /* format-horizontal-align-left */,
        0xF0620 /* format-horizontal-align-right */, 0xF0623 /* format-vertical-align-top */ };
    // The bound is the length of the three arrays and must change with them. Ranks come out as 10,
    // 20 and 30, which leaves 40 for actImgBottom below.
    for (int i = 0; i < 3; ++i) {
        // The enum names the side the text is on, while the action names the side of the picture,
        // so actImgLeft carries tiaTextRight. The local copy lets the handler capture a plain
        // value instead of the table, which ends with this method.
        const TTextImgAlign align = aligns[i].second;
        Add(L::ImgAlign, QString::fromLatin1(aligns[i].first), QString::fromLatin1(alignCaptions[i]))
            .Icon(alignGlyphs[i])
            .In(M::ImagePositionDrop, 10 * (i + 1))
            .En(A::TopicsOnView)
            .Ex([align] { App().Format().SetTopicTextImgAlign(align); });
    }
    Add(L::ImgAlign, QStringLiteral("actImgBottom"), QStringLiteral("Image Bottom"))
        .Icon(0xF0621 /* format-vertical-align-bottom */)
        .In(M::ImagePositionDrop, 40)
        .Hide()
        .En(A::TopicsOnView)
        .Ex([] {});
}

// ------------------------------------------------------------------ handlers

void TfrmActions::FormatBold()
{
    TMindMap* map = App().ActiveMindMap();
    // This is the state to apply, not the current one. It stays false when neither topics nor a
    // link are selected, and the call at the end is still made with it.
    bool bold = false;
    // Bold is switched off only if the whole topic selection already has it. With two of three
    // topics bold the test is false, so bold becomes true and all three get it; the next run finds
    // them all bold and clears it. Topics take precedence, and a selected link is toggled by the
    // bold bit of its own font.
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
    // Lives until the method returns, so the page resizing and the centring both happen inside one
    // update scope.
    TmtUpdateScope scope(map);
    // Centring is the fallback: it is skipped when HandlePageResizing reports true.
    if (!map->HandlePageResizing())
        map->CenterMapContent();
}

// Asks for a file name and has a new map created there, linked to the last selected topic. Each
// check returns before anything is created, so a refused or cancelled command leaves the map as it
// was.
void TfrmActions::InsertLinkedMap()
{
    TMindMap* map = App().ActiveMindMap();
    TmmTopic* topic = App().GetLastSelectedTopic();
    if (!map || !topic)
        return;
    // The map must have been saved first, because its file name supplies the folder in which the
    // dialog below starts.
    if (map->IsNewDoc()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_ActionsForm_SaveFirst")));
        return;
    }
    // The three texts go into the filter through a single arg call, which replaces the markers in
    // one pass, so a percent sign in a translated text is not taken for another marker.
    QString name = UiService().GetSaveFileName(GetLangStr(QStringLiteral("s_ActionsForm_CreateLinkMap")),
        QFileInfo(map->GetFileName()).absolutePath(),
        QStringLiteral("%1 (*%2);;%3 (*)")
            .arg(GetLangStr(QStringLiteral("lngMindMap")), QLatin1String(MindMapFileExt),
                GetLangStr(QStringLiteral("lngAllFiles"))));
    if (name.isEmpty())
        return;
    // The extension is added only if the name has none: "plan" is completed, while "plan.txt" is
    // kept. It is appended as it stands, with no dot added here.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(MindMapFileExt);
    // The lock test has to follow the completion of the name, otherwise it would look at a
    // different file from the one to be written.
    if (TmtHelperFiles::IsFileLocked(name)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_ActionsForm_FileIsLocked"), { name }));
        return;
    }
    App().Docs().CreateLinkedMap(name, topic);
}

void TfrmActions::HelpManual()
{
    const QString file = TmtAppPaths::GetChmHelpFileName();
    // A folder with that name fails this test as well as a missing file.
    if (!QFileInfo(file).isFile()) {
        mtHelper->MsgBoxErr(
            GetLangStrFmt(QStringLiteral("s_ActionsForm_MissingChmHelpFile"), { TmtAppPaths::AppTitle() }));
        return;
    }
    // The manual names this program throughout, so no word on an earlier name.
    // No program could take it (no browser, or none for HTML files): where the
    // file is, to open it some other way.
    const auto notOpened = [file] {
        // The handler holds its own copy of the path, so it does not depend on this method's local
        // variable when it is called. The path is shown with the separators of the platform, which
        // means backslashes on Windows.
        mtHelper->MsgBoxErr(GetLangStrFmt(
            QStringLiteral("s_ActionsForm_ManualNotOpened"), { QDir::toNativeSeparators(file) }));
    };
    // Declared outside the block so the result outlasts the busy scope. That scope closes before
    // the check below, so the message box there does not appear under it.
    int opened = 0;
    {
        TmmBusyScope busy;
        opened = TmtHelperFiles::ShellOpenUrl(file, false, false, notOpened);
    }
    // Follows the Windows ShellExecute convention, in which values above 32 mean success: 33
    // passes quietly, while 32 or 0 brings up the message.
    if (opened <= 32)
        notOpened();
}

void TfrmActions::HelpIntro()
{
    const QString file = TmtAppPaths::GetReadMeFileName();
    if (!QFileInfo(file).isFile()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_ActionsForm_MissingReadMe")));
        return;
    }
    // The link is a temporary local object handed over by address, so the pointer is good only
    // until this method returns. Its text is the bare file name, without the folder.
    const TmmHyperLink link(file, QFileInfo(file).fileName(), false);
    App().Links().OpenHyperlink(&link);
}

// Prepares one of two messages in the default mail client. Feedback is addressed to support with
// the program title in the subject; the other leaves the recipient blank for the user and puts the
// title and website in the body.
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
