/*
 * Damages a small, consistent topic tree in one way per data row and checks which message
 * MmCheckTopicTree raises, or that it raises none. The tree is a flat vector whose nodes refer to
 * each other by index, with -1 for no link. A row carries a number and the expected text; cases()
 * turns the number into an edit on a fresh sample, and Outcome() turns the result of the check
 * into a string to compare. A further test builds trees around the depth and width limits.
 */
#include "BrcTest.h"

#include "storage/mmMapTreeCheckU.h"
#include "storage/mmXmlAttrReaderU.h"

namespace {
using TNodes = std::vector<TmmTreeNode>;

// A root (0) with children 1, 2, 3 in that order; 4 is a child of 2.
TNodes Sample()
{
    // The braces fill First, Next, Prev and Parent in that order. Node 2, { 4, 3, 1, 0 }, thus has
    // first child 4, next sibling 3, previous sibling 1 and parent 0. Rows rely on these links, so
    // a change here can alter which message comes first.
    TNodes t(5);
    t[0].First = 1;
    t[1] = { -1, 2, -1, 0 };
    t[2] = { 4, 3, 1, 0 };
    t[3] = { -1, -1, 2, 0 };
    t[4] = { -1, -1, -1, 2 };
    return t;
}

// Folds both results into one string, so a row can expect success with "ok" and failure with the
// exact message.
QString Outcome(const TNodes& aNodes, int aRoot)
{
    try {
        MmCheckTopicTree(aNodes, aRoot);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("ok");
}
}

class TestMapTreeCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("outcome");
        // Without names the topics are numbered from 1.
        QTest::newRow("consistent") << 0 << "ok";
        QTest::newRow("next and previous disagree")
            << 1
            << "Document is corrupted! The topic #3 names #4 as its next sibling, but #4 names another "
               "previous sibling";
        QTest::newRow("first child has a previous sibling")
            << 2 << "Document is corrupted! The first child #3 of the topic #1 has a previous sibling";
        QTest::newRow("child shared by two parents") << 3
                                                     << "Document is corrupted! The topic #5 is the first "
                                                        "child or next sibling of more than one topic";
        QTest::newRow("sibling chain loops")
            << 4 << "Document is corrupted! The first child #2 of the topic #1 has a previous sibling";
        QTest::newRow("parent link names another parent")
            << 5
            << "Document is corrupted! The topic #4 is a child of the topic #1, but its parent link joins it "
               "to another topic";
        QTest::newRow("child missing from its parent's chain")
            << 6
            << "Document is corrupted! The topic #5 is a child of the topic #3, but its parent link joins it "
               "to another topic";
        QTest::newRow("parents form a cycle")
            << 7 << "Document is corrupted! The topic #6 is its own ancestor: the parent links form a cycle";
        QTest::newRow("root has a parent")
            << 8
            << "Document is corrupted! The parent link of the topic #1 joins it to a topic that does not "
               "have it among its children";
        QTest::newRow("orphan sibling pair")
            << 9 << "Document is corrupted! The topic #6 has siblings but no parent";
        QTest::newRow("self reference")
            << 10 << "Document is corrupted! The topic #5 names itself as its own child, sibling or parent";
        QTest::newRow("floating topic beside the root") << 11 << "ok";
    }
    void cases()
    {
        QFETCH(int, which);
        QFETCH(QString, outcome);
        TNodes t = Sample();
        int root = 0;
        switch (which) {
        case 1:
            // Node 2 still names 3 as next, while 3 now names 1 as previous. The message counts
            // from 1, hence #3 and #4.
            t[3].Prev = 1;
            break;
        case 2:
            // Node 1 is cut out of the chain, yet node 2, now the first child, still names it as
            // previous.
            t[0].First = 2;
            t[1].Parent = -1;
            t[1].Next = -1;
            t[2].Prev = 1;
            break;
        case 3:
            t[1].First = 4;
            break;
        case 4:
            // The ring 1, 2, 3, 1 agrees in both directions, so comparing neighbours finds
            // nothing; the previous sibling of first child 1 gives it away.
            t[3].Next = 1;
            t[1].Prev = 3;
            break;
        case 5:
            t[3].Parent = 2;
            break;
        case 6:
            t[4].Parent = 1;
            break;
        case 7: {
            // 5 and 6 are each other's parent and first child.
            t.resize(7);
            // The pair agrees with itself and cannot be reached from root 0, so a walk down from
            // the root alone would miss it.
            t[5] = { 6, -1, -1, 6 };
            t[6] = { 5, -1, -1, 5 };
            break;
        }
        case 8:
            // Node 1 has no children, so nothing confirms this parent link.
            t[0].Parent = 1;
            break;
        case 9: {
            t.resize(7);
            t[5] = { -1, 6, -1, -1 };
            t[6] = { -1, -1, 5, -1 };
            break;
        }
        case 10:
            t[4].First = 4;
            break;
        case 11:
            // The added node 5 keeps its default links: a topic without parent or siblings is
            // accepted, unlike the pair in case 9.
            t.resize(6);
            break;
        }
        QCOMPARE(Outcome(t, root), outcome);
    }

    void limits()
    {
        // 10001 levels (the root is level 1) are one too many.
        TNodes deep(10001);
        // Builds a single chain in which node i is on level i + 1, so the last one, index 10000,
        // is topic #10001 on level 10001.
        for (int i = 0; i + 1 < int(deep.size()); ++i) {
            deep[size_t(i)].First = i + 1;
            deep[size_t(i + 1)].Parent = i;
        }
        QCOMPARE(Outcome(deep, 0),
            QStringLiteral("Number of levels of a mind map cannot be greater than 10000 (the topic #10001)"));
        deep.pop_back();
        // The new last node, index 9999, still names the removed node 10000 as its child; without
        // this reset the link would point past the end of the vector.
        deep[deep.size() - 1].First = -1;
        QCOMPARE(Outcome(deep, 0), QStringLiteral("ok"));

        // Nodes 1 to 10002 all become children of the root, with sibling links that agree both
        // ways, so that the width limit is the only rule broken.
        TNodes wide(10003);
        wide[0].First = 1;
        for (int i = 1; i < int(wide.size()); ++i) {
            wide[size_t(i)].Parent = 0;
            wide[size_t(i)].Prev = i > 1 ? i - 1 : -1;
            wide[size_t(i)].Next = i + 1 < int(wide.size()) ? i + 1 : -1;
        }
        QCOMPARE(Outcome(wide, 0),
            QStringLiteral("Number of subtopics of a topic cannot be greater than 10000 (the topic #1)"));
    }
};

BRC_TEST_MAIN(TestMapTreeCheck)
#include "tst_mmMapTreeCheck.moc"
