// The floating add and delete buttons of the map view: where they show for a
// right-side, a left-side and the central topic, that the setting hides them,
// and that a click adds or deletes through the controller as one undo step.
// Also the click on a topic's notes indicator, which opens the notes sidebar.

#include "ViewTestHost.h"

#include "kz/widgets/KzHintModuleU.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QToolButton>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Checks the small buttons that appear by a hovered topic, and the notes icon inside one. Hover
// sends a mouse move and makes the view refresh its buttons, after which the tests compare their
// visibility and geometry with the topic's frame, or click them and look at child and undo counts.
// TShowButtons switches the application-wide setting on for a test and puts it back afterwards, so
// it has to be in place before hovering. The notes test builds its own map and reads the counters
// of the fake main form behind the host.
std::unique_ptr<THost> MakeButtonsHost()
{
    return THost::Create(ViewTest::BuildMap(2, 2, 1), QSize(1000, 700));
}

using ViewTest::T;

// Rests the mouse on aTopic and lets the view refresh its buttons.
void Hover(THost& aHost, TmmTopic* aTopic)
{
    const QPoint p = aHost.ViewportPointOf(aTopic);
    QMouseEvent ev(
        QEvent::MouseMove, p, aHost.Viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(aHost.Viewport(), &ev);
    // Called directly, so the buttons are up to date when Hover returns.
    aHost.View->UpdateFloatingButtons(TfrmMMView::TFloatingBtnsRefresh::Normal);
}

// The topic's frame in viewport pixels.
QRect FrameOf(THost& aHost, TmmTopic* aTopic)
{
    const int dpi = TmtHelperGeo::PixPerInchX();
    // The frame comes in pixels at 100 %, is scaled in place by the zoom, and then moved from page
    // to viewport.
    TRect r = aTopic->GetFrameRect(dpi, dpi);
    TmtHelperGeo::ZoomRect(r, aHost.View->ZoomRate());
    // QRect built from two corners includes both, so right() is exactly the converted R.Right.
    // With edges at 100 and 180, right() is 180 and width() is 81.
    return QRect(aHost.Canvas()->PageToViewport(QPoint(r.Left, r.Top)),
        aHost.Canvas()->PageToViewport(QPoint(r.Right, r.Bottom)));
}

int ChildCount(TmmTopic* aTopic) { return aTopic->GetChildCount(false); }

// Being a destructor's work, the restore also happens when a failed check returns from the test
// early.
struct TShowButtons {
    TShowButtons() { GetAppSetting().ShowSmallFloatingButtons = true; }
    ~TShowButtons() { GetAppSetting().ShowSmallFloatingButtons = Saved; }
    // This initializer runs before the constructor's body, so it keeps the value from before the
    // setting is switched on.
    bool Saved = GetAppSetting().ShowSmallFloatingButtons;
};

} // namespace

class TestViewEditButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placedBelowTheHoveredTopic_data();
    void placedBelowTheHoveredTopic();
    void settingOffHidesThem();
    void addAndDeleteAreOneUndoStepEach();
    void notesIndicatorClickOpensTheNotesSidebar();
    // A new topic shows a hint balloon; balloons go while the application lives.
    void cleanupTestCase() { TKzHintModule::FreeInst(); }
};

// An empty topic name means the central topic, which has an add button on either side and no
// delete button. The ordinary add button is expected in each row.
void TestViewEditButtons::placedBelowTheHoveredTopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("addAtRight");
    QTest::addColumn<bool>("leftAddShown");
    QTest::addColumn<bool>("deleteShown");
    QTest::newRow("right side") << QStringLiteral("R1") << true << false << true;
    QTest::newRow("left side") << QStringLiteral("L1") << false << false << true;
    QTest::newRow("central topic") << QString() << true << true << false;
}

void TestViewEditButtons::placedBelowTheHoveredTopic()
{
    QFETCH(QString, topic);
    QFETCH(bool, addAtRight);
    QFETCH(bool, leftAddShown);
    QFETCH(bool, deleteShown);
    TShowButtons show;
    auto host = MakeButtonsHost();
    TmmTopic* t = topic.isEmpty() ? host->Map->GetRootTopic() : FindTopic(*host->Map, topic);
    Hover(*host, t);
    TfrmMMView* v = host->View;
    QVERIFY(v->btnAddSubTopic() && v->btnAddSubTopic()->isVisible());
    QCOMPARE(v->btnAddSubTopicLeft()->isVisible(), leftAddShown);
    QCOMPARE(v->btnDelTopic()->isVisible(), deleteShown);
    const QRect frame = FrameOf(*host, t);
    const QRect add = v->btnAddSubTopic()->geometry();
    // Below the frame, but near it: the gap must be less than three button heights.
    QVERIFY(add.top() > frame.bottom());
    QVERIFY(add.top() - frame.bottom() < 3 * add.height());
    // The add button sits 5 pixels in from the frame's outer edge. With a frame ending at 300 and
    // a button 16 wide, its left is 300 - 16 - 5 = 279.
    if (addAtRight)
        QCOMPARE(add.left(), frame.right() - add.width() - 5); // frame.right() is R.Right
    else
        QCOMPARE(add.left(), frame.left() + 5);
    if (deleteShown) {
        const QRect del = v->btnDelTopic()->geometry();
        QCOMPARE(del.top(), add.top());
        QVERIFY(!del.intersects(add));
    }
    // The picture is named after the data row, with spaces replaced: "right side" ends in
    // right_side.png.
    host->Viewport()->grab().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("tst_vieweditButtons_%1.png")
                                                    .arg(QString::fromLatin1(QTest::currentDataTag()))
                                                    .replace(QLatin1Char(' '), QLatin1Char('_'))));
}

void TestViewEditButtons::settingOffHidesThem()
{
    TShowButtons show;
    auto host = MakeButtonsHost();
    // Switched off only after TShowButtons has saved the old value, which therefore still comes
    // back at the end.
    GetAppSetting().ShowSmallFloatingButtons = false;
    Hover(*host, T(*host, "R1"));
    QVERIFY(!host->View->btnAddSubTopic()->isVisible());
    QVERIFY(!host->View->btnDelTopic()->isVisible());
    // Nor after a caption edit, which otherwise shows them by the topic edited.
    ViewTest::Select(*host, T(*host, "R1"));
    // The canvas needs the focus so that the key starts caption editing.
    host->Canvas()->setFocus();
    QTest::keyClick(host->Canvas(), Qt::Key_Q);
    QVERIFY(host->View->GetIsEditingText());
    // Return goes to the widget that now has the focus, not to the canvas, and ends the edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!host->View->GetIsEditingText());
    QVERIFY(!host->View->btnAddSubTopic()->isVisible());
    QVERIFY(!host->View->btnAddSubTopicLeft()->isVisible());
    QVERIFY(!host->View->btnDelTopic()->isVisible());
}

void TestViewEditButtons::addAndDeleteAreOneUndoStepEach()
{
    TShowButtons show;
    auto host = MakeButtonsHost();
    TmmTopic* r1 = T(*host, "R1");
    const int children = ChildCount(r1);
    Hover(*host, r1);
    // Taken once for both halves: the add makes it undo + 1 and the delete undo + 2, so ending the
    // caption edit in between must not add a step.
    const qsizetype undo = host->Map->GetExecutedCommands()->Count();
    QTest::mouseClick(host->View->btnAddSubTopic(), Qt::LeftButton);
    QCOMPARE(ChildCount(r1), children + 1);
    QCOMPARE(host->Map->GetExecutedCommands()->Count(), undo + 1);
    // Adding a topic can leave its caption open for editing; that is closed before the mouse goes
    // to another topic.
    if (host->View->GetIsEditingText())
        host->View->EndEditTopicCaption(false);

    TmmTopic* l1 = T(*host, "L1");
    TmmTopic* root = host->Map->GetRootTopic();
    const int mains = ChildCount(root);
    Hover(*host, l1);
    QVERIFY(host->View->btnDelTopic()->isVisible());
    QTest::mouseClick(host->View->btnDelTopic(), Qt::LeftButton);
    QCOMPARE(ChildCount(root), mains - 1);
    QCOMPARE(host->Map->GetExecutedCommands()->Count(), undo + 2);
    // Undoes the delete only, so the central topic has its former number of children again.
    QVERIFY(host->Map->Undo());
    QCOMPARE(ChildCount(root), mains);
}

void TestViewEditButtons::notesIndicatorClickOpensTheNotesSidebar()
{
    auto map = ViewTest::BuildMap(2, 1, 0);
    TmmTopic* r1 = FindTopic(*map, QStringLiteral("R1"));
    {
        TmtUpdateScope scope(map.get());
        // The order matters: the note first, then the indicator icons that depend on it, then the
        // size that has to make room for them.
        r1->SetExtraNotesText(QStringLiteral("a note"));
        r1->UpdateIndicatorIcons(true);
        r1->CalcSize(true, true);
    }
    ViewTest::ArrangeAll(*map);
    // Moving the unique_ptr hands over the map without moving the map itself, so r1 stays valid.
    auto host = THost::Create(std::move(map), QSize(1000, 700));
    const BrcTest::TFakeMainForm& main = *host;

    const TFloatRect icons = r1->GetIndicatorIconsRectF();
    // The row's height serves as the width of one icon, so half of it from the left edge is the
    // middle of the first icon. With a left of 2.0 and a height of 0.2, x is 2.1.
    const float side = icons.Bottom - icons.Top;
    const TFloatPoint onNotes { icons.Left + side / 2, (icons.Top + icons.Bottom) / 2 };
    // Makes sure the point hits the notes icon before the click relies on it.
    QCOMPARE(r1->GetAreaPartAtPt(onNotes), tapNotesIcon);
    const float z = host->View->ZoomRate();
    const QPoint p = host->Canvas()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(onNotes.X, z), TmtHelperGeo::CanvasYToScreen(onNotes.Y, z)));
    // A press on the caption opens nothing; a press on the notes icon does.
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, host->ViewportPointOf(r1));
    QCOMPARE(main.NotesShown, 0);
    QTest::mouseClick(host->Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(main.NotesShown, 1);
    // The click must not be taken for one on the links or attachments indicator.
    QCOMPARE(main.LinksShown + main.AttachmentsShown, 0);
}

BRC_TEST_MAIN_WIDGETS(TestViewEditButtons)

#include "tst_vieweditButtons.moc"
