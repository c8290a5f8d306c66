#pragma once

// Building the maps of tests through the model's own commands, so a test map
// holds what a user's edits leave behind (styles of the level, measured
// sizes, parent links, numbering) and not what a test helper thinks they
// would leave.
//
// Each added topic comes from the insert command (TmmAddNewTopicCmd) run by
// the map: it ends selected alone, its ancestors expanded, its branch
// arranged, and the command on the map's undo stack. A fixture that wants a
// map as if just opened ends with Settle.

#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtCommandU.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QString>
#include <memory>
#include <vector>

namespace BrcTest {

// What is selected once a topic is added: the new topic alone (as after the
// user's insert), or what was selected before (for fixtures whose tests
// start from the selection a map had before its topics were added).
enum class TSelectAfterAdd { NewTopic, AsBefore };

// A new sub-topic of aParent captioned aText on aSide, before aNextSibling
// (nullptr: after all of aParent's children).
inline TmmTopic* InsertChild(TMindMap& aMap, TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide,
    const QString& aText, TSelectAfterAdd aSelect = TSelectAfterAdd::NewTopic)
{
    std::vector<TmtGlyph*> before;
    if (aSelect == TSelectAfterAdd::AsBefore)
        for (qsizetype i = 0; i < aMap.GetSelectedGlyphs()->Count(); ++i)
            before.push_back(aMap.GetSelectedGlyphs()->Items(i));
    auto cmd = std::make_unique<TmmAddNewTopicCmd>(aParent, aNextSibling, aSide, aText);
    TmmTopic* topic = cmd->GetNewTopic();
    aMap.ExecuteCommand(std::move(cmd));
    if (aSelect == TSelectAfterAdd::AsBefore) {
        TmtUpdateScope scope(&aMap);
        aMap.ClearSelection();
        for (TmtGlyph* g : before)
            aMap.SelectOneMoreGlyph(g);
    }
    return topic;
}

// A new sub-topic of aParent captioned aText after aParent's children of
// aSide: a right-side child goes before the left-side run, a left-side one last.
inline TmmTopic* AddChild(TMindMap& aMap, TmmTopic* aParent, TmmTopicSide aSide, const QString& aText,
    TSelectAfterAdd aSelect = TSelectAfterAdd::NewTopic)
{
    TmmTopic* next = aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr;
    return InsertChild(aMap, aParent, next, aSide, aText, aSelect);
}
inline TmmTopic* AddChild(TMindMap* aMap, TmmTopic* aParent, TmmTopicSide aSide, const QString& aText,
    TSelectAfterAdd aSelect = TSelectAfterAdd::NewTopic)
{
    return AddChild(*aMap, aParent, aSide, aText, aSelect);
}

// A new map whose central topic is captioned aRootText (measured; no sub-topics).
inline std::unique_ptr<TMindMap> NewMap(const QString& aRootText)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(aRootText);
    root->CalcSize(true, true);
    return map;
}

// Leaves aMap as a map just opened: nothing to undo, nothing selected.
inline void Settle(TMindMap& aMap)
{
    {
        TmtUpdateScope scope(&aMap);
        aMap.ClearSelection();
    }
    aMap.GetExecutedCommands()->Clear();
}

} // namespace BrcTest
