#pragma once

// Undoable commands. A command is created with the data it needs, run once by
// TmtDrawingDoc::ExecuteCommand, and then lives on the document's undo stack;
// an undo moves it to the redo stack and a redo back. At any time a command has
// exactly one owner: its creator, its group, one of the two stacks, or the code
// that popped it.
//
// Three questions steer the stacks: CanUndo (every command in this system can),
// CanRedo (False for edits that restructure the topic tree or the lines) and
// ClearRedoBufferAfterExecute (True when running the command makes what was
// undone before meaningless).

#include <QString>
#include <memory>
#include <vector>

class TmtCommandGroup;

class TmtCommand {
public:
    TmtCommand() = default;
    virtual ~TmtCommand() = default;
    TmtCommand(const TmtCommand&) = delete;
    TmtCommand& operator=(const TmtCommand&) = delete;

    // Text describing the command; empty here.
    virtual QString GetDescription() const;
    // Descendants call the inherited Execute / Undo first, then do their work.
    // The base asserts CanUndo and clears IsUndoExecuted; True.
    virtual bool Execute();
    // Sets IsUndoExecuted; True.
    virtual bool Undo();
    virtual bool CanRedo() const;
    virtual bool CanUndo() const;
    virtual bool ClearRedoBufferAfterExecute() const;

    TmtCommandGroup* GetCommandGroup() const { return FCommandGroup; }
    bool GetIsUndoExecuted() const { return FIsUndoExecuted; }

private:
    friend class TmtCommandGroup;
    TmtCommandGroup* FCommandGroup = nullptr; // not owned
    bool FIsUndoExecuted = false;
};

// The owning list of a group's commands.
class TmtCommandList {
public:
    qsizetype Count() const { return qsizetype(FItems.size()); }
    TmtCommand* Items(qsizetype aIndex) const { return FItems[size_t(aIndex)].get(); }
    TmtCommand* First() const { return FItems.front().get(); }
    TmtCommand* Last() const { return FItems.back().get(); }
    void Add(std::unique_ptr<TmtCommand> aCmd) { FItems.push_back(std::move(aCmd)); }
    // Hands the command back to the caller; nullptr when the list does not hold it.
    std::unique_ptr<TmtCommand> Extract(TmtCommand* aCmd);

private:
    std::vector<std::unique_ptr<TmtCommand>> FItems;
};

// One user action made of several commands: executes them in order, undoes
// them in reverse, and owns them.
class TmtCommandGroup : public TmtCommand {
public:
    QString GetDescription() const override;
    // False for an empty group; otherwise every member's Execute (results not
    // examined) and True. The group's own IsUndoExecuted stays False.
    // A member that throws stops the group: the members that ran before it
    // are undone, last first, and the exception goes on (see FailedMember).
    bool Execute() override;
    bool Undo() override;
    // True when every member answers True (also for an empty group).
    bool CanRedo() const override;
    bool CanUndo() const override;
    // True when some member answers True (False for an empty group).
    bool ClearRedoBufferAfterExecute() const override;

    // The group takes the command over.
    void Add(std::unique_ptr<TmtCommand> aCmd);
    qsizetype Count() const { return FCmdList.Count(); }
    bool IsEmpty() const { return FCmdList.Count() <= 0; }
    const TmtCommandList& GetCmdList() const { return FCmdList; }

    // After an Execute that threw: the member that threw (inside a nested
    // group, that group's failing member); nullptr otherwise.
    TmtCommand* FailedMember() const;
    // After an Execute that threw: undoing a member that ran before the
    // failing one threw as well (the members before it were not undone).
    bool TakeBackFailed() const;

protected:
    TmtCommandList FCmdList;

private:
    TmtCommand* FFailedMember = nullptr;
    bool FTakeBackFailed = false;
};

// What the failure of aCmd's Execute (it threw) left in the document, for
// the error's report: what was taken back, and which step may be left half
// done.
QString CommandFailureRemark(const TmtCommand& aCmd);

// A last-in, first-out stack that owns its commands.
class TmtCommandStack {
public:
    TmtCommandStack() = default;
    ~TmtCommandStack();
    TmtCommandStack(const TmtCommandStack&) = delete;
    TmtCommandStack& operator=(const TmtCommandStack&) = delete;

    void Push(std::unique_ptr<TmtCommand> aCmd);
    // The top command, now owned by the caller; nullptr when empty.
    std::unique_ptr<TmtCommand> Pop();
    qsizetype Count() const { return qsizetype(FCommands.size()); }
    bool IsEmpty() const { return FCommands.empty(); }
    // Frees every command, top first.
    void Clear();
    // Pops the top command, executes it again (result not examined) and hands
    // it to the caller; nullptr when empty.
    std::unique_ptr<TmtCommand> Redo();

private:
    std::vector<std::unique_ptr<TmtCommand>> FCommands;
};
