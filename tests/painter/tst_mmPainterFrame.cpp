// The drawing pass: which change kinds redraw the map and which only the
// overlays, the order of a full redraw, the white background of exports, the
// backing patches and the frame-line helper.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "painter/mmPainterU.h"

namespace {

// Records the steps of the drawing pass in order.
class TRecordingPainter : public TMMPainter {
public:
    // Draw calls append here and nothing in the painter clears it, so a test clears the list
    // before each draw whose steps it wants to see alone.
    QStringList Steps;

protected:
    // The four map steps up to the task boxes record their name and then call the base painter, so
    // the map really is drawn into the buffer while its order is noted.
    void DrawBackground(const TmmPaintContext& aCtx, const QRect& aPageRect, TColor32 aColor) override
    {
        Steps << QStringLiteral("background");
        TMMPainter::DrawBackground(aCtx, aPageRect, aColor);
    }
    void DrawParentLinkList(const TmmPaintContext& aCtx, const TmmParentLinkVector& aLinks) override
    {
        Steps << QStringLiteral("parent links");
        TMMPainter::DrawParentLinkList(aCtx, aLinks);
    }
    void DrawTopicList(
        const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers) override
    {
        Steps << QStringLiteral("topics");
        TMMPainter::DrawTopicList(aCtx, aTopics, aLayers);
    }
    void DrawTopicTaskInfoList(
        const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers) override
    {
        Steps << QStringLiteral("task boxes");
        TMMPainter::DrawTopicTaskInfoList(aCtx, aTopics, aLayers);
    }
    // This override and the overlay overrides below it only record their name. The base painter is
    // not called, so none of these steps puts pixels into the buffer, and a test with this painter
    // can check order but not the look of an overlay.
    void DrawExtraLinks(const TmmPaintContext&, const TmmExtraLinkVector&) override
    {
        Steps << QStringLiteral("relationship lines");
    }
    void DrawSelectionRectAndTopicsSelectionFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("selection");
    }
    void DrawTopicMouseOverFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("hover");
    }
    void DrawIndicatorIconMouseOverFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("indicator hover");
    }
    void DrawCountInfoAreaMouseOverState(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("count hover");
    }
    void DrawIconMouseOverFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("icon hover");
    }
    void DrawTopicExternalDragOverFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("outside-drag frame");
    }
    void DrawExternalDragOverRect(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("outside-drag box");
    }
    void DrawDraggingRectAndDragOverFrame(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("drag-move");
    }
    void DrawExtraLinkSelectedStatus(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("selected line");
    }
    void Draw_AddingExtraLinkTempStatus(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("adding line");
    }
    void Draw_DraggingExtraLinkTempStatus(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("control points");
    }
    void DrawChangingTopicImgSize(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("picture resize");
    }
    void DrawChangingCustomTextWidth(TmmMindMapBase*, TmmPaintBuffer&, float) override
    {
        Steps << QStringLiteral("text width");
    }
};

const QStringList FullRedrawSteps { QStringLiteral("background"), QStringLiteral("parent links"),
    QStringLiteral("topics"), QStringLiteral("task boxes"), QStringLiteral("relationship lines") };
// The overlay steps that follow a full redraw, in order. The tests compare whole lists, so the
// indicator, count and icon hover steps, which belong to overlay-only redraws, must not turn up
// here.
const QStringList FullRedrawOverlays { QStringLiteral("selection"), QStringLiteral("hover"),
    QStringLiteral("outside-drag frame"), QStringLiteral("selected line") };

// A map with a root and one child, together with a page of 600 x 400 pixels that nothing has been
// drawn on yet. Since the first draw of such a page is always a full one, most tests draw once
// with ustDocModified before they check anything.
struct TFrameFixture {
    TPainterTestMap Map;
    TmmPaintBuffer Buffer;
    TFrameFixture()
    {
        // Any colour but white would do: backgroundColour has to tell the map's own colour from
        // the white of an export.
        Map.SetBgColor(0xFF336699);
        TmmTopic* root = Map.AddRoot(1, 1);
        Map.AddChild(root, QStringLiteral("Child"), 3, 2);
        SetPage(Buffer, 600, 400);
    }
    // Draws without asking for a flush; flushWhenAsked calls DrawMindMap itself for that reason.
    // The empty default clip leaves the viewport at the whole page, and a clip is given as left,
    // top, right and bottom.
    void Draw(TMMPainter& aPainter, TUpdateStatusTypes aStatus, bool aMapOnly = false, bool aWhite = false,
        const TRect& aClip = {})
    {
        aPainter.DrawMindMap(aStatus, &Map, Buffer, 1, aClip, false, aMapOnly, aWhite);
    }
};

} // namespace

// Tests of order use TRecordingPainter and compare step names; tests of pixels use a plain
// TMMPainter, whose overlays really run. Qt Test runs a slot once for each row of the slot with
// the same name and the ending _data.
class TestPainterFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The kinds are stored as int and cast back to TUpdateStatusType in the test, so the enum
    // needs no meta-type of its own.
    void fullRedrawOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("visual property") << int(ustGlyphVisualPropModified);
        QTest::newRow("document modified") << int(ustDocModified);
        QTest::newRow("glyph removed") << int(ustGlyphRemoved);
        QTest::newRow("glyph inserted") << int(ustGlyphInserted);
    }
    void fullRedrawOrder()
    {
        QFETCH(int, kind);
        TFrameFixture f;
        TRecordingPainter painter;
        // This draw makes the buffer show the viewport. Without it the next draw would be a full
        // one whatever its change kind, and the row would prove nothing.
        f.Draw(painter, { ustDocModified });
        painter.Steps.clear();
        // The selection change asks for an overlay redraw of its own, yet the full redraw must
        // take it in: the selection step is expected once, without the three icon and indicator
        // hover steps it brings when it comes alone.
        f.Draw(painter, { TUpdateStatusType(kind), ustTopicSelectionChanged });
        QCOMPARE(painter.Steps, FullRedrawSteps + FullRedrawOverlays);
        painter.Steps.clear();
        // With aMapOnly set the same change kind has to stop after the relationship lines, with no
        // overlay step.
        f.Draw(painter, { TUpdateStatusType(kind) }, true);
        QCOMPARE(painter.Steps, FullRedrawSteps);
    }

    // Overlay-only redraws, in their order; with DrawMapOnly nothing at all.
    void overlayOnly_data()
    {
        // Each row holds a list of kinds, because one drawing pass can be given several changes at
        // once.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QStringList>("steps");
        // A changed selection also redraws the three small hover overlays after it, and so does a
        // changed hover; the two lists differ only in their first step.
        const QStringList selection { QStringLiteral("selection"), QStringLiteral("indicator hover"),
            QStringLiteral("count hover"), QStringLiteral("icon hover") };
        const QStringList hover { QStringLiteral("hover"), QStringLiteral("indicator hover"),
            QStringLiteral("count hover"), QStringLiteral("icon hover") };
        QTest::newRow("nothing for a non-visual change")
            << QList<int> { ustGlyphNonVisualPropModified } << QStringList();
        QTest::newRow("selection") << QList<int> { ustTopicSelectionChanged } << selection;
        // With both changes present the hover step is left out, and the three steps the two lists
        // share still come once, not twice.
        QTest::newRow("selection wins over hover")
            << QList<int> { ustMouseOverTopicChanged, ustSelectedTopicIconIdxChanged } << selection;
        QTest::newRow("hover") << QList<int> { ustMouseOverTopicAreaChanged } << hover;
        // The kinds are given in the opposite order to the steps, so the order must come from the
        // painter and not from the caller.
        QTest::newRow("selected line after the selection") << QList<int> { ustSelectedExtraLinkChanged,
            ustTopicSelectionChanged } << selection + QStringList { QStringLiteral("selected line") };
        // The kinds stand in exactly the reverse order of the expected steps: ustTopicTextResizing
        // comes first here and its step, the text width, comes last.
        QTest::newRow("drags and resizing in order")
            << QList<int> { ustTopicTextResizing, ustTopicImgResizingRectChanged, ustDraggingExtraLinkChanged,
                   ustAddingExtraLinkFloatingPointChanged, ustDraggingTopic, ustExternalDragOverPosChanged,
                   ustExternalDragOverTopicChanged }
            << QStringList { QStringLiteral("outside-drag frame"), QStringLiteral("outside-drag box"),
                   QStringLiteral("drag-move"), QStringLiteral("adding line"),
                   QStringLiteral("control points"), QStringLiteral("picture resize"),
                   QStringLiteral("text width") };
    }
    void overlayOnly()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QStringList, steps);
        TUpdateStatusTypes status;
        for (int k : kinds)
            status.Include(TUpdateStatusType(k));
        TFrameFixture f;
        TRecordingPainter painter;
        // Once the buffer shows the viewport, the kinds of the row alone decide what the next draw
        // does.
        f.Draw(painter, { ustDocModified });
        painter.Steps.clear();
        f.Draw(painter, status);
        QCOMPARE(painter.Steps, steps);
        painter.Steps.clear();
        f.Draw(painter, status, true);
        QCOMPARE(painter.Steps, QStringList());
    }

    void nonVisualChangeLeavesPixels()
    {
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified });
        // A deep copy, so the picture to compare with stays as it is while the next draw works on
        // the buffer.
        const QImage before = f.Buffer.Image().copy();
        f.Draw(painter, { ustGlyphNonVisualPropModified });
        QCOMPARE(f.Buffer.Image(), before);
    }

    // A buffer that does not yet show the asked viewport is drawn in full,
    // whatever the change set.
    void movedViewportIsDrawnInFull()
    {
        TFrameFixture f;
        TRecordingPainter painter;
        // ustGlyphNonVisualPropModified draws nothing by itself, so a background step here can
        // only come from the buffer not being up to date.
        f.Draw(painter, { ustGlyphNonVisualPropModified });
        // The background is the first step of a full redraw, so seeing it is enough. Taking mid(0,
        // 1) also works on an empty list, which then fails the comparison instead of being indexed
        // out of range.
        QCOMPARE(painter.Steps.mid(0, 1), QStringList { QStringLiteral("background") });
        painter.Steps.clear();
        f.Draw(painter, { ustGlyphNonVisualPropModified }, false, false, { 100, 50, 400, 300 });
        QCOMPARE(painter.Steps.mid(0, 1), QStringList { QStringLiteral("background") });
        // The clip's right and bottom are edges, not sizes: 400 - 100 gives the width 300 and 300
        // - 50 the height 250.
        QCOMPARE(f.Buffer.Viewport(), QRect(100, 50, 300, 250));
        painter.Steps.clear();
        // The same clip again: the buffer already shows this viewport, so the change kind counts
        // once more and nothing is drawn.
        f.Draw(painter, { ustGlyphNonVisualPropModified }, false, false, { 100, 50, 400, 300 });
        QCOMPARE(painter.Steps, QStringList());
    }

    void backgroundColour_data()
    {
        QTest::addColumn<bool>("white");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("map colour") << false << QRgb(0xFF336699);
        QTest::newRow("white for export") << true << QRgb(0xFFFFFFFF);
    }
    void backgroundColour()
    {
        QFETCH(bool, white);
        QFETCH(QRgb, colour);
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified }, true, white);
        // Two points 5 pixels inside opposite corners of the 600 x 400 page, away from the topics,
        // show that the fill reaches across the whole page.
        QCOMPARE(RgbAt(f.Buffer, 5, 5), colour);
        QCOMPARE(RgbAt(f.Buffer, 595, 395), colour);
    }

    // A full redraw empties every patch: the pixels under old overlays are gone.
    void fullRedrawEmptiesPatches()
    {
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified });
        // Two patches are filled first, so that the check below finds them emptied by the redraw
        // and not merely never used.
        painter.BakArea(TMMPainter::baMouseOverArea).Backup({ 10, 10, 20, 20 }, f.Buffer);
        painter.BakArea(TMMPainter::baTopicImageArea).Backup({ 10, 10, 20, 20 }, f.Buffer);
        f.Draw(painter, { ustGlyphVisualPropModified });
        for (int a = 0; a < TMMPainter::BakAreaCount; ++a)
            QVERIFY(painter.BakArea(TMMPainter::TBakArea(a)).IsEmpty());
    }

    // Each overlay erases its previous state by restoring its patch.
    void overlayRestoresItsPatch()
    {
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified });
        const QImage clean = f.Buffer.Image().copy();
        // A reference to the painter's own patch, so the IsEmpty check at the end sees what the
        // draw did to it.
        TBakBitmap32& hover = painter.BakArea(TMMPainter::baMouseOverArea);
        // The backup has to come before the frame, while the pixels are still clean. The frame
        // uses the same rectangle and grows inwards, so the patch covers every pixel it changes.
        hover.Backup({ 10, 10, 60, 40 }, f.Buffer);
        painter.DrawFrameLines(f.Buffer, { 10, 10, 60, 40 }, 0xFFFF0000);
        QVERIFY(f.Buffer.Image() != clean);
        // The fixture sets no topic under the mouse, so this pass only takes the old overlay away:
        // the clean pixels come back and no new patch is made.
        f.Draw(painter, { ustMouseOverTopicChanged });
        QCOMPARE(f.Buffer.Image(), clean);
        QVERIFY(hover.IsEmpty());
    }

    void clearTempStatus()
    {
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified });
        const QImage clean = f.Buffer.Image().copy();
        // The two areas lie side by side, at x from 10 to 60 and from 110 to 160, so restoring one
        // patch cannot hide a failure to restore the other.
        int x = 10;
        for (auto area : { TMMPainter::baSelectionArea, TMMPainter::baAddingExtraLinkBackupArea }) {
            painter.BakArea(area).Backup({ x, 10, x + 50, 40 }, f.Buffer);
            painter.DrawFrameLines(f.Buffer, { x, 10, x + 50, 40 }, 0xFFFF0000);
            x += 100;
        }
        // Nothing is drawn over this patch, so the picture can match the clean one although, with
        // true passed below, the dragging patch is kept.
        painter.BakArea(TMMPainter::baDraggingArea).Backup({ 100, 100, 110, 110 }, f.Buffer);
        painter.ClearTempStatus(f.Buffer, true);
        QCOMPARE(f.Buffer.Image(), clean);
        QVERIFY(painter.BakArea(TMMPainter::baSelectionArea).IsEmpty());
        QVERIFY(!painter.BakArea(TMMPainter::baDraggingArea).IsEmpty());
    }

    void flushWhenAsked()
    {
        TFrameFixture f;
        TMMPainter painter;
        int flushes = 0;
        f.Buffer.OnFlush = [&](const QRect&) { ++flushes; };
        TUpdateStatusTypes status { ustDocModified };
        painter.DrawMindMap(status, &f.Map, f.Buffer, 1, {}, true, false, false);
        TUpdateStatusTypes nothing;
        // An empty change set still flushes when asked, although there is nothing to draw; the
        // third call does not ask and adds none, which makes two.
        painter.DrawMindMap(nothing, &f.Map, f.Buffer, 1, {}, true, false, false);
        painter.DrawMindMap(nothing, &f.Map, f.Buffer, 1, {}, false, false, false);
        QCOMPARE(flushes, 2);
    }

    // Frame lines grow inwards, one pixel each: Trunc(DPI x 0.032) - 1 of them.
    void frameLines_data()
    {
        // At 96 dpi 96 x 0.032 is 3.072, cut to 3, less 1 gives 2 lines; at 130 dpi 4.16 is cut to
        // 4 and gives 3.
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("lines");
        QTest::newRow("96 dpi") << 96 << 2;
        QTest::newRow("130 dpi") << 130 << 3;
    }
    void frameLines()
    {
        QFETCH(int, dpi);
        QFETCH(int, lines);
        BrcTest::SetDpi(dpi);
        TFrameFixture f;
        TMMPainter painter;
        // Only the map on white is drawn, so the pixels beside the frame are known to be pure
        // white.
        f.Draw(painter, { ustDocModified }, true, true);
        QCOMPARE(painter.SelectionFrameLineCount(), lines);
        painter.DrawFrameLines(f.Buffer, { 20, 20, 80, 60 }, 0xFF000000);
        // The right edge of 80 lies outside the frame, so its outermost column is 79. With 2 lines
        // the columns 20, 21, 78 and 79 are black, while 22 and 19 stay white.
        for (int i = 0; i < lines; ++i) {
            QCOMPARE(RgbAt(f.Buffer, 20 + i, 40), qRgb(0, 0, 0));
            QCOMPARE(RgbAt(f.Buffer, 79 - i, 40), qRgb(0, 0, 0));
            QCOMPARE(RgbAt(f.Buffer, 50, 20 + i), qRgb(0, 0, 0));
        }
        QCOMPARE(RgbAt(f.Buffer, 20 + lines, 40), qRgb(255, 255, 255));
        QCOMPARE(RgbAt(f.Buffer, 19, 40), qRgb(255, 255, 255));
        // The DPI is set outside the fixture and would outlast it, so it goes back to 96 for the
        // tests that follow.
        BrcTest::SetDpi(96);
    }

    // A blended frame line writes each pixel once, also at the corners.
    void blendedFrameCornersOnce()
    {
        TFrameFixture f;
        TMMPainter painter;
        f.Draw(painter, { ustDocModified }, true, true);
        // Half-transparent black over white gives a grey of about 127. A corner written by both
        // the level and the upright line would go down to about 63 and differ from the middle of
        // an edge.
        painter.DrawFrameLines(f.Buffer, { 20, 20, 80, 60 }, 0x80000000, 1);
        QCOMPARE(RgbAt(f.Buffer, 20, 20), RgbAt(f.Buffer, 50, 20));
        // The opposite corner is checked as well, at the last column and row inside the rectangle,
        // 79 and 59, against a point on the right edge.
        QCOMPARE(RgbAt(f.Buffer, 79, 59), RgbAt(f.Buffer, 79, 40));
    }
};

BRC_TEST_MAIN(TestPainterFrame)
#include "tst_mmPainterFrame.moc"
