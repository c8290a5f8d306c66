// Line, rectangle and ellipse intersections in model units.

#include "BrcTest.h"

#include "common/MtGeoUtils.h"

#include <cmath>

namespace {
// A miss is reported through the point itself, with both coordinates empty. One empty coordinate
// alone does not count as a miss.
bool IsNoPoint(const TFloatPoint& p) { return IsEmptyFloat(p.X) && IsEmptyFloat(p.Y); }
}

class TestMtGeoUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void segments_data()
    {
        // A segment is x1, y1, x2, y2.
        QTest::addColumn<QList<float>>("a");
        QTest::addColumn<QList<float>>("b");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        using L = QList<float>;
        QTest::newRow("crossing") << L { 0, 0, 4, 4 } << L { 0, 4, 4, 0 } << true << 2.f << 2.f;
        // End points belong to the segment, so a shared end is a hit.
        QTest::newRow("touching at an end") << L { 0, 0, 2, 2 } << L { 2, 2, 4, 0 } << true << 2.f << 2.f;
        QTest::newRow("T junction") << L { 0, 1, 4, 1 } << L { 3, 1, 3, 5 } << true << 3.f << 1.f;
        // The full lines would meet at (3.2, 3.2), beyond the first segment's end at (1, 1).
        QTest::newRow("only when extended") << L { 0, 0, 1, 1 } << L { 0, 4, 4, 3 } << false << 0.f << 0.f;
        QTest::newRow("parallel") << L { 0, 0, 4, 0 } << L { 0, 1, 4, 1 } << false << 0.f << 0.f;
        // The segments share everything from x = 2 to x = 4, so there is no single crossing to
        // return, and the result is a miss as for parallel lines.
        QTest::newRow("collinear overlapping") << L { 0, 0, 4, 0 } << L { 2, 0, 6, 0 } << false << 0.f << 0.f;
        QTest::newRow("collinear apart") << L { 0, 0, 1, 0 } << L { 2, 0, 3, 0 } << false << 0.f << 0.f;
        // The point lies on the other segment, but a segment of no length has no direction and is
        // expected to miss.
        QTest::newRow("degenerate point") << L { 1, 1, 1, 1 } << L { 0, 0, 2, 2 } << false << 0.f << 0.f;
    }
    void segments()
    {
        QFETCH(QList<float>, a);
        QFETCH(QList<float>, b);
        QFETCH(bool, hit);
        const TGeoLine l1(a[0], a[1], a[2], a[3]);
        const TGeoLine l2(b[0], b[1], b[2], b[3]);
        const TFloatPoint p = TGeoIntersectons::LineIntersectLine(l1, l2);
        QCOMPARE(!IsNoPoint(p), hit);
        // For a miss, x and y in the row are only fillers and are not looked at.
        if (hit) {
            QFETCH(float, x);
            QFETCH(float, y);
            QCOMPARE(p.X, x);
            QCOMPARE(p.Y, y);
        }
    }

    void rectangleFromItsCentre_data()
    {
        QTest::addColumn<float>("toX");
        QTest::addColumn<float>("toY");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        // Rectangle (1, 1) 4 x 2: centre (3, 2).
        QTest::newRow("right") << 10.f << 2.f << 5.f << 2.f;
        QTest::newRow("left") << -10.f << 2.f << 1.f << 2.f;
        // y grows downwards, so "up" ends on the edge y = 1.
        QTest::newRow("up") << 3.f << -10.f << 3.f << 1.f;
        QTest::newRow("down") << 3.f << 10.f << 3.f << 3.f;
        // The direction (4, 2) has the slope of the half sides (2, 1), so the line leaves exactly
        // through the corner (5, 3), where two edges meet.
        QTest::newRow("diagonal") << 7.f << 4.f << 5.f << 3.f;
    }
    void rectangleFromItsCentre()
    {
        QFETCH(float, toX);
        QFETCH(float, toY);
        QFETCH(float, x);
        QFETCH(float, y);
        // Left, top, width, height: x runs from 1 to 5 and y from 1 to 3.
        const TGeoRect r(1, 1, 4, 2);
        const TFloatPoint p = TGeoIntersectons::LineIntersectsRect(TGeoLine(3, 2, toX, toY), r);
        QCOMPARE(p.X, x);
        QCOMPARE(p.Y, y);
    }

    void rectangleCrossedTwiceGivesTheCrossingNearTheStart()
    {
        const TGeoRect r(1, 1, 4, 2);
        TFloatPoint p = TGeoIntersectons::LineIntersectsRect(TGeoLine(0, 2, 10, 2), r);
        QCOMPARE(p.X, 1.0f);
        // The same line reversed: the answer moves from x = 1 to x = 5, so it depends on the
        // direction of the line and not on the order of the edges.
        p = TGeoIntersectons::LineIntersectsRect(TGeoLine(10, 2, 0, 2), r);
        QCOMPARE(p.X, 5.0f);
        // Stops at (0.5, 0.5), short of the corner (1, 1).
        QVERIFY(IsNoPoint(TGeoIntersectons::LineIntersectsRect(TGeoLine(0, 0, 0.5f, 0.5f), r)));
        // A segment wholly inside crosses no edge.
        QVERIFY(IsNoPoint(TGeoIntersectons::LineIntersectsRect(TGeoLine(2, 2, 3, 2), r)));
    }

    void ellipse()
    {
        const TGeoRect r(1, 1, 4, 2);
        // Straight right from the centre, the ellipse and the rectangle meet at (5, 2).
        TFloatPoint p = TGeoIntersectons::LineIntersectsEllipse(TGeoLine(3, 2, 10, 2), r);
        QCOMPARE(p.X, r.Left() + r.Width());
        QCOMPARE(p.Y, r.GetCenterY());
        // Any other direction lands on the inscribed ellipse.
        p = TGeoIntersectons::LineIntersectsEllipse(TGeoLine(3, 2, 8, 6), r);
        // Subtracting the centre (3, 2) and dividing by the half axes 2 and 1 maps the ellipse to
        // the unit circle, where the squares add up to 1. The tolerance allows for float rounding.
        const float ex = (p.X - 3) / 2;
        const float ey = (p.Y - 2) / 1;
        QVERIFY(std::fabs(ex * ex + ey * ey - 1) < 1e-5f);
        QVERIFY(IsNoPoint(TGeoIntersectons::LineIntersectsEllipse(TGeoLine(8, 8, 9, 9), r)));
    }

    void valuesAndDistances()
    {
        TGeoRect r;
        // The last two values are width and height, so the maxima are 1 + 3 and 2 + 4.
        r.SetRect(1, 2, 3, 4);
        QCOMPARE(r.GetMinX(), 1.0f);
        QCOMPARE(r.GetMaxX(), 4.0f);
        QCOMPARE(r.GetMinY(), 2.0f);
        QCOMPARE(r.GetMaxY(), 6.0f);
        QCOMPARE(r.GetCenterX(), 2.5f);
        QCOMPARE(r.GetCenterY(), 4.0f);
        TGeoLine l;
        // Here the last two values are the end point, unlike in SetRect, so Y2 is 4 as given.
        l.SetLine(1, 2, 3, 4);
        QCOMPARE(l.X1(), 1.0f);
        QCOMPARE(l.Y2(), 4.0f);
        QCOMPARE(PointDistance(0, 0, 3, 4), 5.0f);
        QCOMPARE(PointDistanceSquared(0, 0, 3, 4), 25.0f);
        // The second pair has the same numbers swapped, so each coordinate must be compared with
        // its own counterpart.
        QVERIFY(FloatPointsEqual({ 1, 2 }, { 1, 2 }) && !FloatPointsEqual({ 1, 2 }, { 2, 1 }));
    }
};

BRC_TEST_MAIN(TestMtGeoUtils)
#include "tst_MtGeoUtils.moc"
