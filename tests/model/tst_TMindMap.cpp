// The mind-map document: a new map, the central topic, adding topics with
// their links, setters that report, and the selection of relationship lines.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"
#include "mtTestObserver.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "platform/mtExceptions.h"

using mmtest::TMap;

namespace {
// Builds a straight relationship line between two topics and enters it in the map in a single
// update bracket. The ends and the link type are set before the default points are worked out, so
// keep that order when adding a step.
TmmExtraLink* Line(TMindMap* aMap, TmmTopic* aFrom, TmmTopic* aTo)
{
    TmtUpdateScope scope(aMap);
    auto* line = new TmmExtraLink(aMap);
    line->SetSourceGlyph(aFrom);
    line->SetTargetGlyph(aTo);
    // Both topics get the line, not just the source, so it can be reached from either end when a
    // topic is taken out or put back.
    aFrom->AddExtraLink(line);
    aTo->AddExtraLink(line);
    line->SetLinkType(eltStraight);
    line->CalcDefaultPoints();
    return line;
}
}

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the test of the same name. Each test builds its own map, so none depends on what an
// earlier one left behind. A new test runs only if it is declared among these slots.
class TestMindMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newMapDefaults();
    void iconGroupsInKindOrder();
    void addRootTopic();
    void addGlyphBringsLinksBackWhenBothEndsAre();
    void settersReportOnlyChanges_data();
    void settersReportOnlyChanges();
    void iconSizeRemeasuresEveryTopic();
    void externalDragPosEmpty_data();
    void externalDragPosEmpty();
    void styleManagerTypeRefusesOthers();
    void selectingTopicDropsSelectedLine();
    void unselectingSelectedLineClearsIt();
    void selectAllAndAllSelected();
    void allSelectedLooksAtShownTopicsOnly_data();
    void allSelectedLooksAtShownTopicsOnly();
    void ensureNoChildInList();
    void selectNeighbourTopic();
};

void TestMindMap::newMapDefaults()
{
    TMindMap map;
    // A4 is 297 mm or about 11.693 in. wide in landscape, so the two-decimal figure is off by some
    // 0.003; the tolerance of 0.01 takes that in.
    QVERIFY(std::fabs(map.GetPageWidth() - 11.69f) < 0.01f);
    QVERIFY(std::fabs(map.GetPageHeight() - 8.27f) < 0.01f);
    QCOMPARE(map.GetOrientation(), poLandscape);
    QCOMPARE(map.GetStoredBgColor(), TColor32(0xFFF4F4F4));
    QCOMPARE(map.GetTxtImgSpacing(), 0.01f);
    // The set is compared as a whole: task info is hidden and no other topic property is.
    QVERIFY(map.GetHiddenTopicProps() == TmmTopicProps { tpTaskInfo });
    QVERIFY(!map.IsTaskInfoVisible());
    QVERIFY(map.IsIconVisible());
    QCOMPARE(map.GetStatus(), dsNew);
    QCOMPARE(map.GetStyleMgr(), static_cast<TmmBaseStyleMgr*>(TmmStyleMgrGradientColor::Instance()));
    // These values are checked against the application settings rather than fixed numbers, so the
    // test still holds when the defaults are changed there.
    const TmmDefaults& d = GetAppSetting().Defaults();
    QCOMPARE(map.GetIconSize(), d.IconSize);
    QCOMPARE(map.GetMainTopicStdParentSpacing(), d.MainTopicStdParentSpacing);
    QCOMPARE(map.GetSubTopicMinSiblingSpacing(), d.SubTopicMinSiblingSpacing);
    QCOMPARE(map.GetTextMarkersColor(), TColor32(0xFFFEF9EB));
    QCOMPARE(map.GetTagsFont()->GetSize(), 9);
    // settersReportOnlyChanges counts on this starting value: it writes -1 again and expects no
    // report.
    QCOMPARE(map.GetTempCustomTextWidth(), -1.0f);
    QVERIFY(map.GetRootTopic() == nullptr);
    QVERIFY(map.GetTagStatistics()->Sorted());
}

void TestMindMap::iconGroupsInKindOrder()
{
    TMindMap map;
    const TmmIconGroupList* groups = map.GetIconGroups();
    const QList<TmmUserIconGroupType> expected { igtIndicatorIcon, igtTask, igtDigit, igtFlag, igtPin,
        igtLabel, igtStar, igtAlphabet, igtEmotion, igtMisc1 };
    // The count is compared first because QCOMPARE leaves the function on a mismatch; the loop
    // below therefore cannot index past the end of the expected list.
    QCOMPARE(groups->Count(), int(expected.size()));
    for (int i = 0; i < groups->Count(); ++i)
        QCOMPARE(groups->Items(i)->GroupType(), expected[i]);
    const TmmIconItemList& flags = groups->FindByGroupType(igtFlag)->Icons();
    QCOMPARE(flags.Count(), 9);
    QCOMPARE(flags.First()->IconName(), QStringLiteral("Blue Flag"));
    QCOMPARE(flags.Last()->IconName(), QStringLiteral("Gray Flag"));
    QCOMPARE(groups->FindByGroupType(igtMisc1)->Icons().Count(), 144);
    // A map built with these arguments starts without icon groups, where the default constructor
    // fills in all ten.
    TMindMap bare(true, false);
    QCOMPARE(bare.GetIconGroups()->Count(), 0);
}

// One call must create the topic, make it the map's root, select it, give it its text and look,
// and centre it on the page. The observer shows that this does not happen silently.
void TestMindMap::addRootTopic()
{
    TMindMap map;
    TRecordingObserver obs;
    map.RegisterObserver(&obs);
    TmmTopic* root = map.AddRootTopic();
    QCOMPARE(map.GetRootTopic(), root);
    QCOMPARE(map.GetSelectedGlyphs()->Count(), 1);
    QCOMPARE(map.LastSelectedTopic(), root);
    QCOMPARE(root->GetLevel(), 1);
    QCOMPARE(root->GetText().join(QString()), QStringLiteral("Central Topic"));
    QCOMPARE(root->GetFont()->GetSize(), 14);
    QVERIFY(root->GetFont()->GetStyle() & fsBold);
    QCOMPARE(root->GetFrameType(), sftEllipse);
    // The content box holds just the central topic, so its middle must fall on the middle of the
    // page, about (5.845, 4.135) on the default landscape page.
    const TFloatRect r = map.GetGlyphList()->GetRect(true);
    QVERIFY(std::fabs((r.Left + r.Right) / 2 - map.GetPageWidth() / 2) < 1e-3f);
    QVERIFY(std::fabs((r.Top + r.Bottom) / 2 - map.GetPageHeight() / 2) < 1e-3f);
    QVERIFY(!obs.Passes().empty());
    // Locals are destroyed in reverse order, so the observer goes before the map and has to be
    // taken off the map first.
    map.UnregisterObserver(&obs);
}

// A line can be shown only while both its topics are in the map. Both are taken out, which takes
// the line out too; adding the first back leaves the line out, and adding the second returns the
// same line object.
void TestMindMap::addGlyphBringsLinksBackWhenBothEndsAre()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(5, 1);
    TmmExtraLink* line = Line(m.Map.get(), a, b);
    TmtGlyphList* glyphs = m.Map->GetGlyphList();
    {
        TmtUpdateScope scope(m.Map.get());
        // The third argument is false because both topics are used again below and must outlive
        // their removal; the page tests pass true for topics they never touch again.
        b->Remove(true, true, false);
        a->Remove(true, true, false);
    }
    QVERIFY(!glyphs->Contains(line));
    m.Map->AddGlyph(a);
    QVERIFY(glyphs->Contains(a));
    QVERIFY(!glyphs->Contains(line)); // its other end is still parked
    m.Map->AddGlyph(b);
    QVERIFY(glyphs->Contains(line));
}

// The column "which" selects the setter in the test's switch, and "kind" is the status its report
// must carry, passed as an int and cast back there.
void TestMindMap::settersReportOnlyChanges_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("kind");
    QTest::newRow("mouse over image") << 0 << int(ustMouseOverTopicImageChanged);
    QTest::newRow("temp text width") << 1 << int(ustTopicTextResizing);
    QTest::newRow("selected icon") << 2 << int(ustSelectedTopicIconIdxChanged);
    QTest::newRow("external drag pos") << 3 << int(ustExternalDragOverPosChanged);
    QTest::newRow("shadow marks modified") << 4 << int(ustDocModified);
}

// Each setter is called twice: first with the value a new map already has, which must stay silent,
// then with another, which must give exactly one pass. For the text width that is -1, then 2.
void TestMindMap::settersReportOnlyChanges()
{
    QFETCH(int, which);
    QFETCH(int, kind);
    TMindMap map;
    TRecordingObserver obs;
    map.RegisterObserver(&obs);
    // False writes the starting value and true a different one. A new case must keep to this, or
    // the silence check below fails for the wrong reason.
    auto set = [&](bool aDifferent) {
        switch (which) {
        case 0:
            map.SetIsMouseOverTopicImage(aDifferent);
            break;
        case 1:
            map.SetTempCustomTextWidth(aDifferent ? 2.0f : -1.0f);
            break;
        case 2:
            map.SetSelectedIconIdxOfSelectedTopic(aDifferent ? 3 : -1);
            break;
        case 3:
            map.SetExternalDragOverPos(aDifferent ? TFloatPoint { 1, 2 } : TFloatPoint { -1, -1 });
            break;
        case 4:
            // The other value is the negated default, so it differs whichever way the setting
            // stands.
            map.SetShowShadow(aDifferent ? !GetAppSetting().Defaults().GlyphShowShadow
                                         : GetAppSetting().Defaults().GlyphShowShadow);
            break;
        }
    };
    obs.Calls.clear();
    set(false);
    QVERIFY(obs.Passes().empty());
    set(true);
    QCOMPARE(obs.Passes().size(), size_t(1));
    QVERIFY(obs.Passes().front().Status.Contains(TUpdateStatusType(kind)));
    map.UnregisterObserver(&obs);
}

// Writing the current size back reports nothing, while a size 8 larger gives one pass marked as a
// document change, although a topic is already there to be affected.
void TestMindMap::iconSizeRemeasuresEveryTopic()
{
    TMindMap map;
    map.AddRootTopic();
    TRecordingObserver obs;
    map.RegisterObserver(&obs);
    obs.Calls.clear(); // the registration itself is reported
    map.SetIconSize(map.GetIconSize());
    QVERIFY(obs.Passes().empty());
    map.SetIconSize(map.GetIconSize() + 8);
    QCOMPARE(obs.Passes().size(), size_t(1));
    QVERIFY(obs.Passes().front().Status.Contains(ustDocModified));
    map.UnregisterObserver(&obs);
}

// A single coordinate of -1 is enough to make the position empty, whatever the other one is.
void TestMindMap::externalDragPosEmpty_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("empty");
    QTest::newRow("(-1, 5)") << -1.0f << 5.0f << true;
    QTest::newRow("(5, -1)") << 5.0f << -1.0f << true;
    QTest::newRow("(5, 5)") << 5.0f << 5.0f << false;
}

void TestMindMap::externalDragPosEmpty()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(bool, empty);
    TMindMap map;
    // A new map has no drag position yet, so it counts as empty before anything is set.
    QVERIFY(map.IsExternalDragOverPosEmpty());
    map.SetExternalDragOverPos({ x, y });
    QCOMPARE(map.IsExternalDragOverPosEmpty(), empty);
}

void TestMindMap::styleManagerTypeRefusesOthers()
{
    TMindMap map;
    // The check passes only if the call throws an Exception; returning normally or throwing
    // another type fails it.
    QVERIFY_THROWS_EXCEPTION(Exception, map.SetStyleMgrType(GradientColorShape));
}

// A selected line and selected topics exclude each other here: picking a topic must clear both the
// map's pointer to the line and the line's own flag, leaving the topic alone in the selection.
void TestMindMap::selectingTopicDropsSelectedLine()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(5, 1);
    TmmExtraLink* line = Line(m.Map.get(), a, b);
    m.Map->SelectSingleGlyph(line);
    QCOMPARE(m.Map->GetSelectedExtraLink(), line);
    QVERIFY(line->GetIsSelected());
    m.Map->SelectSingleGlyph(a);
    QVERIFY(m.Map->GetSelectedExtraLink() == nullptr);
    QVERIFY(!line->GetIsSelected());
    QCOMPARE(m.Map->GetSelectedGlyphs()->Count(), 1);
}

// The line can be let go in two ways, by unselecting it alone or by clearing the whole selection,
// and both must reset the map's pointer to it.
void TestMindMap::unselectingSelectedLineClearsIt()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(5, 1);
    TmmExtraLink* line = Line(m.Map.get(), a, b);
    m.Map->SelectSingleGlyph(line);
    m.Map->UnselectGlyph(line);
    QVERIFY(m.Map->GetSelectedExtraLink() == nullptr);
    QCOMPARE(m.Map->GetSelectedGlyphs()->Count(), 0);
    // The line is selected again because the first half has already cleared it; otherwise
    // ClearSelection would have nothing to prove.
    m.Map->SelectSingleGlyph(line);
    m.Map->ClearSelection();
    QVERIFY(m.Map->GetSelectedExtraLink() == nullptr);
}

void TestMindMap::selectAllAndAllSelected()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* hidden = m.Child(a, msRight);
    m.Floating(1, 1);
    hidden->SetVisibleInFolding(false);
    QVERIFY(!m.Map->AllTopicsSelected());
    m.Map->SelectAllTopics();
    // The map holds four topics: the root, its child, the folded grandchild and the floating one.
    // The folded one is passed over, which leaves three, and AllTopicsSelected must not miss it
    // either.
    QCOMPARE(m.Map->GetSelectedTopicCount(), 3);
    QVERIFY(!hidden->GetIsSelected());
    QVERIFY(m.Map->AllTopicsSelected());
}

// Root, A and B (children of Root), A1 (child of A, added last). Which of
// them are selected, which one is hidden (by folding or by the filter), and
// whether a person sees every shown topic selected.
void TestMindMap::allSelectedLooksAtShownTopicsOnly_data()
{
    // The three text columns hold topic names separated by commas; an empty text names no topic.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QString>("filtered");
    QTest::addColumn<bool>("all");
    QTest::newRow("none selected") << ""
                                   << ""
                                   << "" << false;
    QTest::newRow("all but the topic added last") << "Root,A,B"
                                                  << ""
                                                  << "" << false;
    QTest::newRow("all but the central topic") << "A,B,A1"
                                               << ""
                                               << "" << false;
    QTest::newRow("every topic") << "Root,A,B,A1"
                                 << ""
                                 << "" << true;
    QTest::newRow("the unselected one folded away") << "Root,A,B"
                                                    << "A1"
                                                    << "" << true;
    QTest::newRow("the unselected one filtered out") << "Root,A,A1"
                                                     << ""
                                                     << "B" << true;
    // B is filtered out and so does not matter, but A1 is shown and unselected, which is enough
    // for false.
    QTest::newRow("a shown one unselected beside a filtered one") << "Root,A"
                                                                  << ""
                                                                  << "B" << false;
}

void TestMindMap::allSelectedLooksAtShownTopicsOnly()
{
    QFETCH(QString, selected);
    QFETCH(QString, folded);
    QFETCH(QString, filtered);
    QFETCH(bool, all);
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("A"));
    TmmTopic* b = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("B"));
    TmmTopic* a1 = m.Child(a, msRight, 0.5f, 1, QStringLiteral("A1"));
    const std::pair<QString, TmmTopic*> byName[] = { { QStringLiteral("Root"), m.Root },
        { QStringLiteral("A"), a }, { QStringLiteral("B"), b }, { QStringLiteral("A1"), a1 } };
    // Splitting the row's text gives matches on whole names: "A1" yields just A1, where a plain
    // substring search would find A as well. An empty text splits into one empty entry, which
    // equals no name.
    for (const auto& [name, t] : byName) {
        if (folded.split(QLatin1Char(',')).contains(name))
            t->SetVisibleInFolding(false);
        if (filtered.split(QLatin1Char(',')).contains(name))
            t->SetVisibleInFilter(false);
    }
    {
        TmtUpdateScope scope(m.Map.get());
        // The selection is emptied first so that it ends up holding exactly the row's topics,
        // whatever building the map had selected.
        m.Map->ClearSelection();
        for (const auto& [name, t] : byName)
            if (selected.split(QLatin1Char(',')).contains(name))
                m.Map->SelectOneMoreGlyph(t);
    }
    QCOMPARE(m.Map->AllTopicsSelected(), all);
}

// The chain is Root, a, b, c, with another branch on the left. From the list c, other, a the call
// must drop c because its grandparent a is listed, even though its parent b is not. What remains
// keeps its order.
void TestMindMap::ensureNoChildInList()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(a, msRight);
    TmmTopic* c = m.Child(b, msRight);
    TmmTopic* other = m.Child(m.Root, msLeft);
    TmmTopicList list(m.Map.get(), false);
    for (TmmTopic* t : { c, other, a })
        list.Add(t);
    TMindMap::EnsureNoChildInList(&list);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Items(0), other);
    QCOMPARE(list.Items(1), a);
}

void TestMindMap::selectNeighbourTopic()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    TmmTopic* f = m.Floating(1, 1);
    // b is the second child, so the one before it, a, is selected. a has none before it and falls
    // forward to b. The floating topic ends at the central topic.
    m.Map->SelectNeighbourTopic(b);
    QCOMPARE(m.Map->LastSelectedTopic(), a);
    m.Map->SelectNeighbourTopic(a);
    QCOMPARE(m.Map->LastSelectedTopic(), b);
    m.Map->SelectNeighbourTopic(f);
    QCOMPARE(m.Map->LastSelectedTopic(), m.Root);
    b->SetVisibleInFilter(false);
    m.Map->SelectNeighbourTopic(a);
    QCOMPARE(m.Map->LastSelectedTopic(), m.Root); // no visible sibling: the parent
}

BRC_TEST_MAIN(TestMindMap)
#include "tst_TMindMap.moc"
