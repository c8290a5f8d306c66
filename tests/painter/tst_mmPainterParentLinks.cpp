// Parent links in their line styles: widths in pixels, tapers, the styles that
// draw nothing, and the pull direction of curved and angled links.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "painter/mmPainterU.h"

namespace {

constexpr QRgb White = 0xFFFFFFFF;

// A white page of 6 x 5 inches at 96 pixels per inch and zoom z.
void WhitePage(TmmPaintBuffer& pb, float z)
{
    SetPage(pb, int(6 * 96 * z), int(5 * 96 * z));
    pb.SetViewport(QRect(), 96);
    pb.Image().fill(White);
}

struct TLinkFixture {
    TPainterTestMap Map;
    TmmTopic* Root;
    TmmTopic* Child;
    TFixedParentLink* Link;
    // The child right of and below the root; the link runs from the child's
    // left (the sharp end) at (3, 3) to the root's right at (1, 1) inches.
    TLinkFixture()
    {
        Root = Map.AddRoot(0, 0.75f);
        Child = Map.NewTopic(QStringLiteral("Child"), 3, 2.8f);
        Child->SetSide(msRight);
        Link = LinkWithFixedEnds(Map, Root, Child, { 3, 3 }, { 1, 1 });
        Link->SetColor(0xFF000000);
        Link->SetWidth(0.03f);
    }
};

} // namespace

class TestPainterParentLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The width across the level run next to the child end.
    void widthInPixels_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<double>("width");
        QTest::newRow("straight") << int(mslStraight) << 1.0f << 2.0;
        QTest::newRow("angled") << int(mslAngled) << 1.0f << 2.0;
        QTest::newRow("90-degree angled") << int(msl90Angled) << 1.0f << 2.0;
        QTest::newRow("curve: always 1") << int(mslCurve) << 1.0f << 1.0;
        QTest::newRow("straight at 200%") << int(mslStraight) << 2.0f << 5.0;
        QTest::newRow("angled at 50%") << int(mslAngled) << 0.5f << 1.0;
        // Trunc(0.03 x 0.25 x 96) is 0: still one pixel rather than nothing.
        QTest::newRow("straight at 25%") << int(mslStraight) << 0.25f << 1.0;
    }
    void widthInPixels()
    {
        QFETCH(int, style);
        QFETCH(float, zoom);
        QFETCH(double, width);
        TLinkFixture f;
        f.Link->SetmmParentLinkType(TmmParentLinkType(style));
        if (style == mslStraight) // level, for a clean cut across it
            f.Link->Target = { 1, 3 };
        TmmPaintBuffer pb;
        WhitePage(pb, zoom);
        TMMPainter painter;
        painter.DrawTopicParentLink(f.Link, pb, zoom, 0);
        const int y = int(3 * 96 * zoom);
        const int x = int(3 * 96 * zoom) - int(6 * zoom) - 1; // a few pixels from the child end
        QCOMPARE(qRound(CoverageAlongColumn(pb, x, y - 8, y + 8) * 10) / 10.0, width);
    }

    // The wide end of a tapered link is 18 pixels under the root or a floating
    // topic, 8 otherwise, whatever the zoom.
    void taperWideEnd_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("width");
        for (const int style : { int(mslStraightTapered), int(mslCurveTapered) }) {
            const QString name
                = style == mslStraightTapered ? QStringLiteral("straight") : QStringLiteral("curve");
            for (const float zoom : { 1.0f, 0.5f }) {
                const QString z = QString::number(int(zoom * 100));
                QTest::addRow("%s under root %s%%", qPrintable(name), qPrintable(z))
                    << style << "root" << zoom << 18;
                QTest::addRow("%s under floating %s%%", qPrintable(name), qPrintable(z))
                    << style << "floating" << zoom << 18;
                QTest::addRow("%s under a branch %s%%", qPrintable(name), qPrintable(z))
                    << style << "branch" << zoom << 8;
            }
        }
    }
    void taperWideEnd()
    {
        QFETCH(int, style);
        QFETCH(QString, parent);
        QFETCH(float, zoom);
        QFETCH(int, width);
        TPainterTestMap map;
        TmmTopic* root = map.AddRoot(0, 0.75f);
        TmmTopic* owner = root;
        if (parent == QLatin1String("floating"))
            owner = map.NewTopic(QStringLiteral("Floating"), 0, 0.75f);
        else if (parent == QLatin1String("branch"))
            owner = map.AddChild(root, QStringLiteral("Branch"), 0, 0.75f);
        TmmTopic* child = map.NewTopic(QStringLiteral("Child"), 3, 2.8f);
        child->SetSide(msRight);
        // A level link: the wide end at (1, 3), the sharp end at (4, 3) inches.
        TFixedParentLink* link = LinkWithFixedEnds(map, owner, child, { 4, 3 }, { 1, 3 });
        link->SetColor(0xFF000000);
        link->SetmmParentLinkType(TmmParentLinkType(style));
        QCOMPARE(TMMPainter::TaperWideEndWidth(link), width);

        TmmPaintBuffer pb;
        WhitePage(pb, zoom);
        TMMPainter painter;
        painter.DrawTopicParentLink(link, pb, zoom, 0);
        const int tx = int(96 * zoom);
        const int ty = int(3 * 96 * zoom);
        const double across = CoverageAlongColumn(pb, tx, ty - 30, ty + 30);
        QVERIFY2(qAbs(across - width) < 0.6, qPrintable(QString::number(across)));
        // The sharp end is about two pixels wide.
        const int sx = int(4 * 96 * zoom) - 1;
        QVERIFY(CoverageAlongColumn(pb, sx, ty - 30, ty + 30) < 3.5);
    }

    // Angled tapered, zigzag and waved links leave no pixels.
    void stylesWithoutDrawing_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("angled tapered (6)") << int(mslAngledTapered);
        QTest::newRow("zigzag (7)") << int(mslZigzag);
        QTest::newRow("waved (8)") << int(mslWaved);
    }
    void stylesWithoutDrawing()
    {
        QFETCH(int, style);
        TLinkFixture f;
        f.Link->SetmmParentLinkType(TmmParentLinkType(style));
        TmmPaintBuffer pb;
        WhitePage(pb, 1);
        TMMPainter painter;
        painter.DrawTopicParentLink(f.Link, pb, 1, 0);
        QCOMPARE(PixelsNotOf(pb, pb.Viewport(), White), 0);
    }

    // A link of the unset style is drawn straight and keeps the straight style,
    // without the drawing starting a change notification.
    void unsetStyleDrawsStraight()
    {
        TLinkFixture f;
        f.Link->SetmmParentLinkType(mslNoneStandard);
        f.Link->Target = { 1, 3 };
        const TUpdateStatusTypes before = f.Map.GetChangedTypes();
        TmmPaintBuffer pb;
        WhitePage(pb, 1);
        TMMPainter painter;
        painter.DrawTopicParentLink(f.Link, pb, 1, 0);
        QCOMPARE(f.Link->GetmmParentLinkType(), mslStraight);
        QCOMPARE(f.Map.GetChangedTypes(), before);
        QCOMPARE(qRound(CoverageAlongColumn(pb, 200, 280, 296) * 10) / 10.0, 2.0);
    }

    // A curve-tapered link is drawn only for a child on one of the four sides.
    void curveTaperNeedsASide_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("left") << int(msLeft) << true;
        QTest::newRow("right") << int(msRight) << true;
        QTest::newRow("all sides") << int(msAllSide) << false;
        QTest::newRow("unspecified") << int(msUnspecified) << false;
    }
    void curveTaperNeedsASide()
    {
        QFETCH(int, side);
        QFETCH(bool, drawn);
        TLinkFixture f;
        f.Link->SetmmParentLinkType(mslCurveTapered);
        TmmPaintBuffer pb;
        WhitePage(pb, 1);
        TMMPainter painter;
        painter.DrawCurveTaper(f.Link, pb, { 288, 288 }, { 96, 96 }, 0xFF000000, pdLeft, 18, true);
        const int before = PixelsNotOf(pb, pb.Viewport(), White);
        pb.Image().fill(White);
        f.Child->SetSide(TmmTopicSide(side));
        painter.DrawCurveTaper(f.Link, pb, { 288, 288 }, { 96, 96 }, 0xFF000000, pdLeft, 18, true);
        QCOMPARE(before > 0, true);
        QCOMPARE(PixelsNotOf(pb, pb.Viewport(), White) > 0, drawn);
    }

    void pullDirection_data()
    {
        QTest::addColumn<QPointF>("child");
        QTest::addColumn<int>("pull");
        // The parent's centre is at (2, 2).
        QTest::newRow("right, below") << QPointF(3, 3) << int(pdLeft);
        QTest::newRow("left, below") << QPointF(1, 3) << int(pdRight);
        QTest::newRow("right, above") << QPointF(3, 1) << int(pdRight);
        QTest::newRow("left, above") << QPointF(1, 1) << int(pdLeft);
        QTest::newRow("level counts as below") << QPointF(3, 2) << int(pdLeft);
        QTest::newRow("straight below") << QPointF(2, 3) << int(pdLeft);
    }
    void pullDirection()
    {
        QFETCH(QPointF, child);
        QFETCH(int, pull);
        QCOMPARE(int(TMMPainter::PullDirection({ float(child.x()), float(child.y()) }, { 2, 2 })), pull);
    }

    // In the usual layout the curve leaves the parent end vertically and
    // reaches the child end level; the angled line runs level from the child
    // end to half-way.
    void usualShapes()
    {
        TLinkFixture f;
        TMMPainter painter;
        TmmPaintBuffer pb;
        WhitePage(pb, 1);
        f.Link->SetmmParentLinkType(mslCurve);
        painter.DrawTopicParentLink(f.Link, pb, 1, 0);
        // Near the child end (288, 288) the curve is level; near the parent end
        // (96, 96) it is vertical.
        QVERIFY(CoverageAlongColumn(pb, 280, 283, 293) > 0.7);
        QVERIFY(CoverageAlongRow(pb, 104, 91, 101) > 0.7);

        WhitePage(pb, 1);
        f.Link->SetmmParentLinkType(mslAngled);
        painter.DrawTopicParentLink(f.Link, pb, 1, 0);
        QVERIFY(CoverageAlongColumn(pb, 200, 283, 293) > 1.5); // level run at the child's y
        QVERIFY(CoverageAlongColumn(pb, 250, 283, 293) > 1.5);

        WhitePage(pb, 1);
        f.Link->SetmmParentLinkType(msl90Angled);
        painter.DrawTopicParentLink(f.Link, pb, 1, 0);
        // Vertical run at Trunc(96 x 0.08) = 7 pixels beside the parent end.
        QVERIFY(CoverageAlongRow(pb, 200, 99, 109) > 1.5);
        QCOMPARE(qRound(CoverageAlongRow(pb, 200, 90, 98)), 0);
    }
};

BRC_TEST_MAIN(TestPainterParentLinks)
#include "tst_mmPainterParentLinks.moc"
