// The gradient-colour style manager: fonts and frames by role, the palette of
// main topics, link styles, and the properties of a new map.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "common/MyUtils.h"
#include "model/layout/mmStyleManagerU.h"

using mmtest::TMap;

namespace {
// Checks the style a topic gets from the gradient-colour manager when it is made. The topic tests
// build a small map, let NewStyled make a topic tied to its parent by a parent link alone, and
// read fonts, frames, fills and link widths back from it. As such a topic is not in its parent's
// child chain, the siblings that count for the palette are just those added earlier through Child.
// The last two tests ask the manager directly for link widths and colours, and let it set up a
// bare map.
TmmStyleMgrGradientColor* Mgr() { return TmmStyleMgrGradientColor::Instance(); }

// A new topic under aParent (parent link only, not yet in the chain), styled
// as aType, like the insert command prepares it.
TmmTopic* NewStyled(TMap& m, TmmTopic* aParent, TmmTopicType aType, bool aTask = false)
{
    TmtUpdateScope scope(m.Map.get());
    auto* t = new TmmTopic(m.Map.get());
    if (aParent) {
        // The topic is not inserted anywhere, so its level has to be set by hand, and before the
        // styling, whose result depends on it: under a main topic at level 2 it becomes 3.
        t->SetLevel(aParent->GetLevel() + 1);
        auto* link = new TmmParentLink(m.Map.get());
        t->SetParentLink(link);
        // The link runs from the child to its parent. It is the only way from the new topic to
        // aParent, so it must be complete before InitPropertiesForNewTopic takes colours or link
        // types from the parent.
        link->SetSourceGlyph(t);
        link->SetTargetGlyph(aParent);
    } else {
        t->SetLevel(1);
    }
    Mgr()->InitPropertiesForNewTopic(m.Map.get(), t, aType, aTask, false);
    return t;
}
}

class TestStyleManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fontSizesByRole_data();
    void fontSizesByRole();
    void mainTopicsTakePaletteInTurn_data();
    void mainTopicsTakePaletteInTurn();
    void subTopicFrames_data();
    void subTopicFrames();
    void childLinkTypeByLevel();
    void parentLinkWidths();
    void newMapProperties();
};

void TestStyleManager::fontSizesByRole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("central") << int(ttRoot) << 14 << true;
    QTest::newRow("main") << int(ttMain) << 11 << false;
    QTest::newRow("sub") << int(ttSub) << 9 << false;
    QTest::newRow("floating") << int(ttFloating) << 11 << false;
}

void TestStyleManager::fontSizesByRole()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(bool, bold);
    TMap m;
    const TmmTopicType t = TmmTopicType(type);
    // A main topic hangs on the root and a subtopic on a new main topic. The central and floating
    // types get no parent, so NewStyled gives them level 1 and no parent link.
    TmmTopic* parent = t == ttMain ? m.Root : t == ttSub ? m.Child(m.Root, msRight) : nullptr;
    TmmTopic* topic = NewStyled(m, parent, t);
    QCOMPARE(topic->GetFont()->GetSize(), size);
    QCOMPARE(bool(topic->GetFont()->GetStyle() & fsBold), bold);
    QCOMPARE(topic->GetFont()->GetName(), DefaultFontName);
    QCOMPARE(topic->GetTextAlign(), taCenter);
    QCOMPARE(topic->GetFrameWidth(), -1.0f);
}

void TestStyleManager::mainTopicsTakePaletteInTurn_data()
{
    QTest::addColumn<int>("siblings");
    QTest::addColumn<uint>("colour");
    // The colour index is the number of children already there, modulo the 24 palette entries: 24
    // siblings give index 0 again, 25 give index 1.
    QTest::newRow("first child") << 0 << 0xFF808080u;
    QTest::newRow("second child") << 1 << 0xFFFF0000u;
    QTest::newRow("25th child starts over") << 24 << 0xFF808080u;
    QTest::newRow("26th child") << 25 << 0xFFFF0000u;
}

void TestStyleManager::mainTopicsTakePaletteInTurn()
{
    QFETCH(int, siblings);
    QFETCH(uint, colour);
    TMap m;
    for (int i = 0; i < siblings; ++i)
        m.Child(m.Root, msRight);
    TmmTopic* t = NewStyled(m, m.Root, ttMain);
    QCOMPARE(t->GetFrameColor(), TColor32(colour));
    QCOMPARE(t->GetParentLink()->GetColor(), TColor32(colour));
    QCOMPARE(t->GetFrameType(), sftRoundedRect);
    // The fill is the parent's frame colour at alpha 40, taken before the palette colour.
    QCOMPARE(t->GetBgColor(), (m.Root->GetFrameColor() & 0x00FFFFFFu) | 0x28000000u);
    QCOMPARE(t->GetParentLink()->GetWidth(), Mgr()->GetTopicParentLinkWidth());
}

void TestStyleManager::subTopicFrames_data()
{
    QTest::addColumn<bool>("task");
    QTest::addColumn<int>("frame");
    QTest::newRow("ordinary: underline") << false << int(sftUnderLine);
    QTest::newRow("task: rectangle") << true << int(sftRect);
}

void TestStyleManager::subTopicFrames()
{
    QFETCH(bool, task);
    QFETCH(int, frame);
    TMap m;
    TmmTopic* main = m.Child(m.Root, msRight);
    // A colour set by hand here shows that the subtopic copies its parent's frame colour instead
    // of taking one from the palette.
    main->SetFrameColor(0xFF123456);
    TmmTopic* t = NewStyled(m, main, ttSub, task);
    QCOMPARE(int(t->GetFrameType()), frame);
    QCOMPARE(t->GetBgColor(), clNone32);
    QCOMPARE(t->GetFrameColor(), TColor32(0xFF123456));
    QCOMPARE(t->GetParentLink()->GetWidth(), 0.0f);
}

void TestStyleManager::childLinkTypeByLevel()
{
    TMap m;
    TmmTopic* main = m.Child(m.Root, msRight);
    TmmTopic* sub = m.Child(main, msRight);
    // Set to something other than the curve used at level 3, so that a level 4 topic showing
    // mslAngled can only have it from its parent.
    sub->SetChildLinkType(mslAngled);
    QCOMPARE(NewStyled(m, main, ttSub)->GetChildLinkType(), mslCurve); // level 3
    QCOMPARE(NewStyled(m, sub, ttSub)->GetChildLinkType(), mslAngled); // level 4 inherits
    QCOMPARE(NewStyled(m, nullptr, ttFloating)->GetChildLinkType(), mslStraight);
    QCOMPARE(NewStyled(m, nullptr, ttRoot)->GetChildLinkType(), mslStraightTapered);
}

void TestStyleManager::parentLinkWidths()
{
    QCOMPARE(Mgr()->GetParentLinkWidth(3), 0.0f);
    // Six pixels turned into inches: at 96 pixels per inch this would be 0.0625.
    QCOMPARE(Mgr()->GetParentLinkWidth(2), 6.0f / float(mtHelper->PixPerInchX()));
    QCOMPARE(Mgr()->GetColorCount(), 24);
    QCOMPARE(Mgr()->GetColor(23), TColor32(0xFF669933));
}

void TestStyleManager::newMapProperties()
{
    TMindMap map;
    // Both properties start at values the manager has to replace: black gives way to light grey,
    // and a spacing of 0 is raised to 0.01.
    map.SetBgColor(0xFF000000);
    map.SetTxtImgSpacing(0);
    Mgr()->SetMindMapProperties(&map);
    QCOMPARE(map.GetStoredBgColor(), TColor32(0xFFF4F4F4));
    QCOMPARE(map.GetTxtImgSpacing(), 0.01f);
}

BRC_TEST_MAIN(TestStyleManager)
#include "tst_mmStyleManager.moc"
