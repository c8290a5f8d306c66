// Committing a long caption through the controller measures again only what
// the edit changed: the automatic word wrap's width, the caption's natural
// width and its height at the wrap width come from lines already measured.

#include "BrcTest.h"
#include "common/MyUtils.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtControllerU.h"
#include "model/topic/TmmTopic.h"
#include "mtControllerFakes.h"
#include "mtControllerOpsTest.h"

using namespace opstest;

namespace {

// 2,000 lines of about 50 characters: each wraps at the automatic word
// wrap's 28 characters into "Line <n> of the caption, " and "with some words
// after it".
// The line aEdited reads "with few words" instead.
QString LongCaption(int aEdited = 0)
{
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringLiteral("Line %1 of the caption, with %2 words after it")
                     .arg(i)
                     .arg(i == aEdited ? QStringLiteral("few") : QStringLiteral("some"));
    return lines.join(u'\n');
}

} // namespace

class TestMtControllerCaptionMeasure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editOfOneLineMeasuresThatLine()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* topic = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("a"));
        topic->GetFont()->SetSize(10);
        Select(map, { topic });
        QVERIFY(AppFormat().SetShapeText(LongCaption(), ctSelected));
        QVERIFY(topic->IsCustomTextWidth());
        const float width = topic->GetCustomTextWidth();
        const float height = topic->GetTextHeight();
        QVERIFY(TmtApp::Instance().Undo());

        // The person changes a word of line 1000 and commits.
        const int64_t before = mtHelper->MeasureCache().LayoutCount();
        QVERIFY(AppFormat().SetShapeText(LongCaption(1000), ctSelected));
        QCOMPARE(topic->GetText().size(), 2000);
        QCOMPARE(
            topic->GetText().at(999), QStringLiteral("Line 1000 of the caption, with few words after it"));
        // Laid out anew: the line's changed second part of the word wrap, the
        // line unwrapped, and the line wrapped at the caption's width.
        QCOMPARE(mtHelper->MeasureCache().LayoutCount() - before, int64_t(3));
        // No line got wider or taller at the wrap width.
        QCOMPARE(topic->GetCustomTextWidth(), width);
        QCOMPARE(topic->GetTextHeight(), height);
    }
};

BRC_TEST_MAIN(TestMtControllerCaptionMeasure)
#include "tst_mtControllerCaptionMeasure.moc"
