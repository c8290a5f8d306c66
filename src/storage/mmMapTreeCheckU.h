#pragma once

// The check a map file's topic tree passes before any of its links is applied
// to the topics. The file states the tree twice: each topic names its first
// child and its two siblings, and each parent link names a child and its
// parent. Both must describe the same forest, or the model's tree operations
// would loop or reach freed topics.
//
// Nodes are numbered 0..n-1; -1 means none. Runs in time linear in n.

#include <QString>
#include <functional>
#include <vector>

struct TmmTreeNode {
    int First = -1; // first child
    int Next = -1; // next sibling
    int Prev = -1; // previous sibling
    int Parent = -1; // target of the node's parent link
};

// Raises EmmDocCorrupted when a sibling chain disagrees with itself (A's next
// is B but B's previous is not A), a topic is reached from two places, a chain
// loops or holds a topic whose parent link names another parent, a topic with
// a parent is missing from that parent's chain, the parent links form a cycle,
// or aRoot has a parent or siblings; the message says which and names the
// topics with aTopicName (node -> text; their numbers when not given). Raises
// the model's limit messages when the tree is deeper than 10000 levels or a
// topic has more than 10001 children.
void MmCheckTopicTree(
    const std::vector<TmmTreeNode>& aNodes, int aRoot, const std::function<QString(int)>& aTopicName = {});
