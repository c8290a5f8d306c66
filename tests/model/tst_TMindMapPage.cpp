// Page size of the mind map, reading order and tag statistics.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"
#include "mtTestObserver.h"

#include "common/MyUtils.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtCommonTypesU_Tags.h"

#include <QRandomGenerator>

using mmtest::TMap;

namespace {
// The page extents of the visible shapes and lines, straight from the glyphs.
struct TScan {
    // Starting from zero keeps the page origin inside the box: content from 3 to 8 in. gives MinX
    // 0 and MaxX 8, not a box 5 in. wide.
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};
// The slow reference for CalcNewPageSize: it visits every glyph afresh and keeps nothing between
// calls, so it cannot go stale. The margin e is added on all four sides of each glyph.
TScan BruteForceScan(TMindMap& aMap, float e)
{
    TScan s;
    for (TmtGlyph* g : *aMap.GetGlyphList()) {
        // Only visible shapes and relationship lines count; any other kind of glyph, or a hidden
        // one, must not stretch the page.
        if (!g->GetIsVisible() || (!dynamic_cast<TmtShape*>(g) && !dynamic_cast<TmmExtraLink*>(g)))
            continue;
        const auto* t = dynamic_cast<TmmTopic*>(g);
        // The task info of a topic can be wider than the topic itself, so the larger width is
        // taken: a topic 2 in. wide with info of 3 in. counts as 3.
        const float w = t ? std::max(g->GetWidth(), t->Task().GetTaskInfoWidth()) : g->GetWidth();
        s.MinX = std::min(s.MinX, g->GetLeft() - e);
        s.MaxX = std::max(s.MaxX, g->GetLeft() + w + e);
        s.MinY = std::min(s.MinY, g->GetTop() - e);
        s.MaxY = std::max(s.MaxY, g->GetTop() + g->GetHeight() + e);
    }
    return s;
}

// The room for two small floating buttons side by side, turned from pixels into inches; 24 pixels
// at 96 dpi would give 0.25 * 2 = 0.5. It is zero when the setting turns the buttons off.
float ButtonsX(const TMindMap& aMap)
{
    TmmAppSetting& s = GetAppSetting();
    return s.ShowSmallFloatingButtons ? float(s.SmallFloatingButtonsSize()) / float(aMap.GetDpiX()) * 2 : 0;
}
// Five floating topics 2 x 0.5 in. at x = 20, 30 .. 60 in., y = 20 in.: the
// page grows past 40 in. to hold them.
std::vector<TmmTopic*> AddFarTopics(TMindMap& aMap)
{
    std::vector<TmmTopic*> far;
    // The bracket closes as the function returns, so callers find the page already grown when they
    // read its width.
    TmtUpdateScope scope(&aMap);
    for (int i = 0; i < 5; ++i) {
        auto* t = new TmmTopic(&aMap);
        TMap::Place(t, 10.0f * float(i + 2), 20, 2, 0.5f);
        far.push_back(t);
    }
    return far;
}
}

// Closing an update bracket can resize the page and shift the content. Tests that need positions
// to stay put switch this off with SetEnableCheckNeedRecalcPageSize or drop ustNeedRecalcPageSize
// from the pending changes before the bracket ends.
class TestMindMapPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smallContentGivesA4_data();
    void smallContentGivesA4();
    void topicMovedOffPageGrowsAndRecentres();
    void deletingMostTopicsShrinksBackToA4();
    void undoneDeleteGrowsThePageBack();
    void floatingButtonsWidenPage();
    void contentBoxFollowsEditsLikeAFullScan();
    void centredContentSendsNothing();
    void readingOrder();
    void readingOrderWithFilter();
    void tagStatistics();
    void tagCountsBeyondSixteenBits();
};

void TestMindMapPage::smallContentGivesA4_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::newRow("portrait") << int(poPortrait) << 8.27f << 11.69f;
    QTest::newRow("landscape") << int(poLandscape) << 11.69f << 8.27f;
}

void TestMindMapPage::smallContentGivesA4()
{
    QFETCH(int, orientation);
    QFETCH(float, width);
    QFETCH(float, height);
    TMindMap map;
    map.SetOrientation(TPrinterOrientation(orientation));
    // The page starts larger than A4 both ways, so the test sees it shrink to the size for its
    // orientation rather than merely stay there.
    map.SetPageWidth(30);
    map.SetPageHeight(30);
    map.AddRootTopic();
    map.HandlePageResizing();
    QVERIFY(std::fabs(map.GetPageWidth() - width) < 0.01f);
    QVERIFY(std::fabs(map.GetPageHeight() - height) < 0.01f);
}

void TestMindMapPage::topicMovedOffPageGrowsAndRecentres()
{
    TMindMap map;
    map.AddRootTopic();
    const float a4w = map.GetPageWidth();
    TmmTopic* f = nullptr;
    {
        TmtUpdateScope scope(&map);
        f = new TmmTopic(&map);
        TMap::Place(f, 1, 1, 2, 0.5f);
    }
    {
        TmtUpdateScope scope(&map);
        // The topic is 2 in. wide and now spans -2 to 0, wholly left of the page. When the bracket
        // closes, the content must be shifted back onto the page.
        f->SetLeft(-2);
    }
    // Other topics may reach over the left edge by up to this margin; the moved topic itself must
    // start at zero or beyond.
    const float e = 5 * SelectionFrameWidth();
    for (TmtGlyph* g : *map.GetGlyphList())
        if (g->GetIsVisible() && dynamic_cast<TmmTopic*>(g))
            QVERIFY2(g->GetLeft() >= -e, "content left of the page after re-centring");
    QVERIFY(map.GetPageWidth() >= a4w);
    QVERIFY(f->GetLeft() >= 0);
}

void TestMindMapPage::deletingMostTopicsShrinksBackToA4()
{
    TMindMap map;
    map.AddRootTopic();
    const std::vector<TmmTopic*> far = AddFarTopics(map);
    // Without this the test would also pass on a page that had never grown.
    QVERIFY(map.GetPageWidth() > 40);
    {
        TmtUpdateScope scope(&map);
        for (TmmTopic* t : far)
            t->Remove(true, true, true);
        // Asked for inside the bracket, the resize has taken place by the time the bracket is
        // closed, when the page is measured below.
        map.AutoResizePageLaterWhenYouCan();
    }
    QVERIFY(std::fabs(map.GetPageWidth() - 11.69f) < 0.01f);
    QVERIFY(std::fabs(map.GetPageHeight() - 8.27f) < 0.01f);
    const TFloatRect r = map.GetRootTopic()->GetRectF();
    QVERIFY(std::fabs((r.Left + r.Right) / 2 - map.GetPageWidth() / 2) < 1e-3f);
}

// Topics deleted and put back by the undo come back where they were (no
// branch moves), on a page that shrank while they were out.
void TestMindMapPage::undoneDeleteGrowsThePageBack()
{
    TMindMap map;
    map.AddRootTopic();
    const std::vector<TmmTopic*> far = AddFarTopics(map);
    QVERIFY(map.GetPageWidth() > 40);
    {
        TmtUpdateScope scope(&map);
        // All five removals go into one group, so the single Undo below brings every topic back.
        // The group is handed over to the map by the move.
        auto group = std::make_unique<TmtCommandGroup>();
        for (TmmTopic* t : far)
            group->Add(std::make_unique<TmmRemoveTopicCmd>(t));
        QVERIFY(map.ExecuteCommand(std::move(group)));
    }
    // The page must really have shrunk in between, otherwise the undo would have nothing to grow
    // back.
    QVERIFY(map.GetPageWidth() < 12);
    QVERIFY(map.Undo());
    for (TmmTopic* t : far)
        QVERIFY(map.GetGlyphList()->Contains(t));
    // Every topic lies on the page again.
    const TScan s = BruteForceScan(map, 0);
    // The scan starts from zero, so a minimum of at least zero means that no glyph lies beyond the
    // left or top edge. The margin is 0 here because the bare shapes are tested.
    QVERIFY2(s.MinX >= 0 && s.MinY >= 0, "content left of or above the page");
    QVERIFY2(s.MaxX <= map.GetPageWidth() && s.MaxY <= map.GetPageHeight(), "content beyond the page");
    QVERIFY(map.GetPageWidth() > 40);
}

void TestMindMapPage::floatingButtonsWidenPage()
{
    TMindMap map;
    const float e = 5 * SelectionFrameWidth();
    // Measured here, not grown and re-centred when the bracket ends.
    map.SetEnableCheckNeedRecalcPageSize(false);
    {
        TmtUpdateScope scope(&map);
        auto* t = new TmmTopic(&map);
        // Content box with its margins: from 0 to 1 + w + e = 20 inches.
        TMap::Place(t, 1, 1, 19 - e, 0.5f);
        // Dropping the pending request keeps the closing bracket from resizing the page, so the
        // topic stays where it was placed.
        map.GetChangedTypes().Exclude(ustNeedRecalcPageSize);
    }
    float w = 0;
    float h = 0;
    bool out = false;
    map.CalcNewPageSize(e, w, h, out, true, true);
    // The topic ends at 1 + 19 - e and its margin adds e, which makes 20 in.; the button room
    // comes on top of that.
    QVERIFY(std::fabs(w - (20 + ButtonsX(map))) < 1e-4f);
}

void TestMindMapPage::contentBoxFollowsEditsLikeAFullScan()
{
    // The incremental content box gives what a scan of every glyph gives,
    // through moves, growth, shrinking of the extreme topic, hiding and removal.
    TMap m;
    std::vector<TmmTopic*> topics;
    // Topic 0 and the odd ones hang from the root, and each later even one hangs below the topic
    // added just before it. Multiples of three go left and the others right, so both sides and two
    // depths are covered.
    for (int i = 0; i < 40; ++i)
        topics.push_back(
            m.Child(i % 2 ? m.Root : (topics.empty() ? m.Root : topics.back()), i % 3 ? msRight : msLeft));
    // A fixed seed gives the same sequence of edits on every run, so a failing step can be
    // repeated.
    QRandomGenerator rng(7);
    const float e = 0.25f;
    for (int step = 0; step < 60; ++step) {
        TmmTopic* t = topics[size_t(rng.bounded(int(topics.size())))];
        {
            TmtUpdateScope scope(m.Map.get());
            // The 60 steps go through the five kinds of edit in turn, twelve times each.
            switch (step % 5) {
            case 0:
                t->SetLeft(float(rng.bounded(-20, 40)));
                break;
            case 1:
                t->SetTop(float(rng.bounded(-10, 30)));
                break;
            case 2:
                t->SetWidth(float(rng.bounded(1, 15)));
                break;
            case 3:
                // Toggling, rather than just hiding, lets a topic that had left the box come back
                // into it later.
                t->SetVisibleInFilter(!t->GetVisibleInFilter());
                break;
            case 4:
                // The height changes in about two draws out of three; a topic with an empty
                // position or size gets one without a draw.
                if (t->IsPositionOrSizeEmpty() || rng.bounded(3) != 0)
                    t->SetHeight(float(rng.bounded(1, 6)) / 2);
                break;
            }
        }
        float w = 0;
        float h = 0;
        bool out = false;
        // The edits may have resized the page, so it is set far larger than the content. The
        // overflow flag then rests on the left and top edges alone.
        m.Map->SetPageWidth(1000);
        m.Map->SetPageHeight(1000);
        m.Map->CalcNewPageSize(e, w, h, out, true, true);
        const TScan s = BruteForceScan(*m.Map, e);
        // The width never falls below A4 landscape. With no buttons, a box from -3 to 20 gives 23,
        // while one from 0 to 8 gives 11.69.
        QCOMPARE(w, std::max(s.MaxX - s.MinX + ButtonsX(*m.Map), 11.69f));
        // The scan has already taken the margin off, so the comparison is with -e and not 0: a
        // left edge at -0.1 gives -0.35, below -0.25, and counts as out, while 0.1 gives -0.15 and
        // does not.
        QCOMPARE(out, s.MinX < -e || s.MinY < -e);
    }
}

void TestMindMapPage::centredContentSendsNothing()
{
    TMindMap map;
    map.AddRootTopic();
    TRecordingObserver obs;
    map.RegisterObserver(&obs);
    obs.Calls.clear(); // the registration itself is reported
    // AddRootTopic has already centred the topic, so there is nothing to move, and the observer
    // must not be called at all.
    map.CenterMapContent();
    QVERIFY(obs.Calls.empty());
    map.UnregisterObserver(&obs);
}

void TestMindMapPage::readingOrder()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("A"));
    TmmTopic* b = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("B"));
    TmmTopic* c = m.Child(m.Root, msLeft, 0.5f, 1, QStringLiteral("C"));
    TmmTopic* d = m.Child(m.Root, msLeft, 0.5f, 1, QStringLiteral("D"));
    TmmTopic* a1 = m.Child(a, msRight, 0.5f, 1, QStringLiteral("a1"));
    TmmTopic* a2 = m.Child(a, msRight, 0.5f, 1, QStringLiteral("a2"));
    TmmTopic* c1 = m.Child(c, msLeft, 0.5f, 1, QStringLiteral("c1"));
    TmmTopic* c2 = m.Child(c, msLeft, 0.5f, 1, QStringLiteral("c2"));
    TmmTopic* c21 = m.Child(c2, msLeft, 0.5f, 1, QStringLiteral("c21"));
    TmmTopic* f = m.Floating(1, 1);
    const auto list = m.Map->GetTopicList(0, true, true, true, false, true, false);
    // Each topic is followed by its whole branch before the next one. On the right, children come
    // in the order added; below C on the left the order is reversed, so c2 and its child precede
    // c1. The floating topic comes last.
    const std::vector<TmtGlyph*> expected { m.Root, a, a1, a2, b, c, c2, c21, c1, d, f };
    QCOMPARE(list->ToVector(), expected);
    TmmTopicList below(m.Map.get(), false);
    m.Map->GetChildTopicsInBuzanOrder(a1, &below, 0);
    // a1 has no children, and the topic itself is not put into its own list.
    QVERIFY(below.IsEmpty());
}

void TestMindMapPage::readingOrderWithFilter()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* hidden = m.Child(a, msRight);
    hidden->SetVisibleInFilter(false);
    const auto buzan = m.Map->GetTopicList(voInFilter, true, true, true, false, true, false);
    QVERIFY(buzan->Contains(hidden)); // only the top-level topics are filtered
    const auto doc = m.Map->GetTopicList(voInFilter, false, true, true, false, true, false);
    QVERIFY(!doc->Contains(hidden));
    // With the third argument false the root is left out, but its children are still listed.
    const auto noRoot = m.Map->GetTopicList(0, true, false, true, false, false, false);
    QVERIFY(!noRoot->Contains(m.Root));
    QVERIFY(noRoot->Contains(a));
}

// Tags that differ only in case are counted as one under the spelling met first, and the list is
// sorted: Home once, then Work twice.
void TestMindMapPage::tagStatistics()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    a->GetTags()->Add(QStringLiteral("Work"));
    a->GetTags()->Add(QStringLiteral("Home"));
    b->GetTags()->Add(QStringLiteral("work"));
    m.Map->UpdateTagStatistics();
    // This pointer is read again after later updates, so UpdateTagStatistics must refill the same
    // list and not replace it.
    const THashedTagList* stats = m.Map->GetTagStatistics();
    QCOMPARE(stats->Count(), 2);
    QCOMPARE(stats->Get(0), QStringLiteral("Home"));
    QCOMPARE(stats->Get(1), QStringLiteral("Work"));
    QCOMPARE(stats->Data(1), 2);
    // A second update must count afresh: Work stays at 2 and does not climb to 4.
    m.Map->UpdateTagStatistics();
    QCOMPARE(stats->Data(stats->IndexOf(QStringLiteral("WORK"))), 2);
    a->GetTags()->Delete(a->GetTags()->IndexOf(QStringLiteral("Home")));
    m.Map->UpdateTagStatistics();
    // The last topic using the tag has lost it, so the entry itself goes and does not linger with
    // a count of zero.
    QCOMPARE(stats->IndexOf(QStringLiteral("Home")), -1);
}

void TestMindMapPage::tagCountsBeyondSixteenBits()
{
    TMindMap map(true, false);
    // This is above 65535; a 16-bit counter would wrap and show 70000 - 65536 = 4464.
    constexpr int kTopics = 70000;
    {
        TmtUpdateScope scope(&map);
        for (int i = 0; i < kTopics; ++i) {
            // Nothing else hands the topic to the map: its constructor enters it there, which is
            // why the statistics can find it.
            auto* t = new TmmTopic(&map, false, false, gsLoading);
            t->GetTags()->Add(QStringLiteral("busy"));
        }
    }
    map.UpdateTagStatistics();
    QCOMPARE(map.GetTagStatistics()->Count(), 1);
    QCOMPARE(map.GetTagStatistics()->Data(0), kTopics);
}

BRC_TEST_MAIN(TestMindMapPage)
#include "tst_TMindMapPage.moc"
