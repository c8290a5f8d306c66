/*
 * Runs the dialog that renames a map's icon groups and their icons, with one page per group above
 * igtLegacy. Typed names wait in the page's pending state, and the OK path has the pages write
 * them to the groups and to the topics that use the icons. A reset writes to the map at once, so
 * the dialog remembers it and ends as accepted even on Cancel. The entry function takes a snapshot
 * of the icon groups before and after the dialog, and from the result and their difference either
 * executes a change command or returns false.
 */
#include "panels/icongroups/IconGroupsEditorForm.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsMsg.h"
#include "controller/mtAppLangU.h"
#include "kz/widgets/KzUiUtils.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtIconFontImageListU.h"
#include "panels/icongroups/mtIconGroupsCmdU.h"
#include "panels/imagelib/mtLibrarySidebarU.h"
#include "platform/mtExceptions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Item data role that holds the row's index in the group's Icons(), so edits and copying find
// their icon through the item itself.
constexpr int IconGroupEdRowRole = Qt::UserRole + 1;

// The modal results of the dialog.
constexpr int IconGroupEdResultOK = 1;
// Also the result of an OK press that changed nothing, so the caller has one value for "no change
// to record".
constexpr int IconGroupEdResultCancel = 2;

} // namespace

// ------------------------------------------------------------------ TfrmIconGroupEditor

TfrmIconGroupEditor::TfrmIconGroupEditor(QWidget* aParent)
    : TfrmBase(aParent)
{
    setObjectName(QStringLiteral("frmIconGroupEditor"));
    auto* lay = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    auto* lblName = new QLabel(QStringLiteral("Icon Group Name"), this);
    FEdtGroupName = new QLineEdit(this);
    FEdtGroupName->setObjectName(QStringLiteral("edtGroupName"));
    lblName->setBuddy(FEdtGroupName);
    nameRow->addWidget(lblName);
    nameRow->addWidget(FEdtGroupName, 1);
    lay->addLayout(nameRow);

    FModel = new QStandardItemModel(this);
    FTreeList = new QTreeView(this);
    FTreeList->setObjectName(QStringLiteral("treeList"));
    FTreeList->setModel(FModel);
    FTreeList->setRootIsDecorated(false);
    FTreeList->setUniformRowHeights(true);
    FTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    FTreeList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::DoubleClicked);
    const int icon = GetScaledIconSize();
    FTreeList->setIconSize(QSize(icon, icon));
    FTreeList->setMouseTracking(true);
    FTreeList->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; } "
                                            "QTreeView::item:hover { background: rgb(223, 223, 223); }")
                                 .arg(ScaleControlSize(24)));
    FTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(FTreeList, 1);
    FLblIconCount = new QLabel(this);
    FLblIconCount->setObjectName(QStringLiteral("lblIconCount"));
    lay->addWidget(FLblIconCount);

    FPopup = new QMenu(this);
    FPopup->addAction(QStringLiteral("Copy As &Bitmap"), this, [this] { CopyAsBitmap(); });
    // A right click first makes the row under the mouse current, because CopyAsBitmap works on the
    // current row. A click below the last row leaves the current row as it was.
    connect(FTreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        const QModelIndex idx = FTreeList->indexAt(aPos);
        if (idx.isValid())
            FTreeList->setCurrentIndex(idx);
        RunItemsAfterClose(FPopup);
        FPopup->popup(FTreeList->viewport()->mapToGlobal(aPos));
    });
    // A click in a row starts editing its text.
    connect(FTreeList, &QTreeView::clicked, this, [this](const QModelIndex& aIndex) {
        if (aIndex.isValid() && aIndex.column() == 0)
            FTreeList->edit(aIndex);
    });
    // ShowData raises FFilling while it fills the controls, so text set by code is not recorded as
    // a user's edit.
    connect(FModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* aItem) {
        if (!FFilling && aItem && aItem->column() == 0)
            RowTextChanged(aItem->data(IconGroupEdRowRole).toInt(), aItem->text());
    });
    connect(FEdtGroupName, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (!FFilling)
            FPendingName = aText.trimmed();
    });
}

TfrmIconGroupEditor::~TfrmIconGroupEditor() = default;

void TfrmIconGroupEditor::SetData(TMindMap* aMindMap, TmmIconGroup* aIconGroup, bool aShowDataNow)
{
    // The check comes before the assignments, so a failed call leaves the editor on its earlier
    // group.
    if (!aIconGroup)
        throw Exception(QStringLiteral("aIconGroup is nil!"));
    FMindMap = aMindMap;
    FIconGroup = aIconGroup;
    // Must follow the assignment of FIconGroup: the pending name is seeded from the new group, and
    // pending icons keyed by the old group's items are dropped.
    ClearPendingModifications();
    if (aShowDataNow)
        ShowData(true);
}

// Seeds the pending name with the group's present name rather than an empty one. SaveModifications
// compares the two, so a page that was never shown saves as unchanged.
void TfrmIconGroupEditor::ClearPendingModifications()
{
    FPendingName = FIconGroup ? FIconGroup->GroupName() : QString();
    FPendingIcons.clear();
}

// Returns an empty string both for a row out of range and for an icon with no pending edit. An
// icon whose name was edited to blank gives the same answer.
QString TfrmIconGroupEditor::PendingIconName(int aRow) const
{
    if (!FIconGroup || aRow < 0 || aRow >= FIconGroup->Icons().Count())
        return QString();
    const auto it = FPendingIcons.find(FIconGroup->Icons().Items(aRow));
    return it == FPendingIcons.end() ? QString() : it->second->IconName();
}

void TfrmIconGroupEditor::ShowData(bool aForceRefresh)
{
    if (!FIconGroup)
        return;
    FFilling = true;
    FEdtGroupName->setText(FIconGroup->GroupName());
    FFilling = false;
    // Set by hand because the textChanged handler ignores changes made while FFilling is true.
    FPendingName = FIconGroup->GroupName();
    // A page that already has rows keeps them unless a refresh is forced. A group with no icons
    // has no rows, so it passes this test and is filled again on each call.
    if (!aForceRefresh && FModel->rowCount() > 0)
        return;
    FIconGroup->EnsureImageListItemsAreCreated(GetScaledIconSize(), true, false);
    TmtIconFontImageList& images = FIconGroup->SmallImageList();
    FFilling = true;
    // Clearing the model removes the header labels too, so they have to be set again afterwards.
    FModel->clear();
    FModel->setHorizontalHeaderLabels({ GetLangStr(QStringLiteral("lngIcons")) });
    const TmmIconItemList& icons = FIconGroup->Icons();
    for (int i = 0; i < icons.Count(); ++i) {
        const TmmIconItem* item = icons.Items(i);
        const auto pending = FPendingIcons.find(item);
        auto* row = new QStandardItem(
            pending != FPendingIcons.end() ? pending->second->IconName() : item->IconName());
        row->setData(i, IconGroupEdRowRole);
        // The picture is looked up by the name stored in the group, not the pending one, because
        // the group does not know a pending name yet.
        const int imageIndex = icons.IndexOfIconName(item->IconName(), false);
        const QImage img = images.GetImage(imageIndex);
        if (!img.isNull())
            row->setIcon(QIcon(QPixmap::fromImage(img)));
        FModel->appendRow(row);
    }
    FFilling = false;
    FLblIconCount->setText(GetLangStrFmt(QStringLiteral("lngXIcons"), { FModel->rowCount() }));
}

// Records an edit without touching the group: the new name goes into a private copy of the icon,
// keyed by the group's own item, and stays there until SaveModifications.
void TfrmIconGroupEditor::RowTextChanged(int aRow, const QString& aText)
{
    if (!FIconGroup || aRow < 0 || aRow >= FIconGroup->Icons().Count())
        return;
    const QString text = aText.trimmed();
    const TmmIconItem* item = FIconGroup->Icons().Items(aRow);
    // Indexing the map inserts an empty pointer for an icon not edited before. Typing "A" and
    // later "B" in one row therefore creates the copy with "A" and then just renames it to "B".
    auto& copy = FPendingIcons[item];
    if (copy)
        copy->SetIconName(text);
    else
        copy = std::make_unique<TmmIconItem>(item->Index(), item->IconCode(), item->Color(), text);
}

// Writes the pending names into the group and returns whether anything really differed. An icon
// edited and then typed back to its old name still has a copy, but the names compare equal and it
// is skipped.
bool TfrmIconGroupEditor::SaveModifications()
{
    if (!FIconGroup)
        return false;
    bool changed = false;
    if (FPendingName != FIconGroup->GroupName()) {
        FIconGroup->SetGroupName(FPendingName);
        changed = true;
    }
    TmmIconItemList& icons = FIconGroup->Icons();
    for (int i = 0; i < icons.Count(); ++i) {
        TmmIconItem* item = icons.Items(i);
        const auto pending = FPendingIcons.find(item);
        if (pending == FPendingIcons.end() || pending->second->IconName() == item->IconName())
            continue;
        // Taken before SetIconName overwrites it, since the topics are updated from the old name
        // to the new one.
        const QString oldName = item->IconName();
        const QString newName = pending->second->IconName();
        item->SetIconName(newName);
        TmmAppUtils::UpdateNewIconNameForTopics(
            FMindMap, FIconGroup->GroupType(), oldName, newName, QString());
        changed = true;
    }
    // Images are refreshed only for a group that already has a small image list.
    if (changed && FIconGroup->HasSmallImageList())
        FIconGroup->EnsureImageListItemsAreCreated(GetScaledIconSize(), false, true);
    return changed;
}

void TfrmIconGroupEditor::CopyAsBitmap()
{
    if (!FIconGroup)
        return;
    const QModelIndex cur = FTreeList->currentIndex();
    if (!cur.isValid())
        return;
    const int row = FModel->item(cur.row(), 0)->data(IconGroupEdRowRole).toInt();
    if (row < 0 || row >= FIconGroup->Icons().Count())
        return;
    const TmmIconItem* item
        = FIconGroup->Icons().FindByIconName(FIconGroup->Icons().Items(row)->IconName(), false);
    if (!item)
        return;
    // Draws the glyph afresh at size 32 instead of copying the row's picture, whose size follows
    // GetScaledIconSize.
    const QImage img = TmtIconFontImageList::RenderGlyph(
        item->IconCode(), item->Color(), 32, FIconGroup->SmallImageList().FontName());
    if (!img.isNull())
        QApplication::clipboard()->setImage(img);
}

// ------------------------------------------------------------------ TfrmIconGroupsEditor

TfrmIconGroupsEditor::TfrmIconGroupsEditor(QWidget* aParent)
    : TfrmBaseDlgEx(aParent)
{
    setObjectName(QStringLiteral("frmIconGroupsEditor"));
    setWindowTitle(QStringLiteral("Configure Icon Groups For Mind Map"));
    resize(ScaleControlSize(DesignWidth), ScaleControlSize(DesignHeight));
    btnOK()->setText(QStringLiteral("&OK"));
    btnCancel()->setText(QStringLiteral("&Cancel"));

    FTabs = new QListWidget(pnlClient());
    FTabs->setObjectName(QStringLiteral("pcIconGroups"));
    FTabs->setFixedWidth(ScaleControlSize(150));
    FTabs->setStyleSheet(
        QStringLiteral("QListWidget::item { height: %1px; padding-left: 8px; }").arg(ScaleControlSize(40)));
    FPages = new QStackedWidget(pnlClient());
    FPages->setObjectName(QStringLiteral("pgIconGroups"));
    FPages->setAutoFillBackground(true);
    QPalette pal = FPages->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FPages->setPalette(pal);
    FLblTips = new QLabel(pnlClient());
    FLblTips->setObjectName(QStringLiteral("lblTips"));
    FLblTips->setTextFormat(Qt::RichText);
    FLblTips->setWordWrap(true);
    FLblTips->setText(QStringLiteral(
        "<p style=\"color: graytext\">Tips: Example icon group names to use: <b>Character</b> (for writing), "
        "<b>Assignee</b> (for task management), and so on.</p>"));
    if (TmtAppLang::IsChineseUI()) {
        QFont f = FLblTips->font();
        f.setFamily(QStringLiteral("宋体"));
        FLblTips->setFont(f);
    }
    auto* client = new QVBoxLayout(pnlClient());
    auto* row = new QHBoxLayout;
    row->addWidget(FTabs);
    row->addWidget(FPages, 1);
    client->addLayout(row, 1);
    client->addWidget(FLblTips);

    FBtnReset = new QPushButton(QStringLiteral("&Reset Icon Names"), pnlBottom());
    FBtnReset->setObjectName(QStringLiteral("btnResetIconNames"));
    // The spacing goes in at index 0, so index 1 puts the button right after it and before the
    // items already in the layout.
    if (auto* bottom = qobject_cast<QBoxLayout*>(pnlBottom()->layout())) {
        bottom->insertSpacing(0, ScaleControlSize(20));
        bottom->insertWidget(1, FBtnReset);
    }
    connect(FBtnReset, &QPushButton::clicked, this, [this] { ResetIconNamesClicked(); });
    connect(FTabs, &QListWidget::currentRowChanged, this, [this](int aRow) { PageChanged(aRow); });
}

TfrmIconGroupsEditor::~TfrmIconGroupsEditor() = default;

// Adds one tab and one page per group, in step, so a tab's row is also its page's index. Groups up
// to igtLegacy are skipped, so this index can differ from the group's place in the map: with one
// legacy group in front, the map's second group gets tab 0. Nothing is cleared first, so a second
// call would append the pages again.
void TfrmIconGroupsEditor::BuildPages(TMindMap* aMindMap, TmmIconGroup* aActiveIconGroup)
{
    FMindMap = aMindMap;
    if (!aMindMap || !aMindMap->GetIconGroups())
        return;
    // Keeps currentRowChanged from reaching PageChanged while the tabs are built; the call at the
    // end opens the starting page instead.
    const QSignalBlocker block(FTabs);
    int active = -1;
    for (TmmIconGroup* group : *aMindMap->GetIconGroups()) {
        if (group->GroupType() <= igtLegacy)
            continue;
        FTabs->addItem(group->GroupName());
        auto* editor = new TfrmIconGroupEditor(FPages);
        // Passing false delays filling the rows until PageChanged first shows the page.
        editor->SetData(aMindMap, group, false);
        FPages->addWidget(editor);
        if (group == aActiveIconGroup)
            active = FTabs->count() - 1;
    }
    if (FTabs->count() == 0)
        return;
    // Falls back to the first tab when no active group was given or the given one has no tab.
    if (active < 0)
        active = 0;
    FTabs->setCurrentRow(active);
    FPages->setCurrentIndex(active);
    PageChanged(active);
}

int TfrmIconGroupsEditor::ShowAsDialog(
    QWidget* aParentForm, TMindMap* aMindMap, TmmIconGroup* aActiveIconGroup)
{
    BuildPages(aMindMap, aActiveIconGroup);
    return ShowModalEx(this, aParentForm, false);
}

int TfrmIconGroupsEditor::PageCount() const { return FPages->count(); }

// Gives nullptr for an index outside the pages, which callers test for.
TfrmIconGroupEditor* TfrmIconGroupsEditor::Editor(int aPage) const
{
    return qobject_cast<TfrmIconGroupEditor*>(FPages->widget(aPage));
}

TfrmIconGroupEditor* TfrmIconGroupsEditor::ActiveEditor() const
{
    return qobject_cast<TfrmIconGroupEditor*>(FPages->currentWidget());
}

// The range check also covers row -1, which the list reports when it has no current row.
void TfrmIconGroupsEditor::PageChanged(int aPage)
{
    if (aPage < 0 || aPage >= FPages->count())
        return;
    FPages->setCurrentIndex(aPage);
    if (TfrmIconGroupEditor* ed = Editor(aPage))
        ed->ShowData(false);
}

void TfrmIconGroupsEditor::OkClicked()
{
    bool changed = false;
    // SaveModifications stands on the left of the "or" so that it runs for each page. The other
    // way round, the first changed page would stop the later ones from being saved.
    for (int i = 0; i < PageCount(); ++i)
        if (TfrmIconGroupEditor* ed = Editor(i))
            changed = ed->SaveModifications() || changed;
    if (changed) {
        Finish(IconGroupEdResultOK);
        // Shown after Finish, once the dialog has been told to close.
        LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngChangesPendingUntilSaveMap")));
    } else if (FResetDone) {
        Finish(IconGroupEdResultOK);
    } else {
        Finish(IconGroupEdResultCancel);
        LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngYouModifiedNothing")));
    }
}

void TfrmIconGroupsEditor::CancelClicked()
{
    // A reset has already changed the map, so Cancel after one still reports OK and the caller can
    // record it. Names typed since then are dropped, because SaveModifications is not called here.
    Finish(FResetDone ? IconGroupEdResultOK : IconGroupEdResultCancel);
}

void TfrmIconGroupsEditor::ResetIconNamesClicked()
{
    const TmtHelperMsg msg;
    if (!msg.MsgBoxConfirm(GetLangStr(QStringLiteral("lngConfirmResetIconNames"))))
        return;
    if (!msg.MsgBoxConfirm(GetLangStr(QStringLiteral("lngConfirmResetIconNamesAgain"))))
        return;
    if (!FMindMap)
        return;
    // Changes the map at once, unlike typed names, which wait for OK.
    TmmAppUtils::SetMindMapIconGroupsDefaultValues(FMindMap, true);
    for (TmmIconGroup* group : *FMindMap->GetIconGroups())
        if (group->GroupType() > igtLegacy)
            group->EnsureImageListItemsAreCreated(GetScaledIconSize(), true, true);
    for (int i = 0; i < PageCount(); ++i) {
        TfrmIconGroupEditor* ed = Editor(i);
        if (!ed || !ed->IconGroup())
            continue;
        // Has to come before ShowData, which prefers a pending name to the group's own and would
        // otherwise show old edits over the reset names.
        ed->ClearPendingModifications();
        if (QListWidgetItem* tab = FTabs->item(i))
            tab->setText(ed->IconGroup()->GroupName());
        ed->ShowData(true);
    }
    FResetDone = true;
    LibrarySidebar::ShowInfo(GetLangStr(QStringLiteral("lngAllIconsReset")));
}

// The qualified call goes straight to the base. The flag is for a done() that arrives while the
// base is still closing: it is passed on instead of starting the OK or Cancel handling again.
void TfrmIconGroupsEditor::Finish(int aResult)
{
    FFinishing = true;
    TfrmBaseDlgEx::done(aResult);
    FFinishing = false;
}

// The result asked for is not always the one delivered. An OK press with nothing changed comes in
// as 1, goes through OkClicked and leaves through Finish as 2; any value other than 1 is handled
// as Cancel.
void TfrmIconGroupsEditor::done(int aResult)
{
    if (FFinishing) {
        TfrmBaseDlgEx::done(aResult);
        return;
    }
    // The base's OK and Cancel buttons (and Esc, and closing the window)
    // arrive here.
    if (aResult == IconGroupEdResultOK)
        OkClicked();
    else
        CancelClicked();
}

void TfrmIconGroupsEditor::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        // An open row editor takes Esc itself; here it cancels the dialog.
        CancelClicked();
        return;
    }
    TfrmBaseDlgEx::keyPressEvent(aEvent);
}

// ------------------------------------------------------------------ entry

bool ShowIconGroupsEditorForMap(QWidget* aParentForm, TMindMap* aMindMap, TmmIconGroup* aIconGroup)
{
    if (!aMindMap)
        return false;
    // Must be captured before the dialog runs, because both OK and a reset write straight into the
    // map's groups.
    TmtIconGroupsSnapshot before = TmtIconGroupsSnapshot::Capture(aMindMap);
    int result = IconGroupEdResultCancel;
    {
        // The inner scope destroys the dialog, whose editors point into the groups, before the
        // second snapshot is taken and before an Apply can restore the first.
        TfrmIconGroupsEditor dlg(aParentForm);
        result = dlg.ShowAsDialog(aParentForm, aMindMap, aIconGroup);
    }
    TmtIconGroupsSnapshot after = TmtIconGroupsSnapshot::Capture(aMindMap);
    if (result != IconGroupEdResultOK || after == before) {
        // A cancelled dialog leaves nothing behind; one that changed nothing
        // (a reset to what was there) does not mark the map modified.
        if (!(after == before))
            before.Apply(aMindMap);
        return false;
    }
    // The map already holds the "after" state when the command is executed. Both snapshots are
    // moved into it, so neither may be used below this call.
    aMindMap->ExecuteCommand(
        std::make_unique<TmtIconGroupsChangeCmd>(aMindMap, std::move(before), std::move(after)));
    return true;
}
