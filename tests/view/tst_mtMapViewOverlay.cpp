// The painter's overlays on the map view: hover, selection frames, rubber band
// and drag-move feedback, compared pixel by pixel with a fresh full redraw.

#include "ViewTestHost.h"

#include "model/settings/AppSettingU.h"
#include "platform/mtScreenDpi.h"
#include "view/tools/mmTopicMoveDragTool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Three main topics on the right and two on the left, with two sub-topics under each.
std::unique_ptr<THost> MakeOverlayHost()
{
    return THost::Create(ViewTest::BuildMap(3, 2, 2), QSize(1000, 700));
}

using ViewTest::T;

// Replaces the selection in one update scope. The order matters: the last topic in the list
// becomes the last selected one, which has a frame colour of its own. An empty list just clears
// the selection.
void SelectTopics(THost& aHost, std::initializer_list<TmmTopic*> aTopics)
{
    TmtUpdateScope scope(aHost.Map.get());
    aHost.Map->ClearSelection();
    for (TmmTopic* t : aTopics)
        aHost.Map->SelectOneMoreGlyph(t);
}

// Returns a copy, so that later drawing into the view's buffer can't change a picture kept for
// comparison.
QImage Buffer(THost& aHost) { return aHost.View->PaintBuffer().Image().copy(); }

// The buffer drawn from scratch (map and overlays) for the current state.
QImage FreshBuffer(THost& aHost)
{
    // This overwrites the view's buffer, so a picture made by partial updates must be stored with
    // Buffer before this runs.
    aHost.View->FullDrawMindMap({ ustGlyphVisualPropModified }, false, false, false);
    return Buffer(aHost);
}

using ViewTest::MoveHeld;

// A buffer pixel at a page pixel.
QRgb PagePixelAt(THost& aHost, int x, int y)
{
    // Page pixels count from the page's corner and buffer pixels from the buffer's origin, hence
    // the subtraction.
    const QPoint o = aHost.View->PaintBuffer().Origin();
    return aHost.View->PaintBuffer().Image().pixel(x - o.x(), y - o.y());
}

// The topic's rectangle in page pixels: first converted at the screen's resolution, then scaled in
// place by the zoom.
TRect TopicPx(THost& aHost, TmmTopic* t)
{
    TRect r = t->GetRect(TmtHelperGeo::PixPerInchX(), TmtScreenDpi::PixPerInchY());
    TmtHelperGeo::ZoomRect(r, aHost.View->ZoomRate());
    return r;
}

// Counts the differing pixels. Images of different size give -1, which fails a check for 0 as well
// as a check for more than 0.
int DiffCount(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

class TestMtMapViewOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hoverMovesWithoutTrace_data();
    void hoverMovesWithoutTrace();
    void lastSelectedFrameHasItsOwnColour();
    void rubberBandShowsAndLeavesNoTrace();
    void dragWithoutShiftDrawsNothing();
    void escDuringDragRestoresTheBuffer();
};

void TestMtMapViewOverlay::hoverMovesWithoutTrace_data()
{
    QTest::addColumn<float>("zoom");
    QTest::newRow("100%") << 1.0f;
    // A zoom below 100% puts frame edges on scaled coordinates, where a repaint area that is a
    // pixel too small would leave a trace.
    QTest::newRow("75%") << 0.75f;
}

void TestMtMapViewOverlay::hoverMovesWithoutTrace()
{
    QFETCH(float, zoom);
    auto host = MakeOverlayHost();
    host->View->SetZoomRate(zoom);
    SelectTopics(*host, { T(*host, "R2") });
    QApplication::processEvents();
    const QPoint far(5, 5);
    // The mouse goes to an empty corner first, so that the reference picture holds the selection
    // frame of R2 but no hover frame.
    QTest::mouseMove(host->Viewport(), far);
    const QImage none = FreshBuffer(*host);

    QTest::mouseMove(host->Viewport(), host->ViewportPointOf(T(*host, "R1")));
    QCOMPARE(host->Map->GetMouseOverTopic(), T(*host, "R1"));
    const QImage overA = Buffer(*host);
    QVERIFY(DiffCount(overA, none) > 0);
    // The mouse jumps straight from R1 to L1, so a single update has to erase one frame and draw
    // the other.
    QTest::mouseMove(host->Viewport(), host->ViewportPointOf(T(*host, "L1")));
    QCOMPARE(host->Map->GetMouseOverTopic(), T(*host, "L1"));
    const QImage overB = Buffer(*host);
    // overB was stored before the redraw, so this compares the partial update with a picture drawn
    // from scratch.
    QCOMPARE(DiffCount(overB, FreshBuffer(*host)), 0);
    // The hover frame of B is there, nothing of A's.
    const TRect b = TopicPx(*host, T(*host, "L1"));
    const QPoint o = host->View->PaintBuffer().Origin();
    // The frame passes through the topic's top left corner, so that pixel must differ from the
    // picture without hover.
    QVERIFY(overB.pixel(b.Left - o.x(), b.Top - o.y()) != none.pixel(b.Left - o.x(), b.Top - o.y()));
    QVERIFY(DiffCount(overB, none) > 0);
    QTest::mouseMove(host->Viewport(), far);
    QCOMPARE(DiffCount(Buffer(*host), none), 0);
}

void TestMtMapViewOverlay::lastSelectedFrameHasItsOwnColour()
{
    auto host = MakeOverlayHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* r2 = T(*host, "R2");
    // R2 comes last and so gets the colour of the last selected topic, while R1 gets the ordinary
    // selection colour.
    SelectTopics(*host, { r1, r2 });
    QApplication::processEvents();
    const TRect a = TopicPx(*host, r1);
    const TRect b = TopicPx(*host, r2);
    const TmtSettingBase& s = GetAppSetting();
    // Setting the top byte makes the pixel opaque, so the comparison is about the colour and not
    // about the alpha stored in the buffer.
    QCOMPARE(
        PagePixelAt(*host, a.Left, a.Top) | 0xFF000000u, Color32ToQColor(s.SelectedGlyphFrameColor).rgba());
    QCOMPARE(PagePixelAt(*host, b.Left, b.Top) | 0xFF000000u,
        Color32ToQColor(s.LastSelectedGlyphFrameColor).rgba());
    QCOMPARE(DiffCount(Buffer(*host), FreshBuffer(*host)), 0);
    host->View->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("overlay_selection.png")));
}

void TestMtMapViewOverlay::rubberBandShowsAndLeavesNoTrace()
{
    auto host = MakeOverlayHost();
    SelectTopics(*host, {});
    QApplication::processEvents();
    const QImage before = FreshBuffer(*host);
    const QPoint root = host->ViewportPointOf(host->Map->GetRootTopic());
    // A band starts from a press on empty canvas; this point is beside the root's centre and near
    // the top edge.
    const QPoint start(root.x() + 20, 10);
    QTest::mousePress(host->Viewport(), Qt::LeftButton, Qt::NoModifier, start);
    MoveHeld(*host, start + QPoint(30, 30), Qt::LeftButton);
    // The second move has to replace the band of the first one. A leftover of the smaller band
    // would show up in the comparison with the fresh redraw.
    MoveHeld(*host, start + QPoint(60, 40), Qt::LeftButton);
    QVERIFY(!host->Map->IsSelectionRectEmpty());
    const QImage band = Buffer(*host);
    // The outline of a band of 60 by 40 pixels changes well over a hundred pixels.
    QVERIFY(DiffCount(band, before) > 100);
    QCOMPARE(DiffCount(band, FreshBuffer(*host)), 0);
    host->View->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("overlay_band.png")));
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 40));
    QVERIFY(host->Map->IsSelectionRectEmpty());
    QCOMPARE(DiffCount(Buffer(*host), FreshBuffer(*host)), 0);
}

void TestMtMapViewOverlay::dragWithoutShiftDrawsNothing()
{
    auto host = MakeOverlayHost();
    SelectTopics(*host, { T(*host, "R1") });
    QApplication::processEvents();
    const QImage before = Buffer(*host);
    {
        TmtUpdateScope scope(host->Map.get());
        // A drop target is set although the drag has not moved yet. With both shifts at 0 there is
        // nothing to show, so the buffer must stay as it was.
        host->Map->SetDragOverGlyph(T(*host, "R3"));
        host->Map->SetDragXShift(0);
        host->Map->SetDragYShift(0);
    }
    QApplication::processEvents();
    QCOMPARE(DiffCount(Buffer(*host), before), 0);
}

void TestMtMapViewOverlay::escDuringDragRestoresTheBuffer()
{
    auto host = MakeOverlayHost();
    TmmTopic* r1 = T(*host, "R1");
    SelectTopics(*host, { r1 });
    const QPoint p = host->ViewportPointOf(r1);
    // Takes the mouse off the topics before the reference picture, so that no hover frame is in
    // it.
    QTest::mouseMove(host->Viewport(), QPoint(5, 5));
    QApplication::processEvents();
    const QImage before = Buffer(*host);
    const TFloatRect rect = r1->GetRectF();
    const qsizetype undo = host->Map->GetExecutedCommands()->Count();

    QTest::mousePress(host->Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // The first held move turns the press into a drag and brings in the move tool; the second one
    // then drags with it.
    MoveHeld(*host, p + QPoint(20, 20), Qt::LeftButton);
    QVERIFY(dynamic_cast<TmmTopicMoveDragTool*>(host->View->CurrentTool()));
    MoveHeld(*host, p + QPoint(40, 60), Qt::LeftButton);
    QVERIFY(host->Map->GetDragXShift() != 0);
    QVERIFY(DiffCount(Buffer(*host), before) > 0);
    host->View->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("overlay_drag.png")));

    QTest::keyClick(host->Canvas(), Qt::Key_Escape);
    QVERIFY(!dynamic_cast<TmmTopicMoveDragTool*>(host->View->CurrentTool()));
    QCOMPARE(host->Map->GetDragXShift(), 0);
    QCOMPARE(host->Map->GetDragYShift(), 0);
    // Dropping the drag issues no command, and the topic's position is the one noted before the
    // press.
    QCOMPARE(host->Map->GetExecutedCommands()->Count(), undo);
    QCOMPARE(r1->GetRectF().Left, rect.Left);
    QCOMPARE(r1->GetRectF().Top, rect.Top);
    // The hover frame the press left on R1 is the only difference allowed.
    QTest::mouseMove(host->Viewport(), QPoint(5, 5));
    QCOMPARE(DiffCount(Buffer(*host), before), 0);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewOverlay)

#include "tst_mtMapViewOverlay.moc"
