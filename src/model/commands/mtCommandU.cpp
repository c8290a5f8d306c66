#include "model/commands/mtCommandU.h"

#include "platform/mtExceptions.h"

#include <algorithm>

namespace {
constexpr const char* kCommandUnit = "src/model/mtCommandU";
}

QString TmtCommand::GetDescription() const { return QString(); }

bool TmtCommand::Execute()
{
    mtAssert(CanUndo(), kCommandUnit, __LINE__);
    FIsUndoExecuted = false;
    return true;
}

bool TmtCommand::Undo()
{
    FIsUndoExecuted = true;
    return true;
}

bool TmtCommand::CanRedo() const { return true; }
bool TmtCommand::CanUndo() const { return true; }
bool TmtCommand::ClearRedoBufferAfterExecute() const { return false; }

std::unique_ptr<TmtCommand> TmtCommandList::Extract(TmtCommand* aCmd)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [aCmd](const auto& c) { return c.get() == aCmd; });
    if (it == FItems.end())
        return nullptr;
    std::unique_ptr<TmtCommand> cmd = std::move(*it);
    FItems.erase(it);
    return cmd;
}

QString TmtCommandGroup::GetDescription() const { return QString(); }

bool TmtCommandGroup::Execute()
{
    if (IsEmpty())
        return false;
    for (qsizetype i = 0; i < FCmdList.Count(); ++i)
        FCmdList.Items(i)->Execute();
    return true;
}

bool TmtCommandGroup::Undo()
{
    if (IsEmpty())
        return false;
    for (qsizetype i = FCmdList.Count() - 1; i >= 0; --i)
        FCmdList.Items(i)->Undo();
    return true;
}

bool TmtCommandGroup::CanRedo() const
{
    for (qsizetype i = 0; i < FCmdList.Count(); ++i)
        if (!FCmdList.Items(i)->CanRedo())
            return false;
    return true;
}

bool TmtCommandGroup::CanUndo() const
{
    for (qsizetype i = 0; i < FCmdList.Count(); ++i)
        if (!FCmdList.Items(i)->CanUndo())
            return false;
    return true;
}

bool TmtCommandGroup::ClearRedoBufferAfterExecute() const
{
    for (qsizetype i = 0; i < FCmdList.Count(); ++i)
        if (FCmdList.Items(i)->ClearRedoBufferAfterExecute())
            return true;
    return false;
}

void TmtCommandGroup::Add(std::unique_ptr<TmtCommand> aCmd)
{
    if (!aCmd)
        return;
    aCmd->FCommandGroup = this;
    FCmdList.Add(std::move(aCmd));
}

TmtCommandStack::~TmtCommandStack() { Clear(); }

void TmtCommandStack::Push(std::unique_ptr<TmtCommand> aCmd)
{
    if (aCmd)
        FCommands.push_back(std::move(aCmd));
}

std::unique_ptr<TmtCommand> TmtCommandStack::Pop()
{
    if (FCommands.empty())
        return nullptr;
    std::unique_ptr<TmtCommand> cmd = std::move(FCommands.back());
    FCommands.pop_back();
    return cmd;
}

void TmtCommandStack::Clear()
{
    // One at a time from the top: a command's destructor sees a consistent stack.
    while (!FCommands.empty())
        Pop().reset();
}

std::unique_ptr<TmtCommand> TmtCommandStack::Redo()
{
    std::unique_ptr<TmtCommand> cmd = Pop();
    if (cmd)
        cmd->Execute();
    return cmd;
}
