// Relationship lines: defaults, default end and control points, hit tests,
// task dependencies, copies, moving ends, and their lifetime against topics.

#include "BrcTest.h"
#include "mmTestMindMap.h"

#include "model/glyphs/TmmExtraLink.h"
#include "platform/mtExceptions.h"

namespace {
// Builds a line and enters it in the lists of both topics, so s and t must not be null. The caller
// gets a plain pointer to a glyph created on the map. The tests leave it to the map, or delete it
// themselves to see the lists shrink.
TmmExtraLink* NewLine(TTestMindMap& map, TmmTopic* s, TmmTopic* t, TmmExtraLinkType kind = eltBezier)
{
    auto* line = new TmmExtraLink(&map);
    line->SetLinkType(kind);
    line->SetSourceGlyph(s);
    line->SetTargetGlyph(t);
    s->AddExtraLink(line);
    t->AddExtraLink(line);
    return line;
}

// qFuzzyCompare is relative: 1 and 1.000005 count as equal, but a coordinate expected to be 0 has
// to be exactly 0. Expected points with a 0 in them need values that come out without rounding.
bool SamePoint(const TFloatPoint& a, const TFloatPoint& b)
{
    return qFuzzyCompare(a.X, b.X) && qFuzzyCompare(a.Y, b.Y);
}
}

// Each test builds its own small map and line, so no state passes from one test to the next.
// Geometry is checked in map units, of which one is 96 pixels at 96 DPI. Tests that need topics
// join them with NewLine and then call CalcDefaultPoints, which reads the topics' positions and
// must therefore follow any placing. The others put a line on the stack and set its points by
// hand. The lifetime tests check that a line and its topics let go of each other, whichever is
// deleted first.
class TestTmmExtraLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        TTestMindMap map;
        // Declared after the map, so it is destroyed before the map it was created on. The other
        // stack lines in these tests rely on the same order.
        TmmExtraLink line(&map);
        QCOMPARE(line.GetZOrder(), 3);
        QCOMPARE(line.GetLinkType(), eltBezier);
        QCOMPARE(line.GetStartCap(), LineCapRoundAnchor);
        QCOMPARE(line.GetEndCap(), LineCapArrowAnchor);
        QCOMPARE(line.GetDashStyle(), DashStyleDot);
        QCOMPARE(line.GetColor(), 0xFF0000FFu);
        QCOMPARE(line.GetFont()->GetSize(), 11);
        QCOMPARE(line.GetFont()->GetColor(), clBlack);
        // The path has its four points from the start, which lets the copy test write to element 0
        // without sizing it first.
        QCOMPARE(line.GetCaptionDrawingPath().size(), size_t(4));
        QCOMPARE(line.GetTaskDependType(), tdtNone);
        QVERIFY(line.GetCaption().isEmpty());
        line.SetLineWidth(4);
        // The width of 4 set just above is not what comes back: the getter still answers 1.5.
        QCOMPARE(line.GetLineWidth(), 1.5f);
    }

    void curveBetweenRightSiblingsLeavesOnTheirOuterSide()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"), msRight);
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"), msRight);
        // The topics are placed by hand after joining the tree, with left edges half a unit apart,
        // so each end has to follow its own topic's right side and not a common one.
        a->SetLeft(8);
        a->SetTop(2);
        b->SetLeft(8.5f);
        b->SetTop(4);
        TmmExtraLink* line = NewLine(map, a, b);
        line->CalcDefaultPoints();
        QVERIFY(SamePoint(line->GetSourcePoint(), a->GetRightMidPoint()));
        QVERIFY(SamePoint(line->GetTargetPoint(), b->GetRightMidPoint()));
        // Each control point lies one unit to the right of its topic at middle height, so the
        // curve bulges away from both siblings.
        QVERIFY(SamePoint(line->GetSourceCtrlPoint(), { a->GetRight() + 1, a->GetMidY() }));
        QVERIFY(SamePoint(line->GetTargetCtrlPoint(), { b->GetRight() + 1, b->GetMidY() }));
    }

    void otherPositionsUseTheFrameCrossings()
    {
        TTestMindMap map;
        // These topics are 1 wide and 0.5 high: A spans x 0 to 1 and B x 4 to 5, both with their
        // middle at y 0.25.
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmExtraLink* line = NewLine(map, a, b);
        line->CalcDefaultPoints();
        // The centre line is horizontal: it leaves A on its right frame edge
        // and enters B on its left one (the selection band inside excluded).
        const float w = SelectionFrameWidth();
        QVERIFY(SamePoint(line->GetSourcePoint(), { 1 - w, 0.25f }));
        QVERIFY(SamePoint(line->GetTargetPoint(), { 4 + w, 0.25f }));
        // Control points pulled towards the other end; equal Y takes the else branch.
        QVERIFY(SamePoint(line->GetSourceCtrlPoint(), { 2 - w, -0.75f }));
        // Both control points are one unit off their end in x and in y: the source goes from (1 -
        // w, 0.25) to (2 - w, -0.75), the target from (4 + w, 0.25) to (3 + w, 1.25).
        QVERIFY(SamePoint(line->GetTargetCtrlPoint(), { 3 + w, 1.25f }));
    }

    void pointNearTheLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("offsetPx");
        QTest::addColumn<bool>("hit");
        QTest::newRow("straight on") << int(eltStraight) << 0.5f << true;
        QTest::newRow("straight 3 px") << int(eltStraight) << 3.5f << true;
        // A thin line is hit up to 5 pixels either side.
        QTest::newRow("straight 4 px") << int(eltStraight) << 4.5f << true;
        QTest::newRow("straight 6 px") << int(eltStraight) << 6.5f << false;
        // The row names count whole pixel rows from row 96. 96 - 2.5 = 93.5 lies in row 93, 3
        // above, while 96 + 3.5 = 99.5 lies in row 99, 3 below. That is why the offsets differ
        // between the two directions.
        QTest::newRow("straight 3 px above") << int(eltStraight) << -2.5f << true;
        QTest::newRow("straight 4 px above") << int(eltStraight) << -3.5f << true;
        QTest::newRow("straight 6 px above") << int(eltStraight) << -5.5f << false;
        QTest::newRow("curve 3 px") << int(eltBezier) << 3.5f << true;
        QTest::newRow("curve 4 px") << int(eltBezier) << 4.5f << true;
        QTest::newRow("curve 6 px") << int(eltBezier) << 6.5f << false;
        // Half a pixel away would hit a straight line or a curve, but this kind answers false at
        // that distance too.
        QTest::newRow("no hit test for other kinds") << int(eltCurved) << 0.5f << false;
    }
    void pointNearTheLine()
    {
        QFETCH(int, kind);
        QFETCH(float, offsetPx);
        QFETCH(bool, hit);
        TTestMindMap map;
        TmmExtraLink line(&map);
        line.SetLinkType(TmmExtraLinkType(kind));
        // A horizontal line at 96 px (96 DPI, 100 %); the curve's control points
        // lie on it too.
        line.SetSourcePoint({ 1, 1 });
        line.SetTargetPoint({ 3, 1 });
        // With both control points at y 1 the curve is flat, so one offset means the same distance
        // for either kind.
        line.SetSourceCtrlPoint({ 1.5f, 1 });
        line.SetTargetCtrlPoint({ 2.5f, 1 });
        // Turns the pixel offset into map units: 3.5 gives y = 99.5 / 96, about 1.036. The x of 2
        // is the middle of the line, far from both ends.
        QCOMPARE(line.IsPtInLine({ 2, (96 + offsetPx) / 96 }), hit);
    }

    void taskDependencyFixesCaptionAndCaps()
    {
        TTestMindMap map;
        TmmExtraLink line(&map);
        line.SetCaption(QStringLiteral("own"));
        line.SetStartCap(LineCapRoundAnchor);
        // The type takes over the caption and both caps. The caption set before is replaced by FS,
        // and the one set afterwards is ignored as long as the dependency stands.
        line.SetTaskDependType(tdtFS);
        QCOMPARE(line.GetCaption(), QStringLiteral("FS"));
        line.SetCaption(QStringLiteral("other"));
        QCOMPARE(line.GetCaption(), QStringLiteral("FS"));
        QCOMPARE(line.GetStartCap(), LineCapNoAnchor);
        QCOMPARE(line.GetEndCap(), LineCapArrowAnchor);
        QVERIFY(line.IsTaskDependency());
        // Ending the dependency does not bring the caption "own" back: the text of the type, now
        // None, takes its place. The start cap is the round anchor again.
        line.SetTaskDependType(tdtNone);
        QCOMPARE(line.GetCaption(), QStringLiteral("None"));
        QCOMPARE(line.GetStartCap(), LineCapRoundAnchor);
    }

    void copyIsANewLineWithItsOwnCaptionPath()
    {
        TTestMindMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmExtraLink* line = NewLine(map, a, b);
        line->CalcDefaultPoints();
        line->SetCaption(QStringLiteral("depends"));
        line->GetFont()->SetSize(20);
        // A recognisable value in the first point, so the comparison after Assign cannot pass
        // merely because both paths hold their defaults.
        line->CaptionDrawingPath()[0] = { 65536, 131072 };
        TmmExtraLink copy(&map);
        copy.Assign(line);
        QCOMPARE(copy.GetCaption(), QStringLiteral("depends"));
        QCOMPARE(copy.GetFont()->GetSize(), 20);
        // The font is copied by value into an object of the copy's own, so changing one line's
        // font leaves the other alone.
        QVERIFY(copy.GetFont() != line->GetFont());
        QVERIFY(SamePoint(copy.GetSourceCtrlPoint(), line->GetSourceCtrlPoint()));
        // The ends are shared, not copied: both lines name the same topic, although the copy is
        // missing from that topic's list.
        QCOMPARE(copy.GetSourceGlyph(), static_cast<TmtGlyph*>(a));
        QVERIFY(copy.GetObjId() != line->GetObjId());
        QCOMPARE(copy.GetCaptionDrawingPath(), line->GetCaptionDrawingPath());
        // The painter rewrites each line's path in place on every paint.
        copy.CaptionDrawingPath()[0] = { 7, 7 };
        QCOMPARE(line->GetCaptionDrawingPath()[0], (TFixedPoint { 65536, 131072 }));
        // A copy is not one of the topics' relationship lines.
        QCOMPARE(a->GetExtraLinks()->Count(), 1);
    }

    void rectangleCoversControlPointsOfCurvesOnly()
    {
        TTestMindMap map;
        TmmExtraLink line(&map);
        line.SetSourcePoint({ 1, 1 });
        line.SetTargetPoint({ 3, 2 });
        line.SetSourceCtrlPoint({ 0, 5 });
        line.SetTargetCtrlPoint({ 9, -1 });
        // The curve's rectangle is taken over all four points: x runs from 0 to 9 and y from -1 to
        // 5, which gives 9 by 6.
        QCOMPARE(line.GetLeft(), 0.0f);
        QCOMPARE(line.GetTop(), -1.0f);
        QCOMPARE(line.GetWidth(), 9.0f);
        QCOMPARE(line.GetHeight(), 6.0f);
        // Changing the kind is enough to change the rectangle. The stored control points no longer
        // count, which leaves x 1 to 3 and y 1 to 2.
        line.SetLinkType(eltStraight);
        QCOMPARE(line.GetLeft(), 1.0f);
        QCOMPARE(line.GetTop(), 1.0f);
        QCOMPARE(line.GetWidth(), 2.0f);
        QCOMPARE(line.GetHeight(), 1.0f);
    }

    void intersectsWithRectangle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("right");
        QTest::addColumn<float>("bottom");
        QTest::addColumn<bool>("hit");
        // The line runs from (1, 1) to (5, 1).
        QTest::newRow("straight crossed") << int(eltStraight) << 2.f << 0.f << 3.f << 2.f << true;
        // The rectangle encloses the line without an edge crossing it, and that counts as a hit as
        // well.
        QTest::newRow("straight inside") << int(eltStraight) << 0.f << 0.f << 6.f << 2.f << true;
        QTest::newRow("straight apart") << int(eltStraight) << 2.f << 3.f << 3.f << 4.f << false;
        QTest::newRow("curve crossed") << int(eltBezier) << 2.f << 0.f << 3.f << 2.f << true;
        QTest::newRow("curve apart") << int(eltBezier) << 2.f << 3.f << 3.f << 4.f << false;
        // The same enclosing rectangle that hits the straight line misses here: this kind has no
        // intersection test that succeeds.
        QTest::newRow("other kind") << int(eltCurved) << 0.f << 0.f << 6.f << 2.f << false;
    }
    void intersectsWithRectangle()
    {
        QFETCH(int, kind);
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, right);
        QFETCH(float, bottom);
        QFETCH(bool, hit);
        TTestMindMap map;
        TmmExtraLink line(&map);
        line.SetLinkType(TmmExtraLinkType(kind));
        line.SetSourcePoint({ 1, 1 });
        line.SetTargetPoint({ 5, 1 });
        // Both control points lie on y 1, so the curve covers the same stretch as the straight
        // line and the rectangles suit both.
        line.SetSourceCtrlPoint({ 2, 1 });
        line.SetTargetCtrlPoint({ 4, 1 });
        QCOMPARE(line.IntersectsWith({ left, top, right, bottom }), hit);
    }

    void controlPointInsideItsTopicIsMovedOut_data()
    {
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("expectedY");
        // The topic spans y 0..0.5; its middle is 0.25.
        QTest::newRow("upper half goes up") << 0.1f << -0.4f;
        // The exact middle is treated as the upper half: 0.25 - 0.5 = -0.25. The shift is 0.5 in
        // each direction, as in 0.4 + 0.5 = 0.9.
        QTest::newRow("middle goes up") << 0.25f << -0.25f;
        QTest::newRow("lower half goes down") << 0.4f << 0.9f;
    }
    void controlPointInsideItsTopicIsMovedOut()
    {
        QFETCH(float, y);
        QFETCH(float, expectedY);
        TTestMindMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmExtraLink* line = NewLine(map, a, b);
        line->SetSourceCtrlPoint({ 0.5f, y });
        // Works in two steps: it first moves the control point out of the topic if it lies inside,
        // then finds the end from the moved point. The checks below follow the same order.
        line->CalcSourcePoint_BaseOnCtrlPoint();
        QCOMPARE(line->GetSourceCtrlPoint().Y, expectedY);
        QCOMPARE(line->GetSourceCtrlPoint().X, 0.5f);
        // The end lies on A's frame, on the way to the control point.
        const TFloatPoint p = line->GetSourcePoint();
        QVERIFY(!IsEmptyFloat(p.X));
        // A control point above the topic makes the line leave through the top edge, one below
        // through the bottom edge at 0.5. Either way the end is set in by the width of the
        // selection frame.
        QVERIFY(qFuzzyCompare(p.Y, expectedY < 0 ? SelectionFrameWidth() : 0.5f - SelectionFrameWidth()));
    }

    void changeSourceMovesTheLineBetweenTopics()
    {
        TTestMindMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmTopic* c = map.NewTopic(QStringLiteral("C"), 0, 3);
        TmmExtraLink* line = NewLine(map, a, b);
        line->CalcDefaultPoints();
        // Kept as a value and not as a reference, because the next call moves the control point.
        const TFloatPoint ctrl = line->GetSourceCtrlPoint();
        line->ChangeSourceGlyph(c);
        QCOMPARE(line->GetSourceGlyph(), static_cast<TmtGlyph*>(c));
        QVERIFY(!a->HasExtraLinks());
        QVERIFY(c->GetExtraLinks()->Contains(line));
        // The control point travels by the distance between the old and the new source: A is at
        // (0, 0) and C at (0, 3), so y grows by 3 and x stays.
        QVERIFY(SamePoint(line->GetSourceCtrlPoint(), { ctrl.X, ctrl.Y + 3 }));
        // Setting an end directly also keeps the lists true.
        line->SetTargetGlyph(a);
        QVERIFY(!b->HasExtraLinks());
    }

    void shiftsMoveEndAndControlPoint()
    {
        TTestMindMap map;
        TmmExtraLink line(&map);
        line.SetSourcePoint({ 1, 1 });
        line.SetSourceCtrlPoint({ 2, 2 });
        line.SetTargetPoint({ 5, 5 });
        line.SetTargetCtrlPoint({ 4, 4 });
        // Shifting an end takes its control point along: the source goes from (1, 1) to (2, 0) and
        // its control point from (2, 2) to (3, 1). Shifting the target's control point leaves the
        // target itself at (5, 5).
        line.ShiftSourceEndX(1);
        line.ShiftSourceEndY(-1);
        line.ShiftTargetCtrlPoint(0.5f, 0.5f);
        QVERIFY(SamePoint(line.GetSourcePoint(), { 2, 0 }));
        QVERIFY(SamePoint(line.GetSourceCtrlPoint(), { 3, 1 }));
        QVERIFY(SamePoint(line.GetTargetPoint(), { 5, 5 }));
        QVERIFY(SamePoint(line.GetTargetCtrlPoint(), { 4.5f, 4.5f }));
    }

    void lineAndTopicsNeverPointAtTheDeparted()
    {
        TTestMindMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmExtraLink* first = NewLine(map, a, b);
        // Runs the other way, so A is the source of one line and the target of the other. Deleting
        // A below therefore tests the target end.
        TmmExtraLink* second = NewLine(map, b, a);
        // A deleted line takes itself off the lists of both its topics, which drop from two lines
        // to one.
        delete first;
        QCOMPARE(a->GetExtraLinks()->Count(), 1);
        QCOMPARE(b->GetExtraLinks()->Count(), 1);
        delete a;
        // The line outlives its topic with a null end, so code that walks the lines has to expect
        // null and should ask CanShow before drawing.
        QVERIFY(second->GetTargetGlyph() == nullptr);
        QVERIFY(!second->CanShow());
        QVERIFY(!b->HasExtraLinkConnectedWith(a));
    }

    void unitTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << int(tdtNone) << QStringLiteral("None");
        QTest::newRow("FS") << int(tdtFS) << QStringLiteral("FS");
        QTest::newRow("SF") << int(tdtSF) << QStringLiteral("SF");
        QTest::newRow("out of range") << 9 << QString();
    }
    void unitTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(TaskDependTypeToStr(TmmTaskDependType(kind)), text);
        QString unit = QStringLiteral("?");
        TaskDurationToStr(tdWeek, unit);
        QCOMPARE(unit, QStringLiteral("W"));
        // A value outside the enum leaves the text as it was, so the W from the call before
        // remains. For dependency types, an unknown value gives an empty text instead.
        TaskDurationToStr(TTaskDuration(9), unit);
        QCOMPARE(unit, QStringLiteral("W"));
    }
};

BRC_TEST_MAIN(TestTmmExtraLink)
#include "tst_TmmExtraLink.moc"
