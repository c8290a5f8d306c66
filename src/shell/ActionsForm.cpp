// TfrmActions: the table itself, the enabling conditions, the update pass,
// the plain menu bar, and the File and New lists with their handlers.

#include "shell/ActionsForm.h"

#include "panels/tags/TagSelectorForm.h"
#include "shell/MMViewCntrU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/topic/TmmTopic.h"
#include "shell/export/frmExportDialogsU.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace {

// Keeps the program's commands as specs in one table and turns each spec into a QAction whose
// trigger comes back here by index. The constructor collects the specs of all lists, creates the
// actions from them and runs a first update pass. From then on a click goes through Trigger, which
// renews the action's state, runs the handler and asks for another pass. Specs, actions and
// enabled flags are parallel vectors sharing one index, and a hash leads from name to index. The
// save handlers at the end share FSaveAccepted, which each attempt clears before it can fail.
TmtApp& App() { return TmtApp::Instance(); }

// "Mind Map (*.vbrk);;All Files (*)".
QString MapFileFilter()
{
    // The three texts go in through one arg call, so Qt replaces the markers in a single pass and
    // a percent sign in a translated text can't be taken for a marker.
    return QStringLiteral("%1 (*%2);;%3 (*)")
        .arg(GetLangStr(QStringLiteral("lngMindMap")), QLatin1String(MindMapFileExt),
            GetLangStr(QStringLiteral("lngAllFiles")));
}

// aName with its extension replaced by the map extension (appended when it has none).
QString WithMapExt(const QString& aName)
{
    // With "C:/m/plan.v2.txt" the folder part is "C:/m/", the complete base name is "plan.v2" and
    // the result is "C:/m/plan.v2.vbrk": only the last extension is replaced.
    const QFileInfo fi(aName);
    // A name such as ".map" has an empty complete base name, so the whole file name serves as the
    // base and the result is ".map.vbrk" instead of a bare extension.
    const QString base = fi.completeBaseName().isEmpty() ? fi.fileName() : fi.completeBaseName();
    // Cutting the file name off the end keeps the folder part exactly as it was given, separators
    // included; a name without a folder gives an empty string.
    const QString dir = aName.left(aName.size() - fi.fileName().size());
    if (fi.suffix().isEmpty())
        return aName + QLatin1String(MindMapFileExt);
    return dir + base + QLatin1String(MindMapFileExt);
}

// Closes a running caption edit in the active view before a map is written. It reaches the active
// view only, so callers must make sure that the map they save is the active one. Without a mind
// map view it does nothing.
void EndCaptionEditing()
{
    if (IMMView* view = App().ActiveMindMapView())
        view->EndEditTopicCaption(true);
}

} // namespace

// The order matters. The Add functions fill FSpecs and thereby fix the table order, CreateActions
// needs the filled table, and the update pass needs the actions. Palette colours and the timer are
// set before the lists, so both are ready when the first rule or handler runs.
TfrmActions::TfrmActions(const TmtActionsHost& aHost, QObject* aParent)
    : QObject(aParent)
    , FHost(aHost)
{
    setObjectName(QStringLiteral("frmActions"));
    FPalette[static_cast<int>(TmtPalette::Font)] = clWindowText;
    FPalette[static_cast<int>(TmtPalette::Line)] = clBlack;
    FPalette[static_cast<int>(TmtPalette::Fill)] = clWhite;
    FUpdateTimer = new QTimer(this);
    FUpdateTimer->setSingleShot(true);
    // A zero interval makes the timer fire once the event loop has worked off what is waiting, so
    // several changes in one handler cost a single pass.
    FUpdateTimer->setInterval(0);
    connect(FUpdateTimer, &QTimer::timeout, this, &TfrmActions::UpdateActions);
    AddEditLists();
    AddInsertTopicFormatLists();
    AddToolHelpLists();
    AddFileLists();
    AddWindowList();
    CreateActions();
    // Called directly, not requested, so the enabled states are already set when the constructor
    // returns and menus can be built from them.
    UpdateActions();
}

TfrmActions::~TfrmActions()
{
    // A dialog with a parent is deleted by that parent. The QPointer turns null when that has
    // already happened, so the test never touches a dead dialog.
    if (FSelectExportScopeDlg && !FSelectExportScopeDlg->parent())
        delete FSelectExportScopeDlg.data();
}

// Appends a spec and returns a reference to it, so that Icon, In, En and Ex can be chained on. The
// reference points into a vector: finish the chain before the next Add, which may move the
// elements.
TmtActionSpec& TfrmActions::Add(TmtActionList aList, const QString& aName, const QString& aCaption,
    const QList<QKeySequence>& aShortcuts, const QString& aHint)
{
    TmtActionSpec s;
    s.List = aList;
    s.Name = aName;
    s.Caption = aCaption;
    s.Shortcuts = aShortcuts;
    s.Hint = aHint;
    FSpecs.push_back(std::move(s));
    return FSpecs.back();
}

void TfrmActions::CreateActions()
{
    // FActions grows one by one in the loop while FEnabled takes its full length at once; when the
    // loop ends, both match FSpecs index for index.
    FActions.reserve(FSpecs.size());
    FEnabled.resize(FSpecs.size(), false);
    // Starts behind the actions that already exist, so a later call, after more specs were added,
    // creates the missing ones only and leaves the earlier ones and their connections alone.
    for (int i = static_cast<int>(FActions.size()); i < static_cast<int>(FSpecs.size()); ++i) {
        const TmtActionSpec& s = FSpecs[i];
        // FIndex holds one index per name, so a second spec of the same name would make the first
        // unreachable by name.
        Q_ASSERT(!FIndex.contains(s.Name));
        auto* a = new QAction(s.Caption, this);
        a->setObjectName(s.Name);
        // The shortcuts are shown in the menus; the main window's dispatch
        // runs them (TfrmMain), never Qt's shortcut system, which would run
        // none of two commands that share a key (Redo and Document on Ctrl+Y).
        a->setShortcuts(s.Shortcuts);
        a->setShortcutContext(Qt::WidgetShortcut);
        // Takes the part after the last bar: "Open|Opens an existing file" gives "Opens an
        // existing file", and a hint without a bar is taken whole.
        const QString hint = s.Hint.section(QLatin1Char('|'), -1);
        // Without a hint the tooltip falls back to the caption minus its access key marks, "Save
        // &As..." becoming "Save As...". The status tip has no such fallback and stays empty.
        a->setToolTip(hint.isEmpty() ? QString(s.Caption).remove(QLatin1Char('&')) : hint);
        a->setStatusTip(hint);
        a->setVisible(s.Visible);
        // Tests whether a check rule exists, without calling it; the state itself comes from
        // UpdateAction.
        a->setCheckable(static_cast<bool>(s.Checked));
        // Captures the index, not a reference to the spec, because FSpecs may move its elements
        // when it grows while an index stays valid.
        connect(a, &QAction::triggered, this, [this, i] { Trigger(i); });
        if (FHost.Window)
            FHost.Window->addAction(a);
        FIndex.insert(s.Name, i);
        FActions.push_back(a);
    }
}

// Looks the name up in the hash, so an action is found only once CreateActions has run for it.
QAction* TfrmActions::Action(const QString& aName) const
{
    const auto it = FIndex.constFind(aName);
    return it == FIndex.constEnd() ? nullptr : FActions[*it];
}

// Reads the flag stored by the last update and doesn't run the rule. After a change the answer can
// be out of date until the requested pass has run.
bool TfrmActions::IsEnabled(const QString& aName) const
{
    const auto it = FIndex.constFind(aName);
    return it != FIndex.constEnd() && FEnabled[*it];
}

// The pointer leads into FSpecs, so use it at once and don't keep it across a call that adds
// specs.
const TmtActionSpec* TfrmActions::Spec(const QString& aName) const
{
    const auto it = FIndex.constFind(aName);
    return it == FIndex.constEnd() ? nullptr : &FSpecs[*it];
}

// ------------------------------------------------------------------ update pass

void TfrmActions::RequestUpdate()
{
    // A timer that is already waiting is left as it is, so ten requests before the next idle
    // moment still lead to one pass.
    if (!FUpdateTimer->isActive())
        FUpdateTimer->start();
}

// Brings one action in line with its rules: enabled first, then visible, then checked. Both the
// full pass and Trigger use it, so the rules of a spec should be cheap and free of side effects.
void TfrmActions::UpdateAction(int aIndex)
{
    const TmtActionSpec& s = FSpecs[aIndex];
    QAction* a = FActions[aIndex];
    bool enabled;
    if (s.Enabled)
        enabled = s.Enabled();
    else
        enabled = static_cast<bool>(s.Execute);
    // Stored apart from the QAction because Qt reports an invisible action as disabled;
    // ExecuteAction and Trigger go by this flag and can therefore run a hidden command.
    FEnabled[aIndex] = enabled;
    a->setEnabled(enabled);
    // Only specs with a Shown rule change visibility here; the others keep what CreateActions set
    // from Visible.
    if (s.Shown)
        a->setVisible(s.Shown());
    if (s.Checked)
        a->setChecked(enabled && s.Checked());
}

void TfrmActions::UpdateActions()
{
    // A direct call also settles a waiting request. Stopping first, not last, means that a request
    // made by a rule or by a slot of ActionsUpdated starts a new pass and isn't lost.
    FUpdateTimer->stop();
    ++FUpdatePasses;
    try {
        for (int i = 0; i < static_cast<int>(FSpecs.size()); ++i)
            UpdateAction(i);
        Q_EMIT ActionsUpdated();
    } catch (...) {
        // An exception from a rule ends the pass at that action: those behind it keep their
        // previous states and ActionsUpdated isn't emitted. It is reported here so that it doesn't
        // travel into the event loop.
        KzReportCurrentException(QStringLiteral("TfrmActions.UpdateActions"));
    }
}

// The single way to a handler, for a click as well as for ExecuteAction. Exceptions stop here and
// are reported under the action's name.
void TfrmActions::Trigger(int aIndex)
{
    try {
        // The state may date from before the last change, so the rule is asked again right before
        // the run. Qt has also flipped a checkable action by the time triggered arrives; this sets
        // the check mark back to what the rule says.
        UpdateAction(aIndex);
        const TmtActionSpec& s = FSpecs[aIndex];
        if (FEnabled[aIndex] && s.Execute)
            s.Execute();
    } catch (...) {
        KzReportCurrentException(FSpecs[aIndex].Name);
    }
    // Stands behind the catch so that a handler that failed halfway is followed by an update pass
    // too, since it may have changed the map already.
    RequestUpdate();
}

// Runs a command by name. False means an unknown name or a disabled action. True means that the
// action was passed to Trigger; an exception in its handler is reported there and doesn't change
// the result.
bool TfrmActions::ExecuteAction(const QString& aName)
{
    const auto it = FIndex.constFind(aName);
    if (it == FIndex.constEnd())
        return false;
    // Trigger updates the action too, but returns nothing, so the check is made here first to give
    // the caller an answer.
    UpdateAction(*it);
    if (!FEnabled[*it])
        return false;
    Trigger(*it);
    return true;
}

// ------------------------------------------------------------------ conditions

bool TfrmActions::HasMap() { return App().ActiveMindMap() != nullptr; }
// Like the other conditions, this is static and keeps no state, so it can be handed to En by name
// and gives the answer of the moment it is asked.
bool TfrmActions::HasCntr() { return App().ActiveViewCntr() != nullptr; }
bool TfrmActions::HasTabs()
{
    // The main form service can be null; that counts as no tabs.
    IAppMainForm* main = App().Services().MainForm;
    return main && main->GetTabCount() > 0;
}
bool TfrmActions::MapView() { return App().ActiveMindMapView() != nullptr; }
bool TfrmActions::Editing() { return App().IsActiveMindMapViewEditingTopicCaption(); }
bool TfrmActions::Topics() { return App().OneOrMoreTopicsSelected(); }
bool TfrmActions::OneTopic() { return App().IsSingleTopicSelected(); }
bool TfrmActions::TopicsOnView() { return App().OneOrMoreTopicsSelectedOnMindMapView(); }
bool TfrmActions::OneTopicOnView() { return App().IsSingleTopicSelectedOnMindMapView(); }
bool TfrmActions::Relation() { return MapView() && App().IsSingleExtraLinkSelected(); }
bool TfrmActions::Saving() { return App().Docs().GetSavingVbrkFile(); }

// ------------------------------------------------------------------ lists and palettes

QStringList TfrmActions::Names(TmtActionList aList) const
{
    QStringList names;
    // Walks the whole table, so the result follows the order of registration, not the menu ranks.
    for (const TmtActionSpec& s : FSpecs)
        if (s.List == aList)
            names << s.Name;
    return names;
}

QString TfrmActions::PaletteActionName(TmtPalette aPalette)
{
    switch (aPalette) {
    case TmtPalette::Font:
        return QStringLiteral("actFormatFontColor");
    case TmtPalette::Line:
        return QStringLiteral("actFormatLineColor");
    case TmtPalette::Fill:
        // Fill leaves the switch and takes the return below it, which also gives the function a
        // result on every path.
        break;
    }
    return QStringLiteral("actFormatFillColor");
}

void TfrmActions::SetPaletteColor(TmtPalette aPalette, TColor aColor)
{
    TColor& c = FPalette[static_cast<int>(aPalette)];
    // Setting the present colour again emits nothing, so a listener that writes the colour back
    // can't start an endless round.
    if (c == aColor)
        return;
    c = aColor;
    Q_EMIT PaletteColorChanged(aPalette);
}

// ------------------------------------------------------------------ File and New lists

void TfrmActions::AddFileLists()
{
    using L = TmtActionList;
    using M = TmtMenu;
    // Shared by Save, Save As and Save All: they need at least one tab and are off while the
    // document service reports a save in progress. Each spec keeps its own copy of the lambda.
    const auto notSaving = [] { return HasTabs() && !Saving(); };

    Add(L::File, QStringLiteral("actFileNewBlankProject"), QStringLiteral("Create Blank &Project"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N) })
        .Icon(0xF0B9D /* folder-plus-outline */)
        .In(M::FileNew, 20)
        .In(M::NewDrop, 20)
        .Hide();
    // Rank 10 places it above Create Blank Project, which has rank 20, although it is registered
    // later: the rank orders a menu, not the position in this function.
    Add(L::File, QStringLiteral("actFileNewBlank"), QStringLiteral("Create Bla&nk Mindmap"),
        { QKeySequence(Qt::CTRL | Qt::Key_N) })
        .Icon(0xF0EED /* file-plus-outline */)
        .In(M::FileNew, 10)
        .In(M::NewDrop, 10)
        .Ex([] { App().Docs().AddNewBlankDoc(true, QString(), true); });
    Add(L::File, QStringLiteral("actFileNewFromTemp"), QStringLiteral("&From Template..."))
        .Icon(0xF103B /* file-star-outline */)
        .In(M::FileNew, 30)
        .In(M::NewDrop, 30)
        .Hide();
    Add(L::File, QStringLiteral("actFileOpen"), QStringLiteral("&Open..."),
        { QKeySequence(Qt::CTRL | Qt::Key_O) }, QStringLiteral("Open|Opens an existing file"))
        .Icon(0xF0DCF /* folder-open-outline */)
        .In(M::File, 20)
        .In(M::StandardBar, 10)
        .Ex([this] { FileOpen(); });
    // In the File menu, ranks 110 to 150 keep Save to Close All in one group, with Open at 20
    // above and the backup and mail commands from 220 on below.
    Add(L::File, QStringLiteral("actFileSave"), QStringLiteral("&Save"),
        { QKeySequence(Qt::CTRL | Qt::Key_S) })
        .Icon(0xF0818 /* content-save-outline */)
        .In(M::File, 110)
        .In(M::StandardBar, 15)
        .En(notSaving)
        .Ex([this] { SaveMap(App().ActiveMindMap()); });
    Add(L::File, QStringLiteral("actFileSaveAs"), QStringLiteral("Save &As..."), {},
        QStringLiteral("Save As|Saves the active mind map with a new name"))
        .Icon(0xF0CFC /* content-save-edit-outline */)
        .In(M::File, 120)
        .En(notSaving)
        .Ex([this] { SaveMapAs(App().ActiveMindMap()); });
    Add(L::File, QStringLiteral("actFileSaveAll"), QStringLiteral("Save A&ll"))
        .Icon(0xF0F44 /* content-save-all-outline */)
        .In(M::File, 130)
        .En(notSaving)
        .Ex([this] { SaveAll(); });
    // Hidden, yet with rule and handler, so it doesn't show in a menu but ExecuteAction can still
    // run it while a map is active.
    Add(L::File, QStringLiteral("actFileClose"), QStringLiteral("&Close"),
        { QKeySequence(Qt::CTRL | Qt::Key_W) })
        .Icon(0xF0158 /* close-box-outline */)
        .In(M::File, 140)
        .Hide()
        .En(HasMap)
        .Ex([] { App().Docs().CloseActiveViewDocument(); });
    Add(L::File, QStringLiteral("actFileCloseAll"), QStringLiteral("Clos&e All"))
        .Icon(0xF0C5E /* close-box-multiple-outline */)
        .In(M::File, 150)
        .En(HasTabs)
        .Ex([] { App().Docs().CloseAllDocuments(); });
    Add(L::File, QStringLiteral("actFilePreview"), QStringLiteral("Print Pre&vew"))
        .Icon(0xF0DCB /* file-eye-outline */)
        .In(M::StandardBar, 25)
        .Hide()
        .En(HasTabs);
    Add(L::File, QStringLiteral("actFilePrint"), QStringLiteral("&Print..."),
        { QKeySequence(Qt::CTRL | Qt::Key_P) })
        .Icon(0xF1786 /* printer-outline */)
        .In(M::File, 250)
        .En(HasMap)
        .Ex([] {
            // The dialogs service can be null, in which case the command does nothing.
            if (IAppDialogs* dialogs = App().Services().Dialogs)
                dialogs->ShowPrintMMOptionsDlg();
        });
    Add(L::File, QStringLiteral("actFileEmail"), QStringLiteral("&Email..."))
        .Icon(0xF01F0 /* email-outline */)
        .In(M::File, 240)
        .En(HasCntr)
        .Ex([] { App().Output().EmailActiveMindMap(); });
    Add(L::File, QStringLiteral("actFilePackEmail"), QStringLiteral("Pac&k and Email"))
        .Icon(0xF10DD /* email-arrow-right-outline */)
        .In(M::File, 230)
        .En(HasCntr)
        .Ex([this] { PackAndEmail(); });
    Add(L::File, QStringLiteral("actFileSecurity"), QStringLiteral("Pass&word Protect"))
        .Icon(0xF0341 /* lock-outline */)
        .In(M::File, 310)
        .Hide();
    Add(L::File, QStringLiteral("actFileProperties"), QStringLiteral("Propert&ies..."))
        .Icon(0xF02FD /* information-outline */);
    Add(L::File, QStringLiteral("actFileExit"), QStringLiteral("E&xit"), {},
        QStringLiteral("Exit|Quits the application"))
        .Icon(0xF0206 /* exit-to-app */)
        .In(M::File, 410)
        .Ex([this] {
            // Calling an empty std::function throws, so host functions are tested before the call.
            if (FHost.CloseWindow)
                FHost.CloseWindow();
        });
    Add(L::File, QStringLiteral("actFileImportText"), QStringLiteral("Import Indented Text File"))
        .Icon(0xF102F /* file-import-outline */)
        .In(M::FileImport, 10)
        .Ex([] { App().Edits().InsertMultiSubtopicsFromFile(); });
    Add(L::File, QStringLiteral("actFileLocateInExplorer"), QStringLiteral("Locate File in File Manager"))
        .Icon(0xF0969 /* folder-search-outline */)
        .En(HasCntr)
        .Ex([] {
            // A map that has never been saved has no file name, so there is nothing to point to.
            if (TMindMap* map = App().ActiveMindMap(); map && !map->GetFileName().isEmpty())
                TmtHelperFiles::SelectFileInExplorer(map->GetFileName());
        });
    Add(L::File, QStringLiteral("actFileCopyPath"), QStringLiteral("Copy File Path to Clipboard"))
        .Icon(0xF1266 /* clipboard-file-outline */)
        .En(HasCntr)
        .Ex([this] { CopyFilePath(); });

    // The New list.
    Add(L::New, QStringLiteral("actDocEditor"), QStringLiteral("&Document"),
        { QKeySequence(Qt::CTRL | Qt::Key_Y) }, QStringLiteral("Advanced document content for the topic"))
        .Icon(0xF0DC9 /* file-document-edit-outline */)
        .In(M::Topic, 5)
        .In(M::ToolsBar, 55)
        .En(HasCntr)
        .Ex([] {
            if (IMMViewCntr* cntr = App().ActiveViewCntr())
                if (auto* page = dynamic_cast<TfrmMMViewCntr*>(cntr)) {
                    // Focus decides: a focused editor hides, otherwise it shows and takes the focus.
                    if (page->IsDocEditorFocused())
                        page->HideDocEditor(true);
                    else
                        page->ShowDocEditor(true);
                }
        });
    Add(L::New, QStringLiteral("actDocProperties"), QStringLiteral("Metadata"),
        { QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M) }, QStringLiteral("Document Properties (Metadata)"))
        .Icon(0xF0B78 /* card-text-outline */)
        .In(M::Topic, 10)
        .In(M::ToolsBar, 60)
        .En(Topics)
        .Ex([this] {
            if (FHost.ShowDocProperties)
                FHost.ShowDocProperties();
        });
    // The export commands differ only in the type they pass to ExportStep. Their ranks set the
    // menu order: Word at 10, then RTF, HTML, plain text and Markdown at 50, while PDF at 310
    // stands in a group of its own.
    Add(L::New, QStringLiteral("actExportToSimpleHtml"), QStringLiteral("&Simple Web Page (*.html)"))
        .Icon(0xF031D /* language-html5 */)
        .In(M::Export, 30)
        .En(HasCntr)
        .Ex([this] { ExportStep(netHtml); });
    Add(L::New, QStringLiteral("actExportToRtf"), QStringLiteral("Rich Text Format (*.rtf)"))
        .Icon(0xF09EE /* file-document-outline */)
        .In(M::Export, 20)
        .En(HasCntr)
        .Ex([this] { ExportStep(netRtf); });
    Add(L::New, QStringLiteral("actExportToPlainText"), QStringLiteral("Plain &Text (.txt)"))
        .Icon(0xF09ED /* text-box-outline */)
        .In(M::Export, 40)
        .En(HasCntr)
        .Ex([this] { ExportStep(netText); });
    Add(L::New, QStringLiteral("actExportToMarkdown"), QStringLiteral("&Markdown (*.md)"))
        .Icon(0xF0F5B /* language-markdown-outline */)
        .In(M::Export, 50)
        .En(HasCntr)
        .Ex([this] { ExportStep(netMarkdown); });
    Add(L::New, QStringLiteral("actExportToWordDocx"), QStringLiteral("&Word Document (*.docx)"))
        .Icon(0xF103E /* file-word-outline */)
        .In(M::Export, 10)
        .En(HasCntr)
        .Ex([this] { ExportStep(netDocx); });
    Add(L::New, QStringLiteral("actBackup"), QStringLiteral("&Backup"), {},
        QStringLiteral("Make a backup of the map"))
        .Icon(0xF006F /* backup-restore */)
        .In(M::File, 220)
        .In(M::StandardBar, 20)
        .En(HasCntr)
        .Ex([this] { Backup(); });
    Add(L::New, QStringLiteral("actLocateBackupArchive"), QStringLiteral("&Locate Backup Archive (.zip)..."),
        {}, QStringLiteral("Locate the backup file (.zip) in the file manager"))
        .Icon(0xF07B9 /* folder-zip-outline */)
        .En(HasMap)
        .Ex([this] { LocateBackupArchive(); });
    Add(L::New, QStringLiteral("actExportToPdf"), QStringLiteral("&PDF With TOC (Table Of Content) (*.pdf)"),
        {}, QStringLiteral("Export to PDF and generate TOC (navigation tree on the left)"))
        .Icon(0xF0226 /* file-pdf-box */)
        .In(M::Export, 310)
        .En(HasCntr)
        .Ex([this] { ExportStep(netPdf); });
    Add(L::New, QStringLiteral("actAbsPathsRel"),
        QStringLiteral("Absolute Paths to Relative Paths for Hyperlinks"))
        .Icon(0xF0339 /* link-variant */)
        .In(M::Tools, 20)
        .En(MapView)
        .Ex([this] { AbsPathsToRel(); });
    // Compares the map's last view type with the given one, so at most one of the two view
    // commands is checked. The check rules capture it by copy because this local is gone when they
    // run.
    const auto lastViewType = [](TMapViewType aType) {
        IMMViewCntr* cntr = App().ActiveViewCntr();
        return cntr && cntr->MindMapPtr()->GetLastViewType() == aType;
    };
    Add(L::New, QStringLiteral("actMindMapView"), QStringLiteral("&Mind Map"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M) })
        .Icon(0xF199C /* sitemap-outline */)
        .In(M::View, 10)
        .In(M::ViewTypeDrop, 10)
        .En(HasMap)
        .Chk([lastViewType] { return lastViewType(mvtMindMap); })
        .Ex([] { App().Views().SwitchToMindMapView(); });
    Add(L::New, QStringLiteral("actOutlineView"), QStringLiteral("&Outline"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O) })
        .Icon(0xF027A /* format-list-bulleted-type */)
        .In(M::View, 20)
        .In(M::ViewTypeDrop, 20)
        .En(HasMap)
        .Chk([lastViewType] { return lastViewType(mvtOutline); })
        .Ex([] { App().Views().SwitchToOutlineView(); });
    // Moving needs both an active map and a last selected topic; the two move commands share this
    // rule.
    const auto hasLastSelected = [] {
        TMindMap* map = App().ActiveMindMap();
        return map && App().GetLastSelectedTopic();
    };
    Add(L::New, QStringLiteral("actMoveUpSelected"), QStringLiteral("Move &Up"),
        { QKeySequence(Qt::ALT | Qt::Key_Up) })
        .Icon(0xF09C7 /* arrow-up-bold-outline */)
        .In(M::Edit, 210)
        .En(hasLastSelected)
        .Ex([] { App().Edits().MoveUpSelectedTopic(); });
    Add(L::New, QStringLiteral("actMoveDownSelected"), QStringLiteral("Move &Down"),
        { QKeySequence(Qt::ALT | Qt::Key_Down) })
        .Icon(0xF09BF /* arrow-down-bold-outline */)
        .In(M::Edit, 220)
        .En(hasLastSelected)
        .Ex([] { App().Edits().MoveDownSelectedTopic(); });
    Add(L::New, QStringLiteral("actInsertDateTime"), QStringLiteral("&Insert &Date Time..."))
        .Icon(0xF16E1 /* calendar-clock-outline */)
        .In(M::Insert, 330)
        .En(OneTopic)
        .Ex([this] { InsertDateTime(); });
    Add(L::New, QStringLiteral("actSplitAndImportWordDocOutline"),
        QStringLiteral("&Split and Import Word Outline"))
        .Icon(0xF13D2 /* file-tree-outline */)
        .In(M::FileImport, 20)
        .En(HasMap)
        .Ex([] {
            // Into the last selected topic's place (above it by default), or
            // into the central topic; one update bracket for the whole import.
            TMindMap* map = App().ActiveMindMap();
            if (!map)
                return;
            TmmTopic* target = map->LastSelectedTopic();
            const TInsertPosition pos = target ? ipAboveAsSibling : ipInsideAsChild;
            if (!target)
                target = map->GetRootTopic();
            QString error;
            {
                // The inner block ends the update scope before the message box below opens, so the
                // map isn't held in the middle of an update while the box waits for an answer.
                TmtUpdateScope scope(map);
                App().Output().ImportAndSplitWordDocument(map, target, pos, error);
            }
            if (!error.isEmpty())
                mtHelper->MsgBoxErr(error);
        });
    Add(L::New, QStringLiteral("actTags"), QStringLiteral("&Tags"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T) })
        .Icon(0xF12F7 /* tag-multiple-outline */)
        .In(M::Topic, 15)
        .In(M::ToolsBar, 65)
        .Ex([] { ShowTagsListAtScreenCenter(); });
}

// ------------------------------------------------------------------ file handlers

void TfrmActions::FileOpen()
{
    QString name = UiService().GetOpenFileName(
        QString(TmtAppPaths::AppTitle()), TmtAppPaths::GetUserDocFolder(false), MapFileFilter());
    // An empty name means that the dialog was cancelled.
    if (name.isEmpty())
        return;
    // A typed "plan" becomes "plan.vbrk"; a name with any extension, such as "plan.txt", is passed
    // on unchanged.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(MindMapFileExt);
    App().Docs().LoadDocFromFile(name, true, true);
}

// The caller gets false for each way a save can fail to happen, a cancelled dialog included, so it
// can tell that the map is still unsaved.
bool TfrmActions::ExecuteSaveAction(TMindMap* aMap) { return SaveMap(aMap); }

bool TfrmActions::SaveMap(TMindMap* aMap)
{
    // Cleared before the first return, so that SaveAccepted never shows the success of an earlier
    // save after this one was broken off.
    FSaveAccepted = false;
    if (!aMap)
        return false;
    // Done only for the active map, since EndCaptionEditing works on the active view and would
    // otherwise close an edit in a different map.
    if (aMap == App().ActiveMindMap())
        EndCaptionEditing();
    // A map without a file goes to SaveMapAs, which sets FSaveAccepted itself.
    if (aMap->GetFileName().isEmpty())
        return SaveMapAs(aMap);
    // For a read-only original, Yes leads to Save As under another name; No and Cancel both leave
    // the map unsaved.
    if (aMap->GetIsOriginalFileReadonly()) {
        if (mtHelper->MsgBoxYesNoCancel(GetLangStr(QStringLiteral("s_ActionsForm_FileReadonlyCantSave")))
            == mrYes)
            return SaveMapAs(aMap);
        return false;
    }
    // Only maps that already have a file name get here, so no name is passed.
    FSaveAccepted = App().Docs().SaveToFile(aMap, QString(), true);
    return FSaveAccepted;
}

QString TfrmActions::ProposedFileName(const TMindMap* aMap)
{
    if (!aMap)
        return QString();
    if (!aMap->GetFileName().isEmpty())
        return QFileInfo(aMap->GetFileName()).fileName();
    const TmmTopic* root = aMap->GetRootTopic();
    if (!root)
        return QString();
    // The topic's lines are joined with blanks and each forbidden character becomes a blank: the
    // lines "Plan: A/B" and "Draft" give "Plan  A B Draft".
    QString name = root->GetText().join(QLatin1Char(' '));
    for (QChar& c : name)
        if (QStringLiteral("\\/*?<>:|\"\r\n").contains(c))
            c = QLatin1Char(' ');
    // Blanks at the ends go first, then the length is cut to 260 characters. A text made only of
    // forbidden characters ends up empty, and SaveMapAs then proposes just the folder.
    return name.trimmed().left(260);
}

bool TfrmActions::SaveMapAs(TMindMap* aMap)
{
    FSaveAccepted = false;
    // A new map starts in the user's document folder, a map with a file in that file's own folder.
    QString dir = TmtAppPaths::GetUserDocFolder(false);
    if (aMap && !aMap->GetFileName().isEmpty())
        dir = QFileInfo(aMap->GetFileName()).absolutePath();
    const QString proposed = ProposedFileName(aMap);
    QString name = UiService().GetSaveFileName(GetLangStr(QStringLiteral("s_ActionsForm_SaveAsTitle")),
        proposed.isEmpty() ? dir : QDir(dir).filePath(proposed), MapFileFilter());
    if (name.isEmpty() || !aMap)
        return false;
    // Absolute paths are compared, so a relative and a full spelling of the same file count as
    // equal. The map's own file is refused here; writing to it is SaveMap's task.
    if (!aMap->GetFileName().isEmpty()
        && QFileInfo(name).absoluteFilePath() == QFileInfo(aMap->GetFileName()).absoluteFilePath()) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_SelectedCurrMapFileName")));
        return false;
    }
    // Comes after the dialog, so cancelling Save As from the menu leaves a running caption edit
    // open.
    if (aMap == App().ActiveMindMap())
        EndCaptionEditing();
    // The extension must be fixed before the lock test, so that the test looks at the file that
    // will be written: "plan" is tested as "plan.vbrk".
    name = WithMapExt(name);
    if (TmtHelperFiles::IsFileLocked(name)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_ActionsForm_FileIsLocked"), { name }));
        return false;
    }
    FSaveAccepted = App().Docs().SaveToFile(aMap, name, true);
    return FSaveAccepted;
}

void TfrmActions::SaveAll()
{
    IAppMainForm* main = App().Services().MainForm;
    if (!main || main->GetTabCount() == 0)
        return;
    const int active = main->GetActiveTabIndex();
    // Returns to the tab that was active at the start, however the function is left, an exception
    // included. The range check covers a start without an active tab and a tab count that has
    // shrunk meanwhile.
    struct TBack {
        IAppMainForm* Main;
        int Tab;
        ~TBack()
        {
            if (Tab >= 0 && Tab < Main->GetTabCount())
                Main->SetActiveTabIndex(Tab);
        }
    } back { main, active };
    const int count = main->GetTabCount();
    for (int i = 0; i < count; ++i) {
        IMMViewCntr* cntr = main->GetTabViewCntr(i);
        // Tabs without a container and maps without changes are skipped, so the window doesn't
        // switch to them.
        if (!cntr || !cntr->MindMapPtr()->GetIsDirty())
            continue;
        // The tab has to be active first, because EndCaptionEditing and the check in SaveMapAs
        // both go by the active view or map.
        main->SetActiveTabIndex(i);
        EndCaptionEditing();
        TMindMap* map = cntr->MindMapPtr();
        // Maps with a file are written directly, the others ask for a name. The results aren't
        // looked at, so cancelling one Save As doesn't keep the remaining tabs from being saved.
        if (!map->GetFileName().isEmpty())
            App().Docs().SaveToFile(map, QString(), true);
        else
            SaveMapAs(map);
    }
}

void TfrmActions::CopyFilePath()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(QDir::toNativeSeparators(map->GetFileName()));
}

void TfrmActions::AbsPathsToRel()
{
    TMindMap* map = App().ActiveMindMap();
    if (!map)
        return;
    // The conversion changes hyperlinks all over the map, so nothing is touched before the user
    // agrees.
    if (!mtHelper->MsgBoxConfirm(GetLangStr(QStringLiteral("lngConfirmConvertAbsPathsToRel"))))
        return;
    const int changed = TmmAppUtils::ConvertAllAbsolutePathHyperlinksToRelative(map);
    // The count is shown even when it is 0, which tells the user that the command ran and found
    // nothing to convert.
    const QString msg
        = GetLangStr(QStringLiteral("lngNumOfChangedPaths")) + QLatin1Char(' ') + QString::number(changed);
    // Uses the global data service for the message when there is one, else a plain notification.
    if (IAppGlobalData* global = App().Services().GlobalData)
        global->ShowInfo(msg, QString(), 4);
    else
        UiService().ShowNotification(msg, ntInfo, 4000);
}
