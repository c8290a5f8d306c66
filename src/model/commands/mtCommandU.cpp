/*
 * Runs and undoes editing commands, singly or as a group that acts as one command. A group
 * executes its members in the order added and undoes them in reverse. If a member throws, the
 * group takes back the earlier ones, remembers where it failed and rethrows; CommandFailureRemark
 * turns that memory into a message, so it must be called while the group still holds its members.
 * Command stacks own what is pushed on them and hand ownership back on Pop and Redo.
 */
#include "model/commands/mtCommandU.h"

#include "platform/mtExceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {
constexpr const char* kCommandUnit = "src/model/mtCommandU";
}

QString TmtCommand::GetDescription() const { return QString(); }

// Overrides call this first: it stops a command that cannot be undone before it changes anything.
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

// Ownership passes to the caller; an unknown command gives nullptr and leaves the list as it was.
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

// Only an exception counts as failure; a member returning false does not stop the group. If the
// third of three members throws, done is 2, and members 1 and 0 are undone in that order.
bool TmtCommandGroup::Execute()
{
    if (IsEmpty())
        return false;
    FFailedMember = nullptr;
    FTakeBackFailed = false;
    qsizetype done = 0;
    try {
        for (; done < FCmdList.Count(); ++done)
            FCmdList.Items(done)->Execute();
    } catch (...) {
        // One user action is whole or not there: what ran before the failing
        // member is undone. An undo that fails too stops there (those before
        // it expect it undone).
        FFailedMember = FCmdList.Items(done);
        for (qsizetype i = done - 1; i >= 0 && !FTakeBackFailed; --i) {
            try {
                FCmdList.Items(i)->Undo();
            } catch (...) {
                FTakeBackFailed = true;
            }
        }
        // Passes on the member's original exception; one thrown by a take-back survives only as
        // FTakeBackFailed.
        throw;
    }
    return true;
}

// Follows nested groups down to the command that really failed: if a group fails at an inner group
// that failed at C, the answer is C.
TmtCommand* TmtCommandGroup::FailedMember() const
{
    if (const auto* inner = dynamic_cast<const TmtCommandGroup*>(FFailedMember);
        inner && inner->FailedMember())
        return inner->FailedMember();
    return FFailedMember;
}

bool TmtCommandGroup::TakeBackFailed() const
{
    const auto* inner = dynamic_cast<const TmtCommandGroup*>(FFailedMember);
    return FTakeBackFailed || (inner && inner->TakeBackFailed());
}

namespace {

QString CommandName(const TmtCommand& aCmd)
{
    const QString described = aCmd.GetDescription();
    int status = -1;
    // Applied to a reference, typeid gives the command's actual class, not TmtCommand.
    const char* mangled = typeid(aCmd).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    // The demangler allocates with malloc, so free is the match; it accepts the null of a failed
    // call.
    std::free(demangled);
    if (!described.isEmpty())
        name += QStringLiteral(" \"") + described + QLatin1Char('"');
    return name;
}

} // namespace

QString CommandFailureRemark(const TmtCommand& aCmd)
{
    const auto* group = dynamic_cast<const TmtCommandGroup*>(&aCmd);
    const TmtCommand* failed = group ? group->FailedMember() : &aCmd;
    // Tested first, because a failed take-back outweighs the question of which step failed.
    if (group && group->TakeBackFailed())
        return QStringLiteral("The command %1 failed at its step %2, and taking back its steps before "
                              "failed too: the map may be left half changed.")
            .arg(CommandName(aCmd), failed ? CommandName(*failed) : QStringLiteral("?"));
    if (!failed || failed == &aCmd)
        return QStringLiteral("The command %1 failed; what it changed before the error may be left in the "
                              "map, half done.")
            .arg(CommandName(aCmd));
    // Both names go in with one arg call, so a percent sign in a description is not taken for a
    // placeholder.
    return QStringLiteral("The command %1 failed at its step %2: its steps before were taken back; what "
                          "that step changed before the error may be left in the map, half done.")
        .arg(CommandName(aCmd), CommandName(*failed));
}

bool TmtCommandGroup::Undo()
{
    if (IsEmpty())
        return false;
    // Last first, since each member expects the state its own run left.
    for (qsizetype i = FCmdList.Count() - 1; i >= 0; --i)
        FCmdList.Items(i)->Undo();
    return true;
}

// One member that cannot be redone, such as a TmmMoveTopicCmd, bars the whole group.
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
    // Set before the move, which leaves aCmd empty.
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

// The command leaves the stack before it runs, so the caller must keep the result to undo it
// later. If Execute throws, the command is destroyed.
std::unique_ptr<TmtCommand> TmtCommandStack::Redo()
{
    std::unique_ptr<TmtCommand> cmd = Pop();
    if (cmd)
        cmd->Execute();
    return cmd;
}
