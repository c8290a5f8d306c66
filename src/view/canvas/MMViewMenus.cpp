// TfrmMMView: the context menus of the canvas. Their items stand for the
// actions of the command table (found by name through the view hooks; an
// action the table does not have is left out): each item follows its action's
// caption, shortcut, icon, enabled, checked and visible state and runs it, once
// the menu has handled the key or click that chose it. The
// view chooses the menu for a right click and which items of the canvas menu
// show; it hides an item of its own menu, never the table's action, which the
// main window's menus, toolbars and shortcuts share.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "kz/widgets/KzMenuStandIns.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAction>
#include <QMenu>

namespace {

// One menu entry: an action name, "-" for a separator, or a submenu.
struct TmtMenuItem {
    const char* Name;
    const char* Submenu = nullptr; // the submenu's caption when this entry opens one
    std::vector<TmtMenuItem> Items = {};
    const char* CaptionKey = nullptr; // the item's own caption (a language key) in place of its action's
};

const std::vector<TmtMenuItem>& MenuItems(const QString& aMenu)
{
    static const std::map<QString, std::vector<TmtMenuItem>> menus {
        { QStringLiteral("pmPaintBox"),
            { { "actInsertSubTopic" }, { "actInsertMultiSubTopics" }, { "actInsertParentTopic" },
                { "actInsertFloatTopic" }, { "actInsertFloatingText" },
                { "actEditText", nullptr, {}, "s_MMView_EditTopicCaption" }, { "-" }, { "actMoveUpSelected" },
                { "actMoveDownSelected" }, { "-" }, { "actDocEditor" }, { "actTopicIconGroups" },
                { "actTopicClearIcons" },
                { "pmiImage", "Image",
                    { { "actTopicImgFromLib" }, { "actTopicImgFromFile" }, { "actTopicDrawImage" },
                        { "actTopicResetImgSize" }, { "-" }, { "actTopicClearImage" } } },
                { "actTopicNotes" }, { "actTopicHyperlink" }, { "actTopicAttachment" },
                { "pmiFolding", "&Folding",
                    { { "actNavShowLevel1BaseOnSelected" }, { "actNavShowLevel2BaseOnSelected" },
                        { "actNavShowLevel3BaseOnSelected" }, { "actNavShowAllLevelBaseOnSelected" }, { "-" },
                        { "actNavToggleExpandingBaseOnSelected" } } },
                { "-" }, { "actEditDeleteSelected" }, { "actEditCopy" }, { "actEditCut" }, { "actEditPaste" },
                { "pmiPasteSpecial", "Paste &Special",
                    { { "actEditPasteAsText" }, { "actEditPasteAsNotes" }, { "actEditPasteAsImage" },
                        { "actEditPasteAsHyperlink" }, { "actEditPasteAsAttach" } } },
                { "-" }, { "actFormatCenterMap" }, { "actFormatAlignVertically" },
                { "actFormatResetTopicsPositions" }, { "actFormatMapProperties" }, { "actInsertLinkedMap" },
                { "actInsertSaveSubtopicsAsLinkMap" }, { "-" }, { "actViewToggleFullScreen" } } },
        { QStringLiteral("pmExtraLink"),
            { { "actEditText" }, { "actEditDeleteSelected" }, { "-" }, { "actViewShowTaskRelationInMap" },
                { "actToolSetTopicRelationStyle" } } },
        { QStringLiteral("pmTopicImage"),
            { { "actTopicImgFromLib" }, { "actTopicImgFromFile" }, { "actTopicDrawImage" },
                { "actTopicResetImgSize" },
                { "pmiImageAlign", "Image Align",
                    { { "actImgLeft" }, { "actImgRight" }, { "actImgTop" }, { "actImgBottom" } } },
                { "-" }, { "actTopicClearImage" } } },
        { QStringLiteral("pmNotes"), { { "actTopicNotes" }, { "actTopicClearNotes" } } },
        { QStringLiteral("pmLinks"),
            { { "actTopicHyperlink" }, { "actTopicShowHyperlinks" }, { "actTopicOpenDefaultLink" } } },
        { QStringLiteral("pmAttach"), { { "actTopicAttachment" }, { "actTopicShowAttachments" } } },
        { QStringLiteral("pmTaskInfo"), { { "actViewShowTaskInfoInMap" }, { "actTopicTaskInfo" } } },
        { QStringLiteral("pmFoldingBtn"),
            { { "actFoldingShowLevel1" }, { "actFoldingShowLevel2" }, { "actFoldingShowLevel3" },
                { "actFoldingShowAllLevel" }, { "-" }, { "actFoldingToggle" } } },
        { QStringLiteral("pmFloatingBtns"),
            { { "actInsertSubtopicForMouseNearTopic" }, { "actInsertRightSubtopicForMouseNearTopic" },
                { "actInsertTaskForMouseNearTopic" }, { "actInsertRightTaskForMouseNearTopic" },
                { "actInsertResourceForMouseNearTopic" }, { "actInsertRightResourceForMouseNearTopic" },
                { "-" }, { "actViewShowFloatingAddRemoveBtns" } } },
        { QStringLiteral("pmFloatingBtnsLeft"),
            { { "actInsertLeftSubtopicForMouseNearTopic" }, { "actViewShowFloatingAddRemoveBtns" } } },
    };
    static const std::vector<TmtMenuItem> none;
    const auto it = menus.find(aMenu);
    return it == menus.end() ? none : it->second;
}

// Items of the canvas menu shown only with a selection (the two floating
// inserts show only without one).
const char* const SelectionItems[] = { "pmiImage", "pmiPasteSpecial", "pmiFolding", "actInsertParentTopic",
    "actEditText", "actTopicIconGroups", "actTopicClearIcons", "actTopicNotes", "actTopicHyperlink",
    "actTopicAttachment", "actEditDeleteSelected", "actEditCopy", "actEditCut", "actInsertLinkedMap",
    "actInsertMultiSubTopics", "actFormatAlignVertically" };
const char* const NoSelectionItems[] = { "actInsertFloatTopic", "actInsertFloatingText" };

void Fill(QMenu* aMenu, const std::vector<TmtMenuItem>& aItems)
{
    ImtViewServices* view = AppServices().View;
    if (!view)
        return; // no command table: nothing to offer
    for (const TmtMenuItem& item : aItems) {
        const QString name = QString::fromLatin1(item.Name);
        if (name == QStringLiteral("-")) {
            aMenu->addSeparator();
        } else if (item.Submenu) {
            QMenu* sub = aMenu->addMenu(QString::fromLatin1(item.Submenu));
            sub->menuAction()->setObjectName(name);
            Fill(sub, item.Items);
        } else if (QAction* a = view->FindAction(name)) {
            std::function<QString()> caption;
            if (const char* key = item.CaptionKey)
                caption = [key] { return GetLangStr(QLatin1String(key)); };
            aMenu->addAction(MenuStandInFor(a, aMenu, caption));
        }
    }
}

void SetItemVisible(QMenu* aMenu, const QString& aName, bool aVisible)
{
    for (QAction* a : aMenu->actions()) {
        if (a->objectName() != aName)
            continue;
        if (a->menu())
            a->setVisible(aVisible); // a submenu follows its menu alone
        else
            SetMenuStandInHidden(a, !aVisible);
    }
}

} // namespace

QMenu* TfrmMMView::ContextMenu(const QString& aName)
{
    auto* menu = findChild<QMenu*>(aName, Qt::FindDirectChildrenOnly);
    if (menu)
        return menu;
    menu = new QMenu(this);
    menu->setObjectName(aName);
    // Filled when it first opens, so that the command table is there.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (menu->actions().isEmpty())
            Fill(menu, MenuItems(menu->objectName()));
        if (ImtViewServices* view = AppServices().View)
            view->UpdateActions();
        if (menu->objectName() == QStringLiteral("pmPaintBox")) {
            const bool any = CurrMindMap() && CurrMindMap()->GetSelectedTopicCount() > 0;
            for (const char* n : SelectionItems)
                SetItemVisible(menu, QString::fromLatin1(n), any);
            for (const char* n : NoSelectionItems)
                SetItemVisible(menu, QString::fromLatin1(n), !any);
        }
    });
    return menu;
}

QString TfrmMMView::ContextMenuNameForRightRelease() const
{
    TMindMap* map = CurrMindMap();
    if (!map || !FCurrentTool)
        return QString();
    if (map->GetSelectedExtraLink())
        return QStringLiteral("pmExtraLink");
    switch (FCurrentTool->RightBtnUpArea()) {
    case tapImage:
        return QStringLiteral("pmTopicImage");
    case tapIcons:
        return QString(); // the icon list of the view base
    case tapNotesIcon:
        return QStringLiteral("pmNotes");
    case tapLinksIcon:
        return QStringLiteral("pmLinks");
    case tapAttachIcon:
        return QStringLiteral("pmAttach");
    default:
        break;
    }
    if (GetTopicWhichFoldingBtnIsClickedByRightBtn())
        return QStringLiteral("pmFoldingBtn");
    if (FCurrentTool->RightBtnUpArea() == tapTaskInfo)
        return QStringLiteral("pmTaskInfo");
    return QStringLiteral("pmPaintBox");
}

void TfrmMMView::OpenContextMenu(const QPoint& aGlobalPos)
{
    const QString name = ContextMenuNameForRightRelease();
    if (name.isEmpty()) {
        // An icon: the icons of its group to choose from, or for a legacy
        // icon the menu that removes it.
        if (CurrMindMap() && !CurrMindMap()->GetSelectedExtraLink() && FCurrentTool
            && FCurrentTool->RightBtnUpArea() == tapIcons)
            ShowIconMenu(aGlobalPos, FScrollBox->viewport());
        return;
    }
    QMenu* menu = ContextMenu(name);
    if (menu->actions().isEmpty())
        Fill(menu, MenuItems(name));
    // Without a command table (or before it exists) there is nothing to offer.
    if (!menu->actions().isEmpty())
        menu->popup(aGlobalPos);
}
