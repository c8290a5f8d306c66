/*
 * Checks that the two descriptions of a topic tree, child and sibling links on one side and parent
 * links on the other, give the same forest, and raises at the first disagreement. Each pass builds
 * on the ones before: ranges and neighbours, then the chains walked from their parents to record
 * owners, then parent links against those owners, then depth, and last the root. The nodes are
 * only read.
 */
#include "storage/mmMapTreeCheckU.h"

#include "platform/mtExceptions.h"
#include "storage/mmXmlAttrReaderU.h"

namespace {
// The model's limits (a topic's Level and Idx).
constexpr int MaxLevels = 10000;
constexpr int MaxIdx = 10000;
}

void MmCheckTopicTree(
    const std::vector<TmmTreeNode>& aNodes, int aRoot, const std::function<QString(int)>& aTopicName)
{
    const int n = int(aNodes.size());
    const auto name = [&](int i) { return aTopicName ? aTopicName(i) : QStringLiteral("#%1").arg(i + 1); };
    // The passes rely on this throwing: code after a failed test uses the tested links as indexes.
    const auto fail = [&](const char* aWhat, int aTopic, int aOther = -1) {
        const QString what = QString::fromLatin1(aWhat);
        // The two-name arg() fills both places in one pass, so a topic's text that itself holds
        // "%2" is not taken for a place to fill.
        MmRaiseCorrupted(aOther >= 0 ? what.arg(name(aTopic), name(aOther)) : what.arg(name(aTopic)));
    };
    const auto valid = [n](int i) { return i >= -1 && i < n; };
    std::vector<int> reachedFrom(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const TmmTreeNode& t = aNodes[size_t(i)];
        // Must come before the other tests, which index with these links; -1 passes as no link.
        if (!valid(t.First) || !valid(t.Next) || !valid(t.Prev) || !valid(t.Parent))
            fail("The topic %1 is joined to a topic the map does not have", i);
        if (t.First == i || t.Next == i || t.Prev == i || t.Parent == i)
            fail("The topic %1 names itself as its own child, sibling or parent", i);
        if (t.Next >= 0 && aNodes[size_t(t.Next)].Prev != i)
            fail("The topic %1 names %2 as its next sibling, but %2 names another previous sibling", i,
                t.Next);
        if (t.Prev >= 0 && aNodes[size_t(t.Prev)].Next != i)
            fail("The topic %1 names %2 as its previous sibling, but %2 names another next sibling", i,
                t.Prev);
        if (t.First >= 0) {
            if (aNodes[size_t(t.First)].Prev >= 0)
                fail("The first child %2 of the topic %1 has a previous sibling", i, t.First);
            // Counts the links that lead into a topic: one that is both First and Next of the same
            // node gets 2 and is refused below.
            ++reachedFrom[size_t(t.First)];
        }
        if (t.Next >= 0)
            ++reachedFrom[size_t(t.Next)];
    }
    for (int i = 0; i < n; ++i)
        if (reachedFrom[size_t(i)] > 1)
            fail("The topic %1 is the first child or next sibling of more than one topic", i);

    // Walk every chain from its first child; each member must name the
    // chain's owner as its parent.
    std::vector<int> owner(size_t(n), -1);
    for (int p = 0; p < n; ++p) {
        int steps = 0;
        for (int c = aNodes[size_t(p)].First; c >= 0; c = aNodes[size_t(c)].Next) {
            if (owner[size_t(c)] >= 0 || ++steps > n)
                fail("The children of the topic %1 form a loop", p);
            if (steps > MaxIdx + 1)
                throw Exception(
                    QStringLiteral("Number of subtopics of a topic cannot be greater than %1 (the topic %2)")
                        .arg(MaxIdx)
                        .arg(name(p)));
            if (aNodes[size_t(c)].Parent != p)
                fail("The topic %2 is a child of the topic %1, but its parent link joins it to another topic",
                    p, c);
            owner[size_t(c)] = p;
        }
    }
    for (int i = 0; i < n; ++i) {
        const TmmTreeNode& t = aNodes[size_t(i)];
        // A topic with a parent is in exactly the chain of that parent, and a
        // topic with siblings is in a chain.
        if (owner[size_t(i)] != t.Parent)
            fail("The parent link of the topic %1 joins it to a topic that does not have it among its "
                 "children",
                i);
        // Two topics without parents, joined as siblings, pass the neighbour tests and lie in no
        // walked chain; they are caught here.
        if ((t.Prev >= 0 || t.Next >= 0) && owner[size_t(i)] < 0)
            fail("The topic %1 has siblings but no parent", i);
    }

    // Parent links form no cycle; depth within the model's limit.
    std::vector<int> depth(size_t(n), 0); // 0 = not yet known
    std::vector<int> path;
    for (int i = 0; i < n; ++i) {
        if (depth[size_t(i)] > 0)
            continue;
        path.clear();
        int c = i;
        // Climbs until the links end or reach a topic met before. With the parent links 5 -> 3 ->
        // 0, starting at 5 gives the path 5, 3, 0; read backwards it gives 0, 3 and 5 the depths
        // 1, 2 and 3. A topic joins a path only once, which keeps the pass linear.
        while (c >= 0 && depth[size_t(c)] == 0) {
            depth[size_t(c)] = -1; // on the current path
            path.push_back(c);
            c = aNodes[size_t(c)].Parent;
        }
        // Finished paths hold only positive depths, so a negative one here belongs to the path
        // being climbed.
        if (c >= 0 && depth[size_t(c)] < 0)
            fail("The topic %1 is its own ancestor: the parent links form a cycle", c);
        int d = c >= 0 ? depth[size_t(c)] : 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (++d > MaxLevels)
                throw Exception(
                    QStringLiteral("Number of levels of a mind map cannot be greater than %1 (the topic %2)")
                        .arg(MaxLevels)
                        .arg(name(*it)));
            depth[size_t(*it)] = d;
        }
    }

    // A negative aRoot skips this test; any other must be below the node count, as it is used as
    // an index.
    if (aRoot >= 0) {
        const TmmTreeNode& r = aNodes[size_t(aRoot)];
        if (r.Parent >= 0 || r.Prev >= 0 || r.Next >= 0)
            fail("The central topic %1 has a parent or siblings", aRoot);
    }
}
