// Parent links: defaults, copying, change reports, and what happens to the
// tree when a link or one of its topics goes.

#include "BrcTest.h"
#include "mmTestMindMap.h"
#include "mtTestObserver.h"

#include "model/glyphs/TmmParentLink.h"

class TestTmmParentLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        TTestMindMap map;
        TmmParentLink link(&map);
        QCOMPARE(link.GetZOrder(), 2);
        QCOMPARE(link.GetmmParentLinkType(), mslCurve);
        QCOMPARE(link.GetLineWidth(), 0.0f);
        QCOMPARE(link.GetColor(), 0xFF000000u);
        QCOMPARE(link.GetMindMap(), static_cast<TmmMindMapBase*>(&map));
        // Without ends (and so without layout managers) the ends are (0, 0).
        QCOMPARE(link.GetSourcePoint().X, 0.0f);
        QCOMPARE(link.GetTargetPoint().Y, 0.0f);
    }

    void copyTakesStyleAndEnds()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmParentLink* src = a->GetParentLink();
        src->SetmmParentLinkType(msl90Angled);
        src->SetLineWidth(3);
        TmmParentLink copy(&map);
        copy.Assign(src);
        QCOMPARE(copy.GetmmParentLinkType(), msl90Angled);
        QCOMPARE(copy.GetLineWidth(), 3.0f);
        QCOMPARE(copy.GetSourceTopic(), a);
        QCOMPARE(copy.GetTargetTopic(), root);
    }

    void styleChangeIsReported()
    {
        TTestMindMap map;
        TmmParentLink link(&map);
        TRecordingObserver obs;
        map.RegisterObserver(&obs);
        obs.Calls.clear();
        link.SetmmParentLinkType(mslStraight);
        QCOMPARE(obs.Passes().size(), size_t(1));
        QVERIFY(obs.Passes()[0].Status.Contains(ustGlyphVisualPropModified));
        obs.Calls.clear();
        link.SetmmParentLinkType(mslStraight);
        QVERIFY(obs.Calls.empty());
        map.UnregisterObserver(&obs);
    }

    // A topic whose parent link is freed leaves its parent's chain of children
    // instead of being reached through a link that no longer exists.
    void freedLinkTakesItsTopicOutOfTheChain()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        delete a->GetParentLink();
        QVERIFY(a->GetParentLink() == nullptr);
        QCOMPARE(root->GetFirstChild(), b);
        QVERIFY(b->GetPrevSibling() == nullptr);
        QVERIFY(a->IsFloating());
    }

    void freedParentLeavesTheLinkWithoutTarget()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        TmmParentLink* link = a1->GetParentLink();
        delete a;
        QVERIFY(link->GetTargetGlyph() == nullptr);
        QVERIFY(!a1->HasParent());
        QVERIFY(root->GetFirstChild() == nullptr);
    }
};

BRC_TEST_MAIN(TestTmmParentLink)
#include "tst_TmmParentLink.moc"
