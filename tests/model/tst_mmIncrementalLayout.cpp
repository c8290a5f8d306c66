// The incremental arrangement against a full one, over a long random editing
// session: after every edit (sub-topic or sibling inserted, topic removed,
// undo, fold, unfold, a caption that changes the size, a topic moved under
// another parent, centring after a move) every visible topic stands where a
// full arrangement computed from scratch puts it, within 1e-4 inch, and the
// spatial index answers seven fixed windows exactly as a look at every glyph
// does. Plus the cases that touch the representation directly: a branch that
// moves carries its relationship lines along, and positions survive a
// re-parenting and a parent that loses its place.

#include "BrcTest.h"
#include "mmLayoutOracle.h"
#include "mmMapTestHelpers.h"
#include "mtTestObserver.h"

#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/settings/AppSettingU.h"

#include <QRandomGenerator>
#include <cmath>
#include <vector>

using mmtest::TLayoutOracle;
using mmtest::TMap;

namespace {

// A styled, measured child of aParent on aSide, appended after that side's children.
TmmTopic* AddChild(TMindMap& aMap, TmmTopic* aParent, TmmTopicSide aSide, const QString& aText)
{
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(aSide);
    aParent->InsertSubTopicBefore(
        t, aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr);
    return t;
}

QString Caption(QRandomGenerator& aRng)
{
    static const char* const kWords[]
        = { "plan", "a", "considerable", "idea", "x", "milestone", "ok", "wide-ranging", "budget", "Q" };
    QString s;
    const int words = 1 + int(aRng.bounded(4));
    for (int i = 0; i < words; ++i) {
        if (i)
            s += u' ';
        s += QString::fromLatin1(kWords[aRng.bounded(int(std::size(kWords)))]);
    }
    return s;
}

// A central topic with 7 children, 49 grandchildren and 343 below them
// (both sides), styled, measured, laid out and centred, automatic arrangement on.
std::unique_ptr<TMindMap> GeneratedMap(QRandomGenerator& aRng)
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmAutoArrangeOff off(map.get());
        TmmTopic* root = map->AddRootTopic();
        std::vector<TmmTopic*> level { root };
        for (int depth = 2; depth <= 4; ++depth) {
            std::vector<TmmTopic*> next;
            for (TmmTopic* p : level)
                for (int i = 0; i < 7; ++i)
                    next.push_back(AddChild(
                        *map, p, p == root ? (i < 4 ? msRight : msLeft) : p->GetSide(), Caption(aRng)));
            level = std::move(next);
        }
        map->ClearSelection();
    }
    map->ReArrangeTopLevelTopicsFully();
    map->CenterMapContent();
    map->GetExecutedCommands()->Clear();
    return map;
}

std::vector<TmmTopic*> VisibleTopics(TMindMap& aMap)
{
    std::vector<TmmTopic*> result;
    for (TmtGlyph* g : *aMap.GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetIsVisible())
            result.push_back(t);
    return result;
}

template <class Pred>
TmmTopic* Pick(QRandomGenerator& aRng, const std::vector<TmmTopic*>& aTopics, Pred aPred)
{
    std::vector<TmmTopic*> fit;
    for (TmmTopic* t : aTopics)
        if (aPred(t))
            fit.push_back(t);
    return fit.empty() ? nullptr : fit[size_t(aRng.bounded(int(fit.size())))];
}

// Every visible topic where a full arrangement from scratch puts it; "" when so.
QString DifferencesFromFullArrangement(TMindMap& aMap)
{
    TLayoutOracle oracle(&aMap);
    TmmTopicList tops(nullptr, false);
    aMap.GetTopLevelTopicList(&tops, voInFilter | voInFolding);
    for (TmtGlyph* g : tops.ToVector())
        oracle.ArrangeBranch(static_cast<TmmTopic*>(g));
    for (const auto& [t, p] : oracle.Pos) {
        const float dx = std::fabs(t->GetLeft() - p.X);
        const float dy = std::fabs(t->GetTop() - p.Y);
        if (!(dx <= 1e-4f && dy <= 1e-4f))
            return QStringLiteral("%1 at (%2, %3), expected (%4, %5)")
                .arg(StringsText(t->GetText()).trimmed())
                .arg(double(t->GetLeft()))
                .arg(double(t->GetTop()))
                .arg(double(p.X))
                .arg(double(p.Y));
    }
    return QString();
}

} // namespace

class TestIncrementalLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomEditsMatchFullArrangement();
    void branchCarriesRelationshipLines();
    void positionsSurviveReparentingAndLostPlace();
    void fullArrangementOfUnchangedMapMovesNothing();
};

void TestIncrementalLayout::randomEditsMatchFullArrangement()
{
    GetAppSetting().ShowSmallFloatingButtons = false;
    QRandomGenerator rng(20240531);
    std::unique_ptr<TMindMap> owner = GeneratedMap(rng);
    TMindMap& map = *owner;
    QVERIFY(map.GetEnableAutoArrangeLayout());
    QCOMPARE(DifferencesFromFullArrangement(map), QString());

    const float w0 = map.GetPageWidth();
    const float h0 = map.GetPageHeight();
    const std::vector<TFloatRect> windows {
        { -1.0e6f, -1.0e6f, 1.0e6f, 1.0e6f },
        { 0, 0, w0 / 2, h0 / 2 },
        { w0 / 2, h0 / 2, w0, h0 },
        { w0 / 2 - 1, h0 / 2 - 1, w0 / 2 + 1, h0 / 2 + 1 },
        { -5, -5, 1, h0 },
        { w0 / 4, 0, w0 / 4 + 0.5f, h0 },
        { 0, h0 / 3, w0, h0 / 3 + 0.2f },
    };

    enum TEdit { eChild, eSibling, eRemove, eUndo, eFold, eUnfold, eCaption, eReparent, eCentre };
    static const char* const kNames[]
        = { "sub-topic", "sibling", "remove", "undo", "fold", "unfold", "caption", "re-parent", "centring" };
    const int weights[] = { 18, 14, 14, 10, 8, 8, 14, 8, 6 };
    int done[9] = {};
    for (int step = 0; step < 2000; ++step) {
        int roll = int(rng.bounded(100));
        int edit = 0;
        while (roll >= weights[edit])
            roll -= weights[edit++];
        const std::vector<TmmTopic*> shown = VisibleTopics(map);
        const qsizetype count = map.GetGlyphList()->Count();
        if (edit == eRemove && count < 300)
            edit = eChild;
        if ((edit == eChild || edit == eSibling) && count > 1400)
            edit = eRemove;
        TmmTopic* root = map.GetRootTopic();
        bool made = false;
        switch (TEdit(edit)) {
        case eChild:
            if (TmmTopic* p = Pick(rng, shown, [](TmmTopic*) { return true; })) {
                const TmmTopicSide side
                    = p == root ? TmmFullMapLayoutMgr::Instance()->GetNewTopicSide(p) : p->GetSide();
                TmmTopic* next
                    = p == root ? TmmFullMapLayoutMgr::Instance()->GetNewTopicNextSibling(p, side) : nullptr;
                made = map.ExecuteCommand(std::make_unique<TmmAddNewTopicCmd>(p, next, side, Caption(rng)));
            }
            break;
        case eSibling:
            if (TmmTopic* t = Pick(rng, shown, [&](TmmTopic* x) { return x != root; })) {
                TmmTopic* next = t->GetNextSibling();
                if (next && next->GetSide() != t->GetSide())
                    next = nullptr;
                made = map.ExecuteCommand(std::make_unique<TmmAddNewTopicCmd>(
                    t->GetParentTopic(), next, t->GetSide(), Caption(rng)));
            }
            break;
        case eRemove:
            if (TmmTopic* t = Pick(rng, shown, [&](TmmTopic* x) { return x != root && x->GetLevel() > 2; }))
                made = map.ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(t));
            break;
        case eUndo:
            made = map.Undo();
            break;
        case eFold:
            if (TmmTopic* t
                = Pick(rng, shown, [](TmmTopic* x) { return x->HasChild(false) && x->GetIsExpanded(); })) {
                t->SetIsExpanded(false);
                made = true;
            }
            break;
        case eUnfold:
            if (TmmTopic* t = Pick(rng, shown, [](TmmTopic* x) { return !x->GetIsExpanded(); })) {
                t->SetIsExpanded(true);
                made = true;
            }
            break;
        case eCaption:
            if (TmmTopic* t = Pick(rng, shown, [](TmmTopic*) { return true; }))
                made = map.ExecuteCommand(
                    std::make_unique<TmtShapeTextCmd>(t, Caption(rng) + u' ' + Caption(rng)));
            break;
        case eReparent:
            if (TmmTopic* t = Pick(rng, shown, [&](TmmTopic* x) { return x != root; })) {
                TmmTopic* p = Pick(rng, shown, [&](TmmTopic* x) {
                    return x != t && x != t->GetParentTopic() && !x->IsDescendantOf(t) && x->GetLevel() < 5;
                });
                if (p) {
                    const TmmTopicSide side = p == root ? msRight : p->GetSide();
                    TmmTopic* prev
                        = p == root ? p->GetLastChildOfSideEx(msRight, false) : p->GetLastChild(false);
                    made
                        = map.ExecuteCommand(std::make_unique<TmmMoveTopicCmd>(t, p, prev, side, 0.0f, 0.0f));
                }
            }
            break;
        case eCentre:
            root->SetLeft(root->GetLeft() + 0.7f);
            root->SetTop(root->GetTop() - 0.3f);
            map.CenterMapContent();
            made = true;
            break;
        }
        if (!made)
            continue;
        ++done[edit];
        // What the program asks for after an edit: the branches arranged (a
        // caption's size change arranges only its parent's branch by itself).
        map.ReArrangeTopLevelTopics();
        const QString diff = DifferencesFromFullArrangement(map);
        QVERIFY2(diff.isEmpty(),
            qPrintable(
                QStringLiteral("step %1 (%2): %3").arg(step).arg(QString::fromLatin1(kNames[edit]), diff)));
        for (const TFloatRect& w : windows) {
            std::vector<TmtGlyph*> kept = map.GetGlyphsIntersectingRect(w);
            std::sort(kept.begin(), kept.end());
            QVERIFY2(kept == mmtest::IndexedGlyphsTouching(&map, w),
                qPrintable(
                    QStringLiteral("step %1 (%2): index").arg(step).arg(QString::fromLatin1(kNames[edit]))));
        }
    }
    // Every kind of edit took part.
    for (int kind = 0; kind < 9; ++kind)
        QVERIFY2(done[kind] > 20, kNames[kind]);
}

void TestIncrementalLayout::branchCarriesRelationshipLines()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* a1 = m.Child(a, msRight);
    TmmTopic* b = m.Child(m.Root, msLeft);
    m.Arrange(m.Root);
    auto* line = new TmmExtraLink(m.Map.get());
    line->SetLinkType(eltBezier);
    line->SetSourceGlyph(a1);
    line->SetTargetGlyph(b);
    a1->AddExtraLink(line);
    b->AddExtraLink(line);
    line->CalcDefaultPoints();
    const TFloatPoint src = line->GetSourcePoint();
    const TFloatPoint ctrl = line->GetSourceCtrlPoint();
    const TFloatPoint dst = line->GetTargetPoint();
    const float a1Left = a1->GetLeft();
    const float a1Top = a1->GetTop();
    // The branch of a moves; a1 is never set itself.
    a->SetLeft(a->GetLeft() + 2);
    a->SetTop(a->GetTop() - 1);
    QCOMPARE(a1->GetLeft(), a1Left + 2);
    QCOMPARE(a1->GetTop(), a1Top - 1);
    QCOMPARE(line->GetSourcePoint().X, src.X + 2);
    QCOMPARE(line->GetSourcePoint().Y, src.Y - 1);
    QCOMPARE(line->GetSourceCtrlPoint().X, ctrl.X + 2);
    QCOMPARE(line->GetTargetPoint().X, dst.X);
    QCOMPARE(line->GetTargetPoint().Y, dst.Y);
    // Centring moves both ends with the whole map.
    const TFloatPoint before = line->GetTargetPoint();
    const float rootLeft = m.Root->GetLeft();
    m.Map->SetPageWidth(m.Map->GetPageWidth() + 10);
    m.Map->CenterMapContent();
    const float dx = m.Root->GetLeft() - rootLeft;
    QVERIFY(dx > 1);
    QCOMPARE(line->GetTargetPoint().X, before.X + dx);
    // The hit test finds the line at its new place.
    QVERIFY(m.Map->GetGlyphsIntersectingRect(line->GetRectF()).size() > 0);
}

void TestIncrementalLayout::positionsSurviveReparentingAndLostPlace()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    TmmTopic* c = m.Child(a, msRight);
    TMap::Place(a, 10, 2, 1, 0.5f);
    TMap::Place(b, 10, 8, 1, 0.5f);
    TMap::Place(c, 14, 3, 1, 0.5f);
    QCOMPARE(c->GetPositionAnchor(), a);
    // Re-parented: c stays where it is, then moves with its new parent.
    c->GetParentLink()->SetTargetGlyph(b);
    QCOMPARE(c->GetPositionAnchor(), b);
    QCOMPARE(c->GetLeft(), 14.0f);
    QCOMPARE(c->GetTop(), 3.0f);
    b->SetTop(9);
    QCOMPARE(c->GetTop(), 4.0f);
    a->SetTop(0);
    QCOMPARE(c->GetTop(), 4.0f);
    // A parent that loses its place leaves its children where they are.
    b->SetLeft(EmptyFloat);
    QCOMPARE(c->GetPositionAnchor(), nullptr);
    QCOMPARE(c->GetLeft(), 14.0f);
    QCOMPARE(c->GetTop(), 4.0f);
    // And takes them back when it is placed again.
    b->SetLeft(12);
    QCOMPARE(c->GetPositionAnchor(), b);
    b->SetLeft(13);
    QCOMPARE(c->GetLeft(), 15.0f);
    // A destroyed parent leaves its child in place.
    c->GetParentLink()->SetTargetGlyph(a);
    const float left = c->GetLeft();
    delete a;
    QCOMPARE(c->GetPositionAnchor(), nullptr);
    QCOMPARE(c->GetLeft(), left);
}

void TestIncrementalLayout::fullArrangementOfUnchangedMapMovesNothing()
{
    QRandomGenerator rng(5);
    std::unique_ptr<TMindMap> map = GeneratedMap(rng);
    TmtGlyph* probe = map->GetRootTopic()->GetFirstChild()->GetFirstChild();
    const float left = probe->GetLeft();
    const float top = probe->GetTop();
    // Relative positions: a full arrangement after the central topic moved
    // writes nothing below it (the branch moved with it already).
    map->SetEnableAutoArrangeLayout(false);
    map->GetRootTopic()->SetTop(map->GetRootTopic()->GetTop() + 1);
    map->SetEnableAutoArrangeLayout(true);
    QCOMPARE(probe->GetTop(), top + 1);
    QCOMPARE(probe->GetLeft(), left);
    TRecordingObserver observer;
    map->RegisterObserver(&observer);
    observer.Calls.clear();
    map->ReArrangeTopLevelTopicsFully();
    map->UnregisterObserver(&observer);
    for (const TRecordedNotification& pass : observer.Passes())
        QVERIFY(pass.Glyphs.empty());
    QCOMPARE(DifferencesFromFullArrangement(*map), QString());
}

BRC_TEST_MAIN(TestIncrementalLayout)
#include "tst_mmIncrementalLayout.moc"
