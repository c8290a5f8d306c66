// Topic layers: the frame shapes and their fill, the folding button, the text
// and the order in which the layers are drawn.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "common/MyUtils.h"
#include "painter/mmPainterU.h"

namespace {

constexpr QRgb PageColour = 0xFFE0E0E0;
constexpr TColor32 Fill = 0xFF40C040;
constexpr TColor32 Frame = 0xFF0000C0;

struct TTopicFixture {
    TPainterTestMap Map;
    TmmTopic* Root;
    TmmTopic* Topic;
    TmmPaintBuffer Buffer;
    TMMPainter Painter;
    TTopicFixture()
    {
        Map.SetBgColor(PageColour);
        Root = Map.AddRoot(0.5f, 0.5f);
        Topic = Map.AddChild(Root, QString(), 2, 1, msRight);
        Topic->SetWidth(1.5f);
        Topic->SetHeight(0.6f);
        Topic->SetBgColor(Fill);
        Topic->SetFrameColor(Frame);
        SetPage(Buffer, 480, 300);
        Buffer.SetViewport(QRect(), 96);
    }
    void Clear() { Buffer.Image().fill(PageColour); }
    void Draw(TTopicDrawLayers aLayers, float z = 1, bool aWhite = false)
    {
        Clear();
        Painter.DrawTopic(Topic, Buffer, z, aWhite, aLayers);
    }
    TRect FrameRect(float z = 1) const
    {
        TRect r = Topic->GetFrameRect(96, 96);
        TmtHelperGeo::ZoomRect(r, z);
        return r;
    }
    QPoint Centre() const
    {
        const TRect r = FrameRect();
        return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 };
    }
};

} // namespace

class TestPainterTopics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Non-standard, diamond, octagon, hexagon, zigzag and waved frames draw no
    // fill, outline or shadow.
    void framesWithoutShape_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("non-standard (0)") << int(sftNoneStandard);
        for (int t = sftDiamond; t <= sftWaved; ++t)
            QTest::addRow("type %d", t) << t;
    }
    void framesWithoutShape()
    {
        QFETCH(int, type);
        TTopicFixture f;
        f.Topic->SetFrameType(TmmShapeFrameType(type));
        f.Draw({ tdlFrame });
        QCOMPARE(PixelsNotOf(f.Buffer, f.Buffer.Viewport(), PageColour), 0);
    }

    // Each frame type's fill and outline at the centre, an edge and a corner.
    void frameShapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("outlineAtLeftEdge");
        QTest::addColumn<bool>("outlineAtBottom");
        QTest::addColumn<bool>("filledCorner");
        QTest::newRow("no frame") << int(sftNoFrame) << false << false << true;
        QTest::newRow("underline") << int(sftUnderLine) << false << true << true;
        QTest::newRow("rectangle") << int(sftRect) << true << true << true;
        QTest::newRow("rounded rectangle") << int(sftRoundedRect) << true << true << false;
        QTest::newRow("ellipse") << int(sftEllipse) << true << true << false;
    }
    void frameShapes()
    {
        QFETCH(int, type);
        QFETCH(bool, outlineAtLeftEdge);
        QFETCH(bool, outlineAtBottom);
        QFETCH(bool, filledCorner);
        TTopicFixture f;
        f.Topic->SetFrameType(TmmShapeFrameType(type));
        f.Topic->SetWidth(1.5f);
        f.Topic->SetHeight(0.6f);
        f.Draw({ tdlFrame });
        const TRect r = f.FrameRect();
        const QPoint c = f.Centre();
        QCOMPARE(RgbAt(f.Buffer, c.x(), c.y()), QRgb(Fill));
        // The outline is centred on the frame's edge: the pixel just inside it.
        QCOMPARE(PixelAt(f.Buffer, r.Left, c.y()).blue() > 0x60, outlineAtLeftEdge);
        QCOMPARE(PixelAt(f.Buffer, c.x(), r.Bottom - 1).blue() > 0x60, outlineAtBottom);
        QCOMPARE(RgbAt(f.Buffer, r.Left + 1, r.Top + 1) == QRgb(Fill), filledCorner);
    }

    // A fill of opaque white is the "no colour" value: the frame is outlined
    // but not filled, whatever the gradient setting.
    void noColourFillIsOutlinedOnly()
    {
        TTopicFixture f;
        f.Topic->SetFrameType(sftRect);
        f.Topic->SetBgColor(clNone32);
        f.Draw({ tdlFrame });
        const TRect r = f.FrameRect();
        const QPoint c = f.Centre();
        QCOMPARE(RgbAt(f.Buffer, c.x(), c.y()), PageColour);
        QVERIFY(PixelAt(f.Buffer, r.Left, c.y()).blue() > 0x60);
    }

    // An unset fill (0) takes the map's colour; the export flag fills white.
    void fillColourChoice_data()
    {
        QTest::addColumn<uint>("topicFill");
        QTest::addColumn<bool>("white");
        QTest::addColumn<QRgb>("centre");
        QTest::newRow("topic colour") << uint(Fill) << false << QRgb(Fill);
        QTest::newRow("map colour for no fill") << 0u << false << PageColour;
        QTest::newRow("white for export") << uint(Fill) << true << QRgb(0xFFFFFFFF);
    }
    void fillColourChoice()
    {
        QFETCH(uint, topicFill);
        QFETCH(bool, white);
        QFETCH(QRgb, centre);
        TTopicFixture f;
        f.Topic->SetFrameType(sftRect);
        f.Topic->SetBgColor(topicFill);
        f.Draw({ tdlFrame }, 1, white);
        const QPoint c = f.Centre();
        QCOMPARE(RgbAt(f.Buffer, c.x(), c.y()), centre);
    }

    // The frame width is Trunc(width x DPI) pixels, times the zoom.
    void frameWidth_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("pixels");
        QTest::newRow("default: one pixel") << -1.0f << 1.0f << 1;
        QTest::newRow("0.03 inch") << 0.03f << 1.0f << 2;
        QTest::newRow("0.05 inch") << 0.05f << 1.0f << 4;
        QTest::newRow("0.05 inch at 200%") << 0.05f << 2.0f << 8;
        QTest::newRow("default at 200%: one pixel") << -1.0f << 2.0f << 1;
    }
    void frameWidth()
    {
        QFETCH(float, width);
        QFETCH(float, zoom);
        QFETCH(int, pixels);
        TTopicFixture f;
        f.Topic->SetFrameType(sftRect);
        f.Topic->SetBgColor(clNone32);
        f.Topic->SetFrameColor(0xFF000000);
        f.Topic->SetFrameWidth(width);
        f.Topic->SetWidth(1.5f);
        SetPage(f.Buffer, 960, 600);
        f.Buffer.SetViewport(QRect(), 96);
        f.Buffer.Image().fill(0xFFFFFFFF);
        f.Painter.DrawTopic(f.Topic, f.Buffer, zoom, false, { tdlFrame });
        const TRect r = f.FrameRect(zoom);
        const int y = (r.Top + r.Bottom) / 2;
        QCOMPARE(qRound(CoverageAlongRow(f.Buffer, y, r.Left - 6, r.Left + 6)), pixels);
    }

    // Collapsed with visible children: plus; expanded: minus; no child
    // visible in the filter: no button.
    void foldingButton_data()
    {
        QTest::addColumn<bool>("hasChild");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("sign");
        QTest::newRow("collapsed") << true << false << "plus";
        QTest::newRow("expanded") << true << true << "minus";
        QTest::newRow("no child") << false << true << "none";
    }
    void foldingButton()
    {
        QFETCH(bool, hasChild);
        QFETCH(bool, expanded);
        QFETCH(QString, sign);
        BrcTest::SetDpi(130); // a button large enough to read its sign
        TTopicFixture f;
        f.Buffer.SetViewport(QRect(), 130);
        if (hasChild) {
            f.Map.AddChild(f.Topic, QStringLiteral("Grandchild"), 4.5f, 1.2f, msRight);
            f.Topic->SetIsExpanded(expanded);
        }
        f.Draw({ tdlFoldingBtn });
        const TRect r = f.Topic->GetFoldingRect(130, 130);
        const int h = (r.Right - r.Left) / 2;
        const QRgb sign32 = 0xFFC0A8A0;
        const bool minus = RgbAt(f.Buffer, r.Left + h - 2, r.Top + h) == sign32;
        const bool plus = RgbAt(f.Buffer, r.Left + h, r.Top + 2) == sign32;
        const bool button = RgbAt(f.Buffer, r.Left + 2, r.Top + h - 2) != PageColour;
        QCOMPARE(button, sign != QLatin1String("none"));
        QCOMPARE(minus, sign != QLatin1String("none"));
        QCOMPARE(plus, sign == QLatin1String("plus"));
        BrcTest::SetDpi(96);
    }

    // Text is drawn inside its rectangle (widened by 5 pixels at 100%), in
    // the font colour.
    void textInItsRectangle()
    {
        TTopicFixture f;
        f.Topic->SetShapeText(QStringLiteral("Hello topic"));
        f.Topic->GetFont()->SetName(BrcTest::TestFontFamily());
        f.Topic->GetFont()->SetColor(0x000000FF); // red, as a Windows colour
        f.Topic->CalcSize(true, true);
        f.Draw({ tdlText });
        const TRect r = f.Topic->GetTextRect(96, 96, 1);
        const QRect inside(QPoint(r.Left, r.Top), QPoint(r.Right + 4, r.Bottom + 1));
        QVERIFY(PixelsNotOf(f.Buffer, inside, PageColour) > 20);
        QCOMPARE(PixelsNotOf(f.Buffer, f.Buffer.Viewport(), PageColour),
            PixelsNotOf(f.Buffer, inside, PageColour));
        int reddest = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                reddest = std::max(reddest, PixelAt(f.Buffer, x, y).red() - PixelAt(f.Buffer, x, y).green());
        QVERIFY(reddest > 150);
    }

    // A caption of many lines in a rounded frame lies inside the frame's
    // fill: every pixel the text changes is on the shape, none on the page
    // beside its corners (whose height grows with the topic's).
    void tallCaptionInsideRoundedFrame_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 1;
        QTest::newRow("12 lines") << 12;
        QTest::newRow("80 lines") << 80;
    }
    void tallCaptionInsideRoundedFrame()
    {
        QFETCH(int, lines);
        TTopicFixture f;
        SetPage(f.Buffer, 480, 2400);
        f.Buffer.SetViewport(QRect(), 96);
        f.Topic->SetFrameType(sftRoundedRect);
        f.Topic->GetFont()->SetName(BrcTest::TestFontFamily());
        f.Topic->GetFont()->SetColor(0x00000000);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog").arg(i);
        f.Topic->SetShapeText(text.join(u'\n'));
        f.Topic->SetCustomTextWidth(1.4f);
        f.Topic->CalcSize(true, true);
        f.Draw({ tdlFrame });
        const QImage shape = f.Buffer.Image().copy();
        f.Draw({ tdlFrame, tdlText });
        const QImage withText = f.Buffer.Image();
        int textPixels = 0;
        int onPage = 0;
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x)
                if (withText.pixel(x, y) != shape.pixel(x, y)) {
                    ++textPixels;
                    onPage += shape.pixel(x, y) == PageColour ? 1 : 0;
                }
        QVERIFY(textPixels > 50 * lines);
        QCOMPARE(onPage, 0);
    }

    // Text of a zoomed topic uses Trunc(size x zoom) points; a size that
    // truncates to nothing draws no text.
    void zoomedFontSize()
    {
        TTopicFixture f;
        f.Topic->SetShapeText(QStringLiteral("Zoomed"));
        f.Topic->GetFont()->SetSize(9);
        f.Topic->CalcSize(true, true);
        f.Draw({ tdlText }, 0.1f);
        QCOMPARE(PixelsNotOf(f.Buffer, f.Buffer.Viewport(), PageColour), 0);
        f.Draw({ tdlText }, 0.5f);
        QVERIFY(PixelsNotOf(f.Buffer, f.Buffer.Viewport(), PageColour) > 0);
    }

    // Layers are drawn in their own order, not the enum's: the text lies over
    // the frame's fill although tdlText precedes tdlFrame in the enum.
    void layerOrder()
    {
        TTopicFixture f;
        f.Topic->SetFrameType(sftRect);
        f.Topic->SetShapeText(QStringLiteral("MMMMMMMM"));
        f.Topic->GetFont()->SetColor(0x00000000);
        f.Topic->CalcSize(true, true);
        f.Draw(TopicDrawLayersWithoutTaskInfo);
        const TRect t = f.Topic->GetTextRect(96, 96, 1);
        int darkest = 255;
        for (int x = t.Left; x < t.Right; ++x)
            darkest = std::min(darkest, PixelAt(f.Buffer, x, (t.Top + t.Bottom) / 2).lightness());
        QVERIFY(darkest < 60);
    }
};

BRC_TEST_MAIN(TestPainterTopics)
#include "tst_mmPainterTopics.moc"
