// Topic fields, construction, copying, setters, and the lifetime rules between
// topics and the links that name them.

#include "BrcTest.h"
#include "mmTestMindMap.h"
#include "mtTestObserver.h"

#include "kz/KzDateTimeUtilsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/TmmTopicNotes.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <memory>

// Builds small trees in a test map, changes or deletes topics, and reads back fields, sibling
// chains and links. A topic hangs under its parent through a parent link whose source is the child
// and whose target is the parent, so many tests check that link along with the topic. Glyphs are
// created with plain new on the map and normally freed by it; the lifetime tests delete some early
// to show that the rest drop their pointers. Setter tests attach an observer and clear its record
// first, so what is counted comes from the setter alone.
class TestTmmTopic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTopicDefaults()
    {
        TTestMindMap map;
        // The two readings enclose the creation, so the time stamp can be checked as a range
        // without knowing the exact moment.
        const TDateTime before = TKzDateTimeUtils::NowUtc();
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        const TDateTime after = TKzDateTimeUtils::NowUtc();
        // All four dates start from one fixed preset, neither zero nor the time of creation, so
        // code that looks for a task without dates cannot test for 0.
        QCOMPARE(t->Task().GetTaskStartDate(), 29221.0);
        QCOMPARE(t->Task().GetTaskDueDate(), 29221.0);
        QCOMPARE(t->Task().GetTaskStartDateActual(), 29221.0);
        QCOMPARE(t->Task().GetTaskDueDateActual(), 29221.0);
        QCOMPARE(t->Task().GetTaskDuration(), 1.0f);
        QCOMPARE(t->Task().GetTaskDurationUnit(), tdDay);
        QVERIFY(t->Task().GetTaskIsAllDay());
        QVERIFY(!t->Task().GetTaskIsMilestone());
        QCOMPARE(t->Numbering().GetChildNumberingSeparater(), QStringLiteral("."));
        QCOMPARE(t->Numbering().GetChildNumberingType(), nsNone);
        QCOMPARE(t->Document().GetDocEditorSelectStart(), -1);
        QCOMPARE(t->Document().GetDocEditorSelectLen(), -1);
        QCOMPARE(t->GetMargin(), 0.04f);
        QCOMPARE(t->GetFrameType(), sftRoundedRect);
        QCOMPARE(t->GetChildLinkType(), mslCurve);
        QCOMPARE(t->GetChildLayout(), mclFullMap);
        QCOMPARE(t->GetZOrder(), 2);
        QVERIFY(t->Document().GetPublishOrNot());
        QVERIFY(t->Document().GetExportTopicAsHeading());
        QCOMPARE(t->Document().GetBreakType(), dbtNoBreak);
        QVERIFY(
            t->GetIsExpanded() && t->GetVisibleInFolding() && t->GetVisibleInFilter() && t->GetIsVisible());
        // The icon and tag lists exist from the start and are empty, so callers may use them
        // without a null check.
        QVERIFY(t->GetIndicatorIcons() && t->GetIndicatorIcons()->Count() == 0);
        QVERIFY(t->GetTags() && t->GetTags()->IsEmpty());
        QVERIFY(t->GetCreatedDateUtc() >= before && t->GetCreatedDateUtc() <= after);
        // Compared for equality: both fields carry the very same reading of the clock, not two
        // taken one after the other.
        QCOMPARE(t->Document().GetDocEditedDateUtc(), t->GetCreatedDateUtc());
        QCOMPARE(t->GetMindMap(), static_cast<TmmMindMapBase*>(&map));
        QVERIFY(t->IsFloating());
    }

    void topicWithoutMap()
    {
        // A plain drawing document, not a mind map. The topic has to cope with a null map in each
        // of the calls below.
        TmtDrawingDoc doc;
        auto* t = new TmmTopic(&doc);
        QVERIFY(t->GetMindMap() == nullptr);
        QVERIFY(!t->IsRoot());
        QVERIFY(t->IsFloating());
        QVERIFY(t->CanMove());
        // Without a map Remove declines and changes nothing: it answers false, and the document
        // still holds the topic.
        QVERIFY(!t->Remove(true, true, true));
        QVERIFY(doc.Contains(t));
    }

    void levelLimit_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("raises");
        // The limit itself is still allowed, and the first value beyond it raises.
        QTest::newRow("10000 accepted") << 10000 << false;
        QTest::newRow("10001 refused") << 10001 << true;
    }
    void levelLimit()
    {
        QFETCH(int, level);
        QFETCH(bool, raises);
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        // A known level to fall back on: after the refused call it must still be 3, which shows
        // that the limit is checked before the value is stored.
        t->SetLevel(3);
        if (!raises) {
            t->SetLevel(level);
            QCOMPARE(t->GetLevel(), level);
            return;
        }
        try {
            t->SetLevel(level);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Number of levels of a mind map cannot greater than 10000"));
        }
        QCOMPARE(t->GetLevel(), 3);
    }

    void idxLimit()
    {
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        // Sets the highest accepted index first, so one run covers both the limit and the refusal,
        // which must leave 10000 in place.
        t->SetIdx(10000);
        try {
            t->SetIdx(10001);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Number of subtopics of a topic cannot greater than 10000"));
        }
        QCOMPARE(t->GetIdx(), 10000);
    }

    void levelFollowsDownTheSubtree()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map.AddChild(a, QStringLiteral("A1"));
        TmmTopic* a1x = map.AddChild(a1, QStringLiteral("A1x"));
        // Each step down adds one: with A1x at 4, its ancestors are at 3, 2 and 1 up to the root.
        QCOMPARE(a1x->GetLevel(), 4);
        // Setting the level of A alone renumbers everything below it: A1 becomes 8 and A1x 9. A
        // change near the top therefore costs a walk through the whole branch.
        a->SetLevel(7);
        QCOMPARE(a1->GetLevel(), 8);
        QCOMPARE(a1x->GetLevel(), 9);
    }

    void setIsVisibleIsRefused()
    {
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        // A topic refuses the direct setter with an assertion, and the flag keeps its value.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, t->SetIsVisible(false));
        QVERIFY(t->GetIsVisible());
    }

    void rootCannotMove()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        // The root has no parent and still does not count as floating, so a missing parent alone
        // is not the test for a floating topic.
        QVERIFY(root->IsRoot() && !root->IsFloating() && !root->CanMove());
        QVERIFY(a->CanMove() && !a->IsFloating());
    }

    void frameColourColoursTheBranchLine()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        // The frame colour is handed on to the line that joins the topic to its parent, which is
        // the topic's own parent link.
        a->SetFrameColor(0xFF112233u);
        QCOMPARE(a->GetParentLink()->GetColor(), 0xFF112233u);
        // The root has no parent to be joined to, so only its frame changes. The lines of its
        // children belong to the children and keep their colours.
        root->SetFrameColor(0xFF445566u);
        QCOMPARE(root->GetFrameColor(), 0xFF445566u);
        QCOMPARE(a->GetParentLink()->GetColor(), 0xFF112233u);
    }

    void shapeTextStampsSchedulerTime()
    {
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        const TDateTime stamped = t->Task().GetSchedulerPropsLastModified();
        // Makes sure the clock has moved on, so the later check for a greater stamp cannot fail on
        // two equal readings.
        QTest::qWait(5);
        // Text that differs only by a closing line break counts as the same text, so no new stamp
        // is set.
        t->SetShapeText(QStringLiteral("A\r\n"));
        QCOMPARE(t->Task().GetSchedulerPropsLastModified(), stamped);
        t->SetShapeText(QStringLiteral("B"));
        QVERIFY(t->Task().GetSchedulerPropsLastModified() > stamped);
    }

    void isCaptionEdited_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("edited");
        QTest::newRow("default main") << QStringLiteral("Main Topic") << false;
        QTest::newRow("default central") << QStringLiteral("Central Topic") << false;
        QTest::newRow("default task") << QStringLiteral("New Task") << false;
        // The text is compared without trimming: one blank at the end is enough to make it the
        // user's own.
        QTest::newRow("trailing blank") << QStringLiteral("Main Topic ") << true;
        QTest::newRow("second line") << QStringLiteral("Main Topic\r\nmore") << true;
        QTest::newRow("own text") << QStringLiteral("Budget") << true;
    }
    void isCaptionEdited()
    {
        QFETCH(QString, text);
        QFETCH(bool, edited);
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(text);
        QCOMPARE(t->IsCaptionEdited(), edited);
    }

    void copyGetsStyledParentLinkWithoutTarget()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        a->GetParentLink()->SetmmParentLinkType(mslStraight);
        a->GetParentLink()->SetColor(0xFF00FF00u);
        // An old date that the copy must not inherit. The copy is later required to be newer than
        // 1.0, its own creation time.
        a->SetCreatedDateUtc(1.0);

        TmmTopic* copy = map.NewTopic(QString());
        // The new topic had no parent, yet Assign gives it a parent link that carries the source's
        // style. The link's source is the copy and its target stays null until the copy is put
        // into a tree.
        copy->Assign(a);
        TmmParentLink* link = copy->GetParentLink();
        QVERIFY(link && link != a->GetParentLink());
        QCOMPARE(link->GetmmParentLinkType(), mslStraight);
        QCOMPARE(link->GetColor(), 0xFF00FF00u);
        QCOMPARE(link->GetSourceGlyph(), static_cast<TmtGlyph*>(copy));
        QVERIFY(link->GetTargetGlyph() == nullptr);
        // Having a parent link does not place a topic in a tree: what counts is the link's target.
        QVERIFY(copy->IsFloating());
        QVERIFY(copy->GetCreatedDateUtc() > 1.0);
        // Identifiers stay unique: a copy is a new topic with a new link.
        QVERIFY(copy->GetObjId() != a->GetObjId());
        QVERIFY(link->GetObjId() != a->GetParentLink()->GetObjId());
        // The new link is registered with the map like any other glyph.
        QVERIFY(map.Contains(link));
        QCOMPARE(copy->GetText(), a->GetText());
        // Level and side are taken over although the copy hangs nowhere yet, so they describe the
        // original's place and not the copy's.
        QCOMPARE(copy->GetLevel(), a->GetLevel());
        QCOMPARE(copy->GetSide(), a->GetSide());
    }

    // A topic in a tree that is given another topic's look stays under its parent.
    void assignKeepsTheParentOfATopicInTheTree()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        b->GetParentLink()->SetmmParentLinkType(mslAngled);
        // Unlike the floating copy above, A already has a link with a target. Assign restyles that
        // link and leaves its end at the root.
        a->Assign(b);
        QCOMPARE(a->GetParentTopic(), root);
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), mslAngled);
    }

    void notesTextTravelsOnlyWithTheStream()
    {
        TTestMindMap map;
        TmmTopic* src = map.NewTopic(QStringLiteral("S"));
        src->SetExtraNotesText(QStringLiteral("plain"));
        TmmTopic* copy = map.NewTopic(QString());
        copy->Assign(src);
        // Assign leaves the notes text behind, and reading it from a topic without notes gives an
        // empty text instead of failing.
        QVERIFY(copy->GetExtraNotes() == nullptr);
        QVERIFY(copy->GetExtraNotesText().isEmpty());
    }

    void copyOwnsItsParts()
    {
        TTestMindMap map;
        TmmTopic* src = map.NewTopic(QStringLiteral("S"));
        // The list is filled first and then handed over with std::move, after which the local
        // pointer is null. The separate icon pointer stays for the identity check below.
        auto icons = std::make_unique<TmmIconList>(true, src);
        auto* icon = new TmmIcon(igtFlag);
        icon->SetGroupName(QStringLiteral("g"));
        icon->SetIconName(QStringLiteral("red"));
        icons->Add(icon);
        src->SetIcons(std::move(icons));
        auto links = std::make_unique<TmmHyperlinkList>(true);
        links->Add(new TmmHyperLink(QStringLiteral("https://example.org"), QStringLiteral("ex"), true));
        src->SetHyperlinkList(std::move(links));
        auto attachments = std::make_unique<TmmAttachList>(true);
        auto* att = new TmmAttachment();
        att->SetFileName(QStringLiteral("a.txt"));
        att->LoadFromBytes("abc");
        attachments->Add(att);
        src->Attachments().SetAttachList(std::move(attachments));
        src->GetTags()->Add(QStringLiteral("urgent"));
        src->Document().SetDocContent(std::make_unique<QByteArray>("doc"));
        src->Document().SetDocWordCount(12);

        TmmTopic* copy = map.NewTopic(QString());
        copy->Assign(src);
        QCOMPARE(copy->GetIcons()->Count(), 1);
        // A different object with the same content: the list and the icons in it are both
        // duplicated, so neither topic depends on the other's lifetime.
        QVERIFY(copy->GetIcons()->Items(0) != icon);
        QCOMPARE(copy->GetIcons()->Items(0)->IconName(), QStringLiteral("red"));
        // The copied list has to name the copy as its owner. Kept as it was, it would point at the
        // source topic.
        QCOMPARE(copy->GetIcons()->OwnerShape(), static_cast<TmtShape*>(copy));
        QCOMPARE(copy->GetHyperlinkList()->Count(), 1);
        QVERIFY(copy->GetHyperlinkList()->Items(0) != src->GetHyperlinkList()->Items(0));
        QVERIFY(copy->GetHyperlinkList()->Items(0)->IsDefault());
        QCOMPARE(copy->Attachments().GetAttachList()->Items(0)->DataStream(), QByteArray("abc"));
        // Stored as "urgent" and found as "URGENT": the search for tags ignores case.
        QVERIFY(copy->GetTags()->ContainsTag(QStringLiteral("URGENT")));
        QCOMPARE(*copy->Document().GetDocContent(), QByteArray("doc"));
        // Compares the pointers, while the line before compares the bytes. Together they show a
        // buffer of its own with equal content.
        QVERIFY(copy->Document().GetDocContent() != src->Document().GetDocContent());
        QCOMPARE(copy->Document().GetDocWordCount(), 12);
    }

    void settersReportChanges_data()
    {
        // The setters sit on different objects and take different types, so the row carries a
        // number and the test body picks the call.
        QTest::addColumn<int>("which");
        QTest::newRow("ExtraParentSpacing") << 0;
        QTest::newRow("ExtraSiblingSpacing") << 1;
        QTest::newRow("NumberingStringWidth") << 2;
        QTest::newRow("TaskIsMilestone") << 3;
    }
    void settersReportChanges()
    {
        QFETCH(int, which);
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        TRecordingObserver obs;
        map.RegisterObserver(&obs);
        obs.Calls.clear();
        // Called twice with the same value. The first call changes the field and has to report,
        // the second finds it already set and has to stay silent.
        auto set = [&] {
            switch (which) {
            case 0:
                t->SetExtraParentSpacing(0.5f);
                break;
            case 1:
                t->SetExtraSiblingSpacing(0.5f);
                break;
            case 2:
                t->Numbering().SetNumberingStringWidth(0.5f);
                break;
            default:
                t->Task().SetTaskIsMilestone(true);
            }
        };
        set();
        // One change gives one notification pass, so a setter that reported twice would fail here.
        QCOMPARE(obs.Passes().size(), size_t(1));
        QVERIFY(obs.Passes()[0].Status.Contains(ustGlyphVisualPropModified));
        obs.Calls.clear();
        set();
        QVERIFY(obs.Calls.empty());
        // The observer is declared after the map and destroyed before it, so it has to be taken
        // off the map while it still exists.
        map.UnregisterObserver(&obs);
    }

    void imageSelectionAndResizingRectNotify()
    {
        TTestMindMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("A"));
        TRecordingObserver obs;
        map.RegisterObserver(&obs);
        obs.Calls.clear();
        t->SetIsImageSelected(true);
        // Looks at the latest pass only, so this test does not fix how many passes a call makes.
        QVERIFY(obs.Passes().back().Status.Contains(ustEditTopicImgStatusChanged));
        t->SetTopicImgResizingRectF({ 1, 1, 2, 2 });
        QVERIFY(obs.Passes().back().Status.Contains(ustTopicImgResizingRectChanged));
        obs.Calls.clear();
        // The same rectangle again: the values are compared before anything is reported.
        t->SetTopicImgResizingRectF({ 1, 1, 2, 2 });
        QVERIFY(obs.Calls.empty());
        map.UnregisterObserver(&obs);
    }

    // Freeing a topic clears every pointer to it: its neighbours, its parent,
    // its parent link, its children's parent links and its relationship lines.
    void destroyedTopicLeavesNothingDangling()
    {
        TTestMindMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(root, QStringLiteral("C"));
        TmmTopic* b1 = map.AddChild(b, QStringLiteral("B1"));
        // Fetched now, because B cannot be asked for it after the delete. The link outlives the
        // topic and is checked below.
        TmmParentLink* bLink = b->GetParentLink();
        auto* line = new TmmExtraLink(&map);
        line->SetSourceGlyph(b);
        line->SetTargetGlyph(c);
        b->AddExtraLink(line);
        c->AddExtraLink(line);

        delete b;
        // B is gone from the chain, but C keeps its 2: deleting a topic closes the gap between the
        // neighbours without renumbering them.
        QCOMPARE(ChainText(root), QStringLiteral("A0 C2"));
        QCOMPARE(a->GetNextSibling(), c);
        QCOMPARE(c->GetPrevSibling(), a);
        QVERIFY(bLink->GetSourceGlyph() == nullptr);
        // Children are not deleted along with their parent. B1 remains in the map without a
        // parent.
        QVERIFY(b1->GetParentTopic() == nullptr);
        QVERIFY(line->GetSourceGlyph() == nullptr);
        QCOMPARE(line->GetTargetGlyph(), static_cast<TmtGlyph*>(c));
        QVERIFY(!map.Contains(b));

        // The line goes after its source topic, so its destructor meets a null source and still
        // has to take the line off C's list.
        delete line;
        QVERIFY(!c->HasExtraLinks());
    }

    // The document frees its glyphs in an order of its own; under the address
    // sanitizer this shows that no glyph reaches a freed one on the way.
    void documentFreesLinkedGlyphsInAnyOrder_data()
    {
        QTest::addColumn<bool>("removeParentFirst");
        QTest::newRow("child parked before parent") << false;
        QTest::newRow("parent parked before child") << true;
    }
    void documentFreesLinkedGlyphsInAnyOrder()
    {
        QFETCH(bool, removeParentFirst);
        auto map = std::make_unique<TTestMindMap>();
        TmmTopic* root = map->AddRoot();
        TmmTopic* a = map->AddChild(root, QStringLiteral("A"));
        TmmTopic* a1 = map->AddChild(a, QStringLiteral("A1"));
        // On the other side of the root, so the line made next joins a topic in the removed branch
        // with one that stays.
        TmmTopic* b = map->AddChild(root, QStringLiteral("B"), msLeft);
        auto* line = new TmmExtraLink(map.get());
        line->SetSourceGlyph(a1);
        line->SetTargetGlyph(b);
        a1->AddExtraLink(line);
        b->AddExtraLink(line);
        // The two orders leave parent and child in the document in a different sequence, and the
        // freeing then runs through them differently.
        if (removeParentFirst) {
            QVERIFY(a->Remove(true, true, false));
            QVERIFY(a1->Remove(true, false, false));
        } else {
            QVERIFY(a1->Remove(true, true, false));
            QVERIFY(a->Remove(true, false, false));
        }
        // The actual test: nothing is compared afterwards, because the run has failed if a glyph
        // touches freed memory here.
        map.reset();
    }

    // A whole map with a moved branch, relationship lines, a callout and
    // numbered topics goes without a glyph reaching a freed one (address
    // sanitizer), and its numbered topics no longer count once it is gone.
    void destroyedMapLeavesNoNumberedTopicCounted()
    {
        // The answer is shared by all topics in the program, so a count left over from an earlier
        // test would show up here and not at the end.
        QVERIFY(!TmmTopicNumbering::AnyTopicNumbered());
        auto map = std::make_unique<TTestMindMap>();
        // Made before the topics it joins, so freed after them.
        auto* early = new TmmExtraLink(map.get());
        TmmTopic* root = map->AddRoot();
        TmmTopic* a = map->AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map->AddChild(root, QStringLiteral("B"), msLeft);
        TmmTopic* a1 = map->AddChild(a, QStringLiteral("A1"));
        TmmTopic* a2 = map->AddChild(a, QStringLiteral("A2"));
        TmmTopic* b1 = map->AddChild(b, QStringLiteral("B1"), msLeft);
        // A child made after its later siblings: chain order is not creation order.
        TmmTopic* a0 = map->NewTopic(QStringLiteral("A0"));
        // Puts A0 in front of A1 although it was created last of the topics.
        a->InsertSubTopicBefore(a0, a1);
        // The two lines, A2 to B1 and B to A0, cross between the left and the right branch, so
        // neither branch can be freed without touching lines that lead into the other.
        for (auto [s, t] : { std::pair { a2, b1 }, std::pair { b, a0 } }) {
            auto* line = new TmmExtraLink(map.get());
            line->SetSourceGlyph(s);
            line->SetTargetGlyph(t);
            s->AddExtraLink(line);
            t->AddExtraLink(line);
        }
        early->SetSourceGlyph(root);
        early->SetTargetGlyph(a1);
        root->AddExtraLink(early);
        a1->AddExtraLink(early);
        auto* note = new TmmTopicNotes(map.get());
        auto* pointer = new TmmTopicNotesLink(map.get());
        // The callout adds another kind of link: it runs from the note to A1, and both the note
        // and A1's list refer back into it.
        pointer->SetSourceGlyph(note);
        pointer->SetTargetGlyph(a1);
        note->SetTargetTopicLink(pointer);
        a1->SetNotesList(std::make_unique<TmmTopicNotesList>(false));
        a1->GetNotesList()->Add(note);
        root->Numbering().SetChildNumberingType(ns123);
        a->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;."));
        // Runs after the type and the format are set, because the numbering strings are worked out
        // from them.
        root->Numbering().UpdateSelfAndChildNumberingString(true);
        // Set by hand after the update, which could otherwise replace it. B1 then has a number
        // that did not come from the calculation.
        b1->Numbering().SetNumberingString(QStringLiteral("9"));
        // Without this check, the final one would pass even if no topic had been numbered at all.
        QVERIFY(TmmTopicNumbering::AnyTopicNumbered());
        map.reset();
        // Destroying a topic has to take it off the shared count. If one were missed, the answer
        // would stay true for the rest of the program.
        QVERIFY(!TmmTopicNumbering::AnyTopicNumbered());
    }
};

BRC_TEST_MAIN(TestTmmTopic)
#include "tst_TmmTopic.moc"
