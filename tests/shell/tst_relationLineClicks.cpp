// Clicking a relationship line in the real window: a dotted line between two
// floating topics, five inches apart, with the caption "depends on" in its
// middle. A click a few pixels off the line or on its caption selects the
// line; a double click on the caption makes no floating topic; a click well
// away from both selects nothing.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"

#include <QDir>
#include <QtMath>

using ShellTest::TShellHost;

namespace {

struct TRelationLineFixture {
    TShellHost H;
    TmmExtraLink* Line = nullptr;

    TRelationLineFixture()
    {
        TMindMap* map = H.NewMapWith(QStringLiteral("Plan"), {});
        TmmTopic* root = map->GetRootTopic();
        const float y = root->GetTop() + 1.5f;
        TmtApp& app = TmtApp::Instance();
        app.Edits().InsertNewFloatingTopic(root->GetLeft() - 2.0f, y, QStringLiteral("Left end"));
        TmmTopic* from = app.GetLastSelectedTopic();
        app.Edits().InsertNewFloatingTopic(root->GetLeft() + 3.0f, y, QStringLiteral("Right end"));
        TmmTopic* to = app.GetLastSelectedTopic();
        map->ExecuteCommand(std::make_unique<TmmAddExtraLinkCmd>(
            from, to, QStringLiteral("depends on"), tdtNone, eltStraight));
        Line = static_cast<TmmExtraLink*>(from->GetExtraLinks()->Last());
        {
            TmtUpdateScope scope(map);
            Line->SetDashStyle(DashStyleDot);
            map->SelectSingleGlyph(Line);
        }
        H.Idle();
        H.View()->EnsureLastSelectedTopicVisible(false);
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        H.Canvas()->setFocus();
        H.Idle();
    }

    QWidget* Viewport() const { return H.View()->sbClient()->viewport(); }

    // The viewport point at aAlong (0..1) of the way from the source end,
    // moved aAcross pixels at right angles to the line (positive: down).
    QPoint At(double aAlong, double aAcross) const
    {
        const float z = H.View()->ZoomRate();
        auto px = [z](const TFloatPoint& p) {
            return QPointF(TmtHelperGeo::CanvasXToScreen(p.X, z), TmtHelperGeo::CanvasYToScreen(p.Y, z));
        };
        const QPointF s = px(Line->GetSourcePoint());
        const QPointF t = px(Line->GetTargetPoint());
        const QPointF d = t - s;
        const double len = std::hypot(d.x(), d.y());
        const QPointF normal(-d.y() / len, d.x() / len);
        const QPointF p = s + d * aAlong + normal * aAcross * (normal.y() < 0 ? -1 : 1);
        return H.View()->sbClient()->PageToViewport(p.toPoint());
    }

    int TopicCount() const
    {
        return int(H.Map()->GetTopicList(0, false, true, true, false, false, false)->Count());
    }

    TmtGlyph* Selected() const { return H.Map()->GetLastSelectedGlyph(); }
};

} // namespace

class TestRelationLineClicks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickSelectsTheLine_data()
    {
        QTest::addColumn<double>("along");
        QTest::addColumn<double>("across");
        QTest::addColumn<bool>("selects");
        QTest::newRow("on the line") << 0.25 << 0.0 << true;
        QTest::newRow("2 px above") << 0.25 << -2.0 << true;
        QTest::newRow("3 px below") << 0.25 << 3.0 << true;
        QTest::newRow("4 px above") << 0.25 << -4.0 << true;
        QTest::newRow("4 px below") << 0.75 << 4.0 << true;
        QTest::newRow("on the caption, above its middle") << 0.5 << -6.0 << true;
        QTest::newRow("on the caption, below its middle") << 0.47 << 6.0 << true;
        QTest::newRow("12 px off, away from the caption") << 0.25 << -12.0 << false;
    }

    void clickSelectsTheLine()
    {
        QFETCH(double, along);
        QFETCH(double, across);
        QFETCH(bool, selects);
        TRelationLineFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.H.Main));
        const QPoint p = f.At(along, across);
        QVERIFY(f.Viewport()->rect().contains(p));
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, Qt::NoModifier, p);
        TShellHost::Idle();
        if (selects)
            QCOMPARE(f.Selected(), static_cast<TmtGlyph*>(f.Line));
        else
            QVERIFY(f.Selected() != static_cast<TmtGlyph*>(f.Line));
    }

    // A double click as the window system delivers it: press, release, double
    // click, release, the pointer on the spot.
    void doubleClickOnTheCaptionMakesNoTopic()
    {
        TRelationLineFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.H.Main));
        const int topics = f.TopicCount();
        auto doubleClick = [&f](const QPoint& p) {
            QTest::mouseMove(f.Viewport(), p);
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseDClick(f.Viewport(), Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseRelease(f.Viewport(), Qt::LeftButton, Qt::NoModifier, p);
            TShellHost::Idle();
        };
        doubleClick(f.At(0.5, -6.0)); // the caption box is cancelled
        QCOMPARE(f.H.Ui.InputPrompts.size(), 1); // the line's caption was offered for editing
        QCOMPARE(f.TopicCount(), topics);
        QCOMPARE(f.Selected(), static_cast<TmtGlyph*>(f.Line));

        // Well away from every line a double click still makes a floating topic.
        doubleClick(f.At(0.25, 40.0));
        QCOMPARE(f.TopicCount(), topics + 1);
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(shots);
        QVERIFY(f.H.Main->grab().save(shots + QStringLiteral("/relation_line_clicks.png")));
    }
};

BRC_TEST_MAIN_WIDGETS(TestRelationLineClicks)
#include "tst_relationLineClicks.moc"
