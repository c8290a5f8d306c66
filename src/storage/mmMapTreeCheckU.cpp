#include "storage/mmMapTreeCheckU.h"

#include "platform/mtExceptions.h"
#include "storage/mmXmlAttrReaderU.h"

namespace {
// The model's limits (a topic's Level and Idx).
constexpr int MaxLevels = 10000;
constexpr int MaxIdx = 10000;

[[noreturn]] void TooDeep()
{
    throw Exception(QStringLiteral("Number of levels of a mind map cannot greater than %1").arg(MaxLevels));
}
[[noreturn]] void TooManyChildren()
{
    throw Exception(QStringLiteral("Number of subtopics of a topic cannot greater than %1").arg(MaxIdx));
}
}

void MmCheckTopicTree(const std::vector<TmmTreeNode>& aNodes, int aRoot)
{
    const int n = int(aNodes.size());
    const auto valid = [n](int i) { return i >= -1 && i < n; };
    std::vector<int> reachedFrom(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const TmmTreeNode& t = aNodes[size_t(i)];
        if (!valid(t.First) || !valid(t.Next) || !valid(t.Prev) || !valid(t.Parent))
            MmRaiseCorrupted();
        if (t.First == i || t.Next == i || t.Prev == i || t.Parent == i)
            MmRaiseCorrupted();
        if (t.Next >= 0 && aNodes[size_t(t.Next)].Prev != i)
            MmRaiseCorrupted();
        if (t.Prev >= 0 && aNodes[size_t(t.Prev)].Next != i)
            MmRaiseCorrupted();
        if (t.First >= 0) {
            if (aNodes[size_t(t.First)].Prev >= 0)
                MmRaiseCorrupted();
            ++reachedFrom[size_t(t.First)];
        }
        if (t.Next >= 0)
            ++reachedFrom[size_t(t.Next)];
    }
    for (int i = 0; i < n; ++i)
        if (reachedFrom[size_t(i)] > 1)
            MmRaiseCorrupted();

    // Walk every chain from its first child; each member must name the
    // chain's owner as its parent.
    std::vector<int> owner(size_t(n), -1);
    for (int p = 0; p < n; ++p) {
        int steps = 0;
        for (int c = aNodes[size_t(p)].First; c >= 0; c = aNodes[size_t(c)].Next) {
            if (owner[size_t(c)] >= 0 || ++steps > n)
                MmRaiseCorrupted(); // a loop
            if (steps > MaxIdx + 1)
                TooManyChildren();
            if (aNodes[size_t(c)].Parent != p)
                MmRaiseCorrupted();
            owner[size_t(c)] = p;
        }
    }
    for (int i = 0; i < n; ++i) {
        const TmmTreeNode& t = aNodes[size_t(i)];
        // A topic with a parent is in exactly the chain of that parent, and a
        // topic with siblings is in a chain.
        if (owner[size_t(i)] != t.Parent || ((t.Prev >= 0 || t.Next >= 0) && owner[size_t(i)] < 0))
            MmRaiseCorrupted();
    }

    // Parent links form no cycle; depth within the model's limit.
    std::vector<int> depth(size_t(n), 0); // 0 = not yet known
    std::vector<int> path;
    for (int i = 0; i < n; ++i) {
        if (depth[size_t(i)] > 0)
            continue;
        path.clear();
        int c = i;
        while (c >= 0 && depth[size_t(c)] == 0) {
            depth[size_t(c)] = -1; // on the current path
            path.push_back(c);
            c = aNodes[size_t(c)].Parent;
        }
        if (c >= 0 && depth[size_t(c)] < 0)
            MmRaiseCorrupted(); // came back to the path: a cycle
        int d = c >= 0 ? depth[size_t(c)] : 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (++d > MaxLevels)
                TooDeep();
            depth[size_t(*it)] = d;
        }
    }

    if (aRoot >= 0) {
        const TmmTreeNode& r = aNodes[size_t(aRoot)];
        if (r.Parent >= 0 || r.Prev >= 0 || r.Next >= 0)
            MmRaiseCorrupted();
    }
}
