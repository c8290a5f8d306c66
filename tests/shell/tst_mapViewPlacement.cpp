// Where the map view puts the map in the real window: a topic found with the
// find bar stands well inside the view (not at an edge), a filtered map
// stands in the middle of the view (not in a corner of an empty page), and a
// window that becomes smaller (leaving full screen) keeps the topic that was
// in the middle in view, uncut.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "model/topic/mmTopicListU.h"
#include "panels/filter/FilterSidebar.h"
#include "platform/mtScreenDpi.h"
#include "shell/SearchMapForm.h"

#include <QDir>
#include <QLineEdit>

#include <climits>

using ShellTest::TShellHost;

namespace {

QStringList PlacementTopics(int aCount)
{
    QStringList c;
    for (int i = 1; i <= aCount; ++i)
        c << QStringLiteral("topic %1").arg(i, 3, 10, QLatin1Char('0'));
    return c;
}

// A page rectangle (pixels at the view's zoom) in viewport coordinates.
QRect PlacementOnViewport(TShellHost& h, const TRect& aPageRect)
{
    const QPoint tl = h.View()->sbClient()->PageToViewport(QPoint(aPageRect.Left, aPageRect.Top));
    return QRect(tl, QSize(aPageRect.Width(), aPageRect.Height()));
}

QRect PlacementTopicRect(TShellHost& h, const TmmTopic* aTopic)
{
    TRect r = aTopic->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
    TmtHelperGeo::ZoomRect(r, h.View()->ZoomRate());
    return PlacementOnViewport(h, r);
}

QRect PlacementViewport(TShellHost& h) { return h.View()->sbClient()->viewport()->rect(); }

void PlacementShot(TShellHost& h, const char* aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    h.Main->grab().save(shots + QLatin1Char('/') + QLatin1String(aName));
}

} // namespace

class TestMapViewPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Topics out of view, below and above it, with room on the page to stand
    // in the middle of the view.
    void findShowsTheTopicWellInside()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), PlacementTopics(120));
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        // First a topic below the view, then (the view has moved down) one above
        // it, each in a find bar opened afresh with Ctrl+F.
        for (const bool below : { true, false }) {
            h.Canvas()->setFocus();
            h.Key(Qt::Key_F, Qt::ControlModifier);
            TfrmSearchMap* bar = h.Cntr()->SearchMapForm();
            QVERIFY(bar && bar->edtFind()->hasFocus());
            QString caption;
            const QRect page = PlacementOnViewport(h,
                TRect { 0, 0, h.View()->sbClient()->PaintBoxRect().width(),
                    h.View()->sbClient()->PaintBoxRect().height() });
            // The farthest one from the view.
            int farthest = 0;
            for (TmmTopic* t = map->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling()) {
                const QRect r = PlacementTopicRect(h, t);
                const QRect view = PlacementViewport(h);
                const int distance = below ? r.top() - view.bottom() : view.top() - r.bottom();
                const bool room = r.center().y() - page.top() > view.height()
                    && page.bottom() - r.center().y() > view.height();
                if (distance > farthest && room) {
                    farthest = distance;
                    caption = ShellTest::Caption(t);
                }
            }
            QVERIFY2(!caption.isEmpty(), below ? "nothing below the view" : "nothing above the view");
            QTest::keyClicks(bar->edtFind(), caption);
            TShellHost::Idle();
            QCOMPARE(ShellTest::Caption(h.Selected()), caption);
            PlacementShot(h, "find_topic_well_inside.png");
            const QRect view = PlacementViewport(h);
            const QRect topic = PlacementTopicRect(h, h.Selected());
            // Well inside: no nearer than a sixth of the view to its top or bottom.
            const QRect inner = view.adjusted(0, view.height() / 6, 0, -view.height() / 6);
            QVERIFY2(view.contains(topic) && inner.contains(topic.center()),
                qPrintable(QStringLiteral("%1 at (%2, %3) in a view of %4 x %5")
                               .arg(caption)
                               .arg(topic.center().x())
                               .arg(topic.center().y())
                               .arg(view.width())
                               .arg(view.height())));
            h.Key(Qt::Key_Escape); // closes the bar
        }
    }

    void filteredMapStandsInTheMiddle()
    {
        TShellHost h;
        h.Main->resize(1200, 700); // room for the filtered map beside the sidebars
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), PlacementTopics(60));
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        // The view was scrolled to the top-left corner of the page.
        h.View()->sbClient()->SetScrollPosition(TmtScrollBarKind::sbkHorizontal, 0);
        h.View()->sbClient()->SetScrollPosition(TmtScrollBarKind::sbkVertical, 0);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_K, Qt::ControlModifier);
        TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0);
        QVERIFY(bar);
        QTest::keyClicks(bar->TextBox(), QStringLiteral("topic 04"));
        QTRY_VERIFY_WITH_TIMEOUT(!bar->IsApplyPending(), 2000);
        TShellHost::Idle();
        QVERIFY(map->IsFiltered());

        TmmTopicList shown(map, false);
        shown.Add(map->GetRootTopic());
        map->GetRootTopic()->GetAllChild(&shown, -1, false);
        QCOMPARE(shown.Count(), 11); // Center and topic 040 to topic 049
        TRect r = shown.GetRect(TmtHelperGeo::PixPerInchX(), TmtScreenDpi::PixPerInchY(), true);
        TmtHelperGeo::ZoomRect(r, h.View()->ZoomRate());
        const QRect onView = PlacementOnViewport(h, r);
        const QRect view = PlacementViewport(h);
        PlacementShot(h, "filtered_map_in_the_middle.png");
        QVERIFY2(view.contains(onView), "the filtered map is cut");
        // Its middle is the view's middle, give or take a pixel of rounding.
        QVERIFY2(std::abs(onView.center().x() - view.center().x()) <= 2
                && std::abs(onView.center().y() - view.center().y()) <= 2,
            qPrintable(QStringLiteral("map middle (%1, %2), view middle (%3, %4)")
                           .arg(onView.center().x())
                           .arg(onView.center().y())
                           .arg(view.center().x())
                           .arg(view.center().y())));
    }

    // Full screen on a 1,600 x 1,000 screen, the view scrolled to the end of
    // the page; the window becomes smaller again: the topic in the middle
    // stays in the middle.
    void smallerWindowKeepsTheMiddleInView()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), PlacementTopics(60));
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        const QSize normal = PlacementViewport(h).size();
        h.Main->resize(1600, 1000);
        QTRY_VERIFY(PlacementViewport(h).width() >= normal.width() + 500);
        TShellHost::Idle();
        for (TmtScrollBarKind bar : { TmtScrollBarKind::sbkHorizontal, TmtScrollBarKind::sbkVertical })
            h.View()->sbClient()->SetScrollPosition(bar, 1000000);
        TShellHost::Idle();
        // The topic nearest the middle of the view, fully visible.
        const QRect big = PlacementViewport(h);
        TmmTopic* middle = nullptr;
        int best = INT_MAX;
        for (TmmTopic* t = map->GetRootTopic(); t;
             t = t == map->GetRootTopic() ? t->GetFirstChild() : t->GetNextSibling()) {
            const QRect r = PlacementTopicRect(h, t);
            const int d = (r.center() - big.center()).manhattanLength();
            if (big.contains(r) && d < best) {
                best = d;
                middle = t;
            }
        }
        QVERIFY(middle);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(middle);
        }
        TShellHost::Idle();

        h.Main->resize(900, 600);
        QTRY_VERIFY(PlacementViewport(h).width() <= normal.width());
        TShellHost::Idle();
        const QRect small = PlacementViewport(h);
        const QRect after = PlacementTopicRect(h, middle);
        PlacementShot(h, "smaller_window_keeps_the_middle.png");
        QVERIFY2(small.contains(after),
            qPrintable(QStringLiteral("%1 at (%2, %3, %4 x %5) in a view of %6 x %7")
                           .arg(ShellTest::Caption(middle))
                           .arg(after.x())
                           .arg(after.y())
                           .arg(after.width())
                           .arg(after.height())
                           .arg(small.width())
                           .arg(small.height())));
    }

    // The same through the real key: F11 and F11 again.
    void leavingFullScreenLeavesTheSelectedTopicUncut()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), PlacementTopics(60));
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        TmmTopic* t = ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("topic 001"));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(t);
        }
        h.View()->EnsureLastSelectedTopicVisible(false);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F11);
        TShellHost::Idle();
        h.View()->EnsureLastSelectedTopicVisible(false);
        TShellHost::Idle();
        QVERIFY(PlacementViewport(h).contains(PlacementTopicRect(h, t)));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F11);
        TShellHost::Idle();
        QTRY_VERIFY(PlacementViewport(h).contains(PlacementTopicRect(h, t)));
        PlacementShot(h, "left_full_screen.png");
    }

    // Topics added while the outline was shown: back on the map, the page
    // has grown to hold them, and the canvas scrolls over every one of them
    // (each topic's rectangle lies inside the scroll range), the ones at the
    // left edge too, without Center Map In Canvas.
    void scrollRangeHoldsTopicsAddedInTheOutline()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Center"), {});
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        const float pageHeight = map->GetPageHeight();
        QVERIFY(h.Cntr()->SwitchToOutlineView());
        TShellHost::Idle();
        for (int i = 0; i < 40; ++i) {
            {
                TmtUpdateScope scope(map);
                map->SelectSingleGlyph(map->GetRootTopic());
            }
            AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
        }
        TShellHost::Idle();
        QVERIFY(map->GetPageHeight() > pageHeight);
        QVERIFY(h.Cntr()->SwitchToMindMapView());
        TShellHost::Idle();
        TmtMapCanvas* sb = h.View()->sbClient();
        const QRect range(0, 0, sb->RangeX(), sb->RangeY());
        const QPoint page = sb->PaintBoxRect().topLeft();
        QStringList outside;
        for (TmmTopic* t = map->GetRootTopic(); t;
             t = t == map->GetRootTopic() ? t->GetFirstChild() : t->GetNextSibling()) {
            TRect r = t->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
            TmtHelperGeo::ZoomRect(r, h.View()->ZoomRate());
            const QRect inContent = QRect(r.Left, r.Top, r.Width(), r.Height()).translated(page);
            if (!range.contains(inContent))
                outside << QStringLiteral("(%1, %2, %3 x %4)")
                               .arg(inContent.x())
                               .arg(inContent.y())
                               .arg(inContent.width())
                               .arg(inContent.height());
        }
        PlacementShot(h, "topics_added_in_the_outline.png");
        QVERIFY2(outside.isEmpty(),
            qPrintable(
                QStringLiteral("outside the scroll range of %1 x %2: ").arg(range.width()).arg(range.height())
                + outside.join(QStringLiteral(", "))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestMapViewPlacement)
#include "tst_mapViewPlacement.moc"
