// The topic structure commands run through the document's ExecuteCommand,
// Undo and Redo: adding, removing, adding a parent, pasting, moving and
// re-parenting topics.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"
#include "mtTestObserver.h"

#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/mmTopicListU.h"

#include <QHash>

#include <algorithm>

using mmtest::TMap;

namespace {
// Checks that commands which change the structure of the topic tree leave the right tree,
// selection and history after being executed, undone, redone or dropped unrun. The tests build a
// small map, keep raw pointers to its topics, pass a command to the map and compare parents,
// siblings, levels and sides. Helpers turn the tree into text or counts, so that whole states can
// be compared at once. Pointers to new topics are fetched before the command is moved into the
// map, since the local pointer is null afterwards. Removing, pasting and moving can be undone but
// not redone.
QString TextOf(const TmmTopic* t) { return t->GetText().join(QString()); }

// The topics a save would write: the root's tree and every floating topic of
// the glyph list with its tree, each counted once.
int SavedTopicCount(TMindMap* aMap)
{
    int n = 0;
    std::vector<TmmTopic*> pending;
    // Only topics without a parent start the list, the root among them. The others are reached
    // through their parents, which is why none is counted twice.
    for (TmtGlyph* g : aMap->GetGlyphList()->ToVector())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->HasParent())
            pending.push_back(t);
    // The list grows while it is walked, so it is indexed: push_back may move the storage and
    // would make iterators invalid. A root with two children and one floating topic start it with
    // 2 entries and end it with 4.
    for (size_t i = 0; i < pending.size(); ++i) {
        ++n;
        for (TmmTopic* c = pending[i]->GetFirstChild(); c; c = c->GetNextSibling())
            pending.push_back(c);
    }
    return n;
}

int TopicsInGlyphList(TMindMap* aMap)
{
    // Counts topics in the list whether or not they have a parent. It thus also finds a leftover
    // topic that no tree reaches, which SavedTopicCount would miss if it still had a parent.
    int n = 0;
    for (TmtGlyph* g : aMap->GetGlyphList()->ToVector())
        n += dynamic_cast<TmmTopic*>(g) != nullptr;
    return n;
}

// Returns the whole selection, so that comparing it with a one-element vector also fails when
// something else is still selected.
std::vector<TmtGlyph*> Selection(TMindMap* aMap) { return aMap->GetSelectedGlyphs()->ToVector(); }
}

class TestTopicCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSubTopicDefaultCaption_data()
    {
        QTest::addColumn<bool>("underRoot");
        QTest::addColumn<QString>("text");
        QTest::newRow("under root") << true << QStringLiteral("Main Topic");
        QTest::newRow("under a main topic") << false << QStringLiteral("Subtopic");
    }
    void addSubTopicDefaultCaption()
    {
        QFETCH(bool, underRoot);
        QFETCH(QString, text);
        TMap m;
        // Made in both cases. Under the root it is the one child that remains after undo; in the
        // other case the parent is this topic itself, and none remain.
        TmmTopic* a = m.Child(m.Root, msRight);
        TmmTopic* parent = underRoot ? m.Root : a;
        // Ancestors collapsed: the new topic must become visible.
        if (!underRoot)
            a->SetIsExpanded(false);
        // Selecting the root first makes the later change of selection visible. It is done before
        // the observer is registered, and the calls recorded up to then are cleared, so only the
        // command's own calls are counted.
        m.Map->SelectSingleGlyph(m.Root, false);
        TRecordingObserver o;
        m.Map->RegisterObserver(&o);
        o.Calls.clear();

        auto cmd = std::make_unique<TmmAddNewTopicCmd>(parent, nullptr, msRight, QString());
        // Must be read before the command is moved away below. The pointer is then used after undo
        // as well, which works because the topic is kept for redo.
        TmmTopic* added = cmd->GetNewTopic();
        QVERIFY(m.Map->ExecuteCommand(std::move(cmd)));
        QCOMPARE(TextOf(added), text);
        QCOMPARE(added->GetParentTopic(), parent);
        QVERIFY(a->GetIsExpanded());
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { added });
        // The command inserts, unfolds and selects, yet observers must see all of it as one pass;
        // the same holds for undo and redo.
        QCOMPARE(o.Passes().size(), size_t(1));

        o.Calls.clear();
        QVERIFY(m.Map->Undo());
        QVERIFY(!m.Map->Contains(added));
        QCOMPARE(parent->GetChildCount(false), underRoot ? 1 : 0);
        QCOMPARE(o.Passes().size(), size_t(1));

        o.Calls.clear();
        QVERIFY(m.Map->Redo());
        QVERIFY(m.Map->Contains(added)); // the same object again
        QCOMPARE(parent->GetLastChild(false), added);
        QCOMPARE(o.Passes().size(), size_t(1));
        // The observer is a local declared after the map and so is destroyed first. Left
        // registered, it would leave the map with a dangling pointer.
        m.Map->UnregisterObserver(&o);
    }

    void addSubTopicKeepsGivenCaption()
    {
        TMap m;
        auto cmd = std::make_unique<TmmAddNewTopicCmd>(m.Root, nullptr, msLeft, QStringLiteral("Idea"));
        // With nullptr for the sibling to insert before, the topic goes to the end of the chain.
        TmmTopic* added = cmd->GetNewTopic();
        QVERIFY(m.Map->ExecuteCommand(std::move(cmd)));
        QCOMPARE(TextOf(added), QStringLiteral("Idea"));
        QCOMPARE(added->GetSide(), msLeft);
        QCOMPARE(added->GetLevel(), 2);
    }

    // Inserted before the first child of its side, the new topic takes over
    // that child's extra sibling spacing, so the block stays where it was; undo
    // and redo hand it back and forth.
    void addBeforeFirstChildHandsOverSpacing()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        TmmTopic* b = m.Child(m.Root, msRight);
        // The two spacings differ, so the checks can tell whose value the new topic took.
        a->SetExtraSiblingSpacing(0.5f);
        b->SetExtraSiblingSpacing(0.25f);
        auto cmd = std::make_unique<TmmAddNewTopicCmd>(m.Root, a, msRight, QString());
        TmmTopic* added = cmd->GetNewTopic();
        QVERIFY(m.Map->ExecuteCommand(std::move(cmd)));
        QCOMPARE(m.Root->GetFirstChild(), added);
        QCOMPARE(added->GetExtraSiblingSpacing(), 0.5f);
        QCOMPARE(a->GetExtraSiblingSpacing(), 0.0f);
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetExtraSiblingSpacing(), 0.5f);
        QVERIFY(m.Map->Redo());
        QCOMPARE(added->GetExtraSiblingSpacing(), 0.5f);
        QCOMPARE(a->GetExtraSiblingSpacing(), 0.0f);

        // Before a later sibling nothing is handed over.
        auto cmd2 = std::make_unique<TmmAddNewTopicCmd>(m.Root, b, msRight, QString());
        // The chain is now the first new topic, a, b. As b is not the first child on its side, it
        // keeps its 0.25 and the new topic starts at 0.
        TmmTopic* added2 = cmd2->GetNewTopic();
        QVERIFY(m.Map->ExecuteCommand(std::move(cmd2)));
        QCOMPARE(added2->GetExtraSiblingSpacing(), 0.0f);
        QCOMPARE(b->GetExtraSiblingSpacing(), 0.25f);
    }

    // A command that builds topics and is dropped unrun leaves nothing a save
    // would write.
    void droppedCommandsLeaveNoTopic()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight);
        const int saved = SavedTopicCount(m.Map.get());
        // Both counts are needed: the saved count follows the trees, while this one also notices a
        // topic that stays in the glyph list without belonging to any tree.
        const int listed = TopicsInGlyphList(m.Map.get());
        {
            TmmAddNewTopicCmd add(m.Root, nullptr, msRight, QString());
            TmmAddParent parent(a);
            // Handed to the command as a raw pointer. When the command is dropped, the topic has
            // to leave the glyph list with it, or the count after the block would be one too high.
            auto* floating = new TmmTopic(m.Map.get());
            TmmAddNewFloatingTopicCmd addFloating(m.Map.get(), floating);
            // While the commands are alive their topics exist but must not count as part of the
            // map. The glyph list is compared only after the block, when the commands are gone.
            QCOMPARE(SavedTopicCount(m.Map.get()), saved);
        }
        QCOMPARE(SavedTopicCount(m.Map.get()), saved);
        QCOMPARE(TopicsInGlyphList(m.Map.get()), listed);
    }

    void addFloatingTopic()
    {
        TMap m;
        auto* t = new TmmTopic(m.Map.get());
        // A floating topic starts a tree of its own, so it has level 1 like the root; the caller
        // sets this before handing it over.
        t->SetLevel(1);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmAddNewFloatingTopicCmd>(m.Map.get(), t)));
        QVERIFY(m.Map->Contains(t));
        QVERIFY(t->IsFloating());
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { t });
        QVERIFY(m.Map->Undo());
        QVERIFY(!m.Map->Contains(t));
        QVERIFY(m.Map->Redo());
        QVERIFY(m.Map->Contains(t));
    }

    void removeAndUndo_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("first child") << 0;
        QTest::newRow("middle child") << 1;
        QTest::newRow("last child") << 2;
    }
    void removeAndUndo()
    {
        QFETCH(int, index);
        TMap m;
        TmmTopic* kids[3];
        for (int i = 0; i < 3; ++i)
            kids[i] = m.Child(m.Root, msRight, 0.5f, 1, QString(QChar(u'A' + i)));
        // A child below the removed topic shows that the whole branch leaves the map and returns
        // with its links intact.
        TmmTopic* grandChild = m.Child(kids[index], msRight);
        TmmTopic* x = kids[index];
        // Something to redo before the removal: executing it empties the redo stack.
        auto add = std::make_unique<TmmAddNewTopicCmd>(m.Root, nullptr, msRight, QString());
        QVERIFY(m.Map->ExecuteCommand(std::move(add)));
        QVERIFY(m.Map->Undo());
        QCOMPARE(m.Map->GetReversedCommands()->Count(), 1);

        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(x)));
        QCOMPARE(m.Map->GetReversedCommands()->Count(), 0);
        QVERIFY(!m.Map->Contains(x));
        QVERIFY(!m.Map->Contains(grandChild));
        QCOMPARE(m.Root->GetChildCount(false), 2);
        // Counted a second time by walking the sibling links, which would reveal a chain not
        // closed properly around the gap.
        QCOMPARE(ChainTextOf(m.Root).size(), 2);

        QVERIFY(m.Map->Undo());
        // Each entry is the caption followed by the index. With B removed and restored, B1 and C2
        // show that the topics after the gap got their old indexes back too.
        QCOMPARE(ChainTextOf(m.Root),
            (QStringList { QStringLiteral("A0"), QStringLiteral("B1"), QStringLiteral("C2") }));
        QVERIFY(m.Map->Contains(x));
        QVERIFY(m.Map->Contains(grandChild));
        QCOMPARE(grandChild->GetParentTopic(), x);
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { x });
        // An undone removal is not put on the redo stack, so the Redo below finds nothing and
        // returns false.
        QCOMPARE(m.Map->GetReversedCommands()->Count(), 0);
        QVERIFY(!m.Map->Redo());
    }

    // A branch of a numbered map removed and brought back: the removal leaves
    // the numbers a full renumbering of the map gives, and the undo restores
    // every topic exactly (place in the chain, index, number, numbering
    // style, size). Positions are the arrangement's and the page's business.
    void removeAndUndoNumberedBranch_data()
    {
        QTest::addColumn<int>("numbering");
        QTest::addColumn<QString>("target");
        // The names are paths: R0.2 is the third child of the first main topic on the right. The
        // four targets cover a main topic between others, a last child, a middle child and the
        // last main topic on the left.
        const char* targets[] = { "R1", "R0.2", "L0.1", "L1" };
        const char* setups[] = { "none", "root type", "root format", "nested formats", "left children" };
        // Every setup is combined with every target, which gives 5 times 4, or 20 rows.
        for (int n = 0; n < 5; ++n)
            for (const char* t : targets)
                QTest::addRow("%s, remove %s", setups[n], t) << n << QString::fromLatin1(t);
    }
    void removeAndUndoNumberedBranch()
    {
        QFETCH(int, numbering);
        QFETCH(QString, target);
        TMap m;
        QHash<QString, TmmTopic*> byText;
        // Each of the 5 main topics gets 3 children with 2 children each, 10 topics in all, so the
        // tree has 51 with the root. The caption doubles as the key in byText.
        for (const char* main : { "R0", "R1", "R2", "L0", "L1" }) {
            const QString mt = QString::fromLatin1(main);
            const TmmTopicSide side = mt.startsWith(u'R') ? msRight : msLeft;
            TmmTopic* t = byText[mt] = m.Child(m.Root, side, 0.5f, 1, mt);
            for (int c = 0; c < 3; ++c) {
                const QString ct = mt + u'.' + QString::number(c);
                TmmTopic* child = byText[ct] = m.Child(t, side, 0.4f, 1, ct);
                for (int g = 0; g < 2; ++g) {
                    const QString gt = ct + u'.' + QString::number(g);
                    byText[gt] = m.Child(child, side, 0.3f, 1, gt);
                }
            }
        }
        switch (numbering) {
        case 1:
            m.Root->Numbering().SetChildNumberingType(ns123);
            break;
        case 2:
            // The lines of this format end in CR LF, those of the next setup in LF alone, so both
            // line ends are read.
            m.Root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;.\r\n2;3;;)\r\n3;5;;-"));
            break;
        case 3:
            m.Root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;.\n2;2;;)"));
            // R0 and L0 carry formats of their own beneath the one of the root, so removals below
            // them have to respect the nearer format.
            byText[QStringLiteral("R0")]->Numbering().SetChildNumberingFormat(
                QStringLiteral("1;4;S;:\n2;1;;."));
            byText[QStringLiteral("L0")]->Numbering().SetChildNumberingFormat(QStringLiteral("2;2;x;-"));
            break;
        case 4:
            // The root stays without numbering here. Targets on the right are then removed from an
            // unnumbered part, while the numbers below L0 must survive.
            byText[QStringLiteral("L0")]->Numbering().SetChildNumberingType(ns123);
            byText[QStringLiteral("L0.1")]->Numbering().SetChildNumberingType(nsabc_);
            break;
        default:
            break;
        }
        // Brings the root and then the whole tree up to date before the snapshot. Otherwise the
        // state after undo would be compared with numbers that had not yet been worked out.
        m.Root->Numbering().GetChildNumberingPropertiesFromAncestors();
        m.Root->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
        const QStringList before = TreeState(m.Root);
        // Keeps the numbered setups from passing emptily: if no topic had received a number,
        // before and after would agree without proving anything.
        if (numbering != 0)
            QVERIFY(before.join(u'\n').contains(QStringLiteral("num=1")));

        TmmTopic* x = byText.value(target);
        // Stops at a target name that is not in the table, for which value() returns null.
        QVERIFY(x);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(x)));
        QVERIFY(!m.Map->Contains(x));
        // Taken before the full renumbering on the next line, and the order matters: the two
        // states agree only if the removal had already left every number as a renumbering would.
        const QStringList removed = TreeState(m.Root);
        m.Root->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
        QCOMPARE(removed, TreeState(m.Root));

        QVERIFY(m.Map->Undo());
        // Compares the entire tree, not just the branch, because the removal may also have
        // renumbered the siblings that stayed.
        QCOMPARE(TreeState(m.Root), before);
    }

    // Numbering switched off leaves stale numbers behind until the next
    // renumbering: a removal below that parent clears them.
    void removeClearsNumbersOfSwitchedOffNumbering()
    {
        TMap m;
        TmmTopic* kids[3];
        for (int i = 0; i < 3; ++i)
            kids[i] = m.Child(m.Root, msRight, 0.5f, 1, QString(QChar(u'A' + i)));
        m.Root->Numbering().SetChildNumberingType(ns123);
        // Writes the numbers, so that there is something stale to clear; the check on the third
        // child proves they were there.
        m.Root->Numbering().UpdateSelfAndChildNumberingString(false);
        QCOMPARE(kids[2]->Numbering().GetNumberingString(), QStringLiteral("3. "));
        m.Root->Numbering().SetChildNumberingType(nsNone);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(kids[0])));
        // QString compares null and empty as equal, so this only asks that no number text is left.
        QCOMPARE(kids[1]->Numbering().GetNumberingString(), QString());
        QCOMPARE(kids[2]->Numbering().GetNumberingString(), QString());
    }

    void removeFloatingTopicComesBackFloating()
    {
        TMap m;
        // Without a parent there is no chain to return to, so undo has to bring the topic back as
        // the floating one it was.
        TmmTopic* f = m.Floating(10, 10);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(f)));
        QVERIFY(!m.Map->Contains(f));
        QVERIFY(m.Map->Undo());
        QVERIFY(m.Map->Contains(f));
        QVERIFY(f->IsFloating());
    }

    void addParentAboveMainTopic()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msLeft);
        TmmTopic* b = m.Child(m.Root, msLeft);
        a->SetFrameColor(0xFF112233);
        a->SetFrameType(sftRect);
        a->SetFrameWidth(3);
        a->SetChildLinkType(mslAngled);
        // The link from a to its parent and the links a gives its children get different types, so
        // the checks can tell which of the two went where.
        a->GetParentLink()->SetmmParentLinkType(mslStraight);
        auto cmd = std::make_unique<TmmAddParent>(a);
        TmmTopic* p = cmd->GetNewParent();
        QVERIFY(m.Map->ExecuteCommand(std::move(cmd)));
        QCOMPARE(TextOf(p), QStringLiteral("Main Topic"));
        QCOMPARE(p->GetParentTopic(), m.Root);
        QCOMPARE(p->GetNextSibling(), b);
        QCOMPARE(p->GetFirstChild(), a);
        // a had b after it and is now the only child of p, so its old sibling link must be gone.
        // The cast gives both sides of the comparison the same type.
        QCOMPARE(a->GetNextSibling(), static_cast<TmmTopic*>(nullptr));
        QCOMPARE(p->GetSide(), msLeft);
        QCOMPARE(p->GetFrameColor(), TColor32(0xFF112233));
        QCOMPARE(p->GetFrameType(), sftRect);
        QCOMPARE(p->GetFrameWidth(), 3.0f);
        QCOMPARE(p->GetChildLinkType(), mslAngled);
        // p takes over the link type a had towards the root, here straight. The link from a to p
        // instead follows the child link type p copied from a, here angled.
        QCOMPARE(p->GetParentLink()->GetmmParentLinkType(), mslStraight);
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), mslAngled);
        QCOMPARE(a->GetLevel(), 3);
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { p });

        // Everything the command changed on a has to be reversed: parent, place before b, level
        // and the straight link.
        QVERIFY(m.Map->Undo());
        QVERIFY(!m.Map->Contains(p));
        QCOMPARE(a->GetParentTopic(), m.Root);
        QCOMPARE(a->GetNextSibling(), b);
        QCOMPARE(a->GetLevel(), 2);
        QCOMPARE(a->GetParentLink()->GetmmParentLinkType(), mslStraight);
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { a });
        QVERIFY(m.Map->Redo());
        QCOMPARE(a->GetParentTopic(), p);
    }

    // Under the root with two children on the right and one on the left, three
    // pasted topics split 1 right, 2 left; undo takes them out, restores their
    // sides, selects the root and cannot be redone.
    void pasteUnderRootSplitsSides()
    {
        TMap m;
        m.Child(m.Root, msRight);
        m.Child(m.Root, msRight);
        m.Child(m.Root, msLeft);
        TmmTopic* pasted[3];
        TmmTopic* leaf = nullptr;
        auto list = PastedTopics(m, pasted, &leaf);
        // The sides are evened out over old and new children together: 3 present and 3 pasted make
        // 6, so each side ends with 3.
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmPasteTopicListCmd>(m.Root, std::move(list), false)));
        QVERIFY(m.Map->Contains(leaf));
        QCOMPARE(leaf->GetParentTopic(), pasted[1]);
        int right = 0, left = 0;
        for (TmmTopic* t : pasted) {
            QCOMPARE(t->GetParentTopic(), m.Root);
            QVERIFY(m.Map->Contains(t));
            (t->GetSide() == msRight ? right : left)++;
        }
        QCOMPARE(right, 1);
        QCOMPARE(left, 2);
        QCOMPARE(m.Root->GetChildCount(msRight, false), 3);
        QCOMPARE(m.Root->GetChildCount(msLeft, false), 3);
        // The three main topics and the child of Q are all selected, as the list held four topics.
        QCOMPARE(m.Map->GetSelectedGlyphs()->Count(), 4);

        QVERIFY(m.Map->Undo());
        QCOMPARE(m.Root->GetChildCount(false), 3);
        for (TmmTopic* t : pasted) {
            QVERIFY(!m.Map->Contains(t));
            // Two of them had been switched to the left for the paste. Undo gives them back the
            // side they were copied with.
            QCOMPARE(t->GetSide(), msRight);
        }
        QVERIFY(!m.Map->Contains(leaf));
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { m.Root });
        QVERIFY(!m.Map->Redo());
    }

    void droppedPasteLeavesNoTopic()
    {
        TMap m;
        const int saved = SavedTopicCount(m.Map.get());
        TmmTopic* pasted[3];
        TmmTopic* leaf = nullptr;
        {
            // The command owns the list and is destroyed at the closing brace without having run.
            // The pointers in pasted and leaf are not used after that.
            TmmPasteTopicListCmd paste(m.Root, PastedTopics(m, pasted, &leaf), false);
        }
        QCOMPARE(SavedTopicCount(m.Map.get()), saved);
    }

    void moveTopicAndUndo()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("A"));
        TmmTopic* b = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("B"));
        TmmTopic* c = m.Child(b, msRight, 0.5f, 1, QStringLiteral("C"));
        a->SetExtraSiblingSpacing(0.3f);
        // c is the sibling after which a is placed, not before which as in the adding command. The
        // last number becomes the new extra sibling spacing.
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmMoveTopicCmd>(a, b, c, msRight, 0.1f, 0.2f)));
        QCOMPARE(a->GetParentTopic(), b);
        QCOMPARE(c->GetNextSibling(), a);
        QCOMPARE(a->GetLevel(), 3);
        QCOMPARE(a->GetExtraSiblingSpacing(), 0.2f);
        QCOMPARE(Selection(m.Map.get()), std::vector<TmtGlyph*> { a });
        QVERIFY(m.Map->Undo());
        QCOMPARE(m.Root->GetFirstChild(), a);
        QCOMPARE(a->GetNextSibling(), b);
        QCOMPARE(a->GetLevel(), 2);
        // The move replaced the spacing with 0.2, so the old value has to be remembered by the
        // command and not read from the topic.
        QCOMPARE(a->GetExtraSiblingSpacing(), 0.3f);
        QVERIFY(!m.Map->Redo());
    }

    // Re-parenting onto another topic and undoing it inside a move group.
    void changeParentInMoveGroup()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("A"));
        TmmTopic* b = m.Child(m.Root, msLeft, 0.5f, 1, QStringLiteral("B"));
        auto group = std::make_unique<TmmMoveCommandGroup>(m.Map.get());
        group->Add(std::make_unique<TmmChangeParentCmd>(a, b, nullptr, msLeft, 0, 0));
        QVERIFY(m.Map->ExecuteCommand(std::move(group)));
        QCOMPARE(a->GetParentTopic(), b);
        QCOMPARE(a->GetSide(), msLeft);
        // The side the topic left and the side it joined both need arranging again. The undo must
        // empty this set as well, not only return the topic.
        QVERIFY(m.Map->GetSidesNeedToReArrange().Contains(msRight));
        QVERIFY(m.Map->GetSidesNeedToReArrange().Contains(msLeft));
        QVERIFY(m.Map->Undo());
        QCOMPARE(a->GetParentTopic(), m.Root);
        QCOMPARE(a->GetSide(), msRight);
        QCOMPARE(a->GetLevel(), 2);
        QVERIFY(m.Map->GetSidesNeedToReArrange().IsEmpty());
    }

    // Made floating by a re-parent without a new parent, the topic stands at
    // the given place; undo brings it back under the parent it left, in its
    // old place, rather than leaving it floating.
    void undoReparentToNoParentRestoresOldParent()
    {
        TMap m;
        TmmTopic* a = m.Child(m.Root, msLeft, 0.5f, 1, QStringLiteral("A"));
        TmmTopic* b = m.Child(a, msLeft, 0.5f, 1, QStringLiteral("B"));
        TmmTopic* c = m.Child(a, msLeft, 0.5f, 1, QStringLiteral("C"));
        TmmTopic* d = m.Child(c, msLeft, 0.5f, 1, QStringLiteral("D"));
        // Kept from before the command, since a growing page may shift the whole map. If the root
        // moves by 1, c is expected at 13 and not at 12.
        const float rootLeft = m.Root->GetLeft(), rootTop = m.Root->GetTop();
        QVERIFY(m.Map->ExecuteCommand(
            std::make_unique<TmmChangeParentCmd>(c, nullptr, nullptr, msRight, 12, 13)));
        QVERIFY(c->IsFloating());
        QVERIFY(m.Map->Contains(c));
        // The page may grow and shift every topic by the same amount.
        QCOMPARE(c->GetLeft() - 12.0f, m.Root->GetLeft() - rootLeft);
        QCOMPARE(c->GetTop() - 13.0f, m.Root->GetTop() - rootTop);
        // The branch travels with its topic: d stays a child of c while c floats.
        QCOMPARE(d->GetParentTopic(), c);
        QVERIFY(m.Map->Undo());
        QVERIFY(!c->IsFloating());
        QCOMPARE(c->GetParentTopic(), a);
        // b comes before c again, so c returned to its old place in the chain and not just to its
        // old parent.
        QCOMPARE(b->GetNextSibling(), c);
        QCOMPARE(c->GetSide(), msLeft);
        QCOMPARE(c->GetLevel(), 3);
        // Levels run root 1, a 2, c 3, d 4. Checking d as well shows that undo corrects the levels
        // of the whole branch.
        QCOMPARE(d->GetLevel(), 4);
    }

private:
    // Three copied main topics P, Q, R (all from the right side) built in the
    // map as the clipboard builds them, Q with one child; the list holds all four.
    static std::unique_ptr<TmmTopicList> PastedTopics(TMap& m, TmmTopic* (&aTops)[3], TmmTopic** aLeaf)
    {
        auto list = std::make_unique<TmmTopicList>(m.Map.get(), false);
        TmtUpdateScope scope(m.Map.get());
        for (int i = 0; i < 3; ++i) {
            auto* t = new TmmTopic(m.Map.get());
            // Captions are P, Q and R. Side, level and index are set by hand, because the topics
            // are in no chain that could supply them.
            t->SetShapeText(QString(QChar(u'P' + i)));
            t->SetSide(msRight);
            t->SetLevel(2);
            t->SetIdx(i);
            aTops[i] = t;
            list->Add(t);
        }
        auto* leaf = new TmmTopic(m.Map.get());
        // The child is linked under Q before the paste, so the command receives a ready branch and
        // must keep it together.
        aTops[1]->InsertSubTopicBefore(leaf, nullptr);
        // The list holds the child beside its parent, so the command must not treat every entry as
        // a new child of the target.
        list->Add(leaf);
        *aLeaf = leaf;
        return list;
    }

    // One line per topic of aRoot's tree in chain order: what renumbering and
    // re-insertion may change.
    static QStringList TreeState(TmmTopic* aRoot)
    {
        QStringList lines;
        // Walks the tree with a stack of its own, depth first, so a topic is followed by its whole
        // branch before its next sibling. The order of the lines therefore records the chain too.
        std::vector<TmmTopic*> stack { aRoot };
        while (!stack.empty()) {
            TmmTopic* t = stack.back();
            stack.pop_back();
            // Null for the topic at the top, which is then written with an empty parent name.
            const TmmTopic* p = t->GetParentTopic();
            lines << QStringLiteral("%1 parent=%2 idx=%3 level=%4 side=%5 num=%6| type=%7 prefix=%8 sep=%9")
                         .arg(TextOf(t), p ? TextOf(p) : QString())
                         .arg(t->GetIdx())
                         .arg(t->GetLevel())
                         .arg(int(t->GetSide()))
                         .arg(t->Numbering().GetNumberingString())
                         .arg(int(t->Numbering().GetChildNumberingType()))
                         .arg(t->Numbering().GetChildNumberingPrefix(),
                             t->Numbering().GetChildNumberingSeparater())
                    + QStringLiteral(" size=%1x%2").arg(t->GetWidth()).arg(t->GetHeight());
            // Entries below this mark are siblings of earlier topics still waiting for their turn,
            // and must not be reordered.
            const size_t mark = stack.size();
            for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                stack.push_back(c);
            // The last entry is popped first, so the children just pushed are turned round: A, B,
            // C become C, B, A, and A is visited next.
            std::reverse(stack.begin() + qsizetype(mark), stack.end());
        }
        return lines;
    }

    static QStringList ChainTextOf(const TmmTopic* aParent)
    {
        QStringList parts;
        // Follows the sibling links and adds the stored index, so a wrong link and a wrong index
        // both show up in the text.
        for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
            parts << TextOf(c) + QString::number(c->GetIdx());
        return parts;
    }
};

BRC_TEST_MAIN(TestTopicCommands)
#include "tst_mmTopicCommands.moc"
