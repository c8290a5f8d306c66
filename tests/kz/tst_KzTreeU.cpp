// Tree nodes: paths, look-up by path, moves and positions, the vertical walk
// and the post-order visit.

#include "BrcTest.h"

#include "kz/KzTreeU.h"

#include <QTest>

namespace {

// R with children A (children A1, A2) and B; every node owned by R's subtree.
struct TFixture {
    // Held by value, so the tree goes when the fixture does. The other pointers are borrowed from
    // the children lists and must not be deleted by a test.
    TKzTreeNode R;
    TKzTreeNode* A;
    TKzTreeNode* A1;
    TKzTreeNode* A2;
    TKzTreeNode* B;
    TFixture()
    {
        R.Caption = QStringLiteral("R");
        A = Add(&R, QStringLiteral("A"));
        A1 = Add(A, QStringLiteral("A1"));
        A2 = Add(A, QStringLiteral("A2"));
        B = Add(&R, QStringLiteral("B"));
    }
    // Appends the node after the existing children, so the order of the calls is the order of the
    // siblings. The parent's list takes ownership, and the returned pointer is only for looking.
    static TKzTreeNode* Add(TKzTreeNode* aParent, const QString& aCaption)
    {
        auto* n = new TKzTreeNode;
        n->Caption = aCaption;
        aParent->GetChildren()->Add(n);
        return n;
    }
};

} // namespace

class TestKzTreeU : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathsAndDelimiter()
    {
        TFixture f;
        QCOMPARE(f.R.GetFullPath(), QString());
        QCOMPARE(f.A1->GetFullPath(), QStringLiteral("R\\A\\A1"));
        // Levels count from the top node's children: R is -1, A is 0 and A1 is 1. R's own path is
        // empty, although its caption opens the paths of the nodes below it.
        QCOMPARE(f.A1->GetLevel(), 1);
        QCOMPARE(f.R.GetLevel(), -1);
        // An empty delimiter is not taken over; the backslash stays in force.
        f.A1->SetPathDelimiter(QString());
        QCOMPARE(f.A1->PathDelimiter(), QStringLiteral("\\"));
        // Paths differing only in ASCII letter case match.
        QCOMPARE(f.R.FindByPath(QStringLiteral("r\\a\\a2"), true), f.A2);
        QCOMPARE(f.R.FindByPath(QStringLiteral("r\\a\\a2"), false), nullptr);
        // Parents come before their children, and the top node itself is left out.
        QCOMPARE(f.R.GetChildren()->GetAllFullPaths(true, QStringLiteral(";"), 0),
            QStringLiteral("R\\A;R\\A\\A1;R\\A\\A2;R\\B"));
    }

    void increasePosition_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("order");
        // A step past the end is cut to the last place: from index 1, +5 lands on index 2 and Z
        // moves up. A node already at the end it is pushed towards reports that nothing moved.
        QTest::newRow("second by +5 goes last") << 1 << 5 << true << QStringLiteral("X,Z,Y");
        QTest::newRow("last by +1 stays") << 2 << 1 << false << QStringLiteral("X,Y,Z");
        QTest::newRow("first by -1 stays") << 0 << -1 << false << QStringLiteral("X,Y,Z");
    }
    void increasePosition()
    {
        QFETCH(int, index);
        QFETCH(int, step);
        QFETCH(bool, moved);
        QFETCH(QString, order);
        TKzTreeNode top;
        for (const char* c : { "X", "Y", "Z" })
            TFixture::Add(&top, QLatin1String(c));
        QCOMPARE(top.GetChildren()->Items(index)->IncreasePosition(step), moved);
        QCOMPARE(top.GetChildren()->GetAllCaptionsAsCsv(QStringLiteral(",")), order);
    }

    void verticalWalk()
    {
        TFixture f;
        // The walk down enters A although it is still collapsed. From A2, the last child, it
        // climbs to A and goes on to A's next sibling, B.
        QCOMPARE(f.A->GetNextVertically(), f.A1);
        QCOMPARE(f.A2->GetNextVertically(), f.B);
        QCOMPARE(f.B->GetNextVertically(), nullptr);
        QCOMPARE(f.A->GetPrevVertically(true), &f.R);
        // A collapsed previous sibling is the answer itself when only visible rows count.
        QCOMPARE(f.B->GetPrevVertically(true), f.A);
        QCOMPARE(f.B->GetPrevVertically(false), f.A2);
        f.A->SetExpanded(true);
        QCOMPARE(f.B->GetPrevVertically(true), f.A2);
        // The parent is chosen here, although the sibling A2 is still there.
        QCOMPARE(f.A1->GetNodeToSelectIfSelfIsDeleted(true), f.A);
    }

    void postOrderStopsEverywhere()
    {
        TFixture f;
        QStringList seen;
        const bool done = f.R.IterateTree(
            [&](TKzTreeNode* n) {
                seen << n->Caption;
                // A1 comes first in post-order and lies two levels down, so the false has to pass
                // through A and R without either being visited.
                return n != f.A1;
            },
            nvoPostOrder, true);
        QVERIFY(!done);
        QCOMPARE(seen, QStringList { QStringLiteral("A1") });
        seen.clear();
        QVERIFY(f.R.IterateTree_PostOrder(
            [&](TKzTreeNode* n) {
                seen << n->Caption;
                return true;
            },
            true));
        QCOMPARE(seen.join(QLatin1Char(',')), QStringLiteral("A1,A2,A,B,R"));
    }

    void moveAndInsert()
    {
        TFixture f;
        QVERIFY(f.A2->MoveTo(f.B));
        QCOMPARE(f.A2->GetFullPath(), QStringLiteral("R\\B\\A2"));
        QCOMPARE(f.A->GetChildrenCount(false), 1);
        // A1 lies below A, so this move would cut both off from the tree in a ring; it is refused
        // with an exception.
        QVERIFY_THROWS_EXCEPTION(Exception, f.A->MoveTo(f.A1));
        auto* n = new TKzTreeNode;
        n->Caption = QStringLiteral("N");
        f.R.GetChildren()->InsertNode(f.B, nimInsertAbove, n);
        QCOMPARE(f.R.GetChildren()->GetAllCaptionsAsCsv(QStringLiteral(",")), QStringLiteral("A,N,B"));
        TKzTreeNode loose;
        // The reference node must be a child of the list it is used with, and this one belongs to
        // no list.
        QVERIFY_THROWS_EXCEPTION(Exception, f.R.GetChildren()->InsertNode(&loose, nimInsertBelow, nullptr));
    }

    void neverSetParentAndSelections()
    {
        TFixture f;
        auto* n = new TKzTreeNode;
        // Must be set before Add, which is where the parent would be assigned.
        n->NeverSetParent = true;
        f.B->GetChildren()->Add(n);
        QCOMPARE(n->Parent(), nullptr);
        TKzTreeNodeList sel(false, nullptr);
        // A1 comes before its parent and A2 after it, so the removal must not depend on the order.
        // Both go because A is in the list, and A and B keep their places.
        sel.Add(f.A1);
        sel.Add(f.A);
        sel.Add(f.A2);
        sel.Add(f.B);
        sel.RemoveChildNodesOfOtherNodes();
        QCOMPARE(sel.GetAllCaptionsAsCsv(QStringLiteral(",")), QStringLiteral("A,B"));
    }

    void cellHtmlHighlights()
    {
        TKzTreeNode n;
        n.Caption = QStringLiteral("Apple pie APPLE");
        // Matching ignores letter case, and the found text is written as the search text has it:
        // both "Apple" and "APPLE" come out as "apple". An empty search text marks nothing and
        // leaves the caption as it is.
        QCOMPARE(n.GetCellHtml(QStringLiteral("apple"), 0),
            QStringLiteral("<p><span style=\"color: red; \">apple</span> pie <span style=\"color: red; "
                           "\">apple</span></p>"));
        QCOMPARE(n.GetCellHtml(QString(), 0), QStringLiteral("<p>Apple pie APPLE</p>"));
    }
};

BRC_TEST_MAIN(TestKzTreeU)
#include "tst_KzTreeU.moc"
