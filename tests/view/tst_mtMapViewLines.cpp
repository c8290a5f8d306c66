// Relationship lines on the map view: drawing, the handles of the selected
// line, text along a curve, and adding a line with the mouse.

#include "ViewTestHost.h"

#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "painter/mmPainterU.h"
#include "view/tools/mmExtraLinkTools.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Three main topics on the right (R1 to R3), two on the left (L1, L2) and no sub-topics. The tests
// draw their lines from a right topic to a left one.
std::unique_ptr<THost> MakeLinesHost()
{
    return THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(1000, 700));
}

using ViewTest::T;

// A topic without lines may have no list at all, which counts as 0.
int LinkCount(const TmmTopic* aTopic)
{
    return aTopic->GetExtraLinks() ? int(aTopic->GetExtraLinks()->Count()) : 0;
}

// The caller must know that the list exists and that aIdx is below LinkCount, since neither is
// checked here.
TmmExtraLink* LinkOf(const TmmTopic* aTopic, int aIdx)
{
    return static_cast<TmmExtraLink*>(aTopic->GetExtraLinks()->Items(aIdx));
}

// Adds the line through a command, as an undoable step. The new line is taken to be the last in
// the source topic's list; null comes back when the count did not grow, which the callers check
// first.
TmmExtraLink* AddLink(THost& aHost, TmmTopic* aFrom, TmmTopic* aTo, TmmExtraLinkType aType)
{
    const int before = LinkCount(aFrom);
    aHost.Map->ExecuteCommand(std::make_unique<TmmAddExtraLinkCmd>(aFrom, aTo, QString(), tdtNone, aType));
    return LinkCount(aFrom) > before ? LinkOf(aFrom, LinkCount(aFrom) - 1) : nullptr;
}

// The buffer holds a part of the page that starts at its origin, so the origin is subtracted: with
// an origin of (100, 50), page pixel (103, 52) is buffer pixel (3, 2). The point must lie inside
// the buffer.
QRgb PagePixel(THost& aHost, const QPoint& aPagePt)
{
    const QPoint o = aHost.View->PaintBuffer().Origin();
    return aHost.View->PaintBuffer().Image().pixel(aPagePt - o);
}

// Turns a point in the map's own units into a page pixel at the current zoom, the form that
// PagePixel takes.
QPoint PagePoint(THost& aHost, const TFloatPoint& p)
{
    const float z = aHost.View->ZoomRate();
    return QPoint(TmtHelperGeo::CanvasXToScreen(p.X, z), TmtHelperGeo::CanvasYToScreen(p.Y, z));
}

// Redraws everything into the view's own buffer and returns a copy. Afterwards the buffer holds
// the fresh picture, so the earlier one is gone unless it was copied.
QImage FreshRedraw(THost& aHost)
{
    aHost.View->FullDrawMindMap({ ustGlyphVisualPropModified }, false, false, false);
    return aHost.View->PaintBuffer().Image().copy();
}

// The limits leave room for slight blending: (201, 59, 59) still counts as red, (200, 0, 0) does
// not.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The leftmost column with ink in an image drawn on white.
int FirstInkColumn(const QImage& aImg)
{
    // Columns form the outer loop, so the first dark pixel found is in the leftmost inked column,
    // whatever its height.
    for (int x = 0; x < aImg.width(); ++x)
        for (int y = 0; y < aImg.height(); ++y)
            if (qGray(aImg.pixel(x, y)) < 128)
                return x;
    // No pixel was darker than mid grey.
    return -1;
}

// The path is a level line at height 40 from x = 10 to x = 10 + aLength. With a length of 250 it
// ends at 260, still inside the 300 pixel wide image.
QImage TextAlong(const QString& aText, int aLength)
{
    QImage img(300, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(QFont(BrcTest::TestFontFamily(), 12));
    QPainterPath path(QPointF(10, 40));
    path.lineTo(10 + aLength, 40);
    TMMPainter::RenderTextAlongPath(p, aText, Qt::black, false, 2, path);
    return img;
}

} // namespace

class TestMtMapViewLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectedBezierShowsCirclesAndSquares();
    void selectedStraightLineShowsOnlyCircles();
    void captionLongerThanItsCurveIsNotPadded();
    void addToolCancelsOnEmptyCanvas();
    void addToolCreatesLineAfterCancelledCaption();
};

void TestMtMapViewLines::selectedBezierShowsCirclesAndSquares()
{
    auto host = MakeLinesHost();
    TmmExtraLink* link = AddLink(*host, T(*host, "R1"), T(*host, "L2"), eltBezier);
    QVERIFY(link);
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->SetSelectedExtraLink(link, true);
    }
    // Lets the events queued by the selection change run before pixels are read from the buffer.
    QApplication::processEvents();
    for (const TFloatPoint& p : { link->GetSourcePoint(), link->GetTargetPoint(), link->GetSourceCtrlPoint(),
             link->GetTargetCtrlPoint() })
        QVERIFY(IsRed(PagePixel(*host, PagePoint(*host, p))));
    // Squares at the control points: their corners are red too, a circle's are not.
    const int r = int(TmtHelperGeo::PixPerInchX() * 0.05208) - 1;
    // At 96 pixels per inch the offset is int(4.99968) - 1 = 3, so the probe sits 3 pixels right
    // of and below the handle's centre.
    QVERIFY(IsRed(PagePixel(*host, PagePoint(*host, link->GetSourceCtrlPoint()) + QPoint(r, r))));
    QVERIFY(!IsRed(PagePixel(*host, PagePoint(*host, link->GetSourcePoint()) + QPoint(r, r))));
    QCOMPARE(host->View->PaintBuffer().Image(), FreshRedraw(*host));
    host->View->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lines_selected_bezier.png")));
    // Unselecting leaves the plain line.
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->ClearSelectedExtraLink();
    }
    QApplication::processEvents();
    // The source control point lies off the line's ends, so its red could come from the handle
    // alone.
    QVERIFY(!IsRed(PagePixel(*host, PagePoint(*host, link->GetSourceCtrlPoint()))));
    QCOMPARE(host->View->PaintBuffer().Image(), FreshRedraw(*host));
}

void TestMtMapViewLines::selectedStraightLineShowsOnlyCircles()
{
    auto host = MakeLinesHost();
    TmmExtraLink* link = AddLink(*host, T(*host, "R3"), T(*host, "L1"), eltStraight);
    QVERIFY(link);
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->SetSelectedExtraLink(link, true);
    }
    QApplication::processEvents();
    QVERIFY(IsRed(PagePixel(*host, PagePoint(*host, link->GetSourcePoint()))));
    QVERIFY(IsRed(PagePixel(*host, PagePoint(*host, link->GetTargetPoint()))));
    const QPoint sc = PagePoint(*host, link->GetSourceCtrlPoint());
    const QPoint s = PagePoint(*host, link->GetSourcePoint());
    // On a straight line a control point may fall close to the line's end, where the red circle
    // could cover it. Within 12 pixels the probe would prove nothing and is skipped.
    if ((sc - s).manhattanLength() > 12)
        QVERIFY(!IsRed(PagePixel(*host, sc)));
}

void TestMtMapViewLines::captionLongerThanItsCurveIsNotPadded()
{
    // A short caption is centred (padded), a long one starts at the curve's start.
    const int shortStart = FirstInkColumn(TextAlong(QStringLiteral("ab"), 250));
    const int longStart = FirstInkColumn(TextAlong(QStringLiteral("a caption much longer than it"), 60));
    // The path runs from 10 to 260 with its middle at 135, so two centred letters start well past
    // 100. Without the padding they would start near 10.
    QVERIFY(shortStart > 100);
    // The path starts at 10; the few pixels up to 16 allow for the blank space to the left of the
    // first letter.
    QVERIFY(longStart >= 10 && longStart < 16);
}

void TestMtMapViewLines::addToolCancelsOnEmptyCanvas()
{
    auto host = MakeLinesHost();
    host->View->SwitchTool(std::make_unique<TmmAddExtraLinkTool>(eltBezier), false);
    const QPoint r1 = host->ViewportPointOf(T(*host, "R1"));
    // The first click on a topic makes it the source; the tool then waits for a second click on
    // the target.
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, r1);
    QCOMPARE(host->Map->GetAddingExtraLink_SourceTopic(), T(*host, "R1"));
    // Counted after the first click, so the comparison below covers what the cancelling click
    // does.
    const qsizetype undo = host->Map->GetExecutedCommands()->Count();
    // No topic lies at this corner, so the click has no target: the source is cleared, the tool is
    // left, and neither a command nor a line results.
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(host->Map->GetAddingExtraLink_SourceTopic(), nullptr);
    QVERIFY(!dynamic_cast<TmmAddExtraLinkTool*>(host->View->CurrentTool()));
    QCOMPARE(host->Map->GetExecutedCommands()->Count(), undo);
    QCOMPARE(LinkCount(T(*host, "R1")), 0);
}

void TestMtMapViewLines::addToolCreatesLineAfterCancelledCaption()
{
    // No dialog service here: the caption box counts as cancelled.
    auto host = MakeLinesHost();
    host->View->SwitchTool(std::make_unique<TmmAddExtraLinkTool>(eltStraight), false);
    TmmTopic* r2 = T(*host, "R2");
    TmmTopic* l1 = T(*host, "L1");
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, host->ViewportPointOf(r2));
    QTest::mouseMove(host->Viewport(), host->ViewportPointOf(l1));
    // With a source chosen, moving over another topic already records it as the possible target,
    // before the second click.
    QCOMPARE(host->Map->GetAddingExtraLink_MouseOverTopic(), l1);
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, host->ViewportPointOf(l1));
    // The line is stored with its source topic, R2, and refers to L1 as its target.
    QCOMPARE(LinkCount(r2), 1);
    TmmExtraLink* link = LinkOf(r2, 0);
    QCOMPARE(link->GetTargetTopic(), l1);
    // Cancelling the caption leaves it empty but does not cancel the line.
    QCOMPARE(link->GetCaption(), QString());
    QCOMPARE(link->GetLinkType(), eltStraight);
    QCOMPARE(host->Map->GetAddingExtraLink_SourceTopic(), nullptr);
    // One undo takes the whole line away again.
    QVERIFY(host->Map->Undo());
    QCOMPARE(LinkCount(r2), 0);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewLines)

#include "tst_mtMapViewLines.moc"
