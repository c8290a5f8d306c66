#pragma once

// A walk over a topic's subtree shared by the topic's own files. Iterative:
// a map may be 10,000 levels deep.

#include "model/topic/TmmTopic.h"

#include <vector>

// Calls aVisit for every topic below aTopic (not aTopic itself) that
// GetAllChild(-1, includeHidden) would list: the shown topics reached through
// expanded ones, or, with includeHidden, all of them. The order is not chain order.
template <class Visit> void MmForEachDescendant(const TmmTopic* aTopic, bool includeHidden, Visit aVisit)
{
    std::vector<const TmmTopic*> stack;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        stack.push_back(c);
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        if (!includeHidden && !t->GetIsVisible())
            continue;
        aVisit(t);
        if (includeHidden || t->GetIsExpanded())
            for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                stack.push_back(c);
    }
}
