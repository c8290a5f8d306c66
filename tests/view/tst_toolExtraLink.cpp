// Reshaping a selected relationship line on the map view with real mouse
// events: dragging a Bezier control point (one undo step, refused inside its
// own topic, Esc restores the picture), moving an end to another topic, and
// the cursor over the grab points of a straight line.

#include "ViewTestHost.h"

#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mtCommandU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "view/base/mtCursorsU.h"
#include "view/tools/mmExtraLinkTools.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

std::unique_ptr<THost> MakeExtraLinkHost()
{
    return THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(1000, 700));
}

using ViewTest::T;

// A new line from aFrom to aTo, selected, with the edit tool current.
TmmExtraLink* AddSelectedLink(THost& aHost, TmmTopic* aFrom, TmmTopic* aTo, TmmExtraLinkType aType)
{
    aHost.Map->ExecuteCommand(std::make_unique<TmmAddExtraLinkCmd>(aFrom, aTo, QString(), tdtNone, aType));
    auto* link = static_cast<TmmExtraLink*>(aFrom->GetExtraLinks()->Last());
    {
        TmtUpdateScope scope(aHost.Map.get());
        aHost.Map->SelectSingleGlyph(link);
    }
    aHost.View->SwitchTool(std::make_unique<TmmEditExtraLinkTool>(), true);
    QApplication::processEvents();
    return link;
}

QPoint ViewportPoint(THost& aHost, const TFloatPoint& p)
{
    const float z = aHost.View->ZoomRate();
    return aHost.Canvas()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(p.X, z), TmtHelperGeo::CanvasYToScreen(p.Y, z)));
}

void Move(THost& aHost, const QPoint& aPos, Qt::MouseButtons aButtons)
{
    QMouseEvent ev(
        QEvent::MouseMove, aPos, aHost.Viewport()->mapToGlobal(aPos), Qt::NoButton, aButtons, Qt::NoModifier);
    QApplication::sendEvent(aHost.Viewport(), &ev);
}

// Presses at aFrom and moves in steps to aTo, the left button held.
void PressAndDrag(THost& aHost, const QPoint& aFrom, const QPoint& aTo)
{
    QTest::mousePress(aHost.Viewport(), Qt::LeftButton, Qt::NoModifier, aFrom);
    for (int i = 1; i <= 4; ++i)
        Move(aHost, aFrom + (aTo - aFrom) * i / 4, Qt::LeftButton);
}

using ViewTest::UndoCount;

int GlyphCount(THost& aHost) { return int(aHost.Map->GetGlyphList()->Count()); }

// The buffer as drawn now equals a fresh full redraw of the map (no trace of
// an overlay left behind).
bool EqualsFreshRedraw(THost& aHost)
{
    const QImage now = aHost.View->PaintBuffer().Image().copy();
    aHost.View->FullDrawMindMap({ ustGlyphVisualPropModified }, false, false, false);
    return aHost.View->PaintBuffer().Image() == now;
}

bool Near(const TFloatPoint& a, const TFloatPoint& b, float aTolerance)
{
    return qAbs(a.X - b.X) <= aTolerance && qAbs(a.Y - b.Y) <= aTolerance;
}

} // namespace

class TestToolExtraLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlPointDragIsOneUndoStep();
    void controlPointIntoItsOwnTopicIsRefused();
    void escDuringControlPointDragRestoresThePicture();
    void controlPointDragShowsTheLineBeforeTheRelease();
    void endDraggedToAnotherTopicMovesThere();
    void endDroppedWhereItCannotGoStaysLoose();
    void straightLineCursorOverGrabPoints();
    void pressBesideTheLineLeavesLineMode();
};

void TestToolExtraLink::controlPointDragIsOneUndoStep()
{
    auto host = MakeExtraLinkHost();
    TmmExtraLink* link = AddSelectedLink(*host, T(*host, "R1"), T(*host, "L1"), eltBezier);
    const TFloatPoint before = link->GetSourceCtrlPoint();
    const int glyphs = GlyphCount(*host);
    const qsizetype undo = UndoCount(*host);
    const QPoint from = ViewportPoint(*host, before);
    PressAndDrag(*host, from, from + QPoint(24, 48));
    QVERIFY(dynamic_cast<TmmEditExtraLinkCtrlPointsTool*>(host->View->CurrentTool()));
    QCOMPARE(link->GetSourceCtrlPoint().X, before.X); // only the copy moves while dragging
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(24, 48));
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
    const float dpi = float(TmtHelperGeo::PixPerInchX());
    QVERIFY(Near(link->GetSourceCtrlPoint(), { before.X + 24 / dpi, before.Y + 48 / dpi }, 0.02f));
    QCOMPARE(UndoCount(*host), undo + 1);
    QCOMPARE(GlyphCount(*host), glyphs); // the dragging copy is gone
    QVERIFY(host->Map->Undo());
    QVERIFY(Near(link->GetSourceCtrlPoint(), before, 1e-4f));
}

void TestToolExtraLink::controlPointIntoItsOwnTopicIsRefused()
{
    auto host = MakeExtraLinkHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmExtraLink* link = AddSelectedLink(*host, r1, T(*host, "L1"), eltBezier);
    const TFloatPoint before = link->GetSourceCtrlPoint();
    const TFloatPoint beforeEnd = link->GetSourcePoint();
    const int glyphs = GlyphCount(*host);
    const qsizetype undo = UndoCount(*host);
    const QPoint from = ViewportPoint(*host, before);
    const QPoint into = host->ViewportPointOf(r1);
    PressAndDrag(*host, from, into);
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, into);
    QVERIFY(Near(link->GetSourceCtrlPoint(), before, 1e-4f));
    QVERIFY(Near(link->GetSourcePoint(), beforeEnd, 1e-4f));
    QCOMPARE(UndoCount(*host), undo);
    QCOMPARE(GlyphCount(*host), glyphs);
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
}

void TestToolExtraLink::escDuringControlPointDragRestoresThePicture()
{
    auto host = MakeExtraLinkHost();
    TmmExtraLink* link = AddSelectedLink(*host, T(*host, "R1"), T(*host, "L1"), eltBezier);
    const TFloatPoint before = link->GetTargetCtrlPoint();
    const int glyphs = GlyphCount(*host);
    const QImage picture = host->View->PaintBuffer().Image().copy();
    const QPoint from = ViewportPoint(*host, before);
    PressAndDrag(*host, from, from + QPoint(-30, 60));
    QVERIFY(dynamic_cast<TmmEditExtraLinkCtrlPointsTool*>(host->View->CurrentTool()));
    QVERIFY(host->View->PaintBuffer().Image() != picture);
    host->Viewport()->grab().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("tst_toolExtraLink_ctrlpoint.png")));
    QTest::keyClick(host->Canvas(), Qt::Key_Escape);
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
    QVERIFY(Near(link->GetTargetCtrlPoint(), before, 1e-4f));
    QCOMPARE(GlyphCount(*host), glyphs); // the dragging copy is gone
}

// While a control point is dragged, its handle and the reshaped line are on
// screen where the mouse is, before the button is released.
void TestToolExtraLink::controlPointDragShowsTheLineBeforeTheRelease()
{
    auto host = MakeExtraLinkHost();
    TmmExtraLink* link = AddSelectedLink(*host, T(*host, "R1"), T(*host, "L1"), eltBezier);
    const QPoint from = ViewportPoint(*host, link->GetSourceCtrlPoint());
    const QPoint to = from + QPoint(40, 70);
    const QColor before = host->Viewport()->grab().toImage().pixelColor(to);
    PressAndDrag(*host, from, to);
    QApplication::processEvents();
    const QImage shown = host->Viewport()->grab().toImage();
    shown.save(QDir(QCoreApplication::applicationDirPath())
                   .filePath(QStringLiteral("tst_toolExtraLink_preview.png")));
    // The handle of the dragged point: a red square centred on the mouse.
    QCOMPARE(shown.pixelColor(to), QColor(Qt::red));
    QVERIFY(before != QColor(Qt::red));
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(EqualsFreshRedraw(*host));
}

void TestToolExtraLink::endDraggedToAnotherTopicMovesThere()
{
    auto host = MakeExtraLinkHost();
    TmmTopic* r2 = T(*host, "R2");
    TmmTopic* r3 = T(*host, "R3");
    TmmExtraLink* link = AddSelectedLink(*host, T(*host, "R1"), r2, eltStraight);
    const qsizetype undo = UndoCount(*host);
    const QPoint from = ViewportPoint(*host, link->GetTargetPoint());
    const QPoint to = host->ViewportPointOf(r3);
    PressAndDrag(*host, from, to);
    QVERIFY(dynamic_cast<TmmEditExtraLinkEndPointsTool*>(host->View->CurrentTool()));
    QCOMPARE(host->Map->GetAddingExtraLink_MouseOverTopic(), r3);
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(link->GetTargetTopic(), r3);
    QCOMPARE(UndoCount(*host), undo + 1);
    QVERIFY(!host->Map->GetAddingExtraLink_SourceTopic());
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
    QVERIFY(host->Map->Undo());
    QCOMPARE(link->GetTargetTopic(), r2);
}

void TestToolExtraLink::endDroppedWhereItCannotGoStaysLoose()
{
    auto host = MakeExtraLinkHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* r2 = T(*host, "R2");
    TmmExtraLink* link = AddSelectedLink(*host, r1, r2, eltStraight);
    const qsizetype undo = UndoCount(*host);
    const QPoint from = ViewportPoint(*host, link->GetTargetPoint());
    // The fixed end's own topic cannot take the loose end.
    const QPoint onSource = host->ViewportPointOf(r1);
    PressAndDrag(*host, from, onSource);
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, onSource);
    QVERIFY(dynamic_cast<TmmEditExtraLinkEndPointsTool*>(host->View->CurrentTool()));
    QCOMPARE(link->GetTargetTopic(), r2);
    QCOMPARE(UndoCount(*host), undo);
    // Esc gives the line back unchanged, with no trace of the loose end.
    QTest::keyClick(host->Canvas(), Qt::Key_Escape);
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
    QVERIFY(!host->Map->GetAddingExtraLink_SourceTopic());
    QCOMPARE(link->GetTargetTopic(), r2);
    QVERIFY(EqualsFreshRedraw(*host));
}

void TestToolExtraLink::straightLineCursorOverGrabPoints()
{
    auto host = MakeExtraLinkHost();
    TmmExtraLink* link = AddSelectedLink(*host, T(*host, "R1"), T(*host, "L1"), eltStraight);
    Move(*host, ViewportPoint(*host, link->GetSourcePoint()), Qt::NoButton);
    QCOMPARE(host->Viewport()->cursor().shape(), TmtCursors::Get(crDragLinePoint).shape());
    QVERIFY(host->Viewport()->cursor().shape() != Qt::ArrowCursor);
    // Where a curve would have its control point: one inch from the source
    // towards the target on both axes.
    const TFloatPoint s = link->GetSourcePoint();
    const TFloatPoint t = link->GetTargetPoint();
    const TFloatPoint ctrl { s.X + (t.X > s.X ? 1.0f : -1.0f), s.Y + (t.Y > s.Y ? 1.0f : -1.0f) };
    Move(*host, ViewportPoint(*host, ctrl), Qt::NoButton);
    QCOMPARE(host->Viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestToolExtraLink::pressBesideTheLineLeavesLineMode()
{
    auto host = MakeExtraLinkHost();
    TmmTopic* r3 = T(*host, "R3");
    AddSelectedLink(*host, T(*host, "R1"), T(*host, "L1"), eltBezier);
    // The press selects the topic it hit, as in the select tool.
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, host->ViewportPointOf(r3));
    QVERIFY(!host->Map->GetSelectedExtraLink());
    QCOMPARE(host->Map->LastSelectedTopic(), r3);
    QVERIFY(!dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
}

BRC_TEST_MAIN_WIDGETS(TestToolExtraLink)

#include "tst_toolExtraLink.moc"
