/*
 * Pins down the arithmetic of the shared mtHelper: inch and pixel conversion, hit tests on
 * rectangles and curves, scaling, scroll positions and paper sizes. Conversions called without a
 * DPI use a global setting, so the tests that change it depend on the cleanup slot to restore it.
 * The scroll tests pass in a fake scroll box, which the helper reads and moves, and then look at
 * the position it ended up with. Many rows sit right on an edge or a rounding limit, because
 * truncation and edge rules are what callers would notice if they changed.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <bit>

// Qt Test stores table cells by metatype, so a type must be declared before it can be a column.
// The declarations have to stand outside any namespace.
Q_DECLARE_METATYPE(TFloatRect)
Q_DECLARE_METATYPE(TFloatPoint)
Q_DECLARE_METATYPE(TmtRectPartType)
Q_DECLARE_METATYPE(TSize)
Q_DECLARE_METATYPE(TRect)

namespace {

// A scroll box whose bars clamp like a real one: 0 .. range - client.
class TFakeScrollBox : public ImtScrollBox {
public:
    // An aggregate that the tests fill by position as { Pos, Range, Margin, Client }, so
    // reordering the fields would silently change their meaning.
    struct TBar {
        int Pos = 0;
        int Range = 0;
        int Margin = 0;
        int Client = 0;
    };
    TBar H, V;
    // Counts every write, even one that leaves the position as it was, so a test can tell "not
    // touched" from "set to the same value".
    int SetCalls = 0;

    int ScrollPosition(TmtScrollBarKind b) const override { return Bar(b).Pos; }
    void SetScrollPosition(TmtScrollBarKind b, int p) override
    {
        ++SetCalls;
        TBar& bar = Bar(b);
        // With range 1000 and client 200 the position stays within 0 to 800. The inner max matters
        // when the client is larger than the range: std::clamp must not get an upper bound below
        // the lower one.
        bar.Pos = std::clamp(p, 0, std::max(0, bar.Range - bar.Client));
    }
    int ScrollRange(TmtScrollBarKind b) const override { return Bar(b).Range; }
    int ScrollMargin(TmtScrollBarKind b) const override { return Bar(b).Margin; }
    int ClientSize(TmtScrollBarKind b) const override { return Bar(b).Client; }

private:
    TBar& Bar(TmtScrollBarKind b) { return b == TmtScrollBarKind::sbkHorizontal ? H : V; }
    const TBar& Bar(TmtScrollBarKind b) const { return b == TmtScrollBarKind::sbkHorizontal ? H : V; }
};

// Compares edge by edge, so empty or inverted rectangles are equal only if all four values match.
bool SameRect(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

} // namespace

class TestMyUtilsGeo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, also after a failure, so a
    // DPI set by one row cannot reach the next.
    void cleanup() { BrcTest::SetDpi(96); }

    // The expected value is inches * zoom * DPI, cut toward zero and not rounded.
    void inchToPixel_data()
    {
        QTest::addColumn<float>("inches");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("one inch") << 1.0f << 1.0f << 96 << 96;
        // 0.0104 * 96 is 0.9984, which rounding would turn into 1.
        QTest::newRow("just under one pixel") << 0.0104f << 1.0f << 96 << 0;
        QTest::newRow("negative truncates toward zero") << -0.015625f << 1.0f << 96 << -1; // -1.5 px
        QTest::newRow("zoom multiplies") << 1.0f << 2.0f << 96 << 192;
        QTest::newRow("zoom product truncated") << 0.01f << 1.5f << 96 << 1; // 1.44 px
        QTest::newRow("130 dpi") << 0.5f << 1.0f << 130 << 65;
        QTest::newRow("130 dpi fraction") << 0.1f << 1.0f << 130 << 13; // 13.0000002 in single precision
    }
    // All the conversion routes must agree on the same number. CanvasYToScreen gets the DPI as an
    // argument, while the others take it from the setting made here, so both sources are covered.
    void inchToPixel()
    {
        QFETCH(float, inches);
        QFETCH(float, zoom);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        BrcTest::SetDpi(dpi);
        QCOMPARE(mtHelper->ConvertFloatX(inches, zoom), pixels);
        QCOMPARE(mtHelper->ConvertFloatY(inches, zoom), pixels);
        QCOMPARE(mtHelper->CanvasXToScreen(inches, zoom), pixels);
        QCOMPARE(mtHelper->CanvasYToScreen(inches, zoom, dpi), pixels);
        const TPoint p = mtHelper->FloatPointToPoint({ inches, inches }, zoom);
        QCOMPARE(p.X, pixels);
        QCOMPARE(p.Y, pixels);
    }

    // Different values for the two axes reveal a conversion that reads the wrong one, which equal
    // values would hide.
    void axesUseTheirOwnDpi()
    {
        TmtScreenDpi::SetOverride(96, 120);
        QCOMPARE(mtHelper->ConvertFloatX(1.0f, 1.0f), 96);
        QCOMPARE(mtHelper->ConvertFloatY(1.0f, 1.0f), 120);
        const TGPPoint gp = mtHelper->FloatPointToGpPoint({ 1.0f, 1.0f }, 1.0f);
        QCOMPARE(gp.X, 96);
        QCOMPARE(gp.Y, 120);
        // An explicit DPI wins over the default.
        QCOMPARE(mtHelper->CanvasXToScreen(1.0f, 1.0f, 200), 200);
        const TRect r = mtHelper->FloatRectToRect({ 1, 1, 2, 2 });
        // Left and right are multiplied by 96, top and bottom by 120, so 2 inches give 192 and
        // 240.
        QVERIFY(SameRect(r, { 96, 120, 192, 240 }));
    }

    // Each edge is truncated on its own, not the origin and the size. Rectangles that share an
    // edge in inches therefore share it in pixels too, with no gap between them.
    void rectEdgesConvertSeparately()
    {
        // 0.864 px and 48.48 px: the width is 48 - 0 = 48, not Trunc(47.6) = 47.
        const TRect r = mtHelper->FloatRectToRect({ 0.009f, 0.009f, 0.505f, 0.505f }, 96, 96);
        QVERIFY(SameRect(r, { 0, 0, 48, 48 }));
        QCOMPARE(r.Width(), 48);
    }

    // The reverse conversion divides by DPI * zoom: at 96 DPI, 48 pixels are 0.5 inch, and at zoom
    // 2 it takes 192 pixels to make one inch.
    void screenToInch()
    {
        TFloatPoint p = mtHelper->ScreenToInch(1.0f, 96, 48);
        QCOMPARE(p.X, 1.0f);
        QCOMPARE(p.Y, 0.5f);
        p = mtHelper->ScreenToInch(2.0f, 192, -96);
        QCOMPARE(p.X, 1.0f);
        QCOMPARE(p.Y, -0.5f);
        // Zoom is a divisor here, so zero has to be refused, and negative values are refused with
        // it.
        for (float zoom : { 0.0f, -1.0f }) {
            // Caught by hand so that the message can be checked as well as the type. QFAIL is
            // reached only if nothing was thrown.
            try {
                mtHelper->ScreenToInch(zoom, 1, 1);
                QFAIL("no assertion");
            } catch (const EAssertionFailed& e) {
                QVERIFY2(
                    e.Message().startsWith(QStringLiteral("Assertion failure")), qPrintable(e.Message()));
            }
        }
    }

    // Both methods change their argument in place. The integer rectangle loses its fractions, so
    // the left edge 1 * 1.5 stays 1, while the float point keeps them.
    void zoomInPlace()
    {
        TRect r { 1, 2, 3, -3 };
        mtHelper->ZoomRect(r, 1.5f);
        QVERIFY(SameRect(r, { 1, 3, 4, -4 })); // 4.5 and -4.5 truncate toward zero
        TFloatPoint p { 1.5f, -2.0f };
        mtHelper->ZoomFloatPoint(p, 2.0f);
        QCOMPARE(p.X, 3.0f);
        QCOMPARE(p.Y, -4.0f);
    }

    // NaN gives 0 and infinity gives the largest 64-bit value. A plain C++ cast of either would be
    // undefined behaviour.
    void truncSaturates()
    {
        QCOMPARE(mtHelper->Trunc(-2.9f), int64_t(-2));
        QCOMPARE(mtHelper->Trunc(std::numeric_limits<float>::quiet_NaN()), int64_t(0));
        QCOMPARE(
            mtHelper->Trunc(std::numeric_limits<float>::infinity()), std::numeric_limits<int64_t>::max());
        // The fixed-point format has 16 fraction bits: 98304 / 65536 = 1.5.
        QCOMPARE(mtHelper->FixedToSingle(98304), 1.5f);
    }

    void sentinels()
    {
        // Compares the bits, because the empty marker is recognised by its exact value and a
        // constant that rounds differently would no longer match.
        QCOMPARE(std::bit_cast<uint32_t>(EmptyFloat), 0xBF638E39u);
        QVERIFY(mtHelper->IsEmptyPoint(EmptyFloatPoint));
        QVERIFY(mtHelper->IsEmptyPoint(EmptyPoint));
        // A decimal that rounds to the same single is the sentinel; a shorter one is not.
        QVERIFY(mtHelper->IsEmptyPoint(TFloatPoint { -0.8888889f, -0.8888889f }));
        QVERIFY(!mtHelper->IsEmptyPoint(TFloatPoint { -0.888888f, -0.888888f }));
        // Both coordinates must hold the marker; a single one is still an ordinary point.
        QVERIFY(!mtHelper->IsEmptyPoint(TFloatPoint { EmptyFloat, 0 }));
        QVERIFY(!mtHelper->IsEmptyPoint(TPoint { -999, 0 }));
    }

    // Left and top edges belong to the rectangle, right and bottom do not. A point on the border
    // between two adjacent rectangles is thus inside just one of them, and a rectangle of zero
    // width contains nothing.
    void ptInRect_data()
    {
        QTest::addColumn<TFloatRect>("rect");
        QTest::addColumn<TFloatPoint>("pt");
        QTest::addColumn<bool>("inside");
        const TFloatRect r { 1, 1, 2, 2 };
        QTest::newRow("inside") << r << TFloatPoint { 1.5f, 1.5f } << true;
        QTest::newRow("left edge") << r << TFloatPoint { 1, 1.5f } << true;
        QTest::newRow("top-left corner") << r << TFloatPoint { 1, 1 } << true;
        QTest::newRow("right edge") << r << TFloatPoint { 2, 1.5f } << false;
        QTest::newRow("bottom edge") << r << TFloatPoint { 1.5f, 2 } << false;
        QTest::newRow("zero width") << TFloatRect { 1, 1, 1, 2 } << TFloatPoint { 1, 1.5f } << false;
    }
    void ptInRect()
    {
        QFETCH(TFloatRect, rect);
        QFETCH(TFloatPoint, pt);
        QFETCH(bool, inside);
        QCOMPARE(mtHelper->PtInRect(rect, pt), inside);
    }

    // Touching is enough here, unlike in PtInRect: a shared edge or even a single shared corner
    // counts as an intersection.
    void intersectRectF_data()
    {
        QTest::addColumn<TFloatRect>("other");
        QTest::addColumn<bool>("intersects");
        QTest::newRow("overlap") << TFloatRect { 1.5f, 1.5f, 3, 3 } << true;
        QTest::newRow("shared edge") << TFloatRect { 2, 1, 3, 2 } << true;
        QTest::newRow("shared corner") << TFloatRect { 2, 2, 3, 3 } << true;
        QTest::newRow("apart") << TFloatRect { 2.01f, 1, 3, 2 } << false;
        QTest::newRow("contained") << TFloatRect { 1.2f, 1.2f, 1.3f, 1.3f } << true;
    }
    // Called in both orders, since the answer must not depend on which rectangle comes first.
    void intersectRectF()
    {
        QFETCH(TFloatRect, other);
        QFETCH(bool, intersects);
        const TFloatRect r { 1, 1, 2, 2 };
        QCOMPARE(mtHelper->IntersectRectF(r, other), intersects);
        QCOMPARE(mtHelper->IntersectRectF(other, r), intersects);
    }

    void rectPartType_data()
    {
        QTest::addColumn<TFloatPoint>("pt");
        QTest::addColumn<float>("tolerance");
        QTest::addColumn<TmtRectPartType>("part");
        // Rectangle (1,1)-(3,2); tolerance 0.1: edge bands 0.2 wide, corner boxes 0.4.
        QTest::newRow("upper-left corner exactly") << TFloatPoint { 1, 1 } << 0.1f << rpUpperLeft;
        // Here x is within the left band (0.9 to 1.1), but y = 1.15 is already past the top band.
        // The corner box reaches 0.2 each way, up to 1.2, and is tested before the edges, so the
        // corner wins.
        QTest::newRow("corner box beats edge band") << TFloatPoint { 1.05f, 1.15f } << 0.1f << rpUpperLeft;
        // Points a little outside the rectangle still count, as bands and boxes extend to both
        // sides of the edge.
        QTest::newRow("upper-right") << TFloatPoint { 3.1f, 0.9f } << 0.1f << rpUpperRight;
        QTest::newRow("lower-left") << TFloatPoint { 0.85f, 2.15f } << 0.1f << rpLowerLeft;
        QTest::newRow("lower-right") << TFloatPoint { 3, 2 } << 0.1f << rpLowerRight;
        QTest::newRow("left edge") << TFloatPoint { 0.95f, 1.5f } << 0.1f << rpLeftBorder;
        QTest::newRow("right edge") << TFloatPoint { 3.05f, 1.5f } << 0.1f << rpRightBorder;
        QTest::newRow("top edge") << TFloatPoint { 2, 0.95f } << 0.1f << rpTopBorder;
        QTest::newRow("bottom edge") << TFloatPoint { 2, 2.05f } << 0.1f << rpBottomBorder;
        QTest::newRow("interior") << TFloatPoint { 2, 1.5f } << 0.1f << rpNone;
        QTest::newRow("left band is half-open") << TFloatPoint { 1.1f, 1.5f } << 0.1f << rpNone;
        // With no tolerance the half-open bands are empty, so even the exact corner is not hit.
        QTest::newRow("tolerance 0 grabs nothing") << TFloatPoint { 1, 1 } << 0.0f << rpNone;
    }
    void rectPartType()
    {
        QFETCH(TFloatPoint, pt);
        QFETCH(float, tolerance);
        QFETCH(TmtRectPartType, part);
        QCOMPARE(mtHelper->GetRectPartType({ 1, 1, 3, 2 }, pt, tolerance), part);
    }

    // The curve is flattened and only the resulting vertices are tested against the rectangle, not
    // the lines between them. The result therefore depends on how finely a segment is divided.
    void bezierTestsFlattenedVertices()
    {
        // A strongly curved segment is subdivided: its midpoint (4, 6) is a vertex.
        const TFloatPointArray arch { { 0, 0 }, { 0, 8 }, { 8, 8 }, { 8, 0 } };
        // The midpoint is (P0 + 3*P1 + 3*P2 + P3) / 8, which gives x = (0 + 0 + 24 + 8) / 8 = 4
        // and y = (0 + 24 + 24 + 0) / 8 = 6.
        QVERIFY(mtHelper->BezierIntersectWithRect(arch, { 3.9f, 5.9f, 4.1f, 6.1f }));
        QVERIFY(mtHelper->BezierIntersectWithRect(arch, { -0.1f, -0.1f, 0.1f, 0.1f })); // start point
        QVERIFY(!mtHelper->BezierIntersectWithRect(arch, { 3.9f, 0, 4.1f, 1 })); // under the arch
        // A straight segment is flat at once: only its end points are vertices,
        // so a rectangle across its middle is not hit.
        const TFloatPointArray line { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } };
        QVERIFY(!mtHelper->BezierIntersectWithRect(line, { 1.4f, -0.1f, 1.6f, 0.1f }));
        QVERIFY(mtHelper->BezierIntersectWithRect(line, { 2.9f, -0.1f, 3.1f, 0.1f }));
        // The second segment of a chain counts; an incomplete segment does not.
        TFloatPointArray chain = line;
        // Segments share their end points, so three more points make a second segment from (3, 0)
        // to (6, 0).
        chain.insert(chain.end(), { { 4, 0 }, { 5, 0 }, { 6, 0 } });
        QVERIFY(mtHelper->BezierIntersectWithRect(chain, { 5.9f, -0.1f, 6.1f, 0.1f }));
        // An eighth point would need two more to complete a third segment, so it is ignored
        // although it lies inside the rectangle tested next.
        chain.push_back({ 9, 0 });
        QVERIFY(!mtHelper->BezierIntersectWithRect(chain, { 8.9f, -0.1f, 9.1f, 0.1f }));
        // Fewer than four points form no segment: there is no hit, even though all three points
        // are inside the rectangle. An empty array behaves the same.
        QVERIFY(!mtHelper->BezierIntersectWithRect({ { 0, 0 }, { 1, 1 }, { 2, 2 } }, { -1, -1, 3, 3 }));
        QVERIFY(!mtHelper->BezierIntersectWithRect({}, { -1, -1, 3, 3 }));
    }

    // The result is maximum / size on the axis that exceeds its maximum by more pixels, and it
    // stays 1 when neither does, so small images are not enlarged.
    void scaleByMaxSize_data()
    {
        QTest::addColumn<TSize>("maxSize");
        QTest::addColumn<TSize>("size");
        QTest::addColumn<float>("scale");
        QTest::newRow("fits") << TSize { 100, 100 } << TSize { 50, 80 } << 1.0f;
        QTest::newRow("exactly at the maximum") << TSize { 100, 100 } << TSize { 100, 40 } << 1.0f;
        // Width is 100 over and height 50 over, so width decides: 100 / 200 = 0.5.
        QTest::newRow("width excess larger") << TSize { 100, 100 } << TSize { 200, 150 } << 0.5f;
        QTest::newRow("height excess larger") << TSize { 100, 100 } << TSize { 150, 400 } << 0.25f;
        // Excess is counted in pixels, not as a ratio: 10 px over in height beats
        // 5 px over in width although the width ratio is worse.
        QTest::newRow("pixels not ratio") << TSize { 10, 100 } << TSize { 15, 110 } << float(100.0 / 110.0);
        // Both are 50 over, and height gives 50 / 100 = 0.5. Width would have given 0.67.
        QTest::newRow("tie: height decides") << TSize { 100, 50 } << TSize { 150, 100 } << 0.5f;
    }
    void scaleByMaxSize()
    {
        QFETCH(TSize, maxSize);
        QFETCH(TSize, size);
        QFETCH(float, scale);
        QCOMPARE(mtHelper->GetScaleByMaxSize(maxSize, size), scale);
    }

    // The upper limits are the width and height themselves, not one less: x = 101 becomes 100, not
    // 99. Both methods change their arguments in place.
    void clampToBitmap()
    {
        TRect r { -5, -1, 120, 90 };
        mtHelper->EnsureRectInsideBmp(QSize(100, 80), r);
        QVERIFY(SameRect(r, { 0, 0, 100, 80 }));
        int x = 101, y = -3;
        mtHelper->EnsurePtInsideBmp(QSize(100, 80), x, y);
        QCOMPARE(x, 100);
        QCOMPARE(y, 0);
    }

    // The centre's share of the range is applied to the distance the bar can travel, range -
    // client. A centre at 0 therefore maps to position 0, and one at the end of the range maps to
    // the last reachable position.
    void centerRect()
    {
        TFakeScrollBox sb;
        sb.H = { 0, 1000, 0, 200 };
        // Starts at 7 so that an unwanted write to the vertical bar would show.
        sb.V = { 7, 500, 0, 100 };
        // Centre x = 500: 500 / 1000 * (1000 - 200) = 400; vertical untouched.
        mtHelper->CenterRect({ 400, 10, 600, 20 }, sb, true, false);
        QCOMPARE(sb.H.Pos, 400);
        QCOMPARE(sb.V.Pos, 7);
        // Centre y = 250 + 25 / 2 = 262: 262 / 500 * 400 = 209.6 -> 209.
        mtHelper->CenterRect({ 0, 250, 10, 275 }, sb, false, true);
        QCOMPARE(sb.V.Pos, 209);

        // The calls above have already written, so the count starts again before the cases that
        // must not touch the box at all.
        sb.SetCalls = 0;
        mtHelper->CenterRect({ 10, 10, 10, 20 }, sb, true, true); // empty
        mtHelper->CenterRect({ 10, 30, 20, 20 }, sb, true, true); // inverted
        QCOMPARE(sb.SetCalls, 0);
        sb.H.Range = 0; // no range: nothing to centre in
        mtHelper->CenterRect({ 10, 10, 20, 20 }, sb, true, false);
        QCOMPARE(sb.SetCalls, 0);
    }

    void ensureRectVisible_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("newPos");
        // Client 200 wide, range 1000, margin 10.
        QTest::newRow("already visible") << 100 << 150 << 250 << 100;
        // The left edge 250 lies before the view, which starts at 300, so the view moves to 250 -
        // 10 = 240.
        QTest::newRow("left of the view") << 300 << 250 << 280 << 240;
        // The view ends at 100 + 200 = 300, before the right edge 320, so it moves to 320 + 10 -
        // 200 = 130.
        QTest::newRow("right of the view") << 100 << 250 << 320 << 130;
        // Aligning the right edge would give 500 + 10 - 200 = 310 and push the left edge out of
        // view. The left rule is used instead: 150 - 10 = 140.
        QTest::newRow("wider than the client: left edge wins") << 100 << 150 << 500 << 140;
    }
    // Both bars start out the same and are moved one at a time, which shows that each flag affects
    // only its own axis.
    void ensureRectVisible()
    {
        QFETCH(int, pos);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, newPos);
        TFakeScrollBox sb;
        sb.H = { pos, 1000, 10, 200 };
        sb.V = { pos, 1000, 10, 200 };
        mtHelper->EnsureRectVisible({ left, left, right, right }, sb, true, false);
        QCOMPARE(sb.H.Pos, newPos);
        QCOMPARE(sb.V.Pos, pos);
        mtHelper->EnsureRectVisible({ left, left, right, right }, sb, false, true);
        QCOMPARE(sb.V.Pos, newPos);
    }

    void paperSizes()
    {
        float w = 0, h = 0;
        // A4 is 210 x 297 mm, and dividing by 25.4 gives the inches, compared with a small
        // tolerance.
        QVERIFY(mtHelper->GetPaperSizeInInches(9, w, h)); // A4
        QVERIFY(qAbs(w - 8.2677f) < 1e-4f);
        QVERIFY(qAbs(h - 11.6929f) < 1e-4f);
        QVERIFY(mtHelper->GetPaperSizeInInches(4, w, h)); // Ledger is landscape
        QCOMPARE(w, 17.0f);
        QCOMPARE(h, 11.0f);
        QVERIFY(mtHelper->GetPaperSizeInInches(68, w, h));
        QVERIFY(qAbs(w - 322 / 25.4f) < 1e-4f);
        // Values no paper can have, to show that an unknown code returns false and leaves both
        // outputs as they were.
        w = h = -1;
        QVERIFY(!mtHelper->GetPaperSizeInInches(48, w, h));
        QCOMPARE(w, -1.0f);
        QCOMPARE(h, -1.0f);
        int known = 0;
        for (int code = 0; code <= 255; ++code)
            known += mtHelper->GetPaperSizeInInches(code, w, h) ? 1 : 0;
        // Counting the known codes catches entries added or lost that the few sizes checked above
        // would miss.
        QCOMPARE(known, 66);
    }

    void builders()
    {
        // The point is the centre, followed by width and height: x runs over 2 ± 0.5 and y over 3
        // ± 2.
        const TFloatRect r = mtHelper->CalcRectF({ 2, 3 }, 1, 4);
        QVERIFY(mtHelper->IsRectEqual(r, { 1.5f, 1, 2.5f, 5 }));
        // The line runs from right to left, so the end points have to be sorted to give left = 1
        // and right = 3.
        const TFloatRect l = mtHelper->GetRectOfLine({ 3, 1 }, { 1, 4 });
        QVERIFY(mtHelper->IsRectEqual(l, { 1, 1, 3, 4 }));
        QCOMPARE(mtHelper->Min_(3, -1, 2, 0), -1.0f);
        QCOMPARE(mtHelper->Max_(3, -1, 2, 0), 3.0);
    }

    void oneInstance()
    {
        // Dereferencing first gives the address of the helper itself and not of the handle. The
        // pointer must not be used once ReleaseMtHelper has run.
        TmtHelper* first = &*mtHelper;
        QCOMPARE(&MtHelperInstance(), first);
        ReleaseMtHelper();
        QCOMPARE(mtHelper->ConvertFloatX(1.0f, 1.0f), 96); // recreated on use
    }
};

BRC_TEST_MAIN(TestMyUtilsGeo)
#include "tst_MyUtilsGeo.moc"
