// The picture, icon and floating-topic tools on the map view, driven by real
// key and mouse events: picture resizing by keys and by dragging a border,
// icon selection at the ends of the row, placing and cancelling a floating
// topic.

#include "ViewTestHost.h"

#include "controller/mtAppViewsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mtCommandU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "platform/mtScreenDpi.h"
#include "view/tools/mmTopicEditTools.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Exercises four kinds of editing on one topic: resizing its picture, stepping an icon by a click,
// moving the icon selection with the arrow keys, and placing a floating topic. The resizedRect
// slot checks the pure geometry without a view. The others build a fresh host, mostly switch to
// the tool under test, and send key or mouse events to the canvas or its viewport. They then read
// back the model, the current tool and the undo count. Pictures are stored in pixels while the map
// is laid out in inches, so checks on mouse positions allow a pixel of rounding.
constexpr int PictureSize = 48;

// FindR1 carries a 48 x 48 picture (selected, with the picture tool current) and
// two icons.
std::unique_ptr<THost> MakePartsHost()
{
    auto map = ViewTest::BuildMap(2, 1, 0);
    TmmTopic* r1 = FindTopic(*map, QStringLiteral("R1"));
    {
        // The scope ends before ArrangeAll below, so the map is laid out only once the picture,
        // the icons and the selection are in place.
        TmtUpdateScope scope(map.get());
        auto img = std::make_unique<TmmTopicImage>();
        img->SetWidth(PictureSize);
        img->SetHeight(PictureSize);
        r1->SetImage(std::move(img));
        r1->EnsureIconListCreate();
        // Two icons give the indexes 0 and 1, which are the two ends iconSelectionStopsAtTheEnds
        // walks between.
        r1->GetIcons()->Add(new TmmIcon(igtFlag));
        r1->GetIcons()->Add(new TmmIcon(igtFlag));
        // Sizing comes after the picture and icons are added, so that the topic's size takes them
        // into account.
        r1->CalcSize(true, true);
        map->SelectSingleGlyph(r1);
    }
    ViewTest::ArrangeAll(*map);
    return THost::Create(std::move(map), QSize(1000, 700));
}

TmmTopic* FindR1(THost& aHost) { return FindTopic(*aHost.Map, QStringLiteral("R1")); }

using ViewTest::UndoCount;

// MakePartsHost only selects the topic; this marks its picture as selected and makes the picture
// tool current. Tests that work on the picture must call it before sending events.
void StartPictureTool(THost& aHost)
{
    FindR1(aHost)->SetIsImageSelected(true);
    aHost.View->SwitchTool(std::make_unique<TmmTopicImgEditTool>(), true);
}

// The viewport point of a map point (inches).
QPoint ViewportPointXY(THost& aHost, float X, float Y)
{
    // Inches become page pixels at the current zoom, then PageToViewport turns page positions into
    // viewport ones.
    const float z = aHost.View->ZoomRate();
    return aHost.Canvas()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(X, z), TmtHelperGeo::CanvasYToScreen(Y, z)));
}

using ViewTest::MoveHeldLeft;

// A whole drag from press to release. The moves land at quarters of the way, so 30 pixels are
// passed at 8, 15, 23 and 30 (QPoint rounds). The last move is exactly aTo, where the button is
// released.
void DragLeft(THost& aHost, const QPoint& aFrom, const QPoint& aTo)
{
    QTest::mousePress(aHost.Viewport(), Qt::LeftButton, Qt::NoModifier, aFrom);
    for (int i = 1; i <= 4; ++i)
        MoveHeldLeft(aHost, aFrom + (aTo - aFrom) * i / 4);
    QTest::mouseRelease(aHost.Viewport(), Qt::LeftButton, Qt::NoModifier, aTo);
}

// Counts floating topics too. The glyph list can hold other kinds of glyph, so the cast picks out
// the topics.
int TopicCount(THost& aHost)
{
    int n = 0;
    for (TmtGlyph* g : *aHost.Map->GetGlyphList())
        n += dynamic_cast<TmmTopic*>(g) != nullptr;
    return n;
}

} // namespace

// Each slot that needs a view makes its own host, so no selection, tool or undo history carries
// over from one test to the next. Qt Test feeds the rows of a slot ending in _data to the slot of
// the same name without the ending.
class TestToolTopicParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resizedRect_data();
    void resizedRect();
    void shiftArrowsResizePicture_data();
    void shiftArrowsResizePicture();
    void draggingARightBorderSetsTheWidth();
    void clickOnAnIconStepsIt();
    void borderDraggedPastTheOtherSideAppliesNothing();
    void iconSelectionStopsAtTheEnds();
    void floatingTopicToolPlacesOrCancels();
};

// Each row moves the grabbed part by dx and dy. In the first row the right border would land at 1
// - 0.95 = 0.05, narrower than the minimum, so it stops at 0.2.
void TestToolTopicParts::resizedRect_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<QRectF>("expected"); // left, top, right, bottom as x, y, width, height
    // The picture is (0, 0)-(1, 1) inch, the minimum 0.2 inch.
    QTest::newRow("right border shrunk below the minimum")
        << int(rpRightBorder) << -0.95f << 0.0f << QRectF(0, 0, 0.2, 1);
    // Left would be 0.9, leaving a width of 0.1, so it is held at 1 - 0.2 = 0.8.
    QTest::newRow("left border near the right") << int(rpLeftBorder) << 0.9f << 0.0f << QRectF(0.8, 0, 1, 1);
    // Once the border has passed the opposite one the minimum no longer holds it: left stays at
    // 1.5, greater than right.
    QTest::newRow("left border past the right turns round")
        << int(rpLeftBorder) << 1.5f << 0.0f << QRectF(1.5, 0, 1, 1);
    // Both axes are handled on their own: right grows to 1.5, while bottom would be 0.1 and is
    // held at 0.2.
    QTest::newRow("lower-right corner") << int(rpLowerRight) << 0.5f << -0.9f << QRectF(0, 0, 1.5, 0.2);
    QTest::newRow("upper-left corner") << int(rpUpperLeft) << -0.25f << 0.5f << QRectF(-0.25, 0.5, 1, 1);
    QTest::newRow("nothing grabbed") << int(rpNone) << 0.5f << 0.5f << QRectF(0, 0, 1, 1);
}

void TestToolTopicParts::resizedRect()
{
    QFETCH(int, part);
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(QRectF, expected);
    const TFloatRect r
        = TmmTopicImgEditTool::ResizedRect({ 0, 0, 1, 1 }, TmtRectPartType(part), dx, dy, 0.2f, 0.2f);
    // The tolerance covers float results compared with double expectations; 0.8 is not the same
    // number in both. Width and height of the expected rectangle hold the right and bottom edges.
    QVERIFY(qAbs(r.Left - expected.x()) < 1e-5);
    QVERIFY(qAbs(r.Top - expected.y()) < 1e-5);
    QVERIFY(qAbs(r.Right - expected.width()) < 1e-5);
    QVERIFY(qAbs(r.Bottom - expected.height()) < 1e-5);
}

void TestToolTopicParts::shiftArrowsResizePicture_data()
{
    QTest::addColumn<float>("zoom");
    QTest::newRow("100 %") << 1.0f;
    // The stored size is in pixels at 100 %: 3 more pixels whatever the zoom.
    QTest::newRow("200 %") << 2.0f;
}

void TestToolTopicParts::shiftArrowsResizePicture()
{
    QFETCH(float, zoom);
    auto host = MakePartsHost();
    host->View->SetZoomRate(zoom);
    StartPictureTool(*host);
    const qsizetype undo = UndoCount(*host);
    // Shift+Right changes the width only, from 48 to 51, also at 200 %.
    QTest::keyClick(host->Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(FindR1(*host)->GetImage()->Width(), PictureSize + 3);
    QCOMPARE(FindR1(*host)->GetImage()->Height(), PictureSize);
    QCOMPARE(UndoCount(*host), undo + 1);
    // Shift+Up takes 3 pixels off the height, giving 45.
    QTest::keyClick(host->Canvas(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(FindR1(*host)->GetImage()->Height(), PictureSize - 3);
    QVERIFY(dynamic_cast<TmmTopicImgEditTool*>(host->View->CurrentTool()));
    QVERIFY(!host->View->GetIsEditingText());
}

void TestToolTopicParts::draggingARightBorderSetsTheWidth()
{
    auto host = MakePartsHost();
    StartPictureTool(*host);
    const TFloatRect img = FindR1(*host)->GetImageRectF();
    // The middle of the border is taken so that the press is well away from the corners, which
    // resize both ways.
    const QPoint from = ViewportPointXY(*host, img.Right, (img.Top + img.Bottom) / 2);
    const qsizetype undo = UndoCount(*host);
    const QString iconBefore = FindR1(*host)->GetIcons()->Items(0)->IconName();
    // 30 pixels to the right should make the width 48 + 30 = 78; the check below allows one pixel
    // for the conversion through inches.
    DragLeft(*host, from, from + QPoint(30, 0));
    QVERIFY(dynamic_cast<TmmTopicImgEditTool*>(host->View->CurrentTool()));
    QVERIFY(qAbs(FindR1(*host)->GetImage()->Width() - (PictureSize + 30)) <= 1);
    QCOMPARE(FindR1(*host)->GetImage()->Height(), PictureSize);
    QVERIFY(UndoCount(*host) > undo);
    // The preview rectangle is gone.
    QCOMPARE(FindR1(*host)->GetTopicImgResizingRectF().Right, 0.0f);
    // The release lands on the topic's icon: it is no icon click, so one
    // step, and one undo gives the old size and the same icon back.
    QCOMPARE(UndoCount(*host), undo + 1);
    QCOMPARE(FindR1(*host)->GetIcons()->Items(0)->IconName(), iconBefore);
    host->Map->Undo();
    QCOMPARE(FindR1(*host)->GetImage()->Width(), PictureSize);
}

// The counterpart of the drag test: without the picture tool, a plain press and release on the
// first icon does change it, as one undo step.
void TestToolTopicParts::clickOnAnIconStepsIt()
{
    auto host = MakePartsHost();
    const TFloatRect icon = FindR1(*host)->GetIconRectF(0);
    const QPoint at = ViewportPointXY(*host, (icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2);
    const QString before = FindR1(*host)->GetIcons()->Items(0)->IconName();
    const qsizetype undo = UndoCount(*host);
    QTest::mouseMove(host->Viewport(), at);
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(FindR1(*host)->GetIcons()->Items(0)->IconName() != before);
    QCOMPARE(UndoCount(*host), undo + 1);
}

void TestToolTopicParts::borderDraggedPastTheOtherSideAppliesNothing()
{
    auto host = MakePartsHost();
    StartPictureTool(*host);
    const TFloatRect img = FindR1(*host)->GetImageRectF();
    const QPoint from = ViewportPointXY(*host, img.Left, (img.Top + img.Bottom) / 2);
    const int minPx = GetAppSetting().MinTopicImgSize;
    const qsizetype undo = UndoCount(*host);
    // DragLeft is not used here because the preview has to be read while the button is still held.
    QTest::mousePress(host->Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The left border must pass the right one by more than the minimum size. With a minimum of 10
    // the move is 48 + 20 + 10 = 78 pixels, 30 beyond the right border.
    const QPoint to = from + QPoint(PictureSize + 2 * minPx + 10, 0);
    MoveHeldLeft(*host, to);
    const TFloatRect r = FindR1(*host)->GetTopicImgResizingRectF();
    QVERIFY(r.Left > r.Right); // turned round in the preview
    QTest::mouseRelease(host->Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(FindR1(*host)->GetImage()->Width(), PictureSize);
    QCOMPARE(UndoCount(*host), undo);
    QCOMPARE(FindR1(*host)->GetTopicImgResizingRectF().Left, 0.0f);
}

void TestToolTopicParts::iconSelectionStopsAtTheEnds()
{
    auto host = MakePartsHost();
    TMindMap& map = *host->Map;
    // Starts on the last icon, so the first Right has nowhere to go and must not wrap round to 0.
    map.SetSelectedIconIdxOfSelectedTopic(1);
    host->View->SwitchTool(std::make_unique<TmmTopicIconEditTool>(), true);
    QTest::keyClick(host->Canvas(), Qt::Key_Right);
    QCOMPARE(map.GetSelectedIconIdxOfSelectedTopic(), 1);
    QTest::keyClick(host->Canvas(), Qt::Key_Left);
    QCOMPARE(map.GetSelectedIconIdxOfSelectedTopic(), 0);
    QTest::keyClick(host->Canvas(), Qt::Key_Left);
    QCOMPARE(map.GetSelectedIconIdxOfSelectedTopic(), 0);
    QVERIFY(dynamic_cast<TmmTopicIconEditTool*>(host->View->CurrentTool()));
    // A click on empty canvas leaves icon mode.
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // -1 stands for no selected icon.
    QCOMPARE(map.GetSelectedIconIdxOfSelectedTopic(), -1);
    QVERIFY(dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool()));
}

void TestToolTopicParts::floatingTopicToolPlacesOrCancels()
{
    auto host = MakePartsHost();
    const int topics = TopicCount(*host);
    // The tool is started through the controller, which must reach the host's view and clear the
    // selection.
    AppViews().StartInsertFloatingTopic();
    QVERIFY(dynamic_cast<TmmInsertFloatTopicTool*>(host->View->CurrentTool()));
    QCOMPARE(host->Map->GetSelectedGlyphs()->Count(), 0);
    QTest::keyClick(host->Canvas(), Qt::Key_Escape);
    QVERIFY(dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool()));
    QCOMPARE(TopicCount(*host), topics);

    AppViews().StartInsertFloatingTopic();
    // Read after the tool is started, so the one step counted below belongs to the click alone.
    const qsizetype undo = UndoCount(*host);
    const QPoint at(40, 40);
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool()));
    QCOMPARE(TopicCount(*host), topics + 1);
    QCOMPARE(UndoCount(*host), undo + 1);
    // Stays null if no floating topic is found, and the check after the loop then ends the test
    // before it is used.
    TmmTopic* added = nullptr;
    for (TmtGlyph* g : *host->Map->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->IsFloating())
            added = t;
    QVERIFY(added);
    const QPoint page = host->Canvas()->ViewportToPage(at);
    const float z = host->View->ZoomRate();
    // The topic's top left corner, not its centre, goes to the clicked point. The comparison is in
    // page pixels, with one pixel for rounding.
    QVERIFY(qAbs(TmtHelperGeo::CanvasXToScreen(added->GetLeft(), z) - page.x()) <= 1);
    QVERIFY(qAbs(TmtHelperGeo::CanvasYToScreen(added->GetTop(), z) - page.y()) <= 1);
    host->Viewport()->grab().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("tst_toolTopicParts_floating.png")));
}

BRC_TEST_MAIN_WIDGETS(TestToolTopicParts)

#include "tst_toolTopicParts.moc"
