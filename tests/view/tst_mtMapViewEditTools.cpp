// The text-width tool on the map view: the dragged width is clamped between
// the longest word and the one-line width, Esc drops the preview.

#include "ViewTestHost.h"

#include "common/MyUtils.h"
#include "view/tools/mmTopicResizeTools.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QApplication>
#include <QMouseEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// The caption mixes short words with one long word so that the longest word is clearly narrower
// than the whole line. Both tests need that gap between the two limits.
std::unique_ptr<THost> MakeEditToolsHost()
{
    auto map = ViewTest::BuildMap(2, 1, 0);
    TmmTopic* r1 = FindTopic(*map, QStringLiteral("R1"));
    {
        // The scope closes before the map moves into the host, so it never outlives the pointer it
        // was given.
        TmtUpdateScope scope(map.get());
        r1->SetShapeText(QStringLiteral("several short words and one extraordinarily long word"));
        r1->CalcSize(true, true);
        map->SelectSingleGlyph(r1);
    }
    return THost::Create(std::move(map), QSize(1000, 700));
}

// Relies on the selection made in MakeEditToolsHost. The caption no longer reads "R1", so the
// topic can't be looked up by that text any more.
TmmTopic* R1(THost& aHost) { return aHost.Map->LastSelectedTopic(); }

using ViewTest::MoveHeldLeft;

} // namespace

class TestMtMapViewEditTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textWidthClamps_data();
    void textWidthClamps();
    void escRemovesTheTextWidthPreview();
};

void TestMtMapViewEditTools::textWidthClamps_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<int>("expected"); // 0 longest word, 1 one line, 2 width + dx
    // Widths are in inches, so a drag of 50 either way overshoots both limits, while -0.1 stays
    // between them and is applied as it is.
    QTest::newRow("far left") << -50.0f << 0;
    QTest::newRow("far right") << 50.0f << 1;
    QTest::newRow("a little left") << -0.1f << 2;
}

void TestMtMapViewEditTools::textWidthClamps()
{
    QFETCH(float, dx);
    QFETCH(int, expected);
    auto host = MakeEditToolsHost();
    TmmTopic* t = R1(*host);
    const float w = TmmTopicResizeTextTool::ClampedTextWidth(t, dx);
    // The helper measures in pixels; dividing by the pixels per inch gives the same unit as the
    // topic's own text width.
    const float word
        = float(mtHelper->GetLongestWordWidth(t->GetText().join(QLatin1Char(' ')), t->GetFont()->ToQFont()))
        / float(TmtHelperGeo::PixPerInchX());
    const float line = t->GetTextWidth_NoAutoWordWrap();
    QVERIFY(word < line);
    const float want = expected == 0 ? word : expected == 1 ? line : t->GetTextWidth() + dx;
    QVERIFY2(qAbs(w - want) < 0.001f, qPrintable(QStringLiteral("%1 vs %2").arg(w).arg(want)));
}

void TestMtMapViewEditTools::escRemovesTheTextWidthPreview()
{
    auto host = MakeEditToolsHost();
    TmmTopic* t = R1(*host);
    const QPoint p = host->ViewportPointOf(t);
    QTest::mousePress(host->Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // The button is already down on the topic when the tool takes over, so the held move below
    // counts as its drag.
    host->View->SwitchTool(std::make_unique<TmmTopicResizeTextTool>(), true);
    QApplication::processEvents();
    const QImage before = host->View->PaintBuffer().Image().copy();
    MoveHeldLeft(*host, p - QPoint(40, 0));
    QVERIFY(host->Map->GetTempCustomTextWidth() != -1);
    QVERIFY(host->View->PaintBuffer().Image() != before);
    QTest::keyClick(host->Canvas(), Qt::Key_Escape);
    // -1 means that no preview width is set. The topic's own custom width must be -1 too: the
    // preview lived on the map and was never stored in the topic.
    QCOMPARE(host->Map->GetTempCustomTextWidth(), -1.0f);
    QVERIFY(dynamic_cast<TmmTopicSelectTool*>(host->View->CurrentTool()));
    QCOMPARE(t->GetCustomTextWidth(), -1.0f);
    QVERIFY(host->View->PaintBuffer().Image() == before);
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewEditTools)

#include "tst_mtMapViewEditTools.moc"
