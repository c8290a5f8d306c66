#pragma once

// The icon groups of a map as one undoable step. A snapshot holds every
// group's name and icons and the names of the icons that topics carry of the
// user kinds; TmtIconGroupsChangeCmd holds the snapshot before and after an
// edit of the groups (renaming groups or icons, resetting them) and puts
// either back. Topics follow a renamed icon, so both directions rename the
// icons on the topics as well.
//
// The edit itself happens first (in the group editors); the command is then
// run once through the map's command stack, which finds the "after" state in
// place. Undo and redo mark the map modified and announce
// ustMindMapIconGroupPropsChanged.

#include "model/commands/mtCommandU.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU_Icons.h"

#include <QString>
#include <vector>

class TMindMap;
class TmmTopic;

struct TmtIconGroupsSnapshot {
    struct TItem {
        int Index = 0;
        int IconCode = 0;
        TColor Color = 0;
        QString Name;
        bool operator==(const TItem&) const = default;
    };
    struct TGroup {
        TmmUserIconGroupType Kind = igtUndefined;
        QString Name;
        std::vector<TItem> Items;
        bool operator==(const TGroup&) const = default;
    };
    struct TTopicIcon {
        TmmTopic* Topic = nullptr;
        TmmUserIconGroupType Kind = igtUndefined;
        QString Name;
        bool operator==(const TTopicIcon&) const = default;
    };
    std::vector<TGroup> Groups;
    std::vector<TTopicIcon> TopicIcons;

    static TmtIconGroupsSnapshot Capture(const TMindMap* aMap);
    // Brings aMap's groups (matched by kind) and its topics' icons to this state.
    void Apply(TMindMap* aMap) const;
    bool operator==(const TmtIconGroupsSnapshot&) const = default;
};

class TmtIconGroupsChangeCmd final : public TmtCommand {
public:
    TmtIconGroupsChangeCmd(TMindMap* aMap, TmtIconGroupsSnapshot aBefore, TmtIconGroupsSnapshot aAfter);
    QString GetDescription() const override;
    bool Execute() override;
    bool Undo() override;
    bool ClearRedoBufferAfterExecute() const override { return true; }

private:
    void Changed();

    TMindMap* FMap;
    TmtIconGroupsSnapshot FBefore;
    TmtIconGroupsSnapshot FAfter;
};
