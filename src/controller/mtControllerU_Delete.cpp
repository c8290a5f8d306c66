// TmtAppEdits: deleting topics and relationship lines, and the hint at a newly
// added topic. Removing a branch is one command per topic, children before
// parents, all in one group: one undo step and one notification.

#include "controller/mtAppEditsU.h"
#include "controller/mtAppIconsU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"

#include <vector>

void TmtAppEdits::AddRemoveTopicCommands(TmmTopic* aTopic, TmtCommandGroup* aGroup)
{
    if (!aTopic || !aGroup)
        return;
    // Post-order walk with an explicit stack: a deep branch cannot exhaust the
    // call stack. Children are visited from the last to the first, each
    // child's branch before the child itself, as the removal needs.
    struct TFrame {
        TmmTopic* Topic;
        std::vector<TmmTopic*> Children; // in sibling order, hidden ones included
        qsizetype Next; // the next child to visit, counting down
    };
    auto frameOf = [](TmmTopic* t) {
        TFrame f { t, {}, 0 };
        for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            f.Children.push_back(c);
        f.Next = qsizetype(f.Children.size()) - 1;
        return f;
    };
    std::vector<TFrame> stack;
    stack.push_back(frameOf(aTopic));
    while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.Next >= 0) {
            TmmTopic* child = f.Children[size_t(f.Next--)];
            if (child->GetFirstChild())
                stack.push_back(frameOf(child));
            else
                aGroup->Add(std::make_unique<TmmRemoveTopicCmd>(child));
            continue;
        }
        aGroup->Add(std::make_unique<TmmRemoveTopicCmd>(f.Topic));
        stack.pop_back();
    }
}

bool TmtAppEdits::DeleteSelectedTopic(bool aConfirm, bool aRecalcAllTaskInfo)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !FApp.OneOrMoreTopicsSelected())
        return false;
    // The central topic stays; the other selected topics go (Select All and
    // Delete empty the map down to its central topic). Alone it cannot go.
    TmmTopic* root = map->IsRootTopicSelected() ? map->GetRootTopic() : nullptr;
    if (root && map->GetSelectedTopicCount() == 1) {
        mtHelper->MsgBox(GetLangStr(QStringLiteral("s_mtControllerU_CannotDelCentralTopic")));
        return false;
    }
    if (aConfirm && !mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("sConfirmDelSelectedTopic"))))
        return false;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    if (root)
        map->UnselectGlyph(root);
    map->EnsureNoChildInSelectedGlyphs();
    // The selection changes while the commands run; take it first.
    std::vector<TmmTopic*> topics;
    const TmtGlyphSelection* sel = map->GetSelectedGlyphs();
    for (qsizetype i = sel->Count() - 1; i >= 0; --i)
        if (auto* t = dynamic_cast<TmmTopic*>(sel->Items(i)))
            topics.push_back(t);
    // One removal per selected branch: the command moves the branch out and
    // back whole, so a large branch costs time linear in its size, where one
    // command per topic of it would re-insert thousands of siblings one by one
    // on undo. The map ends up the same either way.
    for (TmmTopic* t : topics)
        group->Add(std::make_unique<TmmRemoveTopicCmd>(t));
    const bool ok = FApp.ExecuteCommand(std::move(group));
    if (root && root->CanSelect())
        map->SelectOneMoreGlyph(root);
    if (ok && aRecalcAllTaskInfo && FServices.TaskInfo)
        FServices.TaskInfo->RollUpAllTaskInfoFromSubtasks(map);
    return ok;
}

bool TmtAppEdits::DeleteMouseNearTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map ? map->GetMouseNearTopic() : nullptr;
    if (!topic || topic->IsRoot())
        return false;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    group->Add(std::make_unique<TmmRemoveTopicCmd>(topic)); // the branch goes with it
    if (FApp.ExecuteCommand(std::move(group)) && FServices.TaskInfo)
        FServices.TaskInfo->RollUpAllTaskInfoFromSubtasks(map);
    return true;
}

bool TmtAppEdits::DeleteSelected()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    if (FApp.IsSingleTopicSelectedOnMindMapView()) {
        TmmTopic* topic = map->LastSelectedTopic();
        if (topic && topic->GetIsImageSelected())
            return FApp.Icons().ClearImage();
        if (map->GetSelectedIconIdxOfSelectedTopic() >= 0)
            return FApp.Icons().DeleteSelectedIconOfSelectedTopic();
    }
    if (map->GetSelectedExtraLink())
        return DeleteSelectedExtraLink();
    if (FApp.HasOneOrMoreShapesSelected())
        return DeleteSelectedTopic(false, true);
    return false;
}

bool TmtAppEdits::DeleteSelectedExtraLink()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    if (!link)
        return false;
    return FApp.ExecuteCommand(std::make_unique<TmmRemoveExtraLinkCmd>(link));
}

void TmtAppEdits::ShowHintForNewlyAddedTopic(int aDuration)
{
    IMMView* view = FApp.ActiveMindMapView();
    if (!view)
        return;
    TmmAppSetting& setting = GetAppSetting();
    if (setting.NewTopicHintForNewUserShownCount > 3)
        return;
    view->PointSelectedTopicWithHint(
        GetLangStr(QStringLiteral("sTypeYourText")), aDuration == 0 ? 1000 : aDuration);
    ++setting.NewTopicHintForNewUserShownCount;
}
