/*
 * Copies a map's icon groups into plain values and writes such values back. Capture also walks the
 * topics, because their icons keep names of their own. Apply matches groups by kind and topic
 * icons by topic and kind, and changes only what it still finds. The command owns two captures,
 * which hold plain topic pointers, so those topics must still exist when Execute or Undo applies
 * one.
 */
#include "panels/icongroups/mtIconGroupsCmdU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "view/base/BaseForm.h"

#include <utility>

namespace {

// Depends on the order of the enum: only kinds above igtLegacy count, so legacy icons on topics
// stay out of a capture and keep their names on undo.
bool IconGroupsCmdUserKind(TmmUserIconGroupType aKind) { return aKind > igtLegacy; }

} // namespace

TmtIconGroupsSnapshot TmtIconGroupsSnapshot::Capture(const TMindMap* aMap)
{
    TmtIconGroupsSnapshot s;
    // No map gives an empty snapshot, and applying that changes nothing, as it has no groups or
    // topic icons to walk.
    if (!aMap)
        return s;
    if (const TmmIconGroupList* groups = aMap->GetIconGroups())
        for (const TmmIconGroup* g : *groups) {
            TGroup group { g->GroupType(), g->GroupName(), {} };
            for (const TmmIconItem* it : g->Icons())
                group.Items.push_back({ it->Index(), it->IconCode(), it->Color(), it->IconName() });
            s.Groups.push_back(std::move(group));
        }
    for (TmtGlyph* glyph : *aMap->GetGlyphList()) {
        auto* topic = dynamic_cast<TmmTopic*>(glyph);
        if (!topic || !topic->GetIcons())
            continue;
        for (const TmmIcon* icon : *topic->GetIcons())
            if (IconGroupsCmdUserKind(icon->UserIconGroupType()))
                s.TopicIcons.push_back({ topic, icon->UserIconGroupType(), icon->IconName() });
    }
    return s;
}

void TmtIconGroupsSnapshot::Apply(TMindMap* aMap) const
{
    if (!aMap || !aMap->GetIconGroups())
        return;
    TmmIconGroupList* groups = aMap->GetIconGroups();
    const int iconSize = TmtFormSupport::GetScaledIconSize();
    for (const TGroup& g : Groups) {
        TmmIconGroup* group = groups->FindByGroupType(g.Kind);
        if (!group)
            continue;
        group->SetGroupName(g.Name);
        // Surplus items go from the end, existing ones are overwritten and missing ones appended.
        // With 5 icons in the map and 3 stored, items 4 and 3 are deleted and 0 to 2 rewritten.
        TmmIconItemList& icons = group->Icons();
        // Items stay the same objects where they can (the pickers hold them).
        while (icons.Count() > int(g.Items.size()))
            icons.Delete(icons.Count() - 1);
        for (size_t i = 0; i < g.Items.size(); ++i) {
            const TItem& d = g.Items[i];
            if (int(i) < icons.Count()) {
                TmmIconItem* it = icons.Items(int(i));
                it->SetIndex(d.Index);
                it->SetIconCode(d.IconCode);
                it->SetColor(d.Color);
                it->SetIconName(d.Name);
            } else {
                icons.Add(new TmmIconItem(d.Index, d.IconCode, d.Color, d.Name));
            }
        }
        // Done once the items are final. A group without a small image list gets none here.
        if (group->HasSmallImageList())
            group->EnsureImageListItemsAreCreated(iconSize, false, true);
    }
    // A topic's icon of one kind is found by its kind: each topic shows at
    // most one icon per kind.
    for (const TTopicIcon& t : TopicIcons) {
        if (!t.Topic || !t.Topic->GetIcons())
            continue;
        // Only the name is written: a topic that has lost its icon of this kind does not get it
        // back.
        if (TmmIcon* icon = t.Topic->GetIcons()->FindIcon(t.Kind))
            icon->SetIconName(t.Name);
    }
}

TmtIconGroupsChangeCmd::TmtIconGroupsChangeCmd(
    TMindMap* aMap, TmtIconGroupsSnapshot aBefore, TmtIconGroupsSnapshot aAfter)
    : FMap(aMap)
    , FBefore(std::move(aBefore))
    , FAfter(std::move(aAfter))
{
}

QString TmtIconGroupsChangeCmd::GetDescription() const { return QStringLiteral("Configure icon groups"); }

bool TmtIconGroupsChangeCmd::Execute()
{
    TmtCommand::Execute();
    if (!FMap)
        return false;
    FAfter.Apply(FMap);
    Changed();
    return true;
}

bool TmtIconGroupsChangeCmd::Undo()
{
    TmtCommand::Undo();
    if (!FMap)
        return false;
    FBefore.Apply(FMap);
    Changed();
    return true;
}

void TmtIconGroupsChangeCmd::Changed()
{
    // Execute and Undo have both returned before this when FMap is null.
    FMap->SetIsDirty(true);
    FMap->AddChangedType(ustMindMapIconGroupPropsChanged, false);
}
