#pragma once

// Helpers shared by the controller units of the menu and panel operations
// (icons, links, tasks, views); not for other layers.

#include "controller/mtControllerU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mtCommandU.h"
#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"

#include <vector>

namespace mtctl {

// Ends in-place caption editing on the active mind-map view, keeping the typed text.
inline void EndCaptionEditingKeepText(const TmtApp& aApp)
{
    if (IMMView* view = aApp.ActiveMindMapView())
        if (view->GetIsEditingText())
            view->EndEditTopicCaption(true);
}

// The selected topics of aMap in selection order (empty without a map).
inline std::vector<TmmTopic*> SelectedTopics(const TMindMap* aMap)
{
    std::vector<TmmTopic*> topics;
    if (!aMap)
        return topics;
    const std::unique_ptr<TmmTopicList> list = aMap->GetSelectedTopics();
    topics.reserve(size_t(list->Count()));
    for (qsizetype i = 0; i < list->Count(); ++i)
        topics.push_back(list->Items(i));
    return topics;
}

// One user action over the selected topics: inside one update bracket, one
// command group that aAddCommands(group, topic) fills for each selected topic
// in selection order, executed (one undo step), then the selected topics
// re-arranged. False without selected topics; otherwise the group's result
// (False for an empty group).
template <class F> bool RunGroupOnSelectedTopics(TmtApp& aApp, F&& aAddCommands)
{
    if (!aApp.OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = aApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    for (TmmTopic* t : SelectedTopics(map))
        aAddCommands(*group, t);
    const bool ok = aApp.ExecuteCommand(std::move(group));
    map->ReArrangeSelectedTopics();
    return ok;
}

} // namespace mtctl
