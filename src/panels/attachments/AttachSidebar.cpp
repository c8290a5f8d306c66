/*
 * Shows the attachments of the bound topic as rows of a grid and runs the commands that act on its
 * current row. The model keeps no copy: row count and cell texts are read straight from the
 * topic's list, so a change to that list has to be followed by a forced re-read. Menu actions, the
 * two icon columns and a double click all end in the Exec methods, which find their attachment
 * through the current row. Adding, renaming and deleting change the topic inside an update scope
 * on its map and refresh the grid afterwards. Dropped files go from dropEvent through DropFiles to
 * AddFile, one at a time.
 */
#include "panels/attachments/AttachSidebar.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtAttachOpenHandlerU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/links/mtLinkGridU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/richtext/mtRichTextUiU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int icAttachPencil = 0xF03EB;
constexpr int icAttachDelete = 0xF01B4;
constexpr int icAttachPlus = 0xF0415;
constexpr int icAttachOpen = 0xF03CC;
constexpr int icAttachClip = 0xF03E2;
constexpr int icAttachSave = 0xF0818; // content-save-outline
constexpr int icAttachRename = 0xF0455; // rename-box

TmtApp* AttachApp() { return TmtApp::AccessInstance(0); }

// Tells whether two paths lead to the same file on disk, even when they are spelled differently or
// one goes through a symbolic link.
bool SameFile(const QString& a, const QString& b)
{
    // An empty path names no file, so two empty paths do not match either.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Then only the spelling can be
    // compared, with the path made absolute and cleaned: /a/b/../c.txt equals /a/c.txt.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

// ------------------------------------------------------------------ model

TmtAttachModel::TmtAttachModel(QObject* aParent)
    : QAbstractTableModel(aParent)
{
}

void TmtAttachModel::Reset(TmmTopic* aTopic)
{
    // The full reset is needed even when the same topic is passed again, because the topic's list
    // may have changed without the view being told. It also drops the grid's current row.
    beginResetModel();
    FTopic = aTopic;
    endResetModel();
}

// Returns null for a row outside the list, for no topic and for a topic without a list, so callers
// can pass the row of an invalid index (-1) unchecked. The pointer belongs to the topic's list and
// must not be kept across a removal.
TmmAttachment* TmtAttachModel::Attachment(int aRow) const
{
    if (!FTopic || !FTopic->Attachments().GetAttachList() || aRow < 0
        || aRow >= FTopic->Attachments().GetAttachList()->Count())
        return nullptr;
    return FTopic->Attachments().GetAttachList()->Items(aRow);
}

int TmtAttachModel::rowCount(const QModelIndex& aParent) const
{
    // A table has no child rows, so a valid parent gives 0.
    if (aParent.isValid() || !FTopic || !FTopic->Attachments().GetAttachList())
        return 0;
    return FTopic->Attachments().GetAttachList()->Count();
}

int TmtAttachModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : ColumnCount;
}

QVariant TmtAttachModel::data(const QModelIndex& aIndex, int aRole) const
{
    // Looked up anew on each call, so a repaint shows the attachment's present name and type.
    const TmmAttachment* a = Attachment(aIndex.row());
    if (!a)
        return QVariant();
    switch (aIndex.column()) {
    case colIcon:
        if (aRole == Qt::DecorationRole) {
            const QIcon icon
                = QIcon::fromTheme(TmmSystemImages::IconName(TmmSystemImages::IndexByExt(a->GetFileExt())));
            // Without an icon theme: a paper clip.
            return icon.isNull() ? RichTextUi::Icon(icAttachClip) : icon;
        }
        break;
    case colFileName:
        if (aRole == Qt::DisplayRole)
            return a->FileName();
        // Qt shows a tooltip that looks like markup as rich text, so the name, which may hold any
        // characters, is passed through PlainToolTip.
        if (aRole == Qt::ToolTipRole)
            return TKzHtmlUtils::PlainToolTip(a->FileName());
        break;
    case colEdit:
        if (aRole == Qt::DecorationRole)
            return RichTextUi::Icon(icAttachPencil);
        // The text is shared with the menu action, where & marks the shortcut letter; in a tooltip
        // it would show as a plain character.
        if (aRole == Qt::ToolTipRole)
            return GetLangStr(QStringLiteral("s_AttachSidebar_Open")).remove(u'&');
        break;
    case colDel:
        if (aRole == Qt::DecorationRole)
            return RichTextUi::Icon(icAttachDelete);
        if (aRole == Qt::ToolTipRole)
            return GetLangStr(QStringLiteral("s_AttachSidebar_Delete")).remove(u'&');
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant TmtAttachModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    // The icon columns get an empty heading instead of the section number that Qt's default would
    // show.
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole)
        return aSection == colFileName ? GetLangStr(QStringLiteral("s_AttachSidebar_ColFileName"))
                                       : QString();
    return QVariant();
}

// ------------------------------------------------------------------ sidebar

TfrmAttachSidebar::TfrmAttachSidebar()
    : TfrmTopicListSidebar(nullptr)
    , FGrid(new TmtLinkGrid(this))
    , FModel(new TmtAttachModel(this))
    , FPopup(new QMenu(this))
{
    setObjectName(QStringLiteral("frmAttachSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_AttachSidebar_Caption")));
    setAcceptDrops(true);

    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setModel(FModel);
    FGrid->setToolTip(GetLangStr(QStringLiteral("s_Sidebar_GridHint")));
    FGrid->SetEmptyText(GetLangStr(QStringLiteral("lngNoAttachments")));
    FGrid->SetTextColumns({ TmtAttachModel::colFileName });
    QHeaderView* h = FGrid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    // Must come after setModel, since the header has no sections before that. The name column
    // takes the width that the fixed icon columns leave.
    h->setSectionResizeMode(TmtAttachModel::colFileName, QHeaderView::Stretch);
    // With drops refused by the grid and its viewport, Qt hands a drag over them to the nearest
    // parent that accepts drops, which is this sidebar.
    FGrid->setAcceptDrops(false);
    FGrid->viewport()->setAcceptDrops(false);

    const auto makeAction
        = [this](const char* aName, const QString& aKey, int aIcon, void (TfrmAttachSidebar::*aSlot)()) {
              auto* a = new QAction(RichTextUi::Icon(aIcon), GetLangStr(aKey), this);
              a->setObjectName(QLatin1String(aName));
              connect(a, &QAction::triggered, this, aSlot);
              return a;
          };
    actOpenSelected = makeAction("actOpenSelected", QStringLiteral("s_AttachSidebar_Open"), icAttachOpen,
        &TfrmAttachSidebar::ExecOpen);
    actOpenSelected->setToolTip(GetLangStr(QStringLiteral("s_AttachSidebar_OpenHint")));
    actSaveAs = makeAction(
        "actSaveAs", QStringLiteral("s_AttachSidebar_SaveAs"), icAttachSave, &TfrmAttachSidebar::ExecSaveAs);
    actAdd = makeAction(
        "actAdd", QStringLiteral("s_AttachSidebar_Add"), icAttachPlus, &TfrmAttachSidebar::ExecAdd);
    actAdd->setToolTip(GetLangStr(QStringLiteral("s_AttachSidebar_AddHint")));
    actRename = makeAction("actRename", QStringLiteral("s_AttachSidebar_Rename"), icAttachRename,
        &TfrmAttachSidebar::ExecRename);
    actDelete = makeAction("actDelete", QStringLiteral("s_AttachSidebar_Delete"), icAttachDelete,
        &TfrmAttachSidebar::ExecDelete);
    FPopup->setObjectName(QStringLiteral("pmGrid"));
    FPopup->addActions({ actOpenSelected, actSaveAs });
    FPopup->addSeparator();
    FPopup->addActions({ actAdd, actRename, actDelete });

    auto* buttons = new QHBoxLayout;
    for (QAction* a : { actSaveAs, actAdd }) {
        auto* b = new QToolButton(this);
        // Swaps the act prefix for btn: actSaveAs gives btnSaveAs.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FGrid, 1);
    layout->addLayout(buttons);

    connect(FGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex& aIndex) {
        if (aIndex.column() == TmtAttachModel::colEdit)
            ExecOpen();
        else if (aIndex.column() == TmtAttachModel::colDel)
            ExecDelete();
    });
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] { ExecOpen(); });
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        const QModelIndex idx = FGrid->indexAt(aPos);
        // The commands work on the current row, so the row under the pointer is made current
        // before the menu opens. A click below the last row leaves the current row as it was.
        if (idx.isValid())
            SelectRow(idx.row());
        UpdateActions();
        RunItemsAfterClose(FPopup);
        FPopup->popup(FGrid->viewport()->mapToGlobal(aPos));
    });
    // setModel creates the selection model, so this connection has to be made after it.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    // A reset clears the current row without emitting currentChanged, so the actions need this
    // second trigger to be switched off.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    ScaleControlsForCurrentDpi();
    setEnabled(false);
    UpdateActions();
}

TfrmAttachSidebar::~TfrmAttachSidebar() { Forget(this); }

QWidget* CreateAttachSidebarWidget() { return TfrmAttachSidebar::Instance(); }

// A null topic is allowed and leaves the grid empty.
void TfrmAttachSidebar::ShowListOf(TmmTopic* aTopic) { FModel->Reset(aTopic); }

void TfrmAttachSidebar::SetFocus()
{
    TfrmBaseSidebar::SetFocus();
    if (FGrid->isVisible() && FGrid->isEnabled())
        FGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmAttachSidebar::ScaleControlsForCurrentDpi()
{
    // Rows and icon columns share one scaled size, which keeps the icon cells square.
    FGrid->verticalHeader()->setDefaultSectionSize(ScaleControlSize(24));
    for (int c : { TmtAttachModel::colIcon, TmtAttachModel::colEdit, TmtAttachModel::colDel })
        FGrid->setColumnWidth(c, ScaleControlSize(24));
}

// A repaint is enough, because the model asks for its cell icons again on each call.
void TfrmAttachSidebar::UIThemeSwitched() { FGrid->viewport()->update(); }

// Goes by the current index, not by the selected cells; null when no row is current, as after a
// model reset.
TmmAttachment* TfrmAttachSidebar::SelectedAttachment() const
{
    const QModelIndex idx = FGrid->currentIndex();
    return idx.isValid() ? FModel->Attachment(idx.row()) : nullptr;
}

// A row outside the list gives an invalid index, which leaves the grid with no current row.
void TfrmAttachSidebar::SelectRow(int aRow)
{
    FGrid->setCurrentIndex(FModel->index(aRow, TmtAttachModel::colFileName));
}

void TfrmAttachSidebar::UpdateActions()
{
    const bool has = SelectedAttachment() != nullptr;
    for (QAction* a : { actOpenSelected, actSaveAs, actRename, actDelete })
        a->setEnabled(has);
    // Stays enabled without a topic, because ExecAdd answers that case with a message.
    actAdd->setEnabled(true);
}

void TfrmAttachSidebar::ExecOpen()
{
    TmmAttachment* a = SelectedAttachment();
    TMindMap* map = Topic() ? dynamic_cast<TMindMap*>(Topic()->GetDoc()) : nullptr;
    if (!a || !map)
        return;
    // An attachment that is already open is only reported, not opened a second time.
    if (a->IsOpened()) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("AttachAlreadyOpend")));
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        // The handler writes the copy into a private temporary folder under a
        // safe name and takes saved changes back into the map.
        TmmAttachOpenHandler::EnsureFor(map);
        map->OpenAttachment(a, false);
    } catch (...) {
        // The override cursor is a stack kept by the application, so it must be popped on the
        // failure path too, or the busy cursor would stay.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmAttachSidebar::ExecSaveAs()
{
    TmmAttachment* a = SelectedAttachment();
    if (!a)
        return;
    // The name from the map is only a proposal, reduced to a bare file name.
    const QString proposed = TmmTopicAttachments::SafeAttachmentBaseName(a->FileName());
    const QString ext = QFileInfo(proposed).suffix();
    // For plan.pdf this gives "*.pdf (*.pdf);;" ahead of the all-files entry; a name without a
    // suffix offers the all-files entry alone.
    QString filter = ext.isEmpty() ? QString() : QStringLiteral("*.%1 (*.%1);;").arg(ext);
    filter += GetLangStr(QStringLiteral("s_AllFilesFilter"));
    const QString start = QDir(TmtAppPaths::GetUserDocFolder(false)).filePath(proposed);
    const QString target = UiService().GetSaveFileName(
        GetLangStr(QStringLiteral("s_AttachSidebar_SaveAs")).remove(u'&'), start, filter);
    // An empty path means the person cancelled.
    if (target.isEmpty())
        return;
    if (!a->SaveToFile(target)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_AttachSidebar_CantSave"), { target }));
        return;
    }
    if (ImtLinkPanelServices* links = AppServices().LinkPanel)
        links->FileWritten(target);
}

void TfrmAttachSidebar::ExecAdd()
{
    TmtApp* app = AttachApp();
    if (!Topic()) {
        ShowSelectTopicFirst();
        return;
    }
    // The dialog call reports whether something was attached; the grid is re-read only then.
    if (app && app->Links().ShowAddAttachDlg(Topic()))
        ShowAttachmentListForSelectedTopic(true);
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmAttachSidebar::ExecRename()
{
    TmmAttachment* a = SelectedAttachment();
    if (!a || !Topic())
        return;
    // Remembered now because the re-read below clears the current row.
    const int row = FGrid->currentIndex().row();
    QString name = a->GetFileNameNoExt();
    if (mtHelper->MsgBoxRenameFile(name)) {
        // Only the part before the extension is offered for editing, and the old extension is put
        // back, so a rename cannot change the file type.
        a->SetFileName(name + a->GetFileExt());
        // The inner block ends the update scope before the grid is read again.
        if (TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc())) {
            TmtUpdateScope scope(map);
            Topic()->Changed(true);
        }
        ShowAttachmentListForSelectedTopic(true);
        SelectRow(row);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmAttachSidebar::ExecDelete()
{
    TmmAttachment* a = SelectedAttachment();
    if (!a || !Topic())
        return;
    if (!mtHelper->MsgBoxConfirm(
            GetLangStrFmt(QStringLiteral("s_AttachSidebar_CnfrmDel"), { a->FileName() })))
        return;
    bool removed = false;
    if (TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc())) {
        TmtUpdateScope scope(map);
        // The attachment pointer is not used after this line; the grid still counts the old rows
        // until the re-read below.
        removed = Topic()->Attachments().RemoveAttachment(a);
    }
    ShowAttachmentListForSelectedTopic(true);
    // Once the last attachment is gone the panel has nothing to list and is hidden.
    if (removed && !Topic()->Attachments().HasAttachments())
        HidePanel();
}

// Does not refresh the grid; the caller does that once it has finished adding.
bool TfrmAttachSidebar::AddFile(const QString& aPath)
{
    if (!Topic())
        return false;
    // A map cannot be attached to itself. This is checked before anything is read from disk.
    if (SameFile(aPath, Topic()->GetMindMapFilePath())) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_CantAttachSelfMap")));
        return false;
    }
    if (!TmmAttachment::CheckCanLoadFile(aPath, true, true))
        return false;
    auto attach = std::make_unique<TmmAttachment>();
    attach->SetFileName(QFileInfo(aPath).fileName());
    if (!attach->LoadFromFile(aPath))
        return false;
    AddLinkHistory(ImtLinkPanelServices::hAttachments, aPath);
    TMindMap* map = dynamic_cast<TMindMap*>(Topic()->GetDoc());
    if (!map)
        return false;
    TmtUpdateScope scope(map);
    // release hands the attachment over to the topic; until here every early return frees it
    // through the unique_ptr.
    return Topic()->Attachments().AddAttachment(attach.release());
}

bool TfrmAttachSidebar::DropFiles(const QStringList& aPaths)
{
    bool added = false;
    // AddFile stands first on purpose: with "added || AddFile(p)" the files after the first
    // success would be skipped.
    for (const QString& p : aPaths)
        added = AddFile(p) || added;
    ShowAttachmentListForSelectedTopic(true);
    return added;
}

void TfrmAttachSidebar::dragEnterEvent(QDragEnterEvent* aEvent)
{
    if (Topic() && aEvent->mimeData()->hasUrls()) {
        // Forcing a copy keeps the source program from deleting its file when it proposed a move.
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TfrmAttachSidebar::dragMoveEvent(QDragMoveEvent* aEvent)
{
    if (Topic() && aEvent->mimeData()->hasUrls()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TfrmAttachSidebar::dropEvent(QDropEvent* aEvent)
{
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
    QStringList files;
    // Any kind of URL passes the drag check, so web links are filtered out here; a drop with only
    // such links adds nothing.
    for (const QUrl& url : aEvent->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    DropFiles(files);
}
