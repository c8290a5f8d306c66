#pragma once

// Undoable commands that change the shape of the topic tree: adding a
// sub-topic, a floating topic or a new parent above a topic, removing a topic,
// moving a topic among its siblings or to another side, re-parenting it, and
// pasting a list of copied topics under a parent.
//
// Conventions of every topic command:
// - A command holds plain references to the topics it changes and never frees
//   a topic that is in the document. A topic a command builds itself (the new
//   sub-topic, the new parent) belongs to the command until the command first
//   runs, and to the document from then on; a command dropped without running
//   therefore leaves nothing in the document.
// - Each Execute and Undo runs inside one update bracket of the document, so
//   observers hear of a command once.
// - Structure commands switch the map's automatic re-arrangement off while
//   they run and arrange the affected branch once themselves, so a command
//   over a branch of k topics costs O(k) plus one arrangement, not k.
// - Commands that restructure the tree cannot be redone once undone, except
//   adding a sub-topic, a floating topic or a parent, whose redo re-inserts the
//   same topic objects.
//
// Implemented by concern:
//   mmTopicCommandsU.cpp         the base, adding and removing topics
//   mmTopicCommandsU_Move.cpp    moving and re-parenting, the move group
//   mmTopicCommandsU_Paste.cpp   pasting a list of topics

#include "model/commands/mtGlyphCommandsU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/types/mmBasicTypes.h"

#include <QString>
#include <memory>
#include <optional>

class TMindMap;
class TmmMindMapBase;
class TmmParentLink;
class TmmTopic;
class TmmTopicList;

// What a paste's topics were built from: the program's own copied topics, or
// text (each line a topic). The clipboard manager knows; it is above the model.
enum TmmPastedContent : int { pcTopics, pcText, pcOther };

// What the topic commands need from the layers above the model
// (TmtAppServices::TopicCommands). Without it a paste holds the program's own
// topics and there is no view to reset.
class ImmTopicCommandServices {
public:
    virtual ~ImmTopicCommandServices() = default;
    // What the clipboard holds (the clipboard answers for the paste it builds).
    virtual TmmPastedContent PastedContent() = 0;
    // Resets the active view's count of left-button releases of its current
    // tool (so a click right after a paste is not taken as a double click).
    virtual void ResetToolLeftBtnUpTimes() = 0;
};

// The base of every topic command: the glyph is the topic the command works on.
class TmmTopicCmd : public TmtGlyphCmd {
public:
    explicit TmmTopicCmd(TmmTopic* aTopic);

    TmmTopic* GetTopic() const;

protected:
    // The topic's map; nullptr in a plain drawing document.
    TmmMindMapBase* GetMindMapBase() const;
    TMindMap* GetMindMap() const;
};

// Opens an update bracket of a document and, when the document is a mind map,
// switches its automatic re-arrangement off; on leaving the scope (also by an
// exception) the switch goes back to what it was, then the bracket closes.
class TmmStructureScope {
public:
    explicit TmmStructureScope(TmtDrawingDoc* aDoc);
    ~TmmStructureScope();
    TmmStructureScope(const TmmStructureScope&) = delete;
    TmmStructureScope& operator=(const TmmStructureScope&) = delete;

private:
    TmtUpdateScope FUpdate;
    TmmMindMapBase* FMap;
    bool FOldAutoArrange = false;
};

// Arranges the branch of aTopic's top-level ancestor (the root or floating
// topic above it, or aTopic itself without a parent) on aSide: X and Y, first
// topic recalculated. Nothing for a null topic.
void mmArrangeBranchOf(TmmTopic* aTopic, TmmTopicSide aSide);

// Adds a new sub-topic under aParent before aNextSibling (nullptr: at the end)
// on aSide. The new topic is built at once: level, a parent link styled by the
// parent's child-link style, the text (aCaption, else "Main Topic" under the
// root or a floating topic and "Subtopic" elsewhere), the look of its level
// from the map's style manager, its size. It stays out of the document until
// the command runs. Execute inserts it, expands its ancestors, selects it
// alone and arranges the branch; Undo takes it out again; a redo re-inserts
// the same object.
//
// When the new topic goes before the first child on its side and that child
// has an extra sibling spacing, the new first child takes that spacing over
// and the old one's becomes 0 (the block keeps its place on screen); undo
// gives the spacing back.
class TmmAddNewTopicCmd : public TmmTopicCmd {
public:
    TmmAddNewTopicCmd(TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide, const QString& aCaption);
    ~TmmAddNewTopicCmd() override;
    // The insertion result.
    bool Execute() override;
    bool Undo() override;

    TmmTopic* GetNewTopic() const { return GetTopic(); }
    TmmTopic* GetParent() const { return FParent; }

private:
    TmmTopic* FParent;
    TmmTopic* FNextSibling;
    TmmTopicSide FSide;
    QString FCaption;
    // Owned until the first Execute.
    std::unique_ptr<TmmTopic> FOwnedTopic;
    std::unique_ptr<TmmParentLink> FOwnedLink;
    // The first-child spacing hand-over, decided on the first Execute.
    bool FHandOverDecided = false;
    float FHandedSpacing = 0;
};

// Adds aTopic, built by the caller, to aMindMap as a floating topic and
// selects it; Undo takes it out. The topic stays out of the document until the
// command runs, so a command dropped unrun leaves no floating topic behind.
class TmmAddNewFloatingTopicCmd : public TmmTopicCmd {
public:
    TmmAddNewFloatingTopicCmd(TMindMap* aMindMap, TmmTopic* aTopic);
    bool Execute() override;
    bool Undo() override;

private:
    TMindMap* FMindMap;
};

// Puts a new topic P between aTopic and its parent: P takes aTopic's place,
// side, child-link style, frame (colour, type, width, dash) and link style,
// and has aTopic as its only child. P stays out of the document until the
// command runs. Undo puts aTopic back in P's place and selects it.
class TmmAddParent : public TmmTopicCmd {
public:
    // aTopic must have a document and a parent ("Assertion failure").
    explicit TmmAddParent(TmmTopic* aTopic);
    ~TmmAddParent() override;
    bool Execute() override;
    bool Undo() override;

    TmmTopic* GetNewParent() const { return FNewParent; }

private:
    TmmTopic* FNewParent;
    std::unique_ptr<TmmTopic> FOwnedParent;
    std::unique_ptr<TmmParentLink> FOwnedLink;
};

// Removes a topic with its branch and its relationship lines. Cannot be
// redone; running it empties the redo stack. Undo puts the topic back after
// its old previous sibling (a floating topic back as a floating topic),
// selects it and renumbers its siblings. The branch is moved out and back
// whole: the cost is linear in the branch plus one arrangement.
class TmmRemoveTopicCmd : public TmmTopicCmd {
public:
    // aTopic must have a document and must not be the map's root.
    explicit TmmRemoveTopicCmd(TmmTopic* aTopic);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }
    bool ClearRedoBufferAfterExecute() const override { return true; }

private:
    TmmTopic* FPrevSibling = nullptr;
};

// Moves a topic to another place among siblings, possibly under another
// parent or on another side, with new extra spacings; selects it and
// re-arranges the map's top-level topics. Undo puts it back (a topic that was
// floating as a floating topic where it stood). Cannot be redone.
class TmmMoveTopicCmd : public TmmTopicCmd {
public:
    TmmMoveTopicCmd(TmmTopic* aTopic, TmmTopic* aNewParent, TmmTopic* aNewPrevSibling, TmmTopicSide aNewSide,
        float aNewExtraParentSpacing, float aNewExtraSiblingSpacing);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    TmmTopic* FNewParent;
    TmmTopic* FNewPrevSibling;
    TmmTopicSide FNewSide;
    float FNewExtraParentSpacing;
    float FNewExtraSiblingSpacing;
    TmmTopic* FOldParent = nullptr;
    TmmTopic* FOldPrevSibling = nullptr;
    TmmTopicSide FOldSide = msRight;
    float FOldExtraParentSpacing = 0;
    float FOldExtraSiblingSpacing = 0;
    // Where a floating topic stood (undo puts it back there).
    float FOldLeft = 0;
    float FOldTop = 0;
};

// Re-parents a topic dragged onto another topic: under aNewParent after
// aNewPrevSibling on aNewSide, or, without a new parent, as a floating topic
// at (X, Y) inches. It does not arrange: it records the sides touched in the
// map's SidesNeedToReArrange; the caller arranges after running its group and
// TmmMoveCommandGroup::Undo after undoing it. Cannot be redone.
//
// Undo puts the topic back where it was: under its old parent after its old
// previous sibling on its old side, or, when it was floating, at its old
// position as a floating topic (also when it was made floating).
class TmmChangeParentCmd : public TmmTopicCmd {
public:
    TmmChangeParentCmd(TmmTopic* aTopic, TmmTopic* aNewParent, TmmTopic* aNewPrevSibling,
        TmmTopicSide aNewSide, float X, float Y);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    void MakeFloating(float aLeft, float aTop);

    TmmTopic* FNewParent;
    TmmTopic* FNewPrevSibling;
    TmmTopicSide FNewSide;
    float FX;
    float FY;
    float FOldLeft = 0;
    float FOldTop = 0;
    TmmTopic* FOldParent = nullptr;
    TmmTopic* FOldPrevSibling = nullptr;
    TmmTopicSide FOldSide = msRight;
};

// The group a drag move collects its commands in. Undo undoes the members in
// reverse order and then arranges every visible top-level topic once for each
// side recorded in the map's SidesNeedToReArrange (left, right, top, bottom),
// then clears that set.
class TmmMoveCommandGroup : public TmtCommandGroup {
public:
    explicit TmmMoveCommandGroup(TMindMap* aMindMap);
    bool Undo() override;

private:
    TMindMap* FMindMap;
};

// Pastes topics built in the target document (usually by the clipboard
// manager) under aParent. aTopicList must not own its items; it holds every
// pasted topic, the top-level ones (no parent link target) and all their
// descendants. The sides are remembered (each topic's glyph Tag) and the
// top-level topics ordered and chained at construction. Execute inserts them
// (under the root or a floating topic the right side ends up with the larger
// half), styles, renumbers and selects them, and arranges the branch. Undo
// takes them out, restores their sides and selects the parent. Cannot be
// redone. The command owns its two lists, not the topics.
class TmmPasteTopicListCmd : public TmmTopicCmd {
public:
    // aTopicList is taken over; it must not own its topics and must hold at
    // least one top-level topic; aParent must have a document ("Assertion failure").
    TmmPasteTopicListCmd(
        TmmTopic* aParent, std::unique_ptr<TmmTopicList> aTopicList, bool AutoBranchColoring);
    ~TmmPasteTopicListCmd() override;
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

    TmmTopicList* GetTopicList() const { return FTopicList.get(); }
    TmmTopicList* GetTopLevelTopics() const { return FTopLevelTopics.get(); }

private:
    TmmTopic* FParent;
    std::unique_ptr<TmmTopicList> FTopicList;
    std::unique_ptr<TmmTopicList> FTopLevelTopics;
    bool FAutoBranchColoring;
    TmmPastedContent FContent;
};
