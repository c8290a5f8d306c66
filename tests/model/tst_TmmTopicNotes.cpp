// Callout notes: copies that follow a copied topic, and the pointers between
// notes, their links and the annotated topic when one of them goes.

#include "BrcTest.h"
#include "mmTestMindMap.h"

#include "model/topic/TmmTopicNotes.h"

#include <memory>

namespace {
// Builds the full chain: the link points from the note to the topic, the note knows its link, and
// the topic's list holds the note. The list is created with the first note; later ones are
// appended, so the notes keep the order of the calls.
TmmTopicNotes* AttachNote(
    TTestMindMap& map, TmmTopic* aTopic, TmmNotesFrameType aFrame, TmmNotesLinkType aLink)
{
    auto* note = new TmmTopicNotes(&map);
    note->SetNotesFrameType(aFrame);
    note->SetLinkType(aLink);
    auto* link = new TmmTopicNotesLink(&map);
    link->SetSourceGlyph(note);
    link->SetTargetGlyph(aTopic);
    note->SetTargetTopicLink(link);
    if (!aTopic->GetNotesList())
        aTopic->SetNotesList(std::make_unique<TmmTopicNotesList>(false));
    aTopic->GetNotesList()->Add(note);
    return note;
}
}

// Both tests follow the same ring of pointers, from topic to note to link and back to the topic. A
// copy needs a complete ring of its own, and deleting any member must clear the pointers the
// others hold to it.
class TestTmmTopicNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiedTopicGetsCopiesOfItsNotes()
    {
        TTestMindMap map;
        TmmTopic* src = map.NewTopic(QStringLiteral("S"));
        TmmTopicNotes* n1 = AttachNote(map, src, nftRect, nltLine);
        TmmTopicNotes* n2 = AttachNote(map, src, nftRoundRect, nltTriangle);
        n2->SetShapeText(QStringLiteral("remember"));

        TmmTopic* copy = map.NewTopic(QString());
        copy->Assign(src);
        // The copy had no notes list of its own; Assign() has to supply it.
        QCOMPARE(copy->GetNotesList()->Count(), 2);
        const TmmTopicNotes* c1 = copy->GetNotesList()->Items(0);
        const TmmTopicNotes* c2 = copy->GetNotesList()->Items(1);
        QVERIFY(c1 != n1 && c2 != n2);
        QCOMPARE(c1->GetRelatedGlyph(), static_cast<TmtGlyph*>(copy));
        QCOMPARE(c2->GetRelatedGlyph(), static_cast<TmtGlyph*>(copy));
        // The copied link must start at the copied note. Pointing it at n1 would tie the copy to
        // the source's note.
        QCOMPARE(c1->GetTargetTopicLink()->GetSourceGlyph(), static_cast<const TmtGlyph*>(c1));
        QCOMPARE(c2->GetNotesFrameType(), nftRoundRect);
        QCOMPARE(c2->GetLinkType(), nltTriangle);
        QCOMPARE(c2->GetText(), n2->GetText());
        QVERIFY(c1->GetTargetTopicLink() != n1->GetTargetTopicLink());
        // The new note and the new link must both be in the map's document, not only be reachable
        // from the topic.
        QVERIFY(map.Contains(c1) && map.Contains(c1->GetTargetTopicLink()));
        // The source keeps its own notes.
        QCOMPARE(n1->GetRelatedGlyph(), static_cast<TmtGlyph*>(src));
        QCOMPARE(src->GetNotesList()->Count(), 2);
    }

    void departingNoteLinkOrTopicLeavesNothingDangling()
    {
        TTestMindMap map;
        TmmTopic* topic = map.NewTopic(QStringLiteral("T"));
        TmmTopicNotes* n1 = AttachNote(map, topic, nftRect, nltLine);
        TmmTopicNotes* n2 = AttachNote(map, topic, nftRect, nltLine);
        TmmTopicNotes* n3 = AttachNote(map, topic, nftRect, nltLine);
        // The list shrinks from 3 to 2 here, and to 1 when the link goes.
        delete n1;
        QCOMPARE(topic->GetNotesList()->Count(), 2);
        // Deleting only the link leaves n2 alive but detached: it has neither link nor related
        // topic, and it leaves the topic's list.
        delete n2->GetTargetTopicLink();
        QVERIFY(n2->GetTargetTopicLink() == nullptr);
        QVERIFY(n2->GetRelatedGlyph() == nullptr);
        QCOMPARE(topic->GetNotesList()->Count(), 1);
        // The note outlives its topic and must forget it.
        delete topic;
        QVERIFY(n3->GetRelatedGlyph() == nullptr);
    }
};

BRC_TEST_MAIN(TestTmmTopicNotes)
#include "tst_TmmTopicNotes.moc"
