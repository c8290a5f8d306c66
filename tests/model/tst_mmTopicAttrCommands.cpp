// The topic attribute commands run through the document's ExecuteCommand,
// Undo and Redo: icons, frame colour, link styles, picture, child order,
// numbering format, notes and tags.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"

using mmtest::TMap;

// Checks that commands changing one attribute of a topic can be applied, undone and redone through
// the map's command history. Each test builds its own map, gives the command away to
// ExecuteCommand and from then on looks only at the topic. A false result from Execute or
// ExecuteCommand means that nothing changed, and such a command adds no undo step. Undo takes back
// the latest successful command first, so tests with several commands depend on the order in which
// they ran.
class TestTopicAttrCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setIconCreatesListUndoRemovesRedoAdds()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        // A topic without icons has no icon list at all, so callers have to test the pointer
        // before using it.
        QVERIFY(!a->GetIcons());
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmSetIconCmd>(a, igtFlag, QStringLiteral("flag-red"))));
        QVERIFY(a->GetIcons());
        TmmIcon* icon = a->GetIcons()->FindIcon(igtFlag);
        QVERIFY(icon);
        QCOMPARE(icon->IconName(), QStringLiteral("flag-red"));
        QVERIFY(m.Map->Undo());
        // Undo may drop the list or leave it without the icon; both count as restored.
        QVERIFY(!a->GetIcons() || !a->GetIcons()->FindIcon(igtFlag));
        QVERIFY(m.Map->Redo());
        // The icon is looked up anew by its group, because undo took the one found earlier out of
        // the topic and the old pointer may no longer be valid.
        QCOMPARE(a->GetIcons()->FindIconNameByIconGroupType(igtFlag), QStringLiteral("flag-red"));

        // A second icon of the kind replaces the name; undo gives the old one back.
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmSetIconCmd>(a, igtFlag, QStringLiteral("flag-blue"))));
        QCOMPARE(a->GetIcons()->FindIconNameByIconGroupType(igtFlag), QStringLiteral("flag-blue"));
        // A topic keeps one icon per group: the blue flag takes the place of the red one and is
        // not added beside it.
        QCOMPARE(a->GetIconCount(), 1);
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetIcons()->FindIconNameByIconGroupType(igtFlag), QStringLiteral("flag-red"));
    }

    void setIconToSameNameReturnsFalse()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmSetIconCmd>(a, igtFlag, QStringLiteral("flag-red"))));
        const auto undoCount = m.Map->GetExecutedCommands()->Count();
        // Run first outside the map, so that the refusal is seen to come from Execute itself, and
        // then through the map, which must leave the undo list as long as before.
        TmmSetIconCmd same(a, igtFlag, QStringLiteral("flag-red"));
        QVERIFY(!same.Execute());
        QVERIFY(
            !m.Map->ExecuteCommand(std::make_unique<TmmSetIconCmd>(a, igtFlag, QStringLiteral("flag-red"))));
        QCOMPARE(m.Map->GetExecutedCommands()->Count(), undoCount);
        // Removing an icon the topic does not have changes nothing.
        TmmTopic* b = m.Child(m.Root, msRight);
        QVERIFY(!m.Map->ExecuteCommand(std::make_unique<TmmSetIconCmd>(b, igtFlag, QString())));
    }

    void frameColorRecoloursParentLinkOfMainTopicOnly()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        const TColor32 oldFrame = a->GetFrameColor();
        // With link and frame in different colours, an undo that simply gave the link the old
        // frame colour would fail below. The command has to remember both.
        a->GetParentLink()->SetColor(0xFF123456); // coloured on its own
        const TColor32 oldLink = a->GetParentLink()->GetColor();
        const TColor32 oldRoot = m.Root->GetFrameColor();
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmTopicFrameColorCmd>(a, TColor32(0xFF00FF00))));
        QCOMPARE(a->GetFrameColor(), TColor32(0xFF00FF00));
        QCOMPARE(a->GetParentLink()->GetColor(), TColor32(0xFF00FF00));
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetFrameColor(), oldFrame);
        QCOMPARE(a->GetParentLink()->GetColor(), oldLink); // not the old frame colour
        // The root has no parent topic to be linked to, so here the command changes the frame
        // colour alone and must cope without a link.
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmTopicFrameColorCmd>(m.Root, TColor32(0xFF0000FF))));
        QCOMPARE(m.Root->GetFrameColor(), TColor32(0xFF0000FF));
        QVERIFY(m.Map->Undo());
        QCOMPARE(m.Root->GetFrameColor(), oldRoot);
    }

    void parentLinkTypeOnFloatingTopicChangesNothing()
    {
        TMap m;
        TmmTopic* f = m.Floating(10, 10);
        // A floating topic has no parent and so no link whose type could change; Execute reports
        // this by returning false. The same command on a main topic then succeeds.
        TmmParentLinkTypeCmd cmd(f, mslAngled);
        QVERIFY(!cmd.Execute());
        TmmTopic* a = m.Child(m.Root, msRight);
        const TmmParentLinkType old = a->GetParentLink()->GetmmParentLinkType();
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmParentLinkTypeCmd>(a, mslZigzag)));
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), mslZigzag);
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), old);
    }

    void clearingPictureAndUndoGivesItBack()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        auto picture = std::make_unique<TmmTopicImage>();
        picture->SetWidth(77);
        picture->SetHeight(33);
        // The command takes over the picture, and the local pointer is null after the move. Later
        // checks therefore go through the topic.
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmAddImageCmd>(a, std::move(picture))));
        QVERIFY(a->GetImage());
        // A null picture is the request to clear the one the topic has.
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmAddImageCmd>(a, nullptr)));
        QVERIFY(!a->GetImage());
        // The topic frees a picture it lets go of: undo gives back an equal one.
        QVERIFY(m.Map->Undo());
        QVERIFY(a->GetImage());
        QCOMPARE(a->GetImage()->Width(), 77);
        QCOMPARE(a->GetImage()->Height(), 33);
        // The clearing is already undone, so this second undo reaches the command that added the
        // picture. The redo after it runs that adding again, not the clearing.
        QVERIFY(m.Map->Undo());
        QVERIFY(!a->GetImage());
        QVERIFY(m.Map->Redo());
        QCOMPARE(a->GetImage()->Width(), 77);
    }

    void reverseChildOrderTwiceRestoresOrder()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        TmmTopic* k[3];
        for (int i = 0; i < 3; ++i)
            k[i] = m.Child(a, msRight);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmReverseChildOrder>(a)));
        // The chain k0, k1, k2 now starts with k2. After undo all the links are followed, since a
        // right first child alone would not prove the order.
        QCOMPARE(a->GetFirstChild(), k[2]);
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetFirstChild(), k[0]);
        QCOMPARE(k[0]->GetNextSibling(), k[1]);
        QCOMPARE(k[1]->GetNextSibling(), k[2]);
    }

    void childNumberingFormatUndo()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        const QString old = a->Numbering().GetChildNumberingFormat();
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmChildNumberingFormatCmd>(a, QStringLiteral("1."))));
        QCOMPARE(a->Numbering().GetChildNumberingFormat(), QStringLiteral("1."));
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->Numbering().GetChildNumberingFormat(), old);
    }

    void clearingNotesAndUndoRestoresThem()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        const QByteArray notes("{\\rtf1 hello}");
        // Set directly on the topic and not by a command, so the clearing below is the only step
        // in the history and one undo is enough.
        a->AddExtraNotes(notes, QStringLiteral("hello"));
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmTopicExtraNotesCmd>(a, nullptr, QString())));
        QVERIFY(a->GetExtraNotesText().isEmpty());
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetExtraNotesText(), QStringLiteral("hello"));
        // The notes are held by pointer, which may be null, so it is tested before the bytes are
        // compared. Undo has to bring back both the plain text and the exact RTF bytes.
        QVERIFY(a->GetExtraNotes());
        QCOMPARE(*a->GetExtraNotes(), notes);
    }

    void tagCommands()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(a, QStringLiteral("urgent"))));
        QVERIFY(a->GetTags() && a->GetTags()->ContainsTag(QStringLiteral("urgent")));
        // Adding it again is not an edit.
        QVERIFY(!m.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(a, QStringLiteral("urgent"))));
        // Setting tags replaces the whole list, so a tag missing from the new list is lost.
        QVERIFY(m.Map->ExecuteCommand(
            std::make_unique<TmmSetTagsCmd>(a, QStringList { QStringLiteral("x"), QStringLiteral("y") })));
        QVERIFY(!a->GetTags()->ContainsTag(QStringLiteral("urgent")));
        // The history holds two steps, the first adding and the setting, because the repeated
        // adding was refused. This undo brings the old list back, and the next one removes the tag
        // itself.
        QVERIFY(m.Map->Undo());
        QVERIFY(a->GetTags()->ContainsTag(QStringLiteral("urgent")));
        QVERIFY(m.Map->Undo());
        QVERIFY(!a->GetTags() || !a->GetTags()->ContainsTag(QStringLiteral("urgent")));
    }
};

BRC_TEST_MAIN(TestTopicAttrCommands)
#include "tst_mmTopicAttrCommands.moc"
