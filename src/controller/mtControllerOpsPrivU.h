#pragma once

// Helpers shared by the controller units of the menu and panel operations
// (icons, links, tasks, views); not for other layers.

#include "controller/mtControllerU.h"
#include "model/TmmTopic.h"
#include "model/mmTopicListU.h"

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

} // namespace mtctl
