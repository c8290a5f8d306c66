// The relationship-line commands run through the document's ExecuteCommand,
// Undo and Redo: adding, removing, re-attaching, caption, control points,
// colour and caps.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"

using mmtest::TMap;

namespace {
// A map with three topics, used as the starting point of every test here. The base TMap is
// constructed before the members, so Root exists when the initialisers of A, B and C use it.
struct TLinkMap : TMap {
    TmmTopic* A = Child(Root, msRight, 0.5f, 1, QStringLiteral("A"));
    TmmTopic* B = Child(Root, msLeft, 0.5f, 1, QStringLiteral("B"));
    TmmTopic* C = Child(Root, msLeft, 0.5f, 1, QStringLiteral("C"));
    TLinkMap()
    {
        Place(A, 9, 2, 1, 0.5f);
        Place(B, 1, 2, 1, 0.5f);
        Place(C, 1, 8, 1, 0.5f);
    }
    // A line from A to B added through a command.
    TmmExtraLink* AddLine(const QString& aCaption = QStringLiteral("why"), TmmExtraLinkType aType = eltBezier)
    {
        auto cmd = std::make_unique<TmmAddExtraLinkCmd>(A, B, aCaption, tdtNone, aType);
        // The pointer is taken before the move, because cmd is empty afterwards. The command
        // already has its line at this point, before it has run.
        TmmExtraLink* line = cmd->GetLink();
        // A refused command gives null, so a test that depends on the line should check the result
        // first.
        if (!Map->ExecuteCommand(std::move(cmd)))
            return nullptr;
        return line;
    }
};

// A topic may have no list of lines at all, so the null check comes first and such a topic counts
// as not related.
bool Related(const TmmTopic* aTopic, const TmmExtraLink* aLine)
{
    return aTopic->GetExtraLinks() && aTopic->GetExtraLinks()->Contains(aLine);
}
}

class TestExtraLinkCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSelectsAloneUndoLeavesNothing()
    {
        TLinkMap m;
        // Another glyph is selected beforehand, to show that adding a line replaces the selection
        // and does not extend it.
        m.Map->SelectSingleGlyph(m.A, false);
        TmmExtraLink* line = m.AddLine();
        QVERIFY(line);
        QVERIFY(m.Map->Contains(line));
        QCOMPARE(line->GetSourceTopic(), m.A);
        QCOMPARE(line->GetTargetTopic(), m.B);
        QVERIFY(Related(m.A, line) && Related(m.B, line));
        // The whole vector is compared, so topic A still being selected would fail here.
        QCOMPARE(m.Map->GetSelectedGlyphs()->ToVector(), std::vector<TmtGlyph*> { line });
        QVERIFY(m.Map->Undo());
        QVERIFY(!m.Map->Contains(line));
        // Undo has to clear the line's own flag as well as the map's selection list, since the two
        // are stored separately.
        QVERIFY(!line->GetIsSelected());
        QVERIFY(m.Map->GetSelectedGlyphs()->IsEmpty());
        QVERIFY(!Related(m.A, line) && !Related(m.B, line));
        // After the undo the list of reversed commands is empty; not even the undone add is in it.
        QCOMPARE(m.Map->GetReversedCommands()->Count(), 0);
    }

    void droppedAddLeavesNoLine()
    {
        TLinkMap m;
        const auto before = m.Map->GetGlyphList()->Count();
        {
            // The command creates its line on construction but is never executed. Leaving the
            // block destroys it, and that alone must remove each trace of the line from the map
            // and its topics.
            TmmAddExtraLinkCmd cmd(m.A, m.B, QString(), tdtNone, eltCurved);
        }
        QCOMPARE(m.Map->GetGlyphList()->Count(), before);
        // Both outcomes are accepted: no list was ever made, or one was made and is empty again.
        QVERIFY(!m.A->GetExtraLinks() || m.A->GetExtraLinks()->Count() == 0);
    }

    void removeAndUndoKeepsSelection_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }
    void removeAndUndoKeepsSelection()
    {
        QFETCH(bool, selected);
        TLinkMap m;
        TmmExtraLink* line = m.AddLine();
        // AddLine leaves the new line selected, so the unselected case has to move the selection
        // to C before the removal.
        if (!selected)
            m.Map->SelectSingleGlyph(m.C, false);
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmRemoveExtraLinkCmd>(line)));
        QVERIFY(!m.Map->Contains(line));
        QVERIFY(!Related(m.A, line) && !Related(m.B, line));
        QVERIFY(m.Map->Undo());
        // The same pointer is looked up again, so undo must put back the original line and not a
        // copy.
        QVERIFY(m.Map->Contains(line));
        QVERIFY(Related(m.A, line) && Related(m.B, line));
        // Undo restores the selection as it was before the removal: selected in one row, not
        // selected in the other.
        QCOMPARE(line->GetIsSelected(), selected);
    }

    void changeSourceAndUndo_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("bezier") << int(eltBezier);
        QTest::newRow("straight") << int(eltStraight);
    }
    // Moving the start of a line concerns three objects: the line's source, the list of the new
    // topic C, which gains the line, and the list of the old topic A, which loses it. Undo has to
    // reverse them together, otherwise a topic would keep a line that no longer starts there.
    void changeSourceAndUndo()
    {
        QFETCH(int, type);
        TLinkMap m;
        TmmExtraLink* line = m.AddLine(QString(), TmmExtraLinkType(type));
        QVERIFY(m.Map->ExecuteCommand(std::make_unique<TmmChangeSourceGlyphCmd>(line, m.C)));
        QCOMPARE(line->GetSourceTopic(), m.C);
        QVERIFY(Related(m.C, line));
        QVERIFY(!Related(m.A, line));
        QVERIFY(m.Map->Undo());
        QCOMPARE(line->GetSourceTopic(), m.A);
        QVERIFY(Related(m.A, line));
        QVERIFY(line->GetIsSelected());
    }

    // One command replaces the caption and the dependency type together. It passes an empty
    // caption here, so undo must bring back both "because" and tdtNone.
    void captionToDependencyAndBack()
    {
        TLinkMap m;
        TmmExtraLink* line = m.AddLine(QStringLiteral("because"));
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmChangeExtraLinkCaptionCmd>(line, QString(), tdtFS)));
        QCOMPARE(line->GetTaskDependType(), tdtFS);
        QVERIFY(m.Map->Undo());
        QCOMPARE(line->GetTaskDependType(), tdtNone);
        QCOMPARE(line->GetCaption(), QStringLiteral("because"));
    }

    // A control point dropped inside its own topic is moved out by the
    // topic's height (upwards from the upper half); undo puts the old one back.
    void controlPointInsideTopicMovesOut()
    {
        TLinkMap m;
        TmmExtraLink* line = m.AddLine();
        // This is a copy of the point, not a reference, so it keeps the old position after the
        // command has run.
        const TFloatPoint old = line->GetSourceCtrlPoint();
        // The point lies just below the top edge, in the upper half, so it is moved up. For a
        // topic with top 2.0 and height 0.5, it would be dropped at 2.1 and end at 1.6, above the
        // topic; X stays as dropped.
        const float dx = m.A->GetLeft() + 0.5f, dy = m.A->GetTop() + 0.1f;
        QVERIFY(m.Map->ExecuteCommand(
            std::make_unique<TmmExtraLinkSourceEndPointsCmd>(line, TFloatPoint { dx, dy })));
        const TFloatPoint moved = line->GetSourceCtrlPoint();
        QCOMPARE(moved.X, dx);
        QCOMPARE(moved.Y, dy - m.A->GetHeight());
        QVERIFY(!m.A->IsPtInRect(moved));
        QVERIFY(m.Map->Undo());
        QCOMPARE(line->GetSourceCtrlPoint().X, old.X);
        QCOMPARE(line->GetSourceCtrlPoint().Y, old.Y);
        QVERIFY(m.Map->Redo());
        // Redo must bring back the corrected point, not the one originally dropped inside the
        // topic.
        QCOMPARE(line->GetSourceCtrlPoint().Y, moved.Y);
    }

    void colourAndCapsUndoRedo()
    {
        TLinkMap m;
        TmmExtraLink* line = m.AddLine();
        // The colour a new line gets is read and not assumed, so the test does not depend on the
        // default.
        const TColor32 oldColor = line->GetColor();
        QVERIFY(
            m.Map->ExecuteCommand(std::make_unique<TmmExtraLinkLineColorCmd>(line, TColor32(0xFF010203))));
        QCOMPARE(line->GetColor(), TColor32(0xFF010203));
        QVERIFY(m.Map->Undo());
        QCOMPARE(line->GetColor(), oldColor);
        QVERIFY(m.Map->Redo());
        QCOMPARE(line->GetColor(), TColor32(0xFF010203));

        const TLineCap oldStart = line->GetStartCap(), oldEnd = line->GetEndCap();
        // Start and end get different values, so swapped ends would be noticed. Both belong to one
        // command, and a single undo restores them together.
        QVERIFY(m.Map->ExecuteCommand(
            std::make_unique<TmmExtraLinkLineCapsCmd>(line, TLineCap(20), TLineCap(18))));
        QCOMPARE(int(line->GetStartCap()), 20);
        QCOMPARE(int(line->GetEndCap()), 18);
        QVERIFY(m.Map->Undo());
        QCOMPARE(line->GetStartCap(), oldStart);
        QCOMPARE(line->GetEndCap(), oldEnd);
    }
};

// As in the other test files, the moc include has to come after the class that uses Q_OBJECT.
BRC_TEST_MAIN(TestExtraLinkCommands)
#include "tst_mmExtraLinkCommands.moc"
