// Topic hit tests, indicator icons, hover rectangles, the near area of the
// small floating buttons and the document counts.

#include "BrcTest.h"
#include "mmTestTopicMap.h"

#include "common/MyUtils.h"
#include "common/mtAppServicesU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mmIconU.h"

namespace {
// A right-side main topic at (2, 2), measured, with aIcons icons.
TmmTopic* Measured(TTopicTestMap& map, TmmTopic* root, int aIcons)
{
    // Icons go in before the measuring so that the size includes them. Tests that add tags or
    // indicators afterwards call CalcSize() again before they aim at the new elements.
    TmmTopic* t = map.AddChild(root, QStringLiteral("Topic text"), msRight);
    if (aIcons > 0) {
        t->EnsureIconListCreate();
        for (int i = 0; i < aIcons; ++i)
            t->GetIcons()->Add(new TmmIcon(igtFlag));
    }
    t->CalcMarginAndSize();
    t->SetLeft(2);
    t->SetTop(2);
    return t;
}

// Hit tests aim at the centre of a rectangle, as far as possible from its neighbours and from the
// frame strips.
TFloatPoint Mid(const TFloatRect& r) { return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }; }

// The interface is Chinese; no topic is a task.
struct TChineseUI : ImmTopicServices {
    bool IsChineseUI() override { return true; }
    bool IsTask(const TmmTopic*) override { return false; }
};
} // namespace

// The tests place a measured topic, pass points to GetAreaPartAtPt() and check which part it
// names. That call also remembers the icon it hit, so the getters for the current mouse position
// depend on the latest hit test. Other slots check the indicator list, which follows the topic's
// notes, links and attachments, and figures derived from the tree such as subtree totals and the
// near areas between siblings.
class TestTopicHitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldingButtonWinsOnlyWithChildren()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 0);
        // On the right border and the button at once.
        const TFloatPoint p { t->GetLeft() + t->GetWidth() + 1.0f / 96.0f, t->GetTop() + t->GetHeight() / 2 };
        QVERIFY(mtHelper->PtInRect(t->GetFoldingRectF(), p));
        QCOMPARE(t->GetAreaPartAtPt(p), tapFrameRight);
        map.AddChild(t, QStringLiteral("child"));
        QCOMPARE(t->GetAreaPartAtPt(p), tapFoldBtn);
    }

    void frameStrips_data()
    {
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dy");
        QTest::addColumn<int>("area");
        // The strip reaches further inwards than outwards: 2 pixels outside still hit the frame, 4
        // pixels outside hit nothing, and 6 pixels inside hit it again. With the topic at 2, the
        // first row tests x = 2 - 2 / 96, about 1.979.
        const float px = 1.0f / 96.0f;
        QTest::newRow("2 px left of the left edge") << -2 * px << 0.1f << int(tapFrameLeft);
        QTest::newRow("4 px left of the left edge") << -4 * px << 0.1f << int(tapNone);
        QTest::newRow("6 px inside the left edge") << 6 * px << 0.1f << int(tapFrameLeft);
        // The offset of 0.3 along the top edge keeps the point away from the left strip, so that
        // only the top one can answer.
        QTest::newRow("2 px above the top edge") << 0.3f << -2 * px << int(tapFrameTop);
        QTest::newRow("4 px above the top edge") << 0.3f << -4 * px << int(tapNone);
    }
    void frameStrips()
    {
        QFETCH(float, dx);
        QFETCH(float, dy);
        QFETCH(int, area);
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 0);
        QCOMPARE(int(t->GetAreaPartAtPt({ t->GetLeft() + dx, t->GetTop() + dy })), area);
    }

    void iconUnderThePointAndResetByTheNextHit()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 3);
        // The hit test stores the icon's index and pointer as a side effect, and both getters read
        // them. The order of calls matters here: they are checked before the next hit test
        // replaces them.
        QCOMPARE(t->GetAreaPartAtPt(Mid(t->GetIconRectF(1))), tapIcons);
        QCOMPARE(t->GetIconIdxAtCurrMousePos(), 1);
        QCOMPARE(t->GetIconAtCurrMousePos(), t->GetIcons()->Items(1));
        // A hit on the text must clear the stored icon, or the getters would go on naming an icon
        // that the mouse has left.
        QCOMPARE(t->GetAreaPartAtPt(Mid(t->GetTextRectF())), tapText);
        QCOMPARE(t->GetIconIdxAtCurrMousePos(), -1);
        QCOMPARE(t->GetIconAtCurrMousePos(), nullptr);
    }

    void indicatorIconsByName()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 0);
        t->AddExtraNotes(QByteArray("{\\rtf1 x}"), QStringLiteral("x"));
        t->Attachments().AddAttachment(new TmmAttachment);
        QCOMPARE(t->GetIndicatorIcons()->Count(), 2);
        QCOMPARE(t->GetIndicatorIcons()->Items(0)->IconName(), QStringLiteral("Notes"));
        QCOMPARE(t->GetIndicatorIcons()->Items(1)->IconName(), QStringLiteral("Attachments"));
        // The indicators came after the measuring in Measured(), so the row is measured again
        // before points are taken from its rectangles.
        t->CalcSize(true, true);
        QCOMPARE(t->GetAreaPartAtPt(Mid(t->GetIndicatorIconRectF(1))), tapAttachIcon);
        QCOMPARE(t->GetAreaPartAtPt(Mid(t->GetIndicatorIconRectF(0))), tapNotesIcon);
        QCOMPARE(t->GetIndicatorIconIdxByTopicArea(tapAttachIcon), 1);
        // The topic has no hyperlink, so there is no indicator to find and the index is -1.
        QCOMPARE(t->GetIndicatorIconIdxByTopicArea(tapLinksIcon), -1);

        // The hover rectangle depends on the area the map reports as under the mouse, not on the
        // last hit test. An area that is not an indicator, such as tapIcons, gives an empty
        // rectangle.
        map.MouseOverArea = tapAttachIcon;
        const TRect hover = t->GetMouseOverIndicatorIconRect(0, 0, 1);
        QVERIFY(hover.Right > hover.Left);
        map.MouseOverArea = tapIcons;
        QCOMPARE(t->GetMouseOverIndicatorIconRect(0, 0, 1).Right, 0);

        // Removing the notes moves the attachment indicator from index 1 to index 0, so an index
        // must not be kept across changes of the contents.
        t->ClearExtraNotes();
        QCOMPARE(t->GetIndicatorIcons()->Count(), 1);
        QCOMPARE(t->GetIndicatorIcons()->Items(0)->IconName(), QStringLiteral("Attachments"));
    }

    void pointOnTagsOrNowhereIsNone()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 0);
        t->AddTag(QStringLiteral("tag"));
        t->CalcSize(true, true);
        const TFloatRect tags = t->GetTagsRectF();
        // Shows that the tags take up room, so that the following tapNone is an answer about a
        // real area and not about an empty rectangle.
        QVERIFY(tags.Right > tags.Left);
        QCOMPARE(t->GetAreaPartAtPt(Mid(tags)), tapNone);
        QCOMPARE(t->GetAreaPartAtPt({ 50, 50 }), tapNone);
    }

    void countText_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        // An English interface shows the words and a Chinese one the characters, each with a
        // trailing blank that separates the count from what follows.
        QTest::newRow("english") << 120 << 700 << false << QStringLiteral("(120w) ");
        QTest::newRow("chinese") << 120 << 700 << true << QStringLiteral("(700\u5B57) ");
        QTest::newRow("no counts") << 0 << 0 << false << QString();
        // Either count brings up the text, even if the one shown is 0: 5 characters without words
        // read "(0w) ".
        QTest::newRow("characters only") << 0 << 5 << false << QStringLiteral("(0w) ");
    }
    void countText()
    {
        QFETCH(int, words);
        QFETCH(int, chars);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        // Declared before the scope, so it is destroyed after it and the service pointer does not
        // outlive its object.
        TChineseUI chineseUI;
        const TmtServiceScope<ImmTopicServices> scope(
            &TmtAppServices::Topics, chinese ? &chineseUI : nullptr);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("T"));
        t->Document().SetDocWordCount(words);
        t->Document().SetDocCharCount(chars);
        QCOMPARE(t->GetCountInfoStringForDrawing(), text);
        t->CalcSize(true, true);
        // Without a text the width is 0 and there is no area to hit, hence the condition on the
        // hit test below.
        QCOMPARE(t->GetCountInfoSize().cx > 0, !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(t->GetAreaPartAtPt(Mid(t->GetCountInfoRectF())), tapCountInfo);
    }

    void totalsOverTheSubtree()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        root->Document().SetDocWordCount(10);
        root->Document().SetTargetWordCount(100);
        TmmTopic* a = map.AddChild(root, QStringLiteral("a"));
        a->Document().SetDocWordCount(5);
        TmmTopic* b = map.AddChild(root, QStringLiteral("b"));
        b->Document().SetDocWordCount(7);
        TmmTopic* deep = map.AddChild(b, QStringLiteral("deep"));
        deep->Document().SetDocCharCount(3);
        deep->Document().SetTargetWordCount(1);
        // Collapsing the root hides the whole subtree, which makes the flag matter.
        root->SetIsExpanded(false);
        // With true the hidden topics count as well: 10 + 5 + 7 = 22 words, and 100 + 1 = 101 for
        // the target. With false the result is 0, so not even the root's own 10 words are
        // included.
        QCOMPARE(root->CalcChildrenTotalWordCount(true), 22);
        QCOMPARE(root->CalcChildrenTotalCharCount(true), 3);
        QCOMPARE(root->CalcChildrenTotalTargetWordCount(true), 101);
        QCOMPARE(root->CalcChildrenTotalWordCount(false), 0);
    }

    void nearAreasOfSiblingsMeetHalfway()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* upper = map.AddChild(root, QStringLiteral("upper"), msRight);
        TmmTopic* lower = map.AddChild(root, QStringLiteral("lower"), msRight);
        upper->SetTop(1);
        lower->SetTop(1.6f); // 0.1 inch below upper (height 0.5)
        const float c = 2.0f * float(GetAppSetting().SmallFloatingButtonsSize()) / 96.0f;
        // The full reach c must exceed half the gap of 0.1. Otherwise the two areas would not
        // touch and the limit at the middle would not be tested.
        QVERIFY(c > 0.05f);
        const TFloatRect r = lower->GetMouseNearRectF(true);
        // The upper topic ends at 1.5 and the lower one starts at 1.6, so both areas stop at 1.55.
        // On the free sides the area reaches the full c, as at the bottom: 1.6 + 0.5 + c.
        QVERIFY(qAbs(r.Top - (1.6f - 0.05f)) < 1e-5f);
        QVERIFY(qAbs(r.Bottom - (2.1f + c)) < 1e-5f);
        QVERIFY(qAbs(r.Right - (lower->GetLeft() + 1 + c)) < 1e-5f);
        QVERIFY(qAbs(upper->GetMouseNearRectF(true).Bottom - 1.55f) < 1e-5f);
        // The root grows on every side.
        const TFloatRect rr = root->GetMouseNearRectF(true);
        QVERIFY(qAbs(rr.Left - (root->GetLeft() - c)) < 1e-5f);
    }

    // A topic read from a file gets its contents while the map loads, when no
    // indicator is rebuilt; the hyperlink update at the end of the reading
    // must leave exactly the indicators of what the topic holds, whatever the
    // list held before.
    void hyperlinkUpdateLeavesTheIndicatorsOfTheContents_data()
    {
        QTest::addColumn<bool>("attachBeforeLoading");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<bool>("dropAttachment");
        QTest::addColumn<QString>("expected");
        // The expected names are joined by blanks in list order, which is notes, hyperlinks,
        // attachments, whichever existed first.
        QTest::newRow("nothing") << false << false << false << false << false << "";
        QTest::newRow("notes") << false << true << false << false << false << "Notes";
        QTest::newRow("all three") << false << true << true << true << false
                                   << "Notes Hyperlinks Attachments";
        QTest::newRow("link only") << false << false << true << false << false << "Hyperlinks";
        QTest::newRow("up to date") << true << false << false << false << false << "Attachments";
        // The attachment's indicator is there before the notes are added, yet the notes must come
        // first.
        QTest::newRow("up to date, notes added")
            << true << true << false << false << false << "Notes Attachments";
        QTest::newRow("attachment gone") << true << false << false << false << true << "";
    }
    void hyperlinkUpdateLeavesTheIndicatorsOfTheContents()
    {
        QFETCH(bool, attachBeforeLoading);
        QFETCH(bool, notes);
        QFETCH(bool, link);
        QFETCH(bool, attach);
        QFETCH(bool, dropAttachment);
        QFETCH(QString, expected);
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* t = Measured(map, root, 0);
        // Created for every row so that the pointer can be used again for the removal below; rows
        // that do not attach it delete it at once.
        auto* kept = new TmmAttachment;
        if (attachBeforeLoading)
            t->Attachments().AddAttachment(kept);
        else
            delete kept;
        // Set after the first attachment, which thus still gets its indicator in the normal way.
        // What is added or removed from here on leaves the list as it is until the update below.
        map.SetStatus(dsLoading);
        if (notes)
            t->AddExtraNotes(QByteArray("{\\rtf1 x}"), QStringLiteral("x"));
        if (link)
            t->AddHyperlink(
                new TmmHyperLink(QStringLiteral("https://example.org/a"), QString(), false), false);
        if (attach)
            t->Attachments().AddAttachment(new TmmAttachment);
        // A row may set this only together with attachBeforeLoading, because kept has been deleted
        // otherwise.
        if (dropAttachment)
            t->Attachments().RemoveAttachment(kept);
        // The second pass must give the same list as the first: a repeated update may neither
        // double an indicator nor lose one.
        for (int pass = 0; pass < 2; ++pass) {
            t->UpdateHyperlinkIndicatorIcon(false);
            QStringList names;
            for (int i = 0; i < t->GetIndicatorIcons()->Count(); ++i) {
                const TmmIcon* icon = t->GetIndicatorIcons()->Items(i);
                QCOMPARE(icon->UserIconGroupType(), igtIndicatorIcon);
                QCOMPARE(icon->GroupName(), QStringLiteral("_-IndicatorIcon"));
                names << icon->IconName();
            }
            QCOMPARE(names.join(u' '), expected);
        }
    }
};

BRC_TEST_MAIN(TestTopicHitTest)
#include "tst_TmmTopicHitTest.moc"
