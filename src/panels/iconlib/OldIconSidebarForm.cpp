/*
 * Shows a folder of .ico files as cells and puts the clicked one on the selected topics or takes
 * it off. Clicks arrive through OnCellReleased, menu commands through the actions made in
 * CreateActions, and both meet in AddToTopic. The file commands work on the disk first and then
 * read the folder again, so the view follows the files and holds no list that must be kept in
 * step. UpdateActions derives the enabled states from the view's current cell and the topic
 * selection, and runs on each selection change and before the menu opens.
 */
#include "panels/iconlib/OldIconSidebarForm.h"

#include "common/Icon32Lib.h"
#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "panels/imagelib/mtLibraryFoldersU.h"
#include "panels/imagelib/mtThumbnailViewU.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QVBoxLayout>

using LibrarySidebar::ReturnFocusToMap;
using LibrarySidebar::ShowInfo;

namespace {

constexpr int kCellSize = 50;

// A cell's picture, made on a worker thread.
QImage LoadIconThumbnail(const QString& aFile, const QSize& aMax)
{
    // Icons are asked for by one side length, so the shorter side of the cell is used: room of 50
    // x 40 asks for 40 and the picture fits both ways.
    return LoadIcon32FromFile(aFile, 0, std::min(aMax.width(), aMax.height()), 0);
}

} // namespace

// FReactions is built from FViewer, so FViewer must stay declared before it in the class: members
// are initialised in the order of their declaration, not of this list.
TfrmOldIconSidebar::TfrmOldIconSidebar()
    : TfrmBaseSidebar(nullptr)
    , FExclusive(new QCheckBox(QStringLiteral("Mutually Exclusive"), this))
    , FViewer(new TmtThumbnailView(ScaleControlSize(kCellSize), &LoadIconThumbnail, this))
    , FMenu(new QMenu(this))
    , FReactions(FViewer, QStringLiteral("s_IconSidebarForm_StartupHint"))
{
    setObjectName(QStringLiteral("frmOldIconSidebar"));
    setWindowTitle(GetLangStr(QStringLiteral("s_IconSidebarForm_Caption")));

    FExclusive->setObjectName(QStringLiteral("chkExclusive"));
    FExclusive->setToolTip(
        QStringLiteral("Check this option to restrict only single icon can be added to a topic"));
    FExclusive->setChecked(GetAppSetting().ExclusiveSelectIcon);
    // QCheckBox emits clicked for the user's clicks but not for setChecked, so setting the box
    // from code does not write the setting.
    connect(FExclusive, &QCheckBox::clicked, this,
        [](bool aChecked) { GetAppSetting().ExclusiveSelectIcon = aChecked; });

    FViewer->setObjectName(QStringLiteral("iconsViewer"));
    FViewer->setToolTip(QStringLiteral("Right click for popup menu"));
    FViewer->SetNameFilters({ QStringLiteral("*.ico") });
    // (A QString, not the concatenation's builder: that would name the
    // temporaries it is built of after they are gone.)
    FViewer->SetHintProvider([this](const QString& aFile) -> QString {
        return GetLangStr(QStringLiteral("s_IconSidebarForm_IconName")) + IconName(aFile)
            + QStringLiteral("\n\n") + GetLangStr(QStringLiteral("s_IconSidebarForm_FixedHint"));
    });
    FViewer->SetPopupMenu(FMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(FExclusive);
    layout->addWidget(FViewer, 1);

    // The actions must exist before the view's signals are connected and the folder is set, since
    // UpdateActions uses what ActionByName returns without testing it for null.
    CreateActions();

    connect(FViewer, &TmtThumbnailView::CellReleased, this, &TfrmOldIconSidebar::OnCellReleased);
    connect(FViewer, &TmtThumbnailView::SelectionChanged, this, &TfrmOldIconSidebar::UpdateActions);
    connect(FMenu, &QMenu::aboutToShow, this, &TfrmOldIconSidebar::UpdateActions);

    // Load errors of single files are asked about when their cells show.
    FViewer->SetFolder(IconsFolder());
    UpdateActions();
}

TfrmOldIconSidebar::~TfrmOldIconSidebar() { Forget(this); }

QString TfrmOldIconSidebar::IconsFolder() { return TmtLibraryFolders::LegacyIconsFolder(); }

std::unique_ptr<TmtBitmap32> TfrmOldIconSidebar::LoadIconBitmap(const QString& aFileName, int aPreferredSize)
{
    auto bmp = std::make_unique<TmtBitmap32>();
    // The reader may throw EIconFormatError here; the unique_ptr then frees the bitmap made above.
    bmp->SetImage(LoadIcon32FromFile(aFileName, 0, aPreferredSize, 0));
    bmp->SetDrawMode(dmBlend);
    bmp->SetCombineMode(cmBlend);
    bmp->SetResamplerClassName(QString::fromLatin1(LinearResamplerClass));
    return bmp;
}

void TfrmOldIconSidebar::CreateActions()
{
    // The object name given here is the key ActionByName searches by, and the form as parent is
    // what makes the action a direct child that it can find.
    const auto add = [this](const QString& aName, const QString& aCaption, auto aSlot) {
        auto* a = new QAction(aCaption, this);
        a->setObjectName(aName);
        connect(a, &QAction::triggered, this, aSlot);
        FMenu->addAction(a);
        return a;
    };
    add(QStringLiteral("actAddToTopic"), QStringLiteral("Add To &Topic"), [this] { AddToTopic(); });
    add(QStringLiteral("actAddIcons"), QStringLiteral("&Add Icons..."), [this] {
        AddIcons();
    })->setToolTip(QStringLiteral("Add Icons"));
    add(QStringLiteral("actRename"), QStringLiteral("&Rename..."), [this] { RenameIcon(); });
    add(QStringLiteral("actDelete"), QStringLiteral("&Delete"), [this] { DeleteIcons(); });
}

QAction* TfrmOldIconSidebar::ActionByName(const QString& aName) const
{
    // The loop ends at its first match, so it is a lookup. Names must therefore be unique among
    // the form's own actions.
    for (QAction* a : findChildren<QAction*>(aName, Qt::FindDirectChildrenOnly))
        return a;
    return nullptr;
}

QString TfrmOldIconSidebar::IconName(const QString& aFile) const
{
    // Only the last extension is cut: "star.big.ico" gives "star.big".
    return QFileInfo(aFile).completeBaseName();
}

int TfrmOldIconSidebar::CurrentCell() const
{
    const int row = FViewer->SelectedRow();
    // Selected or hot is enough here, while AddToTopic asks for both on the same row.
    return row >= 0 && (FViewer->IsRowSelected(row) || FViewer->HotRow() == row) ? row : -1;
}

void TfrmOldIconSidebar::UpdateActions()
{
    const bool cell = CurrentCell() >= 0;
    // Adding needs a topic as well as a cell. Renaming and deleting touch files only, so a cell is
    // enough for them, and adding files to the folder is not switched at all.
    ActionByName(QStringLiteral("actAddToTopic"))
        ->setEnabled(FViewer->Count() > 0 && cell && TmtApp::Instance().OneOrMoreTopicsSelected());
    ActionByName(QStringLiteral("actRename"))->setEnabled(cell);
    ActionByName(QStringLiteral("actDelete"))->setEnabled(cell);
}

void TfrmOldIconSidebar::ReloadIcons()
{
    FViewer->SetFolder(IconsFolder());
    UpdateActions();
}

void TfrmOldIconSidebar::ReloadWithAlert()
{
    ReloadIcons();
    ShowInfo(GetLangStr(QStringLiteral("s_IconSidebarForm_IconListRefreshed")));
}

void TfrmOldIconSidebar::OnCellReleased(int aRow, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers)
{
    // Releases with Shift or Ctrl held, or with a button other than the left, put nothing on the
    // topics.
    if (aButton != Qt::LeftButton || FReactions.LastButton() != Qt::LeftButton
        || (aModifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    const bool selectedAndHot = aRow >= 0 && FViewer->IsRowSelected(aRow) && FViewer->HotRow() == aRow;
    // The message appears only when a proper cell was clicked while the map view has no topic
    // selected. Otherwise AddToTopic runs, which tests the row itself and gives the focus back to
    // the map even when it adds nothing.
    if (TmtApp::Instance().OneOrMoreTopicsSelectedOnMindMapView() || !selectedAndHot)
        AddToTopic();
    else
        ShowInfo(GetLangStr(QStringLiteral("s_SelectATopicInMMViewFirst")));
}

void TfrmOldIconSidebar::AddToTopic()
{
    TmtApp& app = TmtApp::Instance();
    const int row = FViewer->SelectedRow();
    const bool selectedAndHot = row >= 0 && FViewer->IsRowSelected(row) && FViewer->HotRow() == row;
    const QString file = FViewer->FileAt(row);
    if (selectedAndHot && app.OneOrMoreTopicsSelected() && QFileInfo(file).isFile()) {
        const QString name = IconName(file);
        // Taking off needs the icon on all selected topics. If two of three have it, the click
        // goes to the other branch and adds it.
        if (app.Icons().AllSelectedTopicsContainsIcon(QString(), name)) {
            app.Icons().RemoveIconFromSelectedTopics(QString(), name);
        } else {
            try {
                // The bitmap is loaded before the topics are touched, so a file the reader rejects
                // leaves them as they were and is only noted as unreadable.
                TmmIcon icon(igtLegacy);
                icon.SetBitmap(LoadIconBitmap(file, GetAppSetting().IconSizeToStore));
                icon.SetGroupName(QString());
                icon.SetIconName(name);
                app.Icons().AddLegacyIconToSelectedTopics(&icon, GetAppSetting().ExclusiveSelectIcon, -1);
            } catch (const EIconFormatError&) {
                FReactions.Unreadable().Add(file);
            }
        }
    }
    ReturnFocusToMap();
}

void TfrmOldIconSidebar::AddIcons()
{
    const QStringList files = UiService().GetOpenFileNames(
        QStringLiteral("Add Icons"), TmtAppPaths::GetUserDocFolder(false), QStringLiteral("Icons (*.ico)"));
    if (files.isEmpty())
        return;
    const QString folder = IconsFolder() + QLatin1Char('/');
    QStringList failed;
    // One failure does not stop the rest: the other files are still copied and the failed paths
    // are reported together afterwards.
    for (const QString& f : files)
        if (!QFileInfo(f).isFile() || !TmtHelperFiles::CopyFile(f, folder + QFileInfo(f).fileName()))
            failed << f;
    if (!failed.isEmpty())
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_IconSidebarForm_FailedCopyingFiles"))
            + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
    ReloadWithAlert();
}

void TfrmOldIconSidebar::RenameIcon()
{
    const int row = CurrentCell();
    if (row < 0)
        return;
    const QString oldPath = FViewer->FileAt(row);
    const QString oldName = IconName(oldPath);
    QString answer = oldName;
    if (!UiService().InputQuery(GetLangStr(QStringLiteral("s_IconSidebarForm_RenameIcon")),
            GetLangStr(QStringLiteral("s_IconSidebarForm_PleaseInputIconName")), answer))
        return;
    // The same name, or one that differs only in case ("Star" to "star"), ends here without a
    // message. On a file system that ignores case, the test for an existing file below would find
    // the icon itself.
    if (answer.toCaseFolded() == oldName.toCaseFolded())
        return;
    // A name only: no separators, nothing that leaves the folder.
    if (!TmtHelperFiles::IsValidFileName(answer)) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_InvalidFilename")));
        return;
    }
    const QFileInfo old(oldPath);
    // The extension is carried over, because the user is asked for the bare name: "star.ico"
    // renamed to "sun" becomes "sun.ico". suffix() comes without its dot, so the dot is added, but
    // not for a file that has no extension.
    const QString suffix = old.suffix().isEmpty() ? QString() : QLatin1Char('.') + old.suffix();
    const QString newPath = old.path() + QLatin1Char('/') + answer + suffix;
    if (!old.exists()) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_IconSidebarForm_IconDosenExist"), { oldPath }));
        ReloadWithAlert();
        return;
    }
    // Tested before renaming so that another icon of that name is refused rather than replaced.
    if (QFileInfo::exists(newPath)) {
        mtHelper->MsgBoxErr(
            GetLangStrFmt(QStringLiteral("s_IconSidebarForm_FileAlreadyExists"), { newPath }));
        return;
    }
    if (!TmtHelperFiles::RenameFile(oldPath, newPath)) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_IconSidebarForm_RenameFailed")));
        return;
    }
    ReloadIcons();
    // The rows may have a new order after the reload, so the icon is looked up by its new path
    // instead of reusing the old row.
    FViewer->SelectRow(int(FViewer->Files().indexOf(newPath)));
    ShowInfo(GetLangStr(QStringLiteral("s_IconSidebarForm_IconRenamedOK")));
}

void TfrmOldIconSidebar::DeleteIcons()
{
    if (CurrentCell() < 0)
        return;
    if (!mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_IconSidebarForm_AreYouSureToDel"))))
        return;
    // Collects only the names of files that were really removed. When none was, the closing
    // message is left out.
    QStringList deleted;
    for (const QString& file : FViewer->SelectedFiles())
        if (QFileInfo::exists(file) && QFile::remove(file))
            deleted << IconName(file);
    ReloadIcons();
    if (!deleted.isEmpty())
        ShowInfo(
            deleted.join(QStringLiteral(", ")), GetLangStr(QStringLiteral("s_IconSidebarForm_IconSDeleted")));
    ReturnFocusToMap();
}
