// Drag-move of topics on the map view through real mouse events: shifting a
// branch by its spacing, drops that must change nothing, and undo.

#include "ViewTestHost.h"

#include "model/commands/mtCommandU.h"
#include "view/tools/mmTopicMoveDragTool.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QApplication>
#include <QMouseEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Drives the map view with synthetic mouse presses, held moves and releases, then reads the result
// back from the model. Each test builds its own host, looks topics up by caption, notes positions
// or the undo count where it needs them, and compares after the drop. Most go through Drag; the
// first test sends the events one by one to look at the active tool and the shift in mid-drag.
std::unique_ptr<THost> MakeDragHost() { return THost::Create(ViewTest::BuildMap(3, 2, 2), QSize(1000, 700)); }

using ViewTest::T;

using ViewTest::MoveHeld;

// Presses on aFrom, drags in steps to aTo and releases there.
void Drag(THost& aHost, const QPoint& aFrom, const QPoint& aTo, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QTest::mousePress(aHost.Viewport(), Qt::LeftButton, Qt::NoModifier, aFrom);
    // The product is taken before the division, so rounding does not add up and the last step
    // lands exactly on aTo. A drag by (-48, 0) moves to -12, -24, -36 and -48.
    for (int i = 1; i <= 4; ++i)
        MoveHeld(aHost, aFrom + (aTo - aFrom) * i / 4, Qt::LeftButton);
    // The modifiers count at the drop only; the press and the moves are sent without them.
    QTest::mouseRelease(aHost.Viewport(), Qt::LeftButton, aMods, aTo);
}

using ViewTest::UndoCount;

} // namespace

class TestMtMapViewDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragHandsOverAndReturns();
    void leftTopicDraggedLeftGrowsItsDistance();
    void dropOnCurrentParentChangesNothing();
    void dropOnOwnDescendantNeverReparents();
    void floatingRootMovesByTheShift();
};

void TestMtMapViewDrag::dragHandsOverAndReturns()
{
    auto host = MakeDragHost();
    TmmTopic* r1 = T(*host, "R1");
    const QPoint p = host->ViewportPointOf(r1);
    QTest::mousePress(host->Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // The select tool has the press; a held move of 15 pixels is already enough for the move tool
    // to take over.
    MoveHeld(*host, p + QPoint(0, 15), Qt::LeftButton);
    QVERIFY(dynamic_cast<TmmTopicMoveDragTool*>(host->View->CurrentTool()));
    MoveHeld(*host, p + QPoint(0, 25), Qt::LeftButton);
    // The shift is measured from the press point, so it is 25 here and not the 10 pixels since the
    // previous move.
    QCOMPARE(host->Map->GetDragYShift(), 25);
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(0, 25));
    QVERIFY(dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool()));
    QCOMPARE(host->Map->GetDragXShift(), 0);
    QCOMPARE(host->Map->GetDragYShift(), 0);
}

void TestMtMapViewDrag::leftTopicDraggedLeftGrowsItsDistance()
{
    auto host = MakeDragHost();
    TmmTopic* l1 = T(*host, "L1");
    TmmTopic* root = host->Map->GetRootTopic();
    // L1 lies left of the root, so the gap runs from its right edge to the root's left edge.
    const float gapBefore = root->GetRectF().Left - l1->GetRectF().Right;
    const float spacingBefore = l1->GetExtraParentSpacing();
    const qsizetype undo = UndoCount(*host);
    const QPoint p = host->ViewportPointOf(l1);
    Drag(*host, p, p - QPoint(48, 0));
    QCOMPARE(UndoCount(*host), undo + 1);
    QCOMPARE(l1->GetParentTopic(), root);
    // 48 pixels to the left must add 0.5 to the spacing, which is 96 pixels to one map unit; the
    // tolerance absorbs pixel rounding.
    QVERIFY(qAbs(l1->GetExtraParentSpacing() - spacingBefore - 0.5f) < 0.02f);
    QVERIFY(root->GetRectF().Left - l1->GetRectF().Right > gapBefore + 0.4f);
    // One undo step restores it.
    QVERIFY(host->Map->Undo());
    QVERIFY(qAbs(l1->GetExtraParentSpacing() - spacingBefore) < 0.001f);
    QVERIFY(qAbs(root->GetRectF().Left - l1->GetRectF().Right - gapBefore) < 0.01f);
}

void TestMtMapViewDrag::dropOnCurrentParentChangesNothing()
{
    auto host = MakeDragHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* child = T(*host, "R1.1");
    {
        // The inner block ends the update scope before the first mouse event is sent.
        TmtUpdateScope scope(host->Map.get());
        host->Map->SelectSingleGlyph(child);
    }
    const TFloatRect before = child->GetRectF();
    const qsizetype undo = UndoCount(*host);
    Drag(*host, host->ViewportPointOf(child), host->ViewportPointOf(r1));
    // An equal undo count shows that the drop did not even record an empty command.
    QCOMPARE(UndoCount(*host), undo);
    QCOMPARE(child->GetParentTopic(), r1);
    QCOMPARE(child->GetRectF().Left, before.Left);
    QCOMPARE(child->GetRectF().Top, before.Top);
}

void TestMtMapViewDrag::dropOnOwnDescendantNeverReparents()
{
    auto host = MakeDragHost();
    TmmTopic* r2 = T(*host, "R2");
    TmmTopic* grandChild = T(*host, "R2.2");
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->SelectSingleGlyph(r2);
    }
    Drag(*host, host->ViewportPointOf(r2), host->ViewportPointOf(grandChild));
    // Both links are checked, because a reparenting here would make a topic its own ancestor.
    QCOMPARE(r2->GetParentTopic(), host->Map->GetRootTopic());
    QCOMPARE(grandChild->GetParentTopic(), r2);
}

void TestMtMapViewDrag::floatingRootMovesByTheShift()
{
    auto host = MakeDragHost();
    TmmTopic* root = host->Map->GetRootTopic();
    {
        TmtUpdateScope scope(host->Map.get());
        host->Map->SelectSingleGlyph(root);
    }
    const TFloatRect before = root->GetRectF();
    const qsizetype undo = UndoCount(*host);
    const QPoint p = host->ViewportPointOf(root);
    Drag(*host, p, p + QPoint(0, 96));
    QCOMPARE(UndoCount(*host), undo + 1);
    // At 96 pixels to the unit, the drag by 96 pixels moves the top edge by 1.0.
    QVERIFY(qAbs(root->GetRectF().Top - before.Top - 1.0f) < 0.02f);
    QVERIFY(host->Map->Undo());
    QVERIFY(qAbs(root->GetRectF().Top - before.Top) < 0.001f);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewDrag)

#include "tst_mtMapViewDrag.moc"
