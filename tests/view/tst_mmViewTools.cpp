// The tools of the map canvas driven through real mouse and key events: the
// tool protocol, the select tool and the pan tool.

#include "ViewTestHost.h"

#include "model/glyphs/TmmExtraLink.h"
#include "platform/mtExceptions.h"
#include "view/base/mtViewKeysU.h"
#include "view/tools/mmEditingToolsU.h"
#include "view/tools/mmPanMMViewToolU.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QScrollBar>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// The host's map with R1..R3 on the right (each with three sub-topics) and
// L1, L2 on the left.
std::unique_ptr<THost> MakeHost() { return THost::Create(ViewTest::BuildMap(3, 2, 3), QSize(1000, 700)); }

using ViewTest::T;

using ViewTest::Select;

// Gives the texts of the selected topics in one string for comparing, such as "R1,R2". Other
// selected glyphs are left out by the cast, and an empty selection gives an empty string.
QString SelectedNames(THost& aHost)
{
    QStringList names;
    for (TmtGlyph* g : *aHost.Map->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g))
            names << t->GetText().join(QLatin1Char(' '));
    // Sorting makes the result independent of the order in which topics were selected, so expected
    // strings must list their names in sorted order.
    names.sort();
    return names.join(QLatin1Char(','));
}

// A viewport point on the page where no glyph is (left of the page's content).
QPoint EmptyCanvasPoint(THost& aHost)
{
    const QPoint p = aHost.ViewportPointOf(aHost.Map->GetRootTopic());
    // The x is 420 pixels left of the root's point but never under 5: a root at x 500 gives 80,
    // one at x 300 gives 5. The y is fixed near the top edge.
    return QPoint(std::max(5, p.x() - 420), 8);
}

// Leaves the button down, so a test can look at the state between press and release. The caller
// ends it with Release, using the same button.
void Press(THost& aHost, const QPoint& aPos, Qt::MouseButton aButton = Qt::LeftButton,
    Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QTest::mousePress(aHost.Viewport(), aButton, aMods, aPos);
}

void Release(THost& aHost, const QPoint& aPos, Qt::MouseButton aButton = Qt::LeftButton,
    Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QTest::mouseRelease(aHost.Viewport(), aButton, aMods, aPos);
}

// Press and release come at one point with no move between, so a click never turns into a drag.
void Click(THost& aHost, const QPoint& aPos, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    Press(aHost, aPos, Qt::LeftButton, aMods);
    Release(aHost, aPos, Qt::LeftButton, aMods);
}

using ViewTest::MoveHeld;

// Keys go to the canvas itself, while the mouse helpers send to its viewport.
void Key(THost& aHost, Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QTest::keyClick(aHost.Canvas(), aKey, aMods);
}

} // namespace

// Each test makes its own host, so no selection, tool or scroll position carries over to the next.
// For keyTable that means a new host for each data row.
class TestMMViewTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pressCounts();
    void switchingToNoToolOrTheSameToolFails();
    void newToolInheritsThePressState();
    void controllerToolKinds();
    void keyTable_data();
    void keyTable();
    void tabOnRightLeafInsertsSubTopic();
    void altUpOnFirstRightChildChangesNothing();
    void altDownMovesAfterNextSibling();
    void shiftAltDigitExpandsLevels();
    void ctrlClickAddsAtPressRemovesAtRelease();
    void clickOnFoldingButtonToggles();
    void rubberBandSelectsTopics();
    void rubberBandOverLinesOnlyHandsOverToLineTool();
    void holdOnEmptyCanvasStartsPanning();
    void moveCancelsHoldToPan();
    void rightDragPansAndReturns();
    void panModeStaysUntilEsc();
};

// The press count belongs to the glyph under the press: two clicks on R1 give 2, a click on R2
// starts again at 1, and a click on empty canvas gives 0 and no glyph.
void TestMMViewTools::pressCounts()
{
    auto host = MakeHost();
    const QPoint r1 = host->ViewportPointOf(T(*host, "R1"));
    const QPoint r2 = host->ViewportPointOf(T(*host, "R2"));
    Click(*host, r1);
    Click(*host, r1);
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownTimes(), 2);
    Click(*host, r2);
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownTimes(), 1);
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownGlyph(), T(*host, "R2"));
    Click(*host, EmptyCanvasPoint(*host));
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownTimes(), 0);
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownGlyph(), nullptr);
}

void TestMMViewTools::switchingToNoToolOrTheSameToolFails()
{
    auto host = MakeHost();
    TmtDrawingTool* current = host->View->CurrentTool();
    // The first pass hands over a null tool, the second the tool that is already current. Both
    // must raise the assertion and leave the current tool in place.
    for (bool same : { false, true }) {
        try {
            host->View->SwitchTool(std::unique_ptr<TmtDrawingTool>(same ? current : nullptr), true);
            // Reached when SwitchTool returns without throwing. QFAIL records the failure and
            // leaves the test, so the comparison after the catch is not run.
            QFAIL("the switch was taken");
        } catch (const EAssertionFailed& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Assertion failure")));
        }
        QCOMPARE(host->View->CurrentTool(), current);
    }
}

// Builds up a distinct press history on the select tool, switches in the middle of a left press,
// and checks which parts of that history the new tool takes over.
void TestMMViewTools::newToolInheritsThePressState()
{
    auto host = MakeHost();
    TmmTopic* r1 = T(*host, "R1");
    const QPoint p = host->ViewportPointOf(r1);
    // R1 has to be selected before the left press, or the was-selected flag would be false already
    // and its check after the switch would prove nothing.
    Select(*host, r1);
    QTest::mouseMove(host->Viewport(), p);
    // The right click fills the right button's down and up glyphs. The full left click after it
    // fills the left up glyph, and the last press leaves the left button held during the switch.
    Press(*host, p, Qt::RightButton);
    Release(*host, p, Qt::RightButton);
    Press(*host, p);
    Release(*host, p);
    Press(*host, p);
    const TmtDrawingTool* old = host->View->CurrentTool();
    // The values are copied out now because the view replaces the old tool in the switch. After
    // it, the old pointer serves for an address comparison and is not followed.
    const TPoint down = old->LeftBtnDownPoint();
    const TFloatPoint downF = old->LeftBtnDownPointF();
    const int downTimes = old->LeftBtnDownTimes();
    const int upTimes = old->LeftBtnUpTimes();
    const uint32_t tick = old->LastMouseMoveTickCnt();
    // Both flags must be true here, so that finding them false on the new tool shows they were not
    // handed over.
    QVERIFY(old->LeftButtonWasDown());
    QVERIFY(old->GlyphWasSelectedWhenLeftBtnDown());

    host->View->SwitchTool(std::make_unique<TmmPanMMViewTool>(false), true);
    const TmtDrawingTool* now = host->View->CurrentTool();
    // The new tool is allocated while the old one still exists, so the two addresses cannot
    // coincide by reuse.
    QVERIFY(now != old);
    QCOMPARE(now->LeftBtnDownGlyph(), r1);
    QCOMPARE(now->LeftBtnUpGlyph(), r1);
    QCOMPARE(now->RightBtnDownGlyph(), r1);
    QCOMPARE(now->RightBtnUpGlyph(), r1);
    QCOMPARE(now->MouseOverGlyph(), r1);
    QCOMPARE(now->LeftBtnDownPoint().X, down.X);
    QCOMPARE(now->LeftBtnDownPoint().Y, down.Y);
    QCOMPARE(now->LeftBtnDownPointF().X, downF.X);
    QCOMPARE(now->LeftBtnDownPointF().Y, downF.Y);
    QCOMPARE(now->LeftBtnDownTimes(), downTimes);
    QCOMPARE(now->LeftBtnUpTimes(), upTimes);
    QCOMPARE(now->LastMouseMoveTickCnt(), tick);
    // Not handed over: the was-selected flags, the button-down flag and the areas.
    QVERIFY(!now->LeftButtonWasDown());
    QVERIFY(!now->GlyphWasSelectedWhenLeftBtnDown());
    QCOMPARE(now->LeftBtnUpArea(), tapNone);
    // Ends the press begun before the switch; this release goes to the pan tool.
    Release(*host, p);
}

// Switches tools by kind through the IMMView interface, where the tests with a ready-made tool
// object call the view directly.
void TestMMViewTools::controllerToolKinds()
{
    auto host = MakeHost();
    IMMView* view = host->View;
    QCOMPARE(view->CurrentToolKind(), vtkSelect);
    view->SwitchTool(vtkAddExtraLink, eltCurved, true);
    QCOMPARE(view->CurrentToolKind(), vtkAddExtraLink);
    // The cast relies on the kind check just before it: a failed QCOMPARE leaves the test, so a
    // tool of another type does not get here.
    QCOMPARE(static_cast<TmmAddExtraLinkTool*>(host->View->CurrentTool())->LinkType(), eltCurved);
    // Esc leaves the link tool and brings the select tool back.
    Key(*host, Qt::Key_Escape);
    QCOMPARE(view->CurrentToolKind(), vtkSelect);
    view->SwitchTool(vtkInsertFloatTopic, eltStraight, true);
    QCOMPARE(view->CurrentToolKind(), vtkInsertFloatTopic);
}

// Each row names the topic selected at the start, the key with its modifiers as plain ints, and
// the selection expected afterwards in the form SelectedNames gives.
void TestMMViewTools::keyTable_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("expected");
    const int none = Qt::NoModifier;
    QTest::newRow("Down") << "R1" << int(Qt::Key_Down) << none << "R2";
    // The keypad modifier makes no difference: the arrow acts as it does without it.
    QTest::newRow("keypad Down") << "R1" << int(Qt::Key_Down) << int(Qt::KeypadModifier) << "R2";
    // A combination the table lacks must leave the selection as it was, so the expected name
    // equals the start.
    QTest::newRow("Ctrl+Down is not in the table")
        << "R1" << int(Qt::Key_Down) << int(Qt::ControlModifier) << "R1";
    QTest::newRow("Up") << "R2" << int(Qt::Key_Up) << none << "R1";
    // R2 has three sub-topics, and the middle one is nearest to it, so the first child R2.1 is not
    // the one chosen.
    QTest::newRow("Right to the nearest child") << "R2" << int(Qt::Key_Right) << none << "R2.2";
    QTest::newRow("Left to the parent") << "R2.2" << int(Qt::Key_Left) << none << "R2";
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift.
    QTest::newRow("Shift+Tab to the parent")
        << "R2.2" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "R2";
    QTest::newRow("Home") << "R3" << int(Qt::Key_Home) << none << "R1";
    QTest::newRow("End") << "R1" << int(Qt::Key_End) << none << "R3";
    QTest::newRow("Shift+Down extends") << "R1" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "R1,R2";
    // The extension takes in the topics between as well: from R1 to R3 it selects R2 too.
    QTest::newRow("Shift+End extends to the last")
        << "R1" << int(Qt::Key_End) << int(Qt::ShiftModifier) << "R1,R2,R3";
    QTest::newRow("Alt+Shift+Down is not in the table")
        << "R1" << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::ShiftModifier) << "R1";
}

void TestMMViewTools::keyTable()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, expected);
    auto host = MakeHost();
    Select(*host, FindTopic(*host->Map, start));
    host->Canvas()->setFocus();
    // The ints from the data row are turned back into Qt's key and modifier types here.
    Key(*host, Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(SelectedNames(*host), expected);
}

void TestMMViewTools::tabOnRightLeafInsertsSubTopic()
{
    auto host = MakeHost();
    TmmTopic* leaf = T(*host, "R1.2");
    QVERIFY(!leaf->HasChild(false));
    Select(*host, leaf);
    Key(*host, Qt::Key_Tab);
    QCOMPARE(leaf->GetChildCount(false), 1);
    // The new sub-topic becomes the selected one, so a following key would act on it and not on
    // the former leaf.
    QCOMPARE(host->Map->LastSelectedTopic(), leaf->GetFirstChild());
    // A widget has focus only in an active window. Where the platform does not activate the test
    // window, the second condition lets the check pass.
    QVERIFY(host->Canvas()->hasFocus() || !host->Window->isActiveWindow());
}

void TestMMViewTools::altUpOnFirstRightChildChangesNothing()
{
    auto host = MakeHost();
    TmmTopic* root = host->Map->GetRootTopic();
    TmmTopic* first = T(*host, "R1");
    QCOMPARE(root->GetFirstChild(), first);
    // The position is kept as well as the order, so a move that restores the order but shifts the
    // layout would still fail.
    const float top = first->GetTop();
    Select(*host, first);
    Key(*host, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(root->GetFirstChild(), first);
    QCOMPARE(first->GetNextSibling(), T(*host, "R2"));
    QCOMPARE(first->GetTop(), top);
}

// The order R1, R2, R3 becomes R2, R1, R3. R1 stays selected, which is why the view's move up then
// puts that same topic back in front.
void TestMMViewTools::altDownMovesAfterNextSibling()
{
    auto host = MakeHost();
    TmmTopic* r1 = T(*host, "R1");
    Select(*host, r1);
    Key(*host, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(host->Map->GetRootTopic()->GetFirstChild(), T(*host, "R2"));
    QCOMPARE(T(*host, "R2")->GetNextSibling(), r1);
    QVERIFY(host->View->MoveUpSelectedTopic()); // the view's move runs the same handler
    QCOMPARE(host->Map->GetRootTopic()->GetFirstChild(), r1);
}

void TestMMViewTools::shiftAltDigitExpandsLevels()
{
    auto host = MakeHost();
    TmmTopic* top = T(*host, "R3");
    // A single line of descent: chain[0] is R3 and chain[n] is the topic n levels below it, D1 to
    // D6, so an index can be read as a level.
    std::vector<TmmTopic*> chain { top };
    for (int i = 0; i < 6; ++i)
        chain.push_back(
            ViewTest::AddChild(*host->Map, chain.back(), msRight, QStringLiteral("D%1").arg(i + 1)));
    {
        TmtUpdateScope scope(host->Map.get());
        // Folds R3 and D1 to D5. D6 has no child and is passed over. With every link folded, a
        // topic seen later must have been opened by the key.
        for (TmmTopic* t : chain)
            if (t->HasChild(false))
                t->SetIsExpanded(false);
    }
    QVERIFY(!chain[1]->GetIsVisible());
    Select(*host, top);
    Key(*host, Qt::Key_3, Qt::ShiftModifier | Qt::AltModifier);
    QVERIFY(!chain[1]->GetIsVisible()); // 3 is not one of the digits
    Key(*host, Qt::Key_Dollar, Qt::ShiftModifier | Qt::AltModifier); // Shift+4 on the US layout
    // Levels 1 to 4 show once R3, D1, D2 and D3 are open. D4 stays folded, so chain[5], which is
    // D5, must remain hidden.
    for (int level = 1; level <= 4; ++level)
        QVERIFY2(chain[size_t(level)]->GetIsVisible(), qPrintable(QString::number(level)));
    QVERIFY(!chain[5]->GetIsVisible());
}

// With Ctrl held, an unselected topic joins the selection at the press, but a selected one leaves
// it at the release. The checks between press and release tell the two apart.
void TestMMViewTools::ctrlClickAddsAtPressRemovesAtRelease()
{
    auto host = MakeHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* r2 = T(*host, "R2");
    Select(*host, r1);
    const QPoint p2 = host->ViewportPointOf(r2);
    Press(*host, p2, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R1,R2"));
    Release(*host, p2, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R1,R2"));
    const QPoint p1 = host->ViewportPointOf(r1);
    Press(*host, p1, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R1,R2"));
    Release(*host, p1, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R2"));
    // A plain click on one of several selected topics selects it alone at the release.
    Press(*host, p1, Qt::LeftButton, Qt::ControlModifier);
    Release(*host, p1, Qt::LeftButton, Qt::ControlModifier);
    // Both topics are selected again at this point. The plain press must keep them both; narrowing
    // to R2 waits for the release.
    Press(*host, p2);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R1,R2"));
    Release(*host, p2);
    QCOMPARE(SelectedNames(*host), QStringLiteral("R2"));
}

void TestMMViewTools::clickOnFoldingButtonToggles()
{
    auto host = MakeHost();
    TmmTopic* r2 = T(*host, "R2");
    const TFloatRect f = r2->GetFoldingRectF();
    const float z = host->View->ZoomRate();
    // The middle of the folding button goes from page inches to page pixels by the zoom rate, then
    // to viewport coordinates. The point is worked out once, so the second click relies on the
    // button staying there after folding.
    const QPoint p
        = host->Canvas()->PageToViewport(QPoint(TmtHelperGeo::CanvasXToScreen((f.Left + f.Right) / 2, z),
            TmtHelperGeo::CanvasYToScreen((f.Top + f.Bottom) / 2, z)));
    QVERIFY(r2->GetIsExpanded());
    Click(*host, p);
    QVERIFY(!r2->GetIsExpanded());
    QVERIFY(!T(*host, "R2.1")->GetIsVisible());
    Click(*host, p);
    QVERIFY(r2->GetIsExpanded());
}

void TestMMViewTools::rubberBandSelectsTopics()
{
    auto host = MakeHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* r2 = T(*host, "R2");
    // The band runs from above and left of R1 to just past R2's point. It must start where no
    // glyph is, which the null glyph check after the press confirms.
    const QPoint a = host->ViewportPointOf(r1) - QPoint(40, 30);
    const QPoint b = host->ViewportPointOf(r2) + QPoint(20, 20);
    Press(*host, a);
    QCOMPARE(host->View->CurrentTool()->LeftBtnDownGlyph(), nullptr);
    MoveHeld(*host, b, Qt::LeftButton);
    // The band exists while the button is held, and the release must clear it as well as select
    // what it covers.
    QVERIFY(!host->Map->IsSelectionRectEmpty());
    Release(*host, b);
    QVERIFY(host->Map->IsSelectionRectEmpty());
    QVERIFY(r1->GetIsSelected());
    QVERIFY(r2->GetIsSelected());
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
}

// When the band touches a link but no topic, the link is selected and its editing tool takes over,
// whereas a band over topics keeps the select tool.
void TestMMViewTools::rubberBandOverLinesOnlyHandsOverToLineTool()
{
    auto host = MakeHost();
    TmmTopic* from = T(*host, "L1");
    TmmTopic* to = T(*host, "R3.2");
    {
        TmtUpdateScope scope(host->Map.get());
        auto* line = new TmmExtraLink(host->Map.get());
        line->SetSourceGlyph(from);
        line->SetTargetGlyph(to);
        from->AddExtraLink(line);
        to->AddExtraLink(line);
        // A straight link between the two centres lets the search below find points of the line by
        // plain interpolation.
        line->SetLinkType(eltStraight);
        line->SetSourcePoint(from->GetCenterPoint());
        line->SetTargetPoint(to->GetCenterPoint());
    }
    // A small band around a point of the line that no topic touches.
    const QPoint s = host->ViewportPointOf(from);
    const QPoint t = host->ViewportPointOf(to);
    const float z = host->View->ZoomRate();
    // Turns the 12 x 12 pixel square around a viewport point into page inches. Its half size of 6
    // must match the drag below, or the search would test another area than the band covers.
    auto bandOf = [&](const QPoint& aCentre) {
        const QPoint a = host->Canvas()->ViewportToPage(aCentre - QPoint(6, 6));
        const QPoint b = host->Canvas()->ViewportToPage(aCentre + QPoint(6, 6));
        const TFloatPoint fa = TmtHelperGeo::ScreenToInch(z, a.x(), a.y());
        const TFloatPoint fb = TmtHelperGeo::ScreenToInch(z, b.x(), b.y());
        return TFloatRect { fa.X, fa.Y, fb.X, fb.Y };
    };
    QPoint onLine;
    // Steps along the middle part of the line, away from the topics at its ends, and stops at the
    // first band free of topics. From (200,100) to (600,300), f = 0.2 gives (280,140). A null
    // point means none was found yet.
    for (double f = 0.2; f < 0.8 && onLine.isNull(); f += 0.05) {
        const QPoint c = s + (t - s) * f;
        if (!host->Map->GetTopicIntersectWithRect(bandOf(c)))
            onLine = c;
    }
    QVERIFY(!onLine.isNull());
    Press(*host, onLine - QPoint(6, 6));
    MoveHeld(*host, onLine + QPoint(6, 6), Qt::LeftButton);
    Release(*host, onLine + QPoint(6, 6));
    // The selected link shows that the band met the line; the next check shows that the tool
    // changed with it.
    QVERIFY(host->Map->GetSelectedExtraLink() != nullptr);
    QVERIFY(dynamic_cast<TmmEditExtraLinkTool*>(host->View->CurrentTool()));
}

void TestMMViewTools::holdOnEmptyCanvasStartsPanning()
{
    auto host = MakeHost();
    const QPoint p = EmptyCanvasPoint(*host);
    Press(*host, p);
    auto* select = dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool());
    QVERIFY(select && select->IsHoldTimerArmed());
    // Runs the event loop until the hold timer swaps the tool, for at most two seconds. The select
    // pointer is not used from here on, since its tool may be gone.
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<TmmPanMMViewTool*>(host->View->CurrentTool()), 2000);
    auto* pan = static_cast<TmmPanMMViewTool*>(host->View->CurrentTool());
    // Panning begun by a hold is temporary: this flag is what makes the release below bring the
    // select tool back.
    QVERIFY(pan->ReturnToSelectToolOnRelease());
    // The pan tool starts from the original press, in page pixels, though it did not exist when
    // the button went down.
    QCOMPARE(pan->LeftBtnDownPoint().X, host->Canvas()->ViewportToPage(p).x());
    Release(*host, p);
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
}

void TestMMViewTools::moveCancelsHoldToPan()
{
    auto host = MakeHost();
    const QPoint p = EmptyCanvasPoint(*host);
    Press(*host, p);
    // One pixel of movement is enough to disarm the timer.
    MoveHeld(*host, p + QPoint(1, 1), Qt::LeftButton);
    auto* select = dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool());
    QVERIFY(select && !select->IsHoldTimerArmed());
    // Waits past the hold time with the button still down, so a timer left running would have
    // switched the tool by now.
    QTest::qWait(TmmTopicSelectTool::HoldToPanMs + 150);
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
    Release(*host, p + QPoint(1, 1));
}

void TestMMViewTools::rightDragPansAndReturns()
{
    auto host = MakeHost();
    host->View->SetZoomRate(2.0f);
    // The new zoom changes the page size; pending events are handled before the scroll bars'
    // ranges are read.
    QApplication::processEvents();
    QScrollBar* h = host->Canvas()->horizontalScrollBar();
    QScrollBar* v = host->Canvas()->verticalScrollBar();
    // Both bars start in the middle, so the view has room to scroll in either direction and the
    // ends do not cut the motion short.
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    const QPoint p = EmptyCanvasPoint(*host) + QPoint(0, 200);
    QVERIFY(!host->View->CurrentTool()->GetTopicAtPt(
        host->Map.get(), host->Canvas()->ViewportToPage(p).x(), host->Canvas()->ViewportToPage(p).y(), 2.0f));
    Press(*host, p, Qt::RightButton);
    MoveHeld(*host, p + QPoint(2, 0), Qt::RightButton); // within the drag tolerance
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
    MoveHeld(*host, p + QPoint(30, 0), Qt::RightButton);
    QVERIFY(dynamic_cast<TmmPanMMViewTool*>(host->View->CurrentTool()));
    // Read after the move that switched the tool. The next move still scrolls by the whole 30 and
    // 25 pixels from the press, so the switch itself must not have scrolled the view.
    const int h0 = h->value();
    const int v0 = v->value();
    MoveHeld(*host, p + QPoint(30, 25), Qt::RightButton);
    // The grabbed point follows the cursor: the view scrolled by the motion.
    QCOMPARE(h->value(), h0 - 30);
    QCOMPARE(v->value(), v0 - 25);
    Release(*host, p + QPoint(30, 25), Qt::RightButton);
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
}

void TestMMViewTools::panModeStaysUntilEsc()
{
    auto host = MakeHost();
    // Made with false, the pan tool outlasts a press and release, unlike the one a hold or a right
    // drag starts.
    host->View->SwitchTool(std::make_unique<TmmPanMMViewTool>(false), true);
    const QPoint p = EmptyCanvasPoint(*host);
    Press(*host, p);
    Release(*host, p);
    QVERIFY(dynamic_cast<TmmPanMMViewTool*>(host->View->CurrentTool()));
    Key(*host, Qt::Key_Escape);
    QCOMPARE(host->View->CurrentToolKind(), vtkSelect);
}

BRC_TEST_MAIN_WIDGETS(TestMMViewTools)
#include "tst_mmViewTools.moc"
