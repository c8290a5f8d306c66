// Commands, groups and stacks, and the document's rules for executing, undoing
// and redoing them.

#include "BrcTest.h"
#include "mtTestObserver.h"

#include "model/commands/mtCommandU.h"
#include "model/map/mtDrawingDocU.h"

#include <memory>

namespace {
// A command that logs what happens to it and answers the three questions as told.
class TLogCmd : public TmtCommand {
public:
    // The defaults describe a command that succeeds, can be redone and leaves the redo stack
    // alone, so a test spells out only the flag it is about.
    TLogCmd(QStringList* aLog, QString aName, bool aCanRedo = true, bool aClearRedo = false, bool aOk = true)
        : FLog(aLog)
        , FName(std::move(aName))
        , FCanRedo(aCanRedo)
        , FClearRedo(aClearRedo)
        , FOk(aOk)
    {
    }
    // Logging the destruction makes ownership visible: where the "free" entry falls in the log
    // shows when the document, group or stack let go of the command.
    ~TLogCmd() override { FLog->append(QStringLiteral("free ") + FName); }
    bool Execute() override
    {
        TmtCommand::Execute();
        FLog->append(QStringLiteral("exec ") + FName);
        // The "exec" entry is already written at this point, so a command told to fail still shows
        // up in the log as having been run.
        return FOk;
    }
    bool Undo() override
    {
        // Nothing else in this class touches the undo state that
        // groupRunsInOrderAndUndoesInReverse reads back through GetIsUndoExecuted, so the base
        // call has to stay.
        TmtCommand::Undo();
        FLog->append(QStringLiteral("undo ") + FName);
        return true;
    }
    bool CanRedo() const override { return FCanRedo; }
    bool ClearRedoBufferAfterExecute() const override { return FClearRedo; }

private:
    // Borrowed, and it must outlive the command because the destructor still appends to it. Tests
    // therefore declare the log before the document, group or stack that owns the commands, so
    // that it is destroyed last.
    QStringList* FLog;
    QString FName;
    bool FCanRedo;
    bool FClearRedo;
    bool FOk;
};

// Builds a command that succeeds. There is no parameter for failure, so the tests that need a
// failing command construct TLogCmd directly and pass false as its last argument.
std::unique_ptr<TmtCommand> Cmd(
    QStringList* log, const QString& name, bool canRedo = true, bool clearRedo = false)
{
    return std::make_unique<TLogCmd>(log, name, canRedo, clearRedo);
}

// Wraps one command, whose ownership passes to the group. One member is enough where a test asks
// how the document treats a group rather than how a group combines its members.
std::unique_ptr<TmtCommandGroup> Group(std::unique_ptr<TmtCommand> aCmd)
{
    auto g = std::make_unique<TmtCommandGroup>();
    g->Add(std::move(aCmd));
    return g;
}
}

class TestCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyGroupIsRefusedAndLeavesTheStacks()
    {
        QStringList log;
        TmtDrawingDoc doc;
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("a")));
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("b")));
        // Moves b to the redo stack, so that each stack holds exactly one command. If the refused
        // group were pushed, or if it cleared the redo stack, one of the two counts below would
        // change.
        doc.Undo();
        QVERIFY(!doc.ExecuteCommand(std::make_unique<TmtCommandGroup>()));
        QCOMPARE(doc.GetExecutedCommands()->Count(), qsizetype(1));
        QCOMPARE(doc.GetReversedCommands()->Count(), qsizetype(1));
    }

    void failedCommandIsFreedWithoutTrace()
    {
        QStringList log;
        TmtDrawingDoc doc;
        // The three flags say: can be redone, asks for the redo stack to be cleared, fails. The
        // log is compared while doc is still alive, so the "free" entry must come from
        // ExecuteCommand itself and not from the document's destructor.
        QVERIFY(!doc.ExecuteCommand(std::make_unique<TLogCmd>(&log, QStringLiteral("x"), true, true, false)));
        QCOMPARE(log, (QStringList { QStringLiteral("exec x"), QStringLiteral("free x") }));
        QVERIFY(doc.GetExecutedCommands()->IsEmpty());
    }

    void undoRedoRoundTrip()
    {
        QStringList log;
        TmtDrawingDoc doc;
        QVERIFY(doc.ExecuteCommand(Cmd(&log, QStringLiteral("fmt"))));
        QVERIFY(doc.Undo());
        QCOMPARE(doc.GetReversedCommands()->Count(), qsizetype(1));
        QVERIFY(doc.Redo());
        QCOMPARE(doc.GetExecutedCommands()->Count(), qsizetype(1));
        QVERIFY(doc.GetReversedCommands()->IsEmpty());
        // Redo runs Execute again on the same object. No "free fmt" appears, because the command
        // moves from one stack to the other and back without being destroyed or copied.
        QCOMPARE(log,
            (QStringList {
                QStringLiteral("exec fmt"), QStringLiteral("undo fmt"), QStringLiteral("exec fmt") }));
        // The redo stack was emptied by the first Redo, so a second one has nothing to run and
        // reports false.
        QVERIFY(!doc.Redo());
    }

    // Every step of the history that runs a command marks the document
    // modified, though the command (as here) reports no change of a glyph;
    // a command that fails leaves it as it was.
    void historyStepsMarkTheDocumentModified_data()
    {
        QTest::addColumn<QString>("steps"); // e: execute, f: a failing command, u: undo, r: redo
        QTest::addColumn<bool>("modified"); // after the last step, the document saved before it
        QTest::newRow("execute") << u"e"_qs << true;
        QTest::newRow("undo") << u"eu"_qs << true;
        QTest::newRow("redo") << u"eur"_qs << true;
        QTest::newRow("a failing command") << u"f"_qs << false;
        QTest::newRow("undo with nothing to undo") << u"u"_qs << false;
    }
    void historyStepsMarkTheDocumentModified()
    {
        QFETCH(QString, steps);
        QFETCH(bool, modified);
        QStringList log;
        TmtDrawingDoc doc;
        // The earlier steps only build up the history. With "eur" the index runs from 0 to 2 and
        // the status is reset at index 2, so the result depends on the redo alone and not on the
        // execute or undo before it.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Saved just before the last step.
            if (i == steps.size() - 1)
                doc.SetStatus(dsUnmodified);
            const QChar step = steps.at(i);
            if (step == u'e')
                doc.ExecuteCommand(Cmd(&log, QStringLiteral("a")));
            else if (step == u'f')
                doc.ExecuteCommand(std::make_unique<TLogCmd>(&log, QStringLiteral("x"), true, false, false));
            else if (step == u'u')
                doc.Undo();
            else
                doc.Redo();
        }
        QCOMPARE(doc.GetStatus(), modified ? dsModified : dsUnmodified);
    }

    // Later commands were made on top of the one being undone. Once that one cannot be replayed,
    // the entries waiting for redo have lost their starting point and are dropped together with
    // it.
    void undoingACommandThatCannotRedoEmptiesTheRedoStack()
    {
        QStringList log;
        TmtDrawingDoc doc;
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("fmt")));
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("move"), false));
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("fmt2")));
        doc.Undo(); // fmt2 onto the redo stack
        QCOMPARE(doc.GetReversedCommands()->Count(), qsizetype(1));
        // Both "free" entries looked for below must now stem from the second undo.
        log.clear();
        doc.Undo(); // move: cannot redo
        QVERIFY(doc.GetReversedCommands()->IsEmpty());
        QVERIFY(log.contains(QStringLiteral("free move")));
        QVERIFY(log.contains(QStringLiteral("free fmt2")));
        // Only fmt is left: it came before move, so it can still be undone.
        QCOMPARE(doc.GetExecutedCommands()->Count(), qsizetype(1));
    }

    void groupClearsTheRedoBufferOnlyWhenAMemberAsks_data()
    {
        QTest::addColumn<bool>("clearRedo");
        QTest::addColumn<qsizetype>("redoLeft");
        QTest::newRow("removal group clears") << true << qsizetype(0);
        QTest::newRow("formatting group keeps") << false << qsizetype(1);
    }
    // One undone command waits on the redo stack when the group runs. With clearRedo true the
    // count goes from 1 to 0, otherwise it stays at 1. The group takes a single place on the
    // executed stack, whichever row is run.
    void groupClearsTheRedoBufferOnlyWhenAMemberAsks()
    {
        QFETCH(bool, clearRedo);
        QFETCH(qsizetype, redoLeft);
        QStringList log;
        TmtDrawingDoc doc;
        doc.ExecuteCommand(Cmd(&log, QStringLiteral("a")));
        doc.Undo();
        QVERIFY(doc.ExecuteCommand(Group(Cmd(&log, QStringLiteral("b"), true, clearRedo))));
        QCOMPARE(doc.GetReversedCommands()->Count(), redoLeft);
        QCOMPARE(doc.GetExecutedCommands()->Count(), qsizetype(1));
    }

    // A group can be redone only if all its members can, but a single member is enough to make it
    // clear the redo stack. In the third row {true, false} gives false and {false, true} gives
    // true. The odd member stands first in one row and last in another, so looking at just one end
    // of the list would be noticed.
    void groupAnswersFromItsMembers_data()
    {
        QTest::addColumn<QList<bool>>("canRedo");
        QTest::addColumn<QList<bool>>("clearRedo");
        QTest::addColumn<bool>("groupCanRedo");
        QTest::addColumn<bool>("groupClearRedo");
        QTest::newRow("all redo") << QList<bool> { true, true } << QList<bool> { false, false } << true
                                  << false;
        QTest::newRow("first cannot")
            << QList<bool> { false, true } << QList<bool> { false, false } << false << false;
        QTest::newRow("last cannot, last clears")
            << QList<bool> { true, false } << QList<bool> { false, true } << false << true;
    }
    void groupAnswersFromItsMembers()
    {
        QFETCH(QList<bool>, canRedo);
        QFETCH(QList<bool>, clearRedo);
        QFETCH(bool, groupCanRedo);
        QFETCH(bool, groupClearRedo);
        QStringList log;
        TmtCommandGroup g;
        for (int i = 0; i < canRedo.size(); ++i)
            g.Add(Cmd(&log, QString::number(i), canRedo[i], clearRedo[i]));
        QCOMPARE(g.CanRedo(), groupCanRedo);
        QCOMPARE(g.ClearRedoBufferAfterExecute(), groupClearRedo);
        QVERIFY(g.CanUndo());
        // Add also sets the link from the member back to its group.
        QCOMPARE(g.GetCmdList().First()->GetCommandGroup(), &g);
    }

    void groupRunsInOrderAndUndoesInReverse()
    {
        QStringList log;
        TmtCommandGroup g;
        g.Add(Cmd(&log, QStringLiteral("1")));
        g.Add(Cmd(&log, QStringLiteral("2")));
        QVERIFY(g.Execute());
        QVERIFY(g.Undo());
        QCOMPARE(log,
            (QStringList { QStringLiteral("exec 1"), QStringLiteral("exec 2"), QStringLiteral("undo 2"),
                QStringLiteral("undo 1") }));
        // Undoing a group marks its members as undone but not the group itself, so code that needs
        // this state has to ask the members.
        QVERIFY(!g.GetIsUndoExecuted());
        QVERIFY(g.GetCmdList().Last()->GetIsUndoExecuted());
        // Running an empty group counts as a failure, in line with the document refusing one in
        // emptyGroupIsRefusedAndLeavesTheStacks.
        QVERIFY(!TmtCommandGroup().Execute());
    }

    void stackFreesTopFirstAndRedoOfEmptyIsNull()
    {
        QStringList log;
        TmtCommandStack s;
        QVERIFY(!s.Redo());
        s.Push(Cmd(&log, QStringLiteral("bottom")));
        s.Push(Cmd(&log, QStringLiteral("top")));
        s.Clear();
        // Clear works from the top down, so a later command is freed before the earlier one it was
        // built on.
        QCOMPARE(log, (QStringList { QStringLiteral("free top"), QStringLiteral("free bottom") }));
        QVERIFY(s.IsEmpty());
    }

    void executingNotifiesOnceForTheWholeCommand()
    {
        TmtDrawingDoc doc;
        auto* a = new TmtGlyph(&doc);
        auto* b = new TmtGlyph(&doc);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        // Registering sends a call of its own, which must not be counted with those caused by the
        // command.
        o.Calls.clear();
        class TMoveBoth : public TmtCommand {
        public:
            TmtGlyph* A;
            TmtGlyph* B;
            bool Execute() override
            {
                TmtCommand::Execute();
                // Two separate changes with no update bracket around them here. That they arrive
                // as one call shows that ExecuteCommand does the bracketing, so a command need not
                // do it.
                A->SetZOrder(3);
                B->SetZOrder(4);
                return true;
            }
        };
        auto cmd = std::make_unique<TMoveBoth>();
        cmd->A = a;
        cmd->B = b;
        doc.ExecuteCommand(std::move(cmd));
        QCOMPARE(o.Calls.size(), size_t(1));
        // The glyphs are listed in the order in which they were changed.
        QCOMPARE(o.Calls[0].Glyphs, (std::vector<TmtGlyph*> { a, b }));
        // The observer is declared after the document and so is destroyed first. Without this line
        // the document would be left with a pointer to a dead object.
        doc.UnregisterObserver(&o);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included at the end of that same file.
BRC_TEST_MAIN(TestCommand)
#include "tst_mtCommand.moc"
