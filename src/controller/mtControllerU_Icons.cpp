// TmtAppIcons: icons, pictures and tags. Every change is a command; one user action
// is one command group (one undo step) with one command per topic that really
// changes, run inside one update bracket.

#include "controller/mtAppIconsU.h"
#include "controller/mtControllerOpsPrivU.h"
#include "controller/mtControllerU.h"

#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzSysUtils.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

using mtctl::EndCaptionEditingKeepText;
using mtctl::SelectedTopics;

namespace {

// The topic's tags, one per line (empty without tags).
QString TagLines(const TmmTopic* aTopic)
{
    // A topic without a tag list and one with an empty list give the same text, so SetTopicTags
    // sees no difference between them.
    return aTopic->GetTags() ? aTopic->GetTags()->ToStringList().join(u'\n') : QString();
}

} // namespace

// ------------------------------------------------------------------ legacy icons

bool TmtAppIcons::AddLegacyIconToSelectedTopics(const TmmIcon* aIcon, bool OnlySingleIconPerTopic, int aIdx)
{
    if (!aIcon || !FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return false;
    // Open caption editing is finished before the commands are built, so that it does not overlap
    // with the change to the topics.
    EndCaptionEditingKeepText(FApp);
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // Which topics carry the icon is decided before any of these commands runs.
    const std::vector<TmmTopic*> topics = SelectedTopics(map);
    std::vector<TmmTopic*> lacking;
    for (TmmTopic* t : topics)
        if (!t->FindIconByGroupAndName(aIcon->GroupName(), aIcon->IconName()))
            lacking.push_back(t);
    // The removals enter the group ahead of the additions and name the icons present now, so the
    // icons added below are not among them.
    if (OnlySingleIconPerTopic)
        PopulateClearIconCommands(group.get());
    for (TmmTopic* t : lacking) {
        // Each topic receives an icon object of its own, which moves into the command; aIcon stays
        // with the caller and may be reused.
        auto icon = std::make_unique<TmmIcon>(aIcon->UserIconGroupType());
        icon->Assign(*aIcon);
        group->Add(std::make_unique<TmmAddLegacyIconCmd>(t, std::move(icon), aIdx));
    }
    FApp.ExecuteCommand(std::move(group));
    map->ReArrangeSelectedTopics();
    return true;
}

// Fills the caller's group and runs nothing, so the removals can share one undo step with other
// commands. The answer tells whether at least one command was added.
bool TmtAppIcons::PopulateClearIconCommands(TmtCommandGroup* aCmdGroup)
{
    if (!aCmdGroup || !FApp.OneOrMoreTopicsSelected())
        return false;
    bool added = false;
    for (TmmTopic* t : SelectedTopics(FApp.ActiveMindMap())) {
        if (!t->HasIcon())
            continue;
        const TmmIconList* icons = t->GetIcons();
        // The removals are queued from the last icon to the first, for three icons 2, 1, 0, so
        // taking one away does not shift the positions of those still to go. Topic-property icons
        // are passed over and stay.
        for (int i = icons->Count() - 1; i >= 0; --i) {
            TmmIcon* icon = icons->Items(i);
            if (icon->IsTopicPropertyIcon())
                continue;
            aCmdGroup->Add(std::make_unique<TmmRemoveLegacyIconCmd>(t, icon));
            added = true;
        }
    }
    return added;
}

bool TmtAppIcons::ClearIconsOfSelectedTopics()
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    TmtUpdateScope scope(FApp.ActiveMindMap());
    auto group = std::make_unique<TmtCommandGroup>();
    PopulateClearIconCommands(group.get());
    // The answer is True for any selection, also when no topic had an icon to remove.
    FApp.ExecuteCommand(std::move(group));
    return true;
}

bool TmtAppIcons::RemoveIconFromSelectedTopics(const QString& aGroupName, const QString& aIconName)
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // The search returns one icon per topic, so a topic adds at most one command, and topics
    // without the icon add none.
    for (TmmTopic* t : SelectedTopics(map))
        if (TmmIcon* icon = t->FindIconByGroupAndName(aGroupName, aIconName))
            group->Add(std::make_unique<TmmRemoveLegacyIconCmd>(t, icon));
    return FApp.ExecuteCommand(std::move(group));
}

bool TmtAppIcons::AllSelectedTopicsContainsIcon(const QString& aGroupName, const QString& aIconName) const
{
    const TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // The first topic without the icon decides. With a map but no selected topic the loop finds no
    // exception, and the answer is True.
    for (const TmmTopic* t : SelectedTopics(map))
        if (!t->FindIconByGroupAndName(aGroupName, aIconName))
            return false;
    return true;
}

bool TmtAppIcons::DeleteSelectedIconOfSelectedTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !FApp.IsSingleTopicSelectedOnMindMapView())
        return false;
    TmmTopic* topic = map->LastSelectedTopic();
    const int idx = map->GetSelectedIconIdxOfSelectedTopic();
    // The map keeps the icon index apart from the topic's icon list, so it is checked against the
    // list before use; a negative index means that no icon is selected.
    if (!topic || idx < 0 || idx >= topic->GetIconCount())
        return false;
    TmmIcon* icon = topic->GetIcons()->Items(idx);
    if (icon->IsTopicPropertyIcon())
        return false;
    TmtUpdateScope scope(map);
    const bool ok = FApp.ExecuteCommand(std::make_unique<TmmRemoveLegacyIconCmd>(topic, icon));
    // Keep the icon selection on an icon that exists.
    const int count = topic->GetIconCount();
    // The count was read after the removal. With three icons, deleting index 2 leaves two, so the
    // selection moves to 1. Deleting index 0 keeps 0, set by way of -1 so that the map sees a
    // change. Without icons left the selection becomes -1.
    if (count == 0) {
        map->SetSelectedIconIdxOfSelectedTopic(-1);
    } else if (idx > count - 1) {
        map->SetSelectedIconIdxOfSelectedTopic(count - 1);
    } else {
        // The index stays but names another icon: announce it (the map
        // announces only a different index).
        map->SetSelectedIconIdxOfSelectedTopic(idx - 1);
        map->SetSelectedIconIdxOfSelectedTopic(idx);
    }
    return ok;
}

namespace {

// Removes the clicked icon of the clicked topic (not a topic-property icon).
bool DeleteClickedIcon(TmtApp& aApp, TmmTopic* aTopic, TmmIcon* aIcon)
{
    // Topic and icon come straight from the map's last click and may both be null, so the two
    // callers leave the test to this function.
    if (!aTopic || !aIcon || aIcon->IsTopicPropertyIcon())
        return false;
    TmtUpdateScope scope(aApp.ActiveMindMap());
    return aApp.ExecuteCommand(std::make_unique<TmmRemoveLegacyIconCmd>(aTopic, aIcon));
}

} // namespace

bool TmtAppIcons::DeleteRightBtnClickedIcon()
{
    TMindMap* map = FApp.ActiveMindMap();
    return map && DeleteClickedIcon(FApp, map->RightBtnUpTopic(), map->GetRightClickedIcon());
}

bool TmtAppIcons::DeleteLeftBtnClickedIcon()
{
    TMindMap* map = FApp.ActiveMindMap();
    return map && DeleteClickedIcon(FApp, map->LeftBtnUpTopic(), map->GetLeftClickedIcon());
}

bool TmtAppIcons::SelectedIconIsTaskStatusIcon() const
{
    const TMindMap* map = FApp.ActiveMindMap();
    return map && map->SelectedIconIsTaskStatusIcon();
}

bool TmtAppIcons::RightClickedIconIsTaskStatusIcon() const
{
    const TMindMap* map = FApp.ActiveMindMap();
    return map && map->RightClickedIconIsTaskStatusIcon();
}

bool TmtAppIcons::LeftClickedIconIsTaskStatusIcon() const
{
    const TMindMap* map = FApp.ActiveMindMap();
    return map && map->LeftClickedIconIsTaskStatusIcon();
}

// ------------------------------------------------------------------ group icons

bool TmtAppIcons::SetIconForTopicList(
    TmmUserIconGroupType AIconGroupType, const QString& aIconName, TmmTopicList* aTopics)
{
    TMindMap* map = FApp.ActiveMindMap();
    // All setters of group icons end here, for the selection as well as for a single topic, so
    // this is the place for rules that must hold for both.
    if (!map || !aTopics || aTopics->Count() == 0)
        return false;
    EndCaptionEditingKeepText(FApp);
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    for (qsizetype i = 0; i < aTopics->Count(); ++i) {
        TmmTopic* t = aTopics->Items(i);
        // Comparing by name within the icon group keeps topics that already show this icon out of
        // the undo step.
        if (t->GetIconNameByIconGroupType(AIconGroupType) != aIconName)
            group->Add(std::make_unique<TmmSetIconCmd>(t, AIconGroupType, aIconName));
    }
    FApp.ExecuteCommand(std::move(group));
    map->ReArrangeSelectedTopics();
    return true;
}

bool TmtAppIcons::SetIconForSelectedTopics(TmmUserIconGroupType AIconGroupType, const QString& aIconName)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // The list belongs to this method and lives until it returns; SetIconForTopicList merely
    // borrows it.
    const std::unique_ptr<TmmTopicList> selected = map->GetSelectedTopics();
    if (selected->Count() == 0)
        return false;
    return SetIconForTopicList(AIconGroupType, aIconName, selected.get());
}

bool TmtAppIcons::SetIconForTopic(
    TmmTopic* aTopic, TmmUserIconGroupType AIconGroupType, const QString& aIconName)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !aTopic)
        return false;
    // A list with one entry sends the single topic down the same path as a selection.
    TmmTopicList one(map, false);
    one.Add(aTopic);
    return SetIconForTopicList(AIconGroupType, aIconName, &one);
}

bool TmtAppIcons::CirculateToNextIcon(TmmTopic* aTopic, TmmIcon* aCurrIcon)
{
    if (!aTopic || !aCurrIcon)
        return false;
    // The icon groups come from the topic's own map. The result is null if the topic belongs to
    // another kind of document, and the group search then yields null as well.
    auto* map = dynamic_cast<TMindMap*>(aTopic->GetMindMap());
    const TmmIconGroup* group = map && map->GetIconGroups()
        ? map->GetIconGroups()->FindByGroupType(aCurrIcon->UserIconGroupType())
        : nullptr;
    if (!group || group->Icons().Count() == 0)
        return false;
    const QString& current = aCurrIcon->IconName();
    // With the icons A, B and C in the group, an empty name leads to A, A to B, and C back to A. A
    // name that the group does not know leaves this null, and the method answers False without a
    // change.
    const TmmIconItem* next = nullptr;
    if (current.isEmpty())
        next = group->Icons().Items(0);
    else if (group->Icons().IndexOfIconName(current, false) >= 0)
        next = group->Icons().GetNextIconByIconName(current, true); // the last one wraps to the first
    if (!next)
        return false;
    return SetIconForTopic(aTopic, aCurrIcon->UserIconGroupType(), next->IconName());
}

// ------------------------------------------------------------------ pictures

bool TmtAppIcons::AddImageToTopic(const TmmTopicImage* aImage)
{
    if (!aImage || !FApp.OneOrMoreTopicsSelected())
        return false;
    EndCaptionEditingKeepText(FApp);
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // Each topic gets a picture of its own; the caller keeps aImage.
    for (TmmTopic* t : SelectedTopics(map)) {
        auto copy = std::make_unique<TmmTopicImage>();
        copy->Assign(*aImage);
        group->Add(std::make_unique<TmmAddImageCmd>(t, std::move(copy)));
    }
    // The result is not used: once a topic is selected, the method arranges the topics and answers
    // True.
    FApp.ExecuteCommand(std::move(group));
    map->ReArrangeSelectedTopics();
    return true;
}

bool TmtAppIcons::ClearImage()
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // The command that adds a picture also removes one when it is given nullptr. Topics without a
    // picture need no command.
    for (TmmTopic* t : SelectedTopics(map))
        if (t->HasImage())
            group->Add(std::make_unique<TmmAddImageCmd>(t, nullptr));
    // With the picture gone, the picture editing tool has nothing left to work on, so the view
    // goes back to the selection tool. This happens just when the group really ran.
    if (FApp.ExecuteCommand(std::move(group)))
        if (IMMView* view = FApp.ActiveMindMapView(); view && view->CurrentToolKind() == vtkTopicImgEdit)
            view->SwitchTool(vtkSelect, eltNoneStandard, true);
    return true;
}

bool TmtAppIcons::DrawTopicImage()
{
    try {
        // Picture editing needs a program of the same bitness as the system: a 32-bit program on a
        // 64-bit system gets False. The selection check guarantees the topic that is passed on
        // below.
        if (GetAppBitness() != GetOSBitness() || !FApp.IsSingleTopicSelectedOnMindMapView()
            || !FServices.Dialogs)
            return false;
        return FServices.Dialogs->EditTopicImage(FApp.GetLastSelectedTopic());
    } catch (...) {
        // An exception from the checks or from the dialog ends here and looks to the caller like a
        // refusal.
        return false;
    }
}

// ------------------------------------------------------------------ tags

bool TmtAppIcons::SetTopicTags(const QStringList& aTags)
{
    // The whole list is compared as one text, so the order counts: a topic tagged a, b gets a new
    // list when b, a is wanted.
    const QString wanted = aTags.join(u'\n');
    return mtctl::RunGroupOnSelectedTopics(FApp, [&](TmtCommandGroup& aGroup, TmmTopic* t) {
        if (TagLines(t) != wanted)
            aGroup.Add(std::make_unique<TmmSetTagsCmd>(t, aTags));
    });
}

bool TmtAppIcons::AddTagToSelectedTopics(const QString& aTag)
{
    return mtctl::RunGroupOnSelectedTopics(FApp, [&](TmtCommandGroup& aGroup, TmmTopic* t) {
        // A topic without a tag list cannot contain the tag, so the null test belongs to the
        // reasons for adding it.
        if (!t->GetTags() || !t->GetTags()->ContainsTag(aTag))
            aGroup.Add(std::make_unique<TmmAddTagCmd>(t, aTag));
    });
}

bool TmtAppIcons::RemoveTagFromSelectedTopics(const QString& aTag)
{
    return mtctl::RunGroupOnSelectedTopics(FApp, [&](TmtCommandGroup& aGroup, TmmTopic* t) {
        // The reverse of the test for adding: topics that do not carry the tag are left out of the
        // undo step.
        if (t->GetTags() && t->GetTags()->ContainsTag(aTag))
            aGroup.Add(std::make_unique<TmmRemoveTagCmd>(t, aTag));
    });
}
