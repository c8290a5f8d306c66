/*
 * Shows the map files of one folder as a list the user can reorder by dragging, with commands to
 * create, rename, delete and locate them. The rows of the tree and the items of FCurrProject run
 * in parallel: row i stands for item i, and selection, dragging and bold marking go by that index.
 * Code that changes the items therefore calls RefreshTree afterwards to rebuild the rows. A folder
 * watcher feeds a short timer, which compares the file names on disk with FWatchedNames and
 * reloads when they differ. An empty ProjectPath means that no project is open, and most commands
 * then return at once.
 */
#include "panels/project/ProjectFolderSidebarFormU.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzFileUtils.h"
#include "kz/mtUiServices.h"
#include "panels/project/ProjectFolderStoreU.h"
#include "platform/mtIniFileU.h"

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {
const QString RecentSection = QStringLiteral("PrjMruList");
const QString RecentKeyPrefix = QStringLiteral("PrjMru");
// FolderChanged spells the same extension out in its "*.vbrk" filter, so the two must be changed
// together.
const QString MapExt = QStringLiteral(".vbrk");

// Cuts only the last extension: "a.b.vbrk" gives "a.b", so dots inside a map's name survive in the
// list and in the rename dialog.
QString FileNameOnly(const QString& aPath) { return QFileInfo(aPath).completeBaseName(); }

// A random value made once per run of the program. It marks drag data as coming from this process,
// since a tree address alone could also occur in another running instance.
const QByteArray& DragToken()
{
    static const QByteArray token = QUuid::createUuid().toRfc4122().toHex();
    return token;
}

// A user's name made a plain file name of the folder: no separators, nothing
// that names a folder; empty when nothing is left.
QString SafeMapName(const QString& aName)
{
    QString name = MakeValidFileName(aName.trimmed());
    // A typed extension is taken off because the callers append MapExt themselves: "Plan.vbrk"
    // becomes "Plan", not "Plan.vbrk.vbrk".
    if (name.endsWith(MapExt, Qt::CaseInsensitive))
        name.chop(MapExt.size());
    // Trimmed a second time because cutting the extension can expose a blank: "Plan .vbrk" leaves
    // "Plan ".
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}
} // namespace

// ---------------------------------------------------------------- the list

TProjectFolderTree::TProjectFolderTree(QWidget* aParent)
    : TKzStringTree(aParent)
{
    setObjectName(QStringLiteral("treeList"));
    setColumnCount(1);
    setHeaderLabels({ QStringLiteral("Name") });
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    // Needed for customContextMenuRequested to be emitted, which is how the sidebar opens its own
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Names are not edited in place; RenameSelected asks in a dialog because the file has to be
    // renamed as well.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetDefaultNodeHeight(28);
}

QString TProjectFolderTree::RowMimeType() { return QStringLiteral("application/x-brindlecove-project-rows"); }

QStringList TProjectFolderTree::mimeTypes() const { return { RowMimeType() }; }

// Packs the drag as token:tree address:row, for example "<token>:94021:2" for the third row. The
// token is hexadecimal and the other two parts are decimal, so none of them can contain the colon
// that IsOwnDrag splits at. Only the first item is used, which suits the single selection.
QMimeData* TProjectFolderTree::mimeData(const QList<QTreeWidgetItem*>& aItems) const
{
    if (aItems.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(RowMimeType(),
        DragToken() + ':' + QByteArray::number(quintptr(this)) + ':'
            + QByteArray::number(indexOfTopLevelItem(aItems.first())));
    return mime;
}

// True only when the token, the tree address and the row all fit. aRow is written only then, so a
// caller's initial value survives a refusal.
bool TProjectFolderTree::IsOwnDrag(const QMimeData* aData, int* aRow) const
{
    if (!aData || !aData->hasFormat(RowMimeType()))
        return false;
    const QList<QByteArray> parts = aData->data(RowMimeType()).split(':');
    if (parts.size() != 3 || parts[0] != DragToken() || parts[1] != QByteArray::number(quintptr(this)))
        return false;
    bool ok = false;
    // The row was recorded when the drag began, and the list may have become shorter since, so it
    // is checked against the present row count.
    const int row = parts[2].toInt(&ok);
    if (!ok || row < 0 || row >= topLevelItemCount())
        return false;
    if (aRow)
        *aRow = row;
    return true;
}

void TProjectFolderTree::dragEnterEvent(QDragEnterEvent* aEvent)
{
    if (!IsOwnDrag(aEvent->mimeData())) {
        aEvent->ignore();
        return;
    }
    TKzStringTree::dragEnterEvent(aEvent);
    // The answer is set after the base class has run, so that whatever it decided, an own drag is
    // accepted as a move.
    aEvent->setDropAction(Qt::MoveAction);
    aEvent->accept();
}

void TProjectFolderTree::dragMoveEvent(QDragMoveEvent* aEvent)
{
    // Empty space below the last row is refused too. To move a row to the end, it is dropped on
    // the lower half of the last row.
    if (!IsOwnDrag(aEvent->mimeData()) || !itemAt(aEvent->position().toPoint())) {
        aEvent->ignore();
        return;
    }
    // The base class runs first for its own drag handling. The rows are created without
    // ItemIsDropEnabled, so its verdict may be a refusal; the accept below replaces it.
    TKzStringTree::dragMoveEvent(aEvent);
    aEvent->setDropAction(Qt::MoveAction);
    aEvent->accept();
}

void TProjectFolderTree::dropEvent(QDropEvent* aEvent)
{
    int from = -1;
    QTreeWidgetItem* target = itemAt(aEvent->position().toPoint());
    if (!IsOwnDrag(aEvent->mimeData(), &from) || !target) {
        aEvent->ignore();
        return;
    }
    // Above or on a row: before it; on its lower half: after it.
    const QRect r = visualItemRect(target);
    // before is an insertion point counted with the dragged row still in place. With three rows,
    // the upper half of row 2 gives 2 and its lower half gives 3, which means the end.
    int before = indexOfTopLevelItem(target);
    if (aEvent->position().y() > r.center().y())
        ++before;
    aEvent->setDropAction(Qt::IgnoreAction); // nothing is removed by the drag itself
    aEvent->accept();
    // The base dropEvent is not called, so the view's dragging state has to be ended here.
    setState(QAbstractItemView::NoState);
    if (OnMoveRow)
        OnMoveRow(from, before);
}

// Replaces the base version, which would remove the dragged rows itself after a completed move.
// Here the row changes place only through dropEvent and OnMoveRow.
void TProjectFolderTree::startDrag(Qt::DropActions aSupportedActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    QMimeData* mime = mimeData({ item });
    if (!mime)
        return;
    // The QDrag takes ownership of the mime data, and Qt deletes the QDrag once the drag is over.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(aSupportedActions & Qt::MoveAction ? Qt::MoveAction : aSupportedActions, Qt::MoveAction);
}

// ---------------------------------------------------------------- the sidebar

TfrmProjectFolderSidebar::TfrmProjectFolderSidebar()
    : TfrmBaseSidebar(nullptr)
{
    setObjectName(QStringLiteral("frmProjectFolderSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_ProjectFolder_Caption")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    btnOpen = new QToolButton(this);
    btnOpen->setObjectName(QStringLiteral("btnOpenProject"));
    btnOpen->setText(GetLangStr(QStringLiteral("s_ProjectFolder_OpenProject")));
    btnOpen->setToolTip(GetLangStr(QStringLiteral("s_ProjectFolder_OpenProjectHint")));
    btnOpen->setPopupMode(QToolButton::InstantPopup);
    btnOpen->setAutoRaise(true);
    pmOpen = new QMenu(btnOpen);
    pmOpen->setObjectName(QStringLiteral("pmOpen"));
    btnOpen->setMenu(pmOpen);
    // These two actions belong to the sidebar and not to the menu, so they survive the
    // pmOpen->clear() in FillOpenMenu.
    FActOpenFolder = new QAction(GetLangStr(QStringLiteral("s_ProjectFolder_OpenFolder")), this);
    FActCloseFolder = new QAction(GetLangStr(QStringLiteral("s_ProjectFolder_CloseFolder")), this);
    // The menu is filled each time it is about to show, so changes to the recent folders or the
    // open project need not update it.
    connect(pmOpen, &QMenu::aboutToShow, this, [this] { FillOpenMenu(); });
    connect(FActOpenFolder, &QAction::triggered, this, [this] { OpenFolderDialog(); });
    connect(FActCloseFolder, &QAction::triggered, this, [this] { CloseProject(); });
    layout->addWidget(btnOpen);

    // The help label and the tree panel share the same place: the help shows while no project is
    // open, the tree while one is.
    FHelpPanel = new QLabel(GetLangStr(QStringLiteral("s_ProjectFolder_Help")), this);
    FHelpPanel->setObjectName(QStringLiteral("pnlHelp"));
    static_cast<QLabel*>(FHelpPanel)->setWordWrap(true);
    static_cast<QLabel*>(FHelpPanel)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    static_cast<QLabel*>(FHelpPanel)->setMargin(ScaleControlSize(8));
    layout->addWidget(FHelpPanel, 1);

    FTreePanel = new QWidget(this);
    FTreePanel->setObjectName(QStringLiteral("pnlTree"));
    auto* treeLayout = new QVBoxLayout(FTreePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeList = new TProjectFolderTree(FTreePanel);
    treeLayout->addWidget(treeList, 1);
    btnNewMap = new QPushButton(GetLangStr(QStringLiteral("s_ProjectFolder_NewMapButton")), FTreePanel);
    btnNewMap->setObjectName(QStringLiteral("btnNewMap"));
    treeLayout->addWidget(btnNewMap);
    layout->addWidget(FTreePanel, 1);
    FTreePanel->hide();

    pmTreeList = new QMenu(this);
    pmTreeList->setObjectName(QStringLiteral("pmTreeList"));
    FActNewMap = pmTreeList->addAction(GetLangStr(QStringLiteral("s_ProjectFolder_NewMap")));
    FActRename = pmTreeList->addAction(GetLangStr(QStringLiteral("s_ProjectFolder_Rename")));
    FActDelete = pmTreeList->addAction(GetLangStr(QStringLiteral("s_ProjectFolder_Delete")));
    FActRefresh = pmTreeList->addAction(GetLangStr(QStringLiteral("s_ProjectFolder_Refresh")));
    pmTreeList->addSeparator();
    FActLocate = pmTreeList->addAction(GetLangStr(QStringLiteral("s_ProjectFolder_LocateFile")));
    connect(FActNewMap, &QAction::triggered, this, [this] { NewMap(); });
    connect(btnNewMap, &QPushButton::clicked, this, [this] { NewMap(); });
    connect(FActRename, &QAction::triggered, this, [this] { RenameSelected(); });
    connect(FActDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(FActRefresh, &QAction::triggered, this, [this] { RefreshTree(true); });
    connect(FActLocate, &QAction::triggered, this, [this] {
        if (TProjectItem* item = SelectedItem())
            mtHelper->SelectFileInExplorer(item->FulllPath);
    });
    // Only the commands that need a map depend on the selection; new map and refresh stay
    // available on empty space. The position is in viewport coordinates, so it is mapped through
    // the viewport.
    connect(treeList, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        const bool onItem = SelectedItem() != nullptr;
        FActRename->setEnabled(onItem);
        FActDelete->setEnabled(onItem);
        FActLocate->setEnabled(onItem);
        RunItemsAfterClose(pmTreeList);
        pmTreeList->popup(treeList->viewport()->mapToGlobal(aPos));
    });
    // Making a row current only asks for its map to be activated, while activating the row (below)
    // loads the file. Code that sets the current row itself blocks the tree's signals so that this
    // handler does not run.
    connect(treeList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* aItem) {
        if (TProjectItem* item = aItem ? SelectedItem() : nullptr)
            AppDocs().ActivateDoc(item->FulllPath);
    });
    connect(treeList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem*) {
        if (TProjectItem* item = SelectedItem())
            AppDocs().LoadDocFromFile(item->FulllPath, true, true);
    });
    treeList->OnMoveRow = [this](int aFrom, int aBefore) { MoveRow(aFrom, aBefore); };

    // Additions, removals and renames in the folder reload the list; a saved
    // map (same names) does not.
    FWatcher = new QFileSystemWatcher(this);
    // Each directoryChanged restarts the timer, so a burst leads to one check 200 ms after the
    // last event: events at 0, 50 and 120 ms are handled once, at about 320 ms.
    FWatchDelay = new QTimer(this);
    FWatchDelay->setSingleShot(true);
    FWatchDelay->setInterval(200);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, FWatchDelay, qOverload<>(&QTimer::start));
    connect(FWatchDelay, &QTimer::timeout, this, [this] { FolderChanged(); });

    LoadRecent();
}

TfrmProjectFolderSidebar::~TfrmProjectFolderSidebar()
{
    // Watching stops first, so that writing the project into its own folder cannot start another
    // reload.
    if (!FWatcher->directories().isEmpty())
        FWatcher->removePaths(FWatcher->directories());
    // An exception leaving a destructor would end the program, so a failed save is only reported.
    // Saving has to come before FStore.reset(), because Store() would otherwise create a new
    // store.
    try {
        SaveProject();
    } catch (const std::exception& e) {
        UiService().ShowNotification(QString::fromUtf8(e.what()), ntError, 5000);
    }
    FStore.reset();
    Forget(this);
}

// Creates the store on first use. CloseProject drops it, and the next project gets a fresh one
// through this call.
IProjectFolderStore& TfrmProjectFolderSidebar::Store()
{
    if (!FStore)
        FStore = std::make_unique<TProjectFolderJsonStore>();
    return *FStore;
}

// Uses the application's global data for the message when it is present, otherwise a plain
// notification. ShowErr works the same way.
void TfrmProjectFolderSidebar::ShowInfo(const QString& aMsg)
{
    if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
        g->ShowInfo(aMsg, QString(), 4);
    else
        UiService().ShowNotification(aMsg, ntInfo, 4000);
}

void TfrmProjectFolderSidebar::ShowErr(const QString& aMsg)
{
    if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
        g->ShowErr(aMsg, QString(), 4);
    else
        UiService().ShowNotification(aMsg, ntError, 4000);
}

// ---------------------------------------------------------------- map observer

void TfrmProjectFolderSidebar::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseSidebar::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    // The bold marks depend on which maps are loaded, so only these states call for new fonts; the
    // rows themselves stay.
    if (aStatus.ContainsAny({ ustBecomeActive, ustAfterMapOpened, ustAfterClose }))
        InvalidateTreeView();
}

void TfrmProjectFolderSidebar::SetCurrentMindMap(TMindMap* aMap) { TfrmBaseSidebar::SetCurrentMindMap(aMap); }

void TfrmProjectFolderSidebar::UIThemeSwitched()
{
    treeList->setPalette(palette());
    treeList->EnableHotNodeBackgroundColor(palette().color(QPalette::Highlight).lighter(180));
    treeList->viewport()->update();
}

// ---------------------------------------------------------------- the list

TProjectItem* TfrmProjectFolderSidebar::SelectedItem() const
{
    // Turns the current row into an item index. The range check gives null when there is no
    // current row or when rows and items differ in number.
    const int row = treeList->currentItem() ? treeList->indexOfTopLevelItem(treeList->currentItem()) : -1;
    return row >= 0 && row < FCurrProject.Items.Count() ? FCurrProject.Items.Items(row) : nullptr;
}

// Rebuilds all rows from the items. With aReload the items are first read anew from the folder and
// the store; without it, changes made in memory, such as a new order, are kept. The selection is
// lost either way, so callers that want one call SelectProjectItem afterwards.
void TfrmProjectFolderSidebar::RefreshTree(bool aReload)
{
    if (FCurrProject.ProjectPath.isEmpty())
        return;
    // Clearing and refilling can change the current row, which would activate a map through
    // currentItemChanged.
    const QSignalBlocker block(treeList);
    treeList->setUpdatesEnabled(false);
    treeList->clear();
    try {
        if (aReload) {
            // The order matters: the folder supplies the items, the store then works on them, and
            // only after that can they be sorted by position.
            FCurrProject.Load(FCurrProject.ProjectPath);
            Store().Load(FCurrProject);
            FCurrProject.Items.SortByDisplayPosition(true);
            FWatchedNames.clear();
            for (int i = 0; i < FCurrProject.Items.Count(); ++i)
                FWatchedNames.append(QFileInfo(FCurrProject.Items.Items(i)->FulllPath).fileName());
            // Kept sorted because FolderChanged compares the two lists element by element.
            FWatchedNames.sort();
        }
    } catch (...) {
        // Painting is switched on again before the exception goes on to the caller, or the tree
        // would stay frozen.
        treeList->setUpdatesEnabled(true);
        throw;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < FCurrProject.Items.Count(); ++i) {
        auto* node = new QTreeWidgetItem(treeList);
        node->setText(0, FileNameOnly(FCurrProject.Items.Items(i)->FulllPath));
        node->setIcon(0, icon);
        node->setFlags(
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren);
    }
    treeList->setUpdatesEnabled(true);
    InvalidateTreeView();
}

// Sets each row bold or plain by whether its map is loaded. The loop ends at the shorter of rows
// and items, so it may run while the two differ.
void TfrmProjectFolderSidebar::InvalidateTreeView()
{
    const TmtApp& app = TmtApp::Instance();
    for (int i = 0; i < treeList->topLevelItemCount() && i < FCurrProject.Items.Count(); ++i) {
        QTreeWidgetItem* node = treeList->topLevelItem(i);
        QFont f = treeList->font();
        f.setBold(app.Docs().IsDocLoaded(FCurrProject.Items.Items(i)->FulllPath));
        node->setFont(0, f);
    }
    treeList->viewport()->update();
}

void TfrmProjectFolderSidebar::SelectProjectItem(const QString& aFileName)
{
    if (FCurrProject.ProjectPath.isEmpty())
        return;
    for (int i = 0; i < FCurrProject.Items.Count(); ++i)
        if (FCurrProject.Items.Items(i)->FulllPath == aFileName) {
            const QSignalBlocker block(treeList);
            treeList->setCurrentItem(treeList->topLevelItem(i));
            treeList->scrollToItem(treeList->topLevelItem(i));
            return;
        }
}

// Takes the insertion point as dropEvent counts it. Out-of-range values are ignored, and so are
// aFrom and aFrom + 1, which both leave the row where it is.
void TfrmProjectFolderSidebar::MoveRow(int aFrom, int aBefore)
{
    const int count = FCurrProject.Items.Count();
    if (aFrom < 0 || aFrom >= count || aBefore < 0 || aBefore > count || aBefore == aFrom
        || aBefore == aFrom + 1)
        return;
    TProjectItem* item = FCurrProject.Items.Extract(FCurrProject.Items.Items(aFrom));
    // Taking the item out shifts the later ones up by one. Moving row 0 before row 3 therefore
    // inserts at 2, while moving row 3 before row 1 inserts at 1.
    FCurrProject.Items.Insert(aBefore > aFrom ? aBefore - 1 : aBefore, item);
    // Positions are renumbered from 0 without gaps, so they match the new row order. They reach
    // the disk with the next SaveProject.
    for (int i = 0; i < FCurrProject.Items.Count(); ++i)
        FCurrProject.Items.Items(i)->Position = i;
    RefreshTree(false);
    SelectProjectItem(item->FulllPath);
}

void TfrmProjectFolderSidebar::FolderChanged()
{
    if (FCurrProject.ProjectPath.isEmpty())
        return;
    QStringList names
        = QDir(FCurrProject.ProjectPath)
              .entryList({ QStringLiteral("*.vbrk") },
                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.sort();
    // When the folder itself has vanished, the name list is empty and could equal an already empty
    // FWatchedNames; the isDir test makes that case go on to the reload.
    if (names == FWatchedNames && QFileInfo(FCurrProject.ProjectPath).isDir())
        return; // only modified
    try {
        RefreshTree(true);
    } catch (const std::exception& e) {
        ShowErr(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- projects

void TfrmProjectFolderSidebar::OpenProject(const QString& aFolder)
{
    if (aFolder == FCurrProject.ProjectPath) {
        ShowInfo(GetLangStr(QStringLiteral("lngProjectIsCurrentlyOpen")));
        return;
    }
    if (!FWatcher->directories().isEmpty())
        FWatcher->removePaths(FWatcher->directories());
    FHelpPanel->hide();
    FTreePanel->show();
    TmtApp& app = TmtApp::Instance();
    app.SetBusy(true);
    try {
        // Set before the reload, because RefreshTree reads the folder from ProjectPath and does
        // nothing while it is empty.
        FCurrProject.ProjectPath = aFolder;
        RefreshTree(true);
    } catch (const std::exception& e) {
        app.SetBusy(false);
        // After a failed load the sidebar goes back to showing the help. The folder is neither
        // added to the recent list nor watched, since both happen only after success.
        FCurrProject.Clear();
        treeList->clear();
        FTreePanel->hide();
        FHelpPanel->show();
        ShowErr(QString::fromUtf8(e.what()));
        return;
    }
    AddRecent(aFolder);
    SaveRecent();
    setWindowTitle(QDir(aFolder).dirName());
    app.SetBusy(false);
    treeList->setFocus();
    FWatcher->addPath(aFolder);
}

void TfrmProjectFolderSidebar::CloseProject()
{
    if (FCurrProject.ProjectPath.isEmpty())
        return;
    TmtApp& app = TmtApp::Instance();
    app.SetBusy(true);
    if (!FWatcher->directories().isEmpty())
        FWatcher->removePaths(FWatcher->directories());
    // A failed save does not keep the project open. The message is held back until the panels are
    // switched and the busy state is over.
    QString error;
    try {
        // Has to run before the store is dropped and the project cleared, as it needs both.
        SaveProject();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    FStore.reset();
    treeList->clear();
    FCurrProject.Clear();
    FWatchedNames.clear();
    FTreePanel->hide();
    FHelpPanel->show();
    setWindowTitle(GetLangStr(QStringLiteral("s_ProjectFolder_Caption")));
    app.SetBusy(false);
    if (!error.isEmpty())
        ShowErr(error);
}

void TfrmProjectFolderSidebar::SaveProject()
{
    if (!FCurrProject.ProjectPath.isEmpty())
        Store().Save(FCurrProject);
}

void TfrmProjectFolderSidebar::OpenFolderDialog()
{
    // The dialog starts in the open project's folder, or in the user's document folder when there
    // is none. An empty result means nothing was chosen.
    const QString folder = UiService().GetExistingDirectory(GetLangStr(QStringLiteral("lngOpenAFolder")),
        FCurrProject.ProjectPath.isEmpty() ? TmtAppPaths::GetUserDocFolder(false) : FCurrProject.ProjectPath);
    if (folder.isEmpty()) {
        ShowInfo(GetLangStr(QStringLiteral("sYouDidntSelectAFolder")));
        return;
    }
    OpenProject(folder);
}

void TfrmProjectFolderSidebar::OpenRecentFolder(const QString& aFolder)
{
    if (QFileInfo(aFolder).isDir())
        OpenProject(aFolder);
    else
        ShowErr(GetLangStr(QStringLiteral("lngFolderDoesntExist")));
}

void TfrmProjectFolderSidebar::FillOpenMenu()
{
    pmOpen->clear();
    pmOpen->addAction(FActOpenFolder);
    pmOpen->addAction(FActCloseFolder);
    FActCloseFolder->setEnabled(!FCurrProject.ProjectPath.isEmpty());
    pmOpen->addSeparator();
    for (const QString& folder : std::as_const(FRecent)) {
        QAction* a = pmOpen->addAction(QDir::toNativeSeparators(folder));
        // The folder is captured by value, since opening it reorders FRecent while the handler is
        // still running.
        connect(a, &QAction::triggered, this, [this, folder] { OpenRecentFolder(folder); });
    }
}

// ---------------------------------------------------------------- recent folders

void TfrmProjectFolderSidebar::AddRecent(const QString& aFolder)
{
    // Removing before prepending keeps each folder once, newest first: with A, B, C in the list,
    // opening C gives C, A, B.
    FRecent.removeAll(aFolder);
    FRecent.prepend(aFolder);
    while (FRecent.size() > MaxRecentFolders)
        FRecent.removeLast();
}

void TfrmProjectFolderSidebar::LoadRecent()
{
    FRecent.clear();
    const TmtIniFile ini(TmtAppPaths::GetProjectMruListFileName());
    // Keys count from 1. An empty or repeated entry is skipped without ending the loop, so a gap
    // in the numbering does not hide later folders.
    for (int i = 1; i <= MaxRecentFolders; ++i) {
        const QString folder = ini.ReadString(RecentSection, RecentKeyPrefix + QString::number(i), QString());
        if (!folder.isEmpty() && !FRecent.contains(folder))
            FRecent.append(folder);
    }
}

void TfrmProjectFolderSidebar::SaveRecent() const
{
    TmtIniFile ini(TmtAppPaths::GetProjectMruListFileName());
    // The old section goes first, otherwise a shorter list would leave higher-numbered keys behind
    // to be read by the next LoadRecent.
    ini.EraseSection(RecentSection);
    for (int i = 0; i < FRecent.size(); ++i)
        ini.WriteString(RecentSection, RecentKeyPrefix + QString::number(i + 1), FRecent[i]);
    ini.TryUpdateFile();
}

// ---------------------------------------------------------------- maps of the folder

void TfrmProjectFolderSidebar::NewMap()
{
    if (FCurrProject.ProjectPath.isEmpty())
        return;
    QString name = GetLangStr(QStringLiteral("lngUntitled"));
    const bool ok = UiService().InputQuery(GetLangStr(QStringLiteral("lngCreateNewMap")),
        GetLangStr(QStringLiteral("lngInputFileName")) + QLatin1Char(':'), name);
    treeList->setFocus();
    if (!ok)
        return;
    const QString safe = SafeMapName(name);
    if (safe.isEmpty()) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("lngInvalidMapName")));
        return;
    }
    QString path = QDir(FCurrProject.ProjectPath).absolutePath() + QLatin1Char('/') + safe + MapExt;
    // Adjusts path in place, so everything below has to use path and not the name that was typed.
    MakeUniqueFileName(path);
    // Gives up only when the call reports failure and there is no file either; a file that exists
    // is listed in any case.
    if (!AppDocs().AddNewBlankDoc(true, path, false) && !QFileInfo::exists(path))
        return;
    auto* item = new TProjectItem(path);
    // Taken before the item is added, so it equals its coming index: with five maps present, the
    // new one gets position 5, the last.
    item->Position = FCurrProject.Items.Count();
    FCurrProject.Items.Add(item);
    // Recorded here so that the watcher's check finds the same names and does not reload the list
    // for the program's own new file.
    FWatchedNames.append(QFileInfo(path).fileName());
    FWatchedNames.sort();
    RefreshTree(false);
    SelectProjectItem(path);
}

void TfrmProjectFolderSidebar::RenameSelected()
{
    TProjectItem* item = SelectedItem();
    if (!item)
        return;
    QString name = FileNameOnly(item->FulllPath);
    if (!UiService().InputQuery(
            QString(), GetLangStr(QStringLiteral("lngEnterNewName")) + QLatin1Char(':'), name))
        return;
    const QString safe = SafeMapName(name);
    const QString oldPath = item->FulllPath;
    const QString newPath = QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + safe + MapExt;
    // An unchanged name ends quietly, without the error message that renaming a file onto itself
    // would bring.
    if (newPath == oldPath)
        return;
    // QFile::rename never replaces an existing file.
    if (safe.isEmpty() || !QFile::rename(oldPath, newPath)) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("lngFailedRenameFile")));
        return;
    }
    // The loaded map and the item learn the new path only after the rename on disk has succeeded,
    // so a failure leaves both on the old one.
    AppDocs().RenameLoadedMindMap(oldPath, newPath);
    item->FulllPath = newPath;
    FWatchedNames.replaceInStrings(QFileInfo(oldPath).fileName(), QFileInfo(newPath).fileName());
    FWatchedNames.sort();
    RefreshTree(false);
    SelectProjectItem(newPath);
}

void TfrmProjectFolderSidebar::DeleteSelected()
{
    TProjectItem* item = SelectedItem();
    if (!item)
        return;
    // Copied because the path is still needed after the item has been removed from the list.
    const QString path = item->FulllPath;
    if (!mtHelper->MsgBoxConfirm(GetLangStr(QStringLiteral("lngConfirmDeleteIt")) + QStringLiteral("\n\n")
            + QDir::toNativeSeparators(path)))
        return;
    TmtApp& app = TmtApp::Instance();
    // A loaded map is closed before its file goes to the trash. The list is touched only after
    // both steps succeed, so a refusal or failure leaves the row in place.
    if (app.Docs().IsDocLoaded(path) && !app.Docs().CloseMapByFilePath(path))
        return; // the map stayed open (a cancelled question)
    const int row = FCurrProject.Items.IndexOf(item);
    if (!QFile::moveToTrash(path)) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("lngFailedDeleteFile")) + QStringLiteral("\n")
            + QDir::toNativeSeparators(path));
        return;
    }
    FCurrProject.Items.Delete(row);
    FWatchedNames.removeAll(QFileInfo(path).fileName());
    RefreshTree(false);
    // The next row, else the one before.
    const int next = std::min(row, FCurrProject.Items.Count() - 1);
    if (next >= 0)
        SelectProjectItem(FCurrProject.Items.Items(next)->FulllPath);
}
