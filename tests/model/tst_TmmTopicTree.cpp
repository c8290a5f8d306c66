// The topic tree: insertion, side order, removal with its subtree, reversal,
// and the queries that walk the tree.

#include "BrcTest.h"
#include "mmTestMindMap.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "platform/mtExceptions.h"

// Checks the tree through its visible results. Most slots build a small map, change it with one or
// two calls and then compare ChainText, which lists a topic's children as text plus index, so "A0
// B1" covers order and numbering at once. Sibling pointers, parent links, sides and levels are
// checked apart from that, because an insertion or removal has to keep them in step with the
// chain. Maps are local to their slot, so no state passes from one test to the next.
class TestTmmTopicTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertIntoEmptyTopic()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        // A null sibling means "at the end" for InsertSubTopicBefore. In an empty topic the new
        // child is therefore both first and last, with index 0 and no neighbours.
        QVERIFY(root->InsertSubTopicBefore(t, nullptr));
        QCOMPARE(root->GetFirstChild(), t);
        QCOMPARE(t->GetIdx(), 0);
        QVERIFY(!t->GetPrevSibling() && !t->GetNextSibling());
        QCOMPARE(t->GetParentTopic(), root);
        // The root is level 1, so its direct children are level 2.
        QCOMPARE(t->GetLevel(), 2);
        // The test never creates a parent link: the insertion has to supply one and put it in the
        // document. The link runs from the child, its source, to the parent.
        QVERIFY(t->GetParentLink() && map.Contains(t->GetParentLink()));
        QCOMPARE(t->GetParentLink()->GetSourceGlyph(), static_cast<TmtGlyph*>(t));
    }

    void insertionOrder_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("chain");
        // Each op: name, 'b' (before) or 'a' (after), and the sibling's name or '-'.
        QTest::newRow("append") << "Ab- Bb- Cb-"
                                << "A0 B1 C2";
        // Traced: A and B are appended as A0 B1, then "CbA" puts C before A, and both older topics
        // move up one index.
        QTest::newRow("before first") << "Ab- Bb- CbA"
                                      << "C0 A1 B2";
        QTest::newRow("before middle") << "Ab- Bb- CbB"
                                       << "A0 C1 B2";
        // Null has opposite meanings in the two calls: "before null" appends, while "after null"
        // puts the topic first.
        QTest::newRow("after nil is first") << "Ab- Bb- Ca-"
                                            << "C0 A1 B2";
        QTest::newRow("after last") << "Ab- Bb- CaB"
                                    << "A0 B1 C2";
        QTest::newRow("after first") << "Ab- Bb- CaA"
                                     << "A0 C1 B2";
    }
    void insertionOrder()
    {
        QFETCH(QString, ops);
        QFETCH(QString, chain);
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        QHash<QString, TmmTopic*> byName;
        for (const QString& op : ops.split(u' ')) {
            TmmTopic* t = map.NewTopic(op.left(1));
            // All topics get the same side, so the side adjustment made on insertion cannot
            // influence the order under test.
            t->SetSide(msRight);
            byName.insert(op.left(1), t);
            // An op has one character per field: in "CbA", C is the new topic, b the direction and
            // A the sibling. The sibling must come from an earlier op, or the lookup gives null,
            // which reads as "-".
            TmmTopic* sibling = op.mid(2, 1) == QStringLiteral("-") ? nullptr : byName.value(op.mid(2, 1));
            if (op.at(1) == u'b')
                root->InsertSubTopicBefore(t, sibling);
            else
                root->InsertSubTopicAfter(t, sibling);
        }
        QCOMPARE(ChainText(root), chain);
        // The chain is consistent backwards too.
        TmmTopic* last = root->GetLastChild(false);
        QVERIFY(!last->GetNextSibling());
        int n = 0;
        // Walking back from the last child must meet as many topics as the forward count; a
        // missing back pointer would end the walk early.
        for (TmmTopic* t = last; t; t = t->GetPrevSibling())
            ++n;
        QCOMPARE(n, root->GetChildCount(false));
    }

    // Appending finds the end of the chain however the last child left it.
    void appendAfterTheLastChildLeft_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("removed") << 0;
        QTest::newRow("moved under another parent") << 1;
        QTest::newRow("freed") << 2;
        QTest::newRow("chain extended directly") << 3;
    }
    void appendAfterTheLastChildLeft()
    {
        QFETCH(int, how);
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        // O sits below A and serves as the new parent when B moves, so B ends up in a different
        // chain, two levels further down.
        TmmTopic* other = map.AddChild(a, QStringLiteral("O"));
        switch (how) {
        case 0:
            b->Remove(true, true, false);
            break;
        case 1:
            // The topic is taken out of its old chain before it is inserted elsewhere, since its
            // sibling pointers can serve just one chain at a time.
            b->Remove(true, false, false);
            other->InsertSubTopicBefore(b, nullptr);
            break;
        case 2:
            // Deleting the topic without calling Remove must still unhook it, or the next append
            // would follow a pointer to freed memory.
            delete b;
            break;
        default: {
            TmmTopic* x = map.NewTopic(QStringLiteral("X"));
            // Builds by hand what an insertion would do: pointers in both directions, a parent
            // link from X to the root, and index 2. The root is not told, so an end of chain it
            // had remembered would still be B.
            b->SetNextSibling(x);
            x->SetPrevSibling(b);
            x->SetParentLink(new TmmParentLink(&map));
            x->GetParentLink()->SetSourceGlyph(x);
            x->GetParentLink()->SetTargetGlyph(root);
            x->SetIdx(2);
        }
        }
        map.AddChild(root, QStringLiteral("C"));
        // With X in the chain, C follows it as index 3. In the other cases B is gone, so C takes
        // over index 1.
        QCOMPARE(ChainText(root), how == 3 ? QStringLiteral("A0 B1 X2 C3") : QStringLiteral("A0 C1"));
    }

    void rightTopicAfterLeftSiblingTurnsLeftWithItsSubtree()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* left = map.AddChild(root, QStringLiteral("L"), msLeft);
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        t->SetSide(msRight);
        TmmTopic* t1 = map.AddChild(t, QStringLiteral("T1"), msRight);
        // The sibling's side wins over the one set on T. The change has to reach T1 as well, which
        // was attached before T joined the tree.
        root->InsertSubTopicAfter(t, left);
        QCOMPARE(t->GetSide(), msLeft);
        QCOMPARE(t1->GetSide(), msLeft);
        QCOMPARE(t1->GetLevel(), 3);
    }

    void leftTopicBeforeRightSiblingTurnsRight()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* right = map.AddChild(root, QStringLiteral("R"), msRight);
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        // The sibling also decides the side when inserting before it, not just after it.
        root->InsertSubTopicBefore(t, right);
        QCOMPARE(t->GetSide(), msRight);
    }

    // Below a main topic a new topic takes its parent's side, whatever side it
    // had; a main topic keeps the side its caller chose.
    void subTopicTakesItsParentsSide_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("before") << true;
        QTest::newRow("after") << false;
    }
    void subTopicTakesItsParentsSide()
    {
        QFETCH(bool, before);
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* left = map.AddChild(root, QStringLiteral("L"), msLeft);
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        t->SetSide(msRight);
        TmmTopic* t1 = map.AddChild(t, QStringLiteral("T1"), msRight);
        // The null sibling offers no side to copy, so both calls have to take it from the parent.
        // T1 checks that the subtree follows.
        if (before)
            left->InsertSubTopicBefore(t, nullptr);
        else
            left->InsertSubTopicAfter(t, nullptr);
        QCOMPARE(t->GetSide(), msLeft);
        QCOMPARE(t1->GetSide(), msLeft);
        TmmTopic* main = map.NewTopic(QStringLiteral("M"));
        main->SetSide(msLeft);
        // Directly below the root there is no parent side to adopt, so the chosen left side has to
        // survive the insertion.
        root->InsertSubTopicBefore(main, nullptr);
        QCOMPARE(main->GetSide(), msLeft);
    }

    void removeFirstOfThree()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        map.AddChild(root, QStringLiteral("C"));
        QVERIFY(a->Remove(true, true, true));
        QCOMPARE(root->GetFirstChild(), b);
        QCOMPARE(ChainText(root), QStringLiteral("B0 C1"));
        QVERIFY(!b->GetPrevSibling());
        QVERIFY(!a->GetPrevSibling() && !a->GetNextSibling());
        // Removal clears the sibling pointers but keeps the parent, so GetParentTopic still
        // answers root for a topic that has left the tree.
        QCOMPARE(a->GetParentTopic(), root);
        QVERIFY(a->IsExtracted() && a->GetParentLink()->IsExtracted());
        // Because the parent is kept, following parents alone would still reach the root;
        // IsDescendantOf must nevertheless answer no for a removed topic.
        QVERIFY(!a->IsDescendantOf(root));
        QVERIFY(b->IsDescendantOf(root));
    }

    // The subtree of a removed topic leaves the document with it (nothing of it
    // is drawn or saved), and re-inserting the topic brings all of it back.
    void removeTakesTheSubtreeAlongAndInsertBringsItBack()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        TmmTopic* a1x = map.AddChild(a1, QStringLiteral("A1x"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"), msLeft);
        // The line joins a topic deep inside the removed subtree to B, which stays. It has to
        // leave as well, since one of its ends is gone.
        auto* line = new TmmExtraLink(&map);
        line->SetSourceGlyph(a1x);
        line->SetTargetGlyph(b);
        // The line is entered at both ends, so it can be found from the subtree and from B.
        a1x->AddExtraLink(line);
        b->AddExtraLink(line);

        QVERIFY(a->Remove(true, true, true));
        for (TmtGlyph* g :
            std::initializer_list<TmtGlyph*> { a, a1, a1x, a1->GetParentLink(), a1x->GetParentLink(), line })
            QVERIFY(g->IsExtracted());
        // The inner structure of the removed subtree stays linked, which is what lets one
        // insertion restore it as a whole.
        QCOMPARE(a->GetFirstChild(), a1);
        QCOMPARE(a1x->GetParentTopic(), a1);

        // Only the top topic is inserted; its descendants, their parent links and the extra line
        // must come back by themselves, leaving the extracted list empty.
        QVERIFY(root->InsertSubTopicBefore(a, b));
        for (TmtGlyph* g : std::initializer_list<TmtGlyph*> {
                 a, a1, a1x, a->GetParentLink(), a1->GetParentLink(), a1x->GetParentLink(), line })
            QVERIFY(map.Contains(g));
        QVERIFY(map.GetExtractedGlyphList()->IsEmpty());
        QCOMPARE(ChainText(root), QStringLiteral("A0 B1"));
    }

    void removeWithoutExtractingLinesLeavesThemInTheDocument()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        auto* line = new TmmExtraLink(&map);
        line->SetSourceGlyph(a);
        line->SetTargetGlyph(b);
        a->AddExtraLink(line);
        b->AddExtraLink(line);
        // The arguments differ from the test above, where the line left together with its topic.
        // Here A goes and the line stays in the document, still attached to both topics.
        QVERIFY(a->Remove(true, false, false));
        QVERIFY(map.Contains(line));
    }

    void removeAsksForANeighbourAndClearsMouseNear()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        map.SelectSingleGlyph(a);
        // The topic near the mouse is a child of the removed one, so the pointer must be cleared
        // for the whole subtree, not just for the topic itself.
        map.MouseNear = a1;
        QVERIFY(a->Remove(true, true, true));
        // One request is expected, and it names the removed topic, so a removal asks once for a
        // replacement selection and not again for the child.
        QCOMPARE(map.NeighbourRequests.size(), size_t(1));
        QCOMPARE(map.NeighbourRequests[0], a);
        QVERIFY(map.MouseNear == nullptr);
        QVERIFY(!a->GetIsSelected());
    }

    void reverseChildOrder()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        map.AddChild(root, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(root, QStringLiteral("C"));
        map.AddChild(a, QStringLiteral("x"));
        map.AddChild(a, QStringLiteral("y"));
        // False reverses the direct children alone: A moves from index 0 to 2 but keeps x before
        // y.
        root->ReverseChildOrder(false);
        QCOMPARE(ChainText(root), QStringLiteral("C0 B1 A2"));
        QCOMPARE(root->GetFirstChild(), c);
        QVERIFY(!a->GetNextSibling() && !c->GetPrevSibling());
        QCOMPARE(ChainText(a), QStringLiteral("x0 y1"));
        // True also descends. The root's children return to their first order, while A's children
        // are reversed for the first time and become y0 x1.
        root->ReverseChildOrder(true);
        QCOMPARE(ChainText(root), QStringLiteral("A0 B1 C2"));
        QCOMPARE(ChainText(a), QStringLiteral("y0 x1"));
    }

    void sideForNewChild_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("side");
        // The right side wins ties, including 0 to 0; the left is chosen when it has fewer topics
        // than the right.
        QTest::newRow("none") << 0 << 0 << int(msRight);
        QTest::newRow("one each") << 1 << 1 << int(msRight);
        QTest::newRow("1 left 2 right") << 1 << 2 << int(msLeft);
        QTest::newRow("2 left 1 right") << 2 << 1 << int(msRight);
    }
    void sideForNewChild()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, side);
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        for (int i = 0; i < right; ++i)
            map.AddChild(root, QStringLiteral("R"), msRight);
        for (int i = 0; i < left; ++i)
            map.AddChild(root, QStringLiteral("L"), msLeft);
        QCOMPARE(int(root->GetSideForNewChild()), side);
        // A branch topic gives its children its own side.
        TmmTopic* branch = map.AddChild(root, QStringLiteral("B"), msLeft);
        QCOMPARE(branch->GetSideForNewChild(), msLeft);
    }

    void sidePushesDownTheSubtree()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"), msRight);
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"), msRight);
        TmmTopic* a1x = map.AddChild(a1, QStringLiteral("A1x"), msRight);
        // One call on the branch has to reach two levels down, because A1x hangs below A1 and not
        // directly below A.
        a->SetSide(msLeft);
        QCOMPARE(a1->GetSide(), msLeft);
        QCOMPARE(a1x->GetSide(), msLeft);
    }

    void childLinkTypeReachesTheChildrensLinks()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        // A parent link belongs to the child, so the type set on A shows up on A1's link. A1 also
        // takes it over as the type for its own children.
        a->SetChildLinkType(mslZigzag);
        QCOMPARE(a1->GetParentLink()->GetmmParentLinkType(), mslZigzag);
        QCOMPARE(a1->GetChildLinkType(), mslZigzag);
        root->SetChildLinkType(mslStraight);
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), mslStraight);
        // The root has no parent: its children keep their own child style.
        QCOMPARE(a->GetChildLinkType(), mslZigzag);
    }

    void levelsDeepChainAndLimit()
    {
        TTestMindMap map;
        TmmTopic* t = map.AddRoot();
        // Starts at 2 because the root already fills level 1, and t moves one level down in each
        // round. Afterwards t is the deepest topic, so the root is reached through map.Root.
        for (int level = 2; level <= MaxTopicLevel; ++level)
            t = map.AddChild(t, QString());
        QCOMPARE(t->GetLevel(), MaxTopicLevel);
        QCOMPARE(map.Root->GetMaxLevel(true), MaxTopicLevel);
        QVERIFY_THROWS_EXCEPTION(Exception, map.AddChild(t, QStringLiteral("too deep")));
        // Raising the top would push the deepest topic past the limit.
        QVERIFY_THROWS_EXCEPTION(Exception, map.Root->SetLevel(2));
    }

    void indexQueries()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* left = map.AddChild(root, QStringLiteral("L"), msLeft);
        TmmTopic* l0 = map.AddChild(left, QStringLiteral("l0"), msLeft);
        TmmTopic* l1 = map.AddChild(left, QStringLiteral("l1"), msLeft);
        TmmTopic* l2 = map.AddChild(left, QStringLiteral("l2"), msLeft);
        // On a left branch this index counts from the end, so 0 is the last child, l2, while
        // GetChildByIndex counts from the front whatever the side.
        QCOMPARE(left->GetChildByIndexAccordingToSide(0, true), l2);
        QCOMPARE(left->GetChildByIndex(1, true), l1);
        // Counts back from the last child: with three children, 2 gives the first one, and 3 runs
        // past it and gives null.
        QCOMPARE(left->GetChildByReversedIndex(2, true), l0);
        QVERIFY(left->GetChildByReversedIndex(3, true) == nullptr);
        l1->SetVisibleInFilter(false);
        // A hidden child gives null here; the next visible one does not move up into its index.
        // Mind the flags: false leaves hidden children out here, whereas for GetChildCount below
        // it is true that does.
        QVERIFY(left->GetChildByIndex(1, false) == nullptr);
        QCOMPARE(left->GetChildCount(true), 2);
        // A topic without siblings is its own last sibling, so the answer is not null.
        QCOMPARE(left->GetLastSibling(false), left);
        QCOMPARE(l0->GetLastSibling(true), l2);
    }

    void sideQueries()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* r0 = map.AddChild(root, QStringLiteral("r0"), msRight);
        TmmTopic* r1 = map.AddChild(root, QStringLiteral("r1"), msRight);
        TmmTopic* l0 = map.AddChild(root, QStringLiteral("l0"), msLeft);
        TmmTopic* l1 = map.AddChild(root, QStringLiteral("l1"), msLeft);
        // Children of both sides share one chain, here r0 r1 l0 l1, so the side queries have to
        // pick out the matching part of it.
        QCOMPARE(root->GetFirstChildOfSide(msRight, false), r0);
        QCOMPARE(root->GetFirstChildOfSide(msLeft, false), l0);
        QCOMPARE(root->GetLastChildOfSideEx(msRight, false), r1);
        QCOMPARE(root->GetLastChildOfSideEx(msLeft, false), l1);
        QCOMPARE(root->GetChildCountOnSide(msLeft), 2);
        QCOMPARE(root->GetChildCount(msRight, false), 2);
        map.SelectSingleGlyph(r1);
        // True passes over selected topics: with r1 selected the answer is r0, and once both are
        // selected none is left, so it is null. False ignores the selection.
        QCOMPARE(root->GetLastChildOfSide(msRight, true), r0);
        map.SelectOneMoreGlyph(r0);
        QVERIFY(root->GetLastChildOfSide(msRight, true) == nullptr);
        QCOMPARE(root->GetLastChildOfSide(msRight, false), r1);
    }

    void ancestorQueries()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        TmmTopic* a1x = map.AddChild(a1, QStringLiteral("A1x"));
        TmmTopic* floating = map.NewTopic(QStringLiteral("F"));
        QCOMPARE(a1x->GetTopLevelAncestor(false), root);
        QCOMPARE(a1x->GetParentMainTopic(false), a);
        // A main topic is its own main topic, so the search starts at the topic itself and not at
        // its parent.
        QCOMPARE(a->GetParentMainTopic(false), a);
        // A topic without a parent is returned for true and gives null for false, so callers
        // passing false must expect null for floating topics.
        QCOMPARE(floating->GetTopLevelAncestor(true), floating);
        QVERIFY(floating->GetTopLevelAncestor(false) == nullptr);
        QVERIFY(root->IsAncestorOf(a1x) && !a1x->IsAncestorOf(root));
        // Descent is strict: a topic is not its own descendant.
        QVERIFY(a1x->IsDescendantOf(a) && !a->IsDescendantOf(a));
        QVERIFY(a1->IsChildOf(a) && !a1x->IsChildOf(a));
        QCOMPARE(root->GetTopicTypeOfNextLevel(), ttMain);
        QCOMPARE(a->GetTopicTypeOfNextLevel(), ttSub);
        // A floating topic acts like a root here: its children would be main topics.
        QCOMPARE(floating->GetTopicTypeOfNextLevel(), ttMain);
        a1->SetVisibleInFilter(false);
        // The hidden parent A1 is passed over and the search goes on to A.
        QCOMPARE(a1x->GetFirstVisibleParent(), a);
        TmtGlyphList list(&map, false);
        list.Add(a1x);
        // IsParentOf looks one level down: A1 is the direct parent of the listed A1x, while A is
        // merely its grandparent.
        QVERIFY(a1->IsParentOf(&list) && !a->IsParentOf(&list));
        // The topic's own presence in the list does not count. IsParentInList does look further up
        // than one level: adding the grandparent A makes it true although A1 is not listed.
        QVERIFY(a1x->IsParentInList(&list) == false);
        list.Add(a);
        QVERIFY(a1x->IsParentInList(&list));
    }

    void collections()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        TmmTopic* b1 = map.AddChild(b, QStringLiteral("B1"));
        TmmTopic* c = map.AddChild(root, QStringLiteral("C"));
        c->SetVisibleInFilter(false);
        auto names = [](const TmtGlyphList& l) {
            QStringList n;
            for (TmtGlyph* g : l)
                n << static_cast<TmmTopic*>(g)->GetText().join(QString());
            return n.join(u' ');
        };
        TmtGlyphList list(&map, false);
        // The number limits the depth: 1 takes direct children, -1 has no limit and 0 takes
        // nothing. C is missing because it is hidden and the flag is false.
        root->GetAllChild(&list, 1, false);
        QCOMPARE(names(list), QStringLiteral("A B"));
        list.Clear();
        // Collapsing B keeps B itself in the result but drops B1. With the flag set to true,
        // collapsed and hidden topics are both included, parents before their children.
        b->SetIsExpanded(false);
        root->GetAllChild(&list, -1, false);
        QCOMPARE(names(list), QStringLiteral("A A1 B"));
        list.Clear();
        root->GetAllChild(&list, -1, true);
        QCOMPARE(names(list), QStringLiteral("A A1 B B1 C"));
        // A topic already listed is not added again.
        root->GetAllChild(&list, -1, true);
        QCOMPARE(list.Count(), 5);
        list.Clear();
        root->GetAllChild(&list, 0, true);
        QVERIFY(list.IsEmpty());
        // Level 3 gathers the grandchildren of the root across both branches, leaving out the
        // topics above them.
        root->GetChildByLevel(&list, msRight, 3, true);
        QCOMPARE(names(list), QStringLiteral("A1 B1"));
        // The search crosses from one parent to the next: A1 and B1 have different parents but
        // share level 3. C has no children, so nothing follows B1.
        QCOMPARE(a1->FindNextTopicOfExactSameLevel(true), b1);
        QCOMPARE(b1->FindPrevTopicOfExactSameLevel(true), a1);
        QVERIFY(b1->FindNextTopicOfExactSameLevel(true) == nullptr);
        QCOMPARE(a->FindNextTopicOfSameLevel(true, false), b);
    }

    void buzanOrderReadsLeftBranchesUpwards()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* r = map.AddChild(root, QStringLiteral("R"), msRight);
        map.AddChild(r, QStringLiteral("r0"), msRight);
        map.AddChild(r, QStringLiteral("r1"), msRight);
        TmmTopic* l = map.AddChild(root, QStringLiteral("L"), msLeft);
        map.AddChild(l, QStringLiteral("l0"), msLeft);
        map.AddChild(l, QStringLiteral("l1"), msLeft);
        TmtGlyphList list(&map, false);
        r->GetAllChildInBuzanOrder(&list, -1, false);
        // The second call adds to the same list. L's children were inserted as l0 l1 but come out
        // as l1 l0, while those of the right branch keep their order.
        l->GetAllChildInBuzanOrder(&list, -1, false);
        QStringList n;
        for (TmtGlyph* g : list)
            n << static_cast<TmmTopic*>(g)->GetText().join(QString());
        QCOMPARE(n.join(u' '), QStringLiteral("r0 r1 l1 l0"));
    }

    void siblingSelectionQueries()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* r0 = map.AddChild(root, QStringLiteral("r0"), msRight);
        TmmTopic* r1 = map.AddChild(root, QStringLiteral("r1"), msRight);
        TmmTopic* l0 = map.AddChild(root, QStringLiteral("l0"), msLeft);
        map.SelectSingleGlyph(r0);
        QVERIFY(r1->IsPrevSiblingInSelectedGlyphs(true));
        // R0 also stands earlier in the chain than l0, yet l0 gets no for an answer.
        QVERIFY(!l0->IsPrevSiblingInSelectedGlyphs(true));
        QVERIFY(!r1->IsNextSiblingInSelectedGlyphs());
        TmtGlyphList list(&map, false);
        list.Add(r1);
        // The question is turned round here: r0 is asked whether it comes before a listed topic,
        // and r1 is listed.
        QVERIFY(r0->IsPrevSiblingOf(&list) && !r1->IsPrevSiblingOf(&list));
        QVERIFY(r1->IsParentInSelectedGlyphs() == false);
        // Selecting a single glyph replaces the selection, so r0 is no longer selected and the
        // answer now comes from the parent alone.
        map.SelectSingleGlyph(root);
        QVERIFY(r1->IsParentInSelectedGlyphs());
    }
};

BRC_TEST_MAIN(TestTmmTopicTree)
#include "tst_TmmTopicTree.moc"
