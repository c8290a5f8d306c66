/*
 * Shows the picture library as a tree of folders above a view of thumbnails, and puts the clicked
 * picture on the selected topics. The tree's current node decides the folder: its change signal
 * leads to LoadImagesOfSelectedFolder, and code that blocks that signal has to call the method
 * itself. A search fills the same view with files from the keyword index instead. Deleting
 * pictures or categories also removes their rows from that index, which is why it is opened before
 * any file goes. UpdateActions sets what the menus and buttons allow after such changes.
 */
#include "panels/imagelib/ImageSidebarForm.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mtBitmap32U.h"
#include "panels/imagelib/ImgKeywordMgrU.h"
#include "panels/imagelib/mtLibraryFoldersU.h"
#include "panels/imagelib/mtLibrarySidebarU.h"
#include "panels/imagelib/mtThumbnailViewU.h"
#include "panels/richtext/mtRichTextUiU.h"
#include "platform/mtIniFileU.h"
#include "platform/mtPictureReaderU.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using LibrarySidebar::ReturnFocusToMap;
using LibrarySidebar::ShowInfo;
using LibrarySidebar::TBusy;

namespace {

constexpr int kIconFolder = 0xF024B; // folder
constexpr int kIconAdd = 0xF0415; // plus

// The last part of a folder path ("/a/Images/" gives "Images").
QString LastPart(const QString& aPath)
{
    // Trailing slashes go first, or the part after the last one would be empty. The size test
    // keeps a lone "/" from being emptied, and its last part is the empty string; a path without
    // any slash comes back whole.
    QString p = aPath;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The hint file of a picture: the same name with ".txt".
QString HintFileOf(const QString& aFile)
{
    // Only the last extension is replaced: "sun.old.png" leads to "sun.old.txt".
    const QFileInfo fi(aFile);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".txt");
}

// A thumbnail of a picture file within aMax, made on a worker thread: read
// by the bounded reader, within the bounds of a topic's picture (what a
// click on it makes of it), in any format Qt reads.
QImage LoadPictureThumbnail(const QString& aFile, const QSize& aMax)
{
    // The limit handed to the reader is 268,435,456 bytes. The multiplication is done in 64 bits
    // because of the LL on its first factor.
    constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
    const QImage img = TmtPictureReader::ReadFileWithin(
        aFile, MaxFileBytes, TmtBitmap32::MaxSide, TmtBitmap32::MaxPixels, aMax, {});
    if (img.isNull())
        return img;
    // Premultiplied ARGB is a format Qt paints quickly, so the conversion is paid for once on the
    // worker instead of at each repaint. A null image has already been returned above.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Category rows are at least aHeight pixels high.
class TCategoryRowDelegate : public QStyledItemDelegate {
public:
    TCategoryRowDelegate(int aHeight, QObject* aParent)
        : QStyledItemDelegate(aParent)
        , FHeight(aHeight)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(aOption, aIndex);
        // The height is a minimum, not a fixed value: with FHeight 29, a style that asks for 20
        // gets 29, and one that asks for 34 because of a larger font keeps 34.
        return QSize(s.width(), std::max(s.height(), FHeight));
    }

private:
    int FHeight;
};

// A category node: the folder path, the display name, the text it shows.
QTreeWidgetItem* NewCategoryItem(const QString& aPath, const QString& aDisplayName, const QString& aText)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, TfrmImageSidebar::PathRole, aPath);
    item->setData(0, TfrmImageSidebar::DisplayNameRole, aDisplayName);
    item->setText(0, aText);
    // Made when the first node is created and then shared by later nodes, so filling a large tree
    // does not draw the icon for each folder.
    static const QIcon folder = RichTextUi::Icon(kIconFolder);
    item->setIcon(0, folder);
    return item;
}

bool IsValidCategoryName(const QString& aName)
{
    // The two dot names are tested apart because they name existing folders: mkpath on a path
    // ending in ".." would succeed without making anything new below the parent.
    return TmtHelperFiles::IsValidFileName(aName) && aName != QLatin1String(".")
        && aName != QLatin1String("..");
}

} // namespace

// ------------------------------------------------------------------ life cycle

TfrmImageSidebar::TfrmImageSidebar()
    : TfrmBaseSidebar(nullptr)
    , FTopPanel(new QWidget(this))
    , FAddButton(new QToolButton(FTopPanel))
    , FSearch(new QLineEdit(FTopPanel))
    , FSearchButton(new QToolButton(FTopPanel))
    , FSplitter(new QSplitter(Qt::Vertical, this))
    , FTree(new QTreeWidget(FSplitter))
    , FViewer(new TmtThumbnailView(ScaleControlSize(82), &LoadPictureThumbnail, FSplitter))
    , FViewerMenu(new QMenu(this))
    , FTreeMenu(new QMenu(this))
    , FReactions(FViewer, QStringLiteral("s_ImageSidebarForm_StartupHint"))
{
    setObjectName(QStringLiteral("frmImageSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_ImageSidebarForm_Caption")));

    FTopPanel->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(FTopPanel);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    FAddButton->setObjectName(QStringLiteral("btnAdd"));
    FAddButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FAddButton->setAutoRaise(true);
    FSearch->setObjectName(QStringLiteral("edtSearch"));
    FSearch->setPlaceholderText(QStringLiteral("search..."));
    FSearch->setToolTip(QStringLiteral("Type keyword and press ENTER"));
    FSearch->setClearButtonEnabled(false);
    // eventFilter handles the focus and the Escape key of this box, and clicks on the splitter
    // handle watched below.
    FSearch->installEventFilter(this);
    FSearchButton->setObjectName(QStringLiteral("btnSearch"));
    FSearchButton->setAutoRaise(true);
    top->addWidget(FAddButton);
    top->addWidget(FSearch, 1);
    top->addWidget(FSearchButton);

    FTree->setObjectName(QStringLiteral("imagesCat"));
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(true);
    FTree->setUniformRowHeights(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->setToolTip(QStringLiteral("Click to select the category.\n\nRight click for more options."));
    FTree->setIconSize(QSize(ScaleControlSize(20), ScaleControlSize(20)));
    FTree->setItemDelegate(new TCategoryRowDelegate(ScaleControlSize(29), FTree));

    FViewer->setObjectName(QStringLiteral("imagesViewer"));
    FViewer->setToolTip(QStringLiteral("Right click for more options"));
    FViewer->SetNameFilters(PictureNameFilters());
    // Set before BuildCategoryTree loads the first folder at the end of this constructor.
    FViewer->SetLibraryRoot(LibraryRoot());
    FViewer->SetHintProvider([this](const QString& aFile) { return ThumbnailHint(aFile); });
    FViewer->SetPopupMenu(FViewerMenu);

    FSplitter->setObjectName(QStringLiteral("splitter"));
    FSplitter->setChildrenCollapsible(true);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 2);
    FSplitter->handle(1)->setToolTip(QStringLiteral("Click to show/hide the image categories window"));
    // In a QSplitter, handle 1 is the one between the first and second widget; handle 0 stays
    // hidden.
    FSplitter->handle(1)->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTopPanel);
    layout->addWidget(FSplitter, 1);

    // Comes before the connections and the first UpdateActions call, which uses the actions
    // without a null test.
    CreateActions();

    // The one place where choosing a category loads its pictures, whether the mouse, the keyboard
    // or setCurrentItem changed it.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this] {
        LoadImagesOfSelectedFolder();
        UpdateActions();
    });
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        // The menu's commands work on the current node, so the node under the pointer is made
        // current first. A click on empty space keeps the present one.
        if (QTreeWidgetItem* item = FTree->itemAt(aPos))
            FTree->setCurrentItem(item);
        UpdateActions();
        RunItemsAfterClose(FTreeMenu);
        FTreeMenu->exec(FTree->viewport()->mapToGlobal(aPos));
    });
    connect(FViewer, &TmtThumbnailView::CellReleased, this, &TfrmImageSidebar::OnCellReleased);
    // Enter goes through the action rather than straight to AddToTopic, so it obeys the same
    // conditions as the menu. The states are brought up to date first, because the topic selection
    // may have changed since they were last set.
    connect(FViewer, &TmtThumbnailView::EnterPressed, this, [this] {
        UpdateActions();
        if (QAction* a = ActionByName(QStringLiteral("actAddToTopic")); a && a->isEnabled())
            a->trigger();
    });
    connect(FViewer, &TmtThumbnailView::SelectionChanged, this, &TfrmImageSidebar::UpdateActions);
    connect(FViewerMenu, &QMenu::aboutToShow, this, &TfrmImageSidebar::UpdateActions);
    connect(FTreeMenu, &QMenu::aboutToShow, this, &TfrmImageSidebar::UpdateActions);
    connect(FSearch, &QLineEdit::returnPressed, this, &TfrmImageSidebar::SearchImages);

    // Hides the whole top row, the add button with the search box, when there is no keyword index.
    // Adding files stays possible through both menus.
    FTopPanel->setVisible(TImgKeywordMgr::IsIndexAvailable());
    BuildCategoryTree();
    UpdateActions();
}

TfrmImageSidebar::~TfrmImageSidebar()
{
    Forget(this);
    TImgKeywordMgr::ReleaseInstance();
}

// The slash at the end matters: the root is cut off the front of paths by its length, and what is
// left must not begin with a slash.
QString TfrmImageSidebar::LibraryRoot() { return TmtLibraryFolders::ImagesFolder() + QLatin1Char('/'); }

QStringList TfrmImageSidebar::PictureNameFilters()
{
    // Built on the first call and kept for later ones. A format that Qt lists as "png" becomes
    // "*.png"; the view and the dialog for adding files share the list.
    static const QStringList filters = [] {
        QStringList out;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            out << QStringLiteral("*.") + QString::fromLatin1(f);
        return out;
    }();
    return filters;
}

void TfrmImageSidebar::CreateActions()
{
    const auto add = [this](const QString& aName, const QString& aCaption, auto aSlot) {
        auto* a = new QAction(aCaption, this);
        a->setObjectName(aName);
        connect(a, &QAction::triggered, this, aSlot);
        return a;
    };
    QAction* toTopic
        = add(QStringLiteral("actAddToTopic"), QStringLiteral("Add To &Topic"), [this] { AddToTopic(); });
    QAction* addFile = add(QStringLiteral("actAddFileToLib"), QStringLiteral("&Add File To Library..."),
        [this] { AddFileToLibrary(); });
    addFile->setToolTip(QStringLiteral("Add new image to the library from disk"));
    addFile->setIcon(RichTextUi::Icon(kIconAdd));
    QAction* edit = add(QStringLiteral("actEditWithDefaultEditor"),
        QStringLiteral("&Edit With Default Editor"), [this] { EditWithDefaultEditor(); });
    QAction* refresh = add(QStringLiteral("actRefresh"), QStringLiteral("&Refresh"), [this] {
        FViewer->Reload();
        UpdateActions();
    });
    QAction* del = add(QStringLiteral("actDelete"), QStringLiteral("&Delete"), [this] { DeletePictures(); });
    QAction* addCat
        = add(QStringLiteral("actAddCategory"), QStringLiteral("&Add Category"), [this] { AddCategory(); });
    QAction* delCat = add(QStringLiteral("actDeleteCategory"), QStringLiteral("&Delete Category"),
        [this] { DeleteCategory(); });
    QAction* search = add(QStringLiteral("actSearch"), QStringLiteral("Search"), [this] { SearchImages(); });
    search->setToolTip(QStringLiteral("Click to start search"));
    search->setIcon(RichTextUi::Icon(RichTextUi::icFind));

    // Adding a file and refreshing appear in both menus as the same action objects, so one enabled
    // state serves both places.
    FViewerMenu->addActions({ toTopic, addFile, edit, refresh, del });
    FTreeMenu->addActions({ addFile, addCat, delCat, refresh });
    // As a default action it gives the button its icon, tooltip and enabled state, so
    // UpdateActions needs no code for the buttons.
    FAddButton->setDefaultAction(addFile);
    FAddButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FSearchButton->setDefaultAction(search);
    FSearchButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* TfrmImageSidebar::ActionByName(const QString& aName) const
{
    // Returns the first match or null. It works because CreateActions makes each action a direct
    // child of this form and names it.
    for (QAction* a : findChildren<QAction*>(aName, Qt::FindDirectChildrenOnly))
        return a;
    return nullptr;
}

void TfrmImageSidebar::UpdateActions()
{
    TmtApp& app = TmtApp::Instance();
    const bool current = CurrentThumbnail() >= 0;
    const bool topic = app.OneOrMoreTopicsSelected();
    QTreeWidgetItem* cat = FocusedCategory();
    ActionByName(QStringLiteral("actAddToTopic"))->setEnabled(current && topic);
    ActionByName(QStringLiteral("actAddFileToLib"))->setEnabled(cat != nullptr);
    ActionByName(QStringLiteral("actEditWithDefaultEditor"))->setEnabled(current && topic);
    ActionByName(QStringLiteral("actDelete"))->setEnabled(current);
    ActionByName(QStringLiteral("actAddCategory"))->setEnabled(cat != nullptr);
    // Only the library root has no parent, so this keeps the library folder itself from being
    // deleted.
    ActionByName(QStringLiteral("actDeleteCategory"))->setEnabled(cat && cat->parent());
}

// ------------------------------------------------------------------ categories

void TfrmImageSidebar::BuildCategoryTree()
{
    // Clearing the tree and setting the current node would each announce a change of category.
    // With the signals blocked the folder is loaded once, by the call at the end.
    const QSignalBlocker block(FTree);
    FTree->clear();
    const QString root = LibraryRoot();
    // The root node's path ends with a slash while the paths of the nodes below it do not. Code
    // that joins a name to a node's path must allow for both.
    QTreeWidgetItem* rootItem = NewCategoryItem(root, QString(), LastPart(root));
    FTree->addTopLevelItem(rootItem);
    AddChildFolders(rootItem, root);
    rootItem->setExpanded(true);
    FTree->setCurrentItem(rootItem);
    LoadImagesOfSelectedFolder();
}

// aPath must end with a slash, as folder names are appended to it directly; the recursive call
// adds one for the next level.
void TfrmImageSidebar::AddChildFolders(QTreeWidgetItem* aParent, const QString& aPath)
{
    const QStringList dirs
        = QDir(aPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& d : dirs) {
        const QString path = aPath + d;
        // A linked folder counts only when it stays in the library and is not
        // one of the folders it is in (which would never end).
        if (QFileInfo(path).isSymLink()) {
            // Real paths are compared, each with a slash at its end. In /lib/A/B/ a link to /lib/A
            // is skipped, since "/lib/A/B/" starts with "/lib/A/". The slash keeps a folder such
            // as /lib/Ab from counting as part of /lib/A.
            const QString here = QFileInfo(aPath).canonicalFilePath() + QLatin1Char('/');
            if (!TmtLibraryFolders::IsInside(LibraryRoot(), path)
                || here.startsWith(QFileInfo(path).canonicalFilePath() + QLatin1Char('/')))
                continue;
        }
        QTreeWidgetItem* item = NewCategoryItem(path, d, d);
        aParent->addChild(item);
        AddChildFolders(item, path + QLatin1Char('/'));
    }
}

QTreeWidgetItem* TfrmImageSidebar::FocusedCategory() const { return FTree->currentItem(); }

void TfrmImageSidebar::UpdateImageCategoryNames()
{
    if (FTree->topLevelItemCount() == 0)
        return;
    QString namesFile;
    try {
        namesFile = TmtAppPaths::GetImagesFolderNamesFileName();
    } catch (const Exception&) {
        namesFile.clear(); // the language has a names file, the library has not
    }
    std::unique_ptr<TmtIniFile> ini;
    if (!namesFile.isEmpty() && QFileInfo::exists(namesFile))
        ini = std::make_unique<TmtIniFile>(namesFile);
    QTreeWidgetItem* root = FTree->topLevelItem(0);
    const QString rootPath = root->data(0, PathRole).toString();
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* aItem) {
        const QString path = aItem->data(0, PathRole).toString();
        QString name;
        if (ini) {
            // With the root /lib/Images/, the folder /lib/Images/Cars/Old is looked up as
            // "Cars\Old", while the root itself has the fixed key "Images".
            QString key = aItem == root ? QStringLiteral("Images") : path.mid(rootPath.size());
            key.replace(QLatin1Char('/'), QLatin1Char('\\')); // the file keeps the Windows form
            name = ini->ReadString(QStringLiteral("Folder Names"), key, QString());
        } else {
            name = LastPart(path);
        }
        aItem->setData(0, DisplayNameRole, name);
        // A folder the names file does not mention shows its own name, while its DisplayNameRole
        // stays empty.
        aItem->setText(0, name.isEmpty() ? LastPart(path) : name);
        for (int i = 0; i < aItem->childCount(); ++i)
            visit(aItem->child(i));
    };
    visit(root);
    FTree->viewport()->update();
}

void TfrmImageSidebar::LoadImagesOfSelectedFolder()
{
    QTreeWidgetItem* item = FTree->currentItem();
    if (!item)
        return;
    // Painting is held back while the view changes folders. There must be no return between the
    // two calls, or the view would stay frozen.
    FViewer->setUpdatesEnabled(false);
    FViewer->SetFolder(item->data(0, PathRole).toString());
    FViewer->setUpdatesEnabled(true);
}

void TfrmImageSidebar::AddCategory()
{
    QTreeWidgetItem* parent = FocusedCategory();
    if (!parent)
        return;
    QString name;
    if (!UiService().InputQuery(GetLangStr(QStringLiteral("s_ImageSidebarForm_AddCategory")),
            GetLangStr(QStringLiteral("s_ImageSidebarForm_InputCategoryName")), name))
        return;
    // Blanks around the name are dropped before the folder is made, and a name of blanks alone
    // ends the command without a message.
    name = name.trimmed();
    if (name.isEmpty())
        return;
    QString parentPath = parent->data(0, PathRole).toString();
    if (!parentPath.endsWith(QLatin1Char('/')))
        parentPath += QLatin1Char('/');
    // The name is checked before mkpath in the same condition, so a refused name does not reach
    // the disk. Both failures give the same message.
    const QString path = parentPath + name;
    // A name is one folder below the focused one: no separators, no "..".
    if (!IsValidCategoryName(name) || !QDir().mkpath(path)) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_ImageSidebarForm_InvalidCategoryName")));
        return;
    }
    // mkpath also succeeds for a folder that exists, so a node for this path may be here already;
    // adding another would show the folder twice.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, PathRole).toString() == path) {
            parent->setExpanded(true);
            return; // the folder was there already
        }
    parent->addChild(NewCategoryItem(path, QString(), name));
    FTree->expandRecursively(FTree->indexFromItem(parent));
}

void TfrmImageSidebar::DeleteCategory()
{
    QTreeWidgetItem* item = FocusedCategory();
    if (!item || !item->parent())
        return;
    if (!mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_ImageSidebarForm_AreYouSureToDelAll_Imgs"))))
        return;
    const QString path = item->data(0, PathRole).toString();
    const QString root = FTree->topLevelItem(0)->data(0, PathRole).toString();
    const bool indexed = TImgKeywordMgr::IsIndexAvailable();
    // Declared outside the try block so that the handlers can tell an error before the folder went
    // from one after it.
    bool removed = false;
    try {
        // Ends with the try block, so the message boxes in the handlers and below come up after
        // the busy state is over.
        TBusy busy;
        // The index must be usable before any file goes, so files and rows
        // never part ways because of it.
        if (indexed)
            TImgKeywordMgr::Instance()->OpenIndexDb();
        removed = QDir(path).removeRecursively();
        // Index paths are relative to the root, and the slash marks a folder: "Cars/" is not the
        // beginning of "Cars2/a.png".
        if (removed && indexed)
            TImgKeywordMgr::Instance()->DeleteFiles(path.mid(root.size()) + QLatin1Char('/'));
    } catch (const EAbort&) {
        return; // the missing index was reported
    } catch (const Exception& e) {
        if (!removed) {
            mtHelper->MsgBoxErr(e.Message());
            return;
        }
        // No return here: the folder is gone from the disk, so its node must still leave the tree
        // below.
        mtHelper->MsgBoxErr(e.Message()); // the folder went; its rows stay and are skipped by searches
    }
    if (!removed) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_ImageSidebarForm_FailedDeleteCat")));
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int idx = parent->indexOfChild(item);
    // Picks the node to go to next. Of the children A, B and C, deleting B leads to A and deleting
    // A leads to B; deleting an only child leads to the parent.
    QTreeWidgetItem* next = idx > 0      ? parent->child(idx - 1)
        : idx + 1 < parent->childCount() ? parent->child(idx + 1)
                                         : parent;
    {
        const QSignalBlocker block(FTree);
        FTree->setCurrentItem(next);
        delete item;
    }
    // Needed because the signal that normally loads the folder was blocked while the node was
    // replaced.
    LoadImagesOfSelectedFolder();
    UpdateActions();
    ShowInfo(GetLangStr(QStringLiteral("s_ImageSidebarForm_CatDeleted")));
}

// ------------------------------------------------------------------ pictures

int TfrmImageSidebar::CurrentThumbnail() const
{
    const int row = FViewer->SelectedRow();
    if (row < 0)
        return -1;
    return FViewer->IsRowSelected(row) || FViewer->HotRow() == row ? row : -1;
}

QString TfrmImageSidebar::ThumbnailHint(const QString& aFile) const
{
    // The text beside the picture wins, read up to 65,536 bytes as UTF-8. An empty text file gives
    // an empty hint; the file name is used only when the text file is missing or cannot be opened.
    QFile hint(HintFileOf(aFile));
    if (hint.exists() && hint.open(QIODevice::ReadOnly))
        return QString::fromUtf8(hint.read(64 * 1024)).trimmed();
    return QFileInfo(aFile).completeBaseName() + QStringLiteral("\n\n")
        + GetLangStr(QStringLiteral("s_IconSidebarForm_FixedHint"));
}

void TfrmImageSidebar::OnCellReleased(int aRow, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers)
{
    Q_UNUSED(aRow);
    if (aButton != Qt::LeftButton || FReactions.LastButton() != Qt::LeftButton
        || (aModifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    // Without a current thumbnail AddToTopic only returns the focus to the map. The message is
    // kept for a click on a picture while no topic is selected in the map view.
    if (TmtApp::Instance().OneOrMoreTopicsSelectedOnMindMapView() || CurrentThumbnail() < 0)
        AddToTopic();
    else
        ShowInfo(GetLangStr(QStringLiteral("s_SelectATopicInMMViewFirst")));
}

bool TfrmImageSidebar::AllSelectedTopicsShow(const TmmTopicImage& aImage)
{
    const TMindMap* map = TmtApp::Instance().ActiveMindMap();
    if (!map)
        return false;
    const std::unique_ptr<TmmTopicList> topics = map->GetSelectedTopics();
    if (topics->Count() == 0)
        return false;
    // The tests run from cheap to costly: missing pictures, then the sizes, and the pixels only
    // when the sizes agree. One topic that differs settles the answer.
    for (qsizetype i = 0; i < topics->Count(); ++i) {
        const TmmTopicImage* shown = topics->Items(i)->GetImage();
        if (!shown || !shown->Bitmap() || !aImage.Bitmap() || shown->Width() != aImage.Width()
            || shown->Height() != aImage.Height() || shown->Bitmap()->Image() != aImage.Bitmap()->Image())
            return false;
    }
    return true;
}

void TfrmImageSidebar::AddToTopic()
{
    TmtApp& app = TmtApp::Instance();
    const int row = CurrentThumbnail();
    if (app.OneOrMoreTopicsSelectedOnMindMapView() && row >= 0) {
        const QString file = FViewer->FileAt(row);
        if (QFileInfo(file).isFile()) {
            // Loading comes first, because the comparison with the topics' pictures needs the
            // decoded pixels. A file that cannot be loaded is noted as unreadable and changes no
            // topic.
            TmmTopicImage image;
            if (!image.LoadFromFile(file))
                FReactions.Unreadable().Add(file);
            // A picture that every selected topic shows already (the click
            // that chose it in the view put it there) changes nothing: it
            // makes no step of the undo.
            else if (!AllSelectedTopicsShow(image))
                app.Icons().AddImageToTopic(&image);
        } else {
            mtHelper->MsgBoxErr(
                GetLangStrFmt(QStringLiteral("s_ImageSidebarForm_FileDoseNotExist"), { file }));
        }
    }
    ReturnFocusToMap();
}

void TfrmImageSidebar::AddFileToLibrary()
{
    QTreeWidgetItem* cat = FocusedCategory();
    if (!cat)
        return;
    // Qt separates the dialog's filters by ";;" and the patterns within one by blanks, as in
    // "Pictures (*.png *.jpg);;All Files (*)".
    QString filter = QStringLiteral("Pictures (") + PictureNameFilters().join(QLatin1Char(' '))
        + QStringLiteral(");;All Files (*)");
    const QStringList files = UiService().GetOpenFileNames(
        QStringLiteral("Add File To Library"), TmtAppPaths::GetUserDocFolder(false), filter);
    if (files.isEmpty())
        return;
    QString folder = cat->data(0, PathRole).toString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList failed;
    // Copying goes on after a failure; the paths that failed are listed in one message, and the
    // folder is loaded again either way.
    for (const QString& f : files)
        if (!TmtHelperFiles::CopyFile(f, folder + QFileInfo(f).fileName()))
            failed << f;
    if (!failed.isEmpty())
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_ImageSidebarForm_FailedCopying")) + QLatin1Char('\n')
            + failed.join(QLatin1Char('\n')));
    LoadImagesOfSelectedFolder();
    UpdateActions();
}

void TfrmImageSidebar::EditWithDefaultEditor()
{
    const int row = CurrentThumbnail();
    if (row < 0)
        return;
    const QString file = FViewer->FileAt(row);
    // Stays false when the file is gone or ShellOpen returns 32 or less. The inner block ends the
    // busy state before the message is shown.
    bool opened = false;
    {
        TBusy busy;
        // The desktop's application for the picture's type.
        if (QFileInfo(file).isFile())
            opened = ShellOpen(file, false, false) > 32;
    }
    ShowInfo(GetLangStr(opened ? QStringLiteral("s_ImageSidebarForm_RefreshImgAfterEdit")
                               : QStringLiteral("s_ImageSidebarForm_UnableToEditImage")));
}

void TfrmImageSidebar::DeletePictures()
{
    if (CurrentThumbnail() < 0)
        return;
    if (!mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_ImageSidebarForm_AreYouSureToDel"))))
        return;
    const bool indexed = TImgKeywordMgr::IsIndexAvailable();
    // Kept apart from the deletion below so that each error here can simply return: at this point
    // no file has been touched.
    try {
        // The index must be usable before any file goes.
        if (indexed)
            TImgKeywordMgr::Instance()->OpenIndexDb();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        mtHelper->MsgBoxErr(e.Message());
        return;
    }
    const QString root = LibraryRoot();
    QStringList deletedNames;
    QStringList relative;
    for (const QString& file : FViewer->SelectedFiles()) {
        if (QFileInfo::exists(file) && QFile::remove(file))
            deletedNames << QFileInfo(file).completeBaseName();
        // The hint text belongs to the picture and goes with it; a picture without one is normal.
        const QString hint = HintFileOf(file);
        if (QFileInfo::exists(hint))
            QFile::remove(hint);
        // The index is given paths relative to the library: with the root /lib/Images/, the file
        // /lib/Images/Cars/a.png becomes "Cars/a.png". A path that does not start with the root is
        // passed on whole.
        relative << (file.startsWith(root, Qt::CaseInsensitive) ? file.mid(root.size()) : file);
    }
    if (indexed)
        TImgKeywordMgr::Instance()->DeleteFiles(relative);
    FViewer->Reload();
    UpdateActions();
    if (!deletedNames.isEmpty())
        ShowInfo(deletedNames.join(QStringLiteral(", ")),
            GetLangStr(QStringLiteral("s_ImageSidebarForm_ImageSDeleted")));
}

// ------------------------------------------------------------------ search

void TfrmImageSidebar::SearchImages()
{
    // The trimmed text is written back so the box shows what is searched for. Blanks alone start
    // no search and leave the view as it is.
    const QString text = FSearch->text().trimmed();
    FSearch->setText(text);
    if (!text.isEmpty()) {
        TBusy busy;
        // Painting stops before the old thumbnails are cleared and resumes after the results are
        // set. Both handlers below fall through, so the call that resumes it is still reached.
        FViewer->setUpdatesEnabled(false);
        FSearchResults.clear();
        FViewer->Clear();
        bool found = false;
        bool cut = false;
        try {
            found = TImgKeywordMgr::Instance()->SearchKeyword(
                LibraryRoot(), text, FSearchResults, nullptr, &cut);
        } catch (const EAbort&) {
            // the missing index was reported
        } catch (const Exception& e) {
            mtHelper->MsgBoxErr(e.Message());
        }
        // The results replace the folder's pictures in the view while the tree keeps its current
        // category.
        if (found)
            FViewer->SetFiles(FSearchResults);
        FViewer->setUpdatesEnabled(true);
        if (!found)
            ShowInfo(GetLangStr(QStringLiteral("s_ImageSidebarForm_NoImgFound")));
        else if (cut)
            ShowInfo(
                GetLangStrFmt(QStringLiteral("s_ImageSidebarForm_SearchCut"), { FSearchResults.size() }));
        UpdateActions();
    }
    FSearch->selectAll();
}

// Serves two watched objects. In the search box it handles focus and Escape. On the splitter
// handle it compares the pointer's screen position at press and release: with a drag distance of
// 10, a move of 3 across and 4 down counts 7 and is still a click, while 6 and 5 count 11 and are
// a drag.
bool TfrmImageSidebar::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FSearch) {
        if (aEvent->type() == QEvent::FocusIn) {
            // Selecting is put off until the event loop runs again, because the mouse press that
            // gives the focus would set the cursor afterwards and undo the selection. With FSearch
            // as context, the call is dropped if the box is destroyed first.
            QTimer::singleShot(0, FSearch, [this] { FSearch->selectAll(); });
            // Opening the index as soon as the box gets the focus brings up a problem with it
            // before a keyword is typed.
            try {
                TImgKeywordMgr::Instance()->OpenIndexDb();
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                mtHelper->MsgBoxErr(e.Message());
            }
        } else if (aEvent->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) {
            // Escape works in two steps: it first empties the box, and in an empty box it moves
            // the focus to the map. Returning true keeps the key from reaching anything else.
            if (!FSearch->text().isEmpty())
                FSearch->clear();
            else
                AppViews().FocusWorkingMap();
            return true;
        }
    } else if (aWatched == FSplitter->handle(1)) {
        // A click (a press and release without dragging) shows or hides the categories.
        if (aEvent->type() == QEvent::MouseButtonPress)
            FHandlePressPos = QCursor::pos();
        else if (aEvent->type() == QEvent::MouseButtonRelease
            && (QCursor::pos() - FHandlePressPos).manhattanLength() < QApplication::startDragDistance())
            ToggleCategories();
    }
    // Events of the splitter handle are passed on as well, so dragging it still resizes the panes.
    return TfrmBaseSidebar::eventFilter(aWatched, aEvent);
}

// ------------------------------------------------------------------ shared

void TfrmImageSidebar::ToggleCategories()
{
    const QList<int> sizes = FSplitter->sizes();
    // The sum of both panes stays the same. Sizes of 300 and 600 become 0 and 900, and the next
    // click gives 300 and 600 again. The second size is the rest after the division, so a total of
    // 100 splits into 33 and 67 without losing a pixel. A height the user had dragged to is not
    // remembered.
    const int total = sizes.value(0) + sizes.value(1);
    if (sizes.value(0) > 0)
        FSplitter->setSizes({ 0, total });
    else
        FSplitter->setSizes({ total / 3, total - total / 3 });
}

void TfrmImageSidebar::UIThemeSwitched()
{
    const QPalette app = QApplication::palette();
    // Starts from the widget's own palette so that only the named colours change. Both lists take
    // the window colour as their background and so blend in with the panel around them.
    QPalette tree = FTree->palette();
    tree.setColor(QPalette::Text, app.color(QPalette::WindowText));
    tree.setColor(QPalette::Base, app.color(QPalette::Window));
    FTree->setPalette(tree);
    QPalette view = FViewer->palette();
    view.setColor(QPalette::Base, app.color(QPalette::Window));
    FViewer->setPalette(view);
}
