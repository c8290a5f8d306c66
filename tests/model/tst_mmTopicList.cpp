// Topic lists: deep copy with relinking, sorting by level and index, side
// ordering, level and parent queries, group checks of icons and tags.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <climits>

using mmtest::TMap;

namespace {
// A null topic yields "-", so a missing child or sibling shows up as a text mismatch and not as a
// crash.
QString ListTextOf(const TmmTopic* t) { return t ? t->GetText().join(QString()) : QStringLiteral("-"); }

// A free topic with a level, an index and a side, for sorting.
TmmTopic* Keyed(TMindMap* aMap, const QString& aText, int aLevel, int aIdx, TmmTopicSide aSide = msRight)
{
    // Level and index are set by hand and not derived from a parent, so a test can pick any sort
    // key, including equal ones.
    auto* t = new TmmTopic(aMap, false, false, gsLoading);
    t->SetShapeText(aText);
    t->SetLevel(aLevel);
    t->SetIdx(aIdx);
    t->SetSide(aSide);
    return t;
}

// Joins the texts in list order, so one string comparison checks both the content and the order of
// a list.
QString Texts(const TmmTopicList& aList)
{
    QStringList parts;
    for (qsizetype i = 0; i < aList.Count(); ++i)
        parts << ListTextOf(aList.Items(i));
    return parts.join(u' ');
}
}

// The class has no fields: each slot builds its own map and lists, so no slot depends on what
// another one left behind. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestTopicList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deepCopyOfTopicAndGrandchildCopiesSubtreeOnce();
    void deepCopyOfSiblingsWithoutParent();
    void deepCopyIntoNonEmptyListFails();
    void sortByLevelThenIndex_data();
    void sortByLevelThenIndex();
    void sortSides();
    void levelsOfEmptyList();
    void linkItemsAsSibling();
    void topLevelParents();
    void iconNameSameInAllTopics();
    void tagsInTopics();
    void linesWithBothEndsSelected();
};

void TestTopicList::deepCopyOfTopicAndGrandchildCopiesSubtreeOnce()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("A"));
    TmmTopic* b = m.Child(a, msRight, 0.5f, 1, QStringLiteral("B"));
    TmmTopic* c = m.Child(b, msRight, 0.5f, 1, QStringLiteral("C"));
    m.Child(a, msRight, 0.5f, 1, QStringLiteral("B2"));
    TmmTopicList src(m.Map.get(), false);
    // C is added before its ancestor A on purpose. It must not be copied a second time or come out
    // as a separate root, whatever the order of the list.
    src.Add(c);
    src.Add(a);
    TmmTopicList copies(m.Map.get(), false);
    copies.DeepCopy(&src, true);
    // The four copies are A, B, C and B2. B and B2 are not in src; they come along as part of the
    // subtree of A.
    QCOMPARE(copies.Count(), 4);
    QCOMPARE(src.Count(), 2); // the caller's list is left as it was
    const TmmTopic* ca = copies.Items(0);
    QCOMPARE(ListTextOf(ca), QStringLiteral("A"));
    QVERIFY(ca != a);
    // A hangs under Root in the source, but Root was not selected, so the copy of A has no parent.
    QVERIFY(!ca->HasParent());
    QCOMPARE(ListTextOf(ca->GetFirstChild()), QStringLiteral("B"));
    QCOMPARE(ListTextOf(ca->GetFirstChild()->GetNextSibling()), QStringLiteral("B2"));
    QCOMPARE(ListTextOf(ca->GetFirstChild()->GetFirstChild()), QStringLiteral("C"));
    QCOMPARE(ca->GetFirstChild()->GetParentTopic(), ca);
    // The copy of A keeps the object id of its original as tag string. The parent link of the
    // copied B likewise names the original A, although GetParentTopic already returns the copy.
    QCOMPARE(ca->GetTagString(), a->GetObjId());
    QCOMPARE(ca->GetFirstChild()->GetParentLink()->GetTagString(), a->GetObjId());
    QCOMPARE(ListTextOf(a->GetFirstChild()->GetFirstChild()), ListTextOf(c)); // the source tree is untouched
}

void TestTopicList::deepCopyOfSiblingsWithoutParent()
{
    TMap m;
    TmmTopic* p = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("P"));
    TmmTopic* s1 = m.Child(p, msRight, 0.5f, 1, QStringLiteral("S1"));
    TmmTopic* s2 = m.Child(p, msRight, 0.5f, 1, QStringLiteral("S2"));
    m.Child(s1, msRight, 0.5f, 1, QStringLiteral("x"));
    m.Child(s1, msRight, 0.5f, 1, QStringLiteral("y"));
    TmmTopicList src(m.Map.get(), false);
    src.Add(s1);
    src.Add(s2);
    TmmTopicList copies(m.Map.get(), false);
    copies.DeepCopy(&src, true);
    QCOMPARE(copies.Count(), 4);
    // The two selected topics come first in the result, ahead of the copied children x and y,
    // which make up the count of 4.
    const TmmTopic* c1 = copies.Items(0);
    const TmmTopic* c2 = copies.Items(1);
    QVERIFY(!c1->HasParent() && !c2->HasParent());
    // S1 and S2 are neighbours under P, but P is not copied, so their sibling link is dropped. The
    // link between x and y survives because their parent S1 is copied too.
    QVERIFY(c1->GetNextSibling() == nullptr && c2->GetPrevSibling() == nullptr);
    QCOMPARE(ListTextOf(c1->GetFirstChild()), QStringLiteral("x"));
    QCOMPARE(ListTextOf(c1->GetFirstChild()->GetNextSibling()), QStringLiteral("y"));
}

void TestTopicList::deepCopyIntoNonEmptyListFails()
{
    TMap m;
    TmmTopicList src(m.Map.get(), false);
    src.Add(m.Root);
    TmmTopicList copies(m.Map.get(), false);
    // DeepCopy requires an empty target list; a single item already in it is enough to raise the
    // assertion.
    copies.Add(m.Root);
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, copies.DeepCopy(&src, false));
}

void TestTopicList::sortByLevelThenIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascending") << int(stLevelFirstThenIdx_Asc) << QStringLiteral("a b1 b2 c");
    // Just the keys are reversed: 30000, then the two topics with 20009, then 20001. Equal keys
    // keep their insertion order here as well, so b1 stays before b2 in both directions.
    QTest::newRow("descending") << int(stLevelFirstThenIdx_Desc) << QStringLiteral("c b1 b2 a");
    // 99 matches neither sort kind used above, and the list must keep the order in which it was
    // filled.
    QTest::newRow("unknown kind") << 99 << QStringLiteral("c b1 a b2");
}

void TestTopicList::sortByLevelThenIndex()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    TMindMap map(true, false);
    TmmTopicList list(&map, false);
    list.Add(Keyed(&map, QStringLiteral("c"), 3, 0)); // 30000
    list.Add(Keyed(&map, QStringLiteral("b1"), 2, 9)); // 20009
    list.Add(Keyed(&map, QStringLiteral("a"), 2, 1)); // 20001
    list.Add(Keyed(&map, QStringLiteral("b2"), 2, 9)); // equal key: keeps its place after b1
    list.Sort(TTopicListSortType(kind));
    QCOMPARE(Texts(list), expected);
}

void TestTopicList::sortSides()
{
    TMindMap map(true, false);
    TmmTopicList list(&map, false);
    list.Add(Keyed(&map, QStringLiteral("a"), 2, 0, msLeft));
    list.Add(Keyed(&map, QStringLiteral("b"), 2, 2, msRight));
    list.Add(Keyed(&map, QStringLiteral("c"), 2, 1, msRight));
    list.SortRightTopicsOrder(true);
    // Right-side topics move to the front in ascending index order, c (1) before b (2), and the
    // left-side topic a follows them.
    QCOMPARE(Texts(list), QStringLiteral("c b a"));
    list.Add(Keyed(&map, QStringLiteral("d"), 2, 5, msLeft));
    list.Add(Keyed(&map, QStringLiteral("e"), 2, 0, msRight));
    list.SortLeftTopicsOrder(false);
    // Sorting the left side leaves the right-side topics in front in their current order, c b e,
    // although their indexes are 1, 2 and 0. The left ones follow in descending order, d (5)
    // before a (0).
    QCOMPARE(Texts(list), QStringLiteral("c b e d a"));
}

void TestTopicList::levelsOfEmptyList()
{
    TmmTopicList list(nullptr, false);
    // With no items the minimum is INT_MAX and the maximum is -1, so the minimum is larger than
    // the maximum; callers have to expect that. None of the calls in this slot needs a map, which
    // is null here.
    QCOMPARE(list.GetMinLevel(), INT_MAX);
    QCOMPARE(list.GetMaxLevel(), -1);
    QVERIFY(!list.LinkItemsAsSibling());
    // A condition on all topics holds for a list without topics.
    QVERIFY(list.AllTopicsContainTag(QStringLiteral("x")));
    QVERIFY(list.GetIconNameIfSameInAllTopics(igtFlag).isEmpty());
}

void TestTopicList::linkItemsAsSibling()
{
    TMindMap map(true, false);
    TmmTopicList list(&map, false);
    for (const char* t : { "a", "b", "c" })
        list.Add(Keyed(&map, QString::fromLatin1(t), 3, 0));
    QVERIFY(list.LinkItemsAsSibling());
    QCOMPARE(list.Items(0)->GetNextSibling(), list.Items(1));
    QCOMPARE(list.Items(2)->GetPrevSibling(), list.Items(1));
    QVERIFY(list.Items(2)->GetNextSibling() == nullptr);
    // Linking demands that the items share one level: d at level 4 among topics at level 3 raises
    // the assertion, whereas an empty list just returns false.
    list.Add(Keyed(&map, QStringLiteral("d"), 4, 0));
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, list.LinkItemsAsSibling());
}

void TestTopicList::topLevelParents()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(a, msRight);
    TmmTopic* f = m.Floating(1, 1);
    TmmTopicList list(m.Map.get(), false);
    // The child b goes in before its parent a, with the floating topic f between them. Both b and
    // a lead up to Root, which is reported once, at the place of b, so the result is Root, f.
    list.Add(b);
    list.Add(f);
    list.Add(a);
    TmmTopicList out(m.Map.get(), false);
    QVERIFY(list.GetUniqueTopLevelParents(&out));
    QCOMPARE(out.ToVector(), (std::vector<TmtGlyph*> { m.Root, f }));
    // The output list still holds Root and f from the call before; the result of f alone shows
    // that old content is replaced. Neither a nor b qualifies, as both have a parent.
    list.GetTopLevelTopicList(&out);
    QCOMPARE(out.ToVector(), (std::vector<TmtGlyph*> { f }));
    TmmTopicList byLevel(m.Map.get(), false);
    list.GetListbyLevel(&byLevel, 3);
    QCOMPARE(byLevel.ToVector(), (std::vector<TmtGlyph*> { b }));
    // A list built with true as its second argument is refused as target, while those built with
    // false are accepted.
    TmmTopicList owning(m.Map.get(), true);
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, list.GetListbyLevel(&owning, 3));
}

void TestTopicList::iconNameSameInAllTopics()
{
    TMap m;
    TmmTopicList list(m.Map.get(), false);
    for (int i = 0; i < 3; ++i) {
        TmmTopic* t = m.Child(m.Root, msRight);
        t->SetIcons(std::make_unique<TmmIconList>(true, t));
        // The first two topics get the flag icon and the third keeps an empty icon list, which is
        // enough to make the common name empty.
        if (i < 2) {
            auto* icon = new TmmIcon(igtFlag);
            icon->SetIconName(QStringLiteral("Red Flag"));
            t->GetIcons()->Add(icon);
        }
        list.Add(t);
    }
    QVERIFY(list.GetIconNameIfSameInAllTopics(igtFlag).isEmpty());
    // Taking the third topic out of the list leaves two that agree, so the name is now returned.
    // The star group stays empty because neither topic has an icon of it.
    list.Delete(2);
    QCOMPARE(list.GetIconNameIfSameInAllTopics(igtFlag), QStringLiteral("Red Flag"));
    QVERIFY(list.GetIconNameIfSameInAllTopics(igtStar).isEmpty());
}

void TestTopicList::tagsInTopics()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    a->GetTags()->Add(QStringLiteral("Work"));
    TmmTopicList list(m.Map.get(), false);
    list.Add(a);
    list.Add(b);
    // Tags are compared without regard to case: "work" finds "Work", and further down "WORK"
    // counts as "Work".
    QVERIFY(list.AnyTopicContainTag(QStringLiteral("work")));
    QVERIFY(!list.AllTopicsContainTag(QStringLiteral("Work")));
    b->GetTags()->Add(QStringLiteral("WORK"));
    QVERIFY(list.AllTopicsContainTag(QStringLiteral("Work")));
}

void TestTopicList::linesWithBothEndsSelected()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(5, 1);
    TmmExtraLinkList lines(m.Map.get(), false);
    {
        // The inner block ends the update scope before the selection is changed below.
        TmtUpdateScope scope(m.Map.get());
        auto* line = new TmmExtraLink(m.Map.get());
        line->SetSourceGlyph(a);
        line->SetTargetGlyph(b);
        lines.Add(line);
    }
    m.Map->SelectSingleGlyph(a);
    // The line has its source a selected but not its target b, and one end is not enough. The line
    // itself is never selected in this slot; the answer depends on its two ends.
    QVERIFY(!IsAnySourceGlyphAndTargetGlyphSelected(lines));
    m.Map->SelectOneMoreGlyph(b);
    QVERIFY(IsAnySourceGlyphAndTargetGlyphSelected(lines));
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// here, after the class is known.
BRC_TEST_MAIN(TestTopicList)
#include "tst_mmTopicList.moc"
