// The map view after whole-map commands on a large map opened from a file
// (10,000 topics, five levels, as the benchmarks generate it): after Ctrl+A,
// Delete and Ctrl+Z the view is the view of the whole map again. The scroll
// range covers every topic, a topic found with the find bar is scrolled into
// the visible part of the canvas, and a topic inserted afterwards shows next
// to its parent.

#include "BrcShellHost.h"

#include "MapGenerator.h"

#include "common/MyUtilsGeo.h"
#include "shell/SearchMapForm.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

constexpr int kTopics = 10000;

int CountTopics(const TmmTopic* aTopic)
{
    int n = 1;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        n += CountTopics(c);
    return n;
}

// A topic's rectangle in pixels of the page at the view's zoom.
QRect PagePixels(TShellHost& h, const TmtGlyph* aGlyph)
{
    const float z = h.View()->ZoomRate();
    const TFloatRect r = aGlyph->GetRectF();
    return QRect(QPoint(TmtHelperGeo::CanvasXToScreen(r.Left, z), TmtHelperGeo::CanvasYToScreen(r.Top, z)),
        QPoint(TmtHelperGeo::CanvasXToScreen(r.Right, z), TmtHelperGeo::CanvasYToScreen(r.Bottom, z)));
}

// A topic's rectangle in pixels of the canvas's viewport.
QRect ViewportPixels(TShellHost& h, const TmtGlyph* aGlyph)
{
    const QRect page = PagePixels(h, aGlyph);
    return QRect(h.View()->sbClient()->PageToViewport(page.topLeft()), page.size());
}

// The union of every topic's rectangle, pixels of the page.
QRect MapPixels(TShellHost& h, const TmmTopic* aTopic)
{
    QRect r = PagePixels(h, aTopic);
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        r = r.united(MapPixels(h, c));
    return r;
}

// The scrollable content of the canvas (pixels of the content, from 0).
QRect ScrollRange(TShellHost& h)
{
    return QRect(0, 0, h.View()->sbClient()->RangeX(), h.View()->sbClient()->RangeY());
}

// The whole map lies inside the canvas's scroll range.
QString RangeCoversMap(TShellHost& h)
{
    const QRect map
        = MapPixels(h, h.Map()->GetRootTopic()).translated(h.View()->sbClient()->PaintBoxRect().topLeft());
    const QRect range = ScrollRange(h);
    if (range.contains(map))
        return QString();
    return QStringLiteral("map %1,%2 %3x%4 outside the scroll range %5x%6")
        .arg(map.x())
        .arg(map.y())
        .arg(map.width())
        .arg(map.height())
        .arg(range.width())
        .arg(range.height());
}

QString Describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWholeMapUndoView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findAfterUndoOfDeleteAllShowsTheTopic();
};

void TestWholeMapUndoView::findAfterUndoOfDeleteAllShowsTheTopic()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("big.vbrk"));
    {
        auto generated = brc::bench::GenerateBalancedMap(kTopics);
        QVERIFY(TmmXmlStorer().SaveToFile(generated.get(), file, 5));
    }
    TShellHost h;
    h.Main->resize(1280, 800);
    TmtShell::OpenCommandLineMap(file);
    QTRY_VERIFY(h.Map());
    TMindMap* map = h.Map();
    QCOMPARE(CountTopics(map->GetRootTopic()), kTopics);
    h.Canvas()->setFocus();
    TShellHost::Idle();
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    QCOMPARE(RangeCoversMap(h), QString());

    h.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(map->GetSelectedTopicCount(), kTopics);
    h.Key(Qt::Key_Delete);
    QCOMPARE(CountTopics(map->GetRootTopic()), 1);
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(CountTopics(map->GetRootTopic()), kTopics);
    // The page grew back with the topics: the scroll range covers them all.
    QCOMPARE(RangeCoversMap(h), QString());

    // Find: Ctrl+F, the caption, Return.
    h.Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(h.Cntr()->IsSearchingMap());
    QTest::keyClicks(h.Cntr()->SearchMapForm()->edtFind(), QStringLiteral("Topic 9999"));
    h.Key(Qt::Key_Return);
    TShellHost::Idle();
    TmmTopic* found = h.Selected();
    QCOMPARE(Caption(found), QStringLiteral("Topic 9999"));
    const QRect viewport = h.View()->sbClient()->viewport()->rect();
    const QRect shown = ViewportPixels(h, found);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    QVERIFY(h.Main->grab().save(shots + QStringLiteral("/whole_map_undo_find.png")));
    QVERIFY2(viewport.contains(shown),
        qPrintable(QStringLiteral("the found topic at %1, the viewport %2")
                       .arg(Describe(shown), Describe(viewport))));

    // A topic inserted under it shows next to it.
    h.Key(Qt::Key_Escape);
    QTRY_VERIFY(!h.Cntr()->SearchMapForm());
    h.Key(Qt::Key_Insert);
    TmmTopic* added = h.Selected();
    QVERIFY(added && added->GetParentTopic() == found);
    QCOMPARE(RangeCoversMap(h), QString());
    const QRect addedShown = ViewportPixels(h, added);
    QVERIFY2(viewport.contains(addedShown),
        qPrintable(QStringLiteral("the new topic at %1, the viewport %2")
                       .arg(Describe(addedShown), Describe(viewport))));
    QVERIFY(h.Main->grab().save(shots + QStringLiteral("/whole_map_undo_insert.png")));
    h.Key(Qt::Key_Escape); // leaves the caption editor
    map->SetStatus(dsUnmodified);
}

BRC_TEST_MAIN_WIDGETS(TestWholeMapUndoView)
#include "tst_wholeMapUndoView.moc"
