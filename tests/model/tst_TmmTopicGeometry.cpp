// Topic geometry: margins by frame, measuring of the content row, positions of
// the elements, the folding button and device rectangles.

#include "BrcTest.h"
#include "mmTestTopicMap.h"

#include "common/MyUtils.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"

#include <memory>

namespace {
// Compares the edges exactly, without tolerance. It is used inside QVERIFY, so a failure tells
// only that the rectangles differ, not which edge does.
bool SameRect(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Creates the icon list first because GetIcons() is dereferenced right after. Nothing is measured
// here, so a test must run one of the Calc methods before it relies on sizes. With n = 0 the list
// exists but stays empty.
void AddIcons(TmmTopic* t, int n)
{
    t->EnsureIconListCreate();
    for (int i = 0; i < n; ++i)
        t->GetIcons()->Add(new TmmIcon(igtFlag));
}
} // namespace

// A test builds its own map, sets fixture fields such as IconSpacing or Hidden, measures a topic
// and compares the getters with sums written out by hand. Lengths are in inches; the device
// rectangles come from them by dpi and zoom. From the outside in, a topic has a selection border
// of 0.032, the frame, the margin and then the content row, and the expected values below are
// built from these parts.
class TestTopicGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void margins_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("icons");
        QTest::addColumn<float>("margin");
        // The frame travels as int and is cast back in margins(). Compared with the next row, a
        // single icon lowers the margin of the same frame from 0.04 to 0.03.
        QTest::newRow("rounded rect, nothing") << int(sftRoundedRect) << false << 0 << 0.04f;
        QTest::newRow("rounded rect, one icon") << int(sftRoundedRect) << false << 1 << 0.03f;
        QTest::newRow("rect, picture and icon") << int(sftRect) << true << 1 << 0.05f;
        QTest::newRow("underline, icon") << int(sftUnderLine) << false << 1 << 0.03f;
        QTest::newRow("ellipse, nothing") << int(sftEllipse) << false << 0 << 0.17f;
        QTest::newRow("waved, picture") << int(sftWaved) << true << 0 << 0.3f;
        QTest::newRow("round, icon") << int(sftRound) << false << 2 << 0.08f;
        QTest::newRow("hexagon, nothing") << int(sftHexagon) << false << 0 << 0.06f;
        // 0.5 is the value margins() sets before measuring, so this row shows that a diamond's
        // margin is left alone even with a picture and an icon.
        QTest::newRow("diamond keeps its margin") << int(sftDiamond) << true << 1 << 0.5f;
    }
    void margins()
    {
        QFETCH(int, frame);
        QFETCH(bool, picture);
        QFETCH(int, icons);
        QFETCH(float, margin);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("Topic"));
        // Differs from the result expected for every frame but the diamond, so a margin that was
        // not recalculated fails the other rows.
        t->SetMargin(0.5f);
        t->SetFrameType(TmmShapeFrameType(frame));
        if (picture)
            t->SetImage(std::make_unique<TmmTopicImage>());
        AddIcons(t, icons);
        t->CalcMarginAndSize();
        QCOMPARE(t->GetMargin(), margin);
    }

    void sizeIsContentPlusMarginFrameAndSelection_data()
    {
        QTest::addColumn<float>("frameWidth");
        QTest::addColumn<float>("frameInches");
        // A negative width stands for a line one device pixel wide, which at 96 dpi adds 1/96 inch
        // on each side.
        QTest::newRow("one device pixel") << -1.0f << 1.0f / 96.0f;
        QTest::newRow("0.02 inch") << 0.02f << 0.02f;
    }
    void sizeIsContentPlusMarginFrameAndSelection()
    {
        QFETCH(float, frameWidth);
        QFETCH(float, frameInches);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("Main Topic"));
        t->SetFrameWidth(frameWidth);
        t->CalcMarginAndSize();
        const float sel = 0.032f;
        // Margin, frame and selection border count on both sides. For the 0.02 inch row that is 2
        // * (0.04 + 0.02 + 0.032) = 0.184 on top of the content.
        QCOMPARE(t->GetWidth(), t->CalcContentWidth() + 2 * 0.04f + 2 * frameInches + 2 * sel);
        QCOMPARE(t->GetHeight(), t->CalcContentHeight() + 2 * 0.04f + 2 * frameInches + 2 * sel);
        QVERIFY(t->CalcContentWidth() > 0.3f);
    }

    void roundFrameBecomesSquareOfLargerSide()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A rather long topic text"));
        t->SetFrameType(sftRound);
        t->CalcSize(true, true);
        // The content has to be wider than high first; otherwise equal sides would not show that
        // the larger one decides.
        QVERIFY(t->CalcContentWidth() > t->CalcContentHeight());
        QCOMPARE(t->GetHeight(), t->GetWidth());
        QVERIFY(t->GetWidth() > t->CalcContentWidth());
    }

    void withoutMapContentIsEmpty()
    {
        // A plain drawing document instead of a topic map: the content and the icons measure 0
        // even though the topic has text. What remains is margin and selection border, 0.08 +
        // 0.064 = 0.144, with no share for the frame.
        TmtDrawingDoc doc;
        auto* t = new TmmTopic(&doc);
        t->SetShapeText(QStringLiteral("Text"));
        t->CalcMarginAndSize();
        QCOMPARE(t->CalcContentWidth(), 0.0f);
        QCOMPARE(t->GetIconsHeight(), 0.0f);
        QCOMPARE(t->GetWidth(), 2 * 0.04f + 2 * 0.032f);
    }

    void iconsWidthCountsVisibleIconsAndAllGaps()
    {
        TTopicTestMap map;
        map.IconSize = 24;
        map.IconSpacing = 0.05f;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        AddIcons(t, 2);
        t->GetIcons()->Items(1)->SetVisible(false);
        t->CalcIconsWidth();
        // Two icons have one gap between them. The hidden icon loses its 24 / 96 = 0.25 inch but
        // the gap stays, which gives 0.25 + 0.05 = 0.30.
        QCOMPARE(t->GetIconsWidth(), 24.0f / 96.0f + 0.05f);
    }

    void indicatorWidthHasASlotPerIndicator()
    {
        TTopicTestMap map;
        map.IconSpacing = 0.05f;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        t->AddExtraNotes(QByteArray("{\\rtf1 n}"), QStringLiteral("n"));
        t->AddHyperlink(QStringLiteral("https://example.org"), QStringLiteral("x"), false);
        // Unlike the icon row, the last indicator has a gap too: two slots of 16 / 96 + 0.05,
        // about 0.433 inch.
        QCOMPARE(t->GetIndicatorIconsWidth(), 2 * (16.0f / 96.0f + 0.05f));
        QCOMPARE(t->GetIndicatorIcons()->Count(), 2);
    }

    void tagsGrowContentByTheirWidthsAndTwoGaps()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("Topic"));
        t->CalcSize(true, true);
        const float before = t->CalcContentWidth();
        t->AddTag(QStringLiteral("alpha"));
        t->AddTag(QStringLiteral("be"));
        t->CalcSize(true, true);
        const float a = t->GetTagSizeList()[0].cx;
        const float b = t->GetTagSizeList()[1].cx;
        // A tag's width covers the tag and two blanks.
        QCOMPARE(a, t->CalcTagWidth(QStringLiteral("alpha ")));
        QVERIFY(a > t->CalcTagWidth(QStringLiteral("alpha")));
        // The row of two tags holds one gap of 2 / 72 inch. The content width below grows by twice
        // that, so it counts one gap more than the row itself.
        QCOMPARE(t->GetTotatWidthOfTags(), a + b + 2.0f / 72.0f);
        QCOMPARE(t->CalcContentWidth(), before + a + b + 4.0f / 72.0f);
        QCOMPARE(t->GetTagSizeList()[0].cy, map.TagHeight);
        // The text follows the tags.
        QCOMPARE(t->GetTextLeft(), t->GetTagsLeftF() + a + b + 2.0f / 72.0f);
    }

    void hiddenIconsTakeNoRoomAndShiftNothing()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        AddIcons(t, 2);
        t->CalcSize(true, true);
        const float withIcons = t->CalcContentWidth();
        const float numberLeft = t->GetNumberingStringLeft();
        // No measuring call follows, so the content width and the number's position must take the
        // hidden parts into account when they are read. GetIconsWidth() is read after hiding and
        // serves as the amount both of them lose.
        map.Hidden = { tpIcons };
        QCOMPARE(t->CalcContentWidth(), withIcons - t->GetIconsWidth());
        QCOMPARE(t->GetNumberingStringLeft(), numberLeft - t->GetIconsWidth());
    }

    void emptyTopicHasItsTextAtTheInnerCorner()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QString());
        t->SetFrameWidth(0.01f);
        t->CalcMarginAndSize();
        // Selection border, frame and margin add up to 0.082 on the left and on the top alike.
        const float inner = 0.04f + 0.032f + 0.01f;
        QCOMPARE(t->GetTextLeft(), t->GetLeft() + inner);
        QCOMPARE(t->GetTextTop(), t->GetTop() + inner);
    }

    void iconsLieBeforeTheNumberAndAreEqualSlots()
    {
        TTopicTestMap map;
        map.IconSpacing = 0.02f;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        AddIcons(t, 3);
        t->CalcSize(true, true);
        const TFloatRect row = t->GetIconsRectF();
        QCOMPARE(row.Right - row.Left, t->GetIconsWidth());
        // The spacing appears once more after the last icon, between the row and the number.
        QCOMPARE(t->GetNumberingStringLeft(), row.Left + t->GetIconsWidth() + 0.02f);
        const TFloatRect second = t->GetIconRectF(1);
        QCOMPARE(second.Left, row.Left + t->GetSingleIconWidth());
        QCOMPARE(second.Top, row.Top);
        // Valid indexes are 0 to 2 here. One past the end and -1 both give an empty rectangle, in
        // inches and in device units.
        QVERIFY(mtHelper->IsRectEqual(t->GetIconRectF(3), TFloatRect {}));
        QVERIFY(SameRect(t->GetIconRect(-1, 0, 0, 1), TRect {}));
        // Centred on the text line.
        QCOMPARE(row.Top, t->GetTextTop() + (t->GetTextHeight() - t->GetIconsHeight()) / 2);
    }

    void pictureLeftOfTextRightAndAboveOrBelow()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        auto img = std::make_unique<TmmTopicImage>();
        // Picture sizes are in pixels at 96 per inch, so 48 by 96 becomes 0.5 by 1 inch.
        img->SetWidth(48);
        img->SetHeight(96);
        t->SetImage(std::move(img));
        t->CalcMarginAndSize();
        QCOMPARE(t->GetImageWidth(), 0.5f);
        // Text left of the picture: the picture against the right inner edge.
        QCOMPARE(t->GetImageRectF().Right, t->GetLeft() + t->GetWidth() - 0.032f - t->GetMargin());
        // Side by side, the taller element sets the height, here the picture. With the text below
        // it the two heights add up, as the last check shows.
        QCOMPARE(t->CalcContentHeight(), 1.0f);
        // Text below the picture: the picture on top of the content block.
        t->SetTextImgAlign(tiaTextBottom);
        QCOMPARE(t->GetImageTop(), t->CalcContentTop());
        QCOMPARE(t->GetTextTop(), t->GetImageTop() + t->GetImageHeight());
        QCOMPARE(t->CalcContentHeight(), t->GetTextHeight() + 1.0f);
    }

    void foldingButtonStraddlesTheOuterEdge()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* right = map.AddChild(root, QStringLiteral("R"), msRight);
        TmmTopic* left = map.AddChild(root, QStringLiteral("L"), msLeft);
        const float b = GetAppSetting().TopicFoldingRectSize;
        const TFloatRect rr = right->GetFoldingRectF();
        // The button starts on the inner side of the selection border, 0.032 inside the outer
        // edge, and reaches outwards by its size b. On the left side this is mirrored. None of the
        // side topics has children: the rectangle is given anyway, and it is the hit test that
        // asks for children.
        QCOMPARE(rr.Left, right->GetLeft() + right->GetWidth() - 0.032f);
        QCOMPARE(rr.Right - rr.Left, b);
        QCOMPARE(rr.Top, (right->GetHeight() - b) / 2 + right->GetTop());
        const TFloatRect lr = left->GetFoldingRectF();
        QCOMPARE(lr.Right, left->GetLeft() + 0.032f);
        QVERIFY(lr.Left < left->GetLeft());
        // Root: the right edge.
        QCOMPARE(root->GetFoldingRectF().Left, root->GetLeft() + root->GetWidth() - 0.032f);
        // Under an underline frame the button sits on the line.
        right->SetFrameType(sftUnderLine);
        // The line lies 0.032 above the outer bottom edge, and b / 2 centres the button on it.
        QCOMPARE(right->GetFoldingRectF().Top, right->GetTop() + right->GetHeight() - 0.032f - b / 2);
    }

    void textResizingRectFollowsTheDraggedWidth()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("one two three four five six"));
        t->CalcSize(true, true);
        const TRect plain = t->GetTextResizingRect(1, 96, 96);
        // The argument order differs: the resizing rectangle takes the zoom first, the text
        // rectangle takes it last. Without a dragged width both must agree.
        QVERIFY(SameRect(plain, t->GetTextRect(96, 96, 1)));
        map.TempCustomTextWidth = 0.5f;
        const TRect dragged = t->GetTextResizingRect(1, 96, 96);
        QCOMPARE(dragged.Left, plain.Left);
        // 0.5 inch at 96 dpi is 48 pixels. The narrower width wraps the text into more lines, so
        // the bottom edge moves down while the left edge stays.
        QCOMPARE(dragged.Right, plain.Left + 48);
        QVERIFY(dragged.Bottom > plain.Bottom);
    }

    void imageResizingRectIsEmptyWhenNone()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        QVERIFY(SameRect(t->GetTopicImgResizingRect(1, 96, 96), EmptyRect));
        t->SetTopicImgResizingRectF({ 1, 1, 2, 1.5f });
        // Inches times dpi times zoom: 1 * 96 * 2 = 192, 2 * 96 * 2 = 384 and 1.5 * 96 * 2 = 288.
        QVERIFY(SameRect(t->GetTopicImgResizingRect(2, 96, 96), TRect { 192, 192, 384, 288 }));
    }

    void frameIntersection()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"), 0, 0);
        // Less the selection border of 0.032 on each side, the frame spans 0.032 to 2.032 across
        // and 0.032 to 1.032 down. The line from its centre to the right therefore leaves it at x
        // = 2.032.
        t->SetWidth(2.064f);
        t->SetHeight(1.064f);
        TFloatPoint p;
        QVERIFY(t->GetFrameIntersectionPoint({ 1.032f, 0.532f }, { 5, 0.532f }, p));
        QVERIFY(qAbs(p.X - 2.032f) < 1e-4f);
        // A line that misses the frame returns false and also overwrites p, which still held the
        // point of the first call, with the empty marker.
        QVERIFY(!t->GetFrameIntersectionPoint({ 10, 10 }, { 11, 10 }, p));
        QVERIFY(IsEmptyFloat(p.X));
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
BRC_TEST_MAIN(TestTopicGeometry)
#include "tst_TmmTopicGeometry.moc"
