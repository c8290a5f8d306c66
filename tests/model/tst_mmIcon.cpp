/*
 * Checks icons and icon lists. An icon of the legacy type carries its own bitmap and can be saved,
 * loaded and drawn, while the catalogue icons tested here have none and refuse those calls.
 * Further tests cover copying, the recognition of special icons by their names, and sorting and
 * searching a list. A list is tied to an owner shape and asks it to measure itself again when its
 * content changes, so a shape that counts these requests serves as the owner.
 */
#include "BrcTest.h"

#include "model/glyphs/mtShapeU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/types/mmIconU.h"

#include <QBuffer>

namespace {
// A shape that counts how often it is asked to re-measure.
class TCountingShape : public TmtShape {
public:
    using TmtShape::TmtShape;
    int Measured = 0;
    // The base version is not called, so nothing is measured and only the number of requests is
    // kept.
    void CalcMarginAndSize() override { ++Measured; }
};
}

class TestIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueIconHasNoBitmap()
    {
        TmmIcon icon(igtTask);
        QCOMPARE(icon.Bitmap(), nullptr);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QVERIFY(!icon.SaveToStream(buf));
        // The target is prepared with a known size and colour, to show that a refused GetAsBitmap
        // leaves both alone.
        TmtBitmap32 target;
        target.SetSize(3, 3);
        target.Clear(0xFF00FF00);
        QVERIFY(!icon.GetAsBitmap(16, target, 0xFFFFFFFF));
        QCOMPARE(target.Width(), 3);
        QCOMPARE(target.Pixel(1, 1), TColor32(0xFF00FF00));
        QCOMPARE(icon.AlphaChannel(), 0u);
        // Alpha is stored in the bitmap, so without one the setter has no effect and the value
        // reads as 0.
        icon.SetAlphaChannel(100);
        QCOMPARE(icon.AlphaChannel(), 0u);
    }

    void legacyIconBitmap()
    {
        TmmIcon icon(igtLegacy);
        // The bitmap exists from construction on but is empty, so it can be set up without first
        // being created.
        QVERIFY(icon.Bitmap());
        QVERIFY(icon.Bitmap()->Empty());
        QCOMPARE(icon.Bitmap()->ResamplerClassName(), QStringLiteral("TLinearResampler"));
        QCOMPARE(int(icon.Bitmap()->DrawMode()), int(dmBlend));
        QCOMPARE(int(icon.Bitmap()->CombineMode()), int(cmBlend));
        QCOMPARE(icon.AlphaChannel(), 255u);
    }

    void legacyIconStreamAndDrawing()
    {
        TmmIcon icon(igtLegacy);
        icon.Bitmap()->SetSize(2, 2);
        icon.Bitmap()->Clear(0xFFFF0000);
        icon.Bitmap()->SetPixel(0, 0, 0x00000000); // transparent corner
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        QVERIFY(icon.SaveToStream(buf));
        // Writing left the position at the end of the buffer, and reading has to start at the
        // beginning.
        buf.seek(0);
        TmmIcon copy(igtLegacy);
        QVERIFY(copy.LoadFromStream(buf));
        QCOMPARE(copy.Bitmap()->Pixel(0, 0), TColor32(0));
        QCOMPARE(copy.Bitmap()->Pixel(1, 1), TColor32(0xFFFF0000));

        TmtBitmap32 out;
        // The 2 x 2 image is scaled to 8 x 8 over an opaque white background.
        QVERIFY(icon.GetAsBitmap(8, out, 0xFFFFFFFF));
        QCOMPARE(out.Width(), 8);
        const TColor32 corner = out.Pixel(7, 7);
        // Scaling may blend neighbouring pixels, so the corner opposite the transparent one is
        // only required to be nearly pure red.
        QVERIFY(corner >> 24 == 0xFF && ((corner >> 16) & 0xFF) > 0xF0 && (corner & 0xFF) < 0x10);
        QCOMPARE(out.Pixel(0, 0) >> 24, 0xFFu); // the background shows where the icon is transparent

        TmmIcon plain(igtFlag);
        QVERIFY(!plain.LoadFromStream(buf));
    }

    void assign()
    {
        TmmIcon src(igtLegacy);
        src.SetGroupName(QStringLiteral("g"));
        src.SetIconName(QStringLiteral("n"));
        src.Bitmap()->SetSize(3, 2);
        src.SetVisible(false);
        TmmIcon dst(igtLegacy);
        dst.Assign(src);
        QCOMPARE(dst.GroupName(), QStringLiteral("g"));
        QCOMPARE(dst.IconName(), QStringLiteral("n"));
        QCOMPARE(dst.Bitmap()->Width(), 3);
        // Assign does not copy visibility: the source is hidden, but the target stays visible.
        QVERIFY(dst.Visible());
        TmmIcon flag(igtFlag);
        // The type of the target decides whether there is a bitmap, so a flag icon gets none even
        // from a source that has one.
        flag.Assign(src);
        QCOMPARE(flag.Bitmap(), nullptr);
    }

    void indicatorAndClassification()
    {
        TmmIcon icon(igtIndicatorIcon);
        // Setting the flag writes the group and icon names, and the queries below read them back.
        // The state lives in the names, not in a separate field.
        icon.SetIsIndicatorIconLinks(true);
        QCOMPARE(icon.GroupName(), QStringLiteral("_-IndicatorIcon"));
        QCOMPARE(icon.IconName(), QStringLiteral("Hyperlinks"));
        QVERIFY(icon.IsIndicatorIconLinks());
        QVERIFY(!icon.IsIndicatorIconNotes());
        QCOMPARE(int(icon.GetTopicAreaType()), int(tapLinksIcon));
        icon.SetIsIndicatorIconLinks(false); // does nothing
        QVERIFY(icon.IsIndicatorIconLinks());

        TmmIcon res(igtUndefined);
        res.SetGroupName(QStringLiteral("~*ResGrp@#"));
        res.SetIconName(QStringLiteral("other"));
        // The group name alone is not enough; the icon name must match too.
        QVERIFY(!res.IsResourceIcon());
        res.SetIconName(QStringLiteral("~*ResIco@#"));
        QVERIFY(res.IsResourceIcon());
        QVERIFY(res.IsTopicPropertyIcon());
        QCOMPARE(int(res.GetTopicAreaType()), int(tapIcons));
    }

    void listSortAndFind()
    {
        TmtDrawingDoc doc;
        auto* shape = new TCountingShape(&doc);
        TmmIconList list(true, shape);
        auto* legacy = new TmmIcon(igtLegacy);
        auto* flag = new TmmIcon(igtFlag);
        auto* task = new TmmIcon(igtTask);
        flag->SetIconName(QStringLiteral("Red Flag"));
        list.Add(legacy);
        list.Add(flag);
        list.Add(task);
        // The icons went in as legacy, flag, task and come out as task, flag, legacy.
        list.SortByIconGroupType();
        QCOMPARE(list[0], task);
        QCOMPARE(list[1], flag);
        QCOMPARE(list[2], legacy);
        QCOMPARE(list.FindIcon(igtFlag), flag);
        // When a name is given, type and name must both match, so the red flag is not returned for
        // "Blue Flag".
        QCOMPARE(list.FindIcon(igtFlag, QStringLiteral("Blue Flag")), nullptr);
        QCOMPARE(list.FindIconNameByIconGroupType(igtFlag), QStringLiteral("Red Flag"));
        QCOMPARE(list.FindIconNameByIconGroupType(igtStar), QString());
    }

    void listClearsPropertyIcons()
    {
        TmtDrawingDoc doc;
        TmmIconList list(true, new TCountingShape(&doc));
        // Three matching icons in a row catch a removal loop that runs forwards: after each
        // deletion the next icon moves into the freed place and would be skipped.
        for (int i = 0; i < 3; ++i) {
            auto* icon = new TmmIcon(igtUndefined);
            // The type is undefined, so the group name is what marks these icons as task status
            // icons.
            icon->SetGroupName(QStringLiteral("~*GtdCntxt@#"));
            list.Add(icon);
        }
        list.Add(new TmmIcon(igtFlag));
        QVERIFY(list.ContainsTaskStatusIcon());
        list.ClearTaskStatusIcon();
        QCOMPARE(list.Count(), 1);
        QVERIFY(!list.ContainsTaskStatusIcon());
    }

    // The count follows the calls: Add makes it 1 and Extract 2. Clear on the now empty list
    // changes nothing and leaves it at 2, and so does an Add while the document is loading.
    void listRemeasuresUnlessLoading()
    {
        TmtDrawingDoc doc;
        auto* shape = new TCountingShape(&doc);
        int& measured = shape->Measured;
        TmmIconList list(true, shape);
        auto* a = new TmmIcon(igtFlag);
        list.Add(a);
        QCOMPARE(measured, 1);
        QCOMPARE(list.Extract(a), a);
        QCOMPARE(measured, 2);
        // Extract hands the icon back without destroying it, so the caller has to delete it.
        delete a;
        list.Clear();
        QCOMPARE(measured, 2);
        doc.SetStatus(dsLoading);
        list.Add(new TmmIcon(igtTask));
        QCOMPARE(measured, 2);
    }

    // The list needs its owner for measuring, so a null owner already fails in the constructor
    // with an exception.
    void listNeedsOwner() { QVERIFY_THROWS_EXCEPTION(EAssertionFailed, TmmIconList(true, nullptr)); }
};

BRC_TEST_MAIN(TestIcon)
#include "tst_mmIcon.moc"
